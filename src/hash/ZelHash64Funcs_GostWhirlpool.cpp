// GOST R 34.11-94 with the S-box of the standard's test parameters, and the
// final (2003) Whirlpool of ISO/IEC 10118-3.
#include <bit>
#include <cstring>

#include "ZelHash64Funcs.h"

namespace {

// ---------------------------------------------------------------------------
// GOST R 34.11-94
// ---------------------------------------------------------------------------
// The S-box of the test parameters: row k is applied to bits 4(k-1)..4k-1 of the
// round input.
constexpr uint8_t kGostSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

constexpr TGostTables BuildGostTables() {
  TGostTables t{};
  for (uint32_t a = 0; a < 16; ++a)
    for (uint32_t b = 0; b < 16; ++b) {
      uint32_t i = a * 16 + b;
      t.T[0][i] = uint32_t(kGostSBox[0][b]) << 11 | uint32_t(kGostSBox[1][a]) << 15;
      t.T[1][i] = uint32_t(kGostSBox[2][b]) << 19 | uint32_t(kGostSBox[3][a]) << 23;
      t.T[2][i] = uint32_t(kGostSBox[4][b]) << 27 | std::rotr(uint32_t(kGostSBox[5][a]), 1);
      t.T[3][i] = uint32_t(kGostSBox[6][b]) << 3 | uint32_t(kGostSBox[7][a]) << 7;
    }
  return t;
}

// Computed by the compiler: the table is in place before any code of the program
// runs, also for a hash taken while other units' static objects are constructed.
constexpr TGostTables gGostTables = BuildGostTables();

// The constant C3 of the key generation, least significant 64 bits first.
constexpr uint64_t kGostC3[4] = {0xff00ff00ff00ff00ULL, 0x00ff00ff00ff00ffULL, 0xff0000ff00ffff00ULL,
                                 0xff00ffff000000ffULL};

// A 256-bit value as four 64-bit parts, least significant first.
struct TGost256 {
  uint64_t Q[4];
};

inline uint32_t GostRound(const TGostTables& t, uint32_t x) {
  return t.T[0][x & 0xFF] ^ t.T[1][(x >> 8) & 0xFF] ^ t.T[2][(x >> 16) & 0xFF] ^ t.T[3][x >> 24];
}

// GOST 28147-89 encryption of the four 64-bit parts of H (low half first), each
// with its own key of eight 32-bit subkeys: three passes forward, one backward.
// The four are independent, so their rounds run side by side.
void GostEncrypt4(const TGostTables& t, const uint32_t (*k)[8], const uint64_t* in, uint64_t* out) {
  uint32_t n1[4], n2[4];
  for (int j = 0; j < 4; ++j) {
    n1[j] = static_cast<uint32_t>(in[j]);
    n2[j] = static_cast<uint32_t>(in[j] >> 32);
  }
#define LEXAVO_GOST_PAIR(a, b)                                   \
  for (int j = 0; j < 4; ++j) n2[j] ^= GostRound(t, n1[j] + k[j][a]); \
  for (int j = 0; j < 4; ++j) n1[j] ^= GostRound(t, n2[j] + k[j][b]);
  for (int pass = 0; pass < 3; ++pass) {
    LEXAVO_GOST_PAIR(0, 1)
    LEXAVO_GOST_PAIR(2, 3)
    LEXAVO_GOST_PAIR(4, 5)
    LEXAVO_GOST_PAIR(6, 7)
  }
  LEXAVO_GOST_PAIR(7, 6)
  LEXAVO_GOST_PAIR(5, 4)
  LEXAVO_GOST_PAIR(3, 2)
  LEXAVO_GOST_PAIR(1, 0)
#undef LEXAVO_GOST_PAIR
  for (int j = 0; j < 4; ++j) out[j] = uint64_t(n2[j]) | uint64_t(n1[j]) << 32;
}

// The transformation A: the parts y1..y4 become y2, y3, y4, y1 XOR y2.
inline TGost256 GostA(const TGost256& y) { return {{y.Q[1], y.Q[2], y.Q[3], y.Q[0] ^ y.Q[1]}}; }

// The transformation P as eight 32-bit subkeys: byte i + 4k of the key is byte
// 8i + k of the value.
void GostP(const TGost256& y, uint32_t* key) {
  for (int k = 0; k < 8; ++k) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t((y.Q[i] >> (8 * k)) & 0xFF) << (8 * i);
    key[k] = w;
  }
}

