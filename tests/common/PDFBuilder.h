// Small PDFs built byte by byte with real offsets, for the PDF reader's tests
// and benchmarks: objects, classic tables, cross-reference streams of any
// field widths, object streams, and holes of zeros that the file system keeps
// as holes, so that a file of gigabytes costs a few kilobytes of disk and the
// offsets after a hole lie as far into the file as wanted.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pdfbuild {

// The bytes as a zlib stream, as a FlateDecode stream holds them (Level 0:
// stored, as large as the bytes themselves).
inline std::string Deflate(const std::string& in, int Level = Z_DEFAULT_COMPRESSION) {
  uLongf n = compressBound(in.size());
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), in.size(), Level);
  out.resize(n);
  return out;
}

// Head followed by Unit repeated up to Total bytes, then Tail, deflated
// without holding them all: a small stream that inflates far.
inline std::string DeflateRepeated(const std::string& Head, const std::string& Unit, size_t Total,
                                   const std::string& Tail = "") {
  z_stream z{};
  deflateInit(&z, 9);
  std::string out, chunk = Head;
  size_t done = 0;
  char buf[1 << 16];
  std::string block;
  while (block.size() < (1u << 20)) block += Unit;
  for (bool last = false; !last;) {
    if (chunk.empty()) chunk = block.substr(0, std::min(block.size(), Total - std::min(Total, done)));
    done += chunk.size();
    last = done >= Total;
    if (last) chunk += Tail;
    z.next_in = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_in = static_cast<uInt>(chunk.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
    chunk.clear();
  }
  deflateEnd(&z);
  return out;
}

// A field of a cross-reference stream row: big-endian in Width bytes (those
// beyond eight are zeros).
inline std::string BE(uint64_t v, int width) {
  std::string r;
  for (int i = width - 1; i >= 0; --i) r += char(i < 8 ? (v >> (8 * i)) & 0xFF : 0);
  return r;
}

// Builds a PDF: objects are appended with their offsets remembered, then a
// classic table or a cross-reference stream and the "startxref" tail. Holes of
// zeros (kept as holes by the file system) move the bytes after them as far
// into the file as wanted; a file with holes is written by WriteSparse.
class TPDFBuilder {
 public:
  explicit TPDFBuilder(std::string header = "%PDF-1.4\n") : FData(std::move(header)) {}
  int64_t Obj(int number, const std::string& body) {
    const int64_t off = Size();
    FOffsets[number] = off;
    FData += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    return off;
  }
  void Raw(const std::string& s) { FData += s; }
  // The object Number begins here (its bytes written by Raw).
  void Mark(int number) { FOffsets[number] = Size(); }
  // The object Number lies at Index inside the object stream Stream, written by hand.
  void Packed(int number, int stream, int index) { FPacked[number] = {stream, index}; }
  int64_t Size() const { return FBase + static_cast<int64_t>(FData.size()); }
  int64_t OffsetOf(int n) const { return FOffsets.at(n); }
  static std::string Off10(int64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "%010lld", static_cast<long long>(v));
    return b;
  }
  // One subsection per run: {first, {numbers...}} with offsets of those objects.
  int64_t Table(const std::vector<std::pair<int, std::vector<int>>>& subsections, const std::string& trailer) {
    const int64_t at = Size();
    FData += "xref\n";
    for (const auto& [first, nums] : subsections) {
      FData += std::to_string(first) + " " + std::to_string(nums.size()) + "\n";
      for (int n : nums) {
        if (n < 0) FData += "0000000000 65535 f \n";
        else FData += Off10(FOffsets.at(n)) + " 00000 n \n";
      }
    }
    FData += "trailer\n" + trailer + "\n";
    return at;
  }
  // A table of the listed objects (0 the free head of the list, and the
  // numbers of Free as free entries of offset 0), one subsection for each run
  // of numbers.
  int64_t TableOf(const std::vector<int>& numbers, const std::string& trailer, const std::vector<int>& Free = {}) {
    std::vector<int> all = numbers;
    all.insert(all.end(), Free.begin(), Free.end());
    std::vector<std::pair<int, std::vector<int>>> subsections;
    for (const int n : Sorted(all)) {
      if (subsections.empty() || subsections.back().first + int(subsections.back().second.size()) != n)
        subsections.push_back({n, {}});
      const bool free = n == 0 || std::find(Free.begin(), Free.end(), n) != Free.end();
      subsections.back().second.push_back(free ? -1 : n);
    }
    return Table(subsections, trailer);
  }
  // "startxref", the offset and (unless left out) the "%%EOF" line, then After.
  void Tail(int64_t xrefAt, const std::string& after = "", bool eofLine = true) {
    FData += "startxref\n" + std::to_string(xrefAt) + "\n" + (eofLine ? "%%EOF\n" : "") + after;
  }
  const std::string& Data() const {
    if (!FPieces.empty()) throw std::logic_error("a file with holes is written by WriteSparse");
    return FData;
  }

  // Length bytes of zeros that the file system keeps as a hole.
  void Hole(int64_t length) {
    FPieces.emplace_back(FBase, std::move(FData));
    FBase += static_cast<int64_t>(FPieces.back().second.size()) + length;
    FData.clear();
  }
  // A stream object of Length zeros, as a hole, that no page uses.
  void HoleStream(int number, int64_t length) {
    FOffsets[number] = Size();
    FData += std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(length) + " >>\nstream\n";
    Hole(length);
    FData += "\nendstream\nendobj\n";
  }
  // The objects packed into the Flate object stream Number, deflated at Level.
  void ObjStm(int number, const std::vector<std::pair<int, std::string>>& objects,
              int Level = Z_DEFAULT_COMPRESSION) {
    std::string head, body;
    for (size_t i = 0; i < objects.size(); ++i) {
      head += std::to_string(objects[i].first) + " " + std::to_string(body.size()) + " ";
      body += objects[i].second + "\n";
      FPacked[objects[i].first] = {number, int(i)};
    }
    const std::string packed = Deflate(head + body, Level);
    Obj(number, "<< /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " + std::to_string(head.size()) +
                    " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
                    "\nendstream");
  }
  // The cross-reference stream object Number for the listed objects and
  // itself, with fields of the given widths (no type field where the first
  // width is 0: every row is then of type 1) and the PNG Up predictor where
  // asked; its /Index names the runs of numbers. A hole of HoleAfterData
  // zeros after the deflated rows is counted in its /Length. Returns its offset.
  int64_t XRefStream(int number, const std::array<int, 3>& w, bool png, const std::vector<int>& numbers,
                     const std::string& keys, int64_t HoleAfterData = 0) {
    const int64_t at = Size();
    FOffsets[number] = at;
    std::vector<int> all = numbers;
    all.push_back(number);
    all = Sorted(all);
    std::string rows, index;
    const int columns = w[0] + w[1] + w[2];
    std::string above(size_t(columns), '\0');
    for (size_t i = 0; i < all.size(); ++i) {
      const int n = all[i];
      if (i == 0 || all[i - 1] + 1 != n) {
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == n + int(run)) ++run;
        index += std::to_string(n) + " " + std::to_string(run) + " ";
      }
      uint64_t f[3] = {1, 0, 0};
      if (n == 0) f[0] = 0, f[2] = 65535;
      else if (FPacked.count(n)) f[0] = 2, f[1] = uint64_t(FPacked[n].first), f[2] = uint64_t(FPacked[n].second);
      else f[1] = uint64_t(FOffsets.at(n));
      if (w[0] == 0 && f[0] != 1) throw std::logic_error("a row of another type than 1 needs a type field");
      const std::string row = BE(f[0], w[0]) + BE(f[1], w[1]) + BE(f[2], w[2]);
      if (png) {
        rows += '\x02';
        for (int k = 0; k < columns; ++k) rows += char(uint8_t(row[size_t(k)]) - uint8_t(above[size_t(k)]));
        above = row;
      } else {
        rows += row;
      }
    }
    const std::string z = Deflate(rows);
    std::string dict = "<< /Type /XRef /Size " + std::to_string(all.back() + 1) + " /W [" + std::to_string(w[0]) +
                       " " + std::to_string(w[1]) + " " + std::to_string(w[2]) + "] /Index [" + index + "] " + keys +
                       " /Filter /FlateDecode /Length " + std::to_string(int64_t(z.size()) + HoleAfterData);
    if (png) dict += " /DecodeParms << /Columns " + std::to_string(columns) + " /Predictor 12 >>";
    FData += std::to_string(number) + " 0 obj\n" + dict + " >>\nstream\n" + z;
    if (HoleAfterData > 0) Hole(HoleAfterData);
    FData += "\nendstream\nendobj\n";
    return at;
  }
  // Writes the file, its holes left unwritten; returns its path.
  std::string WriteSparse(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& [at, bytes] : FPieces) {
      out.seekp(at);
      out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    out.seekp(FBase);
    out.write(FData.data(), std::streamsize(FData.size()));
    return path;
  }

 private:
  static std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  }
  std::string FData;
  int64_t FBase = 0;  // the offset of FData's first byte
  std::vector<std::pair<int64_t, std::string>> FPieces;  // the bytes before the holes, at their offsets
  std::map<int, int64_t> FOffsets;
  std::map<int, std::pair<int, int>> FPacked;  // object: (object stream, place in it)
};

