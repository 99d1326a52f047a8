// FLAC files, native and carried in Ogg: the stream information, the metadata
// block walk and the Vorbis comments. TBufferedStream puts a 1024-byte buffer in
// front of the file so that the many small reads of the walk cost few reads.
//
// A writer that does not know the length when it writes the stream information
// (ffmpeg to a pipe, FLAC in Ogg) leaves the sample count 0: the count is then
// the stream's, from the last whole Ogg page of the FLAC stream, or from the last
// frame of a native file (or, when that is cut or damaged, estimated from the
// first frames and the size). A file whose length cannot be found is no success.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZelAudioInfoConsts.h"
#include "ZelFileInfoCommon.h"

// Fills count bytes of the buffer with zeros, then reads up to count bytes into
// it; a short read leaves zeros and raises nothing.
inline void ReadStreamBytes(TReadStream& stream, void* buffer, int64_t count) {
  ReadZeroFilled(stream, buffer, count);
}

// A stream over a 1024-byte buffer in front of a source stream (not owned).
// Reads fill the buffer from the source; writes collect in it and go to the
// source when it is full, on a seek elsewhere, on Flush and when the stream is
// destroyed. Seeking from the end counts the offset backwards (StreamSize -
// offset). Writing needs a source that can be written (TReadWriteStream).
class TBufferedStream : public TReadWriteStream {
 public:
  explicit TBufferedStream(TReadStream& source);
  ~TBufferedStream() override;
  TBufferedStream(const TBufferedStream&) = delete;
  TBufferedStream& operator=(const TBufferedStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Position() const override { return BufferStart + BufferPos; }
  int64_t Size() const override { return StreamSize; }
  int64_t GetSize() const { return StreamSize; }
  void SetSize(int64_t size) override;
  void Flush();

  uint8_t Buffer[1024] = {};
  int32_t BufferPos = 0;
  int32_t BufferCount = 0;
  TReadStream* Source;
  int64_t BufferStart = 0;
  int64_t StreamSize = 0;
  bool Dirty = false;

 private:
  TReadWriteStream& WritableSource();
};

namespace ZelAudioInfoFLAC {

// count bytes (at most 4), the 7 low bits of each, most significant first.
int32_t SyncSafeBytesToInt(const uint8_t* bytes, int32_t count);
// The size of an ID3v2 tag at the start (header included), 0 without one or when
// it would be larger than the stream. The stream is left after the 10 bytes read.
int32_t GetID3v2TagSize(TReadStream& stream);

// The granule position of the last whole page of the logical stream serial that
// ends a packet (a page whose granule position is -1 ends none), searched backwards
// from the end of the stream over at most 16 MiB; 0 when there is none. The
// pages of other streams of a multiplexed file are passed over.
int64_t FindLastGranuleOfStream(TReadStream& stream, uint32_t serial);

// Ogg pages of a FLAC-in-Ogg stream, read one after another.
class TOGGStream {
 public:
  explicit TOGGStream(TReadStream* source);

  TReadStream* Source;  // not owned
  int64_t PageCount = 0;
  uint8_t PageHeader[282] = {};  // 27 header bytes and 255 lacing values

  // The sum of the first (byte 26) lacing values of a page header.
  static int64_t GetPageDataSize(const uint8_t* pageHeader);
  // Appends the data of the next page to the destination (at its position);
  // false when the page could not be read whole.
  bool ReadPage(TReadWriteStream& destination);
};

}  // namespace ZelAudioInfoFLAC

class TFlacTag;

// One Vorbis comment entry.
class TVorbisComment {
 public:
  explicit TVorbisComment(TFlacTag* owner) : Owner(owner) {}

  std::string Name;   // upper-cased
  int32_t Kind = 0;   // 0 no value, 1 text
  std::string Data;   // the value's UTF-8 bytes
  int32_t Index = 0;
  TFlacTag* Owner;    // not owned

  // The value with bytes below 32 other than CR and LF as blanks; empty for Kind 0.
  std::string GetValue() const;
};

struct TFlacMetaBlock {
  uint8_t Header[4] = {};
  std::string Data;
  int32_t BlockType = 0;
};

// Status values of TFlacTag::ReadFromStream.
constexpr int32_t flacOK = 0;
constexpr int32_t flacOnlyStreamInfo = 1;
constexpr int32_t flacEmpty = 4;
constexpr int32_t flacNotFlacInOgg = 7;
constexpr int32_t flacUnknown = 8;

class TFlacTag {
 public:
  TFlacTag() { ResetInfo(true, true); }

  uint8_t Header[42] = {};
  uint8_t OggHeader[51] = {};
  int32_t PaddingIndex = 0;
  bool PaddingIsLast = false;
  bool ExtraPadding = false;
  int32_t CommentIndex = 0;
  int32_t PaddingSize = 0;
  int64_t CommentPosition = 0;
  int64_t AudioStart = 0;
  int64_t AudioSize = 0;
  uint8_t Channels = 0;
  int32_t SampleRate = 0;
  uint8_t BitsPerSample = 0;
  int32_t BitRate = 0;  // kbit/s
  int64_t FileSize = 0;
  int64_t Samples = 0;
  int64_t CommentSize = 0;
  int32_t MetadataSize = 0;
  bool HasComments = false;
  std::string Album, Artist, Comment, Genre, Title, Date, TrackNumber, DiscNumber;
  std::vector<std::unique_ptr<TVorbisComment>> Comments;
  std::string Vendor;
  bool MetadataComplete = false;
  std::vector<TFlacMetaBlock> MetaBlocks;
  int32_t Kind = 0;  // 0 nothing read, 1 native FLAC, 2 FLAC in Ogg

  void Clear();
  void ResetInfo(bool clearInfo, bool clearTags);
  // True for status 0. A missing file or one that cannot be opened gives false; a
  // block or entry running past the end of the file raises EReadError.
  bool ReadFromFile(const std::string& fileName);
  int32_t ReadFromStream(TReadStream& stream, bool buffered, bool readTags);
  // The stream information is there: the marker, channels, rate and bits.
  bool HasStreamInfo() const;
  // HasStreamInfo, and the number of samples is known.
  bool IsValid() const;
  TAudioInfoChannels GetChannels() const;
  double GetDuration() const;
  std::string GetField(std::string_view name) const;
  TVorbisComment* AddComment(std::string_view name);
  int32_t AddMetaBlock(const uint8_t* header, int32_t blockType, int64_t length, TReadStream& stream);
  void ReadVorbisComment(TReadStream& stream, bool readTags);

 private:
  void ReadStreamInfo(const uint8_t* streamInfo);
  // The number of samples of a native stream whose stream information leaves it
  // 0 (unknown): from the last frame, else estimated from the first frames and
  // the size; 0 when no frame is found.
  int64_t SamplesFromFrames(TReadStream& stream, int64_t audioStart) const;
  // The block walk. For FLAC in Ogg, ensure(n) makes n bytes available behind
  // the position (appending pages) and is false when the stream is exhausted;
  // without it the walk ends at the end of the stream.
  int32_t WalkBlocks(TReadStream& stream, bool readTags, const std::function<bool(int64_t)>& ensure);
};
