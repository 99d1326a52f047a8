/*
 * Checks the reading of ID3v1 blocks, ID3v2 tags and MPEG audio frames against inputs built byte
 * by byte in memory. Tags are built from the inside out: text goes into Frame, frames go into Tag,
 * and ReadTag parses the bytes and checks the status. For audio, MpegHeader packs four header
 * bytes and MpegFrame fills them up to a whole frame, so that joined frames form a stream the
 * search can follow. Several tests read repeatedly into one object, so a read has to replace what
 * the last one left. Counting streams bound the number of reads, and failing streams provoke the
 * error status.
 */
#include "ZelAudioInfoMP3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FileInfoTestUtil.h"

using namespace fitest;

namespace {

std::string BE32(uint32_t v) { return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)}; }
// Seven bits go into each byte, high group first, so the top bit stays clear: 1000 = 7 * 128 + 104
// becomes 00 00 07 68. Values of 2^28 and above lose their upper bits.
std::string SyncSafe(uint32_t v) {
  return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
}
// A literal with its zero bytes.
template <size_t N>
std::string S(const char (&a)[N]) {
  // The length is given because construction from a plain pointer would stop at the first zero. N
  // counts the literal's terminator, hence N - 1: S("ID3\x03\x00") has 5 bytes.
  return std::string(a, N - 1);
}
// Takes ints so that values above 127 can be listed without a narrowing error; each is cut to its
// low eight bits.
std::string Bytes(std::initializer_list<int> b) {
  std::string r;
  for (int v : b) r += char(v);
  return r;
}

// An ID3v2 frame of version 2, 3 or 4.
std::string Frame(int version, const std::string& id, const std::string& data) {
  // Version 2 has a six-byte frame header: a three-character id and a three-byte size, with no
  // flags. The caller must pass an id of the length that suits the version.
  if (version == 2) {
    const uint32_t n = uint32_t(data.size());
    return id + char(n >> 16) + char((n >> 8) & 0xFF) + char(n & 0xFF) + data;
  }
  // Ten header bytes: id, size and two zero flag bytes. Only version 4 has a syncsafe size, so 201
  // data bytes are written as 00 00 01 49 there, but as 00 00 00 C9 in version 3.
  return id + (version == 4 ? SyncSafe(uint32_t(data.size())) : BE32(uint32_t(data.size()))) + std::string(2, '\0') +
         data;
}
// The size field counts frames and padding but not the ten header bytes, which is why tests expect
// Size to be 10 larger. The zero after the version is the revision byte.
std::string Tag(int version, const std::string& frames, size_t padding = 0, int flags = 0) {
  return "ID3" + std::string(1, char(version)) + '\0' + char(flags) + SyncSafe(uint32_t(frames.size() + padding)) +
         frames + std::string(padding, '\0');
}

// Uses EXPECT_EQ because the ASSERT macros return without a value and so don't compile in a
// function that returns one. After an unexpected status the caller still gets the tag and its own
// checks run.
TID3v2Tag ReadTag(const std::string& bytes, int32_t expected = id3OK) {
  TID3v2Tag t;
  TMemoryReadStream s(bytes);
  EXPECT_EQ(t.ReadFromStream(s), expected);
  return t;
}

}  // namespace

