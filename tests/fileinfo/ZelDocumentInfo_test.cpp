// Document information: the choice of reader by extension and first bytes, and
// the RTF, DOCX, ODT, EPUB and HTML readers on small files made here.
#include "ZelDocumentInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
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
  // A PDF whose cross-reference stream runs past the end of the file: the PDF
  // reader raises nothing for any file, and this one reads as other broken
  // PDFs do, its pages not counted and no error text.
  const std::string pdf = "%PDF-1.5\n1 0 obj\n<< /Type /XRef /Length 99999 >>\nstream\nxx\nendstream\nendobj\n"
                          "startxref\n9\n%%EOF\n";
  EXPECT_FALSE(info.ReadFromFile(dir.Write("y.pdf", pdf)));
  EXPECT_EQ(info.Error(), "");
  EXPECT_EQ(info.PageCount(), 0);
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
  ASSERT_TRUE(SofficeRan(folder, "--convert-to html" + files));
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

namespace {

// Writes, into Folder, documents whose metadata part nests Levels elements beside a
// picture of about 1 MB (random pixels), the title "Nest Title" and the author "Nest Author"
// before the nesting ("after" files) or after it ("before" files): d-after.docx and
// d-before.docx (python-docx), o-after.odt and o-before.odt (odfpy), e-after.epub and
// e-before.epub (zip); and two web pages with that title and author in their head: h-nest.html
// (Levels * 25 / 3 nested div elements around the text) and h-lines.html (Levels * 50 / 3
// lines "<div>x" never closed).
const char* const kNestedMetadataScript = R"PY(
import io, os, sys, zipfile, zlib, struct
out, levels = sys.argv[1], int(sys.argv[2])
def png(w, h):
    raw = b"".join(b"\0" + os.urandom(w * 3) for _ in range(h))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
picture = png(600, 600)
nest = "<x>" * levels + "</x>" * levels
def place(text, where, open_tag, close_tag):
    if where == "after":
        k = text.rindex(close_tag)
    else:
        k = text.index(">", text.index(open_tag)) + 1
    return text[:k] + nest + text[k:]
def rewrite(path, part, edit):
    with zipfile.ZipFile(path) as z:
        items = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path + ".new", "w") as z:
        for i, data in items:
            if i.filename == part:
                data = edit(data.decode()).encode()
            z.writestr(i, data, compress_type=i.compress_type)
    os.replace(path + ".new", path)
import docx
from odf.opendocument import OpenDocumentText
from odf import text, dc, meta, draw
for where in ("after", "before"):
    d = docx.Document()
    d.add_paragraph("Body text.")
    d.add_picture(io.BytesIO(picture))
    d.core_properties.title = "Nest Title"
    d.core_properties.author = "Nest Author"
    p = os.path.join(out, "d-" + where + ".docx")
    d.save(p)
    rewrite(p, "docProps/core.xml", lambda t: place(t, where, "<cp:coreProperties", "</cp:coreProperties>"))
    o = OpenDocumentText()
    o.text.addElement(text.P(text="Body text."))
    frame = draw.Frame(width="6cm", height="6cm", anchortype="paragraph")
    frame.addElement(draw.Image(href=o.addPicture("Pictures/p.png", "image/png", picture)))
    para = text.P()
    para.addElement(frame)
    o.text.addElement(para)
    o.meta.addElement(dc.Title(text="Nest Title"))
    o.meta.addElement(meta.InitialCreator(text="Nest Author"))
    o.meta.addElement(dc.Creator(text="Nest Author"))
    p = os.path.join(out, "o-" + where + ".odt")
    o.save(p)
    rewrite(p, "meta.xml", lambda t: place(t, where, "<office:meta", "</office:meta>"))
    fields = "<dc:title>Nest Title</dc:title><dc:creator>Nest Author</dc:creator><dc:language>en</dc:language>"
    opf = ('<?xml version="1.0" encoding="UTF-8"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
           '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">' +
           (fields + nest if where == "after" else nest + fields) + '</metadata><manifest>'
           '<item id="c" href="c.xhtml" media-type="application/xhtml+xml"/>'
           '<item id="p" href="p.png" media-type="image/png"/></manifest><spine><itemref idref="c"/></spine></package>')
    with zipfile.ZipFile(os.path.join(out, "e-" + where + ".epub"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip", compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/container.xml", '<?xml version="1.0"?><container version="1.0" '
                   'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile '
                   'full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>')
        z.writestr("OEBPS/content.opf", opf)
        z.writestr("OEBPS/c.xhtml", '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>c</title></head>'
                   '<body><p><img src="p.png" alt=""/></p></body></html>')
        z.writestr("OEBPS/p.png", picture, compress_type=zipfile.ZIP_STORED)
head = '<html><head><title>Nest Title</title><meta name="author" content="Nest Author"></head><body>'
divs = levels * 25 // 3
with open(os.path.join(out, "h-nest.html"), "w") as f:
    f.write(head + "<div>" * divs + "x" + "</div>" * divs + "</body></html>\n")
with open(os.path.join(out, "h-lines.html"), "w") as f:
    f.write(head + "\n" + "<div>x\n" * (levels * 50 // 3) + "</body></html>\n")
)PY";

// The title and author of each file as the judges read them, one line each: name, TAB,
// title, TAB, author. LibreOffice has converted the DOCX, ODT and nested page into ODT files
// in the folder "judged" (its meta.xml gives them); Python's XML parser reads the EPUB package
// documents, and exiftool the page of unclosed lines (LibreOffice takes long over those).
const char* const kJudgedMetadataScript = R"PY(
import os, sys, zipfile, subprocess, xml.etree.ElementTree as ET
out = sys.argv[1]
DC, META = "{http://purl.org/dc/elements/1.1/}", "{urn:oasis:names:tc:opendocument:xmlns:meta:1.0}"
for name in sorted(os.listdir(out)):
    base, ext = os.path.splitext(name)
    if ext in (".docx", ".odt") or name == "h-nest.html":
        with zipfile.ZipFile(os.path.join(out, "judged", base + ".odt")) as z:
            m = ET.fromstring(z.read("meta.xml")).find("{urn:oasis:names:tc:opendocument:xmlns:office:1.0}meta")
        print(name, m.findtext(DC + "title", ""), m.findtext(META + "initial-creator", ""), sep="\t")
    elif ext == ".epub":
        with zipfile.ZipFile(os.path.join(out, name)) as z:
            m = ET.fromstring(z.read("OEBPS/content.opf")).find("{http://www.idpf.org/2007/opf}metadata")
        print(name, m.findtext(DC + "title", ""), m.findtext(DC + "creator", ""), sep="\t")
    elif name == "h-lines.html":
        t = subprocess.run(["exiftool", "-s3", "-Title", "-Author", os.path.join(out, name)],
                           capture_output=True, text=True).stdout.splitlines()
        print(name, *(t + ["", ""])[:2], sep="\t")
)PY";

}  // namespace

