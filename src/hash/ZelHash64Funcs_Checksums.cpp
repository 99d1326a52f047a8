// Checksums: Adler-32, the CRC engine of the catalogue parameter model and the
// sliced CRC-32 of ZIP.
#include <algorithm>
#include <cstring>

#include "ZelHash64Funcs.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LEXAVO_HASH_X86 1
#endif

namespace {

// ---------------------------------------------------------------------------
// Adler-32
// ---------------------------------------------------------------------------
constexpr uint32_t kAdlerBase = 65521;
// Longest run before a reduction. From a and b below 65521 and bytes of 255, b reaches at most
// 65520 + 3800 * 65520 + 255 * 3800 * 3801 / 2 = 2090626020, which fits in 32 bits.
constexpr int32_t kAdlerRun = 3800;

void AdlerRunScalar(const uint8_t* p, int32_t n, uint32_t& a, uint32_t& b) {
  uint32_t sa = a, sb = b;
  while (n >= 8) {
    sa += p[0]; sb += sa;
    sa += p[1]; sb += sa;
    sa += p[2]; sb += sa;
    sa += p[3]; sb += sa;
    sa += p[4]; sb += sa;
    sa += p[5]; sb += sa;
    sa += p[6]; sb += sa;
    sa += p[7]; sb += sa;
    p += 8;
    n -= 8;
  }
  while (n-- > 0) {
    sa += *p++;
    sb += sa;
  }
  a = sa;
  b = sb;
}

#ifdef LEXAVO_HASH_X86
// A run of n bytes (a multiple of 32, at most kAdlerRun) with 32 bytes a step:
// the byte sums go to A, and B grows by n * A plus each byte weighted by the
// number of positions from it to the run's end.
__attribute__((target("avx2"))) void AdlerRunAVX2(const uint8_t* p, int32_t n, uint32_t& a, uint32_t& b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones16 = _mm256_set1_epi16(1);
  const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                           15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  __m256i sums = zero, prefix = zero, weighted = zero;
  for (int32_t i = 0; i < n; i += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    // Taken before sums grows, so a block's bytes are counted once for each later block. With n =
    // 64 the first byte gets 32 * 1 from here and 32 from weights, its full 64 positions.
    prefix = _mm256_add_epi32(prefix, sums);
    // The sum of absolute differences against zero adds eight bytes into each 64-bit lane, at most
    // 2040 a step, so the 32-bit additions do not overflow within a run.
    sums = _mm256_add_epi32(sums, _mm256_sad_epu8(v, zero));
    // A pair of products is at most 255 * (32 + 31) = 16065, so the saturating 16-bit addition
    // never saturates.
    weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), ones16));
  }
  alignas(32) uint32_t s[8], q[8], w[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(s), sums);
  _mm256_store_si256(reinterpret_cast<__m256i*>(q), prefix);
  _mm256_store_si256(reinterpret_cast<__m256i*>(w), weighted);
  uint64_t sumBytes = 0, sumPrefix = 0, sumWeighted = 0;
  for (int k = 0; k < 8; ++k) {
    sumBytes += s[k];
    sumPrefix += q[k];
    sumWeighted += w[k];
  }
  uint64_t nb = uint64_t(b) + uint64_t(n) * a + 32 * sumPrefix + sumWeighted;
  a = static_cast<uint32_t>((a + sumBytes) % kAdlerBase);
  b = static_cast<uint32_t>(nb % kAdlerBase);
}

bool CpuHasAVX2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

THashAdler32::THashAdler32() : THashBase(4, 1) {}

void THashAdler32::Initialize() {
  A = 1;
  B = 0;
}