TEST(ID3v1, BlockFields) {
  // The parts add up to the 128 bytes of the block: title at 3, artist at 33, album at 63, year at
  // 93, comment at 97, a zero at 125, track at 126 and genre at 127. The replacements further down
  // rely on these offsets.
  std::string block = "TAG" + std::string("Title") + std::string(25, '\0') + std::string(30, 'a') +
                      std::string(30, 'b') + "1999" + std::string(28, 'c') + '\0' + char(7) + char(17);
  TID3v1Tag t;
  // The 500 bytes in front show that the block is looked for at the end of the stream, not at its
  // start.
  TMemoryReadStream s(std::string(500, 'x') + block);
  ASSERT_EQ(t.ReadFromStream(s), id3OK);
  EXPECT_TRUE(t.Exists);
  EXPECT_TRUE(t.IsVersion11);
  EXPECT_EQ(t.Title, std::string("Title") + std::string(25, '\0')) << "raw bytes";
  // The comment keeps its 30 bytes in version 1.1 too: the places of the zero marker and the track
  // number are filled with zeros.
  EXPECT_EQ(t.Comment, std::string(28, 'c') + std::string(2, '\0'));
  EXPECT_EQ(t.Track, 7);
  EXPECT_EQ(t.GetTrackText(), "7");
  EXPECT_EQ(t.Year, "1999");
  EXPECT_EQ(t.GetGenre(), "Rock");
  // Byte 125 and 126 zero: ID3v1.0 with the 30 comment bytes.
  block[126] = 0;
  // The year is trimmed, unlike the title: the trailing space and the control byte go and "99"
  // remains.
  block.replace(93, 4, "99 \x01");
  TMemoryReadStream s10(block);
  ASSERT_EQ(t.ReadFromStream(s10), id3OK);
  EXPECT_FALSE(t.IsVersion11);
  EXPECT_EQ(t.Track, 0);
  EXPECT_EQ(t.Comment, std::string(28, 'c') + std::string(2, '\0'));
  EXPECT_EQ(t.Year, "99");
  for (auto [id, name] : std::initializer_list<std::pair<int, const char*>>{
           {0, "Blues"}, {12, ""}, {79, "Hard Rock"}, {92, "Progessive Rock"}, {125, "Dance Hall"}, {126, ""},
           {255, ""}}) {
    t.GenreID = uint8_t(id);
    EXPECT_EQ(t.GetGenre(), name) << id;
  }
  // Latin-1 texts become UTF-8; texts already in UTF-8 stay as they are.
  std::string latin = block;
  // Each replacement keeps the block at 128 bytes, since five bytes replace "Title" and the others
  // overwrite equal lengths. Title and comment hold bytes that are not valid UTF-8, the artist
  // holds valid UTF-8, so one block shows that the choice is made for each text separately.
  latin.replace(3, 5, "Caf\xE9 ");
  latin.replace(33, 12, "Caf\xC3\xA9 cr\xC3\xA8me");
  latin.replace(97, 4, "\xC0 la");
  TMemoryReadStream ls(latin);
  ASSERT_EQ(t.ReadFromStream(ls), id3OK);
  EXPECT_EQ(t.Title, "Caf\xC3\xA9 " + std::string(25, '\0'));
  EXPECT_EQ(t.Artist.substr(0, 12), "Caf\xC3\xA9 cr\xC3\xA8me");
  // The byte C0 grows to the two bytes C3 80, so the four bytes written are compared as five.
  EXPECT_EQ(t.Comment.substr(0, 5), "\xC3\x80 la");
  // No tag, short streams.
  TMemoryReadStream none(std::string(200, 'x')), shortOne(std::string(100, 'x'));
  // 200 bytes can hold a block but have no "TAG"; 100 bytes are fewer than the 128 needed, which
  // gives another status. t still held genre 17 from the last read, so the empty genre shows that
  // nothing stale is left.
  EXPECT_EQ(t.ReadFromStream(none), id3NoTag);
  EXPECT_EQ(t.GetGenre(), "");
  EXPECT_EQ(t.GetTrackText(), "0");
  EXPECT_EQ(t.ReadFromStream(shortOne), id3ShortRead);
  TFailingStream failing(block, 10);
  EXPECT_EQ(t.ReadFromStream(failing), id3Failed);
}

TEST(ID3v2, HeaderFlagsAndSizes) {
  // One row per header. Size is the ten header bytes plus the stored 1000, and ten more for a
  // version 4 footer: 1020. The same flag byte F0 gives different results by version: version 3
  // reports three flags and no footer, version 2 only unsynchronisation. A framesStart of -1 means
  // that the position is not checked.
  struct {
    std::string bytes;
    int32_t status, size;
    bool footer, extended, experimental, unsync;
    int64_t framesStart;
  } const cases[] = {
      {S("ID3\x04\x00\x10") + SyncSafe(1000), id3OK, 1020, true, false, false, false, 10},
      {S("ID3\x03\x00\xF0") + SyncSafe(1000), id3OK, 1010, false, true, true, true, 20},  // ext size 6: 4 + 6
      {S("ID3\x04\x00\x40") + SyncSafe(1000), id3OK, 1010, false, true, false, false, 16},  // ext size 6 in all
      {S("ID3\x02\x00\xF0") + SyncSafe(1000), id3OK, 1010, false, false, false, true, 10},
      {S("ID3\x05\x00\x00") + SyncSafe(1000), id3UnknownVersion, 0, false, false, false, false, -1},
      {S("ID4\x03\x00\x00") + SyncSafe(1000), id3NoTag, 0, false, false, false, false, -1},
      {S("ID3\x03\x00"), id3ShortRead, 0, false, false, false, false, -1},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    // In version 3 the size 6 leaves out its own four bytes, so frames start at 10 + 4 + 6 = 20.
    // Only two of those six bytes are added here; the rest come from the zeros appended next. In
    // version 4 the 6 covers everything, which gives 16.
    if (c.extended) bytes += (bytes[3] == 4 ? SyncSafe(6) : BE32(6)) + std::string(2, '\0');
    // The short row has to stay at five bytes, or it would no longer end inside the ten-byte
    // header.
    if (c.status != id3ShortRead) bytes += std::string(40, '\0');
    TID3v2Tag t;
    TMemoryReadStream s(bytes);
    ASSERT_EQ(t.ReadHeader(s), c.status) << testing::PrintToString(c.bytes);
    EXPECT_EQ(t.Size, c.size);
    EXPECT_EQ(t.Exists, c.status == id3OK);
    EXPECT_EQ(t.HasFooter, c.footer);
    EXPECT_EQ(t.ExtendedHeader, c.extended);
    EXPECT_EQ(t.Experimental, c.experimental);
    EXPECT_EQ(t.Unsynchronisation, c.unsync);
    if (c.framesStart >= 0) {
      EXPECT_EQ(s.Position(), c.framesStart);
    }
  }
  EXPECT_EQ(SyncSafeToInt(reinterpret_cast<const uint8_t*>(S("\xFF\x00\x00\x01").data())), (255 << 21) | 1) << "not masked";
  // Byte 125 is zero here as in version 1.1, but there is neither a "TAG" nor a track number.
  const TByteArr block(128, 0);
  EXPECT_FALSE(IsID3v11(block.data()));
  // An empty id passes, so this check alone can't tell a caller that an id is missing.
  EXPECT_TRUE(IsValidFrameID(""));
  EXPECT_TRUE(IsValidFrameID("TIT2"));
  EXPECT_FALSE(IsValidFrameID("tit2"));
  EXPECT_FALSE(IsValidFrameID(std::string("\0IT", 3)));
}

