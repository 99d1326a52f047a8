// Hashing texts, streams and files by algorithm number, with the digest as text
// in base 16 or any base from 2 to 62.
#include <algorithm>
#include <array>

#include "ZelHash64Funcs.h"
#include "ZelNumbers.h"

namespace {

struct TAlgorithmEntry {
  int32_t Id;
  std::unique_ptr<THashBase> (*Create)();
};

template <typename T>
std::unique_ptr<THashBase> CreateHasher() {
  return std::make_unique<T>();
}

// Ascending by id; only read.
constexpr std::array<TAlgorithmEntry, 23> kAlgorithms = {{
    {1000, CreateHasher<THashAdler32>},
    {1001, CreateHasher<THashWhirlPool>},
    {2001, CreateHasher<THashCRC32_BZIP2_REVERSED>},
    {2002, CreateHasher<THashCRC32_PKZIP>},
    {2003, CreateHasher<THashCRC32_PKZIP_REVERSED>},
    {3001, CreateHasher<THashGost>},
    {5001, CreateHasher<THashMD2>},
    {5002, CreateHasher<THashMD4>},
    {5003, CreateHasher<THashMD5>},
    {6000, CreateHasher<THashRIPEMD>},
    {6001, CreateHasher<THashRIPEMD128>},
    {6002, CreateHasher<THashRIPEMD160>},
    {6003, CreateHasher<THashRIPEMD256>},
    {6004, CreateHasher<THashRIPEMD320>},
    {7001, CreateHasher<THashSHA1>},
    {7002, CreateHasher<THashSHA2_224>},
    {7003, CreateHasher<THashSHA2_256>},
    {7004, CreateHasher<THashSHA2_384>},
    {7005, CreateHasher<THashSHA2_512>},
    {7006, CreateHasher<THashSHA3_224>},
    {7007, CreateHasher<THashSHA3_256>},
    {7008, CreateHasher<THashSHA3_384>},
    {7009, CreateHasher<THashSHA3_512>},
}};

// The hex digest in the asked base: base 16 unchanged, any other base through
// the number conversion (the base taken as an unsigned byte), where the empty
// text of an unknown id becomes "0".
std::string InBase(std::string hex, int32_t base) {
  if (base == 16) return hex;
  return ConvertNumberBase(hex, 16, static_cast<uint8_t>(base));
}

}  // namespace

std::unique_ptr<THashBase> CreateHashById(int32_t id) {
  auto it = std::lower_bound(kAlgorithms.begin(), kAlgorithms.end(), id,
                             [](const TAlgorithmEntry& e, int32_t v) { return e.Id < v; });
  if (it == kAlgorithms.end() || it->Id != id) return nullptr;
  return it->Create();
}

const std::vector<int32_t>& HashAlgorithmIds() {
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> v;
    for (const TAlgorithmEntry& e : kAlgorithms) v.push_back(e.Id);
    return v;
  }();
  return ids;
}

std::string HashStringById(std::string_view text, int32_t id, int32_t base) {
  std::string hex;
  if (auto hasher = CreateHashById(id)) hex = hasher->ComputeString(text, THashEncoding::UTF8())->ToString(false);
  return InBase(std::move(hex), base);
}

std::string HashStreamById(TReadStream& stream, int32_t id, int32_t base) {
  std::string hex;
  if (auto hasher = CreateHashById(id)) hex = hasher->ComputeStream(stream, -1)->ToString(false);
  return InBase(std::move(hex), base);
}

std::string HashFileById(const std::string& fileName, int32_t id, int32_t base) {
  // Regular files only: a folder, a FIFO or a device is no file to hash (and a
  // FIFO would block the reader), a missing name has nothing to hash.
  if (!IsRegularFileName(fileName)) return std::string();
  TFileReadStream stream(fileName);  // read-only; others may read and write meanwhile
  stream.SetPosition(0);
  return HashStreamById(stream, id, base);
}
