#pragma once
// The program object: the framework component that sits on the main window. It carries the
// program's identity, the UI languages it offers and the switches of the framework
// features; it owns the settings object and the info dialog object, relays their events,
// runs the start-up, keeps the window size, builds the framework menus and opens web links.
//
// The main window creates it in its constructor with itself as owner (the object is a
// QObject child of the owner; holding it in a std::unique_ptr as well is fine), sets the
// properties, registers the settings schema and link labels, then calls ProgObjStartup.

#include <QImage>
#include <QLocale>
#include <QObject>
#include <QMenuBar>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "InfoDialogLink.h"
#include "SprConsts.h"
#include "ZelArrayObjects.h"
#include "ZelBasic.h"
#include "ZelBatchFileList.h"
#include "ZelSettingsObject.h"
#include "ZelInstanceManager.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;

class QSystemTrayIcon;
class QWidget;
class QPoint;

// A program text number given as a dynamically typed value: whole and floating-point
// numbers count (converted to an integer), text, Booleans and "empty" do not.
struct TVarNumber {
    std::variant<std::monostate, int64_t, double, std::string, bool> Value;
    TVarNumber() = default;
    TVarNumber(bool V) : Value(V) {}
    TVarNumber(int V) : Value(int64_t(V)) {}
    TVarNumber(long V) : Value(int64_t(V)) {}
    TVarNumber(long long V) : Value(int64_t(V)) {}
    TVarNumber(unsigned V) : Value(int64_t(V)) {}
    TVarNumber(double V) : Value(V) {}
    TVarNumber(float V) : Value(double(V)) {}
    TVarNumber(const char* V) : Value(std::string(V ? V : "")) {}
    TVarNumber(const std::string& V) : Value(V) {}
    // True with the integer value for a number; false for text and empty.
    bool ToInt(int32_t& AResult) const;
};

// Screen facts used by the window-size memory; injectable for tests.
struct TProgScreenInfo {
    int32_t MonitorCount = 1;
    int32_t Width = 0;       // full size of the primary screen in pixels
    int32_t Height = 0;
    int32_t PixelsPerInch = 96;
    std::vector<QRect> Geometries;   // every monitor's geometry (virtual desktop coordinates)
};

// The batch output panel (TSaveSettingsContainer of the settings containers) as the batch
// keys of the command line set it. The panel lives above the framework and implements this,
// so a TSaveSettingsContainer* is assigned to BatchSaveSettingsContainer as it is.
class TSaveSettingsContainerLink {
public:
    virtual ~TSaveSettingsContainerLink() = default;
    virtual void SetValFolder(const std::string& AValue) = 0;
    virtual void SetValName(const std::string& AValue) = 0;
    virtual void SetValFormat(const std::string& AValue) = 0;
    virtual void SetOptKeepDateOfOriginalFile(bool AValue) = 0;
    virtual void SetOptOpenFileAfterCreating(bool AValue) = 0;
    virtual void SetOptDeleteOriginalFile(bool AValue) = 0;
    virtual void SetOptKeepSubDirs(bool AValue) = 0;
    // Folder, name and format from one output path; false when it gives none.
    virtual bool SetFromFilePath(const std::string& APath) = 0;
};

class TQNLProgObj : public QObject {
    Q_OBJECT
public:
    explicit TQNLProgObj(QObject* AOwner);
    ~TQNLProgObj() override;

    // ---------------------------------------------------------------- published properties
    // Plain properties: assigning stores the value.
    std::string ProgID = "XX";
    std::string ProgNameDE;
    std::string ProgWebsiteDE, ProgWebsiteEN, ProgWebsiteES, ProgWebsiteFR;
    std::string ProgYear = "2008";
    bool ShowWarningIfAppIsNotExtracted = true;
    bool SplashScreenAutoShow = true;
    int32_t SplashScreenDuration = 2500;
    uint32_t ColorLinks = 11891284;   // 0x00BBGGRR: red 84, green 114, blue 181
    bool AllowMultipleInstances = true;
    bool EnableParameterHide = false;
    bool EnableBatchProcessor = false;
    bool EnableAutoMaximizeIfProgIsTooBigForScreen = true;
    bool BatchMode = false;
    bool BatchLoadStartSettingsInBatchMode = false;
    bool InstanceWillBeClosed = false;
    bool SettingsTabFileAssociations = true;
    bool SettingsTabContextMenu = false;
    bool SettingsTabProgramShortCut = false;
    bool SettingsTabAutoStart = false;
    bool SettingsTabAlwaysOnTop = true;
    bool MenuSettings = true, MenuSettingsShowReset = true, MenuSoftware = true, MenuInfo = true;
    bool TrayMinimizeToTrayIcon = false, TrayCloseToTrayIcon = false, TrayIconAlwaysVisible = false;

