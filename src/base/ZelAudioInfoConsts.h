// Audio values shared by the media readers and the file list: the channel
// layout and the texts shown for channels, bit rate, sample rate and track.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum TAudioInfoChannels : int32_t {
  aicMono = 0,
  aicStereo = 1,
  aicMultiChannel = 2,
  aicUnknown = 3
};

// "Mono", "Stereo", "MultiChannel" or "Unknown".
std::string AudioChannelsToStr(TAudioInfoChannels channels);
// 0 -> unknown, 1 -> mono, 2 -> stereo, anything else (negative too) -> multichannel.
TAudioInfoChannels ChannelCountToAudioInfoChannels(int32_t channelCount);
// The decimal number, with " kb/s" appended when withUnit is set.
std::string BitRateToStr(int32_t bitRate, bool withUnit);
// The decimal number, with " Hz" appended when withUnit is set.
std::string SampleRateToStr(int32_t sampleRate, bool withUnit);
// numberOnly: the first run of ASCII digits of the text (empty for an empty
// text); otherwise the text unchanged.
std::string TrackNumberFromStr(std::string_view track, bool numberOnly);