void THashAdler32::TransformBytes(const uint8_t* data, int32_t index, int32_t length) {
  const uint8_t* p = data + index;
#ifdef LEXAVO_HASH_X86
  if (length >= 64 && CpuHasAVX2()) {
    while (length >= 32) {
      // Rounded down to whole 32-byte steps: a full run is 3800 & ~31 = 3776 bytes. What remains,
      // under 32 bytes, falls through to the scalar loop.
      int32_t n = std::min(length, kAdlerRun) & ~31;
      AdlerRunAVX2(p, n, A, B);
      p += n;
      length -= n;
    }
  }
#endif
  while (length > 0) {
    int32_t n = std::min(length, kAdlerRun);
    AdlerRunScalar(p, n, A, B);
    A %= kAdlerBase;
    B %= kAdlerBase;
    p += n;
    length -= n;
  }
}

IHashResult THashAdler32::TransformFinal() {
  // Both halves are below 65521 here, since each run ends in a reduction, so they do not overlap.
  // For the single byte 97, A = B = 98 and the value is 0x00620062.
  IHashResult result = THashResult::CreateFromUInt32((B << 16) | A);
  Initialize();
  return result;
}

// ---------------------------------------------------------------------------
// Generic CRC
// ---------------------------------------------------------------------------
uint64_t Reflect(int32_t width, uint64_t value) {
  if (width <= 0) return 0;
  if (width > 64) width = 64;
  uint64_t r = 0;
  // Bits above width are dropped; Reflect(3, 6) turns 110 into 011, giving 3.
  for (int32_t i = 0; i < width; ++i) {
    r = (r << 1) | (value & 1);
    value >>= 1;
  }
  return r;
}

THashCRC::THashCRC(int32_t width, uint64_t polynomial, uint64_t init, bool isInputReflected,
                   bool isOutputReflected, uint64_t xorOut, uint64_t /*checkValue*/, bool reverseDigest)
    : THashBase(0, 1) {
  if (width < 3 || width > 64) return;  // no parameters: computes nothing, empty digest
  HashSize = width <= 7 ? 1 : width <= 16 ? 2 : width <= 39 ? 4 : 8;
  Width = width;
  Polynomial = polynomial;
  Init = init;
  IsInputReflected = isInputReflected;
  IsOutputReflected = isOutputReflected;
  XorOut = xorOut;
  ReverseDigest = reverseDigest;
}

// Row 0 is the byte table of the model; rows 1 to 7 advance row 0 by one to seven
// further zero bytes, so that eight bytes can be taken in one step. Non-reflected
// rows hold the register left-aligned in 64 bits.
void THashCRC::GenerateTable() {
  CRCTable.assign(8 * 256, 0);
  for (uint32_t i = 0; i < 256; ++i) {
    uint64_t v = IsInputReflected ? Reflect(8, i) : i;
    // Puts the byte at the top of the register, which needs a width of at least 8. Without
    // reflection, for width 32, polynomial 0x04C11DB7 and i = 1, the bit leaves the top on the
    // eighth shift and the masked v is the polynomial itself.
    v <<= (Width - 8);
    for (int k = 0; k < 8; ++k) {
      uint64_t t = v & CRCHighBitMask;
      v <<= 1;
      if (t) v ^= Polynomial;
    }
    if (IsInputReflected) v = Reflect(Width, v);
    v &= CRCMask;
    CRCTable[i] = IsInputReflected ? v : v << (64 - Width);
  }
  for (int row = 1; row < 8; ++row) {
    for (int i = 0; i < 256; ++i) {
      uint64_t prev = CRCTable[(row - 1) * 256 + i];
      CRCTable[row * 256 + i] = IsInputReflected ? (prev >> 8) ^ CRCTable[prev & 255]
                                                 : (prev << 8) ^ CRCTable[prev >> 56];
    }
  }
  IsTableGenerated = true;
}

void THashCRC::Initialize() {
  if (!IsValidWidth()) return;
  // A shift by 64 is undefined, so the full width gets its own mask. Both masks are set before
  // GenerateTable, which reads them.
  CRCMask = Width == 64 ? ~uint64_t(0) : (uint64_t(1) << Width) - 1;
  CRCHighBitMask = uint64_t(1) << (Width - 1);
  Hash = Init;
  if (Width >= 8) {
    if (!IsTableGenerated) GenerateTable();
    // Reflected models run with the register mirrored, so the start value is mirrored too.
    if (IsInputReflected) Hash = Reflect(Width, Hash);
  }
}

