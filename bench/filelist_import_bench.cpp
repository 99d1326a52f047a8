// Importing a long file list into the file list view (the widget, offscreen, with its progress
// window), side by side with adding the same files by a folder search:
//  - a plain list of LEXAVO_BENCH_LINES lines (default 1,000,000) naming the files of a tree
//    of LEXAVO_BENCH_FILES files (default 100,000) again and again, and a CSV table of as
//    many rows: the time, the longest gap of the event loop (a 5 ms timer's largest interval
//    while the import runs) and the peak memory the import adds;
//  - a list naming each file of the tree once against the folder search of the tree: the
//    same entries, and the peak memory each adds.
// gap_end_s tells when the longest gap ended (seconds after the start of the run).
// Memory: the process's peak resident size (VmHWM, reset through /proc/self/clear_refs
// before each run) less its resident size before the run.
//  - Cancel: the time from a Cancel (the progress window's button pressed CANCEL_AT ms after
//    the import began) to the return of the import of a CSV of LEXAVO_BENCH_LINES rows;
//  - every import format (plain list, CSV, TSV, ODS, XLSX, DIF, web page, M3U, EMP) naming
//    each file of the tree once, beside the folder search of the tree, each in a fresh process
//    (this program started again): the peak memory each adds for the same entries. Run with
//    LEXAVO_BENCH_FILES=1000000 for the figures at 10^6 entries;
//  - a table as a file list exports it with its folder column (name, folder, full name: the
//    folder of 1000 files on each of its rows), as CSV and as ODS, in a fresh process beside
//    the folder search (each folder is searched once, each file added once), and cancelled
//    CANCEL_AT ms after the import began, with what it did after the Cancel: the time to its
//    return, the bytes it read, the entries it added and the window's steps;
//  - lists in UTF-16: the list of LEXAVO_BENCH_LINES names (plain and CSV) as Python writes
//    it in UTF-8 and in UTF-16 LE, imported whole and cancelled (the window's Cancel clicked
//    CANCEL_AT ms, default 300, after the import began), each in a fresh process: its peak
//    memory, its CPU, the CPU it spent after the click and the entries it added after it;
//  - lists whose one line (or one CSV cell, its quote never closed) is as long as the file,
//    16 MiB and 1 GiB (the first 80 KiB text, the rest a hole of the sparse file), whole and
//    cancelled, in a fresh process with at most LEXAVO_BENCH_CPU_LIMIT (default 300) s of CPU;
//  - the 830-byte ODS that repeats one name 67 million times (BM_RepeatedNameODS, below), and
//    tables whose one huge text many cells show (BM_HugeTextInManyCells, below).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QElapsedTimer>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tests/filelist/FileListImportTestTools.h"
#include "BenchFileTree.h"
#include "CpuTime.h"
#include "FileListView.h"
#include "QNLApplication.h"
#include "RunCommand.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"

namespace {

const TBenchFileTree& Tree() {
  static const TBenchFileTree t("lexavo_import_bench_", [](int i) { return "Song " + std::to_string(i) + ".txt"; });
  return t;
}

std::string NameOf(int i) {
  return Tree().Root + "/d" + std::to_string(i / 1000 % 10) + "/e" + std::to_string(i / 1000) + "/Song " +
         std::to_string(i) + ".txt";
}

int64_t Lines() {
  const char* v = std::getenv("LEXAVO_BENCH_LINES");
  return v && std::atoll(v) > 0 ? std::atoll(v) : 1000000;
}

// A list file of Count lines naming the tree's files in turn; CSV: a table with a number
// column.
std::string ListFile(int64_t Count, bool Csv) {
  const std::string f = Tree().Root + "/list_" + std::to_string(Count) + (Csv ? ".csv" : ".txt");
  std::ifstream probe(f);
  if (probe) return f;
  std::ofstream out(f, std::ios::binary);
  if (Csv) out << "name;number\n";
  for (int64_t i = 0; i < Count; ++i) {
    out << NameOf(int(i % Tree().Files));
    if (Csv) out << ';' << i;
    out << '\n';
  }
  return f;
}

int64_t StatusKB(const char* Key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(Key) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size());
  return 0;
}

struct TRunFigures {
  double Seconds = 0, LongestGapMs = 0, GapEndSeconds = 0, PeakMB = 0;
  int32_t Entries = 0;
};

// Runs Work on a fresh list with a 5 ms timer watching the event loop.
template <class F>
TRunFigures Watched(F&& Work) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t before = StatusKB("VmRSS");
  TRunFigures r;
  {
    TFileListView list;
    list.ShowFileIcons = false;
    QElapsedTimer clock, gap;
    double longest = 0, longestEnd = 0;
    auto note = [&] {
      const double g = double(gap.nsecsElapsed()) / 1e6;
      if (g > longest) {
        longest = g;
        longestEnd = double(clock.nsecsElapsed()) / 1e9;
      }
      gap.restart();
    };
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, note);
    timer.start();
    clock.start();
    gap.start();
    Work(list);
    note();
    r.Seconds = double(clock.nsecsElapsed()) / 1e9;
    r.LongestGapMs = longest;
    r.GapEndSeconds = longestEnd;
    r.Entries = list.ItemCount();
    r.PeakMB = double(StatusKB("VmHWM") - before) / 1024.0;
    list.StopReaders();
  }
  malloc_trim(0);
  return r;
}

