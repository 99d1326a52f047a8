// ZelBasic: string routines (characters, numbers, whitespace, replacing, cells).
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string.h>

#include "ZelBasic.h"

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Position of needle in hay at or after from; npos when absent. glibc's memmem
// is linear in the worst case, so repeated searches over a long text stay linear.
inline size_t FindBytes(std::string_view hay, std::string_view needle, size_t from) {
  // The first test guards the subtraction in the second: with from beyond the end, hay.size() -
  // from would wrap round to a huge number.
  if (from > hay.size() || needle.size() > hay.size() - from) return std::string_view::npos;
  if (needle.size() == 1) {
    const void* p = std::memchr(hay.data() + from, needle[0], hay.size() - from);
    return p ? static_cast<size_t>(static_cast<const char*>(p) - hay.data())
             : std::string_view::npos;
  }
  const void* p = memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
  return p ? static_cast<size_t>(static_cast<const char*>(p) - hay.data())
           : std::string_view::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------

std::string FirstChar(std::string_view s) {
  // A single byte comes back as it is, without decoding, so even a lone NUL or a stray byte of a
  // longer sequence survives.
  if (s.size() <= 1) return std::string(s);
  size_t len;
  uint32_t cp = UTF8DecodeChar(s, 0, len);
  // A text of several bytes that starts with code point 0 gives one NUL byte, where LastChar gives
  // an empty string for the same text.
  if (cp == 0) return std::string(1, '\0');
  return UTF8EncodeChar(cp);
}

// UTF-8 is decoded forward from the start, so the cost grows with the length of the text. The walk
// ends at the first code point 0 and the character before it counts as the last: "ab", NUL, "c"
// gives "b".
std::string LastChar(std::string_view s) {
  if (s.size() <= 1) return std::string(s);
  uint32_t last = 0;
  bool any = false;
  size_t i = 0;
  while (i < s.size()) {
    size_t len;
    uint32_t cp = UTF8DecodeChar(s, i, len);
    if (cp == 0) break;
    last = cp;
    any = true;
    i += len;
  }
  return any ? UTF8EncodeChar(last) : std::string();
}

// The width counts characters, not bytes, while fill is one byte, so the result has the wanted
// width only with an ASCII fill. "7" with '0' and width 3 gives "007"; a text already that wide,
// or a width of zero or less, comes back unchanged.
std::string PadLeftToWidth(std::string_view s, char fill, int64_t width) {
  const int64_t missing = width - UTF8CharCount(s);
  if (missing <= 0) return std::string(s);
  std::string r(static_cast<size_t>(missing), fill);
  r += s;
  return r;
}

// Works in two passes. The first only looks for a character above the limit, so that text without
// one is returned as a plain copy; the second starts at that character and builds the rest anew.
// The limit itself is still allowed: with 0x7F every ASCII character stays.
std::string ReplaceCharsAbove(std::string_view s, uint32_t maxCodePoint,
                              std::string_view replacement) {
  size_t i = 0;
  size_t firstAbove = std::string_view::npos;
  while (i < s.size()) {
    size_t len;
    uint32_t cp = UTF8DecodeChar(s, i, len);
    if (cp == 0) break;
    if (cp > maxCodePoint) {
      firstAbove = i;
      break;
    }
    i += len;
  }
  if (firstAbove == std::string_view::npos) return std::string(s);
  // What lies before the first hit is copied as bytes, since the first pass has already found
  // nothing to replace there.
  std::string r(s.substr(0, firstAbove));
  i = firstAbove;
  while (i < s.size()) {
    size_t len;
    uint32_t cp = UTF8DecodeChar(s, i, len);
    if (cp == 0) break;
    if (cp > maxCodePoint)
      r += replacement;
    else
      UTF8AppendChar(r, cp);
    i += len;
  }
  return r;
}

// Reads a list of code points, hexadecimal after "U+" or "#" and decimal otherwise, and returns
// the characters. "U+41 66" becomes "#41 66"; 41 is read as hexadecimal 65 and 66 as decimal,
// which gives "AB".
std::string ParseCodePointNotation(std::string_view s) {
  const std::string t = ReplaceAll(s, "U+", "#");
  std::string r;
  size_t i = 0;
  bool afterHash = false;
  while (i < t.size()) {
    // The flag depends on the separator directly before the token, so a space after "#" clears it
    // and "# 41" is read as decimal 41.
    if (t[i] == ' ' || t[i] == '#') {
      afterHash = t[i] == '#';
      ++i;
      continue;
    }
    size_t j = i;
    while (j < t.size() && t[j] != ' ' && t[j] != '#') ++j;
    std::string_view tok(t.data() + i, j - i);
    int32_t v = 0;
    bool ok = afterHash ? TryStrToInt("$" + std::string(tok), v) : TryStrToInt(tok, v);
    // Tokens that are no number, zero, negative or beyond the last Unicode code point are left out
    // without stopping the rest.
    if (ok && v > 0 && v <= 0x10FFFF) UTF8AppendChar(r, static_cast<uint32_t>(v));
    afterHash = false;
    i = j;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

double StrToFloatTolerant(std::string_view s, bool allowFraction, double def) {
  std::string t = TrimStr(s);
  const char ds = GetDecimalSeparator();
  // Both marks are turned into the one TryTextToFloat is expected to accept, so "1,5" and "1.5"
  // read alike. There is no notion of thousands separators: "1,234" is read as 1.234.
  if (ds == ',') {
    for (char& c : t)
      if (c == '.') c = ',';
  } else {
    for (char& c : t)
      if (c == ',') c = '.';
  }
  double v = 0;
  if (TryTextToFloat(t, v)) return v;
  // A fraction is tried only after the plain number has failed. "3/4" gives 0.75; a zero
  // denominator or a half that is no integer ends in def.
  if (allowFraction) {
    int32_t a = 0, b = 0;
    if (SplitIntPair(s, "/", a, b) && b != 0)
      return static_cast<double>(a) / static_cast<double>(b);
  }
  return def;
}

bool TryStrToFloatTolerant(std::string_view s, double& value) {
  std::string t = TrimStr(s);
  const char ds = GetDecimalSeparator();
  const char from = ds == ',' ? '.' : ',';
  const size_t p = t.find(from);
  // Only the first foreign mark is exchanged here, while StrToFloatTolerant exchanges every one.
  if (p != std::string::npos) t[p] = ds == ',' ? ',' : '.';
  double v = 0;
  if (TryTextToFloat(t, v)) {
    value = v;
    return true;
  }
  // On failure value is overwritten with 0, so a caller can't keep a default in it.
  value = 0;
  return false;
}

// Splits at the first separator and needs an integer on both sides, blanks around them allowed: "
// 3 / 4 " with "/" gives 3 and 4. With "1/2/3" the right half is "2/3", which is no integer, so
// the result is false.
bool SplitIntPair(std::string_view s, std::string_view separator, int32_t& a, int32_t& b) {
  a = 0;
  b = 0;
  if (separator.empty()) return false;
  const size_t p = s.find(separator);
  if (p == std::string_view::npos) return false;
  // The halves are read into temporaries so that a failure in the second leaves a and b both 0,
  // never half a pair.
  int32_t va = 0, vb = 0;
  if (!TryStrToInt(TrimStr(s.substr(0, p)), va)) return false;
  if (!TryStrToInt(TrimStr(s.substr(p + separator.size())), vb)) return false;
  a = va;
  b = vb;
  return true;
}

// "ab12c3" gives "12". Without any digit both indexes stop at the end and the result is empty.
std::string FirstDigitRun(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && !IsDigit(s[i])) ++i;
  size_t j = i;
  while (j < s.size() && IsDigit(s[j])) ++j;
  return std::string(s.substr(i, j - i));
}

// Counts the places where a terminator follows a non-terminator, so a row of terminators counts
// once and a last word with nothing after it is not counted. "Hi there. Ok" gives 2.
int32_t CountTerminatedWords(std::string_view s) {
  auto isTerm = [](char c) {
    return c == ' ' || c == '!' || c == '.' || c == '?' || c == '\r' || c == '\n';
  };
  int32_t n = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if (isTerm(s[i]) && !isTerm(s[i - 1])) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Trimming, filtering and whitespace
// ---------------------------------------------------------------------------

std::string TrimCharSet(std::string_view s, const TByteSet& set) {
  // The set is tested byte by byte, so a set holding bytes of 0x80 and above can cut a multi-byte
  // character apart. The second loop stops at b, which leaves an empty string when every byte is
  // in the set.
  size_t b = 0, e = s.size();
  while (b < e && set.Contains(s[b])) ++b;
  while (e > b && set.Contains(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimRightCharSet(std::string_view s, const TByteSet& set) {
  size_t e = s.size();
  while (e > 0 && set.Contains(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// Leading whitespace disappears, while every later run, including one at the end, becomes a single
// space: " a \t b\n" gives "a b ".
std::string CollapseWhitespace(std::string_view s) {
  auto isWs = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
  std::string r;
  r.reserve(s.size());
  size_t i = 0;
  while (i < s.size() && isWs(s[i])) ++i;
  bool inRun = false;
  for (; i < s.size(); ++i) {
    if (isWs(s[i])) {
      if (!inRun) r += ' ';
      inRun = true;
    } else {
      r += s[i];
      inRun = false;
    }
  }
  return r;
}

std::string RemoveDoubleSpaces(std::string_view s) { return CollapseCharRuns(s, ' '); }

// Each byte is compared with its neighbour in the input, not in the result, so the first of every
// run of c stays and runs of other bytes are untouched.
std::string CollapseCharRuns(std::string_view s, char c) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == c && i > 0 && s[i - 1] == c)) r += s[i];
  return r;
}

// Thins out runs of the chosen kinds of whitespace; a kind that is switched off is treated like
// ordinary text and ends a run. All line breaks written take one style: CR LF if the text has any,
// else CR if it has any, else LF.
std::string NormalizeWhitespace(std::string_view s, bool lineBreaks, bool spaces, bool tabs) {
  std::string lb;
  if (s.find("\r\n") != std::string_view::npos)
    lb = "\r\n";
  else if (s.find('\r') != std::string_view::npos)
    lb = "\r";
  else
    lb = "\n";
  // Starting as if after a blank and a break drops whitespace at the beginning of the text.
  bool afterBlank = true, afterBreak = true;
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if (spaces && c == ' ') {
      if (!afterBlank) r += ' ';
      afterBlank = true;
      // A dropped blank still clears afterBreak, so a line holding only blanks stays as an empty
      // line: "a\n \nb" gives "a\n\nb".
      afterBreak = false;
    } else if (tabs && c == '\t') {
      if (!afterBlank) r += '\t';
      afterBlank = true;
      afterBreak = false;
    } else if (lineBreaks && (c == '\r' || c == '\n')) {
      // For CR LF the CR writes the whole break and the LF then finds afterBreak set, so the pair
      // counts as one.
      if (!afterBreak) r += lb;
      afterBlank = true;
      afterBreak = true;
    } else {
      r += c;
      afterBlank = false;
      afterBreak = false;
    }
  }
  return r;
}

std::string RemoveDigits(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (!IsDigit(c)) r += c;
  return r;
}

// Bytes outside the chosen ASCII classes are dropped, and with them all non-ASCII text.
// Lowercasing comes after the choice, so capitals need keepUpper to survive: "aB1" with digits,
// capitals and toLower gives "b1".
std::string FilterChars(std::string_view s, bool keepDigits, bool keepUpper, bool keepLower,
                        bool toLower) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if ((keepDigits && IsDigit(c)) || (keepUpper && c >= 'A' && c <= 'Z') ||
        (keepLower && c >= 'a' && c <= 'z'))
      r += c;
  }
  return toLower ? UTF8LowerCase(r) : r;
}

bool ContainsBinaryBytes(std::string_view s) {
  for (char ch : s) {
    // Unsigned, because with a signed char the bytes from 0x80 up would be negative and UTF-8 text
    // would count as binary.
    const auto c = static_cast<uint8_t>(ch);
    if (c < 32 && c != 9 && c != 10 && c != 11 && c != 12 && c != 13 && c != 21 && c != 26)
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Replacing and escaping
// ---------------------------------------------------------------------------

std::string ReplaceAll(std::string_view s, std::string_view oldPattern,
                       std::string_view newPattern) {
  if (oldPattern.empty()) return std::string(s);
  size_t p = FindBytes(s, oldPattern, 0);
  if (p == std::string_view::npos) return std::string(s);
  // With equal lengths no position moves, so the matches are overwritten in a copy. The search
  // runs on s, not on r, so text just put in is never matched again.
  if (oldPattern.size() == newPattern.size()) {
    std::string r(s);
    while (p != std::string_view::npos) {
      std::memcpy(r.data() + p, newPattern.data(), newPattern.size());
      p = FindBytes(s, oldPattern, p + oldPattern.size());
    }
    return r;
  }
  std::string r;
  // A shorter replacement can't outgrow s; for a longer one an eighth more is only a first guess,
  // and the string grows further if needed.
  if (newPattern.size() < oldPattern.size())
    r.reserve(s.size());
  else
    r.reserve(s.size() + s.size() / 8);
  size_t start = 0;
  while (p != std::string_view::npos) {
    r.append(s.data() + start, p - start);
    r.append(newPattern);
    // The search goes on behind the match, so matches don't overlap: "aa" replaced by "b" turns
    // "aaa" into "ba".
    start = p + oldPattern.size();
    p = FindBytes(s, oldPattern, start);
  }
  r.append(s.data() + start, s.size() - start);
  return r;
}

void ReplaceAllInArray(TStrArray& arr, std::string_view oldPattern, std::string_view newPattern) {
  for (auto& s : arr) s = ReplaceAll(s, oldPattern, newPattern);
}

// The order matters. Literal backslash-r and backslash-n get their second backslash first; if the
// real CR and LF were escaped before that, their new escapes would be doubled too and could not be
// told from literal ones.
std::string EscapeLineBreaks(std::string_view s) {
  std::string r = ReplaceAll(s, "\\r", "\\\\r");
  r = ReplaceAll(r, "\\n", "\\\\n");
  r = ReplaceAll(r, "\r", "\\r");
  return ReplaceAll(r, "\n", "\\n");
}

// ---------------------------------------------------------------------------
// Delimiters and cells
// ---------------------------------------------------------------------------

bool SplitAround(std::string_view s, std::string_view opening, std::string_view closing,
                 bool trim, std::string& before, std::string& inside, std::string& after) {
  // The outputs are emptied before s is read, so s must not be a view of one of them. After a
  // false result all three are empty.
  before.clear();
  inside.clear();
  after.clear();
  if (opening.empty() || closing.empty()) return false;
  size_t b, c;  // 0-based
  if (opening != closing) {
    b = s.find(opening);
    c = s.find(closing);
  } else {
    b = s.find(opening);
    // With equal marks the second search starts one byte further, otherwise it would find the
    // opening mark again.
    c = b == std::string_view::npos ? std::string_view::npos : s.find(closing, b + 1);
  }
  if (b == std::string_view::npos || c == std::string_view::npos || c <= b) return false;
  before = std::string(s.substr(0, b));
  const size_t innerStart = b + opening.size();
  // When equal marks of several bytes overlap, c can lie before innerStart; the test then leaves
  // inside empty and keeps the subtraction from wrapping. In the usual case "a(b)c" gives "a", "b"
  // and "c".
  if (c > innerStart) inside = std::string(s.substr(innerStart, c - innerStart));
  after = std::string(s.substr(c + closing.size()));
  if (trim) {
    before = TrimStr(before);
    inside = TrimStr(inside);
    after = TrimStr(after);
  }
  return true;
}

// Base 26 without a zero digit, hence the n - 1 in both steps. For 28 the remainder 27 % 26 = 1
// gives 'B' and 27 / 26 = 1 goes on to give 'A', so the result is "AB". Zero and negative columns
// give an empty string.
std::string ColumnLetters(int32_t column) {
  std::string r;
  int64_t n = column;
  while (n > 0) {
    const int64_t rem = (n - 1) % 26;
    r.insert(r.begin(), static_cast<char>('A' + rem));
    n = (n - 1) / 26;
  }
  return r;
}

std::string CellReference(int32_t column, int32_t row) {
  return ColumnLetters(column) + std::to_string(row);
}

// Makes room for Size more bytes without changing the text, and for large requests asks the system
// to back the room with huge pages. All the advice concerns speed only, so the results of madvise
// are ignored.
void ReserveLargeString(std::string& s, size_t Size, bool WholeLastPage) {
  constexpr size_t HugePage = size_t{2} << 20;
  const size_t want = s.size() + Size;
  if (want <= s.capacity()) return;
  if (want < HugePage) {
    s.reserve(want);
    return;
  }
  // A whole number of huge pages less the allocator's few bytes of its own: the system
  // places such a block on a huge-page boundary, so that the first huge page of the text
  // can be a huge page too (each small page costs a fault of its own when the text is
  // first written).
  constexpr size_t AllocatorBytes = 64;
  // For want = 3 MiB this rounds up to two huge pages and reserves 4 MiB less 64 bytes.
  s.reserve((want + AllocatorBytes + HugePage - 1) / HugePage * HugePage - AllocatorBytes);
#ifdef MADV_HUGEPAGE
  // Reads s.data() at each call and must be used after the reserve above, which may have moved the
  // text.
  const auto at = [&](size_t Offset) { return reinterpret_cast<uintptr_t>(s.data()) + Offset; };
  constexpr uintptr_t Mask = ~static_cast<uintptr_t>(HugePage - 1);
  // From the huge page the unwritten part begins in, when that page lies in the block.
  uintptr_t begin = at(s.size()) & Mask;
  // A huge page that starts more than AllocatorBytes ahead of the text also covers memory in front
  // of this block, so the advice starts one page later.
  if (begin + AllocatorBytes < at(0)) begin += HugePage;
  // To the last whole huge page of the room asked for, or with WholeLastPage to the end of
  // the huge page it ends in (no small-page faults at the end either, at the cost of up to
  // one huge page resident beyond the text).
  const uintptr_t end = WholeLastPage ? (at(s.capacity()) + HugePage - 1) & Mask : at(want) & Mask;
  // Nothing is left when the room doesn't reach to the end of a huge page.
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif
  // The first of them may already hold the allocator's bytes or written text (in a small
  // page, written before the advice): made one huge page now, it is not filled by hundreds
  // of faults.
  if (begin < at(s.size())) ::madvise(reinterpret_cast<void*>(begin), HugePage, MADV_COLLAPSE);
#endif
}

void AdviseLargeBlock(void* data, size_t bytes) {
  constexpr size_t HugePage = size_t{2} << 20;
  constexpr size_t Large = HugePage;
  if (bytes < Large) return;
#ifdef MADV_HUGEPAGE
  // Whole huge pages inside the block.
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t end = begin + bytes;
  // The start is rounded up and the end down, so memory of neighbouring blocks is not touched. A 4
  // MiB block that starts 1 MiB past a boundary gets advice for one huge page; a 2 MiB block
  // placed likewise has no whole page inside, so b equals e.
  const uintptr_t b = (begin + HugePage - 1) & ~static_cast<uintptr_t>(HugePage - 1);
  const uintptr_t e = end & ~static_cast<uintptr_t>(HugePage - 1);
  if (e > b) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
#endif
}
