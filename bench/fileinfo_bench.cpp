// The audio file readers against mediainfo and exiftool on the same files: every
// committed sample file (WAV, BWF, WavPack, MP3, FLAC, Ogg FLAC, Matroska audio,
// Ogg Vorbis, Opus, Speex and Theora, WMA and WMV, RealMedia) read once; the
// frame search over a long stretch of bytes that hold no MPEG frame (it gives up
// after the first half mebibyte, as mediainfo gives up early); and an ID3v2 tag
// of 400,000 small frames (LEXAVO_BENCH_ID3_FRAMES).
//
// The peers run as one process over all files, so their start-up counts once per
// iteration. LEXAVO_BENCH_MB (default 64) sizes the frame-search file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchPeerRun.h"
#include "RunCommand.h"
#include "ZelAudioInfoFLAC.h"
#include "ZelAudioInfoMP3.h"
#include "ZelAudioInfoWAV.h"
#include "ZelAudioInfoWAVPACK.h"
#include "ZelMediaInfoASF.h"
#include "ZelMediaInfoMatroska.h"
#include "ZelMediaInfoOGG.h"
#include "ZelMediaInfoRM.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Fixtures() {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(std::string(LEXAVO_SOURCE_DIR) + "/tests/fixtures/fileinfo/audio"))
    if (e.path().extension() != ".tsv") r.push_back(e.path().string());
  return r;
}

std::string Quoted(const std::vector<std::string>& files) {
  std::string r;
  for (const auto& f : files) r += " '" + f + "'";
  return r;
}

// The MPEG readers in the order the audio facade uses them.
double ReadMp3(const std::string& file) {
  TFileReadStream s(file);
  TID3v1Tag v1;
  TID3v2Tag v2;
  TMpegInfo m;
  v1.ReadFromStream(s);
  s.SetPosition(0);
  v2.ReadFromStream(s);
  s.SetPosition(v2.Exists ? v2.Size : 0);
  m.ReadFromStream(s);
  return m.Duration + double(v2.GetTitle().size());
}

double ReadOne(const std::string& file) {
  const std::string ext = fs::path(file).extension().string();
  if (ext == ".wav") {
    TWAVTag w;
    w.ReadFromFile(file);
    return w.Duration;
  }
  if (ext == ".wv") {
    TWavePackTag w;
    w.ReadFromFile(file);
    return w.Duration;
  }
  if (ext == ".mp3") return ReadMp3(file);
  if (ext == ".mka") {
    TMediaInfoMatroska m;
    m.ReadFromFile(file);
    return m.DurationExact;
  }
  if (ext == ".ogg" || ext == ".opus" || ext == ".spx" || ext == ".ogv") {
    TMediaInfoOGG o;
    o.ReadFromFile(file);
    return o.GetDuration();
  }
  if (ext == ".wma" || ext == ".wmv") {
    TMediaInfoASF a;
    a.ReadFromFile(file);
    return a.DurationExact;
  }
  if (ext == ".ra" || ext == ".rm") {
    TMediaInfoRM r;
    r.ReadFromFile(file);
    return r.DurationExact;
  }
  TFlacTag f;
  f.ReadFromFile(file);
  return f.GetDuration();
}

void BM_Ours_AllSampleFiles(benchmark::State& state) {
  const auto files = Fixtures();
  for (auto _ : state)
    for (const auto& f : files) benchmark::DoNotOptimize(ReadOne(f));
  state.counters["files"] = double(files.size());
}
BENCHMARK(BM_Ours_AllSampleFiles)->Unit(benchmark::kMillisecond);

void BM_Peer_MediaInfo_AllSampleFiles(benchmark::State& state) {
  PeerRun(state, "mediainfo", "mediainfo --Output=JSON" + Quoted(Fixtures()) + " >/dev/null");
}
BENCHMARK(BM_Peer_MediaInfo_AllSampleFiles)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Peer_ExifTool_AllSampleFiles(benchmark::State& state) {
  PeerRun(state, "exiftool", "exiftool -q -j -fast" + Quoted(Fixtures()) + " >/dev/null");
}
BENCHMARK(BM_Peer_ExifTool_AllSampleFiles)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// LEXAVO_BENCH_MB of bytes without a frame, then three MPEG-1 Layer III frames.
const std::string& GarbageMp3() {
  static const std::string path = [] {
    const char* v = std::getenv("LEXAVO_BENCH_MB");
    const size_t mb = v && std::atoi(v) > 0 ? size_t(std::atoi(v)) : 64;
    const std::string p = (fs::temp_directory_path() / "lexavo_bench_garbage.mp3").string();
    std::ofstream out(p, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = char((i * 131 + 7) % 250);  // no 0xFF byte
    for (size_t i = 0; i < mb; ++i) out.write(block.data(), std::streamsize(block.size()));
    std::string frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    for (int i = 0; i < 3; ++i) out.write(frame.data(), std::streamsize(frame.size()));
    return p;
  }();
  return path;
}

void BM_Ours_FrameSearch(benchmark::State& state) {
  const std::string& file = GarbageMp3();
  for (auto _ : state) {
    TFileReadStream s(file);
    TMpegInfo m;
    benchmark::DoNotOptimize(m.ReadFromStream(s));
    if (m.Found) state.SkipWithError("a frame behind the search bound was found");
  }
}
BENCHMARK(BM_Ours_FrameSearch)->Unit(benchmark::kMillisecond);

void BM_Peer_MediaInfo_FrameSearch(benchmark::State& state) {
  PeerRun(state, "mediainfo", "mediainfo --Output=JSON '" + GarbageMp3() + "' >/dev/null");
}
BENCHMARK(BM_Peer_MediaInfo_FrameSearch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// An MP3 whose ID3v2.3 tag holds LEXAVO_BENCH_ID3_FRAMES (default 400,000) small
// text frames, then three MPEG-1 Layer III frames.
const std::string& ManyFramesMp3() {
  static const std::string path = [] {
    const char* v = std::getenv("LEXAVO_BENCH_ID3_FRAMES");
    const size_t count = v && std::atoi(v) > 0 ? size_t(std::atoi(v)) : 400000;
    std::string frames;
    for (size_t i = 0; i < count; ++i) {
      const std::string text = "\x03" + std::to_string(i);
      const uint32_t n = uint32_t(text.size());
      frames += "TXXX";
      frames += {char(n >> 24), char(n >> 16), char(n >> 8), char(n), '\0', '\0'};
      frames += text;
    }
    const uint32_t size = uint32_t(frames.size());
    std::string tag = "ID3\x03";
    tag += {'\0', '\0', char((size >> 21) & 0x7F), char((size >> 14) & 0x7F), char((size >> 7) & 0x7F),
            char(size & 0x7F)};
    std::string frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    const std::string p = (fs::temp_directory_path() / "lexavo_bench_id3frames.mp3").string();
    std::ofstream out(p, std::ios::binary);
    out << tag << frames << frame << frame << frame;
    return p;
  }();
  return path;
}

void BM_Ours_ID3v2ManyFrames(benchmark::State& state) {
  const std::string& file = ManyFramesMp3();
  for (auto _ : state) benchmark::DoNotOptimize(ReadMp3(file));
}
BENCHMARK(BM_Ours_ID3v2ManyFrames)->Unit(benchmark::kMillisecond);

void BM_Peer_MediaInfo_ID3v2ManyFrames(benchmark::State& state) {
  PeerRun(state, "mediainfo", "mediainfo --Output=JSON '" + ManyFramesMp3() + "' >/dev/null");
}
BENCHMARK(BM_Peer_MediaInfo_ID3v2ManyFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
