// What an import adds: a table whose repeated cells name one file millions of times adds
// that file as often as the memory an import may take holds, and says how far it got;
// folders named through links add each file once by its real path when duplicates are off.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "CpuBudget.h"
#include "CpuTime.h"
#include "FileListImportTestTools.h"
#include "FileListTestFolder.h"
#include "FileListViewCore.h"
#include "Judges.h"
#include "RunCommand.h"
#include "ZelDocODSMinimal.h"

namespace fs = std::filesystem;


namespace {

// Python's zipfile writes an ODS whose first table is one row of one cell holding Text,
// the cell repeated over Columns columns and the row over Rows rows, as LibreOffice writes
// repeated cells (the mimetype first and stored, the content deflated).
std::string WriteRepeatedODS(const TFileListTempFolder& T, const std::string& Name, const std::string& Text,
                             int64_t Columns, int64_t Rows) {
  const std::string Script = T.Write("ods.py", R"PY(
import sys, zipfile
path, text, columns, rows = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
content = ('<?xml version="1.0" encoding="UTF-8"?>'
  '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
  '<office:body><office:spreadsheet><table:table table:name="Sheet1">'
  '<table:table-column table:number-columns-repeated="' + columns + '"/>'
  '<table:table-row table:number-rows-repeated="' + rows + '">'
  '<table:table-cell table:number-columns-repeated="' + columns + '" office:value-type="string">'
  '<text:p>' + text + '</text:p></table:table-cell></table:table-row>'
  '</table:table></office:spreadsheet></office:body></office:document-content>')
manifest = ('<?xml version="1.0" encoding="UTF-8"?>'
  '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
  '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
  '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
  '</manifest:manifest>')
with zipfile.ZipFile(path, 'w') as z:
    z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', zipfile.ZIP_STORED)
    z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
    z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)
)PY");
  const std::string Path = T.Path(Name);
  const int Rc = RunCommand(PythonJudge() + " " + ShellQuote(Script) + " " + ShellQuote(Path) + " " +
                            ShellQuote(Text) + " " + std::to_string(Columns) + " " + std::to_string(Rows));
  return Rc == 0 ? Path : std::string();
}

// What an import of List (duplicates allowed or not) did in a child whose address space may
// grow by Room bytes: the
// entries it added ("entries"), the entries its report counts ("reported"), whether it
// stopped for want of memory ("memory"), was cancelled ("canceled") or could not read a
// list ("failed"), and how many entries name File ("file"); with the child's end.
struct TBoundRun {
  TChildRun Run;
  std::map<std::string, int64_t> Values;
};

TBoundRun ImportInChild(const std::string& List, const std::string& File, int64_t Room, rlim_t CpuSeconds,
                        bool Duplicates = true) {
  TBoundRun R;
  R.Run = ForkWithCpuLimit(CpuSeconds, CpuSeconds + 5, [&](int Out) {
    const rlim_t Limit = rlim_t(ProcStatusKB("VmSize")) * 1024 + rlim_t(Room);
    const rlimit As{Limit, Limit};
    if (::setrlimit(RLIMIT_AS, &As) != 0) ::_exit(3);
    TFileListViewCore L;
    L.AllowDublicates = Duplicates;
    try {
      L.ImportFileNames({List}, false, true);
    } catch (const std::exception& E) {
      // Nothing may leave the child but through _exit.
      const std::string Text = std::string("raised ") + E.what();
      if (::write(Out, Text.data(), Text.size()) != ssize_t(Text.size())) ::_exit(2);
      ::_exit(4);
    }
    int64_t Named = 0;
    for (const auto& E : L.FileItems) Named += E.FileName == File;
    const TFileListViewImportReport& Rep = L.LastImportReport;
    std::ostringstream S;
    S << "entries " << L.FileItems.size() << "\nreported " << Rep.EntriesAdded << "\nmemory " << Rep.OutOfMemory
      << "\ncanceled " << Rep.Canceled << "\nfailed " << Rep.ListsFailed.size() << "\nfile " << Named << "\n";
    const std::string Text = S.str();
    if (::write(Out, Text.data(), Text.size()) != ssize_t(Text.size())) ::_exit(2);
    ::_exit(0);
  });
  std::istringstream In(R.Run.Output);
  std::string Key;
  for (int64_t V; In >> Key >> V;) R.Values[Key] = V;
  return R;
}

}  // namespace

