// The RIPEMD family: RIPEMD of the RIPE project (1992) and RIPEMD-128, -160,
// -256 and -320. Two lines of steps per block, written out step by step
// (tools/gen_ripemd_steps.py prints them from the designs' word orders and shifts).
#include <bit>
#include <utility>

#include "ZelHash64Funcs.h"

// F1 is parity and F2 choose; RIPEMD of 1992 uses the MD4 functions.
#define RMD_F1 HashParity
// An alias without parameters lets a step macro receive the name as f and add the register list
// itself, so RMD_F2 becomes a call of HashChoose on b, c and d. RMD_F3 to RMD_F5 take parameters,
// yet they too can be passed bare, because the preprocessor expands them only once the step macro
// has put the parentheses behind them.
#define RMD_F2 HashChoose
// Bit by bit, z comes out inverted wherever x is 1 or y is 0, and unchanged elsewhere. With x =
// 1100, y = 1010 and z = 0110, x | ~y is 1101 and the result is 1011.
#define RMD_F3(x, y, z) (((x) | ~(y)) ^ (z))
// A choice steered by z: a 1 bit in z takes the bit of x, a 0 bit that of y. With x = 1100, y =
// 1010 and z = 0110, x ^ y is 0110, the mask leaves 0110, and the last xor gives 1100. The
// argument y is evaluated twice, so pass plain variables without side effects.
#define RMD_F4(x, y, z) ((((x) ^ (y)) & (z)) ^ (y))
// RMD_F3 with its arguments moved round by one: x is inverted wherever y is 1 or z is 0. With x =
// 1100, y = 1010 and z = 0110, y | ~z is 1011 and the result is 0111.
#define RMD_F5(x, y, z) ((x) ^ ((y) | ~(z)))

// Only a is written; b, c and d are just read. Instead of moving values between registers, the
// next step is called with the names shifted by one place. The sums rely on uint32_t wrapping
// modulo 2^32: with a = 0xFFFFFFFF, xk = 2, k = 0 and f = 0 the sum is 1, and a rotation by 11
// gives 0x800.
#define RMD4_STEP(f, a, b, c, d, xk, k, s) a = std::rotl(a + ((xk) + (k)) + f(b, c, d), s)
// The five-register step adds e after the rotation and then turns c by 10 bits. The order matters,
// since f has to see c before it is turned. This expands to two statements, so it must not become
// the body of an if or a loop without braces.
#define RMD5_STEP(f, a, b, c, d, e, xk, k, s)            \
  a = std::rotl(a + ((xk) + (k)) + f(b, c, d), s) + e; \
  c = std::rotl(c, 10)

