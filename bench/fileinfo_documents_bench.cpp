// The PDF reader against pdfinfo and qpdf on the same files: a few hundred
// generated PDFs of 1 to 2,000 pages (classic tables, /Info and an uncompressed
// page content each), page count alone and page count with the information.
//
// The peers run one process per file from one shell loop, as a caller of theirs
// would. LEXAVO_BENCH_PDFS (default 200) sets the number of files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchPeerRun.h"
#include "ZelDocumentInfoPDF.h"

namespace {

std::string MakePDF(int pages) {
  std::string d = "%PDF-1.4\n";
  std::vector<size_t> off(size_t(pages) + 5, 0);
  auto obj = [&](int n, const std::string& body) {
    off[size_t(n)] = d.size();
    d += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(5 + i) + " 0 R ";
  obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  obj(3, "<< /Length 37 >>\nstream\nBT /F1 24 Tf 72 720 Td (Lexavo) Tj ET\nendstream");
  obj(4, "<< /Title (Benchmark) /Author (Lexavo) /Producer (bench) /CreationDate (D:20240101000000) >>");
  for (int i = 0; i < pages; ++i)
    obj(5 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>");
  const size_t x = d.size();
  const int size = pages + 5;
  d += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
  char line[32];
  for (int n = 1; n < size; ++n) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off[size_t(n)]);
    d += line;
  }
  d += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
       std::to_string(x) + "\n%%EOF\n";
  return d;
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

}  // namespace

BENCHMARK_MAIN();
