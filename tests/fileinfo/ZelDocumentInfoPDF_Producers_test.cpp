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
#include "Sanitizers.h"
#include "ZelDocumentInfo.h"
#include "ZelDocumentInfoPDF.h"

namespace {

using fitest::TTempDir;
using namespace std::string_literals;
using pdfbuild::BE;
using pdfbuild::Deflate;
using pdfbuild::DeflateRepeated;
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

// The offset the last "startxref" names, and where its number stands.
int64_t LastStartxref(const std::string& Data, size_t* NumberAt = nullptr, size_t* NumberEnd = nullptr) {
  const size_t k = Data.rfind("startxref");
  size_t b = k + 9;
  while (b < Data.size() && static_cast<uint8_t>(Data[b]) <= 32) ++b;
  size_t e = b;
  while (e < Data.size() && Data[e] >= '0' && Data[e] <= '9') ++e;
  if (NumberAt) *NumberAt = b;
  if (NumberEnd) *NumberEnd = e;
  return std::stoll(Data.substr(b, e - b));
}

// The last classic table rewritten: its keyword, subsection headers, trailer
// and tail lines end with Lines, its entries (20 bytes where Entries is two
// long) with Entries. Empty where the last section is no table.
std::string TableLineEnds(const std::string& Data, const std::string& Lines, const std::string& Entries) {
  const int64_t x = LastStartxref(Data);
  if (Data.compare(size_t(x), 4, "xref") != 0) return std::string();
  const size_t t = Data.find("trailer", size_t(x));
  std::istringstream table(Data.substr(size_t(x) + 4, t - size_t(x) - 4));
  std::string out = Data.substr(0, size_t(x)) + "xref" + Lines;
  int64_t first, count;
  while (table >> first >> count) {
    out += std::to_string(first) + " " + std::to_string(count) + Lines;
    for (int64_t i = 0; i < count; ++i) {
      std::string offset, generation, type;
      table >> offset >> generation >> type;
      out += offset + " " + generation + " " + type + Entries;
    }
  }
  const std::string rest = Data.substr(t, Data.rfind("startxref") - t);
  out += std::regex_replace(rest, std::regex("\r\n|\r|\n"), Lines);
  out += "startxref" + Lines + std::to_string(x) + Lines + "%%EOF" + Lines;
  return out;
}

// The last classic table with the offset of each object in use Delta bytes
// away from the object (the same length: no other offset moves).
std::string EntriesOff(const std::string& Data, int Delta) {
  const int64_t x = LastStartxref(Data);
  const size_t t = Data.find("trailer", size_t(x));
  std::string out = Data;
  const std::regex entry("(\\d{10}) (\\d{5}) n");
  const std::string table = Data.substr(size_t(x), t - size_t(x));
  for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it)
    out.replace(size_t(x) + size_t(it->position(1)), 10, TPDFBuilder::Off10(std::stoll((*it)[1]) + Delta));
  return out;
}

// The last "startxref" naming an offset Delta bytes away from its section.
std::string StartxrefOff(const std::string& Data, int Delta) {
  size_t b, e;
  const int64_t x = LastStartxref(Data, &b, &e);
  return Data.substr(0, b) + std::to_string(x + Delta) + Data.substr(e);
}

// Count incremental updates appended to a file whose last section is a
// classic table, each a table whose trailer keeps /Root and /Info: with a
// Title, the first one adds a new /Info of that title; otherwise each marks
// object 0 free again, as small as an update can be. Where PrevOff, each
// /Prev names a place a few bytes past its section (1 and 3 bytes in turn), as
// a tool that counts a line end once too often writes it.
std::string Updated(const std::string& Data, int Count, const std::string& Title = "", bool PrevOff = false) {
  const size_t t = Data.rfind("trailer");
  const std::string trailer = Data.substr(t, Data.find(">>", t) - t);
  std::smatch m;
  std::string root, info, id;
  int size = 0;
  if (std::regex_search(trailer, m, std::regex("/Root\\s+(\\d+\\s+\\d+\\s+R)"))) root = m[1];
  if (std::regex_search(trailer, m, std::regex("/Info\\s+(\\d+\\s+\\d+\\s+R)"))) info = m[1];
  if (std::regex_search(trailer, m, std::regex("/Size\\s+(\\d+)"))) size = std::stoi(m[1]);
  if (std::regex_search(trailer, m, std::regex("/ID\\s*(\\[[^\\]]*\\])"))) id = " /ID " + m[1].str();
  std::string out = Data;
  if (out.back() != '\n') out += '\n';
  int64_t prev = LastStartxref(Data);
  for (int k = 0; k < Count; ++k) {
    std::string entries = "0 1\n0000000000 65535 f \n";
    if (!Title.empty() && k == 0) {
      const int64_t at = int64_t(out.size());
      out += std::to_string(size) + " 0 obj\n<< /Title (" + Title + ") /Author (Updater) >>\nendobj\n";
      entries += std::to_string(size) + " 1\n" + TPDFBuilder::Off10(at) + " 00000 n \n";
      info = std::to_string(size++) + " 0 R";
    }
    const int64_t x = int64_t(out.size());
    out += "xref\n" + entries + "trailer\n<< /Size " + std::to_string(size) + " /Root " + root +
           (info.empty() ? "" : " /Info " + info) + id + " /Prev " +
           std::to_string(prev + (PrevOff ? (k % 2 ? 3 : 1) : 0)) + " >>\nstartxref\n" +
           std::to_string(x) + "\n%%EOF\n";
    prev = x;
  }
  return out;
}

