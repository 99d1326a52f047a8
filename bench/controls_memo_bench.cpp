// Loading a large text into the memo against a plain QPlainTextEdit, and the memo's text
// handed out and taken in against the conversions it used before.
//
// BM_AdvancedMemo_SelectAllCopy against BM_AdvancedMemo_SelectAllCopyByFromDocument: the
// whole text of a memo (Arg MiB in lines of 40 bytes) selected and copied in a process of its
// own, with the CPU time and the address space at the peak that the two steps took. Where the
// clipboard has a selection of the display (run with QT_QPA_PLATFORM=xcb in an X server, as
// under xvfb-run), Select All makes the selection the display's selection first, as the
// editor does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "AddressSpaceWatch.h"
#include "AdvancedMemo.h"
#include "BenchPeerRun.h"
#include "BenchResultTable.h"
#include "CpuTime.h"
#include "MemoEarlierConversions.h"
#include "RunCommand.h"
#include "bench_corpus.h"

extern char** environ;

namespace {

std::string MakeText(size_t bytes) {
    std::string s;
    s.reserve(bytes + 64);
    size_t n = 0;
    while (s.size() < bytes) {
        s += "Zeile ";
        s += std::to_string(n++);
        s += " mit etwas Text äöü und noch mehr Wörtern\r\n";
    }
    return s;
}

const std::string& TextMB(int64_t MB) {
    static std::map<int64_t, std::string> texts;
    std::string& t = texts[MB];
    if (t.empty()) t = MakeText(size_t(MB) << 20);
    return t;
}

// A text of MB mebibytes in Arabic letters, in lines of about 40 bytes (bench_corpus.h).
const std::string& ArabicMB(int64_t MB) {
    static std::map<int64_t, std::string> texts;
    std::string& t = texts[MB];
    if (t.empty()) t = benchcorpus::ArabicText(MB, 40);
    return t;
}

// Resident memory of the process in bytes (current, not peak).
int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * int64_t(::sysconf(_SC_PAGESIZE));
}

// The memory a loaded memo holds, as a multiple of the text's size.
void ReportMemory(benchmark::State& state, int64_t Before, size_t TextBytes) {
    state.counters["mem_MB"] = double(ResidentBytes() - Before) / double(1 << 20);
    state.counters["mem_x_text"] = double(ResidentBytes() - Before) / double(TextBytes);
}

