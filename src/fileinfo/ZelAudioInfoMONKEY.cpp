/*
 * Reads a Monkey's Audio header and derives length, bit rate and level name from it. ReadFromFile
 * passes ReadHeader as a callback to the inherited helper that reads the tag. ReadHeader takes the
 * version first, since it decides which of two layouts follows; both branches fill the same
 * fields, from which the common tail computes the rest. Success needs bits, rate, samples and
 * channels all above zero.
 */
#include "ZelAudioInfoMONKEY.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ZelFileInfoCommon.h"

const char* const MonkeyCompressionNames[7] = {"Unknown", "Fast",   "Normal",   "High",
                                               "Extra High", "Insane", "BrainDead"};

namespace {

// (total frames - 1) x blocks per frame + final frame blocks, without overflow.
int64_t SamplesOfFrames(uint32_t totalFrames, uint32_t blocksPerFrame, uint32_t finalFrameBlocks) {
  // Ten frames of 73728 blocks with 1000 in the last give 9 x 73728 + 1000 = 664552. The largest
  // 32-bit inputs still fit uint64_t, so only the final conversion has to clamp.
  if (totalFrames == 0) return 0;
  return ClampToInt64(uint64_t(totalFrames - 1) * blocksPerFrame + finalFrameBlocks);
}

}  // namespace

TMonkeysAudioTag::TMonkeysAudioTag(const std::string& fileName) {
  if (!fileName.empty()) ReadFromFile(fileName);
}

TAudioInfoChannels TMonkeysAudioTag::GetChannels() const { return ChannelCountToAudioInfoChannels(ChannelCount); }

bool TMonkeysAudioTag::ReadFromFile(const std::string& fileName) {
  return ReadTagAndHeader(fileName, [this](TReadStream& s) { return ReadHeader(s); });
}

bool TMonkeysAudioTag::ReadHeader(TReadStream& stream) {
  uint8_t id[6];
  stream.SetPosition(0);
  if (!ReadFull(stream, id, sizeof(id)) || !HasBytes(id, "MAC ")) return false;
  Version = GetLE16(id + 4);
  char text[32];
  std::snprintf(text, sizeof(text), "%4.2f", Version / 1000.0);
  VersionStr = text;
  // The decimal mark of snprintf follows the C locale; a comma becomes a point, so 3990 gives
  // "3.99" everywhere.
  for (char& c : VersionStr)
    if (c == ',') c = '.';
  if (Version >= 3980) {
    uint8_t desc[46];
    if (!ReadFull(stream, desc, sizeof(desc))) return false;
    const uint32_t descriptorSize = GetLE32(desc + 2);
    const uint32_t headerSize = GetLE32(desc + 6);
    // The header follows the whole descriptor, whatever its size.
    stream.SetPosition(int64_t(descriptorSize));
    uint8_t h[24];
    const int64_t want = std::min<int64_t>(headerSize, sizeof(h));
    if (ReadZeroFilled(stream, h, sizeof(h)) < want) return false;
    // Bytes beyond the stated header size belong to whatever follows it, so they must not be taken
    // as fields.
    if (want < int64_t(sizeof(h))) std::memset(h + want, 0, sizeof(h) - size_t(want));
    CompressionMode = GetLE16(h);
    FormatFlags = GetLE16(h + 2);
    Bits = GetLE16(h + 16);
    ChannelCount = GetLE16(h + 18);
    SampleRate = GetLE32(h + 20);
    const uint32_t totalFrames = GetLE32(h + 12);
    if (totalFrames > 0) TotalSamples = SamplesOfFrames(totalFrames, GetLE32(h + 4), GetLE32(h + 8));
  } else {
    uint8_t h[30];
    if (!ReadFull(stream, h, sizeof(h))) return false;
    CompressionMode = GetLE16(h);
    FormatFlags = GetLE16(h + 2);
    ChannelCount = GetLE16(h + 4);
    SampleRate = GetLE32(h + 6);
    const uint32_t totalFrames = GetLE32(h + 18);
    const uint32_t finalFrameBlocks = GetLE32(h + 22);
    Bits = 16;
    if (FormatFlags & 1) Bits = 8;
    if (FormatFlags & 8) Bits = 24;
    HasPeakLevel = (FormatFlags & 4) != 0;
    HasSeekElements = (FormatFlags & 16) != 0;
    WavNotStored = (FormatFlags & 32) != 0;
    if (HasPeakLevel) {
      PeakLevel = GetLE32(h + 26);
      PeakLevelRatio = PeakLevel / double(uint64_t(1) << Bits) * 0.5 * 100;
    }
    uint32_t blocksPerFrame = 9216;
    // The old header stores no frame size, so version and level decide it: 3850 at level 4000 has
    // 73728 blocks a frame, at level 3000 only 9216.
    if (Version >= 3950)
      blocksPerFrame = 294912;
    else if (Version >= 3900 || (Version >= 3800 && CompressionMode == 4000))
      blocksPerFrame = 73728;
    if (totalFrames > 0) TotalSamples = SamplesOfFrames(totalFrames, blocksPerFrame, finalFrameBlocks);
  }
  // The bound keeps the index within the seven names: 2000 gives "Normal", while 2500 and 7000
  // stay numbers.
  if (CompressionMode % 1000 == 0 && CompressionMode <= 6000)
    CompressionModeStr = MonkeyCompressionNames[CompressionMode / 1000];
  else
    CompressionModeStr = std::to_string(CompressionMode);
  if (SampleRate > 0) Duration = double(TotalSamples) / SampleRate;
  if (TotalSamples > 0) Bitrate = RoundHalfEven64(double(FileSize) * 8 * SampleRate / double(TotalSamples));
  return Bits > 0 && SampleRate > 0 && TotalSamples > 0 && ChannelCount > 0;
}
