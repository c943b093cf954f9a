// Parsing: the tokeniser's errors, the nesting rules and the index records.
#include <gtest/gtest.h>

#include <string>

#include "config/CXmlStore.h"

namespace {

// Narrows text to ASCII for failure messages, putting '?' for anything above 0x7F.
std::string U8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

struct ErrorCase {
  const char16_t* text;
  const char16_t* error;
};

// Each message once, with its offset in UTF-16 units.
TEST(CXmlStoreParse, EveryErrorTextWithItsOffset) {
  // Each case gives the text and its exact message. Offsets point at the '<' that opens the
  // construct, so in '<a>x <' the bare '<' is unit 5. In the doctype case the quoted '>' inside
  // the entity does not end the doctype, so it is unterminated from offset 0. In the last case
  // '<中文>' is four units, so '<é>' starts at 4 and the end tag that does not match starts at 7.
  const ErrorCase cases[] = {
      {u"", u"Empty document"},
      {u"just text", u"No root element"},
      {u"<a/><b/>", u"Root element has sibling"},
      {u"<a>< b/></a>", u"Incorrect tag name character at offset 3"},
      {u"<a><!-x--></a>", u"Incorrect comment tag at offset 3"},
      {u"<a><![CDXX[x]]></a>", u"Incorrect tag at offset 3"},
      {u"<a><!x></a>", u"Incorrect ! tag at offset 3"},
      {u"<a><b x='>'", u"Element tag at offset 3 unterminated"},
      {u"<a></a", u"Element end tag at offset 3 unterminated"},
      {u"<a><![CDATA[x]></a>", u"CDATA Section at offset 3 unterminated"},
      {u"<a><?pi x</a>", u"Processing instruction at offset 3 unterminated"},
      {u"<a><!-- x</a>", u"Comment at offset 3 unterminated"},
      {u"<!DOCTYPE a [ <!ENTITY x '>'> <a/>", u"Doctype at offset 0 unterminated"},
      {u"<a>x <", u"tag at offset 5 unterminated"},
      {u"<a><b></a>", u"End tag 'a' at offset 6 does not match start tag 'b' at offset 3"},
      {u"<a></b></a>", u"No start tag for end tag 'b' at offset 3"},
      {u"<a><b>", u"Element 'b' at offset 3 not ended"},
      // Offsets count UTF-16 units, not bytes.
      {u"<\u4e2d\u6587><\u00e9></\u4e2d\u6587>", u"End tag '\u4e2d\u6587' at offset 7 does not match start tag '\u00e9' at offset 4"},
  };
  for (const ErrorCase& c : cases) {
    CXmlStore xml;
    EXPECT_FALSE(xml.ParseText(c.text)) << U8(c.text);
    EXPECT_EQ(xml.LastError(), c.error) << U8(c.text) << " gave " << U8(xml.LastError());
  }
}

TEST(CXmlStoreParse, NamesInMessagesAreCutToFifty) {
  const std::u16string longName(60, u'n');
  CXmlStore xml;
  xml.ParseText(u"<a></" + longName + u"></a>");
  // The sixty 'n' are cut to the first fifty in the message.
  EXPECT_EQ(xml.LastError(), u"No start tag for end tag '" + longName.substr(0, 50) + u"' at offset 3");
}

TEST(CXmlStoreParse, WellFormedDocumentsWithEveryNodeKind) {
  CXmlStore xml;
  // Markup inside the doctype, the comment, a quoted attribute value, the CDATA section and the
  // processing instruction is not taken as elements, so c is r's only child.
  EXPECT_TRUE(xml.ParseText(
      u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      u"<!DOCTYPE r [ <!ELEMENT r ANY> <!-- <x> --> <!ATTLIST r a CDATA \"<>\"> <?pi ?> ]>\r\n"
      u"<!-- <notanelement/> --><r a='1>' b=\"2\"><![CDATA[<no/>]]><?p <no/> ?><c/></r>\r\n"));
  EXPECT_EQ(xml.LastError(), u"");
  ASSERT_TRUE(xml.FindChild(u"c"));
  // FindChild made the root current first.
  EXPECT_EQ(xml.ElementName(), u"r");
  EXPECT_FALSE(xml.FindChild());
}

// a's end tag comes before b's: a holds an empty b, and only the first
// problem is reported.
TEST(CXmlStoreParse, CrossedEndTagsLeaveAnEmptyInnerElement) {
  CXmlStore xml;
  EXPECT_FALSE(xml.ParseText(u"<a><b><c/></a></b>"));
  EXPECT_EQ(xml.LastError(), u"End tag 'a' at offset 10 does not match start tag 'b' at offset 3");
  ASSERT_TRUE(xml.FindSibling(u"a"));
  ASSERT_TRUE(xml.FindChild(u"b"));
  const XmlRecord* b = xml.Record(xml.ChildPos());
  EXPECT_TRUE(b->flags & CXmlStore::kNoEndTag);
  // Length 3 covers only '<b>', because b ended before any content.
  EXPECT_EQ(b->length, 3u);
  EXPECT_EQ(b->firstChild, 0u);
  // b's child became its following sibling, at b's depth.
  ASSERT_TRUE(xml.FindChild(u"c"));
  EXPECT_EQ(xml.Record(xml.ChildPos())->flags & CXmlStore::kDepthMask, 2u);
  EXPECT_FALSE(xml.FindSibling());
  const XmlRecord* doc = xml.Record(0);
  EXPECT_TRUE(doc->flags & CXmlStore::kNotWellFormed);
  EXPECT_TRUE(doc->flags & CXmlStore::kStrayEndTag);  // the late </b>
}

TEST(CXmlStoreParse, UnmatchedEndTagMarksTheEnclosingElement) {
  CXmlStore xml;
  // '</q>' matches nothing open. It is marked on b, the element it sits in, and left out of b's
  // text, which reads 'xy'.
  EXPECT_FALSE(xml.ParseText(u"<a><b>x</q>y</b></a>"));
  ASSERT_TRUE(xml.FindChild(u"b"));
  EXPECT_TRUE(xml.Record(xml.ChildPos())->flags & CXmlStore::kStrayEndTag);
  EXPECT_EQ(xml.ChildText(), u"xy");
  EXPECT_FALSE(xml.Record(xml.CurrentPos())->flags & CXmlStore::kStrayEndTag);
}

// After the first stray end tag the parser counts open names; a later end
// tag must still find its start tag, and a name opened twice closes once.
TEST(CXmlStoreParse, EndTagsAfterAStrayOneStillFindTheirStartTags) {
  CXmlStore xml;
  // '</x>' at 12 is the first stray end tag. The first '</a>' closes the inner a and ends b
  // without an end tag. '</b>' then finds no open b, and the next '</a>' closes the outer a.
  EXPECT_FALSE(xml.ParseText(u"<r><a><a><b></x></a></b></a></r>"));
  EXPECT_EQ(xml.LastError(), u"No start tag for end tag 'x' at offset 12");
  ASSERT_TRUE(xml.FindChild(u"a"));
  ASSERT_TRUE(xml.Descend());
  ASSERT_TRUE(xml.FindChild(u"a"));  // the inner a ended with the first </a>
  ASSERT_TRUE(xml.Descend());
  ASSERT_TRUE(xml.FindChild(u"b"));
  EXPECT_TRUE(xml.Record(xml.ChildPos())->flags & CXmlStore::kNoEndTag);  // closed by </a>
  // The inner a spans '<a><b></x></a>': 3 + 3 + 4 + 4 = 14 units.
  EXPECT_EQ(xml.Record(xml.CurrentPos())->length, 14u);
  // kDocNoCase makes end tags match start tags regardless of case, so '</a>' and '</r>' close A
  // and R, and the root spans all 18 units.
  xml.SetDocumentFlags(CXmlStore::kDocNoCase);
  EXPECT_FALSE(xml.ParseText(u"<R><A></x></a></r>"));
  EXPECT_EQ(xml.LastError(), u"No start tag for end tag 'x' at offset 6");
  EXPECT_EQ(xml.Record(xml.Record(0)->firstChild)->length, 18u);
}

TEST(CXmlStoreParse, UnendedElementsKeepEveryDelimitedElement) {
  CXmlStore xml;
  // b at 11 is never closed, yet r, a, b and c each get a record that FindSibling can reach.
  EXPECT_FALSE(xml.ParseText(u"<r><a>1</a><b><c/>"));
  EXPECT_EQ(xml.LastError(), u"Element 'b' at offset 11 not ended");
  int names = 0;
  for (auto n : {u"r", u"a", u"b", u"c"}) {
    CXmlStore::Index parent = xml.ParentPos();
    xml.SetPositions(parent, 0, 0);
    // The bool from FindSibling adds 1 for each name found.
    names += xml.FindSibling(n);
  }
  EXPECT_EQ(names, 4);
}

TEST(CXmlStoreParse, RecordsHoldOffsetsLengthsAndLinks) {
  CXmlStore xml;
  const std::u16string text = u"<r>\r\n<a x=\"1\">t</a>\r\n<b/>\r\n<c></c>\r\n</r>";
  ASSERT_TRUE(xml.ParseText(text));
  const XmlRecord* doc = xml.Record(0);
  EXPECT_EQ(doc->length, text.size());
  const XmlRecord* r = xml.Record(doc->firstChild);
  EXPECT_EQ(r->start, 0u);
  EXPECT_EQ(r->length, text.size());
  // tagLengths packs the start tag's length in its low bits and the end tag's length from bit 22:
  // r has '<r>' (3) and '</r>' (4), and a has '<a x="1">' (9) and '</a>' (4).
  EXPECT_EQ(r->tagLengths, 3u | (4u << 22));
  // The low flag bits hold the depth: 1 for the root and 2 for its children.
  EXPECT_EQ(r->flags, 1u | CXmlStore::kFirstChild);
  const CXmlStore::Index a = r->firstChild;
  const XmlRecord* ra = xml.Record(a);
  EXPECT_EQ(ra->start, 5u);
  // a starts after '<r>\r\n', at 5, and spans 9 + 1 + 4 = 14.
  EXPECT_EQ(ra->length, 14u);
  EXPECT_EQ(ra->tagLengths, 9u | (4u << 22));
  EXPECT_EQ(ra->flags, 2u | CXmlStore::kFirstChild);
  const XmlRecord* rb = xml.Record(ra->next);
  // A self-closing element is marked as having no end tag.
  EXPECT_EQ(rb->flags, 2u | CXmlStore::kNoEndTag);
  const CXmlStore::Index c = rb->next;
  // Previous links run backwards in a circle: the first child's is the last.
  EXPECT_EQ(ra->prev, c);
  EXPECT_EQ(xml.Record(c)->next, 0u);
  EXPECT_EQ(xml.Record(c)->prev, ra->next);
}

// An end tag longer than its 10-bit field still bounds the content right.
TEST(CXmlStoreParse, TagsLongerThanTheirFieldsKeepTheirLengths) {
  const std::u16string name(1100, u'n');
  CXmlStore xml;
  // The 1100-unit end tag does not fit in the ten bits above bit 22, yet reading and editing still
  // find where the content ends.
  ASSERT_TRUE(xml.ParseText(u"<r><" + name + u" a=\"1\">text</" + name + u"><b/></r>"));
  ASSERT_TRUE(xml.FindChild(name));
  EXPECT_EQ(xml.ChildText(), u"text");
  ASSERT_TRUE(xml.SetChildText(u"other"));
  ASSERT_TRUE(xml.SetAttribute(u"a", u"22", CXmlStore::kChild));
  EXPECT_EQ(xml.ChildText(), u"other");
  EXPECT_EQ(xml.ChildAttribute(u"a"), u"22");
  ASSERT_TRUE(xml.FindChild(u"b"));
  // Before the edits b started at 2218: 4 + 1100 + 7 + 4 + 2 + 1100 + 1. 'other' and '22' each add
  // one unit, giving 2220.
  EXPECT_EQ(xml.Record(xml.ChildPos())->start, 2 * 1100 + 20u);
}

TEST(CXmlStoreParse, SeventyThousandElementsCrossASegment) {
  std::u16string text = u"<r>";
  // Each '<e n="x"/>' is ten units, so the last one starts at 3 + 69999 × 10.
  for (int i = 0; i < 70000; ++i) text += u"<e n=\"" + std::u16string(1, u'a' + i % 26) + u"\"/>";
  text += u"</r>";
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(text));
  ASSERT_TRUE(xml.FindSibling(u"r"));
  int count = 0;
  CXmlStore::Index last = 0;
  while (xml.FindChild(u"e")) {
    ++count;
    last = xml.ChildPos();
  }
  EXPECT_EQ(count, 70000);
  // Record 0 is the document and record 1 is the root, so the last e is record 70001; the bits
  // above the low 16 give its segment.
  EXPECT_EQ(last >> 16, 1u);  // the 70001st record lives in the second segment
  EXPECT_EQ(xml.ChildAttribute(u"n"), std::u16string(1, u'a' + 69999 % 26));
  EXPECT_EQ(xml.Record(last)->start, 3u + 69999u * 10u);
}

