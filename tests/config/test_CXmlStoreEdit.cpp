// Edits keep the text and the index in step.
#include <gtest/gtest.h>

#include <string>

#include "config/CXmlStore.h"

namespace {

// Parsing the edited text again must give the same records.
void ExpectIndexMatchesText(const CXmlStore& edited) {
  CXmlStore fresh;
  fresh.ParseText(edited.DocumentText());
  EXPECT_EQ(edited.Record(0)->length, edited.DocumentText().size());
  // Walk both trees in document order.
  CXmlStore::Index a = edited.Record(0)->firstChild, b = fresh.Record(0)->firstChild;
  while (a != 0 && b != 0) {
    const XmlRecord& ra = *edited.Record(a);
    const XmlRecord& rb = *fresh.Record(b);
    EXPECT_EQ(ra.start, rb.start);
    EXPECT_EQ(ra.length, rb.length);
    EXPECT_EQ(ra.tagLengths, rb.tagLengths);
    EXPECT_EQ(ra.flags & (CXmlStore::kDepthMask | CXmlStore::kNoEndTag | CXmlStore::kFirstChild),
              rb.flags & (CXmlStore::kDepthMask | CXmlStore::kNoEndTag | CXmlStore::kFirstChild));
    EXPECT_EQ(edited.NameOf(a), fresh.NameOf(b));
    EXPECT_EQ(edited.TextOf(a), fresh.TextOf(b));
    EXPECT_EQ(edited.AttributesOf(a), fresh.AttributesOf(b));
    auto next = [](const CXmlStore& x, CXmlStore::Index i) {
      if (x.Record(i)->firstChild) return x.Record(i)->firstChild;
      while (i != 0 && x.Record(i)->next == 0) i = x.Record(i)->parent;
      return i == 0 ? 0u : x.Record(i)->next;
    };
    a = next(edited, a);
    b = next(fresh, b);
  }
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
}

TEST(CXmlStoreEdit, BuildsADocumentFromNothing) {
  CXmlStore xml;
  // On an empty store the first append creates the root; the later kAsChild appends go inside the
  // current element, each on its own line joined by \r\n.
  ASSERT_TRUE(xml.AppendElement(u"setup"));
  ASSERT_TRUE(xml.AppendElement(u"Interval", u"5", CXmlStore::kAsChild));
  // In element text only '<' is escaped; the double quote stays as written, as the expected text
  // shows.
  ASSERT_TRUE(xml.AppendElement(u"Name", u"a<b\"c", CXmlStore::kAsChild));
  EXPECT_EQ(xml.DocumentText(), u"<setup>\r\n<Interval>5</Interval>\r\n<Name>a&lt;b\"c</Name>\r\n</setup>");
  EXPECT_TRUE(xml.IsWellFormed());
  // ChildText reads back the decoded value of the last child appended, so the escaping
  // round-trips.
  EXPECT_EQ(xml.ChildText(), u"a<b\"c");
  ExpectIndexMatchesText(xml);
}

TEST(CXmlStoreEdit, FirstChildOfAnEmptyElementGoesOnItsOwnLines) {
  // Every slash before the ">" goes, or the tag would still read as empty.
  for (const char16_t* empty : {u"<r><e a=\"1\"/></r>", u"<r><e a=\"1\" /></r>", u"<r><e a=\"1\" / //></r>"}) {
    CXmlStore xml;
    ASSERT_TRUE(xml.ParseText(empty));
    ASSERT_TRUE(xml.FindChild(u"e"));
    // Descend makes e current, so the kAsChild append goes inside it. The self-closing tag is
    // rewritten as a start tag plus a new end tag.
    ASSERT_TRUE(xml.Descend());
    ASSERT_TRUE(xml.AppendElement(u"c", u"1", CXmlStore::kAsChild));
    EXPECT_EQ(xml.DocumentText(), u"<r><e a=\"1\">\r\n<c>1</c>\r\n</e></r>");
    ExpectIndexMatchesText(xml);
  }
}

TEST(CXmlStoreEdit, AppendFlags) {
  // Each case gives the extra append flags, the value and the exact text written between <r> and
  // </r>. CDATA cannot hold ']]>', so 'a]]>b' is split into a section ending 'a]]' and a second
  // one starting '>b'. With kKeepRefs only complete references such as &amp;, &#65; or &中; stay as
  // written; a bare '&' or '&1;' is still escaped.
  struct Case {
    int flags;
    const char16_t* value;
    const char16_t* written;
  } const cases[] = {
      {0, u"", u"<n/>"},
      {CXmlStore::kSpacedEmpty, u"", u"<n />"},
      {CXmlStore::kStartTagOnly, u"", u"<n>"},
      // A start tag alone is for an element without a value; a value is
      // written whole.
      {CXmlStore::kStartTagOnly, u"v", u"<n>v</n>"},
      {CXmlStore::kStartTagOnly | CXmlStore::kSpacedEmpty, u"", u"<n>"},
      {CXmlStore::kCData, u"<&>", u"<n><![CDATA[<&>]]></n>"},
      {CXmlStore::kCData, u"a]]>b", u"<n><![CDATA[a]]]]><![CDATA[>b]]></n>"},
      {0, u"&amp; &#65; & &x", u"<n>&amp;amp; &amp;#65; &amp; &amp;x</n>"},
      {CXmlStore::kKeepRefs, u"&amp; &#65; &\u4e2d; & &x &1;", u"<n>&amp; &#65; &\u4e2d; &amp; &amp;x &amp;1;</n>"},
  };
  for (const Case& c : cases) {
    CXmlStore xml;
    ASSERT_TRUE(xml.ParseText(u"<r></r>"));
    ASSERT_TRUE(xml.FindSibling());
    // kNoLineBreaks keeps the new child inline, so the expected text has no \r\n around it.
    ASSERT_TRUE(xml.AppendElement(u"n", c.value, c.flags | CXmlStore::kAsChild | CXmlStore::kNoLineBreaks));
    EXPECT_EQ(xml.DocumentText(), std::u16string(u"<r>") + c.written + u"</r>") << c.flags;
    // A start tag alone leaves '<r><n></r>', which a fresh parse reads with n never closed, so the
    // index comparison is skipped for those cases.
    if ((c.flags & CXmlStore::kStartTagOnly) && *c.value == u'\0') continue;
    ExpectIndexMatchesText(xml);
    // With kKeepRefs the kept references are decoded on reading, so '&amp;' reads back as '&'.
    // ChildText would therefore not return the raw value.
    if (!(c.flags & CXmlStore::kKeepRefs)) {
      EXPECT_EQ(xml.ChildText(), c.value);
    }
  }
}

TEST(CXmlStoreEdit, AppendPlacesAfterCurrentOrLastAndRefusesBadNames) {
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<r>\r\n<a/>\r\n<c/>\r\n</r>"));
  EXPECT_FALSE(xml.AppendElement(u"x", u"", CXmlStore::kAsChild));  // nothing current
  ASSERT_TRUE(xml.FindSibling());
  // FindSibling with no name made the root current. Descend moves into the root with nothing
  // current, and FindSibling(a) then makes a current.
  ASSERT_TRUE(xml.Descend());
  ASSERT_TRUE(xml.FindSibling(u"a"));
  // Without kAsChild the new element goes right after the current one and becomes current itself.
  ASSERT_TRUE(xml.AppendElement(u"b"));
  EXPECT_EQ(xml.ElementName(), u"b");
  // Clearing current and child under the same parent sends the next append after the last child,
  // c.
  xml.SetPositions(xml.ParentPos(), 0, 0);
  ASSERT_TRUE(xml.AppendElement(u"d"));
  EXPECT_EQ(xml.DocumentText(), u"<r>\r\n<a/>\r\n<b/>\r\n<c/>\r\n<d/>\r\n</r>");
  // Each bad name is refused: an empty name, a leading digit, or a space, '>', '/', '"' or '<' in
  // the name. The check that follows shows the refusals kept text and index in step.
  for (const char16_t* bad : {u"", u"1x", u"a b", u"a>", u"a/", u"a\"", u"<a"}) EXPECT_FALSE(xml.AppendElement(bad));
  ExpectIndexMatchesText(xml);
}

TEST(CXmlStoreEdit, AttributesReplaceOrInsertEncoded) {
  CXmlStore xml;
  // The tag mixes single-quoted, unquoted and valueless attributes. Each rewritten one comes out
  // double-quoted, and d, which is not present, is added after the last.
  ASSERT_TRUE(xml.ParseText(u"<r a='old' b=x c><k>1</k><k/></r>"));
  ASSERT_TRUE(xml.FindSibling());
  ASSERT_TRUE(xml.SetAttribute(u"a", u"<\"'&>"));
  // The integer overloads write the decimal value, with a minus sign for -7.
  ASSERT_TRUE(xml.SetAttribute(u"b", 42));
  ASSERT_TRUE(xml.SetAttribute(u"c", u"v"));
  ASSERT_TRUE(xml.SetAttribute(u"d", -7));
  EXPECT_EQ(xml.DocumentText(),
            u"<r a=\"&lt;&quot;&apos;&amp;&gt;\" b=\"42\" c=\"v\" d=\"-7\"><k>1</k><k/></r>");
  EXPECT_EQ(xml.Attribute(u"a"), u"<\"'&>");
  ASSERT_TRUE(xml.FindChild(u"k"));
  // The second FindChild moves on to the second k, so kChild edits '<k/>' and leaves '<k>1</k>'
  // alone.
  ASSERT_TRUE(xml.FindChild(u"k"));
  ASSERT_TRUE(xml.SetAttribute(u"n", u"1", CXmlStore::kChild));
  EXPECT_EQ(xml.ChildAttribute(u"n"), u"1");
  ExpectIndexMatchesText(xml);
  CXmlStore none;
  EXPECT_FALSE(none.SetAttribute(u"a", u"1"));
}

// A quote outside a quoted value pairs differently when the tag's end is
// sought and when its attributes are read; editing such a tag would change
// what the next parse sees, so it is refused.
TEST(CXmlStoreEdit, TagsWithStrayQuotesAreNotEdited) {
  for (const char16_t* text : {u"<r><e a\"=\"x1/></r>", u"<r><e a=b\"c\"/></r>", u"<r><e\"x\"/></r>"}) {
    CXmlStore xml;
    // The parse result is not checked; what matters is that the edit is refused and the text stays
    // as it was.
    xml.ParseText(text);
    ASSERT_TRUE(xml.FindChild());
    EXPECT_FALSE(xml.SetAttribute(u"n", u"1", CXmlStore::kChild)) << xml.ChildName().size();
    EXPECT_EQ(xml.DocumentText(), text);
  }
}

TEST(CXmlStoreEdit, ChildTextReplacesContentAndChildren) {
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<r><a>old</a><b/><c><x/><y>1</y></c><d/></r>"));
  ASSERT_TRUE(xml.FindChild(u"a"));
  // '<' and '>' are escaped and the double quotes are kept.
  ASSERT_TRUE(xml.SetChildText(u"\"<new>\""));
  ASSERT_TRUE(xml.FindChild(u"b"));
  // Setting text on the self-closing b turns it into a start tag and end tag pair.
  ASSERT_TRUE(xml.SetChildText(12));
  ASSERT_TRUE(xml.FindChild(u"c"));
  // Text on c replaces its children x and y.
  ASSERT_TRUE(xml.SetChildText(u"t"));
  EXPECT_EQ(xml.DocumentText(), u"<r><a>\"&lt;new&gt;\"</a><b>12</b><c>t</c><d/></r>");
  ExpectIndexMatchesText(xml);
  // The two children of c went to the free list and are handed out first.
  ASSERT_TRUE(xml.AppendElement(u"e", u"", CXmlStore::kAsChild));
  // In parse order x holds record 5 and y holds record 6; the new e gets 6, y's old record.
  EXPECT_EQ(xml.ChildPos(), 6u);
  EXPECT_FALSE(CXmlStore().SetChildText(u"x"));
}

TEST(CXmlStoreEdit, RemoveThenAppendReusesTheRecord) {
  CXmlStore xml;
  const std::u16string text = u"<r>\r\n<a/>\r\n<b><x/></b>\r\n<c/>\r\n</r>";
  ASSERT_TRUE(xml.ParseText(text));
  ASSERT_TRUE(xml.FindChild(u"b"));
  // The indices of b and its child x are kept so the test can check after removal that both
  // records were freed.
  const CXmlStore::Index b = xml.ChildPos(), x = xml.Record(b)->firstChild;
  ASSERT_TRUE(xml.Descend());
  // Removal takes b's whole subtree and one line break, and the previous sibling a becomes
  // current.
  ASSERT_TRUE(xml.RemoveElement());
  EXPECT_EQ(xml.ElementName(), u"a");  // the previous sibling
  EXPECT_EQ(xml.DocumentText(), u"<r>\r\n<a/>\r\n<c/>\r\n</r>");
  EXPECT_EQ(xml.Record(b)->flags, CXmlStore::kFreeRecord);
  EXPECT_EQ(xml.Record(x)->flags, CXmlStore::kFreeRecord);
  ExpectIndexMatchesText(xml);
  ASSERT_TRUE(xml.AppendElement(u"b2"));
  // The new element takes one of the two freed records; the test accepts either one.
  EXPECT_TRUE(xml.CurrentPos() == b || xml.CurrentPos() == x);
  // Removing b2 makes a current again.
  ASSERT_TRUE(xml.RemoveElement());
  // Removing the first child leaves nothing current.
  ASSERT_TRUE(xml.RemoveElement());
  EXPECT_EQ(xml.CurrentPos(), 0u);
  EXPECT_FALSE(xml.RemoveElement());
  EXPECT_EQ(xml.DocumentText(), u"<r>\r\n<c/>\r\n</r>");
  ExpectIndexMatchesText(xml);
}

TEST(CXmlStoreEdit, AppendingAndRemovingAtTheEndRestoresTheText) {
  std::u16string text = u"<r>\r\n";
  for (int i = 0; i < 100; ++i) text += u"<g><l h=\"x\">t</l></g>\r\n";
  text += u"</r>";
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(text));
  ASSERT_TRUE(xml.FindSibling());
  // Each kAsChild append goes after the root's last child, on its own line, behind the 100 parsed
  // g elements.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(xml.AppendElement(u"n", u"v", CXmlStore::kAsChild));
  ExpectIndexMatchesText(xml);
  ASSERT_TRUE(xml.Descend());
  // Descend makes the last appended n current. Each removal then makes its previous sibling
  // current, so the fifty n go from last to first and the text returns to what was parsed.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(xml.RemoveElement());
  EXPECT_EQ(xml.DocumentText(), text);
  ExpectIndexMatchesText(xml);
}

TEST(CXmlStoreEdit, EditsInTheMiddleShiftWhatFollows) {
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<r><a><b x='1'><c>t</c></b><d/></a><e><f/></e></r>"));
  ASSERT_TRUE(xml.FindChild(u"a"));
  ASSERT_TRUE(xml.Descend());
  ASSERT_TRUE(xml.FindChild(u"b"));
  // The longer value grows b's start tag, so the offsets of c, d, e and f and the lengths of a and
  // r all have to move by the same amount.
  ASSERT_TRUE(xml.SetAttribute(u"x", u"longer value", CXmlStore::kChild));
  ASSERT_TRUE(xml.SetAttribute(u"y", u"2", CXmlStore::kChild));
  ExpectIndexMatchesText(xml);
  // Descend makes b current; the append without kAsChild then lands right after b and before d.
  ASSERT_TRUE(xml.Descend());
  ASSERT_TRUE(xml.AppendElement(u"m", u"mid", CXmlStore::kNoLineBreaks));
  ExpectIndexMatchesText(xml);
  EXPECT_EQ(xml.DocumentText(),
            u"<r><a><b x=\"longer value\" y=\"2\"><c>t</c></b><m>mid</m><d/></a><e><f/></e></r>");
}

}  // namespace
