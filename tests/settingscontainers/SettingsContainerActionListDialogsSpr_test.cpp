/*
 * The tests follow an action from its choice to its stored form: a chooser picks the type, a
 * configuration panel shows the matching inputs and turns them into a text line or list cells, and
 * a dialog joins both and adds the result to a list view or memo. A fixture gives each test a
 * fresh model with six types in two groups and records the messages that would be shown to the
 * user. Many tests go full circle and load the written form back, through the panel or the model's
 * parser. Dialogs free themselves on closing, so those tests must also process the deferred
 * deletion before they look at the outcome.
 */
#include "settingscontainers/SettingsContainerActionListDialogsSpr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/AdvancedEdit.h"
#include "controls/AdvancedMemo.h"
#include "controls/CheckBoxML.h"
#include "controls/IDComboBox.h"
#include "controls/RadioButtonML.h"
#include "controls/RawPanel.h"
#include "controls/VirtualListView.h"
#include "framework/QNLProgObj.h"
#include "lang/SprResGlobal.h"

namespace {

// UI texts used as captions of the model below.
constexpr int32_t kGroup1Text = 12, kGroup2Text = 15;
constexpr int32_t kParam1Text = 726, kParam2Text = 10, kChoiceParam2Text = 11;

// The values are the positions of the types in the model, and the tests pass them as type numbers.
// A type added in the middle of FillPanelModel needs its place here as well.
enum : int32_t { tComment, tReplace, tPick, tCells, tList, tPlain };

// Options are numbered, while a type stores them as a mask. This turns a number into its bit so
// that several can be joined with "|".
int32_t Bit(TActionListOptionType t) { return ActionListOptionBit(t); }

// Groups: 1 drop-down (style 1), 2 radio buttons (style 2). Types in the
// order of the enumeration above.
void FillPanelModel(TActionListObj& m) {
  // Groups are counted from 1 in the order they are added. Types that set no Group, here "comment"
  // and "plain", appear under either group filter.
  m.AddGroup(kGroup1Text, 1);
  m.AddGroup(kGroup2Text, 2);
  TActionListActionTypeRecord t;
  t.Name = "comment";
  t.ScopeKind = alScopeComment;
  t.Param1Kind = alParamMultiLine;
  t.CaptionText = 763;
  m.AddType(t);

  // The record is used again for each type. Resetting it keeps choices, options and captions of
  // the former type from leaking into the next.
  t = {};
  t.Name = "replace";
  t.Group = 1;
  t.ScopeCount = 1;
  t.ScopeKind = 1;
  t.Param1Kind = alParamText;
  t.Param2Kind = alParamMultiLine;
  t.Options = Bit(alOptTypeCase) | Bit(alOptTypeRegex) | Bit(alOptTypeMatchAll) |
              Bit(alOptTypeScopeAll1) | Bit(alOptTypeScopeSelected1);
  t.CaptionText = 20;
  t.Param1Caption = kParam1Text;
  t.Param2Caption = kParam2Text;
  m.AddType(t);

  t = {};
  t.Name = "pick";
  t.Group = 1;
  t.ScopeCount = 1;
  t.ScopeKind = 2;
  t.Param1Kind = alParamChoice;
  t.Param2Kind = alParamText;
  // The first flag lets the written line leave out the first choice: "pick ALL word" means the
  // choice "first", while any other choice is spelled out.
  t.Options = Bit(alOptTypeFirstOptOmit) | Bit(alOptTypeCase) | Bit(alOptTypeScopeAll1);
  t.CaptionText = 21;
  t.Param2Caption = kParam2Text;
  // The third field is a literal caption, and where it is empty the fourth gives the number of a
  // UI text. The fifth decides the other inputs: 0 keeps those of the type, 1 hides parameter 2
  // and the options, 2 shows parameter 2 without options, 3 shows both. The last one can replace
  // the caption of parameter 2.
  t.Choices = {{1, "first", "First", -1, 0, -1},
               {1, "only", "", 5, 1, -1},
               {1, "both", "Both", -1, 2, kChoiceParam2Text},
               {1, "opts", "Opts", -1, 3, -1}};
  m.AddType(t);

  t = {};
  t.Name = "cells";
  t.Group = 2;
  t.ScopeCount = 2;
  t.ScopeKind = 3;
  t.Param1Kind = alParamInteger;
  t.Param2Kind = alParamNumber;
  t.Options = Bit(alOptTypeScopeAll1) | Bit(alOptTypeScopeAll2) | Bit(alOptTypeScopeSelected1) |
              Bit(alOptTypeScopeSelected2);
  // Moves the scope section above the parameters; the types that leave this unset show the
  // parameters first and the scope last.
  t.LayoutOrder = 1;
  t.CaptionText = 22;
  m.AddType(t);

  t = {};
  t.Name = "list";
  t.Group = 2;
  t.ScopeCount = 1;
  t.ScopeKind = 2;
  t.Param1Kind = alParamIntList;
  t.Param2Kind = alParamText;
  t.Options = Bit(alOptTypeExclude) | Bit(alOptTypeCase) | Bit(alOptTypeParam1CanBeEmptyString);
  t.CaptionText = 23;
  m.AddType(t);

  t = {};
  t.Name = "plain";
  t.ScopeKind = alScopeNone;
  t.Param1Kind = alParamText;
  t.Param2Kind = alParamText;
  t.Options = Bit(alOptTypeCase) | Bit(alOptTypeMatchAll) | Bit(alOptTypeParam2CanBeEmptyString);
  t.CaptionText = 24;
  // This type has no scope input. GetAction then reports this UI text as the scope, while the
  // written line leaves the scope out, as in "plain a".
  t.ScopeAll1Caption = 15;
  m.AddType(t);
}

// Works for labels and for every kind of button. Any other widget, and a null pointer, gives an
// empty text.
std::string Caption(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().toStdString();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().toStdString();
  return {};
}

struct TMessage {
  std::string caption, text;
  bool error;
};

// Gives each test a loaded string table, a filled model and one configuration panel, and collects
// messages instead of showing them.
class ActionPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The string table is global and one test overwrites an entry of it, so the strings are loaded
    // before every test and before any caption is built.
    LoadLanguageStrings(0);
    FillPanelModel(model);
    ProgObjMessageHandler = [this](const std::string& c, const std::string& t, bool e) {
      messages.push_back({c, t, e});
    };
    window.setLayout(new QVBoxLayout);
    panel = new TSettingsContainerActionListDialogActionConfigContainer(&window, 1, 4, 4);
  }
  // The global handler captures this fixture. Left in place, it would write into a destroyed
  // object on the next message.
  void TearDown() override { ProgObjMessageHandler = nullptr; }

  // Runs GetAction and returns its texts joined by "|", "invalid" when it fails.
  std::string Action(bool message = false) {
    int32_t type;
    std::string scope, p1, p2, options;
    if (!panel->GetAction(type, scope, p1, p2, options, message)) return "invalid";
    return scope + "|" + p1 + "|" + p2 + "|" + options;
  }
  std::string Line() {
    std::string line;
    return panel->GetActionLine(line) ? line : "invalid";
  }

  // Members are destroyed in reverse order, so the window goes before the model whose address the
  // panels were given.
  TActionListObj model;
  QWidget window;
  TSettingsContainerActionListDialogActionConfigContainer* panel = nullptr;
  std::vector<TMessage> messages;
};

