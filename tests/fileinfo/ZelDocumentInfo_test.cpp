// Document information: the choice of reader by extension and first bytes, and
// the RTF, DOCX, ODT, EPUB and HTML readers on small files made here.
#include "ZelDocumentInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileInfoTestUtil.h"
#include "LibzipArchive.h"
#include "Judges.h"
#include "RunCommand.h"
#include "Soffice.h"
#include "ZelZIPObjects.h"

namespace {

using fitest::TTempDir;

std::string Zip(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::string archive;
  EXPECT_TRUE(LibzipArchive(parts, archive));
  return archive;
}

const std::string kMiniPDF =
    "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n2 0 obj\n<< /Type /Page >>\nendobj\n";

TEST(DocumentInfo, ChoiceOfReader) {
  TTempDir dir;
  struct Case {
    std::string name, bytes;
    bool result;
    TDocumentInfoFormat format;
    int pages;
  } cases[] = {
      {"a.txt", kMiniPDF, true, difPDF, 1},
      {"b.txt", "{\\rtf1{\\info{\\nofpages7}}}", true, difRTF, 7},
      {"c.txt", "%PDF-1.4 ", false, difUnknow, 0},  // 9 bytes: never sniffed
      {"d.doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 compound file", true, difDOC, 0},
      {"f.bin", "plain text here", false, difUnknow, 0},
      {"g.HTM", "<html><body>x</body></html>", true, difHTML, 1},
      // A reader whose signature is not in the file fails; the file's own
      // signature then chooses the reader.
      {"e.pdf", "{\\rtf1{\\info{\\nofpages7}}}", true, difRTF, 7},
      {"h.pdf", "no PDF, only text here", false, difUnknow, 0},
      {"i.rtf", "plain text, no group at all", false, difUnknow, 0},
      {"j.rtf", kMiniPDF, true, difPDF, 1},
      {"k.html", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false, difUnknow, 0},
      {"l.html", "just a line of text", false, difUnknow, 0},
      {"m.html", "\n  <!DOCTYPE html><title>T</title>", true, difHTML, 1},
      {"n.doc", "anything at all", false, difUnknow, 0},
      {"o.doc", "{\\rtf1{\\info{\\nofpages2}}}", true, difRTF, 2},  // RTF saved as .doc
      {"p.pdf", "junk\n%PDF-1.4\n1 0 obj\n<< /Type /Page >>\nendobj\n", true, difPDF, 1},
  };
  for (const Case& c : cases) {
    const std::string p = dir.Write(c.name, c.bytes);
    TDocumentInfo info;
    info.Tag = 42;
    EXPECT_EQ(info.ReadFromFile(p), c.result) << c.name;
    EXPECT_EQ(info.Format(), c.format) << c.name;
    EXPECT_EQ(info.PageCount(), c.pages) << c.name;
    EXPECT_EQ(info.FileName(), p) << c.name;
    EXPECT_EQ(info.Error(), "") << c.name;
    EXPECT_EQ(info.Tag, 42) << c.name;
  }
  TDocumentInfo missing(dir.Path("none.pdf"));
  EXPECT_EQ(missing.FileName(), "");
  EXPECT_FALSE(missing.ReadFromFile(dir.Path("none.pdf")));
}

TEST(DocumentInfo, ErrorsBecomeText) {
  TTempDir dir;
  TDocumentInfo info;
  EXPECT_FALSE(info.ReadFromFile(dir.Write("x.docx", "this is no zip archive at all")));
  EXPECT_EQ(info.Error().rfind("Error [", 0), 0u) << info.Error();
  // A PDF whose cross-reference stream runs past the end of the file.
  const std::string pdf = "%PDF-1.5\n1 0 obj\n<< /Type /XRef /Length 99999 >>\nstream\nxx\nendstream\nendobj\n"
                          "startxref\n9\n%%EOF\n";
  EXPECT_FALSE(info.ReadFromFile(dir.Write("y.pdf", pdf)));
  EXPECT_EQ(info.Error().rfind("Error [EReadError]: ", 0), 0u) << info.Error();
  EXPECT_FALSE(info.ReadFromFile(dir.Write("z.doc", "x")));
  EXPECT_EQ(info.Error(), "");
}

TEST(DocumentInfo, RTF) {
  TTempDir dir;
  TDocumentInfo info;
  const std::string rtf =
      "{\\rtf1\\ansi{\\info{\\title My Title}{\\author Jane Roe}{\\creatim\\yr2024\\mo3\\dy5\\hr10\\min7}"
      "{\\nofpages3}{\\edmins25}{\\nofwords99999999999}{\\version4}}}\n{\\pard body}";
  ASSERT_TRUE(info.ReadFromFile(dir.Write("a.rtf", rtf)));
  EXPECT_EQ(info.MetaTitle(), "My Title");
  EXPECT_EQ(info.MetaAuthor(), "Jane Roe");
  EXPECT_EQ(info.MetaCreated(), "yr2024\\mo3\\dy5\\hr10\\min7");
  EXPECT_EQ(info.PageCount(), 3);
  EXPECT_EQ(info.EditingTime(), 1500);
  EXPECT_EQ(info.WordCount(), 0);  // does not fit 32 bits
  EXPECT_EQ(info.Revision(), 4);
  EXPECT_EQ(info.Format(), difRTF);

  // No \info group: true, nothing set.
  ASSERT_TRUE(info.ReadFromFile(dir.Write("b.rtf", "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\\pard Hello\\par}")));
  EXPECT_EQ(info.MetaTitle(), "");
  EXPECT_EQ(info.PageCount(), 0);
  EXPECT_EQ(info.Format(), difRTF);
  // Across lines: the file's line breaks are no text, and the group ends at its brace.
  ASSERT_TRUE(info.ReadFromFile(dir.Write("c.rtf", "{\\rtf1{\\info\r\n{\\title Lines\r\n}\r\n{\\author A}}}")));
  EXPECT_EQ(info.MetaTitle(), "Lines");
  EXPECT_EQ(info.MetaAuthor(), "A");
}

TEST(DocumentInfo, RTFEscapesAreDecoded) {
  TTempDir dir;
  struct Case {
    std::string info, title;
  } cases[] = {
      // As LibreOffice writes a title outside the code page: the 8-bit form,
      // then the Unicode one; \u with its fallback character.
      {"{\\ansi\\ansicpg1252{\\info{\\upr{\\title \\'dcber}{\\*\\ud{\\title \\u220\\'dcber Caf\\u233\\'e9 "
       "\\{x\\} a\\\\b}}}}}",
       "\xC3\x9C" "ber Caf\xC3\xA9 {x} a\\b"},
      {"{\\ansi\\ansicpg1251{\\info{\\title \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}}}",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},                        // code page 1251
      {"{\\ansi\\ansicpg932{\\info{\\title \\'93\\'fa\\'96\\'7b}}}", "\xE6\x97\xA5\xE6\x9C\xAC"},  // double-byte
      {"{\\info{\\title \\uc2\\u8364\\'80\\'80 EUR}}}", "\xE2\x82\xAC EUR"},          // two fallback bytes
      {"{\\info{\\title \\u-10179?\\u-8704?}}}", "\xF0\x9F\x98\x80"},                   // a surrogate pair
      {"{\\info{\\title caf\\'e9\\tab x\\~y}}}", "caf\xC3\xA9\tx\xC2\xA0y"},          // Windows-1252 default
      {"{\\info{\\title a\\}}{\\author B}}}", "a}"},
      // The fallback is one byte: the rest of the UTF-8 sequence is read in the
      // document's code page, as LibreOffice reads it.
      {"{\\info{\\title \\u233\xC3\xA9x}}}", "\xC3\xA9\xC2\xA9x"},
  };
  for (const Case& c : cases) {
    TDocumentInfo info;
    ASSERT_TRUE(info.ReadFromFile(dir.Write("e.rtf", "{\\rtf1" + c.info + "}"))) << c.info;
    EXPECT_EQ(info.MetaTitle(), c.title) << c.info;
  }
}

// Titles and authors with groups inside (formatting, nested and ignorable
// groups, fields, escapes), as LibreOffice reads them: its HTML export of
// each file gives the title and the author.
TEST(DocumentInfo, RTFGroupsInsideValuesAsLibreOfficeReadsThem) {
  REQUIRE_JUDGE("soffice");
  const std::vector<std::string> titles = {
      "Part {\\b bold} and {\\i italic}",
      "A {\\*\\hidden secret} B",
      "A {{\\b deep} nest} end",
      "Caf\\'e9 {\\b \\u8364?} x",
      "Braces \\{x\\} {\\b y}",
      "{\\b Whole}",
      "Tab{\\tab}x {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}} y",
      "Line\r\n{\\b two}",
  };
  TTempDir dir;
  std::string files;
  for (size_t i = 0; i < titles.size(); ++i) {
    const std::string name = "g" + std::to_string(i) + ".rtf";
    dir.Write(name, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}{\\info{\\title " + titles[i] +
                        "}{\\author Ann {\\i B}}}\\pard Body\\par}");
    files += " " + name;
  }
  const std::string folder = dir.Path("");
  ASSERT_EQ(RunCommand("cd '" + folder + "' && " + Soffice(folder) + " --convert-to html" + files + " >/dev/null 2>&1"),
            0);
  for (size_t i = 0; i < titles.size(); ++i) {
    std::ifstream in(dir.Path("g" + std::to_string(i) + ".html"));
    std::stringstream html;
    html << in.rdbuf();
    const std::string h = html.str();
    const size_t t = h.find("<title>"), te = h.find("</title>");
    ASSERT_TRUE(t != std::string::npos && te != std::string::npos) << titles[i];
    const size_t a = h.find("<meta name=\"author\" content=\"");
    ASSERT_NE(a, std::string::npos) << titles[i];
    const size_t ae = h.find('"', a + 29);
    TDocumentInfo info;
    ASSERT_TRUE(info.ReadFromFile(dir.Path("g" + std::to_string(i) + ".rtf")));
    EXPECT_EQ(info.MetaTitle(), h.substr(t + 7, te - t - 7)) << titles[i];
    EXPECT_EQ(info.MetaAuthor(), h.substr(a + 29, ae - a - 29)) << titles[i];
  }
}

TEST(DocumentInfo, DOCX) {
  TTempDir dir;
  const std::string core =
      "<?xml version=\"1.0\"?><cp:coreProperties><dc:title>Tom &amp; Jerry</dc:title>"
      "<dc:creator>Ann</dc:creator><cp:revision>5</cp:revision>"
      "<dcterms:created>2024-01-02T03:04:05Z</dcterms:created></cp:coreProperties>";
  const std::string app =
      "<Properties><Application>Writer</Application><Pages>2</Pages><Words>120</Words>"
      "<Characters>600</Characters><CharactersWithSpaces>700</CharactersWithSpaces>"
      "<Paragraphs>9</Paragraphs><TotalTime>3</TotalTime></Properties>";
  TDocumentInfo info;
  ASSERT_TRUE(info.ReadFromFile(dir.Write("a.docx", Zip({{"docProps/core.xml", core}, {"docProps/app.xml", app}}))));
  EXPECT_EQ(info.MetaTitle(), "Tom &amp; Jerry");
  EXPECT_EQ(info.MetaAuthor(), "Ann");
  EXPECT_EQ(info.Revision(), 5);
  EXPECT_EQ(info.MetaCreated(), "2024-01-02T03:04:05Z");
  EXPECT_EQ(info.MetaApplication(), "Writer");
  EXPECT_EQ(info.MetaCreatedWith(), "Writer");
  EXPECT_EQ(info.PageCount(), 2);
  EXPECT_EQ(info.WordCount(), 120);
  EXPECT_EQ(info.CharCountWithoutSpaces(), 600);
  EXPECT_EQ(info.CharCountWithSpaces(), 700);
  EXPECT_EQ(info.ParagraphCount(), 9);
  EXPECT_EQ(info.EditingTime(), 180);

  ASSERT_TRUE(info.ReadFromFile(dir.Write("b.docx", Zip({{"docProps/app.xml", app}}))));
  EXPECT_EQ(info.MetaTitle(), "");
  EXPECT_EQ(info.PageCount(), 2);
  EXPECT_FALSE(info.ReadFromFile(dir.Write("c.docx", Zip({{"word/document.xml", "<w/>"}}))));
}

TEST(DocumentInfo, ODT) {
  TTempDir dir;
  const std::string meta =
      "<office:document-meta><office:meta><dc:title>Odt title</dc:title><meta:keyword>one</meta:keyword>"
      "<meta:keyword>two</meta:keyword><meta:generator>LO</meta:generator><dc:language>de-DE</dc:language>"
      "<meta:editing-cycles>3</meta:editing-cycles><meta:document-statistic meta:page-count=\"4\" "
      "meta:paragraph-count=\"5\" meta:word-count=\"6\" meta:character-count=\"70\" "
      "meta:non-whitespace-character-count=\"60\"/></office:meta></office:document-meta>";
  TDocumentInfo info;
  ASSERT_TRUE(info.ReadFromFile(dir.Write("a.odt", Zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                                          {"meta.xml", meta}}))));
  EXPECT_EQ(info.MetaTitle(), "Odt title");
  EXPECT_EQ(info.MetaKeywords(), "one");
  EXPECT_EQ(info.MetaApplication(), "LO");
  EXPECT_EQ(info.Language(), "de-DE");
  EXPECT_EQ(info.Revision(), 3);
  EXPECT_EQ(info.PageCount(), 4);
  EXPECT_EQ(info.ParagraphCount(), 5);
  EXPECT_EQ(info.WordCount(), 6);
  EXPECT_EQ(info.CharCountWithSpaces(), 70);
  EXPECT_EQ(info.CharCountWithoutSpaces(), 60);
  EXPECT_FALSE(info.ReadFromFile(dir.Write("b.odt", Zip({{"content.xml", "<x/>"}}))));
}

