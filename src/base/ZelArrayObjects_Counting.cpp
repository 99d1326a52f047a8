// The counting engine: letter groups, words and syllables of a text.
#include <algorithm>
#include <array>
#include <atomic>
#include <unordered_set>

#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <cstring>

#include "ZelArrayObjects.h"
#include "ZelArrayObjects_Utf8.h"
#include "ZelHashTables.h"
#include "ZelParallel.h"

namespace {

// Largest number of letter groups CombineLetterGroups produces.
constexpr int64_t kMaxCombinedLetterGroups = 5'000'000;

// The text as the character walk sees it: cut at the first code point 0,
// bytes that begin no well-formed sequence written as the UTF-8 form of their
// own value. Valid UTF-8 without NUL (the usual case) is returned as it is.
std::string_view PrepareText(std::string_view In, std::string& Storage) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(In.data());
  const unsigned char* e = b + In.size();
  const unsigned char* p = b;
  while (p < e) {
    if (*p >= 0x01 && *p < 0x80) {
      ++p;
      continue;
    }
    if (*p == 0) return In.substr(0, static_cast<size_t>(p - b));
    uint32_t cp;
    int len = DecodeUTF8At(p, e, cp);
    if (cp == 0) return In.substr(0, static_cast<size_t>(p - b));
    if (len == 1) break;  // stray byte: slow path
    p += len;
  }
  if (p >= e) return In;
  Storage.assign(In.data(), static_cast<size_t>(p - b));
  while (p < e) {
    uint32_t cp;
    int len = DecodeUTF8At(p, e, cp);
    if (cp == 0) break;
    if (len == 1 && cp >= 0x80)
      AppendUTF8(Storage, cp);
    else
      Storage.append(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
    p += len;
  }
  return Storage;
}

// Walks a prepared text one character at a time: a code point with the
// combining marks that follow it.
class TCharWalker {
 public:
  explicit TCharWalker(std::string_view Text)
      : FBase(reinterpret_cast<const unsigned char*>(Text.data())),
        FP(FBase),
        FEnd(FBase + Text.size()) {}
  // Next character [Start, End) with its first code point; false at the end.
  bool Next(size_t& Start, size_t& End, uint32_t& FirstCp) {
    if (FP >= FEnd) return false;
    Start = static_cast<size_t>(FP - FBase);
    if (*FP < 0x80) {
      FirstCp = *FP++;
    } else {
      FP += DecodeUTF8At(FP, FEnd, FirstCp);
    }
    // Following combining marks (all of them from U+0300 up, so lead byte >= 0xCC).
    while (FP < FEnd && *FP >= 0xCC) {
      uint32_t cp;
      int len = DecodeUTF8At(FP, FEnd, cp);
      if (!IsCombiningMarkCp(cp)) break;
      FP += len;
    }
    End = static_cast<size_t>(FP - FBase);
    return true;
  }

 private:
  const unsigned char* FBase;
  const unsigned char* FP;
  const unsigned char* FEnd;
};

// Whether the character Ch (first code point FirstCp) takes part in the letter-group counts.
bool CharCounts(std::string_view Ch, uint32_t FirstCp, const std::string& Exclude,
                const std::string& Only, bool CountBlanks) {
  if (!(FirstCp >= 33 || (Ch == " " && CountBlanks))) return false;
  if (!Exclude.empty() && Exclude.find(Ch) != std::string::npos) return false;
  if (!Only.empty() && Only.find(Ch) == std::string::npos) return false;
  return true;
}

// Validity of a character for the letter-group counts, cached per code point
// for characters of one code point in the Basic Multilingual Plane.
class TCharValidity {
 public:
  TCharValidity(const std::string& Exclude, const std::string& Only, bool CountBlanks)
      : FExclude(Exclude), FOnly(Only), FCountBlanks(CountBlanks), FCache(0x10000, 0) {}

  bool Valid(std::string_view Ch, uint32_t FirstCp) {
    bool single = Ch.size() <= 3 && FirstCp < 0x10000 && Ch.size() == CpLen(FirstCp);
    if (single) {
      int8_t& c = FCache[FirstCp];
      if (c == 0) c = Compute(Ch, FirstCp) ? 1 : 2;
      return c == 1;
    }
    return Compute(Ch, FirstCp);
  }

 private:
  static size_t CpLen(uint32_t Cp) { return Cp < 0x80 ? 1 : Cp < 0x800 ? 2 : Cp < 0x10000 ? 3 : 4; }
  bool Compute(std::string_view Ch, uint32_t FirstCp) const {
    return CharCounts(Ch, FirstCp, FExclude, FOnly, FCountBlanks);
  }
  const std::string& FExclude;
  const std::string& FOnly;
  bool FCountBlanks;
  std::vector<int8_t> FCache;
};

int32_t LetterGroupBuckets(size_t TextBytes, int32_t N) {
  if (TextBytes < 1000 || N <= 0) return 0;
  switch (N) {
    case 1:
      return 521;
    case 2:
      return 4027;
    case 3:
      return 8039;
    default:
      return 16097;
  }
}

int32_t WordBuckets(size_t TextBytes) { return TextBytes <= 5000 ? 0 : 32971; }

// Shared walk of both letter-group counts.
void CountGroups(std::string_view Text, int32_t N, const std::string& Exclude,
                 const std::string& Only, bool CountBlanks, bool WithPositions,
                 TIntStrArrayObj& Result) {
  if (N <= 0) return;
  std::string storage;
  std::string_view t = PrepareText(Text, storage);
  TCharValidity validity(Exclude, Only, CountBlanks);
  TCharWalker walker(t);
  std::vector<size_t> ring(static_cast<size_t>(N), 0);  // starts of the last N valid characters
  int64_t run = 0;                                      // valid characters in the current run
  std::string key;
  size_t s, e;
  uint32_t cp;
  while (walker.Next(s, e, cp)) {
    if (!validity.Valid(t.substr(s, e - s), cp)) {
      run = 0;
      continue;
    }
    ring[static_cast<size_t>(run % N)] = s;
    ++run;
    if (run < N) continue;
    size_t gs = ring[static_cast<size_t>((run - N) % N)];
    std::string_view group = t.substr(gs, e - gs);
    if (!WithPositions) {
      Result.AddOrIncrement(group, 1);
    } else {
      key.assign(group);
      key += '_';
      key += std::to_string(run - N + 1);
      Result.AddOrIncrement(key, 1);
    }
  }
}

// Vowels of the syllable cutter, cut into characters (three decomposed
// letters with a combining accent are single members).
const char* const kSyllableVowels = "AEIOUÄÅÆÁÀÂĀÃĄĂẢẰẦẨẲẤẬẶẪẮẴËÈÊÉĒĚĘẸẺỀỄẾỂẼĖƏỆẸ́Ẹ̀Ẹ̄ÏÎÍÌĪİỊĨỈĮĲÖÔØÓŐÕŒÒƠỌỎỞỔŌỘỜỢỠỚỐỒỖỌ́Ọ̀Ọ̄ÜÛÚŰŬÙŪŮỦỤŨỬƯŲỰỮỪỨÝŶИУЫЭЮЯΩაეიოუ";

const std::unordered_set<std::string_view>& SyllableVowels() {
  static const std::unordered_set<std::string_view> set = [] {
    std::unordered_set<std::string_view> s;
    std::string_view v(kSyllableVowels);
    TCharWalker w(v);
    size_t a, b;
    uint32_t cp;
    while (w.Next(a, b, cp)) s.insert(v.substr(a, b - a));
    return s;
  }();
  return set;
}

bool IsSyllableCluster(std::string_view P) {
  static const std::array<std::string_view, 12> clusters = {"TH", "SCH", "CH", "PH", "CK", "PF",
                                                            "BR", "PL", "TR", "ST", "GR", "SP"};
  return std::find(clusters.begin(), clusters.end(), P) != clusters.end();
}

bool IsSyllableSeparatorCp(uint32_t Cp) {
  switch (Cp) {
    case '.': case ',': case ';': case ':': case '-': case '_': case '#': case '*': case '+':
    case '~': case '\'': case 0xB4: case '`': case '!': case '"': case 0xA7: case '$': case '%':
    case '&': case '/': case '(': case ')': case '=': case '?': case '\\': case '}': case ']':
    case '[': case '{': case 0xB3: case 0xB2: case 0xB0: case '^': case '>': case '<': case '|':
    case '\r': case '\n': case '\t':
      return true;
    default:
      return false;
  }
}

std::string_view TrimBelow33(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) < 33) --e;
  return S.substr(b, e - b);
}

