/*
 * Builds WavPack and Monkey's Audio headers byte by byte as strings and checks what TWavePackTag
 * and TMonkeysAudioTag read from them. The header tests wrap the bytes in a TMemoryReadStream,
 * call ReadHeader and compare the public fields. FileSize has to be set before ReadHeader wherever
 * a bit rate worked out from the file size is checked, since these tests hand over a bare stream.
 * The last test writes whole files to a temporary folder and goes through ReadFromFile, which also
 * looks for an APE tag behind the audio.
 */
#include "ZelAudioInfoWAVPACK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FileInfoTestUtil.h"
#include "ZelAudioInfoMONKEY.h"

using namespace fitest;

namespace {

// A WavPack 4 block: 32-byte header, then body bytes (size counts from offset 8).
std::string Block4(uint32_t totalSamples, uint32_t blockSamples, uint32_t flags, const std::string& body = "",
                   uint16_t version = 0x410) {
  // The size field leaves out the id and itself, so an empty body gives 32 - 8 = 24. A walk
  // therefore finds the next block at this block's start plus 8 plus the stored size.
  return "wvpk" + LE32(uint32_t(24 + body.size())) + LE16(version) + std::string(2, '\0') + LE32(totalSamples) +
         LE32(0) + LE32(blockSamples) + LE32(flags) + LE32(0) + body;
}

std::string APETagBytes(const std::string& title) {
  // An item is value size, flags, key, a zero byte, then the value. For the title "x" that is 4 +
  // 4 + 5 + 1 + 1 = 15 bytes.
  const std::string item = LE32(uint32_t(title.size())) + LE32(0) + "Title" + '\0' + title;
  // Only the 32-byte footer is written, with no header in front of the items. Its size field
  // counts items and footer together, so the title "x" stores 15 + 32 = 47.
  return item + "APETAGEX" + LE32(2000) + LE32(uint32_t(item.size() + 32)) + LE32(1) + LE32(0) +
         std::string(8, '\0');
}

// The sample-rate index sits in bits 23 to 26 of the flags, so kRate(9) is 0x04800000. An index of
// 31 also sets bit 27, which lies outside the four-bit field.
constexpr uint32_t kRate(uint32_t index) { return index << 23; }

// A version-3 file: RIFF/WAVE, fmt, extra chunks, then data beginning with the
// 36-byte "wvpk" header.
std::string Riff3(uint16_t bitsField, uint16_t flags, uint32_t totalSamples, const std::string& between = "",
                  uint32_t avgBytes = 176400, uint32_t rate = 44100) {
  // The channel count is fixed at 2 here, so a mono result can only come from the flags of the
  // "wvpk" header.
  std::string fmt = LE16(1) + LE16(2) + LE32(rate) + LE32(avgBytes) + LE16(4) + LE16(16);
  // The size field holds 1000, the same amount the bit-rate check takes off the file size. The
  // fields add up to 20 bytes and the zeros bring them to 36.
  std::string wv = "wvpk" + LE32(1000) + LE16(3) + LE16(bitsField) + LE16(flags) + LE16(0) + LE32(totalSamples) +
                   std::string(16, '\0');
  std::string body = "WAVE" + Chunk("fmt ", fmt) + between + Chunk("data", wv + std::string(64, 'd'));
  // The RIFF size counts everything after the size field, including the four bytes of "WAVE".
  return "RIFF" + LE32(uint32_t(body.size())) + body;
}

}  // namespace

