// The byte judge of the encoding detection (see ZelTextFiles_Judge.h).
#include "ZelTextFiles_Judge.h"

#include "ZelTextFiles_Scripts.h"
#include "ZelTextFiles_Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The walks that count bits of masks come in two forms, one for processors with an
// instruction that counts them, picked when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__POPCNT__) && !defined(__clang__)
#define LEXAVO_POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define LEXAVO_POPCNT_CLONES
#endif
// The helpers of those walks go into each form.
#if defined(__GNUC__)
#define LEXAVO_INLINE __attribute__((always_inline))
#else
#define LEXAVO_INLINE
#endif

namespace zeltextfiles_judge {

namespace {

using zeltextfiles_utf8::HighBits;
using zeltextfiles_utf8::Load8;

// A control byte that 8-bit text does not hold: tabs, line breaks, form feed, the end-of-file
// mark 1A and the escape of terminal colours 1B are common in text, the others are not.
constexpr bool IsControl8(unsigned c) {
  return (c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x19) || (c >= 0x1C && c <= 0x1F) ||
         c == 0x7F;
}

// A control byte that fails the check of the 8-bit reading (TStats::EightBitReads): a C0
// control other than a tab and a line break (LF, CR).
constexpr bool IsForeignControl(unsigned c) { return c >= 0x01 && c <= 0x1F && c != 0x09 && c != 0x0A && c != 0x0D; }

// The class of a code point for the check of a UTF-16 reading (ZelTextFiles_Scripts.h): in
// the BMP the class of the line of 16 it stands in where they share one, else of the range
// the line begins in or of one after it; beyond the BMP of the range found by a binary
// search.
inline unsigned ScriptClass(uint32_t cp) {
  using namespace zeltextfiles_scripts;
  size_t k;
  if (cp < 0x10000) {
    const unsigned line = kLines[cp >> 4];
    if (line & 0x8000u) return line & 0xFFu;
    // The ranges of the BMP are followed by those of plane 1.
    for (k = line; (kRanges[k + 1] >> 8) <= cp;) ++k;
  } else {
    k = static_cast<size_t>(std::upper_bound(std::begin(kRanges), std::end(kRanges), cp,
                                             [](uint32_t c, uint32_t r) { return c < (r >> 8); }) -
                            std::begin(kRanges)) - 1;
  }
  return kRanges[k] & 0xFFu;
}

// A Hangul syllable (U+AC00-U+D7A3) outside the 2,350 of KS X 1001.
inline bool OutsideKsX1001(uint32_t cp) {
  const uint32_t k = cp - 0xAC00u;
  return k < 11172u && !((zeltextfiles_scripts::kKsX1001[k >> 5] >> (k & 31u)) & 1u);
}

// A low byte that 8-bit text read two bytes at a time does not give beside a non-zero
// high byte (its letters are ASCII but for the accented ones): a control byte other than a
// tab or a line break, or a byte from 7F on. Real UTF-16 of CJK, Hangul or kana has them
// in about half its units.
constexpr bool IsMarkedLow(unsigned c) {
  return (c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c >= 0x7F;
}

// Code points outside the BMP that whole texts are written in: musical and mathematical
// symbols, emoji and the other pictographs, the CJK ideographs of planes 2 and 3, tags and
// variation selectors. A UTF-32 text of other supplementary characters only, without a
// single character of the BMP (not even a blank or a line break), is not to be expected.
constexpr bool IsPopulatedSupplementary(uint32_t cp) {
  return (cp >= 0x1D000 && cp <= 0x1DFFF) || (cp >= 0x1F000 && cp <= 0x1FBFF) ||
         (cp >= 0x20000 && cp <= 0x3FFFF) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

// The second byte of a double-byte character of the 8-bit pages of CJK (GBK, Big5,
// Shift_JIS, EUC).
constexpr bool IsTrailByte(unsigned c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE); }

// The place of a byte: odd places (0) hold the high bytes of little-endian UTF-16, even
// ones (1) those of big-endian UTF-16.
inline int ParityIndex(uint64_t Pos) { return (Pos & 1) ? 0 : 1; }

#if defined(__SSE2__)
// Sixty-four bytes as four vectors, and bit masks of them: bit j for byte j.
struct TBlock64 {
  __m128i V[4];
  explicit TBlock64(const unsigned char* p) {
    for (int k = 0; k < 4; ++k) V[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
  }
  template <class F>
  uint64_t Mask(F&& Test) const {
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) m |= uint64_t(uint16_t(_mm_movemask_epi8(Test(V[k])))) << (16 * k);
    return m;
  }
};

inline __m128i Bytes(int c) { return _mm_set1_epi8(static_cast<char>(c)); }
inline __m128i Is(__m128i x, int c) { return _mm_cmpeq_epi8(x, Bytes(c)); }
// The bytes from A to B.
inline __m128i InRange(__m128i x, int A, int B) {
  const __m128i t = _mm_sub_epi8(x, Bytes(A));
  return _mm_cmpeq_epi8(_mm_min_epu8(t, Bytes(B - A)), t);
}
// Counts of marks per byte lane (a mark is a byte FF, which adds one), taken out into
// 64-bit counts before a lane can overflow.
struct TLaneCount {
  __m128i Lanes = _mm_setzero_si128();
  void Add(__m128i Marks) { Lanes = _mm_sub_epi8(Lanes, Marks); }
  // The counts of the lanes that Select keeps (FF).
  int64_t Sum(__m128i Select) const {
    alignas(16) uint64_t sums[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_sad_epu8(_mm_and_si128(Lanes, Select), _mm_setzero_si128()));
    return static_cast<int64_t>(sums[0] + sums[1]);
  }
  void Clear() { Lanes = _mm_setzero_si128(); }
};

// IsControl8 of sixteen bytes: 01-1F less 09, 0A, 0C, 0D, 1A, 1B; and 7F.
inline __m128i Control8(__m128i x) {
  const __m128i common = _mm_or_si128(_mm_or_si128(InRange(x, 0x09, 0x0A), InRange(x, 0x0C, 0x0D)), InRange(x, 0x1A, 0x1B));
  return _mm_or_si128(_mm_andnot_si128(common, InRange(x, 0x01, 0x1F)), Is(x, 0x7F));
}
// IsMarkedLow of sixteen bytes: 01-1F less 09, 0A, 0D; and from 7F on.
inline __m128i MarkedLow(__m128i x) {
  const __m128i common = _mm_or_si128(InRange(x, 0x09, 0x0A), Is(x, 0x0D));
  return _mm_or_si128(_mm_andnot_si128(common, InRange(x, 0x01, 0x1F)), _mm_cmpeq_epi8(_mm_max_epu8(x, Bytes(0x7F)), x));
}
// The low bytes that make a unit with a zero high byte bad: 01-08, 0E-1F, 7F-9F.
inline __m128i BadBesideZero(__m128i x) {
  return _mm_or_si128(_mm_or_si128(InRange(x, 0x01, 0x08), InRange(x, 0x0E, 0x1F)), InRange(x, 0x7F, 0x9F));
}
#endif

}  // namespace

// ------------------------------------------------------------------------------------------
// Walking the bytes

// The runs of zero bytes: a zero that stands alone (a run of one) counts, and so does the
// first zero of a run of three or more (padding of NUL characters behind a text, where the
// last high byte of the text begins the run); a run of two (in UTF-16 a zero high byte
// beside a zero low byte, the unit U+0000 between non-zero units) counts not. A zero two
// bytes behind a zero with a non-zero byte between them is a pair: the zero high bytes of
// neighbouring UTF-16 units. The byte at Pos settles the zero at Pos - 2.
void TByteJudge::ZeroByte(bool Zero, uint64_t Pos) {
  const unsigned b = FZeroBehind;  // bit 0: the byte at Pos - 3 is zero, bit 1: Pos - 2, bit 2: Pos - 1
  if ((b & 2u) && !(b & 1u) && (!(b & 4u) || Zero)) CountZero(Pos - 2);
  if (Zero && (b & 6u) == 2u) ++FZeros.Pairs[ParityIndex(Pos)];
  FZeroBehind = ((b >> 1) | (Zero ? 4u : 0u)) & 7u;
}

void TByteJudge::CountZero(uint64_t Pos) {
  ++FZeros.Lone[ParityIndex(Pos)];
  FZeros.Residues |= 1u << (Pos & 3);
}

// A high surrogate left open meets a unit that is no low surrogate.
void TByteJudge::CloseOpenSurrogates() {
  for (int o = 0; o < 2; ++o)
    if (FOpen16[o]) FBad16[o] = true, FOpen16[o] = false;
}

void TByteJudge::Byte(unsigned c, uint64_t Pos) {
  const unsigned r = static_cast<unsigned>(Pos & 3);
  if (r == 0) FUnitZeros = 0;
  // A non-zero byte with no zero in the three before it settles no zero.
  if (c == 0 || FZeroBehind != 0) ZeroByte(c == 0, Pos);
  if (c == 0) {
    FZeroSeen = true;
    FUnitZeros |= 1u << r;
    if ((r & 1) && (FUnitZeros & (1u << (r - 1)))) ++FNulUnits;
    if (FUnitZeros == 15) FNul32 = true;
  } else {
    FNonZero = true;
    if (r == 3) FNot32[0] = true;
    if (r == 0) FNot32[1] = true;
  }
  if (c > 0x10) {
    if (r == 2) FNot32[0] = true;
    if (r == 1) FNot32[1] = true;
  }
  // The high byte of a unit: at odd places in little endian, at even ones in big endian.
  const int o = ParityIndex(Pos);
  const bool lead = c >= 0xD8 && c <= 0xDB, trail = c >= 0xDC && c <= 0xDF;
  if (FOpen16[o] != trail) FBad16[o] = true;
  FOpen16[o] = lead;
  if (c >= 0x80) FHigh = true;
  if (FOutOfReach) return;
  const int64_t broken = FBroken;
  ShapeByte(c);
  if (FBroken != broken && NearOutOfReach(FSequences, FBroken, Pos + 1, FPending > 0)) FOutOfReach = true;
}

// Once the content's length is known (Expect), the bytes judged so far may rule out UTF-8
// but for a few bytes: a broken sequence, and fewer whole sequences than NearUtf8 asks for
// even if every byte still to come made them: the sequence left open (Pending) and one in
// two of the bytes after it, or without one left open one in two of the bytes to come, the
// last of them perhaps a sequence that the bytes behind a limit complete. The bound only
// falls as the bytes come, so the shape then need not be followed any further, whenever
// that is looked at: the verdict is the same.
bool TByteJudge::NearOutOfReach(int64_t Sequences, int64_t Broken, uint64_t Pos, bool Pending) const {
  if (FTotal == 0 || Broken == 0) return false;
  const int64_t rest = static_cast<int64_t>(FTotal > Pos ? FTotal - Pos : 0);
  return !NearUtf8(Sequences + (Pending ? 1 + rest / 2 : (rest + 1) / 2), Broken);
}

// The UTF-8 shape: a lead byte asks for its continuation bytes (the shape alone lets
// over-long forms and encoded surrogates pass). A sequence that gets them all counts as
// whole; one that meets another byte first is broken, and that byte begins afresh; a
// continuation byte that nothing asked for and a byte F8-FF are broken too.
void TByteJudge::ShapeByte(unsigned c) {
  if (FPending > 0) {
    if ((c & 0xC0) == 0x80) {
      if (--FPending == 0) ++FSequences;
      return;
    }
    ++FBroken;
    FPending = 0;
  }
  if (c < 0x80) return;
  if (c >= 0xC0 && c <= 0xDF) FPending = 1;
  else if (c >= 0xE0 && c <= 0xEF) FPending = 2;
  else if (c >= 0xF0 && c <= 0xF7) FPending = 3;
  else ++FBroken;
}

LEXAVO_POPCNT_CLONES void TByteJudge::Add(const unsigned char* p, size_t N) {
  if (FOffset < StatBytes && N > 0) std::memcpy(FKept + FOffset, p, static_cast<size_t>(std::min<uint64_t>(N, StatBytes - FOffset)));
  size_t i = 0;
  // Byte by byte up to the start of a four-byte unit.
  for (; i < N && ((FOffset + i) & 3) != 0; ++i) Byte(p[i], FOffset + i);
#if defined(__SSE2__)
  // Sixty-four bytes (sixteen units) at a time, as bit masks (bit j for byte j): where the
  // zero bytes are and which of them count, whether any high bit is set, the surrogate
  // bytes, and the shape (ShapeByte): the whole and the broken sequences. Bit j stands for
  // a place j modulo 4 (the bytes begin a unit), odd places are the bits of Odd.
  constexpr uint64_t Place0 = 0x1111111111111111ull, Place1 = Place0 << 1, Place2 = Place0 << 2,
                     Place3 = Place0 << 3, Even = Place0 | Place2, Odd = Place1 | Place3;
  __m128i v[4];
  auto mask = [&v](auto&& Compare) LEXAVO_INLINE {
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) m |= uint64_t(uint16_t(_mm_movemask_epi8(Compare(v[k])))) << (16 * k);
    return m;
  };
  uint64_t high = 0;
  auto bytes = [](int c) { return _mm_set1_epi8(static_cast<char>(c)); };
  uint64_t carry = (uint64_t{1} << FPending) - 1;  // the first bytes that must be continuation bytes
  // The state in locals while the loop runs (the bytes read may alias the members).
  bool nonZero = FNonZero, not32le = FNot32[0], not32be = FNot32[1], highSeen = FHigh;
  bool open[2] = {FOpen16[0], FOpen16[1]}, bad16[2] = {FBad16[0], FBad16[1]};
  bool nul32 = FNul32, zeroSeen = FZeroSeen;
  unsigned zeroBehind = FZeroBehind, residues = FZeros.Residues;
  uint64_t countedAt = 0;
  int64_t lone[2] = {FZeros.Lone[0], FZeros.Lone[1]}, pairs[2] = {FZeros.Pairs[0], FZeros.Pairs[1]};
  int64_t nulUnits = FNulUnits, sequences = FSequences, broken = FBroken;
  bool outOfReach = FOutOfReach;
  // The zeros that count, settled from the byte two before the sixty-four up to the third
  // last of them, and the pairs.
  auto zeros64 = [&](uint64_t z) LEXAVO_INLINE {
    const unsigned b = zeroBehind, z0 = unsigned(z & 1), z1 = unsigned(z >> 1) & 1u;
    if ((b & 2u) && !(b & 1u) && (!(b & 4u) || z0)) ++lone[1], residues |= 4u;  // the byte at i - 2
    if ((b & 4u) && !(b & 2u) && (!z0 || z1)) ++lone[0], residues |= 8u;        // the byte at i - 1
    const uint64_t before1 = (z << 1) | ((b >> 2) & 1u), before2 = (z << 2) | ((b >> 1) & 3u);
    const uint64_t counted = z & ~before1 & (~(z >> 1) | (z >> 2)) & ((uint64_t{1} << 62) - 1);
    if (counted) {
      lone[0] += std::popcount(counted & Odd);
      lone[1] += std::popcount(counted & Even);
      countedAt |= counted;
    }
    const uint64_t pair = z & before2 & ~before1;
    if (pair) {
      pairs[0] += std::popcount(pair & Odd);
      pairs[1] += std::popcount(pair & Even);
    }
    zeroBehind = unsigned(z >> 61) & 7u;
  };
  // Whether any of the sixty-four bytes passes a test: one movemask of the four tests.
  auto any = [&v](auto&& Compare) LEXAVO_INLINE {
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(Compare(v[0]), Compare(v[1])),
                                          _mm_or_si128(Compare(v[2]), Compare(v[3])))) != 0;
  };
  unsigned blockNo = 0;
  for (; i + 64 <= N; i += 64, ++blockNo) {
    for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
    const __m128i lowest = _mm_min_epu8(_mm_min_epu8(v[0], v[1]), _mm_min_epu8(v[2], v[3]));
    const __m128i highest = _mm_max_epu8(_mm_max_epu8(v[0], v[1]), _mm_max_epu8(v[2], v[3]));
    const bool anyZero = _mm_movemask_epi8(_mm_cmpeq_epi8(lowest, _mm_setzero_si128())) != 0;
    // The highest byte at least c.
    auto atLeast = [&highest](int c) LEXAVO_INLINE {
      return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(highest, _mm_set1_epi8(static_cast<char>(c))), highest)) != 0;
    };
    high = _mm_movemask_epi8(highest) ? mask([](__m128i x) { return x; }) : 0;
    if (!anyZero && !high) {
      // ASCII without zeros (the common case): no UTF-32 (its top bytes are not zero), no
      // surrogate (one left open is not closed).
      nonZero = not32le = not32be = true;
      bad16[0] |= open[0];
      bad16[1] |= open[1];
      open[0] = open[1] = false;
      if (zeroBehind) zeros64(0);
      if (carry == 0) continue;
    } else {
      const uint64_t zeros = anyZero ? mask([](__m128i x) { return _mm_cmpeq_epi8(x, _mm_setzero_si128()); }) : 0;
      if (~zeros) {
        nonZero = true;
        // The top byte of a little-endian unit (place 3) or of a big-endian one (place 0).
        not32le |= (~zeros & Place3) != 0;
        not32be |= (~zeros & Place0) != 0;
      }
      if (zeros | zeroBehind) zeros64(zeros);
      if (zeros) {
        zeroSeen = true;
        nulUnits += std::popcount(zeros & (zeros >> 1) & Even);
        nul32 |= (zeros & (zeros >> 1) & (zeros >> 2) & (zeros >> 3) & Place0) != 0;
      }
      if (!(not32le && not32be)) {
        // The byte below the top one (place 2 or 1) is at most 10 in UTF-32.
        const uint64_t above = ~mask([&](__m128i x) { return _mm_cmpeq_epi8(_mm_min_epu8(x, bytes(0x10)), x); });
        not32le |= (above & Place2) != 0;
        not32be |= (above & Place1) != 0;
      }
      // Surrogate bytes: D8-DF, the high surrogates D8-DB; not looked for once neither byte
      // order pairs its surrogates (a surrogate left open then tells nothing).
      auto surrogate = [&](__m128i x) { return _mm_cmpeq_epi8(_mm_and_si128(x, bytes(0xF8)), bytes(0xD8)); };
      const uint64_t sur = high && atLeast(0xD8) && !(bad16[0] && bad16[1]) && any(surrogate) ? mask(surrogate) : 0;
      if (sur || open[0] || open[1]) {
        const uint64_t leads =
            sur & mask([&](__m128i x) { return _mm_cmpeq_epi8(_mm_and_si128(x, bytes(0xFC)), bytes(0xD8)); });
        const uint64_t trails = sur & ~leads;
        // The high byte of a unit stands at odd places in little endian, at even ones in big.
        for (int o = 0; o < 2; ++o) {
          const uint64_t places = o == 0 ? Odd : Even;
          const uint64_t h = leads & places, l = trails & places;
          const uint64_t opened = open[o] ? (places & 3u) : 0u;
          bad16[o] |= ((h << 2) | opened) != l;
          open[o] = (h >> 62) != 0;
        }
      }
    }
    if (high) highSeen = true;
    if (outOfReach) continue;
    // Checked after every sixteenth sixty-four and behind the last: the walk may follow
    // the shape up to 1 KiB further than it must, to the same verdict.
    auto reach = [&]() LEXAVO_INLINE {
      if ((blockNo & 15) == 15 && NearOutOfReach(sequences, broken, FOffset + i + 64, carry != 0)) outOfReach = true;
    };
    // The shape (ShapeByte). Carry: the continuation bytes that the sequence the bytes
    // before began still asks for, at the start of these sixty-four.
    if (!high) {
      if (carry) ++broken, carry = 0;
      reach();
      continue;
    }
    // A sequence that the bytes before left open and that meets a byte below 80 is broken.
    if (carry && !(high & 1)) ++broken, carry = 0;
    if (carry == 0 && (high & (high << 1)) == 0) {
      // Bytes from 80 on that stand alone between bytes below 80 (Western 8-bit text): each
      // is broken, a lead byte without its continuation bytes or a continuation byte that
      // nothing asked for; but a lead byte at the end, whose continuation bytes may follow.
      const unsigned last = p[i + 63];
      broken += std::popcount(high & ~(uint64_t{1} << 63));
      if (last >= 0xC0 && last <= 0xF7) carry = last >= 0xF0 ? 7 : last >= 0xE0 ? 3 : 1;
      else if (last >= 0x80) ++broken;
      reach();
      continue;
    }
    // As signed bytes: 80-BF are below -64; E0-FF above -33, F0-FF above -17, F8-FF above -9.
    const uint64_t cont = mask([&](__m128i x) { return _mm_cmplt_epi8(x, bytes(-64)); });
    const uint64_t lead = high & ~cont;
    const uint64_t from0xE0 = atLeast(0xE0) ? high & mask([&](__m128i x) { return _mm_cmpgt_epi8(x, bytes(-33)); }) : 0;
    const uint64_t from0xF0 =
        from0xE0 && atLeast(0xF0) ? high & mask([&](__m128i x) { return _mm_cmpgt_epi8(x, bytes(-17)); }) : 0;
    const bool from0xF8 = from0xF0 && atLeast(0xF8);
    // Well-formed (UTF-8 text): the continuation bytes are exactly those that the leads
    // before them ask for; each lead's sequence is whole, but the one that runs on into the
    // next bytes, which counts there.
    const uint64_t asked = (lead << 1) | (from0xE0 << 2) | (from0xF0 << 3) | carry;
    const uint64_t runsOn = (lead >> 63) | (from0xE0 >> 62) | (from0xF0 >> 61);
    if (cont == asked && !from0xF8) {
      sequences += std::popcount(lead) + (carry != 0) - (runsOn != 0);
      carry = runsOn;
      continue;
    }
    // The sequence the bytes before began is whole when its continuation bytes come first;
    // those it gets are claimed either way.
    uint64_t claimed = 0;
    if (carry) {
      ++((carry & ~cont) == 0 ? sequences : broken);
      claimed = carry & cont & ~(cont + 1);
    }
    const uint64_t invalid = from0xF8 ? high & mask([&](__m128i x) { return _mm_cmpgt_epi8(x, bytes(-9)); }) : 0;
    const uint64_t lead2 = lead & ~from0xE0, lead3 = from0xE0 & ~from0xF0, lead4 = from0xF0 & ~invalid;
    const uint64_t ask1 = lead2 | lead3 | lead4, ask2 = lead3 | lead4;
    // The next one, two, three bytes are continuation bytes or lie beyond the sixty-four.
    const uint64_t next1 = (cont >> 1) | (uint64_t{1} << 63), next2 = next1 & ((cont >> 2) | (uint64_t{3} << 62)),
                   next3 = next2 & ((cont >> 3) | (uint64_t{7} << 61));
    const uint64_t whole = (lead2 & next1) | (lead3 & next2) | (lead4 & next3);
    // The one sequence that runs on into the next bytes, if any: it counts there.
    const uint64_t openEnd =
        whole & ((lead2 & (uint64_t{1} << 63)) | (lead3 & (uint64_t{3} << 62)) | (lead4 & (uint64_t{7} << 61)));
    claimed |= ((ask1 << 1) & cont) | ((ask2 << 2) & cont & (cont << 1)) | ((lead4 << 3) & cont & (cont << 1) & (cont << 2));
    sequences += std::popcount(whole & ~openEnd);
    broken += std::popcount(ask1 & ~whole) + std::popcount(invalid) + std::popcount(cont & ~claimed);
    carry = (openEnd >> 63) | ((openEnd & ask2) >> 62) | ((openEnd & lead4) >> 61);
    reach();
  }
  if (!outOfReach && NearOutOfReach(sequences, broken, FOffset + i, carry != 0)) outOfReach = true;
  FNonZero = nonZero;
  FNot32[0] = not32le;
  FNot32[1] = not32be;
  FHigh = highSeen;
  FSequences = sequences;
  FBroken = broken;
  FOutOfReach = outOfReach;
  FOpen16[0] = open[0];
  FOpen16[1] = open[1];
  FBad16[0] = bad16[0];
  FBad16[1] = bad16[1];
  FNul32 = nul32;
  FZeroSeen = zeroSeen;
  FNulUnits = nulUnits;
  FZeroBehind = zeroBehind;
  for (int k = 0; k < 2; ++k) FZeros.Lone[k] = lone[k], FZeros.Pairs[k] = pairs[k];
  for (unsigned r = 0; r < 4; ++r)
    if (countedAt & (Place0 << r)) residues |= 1u << r;
  FZeros.Residues = residues;
  FPending = std::popcount(carry);
