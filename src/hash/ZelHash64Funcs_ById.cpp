// Hashing texts, streams and files by algorithm number, with the digest as text
// in base 16 or any base from 2 to 62.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "PseudoFileSystems.h"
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

namespace {

// The hex digest of the stream's bytes from its position to its end; "" for an
// unknown id, which reads nothing (known is then false).
std::string StreamHex(TReadStream& stream, int32_t id, const std::atomic<bool>* stop, bool* known = nullptr) {
  ThrowIfHashStopped(stop);
  auto hasher = CreateHashById(id);
  if (known) *known = hasher != nullptr;
  if (!hasher) return std::string();
  hasher->StopFlag = stop;
  return hasher->ComputeStream(stream, -1)->ToString(false);
}

// What tells a file's contents apart before and after a read.
struct TFileMark {
  int64_t Size = 0;
  int64_t ModifiedSeconds = 0;
  int64_t ModifiedNanoseconds = 0;
};

TFileMark MarkOf(const TFileReadStream& stream) {
  struct stat st {};
  if (::fstat(stream.Handle(), &st) != 0)
    throw EReadError("Read error in file \"" + stream.FileName() + "\". " + std::strerror(errno));
  TFileMark m;
  m.Size = static_cast<int64_t>(st.st_size);
  m.ModifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  m.ModifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  return m;
}

}  // namespace

std::string HashStreamById(TReadStream& stream, int32_t id, int32_t base, const std::atomic<bool>* stop) {
  return InBase(StreamHex(stream, id, stop), base);
}

std::string HashFileById(const std::string& fileName, int32_t id, int32_t base, const std::atomic<bool>* stop) {
  // Regular files only: a folder, a FIFO or a device is no file to hash (and a
  // FIFO would block the reader), a missing name has nothing to hash.
  if (!IsRegularFileName(fileName)) return std::string();
  ThrowIfHashStopped(stop);
  TFileReadStream stream(fileName);  // read-only; others may read and write meanwhile
  const TFileMark atOpen = MarkOf(stream);
  // A file the kernel makes up when it is read (proc, sysfs, mqueue, binfmt_misc ...):
  // its size is no count of its bytes, and what was read is its content.
  const bool pseudo = IsOnPseudoFileSystemFd(stream.Handle());
  stream.SetPosition(0);
  bool known = false;
  std::string hex = StreamHex(stream, id, stop, &known);
  if (!known || pseudo) return InBase(std::move(hex), base);
  // Others may write the file while we read it. A digest of bytes that never
  // stood in the file together would be reported as the file's: the bytes read
  // must be the size it had at the open, and size and time must be unchanged.
  const TFileMark atEnd = MarkOf(stream);
  const bool sameSize = stream.Position() == atOpen.Size && atEnd.Size == atOpen.Size;
  if (!sameSize || atEnd.ModifiedSeconds != atOpen.ModifiedSeconds ||
      atEnd.ModifiedNanoseconds != atOpen.ModifiedNanoseconds)
    throw EHashFileChanged("The file \"" + fileName + "\" changed while it was read (" +
                           std::to_string(atOpen.Size) + " bytes at the start, " +
                           std::to_string(stream.Position()) + " read, " + std::to_string(atEnd.Size) + " now)");
  return InBase(std::move(hex), base);
}
