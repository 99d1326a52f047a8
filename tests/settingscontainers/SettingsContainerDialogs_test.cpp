/*
 * Tests how action lists move between text and the rows of a list view, and how the generic list
 * dialog hands back its field values. The row tests turn text into five-cell rows, change options
 * or parameters in them and turn them back into text, using a demo model for the action types. The
 * dialog tests open a window, work its controls and read the values that arrive on OK. Execute
 * returns while the window is still open, so values come through a callback that has to outlive
 * the dialog object.
 */
#include "settingscontainers/SettingsContainerDialogs.h"

#include <gtest/gtest.h>

#include "ActionListDemoModel.h"
#include "controls/VirtualListView.h"
#include "settingscontainers/SettingsContainerActionListDialogsSpr.h"

namespace {

// The five columns are the action name, the scope, two parameters and the option letters; Options
// reads the last one.
class ActionListRows : public ::testing::Test {
 protected:
  void SetUp() override {
    demo::FillModel(model);
    for (int32_t c = 0; c < 5; ++c) list.AddColumn(vlvColCustomStr, c, "c" + std::to_string(c), 80);
  }
  std::string Options(int32_t row) const { return list.ItemStore[static_cast<size_t>(row)].StrCells[4]; }
  TActionListObj model;
  TVirtualListView list;
};

TEST_F(ActionListRows, TextToRowsAndBack) {
  const std::string text =
      "replace 2 \"a b\" x\\ny -cr\r\nfoo bar\r\nlist ALL \"\" t\r\nchoose word\r\n";
  ActionListTextToListView(list, model, text, true);
  ASSERT_EQ(list.ItemCount(), 4);
  // The model only supplies the action types. Filling the view leaves its own action list empty.
  EXPECT_EQ(model.ActionCount(), 0);
  const auto& r0 = list.ItemStore[0];
  // Row ids start at 1, while Tag holds the index of the action type in the model.
  EXPECT_EQ(r0.ID, 1);
  EXPECT_EQ(r0.Tag, demo::tReplace);
  EXPECT_EQ(r0.StrCells, (TStrArray{"replace", "2", "a b", "x\\ny", "-cr"}));
  // A line with an unknown action name is kept as a comment, so "foo bar" comes back below as a
  // quoted comment instead of being lost.
  EXPECT_EQ(list.ItemStore[1].StrCells[0], "comment");
  // Parts missing from the text are filled in for display, "All" and "first" here, and left out
  // again when the row is written back.
  EXPECT_EQ(list.ItemStore[3].StrCells, (TStrArray{"choose", "All", "first", "word", ""}));
  std::string back;
  ActionListViewToText(list, &model, false, back);
  EXPECT_EQ(back,
            "replace 2 \"a b\" x\\ny -cr\r\ncomment \"foo bar\"\r\nlist ALL \"\" t\r\n"
            "choose word\r\n");
  ActionListViewToText(list, nullptr, false, back);
  EXPECT_EQ(back, "");

  // With false the text is added behind the existing rows, so the fifth row gets id 5.
  ActionListTextToListView(list, model, "plain a b", false);
  ASSERT_EQ(list.ItemCount(), 5);
  EXPECT_EQ(list.ItemStore[4].ID, 5);
  // The view has to learn its new row count before a row can be selected.
  list.UpdateItemCount();
  list.SelectRow(4, true);
  ActionListViewToText(list, &model, true, back);
  EXPECT_EQ(back, "plain a b\r\n");
}

// The editor shows and writes back the texts of a list as they stand: a list whose numbers
// the model refuses still shows every row, so saving it loses nothing.
TEST_F(ActionListRows, ListOverTheNumberBoundKeepsItsRows) {
  const std::string text = "list 1-900000 1-900000 t\r\nreplace 2 a b\r\n";
  // Confirms that the model really refuses this text; otherwise the test would prove nothing about
  // refused lists.
  ASSERT_FALSE(model.ParseText(text, false));
  ActionListTextToListView(list, model, text, true);
  ASSERT_EQ(list.ItemCount(), 2);
  std::string back;
  ActionListViewToText(list, &model, false, back);
  EXPECT_EQ(back, text);
}

TEST_F(ActionListRows, OptionLettersAddAndRemove) {
  ActionListTextToListView(list, model, "replace ALL a b\r\n", true);
  struct TStep { bool add; int32_t option; const char* expected; };
  // The steps build on each other. Exclude and 9 leave the cell at "-cr", and taking out the last
  // letter also removes the dash. No row is selected, and the change still applies.
  const TStep steps[] = {{true, alOptTypeCase, "-c"},   {true, alOptTypeRegex, "-cr"},
                         {true, alOptTypeCase, "-cr"},  {true, alOptTypeExclude, "-cr"},
                         {true, 9, "-cr"},              {false, alOptTypeCase, "-r"},
                         {false, alOptTypeRegex, ""}};
  for (const auto& s : steps) {
    if (s.add)
      ActionListViewAddOption(list, model, s.option);
    else
      ActionListViewRemoveOption(list, model, s.option);
    EXPECT_EQ(Options(0), s.expected) << s.option;
  }
  list.ItemStore[0].StrCells[4] = "-c";
  ActionListViewRemoveOption(list, model, alOptTypeCase);
  EXPECT_EQ(Options(0), "");
}

TEST_F(ActionListRows, OnlySelectedRowsChange) {
  ActionListTextToListView(list, model,
                           "replace 1 a b\r\nreplace 2 c d\r\nreplace 3 e f\r\nreplace 4 g h\r\n"
                           "replace 5 i j\r\n", true);
  list.UpdateItemCount();
  EXPECT_TRUE(ActionListViewAnySwappable(list, model));
  list.SelectRow(1, true);
  list.SelectRow(3, true);
  // The result is the number of rows swapped.
  EXPECT_EQ(ActionListViewSwapParameters(list, model), 2);
  ActionListViewAddOption(list, model, alOptTypeMatchAll);
  for (int32_t r = 0; r < 5; ++r) {
    const bool chosen = r == 1 || r == 3;
    const auto& cells = list.ItemStore[static_cast<size_t>(r)].StrCells;
    // In the input the first parameter sorts before the second in all five rows, so the reverse
    // order shows a swap.
    EXPECT_EQ(cells[2] > cells[3], chosen) << r;
    EXPECT_EQ(cells[4], chosen ? "-a" : "") << r;
  }
  int32_t addable = 0, present = 0;
  ActionListViewOptionStates(list, model, true, addable, present);
  // Bit 2 is the option just added to both selected rows, so it is present and no longer addable.
  EXPECT_EQ(present, 0x4);
  // c and r can still be added, and the scope flags have no letter.
  EXPECT_EQ(addable, 0x1 | 0x2 | 0x40 | 0x100);
  ActionListViewOptionStates(list, model, false, addable, present);
  // Over all rows the option is addable again, because the three unselected rows lack it.
  EXPECT_EQ(addable, model.Types[demo::tReplace].Options);
}

TEST_F(ActionListRows, ChoiceRowsTakeOptionsOnlyWhenTheChoiceEnablesThem) {
  ActionListTextToListView(list, model, "choose first w\r\nchoose third w\r\nnocomment x\r\n", true);
  ActionListViewAddOption(list, model, alOptTypeCase);
  // The "first" choice leaves the row without the option, while "third" accepts it, so the scope
  // or type alone does not decide.
  EXPECT_EQ(Options(0), "");
  EXPECT_EQ(Options(1), "-c");
  EXPECT_FALSE(ActionListViewAnySwappable(list, model));
}

}  // namespace

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

