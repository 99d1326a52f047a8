// SHA-0 (FIPS 180), SHA-1, SHA-224, SHA-256, SHA-384 and SHA-512 (FIPS 180-4),
// with the processor's SHA instructions for SHA-1 and SHA-256 where present.
#include <atomic>
#include <bit>
#include <cstring>

#include "ZelHash64Funcs.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define LEXAVO_HASH_X86 1
#endif

namespace {

constexpr uint32_t kSHA1Init[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
constexpr uint32_t kSHA224Init[8] = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                                     0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
constexpr uint32_t kSHA256Init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr uint64_t kSHA384Init[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                     0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                     0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
constexpr uint64_t kSHA512Init[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                     0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                     0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

alignas(64) constexpr uint32_t kSHA256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

alignas(64) constexpr uint64_t kSHA512K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

TBytes StateBigEndian32(const THashLibUInt32Array& state, int32_t words) {
  TBytes out(static_cast<size_t>(words) * 4);
  CopyBigEndian32(state.data(), 0, out.data(), 0, words * 4);
  return out;
}
TBytes StateBigEndian64(const THashLibUInt64Array& state, int32_t words) {
  TBytes out(static_cast<size_t>(words) * 8);
  CopyBigEndian64(state.data(), 0, out.data(), 0, words * 8);
  return out;
}

// ---------------------------------------------------------------------------
// The SHA instructions
// ---------------------------------------------------------------------------
#ifdef LEXAVO_HASH_X86
bool ProcessorHasSHA() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  bool sse41 = (c & (1u << 19)) != 0, ssse3 = (c & (1u << 9)) != 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return sse41 && ssse3 && (b & (1u << 29)) != 0;
}
#else
bool ProcessorHasSHA() { return false; }
#endif

// A processor feature the library can use: whether the processor has it, and
// whether it is switched on (by default where it is there).
struct TFeatureSwitch {
  explicit TFeatureSwitch(bool available) : Available(available), Enabled(available) {}
  void Set(bool enabled) { Enabled.store(enabled && Available); }
  const bool Available;
  std::atomic<bool> Enabled;
};

// Function-local, so that a hash taken while static objects are constructed finds
// it set (as every table of the library is ready by then).
TFeatureSwitch& SHASwitch() {
  static TFeatureSwitch feature(ProcessorHasSHA());
  return feature;
}

#ifdef LEXAVO_HASH_X86
// One 64-byte block of SHA-1. The state words A..D sit in one register with A in
// the highest lane; E in the highest lane of another.
__attribute__((target("sha,sse4.1,ssse3"))) void SHA1BlockSHANI(uint32_t* state, const uint8_t* block) {
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  const __m128i abcdSaved = abcd, eSaved = e0;
  __m128i m[4];
  for (int i = 0; i < 4; ++i)
    m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), reverse);
  __m128i ePrev = e0, e;
  // Group g holds schedule words 4g..4g+3; m[g % 4] is replaced by group g once
  // group g - 4 has been used.
#define LEXAVO_SHA1_NEXT(g)                                                                              \
  m[(g) % 4] = _mm_sha1msg2_epu32(                                                                       \
      _mm_xor_si128(_mm_sha1msg1_epu32(m[(g) % 4], m[((g) + 1) % 4]), m[((g) + 2) % 4]), m[((g) + 3) % 4]);
#define LEXAVO_SHA1_ROUNDS(g)                    \
  e = _mm_sha1nexte_epu32(ePrev, m[(g) % 4]);    \
  ePrev = abcd;                                  \
  abcd = _mm_sha1rnds4_epu32(abcd, e, (g) / 5);
#define LEXAVO_SHA1_GROUP(g) LEXAVO_SHA1_NEXT(g) LEXAVO_SHA1_ROUNDS(g)
  e = _mm_add_epi32(e0, m[0]);
  ePrev = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
  LEXAVO_SHA1_ROUNDS(1) LEXAVO_SHA1_ROUNDS(2) LEXAVO_SHA1_ROUNDS(3)
  LEXAVO_SHA1_GROUP(4) LEXAVO_SHA1_GROUP(5) LEXAVO_SHA1_GROUP(6) LEXAVO_SHA1_GROUP(7)
  LEXAVO_SHA1_GROUP(8) LEXAVO_SHA1_GROUP(9) LEXAVO_SHA1_GROUP(10) LEXAVO_SHA1_GROUP(11)
  LEXAVO_SHA1_GROUP(12) LEXAVO_SHA1_GROUP(13) LEXAVO_SHA1_GROUP(14) LEXAVO_SHA1_GROUP(15)
  LEXAVO_SHA1_GROUP(16) LEXAVO_SHA1_GROUP(17) LEXAVO_SHA1_GROUP(18) LEXAVO_SHA1_GROUP(19)
#undef LEXAVO_SHA1_GROUP
#undef LEXAVO_SHA1_ROUNDS
#undef LEXAVO_SHA1_NEXT
  e0 = _mm_sha1nexte_epu32(ePrev, eSaved);
  abcd = _mm_add_epi32(abcd, abcdSaved);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

// One 64-byte block of SHA-256. The state is held as the lane groups ABEF and
// CDGH that the instructions work on.
__attribute__((target("sha,sse4.1,ssse3"))) void SHA256BlockSHANI(uint32_t* state, const uint8_t* block) {
  const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);     // B A D C
  __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);  // H G F E
  __m128i s0 = _mm_alignr_epi8(t, s1, 8);   // F E B A: ABEF
  s1 = _mm_blend_epi16(s1, t, 0xF0);        // H G D C: CDGH
  const __m128i s0Saved = s0, s1Saved = s1;
  __m128i m[4];
  for (int i = 0; i < 4; ++i)
    m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), swap);
  __m128i w;
