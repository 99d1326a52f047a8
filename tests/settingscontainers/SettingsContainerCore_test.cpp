// The settings container's core without widgets: values, list orders, radio values,
// settings keys, defaults, group captions and the action-list rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "SettingsContainerTestFiles.h"
#include "SettingsContainerCore.h"
#include "ZelActionListObjetcs.h"
#include "base/ZelTextFiles.h"
#include "framework/ZelConfig.h"
#include "framework/ZelSettingsObject.h"

namespace fs = std::filesystem;
using sctest::ReadAll;
using sctest::TempDir;
using sctest::WriteAll;

namespace {

// Records what the container reports, so a test can check both the count and the content of its
// events. Attach puts lambdas that hold this recorder's address into the container, so the
// recorder must stay where it is while the container can raise events. The trailing double of the
// custom event is dropped.
struct Events {
  std::vector<std::tuple<int32_t, std::string, int32_t>> custom;
  std::vector<std::pair<int32_t, TSettingsContainerStandardTabType>> standard;
  void Attach(TSettingsContainerCore& c) {
    c.OnCustomTabValueChange = [this](TSettingsContainerCore*, int32_t id, const std::string& t, int32_t v, double) {
      custom.emplace_back(id, t, v);
    };
    c.OnStandardTabValueChange = [this](TSettingsContainerCore*, int32_t tab, TSettingsContainerStandardTabType t) {
      standard.emplace_back(tab, t);
    };
  }
};

// A list box whose members a, b, c sit at item indexes 5, 6, 7.
struct ListBoxFixture {
  // Orders are lists of item indexes and not of positions in the box, which is why the tests below
  // expect 5, 6 and 7.
  TSettingsContainerCore c;
  int32_t box = -1;
  ListBoxFixture() {
    c.AddTab("T", -1, "t");
    // These four labels take indexes 0 to 3, so the box gets 4 and its members 5 to 7. Another
    // number of labels would shift the orders expected in the tests.
    for (int i = 0; i < 4; ++i) c.AddItem(0, 0, "", "label");
    box = c.AddItem(0, sccListBox, "order", "Order");
    c.AddListBoxEntry(box, "A", "a");
    c.AddListBoxEntry(box, "B", "b");
    c.AddListBoxEntry(box, "C", "c");
  }
};

}  // namespace

TEST(SettingsContainerCore, ListOrderParsingCompletesAndDropsUnknownPieces) {
  ListBoxFixture f;
  ASSERT_EQ(f.c.Items[f.box].MemberList, (TIntArray{5, 6, 7}));
  // Pieces that name a member come first in their written order, a repeated one counts once, and
  // members left out follow in member order. For "b|x|c" that is 6 for b, nothing for x, 7 for c,
  // and then the missing 5.
  struct Case {
    std::string text;
    TIntArray order;
  } cases[] = {
      {"c|a", {7, 5, 6}},   {"", {5, 6, 7}},      {"a|b|c", {5, 6, 7}}, {"b|x|c", {6, 7, 5}},
      {"c|c|a", {7, 5, 6}}, {"C|a", {5, 6, 7}},   // keys are case-sensitive
      {"7|5", {7, 5, 6}},                          // member indexes stand for themselves
      {"99|a|b", {5, 6, 7}}, {"0|c", {7, 5, 6}},  // numbers that name no member are dropped
  };
  for (const auto& k : cases) EXPECT_EQ(f.c.ParseListOrder(f.box, k.text), k.order) << k.text;

  f.c.Items[f.box].CurrentList = {7, 5, 6};
  EXPECT_EQ(f.c.JoinListOrder(f.box), "c|a|b");
  // Joining writes just what CurrentList holds. Unlike parsing, it does not fill in the missing
  // members.
  f.c.Items[f.box].CurrentList.clear();
  EXPECT_EQ(f.c.JoinListOrder(f.box), "");
}

