// UTF-8 walking shared by the parts of the text-file unit, and by the memo, which reads the
// shape of a text with it.
//
// Only well-formed sequences are decoded; any other byte (a stray continuation byte, an
// over-long form, an encoded surrogate, a cut sequence) stands for the code point of its own
// value, one byte long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zeltextfiles_utf8 {

inline uint32_t DecodeUtf8(const unsigned char* p, size_t n, size_t i, size_t& len) {
  unsigned c = p[i];
  len = 1;
  if (c < 0x80) return c;
  if (c < 0xC2) return c;
  if (c < 0xE0) {
    if (i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      len = 2;
      return ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
    }
    return c;
  }
  if (c < 0xF0) {
    if (i + 2 >= n) return c;
    unsigned c1 = p[i + 1], c2 = p[i + 2];
    unsigned lo = 0x80, hi = 0xBF;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
    if (c1 < lo || c1 > hi || (c2 & 0xC0) != 0x80) return c;
    len = 3;
    return ((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
  }
  if (c < 0xF5) {
    if (i + 3 >= n) return c;
    unsigned c1 = p[i + 1], c2 = p[i + 2], c3 = p[i + 3];
    unsigned lo = 0x80, hi = 0xBF;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
    if (c1 < lo || c1 > hi || (c2 & 0xC0) != 0x80 || (c3 & 0xC0) != 0x80) return c;
    len = 4;
    return ((c & 0x07) << 18) | ((c1 & 0x3F) << 12) | ((c2 & 0x3F) << 6) | (c3 & 0x3F);
  }
  return c;
}

// The well-formed sequence that begins at p[0] (a byte from 80 on; n bytes are there), as
// the Unicode standard defines it (no over-long form, no encoded surrogate, nothing above
// U+10FFFF): its length; or, for an ill-formed one, minus the length of its maximal part
// (the lead byte and the continuation bytes up to where the sequence can no longer be
// completed, at least one byte); or 0 when the bytes end inside a sequence that is
// well-formed so far.
inline int WellFormedAt(const unsigned char* p, size_t n) {
  const unsigned c = p[0];
  unsigned len, lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    else if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    else if (c == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (unsigned k = 1; k < len; ++k) {
    if (k >= n) return 0;
    if (p[k] < lo || p[k] > hi) return -static_cast<int>(k);
    lo = 0x80, hi = 0xBF;
  }
  return static_cast<int>(len);
}

inline uint64_t Load8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

constexpr uint64_t HighBits = 0x8080808080808080ull;

// Length of the run of ASCII bytes starting at i.
inline size_t AsciiRun(const unsigned char* p, size_t n, size_t i) {
  size_t s = i;
  while (i + 8 <= n && (Load8(p + i) & HighBits) == 0) i += 8;
  while (i < n && p[i] < 0x80) ++i;
  return i - s;
}

}  // namespace zeltextfiles_utf8
