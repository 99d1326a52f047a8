// Composing actions of action lists: moving lists between their text form and
// the rows of a list view, the type chooser and the configuration panel that
// edit one action, and the new-action dialog that adds composed actions to the
// list view or memo of an action-list item of a settings container.
//
// A row of an action-list view holds five text cells (action name, scope,
// parameter 1, parameter 2, options) and the type index in its tag.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "base/ZelBasic.h"
#include "controls/VirtualListViewCore.h"
#include "ZelActionListObjetcs.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TAdvancedEdit;
class TAdvancedMemo;
class TCheckBoxML;
class TIDComboBox;
class TRadioButtonML;
class TRawPanel;

void ActionListTextToListView(TVirtualListViewCore& AList, TActionListObj& AModel,
                              std::string_view AText, bool AClear);
void ActionListViewToText(const TVirtualListViewCore& AList, const TActionListObj* AModel,
                          bool ASelectedOnly, std::string& AText);

// The scope shown for a type without a scope token: the type's own caption
// when it names an entry of the UI string table, else "All".
std::string ActionListImplicitScopeText(const TActionListActionTypeRecord& AType);
// The "<X>" of the add- and remove-option menu items for option 0 to 5 (c, r, a, w, i, x):
// fixed texts, only "repeat" from the UI string table.
std::string ActionListOptionMenuText(int32_t AOption);
// Re-captions the scope cells of rows whose type has an implicit scope or is a comment.
void ActionListRecaptionScopes(TVirtualListViewCore& AList, const TActionListObj& AModel);

// Places a top-aligned panel among the children of AParent: in the parent's
// box layout before the first child with a greater top position, else at ATop.
void PlaceTopAligned(QWidget* AParent, QWidget* AControl, int32_t ATop);

using TSettingsContainerActionListDialogsSprIntChangeNotification =
    std::function<void(QObject* Sender, int32_t ANewValue)>;
using TSettingsContainerActionListDialogsSprChangeNotification =
    std::function<void(QObject* Sender, int32_t AControlIndex)>;

// ---------------------------------------------------------------------------
// Type chooser: the registered action types, filtered by group, as a
// drop-down list or as radio buttons.
// ---------------------------------------------------------------------------
class TSettingsContainerActionListDialogActionTypeContainer : public QWidget {
  Q_OBJECT
 public:
  // ATop orders the chooser among the top-aligned children of AParent.
  TSettingsContainerActionListDialogActionTypeContainer(
      QWidget* AParent, int32_t ATop, int32_t ALeftSpacing, int32_t ARightSpacing,
      TSettingsContainerActionListDialogsSprIntChangeNotification AOnChange = nullptr);

  void Setup(const TActionListObj* AModel, int32_t AGroupFilter);
  void ActionCaption(int32_t ATypeIndex, std::string& ACaption) const;
  int32_t SelectedAction() const { return FSelectedAction; }
  // Selects the type without raising OnChange.
  void SetSelectedAction(int32_t AValue);
  void SetLanguage(int32_t ALanguage);

  TSettingsContainerActionListDialogsSprIntChangeNotification OnChange;

  int32_t ShowMode() const { return FShowMode; }
  int32_t GroupFilter() const { return FGroupFilter; }
  int32_t Language() const { return FLanguage; }
  TIDComboBox* ComboBox() const { return FComboBox; }
  const std::vector<TRadioButtonML*>& RadioButtons() const { return FRadioButtons; }

 private:
  void Pick(int32_t ATypeIndex);

  const TActionListObj* FModel = nullptr;
  int32_t FGroupFilter = 0;
  int32_t FSelectedAction = -1;
  int32_t FShowMode = 0;
  int32_t FLanguage = 0;
  TIDComboBox* FComboBox = nullptr;
  std::vector<TRadioButtonML*> FRadioButtons;
  QButtonGroup* FRadioGroup = nullptr;
  QVBoxLayout* FLayout = nullptr;
};