TEST(ID3v2, FrameWalkAndPadding) {
  // "\x00" and "Art" are separate literals because A is a hex digit and would be read as part of
  // the escape. The same split is used before digits and other such letters below.
  const std::string frames = Frame(3, "TIT2", "\x03One") + Frame(3, "TPE1", S("\x00" "Art")) + Frame(3, "TIT2", "\x03Two");
  TID3v2Tag t = ReadTag(Tag(3, frames, 100) + "audio");
  ASSERT_EQ(t.Frames.size(), 3u);
  EXPECT_TRUE(t.EndsInPadding);
  EXPECT_EQ(t.PaddingSize, 100);
  EXPECT_EQ(t.Size, int32_t(10 + frames.size() + 100));
  EXPECT_EQ(t.GetTitle(), "Two") << "the last frame counts";
  EXPECT_EQ(t.GetArtist(), "Art");
  EXPECT_EQ(t.Frames[1].Header.size(), 10u);
  // Without padding the walk ends at the tag's end.
  t = ReadTag(Tag(3, frames) + "\xFF\xFB audio");
  // The bytes behind the tag are audio, so they must be neither counted as padding nor read as a
  // frame.
  EXPECT_FALSE(t.EndsInPadding);
  EXPECT_EQ(t.PaddingSize, 0);
  // Version 2.2 frames by hand, 2.4 with syncsafe sizes.
  t = ReadTag(Tag(2, Frame(2, "TT2", S("\x00Old")) + Frame(2, "TP1", S("\x00Who")) + Frame(2, "TCO", S("\x00(17)")) +
                        Frame(2, "TPA", S("\x00" "1/2")) + Frame(2, "TYE", S("\x00" "1987"))));
  EXPECT_EQ(t.GetTitle(), "Old");
  EXPECT_EQ(t.GetArtist(), "Who");
  EXPECT_EQ(t.GetGenre(), "Rock");
  EXPECT_EQ(t.GetDisc(), "1/2");
  EXPECT_EQ(t.GetYear(), "1987");
  // One logical field maps to a different id in each version: the year is TYE in 2.2, while the
  // 2.4 tag below supplies it in TDRC.
  EXPECT_EQ(t.FrameIDOf(id3Year), "TYE");
  t = ReadTag(Tag(4, Frame(4, "TDRC", "\x03" "2004") + Frame(4, "TIT2", "\x03" + std::string(200, 'x'))));
  EXPECT_EQ(t.GetYear(), "2004");
  EXPECT_EQ(t.GetTitle(), std::string(200, 'x'));
  // 200 characters and the encoding byte. The size is above 127 on purpose: its syncsafe bytes 00
  // 00 01 49 would give 329 if they were read as a plain number.
  EXPECT_EQ(t.Frames[1].Size, 201);
  // A frame running past the end of the stream: status 6, earlier frames stay,
  // nothing larger than the stream is allocated.
  std::string cut = Tag(3, Frame(3, "TIT2", "\x03Kept") + "TPE1" + BE32(0x7FFFFFF0) + std::string(2, '\0') + "x");
  t = ReadTag(cut, id3ShortRead);
  EXPECT_TRUE(t.Exists);
  ASSERT_EQ(t.Frames.size(), 1u);
  EXPECT_EQ(t.GetTitle(), "Kept");
  // 15 bytes are the tag header and half of the first frame header.
  t = ReadTag(cut.substr(0, 15), id3ShortRead);  // a header cut short
  // A read error inside the walk.
  TID3v2Tag f;
  TFailingStream failing(Tag(3, Frame(3, "TIT2", "\x03One")), 12);
  EXPECT_EQ(f.ReadFromStream(failing), id3Failed);
  // No tag.
  t = ReadTag("RIFF" + std::string(20, '\0'), id3NoTag);
  EXPECT_FALSE(t.Exists);
  EXPECT_EQ(t.Size, 0);
}

