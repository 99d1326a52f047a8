// Throughput of the base library's text routines on large inputs:
//   ReplaceAll against plain std::string replace loops,
//   Explode (one-byte, two-byte and character-walk separators),
//   ExplodeUTF8Chars and FoldAccents.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "ZelBasic.h"

namespace {

constexpr size_t kMB = 1024 * 1024;

// Mixed German/French-like text with lines of about 60 bytes.
const std::string& SampleText(size_t size) {
  static std::string cache;
  static size_t cachedSize = 0;
  if (cachedSize == size) return cache;
  static const char* words[] = {"der",       "Stra\xC3\x9F" "e", "caf\xC3\xA9", "na\xC3\xAFve",
                                "\xC3\x84pfel", "and",          "the",           "\xC5\x81\xC3\xB3" "d\xC5\xBA",
                                "word,",     "x\xE2\x82\xAC",   "e\xCC\x81t\xC3\xA9", "Gr\xC3\xB6\xC3\x9F" "e"};
  std::mt19937 rng(1);
  std::string s;
  s.reserve(size + 64);
  size_t lineLen = 0;
  while (s.size() < size) {
    s += words[rng() % std::size(words)];
    lineLen += 6;
    if (lineLen > 60) {
      s += '\n';
      lineLen = 0;
    } else {
      s += ' ';
    }
  }
  s.resize(size);
  cache = std::move(s);
  cachedSize = size;
  return cache;
}

// Peer 1: the textbook in-place loop (find, replace, continue behind). Each
// replacement of a different length moves the whole tail: quadratic.
std::string PeerReplaceInPlace(std::string s, const std::string& o, const std::string& n) {
  size_t pos = 0;
  while ((pos = s.find(o, pos)) != std::string::npos) {
    s.replace(pos, o.size(), n);
    pos += n.size();
  }
  return s;
}

// Peer 2: the plain loop that builds a new string with std::string::find.
std::string PeerReplaceBuild(const std::string& s, const std::string& o, const std::string& n) {
  std::string r;
  r.reserve(s.size());
  size_t start = 0, pos;
  while ((pos = s.find(o, start)) != std::string::npos) {
    r.append(s, start, pos - start);
    r += n;
    start = pos + o.size();
  }
  r.append(s, start, std::string::npos);
  return r;
}

void SetBytes(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_ReplaceAll(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(text, "the", "THE!"));
  SetBytes(state, size);
}
BENCHMARK(BM_ReplaceAll)->Arg(1)->Arg(2)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllSameLength(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(text, "\xC3\xA9", "e\xCC"));
  SetBytes(state, size);
}
BENCHMARK(BM_ReplaceAllSameLength)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PeerReplaceBuild(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) benchmark::DoNotOptimize(PeerReplaceBuild(text, "the", "THE!"));
  SetBytes(state, size);
}
BENCHMARK(BM_PeerReplaceBuild)->Arg(1)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PeerReplaceInPlace(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) * 1024;  // KB
  const std::string& text = SampleText(size);
  for (auto _ : state) benchmark::DoNotOptimize(PeerReplaceInPlace(text, "the", "THE!"));
  SetBytes(state, size);
}
// Quadratic: 100 MB would take hours, so it is shown growing from 256 KB to 2 MB.
BENCHMARK(BM_PeerReplaceInPlace)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_ExplodeLines(benchmark::State& state) {
  const size_t size = 100 * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) {
    TStrArray arr;
    benchmark::DoNotOptimize(Explode(arr, "\n", text));
  }
  SetBytes(state, size);
}
BENCHMARK(BM_ExplodeLines)->Unit(benchmark::kMillisecond);

void BM_ExplodeTwoBytes(benchmark::State& state) {
  const size_t size = 100 * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) {
    TStrArray arr;
    benchmark::DoNotOptimize(Explode(arr, "e\n", text));
  }
  SetBytes(state, size);
}
BENCHMARK(BM_ExplodeTwoBytes)->Unit(benchmark::kMillisecond);

void BM_ExplodeCharWalk(benchmark::State& state) {
  const size_t size = 100 * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) {
    TStrArray arr;
    benchmark::DoNotOptimize(Explode(arr, "x\xE2\x82\xAC", text));  // two characters, 4 bytes
  }
  SetBytes(state, size);
}
BENCHMARK(BM_ExplodeCharWalk)->Unit(benchmark::kMillisecond);

void BM_ExplodeGeneral(benchmark::State& state) {
  const size_t size = 100 * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) {
    TStrArray arr;
    benchmark::DoNotOptimize(Explode(arr, "the ", text));
  }
  SetBytes(state, size);
}
BENCHMARK(BM_ExplodeGeneral)->Unit(benchmark::kMillisecond);

// 100 MB cut into single characters would hold some 90 million strings at
// once; the text is cut slice by slice (1 MB each), so the figure is the
// throughput over the whole 100 MB.
void BM_ExplodeUTF8Chars(benchmark::State& state) {
  const size_t size = 100 * kMB;
  const std::string& text = SampleText(size);
  std::string_view all(text);
  for (auto _ : state) {
    TStrArray arr;
    for (size_t off = 0; off < size; off += kMB) {
      arr.clear();
      ExplodeUTF8Chars(arr, all.substr(off, kMB));
    }
    benchmark::DoNotOptimize(arr.size());
  }
  SetBytes(state, size);
}
BENCHMARK(BM_ExplodeUTF8Chars)->Unit(benchmark::kMillisecond);

void BM_FoldAccents(benchmark::State& state) {
  const size_t size = 100 * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) benchmark::DoNotOptimize(FoldAccents(text));
  SetBytes(state, size);
}
BENCHMARK(BM_FoldAccents)->Unit(benchmark::kMillisecond);

void BM_UTF8UpperCase(benchmark::State& state) {
  const size_t size = 100 * kMB;
  const std::string& text = SampleText(size);
  for (auto _ : state) benchmark::DoNotOptimize(UTF8UpperCase(text));
  SetBytes(state, size);
}
BENCHMARK(BM_UTF8UpperCase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
