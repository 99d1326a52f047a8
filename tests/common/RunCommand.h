// Runs outside programs for the tests and the benchmarks: the judges of our output (python3
// and its modules, LibreOffice, xmllint, identify ...), the peers of a benchmark, and the
// shell commands around them. Every such run goes through RunJudge (RunCommand and the
// others below are its shorter forms), which runs it as tools/setup.sh installed it,
// whatever the calling shell left behind:
//   - Python is the system's (PythonJudge: /usr/bin/python3 with Debian's modules, whatever
//     python3 comes first on the path) and reads no module of the user's own site or
//     PYTHONPATH: a command names PythonJudge() or runs RunPython, never a bare "python3";
//   - its locale is C.UTF-8 (LC_ALL): a judge writes and reads UTF-8 text and numbers with
//     a point under LANG unset, C or de_DE.UTF-8 alike. A command that needs another
//     locale says so itself ("LC_ALL=de_DE.UTF-8 soffice ...");
//   - what it writes to standard error (warnings such as openpyxl's "Workbook contains no
//     default style") is kept apart from its output, for messages only;
//   - its standard input is the given text, else empty.
// This file is the only one of the tests and the benchmarks that starts processes (a test
// checks): a program that runs beside the test and talks to it is a TChildProcess, and a
// piece of the test that runs in a child of its own (its own limits, namespace or user)
// starts with ForkTestChild.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// Spawn attributes under which the child starts with the signals' default actions and none
// blocked (a test may have blocked or ignored some, such as SIGPIPE).
inline void InitDefaultSignalsSpawn(posix_spawnattr_t& Attr) {
  posix_spawnattr_init(&Attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&Attr, &none);
  posix_spawnattr_setsigdefault(&Attr, &all);
  posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// The outcome of one run: its exit status, its standard output and its standard error.
struct TCommandRun {
  int Exit = -1;    // the exit status; -1 when it could not be started or ended by a signal
  int Signal = 0;   // the signal that ended it, if one did
  std::string Out;  // standard output
  std::string Err;  // standard error: warnings and failures, never mixed into Out
  rusage Usage{};   // what it used (CPU time, peak resident size, faults), of it and what it waited for

  double CpuSeconds() const {
    return double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
           double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) * 1e-6;
  }

  bool Ok() const { return Exit == 0; }
  // "exit 1", "signal 9" or "not started", and what it wrote to standard error, for messages.
  std::string Describe() const {
    std::string s = Signal ? "signal " + std::to_string(Signal)
                           : Exit < 0 ? std::string("not started") : "exit " + std::to_string(Exit);
    if (!Err.empty()) s += "; standard error:\n" + Err;
    return s;
  }
};

inline std::ostream& operator<<(std::ostream& Os, const TCommandRun& Run) { return Os << Run.Describe(); }

// The path a judge is looked for on: the caller's, else the system's.
inline std::string JudgePath() {
  const char* path = std::getenv("PATH");
  return path && *path ? std::string(path) : std::string("/usr/local/bin:/usr/bin:/bin");
}

// The environment of a judge: the caller's, with the locale and Python's variables set as
// the header says.
inline std::vector<std::string> JudgeEnvironment() {
  static const char* const kDropped[] = {"LC_ALL", "LANG", "LANGUAGE", "PYTHONPATH",
                                         "PYTHONHOME", "PYTHONSTARTUP", "PYTHONUSERBASE", "PYTHONNOUSERSITE",
                                         "PYTHONIOENCODING", "PYTHONDONTWRITEBYTECODE"};
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = name.rfind("LC_", 0) == 0;
    for (const char* d : kDropped) dropped = dropped || name == d;
    if (!dropped) env.push_back(entry);
  }
  for (const char* set : {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "PYTHONNOUSERSITE=1", "PYTHONIOENCODING=utf-8",
                          "PYTHONDONTWRITEBYTECODE=1"})
    env.push_back(set);
  return env;
}