#endif
  while (i < N) {
    // Words without zero bytes and without high bits are skipped quickly: they hold no
    // surrogate, so one left open is not closed, and their top bytes rule UTF-32 out.
    if (FPending == 0 && ((FOffset + i) & 7) == 0) {
      const size_t from = i;
      while (i + 8 <= N) {
        const uint64_t v = Load8(p + i);
        if ((v & HighBits) || (((v - 0x0101010101010101ull) & ~v & HighBits) != 0)) break;
        i += 8;
      }
      if (i > from) {
        FNonZero = FNot32[0] = FNot32[1] = true;
        // The zeros up to two bytes before are settled by two non-zero bytes.
        ZeroByte(false, FOffset + from);
        ZeroByte(false, FOffset + from + 1);
        FZeroBehind = 0;
        CloseOpenSurrogates();
      }
      if (i >= N) break;
    }
    Byte(p[i], FOffset + i);
    ++i;
  }
  FOffset += N;
}

// ------------------------------------------------------------------------------------------
// The statistics of the kept bytes: they begin the content, so a byte's place is its index.

void TByteJudge::TStats::Unit16(TUnits& U, unsigned High, unsigned Low) {
  if (High == 0) {
    // NUL, ASCII and Latin-1; tabs and line breaks are the only controls of plain text.
    if ((Low != 0 && Low < 0x20 && (Low < 0x09 || Low > 0x0D)) || (Low >= 0x7F && Low <= 0x9F)) ++U.Bad;
    return;
  }
  ++U.Wide;
  if ((High >= 0xE0 && High <= 0xF8) || (High == 0xFD && Low >= 0xD0 && Low <= 0xEF) ||
      (High == 0xFF && Low >= 0xFE)) {
    ++U.Bad;  // private use, noncharacters
    return;
  }
  if (High >= 0xD8 && High <= 0xDF) ++U.Surrogates;
  else if (IsControl8(High)) ++U.HighMarked;
  else if (IsMarkedLow(Low)) ++U.LowMarked;
}