// Count incremental updates appended to a file whose last section is a
// cross-reference stream: each a stream that lists itself alone.
std::string UpdatedByStreams(const std::string& Data, int Count, int FirstNumber) {
  std::string out = Data;
  int64_t prev = LastStartxref(Data);
  for (int k = 0; k < Count; ++k) {
    const int n = FirstNumber + k;
    const int64_t x = int64_t(out.size());
    const std::string rows = Deflate("\x01"s + BE(uint64_t(x), 4) + "\x00\x00"s);
    out += std::to_string(n) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(n + 1) + " /W [1 4 2] /Index [" +
           std::to_string(n) + " 1] /Root 1 0 R /Info 5 0 R /Prev " + std::to_string(prev) +
           " /Filter /FlateDecode /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    prev = x;
  }
  return out;
}

const std::string kBOM = "\xEF\xBB\xBF";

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

// Bytes before "%PDF" (a UTF-8 byte-order mark, a "JUNK:" line, as scripts
// that serve PDFs emit): the offsets count from where the header stands, as
// pdfinfo and qpdf read them; where a file's offsets are in fact absolute
// (its producer wrote the bytes before the header itself), they are used as
// they stand.
TEST(DocumentInfoPDF, BytesBeforeTheHeader) {
  REQUIRE_JUDGE("pdfinfo");
  TTempDir dir;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"LibreOffice's file in object streams", FileBytes(kDocuments + "libreoffice_objstm.pdf")},
      {"pdfTeX's object streams", FileBytes(kProducers + "pdftex.pdf")},
      {"xdvipdfmx", FileBytes(kProducers + "xdvipdfmx.pdf")},
      {"LibreOffice's classic table", FileBytes(kDocuments + "libreoffice.pdf")},
      {"hybrid", LayoutPDF({TLayout::Hybrid, {1, 4, 2}, false, true}, 0).Data()},
  };
  for (const auto& [what, data] : files)
    for (const auto& [prefix, name] : {std::pair{kBOM, "a byte-order mark"}, std::pair{"JUNK:\n"s, "a JUNK: line"},
                                       std::pair{"\n"s, "a line feed"}, std::pair{std::string(1000, ' '), "1,000 blanks"}}) {
      const std::string w = what + " after " + name;
      ExpectAsPdfinfo(dir.Write("prefixed.pdf", prefix + data), w);
      TDocumentInfoPDF pdf;
      pdf.ReadFromFile(dir.Path("prefixed.pdf"));
      EXPECT_EQ(pdf.PDFVersion(), data.substr(5, 3)) << w;
    }
  // Offsets counted from the file's first byte, the header after a line: a
  // classic table, which pdfinfo reads by rebuilding it, and a
  // cross-reference stream with object streams, which pdfinfo and qpdf fail
  // to rebuild; ours reads what was built.
  for (const bool packed : {false, true}) {
    TLayout layout{packed ? TLayout::Stream : TLayout::Table, {1, 4, 2}, false, packed};
    layout.Header = "JUNK:\n%PDF-1.5\n";
    const std::string data = LayoutPDF(layout, 0).Data();
    ASSERT_EQ(data.find("JUNK:\n%PDF-1.5\n"), 0u);
    const std::string p = dir.Write("absolute.pdf", data);
    if (!packed) {
      ExpectAsPdfinfo(p, "absolute offsets");
      continue;
    }
    TDocumentInfo info;
    EXPECT_TRUE(info.ReadFromFile(p));
    EXPECT_EQ(info.PageCount(), 2);
    EXPECT_EQ(info.MetaTitle(), kShapeTitle);
    EXPECT_EQ(info.MetaAuthor(), kShapeAuthor);
  }
  // A line feed before the header counted in the offsets, a cross-reference
  // stream numbered 12 and the /Info numbered 2: one byte on from "12 0 obj"
  // stands "2 0 obj", which is no object's start.
  TPDFBuilder b("\n%PDF-1.5\n");
  b.Obj(10, "<< /Type /Catalog /Pages 11 0 R >>");
  b.Obj(11, "<< /Type /Pages /Kids [13 0 R] /Count 1 >>");
  b.Obj(13, "<< /Type /Page /Parent 11 0 R /MediaBox [0 0 612 792] >>");
  b.Obj(2, "<< /Title (" + kShapeTitle + ") >>");
  b.Tail(b.XRefStream(12, {1, 4, 2}, false, {0, 2, 10, 11, 13}, "/Root 10 0 R /Info 2 0 R"));
  TDocumentInfo info;
  EXPECT_TRUE(info.ReadFromFile(dir.Write("absolute.pdf", b.Data())));
  EXPECT_EQ(info.PageCount(), 1);
  EXPECT_EQ(info.MetaTitle(), kShapeTitle);
}

