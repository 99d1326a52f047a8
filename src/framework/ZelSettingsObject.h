// The settings object: every option of the program as an item with a numeric ID, an INI
// key and a default; the registered components whose state is stored with them; the
// settings files, start settings and profiles.
//
// This core knows no widgets. The settings window and the registered controls attach
// through the small interfaces below.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ZelConfig.h"

using TStrTable = std::vector<std::vector<std::string>>;

// Item kinds.
enum TSettingsControlType : int32_t {
    ctHeader = 0,
    ctLabel = 1,
    ctHint = 2,
    ctHintParagraph = 3,
    ctCheckBox = 4,
    ctCheckBoxRadio = 5,
    ctEdit = 6,
    ctEditTextTop = 7,
    ctEditTextRight = 8,
    ctComboBox = 9,
    ctComboBoxTextTop = 10,
    ctComboBoxTextRight = 11,
    ctMemoButton = 12,
    ctButton = 13,
    ctRadioGroup = 14,
    ctRadioItem = 15,
    ctColorEditTextTop = 16,
    ctColorEditTextRight = 17,
    ctFontNameEditTextTop = 18,
    ctFontNameEditTextRight = 19,
    ctCodePageComboBoxTextTop = 20,
    ctCodePageComboBoxTextRight = 21,
    ctFontStyleComboBoxTextRight = 22,
    ctFontStyleComboBoxTextTop = 23,
    ctAlignmentComboBoxTextTop = 24,
    ctAlignmentComboBoxTextRight = 25,
    ctAlignmentVerticalComboBoxTextTop = 26,
    ctAlignmentVerticalComboBoxTextRight = 27,
    ctResetButton = 28,
    ctColumnsButton = 29,
    ctCharSetCheckBox = 30,
};

// The tab index of the settings window's own save page; its items live in "settings".
constexpr int32_t SettingsSavePageTab = 7002;

class ESettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A control registered with the settings object, seen through what its kind stores.
// Kinds: 0 settings container, 1 file list view, 2 batch output panel (their own keys),
// 3 check box, 4 radio button (checked), 5 combo box (text), 6 placeholder combo box (raw
// text), 7 splitter panel, 9 collapsible splitter panel (position in ten-thousandths),
// 8 collapsible panel (open state), 10 collapsible splitter panel (sides state), 11 plain
// container panel, 12 list view (its items as a table).
class TSettingsComponent {
public:
    virtual ~TSettingsComponent() = default;
    virtual bool GetChecked() const { return false; }
    virtual void SetChecked(bool) {}
    virtual std::string GetText() const { return {}; }
    virtual void SetText(const std::string&) {}
    virtual void SetPlaceholderLanguage(int32_t) {}
    virtual int32_t GetSplitterPosition() const { return 0; }
    virtual void SetSplitterPosition(int32_t) {}
    virtual int32_t GetOpenState() const { return 0; }
    virtual void SetOpenState(int32_t) {}
    virtual int32_t GetSidesState() const { return 0; }
    virtual void SetSidesState(int32_t) {}
    virtual TStrTable ExportTable(bool /*Option1*/, bool /*Option2*/) const { return {}; }
    virtual void ImportTable(const TStrTable&, bool /*Option1*/, bool /*Option2*/) {}
    virtual void ClearItems() {}
    // Components that keep their own keys (kinds 0-2). They get the section they were
    // registered with and the settings object's flags: a file list view stores its column
    // widths only with SaveWindowSize; FirstLoad is true while the program starts up.
    virtual void ResetOwnSettings() {}
    virtual void SaveOwnSettings(TConfigSaver&, const std::string& /*Section*/,
                                 bool /*SaveNoDefaultValues*/, bool /*SaveWindowSize*/) {}
    virtual void LoadOwnSettings(TConfigSaver&, const std::string& /*Section*/,
                                 bool /*LoadDefaultValueIfNoKey*/, bool /*FirstLoad*/) {}
    virtual void InitItemCallbacks() {}
    // Components with texts of their own (kinds 0-2) take the UI language.
    virtual void SetLanguage(int32_t) {}
    // File list views (kind 1) open their columns dialog (the settings window's columns button).
    virtual void ShowColumnsDialog() {}
    // Settings containers (kind 0) keep a URL appendix for links that contain a URL part.
    virtual void SetURLAppendix(const std::string& /*Appendix*/, const std::string& /*URLPart*/) {}
};

