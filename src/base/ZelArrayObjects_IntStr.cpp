// TIntStrArrayObj: the counted string list with its position index.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <memory>
#include <utility>
#include <vector>
#include <climits>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "ZelArrayObjects.h"
#include "ZelArrayObjects_Utf8.h"
#include "ZelHashTables.h"

#include "ZelRegex.h"


namespace {

// Lists without index build their (first-occurrence) index once they hold
// this many items; below it a linear scan is as fast.
constexpr size_t kLazyIndexMin = 24;

// The index is filled to three quarters at most: with the hashes kept in the slots a
// probe rarely leaves its cache line, and a long list's index takes a third less room
// than at half load.
size_t IndexSlotsFor(size_t Entries) {
  size_t n = 16;
  while (n * 3 < Entries * 4) n <<= 1;
  return n;
}
bool IndexOverfull(size_t Used, size_t Slots) { return Used * 4 > Slots * 3; }

// A filter pattern run through the regular-expression operations, in the
// engine's own case-insensitive mode when asked. All items draw their steps from
// one budget; once it is spent, the items left count as no match.
class TFilterPattern {
 public:
  explicit TFilterPattern(TRegexBudget& Budget) : FBudget(Budget) {}
  bool Compile(const std::string& Pattern, bool CaseInsensitive, std::string& Error) {
    FPattern = Pattern;
    FCaseSensitive = !CaseInsensitive;
    std::string err;
    if (!RegexCheck(Pattern, err, FCaseSensitive)) {
      Error = err.empty() ? std::string("invalid regular expression") : err;
      return false;
    }
    return true;
  }
  int32_t Pos(const std::string& Subject) {
    if (FBudget.Exhausted()) return 0;
    TRegexStatus st = Status();
    return Noted(RegexPos(Subject, FPattern, st), st);
  }
  bool MatchesAtEnd(const std::string& Subject) {
    if (FBudget.Exhausted()) return false;
    TRegexStatus st = Status();
    return Noted(RegexMatchesAtEnd(Subject, FPattern, st), st);
  }
  // The error text of the search that ran out of the budget (the budget may have been
  // spent before this filter began).
  std::string BudgetErrorText() const {
    return FBudgetText.empty() ? std::string("Search Stopped: Too Many Steps") : FBudgetText;
  }

 private:
  TRegexStatus Status() {
    TRegexStatus st;
    st.CaseSensitive = FCaseSensitive;
    st.Budget = &FBudget;
    return st;
  }
  template <class T>
  T Noted(T Result, const TRegexStatus& St) {
    if (St.BudgetExceeded && FBudgetText.empty()) FBudgetText = St.ErrorText;
    return Result;
  }
  TRegexBudget& FBudget;
  std::string FPattern;
  bool FCaseSensitive = true;
  std::string FBudgetText;
};

// Whether S is its own upper-case form: no character of it that upper-casing changes
// (bytes that begin no character stay as they are there too).
bool IsOwnUpperCase(std::string_view S) {
  // The code points of two bytes (Latin, Greek, Cyrillic and more) from a table.
  static const std::vector<bool> ownBelow800 = [] {
    std::vector<bool> t(0x800);
    for (uint32_t c = 0; c < 0x800; ++c) t[c] = UnicodeToUpper(c) == c;
    return t;
  }();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(S.data());
  const unsigned char* e = p + S.size();
  while (p < e) {
    if (*p < 0x80) {
      if (*p >= 'a' && *p <= 'z') return false;
      ++p;
      continue;
    }
    uint32_t cp;
    const int len = DecodeUTF8At(p, e, cp);
    if (len > 1 && cp != 0 && !(cp < 0x800 ? ownBelow800[cp] : UnicodeToUpper(cp) == cp)) return false;
    p += len;
  }
  return true;
}

// The key a text sorts by: its upper-case form, which is the text itself for most
// counted items (no copy then); otherwise the form is made in Storage.
std::string_view SortKeyOf(std::string_view S, std::string& Storage) {
  if (IsOwnUpperCase(S)) return S;
  Storage = UpperUTF8(S);
  return Storage;
}

// The first eight bytes of a key as a number (big-endian, zero-padded), which
// orders two keys as std::string compares them wherever the numbers differ.
inline uint64_t KeyPrefix(std::string_view Key) {
  uint64_t p = 0;
  if (!Key.empty()) std::memcpy(&p, Key.data(), std::min<size_t>(8, Key.size()));
  if constexpr (std::endian::native == std::endian::little) p = __builtin_bswap64(p);
  return p;
}

// -1, 0 or 1 as key A (prefix PA) compares with key B (prefix PB). The keys themselves
// are fetched (KeyA(), KeyB()) only where the prefixes do not settle it.
// Keys whose prefixes are equal differ late, if at all (many words share their first
// eight letters): the rest is compared eight bytes at a time, in place.
template <class FA, class FB>
inline int CompareKeys(uint64_t PA, FA&& KeyA, uint64_t PB, FB&& KeyB) {
  if (PA != PB) return PA < PB ? -1 : 1;
  const std::string_view a(KeyA()), b(KeyB());
  // Equal prefixes: the first eight bytes (or all of a shorter key) are alike.
  const size_t n = std::min(a.size(), b.size());
  auto differ = [&](size_t At) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + At, 8);
    std::memcpy(&y, b.data() + At, 8);
    if (x == y) return 0;
    if constexpr (std::endian::native == std::endian::little) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
    }
    return x < y ? -1 : 1;
  };
  size_t i = std::min<size_t>(n, 8);
  for (; i + 8 <= n; i += 8)
    if (const int c = differ(i)) return c;
  // The last bytes, as the eight that end them (those before are alike).
  if (i < n)
    if (const int c = differ(n - 8)) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// An item to sort by text: the first eight bytes of its key as a number (KeyPrefix) and
