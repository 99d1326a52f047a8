#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "Patience.h"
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
