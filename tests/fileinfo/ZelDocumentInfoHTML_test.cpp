// The metadata of web pages from their head: where the head ends, what counts as
// markup there, pieces cut anywhere, encodings, and what a large page costs.
#include "ZelDocumentInfoHTML.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildOutput.h"
#include "CpuTime.h"
#include "FileInfoTestUtil.h"
#include "Judges.h"
#include "RunCommand.h"
#include "Sanitizers.h"
#include "Soffice.h"
#include "ZelBasic.h"
#include "ZelDocumentInfo.h"

namespace {

using fitest::TTempDir;

struct TPageCase {
  const char* what;
  std::string page;
  THTMLHeadInfo expected;
};

THTMLHeadInfo Values(std::string Title, std::string Author = "", std::string Description = "") {
  THTMLHeadInfo I;
  I.Title = std::move(Title);
  I.Author = std::move(Author);
  I.Description = std::move(Description);
  return I;
}

void ExpectSame(const THTMLHeadInfo& Got, const THTMLHeadInfo& Want) {
  EXPECT_EQ(Got.Title, Want.Title);
  EXPECT_EQ(Got.Language, Want.Language);
  EXPECT_EQ(Got.Author, Want.Author);
  EXPECT_EQ(Got.Keywords, Want.Keywords);
  EXPECT_EQ(Got.Description, Want.Description);
  EXPECT_EQ(Got.Modified, Want.Modified);
  EXPECT_EQ(Got.Application, Want.Application);
}

// The reader fed the page whole, then in pieces of every size up to Longest.
void ExpectInAnyPieces(const std::string& Page, const THTMLHeadInfo& Want, size_t Longest) {
  for (size_t size = 0; size <= Longest; ++size) {
    SCOPED_TRACE("pieces of " + std::to_string(size) + " bytes (0: whole)");
    THTMLHeadReader r;
    const size_t step = size == 0 ? Page.size() + 1 : size;
    for (size_t at = 0; at < Page.size(); at += step)
      if (!r.Feed(std::string_view(Page).substr(at, step))) break;
    r.Finish();
    ExpectSame(r.Info(), Want);
  }
}

std::vector<TPageCase> HeadCases() {
  THTMLHeadInfo plain = Values("Page", "Real");
  plain.Language = "fr";
  plain.Keywords = "k1, k2";
  THTMLHeadInfo app;
  app.Application = "App";
  app.Modified = "2020";
  THTMLHeadInfo quoted = Values("T");
  quoted.Language = "de";
  quoted.Keywords = "x";
  return {
      {"title, language and meta values; an empty value is passed over",
       "<html lang=\"fr\"><head><title> Page </title><meta name=\"author\" content=\"Real\">"
       "<meta NAME=\"dc.creator\" CONTENT=\"DC\"><meta name=\"keywords\" content=\"k1, k2\">"
       "<meta name=\"description\" content=\"\"></head><body><meta name=\"description\" content=\"Body\"></body></html>",
       plain},
      {"upper-case element names are not read", "<HTML><HEAD><TITLE>Up</TITLE><META name=\"author\" content=\"X\"></HEAD>",
       Values("")},
      {"dc.creator only while there is no author",
       "<head><meta name=\"dc.creator\" content=\"DC\"><meta name=\"author\" content=\"A\">"
       "<meta name=\"dc.creator\" content=\"DC2\"></head>",
       Values("", "A")},
      {"application and modification", "<meta name=\"application-name\" content=\"App\"><meta name=\"last-modified\" content=\"2020\">",
       app},
      {"a declaration, a processing instruction and a comment before", "\n <?xml version=\"1.0\"?><!DOCTYPE html><!-- c --><title>T</title>",
       Values("T")},
      {"comments and scripts are no markup",
       "<html><head><!-- <body><title>No</title> --><script>var s = \"<body><title>No</title>\";</script>"
       "<style>p:after { content: \"</p>\" }</style><title>Yes</title><meta name=\"author\" content=\"A\"></head><body>",
       Values("Yes", "A")},
      {"the title is text up to its end tag, references as written",
       "<title>A <b>B</b> &amp; </TITLE  ><meta name=\"author\" content=\"M\">", Values("A <b>B</b> &amp;", "M")},
      {"a title that does not end runs to the end", "<head><title>Open <meta name=\"author\" content=\"A\">",
       Values("Open <meta name=\"author\" content=\"A\">")},
      {"an end tag that only begins like the title's", "<title>a</tit b</titles c</title><meta name=\"author\" content=\"A\">",
       Values("a</tit b</titles c", "A")},
      {"the first title counts", "<title>One</title><title>Two</title>", Values("One")},
      {"a meta element after the head's end tag still belongs to it",
       "<head><title>T</title></head>\n<meta name=\"author\" content=\"After\"><body>", Values("T", "After")},
      {"the body's meta elements are not read", "<head><title>T</title></head><body><meta name=\"author\" content=\"B\">",
       Values("T")},
      {"an element that cannot be in a head starts the body",
       "<head><div>x</div><title>Late</title><meta name=\"author\" content=\"M\"></head>", Values("Late")},
      {"so does text", "<head>x<meta name=\"author\" content=\"M\"><title>Late</title>", Values("Late")},
      {"so does an end tag of the body", "<head></br><meta name=\"author\" content=\"M\"><title>Late</title>",
       Values("Late")},
      {"a title in the body counts when the head has none", "<html><body><p>x</p><title>InBody</title></body>",
       Values("InBody")},
      {"a template's content is passed over",
       "<head><template><meta name=\"author\" content=\"Tpl\"><title>No</title><div></div></template>"
       "<title>T</title><meta name=\"author\" content=\"Real\"></head>",
       Values("T", "Real")},
      {"a head's noscript holds meta elements", "<head><noscript><meta name=\"author\" content=\"NS\"></noscript><title>T</title>",
       Values("T", "NS")},
      {"a tag ends at the first > outside quotes; names end at any blank",
       "<html lang=' de '><head><meta\nname=\"keywords\"\tcontent='x'><meta name=\"description\" content=\"a>b\" /><title>T</title>",
       [&] {
         THTMLHeadInfo i = quoted;
         i.Description = "a>b";
         return i;
       }()},
      {"a quote inside a name opens no value", "<meta x\"y><title>T</title>", Values("T")},
      {"textarea and plaintext in the body are no markup", "<body><textarea><title>No</title></textarea><plaintext><title>No</title>",
       Values("")},
  };
}

}  // namespace

