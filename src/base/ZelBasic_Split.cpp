// ZelBasic: splitting texts into arrays and tables, wrapping lines, joining.
#include <algorithm>
#include <cstring>
#include <string.h>

#include "ZelBasic.h"

namespace {

inline int32_t Len32(size_t n) { return static_cast<int32_t>(n); }

// One-byte separator: one scan with memchr.
template <class Emit>
void ExplodeByByte(Emit&& emit, char sep, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const void* hit = std::memchr(p, sep, static_cast<size_t>(end - p));
    if (!hit) break;
    const char* h = static_cast<const char*>(hit);
    emit(std::string_view(p, static_cast<size_t>(h - p)));
    p = h + 1;
  }
  // The rest is emitted even when empty, so n separators always give n + 1 items: "a,,b" yields
  // "a", "" and "b". The items are views into text, not copies.
  emit(std::string_view(p, static_cast<size_t>(end - p)));
}

// Two-byte separator: one scan; an occurrence counts only when it starts behind
// the end of the previous one ("aaa" at "aa" gives "" and "a").
template <class Emit>
void ExplodeByTwoBytes(Emit&& emit, char s0, char s1, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  const char* itemStart = p;
  while (p + 1 < end) {
    // The last byte is left out of the search because a separator cannot start there. This also
    // keeps the read of h[1] inside the text.
    const void* hit = std::memchr(p, s0, static_cast<size_t>(end - p - 1));
    if (!hit) break;
    const char* h = static_cast<const char*>(hit);
    if (h[1] == s1) {
      emit(std::string_view(itemStart, static_cast<size_t>(h - itemStart)));
      p = h + 2;
      itemStart = p;
    } else {
      // Only one byte is skipped, since the next one may begin the real separator: in "aab" split
      // at "ab", the match at 0 fails and the one at 1 succeeds. itemStart stays, so the skipped
      // byte remains in the item.
      p = h + 1;
    }
  }
  emit(std::string_view(itemStart, static_cast<size_t>(end - itemStart)));
}

// Separator of one or two UTF-8 characters on a long text: the text is walked
// character by character and a character (code point and length) equal to the
// separator's first one, followed by one equal to its second, ends an item.
// The bytes of the items are copied as they stand.
template <class Emit>
void ExplodeByCharWalk(Emit&& emit, std::string_view sep, std::string_view text) {
  size_t l1 = 0, l2 = 0;
  const uint32_t c1 = UTF8DecodeChar(sep, 0, l1);
  const bool twoChars = l1 < sep.size();
  const uint32_t c2 = twoChars ? UTF8DecodeChar(sep, l1, l2) : 0;
  size_t itemStart = 0, i = 0;
  while (i < text.size()) {
    size_t len;
    const uint32_t cp = UTF8DecodeChar(text, i, len);
    // Comparing the length too keeps a stray byte from matching a well-formed character with the
    // same code point.
    if (cp == c1 && len == l1) {
      if (!twoChars) {
        emit(text.substr(itemStart, i - itemStart));
        i += len;
        itemStart = i;
        continue;
      }
      size_t len2;
      const uint32_t next = UTF8DecodeChar(text, i + len, len2);
      if (len2 == l2 && next == c2) {
        emit(text.substr(itemStart, i - itemStart));
        i += len + len2;
        itemStart = i;
        continue;
      }
    }
    // After a failed second character only the first is passed over, so the second can still begin
    // a separator itself.
    i += len;
  }
  emit(text.substr(itemStart));
}

// Any other separator: repeated search from behind the previous occurrence.
template <class Emit>
void ExplodeGeneral(Emit&& emit, std::string_view sep, std::string_view text) {
  size_t start = 0;
  for (;;) {
    // start never passes the end of the text, so the subtraction cannot wrap. It stops as soon as
    // the rest is too short to hold a separator.
    if (text.size() - start < sep.size()) break;
    const void* hit =
        memmem(text.data() + start, text.size() - start, sep.data(), sep.size());
    if (!hit) break;
    const size_t h = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    emit(text.substr(start, h - start));
    start = h + sep.size();
  }
  emit(text.substr(start));
}

// True when s is exactly one or two well-formed UTF-8 characters.
bool IsOneOrTwoChars(std::string_view s) {
  size_t pos = 0;
  int count = 0;
  while (pos < s.size()) {
    size_t len;
    const uint32_t cp = UTF8DecodeChar(s, pos, len);
    // A decoded length of 1 with the high bit set means a stray byte and not a character.
    if (len == 1 && static_cast<uint8_t>(s[pos]) >= 0x80) return false;
    if (cp == 0 && len > 1) return false;  // overlong
    pos += len;
    // Leaves at the third character, so a long separator is not decoded to its end.
    if (++count > 2) return false;
  }
  return count >= 1;
}

