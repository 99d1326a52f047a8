// The Ogg reader over pages built by hand: the four codecs, duration and bit
// rate from the last granule, comments across pages, pictures, an ID3v2 prefix,
// files over 2 GiB and damaged comment packets; FormatFileSize.
#include "ZelMediaInfoOGG.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "CpuTime.h"
#include "FileInfoTestUtil.h"
#include "NumberFormatScope.h"
#include "ZelBasic.h"

using fitest::LE16;
using fitest::LE32;

namespace {

std::string LE64(uint64_t v) { return LE32(uint32_t(v)) + LE32(uint32_t(v >> 32)); }
std::string BE16(uint32_t v) { return {char(v >> 8), char(v)}; }
std::string BE24(uint32_t v) { return {char(v >> 16), char(v >> 8), char(v)}; }
std::string BE32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// The pages of one packet (at most 255 segments a page).
std::string Pages(const std::string& packet, uint64_t granule = 0, uint32_t serial = 1) {
  std::string out;
  size_t pos = 0;
  static uint32_t sequence = 0;
  bool last = false;
  while (!last) {
    std::string lacing;
    size_t n = 0;
    while (lacing.size() < 255) {
      const size_t seg = std::min<size_t>(255, packet.size() - pos - n);
      lacing += char(seg);
      n += seg;
      if (seg < 255) {
        last = true;
        break;
      }
    }
    out += "OggS" + std::string(1, '\0') + std::string(1, '\0') + LE64(last ? granule : ~0ull) + LE32(serial) +
           LE32(sequence++) + LE32(0) + char(lacing.size()) + lacing + packet.substr(pos, n);
    pos += n;
  }
  return out;
}

std::string VorbisId(uint32_t rate, int channels, int32_t nominal) {
  return "\x01vorbis" + LE32(0) + char(channels) + LE32(rate) + LE32(0) + LE32(uint32_t(nominal)) + LE32(0) +
         "\xB8\x01";
}
// A comment packet after the signature: vendor, entries, and the count given
// (the real count when negative).
std::string Comments(const std::vector<std::string>& entries, int64_t count = -1) {
  std::string r = LE32(6) + "Lexavo" + LE32(count < 0 ? uint32_t(entries.size()) : uint32_t(count));
  for (const auto& e : entries) r += LE32(uint32_t(e.size())) + e;
  return r;
}
// A last page of one data byte with the granule.
std::string LastPage(uint64_t granule) { return Pages("x", granule); }

// Vorbis headers, filler zeros to size - 29, and the last page.
std::string VorbisFile(int32_t nominal, int64_t size, const std::string& commentPacket) {
  std::string f = Pages(VorbisId(44100, 2, nominal)) + Pages(commentPacket);
  f.resize(size_t(size - 29), '\0');
  return f + LastPage(8820000);
}

TMediaInfoOGG ReadBytes(const std::string& bytes, int32_t status = 0) {
  TMediaInfoOGG o;
  TMemoryReadStream s(bytes);
  EXPECT_EQ(o.ReadFromStream(s), status);
  return o;
}

}  // namespace

TEST(Ogg, VorbisDurationAndBitRate) {
  const std::string tags = "\x03vorbis" + Comments({"TITLE=Song", "artist=Someone", "ALBUM= Padded "});
  TMediaInfoOGG o = ReadBytes(VorbisFile(128000, 3000000, tags));
  EXPECT_EQ(o.Codec, oggCodecVorbis);
  EXPECT_DOUBLE_EQ(o.GetDuration(), 200);
  EXPECT_EQ(o.GetBitRate(), 128);
  EXPECT_EQ(o.GetChannels(), aicStereo);
  EXPECT_EQ(o.GetSampleRate(), 44100);
  EXPECT_EQ(o.Title, "Song");
  EXPECT_EQ(o.Artist, "Someone");
  EXPECT_EQ(o.Album, "Padded");
  EXPECT_EQ(o.Vendor, "Lexavo");
  EXPECT_EQ(o.GetField("artist"), "Someone");

  // Without a nominal rate the bit rate comes from the bytes behind the headers:
  // a comment packet of 4,895 bytes makes the audio start at 5,000.
  std::string packet = "\x03vorbis" + LE32(6) + "Lexavo" + LE32(2) + LE32(10) + "TITLE=Song";
  const size_t padLen = 4895 - packet.size() - 4;
  packet += LE32(uint32_t(padLen)) + "PAD=" + std::string(padLen - 4, 'p');
  ASSERT_EQ(packet.size(), 4895u);
  o = ReadBytes(VorbisFile(0, 3000000, packet));
  EXPECT_EQ(o.AudioStart, 5000);
  EXPECT_EQ(o.GetBitRate(), 120);
  EXPECT_EQ(o.Title, "Song");

  // No "OggS" in the last 40,964 bytes: the duration from the nominal rate,
  // (size) x 16 / (nominal x channels).
  std::string noTail = Pages(VorbisId(44100, 2, 128000)) + Pages("\x03vorbis" + Comments({}));
  noTail.resize(100000, '\0');
  o = ReadBytes(noTail);
  EXPECT_EQ(o.LastGranule, 0);
  EXPECT_DOUBLE_EQ(o.GetDuration(), 100000.0 * 16 / (128000.0 * 2));
}

