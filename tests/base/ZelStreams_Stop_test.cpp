// Stopping the file reads of a thread (TReadStopScope): the file streams, the text-file
// readers and ReadWholeFile read in pieces and end at the next piece once the scope's flag
// is set; outside a scope nothing is stopped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "PlatformFiles.h"
#include "ZelStreams.h"
#include "ZelTextFiles.h"

namespace fs = std::filesystem;

namespace {

class ReadStop : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("lexavo_readstop_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    // Three pieces and a half of text.
    File = (Dir / "t.txt").string();
    std::ofstream out(File, std::ios::binary);
    const std::string line = "a line of text\n";
    for (size_t n = 0; n < ReadStopPiece * 7 / 2; n += line.size()) out << line;
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
  std::string File;
};

}  // namespace

TEST_F(ReadStop, AStreamReadsUntilTheFlagIsSetThenStopsAtItsNextPiece) {
  std::atomic<bool> stop{false};
  std::string buf(ReadStopPiece * 2, '\0');
  TFileReadStream s(File);
  {
    TReadStopScope scope(&stop);
    EXPECT_EQ(s.Read(buf.data(), int64_t(ReadStopPiece)), int64_t(ReadStopPiece));
    stop = true;
    EXPECT_TRUE(ReadStopRequested());
    EXPECT_THROW(s.Read(buf.data(), int64_t(buf.size())), EReadStopped);
    EXPECT_EQ(s.Position(), int64_t(ReadStopPiece));  // nothing read past the stop
    {
      // An inner scope without a stop counts while it lives.
      TReadStopScope inner(nullptr);
      EXPECT_FALSE(ReadStopRequested());
      EXPECT_EQ(s.Read(buf.data(), 10), 10);
    }
    EXPECT_TRUE(ReadStopRequested());
  }
  // Outside the scope the flag means nothing.
  EXPECT_FALSE(ReadStopRequested());
  EXPECT_EQ(s.Read(buf.data(), 10), 10);
}

TEST_F(ReadStop, TextFileReadersAndWholeFileReadsStop) {
  std::atomic<bool> stop{true};
  TReadStopScope scope(&stop);
  std::string text;
  EXPECT_THROW(ReadTextFileAs(File, encUTF8, text, 0, 0), EReadStopped);
  EXPECT_THROW(DetectEncoding(File, true, 0), EReadStopped);
  std::string data, error;
  EXPECT_FALSE(ReadWholeFile(File, data, &error));
  EXPECT_TRUE(data.empty());
  EXPECT_NE(error.find("stopped"), std::string::npos) << error;
  stop = false;
  ReadTextFileAs(File, encUTF8, text, 0, 0);
  EXPECT_EQ(text.size(), fs::file_size(File));
}
