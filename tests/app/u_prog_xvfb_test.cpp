// The main window and the settings window in a real X server (Xvfb), in English and Arabic
// at scale factors 1 and 2. The outer test starts this test binary again under xvfb-run
// for each case; the inner test does the checks there and keeps a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QWidget>

#include <QMessageBox>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

#include "AdvancedMemo.h"
#include "CpuBudget.h"
#include "FontListBox.h"
#include "FontNameEditSpr.h"
#include "QNLProgObj.h"
#include "SprResGlobal.h"
#include "RunCommand.h"
#include "SelfExe.h"
#include "ZelSettingsObject.h"
#include "ZelSettingsWindow.h"
#include "WhenModal.h"
#include "HTMLPanel.h"
#include "LexavoLinks.h"
#include "InkColumns.h"
#include "SprConsts.h"
#include "ZelInfoDialogObj.h"
#include "u_prog.h"
#include "TableInk.h"
#include "Judges.h"
#include "MemoRefusals.h"
#include "ProgramFolders.h"
#include "RealXServer.h"
#include "CreatorSettings.h"
#include "XTestPointer.h"

namespace fs = std::filesystem;

namespace {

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
    REQUIRE_JUDGE("xvfb-run");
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
        std::string env = "QT_SCALE_FACTOR=" + std::to_string(c.Scale) + " LEXAVO_XVFB_LANG=" + std::to_string(c.Language);
        if (haveImport) env += " LEXAVO_XVFB_SHOTS='" + (shots / c.Name).string() + "'";
        ExpectInnerRunPasses(env, c.Screen, 120, "InnerWindowsFitAndNothingIsCut", c.Name);
    }
}

namespace {

// Notes for every paint of a widget whether the wait cursor was on.
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(QWidget* W) { W->installEventFilter(this); }
    std::vector<bool> WaitCursorAtPaint;
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Paint) {
            const QCursor* c = QApplication::overrideCursor();
            WaitCursorAtPaint.push_back(c && c->shape() == Qt::WaitCursor);
        }
        return false;
    }
};

// Runs Work and then the event loop until the window is idle; true when the memo's first
// paint after Work came while the wait cursor was still shown (the window answered only
// after its text was laid out and painted). Where describes the work in a failure.
void ExpectPaintedUnderTheWaitCursor(TAdvancedMemo* Memo, const std::function<void()>& Work, const char* Where) {
    TPaintWatch watch(Memo->viewport());
    Work();
    const bool restored = QApplication::overrideCursor() == nullptr;
    Settle(300);
    EXPECT_TRUE(restored) << Where << ": the wait cursor is gone once the window answers";
    ASSERT_FALSE(watch.WaitCursorAtPaint.empty()) << Where << ": the memo was painted";
    EXPECT_TRUE(watch.WaitCursorAtPaint.front())
        << Where << ": the memo's new text was laid out and painted after the wait cursor had gone";
}

}  // namespace

