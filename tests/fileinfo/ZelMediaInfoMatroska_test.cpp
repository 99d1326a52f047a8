// The Matroska reader over EBML trees built by hand: duration with and without
// a timecode scale, tracks, tags under their target types, the cluster bit rate
// and damaged trees (nesting bombs, unknown sizes, short files).
#include "ZelMediaInfoMatroska.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "FileInfoTestUtil.h"

namespace {

// The id bytes as written (marker bit kept).
std::string Id(uint64_t id) {
  std::string r;
  for (int shift = 24; shift >= 0; shift -= 8)
    if ((id >> shift) != 0 || shift == 0) r += char((id >> shift) & 0xFF);
  return r;
}
// A size as a one-byte (below 127) or eight-byte variable-length number.
std::string Size(uint64_t n) {
  if (n < 127) return std::string(1, char(0x80 | n));
  std::string r(1, char(0x01));
  for (int shift = 48; shift >= 0; shift -= 8) r += char((n >> shift) & 0xFF);
  return r;
}
std::string El(uint64_t id, const std::string& data) { return Id(id) + Size(data.size()) + data; }
std::string UInt(uint64_t id, uint64_t v, int bytes = 4) {
  std::string d;
  for (int i = bytes - 1; i >= 0; --i) d += char((v >> (8 * i)) & 0xFF);
  return El(id, d);
}
std::string Float8(uint64_t id, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return UInt(id, bits, 8);
}
std::string Float4(uint64_t id, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return UInt(id, bits, 4);
}
const std::string kHeader = El(0x1A45DFA3, El(0x4282, "matroska"));

std::string SimpleTag(const std::string& name, const std::string& value) {
  return El(0x67C8, El(0x45A3, name) + El(0x4487, value));
}
// A Tag with its Targets (no TargetTypeValue when target is negative).
std::string TagOf(int target, const std::string& simpleTags) {
  return El(0x7373, El(0x63C0, target < 0 ? "" : UInt(0x68CA, uint64_t(target), 1)) + simpleTags);
}
std::string Cluster(size_t bytes) { return El(0x1F43B675, std::string(bytes, '\x55')); }

TMediaInfoMatroska Read(const fitest::TTempDir& dir, const std::string& bytes, bool ok = true) {
  TMediaInfoMatroska m;
  EXPECT_EQ(m.ReadFromFile(dir.Write("a.mka", bytes)), ok);
  return m;
}

}  // namespace

TEST(Matroska, DurationWithAndWithoutTimecodeScale) {
  fitest::TTempDir dir;
  struct {
    std::string info;
    double exact;
    int32_t rounded;
  } cases[] = {
      {UInt(0x2AD7B1, 1000000) + Float8(0x4489, 183000.0), 183, 183},
      {Float8(0x4489, 183000.0), 183, 183},
      {UInt(0x2AD7B1, 100000) + Float4(0x4489, 1825.0f), 0.1825, 0},
      {Float8(0x4489, 2500.0), 2.5, 2},  // halves to even
      {UInt(0x2AD7B1, 1000000), 0, 0},   // no Duration element
  };
  for (const auto& c : cases) {
    const TMediaInfoMatroska m = Read(dir, kHeader + El(0x18538067, El(0x1549A966, c.info) + Cluster(100)));
    EXPECT_DOUBLE_EQ(m.DurationExact, c.exact);
    EXPECT_EQ(m.Duration, c.rounded);
    if (c.exact == 0) {
      EXPECT_EQ(m.Bitrate, 0);
    }
  }
}

TEST(Matroska, TracksAndBitRate) {
  fitest::TTempDir dir;
  const std::string video = El(0xAE, UInt(0x83, 1, 1) + El(0xE0, UInt(0xB0, 1920, 2) + UInt(0xBA, 1080, 2)));
  const std::string audio = El(0xAE, UInt(0x83, 2, 1) + El(0xE1, Float8(0xB5, 47999.6) + UInt(0x9F, 2, 1)));
  // 2 clusters of 1010 data bytes count 1000 bytes each: 16000 bits over 2 s.
  const std::string seg = El(0x1549A966, UInt(0x2AD7B1, 1000000) + Float8(0x4489, 2000.0)) +
                          El(0x1654AE6B, video + audio) + Cluster(1010) + Cluster(1010);
  TMediaInfoMatroska m = Read(dir, kHeader + El(0x18538067, seg));
  EXPECT_EQ(m.Width, 1920);
  EXPECT_EQ(m.Height, 1080);
  EXPECT_EQ(m.AudioSampleRate, 48000);
  EXPECT_EQ(m.AudioChannels, aicStereo);
  EXPECT_EQ(m.GetMediaKind(), 0);
  EXPECT_EQ(m.Bitrate, 8);

  m = Read(dir, kHeader + El(0x18538067, El(0x1654AE6B, audio)));
  EXPECT_EQ(m.GetMediaKind(), 1);
  m = Read(dir, kHeader + El(0x18538067, El(0x1549A966, "")) + std::string(20, '\0'));
  EXPECT_EQ(m.GetMediaKind(), 3);
  EXPECT_EQ(m.AudioChannels, aicUnknown);
}

