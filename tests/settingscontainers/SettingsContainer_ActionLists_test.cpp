// The settings container's action-list items: chooser, views, popup, commands, heights.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <random>

#include "ActionListDemoModel.h"
#include "SettingsContainerTestFiles.h"
#include "SettingsContainer.h"
#include "SettingsContainerActionListDialogsSpr.h"
#include "controls/AdvancedMemo.h"
#include "controls/ExpandablePanel.h"
#include "controls/IDComboBox.h"
#include "controls/PaddingButton.h"
#include "controls/VirtualListView.h"

namespace fs = std::filesystem;
using sctest::TempDir;
using sctest::WriteAll;

namespace {

// Checks how action-list items build their chooser, views and popup, with a recording hook in
// place of real loading. Choosing a list or switching the view ends in a call of ActionListHook
// with item, code and list id, which lands in hook; edits reported by the container land in
// events. Rows are put into the view directly by FillRows. SetUp only describes the container, so
// each test calls BuildControls before it touches a control, and the root folder must be set
// before that.
class ActionListItems : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.path;
    WriteAll(root / "lists" / "x.al", "replace 1 a b\r\n");
    // A file with another extension than the item's "al", so it must not appear in the chooser.
    WriteAll(root / "lists" / "y.txt", "");
    SetActionListRootOverride(root.string());
    demo::FillModel(model);
    c.ActionTypeModel = &model;
    tab = c.AddTab("Lists", -1, "lists", scTabTypeCheckBox, true, true);
    item = c.AddActionListItem(tab, "list", "List", "lists", "al");
    c.ActionListHook = [this](int32_t i, int32_t code, const std::string& id) { hook.emplace_back(i, code, id); };
    c.OnCustomTabValueChange = [this](TSettingsContainerCore*, int32_t id, const std::string& text, int32_t v,
                                      double) { events.emplace_back(id, text, v); };
    // Fixed to false, so the visible popup entries do not depend on what the system clipboard
    // holds.
    c.ClipboardHasTextFunc = [] { return false; };
  }
  void TearDown() override {
    SetActionListRootOverride("");
  }
  TSettingsContainerActionListWrapperT& W() { return c.ActionLists[0]; }
  TVirtualListView& View() { return *W().ListView; }
  // Returns the tags sorted, so tests can compare the set of visible entries without relying on
  // menu order; separators are left out.
  std::vector<int32_t> VisibleTags() {
    std::vector<int32_t> tags;
    for (QAction* a : c.ActionListPopup()->actions())
      if (!a->isSeparator() && a->isVisible()) tags.push_back(a->property("Tag").toInt());
    std::sort(tags.begin(), tags.end());
    return tags;
  }
  // Fills the rows without choosing a list, so no hook call is recorded and the chosen list stays
  // "default". The count is updated afterwards so that the view takes in the new rows.
  void FillRows(const std::string& text) {
    ActionListTextToListView(View(), model, text, true);
    View().UpdateItemCount();
  }

  TempDir dir;
  fs::path root;
  // Declared before the container, which holds its address until it is destroyed.
  TActionListObj model;
  TSettingsContainer c;
  int32_t tab = -1, item = -1;
  std::vector<std::tuple<int32_t, int32_t, std::string>> hook;
  std::vector<std::tuple<int32_t, std::string, int32_t>> events;
};

}  // namespace