    // Mirrored properties: the setter hands a changed value on to the settings object (or
    // the info dialog object).
    const std::string& ProgName() const { return FProgName; }
    void SetProgName(const std::string& AValue);
    const std::string& ProgFileExtSettings() const { return FProgFileExtSettings; }
    void SetProgFileExtSettings(const std::string& AValue);
    TLanguageSet Languages() const { return FLanguages; }
    void SetLanguages(TLanguageSet AValue);
    bool SettingsTabCodePage() const { return FSettingsTabCodePage; }
    void SetSettingsTabCodePage(bool AValue);
    bool SettingsTabLanguage() const { return FSettingsTabLanguage; }
    void SetSettingsTabLanguage(bool AValue);
    bool SettingsTabSaveSettings() const { return FSettingsTabSaveSettings; }
    void SetSettingsTabSaveSettings(bool AValue);
    bool EnableParameterTray() const { return FEnableParameterTray; }
    void SetEnableParameterTray(bool AValue);
    bool FileExtensionSettings() const { return FFileExtensionSettings; }
    void SetFileExtensionSettings(bool AValue);
    bool SettingsSaveToAppDir() const { return FSettingsSaveToAppDir; }
    void SetSettingsSaveToAppDir(bool AValue);
    bool SettingsAutoSaveOnExit() const { return FSettingsAutoSaveOnExit; }
    void SetSettingsAutoSaveOnExit(bool AValue);
    bool SettingsSaveWindowSize() const { return FSettingsSaveWindowSize; }
    void SetSettingsSaveWindowSize(bool AValue);
    bool SettingsSaveNoDefaultValues() const { return FSettingsSaveNoDefaultValues; }
    void SetSettingsSaveNoDefaultValues(bool AValue);
    bool SettingsLoadDefaultValueIfNoKey() const { return FSettingsLoadDefaultValueIfNoKey; }
    void SetSettingsLoadDefaultValueIfNoKey(bool AValue);
    const TStrArray& InfoThanks() const { return FInfoThanks; }
    void SetInfoThanks(const TStrArray& AValue);
    const TStrArray& FileExtensions() const { return FFileExtensions; }
    void SetFileExtensions(const TStrArray& AValue);
    const QImage& ImgSplashScreenEN() const { return FImgSplashScreenEN; }
    void SetImgSplashScreenEN(const QImage& AValue) { FImgSplashScreenEN = AValue; }
    const QImage& ImgSplashScreenDE() const { return FImgSplashScreenDE; }
    void SetImgSplashScreenDE(const QImage& AValue) { FImgSplashScreenDE = AValue; }
    const QImage& ImgHeaderEN() const { return FImgHeaderEN; }
    void SetImgHeaderEN(const QImage& AValue) { FImgHeaderEN = AValue; }
    const QImage& ImgHeaderDE() const { return FImgHeaderDE; }
    void SetImgHeaderDE(const QImage& AValue) { FImgHeaderDE = AValue; }

    // Read-only properties.
    const std::string& ProgCompilationDate() const { return FProgCompilationDate; }
    std::string ProgCompilationYear() const;
    std::string ProgVersion() const;
    std::string GetProgVersionAsYYMMDD() const;
    bool IsInstalledInSystem() const { return FIsInstalledInSystem; }
    int32_t CodePage() const { return FCodePage; }
    bool CodePageWriteBOM() const { return FCodePageWriteBOM; }
    int32_t Language() const { return FLanguage; }
    TProgFormStyle WindowFormStyle() const { return FWindowFormStyle; }