// ---------------------------------------------------------------------------
// Configuration panel: the inputs of one action type (two parameters, six
// option check boxes, one or two scope parts).
// ---------------------------------------------------------------------------
class TSettingsContainerActionListDialogActionConfigContainer : public QWidget {
  Q_OBJECT
 public:
  TSettingsContainerActionListDialogActionConfigContainer(QWidget* AParent, int32_t ATop,
                                                          int32_t ALeftSpacing,
                                                          int32_t ARightSpacing);

  void Setup(const TActionListObj* AModel, int32_t AGroupFilter, int32_t AType);
  int32_t ActionType() const { return FActionType; }
  void SetActionType(int32_t AType);
  void SetAction(int32_t AType, const std::string& AScope, const std::string& AParam1,
                 const std::string& AParam2, const std::string& AOptions);
  bool GetAction(int32_t& AType, std::string& AScope, std::string& AParam1, std::string& AParam2,
                 std::string& AOptions, bool AShowMessage);
  bool GetActionCells(int32_t& AType, TStrArray& ACells);
  bool GetActionLine(std::string& ALine);
  bool AppendActionToMemo(TAdvancedMemo* AMemo);
  bool AppendActionToListView(TVirtualListViewCore& AList);
  // ARowID -1 appends a row; otherwise the cells of the row with that ID are
  // replaced and its tag kept (false when there is no such row).
  bool StoreActionInListView(TVirtualListViewCore& AList, int32_t ARowID);
  void ClearInputs();
  void FillChoices(TIDComboBox* ACombo, int32_t AParam);
  void ApplyChoice(const std::string& AValue);
  void SetLanguage(int32_t ALanguage);

  int32_t GroupFilter() const { return FGroupFilter; }
  int32_t Language() const { return FLanguage; }

  // The inputs, n = 0 for parameter or scope part 1 and 1 for part 2.
  struct TParamControls {
    TRawPanel* Section = nullptr;
    QLabel* Label = nullptr;
    TAdvancedMemo* Memo = nullptr;
    TAdvancedEdit* Edit = nullptr;
    TIDComboBox* Combo = nullptr;
  };
  struct TScopeControls {
    TRawPanel* Section = nullptr;
    QLabel* Label = nullptr;
    TAdvancedEdit* Edit = nullptr;
    TCheckBoxML* All = nullptr;
    TCheckBoxML* Selected = nullptr;
  };
  const TParamControls& Param(int n) const { return FParam[static_cast<size_t>(n)]; }
  const TScopeControls& Scope(int n) const { return FScope[static_cast<size_t>(n)]; }
  // Option boxes in the order case, regex, match all, repeat, include, exclude.
  TCheckBoxML* OptionBox(int32_t AOption) const { return FOptionBoxes[static_cast<size_t>(AOption)]; }
  QLabel* OptionsLabel() const { return FOptionsLabel; }
  TRawPanel* ParamsSection() const { return FParamsSection; }
  TRawPanel* OptionsSection() const { return FOptionsSection; }
  TRawPanel* ScopeSection() const { return FScopeSection; }

 private:
  void BuildControls();
  const TActionListActionTypeRecord* Type() const;
  void ShowScopePart(int n, bool AShow, int32_t AAllBit, int32_t ASelectedBit);
  void ShowParam(int n, int32_t AKind);
  void SetScopePart(int n, const std::string& AText);
  std::string ScopePart(int n) const;
  std::string ParamValue(int n, int32_t AKind) const;
  void SetParamValue(int n, int32_t AKind, const std::string& AValue);
  void UpdateSectionVisibility();
  void OrderSections(int32_t ALayoutOrder);

  const TActionListObj* FModel = nullptr;
  int32_t FGroupFilter = 0;
  int32_t FActionType = -1;
  int32_t FLanguage = 0;
  QVBoxLayout* FLayout = nullptr;
  TRawPanel* FParamsSection = nullptr;
  TRawPanel* FOptionsSection = nullptr;
  TRawPanel* FScopeSection = nullptr;
  std::array<TParamControls, 2> FParam;
  std::array<TScopeControls, 2> FScope;
  QLabel* FOptionsLabel = nullptr;
  std::array<TCheckBoxML*, 6> FOptionBoxes{};
};