// where the item is.
struct TTextSortKey {
  uint64_t Prefix;
  uint32_t Index;
};

// Sorts [Begin, End) by Prefix ^ Flip, stably, a byte per pass from the last (radix);
// passes over a byte that every key has alike are left out. Prefixes settle the order of
// nearly all texts, and this orders them without comparing any two.
void SortByPrefix(TTextSortKey* Begin, TTextSortKey* End, uint64_t Flip) {
  const size_t n = static_cast<size_t>(End - Begin);
  if (n < 2) return;
  if (n < 256) {
    std::stable_sort(Begin, End, [Flip](const TTextSortKey& A, const TTextSortKey& B) {
      return (A.Prefix ^ Flip) < (B.Prefix ^ Flip);
    });
    return;
  }
  std::vector<std::array<uint32_t, 256>> counts(8, std::array<uint32_t, 256>{});
  for (const TTextSortKey* k = Begin; k < End; ++k) {
    const uint64_t p = k->Prefix ^ Flip;
    for (int b = 0; b < 8; ++b) ++counts[static_cast<size_t>(b)][(p >> (8 * b)) & 0xFF];
  }
  zelblocks::TRawBlock<TTextSortKey> other(n);
  TTextSortKey* from = Begin;
  TTextSortKey* to = other.get();
  for (int b = 0; b < 8; ++b) {
    std::array<uint32_t, 256>& c = counts[static_cast<size_t>(b)];
    if (std::find(c.begin(), c.end(), static_cast<uint32_t>(n)) != c.end()) continue;  // all alike
    uint32_t at = 0;
    for (uint32_t& x : c) at += std::exchange(x, at);
    for (const TTextSortKey* k = from; k < from + n; ++k) to[c[((k->Prefix ^ Flip) >> (8 * b)) & 0xFF]++] = *k;
    std::swap(from, to);
  }
  if (from != Begin) std::copy(from, from + n, Begin);
}

// Sorts [Begin, End) as Before orders them, where Before orders by prefix first (as
// SortByPrefix with Flip), then by the rest of the keys, then by place: by the prefixes,
// then each longer run of equal ones by their keys' next eight bytes (KeyOf(Index): the
// key; words often share their first eight bytes, four letters of most alphabets), then
// what is still alike by Before.
template <class F, class K>
void SortTextKeys(TTextSortKey* Begin, TTextSortKey* End, uint64_t Flip, F&& Before, K&& KeyOf) {
  SortByPrefix(Begin, End, Flip);
  for (TTextSortKey* a = Begin; a < End;) {
    TTextSortKey* b = a + 1;
    while (b < End && b->Prefix == a->Prefix) ++b;
    if (b - a > 8) {
      const uint64_t prefix = a->Prefix;
      for (TTextSortKey* k = a; k < b; ++k) {
        const std::string_view key = KeyOf(k->Index);
        k->Prefix = key.size() > 8 ? KeyPrefix(key.substr(8)) : 0;
      }
      SortByPrefix(a, b, Flip);
      for (TTextSortKey* c = a; c < b;) {
        TTextSortKey* d = c + 1;
        while (d < b && d->Prefix == c->Prefix) ++d;
        for (TTextSortKey* k = c; k < d; ++k) k->Prefix = prefix;
        if (d - c > 1) std::sort(c, d, Before);
        c = d;
      }
    } else if (b - a > 1) {
      std::sort(a, b, Before);
    }
    a = b;
  }
}

}  // namespace

// ---------------------------------------------------------------- construction

TIntStrArrayObj::TIntStrArrayObj() = default;

// The index of a hashed list is made by its first lookup, at the size then known to be
// needed (Reserve may tell of more items before).
TIntStrArrayObj::TIntStrArrayObj(int32_t BucketCount)
    : FHashed(BucketCount > 0), FBucketHint(std::clamp(BucketCount, 0, 1 << 22)) {}

std::unique_ptr<TIntStrArrayObj> TIntStrArrayObj::Create() {
  return std::make_unique<TIntStrArrayObj>();
}

std::unique_ptr<TIntStrArrayObj> TIntStrArrayObj::CreateHashed(int32_t BucketCount) {
  return std::make_unique<TIntStrArrayObj>(BucketCount);
}

// ---------------------------------------------------------------- index

bool TIntStrArrayObj::UsesIndex() const { return FHashed || FItems.size() >= kLazyIndexMin; }

void TIntStrArrayObj::GrowIndex(size_t MinSlots) const {
  size_t n = IndexSlotsFor(MinSlots);
  if (n <= FSlots.size()) n = FSlots.size();
  FSlots.assign(n, TSlot{});
  FSlotsUsed = 0;
}

// A larger index made from the entries of a valid one: each goes to its stored
// hash's place, without hashing or comparing a text again.
void TIntStrArrayObj::GrowValidIndex(size_t MinSlots) const {
  const size_t n = IndexSlotsFor(MinSlots);
  if (n <= FSlots.size()) return;
  zelblocks::TBlockVector<TSlot> slots(n);
  const size_t mask = n - 1;
  for (const TSlot& sl : FSlots) {
    if (sl.Pos < 0) continue;
    size_t i = sl.Hash & mask;
    while (slots[i].Pos >= 0) i = (i + 1) & mask;
    slots[i] = sl;
  }
  FSlots.swap(slots);
}

size_t TIntStrArrayObj::FindSlot(std::string_view Text, uint32_t Hash) const {
  size_t mask = FSlots.size() - 1;
  size_t i = Hash & mask;
  for (;;) {
    const TSlot& s = FSlots[i];
    if (s.Pos < 0) return i;
    if (s.Hash == Hash && StrAt(static_cast<size_t>(s.Pos)) == Text) return i;
    i = (i + 1) & mask;
  }
}