    // ---------------------------------------------------------------- published events
    TLanguageChangeNotification OnLanguageChange;
    std::function<void(int32_t ANewCodePage, bool AWriteBOM)> OnCodePageChange;
    std::function<void(TProgFormStyle ANewFormStyle)> OnFormStyleChange;
    std::function<void(int32_t AControlID, const std::string& ANewValue, int32_t ANewValueInt)>
        OnSettingsCustomInputChange;
    std::function<void(TConfigSaver& ASettings)> OnSettingsSave;
    std::function<void(TConfigSaver& ASettings)> OnSettingsLoad;
    std::function<void(TSettingsObj* ASender)> OnSettingsReset;
    std::function<void(int32_t AControlID)> OnSettingsButtonClick;
    std::function<void(const std::string& APreferredSection, TConfigSaver& ASettings)> OnWindowSizeSave;
    std::function<void(const std::string& APreferredSection, TConfigSaver& ASettings)> OnWindowSizeLoad;
    std::function<void(const TStrArray& AFiles, const TStrArray& AFolders)> OnOpenFiles;
    std::function<void(const TStrArray& AFiles, const TStrArray& AFolders,
                       const TStrArray& AParameters, TKeyValueArrayObj& AKeyValues)>
        OnBatchProcess;
    std::function<void(const TStrArray& AParams, bool ABatchProcess)> OnNewInstance;

    // ---------------------------------------------------------------- fields
    QPointer<QWidget> MainForm;          // the owner when it is a window
    QPointer<QMenuBar> MainMenu;         // found or created by BuildMainMenu
    std::string DisplayName;
    std::string WindowTitle;
    std::unique_ptr<TSettingsObj> SettingsObj;
    std::unique_ptr<TInfoDialogLink> InfoDialogObj;
    std::unique_ptr<TKeyValueArrayObj> BatchKeyDefaults;
    std::string BatchLines;
    TBatchFileList* BatchFileListView = nullptr;    // not owned; never set in this program
    // The batch output panel the batch keys set; not owned, never set in this program.
    TSaveSettingsContainerLink* BatchSaveSettingsContainer = nullptr;
    std::vector<QPointer<QLabel>> LinkLabels;
    bool ExitRequested = false;
    bool StartupDone = false;
    bool WindowSizeRestored = false;
    // Cleared by the start-up when the main window is to stay hidden (batch, -hide, -tray);
    // the main program then does not show it.
    bool ShowMainForm = true;

    // Test and platform hooks. Empty: the real facilities are used.
    std::string SystemLocaleName;        // e.g. "de_DE"; empty: QLocale::system()
    TStrArray CommandLineOverride;       // parameters 1..n; used when UseCommandLineOverride
    bool UseCommandLineOverride = false;
    std::function<TProgScreenInfo()> ScreenInfoProvider;
    std::function<bool(const std::string& AURL)> URLOpener;   // default QDesktopServices
    // Records the start-up steps in their order (for diagnostics and tests).
    std::vector<std::string> StartupTrace;

    // ---------------------------------------------------------------- operations
    bool ProgObjStartup();
    void SetLanguage(int32_t ALanguage);
    void ShowSettings(int32_t APage);
    void AddLinkLabel(QLabel* ALabel);
    void SetInfoHelpTexts(const TVarNumber& A1, const TVarNumber& A2 = {}, const TVarNumber& A3 = {},
                          const TVarNumber& A4 = {}, const TVarNumber& A5 = {});
    void SetAlwaysOnTop(bool AValue);
    // Replaces the info dialog object (the info dialog unit plugs its TInfoDialogObj in).
    void SetInfoDialogObj(std::unique_ptr<TInfoDialogLink> AObj);

