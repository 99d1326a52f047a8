// The language layer of the settings container: hooks, callbacks, captions, defaults.
#include "SettingsContainerSpr.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include "SaveSettingsContainerSpr.h"
#include "SettingsContainerActionListDialogsSpr.h"
#include "SettingsContainerDialogsSpr.h"
#include "ZelActionListObjetcs.h"
#include "controls/AdvancedLineBreakComboBox.h"
#include "controls/AdvancedMemo.h"
#include "controls/AlignmentComboBox.h"
#include "controls/CSVParamComboBox.h"
#include "controls/CheckBoxML.h"
#include "controls/CheckPanel.h"
#include "controls/CodePageComboBox.h"
#include "controls/CollapsiblePanel.h"
#include "controls/ColumnLabel.h"
#include "controls/EditWithButton.h"
#include "controls/ExpandablePanel.h"
#include "controls/FileFormatComboBox.h"
#include "controls/HTMLPanel.h"
#include "controls/IDComboBox.h"
#include "controls/LineBreakComboBox.h"
#include "controls/MultiLabel.h"
#include "controls/PaddingButton.h"
#include "controls/RadioButtonML.h"
#include "controls/SizeTypeComboBox.h"
#include "controls/TimeShiftEdit.h"
#include "controls/VirtualListBox.h"
#include "controls/VirtualListView.h"
#include "lang/SprLocalizedNames.h"
#include "lang/SprResGlobal.h"

namespace {

// Adapters for the combo boxes' NameProc, which wants the name written to a reference, while the
// lookups return it.
void EncodingNameProc(int32_t AID, bool ALong, std::string& AName) { AName = LocalizedEncodingName(AID, ALong); }
void LineBreakNameProc(int32_t AID, bool ALong, std::string& AName) {
  AName = LocalizedLineBreakName(static_cast<uint32_t>(AID), ALong);
}
void CSVParamNameProc(int32_t AID, std::string& AName) { AName = LocalizedCSVParamName(static_cast<uint32_t>(AID)); }

QString Q(const std::string& AText) { return QString::fromStdString(AText); }

}  // namespace

// The hooks send requests for texts, entry names, memo windows and action-list choices to methods
// of this class. Each lambda holds a bare this, so none of them may be called after the destructor
// has cleared them.
TSettingsContainerSpr::TSettingsContainerSpr(QWidget* AOwner) : TSettingsContainer(AOwner) {
  TextHook = [this](int32_t n) { return DoGetText(n); };
  SelectionListHook = [this](int32_t i) { DoRefreshIDComboBox(i); };
  MemoDialogHook = [this](int32_t i, const std::string& c, int32_t s, const std::string& f, const std::string& t) {
    DoShowMemoDialog(i, c, s, f, t);
  };
  ActionListHook = [this](int32_t i, int32_t k, const std::string& s) { DoActionListChosen(i, k, s); };
}

TSettingsContainerSpr::~TSettingsContainerSpr() {
  // The windows belong to the application; close them through their normal close while
  // this container still answers them, then forget them.
  // An editor with unsaved changes asks as its close query does.
  auto editors = FEditorWindows;
  // Loops over a copy, so that code running inside close() may change the member list without
  // upsetting the loop. Entries whose window is already gone are null and skipped.
  for (auto& e : editors)
    if (e) e->close();
  auto dialogs = FNewActionDialogs;
  for (auto& d : dialogs)
    if (d) d->close();
  FEditorWindows.clear();
  for (auto& d : FMemoDialogs)
    if (d) d->close();
  FNewActionDialogs.clear();
  FMemoDialogs.clear();
  // The base class is destroyed after this body. With the hooks empty, nothing in that phase can
  // call methods of the part that no longer exists.
  TextHook = nullptr;
  SelectionListHook = nullptr;
  MemoDialogHook = nullptr;
  ActionListHook = nullptr;
}

// Qt takes a single ampersand in a button text as the mark of a shortcut key and shows a doubled
// one as a plain character, so "A & B" has to be set as "A && B".
std::string TSettingsContainerSpr::DoubleAmpersands(const std::string& AText) { return ReplaceAll(AText, "&", "&&"); }