TEST(SettingsContainerCore, RadioValuesAndValueTextsByKind) {
  TSettingsContainerCore c;
  c.AddTab("T", -1, "t");
  // The number 20 given here is also what the unknown key "zz" must produce in the table below.
  const int32_t g = c.AddItem(0, sccRadioGroup, "mode", "Mode", "b", 20);
  c.AddRadioButton(g, "A", 10, "a");
  c.AddRadioButton(g, "B", 20, "b");
  c.AddRadioButton(g, "B again", 30, "b");
  EXPECT_EQ(c.RadioValueFromKey(g, "b", -1), 20);  // the first member with the key
  EXPECT_EQ(c.RadioValueFromKey(g, "B", -1), -1);
  // The last argument is the result when no member has the key.
  EXPECT_EQ(c.RadioValueFromKey(g, "", 7), 7);

  // Kind 6 ignores spaces around a number but takes nothing from a partly numeric text, so "4x"
  // gives 0 and not 4. For kind 24 the unknown "middle" gives 0, the same as "left".
  struct Case {
    int32_t kind;
    std::string text;
    int32_t value;
  } cases[] = {
      {6, " 42 ", 42}, {6, "4x", 0},         {sccRadioGroup, "a", 10}, {sccRadioGroup, "zz", 20},
      {24, "right", 1}, {24, "center", 2},   {24, "left", 0},          {24, "middle", 0},
      {25, "MB", sizeTypeMB},                {26, "utf-8", 65001},     {27, "7", 7},
  };
  for (const auto& k : cases) {
    int32_t idx = g;
    // The radio cases need the existing group, because the keys are looked up in its members. The
    // other kinds get a new item without a default number.
    if (k.kind != sccRadioGroup) idx = c.AddItem(0, k.kind, "k", "");
    // No case expects -99, so a call that returns true without writing a value fails the
    // comparison below.
    int32_t v = -99;
    ASSERT_TRUE(c.ValueFromText(idx, k.text, v));
    EXPECT_EQ(v, k.value) << k.kind << " " << k.text;
  }
  int32_t v = 0;
  EXPECT_EQ(c.ValueFromText(c.AddItem(0, 27, "k", ""), "crlf", v), true);
  // The expected number comes from the key function itself, so this check holds whatever id it
  // assigns. The "7" in the table shows that the same kind also takes a plain number.
  EXPECT_EQ(v, int32_t(LineBreakKeyToID("crlf")));
}

