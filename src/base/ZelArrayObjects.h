// Container objects of the base library: integer and string lists, key/value
// lists, keyed string lists, string tables, the counted string list that holds
// the counter's results, and the counting engine that fills it.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZelArrayObjects_Blocks.h"
#include "ZelBasic.h"

class TRegexBudget;

// ---------------------------------------------------------------- TIntArrayObj

class TIntArrayObj {
 public:
  TIntArray Items;

  // Keeps column maxima in which 0 means "not yet set": a stored 0 is
  // overwritten by any value, a stored non-zero value only by a larger one.
  void SetMaxValue(int32_t Position, int32_t Value);
  int32_t Add(int32_t Value);
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  // Sum of the items, computed in 64 bits so that it never overflows.
  int64_t Sum() const;
};

// ---------------------------------------------------------------- TStrArrayObj

class TStrArrayObj {
 public:
  TStrArray Items;

  // Appends the characters of Text, one item each; a combining mark is
  // appended to the last item of the list when there is one.
  void AddCharacters(std::string_view Text);
  int32_t Add(const std::string& Text);
  int32_t IndexOf(const std::string& Text, bool IgnoreCase) const;
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
};

// ---------------------------------------------------------------- TKeyValueArrayObj

struct TKeyValueArrayObjItem {
  std::string Key;
  std::string Value;
};
using TKeyValueArrayObjItems = std::vector<TKeyValueArrayObjItem>;

class TKeyValueArrayObj {
 public:
  TKeyValueArrayObjItems Items;

  int32_t Add(const std::string& Key, const std::string& Value);
  int32_t AddInt(const std::string& Key, int32_t Value);
  void AddAll(const TKeyValueArrayObj& Other);
  int32_t AddOrSet(const std::string& Key, const std::string& Value);
  int32_t AddOrSetIgnoreCase(const std::string& Key, const std::string& Value);
  int32_t AppendToValue(const std::string& Key, const std::string& Text);
  int32_t SetValue(const std::string& Key, const std::string& Value);
  std::string GetValue(const std::string& Key, const std::string& Default) const;
  bool TryGetValue(const std::string& Key, std::string& Value, const std::string& Default) const;
  bool TryGetValueIgnoreCase(const std::string& Key, std::string& Value,
                             const std::string& Default) const;
  std::string GetValueAt(int32_t Position) const;
  std::string GetKey(int32_t Position) const;
  std::string GetKeyOfValue(const std::string& Value, const std::string& Default) const;
  int32_t IndexOfKey(const std::string& Key) const;
  int32_t IndexOfKeyIgnoreCase(const std::string& Key) const;
  bool ContainsKey(const std::string& Key) const;
  bool ContainsPair(const std::string& Key, const std::string& Value) const;
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  void LoadFromAttributeText(std::string_view Text);
  std::string GetAttributeText() const;
};

// ---------------------------------------------------------------- TKeyStrArrayArrayObj

struct TKeyStrArrayArrayObjEntry {
  std::string Key;
  TStrArray Values;
};

class TKeyStrArrayArrayObj {
 public:
  std::vector<TKeyStrArrayArrayObjEntry> Entries;

  int32_t AddKey(const std::string& Key);
  int32_t AddValues(const std::string& Key, const TStrArray& Values);
  int32_t IndexOfKey(const std::string& Key) const;
  int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
  int32_t ValueCount(int32_t Position) const;
  // Both positions must be valid (callers loop over Count and ValueCount).
  const std::string& GetValue(int32_t Position, int32_t ValuePosition) const;
  void Clear() { Entries.clear(); }
};

// ---------------------------------------------------------------- TStrArray2DObj

class TStrArray2DObj {
 public:
  TStrArray2D Rows;
  bool ExpandLinesToSameLength = true;

  // Makes the cell (Row, Column) exist; callers then write Rows[Row][Column].
  void EnsureCell(int32_t Row, int32_t Column);
  int32_t CountNonEmpty() const;
  void Clear() { Rows.clear(); }
  int32_t LineCount() const { return static_cast<int32_t>(Rows.size()); }
};

