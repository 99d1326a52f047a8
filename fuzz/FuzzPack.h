// Shared by the structure-aware fuzz targets: the fuzzer mutates the text of one part of a
// document (the XML of a DOCX or ODT part, a PDF stream's content), and the target packs it
// into a valid container around it (deflated into a ZIP archive, or into a FlateDecode
// stream of a PDF with correct offsets), so that the readers get past the container and
// meet what the part holds. A header in front of the text lets a small input stand for a
// large part: a range of the text is repeated, as a file that inflates far beyond its size
// repeats its content.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzzpack {

// Most bytes a repeated part grows to.
constexpr size_t MaxPartSize = size_t(8) << 20;

// The input: Kind (what to build), the repeat header and the part's text.
//   byte 0      kind
//   byte 1      repeat: the range is written 2^(byte % 24) times in all (0: once)
//   bytes 2-3   start of the range (little-endian, within the text)
//   bytes 4-5   length of the range
//   bytes 6-    the text
struct TInput {
  uint8_t Kind = 0;
  std::string Text;  // the text with the range repeated
  bool Valid = false;
};

inline TInput Unpack(const uint8_t* Data, size_t Size) {
  TInput In;
  if (Size < 6) return In;
  In.Kind = Data[0];
  const unsigned Exponent = Data[1] % 24;
  const size_t Start = size_t(Data[2]) | size_t(Data[3]) << 8;
  const size_t Length = size_t(Data[4]) | size_t(Data[5]) << 8;
  const std::string_view Text(reinterpret_cast<const char*>(Data + 6), Size - 6);
  In.Valid = true;
  if (Exponent == 0 || Length == 0 || Start >= Text.size()) {
    In.Text.assign(Text);
    return In;
  }
  const std::string_view Range = Text.substr(Start, Length);
  const size_t Times = std::min<size_t>(size_t(1) << Exponent, MaxPartSize / Range.size());
  In.Text.reserve(Text.size() + Range.size() * Times);
  In.Text.append(Text.substr(0, Start));
  for (size_t I = 0; I < Times; ++I) In.Text.append(Range);
  In.Text.append(Text.substr(Start + Range.size()));
  return In;
}

// Deflates Bytes: raw deflate for ZIP entries, the zlib format for PDF streams.
inline std::string Deflate(std::string_view Bytes, bool Raw) {
  z_stream Z{};
  if (deflateInit2(&Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, Raw ? -15 : 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string Out(deflateBound(&Z, uLong(Bytes.size())), '\0');
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Bytes.data()));
  Z.avail_in = uInt(Bytes.size());
  Z.next_out = reinterpret_cast<Bytef*>(Out.data());
  Z.avail_out = uInt(Out.size());
  if (deflate(&Z, Z_FINISH) != Z_STREAM_END) std::abort();
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

inline void PutLE(std::string& S, uint32_t V, int Bytes) {
  for (int I = 0; I < Bytes; ++I) S += char((V >> (8 * I)) & 0xFF);
}

// A ZIP archive of the entries in their order, each deflated (or stored when Stored).
struct TZipEntry {
  std::string Name, Content;
  bool Stored = false;
};

inline std::string ZipArchive(const std::vector<TZipEntry>& Entries) {
  std::string Out, Central;
  for (const TZipEntry& E : Entries) {
    const std::string Data = E.Stored ? E.Content : Deflate(E.Content, true);
    const uint32_t Crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(E.Content.data()), uInt(E.Content.size())));
    const uint32_t Offset = uint32_t(Out.size());
    auto Common = [&](std::string& S) {
      PutLE(S, 20, 2);                  // version needed: 2.0
      PutLE(S, 0x0800, 2);              // names in UTF-8
      PutLE(S, E.Stored ? 0 : 8, 2);    // stored or deflated
      PutLE(S, 0, 2);                   // time
      PutLE(S, (1 << 5) | 1, 2);        // date: 1980-01-01
      PutLE(S, Crc, 4);
      PutLE(S, uint32_t(Data.size()), 4);
      PutLE(S, uint32_t(E.Content.size()), 4);
      PutLE(S, uint32_t(E.Name.size()), 2);
      PutLE(S, 0, 2);                   // no extra field
    };
    PutLE(Out, 0x04034b50, 4);
    Common(Out);
    Out += E.Name;
    Out += Data;
    PutLE(Central, 0x02014b50, 4);
    PutLE(Central, (3 << 8) | 20, 2);  // made by: Unix, 2.0
    Common(Central);
    PutLE(Central, 0, 2);              // no comment
    PutLE(Central, 0, 2);              // disk
    PutLE(Central, 0, 2);              // internal attributes
    PutLE(Central, 0100644u << 16, 4); // external attributes: a plain file
    PutLE(Central, Offset, 4);
    Central += E.Name;
  }
  const uint32_t CentralAt = uint32_t(Out.size());
  Out += Central;
  PutLE(Out, 0x06054b50, 4);
  PutLE(Out, 0, 2);
  PutLE(Out, 0, 2);
  PutLE(Out, uint32_t(Entries.size()), 2);
  PutLE(Out, uint32_t(Entries.size()), 2);
  PutLE(Out, uint32_t(Central.size()), 4);
  PutLE(Out, CentralAt, 4);
  PutLE(Out, 0, 2);
  return Out;
}