TEST(SettingsContainerCore, ChangesAreStoredAndReportedByTheTabRules) {
  TSettingsContainerCore c;
  Events ev;
  ev.Attach(c);
  const int32_t active = c.AddTab("A", -1, "a", scTabTypeCheckBox, true, false);
  const int32_t inactive = c.AddTab("B", -1, "b", scTabTypeCheckBox, false, false);
  const int32_t standard = c.AddTab("C", -1, "c", scTabTypeCheckBox, true, false);
  // The tab type is set after the tab is made. From here on, changes on this tab go to the
  // standard event, even though its items are ordinary ones.
  c.Tabs[standard]->StandardTabType = scStandardTabLineBreaks;
  const int32_t e1 = c.AddItem(active, 6, "e1", "", "old", 1);
  const int32_t e2 = c.AddItem(inactive, 6, "e2", "", "old", 1);
  const int32_t e3 = c.AddItem(standard, 6, "e3", "", "old", 1);
  const int32_t combo = c.AddItem(active, 17, "c", "", "x", 3);
  const int32_t g = c.AddItem(active, sccRadioGroup, "g", "", "a", 1);
  const int32_t ra = c.AddRadioButton(g, "A", 1, "a");
  const int32_t rb = c.AddRadioButton(g, "B", 2, "b");
  (void)ra;

  // The braces hold the text and the number read from a control. Both are stored in the item
  // before the checks, and both reach the event.
  EXPECT_TRUE(c.TakeControlValue(e1, {"new", 5, 0}));
  EXPECT_EQ(c.Items[e1].CurrentText, "new");
  EXPECT_EQ(c.Items[e1].CurrentValue, 5);
  ASSERT_EQ(ev.custom.size(), 1u);
  EXPECT_EQ(ev.custom[0], std::make_tuple(e1, std::string("new"), 5));

  // An inactive tab without its always-report flag: stored, not reported.
  EXPECT_TRUE(c.TakeControlValue(e2, {"q", 2, 0}));
  EXPECT_EQ(c.Items[e2].CurrentText, "q");
  EXPECT_EQ(ev.custom.size(), 1u);
  // The tab's own flag is tried first and taken back, then the container-wide switch. Each must
  // lift the restriction by itself, so the count goes from 1 to 2 and then to 3.
  c.Tabs[inactive]->AlwaysReport = true;
  c.TakeControlValue(e2, {"r", 2, 0});
  EXPECT_EQ(ev.custom.size(), 2u);
  c.Tabs[inactive]->AlwaysReport = false;
  c.ExecuteValueChangeOnlyIfTabActive = false;
  c.TakeControlValue(e2, {"s", 2, 0});
  EXPECT_EQ(ev.custom.size(), 3u);
  c.ExecuteValueChangeOnlyIfTabActive = true;

  // A standard tab reports its type, not the item.
  c.TakeControlValue(e3, {"t", 0, 0});
  // One standard event and an unchanged custom count of 3 show that the two events exclude each
  // other for this tab.
  ASSERT_EQ(ev.standard.size(), 1u);
  EXPECT_EQ(ev.standard[0], std::make_pair(standard, scStandardTabLineBreaks));
  EXPECT_EQ(ev.custom.size(), 3u);

  // A combo box with nothing selected yields an empty text: nothing taken, nothing raised.
  EXPECT_FALSE(c.TakeControlValue(combo, {"", -1, 0}));
  EXPECT_EQ(c.Items[combo].CurrentText, "x");
  // Changed is set although the text was refused, so the flag alone does not prove that the item
  // has a new value.
  EXPECT_TRUE(c.Items[combo].Changed);
  // An emptied edit is taken over, with the default value.
  EXPECT_TRUE(c.TakeControlValue(e1, {"", 1, 0}));
  EXPECT_EQ(c.Items[e1].CurrentText, "");
  EXPECT_EQ(std::get<1>(ev.custom.back()), "");

  // A grouped radio button reports the group with the button's key and value.
  c.TakeControlValue(rb, {"1", 1, 0});
  // The button's own text "1" and number 1 only say that it is checked. The group must hold the
  // key and number given when the button was added, here "b" and 2.
  EXPECT_EQ(c.Items[g].CurrentText, "b");
  EXPECT_EQ(c.Items[g].CurrentValue, 2);
  EXPECT_EQ(ev.custom.back(), std::make_tuple(g, std::string("b"), 2));
}

