// The configuration panel of one action: its inputs, loading an action into
// them, checking them and writing the action as list cells or as a line.
#include "SettingsContainerActionListDialogsSpr.h"

#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>

#include "controls/AdvancedEdit.h"
#include "controls/AdvancedMemo.h"
#include "controls/CheckBoxML.h"
#include "controls/IDComboBox.h"
#include "controls/RawPanel.h"
#include "controls/ZelControlHelpers.h"
#include "framework/QNLProgObj.h"
#include "lang/SprResGlobal.h"

namespace {

// Indexed by option bit: box i stands for bit 1 << i of a type's Options. BuildControls reads one
// name for each entry of FOptionBoxes, so the two arrays have to stay the same length and in the
// same order.
constexpr const char* kOptionBoxNames[6] = {"cb_case",    "cb_regex",   "cb_matchall",
                                             "cb_repeat",  "cb_include", "cb_exclude"};
// Separates the options a user can tick from the higher bits of Options, which describe the type
// itself, such as which scope check boxes it offers. It has to cover exactly the bits that have a
// check box.
constexpr int32_t kUserOptionMask = 0x3F;  // option bits 0 to 5

// UI texts.
constexpr int32_t kTextError = 8;
constexpr int32_t kTextFillOutFields = 109;
constexpr int32_t kTextOptions = 27;
constexpr int32_t kTextMatchCase = 112;
constexpr int32_t kTextRegex = 115;
constexpr int32_t kTextMatchAll = 118;
constexpr int32_t kTextRepeat = 34;
constexpr int32_t kTextInclude = 548;

bool HasOption(const TActionListActionTypeRecord& AType, TActionListOptionType AOption) {
  return (AType.Options & ActionListOptionBit(AOption)) != 0;
}
// Scope kinds 1 and 2 take one text, kinds 3 and 4 take two joined by a colon. A kind outside both
// pairs has no scope input, and GetAction works out the scope text for it.
bool OnePartScope(int32_t AKind) { return AKind == 1 || AKind == 2; }
bool TwoPartScope(int32_t AKind) { return AKind == 3 || AKind == 4; }

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* NewBoldLabel(QWidget* AParent, const QString& ACaption, const QString& AName) {
  auto* label = new QLabel(ACaption, AParent);
  label->setObjectName(AName);
  // QWidget::font() gives read-only access, so the font is copied, changed and set back.
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

// Hands the new layout back through ALayout, overwriting what the caller's pointer held.
// BuildControls therefore keeps separate pointers for the outer section and the nested part.
TRawPanel* NewSection(QWidget* AParent, const QString& AName, QVBoxLayout*& ALayout) {
  auto* panel = new TRawPanel(AParent);
  panel->setObjectName(AName);
  ALayout = new QVBoxLayout(panel);
  ALayout->setContentsMargins(0, 0, 0, 0);
  ALayout->setSpacing(3);
  return panel;
}

// "SELECTED", "ALL" or the text of one scope part.
void SplitTwoPartScope(std::string AScope, std::string& APart1, std::string& APart2) {
  // Brings short forms to two parts before splitting: "ALL" becomes "ALL" and "ALL", while "abc"
  // becomes "abc" and "ALL". GetAction does the reverse for two equal keywords.
  if (AScope == "ALL")
    AScope = "ALL:ALL";
  else if (AScope == "SELECTED")
    AScope = "SELECTED:SELECTED";
  else if (AScope.find(':') == std::string::npos)
    AScope += ":ALL";
  // A colon is certain to be found here, because the cases above add one where it was absent. The
  // split is at the first one, so "a:b:c" gives "a" and "b:c".
  const size_t colon = AScope.find(':');
  APart1 = AScope.substr(0, colon);
  APart2 = AScope.substr(colon + 1);
}

}  // namespace

TSettingsContainerActionListDialogActionConfigContainer::
    TSettingsContainerActionListDialogActionConfigContainer(QWidget* AParent, int32_t ATop,
                                                            int32_t ALeftSpacing,
                                                            int32_t ARightSpacing)
    : QWidget(AParent) {
  // The layout has to exist before BuildControls runs, since that adds the three sections to it.
  FLayout = new QVBoxLayout(this);
  FLayout->setContentsMargins(ALeftSpacing, 0, ARightSpacing, 0);
  FLayout->setSpacing(8);
  BuildControls();
  PlaceTopAligned(AParent, this, ATop);
}

// Creates the full set of inputs once, for any type. Changing the type later just shows, hides,
// fills and relabels these widgets, so the pointers in FParam, FScope and FOptionBoxes stay the
// same. Each widget gets a parent, and Qt deletes it along with that parent.
void TSettingsContainerActionListDialogActionConfigContainer::BuildControls() {
  QVBoxLayout* sectionLayout = nullptr;
  QVBoxLayout* partLayout = nullptr;

  FParamsSection = NewSection(this, "pn_params", sectionLayout);
  sectionLayout->setSpacing(8);
  for (int n = 0; n < 2; ++n) {
    // Each parameter slot owns a memo, an edit and a combo box at the same time; ShowParam picks
    // the one that suits the parameter kind.
    auto& p = FParam[static_cast<size_t>(n)];
    const QString num = QString::number(n + 1);
    p.Section = NewSection(FParamsSection, "pn_param" + num, partLayout);
    sectionLayout->addWidget(p.Section);
    p.Label = NewBoldLabel(p.Section, "Param " + num, "lb_param" + num);
    p.Label->setWordWrap(true);
    p.Memo = new TAdvancedMemo(p.Section);
    p.Memo->setObjectName("memo_param" + num);
    p.Memo->setMinimumHeight(80);
    p.Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    p.Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    p.Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    p.Edit = new TAdvancedEdit(p.Section);
    p.Edit->setObjectName("ed_param" + num);
    p.Combo = new TIDComboBox(p.Section);
    p.Combo->setObjectName("cob_param" + num);
    p.Combo->SetAllowEditing(false);
    p.Combo->SetDropDownCount(20);
    // Either combo box may switch inputs on and off, so a choice made by the user goes straight to
    // ApplyChoice, which rearranges the panel.
    p.Combo->OnSelectionChange = [this](TIDComboBox*, const std::string& AValue, int32_t) {
      ApplyChoice(AValue);
    };
    for (QWidget* w : {static_cast<QWidget*>(p.Label), static_cast<QWidget*>(p.Memo),
                       static_cast<QWidget*>(p.Edit), static_cast<QWidget*>(p.Combo)})
      partLayout->addWidget(w);
  }

  FOptionsSection = NewSection(this, "pn_options", sectionLayout);
  FOptionsLabel = NewBoldLabel(FOptionsSection, QString(), "lb_options");
  sectionLayout->addWidget(FOptionsLabel);
  for (size_t i = 0; i < FOptionBoxes.size(); ++i) {
    auto* box = new TCheckBoxML(FOptionsSection);
    box->setObjectName(kOptionBoxNames[i]);
    // The object name serves as text until SetLanguage puts in the caption for the current type.
    box->setText(kOptionBoxNames[i]);
    sectionLayout->addWidget(box);
    FOptionBoxes[i] = box;
  }

  FScopeSection = NewSection(this, "pn_scope", sectionLayout);
  sectionLayout->setSpacing(8);
  for (int n = 0; n < 2; ++n) {
    auto& s = FScope[static_cast<size_t>(n)];
    const QString num = QString::number(n + 1);
    s.Section = NewSection(FScopeSection, "pn_scope" + num, partLayout);
    sectionLayout->addWidget(s.Section);
    s.Label = NewBoldLabel(s.Section, "Scope " + num, "lb_scope" + num);
    s.Edit = new TAdvancedEdit(s.Section);
    s.Edit->setObjectName("ed_scope" + num);
    s.All = new TCheckBoxML(s.Section);
    s.All->setObjectName("cb_scope_all" + num);
    s.All->setText(s.All->objectName());
    s.Selected = new TCheckBoxML(s.Section);
    s.Selected->setObjectName("cb_scope_selected" + num);
    s.Selected->setText(s.Selected->objectName());
    for (QWidget* w : {static_cast<QWidget*>(s.Label), static_cast<QWidget*>(s.Edit),
                       static_cast<QWidget*>(s.All), static_cast<QWidget*>(s.Selected)})
      partLayout->addWidget(w);
    // "all" and "selected" exclude each other; both unchecked leaves the edit in force.
    TCheckBoxML* all = s.All;
    TCheckBoxML* selected = s.Selected;
    // Acts just on switching on, so unchecking the partner cannot bounce back and clear the box
    // that was clicked.
    connect(all, &QAbstractButton::toggled, this, [selected](bool AOn) {
      if (AOn) SetCheckedSilently(selected, false);
    });
    connect(selected, &QAbstractButton::toggled, this, [all](bool AOn) {
      if (AOn) SetCheckedSilently(all, false);
    });
  }

  for (QWidget* w : {static_cast<QWidget*>(FParamsSection), static_cast<QWidget*>(FOptionsSection),
                     static_cast<QWidget*>(FScopeSection)}) {
    FLayout->addWidget(w);
    // Hidden explicitly, because UpdateSectionVisibility judges by this flag which sections have
    // something to show.
    w->hide();
  }
  ApplyMonospaceFont(FParam[0].Label, FParam[0].Memo, FParam[1].Memo);
  // Nothing to show until a type is set.
  hide();
}

const TActionListActionTypeRecord* TSettingsContainerActionListDialogActionConfigContainer::Type()
    const {
  // Null means that no model is set or that no valid type has been chosen, so callers test it
  // before use. The result points into the model's own list and is not a copy; it must not be kept
  // across a change of that list.
  if (!FModel || !FModel->ValidTypeIndex(FActionType)) return nullptr;
  return &FModel->Types[static_cast<size_t>(FActionType)];
}

void TSettingsContainerActionListDialogActionConfigContainer::Setup(const TActionListObj* AModel,
                                                                    int32_t AGroupFilter,
                                                                    int32_t AType) {
  FModel = AModel;
  FGroupFilter = AGroupFilter;
  // Forgets the old type first. SetActionType returns early when the index is unchanged, and the
  // same index may mean a different type in the new model. If AType is not valid, the index stays
  // at -1 and Type() returns null.
  FActionType = -1;
  SetActionType(AType);
}

// Expects a valid current type when AShow is true, because it reads the options without a null
// check. SetActionType has set the type by the time it calls this.
void TSettingsContainerActionListDialogActionConfigContainer::ShowScopePart(int n, bool AShow,
                                                                            int32_t AAllBit,
                                                                            int32_t ASelectedBit) {
  auto& s = FScope[static_cast<size_t>(n)];
  s.Section->setVisible(AShow);
  if (!AShow) return;
  const int32_t options = Type()->Options;
  // The edit is shown for any visible part, but the two check boxes appear only if the type has
  // the matching option bit.
  s.All->setVisible((options & AAllBit) != 0);
  s.Selected->setVisible((options & ASelectedBit) != 0);
}

void TSettingsContainerActionListDialogActionConfigContainer::ShowParam(int n, int32_t AKind) {
  auto& p = FParam[static_cast<size_t>(n)];
  if (AKind == alParamNone) {
    p.Section->hide();
    return;
  }
  p.Section->show();
  // The slot may still show the control of the previous type, so all three are hidden before the
  // right one is shown.
  p.Memo->hide();
  p.Edit->hide();
  p.Combo->hide();
  switch (AKind) {
    case alParamText:
    case alParamIntList:
    case alParamNumber:
      // The same edit serves several kinds, so the character filter is set each time. Otherwise
      // the digits-only rule of an integer parameter would carry over to a text parameter. Integer
      // lists and numbers are left unfiltered because they share this case.
      p.Edit->AllowedCharacters = acAllowAll;
      p.Edit->show();
      break;
    case alParamInteger:
      p.Edit->AllowedCharacters = acOnlyDigits;
      p.Edit->show();
      break;
    case alParamMultiLine:
      p.Memo->show();
      break;
    case alParamChoice:
      // Choices number their parameters from 1 while the slots count from 0, hence n + 1.
      // FillChoices also shows the combo box.
      FillChoices(p.Combo, n + 1);
      break;
    default:
      break;
  }
}

// Works from the inside out: the parts decide whether their section shows, then the sections
// decide whether the whole panel shows. Call it after any change to a part or to the options
// section. It asks isHidden() because isVisible() is also false when merely a parent is hidden,
// and then a hidden panel could never come back.
void TSettingsContainerActionListDialogActionConfigContainer::UpdateSectionVisibility() {
  FParamsSection->setVisible(!FParam[0].Section->isHidden() || !FParam[1].Section->isHidden());
  FScopeSection->setVisible(!FScope[0].Section->isHidden() || !FScope[1].Section->isHidden());
  setVisible(!FParamsSection->isHidden() || !FOptionsSection->isHidden() ||
             !FScopeSection->isHidden());
}

// Order 0 puts the parameters first, order 1 the scope; any other value leaves the sections in
// their present order.
void TSettingsContainerActionListDialogActionConfigContainer::OrderSections(int32_t ALayoutOrder) {
  std::array<QWidget*, 3> order;
  if (ALayoutOrder == 0)
    order = {FParamsSection, FOptionsSection, FScopeSection};
  else if (ALayoutOrder == 1)
    order = {FScopeSection, FParamsSection, FOptionsSection};
  else
    return;
  // Taking a widget out of the layout does not delete it or change its parent. Adding the three
  // again in sequence is what gives the new order.
  for (QWidget* w : order) FLayout->removeWidget(w);
  for (QWidget* w : order) FLayout->addWidget(w);
}

void TSettingsContainerActionListDialogActionConfigContainer::SetActionType(int32_t AType) {
  // Choosing the current type again does nothing, so text already entered is kept. An unknown
  // index also leaves the panel and FActionType as they were, which SetAction relies on to notice
  // a refusal.
  if (AType == FActionType || !FModel || !FModel->ValidTypeIndex(AType)) return;
  FActionType = AType;
  const auto& type = *Type();
  // Holds back repainting while the inputs are rearranged, so the intermediate states do not
  // flicker. There must be no return between here and the call that turns updates on again.
  setUpdatesEnabled(false);
  ClearInputs();

  const int32_t all1 = ActionListOptionBit(alOptTypeScopeAll1);
  const int32_t all2 = ActionListOptionBit(alOptTypeScopeAll2);
  const int32_t selected1 = ActionListOptionBit(alOptTypeScopeSelected1);
  const int32_t selected2 = ActionListOptionBit(alOptTypeScopeSelected2);
  const bool one = OnePartScope(type.ScopeKind), two = TwoPartScope(type.ScopeKind);
  ShowScopePart(0, one || two, all1, selected1);
  ShowScopePart(1, two, all2, selected2);

  ShowParam(0, type.Param1Kind);
  ShowParam(1, type.Param2Kind);

  FOptionsSection->setVisible((type.Options & kUserOptionMask) != 0);
  for (size_t i = 0; i < FOptionBoxes.size(); ++i)
    FOptionBoxes[i]->setVisible((type.Options & (1 << i)) != 0);

  UpdateSectionVisibility();
  OrderSections(type.LayoutOrder);
  // Captions come before the choices are applied, because ApplyChoice may replace the label of
  // parameter 2 and SetLanguage would overwrite that with the type's own caption.
  SetLanguage(FLanguage);
  // FillChoices has selected the first item, so the panel is made to match that choice, for
  // example by hiding parameter 2 when the choice does not need it.
  if (type.Param1Kind == alParamChoice) ApplyChoice(FParam[0].Combo->SelectedStrId());
  if (type.Param2Kind == alParamChoice) ApplyChoice(FParam[1].Combo->SelectedStrId());
  setUpdatesEnabled(true);
}

void TSettingsContainerActionListDialogActionConfigContainer::ClearInputs() {
  if (!FModel) return;
  for (auto& p : FParam) {
    p.Memo->Clear();
    p.Edit->clear();
    p.Combo->SelectFirstItem();
  }
  for (auto& s : FScope) {
    s.Edit->clear();
    // Set silently so that clearing does not run the handlers that keep the two boxes exclusive.
    SetCheckedSilently(s.All, false);
    SetCheckedSilently(s.Selected, false);
  }
}

void TSettingsContainerActionListDialogActionConfigContainer::FillChoices(TIDComboBox* ACombo,
                                                                          int32_t AParam) {
  const auto* type = Type();
  if (!type || !ACombo) return;
  ACombo->BeginUpdate();
  ACombo->Clear();
  // One list holds the choices of both parameters, so entries of the other parameter are skipped.
  // The index stored with an item is its position in the full list, not its row in the combo box.
  for (size_t i = 0; i < type->Choices.size(); ++i) {
    const auto& c = type->Choices[i];
    if (c.Param != AParam) continue;
    // A negative CaptionText means the choice brings its own caption. Otherwise the text resource
    // is used with the value after it, so a text "Left" with value "L" would read "Left (L)".
    const std::string caption =
        c.CaptionText < 0 ? c.Caption : SprResString(c.CaptionText) + " (" + c.Value + ")";
    ACombo->AddItem(caption, c.Value, static_cast<int32_t>(i));
  }
  ACombo->EndUpdate();
  ACombo->SelectFirstItem();
  ACombo->show();
}

void TSettingsContainerActionListDialogActionConfigContainer::ApplyChoice(const std::string& AValue) {
  const auto* type = Type();
  if (!type) return;
  int32_t kind = 0, param2Caption = -1;
  // A value the model does not list as a choice of this type changes nothing on the panel.
  if (!FModel->FindChoice(FActionType, AValue, kind, param2Caption)) return;
  // What a choice does not switch on stays as the type has it: a type without
  // a parameter 2 or without options has nothing there to show.
  const bool typeParam2 = type->Param2Kind != alParamNone;
  const bool typeOptions = (type->Options & kUserOptionMask) != 0;
  // Starts from what the type offers and not from what is visible now, so inputs hidden by an
  // earlier choice return. Kind 1 then drops parameter 2 and the options, kind 2 drops the
  // options, and kind 3 keeps both.
  bool param2 = typeParam2, options = typeOptions;
  switch (kind) {
    case 1:
      param2 = false;
      options = false;
      break;
    case 2:
      options = false;
      break;
    case 3:
      break;
    default:
      // Kind 0 leaves the panel as the type sets it, also after a choice that hid inputs.
      break;
  }
  FParam[0].Section->setVisible(type->Param1Kind != alParamNone);
  FParam[1].Section->setVisible(param2);
  FOptionsSection->setVisible(options);
  // The type's caption is put back first, so a special label from the previous choice does not
  // stay when the new choice has none. A choice of kind 2 or 3 may then set its own.
  if (type->Param2Caption >= 0) FParam[1].Label->setText(Q(SprResString(type->Param2Caption) + ":"));
  if ((kind == 2 || kind == 3) && param2Caption != -1)
    FParam[1].Label->setText(Q(SprResString(param2Caption) + ":"));
  UpdateSectionVisibility();
}

// Counterpart of ScopePart. The keywords "ALL" and "SELECTED" become a check mark with an empty
// edit; other text goes into the edit with both boxes cleared. The comparison is exact, so "all"
// counts as ordinary text.
void TSettingsContainerActionListDialogActionConfigContainer::SetScopePart(int n,
                                                                           const std::string& AText) {
  auto& s = FScope[static_cast<size_t>(n)];
  const bool all = AText == "ALL", selected = AText == "SELECTED";
  SetCheckedSilently(s.All, all);
  SetCheckedSilently(s.Selected, selected);
  s.Edit->setText(all || selected ? QString() : Q(AText));
}

std::string TSettingsContainerActionListDialogActionConfigContainer::ScopePart(int n) const {
  const auto& s = FScope[static_cast<size_t>(n)];
  // A checked box wins over the edit, whose text is kept but ignored until both boxes are off.
  if (s.All->isChecked()) return "ALL";
  if (s.Selected->isChecked()) return "SELECTED";
  return s.Edit->text().toStdString();
}

void TSettingsContainerActionListDialogActionConfigContainer::SetParamValue(
    int n, int32_t AKind, const std::string& AValue) {
  auto& p = FParam[static_cast<size_t>(n)];
  switch (AKind) {
    case alParamNone:
      p.Memo->Clear();
      p.Edit->clear();
      break;
    case alParamText:
    case alParamInteger:
    case alParamIntList:
    case alParamNumber:
      p.Edit->setText(Q(AValue));
      break;
    case alParamMultiLine:
      // Stored actions hold line breaks in escaped form, so they are turned back for editing.
      // GetActionCells and GetActionLine escape them again on the way out.
      p.Memo->SetText(ActionListUnescapeToken(AValue));
      break;
    case alParamChoice:
      p.Combo->SetSelectedStrId(AValue);
      // The panel must follow the loaded value, so the choice is applied here directly and does
      // not depend on the combo box reporting a change made by code.
      ApplyChoice(AValue);
      break;
    default:
      break;
  }
}

std::string TSettingsContainerActionListDialogActionConfigContainer::ParamValue(int n,
                                                                                int32_t AKind) const {
  const auto& p = FParam[static_cast<size_t>(n)];
  switch (AKind) {
    case alParamText:
    case alParamInteger:
    case alParamIntList:
    case alParamNumber:
      return p.Edit->text().toStdString();
    case alParamMultiLine:
      return p.Memo->Text();
    case alParamChoice:
      return p.Combo->SelectedStrId();
    default:
      return {};
  }
}

// Loads a stored action. The type goes first because it decides which inputs exist and fills the
// combo boxes in which a choice value is then selected.
void TSettingsContainerActionListDialogActionConfigContainer::SetAction(int32_t AType,
                                                                        const std::string& AScope,
                                                                        const std::string& AParam1,
                                                                        const std::string& AParam2,
                                                                        const std::string& AOptions) {
  if (!FModel) return;
  SetActionType(AType);
  // An action of a type that cannot be shown is not loaded into another type's inputs.
  if (AType != FActionType) return;
  const auto& type = *Type();
  if (OnePartScope(type.ScopeKind)) {
    SetScopePart(0, AScope);
  } else if (TwoPartScope(type.ScopeKind)) {
    std::string part1, part2;
    SplitTwoPartScope(AScope, part1, part2);
    SetScopePart(0, part1);
    SetScopePart(1, part2);
  }
  SetParamValue(0, type.Param1Kind, AParam1);
  SetParamValue(1, type.Param2Kind, AParam2);
  // Looks for each option letter anywhere in the text, so the leading dash and the order do not
  // matter. Every box is set, which also clears marks left from the previous action.
  for (size_t i = 0; i < FOptionBoxes.size(); ++i)
    FOptionBoxes[i]->setChecked(
        AOptions.find(TActionListObj::OptionLetter(static_cast<int32_t>(i))) != std::string::npos);
}

// Reads the inputs back into text form and checks them. The outputs are filled even when the
// result is false, so they hold a usable action only after true. AShowMessage decides whether the
// user is told about missing fields.
bool TSettingsContainerActionListDialogActionConfigContainer::GetAction(
    int32_t& AType, std::string& AScope, std::string& AParam1, std::string& AParam2,
    std::string& AOptions, bool AShowMessage) {
  AType = FActionType;
  AScope.clear();
  AParam1.clear();
  AParam2.clear();
  AOptions.clear();
  const auto* type = Type();
  if (!type) return false;

  bool partMissing = false;
  if (type->ScopeKind == alScopeNone) {
    AScope = ActionListImplicitScopeText(*type);
  } else if (OnePartScope(type->ScopeKind)) {
    AScope = ScopePart(0);
  } else if (TwoPartScope(type->ScopeKind)) {
    const std::string part1 = ScopePart(0), part2 = ScopePart(1);
    // Has to be tested on the parts: two empty parts still join to ":", which the later check for
    // an empty scope would let through.
    partMissing = part1.empty() || part2.empty();
    AScope = part1 + ":" + part2;
    // Two equal keywords shrink to one, so "ALL:ALL" is stored as "ALL". Mixed scopes such as
    // "abc:ALL" keep both parts. SplitTwoPartScope expands the short form again on loading.
    if (AScope == "ALL:ALL")
      AScope = "ALL";
    else if (AScope == "SELECTED:SELECTED")
      AScope = "SELECTED";
  } else if (type->ScopeKind == alScopeComment) {
    AScope = SprResString(alCommentScopeText);
  }

  AParam1 = ParamValue(0, type->Param1Kind);
  AParam2 = ParamValue(1, type->Param2Kind);

  for (size_t i = 0; i < FOptionBoxes.size(); ++i)
    if ((type->Options & (1 << i)) && FOptionBoxes[i]->isChecked())
      AOptions += TActionListObj::OptionLetter(static_cast<int32_t>(i));
  // The letters share one dash, so boxes with the letters c and w give "-cw". With nothing checked
  // the text stays empty, without a lone dash.
  if (!AOptions.empty()) AOptions.insert(0, "-");

  // An empty scope is refused for every scope kind, including those whose text is worked out above
  // and not typed in.
  bool valid = !AScope.empty() && !partMissing;
  if (AParam1.empty() && type->Param1Kind != alParamNone &&
      !HasOption(*type, alOptTypeParam1CanBeEmptyString))
    valid = false;
  // An empty parameter 2 is accepted in three cases: the type has none, the type allows it to be
  // empty, or parameter 1 is a choice that does not use it. In the last case the input is hidden
  // and the user could not fill it in.
  if (AParam2.empty() && type->Param2Kind != alParamNone &&
      !HasOption(*type, alOptTypeParam2CanBeEmptyString) &&
      !(type->Param1Kind == alParamChoice && !FModel->ChoiceUsesParam2(FActionType, AParam1)))
    valid = false;
  if (!valid && AShowMessage)
    ShowProgObjMessage(SprResString(kTextError), SprResString(kTextFillOutFields), true);
  return valid;
}

bool TSettingsContainerActionListDialogActionConfigContainer::GetActionCells(int32_t& AType,
                                                                             TStrArray& ACells) {
  ACells.clear();
  std::string scope, p1, p2, options;
  if (!GetAction(AType, scope, p1, p2, options, true)) return false;
  const auto& type = *Type();
  // Cells hold multi-line parameters in their one-line form.
  if (type.Param1Kind == alParamMultiLine) p1 = EscapeLineBreaks(p1);
  if (type.Param2Kind == alParamMultiLine) p2 = EscapeLineBreaks(p2);
  // The column order is name, scope, parameter 1, parameter 2, options. All five cells are present
  // even when some are empty.
  ACells = {type.Name, scope, p1, p2, options};
  return true;
}

// Writes the action as one line of space-separated tokens. Unlike the cells, the line leaves out a
// scope the user did not enter, as well as parameters the type does not have.
bool TSettingsContainerActionListDialogActionConfigContainer::GetActionLine(std::string& ALine) {
  ALine.clear();
  int32_t typeIndex = -1;
  std::string scope, p1, p2, options;
  if (!GetAction(typeIndex, scope, p1, p2, options, true)) return false;
  const auto& type = *Type();
  // When the model says the first choice is left out of the line, parameter 2 moves into its
  // place. Clearing p2 is needed because a string that was moved from has no defined content.
  if (FModel->FirstChoiceOmitted(typeIndex, p1)) {
    p1 = std::move(p2);
    p2.clear();
  }
  // A type without a name yields an empty line and still counts as success, so AppendActionToMemo
  // then adds an empty line.
  if (type.Name.empty()) return true;
  TStrArray tokens{type.Name};
  if (type.ScopeKind != alScopeNone && type.ScopeKind != alScopeComment)
    tokens.push_back(TrimStr(scope));
  if (type.Param1Kind != alParamNone) tokens.push_back(EscapeLineBreaks(p1));
  if (type.Param2Kind != alParamNone) tokens.push_back(EscapeLineBreaks(p2));
  options = TrimStr(options);
  if (!options.empty() && (type.Options & kUserOptionMask)) tokens.push_back(options);
  while (tokens.size() > 1 && tokens.back().empty()) tokens.pop_back();
  // Empty tokens at the end have been dropped by now, so name, scope and two empty parameters
  // become just name and scope. The name itself is never dropped, as the loop stops at one token.
  ALine = ImplodeCSVLine(' ', '"', true, tokens);
  return true;
}

bool TSettingsContainerActionListDialogActionConfigContainer::AppendActionToMemo(TAdvancedMemo* AMemo) {
  if (!AMemo) return false;
  std::string line;
  if (!GetActionLine(line)) return false;
  // A new last line: after a line break of its own unless the text ends with one.
  const QString text = AMemo->toPlainText();
  // Inserting through a cursor keeps the undo history, which replacing the whole text would
  // discard. The edit block makes the line break and the line a single undo step.
  QTextCursor cursor(AMemo->document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  if (!text.isEmpty() && !text.endsWith('\n')) cursor.insertBlock();
  cursor.insertText(Q(line));
  cursor.endEditBlock();
  return true;
}

bool TSettingsContainerActionListDialogActionConfigContainer::AppendActionToListView(
    TVirtualListViewCore& AList) {
  int32_t typeIndex = -1;
  TStrArray cells;
  if (!GetActionCells(typeIndex, cells)) return false;
  // The type index is stored as the row's tag, since the cells themselves carry just the type's
  // name.
  AList.AddItemWithTag(AList.NextFreeID(1), typeIndex, cells, {}, false);
  return true;
}

bool TSettingsContainerActionListDialogActionConfigContainer::StoreActionInListView(
    TVirtualListViewCore& AList, int32_t ARowID) {
  // A row ID of -1 means the action has no row yet and is added as a new one.
  if (ARowID == -1) return AppendActionToListView(AList);
  int32_t typeIndex = -1;
  TStrArray cells;
  if (!GetActionCells(typeIndex, cells)) return false;
  // The list answers with the row's position, which is needed to reach its tag; a negative result
  // means nothing was stored.
  const int32_t row = AList.SetItemByID(ARowID, false, cells, {});
  if (row < 0) return false;
  // The tag names the type whose cells the row now holds.
  AList.ItemStore[static_cast<size_t>(row)].Tag = typeIndex;
  return true;
}

void TSettingsContainerActionListDialogActionConfigContainer::SetLanguage(int32_t ALanguage) {
  // Remembered even when no type is set; SetActionType calls this method again with it once a type
  // is chosen.
  FLanguage = ALanguage;
  const auto* type = Type();
  if (!type) return;
  auto caption = [](QWidget* AControl, int32_t AText, const std::string& ASuffix) {
    // A negative text number means the type has no such caption, and the control keeps the text it
    // has.
    if (AText < 0) return;
    const QString text = Q(SprResString(AText) + ASuffix);
    if (auto* label = qobject_cast<QLabel*>(AControl))
      label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(AControl))
      button->setText(text);
  };
  caption(FParam[0].Label, type->Param1Caption, ":");
  caption(FParam[1].Label, type->Param2Caption, ":");
  caption(FScope[0].Label, type->Scope1Caption, ":");
  caption(FScope[1].Label, type->Scope2Caption, ":");
  caption(FScope[0].All, type->ScopeAll1Caption, "");
  caption(FScope[1].All, type->ScopeAll2Caption, "");
  caption(FScope[0].Selected, type->ScopeSelected1Caption, "");
  caption(FScope[1].Selected, type->ScopeSelected2Caption, "");
  caption(FOptionsLabel, kTextOptions, "");
  caption(FOptionBoxes[alOptTypeCase], kTextMatchCase, " (-c)");
  caption(FOptionBoxes[alOptTypeRegex], kTextRegex, " (-r)");
  caption(FOptionBoxes[alOptTypeMatchAll], kTextMatchAll, " (-a)");
  caption(FOptionBoxes[alOptTypeRepeat], kTextRepeat, " (-w)");
  // The type may name this option in its own words; otherwise the general text is used.
  caption(FOptionBoxes[alOptTypeInclude],
          type->IncludeCaption >= 0 ? type->IncludeCaption : kTextInclude, " (-i)");
  // There is no general text resource for this option, so a fixed caption takes its place. It has
  // to be set each time, or the caption of the previous type would remain.
  if (type->ExcludeCaption >= 0)
    caption(FOptionBoxes[alOptTypeExclude], type->ExcludeCaption, " (-x)");
  else
    FOptionBoxes[alOptTypeExclude]->setText("Exclude (-x)");
}
