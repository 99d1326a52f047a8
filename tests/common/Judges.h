// Outside programs that judge our output: LibreOffice, pdfinfo, python3 and its modules,
// the media tools and the rest. A test that needs one says so first:
//
//   REQUIRE_JUDGE("soffice");
//   REQUIRE_JUDGE("python3:openpyxl");      // a module of the system's python3
//
// When the judge is missing the test is skipped with its name, unless the judges were
// asked for (tools/test.sh installs them through tools/setup.sh and sets
// LEXAVO_REQUIRE_JUDGES=1): then the missing judge fails the test, so that a failed install
// cannot pass for a passed test. JudgeAtHand() is the same check for a part of a test that
// runs only with a judge. Every judge is listed in JudgeTable() with the Debian package
// that brings it; that package is in tools/setup.sh's list (a test checks both).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "RunCommand.h"

struct TJudge {
  std::string Name;                   // as the tests name it: a program, or python3:<module>
  std::string Package;                // the Debian package that brings it
  std::vector<std::string> Programs;  // any of these on the path will do (programs only)
};

// Every judge the tests use.
inline const std::vector<TJudge>& JudgeTable() {
  static const std::vector<TJudge> Table = {
      {"soffice", "libreoffice-writer-nogui", {"soffice"}},
      {"pdfinfo", "poppler-utils", {"pdfinfo"}},
      {"qpdf", "qpdf", {"qpdf"}},
      {"xmllint", "libxml2-utils", {"xmllint"}},
      {"zip", "zip", {"zip"}},
      {"unzip", "unzip", {"unzip"}},
      {"zipinfo", "unzip", {"zipinfo"}},
      {"python3", "python3", {}},
      {"python3:openpyxl", "python3-openpyxl", {}},
      {"python3:odf", "python3-odf", {}},
      {"python3:docx", "python3-docx", {}},
      {"python3:pandas", "python3-pandas", {}},
      {"python3:crcmod", "python3-crcmod", {}},
      {"python3:Cryptodome", "python3-pycryptodome", {}},
      {"python3:PIL", "python3-pil", {}},
      {"python3:pikepdf", "python3-pikepdf", {}},
      {"python3:pypdf", "python3-pypdf", {}},
      {"ffmpeg", "ffmpeg", {"ffmpeg"}},
      {"ffprobe", "ffmpeg", {"ffprobe"}},
      {"mediainfo", "mediainfo", {"mediainfo"}},
      {"flac", "flac", {"flac"}},
      {"metaflac", "flac", {"metaflac"}},
      {"exiftool", "libimage-exiftool-perl", {"exiftool"}},
      {"rhash", "rhash", {"rhash"}},
      {"openssl", "openssl", {"openssl"}},
      {"sha256sum", "coreutils", {"sha256sum"}},
      {"identify", "imagemagick", {"identify", "magick"}},
      {"convert", "imagemagick", {"convert", "magick"}},
      {"cjxl", "libjxl-tools", {"cjxl"}},
      {"jxlinfo", "libjxl-tools", {"jxlinfo"}},
      {"xvfb-run", "xvfb", {"xvfb-run"}},
      {"openbox", "openbox", {"openbox"}},
      {"xclip", "xclip", {"xclip"}},
      {"xdotool", "xdotool", {"xdotool"}},
      {"desktop-file-validate", "desktop-file-utils", {"desktop-file-validate"}},
      {"xdg-mime", "xdg-utils", {"xdg-mime"}},
      {"update-mime-database", "shared-mime-info", {"update-mime-database"}},
      {"setfattr", "attr", {"setfattr"}},
      {"findmnt", "util-linux", {"findmnt"}},
      {"qt6-translations-l10n", "qt6-translations-l10n", {}},
  };
  return Table;
}

// Modules that come with python3 itself (zlib, hashlib, unicodedata, html.parser, ...)
// need no entry: a python3:<module> that is not in the table is python3's own.
inline const TJudge* FindJudge(const std::string& Name) {
  for (const TJudge& J : JudgeTable())
    if (J.Name == Name) return &J;
  return nullptr;
}