// ---------------------------------------------------------------- TArrayObjHashTable

// String-to-integer map of the counted string list's kind: keys compared byte
// for byte. The bucket count given at creation is the starting size; the table
// grows with its contents so that lookups stay constant-time.
class TArrayObjHashTable {
 public:
  explicit TArrayObjHashTable(int32_t BucketCount);
  void Put(std::string_view Key, int32_t Value);
  int32_t Get(std::string_view Key, int32_t Default) const;
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(FKeys.size()); }

 private:
  struct TSlot {
    uint32_t Hash;
    int32_t Entry;  // index into FKeys/FValues, -1 = empty
  };
  int64_t Find(std::string_view Key, uint32_t Hash) const;
  void Grow();
  std::vector<TSlot> FSlots;
  std::vector<std::string> FKeys;
  std::vector<int32_t> FValues;
};

// ---------------------------------------------------------------- TIntStrArrayObj

// An item as the list hands it out. Str is valid until the list next changes.
struct TIntStrArrayObjItem {
  int32_t Int = 0;
  // When the item was added, relative to the list's other items (larger = later);
  // the sorts put items with equal keys in this order.
  uint32_t Rank = 0;
  std::string_view Str;
};

class TIntStrArrayObj;

// The items of a list, in order (a view: valid until the list next changes).
class TIntStrArrayObjItems {
 public:
  class const_iterator {
   public:
    using value_type = TIntStrArrayObjItem;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const TIntStrArrayObj* List, size_t Index) : FList(List), FIndex(Index) {}
    TIntStrArrayObjItem operator*() const;
    const_iterator& operator++() {
      ++FIndex;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++FIndex;
      return old;
    }
    bool operator==(const const_iterator& O) const { return FIndex == O.FIndex; }
    bool operator!=(const const_iterator& O) const { return FIndex != O.FIndex; }

   private:
    const TIntStrArrayObj* FList = nullptr;
    size_t FIndex = 0;
  };
  explicit TIntStrArrayObjItems(const TIntStrArrayObj& List) : FList(&List) {}
  size_t size() const;
  bool empty() const { return size() == 0; }
  TIntStrArrayObjItem operator[](size_t Index) const;
  const_iterator begin() const { return const_iterator(FList, 0); }
  const_iterator end() const { return const_iterator(FList, size()); }

 private:
  const TIntStrArrayObj* FList;
};

// Ordered list of counted texts {number, text}. A hashed list (created with a
// positive bucket count) answers IndexOf with the LAST item holding a text; a
// list without index answers with the FIRST one. Both keep an internal index
// (the list without index builds one once it is long enough), so lookups,
// AddOrIncrement and Merge are constant-time per item whatever the list's
// length, and the index stays valid through every removal, move and sort.
class TIntStrArrayObj {
 public:
  TIntStrArrayObj();                               // Create
  explicit TIntStrArrayObj(int32_t BucketCount);  // CreateHashed
  static std::unique_ptr<TIntStrArrayObj> Create();
  static std::unique_ptr<TIntStrArrayObj> CreateHashed(int32_t BucketCount);

  TIntStrArrayObj(const TIntStrArrayObj&) = default;
  TIntStrArrayObj& operator=(const TIntStrArrayObj&) = default;
  TIntStrArrayObj(TIntStrArrayObj&&) noexcept = default;
  TIntStrArrayObj& operator=(TIntStrArrayObj&&) noexcept = default;