TEST(ID3v2, ManySmallFramesAreReadThroughOneBuffer) {
  std::string frames;
  // Even numbers become TIT2 and odd ones TXXX, so the last title is 19998 while the last frame is
  // 19999. This tells a search for the last matching id from one that just takes the last frame.
  for (int i = 0; i < 20000; ++i) frames += Frame(3, i % 2 ? "TXXX" : "TIT2", "\x03" + std::to_string(i));
  const std::string file = Tag(3, frames, 64) + std::string(1000, 'a');
  TID3v2Tag t;
  TCountingStream s(file);
  ASSERT_EQ(t.ReadFromStream(s), id3OK);
  ASSERT_EQ(t.Frames.size(), 20000u);
  EXPECT_EQ(t.GetTitle(), "19998");
  EXPECT_EQ(t.Frames[19999].ID, "TXXX");
  EXPECT_EQ(t.PaddingSize, 64);
  // The frames take more than 300,000 bytes, so fewer than 20 reads are possible only if one read
  // serves many frames.
  EXPECT_LT(s.Reads, 20) << "not two reads a frame";
  // A frame larger than the buffer, and one reaching past the tag's end, which
  // takes its bytes from behind the tag.
  const std::string big(200000, 'p');
  const std::string past = Frame(3, "TIT2", "\x03" "Past");
  std::string bytes = Tag(3, Frame(3, "APIC", big) + past);
  // The new size covers the whole APIC frame, the ten header bytes of TIT2 and three of its five
  // data bytes: the encoding byte and "Pa". The title must still come out as "Past", without any
  // of "tail".
  bytes.replace(6, 4, SyncSafe(uint32_t(10 + big.size() + 10 + 3)));  // the tag ends inside "Past"
  t = ReadTag(bytes + "tail");
  ASSERT_EQ(t.Frames.size(), 2u);
  EXPECT_EQ(t.Frames[0].Data.size(), big.size());
  EXPECT_EQ(t.GetTitle(), "Past");
}

TEST(ID3v2, TextEncodings) {
  // The first data byte selects the encoding: 0 single-byte, 1 UTF-16 with a byte order mark, 2
  // UTF-16 big-endian, 3 UTF-8. An unknown value such as 4 gives an empty text, as does a mark
  // without a complete character. Outer spaces and trailing zeros are trimmed.
  struct {
    std::string data;
    std::string text;
  } const cases[] = {
      {Bytes({1, 0xFF, 0xFE, 0x41, 0, 0x42, 0, 0, 0}), "AB"},
      {Bytes({1, 0xFE, 0xFF, 0, 0x41, 0, 0x42}), "AB"},
      {Bytes({2, 0, 0x41, 0, 0x42}), "AB"},
      {Bytes({3, 0x20, 0x41, 0x42, 0x20}), "AB"},
      {Bytes({0, 0xE4}), "\xC3\xA4"},
      {Bytes({0, 0x80, 0xE4}), "\xE2\x82\xAC\xC3\xA4"},  // C1 bytes: the ANSI code page
      {Bytes({1, 0xFF}), ""},
      {Bytes({1, 0xFF, 0xFE, 0x41}), ""},  // an odd byte alone
      {Bytes({4, 0x41}), ""},
      {Bytes({3, 'a', 0, 'b', 0}), std::string("a\0b", 3)},  // inner zeros stay
      {Bytes({0}), ""},
  };
  for (const auto& c : cases) {
    const TID3v2Tag t = ReadTag(Tag(3, Frame(3, "TALB", c.data)));
    EXPECT_EQ(t.GetAlbum(), c.text) << testing::PrintToString(c.data);
  }
}

