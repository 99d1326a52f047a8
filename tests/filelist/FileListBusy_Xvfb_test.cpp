// The delete keys pressed on the file list while an import runs, in a real X server (Xvfb):
// xdotool gives the list's window the keyboard and types Ctrl+Delete, and later
// Shift+Delete, as a user does while the import's window is up; each says that the list is
// busy, and the import adds every name and reports what the list holds (Ctrl+Delete had
// emptied the list in the middle of the import, which then ended with the rest while its
// report said all were added). Afterwards Ctrl+Delete empties the list without a word. The
// outer test starts this test binary again under xvfb-run; screenshots of the message and
// the window are kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FileListTestFolder.h"
#include "FileListView.h"
#include "FilterDialogTestHelpers.h"
#include "Judges.h"
#include "Patience.h"
#include "RealXServer.h"

namespace {

const char* const InnerVar = "LEXAVO_XVFB_FILELIST_BUSY";

// Runs xdotool: the window Window gets the keyboard, then the keys are typed.
void TypeInto(WId Window, const std::string& Keys) {
  const std::string Cmd = "xdotool windowfocus --sync " + std::to_string(Window) + " key " + Keys + " 2>&1";
  std::string Output;
  EXPECT_EQ(RunCommand(Cmd, &Output), 0) << Cmd << "\n" << Output;
}

// The list's own progress window, which types Keys into the list once it is served while
// the list holds a number of the import's entries (and what was typed before was answered).
class TTypingList : public TFileListView {
 public:
  struct TStep {
    int32_t Entries;
    std::string Keys;
  };
  std::vector<TStep> Steps;
  size_t Typed = 0;
  size_t Answered = 0;

 protected:
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
    struct TWindow : TFileListViewSearchProgress {
      std::unique_ptr<TFileListViewSearchProgress> Real;
      TTypingList& List;
      TWindow(std::unique_ptr<TFileListViewSearchProgress> R, TTypingList& L) : Real(std::move(R)), List(L) {}
      bool Canceled() const override { return Real->Canceled(); }
      void Start(const TFileListViewStrRes& T, bool F) override { Real->Start(T, F); }
      void StartImport(const TFileListViewStrRes& T) override { Real->StartImport(T); }
      void SetCurrentFile(const std::string& P) override { Real->SetCurrentFile(P); }
      void SetCurrentFolder(const std::string& F) override { Real->SetCurrentFolder(F); }
      void SetSearchedFiles(int32_t C) override { Real->SetSearchedFiles(C); }
      void SetSearchedFolders(int32_t C) override { Real->SetSearchedFolders(C); }
      void Refresh() override {
        if (List.Typed < List.Steps.size() && List.Typed == List.Answered &&
            List.ItemCount() >= List.Steps[List.Typed].Entries)
          TypeInto(List.winId(), List.Steps[List.Typed++].Keys);
        Real->Refresh();
      }
    };
    return std::make_unique<TWindow>(TFileListView::CreateSearchProgress(), *this);
  }
};

}  // namespace

TEST(RealXServer, InnerDeleteKeysDuringAnImportSayTheListIsBusy) {
  if (!std::getenv(InnerVar)) GTEST_SKIP() << "runs only inside the xvfb test";
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
  const std::string Shots = std::getenv("LEXAVO_XVFB_BUSY_SHOTS") ? std::getenv("LEXAVO_XVFB_BUSY_SHOTS") : "";

  // 300,000 names of a thousand files (links to one file), in a mixed order.
  TFileListTempFolder T;
  const std::string Target = T.Write("target", "x");
  std::vector<std::string> Files;
  for (int i = 0; i < 1000; ++i) {
    Files.push_back(T.Path("file " + std::to_string(i) + ".txt"));
    ASSERT_EQ(::link(Target.c_str(), Files.back().c_str()), 0);
  }
  const int32_t Names = 300000;
  const std::string List = T.Path("list.txt");
  {
    std::ofstream Out(List, std::ios::binary);
    for (int64_t k = 0; k < Names; ++k) Out << Files[size_t(k * 7919 % 1000)] << "\n";
  }

  TTypingList L;
  L.setWindowTitle("Lexavo file list, keys during an import");
  L.resize(900, 500);
  L.UseThreads = false;
  L.Steps = {{1000, "ctrl+Delete"}, {100000, "shift+Delete"}};
  std::vector<std::string> Messages;
  QTimer Answer;
  Answer.setInterval(10);
  QObject::connect(&Answer, &QTimer::timeout, [&] {
    QWidget* W = QApplication::activeModalWidget();
    const QLabel* Text = W && W->isVisible() ? W->findChild<QLabel*>("lb_text") : nullptr;
    if (!Text) return;
    Messages.push_back(Text->text().toStdString());
    if (!Shots.empty() && Messages.size() == 1) W->grab().save(QString::fromStdString(Shots + "_message.png"), "PNG");
    Click(W, "bt_ok");
    ++L.Answered;
  });
  Answer.start();
  L.show();
  // Waits (without spinning) until Done, or the patience is over.
  const auto WaitFor = [](const std::function<bool()>& Done) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < kPatienceMs) Settle(10);
    return Done();
  };
  ASSERT_TRUE(WaitFor([&] { return L.windowHandle() && L.windowHandle()->isExposed(); }))
      << "the window was never shown";

  EXPECT_TRUE(L.ImportFileNames({List}, false, true));
  EXPECT_EQ(L.Typed, 2u) << "the keys were not typed during the import";
  const std::string Busy =
      "A folder search or an import is still running in this list. Please wait until it has finished or cancel it.";
  EXPECT_EQ(Messages, std::vector<std::string>(2, Busy));
  EXPECT_EQ(L.ItemCount(), Names);
  EXPECT_EQ(L.LastImportReport.EntriesAdded, L.ItemCount());
  EXPECT_EQ(L.model()->rowCount(), Names);
  Settle(200);
  if (!Shots.empty()) L.grab().save(QString::fromStdString(Shots + "_list.png"), "PNG");

  // The import is over: the key empties the list, and nothing is said.
  TypeInto(L.winId(), "ctrl+Delete");
  EXPECT_TRUE(WaitFor([&] { return L.ItemCount() == 0; })) << "the key did not empty the list";
  Settle(100);
  EXPECT_EQ(Messages.size(), 2u);
}

TEST(FileListBusyRealXServer, DeleteKeysDuringAnImportUnderXvfb) {
  if (std::getenv(InnerVar)) GTEST_SKIP() << "inner run";
  REQUIRE_JUDGE("xvfb-run");
  REQUIRE_JUDGE("xdotool");
  const std::filesystem::path Shots = std::filesystem::current_path() / "xvfb_screenshots";
  std::filesystem::create_directories(Shots);
  ExpectInnerRunPasses(std::string(InnerVar) + "=1 LEXAVO_XVFB_BUSY_SHOTS='" + (Shots / "filelist_busy").string() + "'",
                       "1280x900x24", 150, "InnerDeleteKeysDuringAnImportSayTheListIsBusy", "the delete keys");
  for (const char* N : {"filelist_busy_message.png", "filelist_busy_list.png"})
    EXPECT_TRUE(std::filesystem::exists(Shots / N)) << "no screenshot " << N;
}
