// Stand-alone driver for the fuzz targets when no fuzzing engine is at hand:
// runs every seed file, then a fixed number of deterministic mutations of each,
// through LLVMFuzzerTestOneInput. A run that uses more CPU time than the per-input
// limit (-timeout, in seconds of CPU: a busy machine only makes a run wait longer),
// or that crashes, leaves the input in replay-failure.bin.
//   <target>_replay [-mutations=N] [-seed=N] [-timeout=S] [-max_len=N] FILE|DIR...
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Keeps all seeds in memory and passes each to the target unchanged before any mutation is made.
// RunOne publishes the current input and its name in two globals, which OnFault reads when a
// signal arrives, so they must be set before the timer starts and the target runs. One random
// generator serves the whole run, so the same files and options give the same inputs. The exit
// code is 0 after a full run, 2 for bad arguments or unreadable files and 70 for the time limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// Borrowed, not owned: it is non-null only while RunOne is active, and OnFault writes no file when
// it is null.
const TBytes* gCurrent = nullptr;
const char* gCurrentName = "";

// write may take only part of the buffer, so the rest is offered again; an error or a zero result
// ends the attempt silently, as a signal handler has nowhere to report it.
void WriteAll(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const ssize_t w = ::write(fd, c, n);
    if (w <= 0) return;
    c += w;
    n -= static_cast<size_t>(w);
  }
}

// Uses write, open and _exit instead of stdio or streams, because the signal may have interrupted
// the allocator or a held lock.
void OnFault(int sig) {
  const char* what = sig == SIGPROF ? "input used more CPU time than its limit" : "input crashed";
  WriteAll(2, "replay: ", 8);
  WriteAll(2, what, std::strlen(what));
  WriteAll(2, " (", 2);
  WriteAll(2, gCurrentName, std::strlen(gCurrentName));
  WriteAll(2, "), kept in replay-failure.bin\n", 30);
  if (gCurrent != nullptr) {
    const int fd = ::open("replay-failure.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      WriteAll(fd, gCurrent->data(), gCurrent->size());
      ::close(fd);
    }
  }
  ::signal(sig, SIG_DFL);
  // The time limit ends here with its own code; other signals are raised again under the default
  // action, so the parent process sees the real cause.
  if (sig == SIGPROF) ::_exit(70);
  ::raise(sig);
}

