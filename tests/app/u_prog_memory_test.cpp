// The main window when memory runs out: a large text is loaded into the counter's input
// and the window is resized, in a child process whose address space is limited, so that
// the layout of the text runs out of memory. The program must live on, say so, and keep
// the text. The outer test starts this test binary again under the limit; the inner test
// does the work there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTextBlock>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "AdvancedMemo.h"
#include "CpuBudget.h"
#include "QNLProgObj.h"
#include "SelfExe.h"
#include "u_prog.h"

namespace fs = std::filesystem;

namespace {

// Size of the process's address space in bytes.
uint64_t AddressSpaceBytes() {
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace

TEST(OutOfMemory, InnerLoadAndResize) {
    const char* limitText = std::getenv("LEXAVO_MEMORY_CHILD");
    if (!limitText) GTEST_SKIP() << "runs only in the child process";
    const fs::path root = fs::temp_directory_path() / ("lexavo_memory_" + std::to_string(::getpid()));
    fs::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    SetProgramFolderOverride((root / "prog").string());
    // A text of short lines, the kind whose layout needs the most memory per byte.
    const int64_t textBytes = std::atoll(limitText) << 20;
    const fs::path file = root / "large.txt";
    int64_t lines = 0;
    {
        std::ofstream out(file, std::ios::binary);
        std::string chunk;
        const char* lineText = std::getenv("LEXAVO_MEMORY_LINE");
        for (int i = 0; i < 4096; ++i) chunk += std::string(lineText ? lineText : "ab cd") + "\n";
        for (int64_t n = 0; n < textBytes; n += int64_t(chunk.size())) {
            out << chunk;
            lines += 4096;
        }
    }
    {
        std::vector<std::tuple<std::string, std::string, bool>> messages;
        auto w = std::make_unique<Tprog>();
        w->OnShowMessage = [&](const std::string& c, const std::string& t, bool e) { messages.emplace_back(c, t, e); };
        w->resize(900, 700);
        w->show();
        w->pc->setCurrentWidget(w->tab_counter);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // The address space from here on is what the load and the layout may use.
        const uint64_t budget = uint64_t(std::atoll(std::getenv("LEXAVO_MEMORY_BUDGET_MB"))) << 20;
        std::cout << "start: address space " << (AddressSpaceBytes() >> 20) << " MB" << std::endl;
        rlimit lim{AddressSpaceBytes() + budget, AddressSpaceBytes() + budget};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &lim), 0);

        w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return file.string(); };
        w->Action("m_load_general")->trigger();
        const int blocks = w->m_counter_in->document()->blockCount();
        const bool loaded = blocks == lines + 1;
        std::cout << "loaded: " << loaded << " blocks " << blocks << " messages " << messages.size() << " address space "
                  << (AddressSpaceBytes() >> 20) << " MB" << std::endl;
        EXPECT_TRUE(loaded || blocks == 1) << "the text is loaded whole or not at all";
        // The next resizes lay the text out anew, at other widths.
        for (const QSize s : {QSize(700, 600), QSize(1000, 750), QSize(640, 500)}) {
            w->resize(s);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
        }
        std::cout << "resized: messages " << messages.size() << " address space " << (AddressSpaceBytes() >> 20) << " MB"
                  << std::endl;
        if (std::atoi(std::getenv("LEXAVO_MEMORY_EXPECT_REFUSAL")) != 0) {
            EXPECT_FALSE(messages.empty()) << "running out of memory is reported";
            EXPECT_EQ(blocks, 1) << "a text that cannot be laid out is refused before it is loaded";
        } else {
            EXPECT_TRUE(messages.empty()) << "a text that fits is not refused";
            EXPECT_TRUE(loaded);
        }
        for (const auto& [caption, text, isError] : messages) {
            EXPECT_TRUE(isError);
            std::cout << "message: " << caption << ": " << text << std::endl;
        }
        EXPECT_EQ(w->m_counter_in->document()->blockCount(), blocks) << "the text stays as it was";
        rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &unlimited);
    }
    SetProgramFolderOverride("");
    fs::remove_all(root);
    std::cout << "LEXAVO-MEMORY-CHILD-DONE" << std::endl;
}

TEST(OutOfMemory, LoadingAndLayoutThatRunOutOfMemoryLeaveTheProgramRunning) {
    if (std::getenv("LEXAVO_MEMORY_CHILD")) GTEST_SKIP() << "inner run";
    // A text of 4 MB in 700,000 lines: with 300 MB of address space for it the text would
    // load but its layout would run out of memory at the next resize, so it is refused;
    // with 1000 MB it loads and is laid out.
    for (const auto& [budget, refused] : {std::pair{300, 1}, std::pair{1000, 0}}) {
        const std::string cmd = "env LEXAVO_MEMORY_CHILD=4 LEXAVO_MEMORY_BUDGET_MB=" + std::to_string(budget) +
                                " LEXAVO_MEMORY_EXPECT_REFUSAL=" + std::to_string(refused) +
                                " QT_QPA_PLATFORM=offscreen '" + SelfExe() +
                                "' --gtest_filter=OutOfMemory.InnerLoadAndResize 2>&1";
        // A budget of CPU time, not of time on the clock: a busy machine only makes it wait.
        const TChildRun run = RunWithCpuBudget(cmd, 300);
        const std::string& out = run.Output;
        EXPECT_TRUE(run.Exited(0)) << run.Describe() << "\n" << out;
        EXPECT_NE(out.find("LEXAVO-MEMORY-CHILD-DONE"), std::string::npos) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    }
}

namespace {

// An object whose handlers fail: a user event runs out of memory, the next one throws
// another error.
class TFailingHandler : public QObject {
public:
    bool event(QEvent* E) override {
        if (E->type() == QEvent::User) throw std::bad_alloc();
        if (E->type() == QEvent::Type(QEvent::User + 1)) throw std::runtime_error("the handler broke");
        return QObject::event(E);
    }
};

}  // namespace

// An exception that leaves an event handler stops that handler only: the program's
// application object catches it, and the main window reports it once the event loop is
// free again.
TEST(OutOfMemory, HandlerFailuresAreReportedAndTheProgramGoesOn) {
    if (std::getenv("LEXAVO_MEMORY_CHILD")) GTEST_SKIP() << "inner run";
    const fs::path root = fs::temp_directory_path() / ("lexavo_handler_" + std::to_string(::getpid()));
    fs::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    SetProgramFolderOverride((root / "prog").string());
    {
        std::vector<std::tuple<std::string, std::string, bool>> messages;
        auto w = std::make_unique<Tprog>();
        w->OnShowMessage = [&](const std::string& c, const std::string& t, bool e) { messages.emplace_back(c, t, e); };
        TFailingHandler failing;
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QApplication::processEvents();
        QApplication::processEvents();
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::Type(QEvent::User + 1)));
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(std::get<1>(messages[0]), Tprog::OutOfMemoryText);
        EXPECT_EQ(std::get<1>(messages[1]), "the handler broke");
        EXPECT_TRUE(std::get<2>(messages[0]));
    }
    SetProgramFolderOverride("");
    fs::remove_all(root);
}
