/*
 * Builds MP4, M4A and HEIF-style files from box helpers, reads them with TMediaInfoMP4 and checks
 * what it reports. Most tests go through TRead, which writes the bytes, runs ReadFromFile and
 * keeps both the result and the reader. The brand in the ftyp box first decides acceptance and
 * media kind; the movie, track, image and tag boxes then refine it. Tables of malformed input show
 * which values survive a fault and that the walk through the boxes ends. The last test covers the
 * text helpers for audio values.
 */
#include "ZelMediaInfoMP4.h"

#include <gtest/gtest.h>

#include <climits>

#include "ImageTestFiles.h"
#include "Mp4TestFiles.h"
#include "ZelAudioInfoConsts.h"

using namespace imgtest;
using namespace mp4test;

namespace {

// An M4A of 250 s (44100 Hz stereo, 16 bits) with the given extra boxes in moov.
std::string M4a(const std::string& moovExtra = "", uint32_t mdatPayload = 0) {
  // The duration is 11025000 units at 44100 per second, which is 250 s. The track header has no
  // picture size and a volume of 0x0100, which marks it as audio.
  std::string f = Ftyp("M4A ") +
                  Box("moov", Mvhd(0, 44100, 11025000) +
                                  Trak(Tkhd(0, 0, 0, 0x0100), Stsd(AudioEntry(2, 16, 44100)) + Stsz(10767)) +
                                  moovExtra);
  // A payload of 0 leaves the mdat box out altogether, so the tests without media data see no such
  // box.
  if (mdatPayload) f += Box("mdat", Zeros(mdatPayload));
  return f + Pad();
}

// The member order matters: members are destroyed in reverse, so info, which keeps the file open
// after reading, goes before the folder that holds it.
struct TRead {
  TTempDir dir;
  TMediaInfoMP4 info;
  bool ok = false;
  explicit TRead(const std::string& bytes, bool metaData = true) {
    // Has to be set before the read, because it decides whether tags are collected during it.
    info.ReadMetaData = metaData;
    ok = info.ReadFromFile(dir.Write("a.mp4", bytes));
  }
};

}  // namespace

TEST(ZelMediaInfoMP4, AudioFileDurationLayoutAndBitrate) {
  TRead r(M4a("", 4000000));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.info.MajorBrand(), "M4A ");
  EXPECT_EQ(r.info.MediaKind(), 1);
  EXPECT_DOUBLE_EQ(r.info.DurationExact(), 250.0);
  EXPECT_EQ(r.info.Duration(), 250);
  EXPECT_EQ(r.info.AudioChannels(), aicStereo);
  EXPECT_EQ(r.info.AudioSampleRate(), 44100);
  EXPECT_EQ(r.info.AudioSampleCount(), 10767u);
  EXPECT_EQ(r.info.TrackKind(), 1);
  EXPECT_EQ(r.info.MediaDataSize(), 4000000u);
  // 4,000,000 bytes * 8 / 250 s = 128,000 bits per second.
  EXPECT_EQ(r.info.Bitrate(), 128);
  EXPECT_EQ(r.info.Width(), 0);
  EXPECT_TRUE(r.info.StreamOpen());  // kept open until the next Clear
  r.info.Clear();
  EXPECT_FALSE(r.info.StreamOpen());
}

