/*
 * Turns audio properties into display text through functions that keep no state: a raw channel
 * count goes through ChannelCountToAudioInfoChannels first and AudioChannelsToStr then names the
 * result, so a count of 6 ends as "MultiChannel".
 */
#include "ZelAudioInfoConsts.h"

#include "ZelBasic.h"

std::string AudioChannelsToStr(TAudioInfoChannels channels) {
  switch (channels) {
    case aicMono: return "Mono";
    case aicStereo: return "Stereo";
    case aicMultiChannel: return "MultiChannel";
    // Takes aicUnknown and also a value outside the enum, such as one cast from an int32_t.
    default: return "Unknown";
  }
}

TAudioInfoChannels ChannelCountToAudioInfoChannels(int32_t channelCount) {
  switch (channelCount) {
    case 0: return aicUnknown;
    case 1: return aicMono;
    case 2: return aicStereo;
    default: return aicMultiChannel;
  }
}

std::string BitRateToStr(int32_t bitRate, bool withUnit) {
  std::string s = std::to_string(bitRate);
  if (withUnit) s += " kb/s";
  return s;
}

std::string SampleRateToStr(int32_t sampleRate, bool withUnit) {
  std::string s = std::to_string(sampleRate);
  if (withUnit) s += " Hz";
  return s;
}

std::string TrackNumberFromStr(std::string_view track, bool numberOnly) {
  if (!numberOnly) return std::string(track);
  if (track.empty()) return std::string();
  return FirstDigitRun(track);
}
