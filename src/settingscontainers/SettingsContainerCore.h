// The settings container without its widgets: tabs, option items, selection lists,
// list-view column definitions and action-list records; how a control's value becomes
// an item's value and an event; list orders and radio values; how values are written to,
// read from and reset in a settings document; the rules of the action-list items that
// need no window (list root, list files, storing lists, the popup's visibility table and
// the cell-edit rule).
//
// The widget (TSettingsContainer) is built on this core: it creates and reads the
// controls and overrides the few hooks below that show a state in them. The control
// references of the records are opaque here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ZelBasic.h"
#include "base/ZelDocINI.h"
#include "framework/ZelSettingsObject.h"

class QWidget;
class TIDComboBox;
class TAdvancedMemo;
class TVirtualListView;
class TExpandablePanel;
class TPaddingButton;
class TActionListObj;
class TSettingsContainerCore;

enum TSettingsContainerTabType : int32_t {
  scTabTypeDefault = 0,
  scTabTypeLabel,
  scTabTypeCheckBox,
  scTabTypeHeader
};

enum TSettingsContainerStandardTabType : int32_t {
  scStandardTabNone = 0,
  scStandardTabReplacement,
  scStandardTabMultiReplacements,
  scStandardTabTextEncoding,
  scStandardTabLineBreaks,
  scStandardTabWriting
};

// Item kinds that the code names.
constexpr int32_t sccCheckPanel = 4;
constexpr int32_t sccCollapsiblePanel = 5;
constexpr int32_t sccButton = 10;
constexpr int32_t sccMemo = 11;
constexpr int32_t sccMemoCaption = 12;
constexpr int32_t sccRadioGroup = 15;
constexpr int32_t sccRadioGroupButton = 16;
constexpr int32_t sccListView = 35;
constexpr int32_t sccListViewButtons = 37;
constexpr int32_t sccListBox = 38;
constexpr int32_t sccListBoxCaption = 39;
constexpr int32_t sccActionList = 41;
constexpr int32_t sccKindCount = 42;

// Height of an action list's editor panel at a scale of 1.
constexpr int32_t scActionListPanelHeight = 140;

// Sender is always the container; AControlID an item index, ATabID a tab index.
using TSettingsContainerButtonClick = std::function<void(TSettingsContainerCore* Sender, int32_t AControlID)>;
using TSettingsContainerCustomTabValueChangeNotification =
    std::function<void(TSettingsContainerCore* Sender, int32_t AControlID, const std::string& ANewValue,
                       int32_t ANewValueInt, double ANewValueDouble)>;
using TSettingsContainerStandardTabValueChangeNotification =
    std::function<void(TSettingsContainerCore* Sender, int32_t ATabID, TSettingsContainerStandardTabType ATabType)>;
using TSettingsContainerTabActivationChangeNotification =
    std::function<void(TSettingsContainerCore* Sender, int32_t ATabID, bool ANewState)>;

// One tab. The state setters show the new state through the container's hooks.
class TSettingsContainerTab {
 public:
  TSettingsContainerCore* Owner = nullptr;
  int32_t Index = -1;
  std::string Caption;
  int32_t CaptionTextNumber = -1;
  std::string Section;
  QWidget* ContentControl = nullptr;
  QWidget* HeaderControl = nullptr;
  QWidget* OpenerControl = nullptr;
  bool Open = false;
  bool Active = false;
  TSettingsContainerTabType TabType = scTabTypeCheckBox;
  int32_t GroupHead = 0;
  int32_t GroupHeadIndex = -1;
  TSettingsContainerStandardTabType StandardTabType = scStandardTabNone;
  bool DefaultActive = false;
  bool DefaultOpen = false;
  bool AlwaysReport = false;

  void SetOpen(bool AOpen);
  void SetActive(bool AActive);
  void SetCaption(const std::string& ACaption);
};
using TSettingsContainerTabArray = std::vector<TSettingsContainerTab*>;

