// LibreOffice as a judge of our files. Every run gets a profile of its own in the test's
// folder, so that runs never share one; the tests that run it have "LibreOffice" in their
// names and hold their area's resource lock of ctest ("soffice_docs" ...), so that one of
// each area runs at a time and none is starved by the others. A run has no time limit of its own: on a busy machine a
// conversion takes what it takes, and ctest's time limit for these tests is the guard.
#pragma once

#include <string>

#include "RunCommand.h"

// The start of a command line that runs soffice headless with its profile in Folder (an
// absolute path): append the options, such as "--convert-to csv t.xlsx".
inline std::string Soffice(const std::string& Folder) {
  std::string Profile = Folder;
  if (!Profile.empty() && Profile.back() == '/') Profile.pop_back();
  return "HOME=" + ShellQuote(Folder) + " soffice " + ShellQuote("-env:UserInstallation=file://" + Profile + "/lo-profile") +
         " --headless";
}
