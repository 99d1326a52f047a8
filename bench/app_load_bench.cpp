// File > Load of a large text into the counter's input of the shown main window, against
// reading and decoding the same file with ReadTextFile, side by side in one run (CPU time
// of the process, for the window's work may run on other threads too):
// - BM_ReadTextFile and BM_Load: the text of Arg(0) MiB in lines of about Arg(1) bytes
//   (documentation prose of short lines, or paragraphs of western prose in long ones), in
//   Latin letters or (Arg(2) 1) in Arabic ones (bench_corpus.h);
// - BM_ResizeAndSwitchTabs: the loaded window resized to three widths and switched to the
//   creator's tab and back, with the number of blocks the memo's layout laid out for it;
// - BM_LoadAndCountMemory: a process of its own loads the file and counts it (letters, the
//   defaults) as the program's commands do, and reports the address space and resident
//   memory it took at its peak beside the memo's estimate (est_per_need: the estimate over the
//   address space taken beyond the text read, which the load holds as it checks); then it
//   sets the result table into the result box anew and reports the address space that took
//   beside the table's estimate (table_est_per_need);
// - BM_LoadAndCountWordsMemory: the same for the dictionary text of the counting benchmarks
//   (bench_corpus.h, some hundred thousand different words) broken into lines of Arg(1)
//   bytes, counted by words (Arg(2) 0) or letters (1): Count words makes a table of tens of
//   megabytes.
// - BM_MemoOperations and BM_Earlier_MemoOperations: the steps a user takes on a loaded text
//   of Arg(1) MiB of the kind Arg(0) (documentation prose of short lines, western prose in
//   long lines, Arabic prose, Hebrew subtitles, an Arabic word list with the English word
//   beside each after a tab), each in a process of its own (bench/peers/memo_ops_probe.cpp):
//   Load, Count by letters and by words, Select All and Copy, Select All and Delete, and
//   Undo, with the time each took and the memory they took at their peak; the same probe
//   built against another version's libraries, which LEXAVO_MEMO_EARLIER_PROBE names, beside
//   it. For the Hebrew subtitles also with the text handed out first after the load (Arg(2):
//   1 the input's text as the counter takes it, 2 Select All and Copy), which is what the first
//   count or copy of a text just loaded costs beyond the later ones.
// LEXAVO_BENCH_SIZES limits the sizes (e.g. "10,50"; the default is 10,50,100).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AddressSpaceWatch.h"
#include "BenchPeerRun.h"
#include "CpuTime.h"
#include "AdvancedMemo.h"
#include "MemoDocumentLayout.h"
#include "ProgramFolders.h"
#include "QNLApplication.h"
#include "QNLProgObj.h"
#include "ZelTextFiles.h"
#include "u_prog.h"
#include "RunCommand.h"
#include "ZelSettingsObject.h"
#include "bench_corpus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& BenchDir() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("lexavo_load_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Prose of MB mebibytes in lines of about LineBytes bytes (from half to one and a half
// times that), words of a fixed list drawn by a seeded generator, a few with umlauts and
// accents: the same arguments give the same bytes.
std::string Prose(int64_t MB, int64_t LineBytes) {
    static const char* const words[] = {
        "the", "memo", "shows", "a", "text", "of", "many", "lines", "and", "each", "line", "is", "laid", "out",
        "when", "it", "comes", "into", "view", "Größe", "für", "Wörter", "naïve", "café", "résumé", "counter",
        "function", "returns", "value", "parameter", "configuration", "documentation", "example", "see", "also",
        "in", "to", "with", "for", "on", "by", "this", "that", "which", "option", "default", "set", "file",
    };
    constexpr size_t kWords = sizeof(words) / sizeof(words[0]);
    const size_t bytes = size_t(MB) << 20;
    std::string s;
    s.reserve(bytes + 1024);
    benchcorpus::TDraws next{0x9E3779B97F4A7C15ull};
    while (s.size() < bytes) {
        const size_t want = size_t(LineBytes / 2 + int64_t(next() % uint32_t(LineBytes + 1)));
        const size_t start = s.size();
        for (bool first = true; s.size() - start < want; first = false) {
            if (!first) s += ' ';
            s += words[next() % kWords];
            if (next() % 11 == 0) s += next() % 2 ? "," : ".";
        }
        s += '\n';
    }
    return s;
}

