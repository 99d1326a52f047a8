// Runs a child process (another run of the test binary, an outside program) with a budget
// of CPU time instead of a time limit on the wall clock: a child that loops for ever is
// stopped once it has used its budget, while a child that merely waits for a processor on
// a busy machine is waited for as long as it takes (the test's own time limit in ctest
// stays the outer guard against a child that blocks).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "RunCommand.h"

struct TChildRun {
  int Status = -1;        // the wait status; -1 when no child could be started
  double CpuSeconds = 0;  // user and system time of the child and of what it waited for
  std::string Output;     // what it wrote to its standard output

  bool Exited(int Code = 0) const { return Status != -1 && WIFEXITED(Status) && WEXITSTATUS(Status) == Code; }
  // Stopped by its budget: SIGXCPU at the budget, SIGKILL when it goes on past the hard limit.
  bool OutOfCpu() const {
    return Status != -1 && WIFSIGNALED(Status) && (WTERMSIG(Status) == SIGXCPU || WTERMSIG(Status) == SIGKILL);
  }
  // "exit 0", "signal 24 (out of its CPU budget)", ... with the CPU time, for messages.
  std::string Describe() const {
    std::string S;
    if (Status == -1) return "not started";
    if (WIFEXITED(Status)) S = "exit " + std::to_string(WEXITSTATUS(Status));
    else if (WIFSIGNALED(Status)) S = "signal " + std::to_string(WTERMSIG(Status));
    else S = "status " + std::to_string(Status);
    if (OutOfCpu()) S += " (out of its CPU budget)";
    return S + " after " + std::to_string(CpuSeconds) + " s of CPU";
  }
};

// Forks a child whose processes may each use SoftSeconds of CPU (SIGXCPU; SIGKILL at
// HardSeconds), runs Child in it with the writing end of a pipe, reads all the child
// writes there and waits for it. Child ends the process itself (_exit or exec).
template <class F>
TChildRun ForkWithCpuLimit(rlim_t SoftSeconds, rlim_t HardSeconds, F&& Child) {
  TChildRun R;
  int Out[2];
  if (::pipe(Out) != 0) return R;
  const pid_t Pid = ForkTestChild();
  if (Pid < 0) {
    ::close(Out[0]);
    ::close(Out[1]);
    return R;
  }
  if (Pid == 0) {
    ::close(Out[0]);
    const rlimit Limit{SoftSeconds, HardSeconds};
    ::setrlimit(RLIMIT_CPU, &Limit);
    Child(Out[1]);
    ::_exit(127);
  }
  ::close(Out[1]);
  char Buf[4096];
  for (ssize_t N; (N = ::read(Out[0], Buf, sizeof Buf)) != 0;) {
    if (N > 0) R.Output.append(Buf, size_t(N));
    else if (errno != EINTR) break;
  }
  ::close(Out[0]);
  rusage Usage{};
  while (::wait4(Pid, &R.Status, 0, &Usage) < 0) {
    if (errno != EINTR) {
      R.Status = -1;
      return R;
    }
  }
  R.CpuSeconds = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                 double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) * 1e-6;
  return R;
}

// Runs Command with /bin/sh in a child whose processes may each use BudgetSeconds of CPU
// (RLIMIT_CPU, inherited by what it starts), and waits for it.
inline TChildRun RunWithCpuBudget(const std::string& Command, int BudgetSeconds) {
  return ForkWithCpuLimit(rlim_t(BudgetSeconds), rlim_t(BudgetSeconds) + 5, [&](int Out) {
    if (Out != STDOUT_FILENO) {
      ::dup2(Out, STDOUT_FILENO);
      ::close(Out);
    }
    ExecShellCommand(Command);
  });
}