// Counts pieces of one text by their place in it, without copying the text: the
// pieces in the order of their first occurrence, each with its number (saturating).
// An entry keeps the first 12 bytes of its piece, so that a probe compares the hash,
// then the length and those bytes, and touches the text only for longer pieces.
// Entries are kept in blocks of BlockSize. The text is at most 4 GiB long (the callers
// decline longer ones).
// A counter that Owns its pieces keeps a copy of each (in one block of their bytes) and
// may count the pieces of one text after another (Rebase): a piece met in an earlier text
// is found again.
template <uint32_t BlockSize, bool Owns = false>
class TViewCounterOf {
 public:
  // Slots: the index's first size (a power of two), 0 for one that suits the text's size.
  explicit TViewCounterOf(std::string_view Text, size_t Slots = 0)
      : FBase(Text.data()),
        FEnd(Text.data() + Text.size()),
        FSlots(Slots != 0 ? Slots : InitialSlots(Text.size()), TSlot{0, kEmpty}) {}

  // The pieces counted next lie in Text. An index still at its first size is made for
  // Text's size.
  void Rebase(std::string_view Text) {
    static_assert(Owns);
    FBase = Text.data();
    FEnd = Text.data() + Text.size();
    if (FCount == 0 && FSlots.size() < InitialSlots(Text.size()))
      zelblocks::TBlockVector<TSlot>(InitialSlots(Text.size()), TSlot{0, kEmpty}).swap(FSlots);
  }
  // The bytes of the pieces kept.
  size_t OwnBytes() const { return FOwn.size(); }
  // Each(K, Piece, Count) for the pieces K in [From, To), in the order they were first met;
  // Count may be changed.
  template <class F>
  void ForEach(uint32_t From, uint32_t To, F&& Each) {
    static_assert(Owns);
    for (uint32_t k = From; k < To;) {
      TEntry* block = FBlocks[k / kBlockSize].get();
      const uint32_t end = std::min<uint32_t>(To, (k / kBlockSize + 1) * kBlockSize);
      for (; k < end; ++k) {
        TEntry& e = block[k % kBlockSize];
        Each(k, std::string_view(FOwn.data() + e.Off, e.Len), e.Count);
      }
    }
  }

  // Counts the piece at Off. Pieces are taken in order, a few behind: the lookup of
  // a piece is prepared (its slot, then its entry, fetched ahead) while the ones
  // before it are counted. Finish() counts the rest.
  void Add(size_t Off, size_t Len) {
    if (FPushed - FDone == kAhead) Count(FRing[FDone++ % kAhead]);
    TPending& q = FRing[FPushed % kAhead];
    q.Off = static_cast<uint32_t>(Off);
    q.Len = static_cast<uint32_t>(Len);
    Head(FBase + Off, Len, q.H0, q.H1);
    q.Hash = Hash(FBase + Off, Len, q.H0, q.H1);
    const size_t mask = FSlots.size() - 1;
    __builtin_prefetch(&FSlots[q.Hash & mask]);
    if (FPushed - FDone >= kAhead / 2) {
      const TSlot& s = FSlots[FRing[(FPushed - kAhead / 2) % kAhead].Hash & mask];
      if (s.Entry != kEmpty && s.Entry < FCount) __builtin_prefetch(&EntryAt(s.Entry));
    }
    // Pieces longer than an entry's head are compared in the text, where they were met
    // first: that place is fetched ahead too.
    if (FPushed - FDone >= 3 * kAhead / 4) {
      const TPending& r = FRing[(FPushed - 3 * kAhead / 4) % kAhead];
      const TSlot& s = FSlots[r.Hash & mask];
      if (r.Len > 12 && s.Hash == r.Hash && s.Entry < FCount) __builtin_prefetch(BytesOf(EntryAt(s.Entry)) + 12);
    }
    ++FPushed;
  }
  void Finish() {
    while (FDone < FPushed) Count(FRing[FDone++ % kAhead]);
  }

  // The number of different pieces and their bytes together (after Finish).
  uint32_t Distinct() const { return FCount; }
  uint64_t DistinctBytes() const { return FDistinctBytes; }
  // Frees the lookup index; ForEach still works.
  void DropIndex() { zelblocks::FreeVector(FSlots); }