TEST(ZelMediaInfoMP4, VideoFrameRateAndRotation) {
  // w and h are the expected size after rotation; the boxes themselves say 1920 x 1080 in each
  // case. The two versions choose the header layout, whose time fields are 32 bits wide in version
  // 0 and 64 in version 1.
  struct TCase { int mvhdVersion, tkhdVersion; bool rotTrack, rotMovie; int32_t w, h; };
  const TCase cases[] = {
      {0, 0, false, false, 1920, 1080}, {1, 1, false, false, 1920, 1080},
      {0, 0, true, false, 1080, 1920},  {1, 1, true, false, 1080, 1920},
      {0, 0, false, true, 1080, 1920},  {1, 0, false, true, 1080, 1920},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mvhdVersion << c.tkhdVersion << c.rotTrack << c.rotMovie);
    // 18000 / 600 gives 30 s, and 750 samples over 30 s give 25 frames per second. The rotation
    // may stand in the movie header or the track header; either one swaps width and height.
    TRead r(Ftyp("isom") +
            Box("moov", Mvhd(c.mvhdVersion, 600, 18000, c.rotMovie) +
                            Trak(Tkhd(c.tkhdVersion, 1920, 1080, 0, c.rotTrack),
                                 Stsd(VisualEntry("avc1", 1920, 1080, 72, 24)) + Stsz(750))) +
            Box("mdat", Zeros(1000)) + Pad());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.MediaKind(), 0);
    EXPECT_EQ(r.info.Duration(), 30);
    EXPECT_DOUBLE_EQ(r.info.VideoFramesPerSecond(), 25.0);
    EXPECT_EQ(r.info.VideoSampleCount(), 750u);
    EXPECT_EQ(r.info.Width(), c.w);
    EXPECT_EQ(r.info.Height(), c.h);
    EXPECT_EQ(r.info.Rotated(), c.rotTrack || c.rotMovie);
    EXPECT_EQ(r.info.Bitrate(), 0);  // 1000 bytes over 30 s rounds to 0 kb/s
  }
}

TEST(ZelMediaInfoMP4, SampleEntrySizeReplacesTrackHeaderSize) {
  TRead r(Ftyp("qt  ") + Box("moov", Mvhd(0, 1000, 5000) + Trak(Tkhd(0, 640, 480, 0),
                                                                  Stsd(VisualEntry("avc1", 1280, 720, 72, 24)))) +
          Pad());
  ASSERT_TRUE(r.ok);
  // The track header says 640 x 480, but the sample entry read after it takes precedence.
  EXPECT_EQ(r.info.Width(), 1280);
  EXPECT_EQ(r.info.Height(), 720);
}

TEST(ZelMediaInfoMP4, VideoBrandWithoutPictureBecomesAudio) {
  TRead r(Ftyp("mp42") + Box("moov", Mvhd(0, 1000, 61000) + Trak(Tkhd(0, 0, 0, 0x0100),
                                                                   Stsd(AudioEntry(1, 16, 48000)))) +
          Pad());
  ASSERT_TRUE(r.ok);
  // The brand mp42 alone gives kind 0, as the brand test shows. A sound track without any picture
  // size turns it into 1.
  EXPECT_EQ(r.info.MediaKind(), 1);
  EXPECT_EQ(r.info.Duration(), 61);
  EXPECT_EQ(r.info.AudioChannels(), aicMono);
  EXPECT_EQ(r.info.AudioSampleRate(), 48000);
}

TEST(ZelMediaInfoMP4, UnknownTrackKindTakesAudioFromMp4aEntry) {
  // No volume in the track header: the track kind is unknown until the
  // sample entry says "mp4a"; a sample size of 0 leaves the rate alone.
  TRead r(Ftyp("M4A ") + Box("moov", Trak(Tkhd(0, 0, 0, 0), Stsd(AudioEntry(6, 0, 44100)) + Stsz(99))) + Pad());
  ASSERT_TRUE(r.ok);
  // Kind 1 comes from the sample entry here, which also supplies the six channels.
  EXPECT_EQ(r.info.TrackKind(), 1);
  EXPECT_EQ(r.info.AudioChannels(), aicMultiChannel);
  // The entry does contain 44100, but with a sample size of 0 it is not taken over.
  EXPECT_EQ(r.info.AudioSampleRate(), 0);
  EXPECT_EQ(r.info.AudioSampleCount(), 99u);
}

TEST(ZelMediaInfoMP4, StillImageExtentsAndPixelDepth) {
  TRead r(Ftyp("heic") +
          HeicMeta(Ispe(4032, 3024) + Ispe(512, 384) + FullBox("pixi", 0, 0, Bytes({3, 8, 8, 8}))) + Pad());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.info.MediaKind(), 2);
  EXPECT_EQ(r.info.Width(), 4032);
  EXPECT_EQ(r.info.Height(), 3024);
  // Both extents are counted, although the smaller 512 x 384 doesn't change the reported size.
  EXPECT_EQ(r.info.ImageCount(), 2);
  // The pixi box lists a channel count and then the bits of each channel: 8 + 8 + 8 = 24.
  EXPECT_EQ(r.info.ColorDepth(), 24);
}

