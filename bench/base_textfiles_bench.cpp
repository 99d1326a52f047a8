// Text file reading and writing against iconv(3) on the same data, the encoding detection
// beside the rules of earlier releases, the reading of nearly-valid UTF-8 beside the valid
// file (time and peak memory of each read in a child), and the CSV format guesser on one
// long line.
//
// Sizes: LEXAVO_BENCH_MB (default 100) for the text files, LEXAVO_BENCH_REPAIR_MB (default
// LEXAVO_BENCH_MB; 1024 for the figures at 1 GiB) for the nearly-valid ones,
// LEXAVO_BENCH_GUESS_MB (default 1024) for the single-line guesser input.
#include <benchmark/benchmark.h>

#include "BenchPeerRun.h"
#include "BenchShortTexts.h"
#include "CodePages.h"
#include "EarlierEncodingJudges.h"
#include "PlatformFiles.h"
#include "RunCommand.h"
#include "ZelTextFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <fcntl.h>
#include <iconv.h>
#include <string>
#include <unistd.h>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

size_t EnvMB(const char* Name, size_t Default) {
  const char* v = std::getenv(Name);
  if (v && std::atoi(v) > 0) return static_cast<size_t>(std::atoi(v));
  return Default;
}

// Western European prose: mostly ASCII with accented letters and the euro sign, all of
// which code page 1252 holds (so iconv converts it without errors).
const std::string& Text() {
  static const std::string t = [] {
    const std::string line =
        "Der Bäcker verkauft Brötchen für 2,50 \xE2\x82\xAC; la señora prefiere café crème "
        "et pâtisserie, über alles gesehen \xC2\xAB" "fa\xC3\xA7ile\xC2\xBB" " 1234567890.\r\n";
    std::string s;
    size_t want = EnvMB("LEXAVO_BENCH_MB", 100) << 20;
    s.reserve(want + line.size());
    while (s.size() < want) s += line;
    return s;
  }();
  return t;
}

const std::string& Folder() {
  static const std::string f = [] {
    std::string tmpl = GetTempFolder() + "lexavo_bench_XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    return tmpl + "/";
  }();
  return f;
}

const std::string& Utf8File() {
  static const std::string f = [] {
    std::string name = Folder() + "in_utf8.txt";
    if (!WriteFileAtomic(name, Text())) std::abort();
    return name;
  }();
  return f;
}

std::string IconvAll(const char* To, const char* From, const std::string& In) {
  std::string out;
  if (!IconvConvert(To, From, In, out, false)) std::abort();
  return out;
}

// Write and sync, as the atomic routine does (without the rename).
void WriteAndSync(const std::string& Name, const std::string& Data) {
  int fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  size_t done = 0;
  while (done < Data.size()) {
    ssize_t w = ::write(fd, Data.data() + done, Data.size() - done);
    if (w <= 0) std::abort();
    done += static_cast<size_t>(w);
  }
  ::fsync(fd);
  ::close(fd);
}

// ---- reading with detection

