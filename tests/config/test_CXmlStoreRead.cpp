// Navigation by the cursor, text content, attributes and references.
#include <gtest/gtest.h>

#include <string>

#include "config/CXmlStore.h"

namespace {

TEST(CXmlStoreRead, ReferencesDecodeExactlyOrStayAsWritten) {
  struct Case {
    const char16_t* raw;
    const char16_t* decoded;
  } const cases[] = {
      {u"&aacute;", u"\u00e1"},
      {u"&Aacute;", u"\u00c1"},
      {u"&#65;&#x41;&#X41;", u"AAA"},
      {u"&unknown;", u"&unknown;"},
      {u"&AMP;", u"&AMP;"},  // names match as HTML spells them
      {u"&apos;&quot;&lt;&gt;&amp;&euro;&hearts;&nbsp;", u"'\"<>&\u20ac\u2665\u00a0"},
      {u"&#0;&#x;&#;&#12a;&;", u"&#0;&#x;&#;&#12a;&;"},
      {u"&#x110000;&#xD800;", u"&#x110000;&#xD800;"},
      {u"&#x1F600;", u"\U0001F600"},
      {u"&#000000065;", u"&#000000065;"},  // ten characters before ";" is too long
      {u"&#00000065;", u"A"},
      {u"&amp&lt;", u"&amp<"},
      {u"a & b &", u"a & b &"},
  };
  for (const Case& c : cases) {
    CXmlStore xml;
    ASSERT_TRUE(xml.ParseText(std::u16string(u"<r a=\"") + c.raw + u"\">" + c.raw + u"</r>"));
    ASSERT_TRUE(xml.FindSibling());
    EXPECT_EQ(xml.ElementText(), c.decoded);
    EXPECT_EQ(xml.Attribute(u"a"), c.decoded);
  }
}

TEST(CXmlStoreRead, TextContent) {
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(
      u"<r><plain> a&lt;b </plain><mixed>1<!--c-->2<![CDATA[<&amp;>]]><?p x?>3</mixed>"
      u"<parent>t<k/></parent><empty/><none></none></r>"));
  ASSERT_TRUE(xml.FindChild(u"plain"));
  EXPECT_EQ(xml.ChildText(), u" a<b ");
  ASSERT_TRUE(xml.FindChild(u"mixed"));
  EXPECT_EQ(xml.ChildText(), u"12<&amp;>3");
  ASSERT_TRUE(xml.FindChild(u"parent"));
  EXPECT_EQ(xml.ChildText(), u"");  // holds an element
  ASSERT_TRUE(xml.FindChild(u"empty"));
  EXPECT_EQ(xml.ChildText(), u"");
  ASSERT_TRUE(xml.FindChild(u"none"));
  EXPECT_EQ(xml.ChildText(), u"");
}

TEST(CXmlStoreRead, AttributesQuotedEitherWayOrNot) {
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<r a=\"1 '\" b='2 \"' c=3 d e = \"5\" g=\"&lt;\" f=http://x/y h=\"1\"/>"));
  ASSERT_TRUE(xml.FindSibling());
  EXPECT_EQ(xml.Attribute(u"a"), u"1 '");
  EXPECT_EQ(xml.Attribute(u"b"), u"2 \"");
  EXPECT_EQ(xml.Attribute(u"c"), u"3");
  EXPECT_EQ(xml.Attribute(u"d"), u"");
  EXPECT_EQ(xml.Attribute(u"e"), u"5");
  EXPECT_EQ(xml.Attribute(u"f"), u"http:");  // an unquoted value ends at "/"
  EXPECT_EQ(xml.Attribute(u"h"), u"");       // and the "/" ends the list
  EXPECT_EQ(xml.Attribute(u"g"), u"<");
  EXPECT_EQ(xml.Attribute(u"missing"), u"");
  EXPECT_EQ(xml.Attribute(u"A"), u"");
  xml.SetDocumentFlags(CXmlStore::kDocNoCase);
  EXPECT_EQ(xml.Attribute(u"A"), u"1 '");
}

TEST(CXmlStoreRead, FindNamesStopAtSpaceEqualsSlashOrBracket) {
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<r><item/><itemx/><Item/></r>"));
  ASSERT_TRUE(xml.FindSibling(u"r"));
  for (const char16_t* name : {u"item", u"item extra", u"item=1", u"item/x", u"item[2]", u"item]"}) {
    xml.SetPositions(0, xml.CurrentPos(), 0);
    ASSERT_TRUE(xml.FindChild(name));
    EXPECT_EQ(xml.ChildName(), u"item");
    EXPECT_TRUE(xml.FindChild(name) == false) << "only one element is named item";
  }
  xml.SetPositions(0, xml.CurrentPos(), 0);
  xml.SetDocumentFlags(CXmlStore::kDocNoCase);
  ASSERT_TRUE(xml.FindChild(u"ITEM"));
  ASSERT_TRUE(xml.FindChild(u"ITEM"));
  EXPECT_EQ(xml.ChildName(), u"Item");
}

TEST(CXmlStoreRead, CursorAtTheEdges) {
  CXmlStore xml;
  ASSERT_TRUE(xml.ParseText(u"<r><a><x>1</x></a><b/></r>"));
  // No current element: reads are empty, Descend refuses, Ascend is at the top.
  EXPECT_EQ(xml.ElementText(), u"");
  EXPECT_EQ(xml.Attribute(u"a"), u"");
  EXPECT_FALSE(xml.Descend());
  EXPECT_FALSE(xml.Ascend());
  // FindChild with no current element makes the root current first.
  ASSERT_TRUE(xml.FindChild(u"b"));
  EXPECT_EQ(xml.ElementName(), u"r");
  EXPECT_EQ(xml.ChildName(), u"b");
  EXPECT_FALSE(xml.FindChild(u"a"));  // searching goes on after the child
  EXPECT_EQ(xml.ChildName(), u"b");
  // Descend with no child: the root is the parent, nothing is current.
  xml.SetPositions(0, xml.CurrentPos(), 0);
  ASSERT_TRUE(xml.Descend());
  EXPECT_EQ(xml.CurrentPos(), 0u);
  ASSERT_TRUE(xml.FindSibling(u"a"));
  ASSERT_TRUE(xml.FindChild(u"x"));
  ASSERT_TRUE(xml.Descend());
  EXPECT_EQ(xml.ElementText(), u"1");
  EXPECT_FALSE(xml.FindSibling());
  // Ascending climbs one level at a time; the old current becomes the child.
  ASSERT_TRUE(xml.Ascend());
  EXPECT_EQ(xml.ElementName(), u"a");
  EXPECT_EQ(xml.ChildName(), u"x");
  ASSERT_TRUE(xml.Ascend());
  EXPECT_EQ(xml.ElementName(), u"r");
  EXPECT_EQ(xml.ChildName(), u"a");
  EXPECT_FALSE(xml.Ascend());
  EXPECT_FALSE(xml.FindSibling());  // the root has no sibling
  EXPECT_EQ(xml.ElementName(), u"r");
}

}  // namespace