// ---------------------------------------------------------------- type chooser

TEST_F(ActionPanels, ChooserListsTypesByGroupFilter) {
  std::vector<int32_t> changes;
  TSettingsContainerActionListDialogActionTypeContainer chooser(
      &window, 0, 4, 4, [&](QObject*, int32_t v) { changes.push_back(v); });
  // Filter 0 lists the types of all groups in a drop-down, whatever style the groups have.
  chooser.Setup(&model, 0);
  ASSERT_EQ(chooser.ShowMode(), 1);
  ASSERT_NE(chooser.ComboBox(), nullptr);
  EXPECT_TRUE(chooser.RadioButtons().empty());
  ASSERT_EQ(chooser.ComboBox()->Count(), 6);
  // A caption consists of the group's text, the type's text and the name in parentheses. A type
  // without a group has no group part.
  EXPECT_EQ(chooser.ComboBox()->itemText(0).toStdString(), SprResString(763) + " (comment)");
  EXPECT_EQ(chooser.ComboBox()->itemText(1).toStdString(),
            SprResString(kGroup1Text) + " - " + SprResString(20) + " (replace)");
  EXPECT_EQ(chooser.ComboBox()->itemText(3).toStdString(),
            SprResString(kGroup2Text) + " - " + SprResString(22) + " (cells)");
  EXPECT_EQ(chooser.ComboBox()->GetItemStrId(3), "cells");
  EXPECT_EQ(chooser.SelectedAction(), tComment);
  EXPECT_EQ(chooser.ComboBox()->currentIndex(), 0);

  // A user's pick is reported; a selection in code is not.
  chooser.ComboBox()->setCurrentIndex(2);
  // Change() stands in for the user's pick. Moving the index alone reports nothing, otherwise the
  // list of changes below would hold more than one entry.
  chooser.ComboBox()->Change();
  EXPECT_EQ(chooser.SelectedAction(), tPick);
  chooser.SetSelectedAction(tPlain);
  EXPECT_EQ(chooser.ComboBox()->currentIndex(), 5);
  EXPECT_EQ(changes, std::vector<int32_t>{tPick});

  // A drop-down group: its types and those without a group, without group captions.
  chooser.Setup(&model, 1);
  ASSERT_EQ(chooser.ShowMode(), 1);
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < chooser.ComboBox()->Count(); ++i)
    ids.push_back(chooser.ComboBox()->GetItemIntId(i));
  // The item numbers are type numbers and not positions: the fourth entry carries 5 for "plain",
  // because "cells" and "list" are filtered out.
  EXPECT_EQ(ids, (std::vector<int32_t>{tComment, tReplace, tPick, tPlain}));
  EXPECT_EQ(chooser.ComboBox()->itemText(1).toStdString(), SprResString(20) + " (replace)");
}

