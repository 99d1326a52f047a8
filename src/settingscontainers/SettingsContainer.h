// The settings container: a generic settings page that shows a vertical stack of tabs and
// fills each tab's content with controls built from the option items of its core.
#pragma once

#include <cstdint>
#include <string>

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "SettingsContainerCore.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;
class QWheelEvent;
class TRawPanel;

class TSettingsContainer : public QWidget, public TSettingsContainerCore {
  Q_OBJECT
 public:
  explicit TSettingsContainer(QWidget* AOwner = nullptr);
  ~TSettingsContainer() override;

  // Building and pushing values.
  void BuildControls() override;
  void UpdateControls() override;
  // The change handler of every value control.
  void ControlValueChanged(QObject* Sender);
  // The rearranging-done handler of list boxes.
  void ListBoxRearranged(QObject* Sender);
  // The value a control shows, by the value-form table (empty for an unexpected class).
  TSettingsContainerValue ReadControlValue(int32_t AIndex, QObject* AControl) const;

  QWidget* GetItemControl(int32_t AIndex) const;
  QWidget* GetActionListEditControl(int32_t AIndex) const;
  QAction* MenuItem() const { return FMenuItem; }
  void SetMenuItem(QAction* AMenuItem);
  const std::string& StrCaptionOptionButtons() const { return FStrCaptionOptionButtons; }
  void SetStrCaptionOptionButtons(const std::string& AText);
  // The memo dialog's result for item AIndex.
  void SetMemoText(int32_t AIndex, const std::string& AText);
  // Fills the combo boxes of kinds 17, 18 and 19 from their selection lists.
  void FillSelectionListControl(int32_t AIndex);
  void FillActionListChoosers();

  // Control-level handlers (public so that the language layer and tests can call them).
  void ButtonClick(QObject* Sender);
  void LinkClick(QObject* Sender, int32_t ALinkID);
  void MemoPlusButtonClick(QObject* Sender);
  void ListViewButtonClick(QObject* Sender);
  void ApplyWheelDelta(int ADelta);
  void MenuItemClick();
  // The popup of the action lists: created on first use.
  QMenu* ActionListPopup() const { return FActionListPopup; }
  QMenu* EnsureActionListPopup();
  // Shows or hides the popup's items for the item whose control opens it.
  void ActionListPopupShowing(int32_t AItemIndex);
  void ActionListCommand(int32_t AItemIndex, int32_t ATag);
  // The item whose row view or memo the popup was last opened on.
  int32_t ActionListPopupItem() const { return FPopupItem; }

  QScrollArea* ScrollBox() const { return FScrollBox; }
  int32_t IndentUnit() const { return FIndent; }
  // Test hook: the clipboard-has-text answer used by the popup (default: the clipboard).
  std::function<bool()> ClipboardHasTextFunc;

  void ShowTabOpen(TSettingsContainerTab& ATab) override;
  void ShowTabActive(TSettingsContainerTab& ATab) override;
  void ShowTabCaption(TSettingsContainerTab& ATab) override;
  void ShowMenuItemChecked(bool AChecked) override;
  bool HasMenuItem() const override { return FMenuItem != nullptr; }
  int32_t ActionListPanelHeight(int32_t AWrapper) const override;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;

 private:
  struct TPlacement;
  void CreateTabControls(TSettingsContainerTab& ATab);
  void Place(QWidget* AControl, int32_t AIndex, bool AGap, bool AIndent, QWidget* AParent);
  QLabel* AddCaptionLabel(int32_t AIndex, QWidget* AParent);
  TRawPanel* AddRowPanel(int32_t AIndex, QWidget* AParent);
  void AttachWheel(QWidget* AControl);
  QWidget* BuildItem(int32_t AIndex, QWidget* AParent);
  QWidget* BuildActionListItem(int32_t AIndex, QWidget* AParent);
  void SetupMemo(QWidget* AMemo, int32_t AIndex);
  void PushItemValue(int32_t AIndex);
  int32_t SenderItem(QObject* Sender) const;

  QScrollArea* FScrollBox = nullptr;
  QWidget* FScrollContent = nullptr;
  QVBoxLayout* FTabsLayout = nullptr;
  QAction* FMenuItem = nullptr;
  QMenu* FActionListPopup = nullptr;
  std::string FStrCaptionOptionButtons = "Options";
  int32_t FIndent = 17;
  bool FRightToLeft = false;
  TRawPanel* FLastRow = nullptr;
  int32_t FLastPlacedItem = -1;
  int32_t FPopupItem = -1;
};

// Border spacing of a control in the container's stacks, kept as properties of the
// control ("SpacingLeft", "SpacingTop", "SpacingRight", "SpacingBottom").
void SetBorderSpacing(QWidget* AControl, int ALeft, int ATop, int ARight, int ABottom);
int BorderSpacing(const QWidget* AControl, const char* ASide);

// The layout of a tab's content: its controls one below the other in the order of their
// "Top" property (the item index), each with its border spacing, as wide as the content
// less the left and right spacing. A panel with the "KeepHeight" property keeps its own
// height (the user resizes it); others take their height for the width.
class TSettingsContainerStackLayout : public QLayout {
 public:
  explicit TSettingsContainerStackLayout(QWidget* AParent);
  ~TSettingsContainerStackLayout() override;

  // Adds a control by its "Top" property; ABefore puts it in front of controls with the
  // same top (a caption label above its control).
  void AddStacked(QWidget* AControl, bool ABefore);

  void addItem(QLayoutItem* AItem) override;
  int count() const override { return static_cast<int>(FItems.size()); }
  QLayoutItem* itemAt(int AIndex) const override;
  QLayoutItem* takeAt(int AIndex) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int AWidth) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& ARect) override;

 private:
  int DoLayout(const QRect& ARect, bool AApply) const;
  QList<QLayoutItem*> FItems;
};
