// Runs a piece of a test in a forked child (another user, a namespace of its own) and
// hands back what it wrote into a pipe.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "RunCommand.h"

// Body runs in the child with the pipe's write end; the child exits with what it returns.
// Status receives the child's wait status (-1 when no child could be started).
inline std::string RunInChild(const std::function<int(int Fd)>& Body, int& Status) {
  Status = -1;
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ForkTestChild();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  if (pid == 0) {
    ::close(out[0]);
    ::_exit(Body(out[1]));
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(out[0]);
  ::waitpid(pid, &Status, 0);
  return text;
}

// In a child: makes the process a user for whom the modes of files apply. Root (for whom
// they do not) becomes the user nobody (65534) without other groups; any other user stays
// itself. False when root cannot give up its rights here.
inline bool BecomeAnOrdinaryUser() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() != 0;
}