struct TSettingsContainerControl {
  int32_t TabIndex = 0;
  bool Shown = true;
  int32_t LinkIndex = -1;
  int32_t OptionValue = 0;
  std::string OptionKey;
  int32_t Kind = 0;
  std::string SettingsKey;
  int32_t CurrentValue = 0;
  int32_t DefaultValue = 0;
  std::string CurrentText;
  std::string DefaultText;
  int32_t DefaultTextNumber = -1;
  TIntArray CurrentList;
  TIntArray DefaultList;
  int32_t ListIndex = -1;
  bool Stored = true;
  bool AllowEditing = false;
  std::string Caption;
  int32_t CaptionTextNumber = -1;
  int32_t HintTextNumber = -1;
  int32_t OptionNumber = 0;
  TIntArray MemberList;
  QWidget* Control = nullptr;
  QWidget* CaptionControl = nullptr;
  bool Changed = false;
  bool GapAbove = false;
  bool Indented = false;
  int32_t ParentMode = 0;
};
using TSettingsContainerControls = std::vector<TSettingsContainerControl>;

struct TSettingsContainerListInitializationDataRec {
  int32_t IntID = 0;
  std::string StrID;
  int32_t CaptionTextNumber = -1;
  std::string Caption;
};
using TSettingsContainerListInitializationData = std::vector<TSettingsContainerListInitializationDataRec>;
using TSettingsContainerListInitializationDataArr = std::vector<TSettingsContainerListInitializationData>;

struct TSettingsContainerVirtualListViewColumnDefinition {
  int32_t FieldType = 0;
  int32_t CaptionTextNumber = -1;
};
using TSettingsContainerVirtualListViewColumnDefinitions = std::vector<TSettingsContainerVirtualListViewColumnDefinition>;

// Storage kinds of an action list.
constexpr int32_t scActionListInSettings = 2;
constexpr int32_t scActionListInFile = 3;

struct TSettingsContainerActionListWrapperT {
  int32_t ItemIndex = -1;
  int32_t Reserved = 0;
  std::string Folder;
  std::string Extension;
  TIDComboBox* Chooser = nullptr;
  TAdvancedMemo* Memo = nullptr;
  TVirtualListView* ListView = nullptr;
  TExpandablePanel* EditorPanel = nullptr;
  // Second, first, fourth and third button of the button row.
  TPaddingButton* Buttons[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t EditorTag = 0;
  int32_t ViewMode = 0;
  int32_t PendingHeight = 0;
  std::string ListID;
  int32_t StorageKind = 0;
  std::string FileName;
  bool Modified = false;
  std::string PendingText;
  std::string KeptText;
  // The editor panel's height as last shown (kept here so that the core can save it).
  int32_t PanelHeight = scActionListPanelHeight;
};
using TSettingsContainerActionListWrappersT = std::vector<TSettingsContainerActionListWrapperT>;

// The value a control hands over on a change (the value-form table).
struct TSettingsContainerValue {
  std::string Text;
  int32_t Int = 0;
  double Double = 0;
};

// What the action-list popup is opened on.
struct TSettingsContainerActionListPopupState {
  bool InRows = false;
  int32_t RowCount = 0;
  int32_t SelectedCount = 0;
  bool ClipboardHasText = false;
  bool CanSwap = false;
  bool Modified = false;
  // Bit n: the option letter n (c, r, a, w, i, x) can be added / removed.
  int32_t Addable = 0;
  int32_t Removable = 0;
};

// The popup's items in menu order; -1 is a separator.
extern const int32_t SettingsContainerActionListPopupTags[27];
bool ActionListPopupItemVisible(int32_t ATag, const TSettingsContainerActionListPopupState& AState);
// Whether a cell of a row of the given action type may be edited (column 1 scope, 2 and 3
// the parameters, 4 the options); false for a type index outside the model.
bool ActionListCellEditAllowed(const TActionListObj& AModel, int32_t ATypeIndex, int32_t AColumn);

// The one folder below which the action-list folders lie: the program folder when it is
// writable, else the per-user settings folder of the program (the program folder when no
// name is given). Tests point it elsewhere; an empty text goes back to the rule.
std::string ActionListRoot(const std::string& AProgName);
void SetActionListRootOverride(const std::string& AFolder);

class TSettingsContainerCore : public TSettingsComponent {
 public:
  TSettingsContainerCore();
  ~TSettingsContainerCore() override;
  TSettingsContainerCore(const TSettingsContainerCore&) = delete;
  TSettingsContainerCore& operator=(const TSettingsContainerCore&) = delete;