TEST(WavPack4, BlockHeaderValues) {
  // The low two flag bits hold the bytes per sample minus one, so 0 to 3 mean 8, 16, 24 and 32
  // bits. Value 4 marks mono and value 8 selects the hybrid lossy text.
  struct {
    uint32_t flags;
    int32_t rate, bits;
    TAudioInfoChannels channels;
    const char* encoder;
  } const cases[] = {
      {kRate(9) | 1, 44100, 16, aicStereo, "lossless"},
      {kRate(10) | 4 | 2, 48000, 24, aicMono, "lossless"},
      {kRate(0) | 3, 6000, 32, aicStereo, "lossless"},
      {kRate(14) | 8, 192000, 8, aicStereo, "hybrid lossy"},
      {kRate(15) | 1, 44100, 16, aicStereo, "lossless"},  // index 15: 44100
      {kRate(31) | 1, 44100, 16, aicStereo, "lossless"},
  };
  for (const auto& c : cases) {
    TWavePackTag wv;
    TMemoryReadStream s(Block4(88200, 88200, c.flags, std::string(100, '\0')));
    // The stream is 132 bytes long, so at 44100 Hz the expected bit rate is 132 x 8 x 44100 /
    // 88200 = 528 bits per second.
    wv.FileSize = s.Size();
    ASSERT_TRUE(wv.ReadHeader(s));
    EXPECT_EQ(wv.SampleRate, c.rate) << c.flags;
    EXPECT_EQ(wv.Bits, c.bits);
    EXPECT_EQ(wv.Channels(), c.channels);
    EXPECT_EQ(wv.Encoder, c.encoder);
    EXPECT_EQ(wv.Version, 4);
    EXPECT_EQ(wv.Samples, 88200);
    EXPECT_DOUBLE_EQ(wv.Duration, 88200.0 / c.rate);
    EXPECT_EQ(wv.Bitrate, int32_t(std::nearbyint(double(s.Size()) * 8 * c.rate / 88200)));
  }
}

TEST(WavPack4, ChannelsOfABlockGroup) {
  // A block adds two channels, or one when the mono bit is set. The falseStereo bit turns a mono
  // block back into two channels, because the stream is stereo and both sides were stored once.
  constexpr uint32_t initial = 0x800, final = 0x1000, mono = 4, falseStereo = 0x40000000;
  struct {
    std::vector<uint32_t> flags;  // the blocks in file order
    TAudioInfoChannels channels;
    int32_t count;
  } const cases[] = {
      {{initial | final}, aicStereo, 2},
      {{initial | final | mono}, aicMono, 1},
      {{initial | final | mono | falseStereo}, aicStereo, 2},
      // Six channels as wavpack stores them: stereo, mono, mono, stereo.
      {{initial, mono, mono, final}, aicMultiChannel, 6},
      {{initial | mono, final | mono}, aicStereo, 2},
      // The walk stops at the final block, or at the next group's first block.
      {{initial, final, initial | final}, aicMultiChannel, 4},
      {{initial | mono, initial | final}, aicMono, 1},
  };
  for (const auto& c : cases) {
    std::string file;
    // The ten body bytes make each stored size 34 and each block 42 bytes long, so the walk has to
    // skip real data to reach the next header.
    for (uint32_t f : c.flags) file += Block4(1000, 1000, kRate(9) | 1 | f, std::string(10, 'b'));
    TWavePackTag wv;
    TMemoryReadStream s(file);
    ASSERT_TRUE(wv.ReadHeader(s));
    EXPECT_EQ(wv.Channels(), c.channels) << c.count;
    // CountChannels takes the first block's flags and stored size from its caller, here 24 + 10 =
    // 34, and adds the blocks that follow.
    EXPECT_EQ(wv.CountChannels(s, kRate(9) | 1 | c.flags[0], 34), c.count);
  }
  // A chain that breaks before its final block counts what is there.
  const std::string cut = Block4(1000, 1000, kRate(9) | 1 | initial) + Block4(1000, 1000, kRate(9) | 1 | mono);
  TWavePackTag wv;
  // Dropping one byte leaves 31 of the second header's 32 bytes, so only the first stereo block
  // counts and the result is 2. With the header complete, the mono block adds one and gives 3,
  // although neither block carries the final bit.
  TMemoryReadStream s(cut.substr(0, cut.size() - 1));
  EXPECT_EQ(wv.CountChannels(s, kRate(9) | 1 | initial, 24), 2);
  TMemoryReadStream whole(cut);
  EXPECT_EQ(wv.CountChannels(whole, kRate(9) | 1 | initial, 24), 3);
}

TEST(WavPack4, EncoderSuffixFromTheConfigurationSubBlock) {
  struct {
    // The lengths are passed explicitly because the bodies contain zero bytes. Built from the bare
    // literal, "\x65\x02\x00\x00" would stop after two bytes.
    std::string body;
    const char* encoder;
  } const cases[] = {
      {std::string("\x21\x01xx\x65\x02\x08\x00", 8), "lossless (high)"},
      {std::string("\x65\x02\x00\x00", 4), "lossless (normal)"},
      {std::string("\x65\x02\x02\x00", 4), "lossless (fast)"},
      {std::string("\x65\x02\x06\x00", 4), "lossless (very fast)"},
      {std::string("\x65\x02\x07\x00\x65\x02\x08", 7), "lossless"},  // only the first pair counts
      {std::string("\x65\x03\x08", 3), "lossless"},
  };
  for (const auto& c : cases) {
    TWavePackTag wv;
    // The byte after the pair 0x65 0x02 picks the suffix: 0 normal, 2 fast, 6 very fast, 8 high.
    // With 7 there is no suffix, and a body with 0x65 0x03 has no such pair at all.
    TMemoryReadStream s(Block4(1000, 1000, kRate(9), c.body));
    ASSERT_TRUE(wv.ReadHeader(s));
    EXPECT_EQ(wv.Encoder, c.encoder);
  }
}