TEST(SettingsContainerCore, SavingLoadingAndResetFollowTheKeyTable) {
  TSettingsContainerCore c;
  // The third argument is the section name under which the tab's state and items are stored. The
  // first flag is the active state, which is off here so that switching it on counts as a change
  // from the default.
  const int32_t t0 = c.AddTab("Check", -1, "check", scTabTypeCheckBox, false, false);
  const int32_t t1 = c.AddTab("Label", -1, "label", scTabTypeLabel, false, false);
  c.AddTab("Unstored", -1, "");
  const int32_t e = c.AddItem(t0, 6, "name", "", "def", 0);
  const int32_t n = c.AddItem(t0, 6, "count", "", "3", 3);
  const int32_t hidden = c.AddItem(t0, 6, "hidden", "", "h", 0);
  // Hidden items and items marked as not stored are left out in the same way, even when a save
  // includes the default values.
  c.Items[hidden].Shown = false;
  const int32_t unstored = c.AddItem(t0, 6, "unstored", "", "u", 0);
  c.Items[unstored].Stored = false;
  const int32_t lbl = c.AddItem(t1, 7, "other", "", "o", 0);
  // Tab 2 is the one without a section name, so this item has nowhere to go. The check for a
  // nameless section further down covers it.
  c.AddItem(2, 6, "lost", "", "l", 0);

  // Saving without defaults: nothing at defaults, no "open" for a closed tab, no "active" for
  // an inactive one, never "active" for a label tab.
  TDocINI doc;
  c.SaveToSettings(doc, true);
  EXPECT_EQ(doc.GetText(), "");
  // The field is set directly and not through TakeControlValue, so the save has to find the change
  // by comparing with the default instead of relying on the Changed flag.
  c.Items[e].CurrentText = "changed";
  c.Tabs[t0]->Active = true;
  c.SaveToSettings(doc, true);
  EXPECT_EQ(doc.ReadString("check", "name", "-"), "changed");
  EXPECT_EQ(doc.ReadString("check", "active", "-"), "1");
  EXPECT_EQ(doc.ReadString("check", "open", "-"), "-");
  EXPECT_EQ(doc.ReadString("check", "count", "-"), "-");

  // A new document, so that keys left by the save above cannot satisfy these checks.
  TDocINI all;
  c.SaveToSettings(all, false);
  EXPECT_EQ(all.ReadString("check", "open", "-"), "0");
  EXPECT_EQ(all.ReadString("check", "count", "-"), "3");
  EXPECT_EQ(all.ReadString("check", "hidden", "-"), "-");
  EXPECT_EQ(all.ReadString("check", "unstored", "-"), "-");
  EXPECT_EQ(all.ReadString("label", "active", "-"), "-");
  EXPECT_EQ(all.ReadString("label", "open", "-"), "0");
  EXPECT_EQ(all.ReadString("label", "other", "-"), "o");
  EXPECT_FALSE(all.SectionExists(""));

  // A missing key without defaults keeps the value and the changed flag.
  TDocINI partial;
  // The file names the label tab's active state only to show that it is ignored. The keys "count"
  // and "open" are missing on purpose.
  partial.LoadFromText("[check]\r\nname=from file\r\nactive=0\r\n[label]\r\nactive=0\r\n");
  c.Items[n].CurrentText = "7";
  c.Items[n].CurrentValue = 7;
  // The second argument says whether a missing key brings back the default. The third marks a
  // first load, which matters for the panel heights tested in ActionListHeightsAndKeptText.
  c.LoadFromSettings(partial, false, false);
  EXPECT_EQ(c.Items[e].CurrentText, "from file");
  EXPECT_TRUE(c.Items[e].Changed);
  EXPECT_EQ(c.Items[n].CurrentText, "7");
  EXPECT_EQ(c.Items[n].CurrentValue, 7);
  // The 7 was written straight into the fields, which leaves Changed alone, and the load found no
  // key for the item, so the flag is still false.
  EXPECT_FALSE(c.Items[n].Changed);
  EXPECT_FALSE(c.Tabs[t0]->Active);
  EXPECT_TRUE(c.Tabs[t1]->Active);  // a label tab is always active
  // With defaults for missing keys the default comes back, and missing states are false.
  c.Tabs[t0]->Open = true;
  c.LoadFromSettings(partial, true, false);
  EXPECT_EQ(c.Items[n].CurrentText, "3");
  EXPECT_EQ(c.Items[n].CurrentValue, 3);
  EXPECT_FALSE(c.Tabs[t0]->Open);
  EXPECT_TRUE(c.Tabs[t1]->Active);

  // The tab was created inactive, so the reset must take this back as well as the item's text.
  c.Tabs[t0]->Active = true;
  c.ResetToDefaults();
  EXPECT_EQ(c.Items[e].CurrentText, "def");
  EXPECT_FALSE(c.Items[e].Changed);
  EXPECT_FALSE(c.Tabs[t0]->Active);
  EXPECT_EQ(c.Items[lbl].CurrentText, "o");
}

TEST(SettingsContainerCore, ListBoxOrderRoundTripsThroughTheSettings) {
  ListBoxFixture f;
  // This order differs from the member order 5, 6, 7, so a save that leaves out defaults still has
  // to write it. The text is built from CurrentList.
  f.c.Items[f.box].CurrentList = {7, 5, 6};
  TDocINI doc;
  f.c.SaveToSettings(doc, true);
  EXPECT_EQ(doc.ReadString("t", "order", "-"), "c|a|b");
  f.c.ResetToDefaults();
  EXPECT_EQ(f.c.Items[f.box].CurrentList, (TIntArray{5, 6, 7}));
  TDocINI stored;
  stored.LoadFromText("[t]\r\norder=c|a\r\n");
  f.c.LoadFromSettings(stored, false, false);
  EXPECT_EQ(f.c.Items[f.box].CurrentList, (TIntArray{7, 5, 6}));
  // CurrentText keeps the short text of the file while CurrentList holds the completed order. The
  // two may therefore differ after a load, and code that needs the full order has to use the list.
  EXPECT_EQ(f.c.Items[f.box].CurrentText, "c|a");
}