TEST(ID3v2, CommentsAndGenres) {
  // Comment data is the encoding byte, three language letters, the description, its terminator and
  // then the text. The lengths are explicit because of the inner zeros: 1 + 3 + 8 + 1 + 4 = 17 for
  // the first frame.
  const std::string frames =
      Frame(3, "COMM", std::string("\x00" "engiTunNORM\x00" "skip", 17)) +
      Frame(3, "COMM", std::string("\x00" "eng\x00" "First", 10)) +
      Frame(3, "COMM", std::string("\x00" "deu\x00" "Second", 11)) +
      Frame(3, "COMM", Bytes({1, 'e', 'n', 'g', 0xFF, 0xFE, 'D', 0, 0, 0, 0xFF, 0xFE, 'U', 0, 0x10, 0})) +
      Frame(3, "COMM", std::string("\x00" "fra" "NoTerminator", 16));
  const TID3v2Tag t = ReadTag(Tag(3, frames));
  EXPECT_EQ(t.GetComment(), "First") << "the first with an empty description";
  EXPECT_EQ(t.GetCommentText(id3Comment, "deu", ""), "Second");
  // "*" accepts any language, and the call below shows that an empty language does too. An empty
  // description is no such wildcard: it matches only a frame whose description is empty, as
  // "First" and "Second" show.
  EXPECT_EQ(t.GetCommentText(id3Comment, "*", "iTunNORM"), "skip");
  EXPECT_EQ(t.GetCommentText(id3Comment, "", "D"), "U") << "UTF-16 after a UTF-16 description, control trimmed";
  EXPECT_EQ(t.GetCommentDescription(t.Frames[3]), "D");
  EXPECT_EQ(t.GetCommentDescription(t.Frames[4]), "");
  EXPECT_EQ(t.FindCommentFrame(id3Comment, "fra", "*"), 4);
  EXPECT_EQ(t.FindCommentFrame(id3Comment, "xxx", "*"), -1);
  // The frame itself is found at index 4 above, so an empty text doesn't mean that no frame
  // matched.
  EXPECT_EQ(t.GetCommentText(id3Comment, "fra", "*"), "") << "no terminator: no text";
  // Genres.
  for (auto [in, out] : std::initializer_list<std::pair<const char*, const char*>>{
           {"(17)", "Rock"}, {"(17)Rock", "Rock"}, {"(12)", ""}, {"(300)", "(300)"}, {"(Rock)", "(Rock)"},
           {"17", "17"}, {"Pop", "Pop"}, {")(1)", ")(1)"}, {"x(92)y", "Progessive Rock"}, {"()", "()"}}) {
    // A number in parentheses replaces the whole text by the genre name, even in the middle as in
    // "x(92)y". A number with an empty table entry, 12, gives an empty text, but 300 lies outside
    // the table and stays as written. Bare numbers, empty or non-numeric parentheses and a closing
    // one that comes first stay too.
    EXPECT_EQ(TID3v2Tag::ResolveGenre(in), out) << in;
  }
  // An unknown version has no ids.
  TID3v2Tag v;
  v.VersionMajor = 5;
  EXPECT_EQ(v.FrameIDOf(id3Title), "");
  EXPECT_EQ(v.FindFrame(id3Title), -1);
}

// ---------------------------------------------------------------------------

namespace {

// A frame header: version bits (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5), layer (1-3),
// bit-rate index, sample-rate index, padding, channel mode.
std::string MpegHeader(int versionBits, int layer, int bitRateIndex, int rateIndex, bool padding, int mode) {
  // The layer is stored in reverse, as 4 - layer, so Layer III is 01 and a layer of 4 yields the
  // reserved 00. The last bit set means no checksum. MpegHeader(3, 3, 9, 0, false, 0) gives FF FB
  // 90 00.
  return Bytes({0xFF, 0xE0 | (versionBits << 3) | ((4 - layer) << 1) | 1,
                (bitRateIndex << 4) | (rateIndex << 2) | (padding ? 2 : 0), mode << 6});
}
// The decoder under test supplies the frame length, so pass only headers it accepts; the lengths
// themselves are checked in FrameLengthsAndValidity. A body longer than the frame is cut off.
std::string MpegFrame(const std::string& header, const std::string& body = "") {
  TMpegFrameHeader h;
  TMpegInfo::DecodeHeader(0, h, reinterpret_cast<const uint8_t*>(header.data()), 4);
  std::string r = header + body;
  r.resize(h.FrameLength, '\0');
  return r;
}

}  // namespace