void TIntStrArrayObj::RebuildIndex() const {
  size_t want = std::max({FItems.size(), static_cast<size_t>(FBucketHint), FReservedItems});
  if (FSlots.size() < IndexSlotsFor(want) || FSlots.empty()) {
    GrowIndex(want);
  } else {
    std::fill(FSlots.begin(), FSlots.end(), TSlot{});
    FSlotsUsed = 0;
  }
  for (size_t p = 0; p < FItems.size(); ++p) {
    const std::string_view t = StrAt(p);
    uint32_t h = MurmurHash2(t);
    size_t s = FindSlot(t, h);
    if (FSlots[s].Pos < 0) {
      FSlots[s] = TSlot{h, static_cast<int32_t>(p)};
      ++FSlotsUsed;
    } else if (FHashed) {
      FSlots[s].Pos = static_cast<int32_t>(p);  // the last item wins
    }
  }
  FIndexValid = true;
}

void TIntStrArrayObj::IndexMoved(const zelblocks::TBlockVector<uint32_t>& NewPos) {
  if (!FIndexValid) return;
  for (TSlot& sl : FSlots) {
    if (sl.Pos < 0) continue;
    if (static_cast<size_t>(sl.Pos) >= NewPos.size()) {
      FIndexValid = false;  // rebuilt on the next lookup
      return;
    }
    sl.Pos = static_cast<int32_t>(NewPos[static_cast<size_t>(sl.Pos)]);
  }
}

void TIntStrArrayObj::EnsureIndex() const {
  if (!FIndexValid) RebuildIndex();
}

void TIntStrArrayObj::IndexAppended(int32_t Position) {
  if (!FIndexValid) return;  // rebuilt on the next lookup
  const std::string_view t = StrAt(static_cast<size_t>(Position));
  uint32_t h = MurmurHash2(t);
  if (IndexOverfull(FSlotsUsed + 1, FSlots.size())) GrowValidIndex(FSlotsUsed + 1);  // amortised constant per append
  size_t s = FindSlot(t, h);
  if (FSlots[s].Pos < 0) {
    FSlots[s] = TSlot{h, Position};
    ++FSlotsUsed;
  } else if (FHashed) {
    FSlots[s].Pos = Position;
  }
}

// ---------------------------------------------------------------- reading

int64_t TIntStrArrayObj::Sum() const {
  int64_t s = 0;
  for (const auto& it : FItems) s += it.Int;
  return s;
}

int32_t TIntStrArrayObj::GetInt(int32_t Position) const {
  if (Position < 0 || Position >= Count()) return 0;
  return FItems[static_cast<size_t>(Position)].Int;
}

std::string TIntStrArrayObj::GetStr(int32_t Position) const {
  if (Position < 0 || Position >= Count()) return {};
  return std::string(StrAt(static_cast<size_t>(Position)));
}

std::string TIntStrArrayObj::GetIntAsStr(int32_t Position) const {
  if (Position < 0 || Position >= Count()) return {};
  return std::to_string(FItems[static_cast<size_t>(Position)].Int);
}

int32_t TIntStrArrayObj::GetIntByStr(std::string_view Text, int32_t Default) const {
  int32_t i = IndexOf(Text);
  return i < 0 ? Default : FItems[static_cast<size_t>(i)].Int;
}

int32_t TIntStrArrayObj::IndexOf(std::string_view Text) const {
  if (FItems.empty()) return -1;
  if (!UsesIndex()) {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (StrAt(i) == Text) return static_cast<int32_t>(i);
    return -1;
  }
  EnsureIndex();
  const TSlot& s = FSlots[FindSlot(Text, MurmurHash2(Text))];
  return (s.Pos >= 0 && s.Pos < Count()) ? s.Pos : -1;
}

// ---------------------------------------------------------------- adding

uint64_t TIntStrArrayObj::NextLayout() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

TIntStrArrayObj::TStored TIntStrArrayObj::NewItem(int32_t Number, std::string_view Text) {
  FLayout = NextLayout();
  if (FNextRank == UINT32_MAX) RenumberRanks();
  const uint32_t off = StoreText(Text);
  return TStored{Number, FNextRank++, off, static_cast<uint32_t>(Text.size())};
}

uint32_t TIntStrArrayObj::StoreText(std::string_view Text) {
  if (FText.size() + Text.size() > UINT32_MAX) {
    if (FDeadBytes > 0) CompactText();
    if (FText.size() + Text.size() > UINT32_MAX) throw std::length_error("the texts of a counted list exceed 4 GiB");
  }
  const uint32_t off = static_cast<uint32_t>(FText.size());
  if (!Text.empty() && Text.data() >= FText.data() && Text.data() < FText.data() + FText.size()) {
    // An item's own text: copied before the room may move.
    const std::string copy(Text);
    FText.insert(FText.end(), copy.begin(), copy.end());
  } else {
    FText.insert(FText.end(), Text.begin(), Text.end());
  }
  return off;
}

void TIntStrArrayObj::Removed(size_t Bytes) {
  FDeadBytes += Bytes;
  if (FDeadBytes > 4096 && FDeadBytes * 2 > FText.size()) CompactText();
}

// The items' texts anew, in the items' order, without the removed ones' texts. Lists
// that go on growing (cumulative counts) find some room for their next texts.
void TIntStrArrayObj::CompactText() {
  zelblocks::TBlockVector<char> text;
  const size_t live = FText.size() - FDeadBytes;
  text.reserve(std::min<size_t>(live + live / 8, UINT32_MAX));
  for (TStored& it : FItems) {
    const uint32_t off = static_cast<uint32_t>(text.size());
    text.insert(text.end(), FText.begin() + it.Off, FText.begin() + it.Off + it.Len);
    it.Off = off;
  }
  FText.swap(text);
  FDeadBytes = 0;
}