TEST(SettingsContainerCore, GroupCaptionsCountActiveCheckBoxMembers) {
  // An old count is cut off at the parenthesis before the new one is added, so repeated updates do
  // not pile up counts. A count of 0 adds nothing, and "(x)" shows that the cut also happens when
  // no text stands before it.
  EXPECT_EQ(TSettingsContainerCore::GroupCaption("Group (2)", 1, true), "Group (1)");
  EXPECT_EQ(TSettingsContainerCore::GroupCaption("Group (2)", 0, true), "Group");
  EXPECT_EQ(TSettingsContainerCore::GroupCaption("Group", 3, false), "Group");
  EXPECT_EQ(TSettingsContainerCore::GroupCaption("(x)", 2, true), " (2)");

  TSettingsContainerCore c;
  const int32_t head = c.AddTab("Group (2)", -1, "");
  // Tabs added after this call join the group, so the head must be set before its members are
  // made.
  c.SetGroupHead(head);
  const int32_t m1 = c.AddTab("M1", -1, "", scTabTypeCheckBox, true, false);
  const int32_t m2 = c.AddTab("M2", -1, "", scTabTypeCheckBox, false, false);
  c.AddTab("L", -1, "", scTabTypeLabel, true, false);  // active, but not a check-box tab
  EXPECT_EQ(c.Tabs[m2]->GroupHeadIndex, head);
  c.BuildControls();
  c.UpdateGroupCaptions();
  // M1 alone counts: M2 is inactive, and L is active but a label tab.
  EXPECT_EQ(c.Tabs[head]->Caption, "Group (1)");
  c.Tabs[m2]->Active = true;
  c.UpdateGroupCaptions();
  EXPECT_EQ(c.Tabs[head]->Caption, "Group (2)");
  // The active label tab is missing from this total too, so it is not a count of all tabs whose
  // Active flag is set.
  EXPECT_EQ(c.TabActiveCount(), 2);
  c.Tabs[m1]->Active = c.Tabs[m2]->Active = false;
  c.UpdateGroupCaptions();
  EXPECT_EQ(c.Tabs[head]->Caption, "Group");

  // The tab menu: opens group heads with active members, then closes everything.
  c.Tabs[m1]->Active = true;
  // The result is the state the call leaves behind: true after opening, false after closing. M1
  // makes its head open but stays closed itself.
  EXPECT_TRUE(c.ToggleAllTabs());
  EXPECT_TRUE(c.Tabs[head]->Open);
  EXPECT_FALSE(c.Tabs[m1]->Open);
  EXPECT_FALSE(c.ToggleAllTabs());
  EXPECT_FALSE(c.AnyTabOpen());
}