TEST(ZelMediaInfoMP4, LaterPixiReplacesEarlierAndExtentsReplaceAsPair) {
  // 100 x 5000 after 4000 x 3000: the height is larger, so both are replaced.
  TRead r(Ftyp("avif") + HeicMeta(FullBox("pixi", 0, 0, Bytes({3, 8, 8, 8})) + Ispe(4000, 3000) + Ispe(100, 5000) +
                                  FullBox("pixi", 0, 0, Bytes({1, 10}))) +
          Pad());
  ASSERT_TRUE(r.ok);
  // The width drops from 4000 to 100, because the pair is replaced together rather than by taking
  // the larger value on each axis.
  EXPECT_EQ(r.info.Width(), 100);
  EXPECT_EQ(r.info.Height(), 5000);
  // The later box has one channel of 10 bits; it replaces the earlier 24 instead of adding to it.
  EXPECT_EQ(r.info.ColorDepth(), 10);
}

TEST(ZelMediaInfoMP4, TagItems) {
  // The number in each item is its data type: 1 for text, 0 for binary. The unknown name xyz is
  // there to be skipped without disturbing its neighbours.
  const std::string items = Item(kCopy + "nam", 1, "Title \xC3\xA4") + Item(kCopy + "ART", 1, "Artist") +
                            Item(kCopy + "alb", 1, "Album") + Item(kCopy + "day", 1, "2021") +
                            Item(kCopy + "cmt", 1, "Note") + Item(kCopy + "xyz", 1, "ignored") +
                            Item("trkn", 0, Trkn(3, 12)) + Item("disk", 0, Trkn(1, 0)) +
                            Item("gnre", 0, BE16(18));
  TRead r(M4a(TagMeta(items)));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.info.Title(), "Title \xC3\xA4");
  EXPECT_EQ(r.info.Artist(), "Artist");
  EXPECT_EQ(r.info.Album(), "Album");
  EXPECT_EQ(r.info.Year(), "2021");
  EXPECT_EQ(r.info.Comment(), "Note");
  EXPECT_EQ(r.info.Track(), "3/12");
  // A total of 0 is left out, so disc 1 of 0 becomes "1" and not "1/0".
  EXPECT_EQ(r.info.DiscNumber(), "1");
  EXPECT_EQ(r.info.Genre(), "Rock");
  EXPECT_EQ(TrackNumberFromStr(r.info.Track(), true), "3");

  // The same bytes with metadata switched off: the tags stay empty while the duration is still
  // read.
  TRead off(M4a(TagMeta(items)), false);
  ASSERT_TRUE(off.ok);
  EXPECT_EQ(off.info.Title(), "");
  EXPECT_EQ(off.info.Track(), "");
  EXPECT_EQ(off.info.Duration(), 250);
}