void TByteJudge::TStats::CountBytes() {
  size_t k = 0;
#if defined(__SSE2__)
  TLaneCount controls, high;
  const __m128i all = _mm_set1_epi8(-1);
  for (int blocks = 1; k + 64 <= N; k += 64, ++blocks) {
    const TBlock64 b(P + k);
    // Tabs, line breaks and printable ASCII (most of a text) are counted by neither: the
    // least byte with tabs and line breaks taken for FF, and the greatest byte, tell.
    __m128i least = all, greatest = _mm_setzero_si128();
    for (const __m128i x : b.V) {
      const __m128i common = _mm_or_si128(_mm_or_si128(Is(x, 0x0A), Is(x, 0x0D)), Is(x, 0x09));
      least = _mm_min_epu8(least, _mm_or_si128(x, common));
      greatest = _mm_max_epu8(greatest, x);
    }
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(least, Bytes(0x1F)), Bytes(0x1F)),
                                       _mm_cmpeq_epi8(_mm_max_epu8(greatest, Bytes(0x7F)), greatest))) != 0) {
      for (const __m128i x : b.V) {
        controls.Add(Control8(x));
        high.Add(_mm_cmplt_epi8(x, _mm_setzero_si128()));
      }
    }
    // Four a block at most: sixty-three blocks fit a lane.
    if (blocks % 63 == 0) {
      FControls += controls.Sum(all), FHighBytes += high.Sum(all);
      controls.Clear(), high.Clear();
    }
  }
  FControls += controls.Sum(all), FHighBytes += high.Sum(all);