  // Options and state.
  uint32_t ColorTabContentBackground = 0xFFFFFF;
  uint32_t ColorLinks = 0xB57254;
  bool DefaultTabOpen = false;
  TSettingsContainerTabType DefaultTabType = scTabTypeCheckBox;
  bool ExecuteValueChangeOnlyIfTabActive = true;
  TSettingsContainerButtonClick OnButtonClick;
  bool OpenWithCheckBox = true;
  bool ShowOptionButtons = true;
  bool ShowNumberOfCheckedTabs = true;
  bool FontMemoMonospace = false;
  std::string FontMonospaceName;
  int32_t FontMonospaceSize = 0;
  std::string URLAppendix, URLAppendixForURLPart;
  // The program's name, for the per-user folder of the action lists.
  std::string ProgName;
  // Pixels per inch / 96; 1 under Qt's logical pixels, set otherwise only by tests.
  double ScreenScaleFactor = 1.0;

  TSettingsContainerTabArray Tabs;
  TSettingsContainerControls Items;
  TSettingsContainerListInitializationDataArr SelectionLists;
  TSettingsContainerVirtualListViewColumnDefinitions ColumnDefinitions;
  TSettingsContainerActionListWrappersT ActionLists;
  // The action types of action lists; set by the owner, not owned.
  TActionListObj* ActionTypeModel = nullptr;

  // Hooks.
  std::function<std::string(int32_t ATextNumber)> TextHook;
  std::function<void(int32_t AItemIndex)> SelectionListHook;
  std::function<void(int32_t AItemIndex, const std::string& ACaption, int32_t AFontSize,
                     const std::string& AFontName, const std::string& AText)>
      MemoDialogHook;
  std::function<void(int32_t AItemIndex, int32_t ACode, const std::string& AListID)> ActionListHook;

  TSettingsContainerCustomTabValueChangeNotification OnCustomTabValueChange;
  TSettingsContainerStandardTabValueChangeNotification OnStandardTabValueChange;
  TSettingsContainerTabActivationChangeNotification OnTabActivationChange;

  int32_t TabCount() const { return static_cast<int32_t>(Tabs.size()); }
  int32_t TabActiveCount() const;
  int32_t ItemCount() const { return static_cast<int32_t>(Items.size()); }
  bool ValidItem(int32_t AIndex) const { return AIndex >= 0 && AIndex < ItemCount(); }
  bool Built() const { return FBuilt; }
  bool Loading() const { return FLoading; }

  // Filling. Every adder returns the new index. Tabs get the container's default type
  // and open state; items are shown and stored, their defaults are their current values.
  int32_t AddTab(const std::string& ACaption, int32_t ACaptionTextNumber, const std::string& ASection);
  int32_t AddTab(const std::string& ACaption, int32_t ACaptionTextNumber, const std::string& ASection,
                 TSettingsContainerTabType ATabType, bool AActive, bool AOpen);
  // Makes a tab the head of the group of the tabs added after it.
  void SetGroupHead(int32_t ATab);
  int32_t AddItem(int32_t ATab, int32_t AKind, const std::string& ASettingsKey, const std::string& ACaption,
                  const std::string& ADefaultText = std::string(), int32_t ADefaultValue = 0);
  // Sets default and current text and value together.
  void SetItemDefault(int32_t AIndex, const std::string& AText, int32_t AValue);
  void SetItemDefaultList(int32_t AIndex, const TIntArray& AList);
  // A radio button (kind 16) of the group item AGroup (kind 15).
  int32_t AddRadioButton(int32_t AGroup, const std::string& ACaption, int32_t AOptionValue,
                         const std::string& AOptionKey);
  // An entry of a list box (kinds 38, 39): a kind-40 item with a caption and a key.
  int32_t AddListBoxEntry(int32_t AListBox, const std::string& ACaption, const std::string& AKey,
                          int32_t ACaptionTextNumber = -1);
  // A column of a list view (kind 35): a kind-36 item naming a column definition.
  int32_t AddListViewColumn(int32_t AListView, int32_t AColumnDefinition);
  int32_t AddSelectionList(const TSettingsContainerListInitializationData& AEntries);
  int32_t AddColumnDefinition(int32_t AFieldType, int32_t ACaptionTextNumber);
  // An action-list item (kind 41) with its record; the lists are files with the given
  // extension in the folder below the list root.
  int32_t AddActionListItem(int32_t ATab, const std::string& ASettingsKey, const std::string& ACaption,
                            const std::string& AFolder, const std::string& AExtension);

