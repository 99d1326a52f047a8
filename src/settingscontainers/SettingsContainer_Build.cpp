// Building the settings container's controls from its items.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

#include "SettingsContainer.h"
#include "controls/AdvancedComboBox.h"
#include "controls/AdvancedEdit.h"
#include "controls/AdvancedLineBreakComboBox.h"
#include "controls/AdvancedMemo.h"
#include "controls/AlignmentComboBox.h"
#include "controls/CSVParamComboBox.h"
#include "controls/CheckBoxML.h"
#include "controls/CheckPanel.h"
#include "controls/CodePageComboBox.h"
#include "controls/CollapsiblePanel.h"
#include "controls/ColumnLabel.h"
#include "controls/DateTimeEdit.h"
#include "controls/EditWithButton.h"
#include "controls/ExpandablePanel.h"
#include "controls/FileFormatComboBox.h"
#include "controls/HTMLPanel.h"
#include "controls/IDComboBox.h"
#include "controls/LineBreakComboBox.h"
#include "controls/MultiLabel.h"
#include "controls/NumberComboBox.h"
#include "controls/PaddingButton.h"
#include "controls/RadioButtonML.h"
#include "controls/RawPanel.h"
#include "controls/SizeTypeComboBox.h"
#include "controls/TimeShiftEdit.h"
#include "controls/VirtualListBox.h"
#include "controls/VirtualListView.h"

namespace {

// Turns the container's items into Qt controls, tab by tab and in item order. BuildControls picks
// the parent for an item, either the tab's content or the inside of the panel just before it, and
// BuildItem creates the control its Kind asks for, with input controls wired to
// ControlValueChanged, and stacks it, mostly through Place. Tabs, items and selection lists have
// to be filled beforehand, since the build runs once. FLastPlacedItem and FLastRow carry the
// position of earlier items over to the next one, so the order of the calls matters.
constexpr int32_t RightMargin = 8;

// A parent without a stack layout just gets the control shown. The call of show() is needed
// because Qt leaves a child hidden when it is added to a parent that is already visible.
void StackInto(QWidget* AParent, QWidget* AControl, bool ABefore) {
  if (auto* l = dynamic_cast<TSettingsContainerStackLayout*>(AParent->layout())) l->AddStacked(AControl, ABefore);
  AControl->show();
}

// The content part of a captioned panel takes stacked children.
QWidget* PrepareContentPart(QWidget* APart) {
  if (!APart->layout()) {
    auto* l = new TSettingsContainerStackLayout(APart);
    l->setContentsMargins(0, 3, 0, 0);
  }
  return APart;
}

// An index past the end counts as off, and so does a value other than 1: for {1, 0, 2} index 0
// gives true, while 1, 2 and 5 give false.
bool Flag(const TIntArray& AList, size_t AIndex) { return AIndex < AList.size() && AList[AIndex] == 1; }

// Tag is what event handlers read to find the item of a control. Top starts as the same index, and
// BuildActionListItem raises it for its extra controls.
void SetTagTop(QWidget* AControl, int32_t AIndex) {
  AControl->setProperty("Tag", AIndex);
  AControl->setProperty("Top", AIndex);
}

}  // namespace

// Indented controls move in from the reading side. With FIndent 17 the left and right margins are
// 17 and 8; indented they are 34 and 8, or 17 and 25 in a right-to-left layout.
void TSettingsContainer::Place(QWidget* AControl, int32_t AIndex, bool AGap, bool AIndent, QWidget* AParent) {
  SetTagTop(AControl, AIndex);
  int left = FIndent, right = RightMargin;
  if (AIndent) {
    if (!FRightToLeft)
      left = 2 * FIndent;
    else
      right = FIndent + RightMargin;
  }
  SetBorderSpacing(AControl, left, AGap ? 11 : 3, right, 3);
  if (AControl->parentWidget() != AParent) AControl->setParent(AParent);
  StackInto(AParent, AControl, false);
  // BuildControls uses this to find the last control of a tab and adjust the space below it.
  FLastPlacedItem = AIndex;
}