// Folds one 64-byte block into the four words of State, which must already hold the starting
// values or the result of the preceding block. The block length is ignored, as the steps are laid
// out for exactly sixteen words. Both lines here use the same functions, word orders and shifts.
void THashRIPEMD::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t x[16];
  // Message words are little-endian by design, so the digest does not depend on the byte order of
  // the machine. The 64 bytes fill x exactly.
  CopyLittleEndian32(data, index, x, 0, 64);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  // Both lines start from the same values and take the same words, so only the additive constants
  // make them diverge. With equal constants aa would end equal to a, bb to b, and so on.
  uint32_t aa = a, bb = b, cc = c, dd = d;

  // Round one takes the words in order, 0 to 15. The written register runs a, d, c, b, and sixteen
  // steps make four full turns, so the next round starts at a again. The lines share no register,
  // so a step of one may stand before or after its partner, but the order within a line is fixed
  // because each step reads what earlier ones wrote.
  RMD4_STEP(HashChoose, a, b, c, d, x[0], 0x00000000, 11);
  RMD4_STEP(HashChoose, aa, bb, cc, dd, x[0], 0x50A28BE6, 11);
  RMD4_STEP(HashChoose, d, a, b, c, x[1], 0x00000000, 14);
  RMD4_STEP(HashChoose, dd, aa, bb, cc, x[1], 0x50A28BE6, 14);
  RMD4_STEP(HashChoose, c, d, a, b, x[2], 0x00000000, 15);
  RMD4_STEP(HashChoose, cc, dd, aa, bb, x[2], 0x50A28BE6, 15);
  RMD4_STEP(HashChoose, b, c, d, a, x[3], 0x00000000, 12);
  RMD4_STEP(HashChoose, bb, cc, dd, aa, x[3], 0x50A28BE6, 12);
  RMD4_STEP(HashChoose, a, b, c, d, x[4], 0x00000000, 5);
  RMD4_STEP(HashChoose, aa, bb, cc, dd, x[4], 0x50A28BE6, 5);
  RMD4_STEP(HashChoose, d, a, b, c, x[5], 0x00000000, 8);
  RMD4_STEP(HashChoose, dd, aa, bb, cc, x[5], 0x50A28BE6, 8);
  RMD4_STEP(HashChoose, c, d, a, b, x[6], 0x00000000, 7);
  RMD4_STEP(HashChoose, cc, dd, aa, bb, x[6], 0x50A28BE6, 7);
  RMD4_STEP(HashChoose, b, c, d, a, x[7], 0x00000000, 9);
  RMD4_STEP(HashChoose, bb, cc, dd, aa, x[7], 0x50A28BE6, 9);
  RMD4_STEP(HashChoose, a, b, c, d, x[8], 0x00000000, 11);
  RMD4_STEP(HashChoose, aa, bb, cc, dd, x[8], 0x50A28BE6, 11);
  RMD4_STEP(HashChoose, d, a, b, c, x[9], 0x00000000, 13);
  RMD4_STEP(HashChoose, dd, aa, bb, cc, x[9], 0x50A28BE6, 13);
  RMD4_STEP(HashChoose, c, d, a, b, x[10], 0x00000000, 14);
  RMD4_STEP(HashChoose, cc, dd, aa, bb, x[10], 0x50A28BE6, 14);
  RMD4_STEP(HashChoose, b, c, d, a, x[11], 0x00000000, 15);
  RMD4_STEP(HashChoose, bb, cc, dd, aa, x[11], 0x50A28BE6, 15);
  RMD4_STEP(HashChoose, a, b, c, d, x[12], 0x00000000, 6);
  RMD4_STEP(HashChoose, aa, bb, cc, dd, x[12], 0x50A28BE6, 6);
  RMD4_STEP(HashChoose, d, a, b, c, x[13], 0x00000000, 7);
  RMD4_STEP(HashChoose, dd, aa, bb, cc, x[13], 0x50A28BE6, 7);
  RMD4_STEP(HashChoose, c, d, a, b, x[14], 0x00000000, 9);
  RMD4_STEP(HashChoose, cc, dd, aa, bb, x[14], 0x50A28BE6, 9);
  RMD4_STEP(HashChoose, b, c, d, a, x[15], 0x00000000, 8);
  RMD4_STEP(HashChoose, bb, cc, dd, aa, x[15], 0x50A28BE6, 8);

  // Round two switches to majority and a new word order, and now it is the second line that adds
  // zero. The order is 7, 4, 13, 1 and so on; the shift belongs to the step, so word and shift
  // have to be moved together in any edit.
  RMD4_STEP(HashMajority, a, b, c, d, x[7], 0x5A827999, 7);
  RMD4_STEP(HashMajority, aa, bb, cc, dd, x[7], 0x00000000, 7);
  RMD4_STEP(HashMajority, d, a, b, c, x[4], 0x5A827999, 6);
  RMD4_STEP(HashMajority, dd, aa, bb, cc, x[4], 0x00000000, 6);
  RMD4_STEP(HashMajority, c, d, a, b, x[13], 0x5A827999, 8);
  RMD4_STEP(HashMajority, cc, dd, aa, bb, x[13], 0x00000000, 8);
  RMD4_STEP(HashMajority, b, c, d, a, x[1], 0x5A827999, 13);
  RMD4_STEP(HashMajority, bb, cc, dd, aa, x[1], 0x00000000, 13);
  RMD4_STEP(HashMajority, a, b, c, d, x[10], 0x5A827999, 11);
  RMD4_STEP(HashMajority, aa, bb, cc, dd, x[10], 0x00000000, 11);
  RMD4_STEP(HashMajority, d, a, b, c, x[6], 0x5A827999, 9);
  RMD4_STEP(HashMajority, dd, aa, bb, cc, x[6], 0x00000000, 9);
  RMD4_STEP(HashMajority, c, d, a, b, x[15], 0x5A827999, 7);
  RMD4_STEP(HashMajority, cc, dd, aa, bb, x[15], 0x00000000, 7);
  RMD4_STEP(HashMajority, b, c, d, a, x[3], 0x5A827999, 15);
  RMD4_STEP(HashMajority, bb, cc, dd, aa, x[3], 0x00000000, 15);
  RMD4_STEP(HashMajority, a, b, c, d, x[12], 0x5A827999, 7);
  RMD4_STEP(HashMajority, aa, bb, cc, dd, x[12], 0x00000000, 7);
  RMD4_STEP(HashMajority, d, a, b, c, x[0], 0x5A827999, 12);
  RMD4_STEP(HashMajority, dd, aa, bb, cc, x[0], 0x00000000, 12);
  RMD4_STEP(HashMajority, c, d, a, b, x[9], 0x5A827999, 15);
  RMD4_STEP(HashMajority, cc, dd, aa, bb, x[9], 0x00000000, 15);
  RMD4_STEP(HashMajority, b, c, d, a, x[5], 0x5A827999, 9);
  RMD4_STEP(HashMajority, bb, cc, dd, aa, x[5], 0x00000000, 9);
  RMD4_STEP(HashMajority, a, b, c, d, x[14], 0x5A827999, 7);
  RMD4_STEP(HashMajority, aa, bb, cc, dd, x[14], 0x00000000, 7);
  RMD4_STEP(HashMajority, d, a, b, c, x[2], 0x5A827999, 11);
  RMD4_STEP(HashMajority, dd, aa, bb, cc, x[2], 0x00000000, 11);
  RMD4_STEP(HashMajority, c, d, a, b, x[11], 0x5A827999, 13);
  RMD4_STEP(HashMajority, cc, dd, aa, bb, x[11], 0x00000000, 13);
  RMD4_STEP(HashMajority, b, c, d, a, x[8], 0x5A827999, 12);
  RMD4_STEP(HashMajority, bb, cc, dd, aa, x[8], 0x00000000, 12);

  // The word order of round three is that of round two applied to itself. Round two starts with
  // words 7 and 4, and its entries at positions 7 and 4 (counting from 0) are 3 and 10, the first
  // two words here. Both lines carry a nonzero constant in this round.
  RMD4_STEP(HashParity, a, b, c, d, x[3], 0x6ED9EBA1, 11);
  RMD4_STEP(HashParity, aa, bb, cc, dd, x[3], 0x5C4DD124, 11);
  RMD4_STEP(HashParity, d, a, b, c, x[10], 0x6ED9EBA1, 13);
  RMD4_STEP(HashParity, dd, aa, bb, cc, x[10], 0x5C4DD124, 13);
  RMD4_STEP(HashParity, c, d, a, b, x[2], 0x6ED9EBA1, 14);
  RMD4_STEP(HashParity, cc, dd, aa, bb, x[2], 0x5C4DD124, 14);
  RMD4_STEP(HashParity, b, c, d, a, x[4], 0x6ED9EBA1, 7);
  RMD4_STEP(HashParity, bb, cc, dd, aa, x[4], 0x5C4DD124, 7);
  RMD4_STEP(HashParity, a, b, c, d, x[9], 0x6ED9EBA1, 14);
  RMD4_STEP(HashParity, aa, bb, cc, dd, x[9], 0x5C4DD124, 14);
  RMD4_STEP(HashParity, d, a, b, c, x[15], 0x6ED9EBA1, 9);
  RMD4_STEP(HashParity, dd, aa, bb, cc, x[15], 0x5C4DD124, 9);
  RMD4_STEP(HashParity, c, d, a, b, x[8], 0x6ED9EBA1, 13);
  RMD4_STEP(HashParity, cc, dd, aa, bb, x[8], 0x5C4DD124, 13);
  RMD4_STEP(HashParity, b, c, d, a, x[1], 0x6ED9EBA1, 15);
  RMD4_STEP(HashParity, bb, cc, dd, aa, x[1], 0x5C4DD124, 15);
  RMD4_STEP(HashParity, a, b, c, d, x[14], 0x6ED9EBA1, 6);
  RMD4_STEP(HashParity, aa, bb, cc, dd, x[14], 0x5C4DD124, 6);
  RMD4_STEP(HashParity, d, a, b, c, x[7], 0x6ED9EBA1, 8);
  RMD4_STEP(HashParity, dd, aa, bb, cc, x[7], 0x5C4DD124, 8);
  RMD4_STEP(HashParity, c, d, a, b, x[0], 0x6ED9EBA1, 13);
  RMD4_STEP(HashParity, cc, dd, aa, bb, x[0], 0x5C4DD124, 13);
  RMD4_STEP(HashParity, b, c, d, a, x[6], 0x6ED9EBA1, 6);
  RMD4_STEP(HashParity, bb, cc, dd, aa, x[6], 0x5C4DD124, 6);
  RMD4_STEP(HashParity, a, b, c, d, x[11], 0x6ED9EBA1, 12);
  RMD4_STEP(HashParity, aa, bb, cc, dd, x[11], 0x5C4DD124, 12);
  RMD4_STEP(HashParity, d, a, b, c, x[13], 0x6ED9EBA1, 5);
  RMD4_STEP(HashParity, dd, aa, bb, cc, x[13], 0x5C4DD124, 5);
  RMD4_STEP(HashParity, c, d, a, b, x[5], 0x6ED9EBA1, 7);
  RMD4_STEP(HashParity, cc, dd, aa, bb, x[5], 0x5C4DD124, 7);
  RMD4_STEP(HashParity, b, c, d, a, x[12], 0x6ED9EBA1, 5);
  RMD4_STEP(HashParity, bb, cc, dd, aa, x[12], 0x5C4DD124, 5);
  // Each new word adds an old State word to one register from each line, all shifted against each
  // other: word 0 takes old word 1, c and dd. The sum waits in t because the line for State[3]
  // still needs the old State[0]. Storing it at once would corrupt word 3.
  uint32_t t = State[1] + c + dd;
  State[1] = State[2] + d + aa;
  State[2] = State[3] + a + bb;
  State[3] = State[0] + b + cc;
  State[0] = t;
  // Clears the copy of the message from the stack. Since x is an array and not a pointer, sizeof x
  // is the full 64 bytes; moving this into a helper that takes a pointer would change that.
  BurnMemory(x, sizeof x);
}