TEST(HTMLHeadReader, WhereTheHeadEndsAndWhatIsRead) {
  for (const TPageCase& c : HeadCases()) {
    SCOPED_TRACE(c.what);
    ExpectInAnyPieces(c.page, c.expected, 17);
  }
}

// The reader says when it needs no more: once the head ended and a title was found.
TEST(HTMLHeadReader, AsksForNoMoreOnceTheHeadEndedWithATitle) {
  THTMLHeadReader r;
  EXPECT_TRUE(r.Feed("<html><head><title>T</title><meta name=\"author\" content=\"A\">"));
  EXPECT_FALSE(r.HeadEnded());
  EXPECT_FALSE(r.Feed("</head><body><p>"));
  EXPECT_TRUE(r.HeadEnded());
  THTMLHeadReader untitled;
  EXPECT_TRUE(untitled.Feed("<html><head></head><body><p>x</p>"));
  EXPECT_TRUE(untitled.HeadEnded());
  EXPECT_FALSE(untitled.Feed("<p>y</p><title>Late</title>"));
  EXPECT_EQ(untitled.Info().Title, "Late");
}

// Pages in UTF-8 (also with a byte-order mark, and UTF-8 but for a byte), Windows-1252,
// UTF-16 and UTF-32; a page that is ASCII over its first piece gets its later values judged
// on their own; no web page without markup at its start or with a NUL.
TEST(HTMLHeadReader, EncodingsOfPages) {
  TTempDir dir;
  const std::string head = "<html lang=\"en\"><head><title>Caf\xC3\xA9 \xE2\x82\xAC</title>"
                           "<meta name=\"author\" content=\"J\xC3\xB6rg\"></head><body>x</body>";
  const auto utf16 = [&](bool little, bool four) {
    std::u32string wide = U"\uFEFF<html lang=\"en\"><head><title>Caf\u00E9 \u20AC</title>"
                          U"<meta name=\"author\" content=\"J\u00F6rg\"></head><body>x</body>";
    std::string out;
    for (char32_t c : wide) {
      const unsigned width = four ? 4 : 2;
      for (unsigned k = 0; k < width; ++k) {
        const unsigned shift = little ? 8 * k : 8 * (width - 1 - k);
        out += char((c >> shift) & 0xFF);
      }
    }
    return out;
  };
  const std::string spaces(100000, ' ');
  struct {
    const char* name;
    std::string bytes;
    bool page;
    std::string title, author;
  } cases[] = {
      {"utf8.html", head, true, "Caf\xC3\xA9 \xE2\x82\xAC", "J\xC3\xB6rg"},
      {"bom.html", "\xEF\xBB\xBF" + head, true, "Caf\xC3\xA9 \xE2\x82\xAC", "J\xC3\xB6rg"},
      {"ansi.html", "<title>Caf\xE9 \x80</title><meta name=\"author\" content=\"J\xF6rg\">", true,
       "Caf\xC3\xA9 \xE2\x82\xAC", "J\xC3\xB6rg"},
      {"utf16le.html", utf16(true, false), true, "Caf\xC3\xA9 \xE2\x82\xAC", "J\xC3\xB6rg"},
      {"utf16be.html", utf16(false, false), true, "Caf\xC3\xA9 \xE2\x82\xAC", "J\xC3\xB6rg"},
      {"utf32le.html", utf16(true, true), true, "Caf\xC3\xA9 \xE2\x82\xAC", "J\xC3\xB6rg"},
      {"late.html", "<html><head>" + spaces + "<title>Caf\xC3\xA9</title><meta name=\"author\" content=\"J\xF6rg\">",
       true, "Caf\xC3\xA9", "J\xC3\xB6rg"},
      // Russian UTF-8 with one Latin-1 byte: UTF-8, the byte U+FFFD.
      {"near-utf8.html",
       "<html><head><title>\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE9</title><meta name=\"author\" "
       "content=\"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\"></head><body>\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82</body>",
       true, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xEF\xBF\xBD", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
      {"text.html", "just a line of text", false, "", ""},
      {"nul.html", std::string("<html>\0<title>T</title>", 23), false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLHeadInfo info;
    EXPECT_EQ(ReadHTMLHead(dir.Write(c.name, c.bytes), 1 << 20, info), c.page);
    if (!c.page) continue;
    EXPECT_EQ(info.Title, c.title);
    EXPECT_EQ(info.Author, c.author);
  }
}

namespace {

// A page file: Head, then Unit again and again for about Bytes bytes, then Tail.
// Writes the page Head, Unit repeated to Bytes and Tail, and gives its path; a write that
// fails fails the test and says why (the disk is full ...).
std::string WritePage(const std::string& Path, const std::string& Head, const std::string& Unit, int64_t Bytes,
                      const std::string& Tail = "") {
  std::string block;
  while (block.size() < (1u << 20)) block += Unit;
  TTestFileWriter out(Path);
  out.Write(Head);
  for (int64_t n = 0; n < Bytes; n += int64_t(block.size())) out.Write(block);
  out.Write(Tail);
  EXPECT_TRUE(out.Finish());
  return Path;
}

}  // namespace

// A page is read up to where its body begins, in pieces, without a tree: a head with its
// title before 8 or 64 MiB of empty elements costs a piece of the file and less than 4 MiB
// of memory (before: 16 and 128 MiB read, 37 and 289 MiB of memory, 0.3 and 2.3 s of CPU),
// and so does one before 64 MiB of paragraphs to a size of 2 GiB (before: 128 MiB read,
// 1.8 GB of memory, 13 s). Where the head has no title, the body is searched on for one,
// no further than the bytes a page is read for; so is a head that never ends. Memory
// stays as small then.
TEST(DocumentInfo, WebPagesAreReadFromTheirHeadInPieces) {
  TTempDir dir;
  const int64_t mib = int64_t(1) << 20;
  const std::string head = "<html><head><title>T</title><meta name=\"author\" content=\"A\"></head><body>\n";
  const std::string paragraph = "<p class=\"a\">Some <b>words</b> of a page &amp; more.</p>\n";
  // Each page is written when its turn comes and removed after it, so that no more than
  // one of them takes room at a time.
  struct TCase {
    const char* what;
    std::function<std::string()> write;
    int64_t sparseTo;  // the size the file is made (zeros behind), or 0
    const char* title;
    const char* author;
    int64_t mostRead;
  };
  const TCase cases[] = {
      {"8 MiB of empty elements in the body", [&] { return WritePage(dir.Path("a8.html"), head, "<a/>", 8 * mib); }, 0,
       "T", "A", mib},
      {"64 MiB of empty elements in the body", [&] { return WritePage(dir.Path("a64.html"), head, "<a/>", 64 * mib); },
       0, "T", "A", mib},
      {"64 MiB of paragraphs in a page of 2 GiB", [&] { return WritePage(dir.Path("p2g.html"), head, paragraph, 64 * mib); },
       int64_t(2) << 30, "T", "A", mib},
      {"a title after 8 MiB of the body",
       [&] {
         return WritePage(dir.Path("late.html"), "<html><head></head><body>\n", paragraph, 8 * mib, "<title>Late</title>");
       },
       0, "Late", "", 10 * mib},
      {"no title in 80 MiB",
       [&] { return WritePage(dir.Path("none.html"), "<html><head></head><body>\n", paragraph, 80 * mib); }, 0, "", "",
       TDocumentInfo::MaxTextSize + mib},
      {"a head of 80 MiB",
       [&] {
         return WritePage(dir.Path("head.html"), "<html><head><title>T</title>\n",
                          "<meta name=\"keywords\" content=\"some words of a page\">\n", 80 * mib);
       },
       0, "T", "", TDocumentInfo::MaxTextSize + mib},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = c.write();
    if (c.sparseTo > 0) std::filesystem::resize_file(file, uint64_t(c.sparseTo));
    int status = -1;
    const std::string out = RunInChild(
        [&](int fd) {
          const int64_t before = fitest::StatusKilobytes("VmRSS:");
          const long long read = ProcessBytesRead();
          TDocumentInfo info(file);
          const std::string report = std::to_string((fitest::StatusKilobytes("VmHWM:") - before) * 1024) + " " +
                                     std::to_string(ProcessBytesRead() - read) + " " + std::to_string(info.PageCount()) +
                                     "\n" + info.MetaTitle() + "\n" + info.MetaAuthor() + "\n";
          return ::write(fd, report.data(), report.size()) == ssize_t(report.size()) ? 0 : 1;
        },
        status);
    ASSERT_EQ(status, 0);
    std::istringstream in(out);
    int64_t growth = -1, read = -1;
    int pages = 0;
    std::string title, author;
    in >> growth >> read >> pages;
    in.ignore(1);
    std::getline(in, title);
    std::getline(in, author);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(author, c.author);
    EXPECT_LE(read, c.mostRead) << "bytes read";
    if (!kAddressSanitizer) {
      EXPECT_LE(growth, 4 * mib) << "bytes of memory";
    }
    std::filesystem::remove(file);
  }
}

// What LibreOffice reads as the title, author and description of pages where the head
// holds them amid comments, scripts, quoted ">" and tags written across lines.
TEST(DocumentInfo, WebPageHeadsAsLibreOfficeReadsThem) {
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("python3");
  const std::vector<std::string> pages = {
      "<html><head><!-- <title>No</title> --><title>Yes</title><meta name=\"author\" content=\"A\"></head><body>x</body>",
      "<html><head><script>var s = \"<title>No</title>\";</script><title>Script</title>"
      "<meta name=\"description\" content=\"d\"></head><body>x</body>",
      "<html><head><meta name=\"description\" content=\"a>b\"><title>Quote</title></head><body>x</body>",
      "<html><head><meta\nname=\"author\"\ncontent=\"Lines\"><title\n>Across</title></head><body>x</body>",
      "<html><head><title>After</title></head>\n<meta name=\"author\" content=\"Late\"><body>x</body>",
      "<html><head><template><title>No</title></template><title>Tpl</title></head><body>x</body>",
      "<html><head><title>Caf\xC3\xA9 &amp; more</title><meta name=\"author\" content=\"J\xC3\xB6rg\"></head><body>x</body>",
  };
  TTempDir dir;
  std::string files;
  for (size_t i = 0; i < pages.size(); ++i) {
    dir.Write("p" + std::to_string(i) + ".html", pages[i]);
    files += " p" + std::to_string(i) + ".html";
  }
  const std::string folder = dir.Path("");
  ASSERT_TRUE(SofficeRan(folder, "--convert-to odt --outdir judged" + files));
  const std::string script = dir.Write("judge.py", R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
DC, META = "{http://purl.org/dc/elements/1.1/}", "{urn:oasis:names:tc:opendocument:xmlns:meta:1.0}"
for f in sys.argv[1:]:
    m = ET.fromstring(zipfile.ZipFile(f).read("meta.xml")).find("{urn:oasis:names:tc:opendocument:xmlns:office:1.0}meta")
    print(m.findtext(DC + "title", ""), m.findtext(META + "initial-creator", ""), m.findtext(DC + "description", ""), sep="\t")
)PY");
  std::string judged;
  std::string odts;
  for (size_t i = 0; i < pages.size(); ++i) odts += " '" + dir.Path("judged/p" + std::to_string(i) + ".odt") + "'";
  ASSERT_EQ(RunCommand(PythonJudge() + " '" + script + "'" + odts, &judged), 0) << judged;
  std::istringstream lines(judged);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i]);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string f; std::getline(parts, f, '\t');) fields.push_back(f);
    fields.resize(3);
    TDocumentInfo info;
    ASSERT_TRUE(info.ReadFromFile(dir.Path("p" + std::to_string(i) + ".html")));
    // LibreOffice decodes the references of a title; ours keeps them as written.
    EXPECT_EQ(ReplaceAll(info.MetaTitle(), "&amp;", "&"), fields[0]);
    EXPECT_EQ(info.MetaAuthor(), fields[1]);
    EXPECT_EQ(info.MetaDescription(), fields[2]);
  }
}