// Stacks the label before the control, so callers place the control first. The label takes the
// item's GapAbove, which is why captioned kinds pass no gap for the control itself. Plain text
// keeps markup characters in a caption from being interpreted.
QLabel* TSettingsContainer::AddCaptionLabel(int32_t AIndex, QWidget* AParent) {
  auto& item = Items[AIndex];
  auto* label = new QLabel(AParent);
  label->setTextFormat(Qt::PlainText);
  label->setText(QString::fromStdString(item.Caption));
  label->setWordWrap(true);
  SetTagTop(label, AIndex);
  SetBorderSpacing(label, FIndent, item.GapAbove ? 11 : 3, RightMargin, 3);
  AttachWheel(label);
  StackInto(AParent, label, true);
  item.CaptionControl = label;
  return label;
}

// The row ends in a stretch that keeps its content together at the start, so callers insert their
// widgets in front of it, at count() - 1 or at fixed low positions.
TRawPanel* TSettingsContainer::AddRowPanel(int32_t AIndex, QWidget* AParent) {
  auto* row = new TRawPanel(AParent);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addStretch(1);
  SetTagTop(row, AIndex);
  SetBorderSpacing(row, FIndent, 3, RightMargin, 3);
  StackInto(AParent, row, false);
  FLastPlacedItem = AIndex;
  return row;
}

void TSettingsContainer::SetupMemo(QWidget* AMemo, int32_t AIndex) {
  auto* memo = static_cast<TAdvancedMemo*>(AMemo);
  memo->setProperty("Tag", AIndex);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (FontMemoMonospace && !FontMonospaceName.empty()) {
    // Works on a copy of the memo's font, so a size of 0 or less keeps the current size with the
    // new family.
    QFont f = memo->font();
    f.setFamily(QString::fromStdString(FontMonospaceName));
    if (FontMonospaceSize > 0) f.setPointSize(FontMonospaceSize);
    memo->setFont(f);
  }
}

// Finds the control through item.Control, so BuildItem stores it there before it calls this. A
// ListIndex out of range leaves the box emptied rather than with old entries.
void TSettingsContainer::FillSelectionListControl(int32_t AIndex) {
  if (!ValidItem(AIndex)) return;
  const auto& item = Items[AIndex];
  const bool validList = item.ListIndex >= 0 && item.ListIndex < static_cast<int32_t>(SelectionLists.size());
  if (auto* box = dynamic_cast<TIDComboBox*>(item.Control); box && (item.Kind == 17 || item.Kind == 18)) {
    box->BeginUpdate();
    box->Clear();
    if (validList)
      for (const auto& e : SelectionLists[item.ListIndex]) {
        if (e.CaptionTextNumber >= 0)
          box->AddItemTextNumber(e.CaptionTextNumber, e.StrID, e.IntID);
        else
          box->AddItem(e.Caption, e.StrID, e.IntID);
      }
    box->EndUpdate();
    // While the controls are still being built, neither the hook nor the sorting runs. Later the
    // hook takes precedence; without it, bit 0 of OptionNumber turns sorting off, so 2 sorts and 3
    // does not.
    if (FBuilt) {
      if (SelectionListHook)
        SelectionListHook(AIndex);
      else if ((item.OptionNumber & 1) == 0)
        box->SetSorted(true);
    }
  } else if (auto* combo = dynamic_cast<TAdvancedComboBox*>(item.Control); combo && item.Kind == 19) {
    combo->ClearItems();
    if (validList)
      for (const auto& e : SelectionLists[item.ListIndex]) combo->AddItem(e.Caption);
  }
}

