/*
 * Checks the progress windows by feeding values through the setters and reading the labels back by
 * object name. The fixture replaces the tick source with a counter the tests move by hand, so the
 * refresh interval can be crossed exactly and without waiting. Values are stored at once but reach
 * the labels only through a refresh, which needs a window and enough elapsed ticks. Show creates
 * that window, and the row flags and texts have to be set before it. The later tests cover
 * cancelling and destroying objects from events that run during a refresh.
 */
#include "ZelProgressDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Installs a tick function that returns Now and counts its calls. The count shows whether a setter
// attempted a refresh at all, even when no label changed.
class ProgressDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Now = 100000;
    ClockReads = 0;
    SetProgressTickCountFunc([this] {
      ++ClockReads;
      return Now;
    });
  }
  // The installed function captures this fixture, which is destroyed after the test. It has to be
  // removed here, or a later refresh would call into a dead object.
  void TearDown() override { SetProgressTickCountFunc(nullptr); }

  // Returns null both when there is no window yet and when the window has no such row, so it can
  // be used to check that a row is absent.
  static QLabel* Label(const TBaseProgressDialogObj& P, const char* Name) {
    return P.Window() ? P.Window()->findChild<QLabel*>(Name) : nullptr;
  }
  // The marker text keeps a missing label apart from one that exists and is empty; an expectation
  // of "" is met only by a real label.
  static QString Text(const TBaseProgressDialogObj& P, const char* Name) {
    QLabel* l = Label(P, Name);
    return l ? l->text() : QString("<no label>");
  }

  // Unsigned 32 bits wide, like a tick counter that wraps to 0 after 0xFFFFFFFF; the wrap test
  // relies on this range.
  uint32_t Now = 0;
  int ClockReads = 0;
};

}  // namespace

// The search variant has no total, so it has no progress bar and its status is a bare count. The
// test also fixes which rows it offers and in what order.
TEST_F(ProgressDialogTest, SearchVariantRowsAndBareCount) {
  TFileSearchProgressObj p(nullptr);
  p.AutoRefreshGUIOnValueChange = false;
  p.Show();
  ASSERT_NE(p.Window(), nullptr);
  EXPECT_EQ(p.Window()->findChild<QProgressBar*>(), nullptr);
  EXPECT_EQ(Text(p, "CaptionStatus"), "Found:");
  EXPECT_EQ(Text(p, "CaptionCurrentFile"), "Last found:");
  EXPECT_EQ(Text(p, "CaptionSearchedFiles"), "Searched Files:");
  EXPECT_EQ(Text(p, "CaptionCurrentFolder"), "Current Folder:");
  EXPECT_EQ(Text(p, "CaptionSearchedFolders"), "Searched Folders:");
  EXPECT_EQ(Label(p, "CaptionTargetFile"), nullptr);
  // The rows stand in their order, one below the other.
  const char* order[] = {"CaptionStatus", "CaptionCurrentFile", "CaptionSearchedFiles", "CaptionCurrentFolder",
                         "CaptionSearchedFolders"};
  // Positions are converted to window coordinates, so the comparison holds whatever parent widget
  // a label has.
  for (int i = 1; i < 5; ++i)
    EXPECT_LT(Label(p, order[i - 1])->mapTo(p.Window(), QPoint()).y(), Label(p, order[i])->mapTo(p.Window(), QPoint()).y());
  // The caption column is as wide as the widest caption plus 20.
  EXPECT_EQ(Label(p, "CaptionStatus")->width(), Label(p, "CaptionSearchedFolders")->width());

  p.SetCurrentFile("/a/x.txt");
  p.SetCurrentFile("/a/x.txt");  // the same path counts again
  p.SetCurrentFile("/a/y.txt");
  p.SetSearchedFiles(7);
  p.SetSearchedFolders(2);
  p.SetCurrentFolder("/a/");
  EXPECT_EQ(Text(p, "ValueStatus"), "");  // nothing drawn without a refresh
  // The clock has not moved since Show, yet this refresh draws: the first one is not held back by
  // the interval.
  p.RefreshGUI();
  // The number counts calls of SetCurrentFile and not distinct paths: x, x and y make 3.
  EXPECT_EQ(p.CurrentFileNumber(), 3);
  EXPECT_EQ(Text(p, "ValueStatus"), "3");
  EXPECT_EQ(Text(p, "ValueCurrentFile"), "/a/y.txt");
  EXPECT_EQ(Text(p, "ValueSearchedFiles"), "7");
  EXPECT_EQ(Text(p, "ValueSearchedFolders"), "2");
  EXPECT_EQ(Text(p, "ValueCurrentFolder"), "/a/");
}