TEST(ZelMediaInfoMP4, TrackAndGenreNumbers) {
  // Each case holds a single tag item, so an empty expected text also shows that the item didn't
  // spill into the other field.
  struct TCase { std::string item; std::string track, genre; };
  const TCase cases[] = {
      {Item("trkn", 0, Trkn(3, 12)), "3/12", ""},
      {Item("trkn", 0, Trkn(3, 0)), "3", ""},
      {Item("gnre", 0, BE16(18)), "", "Rock"},
      {Item("gnre", 0, BE16(1)), "", "Blues"},
      {Item("gnre", 0, BE16(80)), "", "Hard Rock"},
      {Item("gnre", 0, BE16(0)), "", ""},
      {Item("gnre", 0, BE16(81)), "", ""},
      {Item(kCopy + "gen", 1, "Ambient Dub"), "", "Ambient Dub"},
      {Item("trkn", 7, Trkn(3, 12)), "", ""},  // neither text nor binary
  };
  for (const auto& c : cases) {
    TRead r(M4a(TagMeta(c.item)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.Track(), c.track);
    EXPECT_EQ(r.info.Genre(), c.genre);
    // Taking the number out of an empty track text must give an empty text too.
    EXPECT_EQ(TrackNumberFromStr(r.info.Track(), true), c.track.empty() ? "" : "3");
  }
}

TEST(ZelMediaInfoMP4, GenreNumberToStr) {
  EXPECT_EQ(TMediaInfoMP4::GenreNumberToStr(1), "Blues");
  EXPECT_EQ(TMediaInfoMP4::GenreNumberToStr(18), "Rock");
  EXPECT_EQ(TMediaInfoMP4::GenreNumberToStr(41), "AlternRock");
  EXPECT_EQ(TMediaInfoMP4::GenreNumberToStr(80), "Hard Rock");
  // Numbering starts at 1, so 0 and 81 are the nearest values outside. The integer limits catch
  // arithmetic done before the range is checked.
  for (int g : {0, 81, -1, INT_MAX, INT_MIN}) EXPECT_EQ(TMediaInfoMP4::GenreNumberToStr(g), "") << g;
  for (int g = 1; g <= 80; ++g) EXPECT_FALSE(TMediaInfoMP4::GenreNumberToStr(g).empty()) << g;
}

TEST(ZelMediaInfoMP4, BrandDecidesAcceptanceAndKind) {
  struct TCase { const char* brand; bool ok; int32_t kind; };
  // Variants such as M4VH, M4AX and 3G2A show that some brands match by their beginning and
  // regardless of case. M4B and M4P are refused all the same, so "M4" alone is not enough. Kind 3
  // stands for a file that was not accepted.
  const TCase cases[] = {
      {"qt  ", true, 0}, {"mp4v", true, 0}, {"mp42", true, 0}, {"MSNV", true, 0}, {"M4V ", true, 0},
      {"dash", true, 1}, {"M4A ", true, 1}, {"msf1", true, 2}, {"mif1", true, 2}, {"hevc", true, 2},
      {"heim", true, 2}, {"heic", true, 2}, {"crx ", true, 2}, {"avif", true, 2}, {"mp41", true, 0},
      {"iso6", true, 0}, {"M4VH", true, 0}, {"M4AX", true, 1}, {"qtxx", true, 0}, {"3gp5", true, 0},
      {"3G2A", true, 0}, {"M4B ", false, 3}, {"M4P ", false, 3}, {"abcd", false, 3}, {"heif", false, 3},
  };
  for (const auto& c : cases) {
    // There is no moov box, so acceptance and kind rest on the brand alone.
    TRead r(Ftyp(c.brand) + Pad());
    EXPECT_EQ(r.ok, c.ok) << c.brand;
    EXPECT_EQ(r.info.MediaKind(), c.kind) << c.brand;
    // The brand is kept even when the file is refused, so a caller can still show it.
    EXPECT_EQ(r.info.MajorBrand(), c.brand);
    EXPECT_EQ(r.info.Opened(), c.ok);
  }
}

TEST(ZelMediaInfoMP4, RejectedFiles) {
  TTempDir d;
  TMediaInfoMP4 info;
  // The cut leaves 23 bytes, too few for the reader even though the file starts with a proper ftyp
  // box.
  EXPECT_FALSE(info.ReadFromFile(d.Write("short.mp4", Ftyp("isom").substr(0, 23))));
  EXPECT_FALSE(info.ReadFromFile(d.Write("noftyp.mp4", Box("moov", Zeros(40)))));
  EXPECT_TRUE(info.StreamOpen());  // a rejected file stays open until the next Clear
  EXPECT_FALSE(info.ReadFromFile((d.path / "missing.mp4").string()));
  // The failed call has closed the file left open by the previous one, so a new read clears the
  // old state before it tries to open anything.
  EXPECT_FALSE(info.StreamOpen());
  EXPECT_FALSE(info.ReadFromFile(d.path.string()));  // a folder
  EXPECT_FALSE(info.ReadFromFile(""));
}

TEST(ZelMediaInfoMP4, ClearKeepsCallerSettingsAndRereadStartsClean) {
  TTempDir d;
  TMediaInfoMP4 info;
  EXPECT_TRUE(info.ReadMetaData);
  EXPECT_EQ(info.Tag, 0);
  EXPECT_EQ(info.AudioChannels(), aicUnknown);
  // Set before two reads in a row, to show that Tag belongs to the caller and is not part of what
  // a read resets.
  info.Tag = 7;
  info.ReadMetaData = true;
  ASSERT_TRUE(info.ReadFromFile(d.Write("a.m4a", M4a(TagMeta(Item(kCopy + "nam", 1, "T")), 1000))));
  EXPECT_EQ(info.Title(), "T");
  // The second file has no tags, movie header or media data, so whatever the first read left
  // behind would show in the checks below.
  ASSERT_TRUE(info.ReadFromFile(d.Write("b.heic", Ftyp("heic") + HeicMeta(Ispe(10, 20)) + Pad())));
  EXPECT_EQ(info.Title(), "");
  EXPECT_EQ(info.Duration(), 0);
  EXPECT_EQ(info.AudioChannels(), aicUnknown);
  EXPECT_EQ(info.MediaDataSize(), 0u);
  EXPECT_EQ(info.Width(), 10);
  // Without a track the kind must return to 3, the unknown value, rather than keep the 1 from the
  // first file.
  EXPECT_EQ(info.TrackKind(), 3);
  EXPECT_EQ(info.Tag, 7);
  EXPECT_TRUE(info.ReadMetaData);
}

TEST(ZelMediaInfoMP4, ChildWalkRunsOnPastItsParent) {
  // A track placed after moov at the top level is still met by the walk of
  // moov's children; the mdat met there is not counted twice.
  TRead r(Ftyp("mp42") + Box("moov", Mvhd(0, 10, 100)) + Box("mdat", Zeros(992)) + Box("trak", Tkhd(0, 320, 240, 0)) +
          Pad());
  ASSERT_TRUE(r.ok);
  // The size comes from the track outside moov. A walk limited to the parent's own bytes would
  // miss it.
  EXPECT_EQ(r.info.Width(), 320);
  EXPECT_EQ(r.info.Height(), 240);
  // Two walks pass this mdat, the one over moov's children and the one at the top level; a double
  // count would give 1984.
  EXPECT_EQ(r.info.MediaDataSize(), 992u);
}

// Malformed box structures: each read must end (no hang, no wrap) with the
// values of the boxes before the fault.
TEST(ZelMediaInfoMP4, MalformedBoxSizes) {
  // A valid movie header of 10 s. Placed before or after the fault in the cases below, it tells by
  // the duration whether the walk got that far.
  const std::string mv = Box("moov", Mvhd(0, 1, 10));
  struct TCase {
    const char* name;
    std::string body;
    // 10 means that the valid header was reached, 0 that the walk stopped before it or the header
    // was unusable; a duration too large for 32 bits is clamped to INT32_MAX.
    int32_t duration;
    // The declared box size less 8, even when it runs past the end of the file. For a 64-bit size
    // also only 8 is taken off: 16 + 1250 gives 1258.
    uint64_t mediaData;
    // In kb/s, rounded: 1258 bytes * 8 / 10 s is about 1006 bits per second, so 1. The 4 GB case
    // gives 3435974, and larger results are clamped to INT32_MAX.
    int32_t bitrate;
  };
  // A faulty box at the top level ends the walk, so valid boxes after it are not seen. A faulty
  // child inside moov ends just the inner walk, and the header after moov still gives 10.
  const TCase cases[] = {
      {"size 0 runs to the end", mv + BE32(0) + "mdat" + Zeros(100), 10, 100 + Pad().size(), 0},
      {"size 0 first", BE32(0) + "free" + Zeros(40) + mv, 0, 0, 0},
      {"size below 8", BE32(5) + "free" + Zeros(40) + mv, 0, 0, 0},
      {"size past the end", mv + BE32(0x7FFFFFF0) + "free" + Zeros(40) + mv + Box("mdat", Zeros(50)), 10, 0, 0},
      {"mdat past the end", mv + BE32(0xFFFFFFFF) + "mdat" + Zeros(40), 10, 0xFFFFFFFFull - 8, 3435974},
      {"64-bit size 0", BE32(1) + "free" + BE64(0) + Zeros(40) + mv, 0, 0, 0},
      {"64-bit size 8", BE32(1) + "free" + BE64(8) + Zeros(40) + mv, 0, 0, 0},
      {"64-bit size huge", BE32(1) + "free" + BE64(0xFFFFFFFFFFFFFFF0ull) + Zeros(40) + mv, 0, 0, 0},
      {"64-bit mdat huge", mv + BE32(1) + "mdat" + BE64(0xFFFFFFFFFFFFFFFFull) + Zeros(40), 10,
       0xFFFFFFFFFFFFFFF7ull, INT32_MAX},
      {"64-bit mdat", mv + BE32(1) + "mdat" + BE64(16 + 1250) + Zeros(1250), 10, 1258, 1},
      {"64-bit moov", BE32(1) + "moov" + BE64(16 + Mvhd(0, 1, 7).size()) + Mvhd(0, 1, 7), 7, 0, 0},
      {"child of size 0", Box("moov", BE32(0) + "free" + Zeros(30)) + mv, 10, 0, 0},
      {"child past its parent", Box("moov", BE32(5000) + "free" + Zeros(30)) + mv, 10, 0, 0},
      {"truncated movie header", Box("moov", FullBox("mvhd", 0, 0, Zeros(8) + BE32(1) + BE32(9))), 0, 0, 0},
      {"movie header version 2", Box("moov", FullBox("mvhd", 2, 0, Zeros(8) + BE32(1) + BE32(9) + Zeros(90))), 0,
       0, 0},
      {"zero timescale", Box("moov", Mvhd(0, 0, 10)), 0, 0, 0},
      {"huge duration", Box("moov", Mvhd(1, 1, 0xFFFFFFFFFFFFFFFFull)), INT32_MAX, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRead r(Ftyp("mp42") + c.body + Pad());
    // The read still succeeds in each case, since the brand is valid and broken boxes later on
    // don't make the file fail.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.Duration(), c.duration);
    EXPECT_EQ(r.info.MediaDataSize(), c.mediaData);
    EXPECT_EQ(r.info.Bitrate(), c.bitrate);
  }
}

TEST(ZelMediaInfoMP4, MalformedTagItems) {
  const std::string title = Item(kCopy + "nam", 1, "Title");
  const std::string album = Item(kCopy + "alb", 1, "Album");
  // title stands before the fault in most cases and album after it, so an empty album shows that
  // the walk stopped there.
  struct TCase {
    const char* name;
    std::string meta;
    std::string title, album;
  };
  // An item needs at least 24 bytes: 8 for its own header and 16 for the header of the data box
  // inside. Smaller sizes end the list, as do sizes past the end. A trkn item with no data is
  // large enough, so it is skipped and the album after it is still found.
  const TCase cases[] = {
      {"item size 0", TagMeta(title + BE32(0) + "trkn" + Zeros(30) + album), "Title", ""},
      {"item size below 24", TagMeta(title + BE32(20) + "trkn" + Zeros(30) + album), "Title", ""},
      {"item past the end", TagMeta(title + BE32(0x7FFFFFFF) + kCopy + "alb" + Zeros(30)), "Title", ""},
      {"list larger than the file", Box("udta", FullBox("meta", 0, 0, Hdlr() + BE32(0xFFFFFF00) + "ilst" + title)),
       "Title", ""},
      {"handler size past the end", Box("udta", FullBox("meta", 0, 0, BE32(0xFFFFFFF0) + "hdlr" + title)), "", ""},
      {"no item list", Box("udta", FullBox("meta", 0, 0, Hdlr() + Box("free", title))), "", ""},
      {"items after the list", TagMeta(title) + album, "Title", ""},
      {"empty list", TagMeta("") + album, "", ""},
      {"empty text", TagMeta(Item(kCopy + "nam", 1, "")), "", ""},
      {"short binary item", TagMeta(Item("trkn", 0, "") + album), "", "Album"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRead r(M4a(c.meta));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.Title(), c.title);
    EXPECT_EQ(r.info.Album(), c.album);
    // A broken tag list must not harm the movie header read before it.
    EXPECT_EQ(r.info.Duration(), 250);
  }
}

TEST(ZelMediaInfoMP4, LongTagTextIsCapped) {
  // 5000 bytes over the limit, so the cut falls inside the text.
  const std::string text(TMediaInfoMP4::kMaxTagTextBytes + 5000, 'x');
  TRead r(M4a(TagMeta(Item(kCopy + "cmt", 1, text) + Item(kCopy + "nam", 1, "after"))));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.info.Comment().size(), size_t(TMediaInfoMP4::kMaxTagTextBytes));
  // The next item is found by the declared size of the long one, not by the number of bytes kept.
  // Otherwise the walk would land among the x characters.
  EXPECT_EQ(r.info.Title(), "after");
}

TEST(ZelMediaInfoMP4, LargeCountsClamp) {
  // 0x80000000 is one more than INT32_MAX, the smallest value that would turn negative. The image
  // count can only get this high through the sample count in stsz, since there are two extents.
  // The second ispe comes after it on purpose: adding one more must not wrap the clamped count.
  TRead r(Ftyp("heic") + HeicMeta(Ispe(0xFFFFFFFF, 0x80000000)) +
          Box("moov", Trak(Tkhd(0, 0, 0, 0), Stsz(0xFFFFFFFF))) + HeicMeta(Ispe(1, 1)) +
          FullBox("pixi", 0, 0, Bytes({255})) + Pad());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.info.Width(), INT32_MAX);
  EXPECT_EQ(r.info.Height(), INT32_MAX);
  EXPECT_EQ(r.info.ImageCount(), INT32_MAX);
}

