// The main window and the settings window in a real X server (Xvfb), in English and Arabic
// at scale factors 1 and 2. The outer test starts this test binary again under xvfb-run
// for each case; the inner test does the checks there and keeps a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QScreen>
#include <QTabWidget>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "AdvancedMemo.h"
#include "HTMLPanel.h"
#include "InkColumns.h"
#include "QNLProgObj.h"
#include "SprResGlobal.h"
#include "RunCommand.h"
#include "ZelSettingsObject.h"
#include "SprConsts.h"
#include "ZelSettingsWindow.h"
#include "WhenModal.h"
#include "ZelInfoDialogObj.h"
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

namespace {

// Lets the real X server show what changed.
void Settle() {
    for (int i = 0; i < 30; ++i) QApplication::processEvents();
}

void Shot(const char* Shots, const std::string& Name) {
    Settle();
    if (Shots) RunCommand("import -window root '" + std::string(Shots) + "_" + Name + ".png'");
}

}  // namespace

// In a real X server at 1280x720: File > Load opens a file without an extension as typed,
// with "All files" as "*"; the settings window shows every tab caption whole and fits the
// screen; in Arabic the markup panels (settings pages, info dialog) start at the right edge.
TEST(RealXServer, InnerDialogsCaptionsAndRightToLeftMarkup) {
    const char* lang = std::getenv("LEXAVO_XVFB_DIALOGS_LANG");
    if (!lang) GTEST_SKIP() << "runs only inside the xvfb test";
    const char* shots = std::getenv("LEXAVO_XVFB_SHOTS");
    const int32_t language = std::atoi(lang);
    const fs::path root = fs::temp_directory_path() / ("lexavo_xvfb_d_" + std::to_string(::getpid()));
    fs::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    SetProgramFolderOverride((root / "prog").string());
    {
        auto w = std::make_unique<Tprog>();
        std::vector<std::string> messages;
        w->OnShowMessage = [&messages](const std::string&, const std::string& t, bool) { messages.push_back(t); };
        w->SP->SettingsObj->SetLanguage(language);
        w->SP->SettingsObj->OnLanguageChange();
        w->show();
        w->pc->setCurrentIndex(1);
        Settle();

        // File > Load: the real file dialog, a typed name without an extension.
        fs::path typed = "/usr/share/common-licenses/GPL-3";
        if (!fs::exists(typed)) {
            typed = root / "README";
            std::ofstream(typed) << "GNU GENERAL PUBLIC LICENSE\n";
        }
        QStringList filters;
        bool typedIt = false;
        WhenModal([&](QWidget* d) {
            auto* dlg = qobject_cast<QFileDialog*>(d);
            if (!dlg) return;
            filters = dlg->nameFilters();
            Shot(shots, "load_dialog");
            if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                edit->setText(QString::fromStdString(typed.string()));
                typedIt = true;
            }
            static_cast<QDialog*>(dlg)->accept();
        });
        w->Action("m_load_general")->trigger();
        Settle();
        EXPECT_TRUE(typedIt);
        EXPECT_TRUE(filters.size() >= 2 && filters.last().endsWith(QLatin1String(" (*)")))
            << filters.join(" | ").toStdString();
        EXPECT_EQ(w->m_counter_in->Text().find("GNU GENERAL PUBLIC LICENSE") != std::string::npos, true)
            << w->m_counter_in->Text().substr(0, 80);
        for (const std::string& m : messages) ADD_FAILURE() << "message: " << m;

        // The counter's table with its total row.
        w->m_counter_in->SetText("abc abc a");
        w->bt_count->click();
        Shot(shots, "counter");

        // Settings window at its default size: within the screen, every caption whole.
        w->SP->ShowSettings(0);
        Settle();
        auto* sw = SettingsWindowOf(*w->SP->SettingsObj);
        ASSERT_NE(sw, nullptr);
        const QRect avail = sw->screen()->availableGeometry();
        EXPECT_LE(sw->frameGeometry().width(), avail.width());
        EXPECT_LE(sw->frameGeometry().height(), avail.height());
        QTabBar* bar = sw->PageControl()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            const QString text = bar->tabText(i);
            const QSize need = bar->fontMetrics().size(Qt::TextShowMnemonic, text);
            EXPECT_GE(bar->tabRect(i).width(), need.width()) << "tab " << i << " cut: " << text.toStdString();
            EXPECT_EQ(QString(text).replace('\n', ' ').toStdString(),
                      QString(bar->tabToolTip(i)).toStdString()) << "tab " << i;
        }
        Shot(shots, "settings");
        const bool rtl = IsRightToLeftLanguage(static_cast<LanguageID>(language));
        for (const char* page : {"tab_systemintegration", "tab_save", "tab_lang"}) {
            QTabWidget* pc = sw->PageControl();
            for (int i = 0; i < pc->count(); ++i)
                if (sw->PageAt(i)->objectName() == QLatin1String(page)) pc->setCurrentIndex(i);
            Settle();
            for (THTMLPanel* p : sw->PageAt(sw->PageControl()->currentIndex())->findChildren<THTMLPanel*>()) {
                if (!p->isVisible() || p->LinkAreas().empty()) continue;
                const std::pair<int, int> ink = InkColumns(p, 0, -1, 110);
                if (rtl) {
                    EXPECT_GE(ink.second, p->width() - 40) << page << ": text starts at the right edge";
                    EXPECT_LT(p->LinkAreas().front().Left, ink.second - 30) << page << ": the link follows leftwards";
                } else {
                    EXPECT_LE(ink.first, 12) << page;
                }
            }
            Shot(shots, page);
        }
        delete sw;

        // The info dialog's pages.
        auto* info = dynamic_cast<TInfoDialogObj*>(w->SP->InfoDialogObj.get());
        ASSERT_NE(info, nullptr);
        info->ShowDialog(5000);
        Settle();
        ASSERT_NE(info->Window(), nullptr);
        int panels = 0;
        for (THTMLPanel* p : info->Window()->findChildren<THTMLPanel*>()) {
            if (!p->isVisible() || p->width() < 100) continue;
            ++panels;
            const std::pair<int, int> ink = InkColumns(p, 0, -1, 110);
            if (rtl) {
                EXPECT_GE(ink.second, p->width() - p->PaddingRight - p->Padding - 12) << "info dialog";
            }
        }
        EXPECT_GT(panels, 0);
        Shot(shots, "info");
        info->Window()->close();
    }
    SetProgramFolderOverride("");
    fs::remove_all(root);
}

