/*
 * Hashes strings with MurmurHash2 and builds two containers on it. The hash table picks a bucket
 * by the hash and compares whole keys inside it, so collisions cost time but not correctness. The
 * Bloom filter keeps one bit per hash position and no text, so collisions there can give false
 * positives.
 */
#include "ZelHashTables.h"

#include <algorithm>
#include <climits>
#include <cstring>

uint32_t MurmurHash2Seeded(std::string_view S, uint32_t Seed) {
  constexpr uint32_t m = 0x5BD1E995u;
  constexpr int r = 24;
  size_t len = S.size();
  const unsigned char* data = reinterpret_cast<const unsigned char*>(S.data());
  uint32_t h = Seed ^ static_cast<uint32_t>(len);
  while (len >= 4) {
    // Assembled byte by byte, low byte first, so hashes agree across machines of either byte order
    // and unaligned data is no problem.
    uint32_t k = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                 (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    k *= m;
    k ^= k >> r;
    k *= m;
    h *= m;
    h ^= k;
    data += 4;
    len -= 4;
  }
  // Mixes in the last one to three bytes by falling through the cases; with none left, the extra
  // multiplication is skipped too.
  switch (len) {
    case 3:
      h ^= static_cast<uint32_t>(data[2]) << 16;
      [[fallthrough]];
    case 2:
      h ^= static_cast<uint32_t>(data[1]) << 8;
      [[fallthrough]];
    case 1:
      h ^= static_cast<uint32_t>(data[0]);
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

uint32_t MurmurHash2(std::string_view S) { return MurmurHash2Seeded(S, MurmurHash2Seed); }

// ---------------------------------------------------------------- TStrIntHashTable

TStrIntHashTable::TStrIntHashTable(int32_t BucketCount)
    : FBuckets(static_cast<size_t>(std::max<int32_t>(BucketCount, 1))) {}

// The bucket count is at least 1, so the remainder is always defined.
size_t TStrIntHashTable::BucketOf(const std::string& Key) const {
  return MurmurHash2(Key) % static_cast<uint32_t>(FBuckets.size());
}

// An existing key gets the new value in place, so keys stay unique and FCount counts distinct
// keys.
void TStrIntHashTable::Put(const std::string& Key, int32_t Value) {
  auto& bucket = FBuckets[BucketOf(Key)];
  for (auto& e : bucket) {
    if (e.Key == Key) {
      e.Value = Value;
      return;
    }
  }
  bucket.push_back({Key, Value});
  ++FCount;
}

int32_t TStrIntHashTable::Get(const std::string& Key, int32_t Default) const {
  int32_t v = Default;
  // A miss leaves v untouched, which is how Default comes back.
  TryGet(Key, v);
  return v;
}

bool TStrIntHashTable::TryGet(const std::string& Key, int32_t& Value) const {
  for (const auto& e : FBuckets[BucketOf(Key)]) {
    if (e.Key == Key) {
      Value = e.Value;
      return true;
    }
  }
  return false;
}

bool TStrIntHashTable::Contains(const std::string& Key) const {
  int32_t dummy = 0;
  return TryGet(Key, dummy);
}

void TStrIntHashTable::Clear() {
  for (auto& b : FBuckets) b.clear();
  FCount = 0;
}

// ---------------------------------------------------------------- TBloomFilter

TBloomFilter::TBloomFilter(uint32_t FilterSize)
    : FFilterSize(std::clamp<uint32_t>(FilterSize, 1u, 2147483647u)),
      FBits((static_cast<size_t>(FFilterSize) + 7) / 8, 0) {}

void TBloomFilter::Add(const std::string& Text) {
  uint32_t p = MurmurHash2(Text) % FFilterSize;
  // Position 19 is bit 3 of byte 2.
  FBits[p / 8] |= static_cast<uint8_t>(1u << (p % 8));
  // Counts calls, repeated texts included, and stops at the limit instead of overflowing.
  if (FCountItemsAdded < INT32_MAX) ++FCountItemsAdded;
}

// False means the text was not added since the last Clear; true may also come from another text
// sharing the position.
bool TBloomFilter::Contains(const std::string& Text) const {
  uint32_t p = MurmurHash2(Text) % FFilterSize;
  return (FBits[p / 8] >> (p % 8)) & 1u;
}

void TBloomFilter::Clear() {
  std::fill(FBits.begin(), FBits.end(), 0);
  FCountItemsAdded = 0;
}