// Reset Settings after a start with a large font, the font chooser opened from the settings
// window, and the wait cursor of long commands, in the real window.
TEST(RealXServer, InnerResetFontChooserAndWaitCursor) {
    const char* shots = std::getenv("LEXAVO_XVFB_MEMO");
    if (!shots) GTEST_SKIP() << "runs only inside the xvfb test";
    const std::string shot = shots;
    const fs::path root = fs::temp_directory_path() / ("lexavo_xvfb_memo_" + std::to_string(::getpid()));
    fs::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    SetProgramFolderOverride((root / "prog").string());
    auto snap = [&](const std::string& Name) {
        if (!shot.empty()) RunCommand("import -window root '" + shot + "_" + Name + ".png'");
    };
    {
        // A start with the font size 30 in the stored settings.
        auto w0 = std::make_unique<Tprog>();
        w0->SP->SettingsObj->SetItemValue(2, "30", 30);
        ASSERT_TRUE(w0->SP->SettingsObj->SaveSettings(1, w0->SP->SettingsObj->StartFileName(), false));
    }
    auto w = std::make_unique<Tprog>();
    w->OnShowMessage = [](const std::string&, const std::string&, bool) {};
    w->show();
    Settle(500);
    snap("fontsize30");
    TAdvancedMemo* m = w->m_silben;
    ASSERT_EQ(m->font().pointSize(), 30);
    ASSERT_TRUE(m->horizontalScrollBar()->isVisible()) << "the large font needs the horizontal scroll bar";

    // Reset Settings: the default font size, and scroll bars for it at once.
    w->Action("m_settings_reset")->trigger();
    Settle(500);
    snap("after_reset");
    ASSERT_LT(m->font().pointSize(), 30);
    const QFontMetrics fm(m->font());
    int widest = 0;
    for (QTextBlock b = m->document()->firstBlock(); b.isValid(); b = b.next())
        widest = std::max(widest, fm.horizontalAdvance(b.text()));
    if (widest + 2 * int(m->document()->documentMargin()) + fm.averageCharWidth() < m->viewport()->width()) {
        EXPECT_FALSE(m->horizontalScrollBar()->isVisible()) << "every line fits, widest " << widest << " px";
    }
    const int linesShown = m->viewport()->height() / fm.lineSpacing();
    EXPECT_GE(m->verticalScrollBar()->pageStep(), linesShown - 1) << "the thumb still measures the large font";

    // The font chooser of the settings window opens with the current font in view.
    w->SP->ShowSettings(0);
    Settle(300);
    auto* sw = SettingsWindowOf(*w->SP->SettingsObj);
    ASSERT_NE(sw, nullptr);
    auto* fontEdit = sw->findChild<TFontNameEditSpr*>();
    ASSERT_NE(fontEdit, nullptr);
    ASSERT_FALSE(fontEdit->FontName().empty());
    std::string selected;
    int32_t index = -1, top = -1, below = -1, listHeight = 0;
    WhenModal([&](QWidget* dlg) {
        Settle(500);
        snap("font_chooser");
        auto* list = dlg->findChild<TFontListBox*>("lb_fonts");
        if (list) {
            index = list->ItemIndex();
            top = list->TopIndex();
            listHeight = list->height();
            if (index >= 0) selected = list->Items()[size_t(index)].FontName;
            if (index >= top) {
                below = 0;
                for (int32_t k = top; k <= index; ++k) below += list->Items()[size_t(k)].Height;
            }
        }
        dlg->findChild<QPushButton*>("bt_cancel")->click();
    });
    fontEdit->ButtonClick();
    EXPECT_EQ(selected, fontEdit->FontName());
    EXPECT_GE(index, top) << "the current font is selected and in view";
    EXPECT_GT(below, 0);
    EXPECT_LE(below, listHeight) << "the selected font lies below the visible part of the list";
    delete sw;
    Settle(100);

    // Long commands keep the wait cursor until their text is shown.
    w->pc->setCurrentIndex(0);
    Settle(100);
    w->cb_anzahl->setEditText("30000");
    ExpectPaintedUnderTheWaitCursor(w->m_creator_out, [&] { w->bt_create->click(); }, "create");
    snap("created");

    w->pc->setCurrentIndex(1);
    Settle(100);
    std::string text;
    int lines = 0;
    for (; text.size() < 2000000; ++lines) text += "Zeile " + std::to_string(lines) + " mit etwas Text\n";
    const fs::path file = root / "large.txt";
    std::ofstream(file, std::ios::binary) << text;
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return file.string(); };
    ExpectPaintedUnderTheWaitCursor(w->m_counter_in, [&] { w->m_load(w->Action("m_load_general")); }, "load");
    EXPECT_EQ(w->m_counter_in->LineCount(), lines + 1);

    w->m_counter_in->Clear();
    Settle(100);
    QApplication::clipboard()->setText(QString::fromStdString(text));
    w->m_counter_in->setFocus();
    ExpectPaintedUnderTheWaitCursor(
        w->m_counter_in,
        [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(w->m_counter_in, &press);
        },
        "paste");
    EXPECT_EQ(w->m_counter_in->LineCount(), lines + 1);
    snap("pasted");

    w.reset();
    SetProgramFolderOverride("");
    fs::remove_all(root);
}

TEST(RealXServer, ResetFontChooserAndWaitCursor) {
    if (std::getenv("LEXAVO_XVFB_LANG") || std::getenv("LEXAVO_XVFB_MEMO")) GTEST_SKIP() << "inner run";
    REQUIRE_JUDGE("xvfb-run");
    ExpectInnerRunWithShotsPasses("LEXAVO_XVFB_MEMO", 180, "InnerResetFontChooserAndWaitCursor", "memo");
}