#endif
  for (; k < N; ++k) {
    if (IsControl8(P[k])) ++FControls;
    if (P[k] >= 0x80) ++FHighBytes;
  }
  FHaveBytes = true;
}

int64_t TByteJudge::TStats::Controls() {
  if (!FHaveBytes) CountBytes();
  return FControls;
}

int64_t TByteJudge::TStats::HighBytes() {
  if (!FHaveBytes) CountBytes();
  return FHighBytes;
}

size_t TByteJudge::TStats::UnitBlocks(int Stop, TUnits* U, int64_t* Bytes, size_t Limit) const {
  const size_t n = std::min(N, Limit);
  size_t k = 0;
  if (n < 64) return k;  // no whole sixty-four
#if defined(__SSE2__)
  // Every byte is taken for the high byte of a unit, the other byte of its sixteen-bit lane
  // for the low byte: the bytes at odd places are the high bytes of little-endian units,
  // those at even places the high bytes of big-endian ones.
  const __m128i all = _mm_set1_epi8(-1), odd = _mm_set1_epi16(static_cast<short>(0xFF00)), even = _mm_set1_epi16(0x00FF);
  auto beside = [](__m128i m) { return _mm_or_si128(_mm_slli_epi16(m, 8), _mm_srli_epi16(m, 8)); };
  TLaneCount bad, wide, surrogates, highMarked, lowMarked, controls, high;
  TLaneCount* counts[5] = {&bad, &wide, &surrogates, &highMarked, &lowMarked};
  auto take = [&] {
    for (int o = 0; o < 2; ++o) {
      int64_t* to[5] = {&U[o].Bad, &U[o].Wide, &U[o].Surrogates, &U[o].HighMarked, &U[o].LowMarked};
      for (int c = 0; c < 5; ++c) *to[c] += counts[c]->Sum(o == 0 ? odd : even);
    }
    Bytes[0] += controls.Sum(all), Bytes[1] += high.Sum(all);
    for (TLaneCount* c : counts) c->Clear();
    controls.Clear(), high.Clear();
  };
  const int stopBits = Stop == 0 ? 0xAAAA : Stop == 1 ? 0x5555 : 0;
  for (int blocks = 1; k + 64 <= n; ++blocks) {
    const TBlock64 b(P + k);
    k += 64;
    __m128i badHere = _mm_setzero_si128();
    for (const __m128i x : b.V) {
      const __m128i zero = Is(x, 0), marked = MarkedLow(x);
      if (_mm_movemask_epi8(_mm_or_si128(zero, marked)) == 0) {
        // Tabs, line breaks and printable ASCII: units with a non-zero high byte and no mark.
        wide.Add(all);
        continue;
      }
      const __m128i control = Control8(x), surrogate = InRange(x, 0xD8, 0xDF), nonZero = _mm_andnot_si128(zero, all);
      // Private use; the noncharacters FDD0-FDEF, FFFE and FFFF.
      __m128i badWide = InRange(x, 0xE0, 0xF8);
      const __m128i top = InRange(x, 0xFD, 0xFF);
      if (_mm_movemask_epi8(top)) {
        badWide = _mm_or_si128(badWide, _mm_and_si128(Is(x, 0xFD), beside(InRange(x, 0xD0, 0xEF))));
        badWide = _mm_or_si128(badWide, _mm_and_si128(Is(x, 0xFF), beside(InRange(x, 0xFE, 0xFF))));
      }
      badWide = _mm_and_si128(badWide, nonZero);
      const __m128i badUnit = _mm_or_si128(_mm_and_si128(zero, beside(BadBesideZero(x))), badWide);
      const __m128i good = _mm_andnot_si128(badWide, nonZero);
      bad.Add(badUnit);
      wide.Add(nonZero);
      surrogates.Add(_mm_and_si128(good, surrogate));
      highMarked.Add(_mm_and_si128(_mm_andnot_si128(surrogate, good), control));
      lowMarked.Add(_mm_and_si128(_mm_andnot_si128(_mm_or_si128(surrogate, control), good), beside(marked)));
      badHere = _mm_or_si128(badHere, badUnit);
      controls.Add(control);
      high.Add(_mm_cmplt_epi8(x, _mm_setzero_si128()));
    }
    // Four a block at most: sixty-three blocks fit a lane.
    if (blocks % 63 == 0) take();
    if (_mm_movemask_epi8(badHere) & stopBits) break;
  }
  take();
#else
  for (; k + 64 <= n; k += 64) {
    const int64_t before = U[Stop < 0 ? 0 : Stop].Bad;
    CountRange(k, k + 64, U, Bytes);
    if (Stop >= 0 && U[Stop].Bad > before) return k + 64;
  }
#endif
  return k;
}