// The two lines of RIPEMD-128, one step of each in turn; RIPEMD-256 runs the same
// steps and exchanges a register between the lines after each round.
template <bool Exchange>
__attribute__((always_inline)) inline void RIPEMD128Lines(const uint32_t* x, uint32_t& a, uint32_t& b, uint32_t& c,
                                                          uint32_t& d, uint32_t& aa, uint32_t& bb, uint32_t& cc,
                                                          uint32_t& dd) {
  // The registers are references, so every step and exchange acts directly on the caller's
  // variables, and the eight must be distinct. The first line goes through RMD_F1, F2, F3, F4
  // while the second goes through them backwards, so no round uses the same function in both. The
  // first line takes the words in order; the second starts at 5 and moves on by 9 modulo 16: 5,
  // 14, 7, 0.
  RMD4_STEP(RMD_F1, a, b, c, d, x[0], 0x00000000, 11);
  RMD4_STEP(RMD_F4, aa, bb, cc, dd, x[5], 0x50A28BE6, 8);
  RMD4_STEP(RMD_F1, d, a, b, c, x[1], 0x00000000, 14);
  RMD4_STEP(RMD_F4, dd, aa, bb, cc, x[14], 0x50A28BE6, 9);
  RMD4_STEP(RMD_F1, c, d, a, b, x[2], 0x00000000, 15);
  RMD4_STEP(RMD_F4, cc, dd, aa, bb, x[7], 0x50A28BE6, 9);
  RMD4_STEP(RMD_F1, b, c, d, a, x[3], 0x00000000, 12);
  RMD4_STEP(RMD_F4, bb, cc, dd, aa, x[0], 0x50A28BE6, 11);
  RMD4_STEP(RMD_F1, a, b, c, d, x[4], 0x00000000, 5);
  RMD4_STEP(RMD_F4, aa, bb, cc, dd, x[9], 0x50A28BE6, 13);
  RMD4_STEP(RMD_F1, d, a, b, c, x[5], 0x00000000, 8);
  RMD4_STEP(RMD_F4, dd, aa, bb, cc, x[2], 0x50A28BE6, 15);
  RMD4_STEP(RMD_F1, c, d, a, b, x[6], 0x00000000, 7);
  RMD4_STEP(RMD_F4, cc, dd, aa, bb, x[11], 0x50A28BE6, 15);
  RMD4_STEP(RMD_F1, b, c, d, a, x[7], 0x00000000, 9);
  RMD4_STEP(RMD_F4, bb, cc, dd, aa, x[4], 0x50A28BE6, 5);
  RMD4_STEP(RMD_F1, a, b, c, d, x[8], 0x00000000, 11);
  RMD4_STEP(RMD_F4, aa, bb, cc, dd, x[13], 0x50A28BE6, 7);
  RMD4_STEP(RMD_F1, d, a, b, c, x[9], 0x00000000, 13);
  RMD4_STEP(RMD_F4, dd, aa, bb, cc, x[6], 0x50A28BE6, 7);
  RMD4_STEP(RMD_F1, c, d, a, b, x[10], 0x00000000, 14);
  RMD4_STEP(RMD_F4, cc, dd, aa, bb, x[15], 0x50A28BE6, 8);
  RMD4_STEP(RMD_F1, b, c, d, a, x[11], 0x00000000, 15);
  RMD4_STEP(RMD_F4, bb, cc, dd, aa, x[8], 0x50A28BE6, 11);
  RMD4_STEP(RMD_F1, a, b, c, d, x[12], 0x00000000, 6);
  RMD4_STEP(RMD_F4, aa, bb, cc, dd, x[1], 0x50A28BE6, 14);
  RMD4_STEP(RMD_F1, d, a, b, c, x[13], 0x00000000, 7);
  RMD4_STEP(RMD_F4, dd, aa, bb, cc, x[10], 0x50A28BE6, 14);
  RMD4_STEP(RMD_F1, c, d, a, b, x[14], 0x00000000, 9);
  RMD4_STEP(RMD_F4, cc, dd, aa, bb, x[3], 0x50A28BE6, 12);
  RMD4_STEP(RMD_F1, b, c, d, a, x[15], 0x00000000, 8);
  RMD4_STEP(RMD_F4, bb, cc, dd, aa, x[12], 0x50A28BE6, 6);

  // The exchange has to wait until both lines have finished their sixteen steps, because from here
  // on each continues with a value computed by the other. With Exchange false, if constexpr drops
  // the statement at compile time and the lines stay apart until the caller adds them up.
  if constexpr (Exchange) std::swap(a, aa);

  // From here on, both lines get their word order by passing the order of the preceding round
  // through one list, which is the first line's order in this round: 7, 4, 13, 1 and so on. The
  // second line began with 5, 14, 7, and entries 5, 14 and 7 of that list (counting from 0) are 6,
  // 11 and 3, its first words here.
  RMD4_STEP(RMD_F2, a, b, c, d, x[7], 0x5A827999, 7);
  RMD4_STEP(RMD_F3, aa, bb, cc, dd, x[6], 0x5C4DD124, 9);
  RMD4_STEP(RMD_F2, d, a, b, c, x[4], 0x5A827999, 6);
  RMD4_STEP(RMD_F3, dd, aa, bb, cc, x[11], 0x5C4DD124, 13);
  RMD4_STEP(RMD_F2, c, d, a, b, x[13], 0x5A827999, 8);
  RMD4_STEP(RMD_F3, cc, dd, aa, bb, x[3], 0x5C4DD124, 15);
  RMD4_STEP(RMD_F2, b, c, d, a, x[1], 0x5A827999, 13);
  RMD4_STEP(RMD_F3, bb, cc, dd, aa, x[7], 0x5C4DD124, 7);
  RMD4_STEP(RMD_F2, a, b, c, d, x[10], 0x5A827999, 11);
  RMD4_STEP(RMD_F3, aa, bb, cc, dd, x[0], 0x5C4DD124, 12);
  RMD4_STEP(RMD_F2, d, a, b, c, x[6], 0x5A827999, 9);
  RMD4_STEP(RMD_F3, dd, aa, bb, cc, x[13], 0x5C4DD124, 8);
  RMD4_STEP(RMD_F2, c, d, a, b, x[15], 0x5A827999, 7);
  RMD4_STEP(RMD_F3, cc, dd, aa, bb, x[5], 0x5C4DD124, 9);
  RMD4_STEP(RMD_F2, b, c, d, a, x[3], 0x5A827999, 15);
  RMD4_STEP(RMD_F3, bb, cc, dd, aa, x[10], 0x5C4DD124, 11);
  RMD4_STEP(RMD_F2, a, b, c, d, x[12], 0x5A827999, 7);
  RMD4_STEP(RMD_F3, aa, bb, cc, dd, x[14], 0x5C4DD124, 7);
  RMD4_STEP(RMD_F2, d, a, b, c, x[0], 0x5A827999, 12);
  RMD4_STEP(RMD_F3, dd, aa, bb, cc, x[15], 0x5C4DD124, 7);
  RMD4_STEP(RMD_F2, c, d, a, b, x[9], 0x5A827999, 15);
  RMD4_STEP(RMD_F3, cc, dd, aa, bb, x[8], 0x5C4DD124, 12);
  RMD4_STEP(RMD_F2, b, c, d, a, x[5], 0x5A827999, 9);
  RMD4_STEP(RMD_F3, bb, cc, dd, aa, x[12], 0x5C4DD124, 7);
  RMD4_STEP(RMD_F2, a, b, c, d, x[2], 0x5A827999, 11);
  RMD4_STEP(RMD_F3, aa, bb, cc, dd, x[4], 0x5C4DD124, 6);
  RMD4_STEP(RMD_F2, d, a, b, c, x[14], 0x5A827999, 7);
  RMD4_STEP(RMD_F3, dd, aa, bb, cc, x[9], 0x5C4DD124, 15);
  RMD4_STEP(RMD_F2, c, d, a, b, x[11], 0x5A827999, 13);
  RMD4_STEP(RMD_F3, cc, dd, aa, bb, x[1], 0x5C4DD124, 13);
  RMD4_STEP(RMD_F2, b, c, d, a, x[8], 0x5A827999, 12);
  RMD4_STEP(RMD_F3, bb, cc, dd, aa, x[2], 0x5C4DD124, 11);

  // A different register is exchanged after each round: a, then b, c and d. Over the four rounds
  // each pair changes sides once.
  if constexpr (Exchange) std::swap(b, bb);

  // Words 14 and 2, and likewise 13 and 11, stand in each other's places compared with round three
  // of THashRIPEMD::TransformBlock, and they take their shifts along: x[14] is rotated by 6 and
  // x[2] by 14 in both. The two step lists look alike but cannot be shared.
  RMD4_STEP(RMD_F3, a, b, c, d, x[3], 0x6ED9EBA1, 11);
  RMD4_STEP(RMD_F2, aa, bb, cc, dd, x[15], 0x6D703EF3, 9);
  RMD4_STEP(RMD_F3, d, a, b, c, x[10], 0x6ED9EBA1, 13);
  RMD4_STEP(RMD_F2, dd, aa, bb, cc, x[5], 0x6D703EF3, 7);
  RMD4_STEP(RMD_F3, c, d, a, b, x[14], 0x6ED9EBA1, 6);
  RMD4_STEP(RMD_F2, cc, dd, aa, bb, x[1], 0x6D703EF3, 15);
  RMD4_STEP(RMD_F3, b, c, d, a, x[4], 0x6ED9EBA1, 7);
  RMD4_STEP(RMD_F2, bb, cc, dd, aa, x[3], 0x6D703EF3, 11);
  RMD4_STEP(RMD_F3, a, b, c, d, x[9], 0x6ED9EBA1, 14);
  RMD4_STEP(RMD_F2, aa, bb, cc, dd, x[7], 0x6D703EF3, 8);
  RMD4_STEP(RMD_F3, d, a, b, c, x[15], 0x6ED9EBA1, 9);
  RMD4_STEP(RMD_F2, dd, aa, bb, cc, x[14], 0x6D703EF3, 6);
  RMD4_STEP(RMD_F3, c, d, a, b, x[8], 0x6ED9EBA1, 13);
  RMD4_STEP(RMD_F2, cc, dd, aa, bb, x[6], 0x6D703EF3, 6);
  RMD4_STEP(RMD_F3, b, c, d, a, x[1], 0x6ED9EBA1, 15);
  RMD4_STEP(RMD_F2, bb, cc, dd, aa, x[9], 0x6D703EF3, 14);
  RMD4_STEP(RMD_F3, a, b, c, d, x[2], 0x6ED9EBA1, 14);
  RMD4_STEP(RMD_F2, aa, bb, cc, dd, x[11], 0x6D703EF3, 12);
  RMD4_STEP(RMD_F3, d, a, b, c, x[7], 0x6ED9EBA1, 8);
  RMD4_STEP(RMD_F2, dd, aa, bb, cc, x[8], 0x6D703EF3, 13);
  RMD4_STEP(RMD_F3, c, d, a, b, x[0], 0x6ED9EBA1, 13);
  RMD4_STEP(RMD_F2, cc, dd, aa, bb, x[12], 0x6D703EF3, 5);
  RMD4_STEP(RMD_F3, b, c, d, a, x[6], 0x6ED9EBA1, 6);
  RMD4_STEP(RMD_F2, bb, cc, dd, aa, x[2], 0x6D703EF3, 14);
  RMD4_STEP(RMD_F3, a, b, c, d, x[13], 0x6ED9EBA1, 5);
  RMD4_STEP(RMD_F2, aa, bb, cc, dd, x[10], 0x6D703EF3, 13);
  RMD4_STEP(RMD_F3, d, a, b, c, x[11], 0x6ED9EBA1, 12);
  RMD4_STEP(RMD_F2, dd, aa, bb, cc, x[0], 0x6D703EF3, 13);
  RMD4_STEP(RMD_F3, c, d, a, b, x[5], 0x6ED9EBA1, 7);
  RMD4_STEP(RMD_F2, cc, dd, aa, bb, x[4], 0x6D703EF3, 7);
  RMD4_STEP(RMD_F3, b, c, d, a, x[12], 0x6ED9EBA1, 5);
  RMD4_STEP(RMD_F2, bb, cc, dd, aa, x[13], 0x6D703EF3, 5);

  if constexpr (Exchange) std::swap(c, cc);

  // In the last round it is the second line that adds zero, the reverse of round one. Sixteen
  // steps are again a whole number of turns over four registers, so every name is back in its own
  // role when the caller adds the results to State.
  RMD4_STEP(RMD_F4, a, b, c, d, x[1], 0x8F1BBCDC, 11);
  RMD4_STEP(RMD_F1, aa, bb, cc, dd, x[8], 0x00000000, 15);
  RMD4_STEP(RMD_F4, d, a, b, c, x[9], 0x8F1BBCDC, 12);
  RMD4_STEP(RMD_F1, dd, aa, bb, cc, x[6], 0x00000000, 5);
  RMD4_STEP(RMD_F4, c, d, a, b, x[11], 0x8F1BBCDC, 14);
  RMD4_STEP(RMD_F1, cc, dd, aa, bb, x[4], 0x00000000, 8);
  RMD4_STEP(RMD_F4, b, c, d, a, x[10], 0x8F1BBCDC, 15);
  RMD4_STEP(RMD_F1, bb, cc, dd, aa, x[1], 0x00000000, 11);
  RMD4_STEP(RMD_F4, a, b, c, d, x[0], 0x8F1BBCDC, 14);
  RMD4_STEP(RMD_F1, aa, bb, cc, dd, x[3], 0x00000000, 14);
  RMD4_STEP(RMD_F4, d, a, b, c, x[8], 0x8F1BBCDC, 15);
  RMD4_STEP(RMD_F1, dd, aa, bb, cc, x[11], 0x00000000, 14);
  RMD4_STEP(RMD_F4, c, d, a, b, x[12], 0x8F1BBCDC, 9);
  RMD4_STEP(RMD_F1, cc, dd, aa, bb, x[15], 0x00000000, 6);
  RMD4_STEP(RMD_F4, b, c, d, a, x[4], 0x8F1BBCDC, 8);
  RMD4_STEP(RMD_F1, bb, cc, dd, aa, x[0], 0x00000000, 14);
  RMD4_STEP(RMD_F4, a, b, c, d, x[13], 0x8F1BBCDC, 9);
  RMD4_STEP(RMD_F1, aa, bb, cc, dd, x[5], 0x00000000, 6);
  RMD4_STEP(RMD_F4, d, a, b, c, x[3], 0x8F1BBCDC, 14);
  RMD4_STEP(RMD_F1, dd, aa, bb, cc, x[12], 0x00000000, 9);
  RMD4_STEP(RMD_F4, c, d, a, b, x[7], 0x8F1BBCDC, 5);
  RMD4_STEP(RMD_F1, cc, dd, aa, bb, x[2], 0x00000000, 12);
  RMD4_STEP(RMD_F4, b, c, d, a, x[15], 0x8F1BBCDC, 6);
  RMD4_STEP(RMD_F1, bb, cc, dd, aa, x[13], 0x00000000, 9);
  RMD4_STEP(RMD_F4, a, b, c, d, x[14], 0x8F1BBCDC, 8);
  RMD4_STEP(RMD_F1, aa, bb, cc, dd, x[9], 0x00000000, 12);
  RMD4_STEP(RMD_F4, d, a, b, c, x[5], 0x8F1BBCDC, 6);
  RMD4_STEP(RMD_F1, dd, aa, bb, cc, x[7], 0x00000000, 5);
  RMD4_STEP(RMD_F4, c, d, a, b, x[6], 0x8F1BBCDC, 5);
  RMD4_STEP(RMD_F1, cc, dd, aa, bb, x[10], 0x00000000, 15);
  RMD4_STEP(RMD_F4, b, c, d, a, x[2], 0x8F1BBCDC, 12);
  RMD4_STEP(RMD_F1, bb, cc, dd, aa, x[14], 0x00000000, 8);

  // This exchange matters although no step follows it: RIPEMD-256 adds d to State[3] and dd to
  // State[7], so leaving it out would change both words.
  if constexpr (Exchange) std::swap(d, dd);
}

