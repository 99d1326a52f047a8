// Opening the font chooser: the glyph analysis of every font (first opening in a run) against
// the analyses kept for the run (every later opening), over 500 font names, and building the
// chooser's window over the installed fonts. Peer: Qt's own font database listing the same
// families with their fixed-pitch flag.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontDatabase>
#include <QDialog>
#include <QTimer>

#include "FontListBox.h"
#include "ZelFontManager.h"
#include "ZelFontSelectDialog.h"

namespace {

std::vector<std::string> Names(int Count, int Run) {
    std::vector<std::string> v;
    for (int i = 0; i < Count; ++i) v.push_back("Bench Font " + std::to_string(Run) + "-" + std::to_string(i));
    return v;
}

// Every iteration sees names never analysed before: the first opening of a chooser.
void BM_FontManager_FirstLoad(benchmark::State& State) {
    static int run = 0;
    for (auto _ : State) {
        State.PauseTiming();
        const auto names = Names(int(State.range(0)), ++run);
        State.ResumeTiming();
        TFontManager m;
        m.LoadFontNames(names);
        benchmark::DoNotOptimize(m.FontCountVisible());
    }
}
BENCHMARK(BM_FontManager_FirstLoad)->Arg(500)->Unit(benchmark::kMillisecond);

// The same names again: every later opening in the run.
void BM_FontManager_CachedLoad(benchmark::State& State) {
    const auto names = Names(int(State.range(0)), -1);
    { TFontManager warm; warm.LoadFontNames(names); }
    for (auto _ : State) {
        TFontManager m;
        m.LoadFontNames(names);
        benchmark::DoNotOptimize(m.FontCountVisible());
    }
}
BENCHMARK(BM_FontManager_CachedLoad)->Arg(500)->Unit(benchmark::kMillisecond);

// Peer: the font database's own listing with its fixed-pitch flag, no drawing.
void BM_QFontDatabase_Families(benchmark::State& State) {
    for (auto _ : State) {
        int fixed = 0;
        for (const QString& f : QFontDatabase::families()) fixed += QFontDatabase::isFixedPitch(f) ? 1 : 0;
        benchmark::DoNotOptimize(fixed);
    }
}
BENCHMARK(BM_QFontDatabase_Families)->Unit(benchmark::kMillisecond);

// Constructing the chooser over the installed fonts, opening it and closing it at once.
void BM_FontSelectDialog_Open(benchmark::State& State) {
    for (auto _ : State) {
        TFontSelectDialog d(true);
        QTimer::singleShot(0, [&d] {
            if (d.Form()) {
                d.FontList()->RenderList();
                d.Form()->reject();
            }
        });
        benchmark::DoNotOptimize(d.Execute());
    }
}
BENCHMARK(BM_FontSelectDialog_Open)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