  bool Hashed() const { return FHashed; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Sum of all numbers in 64 bits (never wraps).
  int64_t Sum() const;
  int32_t GetInt(int32_t Position) const;
  std::string GetStr(int32_t Position) const;
  std::string GetIntAsStr(int32_t Position) const;
  int32_t GetIntByStr(std::string_view Text, int32_t Default) const;
  TIntStrArrayObjItems Items() const { return TIntStrArrayObjItems(*this); }
  // The item at Position (0 <= Position < Count()); its text is valid until the list changes.
  TIntStrArrayObjItem Item(size_t Position) const {
    const TStored& s = FItems[Position];
    return TIntStrArrayObjItem{s.Int, s.Rank, StrOf(s)};
  }

  int32_t Add(int32_t Number, std::string_view Text);
  void AddStrArrayObj(int32_t Number, const TStrArrayObj& List);
  void AddIfNew(int32_t Number, std::string_view Text);
  void AddMissing(int32_t Number, const TStrArrayObj& List);
  int32_t IndexOf(std::string_view Text) const;
  // Counts are kept in 32 bits and saturate instead of wrapping.
  void IncrementAt(int32_t Position, int32_t Amount) {
    if (Position < 0 || Position >= Count()) return IncrementAtEnd(Position, Amount);
    int32_t& v = FItems[static_cast<size_t>(Position)].Int;
    v = SaturatingAdd(v, Amount);
  }
  // Has the item at Position fetched into the cache (a write to it follows soon).
  void PrefetchAt(size_t Position) const {
    if (Position < FItems.size()) __builtin_prefetch(&FItems[Position], 1);
  }
  void AddOrIncrement(std::string_view Text, int32_t Amount);
  // AddOrIncrement of many texts in a row, with the lookups of the next texts prepared
  // (hashed; their index places, items and item texts fetched) while the earlier ones
  // are done. For each text in turn: fill the (empty) string Next() gives, then
  // Push(Amount); Finish() (or the end of the stream) does the ones still pending.
  // Nothing else may change the list meanwhile.
  class TAddStream;
  void Merge(const TIntStrArrayObj& Other);
  // Texts counted apart, to be added to a list in one go, in the order they were met
  // first: one record each, its count and its length (four bytes each, as the machine
  // stores numbers) and then its bytes.
  struct TCountedTexts {
    std::string Records;
    size_t Count = 0;
    // Begins a record; its text is then appended to Records and Close(Start) ends it.
    size_t Open(int32_t Number) {
      const size_t start = Records.size();
      char head[8] = {};
      std::memcpy(head, &Number, 4);
      Records.append(head, 8);
      return start;
    }
    void Close(size_t Start) {
      const uint32_t len = static_cast<uint32_t>(Records.size() - Start - 8);
      std::memcpy(Records.data() + Start + 4, &len, 4);
      ++Count;
    }
  };
  // AddOrIncrement of each of Batch's texts in turn, then SortByStrAsc, as one pass over
  // the list: where the list is empty or as a sort by item ascending left it (nothing
  // added or moved since), every text of both is its own sort key (as after case merging)
  // and no count is negative. False, with the list unchanged, otherwise. Places, when
  // given, receives the place each of Batch's texts has in the list afterwards (in the
  // batch's order); NewPos the place each item that was in the list before has now (empty
  // where none moved).
  bool MergeSortedAsc(const TCountedTexts& Batch, zelblocks::TBlockVector<uint32_t>* Places = nullptr,
                      zelblocks::TBlockVector<uint32_t>* NewPos = nullptr);
  // Changes whenever an item is added or removed or items move, never otherwise (counts
  // that change leave it). Lists that never had the same items in the same places never
  // show the same value; a copy shows its original's.
  uint64_t Layout() const { return FLayout; }
  // Room for Count items (and TextBytes bytes of their texts) without growing (nothing
  // else changes).
  void Reserve(int32_t Count, size_t TextBytes = 0);
  void Clear();
  void InsertAt(int32_t Position, int32_t Number, std::string_view Text);
  void Delete(int32_t Position);
  void DeleteBelow(int32_t Minimum);
  void DeleteShorterThan(int32_t MinimumLength);

  // The Keep filters: plain text or, with IsRegex, a regular expression. A
  // case-insensitive regular expression runs in the engine's own
  // case-insensitive mode. An invalid pattern leaves the list unchanged,
  // returns false and puts the engine's error text into ErrorText. The items
  // draw their steps from one budget: Budget, which the filter then shares with
  // the other operations of a command, or one of the filter's own. The filter
  // allows it 100 steps per byte of all items (TRegexBudget::Allow); when it runs
  // out, the items not yet tested are dropped, the result is false and
  // ErrorText says why.
  bool KeepStartingWith(const std::string& Text, bool CaseSensitive, bool IsRegex,
                        std::string* ErrorText = nullptr, TRegexBudget* Budget = nullptr);
  bool KeepEndingWith(const std::string& Text, bool CaseSensitive, bool IsRegex,
                      std::string* ErrorText = nullptr, TRegexBudget* Budget = nullptr);
  bool KeepContaining(const std::string& Text, bool CaseSensitive, bool IsRegex,
                      std::string* ErrorText = nullptr, TRegexBudget* Budget = nullptr);

  void Swap(int32_t I, int32_t J);
  // The sorts order equal keys by when the items were added, so the order depends
  // on the items alone, not on earlier sorts. A list sorted by item and grown since
  // (cumulative counts) sorts only what was added and merges it in.
  void SortByIntAsc();
  void SortByIntDesc();
  void SortByStrAsc();
  void SortByStrDesc();
  // Forgets what a sort by item kept for the next one (the memory it takes).
  void ForgetSortKeys();
  // Frees the memory of the lookup index; the next lookup makes it again.
  void ReleaseIndex();

 private:
  enum class TKeepKind { StartingWith, EndingWith, Containing };
  bool Keep(TKeepKind Kind, const std::string& Text, bool CaseSensitive, bool IsRegex,
            std::string* ErrorText, TRegexBudget* Budget);
  template <class Pred>
  void RemoveIf(Pred P);
  void SortByStr(bool Descending);
  void SortByInt(bool Descending);
  bool MergeSortedTail(bool Descending);
  // Puts the item at From[i] to position i, carrying the index along.
  void ApplyOrder(zelblocks::TBlockVector<uint32_t>& From);
  // An item is its number, rank and the place of its text among the texts of all
  // items, which lie one after another in FText (no allocation of its own per item).
  struct TStored {
    int32_t Int = 0;
    uint32_t Rank = 0;
    uint32_t Off = 0;
    uint32_t Len = 0;
  };
  std::string_view StrOf(const TStored& S) const { return std::string_view(FText.data() + S.Off, S.Len); }
  std::string_view StrAt(size_t Position) const { return StrOf(FItems[Position]); }
  TStored NewItem(int32_t Number, std::string_view Text);
  // Text's place in FText, where it is appended (Text may be an item's text).
  uint32_t StoreText(std::string_view Text);
  // Items were removed: their texts are dropped from FText once they are most of it.
  void Removed(size_t Bytes);
  void CompactText();
  void RenumberRanks();

  // IncrementAt beyond the items.
  void IncrementAtEnd(int32_t Position, int32_t Amount);
  static int32_t SaturatingAdd(int32_t A, int32_t B) {
    int32_t r;
    if (__builtin_add_overflow(A, B, &r)) return B > 0 ? INT32_MAX : INT32_MIN;
    return r;
  }
  // Index upkeep.
  bool UsesIndex() const;
  void EnsureIndex() const;
  void RebuildIndex() const;
  // Items were removed or moved: the index and the kept sort order are gone.
  void InvalidateIndex() {
    FIndexValid = false;
    ForgetSortKeys();
  }
  // Items moved: the item at old position P is now at NewPos[P].
  void IndexMoved(const zelblocks::TBlockVector<uint32_t>& NewPos);
  void AddOrIncrementHashed(std::string_view Text, uint32_t Hash, int32_t Amount);
  void PrefetchSlot(uint32_t Hash) const;
  void PrefetchItem(uint32_t Hash) const;
  void PrefetchItemText(uint32_t Hash) const;
  static uint32_t HashOf(std::string_view Text);
  void IndexAppended(int32_t Position);  // item at Position was just appended
  // Slot of Text (found: Pos >= 0), or the empty slot where it would go.
  size_t FindSlot(std::string_view Text, uint32_t Hash) const;
  void GrowIndex(size_t MinSlots) const;
  void GrowValidIndex(size_t MinSlots) const;

  struct TSlot {
    uint32_t Hash = 0;
    int32_t Pos = -1;  // -1 = empty
  };

  zelblocks::TBlockVector<TStored> FItems;
  zelblocks::TBlockVector<char> FText;
  size_t FDeadBytes = 0;  // of FText, no item's text any more
  bool FHashed = false;
  int32_t FBucketHint = 0;
  mutable zelblocks::TBlockVector<TSlot> FSlots;
  mutable size_t FSlotsUsed = 0;
  mutable bool FIndexValid = false;
  size_t FReservedItems = 0;  // the most items Reserve was told of (the index is made for them)
  uint32_t FNextRank = 0;
  // After a sort by item: 1 ascending, 2 descending (with kOwnSortKeys added when the
  // text of every item sorted then is its own upper-case key), and the first eight bytes
  // of the upper-case key of each item that was sorted then (big-endian, zero-padded);
  // those items are still first and in that order. 0: nothing kept.
  static constexpr int8_t kOwnSortKeys = 4;
  int8_t FSortedBy = 0;
  zelblocks::TBlockVector<uint64_t> FSortPrefix;
  static uint64_t NextLayout();
  uint64_t FLayout = NextLayout();
};

inline size_t TIntStrArrayObjItems::size() const { return static_cast<size_t>(FList->Count()); }
inline TIntStrArrayObjItem TIntStrArrayObjItems::operator[](size_t Index) const { return FList->Item(Index); }
inline TIntStrArrayObjItem TIntStrArrayObjItems::const_iterator::operator*() const { return FList->Item(FIndex); }

class TIntStrArrayObj::TAddStream {
 public:
  explicit TAddStream(TIntStrArrayObj& List) : FList(List) {}
  ~TAddStream() { Finish(); }
  TAddStream(const TAddStream&) = delete;
  TAddStream& operator=(const TAddStream&) = delete;