void Report(benchmark::State& State, const TRunFigures& R) {
  State.SetIterationTime(R.Seconds);
  State.counters["entries"] = R.Entries;
  State.counters["longest_gap_ms"] = R.LongestGapMs;
  State.counters["gap_end_s"] = R.GapEndSeconds;
  State.counters["peak_MB"] = R.PeakMB;
}

// The Import command's road: the list file through ImportFileNames, finished.
void BM_ImportList(benchmark::State& State) {
  const bool csv = State.range(0) != 0;
  const std::string f = ListFile(State.range(1) ? Lines() : Tree().Files, csv);
  for (auto _ : State)
    Report(State, Watched([&](TFileListView& L) { L.ImportFileNames({f}, false, true); }));
}

// The folder search of the same tree (the entries a list naming each file once gives).
void BM_AddFolder(benchmark::State& State) {
  for (auto _ : State) Report(State, Watched([&](TFileListView& L) { L.AddFolder(Tree().Root, true, true); }));
}

// A list whose progress window is cancelled at a set moment, as a user pressing Cancel.
class TCancelledList : public TFileListViewCore {
 public:
  std::chrono::steady_clock::time_point CancelAt = std::chrono::steady_clock::time_point::max();
  // At the first look at the Cancel: the bytes read, the entries and the steps so far.
  long long ReadAtCancel = -1;
  int32_t EntriesAtCancel = -1;
  int64_t Steps = 0, StepsAtCancel = -1;
  struct Window : TFileListViewSearchProgress {
    TCancelledList* Owner;
    explicit Window(TCancelledList* O) : Owner(O) {}
    bool Canceled() const override {
      if (std::chrono::steady_clock::now() < Owner->CancelAt) return false;
      if (Owner->StepsAtCancel < 0) {
        Owner->ReadAtCancel = ProcessBytesRead();
        Owner->EntriesAtCancel = Owner->ItemCount();
        Owner->StepsAtCancel = Owner->Steps;
      }
      return true;
    }
    void Start(const TFileListViewStrRes&, bool) override {}
    void SetCurrentFile(const std::string&) override { ++Owner->Steps; }
    void SetCurrentFolder(const std::string&) override {}
    void SetSearchedFiles(int32_t) override {}
    void SetSearchedFolders(int32_t) override {}
    void Refresh() override {}
  };

 protected:
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override { return std::make_unique<Window>(this); }
};

// Imports File into a list whose window is cancelled CANCEL_AT ms (default DefaultMs) after
// the import began: the time from the Cancel to the return of the import, and what it did
// after the Cancel (bytes read, entries added, steps of the window).
void ImportCancelled(benchmark::State& State, const std::string& File, int DefaultMs) {
  const char* at = std::getenv("CANCEL_AT");
  const auto cancelAfter = std::chrono::milliseconds(at && std::atoi(at) > 0 ? std::atoi(at) : DefaultMs);
  for (auto _ : State) {
    TCancelledList L;
    const auto t0 = std::chrono::steady_clock::now();
    L.CancelAt = t0 + cancelAfter;
    L.ImportFileNames({File}, false, true);
    const auto end = std::chrono::steady_clock::now();
    State.SetIterationTime(std::chrono::duration<double>(end - t0).count());
    State.counters["cancel_to_return_ms"] = std::chrono::duration<double>(end - L.CancelAt).count() * 1000;
    State.counters["read_after_cancel_KB"] = double(ProcessBytesRead() - L.ReadAtCancel) / 1024;
    State.counters["entries_after_cancel"] = L.ItemCount() - L.EntriesAtCancel;
    State.counters["steps_after_cancel"] = double(L.Steps - L.StepsAtCancel);
    State.counters["entries"] = L.ItemCount();
    State.counters["canceled"] = L.LastImportReport.Canceled;
  }
}

// Inside a CSV of LEXAVO_BENCH_LINES rows.
void BM_ImportCancel(benchmark::State& State) { ImportCancelled(State, ListFile(Lines(), true), 300); }

// The list files naming each file of the tree once, in every import format.
const char* const kFormats[] = {"txt", "csv", "tsv", "ods", "xlsx", "dif", "html", "m3u", "emp"};