// Number of code points (every decoded sequence or stray byte counts one).
size_t CodePointCount(std::string_view s) {
  size_t n = 0, i = 0;
  while (i < s.size()) {
    size_t len;
    UTF8DecodeChar(s, i, len);
    i += len;
    ++n;
  }
  return n;
}

// The items of Explode, handed to emit one by one (a text or separator that is empty
// gives the text whole).
template <class Emit>
void ExplodeInto(Emit&& emit, std::string_view separator, std::string_view text) {
  // Empty input must be handled first, since the branches below read separator[0]. The walk is
  // reserved for texts of 20000 bytes or more; it matches at character boundaries, while the
  // general search compares plain bytes.
  if (text.empty() || separator.empty())
    emit(text);
  else if (separator.size() == 1)
    ExplodeByByte(emit, separator[0], text);
  else if (separator.size() == 2)
    ExplodeByTwoBytes(emit, separator[0], separator[1], text);
  else if (text.size() > 19999 && IsOneOrTwoChars(separator))
    ExplodeByCharWalk(emit, separator, text);
  else
    ExplodeGeneral(emit, separator, text);
}

}  // namespace

// Appends the items and returns the size of arr, earlier entries included. With an empty text or
// separator it returns the last index instead: "a,b" at "," into an empty array gives 2, an empty
// text gives 0 although one item was added.
int32_t Explode(TStrArray& arr, std::string_view separator, std::string_view text) {
  ExplodeInto([&arr](std::string_view item) { arr.emplace_back(item); }, separator, text);
  return text.empty() || separator.empty() ? Len32(arr.size() - 1) : Len32(arr.size());
}

// Same items as Explode, but without storing them. Each view points into text, so a callback that
// keeps an item beyond the life of text must copy it.
void ExplodeEach(std::string_view separator, std::string_view text,
                 void (*each)(void* context, std::string_view item), void* context) {
  ExplodeInto([&](std::string_view item) { each(context, item); }, separator, text);
}

// One kind of line break is chosen for the whole text, and "\r\n" is tested first because it
// contains the other two. In "a\r\nb\nc" the single "\n" therefore stays inside the second item.
int32_t ExplodeLines(TStrArray& arr, std::string_view text) {
  if (text.find("\r\n") != std::string_view::npos) return Explode(arr, "\r\n", text);
  if (text.find('\n') != std::string_view::npos) return Explode(arr, "\n", text);
  if (text.find('\r') != std::string_view::npos) return Explode(arr, "\r", text);
  arr.emplace_back(text);
  return Len32(arr.size() - 1);
}

