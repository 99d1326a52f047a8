// The ASF reader over headers built by hand: the usable-audio gate, duration and
// bit rate, the two description objects and their order, the 250-unit string
// rule, and damaged headers.
#include "ZelMediaInfoASF.h"

#include <gtest/gtest.h>

#include "FileInfoTestUtil.h"

using fitest::LE16;
using fitest::LE32;

namespace {

std::string LE64(uint64_t v) { return LE32(uint32_t(v)) + LE32(uint32_t(v >> 32)); }
std::string Guid(const char* hex) {  // 16 bytes as stored
  std::string r;
  for (int i = 0; i < 16; ++i) r += char(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
  return r;
}
const std::string kHeader = Guid("3026B2758E66CF11A6D900AA0062CE6C");
const std::string kFileProps = Guid("A1DCAB8C47A9CF118EE400C00C205365");
const std::string kStreamProps = Guid("9107DCB7B7A9CF118EE600C00C205365");
const std::string kAudio = Guid("409E69F84D5BCF11A8FD00805F5C442B");
const std::string kVideo = Guid("C0EF19BC4D5BCF11A8FD00805F5C442B");
const std::string kContent = Guid("3326B2758E66CF11A6D900AA0062CE6C");
const std::string kExtended = Guid("40A4D0D207E3D21197F000A0C95EA850");

std::string Object(const std::string& guid, const std::string& body) { return guid + LE64(24 + body.size()) + body; }
std::string File(const std::vector<std::string>& objects, int32_t count = -1) {
  std::string body;
  for (const auto& o : objects) body += o;
  return kHeader + LE64(30 + body.size()) + LE32(count < 0 ? uint32_t(objects.size()) : uint32_t(count)) + "\x01\x02" +
         body;
}
std::string FileProps(uint64_t duration, uint64_t preroll) {
  return Object(kFileProps, std::string(40, '\0') + LE64(duration) + LE64(0) + LE64(preroll) + std::string(24, '\0'));
}
std::string AudioStream(uint16_t channels, uint32_t rate, uint32_t avgBytes) {
  return Object(kStreamProps, kAudio + std::string(38, '\0') + LE16(0x161) + LE16(channels) + LE32(rate) +
                                  LE32(avgBytes) + std::string(8, '\0'));
}
std::string VideoStream(uint32_t w, uint32_t h) {
  return Object(kStreamProps, kVideo + std::string(38, '\0') + LE32(w) + LE32(h) + std::string(11, '\0'));
}
std::string U16(const std::string& ascii) {
  std::string r;
  for (char c : ascii) r += std::string(1, c) + '\0';
  return r;
}
std::string Content(const std::string& title, const std::string& author, const std::string& description) {
  const std::string copyright = U16("(c)");
  return Object(kContent, LE16(title.size()) + LE16(author.size()) + LE16(copyright.size()) +
                              LE16(description.size()) + LE16(0) + title + author + copyright + description);
}
struct TDescriptor {
  std::string name;  // UTF-16LE bytes
  uint16_t type;
  std::string value;
};
std::string Extended(const std::vector<TDescriptor>& ds) {
  std::string body = LE16(ds.size());
  for (const auto& d : ds) body += LE16(d.name.size()) + d.name + LE16(d.type) + LE16(d.value.size()) + d.value;
  return Object(kExtended, body);
}

TMediaInfoASF Read(const fitest::TTempDir& dir, const std::string& bytes, bool ok = true) {
  TMediaInfoASF a;
  EXPECT_EQ(a.ReadFromFile(dir.Write("a.wma", bytes)), ok);
  return a;
}

}  // namespace

TEST(ASF, DurationBitRateAndTheAudioGate) {
  fitest::TTempDir dir;
  const struct {
    uint64_t preroll;
    uint32_t avgBytes;
    double duration;
    int32_t bitrate;
  } cases[] = {{3000, 16000, 7.0, 128}, {0, 15999, 10.0, 127}};
  for (const auto& c : cases) {
    const TMediaInfoASF a =
        Read(dir, File({FileProps(100000000, c.preroll), AudioStream(2, 44100, c.avgBytes), VideoStream(320, 240)}));
    EXPECT_DOUBLE_EQ(a.DurationExact, c.duration);
    EXPECT_EQ(a.Bitrate, c.bitrate);
    EXPECT_EQ(a.AudioSampleRate, 44100);
    EXPECT_EQ(a.AudioChannels(), aicStereo);
    EXPECT_EQ(a.Width, 320);
    EXPECT_EQ(a.Height, 240);
  }
  // Unusable audio (or none) leaves every field cleared.
  const struct {
    uint16_t channels;
    uint32_t rate;
  } unusable[] = {{4, 44100}, {2, 7999}, {2, 96001}, {0, 0}};
  for (const auto& u : unusable) {
    const TMediaInfoASF a = Read(dir, File({FileProps(100000000, 0), AudioStream(u.channels, u.rate, 16000),
                                            VideoStream(320, 240), Content(U16("T"), "", "")}));
    EXPECT_EQ(a.DurationExact, 0);
    EXPECT_EQ(a.Width, 0);
    EXPECT_EQ(a.ChannelCount, 0);
    EXPECT_EQ(a.Title, "");
  }
  // Edges of the gate, six channels, and the later of two audio streams.
  TMediaInfoASF a = Read(dir, File({AudioStream(1, 8000, 1000), AudioStream(6, 96000, 2000)}));
  EXPECT_EQ(a.AudioChannels(), aicMultiChannel);
  EXPECT_EQ(a.AudioSampleRate, 96000);
  EXPECT_EQ(a.Bitrate, 16);
  a = Read(dir, File({AudioStream(1, 8000, 1000)}));
  EXPECT_EQ(a.AudioChannels(), aicMono);
}

TEST(ASF, DescriptionsAndTags) {
  fitest::TTempDir dir;
  const std::string audio = AudioStream(2, 48000, 16000);
  // Lower-case names ending in NUL match; a DWORD track number; a BOOL genre
  // empties the genre; other types are skipped.
  const std::string ext = Extended({{U16("wm/title") + std::string(2, '\0'), 0, U16("Ext Title")},
                                    {U16("WM/Genre"), 0, U16("Rock")},
                                    {U16("WM/Genre"), 2, LE32(1)},
                                    {U16("WM/TrackNumber"), 3, LE32(7)},
                                    {U16("WM/AlbumTitle"), 1, "\x01\x02\x03"},
                                    {U16("WM/AlbumTitle"), 0, U16(" Album ")},
                                    {U16("WM/Year"), 0, U16("1999")},
                                    {U16("WM/PartOfSet"), 0, U16("1/2")}});
  TMediaInfoASF a = Read(dir, File({audio, Content(U16("CD Title"), U16("Author"), U16("Desc")), ext}));
  EXPECT_EQ(a.Title, "Ext Title");
  EXPECT_EQ(a.Artist, "Author");
  EXPECT_EQ(a.Comment, "Desc");
  EXPECT_EQ(a.Genre, "");
  EXPECT_EQ(a.TrackNumber, 7);
  EXPECT_EQ(a.Album, "Album");
  EXPECT_EQ(a.Year, "1999");
  EXPECT_EQ(a.DiscNumber, "1/2");
  // The later object wins: the content description now replaces the title.
  a = Read(dir, File({audio, ext, Content(U16("CD Title"), "", "")}));
  EXPECT_EQ(a.Title, "CD Title");
  // "5/12" is no number: WM/TRACK is taken unchanged.
  a = Read(dir, File({audio, Extended({{U16("WM/TrackNumber"), 0, U16("5/12")}, {U16("WM/Track"), 0, U16("4")}})}));
  EXPECT_EQ(a.TrackNumber, 4);
  // A DWORD of another length gives an empty value.
  a = Read(dir, File({audio, Extended({{U16("WM/TrackNumber"), 3, LE16(9)}})}));
  EXPECT_EQ(a.TrackNumber, 0);
  // A 600-byte title keeps 250 code units; the objects after it are found.
  const std::string longTitle = U16(std::string(300, 'a'));
  a = Read(dir, File({Content(longTitle, U16("After"), ""), audio}));
  EXPECT_EQ(a.Title, std::string(250, 'a'));
  EXPECT_EQ(a.Artist, "After");
  EXPECT_EQ(a.AudioSampleRate, 48000);
  // Non-ASCII text comes out as UTF-8.
  a = Read(dir, File({audio, Content(std::string("\xE9\x00\x20\x00\xAC\x20", 6), "", "")}));
  EXPECT_EQ(a.Title, "\xC3\xA9 \xE2\x82\xAC");
}

TEST(ASF, ShortForeignAndDamagedFiles) {
  fitest::TTempDir dir;
  Read(dir, "0123456789", false);
  // A file without the header object is no ASF file.
  TMediaInfoASF a = Read(dir, "a text of twenty b..", false);
  EXPECT_EQ(a.ChannelCount, 0);
  EXPECT_FALSE(a.ReadFromFile(dir.Path("missing.wma")));
  // Video only: true with nothing copied.
  a = Read(dir, File({FileProps(100000000, 0), VideoStream(640, 480)}));
  EXPECT_EQ(a.Width, 0);
  EXPECT_EQ(a.DurationExact, 0);
  // A description running past the end: false, nothing copied.
  std::string cut = File({AudioStream(2, 44100, 16000), Content(U16("Title"), "", "")});
  a = Read(dir, cut.substr(0, cut.size() - 4), false);
  EXPECT_EQ(a.AudioSampleRate, 0);
  // Objects of size 0 or below their head end the header; what was read stays.
  for (uint64_t size : {0, 23}) {
    std::string zero = kStreamProps + LE64(size);
    a = Read(dir, File({AudioStream(2, 44100, 16000), zero, Content(U16("Lost"), "", "")}));
    EXPECT_EQ(a.AudioSampleRate, 44100);
    EXPECT_EQ(a.Title, "");
  }
  // A count far above the objects present: the walk fails at the end of the file.
  Read(dir, File({AudioStream(2, 44100, 16000)}, 0x7FFFFFFF), false);
  {
    fitest::TOpenDenied denied;
    TMediaInfoASF d;
    EXPECT_FALSE(d.ReadFromFile(dir.Write("denied.wma", File({AudioStream(2, 44100, 16000)}))));
  }
}