// Runs Argv (the program found on the judge's path) as a judge, with Input on its standard
// input, and collects its output and its standard error apart.
inline TCommandRun RunJudgeArgv(const std::vector<std::string>& Argv, const std::string& Input = "") {
  TCommandRun run;
  if (Argv.empty()) return run;
  std::vector<std::string> envText = JudgeEnvironment();
  std::vector<char*> envp, argv;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = Argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string program = Argv[0];
  if (program.find('/') == std::string::npos) {
    std::stringstream dirs(JudgePath());
    for (std::string dir; std::getline(dirs, dir, ':');)
      if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) {
        program = dir + "/" + program;
        break;
      }
  }
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return run;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]), ::close(in[1]);
    return run;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawnattr_t attr;
  InitDefaultSignalsSpawn(attr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(in[1]), ::close(out[0]), ::close(err[0]);
    run.Err = std::string("cannot start ") + Argv[0] + ": " + std::strerror(spawned);
    return run;
  }
  // Feeds the input and reads both outputs as they come, so that no pipe fills up.
  size_t fed = 0;
  int inFd = in[1];
  if (Input.empty()) ::close(inFd), inFd = -1;
  else ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);
  int outFd = out[0], errFd = err[0];
  char buf[65536];
  while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (::poll(fds, nfds_t(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < n; ++k) {
      if (fds[k].revents == 0) continue;
      if (fds[k].fd == inFd) {
        const ssize_t w = ::write(inFd, Input.data() + fed, Input.size() - fed);
        if (w > 0) fed += size_t(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || fed == Input.size()) ::close(inFd), inFd = -1;
        continue;
      }
      const ssize_t r = ::read(fds[k].fd, buf, sizeof buf);
      if (r > 0) {
        (fds[k].fd == outFd ? run.Out : run.Err).append(buf, size_t(r));
      } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(fds[k].fd);
        (fds[k].fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
  if (inFd >= 0) ::close(inFd);
  int status = 0;
  while (::wait4(pid, &status, 0, &run.Usage) < 0)
    if (errno != EINTR) return run;
  if (WIFEXITED(status)) run.Exit = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
  return run;
}

// Runs a shell command (/bin/sh -c) as a judge.
inline TCommandRun RunJudge(const std::string& Cmd, const std::string& Input = "") {
  return RunJudgeArgv({"/bin/sh", "-c", Cmd}, Input);
}

// The exit status of a shell command run as a judge (-1 when it could not be started or
// did not end normally); Output, when given, receives its standard output.
inline int RunCommand(const std::string& Cmd, std::string* Output = nullptr) {
  TCommandRun run = RunJudge(Cmd);
  if (Output) *Output = std::move(run.Out);
  return run.Exit;
}

// Standard output of the command, whatever its exit status.
inline std::string CommandOutput(const std::string& Cmd) { return RunJudge(Cmd).Out; }

// True when the judge's path has the program.
inline bool CommandOnPath(const std::string& Program) {
  std::stringstream dirs(JudgePath());
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + Program).c_str(), X_OK) == 0) return true;
  return false;
}

