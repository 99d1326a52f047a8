// Throughput of the hash library over a 1 GiB file in the page cache, each
// algorithm side by side with its peer on the same file: rhash (as a program),
// zlib's adler32 and Crypto++ (linked, fed in the same 64 KiB reads). Every peer
// run also checks that its digest equals ours; a mismatch fails the benchmark.
//
// MD2 is a chain of 864 dependent table look-ups per 16 bytes (about 8 MB/s for
// anyone), so it and its peer take the first 32 MiB of the file only.
//
// The file is LEXAVO_HASH_BENCH_FILE, or /tmp/lexavo_hash_bench.bin made on the
// first run (random bytes, 1 GiB) and removed at the end unless
// LEXAVO_HASH_BENCH_KEEP is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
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

template <typename T, int64_t Length = -1>
void BM_Ours(benchmark::State& state, std::string algorithm) {
  T hasher;
  std::string digest;
  double cpu = ThreadCpuSeconds();
  for (auto _ : state) {
    TFileReadStream stream(gFileName);
    digest = Lower(hasher.ComputeStream(stream, Length)->ToHexString());
    benchmark::DoNotOptimize(digest);
  }
  cpu = ThreadCpuSeconds() - cpu;
  gOurDigests[algorithm] = digest;
  Finish(state, digest, cpu, Length == -1 ? kFileSize : Length);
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

void Register() {
  auto ours = [](const char* name, auto fn, std::string algorithm, int iterations) {
    benchmark::RegisterBenchmark(name, fn, algorithm)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  auto rhash = [](const char* name, std::string algorithm, std::string option, std::string format,
                  bool check) {
    benchmark::RegisterBenchmark(name, BM_Rhash, algorithm, option, format, check)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  ours("CRC32_PKZIP/ours", BM_Ours<THashCRC32_PKZIP>, "CRC-32", 3);
  rhash("CRC32_PKZIP/rhash", "CRC-32", "--crc32", "%c", true);
  ours("CRC32_BZIP2_REVERSED/ours", BM_Ours<THashCRC32_BZIP2_REVERSED>, "CRC-32/BZIP2", 3);
  rhash("CRC32_BZIP2_REVERSED/rhash_crc32", "CRC-32/BZIP2", "--crc32", "%c", false);
  ours("Adler32/ours", BM_Ours<THashAdler32>, "Adler-32", 3);
  benchmark::RegisterBenchmark("Adler32/zlib", BM_ZlibAdler32)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  ours("MD4/ours", BM_Ours<THashMD4>, "MD4", 3);
  rhash("MD4/rhash", "MD4", "--md4", "%{md4}", true);
  ours("MD5/ours", BM_Ours<THashMD5>, "MD5", 3);
  rhash("MD5/rhash", "MD5", "--md5", "%{md5}", true);
  ours("RIPEMD160/ours", BM_Ours<THashRIPEMD160>, "RIPEMD-160", 3);
  rhash("RIPEMD160/rhash", "RIPEMD-160", "--ripemd160", "%{ripemd160}", true);
#ifdef LEXAVO_HAVE_CRYPTOPP
  auto cpp = [](const char* name, auto fn, std::string algorithm, int iterations) {
    benchmark::RegisterBenchmark(name, fn, algorithm)
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  ours("MD2_32MiB/ours", BM_Ours<THashMD2, kMD2Length>, "MD2", 3);
  cpp("MD2_32MiB/cryptopp", BM_CryptoPP<CryptoPP::Weak::MD2, kMD2Length>, "MD2", 3);
  ours("RIPEMD128/ours", BM_Ours<THashRIPEMD128>, "RIPEMD-128", 3);
  cpp("RIPEMD128/cryptopp", BM_CryptoPP<CryptoPP::RIPEMD128>, "RIPEMD-128", 3);
  ours("RIPEMD256/ours", BM_Ours<THashRIPEMD256>, "RIPEMD-256", 3);
  cpp("RIPEMD256/cryptopp", BM_CryptoPP<CryptoPP::RIPEMD256>, "RIPEMD-256", 3);
  ours("RIPEMD320/ours", BM_Ours<THashRIPEMD320>, "RIPEMD-320", 3);
  cpp("RIPEMD320/cryptopp", BM_CryptoPP<CryptoPP::RIPEMD320>, "RIPEMD-320", 3);
  // The first design has no outside implementation; its peer is RIPEMD-128,
  // which does more steps per block.
  ours("RIPEMD/ours", BM_Ours<THashRIPEMD>, "RIPEMD", 3);
  cpp("RIPEMD/cryptopp_ripemd128", BM_CryptoPP<CryptoPP::RIPEMD128>, "RIPEMD-as-128", 3);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (!PrepareFile()) {
    std::fprintf(stderr, "cannot make the benchmark file %s\n", gFileName.c_str());
    return 1;
  }
  // Bring the file into the page cache before the first measurement.
  ReadFileInto([](const uint8_t*, size_t) {});
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gMadeFile && !std::getenv("LEXAVO_HASH_BENCH_KEEP")) std::remove(gFileName.c_str());
  return 0;
}