  // Each(Piece, Count) in the order of first occurrence, giving back the memory of
  // the entries as it goes (after Finish and DropIndex; the counter is empty after it).
  // With ReleaseText the text is the caller's no more: the whole huge pages of the text
  // before the next piece are given back to the system on the way too (it reads as zeros
  // there after), so that the list grows into the room the text leaves.
  template <class F>
  void Drain(F&& Each, bool ReleaseText = false) {
    static_assert(!Owns);
    const char* textKept = FBase;  // the text from here on is still in memory
    for (uint32_t k = 0; k < FCount; ++k) {
      const TEntry& e = EntryAt(k);
      // Pieces come in the order of their places: nothing still to come lies before this one.
      if (ReleaseText && FBase + e.Off >= textKept + zelblocks::kHugePage)
        textKept = zelblocks::ReleasePassedPages(textKept, FBase + e.Off);
      Each(std::string_view(FBase + e.Off, e.Len), e.Count);
      if (k % kBlockSize == kBlockSize - 1) FBlocks[k / kBlockSize].reset();
    }
    FBlocks.clear();
    FCount = 0;
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr uint32_t kBlockSize = BlockSize;
  struct TSlot {
    uint32_t Hash;
    uint32_t Entry;
  };
  struct TEntry {
    uint64_t Head0;  // the first 12 bytes, zero-padded
    uint32_t Head1;
    uint32_t Off;
    uint32_t Len;
    int32_t Count;
  };
  static_assert(sizeof(TEntry) == 24);
  struct TPending {
    uint32_t Off;
    uint32_t Len;
    uint32_t Hash;
    uint32_t H1;
    uint64_t H0;
  };
  static constexpr uint64_t kAhead = 16;
  // Room for about one different piece in 43 bytes of text before the index grows:
  // dictionary text has one in 50 at 10 MB. Growing late would hold the old index beside
  // a new one twice its size (it grows from there, without bound).
  static size_t InitialSlots(size_t TextBytes) {
    size_t n = 1024;
    while (n < TextBytes / 32 && n < (size_t{1} << 21)) n <<= 1;
    return n;
  }
  TEntry& EntryAt(uint32_t K) { return FBlocks[K / kBlockSize][K % kBlockSize]; }
  const char* BytesOf(const TEntry& E) const { return Owns ? FOwn.data() + E.Off : FBase + E.Off; }

  void Count(const TPending& Q) {
    const char* p = FBase + Q.Off;
    const size_t mask = FSlots.size() - 1;
    size_t i = Q.Hash & mask;
    for (;; i = (i + 1) & mask) {
      const TSlot& s = FSlots[i];
      if (s.Entry == kEmpty) break;
      if (s.Hash != Q.Hash) continue;
      TEntry& e = EntryAt(s.Entry);
      if (e.Len == Q.Len && e.Head0 == Q.H0 && e.Head1 == Q.H1 &&
          (Q.Len <= 12 || std::memcmp(BytesOf(e) + 12, p + 12, Q.Len - 12) == 0)) {
        if (e.Count < INT32_MAX) ++e.Count;
        return;
      }
    }
    FSlots[i] = TSlot{Q.Hash, FCount};
    if (FCount % kBlockSize == 0) FBlocks.emplace_back(NewBlock());
    uint32_t off = Q.Off;
    if constexpr (Owns) {
      if (FOwn.size() + Q.Len > UINT32_MAX) throw std::length_error("the words kept exceed 4 GiB");
      off = static_cast<uint32_t>(FOwn.size());
      FOwn.insert(FOwn.end(), p, p + Q.Len);
    }
    EntryAt(FCount) = TEntry{Q.H0, Q.H1, off, Q.Len, 1};
    ++FCount;
    FDistinctBytes += Q.Len;
    if (static_cast<size_t>(FCount) * 4 > FSlots.size() * 3) Grow();  // filled to three quarters at most
  }

  // The first 12 bytes of the piece at P, zero-padded.
  void Head(const char* P, size_t Len, uint64_t& H0, uint32_t& H1) const {
    if (Len >= 12) {
      std::memcpy(&H0, P, 8);
      std::memcpy(&H1, P + 8, 4);
      return;
    }
    if (FEnd - P >= 12) {  // load whole words and clear the bytes beyond the piece
      std::memcpy(&H0, P, 8);
      std::memcpy(&H1, P + 8, 4);
      if (Len < 8) {
        H0 &= Len == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * Len);
        H1 = 0;
      } else {
        H1 &= Len == 8 ? 0 : ~uint32_t{0} >> (32 - 8 * (Len - 8));
      }
      return;
    }
    unsigned char b[12] = {};
    std::memcpy(b, P, Len);
    std::memcpy(&H0, b, 8);
    std::memcpy(&H1, b + 8, 4);
  }
  static uint32_t Hash(const char* P, size_t Len, uint64_t H0, uint32_t H1) {
    uint64_t x = H0 * 0x9E3779B97F4A7C15ull ^ (H1 + Len) * 0xC2B2AE3D27D4EB4Full;
    if (Len > 12) x ^= MurmurHash2(std::string_view(P + 12, Len - 12));
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return static_cast<uint32_t>(x);
  }
  void Grow() {
    zelblocks::TBlockVector<TSlot> slots(FSlots.size() * 2, TSlot{0, kEmpty});
    const size_t mask = slots.size() - 1;
    for (const TSlot& s : FSlots) {
      if (s.Entry == kEmpty) continue;
      size_t i = s.Hash & mask;
      while (slots[i].Entry != kEmpty) i = (i + 1) & mask;
      slots[i] = s;
    }
    FSlots.swap(slots);
  }
  const char* FBase;
  const char* FEnd;
  zelblocks::TBlockVector<TSlot> FSlots;
  // A block of entries that fills one huge page is mapped on a huge-page boundary and
  // asked to be backed by one: it is first touched with one page fault, not 512, and
  // given back to the system when it is freed. Smaller blocks come from the heap.
  static constexpr size_t kBlockBytes = sizeof(TEntry) * kBlockSize;
  static constexpr bool kHugeBlocks = kBlockBytes >= zelblocks::kMapFrom;
  struct TFreeBlock {
    void operator()(TEntry* P) const {
      if constexpr (kHugeBlocks)
        zelblocks::UnmapBlock(P, kBlockBytes);
      else
        std::free(P);
    }
  };
  using TBlock = std::unique_ptr<TEntry[], TFreeBlock>;
  static TBlock NewBlock() {
    if constexpr (kHugeBlocks) return TBlock(static_cast<TEntry*>(zelblocks::MapBlock(kBlockBytes)));
    void* p = std::malloc(kBlockBytes);
    if (!p) throw std::bad_alloc();
    return TBlock(static_cast<TEntry*>(p));
  }
  std::vector<TBlock> FBlocks;
  zelblocks::TBlockVector<char> FOwn;  // the pieces' bytes, where the counter Owns them
  uint32_t FCount = 0;
  uint64_t FDistinctBytes = 0;
  TPending FRing[kAhead];
  uint64_t FPushed = 0, FDone = 0;
};

// The words of a long text fill blocks of one huge page each (2 MiB of 24-byte entries).
using TViewCounter = TViewCounterOf<87381>;
// Letter groups are few: small blocks, so that a slice of a text counted on a thread
// of its own does not fault in a whole huge page for its handful of entries.
using TLetterGroupCounter = TViewCounterOf<1024>;

// What a fold makes of single code points, cached for the Basic Multilingual Plane.
// Info.Ok is false where the fold is not usable while walking (it gives nothing, a
// malformed sequence or a code point 0); Info.Delta is the change in bytes.
class TFoldedCodePoints {
 public:
  struct TInfo {
    bool Known = false;
    bool Ok = false;
    bool Word = false;     // every folded code point belongs to a word (else none does)
    bool BadWord = false;  // one of them makes a word bad
    bool Single = false;   // one code point, combining exactly when the original is
    bool Counts = false;   // as a letter-group character of its own: CharCounts of the fold
    int8_t Delta = 0;
    uint8_t FoldLen = 0;   // the bytes of the fold (when Ok), kLongFold: more than Fold holds
    char Fold[8] = {};
  };
  static constexpr uint8_t kLongFold = UINT8_MAX;

  TFoldedCodePoints(const TCountFold& Fold, const std::string& Exclude, const std::string& Only,
                    bool CountBlanks)
      : FFold(Fold), FExclude(Exclude), FOnly(Only), FCountBlanks(CountBlanks) {}

  const TInfo& Of(uint32_t Cp) {
    if (Cp < 0x10000) {
      TInfo& i = PageOf(Cp >> 8)[Cp & 0xFF];
      if (!i.Known) i = Compute(Cp);
      return i;
    }
    FLarge = Compute(Cp);
    return FLarge;
  }

  std::string FoldOf(std::string_view S) const { return FFold(S); }