TEST(RealXServer, DialogsCaptionsAndMarkupInFourLanguages) {
    if (std::getenv("LEXAVO_XVFB_DIALOGS_LANG") || std::getenv("LEXAVO_XVFB_LANG")) GTEST_SKIP() << "inner run";
    if (RunCommand("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const bool haveImport = RunCommand("command -v import >/dev/null 2>&1") == 0;
    const fs::path shots = fs::current_path() / "xvfb_screenshots";
    fs::create_directories(shots);
    for (const auto& [name, language] : {std::pair{"dialogs_en", 0}, std::pair{"dialogs_de", 1},
                                         std::pair{"dialogs_ja", 10}, std::pair{"dialogs_ar", 13}}) {
        std::string cmd = "env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb LEXAVO_XVFB_DIALOGS_LANG=" +
                          std::to_string(language);
        if (haveImport) cmd += " LEXAVO_XVFB_SHOTS='" + (shots / name).string() + "'";
        cmd += " timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' '" + SelfExe() +
               "' --gtest_filter=RealXServer.InnerDialogsCaptionsAndRightToLeftMarkup 2>&1";
        std::string out;
        const int rc = RunCommand(cmd, &out);
        EXPECT_EQ(rc, 0) << name << "\n" << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << name << "\n" << out;
    }
}