TEST_F(ActionPanels, ChooserRadioButtonsForARadioGroup) {
  std::vector<int32_t> changes;
  window.show();
  TSettingsContainerActionListDialogActionTypeContainer chooser(
      &window, 0, 4, 4, [&](QObject*, int32_t v) { changes.push_back(v); });
  chooser.Setup(&model, 2);
  ASSERT_EQ(chooser.ShowMode(), 2);
  EXPECT_EQ(chooser.ComboBox(), nullptr);
  const auto& radios = chooser.RadioButtons();
  ASSERT_EQ(radios.size(), 4u);
  std::vector<int32_t> tags;
  // Each button carries its type number in the Tag property, since here too the position among the
  // buttons differs from the type number.
  for (auto* r : radios) tags.push_back(r->property("Tag").toInt());
  EXPECT_EQ(tags, (std::vector<int32_t>{tComment, tCells, tList, tPlain}));
  EXPECT_EQ(Caption(radios[1]), SprResString(22) + " (cells)");
  EXPECT_TRUE(radios[0]->isChecked());
  EXPECT_EQ(chooser.SelectedAction(), tComment);

  radios[2]->click();
  EXPECT_EQ(chooser.SelectedAction(), tList);
  EXPECT_EQ(changes, std::vector<int32_t>{tList});
  chooser.SetSelectedAction(tPlain);
  EXPECT_TRUE(radios[3]->isChecked());
  EXPECT_FALSE(radios[2]->isChecked());
  // The check mark moved by code, so the click before is still the sole reported change.
  EXPECT_EQ(changes.size(), 1u);

  // A lone button stays checked when clicked again.
  TActionListObj lone;
  lone.AddGroup(-1, 2);
  TActionListActionTypeRecord t;
  t.Name = "only";
  t.Group = 1;
  lone.AddType(t);
  TSettingsContainerActionListDialogActionTypeContainer one(&window, 0, 0, 0);
  one.Setup(&lone, 1);
  ASSERT_EQ(one.RadioButtons().size(), 1u);
  one.RadioButtons()[0]->click();
  EXPECT_TRUE(one.RadioButtons()[0]->isChecked());

  // Re-captioned from the string table on a language change.
  SprResStrings[22] = "Zellen";
  chooser.SetLanguage(3);
  EXPECT_EQ(Caption(radios[1]), "Zellen (cells)");
  EXPECT_EQ(chooser.Language(), 3);
}

// ---------------------------------------------------------------- configuration panel

