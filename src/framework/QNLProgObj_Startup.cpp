// Start-up, shutdown and window size of the program object.
#include "QNLProgObj.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "PlatformFiles.h"
#include "SprResGlobal.h"
#include "ZelConfig.h"
#include "ZelSplashScreen.h"

namespace {

// The maker's name in the window title, assembled from its pieces.
std::string MakerName()
{
    static const char* const Pieces[] = {"Quen", "nel", " ", "Me", "dia"};
    std::string S;
    for (const char* P : Pieces) S += P;
    return S;
}

// Changes the letters A to Z by byte value, so the result does not depend on the system locale and
// the bytes of non-ASCII UTF-8 characters stay as they are.
std::string LowerAscii(std::string S)
{
    for (char& C : S)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return S;
}

// Trims blanks and control characters at both ends.
std::string TrimControl(const std::string& S)
{
    // B and E bound the half-open range that is kept. The casts to unsigned char matter: where
    // char is signed, bytes from 0x80 up would be negative and count as blanks. Text made of
    // blanks alone lets B reach E and gives an empty string.
    size_t B = 0, E = S.size();
    while (B < E && static_cast<unsigned char>(S[B]) <= ' ') ++B;
    while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
    return S.substr(B, E - B);
}

// Cuts a locale name down to its language part: "de_DE" becomes "de-DE" and then "de". Text
// without a separator comes back whole and untrimmed, and text that starts with a separator comes
// back empty.
std::string NormaliseCode(std::string S)
{
    std::replace(S.begin(), S.end(), '_', '-');
    const size_t P = S.find('-');
    if (P != std::string::npos) S = TrimControl(S.substr(0, P));
    return S;
}

// Searches the languages for the one whose LanguageToID gives AID, because the numeric ID need not
// equal the position in TLanguages. An ID that belongs to no language counts as not contained.
bool SetContainsID(TLanguageSet ALanguages, int32_t AID)
{
    for (int32_t L = 0; L < LanguageCount; ++L)
        if (LanguageToID(static_cast<TLanguages>(L)) == AID)
            return ALanguages.Contains(static_cast<TLanguages>(L));
    return false;
}

} // namespace

// Returns the ID of a language that is named in the two codes and contained in ALanguages, or 0
// when none fits. "de_DE" and "de" give the test text " de de " and so ID 1, provided that
// language is in the set.
int32_t LanguageFromCodes(const std::string& AFirst, const std::string& ASecond, TLanguageSet ALanguages)
{
    const std::string Test = " " + LowerAscii(NormaliseCode(AFirst)) + " " + LowerAscii(NormaliseCode(ASecond)) + " ";
    static const struct {
        const char* Code;
        int32_t ID;
    } Table[] = {{"en", 0}, {"da", 2}, {"pt", 3},  {"es", 4},  {"de", 1},  {"fr", 6},
                 {"zh", 5}, {"ru", 7}, {"nl", 8},  {"it", 9},  {"ja", 10}, {"ko", 14},
                 {"pl", 12}, {"bg", 15}, {"sr", 11}, {"hu", 16}, {"ar", 13}};
    int32_t Result = 0;
    // There is no early exit, so the last matching row wins, and a code matches anywhere in the
    // text. "french" contains both "en" and "fr"; the row for "fr" comes later, so the result is 6
    // if the set has it. Changing the row order can change such results.
    for (const auto& E : Table)
        if (Test.find(E.Code) != std::string::npos && SetContainsID(ALanguages, E.ID)) Result = E.ID;
    return Result;
}

std::string TQNLProgObj::GetProgramFolder() const { return ProgramFolder(); }