TEST(SettingsContainerCore, RegisteredWithTheSettingsObject) {
  TempDir dir;
  // The override belongs to the process and not to this object, so it is set again at the end to
  // release the temporary folder.
  SetProgramFolderOverride(dir.path.string());
  TSettingsContainerCore c;
  const int32_t t = c.AddTab("Tab", -1, "sc_tab", scTabTypeCheckBox, false, false);
  const int32_t e = c.AddItem(t, 6, "name", "", "def", 0);
  const int32_t w = c.AddActionListItem(t, "list", "List", "lists", "al");
  TSettingsObj so;
  so.ProgName = "LexavoTest";
  // Registering comes before the initialising call, which then builds the container's controls.
  // The settings object keeps working with this same container through the pointer for saving,
  // resetting and loading.
  so.RegisterComponent(&c, 0, "", "", 0, "");
  so.InitRegisteredContainers();
  EXPECT_TRUE(c.Built());

  c.Items[e].CurrentText = "mine";
  c.Tabs[t]->Active = true;
  c.ActionLists[0].KeptText = "a line";
  // One more than 210, the height that counts as the default, so the save below has a reason to
  // write it.
  c.ActionLists[0].PanelHeight = 211;
  so.SaveNoDefaultValues = true;
  const fs::path file = dir.path / "s.ini";
  ASSERT_TRUE(so.SaveSettings(2, file.string(), false));
  const std::string text = ReadAll(file);
  EXPECT_NE(text.find("[sc_tab]"), std::string::npos) << text;
  EXPECT_NE(text.find("name=mine"), std::string::npos) << text;
  EXPECT_NE(text.find("default=a line"), std::string::npos) << text;
  EXPECT_NE(text.find("height=211"), std::string::npos) << text;
  EXPECT_EQ(text.find("list="), std::string::npos) << text;  // the chooser is at its default

  so.ResetToDefaults();
  EXPECT_EQ(c.Items[e].CurrentText, "def");
  // While this flag is false, a load counts as the first one and divides the stored height by the
  // screen scale: 211 / 1.5 is 140.67, rounded to 141. Once it is true, the same file gives 211
  // unchanged.
  so.ProgObjInitialized = false;
  c.ScreenScaleFactor = 1.5;
  ASSERT_TRUE(so.LoadSettings(file.string(), false));
  EXPECT_EQ(c.Items[e].CurrentText, "mine");
  EXPECT_EQ(c.ActionLists[0].KeptText, "a line");
  EXPECT_EQ(c.ActionLists[0].PendingHeight, 141);  // heights scale on the first load
  so.ProgObjInitialized = true;
  ASSERT_TRUE(so.LoadSettings(file.string(), false));
  EXPECT_EQ(c.ActionLists[0].PendingHeight, 211);
  (void)w;
  SetProgramFolderOverride("");
}

TEST(SettingsContainerCore, ActionListHeightsAndKeptText) {
  TSettingsContainerCore c;
  c.ScreenScaleFactor = 1.5;
  const int32_t t = c.AddTab("Tab", -1, "s", scTabTypeCheckBox, true, false);
  c.AddActionListItem(t, "list", "List", "lists", "al");
  // A reference to the list's own record, so what the saves and loads below change is seen through
  // it.
  auto& w = c.ActionLists[0];
  // At scale 1.5 a height of 210 counts as the default and is left out, while 211 and 140 are
  // written as they are, without scaling.
  struct Case {
    int32_t height;
    std::string stored;
  } cases[] = {{210, "-"}, {211, "211"}, {140, "140"}};
  for (const auto& k : cases) {
    w.PanelHeight = k.height;
    // A document of its own for each height; a shared one could still hold the height from the
    // previous round.
    TDocINI doc;
    c.SaveToSettings(doc, true);
    EXPECT_EQ(doc.ReadString("s", "height", "-"), k.stored) << k.height;
    EXPECT_EQ(doc.ReadString("s", "default", "-"), "-");  // an empty kept text is not written
  }
  TDocINI doc;
  doc.LoadFromText("[s]\r\nheight=211\r\ndefault=x\r\n");
  c.LoadFromSettings(doc, false, false);
  EXPECT_EQ(w.PendingHeight, 211);
  EXPECT_EQ(w.KeptText, "x");
  c.LoadFromSettings(doc, false, true);
  EXPECT_EQ(w.PendingHeight, 141);
  TDocINI empty;
  // The section exists but has neither a height nor a default key, so this tests missing keys and
  // not a missing section.
  empty.LoadFromText("[s]\r\nactive=1\r\n");
  c.LoadFromSettings(empty, false, true);
  EXPECT_EQ(w.PendingHeight, 141);  // missing keys leave both unchanged
  EXPECT_EQ(w.KeptText, "x");
  // Now the defaults replace the missing keys. The height is 140, which is 210 / 1.5, because the
  // first-load flag is set again.
  c.LoadFromSettings(empty, true, true);
  EXPECT_EQ(w.PendingHeight, 140);
  EXPECT_EQ(w.KeptText, "");
}