TEST_F(ActionPanels, InputsFollowTheType) {
  panel->Setup(&model, 0, tReplace);
  EXPECT_EQ(panel->ActionType(), tReplace);
  // The window is never shown in this test, so isVisible would be false throughout. isHidden tells
  // whether the panel hid a control on purpose.
  EXPECT_FALSE(panel->isHidden());
  EXPECT_FALSE(panel->ScopeSection()->isHidden());
  EXPECT_FALSE(panel->Scope(0).Section->isHidden());
  EXPECT_TRUE(panel->Scope(1).Section->isHidden());
  EXPECT_FALSE(panel->Scope(0).All->isHidden());
  EXPECT_FALSE(panel->Scope(0).Selected->isHidden());
  // Each parameter has several input widgets and the kind of the parameter decides which one
  // shows: a single-line edit for text, a memo for multi-line text.
  EXPECT_FALSE(panel->Param(0).Edit->isHidden());
  EXPECT_TRUE(panel->Param(0).Memo->isHidden());
  EXPECT_FALSE(panel->Param(1).Memo->isHidden());
  EXPECT_TRUE(panel->Param(1).Edit->isHidden());
  EXPECT_FALSE(panel->OptionsSection()->isHidden());
  // The boxes stand in the order c, r, a, w, i, x. "replace" offers case, regular expression and
  // whole match, which are the first three.
  const bool shown[6] = {true, true, true, false, false, false};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(!panel->OptionBox(i)->isHidden(), shown[i]) << i;
  auto* layout = static_cast<QVBoxLayout*>(panel->layout());
  EXPECT_EQ(layout->indexOf(panel->ParamsSection()), 0);
  EXPECT_EQ(layout->indexOf(panel->ScopeSection()), 2);

  // Two scope parts, digits-only edit, no options; layout order 1 puts the scope first.
  panel->SetActionType(tCells);
  EXPECT_FALSE(panel->Scope(1).Section->isHidden());
  EXPECT_TRUE(panel->OptionsSection()->isHidden());
  // An integer parameter limits the edit to digits. A number such as "1.5" needs more than digits,
  // so that edit accepts all characters.
  EXPECT_EQ(panel->Param(0).Edit->AllowedCharacters, acOnlyDigits);
  EXPECT_EQ(panel->Param(1).Edit->AllowedCharacters, acAllowAll);
  EXPECT_EQ(layout->indexOf(panel->ScopeSection()), 0);
  EXPECT_EQ(layout->indexOf(panel->OptionsSection()), 2);

  // No scope; a comment has a multi-line parameter 1 and nothing else.
  panel->SetActionType(tPlain);
  EXPECT_TRUE(panel->ScopeSection()->isHidden());
  panel->SetActionType(tComment);
  EXPECT_TRUE(panel->ScopeSection()->isHidden());
  EXPECT_TRUE(panel->OptionsSection()->isHidden());
  EXPECT_FALSE(panel->Param(0).Memo->isHidden());
  EXPECT_TRUE(panel->Param(1).Section->isHidden());

  // Out-of-range types are ignored.
  panel->SetActionType(99);
  panel->SetActionType(-1);
  EXPECT_EQ(panel->ActionType(), tComment);
}

TEST_F(ActionPanels, TwoPartScopes) {
  panel->Setup(&model, 0, tCells);
  panel->Param(0).Edit->setText("5");
  panel->Param(1).Edit->setText("1.5");
  panel->Scope(0).All->setChecked(true);
  panel->Scope(1).Edit->setText("2-3");
  // The two parts are joined with ":", and a checked "all" is written as ALL in place of the
  // edit's text.
  EXPECT_EQ(Action(), "ALL:2-3|5|1.5|");
  panel->Scope(1).All->setChecked(true);
  // When both parts are "all", a single ALL stands for the pair. Two "selected" parts shrink to
  // one SELECTED in the same way.
  EXPECT_EQ(Action(), "ALL|5|1.5|");
  // "all" and "selected" of a part exclude each other.
  panel->Scope(1).Selected->setChecked(true);
  EXPECT_FALSE(panel->Scope(1).All->isChecked());
  panel->Scope(0).Selected->setChecked(true);
  EXPECT_EQ(Action(), "SELECTED|5|1.5|");
  EXPECT_EQ(Line(), "cells SELECTED 5 1.5");

  // Loading: a text without ":" is part 1 with "all" in part 2.
  panel->SetAction(tCells, "3", "7", "2", "");
  EXPECT_EQ(panel->Scope(0).Edit->text(), "3");
  EXPECT_FALSE(panel->Scope(0).All->isChecked());
  EXPECT_TRUE(panel->Scope(1).All->isChecked());
  // The loaded "3" comes back as "3:ALL": the missing second part was filled in on loading and is
  // written out from then on.
  EXPECT_EQ(Action(), "3:ALL|7|2|");
  // SELECTED without ":" applies to both parts, unlike other texts without a colon, which set the
  // second part to "all".
  panel->SetAction(tCells, "SELECTED", "7", "2", "");
  EXPECT_TRUE(panel->Scope(0).Selected->isChecked());
  EXPECT_TRUE(panel->Scope(1).Selected->isChecked());
  panel->SetAction(tCells, ":5", "7", "2", "");
  EXPECT_EQ(panel->Scope(1).Edit->text(), "5");
  // An empty part makes the action incomplete.
  EXPECT_EQ(Action(), "invalid");
}