// Every byte of the set separates on its own, so neighbouring separators give empty items. The set
// works on bytes, so it suits ASCII separators.
int32_t ExplodeByCharSet(TStrArray& arr, const TByteSet& set, std::string_view text) {
  if (text.empty()) {
    arr.emplace_back();
    return Len32(arr.size() - 1);
  }
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (set.Contains(text[i])) {
      arr.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  arr.emplace_back(text.substr(start));
  return Len32(arr.size());
}

TStrArray ExplodeByCharSetEx(std::string_view text, bool trimText, bool trimItems,
                             bool skipEmpty, const TByteSet& set) {
  TStrArray result;
  std::string t = trimText ? TrimStr(text) : std::string(text);
  // A text that is empty after trimming gives no items at all, even without skipEmpty, whereas
  // ExplodeByCharSet would add one empty item.
  if (t.empty()) return result;
  TStrArray pieces;
  ExplodeByCharSet(pieces, set, t);
  for (auto& p : pieces) {
    // Trimming comes before the test for empty, so with trimItems an item of blanks alone is
    // dropped by skipEmpty.
    std::string item = trimItems ? TrimStr(p) : std::move(p);
    if (skipEmpty && item.empty()) continue;
    result.push_back(std::move(item));
  }
  return result;
}

// Pieces that are not integers are left out silently, so positions in arr need not match those in
// the text. The result counts just the values added by this call.
int32_t ExplodeToIntArray(TIntArray& arr, std::string_view separator, std::string_view text) {
  TStrArray pieces;
  Explode(pieces, separator, text);
  int32_t added = 0;
  for (const auto& p : pieces) {
    int32_t v;
    if (TryStrToInt(TrimStr(p), v)) {
      arr.push_back(v);
      ++added;
    }
  }
  return added;
}

namespace {

// The items of an integer-list text: ";" is ",", the pieces trimmed.
TStrArray IntListItems(std::string_view text) {
  const std::string t = ReplaceAll(text, ";", ",");
  TStrArray items;
  if (t.find(',') == std::string::npos) {
    items.push_back(TrimStr(t));
  } else {
    Explode(items, ",", t);
    TrimAll(items);
  }
  return items;
}

}  // namespace

// Reads numbers and ranges: "3-5;1" gives 3, 4, 5, 1, or 1, 3, 4, 5 when sorted. Items that are
// neither are skipped.
TIntArray ParseIntList(std::string_view text, bool sort, bool unique,
                       int32_t offsetForPositives, int32_t offsetForNegatives) {
  TIntArray result;
  const TStrArray items = IntListItems(text);
  for (const auto& item : items) {
    if (static_cast<int64_t>(result.size()) >= ParseIntListMaxValues) break;
    int32_t v;
    // A plain number is tried before a pair, so that the minus sign of "-5" is taken as a sign and
    // not as a range.
    if (TryStrToInt(item, v)) {
      result.push_back(v);
      continue;
    }
    int32_t a, b;
    if (SplitIntPair(item, "-", a, b)) {
      // The ends are ordered, so "5-3" also yields 3, 4, 5. 64 bits are needed because the full
      // 32-bit range holds 2^32 values.
      const int64_t lo = a < b ? a : b;
      const int64_t hi = a < b ? b : a;
      const int64_t count = hi - lo + 1;
      // A range of absurd size is refused like an unreadable item.
      if (count > ParseIntListMaxRange) continue;
      // A range that would pass the limit is left out whole and not cut short; later, smaller
      // items may still fit.
      if (static_cast<int64_t>(result.size()) + count > ParseIntListMaxValues) continue;
      // The 64-bit counter lets the loop end when hi is the largest 32-bit value.
      for (int64_t x = lo; x <= hi; ++x) result.push_back(static_cast<int32_t>(x));
    }
  }
  if (!text.empty()) {
    // The order matters: the offsets come last, so equal values they create are not removed, and
    // the second offset works on the result of the first.
    if (sort) SortIntArray(result);
    if (unique) result = UniqueInts(result);
    if (offsetForPositives != 0) AddToPositives(result, offsetForPositives);
    if (offsetForNegatives != 0) AddToNegatives(result, offsetForNegatives);
  }
  return result;
}

// Counts the values without building them, so "1-3,7" gives 4. The limits and the removal of
// duplicates in ParseIntList are not applied, so the count can be larger than the list.
int64_t ParseIntListValueCount(std::string_view text) {
  int64_t count = 0;
  for (const auto& item : IntListItems(text)) {
    int32_t v, a, b;
    if (TryStrToInt(item, v))
      ++count;
    else if (SplitIntPair(item, "-", a, b))
      count += (a < b ? int64_t(b) - a : int64_t(a) - b) + 1;
  }
  return count;
}

int32_t ExplodeUTF8Chars(TStrArray& arr, std::string_view text) {
  if (text.empty()) {
    arr.emplace_back();
    return Len32(arr.size() - 1);
  }
  // Remembering the old size keeps a leading combining mark from being attached to an entry that
  // an earlier call left in arr.
  const size_t before = arr.size();
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b != 0 && b < 0x80) {
      arr.emplace_back(1, static_cast<char>(b));
      ++i;
      continue;
    }
    size_t len;
    const uint32_t cp = UTF8DecodeChar(text, i, len);
    if (cp == 0) break;
    if (arr.size() > before && IsCombiningMark(cp))
      UTF8AppendChar(arr.back(), cp);
    else {
      arr.emplace_back();
      UTF8AppendChar(arr.back(), cp);
    }
    i += len;
  }
  return Len32(arr.size() - before);
}

