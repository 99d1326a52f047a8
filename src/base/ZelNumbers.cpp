// ZelNumbers: natural compare, big numbers and colours.
#include "ZelNumbers.h"

#include <algorithm>
#include <locale>

namespace {

inline bool IsDigit09(char c) { return c >= '0' && c <= '9'; }

// Compares two text runs by the user's locale collation; -1, 0 or 1.
int32_t LocaleCompareRuns(std::string_view a, std::string_view b, bool ignoreCase) {
  // The user's locale is looked up once, on the first call, and then reused. std::locale("")
  // throws when the environment names a locale the system doesn't have, and the classic locale
  // then stands in.
  static const std::locale userLocale = [] {
    try {
      return std::locale("");
    } catch (...) {
      return std::locale::classic();
    }
  }();
  std::string sa(a), sb(b);
  if (ignoreCase) {
    sa = UTF8UpperCase(sa);
    sb = UTF8UpperCase(sb);
  }
  const auto& coll = std::use_facet<std::collate<char>>(userLocale);
  int r = coll.compare(sa.data(), sa.data() + sa.size(), sb.data(), sb.data() + sb.size());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The view compares bytes as unsigned values, so UTF-8 text orders by code point. Its result may
// be any positive or negative number and is reduced to -1 or 1 for the callers.
int32_t ByteCompareRuns(std::string_view a, std::string_view b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Natural compare
// ---------------------------------------------------------------------------

int32_t NaturalCompare(std::string_view a, std::string_view b, bool useLocale, bool ignoreCase) {
  if (a.empty() && b.empty()) return 0;
  if (a.empty()) return -1;
  if (b.empty()) return 1;
  // The walk stops at a NUL byte as at the end of the text. No other step of the walk
  // passes a NUL, so the text runs find it and end the walk there.
  size_t endA = a.size();
  size_t endB = b.size();
  size_t i = 0, j = 0;
  int32_t result = 0;
  while (result == 0 && i < endA && j < endB && a[i] != '\0' && b[j] != '\0') {
    int64_t countA = 0, countB = 0;
    // Blanks are skipped here only at the start of a text or right after a number; elsewhere they
    // belong to the text run before them. The counts matter only if two numbers follow.
    while (i < endA && a[i] == ' ') { ++i; ++countA; }
    while (j < endB && b[j] == ' ') { ++j; ++countB; }
    if (i < endA && j < endB && IsDigit09(a[i]) && IsDigit09(b[j])) {
      // The runs compare by their exact values (leading zeros skipped, then the number of
      // significant digits, then the digits), so long numbers order correctly too.
      const size_t startA = i, startB = j;
      while (i < endA && IsDigit09(a[i])) ++i;
      while (j < endB && IsDigit09(b[j])) ++j;
      // The count now holds blanks plus all digits, leading zeros included, and breaks ties
      // between equal values: "007" counts 3 and "7" counts 1, so "007" sorts first.
      countA += int64_t(i - startA);
      countB += int64_t(j - startB);
      std::string_view na = a.substr(startA, i - startA), nb = b.substr(startB, j - startB);
      while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
      // With leading zeros gone, the number having fewer digits is smaller: "2" against "10" gives
      // -1 from the sizes alone. At equal length, byte order is value order.
      if (na.size() != nb.size()) result = na.size() < nb.size() ? -1 : 1;
      else if (na != nb) result = na < nb ? -1 : 1;
      else if (countA > countB) result = -1;
      else if (countA < countB) result = 1;
      continue;
    }
    // At least one side is not at a digit here. A side that is at one yields an empty run, which
    // in byte order sorts before any text.
    size_t si = i, sj = j;
    while (i < endA && !IsDigit09(a[i]) && a[i] != '\0') ++i;
    while (j < endB && !IsDigit09(b[j]) && b[j] != '\0') ++j;
    // Pulling the end back to the NUL makes the loop condition fail on the next test, after the
    // runs before it have been compared.
    if (i < endA && a[i] == '\0') endA = i;
    if (j < endB && b[j] == '\0') endB = j;
    std::string_view runA = a.substr(si, i - si), runB = b.substr(sj, j - sj);
    if (runA == runB) continue;
    if (useLocale) {
      result = LocaleCompareRuns(runA, runB, ignoreCase);
    } else if (ignoreCase) {
      std::string ua = UTF8UpperCase(runA), ub = UTF8UpperCase(runB);
      result = ua == ub ? 0 : ByteCompareRuns(ua, ub);
    } else {
      result = ByteCompareRuns(runA, runB);
    }
  }
  if (result != 0) return result;
  // Nothing in the walk differed, so the whole lengths decide, including skipped blanks and bytes
  // after a NUL: "a" sorts before " a".
  if (a.size() < b.size()) return -1;
  if (a.size() > b.size()) return 1;
  return 0;
}

TNaturalKeyHint NaturalKeyHint(std::string_view key) {
  TNaturalKeyHint h;
  bool text = !key.empty() && key[0] != ' ';
  for (size_t k = 0; k < 8; ++k) {
    // Short keys are padded with zero bytes. TextRun doesn't count that padding, so a prefix
    // difference lying in it is left to the other tests.
    const uint8_t c = k < key.size() ? uint8_t(key[k]) : 0u;
    h.Prefix = (h.Prefix << 8) | c;
    text = text && k < key.size() && c != 0 && !IsDigit09(char(c));
    if (text) h.TextRun = uint8_t(k + 1);
  }
  // A leading blank rules out the number hint because NaturalCompare skips and counts such blanks.
  // The size limit lets NumberAt hold the position in 32 bits.
  if (!key.empty() && key[0] != ' ' && key.size() <= UINT32_MAX) {
    const size_t n = key.size();
    size_t i = 0;
    while (i < n && key[i] != '\0' && !IsDigit09(key[i])) ++i;
    size_t j = i;
    // Up to 19 digits are gathered, which still fit in 64 bits; reaching the 19th shows that the
    // number is too long for the hint. For "file10" this ends with NumberAt 4 and Number 10.
    uint64_t value = 0;
    while (j < n && j - i < 19 && IsDigit09(key[j])) value = value * 10 + uint64_t(key[j++] - '0');
    if (j > i && j - i <= 18 && (j == n || !IsDigit09(key[j]))) {
      h.HasNumber = true;
      h.NumberAt = uint32_t(i);
      h.Number = value;
    }
  }
  return h;
}

// ---------------------------------------------------------------------------
// Digits
// ---------------------------------------------------------------------------

int32_t DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 36;
  // Unknown characters count as zero instead of failing, so SetValueFromString reads "1-2" in base
  // 10 as 102.
  return 0;
}

std::string DigitChar(int32_t value) {
  if (value < 0 || value > 62) return std::string();
  if (value < 10) return std::string(1, char('0' + value));
  if (value < 36) return std::string(1, char('A' + value - 10));
  return std::string(1, char('a' + value - 36));  // 62 gives '{'
}

// ---------------------------------------------------------------------------
// TBigNumber
// ---------------------------------------------------------------------------

TBigNumber::TBigNumber(uint8_t base) : FBase(base) {}

// The value goes onto the lowest digit, which may pass the base until carried. With autoNormalize
// off, the caller must keep the 32-bit digits from overflowing.
void TBigNumber::AddInteger(int32_t value) {
  if (FDigits.empty()) FDigits.push_back(value);
  else FDigits[0] += value;
  if (autoNormalize) Normalize();
}

// The digits must be in this number's base, lowest first, since equal indexes are added as equal
// weights.
void TBigNumber::AddDigits(const TIntArray& digits) {
  if (FDigits.size() < digits.size()) FDigits.resize(digits.size(), 0);
  for (size_t k = 0; k < digits.size(); ++k) FDigits[k] += digits[k];
  if (autoNormalize) Normalize();
}

void TBigNumber::MultiplyBy(int32_t factor) {
  for (int32_t& d : FDigits) d *= factor;
  if (autoNormalize) Normalize();
}

void TBigNumber::Normalize() {
  // A base below 2 cannot carry (every digit would stay at or above it).
  if (FBase < 2) return;
  // Carrying runs in 64 bits so that a large digit plus the carry cannot overflow. In base 10 the
  // single digit 25 becomes 5 with carry 2, and the loop below appends the 2.
  const int64_t base = FBase;
  int64_t carry = 0;
  for (size_t k = 0; k < FDigits.size(); ++k) {
    int64_t v = int64_t(FDigits[k]) + carry;
    carry = 0;
    if (v >= base) {
      carry = v / base;
      v %= base;
    }
    FDigits[k] = int32_t(v);
  }
  while (carry > 0) {
    FDigits.push_back(int32_t(carry % base));
    carry /= base;
  }
}

void TBigNumber::SetValueFromString(std::string_view digits, int32_t base) {
  std::string text(digits);
  // Up to base 36 both letter cases mean the same digit. Without this step "f" would count as 41
  // instead of 15.
  if (base <= 36)
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  text = TrimStr(text);
  // Bases outside 2..62 have no digit alphabet: such a call changes nothing.
  if (text.empty() || base < 2 || base > 62) return;
  // In the same base no conversion is needed: the text is only reversed, "123" becoming 3, 2, 1,
  // and added.
  if (base == FBase) {
    TIntArray d(text.size());
    for (size_t k = 0; k < text.size(); ++k) d[text.size() - 1 - k] = DigitValue(text[k]);
    AddDigits(d);
    return;
  }
  // value = sum of digit(i) * base^i, built by Horner's rule on a number in our own base.
  // Digits are taken in groups so that one multiplication covers several of them; every
  // intermediate digit stays far inside 32 bits.
  TBigNumber temp(FBase);
  int64_t group = 0, groupFactor = 1;
  const int64_t b = base;
  auto flush = [&] {
    // A factor of 1 means no digit has been gathered since the last flush. Groups of value zero
    // add nothing, so leading zeros leave temp without digits.
    if (groupFactor == 1) return;
    if (!temp.FDigits.empty()) temp.MultiplyBy(int32_t(groupFactor));
    if (group != 0) temp.AddInteger(int32_t(group));
    group = 0;
    groupFactor = 1;
  };
  for (char c : text) {
    // In base 10 a group holds six digits: "1234567" first adds 123456, then multiplies by 10 and
    // adds 7. A digit of at most 254 times 4000000 fits in 32 bits.
    if (groupFactor * b > 4000000) flush();
    group = group * b + DigitValue(c);
    groupFactor *= b;
  }
  flush();
  temp.Normalize();
  if (!temp.FDigits.empty()) AddDigits(temp.FDigits);
}

std::string TBigNumber::ToText() const {
  if (FDigits.empty()) return "0";
  std::string s;
  s.reserve(FDigits.size());
  // Digits must already be carried, as DigitChar gives no text for values above 62. Zeros at the
  // top are written too.
  for (size_t k = FDigits.size(); k-- > 0;) s += DigitChar(FDigits[k]);
  return s;
}

std::string ConvertNumberBase(std::string_view digits, int32_t fromBase, int32_t toBase) {
  // Checked before the cast, which would otherwise turn 258 into 2. An unusable fromBase leaves
  // the number without digits, and the result is "0".
  if (toBase < 2 || toBase > 62) return std::string();
  TBigNumber n(static_cast<uint8_t>(toBase));
  n.SetValueFromString(digits, fromBase);
  return n.ToText();
}

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

namespace {

// Unlike DigitValue, this reports a bad character as -1, which lets IsHexColor tell it from "0".
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string WithoutHash(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != '#') s += c;
  return s;
}

}  // namespace

bool IsHexColor(std::string_view text) {
  std::string s = WithoutHash(text);
  if (s.size() != 6) return false;
  for (char c : s)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

uint32_t HexToColor(std::string_view text) {
  std::string s = WithoutHash(text);
  uint32_t rgb[3] = {0, 0, 0};
  // Only complete pairs are read, and missing ones stay 0: "FF8" sets red to 255 and nothing else.
  // Bad digits count as 0.
  for (size_t k = 0; k < 3 && 2 * k + 1 < s.size(); ++k) {
    int hi = HexDigitValue(s[2 * k]), lo = HexDigitValue(s[2 * k + 1]);
    rgb[k] = uint32_t((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
  }
  // "FF8000" gives red 255, green 128 and blue 0, packed as 0x000080FF.
  return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
}

uint32_t HexToColorDef(std::string_view text, uint32_t def) {
  return IsHexColor(text) ? HexToColor(text) : def;
}

std::string ColorToHex(uint32_t color) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (int k = 0; k < 3; ++k) {
    uint32_t v = (color >> (8 * k)) & 0xFF;
    s += hex[v >> 4];
    s += hex[v & 15];
  }
  return s;
}

void ColorToRGBBytes(uint32_t color, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = uint8_t(color & 0xFF);
  green = uint8_t((color >> 8) & 0xFF);
  blue = uint8_t((color >> 16) & 0xFF);
}

uint32_t ContrastColor(uint32_t color) {
  uint8_t r, g, b;
  ColorToRGBBytes(color, r, g, b);
  // The weights add up to 1, so the brightness stays within 0..255. Pure green reaches about 159
  // and gets black; pure red reaches about 64 and gets white.
  const double lum = 0.25 * r + 0.625 * g + 0.125 * b;
  return lum <= 128 ? 0xFFFFFFu : 0u;
}

uint32_t ShiftColor(uint32_t color) {
  uint8_t r, g, b;
  ColorToRGBBytes(color, r, g, b);
  // Results stay within 1..205, so no channel spills into its neighbour when shifted: 50 becomes
  // 100, 51 becomes 1 and 255 becomes 205.
  auto s = [](uint32_t v) { return v > 50 ? v - 50 : v + 50; };
  return s(r) | (s(g) << 8) | (s(b) << 16);
}
