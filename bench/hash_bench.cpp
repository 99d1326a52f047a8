// Throughput of the hash library over a 1 GiB file in the page cache: every
// algorithm id through HashFileById, side by side with its peers on the same
// file: rhash and openssl (as programs) where they have the algorithm, else
// zlib's adler32 and Crypto++ (linked, fed in the same 64 KiB reads). Every peer
// run also checks that its digest equals ours; a mismatch fails the benchmark.
// A second pair hashes 10,000 files of 4 KiB by SHA-256, ours against
// rhash --sha256 over the same folder, where opening and closing dominate.
//
// MD2 is a chain of 864 dependent table look-ups per 16 bytes (about 8 MB/s for
// anyone), so it and its peer take a 32 MiB file (the first 32 MiB of the big one).
//
// The time from a stop request to the return of HashFileById over a sparse file
// of 5 GiB by MD2 (which would take about ten minutes to the end) is reported as
// stop_ms (median of the runs) and stop_max_ms.
//
// The file is LEXAVO_HASH_BENCH_FILE, or /tmp/lexavo_hash_bench.bin made on the
// first run (random bytes, 1 GiB); the files made here are removed at the end
// unless LEXAVO_HASH_BENCH_KEEP is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RunCommand.h"
#include "ZelHash64Funcs.h"
#include "ZelStreams.h"

#ifdef LEXAVO_HAVE_CRYPTOPP
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/md2.h>
#include <crypto++/ripemd.h>
#endif