TEST_F(ActionListItems, BuildFillsTheChooserAndPushesTheSelection) {
  c.BuildControls();
  auto* chooser = dynamic_cast<TIDComboBox*>(c.Items[item].Control);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(W().Chooser, chooser);
  // The default list and x.al; y.txt is left out. A file is captioned without its extension but
  // keeps the full name as its string id.
  ASSERT_EQ(chooser->Count(), 2);
  EXPECT_EQ(chooser->GetItemCaption(0), "Default List");
  EXPECT_EQ(chooser->GetItemStrId(0), "default");
  EXPECT_EQ(chooser->GetItemIntId(0), 2);
  EXPECT_EQ(chooser->GetItemCaption(1), "x");
  EXPECT_EQ(chooser->GetItemStrId(1), "x.al");
  EXPECT_EQ(chooser->GetItemIntId(1), 3);
  EXPECT_FALSE(chooser->AllowEditing());
  // Pushing the values calls the hook with the chooser's selection.
  ASSERT_FALSE(hook.empty());
  EXPECT_EQ(hook.back(), std::make_tuple(item, 2, std::string("default")));

  // The editor panel with both views, the button row with four buttons.
  ASSERT_NE(W().EditorPanel, nullptr);
  EXPECT_EQ(W().EditorPanel->height(), 140);
  EXPECT_EQ(W().EditorPanel->minimumHeight(), 75);
  EXPECT_EQ(W().EditorPanel->ResizeAreaBottom, 7);
  EXPECT_EQ(View().property("Tag").toInt(), item);
  EXPECT_EQ(W().Memo->property("Tag").toInt(), item);
  EXPECT_FALSE(W().Memo->isVisibleTo(W().EditorPanel));
  // The buttons are stored in swapped pairs: 2, 1, 4, 3. Their number, not their index, identifies
  // them.
  EXPECT_EQ(W().Buttons[0]->text(), "Button2");
  EXPECT_EQ(W().Buttons[1]->text(), "Button1");
  EXPECT_EQ(W().Buttons[2]->text(), "Button4");
  EXPECT_EQ(W().Buttons[3]->text(), "Button3");
  EXPECT_EQ(c.GetActionListEditControl(item), &View());
  EXPECT_EQ(c.GetActionListEditControl(item + 1), nullptr);

  // Choosing a list: the hook comes before the value is stored.
  hook.clear();
  chooser->SetSelectedStrId("x.al");
  c.ControlValueChanged(chooser);
  ASSERT_EQ(hook.size(), 1u);
  EXPECT_EQ(hook[0], std::make_tuple(item, 3, std::string("x.al")));
  EXPECT_EQ(c.Items[item].CurrentText, "x.al");
  EXPECT_EQ(c.Items[item].CurrentValue, 3);
}

TEST_F(ActionListItems, PopupInRowsAndInTextView) {
  c.BuildControls();
  FillRows("replace 1 a b\r\ncomment x\r\nplain c d\r\n");
  c.EnsureActionListPopup();
  View().SelectRow(0, true);
  View().SelectRow(1, true);
  View().SelectRow(2, true);
  c.ActionListPopupShowing(item);
  auto tags = VisibleTags();
  // Captures tags by reference, so it looks into the new list after tags is assigned again below.
  auto has = [&](int32_t t) { return std::find(tags.begin(), tags.end(), t) != tags.end(); };
  // With all three rows selected, entries 5 and 6 are hidden. Command 6 removes the rows that are
  // not selected and would have nothing to do; deselecting one row brings both back.
  EXPECT_FALSE(has(5));
  EXPECT_FALSE(has(6));
  EXPECT_TRUE(has(7));
  EXPECT_TRUE(has(9));
  EXPECT_TRUE(has(10));
  EXPECT_TRUE(has(12));   // replace can swap
  EXPECT_TRUE(has(14));   // "c" can be added
  EXPECT_FALSE(has(20));  // no "c" to remove
  EXPECT_FALSE(has(11));
  EXPECT_FALSE(has(13));

  View().SelectRow(2, false);
  c.ActionListPopupShowing(item);
  tags = VisibleTags();
  EXPECT_TRUE(has(5));
  EXPECT_TRUE(has(6));

  // Command 9 switches to the text view and calls the hook with code 7, command 8 returns to the
  // rows with code 6. Both pass the id of the current list.
  c.ActionListCommand(item, 9);
  EXPECT_EQ(W().ViewMode, 1);
  EXPECT_EQ(c.GetActionListEditControl(item), W().Memo);
  EXPECT_EQ(hook.back(), std::make_tuple(item, 7, std::string("default")));
  c.ActionListPopupShowing(item);
  // The row commands vanish in the text view. Entry 13, which discards edits, joins only once
  // Modified is set.
  EXPECT_EQ(VisibleTags(), (std::vector<int32_t>{1, 8}));
  W().Modified = true;
  c.ActionListPopupShowing(item);
  EXPECT_EQ(VisibleTags(), (std::vector<int32_t>{1, 8, 13}));
  // Separators between hidden items are hidden too.
  int visibleSeparators = 0;
  for (QAction* a : c.ActionListPopup()->actions())
    if (a->isSeparator() && a->isVisible()) ++visibleSeparators;
  EXPECT_LE(visibleSeparators, 2);

  c.ActionListCommand(item, 8);
  EXPECT_EQ(W().ViewMode, 0);
  EXPECT_EQ(hook.back(), std::make_tuple(item, 6, std::string("default")));
}

