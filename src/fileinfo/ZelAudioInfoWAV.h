// RIFF/WAVE files, Broadcast Wave included: stream values from the "fmt " and
// "data" chunks, text tags from a "LIST" chunk of type "INFO", and the title
// (and artist) from the file name when the file carries none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ZelAudioInfoConsts.h"

class TWAVTag {
 public:
  TWAVTag() { Clear(); }

  int32_t SampleRate = 0;
  double Duration = 0;  // seconds, in millisecond steps
  int32_t BitRate = 0;  // bits per second
  // INFO texts, trimmed, as UTF-8 (ISO-8859-1 bytes converted, well-formed
  // UTF-8 as stored).
  std::string Title, Artist, Album, Track, Year, Genre, Comment;

  TAudioInfoChannels GetChannels() const { return ChannelCountToAudioInfoChannels(ChannelCount); }
  TAudioInfoChannels Channels() const { return GetChannels(); }

  void Clear();
  // True when both a "fmt " and a "data" chunk were found. A missing file gives
  // false; a file that exists but cannot be opened raises EFOpenError, a failing
  // read EReadError.
  bool ReadFromFile(const std::string& fileName);
  // Stores the value in the field of an INFO id ("IART", "ICMT", "ICRD", "IGNR",
  // "INAM", "IPRD", "IPRT"; case-sensitive); false for any other id.
  bool StoreInfoValue(std::string_view id, std::string_view value);

 private:
  uint16_t ChannelCount = 0;
};