void BM_ReadTextFile_UTF8(benchmark::State& state) {
  const std::string& f = Utf8File();
  for (auto _ : state) {
    std::string t = ReadTextFile(f);
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_ReadTextFile_UTF8)->Unit(benchmark::kMillisecond)->Iterations(5);

// Peer: read the bytes and let iconv check them as UTF-8 (UTF-8 to UTF-8).
void BM_Peer_Iconv_ReadUTF8(benchmark::State& state) {
  const std::string& f = Utf8File();
  for (auto _ : state) {
    std::string bytes;
    ReadWholeFile(f, bytes);
    std::string t = IconvAll("UTF-8", "UTF-8", bytes);
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_Peer_Iconv_ReadUTF8)->Unit(benchmark::kMillisecond)->Iterations(5);

// Russian prose in UTF-8 (two bytes a letter): ReadTextFile checks that detected UTF-8 is
// well-formed (and would mend it) beside iconv's check of the same bytes.
const std::string& RussianText() {
  static const std::string t = [] {
    const std::string line =
        "\xD0\x9C\xD0\xBE\xD0\xB9 \xD0\xB4\xD0\xB5\xD0\xB4 \xD0\xB2\xD1\x81\xD1\x8E \xD0\xB6\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C "
        "\xD0\xBF\xD1\x80\xD0\xBE\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD0\xB0\xD0\xBB \xD0\xBD\xD0\xB0 "
        "\xD1\x80\xD0\xB5\xD0\xBA\xD0\xB5, \xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x80\x94 12.\r\n";
    std::string s;
    const size_t want = EnvMB("LEXAVO_BENCH_MB", 100) << 20;
    s.reserve(want + line.size());
    while (s.size() < want) s += line;
    return s;
  }();
  return t;
}

void BM_ReadTextFile_RussianUTF8(benchmark::State& state) {
  static const std::string f = [] {
    std::string name = Folder() + "in_ru_utf8.txt";
    if (!WriteFileAtomic(name, RussianText())) std::abort();
    return name;
  }();
  for (auto _ : state) {
    std::string t = ReadTextFile(f);
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(RussianText().size()));
}
BENCHMARK(BM_ReadTextFile_RussianUTF8)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Peer_Iconv_ReadRussianUTF8(benchmark::State& state) {
  for (auto _ : state) {
    std::string bytes;
    ReadWholeFile(Folder() + "in_ru_utf8.txt", bytes);
    std::string t = IconvAll("UTF-8", "UTF-8", bytes);
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(RussianText().size()));
}
BENCHMARK(BM_Peer_Iconv_ReadRussianUTF8)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- writing UTF-16 and Windows-1252 (conversion plus a synced file)

void BM_WriteTextFile_UTF16(benchmark::State& state) {
  std::string out = Folder() + "out16.txt";
  for (auto _ : state) {
    if (!WriteTextFile(Text(), out, encUTF16LE, true, false, NoReplacement)) std::abort();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_WriteTextFile_UTF16)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Peer_Iconv_WriteUTF16(benchmark::State& state) {
  std::string out = Folder() + "peer16.txt";
  for (auto _ : state) WriteAndSync(out, "\xFF\xFE" + IconvAll("UTF-16LE", "UTF-8", Text()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_Peer_Iconv_WriteUTF16)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteTextFile_Win1252(benchmark::State& state) {
  std::string out = Folder() + "out1252.txt";
  for (auto _ : state) {
    if (!WriteTextFile(Text(), out, encWin1252, false, false, NoReplacement)) std::abort();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_WriteTextFile_Win1252)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Peer_Iconv_Write1252(benchmark::State& state) {
  std::string out = Folder() + "peer1252.txt";
  for (auto _ : state) WriteAndSync(out, IconvAll("CP1252", "UTF-8", Text()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_Peer_Iconv_Write1252)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- a whole conversion as the program makes one, against the iconv program: the file
// read and its encoding detected (ReadTextFile), the text saved in the other encoding
// (WriteTextFile: converted block by block into a new file beside the old one, flushed to
// disk, renamed over it). The iconv program writes without flushing; the durable peer
// adds what the save does (sync of the new file, rename, sync of the folder).

// Before each timed run, what earlier runs left unwritten goes to the disk (untimed), so
// that no run waits for the writing of another (the iconv program leaves its output to be
// written after it has ended).
void Settle() { ::sync(); }

void ConvertFile(benchmark::State& state, TEncodingID Encoding, const char* Name) {
  const std::string& in = Utf8File();
  const std::string out = Folder() + "conv_" + Name + ".txt";
  for (auto _ : state) {
    state.PauseTiming();
    Settle();
    state.ResumeTiming();
    std::string text = ReadTextFile(in);
    if (!WriteTextFile(text, out, Encoding, false, false, NoReplacement)) std::abort();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}

void IconvProgram(benchmark::State& state, const char* To, const char* Name, bool Durable) {
  const std::string& in = Utf8File();
  const std::string out = Folder() + "peer_" + Name + ".txt";
  const std::string tmp = Folder() + ".peer_" + Name + ".tmp";
  const std::string cmd =
      Durable ? "iconv -f UTF-8 -t " + std::string(To) + " '" + in + "' > '" + tmp + "' && sync '" + tmp +
                    "' && mv -f '" + tmp + "' '" + out + "' && sync '" + Folder() + "'"
              : "iconv -f UTF-8 -t " + std::string(To) + " '" + in + "' > '" + out + "'";
  for (auto _ : state) {
    Settle();
    auto t0 = std::chrono::steady_clock::now();
    if (RunCommand(cmd) != 0) {
      state.SkipWithError("iconv failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}

double MinOf(const std::vector<double>& V) { return V.empty() ? 0 : *std::min_element(V.begin(), V.end()); }

void BM_ConvertFile_UTF16(benchmark::State& s) { ConvertFile(s, encUTF16LE, "utf16"); }
void BM_IconvProgram_UTF16(benchmark::State& s) { IconvProgram(s, "UTF-16LE", "utf16", false); }
void BM_IconvProgramDurable_UTF16(benchmark::State& s) { IconvProgram(s, "UTF-16LE", "utf16", true); }
void BM_ConvertFile_Win1252(benchmark::State& s) { ConvertFile(s, encWin1252, "1252"); }
void BM_IconvProgram_Win1252(benchmark::State& s) { IconvProgram(s, "CP1252", "1252", false); }
void BM_IconvProgramDurable_Win1252(benchmark::State& s) { IconvProgram(s, "CP1252", "1252", true); }
BENCHMARK(BM_ConvertFile_UTF16)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->ComputeStatistics("min", MinOf);
BENCHMARK(BM_IconvProgram_UTF16)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()->ComputeStatistics("min", MinOf);
BENCHMARK(BM_IconvProgramDurable_UTF16)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()->ComputeStatistics("min", MinOf);
BENCHMARK(BM_ConvertFile_Win1252)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->ComputeStatistics("min", MinOf);
BENCHMARK(BM_IconvProgram_Win1252)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()->ComputeStatistics("min", MinOf);
BENCHMARK(BM_IconvProgramDurable_Win1252)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()->ComputeStatistics("min", MinOf);

// ---- the conversions alone, in memory

void BM_Encode_UTF16(benchmark::State& state) {
  for (auto _ : state) {
    std::string b = EncodeTextBytes(Text(), encUTF16LE, true);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_Encode_UTF16)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Peer_Iconv_UTF16(benchmark::State& state) {
  for (auto _ : state) {
    std::string b = IconvAll("UTF-16LE", "UTF-8", Text());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_Peer_Iconv_UTF16)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Encode_Win1252(benchmark::State& state) {
  for (auto _ : state) {
    std::string b = EncodeTextBytes(Text(), encWin1252, false);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_Encode_Win1252)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Peer_Iconv_1252(benchmark::State& state) {
  for (auto _ : state) {
    std::string b = IconvAll("CP1252", "UTF-8", Text());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_Peer_Iconv_1252)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Decode_UTF16(benchmark::State& state) {
  static const std::string bytes = IconvAll("UTF-16LE", "UTF-8", Text());
  for (auto _ : state) {
    std::string t = DecodeTextBytes(bytes, encUTF16LE);
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Decode_UTF16)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Peer_Iconv_FromUTF16(benchmark::State& state) {
  static const std::string bytes = IconvAll("UTF-16LE", "UTF-8", Text());
  for (auto _ : state) {
    std::string t = IconvAll("UTF-8", "UTF-16LE", bytes);
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Peer_Iconv_FromUTF16)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- detection without a byte-order mark, in memory: today's rules beside the zero-pattern
// rules and the rules that counted zeros two bytes apart (EarlierEncodingJudges.h), on the
// Western text in UTF-8, in code page 1252 and in UTF-16 LE, and on Chinese prose in UTF-16
// LE (no zero bytes but those of line breaks and of U+4E00).

const std::string& Utf16Text() {
  static const std::string b = IconvAll("UTF-16LE", "UTF-8", Text());
  return b;
}

const std::string& Win1252Text() {
  static const std::string b = IconvAll("CP1252", "UTF-8", Text());
  return b;
}

const std::string& ChineseUtf16Text() {
  static const std::string b = [] {
    const std::string line =
        "\xE8\x80\x81\xE7\x81\xAF\xE5\xA1\x94\xE7\x9C\x8B\xE5\xAE\x88\xE4\xBA\xBA\xE6\xAF\x8F\xE5\xA4\xA9"
        "\xE5\x82\x8D\xE6\x99\x9A\xE9\x83\xBD\xE6\xB2\xBF\xE7\x9D\x80\xE8\x9E\xBA\xE6\x97\x8B\xE6\xA5\xBC"
        "\xE6\xA2\xAF\xE7\x88\xAC\xE4\xB8\x8A\xE5\xA1\x94\xE9\xA1\xB6\xE3\x80\x82\xE4\xB8\x80\n";
    std::string t;
    const size_t want = EnvMB("LEXAVO_BENCH_MB", 100) << 20;
    while (t.size() * 2 / 3 < want) t += line;  // three UTF-8 bytes a character, two in UTF-16
    return IconvAll("UTF-16LE", "UTF-8", t);
  }();
  return b;
}

template <class F>
void Detect(benchmark::State& state, const std::string& Bytes, TEncodingID Want, F&& Judge) {
  for (auto _ : state) {
    const TEncodingID e = Judge(Bytes);
    if (e != Want) {
      state.SkipWithError("the rules found another encoding");
      return;
    }
    benchmark::DoNotOptimize(e);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes.size()));
}

TEncodingID Today(std::string_view b) { return DetectBytesEncoding(b, false, 0); }
TEncodingID ZeroPattern(std::string_view b) { return earlier_judges::ZeroPatternDetect(b); }
TEncodingID ZerosApart(std::string_view b) { return earlier_judges::NeighbourZerosDetect(b); }

void BM_Detect_UTF16(benchmark::State& s) { Detect(s, Utf16Text(), encUTF16LE, Today); }
void BM_Detect_UTF16_ZeroPatternRules(benchmark::State& s) { Detect(s, Utf16Text(), encUTF16LE, ZeroPattern); }
void BM_Detect_UTF16_ZerosApartRules(benchmark::State& s) { Detect(s, Utf16Text(), encUTF16LE, ZerosApart); }
void BM_Detect_ChineseUTF16(benchmark::State& s) { Detect(s, ChineseUtf16Text(), encUTF16LE, Today); }
// The earlier rules do not find it (they say 1); their cost on the same bytes.
void BM_Detect_ChineseUTF16_ZeroPatternRules(benchmark::State& s) { Detect(s, ChineseUtf16Text(), encWinANSI, ZeroPattern); }
void BM_Detect_ChineseUTF16_ZerosApartRules(benchmark::State& s) { Detect(s, ChineseUtf16Text(), encWinANSI, ZerosApart); }
void BM_Detect_UTF8(benchmark::State& s) { Detect(s, Text(), encUTF8, Today); }
void BM_Detect_UTF8_ZeroPatternRules(benchmark::State& s) { Detect(s, Text(), encUTF8, ZeroPattern); }
void BM_Detect_UTF8_ZerosApartRules(benchmark::State& s) { Detect(s, Text(), encUTF8, ZerosApart); }
void BM_Detect_Win1252(benchmark::State& s) { Detect(s, Win1252Text(), encWinANSI, Today); }
void BM_Detect_Win1252_ZeroPatternRules(benchmark::State& s) { Detect(s, Win1252Text(), encWinANSI, ZeroPattern); }
void BM_Detect_Win1252_ZerosApartRules(benchmark::State& s) { Detect(s, Win1252Text(), encWinANSI, ZerosApart); }
BENCHMARK(BM_Detect_UTF16)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_UTF16_ZeroPatternRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_UTF16_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_ChineseUTF16)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_ChineseUTF16_ZeroPatternRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_ChineseUTF16_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_UTF8)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_UTF8_ZeroPatternRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_UTF8_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_Win1252)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_Win1252_ZeroPatternRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_Win1252_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);

// Russian prose in UTF-8, the same with a stray Latin-1 byte in its middle (UTF-8 but for a
// byte), and Chinese prose in GBK with CR LF (double-byte text: the 8-bit reading).
const std::string& NearRussianText() {
  static const std::string b = [] {
    std::string t = RussianText();
    size_t at = t.size() / 2;
    while ((static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) ++at;
    return t.insert(at, "\xE9");
  }();
  return b;
}

const std::string& GbkText() {
  static const std::string b = [] {
    std::string t;
    for (char c : IconvAll("UTF-8", "UTF-16LE", ChineseUtf16Text())) {
      if (c == '\n') t += '\r';
      t += c;
    }
    return IconvAll("GBK", "UTF-8", t);
  }();
  return b;
}

void BM_Detect_RussianUTF8(benchmark::State& s) { Detect(s, RussianText(), encUTF8, Today); }
void BM_Detect_RussianUTF8_ZerosApartRules(benchmark::State& s) { Detect(s, RussianText(), encUTF8, ZerosApart); }
void BM_Detect_NearRussianUTF8(benchmark::State& s) { Detect(s, NearRussianText(), encUTF8, Today); }
// The earlier rules say 1 (the 8-bit page); their cost on the same bytes.
void BM_Detect_NearRussianUTF8_ZerosApartRules(benchmark::State& s) { Detect(s, NearRussianText(), encWinANSI, ZerosApart); }
void BM_Detect_GBK(benchmark::State& s) { Detect(s, GbkText(), encWinANSI, Today); }
void BM_Detect_GBK_ZerosApartRules(benchmark::State& s) { Detect(s, GbkText(), encWinANSI, ZerosApart); }
BENCHMARK(BM_Detect_RussianUTF8)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_RussianUTF8_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_NearRussianUTF8)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_NearRussianUTF8_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_GBK)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_GBK_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);

// ---- detection per file: the first 64 KiB of each text (a file list's import or the text
// information of many files judges them one by one), today's rules beside the rules that
// counted zeros two bytes apart, and UTF-8 Chinese prose besides.

// The first 64 KiB of Bytes; UTF-8 is cut before the character that the limit would cut.
std::string Head64K(const std::string& Bytes, bool Utf8) {
  size_t n = std::min<size_t>(Bytes.size(), 64 << 10);
  while (Utf8 && n > 0 && n < Bytes.size() && (static_cast<unsigned char>(Bytes[n]) & 0xC0) == 0x80) --n;
  return Bytes.substr(0, n);
}

const std::string& ChineseUtf8Head() {
  static const std::string b = Head64K(IconvAll("UTF-8", "UTF-16LE", ChineseUtf16Text().substr(0, 128 << 10)), true);
  return b;
}

const std::string& Utf8Head() { static const std::string b = Head64K(Text(), true); return b; }
const std::string& Win1252Head() { static const std::string b = Head64K(Win1252Text(), false); return b; }
const std::string& Utf16Head() { static const std::string b = Head64K(Utf16Text(), false); return b; }
const std::string& ChineseUtf16Head() { static const std::string b = Head64K(ChineseUtf16Text(), false); return b; }

void BM_Detect64K_UTF8(benchmark::State& s) { Detect(s, Utf8Head(), encUTF8, Today); }
void BM_Detect64K_UTF8_ZerosApartRules(benchmark::State& s) { Detect(s, Utf8Head(), encUTF8, ZerosApart); }
void BM_Detect64K_ChineseUTF8(benchmark::State& s) { Detect(s, ChineseUtf8Head(), encUTF8, Today); }
void BM_Detect64K_ChineseUTF8_ZerosApartRules(benchmark::State& s) { Detect(s, ChineseUtf8Head(), encUTF8, ZerosApart); }
void BM_Detect64K_Win1252(benchmark::State& s) { Detect(s, Win1252Head(), encWinANSI, Today); }
void BM_Detect64K_Win1252_ZerosApartRules(benchmark::State& s) { Detect(s, Win1252Head(), encWinANSI, ZerosApart); }
void BM_Detect64K_UTF16(benchmark::State& s) { Detect(s, Utf16Head(), encUTF16LE, Today); }
void BM_Detect64K_UTF16_ZerosApartRules(benchmark::State& s) { Detect(s, Utf16Head(), encUTF16LE, ZerosApart); }
void BM_Detect64K_ChineseUTF16(benchmark::State& s) { Detect(s, ChineseUtf16Head(), encUTF16LE, Today); }
// The earlier rules do not find it (they say 1); their cost on the same bytes.
void BM_Detect64K_ChineseUTF16_ZerosApartRules(benchmark::State& s) { Detect(s, ChineseUtf16Head(), encWinANSI, ZerosApart); }
BENCHMARK(BM_Detect64K_UTF8)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_UTF8_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_ChineseUTF8)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_ChineseUTF8_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_Win1252)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_Win1252_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_UTF16)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_UTF16_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_ChineseUTF16)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_ChineseUTF16_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);

// ---- nearly-valid UTF-8 beside the valid file
// Russian prose of LEXAVO_BENCH_REPAIR_MB (default LEXAVO_BENCH_MB) as a file: valid, with
// one stray byte (FF for a blank) in its middle or in its first line (the whole text after
// it moves), and with its last letter cut (its first byte alone at the end). Each read runs in a fresh child: "cpu_ms" is the child's
// processor time, "peak_MB" its peak resident memory and "grown_MB" how far that grew over
// what the child had at its start; the time shown is the read's own.

enum TRepairShape { rsValid, rsStray, rsStrayFirst, rsCut };

const std::string& RepairFile(TRepairShape Shape) {
  static std::string names[4];
  std::string& name = names[Shape];
  if (!name.empty()) return name;
  static const char* const Names[4] = {"ru_valid.txt", "ru_stray.txt", "ru_strayfirst.txt", "ru_cut.txt"};
  name = Folder() + Names[Shape];
  const std::string line =
      "\xD0\x9C\xD0\xBE\xD0\xB9 \xD0\xB4\xD0\xB5\xD0\xB4 \xD0\xB2\xD1\x81\xD1\x8E \xD0\xB6\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C "
      "\xD0\xBF\xD1\x80\xD0\xBE\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD0\xB0\xD0\xBB \xD0\xBD\xD0\xB0 "
      "\xD1\x80\xD0\xB5\xD0\xBA\xD0\xB5, \xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x80\x94 12.\r\n";
  const size_t want = EnvMB("LEXAVO_BENCH_REPAIR_MB", EnvMB("LEXAVO_BENCH_MB", 100)) << 20;
  // Written a megabyte at a time: the parent holds no copy of the text that a child would
  // count as its own.
  std::string chunk;
  while (chunk.size() < (size_t(1) << 20)) chunk += line;
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  auto put = [fd](const std::string& Data) {
    for (size_t done = 0; done < Data.size();) {
      const ssize_t w = ::write(fd, Data.data() + done, Data.size() - done);
      if (w <= 0) std::abort();
      done += size_t(w);
    }
  };
  for (size_t written = 0; written < want; written += chunk.size()) {
    const bool strayHere = Shape == rsStray ? written < want / 2 && written + chunk.size() >= want / 2
                                            : Shape == rsStrayFirst && written == 0;
    if (strayHere) {
      std::string stray = chunk;
      stray[stray.find(' ', Shape == rsStray ? chunk.size() / 2 : 0)] = '\xFF';
      put(stray);
    } else {
      put(chunk);
    }
  }
  if (Shape == rsCut) put("\xD0");
  ::close(fd);
  return name;
}

size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(::sysconf(_SC_PAGESIZE));
}

// Runs Read (giving the text's size) in a child for each iteration.
template <class F>
void ReadInChild(benchmark::State& state, TRepairShape Shape, F Read) {
  const std::string& file = RepairFile(Shape);
  {
    std::string warm;  // the file in the page cache
    ReadWholeFile(file, warm);
  }
  double cpu = 0, peak = 0, grown = 0;
  for (auto _ : state) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) std::abort();
    const pid_t pid = ForkTestChild();
    if (pid == 0) {
      double r[2] = {double(ResidentBytes()), 0};
      const auto t0 = std::chrono::steady_clock::now();
      const size_t size = Read(file);
      r[1] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (size == 0 || ::write(pipeFds[1], r, sizeof r) != ssize_t(sizeof r)) ::_exit(1);
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    double r[2] = {0, 0};
    const bool got = ::read(pipeFds[0], r, sizeof r) == ssize_t(sizeof r);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the read failed");
      return;
    }
    state.SetIterationTime(r[1]);
    cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    peak = double(usage.ru_maxrss) / 1024.0;
    grown = peak - r[0] / (1 << 20);
  }
  state.counters["cpu_ms"] = cpu;
  state.counters["peak_MB"] = peak;
  state.counters["grown_MB"] = grown;
}

size_t ReadWhole(const std::string& File) { return ReadTextFile(File).size(); }
size_t ReadRange(const std::string& File) {
  std::string t;
  ReadTextFileRange(File, t, 0, 0, 0);
  return t.size();
}
// The memo's way for a file beyond its detection size (4 MiB): the encoding from the file's
// first 4 MiB, then the whole file read as it and made well-formed.
size_t ReadAsMemo(const std::string& File) {
  std::string t;
  const TEncodingID enc = DetectEncoding(File, false, 4 << 20);
  ReadTextFileAs(File, enc, t, 0, 0);
  if (enc == encUTF8) RepairUTF8(t);
  return t.size();
}
// The file counted a piece at a time, as the text information reads it: each megabyte
// repaired into a text the counter takes (kept here: its size).
size_t RepairPieces(const std::string& File) {
  std::string t;
  size_t total = 0;
  TUTF8PieceRepairer repairer;
  const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> piece(1 << 20);
  for (ssize_t r; (r = ::read(fd, piece.data(), piece.size())) > 0;) {
    t.clear();
    repairer.Repair(std::string_view(piece.data(), size_t(r)), t);
    total += t.size();
  }
  ::close(fd);
  t.clear();
  repairer.Finish(t);
  return total + t.size();
}

#define LEXAVO_REPAIR_BENCH(Name, Read)                                                                  \
  void BM_##Name##_Valid(benchmark::State& s) { ReadInChild(s, rsValid, Read); }                         \
  void BM_##Name##_StrayByte(benchmark::State& s) { ReadInChild(s, rsStray, Read); }                     \
  void BM_##Name##_StrayByteFirst(benchmark::State& s) { ReadInChild(s, rsStrayFirst, Read); }           \
  void BM_##Name##_CutLast(benchmark::State& s) { ReadInChild(s, rsCut, Read); }                         \
  BENCHMARK(BM_##Name##_Valid)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime()->ComputeStatistics("min", MinOf); \
  BENCHMARK(BM_##Name##_StrayByte)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime()->ComputeStatistics("min", MinOf); \
  BENCHMARK(BM_##Name##_StrayByteFirst)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime()->ComputeStatistics("min", MinOf); \
  BENCHMARK(BM_##Name##_CutLast)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime()->ComputeStatistics("min", MinOf);

LEXAVO_REPAIR_BENCH(RepairRead_ReadTextFile, ReadWhole)
LEXAVO_REPAIR_BENCH(RepairRead_ReadTextFileRange, ReadRange)
LEXAVO_REPAIR_BENCH(RepairRead_MemoLoad, ReadAsMemo)
LEXAVO_REPAIR_BENCH(RepairRead_PieceRepairer, RepairPieces)
// ---- more rows: Chinese prose in UTF-8, traditional Chinese in Big5, Japanese in
// Shift_JIS and Korean in EUC-KR (one sentence a line, CR LF), UTF-16 with a byte-order mark,
// whole and their first 64 KiB, beside the rules that counted zeros two bytes apart; and
// short lines of 8-bit text and one-line Chinese in UTF-16 without zero bytes, beside the
// rules before those for text without zero bytes.

// Line repeated until the text holds LEXAVO_BENCH_MB MiB, in the encoding Code.
std::string Repeated(const std::string& Line, const char* Code) {
  std::string t;
  const size_t want = EnvMB("LEXAVO_BENCH_MB", 100) << 20;
  t.reserve(want + Line.size());
  while (t.size() < want) t += Line;
  return Code ? IconvAll(Code, "UTF-8", t) : t;
}

const std::string& ChineseUtf8Text() {
  static const std::string b = IconvAll("UTF-8", "UTF-16LE", ChineseUtf16Text());
  return b;
}
const std::string& Big5Text() {
  static const std::string b = Repeated(
      "\xE6\x98\xA5\xE5\xA4\xA9\xEF\xBC\x8C\xE7\xA9\x8D\xE9\x9B\xAA\xE8\x9E\x8D\xE5\x8C\x96\xE7\x9A\x84\xE6\x99\x82"
      "\xE5\x80\x99\xEF\xBC\x8C\xE6\x88\x91\xE5\x80\x91\xE6\x9D\x91\xE5\xAD\x90\xE5\xBB\xA3\xE5\xA0\xB4\xE4\xB8\x8A"
      "\xE7\x9A\x84\xE5\xB8\x82\xE9\x9B\x86\xE5\x8F\x88\xE9\x96\x8B\xE5\xBC\xB5\xE4\xBA\x86\xE3\x80\x82\r\n",
      "BIG5");
  return b;
}
const std::string& ShiftJisText() {
  static const std::string b = Repeated(
      "\xE6\x98\xA5\xE3\x81\xAB\xE3\x81\xAA\xE3\x81\xA3\xE3\x81\xA6\xE9\x9B\xAA\xE3\x81\x8C\xE8\xA7\xA3\xE3\x81\x91"
      "\xE3\x82\x8B\xE3\x81\xA8\xE3\x80\x81\xE6\x9D\x91\xE3\x81\xAE\xE5\xBA\x83\xE5\xA0\xB4\xE3\x81\xAB\xE3\x81\xBE"
      "\xE3\x81\x9F\xE5\xB8\x82\xE3\x81\x8C\xE7\xAB\x8B\xE3\x81\xA4\xE3\x80\x82\r\n",
      "SHIFT_JIS");
  return b;
}
const std::string& EucKrText() {
  static const std::string b = Repeated(
      "\xEB\xB4\x84\xEC\x9D\xB4 \xEB\x90\x98\xEC\x96\xB4 \xEB\x88\x88\xEC\x9D\xB4 \xEB\x85\xB9\xEC\x9C\xBC\xEB\xA9\xB4 "
      "\xEC\x9A\xB0\xEB\xA6\xAC \xEB\xA7\x88\xEC\x9D\x84 \xEA\xB4\x91\xEC\x9E\xA5\xEC\x97\x90 \xEB\x8B\xA4\xEC\x8B\x9C "
      "\xEC\x9E\xA5\xEC\x9D\xB4 \xEC\x84\xA0\xEB\x8B\xA4.\r\n",
      "EUC-KR");
  return b;
}
const std::string& Utf16BomText() {
  static const std::string b = "\xFF\xFE" + Utf16Text();
  return b;
}
const std::string& ChineseUtf16BomText() {
  static const std::string b = "\xFF\xFE" + ChineseUtf16Text();
  return b;
}

void BM_Detect_ChineseUTF8(benchmark::State& s) { Detect(s, ChineseUtf8Text(), encUTF8, Today); }
void BM_Detect_ChineseUTF8_ZerosApartRules(benchmark::State& s) { Detect(s, ChineseUtf8Text(), encUTF8, ZerosApart); }
void BM_Detect_Big5(benchmark::State& s) { Detect(s, Big5Text(), encWinANSI, Today); }
void BM_Detect_Big5_ZerosApartRules(benchmark::State& s) { Detect(s, Big5Text(), encWinANSI, ZerosApart); }
void BM_Detect_ShiftJIS(benchmark::State& s) { Detect(s, ShiftJisText(), encWinANSI, Today); }
void BM_Detect_ShiftJIS_ZerosApartRules(benchmark::State& s) { Detect(s, ShiftJisText(), encWinANSI, ZerosApart); }
void BM_Detect_EUCKR(benchmark::State& s) { Detect(s, EucKrText(), encWinANSI, Today); }
void BM_Detect_EUCKR_ZerosApartRules(benchmark::State& s) { Detect(s, EucKrText(), encWinANSI, ZerosApart); }
void BM_Detect_UTF16BOM(benchmark::State& s) { Detect(s, Utf16BomText(), encUTF16LE, Today); }
void BM_Detect_ChineseUTF16BOM(benchmark::State& s) { Detect(s, ChineseUtf16BomText(), encUTF16LE, Today); }
BENCHMARK(BM_Detect_ChineseUTF8)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_ChineseUTF8_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_Big5)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_Big5_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_ShiftJIS)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_ShiftJIS_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_EUCKR)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_EUCKR_ZerosApartRules)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_UTF16BOM)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_ChineseUTF16BOM)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("min", MinOf);

const std::string& RussianHead() { static const std::string b = Head64K(RussianText(), true); return b; }
const std::string& GbkHead() { static const std::string b = Head64K(GbkText(), false); return b; }
const std::string& Big5Head() { static const std::string b = Head64K(Big5Text(), false); return b; }
const std::string& ShiftJisHead() { static const std::string b = Head64K(ShiftJisText(), false); return b; }
const std::string& EucKrHead() { static const std::string b = Head64K(EucKrText(), false); return b; }

void BM_Detect64K_RussianUTF8(benchmark::State& s) { Detect(s, RussianHead(), encUTF8, Today); }
void BM_Detect64K_RussianUTF8_ZerosApartRules(benchmark::State& s) { Detect(s, RussianHead(), encUTF8, ZerosApart); }
void BM_Detect64K_GBK(benchmark::State& s) { Detect(s, GbkHead(), encWinANSI, Today); }
void BM_Detect64K_GBK_ZerosApartRules(benchmark::State& s) { Detect(s, GbkHead(), encWinANSI, ZerosApart); }
void BM_Detect64K_Big5(benchmark::State& s) { Detect(s, Big5Head(), encWinANSI, Today); }
void BM_Detect64K_Big5_ZerosApartRules(benchmark::State& s) { Detect(s, Big5Head(), encWinANSI, ZerosApart); }
void BM_Detect64K_ShiftJIS(benchmark::State& s) { Detect(s, ShiftJisHead(), encWinANSI, Today); }
void BM_Detect64K_ShiftJIS_ZerosApartRules(benchmark::State& s) { Detect(s, ShiftJisHead(), encWinANSI, ZerosApart); }
void BM_Detect64K_EUCKR(benchmark::State& s) { Detect(s, EucKrHead(), encWinANSI, Today); }
void BM_Detect64K_EUCKR_ZerosApartRules(benchmark::State& s) { Detect(s, EucKrHead(), encWinANSI, ZerosApart); }
BENCHMARK(BM_Detect64K_RussianUTF8)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_RussianUTF8_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_GBK)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_GBK_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_Big5)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_Big5_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_ShiftJIS)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_ShiftJIS_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_EUCKR)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect64K_EUCKR_ZerosApartRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);

