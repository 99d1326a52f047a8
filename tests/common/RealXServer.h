// What the tests in a real X server (Xvfb) share: the outer test starts this test binary
// again under xvfb-run with a budget of CPU time, and the inner test there lets the X server
// and the event loop catch up between its steps.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "CpuBudget.h"
#include "RunCommand.h"
#include "SelfExe.h"

// Lets the X server and the event loop catch up for about Ms milliseconds.
inline void Settle(int Ms) {
    for (int t = 0; t < Ms; t += 10) {
        QApplication::processEvents();
        ::usleep(10 * 1000);
    }
    QApplication::processEvents();
}

// Runs the inner test Filter of this binary in a fresh X server of the given screen size
// ("1280x900x24"), the environment assignments Env set, and expects it to pass. Each of
// its processes may use CpuSeconds of CPU, however long a busy machine makes it wait.
// Label names the case in a failure.
inline void ExpectInnerRunPasses(const std::string& Env, const char* Screen, int CpuSeconds, const char* Filter,
                                 const std::string& Label) {
    const std::string cmd = "env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb " + Env + " xvfb-run -a -s '-screen 0 " +
                            Screen + "' '" + SelfExe() + "' --gtest_filter=RealXServer." + Filter + " 2>&1";
    const TChildRun run = RunWithCpuBudget(cmd, CpuSeconds);
    EXPECT_TRUE(run.Exited(0)) << Label << ": " << run.Describe() << "\n" << run.Output;
    EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Label << "\n" << run.Output;
}

// The same for an inner test that keeps screenshots when ImageMagick's import is there: the
// environment variable ShotsVar names their path without its end (folder
// xvfb_screenshots, file names starting with Label), and is empty without import.
inline void ExpectInnerRunWithShotsPasses(const char* ShotsVar, int CpuSeconds, const char* Filter,
                                          const std::string& Label) {
    const bool haveImport = RunCommand("command -v import >/dev/null 2>&1") == 0;
    const std::filesystem::path shots = std::filesystem::current_path() / "xvfb_screenshots";
    std::filesystem::create_directories(shots);
    ExpectInnerRunPasses(std::string(ShotsVar) + "='" + (haveImport ? (shots / Label).string() : std::string()) + "'",
                         "1280x900x24", CpuSeconds, Filter, Label);
}
