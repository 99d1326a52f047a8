// The MD family: MD2 (RFC 1319), MD4 (RFC 1320), MD5 (RFC 1321), and the shared
// base of the 64-byte little-endian digests.
#include <bit>
#include <cstring>

#include "ZelHash64Funcs.h"

namespace {

// The MD2 substitution: a permutation of 0..255 derived from the digits of pi
// (tools/gen_md2_table.py prints it).
constexpr uint8_t kMD2S[256] = {
    41, 46, 67, 201, 162, 216, 124, 1, 61, 54, 84, 161, 236, 240, 6, 19,
    98, 167, 5, 243, 192, 199, 115, 140, 152, 147, 43, 217, 188, 76, 130, 202,
    30, 155, 87, 60, 253, 212, 224, 22, 103, 66, 111, 24, 138, 23, 229, 18,
    190, 78, 196, 214, 218, 158, 222, 73, 160, 251, 245, 142, 187, 47, 238, 122,
    169, 104, 121, 145, 21, 178, 7, 63, 148, 194, 16, 137, 11, 34, 95, 33,
    128, 127, 93, 154, 90, 144, 50, 39, 53, 62, 204, 231, 191, 247, 151, 3,
    255, 25, 48, 179, 72, 165, 181, 209, 215, 94, 146, 42, 172, 86, 170, 198,
    79, 184, 56, 210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4, 241,
    69, 157, 112, 89, 100, 113, 135, 32, 134, 91, 207, 101, 230, 45, 168, 2,
    27, 96, 37, 173, 174, 176, 185, 246, 28, 70, 97, 105, 52, 64, 126, 15,
    85, 71, 163, 35, 221, 81, 175, 58, 195, 92, 249, 206, 186, 197, 234, 38,
    44, 83, 13, 110, 133, 40, 132, 9, 211, 223, 205, 244, 65, 129, 77, 82,
    106, 220, 55, 200, 108, 193, 171, 250, 36, 225, 123, 8, 12, 189, 177, 74,
    120, 136, 149, 139, 227, 99, 232, 109, 233, 203, 213, 254, 59, 0, 29, 57,
    242, 239, 183, 14, 102, 88, 208, 228, 166, 119, 114, 248, 235, 117, 75, 10,
    49, 68, 80, 180, 143, 237, 31, 26, 219, 153, 141, 51, 159, 17, 131, 20,
};

// The MD2 steps form one chain of dependent look-ups, t := x[k] XOR S[t], 864 per
// block, so the time per look-up is the time of the hash. The chain runs on
// addresses: entry t of this table, 8 bytes at Base + 8t, holds Base + 8 S[t].
// With Base aligned to 2048, Base + 8 (x XOR S[t]) is the loaded entry XOR 8x,
// so each step is one plain load and one XOR. Built once, then only read.
struct TMD2Chain {
  // With 8-byte pointers the 256 entries fill exactly 2048 bytes, so the low 11 bits of an entry's
  // address are 8t and Base has none of them set. That lets XOR stand in for addition. Entry 0
  // holds Base + 8 * 41; XOR with 8 * 5 gives Base + 8 * 44, the address of entry 41 XOR 5 = 44.
  alignas(2048) uintptr_t Entry[256];
  TMD2Chain() {
    // The entries are absolute addresses inside this very object, so a copy of it would still lead
    // back into the original.
    for (int i = 0; i < 256; ++i) Entry[i] = reinterpret_cast<uintptr_t>(Entry) + uintptr_t(kMD2S[i]) * 8;
  }
};

const TMD2Chain& MD2Chain() {
  // Built on the first call, since the addresses are known only at run time. C++ makes concurrent
  // first calls wait for the construction.
  static const TMD2Chain chain;
  return chain;
}

}  // namespace

// ---------------------------------------------------------------------------
// MD2
// ---------------------------------------------------------------------------
THashMD2::THashMD2() : TBlockHash(16, 16, -1), State(16), Checksum(16) {}

// MD2 starts from an all-zero state and checksum, so this depends on BurnMemory leaving zeros
// behind.
void THashMD2::Initialize() {
  BurnMemory(State.data(), State.size());
  BurnMemory(Checksum.data(), Checksum.size());
  TBlockHash::Initialize();
}