// A table of the tree's files with their folder column: name, folder, full name.
std::string FolderColumnFile(const std::string& Ext) {
  const std::string f = Tree().Root + "/folders." + Ext;
  if (std::ifstream(f).good()) return f;
  const int n = Tree().Files;
  TStrArray2D table;
  table.reserve(size_t(n) + 1);
  table.push_back({"Name", "Folder", "Path"});
  for (int i = 0; i < n; ++i) {
    const std::string path = NameOf(i);
    const size_t slash = path.rfind('/');
    table.push_back({path.substr(slash + 1), path.substr(0, slash), path});
  }
  TDocODSMinimal ods;
  TDocCSV csv;
  if (Ext == "ods") return ods.SetData(std::move(table)), ods.SaveToFile(f) ? f : "";
  csv.AddTable(std::move(table));
  return csv.SaveToFile(f) ? f : "";
}

std::string FormatFile(const std::string& Ext) {
  const std::string f = Tree().Root + "/each." + Ext;
  if (std::ifstream(f).good()) return f;
  const int n = Tree().Files;
  if (Ext == "ods" || Ext == "xlsx" || Ext == "csv" || Ext == "tsv" || Ext == "dif") {
    TStrArray2D table;
    table.reserve(size_t(n) + 1);
    table.push_back({"name", "number"});
    for (int i = 0; i < n; ++i) table.push_back({NameOf(i), std::to_string(i)});
    TDocODSMinimal ods;
    TDocXLSXMinimal xlsx;
    TDocCSV csv;
    if (Ext == "ods") return ods.SetData(std::move(table)), ods.SaveToFile(f) ? f : "";
    if (Ext == "xlsx") return xlsx.SetData(std::move(table)), xlsx.SaveToFile(f) ? f : "";
    if (Ext == "tsv") csv.SeparatorFields().Write().SetFromChar("\t");
    csv.AddTable(std::move(table));
    return (Ext == "dif" ? csv.SaveAsDIF(f) : csv.SaveToFile(f)) ? f : "";
  }
  std::ofstream out(f, std::ios::binary);
  if (Ext == "html") out << "<html><body><table>\n";
  if (Ext == "m3u") out << "#EXTM3U\n";
  for (int i = 0; i < n; ++i) {
    if (Ext == "html") out << "<tr><td>" << NameOf(i) << "</td><td>" << i << "</td></tr>\n";
    else if (Ext == "m3u") out << "#EXTINF:61,Band - Song " << i << "\n" << NameOf(i) << "\n";
    else if (Ext == "emp") out << "Band|Song|1:01|Album|1|2000|Rock|" << NameOf(i) << "\n";
    else out << NameOf(i) << "\n";
  }
  if (Ext == "html") out << "</table></body></html>\n";
  return f;
}

// Run as "--peak-import FILE" or "--peak-folder FOLDER": imports the list file (or
// searches the folder) into a fresh list with its progress window and prints the peak
// memory that added in MB, the entries and the seconds.
int PeakOfAdding(const std::string& Mode, const std::string& Path) {
  {
    // The first window of the process loads fonts and styles once: not the adding's cost.
    TFileListView warm;
  }
  const TRunFigures r = Watched([&](TFileListView& L) {
    if (Mode == "--peak-folder") L.AddFolder(Path, true, true);
    else L.ImportFileNames({Path}, false, true);
  });
  std::printf("%.3f %d %.3f\n", r.PeakMB, r.Entries, r.Seconds);
  return 0;
}

void PeakInFreshProcess(benchmark::State& State, const std::string& Mode, const std::string& Path) {
  for (auto _ : State) {
    std::string out;
    if (RunCommand("/proc/" + std::to_string(::getpid()) + "/exe " + Mode + " '" + Path + "'", &out) != 0)
      return State.SkipWithError("the fresh process failed");
    double peak = 0, seconds = 0;
    int entries = 0;
    std::sscanf(out.c_str(), "%lf %d %lf", &peak, &entries, &seconds);
    State.SetIterationTime(seconds);
    State.counters["peak_MB"] = peak;
    State.counters["entries"] = entries;
  }
}

// Arg: the format's index in kFormats.
void BM_ImportFormatPeak(benchmark::State& State) {
  const std::string ext = kFormats[State.range(0)];
  const std::string f = FormatFile(ext);
  if (f.empty()) return State.SkipWithError("could not write the list file");
  State.SetLabel(ext);
  PeakInFreshProcess(State, "--peak-import", f);
}

void BM_FolderSearchPeak(benchmark::State& State) {
  State.SetLabel("folder search");
  PeakInFreshProcess(State, "--peak-folder", Tree().Root);
}

// Arg: 0 CSV, 1 ODS.
void BM_FolderColumnPeak(benchmark::State& State) {
  const std::string f = FolderColumnFile(State.range(0) ? "ods" : "csv");
  if (f.empty()) return State.SkipWithError("could not write the list file");
  State.SetLabel(State.range(0) ? "folder column, ods" : "folder column, csv");
  PeakInFreshProcess(State, "--peak-import", f);
}

// Arg: 0 CSV, 1 ODS. Cancelled CANCEL_AT ms (default 2000) after the import began.
void BM_FolderColumnCancel(benchmark::State& State) {
  const std::string f = FolderColumnFile(State.range(0) ? "ods" : "csv");
  if (f.empty()) return State.SkipWithError("could not write the list file");
  State.SetLabel(State.range(0) ? "folder column, ods" : "folder column, csv");
  ImportCancelled(State, f, 2000);
}

