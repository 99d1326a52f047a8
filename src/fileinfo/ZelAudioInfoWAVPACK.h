// WavPack files: version 3 (RIFF/WAVE with a "wvpk" header at the start of the
// data chunk) and version 4 (a sequence of "wvpk" blocks), with the APE tag at
// the end of the file.
#pragma once

#include <cstdint>
#include <string>

#include "ZelAudioInfoAPE.h"
#include "ZelAudioInfoConsts.h"

// The sample rates of the version-4 block flags' rate index 0..14.
extern const int32_t WavPackSampleRates[15];

class TWavePackTag : public TAPEv2Tag {
 public:
  // Reads the file at once when the name is not empty.
  explicit TWavePackTag(const std::string& fileName = std::string());

  int32_t FormatTag = 0;    // RIFF format tag of a version-3 file
  std::string ChannelMode;  // stays empty
  double Ratio = 0;         // stays 0
  int32_t Version = 0;      // the WavPack stream version (hides the APE footer's)
  std::string Encoder;      // the encoding mode
  int64_t Samples = 0;      // total samples per channel stored in the header
  int64_t BSamples = 0;     // samples of the first version-4 block
  int32_t Bits = 0;         // bits per sample
  int32_t Bitrate = 0;      // bits per second (kilobits per second from a version-3 fmt chunk alone)
  int32_t SampleRate = 0;

  TAudioInfoChannels GetChannels() const;
  TAudioInfoChannels Channels() const { return GetChannels(); }

  // True when the file has a WavPack header, with or without an APE tag (the
  // text fields stay empty without a readable one). A missing file or one that
  // cannot be opened gives false.
  bool ReadFromFile(const std::string& fileName);
  bool ReadHeader(TReadStream& stream);
  bool ReadRIFFHeader(TReadStream& stream);
  bool ReadBlockHeader(TReadStream& stream);
  // The sum of the block sample counts of the block chain from offset 0; the
  // stream's position is the same afterwards.
  int64_t CountBlockSamples(TReadStream& stream);
  // The channels of the first block group of a version-4 stream, whose first
  // block has these flags and this size; the stream's position is the same
  // afterwards.
  int32_t CountChannels(TReadStream& stream, uint32_t flags, uint32_t blockSize);

 private:
  int32_t ChannelCount = 0;
};