// The open settings window, as the settings object sees it.
class TSettingsWindowLink {
public:
    virtual ~TSettingsWindowLink() = default;
    // Shows the current values of every item (after a load or a reset).
    virtual void ShowValues() = 0;
    // Captions the open window anew after a change of the UI language.
    virtual void SetTexts() {}
};

struct TSettingsTab {
    int32_t WindowCaption = 0;
    int32_t MenuCaption = 0;
    bool DividerAfter = false;
    std::string Key;
};

struct TSettingsItem {
    int32_t Tab = 0;
    int32_t OptionValue = 0;
    std::string ValueKey;
    int32_t GroupID = -1;
    bool Stored = false;
    int32_t CaptionText = 0;
    int32_t HintText = 0;
    int32_t Kind = 0;
    int32_t TargetID = -1;
    TSettingsComponent* LinkedComponent = nullptr;  // a columns button: the list it serves
    int32_t Left = 0;
    int32_t Width = 0;
    std::string Key;
    int32_t ValueInt = 0;
    int32_t DefaultInt = 0;
    std::string ValueText;
    std::string DefaultText;
    bool Beside = false;
    void* Control = nullptr;
    void* CaptionLabel = nullptr;
    std::vector<int32_t> ChildIDs;
    std::vector<std::string> ListItems;
    bool InUse = false;
};

struct TRegisteredComponent {
    TSettingsComponent* Component = nullptr;
    std::string Section;
    std::string Key;
    int32_t DefaultInt = 0;
    std::string DefaultText;
    int32_t Kind = 0;
    bool Option1 = false;
    bool Option2 = false;
};

struct TPendingComponentState {
    TSettingsComponent* Component = nullptr;
    int32_t Kind = 0;
    int32_t Value = 0;
    std::string Text;
};

// Whole-number rule of the settings: the trimmed text is an optional single sign and decimal
// digits within the 32-bit range (the integer reader INI values and the command line share).
bool SettingsWholeNumber(const std::string& Text, int32_t& Value);

class TSettingsObj {
public:
    TSettingsObj();
    ~TSettingsObj();

    // Published properties.
    std::string ProgName, ProgNameDE;
    std::string ProgID, ProgVersionAsYYMMDD, ProgURLRef, ProgWebsiteDE, ProgWebsiteEN, ProgWebsiteES, ProgWebsiteFR;
    int32_t Language = 0;
    std::vector<int32_t> Languages;
    int32_t CodePage = 65001;
    bool CodePageWriteBOM = false;
    bool SaveNoDefaultValues = true;
    bool LoadDefaultValueIfNoKey = true;
    bool IsInstalledInSystem = false;
    bool BatchMode = false;
    bool BatchLoadStartSettingsInBatchMode = false;
    bool EnableParameterTray = false;
    bool EnableBatchProcessor = false;
    bool FileExtensionSettings = true;
    bool TabCodePage = false;
    bool TabLanguage = true;
    bool TabSaveSettings = true;
    bool TabFileAssociations = false, TabContextMenu = false, TabProgramShortCut = false, TabAutoStart = false,
         TabAlwaysOnTop = false;
    int32_t ControlArrangementStartPositionLeft = 12;
    int32_t ControlArrangementStartPositionTop = 16;
    int32_t ControlArrangementSpaceVertical = 12;
    int32_t ControlArrangementSpaceVerticalBetweenControls = 7;
    uint32_t ColorLinks = 11891284;
    bool ProgObjInitialized = false;
    int32_t WindowFormStyle = 0;
    // The command line (arguments 1 to last) whose settings files LoadStartSettings loads.
    std::vector<std::string> CommandLineParams;