// Languages 1, 4 and 6 have a fixed word here; the others use text 751 from the loaded strings.
// SetLanguage must therefore have stored FLanguage before the headings are built.
std::string TSettingsContainerSpr::ScopeHeading(int32_t ALanguage) {
  switch (ALanguage) {
    case 1: return "Bereich";
    case 4: return "Ámbito";
    case 6: return "Domaine";
    default: return SprResString(751);
  }
}

std::string TSettingsContainerSpr::DoGetText(int32_t ATextNumber) const { return SprResString(ATextNumber); }

void TSettingsContainerSpr::AssignItemCallbacks() {
  // The controls must exist first, since the callbacks below are attached to item.Control.
  BuildControls();
  for (int32_t i = 0; i < ItemCount(); ++i) {
    auto& item = Items[i];
    QWidget* c = item.Control;
    // The casts double as checks: a control that is missing or of another class gives null, and
    // the item is passed over.
    switch (item.Kind) {
      case 26:
        if (auto* b = dynamic_cast<TCodePageComboBox*>(c)) b->NameProc = EncodingNameProc;
        break;
      case 27:
        if (auto* b = dynamic_cast<TLineBreakComboBox*>(c)) b->NameProc = LineBreakNameProc;
        break;
      case 28:
        if (auto* b = dynamic_cast<TAdvancedLineBreakComboBox*>(c)) b->NameProc = LineBreakNameProc;
        break;
      case 29:
        if (auto* b = dynamic_cast<TCSVParamComboBox*>(c)) b->NameProc = CSVParamNameProc;
        break;
      case 34:
        if (auto* e = dynamic_cast<TEditWithButton*>(c)) {
          // The item index travels with the control; FolderButtonClick reads it back from this
          // property to find the item.
          e->setProperty("Tag", i);
          e->OnButtonClick = [this](QObject* Sender) { FolderButtonClick(Sender); };
        }
        break;
      case sccActionList: {
        const int32_t wi = ActionListOfItem(i);
        if (wi < 0) break;
        auto& w = ActionLists[wi];
        for (TPaddingButton* b : w.Buttons)
          if (b) QObject::connect(b, &QPushButton::clicked, this, [this, b] { ActionListButtonClick(b); });
        if (TVirtualListView* v = w.ListView) {
          // The view reports itself as its core type, while the methods here take the full view,
          // hence the cast in each of the three handlers.
          v->OnCopy = [this](TVirtualListViewCore* Sender) { ActionListCopy(dynamic_cast<TVirtualListView*>(Sender)); };
          v->OnPaste = [this](TVirtualListViewCore* Sender) { ActionListPaste(dynamic_cast<TVirtualListView*>(Sender)); };
          v->OnChange = [this](TVirtualListViewCore* Sender) { ActionListViewChange(dynamic_cast<TVirtualListView*>(Sender)); };
        }
        if (TAdvancedMemo* m = w.Memo)
          QObject::connect(m, &QPlainTextEdit::textChanged, this, [this, m] { ActionListMemoChange(m); });
        // The popup is fetched without naming an item, so a second action list can meet the same
        // actions. The NewActionBound mark keeps such an action from being connected twice, which
        // would run NewActionMenuClick twice per click.
        if (QMenu* popup = ActionListPopup())
          for (QAction* a : popup->actions())
            if (a->property("Tag").toInt() == 1 && !a->property("NewActionBound").toBool()) {
              a->setProperty("NewActionBound", true);
              QObject::connect(a, &QAction::triggered, this, [this, a] { NewActionMenuClick(a); });
            }
        break;
      }
      default: break;
    }
  }
}

