// Window size, close hook, framework menus, profiles menu and command line of the program object.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <fstream>

#include "PlatformFiles.h"
#include "QNLProgObj.h"
#include "ZelSplashScreen.h"
#include "ProgFoldersFixture.h"
#include "SprResGlobal.h"
#include "ZelConfig.h"

namespace {

class ProgObjWindowTest : public TProgFoldersFixture {
protected:
    void SetUp() override
    {
        TProgFoldersFixture::SetUp();
        if (HasFatalFailure()) return;
        W.resize(515, 590);
    }
    void TearDown() override
    {
        if (SplashScreenForm) SplashScreenForm->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        P.reset();
        TProgFoldersFixture::TearDown();
    }
    TQNLProgObj& Make(TProgScreenInfo AScreen = {1, 1920, 1080, 96, {}})
    {
        P = std::make_unique<TQNLProgObj>(&W);
        P->ProgID = "LX";
        P->SetProgName("Lexavo");
        P->SetProgFileExtSettings("lxs");
        P->SystemLocaleName = "en_US";
        P->UseCommandLineOverride = true;
        P->ProgWebsiteEN = "lexavo.example/lexavo";
        P->SettingsTabAutoStart = true;
        Screen = AScreen;
        P->ScreenInfoProvider = [this] { return Screen; };
        return *P;
    }
    std::string Prog(const std::string& AName) { return ProgDir.path().toStdString() + "/" + AName; }
    void WriteFile(const std::string& APath, const std::string& AText)
    {
        std::ofstream F(APath, std::ios::binary);
        F << AText;
    }
    std::string ReadFile(const std::string& APath)
    {
        std::string D;
        ReadWholeFile(APath, D);
        return D;
    }
    std::vector<std::string> MenuNames(const char* AMenu)
    {
        std::vector<std::string> R;
        QMenu* M = W.findChild<QMenu*>(AMenu);
        if (!M) return R;
        for (QAction* A : M->actions()) R.push_back(A->objectName().toStdString());
        return R;
    }

