#include "ZelAudioInfoFLAC.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CpuTime.h"
#include "FileInfoTestUtil.h"
#include "Judges.h"
#include "RunCommand.h"
#include "ZelAudioInfo.h"

using namespace fitest;
using namespace ZelAudioInfoFLAC;

namespace {

std::string BE24(uint32_t v) { return {char(v >> 16), char((v >> 8) & 0xFF), char(v & 0xFF)}; }
std::string BE32(uint32_t v) { return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)}; }

std::string StreamInfo(uint32_t rate, int channels, int bits, uint32_t samples) {
  std::string si(34, '\0');
  si[10] = char(rate >> 12);
  si[11] = char((rate >> 4) & 0xFF);
  si[12] = char(((rate & 0xF) << 4) | ((channels - 1) << 1) | ((bits - 1) >> 4));
  si[13] = char(((bits - 1) & 0xF) << 4);
  si.replace(14, 4, BE32(samples));
  return si;
}
std::string Block(int type, const std::string& data, bool last = false) {
  return std::string(1, char(type | (last ? 0x80 : 0))) + BE24(uint32_t(data.size())) + data;
}
std::string Comments(const std::vector<std::string>& entries, const std::string& vendor = "reference libFLAC") {
  std::string r = LE32(uint32_t(vendor.size())) + vendor + LE32(uint32_t(entries.size()));
  for (const auto& e : entries) r += LE32(uint32_t(e.size())) + e;
  return r;
}
std::string Native(const std::string& blocks, bool lastStreamInfo = false, uint32_t samples = 441000) {
  return "fLaC" + Block(0, StreamInfo(44100, 2, 16, samples), lastStreamInfo) + blocks;
}

// An Ogg page holding the given data (one packet, lacing values as needed).
std::string OggPage(const std::string& data, uint32_t sequence) {
  std::string lacing;
  size_t left = data.size();
  while (left >= 255) {
    lacing += char(255);
    left -= 255;
  }
  lacing += char(left);
  return "OggS" + std::string(1, '\0') + std::string(1, sequence == 0 ? 2 : 0) + std::string(8, '\0') + LE32(1) +
         LE32(sequence) + LE32(0) + char(lacing.size()) + lacing + data;
}
std::string Mapping(const std::string& streamInfoBlock) {
  return std::string(1, '\x7F') + "FLAC" + '\x01' + '\x00' + std::string(1, '\0') + '\x01' + "fLaC" + streamInfoBlock;
}

int32_t ReadBytes(TFlacTag& f, const std::string& bytes, bool buffered = true) {
  TMemoryReadStream s(bytes);
  return f.ReadFromStream(s, buffered, true);
}

}  // namespace

TEST(FlacNative, StreamInfoBitRateAndId3) {
  TTempDir dir;
  const std::string head = Native(Block(1, std::string(8192 - 46, '\0'), true));
  ASSERT_EQ(head.size(), 8192u);
  const std::string path = dir.Write("a.flac", head);
  ASSERT_EQ(::truncate(path.c_str(), 25000000), 0);
  TFlacTag f;
  ASSERT_TRUE(f.ReadFromFile(path));
  EXPECT_DOUBLE_EQ(f.GetDuration(), 10.0);
  // 441000 samples at 44100 Hz; the Part's 240 s case is 10,584,000 samples.
  const std::string head240 = "fLaC" + Block(0, StreamInfo(44100, 2, 16, 10584000)) + Block(1, std::string(8146, '\0'), true);
  const std::string path240 = dir.Write("b.flac", head240);
  ASSERT_EQ(::truncate(path240.c_str(), 25000000), 0);
  ASSERT_TRUE(f.ReadFromFile(path240));
  EXPECT_DOUBLE_EQ(f.GetDuration(), 240.0);
  EXPECT_EQ(f.AudioStart, 8192);
  EXPECT_EQ(f.AudioSize, 25000000 - 8192);
  EXPECT_EQ(f.BitRate, 833);
  EXPECT_EQ(f.GetChannels(), aicStereo);
  EXPECT_EQ(f.Kind, 1);
  EXPECT_EQ(f.BitsPerSample, 16);
  EXPECT_TRUE(f.PaddingIsLast);
  EXPECT_EQ(f.PaddingIndex, 1);
  EXPECT_EQ(f.PaddingSize, 8146);
  EXPECT_TRUE(f.MetadataComplete);
  // An ID3v2 tag of 1024 bytes in front.
  const std::string id3 = "ID3" + std::string("\x03\x00\x00", 3) + std::string("\x00\x00\x07\x76", 4) +
                          std::string(1014, '\0');
  ASSERT_EQ(id3.size(), 1024u);
  TFlacTag g;
  EXPECT_EQ(ReadBytes(g, id3 + Native(Block(4, Comments({"TITLE=x"}), true))), flacOK);
  EXPECT_EQ(g.Title, "x");
  EXPECT_EQ(g.AudioStart, int64_t(id3.size() + 42 + 4 + Comments({"TITLE=x"}).size()));
  EXPECT_EQ(f.ReadFromFile(dir.Path("missing.flac")), false);
  TOpenDenied denied;
  EXPECT_FALSE(f.ReadFromFile(path));
}

