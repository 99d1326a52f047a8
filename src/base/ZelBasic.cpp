// ZelBasic core: trimming, integer texts, UTF-8, case mapping, number format and
// the pseudo-random generator.
#include "ZelBasic.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "ZelBasic_CaseTable.h"
#include "ZelFloatText.h"

namespace {

// The cast to unsigned matters: where char is signed, the bytes of UTF-8 letters are negative and
// would pass as <= 32, so trimming would cut into them.
inline bool IsTrimByte(char c) { return static_cast<uint8_t>(c) <= 32; }

// Letters count as digits from 10 up to 35 and anything else gives 99, so the single test d >=
// base in ParseIntegerText rejects foreign characters as well as digits too large for the base,
// such as 8 in octal text.
inline int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Parses the integer text rules into a magnitude; false when the text is none.
// limitPos / limitNeg: largest magnitudes for decimal; based values may go up to
// limitBased and wrap.
bool ParseIntegerText(std::string_view s, bool& negative, uint64_t& magnitude, int& base,
                      uint64_t limitDecimal, uint64_t limitBased) {
  if (s.empty()) return false;
  // A single character can only be a decimal digit, so a lone sign or prefix ends here. base is
  // set as well, because the callers branch on it.
  if (s.size() == 1) {
    if (s[0] < '0' || s[0] > '9') return false;
    negative = false;
    magnitude = static_cast<uint64_t>(s[0] - '0');
    base = 10;
    return true;
  }
  // Leading blanks and tabs are skipped, trailing ones are not: in "12 " the last blank gives 99
  // from DigitValue and fails the text.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  base = 10;
  // The sign comes before the prefix: "-$10" gives magnitude 16 with negative set, while "$-10"
  // fails on the minus. A leading zero alone does not change the base, so "010" is ten.
  if (i < s.size()) {
    if (s[i] == '$') {
      base = 16;
      ++i;
    } else if (s[i] == 'x' || s[i] == 'X') {
      base = 16;
      ++i;
    } else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      base = 16;
      i += 2;
    } else if (s[i] == '%') {
      base = 2;
      ++i;
    } else if (s[i] == '&') {
      base = 8;
      ++i;
    }
  }
  // Only a sign or prefix was there, as in "-$".
  if (i >= s.size()) return false;
  const uint64_t limit = (base == 10) ? limitDecimal : limitBased;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    int d = DigitValue(s[i]);
    if (d >= base) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (v > limit) return false;
  }
  // Written on success only, whereas negative and base may already have changed when false is
  // returned.
  magnitude = v;
  return true;
}

// ---- random generator: xoshiro256** seeded through splitmix64 ----
struct TRandomState {
  // Held for each access to the shared s. A session draws from its own copy without it.
  std::mutex mu;
  // Fixed start values give the same sequence until a seed is set. The four words must not all be
  // zero, or NextRandom would return 0 forever.
  uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                   0x2545F4914F6CDD1Dull};
};

// The local static is built on the first call, which the language makes thread-safe, so use during
// static initialisation works too.
TRandomState& RandomState() {
  static TRandomState st;
  return st;
}

// The state of the calling thread's TRandomSession, if one is active.
thread_local uint64_t* t_sessionState = nullptr;

// k must lie in 1..63, like the 7 and 45 used below; k = 0 would shift by 64, which is undefined.
inline uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Advances the four words in place; the caller holds the lock or owns the state. The result and t
// are taken from s[1] before it changes, and the XOR lines depend on their order, since later ones
// read words that earlier ones have updated.
uint64_t NextRandom(uint64_t* s) {
  const uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

// Each word is a mixed step of a counter. The mixing is reversible and the four counter values
// differ, so at most one word can be zero and even seed 0 gives a usable state.
void SeedState(uint64_t* s, uint64_t seed) {
  uint64_t x = seed;
  for (int i = 0; i < 4; ++i) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    s[i] = z ^ (z >> 31);
  }
}

