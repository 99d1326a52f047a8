// CPU time of the work a test measures, for the tests that guard against quadratic or
// unbounded work. The clock on the wall runs on while other programs have the processor,
// CPU time does not; and the work is weighed against a piece of linear work over the same
// input, measured in the same test, so that neither the machine's speed nor its load
// decides the outcome.
//
//   EXPECT_TRUE(CpuWithin(10, [&] { Reader.Read(Big); }, [&] { Reader.Read(Plain); }));
#pragma once

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "CpuBudget.h"

// Thread: the calling thread alone (work that runs where it is called). Process: every
// thread of the process, for work that hands pieces to threads of its own.
enum class TCpuClock { Thread, Process };

inline double CpuSeconds(TCpuClock Clock = TCpuClock::Thread) {
  timespec Ts{};
  ::clock_gettime(Clock == TCpuClock::Thread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &Ts);
  return double(Ts.tv_sec) + double(Ts.tv_nsec) * 1e-9;
}

// CPU seconds that one run of Work takes.
template <class F>
double CpuSecondsOf(F&& Work, TCpuClock Clock = TCpuClock::Thread) {
  const double T0 = CpuSeconds(Clock);
  std::forward<F>(Work)();
  return CpuSeconds(Clock) - T0;
}

// CPU seconds of one run of Reference: it runs again until 50 ms of CPU have been spent,
// so that a short reference is not measured by the clock's grain, and the mean counts.
template <class F>
double ReferenceCpuSeconds(F& Reference, TCpuClock Clock = TCpuClock::Thread) {
  int Runs = 0;
  const double T0 = CpuSeconds(Clock);
  double Spent = 0;
  do {
    Reference();
    ++Runs;
    Spent = CpuSeconds(Clock) - T0;
  } while (Spent < 0.05 && Runs < 1000);
  return Spent / Runs;
}

// Passes when Work takes at most Factor times the CPU time of Reference, a piece of work
// known to be linear in the same input (the same reader on a plain input of the same
// size, one pass over the bytes, the same work on a part of the input repeated). Work
// runs once; Reference runs before and after it and its dearer measure counts, so that a
// change of load in between favours neither. Work under 20 ms passes in any case: that
// little is decided by caches and the clock's grain, not by how the work grows. The
// message gives both figures.
template <class W, class R>
::testing::AssertionResult CpuWithin(double Factor, W&& Work, R&& Reference, TCpuClock Clock = TCpuClock::Thread) {
  const double Before = ReferenceCpuSeconds(Reference, Clock);
  const double Took = CpuSecondsOf(std::forward<W>(Work), Clock);
  const double After = ReferenceCpuSeconds(Reference, Clock);
  const double Linear = std::max(Before, After);
  const auto Figures = [&](::testing::AssertionResult Result) {
    return Result << "the work took " << Took << " s of CPU, the linear reference " << Linear << " s ("
             << (Linear > 0 ? Took / Linear : 0.0) << " times; at most " << Factor << " allowed)";
  };
  return Figures(Took <= std::max(Factor * Linear, 0.02) ? ::testing::AssertionSuccess()
                                                          : ::testing::AssertionFailure());
}

// Bytes the process has read so far through read() and its kind (rchar of /proc/self/io,
// all threads together); -1 when the system does not say. A count of work that no load
// changes: what a reader reads after it was asked to stop, for instance.
inline long long ProcessBytesRead() {
  std::ifstream Io("/proc/self/io");
  std::string Key;
  long long Value = -1;
  while (Io >> Key >> Value)
    if (Key == "rchar:") return Value;
  return -1;
}

// A value of the process's status in kilobytes ("VmRSS", "VmHWM").
inline long ProcStatusKB(const char* Key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(Key) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// What Work cost when run in a forked child: its CPU seconds (user and system, all
// threads), and how far its peak resident size grew over its size before the work, in
// bytes. A child that goes beyond CpuLimitSeconds of CPU is killed (Finished false, CPU
// then at least the limit), so that work which grew beyond any bound ends the test soon.
struct TChildCost {
  bool Finished = false;
  double CpuSeconds = 0;
  double GrewBytes = 0;
};

inline TChildCost ChildCost(const std::function<void()>& Work, double CpuLimitSeconds) {
  const rlim_t Limit = rlim_t(std::ceil(CpuLimitSeconds));
  const TChildRun Run = ForkWithCpuLimit(Limit, Limit, [&](int Out) {
    // The peak is counted from here: the parent's pages the child shares are not its work,
    // and memory the parent freed (kept by the allocator) is given back first, so that the
    // work's own needs show.
    ::malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = ProcStatusKB("VmRSS");
    Work();
    const long peak = ProcStatusKB("VmHWM");
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%ld\n", (peak - before) * 1024);
    if (n > 0 && ::write(Out, buf, size_t(n)) != n) ::_exit(2);
    ::_exit(0);
  });
  TChildCost cost;
  cost.CpuSeconds = Run.CpuSeconds;
  cost.Finished = Run.Exited(0);
  if (cost.Finished) cost.GrewBytes = std::atof(Run.Output.c_str());
  else cost.CpuSeconds = std::max(cost.CpuSeconds, CpuLimitSeconds);
  return cost;
}

// What Work cost in a forked child (ChildCost), and the CPU seconds of one run of
// Reference, a piece of linear work, in this process: measured before and after the child
// (ReferenceCpuSeconds), its dearer measure counts, so that a change of load in between
// favours neither.
struct TCostAndReference {
  TChildCost Cost;
  double Reference = 0;
};

template <class R>
TCostAndReference ChildCostBesideReference(const std::function<void()>& Work, double CpuLimitSeconds, R&& Reference,
                                           TCpuClock Clock = TCpuClock::Thread) {
  TCostAndReference out;
  const double before = ReferenceCpuSeconds(Reference, Clock);
  out.Cost = ChildCost(Work, CpuLimitSeconds);
  out.Reference = std::max(before, ReferenceCpuSeconds(Reference, Clock));
  return out;
}

// The CPU seconds a stop (a Cancel clicked, a reader stopped) given At seconds of CPU into
// work whose whole run takes Whole may cost after it: a tenth of a second for the piece
// being read and the end of the threads, and a quarter of what the work would still have
// taken. The whole run is measured under the load of the moment, so that what a busy
// machine adds (caches shared, threads waiting for a processor) comes with it; work that
// goes on after the stop costs all of what it still had to do.
inline double CancelAllowance(double Whole, double At) { return 0.1 + std::max(0.0, Whole - At) / 4; }