// Classic tables whose entries end otherwise than the lines around them (all
// valid: an entry ends with two bytes of its own) and a "startxref" a few
// bytes off its table: pdfinfo reads their titles and authors; entries a few
// bytes off their objects, whose titles qpdf reads.
TEST(DocumentInfoPDF, TableEntriesEndingOtherwiseAndStartxrefOffByAFewBytes) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("qpdf");
  REQUIRE_JUDGE("python3");
  TTempDir dir;
  std::vector<std::pair<std::string, std::string>> tables = {
      {"LibreOffice", FileBytes(kDocuments + "libreoffice.pdf")},
      {"built", LayoutPDF({TLayout::Table, {}, false, false}, 0).Data()},
  };
  for (const char* f : {"xdvipdfmx.pdf", "pdftex.pdf"})
    tables.emplace_back(std::string(f) + " without object streams",
                        Reshaped(dir, kProducers + f, "--object-streams=disable"));
  for (const auto& [what, data] : tables) {
    ASSERT_FALSE(data.empty()) << what;
    for (const auto& [lines, entries, name] :
         {std::tuple{"\n"s, "\r\n"s, "lines LF, entries CR LF"}, std::tuple{"\r\n"s, " \n"s, "lines CR LF, entries blank LF"},
          std::tuple{"\r"s, "\r\n"s, "lines CR, entries CR LF"}, std::tuple{"\r"s, " \r"s, "lines CR, entries blank CR"}}) {
      const std::string edited = TableLineEnds(data, lines, entries);
      ASSERT_FALSE(edited.empty()) << what;
      ExpectAsPdfinfo(dir.Write("ends.pdf", edited), what + ", " + name);
    }
    for (const int delta : {-5, -1, 2, 5})
      ExpectAsPdfinfo(dir.Write("off.pdf", StartxrefOff(data, delta)),
                      what + ", startxref off by " + std::to_string(delta));
    // Every entry a byte or two away from its object, as a converter wrote
    // one of TeX Live's logos: qpdf judges (pdfinfo finds some of these
    // objects and not others).
    for (const int delta : {-2, 1}) {
      const std::string p = dir.Write("entries.pdf", EntriesOff(data, delta));
      const std::string w = what + ", entries off by " + std::to_string(delta);
      const TPdfinfoView judged = pdfjudge::Qpdf(p);
      ASSERT_TRUE(judged.Read) << w;
      TDocumentInfo info;
      EXPECT_TRUE(info.ReadFromFile(p)) << w;
      EXPECT_EQ(std::to_string(info.PageCount()), judged.Pages) << w;
      EXPECT_EQ(info.MetaTitle(), judged.Title) << w;
    }
  }
}

