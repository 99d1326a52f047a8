// TIntStrArrayObj: the counted string list with its position index.
#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

#include "ZelArrayObjects.h"
#include "ZelArrayObjects_Utf8.h"
#include "ZelHashTables.h"

#include "ZelRegex.h"


namespace {

// Lists without index build their (first-occurrence) index once they hold
// this many items; below it a linear scan is as fast.
constexpr size_t kLazyIndexMin = 24;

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

inline int32_t SaturatingAdd(int32_t A, int32_t B) {
  int32_t r;
  if (__builtin_add_overflow(A, B, &r)) return B > 0 ? INT32_MAX : INT32_MIN;
  return r;
}

}  // namespace

// ---------------------------------------------------------------- construction

TIntStrArrayObj::TIntStrArrayObj() = default;

TIntStrArrayObj::TIntStrArrayObj(int32_t BucketCount)
    : FHashed(BucketCount > 0), FBucketHint(std::clamp(BucketCount, 0, 1 << 22)) {
  if (FHashed) {
    GrowIndex(static_cast<size_t>(FBucketHint));
    FIndexValid = true;
  }
}

std::unique_ptr<TIntStrArrayObj> TIntStrArrayObj::Create() {
  return std::make_unique<TIntStrArrayObj>();
}

std::unique_ptr<TIntStrArrayObj> TIntStrArrayObj::CreateHashed(int32_t BucketCount) {
  return std::make_unique<TIntStrArrayObj>(BucketCount);
}

// ---------------------------------------------------------------- index

bool TIntStrArrayObj::UsesIndex() const { return FHashed || FItems.size() >= kLazyIndexMin; }

void TIntStrArrayObj::GrowIndex(size_t MinSlots) const {
  size_t n = 16;
  while (n < MinSlots * 2) n <<= 1;
  if (n <= FSlots.size()) n = FSlots.size();
  FSlots.assign(n, TSlot{});
  FSlotsUsed = 0;
}

size_t TIntStrArrayObj::FindSlot(std::string_view Text, uint32_t Hash) const {
  size_t mask = FSlots.size() - 1;
  size_t i = Hash & mask;
  for (;;) {
    const TSlot& s = FSlots[i];
    if (s.Pos < 0) return i;
    if (s.Hash == Hash && FItems[static_cast<size_t>(s.Pos)].Str == Text) return i;
    i = (i + 1) & mask;
  }
}

void TIntStrArrayObj::RebuildIndex() const {
  size_t want = std::max(FItems.size(), static_cast<size_t>(FBucketHint));
  if (FSlots.size() < want * 2 || FSlots.empty()) {
    GrowIndex(want);
  } else {
    std::fill(FSlots.begin(), FSlots.end(), TSlot{});
    FSlotsUsed = 0;
  }
  for (size_t p = 0; p < FItems.size(); ++p) {
    uint32_t h = MurmurHash2(FItems[p].Str);
    size_t s = FindSlot(FItems[p].Str, h);
    if (FSlots[s].Pos < 0) {
      FSlots[s] = TSlot{h, static_cast<int32_t>(p)};
      ++FSlotsUsed;
    } else if (FHashed) {
      FSlots[s].Pos = static_cast<int32_t>(p);  // the last item wins
    }
  }
  FIndexValid = true;
}

void TIntStrArrayObj::EnsureIndex() const {
  if (!FIndexValid) RebuildIndex();
}

void TIntStrArrayObj::IndexAppended(int32_t Position) {
  if (!FIndexValid) return;  // rebuilt on the next lookup
  const std::string& t = FItems[static_cast<size_t>(Position)].Str;
  uint32_t h = MurmurHash2(t);
  if ((FSlotsUsed + 1) * 2 > FSlots.size()) {
    // Grow and re-insert everything (amortised constant per append).
    GrowIndex(FSlots.size());
    FIndexValid = false;
    RebuildIndex();
    return;
  }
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
  return FItems[static_cast<size_t>(Position)].Str;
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
      if (FItems[i].Str == Text) return static_cast<int32_t>(i);
    return -1;
  }
  EnsureIndex();
  const TSlot& s = FSlots[FindSlot(Text, MurmurHash2(Text))];
  return (s.Pos >= 0 && s.Pos < Count()) ? s.Pos : -1;
}

