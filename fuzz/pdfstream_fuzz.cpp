// Structure-aware fuzz target for the streams of a PDF: the input is the content of one
// stream before it is deflated (with the repeat header of FuzzPack.h, so that a small input
// can stand for a stream that inflates to megabytes); the target deflates it into a
// FlateDecode stream of a PDF whose offsets and cross-references are right, and reads the
// file with its information. Each read stays within the file's budget (FuzzBudget.h).
// Kind (first byte, modulo 3):
//   0  the XMP metadata packet of the catalog's /Metadata stream;
//   1  an object stream: a first line "N First", then the stream (the cross-reference
//      stream places objects 5 on in it; the trailer's /Info is object 5);
//   2  the cross-reference stream's rows: a first line "W1 W2 W3 Size", then the rows,
//      which the target writes under the PNG predictor when the kind's bit 0x10 is set.
// fuzz-link: fileinfo
// fuzz-max-len: 262144
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzBudget.h"
#include "FuzzFile.h"
#include "FuzzPack.h"
#include "ZelDocumentInfoPDF.h"

namespace {

// Splits the first line of Text into up to Count numbers (missing ones 0, each at most
// Max) and leaves the rest in Text.
void FirstLine(std::string& Text, long* Numbers, int Count, long Max) {
  const size_t End = Text.find('\n');
  const std::string Line = Text.substr(0, End);
  Text.erase(0, End == std::string::npos ? Text.size() : End + 1);
  const char* P = Line.c_str();
  for (int I = 0; I < Count; ++I) {
    char* Next = nullptr;
    const long V = std::strtol(P, &Next, 10);
    Numbers[I] = Next == P ? 0 : V < 0 ? 0 : V > Max ? Max : V;
    P = Next;
  }
}

const std::string kPages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const std::string kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";

std::string XmpPdf(const std::string& Packet) {
  fuzzpack::TPdfWriter W;
  W.Object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
  W.Object(2, kPages);
  W.Object(3, kPage);
  W.Stream(4, "/Type /Metadata /Subtype /XML /Filter /FlateDecode", fuzzpack::Deflate(Packet, false));
  W.ClassicEnd(5, "/Root 1 0 R");
  return W.Bytes();
}

// Objects 1 to 3 plain, the object stream 4 and the cross-reference stream 6 + N, whose
// rows place objects 5 to 4 + N in the stream.
std::string ObjectStreamPdf(std::string Text) {
  long Head[2];
  FirstLine(Text, Head, 2, 1 << 20);
  const long N = Head[0], First = Head[1];
  fuzzpack::TPdfWriter W("1.5");
  W.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  W.Object(2, kPages);
  W.Object(3, kPage);
  W.Stream(4,
           "/Type /ObjStm /N " + std::to_string(N) + " /First " + std::to_string(First) + " /Filter /FlateDecode",
           fuzzpack::Deflate(Text, false));
  const long Listed = N < 64 ? N : 64;
  const int XRef = 5 + int(Listed);
  const int Widths[3] = {1, 4, 2};
  std::string Rows = fuzzpack::XRefRow(Widths, 0, 0, 65535);
  for (int Obj = 1; Obj <= 4; ++Obj) Rows += fuzzpack::XRefRow(Widths, 1, uint64_t(W.OffsetOf(Obj)), 0);
  for (long I = 0; I < Listed; ++I) Rows += fuzzpack::XRefRow(Widths, 2, 4, uint64_t(I));
  const size_t At = W.Size();
  Rows += fuzzpack::XRefRow(Widths, 1, At, 0);
  W.Stream(XRef,
           "/Type /XRef /Size " + std::to_string(XRef + 1) + " /W [1 4 2] /Root 1 0 R" +
               (Listed > 0 ? " /Info 5 0 R" : "") + " /Filter /FlateDecode",
           fuzzpack::Deflate(Rows, false));
  W.StreamEnd(XRef);
  return W.Bytes();
}

// Objects 1 to 3 and the cross-reference stream 4 with the input's rows.
std::string XRefStreamPdf(std::string Text, bool Predictor) {
  long Head[4];
  FirstLine(Text, Head, 4, 1 << 30);
  const long W1 = Head[0] % 9, W2 = Head[1] % 9, W3 = Head[2] % 9, Size = Head[3];
  fuzzpack::TPdfWriter W("1.5");
  W.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  W.Object(2, kPages);
  W.Object(3, kPage);
  const size_t Columns = size_t(W1 + W2 + W3);
  std::string Dict = "/Type /XRef /Size " + std::to_string(Size) + " /W [" + std::to_string(W1) + " " +
                     std::to_string(W2) + " " + std::to_string(W3) + "] /Root 1 0 R /Filter /FlateDecode";
  if (Predictor) {
    Dict += " /DecodeParms << /Predictor 12 /Columns " + std::to_string(Columns) + " >>";
    Text = fuzzpack::PngUp(Text, Columns);
  }
  W.Stream(4, Dict, fuzzpack::Deflate(Text, false));
  W.StreamEnd(4);
  return W.Bytes();
}

const char* const kNames[] = {"PDF XMP stream", "PDF object stream", "PDF cross-reference stream"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const fuzzpack::TInput In = fuzzpack::Unpack(Data, Size);
  if (!In.Valid) return 0;
  const int Kind = In.Kind % 3;
  const std::string File = Kind == 0 ? XmpPdf(In.Text)
                           : Kind == 1 ? ObjectStreamPdf(In.Text)
                                       : XRefStreamPdf(In.Text, (In.Kind & 0x10) != 0);
  const std::string Path = fuzzfile::Scratch().Write("pdf", reinterpret_cast<const uint8_t*>(File.data()), File.size());
  {
    fuzzbudget::TFileBudget Budget(File.size());
    {
      TDocumentInfoPDF Pdf;
      (void)Pdf.ReadFromFile(Path);
    }
    Budget.Check(kNames[Kind]);
  }
  return 0;
}
