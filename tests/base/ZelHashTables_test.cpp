/*
 * Checks MurmurHash2 against known values and the two containers, TStrIntHashTable and
 * TBloomFilter. The hash tests come first because the filter test relies on the same function: it
 * computes the bit of a text itself and then looks for it in Bits.
 */
#include "ZelHashTables.h"

#include <gtest/gtest.h>

namespace {

// Values of the published 32-bit MurmurHash2 with the seed 9747B28C hex, taken
// from an independent implementation.
TEST(MurmurHash2Test, MatchesPublishedAlgorithm) {
  struct Case {
    const char* Text;
    uint32_t Hash;
  };
  // Lengths 0 to 5 cover every tail of the 4-byte blocks: none, 1, 2 or 3 bytes left over.
  const Case cases[] = {
      {"", 0x106e08d9u},      {"a", 0xa2d0b27cu},     {"ab", 0x12d8262au},
      {"abc", 0x1c94221bu},   {"abcd", 0xb11ab5f4u},  {"abcde", 0x1b897eddu},
      {"Hello, world!", 0xbeba9b12u},
      {"The quick brown fox jumps over the lazy dog", 0x1d84d036u},
  };
  for (const auto& c : cases) EXPECT_EQ(MurmurHash2(c.Text), c.Hash) << '"' << c.Text << '"';
}

TEST(MurmurHash2Test, EmptyStringIsFinalMixOfSeed) {
  uint32_t h = MurmurHash2Seed;  // seed xor length 0
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  EXPECT_EQ(MurmurHash2(""), h);
}

TEST(MurmurHash2Test, TailBytesFollowStringOrder) {
  // Swapping two tail bytes must change the hash (they enter at different shifts).
  EXPECT_NE(MurmurHash2("abcdXY"), MurmurHash2("abcdYX"));
  EXPECT_NE(MurmurHash2("abcdeXY"), MurmurHash2("abcdeYX"));
  // Bytes above 127 are taken unsigned.
  EXPECT_NE(MurmurHash2("\xff"), MurmurHash2("\x7f"));
}

TEST(StrIntHashTableTest, PutGetReplaceAndCount) {
  // A table made with 7 buckets takes 100 keys, so none may get lost when buckets are shared.
  TStrIntHashTable t(7);
  EXPECT_FALSE(t.ContainsItems());
  for (int i = 0; i < 100; ++i) t.Put("k" + std::to_string(i), i);
  EXPECT_EQ(t.Count(), 100);
  EXPECT_TRUE(t.ContainsItems());
  t.Put("k5", 500);
  EXPECT_EQ(t.Count(), 100);
  EXPECT_EQ(t.Get("k5", -1), 500);
  EXPECT_EQ(t.Get("k99", -1), 99);
  EXPECT_EQ(t.Get("K5", -1), -1);  // case-sensitive
  EXPECT_TRUE(t.Contains("k0"));
  EXPECT_FALSE(t.Contains("x"));
}

TEST(StrIntHashTableTest, TryGetLeavesVariableWhenAbsent) {
  TStrIntHashTable t(3);
  t.Put("a", 1);
  int32_t v = 42;
  EXPECT_FALSE(t.TryGet("b", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(t.TryGet("a", v));
  EXPECT_EQ(v, 1);
}

TEST(StrIntHashTableTest, ClearKeepsBucketCount) {
  TStrIntHashTable t(117);
  t.Put("a", 1);
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.BucketCount(), 117);
  EXPECT_FALSE(t.Contains("a"));
  t.Put("b", 2);
  EXPECT_EQ(t.Get("b", 0), 2);
}

TEST(BloomFilterTest, SizesInBytes) {
  // Bits are rounded up to whole bytes: 4027 / 8 is 503.4, so 504.
  EXPECT_EQ(TBloomFilter(4027).ByteCount(), 504u);
  EXPECT_EQ(TBloomFilter(8).ByteCount(), 1u);
  EXPECT_EQ(TBloomFilter(9).ByteCount(), 2u);
}

TEST(BloomFilterTest, BitLayoutAndCounting) {
  TBloomFilter f(9);
  // Find a text whose bit is 8: it must land in bit 0 of the second byte.
  std::string text;
  for (int i = 0; i < 10000 && text.empty(); ++i) {
    std::string s = "t" + std::to_string(i);
    if (MurmurHash2(s) % 9 == 8) text = s;
  }
  ASSERT_FALSE(text.empty());
  f.Add(text);
  EXPECT_EQ(f.Bits()[0], 0);
  // Bit 8 is byte 8 / 8 = 1, bit 8 % 8 = 0, so the second byte becomes 1.
  EXPECT_EQ(f.Bits()[1], 1);
  f.Add(text);
  // Counts calls of Add, not different texts; the second call sets no new bit.
  EXPECT_EQ(f.CountItemsAdded(), 2);
  EXPECT_EQ(f.Bits()[1], 1);
  EXPECT_TRUE(f.Contains(text));
  f.Clear();
  EXPECT_FALSE(f.Contains(text));
  EXPECT_EQ(f.CountItemsAdded(), 0);
}

TEST(BloomFilterTest, NoFalseNegatives) {
  TBloomFilter f(4027);
  for (int i = 0; i < 2000; ++i) f.Add("file" + std::to_string(i));
  // Absent texts are not tested, as a Bloom filter may report them as present.
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(f.Contains("file" + std::to_string(i)));
}

}  // namespace