// Files of the shapes the reader must locate: each has two pages, this title
// and this author.
inline const std::string kShapeTitle = "Wide and far", kShapeAuthor = "Ann Offset";
inline const std::string kPageObject = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";

// How a generated file locates its objects: a classic table, a cross-reference
// stream with the given field widths, or both (a hybrid file: the table for the
// objects at offsets, the stream its trailer names for those packed in an
// object stream).
struct TLayout {
  enum { Table, Stream, Hybrid } Locator;
  std::array<int, 3> W;
  bool Png;     // stream rows under the PNG Up predictor
  bool Packed;  // catalog, page tree and /Info inside an object stream
  // The hole lies inside the cross-reference stream, after its data, and its
  // /Length runs over it (else it lies before the objects).
  bool HoleInXRefStream = false;
  // Hybrid: the table lists the objects of the object stream too, as free
  // entries of offset 0, as Word writes its files.
  bool FreeInTable = false;
  // The file ends without its "%%EOF" line.
  bool WithoutEOF = false;
  // What separates the keys of the objects from their values (a blank, or
  // another of PDF's white-space characters).
  char White = ' ';
  // The first bytes, where not the usual header: bytes before "%PDF" that
  // the offsets count (they are offsets from the file's first byte).
  std::string Header = {};
};