// Lengths are in code points. A positive n cuts from the front and a negative one aligns the
// pieces to the end: "abcdefg" gives "abc", "def", "g" for 3 and "a", "bcd", "efg" for -3. An n of
// 0 keeps the text whole.
int32_t ExplodeFixedLength(std::string_view text, TStrArray& arr, int32_t n) {
  if (n == 0) {
    arr.emplace_back(text);
    return 1;
  }
  // Widened before the sign change, because the smallest 32-bit value has no positive counterpart
  // in 32 bits.
  const int64_t m = n < 0 ? -static_cast<int64_t>(n) : n;
  const int64_t l = static_cast<int64_t>(CodePointCount(text));
  if (m >= l) {
    arr.emplace_back(text);
    return static_cast<int32_t>(l / m + 1);
  }
  // Byte offsets of the character starts.
  int64_t firstPiece = (n < 0) ? l % m : m;
  // Without a remainder the first piece is a full one. A target of 0 would never be reached, as
  // inPiece is raised before it is compared.
  if (firstPiece == 0) firstPiece = m;
  size_t i = 0, pieceStart = 0;
  int64_t inPiece = 0, target = firstPiece;
  while (i < text.size()) {
    size_t len;
    UTF8DecodeChar(text, i, len);
    i += len;
    if (++inPiece == target) {
      arr.emplace_back(text.substr(pieceStart, i - pieceStart));
      pieceStart = i;
      inPiece = 0;
      target = m;
    }
  }
  // Adds the shorter last piece of a positive n. With a negative n the pieces end exactly at the
  // end of the text.
  if (pieceStart < text.size()) arr.emplace_back(text.substr(pieceStart));
  return static_cast<int32_t>(l / m + 1);
}

// Replaces the table. "abcdefgh" with lengths 4 and 2 gives the rows "ab", "cd" and "ef", "gh".
// The result is that of the split into lines.
int32_t ExplodeFixedTable(std::string_view text, TStrArray2D& table, int32_t lineLength,
                          int32_t fieldLength) {
  table.clear();
  TStrArray lines;
  const int32_t r = ExplodeFixedLength(text, lines, lineLength);
  table.reserve(lines.size());
  for (const auto& line : lines) {
    TStrArray row;
    ExplodeFixedLength(line, row, fieldLength);
    table.push_back(std::move(row));
  }
  return r;
}

// Appends to the table and returns the index of its last row. An empty row text still makes a row
// with one empty field.
int32_t ExplodeTable(TStrArray2D& table, std::string_view text, std::string_view rowSeparator,
                     std::string_view fieldSeparator) {
  TStrArray rows;
  Explode(rows, rowSeparator, text);
  for (const auto& r : rows) {
    TStrArray row;
    Explode(row, fieldSeparator, r);
    table.push_back(std::move(row));
  }
  return Len32(table.size()) - 1;
}

// Cuts behind the last break byte within maxBytes, or at maxBytes if there is none, and trims each
// piece. With a space as break byte and a limit of 10, "hello big world" becomes "hello big" and
// "world".
std::string WrapLine(std::string_view line, int32_t maxBytes, const TByteSet& breakBytes,
                     std::string_view joiner) {
  if (maxBytes < 1) return std::string(line);
  const auto max = static_cast<size_t>(maxBytes);
  std::string result;
  size_t start = 0;
  bool any = false;
  while (start < line.size()) {
    size_t pieceLen;
    if (line.size() - start <= max) {
      pieceLen = line.size() - start;
    } else {
      pieceLen = max;  // hard cut unless a break byte is found
      // Searches backwards to get the longest piece. The break byte stays at the end of its piece,
      // where a blank is then trimmed away. Every piece has at least one byte, so the outer loop
      // always advances.
      for (size_t k = max; k >= 2; --k) {
        if (breakBytes.Contains(line[start + k - 1])) {
          pieceLen = k;
          break;
        }
      }
    }
    result += TrimStr(line.substr(start, pieceLen));
    result += joiner;
    any = true;
    start += pieceLen;
  }
  // Each piece was followed by a joiner, and the last one is taken off again. An empty line added
  // none, so there is nothing to remove.
  if (any) result.resize(result.size() - joiner.size());
  return result;
}

TStrArray WrapLines(int32_t maxLength, const TByteSet& breakBytes, const TStrArray& lines) {
  TStrArray result;
  for (const auto& line : lines) {
    // A line that already holds "\r\n" takes this path even when short, so that it is split into
    // separate entries. Other lines within the limit are copied as they are, without trimming.
    if (UTF8CharCount(line) > maxLength || line.find("\r\n") != std::string::npos)
      ExplodeLines(result, WrapLine(line, maxLength, breakBytes, "\r\n"));
    else
      result.push_back(line);
  }
  return result;
}

std::string Implode(const TStrArray& arr, std::string_view separator) {
  std::string r;
  size_t total = 0;
  // Counts one separator too many, which merely reserves a little extra. The loop below writes
  // separators only between items, so joining the items of Explode with the same separator
  // restores the text.
  for (const auto& s : arr) total += s.size() + separator.size();
  r.reserve(total);
  for (size_t i = 0; i < arr.size(); ++i) {
    if (i > 0) r += separator;
    r += arr[i];
  }
  return r;
}