TEST(WavPack4, UnknownTotalComesFromTheBlockChain) {
  // Both 0 and 0xFFFFFFFF stand for a total that is not known. The length then has to come from
  // adding up the blocks: 4000 + 3000 + 100 = 7100 samples.
  for (uint32_t total : {0u, 0xFFFFFFFFu}) {
    const std::string file = Block4(total, 4000, kRate(9), std::string(20, 'x')) +
                             Block4(total, 3000, kRate(9), std::string(40, 'y')) + Block4(total, 100, kRate(9));
    TWavePackTag wv;
    TMemoryReadStream s(file);
    // This runs before ReadHeader on the same stream, so the count must not leave the stream
    // somewhere ReadHeader cannot start from.
    EXPECT_EQ(wv.CountBlockSamples(s), 7100);
    ASSERT_TRUE(wv.ReadHeader(s));
    // The cast widens the unsigned total, so 0xFFFFFFFF is expected as 4294967295 and not as -1.
    // Only Duration uses the counted 7100.
    EXPECT_EQ(wv.Samples, int64_t(total)) << "the stored total stays";
    // BSamples is the sample count of the first block alone, not the sum over the chain.
    EXPECT_EQ(wv.BSamples, 4000);
    EXPECT_DOUBLE_EQ(wv.Duration, 7100.0 / 44100);
  }
  // Nonsense: blocks of size 0 step 8 bytes at a time and the walk ends.
  std::string nonsense;
  // Bytes 20 to 23 of a block header hold its sample count. Here they fall on the zero size two
  // repeats further on, so each false block adds nothing and the sum stays 0.
  for (int i = 0; i < 20000; ++i) nonsense += "wvpk" + LE32(0);
  TWavePackTag wv;
  TMemoryReadStream s(nonsense);
  // An odd starting position shows that the walk begins at the start of the stream by itself and
  // puts the caller's position back afterwards.
  s.SetPosition(5);
  EXPECT_EQ(wv.CountBlockSamples(s), 0);
  EXPECT_EQ(s.Position(), 5);
  // A foreign or empty stream has no header.
  TMemoryReadStream foreign(std::string("OggS") + std::string(60, '\0'));
  EXPECT_FALSE(wv.ReadHeader(foreign));
  // The braces matter: with std::string() this line would declare a function instead of an empty
  // stream.
  TMemoryReadStream empty(std::string{});
  EXPECT_FALSE(wv.ReadHeader(empty));
}

