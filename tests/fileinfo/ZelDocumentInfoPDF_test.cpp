// PDF reader: cross-reference tables and streams, objects, /Info, XMP and the
// page count, on small PDFs built byte by byte with real offsets.
#include "ZelDocumentInfoPDF.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <openssl/evp.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CpuTime.h"
#include "FileInfoTestUtil.h"
#include "Judges.h"
#include "PDFBuilder.h"
#include "PDFJudges.h"
#include "PlatformFiles.h"
#include "RunCommand.h"
#include "Sanitizers.h"
#include "ZelDocumentInfo.h"

namespace {

using fitest::TTempDir;
using namespace std::string_literals;

using pdfbuild::BE;
using pdfbuild::Deflate;
using pdfbuild::DeflateRepeated;
using pdfbuild::TPDFBuilder;
using pdfjudge::ExpectReadAsPdfinfoReads;
using pdfjudge::FileBytes;
using pdfjudge::Pdfinfo;
using pdfjudge::PdfinfoValue;
using pdfjudge::Qpdf;
using pdfjudge::TPdfinfoView;

// Writes and reads the file; the result says whether its pages were counted
// (many of these files have none, their structure is what is read).
std::string Read(TTempDir& dir, const std::string& bytes, TDocumentInfoPDF& pdf) {
  const std::string p = dir.Write("t.pdf", bytes);
  const bool counted = pdf.ReadFromFile(p);
  EXPECT_EQ(counted, pdf.PageCount() > 0);
  return p;
}

// The offset recorded for each object number that a section filled.
std::map<int, int64_t> Entries(const TDocumentInfoPDF& pdf) {
  std::map<int, int64_t> m;
  for (size_t i = 0; i < pdf.XRefTable().size(); ++i)
    if (pdf.XRefTable()[i].Used) m[int(i)] = pdf.XRefTable()[i].Offset;
  return m;
}

const std::string kInfo = "<< /Title (Hello) /Author (Ann) /Creator (Writer) /Producer (Maker 1.0) "
                          "/CreationDate (D:20240102030405+01'00') /ModDate (D:2023) >>";

TEST(DocumentInfoPDF, ClassicTableSubsectionsAndInfo) {
  TTempDir dir;
  TPDFBuilder b;
  b.Obj(5, "<< /Type /Catalog /Pages 6 0 R >>");
  b.Obj(6, "<< /Type /Pages /Kids [7 0 R] /Count 1 >>");
  b.Obj(7, "<< /Type /Page /Parent 6 0 R >>");
  b.Obj(1, kInfo);
  // Object 0 alone, then 5 and 6; 7 and 1 are unreachable through this table
  // except that the second subsection starts at 1 below.
  const int64_t x = b.Table({{0, {-1}}, {5, {5, 6}}, {1, {1}}}, "<< /Size 8 /Root 5 0 R /Info 1 0 R >>");
  b.Tail(x);
  TDocumentInfoPDF pdf;
  Read(dir, b.Data(), pdf);
  const auto e = Entries(pdf);
  EXPECT_EQ(e.count(0), 1u);
  EXPECT_EQ(e.at(5), b.OffsetOf(5));
  EXPECT_EQ(e.at(6), b.OffsetOf(6));
  EXPECT_EQ(e.at(1), b.OffsetOf(1));
  EXPECT_EQ(e.size(), 4u);
  EXPECT_EQ(pdf.RootObjectNumber(), 5);
  EXPECT_EQ(pdf.InfoObjectNumber(), 1);
  EXPECT_EQ(pdf.PagesObjectNumber(), 6);
  EXPECT_EQ(pdf.PageCount(), 1);
  EXPECT_EQ(pdf.PDFVersion(), "1.4");
  EXPECT_EQ(pdf.MetaTitle(), "Hello");
  EXPECT_EQ(pdf.MetaAuthor(), "Ann");
  EXPECT_EQ(pdf.MetaApplication(), "Writer");
  EXPECT_EQ(pdf.MetaCreatedWith(), "Maker 1.0");
  EXPECT_EQ(pdf.MetaCreated(), "2024-01-02 03:04:05");
  EXPECT_EQ(pdf.MetaModified(), "2023-00-00 00:00:00");  // a year alone
  EXPECT_EQ(pdf.FileName(), dir.Path("t.pdf"));
}

TEST(DocumentInfoPDF, BadEntryLineKeepsNumberAndIncrementalUpdateWins) {
  TTempDir dir;
  TPDFBuilder b;
  b.Obj(1, "<< /Type /Catalog >>");
  b.Obj(2, "<< /Title (Old) >>");
  const int64_t off3 = b.Obj(3, "<< /Title (Other) >>");
  // "abcdefghij" is no offset: the line is passed over and object 2 takes the next line.
  const int64_t x1 = b.Size();
  b.Raw("xref\n0 4\n0000000000 65535 f \n" + TPDFBuilder::Off10(b.OffsetOf(1)) +
        " 00000 n \nabcdefghij 00000 n \n" + TPDFBuilder::Off10(b.OffsetOf(2)) + " 00000 n \n" +
        TPDFBuilder::Off10(b.OffsetOf(3)) + " 00000 n \ntrailer\n<< /Size 4 /Root 1 0 R /Info 2 0 R >>\n");
  b.Tail(x1);
  // The update redefines object 2 and names object 3 as /Info.
  b.Obj(2, "<< /Title (New) >>");
  const int64_t x2 = b.Table({{2, {2}}}, "<< /Size 4 /Root 1 0 R /Info 3 0 R /Prev " + std::to_string(x1) + " >>");
  b.Tail(x2);
  TDocumentInfoPDF pdf;
  Read(dir, b.Data(), pdf);
  const auto e = Entries(pdf);
  EXPECT_EQ(e.at(2), b.OffsetOf(2));  // the newer offset
  EXPECT_EQ(pdf.InfoObjectNumber(), 3);
  EXPECT_EQ(e.at(3), off3);           // the bad line used up no number
  EXPECT_EQ(pdf.MetaTitle(), "Other");  // /Info 3 of the newer trailer
}

TEST(DocumentInfoPDF, PrevLoopEnds) {
  TTempDir dir;
  TPDFBuilder b;
  b.Obj(1, "<< /Type /Catalog >>");
  const int64_t x = b.Size();
  b.Raw("xref\n0 2\n0000000000 65535 f \n" + TPDFBuilder::Off10(b.OffsetOf(1)) +
        " 00000 n \ntrailer\n<< /Root 1 0 R /Prev " + std::to_string(x) + " >>\n");
  b.Tail(x);
  TDocumentInfoPDF pdf;
  Read(dir, b.Data(), pdf);
  EXPECT_EQ(pdf.RootObjectNumber(), 1);
}

// Appends a cross-reference stream object of the deflated rows, with the given
// dictionary keys, a /Length (LengthText "" for the real one, "-" for none) and
// the PNG predictor's parameters when asked, and the tail that names it.
std::string XRefStreamTail(TPDFBuilder& b, int number, const std::string& keys, const std::string& raw,
                           bool predictor, const std::string& lengthText, const std::string& eol = "\n") {
  const std::string z = Deflate(raw);
  const int64_t at = b.Size();
  std::string dict = "<< /Type /XRef " + keys;
  if (lengthText != "-") dict += lengthText.empty() ? " /Length " + std::to_string(z.size()) : " " + lengthText;
  dict += predictor ? " /DecodeParms << /Columns 4 /Predictor 12 >> >>" : " >>";
  b.Raw(std::to_string(number) + " 0 obj\n" + dict + "\nstream" + eol + z + eol + "endstream\nendobj\n");
  b.Tail(at);
  return b.Data();
}

// A cross-reference stream with W 1 2 1 and rows of types 1, 2 and 1.
std::string XRefStreamPDF(const std::string& extraDict, bool predictor, bool withLength = true,
                          const std::string& lengthText = "") {
  TPDFBuilder b("%PDF-1.5\n");
  b.Obj(10, "<< /Type /Catalog >>");
  b.Obj(12, "<< /Title (Streamed) >>");
  std::vector<std::string> rows = {"\x01" + BE(uint32_t(b.OffsetOf(10)), 2) + "\x00"s,
                                   "\x02" + BE(5, 2) + "\x00"s,
                                   "\x01" + BE(uint32_t(b.OffsetOf(12)), 2) + "\x00"s};
  std::string raw, prev(4, '\0');
  for (const std::string& r : rows) {
    std::string line(1, predictor ? '\x02' : '\x02');
    for (int i = 0; i < 4; ++i) line += predictor ? char(uint8_t(r[i]) - uint8_t(prev[i])) : r[i];
    prev = r;
    raw += line;
  }
  return XRefStreamTail(b, 20, "/W [1 2 1] /Index [10 3] /Root 10 0 R /Info 12 0 R " + extraDict, raw, predictor,
                        withLength ? lengthText : "-", "\r\n");
}
TEST(DocumentInfoPDF, XRefStreamPredictorAndIndex) {
  TTempDir dir;
  TDocumentInfoPDF pdf;
  Read(dir, XRefStreamPDF("", true), pdf);
  const auto e = Entries(pdf);
  EXPECT_EQ(e.count(10), 1u);
  EXPECT_EQ(e.count(11), 0u);  // type 2: no entry, number still advanced
  EXPECT_EQ(e.count(12), 1u);
  EXPECT_EQ(e.count(20), 1u);  // the stream's own object
  EXPECT_EQ(pdf.XRefTable()[10].EntryType, 'x');
  EXPECT_EQ(pdf.XRefTable()[20].EntryType, 'n');
  EXPECT_EQ(pdf.MetaTitle(), "Streamed");
  EXPECT_EQ(pdf.PDFVersion(), "1.5");
}

TEST(DocumentInfoPDF, XRefStreamWithoutPredictorOrLengthAddsNothing) {
  TTempDir dir;
  for (const auto& [predictor, withLength] : {std::pair{false, true}, std::pair{true, false}}) {
    TDocumentInfoPDF pdf;
    Read(dir, XRefStreamPDF("", predictor, withLength), pdf);
    const auto e = Entries(pdf);
    EXPECT_EQ(e.size(), 1u) << predictor << withLength;  // only the stream's own object
    EXPECT_EQ(pdf.MetaTitle(), "");
  }
}

TEST(DocumentInfoPDF, LengthAsReferenceAndPastTheEnd) {
  TTempDir dir;
  TDocumentInfoPDF pdf;
  // "/Length 9 0 R": 9 is taken as the length, which is too short to inflate.
  Read(dir, XRefStreamPDF("", true, true, "/Length 9 0 R"), pdf);
  EXPECT_EQ(Entries(pdf).count(10), 0u);
  // A length past the end of the file ends the reading of the structure: the
  // file reads as other broken ones, its pages not counted, and nothing raises.
  const std::string p = dir.Write("t.pdf", XRefStreamPDF("", true, true, "/Length 999999"));
  TDocumentInfoPDF pdf2;
  bool counted = true;
  EXPECT_NO_THROW(counted = pdf2.ReadFromFile(p));
  EXPECT_FALSE(counted);
  EXPECT_EQ(pdf2.PageCount(), 0);
  EXPECT_EQ(pdf2.MetaTitle(), "");
}

TEST(DocumentInfoPDF, HostileXRefStreams) {
  TTempDir dir;
  // A deflate bomb: 100 MiB of zeros in a few hundred kilobytes.
  std::string zeros(100u << 20, '\0');
  const std::string bomb = Deflate(zeros);
  zeros.clear();
  zeros.shrink_to_fit();
  std::string d = "%PDF-1.5\n";
  const int64_t at = d.size();
  d += "1 0 obj\n<< /Type /XRef /W [1 2 1] /Length " + std::to_string(bomb.size()) +
       " /Index [0 2147483647 5 2147483647] /DecodeParms << /Predictor 12 >> >>\nstream\n" + bomb +
       "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  TDocumentInfoPDF pdf;
  // No dearer than a few passes over what the stream inflates to: the rows the index
  // asks for are not made up beyond the stream.
  EXPECT_TRUE(CpuWithin(5, [&] { Read(dir, d, pdf); }, [&] {
    std::string out(100u << 20, '\0');
    uLongf n = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bomb.data()), bomb.size());
  }));
  // Its rows (all free) fill the table no further than its bound, and none
  // of them is an object: the stream's own entry alone is in use.
  EXPECT_LE(int64_t(pdf.XRefTable().size()),
            TDocumentInfoPDF::TableNumbersBase + int64_t(d.size()) / TDocumentInfoPDF::FileBytesPerTableNumber);
  for (size_t n = 0; n < pdf.XRefTable().size(); ++n)
    if (pdf.XRefTable()[n].Used && n != 1) {
      EXPECT_EQ(pdf.XRefTable()[n].EntryType, 'f') << n;
    }
}