TEST(FlacNative, BlocksAndComments) {
  const std::string comments =
      Comments({"title=First", "TITLE=Second", "NoEquals", "ARTIST=A\tB", "Album=Al", "=empty name", "DATE=2001",
                "TRACKNUMBER=3", "DISCNUMBER=1/2", "GENRE=Folk", "COMMENT=c\r\nd"});
  const std::string file = Native(Block(3, std::string(18, 's')) + Block(6, std::string(300, 'p')) +
                                  Block(4, comments) + Block(1, std::string(10, '\0')) + Block(2, "appl") +
                                  Block(1, std::string(20, '\0')) + Block(5, "", true));
  for (bool buffered : {true, false}) {
    TFlacTag f;
    ASSERT_EQ(ReadBytes(f, file, buffered), flacOK);
    EXPECT_EQ(f.Title, "First") << "the first entry wins, names without regard to case";
    EXPECT_EQ(f.Artist, "A B");
    EXPECT_EQ(f.Album, "Al");
    EXPECT_EQ(f.Date, "2001");
    EXPECT_EQ(f.TrackNumber, "3");
    EXPECT_EQ(f.DiscNumber, "1/2");
    EXPECT_EQ(f.Genre, "Folk");
    EXPECT_EQ(f.Comment, "c\r\nd");
    EXPECT_EQ(f.Vendor, "reference libFLAC");
    ASSERT_EQ(f.Comments.size(), 10u) << "the entry without = is dropped";
    EXPECT_EQ(f.Comments[4]->Name, "");
    EXPECT_EQ(f.Comments[0]->Name, "TITLE");
    EXPECT_TRUE(f.HasComments);
    EXPECT_EQ(f.CommentIndex, 3);
    EXPECT_EQ(f.CommentSize, int64_t(comments.size()));
    EXPECT_EQ(f.PaddingIndex, 4);
    EXPECT_FALSE(f.PaddingIsLast);
    EXPECT_TRUE(f.ExtraPadding);
    EXPECT_EQ(f.MetadataSize, (18 + 4) + (300 + 4) + (4 + 4) + (20 + 4) + 4);
    ASSERT_EQ(f.MetaBlocks.size(), 3u) << "seek table, application, second padding";
    EXPECT_EQ(f.MetaBlocks[1].Data, "appl");
    EXPECT_EQ(f.GetField("genre"), "Folk");
    EXPECT_EQ(f.GetField("none"), "");
  }
  // Without reading tags the entries are passed over.
  TFlacTag f;
  TMemoryReadStream s(file);
  ASSERT_EQ(f.ReadFromStream(s, true, false), flacOK);
  EXPECT_EQ(f.Title, "");
  EXPECT_TRUE(f.HasComments);
}