// Metadata parts and pages that nest elements far deeper than the markup reader builds
// (12,000 levels in a part of a 1 MB document, 100,000 nested div elements or 200,000
// unclosed ones in a page of about 1.1 MB): what lies deeper is left out, and the title and
// author before the nesting (or after it, once it is closed) are read as LibreOffice,
// exiftool and Python's XML parser read them; the EPUB is recognised.
TEST(DocumentInfo, NestedMetadataKeepsTitleAndAuthorAsLibreOfficeReadsThem) {
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("exiftool");
  REQUIRE_JUDGE("python3:docx");
  REQUIRE_JUDGE("python3:odf");
  TTempDir dir;
  const std::string folder = dir.Path("");
  const std::string script = dir.Write("make.py", kNestedMetadataScript);
  const std::string judge = dir.Write("judge.py", kJudgedMetadataScript);
  const TCommandRun made = RunJudge(PythonJudge() + " '" + script + "' '" + folder + "' 12000");
  ASSERT_TRUE(made.Ok()) << made.Out << made;
  for (const char* name : {"d-after.docx", "d-before.docx", "o-after.odt", "o-before.odt", "e-after.epub"}) {
    const auto size = std::filesystem::file_size(dir.Path(name));
    EXPECT_TRUE(size > 1000000 && size < 1300000) << name << ": " << size << " bytes";
  }
  ASSERT_TRUE(SofficeRan(folder, "--convert-to odt --outdir judged d-after.docx d-before.docx o-after.odt o-before.odt "
                                 "h-nest.html"));
  const TCommandRun read = RunJudge(PythonJudge() + " '" + judge + "' '" + folder + "'");
  ASSERT_TRUE(read.Ok()) << read.Out << read;
  const std::string& out = read.Out;
  const struct {
    const char* name;
    TDocumentInfoFormat format;
  } files[] = {{"d-after.docx", difDOCX}, {"d-before.docx", difDOCX}, {"o-after.odt", difODT},
               {"o-before.odt", difODT},  {"e-after.epub", difEPUB},  {"e-before.epub", difEPUB},
               {"h-nest.html", difHTML},  {"h-lines.html", difHTML}};
  std::istringstream lines(out);
  std::map<std::string, std::pair<std::string, std::string>> judged;
  for (std::string line; std::getline(lines, line);) {
    const size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a != std::string::npos && b != std::string::npos)
      judged[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
  }
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    ASSERT_EQ(judged.count(f.name), 1u) << out;
    const auto& [title, author] = judged[f.name];
    // The judges read the values written: the nesting costs them nothing.
    EXPECT_EQ(title, "Nest Title");
    EXPECT_EQ(author, "Nest Author");
    TDocumentInfo info;
    EXPECT_TRUE(info.ReadFromFile(dir.Path(f.name)));
    EXPECT_EQ(info.Format(), f.format);
    EXPECT_EQ(info.MetaTitle(), title);
    EXPECT_EQ(info.MetaAuthor(), author);
  }
}