TEST(Ogg, OpusSpeexAndCountedPageBytes) {
  const std::string opusHead = "OpusHead" + std::string(1, '\1') + char(1) + LE16(312) + LE32(44100) + LE16(0) + '\0';
  std::string opus = Pages(opusHead) + Pages("OpusTags" + Comments({"TITLE=Opus"})) + LastPage(9600000);
  TMediaInfoOGG o = ReadBytes(opus);
  EXPECT_EQ(o.Codec, oggCodecOpus);
  EXPECT_DOUBLE_EQ(o.GetDuration(), 200);  // the pre-skip is not subtracted
  EXPECT_EQ(o.GetSampleRate(), 44100);
  EXPECT_EQ(o.GetChannels(), aicMono);
  EXPECT_EQ(o.Title, "Opus");

  std::string speexHead = "Speex   " + std::string(20, 'v') + LE32(1) + LE32(80) + LE32(16000) + LE32(1) + LE32(4) +
                          LE32(2) + std::string(28, '\0');
  ASSERT_EQ(speexHead.size(), 80u);
  const std::string speexHeaders = Pages(speexHead) + Pages(Comments({"TITLE=Speex"}));
  const std::string audio = Pages(std::string(1000, 'a')) + Pages(std::string(600, 'b'));
  const std::string speex = speexHeaders + audio + LastPage(3200000);
  o = ReadBytes(speex);
  EXPECT_EQ(o.Codec, oggCodecSpeex);
  EXPECT_DOUBLE_EQ(o.GetDuration(), 200);
  EXPECT_EQ(o.GetChannels(), aicStereo);
  EXPECT_EQ(o.Title, "Speex");
  EXPECT_EQ(o.AudioStart, int64_t(speexHeaders.size()));
  // From the stream size: (size - audio start) / 200 s / 125, rounded.
  EXPECT_EQ(o.GetBitRate(), RoundHalfEven32(double(audio.size() + 29) / 200 / 125));

  // Counting page data: 1,601 data bytes over 200 s.
  TMediaInfoOGG counted;
  counted.CountPageBytes = true;
  TMemoryReadStream s(speex + std::string(100000, '\0'));
  ASSERT_EQ(counted.ReadFromStream(s), 0);
  EXPECT_EQ(counted.GetBitRate(), 0);
  counted.ComputeDuration = false;
  ASSERT_EQ(counted.ReadFromStream(s), 0);
  EXPECT_EQ(counted.GetDuration(), 0);
  EXPECT_EQ(counted.BitRate, 0);

  // A zero duration gives a bit rate of 0.
  o = ReadBytes(Pages(opusHead) + Pages("OpusTags" + Comments({})));
  EXPECT_EQ(o.GetDuration(), 0);
  EXPECT_EQ(o.GetBitRate(), 0);
}

TEST(Ogg, TheoraPicture) {
  const std::string theora = "\x80theora" + std::string("\x03\x02\x01") + BE16(120) + BE16(68) + BE24(1920) +
                             BE24(1080) + char(0) + char(8) + BE32(25) + BE32(1) + std::string(12, '\0');
  ASSERT_EQ(theora.size(), 42u);
  // The Theora stream is the second of the file.
  const std::string file = Pages("\x01vorbis-ish", 0, 7) + Pages(theora, 0, 9) + LastPage(500);
  TMediaInfoOGG o = ReadBytes(file);
  EXPECT_EQ(o.Codec, oggCodecTheora);
  EXPECT_EQ(o.GetWidth(), 1920);
  EXPECT_EQ(o.GetHeight(), 1080);
  EXPECT_DOUBLE_EQ(o.GetFrameRate(), 25);
  EXPECT_EQ(o.GetDuration(), 0);
  EXPECT_EQ(o.GetChannels(), aicUnknown);
  EXPECT_EQ(o.GetSampleRate(), 0);
}

