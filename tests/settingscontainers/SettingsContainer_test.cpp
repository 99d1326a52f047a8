// The settings container's widget: building the 42 item kinds, reading and pushing values,
// saving, loading and resetting every kind, and the control-level handlers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>
#include <random>

#include "SettingsContainerTestFiles.h"
#include "SettingsContainer.h"
#include "controls/AdvancedComboBox.h"
#include "controls/AdvancedLineBreakComboBox.h"
#include "controls/AdvancedMemo.h"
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
#include "controls/AlignmentComboBox.h"
#include "controls/SizeTypeComboBox.h"
#include "controls/TimeShiftEdit.h"
#include "controls/VirtualListBox.h"
#include "controls/VirtualListView.h"
#include "ZelActionListObjetcs.h"
#include "framework/ZelConfig.h"
#include "framework/ZelSettingsObject.h"

namespace fs = std::filesystem;
using sctest::ReadAll;
using sctest::TempDir;
using sctest::WriteAll;

namespace {

// One stored item: its key, its default text and value, and a changed text and value.
struct Row {
  // Also forms the settings key: kind 4 is stored as "k4".
  int32_t kind;
  // Expected in three places: as the saved text, as CurrentText after a reset and, except for kind
  // 14, as the text the control shows.
  std::string def;
  int32_t defValue;
  std::string changed;
  // The value CurrentValue must have after the changed text is loaded. It is not checked for kinds
  // 19, 38 and 39.
  int32_t changedValue;
};

// Asks a real control for the text of a code page, so the expected key follows the control's own
// naming. The probe is a widget and needs a running QApplication.
std::string CodePageKey(int32_t ACodePage) {
  TCodePageComboBox probe;
  probe.SetCodePage(ACodePage);
  return probe.CodePageAsStrId();
}

// Works like the code page helper, but takes the ISO string, which is the form the item stores.
std::string LineBreakKey(int32_t ALineBreak) {
  TLineBreakComboBox probe;
  probe.SetLineBreak(ALineBreak);
  return probe.LineBreakAsIsoString();
}

template <class T>
std::string ProbeStrId(int32_t AIndex) {
  // The probe is default-constructed and must hold an entry at AIndex; the callers use 0 and 1 to
  // get two different ids.
  T probe;
  return probe.Item(AIndex)->StrId;
}

// A container with one item of each of the 42 kinds on one active, open tab.
struct Demo {
  TSettingsContainer c;
  int32_t tab = -1;
  // Maps a kind to the index of its item. Kinds 16, 36 and 40 are members of other items and get
  // their first member here. The array starts at -1, so a kind that was not created is noticed.
  int32_t first[sccKindCount];
  std::vector<Row> rows;
  // Runs parallel to rows: rowItems[r] is the container index of the item described by rows[r].
  std::vector<int32_t> rowItems;
  TempDir lists;

  Demo() {
    std::fill(std::begin(first), std::end(first), -1);
    // The root is set and x.al written before the controls are built, because the chooser of the
    // action list is filled from that folder.
    SetActionListRootOverride(lists.path.string());
    WriteAll(lists.path / "lists" / "x.al", "");
    c.ShowOptionButtons = false;
    tab = c.AddTab("Demo", -1, "demo", scTabTypeCheckBox, true, true);
    const int32_t sel = c.AddSelectionList({{1, "one", -1, "One"}, {2, "two", -1, "Two"}});
    // Must stay sorted by kind, since the loop below walks through it with a single cursor.
    rows = {
        {4, "0", 0, "1", 1},
        {6, "d6", 0, "c6", 0},
        {7, "d7", 0, "c7", 0},
        {8, "d8", 0, "c8", 0},
        {9, "d9", 0, "c9", 0},
        {11, "memo", 0, "memo\r\nchanged", 0},
        {12, "memo 2", 0, "changed 2", 0},
        {13, "0", 0, "1", 1},
        {14, "0", 0, "1", 1},
        {15, "a", 1, "b", 2},
        {17, "one", 1, "two", 2},
        {18, "one", 1, "two", 2},
        {19, "One", 0, "Two", 0},
        {20, "5", 5, "7", 7},
        {21, "5", 5, "8", 8},
        {22, "JPG", 0, "PNG", 0},
        {23, "JPG", 0, "BMP", 0},
        {24, "left", 0, "right", 1},
        {25, SizeTypeToStr(sizeTypeKB), sizeTypeKB, SizeTypeToStr(sizeTypeMB), sizeTypeMB},
        {26, CodePageKey(65001), 65001, CodePageKey(1252), 1252},
        {27, LineBreakKey(1310), 1310, LineBreakKey(10), 10},
        {28, ProbeStrId<TAdvancedLineBreakComboBox>(0), 0, ProbeStrId<TAdvancedLineBreakComboBox>(1), 0},
        {29, ProbeStrId<TCSVParamComboBox>(0), 0, ProbeStrId<TCSVParamComboBox>(1), 0},
        {30, "20240102030405", 0, "20250607080910", 0},
        {31, "20240102030405", 0, "19991231235959", 0},
        {32, "5h", 0, "3d", 0},
        {33, "1s", 0, "2w", 0},
        {34, "/a/b", 0, "/c/d", 0},
        {38, "a|b|c", 0, "c|a|b", 0},
        {39, "a|b|c", 0, "b|c|a", 0},
        {41, "default", 2, "x.al", 3},
    };
    size_t r = 0;
    for (int32_t kind = 0; kind < sccKindCount; ++kind) {
      if (kind == 16 || kind == 36 || kind == 40) continue;  // members of 15, 35 and 38/39
      // Kinds 0 to 3 have no row and get an empty key; kind 4 matches rows[0], gets "k4" and moves
      // the cursor on. A row out of order would stop the cursor, and the rows after it would get
      // no item.
      const bool stored = r < rows.size() && rows[r].kind == kind;
      const std::string key = stored ? "k" + std::to_string(kind) : "";
      int32_t i;
      if (kind == sccActionList) {
        i = c.AddActionListItem(tab, key, "List", "lists", "al");
      } else {
        i = c.AddItem(tab, kind, key, "Caption " + std::to_string(kind));
      }
      first[kind] = i;
      auto& item = c.Items[i];
      switch (kind) {
        case 11:
        case 12: c.SetItemDefaultList(i, {100}); break;
        case 15:
          // Gives the group a caption label; a radio group whose text number is left alone builds
          // none.
          item.CaptionTextNumber = 0;
          first[16] = c.AddRadioButton(i, "A", 1, "a");
          c.AddRadioButton(i, "B", 2, "b");
          break;
        case 17:
        case 18:
        case 19: item.ListIndex = sel; break;
        case 20:
        case 21: c.SetItemDefaultList(i, {0, 10, 1}); break;
        case 22:
        case 23: item.OptionNumber = 1; break;
        case 28: c.SetItemDefaultList(i, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}); break;
        case 29: c.SetItemDefaultList(i, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}); break;
        case 35:
          first[36] = c.AddListViewColumn(i, c.AddColumnDefinition(0, -1));
          c.AddListViewColumn(i, c.AddColumnDefinition(1, -1));
          break;
        // The button row refers to its list view by item index. That index is known here because
        // kinds are added in ascending order and the list view is kind 35.
        case sccListViewButtons: item.CurrentValue = item.DefaultValue = first[35]; break;
        case 38:
        case 39:
          first[40] = c.AddListBoxEntry(i, "A", "a");
          c.AddListBoxEntry(i, "B", "b");
          c.AddListBoxEntry(i, "C", "c");
          break;
        default: break;
      }
      if (stored) {
        // List boxes are left out: their default is the order in which the entries were added,
        // a|b|c.
        if (kind != 38 && kind != 39) c.SetItemDefault(i, rows[r].def, rows[r].defValue);
        rowItems.push_back(i);
        ++r;
      }
    }
    c.resize(400, 600);
  }
  // The destructor body runs before the members are destroyed, so the root is given up before the
  // temporary folder is removed.
  ~Demo() { SetActionListRootOverride(""); }
};