// True when the test command asked for the judges (LEXAVO_REQUIRE_JUDGES=1).
inline bool JudgesRequired() {
  const char* V = std::getenv("LEXAVO_REQUIRE_JUDGES");
  return V && *V && std::string(V) != "0";
}

// Whether the python3 at hand imports Module; asked once per process.
inline bool PythonImports(const std::string& Module) {
  static std::mutex Lock;
  static std::map<std::string, bool> Known;
  const std::string Py = PythonJudge();
  if (Py.empty()) return false;
  std::lock_guard<std::mutex> Guard(Lock);
  const auto It = Known.find(Py + " " + Module);
  if (It != Known.end()) return It->second;
  const bool Ok = RunPython("import " + Module).Ok();
  Known[Py + " " + Module] = Ok;
  return Ok;
}

// "" when the judge is at hand, else what is missing, with the judge's name and package.
inline std::string MissingJudge(const std::string& Name) {
  const TJudge* J = FindJudge(Name);
  bool Present = false;
  if (Name == "python3") {
    Present = !PythonJudge().empty();
  } else if (Name.rfind("python3:", 0) == 0) {
    Present = PythonImports(Name.substr(8));
  } else if (Name == "qt6-translations-l10n") {
    Present = ::access("/usr/share/qt6/translations/qtbase_de.qm", R_OK) == 0;
  } else if (J) {
    for (const std::string& P : J->Programs) Present = Present || CommandOnPath(P);
  } else {
    Present = CommandOnPath(Name);
  }
  if (Present) return "";
  const std::string Package = J ? J->Package : Name.rfind("python3:", 0) == 0 ? "python3" : "";
  std::string Text = "the judge " + Name + " is missing";
  if (!Package.empty()) Text += " (Debian package " + Package + ")";
  return Text;
}

// The message of a missing judge: a failure when the judges were asked for.
inline std::string MissingJudgeText(const std::string& Missing) {
  return JudgesRequired() ? Missing + ", though the test command installed the judges (LEXAVO_REQUIRE_JUDGES=1)"
                          : Missing + "; tools/test.sh installs it";
}

// For a part of a test that needs the judge: true when it is at hand. When it is missing
// the test goes on without that part and says so: it ends as skipped, with the judge's
// name, or fails when the judges were asked for. A part that did not run never passes
// without a word.
inline bool JudgeAtHand(const std::string& Name) {
  const std::string Missing = MissingJudge(Name);
  if (Missing.empty()) return true;
  if (JudgesRequired()) ADD_FAILURE() << MissingJudgeText(Missing);
  else [&] { GTEST_SKIP() << "a part of the test did not run: " << MissingJudgeText(Missing); }();
  return false;
}

// Ends the test (a function returning void) when the judge is missing: skipped, or failed
// when the judges were asked for.
#define REQUIRE_JUDGE(Name)                                                                   \
  do {                                                                                        \
    const std::string LexavoMissingJudge_ = MissingJudge(Name);                               \
    if (!LexavoMissingJudge_.empty()) {                                                       \
      if (JudgesRequired()) {                                                                 \
        GTEST_FAIL() << MissingJudgeText(LexavoMissingJudge_);                                \
      } else {                                                                                \
        GTEST_SKIP() << MissingJudgeText(LexavoMissingJudge_);                                \
      }                                                                                       \
    }                                                                                         \
  } while (0)

// The standard output of a judge's run that is to succeed; a run that fails fails the test
// with its exit status and its standard error.
inline std::string SucceededOutput(const TCommandRun& Run, const std::string& What) {
  if (!Run.Ok()) ADD_FAILURE() << What << " failed: " << Run.Describe();
  return Run.Out;
}

// The standard output of a Python script (RunPython) that is to succeed.
inline std::string PythonOutput(const std::string& Script, const std::vector<std::string>& Args = {},
                                const std::string& Input = "") {
  return SucceededOutput(RunPython(Script, Args, Input), "the Python script");
}

// The standard output of a shell command (RunJudge) that is to succeed.
inline std::string JudgeOutput(const std::string& Cmd, const std::string& Input = "") {
  return SucceededOutput(RunJudge(Cmd, Input), Cmd.substr(0, 200));
}
