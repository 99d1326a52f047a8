#include "ZelAudioInfoWAV.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "FileInfoTestUtil.h"

using namespace fitest;

namespace {

std::string Fmt(uint16_t channels, uint32_t rate, uint32_t avgBytes, uint16_t bits = 16) {
  return Chunk("fmt ", LE16(1) + LE16(channels) + LE32(rate) + LE32(avgBytes) + LE16(channels * bits / 8) + LE16(bits));
}
std::string Info(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string body = "INFO";
  for (const auto& [id, value] : items) body += Chunk(id, value);
  return Chunk("LIST", body);
}
std::string Riff(const std::string& chunks) { return "RIFF" + LE32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks; }
std::string DataChunk(uint32_t claimed, size_t present = 16) {
  return "data" + LE32(claimed) + std::string(present, '\0');
}

}  // namespace

TEST(WAVFile, StreamValuesAndInfoTexts) {
  TTempDir dir;
  struct {
    const char* name;
    std::string bytes;
    bool result;
    const char* title;
    const char* artist;
    const char* year;
    double duration;
    int32_t rate, bitRate;
    TAudioInfoChannels channels;
  } const cases[] = {
      // 44100 Hz stereo 16-bit with 1,764,000 data bytes.
      {"Plain.wav", Riff(Fmt(2, 44100, 176400) + DataChunk(1764000, 1764000)), true, "Plain", "", "", 10.0, 44100,
       1411200, aicStereo},
      // A data size past the end of the file counts only the bytes that are there:
      // 17,640 of the claimed 1,764,000, and a streamed file's 0xFFFFFFFF.
      {"cut.wav", Riff(Fmt(2, 44100, 176400) + DataChunk(1764000, 17640)), true, "cut", "", "", 0.1, 44100, 1411200,
       aicStereo},
      {"streamed.wav", "RIFF" + LE32(0xFFFFFFFF) + "WAVE" + Fmt(1, 8000, 16000) + DataChunk(0xFFFFFFFF, 16000), true,
       "streamed", "", "", 1.0, 8000, 128000, aicMono},
      // The name gives artist and title when there is no INFO.
      {"The Band  -  A Song .wav", Riff(Fmt(1, 8000, 16000) + DataChunk(16000, 16000)), true, "A Song", "The Band",
       "", 1.0, 8000, 128000, aicMono},
      // INFO overwrites the name; ICRD of 5 bytes as the last sub-chunk, its pad skipped.
      {"X - Y.wav",
       Riff(Fmt(6, 48000, 576000) + Info({{"INAM", std::string("Song\0", 5)}, {"ICRD", std::string("1999\0", 5)}}) +
            DataChunk(576000 * 3 / 2, 576000 * 3 / 2)),
       true, "Song", "X", "1999", 1.5, 48000, 4608000, aicMultiChannel},
      // An odd-sized chunk before the data: the next header follows its pad byte.
      {"odd.wav", Riff(Fmt(2, 22050, 88200) + Chunk("junk", "abc") + DataChunk(88200, 88200)), true, "odd", "", "", 1.0,
       22050, 705600, aicStereo},
      // fmt after data.
      {"late.wav", Riff(DataChunk(16, 16) + Fmt(1, 8000, 16000)), true, "late", "", "", 0.001, 8000, 128000, aicMono},
      // A LIST of another type before the data ends the walk.
      {"adtl.wav", Riff(Fmt(2, 44100, 176400) + Chunk("LIST", "adtlxxxx") + DataChunk(100, 100)), false, "adtl", "",
       "", 0, 0, 0, aicUnknown},
      // Durations are whole milliseconds, the remainder dropped.
      {"ms.wav", Riff(Fmt(1, 8000, 16000) + DataChunk(16031, 16031)), true, "ms", "", "", 1.001, 8000, 128000, aicMono},
      // No data chunk, short files, foreign forms.
      {"nodata.wav", Riff(Fmt(1, 8000, 16000) + Chunk("junk", std::string(20, 'j'))), false, "nodata", "", "", 0, 0,
       0, aicUnknown},
      {"short.wav", Riff(Fmt(1, 8000, 16000)).substr(0, 35), false, "short", "", "", 0, 0, 0, aicUnknown},
      {"avi.wav", "RIFF" + LE32(100) + "AVI " + std::string(40, '\0'), false, "avi", "", "", 0, 0, 0, aicUnknown},
      // A zero-sized chunk ends the walk.
      {"zero.wav", Riff(Fmt(1, 8000, 16000) + Chunk("junk", "") + DataChunk(16, 16)), false, "zero", "", "", 0, 0, 0,
       aicUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWAVTag w;
    EXPECT_EQ(w.ReadFromFile(dir.Write(c.name, c.bytes)), c.result);
    EXPECT_EQ(w.Title, c.title);
    EXPECT_EQ(w.Artist, c.artist);
    EXPECT_EQ(w.Year, c.year);
    EXPECT_DOUBLE_EQ(w.Duration, c.duration);
    EXPECT_EQ(w.SampleRate, c.rate);
    EXPECT_EQ(w.BitRate, c.bitRate);
    EXPECT_EQ(w.Channels(), c.channels);
  }
}

TEST(WAVFile, InfoIdsAndTexts) {
  TTempDir dir;
  TWAVTag w;
  const std::string bytes =
      Riff(Fmt(2, 44100, 176400) +
           Info({{"IART", "  Art\xE4  "}, {"ICMT", "c"}, {"IGNR", "g"}, {"IPRD", "alb"}, {"IPRT", "4"},
                 {"ISFT", "soft"}, {"inam", "lower"}}) +
           DataChunk(4, 4));
  ASSERT_TRUE(w.ReadFromFile(dir.Write("n.wav", bytes)));
  EXPECT_EQ(w.Artist, "Art\xC3\xA4") << "Latin-1 bytes, converted";
  EXPECT_EQ(w.Comment, "c");
  EXPECT_EQ(w.Genre, "g");
  EXPECT_EQ(w.Album, "alb");
  EXPECT_EQ(w.Track, "4");
  EXPECT_EQ(w.Title, "n") << "ids are compared case-sensitively";
  EXPECT_TRUE(w.StoreInfoValue("INAM", "t"));
  EXPECT_FALSE(w.StoreInfoValue("ISFT", "t"));
  EXPECT_EQ(w.Title, "t");
  // A sub-chunk claiming more than the file holds: read to the end, walk ends.
  const std::string cut = Riff(Fmt(1, 8000, 16000) + DataChunk(4, 4) + "LIST" + LE32(1000) + "INFO" + "INAM" +
                               LE32(0x7FFFFFFF) + "Cut Title");
  TWAVTag w2;
  EXPECT_TRUE(w2.ReadFromFile(dir.Write("c.wav", cut)));
  EXPECT_EQ(w2.Title, "Cut Title");
  // Texts in UTF-8 stay as they are.
  TWAVTag w3;
  ASSERT_TRUE(w3.ReadFromFile(dir.Write("u.wav", Riff(Fmt(1, 8000, 16000) + Info({{"INAM", "Caf\xC3\xA9"}}) +
                                                       DataChunk(4, 4)))));
  EXPECT_EQ(w3.Title, "Caf\xC3\xA9");
}

TEST(WAVFile, SparseDataChunkAbove2GiB) {
  TTempDir dir;
  const uint32_t dataSize = 3000000000u;
  const std::string head = Riff(Fmt(2, 44100, 176400)) + "data" + LE32(dataSize);
  const std::string path = dir.Write("big.wav", head);
  ASSERT_EQ(::truncate(path.c_str(), off_t(head.size()) + off_t(dataSize)), 0);
  TWAVTag w;
  ASSERT_TRUE(w.ReadFromFile(path));
  EXPECT_DOUBLE_EQ(w.Duration, double(uint64_t(dataSize) * 1000 / 176400) / 1000);
  EXPECT_GT(w.Duration, 17006.0);
}

TEST(WAVFile, MissingAndUnopenableFiles) {
  TTempDir dir;
  TWAVTag w;
  EXPECT_FALSE(w.ReadFromFile(dir.Path("missing.wav")));
  EXPECT_FALSE(w.ReadFromFile(dir.Path("")));  // the folder itself
  EXPECT_EQ(w.Title, "");
  const std::string path = dir.Write("a.wav", Riff(Fmt(1, 8000, 16000) + DataChunk(4, 4)));
  TOpenDenied denied;
  EXPECT_THROW(w.ReadFromFile(path), EFOpenError);
}