// Each blank after one of the keys these files use becomes White, outside
// stream data: the same length, so no offset moves.
inline std::string WhiteAfterKeys(std::string Data, char White) {
  static const char* const keys[] = {"Root",     "Info",   "Size",   "Prev",    "W",       "Index",  "Length",
                                     "Filter",   "ID",     "Pages",  "Title",   "Author",  "Type",   "Count",
                                     "Kids",     "N",      "First",  "Producer", "Creator", "Metadata", "XRefStm",
                                     "Parent",   "Encrypt", "DecodeParms", "Columns", "Predictor", "MediaBox"};
  size_t from = 0;
  while (from < Data.size()) {
    // Data open after a "stream" keyword and close at "endstream".
    size_t open = Data.find("stream", from);
    while (open != std::string::npos && open >= 3 && Data.compare(open - 3, 3, "end") == 0)
      open = Data.find("stream", open + 6);
    const size_t stop = open == std::string::npos ? Data.size() : open;
    for (const char* key : keys) {
      const std::string pat = std::string("/") + key + " ";
      for (size_t k = Data.find(pat, from); k != std::string::npos && k + pat.size() <= stop; k = Data.find(pat, k + 1))
        Data[k + pat.size() - 1] = White;
    }
    if (open == std::string::npos) break;
    const size_t close = Data.find("endstream", open + 6);
    from = close == std::string::npos ? Data.size() : close + 9;
  }
  return Data;
}

