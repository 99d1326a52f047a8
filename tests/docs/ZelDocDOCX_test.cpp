// DOCX writer: package entries, relationships, styles, escaping and read-back.
#include <gtest/gtest.h>

#include "RichDocsTestUtil.h"
#include "ZelDocDOCX.h"

using namespace richdocstest;

namespace {

// The page has a style object of its own, apart from entry 0 of the style table. Their fonts
// differ from the start, Calibri against Times New Roman, and the styles part later writes them as
// two styles, "Standard" for the page and "StandardDef" for the entry.
TEST(DocDOCX, Defaults) {
  TDocDOCX D;
  EXPECT_EQ(D.Fonts()->Count(), 1);
  EXPECT_EQ(D.GetDefaultFont(), "Calibri");
  EXPECT_EQ(D.Page()->Style()->FontName(), "Calibri");
  EXPECT_EQ(D.Styles()->GetItem(0)->FontName(), "Times New Roman");
  // With a start position of 0, rfind can match only at the beginning, so this checks a prefix and
  // leaves the rest of the string open.
  EXPECT_EQ(D.DocumentCreator.rfind("Quennel DOCX Creator - ", 0), 0u);
  EXPECT_EQ(D.DocumentLastModifiedBy, D.DocumentCreator);
}

TEST(DocDOCX, PackageOfTwoParagraphs) {
  TTempDir Dir;
  TDocDOCX D;
  // Style index -1 means no named style; such a paragraph refers to "DefaultParagraph" in the body
  // expected below.
  D.Page()->AddParagraph("abc", -1);
  D.Page()->AddParagraph("def", -1);
  std::string Target = Dir.Path("two.docx");
  ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
  REQUIRE_JUDGE("python3");
  TStrArray Want = {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
                    "word/_rels/document.xml.rels", "word/document.xml", "word/fontTable.xml",
                    "word/styles.xml"};
  EXPECT_EQ(ZipListing(Target), Want);
  ExpectWellFormedParts(Target, Dir.Path());
  // Nothing but the target is left beside it.
  std::string Out;
  // The -A makes hidden files show as well, so a temporary file left under a dot name would fail
  // the test. The greps drop names that begin with part or read.py, which belong to the checking
  // and not to the writer.
  RunCommand("ls -A " + ShellQuote(Dir.Path()) + " | grep -v '^part' | grep -v '^read.py'", &Out);
  EXPECT_EQ(Out, "two.docx\n");

  std::string CT = ZipEntry(Target, "[Content_Types].xml");
  EXPECT_EQ(CountOf(CT, "<Default "), 2u);
  // Five overrides match the entries that are neither the content type list itself nor a .rels
  // file: app, core, document, fontTable and styles. A header, a footer or an image would change
  // these counts.
  EXPECT_EQ(CountOf(CT, "<Override "), 5u);
  std::string Rels = ZipEntry(Target, "word/_rels/document.xml.rels");
  // These two relationships take rId1 and rId2 in a document without extras, which is why headers,
  // links and images in the tests below are numbered from 3.
  EXPECT_EQ(CountOf(Rels, "<Relationship "), 2u);
  EXPECT_NE(Rels.find("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\" Target=\"fontTable.xml\""), std::string::npos);
  EXPECT_NE(Rels.find("Id=\"rId2\""), std::string::npos);
  // The relationships part declares standalone="yes" and the document part below does not; in
  // both, CR LF follows the XML declaration.
  EXPECT_EQ(ZipEntry(Target, "_rels/.rels").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships", 0), 0u);

  std::string Doc = ZipEntry(Target, "word/document.xml");
  EXPECT_EQ(Doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<w:document xmlns:ve=", 0), 0u);
  // The body is matched as one unbroken string, so an element slipped in between paragraphs or
  // before the section properties fails the test. Page measures are in twentieths of a point:
  // 11905 x 16838 is A4, and a margin of 1134 is 2 cm at 567 to the centimetre.
  EXPECT_NE(Doc.find("<w:body><w:p><w:pPr><w:pStyle w:val=\"DefaultParagraph\"></w:pStyle></w:pPr><w:r><w:t>abc</w:t></w:r></w:p>"
                     "<w:p><w:pPr><w:pStyle w:val=\"DefaultParagraph\"></w:pStyle></w:pPr><w:r><w:t>def</w:t></w:r></w:p>"
                     "<w:sectPr><w:pgSz w:w=\"11905\" w:h=\"16838\"></w:pgSz>"
                     "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"></w:pgMar>"
                     "<w:pgNumType w:start=\"1\"></w:pgNumType></w:sectPr></w:body></w:document>"),
            std::string::npos);
  // The background element appears only once the page style has a background colour;
  // ParagraphTextForms covers that case.
  EXPECT_EQ(Doc.find("w:background"), std::string::npos);
  // The closing tag of the list is part of the pattern, so Calibri has to be the last font in the
  // table.
  EXPECT_NE(ZipEntry(Target, "word/fontTable.xml").find("<w:font w:name=\"Calibri\"></w:font></w:fonts>"), std::string::npos);
}

TEST(DocDOCX, ParagraphTextForms) {
  TDocDOCX D;
  D.Page()->AddParagraph("one\r\ntwo", -1);
  // Index 0 leads to "Standard", the ID of the page's style. The line end at the end of the text
  // is kept as a break followed by an empty text element, not trimmed.
  D.Page()->AddParagraph("end\r\n", 0);
  D.Page()->AddParagraph("x<&>y", 1);  // the style table's Count: no named style
  D.Page()->AddParagraph("lone\nLF", -1);
  D.Page()->SetFontBold(true);
  // Kind 9 is written as a line break without text. It still gets a run with the font settings in
  // force, so the bold set just before shows up in its run properties.
  D.Page()->AddContentKind(9);
  D.Page()->Tables()->AddTable({{"cell"}});
  D.PageColumnCount = 2;
  D.GetDocumentRels();
  std::string Doc = D.GetDocument();
  EXPECT_NE(Doc.find("<w:r><w:t>one</w:t><w:br></w:br><w:t>two</w:t></w:r>"), std::string::npos);
  EXPECT_NE(Doc.find("<w:pStyle w:val=\"Standard\"></w:pStyle></w:pPr><w:r><w:t>end</w:t><w:br></w:br><w:t></w:t></w:r>"), std::string::npos);
  EXPECT_NE(Doc.find("<w:pStyle w:val=\"DefaultParagraph\"></w:pStyle></w:pPr><w:r><w:t>x&lt;&amp;&gt;y</w:t>"), std::string::npos);
  EXPECT_NE(Doc.find("<w:t>lone</w:t><w:br></w:br><w:t>LF</w:t>"), std::string::npos);
  // The bold line break opens a paragraph of its own; the table follows with its cell.
  EXPECT_NE(Doc.find("<w:r><w:rPr><w:b w:val=\"true\"></w:b></w:rPr><w:br></w:br></w:r></w:p><w:tbl>"),
            std::string::npos);
  EXPECT_NE(Doc.find("<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"></w:tcW></w:tcPr><w:p><w:pPr>"
                     "<w:pStyle w:val=\"DefaultParagraph\"></w:pStyle></w:pPr><w:r><w:t>cell</w:t></w:r></w:p></w:tc>"),
            std::string::npos);
  // Four AddParagraph calls, the paragraph holding the line break and the one inside the table
  // cell make six.
  EXPECT_EQ(CountOf(Doc, "<w:p>"), 6u);
  EXPECT_NE(Doc.find("<w:cols w:num=\"2\" w:space=\"708\"></w:cols>"), std::string::npos);
  // GetDocument builds its text anew from the current settings at each call, so the column element
  // goes away once the count is back to 1.
  D.PageColumnCount = 1;
  EXPECT_EQ(D.GetDocument().find("w:cols"), std::string::npos);
  D.Page()->Style()->SetBackgroundColorHEX("D3D3D3");
  // The background has to stand between the start tag of the document and the body, so the pattern
  // covers both neighbours.
  EXPECT_NE(D.GetDocument().find("wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"><w:background w:color=\"D3D3D3\"></w:background><w:body>"),
            std::string::npos);
}

// Blanks at the edge of a text need xml:space="preserve", or a reader may drop them. A blank
// inside the text, as in "no blanks", brings no attribute, and a tab splits the text around an
// element of its own.
TEST(DocDOCX, BlanksAndTabsArePreserved) {
  TDocDOCX D;
  D.Page()->AddParagraph("  lead", -1);
  D.Page()->AddParagraph("a\tb", -1);
  D.Page()->AddParagraph("no blanks", -1);
  std::string Doc = D.GetDocument();
  EXPECT_NE(Doc.find("<w:t xml:space=\"preserve\">  lead</w:t>"), std::string::npos);
  EXPECT_NE(Doc.find("<w:t>a</w:t><w:tab></w:tab><w:t>b</w:t>"), std::string::npos);
  EXPECT_NE(Doc.find("<w:t>no blanks</w:t>"), std::string::npos);
}

TEST(DocDOCX, HeaderAndFooter) {
  TDocDOCX D;
  D.Header()->AddText("Page ");
  // Kinds 23 and 24 become the fields PAGE and NUMPAGES. They join the texts around them in one
  // paragraph and one run, as the expected header shows.
  D.Header()->AddContentKind(23);
  D.Header()->AddText(" of ");
  D.Header()->AddContentKind(24);
  std::string Rels = D.GetDocumentRels();
  // The header gets 3, the first number after the two fixed relationships. An ID of 0 stands for a
  // part the document does not have, here the footer, which also has no content type and no style.
  EXPECT_EQ(D.HeaderRelationID, 3);
  EXPECT_EQ(D.FooterRelationID, 0);
  EXPECT_NE(Rels.find("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header.xml\""), std::string::npos);
  EXPECT_NE(D.GetContentTypes().find("/word/header.xml"), std::string::npos);
  EXPECT_EQ(D.GetContentTypes().find("/word/footer.xml"), std::string::npos);
  EXPECT_NE(D.GetDocument().find("<w:headerReference w:type=\"default\" r:id=\"rId3\"></w:headerReference></w:sectPr>"), std::string::npos);
  std::string H = D.GetHeader();
  // Builds the markup expected for a field: begin mark, instruction, separator, an empty result
  // and end mark. The result is left empty because the page number is for the reading program to
  // work out.
  auto Field = [](const char* Instr) {
    return std::string("<w:fldChar w:fldCharType=\"begin\"></w:fldChar><w:instrText>") + Instr +
           "</w:instrText><w:fldChar w:fldCharType=\"separate\"></w:fldChar><w:t></w:t>"
           "<w:fldChar w:fldCharType=\"end\"></w:fldChar>";
  };
  // Both texts carry the preserve attribute because of the blanks at their edges; without it "Page
  // " and the number could run together.
  EXPECT_NE(H.find("<w:p><w:pPr><w:pStyle w:val=\"Header\"></w:pStyle></w:pPr><w:r>"
                   "<w:t xml:space=\"preserve\">Page </w:t>" + Field("PAGE") +
                   "<w:t xml:space=\"preserve\"> of </w:t>" + Field("NUMPAGES") + "</w:r></w:p></w:hdr>"),
            std::string::npos);
  std::string St = D.GetStyles();
  EXPECT_NE(St.find("w:styleId=\"Header\""), std::string::npos);
  EXPECT_EQ(St.find("w:styleId=\"Footer\""), std::string::npos);

  TTempDir Dir;
  ASSERT_TRUE(D.SaveToFile(Dir.Path("h.docx")));
  REQUIRE_JUDGE("python3");
  TStrArray L = ZipListing(Dir.Path("h.docx"));
  // Calling back() on an empty list is undefined, so the test stops here if the listing gave
  // nothing.
  ASSERT_FALSE(L.empty());
  // By name header.xml would come before styles.xml. Finding it last shows that the listing keeps
  // the order of the archive and that the header is written after the fixed parts.
  EXPECT_EQ(L.back(), "word/header.xml");
  ExpectWellFormedParts(Dir.Path("h.docx"), Dir.Path());
}

TEST(DocDOCX, StylesPart) {
  TDocDOCX D;
  std::string St = D.GetStyles();
  TStrArray Ids;
  // Collects the style IDs in the order they are written. The searched text is 11 characters long,
  // so adding 11 puts P on the first character of the ID and also moves the next search past this
  // match, without which the loop would not end.
  for (size_t P = 0; (P = St.find("w:styleId=\"", P)) != std::string::npos;) {
    P += 11;
    Ids.push_back(St.substr(P, St.find('"', P) - P));
  }
  // The built-in styles come first and the entries of the style table after them. Entry 0 shows up
  // as "StandardDef", since the page's style already holds the ID "Standard".
  TStrArray Want = {"Standard", "StandardFont", "NormalTable", "NoList", "Heading1", "Heading2", "Heading3",
                    "Heading4", "Heading5", "Heading6", "DefaultParagraph", "StandardDef"};
  EXPECT_EQ(Ids, Want);
  // Font sizes are written in half points, so 24 is 12 points.
  EXPECT_NE(St.find("<w:docDefaults><w:pPrDefault><w:pPr><w:jc w:val=\"left\"></w:jc></w:pPr></w:pPrDefault>"
                    "<w:rPrDefault><w:rPr><w:sz w:val=\"24\"></w:sz><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"></w:rFonts></w:rPr></w:rPrDefault></w:docDefaults><w:latentStyles></w:latentStyles>"),
            std::string::npos);
  // The whole style is compared as one string, so the order of its properties is fixed here too,
  // not just their values.
  const std::string Std =
      "<w:style w:type=\"paragraph\" w:styleId=\"Standard\"><w:name w:val=\"Standard\"></w:name><w:next w:val=\"Standard\"></w:next>"
      "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\"></w:spacing><w:jc w:val=\"left\"></w:jc></w:pPr>"
      "<w:rPr><w:sz w:val=\"24\"></w:sz><w:szCs w:val=\"24\"></w:szCs><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"></w:rFonts>"
      "<w:color w:val=\"000000\"></w:color></w:rPr></w:style>";
  EXPECT_NE(St.find(Std), std::string::npos);
  EXPECT_NE(St.find("w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"></w:name><w:basedOn w:val=\"Standard\"></w:basedOn><w:next w:val=\"DefaultParagraph\"></w:next>"), std::string::npos);
  // Outline levels count from 0, so Heading6 has level 5. The search starts at the Heading6 ID to
  // pass over the levels of the headings before it.
  EXPECT_NE(St.find("<w:jc w:val=\"left\"></w:jc><w:outlineLvl w:val=\"5\"></w:outlineLvl>", St.find("w:styleId=\"Heading6\"")), std::string::npos);
  size_t H1 = St.find("w:styleId=\"Heading1\""), H6 = St.find("w:styleId=\"Heading6\"");
  EXPECT_NE(St.find("<w:sz w:val=\"48\">", H1), std::string::npos);
  // A search from Heading1 could run on into a later style, so the place found must also lie
  // before Heading2. 48 half points are 24 points.
  EXPECT_LT(St.find("<w:sz w:val=\"48\">", H1), St.find("w:styleId=\"Heading2\""));
  // Searching from Heading1 and from Heading6 ends at the same place, which means that none of the
  // headings from 1 to 5 uses 28.
  EXPECT_EQ(St.find("<w:sz w:val=\"28\">", H6), St.find("<w:sz w:val=\"28\">", H1));
  size_t Def = St.find("w:styleId=\"StandardDef\"");
  // The next style named here is "Standard", the page's style, and not the "StandardDef" style
  // itself.
  EXPECT_NE(St.find("<w:next w:val=\"Standard\">", Def), std::string::npos);
  EXPECT_NE(St.find("w:ascii=\"Times New Roman\"", Def), std::string::npos);
  // The Hyperlink character style is written only when the document holds a link, and this one has
  // none.
  EXPECT_EQ(St.find("w:styleId=\"Hyperlink\""), std::string::npos);
}

TEST(DocDOCX, ParagraphStyleValues) {
  TDocDOCX D;
  int32_t I = D.Styles()->AddStyle();
  // S refers to the entry inside the style table, not to a copy, so the changes made through it
  // further down appear in the next GetStyles.
  TDocParagraphStyle& S = *D.Styles()->GetItem(I);
  S.StyleName = "Quote";
  // A single line is 240 units, so a spacing of 1.5 is written as 360. The left margin of 1 is in
  // centimetres and becomes 567 twentieths of a point.
  S.LineSpacing = 1.5f;
  S.MarginLeft = 1;
  // 11.25 points are 22.5 half points and come out as 22, the fraction not being rounded up. The
  // 10.5 set later is exactly 21.
  S.FontSize = 11.25f;
  S.FontStrikeThrough = true;
  // The bold strike type has no markup of its own and is written as an ordinary strike; the double
  // type, tried below, uses the separate dstrike element.
  S.FontStrikeType = docStrikeTypeBold;
  S.FontUnderline = true;
  S.FontUnderlineType = docUnderlineTypeWave;
  S.FontBold = true;
  S.KeepWithNext = true;
  S.TextAlignmentHorz = docAlignHorzJustify;
  S.SetFontName("O'Brien & Sons");
  std::string St = D.GetStyles();
  size_t Q = St.find("w:styleId=\"Quote\"");
  ASSERT_NE(Q, std::string::npos);
  // Cutting out this one style keeps the checks below from matching the same markup in a built-in
  // style. The assertion before it is needed because substr throws when its start is npos.
  std::string Part = St.substr(Q, St.find("</w:style>", Q) - Q);
  EXPECT_NE(Part.find("<w:basedOn w:val=\"Standard\"></w:basedOn><w:next w:val=\"Quote\"></w:next>"), std::string::npos);
  EXPECT_NE(Part.find("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"360\" w:lineRule=\"auto\"></w:spacing><w:ind w:left=\"567\"></w:ind><w:jc w:val=\"both\"></w:jc><w:keepNext w:val=\"on\"></w:keepNext></w:pPr>"), std::string::npos);
  EXPECT_NE(Part.find("<w:sz w:val=\"22\"></w:sz>"), std::string::npos);
  EXPECT_NE(Part.find("w:ascii=\"O&apos;Brien &amp; Sons\" w:hAnsi=\"O&apos;Brien &amp; Sons\" w:cs=\"O&apos;Brien &amp; Sons\""), std::string::npos);
  EXPECT_NE(Part.find("<w:b w:val=\"true\"></w:b><w:strike w:val=\"true\"></w:strike><w:u w:val=\"wave\"></w:u>"), std::string::npos);
  S.FontStrikeType = docStrikeTypeDouble;
  S.FontSize = 10.5f;
  St = D.GetStyles();
  EXPECT_NE(St.find("<w:dstrike w:val=\"true\">"), std::string::npos);
  EXPECT_NE(St.find("<w:sz w:val=\"21\">"), std::string::npos);
  // The font is listed in the font table although no paragraph uses the style, and its name is
  // escaped there as it is in the styles part.
  EXPECT_NE(D.GetFontTable().find("w:name=\"O&apos;Brien &amp; Sons\""), std::string::npos);
}

TEST(DocDOCX, StyleIdsNeverRepeat) {
  TDocDOCX D;
  // The five added styles get the indexes 1 to 5, behind the entry 0 that a new document already
  // has. Between them they clash with a built-in heading, with each other and with the page's
  // style.
  D.Styles()->GetItem(D.Styles()->AddStyle())->StyleName = "Heading1";
  D.Styles()->GetItem(D.Styles()->AddStyle())->StyleName = "Quote";
  D.Styles()->GetItem(D.Styles()->AddStyle())->StyleName = "Quote";
  D.Styles()->GetItem(D.Styles()->AddStyle())->StyleName = "Hyperlink";
  D.Styles()->GetItem(D.Styles()->AddStyle())->StyleName = "Standard";
  std::string St = D.GetStyles();
  // The closing quote belongs to the pattern, so "Heading1_2" does not count as "Heading1".
  EXPECT_EQ(CountOf(St, "w:styleId=\"Heading1\""), 1u);
  EXPECT_EQ(CountOf(St, "w:styleId=\"Quote\""), 1u);
  // A taken ID gets a number from 2 up. A style named "Standard" is first turned into
  // "StandardDef", which entry 0 holds already, so entry 5 ends as "StandardDef_2". "Hyperlink"
  // stays unnumbered as long as the document has no link.
  EXPECT_EQ(D.NamedStyleIDs(),
            (TStrArray{"StandardDef", "Heading1_2", "Quote", "Quote_2", "Hyperlink", "StandardDef_2"}));
  EXPECT_EQ(D.NamedStyleID(3), "Quote_2");
  // Index 6 is one past the last entry and gives an empty ID; a paragraph with that index falls
  // back to "DefaultParagraph".
  EXPECT_EQ(D.NamedStyleID(6), "");
  // Paragraphs refer to the style's name, or to its ID where the name is taken.
  for (int32_t I : {-1, 0, 1, 2, 3, 5, 6}) D.Page()->AddParagraph("p" + std::to_string(I), I);
  const std::string Doc = D.GetDocument();
  // Entries 0 and 5 have "StandardDef" IDs of their own, yet their paragraphs refer to "Standard",
  // the page's style. Each pattern ends in the paragraph's text, which ties the reference to the
  // right paragraph.
  for (const char* Ref : {"DefaultParagraph\"></w:pStyle></w:pPr><w:r><w:t>p-1", "Standard\"></w:pStyle></w:pPr><w:r><w:t>p0",
                          "Heading1_2\"></w:pStyle></w:pPr><w:r><w:t>p1", "Quote\"></w:pStyle></w:pPr><w:r><w:t>p2",
                          "Quote_2\"></w:pStyle></w:pPr><w:r><w:t>p3", "Standard\"></w:pStyle></w:pPr><w:r><w:t>p5",
                          "DefaultParagraph\"></w:pStyle></w:pPr><w:r><w:t>p6"})
    EXPECT_NE(Doc.find(std::string("<w:pStyle w:val=\"") + Ref), std::string::npos) << Ref;
  // A hyperlink brings the Hyperlink character style, which a named style then must not repeat.
  D.EmbeddedContent.push_back({0, "https://example.com/", 0, "", 0, 0, -1});
  // IDs are worked out from the present state of the document, so adding a link changes the ID of
  // entry 4 from "Hyperlink" to "Hyperlink_2".
  EXPECT_EQ(D.NamedStyleID(4), "Hyperlink_2");
  EXPECT_EQ(CountOf(D.GetStyles(), "w:styleId=\"Hyperlink\""), 1u);
}

// With one ID for two styles, readers merge them: python-docx and LibreOffice show a
// paragraph of a named style called "Heading1" as a heading. The numbered ID keeps the
// named style's own look.
TEST(DocDOCX, ClashingStyleNameKeepsItsLookInReaders) {
  REQUIRE_JUDGE("python3:docx");
  TTempDir Dir;
  TDocDOCX D;
  TDocParagraphStyle* St = D.Styles()->GetItem(D.Styles()->AddStyle());
  St->StyleName = "Heading1";
  St->FontSize = 9;
  St->SetTextColorHEX("FF0000");
  D.Page()->AddContentText(docContentHeading1, "Real heading");
  D.Page()->AddParagraph("Named style", 1);
  ASSERT_TRUE(D.SaveToFile(Dir.Path("s.docx"))) << D.ErrorText;
  // For each paragraph the script gives its text, style name, size in points and colour. The
  // doubled backslash leaves the escape for Python to read, and the 0x1E character it stands for
  // separates the records.
  const char* Script =
      "import sys, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "sys.stdout.buffer.write('\\x1e'.join('%s|%s|%s|%s' % (p.text, p.style.name, p.style.font.size.pt, p.style.font.color.rgb)"
      " for p in d.paragraphs).encode('utf-8'))\n";
  TStrArray Got;
  ASSERT_TRUE(RunPythonLines(Script, Dir.Path(), Dir.Path("s.docx"), Got));
  // Both looks have to survive side by side: the real heading keeps its 48 half points, read as
  // 24.0, and the named style its 9 points and red text.
  EXPECT_EQ(Got, (TStrArray{"Real heading|Heading 1|24.0|000000", "Named style|Heading1_2|9.0|FF0000"}));
}

// Image sizes come from the image reader of the base library, so every format it knows
// gets its size; what it cannot read is 0 x 0.
TEST(DocDOCX, ImageSizesOfEveryKnownFormat) {
  TTempDir Dir;
  // Writes the lowest N bytes of V, lowest byte first, as BMP headers need them: LE(54, 4) gives
  // 36 00 00 00 in hexadecimal. In the BMP below, a row of 7 pixels takes 21 bytes and is padded
  // to 24, so 5 rows take 120.
  auto LE = [](uint32_t V, int N) {
    std::string R;
    for (int I = 0; I < N; ++I) R += static_cast<char>((V >> (8 * I)) & 0xFF);
    return R;
  };
  // A 7 x 5 BMP (24 bits), a 4 x 3 GIF header and a file that is no image.
  std::string Bmp = "BM" + LE(54 + 5 * 24, 4) + LE(0, 4) + LE(54, 4) + LE(40, 4) + LE(7, 4) + LE(5, 4) + LE(1, 2) +
                    LE(24, 2) + LE(0, 4) + LE(5 * 24, 4) + LE(2835, 4) + LE(2835, 4) + LE(0, 4) + LE(0, 4) +
                    std::string(5 * 24, '\x7f');
  // The lengths are passed explicitly because the literals contain zero bytes, at which a string
  // built from the bare literal would end.
  std::string Gif = std::string("GIF89a\x04\0\x03\0\x80\0\0", 13) + std::string("\0\0\0\xff\xff\xff", 6) +
                    std::string("\x2c\0\0\0\0\x04\0\x03\0\0\x02\x02\x44\x01\0\x3b", 16);
  ASSERT_TRUE(WriteFile(Dir.Path("a.bmp"), Bmp));
  ASSERT_TRUE(WriteFile(Dir.Path("b.gif"), Gif));
  ASSERT_TRUE(WriteFile(Dir.Path("c.png"), "no image at all"));
  TDocDOCX D;
  for (const char* F : {"a.bmp", "b.gif", "c.png"}) {
    // The sizes start at 99 x 99 so that the checks below prove GetDocumentRels overwrites them,
    // also with 0 for the file it cannot read.
    D.EmbeddedContent.push_back({1, Dir.Path(F), 0, "", 99, 99, -1});
    D.Page()->AddContent(docContentImage, static_cast<int32_t>(D.EmbeddedContent.size()) - 1, "");
  }
  D.GetDocumentRels();
  EXPECT_EQ(D.EmbeddedContent[0].Width, 7);
  EXPECT_EQ(D.EmbeddedContent[0].Height, 5);
  EXPECT_EQ(D.EmbeddedContent[1].Width, 4);
  EXPECT_EQ(D.EmbeddedContent[1].Height, 3);
  EXPECT_EQ(D.EmbeddedContent[2].Width, 0);
  EXPECT_EQ(D.EmbeddedContent[2].Height, 0);
  const std::string Doc = D.GetDocument();
  // Each pixel counts 5020 units: 7 x 5020 is 35140 and 5 x 5020 is 25100. The GIF follows the
  // same rule with 4 and 3 pixels.
  EXPECT_NE(Doc.find("<wp:extent cx=\"35140\" cy=\"25100\">"), std::string::npos);
  EXPECT_NE(Doc.find("<wp:extent cx=\"20080\" cy=\"15060\">"), std::string::npos);
  EXPECT_NE(Doc.find("<wp:extent cx=\"0\" cy=\"0\">"), std::string::npos);
  // An image paragraph without a named style has no paragraph properties.
  EXPECT_EQ(CountOf(Doc, "<w:p><w:r><w:rPr><w:noProof>"), 3u);
}

TEST(DocDOCX, EmbeddedContent) {
  TTempDir Dir;
  // A 100 x 50 PNG header and a 3 x 2 JPEG frame header are enough for the size reader.
  std::string Png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x64\0\0\0\x32\x08\x02\0\0\0", 29);
  // A JPEG frame header gives the height before the width: 00 02 and then 00 03 mean 3 wide and 2
  // high.
  std::string Jpg = std::string("\xFF\xD8\xFF\xC0\0\x11\x08\0\x02\0\x03\x03", 12);
  ASSERT_TRUE(WriteFile(Dir.Path("a.JPEG"), Jpg));
  ASSERT_TRUE(WriteFile(Dir.Path("b.png"), Png));
  TDocDOCX D;
  // The first value tells an image (1) from a link (0), the last one is the index of the paragraph
  // style. The fields between for relation ID, media name and size are filled in by
  // GetDocumentRels.
  D.EmbeddedContent.push_back({1, Dir.Path("a.JPEG"), 0, "", 0, 0, -1});
  D.EmbeddedContent.push_back({0, "https://example.com/?a=1&b=\"2\"", 0, "", 0, 0, -1});
  D.EmbeddedContent.push_back({1, Dir.Path("b.png"), 0, "", 0, 0, 0});
  D.Page()->AddContent(25, 1, "link");
  D.Page()->AddContent(25, 9, "bad link");
  D.Page()->AddContent(26, 2, "");
  D.Page()->AddContent(26, 9, "");
  // This call numbers the entries in list order from 3 and sets media names and sizes. The
  // document refers to these numbers, so it is made afterwards. The first image gets its number
  // and name although nothing on the page uses it.
  std::string Rels = D.GetDocumentRels();
  EXPECT_EQ(D.EmbeddedContent[0].RelationID, 3);
  // The media name is built from the relation ID and the extension, with "JPEG" brought to "jpg",
  // so files of the same name from different directories cannot collide.
  EXPECT_EQ(D.EmbeddedContent[0].MediaName, "image3.jpg");
  EXPECT_EQ(D.EmbeddedContent[1].RelationID, 4);
  EXPECT_EQ(D.EmbeddedContent[2].RelationID, 5);
  EXPECT_EQ(D.EmbeddedContent[2].MediaName, "image5.png");
  EXPECT_EQ(D.EmbeddedContent[2].Width, 100);
  EXPECT_EQ(D.EmbeddedContent[2].Height, 50);
  EXPECT_EQ(D.EmbeddedContent[0].Width, 3);
  EXPECT_EQ(D.EmbeddedContent[0].Height, 2);
  EXPECT_NE(Rels.find("Target=\"https://example.com/?a=1&amp;b=&quot;2&quot;\" TargetMode=\"External\""), std::string::npos);
  std::string CT = D.GetContentTypes();
  EXPECT_NE(CT.find("Extension=\"png\""), std::string::npos);
  EXPECT_NE(CT.find("Extension=\"jpg\" ContentType=\"image/jpeg\""), std::string::npos);
  EXPECT_EQ(CT.find("Extension=\"gif\""), std::string::npos);
  std::string Doc = D.GetDocument();
  EXPECT_NE(Doc.find("<w:hyperlink r:id=\"rId4\" w:history=\"1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"></w:rStyle></w:rPr><w:t>link</w:t>"), std::string::npos);
  EXPECT_NE(Doc.find("<w:hyperlink r:id=\"rId3\""), std::string::npos);  // invalid index
  // Of the two image contents only the one with a valid index gives a drawing; index 9 has no
  // entry and writes none.
  EXPECT_EQ(CountOf(Doc, "<w:drawing>"), 1u);
  // 100 x 50 pixels at 5020 units each. The size stands twice within the single drawing, and both
  // places have to agree.
  EXPECT_EQ(CountOf(Doc, "cx=\"502000\" cy=\"251000\""), 2u);
  // The image paragraph names its style as paragraphs do: "Standard" is the page's style.
  EXPECT_NE(Doc.find("<w:p><w:pPr><w:pStyle w:val=\"Standard\"></w:pStyle></w:pPr><w:r><w:rPr><w:noProof>"), std::string::npos);
  EXPECT_NE(D.GetStyles().find("w:styleId=\"Hyperlink\""), std::string::npos);

  std::string Target = Dir.Path("img.docx");
  ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
  EXPECT_EQ(ZipEntry(Target, "word/media/image5.png"), Png);
  ExpectWellFormedParts(Target, Dir.Path());

  // An image that cannot be read: nothing is written, the old file stays.
  D.EmbeddedContent[2].Source = Dir.Path("missing.png");
  EXPECT_FALSE(D.SaveToFile(Target));
  EXPECT_FALSE(D.ErrorText.empty());
  EXPECT_EQ(ZipEntry(Target, "word/media/image5.png"), Png);
}

// A line break inside a paragraph, CR LF or a lone CR, is a line break of the paragraph
// (not a character reference to CR, at which readers end the paragraph): python-docx reads
// each paragraph whole, its lines joined by LF.
TEST(DocDOCX, EveryLineBreakInAParagraphIsALineBreakElement) {
  REQUIRE_JUDGE("python3:docx");
  TTempDir Dir;
  TDocDOCX D;
  D.Page()->AddParagraph("lone\rCR", -1);
  D.Page()->AddParagraph("CR\r\nLF", -1);
  D.Page()->AddParagraph("lone\nLF", -1);
  // CR LF counts as one break and two lone CRs as two, so "\r\r" and "\r\n\r\n" both read back as
  // two line feeds. The tab after the blank has to survive as well.
  D.Page()->AddParagraph("two\r\rCRs \tand\r\n\r\nmore", -1);
  D.Page()->AddText("text\rrun");
  D.Page()->AddContent(3, 0, "heading\rline");
  D.Header()->AddText("head\rer");
  const std::string Target = Dir.Path("cr.docx");
  ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
  TStrArray Got;
  ASSERT_TRUE(RunPythonLines(ReadDocx, Dir.Path(), Target, Got));
  EXPECT_EQ(Got, (TStrArray{"lone\nCR", "CR\nLF", "lone\nLF", "two\n\nCRs \tand\n\nmore", "text\nrun",
                            "heading\nline"}));
  EXPECT_EQ(ZipEntry(Target, "word/document.xml").find("&#13;"), std::string::npos);
  EXPECT_EQ(ZipEntry(Target, "word/header.xml").find("&#13;"), std::string::npos);
  // The expected paragraphs above do not include the header text, so its break is checked in the
  // header part itself.
  EXPECT_NE(ZipEntry(Target, "word/header.xml").find("<w:t>head</w:t><w:br></w:br><w:t>er</w:t>"), std::string::npos);
}

// Every image the writer embeds has its registered content type, so that python-docx
// opens the document and finds each image part.
TEST(DocDOCX, EveryEmbeddedImageTypeIsDeclared) {
  REQUIRE_JUDGE("python3:docx");
  TTempDir Dir;
  auto LE = [](uint32_t V, int N) {
    std::string R;
    for (int I = 0; I < N; ++I) R += static_cast<char>((V >> (8 * I)) & 0xFF);
    return R;
  };
  const std::string Bmp = "BM" + LE(54 + 4, 4) + LE(0, 4) + LE(54, 4) + LE(40, 4) + LE(1, 4) + LE(1, 4) +
                          LE(1, 2) + LE(24, 2) + LE(0, 4) + LE(4, 4) + LE(2835, 4) + LE(2835, 4) + LE(0, 4) +
                          LE(0, 4) + std::string(4, '\x7f');
  // The RIFF size of 22 is made up of 4 bytes for "WEBP", 8 for the chunk header and 10 of
  // content. The format stores width and height less one, so the two zeros mean 1 x 1.
  const std::string WebP = "RIFF" + LE(4 + 8 + 10, 4) + "WEBPVP8X" + LE(10, 4) + std::string(4, '\0') + LE(0, 3) + LE(0, 3);
  // The zero byte is added as a string of its own because a literal would end at it. The directory
  // at offset 8 has no entries, so this TIFF states no size and still has to be embedded.
  const std::string Tiff = "II*" + std::string(1, '\0') + LE(8, 4) + LE(0, 2) + LE(0, 4);
  const std::string Png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);
  const std::string Jpg = std::string("\xFF\xD8\xFF\xC0\0\x11\x08\0\x01\0\x01\x03", 12);
  const std::string Gif = std::string("GIF89a\x01\0\x01\0\0\0\0", 13);
  // The names matter as much as the bytes: upper and lower case, two spellings each for JPEG and
  // TIFF, and a PNG without an extension. That last one is embedded as .bin, which shows that the
  // type follows the file name and not the content.
  const std::pair<const char*, std::string> Files[] = {
      {"a.bmp", Bmp}, {"b.webp", WebP}, {"c.tif", Tiff}, {"d.TIFF", Tiff}, {"e.png", Png},
      {"f.jpeg", Jpg}, {"g.jpg", Jpg}, {"h.gif", Gif}, {"noextension", Png}};
  TDocDOCX D;
  for (const auto& F : Files) {
    ASSERT_TRUE(WriteFile(Dir.Path(F.first), F.second));
    D.EmbeddedContent.push_back({1, Dir.Path(F.first), 0, "", 0, 0, -1});
    D.Page()->AddContent(docContentImage, static_cast<int32_t>(D.EmbeddedContent.size()) - 1, "");
  }
  const std::string Target = Dir.Path("img.docx");
  ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
  ExpectWellFormedParts(Target, Dir.Path());
  TStrArray Got;
  ASSERT_TRUE(RunPythonLines("import sys, docx\n"
                             "d = docx.Document(sys.argv[1])\n"
                             "parts = [r.target_part for r in d.part.rels.values() if not r.is_external]\n"
                             "types = [p.partname.split('/')[-1] + ' ' + p.content_type for p in parts if 'media' in p.partname]\n"
                             "sys.stdout.buffer.write('\\x1e'.join(sorted(types)).encode('utf-8'))\n",
                             Dir.Path(), Target, Got));
  // The script sorts the names as text, which puts image10 and image11 before image3. Nine files
  // numbered from 3 end at 11.
  EXPECT_EQ(Got, (TStrArray{"image10.gif image/gif", "image11.bin application/octet-stream", "image3.bmp image/bmp",
                            "image4.webp image/webp", "image5.tif image/tiff", "image6.tiff image/tiff",
                            "image7.png image/png", "image8.jpg image/jpeg", "image9.jpg image/jpeg"}));
}

TEST(DocDOCX, CoreProperties) {
  TDocDOCX D;
  // The fields run from year to second. They are written with leading zeros and a Z at the end,
  // and the hour comes out as given, with no shift between time zones.
  D.DocumentCreationDate = {2024, 3, 5, 14, 7, 9};
  D.DocumentLastModificationDate = {2024, 3, 5, 14, 7, 9};
  D.DocumentTitle = "A & <B>";
  // A property without text still gets its element, only empty.
  D.DocumentSubject.clear();
  std::string C = D.GetCoreProperties();
  EXPECT_EQ(CountOf(C, ">2024-03-05T14:07:09Z<"), 2u);
  EXPECT_NE(C.find("<cp:revision>1</cp:revision>"), std::string::npos);
  EXPECT_NE(C.find("<dc:title>A &amp; &lt;B&gt;</dc:title><dc:subject></dc:subject>"), std::string::npos);
  EXPECT_NE(C.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">"), std::string::npos);
  std::string App = D.GetAppProperties();
  // The application name is written without the blank that the creator string in the Defaults test
  // has between "DOCX" and "Creator", so the two prefixes are not interchangeable.
  EXPECT_NE(App.find("<Template>Normal.dotm</Template><Application>Quennel DOCXCreator - "), std::string::npos);
  EXPECT_NE(App.find("<TotalTime>0</TotalTime><DocSecurity>0</DocSecurity>"), std::string::npos);
}

TEST(DocDOCX, SaveFailureKeepsOldFile) {
  TTempDir Dir;
  ASSERT_TRUE(WriteFile(Dir.Path("plain"), "x"));
  TDocDOCX D;
  // "plain" is an ordinary file, so no file can be created beneath it, whatever rights the user
  // running the test has.
  EXPECT_FALSE(D.SaveToFile(Dir.Path("plain/x.docx")));
  ASSERT_TRUE(WriteFile(Dir.Path("old.docx"), "old"));
  ASSERT_TRUE(D.SaveToFile(Dir.Path("old.docx")));
  // A save that succeeds replaces the existing file; the case where a failing save leaves it alone
  // is covered at the end of EmbeddedContent.
  EXPECT_NE(ReadFile(Dir.Path("old.docx")), "old");
}

TEST(DocDOCX, CreatorOutputReadsBackInPythonDocx) {
  REQUIRE_JUDGE("python3:docx");
  TTempDir Dir;
  TDocDOCX D;
  TStrArray Lines = CreatorLines();
  for (const auto& L : Lines) D.Page()->AddParagraph(L, -1);
  std::string Target = Dir.Path("creator.docx");
  ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
  TStrArray Got;
  ASSERT_TRUE(RunPythonLines(ReadDocx, Dir.Path(), Target, Got));
  EXPECT_EQ(Got, Lines);
  ExpectWellFormedParts(Target, Dir.Path());
}

// A document of many blocks is deflated while it is made: the entry holds exactly the
// text GetDocument makes, and python-docx reads every paragraph back.
TEST(DocDOCX, LargeDocumentStreamedIntoTheArchive) {
  TTempDir Dir;
  TDocDOCX D;
  TStrArray Lines;
  // Every seventh line, starting with the first, has characters to escape and a tab; the others
  // hold a two-byte UTF-8 letter. A piece cut off or written twice between blocks would therefore
  // show in either kind of text.
  for (int I = 0; I < 60000; ++I) Lines.push_back((I % 7 ? "w\xc3\xb6rd " : "a<b & \"c\"\t") + std::to_string(I));
  for (const auto& L : Lines) D.Page()->AddParagraph(L, -1);
  // Text added after a finished paragraph starts a paragraph of its own, so it is expected as one
  // more line.
  D.Page()->AddText("tail");
  Lines.push_back("tail");
  std::string Target = Dir.Path("big.docx");
  ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
  const std::string Whole = D.GetDocument();
  // Makes sure that the document really is large, above 4 MiB, since a small one would not put the
  // writing in pieces to the test.
  ASSERT_GT(Whole.size(), 4u << 20);
  // Compared with == inside EXPECT_TRUE so that a failure does not print both texts, each several
  // megabytes long.
  EXPECT_TRUE(ZipEntry(Target, "word/document.xml") == Whole);
  REQUIRE_JUDGE("python3:docx");
  TStrArray Got;
  ASSERT_TRUE(RunPythonLines(ReadDocx, Dir.Path(), Target, Got));
  EXPECT_EQ(Got, Lines);
}

TEST(DocDOCX, LibreOfficeConvertsToSameLines) {
  REQUIRE_JUDGE("soffice");
  TTempDir Dir;
  TDocDOCX D;
  TStrArray Lines = CreatorLines();
  Lines.pop_back();
  for (const auto& L : Lines) D.Page()->AddParagraph(L, -1);
  ASSERT_TRUE(D.SaveToFile(Dir.Path("c.docx")));
  ASSERT_TRUE(SofficeRan(Dir.Path(), "--convert-to txt:Text c.docx"));
  std::string Txt = ReadFile(Dir.Path("c.txt"));
  // The text export may begin with a UTF-8 byte order mark, which would otherwise become part of
  // the first line.
  if (Txt.rfind("\xEF\xBB\xBF", 0) == 0) Txt.erase(0, 3);
  TStrArray Got;
  // Line ends at the end of the text can give empty items, which the loop below removes. The
  // expected lines must therefore not end with an empty one either.
  ExplodeLines(Got, Txt);
  while (!Got.empty() && Got.back().empty()) Got.pop_back();
  EXPECT_EQ(Got, Lines);
}

}  // namespace