TEST_F(ActionPanels, ValidityAndItsMessage) {
  panel->Setup(&model, 0, tPick);
  // A choice that uses only parameter 1: parameter 2 may stay empty, and is hidden.
  panel->SetAction(tPick, "ALL", "only", "", "");
  EXPECT_TRUE(panel->Param(1).Section->isHidden());
  EXPECT_TRUE(panel->OptionsSection()->isHidden());
  EXPECT_EQ(Action(true), "ALL|only||");
  EXPECT_TRUE(messages.empty());
  // The same with an empty scope is incomplete, and says so.
  panel->Scope(0).All->setChecked(false);
  EXPECT_EQ(Action(true), "invalid");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text, "Please fill out all required fields.");
  EXPECT_TRUE(messages[0].error);
  // Without the message flag the same failure stays silent, so the count remains 1.
  EXPECT_EQ(Action(false), "invalid");
  EXPECT_EQ(messages.size(), 1u);

  // The first choice keeps the type's inputs: parameter 2 is needed and shown again.
  panel->SetAction(tPick, "ALL", "first", "", "");
  EXPECT_FALSE(panel->Param(1).Section->isHidden());
  EXPECT_FALSE(panel->OptionsSection()->isHidden());
  EXPECT_EQ(Action(), "invalid");
  // A kind-2 choice shows parameter 2 under its own caption, without options.
  panel->SetAction(tPick, "ALL", "both", "w", "-c");
  EXPECT_EQ(Caption(panel->Param(1).Label), SprResString(kChoiceParam2Text) + ":");
  EXPECT_TRUE(panel->OptionsSection()->isHidden());
  panel->SetAction(tPick, "ALL", "opts", "w", "-c");
  // This choice brings no caption of its own, so the label must go back from the text set by
  // "both" to the one of the type.
  EXPECT_FALSE(panel->OptionsSection()->isHidden());
  EXPECT_EQ(Caption(panel->Param(1).Label), SprResString(kParam2Text) + ":");
  EXPECT_EQ(Action(), "ALL|opts|w|-c");

  // Parameter 1 may be empty only with its flag; parameter 2 likewise.
  panel->SetAction(tList, "1", "", "t", "");
  EXPECT_EQ(Action(), "1||t|");
  panel->SetAction(tReplace, "1", "", "t", "");
  EXPECT_EQ(Action(), "invalid");
  panel->SetAction(tPlain, "", "a", "", "");
  EXPECT_EQ(Action(), SprResString(15) + "|a||");
}

TEST_F(ActionPanels, CellsEscapeMultiLineParameters) {
  TVirtualListView list;
  // One column for each of the five cells of an action: name, scope, parameter 1, parameter 2 and
  // options.
  for (int32_t c = 0; c < 5; ++c) list.AddColumn(vlvColCustomStr, c, "c", 80);
  panel->Setup(&model, 0, tReplace);
  struct TCase {
    std::string memo, cell;
  };
  // A line break becomes the characters \r\n, so the cell stays on one line. A backslash is
  // doubled just where it stands before such a letter; otherwise a typed \r would load back as a
  // real carriage return. The backslash in the last row needs no doubling, because a blank follows
  // it.
  const TCase cases[] = {{"a\r\nb", "a\\r\\nb"},
                         {"a\\rb", "a\\\\rb"},
                         {"x\\n\r\ny", "x\\\\n\\r\\ny"},
                         {"plain \\ text", "plain \\ text"}};
  for (const auto& c : cases) {
    panel->SetAction(tReplace, "SELECTED", "find", "", "-r");
    // The text goes straight into the memo, because SetAction expects the escaped form and would
    // turn a typed \r into a line break.
    panel->Param(1).Memo->SetText(c.memo);
    int32_t type = -1;
    TStrArray cells;
    ASSERT_TRUE(panel->GetActionCells(type, cells)) << c.memo;
    EXPECT_EQ(type, tReplace);
    EXPECT_EQ(cells, (TStrArray{"replace", "SELECTED", "find", c.cell, "-r"}));
    // Loading the cell gives the memo its lines back.
    panel->SetAction(tReplace, cells[1], cells[2], cells[3], cells[4]);
    EXPECT_EQ(panel->Param(1).Memo->Text(), c.memo);
    // The written line reads back to the same text.
    model.ParseText(Line(), true);
    ASSERT_EQ(model.ActionCount(), 1);
    EXPECT_EQ(model.Actions[0].Param2, c.memo);
  }

  // Rows: appended with the next free ID and the type in the tag, replaced by ID.
  panel->SetAction(tReplace, "ALL", "a", "b", "");
  // An ID of -1 means a new row, so this call and the next do the same thing and create the IDs 1
  // and 2.
  ASSERT_TRUE(panel->StoreActionInListView(list, -1));
  ASSERT_TRUE(panel->AppendActionToListView(list));
  ASSERT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(list.ItemStore[1].ID, 2);
  EXPECT_EQ(list.ItemStore[1].Tag, tReplace);
  panel->SetAction(tList, "4", "", "t", "-x");
  // The second argument is the ID of a row and not its index: ID 1 is the first row, ItemStore[0].
  // The cells and the type in Tag are both replaced.
  ASSERT_TRUE(panel->StoreActionInListView(list, 1));
  EXPECT_EQ(list.ItemStore[0].StrCells, (TStrArray{"list", "4", "", "t", "-x"}));
  EXPECT_EQ(list.ItemStore[0].Tag, tList);
  // No row has this ID, so the call fails and adds nothing; the item count below is still 2.
  EXPECT_FALSE(panel->StoreActionInListView(list, 42));
  // An incomplete action changes nothing.
  panel->Param(1).Edit->clear();
  EXPECT_FALSE(panel->AppendActionToListView(list));
  EXPECT_EQ(list.ItemCount(), 2);
  // The message belongs to the incomplete action. The unknown ID above failed without one.
  EXPECT_EQ(messages.size(), 1u);
  std::string text;
  ActionListViewToText(list, &model, false, text);
  EXPECT_EQ(text, "list 4 \"\" t -x\r\nreplace ALL a b\r\n");
}