// The control class each kind builds.
bool ControlFits(int32_t AKind, QWidget* W) {
  switch (AKind) {
    case 0:
    case 1: return dynamic_cast<QLabel*>(W);
    case 2: return dynamic_cast<TColumnLabel*>(W);
    case 3: return dynamic_cast<THTMLPanel*>(W);
    case 4: return dynamic_cast<TCheckPanel*>(W);
    case 5: return dynamic_cast<TCollapsiblePanel*>(W);
    case 6:
    case 7:
    case 8:
    case 9: return dynamic_cast<QLineEdit*>(W);
    case 10: return dynamic_cast<TPaddingButton*>(W);
    case 11:
    // A memo sits inside an expandable panel, and both layers are checked.
    case 12: return dynamic_cast<TAdvancedMemo*>(W) && dynamic_cast<TExpandablePanel*>(W->parentWidget());
    case 13: return dynamic_cast<TCheckBoxML*>(W);
    case 14:
    case 16: return dynamic_cast<TRadioButtonML*>(W);
    case 15:
    case 36:
    // Radio groups, list view columns and list box entries have no widget of their own, so a null
    // control is the right result.
    case 40: return W == nullptr;
    case 17:
    case 18:
    case 41: return dynamic_cast<TIDComboBox*>(W);
    case 19: return dynamic_cast<TAdvancedComboBox*>(W);
    case 20:
    case 21: return dynamic_cast<TNumberComboBox*>(W);
    case 22:
    case 23: return dynamic_cast<TFileFormatComboBox*>(W);
    case 24: return dynamic_cast<TAlignmentComboBox*>(W);
    case 25: return dynamic_cast<TSizeTypeComboBox*>(W);
    case 26: return dynamic_cast<TCodePageComboBox*>(W);
    case 27: return dynamic_cast<TLineBreakComboBox*>(W);
    case 28: return dynamic_cast<TAdvancedLineBreakComboBox*>(W);
    case 29: return dynamic_cast<TCSVParamComboBox*>(W);
    case 30:
    case 31: return dynamic_cast<TDateTimeEdit*>(W);
    case 32:
    case 33: return dynamic_cast<TTimeShiftEdit*>(W);
    case 34: return dynamic_cast<TEditWithButton*>(W);
    case 35: return dynamic_cast<TVirtualListView*>(W);
    case 37: return dynamic_cast<TRawPanel*>(W) && W->findChildren<TPaddingButton*>().size() == 4;
    case 38:
    case 39: return dynamic_cast<TVirtualListBox*>(W);
    // A kind without a case fails the check, so a new kind has to be entered here.
    default: return false;
  }
}

