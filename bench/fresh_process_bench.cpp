// Speed as a user meets it: every measurement in a fresh process. Each of our
// measurements starts this program anew (posix_spawn of itself with --child), so
// it pays for first-touch memory as a user's first Count or export does; each peer
// runs as its own process too. Ours and the peer alternate, pair after pair, and
// the median and min-max of the pairs are printed with the ratio of the medians.
// Rows:
// - words with the program's defaults, 10/30/100 MB of the dictionary-text corpus
//   (bench_corpus.h): the count step (TWordCounter::Count, table made) and the whole
//   process (start, read the file, count, table) against
//   `tr -cs '[:alpha:]' '\n' | tr A-Z a-z | sort | uniq -c` under LC_ALL=C (bytes: ASCII
//   letters only), whole pipeline;
// - ten cumulative counts of the ten tenths of the largest text (cut at blanks, each
//   handed over as the window hands over its text, each making its table) against one
//   count of the whole text, both ours, each in a fresh process;
// - letters, 100 MB, count step and whole process against `wc -m` (C.UTF-8);
// - peak memory (VmHWM) of the whole word count process at each size against the text,
//   and the count's own part of it (the peak less what the process held before reading);
// - CSV export (TDocCSV::SaveToFile) and the plain-text table (TDocTXT::SaveTable, made
//   into the file as it is written, as the CSV is) of 10^6 rows against Python's csv
//   writer writing as durably (new file, fsync, rename); the table building is not timed
//   on either side; and (row txt-app) the program's own save of the counter's table as
//   text (TWordCounter::SaveShownTable, as the window saves the table its box shows) of a
//   count of 10^6 different words;
// - XLSX and ODS of 10^6 cells against openpyxl's write-only mode (its save timed).
// Each row gives wall times and CPU times (user + system, all threads): of the step
// (ours: measured inside the child; a peer that reports its own step: as it reports it;
// the shell pipelines: their whole process) and of the whole process (from the rusage of
// the child, which holds the rusage of the children it waited for). The CPU ratio shows
// what a row costs on a busy machine, where threads that wait for a core make the wall
// ratio of a program that uses several of them worse.
// Page faults (minor, from the child's rusage: load-independent) are printed beside
// the times, and the machine's load average with each row.
// The writer rows (csv, txt, xlsx, ods) write both sides' files into one folder: by
// default the build folder (where this program lies), on the disk the user's files would
// go to, so that the durable writes of both sides (flush to disk, rename, flush the
// folder) cost what they cost there; --dir names another folder (e.g. /dev/shm, where
// they cost nothing). The folder and its file-system type are printed with the rows.
// The CSV row times TDocCSV::SaveToFile alone, as the peer times its writer alone: the
// table is handed to the TDocCSV before and freed after (the peer's list also outlives its
// timing). With BENCH_SPLIT set, the CSV child also prints the save with handing over and
// freeing.
// usage: fresh_process_bench [--pairs N] [--sizes 10,30,100] [--rows words,cumulative,
//        letters,memory,csv,txt,txt-app,xlsx,ods] [--dir FOLDER]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "PlatformFiles.h"
#include "RunCommand.h"
#include "SprResGlobal.h"
#include "SprResProg.h"
#include "WordCounter.h"
#include "ZelDocCSV.h"
#include "ZelDocTXT.h"
#include "ZelTextFiles.h"
#include "bench_corpus.h"
#include "bench_table.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point T0) { return std::chrono::duration<double>(Clock::now() - T0).count(); }

constexpr int kTextRows = 1000000;  // 10^6 rows of 3 cells
constexpr int kSheetRows = 333334;  // about 10^6 cells

std::string Dir;
std::string WriterDir;  // where the writer rows put both sides' files

std::map<int, std::string> TextFiles;  // the corpus files by size in MB
std::string TextFile(int MB) { return TextFiles[MB]; }
std::string Peer(const char* Name) { return std::string(LEXAVO_SOURCE_DIR) + "/bench/peers/" + Name; }
std::string Q(const std::string& S) { return "'" + S + "'"; }