void TQNLProgObj::DetectLanguage()
{
    // lang.cfg in the program folder, then in the per-user settings folder.
    const std::string Value = ReadConfigFileValue(FProgName, "lang.cfg", "lang", true);
    std::string First, Second;
    if (Value.empty()) {
        // A non-empty SystemLocaleName takes the place of the locale reported by Qt.
        const std::string Name = SystemLocaleName.empty() ? QLocale::system().name().toStdString()
                                                          : SystemLocaleName;
        // "de_DE": first code language and country, second the language alone.
        First = Name;
        // Without a separator find_first_of returns npos and the whole name is taken. A name such
        // as "C" matches no table row and ends as language 0.
        Second = Name.substr(0, Name.find_first_of("_-"));
    } else {
        First = Value;
    }
    SetLanguage(LanguageFromCodes(First, Second, FLanguages));
}

// ---------------------------------------------------------------- window title

std::string TQNLProgObj::GetDisplayName() const
{
    // An empty German name falls back to the general one, so the title does not lose its first
    // part.
    if (FLanguage == 1 && !ProgNameDE.empty()) return ProgNameDE;
    return FProgName;
}

// Not a plain getter: each call recomputes DisplayName and WindowTitle from the current language
// and stores both. After a language change the stored title is stale until this runs again.
std::string TQNLProgObj::GetWindowTitle()
{
    DisplayName = GetDisplayName();
    WindowTitle = DisplayName + " - " + MakerName();
    return WindowTitle;
}

void TQNLProgObj::ApplyWindowTitle()
{
    const QString T = QString::fromStdString(GetWindowTitle());
    // The application's title: kept as a property of the application object (Qt would append
    // a display name to every window title).
    if (QCoreApplication::instance()) QCoreApplication::instance()->setProperty("ApplicationTitle", T);
    if (MainForm) MainForm->setWindowTitle(T);
}

// ---------------------------------------------------------------- start-up

TStrArray TQNLProgObj::GetCommandLineParams() const
{
    // The override replaces the real command line completely, even when it is an empty list.
    if (UseCommandLineOverride) return CommandLineOverride;
    TStrArray R;
    const QStringList Args = QCoreApplication::arguments();
    // Counting starts at 1 because Qt puts the program's own name at index 0.
    for (int i = 1; i < Args.size(); ++i) R.push_back(Args[i].toStdString());
    return R;
}

// Compares whole parameters with case, so "-CL" does not match "-cl". The list is fetched anew on
// each call, so the override applies here too.
bool TQNLProgObj::HasParam(const std::string& ASwitch) const
{
    const TStrArray P = GetCommandLineParams();
    return std::find(P.begin(), P.end(), ASwitch) != P.end();
}