void TSettingsContainer::BuildControls() {
  if (FBuilt) return;
  // The indent follows the font: a "ww" 20 pixels wide gives 18, and a result that is not positive
  // falls back to 17.
  const int ww = fontMetrics().horizontalAdvance(QStringLiteral("ww")) - 2;
  FIndent = ww > 0 ? ww : 17;
  FRightToLeft = layoutDirection() == Qt::RightToLeft;
  FLastPlacedItem = -1;
  FLastRow = nullptr;
  int32_t lastParentMode = 0;
  for (TSettingsContainerTab* tab : Tabs) {
    if (!tab->ContentControl) CreateTabControls(*tab);
    QWidget* parent = tab->ContentControl;
    // At the start of a tab this reaches back to the last item placed in the tab before and sets
    // the space below it. A memo's Control is the memo itself, so there the panel around it is
    // adjusted.
    if (FLastPlacedItem >= 0) {
      const auto& last = Items[FLastPlacedItem];
      if (last.Kind == sccMemo || last.Kind == sccMemoCaption) {
        if (last.Control && last.Control->parentWidget()) {
          QWidget* panel = last.Control->parentWidget();
          SetBorderSpacing(panel, BorderSpacing(panel, "SpacingLeft"), BorderSpacing(panel, "SpacingTop"),
                           BorderSpacing(panel, "SpacingRight"), 4);
        }
      } else if (last.Control) {
        SetBorderSpacing(last.Control, BorderSpacing(last.Control, "SpacingLeft"),
                         BorderSpacing(last.Control, "SpacingTop"), BorderSpacing(last.Control, "SpacingRight"), 6);
      }
    }
    for (int32_t i = 0; i < ItemCount(); ++i) {
      auto& item = Items[i];
      if (item.TabIndex != tab->Index || !item.Shown) continue;
      // The parent changes just when ParentMode does. If item 4 is a check panel and items 5 and 6
      // have mode 1, item 5 switches to the panel's content and item 6 stays there; item 7 with
      // mode 0 returns to the tab. Modes 1 and 2 need the matching panel directly before the first
      // such item, otherwise the parent stays as it was.
      if (item.ParentMode != lastParentMode) {
        if (item.ParentMode == 0) {
          parent = tab->ContentControl;
        } else if (item.ParentMode == 1 && i > 0 && Items[i - 1].Kind == sccCheckPanel) {
          if (auto* p = dynamic_cast<TCheckPanel*>(Items[i - 1].Control)) parent = PrepareContentPart(p->GetTab());
        } else if (item.ParentMode == 2 && i > 0 && Items[i - 1].Kind == sccCollapsiblePanel) {
          if (auto* p = dynamic_cast<TCollapsiblePanel*>(Items[i - 1].Control))
            parent = PrepareContentPart(p->GetTab());
        }
      }
      // Null means the item has no control of its own, and item.Control then keeps its value.
      if (QWidget* w = BuildItem(i, parent)) item.Control = w;
      lastParentMode = item.ParentMode;
    }
  }
  // Blocks a second build and lets later calls of FillSelectionListControl use the hook or the
  // sorting. The choosers are filled after the loop because their controls exist by then.
  FBuilt = true;
  if (!ActionLists.empty()) FillActionListChoosers();
  UpdateControls();
}

