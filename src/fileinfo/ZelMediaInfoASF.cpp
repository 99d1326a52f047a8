/*
 * Walks the objects of an ASF header and turns what they hold into the fields of TMediaInfoASF.
 * ReadFromFile opens the file and hands it to WalkHeader, which tells objects apart by their GUID
 * and calls a parser for the stream and tag objects. The parsers share one THeaderReader and
 * collect into one TFileData, so a value met again in a later object replaces the earlier one. A
 * short read inside a parser throws EReadError up to WalkHeader, and the public fields are filled
 * only after the walk has succeeded.
 */
#include "ZelMediaInfoASF.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ZelBasic.h"
#include "ZelFileInfoCommon.h"
#include "ZelStreams.h"

namespace {

using TGUID = uint8_t[16];

// Standard binary layout: the first three groups little-endian.
constexpr TGUID guidHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr TGUID guidFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                      0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr TGUID guidStreamProperties = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                        0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr TGUID guidAudioMedia = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                  0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr TGUID guidVideoMedia = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                  0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr TGUID guidContentDescription = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr TGUID guidExtendedContentDescription = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                                  0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// Descriptor names; the index is the tag slot.
constexpr const char* kTagNames[9] = {"WM/TITLE", "WM/AUTHOR",      "WM/ALBUMTITLE", "WM/TRACK",      "WM/YEAR",
                                      "WM/GENRE", "WM/DESCRIPTION", "WM/PARTOFSET",  "WM/TRACKNUMBER"};
// The values must match the positions in kTagNames: ReadExtendedContentDescription stores by array
// index, while ReadFromFile fetches the texts by these names.
enum { tagTitle = 0, tagAuthor = 1, tagAlbum = 2, tagTrack = 3, tagYear = 4, tagGenre = 5, tagDescription = 6,
       tagPartOfSet = 7, tagTrackNumber = 8 };

// Everything a header walk collects; copied into the fields only at the end.
struct TFileData {
  uint16_t Channels = 0;
  uint32_t SamplesPerSecond = 0;
  uint32_t AvgBytesPerSecond = 0;
  uint32_t Width = 0, Height = 0;
  uint64_t PlayDuration = 0;  // 100 ns units
  uint64_t Preroll = 0;       // ms
  std::string TagData[9];     // UTF-8
};

// Reads of the header: each must deliver all its bytes.
class THeaderReader {
 public:
  explicit THeaderReader(TReadStream& s) : S(s) {}
  void Read(void* buffer, int64_t count) {
    if (!ReadFull(S, buffer, count)) throw EReadError("Read past the end of the ASF header");
  }
  uint16_t U16() {
    uint8_t b[2];
    Read(b, 2);
    return GetLE16(b);
  }
  uint32_t U32() {
    uint8_t b[4];
    Read(b, 4);
    return GetLE32(b);
  }
  uint64_t U64() {
    uint8_t b[8];
    Read(b, 8);
    return GetLE64(b);
  }
  void Skip(int64_t count) { S.SetPosition(S.Position() + count); }
  // UTF-16LE text of byteLength bytes: at most 250 code units are kept, the rest
  // is skipped.
  std::string String(uint32_t byteLength) {
    // The cap bounds the memory that a length from the file can claim. A byteLength of 600 keeps
    // 500 bytes and skips 100; an odd one of 7 keeps 3 units and skips the last byte.
    const uint32_t units = std::min<uint32_t>(byteLength / 2, 250);
    std::string raw(units * 2, '\0');
    Read(raw.data(), int64_t(raw.size()));
    Skip(int64_t(byteLength) - int64_t(raw.size()));
    return UTF16LEToUTF8(raw);
  }
  TReadStream& S;
};

// Expects the reader 20 bytes into the object, where WalkHeader stands after the GUID and the
// lower half of the 64-bit size. The first Skip passes the upper half; the two tag parsers start
// the same way.
void ReadStreamProperties(THeaderReader& r, TFileData& d) {
  r.Skip(4);
  uint8_t type[16];
  r.Read(type, 16);
  // 24 + 16 + 38 puts the next read at offset 78 of the object, where the data specific to the
  // media type begins.
  r.Skip(38);
  if (std::memcmp(type, guidAudioMedia, 16) == 0) {
    r.Skip(2);
    d.Channels = r.U16();
    d.SamplesPerSecond = r.U32();
    d.AvgBytesPerSecond = r.U32();
  } else if (std::memcmp(type, guidVideoMedia, 16) == 0) {
    d.Width = r.U32();
    d.Height = r.U32();
  }
}

void ReadContentDescription(THeaderReader& r, TFileData& d) {
  r.Skip(4);
  uint16_t lengths[5];
  // The five lengths stand together before the first text, and the texts follow in the same order.
  for (uint16_t& l : lengths) l = r.U16();
  const int slots[5] = {tagTitle, tagAuthor, -1, tagDescription, -1};  // copyright and rating dropped
  for (int i = 0; i < 5; ++i) {
    if (lengths[i] == 0) continue;
    // A text that is dropped must still be read, since that moves the reader on to the next one.
    std::string text = r.String(lengths[i]);
    if (slots[i] >= 0) d.TagData[slots[i]] = std::move(text);
  }
}

void ReadExtendedContentDescription(THeaderReader& r, TFileData& d) {
  r.Skip(4);
  const uint16_t count = r.U16();
  for (uint16_t i = 0; i < count; ++i) {
    // Upper case makes the match with kTagNames independent of the spelling in the file:
    // "WM/AlbumTitle" finds slot 2.
    const std::string name = UTF8UpperCase(TrimControls(r.String(r.U16())));
    const uint16_t type = r.U16();
    const uint16_t length = r.U16();
    std::string value;
    if (type == 0) {
      value = r.String(length);
    } else if (type == 3 && length == 4) {
      value = std::to_string(r.U32());
    } else {
      // The value stays empty for other types, but its bytes must be passed or the next descriptor
      // would be read from the wrong place.
      r.Skip(length);
    }
    for (int slot = 0; slot < 9; ++slot)
      if (name == kTagNames[slot]) d.TagData[slot] = value;
  }
}

// The walk of the header objects; false when the file does not begin with the
// header object (it is no ASF file) or a read ran past the end.
bool WalkHeader(TReadStream& s, TFileData& d) {
  THeaderReader r(s);
  try {
    uint8_t guid[16];
    if (!ReadFull(s, guid, 16)) return false;
    if (std::memcmp(guid, guidHeader, 16) != 0) return false;
    r.Skip(8);
    const int32_t objects = int32_t(r.U32());
    r.Skip(2);
    for (int32_t i = 0; i < objects; ++i) {
      const int64_t start = s.Position();
      r.Read(guid, 16);
      const uint32_t size = r.U32();
      // An object smaller than its own head would never move on: the header ends there.
      if (size < 24) break;
      if (std::memcmp(guid, guidFileProperties, 16) == 0) {
        // 20 bytes of the object are already read, so this lands on the play duration at offset
        // 64; the preroll follows at 80.
        r.Skip(44);
        d.PlayDuration = r.U64();
        r.Skip(8);
        d.Preroll = r.U64();
      } else if (std::memcmp(guid, guidStreamProperties, 16) == 0) {
        ReadStreamProperties(r, d);
      } else if (std::memcmp(guid, guidContentDescription, 16) == 0) {
        ReadContentDescription(r, d);
      } else if (std::memcmp(guid, guidExtendedContentDescription, 16) == 0) {
        ReadExtendedContentDescription(r, d);
      }
      // Counted from the object's start, so it does not matter how much a parser consumed, and
      // objects of an unknown GUID are passed the same way.
      s.SetPosition(start + size);
    }
    return true;
  } catch (const EReadError&) {
    return false;
  }
}

}  // namespace

