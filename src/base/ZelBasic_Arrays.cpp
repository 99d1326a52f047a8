// ZelBasic: building, searching, sorting and filling arrays and tables.
#include <algorithm>
#include <cstring>
#include <utility>

#include "ZelBasic.h"

namespace {

// Quicksort with Hoare partitioning around the middle item's key, as the
// program has always sorted (not stable). The smaller part is sorted by
// recursion and the larger one by the loop, so the depth stays below log2(n).
// keyLess(i, j) compares the keys at positions i and j; pivot comparisons go
// through lessThanPivot / pivotLessThan with a pivot captured by savePivot.
template <class SavePivot, class LessThanPivot, class PivotLessThan, class Swap>
void QuickSortRange(int64_t l, int64_t r, SavePivot& savePivot, LessThanPivot& lessThanPivot,
                    PivotLessThan& pivotLessThan, Swap& swap) {
  while (l < r) {
    // The pivot key is copied out because the swaps below may move the middle item, while every
    // comparison of this pass must use the same key.
    savePivot(l + (r - l) / 2);
    int64_t i = l, j = r;
    // The scans have no bounds test: the pivot item stops the first ones, and after a swap the
    // exchanged items stop the next ones. Both comparisons must therefore stay strict; with <= an
    // array of equal keys would be scanned past its end.
    do {
      while (lessThanPivot(i)) ++i;
      while (pivotLessThan(j)) --j;
      // Keys 3 1 2 take pivot 1: i stays at 0, j comes down to 1, the swap gives 1 3 2, and i = 1,
      // j = 0 end the pass with the parts 0..0 and 1..2.
      if (i <= j) {
        if (i != j) swap(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    // Parts: l..j and i..r.
    if (j - l < r - i) {
      if (l < j) QuickSortRange(l, j, savePivot, lessThanPivot, pivotLessThan, swap);
      l = i;
    } else {
      if (i < r) QuickSortRange(i, r, savePivot, lessThanPivot, pivotLessThan, swap);
      r = j;
    }
  }
}

// Sorts items by precomputed keys (keys move with their items).
template <class Item, class Key>
void SortByKeys(std::vector<Item>& items, std::vector<Key>& keys) {
  // keys must hold one entry per item at the same position, because the item count alone sets the
  // range used for both vectors.
  if (items.size() < 2) return;
  Key pivot{};
  auto savePivot = [&](int64_t m) { pivot = keys[static_cast<size_t>(m)]; };
  auto lessThanPivot = [&](int64_t i) { return keys[static_cast<size_t>(i)] < pivot; };
  auto pivotLessThan = [&](int64_t j) { return pivot < keys[static_cast<size_t>(j)]; };
  auto swap = [&](int64_t i, int64_t j) {
    // Item and key trade places together, otherwise later comparisons would judge an item by the
    // key of another one.
    std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
    std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
  };
  QuickSortRange(0, static_cast<int64_t>(items.size()) - 1, savePivot, lessThanPivot,
                 pivotLessThan, swap);
}

}  // namespace

// ---------------------------------------------------------------------------
// Building and appending
// ---------------------------------------------------------------------------

TStrArray StrArrayOfList(std::initializer_list<std::string_view> texts) {
  // Empty texts are left out, so positions can shift: "a", "", "b" gives two entries with "b" at
  // index 1.
  TStrArray r;
  for (auto t : texts)
    if (!t.empty()) r.emplace_back(t);
  return r;
}

// The braces matter: they make one element holding the value, while parentheses would make that
// many zeros.
TIntArray IntArrayOf(int32_t value) { return TIntArray{value}; }

// Replaces the old content; a negative count is taken as 0 and leaves the array empty.
void FillIntArray(int32_t count, int32_t value, TIntArray& arr) {
  arr.assign(static_cast<size_t>(std::max(count, 0)), value);
}

// Each row is its own copy of the filled row. Negative rows give an empty table, negative columns
// give rows without cells.
void FillIntArray2D(int32_t rows, int32_t columns, int32_t value, TIntArray2D& arr) {
  arr.assign(static_cast<size_t>(std::max(rows, 0)),
             TIntArray(static_cast<size_t>(std::max(columns, 0)), value));
}

void FillBoolArray(int32_t count, bool value, TBooleanArray& arr) {
  arr.assign(static_cast<size_t>(std::max(count, 0)), value);
}

// Returns the index of the new entry, unlike AppendStrN, which returns the new size.
int32_t AppendStr(TStrArray& arr, std::string_view s) {
  arr.emplace_back(s);
  return static_cast<int32_t>(arr.size() - 1);
}

int32_t AppendInt(TIntArray& arr, int32_t value) {
  arr.push_back(value);
  return static_cast<int32_t>(arr.size() - 1);
}

int32_t AppendRowOfOne(TStrArray2D& table, std::string_view s) {
  table.push_back(TStrArray{std::string(s)});
  return static_cast<int32_t>(table.size() - 1);
}

// Returns the size after appending: 2 entries and n = 3 give 5. With n of 0 or less nothing is
// added and the present size comes back.
int32_t AppendStrN(TStrArray& arr, std::string_view s, int32_t n) {
  if (n > 0) arr.insert(arr.end(), static_cast<size_t>(n), std::string(s));
  return static_cast<int32_t>(arr.size());
}

void AppendRow(TStrArray2D& table, const TStrArray& row) { table.push_back(row); }

// ---------------------------------------------------------------------------
// Changing, summing, searching
// ---------------------------------------------------------------------------

void AddToPositives(TIntArray& arr, int32_t delta) {
  // The sign is tested before adding, so a value may cross zero: 3 with delta -5 becomes -2, while
  // 0 stays 0. The sum is taken in unsigned arithmetic because signed overflow is undefined; it
  // wraps instead.
  for (auto& v : arr)
    if (v > 0) v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(delta));
}

// Mirror of AddToPositives with the same wrapping: -2 with delta 5 becomes 3, and zeros are left
// alone.
void AddToNegatives(TIntArray& arr, int32_t delta) {
  for (auto& v : arr)
    if (v < 0) v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(delta));
}

void TrimAll(TStrArray& arr) {
  for (auto& s : arr) s = TrimStr(s);
}

// The unsigned sum wraps modulo 2^32, so a total beyond the int32_t range comes back wrapped and
// not clamped.
int32_t SumIntArray(const TIntArray& arr) {
  uint32_t sum = 0;
  for (auto v : arr) sum += static_cast<uint32_t>(v);
  return static_cast<int32_t>(sum);
}

// Gives the first hit or -1. Without exact, an item containing s is looked for first, and only
// then, with reverse, an item contained in s. For s = "abc" and the items "ab", "xabcx" the result
// is 1 even with reverse, because the first pass runs to its end before the second starts.
int32_t IndexOfStr(std::string_view s, bool exact, bool ignoreCase, const TStrArray& arr,
                   bool reverse) {
  std::string sKey = ignoreCase ? UTF8LowerCase(s) : std::string(s);
  auto key = [&](const std::string& item) { return ignoreCase ? UTF8LowerCase(item) : item; };
  if (exact) {
    for (size_t i = 0; i < arr.size(); ++i)
      if (key(arr[i]) == sKey) return static_cast<int32_t>(i);
    return -1;
  }
  // An empty text is found inside every string, so without this test an empty s would hit the
  // first item. An exact search can still find an empty item.
  if (!sKey.empty()) {
    for (size_t i = 0; i < arr.size(); ++i)
      if (key(arr[i]).find(sKey) != std::string::npos) return static_cast<int32_t>(i);
  }
  if (reverse) {
    for (size_t i = 0; i < arr.size(); ++i) {
      std::string k = key(arr[i]);
      // Empty items are passed over for the same reason: they would be found in whatever s holds.
      if (!k.empty() && sKey.find(k) != std::string::npos) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// Bytes of the UTF-8 character at pos (1 for a byte that begins no valid sequence).
static size_t WildcardCharLen(std::string_view text, size_t pos) {
  size_t len = 0;
  UTF8DecodeChar(text, pos, len);
  // At least one byte is reported, so the matcher moves forward even over malformed text.
  return len == 0 ? 1 : len;
}

// "*" stands for a run of characters, also an empty one, and "?" for exactly one UTF-8 character.
// For "abcbd" and "a*bd" the star first takes nothing, then "b", then "bc", after which "bd" fits
// the rest.
bool MatchesWildcard(std::string_view text, std::string_view mask, bool ignoreCase) {
  std::string t, m;
  if (ignoreCase) {
    // The folded copies live in t and m until the function returns, because text and mask become
    // views into them.
    t = UTF8UpperCase(text);
    m = UTF8UpperCase(mask);
    text = t;
    mask = m;
  }
  if (text == mask) return true;
  // A mask made only of stars must be accepted here, since the next line turns down every empty
  // text.
  if (!mask.empty() && mask.find_first_not_of('*') == std::string_view::npos) return true;
  if (text.empty() || mask.empty()) return false;
  // Iterative match with one backtracking point (the last "*"): linear memory,
  // no exponential blow-up. Positions in the text always stand at the start of a character.
  size_t ti = 0, mi = 0, starM = std::string_view::npos, starT = 0;
  while (ti < text.size()) {
    if (mi < mask.size() && mask[mi] == '*') {
      while (mi < mask.size() && mask[mi] == '*') ++mi;
      if (mi == mask.size()) return true;
      // Remembers where to resume: starM is the mask position behind the star, starT the text
      // position where the star's run ends for now.
      starM = mi;
      starT = ti;
    } else if (mi < mask.size() && mask[mi] == '?') {
      // One "?" consumes all bytes of a multi-byte character, not just the first.
      ++mi;
      ti += WildcardCharLen(text, ti);
    } else if (mi < mask.size() && mask[mi] == text[ti]) {
      // Literals are compared byte by byte, so a multi-byte character takes one round per byte.
      ++mi;
      ++ti;
    } else if (starM != std::string_view::npos) {
      // On a mismatch the last star takes one more character and the mask part behind it is tried
      // again. Earlier stars need no retry, because the last one can absorb whatever they would
      // have taken.
      mi = starM;
      starT += WildcardCharLen(text, starT);
      ti = starT;
    } else {
      return false;
    }
  }
  while (mi < mask.size() && mask[mi] == '*') ++mi;
  // The text is used up, so the mask fits only if nothing but stars was left in it.
  return mi == mask.size();
}

// itemsAreMasks chooses the direction: either s is tested against each item as a mask, or each
// item against s as the mask.
int32_t IndexOfWildMatch(std::string_view s, bool ignoreCase, bool itemsAreMasks,
                         const TStrArray& arr) {
  for (size_t i = 0; i < arr.size(); ++i) {
    bool m = itemsAreMasks ? MatchesWildcard(s, arr[i], ignoreCase)
                           : MatchesWildcard(arr[i], s, ignoreCase);
    if (m) return static_cast<int32_t>(i);
  }
  return -1;
}

// The order of the result depends on the size. Below 75 values the first appearances keep their
// order, so 3, 1, 3 gives 3, 1; from 75 on the result is ascending.
TIntArray UniqueInts(const TIntArray& arr) {
  TIntArray r;
  if (arr.size() < 75) {
    for (auto v : arr)
      if (std::find(r.begin(), r.end(), v) == r.end()) r.push_back(v);
    return r;
  }
  // Sorting a copy leaves the caller's array alone and puts equal values side by side, so
  // comparing with the last kept value is enough.
  TIntArray sorted = arr;
  SortIntArray(sorted);
  for (size_t i = 0; i < sorted.size(); ++i)
    if (r.empty() || r.back() != sorted[i]) r.push_back(sorted[i]);
  return r;
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

void SortStrArray(TStrArray& arr, bool ignoreCase) {
  if (arr.size() < 2) return;
  // Case-sensitive sorting compares the strings' bytes in place. The other way lower-cases each
  // string once into a key, which saves folding it again in every comparison.
  if (!ignoreCase) {
    std::string pivot;
    auto savePivot = [&](int64_t m) { pivot = arr[static_cast<size_t>(m)]; };
    auto lessThanPivot = [&](int64_t i) { return arr[static_cast<size_t>(i)] < pivot; };
    auto pivotLessThan = [&](int64_t j) { return pivot < arr[static_cast<size_t>(j)]; };
    auto swap = [&](int64_t i, int64_t j) {
      arr[static_cast<size_t>(i)].swap(arr[static_cast<size_t>(j)]);
    };
    QuickSortRange(0, static_cast<int64_t>(arr.size()) - 1, savePivot, lessThanPivot,
                   pivotLessThan, swap);
    return;
  }
  std::vector<std::string> keys;
  keys.reserve(arr.size());
  for (const auto& s : arr) keys.push_back(UTF8LowerCase(s));
  SortByKeys(arr, keys);
}

void SortIntArray(TIntArray& arr) {
  if (arr.size() < 2) return;
  int32_t pivot = 0;
  auto savePivot = [&](int64_t m) { pivot = arr[static_cast<size_t>(m)]; };
  auto lessThanPivot = [&](int64_t i) { return arr[static_cast<size_t>(i)] < pivot; };
  auto pivotLessThan = [&](int64_t j) { return pivot < arr[static_cast<size_t>(j)]; };
  auto swap = [&](int64_t i, int64_t j) {
    std::swap(arr[static_cast<size_t>(i)], arr[static_cast<size_t>(j)]);
  };
  QuickSortRange(0, static_cast<int64_t>(arr.size()) - 1, savePivot, lessThanPivot,
                 pivotLessThan, swap);
}

void SortIntStrArrayByStr(TIntStrArray& arr) {
  if (arr.size() < 2) return;
  std::vector<std::string> keys;
  keys.reserve(arr.size());
  for (const auto& r : arr) keys.push_back(UTF8LowerCase(r.Str));
  SortByKeys(arr, keys);
}

// Rows move as a whole, ordered by the lower-cased cell. A row too short for the column, or a
// negative column, gets an empty key and so sorts to the front.
void SortTableByColumn(TStrArray2D& table, int32_t column) {
  if (table.size() < 2) return;
  std::vector<std::string> keys;
  keys.reserve(table.size());
  for (const auto& row : table)
    keys.push_back(column >= 0 && static_cast<size_t>(column) < row.size()
                       ? UTF8LowerCase(row[static_cast<size_t>(column)])
                       : std::string());
  SortByKeys(table, keys);
}

void SwapRows(TStrArray2D& table, int32_t i, int32_t j) {
  const auto n = static_cast<int64_t>(table.size());
  // Positions outside the table are ignored without a sign to the caller.
  if (i == j || i < 0 || j < 0 || i >= n || j >= n) return;
  table[static_cast<size_t>(i)].swap(table[static_cast<size_t>(j)]);
}

// With expand, blank cells take the value above them; without it, cells equal to the one above are
// blanked. Only columns that both rows have are touched, and the first row stays as it is.
void FillDownTable(TStrArray2D& table, bool expand) {
  if (table.size() < 2) return;
  if (expand) {
    // Going down lets a value spread: A, "", "" becomes A, A, A because row 1 is filled before row
    // 2 reads it.
    for (size_t r = 1; r < table.size(); ++r) {
      const TStrArray& above = table[r - 1];
      TStrArray& row = table[r];
      for (size_t c = 0; c < row.size() && c < above.size(); ++c)
        if (row[c].empty()) row[c] = above[c];
    }
  } else {
    // Going up compares each row with a row not yet blanked: A, A, A becomes A, "", "". Going down
    // would clear row 1 first, and row 2 would no longer equal it.
    for (size_t r = table.size() - 1; r >= 1; --r) {
      const TStrArray& above = table[r - 1];
      TStrArray& row = table[r];
      for (size_t c = 0; c < row.size() && c < above.size(); ++c)
        if (row[c] == above[c]) row[c].clear();
    }
  }
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

int32_t BoolToInt(bool b) { return b ? 1 : 0; }

std::string BoolToStr01(bool b) { return b ? "1" : "0"; }

namespace {
// The position in this table is the numeric value of TSizeType, and both conversions below depend
// on that order.
constexpr const char* kSizeTypeNames[6] = {"BestUnit", "Byte", "KB", "MB", "GB", "TB"};
}

std::string SizeTypeToStr(TSizeType t) {
  const int v = static_cast<int>(t);
  // Guards the table access against enum values outside 0..5, which give an empty text.
  if (v < 0 || v > 5) return std::string();
  return kSizeTypeNames[v];
}

// The match is exact and case-sensitive: "KB" is found, "kb" gives def.
TSizeType StrToSizeType(std::string_view s, TSizeType def) {
  for (int i = 0; i < 6; ++i)
    if (s == kSizeTypeNames[i]) return static_cast<TSizeType>(i);
  return def;
}
