// Runs a Python script as a judge of our output: the script reads the input text on stdin
// and writes its answer on stdout. Tests ask for the judge python3 first (Judges.h).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PlatformFiles.h"
#include "RunCommand.h"

namespace python_peer {

inline std::string Interpreter() {
  for (const char* p : {"/usr/bin/python3", "/usr/local/bin/python3"})
    if (::access(p, X_OK) == 0) return p;
  return std::string();
}

inline bool Available() { return !Interpreter().empty(); }

// Output of the script on the given input; empty when it could not run.
inline std::string Run(const std::string& Script, const std::string& Input) {
  std::string dir = GetTempFolder() + "lexavo_pypeer_XXXXXX";
  if (!::mkdtemp(dir.data())) return std::string();
  const std::string script = dir + "/peer.py", input = dir + "/in.txt";
  if (!WriteFileAtomic(script, Script) || !WriteFileAtomic(input, Input)) {
    RemoveFolderTree(dir);
    return std::string();
  }
  std::string cmd = Interpreter() + " '" + script + "' < '" + input + "'";
  std::string out = CommandOutput(cmd);
  RemoveFolderTree(dir);
  return out;
}

}  // namespace python_peer
