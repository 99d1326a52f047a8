// Helpers of the file information tests: little-endian byte builders, a private
// folder for files, and streams that fail or count their reads.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "ChildOutput.h"
#include "TestRoom.h"
#include "ZelStreams.h"

namespace fitest {

inline std::string LE16(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string LE32(uint32_t v) {
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
// A RIFF chunk: id, size, data and the pad byte of an odd size.
inline std::string Chunk(std::string_view id, std::string_view data) {
  std::string r(id);
  r += LE32(static_cast<uint32_t>(data.size()));
  r += data;
  if (data.size() % 2) r += '\0';
  return r;
}

// A folder of its own for each test, removed afterwards.
class TTempDir {
 public:
  TTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lexavo_fileinfo_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
    FDir = tmpl;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  std::string Path(std::string_view name) const { return FDir + "/" + std::string(name); }
  // Writes the file and gives its path; a write that fails fails the test and says why.
  std::string Write(std::string_view name, std::string_view bytes) const {
    const std::string p = Path(name);
    EXPECT_TRUE(WriteTestFile(p, bytes));
    return p;
  }

 private:
  std::string FDir;
};

// A memory stream whose reads throw EReadError once failAfter bytes were read.
class TFailingStream : public TMemoryReadStream {
 public:
  TFailingStream(std::string bytes, int64_t failAfter) : TMemoryReadStream(std::move(bytes)), FLeft(failAfter) {}
  int64_t Read(void* buffer, int64_t count) override {
    if (count > FLeft) throw EReadError("Read error in test stream");
    FLeft -= count;
    return TMemoryReadStream::Read(buffer, count);
  }

 private:
  int64_t FLeft;
};

// A memory stream that counts its Read calls.
class TCountingStream : public TMemoryReadStream {
 public:
  using TMemoryReadStream::TMemoryReadStream;
  int64_t Read(void* buffer, int64_t count) override {
    ++Reads;
    return TMemoryReadStream::Read(buffer, count);
  }
  int Reads = 0;
};

// A value of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when absent.
inline int64_t StatusKilobytes(std::string_view key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, key.size(), key) == 0) return std::atoll(line.c_str() + key.size());
  return -1;
}

// How far Work raises the memory of a process, in bytes: Work runs in a forked
// child, whose peak resident size afterwards (VmHWM, which starts at the size
// the child had when it was forked) less its resident size before Work is the
// growth. A count that no load of the machine changes. -1 when no child ran.
inline int64_t PeakGrowthInChild(const std::function<void()>& Work) {
  int status = -1;
  const std::string out = RunInChild(
      [&](int fd) {
        const int64_t before = StatusKilobytes("VmRSS:");
        Work();
        const std::string growth = std::to_string((StatusKilobytes("VmHWM:") - before) * 1024);
        return ::write(fd, growth.data(), growth.size()) == ssize_t(growth.size()) ? 0 : 1;
      },
      status);
  if (status != 0 || out.empty()) return -1;
  return std::atoll(out.c_str());
}

// Makes every open through the streams' opener fail with EACCES while alive
// (tests run as root, where permissions cannot stop an open).
class TOpenDenied {
 public:
  TOpenDenied() {
    SetFileOpenFunc([](const char*, int) {
      errno = EACCES;
      return -1;
    });
  }
  ~TOpenDenied() { SetFileOpenFunc(nullptr); }
};

}  // namespace fitest