// VmHWM (the peak) or VmRSS (now) of this process, in KB.
long StatusKB(const char* Field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Field, 0) == 0) return std::atol(line.c_str() + std::strlen(Field));
  return 0;
}
long HwmKB() { return StatusKB("VmHWM:"); }

long MinorFaults() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_minflt;
}

double Seconds(const struct timeval& T) { return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_usec) * 1e-6; }
// User and system time of this process, all threads.
double CpuSeconds() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return Seconds(ru.ru_utime) + Seconds(ru.ru_stime);
}

using benchtable::MakeTable;

// With BENCH_PERF_CTL naming perf's control fifo (perf record -D -1 --control
// fifo:CTL), only the timed step of a child is recorded.
void PerfControl(const char* Command) {
  if (const char* Ctl = std::getenv("BENCH_PERF_CTL")) std::ofstream(Ctl) << Command << std::endl;
}

// ---------------------------------------------------------------------------------------
// The child: one measurement in a fresh process. Prints "step_seconds step_faults items
// hwm_kb start_kb step_cpu_seconds" on the out file.

// The ten tenths of Text, cut at blanks.
std::vector<std::string> Tenths(const std::string& Text) {
  std::vector<std::string> parts;
  const size_t tenth = Text.size() / 10;
  size_t b = 0;
  for (size_t i = 0; i < 10; ++i) {
    size_t e = i == 9 ? Text.size() : std::max(b, (i + 1) * tenth);
    while (e < Text.size() && Text[e] != ' ') ++e;
    // Each tenth in room of its own, as a text the window reads from a file gets it.
    std::string part;
    ReserveLargeString(part, e - b, true);
    part.append(Text, b, e - b);
    parts.push_back(std::move(part));
    b = e;
  }
  return parts;
}