void THashCRC::TransformBytes(const uint8_t* data, int32_t index, int32_t length) {
  if (!IsValidWidth() || length <= 0) return;
  const uint8_t* p = data + index;
  const uint64_t* t = CRCTable.data();
  // Too narrow for the byte table, so the bits go in one at a time, highest first. Hash is not
  // masked here: only bit Width - 1 is tested, and TransformFinal clears the bits above it.
  if (Width < 8) {
    for (int32_t k = 0; k < length; ++k) {
      uint64_t c = IsInputReflected ? Reflect(8, p[k]) : p[k];
      for (int bit = 7; bit >= 0; --bit) {
        uint64_t top = Hash & CRCHighBitMask;
        Hash <<= 1;
        if ((c >> bit) & 1) top ^= CRCHighBitMask;
        if (top) Hash ^= Polynomial;
      }
    }
    return;
  }
  if (IsInputReflected) {
    uint64_t h = Hash & CRCMask;
    while (length >= 8) {
      // The register fits in eight bytes and is wholly absorbed by this XOR. The first byte still
      // has seven to follow, hence row 7; the last uses row 0.
      uint64_t x = h ^ LoadLittleEndian64(p);
      h = t[7 * 256 + (x & 255)] ^ t[6 * 256 + ((x >> 8) & 255)] ^ t[5 * 256 + ((x >> 16) & 255)] ^
          t[4 * 256 + ((x >> 24) & 255)] ^ t[3 * 256 + ((x >> 32) & 255)] ^ t[2 * 256 + ((x >> 40) & 255)] ^
          t[1 * 256 + ((x >> 48) & 255)] ^ t[x >> 56];
      p += 8;
      length -= 8;
    }
    while (length-- > 0) h = (h >> 8) ^ t[(h ^ *p++) & 255];
    Hash = h;
  } else {
    // Left-aligned register: the top byte meets the next message byte.
    const int shift = 64 - Width;
    uint64_t g = (Hash & CRCMask) << shift;
    while (length >= 8) {
      uint64_t x = g ^ LoadBigEndian64(p);
      g = t[7 * 256 + (x >> 56)] ^ t[6 * 256 + ((x >> 48) & 255)] ^ t[5 * 256 + ((x >> 40) & 255)] ^
          t[4 * 256 + ((x >> 32) & 255)] ^ t[3 * 256 + ((x >> 24) & 255)] ^ t[2 * 256 + ((x >> 16) & 255)] ^
          t[1 * 256 + ((x >> 8) & 255)] ^ t[x & 255];
      p += 8;
      length -= 8;
    }
    while (length-- > 0) g = (g << 8) ^ t[(g >> 56) ^ *p++];
    // Back to right alignment, the form Hash keeps between calls, so a message may be split
    // anywhere.
    Hash = g >> shift;
  }
}

IHashResult THashCRC::TransformFinal() {
  if (!IsValidWidth()) return THashResult::CreateFromBytes({});
  // From width 8 up the register is already mirrored when the input is, so it is turned only if
  // the output differs. The bitwise path never mirrors its register, so there the output flag
  // alone decides.
  bool reflectOut = Width >= 8 ? IsInputReflected != IsOutputReflected : IsOutputReflected;
  if (reflectOut) Hash = Reflect(Width, Hash);
  Hash = (Hash ^ XorOut) & CRCMask;
  TBytes bytes(static_cast<size_t>(HashSize));
  for (int32_t i = 0; i < HashSize; ++i) bytes[i] = static_cast<uint8_t>(Hash >> (8 * (HashSize - 1 - i)));
  if (ReverseDigest) std::reverse(bytes.begin(), bytes.end());
  Initialize();
  return THashResult::CreateFromBytes(std::move(bytes));
}

