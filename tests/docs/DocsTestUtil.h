// Small helpers shared by the document writer tests.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <string>
#include <vector>

#include "Judges.h"
#include "PlatformFiles.h"
#include "RunCommand.h"
#include "Soffice.h"
#include "TestRoom.h"

namespace docstest {

// A fresh folder under the temporary folder, removed at the end of the test.
class TTempDir {
public:
  TTempDir() : FFolder(GetTempFolder() + "lexavo-docs-test") {}
  std::string Path(const std::string& Name = "") const { return FFolder.Path() + Name; }
  bool IsValid() const { return FFolder.IsValid(); }

private:
  TPrivateTempFolder FFolder;
};

inline std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// Success, or a failure that says why the file could not be written (the disk is full ...).
inline ::testing::AssertionResult WriteFile(const std::string& Path, const std::string& Data) {
  return WriteTestFile(Path, Data);
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> ListFolder(const std::string& Path) {
  std::vector<std::string> R;
  if (DIR* D = ::opendir(Path.c_str())) {
    while (dirent* E = ::readdir(D)) {
      std::string N = E->d_name;
      if (N != "." && N != "..") R.push_back(N);
    }
    ::closedir(D);
  }
  std::sort(R.begin(), R.end());
  return R;
}

inline bool IsFolder(const std::string& Path) {
  struct stat St;
  return ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

inline bool Exists(const std::string& Path) {
  struct stat St;
  return ::lstat(Path.c_str(), &St) == 0;
}

// Converts File with LibreOffice (headless) to the format Ext in its folder; returns the
// converted file's contents, or "" when the conversion failed (a failure of the test, which
// says why). Only for tests that first asked for the judge soffice.
inline std::string ConvertWithSoffice(const std::string& Folder, const std::string& File,
                                      const std::string& Ext) {
  // CSV: comma, double quote, UTF-8, and the cells as shown, so that number formats
  // (such as a percentage with two decimals) are judged too.
  const std::string Target =
      Ext == "csv" ? "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true'" : Ext;
  if (const auto Ran = SofficeRan(Folder, "--convert-to " + Target + " " + ShellQuote(File)); !Ran) {
    ADD_FAILURE() << Ran.message();
    return "";
  }
  std::string Base = File.substr(0, File.rfind('.'));
  std::ifstream In(Folder + "/" + Base + "." + Ext, std::ios::binary);
  std::ostringstream O;
  O << In.rdbuf();
  return O.str();
}

}  // namespace docstest