TEST(Matroska, TagsUnderTheirTargetTypes) {
  fitest::TTempDir dir;
  const std::string tags = El(0x1254C367, TagOf(50, SimpleTag("TITLE", "The Album") + SimpleTag("PART_NUMBER", "2")) +
                                              TagOf(30, SimpleTag("TITLE", "The Song") + SimpleTag("PART_NUMBER", "7") +
                                                            SimpleTag("ARTIST", "Someone")) +
                                              TagOf(20, SimpleTag("TITLE", "dropped") + SimpleTag("GENRE", "Jazz") +
                                                            SimpleTag("DATE_RECORDED", "2001") +
                                                            SimpleTag("COMMENT", "c\xC3\xA9") + SimpleTag("title", "x")));
  const std::string file = kHeader + El(0x18538067, tags);
  TMediaInfoMatroska m = Read(dir, file);
  EXPECT_EQ(m.Title, "The Song");
  EXPECT_EQ(m.Album, "The Album");
  EXPECT_EQ(m.Track, "7");
  EXPECT_EQ(m.DiscNumber, "2");
  EXPECT_EQ(m.Artist, "Someone");
  EXPECT_EQ(m.Genre, "Jazz");
  EXPECT_EQ(m.Year, "2001");
  EXPECT_EQ(m.Comment, "c\xC3\xA9");

  // Targets without a TargetTypeValue (or no Targets at all) mean the album
  // level, as mkvmerge writes it; a PART_NUMBER there is left alone, since ffmpeg
  // stores the track number there and the level would make it the disc number.
  const std::string noTargets = El(0x7373, SimpleTag("TITLE", "Album Too") + SimpleTag("PART_NUMBER", "3"));
  for (const std::string& tag : {TagOf(-1, SimpleTag("TITLE", "Album Too") + SimpleTag("PART_NUMBER", "3")), noTargets}) {
    m = Read(dir, kHeader + El(0x18538067, El(0x1254C367, tag)));
    EXPECT_EQ(m.Title, "");
    EXPECT_EQ(m.Album, "Album Too");
    EXPECT_EQ(m.Track, "");
    EXPECT_EQ(m.DiscNumber, "");
  }
  // A tag about one track (or edition, chapter, attachment) is no album tag.
  for (uint64_t uidId : {0x63C5, 0x63C9, 0x63C4, 0x63C6}) {
    const std::string tag = El(0x7373, El(0x63C0, UInt(uidId, 12345, 2)) + SimpleTag("TITLE", "Commentary"));
    m = Read(dir, kHeader + El(0x18538067, El(0x1254C367, tag)));
    EXPECT_EQ(m.Album, "") << uidId;
    EXPECT_EQ(m.Title, "");
  }
  // ffmpeg's ALBUM tag, and its title in the segment information; a TITLE tag of
  // the track level wins over the latter, wherever it stands.
  m = Read(dir, kHeader + El(0x18538067, El(0x1549A966, El(0x7BA9, "Info Title")) +
                                             El(0x1254C367, TagOf(-1, SimpleTag("ALBUM", "FF Album")))));
  EXPECT_EQ(m.Title, "Info Title");
  EXPECT_EQ(m.Album, "FF Album");
  m = Read(dir, kHeader + El(0x18538067, El(0x1254C367, TagOf(30, SimpleTag("TITLE", "Tag Title"))) +
                                             El(0x1549A966, El(0x7BA9, "Info Title"))));
  EXPECT_EQ(m.Title, "Tag Title");

  TMediaInfoMatroska off;
  off.ReadMetaData = false;
  ASSERT_TRUE(off.ReadFromFile(dir.Write("b.mka", file)));
  EXPECT_EQ(off.Title, "");
  EXPECT_EQ(off.Artist, "");
  EXPECT_EQ(off.Genre, "");
}