// An object without "endobj" is its value: the dictionary, where it ends
// before the file does, as pdfinfo reads it. "startxref" is found as far from
// the end as the search goes back, and not beyond.
TEST(DocumentInfoPDF, ObjectWithoutEndobjAndStartxrefAsFarAsTheSearchGoes) {
  TTempDir dir;
  TPDFBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 3 0 R >>");
  b.Obj(3, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  b.Obj(4, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] >>");
  const int64_t infoAt = b.Size();
  b.Raw("2 0 obj\n<< /Title (Tail) >>\n");  // no endobj
  const int64_t x = b.Size();
  b.Raw("xref\n0 5\n0000000000 65535 f \n" + TPDFBuilder::Off10(b.OffsetOf(1)) + " 00000 n \n" +
        TPDFBuilder::Off10(infoAt) + " 00000 n \n" + TPDFBuilder::Off10(b.OffsetOf(3)) + " 00000 n \n" +
        TPDFBuilder::Off10(b.OffsetOf(4)) + " 00000 n \ntrailer\n<< /Size 5 /Root 1 0 R /Info 2 0 R >>\n");
  b.Tail(x);
  TDocumentInfoPDF pdf;
  const std::string p = Read(dir, b.Data(), pdf);
  TFileReadStream s(p);
  EXPECT_EQ(pdf.ObjectText(s, 2), "<< /Title (Tail) >>");
  EXPECT_EQ(pdf.ObjectText(s, 1), "<< /Type /Catalog /Pages 3 0 R >>");
  EXPECT_EQ(pdf.MetaTitle(), "Tail");
  EXPECT_EQ(pdf.PageCount(), 1);
  REQUIRE_JUDGE("pdfinfo");
  std::string out;
  RunCommand("pdfinfo '" + p + "' 2>/dev/null | sed -n 's/^Title: *//p'", &out);
  EXPECT_EQ(out, "Tail\n");
  // Garbage after "%%EOF": "startxref" 1,025 bytes from the end is found, and
  // so it is StartXRefSearchLimit bytes from the end, not a byte further.
  const size_t fromEnd = b.Data().size() - b.Data().rfind("startxref");
  const size_t limit = size_t(TDocumentInfoPDF::StartXRefSearchLimit);
  for (const size_t distance : {size_t(1024), size_t(1025), size_t(5000), limit, limit + 1}) {
    TDocumentInfoPDF pdf2;
    Read(dir, b.Data() + std::string(distance - fromEnd, ' '), pdf2);
    EXPECT_EQ(pdf2.PDFVersion(), "1.4");
    EXPECT_EQ(pdf2.XRefTable().empty(), distance > limit) << distance;
    EXPECT_EQ(pdf2.RootObjectNumber(), distance > limit ? 0 : 1) << distance;
  }
}

TEST(DocumentInfoPDF, ShortFileAndPageCount) {
  TTempDir dir;
  struct Case {
    std::string bytes;
    int pages;
  } cases[] = {
      {"%PDF-1.4 /Type /Page /Type/Page ", 2},   // 34 bytes or fewer: counted, no version
      {"/Type /Pages /Type/Page\n/Type    /Page\n/Type\n/Page>>/Type /Page", 2},
      {"/Type /PageLabels x /Type /Page", 0},    // letter after; last five bytes
  };
  for (const Case& c : cases) {
    TDocumentInfoPDF pdf;
    Read(dir, c.bytes, pdf);
    EXPECT_EQ(pdf.PageCount(), c.pages) << c.bytes;
    EXPECT_EQ(pdf.PDFVersion(), "") << c.bytes;
  }
  // Across the 1 MiB block border.
  for (size_t cut : {size_t(1 << 20) - 3, size_t(1 << 20) - 8, size_t(1 << 20) + 1}) {
    std::string big(cut, 'a');
    big += "/Type /Page ";
    big += std::string(100, 'b');
    TDocumentInfoPDF pdf(std::string(), false);
    Read(dir, big, pdf);
    EXPECT_EQ(pdf.PageCount(), 1) << cut;
  }
  TDocumentInfoPDF missing;
  EXPECT_FALSE(missing.ReadFromFile(dir.Path("none.pdf")));
}

TEST(DocumentInfoPDF, InfoStrings) {
  struct Case {
    std::string dict;
    std::string title;
  } cases[] = {
      {"<< /Title <FEFF00480069> >>", "Hi"},               // the byte-order mark is no text
      {"<< /Title <FFFE48006900> >>", "Hi"},
      {"<< /Title <EFBBBF4869> >>", "Hi"},
      {"<< /Title (a\\101b) >>", "aAb"},                  // octal escape
      {"<< /Title (\\376\\377\\000H\\000i) >>", "Hi"},     // UTF-16 in a literal string
      {"<< /Title (\xFE\xFF\\000\xE9) >>", "\xC3\xA9"},
      {"<< /Title (a\\nb\\\\c\\\nd) >>", "a\nb\\cd"},       // escapes and a continued line
      {"<< /Title (a (b) c) /Author (A) >>", "a (b) c"},  // balanced parentheses need no escape
      {"<< /Title (x > y) >>", "x > y"},
      {"<< /Title (e\\\\) /Author (A) >>", "e\\"},        // an escaped backslash before the end
      {"<< /Title <E9> >>", "\xC3\xA9"},                   // no mark: PDFDocEncoding, here as ISO-8859-1
      {"<< /Title <48 69> >>", "Hi"},                     // blanks between hex digits
      {"<< /Title (caf\xE9) >>", "caf\xC3\xA9"},          // raw 0xE9 is U+00E9 there too
      {"<< /Title (x \\(y\\)) >>", "x (y)"},
      {"<< /Trapped /False /Title (T) /Author (A) >>", "T"},  // a name's value ends at the next key
      {"<< /Count 3 /Title (T) >>", "T"},                     // so does a number's
      {"<< /Title <48692> >>", "Hi "},
      // PDFDocEncoding where it differs from ISO-8859-1: accents, signs and
      // letters, the euro sign; its three undefined bytes give U+FFFD.
      {"<< /Title <18191A1B1C1D1E1F> >>", "˘ˇˆ˙˝˛˚˜"},
      {"<< /Title <808182838485868788898A8B8C8D8E8F> >>", "•†‡…—–ƒ⁄‹›−‰„“”‘"},
      {"<< /Title <909192939495969798999A9B9C9D9EA0> >>", "’‚™ﬁﬂŁŒŠŸŽıłœšž€"},
      {"<< /Title (\x80\x84\x8D\x8E) >>", "•—“”"},
      {"<< /Title <417F429F43AD44> >>", "A\uFFFDB\uFFFDC\uFFFDD"},
      {"<< /Title <17A1ACAEFF> >>", "\x17¡¬®ÿ"},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    TPDFBuilder b;
    b.Obj(1, "<< /Type /Catalog >>");
    b.Obj(2, c.dict);
    const int64_t x = b.Table({{0, {-1, 1, 2}}}, "<< /Root 1 0 R /Info 2 0 R >>");
    b.Tail(x);
    TDocumentInfoPDF pdf;
    Read(dir, b.Data(), pdf);
    EXPECT_EQ(pdf.MetaTitle(), c.title) << c.dict;
    EXPECT_EQ(pdf.MetaCreated(), "0000-00-00 00:00:00") << c.dict;
  }
  std::string r;
  TDocumentInfoPDF::PDFDateToText("D:2021", r);
  EXPECT_EQ(r, "2021-00-00 00:00:00");
  TDocumentInfoPDF::PDFDateToText("D:20x1", r);
  EXPECT_EQ(r, "");
}

TEST(DocumentInfoPDF, XMPFillsWhatInfoLacks) {
  TTempDir dir;
  TPDFBuilder b;
  const std::string xmp =
      "<x:xmpmeta><rdf:RDF><rdf:Description><dc:title><rdf:Alt><rdf:li>XMP title</rdf:li></rdf:Alt>"
      "</dc:title><xmp:CreateDate>2020-05-06T07:08:09+02:00</xmp:CreateDate>"
      "<xmp:ModifyDate>2021-01-02</xmp:ModifyDate><pdf:Producer>P</pdf:Producer>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  b.Obj(1, "<< /Type /Catalog /Metadata 3 0 R /Pages 4 0 R >>");
  b.Obj(2, "<< /Author (A) /Producer (Info producer) >>");
  b.Obj(3, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" +
               xmp + "\nendstream");
  const int64_t x = b.Table({{0, {-1, 1, 2, 3}}}, "<< /Root 1 0 R /Info 2 0 R >>");
  b.Tail(x);
  TDocumentInfoPDF pdf;
  Read(dir, b.Data(), pdf);
  EXPECT_EQ(pdf.MetadataObjectNumber(), 3);
  EXPECT_EQ(pdf.MetaTitle(), "XMP title");
  EXPECT_EQ(pdf.MetaAuthor(), "A");
  EXPECT_EQ(pdf.MetaCreatedWith(), "Info producer");
  EXPECT_EQ(pdf.MetaCreated(), "2020-05-06 07:08:09");
  EXPECT_EQ(pdf.MetaModified(), "2021-01-02");
  EXPECT_GT(pdf.GetMetaCreatedAsDateTime(), 0);
}

TEST(DocumentInfoPDF, NoStartxrefInLargeFileIsQuick) {
  TTempDir dir;
  std::string d = "%PDF-1.4\n";
  d += std::string(50u << 20, 'x');
  d += "\nstartxref\n9\n%%EOF\n";  // points at a section with no keyword until the tail
  TDocumentInfoPDF pdf;
  // As dear as writing the file and a pass over it, not a search from every place.
  EXPECT_TRUE(CpuWithin(5, [&] { Read(dir, d, pdf); }, [&] {
    std::ifstream in(dir.Write("plain.pdf", d), std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back.find("trailer"), std::string::npos);
  }));
  EXPECT_TRUE(pdf.XRefTable().empty());
}

}  // namespace