  std::string& Next() {
    if (FPushed - FDone == kAhead) Complete(FRing[FDone++ % kAhead]);
    std::string& t = FRing[FPushed % kAhead].Text;
    t.clear();
    return t;
  }
  void Push(int32_t Amount) {
    TPending& p = FRing[FPushed % kAhead];
    if (FPushed == FDone && !FList.UsesIndex()) {  // a short list: looked through at once
      FList.AddOrIncrement(p.Text, Amount);
      return;
    }
    FList.EnsureIndex();
    p.Hash = HashOf(p.Text);
    p.Amount = Amount;
    FList.PrefetchSlot(p.Hash);
    // The ones further on have their slots (fetched before) read for their items, and
    // those before them their items read for their texts.
    if (FPushed - FDone >= kAhead / 2) FList.PrefetchItem(FRing[(FPushed - kAhead / 2) % kAhead].Hash);
    if (FPushed - FDone >= 3 * kAhead / 4) FList.PrefetchItemText(FRing[(FPushed - 3 * kAhead / 4) % kAhead].Hash);
    ++FPushed;
  }
  void Finish() {
    while (FDone < FPushed) Complete(FRing[FDone++ % kAhead]);
  }

 private:
  static constexpr size_t kAhead = 16;
  struct TPending {
    std::string Text;
    uint32_t Hash = 0;
    int32_t Amount = 0;
  };
  void Complete(const TPending& P) { FList.AddOrIncrementHashed(P.Text, P.Hash, P.Amount); }
  TIntStrArrayObj& FList;
  TPending FRing[kAhead];
  size_t FPushed = 0, FDone = 0;
};

// ---------------------------------------------------------------- counting engine

// Letter groups of N characters (single letters for N = 1) in the order of
// first occurrence. Exclude and Only are lists of characters ("" = none). A long
// text is counted on several threads (see TCountSlicing).
std::unique_ptr<TIntStrArrayObj> CountLetterGroups(std::string_view Text, int32_t N,
                                                   const std::string& Exclude,
                                                   const std::string& Only, bool CountBlanks,
                                                   bool AddAll);
// As CountLetterGroups, each group carrying its position in its run of valid
// characters ("A_1").
std::unique_ptr<TIntStrArrayObj> CountLetterGroupsAtPositions(std::string_view Text, int32_t N,
                                                              const std::string& Exclude,
                                                              const std::string& Only,
                                                              bool CountBlanks);
std::unique_ptr<TIntStrArrayObj> CountWords(std::string_view Text, const std::string& Exclude,
                                            const std::string& Only);
std::unique_ptr<TIntStrArrayObj> CountSyllables(std::string_view Text);

// A folding of the counted text (such as the counter's case merging) that the
// counts below apply while they walk the text, instead of to a copy of it. It
// maps well-formed UTF-8 code point by code point: Fold(a + b) == Fold(a) + Fold(b).
using TCountFold = std::function<std::string(std::string_view)>;
// The counts CountWords and CountLetterGroups give for the folded text Fold(Text),
// with the same order, numbers and list kind. Null where they cannot be had
// without folding the text first: Text is not well-formed UTF-8 or holds a code
// point 0, or the fold changes where characters or words begin (say a combining
// mark that becomes a letter); the caller then folds the text and counts the copy.
// With ReleaseText the caller gives the text up: once counted, the memory of the part
// no word still to be listed lies in is given back to the system while the list is
// made, and the text must not be read again (a text that cannot be counted here, the
// null case, is left whole).
std::unique_ptr<TIntStrArrayObj> CountWordsFolded(std::string_view Text, const TCountFold& Fold,
                                                  const std::string& Exclude, const std::string& Only,
                                                  bool ReleaseText = false);
// What cumulative word counts keep from one count for the next (see CountWordsFoldedInto):
// the words met so far and where their items are. Empty at first and after Clear.
class TKeptWords {
 public:
  TKeptWords();
  ~TKeptWords();
  TKeptWords(TKeptWords&&) noexcept;
  TKeptWords& operator=(TKeptWords&&) noexcept;
  void Clear();
  struct TState;