// What a control shows for an item, as the text the item would store.
std::string Shown(TSettingsContainer& c, int32_t i) {
  const auto& item = c.Items[i];
  switch (item.Kind) {
    case 15:
      // The group has no control to ask, so the checked member button supplies the key. No checked
      // button gives an empty text.
      for (int32_t m : item.MemberList)
        if (static_cast<QRadioButton*>(c.Items[m].Control)->isChecked()) return c.Items[m].OptionKey;
      return "";
    case 38:
    case 39: {
      TIntArray order;
      static_cast<TVirtualListBox*>(item.Control)->GetItemOrder(order);
      std::string s;
      // GetItemOrder returns container item indices, which is why they can index Items directly.
      // The keys are joined with a bar, as they are stored.
      for (int32_t m : order) s += (s.empty() ? "" : "|") + c.Items[m].OptionKey;
      return s;
    }
    default: return c.ReadControlValue(i, item.Control).Text;
  }
}

}  // namespace

TEST(SettingsContainerWidget, DemoOfAllKindsBuildsOnce) {
  Demo d;
  EXPECT_EQ(d.c.width(), 400);
  d.c.BuildControls();
  EXPECT_TRUE(d.c.Built());
  for (int32_t kind = 0; kind < sccKindCount; ++kind) {
    ASSERT_GE(d.first[kind], 0) << kind;
    EXPECT_TRUE(ControlFits(kind, d.c.Items[d.first[kind]].Control)) << "kind " << kind;
  }
  // Caption labels above the kinds that have them, and the tags carry the item index.
  for (int32_t kind : {7, 12, 18, 19, 21, 23, 24, 25, 26, 27, 28, 29, 31, 33, 34, 15}) {
    auto* label = dynamic_cast<QLabel*>(d.c.Items[d.first[kind]].CaptionControl);
    ASSERT_NE(label, nullptr) << kind;
    EXPECT_EQ(label->text().toStdString(), d.c.Items[d.first[kind]].Caption);
    // The caption label carries the same Tag as its control, so either can be traced back to the
    // item.
    EXPECT_EQ(label->property("Tag").toInt(), d.first[kind]);
  }
  EXPECT_NE(dynamic_cast<TMultiLabel*>(d.c.Items[d.first[9]].CaptionControl), nullptr);
  EXPECT_EQ(d.c.Items[d.first[6]].Control->property("Tag").toInt(), d.first[6]);
  EXPECT_EQ(d.c.GetItemControl(d.first[13]), d.c.Items[d.first[13]].Control);
  EXPECT_EQ(d.c.GetItemControl(-1), nullptr);
  EXPECT_EQ(d.c.GetItemControl(d.c.ItemCount()), nullptr);

  // Values are pushed at the end of the build.
  for (size_t r = 0; r < d.rows.size(); ++r)
    if (d.rows[r].kind != 14) { EXPECT_EQ(Shown(d.c, d.rowItems[r]), d.rows[r].def) << "kind " << d.rows[r].kind; }

  const int before = d.c.findChildren<QWidget*>().size();
  // A second build must change nothing; a changed number of child widgets would mean that controls
  // were created twice.
  d.c.BuildControls();
  EXPECT_EQ(d.c.findChildren<QWidget*>().size(), before);
}

// Walks all stored kinds through one round: save at defaults, load changed texts, save again, load
// a document without the keys, and reset. The steps build on each other, so their order matters.
TEST(SettingsContainerWidget, EveryKindSavesLoadsAndResets) {
  Demo d;
  d.c.BuildControls();
  const std::string sec = "demo";

  // Without defaults only the tab's state is written; with them every key, at its default.
  TDocINI none;
  // The second argument leaves out values that equal their default. The tab's "active" and "open"
  // are written all the same.
  d.c.SaveToSettings(none, true);
  TDocINI all;
  d.c.SaveToSettings(all, false);
  for (size_t r = 0; r < d.rows.size(); ++r) {
    const std::string key = "k" + std::to_string(d.rows[r].kind);
    EXPECT_EQ(none.ReadString(sec, key, "-"), "-") << key;
    EXPECT_EQ(all.ReadString(sec, key, "-"), d.rows[r].def) << key;
  }
  EXPECT_EQ(none.ReadString(sec, "active", "-"), "1");
  EXPECT_EQ(none.ReadString(sec, "open", "-"), "1");
  const auto pairs = [&](const TDocINI& doc) { return doc.Sections[doc.IndexOfSection(sec)].Pairs.size(); };
  // One pair per row plus "active" and "open", which is 31 + 2 = 33. An additional key, such as
  // one for a group's member, would break the count.
  EXPECT_EQ(pairs(all), d.rows.size() + 2);

  // Loading every changed text: items and controls take it.
  TDocINI changed;
  // Only the item keys are written, without "active" or "open".
  for (const Row& row : d.rows) changed.WriteString(sec, "k" + std::to_string(row.kind), row.changed);
  d.c.LoadFromSettings(changed, false, false);
  for (size_t r = 0; r < d.rows.size(); ++r) {
    const auto& item = d.c.Items[d.rowItems[r]];
    EXPECT_EQ(item.CurrentText, d.rows[r].changed) << "kind " << item.Kind;
    if (item.Kind != 38 && item.Kind != 39 && item.Kind != 19) {
      EXPECT_EQ(item.CurrentValue, d.rows[r].changedValue) << "kind " << item.Kind;
    }
    EXPECT_TRUE(item.Changed);
    if (item.Kind != 14) {
      EXPECT_EQ(Shown(d.c, d.rowItems[r]), d.rows[r].changed) << "kind " << item.Kind;
    }
  }
  TDocINI saved;
  // Each row now differs from its default, so leaving out defaults must not drop any of them.
  d.c.SaveToSettings(saved, true);
  for (const Row& row : d.rows)
    EXPECT_EQ(saved.ReadString(sec, "k" + std::to_string(row.kind), "-"), row.changed) << row.kind;

  // A document without the keys: kept without defaults, defaults with them.
  TDocINI empty;
  empty.WriteBool(sec, "active", true);
  // The second argument decides about absent keys: false keeps the current value, true sets the
  // default.
  d.c.LoadFromSettings(empty, false, false);
  for (size_t r = 0; r < d.rows.size(); ++r) EXPECT_EQ(d.c.Items[d.rowItems[r]].CurrentText, d.rows[r].changed);
  d.c.LoadFromSettings(empty, true, false);
  for (size_t r = 0; r < d.rows.size(); ++r) {
    EXPECT_EQ(d.c.Items[d.rowItems[r]].CurrentText, d.rows[r].def) << d.rows[r].kind;
    if (d.rows[r].kind != 14) { EXPECT_EQ(Shown(d.c, d.rowItems[r]), d.rows[r].def) << d.rows[r].kind; }
  }
  EXPECT_FALSE(d.c.Tabs[d.tab]->Open);  // missing "open" under defaults

  // Loads the changed texts again so that the reset has something to undo.
  d.c.LoadFromSettings(changed, false, false);
  d.c.ResetToDefaults();
  for (size_t r = 0; r < d.rows.size(); ++r) {
    const auto& item = d.c.Items[d.rowItems[r]];
    EXPECT_EQ(item.CurrentText, d.rows[r].def) << item.Kind;
    EXPECT_FALSE(item.Changed);
    if (item.Kind != 14) {
      EXPECT_EQ(Shown(d.c, d.rowItems[r]), d.rows[r].def) << "kind " << item.Kind;
    }
  }
  EXPECT_TRUE(d.c.Tabs[d.tab]->Active);
  // The load with defaults above had closed the tab, and the later load had no "open" key to open
  // it. Only the reset returns it to the state given to AddTab.
  EXPECT_TRUE(d.c.Tabs[d.tab]->Open);
}

