// The video facade: reader choice, signature verdicts, AVI / FLV / MPEG
// headers, the Matroska walk, the derived aspect ratio and bit rate, and the
// error text.
#include "ZelVideoInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "FileInfoTestUtil.h"

using fitest::LE32;
using fitest::TTempDir;

namespace {

const std::string kAudio = std::string(LEXAVO_FIXTURES) + "/fileinfo/audio/";

// ---- EBML building -------------------------------------------------------
std::string Id(uint64_t id) {
  std::string s;
  for (int shift = 56; shift >= 0; shift -= 8)
    if ((id >> shift) != 0 || !s.empty()) s += char((id >> shift) & 0xFF);
  return s;
}
std::string Size8(uint64_t size) {  // 8-byte size form
  std::string s(1, char(0x01));
  for (int shift = 48; shift >= 0; shift -= 8) s += char((size >> shift) & 0xFF);
  return s;
}
std::string El(uint64_t id, const std::string& data) { return Id(id) + Size8(data.size()) + data; }
std::string UInt(uint64_t id, uint64_t v) {
  std::string d;
  for (int shift = 24; shift >= 0; shift -= 8) d += char((v >> shift) & 0xFF);
  return El(id, d);
}
std::string Float8(uint64_t id, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  std::string d;
  for (int shift = 56; shift >= 0; shift -= 8) d += char((bits >> shift) & 0xFF);
  return El(id, d);
}
std::string Float4(uint64_t id, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  std::string d;
  for (int shift = 24; shift >= 0; shift -= 8) d += char((bits >> shift) & 0xFF);
  return El(id, d);
}
const std::string kUnknownSize("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);

std::string EbmlHeader() { return El(0x1A45DFA3, El(0x4282, "webm")); }
std::string Info(const std::string& extra) { return El(0x1549A966, extra); }
std::string VideoTrack(int w, int h) {
  return El(0xAE, UInt(0xD7, 1) + UInt(0x83, 1) + El(0xE0, UInt(0xB0, uint64_t(w)) + UInt(0xBA, uint64_t(h))));
}
std::string AudioTrack(int number = 1) {
  return El(0xAE, UInt(0xD7, uint64_t(number)) + UInt(0x83, 2) + El(0xE1, Float8(0xB5, 48000)));
}
// Clusters of SimpleBlocks of one track (its number below 127), each block
// holding one frame.
std::string Clusters(int clusters, int blocksEach, int track = 1) {
  std::string all;
  for (int c = 0; c < clusters; ++c) {
    std::string body = UInt(0xE7, uint64_t(c));
    for (int b = 0; b < blocksEach; ++b) body += El(0xA3, char(0x80 | track) + std::string(3, '\x81'));
    all += El(0x1F43B675, body);
  }
  return all;
}
// SeekHead pointing to Info and Tracks at the given Segment-relative positions.
std::string SeekHead(uint64_t infoPos, uint64_t tracksPos) {
  return El(0x114D9B74, El(0x4DBB, El(0x53AB, Id(0x1549A966)) + UInt(0x53AC, infoPos)) +
                            El(0x4DBB, El(0x53AB, Id(0x1654AE6B)) + UInt(0x53AC, tracksPos)));
}
std::string Mkv(const std::string& segmentBody) { return EbmlHeader() + El(0x18538067, segmentBody); }

// The usual layout: SeekHead, Void, Info, Tracks, Clusters.
std::string UsualLayout(const std::string& clusters, const std::string& tracks = VideoTrack(1280, 720)) {
  const std::string info = Info(UInt(0x2AD7B1, 1000000) + Float8(0x4489, 90000.0));
  const std::string tracksEl = El(0x1654AE6B, tracks);
  const std::string seekHeadSized = SeekHead(0, 0);
  const std::string voidEl = El(0xEC, std::string(10, '\0'));
  const uint64_t infoPos = seekHeadSized.size() + voidEl.size();
  return Mkv(SeekHead(infoPos, infoPos + info.size()) + voidEl + info + tracksEl + clusters);
}

// ---- AVI, FLV, MPEG ------------------------------------------------------
std::string Avi(int32_t usPerFrame, int32_t frames, int32_t w, int32_t h, int32_t dmlhFrames = -1) {
  std::string avih(56, '\0');
  std::memcpy(&avih[0], LE32(uint32_t(usPerFrame)).data(), 4);
  std::memcpy(&avih[16], LE32(uint32_t(frames)).data(), 4);
  std::memcpy(&avih[32], LE32(uint32_t(w)).data(), 4);
  std::memcpy(&avih[36], LE32(uint32_t(h)).data(), 4);
  std::string hdrl = "hdrl" + fitest::Chunk("avih", avih) +
                     fitest::Chunk("LIST", "strl" + fitest::Chunk("strh", std::string(56, '\0')));
  if (dmlhFrames >= 0) hdrl += fitest::Chunk("LIST", "odml" + fitest::Chunk("dmlh", LE32(uint32_t(dmlhFrames)) + std::string(244, '\0')));
  std::string body = "AVI " + fitest::Chunk("LIST", hdrl) + fitest::Chunk("LIST", "movi" + std::string(64, '\0'));
  return "RIFF" + LE32(uint32_t(body.size())) + body;
}

std::string BEDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  std::string d;
  for (int shift = 56; shift >= 0; shift -= 8) d += char((bits >> shift) & 0xFF);
  return d;
}
std::string Flv(uint8_t flags, double w, double h, double duration, double fps) {
  auto prop = [](const std::string& key, double v) {
    return std::string(1, char(key.size() >> 8)) + char(key.size()) + key + '\0' + BEDouble(v);
  };
  std::string data = std::string("\x02\x00\x0AonMetaData\x08\x00\x00\x00\x04", 18) + prop("duration", duration) +
                     prop("width", w) + prop("height", h) + prop("framerate", fps) + std::string("\0\0\x09", 3);
  std::string f = std::string("FLV\x01", 4) + char(flags) + std::string("\0\0\0\x09\0\0\0\0", 8);
  f += char(0x12);
  f += char((data.size() >> 16) & 0xFF);
  f += char((data.size() >> 8) & 0xFF);
  f += char(data.size() & 0xFF);
  f += std::string(7, '\0') + data + std::string(200, '\0');
  return f;
}

std::string SequenceHeader(int w, int h, int rateCode) {
  std::string s("\x00\x00\x01\xB3", 4);
  s += char(w >> 4);
  s += char(((w & 0x0F) << 4) | (h >> 8));
  s += char(h & 0xFF);
  s += char(0x10 | rateCode);
  s += std::string("\xFF\xFF", 2);
  return s + std::string(64, '\0');
}

}  // namespace