// Short lines: a Russian sentence in KOI8-R with LF, one without a line break in code page
// 1251, one-line Chinese in UTF-16 LE without zero bytes, a number list in code page 1252
// without a line break, a Gurmukhi word in UTF-16 LE and a quoted Japanese line in UTF-16 BE
// (both without zero bytes, their last byte 0A or 0D), a list of hex colours in KOI8-R, a
// number list in KOI8-U without a line break, a Chinese line in UTF-16 BE with two 删
// (U+5220) and a Sinhala line in UTF-16 LE whose last letter follows a zero-width joiner
// (both without zero bytes), each judged by itself.
const std::vector<std::string>& ShortLines() {
  static const std::vector<std::string> b = [] {
    const std::string ru = "\xD0\x97\xD0\xB0\xD0\xB2\xD1\x82\xD1\x80\xD0\xB0 \xD1\x83\xD1\x82\xD1\x80\xD0\xBE\xD0\xBC "
                           "\xD0\xBC\xD1\x8B \xD0\xBF\xD0\xBE\xD0\xB5\xD0\xB4\xD0\xB5\xD0\xBC \xD0\xBD\xD0\xB0 "
                           "\xD0\xB4\xD0\xB0\xD1\x87\xD1\x83.";
    const std::string zh = "\xE7\x8C\xAB\xE5\x9C\xA8\xE6\xB8\xA9\xE6\x9A\x96\xE7\x9A\x84\xE7\xAA\x97\xE5\x8F\xB0\xE4\xB8\x8A"
                           "\xE7\x9D\xA1\xE8\xA7\x89\xEF\xBC\x8C\xE7\x9D\xA1\xE5\xBE\x97\xE5\xBE\x88\xE9\xA6\x99\xE3\x80\x82";
    const std::string list = "Ni\xC3\xB1o;20000,00;2000,00\nM\xC3\xBCller;2000,00";
    const std::string pa = "\xE0\xA8\x86\xE0\xA8\x95\xE0\xA8\xBE\xE0\xA8\xB0";
    const std::string ja = "\xE9\x81\xB8\xE6\x8A\x9E\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x8C\xE3\x83\x87\xE3\x83\xBC"
                           "\xE3\x82\xBF\xE3\x83\x99\xE3\x83\xBC\xE3\x82\xB9\xE3\x80\x8D";
    const std::string colours = "\xD1\x81\xD0\xBC\xD0\xBE\xD1\x82\xD1\x80\xD0\xB5\xD0\xBB #B00E0A\r\n\xD0\xBD\xD0\xB0 "
                                "#00DFDE\r\n\xD0\xBE\xD0\xBF\xD1\x8F\xD1\x82\xD1\x8C #00FBE0";
    const std::string amounts = "\xD0\xBD\xD0\xB0\xD0\xB2\xD1\x96\xD1\x82\xD1\x8C 2000.00\n\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBD"
                                "\xD1\x96\xD1\x81 10000.00\n\xD0\xB2\xD1\x82 2500.00\n\xD0\xB2\xD0\xB0\xD1\x80\xD0\xB5\xD0\xBD"
                                "\xD0\xBD\xD1\x8F 20000.00";
    const std::string zhDelete = "\xE4\xB8\x8D\xE8\x83\xBD\xE5\x88\xA0\xE9\x99\xA4\xE5\xAE\x83\xE8\xAF\xB7\xE6\x89\x8B"
                                 "\xE5\xB7\xA5\xE5\x88\xA0\xE9\x99\xA4\xE6\xAD\xA4\xE6\x96\x87\xE4\xBB\xB6\xE7\x84\xB6"
                                 "\xE5\x90\x8E\xE5\x86\x8D";
    const std::string si = "\xE0\xB6\xB8\xE0\xB7\x99\xE0\xB6\xBA\xE0\xB7\x83\xE0\xB7\x92\xE0\xB6\x82\xE0\xB7\x84"
                           "\xE0\xB6\xBD\xE0\xB7\x80\xE0\xB7\x8F\xE0\xB6\x9A\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB6\xBA";
    return std::vector<std::string>{IconvAll("KOI8-R", "UTF-8", ru + "\n"),  IconvAll("CP1251", "UTF-8", ru),
                                    IconvAll("UTF-16LE", "UTF-8", zh),         IconvAll("CP1252", "UTF-8", list),
                                    IconvAll("UTF-16LE", "UTF-8", pa),         IconvAll("UTF-16BE", "UTF-8", ja),
                                    IconvAll("KOI8-R", "UTF-8", colours),      IconvAll("KOI8-U", "UTF-8", amounts),
                                    IconvAll("UTF-16BE", "UTF-8", zhDelete),   IconvAll("UTF-16LE", "UTF-8", si)};
  }();
  return b;
}