// Xorshift generator: a zero state would stay zero for ever, and the + 1 in main prevents that for
// -seed=0.
struct TRandom {
  uint64_t s;
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Gives 0 to n - 1; for n = 0 it returns 0 without drawing a number.
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

// One to four edits of the kinds that break header readers: flipped bits,
// boundary values in 8-, 16- and 32-bit fields of either byte order, cut,
// repeated or spliced ranges.
TBytes Mutate(const TBytes& in, const std::vector<TBytes>& seeds, TRandom& rnd, size_t maxLen) {
  static const uint32_t k32[] = {0, 1, 7, 8, 12, 16, 0x7F, 0x80, 0xFF, 0x100, 0xFFFF, 0x10000,
                                 0x7FFFFFFF, 0x80000000u, 0xFFFFFFF8u, 0xFFFFFFFFu};
  static const uint8_t k8[] = {0, 1, 2, 8, 0x20, '0', '9', '#', '\n', 0x7F, 0x80, 0xFE, 0xFF};
  TBytes b = in;
  const size_t edits = 1 + rnd.Below(4);
  for (size_t e = 0; e < edits; ++e) {
    // Edits build on each other and an erase can empty b, so the cases test the size anew.
    switch (rnd.Below(9)) {
      case 0:
        if (!b.empty()) b[rnd.Below(b.size())] ^= static_cast<uint8_t>(1u << rnd.Below(8));
        break;
      case 1:
        if (!b.empty()) b[rnd.Below(b.size())] = k8[rnd.Below(std::size(k8))];
        break;
      case 2:
      case 3: {
        if (b.size() < 4) break;
        // The start is at most size - 4, so even a four-byte field fits.
        const size_t p = rnd.Below(b.size() - 3);
        const uint32_t v = k32[rnd.Below(std::size(k32))];
        const bool big = rnd.Below(2) == 0;
        const size_t width = rnd.Below(2) == 0 ? 2 : 4;
        // With v = 0x100 and width 2, big-endian order writes 01 00 and little-endian 00 01; width
        // 2 drops the upper half of v, so 0x10000 becomes 0.
        for (size_t k = 0; k < width; ++k)
          b[p + k] = static_cast<uint8_t>(big ? v >> (8 * (width - 1 - k)) : v >> (8 * k));
        break;
      }
      case 4:
        if (!b.empty()) b[rnd.Below(b.size())] = static_cast<uint8_t>(rnd.Next());
        break;
      case 5:
        if (b.size() > 1) {
          const size_t p = rnd.Below(b.size());
          const size_t n = 1 + rnd.Below(std::min<size_t>(16, b.size() - p));
          b.erase(b.begin() + static_cast<ptrdiff_t>(p), b.begin() + static_cast<ptrdiff_t>(p + n));
        }
        break;
      case 6:
        if (!b.empty()) {
          const size_t p = rnd.Below(b.size());
          const size_t n = 1 + rnd.Below(std::min<size_t>(32, b.size() - p));
          // A copy is needed, since inserting into b moves its bytes and may reallocate them.
          const TBytes part(b.begin() + static_cast<ptrdiff_t>(p), b.begin() + static_cast<ptrdiff_t>(p + n));
          const size_t times = 1 + rnd.Below(4);
          const size_t at = rnd.Below(b.size() + 1);
          for (size_t t = 0; t < times; ++t) b.insert(b.begin() + static_cast<ptrdiff_t>(at), part.begin(), part.end());
        }
        break;
      case 7:
        if (b.size() > 1) b.resize(1 + rnd.Below(b.size()));
        break;
      case 8: {
        // Both p and at start at 1, so the first byte of b, which several targets read as options,
        // is never displaced by the splice.
        const TBytes& other = seeds[rnd.Below(seeds.size())];
        if (other.size() < 2 || b.empty()) break;
        const size_t p = 1 + rnd.Below(other.size() - 1);
        const size_t n = 1 + rnd.Below(std::min<size_t>(64, other.size() - p));
        const size_t at = 1 + rnd.Below(b.size());
        b.insert(b.begin() + static_cast<ptrdiff_t>(std::min(at, b.size())), other.begin() + static_cast<ptrdiff_t>(p),
                 other.begin() + static_cast<ptrdiff_t>(p + n));
        break;
      }
    }
  }
  // Only mutated inputs are cut to maxLen; the seeds themselves run at full length.
  if (b.size() > maxLen) b.resize(maxLen);
  return b;
}

// Arms (or, with 0, disarms) the limit on the CPU time of the process.
void CpuLimit(unsigned seconds) {
  // The zeroed interval makes the timer fire once instead of repeating.
  itimerval t{};
  t.it_value.tv_sec = seconds;
  ::setitimer(ITIMER_PROF, &t, nullptr);
}

void RunOne(const TBytes& b, const char* name, unsigned timeout) {
  gCurrent = &b;
  gCurrentName = name;
  if (timeout > 0) CpuLimit(timeout);
  LLVMFuzzerTestOneInput(b.data(), b.size());
  if (timeout > 0) CpuLimit(0);
  gCurrent = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  size_t mutations = 64, maxLen = 4096;
  uint64_t seed = 1;
  unsigned timeout = 10;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The offset is the length of the option's prefix; text that is not a number reads as 0, which
    // here means no mutations.
    if (a.rfind("-mutations=", 0) == 0) mutations = std::strtoull(a.c_str() + 11, nullptr, 10);
    else if (a.rfind("-seed=", 0) == 0) seed = std::strtoull(a.c_str() + 6, nullptr, 10);
    else if (a.rfind("-timeout=", 0) == 0) timeout = static_cast<unsigned>(std::strtoul(a.c_str() + 9, nullptr, 10));
    else if (a.rfind("-max_len=", 0) == 0) maxLen = std::strtoull(a.c_str() + 9, nullptr, 10);
    else if (a.rfind("-", 0) == 0) { std::fprintf(stderr, "replay: unknown option %s\n", a.c_str()); return 2; }
    else if (fs::is_directory(a)) {
      // Subdirectories are not entered.
      for (const auto& e : fs::directory_iterator(a))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.emplace_back(a);
    }
  }
  // Directory order is unspecified; sorting keeps the random sequence tied to the same seeds.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "replay: no input files\n");
    return 2;
  }
  std::vector<TBytes> seeds;
  // seeds[i] must stay the content of files[i], as the loops below pair them by index.
  for (const fs::path& p : files) {
    std::ifstream in(p, std::ios::binary);
    if (!in) { std::fprintf(stderr, "replay: cannot read %s\n", p.c_str()); return 2; }
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (int s : {SIGPROF, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(s, OnFault);
  const auto t0 = std::chrono::steady_clock::now();
  size_t runs = 0;
  for (size_t i = 0; i < seeds.size(); ++i) {
    RunOne(seeds[i], files[i].c_str(), timeout);
    ++runs;
  }
  // Shared by all seeds, so another mutation count or file set changes the later inputs too.
  TRandom rnd{seed * 0x9E3779B97F4A7C15ull + 1};
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string name = files[i].string() + " (mutated)";
    for (size_t m = 0; m < mutations; ++m) {
      const TBytes b = Mutate(seeds[i], seeds, rnd, maxLen);
      RunOne(b, name.c_str(), timeout);
      ++runs;
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("replay: %zu inputs from %zu seeds ran clean in %.2f s\n", runs, seeds.size(), secs);
  return 0;
}
