// The information readers of the file list inside files of 5 GiB (goal: every reader stops
// within 100 ms of StopReaders or of the list's destruction, wherever it is in a file):
// - BM_StopInsideLargeFile: a reader is started on one large file and, once it has read
//   64 MiB of it and 300 ms more have passed, stopped by StopReaders (second argument 0)
//   or by destroying the list (1); the time the stop took is reported as stop_ms (median)
//   and stop_max_ms. Kinds (first argument): 0 text reader on a text file of 5 GiB (lines
//   of words), 1 audio reader on a FLAC file of 5 GiB (a stream header, zeros behind),
//   2 document reader on a PDF file of 5 GiB (a header, zeros behind), 3 on a web page of
//   5 GiB without a title (paragraphs of marked-up words; the reader searches the first
//   64 MiB for a title), 4 on a web page of 5 GiB whose head runs on (meta elements; the
//   reader reads the head's first 64 MiB). A web page is read for 64 MiB in all: its reader
//   is stopped once it has read 16 MiB, and 50 ms more have passed.
// - BM_TextReaderCallsBinary: the text reader on a sparse file of 5 GiB (zero bytes
//   throughout), from the start of the read to its record; read_mib reports what it read.
// - BM_AttributeReaderLinkFile: the attribute reader on a desktop link file of 5 GiB (a
//   header, zeros behind); read_mib as above.
// The files are generated under /tmp (the text file takes a while to write) and removed
// at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchReaderStop.h"
#include "FileListViewCore.h"
#include "CpuTime.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t BigSize = uint64_t(5) << 30;

const fs::path& Root() {
  static fs::path p = fs::path("/tmp") / ("lexavo_readers_bench_" + std::to_string(::getpid()));
  return p;
}

// A file of 5 GiB: Head, then zeros (sparse).
fs::path SparseFile(const std::string& Name, const std::string& Head) {
  fs::create_directories(Root());
  const fs::path f = Root() / Name;
  if (!fs::exists(f)) {
    std::ofstream(f, std::ios::binary) << Head;
    fs::resize_file(f, BigSize);
  }
  return f;
}

const fs::path& TextFile() {
  static fs::path f = [] {
    fs::create_directories(Root());
    const fs::path file = Root() / "big.txt";
    std::string block;
    for (int i = 0; block.size() < (size_t(4) << 20); ++i)
      block += "word " + std::to_string(i) + " and more words, as a text has them.\n";
    std::ofstream out(file, std::ios::binary);
    for (uint64_t n = 0; n < BigSize; n += block.size()) out << block;
    return file;
  }();
  return f;
}

struct TKind {
  const char* Name;
  fs::path File;
  TFileListViewColumnType Column;
  int32_t Category;
  int64_t Inside = int64_t(64) << 20;  // bytes read of the file before the stop
  int SettleMs = 300;                  // and the time that passes after them
};

// A file of 5 GiB: Head, then Line again and again.
fs::path RepeatedFile(const std::string& Name, const std::string& Head, const std::string& Line) {
  fs::create_directories(Root());
  const fs::path f = Root() / Name;
  if (!fs::exists(f)) {
    std::string block;
    while (block.size() < (size_t(4) << 20)) block += Line;
    std::ofstream out(f, std::ios::binary);
    out << Head;
    for (uint64_t n = Head.size(); n < BigSize; n += block.size()) out << block;
  }
  return f;
}

TKind Kind(int64_t K) {
  switch (K) {
    case 0: return {"text", TextFile(), flvColTextWordCount, 1};
    case 1: return {"audio", SparseFile("big.flac", "fLaC"), flvColAudioDuration, 3};
    case 2: return {"document", SparseFile("big.pdf", "%PDF-1.4\n"), flvColDocumentPageCount, 5};
    case 3:
      return {"web page without a title",
              RepeatedFile("untitled.html", "<html><head></head><body>\n",
                           "<p class=\"a\">Some <b>words</b> of a page &amp; more.</p>\n"),
              flvColDocumentPageCount, 7, int64_t(16) << 20, 50};
    default:
      return {"web page whose head runs on",
              RepeatedFile("head.html", "<html><head><title>T</title>\n",
                           "<meta name=\"keywords\" content=\"some words of a page\">\n"),
              flvColDocumentPageCount, 7, int64_t(16) << 20, 50};
  }
}