// The same for RIPEMD-160 and RIPEMD-320.
template <bool Exchange>
__attribute__((always_inline)) inline void RIPEMD160Lines(const uint32_t* x, uint32_t& a, uint32_t& b, uint32_t& c,
                                                          uint32_t& d, uint32_t& e, uint32_t& aa, uint32_t& bb,
                                                          uint32_t& cc, uint32_t& dd, uint32_t& ee) {
  // Each step writes one register and also turns another: the first writes a and turns c, the next
  // writes e and turns b. The first line uses RMD_F1 to RMD_F5 in rising order, the second in
  // falling order. Words and shifts of this round are the same as in round one of RIPEMD128Lines;
  // only the function of the second line differs.
  RMD5_STEP(RMD_F1, a, b, c, d, e, x[0], 0x00000000, 11);
  RMD5_STEP(RMD_F5, aa, bb, cc, dd, ee, x[5], 0x50A28BE6, 8);
  RMD5_STEP(RMD_F1, e, a, b, c, d, x[1], 0x00000000, 14);
  RMD5_STEP(RMD_F5, ee, aa, bb, cc, dd, x[14], 0x50A28BE6, 9);
  RMD5_STEP(RMD_F1, d, e, a, b, c, x[2], 0x00000000, 15);
  RMD5_STEP(RMD_F5, dd, ee, aa, bb, cc, x[7], 0x50A28BE6, 9);
  RMD5_STEP(RMD_F1, c, d, e, a, b, x[3], 0x00000000, 12);
  RMD5_STEP(RMD_F5, cc, dd, ee, aa, bb, x[0], 0x50A28BE6, 11);
  RMD5_STEP(RMD_F1, b, c, d, e, a, x[4], 0x00000000, 5);
  RMD5_STEP(RMD_F5, bb, cc, dd, ee, aa, x[9], 0x50A28BE6, 13);
  RMD5_STEP(RMD_F1, a, b, c, d, e, x[5], 0x00000000, 8);
  RMD5_STEP(RMD_F5, aa, bb, cc, dd, ee, x[2], 0x50A28BE6, 15);
  RMD5_STEP(RMD_F1, e, a, b, c, d, x[6], 0x00000000, 7);
  RMD5_STEP(RMD_F5, ee, aa, bb, cc, dd, x[11], 0x50A28BE6, 15);
  RMD5_STEP(RMD_F1, d, e, a, b, c, x[7], 0x00000000, 9);
  RMD5_STEP(RMD_F5, dd, ee, aa, bb, cc, x[4], 0x50A28BE6, 5);
  RMD5_STEP(RMD_F1, c, d, e, a, b, x[8], 0x00000000, 11);
  RMD5_STEP(RMD_F5, cc, dd, ee, aa, bb, x[13], 0x50A28BE6, 7);
  RMD5_STEP(RMD_F1, b, c, d, e, a, x[9], 0x00000000, 13);
  RMD5_STEP(RMD_F5, bb, cc, dd, ee, aa, x[6], 0x50A28BE6, 7);
  RMD5_STEP(RMD_F1, a, b, c, d, e, x[10], 0x00000000, 14);
  RMD5_STEP(RMD_F5, aa, bb, cc, dd, ee, x[15], 0x50A28BE6, 8);
  RMD5_STEP(RMD_F1, e, a, b, c, d, x[11], 0x00000000, 15);
  RMD5_STEP(RMD_F5, ee, aa, bb, cc, dd, x[8], 0x50A28BE6, 11);
  RMD5_STEP(RMD_F1, d, e, a, b, c, x[12], 0x00000000, 6);
  RMD5_STEP(RMD_F5, dd, ee, aa, bb, cc, x[1], 0x50A28BE6, 14);
  RMD5_STEP(RMD_F1, c, d, e, a, b, x[13], 0x00000000, 7);
  RMD5_STEP(RMD_F5, cc, dd, ee, aa, bb, x[10], 0x50A28BE6, 14);
  RMD5_STEP(RMD_F1, b, c, d, e, a, x[14], 0x00000000, 9);
  RMD5_STEP(RMD_F5, bb, cc, dd, ee, aa, x[3], 0x50A28BE6, 12);
  RMD5_STEP(RMD_F1, a, b, c, d, e, x[15], 0x00000000, 8);
  RMD5_STEP(RMD_F5, aa, bb, cc, dd, ee, x[12], 0x50A28BE6, 6);

  // The pair is exchanged by name, not by its role in the next step. After sixteen steps a no
  // longer stands first in the argument list but second, so the names here must be kept in line
  // with the rotation of the steps.
  if constexpr (Exchange) std::swap(a, aa);

  // Sixteen steps over five registers are three turns and one step more, so this round starts with
  // e where the first started with a. Later rounds start with d, c and b in the same way. Starting
  // each round at a, as the four-register code does, would give a wrong digest.
  RMD5_STEP(RMD_F2, e, a, b, c, d, x[7], 0x5A827999, 7);
  RMD5_STEP(RMD_F4, ee, aa, bb, cc, dd, x[6], 0x5C4DD124, 9);
  RMD5_STEP(RMD_F2, d, e, a, b, c, x[4], 0x5A827999, 6);
  RMD5_STEP(RMD_F4, dd, ee, aa, bb, cc, x[11], 0x5C4DD124, 13);
  RMD5_STEP(RMD_F2, c, d, e, a, b, x[13], 0x5A827999, 8);
  RMD5_STEP(RMD_F4, cc, dd, ee, aa, bb, x[3], 0x5C4DD124, 15);
  RMD5_STEP(RMD_F2, b, c, d, e, a, x[1], 0x5A827999, 13);
  RMD5_STEP(RMD_F4, bb, cc, dd, ee, aa, x[7], 0x5C4DD124, 7);
  RMD5_STEP(RMD_F2, a, b, c, d, e, x[10], 0x5A827999, 11);
  RMD5_STEP(RMD_F4, aa, bb, cc, dd, ee, x[0], 0x5C4DD124, 12);
  RMD5_STEP(RMD_F2, e, a, b, c, d, x[6], 0x5A827999, 9);
  RMD5_STEP(RMD_F4, ee, aa, bb, cc, dd, x[13], 0x5C4DD124, 8);
  RMD5_STEP(RMD_F2, d, e, a, b, c, x[15], 0x5A827999, 7);
  RMD5_STEP(RMD_F4, dd, ee, aa, bb, cc, x[5], 0x5C4DD124, 9);
  RMD5_STEP(RMD_F2, c, d, e, a, b, x[3], 0x5A827999, 15);
  RMD5_STEP(RMD_F4, cc, dd, ee, aa, bb, x[10], 0x5C4DD124, 11);
  RMD5_STEP(RMD_F2, b, c, d, e, a, x[12], 0x5A827999, 7);
  RMD5_STEP(RMD_F4, bb, cc, dd, ee, aa, x[14], 0x5C4DD124, 7);
  RMD5_STEP(RMD_F2, a, b, c, d, e, x[0], 0x5A827999, 12);
  RMD5_STEP(RMD_F4, aa, bb, cc, dd, ee, x[15], 0x5C4DD124, 7);
  RMD5_STEP(RMD_F2, e, a, b, c, d, x[9], 0x5A827999, 15);
  RMD5_STEP(RMD_F4, ee, aa, bb, cc, dd, x[8], 0x5C4DD124, 12);
  RMD5_STEP(RMD_F2, d, e, a, b, c, x[5], 0x5A827999, 9);
  RMD5_STEP(RMD_F4, dd, ee, aa, bb, cc, x[12], 0x5C4DD124, 7);
  RMD5_STEP(RMD_F2, c, d, e, a, b, x[2], 0x5A827999, 11);
  RMD5_STEP(RMD_F4, cc, dd, ee, aa, bb, x[4], 0x5C4DD124, 6);
  RMD5_STEP(RMD_F2, b, c, d, e, a, x[14], 0x5A827999, 7);
  RMD5_STEP(RMD_F4, bb, cc, dd, ee, aa, x[9], 0x5C4DD124, 15);
  RMD5_STEP(RMD_F2, a, b, c, d, e, x[11], 0x5A827999, 13);
  RMD5_STEP(RMD_F4, aa, bb, cc, dd, ee, x[1], 0x5C4DD124, 13);
  RMD5_STEP(RMD_F2, e, a, b, c, d, x[8], 0x5A827999, 12);
  RMD5_STEP(RMD_F4, ee, aa, bb, cc, dd, x[2], 0x5C4DD124, 11);

  if constexpr (Exchange) std::swap(b, bb);

  // The middle round is where the rising and the falling sequence of functions meet, so both lines
  // use RMD_F3. They still differ in constant, word order and shifts.
  RMD5_STEP(RMD_F3, d, e, a, b, c, x[3], 0x6ED9EBA1, 11);
  RMD5_STEP(RMD_F3, dd, ee, aa, bb, cc, x[15], 0x6D703EF3, 9);
  RMD5_STEP(RMD_F3, c, d, e, a, b, x[10], 0x6ED9EBA1, 13);
  RMD5_STEP(RMD_F3, cc, dd, ee, aa, bb, x[5], 0x6D703EF3, 7);
  RMD5_STEP(RMD_F3, b, c, d, e, a, x[14], 0x6ED9EBA1, 6);
  RMD5_STEP(RMD_F3, bb, cc, dd, ee, aa, x[1], 0x6D703EF3, 15);
  RMD5_STEP(RMD_F3, a, b, c, d, e, x[4], 0x6ED9EBA1, 7);
  RMD5_STEP(RMD_F3, aa, bb, cc, dd, ee, x[3], 0x6D703EF3, 11);
  RMD5_STEP(RMD_F3, e, a, b, c, d, x[9], 0x6ED9EBA1, 14);
  RMD5_STEP(RMD_F3, ee, aa, bb, cc, dd, x[7], 0x6D703EF3, 8);
  RMD5_STEP(RMD_F3, d, e, a, b, c, x[15], 0x6ED9EBA1, 9);
  RMD5_STEP(RMD_F3, dd, ee, aa, bb, cc, x[14], 0x6D703EF3, 6);
  RMD5_STEP(RMD_F3, c, d, e, a, b, x[8], 0x6ED9EBA1, 13);
  RMD5_STEP(RMD_F3, cc, dd, ee, aa, bb, x[6], 0x6D703EF3, 6);
  RMD5_STEP(RMD_F3, b, c, d, e, a, x[1], 0x6ED9EBA1, 15);
  RMD5_STEP(RMD_F3, bb, cc, dd, ee, aa, x[9], 0x6D703EF3, 14);
  RMD5_STEP(RMD_F3, a, b, c, d, e, x[2], 0x6ED9EBA1, 14);
  RMD5_STEP(RMD_F3, aa, bb, cc, dd, ee, x[11], 0x6D703EF3, 12);
  RMD5_STEP(RMD_F3, e, a, b, c, d, x[7], 0x6ED9EBA1, 8);
  RMD5_STEP(RMD_F3, ee, aa, bb, cc, dd, x[8], 0x6D703EF3, 13);
  RMD5_STEP(RMD_F3, d, e, a, b, c, x[0], 0x6ED9EBA1, 13);
  RMD5_STEP(RMD_F3, dd, ee, aa, bb, cc, x[12], 0x6D703EF3, 5);
  RMD5_STEP(RMD_F3, c, d, e, a, b, x[6], 0x6ED9EBA1, 6);
  RMD5_STEP(RMD_F3, cc, dd, ee, aa, bb, x[2], 0x6D703EF3, 14);
  RMD5_STEP(RMD_F3, b, c, d, e, a, x[13], 0x6ED9EBA1, 5);
  RMD5_STEP(RMD_F3, bb, cc, dd, ee, aa, x[10], 0x6D703EF3, 13);
  RMD5_STEP(RMD_F3, a, b, c, d, e, x[11], 0x6ED9EBA1, 12);
  RMD5_STEP(RMD_F3, aa, bb, cc, dd, ee, x[0], 0x6D703EF3, 13);
  RMD5_STEP(RMD_F3, e, a, b, c, d, x[5], 0x6ED9EBA1, 7);
  RMD5_STEP(RMD_F3, ee, aa, bb, cc, dd, x[4], 0x6D703EF3, 7);
  RMD5_STEP(RMD_F3, d, e, a, b, c, x[12], 0x6ED9EBA1, 5);
  RMD5_STEP(RMD_F3, dd, ee, aa, bb, cc, x[13], 0x6D703EF3, 5);

  if constexpr (Exchange) std::swap(c, cc);

  // The second line has a nonzero constant here, unlike round four of RIPEMD128Lines, because its
  // zero constant belongs to the last round, which is the fifth in this design.
  RMD5_STEP(RMD_F4, c, d, e, a, b, x[1], 0x8F1BBCDC, 11);
  RMD5_STEP(RMD_F2, cc, dd, ee, aa, bb, x[8], 0x7A6D76E9, 15);
  RMD5_STEP(RMD_F4, b, c, d, e, a, x[9], 0x8F1BBCDC, 12);
  RMD5_STEP(RMD_F2, bb, cc, dd, ee, aa, x[6], 0x7A6D76E9, 5);
  RMD5_STEP(RMD_F4, a, b, c, d, e, x[11], 0x8F1BBCDC, 14);
  RMD5_STEP(RMD_F2, aa, bb, cc, dd, ee, x[4], 0x7A6D76E9, 8);
  RMD5_STEP(RMD_F4, e, a, b, c, d, x[10], 0x8F1BBCDC, 15);
  RMD5_STEP(RMD_F2, ee, aa, bb, cc, dd, x[1], 0x7A6D76E9, 11);
  RMD5_STEP(RMD_F4, d, e, a, b, c, x[0], 0x8F1BBCDC, 14);
  RMD5_STEP(RMD_F2, dd, ee, aa, bb, cc, x[3], 0x7A6D76E9, 14);
  RMD5_STEP(RMD_F4, c, d, e, a, b, x[8], 0x8F1BBCDC, 15);
  RMD5_STEP(RMD_F2, cc, dd, ee, aa, bb, x[11], 0x7A6D76E9, 14);
  RMD5_STEP(RMD_F4, b, c, d, e, a, x[12], 0x8F1BBCDC, 9);
  RMD5_STEP(RMD_F2, bb, cc, dd, ee, aa, x[15], 0x7A6D76E9, 6);
  RMD5_STEP(RMD_F4, a, b, c, d, e, x[4], 0x8F1BBCDC, 8);
  RMD5_STEP(RMD_F2, aa, bb, cc, dd, ee, x[0], 0x7A6D76E9, 14);
  RMD5_STEP(RMD_F4, e, a, b, c, d, x[13], 0x8F1BBCDC, 9);
  RMD5_STEP(RMD_F2, ee, aa, bb, cc, dd, x[5], 0x7A6D76E9, 6);
  RMD5_STEP(RMD_F4, d, e, a, b, c, x[3], 0x8F1BBCDC, 14);
  RMD5_STEP(RMD_F2, dd, ee, aa, bb, cc, x[12], 0x7A6D76E9, 9);
  RMD5_STEP(RMD_F4, c, d, e, a, b, x[7], 0x8F1BBCDC, 5);
  RMD5_STEP(RMD_F2, cc, dd, ee, aa, bb, x[2], 0x7A6D76E9, 12);
  RMD5_STEP(RMD_F4, b, c, d, e, a, x[15], 0x8F1BBCDC, 6);
  RMD5_STEP(RMD_F2, bb, cc, dd, ee, aa, x[13], 0x7A6D76E9, 9);
  RMD5_STEP(RMD_F4, a, b, c, d, e, x[14], 0x8F1BBCDC, 8);
  RMD5_STEP(RMD_F2, aa, bb, cc, dd, ee, x[9], 0x7A6D76E9, 12);
  RMD5_STEP(RMD_F4, e, a, b, c, d, x[5], 0x8F1BBCDC, 6);
  RMD5_STEP(RMD_F2, ee, aa, bb, cc, dd, x[7], 0x7A6D76E9, 5);
  RMD5_STEP(RMD_F4, d, e, a, b, c, x[6], 0x8F1BBCDC, 5);
  RMD5_STEP(RMD_F2, dd, ee, aa, bb, cc, x[10], 0x7A6D76E9, 15);
  RMD5_STEP(RMD_F4, c, d, e, a, b, x[2], 0x8F1BBCDC, 12);
  RMD5_STEP(RMD_F2, cc, dd, ee, aa, bb, x[14], 0x7A6D76E9, 8);

  if constexpr (Exchange) std::swap(d, dd);

  // The word orders continue by the same rule: the first line had 1, 9, 11 in round four, and
  // entries 1, 9 and 11 of the round-two list are 4, 0 and 5. After this round 80 steps have run,
  // sixteen full turns over five registers, so the names are back in their starting roles.
  RMD5_STEP(RMD_F5, b, c, d, e, a, x[4], 0xA953FD4E, 9);
  RMD5_STEP(RMD_F1, bb, cc, dd, ee, aa, x[12], 0x00000000, 8);
  RMD5_STEP(RMD_F5, a, b, c, d, e, x[0], 0xA953FD4E, 15);
  RMD5_STEP(RMD_F1, aa, bb, cc, dd, ee, x[15], 0x00000000, 5);
  RMD5_STEP(RMD_F5, e, a, b, c, d, x[5], 0xA953FD4E, 5);
  RMD5_STEP(RMD_F1, ee, aa, bb, cc, dd, x[10], 0x00000000, 12);
  RMD5_STEP(RMD_F5, d, e, a, b, c, x[9], 0xA953FD4E, 11);
  RMD5_STEP(RMD_F1, dd, ee, aa, bb, cc, x[4], 0x00000000, 9);
  RMD5_STEP(RMD_F5, c, d, e, a, b, x[7], 0xA953FD4E, 6);
  RMD5_STEP(RMD_F1, cc, dd, ee, aa, bb, x[1], 0x00000000, 12);
  RMD5_STEP(RMD_F5, b, c, d, e, a, x[12], 0xA953FD4E, 8);
  RMD5_STEP(RMD_F1, bb, cc, dd, ee, aa, x[5], 0x00000000, 5);
  RMD5_STEP(RMD_F5, a, b, c, d, e, x[2], 0xA953FD4E, 13);
  RMD5_STEP(RMD_F1, aa, bb, cc, dd, ee, x[8], 0x00000000, 14);
  RMD5_STEP(RMD_F5, e, a, b, c, d, x[10], 0xA953FD4E, 12);
  RMD5_STEP(RMD_F1, ee, aa, bb, cc, dd, x[7], 0x00000000, 6);
  RMD5_STEP(RMD_F5, d, e, a, b, c, x[14], 0xA953FD4E, 5);
  RMD5_STEP(RMD_F1, dd, ee, aa, bb, cc, x[6], 0x00000000, 8);
  RMD5_STEP(RMD_F5, c, d, e, a, b, x[1], 0xA953FD4E, 12);
  RMD5_STEP(RMD_F1, cc, dd, ee, aa, bb, x[2], 0x00000000, 13);
  RMD5_STEP(RMD_F5, b, c, d, e, a, x[3], 0xA953FD4E, 13);
  RMD5_STEP(RMD_F1, bb, cc, dd, ee, aa, x[13], 0x00000000, 6);
  RMD5_STEP(RMD_F5, a, b, c, d, e, x[8], 0xA953FD4E, 14);
  RMD5_STEP(RMD_F1, aa, bb, cc, dd, ee, x[14], 0x00000000, 5);
  RMD5_STEP(RMD_F5, e, a, b, c, d, x[11], 0xA953FD4E, 11);
  RMD5_STEP(RMD_F1, ee, aa, bb, cc, dd, x[0], 0x00000000, 15);
  RMD5_STEP(RMD_F5, d, e, a, b, c, x[6], 0xA953FD4E, 8);
  RMD5_STEP(RMD_F1, dd, ee, aa, bb, cc, x[3], 0x00000000, 13);
  RMD5_STEP(RMD_F5, c, d, e, a, b, x[15], 0xA953FD4E, 5);
  RMD5_STEP(RMD_F1, cc, dd, ee, aa, bb, x[9], 0x00000000, 11);
  RMD5_STEP(RMD_F5, b, c, d, e, a, x[13], 0xA953FD4E, 6);
  RMD5_STEP(RMD_F1, bb, cc, dd, ee, aa, x[11], 0x00000000, 11);

  // The last of five exchanges, one for each pair. RIPEMD-320 adds e to State[4] and ee to
  // State[9] straight after this, so the swap still affects the digest.
  if constexpr (Exchange) std::swap(e, ee);
}

