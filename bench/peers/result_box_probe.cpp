// Sets the counter's result table of a large vocabulary (MB megabytes, about 34 bytes a row,
// as the memo benchmark's) into a shown result box, as the counter does, and prints
// "cpu_s X" (the process's CPU for setting it and the events it leaves; the least of RUNS
// runs) and "rows N": the cost against the libraries it is built with, so that the memo
// benchmark (controls_memo_bench, BM_Earlier_ResultBoxSetTextProbe) holds another version's
// cost beside ours, which LEXAVO_RESULT_BOX_EARLIER_PROBE names. The build makes it with the
// benchmarks; against another version's libraries, e.g. from that version's source folder:
//
//   g++ -std=c++20 -O2 -g -fPIC -o result_box_probe BENCH/peers/result_box_probe.cpp -IBENCH
//       -Isrc/controls -Isrc/lang -Isrc/base -Isrc/platform -Isrc $(pkg-config --cflags Qt6Widgets)
//       BUILD/libcontrols.a BUILD/libplatform_gui.a BUILD/liblang.a BUILD/libbase.a BUILD/libplatform.a
//       $(pkg-config --libs Qt6Widgets) -lpthread
//
// (one command; BENCH: this folder's parent; BUILD: the version's build folder.)
#include <QApplication>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AdvancedMemo.h"
#include "BenchProcessCpu.h"
#include "BenchResultTable.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MB [RUNS]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string text = BenchResultTable((std::atoll(argv[1]) << 20) / 34);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    TAdvancedMemo m;
    m.setLineWrapMode(QPlainTextEdit::NoWrap);
    m.SetTableLayout(true);
    m.resize(600, 800);
    m.show();
    QApplication::processEvents();
    double best = 1e9;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        const double cpu = ProcessCpuSeconds();
        m.SetText(text);
        QApplication::processEvents();
        best = std::min(best, ProcessCpuSeconds() - cpu);
        rows = m.document()->blockCount();
        m.Clear();
        QApplication::processEvents();
    }
    std::printf("cpu_s %.6f\nrows %d\n", best, rows);
    return 0;
}