  // The cached code points Hi * 256 .. Hi * 256 + 255 (not all known yet).
  TInfo* PageOf(uint32_t Hi) {
    std::unique_ptr<TInfo[]>& page = FCache[Hi];
    if (!page) page = std::make_unique<TInfo[]>(256);
    return page.get();
  }

  // Appends the fold of Piece to Out: code point by code point, from what the walk found
  // (Piece is a word of the walked text, its code points all known and foldable).
  void AppendFold(std::string_view Piece, std::string& Out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Piece.data());
    const unsigned char* e = p + Piece.size();
    size_t used = Out.size();
    Out.resize(used + Piece.size() + sizeof(TInfo::Fold));
    const TInfo* low = PageOf(0);
    while (p < e) {
      uint32_t cp;
      int len;
      if (*p < 0x80) {
        cp = *p;
        len = 1;
      } else {
        len = DecodeUTF8At(p, e, cp);
      }
      const TInfo& i = cp < 0x80 && low[cp].Known ? low[cp] : Of(cp);
      if (i.FoldLen == kLongFold) {
        Out.resize(used);
        Out += FFold(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(len)));
        used = Out.size();
        Out.resize(used + static_cast<size_t>(e - p) + sizeof(TInfo::Fold));
      } else {
        // (A fold longer than its code point may use up the room: as much again as the
        // rest of the piece is added then, not the whole text doubled.)
        if (Out.size() - used < sizeof(TInfo::Fold)) Out.resize(used + sizeof(TInfo::Fold) + static_cast<size_t>(e - p));
        std::memcpy(Out.data() + used, i.Fold, sizeof(TInfo::Fold));
        used += i.FoldLen;
      }
      p += len;
    }
    Out.resize(used);
  }
  const std::string& Exclude() const { return FExclude; }
  const std::string& Only() const { return FOnly; }
  bool CountBlanks() const { return FCountBlanks; }

 private:
  TInfo Compute(uint32_t Cp) const {
    TInfo r;
    r.Known = true;
    std::string one;
    AppendUTF8(one, Cp);
    const std::string f = FFold(one);
    const int64_t delta = static_cast<int64_t>(f.size()) - static_cast<int64_t>(one.size());
    if (f.empty() || delta < -100 || delta > 100) return r;
    r.Delta = static_cast<int8_t>(delta);
    if (f.size() <= sizeof(r.Fold)) {
      r.FoldLen = static_cast<uint8_t>(f.size());
      std::memcpy(r.Fold, f.data(), f.size());
    } else {
      r.FoldLen = kLongFold;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(f.data());
    const unsigned char* e = p + f.size();
    int cps = 0, words = 0;
    uint32_t first = 0;
    std::string ch;
    while (p < e) {
      uint32_t c;
      int len = DecodeUTF8At(p, e, c);
      if ((len == 1 && c >= 0x80) || c == 0) return r;
      if (cps == 0) first = c;
      ++cps;
      if (IsLetterCp(c) || IsCombiningMarkCp(c)) {
        ++words;
        ch.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
        if ((!FExclude.empty() && FExclude.find(ch) != std::string::npos) ||
            (!FOnly.empty() && FOnly.find(ch) == std::string::npos))
          r.BadWord = true;
      }
      p += len;
    }
    r.Ok = true;
    r.Word = words > 0;
    if (words != 0 && words != cps) r.Ok = false;  // the fold would split a word
    r.Single = cps == 1 && IsCombiningMarkCp(first) == IsCombiningMarkCp(Cp);
    r.Counts = CharCounts(f, first, FExclude, FOnly, FCountBlanks);
    return r;
  }

  const TCountFold& FFold;
  const std::string& FExclude;
  const std::string& FOnly;
  bool FCountBlanks;
  // In pages of 256 code points, made as the text needs them.
  std::array<std::unique_ptr<TInfo[]>, 256> FCache;
  TInfo FLarge;
};

// Decodes the code point at P for the folded counts: false for a byte that begins
// no well-formed sequence or a code point 0.
inline bool DecodeForFold(const unsigned char* P, const unsigned char* End, uint32_t& Cp, int& Len) {
  if (*P < 0x80) {
    Cp = *P;
    Len = 1;
    return Cp != 0;
  }
  Len = DecodeUTF8At(P, End, Cp);
  return Len > 1;
}

}  // namespace

// ---------------------------------------------------------------- letter groups

int64_t CombinedLetterGroupCount(int64_t ListCount, int32_t N) {
  if (N <= 1) return ListCount;
  if (N == 2) return ListCount * ListCount;
  if (N == 3) {
    if (ListCount > 2'000'000) return INT64_MAX;
    return ListCount * ListCount * ListCount;
  }
  return 0;
}

std::unique_ptr<TStrArrayObj> CombineLetterGroups(const TStrArrayObj& List, int32_t N) {
  auto out = std::make_unique<TStrArrayObj>();
  const auto& l = List.Items;
  if (N <= 1) {
    out->Items = l;
    return out;
  }
  if (N >= 4 || CombinedLetterGroupCount(static_cast<int64_t>(l.size()), N) > kMaxCombinedLetterGroups)
    return out;
  out->Items.reserve(static_cast<size_t>(CombinedLetterGroupCount(static_cast<int64_t>(l.size()), N)));
  for (const auto& a : l)
    for (const auto& b : l) {
      if (N == 2) {
        out->Items.push_back(a + b);
      } else {
        for (const auto& c : l) out->Items.push_back(a + b + c);
      }
    }
  return out;
}

std::unique_ptr<TStrArrayObj> LetterGroupsOfText(std::string_view Text, int32_t N) {
  auto chars = std::make_unique<TStrArrayObj>();
  chars->AddCharacters(Text);
  if (N == 1) return chars;
  return CombineLetterGroups(*chars, N);
}

std::unique_ptr<TIntStrArrayObj> CountLetterGroups(std::string_view Text, int32_t N,
                                                   const std::string& Exclude,
                                                   const std::string& Only, bool CountBlanks,
                                                   bool AddAll) {
  // A long well-formed text is counted on several threads, as the folded count does
  // with a fold that changes nothing.
  if (N > 0 && Text.size() >= 2 * TCountSlicing{}.MinSliceBytes) {
    const TCountFold same = [](std::string_view S) { return std::string(S); };
    if (auto r = CountLetterGroupsFolded(Text, N, same, Exclude, Only, CountBlanks, AddAll)) return r;
  }
  auto result = std::make_unique<TIntStrArrayObj>(LetterGroupBuckets(Text.size(), N));
  if (AddAll && !Only.empty()) result->AddStrArrayObj(0, *LetterGroupsOfText(Only, N));
  CountGroups(Text, N, Exclude, Only, CountBlanks, false, *result);
  return result;
}

std::unique_ptr<TIntStrArrayObj> CountLetterGroupsAtPositions(std::string_view Text, int32_t N,
                                                              const std::string& Exclude,
                                                              const std::string& Only,
                                                              bool CountBlanks) {
  auto result = std::make_unique<TIntStrArrayObj>(LetterGroupBuckets(Text.size(), N));
  CountGroups(Text, N, Exclude, Only, CountBlanks, true, *result);
  return result;
}