// psi applied n times: the 16-bit words shift down by one and the new top word
// is the XOR of words 1, 2, 3, 4, 13 and 16 (counted from 1 at the bottom).
TGost256 GostPsi(const TGost256& y, int n) {
  uint16_t x[16 + 61];
  for (int i = 0; i < 16; ++i) x[i] = static_cast<uint16_t>(y.Q[i / 4] >> (16 * (i % 4)));
  for (int j = 0; j < n; ++j) x[16 + j] = x[j] ^ x[j + 1] ^ x[j + 2] ^ x[j + 3] ^ x[j + 12] ^ x[j + 15];
  TGost256 r{};
  for (int i = 0; i < 16; ++i) r.Q[i / 4] |= uint64_t(x[n + i]) << (16 * (i % 4));
  BurnMemory(x, sizeof x);
  return r;
}

TGost256 GostFrom32(const uint32_t* w) {
  TGost256 r;
  for (int i = 0; i < 4; ++i) r.Q[i] = uint64_t(w[2 * i]) | uint64_t(w[2 * i + 1]) << 32;
  return r;
}

void GostTo32(const TGost256& v, uint32_t* w) {
  for (int i = 0; i < 4; ++i) {
    w[2 * i] = static_cast<uint32_t>(v.Q[i]);
    w[2 * i + 1] = static_cast<uint32_t>(v.Q[i] >> 32);
  }
}

// The step function: four keys from H and M, each 64-bit part of H encrypted
// with its key, then H' = psi^61(H xor psi(M xor psi^12(S))).
void GostStep(uint32_t* state, const uint32_t* message) {
  const TGostTables& t = gGostTables;
  TGost256 h = GostFrom32(state), m = GostFrom32(message);
  TGost256 u = h, v = m, s;
  uint32_t key[4][8];
  for (int j = 0; j < 4; ++j) {
    if (j > 0) {
      u = GostA(u);
      if (j == 2)
        for (int i = 0; i < 4; ++i) u.Q[i] ^= kGostC3[i];
      v = GostA(GostA(v));
    }
    TGost256 w{{u.Q[0] ^ v.Q[0], u.Q[1] ^ v.Q[1], u.Q[2] ^ v.Q[2], u.Q[3] ^ v.Q[3]}};
    GostP(w, key[j]);
  }
  GostEncrypt4(t, key, h.Q, s.Q);
  s = GostPsi(s, 12);
  for (int i = 0; i < 4; ++i) s.Q[i] ^= m.Q[i];
  s = GostPsi(s, 1);
  for (int i = 0; i < 4; ++i) s.Q[i] ^= h.Q[i];
  GostTo32(GostPsi(s, 61), state);
  BurnMemory(key, sizeof key);
  BurnMemory(&u, sizeof u);
  BurnMemory(&v, sizeof v);
  BurnMemory(&m, sizeof m);
}