TEST(FlacNative, StatusValues) {
  TFlacTag f;
  EXPECT_EQ(ReadBytes(f, Native("", true)), flacOnlyStreamInfo);
  EXPECT_EQ(ReadBytes(f, ""), flacEmpty);
  EXPECT_EQ(ReadBytes(f, "RIFF" + std::string(400, '\0')), flacUnknown);
  // Total samples 0 (unknown) and no frame behind the metadata: the stream
  // information is there, the length is not, and that is no success.
  TTempDir dir;
  const std::string zero = dir.Write("z.flac", Native(Block(1, "pad", true), false, 0) + std::string(1000, 'a'));
  EXPECT_FALSE(f.ReadFromFile(zero));
  EXPECT_EQ(ReadBytes(f, Native(Block(1, "pad", true), false, 0) + std::string(1000, 'a')), flacUnknown);
  EXPECT_FALSE(f.IsValid());
  EXPECT_EQ(f.GetDuration(), 0);
  EXPECT_EQ(f.GetChannels(), aicStereo);
  EXPECT_EQ(f.SampleRate, 44100);
  EXPECT_EQ(f.AudioStart, 0);
  // A block type above 6 ends the walk with status 0.
  TFlacTag g;
  EXPECT_EQ(ReadBytes(g, Native(Block(9, "xx") + Block(4, Comments({"TITLE=t"}), true))), flacOK);
  EXPECT_EQ(g.Title, "");
  EXPECT_FALSE(g.MetadataComplete);
  // Ogg streams that are no FLAC mapping.
  const std::string vorbis = OggPage(std::string("\x01vorbis", 7) + std::string(44, '\0'), 0);
  EXPECT_EQ(ReadBytes(f, vorbis + std::string(300, '\0')), flacNotFlacInOgg);
  std::string badMapping = Mapping(Block(0, StreamInfo(44100, 2, 16, 1)));
  badMapping.replace(9, 4, "xxxx");
  EXPECT_EQ(ReadBytes(f, OggPage(badMapping, 0) + std::string(300, '\0')), flacUnknown);
}

TEST(FlacNative, TruncatedFilesEndQuickly) {
  const std::string file = Native(Block(3, std::string(18, 's')) + Block(4, Comments({"TITLE=t", "ARTIST=a"})) +
                                  Block(6, std::string(100, 'p')) + Block(1, std::string(50, '\0'), true)) +
                           std::string(100, 'a');
  for (size_t cut = 0; cut < file.size(); ++cut) {
    TFlacTag f;
    TMemoryReadStream s(file.substr(0, cut));
    try {
      const int32_t status = f.ReadFromStream(s, true, true);
      EXPECT_TRUE(status == flacOK || status == flacEmpty || status == flacUnknown) << cut << " " << status;
    } catch (const EReadError&) {
      // A block or entry that runs past the end is a read failure.
    }
  }
  // A padding block claimed past the end: the audio starts at the end, not beyond.
  for (bool buffered : {true, false}) {
    TFlacTag p;
    EXPECT_EQ(ReadBytes(p, Native(Block(1, std::string(10, '\0'))).substr(0, 50) , buffered), flacOK);
    ASSERT_TRUE(p.IsValid());
    EXPECT_EQ(p.AudioStart, 50);
    EXPECT_EQ(p.AudioSize, 0);
    EXPECT_EQ(p.BitRate, 0);
  }
  // An entry count near 2^32 with nothing behind it.
  std::string many = LE32(0) + LE32(0xFFFFFFFF);
  TFlacTag f;
  EXPECT_EQ(ReadBytes(f, Native(Block(4, many + std::string(400, '\0')))), flacOK);
  EXPECT_TRUE(f.Comments.empty());
  // A vendor length far beyond the stream allocates nothing.
  EXPECT_THROW(ReadBytes(f, Native(Block(4, LE32(0xFFFFFFF0) + "abc"))), EReadError);
}