void THashMD2::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  const uint8_t* block = data + index;
  // The checksum chain first: it is independent of the steps below, so the
  // processor runs the two side by side.
  uint32_t l = Checksum[15];
  // l is the checksum byte just written, or for the first byte the last one of the block before,
  // which chains the blocks together. Both operands are bytes, so the index stays within 0 to 255.
  for (int i = 0; i < 16; ++i) l = Checksum[i] ^= kMD2S[block[i] ^ l];
  // The 48-byte work area, each byte held as 8 times its value (see TMD2Chain).
  const uintptr_t base = reinterpret_cast<uintptr_t>(MD2Chain().Entry);
  uintptr_t x[48];
  for (int i = 0; i < 16; ++i) {
    x[i] = uintptr_t(State[i]) * 8;
    x[16 + i] = uintptr_t(block[i]) * 8;
    x[32 + i] = uintptr_t(State[i] ^ block[i]) * 8;
  }
  uintptr_t p = base;  // t = 0
  for (uintptr_t j = 0; j < 18; ++j) {
    for (int k = 0; k < 48; ++k) {
      // p is the address of entry t. The load gives Base + 8 S[t], and the XOR makes it at once
      // the address of the next entry and, less Base, the new x[k].
      p = *reinterpret_cast<const uintptr_t*>(p) ^ x[k];
      x[k] = p ^ base;
    }
    // The mask is the wrap at 256 entries of 8: with t = 250 and j = 10, 2000 + 80 = 2080 becomes
    // 32, which is t = 4. Adding to p without it would step past the table.
    p = base + (((p ^ base) + j * 8) & 2047);  // t := (t + j) mod 256
  }
  for (int i = 0; i < 16; ++i) State[i] = static_cast<uint8_t>(x[i] >> 3);
  BurnMemory(x, sizeof x);
}

void THashMD2::Finish() {
  // Between 1 and 16, as padding is added even to a full last block: a message of 3 bytes gets
  // thirteen bytes of value 13, and one that ends on a block boundary gets a whole block of
  // sixteen 16s.
  int32_t n = 16 - Buffer.Position;
  uint8_t pad[16];
  std::memset(pad, n, sizeof pad);
  TransformBytes(pad, 0, n);
  TBytes checksum = Checksum;  // the padding step above has updated it for the last time
  // The checksum goes in as the last block. It is passed as a copy because TransformBlock rewrites
  // Checksum while it still has to read the block.
  TransformBytes(checksum.data(), 0, 16);
}

TBytes THashMD2::GetResult() { return State; }

// ---------------------------------------------------------------------------
// THashMDBase
// ---------------------------------------------------------------------------
THashMDBase::THashMDBase(int32_t stateLength, int32_t hashSize)
    : TBlockHash(hashSize, 64, -1), State(static_cast<size_t>(stateLength)) {}

// Sets only the first four words, so State must have at least that many. A digest built on this
// base with a longer State has to set the words from 4 up itself.
void THashMDBase::Initialize() {
  State[0] = 0x67452301;
  State[1] = 0xEFCDAB89;
  State[2] = 0x98BADCFE;
  State[3] = 0x10325476;
  TBlockHash::Initialize();
}

void THashMDBase::Finish() { PadWithBitLength(false); }

TBytes THashMDBase::GetResult() {
  // The digest length follows State, not the hashSize given to the constructor: four words give 16
  // bytes. Words go out low byte first, so 0x67452301 is written as 01 23 45 67.
  TBytes result(State.size() * 4);
  CopyLittleEndian32(State.data(), 0, result.data(), 0, static_cast<int32_t>(result.size()));
  return result;
}

// ---------------------------------------------------------------------------
// MD4
// ---------------------------------------------------------------------------
// The message word and constant are added first: they do not wait for b.
#define MD4_STEP(f, a, b, c, d, xk, k, s) a = std::rotl(a + ((xk) + (k)) + f(b, c, d), s)