// ---------------------------------------------------------------------------
// Whirlpool
// ---------------------------------------------------------------------------
// The S-box of the final design (tools/gen_whirlpool_sbox.py builds it from its
// mini-boxes).
constexpr uint32_t kWhirlpoolSBox[256] = {
    0x18, 0x23, 0xC6, 0xE8, 0x87, 0xB8, 0x01, 0x4F, 0x36, 0xA6, 0xD2, 0xF5, 0x79, 0x6F, 0x91, 0x52,
    0x60, 0xBC, 0x9B, 0x8E, 0xA3, 0x0C, 0x7B, 0x35, 0x1D, 0xE0, 0xD7, 0xC2, 0x2E, 0x4B, 0xFE, 0x57,
    0x15, 0x77, 0x37, 0xE5, 0x9F, 0xF0, 0x4A, 0xDA, 0x58, 0xC9, 0x29, 0x0A, 0xB1, 0xA0, 0x6B, 0x85,
    0xBD, 0x5D, 0x10, 0xF4, 0xCB, 0x3E, 0x05, 0x67, 0xE4, 0x27, 0x41, 0x8B, 0xA7, 0x7D, 0x95, 0xD8,
    0xFB, 0xEE, 0x7C, 0x66, 0xDD, 0x17, 0x47, 0x9E, 0xCA, 0x2D, 0xBF, 0x07, 0xAD, 0x5A, 0x83, 0x33,
    0x63, 0x02, 0xAA, 0x71, 0xC8, 0x19, 0x49, 0xD9, 0xF2, 0xE3, 0x5B, 0x88, 0x9A, 0x26, 0x32, 0xB0,
    0xE9, 0x0F, 0xD5, 0x80, 0xBE, 0xCD, 0x34, 0x48, 0xFF, 0x7A, 0x90, 0x5F, 0x20, 0x68, 0x1A, 0xAE,
    0xB4, 0x54, 0x93, 0x22, 0x64, 0xF1, 0x73, 0x12, 0x40, 0x08, 0xC3, 0xEC, 0xDB, 0xA1, 0x8D, 0x3D,
    0x97, 0x00, 0xCF, 0x2B, 0x76, 0x82, 0xD6, 0x1B, 0xB5, 0xAF, 0x6A, 0x50, 0x45, 0xF3, 0x30, 0xEF,
    0x3F, 0x55, 0xA2, 0xEA, 0x65, 0xBA, 0x2F, 0xC0, 0xDE, 0x1C, 0xFD, 0x4D, 0x92, 0x75, 0x06, 0x8A,
    0xB2, 0xE6, 0x0E, 0x1F, 0x62, 0xD4, 0xA8, 0x96, 0xF9, 0xC5, 0x25, 0x59, 0x84, 0x72, 0x39, 0x4C,
    0x5E, 0x78, 0x38, 0x8C, 0xD1, 0xA5, 0xE2, 0x61, 0xB3, 0x21, 0x9C, 0x1E, 0x43, 0xC7, 0xFC, 0x04,
    0x51, 0x99, 0x6D, 0x0D, 0xFA, 0xDF, 0x7E, 0x24, 0x3B, 0xAB, 0xCE, 0x11, 0x8F, 0x4E, 0xB7, 0xEB,
    0x3C, 0x81, 0x94, 0xF7, 0xB9, 0x13, 0x2C, 0xD3, 0xE7, 0x6E, 0xC4, 0x03, 0x56, 0x44, 0x7F, 0xA9,
    0x2A, 0xBB, 0xC1, 0x53, 0xDC, 0x0B, 0x9D, 0x6C, 0x31, 0x74, 0xF6, 0x46, 0xAC, 0x89, 0x14, 0xE1,
    0x16, 0x3A, 0x69, 0x09, 0x70, 0xB6, 0xD0, 0xED, 0xCC, 0x42, 0x98, 0xA4, 0x28, 0x5C, 0xF8, 0x86,
};

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1.
constexpr uint32_t WhirlpoolMul(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (; b; b >>= 1) {
    if (b & 1) r ^= a;
    a <<= 1;
    if (a & 0x100) a ^= 0x11D;
  }
  return r;
}