TEST(SettingsContainerCore, StoringActionLists) {
  TempDir dir;
  TSettingsContainerCore c;
  const int32_t t = c.AddTab("Tab", -1, "s");
  c.AddActionListItem(t, "list", "List", "lists", "al");
  auto& w = c.ActionLists[0];
  // Only list 0 exists, so 1 is just past the end. Indexes outside the range are refused with
  // false.
  EXPECT_FALSE(c.SaveActionList(1));
  EXPECT_FALSE(c.SaveActionList(-1));

  w.StorageKind = scActionListInSettings;
  // A successful store moves the pending text to its target and clears it together with Modified,
  // so the same edit is not stored twice.
  w.PendingText = "kept";
  w.Modified = true;
  EXPECT_TRUE(c.SaveActionList(0));
  EXPECT_EQ(w.KeptText, "kept");
  EXPECT_EQ(w.PendingText, "");
  EXPECT_FALSE(w.Modified);

  // A file list into a folder that does not exist yet.
  w.StorageKind = scActionListInFile;
  // Neither "new" nor "sub" exists, so the store has to create both folders before it can write
  // the file.
  w.FileName = (dir.path / "new" / "sub" / "x.al").string();
  w.PendingText = "line 1\r\nÄ line 2";
  w.Modified = true;
  EXPECT_TRUE(c.SaveActionList(0));
  EXPECT_EQ(ReadAll(w.FileName), "line 1\r\nÄ line 2");  // UTF-8 without a byte-order mark
  EXPECT_FALSE(w.Modified);

  // A failed write keeps the edits pending.
  WriteAll(dir.path / "afile", "x");
  w.FileName = (dir.path / "afile" / "x.al").string();
  w.PendingText = "unsaved";
  w.Modified = true;
  EXPECT_FALSE(c.SaveActionList(0));
  EXPECT_EQ(w.PendingText, "unsaved");
  EXPECT_TRUE(w.Modified);

  // Saving the settings stores every modified list first.
  w.StorageKind = scActionListInSettings;
  TDocINI doc;
  c.SaveToSettings(doc, true);
  EXPECT_EQ(doc.ReadString("s", "default", "-"), "unsaved");
  EXPECT_FALSE(w.Modified);

  // A kind that is neither of the two storage places: nothing is stored, and the edit stays
  // pending.
  w.StorageKind = 0;
  w.PendingText = "p";
  EXPECT_FALSE(c.SaveActionList(0));
  EXPECT_EQ(w.PendingText, "p");
}

TEST(SettingsContainerCore, ActionListFilesAreFoundOncePerFolder) {
  TempDir dir;
  SetActionListRootOverride(dir.path.string());
  WriteAll(dir.path / "lists" / "x.al", "");
  WriteAll(dir.path / "lists" / "y.txt", "");
  // Both ".al" parts are removed for the shown name, so this file is listed as "sub/z", with its
  // subfolder. The y.txt above must not appear at all.
  WriteAll(dir.path / "lists" / "sub" / "z.al.al", "");
  WriteAll(dir.path / "other" / "o.al", "");
  TSettingsContainerCore c;
  const int32_t t = c.AddTab("Tab", -1, "s");
  // The first two lists share a folder, so three lists lead to only two searches.
  c.AddActionListItem(t, "a", "A", "lists", "al");
  c.AddActionListItem(t, "b", "B", "lists", "al");
  c.AddActionListItem(t, "c", "C", "other", "al");
  TStrArray searched;
  // The result has one entry per action list, in list order, while searched names each folder
  // once.
  const auto files = c.FindActionListFiles(&searched);
  ASSERT_EQ(searched.size(), 2u);
  EXPECT_EQ(searched[0], (dir.path / "lists").string());
  ASSERT_EQ(files.size(), 3u);
  // The order in which a folder lists its files is not fixed. A copy is sorted, so that files[0]
  // can still be compared as it came.
  auto sorted = files[0];
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(sorted.size(), 2u);
  EXPECT_EQ(sorted[0], std::make_pair(std::string("sub/z.al.al"), std::string("sub/z")));
  EXPECT_EQ(sorted[1], std::make_pair(std::string("x.al"), std::string("x")));
  EXPECT_EQ(files[1], files[0]);
  ASSERT_EQ(files[2].size(), 1u);
  EXPECT_EQ(files[2][0].first, "o.al");
  EXPECT_EQ(c.ActionListFolder(2), (dir.path / "other").string() + "/");
  SetActionListRootOverride("");
  // Without an override the program folder is the root while it is writable.
  SetProgramFolderOverride(dir.path.string());
  EXPECT_EQ(ActionListRoot("Lexavo"), dir.path.string() + "/");
  SetProgramFolderOverride("");
}