TEST(WavPack3, RiffHeaderAndEncoderTable) {
  struct {
    // Bit 0x400 selects the hybrid texts, with 0x80 telling lossless from lossy, and bit 0 means
    // mono. Without 0x400 the bits field decides between the lossy and the lossless texts.
    uint16_t bitsField, flags;
    const char* encoder;
    int channels;
  } const cases[] = {
      {5, 0x400 | 0x80, "hybrid lossless", 2},
      {5, 0x400 | 0x8000 | 1, "hybrid lossy (high)", 1},
      {9, 0, "12-bit lossy", 2},
      {9, 0x10, "12-bit lossy high", 2},
      {9, 0x02, "12-bit lossy fast", 2},
      {0, 0, "lossless (fast mode)", 2},
      {0, 0x10 | 0x8000, "lossless (high mode)", 2},
      {0, 0x10, "lossless", 2},
  };
  for (const auto& c : cases) {
    TWavePackTag wv;
    TMemoryReadStream s(Riff3(c.bitsField, c.flags, 441000));
    // FileSize is deliberately not the length of the small stream. It gives round numbers: 441000
    // samples last 10 s, and 100000 bytes x 8 / 10 is 80000.
    wv.FileSize = 101000;
    ASSERT_TRUE(wv.ReadHeader(s));
    EXPECT_EQ(wv.Encoder, c.encoder);
    EXPECT_EQ(wv.Version, 3);
    EXPECT_EQ(wv.Channels(), c.channels == 1 ? aicMono : aicStereo);
    EXPECT_EQ(wv.FormatTag, 1);
    EXPECT_EQ(wv.SampleRate, 44100);
    EXPECT_EQ(wv.Bits, 16);
    EXPECT_EQ(wv.Samples, 441000);
    EXPECT_DOUBLE_EQ(wv.Duration, 10.0);
    EXPECT_EQ(wv.Bitrate, 80000) << "(101000 - 1000) x 8 / 10 s";
  }
  // A LIST chunk between fmt and data ends the walk: the fmt values only, the
  // bit rate in kilobits per second, no encoder.
  TWavePackTag wv;
  TMemoryReadStream s(Riff3(0, 0x10, 441000, Chunk("LIST", "INFOxxxx"), 176400));
  ASSERT_TRUE(wv.ReadHeader(s));
  // This path takes the rate from the fmt chunk, 176400 x 8 / 1000 = 1411.2, cut to 1411. Bitrate
  // is in kilobits here but in bits per second when the "wvpk" header is reached.
  EXPECT_EQ(wv.Bitrate, 1411);
  EXPECT_EQ(wv.Encoder, "");
  EXPECT_EQ(wv.SampleRate, 44100);
  // Not WAVE, or data before fmt: no header.
  std::string notWave = Riff3(0, 0, 1);
  // Offset 8 is the form type, after "RIFF" and the size.
  notWave.replace(8, 4, "AVI ");
  TMemoryReadStream nw(notWave);
  EXPECT_FALSE(wv.ReadHeader(nw));
  const std::string dataFirst = "RIFF" + LE32(100) + "WAVE" + Chunk("data", "wvpk" + std::string(40, '\0'));
  TMemoryReadStream df(dataFirst);
  EXPECT_FALSE(wv.ReadHeader(df));
}

namespace {

// Monkey's Audio 3.98 and later: "MAC ", version, descriptor, header.
std::string Monkey398(uint16_t version, uint16_t level, uint16_t channels, uint32_t rate, uint32_t totalFrames,
                      uint32_t blocksPerFrame, uint32_t finalBlocks, uint32_t descriptorSize = 52,
                      uint32_t headerSize = 24) {
  // These fields add up to the standard 52 bytes. The descriptorSize and headerSize arguments are
  // stored as given, whatever is really written.
  std::string d = "MAC " + LE16(version) + LE16(0) + LE32(descriptorSize) + LE32(headerSize) + LE32(0) + LE32(0) +
                  LE32(0) + LE32(0) + LE32(0) + std::string(16, '\0');
  // The comparison comes first because the subtraction is unsigned and would wrap to a huge length
  // for a descriptor below 52.
  d += std::string(descriptorSize > 52 ? descriptorSize - 52 : 0, '\0');
  // The header is 24 bytes in every case, so a smaller headerSize changes only what the file
  // claims. The sample rate takes the last four, at offset 20.
  d += LE16(level) + LE16(0) + LE32(blocksPerFrame) + LE32(finalBlocks) + LE32(totalFrames) + LE16(16) +
       LE16(channels) + LE32(rate);
  return d;
}

// The old header (below 3.98).
std::string MonkeyOld(uint16_t version, uint16_t level, uint16_t flags, uint16_t channels, uint32_t rate,
                      uint32_t totalFrames, uint32_t finalBlocks, uint32_t peak = 0) {
  // The peak value is always written, even when the flags do not announce it.
  return "MAC " + LE16(version) + LE16(level) + LE16(flags) + LE16(channels) + LE32(rate) + LE32(44) + LE32(0) +
         LE32(totalFrames) + LE32(finalBlocks) + LE32(peak);
}

}  // namespace