template <class F>
void DetectLines(benchmark::State& state, F&& Judge) {
  const TEncodingID want[] = {encWinANSI, encWinANSI, encUTF16LE, encWinANSI, encUTF16LE,
                              encUTF16BE, encWinANSI, encWinANSI, encUTF16BE, encUTF16LE};
  const std::vector<std::string>& lines = ShortLines();
  for (auto _ : state) {
    for (size_t k = 0; k < lines.size(); ++k) {
      const TEncodingID e = Judge(lines[k]);
      // The rules before those for text without zero bytes read the KOI8-R line and the
      // KOI8-U number list as UTF-16.
      if (e != want[k] && !(k == 0 && e == encUTF16LE) && !(k == 7 && e == encUTF16BE)) {
        state.SkipWithError("the rules found another encoding");
        return;
      }
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}
// The judge as the readers hold it (on the stack, told the length), with today's rules or
// without those for text without zero bytes.
TEncodingID JudgeWith(std::string_view b, zeltextfiles_judge::TJudgeRules Rules) {
  zeltextfiles_judge::TByteJudge judge;
  judge.Expect(b.size());
  judge.Add(reinterpret_cast<const unsigned char*>(b.data()), b.size());
  return judge.Result(nullptr, 0, Rules);
}
void BM_Detect_ShortLines(benchmark::State& s) {
  DetectLines(s, [](std::string_view b) { return JudgeWith(b, {}); });
}
void BM_Detect_ShortLines_DoubleByteRules(benchmark::State& s) {
  DetectLines(s, [](std::string_view b) { return JudgeWith(b, {true, true, false}); });
}
BENCHMARK(BM_Detect_ShortLines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Detect_ShortLines_DoubleByteRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);

// Short texts in UTF-16 without zero bytes (BenchShortTexts.h: CJK lines, words of ten
// scripts, both byte orders), each detected by itself 20,000 times, in a process of its own
// (bench/peers/textfiles_detect_probe.cpp) beside the same probe built against the libraries
// of the release before the check of text without zero bytes, which
// LEXAVO_TEXTFILES_EARLIER_PROBE names: "cpu_s", the time, is the detections' CPU, "utf16"
// the texts of a round read as UTF-16 of their byte order, of "texts" a round.
constexpr int kShortTextRounds = 20000;

void DetectProbe(benchmark::State& State, const char* Probe) {
  double cpu = 0;
  long long texts = 0, utf16 = 0;
  for (auto _ : State) {
    const TCommandRun run = RunJudgeArgv({Probe, std::to_string(kShortTextRounds)});
    if (!run.Ok() || std::sscanf(run.Out.c_str(), "cpu_s %lf texts %lld utf16 %lld", &cpu, &texts, &utf16) != 3) {
      State.SkipWithError("the probe failed");
      return;
    }
    State.SetIterationTime(cpu);
  }
  State.counters["cpu_s"] = cpu;
  State.counters["texts"] = double(texts / kShortTextRounds);
  State.counters["utf16"] = double(utf16);
}
void BM_Detect_ShortZeroFreeUtf16Probe(benchmark::State& s) { DetectProbe(s, LEXAVO_TEXTFILES_DETECT_PROBE); }
void BM_Earlier_Detect_ShortZeroFreeUtf16Probe(benchmark::State& s) {
  if (const char* probe = EarlierProbe(s, "LEXAVO_TEXTFILES_EARLIER_PROBE")) DetectProbe(s, probe);
}
BENCHMARK(BM_Detect_ShortZeroFreeUtf16Probe)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ComputeStatistics("min", MinOf);
BENCHMARK(BM_Earlier_Detect_ShortZeroFreeUtf16Probe)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ComputeStatistics("min", MinOf);

// ---- the CSV format guesser on one long line (no line break at all)

std::string OneLine(const std::string& Piece) {
  size_t want = EnvMB("LEXAVO_BENCH_GUESS_MB", 1024) << 20;
  std::string s;
  s.reserve(want + Piece.size());
  while (s.size() < want) s += Piece;
  return s;
}

void GuessOnce(benchmark::State& state, const std::string& Text) {
  for (auto _ : state) {
    std::string lb, sep, quote;
    GuessCSVFormat(Text, true, true, true, lb, sep, quote, {}, {});
    benchmark::DoNotOptimize(sep.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text.size()));
}

// Fields with separators and quotes: the quote pass stops early, the other two walk it all.
void BM_GuessCSVFormat_OneLine_Fields(benchmark::State& state) {
  static const std::string t = OneLine("field,'quoted; text'|more\tstuff \"x\";");
  GuessOnce(state, t);
}
BENCHMARK(BM_GuessCSVFormat_OneLine_Fields)->Unit(benchmark::kMillisecond)->Iterations(2);

// Prose with apostrophes but hardly any separator: every pass walks the whole line.
void BM_GuessCSVFormat_OneLine_Prose(benchmark::State& state) {
  static const std::string t = OneLine("it's a long sentence that doesn't end and won't stop ");
  GuessOnce(state, t);
}
BENCHMARK(BM_GuessCSVFormat_OneLine_Prose)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveFolderTree(Folder());
  return 0;
}
