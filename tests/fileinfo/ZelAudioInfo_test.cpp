// The audio facade: reader choice by extension and signature, the copied
// values, the own ADTS / AC-3 / MIDI probes, the file-name fallback, error
// texts and text cleaning.
#include "ZelAudioInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "FileInfoTestUtil.h"
#include "ZelAudioInfoWAVPACK.h"

using fitest::TTempDir;

namespace {

const std::string kAudio = std::string(LEXAVO_FIXTURES) + "/fileinfo/audio/";

// One ADTS frame: rate index, channel configuration, frame length (header included).
std::string AdtsFrame(int rateIndex, int channels, int frameLength) {
  std::string f(size_t(frameLength), '\0');
  f[0] = char(0xFF);
  f[1] = char(0xF1);
  f[2] = char((1 << 6) | (rateIndex << 2) | ((channels >> 2) & 1));
  f[3] = char(((channels & 3) << 6) | ((frameLength >> 11) & 3));
  f[4] = char((frameLength >> 3) & 0xFF);
  f[5] = char(((frameLength & 7) << 5) | 0x1F);
  f[6] = char(0xFC);
  return f;
}

std::string Ac3(size_t size, int rateCode, int frameSizeCode, int acmod) {
  std::string f(size, '\0');
  f[0] = 0x0B;
  f[1] = 0x77;
  f[4] = char((rateCode << 6) | frameSizeCode);
  f[6] = char(acmod << 5);
  return f;
}

}  // namespace

TEST(AudioInfo, ExtensionTable) {
  const std::map<std::string, TAudioInfoFormat> table = {
      {"WV", aifWV},   {"WMA", aifWMA},  {"WAVE", aifWAV}, {"WAV", aifWAV},   {"BWF", aifWAV}, {"SPX", aifOGG},
      {"OPUS", aifOGG}, {"OGG", aifOGG}, {"RA", aifRM},    {"MP3", aifMP3},   {"MP2", aifMP3}, {"MP1", aifMP3},
      {"M4B", aifM4A}, {"M4A", aifM4A},  {"FLAC", aifFLAC}, {"APE", aifAPE},  {"AC3", aifAC3}, {"AAC", aifAAC},
      {"MKA", aifUnknow}, {"MID", aifUnknow}, {"", aifUnknow}, {"wav", aifUnknow}};
  for (const auto& [key, format] : table) EXPECT_EQ(AudioFormatFromExtension(key), format) << key;
}