void TSettingsContainerSpr::FolderButtonClick(QObject* Sender) {
  auto* edit = dynamic_cast<TEditWithButton*>(Sender);
  if (!edit) return;
  const int32_t i = edit->property("Tag").toInt();
  if (!ValidItem(i)) return;
  std::string folder;
  const std::string start = Items[i].CurrentText;
  // A set hook takes the place of the real dialog and gets the same arguments. If either returns
  // false, the item and the edit stay as they were.
  const bool chosen = SaveSettingsFolderDialogHook ? SaveSettingsFolderDialogHook(this, start, folder)
                                                   : ShowSaveSettingsFolderDialog(this, start, folder);
  if (!chosen) return;
  // The item is updated before the control, so code that runs because of SetValue already finds
  // the new folder in CurrentText.
  Items[i].CurrentText = folder;
  edit->SetValue(folder);
}

void TSettingsContainerSpr::DoShowMemoDialog(int32_t AItemIndex, const std::string& ACaption, int32_t AFontSize,
                                             const std::string& AFontName, const std::string& AText) {
  // This container is passed as the guard, so the captured this is not used once the container is
  // gone. Each call opens a new window, even when one is open for the same item.
  auto* d = TSettingsContainerMemoDialogSpr::ShowForItem(
      AItemIndex, ACaption, AText,
      [this](QObject*, int32_t AIndex, const std::string& AValue) { SetMemoText(AIndex, AValue); }, AFontSize,
      AFontName, this);
  // Drops the pointers of windows destroyed since the last call, so the list does not grow with
  // each dialog opened and closed.
  std::erase_if(FMemoDialogs, [](const auto& p) { return p.isNull(); });
  FMemoDialogs.emplace_back(d);
}

// Gives the entries of a selection list their names in the current language. It is reached through
// SelectionListHook, which SetLanguage calls too; item kinds other than 17 and 18 are ignored.
void TSettingsContainerSpr::DoRefreshIDComboBox(int32_t AItemIndex) {
  if (!ValidItem(AItemIndex)) return;
  const auto& item = Items[AItemIndex];
  if (item.Kind != 17 && item.Kind != 18) return;
  auto* box = dynamic_cast<TIDComboBox*>(item.Control);
  if (!box) return;
  for (int32_t e = 0; e < box->Count(); ++e) {
    const int32_t n = box->GetItemTextNumber(e);
    // An entry with a negative text number has no translated text and is given its own caption
    // again.
    box->RenameItem(e, n >= 0 ? SprResString(n) : box->GetItemCaption(e));
  }
  // Bit 0 of OptionNumber set means that the entries keep their order: 0 or 2 sorts, 1 or 3 does
  // not. Sorting waits until the loop is done, so it works on the new names.
  if ((item.OptionNumber & 1) == 0) box->SetSorted(true);
}

void TSettingsContainerSpr::ResetToDefaults() {
  // The default texts are fetched anew before the base class resets, so the reset finds them in
  // the current language. With -1 the item has no text number and DefaultText stays as it is.
  for (auto& item : Items)
    if (item.DefaultTextNumber != -1) item.DefaultText = SprResString(item.DefaultTextNumber);
  TSettingsContainer::ResetToDefaults();
}

// Puts the texts of the loaded strings on tabs, items, open windows and the popup menu. It does
// not load strings itself, so SprResStrings must already hold the language that ALanguage names;
// otherwise the parts that go by the number and those that go by the strings would differ.
void TSettingsContainerSpr::SetLanguage(int32_t ALanguage) {
  FLanguage = ALanguage;
  // Without strings the number is still remembered, but the captions on screen are left alone.
  if (SprResStrings.empty()) return;
  SetStrCaptionOptionButtons(SprResString(27));
  for (TSettingsContainerTab* tab : Tabs)
    if (tab && tab->CaptionTextNumber != -1) tab->SetCaption(SprResString(tab->CaptionTextNumber));
  for (int32_t i = 0; i < ItemCount(); ++i) {
    const auto& item = Items[i];
    // One text number is enough to send an item to CaptionItem, which is skipped for kinds above
    // 34. Items with neither number go to CaptionComposite, where the texts come from member
    // items, entries or fixed text numbers.
    if (item.CaptionTextNumber != -1 || item.DefaultTextNumber != -1) {
      if (item.Kind <= 34) CaptionItem(i);
    } else {
      CaptionComposite(i);
    }
    if ((item.Kind == 17 || item.Kind == 18) && SelectionListHook)
      if (auto* box = dynamic_cast<TIDComboBox*>(item.Control)) {
        // The hook renames the entries one by one, so the whole run is bracketed as a single
        // update.
        box->BeginUpdate();
        SelectionListHook(i);
        box->EndUpdate();
      }
  }
  UpdateGroupCaptions();
  for (auto& e : FEditorWindows)
    if (e) e->SetLanguage(ALanguage);
  for (auto& d : FNewActionDialogs)
    if (d) d->SetLanguage(ALanguage);
  CaptionActionListPopup();
}