namespace {

constexpr int64_t kFileSize = int64_t(1) << 30;
constexpr int64_t kMD2Length = int64_t(32) << 20;
std::string gFileName;
std::string gMD2FileName;
std::string gSmallDir;
std::vector<std::string> gSmallFiles;
bool gMadeFile = false;
std::map<std::string, std::string> gOurDigests;  // algorithm -> lower-case hex

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

bool PrepareFile() {
  if (const char* name = std::getenv("LEXAVO_HASH_BENCH_FILE")) {
    gFileName = name;
    return IsRegularFileName(gFileName);
  }
  gFileName = "/tmp/lexavo_hash_bench.bin";
  if (IsRegularFileName(gFileName)) {
    TFileReadStream s(gFileName);
    if (s.Size() == kFileSize) return true;
  }
  FILE* f = std::fopen(gFileName.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 rng(42);
  std::vector<uint64_t> chunk(1 << 17);
  for (int64_t written = 0; written < kFileSize; written += int64_t(chunk.size() * 8)) {
    for (auto& w : chunk) w = rng();
    std::fwrite(chunk.data(), 8, chunk.size(), f);
  }
  std::fclose(f);
  gMadeFile = true;
  return true;
}

// The first 32 MiB of the big file for MD2, and a folder of 10,000 files of 4 KiB.
bool PrepareSmallFiles() {
  gMD2FileName = "/tmp/lexavo_hash_bench_md2.bin";
  gSmallDir = "/tmp/lexavo_hash_bench_small";
  {
    FILE* in = std::fopen(gFileName.c_str(), "rb");
    FILE* out = std::fopen(gMD2FileName.c_str(), "wb");
    if (!in || !out) {
      if (in) std::fclose(in);
      if (out) std::fclose(out);
      return false;
    }
    std::vector<char> buffer(1 << 20);
    for (int64_t done = 0; done < kMD2Length; done += int64_t(buffer.size())) {
      size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
      std::fwrite(buffer.data(), 1, n, out);
    }
    std::fclose(in);
    std::fclose(out);
  }
  std::filesystem::create_directories(gSmallDir);
  std::mt19937_64 rng(7);
  std::vector<uint64_t> page(512);
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%05d", i);
    gSmallFiles.push_back(gSmallDir + name);
    FILE* f = std::fopen(gSmallFiles.back().c_str(), "wb");
    if (!f) return false;
    for (auto& w : page) w = rng();
    std::fwrite(page.data(), 8, page.size(), f);
    std::fclose(f);
  }
  return true;
}

// Reads the file (its first limit bytes) in 64 KiB pieces, as ComputeStream
// does, into a peer.
void ReadFileInto(const std::function<void(const uint8_t*, size_t)>& update, int64_t limit = kFileSize) {
  int fd = ::open(gFileName.c_str(), O_RDONLY);
  if (fd < 0) return;
  std::vector<uint8_t> buffer(65536);
  for (int64_t done = 0; done < limit;) {
    ssize_t n = ::read(fd, buffer.data(), static_cast<size_t>(std::min<int64_t>(65536, limit - done)));
    if (n <= 0) break;
    update(buffer.data(), static_cast<size_t>(n));
    done += n;
  }
  ::close(fd);
}

// CPU seconds of this thread, or of the finished child processes (the peer
// programs). This shared machine runs other work too, so beside the wall-clock
// rate each run reports cpu_MBps, the rate per CPU second, which that load
// disturbs far less.
double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double ChildCpuSeconds() {
  rusage ru;
  getrusage(RUSAGE_CHILDREN, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

void Finish(benchmark::State& state, const std::string& digest, double cpuSeconds, int64_t length = kFileSize) {
  int64_t bytes = int64_t(state.iterations()) * length;
  state.SetBytesProcessed(bytes);
  if (cpuSeconds > 0) state.counters["cpu_MBps"] = double(bytes) / cpuSeconds / 1e6;
  state.SetLabel(digest.substr(0, 16));
}

void CheckAgainstOurs(benchmark::State& state, const std::string& algorithm, const std::string& digest) {
  auto it = gOurDigests.find(algorithm);
  if (it == gOurDigests.end()) return;
  if (it->second != digest)
    state.SkipWithError(("digest differs from ours: " + digest + " vs " + it->second).c_str());
}

// HashFileById over the whole file, as the file list's checksum columns use it.
void BM_ById(benchmark::State& state, int32_t id, std::string algorithm, std::string file, int64_t length) {
  std::string digest;
  double cpu = ThreadCpuSeconds();
  for (auto _ : state) {
    digest = Lower(HashFileById(file, id, 16));
    benchmark::DoNotOptimize(digest);
  }
  cpu = ThreadCpuSeconds() - cpu;
  gOurDigests[algorithm] = digest;
  Finish(state, digest, cpu, length);
}

// openssl dgst -<name>, with the legacy provider for the older algorithms.
void BM_OpenSSL(benchmark::State& state, std::string algorithm, std::string name) {
  if (!CommandOnPath("openssl")) {
    state.SkipWithError("openssl is not installed");
    return;
  }
  std::string digest;
  double cpu = ChildCpuSeconds();
  for (auto _ : state) {
    std::string out = CommandOutput("openssl dgst -provider legacy -provider default -" + name + " -r '" +
                                    gFileName + "' 2>/dev/null");
    digest = Lower(out.substr(0, out.find(' ')));
  }
  cpu = ChildCpuSeconds() - cpu;
  CheckAgainstOurs(state, algorithm, digest);
  Finish(state, digest, cpu);
}

// 10,000 files of 4 KiB by SHA-256; the digests of all files folded into one
// check value (ours) or compared file by file (rhash).
std::vector<std::string> gSmallDigests;

void BM_SmallFilesById(benchmark::State& state) {
  double cpu = ThreadCpuSeconds();
  for (auto _ : state) {
    gSmallDigests.clear();
    for (const std::string& f : gSmallFiles) gSmallDigests.push_back(Lower(HashFileById(f, 7003, 16)));
  }
  cpu = ThreadCpuSeconds() - cpu;
  Finish(state, gSmallDigests.empty() ? "" : gSmallDigests[0], cpu, int64_t(gSmallFiles.size()) * 4096);
  state.counters["files_per_s"] =
      benchmark::Counter(double(gSmallFiles.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SmallFilesRhash(benchmark::State& state) {
  if (!CommandOnPath("rhash")) {
    state.SkipWithError("rhash is not installed");
    return;
  }
  std::string out;
  double cpu = ChildCpuSeconds();
  for (auto _ : state) out = CommandOutput("cd '" + gSmallDir + "' && rhash --sha256 -p '%{sha-256}\\n' f*");
  cpu = ChildCpuSeconds() - cpu;
  std::vector<std::string> theirs;
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    theirs.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  if (theirs != gSmallDigests) state.SkipWithError("rhash digests differ from ours");
  Finish(state, theirs.empty() ? "" : theirs[0], cpu, int64_t(gSmallFiles.size()) * 4096);
  state.counters["files_per_s"] =
      benchmark::Counter(double(gSmallFiles.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// rhash --<option> with a printf format; compared with our digest when check.
void BM_Rhash(benchmark::State& state, std::string algorithm, std::string option, std::string format,
              bool check) {
  if (!CommandOnPath("rhash")) {
    state.SkipWithError("rhash is not installed");
    return;
  }
  std::string digest;
  double cpu = ChildCpuSeconds();
  for (auto _ : state)
    digest = Lower(Trim(CommandOutput("rhash " + option + " -p '" + format + "\\n' '" + gFileName + "'")));
  cpu = ChildCpuSeconds() - cpu;
  if (check) CheckAgainstOurs(state, algorithm, digest);
  Finish(state, digest, cpu);
}

void BM_ZlibAdler32(benchmark::State& state) {
  std::string digest;
  double cpu = ThreadCpuSeconds();
  for (auto _ : state) {
    uLong a = adler32(0L, Z_NULL, 0);
    ReadFileInto([&](const uint8_t* p, size_t n) { a = adler32(a, p, static_cast<uInt>(n)); });
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", a);
    digest = text;
  }
  cpu = ThreadCpuSeconds() - cpu;
  CheckAgainstOurs(state, "Adler-32", digest);
  Finish(state, digest, cpu);
}

#ifdef LEXAVO_HAVE_CRYPTOPP
template <typename H, int64_t Length = kFileSize>
void BM_CryptoPP(benchmark::State& state, std::string algorithm) {
  std::string digest;
  double cpu = ThreadCpuSeconds();
  for (auto _ : state) {
    H h;
    ReadFileInto([&](const uint8_t* p, size_t n) { h.Update(p, n); }, Length);
    std::vector<uint8_t> out(h.DigestSize());
    h.Final(out.data());
    digest = Lower(BytesToHex(TBytes(out.begin(), out.end())));
  }
  cpu = ThreadCpuSeconds() - cpu;
  CheckAgainstOurs(state, algorithm, digest);
  Finish(state, digest, cpu, Length);
}
#endif

// A stop request while MD2 hashes a sparse file of 5 GiB: the time until
// HashFileById has returned (with EHashStopped, never a digest).
void BM_MD2StopLatency(benchmark::State& state) {
  const std::string name = "/tmp/lexavo_hash_bench_sparse5g.bin";
  {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, int64_t(5) << 30) != 0) {
      if (fd >= 0) ::close(fd);
      state.SkipWithError("cannot make the sparse file");
      return;
    }
    ::close(fd);
  }
  std::vector<double> waits;
  bool gaveDigest = false;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::chrono::steady_clock::time_point returned;
    std::thread hasher([&] {
      try {
        HashFileById(name, 5001, 16, &stop);
        gaveDigest = true;
      } catch (const EHashStopped&) {
      }
      returned = std::chrono::steady_clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well inside the file
    const auto asked = std::chrono::steady_clock::now();
    stop = true;
    hasher.join();
    const double ms = std::chrono::duration<double, std::milli>(returned - asked).count();
    waits.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  std::remove(name.c_str());
  if (gaveDigest) state.SkipWithError("a stopped hash gave a digest");
  std::sort(waits.begin(), waits.end());
  state.counters["stop_ms"] = waits[waits.size() / 2];
  state.counters["stop_max_ms"] = waits.back();
}

// One row per algorithm id: its name, rhash's option and format (empty: rhash
// lacks it, or has only a different form), openssl's digest name.
struct TIdRow {
  int32_t Id;
  const char* Name;
  const char* RhashOption;
  const char* RhashFormat;
  const char* OpenSSL;
  int Iterations;
};

constexpr TIdRow kIdRows[] = {
    {1000, "Adler32", "", "", "", 3},
    {1001, "Whirlpool", "--whirlpool", "%{whirlpool}", "whirlpool", 2},
    {2001, "CRC32_BZIP2_REVERSED", "", "", "", 3},
    {2002, "CRC32_PKZIP", "--crc32", "%c", "", 3},
    {2003, "CRC32_PKZIP_REVERSED", "", "", "", 3},
    {3001, "GOST94", "--gost94", "%{gost94}", "", 1},
    {5001, "MD2_32MiB", "", "", "", 2},
    {5002, "MD4", "--md4", "%{md4}", "md4", 3},
    {5003, "MD5", "--md5", "%{md5}", "md5", 3},
    {6000, "RIPEMD", "", "", "", 3},
    {6001, "RIPEMD128", "", "", "", 3},
    {6002, "RIPEMD160", "--ripemd160", "%{ripemd160}", "ripemd160", 3},
    {6003, "RIPEMD256", "", "", "", 3},
    {6004, "RIPEMD320", "", "", "", 3},
    {7001, "SHA1", "--sha1", "%{sha1}", "sha1", 3},
    {7002, "SHA224", "--sha224", "%{sha-224}", "sha224", 3},
    {7003, "SHA256", "--sha256", "%{sha-256}", "sha256", 3},
    {7004, "SHA384", "--sha384", "%{sha-384}", "sha384", 3},
    {7005, "SHA512", "--sha512", "%{sha-512}", "sha512", 3},
    {7006, "SHA3_224", "--sha3-224", "%{sha3-224}", "sha3-224", 2},
    {7007, "SHA3_256", "--sha3-256", "%{sha3-256}", "sha3-256", 2},
    {7008, "SHA3_384", "--sha3-384", "%{sha3-384}", "sha3-384", 2},
    {7009, "SHA3_512", "--sha3-512", "%{sha3-512}", "sha3-512", 2},
};

void Register() {
  auto timed = [](benchmark::internal::Benchmark* b, int iterations) {
    b->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  for (const TIdRow& row : kIdRows) {
    std::string name = row.Name, algorithm = row.Name;
    bool md2 = row.Id == 5001;
    timed(benchmark::RegisterBenchmark((name + "/ById").c_str(), BM_ById, row.Id, algorithm,
                                       md2 ? gMD2FileName : gFileName, md2 ? kMD2Length : kFileSize),
          row.Iterations);
    if (*row.RhashOption)
      timed(benchmark::RegisterBenchmark((name + "/rhash").c_str(), BM_Rhash, algorithm, std::string(row.RhashOption),
                                         std::string(row.RhashFormat), true),
            row.Iterations);
    if (*row.OpenSSL)
      timed(benchmark::RegisterBenchmark((name + "/openssl").c_str(), BM_OpenSSL, algorithm, std::string(row.OpenSSL)),
            row.Iterations);
    // The checksums and digests neither program has, against the peers of their own.
    if (row.Id == 1000) timed(benchmark::RegisterBenchmark("Adler32/zlib", BM_ZlibAdler32), 3);
    if (row.Id == 2001 || row.Id == 2003)
      timed(benchmark::RegisterBenchmark((name + "/rhash_crc32").c_str(), BM_Rhash, algorithm, std::string("--crc32"),
                                         std::string("%c"), false),
            3);
#ifdef LEXAVO_HAVE_CRYPTOPP
    if (md2) timed(benchmark::RegisterBenchmark("MD2_32MiB/cryptopp", BM_CryptoPP<CryptoPP::Weak::MD2, kMD2Length>, algorithm), 2);
    if (row.Id == 6000)
      timed(benchmark::RegisterBenchmark("RIPEMD/cryptopp_ripemd128", BM_CryptoPP<CryptoPP::RIPEMD128>,
                                         std::string("RIPEMD-as-128")),
            3);
    if (row.Id == 6001) timed(benchmark::RegisterBenchmark("RIPEMD128/cryptopp", BM_CryptoPP<CryptoPP::RIPEMD128>, algorithm), 3);
    if (row.Id == 6003) timed(benchmark::RegisterBenchmark("RIPEMD256/cryptopp", BM_CryptoPP<CryptoPP::RIPEMD256>, algorithm), 3);
    if (row.Id == 6004) timed(benchmark::RegisterBenchmark("RIPEMD320/cryptopp", BM_CryptoPP<CryptoPP::RIPEMD320>, algorithm), 3);
#endif
  }
  benchmark::RegisterBenchmark("MD2_5GiB_sparse/stop", BM_MD2StopLatency)
      ->Iterations(9)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  timed(benchmark::RegisterBenchmark("SHA256_10000x4KiB/ById", BM_SmallFilesById), 3);
  timed(benchmark::RegisterBenchmark("SHA256_10000x4KiB/rhash", BM_SmallFilesRhash), 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (!PrepareFile() || !PrepareSmallFiles()) {
    std::fprintf(stderr, "cannot make the benchmark file %s\n", gFileName.c_str());
    return 1;
  }
  // Bring the file into the page cache before the first measurement.
  ReadFileInto([](const uint8_t*, size_t) {});
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!std::getenv("LEXAVO_HASH_BENCH_KEEP")) {
    if (gMadeFile) std::remove(gFileName.c_str());
    std::remove(gMD2FileName.c_str());
    std::filesystem::remove_all(gSmallDir);
  }
  return 0;
}
