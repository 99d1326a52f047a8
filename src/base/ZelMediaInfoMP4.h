// Reader of the box structure of ISO base media files (MP4, M4A, M4V, MOV,
// 3GP, DASH segments, HEIF/HEIC/AVIF still images, CR3 raw files): media kind,
// duration, picture size, frame rate, audio layout, bit rate, image count,
// colour depth, resolution and the iTunes-style text tags. Media data is never
// read.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ZelAudioInfoConsts.h"

class TMediaInfoMP4 {
 public:
  TMediaInfoMP4();
  ~TMediaInfoMP4();
  TMediaInfoMP4(const TMediaInfoMP4&) = delete;
  TMediaInfoMP4& operator=(const TMediaInfoMP4&) = delete;

  // Closes the file and resets every value; ReadMetaData and Tag keep theirs.
  void Clear();
  // Clear, OpenFile and, when that succeeds, ParseBoxes. The file stays open
  // until the next Clear or the destructor.
  bool ReadFromFile(const std::string& fileName);
  // Opens the file and checks its file type box and major brand.
  bool OpenFile(const std::string& fileName);
  // Walks the boxes of the open file and derives the summary values.
  bool ParseBoxes();

  // The ID3v1 genre name of an iTunes genre number (1..80), else empty.
  static std::string GenreNumberToStr(int32_t genre);

  bool StreamOpen() const { return FStream != nullptr; }
  bool Opened() const { return FOpened; }
  // 0 video, 1 audio, 2 still image, 3 unknown.
  int32_t MediaKind() const { return FMediaKind; }
  const std::string& MajorBrand() const { return FMajorBrand; }
  int32_t Duration() const { return FDuration; }
  double DurationExact() const { return FDurationExact; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Rotated() const { return FRotated; }
  uint32_t VideoSampleCount() const { return FVideoSampleCount; }
  double VideoFramesPerSecond() const { return FVideoFramesPerSecond; }
  uint32_t AudioSampleCount() const { return FAudioSampleCount; }
  TAudioInfoChannels AudioChannels() const { return FAudioChannels; }
  int32_t AudioSampleRate() const { return FAudioSampleRate; }
  int32_t ImageCount() const { return FImageCount; }
  int32_t Bitrate() const { return FBitrate; }
  int32_t ColorDepth() const { return FColorDepth; }
  int32_t ResolutionX() const { return FResolutionX; }
  int32_t ResolutionY() const { return FResolutionY; }
  uint64_t MediaDataSize() const { return FMediaDataSize; }
  // Kind of the track being walked: 0 video, 1 audio, 3 unknown.
  int32_t TrackKind() const { return FTrackKind; }
  const std::string& Artist() const { return FArtist; }
  const std::string& Title() const { return FTitle; }
  const std::string& Album() const { return FAlbum; }
  const std::string& Track() const { return FTrack; }
  const std::string& Year() const { return FYear; }
  const std::string& Genre() const { return FGenre; }
  const std::string& DiscNumber() const { return FDiscNumber; }
  const std::string& Comment() const { return FComment; }

  // Read the tag items of the user data (true after construction).
  bool ReadMetaData = true;
  // Free for the caller.
  int32_t Tag = 0;

  // Limits that keep a crafted file from making a read slow or large: box and
  // tag item headers read per ParseBoxes, bytes taken from one tag text, and
  // tag text bytes read per ParseBoxes.
  static constexpr int64_t kMaxHeadersPerRead = 400000;
  static constexpr int64_t kMaxTagTextBytes = 1 << 20;
  static constexpr int64_t kMaxTagBytesPerRead = 16 << 20;

 private:
  // Reads up to n bytes at pos (bounded by the file); the rest of buf is zeroed.
  int64_t ReadAt(int64_t pos, void* buf, int64_t n);
  int64_t Left(int64_t pos) const { return pos < FFileSize ? FFileSize - pos : 0; }
  bool TakeHeader();

  void WalkBoxes(const std::string& path, int64_t start, int depth);
  void ReadMovieHeader(int64_t p);
  void ReadTrackHeader(int64_t p);
  void ReadSampleDescription(int64_t p);
  void ReadSampleCount(int64_t p);
  void ReadImageExtents(int64_t p);
  void ReadPixelInfo(int64_t p);
  void ReadTagItems(int64_t p);

  std::unique_ptr<std::ifstream> FStream;
  int64_t FFileSize = 0;
  std::vector<uint8_t> FCache;
  std::vector<int64_t> FCacheTags;  // block number held by each slot, -1 for none
  std::vector<int64_t> FCacheLens;  // bytes held by each slot
  int64_t FHeadersLeft = 0;
  int64_t FTagBytesLeft = 0;

  bool FOpened = false;
  int32_t FMediaKind = 3;
  std::string FMajorBrand;
  int32_t FDuration = 0;
  double FDurationExact = 0.0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FRotated = false;
  uint32_t FVideoSampleCount = 0;
  double FVideoFramesPerSecond = 0.0;
  uint32_t FAudioSampleCount = 0;
  TAudioInfoChannels FAudioChannels = aicUnknown;
  int32_t FAudioSampleRate = 0;
  int32_t FImageCount = 0;
  int32_t FBitrate = 0;
  int32_t FColorDepth = 0;
  int32_t FResolutionX = 0;
  int32_t FResolutionY = 0;
  uint64_t FMediaDataSize = 0;
  int32_t FTrackKind = 3;
  std::string FArtist;
  std::string FTitle;
  std::string FAlbum;
  std::string FTrack;
  std::string FYear;
  std::string FGenre;
  std::string FDiscNumber;
  std::string FComment;
};
