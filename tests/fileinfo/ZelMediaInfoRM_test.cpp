// The RealMedia reader over chunks built by hand: PROP rounding, RealAudio
// version 3, 4 and 5 headers, RealVideo, the content description with
// Windows-1252 texts, and short or damaged files.
#include "ZelMediaInfoRM.h"

#include <gtest/gtest.h>

#include "FileInfoTestUtil.h"

namespace {

std::string BE16(uint32_t v) { return {char(v >> 8), char(v)}; }
std::string BE32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Chunk(const std::string& id, const std::string& body) { return id + BE32(10 + body.size()) + BE16(0) + body; }
const std::string kHead = ".RMF" + BE32(18) + BE16(0) + BE32(0) + BE32(4);

std::string Prop(uint32_t avgBitRate, uint32_t durationMs) {
  return Chunk("PROP", BE32(0) + BE32(avgBitRate) + BE32(0) + BE32(0) + BE32(0) + BE32(durationMs) + BE32(0) +
                           BE32(0) + BE32(0) + BE16(1) + BE16(0));
}
std::string Str8(const std::string& s) { return std::string(1, char(s.size())) + s; }
std::string Str16(const std::string& s) { return BE16(s.size()) + s; }
std::string Mdpr(const std::string& mime, const std::string& typeSpecific) {
  return Chunk("MDPR", BE16(0) + std::string(28, '\0') + Str8("stream") + Str8(mime) + BE32(typeSpecific.size()) +
                           typeSpecific.substr(4));
}
// A RealAudio header as type-specific data (its first 4 bytes are the length).
std::string RealAudio(uint16_t version, uint16_t rate, uint16_t channels) {
  std::string body = ".ra\xFD" + BE16(version);  // offsets below count from ".ra"
  const size_t rateAt = version == 5 ? 54 : 48, channelsAt = version == 5 ? 60 : 54;
  body.resize(version == 5 ? 62 : 56, '\0');
  body.replace(rateAt, 2, BE16(rate));
  body.replace(channelsAt, 2, BE16(channels));
  return BE32(0) + body;
}
std::string RealVideo(uint16_t w, uint16_t h, uint16_t fps) {
  std::string v = BE32(0) + "VIDORV20" + std::string(4, '\0') + BE16(w) + BE16(h) + std::string(6, '\0') + BE16(fps) +
                  BE16(0x8000);
  return v;
}
std::string Cont(const std::string& t, const std::string& a, const std::string& c, const std::string& m) {
  return Chunk("CONT", Str16(t) + Str16(a) + Str16(c) + Str16(m));
}
const std::string kData = Chunk("DATA", std::string(40, '\x77'));

TMediaInfoRM Read(const fitest::TTempDir& dir, const std::string& bytes, bool ok = true, bool meta = true) {
  TMediaInfoRM r;
  r.ReadMetaData = meta;
  EXPECT_EQ(r.ReadFromFile(dir.Write("a.rm", bytes)), ok);
  return r;
}

}  // namespace

TEST(RealMedia, PropertiesRoundHalvesToEven) {
  fitest::TTempDir dir;
  const struct {
    uint32_t avg, ms;
    int32_t kbit, seconds;
    double exact;
  } cases[] = {{44500, 61500, 44, 62, 61.5}, {45500, 62500, 46, 62, 62.5}, {0xFFFFFFFF, 0xFFFFFFFF, 4294967, 4294967, 4294967.295}};
  for (const auto& c : cases) {
    const TMediaInfoRM r = Read(dir, kHead + Prop(c.avg, c.ms) + kData);
    EXPECT_EQ(r.Bitrate, c.kbit);
    EXPECT_EQ(r.Duration, c.seconds);
    EXPECT_DOUBLE_EQ(r.DurationExact, c.exact);
  }
}