TEST(VideoInfo, ExtensionAndSignatureTables) {
  const std::pair<const char*, TVideoInfoFormat> exts[] = {
      {"AVI", vifAVI}, {"FLV", vifFLV}, {"MPG", vifMPG}, {"MPEG", vifMPG}, {"MP4", vifMP4}, {"MP4V", vifMP4},
      {"MOV", vifMP4}, {"M4V", vifMP4}, {"F4V", vifMP4}, {"3GP", vifMP4}, {"3GPP", vifMP4}, {"3G2", vifMP4},
      {"DIVX", vifMP4}, {"MKV", vifMKV}, {"WEBM", vifMKV}, {"WMV", vifWMV}, {"OGV", vifOGV}, {"RM", vifRM},
      {"RMVB", vifRM}, {"RV", vifRM}, {"TS", vifUnknown}, {"avi", vifUnknown}};
  for (const auto& [key, f] : exts) EXPECT_EQ(VideoFormatFromExtension(key), f) << key;

  const std::string asf("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x55\xAA\x77\x62\xCE\x6C", 16);
  const std::pair<std::string, TVideoInfoFormat> sigs[] = {
      {"\x1A\x45\xDF\xA3", vifMKV}, {"\x1A\x45\xDF\xA4", vifUnknown}, {".RMF", vifRM}, {asf, vifWMV},
      {"FLV", vifFLV}, {"OggS", vifOGV}, {"RIFF\1\1\1\1AVI ", vifAVI}, {"RIFF\1\1\1\1WAVE", vifUnknown},
      {std::string("\0\0\1\x2C" "ftypmp42", 12), vifMP4}, {std::string("\0\0\0\x20" "ftypisom", 12), vifMP4},
      {std::string("\0\0\0\x20" "ftypqt  ", 12), vifMP4}, {std::string("\0\0\0\x20" "ftyp3gp4", 12), vifMP4},
      {std::string("\0\0\0\x20" "ftypMSNV", 12), vifMP4}, {std::string("\0\0\0\x20" "ftypM4V ", 12), vifMP4},
      {std::string("\0\0\0\x20" "ftypM4A ", 12), vifUnknown}, {std::string("\0\0\1\xBA", 4), vifMPG},
      {std::string("\0\7\1\xB3", 4), vifMPG}, {std::string("\0\0\0\x20" "ftypavif", 12), vifUnknown},
      {"hello", vifUnknown}};
  for (const auto& [head, f] : sigs) {
    std::string h = head;
    h.resize(16, '\0');
    EXPECT_EQ(VideoFormatFromSignature(reinterpret_cast<const uint8_t*>(h.data()), 20), f) << head;
  }
  EXPECT_EQ(VideoFormatFromSignature(reinterpret_cast<const uint8_t*>("OggS\0\0\0\0\0\0\0\0\0\0\0\0"), 19), vifUnknown);
}

