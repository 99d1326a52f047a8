// Reads what a forked child writes into a pipe until it closes it, then waits for the child.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// Closes the pipe's read end Fd when done; Status receives the child's wait status.
inline std::string ReadChildOutput(int Fd, pid_t Pid, int& Status) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(Fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(Fd);
  Status = 0;
  ::waitpid(Pid, &Status, 0);
  return text;
}