TEST(RealMedia, StreamHeaders) {
  fitest::TTempDir dir;
  const struct {
    std::string mdpr;
    int32_t rate;
    TAudioInfoChannels channels;
  } cases[] = {
      {Mdpr("audio/x-pn-realaudio", RealAudio(4, 22050, 2)), 22050, aicStereo},
      {Mdpr("audio/x-pn-multirate-realaudio", RealAudio(5, 44100, 1)), 44100, aicMono},
      {Mdpr("audio/x-pn-realaudio", RealAudio(5, 48000, 6)), 48000, aicMultiChannel},
      {Mdpr("audio/x-pn-realaudio", RealAudio(3, 8000, 1)), 0, aicUnknown},
      {Mdpr("audio/x-pn-realaudio", RealAudio(6, 8000, 1)), 0, aicUnknown},
      {Mdpr("audio/x-ralf-mpeg4", RealAudio(4, 22050, 2)), 0, aicUnknown},
  };
  for (const auto& c : cases) {
    const TMediaInfoRM r = Read(dir, kHead + Prop(0, 0) + c.mdpr + kData);
    EXPECT_EQ(r.AudioSampleRate, c.rate);
    EXPECT_EQ(r.AudioChannels, c.channels);
  }
  // A video stream, and a second audio stream overwriting the first.
  const TMediaInfoRM r = Read(dir, kHead + Mdpr("audio/x-pn-realaudio", RealAudio(4, 22050, 2)) +
                                       Mdpr("video/x-pn-realvideo", RealVideo(352, 288, 25)) +
                                       Mdpr("audio/x-pn-realaudio", RealAudio(4, 11025, 1)) + kData);
  EXPECT_EQ(r.Width, 352);
  EXPECT_EQ(r.Height, 288);
  EXPECT_DOUBLE_EQ(r.VideoFramesPerSecond, 25);
  EXPECT_EQ(r.AudioSampleRate, 11025);
  EXPECT_EQ(r.AudioChannels, aicMono);
  // A version 4 header cut by the end of the file is not read.
  const std::string cut = kHead + Mdpr("audio/x-pn-realaudio", RealAudio(4, 22050, 2));
  EXPECT_EQ(Read(dir, cut.substr(0, cut.size() - 1)).AudioSampleRate, 0);
}

TEST(RealMedia, ContentDescription) {
  fitest::TTempDir dir;
  // The description is the last chunk and ends exactly at the end of the file.
  const std::string file = kHead + Prop(0, 0) + Cont("Caf\xE9 \x80", "Art\0ist", "(c)", "Note");
  TMediaInfoRM r = Read(dir, std::string(file));
  EXPECT_EQ(r.Title, "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(r.Artist, "Art");
  EXPECT_EQ(r.Copyright, "(c)");
  EXPECT_EQ(r.Comment, "Note");
  EXPECT_EQ(r.Album, "");
  r = Read(dir, file, true, false);
  EXPECT_EQ(r.Title, "");
  EXPECT_EQ(r.Comment, "");
  // A chunk running past the end of the file is not read.
  EXPECT_EQ(Read(dir, file.substr(0, file.size() - 1)).Title, "");
  // A chunk that fits but whose texts claim more: the missing bytes are dropped.
  std::string lying = kHead + Chunk("CONT", BE16(200) + "Short");
  EXPECT_EQ(Read(dir, lying).Title, "Short");
}

TEST(RealMedia, ShortForeignAndDamagedFiles) {
  fitest::TTempDir dir;
  Read(dir, ".RMF" + std::string(13, '\0'), false);
  Read(dir, "RIFF" + std::string(40, '\0'), false);
  TMediaInfoRM r;
  EXPECT_FALSE(r.ReadFromFile(dir.Path("missing.rm")));
  EXPECT_EQ(r.Stream, nullptr);
  // Chunks of size 0 and below the head end the walk; what was read stays.
  for (uint32_t size : {0u, 9u}) {
    const std::string bad = "JUNK" + BE32(size) + BE16(0);
    r = TMediaInfoRM();
    ASSERT_TRUE(r.ReadFromFile(dir.Write("z.rm", kHead + Prop(128000, 1000) + bad + Cont("Lost", "", "", ""))));
    EXPECT_EQ(r.Bitrate, 128);
    EXPECT_EQ(r.Title, "");
  }
  // The file stays open until Clear.
  ASSERT_TRUE(r.ReadFromFile(dir.Write("o.rm", kHead + Prop(1000, 1000))));
  EXPECT_NE(r.Stream, nullptr);
  r.Tag = 5;
  r.Clear();
  EXPECT_EQ(r.Stream, nullptr);
  EXPECT_EQ(r.Bitrate, 0);
  EXPECT_EQ(r.Tag, 5);
  {
    fitest::TOpenDenied denied;
    TMediaInfoRM d;
    EXPECT_THROW(d.ReadFromFile(dir.Write("denied.rm", kHead + Prop(1000, 1000))), EFOpenError);
  }
}
