/*
 * Converts action lists between text and list-view rows, and offers the action types as a
 * drop-down list or radio buttons. Text is parsed into the model's actions, which become rows
 * carrying their type index in the tag; the way back rebuilds each line from that tag and the
 * cells. The chooser also works in type indexes: Setup fills its controls from the model, and user
 * choices go through Pick to OnChange. The model is held by plain pointer, so it must outlive the
 * chooser's use of it.
 */
#include "SettingsContainerActionListDialogsSpr.h"

#include <QBoxLayout>
#include <QButtonGroup>

#include "controls/IDComboBox.h"
#include "controls/RadioButtonML.h"
#include "controls/ZelControlHelpers.h"
#include "lang/SprResGlobal.h"

namespace {

// A row may have fewer cells than columns; a missing one reads as empty text. The static string
// keeps the returned reference valid in that case.
const std::string& Cell(const TVirtualListViewItem& AItem, size_t AColumn) {
  static const std::string empty;
  return AColumn < AItem.StrCells.size() ? AItem.StrCells[AColumn] : empty;
}

}  // namespace

// The caption number is checked against the string table at both ends, so a negative or too large
// one yields "All" instead of an outside access.
std::string ActionListImplicitScopeText(const TActionListActionTypeRecord& AType) {
  const bool known = AType.ScopeAll1Caption >= 0 &&
                     AType.ScopeAll1Caption < static_cast<int32_t>(SprResStrings.size());
  return known ? SprResString(AType.ScopeAll1Caption) : "All";
}

std::string ActionListOptionMenuText(int32_t AOption) {
  // The null entry at index 3 marks the one option whose word comes from the string table, so it
  // is built on each call and follows the current texts.
  static const char* const kOptions[6] = {"-c (case)", "-r (regex)", "-a (match all)", nullptr, "-i (include)",
                                          "-x (exclude)"};
  if (AOption < 0 || AOption > 5) return {};
  return kOptions[AOption] ? std::string(kOptions[AOption]) : "-w (" + UTF8LowerCase(SprResString(34)) + ")";
}

// Only scope cells with generated text are rewritten. Rows of other scope kinds hold a scope that
// belongs to the action itself and must survive a change of texts.
void ActionListRecaptionScopes(TVirtualListViewCore& AList, const TActionListObj& AModel) {
  for (auto& row : AList.ItemStore) {
    if (!AModel.ValidTypeIndex(row.Tag) || row.StrCells.size() < 2) continue;
    const auto& type = AModel.Types[row.Tag];
    if (type.ScopeKind == alScopeNone)
      row.StrCells[1] = ActionListImplicitScopeText(type);
    else if (type.ScopeKind == alScopeComment)
      row.StrCells[1] = SprResString(763);
  }
}

// The model's own action list serves as the parse buffer and is emptied at the end, so actions a
// caller still needs must not be kept there.
void ActionListTextToListView(TVirtualListViewCore& AList, TActionListObj& AModel,
                              std::string_view AText, bool AClear) {
  // The rows show the texts as they stand: a list is never refused here for its numbers.
  AModel.ParseTextForms(AText, false);
  AList.BeginUpdate();
  // Row IDs start at 1 after clearing, otherwise at the next free ID, so that appended rows do not
  // collide with existing ones.
  int32_t start = 1;
  if (AClear)
    AList.ClearItemsSilently();
  else
    start = AList.NextFreeID(1);
  for (int32_t i = 0; i < AModel.ActionCount(); ++i) {
    const auto& a = AModel.Actions[static_cast<size_t>(i)];
    if (!AModel.ValidTypeIndex(a.TypeIndex)) continue;
    const auto& type = AModel.Types[static_cast<size_t>(a.TypeIndex)];
    std::string scope = a.Scope;
    if (type.ScopeKind == alScopeNone) {
      scope = ActionListImplicitScopeText(type);
    } else if (type.ScopeKind == alScopeComment) {
      scope = SprResString(alCommentScopeText);
    }
    // The ID follows the action's position, so a skipped action leaves a gap: with start 5 and the
    // second of three actions skipped, the new rows get IDs 5 and 7.
    AList.AddItemWithTag(start + i, a.TypeIndex, {type.Name, scope, a.Param1, a.Param2, a.Options},
                         {}, false);
  }
  AList.EndUpdate();
  AModel.ClearActions();
}

