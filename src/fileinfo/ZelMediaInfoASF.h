// Advanced Systems Format files (WMA, WMV): the audio stream's properties, the
// play duration, the video frame size and nine text tags, all from the objects
// of the header. Data packets are never read.
#pragma once

#include <cstdint>
#include <string>

#include "ZelAudioInfoConsts.h"

class TMediaInfoASF {
 public:
  TMediaInfoASF() { Clear(); }

  double DurationExact = 0;  // seconds, preroll subtracted
  uint8_t ChannelCount = 0;  // 0 (nothing read), 1, 2 or 6
  int32_t AudioSampleRate = 0;
  int32_t Bitrate = 0;  // audio, kbit/s
  int32_t Height = 0, Width = 0;
  std::string Title, Artist, Album;
  int32_t TrackNumber = 0;
  std::string Year, Genre, Comment, DiscNumber;

  void Clear();
  // False when the file cannot be opened, is shorter than 16 bytes, does not
  // begin with the ASF header object, or a header object runs past its end.
  // Values are taken only when a usable audio stream (1, 2 or 6 channels,
  // 8000 to 96000 Hz) exists; otherwise every field stays cleared.
  bool ReadFromFile(const std::string& fileName);
  TAudioInfoChannels AudioChannels() const;
};