int Child(const std::string& Kind, const std::string& Arg, const std::string& Out) {
  double step = 0, stepCpu = 0;
  long faults = 0;
  long items = 0;
  long startKB = 0;  // resident before the text is read
  bool ok = false;
  if (Kind == "words" || Kind == "letters") {
    InitSprResProg();
    LoadLanguageStrings(0);
    startKB = StatusKB("VmRSS:");
    std::string text = ReadTextFile(Arg);
    TCounterOptions o;
    o.CountType = Kind == "words" ? 0 : 1;
    TWordCounter wc;
    const long f0 = MinorFaults();
    const double c0 = CpuSeconds();
    PerfControl("enable");
    auto t0 = Clock::now();
    auto r = wc.Count(std::move(text), o);  // as the window hands over its text: a copy for the count
    step = Since(t0);
    PerfControl("disable");
    stepCpu = CpuSeconds() - c0;
    faults = MinorFaults() - f0;
    items = wc.GlobalErg->Count();
    ok = r.Counted && !r.OutputText.empty();
  } else if (Kind == "cumulative") {
    // Ten clicks on Count without resetting, a tenth of the text each.
    InitSprResProg();
    LoadLanguageStrings(0);
    startKB = StatusKB("VmRSS:");
    std::vector<std::string> parts = Tenths(ReadTextFile(Arg));
    TCounterOptions o;
    o.CountType = 0;
    o.ResetCounter = false;
    TWordCounter wc;
    const long f0 = MinorFaults();
    const double c0 = CpuSeconds();
    PerfControl("enable");
    auto t0 = Clock::now();
    ok = true;
    for (std::string& p : parts) {
      auto r = wc.Count(std::move(p), o);
      ok = ok && r.Counted && !r.OutputText.empty();
    }
    step = Since(t0);
    PerfControl("disable");
    stepCpu = CpuSeconds() - c0;
    faults = MinorFaults() - f0;
    items = wc.GlobalErg->Count();
  } else if (Kind == "txt-app") {
    // The program's own save of its result table as text, as the window does it when its
    // output box shows the table unchanged: a count's table of 10^6 rows (10^6 different
    // words, each one to three times) written by TWordCounter::SaveShownTable. The count
    // is not timed, as the peer's table building is not.
    InitSprResProg();
    LoadLanguageStrings(0);
    std::string text;
    text.reserve(size_t{kTextRows} * 24);
    for (int i = 0; i < kTextRows; ++i) {
      std::string word = "item";
      for (int v = i; v > 0 || word.size() == 4; v /= 26) word += static_cast<char>('a' + v % 26);
      for (int r = 0; r <= i % 3; ++r) (text += word) += ' ';
    }
    TCounterOptions o;
    o.CountType = 0;
    TWordCounter wc;
    ok = wc.Count(std::move(text), o).Counted;
    items = wc.GlobalErg->Count();
    PerfControl("enable");
    const long f0 = MinorFaults();
    const double c0 = CpuSeconds();
    auto t0 = Clock::now();
    ok = ok && wc.SaveShownTable(Arg, 65001, false);
    step = Since(t0);
    stepCpu = CpuSeconds() - c0;
    faults = MinorFaults() - f0;
    PerfControl("disable");
  } else {
    const bool sheet = Kind == "xlsx" || Kind == "ods";
    TStrArray2D rows = MakeTable(sheet ? kSheetRows : kTextRows);
    PerfControl("enable");
    const long f0 = MinorFaults();
    const double c0 = CpuSeconds();
    auto t0 = Clock::now();
    if (Kind == "txt") {
      TDocTXT d;
      d.SetColumnAlignment(1, TDocTXT::taRightJustify);
      d.SetColumnAlignment(2, TDocTXT::taRightJustify);
      ok = d.SaveTable(rows, Arg);
    } else if (Kind == "csv") {
      // The save alone, as the peer times its writer alone: the table is handed over
      // before and freed after (the peer's list lives on past its timing too).
      PerfControl("disable");
      auto csv = std::make_unique<TDocCSV>();
      csv->SeparatorFields().Write().SetFromChar(";");
      csv->QuoteCharacter().Write().SetFromChar("\"");
      csv->AddTable(std::move(rows));
      PerfControl("enable");
      const long f1 = MinorFaults();
      const double c1 = CpuSeconds();
      auto t1 = Clock::now();
      ok = csv->SaveToFile(Arg);
      step = Since(t1);
      stepCpu = CpuSeconds() - c1;
      faults = MinorFaults() - f1;
      PerfControl("disable");
      csv.reset();
      if (std::getenv("BENCH_SPLIT"))
        std::printf("csv: save %.1f ms, with handing over and freeing the table %.1f ms\n", step * 1e3,
                  Since(t0) * 1e3);
    } else {
      auto csv = std::make_unique<TDocCSV>();
      csv->SeparatorFields().Write().SetFromChar(";");
      csv->QuoteCharacter().Write().SetFromChar("\"");
      csv->AddTable(std::move(rows));
      csv->SpreadSheetColumnSpecifications().Add(csDataStr, csWidthDynamic, 0, csAlignDefault);
      csv->SpreadSheetColumnSpecifications().Add(csDataNumber, csWidthDynamic, 0, csAlignDefault);
      csv->SpreadSheetColumnSpecifications().Add(csDataPercentage, csWidthDynamic, 0, csAlignDefault);
      csv->SpreadSheetExportDynamicCellFormat = true;
      ok = Kind == "xlsx" ? csv->SaveAsXLSX(Arg) : csv->SaveAsODS(Arg);
    }
    if (Kind != "csv") {
      step = Since(t0);
      stepCpu = CpuSeconds() - c0;
      faults = MinorFaults() - f0;
      PerfControl("disable");
    }
  }
  std::ofstream(Out) << step << " " << faults << " " << items << " " << HwmKB() << " " << startKB << " " << stepCpu
                    << "\n";
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// The parent.

struct TRun {
  double Whole = 0;   // spawn to exit
  double Step = 0;    // the work alone (ours: measured inside; peers: as the peer reports)
  double CpuWhole = 0;  // user + system of the whole process and the children it waited for
  double CpuStep = 0;   // the same of the step alone
  long Faults = 0;    // minor faults of the whole process
  long StepFaults = 0;
  long Items = 0;
  long HwmKB = 0;
  long StartKB = 0;  // ours: resident before the text was read
  bool Ok = false;
};

TRun SpawnAndWait(const std::vector<std::string>& Args) {
  TRun r;
  auto t0 = Clock::now();
  const TCommandRun run = RunJudgeArgv(Args);
  r.Whole = Since(t0);
  r.CpuWhole = run.CpuSeconds();
  r.Faults = run.Usage.ru_minflt;
  r.Ok = run.Ok();
  return r;
}

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TRun Ours(const std::string& Kind, const std::string& Arg) {
  const std::string out = Dir + "/child.txt";
  std::filesystem::remove(out);
  TRun r = SpawnAndWait({Self(), "--child", Kind, Arg, out});
  std::ifstream(out) >> r.Step >> r.StepFaults >> r.Items >> r.HwmKB >> r.StartKB >> r.CpuStep;
  return r;
}

// A shell command; when ReportsTime, its stdout is the wall and CPU seconds of its own
// work.
TRun Shell(const std::string& Command, bool ReportsTime) {
  const std::string out = Dir + "/peer.txt";
  TRun r = SpawnAndWait({"/bin/sh", "-c", Command + " > " + Q(out)});
  r.Step = r.Whole;
  r.CpuStep = r.CpuWhole;
  if (ReportsTime) std::ifstream(out) >> r.Step >> r.CpuStep;
  return r;
}

struct TStats {
  double Median = 0, Min = 0, Max = 0;
};
TStats Stats(std::vector<double> V) {
  TStats s;
  if (V.empty()) return s;
  std::sort(V.begin(), V.end());
  const size_t n = V.size();
  s.Median = n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
  s.Min = V.front();
  s.Max = V.back();
  return s;
}

std::string Fmt(const TStats& S, double Scale, const char* Unit) {
  char b[128];
  std::snprintf(b, sizeof b, "%.1f %s (%.1f-%.1f)", S.Median * Scale, Unit, S.Min * Scale, S.Max * Scale);
  return b;
}

// The file-system type of a folder, as a name where it is a common one.
std::string FileSystemOf(const std::string& Folder) {
  struct statfs fs {};
  if (::statfs(Folder.c_str(), &fs) != 0) return "?";
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    default: {
      char b[32];
      std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(fs.f_type));
      return b;
    }
  }
}

