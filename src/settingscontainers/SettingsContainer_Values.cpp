// Reading the settings container's controls into item values and pushing values back.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "SettingsContainer.h"
#include "controls/AdvancedComboBox.h"
#include "controls/AdvancedLineBreakComboBox.h"
#include "controls/AdvancedMemo.h"
#include "controls/AlignmentComboBox.h"
#include "controls/CSVParamComboBox.h"
#include "controls/CheckBoxML.h"
#include "controls/CheckPanel.h"
#include "controls/CodePageComboBox.h"
#include "controls/DateTimeEdit.h"
#include "controls/EditWithButton.h"
#include "controls/ExpandablePanel.h"
#include "controls/FileFormatComboBox.h"
#include "controls/IDComboBox.h"
#include "controls/LineBreakComboBox.h"
#include "controls/NumberComboBox.h"
#include "controls/RadioButtonML.h"
#include "controls/SizeTypeComboBox.h"
#include "controls/TimeShiftEdit.h"
#include "controls/VirtualListBox.h"

namespace {

// The text is trimmed first; when it does not convert, ADefault is returned and not the 0 that v
// starts with.
int32_t EditValue(const std::string& AText, int32_t ADefault) {
  int32_t v = 0;
  return TryStrToInt(TrimStr(AText), v) ? v : ADefault;
}

// QLineEdit::setText moves the cursor to the end and drops the selection and undo history, so an
// unchanged text is not set again.
template <class T>
void SetTextIfDiffers(T* AControl, const std::string& AText) {
  if (AControl->text().toStdString() != AText) AControl->setText(QString::fromStdString(AText));
}

}  // namespace

// The item kind picks the control class to read from; Text is filled, plus Int or Double where the
// case sets it. An invalid index, an unlisted kind or a control of another class leaves the value
// as constructed, without an error. A kind handled here and in PushItemValue must name a fitting
// class in both places.
TSettingsContainerValue TSettingsContainer::ReadControlValue(int32_t AIndex, QObject* AControl) const {
  TSettingsContainerValue v;
  if (!ValidItem(AIndex)) return v;
  const auto& item = Items[AIndex];
  switch (item.Kind) {
    case sccCheckPanel:
      if (auto* c = dynamic_cast<TCheckPanel*>(AControl)) {
        v.Text = c->Checked() ? "1" : "0";
        v.Int = c->Checked() ? 1 : 0;
      }
      break;
    case 6:
    case 7:
    case 8:
    case 9:
      if (auto* c = dynamic_cast<QLineEdit*>(AControl)) {
        v.Text = c->text().toStdString();
        // An edit without a number still yields its raw text, while Int falls back to the item's
        // DefaultValue: with a default of 5, "abc" gives Text "abc" and Int 5.
        v.Int = EditValue(v.Text, item.DefaultValue);
      }
      break;
    case sccMemo:
    case sccMemoCaption:
      if (auto* c = dynamic_cast<TAdvancedMemo*>(AControl)) {
        v.Text = c->Text();
        v.Int = EditValue(v.Text, item.DefaultValue);
      }
      break;
    case 13:
      if (auto* c = dynamic_cast<QCheckBox*>(AControl)) {
        v.Text = c->isChecked() ? "1" : "0";
        v.Int = c->isChecked() ? 1 : 0;
      }
      break;
    case 14:
    case sccRadioGroupButton:
      // An unchecked radio button leaves the value as constructed instead of storing "0";
      // ControlValueChanged drops that case before anything is taken over.
      if (auto* c = dynamic_cast<QRadioButton*>(AControl); c && c->isChecked()) {
        v.Text = "1";
        v.Int = 1;
      }
      break;
    case 17:
    case 18:
    case sccActionList:
      if (auto* c = dynamic_cast<TIDComboBox*>(AControl)) {
        v.Text = c->SelectedStrId();
        v.Int = c->SelectedIntId();
      }
      break;
    case 19:
      if (auto* c = dynamic_cast<TAdvancedComboBox*>(AControl)) v.Text = c->Text();
      break;
    case 20:
    case 21:
      if (auto* c = dynamic_cast<TNumberComboBox*>(AControl)) {
        v.Text = c->ValueAsString();
        v.Int = c->Value();
      }
      break;
    case 22:
    case 23:
      if (auto* c = dynamic_cast<TFileFormatComboBox*>(AControl)) v.Text = c->Extension();
      break;
    case 24:
      if (auto* c = dynamic_cast<TAlignmentComboBox*>(AControl)) {
        v.Text = c->AlignmentAsText();
        v.Int = c->Alignment();
      }
      break;
    case 25:
      if (auto* c = dynamic_cast<TSizeTypeComboBox*>(AControl)) {
        v.Text = c->SizeTypeAsString();
        v.Int = c->SizeType();
      }
      break;
    case 26:
      if (auto* c = dynamic_cast<TCodePageComboBox*>(AControl)) {
        v.Text = c->CodePageAsStrId();
        v.Int = c->CodePage();
      }
      break;
    case 27:
      if (auto* c = dynamic_cast<TLineBreakComboBox*>(AControl)) {
        v.Text = c->LineBreakAsIsoString();
        v.Int = c->LineBreak();
      }
      break;
    case 28:
    case 29:
      if (auto* c = dynamic_cast<TIDComboBoxWithEdit*>(AControl)) v.Text = c->SelectedStrId();
      break;
    case 30:
    case 31:
      if (auto* c = dynamic_cast<TDateTimeEdit*>(AControl)) {
        v.Text = c->DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator();
        v.Double = c->DateTime();
      }
      break;
    case 32:
    case 33:
      if (auto* c = dynamic_cast<TTimeShiftEdit*>(AControl)) v.Text = c->Value();
      break;
    case 34:
      if (auto* c = dynamic_cast<TEditWithButton*>(AControl)) v.Text = c->Value();
      break;
    default: break;
  }
  return v;
}