namespace {

void Shot(const char* Shots, const std::string& Name) {
    Settle(100);
    if (Shots) RunCommand("import -window root '" + std::string(Shots) + "_" + Name + ".png'");
}

// The text's ink beside a link of a markup panel as painted: the widths, in the panel's
// pixels, of the dark pixels not in the link's colour on the link's line, left and right of
// the link's area.
struct TInkBesideLink {
    int Left = 0, Right = 0;
};

TInkBesideLink InkBesideLink(THTMLPanel* P, const THTMLPanelArea& Link) {
    const QImage img = P->grab().toImage();
    const qreal dpr = img.devicePixelRatio();
    int leftMin = INT_MAX, leftMax = -1, rightMin = INT_MAX, rightMax = -1;
    for (int y = std::max(0, int(Link.Top * dpr)); y < std::min(img.height(), int(Link.Bottom * dpr)); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Light background, or the link's own (blue) ink.
            if (qGray(c) >= 128 || qBlue(c) - qRed(c) > 40) continue;
            const int at = int(x / dpr);
            if (at < Link.Left) leftMin = std::min(leftMin, at), leftMax = std::max(leftMax, at);
            else if (at >= Link.Right) rightMin = std::min(rightMin, at), rightMax = std::max(rightMax, at);
        }
    return {leftMax < 0 ? 0 : leftMax - leftMin + 1, rightMax < 0 ? 0 : rightMax - rightMin + 1};
}

// A help line, a phrase and then its link, as painted: in reading order the phrase comes
// first, so it stands left of the link in a left-to-right layout and right of it in a
// right-to-left one; beyond the link, on the other side, at most a full stop.
void ExpectPhraseBeforeLink(THTMLPanel* P, const THTMLPanelArea& Link, bool RightToLeft, const std::string& Where) {
    const TInkBesideLink ink = InkBesideLink(P, Link);
    const int before = RightToLeft ? ink.Right : ink.Left, after = RightToLeft ? ink.Left : ink.Right;
    EXPECT_GE(before, 20) << Where << ": the phrase stands " << (RightToLeft ? "right" : "left") << " of its link "
                          << Link.Text << " (text ink left " << ink.Left << " px, right " << ink.Right << " px)";
    EXPECT_LE(after, 6) << Where << ": nothing but a full stop stands " << (RightToLeft ? "left" : "right")
                        << " of the link " << Link.Text << " (text ink left " << ink.Left << " px, right " << ink.Right
                        << " px)";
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
        Settle(100);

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
        Settle(100);
        EXPECT_TRUE(typedIt);
        EXPECT_TRUE(filters.size() >= 2 && filters.last().endsWith(QLatin1String(" (*)")))
            << filters.join(" | ").toStdString();
        EXPECT_EQ(w->m_counter_in->Text().find("GNU GENERAL PUBLIC LICENSE") != std::string::npos, true)
            << w->m_counter_in->Text().substr(0, 80);
        for (const std::string& m : messages) ADD_FAILURE() << "message: " << m;

        // The counter's table with its total row, of Latin and Arabic letters: every cell is
        // drawn in its own column, in every language.
        w->m_counter_in->SetText("abc abc a \u0628\u064a\u062a \u0628\u0627\u0628 \u0644\u0627");
        w->bt_count->click();
        Shot(shots, "counter");
        for (const std::string& f : TableCellsOutOfTheirColumns(w->m_counter_out)) ADD_FAILURE() << f;

        // Settings window at its default size: on the screen it opens on, every caption whole
        // (on two lines, or in a tab bar that scrolls, but never shortened).
        w->SP->ShowSettings(0);
        Settle(100);
        auto* sw = SettingsWindowOf(*w->SP->SettingsObj);
        ASSERT_NE(sw, nullptr);
        const QRect avail = sw->screen()->availableGeometry();
        const QRect frame = sw->frameGeometry();
        EXPECT_TRUE(avail.contains(frame)) << "the settings window at " << frame.x() << "," << frame.y() << " "
                                           << frame.width() << "x" << frame.height() << " leaves the screen's free area "
                                           << avail.x() << "," << avail.y() << " " << avail.width() << "x"
                                           << avail.height();
        QTabBar* bar = sw->PageControl()->tabBar();
        EXPECT_EQ(bar->elideMode(), Qt::ElideNone) << "no caption is shortened";
        for (int i = 0; i < bar->count(); ++i) {
            const QString text = bar->tabText(i);
            const QSize need = bar->fontMetrics().size(Qt::TextShowMnemonic, text);
            EXPECT_GE(bar->tabRect(i).width(), need.width()) << "tab " << i << " cut: " << text.toStdString();
            EXPECT_GE(bar->tabRect(i).height(), need.height()) << "tab " << i << " cut: " << text.toStdString();
            EXPECT_EQ(QString(text).replace('\n', ' ').toStdString(),
                      QString(bar->tabToolTip(i)).toStdString()) << "tab " << i;
        }
        Shot(shots, "settings");
        const bool rtl = IsRightToLeftLanguage(static_cast<LanguageID>(language));
        for (const char* page : {"tab_systemintegration", "tab_save", "tab_lang"}) {
            QTabWidget* pc = sw->PageControl();
            for (int i = 0; i < pc->count(); ++i)
                if (sw->PageAt(i)->objectName() == QLatin1String(page)) pc->setCurrentIndex(i);
            Settle(100);
            EXPECT_TRUE(avail.contains(sw->frameGeometry())) << page;
            for (THTMLPanel* p : sw->PageAt(sw->PageControl()->currentIndex())->findChildren<THTMLPanel*>()) {
                if (!p->isVisible() || p->LinkAreas().empty()) continue;
                // Text and links (the links' colour is a little lighter than the text's).
                const std::pair<int, int> ink = InkColumns(p, 0, -1, 128);
                if (rtl) EXPECT_GE(ink.second, p->width() - 40) << page << ": text starts at the right edge";
                else EXPECT_LE(ink.first, 12) << page;
                // "Help and more information on" and its link; the language page's panel is
                // the link alone.
                if (p->objectName() != QLatin1String("hp_languagemissing"))
                    ExpectPhraseBeforeLink(p, p->LinkAreas().back(), rtl, page);
            }
            Shot(shots, page);
        }
        delete sw;

        // The info dialog's pages.
        auto* info = dynamic_cast<TInfoDialogObj*>(w->SP->InfoDialogObj.get());
        ASSERT_NE(info, nullptr);
        info->ShowDialog(5000);
        Settle(100);
        ASSERT_NE(info->Window(), nullptr);
        int panels = 0, contactLinks = 0;
        for (THTMLPanel* p : info->Window()->findChildren<THTMLPanel*>()) {
            if (!p->isVisible() || p->width() < 100) continue;
            ++panels;
            const std::pair<int, int> ink = InkColumns(p, 0, -1, 110);
            if (rtl) {
                EXPECT_GE(ink.second, p->width() - p->PaddingRight - p->Padding - 12) << "info dialog";
            }
            // The contact form's link ends its sentence in reading order.
            for (const THTMLPanelArea& a : p->LinkAreas())
                if (a.Text == LEXAVO_URL_CONTACT || a.Text == LEXAVO_URL_CONTACT_DE) {
                    ++contactLinks;
                    const TInkBesideLink beside = InkBesideLink(p, a);
                    EXPECT_GE(rtl ? beside.Right : beside.Left, 20)
                        << "info dialog: the sentence stands " << (rtl ? "right" : "left") << " of its link (text ink left "
                        << beside.Left << " px, right " << beside.Right << " px)";
                }
        }
        EXPECT_GT(panels, 0);
        EXPECT_EQ(contactLinks, 1);
        Shot(shots, "info");
        info->Window()->close();
    }
    SetProgramFolderOverride("");
    fs::remove_all(root);
}

