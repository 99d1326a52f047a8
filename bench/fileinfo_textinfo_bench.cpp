// Text information against wc -lmw on the same files: a mixed UTF-8 text with CR LF line
// breaks and its UTF-16 LE copy. LEXAVO_BENCH_MB (default 64) sizes the UTF-8 file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunCommand.h"
#include "ZelTextInfo.h"

namespace {

namespace fs = std::filesystem;

// Times TTextInfo on two generated files and wc on the UTF-8 one. The first benchmark to call
// Files() writes both files before its timed loop starts; later ones reuse them, and the folder
// goes at program exit.
struct TFiles {
  std::string Dir, Utf8, Utf16;
  TFiles() {
    const char* mb = std::getenv("LEXAVO_BENCH_MB");
    const size_t size = size_t(mb ? std::atoi(mb) : 64) << 20;
    // The process id keeps runs at the same time out of each other's folder.
    Dir = (fs::temp_directory_path() / ("lexavo_textinfo_bench_" + std::to_string(::getpid()))).string();
    fs::create_directories(Dir);
    Utf8 = Dir + "/text.txt";
    Utf16 = Dir + "/text16.txt";
    const std::string line = "Zwölf Boxkämpfer jagen Viktor quer über den großen Sylter Deich. Ça va? 😀\r\n";
    std::ofstream o(Utf8, std::ios::binary);
    std::string chunk;
    while (chunk.size() < (1 << 20)) chunk += line;
    for (size_t n = 0; n < size; n += chunk.size()) o << chunk;
    o.close();
    std::ofstream u(Utf16, std::ios::binary);
    u << "\xFF\xFE";
    std::string c16;
    // Low byte first; the emoji arrives as a surrogate pair, so it takes four bytes here too.
    for (char16_t ch : UTF8ToUTF16(chunk)) c16 += {char(ch & 0xFF), char(ch >> 8)};
    // n counts UTF-8 bytes, so this file holds a quarter of the text: at 64 MB, 16 chunks against
    // 64.
    for (size_t n = 0; n < size / 4; n += chunk.size()) u << c16;
  }
  ~TFiles() { fs::remove_all(Dir); }
};

TFiles& Files() {
  static TFiles f;
  return f;
}

void Ours(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    TTextInfo info(file);
    benchmark::DoNotOptimize(info.Lines);
  }
  // The size on disk is used because whole chunks overshoot the requested size.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}

void Peer(benchmark::State& state, const std::string& file) {
  if (RunCommand("command -v wc >/dev/null") != 0) {
    state.SkipWithError("wc is not installed");
    return;
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // The UTF-8 locale makes -m count characters, not bytes.
    RunCommand("LC_ALL=C.UTF-8 wc -lmw '" + file + "' >/dev/null");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}

void BM_Ours_TextInfo_UTF8(benchmark::State& s) { Ours(s, Files().Utf8); }
void BM_Peer_WC_UTF8(benchmark::State& s) { Peer(s, Files().Utf8); }
void BM_Ours_TextInfo_UTF16(benchmark::State& s) { Ours(s, Files().Utf16); }

BENCHMARK(BM_Ours_TextInfo_UTF8)->Unit(benchmark::kMillisecond)->Iterations(5);
// Manual time takes the wall clock set in Peer, as wc's work happens in a child process.
BENCHMARK(BM_Peer_WC_UTF8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ours_TextInfo_UTF16)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
