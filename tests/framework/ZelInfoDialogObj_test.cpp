/*
 * Checks the tabbed information window and the markup of its pages. GetTabText builds a page from
 * the object's fields and the numbered language strings and works without a window; ShowDialog
 * creates the window and fills one panel per page with the same markup. Widget names contain the
 * page number, which is how the tests find them. The loaded language strings are global, so for a
 * language change LoadLanguageStrings has to run before SetLanguage, which refreshes the open
 * window.
 */
#include "ZelInfoDialogObj.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>

#include "HTMLPanel.h"
#include "SprResGlobal.h"
#include "StretchImage.h"

namespace {

// Language 0 is loaded before and after each test, because some tests load another language and
// the strings outlive the dialog object. The helpers need an open window, so call them after
// ShowDialog.
class InfoDialog : public ::testing::Test {
protected:
    void SetUp() override { LoadLanguageStrings(0); }
    void TearDown() override { LoadLanguageStrings(0); }

    static QTabWidget* Pages(TInfoDialogObj& d) { return d.Window()->findChild<QTabWidget*>("pc"); }
    static THTMLPanel* Panel(TInfoDialogObj& d, int n) {
        return d.Window()->findChild<THTMLPanel*>(QStringLiteral("hp%1").arg(n));
    }
    // Goes through the page's widget name, since number and position can differ: with 5004 absent,
    // page 5005 sits at index 4.
    static QString TabCaption(TInfoDialogObj& d, int n) {
        QTabWidget* pc = Pages(d);
        return pc->tabText(pc->indexOf(d.Window()->findChild<QWidget*>(QStringLiteral("tab%1").arg(n))));
    }
};

TEST_F(InfoDialog, PagesFollowTheMarkupStructure) {
    TInfoDialogObj d;
    EXPECT_EQ(d.ColorLinks, 0xB57254u);
    // These are string numbers, not texts; the page lists them in this order after its heading.
    d.HelpTexts = {1085, 1086};
    const std::string intro = d.GetTabText(5000);
    // rfind with start position 0 can match only at the very beginning, so this tests for a
    // prefix.
    EXPECT_EQ(intro.rfind("<b>" + SprResString(814) + "</b><p2>" + SprResString(1085) + "<p>" + SprResString(1086) + "<p>", 0), 0u);
    // This section depends on HasBatchVersion and must be absent until the flag is set below.
    EXPECT_EQ(intro.find(SprResString(874)), std::string::npos);
    EXPECT_NE(intro.find("<b>" + SprResString(876) + "</b><p2>" + SprResString(877) + "<p>" + SprResString(878)),
              std::string::npos);

    d.HasBatchVersion = true;
    d.ProgWebsite = "lexavo.example/lexavo";
    const std::string withBatch = d.GetTabText(5000);
    EXPECT_NE(withBatch.find("<b>" + SprResString(874) + "</b><p2>"), std::string::npos);
    // The link is ProgWebsite with a fixed ending, used both as target and as visible text.
    EXPECT_NE(withBatch.find("<a=lexavo.example/lexavo-batch-version>lexavo.example/lexavo-batch-version</a>"),
              std::string::npos);
    // The placeholder must have been replaced by the link.
    EXPECT_EQ(withBatch.find("<X>"), std::string::npos);

    EXPECT_EQ(d.GetTabText(5001), "<b>" + SprResString(879) + "</b><p2>" + SprResString(880) + "<p>" +
                                      SprResString(881) + "<p>" + SprResString(882));
    // Page 5004 has no text in this setup, and an unknown number gives an empty string instead of
    // an error.
    EXPECT_EQ(d.GetTabText(5004), "");
    EXPECT_EQ(d.GetTabText(0), "");
}

TEST_F(InfoDialog, OwnProgramHiddenOnSoftwarePage) {
    TInfoDialogObj d;
    d.ProgID = "lx";
    const std::string page = d.GetTabText(5002);
    EXPECT_EQ(page.rfind("<b>Software</b><p2>", 0), 0u);
    EXPECT_EQ(page.find("<b>Lexavo</b>"), std::string::npos);
    EXPECT_NE(page.find("<setstartx=55><b>"), std::string::npos);
    // An ID that fits no listed program hides nothing, so the entry returns.
    d.ProgID = "ZZ";
    EXPECT_NE(d.GetTabText(5002).find("<b>Lexavo</b>"), std::string::npos);
    // No strings are reloaded here, so this heading follows the Language field alone.
    d.Language = 6;
    EXPECT_EQ(d.GetTabText(5002).rfind("<b>Logiciels</b><p2>", 0), 0u);
}

TEST_F(InfoDialog, AboutPage) {
    TInfoDialogObj d;
    d.ProgYear = "2024";
    d.ProgCompilationYear = "2026";
    d.ProgVersion = "1.0.0";
    std::string about = d.GetTabText(5005);
    EXPECT_EQ(about.rfind("<b>" + SprResString(852) + "</b><p2>", 0), 0u);
    EXPECT_NE(about.find("2024-2026"), std::string::npos);
    EXPECT_TRUE(about.ends_with("<p>Version 1.0.0<p>")) << about;
    // Equal years are shown as one year, without a range.
    d.ProgCompilationYear = "2024";
    EXPECT_EQ(d.GetTabText(5005).find("2024-"), std::string::npos);
    d.SetInfoThanks({"Alice", "Bob"});
    d.Language = 4;
    about = d.GetTabText(5005);
    // The thanks block comes after the version line, one name per row; without names, as above,
    // the page ends at the version.
    EXPECT_TRUE(about.ends_with("<p>Versión 1.0.0<p><br><b>Agradecimientos</b><p2>Alice<br>Bob<br>")) << about;
}

TEST_F(InfoDialog, SizeRules) {
    // The first argument is the number of help texts; going from five to six raises the height
    // from 600 to 650.
    EXPECT_EQ(TInfoDialogObj::InitialClientSize(5, 96, QSize(1920, 1080)), QSize(730, 600));
    EXPECT_EQ(TInfoDialogObj::InitialClientSize(6, 96, QSize(1920, 1080)), QSize(730, 650));
    // 144 pixels per inch on a screen 1080 high: 650 * 1.5 + 201.6 >= 1080, so 1080 / 1.5 - 201.6.
    EXPECT_EQ(TInfoDialogObj::InitialClientSize(6, 144, QSize(1920, 1080)), QSize(730, 518));
    // The margin is 1.4 inches, 134.4 pixels at 96 per inch. 730 + 134.4 exceeds 800 and 600 +
    // 134.4 exceeds 600, so both sides shrink, to 666 and 466 after rounding.
    EXPECT_EQ(TInfoDialogObj::InitialClientSize(0, 96, QSize(800, 600)), QSize(int(std::lround(800 - 134.4)), int(std::lround(600 - 134.4))));
}

TEST_F(InfoDialog, WindowTabsAndInPlaceLanguageChange) {
    TInfoDialogObj d;
    // Six entries, with 1085 used twice, select the taller window that the size check below
    // expects.
    d.HelpTexts = {1085, 1086, 1087, 1088, 1089, 1085};
    d.ProgURLRef = "?ref=info";
    d.ShowDialog(5001);
    ASSERT_NE(d.Window(), nullptr);
    QWidget* w = d.Window();
    EXPECT_EQ(w->size(), TInfoDialogObj::InitialClientSize(6, 96, QGuiApplication::primaryScreen()->availableGeometry().size()));
    EXPECT_EQ(w->windowTitle(), QString::fromStdString(SprResString(844)));
    QTabWidget* pc = Pages(d);
    ASSERT_NE(pc, nullptr);
    // Page 5004 has no text and so gets no tab.
    ASSERT_EQ(pc->count(), 5);
    EXPECT_EQ(pc->currentWidget()->objectName(), "tab5001");
    EXPECT_EQ(TabCaption(d, 5000), QString::fromStdString(SprResString(814)));
    EXPECT_EQ(TabCaption(d, 5003), QString::fromStdString(SprResString(849)));
    for (int n : {5000, 5001, 5002, 5003, 5005}) {
        THTMLPanel* hp = Panel(d, n);
        ASSERT_NE(hp, nullptr) << n;
        EXPECT_EQ(hp->HTML(), d.GetTabText(n));
        EXPECT_EQ(hp->URLAppendix, "?ref=info");
        EXPECT_EQ(hp->LinkColor, 0xB57254u);
        EXPECT_EQ(hp->ParagraphHeight, 12);
        EXPECT_EQ(hp->ParagraphHeight2, 6);
        EXPECT_TRUE(hp->AutoSize());
        EXPECT_EQ(hp->property("Tag").toInt(), n);
    }
    // Showing again only switches the tab; it does not rebuild the pages.
    THTMLPanel* before = Panel(d, 5000);
    d.ShowDialog(5000);
    EXPECT_EQ(pc->currentWidget()->objectName(), "tab5000");
    EXPECT_EQ(Panel(d, 5000), before);
    // An unknown page number leaves the current tab as it is.
    d.ShowDialog(4711);
    EXPECT_EQ(pc->currentWidget()->objectName(), "tab5000");

    // Language change in place: captions and pages change, the active tab stays.
    LoadLanguageStrings(1);
    // The strings must already be loaded at this point, since the captions and pages are built
    // from them.
    d.SetLanguage(1);
    EXPECT_EQ(d.Window(), w);
    EXPECT_EQ(pc->currentWidget()->objectName(), "tab5000");
    EXPECT_EQ(TabCaption(d, 5000), QString::fromStdString(SprResString(814)));
    EXPECT_EQ(w->windowTitle(), QString::fromStdString(SprResString(844)));
    EXPECT_EQ(Panel(d, 5005)->HTML(), d.GetTabText(5005));
    // Proves that the loaded strings really changed; otherwise the comparisons above would hold
    // even if nothing had been refreshed.
    EXPECT_NE(SprResString(814), "Introduction");
}

TEST_F(InfoDialog, HeaderImageAndReopening) {
    TInfoDialogObj d;
    int asked = -1;
    // Leaves the image null for languages other than 1, which must hide the header instead of
    // showing an empty area.
    d.OnFetchHeaderImage = [&asked](int32_t lang, QImage& img) {
        asked = lang;
        if (lang == 1) {
            img = QImage(40, 30, QImage::Format_RGB32);
            img.fill(Qt::blue);
        }
    };
    d.ShowDialog(5000);
    auto* header = d.Window()->findChild<TStretchImage*>("headerimg");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(header->isVisible());
    d.SetLanguage(1);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(header->isVisible());
    // One pixel more than the height of the supplied image.
    EXPECT_EQ(header->height(), 31);

    // Closing forgets the window; the next call builds a fresh one with the current language.
    QPointer<QWidget> old = d.Window();
    d.Window()->close();
    QApplication::processEvents();
    // processEvents does not carry out deferred deletions here, so they are sent explicitly before
    // the checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d.Window(), nullptr);
    EXPECT_TRUE(old.isNull());
    // Reset so that the 1 below must come from a new request: the object kept its language while
    // the window was gone.
    asked = -1;
    d.ShowDialog(5005);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Pages(d)->currentWidget()->objectName(), "tab5005");
}