// The same frame as THashRIPEMD::TransformBlock, with four rounds instead of three and lines that
// differ in functions, words and shifts as well as in constants.
void THashRIPEMD128::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t x[16];
  CopyLittleEndian32(data, index, x, 0, 64);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  uint32_t aa = a, bb = b, cc = c, dd = d;
  // With false the two lines never touch each other's registers; they are joined only by the sums
  // that follow.
  RIPEMD128Lines<false>(x, a, b, c, d, aa, bb, cc, dd);
  // Old State[1] is read here before the next line overwrites it, and t keeps the new word 0 back
  // until State[3] has used the old one. The order of these five statements must stay as it is.
  uint32_t t = State[1] + c + dd;
  State[1] = State[2] + d + aa;
  State[2] = State[3] + a + bb;
  State[3] = State[0] + b + cc;
  State[0] = t;
  BurnMemory(x, sizeof x);
}

// Sets only the fifth word, which the four-word designs do not have. Words 0 to 3 are left to the
// base call, and TransformBlock relies on all five being in place before the first block.
void THashRIPEMD160::Initialize() {
  State[4] = 0xC3D2E1F0;
  THashMDBase::Initialize();
}

// Takes one 64-byte block through five rounds of two lines and folds ten registers into five State
// words. As in the other classes, blockLength plays no part and 64 bytes are taken from index.
void THashRIPEMD160::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t x[16];
  CopyLittleEndian32(data, index, x, 0, 64);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];
  uint32_t aa = a, bb = b, cc = c, dd = d, ee = e;
  RIPEMD160Lines<false>(x, a, b, c, d, e, aa, bb, cc, dd, ee);
  // The same shifted sum as with four words, now running over five: word i takes old word i + 1,
  // wrapping from 4 to 0. Word 3 therefore uses old State[4], and word 4 uses old State[0], which
  // is why t is stored last.
  uint32_t t = State[1] + c + dd;
  State[1] = State[2] + d + ee;
  State[2] = State[3] + e + aa;
  State[3] = State[4] + a + bb;
  State[4] = State[0] + b + cc;
  State[0] = t;
  BurnMemory(x, sizeof x);
}

