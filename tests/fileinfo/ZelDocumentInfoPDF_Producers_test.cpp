// PDF reader on the files real producers write (XeLaTeX's and pLaTeX's
// dvipdfmx, pdfTeX, LibreOffice, reportlab, cairo, Ghostscript: small
// fixtures of tests/fileinfo/pdf_producers), reshaped by qpdf and by the edits
// files meet on their way (bytes before "%PDF", other line ends, other white
// space), and on files built byte by byte in the shapes those producers write.
// pdfinfo judges each: what it reads, ours reads with its page count, title
// and author.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "CpuTime.h"
#include "FileInfoTestUtil.h"
#include "Judges.h"
#include "PDFBuilder.h"
#include "PDFJudges.h"
#include "RunCommand.h"
#include "ZelDocumentInfo.h"
#include "ZelDocumentInfoPDF.h"

namespace {

using fitest::TTempDir;
using namespace std::string_literals;
using pdfbuild::BE;
using pdfbuild::Deflate;
using pdfbuild::kShapeAuthor;
using pdfbuild::kShapeTitle;
using pdfbuild::LayoutPDF;
using pdfbuild::TLayout;
using pdfbuild::TPDFBuilder;
using pdfbuild::WhiteAfterKeys;
using pdfjudge::FileBytes;
using pdfjudge::Pdfinfo;
using pdfjudge::TPdfinfoView;

const std::string kProducers = std::string(LEXAVO_FIXTURES) + "/fileinfo/pdf_producers/";
const std::string kDocuments = std::string(LEXAVO_FIXTURES) + "/fileinfo/documents/";

// The producers' files: three pages each (LibreOffice's one), a title and an author.
const std::vector<std::string>& ProducerFiles() {
  static const std::vector<std::string> files = {
      kProducers + "xdvipdfmx.pdf", kProducers + "dvipdfmx.pdf",    kProducers + "pdftex.pdf",
      kProducers + "reportlab.pdf", kProducers + "cairo.pdf",       kProducers + "ghostscript.pdf",
      kDocuments + "libreoffice.pdf"};
  return files;
}

std::string BaseName(const std::string& Path) { return std::filesystem::path(Path).filename().string(); }

// pdfinfo reads the file (a sound one, or one it repairs), and our three
// reads (the page count alone, with the information, through the document
// facade) give its page count, title and author.
void ExpectAsPdfinfo(const std::string& Path, const std::string& What) {
  const TPdfinfoView judged = Pdfinfo(Path);
  ASSERT_TRUE(judged.Read) << What << ": pdfinfo cannot read it";
  ASSERT_NE(judged.Pages, "0") << What;
  TDocumentInfoPDF count(std::string(), false), full;
  TDocumentInfo info;
  EXPECT_TRUE(count.ReadFromFile(Path)) << What;
  EXPECT_TRUE(full.ReadFromFile(Path)) << What;
  EXPECT_TRUE(info.ReadFromFile(Path)) << What;
  EXPECT_EQ(std::to_string(count.PageCount()), judged.Pages) << What;
  EXPECT_EQ(std::to_string(full.PageCount()), judged.Pages) << What;
  EXPECT_EQ(std::to_string(info.PageCount()), judged.Pages) << What;
  EXPECT_EQ(full.MetaTitle(), judged.Title) << What;
  EXPECT_EQ(full.MetaAuthor(), judged.Author) << What;
  EXPECT_EQ(info.MetaTitle(), judged.Title) << What;
  EXPECT_EQ(info.MetaAuthor(), judged.Author) << What;
}

// The file rewritten by qpdf with the given options; empty where qpdf fails.
std::string Reshaped(const TTempDir& Dir, const std::string& Source, const std::string& Options) {
  const std::string out = Dir.Path("qpdf.pdf");
  std::filesystem::remove(out);
  const int rc = RunCommand("qpdf " + Options + " '" + Source + "' '" + out + "' 2>/dev/null");
  return (rc == 0 || rc == 3) ? FileBytes(out) : std::string();
}

}  // namespace

// dvipdfmx and xdvipdfmx (pLaTeX, XeLaTeX) write "/Root", a line end, then
// "1 0 R" in the cross-reference stream's dictionary. PDF separates tokens by
// any of its six white-space characters: keys followed by a tab, line feed,
// carriage return, form feed or NUL instead of a blank are read, in a
// trailer, a cross-reference stream's dictionary, the catalog, the page tree
// and /Info, in objects at offsets and inside object streams.
TEST(DocumentInfoPDF, KeysFollowedByAnyWhiteSpace) {
  REQUIRE_JUDGE("pdfinfo");
  TTempDir dir;
  for (const char* name : {"xdvipdfmx.pdf", "dvipdfmx.pdf"}) ExpectAsPdfinfo(kProducers + name, name);
  const struct {
    const char* what;
    TLayout layout;
  } shapes[] = {
      {"classic table", {TLayout::Table, {}, false, false}},
      {"cross-reference stream W [1 3 2] as dvipdfmx writes it", {TLayout::Stream, {1, 3, 2}, false, false}},
      {"cross-reference stream under PNG Up, objects in an object stream", {TLayout::Stream, {1, 2, 2}, true, true}},
      {"hybrid", {TLayout::Hybrid, {1, 4, 2}, false, true}},
  };
  const struct {
    const char* name;
    char white;
  } whites[] = {{"tab", '\t'}, {"line feed", '\n'}, {"carriage return", '\r'}, {"form feed", '\f'}, {"NUL", '\0'}};
  for (const auto& s : shapes)
    for (const auto& w : whites) {
      TLayout layout = s.layout;
      layout.White = w.white;
      const std::string what = std::string(s.what) + ", a " + w.name + " after each key";
      const std::string data = WhiteAfterKeys(LayoutPDF(layout, 0).Data(), w.white);
      ASSERT_EQ(data.find("/Root "), std::string::npos) << what;
      ExpectAsPdfinfo(dir.Write("white.pdf", data), what);
    }
}

// qpdf's --qdf files: cross-reference and object streams written without a
// filter, objects in object streams after comment lines.
TEST(DocumentInfoPDF, QdfFilesReadAsPdfinfoReads) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("qpdf");
  TTempDir dir;
  for (const std::string& f : ProducerFiles())
    for (const char* options : {"--qdf", "--qdf --object-streams=generate"}) {
      const std::string data = Reshaped(dir, f, options);
      ASSERT_FALSE(data.empty()) << f;
      ExpectAsPdfinfo(dir.Write("qdf.pdf", data), BaseName(f) + " " + options);
    }
}