TEST(VideoInfo, AviHeaders) {
  TTempDir dir;
  TVideoInfo v;
  EXPECT_TRUE(v.ReadFromFile(dir.Write("a.avi", Avi(40000, 250, 720, 576))));
  EXPECT_EQ(v.Format, vifAVI);
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 25);
  EXPECT_DOUBLE_EQ(v.DurationExact, 10);
  EXPECT_EQ(v.Duration, 10);
  EXPECT_DOUBLE_EQ(v.AspectRatioFactor, 1.25);
  EXPECT_EQ(v.AspectRatioStr, "5:4");
  EXPECT_TRUE(v.ReadFromFile(dir.Write("b.avi", Avi(40000, 250, 720, 576, 1000))));
  EXPECT_DOUBLE_EQ(v.DurationExact, 40);
  EXPECT_TRUE(v.ReadFromFile(dir.Write("c.avi", Avi(0, 250, 720, 576))));
  EXPECT_EQ(v.FramesPerSecond, 0);
  EXPECT_EQ(v.DurationExact, 0);
  EXPECT_EQ(v.Bitrate, 0);
  // AVI content named .divx: the MP4 reader fails, the signature finds AVI.
  EXPECT_TRUE(v.ReadFromFile(dir.Write("d.divx", Avi(40000, 250, 1080, 1920))));
  EXPECT_EQ(v.Format, vifAVI);
  EXPECT_EQ(v.AspectRatioStr, "9:16");
  EXPECT_DOUBLE_EQ(v.AspectRatioFactor, 1920.0 / 1080.0);
  // A header cut short or not AVI.
  EXPECT_FALSE(v.ReadFromFile(dir.Write("e.avi", Avi(40000, 250, 720, 576).substr(0, 99))));
  EXPECT_EQ(v.Format, vifUnknown);
}

TEST(VideoInfo, BitrateCountsUnitsOf1024Bits) {
  TTempDir dir;
  // 1 MiB with 8 s (200 frames at 25 fps).
  std::string avi = Avi(40000, 200, 640, 480);
  avi.resize(1048576, '\0');
  TVideoInfo v;
  EXPECT_TRUE(v.ReadFromFile(dir.Write("big.avi", avi)));
  EXPECT_DOUBLE_EQ(v.DurationExact, 8);
  EXPECT_EQ(v.Bitrate, 1024);
}