void ActionListViewToText(const TVirtualListViewCore& AList, const TActionListObj* AModel,
                          bool ASelectedOnly, std::string& AText) {
  // Clearing comes before the model check, so a null model gives empty text rather than the
  // caller's old content.
  AText.clear();
  if (!AModel) return;
  for (int32_t row = 0; row < AList.ItemCount(); ++row) {
    if (ASelectedOnly && !AList.IsRowSelected(row)) continue;
    const auto& item = AList.ItemStore[static_cast<size_t>(row)];
    if (!AModel->ValidTypeIndex(item.Tag)) continue;
    AText += ActionListLineFromTexts(*AModel, item.Tag, Cell(item, 1), Cell(item, 2),
                                     Cell(item, 3), Cell(item, 4));
    // Every line is terminated, the last one included, so results can be joined without adding a
    // separator.
    AText += "\r\n";
  }
}

// ---------------------------------------------------------------------------
// Type chooser
// ---------------------------------------------------------------------------

void PlaceTopAligned(QWidget* AParent, QWidget* AControl, int32_t ATop) {
  AControl->setProperty("Top", ATop);
  if (!AParent) return;
  auto* box = qobject_cast<QBoxLayout*>(AParent->layout());
  if (!box) {
    AControl->move(0, ATop);
    return;
  }
  for (int i = 0; i < box->count(); ++i) {
    QWidget* w = box->itemAt(i)->widget();
    // The strict comparison puts a control behind those with an equal top. With tops 10, 20, 20, a
    // new 15 goes to index 1 and a new 20 to the end. Spacers and widgets without the property are
    // passed over.
    if (w && w != AControl && w->property("Top").isValid() && w->property("Top").toInt() > ATop) {
      box->insertWidget(i, AControl);
      return;
    }
  }
  box->addWidget(AControl);
}

TSettingsContainerActionListDialogActionTypeContainer::
    TSettingsContainerActionListDialogActionTypeContainer(
        QWidget* AParent, int32_t ATop, int32_t ALeftSpacing, int32_t ARightSpacing,
        TSettingsContainerActionListDialogsSprIntChangeNotification AOnChange)
    : QWidget(AParent), OnChange(std::move(AOnChange)) {
  FLayout = new QVBoxLayout(this);
  FLayout->setContentsMargins(ALeftSpacing, 0, ARightSpacing, 0);
  FLayout->setSpacing(2);
  PlaceTopAligned(AParent, this, ATop);
}

void TSettingsContainerActionListDialogActionTypeContainer::ActionCaption(
    int32_t ATypeIndex, std::string& ACaption) const {
  ACaption.clear();
  if (!FModel || !FModel->ValidTypeIndex(ATypeIndex)) return;
  const auto& type = FModel->Types[static_cast<size_t>(ATypeIndex)];
  // The group prefix appears only in the unfiltered list, where types of several groups are mixed.
  // Group 0 gets no prefix.
  if (FGroupFilter == 0 && type.Group > 0 &&
      type.Group < static_cast<int32_t>(FModel->Groups.size()))
    ACaption = SprResString(FModel->Groups[static_cast<size_t>(type.Group)].CaptionText) + " - ";
  ACaption += SprResString(type.CaptionText) + " (" + type.Name + ")";
}