namespace {

// Letter groups have few different pieces (a text's letters, or its pairs and triples
// of them): their counters start with a small index and grow it as they need.
constexpr size_t kLetterGroupSlots = 4096;

// The groups of one slice of a text, counted by their place in the text (unfolded).
// Single letters of one code point of the Basic Multilingual Plane, the most of what a
// letter count meets, are tallied in a table by code point; everything else by its bytes.
class TLetterGroupTally {
 public:
  explicit TLetterGroupTally(std::string_view Text) : FText(Text), FRaw(Text, kLetterGroupSlots) {}

  struct TSlot {
    uint64_t Count = 0;
    size_t First = 0;  // where it occurs first
  };
  // The slots of the code points 0-255.
  TSlot* Low() { return PageOf(0); }
  void AddSingle(uint32_t Cp, size_t Off) {
    TSlot& s = PageOf(Cp >> 8)[Cp & 0xFF];
    if (s.Count++ == 0) s.First = Off;
  }
  void Add(size_t Off, size_t Len) { FRaw.Add(Off, Len); }

  // The single letters are tallied whatever they are; here they are judged: false when
  // the fold of one of them cannot be had while walking, else FoldedDelta grows by what
  // the fold adds to them and those that do not count are dropped.
  bool JudgeSingles(TFoldedCodePoints& Folded, int64_t& FoldedDelta) {
    for (uint32_t hi = 0; hi < FPages.size(); ++hi) {
      if (!FPages[hi]) continue;
      for (uint32_t lo = 0; lo < 256; ++lo) {
        TSlot& sl = FPages[hi][lo];
        if (sl.Count == 0) continue;
        const TFoldedCodePoints::TInfo& in = Folded.Of(hi << 8 | lo);
        if (!in.Ok || !in.Single) return false;
        FoldedDelta += static_cast<int64_t>(sl.Count) * in.Delta;
        if (!in.Counts) sl.Count = 0;
      }
    }
    return true;
  }

  // Each(Piece, Count) for every piece counted, in the order of first occurrence (the
  // tally is empty afterwards).
  template <class F>
  void Drain(F&& Each) {
    FRaw.Finish();
    FRaw.DropIndex();
    struct TPiece {
      size_t Off;
      size_t Len;
      int32_t Count;
    };
    std::vector<TPiece> pieces;
    for (uint32_t hi = 0; hi < FPages.size(); ++hi) {
      if (!FPages[hi]) continue;
      for (uint32_t lo = 0; lo < 256; ++lo) {
        const TSlot& sl = FPages[hi][lo];
        const uint32_t cp = hi << 8 | lo;
        if (sl.Count != 0)
          pieces.push_back({sl.First, size_t{cp < 0x80 ? 1u : cp < 0x800 ? 2u : 3u},
                            static_cast<int32_t>(std::min<uint64_t>(sl.Count, INT32_MAX))});
      }
      FPages[hi].reset();
    }
    FRaw.Drain([&](std::string_view Piece, int32_t Count) {
      pieces.push_back({static_cast<size_t>(Piece.data() - FText.data()), Piece.size(), Count});
    });
    std::sort(pieces.begin(), pieces.end(), [](const TPiece& A, const TPiece& B) { return A.Off < B.Off; });
    for (const TPiece& p : pieces) Each(FText.substr(p.Off, p.Len), p.Count);
  }

 private:
  TSlot* PageOf(uint32_t Hi) {
    std::unique_ptr<TSlot[]>& page = FPages[Hi];
    if (!page) page = std::make_unique<TSlot[]>(256);
    return page.get();
  }
  std::string_view FText;
  TLetterGroupCounter FRaw;
  std::array<std::unique_ptr<TSlot[]>, 256> FPages;
};

// Whether a UTF-8 sequence that begins with Lead can be a combining mark (U+0300-036F,
// U+1AB0-1AFF, U+1DC0-1DFF, U+20D0-20FF, U+2DE0-2DFF, U+3099-309A, U+FE20-FE2F).
inline bool MayBeCombiningMark(unsigned char Lead) {
  return (Lead & 0xFE) == 0xCC || Lead - 0xE1u < 3u || Lead == 0xEF;
}

// Walks the characters of Text that begin in [Begin, End) and adds to Tally each group
// of N valid characters that begins there; a group may end up to N - 1 characters
// behind End. Begin must be where a character begins. FoldedDelta grows by what the
// fold adds to the characters that begin in the range. False where the fold cannot be
// had while walking (see CountLetterGroupsFolded).
bool WalkLetterGroupsFolded(std::string_view Text, size_t Begin, size_t End, int32_t N,
                            TFoldedCodePoints& Folded, TLetterGroupTally& Tally, int64_t& FoldedDelta) {
  int64_t foldedDelta = 0;  // kept here: FoldedDelta may share a cache line with other threads' sums
  const unsigned char* b = reinterpret_cast<const unsigned char*>(Text.data());
  const unsigned char* e = b + Text.size();
  const unsigned char* p = b + Begin;
  const unsigned char* stop = b + End;
  std::vector<size_t> ring(static_cast<size_t>(N), 0);  // starts of the last N valid characters
  int64_t run = 0;
  int32_t behind = 0;  // characters walked from End on
  TLetterGroupTally::TSlot* low = Tally.Low();
  while (p < e) {
    const unsigned char* start = p;
    if (start >= stop && (run == 0 || ++behind >= N)) break;  // no group that begins before End goes on
    if (N == 1) {
      // Letters of one code point of one or two bytes with no combining mark behind
      // them are tallied as they come and judged at the end.
      const unsigned c = *p;
      if (c - 1u < 0x7Fu && (p + 1 == e || !MayBeCombiningMark(p[1]))) {
        TLetterGroupTally::TSlot& sl = low[c];
        if (sl.Count++ == 0) sl.First = static_cast<size_t>(p - b);
        ++p;
        continue;
      }
      if (c - 0xC2u < 0x1Eu && (c & 0xFE) != 0xCC && e - p >= 2 && (p[1] & 0xC0) == 0x80 &&
          (e - p == 2 || !MayBeCombiningMark(p[2]))) {
        Tally.AddSingle((c & 0x1Fu) << 6 | (p[1] & 0x3Fu), static_cast<size_t>(p - b));
        p += 2;
        continue;
      }
    }
    uint32_t cp;
    int len;
    if (!DecodeForFold(p, e, cp, len)) return false;
    p += len;
    int64_t delta = 0;
    bool marks = false;
    while (p < e && MayBeCombiningMark(*p)) {
      uint32_t m;
      int mlen;
      if (!DecodeForFold(p, e, m, mlen)) return false;
      if (!IsCombiningMarkCp(m)) break;
      const TFoldedCodePoints::TInfo& mi = Folded.Of(m);
      if (!mi.Ok || !mi.Single) return false;
      delta += mi.Delta;
      marks = true;
      p += mlen;
    }
    if (N == 1 && !marks && cp < 0x10000) {
      Tally.AddSingle(cp, static_cast<size_t>(start - b));
      continue;
    }
    const TFoldedCodePoints::TInfo& first = Folded.Of(cp);
    if (!first.Ok || !first.Single) return false;
    delta += first.Delta;
    bool valid = first.Counts;
    if (start < stop) foldedDelta += delta;
    if (marks || cp >= 0x10000) {  // not cached: judge the folded character itself
      const std::string f =
          Folded.FoldOf(std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start)));
      uint32_t fc;
      DecodeUTF8At(reinterpret_cast<const unsigned char*>(f.data()),
                   reinterpret_cast<const unsigned char*>(f.data()) + f.size(), fc);
      valid = CharCounts(f, fc, Folded.Exclude(), Folded.Only(), Folded.CountBlanks());
    }
    if (!valid) {
      run = 0;
      continue;
    }
    const size_t s = static_cast<size_t>(start - b);
    if (N == 1) {
      Tally.Add(s, static_cast<size_t>(p - start));
      continue;
    }
    ring[static_cast<size_t>(run % N)] = s;
    ++run;
    if (run < N) continue;
    const size_t gs = ring[static_cast<size_t>((run - N) % N)];
    Tally.Add(gs, static_cast<size_t>(p - b) - gs);
  }
  if (N == 1 && !Tally.JudgeSingles(Folded, foldedDelta)) return false;
  FoldedDelta += foldedDelta;
  return true;
}