TEST_F(ActionListItems, RowCommandsAndDiscardingEdits) {
  c.BuildControls();
  FillRows("replace 1 a b\r\ncomment x\r\nplain c d\r\n");
  int changes = 0;
  // Replaces the container's own change handler by a counter, so the edits below do not mark the
  // list as modified.
  View().OnChange = [&](TVirtualListViewCore*) { ++changes; };
  View().SelectRow(0, true);
  c.ActionListCommand(item, 14);  // add "c"
  EXPECT_EQ(View().ItemStore[0].StrCells[4], "-c");
  EXPECT_EQ(changes, 1);
  c.ActionListCommand(item, 12);  // swap
  EXPECT_EQ(View().ItemStore[0].StrCells[2], "b");
  EXPECT_EQ(changes, 2);
  c.ActionListCommand(item, 20);  // remove "c"
  EXPECT_EQ(View().ItemStore[0].StrCells[4], "");
  // One selected row of three: command 6 drops the two others, then command 7 empties the list.
  c.ActionListCommand(item, 6);
  EXPECT_EQ(View().ItemCount(), 1);
  c.ActionListCommand(item, 7);
  EXPECT_EQ(View().ItemCount(), 0);

  W().Modified = true;
  W().PendingText = "edited";
  W().StorageKind = scActionListInFile;
  W().ListID = "x.al";
  hook.clear();
  // Discarding clears the flag and the pending text, then asks the hook once for the stored list
  // again: kind 3 with "x.al". The event carries an empty text and 0, not the list's content.
  c.ActionListCommand(item, 13);
  EXPECT_FALSE(W().Modified);
  EXPECT_EQ(W().PendingText, "");
  ASSERT_EQ(hook.size(), 1u);
  EXPECT_EQ(hook[0], std::make_tuple(item, 3, std::string("x.al")));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), std::make_tuple(item, std::string(""), 0));
}

TEST_F(ActionListItems, CellEditFollowsTheActionType) {
  c.BuildControls();
  FillRows("replace 1 a b\r\ncomment x\r\n");
  // Every column from 1 to 4 of a "replace" row may be edited, while a "comment" row allows column
  // 2 and refuses 1 and 3.
  struct Case {
    int32_t row, column;
    bool allowed;
  } cases[] = {{0, 1, true}, {0, 2, true}, {0, 3, true}, {0, 4, true}, {1, 1, false}, {1, 2, true}, {1, 3, false}};
  for (const auto& k : cases) {
    TVirtualListViewCellInfo info;
    View().CellInfoOfRow(k.row, k.column, info);
    ASSERT_EQ(info.ColumnTag, k.column);
    std::string value = info.Text;
    // Starts as true, so the handler has to clear it for a cell that must not be edited.
    bool canChange = true, show = true;
    View().OnCellChangeInit(&View(), info, info.ItemIndex, info.ID, value, canChange, show);
    EXPECT_EQ(canChange, k.allowed) << k.row << " " << k.column;
  }
}

TEST_F(ActionListItems, HeightsAreAppliedWhenValuesArePushed) {
  c.BuildControls();
  TDocINI doc;
  doc.LoadFromText("[lists]\r\nheight=211\r\ndefault=plain a b\r\n");
  auto keep = c.ActionListHook;
  // Without a hook the loaded height 211 is only remembered in PendingHeight. UpdateControls
  // applies it once the hook is back and sets PendingHeight to 0.
  c.ActionListHook = nullptr;
  c.LoadFromSettings(doc, false, false);
  EXPECT_EQ(W().PendingHeight, 211);  // no hook: the height waits
  EXPECT_EQ(W().EditorPanel->height(), 140);
  c.ActionListHook = keep;
  c.UpdateControls();
  EXPECT_EQ(W().PendingHeight, 0);
  EXPECT_EQ(W().EditorPanel->height(), 211);
  EXPECT_EQ(W().KeptText, "plain a b");
  TDocINI saved;
  c.SaveToSettings(saved, true);
  EXPECT_EQ(saved.ReadString("lists", "height", "-"), "211");
  EXPECT_EQ(saved.ReadString("lists", "default", "-"), "plain a b");
  // 140 is the height the panel is built with. Saving without defaults leaves the key out at that
  // height, whereas 211 was written.
  W().EditorPanel->resize(W().EditorPanel->width(), 140);
  TDocINI again;
  c.SaveToSettings(again, true);
  EXPECT_EQ(again.ReadString("lists", "height", "-"), "-");
}

// Each item has its own chooser, filled from the same folder, so both offer x.al at index 1. The
// popup is created once and handed out again.
TEST_F(ActionListItems, TwoItemsShareOneFolder) {
  const int32_t second = c.AddActionListItem(tab, "", "Second", "lists", "al");
  c.BuildControls();
  auto* a = static_cast<TIDComboBox*>(c.Items[item].Control);
  auto* b = static_cast<TIDComboBox*>(c.Items[second].Control);
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(b->GetItemStrId(1), a->GetItemStrId(1));
  EXPECT_EQ(c.ActionListPopup(), c.EnsureActionListPopup());  // one popup for both
}