// Runs the start-up steps in a fixed order and notes the main ones in StartupTrace. It returns
// true when the program goes on with its window, and false when another instance takes over or
// batch mode has finished. On both false paths it queues the application's quit and leaves before
// StartupDone is set.
bool TQNLProgObj::ProgObjStartup()
{
    StartupTrace.clear();
    TSettingsObj& S = *SettingsObj;
    const TStrArray Params = GetCommandLineParams();

    // 1. batch mode
    StartupTrace.push_back("batchmode");
    // A batch switch has no effect unless EnableBatchProcessor is set. The result is needed early,
    // since the hidden start, the file list and the settings object all depend on it.
    BatchMode = EnableBatchProcessor && (HasParam("-cl") || HasParam("-batch"));
    S.BatchMode = BatchMode;
    S.BatchLoadStartSettingsInBatchMode = BatchLoadStartSettingsInBatchMode;

    // 2. close-query and show hooks (an event filter runs before the form's own handlers)
    StartupTrace.push_back("hooks");
    // The flag keeps a second call from installing the filter again. Without a form it stays
    // false, so a later call can still install it.
    if (MainForm && !FHooksInstalled) {
        MainForm->installEventFilter(this);
        FHooksInstalled = true;
    }

    // 3. single instance (this program allows several instances, so this stays off)
    if (!AllowMultipleInstances) {
        StartupTrace.push_back("singleinstance");
        // The pause must come before CheckInstance, so that the check sees the state after those
        // 750 ms.
        if (HasParam("-wait750")) QThread::msleep(750);
        InstanceManager = std::make_unique<TInstanceManager>(ProgID, MainForm.data());
        InstanceManager->SendParamsToFistInstanceAutomatically = true;
        InstanceManager->SetFirstInstanceToForeground = false;
        InstanceManager->EnableNewInstanceNotifyProc = true;
        InstanceManager->DisableNewInstanceNotifyProcForBatchVersion = true;
        InstanceManager->Params = Params;
        if (InstanceManager->CheckInstance()) {
            InstanceWillBeClosed = true;
            ShowMainForm = false;
            if (MainForm) MainForm->hide();
            // The quit is queued because start-up may run before the event loop does, and a direct
            // quit() would then have no effect. The queued call is carried out once the loop runs.
            if (QCoreApplication::instance())
                QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
            return false;
        }
        // The callbacks are set after the check, when this process is known to stay. They capture
        // this, so the program object must outlive their use.
        InstanceManager->OnNewInstanceNotification = [this] { NewInstanceNotification(); };
        InstanceManager->OnNewInstanceParams = [this](const TStrArray& P, bool B) { NewInstanceParams(P, B); };
    }

    // 4. language, 5. title
    StartupTrace.push_back("language");
    // The language has to be known before the title is set, because GetDisplayName chooses between
    // the two names by FLanguage.
    DetectLanguage();
    StartupTrace.push_back("title");
    ApplyWindowTitle();

    // 6. warning when the program runs from inside a ZIP folder
    StartupTrace.push_back("zipwarning");
    if (ShowWarningIfAppIsNotExtracted && RunsFromZipFolder()) ShowProgObjMessage(SprResString(3), SprResString(883), false);

    // 7. hidden start
    StartupTrace.push_back("hide");
    // "-hide" and "-tray" each need their own enabling flag, while batch mode hides the window
    // without a switch of its own. Start-up carries on afterwards; just the form and the automatic
    // splash are suppressed.
    if ((EnableParameterHide && HasParam("-hide")) || (FEnableParameterTray && HasParam("-tray")) ||
        BatchMode) {
        ShowMainForm = false;
        SplashScreenAutoShow = false;
    }
    // This must happen before step 12 hands the batch parameters on, so that their files are
    // already read without background threads.
    if (BatchMode && BatchFileListView) BatchFileListView->DisableThreads();

    // 8. configuration of the settings object
    StartupTrace.push_back("configure");
    // The values from here to the end of this step have to be in place before step 9 loads the
    // settings. A value assigned later would not be there for the loading.
    S.SetLanguage(FLanguage);
    S.Languages = LanguageSetToList(FLanguages);
    S.TabCodePage = FSettingsTabCodePage;
    S.TabLanguage = FSettingsTabLanguage;
    S.TabSaveSettings = FSettingsTabSaveSettings;
    S.TabAutoStart = SettingsTabAutoStart;
    S.TabContextMenu = SettingsTabContextMenu;
    S.TabFileAssociations = SettingsTabFileAssociations;
    S.TabProgramShortCut = SettingsTabProgramShortCut;
    S.TabAlwaysOnTop = SettingsTabAlwaysOnTop;
    S.ProgName = FProgName;
    S.ProgNameDE = ProgNameDE;
    S.ProgID = ProgID;
    S.ProgURLRef = GetURLRef("e");
    S.ProgVersionAsYYMMDD = GetProgVersionAsYYMMDD();
    S.SetProgFileExtSettings(FProgFileExtSettings);
    S.ProgWebsiteDE = ProgWebsiteDE;
    S.ProgWebsiteEN = ProgWebsiteEN;
    S.ProgWebsiteES = ProgWebsiteES;
    S.ProgWebsiteFR = ProgWebsiteFR;
    S.CodePage = FCodePage;
    S.CodePageWriteBOM = FCodePageWriteBOM;
    S.EnableParameterTray = FEnableParameterTray;
    S.EnableBatchProcessor = EnableBatchProcessor;
    S.FileExtensionSettings = FFileExtensionSettings;
    S.SetFileExtensions(FFileExtensions);
    S.ColorLinks = ColorLinks;
    S.SaveNoDefaultValues = FSettingsSaveNoDefaultValues;
    S.LoadDefaultValueIfNoKey = FSettingsLoadDefaultValueIfNoKey;
    S.SetSaveToAppDir(FSettingsSaveToAppDir);
    S.SetSaveWindowSize(FSettingsSaveWindowSize);

    // 9. start settings and the settings files named on the command line
    StartupTrace.push_back("loadsettings");
    // StartupDone is still unset during a first start, so stored window sizes read in this phase
    // go through the conversion in UnscaleStoredSize.
    LoadStartSettingsAndParams(Params);
    S.InitRegisteredContainers();

    // 10. splash
    if (SplashScreenAutoShow && FWindowFormStyle != pfsSystemStayOnTop) {
        // The splash follows the loading of the settings because ShowSplashScreen centres on the
        // main window when its stored position or size has been restored.
        StartupTrace.push_back("splash");
        ShowSplashScreen();
    }

    // 11. info dialog
    StartupTrace.push_back("infodialog");
    if (InfoDialogObj) {
        TInfoDialogLink& I = *InfoDialogObj;
        I.SetLanguage(FLanguage);
        I.ProgCompilationYear = ProgCompilationYear();
        I.ProgYear = ProgYear;
        I.ProgID = ProgID;
        I.ProgURLRef = GetURLRef("h");
        I.ProgWebsite = ProgWebsiteEN;
        I.ProgVersion = ProgVersion();
        I.ProgVersionAsYYMMDD = GetProgVersionAsYYMMDD();
        I.HasBatchVersion = EnableBatchProcessor;
        I.SetInfoThanks(FInfoThanks);
        I.ColorLinks = ColorLinks;
    }

    // 12. command line
    if (!Params.empty()) {
        StartupTrace.push_back("commandline");
        // Called in both modes; the first argument tells the parser which one applies. In batch
        // mode this is the last work before the program ends.
        ParseBatchParameters(BatchMode, Params);
    }

    // 13. batch mode ends here
    if (BatchMode) {
        StartupTrace.push_back("terminate");
        // Menus, tray icon and captions are skipped in batch mode, and StartupDone is not set by
        // this run.
        ShowMainForm = false;
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
        return false;
    }

    // 14. menus, tray, size, captions
    StartupTrace.push_back("menus");
    BuildMainMenu();
    RefreshProfilesMenu();
    if (TrayMinimizeToTrayIcon || TrayCloseToTrayIcon || FEnableParameterTray || TrayIconAlwaysVisible)
        CreateTrayIcon();
    if (EnableAutoMaximizeIfProgIsTooBigForScreen) {
        StartupTrace.push_back("maximize");
        // Runs after the settings are loaded, so a restored window size is measured and not just
        // the designed one.
        MaximizeIfTooBig();
    }
    StartupTrace.push_back("captions");
    // The language was first set before the menus and the tray icon were built, so it is set once
    // more now that they exist.
    SetLanguage(FLanguage);
    // From here on UnscaleStoredSize returns its argument unchanged.
    StartupDone = true;
    S.ProgObjInitialized = true;
    StartupTrace.push_back("done");
    return true;
}