TEST(VideoInfo, FlvMetadata) {
  TTempDir dir;
  TVideoInfo v;
  EXPECT_TRUE(v.ReadFromFile(dir.Write("a.flv", Flv(5, 640.0, 360.0, 12.5, 25.0))));
  EXPECT_EQ(v.Format, vifFLV);
  EXPECT_EQ(v.Width, 640);
  EXPECT_EQ(v.Height, 360);
  EXPECT_DOUBLE_EQ(v.DurationExact, 12.5);
  EXPECT_EQ(v.Duration, 12);
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 25);
  EXPECT_EQ(v.AspectRatioStr, "16:9");
  // Negative or NaN metadata values stay unknown.
  EXPECT_TRUE(v.ReadFromFile(dir.Write("n.flv", Flv(1, -640.0, std::nan(""), -12.5, INFINITY))));
  EXPECT_EQ(v.Width + v.Height + v.Bitrate, 0);
  EXPECT_EQ(v.DurationExact, 0);
  EXPECT_EQ(v.FramesPerSecond, 0);
  EXPECT_FALSE(v.ReadFromFile(dir.Write("b.flv", Flv(0, 640.0, 360.0, 12.5, 25.0))));
  EXPECT_EQ(v.Format, vifUnknown);
}

TEST(VideoInfo, MpegHeaders) {
  TTempDir dir;
  TVideoInfo v;
  EXPECT_TRUE(v.ReadFromFile(dir.Write("a.mpg", SequenceHeader(1920, 1080, 4))));
  EXPECT_EQ(v.Format, vifMPG);
  EXPECT_EQ(v.Width, 1920);
  EXPECT_EQ(v.Height, 1080);
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 29.97003);
  EXPECT_EQ(v.Duration, 0);
  EXPECT_EQ(v.Bitrate, 0);
  EXPECT_TRUE(v.ReadFromFile(dir.Write("b.mpg", SequenceHeader(1366, 768, 3))));
  EXPECT_EQ(v.Width, 1366);
  EXPECT_EQ(v.Height, 768);
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 25);
  // An MPEG-1 pack, a system header, then the sequence header (found by its signature).
  std::string ps = std::string("\0\0\1\xBA", 4) + std::string(8, '\x21') + std::string("\0\0\1\xBB\0\x06", 6) +
                   std::string(6, '\x80') + SequenceHeader(352, 288, 3);
  EXPECT_TRUE(v.ReadFromFile(dir.Write("c.bin", ps)));
  EXPECT_EQ(v.Format, vifMPG);
  EXPECT_EQ(v.Width, 352);
  // An MPEG-2 pack header: the code after 8 skipped bytes is no known one.
  std::string ps2 = std::string("\0\0\1\xBA", 4) + std::string("\x44\0\4\0\4\1\1\x89\xC3\xF8", 10) +
                    SequenceHeader(720, 576, 3);
  EXPECT_TRUE(v.ReadFromFile(dir.Write("d.mpg", ps2)));
  EXPECT_EQ(v.Width, 0);
  // A file named .mpg that does not begin with a start code is no MPEG stream.
  EXPECT_FALSE(v.ReadFromFile(dir.Write("text.mpg", "just some text, not video at all")));
  EXPECT_EQ(v.Format, vifUnknown);
  EXPECT_FALSE(v.ReadFromFile(dir.Write("stop.mpg", std::string("\0\0\1\xBC", 4) + std::string(40, '\0'))));
  EXPECT_EQ(v.Format, vifUnknown);
}

