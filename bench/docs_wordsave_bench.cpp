// Saving 10^6 created words as DOCX against writing the same words as a TXT file, the
// way the main window does both (the output handed to the document as one run of a
// paragraph per line, or the text written as it is), beside the older route of one
// paragraph entry per split line.
// Each run works in a child process, so the peak memory reported is that of the save alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ZelDocDOCX.h"
#include "ZelTextFiles.h"
#include "RunCommand.h"

namespace {

std::string MakeWords(size_t Count) {
    static const char* const kSyllables[] = {"ka", "lo", "mi", "sen", "tru", "vo", "ber", "an", "do", "ri"};
    std::string s;
    uint64_t x = 12345;
    for (size_t i = 0; i < Count; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        for (int k = 0; k < 2 + int(x >> 62); ++k) s += kSyllables[(x >> (8 * k + 8)) % 10];
        s += "\r\n";
    }
    return s;
}

const std::string& Words() {
    static const std::string w = MakeWords(1000000);
    return w;
}

struct TChildUsage {
    double PeakMB = -1;  // peak resident memory, -1 when the work failed
    double CpuMs = 0;    // processor time of all its threads (less hurt by a busy machine than wall time)
};

// Runs Work in a child; returns what the child used.
template <class F>
TChildUsage RunInChild(F Work) {
    const pid_t pid = ForkTestChild();
    if (pid == 0) {
        const bool ok = Work();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    TChildUsage r;
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    r.PeakMB = double(usage.ru_maxrss) / 1024.0;
    r.CpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return r;
}

void Report(benchmark::State& state, const TChildUsage& Usage) {
    state.counters["peak_MB"] = Usage.PeakMB;
    state.counters["cpu_ms"] = Usage.CpuMs;
    if (Usage.PeakMB < 0) state.SkipWithError("the save failed");
}

const std::string kOut = (std::filesystem::temp_directory_path() / "lexavo_wordsave_bench").string();

// The lines of the text as paragraphs, as the main window hands them to the document.
void AddLines(TDocDOCX& doc, const std::string& text) {
    TStrArray lines;
    lines.reserve(static_cast<size_t>(CountLineBreaks(text, DetectLineBreak(text))) + 1);
    ExplodeAtLineBreak(lines, text);
    doc.Page()->Contents.reserve(lines.size());
    for (std::string& line : lines) doc.Page()->AddParagraph(std::move(line), -1);
}

// The window's route: the text handed over as one run. The window hands over its own copy
// of the memo's text (which it makes for a TXT file too); here the child hands over the
// words it has in memory, as the TXT route writes them from there.
void BM_SaveWords_DOCX(benchmark::State& state) {
    (void)Words();
    for (auto _ : state)
        Report(state, RunInChild([&] {
                   TDocDOCX doc;
                   doc.Page()->AddParagraphLines(std::move(const_cast<std::string&>(Words())), -1);
                   return doc.SaveToFile(kOut + ".docx");
               }));
}
BENCHMARK(BM_SaveWords_DOCX)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One paragraph entry per split line.
void BM_SaveWords_DOCXLines(benchmark::State& state) {
    const std::string& text = Words();
    for (auto _ : state)
        Report(state, RunInChild([&] {
                   TDocDOCX doc;
                   AddLines(doc, text);
                   return doc.SaveToFile(kOut + "-lines.docx");
               }));
}
BENCHMARK(BM_SaveWords_DOCXLines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lines route without the save: the lines split and added to the document, which is
// what its writer starts from.
void BM_SaveWords_DOCXModelOnly(benchmark::State& state) {
    const std::string& text = Words();
    for (auto _ : state)
        Report(state, RunInChild([&] {
                   TDocDOCX doc;
                   AddLines(doc, text);
                   return doc.Page()->ContentCount() >= 1000000;
               }));
}
BENCHMARK(BM_SaveWords_DOCXModelOnly)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveWords_TXT(benchmark::State& state) {
    const std::string& text = Words();
    for (auto _ : state)
        Report(state, RunInChild([&] {
                   int64_t replaced = 0;
                   return WriteTextFile(text, kOut + ".txt", 65001, false, false, NoReplacement, &replaced);
               }));
}
BENCHMARK(BM_SaveWords_TXT)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The child's baseline: the words already in memory, nothing saved.
void BM_SaveWords_Nothing(benchmark::State& state) {
    (void)Words();
    for (auto _ : state) Report(state, RunInChild([] { return true; }));
}
BENCHMARK(BM_SaveWords_Nothing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
