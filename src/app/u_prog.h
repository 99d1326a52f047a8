// The main window: the creator and counter tabs, their memos, menus and commands.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "WordCounter.h"
#include "WordCreator.h"
#include "SprResGlobal.h"
#include "ZelBasic.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TAdvancedMemo;
class TConfigSaver;
class TQNLProgObj;
class TStyleSplitterBox;

class Tprog : public QMainWindow {
    Q_OBJECT
public:
    explicit Tprog(QWidget* Parent = nullptr);
    ~Tprog() override;

    // Components, named as the commands expect them (objectName).
    TQNLProgObj* SP = nullptr;
    QTabWidget* pc = nullptr;
    QWidget *tab_creator = nullptr, *tab_counter = nullptr;
    QLabel *la_donate1 = nullptr, *la_donate2 = nullptr;
    QPushButton *bt_create = nullptr, *bt_settings_creator = nullptr;
    QPushButton *bt_count = nullptr, *bt_settings_counter = nullptr;
    QWidget *pa_creator_left = nullptr, *pa_creator_right = nullptr;
    QWidget *pa_counter_left = nullptr, *pa_counter_right = nullptr;
    QLabel *la_laenge = nullptr, *la_anzahl = nullptr, *la_silben = nullptr, *la_output_creator = nullptr;
    QLabel *la_input_counter = nullptr, *la_output_counter = nullptr;
    QComboBox *cb_laenge = nullptr, *cb_anzahl = nullptr;
    TAdvancedMemo *m_silben = nullptr, *m_creator_out = nullptr, *m_counter_in = nullptr, *m_counter_out = nullptr;
    TStyleSplitterBox *splitter_creator = nullptr, *splitter_counter = nullptr;

    // Fields that are not components.
    std::string LastFolder;
    std::string NumberRange = "1-20";
    TWordCreator Creator;  // GlobalSFA, GlobalSFATotal, GlobalLesbarRegeln
    TWordCounter Counter;  // GlobalErg, GlobalErgTotal
    // The counter's output box shows the table of the last count as it was made (no edit,
    // no other text since): a save as text writes that table without reading the box.
    bool CounterOutShowsTable = false;
    int32_t SettingsPageCreator = 0, SettingsPageSyllableList = 0, SettingsPageCounter = 0,
            SettingsPageCounterOutput = 0;

    // A menu item, popup item or button by its component name.
    QAction* Action(const std::string& Name) const;
    QMenu* Menu(const std::string& Name) const;

    // Handlers.
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void pcChange();
    void pcResize();
    void ResizeAll(bool Initialize);
    void splitter_creatorMoved();
    void splitter_counterMoved();
    void bt_createClick();
    void bt_countClick();
    void m_clear(QObject* Sender);
    void m_load(QObject* Sender);
    void m_save(QObject* Sender);
    void m_clipboard(QObject* Sender);
    void m_copy_result_to_clipboard_textClick();
    void m_create_countClick();
    void m_closeClick();
    void ShowSettingsClick(QObject* Sender);
    void FormDropFiles(const std::vector<std::string>& FileNames);
    void m_setlist(QObject* Sender);
    void ChangeSilbenlistFrequencies(QObject* Sender);
    void pm_counter_resetcounterClick();
    void SPLanguageChange(int32_t NewLanguage);
    void SPSettingsCustomInputChange(int32_t ControlID, const std::string& NewValue, int32_t NewValueInt);
    void SPSettingsSave(TConfigSaver& Settings);
    void SPSettingsLoad(TConfigSaver& Settings);
    void SPSettingsReset();
    void SPWindowSizeSave(const std::string& PreferredSection, TConfigSaver& Settings);
    void SPWindowSizeLoad(const std::string& PreferredSection, TConfigSaver& Settings);
    void SetFontSettings();
    void RefreshTabDependingCaptions();
    void RefreshMenuSilbenlistenSprachen(int32_t Language);
    void SetLanguage(int32_t Language);
    int32_t PageIndex() const;

    void LoadDefaultSyllableList();

    // The counter table as TAB/CR LF text.
    std::string CounterTableText() const;
    TCounterOptions CounterOptionsFromSettings() const;
    // Writes save target 1 (syllable list), 2 (creator output) or 3 (counter output) to a file,
    // the format chosen by the extension; tells the user when nothing could be written.
    bool SaveTarget(int Target, const std::string& FileName);
    static std::string JoinLines(const TStrArray& Lines);

    // Dialog hooks: tests replace them; by default the standard dialogs run.
    // Open: returns the chosen file name or the empty text.
    std::function<std::string(const std::string& Title, const std::string& Filter)> OnAskOpenFileName;
    // Save: Filter as "Name (*.ext)|*.ext|...", FilterIndex from 1 (0: not set); returns the chosen
    // file name (with the extension of the chosen filter when the name has none) or empty text.
    std::function<std::string(const std::string& Filter, int FilterIndex, const std::string& FileName,
                              const std::string& Folder)>
        OnAskSaveFileName;
    std::function<void(const std::string& Caption, const std::string& Text, bool IsError)> OnShowMessage;
    // The message of a command or an event handler that ran out of memory.
    static constexpr const char* OutOfMemoryText = "Not enough memory to complete the command.";
    // A memo refused a text set, pasted or dropped into it: says so.
    void MemoTextTooLarge(QObject* Memo, int64_t Needed, bool Brought);
    // A paste or drop into a memo handed over no text: says so.
    void MemoTextNotRead(bool Dropped);
    std::function<std::string(const std::string& Caption, const std::string& Prompt, const std::string& Default)>
        OnInputQuery;
    std::function<void(const std::string& Caption, const std::string& Text)> OnShowText;

protected:
    void showEvent(QShowEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    QAction* AddItem(QMenu* Menu, const char* Name, void (Tprog::*Handler)(QObject*), const char* Shortcut = nullptr,
                     int32_t Tag = 0);
    void OnCreateCount(QObject*);
    void OnCopyResultText(QObject*);
    void OnClose(QObject*);
    void OnResetCounter(QObject*);
    bool SaveCreatorDocument(const std::string& Ext, const std::string& FileName);
    // Replaced receives how many characters the encoding could not hold (written as "?");
    // Error, why a save was refused (a table larger than a spreadsheet holds).
    bool SaveCounterTable(const std::string& Ext, const std::string& FileName, int32_t Encoding, bool WriteBOM,
                          int64_t& Replaced, std::string& Error);
    void ShowTextDialog(const std::string& Caption, const std::string& Text);
    std::string InputQuery(const std::string& Caption, const std::string& Prompt, const std::string& Default);
    int32_t PcClientWidth() const;
    void BuildComponents();
    void BuildMenus();
    void RegisterSettingsSchema(const std::string& FontName, int32_t FontSize);
    void ShowMessage(const std::string& Caption, const std::string& Text, bool IsError);
    // Runs a command's work; what it throws is shown in an error message box with the
    // caption entry CaptionEntry instead of leaving the handler. False when it threw.
    bool RunGuarded(int32_t CaptionEntry, const std::function<void()>& Work);
    bool FShown = false;
};

// The file name, with the extension of the chosen filter ("Name (*.ext)") appended when the
// name has none.
std::string FileNameWithFilterExtension(const std::string& FileName, const std::string& SelectedFilter);