// Sets the caption of one item by its kind. Most kinds are finished in the switch; those that set
// hintAndDefault go on to the part below it, which handles the tooltip and the default text of
// line edits and memos.
void TSettingsContainerSpr::CaptionItem(int32_t AIndex) {
  auto& item = Items[AIndex];
  const std::string text = SprResString(item.CaptionTextNumber);
  const std::string colon = text + ":";
  QWidget* c = item.Control;
  auto* captionLabel = dynamic_cast<QLabel*>(item.CaptionControl);
  auto setCaptionLabel = [&](const std::string& AText) {
    if (captionLabel) captionLabel->setText(Q(AText));
  };
  bool hintAndDefault = false;
  switch (item.Kind) {
    case 0:
    case 1:
      if (auto* l = dynamic_cast<QLabel*>(c)) l->setText(Q(text));
      break;
    case 2:
      if (auto* l = dynamic_cast<TColumnLabel*>(c)) l->SetCaption(text);
      break;
    case 3:
      if (auto* p = dynamic_cast<THTMLPanel*>(c)) {
        // Both appendices are set before SetHTML, so the panel already has them when the new text
        // arrives.
        p->URLAppendix = URLAppendix;
        p->URLAppendixForURLPart = URLAppendixForURLPart;
        p->SetHTML(text);
      }
      break;
    case sccCheckPanel:
      if (auto* p = dynamic_cast<TCheckPanel*>(c)) p->SetCaption(DoubleAmpersands(text));
      break;
    case sccCollapsiblePanel:
      if (auto* p = dynamic_cast<TCollapsiblePanel*>(c)) p->SetCaption(DoubleAmpersands(text));
      break;
    case 6:
    case sccMemo: hintAndDefault = true; break;
    case 7:
      setCaptionLabel(colon);
      hintAndDefault = true;
      break;
    case 8:
      setCaptionLabel(text);
      hintAndDefault = true;
      break;
    case 9:
      // CurrentList holds text numbers here: {a, b} puts text a with a colon on the left and text
      // b on the right. A missing entry is looked up as -1.
      if (auto* l = dynamic_cast<TMultiLabel*>(item.CaptionControl)) {
        const auto& list = item.CurrentList;
        l->SetCaptionLeft(SprResString(list.size() > 0 ? list[0] : -1) + ":");
        l->SetCaptionCenter("");
        l->SetCaptionRight(SprResString(list.size() > 1 ? list[1] : -1));
      }
      hintAndDefault = true;
      break;
    case sccMemoCaption:
      setCaptionLabel(colon);
      // The button hint belongs to the panel around the memo, so it is reached through the memo's
      // parent.
      if (c)
        if (auto* panel = dynamic_cast<TExpandablePanel*>(c->parentWidget())) panel->HintButtonPlus = SprResString(105);
      hintAndDefault = true;
      break;
    case sccButton:
      if (auto* b = dynamic_cast<TPaddingButton*>(c)) b->setText(Q(item.OptionNumber == 1 ? text + "..." : text));
      break;
    case 13:
      if (auto* b = dynamic_cast<TCheckBoxML*>(c)) {
        b->setText(Q(DoubleAmpersands(text)));
        // The hint is set here because this kind does not go through the shared hint part after
        // the switch.
        if (item.HintTextNumber >= 0) b->setToolTip(Q(SprResString(item.HintTextNumber)));
      }
      break;
    case 14:
    case sccRadioGroupButton:
      if (auto* b = dynamic_cast<TRadioButtonML*>(c)) b->setText(Q(DoubleAmpersands(text)));
      break;
    case sccRadioGroup:
    case 18:
    case 19:
    case 21:
    case 31:
    case 34: setCaptionLabel(colon); break;
    case 23:
      setCaptionLabel(colon);
      if (auto* b = dynamic_cast<TFileFormatComboBox*>(c)) b->TranslateItems(FLanguage);
      break;
    case 24:
      setCaptionLabel(colon);
      if (auto* b = dynamic_cast<TAlignmentComboBox*>(c))
        b->SetCaptions(SprResString(642), SprResString(643), SprResString(651));
      break;
    case 25:
      setCaptionLabel(colon);
      if (auto* b = dynamic_cast<TSizeTypeComboBox*>(c)) b->SetStrBestUnit(SprResString(388));
      break;
    case 26:
      setCaptionLabel(colon);
      // The entry names come from the NameProc set in AssignItemCallbacks, so a new caption is not
      // enough and the entries are refreshed as well. The same holds for kinds 27 to 29.
      if (auto* b = dynamic_cast<TCodePageComboBox*>(c)) b->RefreshItems();
      break;
    case 27:
      setCaptionLabel(colon);
      if (auto* b = dynamic_cast<TLineBreakComboBox*>(c)) b->RefreshItems();
      break;
    case 28:
      setCaptionLabel(colon);
      if (auto* b = dynamic_cast<TAdvancedLineBreakComboBox*>(c)) b->RefreshItems();
      break;
    case 29:
      setCaptionLabel(colon);
      if (auto* b = dynamic_cast<TCSVParamComboBox*>(c)) b->RefreshItems();
      break;
    default: break;
  }
  if (!hintAndDefault) return;
  auto* edit = dynamic_cast<QLineEdit*>(c);
  if (item.HintTextNumber >= 0 && edit) edit->setToolTip(Q(SprResString(item.HintTextNumber)));
  // A text the user has changed survives a language switch; an untouched one is replaced by the
  // default in the new language. For a changed item DefaultText is brought up to date later, by
  // ResetToDefaults.
  if (item.DefaultTextNumber < 0 || item.Changed) return;
  const std::string d = SprResString(item.DefaultTextNumber);
  item.DefaultText = d;
  item.CurrentText = d;
  // Showing a default is not a user's change.
  const bool loading = FLoading;
  FLoading = true;
  // Text that is already right is not set again; in a line edit that would move the cursor to the
  // end and clear the undo history.
  if (item.Kind == sccMemo || item.Kind == sccMemoCaption) {
    if (auto* m = dynamic_cast<TAdvancedMemo*>(c); m && m->Text() != d) m->SetText(d);
  } else if (edit && edit->text() != Q(d)) {
    edit->setText(Q(d));
  }
  // Restores the earlier value instead of writing false, so a call made while loading is under way
  // does not end that state.
  FLoading = loading;
}