// What real files hold beyond the earlier bounds, read as pdfinfo reads it:
// an object stream of more than 16 MiB compressed (the /Info after its large
// object), one that inflates to 2.2 MB in a file of a few kilobytes (its
// /Info at the end), and thousands of small incremental updates, the title's
// object in the original section.
TEST(DocumentInfoPDF, LargeObjectStreamsAndLongChainsOfUpdates) {
  REQUIRE_JUDGE("pdfinfo");
  TTempDir dir;
  const auto packed = [](const std::string& Big, int Level) {
    TPDFBuilder b("%PDF-1.5\n");
    b.Obj(3, pdfbuild::kPageObject);
    b.Obj(4, pdfbuild::kPageObject);
    b.ObjStm(7, {{1, "<< /Type /Catalog /Pages 2 0 R /PieceInfo 6 0 R >>"},
                 {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                 {6, "<< /Big " + Big + " >>"},
                 {5, "<< /Title (" + kShapeTitle + ") /Author (" + kShapeAuthor + ") >>"}},
             Level);
    b.Tail(b.XRefStream(8, {1, 4, 2}, true, {0, 1, 2, 3, 4, 5, 6, 7}, "/Root 1 0 R /Info 5 0 R"));
    return b.Data();
  };
  std::string big = "(";
  for (uint32_t k = 0; big.size() < (17u << 20); ++k) big += char('A' + (k * 2654435761u >> 28));
  big += ")";
  const std::string stored = packed(big, 0);  // deflated without compression: 17 MiB
  big.clear();
  ASSERT_GT(stored.size(), 17u << 20);
  ExpectAsPdfinfo(dir.Write("large.pdf", stored), "an object stream of 17 MiB compressed");
  std::string array = "[";
  while (array.size() < 2200000) array += "1 0 R /Fit ";
  const std::string small = packed(array + "]", 9);
  ASSERT_LT(small.size(), 100000u);
  ExpectAsPdfinfo(dir.Write("small.pdf", small), "an object stream of 2.2 MB in " + std::to_string(small.size()) + " bytes");
  // The same stream with a wrong checksum at the end of its data: what was
  // inflated before it, /Info at the end included, is read.
  std::string damaged = small;
  const size_t streamEnd = damaged.find("\nendstream", damaged.find("/Type /ObjStm"));
  for (size_t k = streamEnd - 4; k < streamEnd; ++k) damaged[k] = char(~damaged[k]);
  ExpectAsPdfinfo(dir.Write("damaged.pdf", damaged), "an object stream whose checksum is wrong");
  // Updates that repeat /Root and /Info, whose objects the original section
  // alone places: in classic tables, and in cross-reference streams.
  const std::string classic = LayoutPDF({TLayout::Table, {}, false, false}, 0).Data();
  ExpectAsPdfinfo(dir.Write("updates.pdf", Updated(classic, 5000)), "5,000 updates in tables");
  const std::string streams = LayoutPDF({TLayout::Stream, {1, 4, 2}, true, true}, 0).Data();
  ExpectAsPdfinfo(dir.Write("updates.pdf", UpdatedByStreams(streams, 8000, 9)),
                  "8,000 updates in cross-reference streams");
}

// The other side of those bounds: an object stream is inflated no further
// than the object taken out of it, and all of them within a budget of the
// file. A catalog at the start of a stream that inflates to 256 MiB costs what
// lies before its end; an /Info placed 256 MiB into such a stream is not
// reached, and the read holds no more than the file's memory budget.
TEST(DocumentInfoPDF, AnObjectStreamIsInflatedNoFurtherThanTheObjectTakenOut) {
  constexpr size_t kFar = size_t(256) << 20;
  const auto make = [&](bool withInfo) {
    const std::string catalog = "<< /Type /Catalog /Pages 3 0 R >> ";
    const std::string head = withInfo ? "1 0 2 " + std::to_string(catalog.size() + kFar) + " " : "1 0 ";
    const std::string packed = DeflateRepeated(head + catalog, " ", kFar, "<< /Title (Far) >>");
    TPDFBuilder b("%PDF-1.5\n");
    b.Obj(3, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    b.Obj(4, pdfbuild::kPageObject);
    b.Obj(5, "<< /Type /ObjStm /N " + std::string(withInfo ? "2" : "1") + " /First " + std::to_string(head.size()) +
                 " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
                 "\nendstream");
    const int64_t x = b.Size();
    std::string rows = "\x00"s + BE(0, 4) + BE(65535, 2);
    rows += "\x02"s + BE(5, 4) + BE(0, 2) + "\x02"s + BE(5, 4) + BE(1, 2);
    for (const int n : {3, 4, 5}) rows += "\x01"s + BE(uint64_t(b.OffsetOf(n)), 4) + BE(0, 2);
    rows += "\x01"s + BE(uint64_t(x), 4) + BE(0, 2);
    const std::string z = Deflate(rows);
    b.Raw("6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R" + std::string(withInfo ? " /Info 2 0 R" : "") +
          " /Filter /FlateDecode /Length " + std::to_string(z.size()) + " >>\nstream\n" + z + "\nendstream\nendobj\n");
    b.Tail(x);
    return b.Data();
  };
  TTempDir dir;
  for (const bool withInfo : {false, true}) {
    const std::string bytes = make(withInfo);
    const std::string p = dir.Write("far.pdf", bytes);
    TDocumentInfoPDF pdf;
    EXPECT_TRUE(pdf.ReadFromFile(p)) << withInfo;
    EXPECT_EQ(pdf.RootObjectNumber(), 1) << withInfo;
    EXPECT_EQ(pdf.PageCount(), 1) << withInfo;
    EXPECT_EQ(pdf.MetaTitle(), "") << withInfo;
    const int64_t budget = TDocumentInfoPDF::ObjStmInflateBase + TDocumentInfoPDF::ObjStmInflatePerFileByte * int64_t(bytes.size());
    ASSERT_LT(budget, int64_t(kFar)) << "the /Info lies beyond the budget";
    if (!withInfo) EXPECT_LT(pdf.InflatedBytes(), 128 << 10) << "the catalog alone";
    else EXPECT_LE(pdf.InflatedBytes(), budget + (64 << 10)) << "as far as the budget";
    const int64_t growth = fitest::PeakGrowthInChild([&] {
      TDocumentInfoPDF child;
      child.ReadFromFile(p);
    });
    EXPECT_GE(growth, 0) << withInfo;
    EXPECT_LE(growth, 20 * int64_t(bytes.size()) + (8 << 20)) << withInfo;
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

// The producers' files as they stand and reshaped the ways they are met:
// by qpdf (object streams undone or made, linearized, --qdf, encrypted with
// an empty user password by RC4 and AES), an incremental update, behind a
// byte-order mark or a "JUNK:" line, with other line ends in the table, a
// "startxref" a few bytes off, and other white space after keys. Each is
// read as pdfinfo reads it.
TEST(DocumentInfoPDF, ProducersFilesReshapedReadAsPdfinfoReads) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("qpdf");
  TTempDir dir;
  for (const std::string& f : ProducerFiles()) {
    const std::string name = BaseName(f);
    const std::string classic = Reshaped(dir, f, "--object-streams=disable");
    const std::string packed = Reshaped(dir, f, "--object-streams=generate");
    std::vector<std::pair<std::string, std::string>> cases = {
        {"as it stands", FileBytes(f)}, {"without object streams", classic}, {"in object streams", packed}};
    for (const char* options : {"--linearize", "--qdf --object-streams=generate",
                                "--allow-weak-crypto --encrypt '' '' 40 --",
                                "--object-streams=generate --encrypt '' '' 256 --"})
      cases.emplace_back(options, Reshaped(dir, f, options));
    cases.emplace_back("an update", Updated(classic, 1, "Updated title"));
    cases.emplace_back("a byte-order mark before it", kBOM + cases[0].second);
    cases.emplace_back("object streams after a JUNK: line", "JUNK:\n" + packed);
    cases.emplace_back("lines CR, entries CR LF", TableLineEnds(classic, "\r", "\r\n"));
    cases.emplace_back("startxref 2 bytes on", StartxrefOff(classic, 2));
    cases.emplace_back("a line feed after each key", WhiteAfterKeys(cases[0].second, '\n'));
    cases.emplace_back("a tab after each key, object streams", WhiteAfterKeys(packed, '\t'));
    for (const auto& [what, data] : cases) {
      ASSERT_FALSE(data.empty()) << name << ", " << what;
      ExpectAsPdfinfo(dir.Write("reshaped.pdf", data), name + ", " + what);
    }
  }
}

namespace {

// The file's last section as an incremental update appended straight after
// its "%%EOF", without a line break, as a tool that updates a file ending so
// (Word's) writes it: the object First (the catalog, or a new /Info of this
// title), then the other one and the first page object again. Empty where the
// last section is no classic table.
std::string UpdatedAfterEOF(const std::string& Data, const std::string& Title, bool InfoFirst) {
  std::string out = Data;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (out.size() < 5 || out.compare(out.size() - 5, 5, "%%EOF") != 0) return std::string();
  const size_t t = out.rfind("trailer");
  if (t == std::string::npos) return std::string();
  const std::string trailer = out.substr(t, out.find(">>", t) - t);
  std::smatch m;
  if (!std::regex_search(trailer, m, std::regex("/Root\\s+(\\d+)"))) return std::string();
  const int root = std::stoi(m[1]);
  if (!std::regex_search(trailer, m, std::regex("/Size\\s+(\\d+)"))) return std::string();
  const int size = std::stoi(m[1]);
  const auto body = [&](const std::string& Pattern) {
    std::smatch o;
    return std::regex_search(out, o, std::regex(Pattern)) ? std::make_pair(std::stoi(o[1]), o[2].str())
                                                          : std::make_pair(0, std::string());
  };
  const auto catalog = body("\n(" + std::to_string(root) + ") 0 obj\\s*(<<[^]*?>>)\\s*endobj");
  const auto page = body("\n(\\d+) 0 obj\\s*(<<(?:(?!endobj)[^])*?/Type\\s*/Page\\b(?:(?!endobj)[^])*?)\\s*endobj");
  if (catalog.second.empty() || page.second.empty()) return std::string();
  std::vector<std::pair<int, std::string>> objects = {
      {size, "<< /Title (" + Title + ") /Author (Updater) >>"}, catalog, page};
  if (!InfoFirst) std::swap(objects[0], objects[1]);
  std::map<int, int64_t> at;
  for (const auto& [n, text] : objects) {
    at[n] = int64_t(out.size());
    out += std::to_string(n) + " 0 obj\n" + text + "\nendobj\n";
  }
  const int64_t x = int64_t(out.size());
  out += "xref\n0 1\n0000000000 65535 f \n";
  for (const auto& [n, offset] : at) out += std::to_string(n) + " 1\n" + TPDFBuilder::Off10(offset) + " 00000 n \n";
  out += "trailer\n<< /Size " + std::to_string(size + 1) + " /Root " + std::to_string(root) + " 0 R /Info " +
         std::to_string(size) + " 0 R /Prev " + std::to_string(LastStartxref(Data)) + " >>\nstartxref\n" +
         std::to_string(x) + "\n%%EOF\n";
  return out;
}

// Runs a script of the system's python3 that writes a PDF with pikepdf or
// pypdf to the path given as its first argument (the second is LibreOffice's
// file, to start from; More follow); the file's bytes, or empty (the
// script's errors in Error).
std::string MadeByPython(const TTempDir& Dir, const std::string& Script, std::string& Error,
                         const std::vector<std::string>& More = {}) {
  const std::string out = Dir.Path("made.pdf");
  std::filesystem::remove(out);
  std::vector<std::string> args = {out, kDocuments + "libreoffice.pdf"};
  args.insert(args.end(), More.begin(), More.end());
  const TCommandRun run = RunPython(Script, args);
  Error = run.Err;
  return run.Ok() ? FileBytes(out) : std::string();
}

}  // namespace

// An update appended straight after "%%EOF" of a file that ends without a
// line break ("%%EOF1 0 obj"): its objects begin where the marker ends, and
// are read as pdfinfo reads them (one page, the updated title). A header
// inside another ("2 0 obj" one byte into "12 0 obj", after a line end or the
// marker) is still no object's.
TEST(DocumentInfoPDF, AnUpdateWrittenRightAfterTheEndMarker) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("qpdf");
  TTempDir dir;
  for (const std::string& f : ProducerFiles()) {
    const std::string classic = Reshaped(dir, f, "--object-streams=disable");
    for (const bool infoFirst : {true, false}) {
      const std::string what = BaseName(f) + (infoFirst ? ", /Info first" : ", the catalog first");
      const std::string data = UpdatedAfterEOF(classic, "Updated after the marker", infoFirst);
      ASSERT_FALSE(data.empty()) << what;
      const size_t end = classic.find_last_not_of("\r\n") + 1;
      ASSERT_EQ(data.compare(end - 5, 5, "%%EOF"), 0) << what;
      ASSERT_TRUE(data[end] >= '1' && data[end] <= '9') << what << ": the update begins right after the marker";
      const std::string p = dir.Write("eof.pdf", data);
      ASSERT_EQ(Pdfinfo(p).Title, "Updated after the marker") << what;
      ExpectAsPdfinfo(p, what);
    }
  }
  // Object 2's entry one byte into "12 0 obj": no object 2 there.
  for (const std::string& before : {"\n"s, "%%EOF"s}) {
    TPDFBuilder b("%PDF-1.4\n");
    b.Obj(1, "<< /Type /Catalog /Pages 3 0 R >>");
    b.Obj(3, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    b.Obj(4, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 10 10] >>");
    b.Raw("%comment" + before);
    b.Obj(12, "<< /Title (Twelve) >>");
    const int64_t x = b.Size();
    b.Raw("xref\n0 5\n0000000000 65535 f \n" + TPDFBuilder::Off10(b.OffsetOf(1)) + " 00000 n \n" +
          TPDFBuilder::Off10(b.OffsetOf(12) + 1) + " 00000 n \n" + TPDFBuilder::Off10(b.OffsetOf(3)) + " 00000 n \n" +
          TPDFBuilder::Off10(b.OffsetOf(4)) + " 00000 n \n12 1\n" + TPDFBuilder::Off10(b.OffsetOf(12)) +
          " 00000 n \ntrailer\n<< /Size 13 /Root 1 0 R /Info 2 0 R >>\n");
    b.Tail(x);
    const std::string p = dir.Write("twelve.pdf", b.Data());
    TDocumentInfoPDF pdf;
    EXPECT_TRUE(pdf.ReadFromFile(p));
    EXPECT_EQ(pdf.MetaTitle(), "") << "object 12 read as object 2, after " << before;
    TFileReadStream stream(p);
    EXPECT_EQ(pdf.ObjectText(stream, 2), "") << before;
    EXPECT_EQ(pdf.ObjectText(stream, 12), "<< /Title (Twelve) >>") << before;
  }
}

// Long chains of updates whose /Prev are each a byte or three off: the
// search for each section costs the walk what the section holds, so that
// thousands of them are read, as pdfinfo reads them, whatever the producer.
TEST(DocumentInfoPDF, LongChainsOfUpdatesWhosePrevAreAFewBytesOff) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("qpdf");
  TTempDir dir;
  for (const std::string& f : {kDocuments + "libreoffice.pdf", kProducers + "pdftex.pdf"}) {
    const std::string classic = Reshaped(dir, f, "--object-streams=disable");
    ASSERT_FALSE(classic.empty()) << f;
    for (const int count : {100, 600, 1000, 2500}) {
      const std::string what = BaseName(f) + ", " + std::to_string(count) + " updates";
      const std::string p = dir.Write("chain.pdf", Updated(classic, count, "Chained title", true));
      ASSERT_EQ(Pdfinfo(p).Title, "Chained title") << what;
      ExpectAsPdfinfo(p, what);
    }
  }
}

// Text strings without a byte-order mark are PDFDocEncoding, which pikepdf and
// pypdf write wherever the text fits it: its signs, accents and letters
// outside ISO-8859-1 (0x18 to 0x1F, 0x80 to 0x9E, 0xA0) read as pdfinfo reads
// them, and the rest as ISO-8859-1 (the author's "Ü").
TEST(DocumentInfoPDF, TextStringsInPDFDocEncodingOfPikepdfAndPypdf) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("python3:pikepdf");
  REQUIRE_JUDGE("python3:pypdf");
  const std::string title = "Café — “Q” € • ™ ˘ˇˆ˙˝˛˚˜ †‡…–ƒ⁄‹›−‰„‚ﬁﬂŁŒŠŸŽıłœšž";
  TTempDir dir;
  for (const std::string producer : {"pikepdf", "pypdf"}) {
    std::string error;
    const std::string data = MadeByPython(dir,
                                          "import sys\n"
                                          "out, src = sys.argv[1], sys.argv[2]\n"
                                          "title, author = sys.argv[3], 'Ann \\u00dcbel'\n"
                                          "if '" + producer + "' == 'pypdf':\n"
                                          "    from pypdf import PdfReader, PdfWriter\n"
                                          "    w = PdfWriter()\n"
                                          "    for p in PdfReader(src).pages: w.add_page(p)\n"
                                          "    w.add_metadata({'/Title': title, '/Author': author})\n"
                                          "    w.write(out)\n"
                                          "else:\n"
                                          "    import pikepdf\n"
                                          "    pdf = pikepdf.open(src)\n"
                                          "    pdf.docinfo['/Title'] = title\n"
                                          "    pdf.docinfo['/Author'] = author\n"
                                          "    pdf.save(out)\n",
                                          error, {title});
    ASSERT_FALSE(data.empty()) << producer << ": " << error;
    // Written in PDFDocEncoding, not as UTF-16.
    ASSERT_EQ(data.find("\xFE\xFF\x00\x43"s), std::string::npos) << producer;
    ASSERT_EQ(data.find("<feff0043"), std::string::npos) << producer;
    const std::string p = dir.Write("doc.pdf", data);
    ExpectAsPdfinfo(p, producer);
    TDocumentInfoPDF pdf;
    EXPECT_TRUE(pdf.ReadFromFile(p));
    EXPECT_EQ(pdf.MetaTitle(), title) << producer;
    EXPECT_EQ(pdf.MetaAuthor(), "Ann \xC3\x9C" "bel") << producer;
  }
}

// /Info's values given as references to string objects, as macOS's Quartz
// writes every one of them: each followed one level to its string, at an
// offset or inside an object stream, in a plain file and in one encrypted
// with an owner password only (the string then decrypted with the key of its
// own object or of its object stream). pikepdf writes the files.
TEST(DocumentInfoPDF, InformationValuesGivenAsReferences) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("python3:pikepdf");
  TTempDir dir;
  for (const std::string mode : {"disable", "generate"})
    for (const std::string encryption : {"None", "pikepdf.Encryption(owner='owner', user='', R=4)",
                                          "pikepdf.Encryption(owner='owner', user='', R=6)"}) {
      const std::string what = "object streams " + mode + ", encryption " + encryption;
      std::string error;
      const std::string data =
          MadeByPython(dir,
                       "import sys, pikepdf\n"
                       "pdf = pikepdf.open(sys.argv[2])\n"
                       "for key, value in (('/Title', 'Referenced title'), ('/Author', 'Referenced author'),\n"
                       "                   ('/Subject', 'Referenced subject'), ('/Keywords', 'one two'),\n"
                       "                   ('/Creator', 'Quartz-like'), ('/CreationDate', 'D:20240102030405Z')):\n"
                       "    pdf.docinfo[key] = pdf.make_indirect(pikepdf.String(value))\n"
                       "pdf.save(sys.argv[1], object_stream_mode=pikepdf.ObjectStreamMode." + mode +
                           ", encryption=" + encryption + ")\n",
                       error);
      ASSERT_FALSE(data.empty()) << what << ": " << error;
      if (mode == "disable") {
        ASSERT_TRUE(std::regex_search(data, std::regex("/Title \\d+ 0 R"))) << what;
      }
      const std::string p = dir.Write("refs.pdf", data);
      ExpectAsPdfinfo(p, what);
      TDocumentInfoPDF pdf;
      EXPECT_TRUE(pdf.ReadFromFile(p));
      EXPECT_EQ(pdf.MetaTitle(), "Referenced title") << what;
      EXPECT_EQ(pdf.MetaAuthor(), "Referenced author") << what;
      EXPECT_EQ(pdf.MetaSubject(), "Referenced subject") << what;
      EXPECT_EQ(pdf.MetaKeywords(), "one two") << what;
      EXPECT_EQ(pdf.MetaApplication(), "Quartz-like") << what;
      EXPECT_EQ(pdf.MetaCreated(), "2024-01-02 03:04:05") << what;
    }
  // One level only: a reference to a reference, or to no string, gives no value.
  TPDFBuilder b("%PDF-1.4\n");
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, pdfbuild::kPageObject);
  b.Obj(4, "<< /Title 5 0 R /Author 6 0 R /Subject 7 0 R /Keywords (kept) >>");
  b.Obj(5, "6 0 R");
  b.Obj(6, "(Six)");
  b.Obj(7, "<< /S (x) >>");
  b.Tail(b.TableOf({0, 1, 2, 3, 4, 5, 6, 7}, "<< /Size 8 /Root 1 0 R /Info 4 0 R >>"));
  TDocumentInfoPDF pdf;
  EXPECT_TRUE(pdf.ReadFromFile(dir.Write("levels.pdf", b.Data())));
  EXPECT_EQ(pdf.MetaTitle(), "");
  EXPECT_EQ(pdf.MetaAuthor(), "Six");
  EXPECT_EQ(pdf.MetaSubject(), "");
  EXPECT_EQ(pdf.MetaKeywords(), "kept");
}