namespace {

// Classic sections chained by /Prev, newest last, with no "startxref" between
// them: each section's text used to run on to the end of the file.
std::string ChainedSections(size_t target, int& sections) {
  std::string d = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const int64_t catalog = 9;
  int64_t prev = 0;
  sections = 0;
  while (d.size() + 200 < target) {
    const int64_t at = static_cast<int64_t>(d.size());
    // Every section names object 1 again; the newest entry wins.
    d += "xref\n0 2\n0000000000 65535 f \n" + TPDFBuilder::Off10(catalog) + " 00000 n \ntrailer\n<< /Size 2";
    if (prev > 0) d += " /Prev " + std::to_string(prev);
    d += sections == 0 ? " /Root 1 0 R >>\n" : " >>\n";
    prev = at;
    ++sections;
  }
  d += "startxref\n" + std::to_string(prev) + "\n%%EOF\n";
  return d;
}

}  // namespace

TEST(DocumentInfoPDF, ChainedSectionsAreReadInTimeProportionalToTheFile) {
  TTempDir dir;
  int sections = 0;
  const std::string d = ChainedSections(1u << 20, sections);
  ASSERT_GT(sections, 10000);
  // A few hundred sections are all read: the walk is bounded, not cut short.
  const std::string small = ChainedSections(40000, sections);
  ASSERT_GT(sections, 400);
  TDocumentInfoPDF pdf;
  // No dearer than reading the small file as often as it fits into the large one (reading
  // each section to the end of the file took 35 s and more here).
  EXPECT_TRUE(CpuWithin(4, [&] { Read(dir, d, pdf); }, [&] {
    for (size_t n = 0; n < d.size() / small.size(); ++n) {
      TDocumentInfoPDF part;
      Read(dir, small, part);
    }
  }));
  EXPECT_EQ(Entries(pdf).count(1), 1u);
  TDocumentInfoPDF pdf2;
  Read(dir, small, pdf2);
  EXPECT_EQ(pdf2.RootObjectNumber(), 1);  // named only by the oldest section
}

// Table sections nested in one another: each stands in a string of the trailer dictionary
// of the one before, whose own /Prev follows that string, so that the text of every section
// runs on to the end of the first one's trailer and the sections' texts together come to a
// thousand times the file. Each section names an object of its own. The walk reads the
// newest sections as far as its budget pays for their text, not the whole chain.
TEST(DocumentInfoPDF, NestedSectionsAreReadAsFarAsTheWalksBudgetPaysForTheirText) {
  TTempDir dir;
  constexpr int kCount = 3000, kFirst = 10;
  std::string d = "%PDF-1.4\n";
  // Where each section's keyword stands, and where its trailer dictionary ends.
  std::vector<size_t> at(kCount), end(kCount);
  for (int k = 0; k < kCount; ++k) {
    at[size_t(k)] = d.size();
    d += "xref\n" + std::to_string(kFirst + k) + " 1\n" + TPDFBuilder::Off10(9) + " 00000 n \ntrailer\n<< /Size " +
         std::to_string(kFirst + kCount) + (k + 1 < kCount ? " /A (\n" : " >>");
  }
  end.back() = d.size();
  for (int k = kCount - 2; k >= 0; --k) {
    d += ") /Prev " + std::to_string(at[size_t(k) + 1]) + " >>";
    end[size_t(k)] = d.size();
  }
  d += "\nstartxref\n" + std::to_string(at[0]) + "\n%%EOF\n";
  int64_t all = 0;
  for (int k = 0; k < kCount; ++k) all += int64_t(end[size_t(k)] - at[size_t(k)]);
  ASSERT_GT(all, 1000 * int64_t(d.size()));
  const int64_t budget = TDocumentInfoPDF::XRefBytesBase + TDocumentInfoPDF::XRefBytesPerFileByte * int64_t(d.size());
  TDocumentInfoPDF pdf;
  Read(dir, d, pdf);
  const auto e = Entries(pdf);
  int read = 0;
  while (read < kCount && e.count(kFirst + read)) ++read;
  ASSERT_GE(read, 1);
  ASSERT_LT(read, kCount) << "the whole chain was read";
  EXPECT_EQ(e.upper_bound(kFirst + read), e.end()) << "a section beyond the first " << read << " was read";
  // Every section read found budget left; the one after the last read would have found none.
  int64_t paid = 0;
  for (int k = 0; k < read; ++k) {
    EXPECT_LT(paid, budget) << k;
    paid += int64_t(end[size_t(k)] - at[size_t(k)]);
  }
  EXPECT_GE(paid + int64_t(end[size_t(read)] - at[size_t(read)]), budget);
}