// With a total of 5 there is a bar running to 5 and a status of the form "done / total". Three
// SetCurrentFile calls give bar value 3 and "3 / 5". Only rows whose flag was set before Show
// exist.
TEST_F(ProgressDialogTest, ProgressBarAndCountOfTotal) {
  TBaseProgressDialogObj p(nullptr, 5);
  p.ShowLabelStatus = true;
  p.ShowLabelCurrentFile = true;
  p.ShowLabelTargetFile = true;
  p.AutoRefreshGUIOnValueChange = false;
  p.Show();
  auto* bar = p.Window()->findChild<QProgressBar*>("ProgressBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), 5);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(Text(p, "CaptionCurrentFile"), "Source File:");
  EXPECT_EQ(Text(p, "CaptionTargetFile"), "Target File:");
  for (int i = 0; i < 3; ++i) p.SetCurrentFile("f" + std::to_string(i));
  p.SetTargetFile("/out/t.txt");
  p.RefreshGUI();
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(Text(p, "ValueStatus"), "3 / 5");
  EXPECT_EQ(Text(p, "ValueTargetFile"), "/out/t.txt");
  EXPECT_EQ(Label(p, "CaptionSearchedFiles"), nullptr);
}

// Pins the interval at 200 ticks. The first draw happens at 100000; refreshes at 100050 and 100199
// are ignored, and the one at 100200 draws. A skipped refresh loses nothing, as the value 2 stored
// in between appears with the next draw.
TEST_F(ProgressDialogTest, RefreshIntervalAndWrappedCounter) {
  TFileSearchProgressObj p(nullptr);
  p.AutoRefreshGUIOnValueChange = false;
  p.Show();
  p.SetSearchedFiles(1);
  p.RefreshGUI();
  EXPECT_EQ(Text(p, "ValueSearchedFiles"), "1");
  Now += 50;
  p.SetSearchedFiles(2);
  p.RefreshGUI();
  EXPECT_EQ(Text(p, "ValueSearchedFiles"), "1");  // inside the interval: nothing changes
  Now += 149;
  p.RefreshGUI();
  EXPECT_EQ(Text(p, "ValueSearchedFiles"), "1");
  Now += 1;
  p.RefreshGUI();
  EXPECT_EQ(Text(p, "ValueSearchedFiles"), "2");

  // 256 ticks before the counter wraps. At 500 the clock reads less than at the last draw,
  // although 256 + 500 = 756 ticks have passed. A signed or widened difference would be negative
  // and could block drawing for a very long time.
  Now = 0xFFFFFF00u;
  p.SetSearchedFiles(3);
  p.RefreshGUI();
  EXPECT_EQ(Text(p, "ValueSearchedFiles"), "3");
  Now = 500;  // the counter wrapped: the next refresh draws at once
  p.SetSearchedFiles(4);
  p.RefreshGUI();
  EXPECT_EQ(Text(p, "ValueSearchedFiles"), "4");
  // Only 50 ticks after the draw at 500, so the old text stays. This shows that the interval
  // starts anew from the wrapped time.
  Now = 550;
  p.SetSearchedFiles(5);
  p.RefreshGUI();
  EXPECT_EQ(Text(p, "ValueSearchedFiles"), "4");
}

// Automatic refresh is left on here, so each setter that accepts a change triggers one refresh,
// and each refresh with a window reads the clock once. Counting the reads therefore counts the
// refreshes.
TEST_F(ProgressDialogTest, UnchangedValuesCauseNoRefresh) {
  TFileSearchProgressObj p(nullptr);
  p.Show();
  p.SetSearchedFiles(4);
  p.SetSearchedFolders(2);
  p.SetCurrentFolder("/x/");
  const int reads = ClockReads;
  // Moves well past the interval, so that a refresh would be free to draw and a missing clock read
  // can only mean that the setter saw no change.
  Now += 1000;
  p.SetSearchedFiles(4);
  p.SetSearchedFolders(2);
  p.SetCurrentFolder("/x/");
  EXPECT_EQ(ClockReads, reads);
  p.SetCurrentFile("/x/a");  // always a change
  EXPECT_EQ(ClockReads, reads + 1);
  EXPECT_EQ(Text(p, "ValueStatus"), "1");
  Now += 1000;
  p.SetTargetFile("/x/a");  // always stored and refreshed, also unchanged
  p.SetTargetFile("/x/a");
  // One read came from SetCurrentFile and two from the SetTargetFile calls, the second of which
  // passed an unchanged path.
  EXPECT_EQ(ClockReads, reads + 3);
  // A refresh before the window exists leaves everything but the values alone.
  TFileSearchProgressObj q(nullptr);
  const int before = ClockReads;
  q.SetCurrentFile("a");
  q.SetSearchedFiles(9);
  q.RefreshGUI();
  EXPECT_EQ(ClockReads, before);
  EXPECT_EQ(q.Window(), nullptr);
  EXPECT_EQ(q.SearchedFiles(), 9);
  // Values set before the window existed are kept in the object and are shown once a refresh
  // follows Show.
  q.Show();
  q.RefreshGUI();
  EXPECT_EQ(Text(q, "ValueSearchedFiles"), "9");
}

// The first Show builds the window from the texts and row flags as they are then; the second one
// reuses it. Callers have to set captions and flags beforehand, since later changes have no effect
// on the window.
TEST_F(ProgressDialogTest, TextsAndRowsFrozenAfterFirstShow) {
  TBaseProgressDialogObj p(nullptr, 0);
  p.StrCaption = "Adding files";
  p.ShowLabelStatus = true;
  p.Show();
  p.StrCaption = "Changed";
  p.StrStatus = "Changed:";
  p.ShowLabelSearchedFiles = true;
  p.Show();
  EXPECT_EQ(p.Window()->windowTitle(), "Adding files");
  EXPECT_EQ(Text(p, "LabelHeading"), "Adding files");
  EXPECT_EQ(Text(p, "CaptionStatus"), "Status:");
  EXPECT_EQ(Label(p, "ValueSearchedFiles"), nullptr);
  p.SetSearchedFiles(3);  // a row the window lacks is not updated, and nothing breaks
  // With a total of 0 the status is the bare count "0" and not "0 / 0".
  EXPECT_EQ(Text(p, "ValueStatus"), "0");
}

// The question controls are part of the window from the start and merely hidden. The checks on
// them run while the window is showing, because isVisible() is false for every child of a hidden
// window and would then prove nothing.
TEST_F(ProgressDialogTest, WindowShape) {
  TFileSearchProgressObj p(nullptr);
  p.StrCancel = "Abbrechen";
  p.Show();
  QDialog* w = p.Window();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_GE(w->width(), 700);
  auto* cancel = w->findChild<QPushButton*>("ButtonCancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_EQ(cancel->text(), "Abbrechen");
  EXPECT_GE(cancel->width(), 80);
  const struct {
    const char* Name;
    const char* Caption;
    int Result;
  } hidden[] = {{"ButtonYes", "Yes", 6}, {"ButtonYesToAll", "Yes to all", 10}, {"ButtonNo", "No", 7},
                {"ButtonNoToAll", "No to all", 9}};
  for (const auto& h : hidden) {
    auto* b = w->findChild<QPushButton*>(h.Name);
    ASSERT_NE(b, nullptr) << h.Name;
    EXPECT_FALSE(b->isVisible()) << h.Name;
    EXPECT_EQ(b->text(), h.Caption);
    // The number that identifies the chosen button is kept in a dynamic property of the button, so
    // caption and result have to stay paired as in the table.
    EXPECT_EQ(b->property("ModalResult").toInt(), h.Result);
  }
  EXPECT_FALSE(w->findChild<QCheckBox*>("CheckBoxRemember")->isVisible());
  EXPECT_FALSE(Label(p, "LabelQuestionTitle")->isVisible());
  // Escape does not hide the window; a close the program asks for (as quitting does) may.
  w->reject();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
  // Neither the rejected dialog nor the closed window counts as a cancel.
  EXPECT_FALSE(p.Canceled);
}

// The path is 548 characters long: 80 for folders 0 to 9, 450 for folders 10 to 59 and 18 for the
// file name. It cannot fit the label, so it must be cut at the front, with an ellipsis there and
// the file name intact.
TEST_F(ProgressDialogTest, LongPathsKeepTheirEnd) {
  TFileSearchProgressObj p(nullptr);
  p.AutoRefreshGUIOnValueChange = false;
  p.Show();
  std::string path;
  for (int i = 0; i < 60; ++i) path += "/folder" + std::to_string(i);
  path += "/the-file-name.txt";
  p.SetCurrentFile(path);
  // Cuts after the last slash, so the folder keeps its trailing separator.
  p.SetCurrentFolder(path.substr(0, path.rfind('/') + 1));
  p.RefreshGUI();
  const QString shown = Text(p, "ValueCurrentFile");
  EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("/the-file-name.txt")) << shown.toStdString();
  QLabel* l = Label(p, "ValueCurrentFile");
  // The shortened text has to leave at least 15 pixels of the label's width free.
  EXPECT_LE(l->fontMetrics().horizontalAdvance(shown), l->width() - 15);
  EXPECT_TRUE(Text(p, "ValueCurrentFolder").startsWith(QChar(0x2026)));
  EXPECT_LT(p.Window()->width(), 1200);  // a long path does not widen the window
}

// The test runs no event loop of its own, so the queued click can arrive only if the refresh
// processes events. This is what lets a caller's busy loop notice the Cancel button by testing
// Canceled.
TEST_F(ProgressDialogTest, CancelFromInsideTheCallersLoop) {
  TFileSearchProgressObj p(nullptr);
  p.AutoRefreshGUIOnValueChange = false;
  p.Show();
  QPushButton* cancel = p.Window()->findChild<QPushButton*>("ButtonCancel");
  QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
  int rounds = 0;
  // The limit of 100 rounds ends the loop if the click never arrives. Each round moves the clock
  // 250 ticks, past the interval of 200, so that no refresh is skipped.
  for (; rounds < 100 && !p.Canceled; ++rounds) {
    Now += 250;
    p.SetCurrentFile("/f" + std::to_string(rounds));
    p.RefreshGUI();
  }
  EXPECT_TRUE(p.Canceled);
  EXPECT_LT(rounds, 100);
  p.RefreshGUI();
  EXPECT_TRUE(p.Canceled);  // never cleared
}

// Covers three orders of destruction: the component during its own refresh, the window before the
// component, and both through the owner. QPointer turns null when its object is destroyed, which
// makes each deletion observable.
TEST_F(ProgressDialogTest, SurvivesDestructionInAnyOrder) {
  // The component is freed by an event handler that runs inside its own refresh.
  auto* p = new TFileSearchProgressObj(nullptr);
  QPointer<TFileSearchProgressObj> guard(p);
  p->Show();
  QPointer<QDialog> window(p->Window());
  // Deletes the component while SetSearchedFiles is still on the call stack. From the next setter
  // call on, p must not be used; only the guards may be asked. It also means that a refresh must
  // not touch its own members after processing events unless it knows it still exists.
  QTimer::singleShot(0, [p] { delete p; });
  Now += 1000;
  p->SetSearchedFiles(1);  // refreshes, and the handler runs inside
  EXPECT_TRUE(guard.isNull());
  EXPECT_TRUE(window.isNull());

  // The window goes first; the component carries on without it.
  TFileSearchProgressObj q(nullptr);
  q.Show();
  // The component has to notice that its window is gone: Window() becomes null, and later setters
  // store values as they do before the first Show.
  delete q.Window();
  EXPECT_EQ(q.Window(), nullptr);
  Now += 1000;
  q.SetSearchedFiles(2);
  q.RefreshGUI();
  EXPECT_EQ(q.SearchedFiles(), 2);

  // Cancelled, hidden, then freed with its owner.
  auto* owner = new QObject;
  auto* r = new TFileSearchProgressObj(owner);
  r->Show();
  r->Window()->findChild<QPushButton*>("ButtonCancel")->click();
  EXPECT_TRUE(r->Canceled);
  r->Window()->hide();
  QPointer<QDialog> rw(r->Window());
  // Hiding the window does not free it. It goes together with the component, which its owner
  // deletes.
  delete owner;
  EXPECT_TRUE(rw.isNull());
}

// The texts are filled in on construction, so no window is needed. The placeholders in angle
// brackets must survive word for word, since a text that lost one has no place left for the name
// or character.
TEST_F(ProgressDialogTest, QuestionTextsKeepTheirPlaceholders) {
  TBaseProgressDialogObj p(nullptr, 0);
  EXPECT_EQ(p.StrCanOverwriteFileQuestionDesc,
            "A file with the name \"<X>\" already exists in the folder \"<Y>\". If you want to replace this file "
            "with the changed file and thereby override it, please click on \"Yes\". Please note that overwritten "
            "files can not be restored.");
  // The three variants share the parts checked in this loop and differ only in how they name the
  // characters: one, exactly two, or one and others. Those differences are checked separately
  // below.
  for (const std::string* s : {&p.StrCanStoreLosslessQuestionDescSingle, &p.StrCanStoreLosslessQuestionDescList,
                               &p.StrCanStoreLosslessQuestionDescAndOthers}) {
    EXPECT_NE(s->find("<E>"), std::string::npos);
    EXPECT_NE(s->find("\"<F>\""), std::string::npos);
    EXPECT_NE(s->find(" can not be represented and would be lost during storage.\r\nIf you click \"Yes\""),
              std::string::npos);
    EXPECT_TRUE(s->ends_with("with the encoding UTF-8."));
  }
  EXPECT_NE(p.StrCanStoreLosslessQuestionDescSingle.find("the character <C> contained"), std::string::npos);
  EXPECT_NE(p.StrCanStoreLosslessQuestionDescSingle.find("without the affected character."), std::string::npos);
  EXPECT_NE(p.StrCanStoreLosslessQuestionDescList.find("the characters <C1> and <C2> contained"), std::string::npos);
  EXPECT_NE(p.StrCanStoreLosslessQuestionDescList.find("without the affected characters."), std::string::npos);
  EXPECT_NE(p.StrCanStoreLosslessQuestionDescAndOthers.find("the characters <C> and others contained"),
            std::string::npos);
  EXPECT_NE(p.StrCanStoreLosslessQuestionDescAndOthers.find("without the affected characters."), std::string::npos);
}