TEST_F(ActionPanels, LinesOfTheTextForm) {
  struct TCase {
    int32_t type;
    std::string scope, p1, p2, options, line;
  };
  // A line is split at blanks, so an empty value in the middle must be written as two quotes to
  // hold its place, while empty values at the end can go. A quote inside a quoted value is
  // doubled.
  const TCase cases[] = {
      // An empty first parameter is written as two quote characters.
      {tList, "1,3", "", "t", "", "list 1,3 \"\" t"},
      // Trailing empty tokens go.
      {tPlain, "", "a", "", "", "plain a"},
      // Options come in the order c, r, a, w, i, x; letters not offered are dropped.
      {tReplace, "ALL", "x", "y", "-ac", "replace ALL x y -ca"},
      {tReplace, "ALL", "x", "y", "-xwc", "replace ALL x y -c"},
      // The first choice is left out; another choice is written.
      {tPick, "ALL", "first", "word", "", "pick ALL word"},
      {tPick, "ALL", "both", "word", "", "pick ALL both word"},
      // Blanks and quotes are quoted, the scope is trimmed.
      {tList, " 2 ", "5", "say \"hi\" now", "-c", "list 2 5 \"say \"\"hi\"\" now\" -c"},
      {tComment, "", "line 1\r\nline 2", "", "", "comment \"line 1\\r\\nline 2\""},
  };
  for (const auto& c : cases) {
    panel->Setup(&model, 0, c.type);
    panel->SetAction(c.type, c.scope, c.p1, c.p2, c.options);
    EXPECT_EQ(Line(), c.line) << c.line;
  }
  // The options text read back from a list.
  panel->SetAction(tReplace, "ALL", "x", "y", "-ac");
  // The options come out of the check boxes and not from the loaded text, so "-ac" returns in the
  // fixed order as "-ca".
  EXPECT_EQ(Action(), "ALL|x|y|-ca");

  // Lines go into a memo as new last lines.
  TAdvancedMemo memo;
  panel->SetAction(tPlain, "", "a", "b", "");
  ASSERT_TRUE(panel->AppendActionToMemo(&memo));
  panel->SetAction(tPlain, "", "c", "", "-a");
  ASSERT_TRUE(panel->AppendActionToMemo(&memo));
  // The first line gets no line break in front because the memo was empty. In the second line the
  // empty parameter 2 is written as two quotes, since options follow it.
  EXPECT_EQ(memo.Text(), "plain a b\r\nplain c \"\" -a");
  // The memo now ends with a line break already. A second one must not be added, or an empty line
  // would come between the two.
  memo.SetText("x\r\n");
  ASSERT_TRUE(panel->AppendActionToMemo(&memo));
  EXPECT_EQ(memo.Text(), "x\r\nplain c \"\" -a");
  panel->Param(0).Edit->clear();
  EXPECT_FALSE(panel->AppendActionToMemo(&memo));
  EXPECT_EQ(memo.Text(), "x\r\nplain c \"\" -a");
}

