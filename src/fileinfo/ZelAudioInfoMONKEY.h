// Monkey's Audio files ("MAC "): the old header of versions below 3.98 and the
// descriptor layout from 3.98 on, with the APE tag at the end of the file.
#pragma once

#include <cstdint>
#include <string>

#include "ZelAudioInfoAPE.h"
#include "ZelAudioInfoConsts.h"

// Names of the compression levels 0, 1000, ..., 6000, by level / 1000.
extern const char* const MonkeyCompressionNames[7];

class TMonkeysAudioTag : public TAPEv2Tag {
 public:
  // Reads the file at once when the name is not empty.
  explicit TMonkeysAudioTag(const std::string& fileName = std::string());

  int32_t Version = 0;             // format version x 1000 (hides the APE footer's)
  std::string VersionStr;          // "3.99"
  uint32_t PeakLevel = 0;
  double PeakLevelRatio = 0;       // percent
  int64_t TotalSamples = 0;        // per channel
  int32_t CompressionMode = 0;
  std::string CompressionModeStr;  // "Normal", or the number of a level without a name
  int32_t FormatFlags = 0;
  bool HasPeakLevel = false;
  bool HasSeekElements = false;
  bool WavNotStored = false;
  int32_t Bits = 0;
  uint32_t SampleRate = 0;
  int64_t Bitrate = 0;             // bits per second

  TAudioInfoChannels GetChannels() const;
  TAudioInfoChannels Channels() const { return GetChannels(); }

  // True when the file has a complete header, with or without an APE tag. A
  // missing file or one that cannot be opened gives false.
  bool ReadFromFile(const std::string& fileName);
  bool ReadHeader(TReadStream& stream);

 private:
  uint16_t ChannelCount = 0;
};