TEST(RealXServer, DialogsCaptionsAndMarkupInFourLanguages) {
    if (std::getenv("LEXAVO_XVFB_DIALOGS_LANG") || std::getenv("LEXAVO_XVFB_LANG")) GTEST_SKIP() << "inner run";
    REQUIRE_JUDGE("xvfb-run");
    const bool haveImport = RunCommand("command -v import >/dev/null 2>&1") == 0;
    const fs::path shots = fs::current_path() / "xvfb_screenshots";
    fs::create_directories(shots);
    for (const auto& [name, language] : {std::pair{"en", 0}, std::pair{"de", 1}, std::pair{"ja", 10}, std::pair{"ar", 13}})
        for (const auto& [scale, screen] : {std::pair{1, "1280x720x24"}, std::pair{2, "1920x1080x24"}}) {
            const std::string label = "dialogs_" + std::string(name) + "_" + std::to_string(scale);
            std::string env = "QT_SCALE_FACTOR=" + std::to_string(scale) +
                              " LEXAVO_XVFB_DIALOGS_LANG=" + std::to_string(language);
            if (haveImport) env += " LEXAVO_XVFB_SHOTS='" + (shots / label).string() + "'";
            ExpectInnerRunPasses(env, screen, 120, "InnerDialogsCaptionsAndRightToLeftMarkup", label);
        }
}