// One page: flags (2 first page of a stream, 1 continued packet), granule and
// serial; the data as the page's segments.
std::string Page(const std::string& data, int flags, uint64_t granule, uint32_t serial) {
  std::string lacing(data.size() / 255, char(255));
  lacing += char(data.size() % 255);
  return "OggS" + std::string(1, '\0') + char(flags) + LE64(granule) + LE32(serial) + LE32(0) + LE32(0) +
         char(lacing.size()) + lacing + data;
}

// Theora video and Vorbis audio in one file, each stream's first page before
// any other page, the comment packet split over two pages with a video page
// between them, and the video's pages up to the end.
TEST(Ogg, MultiplexedFileGivesItsAudioStreamAndPicture) {
  const std::string theora = "\x80theora" + std::string("\x03\x02\x01") + BE16(20) + BE16(15) + BE24(320) +
                             BE24(240) + char(0) + char(0) + BE32(30000) + BE32(1001) + std::string(12, '\0');
  const std::string tags = "\x03vorbis" + Comments({"TITLE=Muxed", "ARTIST=" + std::string(300, 'a')});
  for (bool audioFirst : {false, true}) {
    SCOPED_TRACE(audioFirst ? "audio first" : "video first");
    const std::string bos = audioFirst ? Page(VorbisId(44100, 2, 0), 2, 0, 70) + Page(theora, 2, 0, 90)
                                       : Page(theora, 2, 0, 90) + Page(VorbisId(44100, 2, 0), 2, 0, 70);
    const std::string audio = Page(std::string(5000, 'a'), 0, 220500, 70) + Page(std::string(5000, 'b'), 0, 441000, 70);
    const std::string file = bos + Page(tags.substr(0, 200), 0, ~0ull, 70) + Page("theora comments", 0, 0, 90) +
                             Page(tags.substr(200), 1, 0, 70) + Page(std::string(3000, 'v'), 0, 5000, 90) + audio +
                             Page(std::string(3000, 'w'), 0, ~0ull, 70) + Page(std::string(9000, 'v'), 0, 6001 << 6, 90);
    TMediaInfoOGG o = ReadBytes(file);
    EXPECT_EQ(o.Codec, oggCodecVorbis);
    EXPECT_EQ(o.GetSampleRate(), 44100);
    EXPECT_EQ(o.GetChannels(), aicStereo);
    EXPECT_EQ(o.Title, "Muxed");
    EXPECT_EQ(o.Artist, std::string(300, 'a'));
    // The audio stream's last page that ends a packet, though video pages follow.
    EXPECT_DOUBLE_EQ(o.GetDuration(), 10);
    // Without a nominal rate: the bytes of the audio pages behind the comments
    // alone, 13,000 over 10 s (with the video's 12,000 it would be 20 kbit/s).
    EXPECT_EQ(o.GetBitRate(), 10);
    EXPECT_EQ(o.GetWidth(), 320);
    EXPECT_EQ(o.GetHeight(), 240);
    EXPECT_NEAR(o.GetFrameRate(), 29.97, 0.01);
  }
  // Video alone with a stream of another codec: the picture, no audio values.
  TMediaInfoOGG v = ReadBytes(Page(theora, 2, 0, 90) + Page("\x7f" "FLAC-ish", 2, 0, 70) + Page("x", 0, 25, 90));
  EXPECT_EQ(v.Codec, oggCodecTheora);
  EXPECT_EQ(v.GetWidth(), 320);
  EXPECT_EQ(v.GetSampleRate(), 0);
  EXPECT_EQ(v.GetDuration(), 0);
}