 private:
  std::unique_ptr<TState> F;
  friend bool CountWordsFoldedInto(std::string_view, const TCountFold&, const std::string&, const std::string&,
                                   TIntStrArrayObj&, bool, TKeptWords*, std::string_view);
};

// CountWordsFolded merged straight into Into, as Into.Merge of its list would (for
// counts that are not negative): each word adds to its item or is appended, in the
// order of first occurrence.
// False, with Into unchanged, where CountWordsFolded gives null. With SortAsc, Into is
// then sorted as SortByStrAsc sorts it, and where it was so sorted before the words are
// merged into it in one pass (TIntStrArrayObj::MergeSortedAsc).
// With SortAsc and Kept, the words met are kept for the next such count into the same
// list (Kept), which then finds the items of the words it meets again without folding
// them or looking for them: FoldKey names Fold (two folds with the same key fold alike).
// The kept words serve only while the list stays as this count left it (counts that
// change apart) and the next count has the same FoldKey, Exclude and Only; otherwise they
// are made afresh.
bool CountWordsFoldedInto(std::string_view Text, const TCountFold& Fold, const std::string& Exclude,
                          const std::string& Only, TIntStrArrayObj& Into, bool SortAsc = false, TKeptWords* Kept = nullptr,
                          std::string_view FoldKey = {});
// How a long text's letter groups are counted on several threads: a text of at least
// two slices of MinSliceBytes is cut into up to MaxThreads slices (0: one per core),
// each cut before a character (never inside a code point, never before a combining
// mark), and each slice is counted on a thread of its own. The slices' lists are
// merged in text order, so the result is the same as counting on one thread.
struct TCountSlicing {
  size_t MinSliceBytes = size_t{1} << 20;
  unsigned MaxThreads = 0;
};
// Fold is then called on several threads at once.
std::unique_ptr<TIntStrArrayObj> CountLetterGroupsFolded(std::string_view Text, int32_t N,
                                                         const TCountFold& Fold,
                                                         const std::string& Exclude,
                                                         const std::string& Only,
                                                         bool CountBlanks, bool AddAll,
                                                         const TCountSlicing& Slicing = {});
std::unique_ptr<TStrArrayObj> LetterGroupsOfText(std::string_view Text, int32_t N);
std::unique_ptr<TStrArrayObj> CombineLetterGroups(const TStrArrayObj& List, int32_t N);
// Number of groups CombineLetterGroups would produce (refuse absurd sizes first).
int64_t CombinedLetterGroupCount(int64_t ListCount, int32_t N);