TEST(ZelMediaInfoMP4, PixelInfoAtTheEndOfTheFile) {
  // A pixi whose channel count reaches past the end of the file: the missing
  // bytes count as zero.
  const std::string f = Ftyp("heic") + FullBox("meta", 0, 0, Box("iprp", Box("ipco", BE32(60) + "pixi" +
                                                                                   BE32(0) + Bytes({200, 8, 8}))));
  // The box promises 200 channels but supplies two depths of 8. The 24 zeros and the bytes missing
  // after them add nothing, so the sum stays 16.
  TRead r(f + Zeros(24));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.info.ColorDepth(), 16);
}

TEST(ZelMediaInfoMP4, ManyTinyNestedBoxesEndWithinTheHeaderBudget) {
  // Every box starts a walk of its own that runs to the end of the file;
  // without a budget this would take hours.
  std::string f = Ftyp("mp42");
  // Container types, chosen so that an empty box of 8 bytes still starts a search for children.
  const char* types[] = {"moov", "trak", "mdia", "minf", "stbl", "udta"};
  for (int i = 0; i < 60000; ++i) f += BE32(8) + types[i % 6];
  // A valid header at the very end. Its duration is not checked below, because the budget may be
  // used up before the walk gets here.
  f += Box("moov", Mvhd(0, 1, 5)) + Pad();
  TRead r(f);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.info.MediaKind(), 0);
}

