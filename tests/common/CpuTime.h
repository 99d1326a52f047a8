// CPU time and peak memory of a piece of a test, for bounds that hold on a loaded machine:
// the work's own CPU time (never wall-clock time), compared with a reference measured in
// the same test, and the growth of the resident size it caused.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

// CPU seconds of the calling thread so far.
inline double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU seconds of the whole process (all its threads) so far.
inline double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU seconds Work takes on the calling thread.
inline double CpuSecondsOf(const std::function<void()>& Work) {
  const double t0 = ThreadCpuSeconds();
  Work();
  return ThreadCpuSeconds() - t0;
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
  TChildCost cost;
  int out[2];
  if (::pipe(out) != 0) return cost;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return cost;
  }
  if (pid == 0) {
    ::close(out[0]);
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = rlim_t(std::ceil(CpuLimitSeconds));
    ::setrlimit(RLIMIT_CPU, &lim);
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
    if (n > 0 && ::write(out[1], buf, size_t(n)) != n) ::_exit(2);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(out[0]);
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  cost.CpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                    double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  cost.Finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (cost.Finished) cost.GrewBytes = std::atof(text.c_str());
  else cost.CpuSeconds = std::max(cost.CpuSeconds, CpuLimitSeconds);
  return cost;
}