void TSettingsContainerActionListDialogActionTypeContainer::Setup(const TActionListObj* AModel,
                                                                  int32_t AGroupFilter) {
  FModel = AModel;
  FGroupFilter = AGroupFilter;
  if (!FModel) return;
  FSelectedAction = -1;
  // A second set-up replaces the controls of the first.
  delete FComboBox;
  FComboBox = nullptr;
  // Deleting a widget also takes it out of its layout and button group, so no separate removal is
  // needed.
  for (auto* b : FRadioButtons) delete b;
  FRadioButtons.clear();
  delete FRadioGroup;
  FRadioGroup = nullptr;

  // Filter 0 means no filter and always gives the drop-down list. Otherwise the group's style
  // decides, and a filter outside the group table falls to radio buttons.
  const bool validGroup =
      AGroupFilter > 0 && AGroupFilter < static_cast<int32_t>(FModel->Groups.size());
  FShowMode =
      AGroupFilter == 0 || (validGroup && FModel->Groups[static_cast<size_t>(AGroupFilter)].Style == 1)
          ? 1
          : 2;
  // The drop-down list sits 3 pixels below the chooser's top.
  const QMargins margins = FLayout->contentsMargins();
  FLayout->setContentsMargins(margins.left(), FShowMode == 1 ? 3 : 0, margins.right(), 0);
  if (FShowMode == 1) {
    FComboBox = new TIDComboBox(this);
    FComboBox->setObjectName("cob_action_type");
    FComboBox->SetAllowEditing(false);
    FComboBox->SetDropDownCount(20);
    FLayout->addWidget(FComboBox);
    FComboBox->OnSelectionChange = [this](TIDComboBox*, const std::string&, int32_t AIntID) {
      Pick(AIntID);
    };
  }
  std::string caption;
  for (int32_t i = 0; i < FModel->TypeCount(); ++i) {
    const int32_t group = FModel->Types[static_cast<size_t>(i)].Group;
    // Types of group 0 pass every filter. With filter 2 and type groups 0, 1, 2, the types 0 and 2
    // are offered.
    if (!(group == 0 || FGroupFilter == 0 || group == FGroupFilter)) continue;
    ActionCaption(i, caption);
    if (FShowMode == 1) {
      // The item's integer ID is the type index, not the row number; the two differ once the
      // filter skips a type.
      FComboBox->AddItem(caption, FModel->Types[static_cast<size_t>(i)].Name, i);
      if (FSelectedAction < 0) {
        FComboBox->SetSelectedIntId(i);
        FSelectedAction = i;
      }
    } else {
      auto* button = new TRadioButtonML(this);
      button->setObjectName(QString("rb_action_type%1").arg(i));
      button->setText(QString::fromStdString(caption));
      button->setProperty("Tag", i);
      FLayout->addWidget(button);
      FRadioButtons.push_back(button);
      // In a group even a lone button stays checked when clicked again.
      if (!FRadioGroup) FRadioGroup = new QButtonGroup(this);
      FRadioGroup->addButton(button);
      // Qt emits clicked for user clicks but not for setChecked, so selecting a button from code
      // does not reach Pick.
      connect(button, &QAbstractButton::clicked, this, [this, i](bool AChecked) {
        if (AChecked) Pick(i);
      });
      if (FSelectedAction < 0) {
        SetCheckedSilently(button, true);
        FSelectedAction = i;
      }
    }
  }
}

void TSettingsContainerActionListDialogActionTypeContainer::Pick(int32_t ATypeIndex) {
  // The selection is stored before the notification, so a handler that reads SelectedAction sees
  // the new type.
  FSelectedAction = ATypeIndex;
  if (OnChange) OnChange(this, ATypeIndex);
}

void TSettingsContainerActionListDialogActionTypeContainer::SetSelectedAction(int32_t AValue) {
  if (AValue == FSelectedAction) return;
  FSelectedAction = AValue;
  if (FShowMode == 1 && FComboBox) {
    FComboBox->SetSelectedIntId(AValue);
  } else if (FShowMode == 2) {
    // Only the matching button is checked; the exclusive button group unchecks the previous one.
    for (auto* b : FRadioButtons)
      if (b->property("Tag").toInt() == AValue) SetCheckedSilently(b, true);
  }
}

// Captions are replaced in place by type index, which keeps the controls and the selection. The
// number is only stored: the texts come from SprResString, so the string table must already hold
// the new language when this is called.
void TSettingsContainerActionListDialogActionTypeContainer::SetLanguage(int32_t ALanguage) {
  FLanguage = ALanguage;
  std::string caption;
  if (FComboBox)
    for (int32_t i = 0; i < FComboBox->Count(); ++i) {
      ActionCaption(FComboBox->GetItemIntId(i), caption);
      FComboBox->SetItemCaption(i, caption);
    }
  for (auto* b : FRadioButtons) {
    ActionCaption(b->property("Tag").toInt(), caption);
    b->setText(QString::fromStdString(caption));
  }
}
