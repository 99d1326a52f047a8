// The program object applies a language to the main window: texts and, for
// Arabic, the right-to-left layout; switching back restores both. Japanese and
// Simplified Chinese bring fonts of their own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>

#include "GlyphFamilies.h"
#include "InterfaceFonts.h"
#include "PlatformFiles.h"
#include "QStringPrinter.h"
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

// Japanese and Simplified Chinese give the application fonts made for them, for the
// characters the user's font does not draw, in the user's size, down to the widgets; Latin
// and Cyrillic letters stay in the user's font, a widget with a font of its own (the memos'
// font the user chooses) keeps it, and any other language brings back the user's font as it
// was. A font the desktop sets meanwhile is the user's from then on.
TEST_F(ProgObjLanguagesTest, JapaneseAndChineseBringFontsOfTheirOwnOtherLanguagesTheUsers)
{
    const QFont Before = QApplication::font();
    QApplication::setFont(QFont("DejaVu Serif", 13));
    const QFont User = QApplication::font();
    auto* Memo = new QPlainTextEdit(&W);
    Memo->setFont(QFont("Liberation Mono", 10));
    const struct {
        int32_t Language;
        const char* Text;
        const std::set<QString>& Fonts;
    } Cases[] = {{10, "単語の長さを設定する (Lexavo, Русский)", JapaneseFonts()},
                 {5, "设置单词长度 (Lexavo, Русский)", SimplifiedChineseFonts()}};
    for (const auto& C : Cases) {
        P->SetLanguage(C.Language);
        QApplication::processEvents();
        const QString Text = QString::fromUtf8(C.Text);
        for (const QFont& F : {QApplication::font(), Button->font()}) {
            const std::set<QString> Families = FamiliesOfCJK(Text, F);
            EXPECT_TRUE(Families.size() == 1 && C.Fonts.count(*Families.begin()))
                << C.Language << ": \"" << C.Text << "\" has its CJK characters drawn in " << FamilyNames(Families);
            EXPECT_EQ(FamiliesOfOtherLetters(Text, F), std::set<QString>{"DejaVu Serif"}) << C.Language;
            EXPECT_EQ(F.pointSize(), 13) << C.Language;
        }
        EXPECT_EQ(QFontInfo(Memo->font()).family(), "Liberation Mono") << C.Language;
        EXPECT_EQ(Memo->font().pointSize(), 10) << C.Language;
    }
    for (int32_t L : {1, 13, 0}) {
        P->SetLanguage(10);
        P->SetLanguage(L);
        EXPECT_EQ(QApplication::font(), User) << L;
        EXPECT_EQ(QFontInfo(Memo->font()).family(), "Liberation Mono") << L;
    }

    QApplication::setFont(QFont("DejaVu Sans", 8));
    const QFont Desktop = QApplication::font();
    P->SetLanguage(5);
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    EXPECT_EQ(QApplication::font().families().first(), "DejaVu Sans");
    P->SetLanguage(1);
    EXPECT_EQ(QApplication::font(), Desktop);
    QApplication::setFont(Before);
}

