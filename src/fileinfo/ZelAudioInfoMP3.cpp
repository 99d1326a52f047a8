/*
 * Reads the tags and the technical data of MP3 files: the ID3v1 block at the end, the ID3v2 frames
 * at the start, and the first MPEG audio frame. The ID3v2 reader keeps its frames as raw bytes;
 * the lookups find one by field index and decode its text only on request. The MPEG search starts
 * at the stream's current position, so a caller places the stream before it. It accepts a frame
 * only when two further matching headers follow, then takes bit rate and duration from a Xing or
 * VBRI header or estimates them from the file size.
 */
#include "ZelAudioInfoMP3.h"

#include <algorithm>
#include <cstring>

#include "ZelAudioInfoAPE.h"
#include "ZelFileInfoCommon.h"

// The published ID3v1 list with the Winamp extensions; this program leaves 12
// empty and keeps its own spelling of 92.
const char* const ID3Genres[126] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
    "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "A capella", "Euro-House", "Dance Hall"};

// The three tables run in parallel: an index means the same field in each, so entries must be
// added or moved in all of them together.
const char* const ID3v22FrameIDs[id3FieldCount] = {"TP1", "TT2", "TAL", "TYE", "TCO", "COM", "TRK", "ULT",
                                                   "PIC", "TCM", "TOA", "TCR", "TEN", "TLA", "TSS", "TMT",
                                                   "TLE", "TPB", "TOF", "TOL", "TOR", "TOT", "TPA"};
const char* const ID3v23FrameIDs[id3FieldCount] = {"TPE1", "TIT2", "TALB", "TYER", "TCON", "COMM", "TRCK", "USLT",
                                                   "APIC", "TCOM", "TOPE", "TCOP", "TENC", "TLAN", "TSSE", "TMED",
                                                   "TLEN", "TPUB", "TOFN", "TOLY", "TORY", "TOAL", "TPOS"};
// Differs from the 2.3 list in two places: TDRC stands for TYER and TDOR for TORY.
const char* const ID3v24FrameIDs[id3FieldCount] = {"TPE1", "TIT2", "TALB", "TDRC", "TCON", "COMM", "TRCK", "USLT",
                                                   "APIC", "TCOM", "TOPE", "TCOP", "TENC", "TLAN", "TSSE", "TMED",
                                                   "TLEN", "TPUB", "TOFN", "TOLY", "TDOR", "TOAL", "TPOS"};

