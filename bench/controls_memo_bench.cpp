// Loading a large text into the memo against a plain QPlainTextEdit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include "AdvancedMemo.h"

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

const std::string& Text10MB() {
    static const std::string t = MakeText(10u << 20);
    return t;
}

void BM_AdvancedMemo_SetText(benchmark::State& state) {
    for (auto _ : state) {
        TAdvancedMemo m;
        m.SetText(Text10MB());
        benchmark::DoNotOptimize(m.document()->blockCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text10MB().size()));
}
BENCHMARK(BM_AdvancedMemo_SetText)->Unit(benchmark::kMillisecond);

void BM_PlainTextEdit_SetPlainText(benchmark::State& state) {
    const QString q = QString::fromStdString(Text10MB());
    for (auto _ : state) {
        QPlainTextEdit m;
        m.setPlainText(q);
        benchmark::DoNotOptimize(m.document()->blockCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text10MB().size()));
}
BENCHMARK(BM_PlainTextEdit_SetPlainText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