TEST(MonkeysAudio, DescriptorLayout) {
  TMonkeysAudioTag m;
  TMemoryReadStream s(Monkey398(3990, 2000, 2, 44100, 10, 73728, 1000));
  m.FileSize = 1000000;
  ASSERT_TRUE(m.ReadHeader(s));
  EXPECT_EQ(m.Version, 3990);
  EXPECT_EQ(m.VersionStr, "3.99");
  EXPECT_EQ(m.CompressionModeStr, "Normal");
  // All frames but the last are full, so ten frames give 9 x 73728 + 1000 = 664552 samples.
  EXPECT_EQ(m.TotalSamples, 9 * 73728 + 1000);
  EXPECT_EQ(m.Bits, 16);
  EXPECT_EQ(m.Channels(), aicStereo);
  EXPECT_DOUBLE_EQ(m.Duration, (9.0 * 73728 + 1000) / 44100);
  EXPECT_EQ(m.Bitrate, int64_t(std::nearbyint(1000000.0 * 8 * 44100 / (9.0 * 73728 + 1000))));
  // 3.97 style versions and an unnamed level.
  struct {
    uint16_t version, level;
    const char* versionStr;
    const char* levelStr;
  } const cases[] = {{3980, 1000, "3.98", "Fast"}, {3990, 2500, "3.99", "2500"}, {3990, 6000, "3.99", "BrainDead"},
                     {3990, 7000, "3.99", "7000"}, {4060, 0, "4.06", "Unknown"},  {3990, 5000, "3.99", "Insane"}};
  // A level without a name is shown as its number, such as "2500", while level 0 becomes
  // "Unknown".
  for (const auto& c : cases) {
    TMonkeysAudioTag t;
    TMemoryReadStream cs(Monkey398(c.version, c.level, 1, 8000, 1, 100, 100));
    ASSERT_TRUE(t.ReadHeader(cs));
    EXPECT_EQ(t.VersionStr, c.versionStr);
    EXPECT_EQ(t.CompressionModeStr, c.levelStr);
  }
  // A longer descriptor is skipped whole; a short header reads zeros past its size.
  TMonkeysAudioTag t;
  TMemoryReadStream longer(Monkey398(3990, 3000, 6, 48000, 2, 100, 50, 64));
  ASSERT_TRUE(t.ReadHeader(longer));
  EXPECT_EQ(t.Channels(), aicMultiChannel);
  EXPECT_EQ(t.SampleRate, 48000u);
  EXPECT_EQ(t.TotalSamples, 150);
  TMemoryReadStream shortHeader(Monkey398(3990, 3000, 2, 48000, 2, 100, 50, 52, 20));
  EXPECT_FALSE(t.ReadHeader(shortHeader)) << "the sample rate lies past the header's 20 bytes";
  // Cut files and foreign ids.
  const std::string full = Monkey398(3990, 2000, 2, 44100, 10, 73728, 1000);
  // Sixty bytes hold the whole descriptor but only 8 of the header's 24 bytes.
  TMemoryReadStream cut(full.substr(0, 60)), foreign("MAC!" + full.substr(4));
  EXPECT_FALSE(t.ReadHeader(cut));
  EXPECT_FALSE(t.ReadHeader(foreign));
  // Frame counts near 2^32 do not overflow.
  TMemoryReadStream huge(Monkey398(3990, 2000, 2, 44100, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
  ASSERT_TRUE(t.ReadHeader(huge));
  // The true total is (2^32 - 1) squared, about 1.8 x 10^19. That is beyond a signed 64-bit
  // integer, so the expected value is the largest one.
  EXPECT_EQ(t.TotalSamples, INT64_MAX);
}

TEST(MonkeysAudio, OldLayout) {
  // Frame length depends on version and level: 294912 blocks from 3950 on, 73728 for 3900 and
  // 3920, and for 3800 only at level 4000, otherwise 9216. Flag 1 means 8 bits and flag 8 means
  // 24, and 24 wins when both are set.
  struct {
    uint16_t version, level, flags;
    int32_t bits;
    int64_t blocksPerFrame;
  } const cases[] = {
      {3970, 2000, 0, 16, 294912}, {3950, 2000, 1, 8, 294912},   {3920, 2000, 8, 24, 73728},
      {3900, 3000, 0, 16, 73728},  {3800, 4000, 0, 16, 73728},   {3800, 3000, 0, 16, 9216},
      {3700, 4000, 0, 16, 9216},   {3970, 2000, 1 | 8, 24, 294912},
  };
  for (const auto& c : cases) {
    TMonkeysAudioTag m;
    // The added flags 4, 16 and 32 announce the peak level, the seek elements and the missing WAV
    // header, which the three EXPECT_TRUE checks below rely on.
    TMemoryReadStream s(MonkeyOld(c.version, c.level, c.flags | 4 | 16 | 32, 6, 44100, 3, 500, 16384));
    ASSERT_TRUE(m.ReadHeader(s)) << c.version;
    EXPECT_EQ(m.Bits, c.bits);
    EXPECT_EQ(m.TotalSamples, 2 * c.blocksPerFrame + 500) << c.version;
    EXPECT_EQ(m.Channels(), aicMultiChannel);
    EXPECT_TRUE(m.HasPeakLevel);
    EXPECT_TRUE(m.HasSeekElements);
    EXPECT_TRUE(m.WavNotStored);
    EXPECT_EQ(m.PeakLevel, 16384u);
    // The ratio is the peak over 2 to the power of the bit depth, times 50. For 16 bits that is
    // 16384 / 65536 x 50 = 12.5.
    EXPECT_DOUBLE_EQ(m.PeakLevelRatio, 16384.0 / std::pow(2.0, c.bits) * 50);
  }
  TMonkeysAudioTag m;
  TMemoryReadStream none(MonkeyOld(3970, 2000, 0, 2, 44100, 0, 0));
  EXPECT_FALSE(m.ReadHeader(none)) << "no frames, no samples";
  EXPECT_FALSE(m.HasPeakLevel);
}

TEST(LosslessFiles, ReadFromFileNeedsAHeaderAndReadsATagWhereThereIsOne) {
  TTempDir dir;
  const std::string wvBlock = Block4(44100, 44100, kRate(9) | 1, std::string(200, '\0'));
  const std::string monkey = Monkey398(3990, 2000, 2, 44100, 1, 73728, 44100) + std::string(100, 'm');
  const std::string tagV9 = [] {
    std::string t = APETagBytes("x");
    // The version field starts 8 bytes into the 32-byte footer, which is 24 bytes before the end.
    t.replace(t.size() - 24, 4, LE32(9000));
    return t;
  }();
  // The result follows the audio header alone. So d.wv fails although its tag is read and gives
  // the title, and b.wv succeeds with no tag.
  struct {
    std::string name, bytes;
    bool wavpack, result;
    const char* title;
  } const cases[] = {
      {"a.wv", wvBlock + APETagBytes("Wave"), true, true, "Wave"},
      {"b.wv", wvBlock, true, true, ""},  // no APE tag: the stream values all the same
      {"c.wv", wvBlock + tagV9, true, true, ""},  // unknown tag version: accepted
      {"d.wv", std::string(200, 'x') + APETagBytes("t"), true, false, "t"},
      {"a.ape", monkey + APETagBytes("Monkey"), false, true, "Monkey"},
      {"b.ape", monkey, false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.bytes);
    // Each reader is called through its own type and then moved into the common base pointer, so
    // the checks after the branches can be shared.
    std::unique_ptr<TAPEv2Tag> tag;
    bool result;
    if (c.wavpack) {
      auto wv = std::make_unique<TWavePackTag>();
      result = wv->ReadFromFile(path);
      tag = std::move(wv);
    } else {
      auto m = std::make_unique<TMonkeysAudioTag>();
      result = m->ReadFromFile(path);
      tag = std::move(m);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(tag->Title, c.title);
    // FileName is set only when the read succeeds, and a failed one leaves it empty.
    EXPECT_EQ(tag->FileName, c.result ? path : "");
  }
  // Without a tag the values are those of the header.
  TWavePackTag untagged(dir.Path("b.wv"));
  EXPECT_NEAR(untagged.Duration, 1.0, 1e-9);
  EXPECT_EQ(untagged.SampleRate, 44100);
  EXPECT_EQ(untagged.Channels(), aicStereo);
  // The constructor reads a named file.
  const std::string a = dir.Path("a.wv");
  TWavePackTag byName(a);
  EXPECT_EQ(byName.FileName, a);
  EXPECT_NEAR(byName.Duration, 1.0, 1e-9);
  // Missing files, folders and files that cannot be opened give false.
  TWavePackTag wv;
  TMonkeysAudioTag m;
  EXPECT_FALSE(wv.ReadFromFile(dir.Path("missing.wv")));
  EXPECT_FALSE(m.ReadFromFile(dir.Path("")));
  {
    // Opening fails only while this object lives, hence the inner block. Both readers turn the
    // failure into false, whereas the TWAVTag test expects an EFOpenError.
    TOpenDenied denied;
    EXPECT_FALSE(wv.ReadFromFile(a));
    EXPECT_FALSE(m.ReadFromFile(dir.Path("a.ape")));
  }
  // Reading the same file again shows that the earlier false came from the denied open, and that a
  // failed read does not spoil the object.
  EXPECT_TRUE(wv.ReadFromFile(a));
}
