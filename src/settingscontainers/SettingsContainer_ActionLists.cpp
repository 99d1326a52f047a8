// The settings container's action-list items: chooser, row and text views, the shared
// popup menu and its commands, the button row.
#include <QAction>
#include <QDialog>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "SettingsContainer.h"
#include "SettingsContainerDialogs.h"
#include "ZelActionListObjetcs.h"
#include "controls/AdvancedMemo.h"
#include "controls/ExpandablePanel.h"
#include "controls/IDComboBox.h"
#include "controls/PaddingButton.h"
#include "controls/RawPanel.h"
#include "controls/VirtualListView.h"
#include "controls/ZelControlHelpers.h"

// Builds and drives the controls of an action-list item: a chooser, a resizable panel with a row
// view and a memo, shown according to ViewMode, and a row of four buttons. BuildActionListItem
// creates them and records them in the item's ActionLists entry, where the commands find them
// again. The items share one popup menu: ActionListPopupShowing notes the item in FPopupItem and
// sets which entries show, and ActionListCommand then acts on that item. Switching views and
// reloading a list go through ActionListHook.
int32_t TSettingsContainer::ActionListPanelHeight(int32_t AWrapper) const {
  const auto& w = ActionLists[AWrapper];
  return w.EditorPanel ? w.EditorPanel->height() : w.PanelHeight;
}

// Returns the chooser, which is the item's Control; the other controls are reached through the
// wrapper. An item without a wrapper gets the chooser alone.
QWidget* TSettingsContainer::BuildActionListItem(int32_t AIndex, QWidget* AParent) {
  const int32_t wi = ActionListOfItem(AIndex);
  auto& item = Items[AIndex];

  auto* chooser = new TIDComboBox(AParent);
  Place(chooser, AIndex, true, false, AParent);
  // Place writes its own spacing, so top and bottom are corrected after it, not before.
  SetBorderSpacing(chooser, BorderSpacing(chooser, "SpacingLeft"), 9, BorderSpacing(chooser, "SpacingRight"), 3);
  chooser->SetDropDownCount(20);
  chooser->SetAllowEditing(false);
  chooser->OnChange = [this](QObject* Sender) { ControlValueChanged(Sender); };
  item.Control = chooser;
  if (wi < 0) return chooser;
  auto& w = ActionLists[wi];
  w.Chooser = chooser;

  auto* panel = new TExpandablePanel(AParent);
  panel->setProperty("KeepHeight", true);
  panel->installEventFilter(this);
  panel->resize(panel->width(), scActionListPanelHeight);
  panel->setMinimumHeight(75);
  panel->ResizeAreaBottom = 7;
  Place(panel, AIndex, false, false, AParent);
  // Place has stacked the panel with Top equal to the item index, so it is taken out and stacked
  // again once Top has changed. For item 5 the chooser has Top 5, the panel 6 and the button row
  // 7, while Tag stays 5 on them.
  panel->setProperty("Top", AIndex + 1);
  SetBorderSpacing(panel, BorderSpacing(panel, "SpacingLeft"), 8, BorderSpacing(panel, "SpacingRight"), 0);
  if (auto* l = dynamic_cast<TSettingsContainerStackLayout*>(AParent->layout())) {
    l->removeWidget(panel);
    l->AddStacked(panel, false);
  }
  auto* pl = new QVBoxLayout(panel);
  pl->setContentsMargins(0, 0, 0, panel->ResizeAreaBottom);
  w.EditorPanel = panel;
  w.PanelHeight = scActionListPanelHeight;

  auto* view = new TVirtualListView(panel);
  view->setProperty("Tag", AIndex);
  view->SetMultiSelect(true);
  view->SetColumnAutoSize(true);
  view->AllowDublicates = true;
  view->OnCellChangeInit = [this](TVirtualListViewCore*, const TVirtualListViewCellInfo& ACellInfo, int32_t, int32_t,
                                  std::string&, bool& ACanChange, bool&) {
    // Rows whose Tag is no known action type keep the editing right the view passed in.
    if (!ActionTypeModel || !ActionTypeModel->ValidTypeIndex(ACellInfo.Tag)) return;
    ACanChange = ActionListCellEditAllowed(*ActionTypeModel, ACellInfo.Tag, ACellInfo.ColumnTag);
  };
  view->Clear();
  view->AddColumn(vlvColCustomStr, 0, "Action", 130, 0, taLeftJustify, vlvEditNone);
  view->AddColumn(vlvColCustomStr, 1, "Scope", 140, 1, taLeftJustify, vlvEditText);
  view->AddColumn(vlvColCustomStr, 2, "Parameter 1", 165, 2, taLeftJustify, vlvEditText);
  view->AddColumn(vlvColCustomStr, 3, "Parameter 2", 165, 3, taLeftJustify, vlvEditText);
  view->AddColumn(vlvColCustomStr, 4, "Options", 100, 4, taLeftJustify, vlvEditText);
  pl->addWidget(view);
  view->setVisible(w.ViewMode == 0);
  w.ListView = view;

  auto* memo = new TAdvancedMemo(panel);
  SetupMemo(memo, AIndex);
  pl->addWidget(memo);
  memo->setVisible(w.ViewMode == 1);
  w.Memo = memo;

  QMenu* popup = EnsureActionListPopup();
  for (QWidget* editor : {static_cast<QWidget*>(view), static_cast<QWidget*>(memo)}) {
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(editor, &QWidget::customContextMenuRequested, this, [this, editor, popup, AIndex](const QPoint& APos) {
      // The item is noted and the entries are filtered before the menu opens, as the menu is
      // shared and may still hold the state of another item.
      ActionListPopupShowing(AIndex);
      popup->popup(editor->mapToGlobal(APos));
    });
  }

  auto* row = new TRawPanel(AParent);
  auto* rl = new QHBoxLayout(row);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(4);
  row->setProperty("Tag", AIndex);
  row->setProperty("Top", AIndex + 2);
  SetBorderSpacing(row, IndentUnit(), 3, 8, 3);
  // Kept in the order second, first, fourth, third button.
  static const int kSlot[4] = {1, 0, 3, 2};
  TPaddingButton* buttons[4];
  for (int n = 0; n < 4; ++n) {
    buttons[n] = new TPaddingButton(QStringLiteral("Button%1").arg(n + 1), row);
    buttons[n]->setProperty("Tag", n + 1);
    rl->addWidget(buttons[n]);
  }
  rl->addStretch(1);
  for (int s = 0; s < 4; ++s) w.Buttons[s] = buttons[kSlot[s]];
  if (auto* l = dynamic_cast<TSettingsContainerStackLayout*>(AParent->layout())) l->AddStacked(row, false);
  row->show();
  return chooser;
}