// The ranks run out only after four billion additions: they are numbered afresh
// from 0, in the same order.
void TIntStrArrayObj::RenumberRanks() {
  std::vector<uint32_t> order(FItems.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return FItems[a].Rank != FItems[b].Rank ? FItems[a].Rank < FItems[b].Rank : a < b;
  });
  for (size_t k = 0; k < order.size(); ++k) FItems[order[k]].Rank = static_cast<uint32_t>(k);
  FNextRank = static_cast<uint32_t>(FItems.size());
}

int32_t TIntStrArrayObj::Add(int32_t Number, std::string_view Text) {
  FItems.push_back(NewItem(Number, Text));
  int32_t pos = Count() - 1;
  if (UsesIndex()) IndexAppended(pos);
  return pos;
}

void TIntStrArrayObj::AddStrArrayObj(int32_t Number, const TStrArrayObj& List) {
  FItems.reserve(FItems.size() + List.Items.size());
  for (const auto& s : List.Items) Add(Number, s);
}

void TIntStrArrayObj::AddIfNew(int32_t Number, std::string_view Text) {
  if (IndexOf(Text) < 0) Add(Number, Text);
}

void TIntStrArrayObj::AddMissing(int32_t Number, const TStrArrayObj& List) {
  for (const auto& s : List.Items) AddIfNew(Number, s);
}

void TIntStrArrayObj::IncrementAtEnd(int32_t Position, int32_t Amount) {
  if (Position >= Count()) InsertAt(Position, Amount, std::string_view());
}

void TIntStrArrayObj::AddOrIncrement(std::string_view Text, int32_t Amount) {
  if (!UsesIndex()) {
    for (auto& it : FItems) {
      if (StrOf(it) == Text) {
        it.Int = SaturatingAdd(it.Int, Amount);
        return;
      }
    }
    Add(Amount, Text);
    return;
  }
  EnsureIndex();
  AddOrIncrementHashed(Text, MurmurHash2(Text), Amount);
}

uint32_t TIntStrArrayObj::HashOf(std::string_view Text) { return MurmurHash2(Text); }

void TIntStrArrayObj::PrefetchSlot(uint32_t Hash) const { __builtin_prefetch(&FSlots[Hash & (FSlots.size() - 1)]); }

void TIntStrArrayObj::PrefetchItem(uint32_t Hash) const {
  const TSlot& sl = FSlots[Hash & (FSlots.size() - 1)];
  if (sl.Pos >= 0 && static_cast<size_t>(sl.Pos) < FItems.size()) __builtin_prefetch(&FItems[static_cast<size_t>(sl.Pos)]);
}

void TIntStrArrayObj::PrefetchItemText(uint32_t Hash) const {
  const TSlot& sl = FSlots[Hash & (FSlots.size() - 1)];
  if (sl.Hash == Hash && sl.Pos >= 0 && static_cast<size_t>(sl.Pos) < FItems.size())
    __builtin_prefetch(FText.data() + FItems[static_cast<size_t>(sl.Pos)].Off);
}

// The index is valid and in use.
void TIntStrArrayObj::AddOrIncrementHashed(std::string_view Text, uint32_t Hash, int32_t Amount) {
  const uint32_t h = Hash;
  size_t s = FindSlot(Text, h);
  if (FSlots[s].Pos >= 0) {
    auto& v = FItems[static_cast<size_t>(FSlots[s].Pos)].Int;
    v = SaturatingAdd(v, Amount);
    return;
  }
  FItems.push_back(NewItem(Amount, Text));
  if (IndexOverfull(FSlotsUsed + 1, FSlots.size())) {
    IndexAppended(Count() - 1);  // grows
    return;
  }
  FSlots[s] = TSlot{h, Count() - 1};
  ++FSlotsUsed;
}

void TIntStrArrayObj::Merge(const TIntStrArrayObj& Other) {
  if (&Other == this) {
    TIntStrArrayObj copy(Other);
    Merge(copy);
    return;
  }
  for (const auto& it : Other.FItems) AddOrIncrement(Other.StrOf(it), it.Int);
}

// The room is taken in small pages, as the items come: a list made while a count's
// other structures still live does not take its whole room at once.
void TIntStrArrayObj::Reserve(int32_t Count, size_t TextBytes) {
  if (TextBytes > 0 && FText.size() + TextBytes <= UINT32_MAX) FText.reserve(FText.size() + TextBytes);
  if (Count <= 0) return;
  if (static_cast<size_t>(Count) > FItems.capacity()) FItems.reserve(static_cast<size_t>(Count));
  if (FIndexValid && FSlots.size() < IndexSlotsFor(static_cast<size_t>(Count))) GrowValidIndex(static_cast<size_t>(Count));
  FReservedItems = std::max(FReservedItems, static_cast<size_t>(Count));
}

void TIntStrArrayObj::Clear() {
  FItems.clear();
  FText.clear();
  FDeadBytes = 0;
  FNextRank = 0;
  ForgetSortKeys();
  if (!FSlots.empty()) std::fill(FSlots.begin(), FSlots.end(), TSlot{});
  FSlotsUsed = 0;
  FIndexValid = FHashed && !FSlots.empty();
  FReservedItems = 0;
}

// ---------------------------------------------------------------- inserting and removing

void TIntStrArrayObj::InsertAt(int32_t Position, int32_t Number, std::string_view Text) {
  if (Position < 0) return;
  if (Position < Count()) {
    FItems.insert(FItems.begin() + Position, NewItem(Number, Text));
    InvalidateIndex();
    return;
  }
  while (Count() < Position) Add(0, std::string_view());
  Add(Number, Text);
}

void TIntStrArrayObj::Delete(int32_t Position) {
  if (Position < 0 || Position >= Count()) return;
  const size_t bytes = FItems[static_cast<size_t>(Position)].Len;
  FItems.erase(FItems.begin() + Position);
  InvalidateIndex();
  Removed(bytes);
}