void TByteJudge::TStats::CountRange(size_t From, size_t To, TUnits* U, int64_t* Bytes) const {
  for (size_t k = From; k < To; ++k) {
    if (IsControl8(P[k])) ++Bytes[0];
    if (P[k] >= 0x80) ++Bytes[1];
    if (k & 1) {
      Unit16(U[0], P[k], P[k - 1]);
      Unit16(U[1], P[k - 1], P[k]);
    }
  }
}

// The units of both byte orders: the low byte of a little-endian unit comes first.
void TByteJudge::TStats::CountUnits() {
  int64_t bytes[2] = {0, 0};
  CountRange(UnitBlocks(-1, FUnits, bytes), N, FUnits, bytes);
  FHaveUnits = true;
  if (!FHaveBytes) FControls = bytes[0], FHighBytes = bytes[1], FHaveBytes = true;
}

bool TByteJudge::TStats::BadAhead(int Order) {
  if (FHaveUnits) return FUnits[Order].Bad > 0;
  TUnits u[2];
  int64_t bytes[2] = {0, 0};
  UnitBlocks(Order, u, bytes, AheadBytes);
  return u[Order].Bad > 0;
}

const TByteJudge::TUnits& TByteJudge::TStats::Units(int Order) {
  if (!FHaveUnits) CountUnits();
  return FUnits[Order];
}

bool TByteJudge::TStats::Clean(int Order) {
  if (FHaveUnits) return FUnits[Order].Bad == 0;
  TUnits u[2];
  int64_t bytes[2] = {0, 0};
  const size_t k = UnitBlocks(Order, u, bytes);
  if (u[Order].Bad > 0) return false;
  // No bad unit in the whole sixty-fours: the rest one at a time, and then every unit and
  // byte is counted.
  CountRange(k, N, u, bytes);
  FUnits[0] = u[0], FUnits[1] = u[1];
  FHaveUnits = true;
  if (!FHaveBytes) FControls = bytes[0], FHighBytes = bytes[1], FHaveBytes = true;
  return u[Order].Bad == 0;
}

const TByteJudge::TUnits32& TByteJudge::TStats::Units32(int Order) {
  TUnits32& u = FUnits32[Order];
  if (FHaveUnits32[Order]) return u;
  FHaveUnits32[Order] = true;
  for (size_t k = 0; k + 3 < N; k += 4) {
    const uint32_t b0 = P[k], b1 = P[k + 1], b2 = P[k + 2], b3 = P[k + 3];
    const uint32_t cp = Order == 0 ? b0 | b1 << 8 | b2 << 16 | b3 << 24 : b3 | b2 << 8 | b1 << 16 | b0 << 24;
    if (cp > 0x10FFFF) continue;  // no UTF-32; the structure tells that
    if (cp > 0xFFFF) {
      ++u.Supplementary;
      if (!IsPopulatedSupplementary(cp)) ++u.Rare;
    } else if (cp != 0) {
      ++u.Bmp;
    } else {
      ++u.Nul;
    }
  }
  return u;
}

