// String hashing, a string-to-integer hash map and a one-bit Bloom filter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 32-bit MurmurHash2 of the bytes of S with the program's fixed seed.
uint32_t MurmurHash2(std::string_view S);
// The same hash with an explicit seed.
uint32_t MurmurHash2Seeded(std::string_view S, uint32_t Seed);

constexpr uint32_t MurmurHash2Seed = 0x9747B28Cu;

// Map from strings to 32-bit integers with a bucket count fixed at creation.
class TStrIntHashTable {
 public:
  explicit TStrIntHashTable(int32_t BucketCount);

  void Put(const std::string& Key, int32_t Value);
  int32_t Get(const std::string& Key, int32_t Default) const;
  bool TryGet(const std::string& Key, int32_t& Value) const;
  bool Contains(const std::string& Key) const;
  void Clear();

  int32_t Count() const { return FCount; }
  bool ContainsItems() const { return FCount > 0; }
  int32_t BucketCount() const { return static_cast<int32_t>(FBuckets.size()); }

 private:
  struct TEntry {
    std::string Key;
    int32_t Value;
  };
  size_t BucketOf(const std::string& Key) const;
  std::vector<std::vector<TEntry>> FBuckets;
  int32_t FCount = 0;
};

// A set of strings that answers "possibly present" or "certainly absent",
// one bit per string.
class TBloomFilter {
 public:
  explicit TBloomFilter(uint32_t FilterSize);

  void Add(const std::string& Text);
  bool Contains(const std::string& Text) const;
  void Clear();

  uint32_t FilterSize() const { return FFilterSize; }
  int32_t CountItemsAdded() const { return FCountItemsAdded; }
  // Size of the bit array in bytes.
  size_t ByteCount() const { return FBits.size(); }
  // Raw bit array (bit p lives in byte p div 8 at bit p mod 8).
  const std::vector<uint8_t>& Bits() const { return FBits; }

 private:
  uint32_t FFilterSize;
  std::vector<uint8_t> FBits;
  int32_t FCountItemsAdded = 0;
};