TEST(SettingsContainerWidget, UserChangesBecomeValuesAndEvents) {
  TSettingsContainer c;
  const int32_t t = c.AddTab("T", -1, "t", scTabTypeCheckBox, true, true);
  // The default value 9 is what CurrentValue falls back to when the text is not a number.
  const int32_t e = c.AddItem(t, 6, "e", "", "d", 9);
  const int32_t memo = c.AddItem(t, 11, "m", "", "memo", 0);
  c.SetItemDefaultList(memo, {100});
  const int32_t g = c.AddItem(t, sccRadioGroup, "g", "Group", "a", 1);
  const int32_t ra = c.AddRadioButton(g, "A", 1, "a");
  const int32_t rb = c.AddRadioButton(g, "B", 2, "b");
  std::vector<std::tuple<int32_t, std::string, int32_t>> events;
  c.OnCustomTabValueChange = [&](TSettingsContainerCore* Sender, int32_t id, const std::string& text, int32_t v,
                                 double) {
    EXPECT_EQ(Sender, &c);
    events.emplace_back(id, text, v);
  };
  c.BuildControls();
  EXPECT_TRUE(events.empty());  // pushing values raises nothing

  auto* edit = static_cast<QLineEdit*>(c.Items[e].Control);
  // The text is stored with its blanks, while the value is read without them as 42. "4x" and an
  // empty text are no numbers and give 9.
  edit->setText(" 42 ");
  EXPECT_EQ(c.Items[e].CurrentText, " 42 ");
  EXPECT_EQ(c.Items[e].CurrentValue, 42);
  edit->setText("4x");
  EXPECT_EQ(c.Items[e].CurrentText, "4x");
  EXPECT_EQ(c.Items[e].CurrentValue, 9);
  edit->setText("");
  EXPECT_EQ(c.Items[e].CurrentText, "");  // a cleared field is saved as cleared
  EXPECT_EQ(events.back(), std::make_tuple(e, std::string(""), 9));
  static_cast<TAdvancedMemo*>(c.Items[memo].Control)->SetText("new memo");
  EXPECT_EQ(c.Items[memo].CurrentText, "new memo");

  // Checking B unchecks A: the unchecked button reports nothing, the group reports b.
  const size_t n = events.size();
  // Two buttons change state here, yet exactly one event may follow, and it carries the group's
  // index with the key and value of B.
  static_cast<QRadioButton*>(c.Items[rb].Control)->setChecked(true);
  ASSERT_EQ(events.size(), n + 1);
  EXPECT_EQ(events.back(), std::make_tuple(g, std::string("b"), 2));
  EXPECT_EQ(c.Items[g].CurrentText, "b");
  EXPECT_TRUE(c.Items[ra].Changed);
  EXPECT_EQ(c.Items[ra].CurrentText, "");

  // Handlers ignore senders without a valid tag.
  QLineEdit stray;
  // There is no item 999, so the sender cannot be matched; a null sender is ignored in the same
  // way.
  stray.setProperty("Tag", 999);
  c.ControlValueChanged(&stray);
  c.ControlValueChanged(nullptr);
  EXPECT_EQ(events.size(), n + 1);
}

