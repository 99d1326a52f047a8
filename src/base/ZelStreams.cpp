#include "ZelStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

int DefaultOpen(const char* path, int flags) { return ::open(path, flags); }

std::atomic<TFileOpenFunc> GFileOpenFunc{&DefaultOpen};

int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position : size;
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
  return target < 0 ? 0 : target;
}

}  // namespace

void TReadStream::ReadBuffer(void* buffer, int64_t count) {
  if (count <= 0) return;
  if (Read(buffer, count) != count) throw EReadError("Stream read error");
}

void SetFileOpenFunc(TFileOpenFunc func) { GFileOpenFunc.store(func ? func : &DefaultOpen); }

int OpenFileForReading(const std::string& fileName, int flags) {
  return GFileOpenFunc.load()(fileName.c_str(), flags);
}

bool IsRegularFileName(const std::string& fileName) {
  struct stat st {};
  return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---------------------------------------------------------------------------
// TFileReadStream
// ---------------------------------------------------------------------------

TFileReadStream::TFileReadStream(const std::string& fileName) : FFileName(fileName) {
  const std::string failed = "Cannot open file \"" + fileName + "\"";
  if (fileName.empty()) throw EFOpenError(failed);
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type is
  // checked on the open descriptor, so nothing can swap the file in between.
  int fd = OpenFileForReading(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw EFOpenError(failed + ". " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EFOpenError(failed + ". Not a regular file");
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  FHandle = fd;
  FSize = static_cast<int64_t>(st.st_size);
}

TFileReadStream::~TFileReadStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileReadStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  char* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    size_t chunk = static_cast<size_t>(count - done > (int64_t(1) << 30) ? (int64_t(1) << 30) : count - done);
    ssize_t n = ::pread(FHandle, out + done, chunk, static_cast<off_t>(FPosition + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      FPosition += done;
      throw EReadError("Read error in file \"" + FFileName + "\". " + std::strerror(errno));
    }
    if (n == 0) break;  // end of file (it may have shrunk since the open)
    done += n;
  }
  FPosition += done;
  return done;
}

int64_t TFileReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekTarget(offset, origin, FPosition, FSize);
  return FPosition;
}

// ---------------------------------------------------------------------------
// TMemoryReadStream
// ---------------------------------------------------------------------------

TMemoryReadStream::TMemoryReadStream(std::string bytes) : FOwned(std::move(bytes)) {
  FData = reinterpret_cast<const uint8_t*>(FOwned.data());
  FSize = static_cast<int64_t>(FOwned.size());
}

TMemoryReadStream::TMemoryReadStream(const void* data, int64_t size)
    : FData(static_cast<const uint8_t*>(data)), FSize(data && size > 0 ? size : 0) {}

int64_t TMemoryReadStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || FPosition >= FSize) return 0;
  int64_t n = count < FSize - FPosition ? count : FSize - FPosition;
  std::memcpy(buffer, FData + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekTarget(offset, origin, FPosition, FSize);
  return FPosition;
}