void TQNLProgObj::LoadStartSettingsAndParams(const TStrArray& AParams)
{
    // The settings object loads the start file and then each command-line parameter with
    // the settings extension.
    SettingsObj->CommandLineParams = AParams;
    // LoadStartSettings takes no arguments, so the parameters must already be stored in the
    // settings object.
    SettingsObj->LoadStartSettings();
}

bool TQNLProgObj::HasSettingsExtension(const std::string& AFileName) const
{
    // The same rule as the settings object's: the text after the last dot of the name, where
    // a leading dot (a hidden file) starts no extension.
    const size_t Dot = AFileName.find_last_of("./");
    // Searching for dot and slash together keeps a dot in a folder name from counting: in
    // "dir.d/readme" the last hit is the slash, so there is no extension. "dir/.abc" is refused
    // because its dot directly follows the slash.
    if (Dot == std::string::npos || AFileName[Dot] != '.' || Dot == 0 || AFileName[Dot - 1] == '/')
        return false;
    std::string Ext = AFileName.substr(Dot + 1);
    for (char& C : Ext)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    std::string Own = FProgFileExtSettings;
    for (char& C : Own)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    // Without the check for an empty Own, a name that ends in a dot would match a program that has
    // no settings extension.
    return !Own.empty() && Ext == Own;
}

