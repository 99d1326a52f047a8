// The settings container in the UI language: its hooks answered from the shared UI string
// table, captions, hints and default texts re-read on every language switch, the folder
// button, the memo dialog, and the behaviour of the action-list items (buttons, clipboard,
// change tracking, loading a chosen list, the new-action dialogs they open).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>

#include "SettingsContainer.h"

class QDialog;
class TSettingsContainerActionListEditorSpr;
class TSettingsContainerActionListNewActionDialogSpr;
class TSettingsContainerMemoDialogSpr;

class TSettingsContainerSpr : public TSettingsContainer {
  Q_OBJECT
 public:
  explicit TSettingsContainerSpr(QWidget* AOwner = nullptr);
  // Closes the windows this container opened first, so none of them outlives it.
  ~TSettingsContainerSpr() override;

  int32_t Language() const { return FLanguage; }
  int32_t LastDialogMode() const { return FLastDialogMode; }
  bool Updating() const { return FUpdating; }

  // Builds the controls, then attaches the callbacks and handlers of their kinds.
  void AssignItemCallbacks();
  void InitItemCallbacks() override { AssignItemCallbacks(); }
  void SetLanguage(int32_t ALanguage) override;
  // The translated default texts, then the container's reset.
  void ResetToDefaults();
  void ResetOwnSettings() override { ResetToDefaults(); }

  // Hook answers.
  std::string DoGetText(int32_t ATextNumber) const;
  void DoRefreshIDComboBox(int32_t AItemIndex);
  void DoShowMemoDialog(int32_t AItemIndex, const std::string& ACaption, int32_t AFontSize,
                        const std::string& AFontName, const std::string& AText);
  void FolderButtonClick(QObject* Sender);

  // Action-list handlers.
  void ActionListButtonClick(QObject* Sender);
  void NewActionMenuClick(QObject* Sender);
  void ActionListCopy(QObject* Sender);
  void ActionListPaste(QObject* Sender);
  void ActionListViewChange(QObject* Sender);
  void ActionListMemoChange(QObject* Sender);
  // Loads list AListID of kind ACode (2 kept, 3 file, 6 memo text, 7 rows) into the item's
  // view; false when nothing was loaded.
  bool DoActionListChosen(int32_t AItemIndex, int32_t ACode, const std::string& AListID);
  int32_t OpenNewActionDialog(int32_t AItemIndex, int32_t AGroupFilter);
  // An editor for the list: the open one for the same kept list or file, else a new one
  // (always new for a new list, type 1).
  int32_t OpenEditorWindow(int32_t AItemIndex, const std::string& AFolder, const std::string& AExtension,
                           int32_t AListType, const std::string& AContent, int32_t AGroupFilter, int32_t ADialogMode);
  int32_t FindEditorWindow(int32_t AListType, const std::string& AFileName) const;
  void EditorSettingsChange(QObject* Sender);
  void EditorUnregister(QObject* Sender, int32_t ASlot);
  void EditorActionListChange(QObject* Sender, int32_t AItemIndex, bool ANameChanged);
  void EditorDefaultActionListChange(QObject* Sender, int32_t AItemIndex, const std::string& AText);
  void NewActionDialogUnregister(QObject* Sender, int32_t ASlot);

  // The full path of list AListID of wrapper AWrapper, or empty when the ID does not name
  // a file inside the wrapper's list folder (an absolute path, "..", a link leading out).
  std::string ActionListFilePath(int32_t AWrapper, const std::string& AListID) const;

  const std::vector<QPointer<TSettingsContainerActionListEditorSpr>>& EditorWindows() const { return FEditorWindows; }
  const std::vector<QPointer<TSettingsContainerActionListNewActionDialogSpr>>& NewActionDialogs() const {
    return FNewActionDialogs;
  }
  std::vector<QPointer<TSettingsContainerMemoDialogSpr>> MemoDialogs() const { return FMemoDialogs; }

  // The scope heading of the action-list views in language ALanguage.
  static std::string ScopeHeading(int32_t ALanguage);
  // Doubles every "&" so that a control shows it instead of taking it as an accelerator.
  static std::string DoubleAmpersands(const std::string& AText);

 private:
  int32_t ValidActionListItem(int32_t AItemIndex) const;
  void CaptionItem(int32_t AIndex);
  void CaptionComposite(int32_t AIndex);
  void CaptionActionList(int32_t AIndex);
  void CaptionActionListPopup();
  void DeleteActionList(int32_t AItemIndex, int32_t AWrapper);

  int32_t FLanguage = 0;
  int32_t FLastDialogMode = 0;
  bool FUpdating = false;
  std::vector<QPointer<TSettingsContainerActionListEditorSpr>> FEditorWindows;
  std::vector<QPointer<TSettingsContainerActionListNewActionDialogSpr>> FNewActionDialogs;
  std::vector<QPointer<TSettingsContainerMemoDialogSpr>> FMemoDialogs;
};