// The second line of RIPEMD-256 has a starting state of its own in words 4 to 7, different from
// one another and set here; the first line's words 0 to 3 are left to the base call.
void THashRIPEMD256::Initialize() {
  State[4] = 0x76543210;
  State[5] = 0xFEDCBA98;
  State[6] = 0x89ABCDEF;
  State[7] = 0x01234567;
  THashMDBase::Initialize();
}

// Keeps eight chaining words, the first four for one line and the last four for the other. The
// steps are those of RIPEMD-128, but the lines are not added together at the end, so the result is
// twice as wide.
void THashRIPEMD256::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t x[16];
  CopyLittleEndian32(data, index, x, 0, 64);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  uint32_t aa = State[4], bb = State[5], cc = State[6], dd = State[7];
  // The exchanges switched on by true are the only place where the two halves influence each
  // other. Without them words 0 to 3 and words 4 to 7 would be two separate hashes of the same
  // message.
  RIPEMD128Lines<true>(x, a, b, c, d, aa, bb, cc, dd);
  uint32_t* s = State.data();
  // Adds each register to the State word it was loaded from, modulo 2^32, with no shift between
  // words and so no need for a temporary. The list has to keep the order of the loads above: aa is
  // the fifth entry and goes to State[4]. The pointer moves on once per entry, so State must hold
  // at least eight words.
  for (uint32_t v : {a, b, c, d, aa, bb, cc, dd}) *s++ += v;
  BurnMemory(x, sizeof x);
}