LEXAVO_POPCNT_CLONES int TByteJudge::TStats::Distinct(int Parity) {
  if (!FHaveSeen) {
    size_t k = 0;
    if (N <= 256) {
      // A few bytes: one bit per value, fewer to clear and to count than the values.
      uint64_t seen[2][4] = {};
      auto see = [&seen](int q, unsigned c) { seen[q][c >> 6] |= uint64_t{1} << (c & 63); };
      for (; k + 1 < N; k += 2) see(1, P[k]), see(0, P[k + 1]);
      if (k < N) see(1, P[k]);
      for (int q = 0; q < 2; ++q)
        for (const uint64_t bits : seen[q]) FDistinct[q] += std::popcount(bits);
    } else {
      // One byte per value: stores that do not wait on each other.
      unsigned char seen[2][256] = {};
      for (; k + 1 < N; k += 2) seen[1][P[k]] = seen[0][P[k + 1]] = 1;
      if (k < N) seen[1][P[k]] = 1;
      for (int q = 0; q < 2; ++q)
        for (unsigned char v : seen[q]) FDistinct[q] += v;
    }
    FHaveSeen = true;
  }
  return FDistinct[Parity];
}

LEXAVO_POPCNT_CLONES bool TByteJudge::TStats::DoubleByte() {
  if (FDoubleByte < 0) {
    int64_t pairs = 0, misfits = 0;
    size_t k = 0;
#if defined(__SSE2__)
    // Sixty-four bytes at a time as bit masks (bit j for byte j). A byte that may begin a
    // pair (a lead byte whose next byte is a trail byte) begins one where it is not the
    // trail byte of the pair before it: in a run of such bytes, those at an even distance
    // from the run's first. The pair begun by the last byte takes the first of the next
    // sixty-four.
    constexpr uint64_t EvenBits = 0x5555555555555555ull;
    bool taken = false;  // the first byte is the trail byte of a pair
    for (; k + 64 <= N; k += 64) {
      const TBlock64 b(P + k);
      const uint64_t high = b.Mask([](__m128i x) { return x; });
      const uint64_t edge = b.Mask([](__m128i x) { return _mm_or_si128(Is(x, 0x80), Is(x, 0xFF)); });
      // 40-7E and 80-FE: from 40 on, but 7F and FF.
      const uint64_t trail = b.Mask([](__m128i x) {
        return _mm_andnot_si128(_mm_or_si128(Is(x, 0x7F), Is(x, 0xFF)), _mm_cmpeq_epi8(_mm_max_epu8(x, Bytes(0x40)), x));
      });
      const uint64_t nextTrail = k + 64 < N && IsTrailByte(P[k + 64]) ? uint64_t{1} << 63 : 0;
      uint64_t may = high & ~edge & ((trail >> 1) | nextTrail);
      if (taken) may &= ~uint64_t{1};
      const uint64_t first = may & ~(may << 1);
      const uint64_t oddRuns = (may + (first & EvenBits)) & may;
      const uint64_t begins = ((may & ~oddRuns) & EvenBits) | (oddRuns & ~EvenBits);
      pairs += std::popcount(begins);
      misfits += std::popcount(high & ~(begins | (begins << 1) | uint64_t{taken}));
      taken = (begins >> 63) != 0;
    }
    if (taken) ++k;
#endif
    while (k < N) {
      const unsigned c = P[k];
      if (c < 0x80) {
        ++k;
      } else if (c != 0x80 && c != 0xFF && k + 1 < N && IsTrailByte(P[k + 1])) {
        ++pairs;
        k += 2;
      } else {
        ++misfits;
        ++k;
      }
    }
    FDoubleByte = pairs >= DoubleByteLeast && misfits * DoubleByteFactor <= pairs;
  }
  return FDoubleByte > 0;
}


bool TByteJudge::TStats::EightBitReads() {
  const size_t n = std::min(N, AheadBytes);
  size_t k = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: any of 01-1F but a tab and a line break.
  for (; k + 16 <= n; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + k));
    const __m128i common = _mm_or_si128(InRange(x, 0x09, 0x0A), Is(x, 0x0D));
    if (_mm_movemask_epi8(_mm_andnot_si128(common, InRange(x, 0x01, 0x1F)))) return false;
  }
#endif
  for (; k < n; ++k)
    if (IsForeignControl(P[k])) return false;
  return true;
}

bool TByteJudge::TStats::Reads16(int Order) {
  using namespace zeltextfiles_scripts;
  // Little endian: the low byte first; big endian the high byte first.
  auto unit = [&](size_t k) { return uint32_t(P[k + 1 - Order]) << 8 | P[k + Order]; };
  unsigned word = kNone;  // the class of the letters and marks of the word so far
  const size_t n = std::min(N, AheadBytes);
  for (size_t k = 0; k + 1 < n; k += 2) {
    uint32_t cp = unit(k);
    unsigned c = ScriptClass(cp);
    if (c == kNotText) {
      // Surrogates are not text alone; a high one and a low one make a code point beyond the
      // BMP.
      if (cp - 0xD800u >= 0x400u) return false;
      if (k + 3 >= n) break;  // the bytes looked at end with it
      const uint32_t low = unit(k + 2);
      if (low - 0xDC00u >= 0x400u) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00), k += 2;
      c = ScriptClass(cp);
      if (c == kNotText) return false;
    } else if (c == kHanKanaHangul && OutsideKsX1001(cp)) {
      return false;
    }
    if (c != kNone && word != kNone && c != word) return false;
    word = c;
  }
  return true;
}

bool TByteJudge::TStats::Kana(int Order) {
  if (FKana < 0) {
    int64_t hiragana[2] = {0, 0}, units = 0;
    bool digits = false;
    const size_t n = std::min(N, AheadBytes);
    for (size_t k = 0; k + 1 < n; k += 2, ++units) {
      for (int o = 0; o < 2; ++o) {
        const unsigned u = unsigned(P[k + 1 - o]) << 8 | P[k + o];
        hiragana[o] += u >= 0x3041 && u <= 0x307E;
        digits |= u >= 0x3020 && u <= 0x3040;
      }
    }
    FKana = 0;
    for (int o = 0; o < 2; ++o)
      if (!digits && hiragana[o] >= 3 && hiragana[o] * 4 >= units) FKana |= 1 << o;
  }
  return (FKana >> Order) & 1;
}

// ------------------------------------------------------------------------------------------
// The verdict

// The zeros with the last two bytes settled: the content's edge stands behind them as a
// non-zero byte would.
TByteJudge::TZeros TByteJudge::FinalZeros() const {
  TByteJudge::TZeros z = FZeros;
  const unsigned b = FZeroBehind;
  auto count = [&](uint64_t Pos) {
    ++z.Lone[ParityIndex(Pos)];
    z.Residues |= 1u << (Pos & 3);
  };
  if ((b & 2u) && !(b & 1u) && !(b & 4u)) count(FOffset - 2);
  if ((b & 4u) && !(b & 2u)) count(FOffset - 1);
  return z;
}

