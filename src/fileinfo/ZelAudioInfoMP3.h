// MPEG audio files: the ID3v1 block at the end, the ID3v2 tag at the start
// (versions 2.2, 2.3 and 2.4) and the audio frames (MPEG-1, MPEG-2 and MPEG-2.5,
// Layers I to III) with a Xing header. The audio facade reads one open stream
// with all three in turn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZelAudioInfoConsts.h"
#include "ZelByteArrays.h"
#include "ZelStreams.h"

// Status values of the two tag readers.
constexpr int32_t id3OK = 0;
constexpr int32_t id3ShortRead = 6;
constexpr int32_t id3NoTag = 9;
constexpr int32_t id3UnknownVersion = 10;
constexpr int32_t id3Failed = 11;

// The ID3v1 genre names with the Winamp extensions, 0 "Blues" to 125 "Dance Hall"
// (index 12 is empty, index 92 reads "Progessive Rock"). Constant data.
extern const char* const ID3Genres[126];

// True when every character is 0-9 or A-Z (the empty id too).
bool IsValidFrameID(std::string_view id);
// Four bytes, most significant first: byte 0 << 21 | byte 1 << 14 | byte 2 << 7 |
// byte 3 (the bytes are not masked to 7 bits).
int32_t SyncSafeToInt(const uint8_t* bytes);
// True when byte 125 of the 128-byte block is 0 and byte 126 is not.
bool IsID3v11(const uint8_t* block);

// ---------------------------------------------------------------------------
// ID3v1
// ---------------------------------------------------------------------------

class TID3v1Tag {
 public:
  TID3v1Tag() { Clear(); }

  // The 30 bytes of each field (zero padding kept) as UTF-8: ISO-8859-1 bytes
  // converted, well-formed UTF-8 as stored.
  std::string Title, Artist, Album;
  std::string Comment;               // 30 bytes (28 and two zero bytes in ID3v1.1)
  uint8_t Track = 0;
  std::string Year;                  // without trailing bytes below 33
  uint8_t GenreID = 0;
  bool Exists = false;
  bool IsVersion11 = false;

  void Clear();
  // Reads the last 128 bytes of the stream; the status constants above.
  int32_t ReadFromStream(TReadStream& stream);
  // The genre name; empty without a block or for an index above 125.
  std::string GetGenre() const;
  std::string GetTrackText() const { return std::to_string(Track); }
};

// ---------------------------------------------------------------------------
// ID3v2
// ---------------------------------------------------------------------------

struct TID3v2FrameRec {
  std::string ID;   // 3 or 4 characters
  int32_t Size = 0; // data size from the frame header
  TByteArr Header;  // the raw frame header
  TByteArr Data;    // the frame data (empty for size 0)
};

// Field indexes of the frame-id tables.
enum ID3FieldIndex : int32_t {
  id3Artist, id3Title, id3Album, id3Year, id3Genre, id3Comment, id3Track, id3Lyrics, id3Picture, id3Composer,
  id3OriginalArtist, id3Copyright, id3EncodedBy, id3Language, id3EncoderSettings, id3MediaType, id3Length,
  id3Publisher, id3OriginalFileName, id3OriginalLyricist, id3OriginalYear, id3OriginalAlbum, id3Disc,
  id3FieldCount
};
extern const char* const ID3v22FrameIDs[id3FieldCount];
extern const char* const ID3v23FrameIDs[id3FieldCount];
extern const char* const ID3v24FrameIDs[id3FieldCount];

class TID3v2Tag {
 public:
  TID3v2Tag() { Clear(); }

  bool Exists = false;
  uint8_t VersionMajor = 3;
  uint8_t VersionRevision = 0;
  bool Unsynchronisation = false, ExtendedHeader = false, Experimental = false, HasFooter = false;
  int32_t PaddingSize = 0;  // from the first position that cannot start a frame to the end of the tag
  int32_t Size = 0;         // the whole tag: size + 10 (+ 10 with a footer)
  bool EndsInPadding = true;
  std::vector<TID3v2FrameRec> Frames;

  void Clear();
  // Clear, ReadHeader and, for a header of a known version, ReadFrames.
  int32_t ReadFromStream(TReadStream& stream);
  int32_t ReadHeader(TReadStream& stream);
  int32_t ReadFrames(TReadStream& stream, int64_t start);