// Word 4 completes the first line's state, and words 5 to 9 are the second line's. Words 5 to 8
// equal words 4 to 7 of RIPEMD-256, moved up by one because each line has five registers here.
// Word 9 is word 4 with the two hex digits of each byte swapped: C3 D2 E1 F0 becomes 3C 2D 1E 0F.
void THashRIPEMD320::Initialize() {
  State[4] = 0xC3D2E1F0;
  State[5] = 0x76543210;
  State[6] = 0xFEDCBA98;
  State[7] = 0x89ABCDEF;
  State[8] = 0x01234567;
  State[9] = 0x3C2D1E0F;
  THashMDBase::Initialize();
}

// Relates to RIPEMD-160 as RIPEMD-256 does to RIPEMD-128: the same steps, a separate state for
// each line, and an exchange after each round in place of the joining sum.
void THashRIPEMD320::TransformBlock(const uint8_t* data, int32_t /*blockLength*/, int32_t index) {
  uint32_t x[16];
  CopyLittleEndian32(data, index, x, 0, 64);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];
  // The second line starts at State[5], not State[4] as in RIPEMD-256, because e takes up word 4.
  uint32_t aa = State[5], bb = State[6], cc = State[7], dd = State[8], ee = State[9];
  RIPEMD160Lines<true>(x, a, b, c, d, e, aa, bb, cc, dd, ee);
  uint32_t* s = State.data();
  // Ten entries for ten words, in the order of the loads: e goes to State[4], aa to State[5] and
  // ee to State[9]. An entry left out or moved would shift every later sum onto the wrong word
  // without any compile error.
  for (uint32_t v : {a, b, c, d, e, aa, bb, cc, dd, ee}) *s++ += v;
  BurnMemory(x, sizeof x);
}