    // Start-up, shutdown and window size.
    void DetectLanguage();
    std::string GetDisplayName() const;
    std::string GetWindowTitle();
    void ApplyWindowTitle();
    void ShowSplashScreen();
    void SaveWindowSize(TConfigSaver& ASettings);
    void LoadWindowSize(TConfigSaver& ASettings);
    void MaximizeIfTooBig();
    int32_t UnscaleStoredSize(int32_t AValue) const;
    void FormCloseQueryHook(QObject* ASender, bool& ACanClose);
    void FormShowHook(QObject* ASender);
    TProgScreenInfo GetScreenInfo() const;

    // Menus and web links.
    void BuildMainMenu();
    void RefreshProfilesMenu();
    QAction* CreateMenuItem(const std::string& AName, QMenu* AOwner, bool AWithHandler, int32_t ATag);
    QAction* CreateNamedMenuItem(const std::string& AName, const std::string& ACaption, QMenu* AOwner);
    std::string GetWebAddress(int32_t AKind) const;
    std::string GetURLRef(const std::string& AOrigin) const;
    // Opens the completed address in the browser; false when it was refused or failed.
    bool OpenWebLink(const std::string& AAddress, const std::string& AOrigin);
    // The address OpenWebLink opens (empty when refused).
    std::string CompleteWebLink(const std::string& AAddress, const std::string& AOrigin) const;
    std::string TextByLanguage(const std::string& AEN, const std::string& ADE, const std::string& AES,
                               const std::string& AFR, const std::string& AIT) const;
    void CreateTrayIcon();

    // Click handlers (menu items dispatch on their objectName and "Tag" property).
    void SettingsMenuClick(QObject* ASender);
    void InfoMenuClick(QObject* ASender);
    void WebLinkMenuClick(QObject* ASender);
    void ProfileMenuClick(QObject* ASender);
    void ResetMenuClick(QObject* ASender);
    void LinkLabelClick(QObject* ASender);
    void TrayShowClick();
    void TrayExitClick();

    // Single instance (created by the start-up only when AllowMultipleInstances is false).
    std::unique_ptr<TInstanceManager> InstanceManager;
    void NewInstanceNotification();
    void NewInstanceParams(const TStrArray& AParams, bool ABatchProcess);

    // Command line.
    void ParseBatchParameters(bool ABatchMode, const TStrArray& AParams);
    // The output keys of a batch run on BatchSaveSettingsContainer (set): under ASettingsLoaded
    // only the keys given on the command line (AExplicitKeys), else every key of AKeyValues.
    void ApplyBatchOutputKeys(const TKeyValueArrayObj& AKeyValues, const TKeyValueArrayObj& AExplicitKeys,
                              bool ASettingsLoaded);
    TStrArray GetCommandLineParams() const;
    bool HasParam(const std::string& ASwitch) const;
    std::string GetProgramFolder() const;