// Two pages with the title and author above, every object after a stream of
// Hole zeros (none for 0), so that the objects and the section lie beyond the
// hole; After follows "%%EOF", or, where StartxrefFromEnd is given, as many
// bytes of it as put "startxref" that far from the end.
inline TPDFBuilder LayoutPDF(const TLayout& l, int64_t Hole, const std::string& After = "", int StartxrefFromEnd = 0) {
  TPDFBuilder b(l.Header.empty() ? "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n" : l.Header);
  std::vector<int> listed = {3, 4};
  if (l.W[0] > 0 || l.Locator != TLayout::Stream) listed.push_back(0);
  if (Hole > 0 && !l.HoleInXRefStream) {
    b.HoleStream(6, Hole);
    listed.push_back(6);
  }
  b.Obj(3, WhiteAfterKeys(kPageObject, l.White));
  b.Obj(4, WhiteAfterKeys(kPageObject, l.White));
  std::vector<std::pair<int, std::string>> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {5, "<< /Title (" + kShapeTitle + ") /Author (" + kShapeAuthor + ") /Producer (generator) >>"}};
  for (auto& object : objects) object.second = WhiteAfterKeys(object.second, l.White);
  if (l.Packed) {
    b.ObjStm(7, objects);
    listed.push_back(7);
  } else {
    for (const auto& [n, body] : objects) b.Obj(n, body);
  }
  const std::string keys = "/Root 1 0 R /Info 5 0 R";
  int64_t x = 0;
  if (l.Locator == TLayout::Table) {
    if (!l.Packed) listed.insert(listed.end(), {1, 2, 5});
    x = b.TableOf(listed, "<< /Size " + std::to_string(*std::max_element(listed.begin(), listed.end()) + 1) + " " +
                            keys + " >>");
  } else if (l.Locator == TLayout::Stream) {
    listed.insert(listed.end(), {1, 2, 5});
    x = b.XRefStream(8, l.W, l.Png, listed, keys, l.HoleInXRefStream ? Hole : 0);
  } else {
    const int64_t s = b.XRefStream(8, l.W, l.Png, {1, 2, 5}, "");
    listed.push_back(8);
    x = b.TableOf(listed, "<< /Size 9 " + keys + " /XRefStm " + std::to_string(s) + " >>",
                  l.FreeInTable ? std::vector<int>{1, 2, 5} : std::vector<int>{});
  }
  std::string after = After;
  if (StartxrefFromEnd > 0) {
    const int tail = int(("startxref\n" + std::to_string(x) + "\n" + (l.WithoutEOF ? "" : "%%EOF\n")).size());
    while (int(after.size()) < StartxrefFromEnd - tail) after += After;
    after.resize(size_t(StartxrefFromEnd - tail));
  }
  b.Tail(x, after, !l.WithoutEOF);
  return b;
}

