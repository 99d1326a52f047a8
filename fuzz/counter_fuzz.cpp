// The counter pipeline on arbitrary bytes: every count type and the options that
// change what is counted, the result table and its rows. First two bytes:
// options; then the text (a NUL in it ends an optional pattern for the counter's
// regular expression or the result filter).
#include <cstddef>
#include <cstdint>
#include <string>

#include "WordCounter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const uint8_t a = Data[0], b = Data[1];
  std::string text(reinterpret_cast<const char*>(Data + 2), Size - 2);
  std::string pattern;
  if (const size_t cut = text.find('\0'); cut != std::string::npos && (b & 0x30)) {
    pattern = text.substr(0, cut);
    text.erase(0, cut + 1);
  }
  TCounterOptions opt;
  opt.CountType = a % 8;
  opt.CountBlanks = a & 0x08;
  opt.CountPositions = a & 0x10;
  opt.UseExclude = a & 0x20;
  opt.UseOnly = a & 0x40;
  opt.CombineLowUp = a & 0x80;
  opt.ReplaceUmlauts = b & 0x01;
  opt.ReplaceAccents = b & 0x02;
  opt.ReplaceCapitalSharpS = b & 0x04;
  opt.AlwaysCountSmallSharpS = b & 0x08;
  opt.UseRegex = b & 0x10;
  opt.RegexExpr = pattern;
  opt.RegexBrackets = b & 0x40;
  opt.OnlyRegex = b & 0x20;
  if (opt.OnlyRegex) opt.OnlyContaining = pattern;
  opt.Sorting = (a ^ b) % 6;
  opt.MinIsPercent = b & 0x80;
  opt.MinLength = 1 + (b >> 6);
  TWordCounter counter;
  const TCountResult r = counter.Count(text, opt);
  if (r.Counted) {
    TStrArray2D rows;
    counter.GlobalErgAsStrArray2D(opt, rows);
    (void)counter.CountAusgabe(opt);
  }
  return 0;
}
