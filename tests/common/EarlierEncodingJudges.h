// The encoding detection of earlier releases, kept as references for the tests and the
// benchmark of today's detection (ZelTextFiles_Judge.h): their code as it was, less the
// early verdicts on NULs that nothing here asks for, and with the parts that the two had
// word for word alike (the UTF-8 shape and the 8-bit verdict, TEightBitJudge) written once:
//
//   ZeroPatternDetect     the release that told UTF-16 and UTF-32 by the places (modulo 4)
//                         at which zero bytes stand, then pure ASCII, then the UTF-8 shape;
//   NeighbourZerosDetect  the release that took UTF-32 by every unit's top byte zero and
//                         UTF-16 by zeros two bytes behind a zero at one parity, its
//                         surrogates paired;
//   WeighedDetect         the release that weighed the readings against each other: today's
//                         judge without the rules that came after it (TJudgeRules), UTF-8
//                         but for a few bytes, double-byte text and zero-free text;
//   DoubleByteDetect      the release that took UTF-8 but for a few bytes for UTF-8 and kept
//                         double-byte text 8-bit: today's judge without the rules for text
//                         without zero bytes.
//
// Each takes the whole content (a byte-order mark included) as that release's
// DetectBytesEncoding(Data, false, 0) took it.
#pragma once

#include "ZelTextFiles.h"
#include "ZelTextFiles_Judge.h"
#include "ZelTextFiles_Utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace earlier_judges {

using zeltextfiles_utf8::HighBits;
using zeltextfiles_utf8::Load8;

// What both releases judged alike: whether any byte has its high bit set, whether the bytes
// are shaped as UTF-8 sequences, and what that makes of a content whose zero bytes decided
// nothing.
class TEightBitJudge {
 protected:
  // The shape, one byte at a time.
  void ShapeByte(unsigned c) {
    if (c >= 0x80) FHigh = true;
    if (!FBadShape) {
      if (FPending > 0) {
        if ((c & 0xC0) != 0x80) FBadShape = true;
        else --FPending;
      } else if (c >= 0x80) {
        if (c >= 0xC0 && c <= 0xDF) FPending = 1;
        else if (c >= 0xE0 && c <= 0xEF) FPending = 2;
        else if (c >= 0xF0 && c <= 0xF7) FPending = 3;
        else FBadShape = true;
      }
    }
  }
#if defined(__SSE2__)
  // Whether the sixteen bytes v (high: their high bits as a mask, bit j for byte j) break the
  // shape: the continuation bytes must be exactly those that the leads before them ask for,
  // and no byte may be F8-FF. Carry: the first bytes that must be continuation bytes, asked
  // for by the bytes before; it becomes those that these sixteen ask of the next.
  static bool BreaksShape(__m128i v, unsigned high, unsigned& carry) {
    auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    // As signed bytes: 80-BF are below -64; E0-FF above -33, F0-FF above -17, F8-FF above -9.
    const unsigned cont = mask(_mm_cmplt_epi8(v, _mm_set1_epi8(-64)));
    const unsigned lead = high & ~cont;
    const unsigned lead3 = high & mask(_mm_cmpgt_epi8(v, _mm_set1_epi8(-33)));
    const unsigned lead4 = high & mask(_mm_cmpgt_epi8(v, _mm_set1_epi8(-17)));
    const unsigned bad = high & mask(_mm_cmpgt_epi8(v, _mm_set1_epi8(-9)));
    // The bytes the leads ask for, here and (bits 16-18) in the next sixteen.
    const unsigned asked = (lead << 1) | (lead3 << 2) | (lead4 << 3) | carry;
    carry = asked >> 16;
    return bad || cont != (asked & 0xFFFF);
  }
#endif
  // Pure ASCII, else the system code page when the bytes are not shaped as UTF-8, else
  // UTF-8. After: the bytes of the content that follow the judged ones (at most three are
  // looked at), empty when the judged bytes reach the end.
  TEncodingID EightBit(const unsigned char* After, size_t AfterN) const {
    if (!FHigh) return encASCII;
    if (FBadShape) return encWinANSI;
    // A sequence that runs past the judged bytes: UTF-8 only when the limit cut it and
    // the bytes behind the limit complete it.
    if (FPending > 0) {
      if (AfterN < static_cast<size_t>(FPending)) return encWinANSI;
      for (int k = 0; k < FPending; ++k)
        if ((After[k] & 0xC0) != 0x80) return encWinANSI;
    }
    return encUTF8;
  }

  bool FHigh = false;
  bool FBadShape = false;
  int FPending = 0;  // continuation bytes still expected
};

