// The settings window: one page per custom tab of the settings object plus the framework's
// pages (text files, system integration, language, save), built in code. Modeless, without
// OK or Cancel: every change goes into the settings object at once and is reported.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include "ZelSettingsObject.h"

class QTabWidget;
class QButtonGroup;
class TControlArranger;

// The dialogs the window asks through. The defaults are the framework's own boxes; tests
// replace them. A cancelled box returns the NUL text (one character of code 0), a cancelled
// file dialog the empty text.
struct TSettingsWindowDialogs {
    std::function<void(const std::string& Caption, const std::string& Text, bool IsError)> ShowMessage;
    std::function<bool(const std::string& Caption, const std::string& Text)> AskYesNo;
    std::function<std::string(const std::string& Caption, const std::string& Prompt, const std::string& Ok,
                              const std::string& Cancel, const std::string& Default)>
        ShowInputBox;
    std::function<std::string(const std::string& Caption, const std::string& Prompt, const std::string& Ok,
                              const std::string& Cancel, const std::vector<std::string>& Items)>
        ShowChoiceBox;
    std::function<std::string(const std::string& Caption, const std::string& Prompt, const std::string& Ok,
                              const std::string& Cancel, const std::string& Text)>
        ShowTextDialog;
    std::function<std::string(const std::string& Title, const std::string& Suggested, const std::string& Extension,
                              const std::string& Filter)>
        SaveFileName;
    std::function<std::string(const std::string& Title, const std::string& Extension, const std::string& Filter)>
        OpenFileName;
    std::function<void(const std::string& Text)> ShowString;
    // System integration dialogs; the buttons do nothing while these are empty.
    std::function<void(const std::string& ProgName, const std::string& ExePath,
                       const std::vector<std::pair<std::string, std::string>>& Extensions)>
        ShowFileAssociationsDialog;
    std::function<void(const std::string& ProgName, const std::string& ExePath, int32_t Options, int32_t Method)>
        ShowAutostartDialog;
    std::function<void(const std::string& DisplayName, const std::string& ProgName, const std::string& ProgNameDE,
                       const std::string& ExePath)>
        ShowContextMenuDialog;
};

// The dialogs every settings window uses.
TSettingsWindowDialogs& SettingsWindowDialogs();
// Puts the framework's default dialogs back.
void ResetSettingsWindowDialogs();

class TSOWindow : public QWidget, public TSettingsWindowLink {
    Q_OBJECT
public:
    explicit TSOWindow(TSettingsObj& Settings);
    ~TSOWindow() override;

    // TSettingsWindowLink
    void ShowValues() override { RefreshWindow(); }
    void SetTexts() override { SetLanguage(FSettings.Language); }

    TSettingsObj& Settings() { return FSettings; }
    QTabWidget* PageControl() const { return FPageControl; }
    // The page of a tab (each tab holds its page in a scroll area).
    QWidget* PageAt(int Index) const;
    QWidget* CurrentPage() const;
    QWidget* FindControl(const QString& Name) const;
    QWidget* FindControl(const std::string& Name) const { return FindControl(QString::fromStdString(Name)); }
    QWidget* FindControl(const char* Name) const { return FindControl(QString::fromUtf8(Name)); }

    // Captions every page, lays out the page shown and grows the window when needed.
    void SetLanguage(int32_t Language);
    void SelectPage(int32_t Tab);
    void RefreshWindow();
    void RefreshItemControl(int32_t ID, bool Fire);
    void ResetItemToDefault(int32_t ID);

    // Handlers.
    void CustomControlChange(QObject* Sender);
    void MemoButtonClick(QObject* Sender);
    void CustomButtonClick(QObject* Sender);
    void ResetButtonClick(QObject* Sender);
    void CharSetCheckBoxClick(QObject* Sender);
    void ColumnsButtonClick(QObject* Sender);
    void LanguageRadioClick(QObject* Sender);
    void CodePageClick(QObject* Sender);
    void AlwaysOnTopClick(QObject* Sender);
    void SaveLanguageClick(QObject* Sender);
    void SaveLocationClick(QObject* Sender);
    void AutoSaveClick(QObject* Sender);
    void SaveWindowSizeClick(QObject* Sender);
    void SaveButtonClick(QObject* Sender);
    void LoadButtonClick(QObject* Sender);
    void DeleteSettingsClick(QObject* Sender);
    void FileAssociationsClick(QObject* Sender);
    void AutostartClick(QObject* Sender);
    void ContextMenuClick(QObject* Sender);
    void ProgramShortcutClick(QObject* Sender);
    void PageChange();

    // The user gave the window its size (by its frame, or a resize not made by the window
    // itself): switching pages no longer resizes it.
    bool UserSized() const { return FUserSized; }
    // Makes the window with its frame fit the free area of its screen and moves it into
    // that area where it sticks out; Centre places it in the middle of the area.
    void KeepOnScreen(bool Centre);

protected:
    bool event(QEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void Build();
    void BuildCustomPage(int32_t TabIndex, TControlArranger& A);
    void BuildCodePage(TControlArranger& A);
    void BuildSystemIntegrationPage(TControlArranger& A);
    void BuildLanguagePage(TControlArranger& A);
    void BuildSavePage(TControlArranger& A);
    QWidget* NewPage(const QString& Name, int32_t Tag);
    QWidget* Add(QWidget* Control, QWidget* Page, const QString& Name, int32_t Tag);

    void LayoutCustomPage(int32_t TabIndex, TControlArranger& A);
    void LayoutCodePage(TControlArranger& A);
    void LayoutSystemIntegrationPage(TControlArranger& A);
    void LayoutLanguagePage(TControlArranger& A);
    void LayoutSavePage(TControlArranger& A);
    void Stretch(QWidget* Control, TControlArranger& A, int32_t Left);
    void ApplyStretch(QWidget* Page);
    void SetControlFromItem(int32_t ID);
    void RefreshCharSetBoxesOf(int32_t TargetID);
    void Message(int32_t Caption, int32_t Text, bool IsError, const std::string& Extra = {});
    int32_t SaveMode() const;

    // A size the window gives itself; the user's sizes are told apart from these.
    void SizeTo(int Width, int Height);
    // Places the window's own top-left corner (without the frame).
    void PlaceAt(const QPoint& Corner);
    // Fits the window again when the window manager's frame has appeared or changed.
    void FollowFrame();
    // Asks again for the window's last size and place when the window system reports one
    // asked for before.
    void AskAgain();
    // Each page as wide as its controls: a page wider than the window scrolls sideways.
    void SetPageMinimumWidth(QWidget* Page, const TControlArranger& A);

    TSettingsObj& FSettings;
    QTabWidget* FPageControl = nullptr;
    std::map<int32_t, QButtonGroup*> FRadioGroups;
    bool FBuilding = false;
    bool FLayingOut = false;           // SetLanguage places the controls of a page
    int FSizing = 0;                   // the window resizes itself
    bool FUserSized = false;
    std::vector<QSize> FOwnSizes;      // the sizes the window asked for last
    std::vector<QPoint> FOwnPlaces;    // the places (its own corner) it asked for last
    int FRepeats = 0;                  // times the last size and place were asked for again
    QMargins FFrame;                   // the frame's extent the window was last fitted with
};

// Opens the settings window of a settings object, or brings it up, on a page: a custom tab
// index, or 7000 text files, 7001 language, 7002 save, 7003 system integration.
void BuildSettingsWindow(TSettingsObj& Settings, int32_t Tab);
// The open settings window of a settings object, or none.
TSOWindow* SettingsWindowOf(const TSettingsObj& Settings);