std::unique_ptr<TFileListViewCore> ListOf(const fs::path& File, TFileListViewColumnType Column, int32_t Category) {
  auto L = std::make_unique<TFileListViewCore>();
  L->ReadOutTextInfo = Column == flvColTextWordCount;
  L->ReadOutAudioInfo = Column == flvColAudioDuration;
  L->ReadOutDocumentInfo = Column == flvColDocumentPageCount;
  L->ReadOutAttributes = Column == flvColAttributeLink;
  L->SetVisibleColumns({flvColName, Column});
  TFileListViewItem it;
  it.FileName = File.string();
  it.Category = Category;
  it.AudioInfoIndex = Category == 3 ? flvInfoPending : flvInfoNone;
  it.DocumentInfoIndex = Category == 5 || Category == 7 ? flvInfoPending : flvInfoNone;
  L->FileItems.push_back(std::move(it));
  L->RefreshList();
  return L;
}

void BM_StopInsideLargeFile(benchmark::State& state) {
  const TKind kind = Kind(state.range(0));
  const bool destroy = state.range(1) != 0;
  state.SetLabel(std::string(kind.Name) + (destroy ? ", destruction" : ", StopReaders"));
  std::vector<double> waits;
  for (auto _ : state) {
    auto L = ListOf(kind.File, kind.Column, kind.Category);
    std::atomic<int64_t> atStart{-1};
    L->ReaderFileHook = [&](TFileListViewReaderKind, const std::string&) { atStart = ProcessBytesRead(); };
    if (kind.Column == flvColTextWordCount) L->StartTextReader(true);
    else if (kind.Column == flvColAudioDuration) L->StartAudioReader(true);
    else L->StartDocumentReader(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((atStart < 0 || ProcessBytesRead() - atStart < kind.Inside) &&
           std::chrono::steady_clock::now() < giveUp)
      L->WaitAndProcessReaderCalls(2);
    if (atStart < 0 || L->NoReaderRunning()) {
      state.SkipWithError("the reader never got inside the large file");
      return;
    }
    if (!TimeReaderStop(state, L, destroy, kind.SettleMs, waits)) return;
  }
  ReportReaderStops(state, waits);
}

// One reader run over one file, from the start to its record; reports what it read.
void ReadOnce(benchmark::State& state, const fs::path& File, TFileListViewColumnType Column) {
  int64_t read = 0;
  for (auto _ : state) {
    auto L = ListOf(File, Column, 1);
    const int64_t before = ProcessBytesRead();
    if (Column == flvColTextWordCount) L->StartTextReader(true);
    else L->StartAttributeReader(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while ((!L->NoReaderRunning() || L->LiveReaderThreads() > 0) && std::chrono::steady_clock::now() < giveUp)
      L->WaitAndProcessReaderCalls(2);
    read = ProcessBytesRead() - before;
  }
  state.counters["read_mib"] = double(read) / (1 << 20);
}

void BM_TextReaderCallsBinary(benchmark::State& state) {
  ReadOnce(state, SparseFile("sparse.txt", ""), flvColTextWordCount);
}

void BM_AttributeReaderLinkFile(benchmark::State& state) {
  ReadOnce(state, SparseFile("big.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n"),
           flvColAttributeLink);
}

}  // namespace

BENCHMARK(BM_StopInsideLargeFile)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_TextReaderCallsBinary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AttributeReaderLinkFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Root(), ec);
  return 0;
}
