// The settings container's items, values, settings keys and defaults.
#include "SettingsContainerCore.h"

#include <algorithm>
#include <cmath>

#include "base/ZelTextFiles.h"

namespace {

bool IsTextEntryKind(int32_t AKind) {
  // Edits and memos: an emptied field is taken over as empty.
  return (AKind >= 6 && AKind <= 9) || AKind == sccMemo || AKind == sccMemoCaption || AKind == 34;
}

// For these kinds the value is the order of the entries, held in CurrentList; the text form is
// produced by JoinListOrder and read by ParseListOrder.
bool IsListBoxKind(int32_t AKind) { return AKind == sccListBox || AKind == sccListBoxCaption; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Tabs

void TSettingsContainerTab::SetOpen(bool AOpen) {
  // The state is stored first because the owner's methods read it from the tab. Without an owner
  // just the state changes.
  Open = AOpen;
  if (!Owner) return;
  Owner->ShowTabOpen(*this);
  Owner->SetTabsOpenMenuState();
}

void TSettingsContainerTab::SetActive(bool AActive) {
  Active = AActive;
  if (Owner) Owner->ShowTabActive(*this);
}

void TSettingsContainerTab::SetCaption(const std::string& ACaption) {
  Caption = ACaption;
  if (Owner) Owner->ShowTabCaption(*this);
}

// ---------------------------------------------------------------------------------------
// Construction and filling

TSettingsContainerCore::TSettingsContainerCore() = default;

// The container owns its tabs, which AddTab creates with new.
TSettingsContainerCore::~TSettingsContainerCore() {
  for (TSettingsContainerTab* t : Tabs) delete t;
  Tabs.clear();
}

int32_t TSettingsContainerCore::TabActiveCount() const {
  int32_t n = 0;
  // Label tabs are active all the time, so only check box tabs say something about the user's
  // choice.
  for (const TSettingsContainerTab* t : Tabs)
    if (t->Active && t->TabType == scTabTypeCheckBox) ++n;
  return n;
}

int32_t TSettingsContainerCore::AddTab(const std::string& ACaption, int32_t ACaptionTextNumber,
                                       const std::string& ASection) {
  return AddTab(ACaption, ACaptionTextNumber, ASection, DefaultTabType, false, DefaultTabOpen);
}

int32_t TSettingsContainerCore::AddTab(const std::string& ACaption, int32_t ACaptionTextNumber,
                                       const std::string& ASection, TSettingsContainerTabType ATabType,
                                       bool AActive, bool AOpen) {
  auto* t = new TSettingsContainerTab;
  t->Owner = this;
  t->Index = TabCount();
  t->Caption = ACaption;
  t->CaptionTextNumber = ACaptionTextNumber;
  t->Section = ASection;
  t->TabType = ATabType;
  // A label tab has no check box to switch it on and therefore counts as active from the start,
  // whatever AActive says.
  t->Active = t->DefaultActive = AActive || ATabType == scTabTypeLabel;
  t->Open = t->DefaultOpen = AOpen;
  // A tab after a group head belongs to the group of the last head.
  for (int32_t i = TabCount() - 1; i >= 0; --i)
    if (Tabs[i]->GroupHead == 1) {
      // With heads at 0 and 3, a new tab 5 gets 3. The search runs once, when the tab is added, so
      // later calls of SetGroupHead do not move tabs that already exist.
      t->GroupHeadIndex = i;
      break;
    }
  Tabs.push_back(t);
  return t->Index;
}

// Has to be called before the tabs of the group are added, since AddTab looks for the head at that
// moment. A head belongs to no group itself, so the index it may have received from an earlier
// head is taken back to -1.
void TSettingsContainerCore::SetGroupHead(int32_t ATab) {
  if (ATab < 0 || ATab >= TabCount()) return;
  Tabs[ATab]->GroupHead = 1;
  Tabs[ATab]->GroupHeadIndex = -1;
}

// Returns the item's index, which other items keep in LinkIndex, MemberList and CurrentList. Items
// may therefore only be appended; removing or reordering one would make those links point
// elsewhere. An item with an empty settings key is not stored.
int32_t TSettingsContainerCore::AddItem(int32_t ATab, int32_t AKind, const std::string& ASettingsKey,
                                        const std::string& ACaption, const std::string& ADefaultText,
                                        int32_t ADefaultValue) {
  TSettingsContainerControl c;
  c.TabIndex = ATab;
  c.Kind = AKind;
  c.SettingsKey = ASettingsKey;
  c.Caption = ACaption;
  c.CurrentText = c.DefaultText = ADefaultText;
  c.CurrentValue = c.DefaultValue = ADefaultValue;
  c.Stored = !ASettingsKey.empty();
  Items.push_back(std::move(c));
  return ItemCount() - 1;
}

// Replaces the current value along with the default, so it belongs before loading; afterwards it
// would overwrite what was loaded.
void TSettingsContainerCore::SetItemDefault(int32_t AIndex, const std::string& AText, int32_t AValue) {
  if (!ValidItem(AIndex)) return;
  auto& c = Items[AIndex];
  c.CurrentText = c.DefaultText = AText;
  c.CurrentValue = c.DefaultValue = AValue;
}

void TSettingsContainerCore::SetItemDefaultList(int32_t AIndex, const TIntArray& AList) {
  if (!ValidItem(AIndex)) return;
  Items[AIndex].CurrentList = Items[AIndex].DefaultList = AList;
}

// Adds a button as an item of its own, linked with its group in both directions: LinkIndex leads
// to the group, and the group's MemberList leads back. The button is not stored, because
// TakeControlValue copies its key and value to the group, which is.
int32_t TSettingsContainerCore::AddRadioButton(int32_t AGroup, const std::string& ACaption, int32_t AOptionValue,
                                               const std::string& AOptionKey) {
  if (!ValidItem(AGroup)) return -1;
  const int32_t i = AddItem(Items[AGroup].TabIndex, sccRadioGroupButton, "", ACaption);
  // The reference is taken after AddItem, because appending can move the whole Items array and
  // would leave an earlier reference dangling.
  auto& b = Items[i];
  b.LinkIndex = AGroup;
  b.OptionValue = AOptionValue;
  b.OptionKey = AOptionKey;
  b.Stored = false;
  Items[AGroup].MemberList.push_back(i);
  return i;
}

// The entry's index goes into the member list and into both orders, so the default order is the
// order of adding. Entries with the keys "a" and "b" give the box the text "a|b", against which
// SaveToSettings compares.
int32_t TSettingsContainerCore::AddListBoxEntry(int32_t AListBox, const std::string& ACaption,
                                                const std::string& AKey, int32_t ACaptionTextNumber) {
  if (!ValidItem(AListBox)) return -1;
  const int32_t i = AddItem(Items[AListBox].TabIndex, 40, "", ACaption);
  Items[i].OptionKey = AKey;
  Items[i].CaptionTextNumber = ACaptionTextNumber;
  Items[i].Stored = false;
  auto& box = Items[AListBox];
  box.MemberList.push_back(i);
  box.CurrentList.push_back(i);
  box.DefaultList.push_back(i);
  // The box's texts are its order as stored.
  box.CurrentText = box.DefaultText = JoinListOrder(AListBox);
  return i;
}

int32_t TSettingsContainerCore::AddListViewColumn(int32_t AListView, int32_t AColumnDefinition) {
  if (!ValidItem(AListView)) return -1;
  const int32_t i = AddItem(Items[AListView].TabIndex, 36, "", "");
  Items[i].OptionNumber = AColumnDefinition;
  Items[i].Stored = false;
  Items[AListView].MemberList.push_back(i);
  return i;
}

int32_t TSettingsContainerCore::AddSelectionList(const TSettingsContainerListInitializationData& AEntries) {
  SelectionLists.push_back(AEntries);
  return static_cast<int32_t>(SelectionLists.size()) - 1;
}

int32_t TSettingsContainerCore::AddColumnDefinition(int32_t AFieldType, int32_t ACaptionTextNumber) {
  ColumnDefinitions.push_back({AFieldType, ACaptionTextNumber});
  return static_cast<int32_t>(ColumnDefinitions.size()) - 1;
}

// Creates the item and a wrapper in ActionLists that point at each other by index: ItemIndex leads
// to the item, LinkIndex to the wrapper. Both start on the list "default", which is kept in the
// settings and not in a file.
int32_t TSettingsContainerCore::AddActionListItem(int32_t ATab, const std::string& ASettingsKey,
                                                  const std::string& ACaption, const std::string& AFolder,
                                                  const std::string& AExtension) {
  const int32_t i = AddItem(ATab, sccActionList, ASettingsKey, ACaption, "default", scActionListInSettings);
  TSettingsContainerActionListWrapperT w;
  w.ItemIndex = i;
  w.Folder = AFolder;
  w.Extension = AExtension;
  w.ListID = "default";
  w.StorageKind = scActionListInSettings;
  ActionLists.push_back(std::move(w));
  Items[i].LinkIndex = static_cast<int32_t>(ActionLists.size()) - 1;
  return i;
}

void TSettingsContainerCore::SetURLAppendix(const std::string& AAppendix, const std::string& AURLPart) {
  URLAppendix = AAppendix;
  URLAppendixForURLPart = AURLPart;
}

// ---------------------------------------------------------------------------------------
// Change handling

bool TSettingsContainerCore::TakeControlValue(int32_t AIndex, const TSettingsContainerValue& AValue) {
  // While settings are loaded or reset, controls are set from code; what they report then must not
  // count as input.
  if (FLoading || !ValidItem(AIndex)) return false;
  auto& item = Items[AIndex];
  item.Changed = true;
  // For a kind without text entry an empty text means that there is no choice, so the value held
  // so far stays. The item has been marked as changed by then all the same.
  if (AValue.Text.empty() && !IsTextEntryKind(item.Kind)) return false;
  item.CurrentText = AValue.Text;
  item.CurrentValue = AValue.Int;
  int32_t reported = AIndex;
  TSettingsContainerValue value = AValue;
  // A radio button passes its choice on to the group: a button with the key "kb" and the value 2
  // gives the group the text "kb" and the value 2. The change is then reported for the group, so
  // listeners deal with one item instead of with its buttons.
  if (item.Kind == sccRadioGroupButton && ValidItem(item.LinkIndex)) {
    auto& group = Items[item.LinkIndex];
    group.CurrentText = item.OptionKey;
    group.CurrentValue = item.OptionValue;
    group.Changed = true;
    reported = item.LinkIndex;
    value.Text = group.CurrentText;
    value.Int = group.CurrentValue;
  }
  ReportValueChange(reported, value);
  return true;
}

// Reports to one of two callbacks: a standard tab reports only that something on it changed, while
// a custom tab reports the item with its value. The item index is not checked here, so the caller
// has to pass a valid one.
void TSettingsContainerCore::ReportValueChange(int32_t AReportedItem, const TSettingsContainerValue& AValue) {
  const int32_t tabIndex = Items[AReportedItem].TabIndex;
  if (tabIndex < 0 || tabIndex >= TabCount()) return;
  const TSettingsContainerTab& tab = *Tabs[tabIndex];
  // Values on a tab that is switched off have no effect yet, so they are reported only if the tab
  // asks for it with AlwaysReport.
  if (ExecuteValueChangeOnlyIfTabActive && !tab.Active && !tab.AlwaysReport) return;
  if (tab.StandardTabType != scStandardTabNone) {
    if (OnStandardTabValueChange) OnStandardTabValueChange(this, tabIndex, tab.StandardTabType);
  } else if (OnCustomTabValueChange) {
    OnCustomTabValueChange(this, AReportedItem, AValue.Text, AValue.Int, AValue.Double);
  }
}

// Stores the order in CurrentList and leaves CurrentText alone, which is why saving builds the
// text from the list. The callback gets an empty value and has to read the order from the item.
void TSettingsContainerCore::ListBoxOrderChanged(int32_t AIndex, const TIntArray& AOrder) {
  if (!ValidItem(AIndex)) return;
  Items[AIndex].CurrentList = AOrder;
  if (OnCustomTabValueChange) OnCustomTabValueChange(this, AIndex, std::string(), 0, 0);
}

// ---------------------------------------------------------------------------------------
// List orders and radio values

std::string TSettingsContainerCore::JoinListOrder(int32_t AIndex) const {
  std::string s;
  if (!ValidItem(AIndex)) return s;
  bool first = true;
  for (int32_t m : Items[AIndex].CurrentList) {
    if (!first) s += '|';
    first = false;
    if (ValidItem(m)) s += Items[m].OptionKey;
  }
  return s;
}

// Turns a stored text such as "c|a" into member indexes. With the members 4, 5 and 6 for the keys
// a, b and c, "|c|a|" becomes "|6|4|" and then the order 6, 4. Member 5 is missing, so it is
// appended, giving 6, 4, 5. An entry added to the program later thus shows up at the end of an
// order saved before.
TIntArray TSettingsContainerCore::ParseListOrder(int32_t AIndex, const std::string& AText) const {
  TIntArray order;
  if (!ValidItem(AIndex)) return order;
  const auto& item = Items[AIndex];
  // The bars around the text and each key make only whole entries match, so the key "a" is not
  // found inside "ab".
  std::string s = "|" + AText + "|";
  for (int32_t m : item.MemberList) {
    if (!ValidItem(m)) continue;
    const std::string key = "|" + Items[m].OptionKey + "|";
    const size_t p = s.find(key);
    if (p != std::string::npos) s.replace(p, key.size(), "|" + std::to_string(m) + "|");
  }
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('|', start);
    if (end == std::string::npos) end = s.size();
    int32_t v = 0;
    // Only member indexes are taken: a number that names no member (a file edited by
    // hand) would otherwise point the list box at an unrelated item.
    if (end > start && TryStrToInt(std::string_view(s).substr(start, end - start), v) &&
        std::find(item.MemberList.begin(), item.MemberList.end(), v) != item.MemberList.end() &&
        std::find(order.begin(), order.end(), v) == order.end())
      order.push_back(v);
    start = end + 1;
  }
  if (order.size() != item.DefaultList.size())
    for (int32_t m : item.MemberList)
      if (std::find(order.begin(), order.end(), m) == order.end()) order.push_back(m);
  // If the count still does not fit after the missing members were added, the text is given up and
  // the default order is used.
  if (order.size() != item.DefaultList.size()) order = item.DefaultList;
  return order;
}

int32_t TSettingsContainerCore::RadioValueFromKey(int32_t AGroup, const std::string& AKey, int32_t AFallback) const {
  if (!ValidItem(AGroup)) return AFallback;
  for (int32_t m : Items[AGroup].MemberList)
    if (ValidItem(m) && Items[m].OptionKey == AKey) return Items[m].OptionValue;
  return AFallback;
}

// Returns false for list boxes, which tells the caller to parse an order instead. Otherwise it
// returns true: a text that is a number is taken as it is, and other texts are translated by the
// item's kind, with 0 where the kind knows no words. The index is not checked.
bool TSettingsContainerCore::ValueFromText(int32_t AIndex, const std::string& AText, int32_t& AValue) const {
  const auto& item = Items[AIndex];
  if (IsListBoxKind(item.Kind)) return false;
  if (TryStrToInt(TrimStr(AText), AValue)) return true;
  switch (item.Kind) {
    case sccRadioGroup: AValue = RadioValueFromKey(AIndex, AText, item.DefaultValue); break;
    case 24:
      AValue = AText == "right" ? int32_t(taRightJustify) : AText == "center" ? int32_t(taCenter) : 0;
      break;
    case 25: AValue = StrToSizeType(AText, sizeTypeBestUnit); break;
    case 26: AValue = static_cast<int32_t>(EncodingFromName(AText)); break;
    case 27: AValue = static_cast<int32_t>(LineBreakKeyToID(AText)); break;
    default: AValue = 0; break;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Settings

int32_t TSettingsContainerCore::ScaledActionListHeight() const {
  return static_cast<int32_t>(std::lround(scActionListPanelHeight * ScreenScaleFactor));
}

int32_t TSettingsContainerCore::ActionListOfItem(int32_t AItemIndex) const {
  // The kind must be tested first, because in a radio button LinkIndex refers to an item and not
  // to an action list.
  if (!ValidItem(AItemIndex) || Items[AItemIndex].Kind != sccActionList) return -1;
  const int32_t w = Items[AItemIndex].LinkIndex;
  return ValidActionList(w) ? w : -1;
}

// Reads tab by tab, each from its own section; tabs without a section are skipped.
// ALoadDefaultValueIfNoKey decides what a missing key means: with it the item returns to its
// default, without it the present value stays. That makes it the counterpart to files saved
// without default values.
void TSettingsContainerCore::LoadFromSettings(TDocINI& ADoc, bool ALoadDefaultValueIfNoKey, bool AScaleHeights) {
  FLoading = true;
  for (int32_t t = 0; t < TabCount(); ++t) {
    TSettingsContainerTab& tab = *Tabs[t];
    if (tab.Section.empty()) continue;
    const std::string& sec = tab.Section;
    bool active;
    // SaveToSettings may leave out "active" for a tab that is off, so here a missing key has to
    // mean off and not the tab's own default.
    if (ALoadDefaultValueIfNoKey && tab.TabType != scTabTypeLabel)
      active = ADoc.ReadBool(sec, "active", false);
    else
      active = ADoc.ReadBool(sec, "active", tab.Active);
    if (tab.TabType == scTabTypeLabel) active = true;
    tab.SetActive(active);
    tab.SetOpen(ADoc.ReadBool(sec, "open", ALoadDefaultValueIfNoKey ? false : tab.Open));

    for (int32_t i = 0; i < ItemCount(); ++i) {
      auto& item = Items[i];
      if (item.TabIndex != t || !item.Shown || !item.Stored || item.SettingsKey.empty()) continue;
      if (item.Kind == sccActionList) {
        const int32_t w = ActionListOfItem(i);
        if (w >= 0) {
          auto& wr = ActionLists[w];
          std::string kept;
          if (ADoc.TryReadString(sec, "default", kept))
            wr.KeptText = kept;
          else if (ALoadDefaultValueIfNoKey)
            wr.KeptText.clear();
          std::string h;
          int32_t height = 0;
          if (ADoc.TryReadString(sec, "height", h) && TryStrToIntStrict(TrimStr(h), height)) {
            // Saved heights are in pixels of the scaled screen and are brought back to the
            // unscaled size: 300 at a factor of 1.5 becomes 200. The test for a positive factor
            // prevents a division by zero.
            wr.PendingHeight = AScaleHeights && ScreenScaleFactor > 0
                                   ? static_cast<int32_t>(std::lround(height / ScreenScaleFactor))
                                   : height;
          } else if (ALoadDefaultValueIfNoKey) {
            wr.PendingHeight = scActionListPanelHeight;
          }
        }
      }
      std::string text;
      if (!ADoc.TryReadString(sec, item.SettingsKey, text)) {
        if (!ALoadDefaultValueIfNoKey) continue;
        text = item.DefaultText;
      }
      item.CurrentText = text;
      item.Changed = true;
      int32_t value = 0;
      // For a list box the text is an order, so it goes to CurrentList and CurrentValue is left
      // alone.
      if (ValueFromText(i, text, value))
        item.CurrentValue = value;
      else
        item.CurrentList = ParseListOrder(i, text);
    }
  }
  // Must be cleared before UpdateControls, because UpdateGroupCaptions returns at once while
  // loading.
  FLoading = false;
  UpdateControls();
}

void TSettingsContainerCore::SaveToSettings(TDocINI& ADoc, bool ASaveNoDefaultValues) {
  // Done before the loop below reads the items, so that the loop writes the state they have after
  // their lists were saved.
  for (int32_t w = 0; w < static_cast<int32_t>(ActionLists.size()); ++w)
    if (ActionLists[w].Modified) SaveActionList(w);
  for (int32_t t = 0; t < TabCount(); ++t) {
    const TSettingsContainerTab& tab = *Tabs[t];
    if (tab.Section.empty()) continue;
    const std::string& sec = tab.Section;
    // With ASaveNoDefaultValues only switched-on tabs are written. Such a file has to be loaded
    // with ALoadDefaultValueIfNoKey, or a missing key would leave a tab in whatever state it has.
    // Label tabs are left out because they are active anyway.
    if (tab.TabType != scTabTypeLabel && (tab.Active || !ASaveNoDefaultValues))
      ADoc.WriteBool(sec, "active", tab.Active);
    if (tab.Open || !ASaveNoDefaultValues) ADoc.WriteBool(sec, "open", tab.Open);
    for (int32_t i = 0; i < ItemCount(); ++i) {
      const auto& item = Items[i];
      if (item.TabIndex != t || !item.Shown || !item.Stored || item.SettingsKey.empty()) continue;
      // A list box is read from CurrentList, since reordering does not update its CurrentText.
      const std::string text = IsListBoxKind(item.Kind) ? JoinListOrder(i) : item.CurrentText;
      if (!ASaveNoDefaultValues || text != item.DefaultText) ADoc.WriteString(sec, item.SettingsKey, text);
      if (item.Kind == sccActionList) {
        const int32_t w = ActionListOfItem(i);
        if (w < 0) continue;
        const auto& wr = ActionLists[w];
        if (!wr.KeptText.empty()) ADoc.WriteString(sec, "default", wr.KeptText);
        const int32_t height = ActionListPanelHeight(w);
        // The height is written only if it differs from the standard height at the current screen
        // scale, so an untouched panel leaves no key.
        if (height != ScaledActionListHeight()) ADoc.WriteInteger(sec, "height", height);
      }
    }
  }
}

// Puts tabs and shown items back to the defaults recorded when they were added. FLoading keeps the
// controls' reactions from counting as input and is cleared before UpdateControls, which needs it
// off to renew the group captions.
void TSettingsContainerCore::ResetToDefaults() {
  FLoading = true;
  for (TSettingsContainerTab* t : Tabs) {
    t->SetActive(t->DefaultActive);
    t->SetOpen(t->DefaultOpen);
  }
  for (auto& item : Items) {
    if (!item.Shown) continue;
    item.CurrentText = item.DefaultText;
    item.CurrentValue = item.DefaultValue;
    item.CurrentList = item.DefaultList;
    item.Changed = false;
  }
  FLoading = false;
  UpdateControls();
}

void TSettingsContainerCore::UpdateControls() {
  if (!FBuilt) return;
  UpdateGroupCaptions();
}

void TSettingsContainerCore::SaveOwnSettings(TConfigSaver& ADoc, const std::string&, bool ASaveNoDefaultValues,
                                             bool) {
  SaveToSettings(ADoc, ASaveNoDefaultValues);
}

void TSettingsContainerCore::LoadOwnSettings(TConfigSaver& ADoc, const std::string&, bool ALoadDefaultValueIfNoKey,
                                             bool AFirstLoad) {
  // AFirstLoad is passed on as AScaleHeights, so saved panel heights are converted from screen
  // pixels on the first load only.
  LoadFromSettings(ADoc, ALoadDefaultValueIfNoKey, AFirstLoad);
}

// ---------------------------------------------------------------------------------------
// Group captions and the tab menu item

std::string TSettingsContainerCore::GroupCaption(const std::string& ACaption, int32_t ACount, bool AShowCount) {
  // Cuts off an earlier count before adding the new one, so repeated calls do not pile up: "Filter
  // (3)" with a count of 2 becomes "Filter" and then "Filter (2)", and with 0 it stays "Filter".
  // The cut starts one character before the first bracket, so the caption of a group head must not
  // contain a bracket of its own.
  std::string s = ACaption;
  const size_t p = s.find('(');
  if (p != std::string::npos) s.erase(p == 0 ? 0 : p - 1);
  if (ACount > 0 && AShowCount) s += " (" + std::to_string(ACount) + ")";
  return s;
}

// Walks the tabs once and counts the checked ones after each head. A group ends where the next
// head begins, so its caption is written there, and the call after the loop writes the last group.
// Tabs before the first head are counted but belong to no caption.
void TSettingsContainerCore::UpdateGroupCaptions() {
  if (!FBuilt || FLoading) return;
  int32_t head = -1, count = 0;
  auto flush = [&] {
    if (head < 0) return;
    const std::string c = GroupCaption(Tabs[head]->Caption, count, ShowNumberOfCheckedTabs);
    // An unchanged caption is not set again, which saves the owner a needless update of the
    // display.
    if (c != Tabs[head]->Caption) Tabs[head]->SetCaption(c);
  };
  for (int32_t t = 0; t < TabCount(); ++t) {
    const TSettingsContainerTab& tab = *Tabs[t];
    if (tab.GroupHead == 1) {
      flush();
      head = t;
      count = 0;
    } else if (tab.Active && tab.TabType == scTabTypeCheckBox) {
      ++count;
    }
  }
  flush();
}

bool TSettingsContainerCore::AnyTabOpen() const {
  for (const TSettingsContainerTab* t : Tabs)
    if (t->Open) return true;
  return false;
}

void TSettingsContainerCore::SetTabsOpenMenuState() {
  if (HasMenuItem()) ShowMenuItemChecked(AnyTabOpen());
}

// If at least one tab is open, all are closed. Otherwise the group heads open whose group has a
// checked tab, so that the user sees the parts in use and not everything. The result tells which
// of the two was done: true for opening, false for closing.
bool TSettingsContainerCore::ToggleAllTabs() {
  if (!AnyTabOpen()) {
    for (int32_t h = 0; h < TabCount(); ++h) {
      if (Tabs[h]->GroupHead != 1) continue;
      bool any = false;
      // Membership is tested through GroupHeadIndex, which AddTab set, so the tabs of a group are
      // found wherever they stand.
      for (const TSettingsContainerTab* t : Tabs)
        if (t->GroupHeadIndex == h && t->Active && t->TabType == scTabTypeCheckBox) any = true;
      if (any) Tabs[h]->SetOpen(true);
    }
    ShowMenuItemChecked(true);
    return true;
  }
  for (TSettingsContainerTab* t : Tabs) t->SetOpen(false);
  ShowMenuItemChecked(false);
  return false;
}