// ---------------------------------------------------------------- splash

void TQNLProgObj::ShowSplashScreen()
{
    // Both stay 0 when no window geometry was restored. Otherwise they hold the window's centre:
    // left 100 and width 800 give CX 500. The vertical value comes first in the call below.
    int32_t CY = 0, CX = 0;
    if (WindowSizeRestored && MainForm) {
        CY = MainForm->y() + MainForm->height() / 2;
        CX = MainForm->x() + MainForm->width() / 2;
    }
    const QImage* Pic = nullptr;
    // Language 1 without a German picture falls back to the English one. The reverse does not
    // hold: with just a German picture, other languages show no splash.
    if (FLanguage == 1 && !FImgSplashScreenDE.isNull())
        Pic = &FImgSplashScreenDE;
    else if (!FImgSplashScreenEN.isNull())
        Pic = &FImgSplashScreenEN;
    if (!Pic) return;
    ShowSplashPicture(*Pic, SplashScreenDuration, CY, CX);
}

// ---------------------------------------------------------------- window size

TProgScreenInfo TQNLProgObj::GetScreenInfo() const
{
    // A provider replaces the Qt query entirely, including the pixel density, which the Qt branch
    // fixes at 96.
    if (ScreenInfoProvider) return ScreenInfoProvider();
    TProgScreenInfo R;
    R.MonitorCount = static_cast<int32_t>(QGuiApplication::screens().size());
    for (QScreen* Scr : QGuiApplication::screens()) R.Geometries.push_back(Scr->geometry());
    // Width and Height describe the primary screen alone, while Geometries lists all screens.
    if (QScreen* Scr = QGuiApplication::primaryScreen()) {
        R.Width = Scr->geometry().width();
        R.Height = Scr->geometry().height();
    }
    // Window sizes are logical pixels at 96 per inch; Qt scales for high-density screens.
    R.PixelsPerInch = 96;
    return R;
}

// During start-up, converts a stored size to 96 pixels per inch: at 144 the factor is 1.5, so 1200
// becomes 800. At 96 the value stays as it is, and a density of 0 is excluded because it would
// mean dividing by zero.
int32_t TQNLProgObj::UnscaleStoredSize(int32_t AValue) const
{
    if (StartupDone) return AValue;
    const int32_t P = GetScreenInfo().PixelsPerInch;
    if (P != 96 && P != 0) return static_cast<int32_t>(std::nearbyint(AValue / (P / 96.0)));
    return AValue;
}

void TQNLProgObj::SaveWindowSize(TConfigSaver& ASettings)
{
    if (!MainForm) return;
    const std::string Sec = "windowsize";
    const bool Maximized = MainForm->isMaximized() || (MainForm->windowState() & Qt::WindowMaximized);
    // With FSettingsSaveNoDefaultValues set, false is not written; LoadWindowSize reads a missing
    // key as false.
    if (!(FSettingsSaveNoDefaultValues && !Maximized)) ASettings.WriteBool(Sec, "maximized", Maximized);
    // A maximised window keeps its normal geometry for the next start.
    const QRect N = Maximized ? MainForm->normalGeometry() : QRect(MainForm->pos(), MainForm->size());
    ASettings.WriteInteger(Sec, "top", N.isValid() ? N.y() : MainForm->y());
    ASettings.WriteInteger(Sec, "left", N.isValid() ? N.x() : MainForm->x());
    // A form with a fixed border stores its position but no size.
    if (!MainForm->property("FixedSingleBorder").toBool()) {
        ASettings.WriteInteger(Sec, "width", N.isValid() ? N.width() : MainForm->width());
        ASettings.WriteInteger(Sec, "height", N.isValid() ? N.height() : MainForm->height());
    }
    SettingsObj->SaveWindowComponents(ASettings);
    std::string Section = Sec;
    if (OnWindowSizeSave) OnWindowSizeSave(Section, ASettings);
}