template <class Pred>
void TIntStrArrayObj::RemoveIf(Pred P) {
  size_t bytes = 0;
  auto it = std::remove_if(FItems.begin(), FItems.end(), [&](const TStored& S) {
    if (!P(TIntStrArrayObjItem{S.Int, S.Rank, StrOf(S)})) return false;
    bytes += S.Len;
    return true;
  });
  if (it != FItems.end()) {
    FItems.erase(it, FItems.end());
    InvalidateIndex();
    Removed(bytes);
  }
}

void TIntStrArrayObj::DeleteBelow(int32_t Minimum) {
  RemoveIf([Minimum](const TIntStrArrayObjItem& it) { return it.Int < Minimum; });
}

void TIntStrArrayObj::DeleteShorterThan(int32_t MinimumLength) {
  RemoveIf([MinimumLength](const TIntStrArrayObjItem& it) {
    return CharCountUTF8(it.Str) < MinimumLength;
  });
}

bool TIntStrArrayObj::Keep(TKeepKind Kind, const std::string& Text, bool CaseSensitive,
                           bool IsRegex, std::string* ErrorText, TRegexBudget* Budget) {
  if (Text.empty()) {  // an empty filter text finds nothing
    if (!FItems.empty()) {
      FItems.clear();
      FText.clear();
      FDeadBytes = 0;
      InvalidateIndex();
    }
    return true;
  }
  if (IsRegex) {
    TRegexBudget own;
    TRegexBudget& budget = Budget ? *Budget : own;
    TFilterPattern re(budget);
    std::string err;
    if (!re.Compile(Text, !CaseSensitive, err)) {
      if (ErrorText) *ErrorText = err;
      return false;
    }
    int64_t length = 0;
    for (const auto& it : FItems) length += int64_t(it.Len);
    budget.Allow(length);
    RemoveIf([&](const TIntStrArrayObjItem& it) {
      switch (Kind) {
        case TKeepKind::StartingWith:
          return re.Pos(std::string(it.Str)) != 1;
        case TKeepKind::EndingWith:
          return !re.MatchesAtEnd(std::string(it.Str));
        case TKeepKind::Containing:
          return re.Pos(std::string(it.Str)) <= 0;
      }
      return true;
    });
    if (budget.Exhausted()) {  // the items it gave up on are gone: say so
      if (ErrorText) *ErrorText = re.BudgetErrorText();
      return false;
    }
    return true;
  }
  const std::string key = CaseSensitive ? Text : UpperUTF8(Text);
  RemoveIf([&](const TIntStrArrayObjItem& it) {
    std::string upper;
    std::string_view text = it.Str;
    if (!CaseSensitive) {
      upper = UpperUTF8(it.Str);
      text = upper;
    }
    const std::string_view* s = &text;
    switch (Kind) {
      case TKeepKind::StartingWith:
        return s->compare(0, key.size(), key) != 0;
      case TKeepKind::EndingWith:
        return s->size() < key.size() || s->compare(s->size() - key.size(), key.size(), key) != 0;
      case TKeepKind::Containing:
        return s->find(key) == std::string::npos;
    }
    return true;
  });
  return true;
}

bool TIntStrArrayObj::KeepStartingWith(const std::string& Text, bool CaseSensitive, bool IsRegex,
                                       std::string* ErrorText, TRegexBudget* Budget) {
  return Keep(TKeepKind::StartingWith, Text, CaseSensitive, IsRegex, ErrorText, Budget);
}

bool TIntStrArrayObj::KeepEndingWith(const std::string& Text, bool CaseSensitive, bool IsRegex,
                                     std::string* ErrorText, TRegexBudget* Budget) {
  return Keep(TKeepKind::EndingWith, Text, CaseSensitive, IsRegex, ErrorText, Budget);
}

bool TIntStrArrayObj::KeepContaining(const std::string& Text, bool CaseSensitive, bool IsRegex,
                                     std::string* ErrorText, TRegexBudget* Budget) {
  return Keep(TKeepKind::Containing, Text, CaseSensitive, IsRegex, ErrorText, Budget);
}

// ---------------------------------------------------------------- moving and sorting

void TIntStrArrayObj::Swap(int32_t I, int32_t J) {
  if (I < 0 || J < 0 || I >= Count() || J >= Count() || I == J) return;
  std::swap(FItems[static_cast<size_t>(I)], FItems[static_cast<size_t>(J)]);
  InvalidateIndex();
}

void TIntStrArrayObj::ForgetSortKeys() {
  FLayout = NextLayout();  // called wherever items are removed or move
  FSortedBy = 0;
  zelblocks::FreeVector(FSortPrefix);
}

void TIntStrArrayObj::ReleaseIndex() {
  zelblocks::FreeVector(FSlots);
  FSlotsUsed = 0;
  FIndexValid = false;
}

void TIntStrArrayObj::ApplyOrder(zelblocks::TBlockVector<uint32_t>& From) {
  const size_t n = From.size();
  // Each text in the index once: its entries just follow their items. Otherwise
  // (repeated texts) which item a text finds may change, so it is rebuilt.
  zelblocks::TBlockVector<uint32_t> newPos;
  const bool follow = FIndexValid && FSlotsUsed == n;
  if (follow) {
    newPos.resize(n);
    for (size_t i = 0; i < n; ++i) newPos[From[i]] = static_cast<uint32_t>(i);
  }
  // Follow the cycles of the permutation.
  for (size_t i = 0; i < n; ++i) {
    if (From[i] == i) continue;
    TStored tmp = FItems[i];
    size_t j = i;
    while (From[j] != i) {
      const size_t k = From[j];
      FItems[j] = FItems[k];
      From[j] = static_cast<uint32_t>(j);
      j = k;
    }
    FItems[j] = tmp;
    From[j] = static_cast<uint32_t>(j);
  }
  if (follow)
    IndexMoved(newPos);
  else
    FIndexValid = false;
  CompactText();  // the texts follow: a walk over the items reads them one after another
}