void TSettingsContainer::ControlValueChanged(QObject* Sender) {
  // UpdateControls sets FLoading while it writes to the controls, so signals raised by those
  // writes end here and do not count as edits.
  if (!Sender || FLoading) return;
  const int32_t i = SenderItem(Sender);
  if (i < 0) return;
  auto& item = Items[i];
  // Set before the radio check below, so a radio button that was just switched off is marked as
  // changed too, although its value is not taken.
  item.Changed = true;
  TSettingsContainerValue v = ReadControlValue(i, Sender);
  // When both the button going off and the one going on report, only the checked one may pass; the
  // other would hand on an empty value.
  if (item.Kind == 14 || item.Kind == sccRadioGroupButton) {
    auto* radio = dynamic_cast<QRadioButton*>(Sender);
    if (!radio || !radio->isChecked()) return;
  }
  // The hook gets the new selection before TakeControlValue is called with it, so a hook that
  // looks at the item still finds the former value there.
  if (item.Kind == sccActionList && ActionListHook) ActionListHook(i, v.Int, v.Text);
  TakeControlValue(i, v);
}

// The box reports its complete order, which goes to ListBoxOrderChanged directly; ReadControlValue
// has no case for list boxes.
void TSettingsContainer::ListBoxRearranged(QObject* Sender) {
  const int32_t i = SenderItem(Sender);
  auto* box = dynamic_cast<TVirtualListBox*>(Sender);
  if (i < 0 || !box) return;
  TIntArray order;
  box->GetItemOrder(order);
  ListBoxOrderChanged(i, order);
}