void TMediaInfoASF::Clear() {
  DurationExact = 0;
  ChannelCount = 0;
  AudioSampleRate = 0;
  Bitrate = 0;
  Height = Width = 0;
  TrackNumber = 0;
  for (std::string* s : {&Title, &Artist, &Album, &Year, &Genre, &Comment, &DiscNumber}) s->clear();
}

bool TMediaInfoASF::ReadFromFile(const std::string& fileName) {
  Clear();
  if (!IsRegularFileName(fileName)) return false;
  TFileData d;
  bool ok;
  try {
    TFileReadStream file(fileName);
    ok = WalkHeader(file, d);
  } catch (const std::exception&) {
    return false;
  }
  const bool usable = (d.Channels == 1 || d.Channels == 2 || d.Channels == 6) && d.SamplesPerSecond >= 8000 &&
                      d.SamplesPerSecond <= 96000;
  // An ASF file without usable audio, such as a video with no sound, still returns true, with the
  // fields as Clear left them.
  if (!ok || !usable) return ok;
  ChannelCount = uint8_t(d.Channels);
  AudioSampleRate = int32_t(d.SamplesPerSecond);
  // Widened before the multiplication, which could overflow 32 bits. 16000 bytes per second give
  // 128.
  Bitrate = ClampToInt32(uint64_t(d.AvgBytesPerSecond) * 8 / 1000);
  Height = ClampToInt32(d.Height);
  Width = ClampToInt32(d.Width);
  // 1850000000 units are 185 s; a preroll of 3000 ms then leaves 182 s.
  DurationExact = double(d.PlayDuration) / 10000000;
  if (d.Preroll != 0) DurationExact -= double(d.Preroll) / 1000;
  Title = TrimControls(d.TagData[tagTitle]);
  Artist = TrimControls(d.TagData[tagAuthor]);
  Album = TrimControls(d.TagData[tagAlbum]);
  Year = TrimControls(d.TagData[tagYear]);
  Genre = TrimControls(d.TagData[tagGenre]);
  Comment = TrimControls(d.TagData[tagDescription]);
  DiscNumber = TrimControls(d.TagData[tagPartOfSet]);
  TrackNumber = StrToIntDef(TrimControls(d.TagData[tagTrackNumber]), 0);
  // The fallback covers a WM/TRACKNUMBER that is missing, not a number or 0.
  if (TrackNumber == 0) TrackNumber = StrToIntDef(TrimControls(d.TagData[tagTrack]), 0);
  return true;
}

TAudioInfoChannels TMediaInfoASF::AudioChannels() const {
  switch (ChannelCount) {
    case 1: return aicMono;
    case 2: return aicStereo;
    case 6: return aicMultiChannel;
    default: return aicUnknown;
  }
}