namespace zero_pattern {

// Judges the bytes of a content that has no byte-order mark, as they come in pieces: the
// pattern of zero bytes (by position modulo 4), whether any byte has its high bit set, and
// whether the bytes are shaped as UTF-8 sequences.
class TByteJudge : public TEightBitJudge {
 public:
  void Add(const unsigned char* p, size_t N) {
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, as bit masks (bit j for byte j): where the zero bytes are,
    // whether any high bit is set, and the shape: the continuation bytes must be exactly
    // those that the leads before them ask for, and no byte may be F8-FF.
    const __m128i zero = _mm_setzero_si128();
    auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    unsigned carry = (1u << FPending) - 1;  // the first bytes that must be continuation bytes
    for (; i + 16 <= N; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const unsigned zeros = mask(_mm_cmpeq_epi8(v, zero));
      const unsigned high = mask(v);
      if ((zeros | high) == 0 && (carry == 0 || FBadShape)) continue;
      if (zeros) {
        // Residue r (of the position in the content modulo 4) has its bits every four.
        const uint64_t base = FOffset + i;
        for (unsigned r = 0; r < 4; ++r)
          if (zeros & (0x1111u << ((r - base) & 3))) FZero[r] = true;
      }
      if (high) FHigh = true;
      if (FBadShape) continue;
      if (BreaksShape(v, high, carry)) FBadShape = true;
    }
    if (!FBadShape) FPending = std::popcount(carry);
#endif
    while (i < N) {
      // Words without zero bytes and without high bits are skipped quickly.
      if (FPending == 0 && ((FOffset + i) & 7) == 0) {
        while (i + 8 <= N) {
          const uint64_t v = Load8(p + i);
          if ((v & HighBits) || (((v - 0x0101010101010101ull) & ~v & HighBits) != 0)) break;
          i += 8;
        }
        if (i >= N) break;
      }
      const unsigned c = p[i];
      if (c == 0) FZero[(FOffset + i) & 3] = true;
      ShapeByte(c);
      ++i;
    }
    FOffset += N;
  }
  // After: the bytes of the content that follow the judged ones (at most three are
  // looked at), empty when the judged bytes reach the end.
  TEncodingID Result(const unsigned char* After, size_t AfterN) const {
    const bool* z = FZero;
    if (!z[0] && z[1] && !z[2] && z[3]) return encUTF16LE;
    if (z[0] && !z[1] && z[2] && !z[3]) return encUTF16BE;
    if (!z[0] && z[1] && z[2] && z[3]) return encUTF32LE;
    if (z[0] && z[1] && z[2] && !z[3]) return encUTF32BE;
    return EightBit(After, AfterN);
  }

 private:
  bool FZero[4] = {false, false, false, false};
  uint64_t FOffset = 0;
};

}  // namespace zero_pattern