// ---------------------------------------------------------------------------
// Tables whose repetitions stand for many cells, each imported in a fresh process:
//  - a table that repeats one name: the 830-byte ODS whose one cell names an existing
//    file, repeated over 64 columns and 1,048,576 rows (MaxReadCells cells), written by
//    Python's zipfile, imported with duplicates allowed under `prlimit --as=4G` (arg 1) and
//    without a limit (arg 0): the entries it added, whether it stopped for want of memory,
//    its CPU seconds and the peak memory it added. Without a limit the import takes three
//    quarters of the memory the machine has available;
//  - tables of a huge text that many cells show (BM_HugeTextInManyCells): the ODS of under
//    600 bytes whose one row, repeated 2^16 or 2^20 times, holds a cell of 16 MiB of
//    blanks (512 space elements) around a full name, over 64 columns; and XLSX workbooks
//    of 4,096 or 16,384 rows of 64 cells showing one shared string of 16 MiB: the CPU
//    seconds, the peak memory and the names counted as not valid.
// ---------------------------------------------------------------------------

// Runs Script with the system's Python and Args; true when it ended well.
bool RunPythonScript(const std::string& Script, const std::vector<std::string>& Args) {
  return RunPython(Script, Args).Ok();
}

// Python's zipfile writes an ODS whose one row holds Text (paragraph markup) repeated over
// Columns columns, the row repeated Rows times, into File (kept for later runs).
std::string RepeatedODS(const std::string& File, const std::string& Text, int64_t Columns, int64_t Rows) {
  if (std::ifstream(File).good()) return File;
  const char* script = "import sys, zipfile\n"
                       "c = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                       "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">"
                       "<table:table-column table:number-columns-repeated=\"' + sys.argv[3] + '\"/>"
                       "<table:table-row table:number-rows-repeated=\"' + sys.argv[4] + '\">"
                       "<table:table-cell table:number-columns-repeated=\"' + sys.argv[3] + '\" "
                       "office:value-type=\"string\"><text:p>' + sys.argv[2] + '</text:p></table:table-cell>"
                       "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>')\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', zipfile.ZIP_STORED)\n"
                       "    z.writestr('content.xml', c, zipfile.ZIP_DEFLATED)\n";
  return RunPythonScript(script, {File, Text, std::to_string(Columns), std::to_string(Rows)}) ? File : "";
}

// The file it names has a short name of its own (/tmp/lexavo_rep_<pid>/f), so that the
// table is of the size of the fault's, 830 bytes.
std::string RepeatedNameODS() {
  static const struct TShortName {
    std::string Folder = "/tmp/lexavo_rep_" + std::to_string(::getpid());
    TShortName() {
      std::filesystem::create_directories(Folder);
      std::ofstream(Folder + "/f") << "f";
    }
    ~TShortName() {
      std::error_code ec;
      std::filesystem::remove_all(Folder, ec);
    }
  } folder;
  return RepeatedODS(Tree().Root + "/repeated.ods", folder.Folder + "/f", 64, 1048576);
}

// Run as "--bound-import FILE": imports the list file into a fresh list core and prints the
// peak memory that added in MB, the entries, whether the import stopped for want of
// memory, the entries its report counts, the CPU seconds of the process, whether it raised
// bad_alloc and the names it counted as not valid; then why a list failed, if one did.
int BoundOfImport(const std::string& Path) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t before = StatusKB("VmRSS");
  TFileListViewCore list;
  bool raised = false;
  try {
    list.ImportFileNames({Path}, false, true);
  } catch (const std::bad_alloc&) {
    raised = true;
  }
  std::printf("%.3f %d %d %lld %.3f %d %lld\n", double(StatusKB("VmHWM") - before) / 1024.0, list.ItemCount(),
              int(list.LastImportReport.OutOfMemory), (long long)list.LastImportReport.EntriesAdded,
              CpuSeconds(TCpuClock::Process), int(raised), (long long)list.LastImportReport.NamesInvalid);
  for (const TFileListViewImportFailure& e : list.LastImportReport.ListsFailed) std::printf("%s\n", e.Reason.c_str());
  return 0;
}