TEST(DocumentInfo, EPUB) {
  TTempDir dir;
  const std::string container =
      "<container><rootfiles><rootfile full-path=\"OEBPS\\content.opf\" media-type=\"x\"/></rootfiles></container>";
  const std::string opf =
      "<package><metadata><dc:title>Book</dc:title><dc:creator>Writer W</dc:creator>"
      "<dc:language>en</dc:language><meta property=\"schema:numberOfPages\">321</meta></metadata>"
      "<description>Fallback</description></package>";
  TDocumentInfo info;
  ASSERT_TRUE(info.ReadFromFile(dir.Write("a.epub", Zip({{"META-INF/container.xml", container},
                                                           {"OEBPS/content.opf", opf}}))));
  EXPECT_EQ(info.MetaTitle(), "Book");
  EXPECT_EQ(info.MetaAuthor(), "Writer W");
  EXPECT_EQ(info.Language(), "en");
  EXPECT_EQ(info.PageCount(), 321);
  EXPECT_EQ(info.MetaDescription(), "Fallback");
  EXPECT_FALSE(info.ReadFromFile(dir.Write("b.epub", Zip({{"META-INF/container.xml", container},
                                                            {"OEBPS/content.opf", "<package><x/></package>"}}))));
  EXPECT_FALSE(info.ReadFromFile(dir.Write("c.epub", Zip({{"mimetype", "application/epub+zip"}}))));
}