// The last argument turns the digest round: a final value of 0xFC891918 comes out as the bytes 18
// 19 89 FC.
THashCRC32_BZIP2_REVERSED::THashCRC32_BZIP2_REVERSED()
    : THashCRC(32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF, 0xFC891918, true) {}

// ---------------------------------------------------------------------------
// CRC-32, sliced by 16
// ---------------------------------------------------------------------------
THashLibUInt32Array BuildCRC32SlicingTable(uint32_t reflectedPolynomial) {
  THashLibUInt32Array table(16 * 256);
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t h = i;
    // h carries on from row to row, so row j is the byte followed by j zero bytes. For i = 128 the
    // eighth shift drops the 1 bit and row 0 gets the polynomial itself.
    for (int j = 0; j < 16; ++j) {
      for (int k = 0; k < 8; ++k) h = (h >> 1) ^ ((h & 1) ? reflectedPolynomial : 0);
      table[j * 256 + i] = h;
    }
  }
  return table;
}

const uint32_t* PKZIPTable() {
  static const THashLibUInt32Array table = BuildCRC32SlicingTable(0xEDB88320);
  return table.data();
}

void CRC32SlicingUpdate(THashCRC32Fast& state, int32_t index, int32_t length, const uint8_t* data,
                        const uint32_t* table) {
  if (length <= 0) return;
  const uint8_t* p = data + index;
  // CurrentCRC holds the finished, inverted value, so the register is its complement; a start of 0
  // gives 0xFFFFFFFF.
  uint32_t c = ~state.CurrentCRC;
  const uint32_t* t = table;
  while (length >= 16) {
    // Only the first word meets the 32-bit register. The first byte has 15 after it in the step,
    // hence row 15.
    uint32_t w0 = LoadLittleEndian32(p) ^ c;
    uint32_t w1 = LoadLittleEndian32(p + 4);
    uint32_t w2 = LoadLittleEndian32(p + 8);
    uint32_t w3 = LoadLittleEndian32(p + 12);
    c = t[15 * 256 + (w0 & 255)] ^ t[14 * 256 + ((w0 >> 8) & 255)] ^ t[13 * 256 + ((w0 >> 16) & 255)] ^
        t[12 * 256 + (w0 >> 24)] ^ t[11 * 256 + (w1 & 255)] ^ t[10 * 256 + ((w1 >> 8) & 255)] ^
        t[9 * 256 + ((w1 >> 16) & 255)] ^ t[8 * 256 + (w1 >> 24)] ^ t[7 * 256 + (w2 & 255)] ^
        t[6 * 256 + ((w2 >> 8) & 255)] ^ t[5 * 256 + ((w2 >> 16) & 255)] ^ t[4 * 256 + (w2 >> 24)] ^
        t[3 * 256 + (w3 & 255)] ^ t[2 * 256 + ((w3 >> 8) & 255)] ^ t[1 * 256 + ((w3 >> 16) & 255)] ^
        t[w3 >> 24];
    p += 16;
    length -= 16;
  }
  while (length-- > 0) c = t[(c ^ *p++) & 255] ^ (c >> 8);
  state.CurrentCRC = ~c;
}

THashCRC32Fast::THashCRC32Fast() : THashBase(4, 1) {}

void THashCRC32Fast::Initialize() { CurrentCRC = 0; }

IHashResult THashCRC32Fast::TransformFinal() {
  IHashResult result = THashResult::CreateFromUInt32(CurrentCRC);
  Initialize();
  return result;
}

void THashCRC32_PKZIP::TransformBytes(const uint8_t* data, int32_t index, int32_t length) {
  CRC32SlicingUpdate(*this, index, length, data, PKZIPTable());
}

IHashResult THashCRC32_PKZIP_REVERSED::TransformFinal() {
  // Swapped in place just before the base reads it; the base then resets CurrentCRC to 0, so the
  // swapped value does not enter the next message.
  CurrentCRC = SwapBytes(CurrentCRC);
  return THashCRC32Fast::TransformFinal();
}