// Imports File in a fresh process (under `prlimit --as=4G` when Limited) and reports what
// BoundOfImport prints, labelled Label.
void BoundImportInFreshProcess(benchmark::State& State, const std::string& File, bool Limited, std::string Label) {
  if (Limited) Label += Label.empty() ? "prlimit --as=4G" : ", prlimit --as=4G";
  State.SetLabel(Label);
  for (auto _ : State) {
    std::string out;
    const std::string run = (Limited ? "prlimit --as=4294967296 " : "") + std::string("/proc/") +
                            std::to_string(::getpid()) + "/exe --bound-import '" + File + "'";
    if (RunCommand(run, &out) != 0) return State.SkipWithError(("the fresh process failed: " + out).c_str());
    double peak = 0, cpu = 0;
    int entries = 0, memory = 0, raised = 0;
    long long reported = 0, invalid = 0;
    std::sscanf(out.c_str(), "%lf %d %d %lld %lf %d %lld", &peak, &entries, &memory, &reported, &cpu, &raised, &invalid);
    const size_t failure = out.find('\n');
    State.SetLabel(Label + (failure + 1 < out.size() ? ", failed: " + out.substr(failure + 1) : std::string()));
    State.SetIterationTime(cpu);
    State.counters["peak_MB"] = peak;
    State.counters["entries"] = entries;
    State.counters["out_of_memory"] = memory;
    State.counters["reported"] = double(reported);
    State.counters["cpu_s"] = cpu;
    State.counters["bad_alloc"] = raised;
    State.counters["invalid"] = double(invalid);
  }
}

// Arg: 1 under prlimit --as=4G, 0 without a limit.
void BM_RepeatedNameODS(benchmark::State& State) {
  const std::string f = RepeatedNameODS();
  if (f.empty()) return State.SkipWithError("python3 could not write the table");
  BoundImportInFreshProcess(State, f, State.range(0) != 0, State.range(0) ? "" : "no limit");
}

// Python's zipfile writes an XLSX workbook of Rows rows of 64 cells that all show one shared
// string, "/d" followed by letters up to Size bytes.
std::string SharedTextXLSX(int64_t Size, int64_t Rows) {
  const std::string f = Tree().Root + "/shared_" + std::to_string(Size) + "_" + std::to_string(Rows) + ".xlsx";
  if (std::ifstream(f).good()) return f;
  const char* script = "import sys, zipfile\n"
                       "path, size, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
                       "cols = [chr(65 + c) if c < 26 else chr(64 + c // 26) + chr(65 + c % 26) for c in range(64)]\n"
                       "with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                       "    z.writestr('xl/sharedStrings.xml', '<sst><si><t>/d' + 'a' * (size - 2) + '</t></si></sst>')\n"
                       "    with z.open('xl/worksheets/sheet1.xml', 'w') as w:\n"
                       "        w.write(b'<worksheet><sheetData>')\n"
                       "        for r in range(1, rows + 1):\n"
                       "            w.write(('<row r=\"%d\">' % r + ''.join('<c r=\"%s%d\" t=\"s\"><v>0</v></c>' % (c, r)\n"
                       "                     for c in cols) + '</row>').encode())\n"
                       "        w.write(b'</sheetData></worksheet>')\n";
  return RunPythonScript(script, {f, std::to_string(Size), std::to_string(Rows)}) ? f : "";
}

// Args: kind (0: the ODS, 1: the XLSX workbook), log2 of its rows (ODS: 16 or 20; XLSX: 12
// or 14).
void BM_HugeTextInManyCells(benchmark::State& State) {
  const int64_t rows = int64_t(1) << State.range(1);
  std::string f;
  if (State.range(0) == 0) {
    std::string text = "/d";
    for (int i = 0; i < 512; ++i) text += "<text:s text:c=\"32767\"/>";
    f = RepeatedODS(Tree().Root + "/huge_" + std::to_string(rows) + ".ods", text + "f", 64, rows);
  } else {
    f = SharedTextXLSX((int64_t(16) << 20) - 16, rows);
  }
  if (f.empty()) return State.SkipWithError("python3 could not write the table");
  BoundImportInFreshProcess(State, f, false,
                            std::string(State.range(0) ? "XLSX, " : "ODS, ") + std::to_string(rows) + " rows, " +
                                std::to_string(std::filesystem::file_size(f)) + " bytes");
}

}  // namespace

BENCHMARK(BM_RepeatedNameODS)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_HugeTextInManyCells)->ArgNames({"xlsx", "log2rows"})->Args({0, 16})->Args({0, 20})->Args({1, 12})
    ->Args({1, 14})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

