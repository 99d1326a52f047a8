#include "ZelAudioInfoWAVPACK.h"

#include <algorithm>

#include "ZelFileInfoCommon.h"

const int32_t WavPackSampleRates[15] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                        32000, 44100, 48000, 64000, 88200, 96000, 192000};

namespace {

constexpr std::string_view kBlockId = "wvpk";

// The encoding mode of a version-3 header from its bits field and flags.
std::string Version3Encoder(int16_t bitsField, uint16_t flags) {
  if (bitsField > 0) {
    if (flags & 0x400) {
      std::string r = "hybrid";
      r += (flags & 0x80) ? " lossless" : " lossy";
      if (flags & 0x8000) r += " (high)";
      return r;
    }
    std::string r = std::to_string(bitsField + 3) + "-bit lossy";
    if (flags & 0x12) r += (flags & 0x10) ? " high" : " fast";
    return r;
  }
  if (bitsField < 0) return std::string();
  if (!(flags & 0x10)) return "lossless (fast mode)";
  return (flags & 0x8000) ? "lossless (high mode)" : "lossless";
}

// The suffix of the encoder's configuration sub-block (id 0x65, 2 words) among
// the bytes after the first block header; empty when there is none.
std::string ConfigSuffix(const uint8_t* buf, size_t size) {
  for (size_t p = 0; p + 2 < size; ++p) {
    if (buf[p] != 0x65 || buf[p + 1] != 0x02) continue;
    switch (buf[p + 2]) {
      case 8: return " (high)";
      case 0: return " (normal)";
      case 2: return " (fast)";
      case 6: return " (very fast)";
      default: return std::string();
    }
  }
  return std::string();
}

// Version-4 block flags.
constexpr uint32_t kMonoFlag = 0x4, kInitialBlock = 0x800, kFinalBlock = 0x1000, kFalseStereo = 0x40000000;

// The channels one version-4 block carries: a mono block is one channel, unless
// it holds two equal channels stored once (false stereo).
int32_t BlockChannels(uint32_t flags) { return (flags & kMonoFlag) && !(flags & kFalseStereo) ? 1 : 2; }

}  // namespace

TWavePackTag::TWavePackTag(const std::string& fileName) {
  if (!fileName.empty()) ReadFromFile(fileName);
}

TAudioInfoChannels TWavePackTag::GetChannels() const {
  if (ChannelCount == 1) return aicMono;
  if (ChannelCount == 2) return aicStereo;
  return aicMultiChannel;
}

bool TWavePackTag::ReadFromFile(const std::string& fileName) {
  return ReadTagAndHeader(fileName, [this](TReadStream& s) { return ReadHeader(s); });
}

bool TWavePackTag::ReadHeader(TReadStream& stream) {
  char id[4];
  stream.SetPosition(0);
  ReadZeroFilled(stream, id, sizeof(id));
  stream.SetPosition(0);
  if (HasBytes(id, "RIFF")) return ReadRIFFHeader(stream);
  if (HasBytes(id, kBlockId)) return ReadBlockHeader(stream);
  return false;
}

bool TWavePackTag::ReadRIFFHeader(TReadStream& stream) {
  uint8_t riff[12];
  stream.SetPosition(0);
  if (!ReadFull(stream, riff, sizeof(riff)) || !HasBytes(riff + 8, "WAVE")) return false;
  bool result = false;
  bool fmtFound = false;
  const int64_t size = stream.Size();
  while (stream.Position() < size) {
    const int64_t chunkStart = stream.Position();
    uint8_t head[8];
    if (!ReadFull(stream, head, sizeof(head))) break;
    const uint32_t chunkSize = GetLE32(head + 4);
    if (chunkSize == 0) break;
    if (HasBytes(head, "fmt ")) {
      uint8_t fmt[16];
      if (chunkSize < 16 || !ReadFull(stream, fmt, sizeof(fmt))) break;
      FormatTag = GetLE16(fmt);
      ChannelCount = GetLE16(fmt + 2);
      SampleRate = ClampToInt32(GetLE32(fmt + 4));
      Bits = GetLE16(fmt + 14);
      Bitrate = RoundHalfEven32(GetLE32(fmt + 8) / 125.0);  // kilobits per second
      result = true;
      fmtFound = true;
      stream.SetPosition(chunkStart + 8 + int64_t(chunkSize));
      continue;
    }
    if (!HasBytes(head, "data") || !fmtFound) break;
    uint8_t wv[36];
    ReadZeroFilled(stream, wv, sizeof(wv));
    if (!HasBytes(wv, kBlockId)) break;
    const uint32_t blockSize = GetLE32(wv + 4);
    const uint16_t flags = GetLE16(wv + 12);
    result = true;
    Version = GetLE16(wv + 8);
    ChannelCount = 2 - (flags & 1);
    Samples = GetLE32(wv + 16);
    Encoder = Version3Encoder(static_cast<int16_t>(GetLE16(wv + 10)), flags);
    if (SampleRate <= 0) SampleRate = 44100;
    Duration = double(Samples) / SampleRate;
    if (Duration > 0) Bitrate = RoundHalfEven32(double(FileSize - int64_t(blockSize)) * 8 / Duration);
    break;
  }
  return result;
}