#define LEXAVO_SHA256_NEXT(g)                                                                     \
  m[(g) % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(m[(g) % 4], m[((g) + 1) % 4]), \
                                                  _mm_alignr_epi8(m[((g) + 3) % 4], m[((g) + 2) % 4], 4)), \
                                    m[((g) + 3) % 4]);
#define LEXAVO_SHA256_ROUNDS(g)                                                                  \
  w = _mm_add_epi32(m[(g) % 4], _mm_load_si128(reinterpret_cast<const __m128i*>(kSHA256K + 4 * (g)))); \
  s1 = _mm_sha256rnds2_epu32(s1, s0, w);                                                         \
  s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(w, 0x0E));
#define LEXAVO_SHA256_GROUP(g) LEXAVO_SHA256_NEXT(g) LEXAVO_SHA256_ROUNDS(g)
  LEXAVO_SHA256_ROUNDS(0) LEXAVO_SHA256_ROUNDS(1) LEXAVO_SHA256_ROUNDS(2) LEXAVO_SHA256_ROUNDS(3)
  LEXAVO_SHA256_GROUP(4) LEXAVO_SHA256_GROUP(5) LEXAVO_SHA256_GROUP(6) LEXAVO_SHA256_GROUP(7)
  LEXAVO_SHA256_GROUP(8) LEXAVO_SHA256_GROUP(9) LEXAVO_SHA256_GROUP(10) LEXAVO_SHA256_GROUP(11)
  LEXAVO_SHA256_GROUP(12) LEXAVO_SHA256_GROUP(13) LEXAVO_SHA256_GROUP(14) LEXAVO_SHA256_GROUP(15)
#undef LEXAVO_SHA256_GROUP
#undef LEXAVO_SHA256_ROUNDS
#undef LEXAVO_SHA256_NEXT
  s0 = _mm_add_epi32(s0, s0Saved);
  s1 = _mm_add_epi32(s1, s1Saved);
  t = _mm_shuffle_epi32(s0, 0x1B);   // A B E F
  s1 = _mm_shuffle_epi32(s1, 0xB1);  // G H C D
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(t, s1, 0xF0));      // A B C D
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(s1, t, 8));  // E F G H
}
#endif

