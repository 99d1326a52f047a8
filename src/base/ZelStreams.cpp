/*
 * Reads bytes from a file or from memory through one interface, with each stream keeping its own
 * position. Both Seek methods use SeekTarget, which stops at zero but allows positions past the
 * end, where Read then returns 0. File reads pass FPosition to pread, so the descriptor's own
 * offset plays no part. When a file read throws, FPosition already counts the bytes delivered
 * before the failure.
 */
#include "ZelStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position : size;
  int64_t target;
  // A sum too large for 64 bits stays at INT64_MAX instead of wrapping round to a negative
  // position.
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
  return target < 0 ? 0 : target;
}

}  // namespace

void TReadStream::ReadBuffer(void* buffer, int64_t count) {
  if (count <= 0) return;
  // The bytes that did arrive have already moved the position, so a caller that catches this must
  // seek back before trying again.
  if (Read(buffer, count) != count) throw EReadError("Stream read error");
}

bool IsRegularFileName(const std::string& fileName) { return FileExistsRegular(fileName); }

// ---------------------------------------------------------------------------
// TFileReadStream
// ---------------------------------------------------------------------------

TFileReadStream::TFileReadStream(const std::string& fileName) : FFileName(fileName) {
  const std::string failed = "Cannot open file \"" + fileName + "\"";
  if (fileName.empty()) throw EFOpenError(failed);
  std::string reason;
  const int fd = OpenRegularFileForReading(fileName, &reason);
  if (fd < 0) throw EFOpenError(failed + ". " + reason);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first because close may change errno. The descriptor is closed by hand, as the
    // destructor does not run when a constructor throws.
    const int err = errno;
    ::close(fd);
    throw EFOpenError(failed + ". " + std::strerror(err));
  }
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
    // In pieces, each after a look at the thread's stop flag (TReadStopScope).
    if (ReadStopRequested()) {
      FPosition += done;
      throw EReadStopped("Reading of \"" + FFileName + "\" stopped");
    }
    const size_t chunk = static_cast<size_t>(std::min<int64_t>(count - done, int64_t(ReadStopPiece)));
    ssize_t n = ::pread(FHandle, out + done, chunk, static_cast<off_t>(FPosition + done));
    if (n < 0) {
      // A signal interrupted the call before it read anything, so the same piece is tried again.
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
  // Taken from the member, because the parameter has been moved from.
  FData = reinterpret_cast<const uint8_t*>(FOwned.data());
  FSize = static_cast<int64_t>(FOwned.size());
}

// A null pointer or a size below 1 gives an empty stream, so Read never touches the pointer.
TMemoryReadStream::TMemoryReadStream(const void* data, int64_t size)
    : FData(static_cast<const uint8_t*>(data)), FSize(data && size > 0 ? size : 0) {}

int64_t TMemoryReadStream::Read(void* buffer, int64_t count) {
  // Seek may have left the position past the end, where the remainder computed below would be
  // negative.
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