// ---------------------------------------------------------------------------
// New-action dialog: a type chooser and a configuration panel whose action is
// added to the list view or memo of an action-list item each time the add
// button is pressed. Shown without a modal loop; freed when it closes.
// ---------------------------------------------------------------------------
// Fetches the list view or memo of an action-list item of the container.
using TSettingsContainerActionListEditControlFetch =
    std::function<QWidget*(int32_t AControlIndex)>;

class TSettingsContainerActionListNewActionDialogSpr : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t AddButtonTag = 20;
  static constexpr int32_t CancelButtonTag = 13;

  explicit TSettingsContainerActionListNewActionDialogSpr(QWidget* AOwner = nullptr);

  // The container that opened the dialog and the way to its item's edit
  // control. The dialog holds a reference that empties when the container is
  // destroyed: from then on it neither adds to it nor raises OnUnregister.
  void SetOwnerContainer(QObject* AContainer, TSettingsContainerActionListEditControlFetch AFetch);
  void Execute(int32_t ADialogIndex, int32_t AControlIndex, const TActionListObj* AModel,
               int32_t AGroupFilter, int32_t ALanguage);
  void SetLanguage(int32_t ALanguage);

  TSettingsContainerActionListDialogsSprChangeNotification OnUnregister;

  int32_t ControlIndex() const { return FControlIndex; }
  int32_t DialogIndex() const { return FDialogIndex; }
  QObject* OwnerContainer() const { return FOwnerContainer.data(); }
  TSettingsContainerActionListDialogActionTypeContainer* TypeChooser() const { return FTypeChooser; }
  TSettingsContainerActionListDialogActionConfigContainer* ConfigPanel() const { return FConfigPanel; }
  QPushButton* AddButton() const { return FAddButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  QLabel* TopLabel() const { return FTopLabel; }

 private:
  void ButtonClick(QObject* ASender);
  bool OwnerAlive() const { return !FGuarded || !FOwnerContainer.isNull(); }

  int32_t FControlIndex = -1;
  int32_t FDialogIndex = -1;
  const TActionListObj* FModel = nullptr;
  int32_t FGroupFilter = 0;
  QPointer<QObject> FOwnerContainer;
  bool FGuarded = false;
  bool FUnregistered = false;
  TSettingsContainerActionListEditControlFetch FFetchEditControl;
  QLabel* FTopLabel = nullptr;
  TSettingsContainerActionListDialogActionTypeContainer* FTypeChooser = nullptr;
  TSettingsContainerActionListDialogActionConfigContainer* FConfigPanel = nullptr;
  QPushButton* FAddButton = nullptr;
  QPushButton* FCancelButton = nullptr;
};

// ---------------------------------------------------------------------------
// Action-list editor: edits a new list, the item's default list or a list file
// of the item's list folder, as rows or as text, and saves it.
// ---------------------------------------------------------------------------
class QMenu;
class QAction;
class QScrollArea;
class TCollapsiblePanel;
class TSplitterPanel;
class TTabPanel;
class TSettingsContainerSpr;
class TVirtualListView;

using TSettingsContainerActionListDialogsSprActionListChangeNotification =
    std::function<void(QObject* Sender, int32_t AControlIndex, bool AActionListNameChange)>;
using TSettingsContainerActionListDialogsSprStringTransfer =
    std::function<void(QObject* Sender, int32_t AControlIndex, const std::string& AString)>;

class TSettingsContainerActionListEditorSpr : public QWidget {
  Q_OBJECT
 public:
  explicit TSettingsContainerActionListEditorSpr(QWidget* AOwner = nullptr);