TEST(CXmlStoreParse, DeepNestingNeitherOverflowsNorRecurses) {
  std::u16string text;
  for (int i = 0; i < 70000; ++i) text += u"<d>";
  CXmlStore xml;
  EXPECT_FALSE(xml.ParseText(text));
  // Each '<d>' is three units, so the last one opens at 69999 × 3 = 209997.
  EXPECT_EQ(xml.LastError(), u"Element 'd' at offset 209997 not ended");
  text.clear();
  for (int i = 0; i < 70000; ++i) text += u"<d>";
  for (int i = 0; i < 70000; ++i) text += u"</d>";
  EXPECT_TRUE(xml.ParseText(text));
  // Depth saturates instead of spilling into the flag bits.
  CXmlStore::Index i = xml.Record(0)->firstChild;
  while (xml.Record(i)->firstChild) i = xml.Record(i)->firstChild;
  EXPECT_EQ(xml.Record(i)->flags, CXmlStore::kDepthMask | CXmlStore::kFirstChild);
}

TEST(CXmlStoreParse, ReusedStoreParsesAgainFromScratch) {
  CXmlStore xml;
  EXPECT_FALSE(xml.ParseText(u"<a><b></a>"));
  // The next parse clears the earlier error and records. ParseUtf8 decodes the value's three UTF-8
  // bytes to one character.
  EXPECT_TRUE(xml.ParseUtf8("<x y=\"\xe4\xb8\xad\"/>"));
  EXPECT_EQ(xml.LastError(), u"");
  ASSERT_TRUE(xml.FindSibling());
  EXPECT_EQ(xml.Attribute(u"y"), u"\u4e2d");
  // The one element is both the root and the last sibling.
  EXPECT_FALSE(xml.FindSibling());
}

}  // namespace