// The same on the offscreen platform with a screen of 1920 x 1080 pixels at scale factor 2
// (960 x 540 for the program), where no X server is needed.
TEST(OffscreenScreen, DialogsCaptionsAndMarkupAtScaleTwo) {
    if (std::getenv("LEXAVO_XVFB_DIALOGS_LANG") || std::getenv("LEXAVO_XVFB_LANG")) GTEST_SKIP() << "inner run";
    const fs::path config = fs::temp_directory_path() / ("lexavo_screen_" + std::to_string(::getpid()) + ".json");
    std::ofstream(config) << R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0, "y": 0,
        "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    for (const auto& [name, language] : {std::pair{"en", 0}, std::pair{"de", 1}, std::pair{"ja", 10}, std::pair{"ar", 13}}) {
        const TChildRun run = RunWithCpuBudget("env QT_QPA_PLATFORM='offscreen:configfile=" + config.string() +
                                                   "' QT_SCALE_FACTOR=2 LEXAVO_XVFB_DIALOGS_LANG=" +
                                                   std::to_string(language) + " '" + SelfExe() +
                                                   "' --gtest_filter=RealXServer.InnerDialogsCaptionsAndRightToLeftMarkup 2>&1",
                                               300);
        EXPECT_TRUE(run.Exited(0)) << name << ": " << run.Describe() << "\n" << run.Output;
        EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << name << "\n" << run.Output;
    }
    fs::remove(config);
}

namespace {

// Another client of the X server that owns a selection (CLIPBOARD or PRIMARY), offers text
// in the usual formats and hands none over: it refuses every text it is asked for, as an
// owner does that cannot convert its text (one that gives no answer in time looks the same
// to the program, only later). It answers on a thread of its own connection until it is
// destroyed or loses the selection.
class TOwnerWithoutText {
public:
    explicit TOwnerWithoutText(const char* Selection) {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection)) return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        FWindow = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        FSelection = Atom(Selection);
        FTargets = Atom("TARGETS");
        FOffered = {FTargets, Atom("UTF8_STRING"), Atom("text/plain;charset=utf-8"), XCB_ATOM_STRING};
        xcb_set_selection_owner(FConnection, FWindow, FSelection, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(FConnection, xcb_get_selection_owner(FConnection, FSelection), nullptr);
        FOwns = owner && owner->owner == FWindow;
        std::free(owner);
        if (FOwns) FThread = std::thread([this] { Serve(); });
    }
    ~TOwnerWithoutText() {
        FStop = true;
        if (FThread.joinable()) FThread.join();
        if (FConnection) xcb_disconnect(FConnection);
    }
    TOwnerWithoutText(const TOwnerWithoutText&) = delete;
    TOwnerWithoutText& operator=(const TOwnerWithoutText&) = delete;
    bool Owns() const { return FOwns; }
    // Requests for a text (not for the list of formats) refused so far.
    int TextRequests() const { return FTextRequests; }

private:
    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FWindow = 0;
    xcb_atom_t FSelection = 0, FTargets = 0;
    std::vector<xcb_atom_t> FOffered;
    bool FOwns = false;
    std::atomic<bool> FStop{false};
    std::atomic<int> FTextRequests{0};
    std::thread FThread;

    xcb_atom_t Atom(const char* Name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    void Serve() {
        pollfd fd{xcb_get_file_descriptor(FConnection), POLLIN, 0};
        while (!FStop) {
            ::poll(&fd, 1, 20);
            while (xcb_generic_event_t* e = xcb_poll_for_event(FConnection)) {
                const int type = e->response_type & 0x7f;
                if (type == XCB_SELECTION_CLEAR) FStop = true;
                if (type == XCB_SELECTION_REQUEST) Answer(*reinterpret_cast<xcb_selection_request_event_t*>(e));
                std::free(e);
            }
            if (xcb_connection_has_error(FConnection)) break;
        }
    }

    void Answer(const xcb_selection_request_event_t& R) {
        xcb_atom_t property = R.property == XCB_ATOM_NONE ? R.target : R.property;
        if (R.target == FTargets) {
            xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, R.requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(FOffered.size()), FOffered.data());
        } else {
            ++FTextRequests;
            property = XCB_ATOM_NONE;  // the conversion is refused
        }
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = R.time;
        n.requestor = R.requestor;
        n.selection = R.selection;
        n.target = R.target;
        n.property = property;
        xcb_send_event(FConnection, 0, R.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(FConnection);
    }
};

}  // namespace

