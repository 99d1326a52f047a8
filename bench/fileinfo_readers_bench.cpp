// The audio and video information objects over many files, against mediainfo
// (one process over the whole folder) and ffprobe (one process per file). The
// folder holds copies of the committed sample files with varied lengths
// (LEXAVO_BENCH_FILES copies in all, default 10000); ffprobe runs over the
// first LEXAVO_BENCH_FFPROBE_FILES of them (default 200), since it starts once
// per file. Compare the files-per-second counters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "ZelAudioInfo.h"
#include "ZelVideoInfo.h"

namespace {

namespace fs = std::filesystem;

// Falls back when the variable is unset, and also when its value is zero, negative or not a
// number, since atol gives 0 for text it cannot parse.
size_t EnvCount(const char* name, size_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atol(v) > 0 ? size_t(std::atol(v)) : fallback;
}

// Owns the temporary folder: the constructor creates and fills it, sorting the paths into two
// lists, and the destructor deletes it with its contents.
struct TFolder {
  std::string Dir;
  std::vector<std::string> Audio, Video;
  TFolder() {
    std::string tmpl = (fs::temp_directory_path() / "lexavo_readers_bench_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the real folder name only after this
    // call.
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
    Dir = tmpl;
    std::vector<std::pair<std::string, std::string>> samples;
    for (const auto& e : fs::directory_iterator(std::string(LEXAVO_SOURCE_DIR) + "/tests/fixtures/fileinfo/audio")) {
      if (e.path().extension() == ".tsv") continue;
      std::ifstream in(e.path(), std::ios::binary);
      samples.emplace_back(e.path().extension().string(), std::string((std::istreambuf_iterator<char>(in)), {}));
    }
    const size_t count = EnvCount("LEXAVO_BENCH_FILES", 10000);
    for (size_t i = 0; i < count; ++i) {
      // Samples are reused in turn: with 5 of them, file 7 is a copy of samples[2].
      const auto& [ext, bytes] = samples[i % samples.size()];
      const std::string path = Dir + "/f" + std::to_string(i) + ext;
      std::ofstream out(path, std::ios::binary);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      // Appends 0 to 96 zero bytes: file 97 gets none, file 100 gets 3.
      out << std::string(i % 97, '\0');  // varied lengths
      // The extension alone decides the list, and whatever is not named here counts as audio.
      const bool video = ext == ".avi" || ext == ".mp4" || ext == ".mov" ||
                         ext == ".mkv" || ext == ".webm" || ext == ".flv" || ext == ".mpg" || ext == ".3gp" ||
                         ext == ".wmv" || ext == ".ogv" || ext == ".rm";
      (video ? Video : Audio).push_back(path);
    }
  }
  ~TFolder() {
    // The error_code overload reports a failed delete without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

// Built on the first call and shared by the benchmarks. Each calls it before its timing loop, so
// writing the files is not measured.
TFolder& Folder() {
  static TFolder f;
  return f;
}

void BM_Ours_AudioAndVideoInfo(benchmark::State& state) {
  auto& f = Folder();
  for (auto _ : state) {
    for (const auto& p : f.Audio) {
      TAudioInfo a;
      a.RemoveLineBreaks = true;
      benchmark::DoNotOptimize(a.ReadFromFile(p));
    }
    for (const auto& p : f.Video) {
      TVideoInfo v;
      benchmark::DoNotOptimize(v.ReadFromFile(p));
    }
  }
  // The rate counter multiplies by the iteration count before dividing by time: 10000 files in 3
  // iterations taking 6 s in total give 5000 files/s.
  state.counters["files/s"] = benchmark::Counter(double(f.Audio.size() + f.Video.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Ours_AudioAndVideoInfo)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times the commands by wall clock, because work done in child processes does not show in this
// process's CPU time. Callers must register with UseManualTime for SetIterationTime to count.
void PeerRun(benchmark::State& state, const std::string& program, const std::vector<std::string>& commands,
             size_t files) {
  if (!CommandOnPath(program)) {
    state.SkipWithError((program + " is not installed").c_str());
    return;
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& c : commands) RunCommand(c);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Peer_MediaInfo(benchmark::State& state) {
  auto& f = Folder();
  PeerRun(state, "mediainfo", {"mediainfo --Output=JSON '" + f.Dir + "' >/dev/null 2>&1"},
          f.Audio.size() + f.Video.size());
}
BENCHMARK(BM_Peer_MediaInfo)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Peer_FFprobe(benchmark::State& state) {
  auto& f = Folder();
  std::vector<std::string> all = f.Audio;
  all.insert(all.end(), f.Video.begin(), f.Video.end());
  // The min stops resize from padding a short list with empty paths. Audio comes first, so the cut
  // falls on the video end.
  all.resize(std::min(all.size(), EnvCount("LEXAVO_BENCH_FFPROBE_FILES", 200)));
  std::vector<std::string> commands;
  for (const auto& p : all) commands.push_back("ffprobe -v error -of json -show_format -show_streams '" + p + "' >/dev/null 2>&1");
  PeerRun(state, "ffprobe", commands, all.size());
}
BENCHMARK(BM_Peer_FFprobe)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