// Each step overwrites only its first register argument, and the calls rotate the names a, d, c, b
// instead of moving the values. After every four steps the names are back in place, so the 48
// steps end with a to d matching State[0] to State[3].
void THashMD4::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t x[16];
  CopyLittleEndian32(data, index, x, 0, 64);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];

  MD4_STEP(HashChoose, a, b, c, d, x[0], 0, 3);
  MD4_STEP(HashChoose, d, a, b, c, x[1], 0, 7);
  MD4_STEP(HashChoose, c, d, a, b, x[2], 0, 11);
  MD4_STEP(HashChoose, b, c, d, a, x[3], 0, 19);
  MD4_STEP(HashChoose, a, b, c, d, x[4], 0, 3);
  MD4_STEP(HashChoose, d, a, b, c, x[5], 0, 7);
  MD4_STEP(HashChoose, c, d, a, b, x[6], 0, 11);
  MD4_STEP(HashChoose, b, c, d, a, x[7], 0, 19);
  MD4_STEP(HashChoose, a, b, c, d, x[8], 0, 3);
  MD4_STEP(HashChoose, d, a, b, c, x[9], 0, 7);
  MD4_STEP(HashChoose, c, d, a, b, x[10], 0, 11);
  MD4_STEP(HashChoose, b, c, d, a, x[11], 0, 19);
  MD4_STEP(HashChoose, a, b, c, d, x[12], 0, 3);
  MD4_STEP(HashChoose, d, a, b, c, x[13], 0, 7);
  MD4_STEP(HashChoose, c, d, a, b, x[14], 0, 11);
  MD4_STEP(HashChoose, b, c, d, a, x[15], 0, 19);

  // Round 2 walks the words as the columns of a 4 by 4 grid: 0, 4, 8, 12, then 1, 5, 9, 13. Its
  // constant is the square root of 2 times 2^30, cut to an integer.
  MD4_STEP(HashMajority, a, b, c, d, x[0], 0x5A827999, 3);
  MD4_STEP(HashMajority, d, a, b, c, x[4], 0x5A827999, 5);
  MD4_STEP(HashMajority, c, d, a, b, x[8], 0x5A827999, 9);
  MD4_STEP(HashMajority, b, c, d, a, x[12], 0x5A827999, 13);
  MD4_STEP(HashMajority, a, b, c, d, x[1], 0x5A827999, 3);
  MD4_STEP(HashMajority, d, a, b, c, x[5], 0x5A827999, 5);
  MD4_STEP(HashMajority, c, d, a, b, x[9], 0x5A827999, 9);
  MD4_STEP(HashMajority, b, c, d, a, x[13], 0x5A827999, 13);
  MD4_STEP(HashMajority, a, b, c, d, x[2], 0x5A827999, 3);
  MD4_STEP(HashMajority, d, a, b, c, x[6], 0x5A827999, 5);
  MD4_STEP(HashMajority, c, d, a, b, x[10], 0x5A827999, 9);
  MD4_STEP(HashMajority, b, c, d, a, x[14], 0x5A827999, 13);
  MD4_STEP(HashMajority, a, b, c, d, x[3], 0x5A827999, 3);
  MD4_STEP(HashMajority, d, a, b, c, x[7], 0x5A827999, 5);
  MD4_STEP(HashMajority, c, d, a, b, x[11], 0x5A827999, 9);
  MD4_STEP(HashMajority, b, c, d, a, x[15], 0x5A827999, 13);

  // Round 3 takes the word whose index is the step number with its four bits reversed: step 1
  // (0001) uses word 8 (1000), step 3 (0011) uses word 12 (1100). The constant comes from the
  // square root of 3 in the same way.
  MD4_STEP(HashParity, a, b, c, d, x[0], 0x6ED9EBA1, 3);
  MD4_STEP(HashParity, d, a, b, c, x[8], 0x6ED9EBA1, 9);
  MD4_STEP(HashParity, c, d, a, b, x[4], 0x6ED9EBA1, 11);
  MD4_STEP(HashParity, b, c, d, a, x[12], 0x6ED9EBA1, 15);
  MD4_STEP(HashParity, a, b, c, d, x[2], 0x6ED9EBA1, 3);
  MD4_STEP(HashParity, d, a, b, c, x[10], 0x6ED9EBA1, 9);
  MD4_STEP(HashParity, c, d, a, b, x[6], 0x6ED9EBA1, 11);
  MD4_STEP(HashParity, b, c, d, a, x[14], 0x6ED9EBA1, 15);
  MD4_STEP(HashParity, a, b, c, d, x[1], 0x6ED9EBA1, 3);
  MD4_STEP(HashParity, d, a, b, c, x[9], 0x6ED9EBA1, 9);
  MD4_STEP(HashParity, c, d, a, b, x[5], 0x6ED9EBA1, 11);
  MD4_STEP(HashParity, b, c, d, a, x[13], 0x6ED9EBA1, 15);
  MD4_STEP(HashParity, a, b, c, d, x[3], 0x6ED9EBA1, 3);
  MD4_STEP(HashParity, d, a, b, c, x[11], 0x6ED9EBA1, 9);
  MD4_STEP(HashParity, c, d, a, b, x[7], 0x6ED9EBA1, 11);
  MD4_STEP(HashParity, b, c, d, a, x[15], 0x6ED9EBA1, 15);

  // The block's starting state is added back, modulo 2^32. Without it the steps could be run
  // backwards from the result for a known block.
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  BurnMemory(x, sizeof x);
}

// ---------------------------------------------------------------------------
// MD5
// ---------------------------------------------------------------------------
// (x AND z) OR (y AND NOT z): the two halves have no bit in common, so they may be
// added, and the half without x does not wait for the step before.
#define MD5_G(x, y, z) (((y) & ~(z)) + ((x) & (z)))
// Bit by bit, this gives NOT y where z is 0 and x XOR y where z is 1.
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Unlike in MD4's step, b is added after the rotation. a and b are evaluated more than once, so
// the arguments must be plain variables.
#define MD5_STEP(f, a, b, c, d, xk, k, s) a = b + std::rotl(a + ((xk) + (k)) + f(b, c, d), s)