namespace {

// ---------------------------------------------------------------------------------------
// Lists in UTF-16, and lists of one line as long as the file

// Run as "--import-figures FILE CLICK_MS": imports FILE into a fresh list (its Cancel clicked
// CLICK_MS ms in, none when negative) and prints the peak memory it added in MB, its CPU
// seconds, the entries, the CPU seconds after the click and the entries after it (-1 -1
// when the import was over before the click).
int ImportFigures(const std::string& File, int ClickMs) {
  if (const char* v = std::getenv("LEXAVO_BENCH_CPU_LIMIT")) {
    const rlimit limit{rlim_t(std::atoi(v)), rlim_t(std::atoi(v))};
    ::setrlimit(RLIMIT_CPU, &limit);
  }
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t before = StatusKB("VmRSS");
  TFileListClickedImport L;
  const double cpu0 = CpuSeconds(TCpuClock::Process);
  const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(ClickMs);
  std::function<bool(double)> clickNow;
  if (ClickMs >= 0) clickNow = [&](double) { return std::chrono::steady_clock::now() >= at; };
  const double cpuAfter = L.ImportClicked(File, clickNow);
  const double cpu1 = CpuSeconds(TCpuClock::Process);
  const bool landed = cpuAfter >= 0;
  std::printf("%.3f %.3f %d %.4f %d\n", double(StatusKB("VmHWM") - before) / 1024.0, cpu1 - cpu0, L.ItemCount(),
              cpuAfter, landed ? L.ItemCount() - L.EntriesAtFirstLook : -1);
  return 0;
}

// Runs ImportFigures in a fresh process and reports its figures.
void ImportFiguresInFreshProcess(benchmark::State& State, const std::string& File, int ClickMs) {
  for (auto _ : State) {
    std::string out;
    if (RunCommand("/proc/" + std::to_string(::getpid()) + "/exe --import-figures '" + File + "' " +
                       std::to_string(ClickMs), &out) != 0)
      return State.SkipWithError("the import did not end within its CPU limit (or failed)");
    double peak = 0, cpu = 0, cpuAfter = 0;
    int entries = 0, entriesAfter = 0;
    std::sscanf(out.c_str(), "%lf %lf %d %lf %d", &peak, &cpu, &entries, &cpuAfter, &entriesAfter);
    State.SetIterationTime(cpu);
    State.counters["peak_MB"] = peak;
    State.counters["cpu_s"] = cpu;
    State.counters["entries"] = entries;
    if (ClickMs >= 0) {
      State.counters["cpu_after_click_ms"] = cpuAfter * 1000;
      State.counters["entries_after_click"] = entriesAfter;
    }
  }
}

int ClickMs() {
  const char* at = std::getenv("CANCEL_AT");
  return at && std::atoi(at) > 0 ? std::atoi(at) : 300;
}

// The list of LEXAVO_BENCH_LINES names in an encoding as Python writes it (from our own
// UTF-8 list, read by Python and written again).
std::string PythonList(bool Csv, const char* Codec) {
  const std::string utf8 = ListFile(Lines(), Csv);
  const std::string f = utf8 + "." + Codec + (Csv ? ".csv" : ".txt");
  if (std::ifstream(f).good()) return f;
  const std::string cmd = PythonJudge() + " -c \"import sys; open(sys.argv[2], 'wb').write(open(sys.argv[1], encoding='utf-8', "
                          "newline='').read().encode(sys.argv[3]))\" '" + utf8 + "' '" + f + "' " + Codec;
  return RunCommand(cmd) == 0 ? f : "";
}

// Args: utf16 (0 UTF-8, 1 UTF-16 LE), csv (0 plain list, 1 CSV), cancelled (0 whole, 1
// clicked CANCEL_AT ms in).
void BM_ImportUtf16List(benchmark::State& State) {
  const char* codec = State.range(0) ? "utf-16-le" : "utf-8";
  const std::string f = PythonList(State.range(1) != 0, codec);
  if (f.empty()) return State.SkipWithError("python3 could not write the list");
  State.SetLabel(std::string(codec) + (State.range(1) ? " csv" : " plain") + (State.range(2) ? " cancelled" : ""));
  ImportFiguresInFreshProcess(State, f, State.range(2) ? ClickMs() : -1);
}

// A list of MiB MiB whose first 80 KiB are text and the rest a hole: Kind 0 a plain list
// without a line break, 1 an M3U playlist ending in such a line, 2 a CSV table whose quote
// opens in its second row and never closes.
std::string OneLongLine(int Kind, int64_t MiB) {
  const char* const exts[] = {"txt", "m3u", "csv"};
  const std::string f = Tree().Root + "/long" + std::to_string(Kind) + "_" + std::to_string(MiB) + "." + exts[Kind];
  if (std::ifstream(f).good()) return f;
  const std::string text = "/" + std::string(80 << 10, 'n');
  const std::string name = NameOf(0);
  {
    std::ofstream out(f, std::ios::binary);
    out << (Kind == 1 ? "#EXTM3U\n" + name + "\n" : Kind == 2 ? name + ";1\n\"" : "") << text;
  }
  return ::truncate(f.c_str(), off_t(MiB) << 20) == 0 ? f : "";
}

// Args: kind (as OneLongLine), MiB, cancelled (0 whole, 1 clicked CANCEL_AT ms in).
void BM_ImportOneLongLine(benchmark::State& State) {
  const std::string f = OneLongLine(int(State.range(0)), State.range(1));
  if (f.empty()) return State.SkipWithError("could not write the list file");
  const char* const kinds[] = {"no line break", "m3u, no line break", "csv, unclosed quote"};
  State.SetLabel(std::string(kinds[State.range(0)]) + ", " + std::to_string(State.range(1)) + " MiB" +
                 (State.range(2) ? ", cancelled" : ""));
  if (!std::getenv("LEXAVO_BENCH_CPU_LIMIT")) setenv("LEXAVO_BENCH_CPU_LIMIT", "300", 1);
  ImportFiguresInFreshProcess(State, f, State.range(2) ? ClickMs() : -1);
}

}  // namespace