    // ---------------------------------------------------------------- settings facade
    int32_t AddSettingsTab(uint16_t ACaption, const std::string& AKey);
    int32_t AddSettingsTabProg(const TVarNumber& ACaption, const std::string& AKey);
    int32_t AddSettingsHeader(int32_t ATab, uint16_t ACaption, bool AIsHeader = true, bool ABeside = false,
                              int32_t ALeft = 0, int32_t AWidth = 0, int32_t AID = -1);
    int32_t AddSettingsHeaderProg(int32_t ATab, const TVarNumber& ACaption, bool AIsHeader = true,
                                  bool ABeside = false, int32_t ALeft = 0, int32_t AWidth = 0,
                                  int32_t AID = -1);
    int32_t AddSettingsCheckBox(int32_t ATab, uint16_t ACaption, bool ARadioLook, const std::string& AKey,
                                bool ADefault, int32_t AID = -1, bool ABeside = false, int32_t ALeft = 0);
    int32_t AddSettingsCheckBoxProg(int32_t ATab, const TVarNumber& ACaption, bool ARadioLook,
                                    const std::string& AKey, bool ADefault, int32_t AID = -1,
                                    bool ABeside = false, int32_t ALeft = 0);
    int32_t AddSettingsCheckBoxPlain(int32_t ATab, uint16_t ACaption, const std::string& AKey,
                                     bool ADefault, int32_t AID = -1, bool ABeside = false,
                                     int32_t ALeft = 0);
    int32_t AddSettingsRadioGroup(int32_t ATab, const std::string& AKey, int32_t ADefault, int32_t AID = -1);
    int32_t AddSettingsRadioItem(int32_t ATab, int32_t AGroupID, int32_t AOptionValue,
                                 const std::string& AValueKey, uint16_t ACaption, bool ABeside = false,
                                 int32_t ALeft = 0, int32_t AWidth = 0);
    int32_t AddSettingsRadioItemProg(int32_t ATab, int32_t AGroupID, int32_t AOptionValue,
                                     const std::string& AValueKey, const TVarNumber& ACaption,
                                     bool ABeside = false, int32_t ALeft = 0, int32_t AWidth = 0);
    int32_t AddSettingsEdit(int32_t ATab, uint16_t ACaption, bool ACaptionRight, const std::string& AKey,
                            const std::string& ADefault, int32_t AID = -1, bool ABeside = false,
                            int32_t ALeft = 0, int32_t AWidth = 0, int32_t AIgnored = 0);
    int32_t AddSettingsEditProg(int32_t ATab, const TVarNumber& ACaption, bool ACaptionRight,
                                const std::string& AKey, const std::string& ADefault, int32_t AID = -1,
                                bool ABeside = false, int32_t ALeft = 0, int32_t AWidth = 0,
                                int32_t AIgnored = 0);
    int32_t AddSettingsPlainEdit(int32_t ATab, const std::string& AKey, const std::string& ADefault,
                                 int32_t AID = -1, bool ABeside = false, int32_t ALeft = 0,
                                 int32_t AWidth = 0, int32_t AIgnored = 0);
    int32_t AddSettingsFontName(int32_t ATab, uint16_t ACaption, bool ACaptionRight, const std::string& AKey,
                                const std::string& ADefault, int32_t AID = -1, bool ABeside = false,
                                int32_t ALeft = 0, int32_t AWidth = 0);
    int32_t AddSettingsCodePage(int32_t ATab, uint16_t ACaption, bool ACaptionRight, const std::string& AKey,
                                int32_t ADefault, int32_t AID = -1, bool ABeside = false,
                                int32_t ALeft = 0, int32_t AWidth = 0);
    int32_t AddSettingsMemo(int32_t ATab, const TVarNumber& ACaption, const std::string& AKey,
                            const std::string& ADefault, int32_t AID = -1, bool ABeside = false,
                            int32_t ALeft = 0);
    int32_t AddSettingsResetButton(int32_t ATab, const TVarNumber& ACaption, int32_t ATargetID,
                                   bool ABeside = false, int32_t ALeft = 0, int32_t AID = -1);
    int32_t AddSettingsInsertButton(int32_t ATab, uint16_t ACaption, int32_t ATargetID,
                                    const std::string& ACharacters, bool ABeside = false,
                                    int32_t ALeft = 0, int32_t AID = -1);
    int32_t AddSettingsInsertButtonProg(int32_t ATab, const TVarNumber& ACaption, int32_t ATargetID,
                                        const std::string& ACharacters, bool ABeside = false,
                                        int32_t ALeft = 0, int32_t AID = -1);
    bool SetSettingsHint(int32_t AID, const TVarNumber& AText);
    std::string GetSettingStr(int32_t AID, const std::string& ADefault = "") const;
    bool GetSettingBool(int32_t AID, bool ADefault = false) const;
    int32_t GetSettingInt(int32_t AID, int32_t ADefault = 0) const;
    double GetSettingFloat(int32_t AID, double ADefault = 0) const;
    int32_t AddStoredComboBox(QComboBox* AComboBox, const std::string& ASection, const std::string& AKey,
                              const std::string& ADefault);

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    // Relays of the settings object's events.
    void DoSettingsLanguageChange(int32_t ANewLanguage);
    void DoSettingsCodePageChange(int32_t ANewCodePage, bool AWriteBOM);
    void DoSaveSettingsChange();
    void DoProfilesChange();
    void DoCustomControlChange(int32_t AControlID, const std::string& ANewValue, int32_t ANewValueInt);
    void DoSettingsButtonClick(int32_t AControlID);
    void DoLoadSettings(TConfigSaver& ASettings);
    void DoSaveSettings(TConfigSaver& ASettings);
    void DoResetSettings();
    void DoFetchHeaderImage(int32_t ALanguage, QImage& AHeaderImage);
    void InstallSettingsRelays();
    void ApplyCaptions();
    // Gives the main form, its menus and the open windows the reading direction of the language.
    void ApplyBiDiModeToWindows(int32_t ALanguage);
    void FormWindowStateChangeHook();
    void ShowTrayIcon(bool AVisible);
    void LoadStartSettingsAndParams(const TStrArray& AParams);
    bool HasSettingsExtension(const std::string& AFileName) const;
    bool PointOnSomeScreen(const QPoint& APoint) const;