TEST(MpegFrames, FrameLengthsAndValidity) {
  struct {
    std::string header;
    bool valid;
    int version, layer, bitRate, sampleRate, length;
  } const cases[] = {
      {MpegHeader(3, 3, 9, 0, false, 0), true, 1, 3, 128, 44100, 417},
      {MpegHeader(3, 3, 9, 0, true, 1), true, 1, 3, 128, 44100, 418},
      {MpegHeader(2, 3, 8, 0, false, 0), true, 2, 3, 64, 22050, 208},
      {MpegHeader(3, 1, 12, 2, false, 0), true, 1, 1, 384, 32000, 576},
      {MpegHeader(2, 2, 14, 1, false, 0), true, 2, 2, 160, 24000, 960},
      {MpegHeader(0, 3, 8, 2, false, 3), true, 3, 3, 64, 8000, 576},
      {MpegHeader(3, 2, 1, 0, false, 0), false, 1, 2, 32, 44100, 0},   // Layer II stereo 32 kbit/s
      {MpegHeader(3, 2, 1, 0, false, 3), true, 1, 2, 32, 44100, 104},  // single channel
      {MpegHeader(3, 2, 11, 0, false, 3), false, 1, 2, 224, 44100, 0},
      {MpegHeader(3, 3, 15, 0, false, 0), false, 1, 3, 0, 0, 0},       // bit-rate index 15
      {MpegHeader(1, 3, 9, 0, false, 0), false, 0, 3, 0, 0, 0},        // reserved version
      {MpegHeader(3, 4, 9, 0, false, 0), false, 1, 4, 0, 0, 0},        // reserved layer
      // A reserved sample rate or the free format leaves the frame length
      // unknown: no header.
      {MpegHeader(3, 3, 9, 3, false, 0), false, 1, 3, 128, 0, 0},      // sample-rate index 3
      {MpegHeader(3, 3, 0, 0, false, 0), false, 1, 3, 0, 44100, 0},    // free format
      {MpegHeader(3, 3, 0, 0, true, 0), false, 1, 3, 0, 44100, 0},     // free format with padding
      {MpegHeader(3, 1, 0, 0, true, 0), false, 1, 1, 0, 44100, 0},
      {Bytes({0xFF, 0xDB, 0x90, 0}), false, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TMpegFrameHeader h;
    TMpegInfo::DecodeHeader(0, h, reinterpret_cast<const uint8_t*>(c.header.data()), 4);
    SCOPED_TRACE(testing::PrintToString(c.header));
    EXPECT_EQ(h.Valid, c.valid);
    // For invalid headers only the Valid flag is a promise; the other numbers in those rows are
    // not compared.
    if (!c.valid) continue;
    // The header is packed: its wider fields are compared by value, since a reference to
    // one (as EXPECT_EQ takes its operands) would be misaligned.
    EXPECT_EQ(h.Version, c.version);
    EXPECT_EQ(h.Layer, c.layer);
    EXPECT_EQ(int32_t(h.BitRate), c.bitRate);
    EXPECT_EQ(int32_t(h.SampleRate), c.sampleRate);
    EXPECT_EQ(int32_t(h.FrameLength), c.length);
  }
}

TEST(MpegFrames, SearchAndConfirmation) {
  const std::string f = MpegFrame(MpegHeader(3, 3, 9, 0, false, 1));  // 128 kbit/s, 417 bytes
  // A header counts only if two more follow at the distances its frame lengths give. In the third
  // row the false header at 4 points to 421, where no header stands, so the search goes on to 15,
  // whose frame leads to 432. Positions count from the start of the stream, even if the search
  // begins at 600.
  struct {
    std::string bytes;
    int64_t start;
    int32_t status;
    int64_t position;
  } const cases[] = {
      {f + f + f, 0, mpegFound, 0},
      {f + f, 0, mpegNotFound, -1},  // the third header lies outside the stream
      {S("junk\xFF\xFB\x90\x00garbage") + f + f + f + f, 0, mpegFound, 15},
      {std::string(1000, 'x') + f + f + f, 0, mpegFound, 1000},  // beyond the first window
      {std::string(1000, 'x') + f + f + f, 600, mpegFound, 1000},
      {std::string(300, '\xFF') + f + f + f, 0, mpegFound, 300},
  };
  for (const auto& c : cases) {
    TMpegInfo m;
    TMemoryReadStream s(c.bytes);
    s.SetPosition(c.start);
    EXPECT_EQ(m.ReadFromStream(s), c.status);
    EXPECT_EQ(m.HeaderPosition, c.position);
    EXPECT_EQ(m.Found, c.status == mpegFound);
  }
  TMpegInfo m;
  EXPECT_EQ(m.GetChannels(), aicStereo);
  // The filler has the length of seven frames, so the stream is 4170 bytes. Without a frame count
  // in the stream, Frames comes from the size: 4170 / 417 = 10, though only three real frames
  // exist.
  TMemoryReadStream s(f + f + f + std::string(417 * 7, 'a'));
  ASSERT_EQ(m.ReadFromStream(s), mpegFound);
  EXPECT_EQ(m.Frames, 10);
  EXPECT_EQ(m.BitRate, 128);
  EXPECT_FALSE(m.VBR);
  EXPECT_DOUBLE_EQ(m.Duration, 4170.0 * 8 / 128000);
  // Mode 1 is joint stereo, which GetChannels reports as plain stereo.
  EXPECT_EQ(m.ChannelMode, 1);
  EXPECT_EQ(m.GetChannels(), aicStereo);
  const std::string mono = MpegFrame(MpegHeader(2, 3, 8, 0, false, 3));
  TMemoryReadStream ms(mono + mono + mono);
  ASSERT_EQ(m.ReadFromStream(ms), mpegFound);
  EXPECT_EQ(m.GetChannels(), aicMono);
  EXPECT_EQ(m.SampleRate, 22050);
  EXPECT_EQ(m.Version, 2);
}

TEST(MpegFrames, XingHeader) {
  const std::string h = MpegHeader(3, 3, 9, 0, false, 0);
  // Xing at 36 in a stereo MPEG-1 frame, frame count 1000, then 1,000,000 audio bytes.
  const std::string xing = MpegFrame(h, std::string(32, '\0') + "Xing" + BE32(1) + BE32(1000));
  const std::string f = MpegFrame(h);
  std::string file = xing + f + f;
  file += std::string(1000000 - 2 * f.size(), 'a');
  TMpegInfo m;
  TMemoryReadStream s(file);
  ASSERT_EQ(m.ReadFromStream(s), mpegFound);
  EXPECT_TRUE(m.VBR);
  // 1,000,000 bytes * 8 over 1000 * 1152 / 44100 seconds is 306,250 bit/s, cut to 306.
  EXPECT_EQ(m.BitRate, 306);
  EXPECT_EQ(m.Frames, 1000);
  // The playing time is the frames' samples, not the bytes over a bit rate cut
  // to whole kbit/s (26.14 s).
  EXPECT_DOUBLE_EQ(m.Duration, 1000.0 * 1152 / 44100);
  // Without the frame-count flag: the constant formulas with the first frame's rate.
  const std::string noCount = MpegFrame(h, std::string(32, '\0') + "Xing" + BE32(0) + BE32(1000));
  const std::string f64 = MpegFrame(MpegHeader(3, 3, 5, 0, false, 0));  // 64 kbit/s
  TMemoryReadStream s2(noCount + f64 + f64);
  // The first frame has 128 kbit/s and the later ones 64, so the reported rate tells which frame
  // was used. The 1000 behind the zero flags must not be taken as a frame count.
  ASSERT_EQ(m.ReadFromStream(s2), mpegFound);
  EXPECT_FALSE(m.VBR);
  EXPECT_EQ(m.BitRate, 128);
  // No Xing: the second frame's rate.
  TMemoryReadStream s3(f + f64 + f64);
  ASSERT_EQ(m.ReadFromStream(s3), mpegFound);
  EXPECT_EQ(m.BitRate, 64);
  // Xing offsets by version and mode.
  struct {
    // The offset is the four header bytes plus the Layer III side information: 32 bytes for MPEG-1
    // stereo, 17 for MPEG-1 mono or MPEG-2 stereo, 9 for MPEG-2 mono.
    int versionBits, mode;
    int64_t offset;
  } const offsets[] = {{3, 0, 36}, {3, 3, 21}, {2, 0, 21}, {2, 3, 13}, {0, 1, 21}};
  for (const auto& o : offsets) {
    const std::string hh = MpegHeader(o.versionBits, 3, 8, 0, false, o.mode);
    // MpegFrame puts the four header bytes in front, so the body needs only offset - 4 zeros.
    std::string frame = MpegFrame(hh, std::string(size_t(o.offset - 4), '\0') + "Xing" + BE32(1) + BE32(77));
    TMpegFrameHeader fh;
    TXingInfo x;
    // DecodeHeader has to run first, because ReadXingHeader is handed the decoded header.
    TMpegInfo::DecodeHeader(0, fh, reinterpret_cast<const uint8_t*>(frame.data()), int64_t(frame.size()));
    TMpegInfo::ReadXingHeader(fh, 0, x, reinterpret_cast<const uint8_t*>(frame.data()), int64_t(frame.size()));
    EXPECT_TRUE(x.Found) << o.offset;
    EXPECT_EQ(x.Frames, 77);
    EXPECT_EQ(x.FrameLength, int32_t(fh.FrameLength));  // by value: the header is packed
  }
}

TEST(MpegFrames, VBRIHeader) {
  // VBRI 32 bytes after the header of any frame: version, delay, quality, bytes,
  // then the frame count.
  struct {
    // The mono rows matter most: a Xing header would stand at 21 or 13 there, while VBRI stays at
    // 36. The duration uses 1152 samples a frame for MPEG-1 Layer III and 576 for MPEG-2.
    int versionBits, mode, bitRateIndex;
    int32_t frames;
    double duration;
  } const cases[] = {
      {3, 0, 9, 500, 500.0 * 1152 / 44100},
      {3, 3, 9, 430, 430.0 * 1152 / 44100},
      {2, 3, 8, 300, 300.0 * 576 / 22050},
  };
  for (const auto& c : cases) {
    const std::string h = MpegHeader(c.versionBits, 3, c.bitRateIndex, 0, false, c.mode);
    const std::string vbri = MpegFrame(h, std::string(32, '\0') + "VBRI" + S("\x00\x01\x04\x60\x00\x4B") +
                                              BE32(200000) + BE32(uint32_t(c.frames)) + std::string(8, '\0'));
    const std::string f = MpegFrame(MpegHeader(c.versionBits, 3, 5, 0, false, c.mode));
    TMpegInfo m;
    // The stream is under 12,000 bytes, far too short for 500 frames, so the expected count can
    // only come from the VBRI header.
    TMemoryReadStream s(vbri + f + f + f + std::string(10000, 'a'));
    ASSERT_EQ(m.ReadFromStream(s), mpegFound);
    EXPECT_TRUE(m.VBR);
    EXPECT_EQ(m.Frames, c.frames);
    EXPECT_DOUBLE_EQ(m.Duration, c.duration);
    TXingInfo x;
    TMpegFrameHeader fh;
    TMpegInfo::DecodeHeader(0, fh, reinterpret_cast<const uint8_t*>(vbri.data()), int64_t(vbri.size()));
    TMpegInfo::ReadXingHeader(fh, 0, x, reinterpret_cast<const uint8_t*>(vbri.data()), int64_t(vbri.size()));
    EXPECT_TRUE(x.Found);
    EXPECT_EQ(x.Frames, c.frames);
  }
}

TEST(MpegFrames, ConfirmationNeedsFramesOfOneStream) {
  // Three frames whose version, layer or sample rate differ are no stream.
  const std::string a = MpegFrame(MpegHeader(3, 3, 9, 0, false, 0));
  const std::string rate48 = MpegFrame(MpegHeader(3, 3, 9, 1, false, 0));
  const std::string layer2 = MpegFrame(MpegHeader(3, 2, 9, 0, false, 0));
  const std::string mpeg2 = MpegFrame(MpegHeader(2, 3, 9, 0, false, 0));
  for (const std::string& other : {rate48, layer2, mpeg2}) {
    TMpegInfo m;
    // The odd frame stands once in second and once in third place, so both following headers have
    // to be compared with the first.
    TMemoryReadStream s1(a + other + a), s2(a + a + other + std::string(2000, 'x'));
    EXPECT_EQ(m.ReadFromStream(s1), mpegNotFound);
    EXPECT_EQ(m.ReadFromStream(s2), mpegNotFound);
  }
  // The bit rate may change from frame to frame.
  const std::string b = MpegFrame(MpegHeader(3, 3, 5, 0, true, 1));
  // b also differs in padding and channel mode, which is allowed too. It is 209 bytes long, so the
  // third header is found only if each step uses the length of the frame it leaves: 417 + 209 =
  // 626.
  TMpegInfo m;
  TMemoryReadStream s(a + b + a);
  EXPECT_EQ(m.ReadFromStream(s), mpegFound);
}

TEST(MpegFrames, SearchEndsWithinTheFirstHalfMebibyte) {
  // Bytes without a frame, then three frames: found within the bound, not
  // behind it, and a large file is not read to its end.
  const std::string f = MpegFrame(MpegHeader(3, 3, 9, 0, false, 1));
  // The extra 4096 bytes put the frames clearly behind the bound in the second search.
  std::string noise(TMpegInfo::MaxFrameSearch + 4096, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 131 + 7) % 250);  // no 0xFF byte
  TMpegInfo m;
  TMemoryReadStream near(noise.substr(0, 300000) + f + f + f);
  EXPECT_EQ(m.ReadFromStream(near), mpegFound);
  EXPECT_EQ(m.HeaderPosition, 300000);
  TMemoryReadStream behind(noise + f + f + f);
  // m still holds the values of the successful search; a fresh object shows that a failed one
  // leaves no half-filled fields.
  TMpegInfo fresh;
  EXPECT_EQ(fresh.ReadFromStream(behind), mpegNotFound);
  EXPECT_EQ(fresh.HeaderPosition, -1);
  EXPECT_EQ(fresh.SampleRate, 0);
  EXPECT_EQ(fresh.Duration, 0);
  // The bound counts from where the search starts (behind an ID3v2 tag).
  TMemoryReadStream late(std::string(400000, 'x') + noise.substr(0, 300000) + f + f + f);
  // The frames lie at 700,000, more than half a mebibyte from the start of the stream but only
  // 300,000 bytes from where the search begins.
  late.SetPosition(400000);
  EXPECT_EQ(m.ReadFromStream(late), mpegFound);
  EXPECT_EQ(m.HeaderPosition, 700000);
  std::string big = noise;
  while (big.size() < 8 * 1024 * 1024) big += noise;
  TCountingStream counted(big + f + f + f);
  EXPECT_EQ(m.ReadFromStream(counted), mpegNotFound);
  EXPECT_LT(counted.Reads, 40) << "a few windows, not the whole file";
}