BENCHMARK(BM_ImportUtf16List)->ArgNames({"utf16", "csv", "cancelled"})->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportOneLongLine)->ArgNames({"kind", "MiB", "cancelled"})->ArgsProduct({{0, 1, 2}, {16, 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

BENCHMARK(BM_ImportCancel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImportFormatPeak)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FolderSearchPeak)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FolderColumnPeak)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FolderColumnCancel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Args: csv (0 plain list, 1 CSV), long (1: LEXAVO_BENCH_LINES lines, 0: one line per file).
BENCHMARK(BM_ImportList)->ArgNames({"csv", "long"})->Args({0, 0})->Args({0, 1})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AddFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);


namespace {

// ---------------------------------------------------------------------------------------
// An import of 10^6 existing files under an address-space limit (`prlimit --as`), run as a
// program built on the framework runs the Import command: the framework's application object
// (which starts the painting threads), the list shown and sorted by name, the command's file
// dialog answered with the list and its message read and closed, then the list painted at
// other sizes and at its end. Each run is a fresh process; what it printed tells how far it
// got and how it ended: normally, by a signal (an abort), or not within LEXAVO_BENCH_HANG_S
// (default 300) seconds on the clock (a hang: a process that waits uses no CPU, so a CPU
// limit would never end it).

// LEXAVO_BENCH_LINKS (default 1,000,000) hard links to one file of /dev/shm, 1000 a folder
// (cheap to make, and each a file of its own name), and the list naming them from the last
// to the first, so that the sort by name turns the list round.
std::string LinkedList() {
  const char* v = std::getenv("LEXAVO_BENCH_LINKS");
  const int64_t count = v && std::atoll(v) > 0 ? std::atoll(v) : 1000000;
  const std::string root = "/dev/shm/lexavo_links_" + std::to_string(count);
  const std::string list = root + "/list.txt";
  if (std::ifstream(list).good()) return list;
  namespace fs = std::filesystem;
  fs::create_directories(root);
  const std::string target = root + "/target";
  std::ofstream(target) << "x";
  for (int64_t i = 0; i < count; ++i) {
    const std::string folder = root + "/d" + std::to_string(i / 1000);
    if (i % 1000 == 0) fs::create_directories(folder);
    const std::string link = folder + "/f" + std::to_string(i);
    if (::link(target.c_str(), link.c_str()) != 0 && errno != EEXIST) return "";
  }
  const std::string part = list + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    for (int64_t i = count - 1; i >= 0; --i) out << root << "/d" << i / 1000 << "/f" << i << "\n";
  }
  return ::rename(part.c_str(), list.c_str()) == 0 ? list : "";
}

double ChildrenCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The address space the process holds without access (the unused part of the allocator's
// arenas, the guard pages of stacks), in KB.
int64_t ReservedKB() {
  std::ifstream in("/proc/self/maps");
  std::string line;
  int64_t kb = 0;
  while (std::getline(in, line)) {
    unsigned long long from = 0, to = 0;
    char perms[8] = "";
    if (std::sscanf(line.c_str(), "%llx-%llx %7s", &from, &to, perms) == 3 && std::string(perms).rfind("---", 0) == 0)
      kb += int64_t((to - from) / 1024);
  }
  return kb;
}

void Say(const std::string& Line) {
  std::printf("%s\n", Line.c_str());
  std::fflush(stdout);
}

// Run as "--limited-import LIST" (under prlimit): the Import command of a shown list, as
// above; "--limited-import-qt LIST" under Qt's own application object instead of the
// framework's. Prints "start", "imported", "message", "painted" and "end" lines as it gets
// there.
int LimitedImport(int argc, char** argv) {
  std::unique_ptr<QApplication> application;
  if (std::string(argv[1]) == "--limited-import-qt") {
    application = std::make_unique<QApplication>(argc, argv);
  } else {
    auto own = std::make_unique<TQNLApplication>(argc, argv);
    own->OnHandlerFailure = [](bool OutOfMemory, const std::string& Text) {
      Say("handler-failure " + std::string(OutOfMemory ? "out of memory" : Text));
    };
    application = std::move(own);
  }
  QApplication& app = *application;
  const std::string list = argv[2];
  Say("start address_space_MB " + std::to_string(StatusKB("VmSize") / 1024) + " resident_MB " +
      std::to_string(StatusKB("VmRSS") / 1024));
  TFileListView L;
  L.AutoSortColumn = flvColName;
  L.resize(1000, 700);
  L.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  std::string message = "none";
  // The command's file dialog gets the list, its message is read and closed.
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (auto* d = qobject_cast<QFileDialog*>(w)) {
      d->selectFile(QString::fromStdString(list));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
      return;
    }
    // The message (the import's progress window is left alone).
    auto* label = w->findChild<QLabel*>("lb_text");
    if (!label) return;
    message = label->text().toStdString();
    for (char& c : message)
      if (c == '\r' || c == '\n') c = ' ';
    if (auto* d = qobject_cast<QDialog*>(w)) d->done(0);
  });
  answer.start();
  QTimer::singleShot(0, &L, [&] {
    Say("importing address_space_MB " + std::to_string(StatusKB("VmSize") / 1024) + " reserved_MB " +
        std::to_string(ReservedKB() / 1024) + " threads " + std::to_string(StatusKB("Threads")));
    L.ImportFileListDialog();
    QApplication::quit();
  });
  app.exec();
  answer.stop();
  const TFileListViewImportReport& r = L.LastImportReport;
  Say("imported entries " + std::to_string(L.ItemCount()) + " out_of_memory " + std::to_string(r.OutOfMemory) +
      " reported " + std::to_string(r.EntriesAdded) + " first " + (L.ItemCount() ? L.FileItems[0].Name : "-") +
      " last " + (L.ItemCount() ? L.FileItems[size_t(L.ItemCount() - 1)].Name : "-") + " address_space_MB " +
      std::to_string(StatusKB("VmSize") / 1024) + " peak_resident_MB " + std::to_string(StatusKB("VmHWM") / 1024));
  Say("message " + message);
  for (const QSize s : {QSize(1400, 1000), QSize(700, 500), QSize(1200, 900)}) {
    L.resize(s);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    L.grab();
  }
  L.scrollToBottom();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  L.grab();
  Say("painted");
  L.StopReaders();
  Say("end");
  return 0;
}

