// Small parsing helpers shared by the parameter parsers of the text-file unit
// (line breaks and CSV parameters). Internal to that unit.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZelTextFilesParse {

inline std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

// A decimal integer (optional sign and digits, nothing else), clamped to 32 bits; 0 when the
// text is none.
inline int32_t DecimalOrZero(std::string_view s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  if (i >= s.size()) return 0;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    if (v < 10000000000LL) v = v * 10 + (s[i] - '0');
  }
  if (neg) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace ZelTextFilesParse