// The first place from Pos on where a character of the walk begins: no continuation
// byte and no combining mark (which belongs to the character before it).
size_t NextCharacterStart(std::string_view Text, size_t Pos) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(Text.data());
  const unsigned char* e = b + Text.size();
  while (Pos < Text.size()) {
    const unsigned char c = b[Pos];
    if ((c & 0xC0) == 0x80) {
      ++Pos;
      continue;
    }
    if (c >= 0xCC) {
      uint32_t cp;
      const int len = DecodeUTF8At(b + Pos, e, cp);
      if (len > 1 && IsCombiningMarkCp(cp)) {
        Pos += static_cast<size_t>(len);
        continue;
      }
    }
    return Pos;
  }
  return Text.size();
}

// Where the slices of Text begin, with Text's size last: a single slice [0, size)
// for texts too short to share.
std::vector<size_t> LetterGroupSlices(std::string_view Text, const TCountSlicing& Slicing) {
  const size_t threads = Slicing.MaxThreads != 0 ? Slicing.MaxThreads : ParallelThreadCount();
  const size_t slices = std::min(threads, Text.size() / std::max<size_t>(Slicing.MinSliceBytes, 1));
  std::vector<size_t> cuts{0};
  for (size_t k = 1; k < slices; ++k) {
    const size_t c = NextCharacterStart(Text, std::max(Text.size() / slices * k, cuts.back()));
    if (c > cuts.back() && c < Text.size()) cuts.push_back(c);
  }
  cuts.push_back(Text.size());
  return cuts;
}

}  // namespace

std::unique_ptr<TIntStrArrayObj> CountLetterGroupsFolded(std::string_view Text, int32_t N,
                                                         const TCountFold& Fold,
                                                         const std::string& Exclude,
                                                         const std::string& Only,
                                                         bool CountBlanks, bool AddAll,
                                                         const TCountSlicing& Slicing) {
  if (Text.size() > UINT32_MAX) return nullptr;
  const std::vector<size_t> cuts = N > 0 ? LetterGroupSlices(Text, Slicing) : std::vector<size_t>{0, 0};
  const size_t slices = cuts.size() - 1;
  int64_t foldedSize = static_cast<int64_t>(Text.size());
  std::unique_ptr<TIntStrArrayObj> result;
  auto newResult = [&] {
    result = std::make_unique<TIntStrArrayObj>(LetterGroupBuckets(static_cast<size_t>(foldedSize), N));
    if (AddAll && !Only.empty()) result->AddStrArrayObj(0, *LetterGroupsOfText(Only, N));
  };
  if (slices <= 1) {
    TFoldedCodePoints folded(Fold, Exclude, Only, CountBlanks);
    TLetterGroupTally tally(Text);
    if (N > 0 && !WalkLetterGroupsFolded(Text, 0, Text.size(), N, folded, tally, foldedSize)) return nullptr;
    newResult();
    tally.Drain([&](std::string_view Piece, int32_t Count) { result->AddOrIncrement(Fold(Piece), Count); });
    return result;
  }
  // Each slice counts the groups that begin in it, folded, in the order of their first
  // occurrence there; merged in text order, every group comes where its first
  // occurrence in the whole text puts it.
  struct TSlice {
    std::unique_ptr<TIntStrArrayObj> Groups;
    int64_t FoldedDelta = 0;
  };
  std::vector<TSlice> part(slices);
  std::atomic<bool> declined{false};
  ParallelFor(
      slices, 1,
      [&](size_t Begin, size_t End) {
        for (size_t k = Begin; k < End && !declined.load(std::memory_order_relaxed); ++k) {
          TFoldedCodePoints folded(Fold, Exclude, Only, CountBlanks);
          TLetterGroupTally tally(Text);
          if (!WalkLetterGroupsFolded(Text, cuts[k], cuts[k + 1], N, folded, tally, part[k].FoldedDelta)) {
            declined.store(true, std::memory_order_relaxed);
            return;
          }
          // A slice's list is only merged: a small index that grows as it needs.
          auto groups = std::make_unique<TIntStrArrayObj>(LetterGroupBuckets(SIZE_MAX, 1));
          tally.Drain([&](std::string_view Piece, int32_t Count) { groups->AddOrIncrement(Fold(Piece), Count); });
          part[k].Groups = std::move(groups);
        }
      },
      static_cast<unsigned>(slices));
  if (declined.load()) return nullptr;
  for (const TSlice& sl : part) foldedSize += sl.FoldedDelta;
  newResult();
  for (const TSlice& sl : part) result->Merge(*sl.Groups);
  return result;
}

// ---------------------------------------------------------------- words

std::unique_ptr<TIntStrArrayObj> CountWords(std::string_view Text, const std::string& Exclude,
                                            const std::string& Only) {
  auto result = std::make_unique<TIntStrArrayObj>(WordBuckets(Text.size()));
  if (Text.empty()) return result;
  std::string storage;
  std::string_view t = PrepareText(Text, storage);
  // Per code point: bit 1 = belongs to a word, bit 2 = makes the word bad; 0 = not yet known.
  std::vector<uint8_t> cache(0x10000, 0);
  std::string chbuf;
  auto classify = [&](uint32_t cp) -> uint8_t {
    uint8_t v = 4;
    if (IsLetterCp(cp) || IsCombiningMarkCp(cp)) {
      v |= 1;
      chbuf.clear();
      AppendUTF8(chbuf, cp);
      if ((!Exclude.empty() && Exclude.find(chbuf) != std::string::npos) ||
          (!Only.empty() && Only.find(chbuf) == std::string::npos))
        v |= 2;
    }
    return v;
  };
  const unsigned char* b = reinterpret_cast<const unsigned char*>(t.data());
  const unsigned char* e = b + t.size();
  const unsigned char* p = b;
  const unsigned char* wordStart = nullptr;
  bool bad = false;
  auto endWord = [&](const unsigned char* at) {
    if (wordStart && !bad)
      result->AddOrIncrement(std::string_view(reinterpret_cast<const char*>(wordStart),
                                              static_cast<size_t>(at - wordStart)),
                             1);
    wordStart = nullptr;
    bad = false;
  };
  while (p < e) {
    const unsigned char* here = p;
    uint32_t cp;
    if (*p < 0x80) {
      cp = *p++;
    } else {
      p += DecodeUTF8At(p, e, cp);
    }
    uint8_t v;
    if (cp < 0x10000) {
      v = cache[cp];
      if (v == 0) v = cache[cp] = classify(cp);
    } else {
      v = classify(cp);
    }
    if (v & 1) {
      if (!wordStart) wordStart = here;
      if (v & 2) bad = true;
    } else {
      endWord(here);
    }
  }
  endWord(e);
  return result;
}