// Pastes from another client of a real X server that owns the clipboard or the primary
// selection, offers text and hands none over: Ctrl+V, Shift+Insert and a middle click into
// the counter's input say so in the main window's message, and Ctrl+V into the creator's
// rule editor in the editor's own; every memo keeps its text.
TEST(RealXServer, InnerPasteThatHandsOverNoText) {
    const char* shots = std::getenv("LEXAVO_XVFB_PASTE");
    if (!shots) GTEST_SKIP() << "runs only inside the xvfb test";
    const std::string shot = shots;
    const TProgramFolders folders("lexavo_xvfb_paste");
    auto snap = [&](const std::string& Name) {
        if (!shot.empty()) RunCommand("import -window root '" + shot + "_" + Name + ".png'");
    };
    QClipboard* clipboard = QApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    // Until Qt has heard of the new owner and asked it for its formats.
    auto offered = [&](QClipboard::Mode Mode) {
        for (int i = 0; i < 200; ++i) {
            const QMimeData* data = clipboard->mimeData(Mode);
            if (data && data->hasText()) return true;
            Settle(10);
        }
        return false;
    };
    {
        auto w = std::make_unique<Tprog>();
        std::vector<std::string> messages;
        w->OnShowMessage = [&](const std::string&, const std::string& T, bool) { messages.push_back(T); };
        w->show();
        w->pc->setCurrentWidget(w->tab_counter);
        Settle(200);
        TAdvancedMemo* memo = w->m_counter_in;
        memo->SetText("kept");
        memo->setFocus();
        const QPoint at(memo->viewport()->width() / 2, memo->viewport()->height() / 2);
        auto key = [&](Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
            QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
            QApplication::sendEvent(memo, &press);
            QKeyEvent release(QEvent::KeyRelease, Key, Modifiers);
            QApplication::sendEvent(memo, &release);
        };
        struct TWay {
            const char* Name;
            QClipboard::Mode Mode;
            std::function<void()> Paste;
        };
        const TWay ways[] = {
            {"Ctrl+V", QClipboard::Clipboard, [&] { key(Qt::Key_V, Qt::ControlModifier); }},
            {"Shift+Insert", QClipboard::Clipboard, [&] { key(Qt::Key_Insert, Qt::ShiftModifier); }},
            {"a middle click", QClipboard::Selection,
             [&] {
                 for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                     QMouseEvent e(type, QPointF(at), memo->viewport()->mapToGlobal(QPointF(at)), Qt::MiddleButton,
                                   type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
                     QApplication::sendEvent(memo->viewport(), &e);
                 }
             }},
        };
        for (const TWay& way : ways) {
            TOwnerWithoutText owner(way.Mode == QClipboard::Clipboard ? "CLIPBOARD" : "PRIMARY");
            ASSERT_TRUE(owner.Owns()) << way.Name;
            ASSERT_TRUE(offered(way.Mode)) << way.Name << ": the owner's text is offered";
            messages.clear();
            way.Paste();
            Settle(100);
            EXPECT_GE(owner.TextRequests(), 1) << way.Name << ": the text was asked for";
            EXPECT_EQ(messages.size(), 1u) << way.Name;
            if (!messages.empty()) {
                EXPECT_EQ(messages[0], "The text on the clipboard could not be read.") << way.Name;
            }
            EXPECT_EQ(memo->Text(), "kept") << way.Name;
        }
        snap("main");

        // The rule editor of the creator, a memo in a dialog of the settings window.
        const auto [sw, editRules] = ShowCreatorSettings(*w);
        Settle(200);
        ASSERT_NE(sw, nullptr);
        ASSERT_NE(editRules, nullptr);
        std::vector<std::string> said;
        std::string before, after;
        int requests = 0;
        WhenModal([&](QWidget* d) {
            auto* rules = d->findChild<TAdvancedMemo*>("memo_input");
            if (rules) {
                before = rules->Text();
                TOwnerWithoutText owner("CLIPBOARD");
                if (owner.Owns() && offered(QClipboard::Clipboard)) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
                    QApplication::sendEvent(rules, &press);
                    Settle(200);
                    snap("rule_editor");
                    said = TakeMessageBoxes();
                }
                requests = owner.TextRequests();
                after = rules->Text();
            }
            d->findChild<QPushButton*>("bt_cancel")->click();
        });
        editRules->click();
        EXPECT_GE(requests, 1) << "the rule editor asked for the text";
        ASSERT_EQ(said.size(), 1u) << "the rule editor says why";
        EXPECT_EQ(said[0], "The text on the clipboard could not be read.");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(after, before) << "the rules stay";
        delete sw;
    }
}

TEST(RealXServer, PasteThatHandsOverNoTextIsReported) {
    if (std::getenv("LEXAVO_XVFB_PASTE")) GTEST_SKIP() << "inner run";
    REQUIRE_JUDGE("xvfb-run");
    ExpectInnerRunWithShotsPasses("LEXAVO_XVFB_PASTE", 60, "InnerPasteThatHandsOverNoText", "paste");
}