// Objects inside an object stream, located by a cross-reference stream with
// the given /DecodeParms (empty: no predictor, rows without a filter byte).
std::string ObjectStreamPDF(bool png) {
  const std::string inner1 = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string inner2 = "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 >>";
  const std::string inner3 = "<< /Title <FEFF004F0053> /Author (In (a) stream) >>";
  std::string body = inner1 + "\n", header;
  header = "1 0 2 " + std::to_string(body.size()) + " ";
  body += inner2 + "\n";
  header += "3 " + std::to_string(body.size()) + "\n";
  body += inner3;
  const std::string packed = Deflate(header + body);
  TPDFBuilder b("%PDF-1.5\n");
  b.Obj(4, "<< /Type /ObjStm /N 3 /First " + std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
               std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
  // Rows for objects 0 to 4: free, three in stream 4, stream 4 itself.
  std::vector<std::string> rows = {"\x00"s + BE(0, 2) + "\xFF", "\x02"s + BE(4, 2) + "\x00"s,
                                   "\x02"s + BE(4, 2) + "\x01", "\x02"s + BE(4, 2) + "\x02",
                                   "\x01"s + BE(uint32_t(b.OffsetOf(4)), 2) + "\x00"s};
  // PNG rows take the five filters in turn: None, Sub, Up, Average, Paeth.
  std::string raw, prev(4, '\0');
  int filter = 0;
  for (const std::string& r : rows) {
    if (png) {
      raw += char(filter);
      for (int i = 0; i < 4; ++i) {
        const int a = i > 0 ? uint8_t(r[i - 1]) : 0, b = uint8_t(prev[i]), c = i > 0 ? uint8_t(prev[i - 1]) : 0;
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        const int pred[5] = {0, a, b, (a + b) / 2, (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c)};
        raw += char(uint8_t(r[i]) - pred[filter]);
      }
      filter = (filter + 1) % 5;
    } else {
      raw += r;
    }
    prev = r;
  }
  return XRefStreamTail(b, 5, "/Size 6 /W [1 2 1] /Root 1 0 R /Info 3 0 R /Filter /FlateDecode", raw, png, "");
}

TEST(DocumentInfoPDF, ObjectsInsideObjectStreams) {
  TTempDir dir;
  for (bool png : {true, false}) {
    TDocumentInfoPDF pdf;
    Read(dir, ObjectStreamPDF(png), pdf);
    EXPECT_EQ(pdf.CompressedObjects().size(), 3u) << png;
    EXPECT_EQ(pdf.MetaTitle(), "OS") << png;
    EXPECT_EQ(pdf.MetaAuthor(), "In (a) stream") << png;
    EXPECT_EQ(pdf.PagesObjectNumber(), 2) << png;
    EXPECT_EQ(pdf.PageCount(), 2) << png;  // no page object is outside the stream
    // The page count alone comes from the page tree as well.
    TDocumentInfoPDF count(std::string(), false);
    Read(dir, ObjectStreamPDF(png), count);
    EXPECT_EQ(count.PageCount(), 2) << png;
    EXPECT_EQ(count.MetaTitle(), "") << png;
  }
}

// A hybrid file, as some word processors write it: the classic table lists the
// objects at offsets, and the stream its trailer names (/XRefStm) lists those
// inside the object stream.
TEST(DocumentInfoPDF, HybridFileReadsTheStreamBesideTheTable) {
  const std::string pages = "<< /Type /Pages /Kids [] /Count 3 >>", info = "<< /Title (Hybrid) >>";
  const std::string header = "2 0 3 " + std::to_string(pages.size() + 1) + "\n";
  const std::string packed = Deflate(header + pages + "\n" + info);
  TPDFBuilder b("%PDF-1.5\n");
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(4, "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
               std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
  const std::string rows = Deflate("\x02"s + BE(4, 2) + "\x00"s + "\x02"s + BE(4, 2) + "\x01");
  b.Obj(5, "<< /Type /XRef /Size 6 /W [1 2 1] /Index [2 2] /Filter /FlateDecode /Length " +
               std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream");
  const int64_t x = b.Table({{0, {-1, 1}}, {4, {4, 5}}},
                            "<< /Size 6 /Root 1 0 R /Info 3 0 R /XRefStm " + std::to_string(b.OffsetOf(5)) + " >>");
  b.Tail(x);
  TTempDir dir;
  TDocumentInfoPDF pdf;
  Read(dir, b.Data(), pdf);
  EXPECT_EQ(pdf.CompressedObjects().size(), 2u);
  EXPECT_EQ(pdf.MetaTitle(), "Hybrid");
  EXPECT_EQ(pdf.PageCount(), 3);
}

namespace {

// A PDF of the given size whose page tree lies before a content stream of
// zeros that the file system keeps as a hole, with its table at the end.
std::string SparsePDF(TTempDir& dir, int64_t size, int pages) {
  TPDFBuilder b;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    b.Obj(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(3 + pages) +
                     " 0 R >>");
  b.Obj(4 + pages, "<< /Title (Sparse) >>");
  const int content = 3 + pages;
  const int64_t contentAt = b.Size();
  const int64_t hole = size - b.Size() - 200 - 20 * (pages + 5);
  const std::string head = b.Data() + std::to_string(content) + " 0 obj\n<< /Length " + std::to_string(hole) +
                           " >>\nstream\n";
  const int64_t tailAt = static_cast<int64_t>(head.size()) + hole;
  std::string tail = "\nendstream\nendobj\n";
  const int64_t x = tailAt + static_cast<int64_t>(tail.size());
  tail += "xref\n0 " + std::to_string(pages + 5) + "\n0000000000 65535 f \n";
  for (int n = 1; n < pages + 5; ++n)
    tail += TPDFBuilder::Off10(n == content ? contentAt : b.OffsetOf(n)) + " 00000 n \n";
  tail += "trailer\n<< /Size " + std::to_string(pages + 5) + " /Root 1 0 R /Info " + std::to_string(4 + pages) +
          " 0 R >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
  const std::string p = dir.Path("sparse.pdf");
  std::ofstream out(p, std::ios::binary);
  out.write(head.data(), std::streamsize(head.size()));
  out.seekp(tailAt);
  out.write(tail.data(), std::streamsize(tail.size()));
  return p;
}

}  // namespace

// Where the catalog leads to a page tree with /Count, the page count comes from
// there: only the table, the trailer, the catalog and the tree's root are read,
// not the gigabyte of page content. pdfinfo judges the count.
TEST(DocumentInfoPDF, PageCountOfALargeFileReadsOnlyItsStructure) {
  TTempDir dir;
  const int64_t size = 1ll << 30;
  const std::string p = SparsePDF(dir, size, 3);
  ASSERT_GT(std::filesystem::file_size(p), uint64_t(size) - 4096);
  ASSERT_GE(ProcessBytesRead(), 0) << "the kernel does not count the bytes read";
  const auto bytesRead = [&](const auto& read) {
    const int64_t before = ProcessBytesRead();
    read();
    return ProcessBytesRead() - before;
  };
  TDocumentInfoPDF count(std::string(), false), full;
  TDocumentInfo info;
  const int64_t forCount = bytesRead([&] { count.ReadFromFile(p); });
  const int64_t forAll = bytesRead([&] { full.ReadFromFile(p); });
  const int64_t forInfo = bytesRead([&] { info.ReadFromFile(p); });
  EXPECT_LT(forCount, 64 * 1024);
  EXPECT_LT(forAll, 64 * 1024);
  EXPECT_LT(forInfo, 64 * 1024);
  EXPECT_EQ(full.MetaTitle(), "Sparse");
  EXPECT_EQ(info.MetaTitle(), "Sparse");
  EXPECT_EQ(count.PageCount(), full.PageCount());
  EXPECT_EQ(info.PageCount(), full.PageCount());
  REQUIRE_JUDGE("pdfinfo");
  std::string out;
  RunCommand("pdfinfo '" + p + "' 2>/dev/null | sed -n 's/^Pages: *//p'", &out);
  EXPECT_EQ(std::to_string(full.PageCount()) + "\n", out);
}

namespace {

using pdfbuild::kShapeAuthor;
using pdfbuild::kShapeTitle;
using pdfbuild::LayoutPDF;
using pdfbuild::TLayout;
using pdfbuild::UpdatedPDF;

struct TShapeCase {
  std::string What;
  TPDFBuilder (*Make)(int64_t Hole);
};

// Writes each case's file with each hole and reads it three ways: the page
// count alone, with the information, and through the document facade. Each
// read keeps to the file's structure (below 64 KiB, not the hole) and gives
// the title, author and page count that pdfinfo gives. A hole of 0 writes the
// file without one, which qpdf must find sound as it stands (no table
// reconstructed), so that pdfinfo's agreement is not that of a repair.
void ExpectShapesReadAsPdfinfoDoes(const std::vector<TShapeCase>& Cases, const std::vector<int64_t>& Holes) {
  TTempDir dir;
  ASSERT_GE(ProcessBytesRead(), 0) << "the kernel does not count the bytes read";
  const auto bytesRead = [&](const auto& read) {
    const int64_t before = ProcessBytesRead();
    read();
    return ProcessBytesRead() - before;
  };
  for (const TShapeCase& c : Cases)
    for (const int64_t hole : Holes) {
      const std::string what = c.What + ", hole of " + std::to_string(hole) + " bytes";
      const std::string p = c.Make(hole).WriteSparse(dir.Path("shape.pdf"));
      ASSERT_GT(int64_t(std::filesystem::file_size(p)), hole) << what;
      TDocumentInfoPDF count(std::string(), false), full;
      TDocumentInfo info;
      const int64_t forCount = bytesRead([&] { count.ReadFromFile(p); });
      const int64_t forAll = bytesRead([&] { full.ReadFromFile(p); });
      const int64_t forInfo = bytesRead([&] { info.ReadFromFile(p); });
      EXPECT_LT(forCount, 64 * 1024) << what;
      EXPECT_LT(forAll, 64 * 1024) << what;
      EXPECT_LT(forInfo, 64 * 1024) << what;
      EXPECT_EQ(full.MetaTitle(), kShapeTitle) << what;
      EXPECT_EQ(full.MetaAuthor(), kShapeAuthor) << what;
      EXPECT_EQ(info.MetaTitle(), kShapeTitle) << what;
      EXPECT_EQ(full.PageCount(), 2) << what;
      EXPECT_EQ(count.PageCount(), 2) << what;
      EXPECT_EQ(info.PageCount(), 2) << what;
      EXPECT_EQ(PdfinfoValue(p, "Title"), kShapeTitle) << what;
      EXPECT_EQ(PdfinfoValue(p, "Author"), kShapeAuthor) << what;
      EXPECT_EQ(PdfinfoValue(p, "Pages"), "2") << what;
      if (hole == 0) {
        std::string out;
        EXPECT_EQ(RunCommand("qpdf --check '" + p + "' 2>&1", &out), 0) << what << ": " << out;
        EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << what << ": " << out;
      }
    }
}

}  // namespace

// Cross-reference streams whose fields are wider than four bytes, as PDF
// allows up to eight: the offsets are read whole. A small file keeps its title
// and author; a gigabyte of that shape is read for its structure alone.
TEST(DocumentInfoPDF, WideCrossReferenceStreamFields) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("qpdf");
  ExpectShapesReadAsPdfinfoDoes(
      {
          {"W [1 5 2]", [](int64_t h) { return LayoutPDF({TLayout::Stream, {1, 5, 2}, false, false}, h); }},
          {"W [1 8 2] under the PNG Up predictor",
           [](int64_t h) { return LayoutPDF({TLayout::Stream, {1, 8, 2}, true, false}, h); }},
          {"W [0 5 2], every row of type 1",
           [](int64_t h) { return LayoutPDF({TLayout::Stream, {0, 5, 2}, false, false}, h); }},
          {"W [2 6 3], objects in an object stream",
           [](int64_t h) { return LayoutPDF({TLayout::Stream, {2, 6, 3}, true, true}, h); }},
          {"hybrid, W [1 5 2] beside the table",
           [](int64_t h) { return LayoutPDF({TLayout::Hybrid, {1, 5, 2}, false, true}, h); }},
      },
      {0, 1000000000});
}

// Files beyond 2 and 4 GiB: "startxref", the tables' offsets, four-byte
// stream fields from 2^31 on, /XRefStm and /Prev chains that cross the line.
TEST(DocumentInfoPDF, OffsetsBeyondTwoGiB) {
  REQUIRE_JUDGE("pdfinfo");
  ExpectShapesReadAsPdfinfoDoes(
      {
          {"classic table", [](int64_t h) { return LayoutPDF({TLayout::Table, {}, false, false}, h); }},
          {"hybrid, W [1 5 2]", [](int64_t h) { return LayoutPDF({TLayout::Hybrid, {1, 5, 2}, true, true}, h); }},
          {"W [1 5 2], objects in an object stream",
           [](int64_t h) { return LayoutPDF({TLayout::Stream, {1, 5, 2}, true, true}, h); }},
          {"updates in classic tables", [](int64_t h) { return UpdatedPDF(h, false); }},
          {"updates in streams, W [1 5 2]", [](int64_t h) { return UpdatedPDF(h, true); }},
          {"a cross-reference stream whose /Length runs over the hole after its data",
           [](int64_t h) { return LayoutPDF({TLayout::Stream, {1, 5, 2}, true, false, true}, h); }},
      },
      {3000000000, 5000000000});
  // Four-byte fields hold offsets up to 4 GiB, the upper half of them too.
  ExpectShapesReadAsPdfinfoDoes(
      {
          {"W [1 4 2]", [](int64_t h) { return LayoutPDF({TLayout::Stream, {1, 4, 2}, false, false}, h); }},
          {"updates in streams, W [1 4 1]", [](int64_t h) { return UpdatedPDF(h, true, {1, 4, 1}); }},
      },
      {2200000000, 4000000000});
}

// "startxref" is looked for in the last kilobyte: padding after "%%EOF" (line
// ends, NULs, the tail of a signature) up to the keyword 1,024 bytes from the
// end leaves the file's structure found.
TEST(DocumentInfoPDF, StartxrefInTheLastKilobyte) {
  REQUIRE_JUDGE("pdfinfo");
  ExpectShapesReadAsPdfinfoDoes(
      {
          {"40 bytes of line ends and NULs after a table",
           [](int64_t h) { return LayoutPDF({TLayout::Table, {}, false, false}, h, "\r\n\r\n" + std::string(36, '\0')); }},
          {"a signature's tail after a stream, startxref 1,024 bytes from the end",
           [](int64_t h) {
             return LayoutPDF({TLayout::Stream, {1, 5, 2}, true, true}, h, "\x30\x82\x05\xa1\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02\xa0\x00\r\n"s, 1024);
           }},
          {"blanks after a hybrid file, startxref 1,024 bytes from the end",
           [](int64_t h) { return LayoutPDF({TLayout::Hybrid, {1, 4, 2}, false, true}, h, " \n", 1024); }},
      },
      {0, 1000000000, 3000000000});
}

// The page tree's count against the byte search: an update that rewrites a
// page leaves its old object in the file, which the search counted again;
// pdfinfo reads the tree. A root without a usable count leaves the search.
TEST(DocumentInfoPDF, PageCountFromTheTreeOrBySearch) {
  struct Case {
    std::string root;
    bool judged;
    int searched;  // the page objects in the file, where the search counts
  } cases[] = {
      {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", true, 0},
      {"<< /Type /Pages /Kids [3 0 R 4 0 R] >>", false, 3},
      {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 9 0 R >>", false, 3},
      {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 99 >>", false, 3},  // more than the objects
      {"<< /Type /Catalog /Count 2 >>", false, 3},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    TPDFBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, c.root);
    b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    b.Obj(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    const int64_t x1 = b.Table({{0, {-1, 1, 2, 3, 4}}}, "<< /Size 5 /Root 1 0 R >>");
    b.Tail(x1);
    b.Obj(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    const int64_t x2 = b.Table({{4, {4}}}, "<< /Size 5 /Root 1 0 R /Prev " + std::to_string(x1) + " >>");
    b.Tail(x2);
    for (bool info : {false, true}) {
      TDocumentInfoPDF pdf(std::string(), info);
      const std::string p = Read(dir, b.Data(), pdf);
      if (!c.judged) {
        EXPECT_EQ(pdf.PageCount(), c.searched) << c.root;
      } else if (JudgeAtHand("pdfinfo")) {
        std::string out;
        RunCommand("pdfinfo '" + p + "' 2>/dev/null | sed -n 's/^Pages: *//p'", &out);
        EXPECT_EQ(std::to_string(pdf.PageCount()) + "\n", out) << c.root;
      }
    }
  }
}

namespace {

// The catalog inside an object stream that goes on with Total bytes of blanks.
std::string ObjectStreamBomb(size_t Total) {
  const std::string head = "1 0 ";
  const std::string packed = DeflateRepeated(head + "<< /Type /Catalog /Pages 2 0 R >> ", " ", Total);
  TPDFBuilder b("%PDF-1.5\n");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R >>");
  b.Obj(4, "<< /Type /ObjStm /N 1 /First " + std::to_string(head.size()) + " /Filter /FlateDecode /Length " +
               std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
  std::string rows = "\x00\x00\x00\x00\xFF"s + "\x02\x00\x00\x04\x00"s;
  for (int n : {2, 3, 4}) rows += "\x01"s + BE(uint32_t(b.OffsetOf(n)), 3) + "\x00"s;
  rows += "\x01"s + BE(uint32_t(b.Size()), 3) + "\x00"s;
  const std::string z = Deflate(rows);
  const int64_t x = b.Size();
  b.Raw("5 0 obj\n<< /Type /XRef /Size 6 /W [1 3 1] /Root 1 0 R /Length " + std::to_string(z.size()) +
        " >>\nstream\n" + z + "\nendstream\nendobj\n");
  b.Tail(x);
  return b.Data();
}

// An XMP packet of the title and Total bytes of empty elements.
std::string XMPBomb(size_t Total) {
  const std::string packed = DeflateRepeated("<x:xmpmeta><dc:title>T</dc:title>", "<a/>", Total);
  TPDFBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R >>");
  b.Obj(4, "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
               " >>\nstream\n" + packed + "\nendstream");
  const int64_t x = b.Table({{0, {-1, 1, 2, 3, 4}}}, "<< /Size 5 /Root 1 0 R >>");
  b.Tail(x);
  return b.Data();
}

// A file of FileSize bytes whose cross-reference stream inflates to 16 MiB of
// rows that all place objects at the catalog's offset.
std::string XRefRowsBomb(size_t FileSize) {
  const std::string packed = DeflateRepeated("", "\x01\x00\x00\x09\x00"s, (16u << 20) / 5 * 5);
  std::string d = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%";
  const size_t rest = d.size() + packed.size() + 200;
  d += std::string(FileSize > rest ? FileSize - rest : 0, ' ') + "\n";
  const int64_t x = static_cast<int64_t>(d.size());
  d += "2 0 obj\n<< /Type /XRef /W [1 3 1] /Root 1 0 R /Length " + std::to_string(packed.size()) +
       " >>\nstream\n" + packed + "\nendstream\nendobj\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
  return d;
}

}  // namespace

// Streams that inflate far beyond their file (an object stream, an XMP packet,
// a cross-reference stream whose rows would fill the table) are read as far as
// a bound in proportion to the file: no read raises the memory by more than 20
// times the file's size beyond a small allowance, and what lies within the
// bound is still read (the catalog out of the object stream, the title at the
// packet's start, the table's entries). Two sizes each.
TEST(DocumentInfoPDF, StreamsAreInflatedWithinABoundOfTheFile) {
  struct Case {
    const char* what;
    std::string (*make)(size_t);
    size_t sizes[2];
    bool (*check)(const TDocumentInfoPDF&);
  } cases[] = {
      {"object stream", ObjectStreamBomb, {16u << 20, 64u << 20},
       [](const TDocumentInfoPDF& pdf) { return pdf.RootObjectNumber() == 1 && pdf.PageCount() == 1; }},
      {"XMP packet", XMPBomb, {1u << 20, 4u << 20},
       [](const TDocumentInfoPDF& pdf) { return pdf.MetaTitle() == "T"; }},
      {"cross-reference rows", XRefRowsBomb, {256u << 10, 1u << 20},
       [](const TDocumentInfoPDF& pdf) { return pdf.RootObjectNumber() == 1 && Entries(pdf).count(1) == 1; }},
  };
  TTempDir dir;
  for (const Case& c : cases)
    for (const size_t size : c.sizes) {
      const std::string bytes = c.make(size);
      const std::string p = dir.Write("bomb.pdf", bytes);
      const int64_t growth = fitest::PeakGrowthInChild([&] {
        TDocumentInfoPDF pdf;
        pdf.ReadFromFile(p);
        if (!c.check(pdf)) std::abort();
      });
      EXPECT_GE(growth, 0) << c.what << " " << size << ": the child failed or lost what lies within the bound";
      if (!kAddressSanitizer) {
        EXPECT_LE(growth, 20 * int64_t(bytes.size()) + (8 << 20)) << c.what << ": " << bytes.size() << " bytes, " << size;
      }
    }
}

namespace {

const std::string kDocuments = std::string(LEXAVO_FIXTURES) + "/fileinfo/documents/";

}  // namespace

// LibreOffice's PDF with its objects packed into object streams by qpdf
// (--object-streams=generate), so that the byte search cannot see its page:
// "startxref" further than a kilobyte from the end, or no "%%EOF" line. The
// tail is searched backwards in pieces, so what pdfinfo reads, ours reads too;
// and where the structure lies beyond the search, as for pdfinfo, the pages
// are not counted as 0.
TEST(DocumentInfoPDF, StartxrefFarFromTheEndOrWithoutEOF) {
  REQUIRE_JUDGE("pdfinfo");
  const std::string lo = FileBytes(kDocuments + "libreoffice_objstm.pdf");
  ASSERT_EQ(lo.substr(lo.size() - 6), "%%EOF\n");
  ASSERT_EQ(lo.find("/Type /Page "), std::string::npos) << "the page lies in an object stream";
  const std::string noEOF = lo.substr(0, lo.size() - 6);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"1,100 NULs after %%EOF", lo + std::string(1100, '\0')},
      {"20,000 blanks after %%EOF", lo + std::string(20000, ' ')},
      {"no %%EOF line", noEOF},
      {"no %%EOF line, 1,100 NULs after the offset", noEOF + std::string(1100, '\0')},
      {"2 MiB of NULs after %%EOF", lo + std::string(2 << 20, '\0')},
  };
  TTempDir dir;
  for (const auto& c : cases) ExpectReadAsPdfinfoReads(dir.Write("lo.pdf", c.bytes), c.what);
  // Both kinds are there: a file pdfinfo reads, one it cannot.
  EXPECT_TRUE(Pdfinfo(dir.Write("lo.pdf", cases[0].bytes)).Read);
  EXPECT_FALSE(Pdfinfo(dir.Write("lo.pdf", cases[4].bytes)).Read);
}

// Files of gigabytes whose "%%EOF" line is missing: read for their structure
// alone, as pdfinfo reads them.
TEST(DocumentInfoPDF, LargeFilesWithoutEOF) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("qpdf");
  ExpectShapesReadAsPdfinfoDoes(
      {
          {"objects in an object stream, W [1 5 2]",
           [](int64_t h) { return LayoutPDF({TLayout::Stream, {1, 5, 2}, true, true, false, false, true}, h); }},
          {"hybrid, W [1 4 2]",
           [](int64_t h) { return LayoutPDF({TLayout::Hybrid, {1, 4, 2}, false, true, false, false, true}, h); }},
          {"classic table", [](int64_t h) { return LayoutPDF({TLayout::Table, {}, false, false, false, false, true}, h); }},
      },
      {0, 2200000000});
}

// Padding of gigabytes after "%%EOF" (sparse files): the search for
// "startxref" goes back no further than its bound, and where it finds none,
// the pages of a file that large are not searched for byte by byte either. A
// file whose "startxref" lies 1,100 bytes from the end is read as its small
// sibling, which pdfinfo judges; one whose structure lies beyond the bound
// says its pages cannot be counted.
TEST(DocumentInfoPDF, PaddingOfGigabytesIsNotReadWhole) {
  REQUIRE_JUDGE("pdfinfo");
  ASSERT_GE(ProcessBytesRead(), 0) << "the kernel does not count the bytes read";
  TTempDir dir;
  const auto packed = [](int64_t Hole) {
    return LayoutPDF({TLayout::Stream, {1, 5, 2}, true, true}, Hole, std::string(1100, '\0'));
  };
  const TPdfinfoView small = Pdfinfo(packed(0).WriteSparse(dir.Path("small.pdf")));
  EXPECT_EQ(small.Pages, "2");
  EXPECT_EQ(small.Title, kShapeTitle);
  const std::string lo = FileBytes(kDocuments + "libreoffice_objstm.pdf");
  const struct {
    const char* what;
    std::string path;
    bool read;
  } cases[] = {
      {"objects in an object stream, a hole of 3 GB, 1,100 NULs after %%EOF",
       packed(3000000000).WriteSparse(dir.Path("far.pdf")), true},
      {"LibreOffice's file and 4.8 GB of NULs after %%EOF", dir.Write("lo.pdf", lo), false},
      {"a classic table and 2.2 GB of NULs after %%EOF",
       LayoutPDF({TLayout::Table, {}, false, false}, 0).WriteSparse(dir.Path("classic.pdf")), false},
  };
  std::filesystem::resize_file(cases[1].path, 4800000000);
  std::filesystem::resize_file(cases[2].path, 2200000000);
  for (const auto& c : cases) {
    TDocumentInfoPDF count(std::string(), false), full;
    TDocumentInfo info;
    const int64_t before = ProcessBytesRead();
    EXPECT_EQ(count.ReadFromFile(c.path), c.read) << c.what;
    EXPECT_EQ(full.ReadFromFile(c.path), c.read) << c.what;
    EXPECT_EQ(info.ReadFromFile(c.path), c.read) << c.what;
    EXPECT_LT(ProcessBytesRead() - before, 3 * (TDocumentInfoPDF::StartXRefSearchLimit + (64 << 10))) << c.what;
    const std::string pages = c.read ? small.Pages : "0";
    EXPECT_EQ(std::to_string(count.PageCount()), pages) << c.what;
    EXPECT_EQ(std::to_string(full.PageCount()), pages) << c.what;
    EXPECT_EQ(std::to_string(info.PageCount()), pages) << c.what;
    EXPECT_EQ(full.MetaTitle(), c.read ? small.Title : "") << c.what;
  }
}

// Word's hybrid files list the objects of their object streams in the classic
// table as free entries of offset 0 and place them through the stream that
// /XRefStm names. A free entry is no object, and the stream's entries take
// precedence over the table's free ones: those objects come out of the object
// stream, as qpdf reads them (pdfinfo lets the free entries win and reads no
// such file), and nothing is read from the start of the file, where a hole
// of zeros lies before the first "endobj".
TEST(DocumentInfoPDF, HybridFilesWhoseTableMarksPackedObjectsFree) {
  REQUIRE_JUDGE("qpdf");
  REQUIRE_JUDGE("python3");
  ASSERT_GE(ProcessBytesRead(), 0) << "the kernel does not count the bytes read";
  const struct {
    const char* what;
    TLayout layout;
  } cases[] = {
      {"W [1 5 2]", {TLayout::Hybrid, {1, 5, 2}, false, true, false, true}},
      {"W [1 4 2] under PNG Up, no %%EOF", {TLayout::Hybrid, {1, 4, 2}, true, true, false, true, true}},
  };
  TTempDir dir;
  for (const auto& c : cases)
    for (const int64_t hole : {int64_t(0), int64_t(50000000)}) {
      const std::string what = std::string(c.what) + ", hole of " + std::to_string(hole) + " bytes";
      const std::string p = LayoutPDF(c.layout, hole).WriteSparse(dir.Path("word.pdf"));
      const TPdfinfoView judged = Qpdf(p);
      EXPECT_EQ(judged.Pages, "2") << what;
      EXPECT_EQ(judged.Title, kShapeTitle) << what;
      TDocumentInfoPDF count(std::string(), false), full;
      TDocumentInfo info;
      const int64_t before = ProcessBytesRead();
      EXPECT_TRUE(count.ReadFromFile(p)) << what;
      EXPECT_TRUE(full.ReadFromFile(p)) << what;
      EXPECT_TRUE(info.ReadFromFile(p)) << what;
      EXPECT_LT(ProcessBytesRead() - before, 3 * 64 * 1024) << what;
      EXPECT_EQ(std::to_string(count.PageCount()), judged.Pages) << what;
      EXPECT_EQ(std::to_string(full.PageCount()), judged.Pages) << what;
      EXPECT_EQ(std::to_string(info.PageCount()), judged.Pages) << what;
      EXPECT_EQ(full.MetaTitle(), judged.Title) << what;
      EXPECT_EQ(full.MetaAuthor(), kShapeAuthor) << what;
      EXPECT_EQ(info.MetaTitle(), judged.Title) << what;
    }
}

// The same file of 500 MB in a child of its own: its memory does not grow with
// the hole (nor does its CPU time run to the child's limit).
TEST(DocumentInfoPDF, AFreeEntryOfALargeHybridFileCostsNoMemory) {
  TTempDir dir;
  const std::string p =
      LayoutPDF({TLayout::Hybrid, {1, 5, 2}, false, true, false, true}, 500000000).WriteSparse(dir.Path("word.pdf"));
  const TChildCost cost = ChildCost(
      [&] {
        TDocumentInfo info;
        if (!info.ReadFromFile(p) || info.MetaTitle() != kShapeTitle || info.PageCount() != 2) ::_exit(3);
      },
      5);
  EXPECT_TRUE(cost.Finished) << "the read failed or ran beyond 5 s of CPU (" << cost.CpuSeconds << " s)";
  EXPECT_LT(cost.GrewBytes, 16 << 20);
}

// Sections and objects whose bytes run on into a hole of 24 MB: a /Prev that
// names a place inside the hole, an older table whose lines run into it (no
// section text goes on past 1,000 bytes that cannot begin one, nor a table
// past a line longer than any), an older cross-reference stream whose
// dictionary runs into it, the /Info dictionary and an XMP stream without
// /Length or "endstream" (read no further than MaxObjectBytes). The page tree
// before the hole still counts the file's one page. (pdfinfo rebuilds such
// files by reading them whole, seconds of CPU each.)
TEST(DocumentInfoPDF, WhatRunsIntoAHoleIsReadNoFurtherThanItsBound) {
  ASSERT_GE(ProcessBytesRead(), 0) << "the kernel does not count the bytes read";
  constexpr int64_t kHole = 24000000;
  // The catalog, the page tree and its page; /Info and /Metadata name objects
  // 4 and 5, which only the broken bytes may hold (as the object Number, or
  // raw where it is 0); then the hole and the newest table, whose /Prev names
  // the hole's middle or the broken bytes where asked.
  const auto make = [](int Number, const std::string& Broken, bool prevInHole, bool prevBeforeHole) {
    TPDFBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, pdfbuild::kPageObject);
    std::vector<int> listed = {0, 1, 2, 3};
    const int64_t brokenAt = b.Size();
    if (Number > 0) {
      b.Obj(Number, Broken);
      listed.push_back(Number);
    } else {
      b.Raw(Broken);
    }
    const int64_t holeAt = b.Size();
    b.Hole(kHole);
    std::string trailer = "<< /Size 6 /Root 1 0 R /Info 4 0 R";
    if (prevInHole) trailer += " /Prev " + std::to_string(holeAt + kHole / 2);
    if (prevBeforeHole) trailer += " /Prev " + std::to_string(brokenAt);
    b.Tail(b.TableOf(listed, trailer + " >>"));
    return b;
  };
  constexpr int64_t kSection = 64 << 10, kObject = TDocumentInfoPDF::MaxObjectBytes + (1 << 20);
  const struct {
    const char* what;
    TPDFBuilder file;
    int64_t bytes;  // read at the most
  } cases[] = {
      {"a /Prev inside the hole", make(0, "", true, false), kSection},
      {"an older table whose lines run into the hole", make(0, "xref\n0 1\n0000000000 65535 f \n", false, true),
       kSection},
      {"an older cross-reference stream whose dictionary runs into the hole",
       make(0, "9 0 obj\n<< /Type /XRef /Size 10 /W [1 2 1] ", false, true), kObject},
      {"an /Info dictionary that runs into the hole", make(4, "<< /Title (Far) /Author (Ann", false, false), kObject},
      {"an XMP stream without /Length or endstream",
       make(5, "<< /Type /Metadata /Subtype /XML >>\nstream\n<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>",
            false, false),
       kObject},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string p = c.file.WriteSparse(dir.Path("hole.pdf"));
    ASSERT_GT(int64_t(std::filesystem::file_size(p)), kHole) << c.what;
    TDocumentInfo info;
    const int64_t before = ProcessBytesRead();
    EXPECT_TRUE(info.ReadFromFile(p)) << c.what;
    EXPECT_LT(ProcessBytesRead() - before, c.bytes) << c.what;
    EXPECT_EQ(info.PageCount(), 1) << c.what;
  }
}

// An update that marks an object free deletes it: its older entry is not
// used, as pdfinfo and qpdf read such a file. Free entries of a table (offset
// 0, or the next free object's number) and rows of type 0 of a
// cross-reference stream.
TEST(DocumentInfoPDF, AnObjectAnUpdateMarksFreeIsGone) {
  REQUIRE_JUDGE("pdfinfo");
  const auto original = [] {
    TPDFBuilder b("%PDF-1.5\n");
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, pdfbuild::kPageObject);
    b.Obj(4, "<< /Title (Old) >>");
    b.Tail(b.TableOf({0, 1, 2, 3, 4}, "<< /Size 5 /Root 1 0 R /Info 4 0 R >>"));
    return b;
  };
  const auto offsetOfTable = [](const TPDFBuilder& b) { return int64_t(b.Data().rfind("xref\n0 5")); };
  const struct {
    const char* what;
    std::string (*make)(TPDFBuilder& b, int64_t prev);
  } cases[] = {
      {"a table's free entry of offset 0",
       [](TPDFBuilder& b, int64_t prev) {
         const int64_t x = b.Table({{0, {-1}}, {4, {-1}}}, "<< /Size 5 /Root 1 0 R /Info 4 0 R /Prev " +
                                                                std::to_string(prev) + " >>");
         b.Tail(x);
         return b.Data();
       }},
      {"a table's free entry naming the next free object",
       [](TPDFBuilder& b, int64_t prev) {
         const int64_t x = b.Size();
         b.Raw("xref\n0 1\n0000000004 65535 f \n4 1\n0000000000 00001 f \ntrailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R "
               "/Prev " + std::to_string(prev) + " >>\n");
         b.Tail(x);
         return b.Data();
       }},
      {"a cross-reference stream's row of type 0",
       [](TPDFBuilder& b, int64_t prev) {
         const int64_t x = b.Size();
         const std::string rows = Deflate("\x00\x00\x00\x01"s + "\x01"s + BE(uint64_t(x), 2) + "\x00"s);
         b.Obj(5, "<< /Type /XRef /Size 6 /W [1 2 1] /Index [4 2] /Root 1 0 R /Info 4 0 R /Prev " +
                      std::to_string(prev) + " /Filter /FlateDecode /Length " + std::to_string(rows.size()) +
                      " >>\nstream\n" + rows + "\nendstream");
         b.Tail(x);
         return b.Data();
       }},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    TPDFBuilder b = original();
    const std::string p = dir.Write("update.pdf", c.make(b, offsetOfTable(b)));
    const TPdfinfoView judged = Pdfinfo(p);
    EXPECT_TRUE(judged.Read) << c.what;
    EXPECT_EQ(judged.Title, "") << c.what;
    ExpectReadAsPdfinfoReads(p, c.what, judged);
    TDocumentInfoPDF pdf;
    pdf.ReadFromFile(p);
    TFileReadStream s(p);
    EXPECT_EQ(pdf.ObjectText(s, 4), "") << c.what;
    EXPECT_EQ(pdf.ObjectText(s, 1), "<< /Type /Catalog /Pages 2 0 R >>") << c.what;
  }
}

// The file list stops a reader thread through the thread's read stop
// (TReadStopScope): a read ends soon after its stop, wherever the stop finds
// it, in files whose reading is long in work that reads little:
// - two cross-reference streams in a chain, each inflating to 64 Mi rows (the
//   most a stream may hold) whose object numbers lie beyond any the table
//   takes, behind a hole of 256 MB that lifts the read's budgets;
// - an object stream whose /Length cannot be read, so that its data are held
//   (a mebibyte) and inflated out of memory: 1 GiB of blanks before /Info,
//   seconds of inflating that read no file, behind a hole of 16 MiB that lifts
//   the budget of object streams so far;
// - an object stream encrypted with RC4 (qpdf's encryption dictionary and
//   key, an empty user password), stored, /Info after 1 GiB of cipher bytes
//   kept as a hole: decrypting them is the read's work.
// Each file is read without a stop (the reference: its CPU, and the work
// counted; the second of two reads, once the page cache holds the file), then
// once for each stop, in a child of its own: at 10% ... 70% of the CPU of
// that read, and for the chain 50 ms of CPU after the reader thread has read
// the packed rows of the first stream, and of both (while it walks their
// rows). The read ends by the stop, and the reader thread's own CPU clock
// measures the rest, which must stay under a tenth of the reference read (and
// 0.25 s at least): a loaded machine slows both alike, while a stop that goes
// unheard leaves at least 30% of the read's work. The stop is given on the
// reader thread itself: a signal's handler there reads the thread's clock and
// sets the flag in one step, so that the measure starts at the very moment
// of the stop, however late the thread that decides on it runs again on a
// loaded machine (asked from there, the clock of a reader that has ended in
// the meantime cannot be read).
namespace {

// The read stop of the reader thread of a child, and the thread's CPU clock
// in nanoseconds when its handler gave it.
std::atomic<bool>* gReaderStop = nullptr;
std::atomic<int64_t> gReaderStoppedAt{-1};

void StopTheReaderHere(int) {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  gReaderStoppedAt = int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
  gReaderStop->store(true);
}

// RC4's key stream under Key XORed into Data, from the byte Skip of the
// stream on (the bytes before it passed over).
std::string RC4At(const std::string& Key, int64_t Skip, std::string Data) {
  uint8_t S[256];
  for (int i = 0; i < 256; ++i) S[i] = uint8_t(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + S[i] + uint8_t(Key[size_t(i) % Key.size()])) & 255;
    std::swap(S[i], S[j]);
  }
  uint8_t i = 0, j = 0;
  const auto next = [&] {
    j = uint8_t(j + S[++i]);
    std::swap(S[i], S[j]);
    return S[uint8_t(S[i] + S[j])];
  };
  for (int64_t n = 0; n < Skip; ++n) next();
  for (char& c : Data) c = char(uint8_t(c) ^ next());
  return Data;
}

// What qpdf writes to encrypt a small file with RC4 of 128 bits and an owner
// password only: the encryption dictionary, the trailer's /ID and the file's
// key. False where qpdf fails.
bool QpdfRC4(TTempDir& Dir, std::string& Dict, std::string& ID, std::string& Key) {
  TPDFBuilder b("%PDF-1.5\n");
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, pdfbuild::kPageObject);
  b.Tail(b.TableOf({0, 1, 2, 3}, "<< /Size 4 /Root 1 0 R >>"));
  const std::string plain = Dir.Write("plain.pdf", b.Data()), encrypted = Dir.Path("rc4.pdf");
  if (RunCommand("qpdf --allow-weak-crypto --encrypt '' owner 128 --use-aes=n -- '" + plain + "' '" + encrypted +
                 "' 2>/dev/null") != 0)
    return false;
  std::string shown;
  RunCommand("qpdf --show-encryption-key --show-encryption '" + encrypted + "' 2>/dev/null", &shown);
  const std::string data = FileBytes(encrypted);
  std::smatch m;
  if (!std::regex_search(shown, m, std::regex("Encryption key = ([0-9a-f]{32})\n"))) return false;
  Key.clear();
  for (size_t i = 0; i < 32; i += 2) Key += char(std::stoi(m[1].str().substr(i, 2), nullptr, 16));
  if (!std::regex_search(data, m, std::regex("/Encrypt (\\d+) 0 R"))) return false;
  const std::string number = m[1];
  if (!std::regex_search(data, m, std::regex("/ID ?(\\[<[0-9a-f]+> ?<[0-9a-f]+>\\])"))) return false;
  ID = m[1];
  if (!std::regex_search(data, m, std::regex("\n" + number + " 0 obj\\s*(<<[^]*?>>)\\s*endobj"))) return false;
  Dict = m[1];
  return true;
}

// The key of object Number (generation 0) under a file key of RC4.
std::string RC4ObjectKey(const std::string& FileKey, int Number) {
  std::string in = FileKey;
  for (int k = 0; k < 3; ++k) in += char((Number >> (8 * k)) & 0xFF);
  in += std::string(2, '\0');
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(in.data(), in.size(), md, &n, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<const char*>(md), std::min<size_t>(n, FileKey.size() + 5));
}

}  // namespace