  // Values.
  // Takes a control's value for item AIndex (steps after the control was read): sets the
  // changed flag, stores non-empty values, moves a group button's value to its group and
  // raises the event the tab calls for. False when nothing was taken.
  bool TakeControlValue(int32_t AIndex, const TSettingsContainerValue& AValue);
  void ListBoxOrderChanged(int32_t AIndex, const TIntArray& AOrder);
  std::string JoinListOrder(int32_t AIndex) const;
  TIntArray ParseListOrder(int32_t AIndex, const std::string& AText) const;
  int32_t RadioValueFromKey(int32_t AGroup, const std::string& AKey, int32_t AFallback) const;
  // The value of a read text by kind (loading); false for list boxes, whose order is
  // parsed instead.
  bool ValueFromText(int32_t AIndex, const std::string& AText, int32_t& AValue) const;

  void LoadFromSettings(TDocINI& ADoc, bool ALoadDefaultValueIfNoKey, bool AScaleHeights);
  void SaveToSettings(TDocINI& ADoc, bool ASaveNoDefaultValues);
  void ResetToDefaults();

  // Group captions and the tab menu item.
  void UpdateGroupCaptions();
  static std::string GroupCaption(const std::string& ACaption, int32_t ACount, bool AShowCount);
  bool AnyTabOpen() const;
  // Opens the group heads with active check-box members when no tab is open, else closes
  // every tab; returns whether the menu item is now checked.
  bool ToggleAllTabs();

  // Action lists.
  // The list files for every action list, by wrapper index: string ID (the path relative
  // to the list folder) and caption; each folder is searched once. AFoldersSearched
  // receives the folders searched when given.
  std::vector<std::vector<std::pair<std::string, std::string>>> FindActionListFiles(
      TStrArray* AFoldersSearched = nullptr) const;
  std::string ActionListFolder(int32_t AWrapper) const;
  bool SaveActionList(int32_t AWrapper);
  bool ValidActionList(int32_t AWrapper) const {
    return AWrapper >= 0 && AWrapper < static_cast<int32_t>(ActionLists.size());
  }
  // The wrapper of a kind-41 item, or -1.
  int32_t ActionListOfItem(int32_t AItemIndex) const;
  int32_t ScaledActionListHeight() const;

  // The settings object's side.
  void ResetOwnSettings() override { ResetToDefaults(); }
  void SaveOwnSettings(TConfigSaver& ADoc, const std::string& ASection, bool ASaveNoDefaultValues,
                       bool ASaveWindowSize) override;
  void LoadOwnSettings(TConfigSaver& ADoc, const std::string& ASection, bool ALoadDefaultValueIfNoKey,
                       bool AFirstLoad) override;
  void InitItemCallbacks() override { BuildControls(); }
  void SetURLAppendix(const std::string& AAppendix, const std::string& AURLPart) override;

  // What the widget does; the core alone has no controls.
  virtual void BuildControls() { FBuilt = true; }
  virtual void UpdateControls();
  // A tab's state or caption changed; show it.
  virtual void ShowTabOpen(TSettingsContainerTab&) {}
  virtual void ShowTabActive(TSettingsContainerTab&) {}
  virtual void ShowTabCaption(TSettingsContainerTab&) {}
  virtual void ShowMenuItemChecked(bool) {}
  virtual bool HasMenuItem() const { return false; }
  // The height of an action list's editor panel as shown.
  virtual int32_t ActionListPanelHeight(int32_t AWrapper) const { return ActionLists[AWrapper].PanelHeight; }

 protected:
  // Raises the value-change event of the item's tab (the reporting rule).
  void ReportValueChange(int32_t AReportedItem, const TSettingsContainerValue& AValue);
  void SetTabsOpenMenuState();

  bool FBuilt = false;
  bool FLoading = false;

  friend class TSettingsContainerTab;
};