    std::string FProgName = "ProgName";
    std::string FProgFileExtSettings = "cfg";
    TLanguageSet FLanguages{langEN, langDE};
    bool FSettingsTabCodePage = false;
    bool FSettingsTabLanguage = true;
    bool FSettingsTabSaveSettings = true;
    bool FEnableParameterTray = false;
    bool FFileExtensionSettings = true;
    bool FSettingsSaveToAppDir = false;
    bool FSettingsAutoSaveOnExit = false;
    bool FSettingsSaveWindowSize = true;
    bool FSettingsSaveNoDefaultValues = true;
    bool FSettingsLoadDefaultValueIfNoKey = true;
    TStrArray FInfoThanks;
    TStrArray FFileExtensions;
    QImage FImgSplashScreenEN, FImgSplashScreenDE, FImgHeaderEN, FImgHeaderDE;
    std::string FProgCompilationDate = "2024/08/13";
    bool FIsInstalledInSystem = false;
    int32_t FCodePage = 65001;
    bool FCodePageWriteBOM = false;
    int32_t FLanguage = 0;
    TProgFormStyle FWindowFormStyle = pfsNormal;

    QSystemTrayIcon* FTrayIcon = nullptr;   // owned (child of this object)
    QMenu* FTrayMenu = nullptr;
    QAction* FTrayShowItem = nullptr;
    QAction* FTrayExitItem = nullptr;
    bool FTrayIconCreated = false;
    bool FHooksInstalled = false;
    // Results of the start-up's loads of settings files named on the command line, so that
    // the command-line processor does not load them a second time.
    // Adapters of the registered controls (the settings object refers to them).
    std::vector<std::unique_ptr<TSettingsComponent>> FStoredComponents;
};

// The locale of a UI language (pt_BR for Brazilian Portuguese, zh_CN for Simplified Chinese),
// which Qt's own translations and the interface font follow; the C locale for an ID outside
// 0-16.
QLocale LanguageLocale(int32_t ALanguage);

// The languages of a set as the settings object lists them: TLanguages ordinals, in order.
std::vector<int32_t> LanguageSetToList(TLanguageSet ASet);

// Builds (or brings up) the settings window on a page: a custom page index, or 7000 text
// files, 7001 language, 7002 save, 7003 system integration. Installed by the settings window
// unit; while empty, ShowSettings does nothing.
extern std::function<void(TSettingsObj& ASettings, int32_t APage)> SettingsWindowBuilder;

// Derived values of a compilation date (YYYY/MM/DD or DD.MM.YYYY).
std::string CompilationYearOf(const std::string& ADate);
std::string VersionOf(const std::string& ADate);
std::string VersionAsYYMMDDOf(const std::string& ADate);

// The UI language that the codes of lang.cfg or of the system locale select among
// ALanguages (0 English when none matches). AFirst/ASecond as the start-up forms them.
int32_t LanguageFromCodes(const std::string& AFirst, const std::string& ASecond, TLanguageSet ALanguages);

// RunsFromZipFolder comes from ZelBasic.

// Shows a message of the framework (caption and text). Routed through the dialogs unit once
// it exists; tests may replace it.
extern std::function<void(const std::string& ACaption, const std::string& AText, bool AIsError)>
    ProgObjMessageHandler;
void ShowProgObjMessage(const std::string& ACaption, const std::string& AText, bool AIsError);