// The table of the fault: an ODS of under a kilobyte whose one cell names an existing file,
// repeated over 64 columns and 1,048,576 rows (exactly MaxReadCells cells), the name
// relative to the table's folder or written in full. Duplicates are allowed, so every cell
// is an entry; in a child with a quarter of a gigabyte of room the import adds as many as
// three quarters of that room hold, stops there and says so with the number it added,
// instead of running out of memory, or refusing the table for the text its copies would
// take. The name is looked up once per repeated cell, not once per copy, so that adding
// the copies costs little CPU; without duplicates the file comes once, at once.
TEST(FileListImport, ATableRepeatingOneNameAddsWhatTheMemoryHoldsAndSaysHowFarItGot) {
  REQUIRE_JUDGE("python3:zipfile");
  TFileListTempFolder T;
  const std::string File = T.Write("d/f", "x");
  for (const std::string& Cell : {std::string("d/f"), File}) {
    SCOPED_TRACE(Cell);
    const std::string Ods = WriteRepeatedODS(T, "cap.ods", Cell, 64, 1048576);
    ASSERT_FALSE(Ods.empty());
    EXPECT_LT(fs::file_size(Ods), 1024u);
    const int64_t Room = int64_t(256) << 20;
    const TBoundRun R = ImportInChild(Ods, File, Room, 40);
    ASSERT_TRUE(R.Run.Exited(0)) << "the import did not end well: " << R.Run.Describe() << ": " << R.Run.Output;
    const int64_t Entries = R.Values.at("entries");
    EXPECT_EQ(R.Values.at("memory"), 1);
    EXPECT_EQ(R.Values.at("reported"), Entries);
    EXPECT_EQ(R.Values.at("file"), Entries);
    EXPECT_EQ(R.Values.at("canceled"), 0);
    EXPECT_EQ(R.Values.at("failed"), 0);
    // An entry of this name takes some 500 bytes: the room holds a few hundred thousand,
    // far fewer than the table's cells.
    EXPECT_GT(Entries, Room / 4 / 1000);
    EXPECT_LT(Entries, TDocODSMinimal::MaxReadCells / 64);
    EXPECT_LT(R.Run.CpuSeconds, 20.0) << Entries << " entries";
    // Without duplicates the table adds its file once, and its other copies cost no lookup.
    const TBoundRun Once = ImportInChild(Ods, File, Room, 20, false);
    ASSERT_TRUE(Once.Run.Exited(0)) << "the import did not end well: " << Once.Run.Describe() << ": " << Once.Run.Output;
    EXPECT_EQ(Once.Values.at("entries"), 1);
    EXPECT_EQ(Once.Values.at("file"), 1);
    EXPECT_EQ(Once.Values.at("memory"), 0);
    EXPECT_LT(Once.Run.CpuSeconds, 5.0);
  }
}

// pandas reads a table of repeated cells as the import adds them: each of its cells, 64
// columns by 2,048 rows, names the file, and the import (with room enough) adds the file
// once per cell, within one step of its window per 1,024 copies rather than one per cell;
// the window counts every cell.
TEST(FileListImport, PandasReadsTheRepeatedCellsTheImportAdds) {
  REQUIRE_JUDGE("python3:zipfile");
  REQUIRE_JUDGE("python3:pandas");
  REQUIRE_JUDGE("python3:odf");
  TFileListTempFolder T;
  const std::string File = T.Write("d/f", "x");
  const std::string Ods = WriteRepeatedODS(T, "rep.ods", "d/f", 64, 2048);
  ASSERT_FALSE(Ods.empty());
  std::string Out;
  ASSERT_EQ(RunCommand(PythonJudge() + " -c " +
                           ShellQuote("import sys, pandas\n"
                                      "d = pandas.read_excel(sys.argv[1], engine='odf', header=None)\n"
                                      "print(d.shape[0], d.shape[1], int((d == 'd/f').sum().sum()))") +
                           " " + ShellQuote(Ods),
                       &Out),
            0);
  int64_t Rows = 0, Columns = 0, Cells = 0;
  std::istringstream(Out) >> Rows >> Columns >> Cells;
  EXPECT_EQ(Rows, 2048);
  EXPECT_EQ(Columns, 64);
  EXPECT_EQ(Cells, 64 * 2048);

  struct TStepCounter : TFileListViewCore {
    struct TWindow : filelisttest::TQuietWindow {
      int64_t *Steps, *Searched;
      TWindow(int64_t* S, int64_t* F) : Steps(S), Searched(F) {}
      void SetCurrentFile(const std::string&) override { ++*Steps; }
      void SetSearchedFiles(int32_t Files) override { *Searched = Files; }
    };
    int64_t Steps = 0, Searched = 0;
    std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
      return std::make_unique<TWindow>(&Steps, &Searched);
    }
  } L;
  ASSERT_TRUE(L.ImportFileNames({Ods}, false, true));
  EXPECT_EQ(int64_t(L.FileItems.size()), Cells);
  EXPECT_TRUE(std::all_of(L.FileItems.begin(), L.FileItems.end(), [&](const auto& E) { return E.FileName == File; }));
  EXPECT_FALSE(L.LastImportReport.OutOfMemory);
  EXPECT_EQ(L.LastImportReport.EntriesAdded, Cells);
  EXPECT_LE(L.Steps, Cells / 512) << "steps of the window";
  EXPECT_EQ(L.Searched, Cells) << "cells the window counts";
}