TEST(DocumentInfo, HTML) {
  TTempDir dir;
  TDocumentInfo info;
  ASSERT_TRUE(info.ReadFromFile(dir.Write(
      "a.html",
      "<html lang=\"fr\"><head><title> Page </title><meta name=\"author\" content=\"Real\">"
      "<meta NAME=\"dc.creator\" CONTENT=\"DC\"><meta name=\"keywords\" content=\"k1, k2\">"
      "<meta name=\"description\" content=\"\"></head><body></body></html>")));
  EXPECT_EQ(info.MetaTitle(), "Page");
  EXPECT_EQ(info.Language(), "fr");
  EXPECT_EQ(info.MetaAuthor(), "Real");
  EXPECT_EQ(info.MetaKeywords(), "k1, k2");
  EXPECT_EQ(info.MetaDescription(), "");
  EXPECT_EQ(info.PageCount(), 1);
  ASSERT_TRUE(info.ReadFromFile(dir.Write("b.htm", "<HTML><HEAD><TITLE>Up</TITLE>"
                                                  "<META name=\"author\" content=\"X\"></HEAD></HTML>")));
  EXPECT_EQ(info.MetaTitle(), "");
  EXPECT_EQ(info.MetaAuthor(), "");
  EXPECT_EQ(info.PageCount(), 1);
}

}  // namespace