void TIntStrArrayObj::SortByInt(bool Descending) {
  ForgetSortKeys();
  const size_t n = FItems.size();
  if (n < 2) return;
  // One number per item: its count (order-preserving, reversed for descending)
  // above its rank.
  struct TKey {
    uint64_t Key;
    uint32_t Index;
  };
  zelblocks::TBlockVector<TKey> keys(n);
  bool inOrder = true;
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = static_cast<uint32_t>(FItems[i].Int) ^ 0x80000000u;
    if (Descending) v = ~v;
    keys[i] = TKey{(static_cast<uint64_t>(v) << 32) | FItems[i].Rank, static_cast<uint32_t>(i)};
    if (i && keys[i].Key < keys[i - 1].Key) inOrder = false;
  }
  if (inOrder) return;
  std::sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) {
    return a.Key != b.Key ? a.Key < b.Key : a.Index < b.Index;
  });
  zelblocks::TBlockVector<uint32_t> from(n);
  for (size_t i = 0; i < n; ++i) from[i] = keys[i].Index;
  zelblocks::FreeVector(keys);
  ApplyOrder(from);
}

void TIntStrArrayObj::SortByIntAsc() { SortByInt(false); }
void TIntStrArrayObj::SortByIntDesc() { SortByInt(true); }

// The items sorted before are still first and in order: the ones added since are
// sorted among themselves and merged in from the back, so that only items behind
// the first new one move. False when nothing is kept to merge into.
bool TIntStrArrayObj::MergeSortedTail(bool Descending) {
  const size_t s = FSortPrefix.size(), n = FItems.size();
  if ((FSortedBy & 3) != (Descending ? 2 : 1) || s == 0 || s > n) return false;
  if (s == n) return true;
  FLayout = NextLayout();
  const size_t m = n - s;
  const bool keptOwn = (FSortedBy & kOwnSortKeys) != 0;
  bool tailOwn = true;
  std::vector<TStored> tail(FItems.begin() + static_cast<ptrdiff_t>(s), FItems.end());
  std::vector<std::string> upper(m);
  std::vector<std::string_view> keys(m);
  zelblocks::TBlockVector<uint64_t> prefix(m);
  for (size_t t = 0; t < m; ++t) {
    keys[t] = SortKeyOf(StrOf(tail[t]), upper[t]);
    if (keys[t].data() != StrOf(tail[t]).data()) tailOwn = false;
    prefix[t] = KeyPrefix(keys[t]);
  }
  auto dir = [Descending](int c) { return Descending ? -c : c; };
  zelblocks::TBlockVector<uint32_t> order;
  {
    zelblocks::TBlockVector<TTextSortKey> sorted;
    sorted.reserve(m);
    for (size_t t = 0; t < m; ++t) sorted.push_back(TTextSortKey{prefix[t], static_cast<uint32_t>(t)});
    SortTextKeys(
        sorted.data(), sorted.data() + m, Descending ? ~uint64_t{0} : 0,
        [&](const TTextSortKey& A, const TTextSortKey& B) {
          const uint32_t a = A.Index, b = B.Index;
          const int c = dir(CompareKeys(prefix[a], [&] { return keys[a]; }, prefix[b], [&] { return keys[b]; }));
          return c != 0 ? c < 0 : tail[a].Rank != tail[b].Rank ? tail[a].Rank < tail[b].Rank : a < b;
        },
        [&](uint32_t T) { return keys[T]; });
    order.reserve(m);
    for (const TTextSortKey& k : sorted) order.push_back(k.Index);
  }
  // Whether the kept item at I goes behind the new item T.
  std::string headUpper;
  auto behind = [&](size_t I, uint32_t T) {
    const uint64_t hp = FSortPrefix[I];
    const int c = dir(CompareKeys(
        hp, [&] { return keptOwn ? StrAt(I) : SortKeyOf(StrAt(I), headUpper); }, prefix[T], [&] { return keys[T]; }));
    return c != 0 ? c > 0 : FItems[I].Rank > tail[T].Rank;
  };
  zelblocks::TBlockVector<uint32_t> newPos;
  const bool follow = FIndexValid && FSlotsUsed == n;
  if (follow) newPos.resize(n);
  FSortPrefix.resize(n);
  size_t i = s, k = n, j = m;
  while (j > 0) {
    --k;
    if (i > 0 && behind(i - 1, order[j - 1])) {
      --i;
      FItems[k] = FItems[i];
      FSortPrefix[k] = FSortPrefix[i];
      if (follow) newPos[i] = static_cast<uint32_t>(k);
    } else {
      const uint32_t t = order[--j];
      FItems[k] = tail[t];
      FSortPrefix[k] = prefix[t];
      if (follow) newPos[s + t] = static_cast<uint32_t>(k);
    }
  }
  if (follow) {
    for (size_t p = 0; p < i; ++p) newPos[p] = static_cast<uint32_t>(p);
    IndexMoved(newPos);
  } else {
    FIndexValid = false;
  }
  CompactText();
  FSortedBy = static_cast<int8_t>((Descending ? 2 : 1) | (keptOwn && tailOwn ? kOwnSortKeys : 0));
  return true;
}