// ReadFrames relies on this to find the end of the frames, as a zero byte of the padding is no
// valid character. An empty id passes.
bool IsValidFrameID(std::string_view id) {
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// Seven bits of each byte count: 00 00 02 01 gives 2 x 128 + 1 = 257. The high bits are not masked
// off, yet the result stays below 2^29 and so is never negative.
int32_t SyncSafeToInt(const uint8_t* b) {
  return int32_t((uint32_t(b[0]) << 21) | (uint32_t(b[1]) << 14) | (uint32_t(b[2]) << 7) | uint32_t(b[3]));
}

// Version 1.1 takes the last two of the 30 comment bytes (97 to 126) for a zero and a track
// number. A track number of 0 therefore reads as version 1.0. The block must hold all 128 bytes.
bool IsID3v11(const uint8_t* block) { return block[125] == 0 && block[126] != 0; }

// ---------------------------------------------------------------------------
// ID3v1
// ---------------------------------------------------------------------------

void TID3v1Tag::Clear() {
  // After Clear each text, Year included, is 30 NUL characters and not an empty string; test
  // Exists rather than the texts.
  const std::string zeros(30, '\0');
  Title = Artist = Album = Year = Comment = zeros;
  Track = 0;
  GenreID = 0;
  Exists = false;
  IsVersion11 = false;
}

int32_t TID3v1Tag::ReadFromStream(TReadStream& stream) {
  Clear();
  try {
    uint8_t b[128];
    const int64_t size = stream.Size();
    if (size < 128) return id3ShortRead;
    // The block is the last 128 bytes of the stream, with fields at fixed offsets: title 3, artist
    // 33, album 63, year 93, comment 97, genre 127.
    stream.SetPosition(size - 128);
    if (!ReadFull(stream, b, sizeof(b))) return id3ShortRead;
    if (!HasBytes(b, "TAG")) return id3NoTag;
    Exists = true;
    IsVersion11 = IsID3v11(b);
    // The block names no encoding: its texts are ISO-8859-1 unless they are
    // well-formed UTF-8 (as some taggers write them).
    const char* c = reinterpret_cast<const char*>(b);
    Title = UTF8OrLatin1(std::string_view(c + 3, 30));
    Artist = UTF8OrLatin1(std::string_view(c + 33, 30));
    Album = UTF8OrLatin1(std::string_view(c + 63, 30));
    // Trailing blanks and control bytes are cut from the year alone, so "99" followed by two
    // blanks gives "99".
    std::string_view year(c + 93, 4);
    while (!year.empty() && static_cast<uint8_t>(year.back()) < 33) year.remove_suffix(1);
    Year = UTF8OrLatin1(year);
    if (IsVersion11) {
      Comment = UTF8OrLatin1(std::string_view(c + 97, 28));
      // Two NULs stand in for the marker and the track number, so the comment covers the same
      // 30-byte field as in version 1.0.
      Comment.append(2, '\0');
      Track = b[126];
    } else {
      Comment = UTF8OrLatin1(std::string_view(c + 97, 30));
      Track = 0;
    }
    GenreID = b[127];
    return id3OK;
  } catch (const std::exception&) {
    return id3Failed;
  }
}

std::string TID3v1Tag::GetGenre() const {
  // The table ends at 125; a higher number, such as 255 for no genre, gives an empty text.
  if (!Exists || GenreID > 125) return std::string();
  return ID3Genres[GenreID];
}

// ---------------------------------------------------------------------------
// ID3v2
// ---------------------------------------------------------------------------

void TID3v2Tag::Clear() {
  Frames.clear();
  // An empty tag counts as version 2.3, so FrameIDOf still returns names for it.
  VersionMajor = 3;
  VersionRevision = 0;
  Size = 0;
  PaddingSize = 0;
  Exists = false;
  EndsInPadding = true;
  Unsynchronisation = ExtendedHeader = Experimental = HasFooter = false;
}

int32_t TID3v2Tag::ReadFromStream(TReadStream& stream) {
  Clear();
  // ReadHeader leaves the stream behind the header and the extended header, and that position is
  // where the frames start.
  const int32_t status = ReadHeader(stream);
  if (status != id3OK || !Exists) return status;
  return ReadFrames(stream, stream.Position());
}

int32_t TID3v2Tag::ReadHeader(TReadStream& stream) {
  try {
    uint8_t h[10];
    stream.SetPosition(0);
    if (!ReadFull(stream, h, sizeof(h))) return id3ShortRead;
    if (!HasBytes(h, "ID3")) return id3NoTag;
    if (h[3] < 2 || h[3] > 4) return id3UnknownVersion;
    // The stored size leaves out the 10 header bytes, and the footer's 10 as well: 257 stored
    // gives 267, or 277 with a footer. Size is thus the offset where the whole tag ends, which
    // ReadFrames uses as its bound.
    Size = SyncSafeToInt(h + 6) + 10;
    Exists = true;
    Unsynchronisation = (h[5] & 0x80) != 0;
    // These flag bits are read only for the versions that define them; in 2.2 the bit 0x40 has
    // another meaning.
    ExtendedHeader = h[3] >= 3 && (h[5] & 0x40) != 0;
    Experimental = h[3] >= 3 && (h[5] & 0x20) != 0;
    HasFooter = h[3] == 4 && (h[5] & 0x10) != 0;
    if (HasFooter) Size += 10;
    VersionMajor = h[3];
    VersionRevision = h[4];
    if (ExtendedHeader) {
      uint8_t e[6];
      if (!ReadFull(stream, e, sizeof(e))) return id3ShortRead;
      // 2.4 counts the whole extended header, 2.3 all but its 4 size bytes.
      const int64_t extSize = VersionMajor == 4 ? int64_t(SyncSafeToInt(e)) : int64_t(GetBE32(e));
      // Six bytes are already read. A 2.3 size of 6 means 10 bytes in all, so 4 are left to skip;
      // a 2.4 size of 6 leaves none.
      stream.Seek(VersionMajor == 4 ? extSize - 6 : extSize - 2, TSeekOrigin::soCurrent);
    }
    return id3OK;
  } catch (const std::exception&) {
    return id3Failed;
  }
}

// Reads the frames from the offset start up to the end of the tag, the stream or the first invalid
// id. On a short read the frames before it stay in the list.
int32_t TID3v2Tag::ReadFrames(TReadStream& stream, int64_t start) {
  EndsInPadding = false;
  try {
    // A 2.2 frame header is a 3-byte id and a 3-byte size; later versions have 4 and 4, followed
    // by 2 flag bytes.
    const int64_t headerLength = VersionMajor == 2 ? 6 : 10;
    const size_t idLength = VersionMajor == 2 ? 3 : 4;
    Frames.clear();
    // The frames come through one read-ahead window, not two reads a frame; a
    // frame larger than the window is read directly. The stream ends behind
    // the last frame read.
    TWindowReader reader(stream);
    const int64_t streamSize = stream.Size();
    int64_t pos = start;
    // Moves pos only past bytes that were read whole; otherwise pos goes to the end of the stream,
    // where done then leaves it.
    auto readAt = [&](void* buffer, int64_t count) {
      const bool whole = reader.ReadAt(pos, buffer, count) == count;
      pos = whole ? pos + count : streamSize;
      return whole;
    };
    auto done = [&](int32_t status) {
      stream.SetPosition(pos);
      return status;
    };
    // A first pass over the headers alone counts the frames, so the list is
    // allocated once rather than grown (a tag may hold hundreds of thousands).
    size_t count = 0;
    for (int64_t p = start; p < Size && p < streamSize; ++count) {
      uint8_t h[10];
      if (reader.ReadAt(p, h, headerLength) < headerLength) break;
      if (!IsValidFrameID(std::string_view(reinterpret_cast<const char*>(h), idLength))) break;
      // The size is coded differently in each version: 24-bit big-endian, 7 bits a byte in 2.4,
      // plain 32-bit in 2.3. The second pass below must decode it in the same way. A wrong count
      // here would change only the memory reserved.
      const uint32_t n = VersionMajor == 2 ? GetBE24(h + 3) : VersionMajor == 4 ? uint32_t(SyncSafeToInt(h + 4))
                                                                                 : GetBE32(h + 4);
      p += headerLength + int64_t(n);
    }
    Frames.reserve(count);
    for (;;) {
      if (pos >= Size || pos >= streamSize) break;
      uint8_t h[10];
      if (!readAt(h, headerLength)) return done(id3ShortRead);
      const std::string id(reinterpret_cast<const char*>(h), idLength);
      if (!IsValidFrameID(id)) {
        // pos is already past the bytes tried as a header, so they are added back: with Size 1000
        // and the invalid id at 800, pos is 810 and the padding 200.
        PaddingSize = ClampToInt32(int64_t(Size) - (pos - headerLength));
        EndsInPadding = true;
        break;
      }
      int32_t size;
      if (VersionMajor == 2)
        size = int32_t(GetBE24(h + 3));
      else if (VersionMajor == 4)
        size = SyncSafeToInt(h + 4);
      else
        size = int32_t(GetBE32(h + 4));
      TID3v2FrameRec frame;
      frame.ID = id;
      frame.Size = size;
      frame.Header.assign(h, h + headerLength);
      // A frame of size 0 is kept with empty Data, which is why the text functions test for that
      // before they read the encoding byte.
      if (size > 0) {
        // Never more than the stream still holds.
        if (int64_t(size) > streamSize - pos) return done(id3ShortRead);
        frame.Data.resize(size_t(size));
        if (!readAt(frame.Data.data(), size)) return done(id3ShortRead);
      }
      Frames.push_back(std::move(frame));
    }
    return done(id3OK);
  } catch (const std::exception&) {
    return id3Failed;
  }
}

// An index out of range or an unknown version gives an empty id, which the two find functions turn
// into -1.
std::string TID3v2Tag::FrameIDOf(int32_t index) const {
  if (index < 0 || index >= id3FieldCount) return std::string();
  switch (VersionMajor) {
    case 2: return ID3v22FrameIDs[index];
    case 3: return ID3v23FrameIDs[index];
    case 4: return ID3v24FrameIDs[index];
    default: return std::string();
  }
}

int32_t TID3v2Tag::FindFrame(int32_t index) const {
  const std::string id = FrameIDOf(index);
  if (id.empty()) return -1;
  // Searched from the end, so the last of several frames with the same id wins. FindCommentFrame
  // goes the other way and returns the first match.
  for (int32_t i = int32_t(Frames.size()) - 1; i >= 0; --i)
    if (Frames[size_t(i)].ID == id) return i;
  return -1;
}

int32_t TID3v2Tag::FindCommentFrame(int32_t index, std::string_view language, std::string_view description) const {
  const std::string id = FrameIDOf(index);
  if (id.empty()) return -1;
  for (size_t i = 0; i < Frames.size(); ++i) {
    const TID3v2FrameRec& f = Frames[i];
    if (f.ID != id) continue;
    // The language is the three bytes after the encoding byte. "*" or an empty text accepts any
    // language, whereas for the description only "*" does: an empty description matches only
    // frames whose description comes out empty.
    if (language != "*" && !language.empty()) {
      if (f.Data.size() < 4 || std::string_view(reinterpret_cast<const char*>(f.Data.data()) + 1, 3) != language)
        continue;
    }
    if (description != "*" && GetCommentDescription(f) != description) continue;
    return int32_t(i);
  }
  return -1;
}

// Returns the offset of the terminator within data, not relative to position, or -1 without one.
// The range is cut to the data, so count may be too large or negative.
int64_t TID3v2Tag::FindTerminator(int64_t position, int32_t encoding, int64_t count, const TByteArr& data) {
  const int64_t end = std::min<int64_t>(position + count, int64_t(data.size()));
  if (position < 0) return -1;
  if (encoding == 1 || encoding == 2) {
    // Steps over whole 16-bit units: in 41 00 00 01 the two zeros in the middle belong to
    // different characters and must not end the text.
    for (int64_t p = position; p + 1 < end; p += 2)
      if (data[size_t(p)] == 0 && data[size_t(p + 1)] == 0) return p;
    return -1;
  }
  for (int64_t p = position; p < end; ++p)
    if (data[size_t(p)] == 0) return p;
  return -1;
}

std::string TID3v2Tag::GetCommentDescription(const TID3v2FrameRec& frame) const {
  if (frame.Data.empty()) return std::string();
  const int32_t encoding = frame.Data[0];
  // The description starts at 4, behind the encoding byte and the language. Data shorter than that
  // leaves nothing to search and gives an empty text.
  const int64_t t = FindTerminator(4, encoding, int64_t(frame.Data.size()) - 4, frame.Data);
  if (t < 0) return std::string();
  return DecodeText(4, encoding, t - 4, frame.Data);
}

std::string TID3v2Tag::DecodeText(int64_t position, int32_t encoding, int64_t length, const TByteArr& data) const {
  if (length <= 0 || position < 0 || position >= int64_t(data.size())) return std::string();
  length = std::min<int64_t>(length, int64_t(data.size()) - position);
  const std::string_view span(reinterpret_cast<const char*>(data.data()) + position, size_t(length));
  std::string text;
  switch (encoding) {
    case 0: {
      // Encoding 0 is ISO-8859-1 by the standard, but text that fails HasNoC1Bytes is converted as
      // ANSI instead.
      text = HasNoC1Bytes(span) ? Latin1ToUTF8(span) : AnsiToUTF8(span);
      break;
    }
    case 1:
    case 2: {
      std::string_view units = span;
      bool bigEndian = encoding == 2;
      if (encoding == 1) {
        if (span.size() < 3) return std::string();
        // Only FE FF selects big-endian; anything else is read as little-endian, and the two bytes
        // are dropped in both cases. Encoding 2 has no byte order mark and is always big-endian.
        bigEndian = static_cast<uint8_t>(span[0]) == 0xFE && static_cast<uint8_t>(span[1]) == 0xFF;
        units = span.substr(2);
      }
      // An odd last byte is cut first, so that the test for one closing null unit looks at a whole
      // unit.
      units = units.substr(0, units.size() & ~size_t(1));
      if (units.size() >= 2 && units[units.size() - 1] == 0 && units[units.size() - 2] == 0)
        units.remove_suffix(2);
      text = bigEndian ? UTF16BEToUTF8(units) : UTF16LEToUTF8(units);
      break;
    }
    case 3:
      text.assign(span);
      break;
    default:
      return std::string();
  }
  return TrimControls(text);
}

std::string TID3v2Tag::TextAfterDescription(int64_t position, int32_t encoding, int64_t count,
                                            const TByteArr& data) const {
  const int64_t t = FindTerminator(position, encoding, count, data);
  if (t < 0) return std::string();
  // The terminator is as wide as a character. With encoding 0, position 4, count 16 and a
  // terminator at 9, the text is the 10 bytes from 10 to 19. With encoding 1 the text has its own
  // byte order mark, which DecodeText reads afresh.
  const int64_t after = t + ((encoding == 1 || encoding == 2) ? 2 : 1);
  return DecodeText(after, encoding, position + count - after, data);
}

std::string TID3v2Tag::GetFrameText(int32_t index) const {
  const int32_t i = FindFrame(index);
  if (i < 0 || Frames[size_t(i)].Data.empty()) return std::string();
  const TByteArr& d = Frames[size_t(i)].Data;
  return DecodeText(1, d[0], int64_t(d.size()) - 1, d);
}

std::string TID3v2Tag::GetCommentText(int32_t index, std::string_view language, std::string_view description) const {
  const int32_t i = FindCommentFrame(index, language, description);
  if (i < 0 || Frames[size_t(i)].Data.empty()) return std::string();
  const TByteArr& d = Frames[size_t(i)].Data;
  return TextAfterDescription(4, d[0], int64_t(d.size()) - 4, d);
}

// Replaces a number in parentheses by its genre name: "(17)" gives "Rock", and so does "(17)Hard",
// as the text around the parentheses is dropped. Anything else, such as "(RX)" or "(200)", comes
// back unchanged.
std::string TID3v2Tag::ResolveGenre(const std::string& text) {
  const size_t open = text.find('(');
  const size_t close = text.find(')');
  if (open == std::string::npos || close == std::string::npos || open > close) return text;
  const std::string inside = text.substr(open + 1, close - open - 1);
  // At most nine characters, so that stol cannot overflow even where long has 32 bits.
  if (inside.empty() || inside.size() > 9) return text;
  size_t start = (inside[0] == '+' || inside[0] == '-') ? 1 : 0;
  if (start == inside.size()) return text;
  for (size_t i = start; i < inside.size(); ++i)
    if (inside[i] < '0' || inside[i] > '9') return text;
  const long n = std::stol(inside);
  if (n < 0 || n > 125) return text;
  return ID3Genres[n];
}

// ---------------------------------------------------------------------------
// MPEG audio frames
// ---------------------------------------------------------------------------

const int32_t MpegBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2 Layers II, III
};