// Arg(1) 1: the text in Arabic letters.
void BM_AdvancedMemo_SetText(benchmark::State& state) {
    const std::string& text = state.range(1) ? ArabicMB(state.range(0)) : TextMB(state.range(0));
    for (auto _ : state) {
        const int64_t before = ResidentBytes();
        TAdvancedMemo m;
        m.SetText(text);
        benchmark::DoNotOptimize(m.document()->blockCount());
        state.PauseTiming();
        ReportMemory(state, before, text.size());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_AdvancedMemo_SetText)
    ->Args({10, 0})
    ->Args({50, 0})
    ->Args({10, 1})
    ->Args({50, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The peer gets the text as the memo does: UTF-8 bytes, converted inside the timing.
void BM_PlainTextEdit_SetPlainText(benchmark::State& state) {
    const std::string& text = TextMB(state.range(0));
    for (auto _ : state) {
        const int64_t before = ResidentBytes();
        QPlainTextEdit m;
        m.setPlainText(QString::fromStdString(text));
        benchmark::DoNotOptimize(m.document()->blockCount());
        state.PauseTiming();
        ReportMemory(state, before, text.size());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PlainTextEdit_SetPlainText)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

// Laying out every line of a wrapped text in a shown memo, against the plain editor in the
// same wrap mode: lines with leading blanks, words longer than a line and ordinary words.
std::string WrapText(size_t bytes) {
    std::string s;
    size_t n = 0;
    while (s.size() < bytes) {
        s += std::string(n % 7 == 0 ? 30 : 0, ' ') + "Preamble " + std::to_string(n) +
             " of a paragraph with some words, then a long one " + std::string(n % 5 == 0 ? 120 : 8, 'w') +
             " and more words to fill a few lines of the memo\n";
        ++n;
    }
    return s;
}

template <class TEdit>
void LayOutAll(benchmark::State& state) {
    const QString text = QString::fromStdString(WrapText(size_t(state.range(0)) << 20));
    TEdit m;
    m.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m.resize(500, 400);
    m.show();
    int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.setPlainText(text);
        QApplication::processEvents();
        state.ResumeTiming();
        QAbstractTextDocumentLayout* layout = m.document()->documentLayout();
        for (QTextBlock b = m.document()->firstBlock(); b.isValid(); b = b.next()) layout->blockBoundingRect(b);
        lines = m.document()->lineCount();
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_AdvancedMemo_WrapLayout(benchmark::State& state) { LayOutAll<TAdvancedMemo>(state); }
void BM_PlainTextEdit_WrapLayout(benchmark::State& state) { LayOutAll<QPlainTextEdit>(state); }
BENCHMARK(BM_AdvancedMemo_WrapLayout)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextEdit_WrapLayout)->Arg(2)->Unit(benchmark::kMillisecond);

// One line of "abcdefghij" repeated, without a blank (a word far longer than the memo is
// wide), against the same line with a blank in place of every tenth letter: loading it into
// a shown memo and painting it, as the counter's input does when such a file is loaded.
void BM_AdvancedMemo_LongLineLoadAndPaint(benchmark::State& state) {
    const bool blanks = state.range(1) != 0;
    std::string text;
    text.reserve(size_t(state.range(0)));
    while (text.size() < size_t(state.range(0))) text += blanks ? "abcdefghi " : "abcdefghij";
    TAdvancedMemo m;
    m.resize(800, 600);
    m.show();
    QApplication::processEvents();
    for (auto _ : state) {
        m.SetText(text);
        m.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["lines"] = double(m.document()->lineCount());
        m.Clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(blanks ? "with blanks" : "no blank");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_AdvancedMemo_LongLineLoadAndPaint)
    ->Args({1 << 20, 1})
    ->Args({1 << 20, 0})
    ->Args({2 << 20, 1})
    ->Args({2 << 20, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The counter's result table of a million rows, half of them Arabic words, loaded into a
// shown result box and painted at its start and at its end: with the table layout (rows
// with right-to-left text laid out cell by cell) against the plain-text layout.
std::string ResultTable(int64_t Rows) { return BenchResultTable(Rows); }

// A result box as the counter's: no wrapping, the table layout on or off, shown.
void SetUpResultBox(TAdvancedMemo& m, bool table) {
    m.setLineWrapMode(QPlainTextEdit::NoWrap);
    m.SetTableLayout(table);
    m.resize(600, 800);
    m.show();
}

void BM_ResultBox_LoadAndPaintTable(benchmark::State& state) {
    static const std::string text = ResultTable(1000000);
    const bool table = state.range(0) != 0;
    TAdvancedMemo m;
    SetUpResultBox(m, table);
    QApplication::processEvents();
    for (auto _ : state) {
        m.SetText(text);
        m.repaint();
        m.verticalScrollBar()->setValue(m.verticalScrollBar()->maximum());
        m.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        m.Clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(table ? "table layout" : "plain-text layout");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ResultBox_LoadAndPaintTable)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// Paging through the loaded table: every page laid out and painted anew.
void BM_ResultBox_PageThroughTable(benchmark::State& state) {
    static const std::string text = ResultTable(1000000);
    const bool table = state.range(0) != 0;
    TAdvancedMemo m;
    SetUpResultBox(m, table);
    m.SetText(text);
    QApplication::processEvents();
    QScrollBar* bar = m.verticalScrollBar();
    int page = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i, ++page) {
            bar->setValue(int((int64_t(page) * 9973 * bar->pageStep()) % std::max(1, bar->maximum())));
            m.viewport()->repaint();
        }
    }
    state.SetLabel(table ? "table layout" : "plain-text layout");
    state.counters["pages"] = benchmark::Counter(double(page), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResultBox_PageThroughTable)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);


// A table row whose first cell is one long line of Arabic: prose (Arg 0, about one
// character in twenty of a lam-alef) or nothing but lam-alef pairs (Arg 1), Arg(1) kilobytes
// of it, set into a shown result box and laid out again at another width. Every ligature
// draws two characters as one glyph, so the cell's line cannot be given its character count.
std::string ArabicRow(bool Pairs, int64_t Bytes) {
    static const char* const prose =
        "\u0642\u0627\u0644 \u0627\u0644\u0631\u062c\u0644 \u0644\u0627 \u0623\u0639\u0631\u0641 "
        "\u0645\u062a\u0649 \u064a\u0639\u0648\u062f \u0627\u0644\u0623\u0637\u0641\u0627\u0644 "
        "\u0645\u0646 \u0627\u0644\u0645\u062f\u0631\u0633\u0629 \u0641\u064a \u0627\u0644\u0645\u0633\u0627\u0621 ";
    const std::string unit = Pairs ? "\u0644\u0627" : prose;
    std::string s;
    while (int64_t(s.size() + unit.size()) <= Bytes) s += unit;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s + "  7   100.00%";
}

// CPU seconds of the calling thread.
double ThreadCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_ResultBox_ArabicLineAsOneCell(benchmark::State& state) {
    const std::string text = ArabicRow(state.range(0) != 0, state.range(1) << 10);
    TAdvancedMemo m;
    SetUpResultBox(m, true);
    QApplication::processEvents();
    double set = 0, resize = 0;
    for (auto _ : state) {
        double t0 = ThreadCpu();
        m.SetText(text);
        m.repaint();
        set += ThreadCpu() - t0;
        t0 = ThreadCpu();
        m.resize(m.width() == 600 ? 640 : 600, 800);
        m.repaint();
        resize += ThreadCpu() - t0;
        state.PauseTiming();
        m.Clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "lam-alef pairs" : "prose");
    state.counters["set_cpu_s"] = set / double(state.iterations());
    state.counters["resize_cpu_s"] = resize / double(state.iterations());
}
BENCHMARK(BM_ResultBox_ArabicLineAsOneCell)
    ->Args({0, 32})
    ->Args({0, 128})
    ->Args({1, 16})
    ->Args({1, 64})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The memo's text handed out (Text) and taken in (SetText) against the conversions they
// replaced, side by side on the same memo: the old ones let the string class replace
// every line break (in batches of hits, each moving the rest of the text, so that their
// cost grows with the length times the number of lines). Lines of 40 bytes of prose with a
// letter outside ASCII now and then, as File > Load fills the counter's input.
std::string FortyByteLines(int64_t MB) {
    static const char* const words[] = {"the", "counter", "reads", "every", "line", "of", "text", "Wörter",
                                        "and", "counts", "its", "letters", "café", "in", "one", "pass"};
    std::string s;
    const size_t bytes = size_t(MB) << 20;
    s.reserve(bytes + 64);
    size_t w = 0;
    while (s.size() < bytes) {
        std::string line;
        while (line.size() < 30) line += std::string(words[w++ % 16]) + ' ';
        line.resize(38, '.');
        // A multi-byte letter cut at the end would be no valid UTF-8: cut before it.
        while ((line.back() & 0xC0) == 0x80 || (line.back() & 0xC0) == 0xC0) line.back() = '.';
        s += line + "\r\n";
    }
    return s;
}

// The raw text alone, as the document copies it out (the first step of either conversion):
// the floor of handing out the text, and how copying that much memory grows on the machine.
enum class TTextWay { Memo, Replace, RawCopy };

// Times handing out the text of memo M the way Way asks.
void HandOutText(benchmark::State& state, const TAdvancedMemo& m, TTextWay Way) {
    size_t size = 0;
    for (auto _ : state) {
        if (Way == TTextWay::RawCopy) {
            const QString raw = m.document()->toRawText();
            size = size_t(raw.size());
            benchmark::DoNotOptimize(raw.constData());
            continue;
        }
        const std::string t = Way == TTextWay::Replace ? TextByReplace(m) : m.Text();
        size = t.size();
        benchmark::DoNotOptimize(t.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void MemoText(benchmark::State& state, TTextWay Way) {
    TAdvancedMemo m;
    {
        const std::string text = FortyByteLines(state.range(0));
        m.SetText(text);
        state.SetBytesProcessed(int64_t(text.size()));
    }
    HandOutText(state, m, Way);
    state.counters["lines"] = double(m.LineCount());
}
void BM_AdvancedMemo_Text(benchmark::State& state) { MemoText(state, TTextWay::Memo); }
void BM_AdvancedMemo_TextByReplace(benchmark::State& state) { MemoText(state, TTextWay::Replace); }
void BM_AdvancedMemo_RawTextCopy(benchmark::State& state) { MemoText(state, TTextWay::RawCopy); }
// With --benchmark_repetitions the cheapest run of each is given too ("min"): on a loaded
// machine the least disturbed one.
double MinOf(const std::vector<double>& V) { return V.empty() ? 0 : *std::min_element(V.begin(), V.end()); }
// 25, 50 and 100 MB, once each.
void TextSizes(benchmark::internal::Benchmark* B) {
    B->Arg(25)->Arg(50)->Arg(100)->Iterations(1)->ComputeStatistics("min", MinOf)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_AdvancedMemo_Text)->Apply(TextSizes);
BENCHMARK(BM_AdvancedMemo_RawTextCopy)->Apply(TextSizes);
BENCHMARK(BM_AdvancedMemo_TextByReplace)->Apply(TextSizes);

// The counter's result table of a large vocabulary (Arg megabytes, about 34 bytes a row)
// set into a shown result box, with the conversion of SetText and with the old one: 7 and
// 28 MB, four times as much. Most of the time goes to the text document, which makes a
// block of each row.
void ResultBoxSetText(benchmark::State& state, bool Old) {
    const std::string text = ResultTable((state.range(0) << 20) / 34);
    TAdvancedMemo m;
    SetUpResultBox(m, true);
    QApplication::processEvents();
    for (auto _ : state) {
        if (Old) SetTextByReplace(m, text);
        else m.SetText(text);
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["rows"] = double(m.LineCount());
        state.counters["blocks"] = double(m.document()->blockCount());
        m.Clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_ResultBox_SetText(benchmark::State& state) { ResultBoxSetText(state, false); }
void BM_ResultBox_SetTextByReplace(benchmark::State& state) { ResultBoxSetText(state, true); }
BENCHMARK(BM_ResultBox_SetText)
    ->Arg(7)
    ->Arg(28)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultBox_SetTextByReplace)
    ->Arg(7)
    ->Arg(28)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf)
    ->Unit(benchmark::kMillisecond);

// The same table set into a result box in a process of its own (bench/peers/result_box_probe.cpp,
// the least CPU of three settings), and the same probe built against another version's
// libraries beside it, which LEXAVO_RESULT_BOX_EARLIER_PROBE names.
void ResultBoxSetTextProbe(benchmark::State& state, const char* Probe) {
    for (auto _ : state) {
        const TCommandRun run = RunJudgeArgv({Probe, std::to_string(state.range(0)), "3"});
        if (!run.Ok()) {
            state.SkipWithError(("the probe failed: " + run.Describe()).c_str());
            return;
        }
        std::istringstream out(run.Out);
        std::string key;
        double cpu = 0, rows = 0;
        out >> key >> cpu >> key >> rows;
        state.SetIterationTime(cpu);
        state.counters["cpu_s"] = cpu;
        state.counters["blocks"] = rows;
    }
}
void BM_ResultBox_SetTextProbe(benchmark::State& state) { ResultBoxSetTextProbe(state, LEXAVO_RESULT_BOX_PROBE); }
void BM_Earlier_ResultBox_SetTextProbe(benchmark::State& state) {
    if (const char* probe = EarlierProbe(state, "LEXAVO_RESULT_BOX_EARLIER_PROBE")) ResultBoxSetTextProbe(state, probe);
}
BENCHMARK(BM_ResultBox_SetTextProbe)->Arg(7)->Arg(14)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Earlier_ResultBox_SetTextProbe)->Arg(7)->Arg(14)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The result table handed out again (saved, or copied to the clipboard): a document of a
// block for each row with letters beyond Latin and one for each few rows besides, against the
// raw copy of its text that the memo made first before.
void ResultBoxText(benchmark::State& state, TTextWay Way) {
    const std::string text = ResultTable((state.range(0) << 20) / 34);
    TAdvancedMemo m;
    SetUpResultBox(m, true);
    m.SetText(text);
    QApplication::processEvents();
    HandOutText(state, m, Way);
    state.counters["blocks"] = double(m.document()->blockCount());
}
void BM_ResultBox_Text(benchmark::State& state) { ResultBoxText(state, TTextWay::Memo); }
void BM_ResultBox_RawTextCopy(benchmark::State& state) { ResultBoxText(state, TTextWay::RawCopy); }
BENCHMARK(BM_ResultBox_Text)->Arg(7)->Arg(28)->Iterations(1)->ComputeStatistics("min", MinOf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultBox_RawTextCopy)
    ->Arg(7)
    ->Arg(28)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf)
    ->Unit(benchmark::kMillisecond);

// The child of the Select All rows: a memo holding MB MiB of 40-byte lines selects all of it
// and copies it, the old way (SelectionByFromDocument) or the memo's; writes to Out the CPU
// seconds and the address space at the peak (bytes beyond what the filled memo held) the two
// steps took, and the bytes the clipboard holds.
int SelectAllCopyChild(int64_t MB, bool Old, const std::string& Out) {
    TAdvancedMemo m;
    m.SetText(FortyByteLines(MB));
    QApplication::processEvents();
    QClipboard* clipboard = QApplication::clipboard();
    const TAddressSpaceWatch watch;
    const double cpu = CpuSeconds(TCpuClock::Thread);
    if (Old) {
        m.selectAll();
        if (clipboard->supportsSelection()) clipboard->setMimeData(SelectionByFromDocument(m), QClipboard::Selection);
        clipboard->setMimeData(SelectionByFromDocument(m));
    } else {
        // Ctrl+A, as the user selects all (which, where the display has a selection, the
        // editor makes that too), then Copy.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(&m, &press);
        m.CopyToClipboard();
    }
    const double spent = CpuSeconds(TCpuClock::Thread) - cpu;
    const int64_t peak = watch.Peak();
    const QMimeData* held = clipboard->mimeData();
    std::ofstream(Out) << spent << ' ' << peak << ' '
                       << (held ? held->data(QStringLiteral("text/plain")).size() : -1);
    return 0;
}

void SelectAllCopy(benchmark::State& state, bool Old) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("lexavo_memo_bench_" + std::to_string(::getpid()) + ".txt")).string();
    for (auto _ : state) {
        TChildProcess child({self, "--select-all-copy-child", std::to_string(state.range(0)), Old ? "old" : "new", out});
        child.CloseInput();
        double cpu = 0, peak = 0, bytes = -1;
        const int exitCode = child.Wait();
        std::ifstream(out) >> cpu >> peak >> bytes;
        if (exitCode != 0 || bytes < 0) {
            state.SkipWithError("the selecting process failed");
            break;
        }
        state.SetIterationTime(cpu);
        state.counters["cpu_s"] = cpu;
        state.counters["peak_as_MB"] = peak / double(1 << 20);
        state.counters["copied_MB"] = bytes / double(1 << 20);
    }
    std::filesystem::remove(out);
}
void BM_AdvancedMemo_SelectAllCopy(benchmark::State& state) { SelectAllCopy(state, false); }
void BM_AdvancedMemo_SelectAllCopyByFromDocument(benchmark::State& state) { SelectAllCopy(state, true); }
void SelectAllSizes(benchmark::internal::Benchmark* B) {
    B->Arg(25)->Arg(50)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_AdvancedMemo_SelectAllCopy)->Apply(SelectAllSizes);
BENCHMARK(BM_AdvancedMemo_SelectAllCopyByFromDocument)->Apply(SelectAllSizes);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--select-all-copy-child") == 0)
        return SelectAllCopyChild(std::atoll(argv[2]), std::strcmp(argv[3], "old") == 0, argv[4]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
