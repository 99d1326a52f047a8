// The checksum columns of the file list (MD5, CRC32 and SHA-256 shown) read by the
// checksum reader thread over 10^4 small files and over one 1 GB file, beside md5sum,
// sha256sum and rhash (all three sums in one pass) on the same files; and the longest
// hand-over the interface thread runs for a list of 10^5 entries (goal: under 50 ms),
// reported as the counter longest_handover_ms; and the time the list takes to stop a
// checksum reader that is inside a sparse file of 5 GiB (MD5 and SHA-512 shown), by
// StopReaders and by the list's destruction (goal: under 100 ms), reported as stop_ms
// (median) and stop_max_ms. The files are generated under /tmp and removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "BenchPeerRun.h"
#include "BenchReaderStop.h"
#include "FileListViewCore.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
  static fs::path p = fs::path("/tmp") / ("lexavo_checksums_bench_" + std::to_string(::getpid()));
  return p;
}

const fs::path& SmallDir() {
  static fs::path d = [] {
    fs::path dir = Root() / "small";
    fs::create_directories(dir);
    std::mt19937 rng(3);
    for (int i = 0; i < 10000; ++i) {
      std::string data(size_t(200 + rng() % 8000), '\0');
      for (auto& c : data) c = char(rng());
      std::ofstream(dir / ("f" + std::to_string(i)), std::ios::binary) << data;
    }
    return dir;
  }();
  return d;
}

const fs::path& BigFile() {
  static fs::path f = [] {
    fs::create_directories(Root());
    fs::path file = Root() / "big.bin";
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 rng(5);
    std::vector<uint64_t> block(1 << 17);
    for (int i = 0; i < 1024; ++i) {  // 1024 blocks of 1 MiB
      for (auto& v : block) v = rng();
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
    }
    return file;
  }();
  return f;
}

// Reads the three checksum columns of the files with the reader thread; the calling thread
// runs the hand-overs. Returns the longest hand-over in milliseconds.
double ReadCheckSums(const std::vector<std::string>& Files, int64_t Size) {
  TFileListViewCore L;
  L.SetVisibleColumns({flvColName, flvColCheckSumMD5, flvColCheckSumCRC32B, flvColCheckSumSHA2_256});
  for (const auto& f : Files) {
    TFileListViewItem it;
    it.FileName = f;
    it.Size = Size;
    L.FileItems.push_back(std::move(it));
  }
  L.StartCheckSumReader(true);
  double longest = 0;
  while (!L.NoReaderRunning() || L.LiveReaderThreads() > 0) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ran = L.WaitAndProcessReaderCalls(10);
    if (ran)
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return longest;
}

std::vector<std::string> SmallFiles() {
  std::vector<std::string> v;
  for (int i = 0; i < 10000; ++i) v.push_back((SmallDir() / ("f" + std::to_string(i))).string());
  return v;
}

void BM_SmallFiles(benchmark::State& state) {
  const auto files = SmallFiles();
  for (auto _ : state) ReadCheckSums(files, 1000);
  state.SetItemsProcessed(state.iterations() * int64_t(files.size()));
}
void BM_BigFile(benchmark::State& state) {
  const std::vector<std::string> files{BigFile().string()};
  for (auto _ : state) ReadCheckSums(files, 1 << 30);
  state.SetBytesProcessed(state.iterations() * (int64_t(1) << 30));
}
// 10^5 entries whose files do not exist: the reader is done at once and the hand-over
// copies every entry; the time a hand-over holds the interface thread.
void BM_HandOver100k(benchmark::State& state) {
  std::vector<std::string> files;
  for (int i = 0; i < 100000; ++i) files.push_back("/nonexistent/lexavo/" + std::to_string(i));
  double longest = 0;
  for (auto _ : state) longest = std::max(longest, ReadCheckSums(files, 10));
  state.counters["longest_handover_ms"] = longest;
}

const fs::path& SparseFile() {
  static fs::path f = [] {
    fs::create_directories(Root());
    fs::path file = Root() / "sparse5g.bin";
    std::ofstream(file, std::ios::binary).flush();
    fs::resize_file(file, uint64_t(5) << 30);
    return file;
  }();
  return f;
}

// Starts the checksum reader over a small file and the sparse one, waits until it hashes
// the sparse file, then stops it (Destroy false: StopReaders; true: the list's
// destruction) and reports the time the stop took.
void BM_StopInsideLargeFile(benchmark::State& state) {
  const bool destroy = state.range(0) != 0;
  const std::string big = SparseFile().string();
  const std::string small = (SmallDir() / "f0").string();
  std::vector<double> waits;
  for (auto _ : state) {
    auto L = std::make_unique<TFileListViewCore>();
    std::atomic<bool> inBig{false};
    L->ReaderFileHook = [&](TFileListViewReaderKind, const std::string& F) {
      if (F == big) inBig = true;
    };
    L->SetVisibleColumns({flvColName, flvColCheckSumMD5, flvColCheckSumSHA2_512});
    for (const auto& [name, size] : {std::pair<std::string, int64_t>{small, 1000}, {big, int64_t(5) << 30}}) {
      TFileListViewItem it;
      it.FileName = name;
      it.Size = size;
      L->FileItems.push_back(std::move(it));
    }
    L->RefreshList();
    L->StartCheckSumReader(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!inBig && std::chrono::steady_clock::now() < giveUp) L->WaitAndProcessReaderCalls(5);
    if (!inBig) {
      state.SkipWithError("the checksum reader never reached the large file");
      return;
    }
    if (!TimeReaderStop(state, L, destroy, 300, waits)) return;
  }
  ReportReaderStops(state, waits);
}

void BM_Peer_md5sum_small(benchmark::State& s) {
  PeerRun(s, "md5sum", "cd '" + SmallDir().string() + "' && ls | xargs md5sum > /dev/null");
}
void BM_Peer_sha256sum_small(benchmark::State& s) {
  PeerRun(s, "sha256sum", "cd '" + SmallDir().string() + "' && ls | xargs sha256sum > /dev/null");
}
void BM_Peer_rhash_small(benchmark::State& s) {
  PeerRun(s, "rhash", "cd '" + SmallDir().string() + "' && ls | xargs rhash --md5 --crc32 --sha256 > /dev/null");
}
void BM_Peer_md5sum_big(benchmark::State& s) { PeerRun(s, "md5sum", "md5sum '" + BigFile().string() + "' > /dev/null"); }
void BM_Peer_sha256sum_big(benchmark::State& s) {
  PeerRun(s, "sha256sum", "sha256sum '" + BigFile().string() + "' > /dev/null");
}
void BM_Peer_rhash_big(benchmark::State& s) {
  PeerRun(s, "rhash", "rhash --md5 --crc32 --sha256 '" + BigFile().string() + "' > /dev/null");
}

}  // namespace

BENCHMARK(BM_SmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Peer_md5sum_small)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Peer_sha256sum_small)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Peer_rhash_small)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BigFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Peer_md5sum_big)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Peer_sha256sum_big)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Peer_rhash_big)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StopInsideLargeFile)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_HandOver100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Root(), ec);
  return 0;
}