TEST(Ogg, ID3PrefixAndForeignFiles) {
  const std::string ogg = Pages(VorbisId(22050, 1, 64000)) + Pages("\x03vorbis" + Comments({"TITLE=After ID3"})) +
                          LastPage(22050 * 3);
  // A tag of 2,048 bytes: 10 header bytes and a sync-safe size of 2,038.
  const std::string id3 = "ID3\x03" + std::string(2, '\0') + std::string("\x00\x00\x0F\x76", 4) + std::string(2038, '\0');
  ASSERT_EQ(id3.size(), 2048u);
  TMediaInfoOGG o = ReadBytes(id3 + ogg);
  EXPECT_EQ(o.ID3Size, 2048);
  EXPECT_EQ(o.GetSampleRate(), 22050);
  EXPECT_EQ(o.GetChannels(), aicMono);
  EXPECT_DOUBLE_EQ(o.GetDuration(), 3);
  EXPECT_EQ(o.Title, "After ID3");

  fitest::TTempDir dir;
  const std::string mp3 = dir.Write("a.mp3", "\xFF\xFB\x90\x64" + std::string(2000, '\0'));
  EXPECT_FALSE(o.ReadFromFile(mp3));
  EXPECT_FALSE(o.Valid);
  EXPECT_EQ(o.Title, "");
  TMemoryReadStream s("\xFF\xFB\x90\x64" + std::string(2000, '\0'));
  s.SetPosition(17);
  EXPECT_EQ(o.ReadFromStream(s), 65535);
  EXPECT_EQ(s.Position(), 17) << "the stream goes back";
  EXPECT_FALSE(o.ReadFromFile(dir.Path("missing.ogg")));
  {
    fitest::TOpenDenied denied;
    EXPECT_FALSE(o.ReadFromFile(dir.Write("denied.ogg", ogg)));
  }
  ASSERT_TRUE(o.ReadFromFile(dir.Write("ok.ogg", ogg)));
  EXPECT_EQ(o.FileName, dir.Path("ok.ogg"));
  EXPECT_TRUE(o.Valid);
  // Ogg pages of a codec the reader does not know (FLAC in Ogg as flac writes
  // it, or any other): not recognised.
  EXPECT_FALSE(o.ReadFromFile(std::string(LEXAVO_FIXTURES) + "/fileinfo/audio/ogg.oga"));
  EXPECT_FALSE(o.Valid);
  EXPECT_EQ(o.Codec, oggCodecNone);
  EXPECT_FALSE(o.ReadFromFile(dir.Write("other.ogg", Pages("\x7FOther" + std::string(40, 'x')) + Pages("more"))));
  EXPECT_FALSE(o.Valid);
}

TEST(Ogg, CommentsAcrossPagesAndPictures) {
  // A picture value of 46,416 bytes spreads the packet over several pages.
  const std::string picture = "METADATA_BLOCK_PICTURE=" + std::string(46416, 'Q');
  const std::string file = Pages(VorbisId(44100, 2, 0)) +
                           Pages("\x03vorbis" + Comments({"TITLE=One", picture, "GENRE=Jazz", "no equals sign"})) +
                           LastPage(44100);
  TMediaInfoOGG o = ReadBytes(file);
  ASSERT_EQ(o.Frames.size(), 3u);
  EXPECT_EQ(o.Frames[1]->Kind, 2);
  EXPECT_EQ(o.Frames[1]->Index, 1);
  {
    // Numbers written with a point, whatever the user's locale says.
    TNumberFormatScope dot('.', ",");
    EXPECT_EQ(o.GetField("metadata_block_picture"), "COVER ART BINARY 45.33 KB");
  }
  EXPECT_EQ(o.Genre, "Jazz");
  EXPECT_EQ(o.CommentCount, 4);
  EXPECT_EQ(o.AudioStart, int64_t(file.size()) - 29);
  {
    TNumberFormat fmt = GetNumberFormat();
    const TNumberFormat saved = fmt;
    fmt.DecimalSeparator = ',';
    SetNumberFormat(fmt);
    EXPECT_EQ(o.Frames[1]->GetValue(), "COVER ART BINARY 45,33 KB");
    SetNumberFormat(saved);
  }
}