TEST(ListDialog, OptionsLabelOnceAndValuesOnOK) {
  std::vector<TSettingsContainerVirtualListViewDialog::TField> got;
  QPointer<QDialog> window;
  {
    TSettingsContainerVirtualListViewDialog d;
    d.StrCaption = "Item";
    d.AddField(2, "first", "0");
    d.AddField(1, "name", "abc");
    EXPECT_EQ(d.AddField(2, "second", "true"), 2);
    d.AddField(7, "nothing", "x");
    // The callback refers to got and not to the dialog object, which is destroyed before OK is
    // clicked.
    d.OnValues = [&](const auto& f) { got = f; };
    EXPECT_TRUE(d.Execute());
    window = d.Window();
  }
  ASSERT_TRUE(window);
  int optionLabels = 0;
  for (auto* l : window->findChildren<QLabel*>())
    if (l->text() == "Options") ++optionLabels;
  EXPECT_EQ(optionLabels, 1);
  const auto boxes = window->findChildren<QCheckBox*>();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_FALSE(boxes[0]->isChecked());
  // The text "true" does not tick a box.
  EXPECT_FALSE(boxes[1]->isChecked());
  boxes[1]->setChecked(true);
  window->findChild<QLineEdit*>()->setText("xyz");
  window->findChild<QPushButton*>("bt_ok")->click();
  // Values come back in the order the fields were added. Kind 7 has no control in the window, yet
  // its value is returned unchanged.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].Value, "0");
  EXPECT_EQ(got[1].Value, "xyz");
  EXPECT_EQ(got[2].Value, "1");
  EXPECT_EQ(got[3].Value, "x");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

// The multi-line field is the program's memo: a paste from a clipboard that offers nothing
// (no program owns it, or its data has no format) leaves the field as it is, and a text
// pasted afterwards goes in.
TEST(ListDialog, MultiLineFieldTakesOnlyPastedText) {
  std::vector<TSettingsContainerVirtualListViewDialog::TField> got;
  QPointer<QDialog> window;
  {
    TSettingsContainerVirtualListViewDialog d;
    d.AddField(0, "lines", "one\ntwo");
    d.OnValues = [&](const auto& f) { got = f; };
    EXPECT_TRUE(d.Execute());
    window = d.Window();
  }
  ASSERT_TRUE(window);
  auto* memo = window->findChild<QPlainTextEdit*>();
  ASSERT_TRUE(memo);
  // Puts the later paste behind "two", which gives "twothree".
  memo->moveCursor(QTextCursor::End);
  QClipboard* clipboard = QApplication::clipboard();
  for (const bool owned : {false, true}) {
    clipboard->clear();
    // The clipboard takes ownership of the data object, so the test does not delete it.
    if (owned) clipboard->setMimeData(new QMimeData);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(memo, &paste);
    EXPECT_EQ(memo->toPlainText(), "one\ntwo") << (owned ? "data without a format" : "an empty clipboard");
  }
  clipboard->setText("three");
  memo->paste();
  window->findChild<QPushButton*>("bt_ok")->click();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Value, "one\ntwothree");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
