/*
 * Measures text in monospaced columns by stepping through its UTF-8, with short cuts for the
 * common one-byte and two-byte characters and a search in a sorted range table for wide ones.
 */
#include "ZelDisplayWidth.h"

#include <algorithm>
#include <iterator>

#include "ZelBasic.h"
#include "ZelBasic_EastAsianWidth.h"

bool IsWideChar(uint32_t cp) {
  // Ensures that upper_bound below returns at least the second range, so r - 1 is valid.
  if (cp < kWideRanges[0].First) return false;
  const TWideRange* end = std::end(kWideRanges);
  const TWideRange* r = std::upper_bound(std::begin(kWideRanges), end, cp,
                                         [](uint32_t c, const TWideRange& x) { return c < x.First; });
  return cp <= (r - 1)->Last;
}

int64_t UTF8DisplayWidth(std::string_view s) {
  int64_t n = 0;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b >= 0x01 && b < 0x80) {
      ++n;
      ++i;
      continue;
    }
    // Two-byte sequences are never wide, and combining marks only after 0xCC and 0xCD.
    if (b >= 0xC2 && b <= 0xDF && b != 0xCC && b != 0xCD && i + 1 < s.size() &&
        (static_cast<uint8_t>(s[i + 1]) & 0xC0) == 0x80) {
      ++n;
      i += 2;
      continue;
    }
    size_t len;
    const uint32_t cp = UTF8DecodeChar(s, i, len);
    if (cp == 0) break;
    // A combining mark with nothing before it takes a column of its own.
    if (!(n > 0 && IsCombiningMark(cp))) n += IsWideChar(cp) ? 2 : 1;
    i += len;
  }
  return n;
}