void TSettingsContainerSpr::CaptionComposite(int32_t AIndex) {
  auto& item = Items[AIndex];
  QWidget* c = item.Control;
  switch (item.Kind) {
    case 32:
    case 33:
      if (auto* e = dynamic_cast<TTimeShiftEdit*>(c)) {
        std::vector<std::string> forms;
        // Both ends are included, which gives 14 texts; the control receives them in this order.
        for (int32_t n = 496; n <= 509; ++n) forms.push_back(SprResString(n));
        e->SetUnitCaptions(forms);
      }
      break;
    case sccListView:
      if (auto* v = dynamic_cast<TVirtualListView*>(c)) {
        for (size_t m = 0; m < item.MemberList.size(); ++m) {
          const int32_t member = item.MemberList[m];
          // A member that is not valid leaves its column untouched without shifting the others: if
          // the second of three members is invalid, columns 0 and 2 are captioned and column 1
          // keeps its heading.
          if (!ValidItem(member)) continue;
          v->SetColumnCaption(vlvColCustomStr, static_cast<int32_t>(m), SprResString(Items[member].CaptionTextNumber));
        }
        v->viewport()->update();
      }
      break;
    case sccListViewButtons:
      if (c)
        for (auto* b : c->findChildren<TPaddingButton*>()) {
          // These tags are a numbering of their own: text 31 belongs to tag 2 here but to tag 3 in
          // CaptionActionList.
          switch (b->property("Tag").toInt()) {
            case 1: b->setText(Q(SprResString(546) + "...")); break;
            case 2: b->setText(Q(SprResString(31) + "...")); break;
            case 3: b->setText(Q(SprResString(56))); break;
            case 4: b->setText(Q(SprResString(54))); break;
            default: break;
          }
        }
      break;
    case sccListBox:
    case sccListBoxCaption:
      if (auto* b = dynamic_cast<TVirtualListBox*>(c)) {
        // UserValue is the entry's text number; a negative one marks an entry whose text is kept
        // in every language.
        for (auto& e : b->ItemStore)
          if (e.UserValue >= 0) e.Text = SprResString(e.UserValue);
        b->update();
        if (b->viewport()) b->viewport()->update();
      }
      break;
    case sccActionList: CaptionActionList(AIndex); break;
    default: break;
  }
}