// The batch is sorted by itself (texts met in several forms that case merging made one
// come together), each of its texts is looked for in the sorted list from where the one
// before it was (the batch passes over the list once, as the new items' moves do), and
// the new ones go in from the back, the runs of items between them moved whole. The new
// texts are appended to the texts. Items with equal texts in the list (a list filled with
// Add) take the batch's count where a lookup would find: the last of them in a hashed
// list, the first otherwise.
bool TIntStrArrayObj::MergeSortedAsc(const TCountedTexts& Batch, zelblocks::TBlockVector<uint32_t>* Places,
                                     zelblocks::TBlockVector<uint32_t>* NewPos) {
  const size_t n = FItems.size(), m = Batch.Count;
  if (n != 0 && (FSortedBy != (1 | kOwnSortKeys) || FSortPrefix.size() != n)) return false;
  if (Places) Places->clear();
  if (NewPos) NewPos->clear();
  if (m == 0) return true;
  const size_t bytes = Batch.Records.size();
  if (FText.size() + bytes > UINT32_MAX || bytes > UINT32_MAX || m > UINT32_MAX) return false;
  // The records by their number in the batch (which follows the order the texts were
  // met in, and stands for it): each one's place, count and text.
  const char* const records = Batch.Records.data();
  zelblocks::TBlockVector<uint32_t> atOf;
  atOf.reserve(m);
  auto countOf = [&](uint32_t R) {
    int32_t c;
    std::memcpy(&c, records + atOf[R], 4);
    return c;
  };
  auto textOf = [&](uint32_t R) {
    uint32_t len;
    std::memcpy(&len, records + atOf[R] + 4, 4);
    return std::string_view(records + atOf[R] + 8, len);
  };
  // The records are read in the order of their texts, not where they lie: those a few
  // places on in that order are fetched ahead.
  constexpr size_t kAhead = 16;
  auto fetchRecord = [&](uint32_t R) { __builtin_prefetch(records + atOf[R]); };
  zelblocks::TBlockVector<TTextSortKey> order;
  order.reserve(m);
  for (size_t at = 0; at < bytes;) {
    const uint32_t r = static_cast<uint32_t>(atOf.size());
    atOf.push_back(static_cast<uint32_t>(at));
    if (countOf(r) < 0) return false;
    const std::string_view t = textOf(r);
    order.push_back(TTextSortKey{KeyPrefix(t), r});
    at += 8 + t.size();
  }
  // The new items' ranks are their records' numbers after the last rank.
  if (m > UINT32_MAX - FNextRank) RenumberRanks();  // the order of the ranks stays
  if (m > UINT32_MAX - FNextRank) return false;
  SortTextKeys(
      order.data(), order.data() + m, 0,
      [&](const TTextSortKey& A, const TTextSortKey& B) {
        const int c = CompareKeys(A.Prefix, [&] { return textOf(A.Index); }, B.Prefix, [&] { return textOf(B.Index); });
        return c != 0 ? c < 0 : A.Index < B.Index;
      },
      textOf);

  // 1. Where each text is or goes, nothing changed yet: a run of equal texts in order
  // [First, End), found at the list's place Pos or going before it.
  struct TRun {
    uint32_t Pos;
    uint32_t First;
    uint32_t End;
    bool New;
  };
  zelblocks::TBlockVector<TRun> runs;
  runs.reserve(m);
  size_t added = 0, newBytes = 0;
  size_t i = 0;
  for (size_t k = 0; k < std::min(m, kAhead); ++k) fetchRecord(order[k].Index);
  for (size_t k = 0; k < m;) {
    if (k + kAhead < m) fetchRecord(order[k + kAhead].Index);
    const size_t first = k;
    const uint64_t bp = order[k].Prefix;
    const std::string_view bt = textOf(order[k].Index);
    for (++k; k < m && CompareKeys(order[k].Prefix, [&] { return textOf(order[k].Index); }, bp, [&] { return bt; }) == 0; ++k) {
    }
    // How the list's item P compares with it; keys of up to eight bytes are settled by
    // their prefixes and lengths, without their texts read.
    auto compare = [&](size_t P) {
      const uint32_t len = FItems[P].Len;
      if (FSortPrefix[P] == bp && len <= 8 && bt.size() <= 8) return len < bt.size() ? -1 : len > bt.size() ? 1 : 0;
      return CompareKeys(FSortPrefix[P], [&] { return StrAt(P); }, bp, [&] { return bt; });
    };
    // Items whose first eight bytes are less go before it (a scan that barely touches
    // anything else), those with the same ones are compared whole.
    while (i < n && FSortPrefix[i] < bp) ++i;
    while (i < n && FSortPrefix[i] == bp && compare(i) < 0) ++i;
    size_t e = i;
    while (e < n && compare(e) == 0) ++e;
    if (e == i) {
      // Only texts that are their own sort keys can go in.
      if (!IsOwnUpperCase(bt)) return false;
      runs.push_back(TRun{static_cast<uint32_t>(i), static_cast<uint32_t>(first), static_cast<uint32_t>(k), true});
      ++added;
      newBytes += bt.size();
    } else {
      runs.push_back(TRun{static_cast<uint32_t>(FHashed ? e - 1 : i), static_cast<uint32_t>(first),
                          static_cast<uint32_t>(k), false});
      i = e;
    }
  }

  // 2. The counts of the texts found.
  for (size_t k = 0; k < runs.size(); ++k) {
    if (k + kAhead < runs.size()) {
      fetchRecord(order[runs[k + kAhead].First].Index);
      if (!runs[k + kAhead].New) __builtin_prefetch(&FItems[runs[k + kAhead].Pos], 1);
    }
    const TRun& r = runs[k];
    if (r.New) continue;
    int32_t& v = FItems[r.Pos].Int;
    for (uint32_t q = r.First; q < r.End; ++q) v = SaturatingAdd(v, countOf(order[q].Index));
  }
  // Where the texts found are: their items, at the places Moved gives them (none: where they were).
  if (Places) Places->resize(m);
  auto placeFound = [&](const zelblocks::TBlockVector<uint32_t>& Moved) {
    if (!Places) return;
    for (const TRun& r : runs)
      if (!r.New)
        for (uint32_t q = r.First; q < r.End; ++q) (*Places)[order[q].Index] = Moved.empty() ? r.Pos : Moved[r.Pos];
  };
  if (added == 0) {  // nothing moved: the index holds
    placeFound({});
    return true;
  }

  // 3. The new items go in from the back, their texts after the others.
  FLayout = NextLayout();
  if (FText.size() + newBytes > FText.capacity())
    FText.reserve(std::max(FText.size() + newBytes, FText.capacity() + FText.capacity() / 2));
  zelblocks::TBlockVector<uint32_t> newPos;
  if (NewPos || Places) {
    newPos.reserve(n);
    for (size_t p = 0; p < n; ++p) newPos.push_back(static_cast<uint32_t>(p));
  }
  FItems.resize(n + added);
  FSortPrefix.resize(n + added);
  size_t from = n, to = n + added;
  for (size_t k = runs.size(); k-- > 0;) {
    if (k >= kAhead) fetchRecord(order[runs[k - kAhead].First].Index);
    const TRun& r = runs[k];
    if (!r.New) continue;
    std::move_backward(FItems.begin() + static_cast<ptrdiff_t>(r.Pos), FItems.begin() + static_cast<ptrdiff_t>(from),
                       FItems.begin() + static_cast<ptrdiff_t>(to));
    std::move_backward(FSortPrefix.begin() + static_cast<ptrdiff_t>(r.Pos),
                       FSortPrefix.begin() + static_cast<ptrdiff_t>(from),
                       FSortPrefix.begin() + static_cast<ptrdiff_t>(to));
    if (!newPos.empty())
      for (size_t p = r.Pos; p < from; ++p) newPos[p] = static_cast<uint32_t>(p + (to - from));
    to -= from - r.Pos + 1;
    from = r.Pos;
    int32_t amount = 0;
    for (uint32_t q = r.First; q < r.End; ++q) amount = SaturatingAdd(amount, countOf(order[q].Index));
    const std::string_view t = textOf(order[r.First].Index);
    FItems[to] = TStored{amount, FNextRank + order[r.First].Index, static_cast<uint32_t>(FText.size()),
                         static_cast<uint32_t>(t.size())};
    FText.insert(FText.end(), t.begin(), t.end());
    FSortPrefix[to] = order[r.First].Prefix;
    if (Places)
      for (uint32_t q = r.First; q < r.End; ++q) (*Places)[order[q].Index] = static_cast<uint32_t>(to);
  }
  placeFound(newPos);
  FNextRank += static_cast<uint32_t>(m);
  FSortedBy = 1 | kOwnSortKeys;  // (an empty list was sorted by nothing)
  ReleaseIndex();
  if (NewPos) *NewPos = std::move(newPos);
  return true;
}

