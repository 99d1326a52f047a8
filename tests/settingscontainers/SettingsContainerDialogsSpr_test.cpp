/*
 * Tests the memo dialog that edits the text of one settings item, and its behaviour next to other
 * windows. ShowForItem opens a dialog that hands the item index and the current text to a
 * callback, on typing as well as on discarding. Closed dialogs free themselves through Qt's
 * deferred deletion, so the tests hold them in QPointer and send the deferred delete events
 * themselves before they check that a window is gone.
 */
#include "settingscontainers/SettingsContainerDialogsSpr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>

#include "MemoRefusals.h"
#include "controls/AdvancedMemo.h"
#include "framework/ZelSplashScreen.h"
#include "settingscontainers/SettingsContainerDialogs.h"

namespace {

struct TReport {
  int32_t index;
  std::string text;
};

TEST(MemoDialog, ReportsKeystrokesAndRestoresOnDiscard) {
  std::vector<TReport> reports;
  auto handler = [&](QObject*, int32_t i, const std::string& t) { reports.push_back({i, t}); };
  QPointer<TSettingsContainerMemoDialogSpr> d =
      TSettingsContainerMemoDialogSpr::ShowForItem(7, "", "abc", handler, 0, "");
  ASSERT_TRUE(d);
  EXPECT_TRUE(reports.empty());
  // The typed letter has to land behind "abc" for the report to read "abcd".
  d->Memo()->moveCursor(QTextCursor::End);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
  QApplication::sendEvent(d->Memo(), &key);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 7);
  EXPECT_EQ(reports[0].text, "abcd");
  d->DiscardButton()->click();
  // Discarding reports the starting text once more, which is how the container gets its old value
  // back after the live reports.
  EXPECT_EQ(reports.back().text, "abc");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.isNull());
}

// The splash window closes and frees itself when its time is up: the memo dialog and the list
// dialog opened while it is the active window stay, with what was typed into them.
TEST(MemoDialog, DialogsOpenedOverTheSplashWindowOutliveIt) {
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ShowSplashPicture(picture, 2500, 0, 0);
  QPointer<TSplashScreen> splash = SplashScreenForm;
  ASSERT_TRUE(splash);
  splash->activateWindow();
  QApplication::setActiveWindow(splash);
  ASSERT_EQ(QApplication::activeWindow(), splash.data());

  QPointer<TSettingsContainerMemoDialogSpr> memo = TSettingsContainerMemoDialogSpr::ShowForItem(
      3, "", "typed", [](QObject*, int32_t, const std::string&) {}, 0, "");
  ASSERT_TRUE(memo);
  // Opening the memo may have taken the activation, so the splash window is made active again
  // before the second dialog opens.
  QApplication::setActiveWindow(splash);
  TSettingsContainerVirtualListViewDialog list;
  list.StrCaption = "Item";
  list.AddField(1, "name", "abc");
  ASSERT_TRUE(list.Execute());
  QPointer<QDialog> listWindow = list.Window();
  ASSERT_TRUE(listWindow);

  // The ticks stand in for the timer, and the loop ends early once the splash window is gone.
  for (int i = 0; i < 5 && splash; ++i) splash->TimerTick();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull()) << "the splash window is gone";
  ASSERT_TRUE(memo) << "the memo dialog went with the splash window";
  EXPECT_EQ(memo->Memo()->Text(), "typed");
  ASSERT_TRUE(listWindow) << "the list dialog went with the splash window";
  memo->close();
  listWindow->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MemoDialog, FontKeptForEmptySettingsAndCaption) {
  TSettingsContainerMemoDialogSpr d;
  const QFont before = d.Memo()->font();
  const QString title = d.windowTitle();
  d.Setup(1, "", 0, "", "x");
  EXPECT_EQ(d.Memo()->font(), before);
  EXPECT_EQ(d.windowTitle(), title);
  // A size above 0 and a font name replace what the first Setup left alone.
  d.Setup(1, "Notes", 17, "Liberation Mono", "x");
  EXPECT_EQ(d.windowTitle(), "Notes");
  EXPECT_EQ(d.Memo()->font().pointSize(), 17);
  EXPECT_EQ(d.Memo()->font().family(), "Liberation Mono");
}

TEST(MemoDialog, NoCallIntoAContainerThatIsGone) {
  int calls = 0;
  auto* container = new QObject;
  QPointer<TSettingsContainerMemoDialogSpr> d = TSettingsContainerMemoDialogSpr::ShowForItem(
      1, "", "abc", [&](QObject*, int32_t, const std::string&) { ++calls; }, 0, "", container);
  // While the container lives, OK calls the handler once. The second dialog gets the same handler,
  // but its container is deleted before the click, so the count must stay at 1.
  d->OKButton()->click();
  EXPECT_EQ(calls, 1);
  d = TSettingsContainerMemoDialogSpr::ShowForItem(
      1, "", "abc", [&](QObject*, int32_t, const std::string&) { ++calls; }, 0, "", container);
  delete container;
  d->OKButton()->click();
  EXPECT_EQ(calls, 1);
}

// The dialog's memo refuses a paste or drop that brings no text or more than the free memory
// takes, says why, and reports no change of the item's text.
TEST(MemoDialog, RefusedPasteOrDropSaysWhyAndChangesNothing) {
  for (const TRefusalCase& c : kRefusalCases) {
    std::vector<TReport> reports;
    QPointer<TSettingsContainerMemoDialogSpr> d = TSettingsContainerMemoDialogSpr::ShowForItem(
        3, "", "a>b", [&](QObject*, int32_t i, const std::string& t) { reports.push_back({i, t}); }, 0, "");
    ASSERT_TRUE(d);
    TAdvancedMemo* memo = d->Memo();
    // With everything selected, a paste that got through would replace the whole text and show up
    // in the comparison below.
    memo->selectAll();
    ASSERT_TRUE(BringRefusedText(memo, c)) << c.Name;
    const std::vector<std::string> said = TakeMessageBoxes();
    EXPECT_EQ(said.size(), 1u) << c.Name << ": the dialog says why";
    if (!said.empty()) {
      EXPECT_NE(said[0].find(c.Said), std::string::npos) << c.Name << ": " << said[0];
    }
    EXPECT_EQ(memo->Text(), "a>b") << c.Name;
    // The streamed text is evaluated only when the check fails, so back() is not called on an
    // empty vector.
    EXPECT_TRUE(reports.empty()) << c.Name << ": " << reports.back().text;
    d->DiscardButton()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