constexpr TWhirlpoolTables BuildWhirlpoolTables() {
  TWhirlpoolTables t{};
  constexpr uint32_t kRow[8] = {1, 1, 4, 1, 8, 5, 2, 9};
  for (int x = 0; x < 256; ++x) {
    uint64_t c = 0;
    for (int j = 0; j < 8; ++j) c = c << 8 | WhirlpoolMul(kWhirlpoolSBox[x], kRow[j]);
    for (int k = 0; k < 8; ++k) t.C[k][x] = std::rotr(c, 8 * k);
  }
  t.RC[0] = 0;
  for (int r = 1; r <= 10; ++r) {
    uint64_t rc = 0;
    for (int k = 0; k < 8; ++k) rc |= t.C[k][8 * (r - 1) + k] & (0xFF00000000000000ULL >> (8 * k));
    t.RC[r] = rc;
  }
  return t;
}

// Computed by the compiler, as the GOST tables are.
constexpr TWhirlpoolTables gWhirlpoolTables = BuildWhirlpoolTables();

// One 64-byte block: the cipher W keyed with the chaining value, then
// Miyaguchi-Preneel (state XOR cipher output XOR block). The eight rows of the
// key, the cipher state and the block live in named variables: kept in arrays,
// the compiler leaves them in memory and the block runs at about two thirds of
// this speed.
LEXAVO_HASH_CLONES void WhirlpoolBlock(uint64_t* state, const uint8_t* data) {
  const TWhirlpoolTables& t = gWhirlpoolTables;
  const uint64_t(*C)[256] = t.C;
  auto load = [data](int i) { return LoadBigEndian64(data + 8 * i); };
  const uint64_t b0 = load(0), b1 = load(1), b2 = load(2), b3 = load(3), b4 = load(4), b5 = load(5),
                 b6 = load(6), b7 = load(7);
  uint64_t k0 = state[0], k1 = state[1], k2 = state[2], k3 = state[3], k4 = state[4], k5 = state[5],
           k6 = state[6], k7 = state[7];
  uint64_t s0 = b0 ^ k0, s1 = b1 ^ k1, s2 = b2 ^ k2, s3 = b3 ^ k3, s4 = b4 ^ k4, s5 = b5 ^ k5, s6 = b6 ^ k6,
           s7 = b7 ^ k7;
  // Row o of a round step (substitution, column shift, row mixing through the
  // tables) from the rows a0 to a7, a0 being the row of the same index.
#define LEXAVO_WP_BYTE(x, n) static_cast<uint8_t>((x) >> (n))
#define LEXAVO_WP_ROW(o, a0, a1, a2, a3, a4, a5, a6, a7)                                            \
  o = C[0][LEXAVO_WP_BYTE(a0, 56)] ^ C[1][LEXAVO_WP_BYTE(a7, 48)] ^ C[2][LEXAVO_WP_BYTE(a6, 40)] ^ \
      C[3][LEXAVO_WP_BYTE(a5, 32)] ^ C[4][LEXAVO_WP_BYTE(a4, 24)] ^ C[5][LEXAVO_WP_BYTE(a3, 16)] ^ \
      C[6][LEXAVO_WP_BYTE(a2, 8)] ^ C[7][LEXAVO_WP_BYTE(a1, 0)];
#define LEXAVO_WP_STEP(o, i)                                                                                       \
  LEXAVO_WP_ROW(o##0, i##0, i##1, i##2, i##3, i##4, i##5, i##6, i##7)                                              \
  LEXAVO_WP_ROW(o##1, i##1, i##2, i##3, i##4, i##5, i##6, i##7, i##0)                                              \
  LEXAVO_WP_ROW(o##2, i##2, i##3, i##4, i##5, i##6, i##7, i##0, i##1)                                              \
  LEXAVO_WP_ROW(o##3, i##3, i##4, i##5, i##6, i##7, i##0, i##1, i##2)                                              \
  LEXAVO_WP_ROW(o##4, i##4, i##5, i##6, i##7, i##0, i##1, i##2, i##3)                                              \
  LEXAVO_WP_ROW(o##5, i##5, i##6, i##7, i##0, i##1, i##2, i##3, i##4)                                              \
  LEXAVO_WP_ROW(o##6, i##6, i##7, i##0, i##1, i##2, i##3, i##4, i##5)                                              \
  LEXAVO_WP_ROW(o##7, i##7, i##0, i##1, i##2, i##3, i##4, i##5, i##6)
  for (int r = 1; r <= 10; ++r) {
    uint64_t n0, n1, n2, n3, n4, n5, n6, n7;
    LEXAVO_WP_STEP(n, k)
    k0 = n0 ^ t.RC[r];
    k1 = n1, k2 = n2, k3 = n3, k4 = n4, k5 = n5, k6 = n6, k7 = n7;
    LEXAVO_WP_STEP(n, s)
    s0 = n0 ^ k0, s1 = n1 ^ k1, s2 = n2 ^ k2, s3 = n3 ^ k3, s4 = n4 ^ k4, s5 = n5 ^ k5, s6 = n6 ^ k6,
    s7 = n7 ^ k7;
  }
#undef LEXAVO_WP_STEP
#undef LEXAVO_WP_ROW
#undef LEXAVO_WP_BYTE
  state[0] ^= s0 ^ b0;
  state[1] ^= s1 ^ b1;
  state[2] ^= s2 ^ b2;
  state[3] ^= s3 ^ b3;
  state[4] ^= s4 ^ b4;
  state[5] ^= s5 ^ b5;
  state[6] ^= s6 ^ b6;
  state[7] ^= s7 ^ b7;
}

}  // namespace

const TGostTables& GostTables() { return gGostTables; }
const TWhirlpoolTables& WhirlpoolTables() { return gWhirlpoolTables; }

// ---------------------------------------------------------------------------
// THashGost
// ---------------------------------------------------------------------------
THashGost::THashGost() : TBlockHash(32, 32, -1), Sum(8), State(8) {}

void THashGost::Initialize() {
  std::memset(Sum.data(), 0, 32);
  std::memset(State.data(), 0, 32);
  TBlockHash::Initialize();
}

void THashGost::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t m[8];
  CopyLittleEndian32(data, index, m, 0, 32);
  uint64_t carry = 0;
  for (int i = 0; i < 8; ++i) {
    uint64_t s = uint64_t(Sum[static_cast<size_t>(i)]) + m[i] + carry;
    Sum[static_cast<size_t>(i)] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  GostStep(State.data(), m);
  BurnMemory(m, sizeof m);
}

void THashGost::Finish() {
  uint64_t bits = ProcessedBytes * 8;
  if (Buffer.Position > 0) {
    uint8_t zeros[32] = {};
    TransformBytes(zeros, 0, 32 - Buffer.Position);
  }
  uint32_t length[8] = {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), 0, 0, 0, 0, 0, 0};
  GostStep(State.data(), length);
  GostStep(State.data(), Sum.data());
}

TBytes THashGost::GetResult() {
  TBytes out(32);
  CopyLittleEndian32(State.data(), 0, out.data(), 0, 32);
  return out;
}

// ---------------------------------------------------------------------------
// THashWhirlPool
// ---------------------------------------------------------------------------
THashWhirlPool::THashWhirlPool() : TBlockHash(64, 64, -1), State(8) {}

void THashWhirlPool::Initialize() {
  std::memset(State.data(), 0, 64);
  TBlockHash::Initialize();
}

void THashWhirlPool::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  WhirlpoolBlock(State.data(), data + index);
}

void THashWhirlPool::Finish() {
  uint64_t bits = ProcessedBytes * 8;
  int32_t p = Buffer.Position;
  int32_t padLength = (p < 32 ? 56 : 120) - p + 8;
  TBytes pad(static_cast<size_t>(padLength), 0);
  pad[0] = 0x80;
  for (int i = 0; i < 8; ++i) pad[static_cast<size_t>(padLength - 8 + i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  TransformBytes(pad.data(), 0, padLength);
}

TBytes THashWhirlPool::GetResult() {
  TBytes out(64);
  CopyBigEndian64(State.data(), 0, out.data(), 0, 64);
  return out;
}
