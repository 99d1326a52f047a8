/*
 * Builds small XML trees and compares the text they produce, character by character. A document
 * owns a root node, children and attributes are added through the nodes, and PlainText writes the
 * declaration, if switched on, followed by the tree. Escaping is chosen per node for content,
 * while attribute values go out as given. A last test feeds in every byte value and lets xmllint
 * judge the result.
 */
#include "ZelDocXML.h"

#include <gtest/gtest.h>

#include "DocsTestUtil.h"

using namespace docstest;

TEST(DocXML, EmptyRootAndDeclaration) {
  TDocXML D("Types");
  EXPECT_EQ(D.PlainText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Types></Types>");
  D.XMLDeclarationStandalone = true;
  EXPECT_EQ(D.GetDeclaration(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
  D.XMLDeclaration = false;
  EXPECT_EQ(D.PlainText(), "<Types></Types>");
  EXPECT_EQ(D.XMLVersion(), "1.0");
}

TEST(DocXML, AttributesInOrderUnescaped) {
  TDocXML D("r");
  // Attributes form a plain list: order and repeated names are kept, and values are not escaped,
  // so a caller has to pass text that is already fit for an attribute.
  D.RootNode()->Attributes()->Add("b", "1");
  D.RootNode()->Attributes()->Add("a", "x\"<y");
  D.RootNode()->Attributes()->Add("b", "2");
  D.XMLDeclaration = false;
  EXPECT_EQ(D.PlainText(), "<r b=\"1\" a=\"x\"<y\" b=\"2\"></r>");
}

TEST(DocXML, ContentEscaping) {
  // With escaping on, each byte of invalid UTF-8 becomes one space, so the three bytes of a
  // surrogate give three. Control characters that XML forbids, and U+FFFE and U+FFFF, are dropped,
  // while a carriage return becomes a reference. With escaping off the bytes pass unchanged.
  struct {
    std::string Content;
    bool Escape;
    std::string Expected;
  } Cases[] = {
      {"a<b & 'c' \"d\">", true, "<p>a&lt;b &amp; &apos;c&apos; &quot;d&quot;&gt;</p>"},
      {"a<b & 'c'", false, "<p>a<b & 'c'</p>"},
      {"&amp;", true, "<p>&amp;amp;</p>"},
      {"x\xffy", true, "<p>x y</p>"},
      {"x\xffy", false, "<p>x\xffy</p>"},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true, "<p>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</p>"},
      {"\xc0\x80|\xe2\x82|\xed\xa0\x80", true, "<p>  |  |   </p>"},  // overlong, cut, surrogate
      {std::string("a\0b\x01\x1f\tc\r\n\x0b", 10), true, "<p>ab\tc&#13;\n</p>"},
      {"x\xef\xbf\xbey\xef\xbf\xbf", true, "<p>xy</p>"},
  };
  for (const auto& C : Cases) {
    TXMLNode N("p", C.Content, C.Escape);
    EXPECT_EQ(N.GetXML(), C.Expected) << C.Content;
  }
  // The flag selects attribute rules: a parser would turn a raw tab or line break in an attribute
  // into a space, so they are written as references.
  EXPECT_EQ(XMLEscape("a\tb\nc\rd\"", true), "a&#9;b&#10;c&#13;d&quot;");
  EXPECT_EQ(XMLEscape("a\tb\nc", false), "a\tb\nc");
}

TEST(DocXML, TreeBuilding) {
  TDocXML D("w:document");
  D.XMLDeclaration = false;
  TXMLNode* Body = D.RootNode()->AddChild("w:body", "lead", true);
  Body->AddChild("", "text & more", true);
  TXMLNode* Text = Body->AddChild("", "<raw/>", false);
  Text->AddChild("x", "", true);  // children of a text node are not written
  Body->AddChildWithAttributes("w:b", "w:val", "1");
  // An empty name still writes its pair, as =\"2\" in the result shows; XMLNoAttribute is what
  // leaves a pair out.
  Body->AddChildWithAttributes("w:i", "a", "1", "", "2");
  Body->AddChildWithAttributes("w:u", "a", "1", XMLNoAttribute, XMLNoAttribute, "c", "3");
  // The result is the index of the new child: five were added to Body before it, text nodes
  // included.
  EXPECT_EQ(Body->AddChildNode(new TXMLNode("tail")), 5);
  EXPECT_EQ(D.PlainText(),
            "<w:document><w:body>lead" "text &amp; more" "<raw/>"
            "<w:b w:val=\"1\"></w:b><w:i a=\"1\" =\"2\"></w:i><w:u a=\"1\" c=\"3\"></w:u>"
            "<tail></tail></w:body></w:document>");
  EXPECT_EQ(D.RootNode()->FindChild("w:body"), Body);
  EXPECT_EQ(D.RootNode()->FindChild("W:BODY"), nullptr);
  TXMLNode* Added = D.RootNode()->GetOrAddChild("W:BODY");
  EXPECT_NE(Added, Body);
  EXPECT_EQ(D.RootNode()->ChildCount(), 2);
  EXPECT_EQ(D.RootNode()->GetOrAddChild("w:body"), Body);
}

TEST(DocXML, WellFormedForHostileContent) {
  REQUIRE_JUDGE("xmllint");
  TDocXML D("root");
  std::string Hostile = "<&'\"]]>";
  for (int B = 0; B < 256; ++B) Hostile += static_cast<char>(B);
  // Adds an encoded surrogate, U+FFFE and a sequence for U+110000, just above the Unicode range.
  Hostile += "\xed\xa0\x80\xef\xbf\xbe\xf4\x90\x80\x80";
  D.RootNode()->AddChild("cell", Hostile, true);
  D.RootNode()->AddChild("", Hostile, true);
  TTempDir T;
  ASSERT_TRUE(WriteFile(T.Path("x.xml"), D.PlainText()));
  EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(T.Path("x.xml")) + " 2>&1"), 0);
}