TEST(SettingsContainerCore, PopupVisibilityTable) {
  TSettingsContainerActionListPopupState allSelected;
  allSelected.InRows = true;
  allSelected.RowCount = allSelected.SelectedCount = 3;
  // Items 5 and 6 need a row that is not selected: they hide at 3 of 3 and show at 1 of 3 below.
  EXPECT_FALSE(ActionListPopupItemVisible(5, allSelected));
  EXPECT_FALSE(ActionListPopupItemVisible(6, allSelected));
  EXPECT_TRUE(ActionListPopupItemVisible(7, allSelected));
  EXPECT_TRUE(ActionListPopupItemVisible(10, allSelected));
  EXPECT_TRUE(ActionListPopupItemVisible(9, allSelected));
  EXPECT_FALSE(ActionListPopupItemVisible(8, allSelected));
  auto some = allSelected;
  some.SelectedCount = 1;
  EXPECT_TRUE(ActionListPopupItemVisible(5, some));
  EXPECT_TRUE(ActionListPopupItemVisible(6, some));
  // Bit n of Addable belongs to tag 14 + n and bit n of Removable to tag 20 + n. Bit 2 therefore
  // shows 16 and bit 5 shows 25, while 14 and 20 hide because bit 0 is clear.
  some.Addable = 1 << 2;    // "a"
  some.Removable = 1 << 5;  // "x"
  EXPECT_TRUE(ActionListPopupItemVisible(16, some));
  EXPECT_FALSE(ActionListPopupItemVisible(14, some));
  EXPECT_TRUE(ActionListPopupItemVisible(25, some));
  EXPECT_FALSE(ActionListPopupItemVisible(20, some));

  // In the text view only 1, 8 and, when modified, 13 can show.
  TSettingsContainerActionListPopupState text;
  text.RowCount = text.SelectedCount = 2;
  text.ClipboardHasText = text.CanSwap = true;
  text.Addable = text.Removable = 0x3F;
  for (bool modified : {false, true}) {
    text.Modified = modified;
    for (int32_t tag : SettingsContainerActionListPopupTags) {
      // Negative entries in the tag table are not items that the visibility rule has to answer
      // for.
      if (tag < 0) continue;
      const bool expected = tag == 1 || tag == 8 || (tag == 13 && modified);
      EXPECT_EQ(ActionListPopupItemVisible(tag, text), expected) << tag;
    }
  }
}

TEST(SettingsContainerCore, CellEditRule) {
  TActionListObj model;
  TActionListActionTypeRecord full;
  // Column 0 is the action name and is closed even here. Column 1 depends on the scope, 2 and 3 on
  // the two parameter kinds, and 4 on the options.
  full.Name = "full";
  full.ScopeKind = 1;
  full.Param1Kind = alParamText;
  full.Param2Kind = alParamText;
  full.Options = ActionListOptionBit(alOptTypeCase);
  TActionListActionTypeRecord comment;
  comment.Name = "comment";
  comment.ScopeKind = alScopeComment;
  comment.Param1Kind = alParamText;
  // An option bit is set, yet column 4 must stay closed, so testing the options for non-zero would
  // not be enough.
  comment.Options = ActionListOptionBit(alOptTypeScopeAll1);  // no user option
  const int32_t f = model.AddType(full);
  const int32_t k = model.AddType(comment);
  for (int32_t col = 1; col <= 4; ++col) EXPECT_TRUE(ActionListCellEditAllowed(model, f, col)) << col;
  EXPECT_FALSE(ActionListCellEditAllowed(model, f, 0));
  EXPECT_FALSE(ActionListCellEditAllowed(model, k, 1));
  EXPECT_TRUE(ActionListCellEditAllowed(model, k, 2));
  EXPECT_FALSE(ActionListCellEditAllowed(model, k, 3));
  EXPECT_FALSE(ActionListCellEditAllowed(model, k, 4));
  // Indexes that name no type must be refused before the type is looked up.
  EXPECT_FALSE(ActionListCellEditAllowed(model, -1, 2));
  EXPECT_FALSE(ActionListCellEditAllowed(model, 99, 2));
}