TEST(AudioInfo, SignatureTable) {
  struct TCase {
    std::string head;
    TAudioInfoFormat format;
  };
  const std::string asf("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
  const std::vector<TCase> cases = {
      {"ID3", aifMP3}, {"\xFF\xFB", aifMP3}, {"\xFF\xFA", aifUnknow}, {"\xFF\xF0", aifAAC}, {"\xFF\xF1", aifAAC},
      {"\xFF\xF8", aifAAC}, {"\xFF\xF9", aifAAC}, {"fLaC", aifFLAC}, {"OggS", aifOGG}, {asf, aifWMA},
      {asf.substr(0, 15) + "X", aifUnknow}, {".RMF", aifRM}, {"wvpk", aifWV}, {"MAC ", aifAPE},
      {"RIFF\1\2\3\4WAVE", aifWAV}, {"RIFF\1\2\3\4AVI ", aifUnknow}, {"\x0B\x77", aifAC3}, {"MThd", aifMIDI},
      {"\x1A\x45\xDF\xA3", aifMKA}, {std::string("\0\0\0\x20" "ftypM4A ", 12), aifM4A},
      {std::string("\0\1\2\3" "ftypisom", 12), aifM4A}, {std::string("\0\0\0\x20" "ftypdash", 12), aifM4A},
      {std::string("\1\0\0\x20" "ftypM4A ", 12), aifUnknow}, {std::string("\0\0\0\x20" "ftypqt  ", 12), aifUnknow},
      {"hello", aifUnknow}};
  for (const auto& c : cases) {
    std::string head = c.head;
    head.resize(16, '\0');
    EXPECT_EQ(AudioFormatFromSignature(reinterpret_cast<const uint8_t*>(head.data()), 20), c.format) << c.head;
  }
  EXPECT_EQ(AudioFormatFromSignature(reinterpret_cast<const uint8_t*>("ID3\0\0\0\0\0\0\0\0\0\0\0\0\0"), 19),
            aifUnknow);
}

TEST(AudioInfo, FileNameFallbackAndUnknownContent) {
  TTempDir dir;
  TAudioInfo a;
  EXPECT_FALSE(a.ReadFromFile(dir.Write("Band - Song.xyz", std::string(100, 'x'))));
  EXPECT_EQ(a.Artist, "Band");
  EXPECT_EQ(a.Title, "Song");
  EXPECT_EQ(a.Format, aifUnknow);
  EXPECT_EQ(a.Error, "");
  EXPECT_EQ(a.Codec, "Unknown");

  EXPECT_FALSE(a.ReadFromFile(dir.Write("Song.mp3", std::string(4000, '\0'))));
  EXPECT_EQ(a.Artist, "");
  EXPECT_EQ(a.Title, "Song");

  // 19 bytes that would be an MP3 signature: too short to be recognised.
  EXPECT_FALSE(a.ReadFromFile(dir.Write("short.bin", std::string("ID3") + std::string(16, '\0'))));
  EXPECT_EQ(a.Title, "short");
  EXPECT_EQ(a.Format, aifUnknow);

  // Missing files and folders: nothing at all.
  EXPECT_FALSE(a.ReadFromFile(dir.Path("missing.mp3")));
  EXPECT_EQ(a.Title, "");
  EXPECT_EQ(a.FileName, "");
  EXPECT_FALSE(a.ReadFromFile(dir.Path("")));
  EXPECT_EQ(a.FileName, "");
}

TEST(AudioInfo, WavContentNamedMp3GoesThroughTheSignature) {
  TTempDir dir;
  std::ifstream in(kAudio + "sox_stereo8.wav", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 100u);
  TAudioInfo a;
  EXPECT_TRUE(a.ReadFromFile(dir.Write("riff.mp3", bytes)));
  EXPECT_EQ(a.Format, aifWAV);
  EXPECT_EQ(a.Title, "riff");
  EXPECT_GT(a.SampleRate, 0);
}

namespace {

std::string FixtureBytes(const std::string& name) {
  std::ifstream in(kAudio + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// Files that other programs write, and files whose name tells a wrong format,
// through the facade: the values the judges give (tools/make_audio_fixtures.sh),
// or the reader's failure where the file is not of the kind its name says.
TEST(AudioInfo, StreamedWavCountsTheBytesThatAreThere) {
  // ffmpeg's WAV on a pipe, sizes 0xFFFFFFFF (mediainfo: 2.000 s).
  TAudioInfo a(kAudio + "streamed.wav");
  EXPECT_EQ(a.Format, aifWAV);
  EXPECT_DOUBLE_EQ(a.DurationExact, 2.0);
  EXPECT_EQ(a.Duration, 2);
}

TEST(AudioInfo, WavPackWithoutTagAndWithSixChannels) {
  // As wavpack writes it by default, without an APE tag (ffprobe: 8000 Hz,
  // 2 channels, 0.5 s), and with six channels.
  TAudioInfo a(kAudio + "notag.wv");
  EXPECT_EQ(a.Format, aifWV);
  EXPECT_EQ(a.SampleRate, 8000);
  EXPECT_EQ(a.Channels, aicStereo);
  EXPECT_DOUBLE_EQ(a.DurationExact, 0.5);
  EXPECT_EQ(a.Title, "notag");
  ASSERT_TRUE(a.ReadFromFile(kAudio + "six.wv"));
  EXPECT_EQ(a.Channels, aicMultiChannel);
}

TEST(AudioInfo, AviNamedMp3IsNoMp3) {
  TTempDir dir;
  TAudioInfo a;
  // A real AVI: no MPEG audio stream, no values.
  EXPECT_FALSE(a.ReadFromFile(dir.Write("clip.mp3", FixtureBytes("clip.avi"))));
  EXPECT_EQ(a.Format, aifUnknow);
  EXPECT_EQ(a.SampleRate, 0);
  EXPECT_EQ(a.DurationExact, 0);
  EXPECT_EQ(a.Title, "clip");
  // Bytes of an AVI that look like a header with the reserved sample rate (whose
  // frame would reach 65534 bytes on), a header there and a sync after it: no
  // confirmed frame, no values.
  std::string avi = "RIFF" + fitest::LE32(200000) + "AVI LIST" + std::string(100, '\0');
  const size_t first = avi.size();
  avi += std::string("\xFF\xFB\x9C\x00", 4);
  avi.resize(first + 65534, '\0');
  avi += std::string("\xFF\xFB\x90\x00", 4);
  avi.resize(first + 65534 + 417, '\0');
  avi += std::string("\xFF\xE0\x00\x00", 4) + std::string(50000, '\0');
  EXPECT_FALSE(a.ReadFromFile(dir.Write("riff.mp3", avi)));
  EXPECT_EQ(a.SampleRate, 0);
  EXPECT_EQ(a.DurationExact, 0);
  EXPECT_EQ(a.Format, aifUnknow);
}

TEST(AudioInfo, WmaNameOnOtherContent) {
  TTempDir dir;
  TAudioInfo a;
  // A text named .wma is no ASF file; an MP3 named .wma is found by its signature.
  EXPECT_FALSE(a.ReadFromFile(dir.Write("text.wma", "just some text, not audio at all")));
  EXPECT_EQ(a.Format, aifUnknow);
  EXPECT_EQ(a.Title, "text");
  EXPECT_TRUE(a.ReadFromFile(dir.Write("song.wma", FixtureBytes("cbr128_id3v23.mp3"))));
  EXPECT_EQ(a.Format, aifMP3);
  EXPECT_EQ(a.Title, "MP3 Title");
}

TEST(AudioInfo, FlacInOggUnderItsUsualNames) {
  // flac --ogg (mediainfo: 8000 Hz, 1 channel, 1.000 s; exiftool: the texts).
  TTempDir dir;
  TAudioInfo a;
  for (const std::string& name : {kAudio + "ogg.oga", dir.Write("ogg.ogg", FixtureBytes("ogg.oga"))}) {
    ASSERT_TRUE(a.ReadFromFile(name)) << name;
    EXPECT_EQ(a.Format, aifFLAC);
    EXPECT_EQ(a.SampleRate, 8000);
    EXPECT_EQ(a.Channels, aicMono);
    EXPECT_DOUBLE_EQ(a.DurationExact, 1.0);
    EXPECT_EQ(a.Title, "Ogg FLAC");
    EXPECT_EQ(a.Artist, "In Ogg");
  }
}

TEST(AudioInfo, SampleFilesThroughTheFacade) {
  struct TCase {
    const char* file;
    TAudioInfoFormat format;
  };
  const TCase cases[] = {{"cbr128_id3v23.mp3", aifMP3}, {"tagged.flac", aifFLAC}, {"vorbis_tags.ogg", aifOGG},
                         {"tags.opus", aifOGG},         {"mono16k.spx", aifOGG},  {"tags.wma", aifWMA},
                         {"tagged.wv", aifWV},          {"ffmpeg_info.wav", aifWAV}, {"vorbis_tags.mka", aifMKA},
                         {"ra144.ra", aifRM}};
  for (const auto& c : cases) {
    TAudioInfo a(kAudio + c.file);
    EXPECT_EQ(a.Format, c.format) << c.file;
    EXPECT_GT(a.SampleRate, 0) << c.file;
    EXPECT_NE(a.Channels, aicUnknown) << c.file;
    EXPECT_FALSE(a.Title.empty()) << c.file;
    EXPECT_EQ(a.Duration, int32_t(std::nearbyint(a.DurationExact))) << c.file;
    EXPECT_EQ(a.Error, "") << c.file;
  }
  // Known values of two of them.
  TAudioInfo mp3(kAudio + "cbr128_id3v23.mp3");
  EXPECT_EQ(mp3.BitRate, 128);
  // WavPack's bits per second count in units of 1024 bits.
  TAudioInfo wv(kAudio + "tagged.wv");
  TWavePackTag tag;
  ASSERT_TRUE(tag.ReadFromFile(kAudio + "tagged.wv"));
  EXPECT_EQ(wv.BitRate, int32_t(std::nearbyint(tag.Bitrate / 1024.0)));
  EXPECT_NE(wv.BitRate, tag.Bitrate / 1000);
}

TEST(AudioInfo, AdtsWalk) {
  TTempDir dir;
  std::string file;
  for (int i = 0; i < 43; ++i) file += AdtsFrame(4, 2, 400);
  TAudioInfo a;
  EXPECT_TRUE(a.ReadFromFile(dir.Write("x.aac", file)));
  EXPECT_EQ(a.Format, aifAAC);
  EXPECT_DOUBLE_EQ(a.DurationExact, 43 * 1024.0 / 44100);
  EXPECT_EQ(a.Duration, 1);
  EXPECT_EQ(a.SampleRate, 44100);
  EXPECT_EQ(a.Channels, aicStereo);
  EXPECT_EQ(a.BitRate, int32_t(std::nearbyint(43 * 393 * 8 / (43 * 1024.0 / 44100 * 1000))));

  // A frame length of 0 ends the walk instead of looping on one header.
  EXPECT_TRUE(a.ReadFromFile(dir.Write("zero.aac", AdtsFrame(3, 1, 400) + AdtsFrame(3, 1, 0) + std::string(500, 0))));
  EXPECT_DOUBLE_EQ(a.DurationExact, 1024.0 / 48000);
  EXPECT_EQ(a.Channels, aicMono);

  // Not ADTS (layer bits set): false, and the AAC routine gives no file-name texts.
  std::string bad = AdtsFrame(4, 2, 400);
  bad[1] = char(0xF3);
  EXPECT_FALSE(a.ReadFromFile(dir.Write("bad.aac", bad)));
  EXPECT_EQ(a.Format, aifUnknow);
  EXPECT_EQ(a.Title, "");
}

TEST(AudioInfo, Ac3Header) {
  TTempDir dir;
  TAudioInfo a;
  EXPECT_TRUE(a.ReadFromFile(dir.Write("x.ac3", Ac3(1000000, 0, 16, 7))));
  EXPECT_EQ(a.Format, aifAC3);
  EXPECT_DOUBLE_EQ(a.DurationExact, 62.5);
  EXPECT_EQ(a.Duration, 62);
  EXPECT_EQ(a.BitRate, 128);
  EXPECT_EQ(a.SampleRate, 48000);
  EXPECT_EQ(a.Channels, aicMultiChannel);
  // Sample-rate code 3, frame-size code 38: no rate, no bit rate, but an AC-3 file.
  EXPECT_TRUE(a.ReadFromFile(dir.Write("y.ac3", Ac3(5000, 3, 38, 1))));
  EXPECT_EQ(a.SampleRate, 0);
  EXPECT_EQ(a.BitRate, 0);
  EXPECT_EQ(a.DurationExact, 0);
  EXPECT_EQ(a.Channels, aicMono);
  // Found by its signature under another extension.
  EXPECT_TRUE(a.ReadFromFile(dir.Write("z.bin", Ac3(100000, 1, 37, 2))));
  EXPECT_EQ(a.Format, aifAC3);
  EXPECT_EQ(a.SampleRate, 44100);
  EXPECT_EQ(a.BitRate, 640);
  EXPECT_FALSE(a.ReadFromFile(dir.Write("w.ac3", "\x0B\x77\0\0")));
}

TEST(AudioInfo, MidiHeader) {
  TTempDir dir;
  TAudioInfo a;
  EXPECT_TRUE(a.ReadFromFile(dir.Write("song.mid", std::string("MThd") + std::string(18, '\0'))));
  EXPECT_EQ(a.Format, aifMIDI);
  EXPECT_EQ(a.Title, "song");  // from the extension's file-name routine
  EXPECT_EQ(a.SampleRate, 0);
}

TEST(AudioInfo, OpenFailureBecomesTheErrorText) {
  TTempDir dir;
  const std::string path = dir.Write("locked.mp3", std::string(100, 'x'));
  TAudioInfo a;
  {
    fitest::TOpenDenied denied;
    EXPECT_FALSE(a.ReadFromFile(path));
  }
  EXPECT_EQ(a.Error.rfind("Error [EFOpenError]: ", 0), 0u) << a.Error;
  EXPECT_GT(a.Error.size(), std::string("Error [EFOpenError]: ").size());
  EXPECT_EQ(a.Artist, a.Error);
  EXPECT_EQ(a.Title, a.Error);
  EXPECT_EQ(a.Album, a.Error);
  EXPECT_EQ(a.FileName, path);
  // The next read starts clean.
  EXPECT_FALSE(a.ReadFromFile(path));
  EXPECT_EQ(a.Error, "");
}

TEST(AudioInfo, TextCleaningAndTrackNumber) {
  TTempDir dir;
  // A WAV with an INFO comment holding CR LF, a TAB and a track 7/12.
  auto info = [](const std::string& id, const std::string& v) { return fitest::Chunk(id, v + std::string(1, '\0')); };
  std::string fmt = fitest::LE16(1) + fitest::LE16(2) + fitest::LE32(8000) + fitest::LE32(32000) +
                    fitest::LE16(4) + fitest::LE16(16);
  std::string list = "INFO" + info("ICMT", "line one\r\nline\ttwo") + info("IPRT", "7/12") + info("INAM", "  T  ");
  std::string body = "WAVE" + fitest::Chunk("fmt ", fmt) + fitest::Chunk("LIST", list) +
                     fitest::Chunk("data", std::string(32000, '\0'));
  const std::string path = dir.Write("c.wav", "RIFF" + fitest::LE32(uint32_t(body.size())) + body);
  TAudioInfo a;
  a.Tag = 17;
  ASSERT_TRUE(a.ReadFromFile(path));
  EXPECT_EQ(a.Comment, "line one\r\nline two");
  EXPECT_EQ(a.Track, "7/12");
  EXPECT_EQ(a.GetTrackNumber(), "7");
  EXPECT_EQ(a.Title, "T");
  EXPECT_EQ(a.BitRate, 250);  // 256000 bits / 1024
  EXPECT_EQ(a.Tag, 17);
  a.RemoveLineBreaks = true;
  ASSERT_TRUE(a.ReadFromFile(path));
  EXPECT_EQ(a.Comment, "line one line two");
  EXPECT_TRUE(a.RemoveLineBreaks);
  a.Clear();
  EXPECT_EQ(a.GetTrackNumber(), "");
  EXPECT_EQ(a.Tag, 17);
}