void TSettingsContainerSpr::CaptionActionList(int32_t AIndex) {
  const int32_t wi = ValidActionListItem(AIndex);
  if (wi < 0) return;
  auto& w = ActionLists[wi];
  // Buttons by their tag: 1 new action, 2 new list, 3 edit, 4 delete.
  for (TPaddingButton* b : w.Buttons) {
    if (!b) continue;
    switch (b->property("Tag").toInt()) {
      case 1: b->setText(Q(SprResString(745) + "...")); break;
      case 2: b->setText(Q(SprResString(731) + "...")); break;
      case 3: b->setText(Q(SprResString(31) + "...")); break;
      case 4: b->setText(Q(SprResString(47))); break;
      default: break;
    }
  }
  TVirtualListView* v = w.ListView;
  if (!v) return;
  // In column order. Text 747 serves both parameter columns, told apart by the added number: if it
  // reads "X", columns 2 and 3 are headed "X 1" and "X 2".
  const std::string captions[5] = {SprResString(726), ScopeHeading(FLanguage), SprResString(747) + " 1",
                                   SprResString(747) + " 2", SprResString(27)};
  for (int32_t col = 0; col < 5; ++col) v->SetColumnCaption(vlvColCustomStr, col, captions[col]);
  // Row contents are recaptioned only in view mode 0 and with a type model; otherwise just the
  // headings change.
  if (w.ViewMode == 0 && ActionTypeModel) ActionListRecaptionScopes(*v, *ActionTypeModel);
  v->viewport()->update();
}

// Finds the text of each menu entry by its Tag, so the order of the entries does not matter.
// Separators and unknown tags are left as they are.
void TSettingsContainerSpr::CaptionActionListPopup() {
  QMenu* popup = ActionListPopup();
  if (!popup) return;
  for (QAction* a : popup->actions()) {
    if (a->isSeparator()) continue;
    const int32_t tag = a->property("Tag").toInt();
    std::string text;
    switch (tag) {
      case 8: text = ReplaceAll(SprResString(95), "<X>", SprResString(271)); break;
      case 9: text = ReplaceAll(SprResString(95), "<X>", SprResString(593)); break;
      case 1: text = SprResString(745) + "..."; break;
      case 5: text = SprResString(56); break;
      case 6: text = SprResString(59); break;
      case 7: text = SprResString(54); break;
      case 10: text = SprResString(41); break;
      case 11: text = SprResString(42); break;
      case 13: text = SprResString(72); break;
      case 12: text = SprResString(748); break;
      default:
        // Two runs of six tags cover the same options 0 to 5: tag 16 is option 2 in text 749, and
        // tag 22 is option 2 in text 750. The option's menu text replaces the <X> in either.
        if (tag >= 14 && tag <= 19)
          text = ReplaceAll(SprResString(749), "<X>", ActionListOptionMenuText(tag - 14));
        else if (tag >= 20 && tag <= 25)
          text = ReplaceAll(SprResString(750), "<X>", ActionListOptionMenuText(tag - 20));
        else
          continue;
    }
    a->setText(Q(text));
  }
}