TEST(MpegFrames, LongRunsEndQuickly) {
  // One long run of FF FB pairs: no byte pair starts a usable header.
  std::string run;
  // At an even offset FF FB looks like MPEG-1 Layer III, but the next byte, FF, gives bit-rate
  // index 15, which is invalid. At an odd offset FB is no sync byte. So every position is
  // rejected, half of them only after decoding.
  for (int i = 0; i < 2000000; ++i) run += "\xFF\xFB";
  TMpegInfo m;
  TCountingStream s(run);
  EXPECT_EQ(m.ReadFromStream(s), mpegNotFound);
  EXPECT_EQ(m.HeaderPosition, -1);
  // The limit comes to 16,000 reads for 4,000,000 bytes, which rules out a read for every
  // candidate.
  EXPECT_LT(s.Reads, 4000000 / 500 * 2) << "512-byte windows";
  // Headers whose frames reach far (sample-rate index 3) at every byte.
  std::string far;
  // Each header is FF FB 9C 00. Its reserved sample rate gives no usable frame length, so no
  // candidate may lead on to a next header.
  for (int i = 0; i < 20000; ++i) far += MpegHeader(3, 3, 9, 3, false, 0);
  TCountingStream fs(far);
  EXPECT_EQ(m.ReadFromStream(fs), mpegNotFound);
}