void TIntStrArrayObj::SortByStr(bool Descending) {
  if (MergeSortedTail(Descending)) return;
  ForgetSortKeys();
  // The upper-case keys are made once per item (an item already in upper case is
  // its own key), and each carries its first eight bytes as a number that settles
  // most comparisons without touching the texts. Equal keys go by rank.
  // Only the keys that differ from their texts are kept, with one number per item
  // saying which (none at all when every text is its own key, as after case merging).
  const size_t n = FItems.size();
  std::vector<std::string> owned;
  zelblocks::TBlockVector<uint32_t> ownedOf;  // empty, or per item: 1 + its key's place in owned, 0 = its text
  std::string u;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view k = SortKeyOf(StrAt(i), u);
    if (k.data() != StrAt(i).data()) {
      if (ownedOf.empty()) ownedOf.assign(n, 0);
      owned.push_back(std::move(u));
      ownedOf[i] = static_cast<uint32_t>(owned.size());
    }
  }
  auto keyOf = [&](uint32_t I) -> std::string_view {
    if (!ownedOf.empty() && ownedOf[I] != 0) return owned[ownedOf[I] - 1];
    return StrAt(I);
  };
  using TKey = TTextSortKey;
  // Vectors about to be written whole are filled by appending, not zero-filled first.
  zelblocks::TBlockVector<TKey> order;
  order.reserve(n);
  for (size_t i = 0; i < n; ++i) order.push_back(TKey{KeyPrefix(keyOf(static_cast<uint32_t>(i))), static_cast<uint32_t>(i)});
  auto before = [&](const TKey& a, const TKey& b) {
    int c = CompareKeys(a.Prefix, [&] { return keyOf(a.Index); }, b.Prefix, [&] { return keyOf(b.Index); });
    if (Descending) c = -c;
    if (c != 0) return c < 0;
    const uint32_t ra = FItems[a.Index].Rank, rb = FItems[b.Index].Rank;
    return ra != rb ? ra < rb : a.Index < b.Index;
  };
  // A list in order up to some point (sorted before, grown since, the kept keys
  // forgotten) sorts only the rest and merges the two.
  size_t sorted = n ? 1 : 0;
  while (sorted < n && !before(order[sorted], order[sorted - 1])) ++sorted;
  if (sorted < n) {
    SortTextKeys(order.data() + sorted, order.data() + n, Descending ? ~uint64_t{0} : 0, before,
                 [&](uint32_t I) { return keyOf(I); });
    std::inplace_merge(order.begin(), order.begin() + static_cast<ptrdiff_t>(sorted), order.end(), before);
  }
  const bool allOwn = ownedOf.empty();
  zelblocks::FreeVector(ownedOf);
  zelblocks::FreeVector(owned);
  zelblocks::TBlockVector<uint32_t> from;
  zelblocks::TBlockVector<uint64_t> prefix;
  from.reserve(n);
  prefix.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    from.push_back(order[i].Index);
    prefix.push_back(order[i].Prefix);
  }
  zelblocks::FreeVector(order);
  ApplyOrder(from);
  FSortPrefix = std::move(prefix);
  FSortedBy = static_cast<int8_t>((Descending ? 2 : 1) | (allOwn ? kOwnSortKeys : 0));
}

void TIntStrArrayObj::SortByStrAsc() { SortByStr(false); }
void TIntStrArrayObj::SortByStrDesc() { SortByStr(true); }