TEST(SettingsContainerWidget, LayoutRules) {
  TSettingsContainer c;
  const int32_t a = c.AddTab("A", -1, "");
  c.AddTab("Empty", -1, "");
  const int32_t t3 = c.AddTab("C", -1, "");
  c.AddItem(a, 0, "", "label");
  // Three buttons in a row of items share one parent. The label after them ends the row, so b4
  // gets a new one.
  const int32_t b1 = c.AddItem(a, sccButton, "", "B1");
  const int32_t b2 = c.AddItem(a, sccButton, "", "B2");
  const int32_t b3 = c.AddItem(a, sccButton, "", "B3");
  c.AddItem(a, 1, "", "label");
  const int32_t b4 = c.AddItem(a, sccButton, "", "B4");
  const int32_t m50 = c.AddItem(a, sccMemo, "", "");
  // The list entry is the height of the memo panel. The minimum for 100 is half of it, 50; for 50
  // the expected minimum is 35, more than half.
  c.SetItemDefaultList(m50, {50});
  const int32_t m100 = c.AddItem(a, sccMemoCaption, "", "Memo");
  c.SetItemDefaultList(m100, {100});
  const int32_t noCaption = c.AddItem(a, sccRadioGroup, "", "No caption");
  const int32_t withCaption = c.AddItem(a, sccRadioGroup, "", "With caption");
  // The only difference from the group above. Without it no caption label is built, although the
  // item has a caption text.
  c.Items[withCaption].CaptionTextNumber = 0;
  const int32_t indented = c.AddItem(a, 6, "", "");
  c.Items[indented].Indented = true;
  c.Items[indented].GapAbove = true;
  const int32_t last = c.AddItem(a, 6, "", "");
  const int32_t c1 = c.AddItem(t3, 6, "", "");
  const int32_t hidden = c.AddItem(t3, 6, "", "");
  c.Items[hidden].Shown = false;
  // The container has tabs 0 to 2. An item of tab 7 is accepted when added but gets no control in
  // the build.
  const int32_t strayTab = c.AddItem(7, 6, "", "");
  c.BuildControls();
  const int L = c.IndentUnit();
  EXPECT_GT(L, 0);

  QWidget* row = c.Items[b1].Control->parentWidget();
  EXPECT_EQ(c.Items[b2].Control->parentWidget(), row);
  EXPECT_EQ(c.Items[b3].Control->parentWidget(), row);
  EXPECT_EQ(row->findChildren<TPaddingButton*>().size(), 3);
  EXPECT_EQ(BorderSpacing(c.Items[b2].Control, "SpacingLeft"), 4);
  EXPECT_EQ(BorderSpacing(row, "SpacingTop"), 4);
  EXPECT_NE(c.Items[b4].Control->parentWidget(), row);  // a button after a label starts a row
  c.Tabs[a]->SetOpen(true);
  // Positions exist only after the layout has run, so the tab is opened, the container shown and
  // the events processed before x is compared.
  c.show();
  QApplication::processEvents();
  EXPECT_LT(c.Items[b1].Control->x(), c.Items[b2].Control->x());

  EXPECT_EQ(c.Items[m50].Control->parentWidget()->minimumHeight(), 35);
  EXPECT_EQ(c.Items[m100].Control->parentWidget()->minimumHeight(), 50);
  EXPECT_EQ(c.Items[m100].Control->parentWidget()->height(), 100);

  EXPECT_EQ(c.Items[noCaption].CaptionControl, nullptr);
  EXPECT_EQ(c.Items[noCaption].Control, nullptr);
  auto* label = dynamic_cast<QLabel*>(c.Items[withCaption].CaptionControl);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "With caption");

  QWidget* ind = c.Items[indented].Control;
  // One unit is the normal left margin and the second is the indent. GapAbove raises the top
  // spacing to 11, and the right side keeps 8.
  EXPECT_EQ(BorderSpacing(ind, "SpacingLeft"), 2 * L);
  EXPECT_EQ(BorderSpacing(ind, "SpacingTop"), 11);
  EXPECT_EQ(BorderSpacing(ind, "SpacingRight"), 8);

  // The previous tab's last control gets a bottom spacing of 6 when the next tab begins,
  // also across a tab without items; the last tab's final item keeps its spacing.
  EXPECT_EQ(BorderSpacing(c.Items[last].Control, "SpacingBottom"), 6);
  // Spacing 3 is the normal value. The item stands in the last tab, so no following tab raises it
  // to 6.
  EXPECT_EQ(BorderSpacing(c.Items[c1].Control, "SpacingBottom"), 3);
  EXPECT_EQ(c.Tabs[1]->ContentControl->findChildren<QWidget*>().size(), 0);
  EXPECT_EQ(c.Items[hidden].Control, nullptr);
  EXPECT_EQ(c.Items[strayTab].Control, nullptr);
}

TEST(SettingsContainerWidget, RightToLeftIndentGoesRight) {
  TSettingsContainer c;
  // The direction is set before the build, as spacings are worked out while the controls are
  // created. The indent then goes to the right, L + 8, and the left side keeps its single unit L.
  c.setLayoutDirection(Qt::RightToLeft);
  c.AddTab("A", -1, "");
  const int32_t e = c.AddItem(0, 6, "", "");
  c.Items[e].Indented = true;
  c.BuildControls();
  const int L = c.IndentUnit();
  EXPECT_EQ(BorderSpacing(c.Items[e].Control, "SpacingLeft"), L);
  EXPECT_EQ(BorderSpacing(c.Items[e].Control, "SpacingRight"), L + 8);
}