// Unbiased draw below bound (bound >= 1) by rejection on the multiply-high.
uint64_t DrawBelow(uint64_t* s, uint64_t bound) {
  // This is 2^64 mod bound, computed in 64 bits by the wrap of 0 - bound. For bound 3 it is 1, so
  // only a low half of 0 is drawn again; for a power of two it is 0 and nothing is rejected.
  const uint64_t threshold = (0 - bound) % bound;
  for (;;) {
    // The high half of the 128-bit product is the result and is below bound by construction; the
    // low half decides whether the draw is kept.
    const unsigned __int128 m = static_cast<unsigned __int128>(NextRandom(s)) * bound;
    if (static_cast<uint64_t>(m) >= threshold) return static_cast<uint64_t>(m >> 64);
  }
}

// ---- number format ----
struct TNumberFormatHolder {
  std::mutex mu;
  TNumberFormat fmt;
  // The decimal separator of fmt, read without the lock: every number read asks for it,
  // from many threads at once when a large table is written.
  std::atomic<char> decimal;
  // Members are initialised in the order of their declaration, so decimal must stay below fmt,
  // from which it is read here.
  TNumberFormatHolder() : fmt(NumberFormatFromLocale()), decimal(fmt.DecimalSeparator) {}
};

TNumberFormatHolder& NumberFormatHolder() {
  static TNumberFormatHolder h;
  return h;
}

// Expects bare digits: a sign would be counted as a digit, so the callers strip it first.
std::string GroupDigits(std::string_view digits, const std::string& sep) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 * sep.size());
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // Counts the digits still to come: in "1234567" a separator goes before the 2 and the 5, where
    // 6 and 3 digits remain.
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Trimming and integer texts
// ---------------------------------------------------------------------------

