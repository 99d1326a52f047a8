// LibreOffice as a judge of our files. Every run gets a profile of its own in the test's
// folder, so that runs never share one; the tests that run it have "LibreOffice" in their
// names and hold their area's resource lock of ctest ("soffice_docs" ...), so that one of
// each area runs at a time and none is starved by the others. A run has no time limit of its own: on a busy machine a
// conversion takes what it takes, and ctest's time limit for these tests is the guard.
//
//   ASSERT_TRUE(SofficeRan(Dir.Path(), "--convert-to csv t.xlsx"));
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "RunCommand.h"
#include "TestRoom.h"

// The start of a command line that runs soffice headless with its profile in Folder (an
// absolute path): append the options, such as "--convert-to csv t.xlsx".
inline std::string Soffice(const std::string& Folder) {
  std::string Profile = Folder;
  if (!Profile.empty() && Profile.back() == '/') Profile.pop_back();
  return "HOME=" + ShellQuote(Folder) + " soffice " + ShellQuote("-env:UserInstallation=file://" + Profile + "/lo-profile") +
         " --headless";
}

// What a run of soffice in Folder with Options that ended as Run says, when it failed or
// when the room for its profile and output ran out: LibreOffice stops with 77 when it cannot
// write its profile, and a conversion that cannot write its output leaves it out or cut
// short yet ends with 0. "" when the run succeeded with room to spare.
inline std::string SofficeTrouble(const std::string& Folder, const std::string& Options, const TCommandRun& Run) {
  const std::string Room = Run.Ok() ? RoomNote(Folder) : RoomShortNote(Folder);
  if (Run.Ok() && Room.empty()) return "";
  std::string Text = "soffice " + Options + (Run.Ok() ? std::string(" ended with 0") : " failed: " + Run.Describe());
  if (Run.Exit == 77) Text += "\nLibreOffice could not write its profile in " + Folder + " (exit 77)";
  if (!Room.empty()) Text += "\n" + Room + "; LibreOffice's profile and output may have been left out or cut short";
  return Text;
}

// Runs soffice headless in Folder (an absolute path), with its profile there and Options
// appended ("--convert-to csv t.xlsx"). A failure gives its exit status and its standard
// error, and says when the room ran out (SofficeTrouble).
inline ::testing::AssertionResult SofficeRan(const std::string& Folder, const std::string& Options) {
  const TCommandRun Run = RunJudge("cd " + ShellQuote(Folder) + " && " + Soffice(Folder) + " " + Options);
  const std::string Trouble = SofficeTrouble(Folder, Options, Run);
  if (Trouble.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Trouble;
}