TEST(VideoInfo, WrongNamesFallBackToTheSignature) {
  TTempDir dir;
  TVideoInfo v;
  const std::string kAudio = std::string(LEXAVO_FIXTURES) + "/fileinfo/audio/";
  std::ifstream in(kAudio + "with_audio.wmv", std::ios::binary);
  const std::string wmv((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(wmv.size(), 1000u);
  // A text named .wmv is no ASF file.
  EXPECT_FALSE(v.ReadFromFile(dir.Write("text.wmv", "just some text, not video at all")));
  EXPECT_EQ(v.Format, vifUnknown);
  // A WMV named .mpg: the MPEG reader finds no start code, the signature leads
  // to the ASF reader (ffprobe: 160 x 120).
  EXPECT_TRUE(v.ReadFromFile(dir.Write("clip.mpg", wmv)));
  EXPECT_EQ(v.Format, vifWMV);
  EXPECT_EQ(v.Width, 160);
  EXPECT_EQ(v.Height, 120);
}

TEST(VideoInfo, MissingShortAndLockedFiles) {
  TTempDir dir;
  TVideoInfo v;
  v.Tag = 5;
  EXPECT_FALSE(v.ReadFromFile(dir.Path("none.avi")));
  EXPECT_EQ(v.Error, "");
  EXPECT_FALSE(v.ReadFromFile(dir.Write("short.xyz", std::string(19, 'R'))));
  EXPECT_EQ(v.Format, vifUnknown);
  const std::string path = dir.Write("locked.avi", Avi(40000, 250, 720, 576));
  {
    fitest::TOpenDenied denied;
    EXPECT_FALSE(v.ReadFromFile(path));
  }
  EXPECT_EQ(v.Error.rfind("Error [EFOpenError]: ", 0), 0u) << v.Error;
  EXPECT_EQ(v.Tag, 5);
  EXPECT_FALSE(v.ReadFramesPerSecondMKV);
}

TEST(VideoInfo, MatroskaLayouts) {
  TTempDir dir;
  TVideoInfo v;
  const std::string usual = UsualLayout(Clusters(90, 25));
  EXPECT_TRUE(v.ReadFromFile(dir.Write("a.mkv", usual)));
  EXPECT_EQ(v.Format, vifMKV);
  EXPECT_EQ(v.Width, 1280);
  EXPECT_EQ(v.Height, 720);
  EXPECT_DOUBLE_EQ(v.DurationExact, 90);
  EXPECT_EQ(v.Duration, 90);
  EXPECT_EQ(v.FramesPerSecond, 0);
  EXPECT_EQ(v.AspectRatioStr, "16:9");

  v.ReadFramesPerSecondMKV = true;
  EXPECT_TRUE(v.ReadFromFile(dir.Write("b.mkv", usual)));
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 25);  // 2250 blocks in 90 s
  // Only the video track's frames count: not 1800 blocks of an audio track.
  const std::string twoTracks = VideoTrack(1280, 720) + AudioTrack(2);
  EXPECT_TRUE(v.ReadFromFile(dir.Write("c.mkv", UsualLayout(Clusters(90, 25) + Clusters(90, 20, 2), twoTracks))));
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 25);
  EXPECT_TRUE(v.ReadFromFile(dir.Write("c2.mkv", UsualLayout(Clusters(90, 20, 2) + Clusters(90, 25), twoTracks))));
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 25);
  // The video track found behind an audio track; frames in BlockGroups and in
  // laced blocks (a lace of 3 frames) count too.
  std::string groups;
  for (int i = 0; i < 750; ++i)
    groups += El(0xA0, El(0xA1, std::string("\x83\0\0\x00", 4) + "x") + UInt(0x9B, 40));  // track 3
  for (int i = 0; i < 500; ++i) groups += El(0xA3, std::string("\x83\0\0\x02\x02", 5) + "xyz");  // 3 frames
  const std::string threeTracks = AudioTrack(2) + El(0xAE, UInt(0xD7, 3) + UInt(0x83, 1) + El(0xE0, UInt(0xB0, 64) + UInt(0xBA, 48)));
  EXPECT_TRUE(v.ReadFromFile(dir.Write("c3.mkv", UsualLayout(El(0x1F43B675, groups) + Clusters(10, 20, 2), threeTracks))));
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 2250.0 / 90);
  // No video track: no frame rate.
  EXPECT_TRUE(v.ReadFromFile(dir.Write("c4.mka", UsualLayout(Clusters(90, 25), AudioTrack()))));
  EXPECT_EQ(v.FramesPerSecond, 0);

  // First track is audio: no picture size, still true.
  EXPECT_TRUE(v.ReadFromFile(dir.Write("d.webm", UsualLayout("", AudioTrack() + VideoTrack(640, 480)))));
  EXPECT_EQ(v.Width, 0);
  EXPECT_EQ(v.Height, 0);
  v.ReadFramesPerSecondMKV = false;

  // A CRC-32 element in front of the first track entry (as ffmpeg writes it).
  EXPECT_TRUE(v.ReadFromFile(dir.Write("crc.mkv", Mkv(Info(Float8(0x4489, 1000.0)) +
                                                       El(0x1654AE6B, El(0xBF, "\1\2\3\4") + VideoTrack(640, 360))))));
  EXPECT_EQ(v.Width, 640);
  EXPECT_EQ(v.Height, 360);

  // Duration as a 4-byte float, no TimecodeScale; and a TimecodeScale of 0 (milliseconds).
  const std::string tracks = El(0x1654AE6B, VideoTrack(320, 240));
  EXPECT_TRUE(v.ReadFromFile(dir.Write("e.mkv", Mkv(Info(Float4(0x4489, 1500.0f)) + tracks))));
  EXPECT_DOUBLE_EQ(v.DurationExact, 1.5);
  EXPECT_TRUE(v.ReadFromFile(dir.Write("f.mkv", Mkv(Info(UInt(0x2AD7B1, 0) + Float8(0x4489, 2500.0)) + tracks))));
  EXPECT_DOUBLE_EQ(v.DurationExact, 2.5);
  EXPECT_EQ(v.Duration, 2);
  // No Duration (live): no duration, no frame rate, size from Tracks.
  v.ReadFramesPerSecondMKV = true;
  EXPECT_TRUE(v.ReadFromFile(dir.Write("g.mkv", Mkv(Info(UInt(0x2AD7B1, 1000000)) + tracks + Clusters(3, 5)))));
  EXPECT_EQ(v.DurationExact, 0);
  EXPECT_EQ(v.FramesPerSecond, 0);
  EXPECT_EQ(v.Width, 320);
  v.ReadFramesPerSecondMKV = false;

  // Info and Tracks behind a Cluster of unknown size: found through the SeekHead.
  const std::string info = Info(Float8(0x4489, 7000.0));
  const std::string cluster = Id(0x1F43B675) + kUnknownSize + El(0xA3, std::string(20, 'x'));
  const std::string sh = SeekHead(0, 0);
  const uint64_t infoPos = sh.size() + cluster.size();
  const std::string seg = SeekHead(infoPos, infoPos + info.size()) + cluster + info + tracks;
  EXPECT_TRUE(v.ReadFromFile(dir.Write("h.mkv", Mkv(seg))));
  EXPECT_DOUBLE_EQ(v.DurationExact, 7);
  EXPECT_EQ(v.Width, 320);

  // A Segment of unknown size, walked to the end of the file.
  EXPECT_TRUE(v.ReadFromFile(dir.Write("i.mkv", EbmlHeader() + Id(0x18538067) + kUnknownSize + info + tracks +
                                                     std::string(16, '\0'))));
  EXPECT_DOUBLE_EQ(v.DurationExact, 7);
  EXPECT_EQ(v.Height, 240);

  // A truncated last Cluster claiming more than remains.
  v.ReadFramesPerSecondMKV = true;
  const std::string cut = Mkv(info + tracks + Clusters(1, 70));
  EXPECT_TRUE(v.ReadFromFile(dir.Write("j.mkv", cut.substr(0, cut.size() - 100))));
  // Blocks are 13 bytes: 100 bytes cut drop 7 of them whole, the 8th keeps its
  // header (counted), so 62 of 70 are seen.
  EXPECT_DOUBLE_EQ(v.FramesPerSecond, 62.0 / 7);
  v.ReadFramesPerSecondMKV = false;

  // Too short, or not EBML.
  EXPECT_FALSE(v.ReadFromFile(dir.Write("k.mkv", usual.substr(0, 9))));
  EXPECT_FALSE(v.ReadFromFile(dir.Write("l.mkv", "\x1A\x45\xDF\xA4" + usual.substr(4))));
  EXPECT_EQ(v.Format, vifUnknown);
}