// An original file and two incremental updates, a hole of Hole zeros between
// the original and the first: the original holds the catalog, one page and an
// old /Info; the first update a new /Info beyond the hole; the second a second
// page and the page tree that names both, and its /Prev leads back beyond the
// hole. Streams: the updates' sections are cross-reference streams with fields
// of the given widths (else classic tables).
inline TPDFBuilder UpdatedPDF(int64_t Hole, bool Streams, const std::array<int, 3>& W = {1, 5, 2}) {
  TPDFBuilder b("%PDF-1.5\n");
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, kPageObject);
  b.Obj(5, "<< /Title (Old title) /Author (Old author) >>");
  const int64_t x1 = b.TableOf(std::vector<int>{0, 1, 2, 3, 5}, "<< /Size 6 /Root 1 0 R /Info 5 0 R >>");
  b.Tail(x1);
  b.HoleStream(6, Hole);
  b.Obj(7, "<< /Title (" + kShapeTitle + ") /Author (" + kShapeAuthor + ") >>");
  const std::string keys1 = "/Root 1 0 R /Info 7 0 R /Prev " + std::to_string(x1);
  const int64_t x2 = Streams ? b.XRefStream(8, W, true, {6, 7}, keys1)
                             : b.TableOf(std::vector<int>{6, 7}, "<< /Size 8 " + keys1 + " >>");
  b.Tail(x2);
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.Obj(4, kPageObject);
  const std::string keys2 = "/Root 1 0 R /Info 7 0 R /Prev " + std::to_string(x2);
  const int64_t x3 = Streams ? b.XRefStream(9, W, false, {2, 4}, keys2)
                             : b.TableOf(std::vector<int>{2, 4}, "<< /Size 8 " + keys2 + " >>");
  b.Tail(x3);
  return b;
}

// What each update of a chain (UpdateChainPDF) writes: /Info rewritten, another
// object rewritten (/Info left as it was), or /Info rewritten beside a new
// object of a number of its own, so that the table's objects count the
// sections read.
enum class TChainUpdate { RewriteInfo, RewriteOther, RewriteInfoAndCount };

// A file of one page whose /Info (object 4, "(Update 0)") Count incremental
// updates follow, each with "(Update i)" in a section of its own: the last
// title is "Update Count". Each /Prev names a place Off bytes past the
// section it means, and so does each "startxref", as a tool that counts a
// line end once too often writes them. Junk (a line that a script serving the file wrote) stands
// before the header; the offsets count from the header. Where the updates
// rewrite another object (5), the title "Update 0" is found in the first
// section alone; the new objects that count the sections are numbered from 7
// on. Streams: every
// section is a cross-reference stream (object 6, fields of widths 1, 4 and 2
// with the PNG Up predictor) instead of a classic table.
inline std::string UpdateChainPDF(int Count, int Off = 3, const std::string& Junk = "",
                                  TChainUpdate Updates = TChainUpdate::RewriteInfo, bool Streams = false) {
  TPDFBuilder b(Streams ? "%PDF-1.5\n" : "%PDF-1.4\n");
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, kPageObject);
  b.Obj(4, "<< /Title (Update 0) >>");
  const auto section = [&](const std::vector<int>& numbers, int64_t prev) {
    const std::string keys = "/Root 1 0 R /Info 4 0 R" + (prev >= 0 ? " /Prev " + std::to_string(prev) : "");
    return Streams ? b.XRefStream(6, {1, 4, 2}, true, numbers, keys)
                   : b.TableOf(numbers, "<< /Size " + std::to_string(prev < 0 ? 5 : std::max(numbers.back(), 5) + 1) +
                                            " " + keys + " >>");
  };
  int64_t prev = section({0, 1, 2, 3, 4}, -1);
  b.Tail(prev + Off);
  for (int i = 1; i <= Count; ++i) {
    const int written = Updates == TChainUpdate::RewriteOther ? 5 : 4;
    b.Obj(written, "<< /Title (Update " + std::to_string(i) + ") >>");
    std::vector<int> numbers = {0, written};
    if (Updates == TChainUpdate::RewriteInfoAndCount) {
      b.Obj(6 + i, "<< /Update " + std::to_string(i) + " >>");
      numbers.push_back(6 + i);
    }
    const int64_t x = section(numbers, prev + Off);
    b.Tail(x + Off);
    prev = x;
  }
  return Junk + b.Data();
}

}  // namespace pdfbuild
