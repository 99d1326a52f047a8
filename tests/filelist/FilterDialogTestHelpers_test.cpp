// The helpers that work the dialogs in the tests: a control a test asks for that its dialog
// lacks fails that test, and a dialog a failed test waited for in vain leaves the next
// tests' dialogs alone; either ended the whole test program on a null pointer before, the
// tests after it never run.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CpuBudget.h"
#include "FilterDialogTestHelpers.h"
#include "SelfExe.h"
#include "WhenModal.h"
#include "ZelFileFilterOptionsDialog.h"

namespace {

bool InChild() { return std::getenv("LEXAVO_DIALOG_HELPERS_CHILD") != nullptr; }

}  // namespace

// The three inner tests run in this order in a child of their own: each fails or passes as
// its comment says.

// Fails: a message box without its text, read as the message tests read it.
TEST(DialogHelpersInner, AMissingChild) {
  if (!InChild()) GTEST_SKIP() << "runs only in the child process";
  QDialog Box;
  Box.show();
  EXPECT_EQ(Child<QLabel>(&Box, "lb_text")->text(), QString());
  Click(&Box, "bt_ok");
}

// Fails: it waits for a message box that never comes, whose text and OK button its watch
// would take.
TEST(DialogHelpersInner, AMessageThatNeverCame) {
  if (!InChild()) GTEST_SKIP() << "runs only in the child process";
  auto Messages = std::make_shared<std::vector<std::string>>();
  WhenModal([Messages](QWidget* M) {
    Messages->push_back(Child<QLabel>(M, "lb_text")->text().toStdString());
    Click(M, "bt_cancel");
  });
  EXPECT_EQ(Messages->size(), 1u) << "the message never came, as this test means it to";
}

// Passes: the filter dialog, answered with OK a moment after it shows, which leaves the
// watch of the test before all the time it needs to take the dialog for its own.
TEST(DialogHelpersInner, TheFilterDialogAfterThem) {
  if (!InChild()) GTEST_SKIP() << "runs only in the child process";
  TFileFilterOptionsDialog D;
  WhenModal([](QWidget* W) { QTimer::singleShot(200, W, [W] { Click(W, "bt_ok"); }); });
  EXPECT_EQ(D.Execute(), 1) << "another test's watch answered the dialog";
}

TEST(DialogHelpers, AMissingChildFailsItsTestAndTheRunGoesOn) {
  if (InChild()) GTEST_SKIP() << "inner run";
  const TChildRun R = RunWithCpuBudget("env LEXAVO_DIALOG_HELPERS_CHILD=1 QT_QPA_PLATFORM=offscreen '" + SelfExe() +
                                           "' --gtest_filter='DialogHelpersInner.*' --gtest_shuffle=0 "
                                           "--gtest_repeat=1 2>&1",
                                       60);
  ASSERT_TRUE(R.Exited(1)) << R.Describe() << "\n" << R.Output;
  EXPECT_NE(R.Output.find("no child lb_text"), std::string::npos) << R.Output;
  EXPECT_NE(R.Output.find("[  FAILED  ] DialogHelpersInner.AMissingChild ("), std::string::npos) << R.Output;
  EXPECT_NE(R.Output.find("[  FAILED  ] DialogHelpersInner.AMessageThatNeverCame ("), std::string::npos) << R.Output;
  EXPECT_NE(R.Output.find("[       OK ] DialogHelpersInner.TheFilterDialogAfterThem ("), std::string::npos)
      << R.Output;
  EXPECT_NE(R.Output.find("[  PASSED  ] 1 test"), std::string::npos) << R.Output;
}