std::string Load() {
  double l[3] = {0, 0, 0};
  getloadavg(l, 3);
  char b[64];
  std::snprintf(b, sizeof b, "load %.1f %.1f %.1f", l[0], l[1], l[2]);
  return b;
}

// Alternates ours and the peer Pairs times and prints the row.
void Row(const std::string& Name, int Pairs, const std::function<TRun()>& OursF,
         const std::function<TRun()>& PeerF, bool StepToo, double Goal) {
  std::vector<double> ow, os, pw, ps, ratioW, ratioS, of, osf, pf, ocw, ocs, pcw, pcs, ratioCW, ratioCS;
  long items = 0;
  for (int i = 0; i < Pairs; ++i) {
    TRun o = OursF();
    TRun p = PeerF();
    if (!o.Ok || !p.Ok) {
      std::printf("%-34s failed (%s)\n", Name.c_str(), o.Ok ? "peer" : "ours");
      return;
    }
    items = o.Items;
    ow.push_back(o.Whole);
    os.push_back(o.Step);
    pw.push_back(p.Whole);
    ps.push_back(p.Step);
    ratioW.push_back(o.Whole / p.Whole);
    ratioS.push_back(o.Step / p.Step);
    ocw.push_back(o.CpuWhole);
    ocs.push_back(o.CpuStep);
    pcw.push_back(p.CpuWhole);
    pcs.push_back(p.CpuStep);
    ratioCW.push_back(p.CpuWhole > 0 ? o.CpuWhole / p.CpuWhole : 0);
    ratioCS.push_back(p.CpuStep > 0 ? o.CpuStep / p.CpuStep : 0);
    of.push_back(static_cast<double>(o.Faults));
    osf.push_back(static_cast<double>(o.StepFaults));
    pf.push_back(static_cast<double>(p.Faults));
  }
  const TStats rs = Stats(ratioS), rw = Stats(ratioW), rcs = Stats(ratioCS), rcw = Stats(ratioCW);
  auto ratio = [](const std::vector<double>& A, const std::vector<double>& B) {
    const double b = Stats(B).Median;
    return b > 0 ? Stats(A).Median / b : 0.0;
  };
  std::printf("%s  [%s]\n", Name.c_str(), Load().c_str());
  if (StepToo) {
    std::printf("  step : ours %s  peer %s  ratio %.3f (pairs %.3f-%.3f)%s\n", Fmt(Stats(os), 1e3, "ms").c_str(),
                Fmt(Stats(ps), 1e3, "ms").c_str(), ratio(os, ps), rs.Min, rs.Max,
                Goal > 0 ? (ratio(os, ps) <= Goal ? "  goal met" : "  goal NOT met") : "");
    std::printf("    cpu: ours %s  peer %s  ratio %.3f (pairs %.3f-%.3f)\n", Fmt(Stats(ocs), 1e3, "ms").c_str(),
                Fmt(Stats(pcs), 1e3, "ms").c_str(), ratio(ocs, pcs), rcs.Min, rcs.Max);
  }
  std::printf("  whole: ours %s  peer %s  ratio %.3f (pairs %.3f-%.3f)\n", Fmt(Stats(ow), 1e3, "ms").c_str(),
              Fmt(Stats(pw), 1e3, "ms").c_str(), ratio(ow, pw), rw.Min, rw.Max);
  std::printf("    cpu: ours %s  peer %s  ratio %.3f (pairs %.3f-%.3f)\n", Fmt(Stats(ocw), 1e3, "ms").c_str(),
              Fmt(Stats(pcw), 1e3, "ms").c_str(), ratio(ocw, pcw), rcw.Min, rcw.Max);
  std::printf("  minor faults: ours %.0f whole, %.0f in the step; peer %.0f%s\n", Stats(of).Median, Stats(osf).Median,
              Stats(pf).Median, items ? ("; items " + std::to_string(items)).c_str() : "");
  std::fflush(stdout);
}

