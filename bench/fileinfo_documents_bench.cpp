// The PDF reader against pdfinfo and qpdf on the same files: a few hundred
// generated PDFs of 1 to 2,000 pages (classic tables, /Info and an uncompressed
// page content each), page count alone and page count with the information.
//
// The peers run one process per file from one shell loop, as a caller of theirs
// would. LEXAVO_BENCH_PDFS (default 200) sets the number of files.
//
// Then the page count of one PDF of 1 GB (the same kind with three pages, its
// content a gigabyte that the file system keeps as a hole) beside mediainfo
// and exiftool, with the bytes each reads: "bytes_read" is what the reader
// read through system calls (rchar of /proc/self/io around our read, and
// around a peer's run, since the kernel adds a child's count to its parent's
// when the parent waits for it; a peer's count includes its program files,
// exiftool's Perl modules for one), "file_bytes_read" what a peer read from the
// PDF itself (the read calls on that file counted by strace -P, where strace is
// installed). The time of a peer is a run without strace.
//
// Then files of 1, 3 and 5 GB of the shapes that used to be read whole (wide
// cross-reference stream fields, offsets beyond 2 GiB, padding after "%%EOF"),
// ours beside pdfinfo with the bytes read, the CPU time and the peak memory.
//
// Then files of 500 MB and 4.8 GB whose "startxref" lies far from the end or
// has no "%%EOF" after it, and Word's hybrid shape with free entries in its
// table, the same figures (ours in a child with bounds of its own).
//
// Then chains of thousands of updates, of tables and of cross-reference
// streams a few bytes off and of well-formed tables, ours beside probes of
// other versions of the reader and pdfinfo.
//
// Last, encrypted files of 100 and 500 MB (an owner password only) whose
// object streams hold /Info, or /Info's eight values as references: CPU,
// peak, and how soon a stop is heard.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchPeerRun.h"
#include "CpuTime.h"
#include "PDFBuilder.h"
#include "ZelDocumentInfo.h"
#include "PlatformFiles.h"
#include "ZelDocumentInfoPDF.h"

namespace {

// A PDF of the given pages (classic table, /Info, one uncompressed page
// content of ContentLength bytes that every page shows) in two pieces: the
// bytes before the content's data and the bytes after it.
std::pair<std::string, std::string> MakePDFAround(int pages, int64_t contentLength) {
  std::string d = "%PDF-1.4\n";
  std::vector<int64_t> off(size_t(pages) + 5, 0);
  auto obj = [&](int n, const std::string& body) {
    off[size_t(n)] = static_cast<int64_t>(d.size());
    d += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(5 + i) + " 0 R ";
  obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  obj(4, "<< /Title (Benchmark) /Author (Lexavo) /Producer (bench) /CreationDate (D:20240101000000) >>");
  for (int i = 0; i < pages; ++i)
    obj(5 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>");
  off[3] = static_cast<int64_t>(d.size());
  d += "3 0 obj\n<< /Length " + std::to_string(contentLength) + " >>\nstream\n";
  std::string tail = "\nendstream\nendobj\n";
  const int64_t x = static_cast<int64_t>(d.size()) + contentLength + static_cast<int64_t>(tail.size());
  const int size = pages + 5;
  tail += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
  char line[32];
  for (int n = 1; n < size; ++n) {
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(off[size_t(n)]));
    tail += line;
  }
  tail += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
          std::to_string(x) + "\n%%EOF\n";
  return {d, tail};
}

std::string MakePDF(int pages) {
  const std::string content = "BT /F1 24 Tf 72 720 Td (Lexavo) Tj ET";
  const auto [head, tail] = MakePDFAround(pages, static_cast<int64_t>(content.size()));
  return head + content + tail;
}

struct TFiles {
  std::filesystem::path dir;
  std::vector<std::string> names;
  TFiles() {
    const char* env = std::getenv("LEXAVO_BENCH_PDFS");
    const int count = env ? std::max(1, std::atoi(env)) : 200;
    dir = std::filesystem::temp_directory_path() / "lexavo_pdf_bench";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < count; ++i) {
      const int pages = 1 + int((int64_t(i) * i * 1999) / (int64_t(count) * count));  // 1 .. 2000, most small
      const std::string p = (dir / ("f" + std::to_string(i) + ".pdf")).string();
      std::ofstream(p, std::ios::binary) << MakePDF(pages);
      names.push_back(p);
    }
  }
  ~TFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const TFiles& Files() {
  static TFiles files;
  return files;
}

void Ours(benchmark::State& state, bool info) {
  int64_t pages = 0;
  for (auto _ : state)
    for (const std::string& f : Files().names) {
      TDocumentInfoPDF pdf(std::string(), info);
      pdf.ReadFromFile(f);
      pages += pdf.PageCount();
    }
  benchmark::DoNotOptimize(pages);
}
void BM_Ours_PageCount(benchmark::State& state) { Ours(state, false); }
void BM_Ours_PageCountAndInfo(benchmark::State& state) { Ours(state, true); }
BENCHMARK(BM_Ours_PageCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_PageCountAndInfo)->Unit(benchmark::kMillisecond);

// One shell loop runs the peer once per file.
void PeerPerFile(benchmark::State& state, const std::string& program, const std::string& perFile) {
  PeerRun(state, program,
          "for f in '" + Files().dir.string() + "'/*.pdf; do " + perFile + " \"$f\" >/dev/null || exit 1; done");
}
void BM_Peer_QpdfShowNPages(benchmark::State& state) { PeerPerFile(state, "qpdf", "qpdf --show-npages"); }
void BM_Peer_Pdfinfo(benchmark::State& state) { PeerPerFile(state, "pdfinfo", "pdfinfo"); }
BENCHMARK(BM_Peer_QpdfShowNPages)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Pdfinfo)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);