bool TWavePackTag::ReadBlockHeader(TReadStream& stream) {
  uint8_t head[32];
  stream.SetPosition(0);
  ReadZeroFilled(stream, head, sizeof(head));
  if (!HasBytes(head, kBlockId)) return false;
  const uint32_t totalSamples = GetLE32(head + 12);
  const uint32_t flags = GetLE32(head + 24);
  Version = GetLE16(head + 8) >> 8;
  ChannelCount = CountChannels(stream, flags, GetLE32(head + 4));
  Bits = int32_t((flags & 3) + 1) * 8;
  Samples = totalSamples;
  BSamples = GetLE32(head + 20);
  const uint32_t rateIndex = (flags & 0xF800000) >> 23;
  SampleRate = rateIndex < 15 ? WavPackSampleRates[rateIndex] : 44100;
  Encoder = (flags & 8) ? "hybrid lossy" : "lossless";
  uint32_t n = totalSamples;
  if (n == 0 || n == 0xFFFFFFFFu) n = static_cast<uint32_t>(CountBlockSamples(stream));
  Duration = n > 0 && SampleRate > 0 ? double(n) / SampleRate : 0;
  if (n > 0) Bitrate = RoundHalfEven32(double(FileSize) * 8 * SampleRate / n);
  uint8_t after[4096];
  stream.SetPosition(32);
  ReadZeroFilled(stream, after, sizeof(after));
  Encoder += ConfigSuffix(after, sizeof(after));
  return true;
}

// More than two channels are stored as a group of blocks with one block index,
// from the block flagged initial to the one flagged final, each holding one or
// two channels: the channels of the group are summed.
int32_t TWavePackTag::CountChannels(TReadStream& stream, uint32_t flags, uint32_t blockSize) {
  int32_t channels = BlockChannels(flags);
  if (!(flags & kInitialBlock) || (flags & kFinalBlock)) return channels;
  const int64_t saved = stream.Position();
  TWindowReader reader(stream, 4096);
  int64_t pos = int64_t(blockSize) + 8;
  // A group holds at most 4096 channels, so the walk ends on a damaged chain.
  for (int32_t blocks = 1; blocks < 4096; ++blocks) {
    uint8_t head[32];
    if (reader.ReadAt(pos, head, sizeof(head)) < int64_t(sizeof(head)) || !HasBytes(head, kBlockId)) break;
    const uint32_t f = GetLE32(head + 24);
    if (f & kInitialBlock) break;  // the next group: this one had no final block
    channels += BlockChannels(f);
    if (f & kFinalBlock) break;
    pos += int64_t(GetLE32(head + 4)) + 8;
  }
  stream.SetPosition(saved);
  return channels;
}

int64_t TWavePackTag::CountBlockSamples(TReadStream& stream) {
  const int64_t saved = stream.Position();
  const int64_t size = stream.Size();
  // Blocks are read through a window, so a chain of tiny blocks costs no system
  // call per block; every step moves forward by 8 bytes at least.
  TWindowReader reader(stream);
  uint64_t sum = 0;
  int64_t pos = 0;
  for (;;) {
    uint8_t head[32];
    if (reader.ReadAt(pos, head, sizeof(head)) < int64_t(sizeof(head)) || !HasBytes(head, kBlockId)) break;
    sum += GetLE32(head + 20);
    pos += int64_t(GetLE32(head + 4)) + 8;
    if (pos >= size) break;
  }
  stream.SetPosition(saved);
  return ClampToInt64(sum);
}