TEST(Matroska, ClustersArePassedOverByTheirHeaders) {
  // 40 clusters of 100 KB: their headers are read, not 64 KB at each. The bytes
  // the process reads are those of /proc/self/io.
  auto bytesRead = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return -1LL;
  };
  if (bytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
  fitest::TTempDir dir;
  std::string seg = El(0x1549A966, UInt(0x2AD7B1, 1000000) + Float8(0x4489, 40000.0)) +
                    El(0x1654AE6B, El(0xAE, UInt(0x83, 2, 1) + El(0xE1, Float8(0xB5, 44100))));
  for (int i = 0; i < 40; ++i) seg += Cluster(100000);
  seg += El(0x1254C367, TagOf(30, SimpleTag("TITLE", "After The Clusters")));
  const std::string path = dir.Write("c.mka", kHeader + El(0x18538067, seg));
  TMediaInfoMatroska m;
  const long long before = bytesRead();
  ASSERT_TRUE(m.ReadFromFile(path));
  const long long read = bytesRead() - before;
  EXPECT_EQ(m.Title, "After The Clusters");
  EXPECT_EQ(m.AudioSampleRate, 44100);
  EXPECT_EQ(m.Duration, 40);
  EXPECT_LT(read, 41 * 8192) << "about a page a cluster";
}

TEST(Matroska, EmptyMasterBeforeClusterCountsItOnce) {
  fitest::TTempDir dir;
  const std::string seg = El(0x1549A966, Float8(0x4489, 1000.0)) + El(0x1654AE6B, "") + Cluster(1010) + Cluster(10);
  EXPECT_EQ(Read(dir, kHeader + El(0x18538067, seg)).Bitrate, 8);
}

TEST(Matroska, ShortMissingAndForeignFiles) {
  fitest::TTempDir dir;
  TMediaInfoMatroska m;
  EXPECT_FALSE(m.ReadFromFile(dir.Write("short.mka", std::string(20, '\x1A'))));
  EXPECT_FALSE(m.ReadFromFile(dir.Path("missing.mka")));
  EXPECT_FALSE(m.ReadFromFile(dir.Path("")));
  // Not Matroska: accepted with nothing found.
  m = TMediaInfoMatroska();
  EXPECT_TRUE(m.ReadFromFile(dir.Write("text.mka", std::string(100, 'x'))));
  EXPECT_EQ(m.Duration, 0);
  EXPECT_EQ(m.GetMediaKind(), 3);
  // Without the magic the walk begins at offset 4.
  const std::string body = El(0x18538067, El(0x1549A966, Float8(0x4489, 5000.0))) + std::string(10, '\0');
  EXPECT_EQ(Read(dir, "RIFF" + body).Duration, 5);
  {
    fitest::TOpenDenied denied;
    TMediaInfoMatroska d;
    EXPECT_THROW(d.ReadFromFile(dir.Write("denied.mka", kHeader + body)), EFOpenError);
  }
}

TEST(Matroska, SecondReadStartsClean) {
  fitest::TTempDir dir;
  const std::string a = dir.Write("a.mka", kHeader + El(0x18538067, El(0x1549A966, Float8(0x4489, 1000.0)) +
                                                                       El(0x1254C367, TagOf(30, SimpleTag("TITLE", "A"))) +
                                                                       Cluster(1010)));
  const std::string b = dir.Write("b.mka", kHeader + std::string(40, '\0'));
  TMediaInfoMatroska m;
  ASSERT_TRUE(m.ReadFromFile(a));
  EXPECT_EQ(m.Bitrate, 8);
  EXPECT_EQ(m.Title, "A");
  ASSERT_TRUE(m.ReadFromFile(b));
  EXPECT_EQ(m.Bitrate, 0);
  EXPECT_EQ(m.Title, "");
  EXPECT_EQ(m.Duration, 0);
}

TEST(Matroska, DamagedTreesEndQuickly) {
  fitest::TTempDir dir;
  // 100,000 nested Segments whose sizes say "unknown" (all bits set).
  std::string bomb = kHeader;
  for (int i = 0; i < 100000; ++i) bomb += Id(0x18538067) + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
  bomb += std::string(16, '\0');
  TMediaInfoMatroska m = Read(dir, bomb);
  EXPECT_EQ(m.Duration, 0);

  // A live stream: unknown-size Segment and Clusters. The cluster sum is about
  // 2^56 bytes, the bit rate clamps instead of wrapping.
  const std::string unknown = "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
  const std::string live = kHeader + Id(0x18538067) + unknown + El(0x1549A966, Float8(0x4489, 1000.0)) +
                           Id(0x1F43B675) + unknown + std::string(300, '\x55');
  m = Read(dir, live);
  EXPECT_EQ(m.Duration, 1);
  EXPECT_EQ(m.Bitrate, INT32_MAX);

  // A value size past the end of the file: the value is read only up to it (the
  // running tag name and target type still apply at the top level).
  const std::string cut = kHeader + El(0x18538067, El(0x1254C367, TagOf(30, SimpleTag("TITLE", "Short")))) +
                          Id(0x4487) + Size(100000) + "tail";
  m = Read(dir, cut + std::string(30, '\0'));
  EXPECT_EQ(m.Title, "tail" + std::string(30, '\0'));
}