// The 8-bit reading: pure ASCII, else UTF-8 when the bytes are shaped as UTF-8 sequences or
// when they are UTF-8 but for a few (NearUtf8), else the system code page.
TEncodingID TByteJudge::EightBit(const unsigned char* After, size_t AfterN, bool Near) const {
  if (!FHigh) return encASCII;
  if (FOutOfReach) return encWinANSI;
  int64_t sequences = FSequences, broken = FBroken;
  // A sequence that runs past the judged bytes is whole when the limit cut it and the bytes
  // behind the limit complete it.
  if (FPending > 0) {
    bool whole = AfterN >= static_cast<size_t>(FPending);
    for (int k = 0; whole && k < FPending; ++k) whole = (After[k] & 0xC0) == 0x80;
    ++(whole ? sequences : broken);
  }
  return broken == 0 || (Near && NearUtf8(sequences, broken)) ? encUTF8 : encWinANSI;
}

// The surrogates of that byte order pair up; a high surrogate that the judged bytes end
// with is paired behind them, if anywhere.
bool TByteJudge::Paired(int Order, size_t AfterN) const {
  return !FBad16[Order] && (!FOpen16[Order] || AfterN > 0);
}

// UTF-16 and UTF-32 hold whole units of Size bytes. A short content that does not end with
// a whole unit is not taken for either (read two or four bytes at a time, a few bytes of
// 8-bit text look like anything); a long one may have lost its last byte.
bool TByteJudge::WholeUnits(unsigned Size, size_t AfterN) const {
  return AfterN > 0 || FOffset % Size == 0 || FOffset >= 1024;
}

// A UTF-16 reading may be plausible when its surrogates pair up, it holds whole units, no
// control other than line breaks and tabs, no private-use character and no noncharacter,
// and four units at least with a non-zero high byte.
bool TByteJudge::Eligible16(TStats& S, int Order, size_t AfterN) const {
  return Paired(Order, AfterN) && WholeUnits(2, AfterN) && S.Clean(Order) && S.Units(Order).Wide >= 4;
}

// An eligible UTF-16 reading is plausible when its units with a non-zero high byte bear the
// marks of UTF-16:
//  - Lenient, where control bytes or lone zeros make the 8-bit reading implausible anyway:
//    three quarters of them have a high byte that is a control byte (an alphabet of one
//    block: Cyrillic, Greek, Hebrew, Arabic; four at least), or a quarter have marked low
//    bytes (eight at least, and four times as many as marked high bytes: control bytes of
//    8-bit text stand at either place; a few bytes of binary data look like a few CJK
//    characters), or half are surrogates (emoji; four at least); or the high bytes are
//    fewer than half as many distinct values as the low bytes (Devanagari, whose high
//    byte is a tab);
//  - else, a third of them with marked low bytes or half of them surrogates, eight at least.
bool TByteJudge::Marked16(TStats& S, int Order, bool Lenient) const {
  const TUnits& u = S.Units(Order);
  if (!Lenient)
    return (u.LowMarked >= 8 && u.LowMarked * 3 >= u.Wide) || (u.Surrogates >= 8 && u.Surrogates * 2 >= u.Wide);
  return (u.HighMarked >= 4 && u.HighMarked * 4 >= u.Wide * 3) ||
         (u.LowMarked >= 8 && u.LowMarked * 4 >= u.Wide && u.HighMarked * 4 <= u.LowMarked) ||
         (u.Surrogates >= 4 && u.Surrogates * 2 >= u.Wide) ||
         S.Distinct(Order) * 2 < S.Distinct(1 - Order);
}

// The byte order whose UTF-16 reading is plausible, -1 for none. When both are, the one
// whose high bytes are fewer distinct values: the high bytes of a text gather in the
// blocks of its scripts, the low bytes spread. Lenient() tells how the marks are judged.
template <class TLenient>
int TByteJudge::Best16(TStats& S, TLenient&& Lenient, size_t AfterN) const {
  const bool eligible[2] = {Eligible16(S, 0, AfterN), Eligible16(S, 1, AfterN)};
  if (!eligible[0] && !eligible[1]) return -1;
  const bool lenient = Lenient();
  const bool le = eligible[0] && Marked16(S, 0, lenient), be = eligible[1] && Marked16(S, 1, lenient);
  if (le && be) return S.Distinct(0) <= S.Distinct(1) ? 0 : 1;
  return le ? 0 : be ? 1 : -1;
}

// Zeros that count (ZeroByte) at both places of one parity (modulo 4), three times as many
// as at the other parity at least: the high bytes of UTF-16 of Latin letters, blanks or
// line breaks. The byte order, -1 for none.
int TByteJudge::ZeroPattern(const TZeros& Z) const {
  for (int o = 0; o < 2; ++o) {
    const unsigned both = o == 0 ? 0xAu : 0x5u;
    if ((Z.Residues & both) == both && Z.Lone[o] >= 3 * Z.Lone[1 - o]) return o;
  }
  return -1;
}

TByteJudge::TStats TByteJudge::Stats() const {
  return TStats(FKept, static_cast<size_t>(std::min(FOffset, StatBytes)));
}