    QMainWindow W;
    std::unique_ptr<TQNLProgObj> P;
    TProgScreenInfo Screen;
};

// ---------------------------------------------------------------- window size

TEST_F(ProgObjWindowTest, LoadWindowSizeRules)
{
    const TProgScreenInfo TwoScreens{2, 1920, 1080, 96, {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}};
    struct Case {
        const char* Section;
        TProgScreenInfo Screen;
        QPoint Pos;   // expected position (start: 10, 20)
        QSize Size;   // expected size (start: 515 x 590)
        bool Restored;
    } Cases[] = {
        {"top=100\nleft=200\nwidth=600\nheight=500\n", {1, 1920, 1080, 96, {}}, {200, 100}, {600, 500}, true},
        {"top=2000\nwidth=600\n", {1, 1920, 1080, 96, {}}, {10, 20}, {600, 590}, true},
        {"top=1030\nleft=1870\n", {1, 1920, 1080, 96, {}}, {10, 20}, {515, 590}, false},
        {"top=1029\nleft=1869\n", {1, 1920, 1080, 96, {}}, {1869, 1029}, {515, 590}, true},
        {"top=2000\nleft=3000\n", TwoScreens, {10, 20}, {515, 590}, false},   // on no screen
        {"top=100\nleft=2500\n", TwoScreens, {2500, 100}, {515, 590}, true},   // on the second one
        {"top=-5000\nleft=-5000\n", {1, 1920, 1080, 96, {}}, {10, 20}, {515, 590}, false},
        {"top=abc\nwidth=x\nheight=\n", {1, 1920, 1080, 96, {}}, {10, 20}, {515, 590}, false},
        {"width=900\nheight=600\n", {1, 1920, 1080, 144, {}}, {10, 20}, {600, 400}, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Section);
        W.setWindowState(Qt::WindowNoState);
        W.move(10, 20);
        W.resize(515, 590);
        TQNLProgObj& O = Make(C.Screen);
        TConfigSaver Doc;
        ASSERT_TRUE(Doc.LoadFromText(std::string("[windowsize]\n") + C.Section));
        O.LoadWindowSize(Doc);
        EXPECT_EQ(W.pos(), C.Pos);
        EXPECT_EQ(W.size(), C.Size);
        EXPECT_EQ(O.WindowSizeRestored, C.Restored);
        EXPECT_FALSE(W.windowState() & Qt::WindowMaximized);
    }
}

TEST_F(ProgObjWindowTest, StoredSizeIsUnscaledOnlyDuringStartup)
{
    TQNLProgObj& O = Make({1, 1920, 1080, 144, {}});
    O.EnableAutoMaximizeIfProgIsTooBigForScreen = false;
    WriteFile(Prog("start.lxs"), "[windowsize]\nwidth=900\n");
    WriteFile(Prog("big.lxs"), "[windowsize]\nwidth=900\n");
    ASSERT_TRUE(O.ProgObjStartup());
    EXPECT_EQ(W.width(), 600);
    ASSERT_TRUE(O.SettingsObj->LoadSettings(Prog("big.lxs"), false));
    EXPECT_EQ(W.width(), 900);
}

TEST_F(ProgObjWindowTest, MaximizedWindowAndSplashCentre)
{
    TQNLProgObj& O = Make();
    O.SetImgSplashScreenEN(MakeProgramPicture("Lexavo", "", 300, 200));
    WriteFile(Prog("start.lxs"), "[windowsize]\nmaximized=1\ntop=5\nwidth=300\n");
    ASSERT_TRUE(O.ProgObjStartup());
    EXPECT_TRUE(W.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(O.WindowSizeRestored);
    // No position was applied, so the splash is centred on the screen.
    ASSERT_NE(SplashScreenForm, nullptr);
    const QRect G = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(SplashScreenForm->pos(), QPoint(G.x() + (G.width() - 300) / 2, G.y() + (G.height() - 200) / 2));
    EXPECT_NE(W.width(), 300);
}

TEST_F(ProgObjWindowTest, SplashIsCentredOnARestoredWindow)
{
    TQNLProgObj& O = Make();
    O.SetImgSplashScreenEN(MakeProgramPicture("Lexavo", "", 300, 200));
    O.SetImgSplashScreenDE(MakeProgramPicture("Lexavoro", "", 200, 100));
    WriteFile(Prog("start.lxs"), "[windowsize]\ntop=100\nleft=200\nwidth=600\nheight=500\n");
    ASSERT_TRUE(O.ProgObjStartup());
    ASSERT_NE(SplashScreenForm, nullptr);
    EXPECT_EQ(SplashScreenForm->pos(), QPoint(200 + 300 - 150, 100 + 250 - 100));
    EXPECT_EQ(SplashScreenForm->size(), QSize(300, 200));
    SplashScreenForm->close();
    // German uses the German picture.
    O.SetLanguage(1);
    O.ShowSplashScreen();
    ASSERT_NE(SplashScreenForm, nullptr);
    EXPECT_EQ(SplashScreenForm->size(), QSize(200, 100));
}

TEST_F(ProgObjWindowTest, MaximizeIfTooBig)
{
    struct Case {
        QSize Size;
        TProgScreenInfo Screen;
        bool Maximized;
    } Cases[] = {
        {{500, 700}, {1, 1000, 750, 96, {}}, true},    // 700 + 50 reaches 750
        {{500, 699}, {1, 1000, 750, 96, {}}, false},
        {{975, 300}, {1, 1000, 750, 96, {}}, true},    // 975 + 25 reaches 1000
        {{974, 300}, {1, 1000, 750, 96, {}}, false},
        {{500, 500}, {1, 1000, 750, 144, {}}, true},   // 500 x 1.5 + 50 = 800
    };
    for (const Case& C : Cases) {
        W.setWindowState(Qt::WindowNoState);
        W.resize(C.Size);
        TQNLProgObj& O = Make(C.Screen);
        O.MaximizeIfTooBig();
        EXPECT_EQ(bool(W.windowState() & Qt::WindowMaximized), C.Maximized) << C.Size.width() << "x" << C.Size.height();
    }
}

TEST_F(ProgObjWindowTest, SaveWindowSizeKeys)
{
    TQNLProgObj& O = Make();
    W.move(40, 30);
    W.resize(520, 600);
    TConfigSaver Doc;
    O.SaveWindowSize(Doc);
    std::string V;
    EXPECT_FALSE(Doc.TryReadString("windowsize", "maximized", V));
    EXPECT_EQ(Doc.ReadString("windowsize", "top", ""), "30");
    EXPECT_EQ(Doc.ReadString("windowsize", "left", ""), "40");
    EXPECT_EQ(Doc.ReadString("windowsize", "width", ""), "520");
    EXPECT_EQ(Doc.ReadString("windowsize", "height", ""), "600");
    O.SetSettingsSaveNoDefaultValues(false);
    TConfigSaver Doc2;
    O.SaveWindowSize(Doc2);
    EXPECT_EQ(Doc2.ReadString("windowsize", "maximized", ""), "0");
}

TEST_F(ProgObjWindowTest, ClosingSavesStartSettingsWithAutosave)
{
    TQNLProgObj& O = Make();
    O.SetSettingsAutoSaveOnExit(true);
    O.SetSettingsSaveToAppDir(true);
    ASSERT_TRUE(O.ProgObjStartup());
    W.show();
    EXPECT_FALSE(FileExistsRegular(Prog("start.lxs")));
    EXPECT_TRUE(W.close());
    ASSERT_TRUE(FileExistsRegular(Prog("start.lxs")));
    EXPECT_NE(ReadFile(Prog("start.lxs")).find("[windowsize]"), std::string::npos);
}

TEST_F(ProgObjWindowTest, ClosingWithoutAutosaveWritesNothing)
{
    TQNLProgObj& O = Make();
    O.SetSettingsSaveToAppDir(true);
    ASSERT_TRUE(O.ProgObjStartup());
    W.show();
    EXPECT_TRUE(W.close());
    EXPECT_FALSE(FileExistsRegular(Prog("start.lxs")));
}

// ---------------------------------------------------------------- menus

TEST_F(ProgObjWindowTest, SettingsMenuOfThisProgram)
{
    QMenu* S = W.menuBar()->addMenu("m_settings");
    S->setObjectName("m_settings");
    TQNLProgObj& O = Make();
    for (int i = 0; i < 3; ++i) O.AddSettingsTab(15, "tab" + std::to_string(i));
    ASSERT_TRUE(O.ProgObjStartup());
    const std::vector<std::string> Expected = {
        "m_settings_tab0",       "m_settings_tab1",
        "m_settings_tab2",       "m_settings_divider1",
        "m_settings_systemintegeration", "m_settings_fileassociations",
        "m_settings_divider2",   "m_settings_language",
        "m_settings_divider3",   "m_settings_save",
        "m_settings_reset"};
    EXPECT_EQ(MenuNames("m_settings"), Expected);
    QAction* Tab1 = W.findChild<QAction*>("m_settings_tab1");
    ASSERT_TRUE(Tab1);
    EXPECT_EQ(Tab1->property("Tag").toInt(), 1);
    EXPECT_EQ(Tab1->text().toStdString(), SprResString(15));
    EXPECT_EQ(W.findChild<QAction*>("m_settings_language")->property("Tag").toInt(), 7001);
    EXPECT_EQ(W.findChild<QAction*>("m_settings_save")->text().toStdString(), SprResString(828) + "...");
    EXPECT_TRUE(W.findChild<QAction*>("m_settings_divider1")->isSeparator());

    // The info menu: F1 on help, tags, a separator, the link items.
    QAction* Help = W.findChild<QAction*>("m_info0");
    ASSERT_TRUE(Help);
    EXPECT_EQ(Help->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(W.findChild<QAction*>("m_info5")->property("Tag").toInt(), 5005);
    EXPECT_EQ(MenuNames("m_info").size(), 14u);
    EXPECT_EQ(W.findChild<QAction*>("m_info9")->text().toStdString(),
              "lexavo.example/lexavo - " + SprResString(861));

    // The software menu hides this program's own entry and the empty slots.
    EXPECT_EQ(MenuNames("m_software").size(), 24u);
    QAction* Own = W.findChild<QAction*>("m_software0");
    ASSERT_TRUE(Own);
    EXPECT_FALSE(Own->isVisible());
    EXPECT_TRUE(W.findChild<QAction*>("m_software1")->isVisible());
    EXPECT_FALSE(W.findChild<QAction*>("m_software19")->isVisible());
    EXPECT_TRUE(W.findChild<QAction*>("m_software21")->isSeparator());
    EXPECT_EQ(W.findChild<QAction*>("m_software20")->property("Tag").toInt(), 5002);

    // Separators carry no text in any language (a styled separator with text is drawn as
    // a "-" section item), and no item is captioned "-".
    for (int32_t Lang : {13, 1, 0}) {
        O.SetLanguage(Lang);
        // Every menu reads in the language's direction, as the main form does.
        const Qt::LayoutDirection Dir = Lang == 13 ? Qt::RightToLeft : Qt::LeftToRight;
        EXPECT_EQ(W.layoutDirection(), Dir);
        for (QMenu* M : W.findChildren<QMenu*>()) {
            EXPECT_EQ(M->layoutDirection(), Dir) << M->objectName().toStdString() << " " << Lang;
        }
        for (QMenu* M : W.findChildren<QMenu*>())
            for (QAction* A : M->actions()) {
                if (A->isSeparator()) EXPECT_TRUE(A->text().isEmpty()) << A->objectName().toStdString();
                else EXPECT_NE(A->text(), QStringLiteral("-")) << A->objectName().toStdString();
            }
    }
}

TEST_F(ProgObjWindowTest, SettingsMenuDividerRules)
{
    TQNLProgObj& O = Make();
    O.AddSettingsTab(15, "general");
    O.SetSettingsTabLanguage(false);
    O.SetSettingsTabSaveSettings(false);
    O.MenuSettingsShowReset = false;
    O.MenuSoftware = false;
    O.MenuInfo = false;
    ASSERT_TRUE(O.ProgObjStartup());
    // No "m_settings" on the form: the menu is created and appended.
    EXPECT_EQ(MenuNames("m_settings"),
              (std::vector<std::string>{"m_settings_tab0", "m_settings_systemintegeration",
                                        "m_settings_fileassociations"}));
    EXPECT_FALSE(W.findChild<QMenu*>("m_software"));
    EXPECT_FALSE(W.findChild<QMenu*>("m_info"));
    ASSERT_EQ(W.menuBar()->actions().size(), 1);
}

TEST_F(ProgObjWindowTest, FilledSettingsMenuIsLeftAlone)
{
    QMenu* S = W.menuBar()->addMenu("m_settings");
    S->setObjectName("m_settings");
    S->addAction("own item");
    TQNLProgObj& O = Make();
    O.AddSettingsTab(15, "general");
    ASSERT_TRUE(O.ProgObjStartup());
    EXPECT_EQ(S->actions().size(), 1);
}

TEST_F(ProgObjWindowTest, ProfilesMenuFollowsTheProfiles)
{
    QMenu* S = W.menuBar()->addMenu("m_settings");
    S->setObjectName("m_settings");
    TQNLProgObj& O = Make();
    ASSERT_TRUE(O.ProgObjStartup());
    const size_t Base = MenuNames("m_settings").size();
    ASSERT_TRUE(O.SettingsObj->SaveSettings(1, "Work & Play.lxs", false));
    ASSERT_TRUE(O.SettingsObj->SaveSettings(0, "alpha.lxs", false));
    O.SettingsObj->OnProfilesChange();
    std::vector<std::string> Names = MenuNames("m_settings");
    ASSERT_EQ(Names.size(), Base + 3);
    EXPECT_EQ(Names[Base], "m_settings_profiles_divider");
    QAction* First = W.findChild<QAction*>("m_settings_profiles_0");
    QAction* Second = W.findChild<QAction*>("m_settings_profiles_1");
    ASSERT_TRUE(First && Second);
    EXPECT_EQ(First->text().toStdString(), "alpha");
    EXPECT_EQ(Second->text().toStdString(), "Work && Play");

    // Choosing a profile loads it.
    int Loads = 0;
    O.OnSettingsLoad = [&](TConfigSaver&) { ++Loads; };
    Second->trigger();
    EXPECT_EQ(Loads, 1);

    std::remove((GetUserSettingsFolder("Lexavo") + "Work & Play.lxs").c_str());
    std::remove(Prog("alpha.lxs").c_str());
    O.SettingsObj->OnProfilesChange();
    EXPECT_EQ(MenuNames("m_settings").size(), Base);
}

TEST_F(ProgObjWindowTest, MenuClicksDispatchOnTags)
{
    QMenu* S = W.menuBar()->addMenu("m_settings");
    S->setObjectName("m_settings");
    TQNLProgObj& O = Make();
    O.AddSettingsTab(15, "general");
    std::vector<int32_t> Pages;
    SettingsWindowBuilder = [&](TSettingsObj&, int32_t Page) { Pages.push_back(Page); };
    struct TRecordingInfo : TInfoDialogLink {
        std::vector<int32_t>* Shown;
        void ShowInfo(int32_t APage) override { Shown->push_back(APage); }
    };
    std::vector<int32_t> InfoPages;
    auto Info = std::make_unique<TRecordingInfo>();
    Info->Shown = &InfoPages;
    O.SetInfoDialogObj(std::move(Info));
    std::vector<std::string> Opened;
    O.URLOpener = [&](const std::string& U) {
        Opened.push_back(U);
        return true;
    };
    int Resets = 0;
    O.OnSettingsReset = [&](TSettingsObj* Sender) {
        EXPECT_EQ(Sender, O.SettingsObj.get());
        ++Resets;
    };
    ASSERT_TRUE(O.ProgObjStartup());
    W.findChild<QAction*>("m_settings_tab0")->trigger();
    W.findChild<QAction*>("m_settings_language")->trigger();
    W.findChild<QAction*>("m_settings_systemintegeration")->trigger();
    W.findChild<QAction*>("m_settings_reset")->trigger();
    W.findChild<QAction*>("m_info5")->trigger();
    W.findChild<QAction*>("m_software20")->trigger();
    W.findChild<QAction*>("m_info10")->trigger();
    SettingsWindowBuilder = nullptr;
    EXPECT_EQ(Pages, (std::vector<int32_t>{0, 7001, 7003}));
    EXPECT_EQ(Resets, 1);
    EXPECT_EQ(InfoPages, (std::vector<int32_t>{5005, 5002}));
    EXPECT_EQ(Opened, (std::vector<std::string>{"http://www.lexavo.example/lexavo-help&rf=lxmwen240813"}));
}

// ---------------------------------------------------------------- command line

TEST_F(ProgObjWindowTest, BatchParametersSplitAndCollect)
{
    TQNLProgObj& O = Make();
    QDir(ProgDir.path()).mkdir("folder");
    QDir(ProgDir.path()).mkdir("looks.lxs");
    WriteFile(Prog("file.txt"), "x");
    WriteFile(Prog("lines.txt"), "line one\nline two");
    WriteFile(Prog("empty.txt"), "");
    TStrArray Files, Folders, Params;
    TKeyValueArrayObj Keys;
    O.OnBatchProcess = [&](const TStrArray& F, const TStrArray& D, const TStrArray& Pm, TKeyValueArrayObj& K) {
        Files = F;
        Folders = D;
        Params = Pm;
        Keys = K;
    };
    int Loads = 0;
    O.OnSettingsLoad = [&](TConfigSaver&) { ++Loads; };
    O.ParseBatchParameters(true, {"x=y=z", "=v", Prog("folder") + "/", Prog("file.txt"), "-batch", "-cl", "-hide",
                                  "a7=text", "a=", "alx=ignored", "al=" + Prog("lines.txt"), "al2=" + Prog("empty.txt"),
                                  "al3=" + Prog("missing.txt"), "ab=no", "search-subdirs=0", "search-subdirs=2",
                                  Prog("looks.lxs")});
    EXPECT_EQ(Files, (TStrArray{Prog("file.txt")}));
    EXPECT_EQ(Folders, (TStrArray{Prog("folder")}));
    EXPECT_EQ(Params, (TStrArray{"-hide"}));
    EXPECT_EQ(Keys.GetValue("x", "?"), "y=z");
    EXPECT_EQ(Keys.GetValue("", "?"), "v");
    EXPECT_EQ(Keys.GetValue("search-subdirs", "?"), "2");
    EXPECT_EQ(Keys.GetValue("save-folder", "?"), "keep");
    EXPECT_EQ(Keys.Count(), 17 + 9);
    EXPECT_EQ(O.BatchLines, "text\r\n\r\n" "line one\nline two\r\n");
    // The settings-extension parameter is taken as a settings file even though it is a
    // folder; it cannot be read, so nothing was loaded.
    EXPECT_EQ(Loads, 0);
}

TEST_F(ProgObjWindowTest, BatchSwitchWithoutBatchProcessorOpensFiles)
{
    TQNLProgObj& O = Make();
    WriteFile(Prog("file.txt"), "x");
    TStrArray Files;
    int Batches = 0;
    O.OnOpenFiles = [&](const TStrArray& F, const TStrArray&) { Files = F; };
    O.OnBatchProcess = [&](const TStrArray&, const TStrArray&, const TStrArray&, TKeyValueArrayObj&) { ++Batches; };
    O.CommandLineOverride = {"-batch", Prog("file.txt")};
    ASSERT_TRUE(O.ProgObjStartup());
    EXPECT_FALSE(O.BatchMode);
    EXPECT_TRUE(O.ShowMainForm);
    EXPECT_EQ(Files, (TStrArray{Prog("file.txt")}));
    EXPECT_EQ(Batches, 0);
}

TEST_F(ProgObjWindowTest, BatchModeEndsTheStartup)
{
    TQNLProgObj& O = Make();
    O.EnableBatchProcessor = true;
    int Batches = 0;
    O.OnBatchProcess = [&](const TStrArray&, const TStrArray&, const TStrArray&, TKeyValueArrayObj&) { ++Batches; };
    O.CommandLineOverride = {"-cl"};
    EXPECT_FALSE(O.ProgObjStartup());
    EXPECT_TRUE(O.BatchMode);
    EXPECT_FALSE(O.ShowMainForm);
    EXPECT_EQ(Batches, 1);
    EXPECT_FALSE(W.findChild<QMenu*>("m_info"));
    EXPECT_FALSE(O.StartupDone);
}

TEST_F(ProgObjWindowTest, SettingsFileOnTheCommandLineIsLoadedByStartupAndAgainByTheParser)
{
    TQNLProgObj& O = Make();
    WriteFile(Prog("start.lxs"), "[windowsize]\nwidth=600\n");
    WriteFile(Prog("extra.lxs"), "[windowsize]\nwidth=610\n");
    std::vector<int32_t> Widths;
    O.OnSettingsLoad = [&](TConfigSaver& D) { Widths.push_back(std::stoi(D.ReadString("windowsize", "width", "0"))); };
    O.CommandLineOverride = {Prog("extra.lxs"), Prog("missing.lxs")};
    ASSERT_TRUE(O.ProgObjStartup());
    // Start settings, the command-line file at start-up, then once more when the
    // parameters are sorted; the missing file is tried twice and loads nothing.
    EXPECT_EQ(Widths, (std::vector<int32_t>{600, 610, 610}));
    EXPECT_EQ(W.width(), 610);
}

TEST_F(ProgObjWindowTest, HideSwitchNeedsItsProperty)
{
    TQNLProgObj& O = Make();
    O.CommandLineOverride = {"-hide", "-tray"};
    ASSERT_TRUE(O.ProgObjStartup());
    EXPECT_TRUE(O.ShowMainForm);
    EXPECT_TRUE(O.SplashScreenAutoShow);

    TQNLProgObj& O2 = Make();
    O2.EnableParameterHide = true;
    O2.CommandLineOverride = {"-hide"};
    ASSERT_TRUE(O2.ProgObjStartup());
    EXPECT_FALSE(O2.ShowMainForm);
    EXPECT_FALSE(O2.SplashScreenAutoShow);
}

TEST_F(ProgObjWindowTest, AlwaysOnTopReachesFormInfoDialogAndEvent)
{
    TQNLProgObj& O = Make();
    std::vector<TProgFormStyle> Styles;
    O.OnFormStyleChange = [&](TProgFormStyle S) { Styles.push_back(S); };
    O.SettingsObj->SetAlwaysOnTop(true);
    EXPECT_EQ(O.WindowFormStyle(), pfsSystemStayOnTop);
    EXPECT_TRUE(W.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(O.InfoDialogObj->WindowFormStyle, pfsSystemStayOnTop);
    EXPECT_EQ(O.SettingsObj->WindowFormStyle, 1);
    O.SettingsObj->SetAlwaysOnTop(false);
    EXPECT_FALSE(W.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Styles, (std::vector<TProgFormStyle>{pfsSystemStayOnTop, pfsNormal}));
}

TEST_F(ProgObjWindowTest, HeaderImageFallsBackToEnglish)
{
    TQNLProgObj& O = Make();
    QImage Img(1, 1, QImage::Format_RGB32);
    Img.fill(Qt::red);
    O.InfoDialogObj->OnFetchHeaderImage(1, Img);
    EXPECT_EQ(Img.pixelColor(0, 0), QColor(Qt::red));   // both empty: unchanged
    O.SetImgHeaderEN(MakeProgramPicture("EN", "", 20, 10));
    O.InfoDialogObj->OnFetchHeaderImage(1, Img);
    EXPECT_EQ(Img.size(), QSize(20, 10));
    O.SetImgHeaderDE(MakeProgramPicture("DE", "", 30, 10));
    O.InfoDialogObj->OnFetchHeaderImage(1, Img);
    EXPECT_EQ(Img.size(), QSize(30, 10));
    O.InfoDialogObj->OnFetchHeaderImage(0, Img);
    EXPECT_EQ(Img.size(), QSize(20, 10));
}

TEST_F(ProgObjWindowTest, CodePageAndCustomControlRelays)
{
    TQNLProgObj& O = Make();
    std::vector<std::string> Events;
    O.OnCodePageChange = [&](int32_t C, bool B) { Events.push_back("cp" + std::to_string(C) + (B ? "b" : "")); };
    O.OnSettingsCustomInputChange = [&](int32_t ID, const std::string& V, int32_t N) {
        Events.push_back("c" + std::to_string(ID) + V + std::to_string(N));
    };
    O.OnSettingsButtonClick = [&](int32_t ID) { Events.push_back("b" + std::to_string(ID)); };
    O.SettingsObj->CodePage = 1252;
    O.SettingsObj->CodePageWriteBOM = true;
    O.SettingsObj->OnCodePageChange();
    O.SettingsObj->OnCustomControlChange(3, "x", 7);
    O.SettingsObj->OnButtonClick(9);
    EXPECT_EQ(Events, (std::vector<std::string>{"cp1252b", "c3x7", "b9"}));
    EXPECT_EQ(O.CodePage(), 1252);
    EXPECT_TRUE(O.CodePageWriteBOM());
}

TEST_F(ProgObjWindowTest, TrayIconTakesTheClosedWindow)
{
    TQNLProgObj& O = Make();
    O.TrayCloseToTrayIcon = true;
    ASSERT_TRUE(O.ProgObjStartup());
    W.show();
    // Closing hides the window instead; the tray's "Exit" closes it for real.
    EXPECT_FALSE(W.close());
    EXPECT_FALSE(W.isVisible());
    O.TrayShowClick();
    EXPECT_TRUE(W.isVisible());
    O.TrayExitClick();
    EXPECT_TRUE(O.ExitRequested);
    EXPECT_FALSE(W.isVisible());
}

} // namespace