  // The container that opened the editor; held as a reference that empties when
  // the container goes (saving then does nothing).
  void SetOwnerContainer(TSettingsContainerSpr* AContainer);
  void Execute(int32_t AEditorIndex, int32_t AControlIndex, TActionListObj* AModel, const std::string& AFolderName,
               const std::string& AFileExtension, int32_t AActionListType, const std::string& ATextOrFile,
               int32_t AGroupFilter, int32_t ADialogMode, int32_t ALanguage);
  void SetLanguage(int32_t ALanguage);
  void UpdateCaption();
  bool Save();
  void SetDialogMode(int32_t AMode);
  void AddOrApplyAction(int32_t ARowID);
  // The shared handler of menu items, popup items and buttons.
  void Command(int32_t ATag);
  // Shows or hides the popup's items; false when it should not open.
  bool PopupShowing();

  int32_t ActionListType() const { return FActionListType; }
  const std::string& ActionListFile() const { return FActionListFile; }
  int32_t DialogMode() const { return FDialogMode; }
  int32_t EditorIndex() const { return FEditorIndex; }
  int32_t ControlIndex() const { return FControlIndex; }
  bool Modified() const { return FModified; }
  void SetModified(bool AValue) { FModified = AValue; }
  bool IsNewList() const { return FIsNewList; }
  int32_t SelectedRowID() const { return FSelectedRowID; }

  TAdvancedEdit* NameEdit() const { return FNameEdit; }
  TAdvancedMemo* Memo() const { return FMemo; }
  TVirtualListView* ListView() const { return FListView; }
  TTabPanel* Tabs() const { return FTabs; }
  TSplitterPanel* Splitter() const { return FSplitter; }
  TCollapsiblePanel* NameSection() const { return FNameSection; }
  QMenu* Popup() const { return FPopup; }
  QAction* MenuItem(int32_t ATag) const;
  QPushButton* UpdateButton() const { return FUpdateButton; }
  TSettingsContainerActionListDialogActionTypeContainer* TypeChooser() const { return FTypeChooser; }
  TSettingsContainerActionListDialogActionConfigContainer* ConfigPanel() const { return FConfigPanel; }

  TSettingsContainerActionListDialogsSprActionListChangeNotification OnActionListChange;
  TSettingsContainerActionListDialogsSprChangeNotification OnSettingsChange;
  TSettingsContainerActionListDialogsSprChangeNotification OnUnregister;
  TSettingsContainerActionListDialogsSprStringTransfer OnDefaultActionListChange;

 protected:
  void closeEvent(QCloseEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  void LoadFromFile(const std::string& AFile);
  void ShowText(const std::string& AText);
  std::string Content() const;
  std::string ListFolder() const;
  void RowSelected(int32_t AID);
  void Paste();

  TActionListObj* FModel = nullptr;
  int32_t FGroupFilter = 0;
  int32_t FActionListType = 2;
  std::string FActionListFile;
  int32_t FEditorIndex = -1;
  int32_t FDialogMode = 0;
  int32_t FControlIndex = -1;
  bool FModified = false;
  bool FIsNewList = true;
  int32_t FSelectedRowID = -1;
  QPointer<QObject> FOwnerContainer;
  TSettingsContainerSpr* OwnerContainer() const;
  std::string FFolderName = "actionlists";
  std::string FFileExtension = "al";
  bool FUnregistered = false;
  bool FLoading = false;

  std::vector<QAction*> FActions;
  QMenu* FMenuFile = nullptr;
  QMenu* FMenuView = nullptr;
  QMenu* FPopup = nullptr;
  TSplitterPanel* FSplitter = nullptr;
  TCollapsiblePanel* FNameSection = nullptr;
  TCollapsiblePanel* FNewActionSection = nullptr;
  TAdvancedEdit* FNameEdit = nullptr;
  TSettingsContainerActionListDialogActionTypeContainer* FTypeChooser = nullptr;
  TSettingsContainerActionListDialogActionConfigContainer* FConfigPanel = nullptr;
  QPushButton* FAddButton = nullptr;
  QPushButton* FUpdateButton = nullptr;
  QPushButton* FSaveButton = nullptr;
  QPushButton* FDiscardButton = nullptr;
  TTabPanel* FTabs = nullptr;
  TVirtualListView* FListView = nullptr;
  TAdvancedMemo* FMemo = nullptr;
};
