// Loads FILE into the counter's input of the shown main window (offscreen) and works on it as
// a user does, step after step: Load, Count by letters, Count by words, Select All and Copy,
// Select All and Delete, Undo. With FIRST "text" or "copy", the first step after the load hands
// the text out: the input's text as the counter and Copy to Clipboard take it ("text_first"),
// or Select All and Copy ("select_all_copy_first"). Prints for each step "STEP cpu_s X wall_s Y" (the process's
// CPU, all threads, and the time on the clock), then "peak_as_mb" and "peak_rss_mb" (the
// address space and the resident memory the steps took at their peak above the shown
// window) and "lines N" (the lines the input held after the load, and again after the Undo,
// as "lines_after_undo"). The load benchmark (app_load_bench, BM_MemoOperations) runs it and
// the same probe built against another version's libraries, which LEXAVO_MEMO_EARLIER_PROBE
// names; from that version's source folder, e.g.:
//
//   g++ -std=c++20 -O2 -g -fPIC -o memo_ops_probe BENCH/peers/memo_ops_probe.cpp -IBENCH
//       -Isrc/app -Isrc/framework -Isrc/controls -Isrc/settingscontainers -Isrc/filelist
//       -Isrc/fileinfo -Isrc/hash -Isrc/docs -Isrc/lang -Isrc/freqtables -Isrc/base
//       -Isrc/platform -Isrc $(pkg-config --cflags Qt6Widgets) BUILD/libapp.a
//       BUILD/libsettingscontainers.a BUILD/libfilelist.a BUILD/libframework.a BUILD/libcontrols.a
//       BUILD/libplatform_gui.a BUILD/libfileinfo.a BUILD/libhash.a BUILD/libdocs.a
//       BUILD/libfreqtables.a BUILD/liblang.a BUILD/libbase.a BUILD/libplatform.a
//       $(pkg-config --libs Qt6Widgets Qt6Network Qt6DBus libzip zlib libcrypto) -lpthread
//
// (one command; BENCH: this folder's parent; BUILD: the version's build folder.)
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "AdvancedMemo.h"
#include "BenchProcessCpu.h"
#include "QNLApplication.h"
#include "QNLProgObj.h"
#include "ZelSettingsObject.h"
#include "u_prog.h"

namespace {

// A value in kB of /proc/self/status.
long long StatusKB(const char* Key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(Key);
    while (std::getline(in, line))
        if (line.compare(0, n, Key) == 0 && line.size() > n && line[n] == ':') return std::atoll(line.c_str() + n + 1);
    return -1;
}


void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Runs Work and the events it leaves, and prints its CPU and clock time.
void Step(const char* Name, const std::function<void()>& Work) {
    const double cpu = ProcessCpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    Work();
    Settle();
    std::printf("%s cpu_s %.3f wall_s %.3f\n", Name, ProcessCpuSeconds() - cpu,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    std::fflush(stdout);
}

void Keys(QWidget* To, std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys) {
    for (const auto& [key, mods] : Keys) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(To, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(To, &release);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [text|copy]\n", argv[0]);
        return 2;
    }
    const std::string first = argc > 2 ? argv[2] : "";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Under a limit of the address space that never binds, as the program runs under any
    // limit: its threads share the allocator's arenas, so that the address space it takes is
    // what such a limit must leave it.
    const rlimit lim{rlim_t(1) << 42, rlim_t(1) << 42};
    ::setrlimit(RLIMIT_AS, &lim);
    TQNLApplication app(argc, argv);
    const std::string file = argv[1];
    auto w = std::make_unique<Tprog>();
    int messages = 0;
    w->OnShowMessage = [&](const std::string&, const std::string& Text, bool) {
        ++messages;
        std::fprintf(stderr, "message: %s\n", Text.c_str());
    };
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return file; };
    w->resize(900, 700);
    w->show();
    w->pc->setCurrentWidget(w->tab_counter);
    Settle();
    TAdvancedMemo* input = w->m_counter_in;
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long sizeKB = StatusKB("VmSize"), rssKB = StatusKB("VmRSS");
    auto count = [&](int Type) {
        TSettingsItem* type = w->SP->SettingsObj->Item(33);
        type->ValueInt = Type;
        type->ValueText = std::to_string(Type);
        w->bt_count->click();
    };
    Step("load", [&] { w->Action("m_load_general")->trigger(); });
    const int lines = input->document()->blockCount();
    if (first == "text") {
        Step("text_first", [&] {
            const std::string text = input->Text();
            if (text.empty()) std::fprintf(stderr, "no text\n");
        });
    } else if (first == "copy") {
        input->setFocus();
        Step("select_all_copy_first", [&] { Keys(input, {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}}); });
    }
    Step("count_letters", [&] { count(1); });
    Step("count_words", [&] { count(0); });
    input->setFocus();
    Step("select_all_copy", [&] { Keys(input, {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}}); });
    Step("select_all_delete", [&] { Keys(input, {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Delete, Qt::NoModifier}}); });
    Step("undo", [&] { Keys(input, {{Qt::Key_Z, Qt::ControlModifier}}); });
    std::printf("peak_as_mb %.1f\npeak_rss_mb %.1f\nlines %d\nlines_after_undo %d\nmessages %d\n",
                double(StatusKB("VmPeak") - sizeKB) / 1024, double(StatusKB("VmHWM") - rssKB) / 1024, lines,
                input->document()->blockCount(), messages);
    return 0;
}