// --- one PDF of 1 GB -------------------------------------------------------

struct TSparsePDF {
  std::filesystem::path path;
  TSparsePDF() {
    path = std::filesystem::temp_directory_path() / "lexavo_pdf_bench_1gb.pdf";
    const int64_t content = 1000000000 - 2048;
    const auto [head, tail] = MakePDFAround(3, content);
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), std::streamsize(head.size()));
    out.seekp(static_cast<std::streamoff>(head.size()) + content);
    out.write(tail.data(), std::streamsize(tail.size()));
  }
  ~TSparsePDF() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const TSparsePDF& Sparse() {
  static TSparsePDF file;
  return file;
}

void Ours1GB(benchmark::State& state, int mode) {
  const std::string file = Sparse().path.string();
  int64_t bytes = 0, pages = 0;
  for (auto _ : state) {
    const int64_t before = ProcessBytesRead();
    if (mode == 2) {
      TDocumentInfo info(file);
      pages = info.PageCount();
    } else {
      TDocumentInfoPDF pdf(std::string(), mode == 1);
      pdf.ReadFromFile(file);
      pages = pdf.PageCount();
    }
    bytes = ProcessBytesRead() - before;
  }
  state.counters["bytes_read"] = double(bytes);
  state.counters["pages"] = double(pages);
}
void BM_Ours_PageCount_1GB(benchmark::State& state) { Ours1GB(state, 0); }
void BM_Ours_PageCountAndInfo_1GB(benchmark::State& state) { Ours1GB(state, 1); }
void BM_Ours_DocumentInfo_1GB(benchmark::State& state) { Ours1GB(state, 2); }
BENCHMARK(BM_Ours_PageCount_1GB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_PageCountAndInfo_1GB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_DocumentInfo_1GB)->Unit(benchmark::kMillisecond);

// Runs the program with its output thrown away; its exit status, -1 when it
// could not be run.
int RunQuiet(const std::vector<std::string>& argv, rusage* usage = nullptr) {
  const TCommandRun run = RunJudgeArgv(argv);
  if (usage) *usage = run.Usage;
  return run.Exit;
}

// What the program read from the file itself: the read calls on that file,
// counted by strace -P; -1 where strace is not installed or the run failed.
int64_t FileBytesReadBy(const std::vector<std::string>& argv, const std::string& file) {
  if (!CommandOnPath("strace")) return -1;
  const std::string log = (std::filesystem::temp_directory_path() / "lexavo_pdf_bench_strace.log").string();
  std::vector<std::string> traced = {"strace", "-f", "-qq", "-P", file, "-e",
                                     "trace=read,pread64,readv,preadv,preadv2", "-o", log};
  traced.insert(traced.end(), argv.begin(), argv.end());
  if (RunQuiet(traced) != 0) return -1;
  std::ifstream in(log);
  std::string line;
  int64_t fileBytes = 0;
  while (std::getline(in, line)) {
    const size_t eq = line.rfind("= ");
    if (eq != std::string::npos) fileBytes += std::max<int64_t>(0, std::atoll(line.c_str() + eq + 2));
  }
  std::remove(log.c_str());
  return fileBytes;
}