TEST(SettingsContainerWidget, ParentModesPutItemsIntoPanels) {
  TSettingsContainer c;
  c.AddTab("A", -1, "");
  const int32_t check = c.AddItem(0, sccCheckPanel, "", "Check");
  const int32_t inCheck = c.AddItem(0, 6, "", "");
  // Mode 1 puts the item into the content of the check panel just before it, mode 2 does the same
  // for a collapsible panel. An item without a mode returns to the tab, as the next one shows.
  c.Items[inCheck].ParentMode = 1;
  const int32_t back = c.AddItem(0, 6, "", "");
  const int32_t coll = c.AddItem(0, sccCollapsiblePanel, "", "Coll");
  const int32_t inColl = c.AddItem(0, 6, "", "");
  c.Items[inColl].ParentMode = 2;
  const int32_t label = c.AddItem(0, 0, "", "");
  c.Items[label].ParentMode = 0;
  const int32_t wrong = c.AddItem(0, 6, "", "");
  c.Items[wrong].ParentMode = 1;  // the item before is no check panel: parent stays
  c.BuildControls();
  EXPECT_EQ(c.Items[inCheck].Control->parentWidget(), static_cast<TCheckPanel*>(c.Items[check].Control)->GetTab());
  EXPECT_EQ(c.Items[back].Control->parentWidget(), c.Tabs[0]->ContentControl);
  EXPECT_EQ(c.Items[inColl].Control->parentWidget(),
            static_cast<TCollapsiblePanel*>(c.Items[coll].Control)->GetTab());
  EXPECT_EQ(c.Items[wrong].Control->parentWidget(), c.Tabs[0]->ContentControl);
}

// Follows the ways a click leaves the container. Buttons and links share OnButtonClick, the plus
// button of a memo panel goes to MemoDialogHook, and the buttons below a list view act on that
// view.
TEST(SettingsContainerWidget, ButtonsLinksMemoDialogAndListViewButtons) {
  TSettingsContainer c;
  const int32_t t = c.AddTab("Tab", 7, "");
  const int32_t button = c.AddItem(t, sccButton, "", "Go");
  const int32_t html = c.AddItem(t, 3, "", "<a href=\"link:5\">x</a>");
  const int32_t memo = c.AddItem(t, sccMemo, "", "Memo");
  c.SetItemDefaultList(memo, {100});
  c.SetItemDefault(memo, "text", 0);
  c.Items[memo].CaptionTextNumber = 8;
  const int32_t view = c.AddItem(t, sccListView, "", "");
  c.AddListViewColumn(view, c.AddColumnDefinition(0, 9));
  const int32_t buttons = c.AddItem(t, sccListViewButtons, "", "");
  // Ties the button row to its list view by item index; it has to be set before the build.
  c.Items[buttons].CurrentValue = view;
  std::vector<int32_t> clicks;
  c.OnButtonClick = [&](TSettingsContainerCore*, int32_t id) { clicks.push_back(id); };
  c.BuildControls();

  static_cast<QPushButton*>(c.Items[button].Control)->click();
  // The number in "link:5" arrives as the id, in the place where a button reports its item index.
  static_cast<THTMLPanel*>(c.Items[html].Control)->OnLinkClick(c.Items[html].Control, 5);
  EXPECT_EQ(clicks, (std::vector<int32_t>{button, 5}));

  std::string caption, text;
  int32_t hookItem = -1;
  c.MemoDialogHook = [&](int32_t i, const std::string& cap, int32_t, const std::string&, const std::string& t) {
    hookItem = i;
    caption = cap;
    text = t;
  };
  auto* panel = static_cast<TExpandablePanel*>(c.Items[memo].Control->parentWidget());
  // Without a TextHook the dialog caption is the item's literal "Memo". Once the hook is set, it
  // is joined from the tab's number 7 and the memo's number 8: "T7 - T8".
  panel->OnButtonPlusClick(panel);
  EXPECT_EQ(hookItem, memo);
  EXPECT_EQ(caption, "Memo");
  EXPECT_EQ(text, "text");
  c.TextHook = [](int32_t n) { return "T" + std::to_string(n); };
  panel->OnButtonPlusClick(panel);
  EXPECT_EQ(caption, "T7 - T8");
  // Text coming back from a dialog must reach both the control and the stored value.
  c.SetMemoText(memo, "from dialog");
  EXPECT_EQ(static_cast<TAdvancedMemo*>(c.Items[memo].Control)->Text(), "from dialog");
  EXPECT_EQ(c.Items[memo].CurrentText, "from dialog");

  auto* lv = static_cast<TVirtualListView*>(c.Items[view].Control);
  lv->AddItem(1, false, {"a"}, {});
  lv->AddItem(2, false, {"b"}, {});
  lv->AddItem(3, false, {"c"}, {});
  lv->EndUpdate();
  auto rowButtons = c.Items[buttons].Control->findChildren<TPaddingButton*>();
  ASSERT_EQ(rowButtons.size(), 4);
  auto buttonNo = [&](int n) {
    for (auto* b : rowButtons)
      if (b->property("Tag").toInt() == n) return b;
    // The cast gives both return statements the same type, which the deduced return type of the
    // lambda requires.
    return static_cast<TPaddingButton*>(nullptr);
  };
  EXPECT_EQ(buttonNo(2)->text(), "Button2");
  // No row has been selected, so button 2 leaves all three rows in place; button 4 empties the
  // view regardless of the selection.
  buttonNo(2)->click();
  EXPECT_EQ(lv->ItemCount(), 3);
  buttonNo(4)->click();
  EXPECT_EQ(lv->ItemCount(), 0);
}