namespace {

// The words of Text counted by their place in it, with the size Text has once
// folded; false where the walk cannot fold (see CountWordsFolded).
template <class TCounter>
bool WalkWordsFolded(std::string_view Text, TFoldedCodePoints& folded, TCounter& Raw, int64_t& FoldedSize) {
  if (Text.size() > UINT32_MAX) return false;
  FoldedSize = static_cast<int64_t>(Text.size());
  // What each code point is to the walk, in bits: usable, belongs to a word, makes it bad.
  constexpr uint8_t kOk = 1, kWord = 2, kBad = 4;
  auto classOf = [](const TFoldedCodePoints::TInfo& I) -> uint8_t {
    return static_cast<uint8_t>((I.Ok ? kOk : 0) | (I.Word ? kWord : 0) | (I.BadWord ? kBad : 0));
  };
  // ASCII, the most of most texts, from a table of its own (the code point 0 stops the walk).
  uint8_t asciiClass[128] = {};
  int8_t asciiDelta[128] = {};
  for (uint32_t c = 1; c < 128; ++c) {
    asciiClass[c] = classOf(folded.Of(c));
    asciiDelta[c] = folded.Of(c).Delta;
  }
  const unsigned char* b = reinterpret_cast<const unsigned char*>(Text.data());
  const unsigned char* e = b + Text.size();
  const unsigned char* p = b;
  const unsigned char* wordStart = nullptr;
  bool bad = false;
  int64_t delta = 0;
  while (p < e) {
    const unsigned char* here = p;
    uint8_t k;
    if (*p < 0x80) {
      k = asciiClass[*p];
      delta += asciiDelta[*p];
      ++p;
    } else {
      uint32_t cp;
      const int len = DecodeUTF8At(p, e, cp);
      if (len == 1 || cp == 0) return false;
      p += len;
      const TFoldedCodePoints::TInfo& i = folded.Of(cp);
      k = classOf(i);
      delta += i.Delta;
    }
    if (!(k & kOk)) return false;
    if (k & kWord) {
      if (!wordStart) wordStart = here;
      if (k & kBad) bad = true;
    } else {
      if (wordStart && !bad) Raw.Add(static_cast<size_t>(wordStart - b), static_cast<size_t>(here - wordStart));
      wordStart = nullptr;
      bad = false;
    }
  }
  FoldedSize += delta;
  if (wordStart && !bad) Raw.Add(static_cast<size_t>(wordStart - b), static_cast<size_t>(e - wordStart));
  Raw.Finish();
  return true;
}

}  // namespace

std::unique_ptr<TIntStrArrayObj> CountWordsFolded(std::string_view Text, const TCountFold& Fold,
                                                  const std::string& Exclude, const std::string& Only,
                                                  bool ReleaseText) {
  TViewCounter raw(Text);
  TFoldedCodePoints folded(Fold, Exclude, Only, false);
  int64_t foldedSize = 0;
  if (!WalkWordsFolded(Text, folded, raw, foldedSize)) return nullptr;
  raw.DropIndex();
  auto result = std::make_unique<TIntStrArrayObj>(WordBuckets(static_cast<size_t>(foldedSize)));
  // Folding seldom changes a word's length: an eighth more room for the texts is plenty.
  result->Reserve(static_cast<int32_t>(raw.Distinct()), raw.DistinctBytes() + raw.DistinctBytes() / 8);
  TIntStrArrayObj::TAddStream add(*result);
  raw.Drain(
      [&](std::string_view Piece, int32_t Count) {
        folded.AppendFold(Piece, add.Next());
        add.Push(Count);
      },
      ReleaseText);
  add.Finish();
  return result;
}

namespace {

// Room in Batch for Texts more texts of TextBytes bytes before folding, taken in one go (in
// huge pages: each small page would cost a fault of its own). (A batch takes up to 4 GiB:
// folding may make a text up to three times longer, and each has a record of eight bytes.)
void ReserveBatch(TIntStrArrayObj::TCountedTexts& Batch, size_t TextBytes, size_t Texts) {
  ReserveLargeString(Batch.Records, TextBytes + TextBytes / 8 + 8 * Texts + 64, true);
}

// Piece folded into Batch as one more record.
void AddFolded(TIntStrArrayObj::TCountedTexts& Batch, TFoldedCodePoints& Folded, std::string_view Piece, int32_t Count) {
  const size_t start = Batch.Open(Count);
  Folded.AppendFold(Piece, Batch.Records);
  Batch.Close(start);
}

// Folded words merged into a sorted list in one pass where it can be; otherwise added one
// by one and the list sorted (then false).
bool MergeFoldedSorted(TIntStrArrayObj::TCountedTexts& Batch, TIntStrArrayObj& Into,
                       zelblocks::TBlockVector<uint32_t>* Places = nullptr,
                       zelblocks::TBlockVector<uint32_t>* NewPos = nullptr) {
  if (Into.MergeSortedAsc(Batch, Places, NewPos)) return true;
  TIntStrArrayObj::TAddStream add(Into);
  for (size_t at = 0; at < Batch.Records.size();) {
    int32_t count;
    uint32_t len;
    std::memcpy(&count, Batch.Records.data() + at, 4);
    std::memcpy(&len, Batch.Records.data() + at + 4, 4);
    add.Next().assign(Batch.Records, at + 8, len);
    add.Push(count);
    at += 8 + len;
  }
  add.Finish();
  Into.SortByStrAsc();
  return false;
}

}  // namespace

// The words met by the counts so far as they stood in their texts (the walk's pieces,
// before folding), each with the place of its folded form's item in the list the counts
// went into. A word met again adds its count to that item straight away; only the words
// new to the counts are folded and looked for in the list.
struct TKeptWords::TState {
  std::string Key;  // the fold, the excluded and the only characters the words were counted with
  TViewCounterOf<87381, true> Raw{std::string_view()};
  zelblocks::TBlockVector<uint32_t> ItemOf;
  TIntStrArrayObj::TCountedTexts Batch;  // the new words of a count, folded
  const TIntStrArrayObj* List = nullptr;
  uint64_t Layout = 0;  // the list's layout when the words were last merged into it
};

TKeptWords::TKeptWords() = default;
TKeptWords::~TKeptWords() = default;
TKeptWords::TKeptWords(TKeptWords&&) noexcept = default;
TKeptWords& TKeptWords::operator=(TKeptWords&&) noexcept = default;
void TKeptWords::Clear() { F.reset(); }