// ---------------------------------------------------------------- adding

int32_t TIntStrArrayObj::Add(int32_t Number, std::string_view Text) {
  FItems.push_back(TIntStrArrayObjItem{Number, std::string(Text)});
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

void TIntStrArrayObj::IncrementAt(int32_t Position, int32_t Amount) {
  if (Position < 0) return;
  if (Position >= Count()) {
    InsertAt(Position, Amount, std::string_view());
    return;
  }
  auto& v = FItems[static_cast<size_t>(Position)].Int;
  v = SaturatingAdd(v, Amount);
}

void TIntStrArrayObj::AddOrIncrement(std::string_view Text, int32_t Amount) {
  if (!UsesIndex()) {
    for (auto& it : FItems) {
      if (it.Str == Text) {
        it.Int = SaturatingAdd(it.Int, Amount);
        return;
      }
    }
    Add(Amount, Text);
    return;
  }
  EnsureIndex();
  uint32_t h = MurmurHash2(Text);
  size_t s = FindSlot(Text, h);
  if (FSlots[s].Pos >= 0) {
    auto& v = FItems[static_cast<size_t>(FSlots[s].Pos)].Int;
    v = SaturatingAdd(v, Amount);
    return;
  }
  FItems.push_back(TIntStrArrayObjItem{Amount, std::string(Text)});
  if ((FSlotsUsed + 1) * 2 > FSlots.size()) {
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
  for (const auto& it : Other.FItems) AddOrIncrement(it.Str, it.Int);
}

void TIntStrArrayObj::Reserve(int32_t Count) {
  if (Count <= 0) return;
  FItems.reserve(static_cast<size_t>(Count));
  if (FIndexValid && FSlots.size() < static_cast<size_t>(Count) * 2) {
    GrowIndex(static_cast<size_t>(Count));
    FIndexValid = false;
    RebuildIndex();
  }
}

void TIntStrArrayObj::Clear() {
  FItems.clear();
  if (!FSlots.empty()) std::fill(FSlots.begin(), FSlots.end(), TSlot{});
  FSlotsUsed = 0;
  FIndexValid = FHashed;
  if (FHashed && FSlots.empty()) GrowIndex(static_cast<size_t>(FBucketHint));
}

// ---------------------------------------------------------------- inserting and removing

void TIntStrArrayObj::InsertAt(int32_t Position, int32_t Number, std::string_view Text) {
  if (Position < 0) return;
  if (Position < Count()) {
    FItems.insert(FItems.begin() + Position, TIntStrArrayObjItem{Number, std::string(Text)});
    InvalidateIndex();
    return;
  }
  while (Count() < Position) Add(0, std::string_view());
  Add(Number, Text);
}

void TIntStrArrayObj::Delete(int32_t Position) {
  if (Position < 0 || Position >= Count()) return;
  FItems.erase(FItems.begin() + Position);
  InvalidateIndex();
}

template <class Pred>
void TIntStrArrayObj::RemoveIf(Pred P) {
  auto it = std::remove_if(FItems.begin(), FItems.end(), P);
  if (it != FItems.end()) {
    FItems.erase(it, FItems.end());
    InvalidateIndex();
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
    for (const auto& it : FItems) length += int64_t(it.Str.size());
    budget.Allow(length);
    RemoveIf([&](const TIntStrArrayObjItem& it) {
      switch (Kind) {
        case TKeepKind::StartingWith:
          return re.Pos(it.Str) != 1;
        case TKeepKind::EndingWith:
          return !re.MatchesAtEnd(it.Str);
        case TKeepKind::Containing:
          return re.Pos(it.Str) <= 0;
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
    const std::string* s = &it.Str;
    if (!CaseSensitive) {
      upper = UpperUTF8(it.Str);
      s = &upper;
    }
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

void TIntStrArrayObj::SortByIntAsc() {
  if (FItems.size() < 2) return;
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TIntStrArrayObjItem& a, const TIntStrArrayObjItem& b) {
                     return a.Int < b.Int;
                   });
  InvalidateIndex();
}

void TIntStrArrayObj::SortByIntDesc() {
  if (FItems.size() < 2) return;
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TIntStrArrayObjItem& a, const TIntStrArrayObjItem& b) {
                     return a.Int > b.Int;
                   });
  InvalidateIndex();
}

void TIntStrArrayObj::SortByStr(bool Descending) {
  if (FItems.size() < 2) return;
  // The upper-case keys are made once per item (an item already in upper case is
  // its own key), and each carries its first eight bytes as a number that settles
  // most comparisons without touching the texts. Ties keep their order.
  const size_t n = FItems.size();
  std::vector<std::string> owned;
  std::vector<std::string_view> keys(n);
  std::vector<size_t> ownedOf;
  for (size_t i = 0; i < n; ++i) {
    const std::string& s = FItems[i].Str;
    bool plainUpper = true;
    for (unsigned char c : s)
      if ((c >= 'a' && c <= 'z') || c >= 0x80) {
        plainUpper = false;
        break;
      }
    if (plainUpper) {
      keys[i] = s;
      continue;
    }
    std::string u = UpperUTF8(s);
    if (u == s) {
      keys[i] = s;
    } else {
      ownedOf.push_back(i);
      owned.push_back(std::move(u));
    }
  }
  for (size_t k = 0; k < owned.size(); ++k) keys[ownedOf[k]] = owned[k];
  struct TKey {
    uint64_t Prefix;  // the first eight bytes, big-endian, zero-padded
    uint32_t Index;
  };
  std::vector<TKey> order(n);
  for (size_t i = 0; i < n; ++i) {
    unsigned char b[8] = {};
    std::memcpy(b, keys[i].data(), std::min<size_t>(8, keys[i].size()));
    uint64_t p = 0;
    for (unsigned char c : b) p = (p << 8) | c;
    order[i] = TKey{p, static_cast<uint32_t>(i)};
  }
  // Byte-wise unsigned comparison, as std::string compares; ties by position.
  auto cmp = [&](const TKey& a, const TKey& b) -> int {
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix ? -1 : 1;
    const int c = keys[a.Index].compare(keys[b.Index]);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  };
  auto before = [&](const TKey& a, const TKey& b) {
    const int c = Descending ? -cmp(a, b) : cmp(a, b);
    return c != 0 ? c < 0 : a.Index < b.Index;
  };
  // A list sorted before and grown since (cumulative counts) is sorted already up to
  // where the new items begin: only the rest is sorted, then the two are merged.
  size_t sorted = 1;
  while (sorted < n && !before(order[sorted], order[sorted - 1])) ++sorted;
  if (sorted < n) {
    std::sort(order.begin() + static_cast<ptrdiff_t>(sorted), order.end(), before);
    std::inplace_merge(order.begin(), order.begin() + static_cast<ptrdiff_t>(sorted), order.end(), before);
  }
  keys = {};
  owned = {};
  // Put the items in place by following the cycles of the permutation.
  std::vector<uint32_t> from(n);
  for (size_t i = 0; i < n; ++i) from[i] = order[i].Index;
  order = {};
  for (size_t i = 0; i < n; ++i) {
    if (from[i] == i) continue;
    TIntStrArrayObjItem tmp = std::move(FItems[i]);
    size_t j = i;
    while (from[j] != i) {
      const size_t k = from[j];
      FItems[j] = std::move(FItems[k]);
      from[j] = static_cast<uint32_t>(j);
      j = k;
    }
    FItems[j] = std::move(tmp);
    from[j] = static_cast<uint32_t>(j);
  }
  InvalidateIndex();
}

void TIntStrArrayObj::SortByStrAsc() { SortByStr(false); }
void TIntStrArrayObj::SortByStrDesc() { SortByStr(true); }