TEST(ZelAudioInfoConsts, Texts) {
  EXPECT_EQ(AudioChannelsToStr(aicMono), "Mono");
  EXPECT_EQ(AudioChannelsToStr(aicStereo), "Stereo");
  EXPECT_EQ(AudioChannelsToStr(aicMultiChannel), "MultiChannel");
  EXPECT_EQ(AudioChannelsToStr(aicUnknown), "Unknown");
  struct TCh { int32_t n; TAudioInfoChannels c; };
  // Zero is the one count that maps to unknown; negative counts fall through to multichannel like
  // those above 2.
  for (const TCh& c : {TCh{0, aicUnknown}, TCh{1, aicMono}, TCh{2, aicStereo}, TCh{3, aicMultiChannel},
                       TCh{6, aicMultiChannel}, TCh{-1, aicMultiChannel}, TCh{INT_MIN, aicMultiChannel}})
    EXPECT_EQ(ChannelCountToAudioInfoChannels(c.n), c.c) << c.n;
  EXPECT_EQ(BitRateToStr(128, true), "128 kb/s");
  EXPECT_EQ(BitRateToStr(128, false), "128");
  // Negative rates are printed as they are, with no clamping to 0.
  EXPECT_EQ(BitRateToStr(-5, true), "-5 kb/s");
  EXPECT_EQ(SampleRateToStr(44100, false), "44100");
  EXPECT_EQ(SampleRateToStr(44100, true), "44100 Hz");
  EXPECT_EQ(TrackNumberFromStr("3/12", true), "3");
  EXPECT_EQ(TrackNumberFromStr("3", true), "3");
  EXPECT_EQ(TrackNumberFromStr("", true), "");
  // The first run of digits is taken as text, so the leading zero stays and the later 9 is
  // ignored.
  EXPECT_EQ(TrackNumberFromStr("Track 07 of 9", true), "07");
  EXPECT_EQ(TrackNumberFromStr("none", true), "");
  // With false the text comes back unchanged, total included.
  EXPECT_EQ(TrackNumberFromStr("3/12", false), "3/12");
}