TEST(DocumentInfoPDF, AStoppedReadEndsSoonAfterTheStop) {
  REQUIRE_JUDGE("qpdf");
  TTempDir dir;
  struct TFile {
    std::string What, Path, Title;  // the title a whole read finds
    int64_t Work;          // the bytes the whole read inflates at least
    long long StreamBytes;  // the packed rows of each stream (the chain's stops after reads), or 0
  };
  std::vector<TFile> files;
  {
    constexpr int kSections = 2;
    constexpr int64_t kRows = TDocumentInfoPDF::MaxInflatedXRefSize;  // one byte each: type 0
    const std::string rows = Deflate(std::string(size_t(kRows), '\0'));
    TPDFBuilder b("%PDF-1.5\n");
    b.Hole(256 << 20);
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, pdfbuild::kPageObject);
    int64_t prev = 0;
    for (int k = 0; k < kSections; ++k) {
      const int64_t at = b.Size();
      b.Obj(10 + k, "<< /Type /XRef /Size 100 /W [1 0 0] /Index [9000000 " + std::to_string(kRows) + "]" +
                        (prev ? " /Prev " + std::to_string(prev) : std::string()) + " /Filter /FlateDecode /Length " +
                        std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream");
      prev = at;
    }
    b.Tail(b.XRefStream(20, {1, 4, 1}, false, {0, 1, 2, 3}, "/Root 1 0 R /Prev " + std::to_string(prev)));
    files.push_back({"a chain of cross-reference streams", b.WriteSparse(dir.Path("chain.pdf")), "", kSections * kRows,
                     (long long)rows.size()});
  }
  {
    constexpr int64_t kFar = 1ll << 30;
    const std::string head = "9 " + std::to_string(kFar - 13) + " ";
    ASSERT_EQ(head.size(), 13u);
    const std::string packed = DeflateRepeated(head, " ", size_t(kFar), "<< /Title (Far) >>");
    ASSERT_LT(packed.size(), size_t(TDocumentInfoPDF::MaxObjectBytes) - 100);
    TPDFBuilder b("%PDF-1.5\n");
    b.Hole(16 << 20);
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, pdfbuild::kPageObject);
    // /Length names an object that is not there: the data run to "endstream".
    b.Obj(5, "<< /Type /ObjStm /N 1 /First 13 /Filter /FlateDecode /Length 99 0 R >>\nstream\n" + packed +
                 "\nendstream");
    b.Packed(9, 5, 0);
    b.Tail(b.XRefStream(10, {1, 8, 2}, false, {0, 1, 2, 3, 5, 9}, "/Root 1 0 R /Info 9 0 R"));
    const std::string p = b.WriteSparse(dir.Path("inflating.pdf"));
    ASSERT_GE(TDocumentInfoPDF::ObjStmInflateBase + TDocumentInfoPDF::ObjStmInflatePerFileByte * b.Size(), kFar)
        << "/Info lies within the budget";
    files.push_back({"an object stream inflated out of memory", p, "Far", kFar, 0});
  }
  {
    std::string dict, id, key;
    ASSERT_TRUE(QpdfRC4(dir, dict, id, key)) << "qpdf encrypts a small file";
    ASSERT_EQ(key.size(), 16u);
    constexpr int64_t kFar = 1ll << 30;  // cipher bytes of zeros: a hole
    // The stream's data: the header, the hole (the key stream itself once
    // decrypted), then /Info, each encrypted at its place in the key stream.
    std::string head = "9 " + std::to_string(kFar);  // /Info right after the hole
    head.resize(16, ' ');
    const std::string objectKey = RC4ObjectKey(key, 5);
    const std::string tail = RC4At(objectKey, 16 + kFar, "<< /Title (Decrypted far) >>");
    TPDFBuilder b("%PDF-1.5\n");
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, pdfbuild::kPageObject);
    b.Obj(8, dict);
    b.Mark(5);
    b.Raw("5 0 obj\n<< /Type /ObjStm /N 1 /First 16 /Length " + std::to_string(16 + kFar + int64_t(tail.size())) +
          " >>\nstream\n" + RC4At(objectKey, 0, head));
    b.Hole(kFar);
    b.Raw(tail + "\nendstream\nendobj\n");
    b.Packed(9, 5, 0);
    b.Tail(b.XRefStream(10, {1, 8, 2}, false, {0, 1, 2, 3, 5, 8, 9},
                        "/Root 1 0 R /Info 9 0 R /Encrypt 8 0 R /ID " + id));
    files.push_back({"an encrypted object stream", b.WriteSparse(dir.Path("encrypted.pdf")), "Decrypted far", 0, 0});
  }
  const auto seconds = [](const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; };
  // Reads the file P on a thread of its own under a read stop, which is given once the
  // thread has read AfterBytes bytes (its own count, rchar) and used StopAt seconds of
  // CPU beyond its CPU then (never for a negative StopAt). Writes the bytes the reader
  // inflated, whether the stop ended the read, and the thread's CPU seconds after the
  // stop (or in all, without one).
  const auto read = [&](const std::string& p, double StopAt, long long AfterBytes = 0) {
    return ForkWithCpuLimit(30, 35, [&](int Out) {
      std::atomic<bool> stop{false}, done{false}, clocked{false};
      gReaderStop = &stop;
      struct sigaction handler {};
      handler.sa_handler = StopTheReaderHere;
      handler.sa_flags = SA_RESTART;
      if (::sigaction(SIGUSR1, &handler, nullptr) != 0) ::_exit(2);
      double endedAt = 0;
      int64_t inflated = -1;
      std::string title;
      bool stopped = false;
      // The reader names its own CPU clock: a read that ends at once leaves no thread
      // behind whose clock could still be asked for.
      clockid_t clock{};
      bool clockOk = false;
      std::string counts;  // the reader thread's file of counts of its reads
      std::thread reader([&] {
        clockOk = ::pthread_getcpuclockid(::pthread_self(), &clock) == 0;
        counts = "/proc/self/task/" + std::to_string(::gettid()) + "/io";
        clocked = true;
        {
          TReadStopScope scope(&stop);
          TDocumentInfoPDF pdf;
          try {
            pdf.ReadFromFile(p);
          } catch (const EReadStopped&) {
            stopped = true;
          }
          inflated = pdf.InflatedBytes();
          title = pdf.MetaTitle();
        }
        endedAt = CpuSeconds(TCpuClock::Thread);
        done = true;
      });
      double from = 0;
      while (!clocked) std::this_thread::yield();
      if (!clockOk) ::_exit(2);
      const auto bytesRead = [&] {
        std::ifstream io(counts);
        std::string key;
        long long value = -1;
        while (io >> key >> value)
          if (key == "rchar:") return value;
        return -1LL;
      };
      for (timespec t{}; StopAt >= 0 && AfterBytes > 0 && !done;) {
        if (bytesRead() >= AfterBytes && ::clock_gettime(clock, &t) == 0) {
          from = seconds(t);
          break;
        }
        const timespec pause{0, 200000};
        ::nanosleep(&pause, nullptr);
      }
      while (StopAt >= 0 && !done) {
        timespec t{};
        if (::clock_gettime(clock, &t) == 0 && seconds(t) >= from + StopAt) {
          // A reader that ended just now is not stopped: its figures say so.
          ::pthread_kill(reader.native_handle(), SIGUSR1);
          break;
        }
        const timespec pause{0, 200000};
        ::nanosleep(&pause, nullptr);
      }
      reader.join();
      const double stoppedAt = double(gReaderStoppedAt) * 1e-9;
      const std::string figures = std::to_string(inflated) + " " + std::to_string(stopped) + " " +
                                  std::to_string(stop ? endedAt - stoppedAt : endedAt) + " " + title;
      ::_exit(::write(Out, figures.data(), figures.size()) == ssize_t(figures.size()) ? 0 : 1);
    });
  };
  struct TFigures {
    int64_t Inflated = -1;
    int Stopped = 0;
    double Cpu = 0;
    std::string Title;
  };
  const auto figures = [](const TChildRun& Run) {
    TFigures f;
    std::istringstream out(Run.Output);
    out >> f.Inflated >> f.Stopped >> f.Cpu;
    std::getline(out >> std::ws, f.Title);
    return f;
  };
  for (const TFile& file : files) {
    SCOPED_TRACE(file.What);
    // Twice: the first read of a hole fills the page cache with zeros (CPU of
    // the system), which the reads after it find there.
    TFigures all;
    for (int k = 0; k < 2; ++k) {
      const TChildRun whole = read(file.Path, -1);
      ASSERT_TRUE(whole.Exited(0)) << whole.Describe();
      all = figures(whole);
    }
    // The whole read's work, counted: every stream inflated as far as it goes.
    ASSERT_GE(all.Inflated, file.Work) << "bytes inflated by the read without a stop";
    ASSERT_EQ(all.Title, file.Title) << "the read without a stop finds /Info";
    EXPECT_EQ(all.Stopped, 0);
    const double wholeCpu = all.Cpu;
    const double bound = std::max(0.25, wholeCpu / 10);
    std::printf("[ figures  ] %s: the whole read %.3f s of CPU, a stop heard within %.3f s\n", file.What.c_str(),
                wholeCpu, bound);
    ASSERT_GE(wholeCpu, 3 * bound) << "the read is long enough to tell a stop heard from one that is not";
    struct TStop {
      std::string What;
      double Cpu;
      long long AfterBytes;
    };
    std::vector<TStop> stops;
    for (int tenths = 1; tenths <= 7; ++tenths)
      stops.push_back({std::to_string(tenths * 10) + "% of the whole read's CPU", wholeCpu * tenths / 10, 0});
    for (int k = 1; file.StreamBytes > 0 && k <= 2; ++k)
      stops.push_back({"50 ms of CPU after the rows of " + std::to_string(k) + " streams were read", 0.05,
                       file.StreamBytes * k});
    double longest = 0;
    for (const TStop& stop : stops) {
      SCOPED_TRACE("a stop at " + stop.What);
      const TChildRun run = read(file.Path, stop.Cpu, stop.AfterBytes);
      ASSERT_TRUE(run.Exited(0)) << run.Describe();
      const TFigures f = figures(run);
      // The stop came during the read and ended it before its work was done.
      EXPECT_EQ(f.Stopped, 1) << run.Output;
      EXPECT_LE(f.Cpu, bound) << "CPU seconds of the reader after the stop";
      longest = std::max(longest, f.Cpu);
    }
    std::printf("[ figures  ] %s: the longest a stop took, %.4f s of CPU\n", file.What.c_str(), longest);
  }
}