std::string TrimStr(std::string_view s) {
  // The bounds b < e and e > b stop both walks on a text of blanks alone, which gives an empty
  // string.
  size_t b = 0, e = s.size();
  while (b < e && IsTrimByte(s[b])) ++b;
  while (e > b && IsTrimByte(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimLeftStr(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsTrimByte(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRightStr(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsTrimByte(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// Accepts decimal and prefixed text and leaves value untouched on failure.
bool TryStrToInt(std::string_view s, int32_t& value) {
  bool neg = false;
  uint64_t mag = 0;
  int base = 10;
  // Decimal: up to 2^31 (for the negative end, checked below).
  if (!ParseIntegerText(s, neg, mag, base, 0x80000000ull, 0xFFFFFFFFull)) return false;
  if (base == 10) {
    // The limit passed above lets 2147483648 through for the negative end, so "-2147483648" is
    // accepted and the same digits without a minus are rejected here.
    if (!neg && mag > 0x7FFFFFFFull) return false;
    int64_t v = neg ? -static_cast<int64_t>(mag) : static_cast<int64_t>(mag);
    value = static_cast<int32_t>(v);
    return true;
  }
  // Based text is a 32-bit pattern, not a range-checked number: "$FFFFFFFF" gives -1. Negation in
  // unsigned arithmetic wraps instead of overflowing, so "-$1" gives -1 too.
  uint32_t u = static_cast<uint32_t>(mag);
  if (neg) u = 0u - u;
  value = static_cast<int32_t>(u);
  return true;
}

bool IsIntegerText(std::string_view s) {
  int32_t v;
  return TryStrToInt(s, v);
}

int32_t StrToIntDef(std::string_view s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(std::string_view s, int64_t& value) {
  bool neg = false;
  uint64_t mag = 0;
  int base = 10;
  if (!ParseIntegerText(s, neg, mag, base, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull))
    return false;
  if (base == 10) {
    if (!neg && mag > 0x7FFFFFFFFFFFFFFFull) return false;
    // Negating as unsigned keeps the magnitude 2^63 valid; it becomes the smallest int64_t, which
    // a signed negation could not reach.
    value = neg ? static_cast<int64_t>(0ull - mag) : static_cast<int64_t>(mag);
    return true;
  }
  uint64_t u = neg ? 0ull - mag : mag;
  value = static_cast<int64_t>(u);
  return true;
}

// Unlike TryStrToInt, takes only an optional sign and decimal digits: blanks and base prefixes
// fail.
bool TryStrToIntStrict(std::string_view s, int32_t& value) {
  size_t i = 0;
  const bool neg = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) i = 1;
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    // Checked after every digit, so v never grows far enough to overflow int64_t, however long the
    // text is. One more than INT32_MAX is let through for the negative end.
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (neg) v = -v;
  // Catches the 2147483648 without a minus that the loop let through.
  if (v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// UTF-8
// ---------------------------------------------------------------------------

uint32_t UTF8DecodeChar(std::string_view s, size_t pos, size_t& len) {
  // A len of 0 comes only from a position at or past the end; otherwise len is at least 1, so a
  // loop that adds it to its index always moves on.
  if (pos >= s.size()) {
    len = 0;
    return 0;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + pos;
  const size_t avail = s.size() - pos;
  const uint8_t b0 = p[0];
  if (b0 < 0x80) {
    len = 1;
    return b0;
  }
  size_t need;
  uint32_t cp;
  if (b0 >= 0xC0 && b0 <= 0xDF) {
    need = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF7) {
    need = 4;
    cp = b0 & 0x07u;
  } else {
    // A stray continuation byte or a lead above 0xF7 is returned as its own value with len 1. The
    // value alone does not show the error: byte E9 gives 0xE9, as does a well-formed U+00E9, but
    // that one has len 2.
    len = 1;
    return b0;
  }
  // A sequence cut off by the end of the text yields its lead byte alone; the bytes after it are
  // decoded on the next calls.
  if (avail < need) {
    len = 1;
    return b0;
  }
  for (size_t i = 1; i < need; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      len = 1;
      return b0;
    }
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  // Indexed by the sequence length: the smallest code point that needs that many bytes. C0 80
  // decodes to 0, which is below 0x80, and so returns 0 with len 2.
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[need]) {  // overlong form
    len = need;
    return 0;
  }
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    len = 1;
    return b0;
  }
  len = need;
  return cp;
}

void UTF8AppendChar(std::string& out, uint32_t cp) {
  // Surrogates and values past the Unicode range become the replacement character, so the output
  // stays well-formed UTF-8.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For U+20AC the three parts are 2, 2 and 2C, giving the bytes E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string UTF8EncodeChar(uint32_t cp) {
  std::string s;
  UTF8AppendChar(s, cp);
  return s;
}

bool IsCombiningMark(uint32_t cp) {
  if (cp < 0x0300) return false;
  return (cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
         (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0x2DE0 && cp <= 0x2DFF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x3099 || cp == 0x309A;
}

// Counts base characters: a combining mark joins the one before it, so "e" followed by U+0301 is
// 1.
int64_t UTF8CharCount(std::string_view s) {
  int64_t n = 0;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    // NUL is left out on purpose: it has to reach the decoder and the break below.
    if (b >= 0x01 && b < 0x80) {  // fast path for ASCII
      ++n;
      ++i;
      continue;
    }
    // Fast paths for well-formed sequences of code points that are never combining
    // marks: two bytes outside U+0300..U+036F, three bytes in U+4000..U+CFFF.
    if (b >= 0xC2 && b <= 0xDF && b != 0xCC && b != 0xCD && i + 1 < s.size() &&
        (static_cast<uint8_t>(s[i + 1]) & 0xC0) == 0x80) {
      ++n;
      i += 2;
      continue;
    }
    // Leads E1 to E3 and EF stay out because combining marks occur under them, E0 and ED because
    // their sequences may be overlong or surrogates.
    if (b >= 0xE4 && b <= 0xEC && i + 2 < s.size() && (static_cast<uint8_t>(s[i + 1]) & 0xC0) == 0x80 &&
        (static_cast<uint8_t>(s[i + 2]) & 0xC0) == 0x80) {
      ++n;
      i += 3;
      continue;
    }
    size_t len;
    uint32_t cp = UTF8DecodeChar(s, i, len);
    // Counting ends at a NUL and also at an overlong form, for which the decoder returns 0.
    if (cp == 0) break;
    // A mark at the very start has no character to join and counts as one itself.
    if (!(n > 0 && IsCombiningMark(cp))) ++n;
    i += len;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Case mapping
// ---------------------------------------------------------------------------

uint32_t UnicodeToUpper(uint32_t cp) {
  using namespace zelbasic_case;
  // ASCII is answered without the tables.
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  // Two-step lookup: the high part picks a page and the low byte a column, so U+0451 is column
  // 0x51 of page 4. Pages past the table and pages with index 0 hold no mappings and return cp
  // unchanged.
  const uint32_t page = cp >> 8;
  if (page >= kUpperPageCount) return cp;
  const uint8_t idx = kUpperPageIndex[page];
  if (idx == 0) return cp;
  // The sum is made in signed arithmetic, so a delta can lower the code point as well as raise it.
  return static_cast<uint32_t>(static_cast<int32_t>(cp) + kUpperDelta[idx][cp & 0xFF]);
}

uint32_t UnicodeToLower(uint32_t cp) {
  using namespace zelbasic_case;
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  const uint32_t page = cp >> 8;
  if (page >= kLowerPageCount) return cp;
  const uint8_t idx = kLowerPageIndex[page];
  if (idx == 0) return cp;
  return static_cast<uint32_t>(static_cast<int32_t>(cp) + kLowerDelta[idx][cp & 0xFF]);
}

namespace {
// Writes into a buffer sized for the worst growth (a two-byte character whose
// mapping takes three bytes), then cuts it to the length written.
template <class F>
std::string MapCase(std::string_view s, F map, char asciiLo, char asciiHi, int asciiDelta) {
  // Plain ASCII keeps its length: mapped in place in a copy, which short texts hold
  // without a heap block.
  size_t ascii = 0;
  while (ascii < s.size() && static_cast<uint8_t>(s[ascii]) < 0x80) ++ascii;
  if (ascii == s.size()) {
    std::string out(s);
    for (char& c : out)
      if (c >= asciiLo && c <= asciiHi) c = static_cast<char>(c + asciiDelta);
    return out;
  }
  std::string out;
  // Ten bytes of two-byte characters can grow to 15, and 10 + 5 + 4 covers that. w points into
  // this buffer, so out must not be resized before the loop ends.
  out.resize(s.size() + s.size() / 2 + 4);
  char* w = out.data();
  const char* src = s.data();
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const char c = src[i];
    if (static_cast<uint8_t>(c) < 0x80) {
      *w++ = (c >= asciiLo && c <= asciiHi) ? static_cast<char>(c + asciiDelta) : c;
      ++i;
      continue;
    }
    size_t len;
    const uint32_t cp = UTF8DecodeChar(s, i, len);
    // With len 1 the value is a raw invalid byte, not a character; mapping it would turn a stray
    // E9 as if it were U+00E9.
    const uint32_t m = (len == 1 || cp == 0) ? cp : map(cp);
    if (len == 1 || cp == 0 || m == cp) {
      // Invalid bytes and unmapped characters stay as they are.
      for (size_t k = 0; k < len; ++k) *w++ = src[i + k];
    } else {
      std::string enc;
      UTF8AppendChar(enc, m);
      for (char e : enc) *w++ = e;
    }
    i += len;
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}
}  // namespace

std::string UTF8UpperCase(std::string_view s) {
  return MapCase(s, UnicodeToUpper, 'a', 'z', -32);
}

std::string UTF8LowerCase(std::string_view s) {
  return MapCase(s, UnicodeToLower, 'A', 'Z', 32);
}

// ---------------------------------------------------------------------------
// Number format
// ---------------------------------------------------------------------------

TNumberFormat NumberFormatFromLocale() {
  TNumberFormat fmt;
  // Builds a separate locale object from the environment's settings, so the global locale of the
  // process stays as it is.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return fmt;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char* thou = nl_langinfo_l(THOUSEP, loc);
  if (radix != nullptr && std::strlen(radix) == 1 && (radix[0] == ',' || radix[0] == '.'))
    fmt.DecimalSeparator = radix[0];
  std::string t = thou != nullptr ? std::string(thou) : std::string();
  // The thousand separator may take several bytes, up to 4. An empty one, or one starting with the
  // decimal separator, is replaced by the opposite sign, so a decimal comma gets a point.
  if (t.empty() || t.size() > 4 || t[0] == fmt.DecimalSeparator)
    t = fmt.DecimalSeparator == ',' ? "." : ",";
  // Copied before freelocale, since the texts from nl_langinfo_l belong to loc.
  fmt.ThousandSeparator = t;
  freelocale(loc);
  return fmt;
}

TNumberFormat GetNumberFormat() {
  auto& h = NumberFormatHolder();
  std::lock_guard<std::mutex> lock(h.mu);
  return h.fmt;
}

void SetNumberFormat(const TNumberFormat& fmt) {
  auto& h = NumberFormatHolder();
  std::lock_guard<std::mutex> lock(h.mu);
  h.fmt = fmt;
  // Stored while the lock is held, so that two concurrent setters cannot leave decimal from one
  // and fmt from the other.
  h.decimal.store(fmt.DecimalSeparator, std::memory_order_relaxed);
}

// Relaxed order is enough because the character stands alone: no other data is read on the
// strength of it.
char GetDecimalSeparator() { return NumberFormatHolder().decimal.load(std::memory_order_relaxed); }

std::string GetThousandSeparator() {
  auto& h = NumberFormatHolder();
  std::lock_guard<std::mutex> lock(h.mu);
  return h.fmt.ThousandSeparator;
}

// Rewrites the text into norm with a point as separator, for from_chars, which ignores the locale.
// With a decimal comma "1,5" becomes "1.5", while "1.5" itself fails. value is set on success
// only.
bool TryTextToFloat(std::string_view s, double& value) {
  const char ds = GetDecimalSeparator();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string norm;
  norm.reserve(s.size() - i);
  // A leading plus is dropped because from_chars does not accept one.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') norm += '-';
    ++i;
  }
  size_t digits = 0;
  bool sep = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      norm += c;
      ++digits;
    } else if (c == ds && !sep) {
      norm += '.';
      sep = true;
    } else {
      break;
    }
  }
  // Digits on either side of the separator will do: ".5" and "5." pass, a lone "." does not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    norm += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
    size_t ed = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      norm += s[i++];
      ++ed;
    }
    if (ed == 0) return false;
  }
  // Whatever stopped the scan, such as a thousand separator, a second decimal separator or a
  // trailing blank, fails the text.
  if (i != s.size()) return false;
  double v = 0;
  auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow gives 0, overflow is not a number we accept.
    bool expNeg = norm.find("e-") != std::string::npos;
    if (!expNeg) return false;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != norm.data() + norm.size()) {
    return false;
  }
  value = v;
  return true;
}

std::string FormatFloatFixed(double value, int32_t decimals, bool thousandSeparators) {
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  if (!std::isfinite(value)) return std::isnan(value) ? "Nan" : (value > 0 ? "+Inf" : "-Inf");
  // Large enough for every finite double: 309 integer digits, a sign, a point and 30 decimals make
  // 341.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  bool neg = !s.empty() && s[0] == '-';
  if (neg) s.erase(0, 1);
  size_t dot = s.find('.');
  std::string ip = s.substr(0, dot);
  std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  auto fmt = GetNumberFormat();
  std::string out;
  if (neg) {
    // Drops the minus when rounding left only zeros: -0.004 with two decimals gives 0.00, not
    // -0.00.
    bool allZero = ip.find_first_not_of('0') == std::string::npos &&
                   fp.find_first_not_of('0') == std::string::npos;
    if (!allZero) out += '-';
  }
  // Only the integer part is grouped: 1234567.891 with two decimals, comma and point gives
  // 1,234,567.89.
  out += thousandSeparators ? GroupDigits(ip, fmt.ThousandSeparator) : ip;
  if (!fp.empty()) {
    out += fmt.DecimalSeparator;
    out += fp;
  }
  return out;
}

std::string FloatToStrGeneral(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "Nan" : (value > 0 ? "+Inf" : "-Inf");
  std::string s = FloatToStrC(value, 15);
  size_t e = s.find('e');
  std::string mant = e == std::string::npos ? s : s.substr(0, e);
  std::string exp = e == std::string::npos ? std::string() : s.substr(e + 1);
  // Zeros are cut only behind a point; without this test 100 would shrink to 1.
  if (mant.find('.') != std::string::npos) {
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    if (!mant.empty() && mant.back() == '.') mant.pop_back();
  }
  if (mant == "-0") mant = "0";
  const char ds = GetDecimalSeparator();
  for (char& c : mant)
    if (c == '.') c = ds;
  if (exp.empty()) return mant;
  bool eneg = exp[0] == '-';
  // Skips the sign and leading zeros of the exponent but keeps its last digit: "1.50e+05" ends as
  // 1.5E5 and "e-07" as E-7.
  size_t k = (exp[0] == '-' || exp[0] == '+') ? 1 : 0;
  while (k + 1 < exp.size() && exp[k] == '0') ++k;
  return mant + "E" + (eneg ? "-" : "") + exp.substr(k);
}

std::string IntToStrThousands(int64_t value) {
  const bool neg = value < 0;
  // The unsigned negation also holds for the smallest int64_t, whose magnitude does not fit the
  // signed type.
  uint64_t mag = neg ? 0ull - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(mag);
  return (neg ? "-" : "") + GroupDigits(digits, GetThousandSeparator());
}

// ---------------------------------------------------------------------------
// Pseudo-random generator
// ---------------------------------------------------------------------------

void RandomSeed(uint64_t seed) {
  // No lock is needed, as the copy belongs to this thread. The new seed reaches the shared state
  // when the session ends.
  if (t_sessionState) {  // the session's copy is the generator of this thread now
    SeedState(t_sessionState, seed);
    return;
  }
  auto& st = RandomState();
  std::lock_guard<std::mutex> lock(st.mu);
  SeedState(st.s, seed);
}

// Mixes the clock with two random_device draws. Going through RandomSeed keeps the session rule:
// inside a session only its copy is seeded at first.
void Randomize() {
  uint64_t seed = static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  try {
    std::random_device rd;
    seed ^= (static_cast<uint64_t>(rd()) << 32) ^ rd();
  } catch (...) {
    // The clock alone has to do.
  }
  RandomSeed(seed);
}

TRandomSession::TRandomSession() {
  // A session opened inside another on the same thread takes no copy, so the outer one keeps
  // supplying the numbers.
  if (t_sessionState) return;
  auto& st = RandomState();
  std::lock_guard<std::mutex> lock(st.mu);
  std::memcpy(FState, st.s, sizeof FState);
  FActive = true;
  // The thread now points into this object, so it must stay at its address and be destroyed on the
  // same thread.
  t_sessionState = FState;
}

// Clears the pointer before FState goes away, then writes the advanced state back, so later draws
// continue from where the session stopped.
TRandomSession::~TRandomSession() {
  if (!FActive) return;
  t_sessionState = nullptr;
  auto& st = RandomState();
  std::lock_guard<std::mutex> lock(st.mu);
  std::memcpy(st.s, FState, sizeof FState);
}

int32_t RandomInt(int32_t bound) {
  // DrawBelow needs a bound of at least 1, and a negative one would turn huge in the cast. This
  // early return also uses up no number of the sequence.
  if (bound <= 1) return 0;
  if (t_sessionState) return static_cast<int32_t>(DrawBelow(t_sessionState, static_cast<uint64_t>(bound)));
  auto& st = RandomState();
  std::lock_guard<std::mutex> lock(st.mu);
  return static_cast<int32_t>(DrawBelow(st.s, static_cast<uint64_t>(bound)));
}

int64_t RandomInt64(int64_t bound) {
  if (bound <= 1) return 0;
  if (t_sessionState) return static_cast<int64_t>(DrawBelow(t_sessionState, static_cast<uint64_t>(bound)));
  auto& st = RandomState();
  std::lock_guard<std::mutex> lock(st.mu);
  return static_cast<int64_t>(DrawBelow(st.s, static_cast<uint64_t>(bound)));
}

double RandomFloat() {
  // The top 53 bits, as many as a double holds exactly, are scaled by 2^-53: the result runs from
  // 0 to 1 - 2^-53 and never reaches 1.
  if (t_sessionState) return static_cast<double>(NextRandom(t_sessionState) >> 11) * 0x1.0p-53;
  auto& st = RandomState();
  std::lock_guard<std::mutex> lock(st.mu);
  return static_cast<double>(NextRandom(st.s) >> 11) * 0x1.0p-53;
}