QMenu* TSettingsContainer::EnsureActionListPopup() {
  if (FActionListPopup) return FActionListPopup;
  FActionListPopup = new QMenu(this);
  for (int32_t tag : SettingsContainerActionListPopupTags) {
    if (tag < 0) {
      FActionListPopup->addSeparator();
      continue;
    }
    // Captioned by the language layer.
    QAction* a = FActionListPopup->addAction(QString());
    a->setProperty("Tag", tag);
    // Tag 1 opens a dialog and is served by NewActionMenuClick instead.
    if (tag != 1)
      QObject::connect(a, &QAction::triggered, this, [this, tag] {
        // FPopupItem is read when the entry is chosen, not when the menu is built, so one
        // connection serves whichever item opened the menu.
        if (FPopupItem >= 0) ActionListCommand(FPopupItem, tag);
      });
  }
  return FActionListPopup;
}

void TSettingsContainer::ActionListPopupShowing(int32_t AItemIndex) {
  const int32_t wi = ActionListOfItem(AItemIndex);
  if (wi < 0 || !FActionListPopup) return;
  FPopupItem = AItemIndex;
  const auto& w = ActionLists[wi];
  TSettingsContainerActionListPopupState s;
  s.InRows = w.ViewMode == 0;
  s.Modified = w.Modified;
  if (s.InRows && w.ListView) {
    s.RowCount = w.ListView->ItemCount();
    s.SelectedCount = w.ListView->SelectedRowCount();
    s.ClipboardHasText = ClipboardHasTextFunc ? ClipboardHasTextFunc()
                                              : !QGuiApplication::clipboard()->text().isEmpty();
    if (ActionTypeModel) {
      s.CanSwap = ActionListViewAnySwappable(*w.ListView, *ActionTypeModel);
      int32_t addable = 0, present = 0;
      ActionListViewOptionStates(*w.ListView, *ActionTypeModel, true, addable, present);
      s.Addable = addable;
      s.Removable = present;
    }
  }
  for (QAction* a : FActionListPopup->actions()) {
    if (a->isSeparator()) continue;
    a->setVisible(ActionListPopupItemVisible(a->property("Tag").toInt(), s));
  }
  // Runs last because which separators are superfluous depends on the entries just hidden.
  TidyMenuSeparators(FActionListPopup);
}

