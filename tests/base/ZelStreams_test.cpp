#include "ZelStreams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class StreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lexavo_streams_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    SetFileOpenFunc(nullptr);
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

// The same walk over both stream forms: reads, seeks from the three origins, the end.
void CheckWalk(TReadStream& s) {
  ASSERT_EQ(s.Size(), 10);
  char buf[16] = {};
  EXPECT_EQ(s.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(s.Seek(2, TSeekOrigin::soCurrent), 6);
  EXPECT_EQ(s.Read(buf, 16), 4);  // short only at the end
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Seek(-3, TSeekOrigin::soEnd), 7);
  EXPECT_EQ(s.Left(), 3);
  EXPECT_EQ(s.Seek(-50, TSeekOrigin::soCurrent), 0);  // clamped to the start
  EXPECT_EQ(s.Seek(100, TSeekOrigin::soBeginning), 100);  // past the end is kept
  EXPECT_EQ(s.Read(buf, 4), 0);
  EXPECT_EQ(s.Left(), 0);
  s.SetPosition(8);
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
  s.SetPosition(8);
  EXPECT_NO_THROW(s.ReadBuffer(buf, 2));
}

TEST_F(StreamsTest, FileAndMemoryStreamsWalkAlike) {
  TMemoryReadStream m(std::string("0123456789"));
  CheckWalk(m);
  TFileReadStream f(Write("ten", "0123456789"));
  CheckWalk(f);
}

TEST_F(StreamsTest, OnlyRegularFilesOpen) {
  std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // None of these may block or succeed: missing, a folder, a FIFO without writer, a device.
  for (const std::string& name : {(dir_ / "missing").string(), dir_.string(), fifo,
                                  std::string("/dev/null"), std::string()}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(TFileReadStream s(name), EFOpenError);
    EXPECT_FALSE(IsRegularFileName(name));
  }
  EXPECT_TRUE(IsRegularFileName(Write("a", "x")));
}

TEST_F(StreamsTest, InjectedOpenFailureThrowsOpenError) {
  std::string p = Write("a", "abc");
  SetFileOpenFunc([](const char*, int) { errno = EACCES; return -1; });
  EXPECT_THROW(TFileReadStream s(p), EFOpenError);
  SetFileOpenFunc(nullptr);
  TFileReadStream s(p);
  EXPECT_EQ(s.Size(), 3);
}

TEST_F(StreamsTest, ReadErrorThrowsAndClosesDescriptor) {
  // /proc/self/mem is a regular file whose read at offset 0 fails.
  int before = ::dup(0);
  ::close(before);
  {
    TFileReadStream s("/proc/self/mem");
    char b[8];
    EXPECT_THROW(s.Read(b, 8), EReadError);
  }
  int after = ::dup(0);
  ::close(after);
  EXPECT_EQ(before, after);  // the stream's descriptor was given back
}

}  // namespace
