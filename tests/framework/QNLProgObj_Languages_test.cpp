// The program object applies a language to the main window: texts and, for
// Arabic, the right-to-left layout; switching back restores both.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "PlatformFiles.h"
#include "QNLProgObj.h"
#include "ProgFoldersFixture.h"
#include "SprResGlobal.h"
#include "ZelSplashScreen.h"

namespace {

class ProgObjLanguagesTest : public TProgFoldersFixture {
protected:
    void SetUp() override
    {
        TProgFoldersFixture::SetUp();
        if (HasFatalFailure()) return;
        QMenu* S = W.menuBar()->addMenu("m_settings");
        S->setObjectName("m_settings");
        Button = new QPushButton("button", &W);
        W.setCentralWidget(Button);
        P = std::make_unique<TQNLProgObj>(&W);
        P->ProgID = "LX";
        P->SetProgName("Lexavo");
        P->SetProgFileExtSettings("lxs");
        P->SystemLocaleName = "en_US";
        P->UseCommandLineOverride = true;
        P->ProgWebsiteEN = "lexavo.example/lexavo";
        P->ScreenInfoProvider = [] { return TProgScreenInfo{1, 1920, 1080, 96, {}}; };
        ASSERT_TRUE(P->ProgObjStartup());
        if (SplashScreenForm) SplashScreenForm->close();
    }
    void TearDown() override
    {
        if (SplashScreenForm) SplashScreenForm->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        P.reset();
        TProgFoldersFixture::TearDown();
    }
    std::string Caption(const char* AName)
    {
        if (QAction* A = W.findChild<QAction*>(AName)) return A->text().toStdString();
        return "<missing " + std::string(AName) + ">";
    }

    QMainWindow W;
    QPushButton* Button = nullptr;
    std::unique_ptr<TQNLProgObj> P;
};

TEST_F(ProgObjLanguagesTest, ArabicMirrorsTheWindowAndEnglishRestoresIt)
{
    P->SetLanguage(0);
    EXPECT_EQ(W.layoutDirection(), Qt::LeftToRight);
    const std::string EnglishReset = Caption("m_settings_reset");
    EXPECT_EQ(EnglishReset, "Reset Settings");

    P->SetLanguage(13);
    EXPECT_EQ(W.layoutDirection(), Qt::RightToLeft);
    // Child widgets inherit the direction.
    EXPECT_EQ(Button->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(Button->isRightToLeft());
    EXPECT_EQ(Caption("m_settings_reset"), "إعادة تعيين الإعدادات");

    P->SetLanguage(0);
    EXPECT_EQ(W.layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(Button->isRightToLeft());
    EXPECT_EQ(Caption("m_settings_reset"), EnglishReset);
}

TEST_F(ProgObjLanguagesTest, LeftToRightLanguagesKeepTheLayout)
{
    const struct {
        int32_t Language;
        const char* Reset;
    } Cases[] = {{7, "Сбросить параметры"}, {5, "重置设置"}, {10, "設定をリセット"}, {12, "Resetuj ustawienia"}};
    for (const auto& C : Cases) {
        P->SetLanguage(13);
        P->SetLanguage(C.Language);
        EXPECT_EQ(W.layoutDirection(), Qt::LeftToRight) << C.Language;
        EXPECT_EQ(Caption("m_settings_reset"), C.Reset) << C.Language;
    }
}

}  // namespace