void TQNLProgObj::LoadWindowSize(TConfigSaver& ASettings)
{
    if (!MainForm || !FSettingsSaveWindowSize) return;
    const std::string Sec = "windowsize";
    // A maximised start leaves the stored position and size unread and does not set
    // WindowSizeRestored.
    if (ASettings.ReadBool(Sec, "maximized", false)) {
        MainForm->setWindowState(MainForm->windowState() | Qt::WindowMaximized);
    } else {
        const TProgScreenInfo Scr = GetScreenInfo();
        int32_t V = 0;
        // Starts from the current position, so if one coordinate is missing or refused, the other
        // can still be applied.
        QPoint Pos = MainForm->pos();
        bool Moved = false;
        // One monitor: a coordinate counts when the window's first 50 pixels stay on the
        // screen (the stored rule judges only the far edge; a position far above or left of
        // the screen would hide the window as well, so that is refused too). Several
        // monitors: the stored corner must lie on one of them.
        auto OnSingleScreen = [](int32_t AValue, int32_t AExtent) {
            // The sum is formed in 64 bits so that a huge stored number cannot overflow. With an
            // extent of 1920, the values -49 to 1869 pass; -50 gives 0 and 1870 gives 1920, and
            // both are refused.
            return static_cast<int64_t>(AValue) + 50 < AExtent && static_cast<int64_t>(AValue) + 50 > 0;
        };
        if (ASettings.TryReadInteger(Sec, "top", V) && (Scr.MonitorCount > 1 || OnSingleScreen(V, Scr.Height))) {
            Pos.setY(V);
            Moved = true;
        }
        if (ASettings.TryReadInteger(Sec, "left", V) && (Scr.MonitorCount > 1 || OnSingleScreen(V, Scr.Width))) {
            Pos.setX(V);
            Moved = true;
        }
        // With several monitors negative coordinates can be valid, so they are not judged singly
        // above; the finished corner is tested here instead.
        if (Moved && (Scr.MonitorCount <= 1 || PointOnSomeScreen(Pos))) {
            MainForm->move(Pos);
            WindowSizeRestored = true;
        }
        QSize Size = MainForm->size();
        if (ASettings.TryReadInteger(Sec, "width", V) && V > 0) {
            // Zero and negative sizes are skipped, so the current width stays. Unlike the
            // position, the size is unscaled.
            Size.setWidth(UnscaleStoredSize(V));
            WindowSizeRestored = true;
        }
        if (ASettings.TryReadInteger(Sec, "height", V) && V > 0) {
            Size.setHeight(UnscaleStoredSize(V));
            WindowSizeRestored = true;
        }
        // Both dimensions are collected first, so the form is resized at most once.
        if (Size != MainForm->size()) MainForm->resize(Size);
    }
    SettingsObj->LoadWindowComponents(ASettings);
    std::string Section = Sec;
    if (OnWindowSizeLoad) OnWindowSizeLoad(Section, ASettings);
}

bool TQNLProgObj::PointOnSomeScreen(const QPoint& APoint) const
{
    // The window's top-left corner plus a grip area of 50 pixels must be on a screen.
    for (const QRect& G : GetScreenInfo().Geometries)
        if (G.intersects(QRect(APoint, QSize(50, 50)))) return true;
    // A partial overlap is enough: a corner at x = -30 covers -30 to 19 and so reaches a screen
    // that starts at 0. An empty screen list also ends here, and the stored position is then not
    // used.
    return false;
}