inline bool UseSHANI() {
#ifdef LEXAVO_HASH_X86
  return SHASwitch().Enabled.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

}  // namespace

bool HashSHAExtensionsAvailable() { return SHASwitch().Available; }
bool HashSHAExtensionsEnabled() { return SHASwitch().Enabled.load(); }
void SetHashSHAExtensionsEnabled(bool enabled) { SHASwitch().Set(enabled); }

// ---------------------------------------------------------------------------
// SHA-0, SHA-1
// ---------------------------------------------------------------------------
THashSHA0::THashSHA0() : TBlockHash(20, 64, -1), State(5) {}

void THashSHA0::Initialize() {
  std::memcpy(State.data(), kSHA1Init, sizeof kSHA1Init);
  TBlockHash::Initialize();
}

void THashSHA0::Finish() { PadWithBitLength(true); }

void THashSHA0::ExpandBlock(uint32_t (&w)[80]) {
  for (int t = 16; t < 80; ++t) w[t] = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
}

void THashSHA1::ExpandBlock(uint32_t (&w)[80]) {
  for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
}

void THashSHA0::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t w[80];
  CopyBigEndian32(data, index, w, 0, 64);
  ExpandBlock(w);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];
  // Five steps with the roles of a..e renamed instead of moved.
#define LEXAVO_SHA1_FIVE(F, k, t)                          \
  e += std::rotl(a, 5) + F(b, c, d) + (k) + w[t];          \
  b = std::rotl(b, 30);                                    \
  d += std::rotl(e, 5) + F(a, b, c) + (k) + w[t + 1];      \
  a = std::rotl(a, 30);                                    \
  c += std::rotl(d, 5) + F(e, a, b) + (k) + w[t + 2];      \
  e = std::rotl(e, 30);                                    \
  b += std::rotl(c, 5) + F(d, e, a) + (k) + w[t + 3];      \
  d = std::rotl(d, 30);                                    \
  a += std::rotl(b, 5) + F(c, d, e) + (k) + w[t + 4];      \
  c = std::rotl(c, 30);
  LEXAVO_SHA1_FIVE(HashChoose, 0x5A827999u, 0)
  LEXAVO_SHA1_FIVE(HashChoose, 0x5A827999u, 5)
  LEXAVO_SHA1_FIVE(HashChoose, 0x5A827999u, 10)
  LEXAVO_SHA1_FIVE(HashChoose, 0x5A827999u, 15)
  LEXAVO_SHA1_FIVE(HashParity, 0x6ED9EBA1u, 20)
  LEXAVO_SHA1_FIVE(HashParity, 0x6ED9EBA1u, 25)
  LEXAVO_SHA1_FIVE(HashParity, 0x6ED9EBA1u, 30)
  LEXAVO_SHA1_FIVE(HashParity, 0x6ED9EBA1u, 35)
  LEXAVO_SHA1_FIVE(HashMajority, 0x8F1BBCDCu, 40)
  LEXAVO_SHA1_FIVE(HashMajority, 0x8F1BBCDCu, 45)
  LEXAVO_SHA1_FIVE(HashMajority, 0x8F1BBCDCu, 50)
  LEXAVO_SHA1_FIVE(HashMajority, 0x8F1BBCDCu, 55)
  LEXAVO_SHA1_FIVE(HashParity, 0xCA62C1D6u, 60)
  LEXAVO_SHA1_FIVE(HashParity, 0xCA62C1D6u, 65)
  LEXAVO_SHA1_FIVE(HashParity, 0xCA62C1D6u, 70)
  LEXAVO_SHA1_FIVE(HashParity, 0xCA62C1D6u, 75)
#undef LEXAVO_SHA1_FIVE
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  State[4] += e;
  BurnMemory(w, sizeof w);
}