namespace neighbour_zeros {

// Judges the bytes of a content that has no byte-order mark, as they come in pieces: how
// many zero bytes stand at each position modulo 4, whether the bytes can be UTF-32 of
// either byte order (every unit's top byte zero, the byte below it at most 10), whether
// the surrogates of UTF-16 of either byte order pair up, whether any byte has its high bit
// set, and whether the bytes are shaped as UTF-8 sequences.
//
// UTF-16 is told by its zero bytes: the high bytes of Latin text (zeros at odd places in
// little endian, most of them in neighbouring units) outweigh the low bytes of characters
// such as U+4E00, U+3000 or an emoji's low surrogate (zeros at even places), and its
// surrogates pair up. A zero two bytes behind another counts as a neighbour: an 8-bit text
// with stray NULs has few such pairs, and as many at either parity.
class TByteJudge : public TEightBitJudge {
 public:
  void Add(const unsigned char* p, size_t N) {
    size_t i = 0;
    // Byte by byte up to the start of a four-byte unit.
    for (; i < N && ((FOffset + i) & 3) != 0; ++i) Byte(p[i], FOffset + i);
#if defined(__SSE2__)
    // Sixteen bytes (four units) at a time, as bit masks (bit j for byte j): where the zero
    // bytes are, whether any high bit is set, the surrogate bytes, and the shape: the
    // continuation bytes must be exactly those that the leads before them ask for, and no
    // byte may be F8-FF.
    const __m128i zero = _mm_setzero_si128();
    auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    unsigned carry = (1u << FPending) - 1;  // the first bytes that must be continuation bytes
    // The state in locals while the loop runs (the bytes read may alias the members).
    bool nonZero = FNonZero, not32le = FNot32[0], not32be = FNot32[1], highSeen = FHigh, badShape = FBadShape;
    bool open[2] = {FOpen16[0], FOpen16[1]}, bad16[2] = {FBad16[0], FBad16[1]};
    bool nul16 = FNul16, nul32 = FNul32;
    unsigned behind = FBehind;
    int64_t zeroCount[4] = {FZeros[0], FZeros[1], FZeros[2], FZeros[3]}, pairCount[2] = {FPairs[0], FPairs[1]};
    for (; i + 16 <= N; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const unsigned zeros = mask(_mm_cmpeq_epi8(v, zero));
      const unsigned high = mask(v);
      if ((zeros | high) == 0) {
        // ASCII without zeros (the common case): no UTF-32 (its top bytes are not zero), no
        // surrogate (one left open is not closed), no zero to pair with.
        nonZero = not32le = not32be = true;
        bad16[0] |= open[0];
        bad16[1] |= open[1];
        open[0] = open[1] = false;
        behind = 0;
        if (carry == 0 || badShape) continue;
      } else {
        if (zeros != 0xFFFF) {
          nonZero = true;
          // The top byte of a little-endian unit (place 3) or of a big-endian one (place 0).
          not32le |= (~zeros & 0x8888) != 0;
          not32be |= (~zeros & 0x1111) != 0;
        }
        if (zeros) {
          for (unsigned r = 0; r < 4; ++r) zeroCount[r] += std::popcount(zeros & (0x1111u << r));
          // Zeros two bytes behind a zero (the two bytes before these sixteen from behind).
          const unsigned before = ((behind >> 1) & 1u) | ((behind & 1u) << 1);
          const unsigned pairs = zeros & ((zeros << 2) | before);
          pairCount[0] += std::popcount(pairs & 0xAAAAu);
          pairCount[1] += std::popcount(pairs & 0x5555u);
          nul16 |= (zeros & (zeros >> 1) & 0x5555) != 0;
          nul32 |= (zeros & (zeros >> 1) & (zeros >> 2) & (zeros >> 3) & 0x1111) != 0;
        }
        behind = ((zeros >> 15) & 1u) | (((zeros >> 14) & 1u) << 1);
        if (!(not32le && not32be)) {
          // The byte below the top one (place 2 or 1) is at most 10 in UTF-32.
          const __m128i lim = _mm_set1_epi8(0x10);
          const unsigned above = ~mask(_mm_cmpeq_epi8(_mm_min_epu8(v, lim), v)) & 0xFFFF;
          not32le |= (above & 0x4444) != 0;
          not32be |= (above & 0x2222) != 0;
        }
        // As signed bytes: D8-DB are -40 to -37, DC-DF -36 to -33.
        const unsigned sur = high ? high & mask(_mm_cmpgt_epi8(v, _mm_set1_epi8(-41))) &
                                        mask(_mm_cmplt_epi8(v, _mm_set1_epi8(-32)))
                                  : 0u;
        if (sur || open[0] || open[1]) {
          const unsigned leads = sur & mask(_mm_cmplt_epi8(v, _mm_set1_epi8(-36)));
          const unsigned trails = sur & ~leads;
          // The high byte of a unit stands at odd places in little endian, at even ones in big.
          for (int o = 0; o < 2; ++o) {
            const unsigned places = o == 0 ? 0xAAAAu : 0x5555u;
            const unsigned h = leads & places, l = trails & places;
            const unsigned opened = open[o] ? (places & 3u) : 0u;
            bad16[o] |= (((h << 2) | opened) & 0xFFFF) != l;
            open[o] = (h >> 14) != 0;
          }
        }
      }
      if (high) highSeen = true;
      if (badShape) continue;
      if (BreaksShape(v, high, carry)) badShape = true;
    }
    FNonZero = nonZero;
    FNot32[0] = not32le;
    FNot32[1] = not32be;
    FHigh = highSeen;
    FBadShape = badShape;
    FOpen16[0] = open[0];
    FOpen16[1] = open[1];
    FBad16[0] = bad16[0];
    FBad16[1] = bad16[1];
    FNul16 = nul16;
    FNul32 = nul32;
    FBehind = behind;
    for (int r = 0; r < 4; ++r) FZeros[r] = zeroCount[r];
    FPairs[0] = pairCount[0];
    FPairs[1] = pairCount[1];
    if (!FBadShape) FPending = std::popcount(carry);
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
          FBehind = 0;
          CloseOpenSurrogates();
        }
        if (i >= N) break;
      }
      Byte(p[i], FOffset + i);
      ++i;
    }
    FOffset += N;
  }
  // After: the bytes of the content that follow the judged ones (at most three are
  // looked at), empty when the judged bytes reach the end.
  TEncodingID Result(const unsigned char* After, size_t AfterN) const {
    const int64_t* z = FZeros;
    // UTF-32 needs one whole unit that is not U+0000.
    if (FOffset >= 4 && FNonZero) {
      if (!FNot32[0]) return encUTF32LE;
      if (!FNot32[1]) return encUTF32BE;
    }
    // A high surrogate that the judged bytes end with is paired behind them, if anywhere.
    auto paired = [&](int o) { return !FBad16[o] && (!FOpen16[o] || AfterN > 0); };
    const int64_t even = z[0] + z[2], odd = z[1] + z[3];
    if (FPairs[0] > FPairs[1] && odd >= even && paired(0)) return encUTF16LE;
    if (FPairs[1] > FPairs[0] && even >= odd && paired(1)) return encUTF16BE;
    return EightBit(After, AfterN);
  }

 private:
  // A high surrogate left open meets a unit that is no low surrogate.
  void CloseOpenSurrogates() {
    for (int o = 0; o < 2; ++o)
      if (FOpen16[o]) FBad16[o] = true, FOpen16[o] = false;
  }
  void Byte(unsigned c, uint64_t Pos) {
    const unsigned r = static_cast<unsigned>(Pos & 3);
    if (r == 0) FUnitZeros = 0;
    if (c == 0) {
      ++FZeros[r];
      if (FBehind & 2u) ++FPairs[(Pos & 1) ? 0 : 1];
      FUnitZeros |= 1u << r;
      if ((r & 1) && (FUnitZeros & (1u << (r - 1)))) FNul16 = true;
      if (FUnitZeros == 15) FNul32 = true;
    } else {
      FNonZero = true;
      if (r == 3) FNot32[0] = true;
      if (r == 0) FNot32[1] = true;
    }
    FBehind = ((FBehind << 1) | (c == 0 ? 1u : 0u)) & 3u;
    if (c > 0x10) {
      if (r == 2) FNot32[0] = true;
      if (r == 1) FNot32[1] = true;
    }
    // The high byte of a unit: at odd places in little endian, at even ones in big endian.
    const int o = (Pos & 1) ? 0 : 1;
    const bool lead = c >= 0xD8 && c <= 0xDB, trail = c >= 0xDC && c <= 0xDF;
    if (FOpen16[o] != trail) FBad16[o] = true;
    FOpen16[o] = lead;
    ShapeByte(c);
  }

  int64_t FZeros[4] = {0, 0, 0, 0};  // zero bytes by position modulo 4
  unsigned FUnitZeros = 0;           // which bytes of the current four-byte unit are zero
  unsigned FBehind = 0;              // bit 0: the byte before is zero; bit 1: the one before it
  int64_t FPairs[2] = {0, 0};        // zeros two bytes behind a zero, at odd and at even places
  bool FNonZero = false;
  bool FNot32[2] = {false, false};   // no UTF-32 of that byte order (0 little, 1 big endian)
  bool FBad16[2] = {false, false};   // unpaired surrogates in UTF-16 of that byte order
  bool FOpen16[2] = {false, false};  // the last unit of that byte order is a high surrogate
  // A unit U+0000 of UTF-16, of UTF-32: the release's early verdict on NULs read them (it is
  // not copied; Add still does its work, which the benchmark weighs).
  bool FNul16 = false, FNul32 = false;
  uint64_t FOffset = 0;
};

}  // namespace neighbour_zeros