std::vector<int> ParseSizes(const std::string& S) {
  std::vector<int> out;
  std::stringstream ss(S);
  std::string x;
  while (std::getline(ss, x, ','))
    if (std::atoi(x.c_str()) > 0) out.push_back(std::atoi(x.c_str()));
  return out;
}

bool Has(const std::string& List, const std::string& Item) { return ("," + List + ",").find("," + Item + ",") != std::string::npos; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3], argv[4]);
  int pairs = 5;
  std::string sizesArg = "10,30,100", rows = "words,cumulative,letters,memory,csv,txt,txt-app,xlsx,ods";
  std::string writerBase = std::filesystem::path(Self()).parent_path().string();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--pairs") == 0) pairs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--sizes") == 0) sizesArg = argv[i + 1];
    if (std::strcmp(argv[i], "--rows") == 0) rows = argv[i + 1];
    if (std::strcmp(argv[i], "--dir") == 0) writerBase = argv[i + 1];
  }
  const std::vector<int> sizes = ParseSizes(sizesArg);
  Dir = (std::filesystem::temp_directory_path() / ("lexavo_fresh_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(Dir);
  WriterDir = (std::filesystem::path(writerBase) / ("lexavo_fresh_bench_writers_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(WriterDir);
  for (int mb : sizes) {
    TextFiles[mb] = benchcorpus::CorpusFile(mb);
    if (TextFiles[mb].empty()) return 1;
  }
  std::printf("fresh-process rows, %d pairs each, ours and the peer alternating; median (min-max); %d cores\n", pairs,
              static_cast<int>(std::thread::hardware_concurrency()));
  std::printf("corpus: dictionary text (tools/make_word_corpus.py), %s\n", sizesArg.c_str());

  if (Has(rows, "words"))
    for (int mb : sizes)
      Row("words, defaults, " + std::to_string(mb) + " MB vs tr|tr A-Z a-z|sort|uniq -c (LC_ALL=C)", pairs,
          [&] { return Ours("words", TextFile(mb)); },
          [&] { return Shell("LC_ALL=C sh " + Q(Peer("counter_words_tr.sh")) + " " + Q(TextFile(mb)) + " /dev/stdout", false); },
          true, 0.5);
  if (Has(rows, "cumulative") && !sizes.empty()) {
    const int mb = sizes.back();
    Row("words, ten cumulative counts of tenths of " + std::to_string(mb) + " MB vs one count of it", pairs,
        [&] { return Ours("cumulative", TextFile(mb)); }, [&] { return Ours("words", TextFile(mb)); }, true, 1.2);
  }
  if (Has(rows, "letters")) {
    const int mb = sizes.empty() ? 100 : sizes.back();
    Row("letters, " + std::to_string(mb) + " MB vs wc -m", pairs, [&] { return Ours("letters", TextFile(mb)); },
        [&] { return Shell("LC_ALL=C.UTF-8 wc -m < " + Q(TextFile(mb)), false); }, true, 1.5);
  }
  if (Has(rows, "memory"))
    for (int mb : sizes) {
      std::vector<double> r, kb, own, start;
      const double textKB = static_cast<double>(std::filesystem::file_size(TextFile(mb))) / 1024.0;
      for (int i = 0; i < pairs; ++i) {
        TRun o = Ours("words", TextFile(mb));
        r.push_back(static_cast<double>(o.HwmKB) / textKB);
        kb.push_back(static_cast<double>(o.HwmKB));
        own.push_back(static_cast<double>(o.HwmKB - o.StartKB) / textKB);
        start.push_back(static_cast<double>(o.StartKB));
      }
      const TStats s = Stats(r);
      std::printf("peak memory of a word count, %d MB: %.2fx the text (%.2f-%.2f), %.1f MiB%s\n", mb, s.Median, s.Min,
                  s.Max, Stats(kb).Median / 1024.0, s.Median <= 2.0 ? "  goal met" : "  goal NOT met");
      // What the process held before it read the text (libraries, binary, start-up) is in
      // the peak above; the count's own part of the peak is the rest.
      std::printf("  of it the count's own: %.2fx the text (%.2f-%.2f); resident before reading the text %.1f MiB\n",
                  Stats(own).Median, Stats(own).Min, Stats(own).Max, Stats(start).Median / 1024.0);
    }
  // The system's Python (its openpyxl from the distribution), else the first on PATH.
  const std::string py = PythonJudge() + " " + Q(Peer("docs_writers_peer.py"));
  auto writer = [&](const char* Kind, const std::string& File, const std::string& PeerCmd, double Goal) {
    Row(std::string(Kind) + " vs Python, files in " + writerBase + " (" + FileSystemOf(writerBase) + ")", pairs,
        [&] { return Ours(Kind, WriterDir + "/" + File); },
        [&] { return Shell(PeerCmd, true); }, true, Goal);
  };
  if (Has(rows, "csv"))
    writer("csv", "ours.csv", py + " csv-durable " + std::to_string(kTextRows) + " " + Q(WriterDir + "/peer.csv") + " utf-8", 0.2);
  if (Has(rows, "txt"))
    writer("txt", "ours.txt", py + " csv-durable " + std::to_string(kTextRows) + " " + Q(WriterDir + "/peer.csv") + " utf-8", 0.2);
  if (Has(rows, "txt-app"))
    writer("txt-app", "ours.txt", py + " csv-durable " + std::to_string(kTextRows) + " " + Q(WriterDir + "/peer.csv") + " utf-8", 0.2);
  if (Has(rows, "xlsx"))
    writer("xlsx", "ours.xlsx", py + " openpyxl " + std::to_string(kSheetRows) + " " + Q(WriterDir + "/peer.xlsx"), 0.05);
  if (Has(rows, "ods"))
    writer("ods", "ours.ods", py + " openpyxl " + std::to_string(kSheetRows) + " " + Q(WriterDir + "/peer.xlsx"), 0.05);
  std::filesystem::remove_all(WriterDir);
  std::filesystem::remove_all(Dir);
  return 0;
}