  std::string FrameIDOf(int32_t index) const;
  // The LAST frame with the id of the index, or -1.
  int32_t FindFrame(int32_t index) const;
  // The FIRST frame with the id whose language ("*" or empty: any) and
  // description ("*": any) match, or -1.
  int32_t FindCommentFrame(int32_t index, std::string_view language, std::string_view description) const;
  std::string GetCommentDescription(const TID3v2FrameRec& frame) const;
  // UTF-8 text of the span [position, position + length) of data in the encoding.
  std::string DecodeText(int64_t position, int32_t encoding, int64_t length, const TByteArr& data) const;
  // The text after a terminated description that begins at position, within count bytes.
  std::string TextAfterDescription(int64_t position, int32_t encoding, int64_t count, const TByteArr& data) const;
  std::string GetFrameText(int32_t index) const;
  std::string GetCommentText(int32_t index, std::string_view language, std::string_view description) const;

  std::string GetArtist() const { return GetFrameText(id3Artist); }
  std::string GetTitle() const { return GetFrameText(id3Title); }
  std::string GetAlbum() const { return GetFrameText(id3Album); }
  std::string GetYear() const { return GetFrameText(id3Year); }
  std::string GetTrack() const { return GetFrameText(id3Track); }
  std::string GetDisc() const { return GetFrameText(id3Disc); }
  std::string GetGenre() const { return ResolveGenre(GetFrameText(id3Genre)); }
  std::string GetComment() const { return GetCommentText(id3Comment, "*", ""); }

  // "(17)" and "(17)Rock" give "Rock"; anything else stays as it is.
  static std::string ResolveGenre(const std::string& text);

 private:
  // Offset of the description's terminator in [position, position + count), or -1.
  static int64_t FindTerminator(int64_t position, int32_t encoding, int64_t count, const TByteArr& data);
};

// ---------------------------------------------------------------------------
// MPEG audio frames
// ---------------------------------------------------------------------------

#pragma pack(push, 1)
struct TMpegFrameHeader {
  uint8_t Version = 0;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
  uint8_t Layer = 0;
  bool Protected = false;
  int32_t BitRate = 0;  // kbit/s
  int32_t SampleRate = 0;
  uint8_t ChannelMode = 0, ModeExtension = 0;
  bool Copyright = false, Original = false;
  uint8_t Emphasis = 0;
  bool Padding = false;
  uint16_t FrameLength = 0;
  bool Valid = false;
};
#pragma pack(pop)

// The Xing header, or a VBRI header (at 36 bytes into the frame, whatever the
// version and mode), of the first frame.
struct TXingInfo {
  int32_t Frames = 0;
  int32_t FrameLength = 0;
  bool Found = false;
};

// Bit rates (kbit/s) by table and index: MPEG-1 Layer I, II, III, MPEG-2 Layer I,
// MPEG-2 Layers II and III (MPEG-2.5 uses the MPEG-2 rows).
extern const int32_t MpegBitRates[5][16];
// Sample rates by version (1 to 3) and index (index 3 gives 0).
extern const int32_t MpegSampleRates[4][4];

constexpr int32_t mpegFound = 0;
constexpr int32_t mpegNotFound = 12;

class TMpegInfo {
 public:
  // The first frame must begin within this many bytes of where the search
  // starts (mediainfo and ffprobe give up within a few hundred kilobytes too):
  // a file that is no MPEG audio is not read to its end.
  static constexpr int64_t MaxFrameSearch = 512 * 1024;

  int64_t FileSize = 0;
  int32_t Version = 0;
  int32_t Layer = 0;
  bool Protected = false;
  uint16_t BitRate = 0;  // kbit/s
  int32_t SampleRate = 0;
  uint8_t ChannelMode = 0, ModeExtension = 0;
  bool Copyright = false, Original = false;
  uint8_t Emphasis = 0;
  int32_t Frames = 0;
  double Duration = 0;
  bool VBR = false;
  bool Found = false;
  int64_t HeaderPosition = 0;

  // Searches from the stream's position (at most MaxFrameSearch bytes on) for a
  // frame confirmed by the two after it, all three of one version, layer and
  // sample rate; 0 found, 12 not. A Xing or VBRI header's frame count gives
  // the playing time (frames times samples per frame over the sample rate).
  // Stream errors pass to the caller.
  int32_t ReadFromStream(TReadStream& stream);
  static void DecodeHeader(int64_t offset, TMpegFrameHeader& header, const uint8_t* buffer, int64_t bufferLength);
  static uint16_t GetFrameLength(int32_t version, int32_t layer, bool padding, int32_t sampleRate, int32_t bitRate);
  static void ReadXingHeader(const TMpegFrameHeader& header, int64_t offset, TXingInfo& xing, const uint8_t* buffer,
                             int64_t bufferLength);
  TAudioInfoChannels GetChannels() const { return ChannelMode == 3 ? aicMono : aicStereo; }
};