// Bytes that look like frame headers everywhere behind a stream information
// without a length: the search for the last frame gives up after a few of them
// instead of checking each one's frame to the end of the file.
TEST(FlacNative, FrameLikeBytesCostAFewPassesAtMost) {
  // A frame header of a 44.1 kHz 16-bit stereo stream: 4,096 samples, frame 0,
  // and its CRC-8 (polynomial 0x07).
  std::string frame = {'\xFF', '\xF8', '\xC9', '\x18', '\x00'};
  uint8_t crc = 0;
  for (char c : frame) {
    crc ^= uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = uint8_t(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
  }
  frame += char(crc);
  const std::string head = Native(Block(1, "pad", true), false, 0);
  std::string hostile = head, plain = head + frame;
  while (hostile.size() < (size_t(2) << 20)) hostile += frame;
  uint32_t x = 12345;
  while (plain.size() < hostile.size()) plain += char((x = x * 1103515245 + 12345) >> 24);
  auto read = [](const std::string& bytes) {
    TFlacTag f;
    TMemoryReadStream s(bytes);
    f.ReadFromStream(s, true, false);
  };
  // The reference: the same reader over bytes of the same size without them.
  EXPECT_TRUE(CpuWithin(64, [&] { read(hostile); }, [&] { read(plain); }));
}

TEST(FlacInOgg, CommentBlockAcrossTwoPages) {
  const std::string si = Block(0, StreamInfo(48000, 1, 24, 96000));
  const std::string comments = Block(4, Comments({"TITLE=Across Pages", std::string("ARTIST=") + std::string(300, 'z'),
                                                  "ALBUM=End"}), true);
  const std::string page1 = OggPage(Mapping(si), 0);
  ASSERT_EQ(page1.size(), 79u);
  const std::string file = page1 + OggPage(comments.substr(0, 100), 1) + OggPage(comments.substr(100), 2) +
                           OggPage(std::string(500, 'a'), 3);
  TFlacTag f;
  ASSERT_EQ(ReadBytes(f, file), flacOK);
  EXPECT_EQ(f.Kind, 2);
  EXPECT_EQ(f.Title, "Across Pages");
  EXPECT_EQ(f.Artist, std::string(300, 'z'));
  EXPECT_EQ(f.Album, "End");
  EXPECT_EQ(f.SampleRate, 48000);
  EXPECT_EQ(f.GetChannels(), aicMono);
  EXPECT_EQ(f.BitsPerSample, 24);
  EXPECT_DOUBLE_EQ(f.GetDuration(), 2.0);
  EXPECT_EQ(f.AudioStart, int64_t(file.size() - OggPage(std::string(500, 'a'), 3).size()));
  // Pages that end before the block does: the walk ends with status 0.
  TFlacTag g;
  EXPECT_EQ(ReadBytes(g, page1 + OggPage(comments.substr(0, 100), 1)), flacOK);
  EXPECT_EQ(g.Title, "");
  // The mapping's STREAMINFO with the last-block bit.
  EXPECT_EQ(ReadBytes(g, OggPage(Mapping(Block(0, StreamInfo(48000, 1, 24, 96000), true)), 0)), flacOnlyStreamInfo);
  // The page reader.
  TMemoryReadStream s(page1 + page1);
  TOGGStream ogg(&s);
  EXPECT_EQ(TOGGStream::GetPageDataSize(ogg.PageHeader), 51);
  EXPECT_EQ(s.Position(), 0);
  TMemoryStream m;
  EXPECT_TRUE(ogg.ReadPage(m));
  EXPECT_TRUE(ogg.ReadPage(m));
  EXPECT_EQ(m.Size(), 102);
  EXPECT_EQ(ogg.PageCount, 2);
  EXPECT_TRUE(ogg.ReadPage(m)) << "an empty page at the end";
  TMemoryReadStream cutPage(page1.substr(0, 60));
  TOGGStream cut(&cutPage);
  EXPECT_FALSE(cut.ReadPage(m));
}

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the 36-bit total of samples into the STREAMINFO at si (the low nibble of
// byte 13 and bytes 14-17).
void SetTotalSamples(std::string& bytes, size_t si, uint64_t samples) {
  bytes[si + 13] = char((uint8_t(bytes[si + 13]) & 0xF0) | uint8_t(samples >> 32));
  bytes.replace(si + 14, 4, BE32(uint32_t(samples)));
}

// The Ogg page checksum: CRC-32 of polynomial 0x04C11DB7, register 0, not reflected,
// over the page with its checksum field zeroed.
void SealOggPage(std::string& bytes, size_t page, size_t size) {
  bytes.replace(page + 22, 4, std::string(4, '\0'));
  uint32_t crc = 0;
  for (size_t i = page; i < page + size; ++i) {
    crc ^= uint32_t(uint8_t(bytes[i])) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  bytes.replace(page + 22, 4, LE32(crc));
}

}  // namespace

// Files longer than 2^32 samples: 6 h 13 min at 192 kHz, over 27 h at 44.1 kHz, the
// largest count the 36 bits hold. Each is the flac tool's own file of a quarter of a
// second whose STREAMINFO (and in Ogg the last page's granule position) was set to the
// long count; the native ones are stretched to the size of a long file by a hole after
// the frames, which sets the bit rate. metaflac, ffprobe and mediainfo read the same
// count, length and bit rate.
TEST(FlacJudged, SampleCountsOfThirtySixBits) {
  REQUIRE_JUDGE("flac");
  REQUIRE_JUDGE("metaflac");
  REQUIRE_JUDGE("ffprobe");
  REQUIRE_JUDGE("mediainfo");
  struct TCase {
    const char* Name;
    int32_t Rate;
    int Channels;
    bool Ogg;
    uint64_t Samples;
    int64_t Size;  // 0: as the flac tool wrote it
  } cases[] = {
      {"6 h 13 min at 192 kHz", 192000, 2, false, 4300000000ull, 50000000},
      {"27.7 h at 44.1 kHz", 44100, 2, false, 4400000000ull, 1000000000},
      {"18 days mono at 44.1 kHz, over 2 GiB", 44100, 1, false, (uint64_t(1) << 36) - 1, 3000000000},
      {"6 h 13 min at 192 kHz in Ogg", 192000, 2, true, 4300000000ull, 0},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A quarter of a second of quiet noise, 16-bit little-endian.
    std::string pcm;
    uint32_t x = 12345;
    for (int i = 0; i < c.Rate / 4 * c.Channels; ++i) {
      x = x * 1103515245u + 12345u;
      pcm += LE16(uint32_t(int32_t(x >> 16) % 2000 - 1000) & 0xFFFF);
    }
    const std::string raw = dir.Write("a.raw", pcm);
    const std::string path = dir.Path(c.Ogg ? "long.oga" : "long.flac");
    ASSERT_EQ(RunCommand("flac -s -f " + std::string(c.Ogg ? "--ogg " : "") +
                         "--force-raw-format --endian=little --sign=signed --bps=16 --channels=" +
                         std::to_string(c.Channels) + " --sample-rate=" + std::to_string(c.Rate) + " -o '" + path +
                         "' '" + raw + "'"),
              0);
    std::string bytes = FileBytes(path);
    if (!c.Ogg) {
      ASSERT_EQ(bytes.substr(0, 4), "fLaC");
      SetTotalSamples(bytes, 8, c.Samples);
    } else {
      // The mapping packet's STREAMINFO on the first page, the granule on the last.
      ASSERT_EQ(bytes.substr(28, 5), "\x7F" "FLAC");
      SetTotalSamples(bytes, 28 + 17, c.Samples);
      size_t last = 0;
      for (size_t p = 0; p + 27 <= bytes.size();) {
        ASSERT_EQ(bytes.substr(p, 4), "OggS");
        size_t size = 27 + uint8_t(bytes[p + 26]);
        for (size_t k = 0; k < uint8_t(bytes[p + 26]); ++k) size += uint8_t(bytes[p + 27 + k]);
        if (p == 0) SealOggPage(bytes, 0, size);
        last = p;
        if (p + size == bytes.size()) {
          bytes.replace(p + 6, 8, LE32(uint32_t(c.Samples)) + LE32(uint32_t(c.Samples >> 32)));
          SealOggPage(bytes, p, size);
        }
        p += size;
      }
      ASSERT_GT(last, 0u);
    }
    dir.Write(c.Ogg ? "long.oga" : "long.flac", bytes);
    const double seconds = double(c.Samples) / c.Rate;

    // ffprobe reads the whole file: it judges the length before the hole.
    const double probed = std::atof(
        CommandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=duration -of default=nw=1:nk=1 '" +
                      path + "'")
            .c_str());
    EXPECT_NEAR(probed, seconds, 0.001);
    if (c.Size > 0) {
      ASSERT_EQ(::truncate(path.c_str(), c.Size), 0);
    }
    std::istringstream media(
        CommandOutput("mediainfo --Inform='Audio;%Duration%|%BitRate%|%StreamSize%' '" + path + "'"));
    std::string duration, bitRate, streamSize;
    std::getline(media, duration, '|');
    std::getline(media, bitRate, '|');
    std::getline(media, streamSize);
    EXPECT_NEAR(std::atof(duration.c_str()) / 1000, seconds, 0.002);

    TFlacTag f;
    ASSERT_TRUE(f.ReadFromFile(path));
    EXPECT_EQ(f.Samples, int64_t(c.Samples));
    if (!c.Ogg) {
      const std::string total = CommandOutput("metaflac --show-total-samples '" + path + "'");
      EXPECT_EQ(std::to_string(f.Samples) + "\n", total);
      EXPECT_EQ(std::to_string(f.AudioSize), streamSize) << "the audio's bytes";
    }
    TAudioInfo a(path);
    EXPECT_EQ(a.Format, aifFLAC);
    EXPECT_EQ(a.SampleRate, c.Rate);
    EXPECT_NEAR(a.DurationExact, probed, 0.001);
    EXPECT_NEAR(a.DurationExact, std::atof(duration.c_str()) / 1000, 0.002);
    if (!c.Ogg) {
      EXPECT_NEAR(a.BitRate, std::atof(bitRate.c_str()) / 1000, 0.51) << "mediainfo: " << bitRate << " bit/s";
    } else {
      // In Ogg the bit rate is that of the whole file, a few bytes a second here.
      const double overall =
          std::atof(CommandOutput("mediainfo --Inform='General;%OverallBitRate%' '" + path + "'").c_str());
      EXPECT_NEAR(a.BitRate, overall / 1000, 0.51) << "mediainfo: " << overall << " bit/s";
    }
  }
}

TEST(FlacUnit, SyncSafeAndId3Size) {
  const uint8_t b[4] = {0x01, 0xFF, 0x00, 0x7F};
  EXPECT_EQ(SyncSafeBytesToInt(b, 4), (1 << 21) | (0x7F << 14) | 0x7F);
  EXPECT_EQ(SyncSafeBytesToInt(b, 2), (1 << 7) | 0x7F);
  TMemoryReadStream big(std::string("ID3\x03\x00\x00\x00\x00\x10\x00", 10) + std::string(100, '\0'));
  EXPECT_EQ(GetID3v2TagSize(big), 0) << "larger than the stream";
  EXPECT_EQ(big.Position(), 10);
  TMemoryReadStream ok(std::string("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + std::string(100, '\0'));
  EXPECT_EQ(GetID3v2TagSize(ok), 42);
}

TEST(BufferedStream, ReadsSeeksAndWrites) {
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
  TCountingStream src(bytes);
  TBufferedStream b(src);
  char buf[16];
  EXPECT_EQ(b.Read(buf, 10), 10);
  EXPECT_EQ(b.Seek(-5, TSeekOrigin::soCurrent), 5);
  EXPECT_EQ(b.Read(buf, 5), 5);
  EXPECT_EQ(buf[0], char(5));
  EXPECT_EQ(src.Reads, 1) << "one source read of up to 1024 bytes";
  EXPECT_EQ(b.Seek(100, TSeekOrigin::soEnd), 4900) << "the offset counts backwards from the end";
  EXPECT_EQ(b.Read(buf, 1), 1);
  EXPECT_EQ(buf[0], char(4900 % 251));
  EXPECT_EQ(b.Seek(-10, TSeekOrigin::soBeginning), 0);
  EXPECT_EQ(b.Seek(99999, TSeekOrigin::soBeginning), 5000);
  EXPECT_EQ(b.Read(buf, 4), 0);
  // Reads across buffer ends.
  b.Seek(1020, TSeekOrigin::soBeginning);
  std::string big(2100, '\0');
  EXPECT_EQ(b.Read(big.data(), 2100), 2100);
  EXPECT_EQ(big, bytes.substr(1020, 2100));
  // Writes on a memory stream: flushed when full, on a seek elsewhere and at the end.
  TMemoryStream target;
  {
    TBufferedStream w(target);
    EXPECT_EQ(w.Write(bytes.data(), 1500), 1500);
    EXPECT_EQ(target.Size(), 1024) << "a full buffer went to the source";
    EXPECT_EQ(w.Size(), 1500);
    w.Seek(10, TSeekOrigin::soBeginning);
    EXPECT_EQ(target.Size(), 1500);
    w.Write("XY", 2);
    w.Seek(0, TSeekOrigin::soBeginning);
    EXPECT_EQ(w.Read(buf, 12), 12);
    EXPECT_EQ(std::string(buf + 10, 2), "XY");
    w.Seek(0, TSeekOrigin::soEnd);
    w.Write("end", 3);
  }
  EXPECT_EQ(target.Size(), 1503);
  EXPECT_EQ(target.Bytes().substr(1500), "end");
  EXPECT_EQ(target.Bytes().substr(0, 10), bytes.substr(0, 10));
  // A read-only source refuses writes when they reach it.
  TMemoryReadStream ro(bytes);
  TBufferedStream r(ro);
  EXPECT_THROW(r.Write(bytes.data(), 2000), std::runtime_error);
}