void TSettingsContainer::ActionListCommand(int32_t AItemIndex, int32_t ATag) {
  const int32_t wi = ActionListOfItem(AItemIndex);
  if (wi < 0) return;
  auto& w = ActionLists[wi];
  TVirtualListView* view = w.ListView;
  if (!view) return;
  switch (ATag) {
    case 5: view->DeleteSelectedItems(); break;
    case 6: view->DeleteUnselectedItems(); break;
    case 7: view->ClearItems(); break;
    case 8:
      if (w.Memo) w.Memo->hide();
      view->show();
      // ViewMode is set before the hook call because DoActionListChosen picks the view to fill by
      // it; code 6 names the memo, the view just hidden, as the source.
      w.ViewMode = 0;
      if (ActionListHook) ActionListHook(AItemIndex, 6, w.ListID);
      break;
    case 9:
      view->hide();
      if (w.Memo) w.Memo->show();
      // The reverse way: with code 7 the rows just hidden are written out as text for the memo.
      w.ViewMode = 1;
      if (ActionListHook) ActionListHook(AItemIndex, 7, w.ListID);
      break;
    case 10:
      if (view->OnCopy) view->OnCopy(view);
      break;
    case 11:
      if (view->OnPaste) view->OnPaste(view);
      break;
    case 13: {
      // Drops the edits: Modified is cleared before the hook so that reloading the list does not
      // save them first.
      w.Modified = false;
      w.PendingText.clear();
      // The hook may reload the list; take the record again afterwards.
      if (ActionListHook) ActionListHook(AItemIndex, w.StorageKind, w.ListID);
      if (OnCustomTabValueChange) OnCustomTabValueChange(this, AItemIndex, std::string(), 0, 0);
      break;
    }
    default:
      if (!ActionTypeModel) break;
      // Tags 14 to 19 add options 0 to 5 and 20 to 25 remove them, so 17 adds option 3 and 22
      // removes option 2. Another tag leaves the switch without reporting a change.
      if (ATag == 12)
        ActionListViewSwapParameters(*view, *ActionTypeModel);
      else if (ATag >= 14 && ATag <= 19)
        ActionListViewAddOption(*view, *ActionTypeModel, ATag - 14);
      else if (ATag >= 20 && ATag <= 25)
        ActionListViewRemoveOption(*view, *ActionTypeModel, ATag - 20);
      else
        break;
      // The change is reported by hand, so that the handler can record it like an edit in a cell.
      if (view->OnChange) view->OnChange(view);
      break;
  }
}

// Needs an entry in files for each wrapper, in the same order, as both are indexed by wi. A
// chooser entry carries its storage kind next to its ID, the pair DeleteActionList uses to find
// it.
void TSettingsContainer::FillActionListChoosers() {
  const auto files = FindActionListFiles();
  for (size_t wi = 0; wi < ActionLists.size(); ++wi) {
    const auto& w = ActionLists[wi];
    if (w.ItemIndex < 0 || !ValidItem(w.ItemIndex)) continue;
    auto* chooser = dynamic_cast<TIDComboBox*>(Items[w.ItemIndex].Control);
    if (!chooser) continue;
    chooser->BeginUpdate();
    chooser->Clear();
    chooser->AddItem("Default List", "default", scActionListInSettings);
    for (const auto& [strId, caption] : files[wi]) chooser->AddItem(caption, strId, scActionListInFile);
    chooser->EndUpdate();
    chooser->SetSorted(true);
  }
}