// A folder named through a symbolic link and the folder that holds the link's target: the
// folders' files as Python's os.walk finds them, following links; without duplicates each
// file once by its real path, in either order of the two folders, also where the lists
// name the files themselves (through the link, or a link to a file); with duplicates the
// two folders' files as os.walk lists them.
TEST(FileListImportFolders, AFolderThroughALinkAddsEachFileOnceByItsRealPath) {
  REQUIRE_JUDGE("python3");
  TFileListTempFolder T;
  T.Write("real/own.txt", "o");
  for (const char* F : {"a", "b", "c"}) T.Write(std::string("real/sub/") + F + ".txt", F);
  fs::create_directory_symlink(T.Path("real/sub"), T.Path("link"));
  fs::create_symlink(T.Path("real/sub/a.txt"), T.Path("alias.txt"));
  const std::string Walk = T.Write("walk.py", R"PY(
import os, sys
found = []
for root in sys.argv[1:]:
    if os.path.isdir(root):
        for folder, dirs, files in os.walk(root, followlinks=True):
            found += [os.path.join(folder, f) for f in files]
    else:
        found.append(root)
real = sorted(set(os.path.realpath(f) for f in found))
print(len(found))
print("\n".join(real))
)PY");
  auto Judge = [&](const std::vector<std::string>& Names, int64_t& Listed) {
    std::string Args, Out;
    for (const std::string& N : Names) Args += " " + ShellQuote(N);
    EXPECT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(Walk) + Args, &Out), 0);
    std::istringstream In(Out);
    In >> Listed;
    std::vector<std::string> Real;
    for (std::string L; std::getline(In, L);)
      if (!L.empty()) Real.push_back(L);
    return Real;
  };
  const std::string Link = T.Path("link"), Real = T.Path("real");
  const std::vector<std::vector<std::string>> Cases = {
      {Link, Real},
      {Real, Link},
      {Link + "/a.txt", Real + "/sub/a.txt", Link},
      {Real, T.Path("alias.txt"), Link + "/b.txt"},
      {T.Path("alias.txt"), Real},
  };
  for (const auto& Names : Cases) {
    const bool FoldersOnly = std::all_of(Names.begin(), Names.end(), [](const std::string& N) { return fs::is_directory(N); });
    std::string List;
    for (const std::string& N : Names) List += N + "\n";
    SCOPED_TRACE(List);
    const std::string File = T.Write("list.csv", List);
    int64_t Listed = 0;
    const std::vector<std::string> Want = Judge(Names, Listed);
    TFileListViewCore Once;
    Once.AllowDublicates = false;
    ASSERT_TRUE(Once.ImportFileNames({File}, false, true));
    std::vector<std::string> Got;
    for (const auto& E : Once.FileItems) Got.push_back(fs::canonical(E.FileName).string());
    std::sort(Got.begin(), Got.end());
    EXPECT_EQ(Got, Want);
    if (!FoldersOnly) continue;
    TFileListViewCore Twice;
    ASSERT_TRUE(Twice.ImportFileNames({File}, false, true));
    EXPECT_EQ(int64_t(Twice.FileItems.size()), Listed);
  }
}