TEST(SettingsContainerWidget, WheelMovesTheScrollBox) {
  TSettingsContainer c;
  c.AddTab("A", -1, "", scTabTypeCheckBox, true, true);
  int32_t label = -1;
  // Sixty labels in a container 150 pixels high ensure a scroll range that reaches past the
  // positions used below.
  for (int i = 0; i < 60; ++i) label = c.AddItem(0, 0, "", "A label line " + std::to_string(i));
  c.resize(200, 150);
  c.BuildControls();
  c.show();
  QApplication::processEvents();
  QScrollBar* bar = c.ScrollBox()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 60);
  bar->setValue(50);
  // A delta of 120 moves the bar by 12, from 50 to 38. The delta -5 is too small to move it at
  // all.
  c.ApplyWheelDelta(120);
  EXPECT_EQ(bar->value(), 38);
  c.ApplyWheelDelta(-5);
  EXPECT_EQ(bar->value(), 38);
  QWidget* w = c.Items[label].Control;
  QWheelEvent e(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  // The event goes to a label deep inside the box and must still scroll it: -120 moves the bar
  // back from 38 to 50.
  QApplication::sendEvent(w, &e);
  EXPECT_EQ(bar->value(), 50);
}

TEST(SettingsContainerWidget, TabsHeadersMenuAndGroupCaptions) {
  TSettingsContainer c;
  // The number in the caption is replaced by the count of active members. It starts as 2, becomes
  // 1 because only M1 is active, and returns to 2 after M2 is checked.
  const int32_t head = c.AddTab("Group (2)", -1, "", scTabTypeHeader, false, false);
  // Tabs added after this call belong to the group.
  c.SetGroupHead(head);
  const int32_t m1 = c.AddTab("M1", -1, "m1", scTabTypeCheckBox, true, false);
  const int32_t m2 = c.AddTab("M2", -1, "m2", scTabTypeCheckBox, false, false);
  QAction menu("All");
  c.SetMenuItem(&menu);
  std::vector<std::pair<int32_t, bool>> activations;
  c.OnTabActivationChange = [&](TSettingsContainerCore*, int32_t tab, bool state) {
    activations.emplace_back(tab, state);
  };
  c.BuildControls();
  ASSERT_NE(dynamic_cast<QLabel*>(c.Tabs[head]->HeaderControl), nullptr);
  ASSERT_NE(dynamic_cast<QCheckBox*>(c.Tabs[m2]->HeaderControl), nullptr);
  EXPECT_EQ(static_cast<QLabel*>(c.Tabs[head]->HeaderControl)->text(), "Group (1)");

  auto* box = static_cast<QCheckBox*>(c.Tabs[m2]->HeaderControl);
  // A real click, unlike SetActive below, counts as a user change: it activates the tab, opens it
  // and raises one activation event.
  box->click();
  EXPECT_TRUE(c.Tabs[m2]->Active);
  EXPECT_TRUE(c.Tabs[m2]->Open);  // OpenWithCheckBox
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0], std::make_pair(m2, true));
  EXPECT_EQ(static_cast<QLabel*>(c.Tabs[head]->HeaderControl)->text(), "Group (2)");
  EXPECT_TRUE(menu.isChecked());

  menu.trigger();  // a tab is open: everything closes
  EXPECT_FALSE(c.AnyTabOpen());
  EXPECT_FALSE(menu.isChecked());
  EXPECT_FALSE(c.Tabs[m2]->ContentControl->isVisibleTo(&c));
  // With no tab open, the same menu entry opens instead of closing, and its check mark follows.
  menu.trigger();
  EXPECT_TRUE(c.Tabs[head]->Open);
  EXPECT_TRUE(menu.isChecked());

  c.Tabs[m1]->SetActive(false);
  EXPECT_FALSE(static_cast<QCheckBox*>(c.Tabs[m1]->HeaderControl)->isChecked());
  EXPECT_EQ(activations.size(), 1u);  // setting the state is no user change
  c.Tabs[m1]->SetCaption("Renamed");
  EXPECT_EQ(static_cast<QCheckBox*>(c.Tabs[m1]->HeaderControl)->text(), "Renamed");

  auto* opener = dynamic_cast<TPaddingButton*>(c.Tabs[m1]->OpenerControl);
  ASSERT_NE(opener, nullptr);
  EXPECT_EQ(opener->text(), "Options");
  c.SetStrCaptionOptionButtons("More");
  // The new caption reaches opener buttons that are already built.
  EXPECT_EQ(opener->text(), "More");
  opener->click();
  EXPECT_TRUE(c.Tabs[m1]->Open);
}

TEST(SettingsContainerWidget, LabelTabIsActiveAfterLoading) {
  TSettingsContainer c;
  // A tab of this type is added as inactive and the document says active=0, yet it is active after
  // loading, with or without defaults.
  const int32_t t = c.AddTab("L", -1, "l", scTabTypeLabel, false, false);
  c.BuildControls();
  TDocINI doc;
  doc.LoadFromText("[l]\r\nactive=0\r\n");
  c.LoadFromSettings(doc, false, false);
  EXPECT_TRUE(c.Tabs[t]->Active);
  c.LoadFromSettings(doc, true, false);
  EXPECT_TRUE(c.Tabs[t]->Active);
}