// The content's encoding as the release's DetectInMemory gave it without a limit. The
// byte-order marks were told alike by every release: today's detection tells them (a
// judge of five bytes when there is none).
template <class TJudge, class... TRules>
TEncodingID DetectWith(std::string_view Data, TRules... Rules) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Data.data());
  if (Data.size() <= 1) return encASCII;
  const TEncodingID marked = DetectBytesEncoding(Data, true, 5);
  if (marked > encBOMFlag) return marked - encBOMFlag;
  auto judge = [&](TJudge& J) {
    J.Add(p, Data.size());
    return J.Result(nullptr, 0, Rules...);
  };
  // Keeps bytes in itself: on the heap, and (as the readers do) not cleared first.
  if constexpr (sizeof(TJudge) > 4096) return judge(*std::unique_ptr<TJudge>(new TJudge));
  TJudge onStack;
  return judge(onStack);
}

inline TEncodingID ZeroPatternDetect(std::string_view Data) { return DetectWith<zero_pattern::TByteJudge>(Data); }
inline TEncodingID NeighbourZerosDetect(std::string_view Data) {
  return DetectWith<neighbour_zeros::TByteJudge>(Data);
}
inline TEncodingID WeighedDetect(std::string_view Data) {
  return DetectWith<zeltextfiles_judge::TByteJudge>(Data, zeltextfiles_judge::TJudgeRules{false, false, false});
}
inline TEncodingID DoubleByteDetect(std::string_view Data) {
  return DetectWith<zeltextfiles_judge::TByteJudge>(Data, zeltextfiles_judge::TJudgeRules{true, true, false});
}

}  // namespace earlier_judges
