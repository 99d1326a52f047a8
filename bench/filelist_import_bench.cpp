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
//  - the 830-byte ODS that repeats one name 67 million times (BM_RepeatedNameODS, below).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../tests/filelist/FileListImportTestTools.h"
#include "BenchFileTree.h"
#include "CpuTime.h"
#include "FileListView.h"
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
// A table that repeats one name: the 830-byte ODS whose one cell names an existing file,
// repeated over 64 columns and 1,048,576 rows (MaxReadCells cells), written by Python's
// zipfile, imported with duplicates allowed in a fresh process, under `prlimit --as=4G`
// (arg 1) and without a limit (arg 0): the entries it added, whether it stopped for want of
// memory, its CPU seconds and the peak memory it added. Without a limit the import takes
// three quarters of the memory the machine has available.
// ---------------------------------------------------------------------------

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
  const std::string name = folder.Folder + "/f";
  const std::string f = Tree().Root + "/repeated.ods";
  if (std::ifstream(f).good()) return f;
  const std::string py = Tree().Root + "/repeated.py";
  std::ofstream(py) << "import sys, zipfile\n"
                       "c = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                       "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">"
                       "<table:table-column table:number-columns-repeated=\"64\"/>"
                       "<table:table-row table:number-rows-repeated=\"1048576\">"
                       "<table:table-cell table:number-columns-repeated=\"64\" office:value-type=\"string\">"
                       "<text:p>' + sys.argv[2] + '</text:p></table:table-cell></table:table-row></table:table>"
                       "</office:spreadsheet></office:body></office:document-content>')\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', zipfile.ZIP_STORED)\n"
                       "    z.writestr('content.xml', c, zipfile.ZIP_DEFLATED)\n";
  return RunCommand("/usr/bin/python3 '" + py + "' '" + f + "' '" + name + "'") == 0 ? f : "";
}

// Run as "--bound-import FILE": imports the list file into a fresh list core and prints the
// peak memory that added in MB, the entries, whether the import stopped for want of
// memory, the entries its report counts and the CPU seconds of the process.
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
  std::printf("%.3f %d %d %lld %.3f %d\n", double(StatusKB("VmHWM") - before) / 1024.0, list.ItemCount(),
              int(list.LastImportReport.OutOfMemory), (long long)list.LastImportReport.EntriesAdded,
              CpuSeconds(TCpuClock::Process), int(raised));
  for (const TFileListViewImportFailure& e : list.LastImportReport.ListsFailed) std::printf("%s\n", e.Reason.c_str());
  return 0;
}

// Arg: 1 under prlimit --as=4G, 0 without a limit.
void BM_RepeatedNameODS(benchmark::State& State) {
  const std::string f = RepeatedNameODS();
  if (f.empty()) return State.SkipWithError("python3 could not write the table");
  const bool limited = State.range(0) != 0;
  State.SetLabel(limited ? "prlimit --as=4G" : "no limit");
  for (auto _ : State) {
    std::string out;
    const std::string run = (limited ? "prlimit --as=4294967296 " : "") + std::string("/proc/") +
                            std::to_string(::getpid()) + "/exe --bound-import '" + f + "'";
    if (RunCommand(run, &out) != 0) return State.SkipWithError(("the fresh process failed: " + out).c_str());
    double peak = 0, cpu = 0;
    int entries = 0, memory = 0, raised = 0;
    long long reported = 0;
    std::sscanf(out.c_str(), "%lf %d %d %lld %lf %d", &peak, &entries, &memory, &reported, &cpu, &raised);
    const size_t failure = out.find('\n');
    State.SetLabel(std::string(limited ? "prlimit --as=4G" : "no limit") +
                   (failure + 1 < out.size() ? ", failed: " + out.substr(failure + 1) : std::string()));
    State.SetIterationTime(cpu);
    State.counters["peak_MB"] = peak;
    State.counters["entries"] = entries;
    State.counters["out_of_memory"] = memory;
    State.counters["reported"] = double(reported);
    State.counters["cpu_s"] = cpu;
    State.counters["bad_alloc"] = raised;
  }
}

}  // namespace

BENCHMARK(BM_RepeatedNameODS)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