TEST_F(ActionPanels, CaptionsAndWithoutModel) {
  // Without a model nothing happens and nothing reads as valid.
  panel->Setup(nullptr, 0, tReplace);
  EXPECT_EQ(panel->ActionType(), -1);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(Action(true), "invalid");
  EXPECT_EQ(Line(), "invalid");
  EXPECT_TRUE(messages.empty());

  panel->Setup(&model, 0, tReplace);
  panel->SetLanguage(1);
  EXPECT_EQ(Caption(panel->Param(0).Label), "Action:");
  EXPECT_EQ(Caption(panel->Param(1).Label), SprResString(kParam2Text) + ":");
  // Captions of parameters get a colon added, those of scopes do not.
  EXPECT_EQ(Caption(panel->Scope(0).Label), "Scope 1");  // no caption number: kept
  EXPECT_EQ(Caption(panel->OptionsLabel()), "Options");
  EXPECT_EQ(Caption(panel->OptionBox(alOptTypeCase)), "Match Case (-c)");
  EXPECT_EQ(Caption(panel->OptionBox(alOptTypeRegex)), "Interpret as Regular Expression (-r)");
  EXPECT_EQ(Caption(panel->OptionBox(alOptTypeMatchAll)), "Total Text must match (-a)");
  EXPECT_EQ(Caption(panel->OptionBox(alOptTypeRepeat)), "Repeat (-w)");
  EXPECT_EQ(Caption(panel->OptionBox(alOptTypeInclude)), "Include (-i)");
  EXPECT_EQ(Caption(panel->OptionBox(alOptTypeExclude)), "Exclude (-x)");
  EXPECT_EQ(panel->Language(), 1);

  // Choices: literal captions, or the UI text with the value in parentheses.
  panel->SetActionType(tPick);
  auto* combo = panel->Param(0).Combo;
  ASSERT_EQ(combo->Count(), 4);
  EXPECT_EQ(combo->itemText(0).toStdString(), "First");
  EXPECT_EQ(combo->itemText(1).toStdString(), SprResString(5) + " (only)");
  EXPECT_EQ(combo->SelectedStrId(), "first");
  // Picking a choice in the list applies it.
  combo->setCurrentIndex(1);
  // Change() makes the selection count as a pick by the user, and the panel then hides parameter 2
  // for "only".
  combo->Change();
  EXPECT_TRUE(panel->Param(1).Section->isHidden());

  // Both memos write in a fixed-pitch font.
  for (int n = 0; n < 2; ++n)
    EXPECT_TRUE(QFontInfo(panel->Param(n).Memo->font()).fixedPitch()) << n;
}

// ---------------------------------------------------------------- new-action dialog

class NewActionDialog : public ActionPanels {
 protected:
  void SetUp() override {
    // The base comes first here because it fills the model, and last in TearDown so that the
    // message handler stays in place until the container is gone.
    ActionPanels::SetUp();
    for (int32_t c = 0; c < 5; ++c) list.AddColumn(vlvColCustomStr, c, "c", 80);
    container = new QObject;
  }
  void TearDown() override {
    // A test may have deleted the container and set the pointer to null, and deleting null does
    // nothing.
    delete container;
    ActionPanels::TearDown();
  }
  TSettingsContainerActionListNewActionDialogSpr* Open(int32_t controlIndex, int32_t filter) {
    // Created on the heap and not deleted here, because the dialog frees itself on closing.
    // Callers hold it in a QPointer, which turns null at that moment.
    auto* d = new TSettingsContainerActionListNewActionDialogSpr;
    d->SetOwnerContainer(container, [this](int32_t i) -> QWidget* {
      fetched.push_back(i);
      // Control 3 is the list view and 4 the memo. Any other index gives null, a case one of the
      // tests uses on purpose.
      return i == 3 ? static_cast<QWidget*>(&list) : i == 4 ? static_cast<QWidget*>(&memo) : nullptr;
    });
    d->OnUnregister = [this](QObject* s, int32_t i) { unregistered.push_back({s, i}); };
    d->Execute(7, controlIndex, &model, filter, 0);
    return d;
  }

  TVirtualListView list;
  TAdvancedMemo memo;
  QObject* container = nullptr;
  std::vector<int32_t> fetched;
  std::vector<std::pair<QObject*, int32_t>> unregistered;
};