// Chains of 8,000 to 30,000 incremental updates whose /Prev and "startxref"
// are each 3 bytes off, with and without a line before the header. From
// 20,000 updates on (8,000 after such a line) the search for where each
// section begins spends its own budget; the walk then goes on with the
// search charged to the walk's budget, as it was before the search had one of
// its own, and where that is spent too, the walk ends and the byte search
// counts the page. No exception leaves the reader, and each read gives the
// one page and the last title that pdfinfo gives (as the reader gave them
// before the search had a budget of its own). A chain of 20,000 updates that
// leave /Info as it was has its title in the first section alone, which the
// walk reaches only by going on beyond the search's budget.
TEST(DocumentInfoPDF, LongChainsOfUpdatesAFewBytesOffBeyondTheSearchBudget) {
  REQUIRE_JUDGE("pdfinfo");
  TTempDir dir;
  const std::string kJunk = "JUNK: served by a script\n";
  const struct {
    int Count;
    std::string Junk;
    bool RewriteInfo;
  } cases[] = {{8000, "", true},     {20000, "", true},     {30000, "", true}, {8000, kJunk, true},
               {20000, kJunk, true}, {30000, kJunk, true}, {20000, "", false}};
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.Count) + " updates" + (c.Junk.empty() ? "" : " after a line of junk") +
                             (c.RewriteInfo ? "" : " that leave /Info as it was");
    using pdfbuild::TChainUpdate;
    const TChainUpdate updates = c.RewriteInfo ? TChainUpdate::RewriteInfo : TChainUpdate::RewriteOther;
    const std::string p = dir.Write("chain.pdf", pdfbuild::UpdateChainPDF(c.Count, 3, c.Junk, updates));
    const TPdfinfoView judged = Pdfinfo(p);
    ASSERT_TRUE(judged.Read) << what;
    ASSERT_EQ(judged.Pages, "1") << what;
    ASSERT_EQ(judged.Title, "Update " + std::to_string(c.RewriteInfo ? c.Count : 0)) << what;
    EXPECT_NO_THROW(ExpectReadAsPdfinfoReads(p, what, judged)) << what;
  }
}