// An encrypted file (an owner password only: the user password is empty)
// whose /Info lies at the end of a large object stream, as pikepdf writes it:
// the stream is decrypted and inflated piece by piece as it is read, so the
// read holds neither the stored stream nor a decrypted copy of it.
TEST(DocumentInfoPDF, AnEncryptedObjectStreamIsReadPieceByPiece) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("python3:pikepdf");
  TTempDir dir;
  for (const std::string encryption : {"R=4", "R=6"}) {
    std::string error;
    const std::string data =
        MadeByPython(dir,
                     "import sys, random, pikepdf\n"
                     "pdf = pikepdf.open(sys.argv[2])\n"
                     "rnd = random.Random(7)\n"
                     "big = pikepdf.Array([pdf.make_indirect(pikepdf.String(rnd.randbytes(1 << 20)))\n"
                     "                     for i in range(24)])\n"
                     "pdf.Root.BigData = pdf.make_indirect(big)\n"
                     "pdf.docinfo['/Title'] = 'Encrypted title'\n"
                     "pdf.docinfo['/Author'] = 'Owner only'\n"
                     "pdf.save(sys.argv[1], object_stream_mode=pikepdf.ObjectStreamMode.generate,\n"
                     "         encryption=pikepdf.Encryption(owner='secret', user='', " + encryption + "))\n",
                     error);
    ASSERT_GT(data.size(), 24u << 20) << encryption << ": " << error;
    const std::string p = dir.Write("encrypted.pdf", data);
    // The stream is as large as the file: holding it (or its decrypted copy)
    // would grow the peak by that much. Measured in a child, the memory that
    // this process's reads freed given back first.
    const TChildCost cost = ChildCost(
        [&] {
          TDocumentInfoPDF child;
          child.ReadFromFile(p);
        },
        60);
    ASSERT_TRUE(cost.Finished) << encryption;
    std::printf("[ figures  ] %s, %zu bytes: %.3f s of CPU, the peak grew by %.0f bytes\n", encryption.c_str(),
                data.size(), cost.CpuSeconds, cost.GrewBytes);
    if (!kAddressSanitizer) {
      EXPECT_LT(cost.GrewBytes, double(data.size()) / 4) << encryption;
    }
    ExpectAsPdfinfo(p, encryption);
    TDocumentInfoPDF pdf;
    EXPECT_TRUE(pdf.ReadFromFile(p));
    ASSERT_TRUE(pdf.Encrypted() && pdf.StringsDecrypted()) << encryption;
    ASSERT_NE(pdf.CompressedObjects().count(pdf.InfoObjectNumber()), 0u) << encryption << ": /Info in an object stream";
    EXPECT_EQ(pdf.MetaTitle(), "Encrypted title") << encryption;
  }
}
