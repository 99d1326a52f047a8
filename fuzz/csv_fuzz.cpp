// Delimited text: format guessing, the quoted-field splitters and a table load
// from text. First byte: which parameters are guessed and which separators and
// quote the splitters get; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ZelBasic.h"
#include "ZelDocCSV.h"
#include "ZelTextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  static const char* const kSeps[] = {",", ";", "\t", "|", "::", ""};
  static const char* const kQuotes[] = {"\"", "'", "", "\"\""};
  static const char* const kBreaks[] = {"\r\n", "\n", "\r", "\x1e"};
  const uint8_t sel = Data[0];
  const std::string text(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const std::string sep = kSeps[(sel >> 3) % 6];
  const std::string quote = kQuotes[(sel >> 5) % 4];

  std::string lb = kBreaks[sel % 4], fs = sep, q = quote;
  const TStrArray lbs = {"\r\n", "\n"}, fss = {",", ";", "\t"};
  (void)GuessCSVFormat(text, sel & 1, sel & 2, sel & 4, lb, fs, q, lbs, fss);
  (void)LooksLikeQuotedFields(text, quote.empty() ? '"' : quote[0], sep);

  TStrArray fields, found;
  const int32_t n = ExplodeQuoted(fields, text, sep, quote);
  // the result is the position of the last field appended
  if (n != static_cast<int32_t>(fields.size()) - 1) __builtin_trap();
  ExplodeQuotedMulti(fields, text, quote, fss);
  ExplodeQuotedMultiStore(fields, text, quote, fss, found);
  TStrArray2D table;
  ExplodeCSVTable(table, text, kBreaks[sel % 4], sep, quote);

  TDocCSV doc;
  doc.LoadFromText(text);
  std::string out;
  doc.GetText(out);
  return 0;
}