// A PDF written object by object, with the offset of each kept for its cross-reference.
class TPdfWriter {
 public:
  explicit TPdfWriter(const std::string& Version = "1.7") : FOut("%PDF-" + Version + "\n%\xE2\xE3\xCF\xD3\n") {}

  size_t Size() const { return FOut.size(); }
  const std::string& Bytes() const { return FOut; }
  int64_t OffsetOf(int Number) const {
    for (const auto& [N, At] : FOffsets)
      if (N == Number) return At;
    return 0;
  }

  void Object(int Number, const std::string& Body) {
    FOffsets.emplace_back(Number, int64_t(FOut.size()));
    FOut += std::to_string(Number) + " 0 obj\n" + Body + "\nendobj\n";
  }
  // A stream object: Dict holds the dictionary's entries without /Length, which is added.
  void Stream(int Number, const std::string& Dict, const std::string& Data) {
    Object(Number, "<< " + Dict + " /Length " + std::to_string(Data.size()) + " >>\nstream\n" + Data +
                       "\nendstream");
  }
  // A classic cross-reference table of objects 0 to Size - 1 and the trailer.
  void ClassicEnd(int Size, const std::string& Trailer) {
    const size_t At = FOut.size();
    FOut += "xref\n0 " + std::to_string(Size) + "\n0000000000 65535 f \n";
    for (int N = 1; N < Size; ++N) {
      const int64_t Offset = OffsetOf(N);
      std::string Digits = std::to_string(Offset);
      FOut += std::string(10 - std::min<size_t>(10, Digits.size()), '0') + Digits + (Offset ? " 00000 n \n" : " 65535 f \n");
    }
    FOut += "trailer\n<< /Size " + std::to_string(Size) + " " + Trailer + " >>\nstartxref\n" + std::to_string(At) +
            "\n%%EOF\n";
  }
  // Ends the file with the cross-reference stream Number (its dictionary written already as
  // an object): startxref names it.
  void StreamEnd(int Number) { FOut += "startxref\n" + std::to_string(OffsetOf(Number)) + "\n%%EOF\n"; }

 private:
  std::string FOut;
  std::vector<std::pair<int, int64_t>> FOffsets;
};

// Rows of a cross-reference stream with field widths W, big-endian.
inline std::string XRefRow(const int W[3], uint64_t Type, uint64_t Field2, uint64_t Field3) {
  std::string R;
  const uint64_t Fields[3] = {Type, Field2, Field3};
  for (int F = 0; F < 3; ++F)
    for (int I = W[F] - 1; I >= 0; --I) R += char((Fields[F] >> (8 * I)) & 0xFF);
  return R;
}

// Rows under the PNG predictor "Up" (as /Predictor 12 with /Columns Columns): each row
// gets the filter byte 2 and its differences from the row before. A last part row is
// filled up with zeros.
inline std::string PngUp(std::string Rows, size_t Columns) {
  if (Columns == 0) return Rows;
  if (Rows.size() % Columns) Rows.append(Columns - Rows.size() % Columns, '\0');
  std::string Out;
  Out.reserve(Rows.size() + Rows.size() / Columns);
  for (size_t At = 0; At < Rows.size(); At += Columns) {
    Out += '\x02';
    for (size_t I = 0; I < Columns; ++I)
      Out += char(uint8_t(Rows[At + I]) - (At ? uint8_t(Rows[At - Columns + I]) : 0));
  }
  return Out;
}

}  // namespace fuzzpack
