// Fuzz target for the text information: the file's streaming counts must equal the
// whole-text routines on the text read in one piece (as the readers hand it on), and the
// counter fed in small pieces must agree with itself.
// fuzz-link: fileinfo
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFile.h"
#include "ZelBasic.h"
#include "ZelTextInfo.h"

static void Fault(const char* what) {
  std::fprintf(stderr, "text info fault: %s\n", what);
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzfile::Scratch().Write("txt", data, size);
  TTextInfo info;
  const bool ok = info.ReadFromFile(path);
  TEncodingID enc = 0;
  bool bom = false;
  DetectEncodingAndBOM(path, enc, bom);
  // The text as the detect-then-read routines hand it on: UTF-8 made well-formed.
  std::string text;
  ReadTextFileAs(path, enc, text, 0, 0);
  if (enc == encUTF8) RepairUTF8(text);
  if (ContainsBinaryBytes(text)) {
    if (ok || info.Encoding != encBinary || info.LineBreak != lbBinary || info.Lines != 0) Fault("binary");
    return 0;
  }
  if (!ok) Fault("text reported as failure");
  if (info.Encoding != enc || info.BOM != bom) Fault("encoding");
  if (info.Chars != UTF8CharCount(text)) Fault("chars");
  if (info.Words != CountTextWords(text)) Fault("words");
  const TLineBreakID lb = DetectLineBreak(text);
  if (info.LineBreak != lb) Fault("line break kind");
  if (info.Lines != (text.empty() ? 0 : CountLineBreaks(text, lb) + 1)) Fault("lines");
  // The same text in pieces of 1 to 3 bytes.
  TTextCounter c;
  for (size_t p = 0, step = 1; p < text.size(); p += step, step = step % 3 + 1)
    c.Add(std::string_view(text).substr(p, step));
  c.Finish();
  if (c.Chars() != info.Chars || c.Words() != info.Words || c.LineBreak() != lb) Fault("pieces");
  if (c.FirstChars() != info.FirstChars) Fault("first chars");
  return 0;
}
