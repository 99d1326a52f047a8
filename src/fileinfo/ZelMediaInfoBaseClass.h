// The common base of the media readers: the open file and the result fields
// they share (duration, picture size, audio channels and sample rate, bit rate,
// tags). The file stays open until the next Clear or destruction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZelAudioInfoConsts.h"
#include "ZelStreams.h"

class TMediaInfoBaseClass {
 public:
  TMediaInfoBaseClass() { Clear(); }
  TMediaInfoBaseClass(const TMediaInfoBaseClass&) = delete;
  TMediaInfoBaseClass& operator=(const TMediaInfoBaseClass&) = delete;
  TMediaInfoBaseClass(TMediaInfoBaseClass&&) = default;
  TMediaInfoBaseClass& operator=(TMediaInfoBaseClass&&) = default;

  int32_t Duration = 0;  // seconds, rounded
  double DurationExact = 0;
  int32_t Width = 0, Height = 0;
  TAudioInfoChannels AudioChannels = aicUnknown;
  int32_t AudioSampleRate = 0;
  double VideoFramesPerSecond = 0;
  int32_t ImageCount = 0;
  int32_t Bitrate = 0;  // kbit/s (1000 bits)
  int32_t ColorDepth = 0;
  bool ReadMetaData = true;
  std::string Artist, Title, Album, Year, Genre, Track, DiscNumber, Comment;
  int32_t Tag = 0;  // free for the caller

  // Closes the file and resets every result field.
  void Clear();
  // Opens the file (Clear first when one was loaded). False when the file does
  // not exist or is shorter than 24 bytes (the stream then stays open); a file
  // that cannot be opened raises EFOpenError.
  bool LoadFromFile(const std::string& fileName);
  // MediaKind from HasVideo and HasAudio.
  void UpdateMediaKind();

  bool IsLoaded() const { return Loaded; }
  int32_t GetMediaKind() const { return MediaKind; }
  bool GetHasAudio() const { return HasAudio; }
  bool GetHasVideo() const { return HasVideo; }
  const std::string& GetFileName() const { return FileName; }

 protected:
  std::unique_ptr<TReadStream> FileStream;
  std::string FileName;
  bool Loaded = false;
  int32_t MediaKind = 3;  // 0 video seen, 1 only audio seen, 3 neither
  bool HasAudio = false, HasVideo = false;
};