TEST(SettingsContainerWidget, RegisteredContainerIsBuiltAndStoredBySettingsObject) {
  TSettingsContainer c;
  const int32_t t = c.AddTab("T", -1, "reg", scTabTypeCheckBox, true, false);
  const int32_t e = c.AddItem(t, 6, "name", "", "def", 0);
  TSettingsObj so;
  so.RegisterComponent(&c, 0, "", "", 0, "");
  // Builds the registered container; nothing here calls BuildControls directly.
  so.InitRegisteredContainers();
  ASSERT_TRUE(c.Built());
  auto* edit = dynamic_cast<QLineEdit*>(c.Items[e].Control);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "def");
  edit->setText("typed");
  TempDir dir;
  // Defaults are left out of the file, so "name" is written only because "typed" differs from
  // "def".
  so.SaveNoDefaultValues = true;
  const std::string file = (dir.path / "s.ini").string();
  ASSERT_TRUE(so.SaveSettings(2, file, false));
  // Read back from disk by a separate document, which proves that the values reached the file.
  TDocINI doc(file);
  EXPECT_EQ(doc.ReadString("reg", "name", "-"), "typed");
  EXPECT_EQ(doc.ReadString("reg", "active", "-"), "1");
  so.ResetToDefaults();
  EXPECT_EQ(edit->text(), "def");
}

TEST(SettingsContainerWidget, RearrangedListBoxReportsItsOrder) {
  TSettingsContainer c;
  const int32_t t = c.AddTab("T", -1, "t", scTabTypeCheckBox, false, false);  // inactive: reported anyway
  const int32_t box = c.AddItem(t, sccListBox, "order", "Order");
  const int32_t a = c.AddListBoxEntry(box, "A", "a");
  const int32_t b = c.AddListBoxEntry(box, "B", "b");
  const int32_t cc = c.AddListBoxEntry(box, "C", "c");
  std::vector<std::tuple<int32_t, std::string, int32_t>> events;
  c.OnCustomTabValueChange = [&](TSettingsContainerCore*, int32_t id, const std::string& text, int32_t v, double) {
    events.emplace_back(id, text, v);
  };
  c.BuildControls();
  auto* lb = static_cast<TVirtualListBox*>(c.Items[box].Control);
  // Takes positions, not item indices: {2, 0, 1} puts C first, then A and B. CurrentList holds the
  // same order as item indices, and the settings hold it as "c|a|b".
  ASSERT_TRUE(lb->ApplyItemOrder({2, 0, 1}));
  lb->OnRearrangingDone(lb);
  EXPECT_EQ(c.Items[box].CurrentList, (TIntArray{cc, a, b}));
  ASSERT_EQ(events.size(), 1u);
  // The event carries no order, just an empty text and 0; a receiver has to read CurrentList.
  EXPECT_EQ(events[0], std::make_tuple(box, std::string(""), 0));
  TDocINI doc;
  c.SaveToSettings(doc, true);
  EXPECT_EQ(doc.ReadString("t", "order", "-"), "c|a|b");
  c.ResetToDefaults();
  TIntArray shown;
  // The reset must also rearrange the control, not only the stored list.
  lb->GetItemOrder(shown);
  EXPECT_EQ(shown, (TIntArray{a, b, cc}));
}

// The first column definition has field type 0 and the second type 2. The dialog opened by button
// 1 gets one input control for each of them.
TEST(SettingsContainerWidget, FirstListViewButtonOpensTheFieldDialog) {
  TSettingsContainer c;
  c.AddTab("T", -1, "");
  const int32_t view = c.AddItem(0, sccListView, "", "");
  c.AddListViewColumn(view, c.AddColumnDefinition(0, 1));
  c.AddListViewColumn(view, c.AddColumnDefinition(2, 2));
  const int32_t buttons = c.AddItem(0, sccListViewButtons, "", "");
  c.Items[buttons].CurrentValue = view;
  c.TextHook = [](int32_t n) { return "Field " + std::to_string(n); };
  c.BuildControls();
  const auto before = QApplication::topLevelWidgets().size();
  for (auto* b : c.Items[buttons].Control->findChildren<TPaddingButton*>())
    if (b->property("Tag").toInt() == 1) b->click();
  QDialog* dialog = nullptr;
  // The click returns while the dialog is still open, so it can be found among the visible
  // top-level windows.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) dialog = d;
  ASSERT_NE(dialog, nullptr);
  EXPECT_GT(QApplication::topLevelWidgets().size(), before);
  // Field type 0 becomes a single-line text, 2 stays a check box; both start as "1".
  EXPECT_EQ(dialog->findChildren<QLineEdit*>().size(), 1);
  ASSERT_EQ(dialog->findChildren<QCheckBox*>().size(), 1);
  EXPECT_TRUE(dialog->findChildren<QCheckBox*>()[0]->isChecked());
  dialog->close();
  delete dialog;
}

TEST(SettingsContainerWidget, EnlargedMemoPanelMovesTheControlsBelow) {
  TSettingsContainer c;
  c.AddTab("T", -1, "", scTabTypeCheckBox, true, true);
  const int32_t memo = c.AddItem(0, sccMemo, "", "");
  // Sets the starting height of the memo panel to 60.
  c.SetItemDefaultList(memo, {60});
  const int32_t edit = c.AddItem(0, 6, "", "");
  c.resize(300, 400);
  c.BuildControls();
  c.show();
  QApplication::processEvents();
  QWidget* panel = c.Items[memo].Control->parentWidget();
  const int before = c.Items[edit].Control->y();
  EXPECT_EQ(panel->height(), 60);
  EXPECT_GE(before, panel->y() + 60);
  // Growing from 60 to 110 must push the edit field down by the same 50. The layout does that
  // while events are processed, so the position is read only after that.
  panel->resize(panel->width(), 110);
  QApplication::processEvents();
  EXPECT_EQ(c.Items[edit].Control->y(), before + 50);
}