TEST_F(NewActionDialog, AddsSeveralActionsToAListViewAndAMemo) {
  QPointer<TSettingsContainerActionListNewActionDialogSpr> d = Open(3, 0);
  ASSERT_TRUE(d->isVisible());
  EXPECT_FALSE(d->isModal());
  EXPECT_TRUE(d->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_GE(d->width(), 450);
  EXPECT_EQ(d->windowTitle(), "New Action");
  EXPECT_EQ(Caption(d->TopLabel()), "Action");
  EXPECT_EQ(Caption(d->AddButton()), "Add Action");
  EXPECT_EQ(Caption(d->CancelButton()), "Cancel");
  EXPECT_EQ(d->AddButton()->property("Tag").toInt(), 20);
  EXPECT_EQ(d->CancelButton()->property("Tag").toInt(), 13);
  EXPECT_EQ(d->DialogIndex(), 7);
  EXPECT_EQ(d->ControlIndex(), 3);
  // The panel shows the chooser's first type, and follows the user's pick.
  EXPECT_EQ(d->ConfigPanel()->ActionType(), tComment);
  // The type number can serve as the position in the drop-down here because filter 0 lists all
  // types in their order.
  d->TypeChooser()->ComboBox()->setCurrentIndex(tReplace);
  d->TypeChooser()->ComboBox()->Change();
  EXPECT_EQ(d->ConfigPanel()->ActionType(), tReplace);

  auto* panel = d->ConfigPanel();
  panel->SetAction(tReplace, "ALL", "a", "b", "-c");
  d->AddButton()->click();
  // The real line break in parameter 2 reaches the list as the escaped text "d\r\ne", which is
  // checked below.
  panel->SetAction(tReplace, "2", "c", "d\r\ne", "");
  d->AddButton()->click();
  // Incomplete: the message, and nothing added.
  panel->Param(0).Edit->clear();
  d->AddButton()->click();
  EXPECT_EQ(messages.size(), 1u);
  ASSERT_TRUE(d);
  // Neither a successful nor a failed addition closes the dialog, so several actions can be added
  // in a row.
  EXPECT_TRUE(d->isVisible());
  ASSERT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(list.ItemStore[0].StrCells, (TStrArray{"replace", "ALL", "a", "b", "-c"}));
  EXPECT_EQ(list.ItemStore[1].StrCells, (TStrArray{"replace", "2", "c", "d\\r\\ne", ""}));
  EXPECT_EQ(list.ItemStore[1].ID, 2);
  // Three clicks mean three fetches, the failed one included: the target is asked for at each
  // click and is not remembered.
  EXPECT_EQ(fetched, (std::vector<int32_t>{3, 3, 3}));

  d->CancelButton()->click();
  // The dialog is deleted by a posted event after closing. Without this call the event would still
  // be waiting and the QPointer would not yet be null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.isNull());
  ASSERT_EQ(unregistered.size(), 1u);
  EXPECT_EQ(unregistered[0].second, 7);

  // A radio-button group into the memo.
  d = Open(4, 2);
  // Group 2 has the radio style. Its buttons are "comment", "cells", "list" and "plain", so index
  // 2 is "list".
  ASSERT_EQ(d->TypeChooser()->ShowMode(), 2);
  d->TypeChooser()->RadioButtons()[2]->click();  // list
  EXPECT_EQ(d->ConfigPanel()->ActionType(), tList);
  d->ConfigPanel()->SetAction(tList, "1-3", "", "x y", "-cx");
  d->AddButton()->click();
  d->ConfigPanel()->SetAction(tList, "SELECTED", "2", "z", "");
  d->AddButton()->click();
  EXPECT_EQ(memo.Text(), "list 1-3 \"\" \"x y\" -cx\r\nlist SELECTED 2 z");
  // What the memo holds reads back as the two actions.
  ASSERT_TRUE(model.ParseText(memo.Text(), true));
  ASSERT_EQ(model.ActionCount(), 2);
  EXPECT_EQ(model.Actions[0].Param2, "x y");
  // 0x21 has bit 0 for c and bit 5 for x, 1 + 32, matching "-cx" in the first line.
  EXPECT_EQ(model.Actions[0].OptionBits, 0x21);
  // The text counts from 1 and the parsed list from 0, so the "2" in the line becomes 1.
  EXPECT_EQ(model.Actions[1].Param1IntList, TIntArray{1});
  // Escape closes and frees it too.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(d, &escape);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(unregistered.size(), 2u);
}

TEST_F(NewActionDialog, NoCallIntoAContainerThatIsGone) {
  // An item without a list view or memo takes nothing.
  QPointer<TSettingsContainerActionListNewActionDialogSpr> d = Open(9, 0);
  d->ConfigPanel()->SetAction(tPlain, "", "a", "b", "");
  d->AddButton()->click();
  // The dialog did ask for control 9 but got null, so the click adds nothing, although the action
  // itself is complete.
  EXPECT_EQ(fetched, std::vector<int32_t>{9});
  EXPECT_EQ(list.ItemCount(), 0);

  // Once the container is gone the dialog neither fetches from it nor reports closing.
  delete container;
  // Cleared so that TearDown does not delete the container a second time.
  container = nullptr;
  EXPECT_EQ(d->OwnerContainer(), nullptr);
  d->AddButton()->click();
  // The count is still the 1 from the click before: with its owner gone, the dialog no longer runs
  // the fetch function.
  EXPECT_EQ(fetched.size(), 1u);
  d->CancelButton()->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.isNull());
  // Closing still frees the dialog but skips the report, in contrast to the test above, where each
  // closing added one entry.
  EXPECT_TRUE(unregistered.empty());
}

}  // namespace