namespace {

// What another client of the X server (xclip) is handed for the selection Which ("clipboard"
// or "primary") as UTF8_STRING; the event loop runs meanwhile, so that this program can
// hand it over.
std::string SelectionOfAnotherClient(const std::string& Which) {
    TChildProcess xclip({"/bin/sh", "-c", "exec xclip -o -selection " + Which + " -t UTF8_STRING"});
    std::string out;
    for (int i = 0; i < 3000 && xclip.Running(); ++i) {
        out += xclip.ReadAvailable();
        Settle(10);
    }
    xclip.Wait();
    return out + xclip.ReadAvailable();
}

}  // namespace

// Select All (Ctrl+A) and Copy (Ctrl+C) in the counter's input of a real X server, with a text
// of thousands of lines, one line of 40,000 characters, letters beyond ASCII, the frame marks
// and a line and paragraph separator of the text: another client (xclip) takes the whole text
// from the clipboard and from the primary selection, byte for byte as it was set, each line
// end LF; the two hold one text.
TEST(RealXServer, InnerSelectAllAndCopyHandTheWholeText) {
    if (!std::getenv("LEXAVO_XVFB_COPY")) GTEST_SKIP() << "runs only inside the xvfb test";
    REQUIRE_JUDGE("xclip");
    const TProgramFolders folders("lexavo_xvfb_copy");
    QClipboard* clipboard = QApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    std::string text, want;
    for (int i = 0; i < 9000; ++i) {
        const std::string line = "line " + std::to_string(i) + " Gr\u00F6\u00DFe \u20AC \U0001F600 \u00A0" +
                                 (i % 97 == 0 ? "\uFDD0\uFDD1\uFDD2\u2028\uFDEF" : "") +
                                 (i == 3000 ? std::string(40000, 'w') : std::string());
        const char* end = i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : i % 500 == 2 ? "\u2029" : "\r";
        text += line + end;
        want += line + "\n";
    }
    {
        auto w = std::make_unique<Tprog>();
        w->show();
        w->pc->setCurrentWidget(w->tab_counter);
        Settle(200);
        TAdvancedMemo* memo = w->m_counter_in;
        ASSERT_TRUE(memo->SetText(text));
        ASSERT_EQ(memo->document()->blockCount(), 9001) << "a block for each line";
        memo->setFocus();
        auto key = [&](Qt::Key Key) {
            QKeyEvent press(QEvent::KeyPress, Key, Qt::ControlModifier);
            QApplication::sendEvent(memo, &press);
            QKeyEvent release(QEvent::KeyRelease, Key, Qt::ControlModifier);
            QApplication::sendEvent(memo, &release);
        };
        key(Qt::Key_A);
        Settle(50);
        EXPECT_TRUE(clipboard->ownsSelection()) << "Select All makes the selection the display's";
        key(Qt::Key_C);
        Settle(50);
        ASSERT_TRUE(clipboard->ownsClipboard());
        const QByteArray copied = clipboard->mimeData(QClipboard::Clipboard)->data(QStringLiteral("text/plain"));
        const QByteArray selected = clipboard->mimeData(QClipboard::Selection)->data(QStringLiteral("text/plain"));
        EXPECT_EQ(copied.constData(), selected.constData()) << "the clipboard and the selection share one text";
        for (const char* which : {"clipboard", "primary"}) {
            const std::string got = SelectionOfAnotherClient(which);
            EXPECT_EQ(got.size(), want.size()) << which;
            EXPECT_TRUE(got == want) << which << ": the texts part at byte "
                                     << std::mismatch(got.begin(), got.begin() + std::min(got.size(), want.size()),
                                                      want.begin()).first - got.begin();
        }
    }
}

TEST(RealXServer, SelectAllAndCopyHandTheWholeText) {
    if (std::getenv("LEXAVO_XVFB_COPY")) GTEST_SKIP() << "inner run";
    REQUIRE_JUDGE("xvfb-run");
    REQUIRE_JUDGE("xclip");
    ExpectInnerRunPasses("LEXAVO_XVFB_COPY=1", "1280x900x24", 120, "InnerSelectAllAndCopyHandTheWholeText", "copy");
}