// Args: the address-space limit in MiB; 0 the framework's application object, 1 Qt's. Counters: the entries kept, whether the import said it
// ran out of memory, whether the list came out sorted, whether its message was shown and the
// list painted afterwards, and how the process ended (0 normally, 1 by a signal, 2 not within
// the patience, 3 otherwise); the label holds the message and the process's last words.
void BM_ImportUnderAddressLimit(benchmark::State& State) {
  const std::string list = LinkedList();
  if (list.empty()) return State.SkipWithError("could not make the links");
  const char* h = std::getenv("LEXAVO_BENCH_HANG_S");
  const int patience = h && std::atoi(h) > 0 ? std::atoi(h) : 300;
  for (auto _ : State) {
    std::string out;
    const std::string cmd = "timeout -s KILL " + std::to_string(patience) + " prlimit --as=" +
                            std::to_string(State.range(0) << 20) + " /proc/" + std::to_string(::getpid()) +
                            "/exe --limited-import" + (State.range(1) ? "-qt" : "") + " '" + list + "' 2>&1; echo \"exit $?\"";
    const double cpu0 = ChildrenCpuSeconds();
    RunCommand(cmd, &out);
    State.SetIterationTime(ChildrenCpuSeconds() - cpu0);
    int64_t entries = -1, memory = -1;
    char first[64] = "-", last[64] = "-";
    const size_t at = out.find("imported entries ");
    if (at != std::string::npos)
      std::sscanf(out.c_str() + at, "imported entries %lld out_of_memory %lld reported %*d first %63s last %63s",
                  (long long*)&entries, (long long*)&memory, first, last);
    const size_t ex = out.rfind("exit ");
    const int status = ex == std::string::npos ? -1 : std::atoi(out.c_str() + ex + 5);
    State.counters["entries"] = double(entries);
    State.counters["out_of_memory"] = double(memory);
    State.counters["sorted"] = std::string(first) == "f0" || (entries > 0 && std::string(last) != "f0" &&
                                                              std::atoll(first + 1) < std::atoll(last + 1));
    State.counters["painted"] = out.find("\npainted") != std::string::npos;
    State.counters["ended"] = status == 0 && out.find("\nend") != std::string::npos ? 0
                              : status == 137                                       ? 2
                              : status > 128                                        ? 1
                                                                                    : 3;
    const size_t m = out.find("message ");
    std::string label = m == std::string::npos ? "no message" : out.substr(m + 8, out.find('\n', m) - m - 8);
    std::string tail = out.size() > 300 ? out.substr(out.size() - 300) : out;
    for (char& c : tail)
      if (c == '\n') c = '|';
    State.SetLabel(label + " || " + tail);
  }
}

}  // namespace

BENCHMARK(BM_ImportUnderAddressLimit)->ArgNames({"MiB", "qt_app"})->ArgsProduct({{800, 1024, 2048}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc == 3 && std::string(argv[1]).rfind("--limited-import", 0) == 0) return LimitedImport(argc, argv);
  QApplication app(argc, argv);
  if (argc == 3 && (std::string(argv[1]) == "--peak-import" || std::string(argv[1]) == "--peak-folder"))
    return PeakOfAdding(argv[1], argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--bound-import") return BoundOfImport(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--import-figures") return ImportFigures(argv[2], std::atoi(argv[3]));
  Tree();
  {
    // The first window of the process loads fonts and styles once: not the import's cost.
    TFileListView warm;
    warm.ImportFileNames({ListFile(10, false)}, false, true);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
