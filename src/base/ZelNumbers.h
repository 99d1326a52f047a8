// ZelNumbers: natural ordering of texts with numbers in them, conversion of digit strings
// between number bases (2 to 62) through an arbitrarily long number, and colour texts.
//
// Colours are 32-bit values 0x00BBGGRR: red in the lowest byte, green in the next, blue in
// the third; the top byte is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ZelBasic.h"

// ---------------------------------------------------------------------------
// Natural compare
// ---------------------------------------------------------------------------

// Compares a and b so that runs of digits compare by their value ("file2" before "file10").
// Equal values with more leading zeros (or blanks before them) sort first. Text runs compare
// by their bytes, by their upper-case forms with ignoreCase, or by the user's locale
// collation with useLocale. Returns -1, 0 or 1.
int32_t NaturalCompare(std::string_view a, std::string_view b, bool useLocale, bool ignoreCase);

// What a sort keeps beside a key so that most natural comparisons are decided without the
// key's bytes: its first 8 bytes big-endian, how many of them lie in a first run of text
// (no digit, no NUL, not starting with a blank), and, where the key is such a run (possibly
// empty) followed by at most 18 digits, the run's length and the digits' value.
struct TNaturalKeyHint {
  uint64_t Prefix = 0;
  uint32_t NumberAt = 0;
  uint8_t TextRun = 0;
  bool HasNumber = false;
  uint64_t Number = 0;
};
TNaturalKeyHint NaturalKeyHint(std::string_view key);
// NaturalCompare(a, b, useLocale, ignoreCase) of two keys with their hints: the prefixes
// decide where the keys differ inside both first text runs (byte order: not with the locale
// or ignoreCase);
// equal text runs followed by numbers of different values are ordered by the values; all
// else goes to the full comparison.
// Inline: a sort calls it for every comparison, and the hints decide most of them.
inline int32_t NaturalCompareHinted(std::string_view a, const TNaturalKeyHint& ha, std::string_view b,
                                    const TNaturalKeyHint& hb, bool useLocale, bool ignoreCase) {
  if (!useLocale && !ignoreCase && ha.Prefix != hb.Prefix) {
    const int k = __builtin_clzll(ha.Prefix ^ hb.Prefix) / 8;
    if (k < ha.TextRun && k < hb.TextRun) return ha.Prefix < hb.Prefix ? -1 : 1;
  }
  if (ha.HasNumber && hb.HasNumber && ha.Number != hb.Number && ha.NumberAt == hb.NumberAt) {
    // Short text runs are compared in the prefixes, without going to the keys' bytes.
    const bool sameRun = ha.NumberAt == 0 ||
                         (ha.NumberAt <= 8 ? ((ha.Prefix ^ hb.Prefix) >> (64 - 8 * ha.NumberAt)) == 0
                                           : a.compare(0, ha.NumberAt, b, 0, hb.NumberAt) == 0);
    if (sameRun) return ha.Number < hb.Number ? -1 : 1;
  }
  return NaturalCompare(a, b, useLocale, ignoreCase);
}

// ---------------------------------------------------------------------------
// Digits and big numbers
// ---------------------------------------------------------------------------

// "0".."9" -> 0..9, "A".."Z" -> 10..35, "a".."z" -> 36..61, anything else 0.
int32_t DigitValue(char ch);
// The digit character of a value 0..61 (62 gives "{"); the empty text outside 0..62.
std::string DigitChar(int32_t value);

// A non-negative number of any length held as digits of a fixed base, least significant
// digit first. Digits may exceed the base until Normalize carries them.
class TBigNumber {
 public:
  explicit TBigNumber(uint8_t base);
  ~TBigNumber() = default;

  // Adds the value of a digit string read in the given base (bases up to 36 ignore the
  // letter case). Blanks and control bytes at both ends are ignored.
  void SetValueFromString(std::string_view digits, int32_t base);
  void AddInteger(int32_t value);
  void AddDigits(const TIntArray& digits);
  void MultiplyBy(int32_t factor);
  void Normalize();
  TIntArray GetDigits() const { return FDigits; }
  // Most significant digit first; "0" for a number without digits.
  std::string ToText() const;

  uint8_t Base() const { return FBase; }
  bool autoNormalize = true;

 private:
  TIntArray FDigits;
  uint8_t FBase;
};

// The digit string read in fromBase written in toBase ("FF", 16, 10 -> "255"). toBase must
// be 2..62 (the empty text otherwise).
std::string ConvertNumberBase(std::string_view digits, int32_t fromBase, int32_t toBase);

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

// Six hexadecimal digits of either case once every "#" is removed.
bool IsHexColor(std::string_view text);
// The colour of a text for which IsHexColor holds (RRGGBB, "#" ignored).
uint32_t HexToColor(std::string_view text);
// HexToColor when IsHexColor holds, otherwise def.
uint32_t HexToColorDef(std::string_view text, uint32_t def);
// Six upper-case hexadecimal digits, red first, no "#".
std::string ColorToHex(uint32_t color);
void ColorToRGBBytes(uint32_t color, uint8_t& red, uint8_t& green, uint8_t& blue);
// White on dark colours, black on light ones.
uint32_t ContrastColor(uint32_t color);
// Each of red, green and blue above 50 lowered by 50, others raised by 50.
uint32_t ShiftColor(uint32_t color);