    const std::string& ProgFileExtSettings() const { return FProgFileExtSettings; }
    void SetProgFileExtSettings(const std::string& Extension);
    const std::string& StartFileName() const { return FStartFileName; }
    const std::vector<std::string>& FileExtensions() const { return FFileExtensions; }
    void SetFileExtensions(const std::vector<std::string>& List) { FFileExtensions = List; }
    bool AutoSaveOnExit() const { return FAutoSaveOnExit; }
    void SetAutoSaveOnExit(bool Value);
    bool SaveToAppDir() const { return FSaveToAppDir; }
    void SetSaveToAppDir(bool Value);
    bool SaveWindowSize() const { return FSaveWindowSize; }
    void SetSaveWindowSize(bool Value);
    bool AlwaysOnTop() const { return FAlwaysOnTop; }
    void SetAlwaysOnTop(bool Value);
    bool StartSettingsLoaded() const { return FStartSettingsLoaded; }

    // UI language (the language setter): when the language differs from the current one,
    // the shared UI string table is refilled and an open window is captioned anew.
    void SetLanguage(int32_t NewLanguage);
    // Hands the language to the registered components by their kind.
    void SetComponentsLanguage(int32_t NewLanguage);
    // Stores the link appendix in every registered settings container.
    void SetContainersURLAppendix(const std::string& Appendix, const std::string& URLPart);

    // Events.
    std::function<void()> OnLanguageChange;
    std::function<void()> OnCodePageChange;
    std::function<void()> OnSaveSettingsChange;
    std::function<void()> OnProfilesChange;
    std::function<void(int32_t ID)> OnButtonClick;
    std::function<void(TConfigSaver& Doc)> OnLoadSettings;
    std::function<void(TConfigSaver& Doc)> OnSaveSettings;
    std::function<void(TSettingsObj* Sender)> OnResetSettings;
    std::function<void(int32_t ID, const std::string& NewText, int32_t NewInt)> OnCustomControlChange;
    // Raised when the always-on-top option changes; the window layer applies it.
    std::function<void(bool OnTop)> OnAlwaysOnTopChange;
    // Shows a message box: caption entry, text entry, error (else information).
    std::function<void(int32_t CaptionEntry, int32_t TextEntry, bool IsError)> OnShowMessage;

    // The open settings window, or none. It is owned by this object: the destructor deletes it.
    TSettingsWindowLink* Window = nullptr;

    // Schema.
    int32_t GetCustomTabCount() const { return int32_t(FTabs.size()); }
    int32_t AddTab(int32_t Caption, const std::string& Key);
    bool GetTabDividerAfter(int32_t TabIndex) const;
    std::string GetTabMenuCaption(int32_t TabIndex) const;
    const std::vector<TSettingsTab>& Tabs() const { return FTabs; }
    int32_t AddCustomControl(int32_t Tab, int32_t Caption, bool Stored, const std::string& Key, int32_t DefaultInt,
                             const std::string& DefaultText, int32_t ID, bool Beside, int32_t Left, int32_t Width);
    int32_t AddCaption(int32_t Tab, int32_t Caption, bool IsHeader, bool Beside, int32_t Left, int32_t Width,
                       int32_t ID);
    int32_t AddCheckBox(int32_t Tab, int32_t Caption, bool RadioLook, const std::string& Key, bool Default,
                        int32_t ID, bool Beside, int32_t Left);
    int32_t AddEdit(int32_t Tab, int32_t Caption, bool CaptionRight, const std::string& Key,
                    const std::string& Default, int32_t ID, bool Beside, int32_t Left, int32_t Width);
    int32_t AddPlainEdit(int32_t Tab, const std::string& Key, const std::string& Default, int32_t ID, bool Beside,
                         int32_t Left, int32_t Width);
    int32_t AddFontNameEdit(int32_t Tab, int32_t Caption, bool CaptionRight, const std::string& Key,
                            const std::string& DefaultFontName, int32_t ID, bool Beside, int32_t Left, int32_t Width);
    int32_t AddCodePageComboBox(int32_t Tab, int32_t Caption, bool CaptionRight, const std::string& Key,
                                int32_t DefaultEncoding, int32_t ID, bool Beside, int32_t Left, int32_t Width);
    int32_t AddRadioGroup(int32_t Tab, const std::string& Key, int32_t DefaultValue, int32_t ID);
    int32_t AddRadioItem(int32_t Tab, int32_t GroupID, int32_t OptionValue, const std::string& ValueKey,
                         int32_t Caption, bool Beside, int32_t Left, int32_t Width, int32_t ID);
    int32_t AddMemoButton(int32_t Tab, int32_t Caption, const std::string& Key, const std::string& Default,
                          int32_t ID, bool Beside, int32_t Left);
    int32_t AddResetButton(int32_t Tab, int32_t Caption, int32_t TargetID, bool Beside, int32_t Left, int32_t ID);
    int32_t AddCharSetCheckBox(int32_t Tab, int32_t Caption, int32_t TargetID, const std::string& Characters,
                               bool Beside, int32_t Left, int32_t ID);
    bool SetItemHint(int32_t ID, int32_t TextNumber);