TEST(Ogg, DamagedCommentPacketsEndQuickly) {
  const std::string head = Pages(VorbisId(44100, 2, 96000));
  const std::string garbage(5000, '\xFF');
  const std::string damaged[] = {
      // A count of 0xFFFFFFFF over two entries: both are kept, the walk ends with the stream.
      head + Pages("\x03vorbis" + Comments({"TITLE=A", "ARTIST=B"}, 0xFFFFFFFF)),
      // An entry length past the end of the stream, and a packet cut short.
      head + Pages("\x03vorbis" + Comments({"TITLE=A"}) + LE32(0xFFFFFFF0) + "ARTIST=B"),
      head + Pages("\x03vorbis" + LE32(0xFFFFFFFF)),
      // Pages of garbage after the packet: the appended "pages" still end.
      head + Pages("\x03vorbis" + Comments({"TITLE=A"}, 3)) + garbage};
  const std::string sound = head + Pages("\x03vorbis" + Comments({"TITLE=A", "ARTIST=B", "C=D"})) + garbage;
  std::vector<TMediaInfoOGG> got;
  // No longer than reading the packets without damage: no count is walked for what it says.
  // Each side reads its streams a thousand times, so that the work costs some tens of
  // milliseconds and not the milliseconds a busy machine may charge to any measure.
  constexpr int rounds = 1000;
  EXPECT_TRUE(CpuWithin(
      20,
      [&] {
        for (int round = 0; round < rounds; ++round) {
          got.clear();
          for (const std::string& d : damaged) got.push_back(ReadBytes(d));
        }
      },
      [&] {
        for (int round = 0; round < rounds; ++round)
          for (int i = 0; i < 4; ++i) ReadBytes(sound);
      }));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].Title, "A");
  EXPECT_EQ(got[0].Artist, "B");
  EXPECT_EQ(got[0].CommentCount, -1);
  EXPECT_EQ(got[1].Title, "A");
  EXPECT_EQ(got[1].Artist, "");
  EXPECT_EQ(got[2].Vendor, "");
  EXPECT_TRUE(got[2].Frames.empty());
  EXPECT_EQ(got[3].Title, "A");
}

TEST(Ogg, FilesOverTwoGiBKeepTheirSizes) {
  fitest::TTempDir dir;
  const std::string path = dir.Path("big.ogg");
  const int64_t size = 3LL << 30;
  {
    std::ofstream f(path, std::ios::binary);
    const std::string h = Pages(VorbisId(48000, 2, 0)) + Pages("\x03vorbis" + Comments({}));
    f.write(h.data(), std::streamsize(h.size()));
  }
  std::filesystem::resize_file(path, uint64_t(size - 29));
  {
    std::ofstream f(path, std::ios::binary | std::ios::app);
    const std::string last = LastPage(48000ull * 1000);
    f.write(last.data(), std::streamsize(last.size()));
  }
  TMediaInfoOGG o;
  ASSERT_TRUE(o.ReadFromFile(path));
  EXPECT_EQ(o.StreamSize32, size);
  EXPECT_DOUBLE_EQ(o.GetDuration(), 1000);
  EXPECT_EQ(o.GetBitRate(), RoundHalfEven32(double(size - o.AudioStart) / 1000 / 125));
  EXPECT_GT(o.GetBitRate(), 25000);
}

TEST(Ogg, FormatFileSize) {
  const struct {
    int64_t size;
    const char* text;
  } cases[] = {{0, "0 Byte"},           {1023, "1023 Byte"},        {1024, "1.00 KB"},
               {1572864, "1.50 MB"},    {46416, "45.33 KB"},        {1048575, "1024.00 KB"},
               {3LL << 30, "3.00 GB"},  {INT64_MAX, "8.00 EB"}};
  // Numbers written with a point, whatever the user's locale says.
  TNumberFormatScope dot('.', ",");
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

TEST(Ogg, LastGranuleSearchReadsTheTailOnce) {
  // "OggS" only at 40,964 bytes from the end (the farthest place searched) and
  // once more before that range (never reached).
  const std::string last = Pages("x", 777);
  std::string bytes = Pages("y", 5) + std::string(1000, '\0') + last;
  bytes += std::string(40964 - last.size(), '\0');
  fitest::TCountingStream s(bytes);
  EXPECT_EQ(ZelMediaInfoOGG::FindLastOggGranule(s), 777);
  EXPECT_LE(s.Reads, 2);
  fitest::TCountingStream none(std::string(100000, '\0') + Pages("z", 9) + std::string(40964, '\0'));
  EXPECT_EQ(ZelMediaInfoOGG::FindLastOggGranule(none), 0);
  fitest::TCountingStream tiny(std::string("Og"));
  EXPECT_EQ(ZelMediaInfoOGG::FindLastOggGranule(tiny), 0);
}
