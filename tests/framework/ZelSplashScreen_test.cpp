#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <functional>
#include <string>
#include <vector>

#include "Patience.h"
#include "WhenModal.h"
#include "ZelDialogObjects.h"
#include "ZelSplashScreen.h"

namespace {

QImage Picture(int W, int H)
{
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(Qt::darkBlue);
    return I;
}

// Processes events until the splash window is gone or the time is up.
bool WaitForClose(int AMilliseconds)
{
    QElapsedTimer T;
    T.start();
    while (SplashScreenForm && T.elapsed() < AMilliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return SplashScreenForm == nullptr;
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (SplashScreenForm) SplashScreenForm->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void TearDown() override
    {
        if (SplashScreenForm) SplashScreenForm->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(SplashTest, TimerIntervalIsAFifthOfTheDuration)
{
    for (auto [Duration, Interval] : {std::pair{2500, 500}, {1002, 200}, {4, 0}}) {
        ShowSplashPicture(Picture(30, 20), Duration, 0, 0);
        ASSERT_NE(SplashScreenForm, nullptr);
        EXPECT_EQ(SplashScreenForm->Timer->interval(), Interval);
        EXPECT_TRUE(SplashScreenForm->Timer->isActive());
        SplashScreenForm->close();
        EXPECT_EQ(SplashScreenForm, nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SplashTest, ClosesOnTheFifthTickAndIsFreed)
{
    ShowSplashPicture(Picture(30, 20), 2500, 0, 0);
    QPointer<TSplashScreen> F = SplashScreenForm;
    ASSERT_TRUE(F);
    EXPECT_TRUE(F->isVisible());
    for (int i = 1; i <= 4; ++i) {
        F->TimerTick();
        ASSERT_EQ(SplashScreenForm, F.data()) << "closed after tick " << i;
        EXPECT_TRUE(F->isVisible());
    }
    F->TimerTick();
    EXPECT_EQ(SplashScreenForm, nullptr);
    EXPECT_FALSE(F->Timer->isActive());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F.isNull());
}

TEST_F(SplashTest, ClosesByItsOwnTimerWithoutBlocking)
{
    QElapsedTimer T;
    T.start();
    ShowSplashPicture(Picture(30, 20), 100, 0, 0);
    // The call returns at once, not when its five ticks have run out: the window stays open
    // while the caller goes on.
    ASSERT_NE(SplashScreenForm, nullptr);
    EXPECT_TRUE(SplashScreenForm->isVisible());
    EXPECT_LT(SplashScreenForm->TickCount, 5);
    EXPECT_TRUE(SplashScreenForm->Timer->isActive());
    EXPECT_TRUE(WaitForClose(kPatienceMs));
    EXPECT_GE(T.elapsed(), 80);
}

TEST_F(SplashTest, ClickClosesAtOnceAndStopsTheTimer)
{
    ShowSplashPicture(Picture(30, 20), 2500, 0, 0);
    QPointer<TSplashScreen> F = SplashScreenForm;
    ASSERT_TRUE(F);
    QTimer* Timer = F->Timer;
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(F->Image, &Press);
    QApplication::sendEvent(F->Image, &Release);
    EXPECT_EQ(SplashScreenForm, nullptr);
    EXPECT_FALSE(Timer->isActive());
    EXPECT_FALSE(F->isVisible());
}

TEST_F(SplashTest, SecondCallKeepsOneWindowAndOneTimer)
{
    ShowSplashPicture(Picture(30, 20), 2500, 0, 0);
    TSplashScreen* First = SplashScreenForm;
    First->TimerTick();
    ShowSplashPicture(Picture(60, 40), 1000, 0, 0);
    EXPECT_EQ(SplashScreenForm, First);
    EXPECT_EQ(First->TickCount, 1);
    EXPECT_EQ(First->Timer->interval(), 500);
    EXPECT_EQ(First->findChildren<QTimer*>().size(), 1);
    EXPECT_EQ(First->size(), QSize(30, 20));
}

TEST_F(SplashTest, PlacementByCentrePointOrOnTheScreen)
{
    ShowSplashPicture(Picture(300, 200), 2500, 400, 500);
    ASSERT_NE(SplashScreenForm, nullptr);
    EXPECT_EQ(SplashScreenForm->pos(), QPoint(350, 300));
    EXPECT_EQ(SplashScreenForm->size(), QSize(300, 200));
    SplashScreenForm->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ShowSplashPicture(Picture(100, 60), 2500, 0, 0);
    ASSERT_NE(SplashScreenForm, nullptr);
    const QRect G = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(SplashScreenForm->pos(), QPoint(G.x() + (G.width() - 100) / 2, G.y() + (G.height() - 60) / 2));
}

TEST_F(SplashTest, MissingResourceOrPictureShowsAnEmptyWindow)
{
    ShowSplash(2500, "no-such-resource.png", QImage(), 0, 0);
    ASSERT_NE(SplashScreenForm, nullptr);
    EXPECT_TRUE(SplashScreenForm->Image->pixmap().isNull());
    EXPECT_EQ(SplashScreenForm->size(), QSize(300, 200));
}

TEST_F(SplashTest, ProgramPictureIsDrawn)
{
    const QImage I = MakeProgramPicture("Lexavo", "Words", 400, 250);
    ASSERT_EQ(I.size(), QSize(400, 250));
    // The band at the top is coloured, the area below stays mostly white.
    EXPECT_NE(I.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(I.pixelColor(399, 249), QColor(Qt::white));
    EXPECT_TRUE(MakeProgramPicture("x", "y", 0, 10).isNull());
}

// A dialog opened while the splash window is up, be the splash the active window or no
// window active at all, belongs to another window than the splash: the splash closes by
// itself when its time is up, and a dialog of its own would go with it, from under the
// caller that runs the dialog and holds it.
TEST_F(SplashTest, DialogsOutliveTheSplashWindow)
{
    struct Case {
        const char* Name;
        bool SplashActive;  // else no window is active
        std::function<std::string()> Open;
        const char* Button;
        std::string Answer;  // what Open answers after a click on Button
    };
    const std::vector<Case> cases = {
        {"input box, splash active", true,
         [] {
             std::string r;
             ShowInputBox("c", "p", "OK", "Cancel", "typed", false, r);
             return r;
         },
         "bt_ok", "typed"},
        {"question form, splash active", true,
         [] { return std::to_string(ShowQuestionForm("c", "t", "Yes", "No", NulText(), NulText(), false)); },
         "bt_first", std::to_string(mrYes)},
        {"question dialog, splash active", true,
         [] { return std::to_string(ShowQuestionDialog("c", "t", "Yes", "No", NulText())); }, "bt_first",
         std::to_string(mrYes)},
        {"input box, no window active", false,
         [] {
             std::string r;
             ShowInputBox("c", "p", "OK", "Cancel", "typed", false, r);
             return r;
         },
         "bt_ok", "typed"},
    };
    for (const Case& c : cases) {
        ShowSplashPicture(Picture(30, 20), 250, 0, 0);
        QPointer<QWidget> splash(SplashScreenForm);
        ASSERT_NE(splash, nullptr) << c.Name;
        if (c.SplashActive) {
            splash->activateWindow();
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), splash.data()) << c.Name;
        } else {
            // Another window is active and goes: none is active then, and the splash is the
            // only window shown.
            QWidget other;
            other.show();
            other.activateWindow();
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            other.hide();
            ASSERT_EQ(QApplication::activeWindow(), nullptr) << c.Name;
            for (QWidget* w : QApplication::topLevelWidgets())
                ASSERT_TRUE(w == splash || !w->isVisible()) << c.Name << ": " << w->objectName().toStdString();
        }
        bool ownedBySplash = false, outlived = false;
        WhenModal([&](QWidget* d) {
            QPointer<QWidget> dialog(d);
            ownedBySplash = d->parentWidget() && d->parentWidget() == splash.data();
            // So that a dialog the splash would take along ends here instead, and the test
            // program goes on.
            if (ownedBySplash) d->setParent(nullptr, d->windowFlags());
            // The splash's time runs out while the dialog is open.
            QElapsedTimer t;
            t.start();
            while (splash && t.elapsed() < kPatienceMs) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            outlived = dialog && dialog->isVisible();
            if (dialog)
                if (auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(c.Button))) b->click();
        });
        const std::string answer = c.Open();
        EXPECT_TRUE(splash.isNull()) << c.Name << ": the splash closed meanwhile";
        EXPECT_FALSE(ownedBySplash) << c.Name;
        EXPECT_TRUE(outlived) << c.Name;
        EXPECT_EQ(answer, c.Answer) << c.Name;
    }
}

} // namespace

// The subtitle of the program picture stays readable on the low header picture of the
// info dialog: its letters span at least 8 pixel rows.
TEST(ProgramPicture, HeaderSubtitleIsReadable) {
    const int W = 520, H = 90, Band = H * 3 / 5;
    const QImage with = MakeProgramPicture("Lexavo", "New words from syllables", W, H);
    const QImage without = MakeProgramPicture("Lexavo", "", W, H);
    int first = -1, last = -1;
    for (int y = Band * 2 / 3; y < Band; ++y)
        for (int x = 0; x < W; ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    ASSERT_GE(first, 0) << "no subtitle drawn";
    EXPECT_GE(last - first + 1, 8);
    EXPECT_LT(last, Band);  // inside the coloured band
}
