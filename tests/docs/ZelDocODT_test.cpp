// ODT writer: package entries, content and styles parts, escaping and read-back.
#include <gtest/gtest.h>

#include "RichDocsTestUtil.h"
#include "ZelDocODT.h"

using namespace richdocstest;

namespace {

// Saves one document twice, first plain and then with both optional entries, and compares the
// entry list each time. The order matters: ODF wants the mimetype entry first and stored, so that
// the file type can be read at a fixed place.
TEST(DocODT, PackageEntriesInOrder) {
  REQUIRE_JUDGE("python3");
  TTempDir Dir;
  TDocODT D;
  // rfind with position 0 can match only at the start, so this is a prefix test, and whatever
  // follows the prefix is left open.
  EXPECT_EQ(D.DocumentCreator.rfind("Quennel ODT Creator - ", 0), 0u);
  D.Page()->AddParagraph("abc", -1);
  std::string Target = Dir.Path("a.odt");
  ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
  // The number after each name is the ZIP method: 0 is stored, 8 is deflated.
  TStrArray Want = {"mimetype:0", "content.xml:8", "styles.xml:8", "meta.xml:8", "settings.xml:8",
                    "META-INF/manifest.xml:8"};
  EXPECT_EQ(ZipListing(Target, true), Want);
  EXPECT_EQ(ZipEntry(Target, "mimetype"), "application/vnd.oasis.opendocument.text");
  ExpectWellFormedParts(Target, Dir.Path());

  // The second save goes to the same path, so it also replaces the first archive. The optional
  // entries come after the manifest in the archive, yet the manifest must still list them.
  D.AddManifestRDF = true;
  D.AddThumbnailImage = true;
  ASSERT_TRUE(D.SaveToFile(Target));
  TStrArray L = ZipListing(Target);
  ASSERT_EQ(L.size(), 8u);
  EXPECT_EQ(L[6], "manifest.rdf");
  EXPECT_EQ(L[7], "Thumbnails/thumbnail.png");
  std::string M = ZipEntry(Target, "META-INF/manifest.xml");
  // The pattern runs to the closing manifest tag, so the two optional entries must be the last
  // ones, in this order and with nothing between them.
  EXPECT_NE(M.find("<manifest:file-entry manifest:media-type=\"application/rdf+xml\" manifest:full-path=\"manifest.rdf\"></manifest:file-entry>"
                   "<manifest:file-entry manifest:media-type=\"image/png\" manifest:full-path=\"Thumbnails/thumbnail.png\"></manifest:file-entry></manifest:manifest>"),
            std::string::npos);
  ExpectWellFormedParts(Target, Dir.Path());
  // The thumbnail is a PNG that Python's zlib and struct can decode: 128 x 128, 8 bits.
  ASSERT_TRUE(WriteFile(Dir.Path("t.png"), ZipEntry(Target, "Thumbnails/thumbnail.png")));
  std::string Out;
  // The script walks the PNG by chunks: four bytes of length, four of type, the data and four of
  // checksum, which is why it steps by 12 + n. A wrong signature or checksum raises an assertion
  // and makes the exit status non-zero, so the test stops before it compares the output.
  ASSERT_EQ(RunCommand(PythonJudge() + " -c " +
                           ShellQuote("import sys,struct,zlib\n"
                                      "d=open(sys.argv[1],'rb').read()\n"
                                      "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n'\n"
                                      "p=8; idat=b''\n"
                                      "while p<len(d):\n"
                                      "  n,=struct.unpack('>I',d[p:p+4]); t=d[p+4:p+8]; c=d[p+8:p+8+n]\n"
                                      "  assert zlib.crc32(t+c)==struct.unpack('>I',d[p+8+n:p+12+n])[0]\n"
                                      "  if t==b'IHDR': w,h,b=struct.unpack('>IIB',c[:9])\n"
                                      "  if t==b'IDAT': idat+=c\n"
                                      "  p+=12+n\n"
                                      "print(w,h,b,len(zlib.decompress(idat)))") +
                           " " + ShellQuote(Dir.Path("t.png")),
                       &Out),
            0);
  // Each of the 128 rows holds one filter byte and 128 bytes of pixels, one byte per pixel: 128 x
  // 129 = 16512.
  EXPECT_EQ(Out, "128 128 8 16512\n");
  // Nothing but the target (and the test's own files) is left beside it.
  RunCommand("ls -A " + ShellQuote(Dir.Path()) + " | grep -v '^part' | grep -v '^t.png'", &Out);
  EXPECT_EQ(Out, "a.odt\n");
}

TEST(DocODT, ContentPart) {
  TDocODT D;
  D.Page()->AddParagraph("abc", -1);
  // Style 5 comes out as DefaultParagraph, just as -1 does above. The text mixes CR LF with a lone
  // LF, and each must give exactly one line break.
  D.Page()->AddParagraph("a<b\r\nline two\nlone", 5);
  // Content kind 4 is a heading of level 2. The level appears both in the style name and in the
  // outline level, and the two must agree.
  D.Page()->AddContent(4, 0, "Head & more");
  D.Page()->AddContentKind(10);
  D.Page()->AddContentKind(11);
  // No paragraph was opened after the breaks, so the text has to start one by itself. Bold is not
  // part of a paragraph style here: it goes into a span whose automatic style T1 is declared
  // earlier in the same part.
  D.Page()->SetFontBold(true);
  D.Page()->AddText("bold");
  std::string C = D.GetContentXML();
  // One unbroken pattern from the sequence declarations to the end of the document, so a stray,
  // missing or misplaced element between the paragraphs fails it as well.
  EXPECT_NE(C.find("<text:sequence-decls><text:sequence-decl text:display-outline-level=\"0\" text:name=\"Illustration\"></text:sequence-decl>"
                   "<text:sequence-decl text:display-outline-level=\"0\" text:name=\"Table\"></text:sequence-decl>"
                   "<text:sequence-decl text:display-outline-level=\"0\" text:name=\"Text\"></text:sequence-decl>"
                   "<text:sequence-decl text:display-outline-level=\"0\" text:name=\"Drawing\"></text:sequence-decl></text:sequence-decls>"
                   "<text:p text:style-name=\"DefaultParagraph\">abc</text:p>"
                   "<text:p text:style-name=\"DefaultParagraph\">a&lt;b<text:line-break />line two<text:line-break />lone</text:p>"
                   "<text:h text:style-name=\"Heading2\" text:outline-level=\"2\">Head &amp; more</text:h>"
                   "<text:p text:style-name=\"BreakPagePar\"></text:p><text:p text:style-name=\"BreakColumnPar\"></text:p>"
                   "<text:p text:style-name=\"DefaultParagraph\"><text:span text:style-name=\"T1\">bold</text:span></text:p>"
                   "</office:text></office:body></office:document-content>"),
            std::string::npos);
  EXPECT_NE(C.find("<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\""),
            std::string::npos);
  // A font name with blanks is put in apostrophes inside the family attribute, and these are
  // escaped in turn. The plain style name has none.
  EXPECT_NE(C.find("<office:scripts></office:scripts><office:font-face-decls><style:font-face style:name=\"Times New Roman\" svg:font-family=\"&apos;Times New Roman&apos;\"></style:font-face></office:font-face-decls>"),
            std::string::npos);
  EXPECT_NE(C.find("<style:style style:name=\"BreakPagePar\" style:family=\"paragraph\" style:parent-style-name=\"DefaultParagraph\"><style:paragraph-properties fo:break-before=\"page\"></style:paragraph-properties></style:style>"),
            std::string::npos);
  // Extension namespaces only on request; xforms, xsd and xsi always in content.xml.
  for (const char* Ns : {"xmlns:ooo=", "xmlns:ooow=", "xmlns:oooc=", "xmlns:rpt=", "xmlns:field="}) {
    EXPECT_EQ(C.find(Ns), std::string::npos) << Ns;
    EXPECT_EQ(D.GetStylesXML().find(Ns), std::string::npos) << Ns;
  }
  for (const char* Ns : {"xmlns:xforms=", "xmlns:xsd=", "xmlns:xsi="}) {
    EXPECT_NE(C.find(Ns), std::string::npos);
    EXPECT_EQ(D.GetStylesXML().find(Ns), std::string::npos);
  }
  // The switch takes effect on the next call, since each part is built when it is asked for. C
  // still holds the text made before it.
  D.AddOOOAttributes = true;
  EXPECT_NE(D.GetContentXML().find("xmlns:field="), std::string::npos);
  EXPECT_NE(D.GetStylesXML().find("xmlns:rpt="), std::string::npos);
  EXPECT_NE(D.GetMetaXML().find("xmlns:ooo="), std::string::npos);
  EXPECT_NE(D.GetSettingsXML().find("xmlns:ooo="), std::string::npos);
}

// A single blank between words stays a blank. In a longer run the first one stays and an element
// stands for the rest, so four blanks give one blank and a count of 3. At the start, at the end or
// after a tab no blank may stay plain, so two trailing ones give a count of 2. The count is left
// out when it is 1.
TEST(DocODT, BlanksAndTabsMarkup) {
  struct {
    const char* In;
    const char* Out;
  } Cases[] = {
      {"a b", "a b"},
      {"a  b", "a <text:s/>b"},
      {"a    b", "a <text:s text:c=\"3\"/>b"},
      {" lead", "<text:s/>lead"},
      {"trail  ", "trail<text:s text:c=\"2\"/>"},
      {"a\tb", "a<text:tab/>b"},
      {"a\t b", "a<text:tab/><text:s/>b"},
      {"x<&>'\"", "x&lt;&amp;&gt;&apos;&quot;"},
      {"", ""},
  };
  for (auto& C : Cases) EXPECT_EQ(OdtParagraphMarkup(C.In), C.Out) << C.In;
}

TEST(DocODT, StylesPart) {
  TDocODT D;
  D.Fonts()->AddFont("Arial");
  std::string S = D.GetStylesXML();
  // A one-word family name is written without the apostrophes that "Times New Roman" gets.
  EXPECT_NE(S.find("<style:font-face style:name=\"Arial\" svg:font-family=\"Arial\"></style:font-face>"), std::string::npos);
  // These are the defaults of a new document: A4 upright with margins of 2cm all round. No header
  // or footer was filled, so their style elements are there but empty.
  EXPECT_NE(S.find("<style:page-layout style:name=\"PageLayoutDef\"><style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" "
                   "fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\" "
                   "style:print-orientation=\"portrait\" style:writing-mode=\"lr-tb\" style:num-format=\"1\"></style:page-layout-properties>"
                   "<style:header-style></style:header-style><style:footer-style></style:footer-style></style:page-layout>"),
            std::string::npos);
  EXPECT_NE(S.find("<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"PageLayoutDef\"></style:master-page></office:master-styles>"),
            std::string::npos);
  // DefaultParagraph takes "Standard" as its parent. The model's own style of that name has
  // DefaultParagraph as parent, so without the new name the two would inherit from each other in a
  // circle.
  EXPECT_NE(S.find("<style:style style:name=\"DefaultParagraph\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" style:next-style-name=\"DefaultParagraph\" style:class=\"text\">"
                   "<style:paragraph-properties fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\" fo:text-align=\"left\"></style:paragraph-properties>"
                   "<style:text-properties style:font-name=\"Times New Roman\" style:font-name-complex=\"Times New Roman\" fo:font-size=\"12pt\"></style:text-properties></style:style>"),
            std::string::npos);
  // A document without header or footer text must have neither the Header style nor a header
  // element in its master page.
  EXPECT_EQ(S.find("style:name=\"Header\""), std::string::npos);
  EXPECT_EQ(S.find("style:header>"), std::string::npos);
  // One style per name: the model's "Standard" is renamed.
  EXPECT_EQ(CountOf(S, "style:name=\"Standard\" style:family=\"paragraph\""), 1u);
  EXPECT_NE(S.find("style:name=\"StandardDef\" style:family=\"paragraph\" style:parent-style-name=\"DefaultParagraph\" style:next-style-name=\"StandardDef\""),
            std::string::npos);
  // Style 0 is the renamed one, so the paragraph has to use the new name too, or it would point to
  // a different style.
  D.Page()->AddParagraph("std", 0);
  EXPECT_NE(D.GetContentXML().find("<text:p text:style-name=\"StandardDef\">std</text:p>"), std::string::npos);
  EXPECT_NE(S.find("<style:default-style style:family=\"paragraph\"><style:paragraph-properties style:line-break=\"strict\""), std::string::npos);
}

TEST(DocODT, StyleValuesAndPageLayout) {
  TDocODT D;
  // A width of 29.7 over a height of 21 is all that makes the page landscape: the test sets no
  // orientation.
  D.SetPageWidth(29.7);
  D.PageHeight = 21;
  D.PageColumnCount = 3;
  D.Page()->Style()->SetBackgroundColorHEX("D3D3D3");
  int32_t I = D.Styles()->AddStyle();
  TDocParagraphStyle& S = *D.Styles()->GetItem(I);
  S.StyleName = "Quote";
  S.KeepWithNext = true;
  // 1.1 has no exact float value, so the number must be rounded when written, or the attribute
  // would show a tail of digits after 1.1.
  S.MarginLeft = 1.1f;
  S.FontSize = 10.5f;
  S.FontBold = S.FontItalic = true;
  S.SetTextColorHEX("FF0000");
  S.SetTextBackgroundColorHEX("00FF00");
  S.FontUnderline = true;
  S.FontUnderlineType = docUnderlineTypeDash;
  S.FontStrikeThrough = true;
  S.FontStrikeType = docStrikeTypeWithSlash;
  std::string X = D.GetStylesXML();
  EXPECT_NE(X.find("style:print-orientation=\"landscape\""), std::string::npos);
  // Colours given in capitals are written in small letters after a #. Three columns need three
  // column elements besides the count.
  EXPECT_NE(X.find("fo:background-color=\"#d3d3d3\"><style:columns fo:column-count=\"3\" fo:column-gap=\"0.5cm\"><style:column></style:column><style:column></style:column><style:column></style:column></style:columns>"),
            std::string::npos);
  size_t Q = X.find("style:name=\"Quote\"");
  ASSERT_NE(Q, std::string::npos);
  // Cut down to the one style, since the same attributes in any other style of the part would
  // satisfy the checks below.
  std::string Part = X.substr(Q, X.find("</style:style>", Q) - Q);
  EXPECT_NE(Part.find("fo:margin-left=\"1.1cm\""), std::string::npos);
  EXPECT_NE(Part.find("fo:keep-with-next=\"always\""), std::string::npos);
  // Only keeping with the next paragraph was asked for, so the related keep-together attribute
  // must not come along.
  EXPECT_EQ(Part.find("fo:keep-together"), std::string::npos);
  // A strike with slashes is written as a solid line whose text is "/", after the underline
  // attributes.
  EXPECT_NE(Part.find("fo:font-size=\"10.5pt\" fo:font-weight=\"bold\" fo:font-style=\"italic\" fo:color=\"#ff0000\" fo:background-color=\"#00ff00\" "
                      "style:text-underline-style=\"dash\" style:text-underline-type=\"single\" "
                      "style:text-line-through-style=\"solid\" style:text-line-through-text=\"/\""),
            std::string::npos);
  // A single column is the normal page, so the columns element has to vanish and not be written
  // with a count of 1.
  D.PageColumnCount = 1;
  EXPECT_EQ(D.GetStylesXML().find("style:columns"), std::string::npos);
}

TEST(DocODT, HeaderFooterAndEscapedAttributes) {
  TDocODT D;
  // The text and the page number after it must share one paragraph, though they are added by
  // separate calls.
  D.Header()->AddText("Page <");
  D.Header()->AddContentKind(23);
  D.Footer()->AddContentKind(24);
  // The name holds a quote, an ampersand and angle brackets. In the family attribute it is first
  // put in apostrophes, then escaped as a whole, so both steps show in the expected text.
  D.Fonts()->AddFont("A \"quoted\" & <font>");
  std::string S = D.GetStylesXML();
  EXPECT_NE(S.find("<style:header><text:p text:style-name=\"Header\">Page &lt;<text:page-number text:select-page=\"current\"></text:page-number></text:p></style:header>"
                   "<style:footer><text:p text:style-name=\"Footer\"><text:page-count></text:page-count></text:p></style:footer>"),
            std::string::npos);
  EXPECT_NE(S.find("style:name=\"Header\" style:family=\"paragraph\" style:parent-style-name=\"DefaultParagraph\" style:class=\"extra\""), std::string::npos);
  EXPECT_NE(S.find("<style:header-style><style:header-footer-properties fo:min-height=\"0cm\" fo:margin-bottom=\"0.5cm\">"), std::string::npos);
  EXPECT_NE(S.find("style:name=\"A &quot;quoted&quot; &amp; &lt;font&gt;\" svg:font-family=\"&apos;A &quot;quoted&quot; &amp; &lt;font&gt;&apos;\""),
            std::string::npos);
}

TEST(DocODT, MetaPart) {
  TDocODT D;
  D.DocumentTitle = "A & <B>";
  // An emptied subject keeps its element, with nothing in it.
  D.DocumentSubject.clear();
  // Month, day, hour, minute and second are all below ten or in need of care: 3, 5, 7 and 9 must
  // be padded to two digits to make a valid ISO date.
  D.DocumentCreationDate = {2024, 3, 5, 14, 7, 9};
  std::string M = D.GetMetaXML();
  EXPECT_NE(M.find("<office:meta><dc:title>A &amp; &lt;B&gt;</dc:title><dc:subject></dc:subject>"), std::string::npos);
  EXPECT_NE(M.find("<meta:creation-date>2024-03-05T14:07:09.00</meta:creation-date><meta:generator>Quennel ODT Creator - "), std::string::npos);
  EXPECT_NE(M.find("<meta:editing-duration>PT0S</meta:editing-duration><meta:editing-cycles>1</meta:editing-cycles>"
                   "<meta:user-defined meta:name=\"Info 1\"></meta:user-defined>"),
            std::string::npos);
  // The pattern with its opening bracket and blank matches start tags but not end tags, so it
  // counts each field once.
  EXPECT_EQ(CountOf(M, "<meta:user-defined "), 4u);
  EXPECT_NE(D.GetSettingsXML().find("<config:config-item-set config:name=\"QuennelODTCreator\"><config:config-item config:name=\"Version\" config:type=\"int\">1</config:config-item>"),
            std::string::npos);
}

TEST(DocODT, SaveFailureKeepsOldFile) {
  TTempDir Dir;
  ASSERT_TRUE(WriteFile(Dir.Path("plain"), "x"));
  TDocODT D;
  // "plain" is a file, so nothing can be created beneath it and the save has to report failure.
  EXPECT_FALSE(D.SaveToFile(Dir.Path("plain/x.odt")));
  ASSERT_TRUE(WriteFile(Dir.Path("old.odt"), "old"));
  // This save is expected to succeed, though the document has no content at all, and it replaces
  // the old file.
  ASSERT_TRUE(D.SaveToFile(Dir.Path("old.odt")));
  EXPECT_NE(ReadFile(Dir.Path("old.odt")), "old");
}

TEST(DocODT, CreatorOutputReadsBackInPythonOdf) {
  REQUIRE_JUDGE("python3:odf");
  TTempDir Dir;
  TDocODT D;
  TStrArray Lines = CreatorLines();
  for (const auto& L : Lines) D.Page()->AddParagraph(L, -1);
  std::string Target = Dir.Path("creator.odt");
  ASSERT_TRUE(D.SaveToFile(Target)) << D.ErrorText;
  TStrArray Got;
  ASSERT_TRUE(RunPythonLines(ReadOdt, Dir.Path(), Target, Got));
  // Compares whole lists, so a lost, added, split or reordered paragraph fails, not just changed
  // text.
  EXPECT_EQ(Got, Lines);
  ExpectWellFormedParts(Target, Dir.Path());
}

TEST(DocODT, LibreOfficeConvertsToSameLines) {
  REQUIRE_JUDGE("soffice");
  TTempDir Dir;
  TDocODT D;
  TStrArray Lines = CreatorLines();
  // Trailing empty lines are stripped from the converted text before the comparison, so the
  // expected list must not end in an empty one.
  Lines.pop_back();
  for (const auto& L : Lines) D.Page()->AddParagraph(L, -1);
  ASSERT_TRUE(D.SaveToFile(Dir.Path("c.odt")));
  ASSERT_TRUE(SofficeRan(Dir.Path(), "--convert-to txt:Text c.odt"));
  std::string Txt = ReadFile(Dir.Path("c.txt"));
  // The text file may start with a UTF-8 byte order mark. Its three bytes would otherwise count as
  // part of the first line and make it differ.
  if (Txt.rfind("\xEF\xBB\xBF", 0) == 0) Txt.erase(0, 3);
  TStrArray Got;
  ExplodeLines(Got, Txt);
  while (!Got.empty() && Got.back().empty()) Got.pop_back();
  EXPECT_EQ(Got, Lines);
}

}  // namespace
