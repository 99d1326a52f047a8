/*
 * Exercises the program object as a whole: its defaults, the handing on of values to its settings
 * and info dialog objects, its start-up sequence, language choice and web links. Most tests build
 * the object with MakeProgObj, which sets names, offered languages, locale and screen figures
 * before anything is run, because start-up and language detection read that configuration.
 * Callbacks such as OnLanguageChange or URLOpener are replaced by lambdas that record calls, so
 * that order and number can be compared with an expected list. The UI string table, visible as
 * SprResLanguage, is global state shared by all program objects, so tests check it beside the
 * object's own language.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <optional>

#include "LexavoLinks.h"
#include "PlatformFiles.h"
#include "QNLProgObj.h"
#include "ProgFoldersFixture.h"
#include "SprResGlobal.h"
#include "ZelConfig.h"

namespace {

// Every test runs with its own program folder and per-user configuration folder.
class ProgObjTest : public TProgFoldersFixture {
protected:
    void SetUp() override
    {
        TProgFoldersFixture::SetUp();
        // A fatal assertion leaves just the function it stands in, so a failed base SetUp would
        // otherwise carry on here with half-prepared folders.
        if (HasFatalFailure()) return;
        // Messages are collected as text instead of being shown. Two strings "A" and "B" become
        // "A|B", or "A|B|error" when the flag is set.
        ProgObjMessageHandler = [this](const std::string& C, const std::string& T, bool E) {
            Messages.push_back(C + "|" + T + (E ? "|error" : ""));
        };
    }
    void TearDown() override
    {
        TProgFoldersFixture::TearDown();
    }
    // A program object configured like this program's main window.
    std::unique_ptr<TQNLProgObj> MakeProgObj(QWidget* AOwner, const std::string& ALocale = "en_US")
    {
        auto P = std::make_unique<TQNLProgObj>(AOwner);
        P->ProgID = "LX";
        P->SetProgName("Lexavo");
        P->ProgNameDE = "Lexavoro";
        P->SetProgFileExtSettings("lxs");
        P->SetLanguages({langEN, langDE, langDA, langES, langFR, langIT, langNL, langPL, langPTBR, langRU, langSR,
                         langBG, langAR, langJA, langZHSIMP});
        P->SettingsTabAutoStart = true;
        // The locale comes from the caller, so the language found does not depend on the machine
        // running the tests.
        P->SystemLocaleName = ALocale;
        P->UseCommandLineOverride = true;
        P->ProgWebsiteEN = "lexavo.example/lexavo";
        P->ProgWebsiteDE = "lexavo.example/de/lexavo";
        P->ProgWebsiteES = "lexavo.example/es/lexavo";
        P->ProgWebsiteFR = "lexavo.example/fr/lexavo";
        // Fixed screen figures keep window placement independent of the real display.
        P->ScreenInfoProvider = [] { return TProgScreenInfo{1, 1920, 1080, 96, {}}; };
        return P;
    }
    // Binary mode keeps line ends and zero bytes exactly as the test gives them. The stream is
    // closed on return, so the file can be read straight away. The folder must already exist,
    // since ofstream does not create it.
    void WriteFile(const std::string& APath, const std::string& AText)
    {
        std::ofstream F(APath, std::ios::binary);
        F << AText;
    }
    // The name has to match the one given to SetProgName in MakeProgObj, or test and program
    // object would look in different folders. Callers append a file name without adding a
    // separator.
    std::string UserSettingsFolder() { return GetUserSettingsFolder("Lexavo"); }

    std::vector<std::string> Messages;
};

// ---------------------------------------------------------------- construction

TEST_F(ProgObjTest, ConstructorDefaultsAndEnglishTable)
{
    // Loads another language first. Without this, the later check for language 0 could pass on a
    // table that was in English anyway, and would prove nothing about the constructor.
    LoadLanguageStrings(1);
    TQNLProgObj P(nullptr);
    EXPECT_EQ(P.ProgID, "XX");
    EXPECT_EQ(P.ProgName(), "ProgName");
    EXPECT_EQ(P.ProgFileExtSettings(), "cfg");
    EXPECT_EQ(P.ProgYear, "2008");
    EXPECT_EQ(P.ProgCompilationDate(), "2024/08/13");
    EXPECT_EQ(P.SplashScreenDuration, 2500);
    EXPECT_EQ(P.ColorLinks, 11891284u);
    EXPECT_TRUE(P.Languages().Contains(langEN));
    EXPECT_TRUE(P.Languages().Contains(langDE));
    EXPECT_FALSE(P.Languages().Contains(langFR));
    EXPECT_EQ(P.CodePage(), 65001);
    EXPECT_EQ(P.Language(), 0);
    // No owner was passed, so there is no main form to work on.
    EXPECT_FALSE(P.MainForm);
    // The constructor fills the UI table in English.
    EXPECT_EQ(SprResLanguage, 0);
    EXPECT_EQ(SprResString(12), "Settings");
    // The settings object got nothing handed on by the defaults.
    EXPECT_EQ(P.SettingsObj->ProgName, "");
    // Stops the test on a wrong count, because the checks below address entries up to index 16.
    ASSERT_EQ(P.BatchKeyDefaults->Count(), 17);
    EXPECT_EQ(P.BatchKeyDefaults->GetKey(0), "save");
    EXPECT_EQ(P.BatchKeyDefaults->GetValue("search-subdirs", "?"), "1");
    EXPECT_EQ(P.BatchKeyDefaults->GetKey(16), "delfile");
}

// Three date layouts lead to the same results. For "13.08.2024" the year is "2024", the version
// drops the century and leading zeros to give "24.8.13", and the compact form keeps two digits per
// part, "240813". Text that is no full date, even a bare "2024", yields an empty year and passes
// through both version functions unchanged.
TEST_F(ProgObjTest, DerivedDateValues)
{
    struct Case {
        const char* Date;
        const char* Year;
        const char* Version;
        const char* YYMMDD;
    } Cases[] = {
        {"2024/08/13", "2024", "24.8.13", "240813"},
        {"13.08.2024", "2024", "24.8.13", "240813"},
        {"13/08/2024", "2024", "24.8.13", "240813"},
        {"2024", "", "2024", "2024"},
        {"abcdefghijk", "", "abcdefghijk", "abcdefghijk"},
        {"", "", "", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Date);
        EXPECT_EQ(CompilationYearOf(C.Date), C.Year);
        EXPECT_EQ(VersionOf(C.Date), C.Version);
        EXPECT_EQ(VersionAsYYMMDDOf(C.Date), C.YYMMDD);
    }
}

// Each mirrored setter updates the program object and passes the value to the settings object. The
// save-related ones first compare with the current value, so setting the same value again raises
// no change event.
TEST_F(ProgObjTest, MirroringSettersHandOnOnlyChanges)
{
    TQNLProgObj P(nullptr);
    int SaveChanges = 0;
    P.SettingsObj->OnSaveSettingsChange = [&] { ++SaveChanges; };
    P.SetSettingsAutoSaveOnExit(false);   // unchanged: nothing handed on
    // The window-size memory is on by default, so this call changes nothing either.
    P.SetSettingsSaveWindowSize(true);
    EXPECT_EQ(SaveChanges, 0);
    P.SetSettingsAutoSaveOnExit(true);
    EXPECT_EQ(SaveChanges, 1);
    EXPECT_TRUE(P.SettingsObj->AutoSaveOnExit());
    P.SetProgFileExtSettings("lxs");
    // The start file name is built from the extension: "lxs" gives "start.lxs".
    EXPECT_EQ(P.SettingsObj->StartFileName(), "start.lxs");
    P.SetProgName("Lexavo");
    EXPECT_EQ(P.SettingsObj->ProgName, "Lexavo");
    P.SetSettingsTabCodePage(true);
    EXPECT_TRUE(P.SettingsObj->TabCodePage);
    P.SetFileExtensions({"syl", "txt"});
    EXPECT_EQ(P.SettingsObj->FileExtensions(), (std::vector<std::string>{"syl", "txt"}));
    P.SetLanguages({langEN, langFR});
    EXPECT_EQ(P.SettingsObj->Languages, (std::vector<int32_t>{langEN, langFR}));
}

TEST_F(ProgObjTest, SetInfoHelpTextsSkipsNonNumbers)
{
    TQNLProgObj P(nullptr);
    // Numbers are shifted by 975 to become text numbers: 110 gives 1085, 112 gives 1087 and 114.0
    // gives 1089. The empty value is skipped, and so is "113", because text does not count as a
    // number even when it holds digits.
    P.SetInfoHelpTexts(110, TVarNumber(), 112, "113", 114.0);
    EXPECT_EQ(P.InfoDialogObj->HelpTexts, (std::vector<int32_t>{1085, 1087, 1089}));
    // The new list replaces the old one. The bool is skipped. Halves round to the even neighbour,
    // so 2.5 becomes 2 and then 977, while 3.5 becomes 4 and then 979. Negative numbers are
    // accepted, -1 giving 974. A value too large for 32 bits ends at INT32_MAX instead of wrapping
    // round.
    P.SetInfoHelpTexts(true, 2.5, 3.5f, -1, static_cast<long long>(1) << 40);
    EXPECT_EQ(P.InfoDialogObj->HelpTexts, (std::vector<int32_t>{977, 979, 974, INT32_MAX}));
}

TEST_F(ProgObjTest, FacadeForwardsAndProgVariantsRejectText)
{
    TQNLProgObj P(nullptr);
    const int32_t T0 = P.AddSettingsTab(15, "general");
    const int32_t T1 = P.AddSettingsTabProg(1, "creator");
    EXPECT_EQ(T0, 0);
    EXPECT_EQ(T1, 1);
    // The Prog variants need a number to shift by 975. Text is refused with -1 and no tab is
    // created, which the count of 2 below confirms.
    EXPECT_EQ(P.AddSettingsTabProg("x", "bad"), -1);
    EXPECT_EQ(P.SettingsObj->GetCustomTabCount(), 2);
    EXPECT_EQ(P.SettingsObj->Tabs()[1].WindowCaption, 976);

    // Items are numbered in one sequence across all tabs: the first tab holds 0 to 2 and the
    // second goes on with 3. These returned numbers are what SetSettingsHint and the GetSetting
    // calls take later.
    EXPECT_EQ(P.AddSettingsHeader(T0, 619), 0);
    EXPECT_EQ(P.AddSettingsFontName(T0, 619, true, "font", "Liberation Mono", 1, false, 0, 120), 1);
    EXPECT_EQ(P.AddSettingsEdit(T0, 622, true, "fontsize", "10", 2, false, 0, 120), 2);
    EXPECT_EQ(P.AddSettingsHeaderProg(T1, 44), 3);
    EXPECT_EQ(P.SettingsObj->Item(3)->CaptionText, 975 + 44);
    EXPECT_EQ(P.AddSettingsRadioGroup(T1, "writing", 0, 4), 4);
    // The 4 is the item number returned for the radio group above, which ties this button to it.
    EXPECT_EQ(P.AddSettingsRadioItemProg(T1, 4, 0, "likelist", 45), 5);
    EXPECT_EQ(P.AddSettingsRadioItem(T1, 4, 1, "uppercase", 429, true, 225, -1), 6);
    EXPECT_EQ(P.AddSettingsCheckBoxProg(T1, 46, false, "wordsbeside", true, 7), 7);
    EXPECT_EQ(P.AddSettingsMemo(T1, 56, "rules", "a>b", 8), 8);
    // An empty caption number is refused with -1 and uses up no item number, so the reset button
    // below still gets 9.
    EXPECT_EQ(P.AddSettingsMemo(T1, TVarNumber(), "rules2", "", 9), -1);
    EXPECT_TRUE(P.SetSettingsHint(8, 57));
    // A refused hint leaves the earlier one in place, so item 8 still has 975 + 57 = 1032.
    EXPECT_FALSE(P.SetSettingsHint(8, "57"));
    EXPECT_EQ(P.SettingsObj->Item(8)->HintText, 975 + 57);
    EXPECT_EQ(P.AddSettingsResetButton(T1, 58, 8, false, 0, 9), 9);
    EXPECT_EQ(P.AddSettingsCodePage(T1, 240, true, "codepage", 65001, 10), 10);
    EXPECT_EQ(P.AddSettingsPlainEdit(T1, "plain", " 42 ", 11), 11);
    EXPECT_EQ(P.AddSettingsInsertButtonProg(T1, 60, 11, "abc", false, 0, 12), 12);
    EXPECT_EQ(P.AddSettingsCheckBoxPlain(T1, 20, "plaincheck", false, 13), 13);

    EXPECT_EQ(P.GetSettingStr(1), "Liberation Mono");
    EXPECT_EQ(P.GetSettingInt(2, -1), 10);
    // Blanks around the digits do not matter: " 42 " reads as 42.
    EXPECT_EQ(P.GetSettingInt(11, -1), 42);
    EXPECT_TRUE(P.GetSettingBool(7));
    EXPECT_EQ(P.GetSettingInt(4, -1), 0);
    // An item number that does not exist returns the caller's default.
    EXPECT_EQ(P.GetSettingStr(500, "dflt"), "dflt");
    // Values are held as text and converted on request, so the "10" of item 2 can be read as an
    // integer or as a floating-point number.
    EXPECT_DOUBLE_EQ(P.GetSettingFloat(2, 0), 10.0);
}

TEST_F(ProgObjTest, StoredComboBoxFollowsLoadAndReset)
{
    QMainWindow W;
    auto P = MakeProgObj(&W);
    QComboBox Box(&W);
    Box.setEditable(true);
    EXPECT_EQ(P->AddStoredComboBox(&Box, "creator", "length", "3-6"), 0);
    Box.setEditText("2-9");
    ASSERT_TRUE(P->SettingsObj->SaveSettings(2, ProgDir.path().toStdString() + "/p.lxs", false));
    // A third value, neither the default nor the saved one, so that the reset and the load each
    // have to change the box to pass.
    Box.setEditText("1");
    P->SettingsObj->ResetToDefaults();
    EXPECT_EQ(Box.currentText().toStdString(), "3-6");
    ASSERT_TRUE(P->SettingsObj->LoadSettings(ProgDir.path().toStdString() + "/p.lxs", false));
    EXPECT_EQ(Box.currentText().toStdString(), "2-9");
}

// ---------------------------------------------------------------- start-up

TEST_F(ProgObjTest, StartupRunsItsStepsInOrder)
{
    // The window is declared before the program object and therefore destroyed after it, so the
    // object never outlives its owner.
    QMainWindow W;
    W.menuBar()->addMenu("File");
    QMenu* Settings = W.menuBar()->addMenu("x");
    // The object name marks this as the settings menu. The title "x" is replaced during start-up,
    // and the menus on either side show that it keeps its position.
    Settings->setObjectName("m_settings");
    W.menuBar()->addMenu("Lists");
    auto P = MakeProgObj(&W);
    P->AddSettingsTab(15, "general");
    P->UseCommandLineOverride = true;
    P->CommandLineOverride = {"plain-parameter"};
    ASSERT_TRUE(P->ProgObjStartup());
    // The order matters: the language must be known before the title, for example, since the title
    // uses a language-dependent program name. A new start-up step has to be added here at its
    // proper place.
    const std::vector<std::string> Expected = {"batchmode", "hooks",      "language",    "title",
                                               "zipwarning", "hide",      "configure",   "loadsettings",
                                               "splash", "infodialog", "commandline", "menus",     "maximize",
                                               "captions",   "done"};
    EXPECT_EQ(P->StartupTrace, Expected);
    EXPECT_TRUE(P->StartupDone);
    EXPECT_TRUE(P->SettingsObj->ProgObjInitialized);
    EXPECT_TRUE(P->ShowMainForm);
    EXPECT_EQ(W.windowTitle().toStdString(), "Lexavo - Quennel Media");
    // The configuration reached the settings object.
    EXPECT_EQ(P->SettingsObj->ProgID, "LX");
    // The reference is made up of "&rf=", the program ID in lower case, the origin letter, "w",
    // the language code and the compact version: lx + e + w + en + 240813. The info dialog gets
    // the same with origin "h".
    EXPECT_EQ(P->SettingsObj->ProgURLRef, "&rf=lxewen240813");
    EXPECT_EQ(P->SettingsObj->ProgVersionAsYYMMDD, "240813");
    EXPECT_TRUE(P->SettingsObj->TabAutoStart);
    EXPECT_EQ(P->InfoDialogObj->ProgURLRef, "&rf=lxhwen240813");
    EXPECT_EQ(P->InfoDialogObj->ProgVersion, "24.8.13");
    // The settings menu is filled in place; software and info menus follow at the end.
    const QList<QAction*> Bar = W.menuBar()->actions();
    // Three menus were added above and start-up appends two. The assertion protects the index
    // accesses that follow.
    ASSERT_EQ(Bar.size(), 5);
    EXPECT_EQ(Bar[1]->menu(), Settings);
    EXPECT_EQ(Bar[1]->text().toStdString(), "Settings");
    EXPECT_EQ(Bar[3]->menu()->objectName().toStdString(), "m_software");
    EXPECT_EQ(Bar[4]->menu()->objectName().toStdString(), "m_info");
    // Qt takes a single ampersand in a menu text as a shortcut mark, so a visible one is written
    // twice.
    EXPECT_EQ(Bar[4]->text().toStdString(), "Info && Help");
}

TEST_F(ProgObjTest, WindowSizeEventPrecedesSettingsEventOnLoad)
{
    QMainWindow W;
    auto P = MakeProgObj(&W);
    std::vector<std::string> Order;
    P->OnWindowSizeLoad = [&](const std::string& Sec, TConfigSaver&) { Order.push_back("windowsize:" + Sec); };
    P->OnSettingsLoad = [&](TConfigSaver&) { Order.push_back("settings"); };
    P->OnWindowSizeSave = [&](const std::string& Sec, TConfigSaver&) { Order.push_back("save-windowsize:" + Sec); };
    P->OnSettingsSave = [&](TConfigSaver&) { Order.push_back("save-settings"); };
    // This is the start file name that results from the "lxs" extension, so start-up loads it
    // without being told to.
    const std::string File = ProgDir.path().toStdString() + "/start.lxs";
    WriteFile(File, "[windowsize]\nwidth=640\nheight=500\n");
    ASSERT_TRUE(P->ProgObjStartup());
    EXPECT_EQ(Order, (std::vector<std::string>{"windowsize:windowsize", "settings"}));
    EXPECT_EQ(W.width(), 640);
    EXPECT_EQ(W.height(), 500);
    EXPECT_TRUE(P->WindowSizeRestored);
    // Drops the load events, so the next comparison sees just what saving raises.
    Order.clear();
    ASSERT_TRUE(P->SettingsObj->SaveSettings(2, ProgDir.path().toStdString() + "/o.lxs", false));
    EXPECT_EQ(Order, (std::vector<std::string>{"save-windowsize:windowsize", "save-settings"}));
    // A file that switches the window-size memory off fires no window-size event and
    // leaves the size alone.
    const std::string NoSize = ProgDir.path().toStdString() + "/nosize.lxs";
    // The width of 700 is there to be ignored: with windowsize=0 the window must stay at 640. The
    // switch also reaches the program object, whose SettingsSaveWindowSize turns false.
    WriteFile(NoSize, "[settings]\nwindowsize=0\n[windowsize]\nwidth=700\n");
    Order.clear();
    ASSERT_TRUE(P->SettingsObj->LoadSettings(NoSize, false));
    EXPECT_EQ(Order, (std::vector<std::string>{"settings"}));
    EXPECT_FALSE(P->SettingsSaveWindowSize());
    EXPECT_EQ(W.width(), 640);
}

TEST_F(ProgObjTest, LanguageChangeEventOncePerSettingsChangeNeverAtStartup)
{
    QMainWindow W;
    // Has to be written before start-up, which reads the language from it.
    WriteFile(ProgDir.path().toStdString() + "/lang.cfg", "lang=de\n");
    auto P = MakeProgObj(&W);
    std::vector<int32_t> Events;
    std::vector<int32_t> TableAtEvent;
    P->OnLanguageChange = [&](int32_t L) {
        Events.push_back(L);
        // Notes the language of the UI table at the moment of the event, since a check made
        // afterwards could not tell whether the refill came before or after the handler ran.
        TableAtEvent.push_back(SprResLanguage);
    };
    ASSERT_TRUE(P->ProgObjStartup());
    EXPECT_EQ(P->Language(), 1);
    // Start-up changed the language from 0 to 1, yet listeners are told just about later changes.
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(W.windowTitle().toStdString(), "Lexavoro - Quennel Media");

    // The settings window's language choice: the settings object takes the language, then
    // raises its event.
    P->SettingsObj->SetLanguage(6);
    P->SettingsObj->OnLanguageChange();
    ASSERT_EQ(Events, (std::vector<int32_t>{6}));
    EXPECT_EQ(P->Language(), 6);
    // The UI table was refilled before the event.
    EXPECT_EQ(TableAtEvent, (std::vector<int32_t>{6}));
    // Only a German variant of the name was set, so French falls back to the general one.
    EXPECT_EQ(W.windowTitle().toStdString(), "Lexavo - Quennel Media");

    P->SettingsObj->SetLanguage(13);
    P->SettingsObj->OnLanguageChange();
    EXPECT_EQ(Events, (std::vector<int32_t>{6, 13}));
    EXPECT_EQ(W.layoutDirection(), Qt::RightToLeft);
    P->SettingsObj->SetLanguage(0);
    P->SettingsObj->OnLanguageChange();
    // The direction must be set back as well, or the window would stay mirrored after leaving a
    // right-to-left language.
    EXPECT_EQ(W.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(Events.size(), 3u);
}

// lang.cfg contents and the system locale give the languages the start-up chooses.
TEST_F(ProgObjTest, DetectLanguageFromLangCfgAndLocale)
{
    // The explicit length is needed because the text contains zero bytes, and a plain C string
    // would end at the first one.
    const std::string Binary("\x01\x02lang\0=\xFF\xFE\x00\x89PNG\r\n\x1a\n\0lang", 25);
    // The program folder's file is asked first, then the per-user file, then the system locale. An
    // unknown code such as "xx" still counts as an answer and gives 0, not the locale's German,
    // whereas an empty value passes the question on. The key must be exactly "lang" at the start
    // of a line, so "Lang=fr" and " lang=fr" are ignored. A region suffix, trailing blanks and a
    // leading UTF-8 byte order mark do no harm.
    struct Case {
        std::optional<std::string> ProgFile;   // none: no lang.cfg in the program folder
        std::optional<std::string> UserFile;   // none: none in the per-user folder
        const char* Locale;
        int32_t Expected;
    } Cases[] = {
        {"lang=ptbr\n", {}, "en_US", 3},
        {"lang=zhsimp\r\n", {}, "en_US", 5},
        {"lang=pt_BR\n", {}, "de_DE", 3},
        {"lang=xx\n", {}, "de_DE", 0},
        {"lang=\n", {}, "de_DE", 1},               // empty value: the system language
        {"lang=\n", "lang=fr\n", "de_DE", 6},     // empty value: the per-user file next
        {"lang=it\n", "lang=fr\n", "de_DE", 9},   // the program folder wins
        {"# comment\nLang=fr\nlang=nl\n", {}, "en_US", 8},
        {" lang=fr\n", {}, "en_US", 0},
        {{}, {}, "de_DE", 1},
        {{}, {}, "hu_HU", 0},                      // Hungarian is not offered
        {{}, {}, "pt_BR", 3},
        {{}, {}, "C", 0},
        {Binary, {}, "ru_RU", 7},                  // a binary file holds no value
        {"lang=de-AT \n", {}, "en_US", 1},
        {"\xEF\xBB\xBFlang=ja\n", {}, "en_US", 10},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ProgFile.value_or("(none)") + " / " + C.Locale);
        const std::string ProgCfg = ProgDir.path().toStdString() + "/lang.cfg";
        const std::string UserCfg = UserSettingsFolder() + "lang.cfg";
        // All cases share the same two folders, so files left by the previous case would decide
        // the result of this one. Removing a file that is not there just fails without effect.
        std::remove(ProgCfg.c_str());
        std::remove(UserCfg.c_str());
        if (C.ProgFile) WriteFile(ProgCfg, *C.ProgFile);
        if (C.UserFile) {
            // The per-user folder need not exist yet, and WriteFile cannot create it.
            MakeFolderPath(UserSettingsFolder());
            WriteFile(UserCfg, *C.UserFile);
        }
        auto P = MakeProgObj(nullptr, C.Locale);
        P->DetectLanguage();
        EXPECT_EQ(P->Language(), C.Expected);
        // Detection also fills the global UI table, not just the object's own language number.
        EXPECT_EQ(SprResLanguage, C.Expected);
    }
}

TEST_F(ProgObjTest, LanguageCodesPickTheLastMatchAmongOfferedLanguages)
{
    // Unlike the list in MakeProgObj, this one offers Korean and Hungarian, so "hu" gives 16 here
    // but 0 in the detection test.
    const TLanguageSet All{langEN, langDE, langDA, langES, langFR, langIT, langNL, langPL, langPTBR,
                           langRU, langSR, langBG, langAR, langJA, langZHSIMP, langKO, langHU};
    // Upper and lower case are treated alike, and either code may be empty. A known language that
    // is not offered gives 0, as does a pair of empty codes.
    EXPECT_EQ(LanguageFromCodes("DE_DE", "DE", All), 1);
    EXPECT_EQ(LanguageFromCodes("hu_HU", "hu", All), 16);
    EXPECT_EQ(LanguageFromCodes("ko_KR", "ko", All), 14);
    EXPECT_EQ(LanguageFromCodes("ar", "", All), 13);
    EXPECT_EQ(LanguageFromCodes("de", "", TLanguageSet{langEN}), 0);
    EXPECT_EQ(LanguageFromCodes("", "", All), 0);
}

// ---------------------------------------------------------------- web links

TEST_F(ProgObjTest, URLRefAndWebAddresses)
{
    auto P = MakeProgObj(nullptr);
    EXPECT_EQ(P->GetURLRef("m"), "&rf=lxmwen240813");
    EXPECT_EQ(P->GetURLRef("s"), "&rf=lxswen240813");
    P->SetLanguage(3);
    // Brazilian Portuguese appears in the reference as "pt", not as "ptbr".
    EXPECT_EQ(P->GetURLRef("h"), "&rf=lxhwpt240813");
    P->SetLanguage(1);
    EXPECT_EQ(P->GetURLRef("e"), "&rf=lxewde240813");
    // Page addresses are the website of the language plus a translated ending: language 4 with
    // kind 5 gives "lexavo.example/es/lexavo" + "-funciones". Languages without a website of their
    // own, here 7 and 9, use the English address and the English ending. Some kinds return a fixed
    // address whatever the program's website is, and a kind without a page gives an empty string.
    struct Case {
        int32_t Language, Kind;
        const char* Address;
    } Cases[] = {
        {0, 1, "lexavo.example/lexavo"},
        {0, 4, "lexavo.example/lexavo-help"},
        {1, 4, "lexavo.example/de/lexavo-hilfe"},
        {4, 5, "lexavo.example/es/lexavo-funciones"},
        {6, 7, "lexavo.example/fr/lexavo-modifications"},
        {4, 8, "lexavo.example/es/lexavo-soporte"},
        {9, 6, "lexavo.example/lexavo-faq"},
        {7, 7, "lexavo.example/lexavo-changelog"},
        {1, 9, LEXAVO_URL_CUSTOM_SOFTWARE_DE},
        {0, 10, LEXAVO_URL_ADAPT_SOFTWARE},
        {0, 14, LEXAVO_URL_QA_PORTAL},
        {0, 2, ""},
    };
    for (const Case& C : Cases) {
        P->SetLanguage(C.Language);
        EXPECT_EQ(P->GetWebAddress(C.Kind), C.Address) << C.Language << "/" << C.Kind;
    }
    P->SetLanguage(9);
    EXPECT_EQ(P->TextByLanguage("en", "de", "es", "fr", "it"), "it");
    P->SetLanguage(16);
    // Language 16 has no text among the five given, so the English one is used.
    EXPECT_EQ(P->TextByLanguage("en", "de", "es", "fr", "it"), "en");
}

TEST_F(ProgObjTest, LinkCompletionTable)
{
    auto P = MakeProgObj(nullptr);
    const std::string Ref = "&rf=lxmwen240813";
    struct Case {
        const char* Address;
        const char* Origin;
        std::string Expected;
    } Cases[] = {
        {"lexavo.example/lexavo", "m", "http://www.lexavo.example/lexavo" + Ref},
        {"en.lexavo.example/lexavo - Website of this Software", "m", "http://en.lexavo.example/lexavo" + Ref},
        {"www.lexavo.example", "m", "http://www.lexavo.example/" + Ref},
        {"lexavo.example", "m", "http://www.lexavo.example/" + Ref},
        {"de.other.com", "m", "http://de.other.com"},
        {"other.com/page", "m", "http://www.other.com/page"},
        {"lexavo.example/lexavo#part", "m", "http://www.lexavo.example/lexavo#part"},
        {"lexavo.example/&lexavo", "", "http://www.lexavo.example/lexavo"},
        {"https://lexavo.example/x", "s", "https://lexavo.example/x&rf=lxswen240813"},
        {"http://other.example/a", "m", "http://other.example/a"},
        {"mailto:info@lexavo.example", "m", "mailto:info@lexavo.example"},
        {"file:///tmp/readme.txt", "m", "file:///tmp/readme.txt"},
        {"javascript:alert(1)", "m", ""},
        {"ftp://lexavo.example/file", "m", ""},
        {"smb://server/share", "m", ""},
        {"", "m", ""},
        {"  ", "m", ""},
    };
    for (const Case& C : Cases) EXPECT_EQ(P->CompleteWebLink(C.Address, C.Origin), C.Expected) << C.Address;

    std::vector<std::string> Opened;
    // Stands in for the browser and records what would have been opened. Its return value becomes
    // the result of OpenWebLink.
    P->URLOpener = [&](const std::string& U) {
        Opened.push_back(U);
        return true;
    };
    EXPECT_TRUE(P->OpenWebLink("lexavo.example/lexavo", "m"));
    // An address that completes to nothing returns false without reaching the opener, which is why
    // the list below holds one entry.
    EXPECT_FALSE(P->OpenWebLink("javascript:alert(1)", "m"));
    EXPECT_EQ(Opened, (std::vector<std::string>{"http://www.lexavo.example/lexavo" + Ref}));
}

TEST_F(ProgObjTest, LinkLabelsGetTheAddressAndOpenIt)
{
    QMainWindow W;
    auto P = MakeProgObj(&W);
    QLabel L1(&W), L2(&W);
    P->AddLinkLabel(&L1);
    P->AddLinkLabel(&L2);
    // A null label is ignored and not stored, so the count stays at 2.
    P->AddLinkLabel(nullptr);
    EXPECT_EQ(P->LinkLabels.size(), 2u);
    EXPECT_EQ(L1.cursor().shape(), Qt::PointingHandCursor);
    ASSERT_TRUE(P->ProgObjStartup());
    // The address is filled in by start-up. Later language changes refresh every registered label,
    // as the check on the second one shows.
    EXPECT_EQ(L1.text().toStdString(), "lexavo.example/lexavo");
    P->SetLanguage(1);
    EXPECT_EQ(L2.text().toStdString(), "lexavo.example/de/lexavo");
    std::vector<std::string> Opened;
    P->URLOpener = [&](const std::string& U) {
        Opened.push_back(U);
        return true;
    };
    // The event is sent straight to the label, without a press before it, as the release alone
    // triggers the opening.
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&L2, &Release);
    // Labels use origin "s", and both the address and the language code follow the language set
    // above.
    EXPECT_EQ(Opened, (std::vector<std::string>{"http://www.lexavo.example/de/lexavo&rf=lxswde240813"}));
}

} // namespace