// A word of a right-to-left line, double-clicked in the counter's input of a real X server and
// dragged with the mouse (the pointer moved through the server's XTEST extension, as a hand
// moves it) onto a line further down, moves there: thousands of Hebrew lines, the word gone
// from its line and standing in the line it was dropped on.
TEST(RealXServer, InnerWordDraggedWithinRightToLeftLinesMoves) {
    if (!std::getenv("LEXAVO_XVFB_DRAG")) GTEST_SKIP() << "runs only inside the xvfb test";
    const TProgramFolders folders("lexavo_xvfb_drag");
    TXTestPointer pointer;
    ASSERT_TRUE(pointer.Ok()) << "the X server has XTEST";
    const QString word = QString::fromUtf8("\u05d0\u05d1\u05d2\u05d3\u05d4");
    // Lines of Hebrew words alone, the word only on line 5.
    static const char* const words[] = {"\u05e9\u05dc\u05d5\u05dd", "\u05e2\u05d5\u05dc\u05dd", "\u05e1\u05e4\u05e8",
                                        "\u05de\u05d9\u05dd", "\u05d0\u05d5\u05e8"};
    std::string text;
    for (int i = 0; i < 4400; ++i) {
        text += std::string(words[i % 5]) + " " + words[(i / 5) % 5] + " " + (i == 5 ? word.toStdString() + " " : std::string()) +
                words[(i / 25) % 5] + " " + words[(i / 125) % 5] + "\n";
    }
    auto w = std::make_unique<Tprog>();
    w->resize(900, 700);
    w->show();
    w->pc->setCurrentWidget(w->tab_counter);
    Settle(300);
    TAdvancedMemo* memo = w->m_counter_in;
    ASSERT_TRUE(memo->SetText(text));
    memo->setFocus();
    Settle(200);
    // The middle of the word on line 5, and a place in the text of line 20, on the screen
    // (positions in the document, whatever its blocks are).
    auto onScreen = [&](int Position) {
        QTextCursor c(memo->document());
        c.setPosition(Position);
        const QRect r = memo->cursorRect(c);
        return memo->viewport()->mapToGlobal(QPoint(r.center().x(), r.center().y()));
    };
    const int at = memo->document()->find(word).selectionStart();
    ASSERT_GE(at, 0);
    const QString raw = memo->document()->toRawText();
    int line20 = 0;
    for (int i = 0, breaks = 0; i < raw.size() && breaks < 20; ++i)
        if (raw.at(i) == QChar::ParagraphSeparator || raw.at(i) == QChar::LineSeparator) {
            if (++breaks == 20) line20 = i + 1;
        }
    const QPoint from = (onScreen(at + 1) + onScreen(at + 3)) / 2;
    const QPoint to = onScreen(line20 + 3);
    // A double click on the word selects it.
    for (int click = 0; click < 2; ++click) {
        pointer.MoveTo(from.x(), from.y());
        pointer.Press();
        pointer.Release();
        pointer.Sync();
        Settle(30);
    }
    Settle(100);
    ASSERT_EQ(memo->textCursor().selectedText(), word) << "the double click selects the word";
    // Pressed on the selection and moved in steps to line 20, where it is let go; the steps
    // come from the event loop, which runs inside the drag.
    Settle(600);
    pointer.MoveTo(from.x(), from.y());
    pointer.Press();
    pointer.Sync();
    Settle(50);
    QTimer steps;
    int step = 0;
    constexpr int kSteps = 24;
    bool released = false;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (step < kSteps) {
            ++step;
            const QPoint p = from + (to - from) * step / kSteps;
            pointer.MoveTo(p.x(), p.y());
        } else if (step < kSteps + 6) {
            // The pointer trembles at the target until it is let go, as a hand does.
            ++step;
            pointer.MoveTo(to.x() + step % 2, to.y());
        } else if (!released) {
            released = true;
            pointer.Release();
        }
        pointer.Sync();
    });
    steps.start(30);
    for (int i = 0; i < 500 && !released; ++i) Settle(20);
    steps.stop();
    Settle(300);
    ASSERT_TRUE(released);
    const std::vector<std::string> lines = memo->Lines();
    ASSERT_EQ(lines.size(), 4401u);
    EXPECT_EQ(QString::fromStdString(lines[5]).indexOf(word), -1) << "the word has left line 5: " << lines[5];
    EXPECT_NE(QString::fromStdString(lines[20]).indexOf(word), -1) << "the word stands in line 20: " << lines[20];
}

TEST(RealXServer, WordDraggedWithinRightToLeftLinesMoves) {
    if (std::getenv("LEXAVO_XVFB_DRAG")) GTEST_SKIP() << "inner run";
    REQUIRE_JUDGE("xvfb-run");
    ExpectInnerRunPasses("LEXAVO_XVFB_DRAG=1", "1280x900x24", 120, "InnerWordDraggedWithinRightToLeftLinesMoves", "drag");
}
