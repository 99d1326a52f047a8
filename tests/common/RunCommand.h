// Runs a shell command for a test or a benchmark (an outside judge such as python3,
// identify or a peer script) and collects what it writes to standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Exit status of the command; -1 when it could not be started or did not end normally.
// Output, when given, receives its standard output.
inline int RunCommand(const std::string& Cmd, std::string* Output = nullptr) {
  std::string Out;
  FILE* P = ::popen(Cmd.c_str(), "r");
  if (!P) {
    if (Output) Output->clear();
    return -1;
  }
  char Buf[4096];
  std::size_t N;
  while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0) Out.append(Buf, N);
  const int Rc = ::pclose(P);
  if (Output) *Output = std::move(Out);
  return Rc != -1 && WIFEXITED(Rc) ? WEXITSTATUS(Rc) : -1;
}

// Standard output of the command, whatever its exit status.
inline std::string CommandOutput(const std::string& Cmd) {
  std::string Out;
  RunCommand(Cmd, &Out);
  return Out;
}

// True when the shell finds the program.
inline bool CommandOnPath(const std::string& Program) {
  return std::system(("command -v '" + Program + "' >/dev/null 2>&1").c_str()) == 0;
}