// Chains of 30,000 updates 3 bytes off, each of which rewrites /Info and adds
// an object of a number of its own, so that the table's objects count the
// sections the walk read. For a section a few bytes off, the search looks at
// more than two kilobytes around each place its offset may name (counted
// from the header, and where a line stands before the header from the first
// byte too), and charges them to its own budget and, once that is spent, to
// the walk's: the sections read are no more than the two budgets together pay
// for at two kilobytes a place, and no fewer than the search's own budget
// pays for at four. After such a line, the budgets end the walk before the
// chain's first section (each section costs the search two places); without
// it, they last to its end. Either read gives the newest title and the one
// page that pdfinfo gives.
TEST(DocumentInfoPDF, TheSearchForSectionsAFewBytesOffIsPaidForOutOfTheWalksBudgets) {
  REQUIRE_JUDGE("pdfinfo");
  TTempDir dir;
  constexpr int kCount = 30000;
  for (const std::string junk : {"", "JUNK: served by a script\n"}) {
    const std::string what = junk.empty() ? "without a line before the header" : "after a line of junk";
    const std::string p =
        dir.Write("chain.pdf", pdfbuild::UpdateChainPDF(kCount, 3, junk, pdfbuild::TChainUpdate::RewriteInfoAndCount));
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(p));
    const TPdfinfoView judged = Pdfinfo(p);
    ASSERT_TRUE(judged.Read) << what;
    ASSERT_EQ(judged.Title, "Update " + std::to_string(kCount)) << what;
    ExpectReadAsPdfinfoReads(p, what, judged);
    TDocumentInfoPDF pdf;
    EXPECT_TRUE(pdf.ReadFromFile(p)) << what;
    EXPECT_EQ(pdf.PageCount(), 1) << what;
    EXPECT_EQ(pdf.MetaTitle(), judged.Title) << what;
    // The updates' own objects are numbered from 7 on, one for each section read.
    const TXRefTable& table = pdf.XRefTable();
    int64_t read = 0;
    for (size_t n = 7; n < table.size(); ++n) read += table[n].Used && table[n].EntryType == 'n' ? 1 : 0;
    const int64_t places = junk.empty() ? 1 : 2;
    const int64_t search = TDocumentInfoPDF::SectionSearchBase + TDocumentInfoPDF::SectionSearchPerFileByte * size;
    const int64_t walk = TDocumentInfoPDF::XRefBytesBase + TDocumentInfoPDF::XRefBytesPerFileByte * size;
    const int64_t most = (search + walk) / (places * 2048), least = std::min<int64_t>(kCount, search / (places * 4096));
    std::printf("[ figures  ] %s: %lld of %d sections read, from %lld to %lld allowed\n", what.c_str(),
                static_cast<long long>(read), kCount, static_cast<long long>(least), static_cast<long long>(most));
    EXPECT_LE(read, most) << what;
    EXPECT_GE(read, least) << what;
    const bool whole = table.size() > 1 && table[1].Used;
    EXPECT_EQ(whole, junk.empty()) << what << ": the walk reached the first section";
    EXPECT_EQ(read == kCount, junk.empty()) << what << ": " << read << " sections read";
  }
}