// The locale of each language, and the families of the locales: fonts that are not installed
// are left out, and languages whose characters look alike in every font have none.
TEST(InterfaceFonts, LocalesOfTheLanguagesAndTheirFamilies)
{
    EXPECT_EQ(LanguageLocale(3).name(), "pt_BR");
    EXPECT_EQ(LanguageLocale(5).name(), "zh_CN");
    EXPECT_EQ(LanguageLocale(5).script(), QLocale::SimplifiedHanScript);
    EXPECT_EQ(LanguageLocale(10).language(), QLocale::Japanese);
    EXPECT_EQ(LanguageLocale(14).language(), QLocale::Korean);
    EXPECT_EQ(LanguageLocale(17), QLocale::c());
    EXPECT_EQ(LanguageLocale(-1), QLocale::c());

    const QStringList Japanese = LanguageFontFamilies(LanguageLocale(10));
    const QStringList Chinese = LanguageFontFamilies(LanguageLocale(5));
    ASSERT_FALSE(Japanese.isEmpty()) << "the run and test commands install IPA Gothic";
    ASSERT_FALSE(Chinese.isEmpty()) << "the run and test commands install WenQuanYi Micro Hei";
    for (const QStringList& List : {Japanese, Chinese})
        for (const QString& F : List) EXPECT_TRUE(QFontDatabase::hasFamily(F)) << F.toStdString();
    for (const QString& F : Japanese) EXPECT_TRUE(JapaneseFonts().count(F)) << F.toStdString();
    for (const QString& F : Chinese) EXPECT_TRUE(SimplifiedChineseFonts().count(F)) << F.toStdString();
    for (const char* Other : {"en_US", "de_DE", "ru_RU", "ar_EG", "ko_KR", "zh_TW"})
        EXPECT_TRUE(LanguageFontFamilies(QLocale(QString::fromLatin1(Other))).isEmpty()) << Other;
}

// The fonts for Japanese and Chinese made from fonts a user may have: a font that draws the
// language's Han characters in a font of the language already stays as it is; otherwise the
// language's font draws them, in the base's size, while Latin, Greek and Cyrillic letters
// keep the fonts the base draws them in (unless those are fonts with Han characters).
TEST(InterfaceFonts, FontsOfTheLanguagesMadeFromTheUsersFont)
{
    const QString Letters = QString::fromUtf8("Lexavo Ελληνικά Русский");
    const struct {
        int32_t Language;
        const char* Text;
        const std::set<QString>& Fonts;
    } Languages[] = {{10, "単語の長さを設定する", JapaneseFonts()}, {5, "设置单词长度", SimplifiedChineseFonts()}};
    for (const char* Family : {"DejaVu Serif", "Sans Serif", "WenQuanYi Micro Hei", "IPAGothic", "Liberation Mono"}) {
        const QFont Base(QString::fromLatin1(Family), 11);
        const std::set<QString> BaseLetters = FamiliesOfOtherLetters(Letters, Base);
        for (const auto& L : Languages) {
            const QString Text = QString::fromUtf8(L.Text);
            const QFont F = LanguageFont(Base, LanguageLocale(L.Language));
            const std::string Case = std::string(Family) + " for " + std::to_string(L.Language);
            const std::set<QString> CJK = FamiliesOfCJK(Text + Letters, F);
            EXPECT_TRUE(CJK.size() == 1 && L.Fonts.count(*CJK.begin())) << Case << ": " << FamilyNames(CJK);
            EXPECT_EQ(F.pointSize(), 11) << Case;
            if (!HasCJKFont(BaseLetters)) {
                EXPECT_EQ(FamilyNames(FamiliesOfOtherLetters(Text + Letters, F)), FamilyNames(BaseLetters)) << Case;
            }
            const std::set<QString> BaseCJK = FamiliesOfCJK(Text, Base);
            if (BaseCJK.size() == 1 && L.Fonts.count(*BaseCJK.begin())) {
                EXPECT_EQ(F, Base) << Case;
            }
        }
    }
    // A font of Chinese gives way to the Japanese fonts, and a Japanese font to the Chinese.
    EXPECT_EQ(LanguageFont(QFont("WenQuanYi Micro Hei"), LanguageLocale(10)).families(),
              LanguageFontFamilies(LanguageLocale(10)) + QStringList{"WenQuanYi Micro Hei"});
    const QStringList ChineseOverJapanese = LanguageFont(QFont("IPAGothic"), LanguageLocale(5)).families();
    EXPECT_LT(ChineseOverJapanese.indexOf("WenQuanYi Micro Hei"), ChineseOverJapanese.indexOf("IPAGothic"));
    EXPECT_EQ(LanguageFont(QFont("Liberation Mono"), QLocale("de_DE")), QFont("Liberation Mono"));
}

}  // namespace