namespace {

// Elements "<a/>" for Bytes bytes.
std::string EmptyElements(size_t Bytes) {
  std::string s;
  s.reserve(Bytes);
  while (s.size() + 4 <= Bytes) s += "<a/>";
  return s;
}

}  // namespace

// Metadata parts that unpack to far more than their file (a few kilobytes of
// package, megabytes of empty elements after the title): they are read as far
// as a bound in proportion to the file, so that no read raises the memory by
// more than 20 times the file's size beyond a small allowance; the title before
// the elements is still found. Two sizes each.
TEST(DocumentInfo, MetadataPartsAreReadWithinABoundOfTheFile) {
  struct Case {
    const char* name;
    std::string (*make)(const std::string& junk);
  } cases[] = {
      {"core.docx",
       [](const std::string& junk) {
         return Zip({{"docProps/core.xml", "<?xml version=\"1.0\"?><cp:coreProperties><dc:title>T</dc:title>" + junk +
                                               "</cp:coreProperties>"}});
       }},
      {"app.docx",
       [](const std::string& junk) {
         return Zip({{"docProps/core.xml", "<cp:coreProperties><dc:title>T</dc:title></cp:coreProperties>"},
                     {"docProps/app.xml", "<Properties><Pages>2</Pages>" + junk + "</Properties>"}});
       }},
      {"meta.odt",
       [](const std::string& junk) {
         return Zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                     {"meta.xml", "<office:document-meta><office:meta><dc:title>T</dc:title>" + junk +
                                      "</office:meta></office:document-meta>"}});
       }},
      {"package.epub",
       [](const std::string& junk) {
         return Zip({{"META-INF/container.xml", "<container><rootfile full-path=\"c.opf\"/></container>"},
                     {"c.opf", "<package><metadata><dc:title>T</dc:title>" + junk + "</metadata></package>"}});
       }},
      {"page.html",
       [](const std::string& junk) { return "<html><head><title>T</title></head><body>" + junk + "</body></html>"; }},
  };
  TTempDir dir;
  for (const Case& c : cases)
    for (const size_t junk : {size_t(1) << 20, size_t(4) << 20}) {
      const std::string bytes = c.make(EmptyElements(junk));
      const std::string p = dir.Write(c.name, bytes);
      const int64_t growth = fitest::PeakGrowthInChild([&] {
        TDocumentInfo info(p);
        if (info.MetaTitle() != "T") std::abort();
      });
      EXPECT_GE(growth, 0) << c.name << " " << junk << ": the child failed or lost the title";
      EXPECT_LE(growth, 20 * int64_t(bytes.size()) + (8 << 20))
          << c.name << ": " << bytes.size() << " bytes unpacking " << junk << " bytes of elements";
    }
}