    int32_t RegisterComponent(TSettingsComponent* Component, int32_t Kind, const std::string& Section,
                              const std::string& Key, int32_t DefaultInt, const std::string& DefaultText);
    int32_t RegisterComboBox(TSettingsComponent* ComboBox, const std::string& Section, const std::string& Key,
                             const std::string& DefaultText);

    // Items.
    int32_t SlotCount() const { return int32_t(FItems.size()); }
    const TSettingsItem* Item(int32_t ID) const;
    TSettingsItem* Item(int32_t ID);
    const std::vector<TSettingsItem>& Items() const { return FItems; }
    const std::vector<TRegisteredComponent>& RegisteredComponents() const { return FComponents; }
    // Stores a new value for an item as the settings window does (text and its number).
    void SetItemValue(int32_t ID, const std::string& Text, int32_t Number);

    std::string GetSettingStr(int32_t ID, const std::string& Default) const;
    bool GetSettingBool(int32_t ID, bool Default) const;
    int32_t GetSettingInt(int32_t ID, int32_t Default) const;
    long double GetSettingFloat(int32_t ID, long double Default) const;
    int32_t RadioValueOfKey(int32_t GroupID, const std::string& Text, int32_t Default) const;
    std::string GetLocalizedProgName() const;
    std::string PickByLanguage(const std::string& EN, const std::string& DE, const std::string& ES,
                               const std::string& FR) const;
    void InitRegisteredContainers();
    void ResetToDefaults();

    // Files.
    bool SaveSettings(int32_t Mode, const std::string& FileName, bool ShowMessages);
    bool LoadSettings(const std::string& FileName, bool ShowMessages);
    bool LoadStartSettings();
    void SaveStartSettingsOnExit();
    void SaveWindowComponents(TConfigSaver& Doc);
    void LoadWindowComponents(TConfigSaver& Doc);
    void QueueComponentState(TSettingsComponent* Component, int32_t Kind, int32_t Value, const std::string& Text);
    void ApplyPendingComponentStates();
    void ApplyPanelStates();
    const std::vector<TPendingComponentState>& PendingComponentStates() const { return FPending; }
    std::vector<std::string> ListProfileFiles(bool IncludeProgramFolder, bool IncludeUserFolder) const;
    std::vector<std::string> ListProfileNames(bool IncludeProgramFolder, bool IncludeUserFolder) const;
    // The folder new settings files go to, with a trailing "/".
    std::string SaveFolder() const;

private:
    void WriteFileContent(TConfigSaver& Doc);
    void ReadItemValue(TConfigSaver& Doc, const std::string& Section, TSettingsItem& Item, bool SaveTab);
    void ShowMessage(int32_t Caption, int32_t Text, bool IsError) const;

    std::vector<TSettingsTab> FTabs;
    std::vector<TSettingsItem> FItems;
    std::vector<TRegisteredComponent> FComponents;
    std::vector<TPendingComponentState> FPending;
    std::vector<std::string> FFileExtensions;
    std::string FProgFileExtSettings = "cfg";
    std::string FStartFileName = "start.cfg";
    bool FAutoSaveOnExit = false;
    bool FSaveToAppDir = false;
    bool FSaveWindowSize = true;
    bool FAlwaysOnTop = false;
    bool FStartSettingsLoaded = false;
};
