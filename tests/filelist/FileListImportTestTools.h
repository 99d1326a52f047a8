// What the file list import tests (and the import benchmark) share: the names of a list's
// entries, and a list whose progress window's Cancel is
// clicked from another thread while the import runs, as a user clicks it.
#pragma once

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "CpuTime.h"
#include "RunCommand.h"
#include "FileListViewCore.h"

namespace filelisttest {

// The full names of the list's entries in list order.
inline TStrArray Files(const TFileListViewCore& L) {
  TStrArray out;
  for (const auto& e : L.FileItems) out.push_back(e.FileName);
  return out;
}


// A progress window that shows nothing and is never cancelled: a test's window overrides
// what it watches.
struct TQuietWindow : TFileListViewSearchProgress {
  bool Canceled() const override { return false; }
  void Start(const TFileListViewStrRes&, bool) override {}
  void SetCurrentFile(const std::string&) override {}
  void SetCurrentFolder(const std::string&) override {}
  void SetSearchedFiles(int32_t) override {}
  void SetSearchedFolders(int32_t) override {}
  void Refresh() override {}
};

}  // namespace filelisttest

// A list whose progress window's Cancel a watcher thread clicks once ClickNow says so; the
// window learns of the click when the import looks at it, and the entries there at its first
// look are noted.
class TFileListClickedImport : public TFileListViewCore {
 public:
  struct Window : filelisttest::TQuietWindow {
    TFileListClickedImport* Owner;
    explicit Window(TFileListClickedImport* O) : Owner(O) {}
    bool Canceled() const override {
      if (!Owner->FClicked.load()) return false;
      if (Owner->EntriesAtFirstLook < 0) Owner->EntriesAtFirstLook = Owner->ItemCount();
      return true;
    }
  };
  mutable int32_t EntriesAtFirstLook = -1;
  // The CPU seconds of the whole process at the click; -1 before it.
  double CpuAtClick = -1;
  // The CPU seconds the process spent from the import's start to its return.
  double CpuWhole = 0;

  // Imports List as the Import command does, with a watcher thread that clicks the Cancel once
  // ClickNow, given the CPU seconds the process has spent since the import began, says so (no
  // click when ClickNow is empty). The CPU seconds the process spent from the click to the
  // import's return; -1 when the import never looked at the window after a click.
  double ImportClicked(const std::string& List, const std::function<bool(double CpuSpent)>& ClickNow) {
    const double start = CpuSeconds(TCpuClock::Process);
    std::atomic<bool> done{false};
    std::thread watcher([&] {
      const timespec pause{0, 200000};
      while (ClickNow && !done.load()) {
        const double now = CpuSeconds(TCpuClock::Process);
        if (ClickNow(now - start)) {
          CpuAtClick = now;
          FClicked = true;
          return;
        }
        ::nanosleep(&pause, nullptr);
      }
    });
    ImportFileNames({List}, false, true);
    const double end = CpuSeconds(TCpuClock::Process);
    CpuWhole = end - start;
    done = true;
    watcher.join();
    return EntriesAtFirstLook >= 0 ? end - CpuAtClick : -1;
  }

 protected:
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
    return std::make_unique<Window>(this);
  }

 private:
  std::atomic<bool> FClicked{false};
};

namespace filelisttest {

// What a Cancel clicked At seconds of CPU into the import of List did, in a child of its own
// (an import that goes on after the click is stopped by the child's CPU budget): whether
// the child finished, whether the click landed before the import was over, whether the
// import says it was cancelled, the CPU seconds it spent after the click and in all, and
// the entries it added after its first look at the window.
struct TClickFigures {
  bool Finished = false, Landed = false, Canceled = false;
  double CpuAfter = 0, CpuWhole = 0;
  int64_t EntriesAfter = 0;
};

inline TClickFigures ClickInChild(const std::string& List, double At) {
  const TChildRun run = ForkWithCpuLimit(10, 10, [&](int Out) {
    TFileListClickedImport L;
    const double after = L.ImportClicked(List, [At](double CpuSpent) { return CpuSpent >= At; });
    char buf[160];
    const int n = std::snprintf(buf, sizeof buf, "%d %d %.6f %.6f %lld\n", after >= 0 ? 1 : 0,
                                L.LastImportReport.Canceled ? 1 : 0, after, L.CpuWhole,
                                (long long)(L.ItemCount() - L.EntriesAtFirstLook));
    if (n > 0 && ::write(Out, buf, size_t(n)) != n) ::_exit(2);
    ::_exit(0);
  });
  TClickFigures f;
  f.Finished = run.Exited(0);
  int landed = 0, canceled = 0;
  long long entries = 0;
  if (f.Finished && std::sscanf(run.Output.c_str(), "%d %d %lf %lf %lld", &landed, &canceled, &f.CpuAfter, &f.CpuWhole,
                                &entries) == 5) {
    f.Landed = landed != 0;
    f.Canceled = canceled != 0;
    f.EntriesAfter = entries;
  }
  return f;
}

// The CPU seconds a whole import of List takes in a child of its own, with no Cancel: the
// cheaper of two runs (the first may pay for bringing the file into the cache); -1 when
// neither finished.
inline double WholeImportCpu(const std::string& List) {
  double best = -1;
  for (int i = 0; i < 2; ++i) {
    const TClickFigures f = ClickInChild(List, std::numeric_limits<double>::infinity());
    if (f.Finished) best = best < 0 ? f.CpuWhole : std::min(best, f.CpuWhole);
  }
  return best;
}

}  // namespace filelisttest
