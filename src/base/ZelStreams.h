// Read-only byte streams shared by the checksum routines and the file readers:
// one interface with a file and a memory form, 64-bit positions throughout.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "PlatformFiles.h"  // OpenRegularFileForReading, SetFileOpenFunc

// A file that exists but cannot be opened for reading (also: not a regular file,
// where a reader asks for one).
class EFOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read from an open file failed (an I/O error, not the end of the file).
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TReadStream {
 public:
  virtual ~TReadStream() = default;

  // Reads up to count bytes at the position and moves past them. Fewer bytes
  // come back only at the end of the stream; 0 for count <= 0 or at the end.
  // A file stream throws EReadError when the system reports a read error.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Moves the position and returns it. A position before the start becomes 0;
  // one past the end is kept (reads there give nothing).
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;

  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  int64_t Left() const {
    int64_t p = Position(), s = Size();
    return p < s ? s - p : 0;
  }
  // Reads exactly count bytes or throws EReadError ("Stream read error").
  void ReadBuffer(void* buffer, int64_t count);
};

// A regular file opened read-only. Opening a missing file, a folder, a FIFO or a
// device throws EFOpenError without blocking; the file is closed by the destructor.
class TFileReadStream : public TReadStream {
 public:
  explicit TFileReadStream(const std::string& fileName);
  ~TFileReadStream() override;
  TFileReadStream(const TFileReadStream&) = delete;
  TFileReadStream& operator=(const TFileReadStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Position() const override { return FPosition; }
  int64_t Size() const override { return FSize; }

  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }

 private:
  std::string FFileName;
  int FHandle = -1;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

// A stream over bytes in memory. The string form keeps its own copy; the pointer
// form reads the caller's bytes, which must outlive the stream.
class TMemoryReadStream : public TReadStream {
 public:
  explicit TMemoryReadStream(std::string bytes);
  TMemoryReadStream(const void* data, int64_t size);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Position() const override { return FPosition; }
  int64_t Size() const override { return FSize; }
  const uint8_t* Memory() const { return FData; }

 private:
  std::string FOwned;
  const uint8_t* FData = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

// True when the name is an existing regular file (links followed); a folder, FIFO,
// socket or device is not.
bool IsRegularFileName(const std::string& fileName);