// Leaves a margin of 50 pixels in height and 25 in width. On a 1920 x 1080 screen at 96 per inch,
// a height of 1030 or a width of 1895 maximises the window, while 1029 by 1894 does not.
void TQNLProgObj::MaximizeIfTooBig()
{
    if (!MainForm) return;
    const TProgScreenInfo Scr = GetScreenInfo();
    const double F = Scr.PixelsPerInch / 96.0;
    if (MainForm->height() * F + 50 >= Scr.Height || MainForm->width() * F + 25 >= Scr.Width)
        MainForm->setWindowState(MainForm->windowState() | Qt::WindowMaximized);
}

// ---------------------------------------------------------------- close and show hooks

void TQNLProgObj::FormCloseQueryHook(QObject* ASender, bool& ACanClose)
{
    (void)ASender;
    // The settings are saved before the decision, so this also happens when the close merely hides
    // the window in the tray.
    SettingsObj->SaveStartSettingsOnExit();
    if (TrayCloseToTrayIcon && FTrayIconCreated && MainForm) {
        // ExitRequested separates a real exit from a click on the close button. If the tray icon
        // was not created, this block is skipped and the window closes normally, as a hidden
        // window would have no icon to bring it back.
        if (ExitRequested) {
            ACanClose = true;
        } else {
            ACanClose = false;
            MainForm->hide();
            ShowTrayIcon(true);
        }
    }
}

void TQNLProgObj::FormShowHook(QObject* ASender)
{
    (void)ASender;
    SettingsObj->ApplyPanelStates();
}

// Returning true keeps an event from its target. Events of the main form are passed on even after
// a hook has run, except for a refused close.
bool TQNLProgObj::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == MainForm) {
        switch (AEvent->type()) {
        case QEvent::Close: {
            bool CanClose = true;
            FormCloseQueryHook(AObject, CanClose);
            if (!CanClose) {
                // The event must also be ignored: a close event starts out accepted, and Qt would
                // close the window if it stayed so, even though the form never sees it.
                AEvent->ignore();
                return true;
            }
            break;   // the form's own closeEvent decides next
        }
        case QEvent::Show:
            FormShowHook(AObject);
            break;
        case QEvent::WindowStateChange:
            FormWindowStateChangeHook();
            break;
        default:
            break;
        }
        return false;
    }
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        // The test for null skips labels that no longer exist. A matching release is consumed, so
        // the label itself does not receive it.
        for (const auto& L : LinkLabels)
            if (L && L == AObject) {
                LinkLabelClick(AObject);
                return true;
            }
    }
    return QObject::eventFilter(AObject, AEvent);
}

// ------------------------------------------------------------------------------------------
// Single instance: what the first instance does when a later one starts.

void TQNLProgObj::NewInstanceNotification() {
    if (!MainForm || BatchMode) return;
    // Qt counts a minimised window as visible, so it takes this path too; the code below is for a
    // hidden form, such as one closed to the tray.
    if (MainForm->isVisible()) {
        BringWindowToForeground(MainForm);
        MainForm->setFocus();
        return;
    }
    // The minimised and maximised bits are cleared before show(), so the hidden form comes back at
    // its normal size.
    MainForm->setWindowState(MainForm->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    MainForm->show();
    MainForm->setFocus();
    if (FTrayIconCreated && !TrayIconAlwaysVisible) ShowTrayIcon(false);
}

void TQNLProgObj::NewInstanceParams(const TStrArray& AParams, bool ABatchProcess) {
    // A batch request from a later instance is reported as such only if this program has its batch
    // processor enabled; the parameters are passed on either way.
    if (OnNewInstance) OnNewInstance(AParams, ABatchProcess && EnableBatchProcessor);
}