TEncodingID TByteJudge::Result(const unsigned char* After, size_t AfterN, TJudgeRules Rules) const {
  static constexpr TEncodingID Utf16[2] = {encUTF16LE, encUTF16BE}, Utf32[2] = {encUTF32LE, encUTF32BE};
  TStats s = Stats();
  const TZeros z = FinalZeros();
  const int pattern = ZeroPattern(z);
  // UTF-32 needs one whole unit that is not U+0000, and more units that are not U+0000
  // than units that are. Its code points decide against the other readings of the same
  // bytes: a true UTF-32 text holds characters of the BMP (and so NULs or the controls
  // U+0001-U+0010 in either UTF-16 reading) or those of the populated supplementary blocks;
  // UTF-16 of "Āa" is UTF-32 of U+16100 only, the UTF-16 of ".\n" one of plane 10.
  if (FOffset >= 4 && FNonZero && WholeUnits(4, AfterN)) {
    for (int x = 0; x < 2; ++x) {
      if (FNot32[x]) continue;
      const TUnits32& u = s.Units32(x);
      if (u.Nul >= u.Bmp + u.Supplementary) continue;
      if (u.Bmp > 0 || u.Rare == 0) return Utf32[x];
    }
  }
  const TEncodingID eight = EightBit(After, AfterN, Rules.NearUtf8);
  // UTF-8 with characters beyond ASCII stands, and so does UTF-8 but for a few bytes:
  // UTF-16 that is shaped as UTF-8 (nearly) throughout is not to be expected (a byte from 80
  // on beside a zero or a control byte breaks the shape), and UTF-8 read two bytes at a
  // time looks like Hangul and CJK.
  if (eight == encUTF8) return encUTF8;
  const uint64_t statBytes = std::min(FOffset, StatBytes);
  auto controls = [&] { return s.Controls() >= 2 && uint64_t(s.Controls()) * 64 >= statBytes; };
  // A zero pattern may stand in 8-bit text too (names separated by NULs, one "\0x\0" in a
  // long text), so it needs more:
  //  - neighbouring units with zero high bytes in a quarter of the units that are not NUL
  //    at least (Latin text; also "x\0y\0", two one-letter names separated by NULs, which
  //    is read as the UTF-16 of "xy");
  //  - control bytes, and no unit that plain text lacks (Cyrillic, Greek, kana and CJK
  //    units beside line breaks);
  //  - an 8-bit reading with bytes from 80 on that is no UTF-8, no unit that plain text
  //    lacks, and a quarter of the units with a non-zero high byte marked or a quarter of
  //    the bytes from 80 on (CJK or Hangul beside blanks; Western 8-bit text has few);
  //  - a plausible UTF-16 reading.
  if (pattern >= 0 && Paired(pattern, AfterN) && WholeUnits(2, AfterN)) {
    const int o = pattern;
    const int64_t units = static_cast<int64_t>(FOffset / 2) - FNulUnits;
    auto eightHigh = [&] {
      if (eight != encWinANSI) return false;
      const TUnits& u = s.Units(o);
      const int64_t marked = u.LowMarked + u.HighMarked + u.Surrogates;
      return marked * 4 >= u.Wide || uint64_t(s.HighBytes()) * 4 >= statBytes;
    };
    if (z.Pairs[o] * 4 >= units || (s.Clean(o) && (controls() || eightHigh())) ||
        (Eligible16(s, o, AfterN) && Marked16(s, o, true)))
      return Utf16[o];
  }
  const int64_t loneZeros = z.Lone[0] + z.Lone[1];
  if (eight == encASCII && loneZeros == 0 && s.Controls() == 0) return encASCII;
  // Zeros at both parities or none, bytes that are no UTF-8: a plausible UTF-16 reading
  // wins; leniently judged when control bytes or lone zeros make the 8-bit reading
  // implausible. (The zeros of characters such as U+4E00 in CJK text make a pattern of the
  // other byte order.) Double-byte 8-bit text without zero bytes keeps the 8-bit reading:
  // its lead and trail bytes read two at a time look like CJK units. Where a byte order's
  // surrogates pair up and its first units hold none that text lacks (BadAhead), double-byte
  // text is looked for first: it keeps the 8-bit reading whatever the UTF-16 readings are,
  // whose units then need not all be counted.
  const bool doubleByteRule = !FZeroSeen && Rules.DoubleByte;
  auto ahead = [&](int Order) { return Paired(Order, AfterN) && !s.BadAhead(Order); };
  TEncodingID verdict = eight;
  if (!(doubleByteRule && WholeUnits(2, AfterN) && (ahead(0) || ahead(1)) && s.DoubleByte())) {
    const int o = Best16(s, [&] { return controls() || uint64_t(loneZeros) * 64 >= FOffset; }, AfterN);
    if (o >= 0 && (!doubleByteRule || !s.DoubleByte())) verdict = Utf16[o];
  }
  return Rules.ZeroFree && !FZeroSeen ? Checked(s, verdict, eight, AfterN) : verdict;
}

// The verdict on a text without zero bytes (Eight, the 8-bit reading, or UTF-16 of one byte
// order), checked by what it reads (TStats::EightBitReads, TStats::Reads16): it stands
// where that passes. Where it fails:
//  - UTF-16 gives way to the 8-bit reading where that passes, else to UTF-16 of the other
//    byte order where that is eligible (Eligible16) and passes;
//  - the 8-bit reading gives way to UTF-16 of a byte order that is eligible, passes and
//    holds kana (TStats::Kana); of both, to the one whose high bytes are fewer distinct
//    values, as Best16 takes it. Passing is not enough here: a single control byte, which
//    8-bit text holds now and then, fails the 8-bit reading, and 8-bit letters read two at
//    a time are CJK that passes.
// Else the verdict stands.
TEncodingID TByteJudge::Checked(TStats& S, TEncodingID Verdict, TEncodingID Eight, size_t AfterN) const {
  static constexpr TEncodingID Utf16[2] = {encUTF16LE, encUTF16BE};
  const int order = Verdict == encUTF16LE ? 0 : Verdict == encUTF16BE ? 1 : -1;
  if (order < 0 ? S.EightBitReads() : S.Reads16(order)) return Verdict;
  if (order >= 0) {
    if (S.EightBitReads()) return Eight;
    return Eligible16(S, 1 - order, AfterN) && S.Reads16(1 - order) ? Utf16[1 - order] : Verdict;
  }
  auto reads = [&](int Order) { return Eligible16(S, Order, AfterN) && S.Kana(Order) && S.Reads16(Order); };
  const bool le = reads(0), be = reads(1);
  if (le && be) return S.Distinct(0) <= S.Distinct(1) ? encUTF16LE : encUTF16BE;
  return le ? encUTF16LE : be ? encUTF16BE : Verdict;
}

bool TByteJudge::SureOfNul() const {
  return FZeroSeen && (FNulUnits > 0 || (FBad16[0] && FBad16[1])) && (FNul32 || (FNot32[0] && FNot32[1]));
}

std::string TByteJudge::State() const {
  const TZeros z = FinalZeros();
  std::string out;
  auto put = [&out](const char* Name, int64_t Value) {
    out += Name;
    out += '=';
    out += std::to_string(Value);
    out += ' ';
  };
  put("lone", z.Lone[0]), put("lone.even", z.Lone[1]), put("pairs", z.Pairs[0]), put("pairs.even", z.Pairs[1]);
  put("residues", z.Residues), put("nulunits", FNulUnits), put("zero", FZeroSeen), put("nonzero", FNonZero);
  put("not32", FNot32[0]), put("not32.be", FNot32[1]), put("bad16", FBad16[0]), put("bad16.be", FBad16[1]);
  put("open16", FOpen16[0] && !FBad16[0]), put("open16.be", FOpen16[1] && !FBad16[1]), put("nul32", FNul32);
  put("high", FHigh);
  // Counts that rule UTF-8 but for a few bytes out are left where they were when they did.
  if (FOutOfReach || NearOutOfReach(FSequences, FBroken, FOffset, FPending > 0)) put("outofreach", 1);
  else put("sequences", FSequences), put("broken", FBroken), put("pending", FPending);
  TStats s = Stats();
  put("controls", s.Controls()), put("highbytes", s.HighBytes()), put("distinct", s.Distinct(0));
  put("distinct.even", s.Distinct(1)), put("doublebyte", s.DoubleByte());
  put("reads8", s.EightBitReads()), put("reads16", s.Reads16(0)), put("reads16.be", s.Reads16(1));
  put("kana", s.Kana(0)), put("kana.be", s.Kana(1));
  for (int o = 0; o < 2; ++o) {
    const TUnits& u = s.Units(o);
    const TUnits32& w = s.Units32(o);
    put("bad", u.Bad), put("wide", u.Wide), put("highmarked", u.HighMarked), put("lowmarked", u.LowMarked);
    put("surrogates", u.Surrogates), put("bmp32", w.Bmp), put("supplementary32", w.Supplementary);
    put("rare32", w.Rare), put("nul32units", w.Nul);
  }
  return out;
}

}  // namespace zeltextfiles_judge