std::string TextFile(int64_t MB, int64_t LineBytes, bool Arabic = false) {
    const fs::path file = BenchDir() / ((Arabic ? "arabic_" : "prose_") + std::to_string(MB) + "_" +
                                        std::to_string(LineBytes) + ".txt");
    if (!fs::exists(file))
        std::ofstream(file, std::ios::binary) << (Arabic ? benchcorpus::ArabicText(MB, LineBytes) : Prose(MB, LineBytes));
    return file.string();
}

// The dictionary text of MB MiB broken into lines anew: each line ends at the first blank
// from LineBytes bytes on. Empty when the text cannot be made.
std::string WordsFile(int64_t MB, int64_t LineBytes) {
    const fs::path file = BenchDir() / ("words_" + std::to_string(MB) + "_" + std::to_string(LineBytes) + ".txt");
    if (fs::exists(file)) return file.string();
    std::string text = benchcorpus::Corpus(int(MB));
    if (text.empty()) return std::string();
    for (size_t i = 0, lineStart = 0; i < text.size(); ++i) {
        if (text[i] == '\n') text[i] = ' ';
        if (text[i] == ' ' && i - lineStart >= size_t(LineBytes)) {
            text[i] = '\n';
            lineStart = i + 1;
        }
    }
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

// Hebrew subtitles of MB mebibytes: numbered cues with their times, one or two lines of words
// each, an empty line after each; the same arguments give the same bytes.
std::string HebrewSubtitles(int64_t MB) {
    static const char* const words[] = {"\u05e9\u05dc\u05d5\u05dd", "\u05e2\u05d5\u05dc\u05dd", "\u05e1\u05e4\u05e8",
                                        "\u05de\u05d9\u05dd", "\u05d0\u05d5\u05e8", "\u05d1\u05d9\u05ea",
                                        "\u05d9\u05dc\u05d3", "\u05d0\u05e0\u05d9", "\u05dc\u05d0", "\u05de\u05d4"};
    const size_t bytes = size_t(MB) << 20;
    std::string s;
    s.reserve(bytes + 1024);
    benchcorpus::TDraws next{0x9E3779B97F4A7C15ull};
    char times[64];
    for (int cue = 1; s.size() < bytes; ++cue) {
        const int at = cue * 3;
        std::snprintf(times, sizeof times, "%d\n%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d\n", cue, at / 3600, at / 60 % 60,
                      at % 60, cue % 1000, (at + 2) / 3600, (at + 2) / 60 % 60, (at + 2) % 60, (cue * 7) % 1000);
        s += times;
        for (uint32_t line = 0, lines = 1 + next() % 2; line < lines; ++line) {
            for (uint32_t k = 0, n = 3 + next() % 6; k < n; ++k) {
                if (k) s += ' ';
                s += words[next() % 10];
            }
            s += next() % 4 == 0 ? "?\n" : ".\n";
        }
        s += '\n';
    }
    return s;
}

// An Arabic word list of MB mebibytes: a word, a tab and its English word on each line.
std::string ArabicWordList(int64_t MB) {
    static const char* const arabic[] = {"\u0643\u062a\u0627\u0628", "\u0628\u064a\u062a", "\u0645\u0627\u0621",
                                         "\u0634\u0645\u0633", "\u0642\u0644\u0645", "\u0628\u0627\u0628",
                                         "\u0648\u0644\u062f", "\u0633\u0645\u0627\u0621"};
    static const char* const english[] = {"book", "house", "water", "sun", "pen", "door", "boy", "sky"};
    const size_t bytes = size_t(MB) << 20;
    std::string s;
    s.reserve(bytes + 64);
    for (uint32_t i = 0; s.size() < bytes; ++i) {
        s += arabic[i % 8];
        s += arabic[(i / 8) % 8];
        s += '\t';
        s += english[i % 8];
        s += english[(i / 8) % 8];
        s += '\n';
    }
    return s;
}

// The text of the kind Kind (0 short prose, 1 long prose, 2 Arabic prose, 3 Hebrew subtitles,
// 4 an Arabic word list) and MB mebibytes, in a file of the benchmark's folder.
std::string KindFile(int64_t Kind, int64_t MB) {
    switch (Kind) {
        case 0: return TextFile(MB, 38);
        case 1: return TextFile(MB, 530);
        case 2: return TextFile(MB, 530, true);
        default: break;
    }
    const fs::path file = BenchDir() / ((Kind == 3 ? "subtitles_" : "wordlist_") + std::to_string(MB) + ".txt");
    if (!fs::exists(file)) std::ofstream(file, std::ios::binary) << (Kind == 3 ? HebrewSubtitles(MB) : ArabicWordList(MB));
    return file.string();
}

const char* KindName(int64_t Kind) {
    static const char* const names[] = {"short prose", "long prose", "Arabic prose", "Hebrew subtitles",
                                        "Arabic word list"};
    return names[std::clamp<int64_t>(Kind, 0, 4)];
}

// The steps of the probe Probe on the text of the row, as counters.
void MemoOperations(benchmark::State& State, const char* Probe) {
    const std::string file = KindFile(State.range(0), State.range(1));
    static const char* const firsts[] = {"", "text", "copy"};
    const char* first = firsts[std::clamp<int64_t>(State.range(2), 0, 2)];
    State.SetLabel(std::string(KindName(State.range(0))) + (*first ? std::string(", ") + first + " first" : ""));
    for (auto _ : State) {
        const TCommandRun run = RunJudgeArgv({Probe, file, first});
        if (!run.Ok()) {
            State.SkipWithError(("the probe failed: " + run.Describe()).c_str());
            return;
        }
        std::istringstream out(run.Out);
        std::string name;
        while (out >> name) {
            if (name == "peak_as_mb" || name == "peak_rss_mb" || name == "lines" || name == "lines_after_undo" ||
                name == "messages") {
                double value = 0;
                out >> value;
                State.counters[name] = value;
                continue;
            }
            std::string cpuKey, wallKey;
            double cpu = 0, wall = 0;
            out >> cpuKey >> cpu >> wallKey >> wall;
            State.counters[name + "_s"] = wall;
            State.counters[name + "_cpu_s"] = cpu;
        }
    }
}

void BM_MemoOperations(benchmark::State& State) { MemoOperations(State, LEXAVO_MEMO_OPS_PROBE); }

void BM_Earlier_MemoOperations(benchmark::State& State) {
    if (const char* probe = EarlierProbe(State, "LEXAVO_MEMO_EARLIER_PROBE")) MemoOperations(State, probe);
}

// The main window shown on the counter's tab, with its own settings folders; messages
// are collected, the file to open is given.
struct TLoadWindow {
    TProgramFolders Folders{"lexavo_load_bench"};
    std::unique_ptr<Tprog> W = std::make_unique<Tprog>();
    std::vector<std::string> Messages;
    explicit TLoadWindow(const std::string& File) {
        W->OnShowMessage = [this](const std::string&, const std::string& T, bool) { Messages.push_back(T); };
        W->OnAskOpenFileName = [File](const std::string&, const std::string&) { return File; };
        W->resize(900, 700);
        W->show();
        W->pc->setCurrentWidget(W->tab_counter);
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    int64_t LaidOut() const {
        auto* layout = qobject_cast<TMemoDocumentLayout*>(W->m_counter_in->document()->documentLayout());
        return layout ? layout->LaidOutBlocks() : -1;
    }
};

void BM_ReadTextFile(benchmark::State& State) {
    const std::string file = TextFile(State.range(0), State.range(1), State.range(2) != 0);
    size_t size = 0;
    for (auto _ : State) {
        const std::string text = ReadTextFile(file);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations() * size));
}

void BM_Load(benchmark::State& State) {
    const std::string file = TextFile(State.range(0), State.range(1), State.range(2) != 0);
    TLoadWindow win(file);
    int blocks = 0;
    size_t lines = 0;
    for (auto _ : State) {
        win.W->Action("m_load_general")->trigger();
        TLoadWindow::Settle();
        State.PauseTiming();
        blocks = win.W->m_counter_in->document()->blockCount();
        lines = win.W->m_counter_in->Lines().size();
        State.counters["laid_out_blocks"] = double(win.LaidOut());
        win.W->m_counter_in->Clear();
        TLoadWindow::Settle();
        State.ResumeTiming();
    }
    if (!win.Messages.empty()) State.SkipWithError(win.Messages.front().c_str());
    State.counters["lines"] = double(lines);
    State.counters["blocks"] = double(blocks);
    State.SetBytesProcessed(int64_t(State.iterations() * fs::file_size(file)));
}

void BM_ResizeAndSwitchTabs(benchmark::State& State) {
    const std::string file = TextFile(State.range(0), State.range(1));
    TLoadWindow win(file);
    win.W->Action("m_load_general")->trigger();
    TLoadWindow::Settle();
    for (auto _ : State) {
        const int64_t before = win.LaidOut();
        for (const QSize s : {QSize(700, 600), QSize(1000, 750), QSize(900, 700)}) {
            win.W->resize(s);
            TLoadWindow::Settle();
        }
        win.W->pc->setCurrentWidget(win.W->tab_creator);
        TLoadWindow::Settle();
        win.W->pc->setCurrentWidget(win.W->tab_counter);
        TLoadWindow::Settle();
        State.counters["laid_out_blocks"] = double(win.LaidOut() - before);
    }
    State.counters["lines"] = double(win.W->m_counter_in->Lines().size());
}

// A value in kB of /proc/self/status.
int64_t StatusKB(const char* Key) { return ProcStatusKB(Key); }

// The child of the memory rows: loads File into the shown window, resizes it and counts
// the text (by CountType of the settings, or as they are for "default"), then
// writes the address space and the resident memory it took at the peak above what the
// shown window held, the memo's estimate for the text, and the address space at the peak
// of the load alone, all in bytes; then the result table's size, its estimate and the
// address space that setting it into the result box anew and laying it out took.
int LoadAndCountChild(const std::string& File, const std::string& Out, const std::string& CountType) {
    TLoadWindow win(File);
    if (CountType != "default") {
        TSettingsItem* type = win.W->SP->SettingsObj->Item(33);
        type->ValueInt = std::atoi(CountType.c_str());
        type->ValueText = CountType;
    }
    // The peaks from here on: the kernel's counters start again at what is held now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t sizeKB = StatusKB("VmSize"), rssKB = StatusKB("VmRSS");
    win.W->Action("m_load_general")->trigger();
    TLoadWindow::Settle();
    const bool loaded = win.W->m_counter_in->document()->blockCount() > 1;
    for (const QSize s : {QSize(700, 600), QSize(1000, 750), QSize(900, 700)}) {
        win.W->resize(s);
        TLoadWindow::Settle();
    }
    const int64_t loadAS = (StatusKB("VmPeak") - sizeKB) << 10;
    win.W->bt_count->click();
    TLoadWindow::Settle();
    const int64_t peakAS = (StatusKB("VmPeak") - sizeKB) << 10, peakRSS = (StatusKB("VmHWM") - rssKB) << 10;
    const size_t messages = win.Messages.size();
    win.W->m_counter_in->Clear();
    const std::string table = win.W->m_counter_out->Text();
    const int rows = win.W->m_counter_out->LineCount();
    win.W->m_counter_out->Clear();
    TLoadWindow::Settle();
    const int64_t tableEstimate = TAdvancedMemo::MemoryNeeded(table, true);
    int64_t tableNeed = 0;
    {
        const TAddressSpaceWatch watch;
        win.W->m_counter_out->SetText(table);
        TLoadWindow::Settle();
        QScrollBar* bar = win.W->m_counter_out->verticalScrollBar();
        bar->setValue(bar->maximum());
        TLoadWindow::Settle();
        tableNeed = watch.Peak();
    }
    const int64_t estimate = TAdvancedMemo::MemoryNeeded(ReadTextFile(File));
    std::ofstream(Out) << peakAS << ' ' << peakRSS << ' ' << estimate << ' ' << loaded << ' ' << rows << ' ' << messages
                       << ' ' << loadAS << ' ' << table.size() << ' ' << tableEstimate << ' ' << tableNeed;
    return loaded && messages == 0 ? 0 : 1;
}

void LoadAndCountMemory(benchmark::State& State, const std::string& File, const std::string& CountType) {
    if (File.empty()) {
        State.SkipWithError("the text could not be made");
        return;
    }
    const std::string& file = File;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string out = (BenchDir() / "memory.txt").string();
    for (auto _ : State) {
        TChildProcess child({self, "--load-count-child", file, out, CountType});
        if (!child.Started()) {
            State.SkipWithError("cannot start the loading process");
            return;
        }
        child.CloseInput();
        const int exitCode = child.Wait();
        double peakAS = 0, peakRSS = 0, estimate = 0, loaded = 0, rows = 0, messages = 0, loadAS = 0, tableBytes = 0,
               tableEstimate = 0, tableNeed = 0;
        std::ifstream(out) >> peakAS >> peakRSS >> estimate >> loaded >> rows >> messages >> loadAS >> tableBytes >>
            tableEstimate >> tableNeed;
        if (exitCode != 0 || peakAS <= 0) {
            State.SkipWithError("the loading process failed");
            return;
        }
        State.counters["peak_as_MB"] = peakAS / double(1 << 20);
        State.counters["peak_rss_MB"] = peakRSS / double(1 << 20);
        State.counters["load_as_MB"] = loadAS / double(1 << 20);
        State.counters["estimate_MB"] = estimate / double(1 << 20);
        // The memo checks its estimate once the text is read: beside what the text itself holds.
        const double need = peakAS - double(fs::file_size(file));
        State.counters["need_MB"] = need / double(1 << 20);
        State.counters["est_per_need"] = estimate / need;
        State.counters["table_rows"] = rows;
        State.counters["table_MB"] = tableBytes / double(1 << 20);
        State.counters["table_estimate_MB"] = tableEstimate / double(1 << 20);
        State.counters["table_need_MB"] = tableNeed / double(1 << 20);
        State.counters["table_est_per_need"] = tableNeed > 0 ? tableEstimate / tableNeed : 0;
    }
}

void BM_LoadAndCountMemory(benchmark::State& State) {
    LoadAndCountMemory(State, TextFile(State.range(0), State.range(1)), "default");
}

void BM_LoadAndCountWordsMemory(benchmark::State& State) {
    LoadAndCountMemory(State, WordsFile(State.range(0), State.range(1)), std::to_string(State.range(2)));
    State.SetLabel(State.range(2) == 0 ? "words" : "letters");
}

std::vector<int64_t> Sizes() {
    std::vector<int64_t> out;
    const char* e = std::getenv("LEXAVO_BENCH_SIZES");
    const std::string s = e ? e : "10,50,100";
    for (size_t p = 0; p < s.size();) {
        size_t q = s.find(',', p);
        if (q == std::string::npos) q = s.size();
        if (const int v = std::atoi(s.substr(p, q - p).c_str()); v > 0) out.push_back(v);
        p = q + 1;
    }
    return out;
}

void Register() {
    // Short lines of documentation prose (about 2.7 million lines in 100 MiB) and long
    // lines of western prose (about 200,000).
    const std::vector<int64_t> lineBytes = {38, 530};
    const std::vector<int64_t> sizes = Sizes();
    auto add = [&](const char* Name, void (*F)(benchmark::State&), bool Manual) {
        auto* b = benchmark::RegisterBenchmark(Name, F)->Unit(benchmark::kMillisecond)->Iterations(1);
        if (Manual) b->UseRealTime();
        else b->MeasureProcessCPUTime();
        for (const int64_t mb : sizes)
            for (const int64_t line : lineBytes) b->Args({mb, line});
    };
    // Reading and loading each text one after the other, so that the two see the same load
    // of the machine; the texts in Latin letters, then in Arabic ones.
    for (const int64_t arabic : {0, 1}) {
        for (const int64_t mb : sizes) {
            for (const int64_t line : lineBytes) {
                using TRow = std::pair<const char*, void (*)(benchmark::State&)>;
                for (const auto& [name, f] : {TRow{"BM_ReadTextFile", BM_ReadTextFile}, TRow{"BM_Load", BM_Load}})
                    benchmark::RegisterBenchmark(name, f)
                        ->Args({mb, line, arabic})
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(1)
                        ->MeasureProcessCPUTime();
            }
        }
    }
    // Ours and the earlier version's on each text, one after the other; the subtitles also with
    // the text handed out first.
    const std::pair<int64_t, int64_t> kindsAndFirsts[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {3, 1}, {3, 2}};
    for (const auto& [kind, first] : kindsAndFirsts)
        for (const int64_t mb : sizes)
            for (const auto f : {BM_MemoOperations, BM_Earlier_MemoOperations})
                benchmark::RegisterBenchmark(f == BM_MemoOperations ? "BM_MemoOperations" : "BM_Earlier_MemoOperations", f)
                    ->Args({kind, mb, first})
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->UseRealTime();
    add("BM_ResizeAndSwitchTabs", BM_ResizeAndSwitchTabs, false);
    add("BM_LoadAndCountMemory", BM_LoadAndCountMemory, true);
    auto* words = benchmark::RegisterBenchmark("BM_LoadAndCountWordsMemory", BM_LoadAndCountWordsMemory)
                      ->Unit(benchmark::kMillisecond)
                      ->Iterations(1)
                      ->UseRealTime();
    for (const int64_t mb : sizes)
        for (const int64_t line : lineBytes)
            for (const int64_t type : {0, 1}) words->Args({mb, line, type});
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    // The memory child runs as under a limit of its address space (one that never binds), so
    // that its threads share the allocator's arenas as the program's do under any limit: the
    // address space it takes at its peak is then what such a limit must leave it.
    const bool memoryChild = argc == 5 && std::strcmp(argv[1], "--load-count-child") == 0;
    if (memoryChild) {
        const rlimit lim{rlim_t(1) << 42, rlim_t(1) << 42};
        ::setrlimit(RLIMIT_AS, &lim);
    }
    TQNLApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (memoryChild) return LoadAndCountChild(argv[2], argv[3], argv[4]);
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
    return 0;
}