// S as one word of a shell command.
inline std::string ShellQuote(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The system's python3, as tools/setup.sh installed it with Debian's modules
// (/usr/bin/python3), else the first python3 on the judge's path; "" when there is none.
inline std::string PythonJudge() {
  if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  std::stringstream dirs(JudgePath());
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/python3").c_str(), X_OK) == 0) return dir + "/python3";
  return "";
}

// Runs a Python script, given as its text, with Args (sys.argv[1:]) and Input on its
// standard input, with the system's python3 as a judge.
inline TCommandRun RunPython(const std::string& Script, const std::vector<std::string>& Args = {},
                             const std::string& Input = "") {
  const std::string python = PythonJudge();
  if (python.empty()) {
    TCommandRun run;
    run.Err = "no python3";
    return run;
  }
  std::vector<std::string> argv = {python, "-c", Script};
  argv.insert(argv.end(), Args.begin(), Args.end());
  return RunJudgeArgv(argv, Input);
}

// The test's own process forked (::fork): in the child (0) a piece of the test runs with
// limits, a namespace or a user of its own and ends with _exit; -1 when no child could be
// had. The parent waits for it.
inline pid_t ForkTestChild() { return ::fork(); }

// In a child of ForkTestChild: becomes Command run by /bin/sh, with the test's environment;
// returns only when /bin/sh could not be started.
inline void ExecShellCommand(const std::string& Command) {
  ::execl("/bin/sh", "sh", "-c", Command.c_str(), static_cast<char*>(nullptr));
}

// A program that runs beside the test and talks to it (another run of the test binary, a
// helper it drives): started with the test's environment and Extra ("NAME=value") on top,
// with pipes for its standard input and output, and the test's standard error. The end of
// the object ends a child that is still running (SIGKILL) and waits for it.
class TChildProcess {
public:
  explicit TChildProcess(const std::vector<std::string>& Argv, const std::vector<std::string>& Extra = {}) {
    if (Argv.empty()) return;
    std::vector<std::string> envText;
    for (char** e = environ; e && *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& x : Extra) replaced = replaced || x.substr(0, x.find('=') + 1) == entry.substr(0, x.find('=') + 1);
      if (!replaced) envText.push_back(entry);
    }
    envText.insert(envText.end(), Extra.begin(), Extra.end());
    std::vector<char*> envp, argv;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = Argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]), ::close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawnattr_t attr;
    InitDefaultSignalsSpawn(attr);
    const int spawned = ::posix_spawn(&FPid, Argv[0].c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
      FPid = -1;
      ::close(in[1]), ::close(out[0]);
      return;
    }
    FIn = in[1];
    FOut = out[0];
    ::fcntl(FOut, F_SETFL, ::fcntl(FOut, F_GETFL) | O_NONBLOCK);
  }
  ~TChildProcess() {
    CloseInput();
    if (Running()) Kill(SIGKILL);
    Wait();
    if (FOut >= 0) ::close(FOut);
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return FPid > 0; }
  // Writes Text to its standard input; false when it no longer reads (no SIGPIPE).
  bool Write(const std::string& Text) {
    if (FIn < 0) return false;
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    size_t done = 0;
    while (done < Text.size()) {
      const ssize_t w = ::write(FIn, Text.data() + done, Text.size() - done);
      if (w > 0) done += size_t(w);
      else if (w < 0 && errno != EINTR) break;
    }
    // A SIGPIPE of this write is taken back before the old mask returns.
    const timespec now{0, 0};
    while (::sigtimedwait(&pipeSet, nullptr, &now) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return done == Text.size();
  }
  void CloseInput() {
    if (FIn >= 0) ::close(FIn), FIn = -1;
  }
  // What it has written to its standard output since the last call, without waiting.
  std::string ReadAvailable() {
    std::string text;
    char buf[65536];
    for (ssize_t r; FOut >= 0 && (r = ::read(FOut, buf, sizeof buf)) != 0;) {
      if (r > 0) text.append(buf, size_t(r));
      else if (errno != EINTR) break;
    }
    return text;
  }
  // True while it runs.
  bool Running() {
    if (FPid <= 0 || FDone) return false;
    const pid_t r = ::waitpid(FPid, &FStatus, WNOHANG);
    if (r == FPid || (r < 0 && errno != EINTR)) FDone = true;
    return !FDone;
  }
  void Kill(int Signal = SIGKILL) {
    if (Running()) ::kill(FPid, Signal);
  }
  // Waits for its end; its exit status, -1 when it was not started or a signal ended it.
  int Wait() {
    while (FPid > 0 && !FDone) {
      if (::waitpid(FPid, &FStatus, 0) == FPid || errno != EINTR) FDone = true;
    }
    return ExitCode();
  }
  // The exit status once it has ended (-1 while it runs, or when a signal ended it).
  int ExitCode() const { return FDone && WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : -1; }

private:
  pid_t FPid = -1;
  int FIn = -1, FOut = -1;
  int FStatus = 0;
  bool FDone = false;
};