void THashMD5::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t x[16];
  CopyLittleEndian32(data, index, x, 0, 64);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];

  // The constant of step i, counted from 1 through all four rounds, is the integer part of 2^32 *
  // |sin(i)| with i in radians: sin(1) = 0.84147 gives 0xD76AA478.
  MD5_STEP(HashChoose, a, b, c, d, x[0], 0xD76AA478, 7);
  MD5_STEP(HashChoose, d, a, b, c, x[1], 0xE8C7B756, 12);
  MD5_STEP(HashChoose, c, d, a, b, x[2], 0x242070DB, 17);
  MD5_STEP(HashChoose, b, c, d, a, x[3], 0xC1BDCEEE, 22);
  MD5_STEP(HashChoose, a, b, c, d, x[4], 0xF57C0FAF, 7);
  MD5_STEP(HashChoose, d, a, b, c, x[5], 0x4787C62A, 12);
  MD5_STEP(HashChoose, c, d, a, b, x[6], 0xA8304613, 17);
  MD5_STEP(HashChoose, b, c, d, a, x[7], 0xFD469501, 22);
  MD5_STEP(HashChoose, a, b, c, d, x[8], 0x698098D8, 7);
  MD5_STEP(HashChoose, d, a, b, c, x[9], 0x8B44F7AF, 12);
  MD5_STEP(HashChoose, c, d, a, b, x[10], 0xFFFF5BB1, 17);
  MD5_STEP(HashChoose, b, c, d, a, x[11], 0x895CD7BE, 22);
  MD5_STEP(HashChoose, a, b, c, d, x[12], 0x6B901122, 7);
  MD5_STEP(HashChoose, d, a, b, c, x[13], 0xFD987193, 12);
  MD5_STEP(HashChoose, c, d, a, b, x[14], 0xA679438E, 17);
  MD5_STEP(HashChoose, b, c, d, a, x[15], 0x49B40821, 22);

  // Round 2 takes word (5i + 1) mod 16 for i from 0: 1, 6, 11, then 16 mod 16 = 0.
  MD5_STEP(MD5_G, a, b, c, d, x[1], 0xF61E2562, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[6], 0xC040B340, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265E5A51, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[0], 0xE9B6C7AA, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[5], 0xD62F105D, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[15], 0xD8A1E681, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[4], 0xE7D3FBC8, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21E1CDE6, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[14], 0xC33707D6, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[3], 0xF4D50D87, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455A14ED, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[13], 0xA9E3E905, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[2], 0xFCEFA3F8, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676F02D9, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8D2A4C8A, 20);

  // Round 3 takes word (3i + 5) mod 16: 5, 8, 11, 14, then 17 mod 16 = 1.
  MD5_STEP(HashParity, a, b, c, d, x[5], 0xFFFA3942, 4);
  MD5_STEP(HashParity, d, a, b, c, x[8], 0x8771F681, 11);
  MD5_STEP(HashParity, c, d, a, b, x[11], 0x6D9D6122, 16);
  MD5_STEP(HashParity, b, c, d, a, x[14], 0xFDE5380C, 23);
  MD5_STEP(HashParity, a, b, c, d, x[1], 0xA4BEEA44, 4);
  MD5_STEP(HashParity, d, a, b, c, x[4], 0x4BDECFA9, 11);
  MD5_STEP(HashParity, c, d, a, b, x[7], 0xF6BB4B60, 16);
  MD5_STEP(HashParity, b, c, d, a, x[10], 0xBEBFBC70, 23);
  MD5_STEP(HashParity, a, b, c, d, x[13], 0x289B7EC6, 4);
  MD5_STEP(HashParity, d, a, b, c, x[0], 0xEAA127FA, 11);
  MD5_STEP(HashParity, c, d, a, b, x[3], 0xD4EF3085, 16);
  MD5_STEP(HashParity, b, c, d, a, x[6], 0x04881D05, 23);
  MD5_STEP(HashParity, a, b, c, d, x[9], 0xD9D4D039, 4);
  MD5_STEP(HashParity, d, a, b, c, x[12], 0xE6DB99E5, 11);
  MD5_STEP(HashParity, c, d, a, b, x[15], 0x1FA27CF8, 16);
  MD5_STEP(HashParity, b, c, d, a, x[2], 0xC4AC5665, 23);

  // Round 4 takes word 7i mod 16: 0, 7, 14, then 21 mod 16 = 5.
  MD5_STEP(MD5_I, a, b, c, d, x[0], 0xF4292244, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432AFF97, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[14], 0xAB9423A7, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[5], 0xFC93A039, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655B59C3, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8F0CCC92, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[10], 0xFFEFF47D, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845DD1, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6FA87E4F, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[15], 0xFE2CE6E0, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[6], 0xA3014314, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4E0811A1, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[4], 0xF7537E82, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[11], 0xBD3AF235, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2AD7D2BB, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[9], 0xEB86D391, 21);

  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  BurnMemory(x, sizeof x);
}
