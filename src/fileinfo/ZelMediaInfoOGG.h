// Ogg files with a Vorbis, Opus, Speex or Theora stream: the codec's
// identification header, the Vorbis-comment tags, and duration and bit rate
// from the last granule position. A multiplexed file (Theora video with Vorbis
// audio) gives its audio stream's values and its picture. FLAC in Ogg is read by
// ZelAudioInfoFLAC.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZelAudioInfoConsts.h"
#include "ZelAudioInfoFLAC.h"
#include "ZelFileInfoCommon.h"

namespace ZelMediaInfoOGG {

using ZelAudioInfoFLAC::GetID3v2TagSize;
using ZelAudioInfoFLAC::SyncSafeBytesToInt;

// Ogg pages read one after another: the page core shared with the FLAC reader,
// plus page headers walked without their data.
class TOGGStream : public ZelAudioInfoFLAC::TOGGStream {
 public:
  using ZelAudioInfoFLAC::TOGGStream::TOGGStream;

  static int64_t GetPageHeaderSize(const uint8_t* pageHeader) { return 27 + pageHeader[26]; }
  static int64_t GetPageSize(const uint8_t* pageHeader) {
    return GetPageHeaderSize(pageHeader) + GetPageDataSize(pageHeader);
  }
  // Reads the page header at the source's position into pageHeader. Without
  // "OggS" the source goes back and the result is false; otherwise the whole
  // page is copied to destination (or skipped when there is none).
  bool ReadPageHeader(uint8_t* pageHeader, TReadWriteStream* destination);
};

// The granule position of the last page, found by searching the last 40,964
// bytes backwards for "OggS"; 0 when there is none.
int64_t FindLastOggGranule(TReadStream& stream);

}  // namespace ZelMediaInfoOGG

// "1023 Byte", "1.00 KB", "1.50 MB" ... "YB": 4 significant digits and 2
// decimals with the current decimal separator.
std::string FormatFileSize(int64_t size);

class TMediaInfoOGG;

// One comment entry.
class TVorbisTagFrame {
 public:
  explicit TVorbisTagFrame(TMediaInfoOGG* /*owner, not stored*/) {}

  std::string Name;  // upper-cased
  int32_t Kind = 0;  // 0 no value, 1 text, 2 picture (METADATA_BLOCK_PICTURE)
  TMemoryStream Data;
  int32_t Index = 0;
  TMediaInfoOGG* Owner = nullptr;

  // Text: the value's bytes; picture: "COVER ART BINARY " and its size.
  std::string GetValue() const;
};

// Codec values.
constexpr int32_t oggCodecNone = 0, oggCodecVorbis = 1, oggCodecOpus = 2, oggCodecTheora = 3, oggCodecSpeex = 4;

class TMediaInfoOGG {
 public:
  TMediaInfoOGG() { Clear(); }

  std::string Album, Artist, Comment;
  int64_t FileSize = 0;
  std::string Genre, Title, TrackNumber, Date, DiscNumber;
  std::string FileName;
  bool Valid = false;
  std::vector<std::unique_ptr<TVorbisTagFrame>> Frames;
  uint8_t OpusHeader[19] = {};
  int32_t CommentCount = 0;
  uint8_t SpeexHeader[80] = {};
  uint8_t VorbisHeader[30] = {};
  uint8_t TheoraHeader[42] = {};  // numbers as stored (big-endian)
  int64_t StreamSize32 = 0;       // 64 bits, so that files over 2 GiB keep their size
  int32_t ID3Size = 0;
  int64_t AudioStart = 0;  // 64 bits as StreamSize32
  int64_t LastGranule = 0;
  double DurationSeconds = 0;
  int32_t BitRate = 0;  // kbit/s
  std::string Vendor;
  TMemoryStream FirstPage;
  bool ComputeDuration = true;
  bool CountPageBytes = false;
  int32_t Codec = oggCodecNone;
  // A Theora stream was found beside the audio stream of a multiplexed file
  // (Codec names the audio): TheoraHeader holds its header.
  bool TheoraFound = false;
  // The serial number of the stream Codec names in a multiplexed file.
  uint32_t StreamSerial = 0;
  bool Multiplexed = false;

  // Forgets the entries and every value read; the header records keep their
  // bytes (the getters choose by Codec) and the options stay.
  void Clear();
  // True when a stream was recognised: Ogg pages of Vorbis, Opus, Speex or
  // Theora (pages of another codec, FLAC among them, are not). A missing file or
  // one that cannot be opened gives false.
  bool ReadFromFile(const std::string& fileName);
  // 0 when a stream was recognised, 65535 otherwise (failures included). Reads
  // from position 0 and puts the stream back where it was.
  int32_t ReadFromStream(TReadStream& stream);

  TVorbisTagFrame* AddFrame(std::string_view name);
  void ClearFrames() { Frames.clear(); }
  // The value of the first entry of that name (ASCII case ignored); empty when none.
  std::string GetField(std::string_view name) const;

  double GetDuration() const;
  int32_t GetBitRate() const { return BitRate; }
  int32_t GetSampleRate() const;
  TAudioInfoChannels GetChannels() const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  double GetFrameRate() const;

 private:
  bool ReadStream(TReadStream& stream);
  // The streams of a file whose first pages begin several streams: the audio
  // stream among them, and a Theora stream beside it.
  bool ReadMultiplexed(TReadStream& stream, int64_t start);
  // LastGranule, DurationSeconds and BitRate, when ComputeDuration is set.
  void ComputeLengths(TReadStream& stream);
  // appendPage appends the data of the stream's next page to the packet's end.
  void ReadComments(TMemoryStream& packet, TReadStream& source,
                    const std::function<bool(TMemoryStream&)>& appendPage);
  void ParseField(std::string_view entry);
  int64_t SumAudioPageBytes(TReadStream& stream) const;
};