bool CountWordsFoldedInto(std::string_view Text, const TCountFold& Fold, const std::string& Exclude,
                          const std::string& Only, TIntStrArrayObj& Into, bool SortAsc, TKeptWords* Kept,
                          std::string_view FoldKey) {
  if (Kept && SortAsc) {
    std::string key(FoldKey);
    key.append(1, '\0').append(Exclude).append(1, '\0').append(Only);
    // The words kept serve where they were counted alike and the list is as they left it.
    std::unique_ptr<TKeptWords::TState> st = std::move(Kept->F);  // given back when all went well
    if (!st || st->Key != key || st->List != &Into || st->Layout != Into.Layout() ||
        st->Raw.OwnBytes() + Text.size() > UINT32_MAX / 2) {
      st = std::make_unique<TKeptWords::TState>();
      st->Key = std::move(key);
    }
    TKeptWords::TState& s = *st;
    s.Raw.Rebase(Text);
    const uint32_t known = s.Raw.Distinct();
    const size_t knownBytes = s.Raw.OwnBytes();
    TFoldedCodePoints folded(Fold, Exclude, Only, false);
    int64_t foldedSize = 0;
    if (!WalkWordsFolded(Text, folded, s.Raw, foldedSize)) return false;
    const uint32_t all = s.Raw.Distinct();
    // Words met before add to their items (which are where the last merge put them).
    // The items of the words met are fetched a few words ahead of their counts.
    {
      constexpr uint32_t kAhead = 16;
      struct TAdd {
        uint32_t Pos;
        int32_t Count;
      } ring[kAhead];
      uint32_t pushed = 0, done = 0;
      s.Raw.ForEach(0, known, [&](uint32_t K, std::string_view, int32_t& Count) {
        if (Count == 0) return;
        if (pushed - done == kAhead) {
          const TAdd& a = ring[done++ % kAhead];
          Into.IncrementAt(static_cast<int32_t>(a.Pos), a.Count);
        }
        Into.PrefetchAt(s.ItemOf[K]);
        ring[pushed++ % kAhead] = TAdd{s.ItemOf[K], Count};
        Count = 0;
      });
      for (; done < pushed; ++done) Into.IncrementAt(static_cast<int32_t>(ring[done % kAhead].Pos), ring[done % kAhead].Count);
    }
    // New words are folded and merged in.
    // (The batch's room is kept from one count to the next: it is in memory already.)
    TIntStrArrayObj::TCountedTexts& batch = s.Batch;
    batch.Records.clear();
    batch.Count = 0;
    ReserveBatch(batch, s.Raw.OwnBytes() - knownBytes, all - known);  // the new words' bytes were kept last
    s.Raw.ForEach(known, all, [&](uint32_t, std::string_view Piece, int32_t& Count) {
      AddFolded(batch, folded, Piece, Count);
      Count = 0;
    });
    zelblocks::TBlockVector<uint32_t> places, newPos;
    if (!MergeFoldedSorted(batch, Into, &places, &newPos)) return true;  // sorted afresh: kept words start again
    if (!newPos.empty())
      for (uint32_t k = 0; k < known; ++k) s.ItemOf[k] = newPos[s.ItemOf[k]];
    s.ItemOf.resize(all);
    for (uint32_t k = known; k < all; ++k) s.ItemOf[k] = places[k - known];
    s.List = &Into;
    s.Layout = Into.Layout();
    Kept->F = std::move(st);
    return true;
  }
  TViewCounter raw(Text);
  TFoldedCodePoints folded(Fold, Exclude, Only, false);
  int64_t foldedSize = 0;
  if (!WalkWordsFolded(Text, folded, raw, foldedSize)) return false;
  raw.DropIndex();
  if (SortAsc && raw.DistinctBytes() < UINT32_MAX / 12) {
    // The words folded into one batch, merged into the sorted list in one pass; where
    // that cannot be, they are added one by one and the list sorted.
    TIntStrArrayObj::TCountedTexts batch;
    ReserveBatch(batch, raw.DistinctBytes(), raw.Distinct());
    raw.Drain([&](std::string_view Piece, int32_t Count) { AddFolded(batch, folded, Piece, Count); });
    MergeFoldedSorted(batch, Into);
    return true;
  }
  TIntStrArrayObj::TAddStream add(Into);
  raw.Drain([&](std::string_view Piece, int32_t Count) {
    folded.AppendFold(Piece, add.Next());
    add.Push(Count);
  });
  add.Finish();
  if (SortAsc) Into.SortByStrAsc();
  return true;
}

// ---------------------------------------------------------------- syllables

std::unique_ptr<TIntStrArrayObj> CountSyllables(std::string_view Text) {
  auto result = std::make_unique<TIntStrArrayObj>(WordBuckets(Text.size()));
  if (Text.empty()) return result;
  std::string storage;
  std::string_view prepared = PrepareText(Text, storage);
  // Separators become blanks.
  std::string blanked;
  blanked.reserve(prepared.size());
  {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(prepared.data());
    const unsigned char* e = p + prepared.size();
    while (p < e) {
      uint32_t cp;
      int len = (*p < 0x80) ? (cp = *p, 1) : DecodeUTF8At(p, e, cp);
      if (IsSyllableSeparatorCp(cp))
        blanked.push_back(' ');
      else
        blanked.append(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
      p += len;
    }
  }
  const std::string upper = UpperUTF8(blanked);
  std::string_view t(upper);
  const auto& vowels = SyllableVowels();
  auto isV = [&](std::string_view c) { return !c.empty() && vowels.count(c) > 0; };

  // Characters are streamed; c[k-2] .. c[k+1] are kept in a ring of four.
  std::array<std::pair<size_t, size_t>, 4> ring{};
  auto ch = [&](int64_t idx) -> std::string_view {
    const auto& r = ring[static_cast<size_t>(idx & 3)];
    return t.substr(r.first, r.second - r.first);
  };
  auto startOf = [&](int64_t idx) -> size_t { return ring[static_cast<size_t>(idx & 3)].first; };

  size_t pieceStart = 0;
  int64_t lastCut = 0;
  auto emit = [&](size_t from, size_t to) {
    std::string_view piece = TrimBelow33(t.substr(from, to - from));
    if (!piece.empty()) result->AddOrIncrement(piece, 1);
  };
  auto cutAt = [&](int64_t k) {  // cut after the first k characters
    if (k <= lastCut) return;
    size_t at = startOf(k);
    emit(pieceStart, at);
    pieceStart = at;
    lastCut = k;
  };

  bool latch = false;
  // Step for cut candidate k, with c[k+1] possibly absent.
  auto step = [&](int64_t k, bool hasAfter) {
    std::string_view cur = ch(k - 1), next = ch(k);
    std::string_view after = hasAfter ? ch(k + 1) : std::string_view();
    if (!latch && isV(cur)) latch = true;
    if (!latch) return;
    if (!(next == " " || (isV(after) && !isV(next)))) return;
    std::string pair;
    pair.reserve(cur.size() + next.size());
    pair.append(cur).append(next);
    bool sch = pair == "CH" && k > 2 && ch(k - 2) == "S";
    if (sch)
      cutAt(k - 2);
    else if (IsSyllableCluster(pair))
      cutAt(k - 1);
    else
      cutAt(k);
  };

  TCharWalker walker(t);
  int64_t n = 0;  // characters read so far
  size_t s, e;
  uint32_t cp;
  while (walker.Next(s, e, cp)) {
    ring[static_cast<size_t>(n & 3)] = {s, e};
    ++n;
    // With c[0..n-1] known, candidate k = n - 2 has its "after" (c[n-1]).
    int64_t k = n - 2;
    if (k >= 2) step(k, true);
  }
  if (n > 2) step(n - 1, false);  // last candidate, no "after"
  emit(pieceStart, t.size());
  return result;
}