// Rows follow the decoded version: 1 for MPEG-1, 2 for MPEG-2, 3 for MPEG-2.5. A 0 marks a
// reserved rate, which DecodeHeader rejects.
const int32_t MpegSampleRates[4][4] = {
    {0, 0, 0, 0}, {44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};

uint16_t TMpegInfo::GetFrameLength(int32_t version, int32_t layer, bool padding, int32_t sampleRate,
                                   int32_t bitRate) {
  if (sampleRate == 0) return 65534;
  const int64_t pad = padding ? 1 : 0;
  int64_t n;
  if (layer == 1)
    n = 4 * (int64_t(12000) * bitRate / sampleRate + pad);
  else if (layer == 2 || version == 1)
    n = int64_t(144000) * bitRate / sampleRate + pad;
  else
    n = int64_t(72000) * bitRate / sampleRate + pad;
  return static_cast<uint16_t>(n);
}

void TMpegInfo::DecodeHeader(int64_t offset, TMpegFrameHeader& h, const uint8_t* buffer, int64_t bufferLength) {
  // The result starts out blank and Valid is set only at the very end, so every early return below
  // means no usable header.
  h = TMpegFrameHeader();
  if (offset < 0 || offset + 4 > bufferLength) return;
  const uint8_t* b = buffer + offset;
  if (b[0] != 0xFF || b[1] < 0xE0) return;
  // The version bits are 00 for 2.5, 01 reserved, 10 for MPEG-2 and 11 for MPEG-1; the layer bits
  // count down from 3 for Layer I. FF FB thus is MPEG-1 Layer III without a checksum.
  static const uint8_t kVersions[4] = {3, 0, 2, 1};
  h.Version = kVersions[(b[1] >> 3) & 3];
  h.Layer = uint8_t(4 - ((b[1] >> 1) & 3));
  h.Protected = (b[1] & 1) == 0;
  if (h.Version == 0 || h.Layer == 4) return;
  const int bitRateIndex = b[2] >> 4;
  if (bitRateIndex == 15) return;
  // MPEG-1 has a table for each layer; the later versions share one for Layers II and III. FF FB
  // 90 has index 9 in the third row: 128 kbit/s.
  const int table = h.Version == 1 ? h.Layer - 1 : (h.Layer == 1 ? 3 : 4);
  h.BitRate = MpegBitRates[table][bitRateIndex];
  h.SampleRate = MpegSampleRates[h.Version][(b[2] >> 2) & 3];
  h.Padding = (b[2] & 2) != 0;
  h.ChannelMode = b[3] >> 6;
  h.ModeExtension = (b[3] >> 4) & 3;
  h.Copyright = (b[3] & 8) != 0;
  h.Original = (b[3] & 4) != 0;
  h.Emphasis = b[3] & 3;
  if (h.Layer == 2) {
    const int32_t r = h.BitRate;
    const bool single = h.ChannelMode == 3;
    if (!single && (r == 32 || r == 48 || r == 56 || r == 80)) return;
    if (single && (r == 224 || r == 256 || r == 320 || r == 384)) return;
  }
  // A reserved sample rate or the free format (bit rate 0) leaves the frame
  // length unknown, so the header cannot be confirmed by the next one.
  if (h.SampleRate == 0 || h.BitRate == 0) return;
  h.FrameLength = GetFrameLength(h.Version, h.Layer, h.Padding, h.SampleRate, h.BitRate);
  h.Valid = h.FrameLength != 0;
}

void TMpegInfo::ReadXingHeader(const TMpegFrameHeader& h, int64_t offset, TXingInfo& xing, const uint8_t* buffer,
                               int64_t bufferLength) {
  int64_t d;
  // The Xing header follows the 4 header bytes and the side information, whose size depends on
  // version and channel mode: 32 or 17 bytes for MPEG-1, 17 or 9 otherwise.
  if (h.Version == 1)
    d = h.ChannelMode != 3 ? 36 : 21;
  else
    d = h.ChannelMode != 3 ? 21 : 13;
  const int64_t at = offset + d;
  xing.Found = false;
  if (at + 11 < bufferLength && HasBytes(buffer + at, "Xing")) {
    xing.Found = true;
    // Bit 0 of the flags says whether a frame count is stored. Without it Frames is 0, and
    // ReadFromStream falls back to the estimate for a constant bit rate.
    xing.Frames = (buffer[at + 7] & 1) ? int32_t(GetBE32(buffer + at + 8)) : 0;
    xing.FrameLength = h.FrameLength;
    return;
  }
  // VBRI (Fraunhofer): "VBRI", version, delay, quality, bytes, then the frames.
  const int64_t vbri = offset + 36;
  if (vbri + 18 <= bufferLength && HasBytes(buffer + vbri, "VBRI")) {
    xing.Found = true;
    xing.Frames = int32_t(std::min<uint32_t>(GetBE32(buffer + vbri + 14), INT32_MAX));
    xing.FrameLength = h.FrameLength;
  }
}

int32_t TMpegInfo::ReadFromStream(TReadStream& stream) {
  // Only these and FileSize are set anew at the start; the remaining fields mean something only
  // after mpegFound.
  Found = false;
  HeaderPosition = -1;
  int64_t p = stream.Position();
  FileSize = stream.Size();
  const int64_t searchEnd = p + MaxFrameSearch;
  // The 512-byte windows and the confirmations beyond them come from one larger
  // read-ahead, so a long search costs few reads of the stream.
  TWindowReader source(stream);
  uint8_t window[512];
  int64_t windowLength = source.ReadAt(p, window, sizeof(window));
  int64_t k = 0;
  // Reads count bytes at pos into buf; false when they are not all in the stream.
  auto readAt = [&](int64_t pos, uint8_t* buf, int64_t count) { return source.ReadAt(pos, buf, count) == count; };
  // Frames of one stream share these: they confirm one another.
  auto sameStream = [](const TMpegFrameHeader& a, const TMpegFrameHeader& b) {
    return a.Version == b.Version && a.Layer == b.Layer && a.SampleRate == b.SampleRate;
  };
  // p is the offset in the stream and k the same byte's index in the window, so both must always
  // move by the same amount.
  for (; p + 3 < FileSize && p < searchEnd; ++p, ++k) {
    // Reads the window again from p as soon as a 4-byte header might no longer fit behind k.
    if (k >= windowLength - 4) {
      windowLength = source.ReadAt(p, window, sizeof(window));
      k = 0;
    }
    if (window[k] != 0xFF) {
      // No header starts without the sync byte: move to the next 0xFF of the
      // window (or to where the window is read again) at once.
      const int64_t limit = windowLength - 4;
      int64_t step = 1;
      if (limit > k + 1) {
        const void* hit = std::memchr(window + k + 1, 0xFF, size_t(limit - k - 1));
        step = hit != nullptr ? static_cast<const uint8_t*>(hit) - (window + k) : limit - k;
      }
      // One less than the step, because the loop header adds the last one.
      p += step - 1;
      k += step - 1;
      continue;
    }
    TMpegFrameHeader h1, h2;
    DecodeHeader(k, h1, window, windowLength);
    if (!h1.Valid) continue;
    TXingInfo xing;
    const int64_t length1 = h1.FrameLength;
    const int64_t q = p + length1;
    if (q + 4 > FileSize) continue;
    if (k + length1 + 4 <= windowLength) {
      ReadXingHeader(h1, k, xing, window, windowLength);
      DecodeHeader(k + length1, h2, window, windowLength);
    } else {
      // The frame reaches past the window. Of its length + 4 bytes only the Xing
      // or VBRI place (within the first 54) and the next header are needed.
      uint8_t head[56] = {}, next[4];
      try {
        if (readAt(p, head, std::min<int64_t>(sizeof(head), length1 + 4)) && readAt(q, next, 4)) {
          // The length given is the frame's and may exceed the 56 bytes of head, but
          // ReadXingHeader looks no further than byte 53.
          ReadXingHeader(h1, 0, xing, head, length1 + 4);
          DecodeHeader(0, h2, next, 4);
        }
      } catch (const EReadError&) {
        h2.Valid = false;
      }
    }
    // Chance sync bytes are common in tags and pictures, so the header one frame on must be valid
    // and of the same stream; the third header below is tested alike.
    if (!h2.Valid || !sameStream(h1, h2)) continue;
    const int64_t r = q + h2.FrameLength;
    if (r + 4 > FileSize) continue;
    uint8_t third[4];
    const int64_t rk = k + (r - p);
    if (rk + 4 <= windowLength) {
      std::memcpy(third, window + rk, 4);
    } else if (!readAt(r, third, 4)) {
      continue;
    }
    TMpegFrameHeader h3;
    DecodeHeader(0, h3, third, 4);
    if (!h3.Valid || !sameStream(h1, h3)) continue;

    Version = h1.Version;
    Layer = h1.Layer;
    Protected = h1.Protected;
    SampleRate = h1.SampleRate;
    ChannelMode = h1.ChannelMode;
    ModeExtension = h1.ModeExtension;
    Copyright = h1.Copyright;
    Original = h1.Original;
    Emphasis = h1.Emphasis;
    if (xing.Found && xing.Frames > 0) {
      const double audio = double(FileSize - p - xing.FrameLength);
      // Samples of a frame divided by 8: 384, 1152 or 576 give 48, 144 or 72. With 1000 frames of
      // 144 at 44100 Hz and 480000 audio bytes the rate is 44.1 x 480000 / 144000, about 147
      // kbit/s, and the duration 1152000 / 44100, about 26.1 s. The frame that carries the header
      // is not counted as audio.
      const int32_t perFrame = h1.Layer == 1 ? 48 : (h1.Layer == 2 || h1.Version == 1) ? 144 : 72;
      const double rate = double(SampleRate) / 1000 * audio / (double(xing.Frames) * perFrame);
      BitRate = static_cast<uint16_t>(std::clamp<int32_t>(TruncToInt32(rate), 0, 65535));
      VBR = true;
      // The frames' samples: a bit rate cut to whole kbit/s would lengthen it.
      Duration = double(xing.Frames) * perFrame * 8 / SampleRate;
      Frames = xing.Frames;
    } else {
      // Assumes that all frames are as long as the first: 4170000 bytes at 417 each give 10000
      // frames.
      Frames = TruncToInt32(double(FileSize - p) / length1);
      BitRate = static_cast<uint16_t>((xing.Found && h1.BitRate > 0) ? h1.BitRate : h2.BitRate);
      VBR = false;
      if (BitRate > 0) Duration = double(FileSize - p) * 8 / (double(BitRate) * 1000);
    }
    Found = true;
    HeaderPosition = p;
    // On success the stream is left at the first frame, not behind the bytes read to confirm it.
    stream.SetPosition(p);
    return mpegFound;
  }
  return mpegNotFound;
}