// Returns the control that holds the item's value, which is not always the outermost widget: a
// memo is returned without its panel, and an edit or button without its row. An unknown kind gives
// null.
QWidget* TSettingsContainer::BuildItem(int32_t AIndex, QWidget* AParent) {
  auto& item = Items[AIndex];
  const bool gap = item.GapAbove;
  const bool indent = item.Indented;
  auto change = [this](QObject* Sender) { ControlValueChanged(Sender); };
  const QString caption = QString::fromStdString(item.Caption);

  auto editWithChange = [&]() {
    auto* edit = new TAdvancedEdit(AParent);
    QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit] { ControlValueChanged(edit); });
    return edit;
  };

  switch (item.Kind) {
    case 0:
    case 1: {
      auto* label = new QLabel(AParent);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setText(caption);
      Place(label, AIndex, gap, false, AParent);
      AttachWheel(label);
      return label;
    }
    case 2: {
      auto* label = new TColumnLabel(AParent);
      label->SetCaption(item.Caption);
      Place(label, AIndex, gap, false, AParent);
      AttachWheel(label);
      return label;
    }
    case 3: {
      auto* panel = new THTMLPanel(AParent);
      panel->LinkColor = ColorLinks;
      panel->AutoCreateLineBreaks = true;
      panel->AutoCreateLinks = true;
      panel->URLAppendix = URLAppendix;
      panel->URLAppendixForURLPart = URLAppendixForURLPart;
      panel->SetAutoSize(true);
      panel->SetHTML(item.Caption);
      panel->OnLinkClick = [this](QObject* Sender, int32_t ALinkID) { LinkClick(Sender, ALinkID); };
      Place(panel, AIndex, gap, false, AParent);
      AttachWheel(panel);
      return panel;
    }
    case sccCheckPanel: {
      auto* panel = new TCheckPanel(AParent);
      panel->SetOpen(false);
      panel->SetCaption(item.Caption);
      panel->OnChange = change;
      // Gives the content part its layout now, so that following items with ParentMode 1 can be
      // stacked inside.
      PrepareContentPart(panel->GetTab());
      Place(panel, AIndex, gap, false, AParent);
      AttachWheel(panel);
      return panel;
    }
    case sccCollapsiblePanel: {
      auto* panel = new TCollapsiblePanel(AParent);
      panel->SetOpen(false);
      panel->SetCaptionBold(false);
      panel->SetAutoSize(true);
      panel->SetCaption(item.Caption);
      PrepareContentPart(panel->GetTab());
      Place(panel, AIndex, gap, false, AParent);
      AttachWheel(panel);
      return panel;
    }
    case 6: {
      auto* edit = editWithChange();
      Place(edit, AIndex, gap, indent, AParent);
      AttachWheel(edit);
      return edit;
    }
    case 7: {
      auto* edit = editWithChange();
      Place(edit, AIndex, false, false, AParent);
      AttachWheel(edit);
      AddCaptionLabel(AIndex, AParent);
      return edit;
    }
    case 8: {
      auto* row = AddRowPanel(AIndex, AParent);
      SetBorderSpacing(row, FIndent, gap ? 11 : 3, RightMargin, 3);
      auto* edit = new TAdvancedEdit(row);
      QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit] { ControlValueChanged(edit); });
      edit->setProperty("Tag", AIndex);
      edit->setFixedWidth(50);
      auto* label = new QLabel(row);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
      label->setText(caption);
      label->setProperty("Tag", AIndex);
      for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(label)}) {
        SetBorderSpacing(w, 0, gap ? 11 : 3, RightMargin, 3);
        AttachWheel(w);
      }
      // The stretch from AddRowPanel moves behind the inserted parts, which leaves edit, 4 pixels
      // of space, label, stretch.
      auto* l = static_cast<QHBoxLayout*>(row->layout());
      l->insertWidget(0, edit);
      l->insertSpacing(1, 4);
      l->insertWidget(2, label, 1);
      AttachWheel(row);
      item.CaptionControl = label;
      return edit;
    }
    case 9: {
      auto* edit = editWithChange();
      Place(edit, AIndex, false, false, AParent);
      AttachWheel(edit);
      // AddCaptionLabel makes a plain QLabel, so its steps are repeated here for the multi-part
      // label: tag, spacing, stacking before the edit, and CaptionControl.
      auto* label = new TMultiLabel(AParent);
      label->SetCaptionLeft(item.Caption);
      label->SetCaptionCenter("");
      label->SetCaptionRight("");
      label->SetWordWrapLeft(mwtDotsRightAndHideOthers);
      SetTagTop(label, AIndex);
      SetBorderSpacing(label, FIndent, gap ? 11 : 3, RightMargin, 3);
      AttachWheel(label);
      StackInto(AParent, label, true);
      item.CaptionControl = label;
      return edit;
    }
    case sccButton: {
      auto* button = new TPaddingButton(caption, AParent);
      button->setProperty("Tag", AIndex);
      button->setProperty("SpacingBottom", 2);
      QObject::connect(button, &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
      AttachWheel(button);
      auto* l = FLastRow ? static_cast<QHBoxLayout*>(FLastRow->layout()) : nullptr;
      // Button items that follow one another share a row. New parts go in front of the final
      // stretch: [A, stretch] becomes [A, space, stretch] and then [A, space, B, stretch], which
      // is why count() is read anew for each insertion.
      if (AIndex > 0 && Items[AIndex - 1].Kind == sccButton && FLastRow && l) {
        button->setParent(FLastRow);
        button->setProperty("SpacingLeft", 4);
        l->insertSpacing(l->count() - 1, 4);
        l->insertWidget(l->count() - 1, button);
        SetBorderSpacing(FLastRow, BorderSpacing(FLastRow, "SpacingLeft"), 4, BorderSpacing(FLastRow, "SpacingRight"),
                         BorderSpacing(FLastRow, "SpacingBottom"));
        FLastPlacedItem = AIndex;
      } else {
        FLastRow = AddRowPanel(AIndex, AParent);
        SetBorderSpacing(FLastRow, FIndent, gap ? 11 : 3, RightMargin, 3);
        AttachWheel(FLastRow);
        button->setParent(FLastRow);
        auto* rl = static_cast<QHBoxLayout*>(FLastRow->layout());
        rl->insertWidget(rl->count() - 1, button);
      }
      button->show();
      return button;
    }
    case sccMemo:
    case sccMemoCaption: {
      auto* panel = new TExpandablePanel(AParent);
      // The first entry of CurrentList is the height, 100 when the list is empty. The minimum
      // below is half of it but at least 35: a height of 100 gives 50, and 60 gives 35.
      const int32_t h = item.CurrentList.empty() ? 100 : item.CurrentList[0];
      panel->setProperty("KeepHeight", true);
      panel->installEventFilter(this);
      panel->resize(panel->width(), h);
      panel->ShowButtonPlus = true;
      panel->ResizeAreaBottom = 11;
      panel->setMinimumHeight(std::max(h / 2, 35));
      panel->OnButtonPlusClick = [this](QObject* Sender) { MemoPlusButtonClick(Sender); };
      auto* pl = new QVBoxLayout(panel);
      pl->setContentsMargins(0, 0, 0, 11);
      auto* memo = new TAdvancedMemo(panel);
      SetupMemo(memo, AIndex);
      SetBorderSpacing(memo, 0, 0, 0, 11);
      pl->addWidget(memo);
      QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { ControlValueChanged(memo); });
      const bool withCaption = item.Kind == sccMemoCaption;
      Place(panel, AIndex, withCaption ? false : gap, false, AParent);
      // Place has just set 3 below the panel, so the 0 has to be written after it.
      SetBorderSpacing(panel, BorderSpacing(panel, "SpacingLeft"), BorderSpacing(panel, "SpacingTop"),
                       BorderSpacing(panel, "SpacingRight"), 0);
      if (withCaption) AddCaptionLabel(AIndex, AParent);
      return memo;
    }
    case 13: {
      auto* box = new TCheckBoxML(AParent);
      box->setText(caption);
      QObject::connect(box, &QCheckBox::toggled, this, [this, box] { ControlValueChanged(box); });
      Place(box, AIndex, gap, false, AParent);
      AttachWheel(box);
      return box;
    }
    case 14:
    case sccRadioGroupButton: {
      auto* radio = new TRadioButtonML(AParent);
      radio->setText(caption);
      // Qt emits toggled for the button switched off as well as for the one switched on, so one
      // choice among exclusive buttons reaches ControlValueChanged twice.
      QObject::connect(radio, &QRadioButton::toggled, this, [this, radio] { ControlValueChanged(radio); });
      Place(radio, AIndex, gap, false, AParent);
      AttachWheel(radio);
      return radio;
    }
    // The group itself is at most a caption, shown when it has a text number; its buttons are
    // items of their own. Null is returned because there is no control to hold a value.
    case sccRadioGroup: {
      if (item.CaptionTextNumber >= 0) {
        QLabel* label = AddCaptionLabel(AIndex, AParent);
        SetBorderSpacing(label, FIndent, gap ? 11 : 3, RightMargin, 3);
      }
      return nullptr;
    }
    case 17:
    case 18: {
      auto* box = new TIDComboBox(AParent);
      box->SetDropDownCount(26);
      box->SetAllowEditing(item.AllowEditing);
      box->OnChange = change;
      // Stored early because FillSelectionListControl looks the box up through the item.
      item.Control = box;
      FillSelectionListControl(AIndex);
      Place(box, AIndex, item.Kind == 17 ? gap : false, indent, AParent);
      if (item.Kind == 18) AddCaptionLabel(AIndex, AParent);
      return box;
    }
    case 19: {
      auto* box = new TAdvancedComboBox(AParent);
      box->SetDropDownCount(15);
      box->OnChange = change;
      item.Control = box;
      FillSelectionListControl(AIndex);
      Place(box, AIndex, false, false, AParent);
      AddCaptionLabel(AIndex, AParent);
      return box;
    }
    case 20:
    case 21: {
      auto* box = new TNumberComboBox(AParent);
      // The list holds minimum, maximum and interval in this order. A shorter one leaves the rest
      // at the combo box's own settings, so {1, 50} sets no interval.
      const auto& l = item.CurrentList;
      if (l.size() > 0) box->SetValueMin(l[0]);
      if (l.size() > 1) box->SetValueMax(l[1]);
      if (l.size() > 2) box->SetValueInterval(l[2]);
      box->SetAllowEditing(item.AllowEditing);
      box->OnChange = change;
      Place(box, AIndex, false, indent, AParent);
      if (item.Kind == 21) AddCaptionLabel(AIndex, AParent);
      return box;
    }
    case 22:
    case 23: {
      auto* box = new TFileFormatComboBox(AParent);
      // A number outside 0 to 6 is pulled to the nearer end: -1 becomes 0 and 9 becomes 6.
      box->SetProfileByIndex(std::clamp(item.OptionNumber, 0, 6));
      box->OnChange = change;
      Place(box, AIndex, false, false, AParent);
      if (item.Kind == 23) AddCaptionLabel(AIndex, AParent);
      return box;
    }
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29: {
      QWidget* w = nullptr;
      // For kinds 26 to 29 the list is a row of switches passed to SetShowItems, read with Flag so
      // that a short list turns the remaining ones off.
      const auto& l = item.CurrentList;
      switch (item.Kind) {
        case 24: {
          auto* b = new TAlignmentComboBox(AParent);
          b->OnChange = change;
          w = b;
          break;
        }
        case 25: {
          auto* b = new TSizeTypeComboBox(AParent);
          b->OnChange = change;
          w = b;
          break;
        }
        case 26: {
          auto* b = new TCodePageComboBox(AParent);
          b->SetShowItems(Flag(l, 0), Flag(l, 1));
          // The default is set before OnChange is attached, here and in kinds 27 to 29, so that it
          // does not reach ControlValueChanged like a choice of the user.
          b->SetCodePage(item.DefaultValue);
          b->OnChange = change;
          w = b;
          break;
        }
        case 27: {
          auto* b = new TLineBreakComboBox(AParent);
          b->SetShowItems(Flag(l, 0), Flag(l, 1), Flag(l, 2), Flag(l, 3));
          b->SetLineBreak(item.DefaultValue);
          b->OnChange = change;
          w = b;
          break;
        }
        case 28: {
          auto* b = new TAdvancedLineBreakComboBox(AParent);
          b->SetShowItems(Flag(l, 0), Flag(l, 1), Flag(l, 2), Flag(l, 3), Flag(l, 4), Flag(l, 5), Flag(l, 6),
                          Flag(l, 7), Flag(l, 8), Flag(l, 9), Flag(l, 10), Flag(l, 11));
          b->SetSelectedStrId(item.DefaultText);
          b->OnChange = change;
          w = b;
          break;
        }
        default: {
          auto* b = new TCSVParamComboBox(AParent);
          b->SetShowItems(Flag(l, 0), Flag(l, 1), Flag(l, 2), Flag(l, 3), Flag(l, 4), Flag(l, 5), Flag(l, 6),
                          Flag(l, 7), Flag(l, 8), Flag(l, 9), Flag(l, 10));
          b->SetSelectedStrId(item.DefaultText);
          b->OnChange = change;
          w = b;
          break;
        }
      }
      Place(w, AIndex, false, false, AParent);
      AddCaptionLabel(AIndex, AParent);
      return w;
    }
    case 30:
    case 31: {
      auto* edit = new TDateTimeEdit(AParent);
      edit->OnChange = change;
      // Kind 30 stands alone and carries the gap itself; in kind 31 the caption label above takes
      // it.
      Place(edit, AIndex, item.Kind == 30 ? gap : false, indent, AParent);
      AttachWheel(edit);
      if (item.Kind == 31) AddCaptionLabel(AIndex, AParent);
      return edit;
    }
    case 32:
    case 33: {
      auto* edit = new TTimeShiftEdit(AParent);
      edit->SetBiDiModeReverseFlip(true);
      edit->OnChange = change;
      Place(edit, AIndex, item.Kind == 32 ? gap : false, indent, AParent);
      AttachWheel(edit);
      if (item.Kind == 33) AddCaptionLabel(AIndex, AParent);
      return edit;
    }
    case 34: {
      auto* edit = new TEditWithButton(AParent);
      edit->SetBiDiModeReverseFlip(true);
      edit->OnChange = change;
      Place(edit, AIndex, false, false, AParent);
      AttachWheel(edit);
      AddCaptionLabel(AIndex, AParent);
      return edit;
    }
    case sccListView: {
      auto* view = new TVirtualListView(AParent);
      // One column is added per member, with data indexes from 0: three members give 0, 1 and 2.
      int32_t dataIndex = 0;
      for (size_t m = 0; m < item.MemberList.size(); ++m)
        view->AddColumn(vlvColCustomStr, dataIndex++, "Col", 100);
      Place(view, AIndex, gap, false, AParent);
      return view;
    }
    case sccListViewButtons: {
      auto* row = AddRowPanel(AIndex, AParent);
      auto* l = static_cast<QHBoxLayout*>(row->layout());
      l->setContentsMargins(0, 0, 0, 5);
      for (int n = 1; n <= 4; ++n) {
        auto* button = new TPaddingButton(QStringLiteral("Button%1").arg(n), row);
        // Here Tag is the number of the button, 1 to 4, and the row around it carries the item
        // index.
        button->setProperty("Tag", n);
        QObject::connect(button, &QPushButton::clicked, this, [this, button] { ListViewButtonClick(button); });
        l->insertWidget(l->count() - 1, button);
        l->insertSpacing(l->count() - 1, 4);
      }
      return row;
    }
    case sccListBox:
    case sccListBoxCaption: {
      auto* box = new TVirtualListBox(AParent);
      for (int32_t m : item.MemberList) {
        // Members that are no valid item are passed over. An entry is added with the member's item
        // index, so it can be traced back to its item after the user has rearranged the box.
        if (!ValidItem(m)) continue;
        box->AddItem(Items[m].Caption, m, "", true, Items[m].CaptionTextNumber);
      }
      box->OnRearrangingDone = [this](QObject* Sender) { ListBoxRearranged(Sender); };
      Place(box, AIndex, gap, false, AParent);
      return box;
    }
    // BuildActionListItem stacks its controls and sets item.Control itself, so no Place call is
    // needed here.
    case sccActionList: return BuildActionListItem(AIndex, AParent);
    default: return nullptr;
  }
}