// Writes the item's current value into its control, choosing the class by Kind. AIndex is not
// checked, so the caller must pass a valid one. A control that is null or of another class is
// skipped, since dynamic_cast then gives null.
void TSettingsContainer::PushItemValue(int32_t AIndex) {
  auto& item = Items[AIndex];
  QWidget* w = item.Control;
  switch (item.Kind) {
    case sccCheckPanel:
      // Exactly 1 counts as checked; a CurrentValue of 2 or -1 clears the panel. The check box and
      // radio button cases below follow the same rule.
      if (auto* c = dynamic_cast<TCheckPanel*>(w)) c->SetChecked(item.CurrentValue == 1);
      break;
    case 6:
    case 7:
    case 8:
    case 9:
      if (auto* c = dynamic_cast<QLineEdit*>(w)) SetTextIfDiffers(c, item.CurrentText);
      break;
    case sccMemo:
    case sccMemoCaption:
      if (auto* c = dynamic_cast<TAdvancedMemo*>(w); c && c->Text() != item.CurrentText) c->SetText(item.CurrentText);
      break;
    case 19:
      if (auto* c = dynamic_cast<TAdvancedComboBox*>(w)) c->SetText(item.CurrentText);
      break;
    case 13:
      if (auto* c = dynamic_cast<QCheckBox*>(w)) c->setChecked(item.CurrentValue == 1);
      break;
    case 14:
      if (auto* c = dynamic_cast<QRadioButton*>(w)) c->setChecked(item.CurrentValue == 1);
      break;
    // The group is shown through its members: the first one whose OptionValue equals CurrentValue
    // is switched on. Without a match no button is touched, so the choice on screen stays as it
    // was.
    case sccRadioGroup:
      for (int32_t m : item.MemberList)
        if (ValidItem(m) && Items[m].OptionValue == item.CurrentValue) {
          if (auto* c = dynamic_cast<QRadioButton*>(Items[m].Control)) c->setChecked(true);
          break;
        }
      break;
    case 17:
    case 18:
    case sccActionList:
      if (auto* c = dynamic_cast<TIDComboBox*>(w)) {
        c->SetSelectedStrId(item.CurrentText);
        // The text id does the selecting; the integer id is then read back, so CurrentValue fits
        // the entry the combo box ended up with.
        item.CurrentValue = c->SelectedIntId();
      }
      if (item.Kind == sccActionList && ActionListHook) {
        ActionListHook(AIndex, item.CurrentValue, item.CurrentText);
        // PendingHeight is looked at after the hook has run, so a height set during that call is
        // applied at once.
        const int32_t wr = ActionListOfItem(AIndex);
        if (wr >= 0 && ActionLists[wr].PendingHeight > 0) {
          auto& rec = ActionLists[wr];
          if (rec.EditorPanel) rec.EditorPanel->resize(rec.EditorPanel->width(), rec.PendingHeight);
          rec.PanelHeight = rec.PendingHeight;
          // Zeroing the height makes it apply once; later pushes leave PanelHeight alone until
          // another one is pending.
          rec.PendingHeight = 0;
          // The parent's layout may hold measurements from before the resize, so it is told to
          // drop them.
          if (rec.EditorPanel && rec.EditorPanel->parentWidget() && rec.EditorPanel->parentWidget()->layout())
            rec.EditorPanel->parentWidget()->layout()->invalidate();
        }
      }
      break;
    case 20:
    case 21:
      if (auto* c = dynamic_cast<TNumberComboBox*>(w)) c->SetValue(item.CurrentValue);
      break;
    case 22:
    case 23:
      if (auto* c = dynamic_cast<TFileFormatComboBox*>(w)) c->SetExtension(item.CurrentText);
      break;
    case 24:
      if (auto* c = dynamic_cast<TAlignmentComboBox*>(w)) c->SetAlignmentAsText(item.CurrentText);
      break;
    case 25:
      if (auto* c = dynamic_cast<TSizeTypeComboBox*>(w)) c->SetSizeTypeAsString(item.CurrentText);
      break;
    case 26:
      if (auto* c = dynamic_cast<TCodePageComboBox*>(w)) c->SetCodePage(item.CurrentValue);
      break;
    case 27:
      if (auto* c = dynamic_cast<TLineBreakComboBox*>(w)) c->SetLineBreak(item.CurrentValue);
      break;
    case 28:
    case 29:
      if (auto* c = dynamic_cast<TIDComboBoxWithEdit*>(w)) c->SetSelectedStrId(item.CurrentText);
      break;
    case 30:
    case 31:
      if (auto* c = dynamic_cast<TDateTimeEdit*>(w)) c->SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(item.CurrentText);
      break;
    case 32:
    case 33:
      if (auto* c = dynamic_cast<TTimeShiftEdit*>(w)) c->SetValue(item.CurrentText);
      break;
    case 34:
      if (auto* c = dynamic_cast<TEditWithButton*>(w)) c->SetValue(item.CurrentText);
      break;
    case sccListBox:
    case sccListBoxCaption:
      if (auto* c = dynamic_cast<TVirtualListBox*>(w)) {
        // A local copy is passed, so CurrentList stays untouched whatever SetItemOrder does with
        // its argument.
        TIntArray order = item.CurrentList;
        c->SetItemOrder(order);
      }
      break;
    default: break;
  }
}

// Does nothing until the controls are built. FLoading must cover the whole loop, and it is a plain
// flag and not a counter, so calls must not nest: the inner one would clear it for the outer one.
// Items that are not shown get no push.
void TSettingsContainer::UpdateControls() {
  if (!FBuilt) return;
  FLoading = true;
  for (int32_t i = 0; i < ItemCount(); ++i)
    if (Items[i].Shown) PushItemValue(i);
  FLoading = false;
  UpdateGroupCaptions();
}
