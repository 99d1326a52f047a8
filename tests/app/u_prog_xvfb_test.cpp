// The main window and the settings window in a real X server (Xvfb), in English and Arabic
// at scale factors 1 and 2. The outer test starts this test binary again under xvfb-run
// for each case; the inner test does the checks there and keeps a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "QNLProgObj.h"
#include "SprResGlobal.h"
#include "RunCommand.h"
#include "ZelSettingsObject.h"
#include "ZelSettingsWindow.h"
#include "u_prog.h"

namespace fs = std::filesystem;

namespace {

std::string SelfExe() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// Widgets of Root (shown ones) that lie partly outside their parent.
std::vector<std::string> ChildrenOutsideParents(QWidget* Root) {
    std::vector<std::string> bad;
    for (QWidget* c : Root->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->isWindow() || !c->parentWidget()) continue;
        QWidget* p = c->parentWidget();
        // Scroll area contents and viewport children move by design.
        if (p->objectName() == "qt_scrollarea_viewport") continue;
        const QRect r = c->geometry();
        const QRect inside(QPoint(0, 0), p->size());
        if (r.width() > 0 && r.height() > 0 && !inside.contains(r))
            bad.push_back(c->metaObject()->className() + std::string(" '") + c->objectName().toStdString() +
                          "' in '" + p->objectName().toStdString() + "' at " +
                          std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                          std::to_string(r.height()) + " of " + std::to_string(p->width()) + "x" +
                          std::to_string(p->height()));
    }
    return bad;
}

}  // namespace

TEST(RealXServer, InnerWindowsFitAndNothingIsCut) {
    const char* lang = std::getenv("LEXAVO_XVFB_LANG");
    if (!lang) GTEST_SKIP() << "runs only inside the xvfb test";
    const char* shots = std::getenv("LEXAVO_XVFB_SHOTS");
    const fs::path root = fs::temp_directory_path() / ("lexavo_xvfb_" + std::to_string(::getpid()));
    fs::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    SetProgramFolderOverride((root / "prog").string());
    {
        auto w = std::make_unique<Tprog>();
        w->OnShowMessage = [](const std::string&, const std::string&, bool) {};
        // Switch the way the language page of the settings window does, so the program's
        // own captions follow the framework's.
        const int32_t language = std::atoi(lang);
        w->SP->SettingsObj->SetLanguage(language);
        w->SP->SettingsObj->OnLanguageChange();
        EXPECT_EQ(w->Menu("m_file")->title().toStdString(), SprResString(10));
        EXPECT_EQ(w->pc->tabText(0).toStdString(), SprResString(976));
        w->show();
        for (int tab = 0; tab < 2; ++tab) {
            w->pc->setCurrentIndex(tab);
            for (int i = 0; i < 20; ++i) QApplication::processEvents();
            for (const std::string& b : ChildrenOutsideParents(w.get())) ADD_FAILURE() << "cut: " << b;
            if (shots)
                RunCommand("import -window root '" + std::string(shots) + "_tab" + std::to_string(tab) + ".png'");
        }
        w->SP->ShowSettings(0);
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        auto* sw = SettingsWindowOf(*w->SP->SettingsObj);
        ASSERT_NE(sw, nullptr);
        const QRect avail = sw->screen()->availableGeometry();
        EXPECT_LE(sw->frameGeometry().height(), avail.height());
        EXPECT_LE(sw->frameGeometry().width(), avail.width());
        if (shots) RunCommand("import -window root '" + std::string(shots) + "_settings.png'");
        delete sw;
    }
    SetProgramFolderOverride("");
    fs::remove_all(root);
}

TEST(RealXServer, EnglishAndArabicAtScaleOneAndTwo) {
    if (std::getenv("LEXAVO_XVFB_LANG")) GTEST_SKIP() << "inner run";
    if (RunCommand("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const bool haveImport = RunCommand("command -v import >/dev/null 2>&1") == 0;
    const fs::path shots = fs::current_path() / "xvfb_screenshots";
    fs::create_directories(shots);
    struct Case {
        const char* Name;
        int Language;
        int Scale;
        const char* Screen;
    };
    for (const Case& c : {Case{"en_1", 0, 1, "1280x900x24"}, Case{"ar_1", 13, 1, "1280x900x24"},
                          Case{"en_2", 0, 2, "1920x1080x24"}, Case{"ar_2", 13, 2, "1920x1080x24"}}) {
        std::string cmd = "env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=" + std::to_string(c.Scale) +
                          " LEXAVO_XVFB_LANG=" + std::to_string(c.Language);
        if (haveImport) cmd += " LEXAVO_XVFB_SHOTS='" + (shots / c.Name).string() + "'";
        cmd += " timeout 120 xvfb-run -a -s '-screen 0 " + std::string(c.Screen) + "' '" + SelfExe() +
               "' --gtest_filter=RealXServer.InnerWindowsFitAndNothingIsCut 2>&1";
        std::string out;
        const int rc = RunCommand(cmd, &out);
        EXPECT_EQ(rc, 0) << c.Name << "\n" << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << c.Name << "\n" << out;
    }
}