void THashSHA1::TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) {
#ifdef LEXAVO_HASH_X86
  if (UseSHANI()) {
    SHA1BlockSHANI(State.data(), data + index);
    return;
  }
#endif
  THashSHA0::TransformBlock(data, blockLength, index);
}

TBytes THashSHA0::GetResult() { return StateBigEndian32(State, 5); }

// ---------------------------------------------------------------------------
// SHA-224, SHA-256
// ---------------------------------------------------------------------------
THashSHA2_256Base::THashSHA2_256Base(int32_t hashSize) : TBlockHash(hashSize, 64, -1), State(8) {}

void THashSHA2_256Base::Finish() { PadWithBitLength(true); }

void THashSHA2_256Base::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
#ifdef LEXAVO_HASH_X86
  if (UseSHANI()) {
    SHA256BlockSHANI(State.data(), data + index);
    return;
  }
#endif
  uint32_t w[64];
  CopyBigEndian32(data, index, w, 0, 64);
  for (int t = 16; t < 64; ++t) {
    uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
    uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  uint32_t e = State[4], f = State[5], g = State[6], h = State[7];
  for (int t = 0; t < 64; ++t) {
    uint32_t t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + HashChoose(e, f, g) + kSHA256K[t] + w[t];
    uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + HashMajority(a, b, c);
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  State[4] += e;
  State[5] += f;
  State[6] += g;
  State[7] += h;
  BurnMemory(w, sizeof w);
}

void THashSHA2_224::Initialize() {
  std::memcpy(State.data(), kSHA224Init, sizeof kSHA224Init);
  TBlockHash::Initialize();
}
TBytes THashSHA2_224::GetResult() { return StateBigEndian32(State, 7); }

void THashSHA2_256::Initialize() {
  std::memcpy(State.data(), kSHA256Init, sizeof kSHA256Init);
  TBlockHash::Initialize();
}
TBytes THashSHA2_256::GetResult() { return StateBigEndian32(State, 8); }

// ---------------------------------------------------------------------------
// SHA-384, SHA-512
// ---------------------------------------------------------------------------
THashSHA2_512Base::THashSHA2_512Base(int32_t hashSize) : TBlockHash(hashSize, 128, -1), State(8) {}

void THashSHA2_512Base::Finish() {
  // The bit count as 128 bits: the three bits that leave the 64-bit product on top.
  uint64_t high = ProcessedBytes >> 61, low = ProcessedBytes * 8;
  int32_t p = Buffer.Position;
  int32_t zeroCount = p < 112 ? 111 - p : 239 - p;
  TBytes pad(static_cast<size_t>(zeroCount) + 17, 0);
  pad[0] = 0x80;
  size_t at = static_cast<size_t>(zeroCount) + 1;
  for (int i = 0; i < 8; ++i) {
    pad[at + static_cast<size_t>(i)] = static_cast<uint8_t>(high >> (56 - 8 * i));
    pad[at + 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(low >> (56 - 8 * i));
  }
  TransformBytes(pad.data(), 0, static_cast<int32_t>(pad.size()));
}

namespace {
// One 128-byte block of SHA-512 into the eight state words: the portable rounds.
void SHA512Block(uint64_t* state, const uint8_t* block) {
  // The schedule is kept as a window of the last 16 words, each extended in the
  // round that uses it: a separate schedule loop of 80 words runs at about
  // two thirds of this speed here.
  uint64_t w[16];
  for (int t = 0; t < 16; ++t) w[t] = LoadBigEndian64(block + 8 * t);
  uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
  // One round with the roles of the eight variables passed in: round t + i,
  // schedule word i of the window. Sixteen in a row bring the roles back.
#define LEXAVO_SHA512_ROUND(a, b, c, d, e, f, g, h, i, t)                                              \
  {                                                                                                    \
    if ((t) >= 16) {                                                                                   \
      uint64_t x = w[((i) + 1) & 15], y = w[((i) + 14) & 15];                                          \
      w[i] += (std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7)) + w[((i) + 9) & 15] +                      \
              (std::rotr(y, 19) ^ std::rotr(y, 61) ^ (y >> 6));                                        \
    }                                                                                                  \
    uint64_t t1 = h + kSHA512K[(t) + (i)] + w[i] + HashChoose(e, f, g) +                                \
                  (std::rotr(e, 14) ^ std::rotr(e, 18) ^ std::rotr(e, 41));                            \
    d += t1;                                                                                           \
    h = t1 + (std::rotr(a, 28) ^ std::rotr(a, 34) ^ std::rotr(a, 39)) + HashMajority(a, b, c);           \
  }
#define LEXAVO_SHA512_SIXTEEN(t)                                                                                   \
  LEXAVO_SHA512_ROUND(a, b, c, d, e, f, g, h, 0, t) LEXAVO_SHA512_ROUND(h, a, b, c, d, e, f, g, 1, t)             \
  LEXAVO_SHA512_ROUND(g, h, a, b, c, d, e, f, 2, t) LEXAVO_SHA512_ROUND(f, g, h, a, b, c, d, e, 3, t)             \
  LEXAVO_SHA512_ROUND(e, f, g, h, a, b, c, d, 4, t) LEXAVO_SHA512_ROUND(d, e, f, g, h, a, b, c, 5, t)             \
  LEXAVO_SHA512_ROUND(c, d, e, f, g, h, a, b, 6, t) LEXAVO_SHA512_ROUND(b, c, d, e, f, g, h, a, 7, t)             \
  LEXAVO_SHA512_ROUND(a, b, c, d, e, f, g, h, 8, t) LEXAVO_SHA512_ROUND(h, a, b, c, d, e, f, g, 9, t)             \
  LEXAVO_SHA512_ROUND(g, h, a, b, c, d, e, f, 10, t) LEXAVO_SHA512_ROUND(f, g, h, a, b, c, d, e, 11, t)           \
  LEXAVO_SHA512_ROUND(e, f, g, h, a, b, c, d, 12, t) LEXAVO_SHA512_ROUND(d, e, f, g, h, a, b, c, 13, t)           \
  LEXAVO_SHA512_ROUND(c, d, e, f, g, h, a, b, 14, t) LEXAVO_SHA512_ROUND(b, c, d, e, f, g, h, a, 15, t)
  LEXAVO_SHA512_SIXTEEN(0)
  LEXAVO_SHA512_SIXTEEN(16)
  LEXAVO_SHA512_SIXTEEN(32)
  LEXAVO_SHA512_SIXTEEN(48)
  LEXAVO_SHA512_SIXTEEN(64)
#undef LEXAVO_SHA512_SIXTEEN
#undef LEXAVO_SHA512_ROUND
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
  BurnMemory(w, sizeof w);
}

#if defined(LEXAVO_HASH_X86) && defined(__GNUC__) && !defined(__clang__)
#define LEXAVO_SHA512_VECTOR 1
bool ProcessorHasSHA512Vector() {
  __builtin_cpu_init();  // may run before the constructor that fills in the answers
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}

// Two schedule words in one vector register, in GCC's vector notation; the code
// that uses them is compiled for the vector unit that SHA512BlocksVector targets.
typedef uint64_t TWordPair __attribute__((vector_size(16)));
typedef uint8_t TWordPairBytes __attribute__((vector_size(16)));

[[gnu::always_inline]] inline TWordPair LoadBigPair(const uint8_t* p) {
  TWordPairBytes b;
  std::memcpy(&b, p, 16);
  return (TWordPair)__builtin_shuffle(b, TWordPairBytes{7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8});
}
[[gnu::always_inline]] inline TWordPair RotrPair(TWordPair x, int n) { return (x >> n) | (x << (64 - n)); }
[[gnu::always_inline]] inline TWordPair SmallSigma0Pair(TWordPair x) { return RotrPair(x, 1) ^ RotrPair(x, 8) ^ (x >> 7); }
[[gnu::always_inline]] inline TWordPair SmallSigma1Pair(TWordPair x) {
  return RotrPair(x, 19) ^ RotrPair(x, 61) ^ (x >> 6);
}

// Whole blocks of SHA-512 with the message schedule on the vector unit. While the
// rounds of one block run on the integer units, the vector unit expands the next
// block's schedule, two words at a time, and stores each word plus its round
// constant, so that a round takes one load for both. The last block expands
// itself once more, unused, which keeps the rounds free of a branch.
// Called only where AVX2, BMI1 and BMI2 are present; the loader picks the copy
// with AVX-512 rotations where the processor has them (the default copy is there
// for processors that have AVX2 and BMI2 without all of x86-64-v3).
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void SHA512BlocksVector(
    uint64_t* state, const uint8_t* data, int32_t count) {
  if (count <= 0) return;
  alignas(64) uint64_t wk[2][80];  // W + K of this block and of the next
  TWordPair x[8];                  // the last 16 schedule words of the block being expanded
  // Schedule words 2p and 2p + 1 of the block at source into next.
#define LEXAVO_SHA512_EXPAND(p)                                                                  \
  {                                                                                              \
    if ((p) < 8) {                                                                               \
      x[(p) & 7] = LoadBigPair(source + 16 * (p));                                               \
    } else {                                                                                     \
      TWordPair w15 = __builtin_shuffle(x[(p) & 7], x[((p) + 1) & 7], TWordPair{1, 2});          \
      TWordPair w7 = __builtin_shuffle(x[((p) + 4) & 7], x[((p) + 5) & 7], TWordPair{1, 2});     \
      x[(p) & 7] += SmallSigma0Pair(w15) + w7 + SmallSigma1Pair(x[((p) + 7) & 7]);               \
    }                                                                                            \
    TWordPair k;                                                                                 \
    std::memcpy(&k, kSHA512K + 2 * (p), 16);                                                     \
    k += x[(p) & 7];                                                                             \
    std::memcpy(next + 2 * (p), &k, 16);                                                         \
  }
  {
    const uint8_t* source = data;
    uint64_t* next = wk[0];
    for (int p = 0; p < 40; ++p) LEXAVO_SHA512_EXPAND(p)
  }
  uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
  // Round t with the roles of the eight variables passed in. Maj(a, b, c) is
  // (a & (b ^ c)) + (b & c): the two terms never share a bit, and b ^ c and b & c
  // are the previous round's a ^ b and a & b, so one operation waits for a.
#define LEXAVO_SHA512_ROUND(a, b, c, d, e, f, g, h, t)                                              \
  {                                                                                                 \
    h += current[t] + (((f ^ g) & e) ^ g) + (std::rotr(e, 14) ^ std::rotr(e, 18) ^ std::rotr(e, 41)); \
    d += h;                                                                                         \
    h = (h + bAndC) + (a & bXorC) + (std::rotr(a, 28) ^ std::rotr(a, 34) ^ std::rotr(a, 39));       \
    bXorC = a ^ b;                                                                                  \
    bAndC = a & b;                                                                                  \
  }
  // Eight rounds, which bring the roles back, and four steps of the schedule.
#define LEXAVO_SHA512_EIGHT(t)                                                                                 \
  LEXAVO_SHA512_ROUND(a, b, c, d, e, f, g, h, (t) + 0) LEXAVO_SHA512_ROUND(h, a, b, c, d, e, f, g, (t) + 1)    \
  LEXAVO_SHA512_EXPAND((t) / 2 + 0)                                                                            \
  LEXAVO_SHA512_ROUND(g, h, a, b, c, d, e, f, (t) + 2) LEXAVO_SHA512_ROUND(f, g, h, a, b, c, d, e, (t) + 3)    \
  LEXAVO_SHA512_EXPAND((t) / 2 + 1)                                                                            \
  LEXAVO_SHA512_ROUND(e, f, g, h, a, b, c, d, (t) + 4) LEXAVO_SHA512_ROUND(d, e, f, g, h, a, b, c, (t) + 5)    \
  LEXAVO_SHA512_EXPAND((t) / 2 + 2)                                                                            \
  LEXAVO_SHA512_ROUND(c, d, e, f, g, h, a, b, (t) + 6) LEXAVO_SHA512_ROUND(b, c, d, e, f, g, h, a, (t) + 7)    \
  LEXAVO_SHA512_EXPAND((t) / 2 + 3)
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t* __restrict current = wk[i & 1];
    uint64_t* __restrict next = wk[(i + 1) & 1];
    const uint8_t* source = data + 128 * static_cast<size_t>(i + 1 < count ? i + 1 : i);
    const uint64_t a0 = a, b0 = b, c0 = c, d0 = d, e0 = e, f0 = f, g0 = g, h0 = h;
    uint64_t bXorC = b ^ c, bAndC = b & c;
    LEXAVO_SHA512_EIGHT(0) LEXAVO_SHA512_EIGHT(8) LEXAVO_SHA512_EIGHT(16) LEXAVO_SHA512_EIGHT(24)
    LEXAVO_SHA512_EIGHT(32) LEXAVO_SHA512_EIGHT(40) LEXAVO_SHA512_EIGHT(48) LEXAVO_SHA512_EIGHT(56)
    LEXAVO_SHA512_EIGHT(64) LEXAVO_SHA512_EIGHT(72)
    a += a0;
    b += b0;
    c += c0;
    d += d0;
    e += e0;
    f += f0;
    g += g0;
    h += h0;
  }
#undef LEXAVO_SHA512_EIGHT
#undef LEXAVO_SHA512_ROUND
#undef LEXAVO_SHA512_EXPAND
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
  state[4] = e;
  state[5] = f;
  state[6] = g;
  state[7] = h;
  BurnMemory(wk, sizeof wk);
  BurnMemory(x, sizeof x);
}
#else
bool ProcessorHasSHA512Vector() { return false; }
#endif

TFeatureSwitch& SHA512VectorSwitch() {
  static TFeatureSwitch feature(ProcessorHasSHA512Vector());
  return feature;
}

void SHA512Blocks(uint64_t* state, const uint8_t* data, int32_t count) {
#ifdef LEXAVO_SHA512_VECTOR
  if (SHA512VectorSwitch().Enabled.load(std::memory_order_relaxed)) {
    SHA512BlocksVector(state, data, count);
    return;
  }
#endif
  for (int32_t i = 0; i < count; ++i) SHA512Block(state, data + 128 * static_cast<size_t>(i));
}
}  // namespace

bool HashSHA512VectorAvailable() { return SHA512VectorSwitch().Available; }
bool HashSHA512VectorEnabled() { return SHA512VectorSwitch().Enabled.load(); }
void SetHashSHA512VectorEnabled(bool enabled) { SHA512VectorSwitch().Set(enabled); }

void THashSHA2_512Base::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  SHA512Blocks(State.data(), data + index, 1);
}

void THashSHA2_512Base::TransformBlocks(const uint8_t* data, int32_t index, int32_t count) {
  SHA512Blocks(State.data(), data + index, count);
}

void THashSHA2_384::Initialize() {
  std::memcpy(State.data(), kSHA384Init, sizeof kSHA384Init);
  TBlockHash::Initialize();
}
TBytes THashSHA2_384::GetResult() { return StateBigEndian64(State, 6); }

void THashSHA2_512::Initialize() {
  std::memcpy(State.data(), kSHA512Init, sizeof kSHA512Init);
  TBlockHash::Initialize();
}
TBytes THashSHA2_512::GetResult() { return StateBigEndian64(State, 8); }