// /Info's eight values given as references to strings that lie at the end of
// one object stream, after an array of 16 MiB of blanks, in a plain file and
// in one encrypted with RC4 (the stream decrypted as it is inflated): the
// stream is read once for all of them, not once for each. The bytes the read
// inflates beyond those of a read of the page count alone count the readings:
// no more than the stream holds (eight readings would inflate eight times as
// much, and the budget of object streams would end them before the last
// keys). pdfinfo judges the values.
TEST(DocumentInfoPDF, InformationValuesInOneObjectStreamAreReadInOneReadingOfIt) {
  REQUIRE_JUDGE("pdfinfo");
  REQUIRE_JUDGE("qpdf");
  TTempDir dir;
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Title", "Packed title"}, {"Author", "Packed author"},     {"Subject", "Packed subject"},
      {"Keywords", "one two"},   {"Creator", "Packing writer"},  {"Producer", "Packer 1.0"},
      {"CreationDate", "D:20240102030405Z"}, {"ModDate", "D:20240203040506Z"}};
  constexpr int64_t kFiller = 16ll << 20;
  // Object 9, the array, first (at the stream's first byte, as pdfinfo wants
  // it), then the strings.
  std::string head = "9 0 ", tail = "]\n", info = "<<";
  for (size_t k = 0; k < values.size(); ++k) {
    const int number = 10 + int(k);
    head += std::to_string(number) + " " + std::to_string(1 + kFiller + int64_t(tail.size())) + " ";
    tail += "(" + values[k].second + ")\n";
    info += " /" + values[k].first + " " + std::to_string(number) + " 0 R";
  }
  info += " >>";
  const std::string packed = DeflateRepeated(head + "[", " ", head.size() + 1 + size_t(kFiller), tail);
  const int64_t inflated = int64_t(head.size()) + 1 + kFiller + int64_t(tail.size());
  std::string dict, id, key;
  ASSERT_TRUE(QpdfRC4(dir, dict, id, key)) << "qpdf encrypts a small file";
  for (const bool encrypted : {false, true}) {
    const std::string what = encrypted ? "encrypted with RC4" : "plain";
    TPDFBuilder b("%PDF-1.5\n");
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, pdfbuild::kPageObject);
    b.Obj(4, info);
    const std::string data = encrypted ? RC4At(RC4ObjectKey(key, 5), 0, packed) : packed;
    b.Obj(5, "<< /Type /ObjStm /N " + std::to_string(values.size() + 1) + " /First " + std::to_string(head.size()) +
                 " /Filter /FlateDecode /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                 "\nendstream");
    std::vector<int> numbers = {0, 1, 2, 3, 4, 5, 9};
    b.Packed(9, 5, 0);
    for (size_t k = 0; k < values.size(); ++k) {
      b.Packed(10 + int(k), 5, int(k) + 1);
      numbers.push_back(10 + int(k));
    }
    std::string keys = "/Root 1 0 R /Info 4 0 R";
    if (encrypted) {
      b.Obj(8, dict);
      numbers.push_back(8);
      keys += " /Encrypt 8 0 R /ID " + id;
    }
    b.Tail(b.XRefStream(20, {1, 4, 2}, false, numbers, keys));
    const std::string p = dir.Write("packed.pdf", b.Data());
    const TPdfinfoView judged = Pdfinfo(p);
    ExpectReadAsPdfinfoReads(p, what, judged);
    TDocumentInfoPDF pdf;
    EXPECT_TRUE(pdf.ReadFromFile(p)) << what;
    EXPECT_EQ(pdf.MetaTitle(), judged.Title) << what;
    EXPECT_EQ(pdf.MetaAuthor(), judged.Author) << what;
    EXPECT_EQ(pdf.MetaSubject(), judged.Subject) << what;
    EXPECT_EQ(pdf.MetaKeywords(), judged.Keywords) << what;
    EXPECT_EQ(pdf.MetaApplication(), judged.Creator) << what;
    EXPECT_EQ(pdf.MetaCreatedWith(), judged.Producer) << what;
    EXPECT_EQ(pdf.MetaTitle(), "Packed title") << what;
    EXPECT_EQ(pdf.MetaCreated(), "2024-01-02 03:04:05") << what;
    EXPECT_EQ(pdf.MetaModified(), "2024-02-03 04:05:06") << what;
    TDocumentInfoPDF pages(std::string(), false);
    EXPECT_TRUE(pages.ReadFromFile(p)) << what;
    const int64_t forValues = pdf.InflatedBytes() - pages.InflatedBytes();
    EXPECT_GE(forValues, kFiller) << what;
    EXPECT_LE(forValues, inflated) << what << ": the object stream is read more than once";
  }
}