TEST_F(InfoDialog, WheelOverPanelScrollsItsPage) {
    TInfoDialogObj d;
    // Repeated long texts, together with the smaller window below, make the page taller than its
    // view; without a scroll range the wheel would have no effect.
    d.HelpTexts = {880, 882, 877, 880, 882, 877, 880, 882};
    d.ShowDialog(5000);
    QWidget* w = d.Window();
    w->resize(660, 500);
    QApplication::processEvents();
    auto* sb = w->findChild<QScrollArea*>("sb5000");
    ASSERT_NE(sb, nullptr);
    ASSERT_GT(sb->verticalScrollBar()->maximum(), 100)
        << Panel(d, 5000)->height() << " " << Panel(d, 5000)->width() << " " << Panel(d, 5000)->ContentHeight() << " "
        << sb->viewport()->height() << " " << sb->widget()->height() << " " << sb->isVisible();
    bool handled = true;
    // The wheel value is applied in pixels with its sign reversed: -120 scrolls down by 120, and
    // +120 returns to the top.
    d.PanelMouseWheel(Panel(d, 5000), -120, handled);
    EXPECT_EQ(sb->verticalScrollBar()->value(), 120);
    d.PanelMouseWheel(Panel(d, 5000), 120, handled);
    EXPECT_EQ(sb->verticalScrollBar()->value(), 0);
}

TEST_F(InfoDialog, FormStyle) {
    TInfoDialogObj d;
    d.ShowDialog(5000);
    EXPECT_FALSE(d.Window()->windowFlags() & Qt::WindowStaysOnTopHint);
    d.SetWindowFormStyle(pfsSystemStayOnTop);
    EXPECT_TRUE(d.Window()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so it has to be shown again afterwards.
    EXPECT_TRUE(d.Window()->isVisible());
}

} // namespace