void Peer1GB(benchmark::State& state, const std::vector<std::string>& command) {
  if (!CommandOnPath(command[0])) {
    state.SkipWithError((command[0] + " is not installed").c_str());
    return;
  }
  std::vector<std::string> argv = command;
  argv.push_back(Sparse().path.string());
  int64_t bytes = 0;
  for (auto _ : state) {
    const int64_t before = ProcessBytesRead();
    const auto t0 = std::chrono::steady_clock::now();
    if (RunQuiet(argv) != 0) {
      state.SkipWithError((command[0] + " failed").c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    bytes = ProcessBytesRead() - before;
  }
  state.counters["bytes_read"] = double(bytes);
  // The reads of the PDF itself, once more under strace.
  const int64_t fileBytes = FileBytesReadBy(argv, Sparse().path.string());
  if (fileBytes >= 0) state.counters["file_bytes_read"] = double(fileBytes);
}
void BM_Peer_Mediainfo_1GB(benchmark::State& state) { Peer1GB(state, {"mediainfo"}); }
void BM_Peer_Exiftool_1GB(benchmark::State& state) { Peer1GB(state, {"exiftool", "-PageCount"}); }
void BM_Peer_Pdfinfo_1GB(benchmark::State& state) { Peer1GB(state, {"pdfinfo"}); }
BENCHMARK(BM_Peer_Mediainfo_1GB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Exiftool_1GB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Pdfinfo_1GB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// --- large files of the other shapes ----------------------------------------
//
// Files of 1, 3 and 5 GB (the argument), their objects after the hole: a
// cross-reference stream of five-byte offsets (W [1 5 2]), a classic table
// (offsets and "startxref" beyond 2 GiB from 3 GB on), and a classic table
// with 40 bytes of line ends and NULs after "%%EOF". Ours: "cpu_s" the CPU
// seconds of the last read, "bytes_read" what it read through system calls,
// "peak_growth" how far the peak resident size of a forked child grew over
// its size before one more read. A peer's "cpu_s" is that of its process and
// its children, "peak_rss" its own peak resident size.

enum TShape { shWideFields, shClassicTable, shPaddedTail };

// The files made so far, removed at the end of the run.
struct TShapeFiles {
  std::map<std::pair<int, int64_t>, std::string> paths;
  ~TShapeFiles() {
    std::error_code ec;
    for (const auto& [key, path] : paths) std::filesystem::remove(path, ec);
  }
};

std::string ShapeFile(TShape shape, int64_t gigabytes) {
  static TShapeFiles made;
  std::string& path = made.paths[{int(shape), gigabytes}];
  if (!path.empty()) return path;
  static const char* const names[] = {"wide", "classic", "padded"};
  path = (std::filesystem::temp_directory_path() /
          ("lexavo_pdf_bench_" + std::string(names[shape]) + "_" + std::to_string(gigabytes) + "gb.pdf"))
             .string();
  using pdfbuild::TLayout;
  const TLayout layout = shape == shWideFields ? TLayout{TLayout::Stream, {1, 5, 2}, false, false}
                                               : TLayout{TLayout::Table, {}, false, false};
  const std::string after = shape == shPaddedTail ? "\r\n\r\n" + std::string(36, '\0') : "";
  pdfbuild::LayoutPDF(layout, gigabytes * 1000000000, after).WriteSparse(path);
  return path;
}

void OursShape(benchmark::State& state, TShape shape, bool info) {
  const std::string file = ShapeFile(shape, state.range(0));
  const auto read = [&] {
    TDocumentInfoPDF pdf(std::string(), info);
    pdf.ReadFromFile(file);
    return pdf.PageCount() == 2 && (!info || pdf.MetaTitle() == pdfbuild::kShapeTitle);
  };
  int64_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    const int64_t before = ProcessBytesRead();
    const double t0 = CpuSeconds(TCpuClock::Process);
    if (!read()) {
      state.SkipWithError("the read gave other values");
      return;
    }
    cpu = CpuSeconds(TCpuClock::Process) - t0;
    bytes = ProcessBytesRead() - before;
  }
  // The peak memory of one more read, in a child of its own.
  const TChildCost cost = ChildCost([&] { read(); }, 600);
  state.counters["bytes_read"] = double(bytes);
  state.counters["cpu_s"] = cpu;
  state.counters["peak_growth"] = cost.GrewBytes;
}

// pdfinfo on the file: "cpu_s", "bytes_read" and "peak_rss" of its process,
// "file_bytes_read" under strace. Where it fails, the benchmark is skipped,
// unless Failing allows it: then "exit_status" records it.
void PdfinfoOn(benchmark::State& state, const std::string& file, bool Failing) {
  int64_t bytes = 0;
  int status = 0;
  rusage usage{};
  for (auto _ : state) {
    const int64_t before = ProcessBytesRead();
    const auto t0 = std::chrono::steady_clock::now();
    status = RunQuiet({"pdfinfo", file}, &usage);
    if (status != 0 && !Failing) {
      state.SkipWithError("pdfinfo failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    bytes = ProcessBytesRead() - before;
  }
  if (Failing) state.counters["exit_status"] = status;
  state.counters["bytes_read"] = double(bytes);
  state.counters["cpu_s"] = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  state.counters["peak_rss"] = double(usage.ru_maxrss) * 1024;
  const int64_t fileBytes = FileBytesReadBy({"pdfinfo", file}, file);
  if (fileBytes >= 0) state.counters["file_bytes_read"] = double(fileBytes);
}

void PdfinfoShape(benchmark::State& state, TShape shape) {
  if (!CommandOnPath("pdfinfo")) {
    state.SkipWithError("pdfinfo is not installed");
    return;
  }
  PdfinfoOn(state, ShapeFile(shape, state.range(0)), false);
}

void BM_Ours_PageCount_WideFields(benchmark::State& state) { OursShape(state, shWideFields, false); }
void BM_Ours_PageCountAndInfo_WideFields(benchmark::State& state) { OursShape(state, shWideFields, true); }
void BM_Peer_Pdfinfo_WideFields(benchmark::State& state) { PdfinfoShape(state, shWideFields); }
void BM_Ours_PageCount_ClassicTable(benchmark::State& state) { OursShape(state, shClassicTable, false); }
void BM_Ours_PageCountAndInfo_ClassicTable(benchmark::State& state) { OursShape(state, shClassicTable, true); }
void BM_Peer_Pdfinfo_ClassicTable(benchmark::State& state) { PdfinfoShape(state, shClassicTable); }
void BM_Ours_PageCount_PaddedTail(benchmark::State& state) { OursShape(state, shPaddedTail, false); }
void BM_Ours_PageCountAndInfo_PaddedTail(benchmark::State& state) { OursShape(state, shPaddedTail, true); }
void BM_Peer_Pdfinfo_PaddedTail(benchmark::State& state) { PdfinfoShape(state, shPaddedTail); }
#define LEXAVO_SHAPE_BENCH(name) BENCHMARK(name)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)
#define LEXAVO_SHAPE_PEER(name) \
  BENCHMARK(name)->Arg(1)->Arg(3)->Arg(5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)
LEXAVO_SHAPE_BENCH(BM_Ours_PageCount_WideFields);
LEXAVO_SHAPE_BENCH(BM_Ours_PageCountAndInfo_WideFields);
LEXAVO_SHAPE_PEER(BM_Peer_Pdfinfo_WideFields);
LEXAVO_SHAPE_BENCH(BM_Ours_PageCount_ClassicTable);
LEXAVO_SHAPE_BENCH(BM_Ours_PageCountAndInfo_ClassicTable);
LEXAVO_SHAPE_PEER(BM_Peer_Pdfinfo_ClassicTable);
LEXAVO_SHAPE_BENCH(BM_Ours_PageCount_PaddedTail);
LEXAVO_SHAPE_BENCH(BM_Ours_PageCountAndInfo_PaddedTail);
LEXAVO_SHAPE_PEER(BM_Peer_Pdfinfo_PaddedTail);
#undef LEXAVO_SHAPE_BENCH
#undef LEXAVO_SHAPE_PEER

// --- far "startxref", no "%%EOF", free entries: 500 MB and 4.8 GB -----------
//
// Files of 500 and 4,800 MB (the argument) of the shapes whose pages came out
// as 0 or whose objects were read from the start of the file: objects in an
// object stream with 1,100 NULs after "%%EOF" (so "startxref" lies more than
// a kilobyte from the end), the same without its "%%EOF" line, Word's hybrid
// shape (the table lists the objects of the object stream as free entries of
// offset 0), and a small file of that kind padded with NULs to the size (its
// structure beyond any search from the end). Every object lies after a hole
// of zeros (the padded file's hole is its padding). Ours reads each file once
// in a forked child bounded to 60 s of CPU and 4 GiB of address space:
// "cpu_s" its CPU seconds, "bytes_read" what it read through system calls,
// "peak_growth" how far its peak resident size grew, "pages" the page count
// and "counted" whether the read said it counted them (0 where the child
// reached a bound). pdfinfo beside it, as above.

enum TFarShape { fsFarStartxref, fsWithoutEOF, fsWordHybrid, fsPaddedBeyond };

std::string FarShapeFile(TFarShape shape, int64_t megabytes) {
  static TShapeFiles made;
  std::string& path = made.paths[{int(shape), megabytes}];
  if (!path.empty()) return path;
  static const char* const names[] = {"farstartxref", "noeof", "wordhybrid", "paddedbeyond"};
  path = (std::filesystem::temp_directory_path() /
          ("lexavo_pdf_bench_" + std::string(names[shape]) + "_" + std::to_string(megabytes) + "mb.pdf"))
             .string();
  using pdfbuild::TLayout;
  const int64_t size = megabytes * 1000000;
  switch (shape) {
    case fsFarStartxref:
      pdfbuild::LayoutPDF({TLayout::Stream, {1, 5, 2}, true, true}, size, std::string(1100, '\0')).WriteSparse(path);
      break;
    case fsWithoutEOF:
      pdfbuild::LayoutPDF({TLayout::Stream, {1, 5, 2}, true, true, false, false, true}, size).WriteSparse(path);
      break;
    case fsWordHybrid:
      pdfbuild::LayoutPDF({TLayout::Hybrid, {1, 5, 2}, false, true, false, true}, size).WriteSparse(path);
      break;
    case fsPaddedBeyond:
      pdfbuild::LayoutPDF({TLayout::Stream, {1, 5, 2}, true, true}, 0).WriteSparse(path);
      std::filesystem::resize_file(path, uint64_t(size));
      break;
  }
  return path;
}

void OursFarShape(benchmark::State& state, TFarShape shape) {
  const std::string file = FarShapeFile(shape, state.range(0));
  TChildRun run;
  for (auto _ : state) {
    run = ForkWithCpuLimit(60, 65, [&](int out) {
      const rlimit space{4ull << 30, 4ull << 30};
      ::setrlimit(RLIMIT_AS, &space);
      const long before = ProcStatusKB("VmRSS");
      const int64_t read0 = ProcessBytesRead();
      TDocumentInfo info;
      const bool counted = info.ReadFromFile(file);
      const std::string figures = std::to_string(ProcessBytesRead() - read0) + " " +
                                  std::to_string((ProcStatusKB("VmHWM") - before) * 1024) + " " +
                                  std::to_string(info.PageCount()) + " " + (counted ? "1" : "0");
      ::_exit(::write(out, figures.data(), figures.size()) == ssize_t(figures.size()) ? 0 : 1);
    });
    state.SetIterationTime(run.CpuSeconds);
  }
  long long bytes = 0, growth = 0, pages = 0, counted = 0;
  const bool finished = run.Exited(0) && std::sscanf(run.Output.c_str(), "%lld %lld %lld %lld", &bytes, &growth,
                                                     &pages, &counted) == 4;
  state.counters["cpu_s"] = run.CpuSeconds;
  state.counters["finished"] = finished ? 1 : 0;
  state.counters["bytes_read"] = double(bytes);
  state.counters["peak_growth"] = double(growth);
  state.counters["pages"] = double(pages);
  state.counters["counted"] = double(counted);
}

void PdfinfoFarShape(benchmark::State& state, TFarShape shape) {
  if (!CommandOnPath("pdfinfo")) {
    state.SkipWithError("pdfinfo is not installed");
    return;
  }
  PdfinfoOn(state, FarShapeFile(shape, state.range(0)), true);
}

void BM_Ours_FarStartxref(benchmark::State& state) { OursFarShape(state, fsFarStartxref); }
void BM_Peer_Pdfinfo_FarStartxref(benchmark::State& state) { PdfinfoFarShape(state, fsFarStartxref); }
void BM_Ours_WithoutEOF(benchmark::State& state) { OursFarShape(state, fsWithoutEOF); }
void BM_Peer_Pdfinfo_WithoutEOF(benchmark::State& state) { PdfinfoFarShape(state, fsWithoutEOF); }
void BM_Ours_WordHybrid(benchmark::State& state) { OursFarShape(state, fsWordHybrid); }
void BM_Peer_Pdfinfo_WordHybrid(benchmark::State& state) { PdfinfoFarShape(state, fsWordHybrid); }
void BM_Ours_PaddedBeyond(benchmark::State& state) { OursFarShape(state, fsPaddedBeyond); }
void BM_Peer_Pdfinfo_PaddedBeyond(benchmark::State& state) { PdfinfoFarShape(state, fsPaddedBeyond); }
// pdfinfo reads a file whose structure it does not find whole, in search of
// its objects (twice for the hybrid shape, whose table's free entries it lets
// win): at 500 MB only.
#define LEXAVO_FAR_BENCH(name, ...) \
  BENCHMARK(name)->__VA_ARGS__->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
LEXAVO_FAR_BENCH(BM_Ours_FarStartxref, Arg(500)->Arg(4800));
LEXAVO_FAR_BENCH(BM_Peer_Pdfinfo_FarStartxref, Arg(500));
LEXAVO_FAR_BENCH(BM_Ours_WithoutEOF, Arg(500)->Arg(4800));
LEXAVO_FAR_BENCH(BM_Peer_Pdfinfo_WithoutEOF, Arg(500)->Arg(4800));
LEXAVO_FAR_BENCH(BM_Ours_WordHybrid, Arg(500)->Arg(4800));
LEXAVO_FAR_BENCH(BM_Peer_Pdfinfo_WordHybrid, Arg(500));
LEXAVO_FAR_BENCH(BM_Ours_PaddedBeyond, Arg(500)->Arg(4800));
LEXAVO_FAR_BENCH(BM_Peer_Pdfinfo_PaddedBeyond, Arg(500));
#undef LEXAVO_FAR_BENCH

// --- long chains of updates --------------------------------------------------
//
// One page and /Info rewritten by thousands of incremental updates (the second
// argument), of three kinds (the first): classic tables whose /Prev and
// "startxref" are each 3 bytes off, cross-reference streams 3 bytes off, and
// well-formed classic tables at their exact offsets; the third argument puts
// a line of junk before the header. Of the chains of tables a few bytes off,
// from 20,000 updates on (8,000 after the junk) the search for where each
// section begins spends its own budget. Ours: the CPU seconds of a read
// through the document facade ("cpu_s", the least of five), and "title_read"
// whether it found the last title. Beside it the readers that
// LEXAVO_PDF_PROBES names, as "NAME=PATH,NAME=PATH" (up to four):
// tools/pdf_corpus/pdfprobe built against the libraries of a version each,
// earlier ones or this one (so that all are measured alike), each run as a
// process of its own and labelled with its name: "cpu_s" its CPU (the least
// of five), "start_cpu_s" the least of five runs on the chain of one update
// (the start of the process), and "read_cpu_s" the difference. Last, pdfinfo.

enum TChainKind { ckTablesOff, ckStreamsOff, ckTablesExact };

std::string UpdateChainFile(TChainKind kind, int64_t count, bool junk) {
  static TShapeFiles made;
  std::string& path = made.paths[{int(kind) * 2 + (junk ? 1 : 0), count}];
  if (!path.empty()) return path;
  static const char* const names[] = {"tables_off", "streams_off", "tables_exact"};
  path = (std::filesystem::temp_directory_path() / ("lexavo_pdf_bench_chain_" + std::string(names[kind]) + "_" +
                                                    std::to_string(count) + (junk ? "_junk" : "") + ".pdf"))
             .string();
  std::ofstream(path, std::ios::binary) << pdfbuild::UpdateChainPDF(
      int(count), kind == ckTablesExact ? 0 : 3, junk ? "JUNK: served\n" : "", pdfbuild::TChainUpdate::RewriteInfo,
      kind == ckStreamsOff);
  return path;
}

std::string ChainFileOf(const benchmark::State& state) {
  return UpdateChainFile(TChainKind(state.range(0)), state.range(1), state.range(2) != 0);
}

std::string LastTitle(const benchmark::State& state) { return "Update " + std::to_string(state.range(1)); }

void BM_Ours_UpdateChain(benchmark::State& state) {
  const std::string file = ChainFileOf(state);
  double least = 1e9;
  bool read = false;
  for (auto _ : state) {
    const double t0 = CpuSeconds(TCpuClock::Thread);
    TDocumentInfo info;
    read = info.ReadFromFile(file) && info.PageCount() == 1 && info.MetaTitle() == LastTitle(state);
    const double cpu = CpuSeconds(TCpuClock::Thread) - t0;
    least = std::min(least, cpu);
    state.SetIterationTime(cpu);
  }
  state.counters["cpu_s"] = least;
  state.counters["title_read"] = read ? 1 : 0;
}

// An outside program run on the file, its process's CPU as the time. False
// (the benchmark skipped) where it failed.
bool CommandOnFile(benchmark::State& state, const std::string& program, const std::string& file, double& cpu,
                   std::string& out) {
  const TCommandRun run = RunJudgeArgv({program, file});
  if (!run.Ok()) {
    state.SkipWithError((program + " failed").c_str());
    return false;
  }
  cpu = run.CpuSeconds();
  out = run.Out;
  return true;
}

void CommandOnUpdateChain(benchmark::State& state, const std::string& program) {
  const std::string file = ChainFileOf(state);
  double cpu = 0, least = 1e9, start = 1e9;
  std::string out;
  for (auto _ : state) {
    if (!CommandOnFile(state, program, file, cpu, out)) return;
    least = std::min(least, cpu);
    state.SetIterationTime(cpu);
  }
  state.counters["cpu_s"] = least;
  state.counters["title_read"] = out.find(LastTitle(state)) != std::string::npos ? 1 : 0;
  // The start of the process: runs on the file of the same kind with one update.
  const std::string small = UpdateChainFile(TChainKind(state.range(0)), 1, state.range(2) != 0);
  for (int k = 0; k < 5; ++k) {
    if (!CommandOnFile(state, program, small, cpu, out)) return;
    start = std::min(start, cpu);
  }
  state.counters["start_cpu_s"] = start;
  state.counters["read_cpu_s"] = std::max(0.0, least - start);
}

// The probes LEXAVO_PDF_PROBES names: (name, path) each.
std::vector<std::pair<std::string, std::string>> ReaderProbes() {
  std::vector<std::pair<std::string, std::string>> probes;
  const char* list = std::getenv("LEXAVO_PDF_PROBES");
  std::stringstream items(list ? list : "");
  for (std::string item; std::getline(items, item, ',');) {
    const size_t eq = item.find('=');
    if (eq != std::string::npos && eq > 0 && eq + 1 < item.size())
      probes.emplace_back(item.substr(0, eq), item.substr(eq + 1));
  }
  return probes;
}

void BM_Probe_UpdateChain(benchmark::State& state) {
  const auto probes = ReaderProbes();
  const size_t k = size_t(state.range(3));
  if (k >= probes.size()) {
    state.SkipWithError("LEXAVO_PDF_PROBES names no probe at this place");
    return;
  }
  state.SetLabel(probes[k].first);
  CommandOnUpdateChain(state, probes[k].second);
}

void BM_Peer_Pdfinfo_UpdateChain(benchmark::State& state) {
  if (!CommandOnPath("pdfinfo")) {
    state.SkipWithError("pdfinfo is not installed");
    return;
  }
  CommandOnUpdateChain(state, "pdfinfo");
}

// The chains measured: {kind, updates, junk}, and after them each of More
// where it is given (a probe's place in LEXAVO_PDF_PROBES).
void UpdateChainArgs(benchmark::internal::Benchmark* b, const std::vector<int64_t>& More) {
  const std::vector<std::vector<int64_t>> chains = {
      {ckTablesOff, 8000, 0},    {ckTablesOff, 20000, 0},    {ckTablesOff, 30000, 0},
      {ckTablesOff, 8000, 1},    {ckTablesOff, 20000, 1},    {ckTablesOff, 30000, 1},
      {ckStreamsOff, 30000, 0},  {ckStreamsOff, 100000, 0},  {ckTablesExact, 1000, 0},
      {ckTablesExact, 10000, 0}, {ckTablesExact, 30000, 0},  {ckTablesExact, 100000, 0}};
  for (const std::vector<int64_t>& chain : chains) {
    if (More.empty()) b->Args(chain);
    for (const int64_t m : More) {
      std::vector<int64_t> args = chain;
      args.push_back(m);
      b->Args(args);
    }
  }
}
void ChainArgs(benchmark::internal::Benchmark* b) { UpdateChainArgs(b, {}); }
void ProbeChainArgs(benchmark::internal::Benchmark* b) { UpdateChainArgs(b, {0, 1, 2, 3}); }

#define LEXAVO_CHAIN_BENCH(name, args) \
  BENCHMARK(name)->Apply(args)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond)
LEXAVO_CHAIN_BENCH(BM_Ours_UpdateChain, ChainArgs);
LEXAVO_CHAIN_BENCH(BM_Probe_UpdateChain, ProbeChainArgs);
LEXAVO_CHAIN_BENCH(BM_Peer_Pdfinfo_UpdateChain, ChainArgs);
#undef LEXAVO_CHAIN_BENCH

// --- an encrypted file whose /Info lies in a large object stream ------------
//
// pikepdf (python3-pikepdf) writes a file of about the given megabytes: 90
// random strings that fill the object stream beside /Info (qpdf packs up to
// 100 objects into one), encrypted with an owner password only (AES-128, the
// user password empty). Where the second argument is 1, /Info's eight values
// are references to strings packed into the same stream after the random ones.
// Ours: the read's CPU, the growth of its peak memory, the values it read
// ("values_read"), and the CPU the reader thread still used after a stop
// given at half the CPU of a read without one (stop_cpu_s), in a child;
// beside pdfinfo's CPU and peak.

std::string EncryptedObjStmFile(int64_t megabytes, bool referenced) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("lexavo_bench_pdf_encrypted_" + std::to_string(megabytes) +
                                                 (referenced ? "_referenced" : "") + ".pdf"))
          .string();
  if (std::filesystem::exists(path)) return path;
  const std::string script =
      "import sys, random, pikepdf\n"
      "pdf = pikepdf.new(); pdf.add_blank_page()\n"
      "rnd = random.Random(3)\n"
      "pdf.Root.BigData = pdf.make_indirect(pikepdf.Array(\n"
      "    [pdf.make_indirect(pikepdf.String(rnd.randbytes(int(sys.argv[2])))) for i in range(90)]))\n"
      "values = (('/Title', 'Encrypted title'), ('/Author', 'Author'), ('/Subject', 'Subject'),\n"
      "          ('/Keywords', 'Keywords'), ('/Creator', 'Creator'), ('/Producer', 'Producer'),\n"
      "          ('/CreationDate', 'D:20240102030405Z'), ('/ModDate', 'D:20240203040506Z'))\n"
      "if sys.argv[3] == '1':\n"
      "    for key, value in values: pdf.docinfo[key] = pdf.make_indirect(pikepdf.String(value))\n"
      "else:\n"
      "    pdf.docinfo['/Title'] = 'Encrypted title'\n"
      "pdf.save(sys.argv[1] + '.part', object_stream_mode=pikepdf.ObjectStreamMode.generate,\n"
      "         encryption=pikepdf.Encryption(owner='secret', user='', R=4))\n";
  if (!RunPython(script, {path, std::to_string(megabytes * 10000), referenced ? "1" : "0"}).Ok())
    return std::string();
  std::filesystem::rename(path + ".part", path);
  return path;
}

void BM_Ours_EncryptedObjStm(benchmark::State& state) {
  const std::string file = EncryptedObjStmFile(state.range(0), state.range(1) != 0);
  if (file.empty()) {
    state.SkipWithError("python3-pikepdf is not installed");
    return;
  }
  // One read in a thread of a child: the thread's CPU when done, or (StopAt >=
  // 0) after a stop given once it used StopAt seconds of CPU; the peak's growth.
  const auto run = [&](double StopAt) {
    return ForkWithCpuLimit(300, 305, [&](int out) {
      const long before = ProcStatusKB("VmRSS");
      std::atomic<bool> stop{false}, done{false}, started{false};
      clockid_t clock{};
      bool stopped = false;
      double ended = 0;
      std::string title;
      int values = 0;
      std::thread reader([&] {
        ::pthread_getcpuclockid(::pthread_self(), &clock);
        started = true;
        TReadStopScope scope(&stop);
        try {
          TDocumentInfoPDF pdf(file);
          title = pdf.MetaTitle();
          for (const std::string* v : {&pdf.MetaTitle(), &pdf.MetaAuthor(), &pdf.MetaSubject(), &pdf.MetaKeywords(),
                                       &pdf.MetaApplication(), &pdf.MetaCreatedWith(), &pdf.MetaCreated(),
                                       &pdf.MetaModified()})
            values += v->empty() || *v == "0000-00-00 00:00:00" ? 0 : 1;
        } catch (const EReadStopped&) {
          stopped = true;
        }
        ended = CpuSeconds(TCpuClock::Thread);
        done = true;
      });
      while (!started) std::this_thread::yield();
      double stoppedAt = 0;
      const auto cpu = [&] {
        timespec t{};
        ::clock_gettime(clock, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
      };
      while (StopAt >= 0 && !done) {
        if (cpu() >= StopAt) {
          stop = true;
          stoppedAt = cpu();
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      reader.join();
      const std::string figures = std::to_string(stop ? ended - stoppedAt : ended) + " " +
                                  std::to_string((ProcStatusKB("VmHWM") - before) * 1024) + " " +
                                  std::to_string(stopped) + " " + (title == "Encrypted title" ? "1" : "0") + " " +
                                  std::to_string(values);
      ::_exit(::write(out, figures.data(), figures.size()) == ssize_t(figures.size()) ? 0 : 1);
    });
  };
  double cpu = 0, growth = 0, stopCpu = -1;
  int stopped = 0, titled = 0, values = 0;
  for (auto _ : state) {
    const TChildRun whole = run(-1);
    if (!whole.Exited(0) ||
        std::sscanf(whole.Output.c_str(), "%lf %lf %d %d %d", &cpu, &growth, &stopped, &titled, &values) != 5) {
      state.SkipWithError("the whole read did not finish");
      return;
    }
    state.SetIterationTime(cpu);
    const TChildRun halfway = run(cpu / 2);
    double g = 0;
    int t = 0, v = 0;
    if (!halfway.Exited(0) ||
        std::sscanf(halfway.Output.c_str(), "%lf %lf %d %d %d", &stopCpu, &g, &stopped, &t, &v) != 5) {
      state.SkipWithError("the stopped read did not finish");
      return;
    }
  }
  state.counters["file_bytes"] = double(std::filesystem::file_size(file));
  state.counters["cpu_s"] = cpu;
  state.counters["peak_growth"] = growth;
  state.counters["title_read"] = titled;
  state.counters["values_read"] = values;
  state.counters["stop_cpu_s"] = stopCpu;
  state.counters["stopped"] = stopped;
}

void BM_Peer_Pdfinfo_EncryptedObjStm(benchmark::State& state) {
  const std::string file = EncryptedObjStmFile(state.range(0), state.range(1) != 0);
  if (file.empty()) {
    state.SkipWithError("python3-pikepdf is not installed");
    return;
  }
  if (!CommandOnPath("pdfinfo")) {
    state.SkipWithError("pdfinfo is not installed");
    return;
  }
  PdfinfoOn(state, file, false);
}

#define LEXAVO_ENCRYPTED_BENCH(name)                                                                       \
  BENCHMARK(name)->Args({100, 0})->Args({500, 0})->Args({100, 1})->Args({200, 1})->UseManualTime()->Iterations(1) \
      ->Unit(benchmark::kMillisecond)
LEXAVO_ENCRYPTED_BENCH(BM_Ours_EncryptedObjStm);
LEXAVO_ENCRYPTED_BENCH(BM_Peer_Pdfinfo_EncryptedObjStm);
#undef LEXAVO_ENCRYPTED_BENCH

}  // namespace

BENCHMARK_MAIN();
