// What an import adds: a table whose repeated cells name one file millions of times adds
// that file as often as the memory an import may take holds, and says how far it got;
// folders named through links add each file once by its real path when duplicates are off.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>

#include "CpuBudget.h"
#include "CpuTime.h"
#include "FileListImportTestTools.h"
#include "FileListTestFolder.h"
#include "FileListViewCore.h"
#include "Judges.h"
#include "RunCommand.h"
#include "Soffice.h"
#include "ZelDocODSMinimal.h"

namespace fs = std::filesystem;


namespace {

// Python's zipfile writes an ODS whose first table holds Rows (the XML of its rows), as
// LibreOffice writes it (the mimetype first and stored, the content deflated).
std::string WriteODS(const TFileListTempFolder& T, const std::string& Name, const std::string& Rows) {
  const std::string Script = T.Write("ods.py", R"PY(
import sys, zipfile
path, rows = sys.argv[1], sys.argv[2]
content = ('<?xml version="1.0" encoding="UTF-8"?>'
  '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
  '<office:body><office:spreadsheet><table:table table:name="Sheet1">' + rows +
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
  const int Rc = RunCommand(PythonJudge() + " " + ShellQuote(Script) + " " + ShellQuote(Path) + " " + ShellQuote(Rows));
  return Rc == 0 ? Path : std::string();
}

// The XML of a row repeated Rows times whose cells hold the texts of Cells (paragraph
// markup), each repeated over its number of columns.
std::string RepeatedRow(const std::vector<std::pair<std::string, int64_t>>& Cells, int64_t Rows) {
  std::string Row = "<table:table-row table:number-rows-repeated=\"" + std::to_string(Rows) + "\">";
  for (const auto& [Text, Columns] : Cells)
    Row += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(Columns) +
           "\" office:value-type=\"string\"><text:p>" + Text + "</text:p></table:table-cell>";
  return Row + "</table:table-row>";
}

// An ODS whose first table is one row of one cell holding Text, the cell repeated over
// Columns columns and the row over Rows rows, as LibreOffice writes repeated cells.
std::string WriteRepeatedODS(const TFileListTempFolder& T, const std::string& Name, const std::string& Text,
                             int64_t Columns, int64_t Rows) {
  return WriteODS(T, Name,
                  "<table:table-column table:number-columns-repeated=\"" + std::to_string(Columns) + "\"/>" +
                      RepeatedRow({{Text, Columns}}, Rows));
}

// A list whose progress window counts the names the import says it searched.
struct TSearchCounted : TFileListViewCore {
  struct TWindow : filelisttest::TQuietWindow {
    int64_t* Searched;
    explicit TWindow(int64_t* S) : Searched(S) {}
    void SetSearchedFiles(int32_t Files) override { *Searched = Files; }
  };
  int64_t Searched = 0;
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
    return std::make_unique<TWindow>(&Searched);
  }
};

// What an import of List (duplicates allowed or not) did in a child whose address space may
// grow by Room bytes (0: as the system allows): the entries it added ("entries"), the
// entries its report counts ("reported"), whether it stopped for want of memory ("memory"),
// was cancelled ("canceled") or could not read a list ("failed"), how many entries name
// File ("file"), the names it counted as not valid ("invalid") and as missing ("missing"),
// the lists it says name nothing ("nameless"), the names its window counted ("searched")
// and how far the import made the peak resident size grow ("grewKB"); with the child's end.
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
    if (Room > 0 && ::setrlimit(RLIMIT_AS, &As) != 0) ::_exit(3);
    TSearchCounted L;
    L.AllowDublicates = Duplicates;
    // Under a limit of the address space, the limit alone bounds the import: what the system
    // has available changes with the programs beside the test.
    if (Room > 0) L.SystemMemoryOverride = std::numeric_limits<int64_t>::max();
    // The peak is counted from here (as ChildCost counts it).
    ::malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long Before = ProcStatusKB("VmRSS");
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
      << "\ncanceled " << Rep.Canceled << "\nfailed " << Rep.ListsFailed.size() << "\nfile " << Named
      << "\ninvalid " << Rep.NamesInvalid << "\nmissing " << Rep.NamesMissing << "\nnameless "
      << Rep.ListsWithoutNames.size() << "\nsearched " << L.Searched << "\ngrewKB " << ProcStatusKB("VmHWM") - Before
      << "\n";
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

namespace {

// 16 MiB of blanks (less 512 bytes) as an ODS cell holds them: 512 space elements of 32,767
// blanks each, a few hundred bytes once deflated.
std::string HugeBlanks() {
  std::string S;
  for (int I = 0; I < 512; ++I) S += "<text:s text:c=\"32767\"/>";
  return S;
}

// Python's zipfile writes an XLSX workbook of Rows rows of 64 cells that show its shared
// strings: the first one a full name of Size bytes, the second "x", the third a full name
// of 4,200 bytes. Every cell shows the first (Alternate: every other cell, the others the
// second); with Once, only the workbook's first cell shows the first, the others that would
// show it the third.
std::string WriteSharedXLSX(const TFileListTempFolder& T, const std::string& Name, int64_t Size, int64_t Rows,
                            bool Alternate, bool Once) {
  const std::string Script = T.Write("xlsx.py", R"PY(
import sys, zipfile
path, size, rows, alternate, once = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == '1', sys.argv[5] == '1'
columns = [chr(65 + c) if c < 26 else chr(64 + c // 26) + chr(65 + c % 26) for c in range(64)]
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
def shown(r, i):
    if alternate and i % 2:
        return 1
    return 2 if once and (r, i) != (1, 0) else 0
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/sharedStrings.xml', '<sst xmlns="' + main + '"><si><t>/d' + 'a' * (size - 2) +
               '</t></si><si><t>x</t></si><si><t>/d' + 'a' * 4198 + '</t></si></sst>')
    with z.open('xl/worksheets/sheet1.xml', 'w') as f:
        f.write(('<worksheet xmlns="' + main + '"><sheetData>').encode())
        for r in range(1, rows + 1):
            cells = ''.join('<c r="%s%d" t="s"><v>%d</v></c>' % (c, r, shown(r, i)) for i, c in enumerate(columns))
            f.write(('<row r="%d">%s</row>' % (r, cells)).encode())
        f.write(b'</sheetData></worksheet>')
)PY");
  const std::string Path = T.Path(Name);
  const int Rc = RunCommand(PythonJudge() + " " + ShellQuote(Script) + " " + ShellQuote(Path) + " " +
                            std::to_string(Size) + " " + std::to_string(Rows) + " " + (Alternate ? "1" : "0") + " " +
                            (Once ? "1" : "0"));
  return Rc == 0 ? Path : std::string();
}

}  // namespace

// The fault: an ODS of under a kilobyte whose one row, repeated over 1,048,576 rows, holds a
// cell of 16 MiB of blanks around a few letters, repeated over 64 columns; beside it the
// same with a row of two such cells, and XLSX workbooks of 4,096 rows of 64 cells that show
// one shared string of 16 MiB, in every cell or in every other one. The import judges each
// text once for all the cells that show it, so that it takes about the CPU of the same
// table with one row (of the same workbook whose other cells show a full name of 4,200
// bytes instead), where it had copied and looked at the 16 MiB once per row (per cell) for
// hours; a Cancel is heard within 100 ms of CPU (and a quarter of what the import had still
// to do, measured under the same load: see CancelAllowance). A text longer than any line read whole
// names no file: a full name is counted as not valid once per cell, a relative one is not
// counted, blanks alone are no name (the table names nothing); the window counts every
// cell that may name a file.
TEST(FileListImport, AHugeTextThatManyCellsShowIsJudgedOnceForAllOfThem) {
  REQUIRE_JUDGE("python3:zipfile");
  TFileListTempFolder T;
  const std::string Blanks = HugeBlanks();
  const int64_t Rows = int64_t(1) << 20, Cells = 64 * Rows, SheetCells = 64 * 4096;
  const int64_t Shared = (int64_t(16) << 20) - 16;
  auto Ods = [&](const std::string& Name, const std::vector<std::pair<std::string, int64_t>>& Row, int64_t Times) {
    return WriteODS(T, Name, RepeatedRow(Row, Times));
  };
  struct TCase {
    const char* Name;
    std::string Hostile, Twin;
    int64_t Searched, Invalid;
  };
  const TCase Cases[] = {
      {"relative.ods", Ods("relative.ods", {{"d/" + Blanks + "f", 64}}, Rows),
       Ods("relative1.ods", {{"d/" + Blanks + "f", 64}}, 1), Cells, 0},
      {"full.ods", Ods("full.ods", {{"/d" + Blanks + "f", 64}}, Rows), Ods("full1.ods", {{"/d" + Blanks + "f", 64}}, 1),
       Cells, Cells},
      {"blank.ods", Ods("blank.ods", {{Blanks, 64}}, Rows), Ods("blank1.ods", {{Blanks, 64}}, 1), 0, 0},
      {"two.ods", Ods("two.ods", {{"/d" + Blanks, 32}, {"/e" + Blanks, 32}}, Rows),
       Ods("two1.ods", {{"/d" + Blanks, 32}, {"/e" + Blanks, 32}}, 1), Cells, Cells},
      {"same.xlsx", WriteSharedXLSX(T, "same.xlsx", Shared, 4096, false, false),
       WriteSharedXLSX(T, "same1.xlsx", Shared, 4096, false, true), SheetCells, SheetCells},
      {"every other.xlsx", WriteSharedXLSX(T, "other.xlsx", Shared, 4096, true, false),
       WriteSharedXLSX(T, "other1.xlsx", Shared, 4096, true, true), SheetCells / 2, SheetCells / 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_FALSE(C.Hostile.empty() || C.Twin.empty());
    if (C.Hostile.find(".ods") != std::string::npos) {
      EXPECT_LT(fs::file_size(C.Hostile), 1024u);
    }
    auto Twin = [&] {
      TFileListViewCore L;
      L.ImportFileNames({C.Twin}, false, true);
    };
    const double Before = ReferenceCpuSeconds(Twin, TCpuClock::Process);
    const TBoundRun R = ImportInChild(C.Hostile, "", 0, 30);
    const double Reference = std::max(Before, ReferenceCpuSeconds(Twin, TCpuClock::Process));
    if (R.Run.Exited(0)) {
      // The child's own start (a fork of this process, a thread) costs some tens of
      // milliseconds on a busy machine.
      EXPECT_LT(R.Run.CpuSeconds, 3 * Reference + 0.3) << "the table of one row takes " << Reference << " s";
      EXPECT_EQ(R.Values.at("failed"), 0);
      EXPECT_EQ(R.Values.at("entries"), 0);
      EXPECT_EQ(R.Values.at("invalid"), C.Invalid);
      EXPECT_EQ(R.Values.at("missing"), 0);
      EXPECT_EQ(R.Values.at("searched"), C.Searched) << "names the window counts";
      EXPECT_EQ(R.Values.at("nameless"), C.Searched == 0 ? 1 : 0) << "a table that names nothing is reported";
      // The text is held once or twice at a time, not once per cell.
      EXPECT_LT(R.Values.at("grewKB"), 160 << 10);
    } else {
      ADD_FAILURE() << "the import did not end well: " << R.Run.Describe() << ": " << R.Run.Output
                    << " (the table of one row takes " << Reference << " s)";
    }
    int Landed = 0;
    const double Whole = filelisttest::WholeImportCpu(C.Hostile);
    ASSERT_GE(Whole, 0) << "the import did not end";
    for (const double At : {0.004, 0.02}) {
      const filelisttest::TClickFigures F = filelisttest::ClickInChild(C.Hostile, At);
      ASSERT_TRUE(F.Finished) << "the import went on for 10 s of CPU after a click at " << At << " s";
      if (!F.Landed) continue;  // the import was over before the click
      ++Landed;
      std::cout << "[ figures  ] " << C.Name << ": click at " << At << " s of CPU, " << F.CpuAfter
                << " s after it; the whole import " << Whole << " s" << std::endl;
      EXPECT_TRUE(F.Canceled);
      EXPECT_LT(F.CpuAfter, CancelAllowance(Whole, At))
          << "CPU seconds after a click at " << At << " s of CPU; the whole import takes " << Whole << " s";
      EXPECT_EQ(F.EntriesAfter, 0);
    }
    EXPECT_GE(Landed, 1) << "every import was over before its click";
  }
}

// A table whose repeated rows hold several names, and a workbook whose shared strings name
// files in many cells far apart (as LibreOffice writes it from a CSV): the import adds the
// files in the table's order, row by row and cell by cell, as pandas (openpyxl) reads the
// table, counts a missing full name once per cell, and without duplicates adds each file
// once, in the order of its first cell.
TEST(FileListImport, RepeatedRowsAndSharedStringsOfLibreOfficeAddTheirNamesInTheTablesOrder) {
  REQUIRE_JUDGE("python3:pandas");
  REQUIRE_JUDGE("python3:odf");
  REQUIRE_JUDGE("python3:openpyxl");
  REQUIRE_JUDGE("soffice");
  TFileListTempFolder T;
  const std::string A = T.Write("d/a", "a"), B = T.Write("d/b", "b");
  const std::string Missing = T.Path("gone/x");
  const std::string Ods = WriteODS(T, "rows.ods",
                                   RepeatedRow({{"d/a", 2}, {Missing, 1}, {"d/b", 1}, {"y", 1}}, 3) +
                                       RepeatedRow({{"d/b", 1}}, 2) + RepeatedRow({{"d/a", 1}, {"d/b", 1}}, 1));
  ASSERT_FALSE(Ods.empty());
  std::string Csv;
  for (int I = 0; I < 40; ++I)
    Csv += std::string(I % 3 ? "d/a," : "d/b,") + Missing + ",d/b," + std::to_string(I) + (I % 2 ? ",d/a\n" : ",z\n");
  T.Write("shared.csv", Csv);
  ASSERT_EQ(RunCommand("cd " + ShellQuote(T.Path()) + " && " + Soffice(T.Path()) +
                       " --convert-to xlsx shared.csv >/dev/null 2>&1"),
            0);
  const std::string Judge = T.Write("judge.py", R"PY(
import os, sys
folder, missing, path = sys.argv[1], sys.argv[2], sys.argv[3]
if path.endswith('.ods'):
    import pandas
    rows = pandas.read_excel(path, engine='odf', header=None).itertuples(index=False)
else:
    import openpyxl
    rows = openpyxl.load_workbook(path).worksheets[0].iter_rows(values_only=True)
cells = [v for r in rows for v in r if isinstance(v, str)]
print(sum(v == missing for v in cells))
for v in cells:
    full = os.path.normpath(os.path.join(folder, v))
    if os.path.isfile(full):
        print(full)
)PY");
  for (const std::string& File : {Ods, T.Path("shared.xlsx")}) {
    SCOPED_TRACE(File);
    std::string Out;
    ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(Judge) + " " + ShellQuote(T.Path()) + " " +
                             ShellQuote(Missing) + " " + ShellQuote(File),
                         &Out),
              0);
    std::istringstream In(Out);
    int64_t MissingCells = 0;
    In >> MissingCells;
    TStrArray Want, Once;
    for (std::string L; std::getline(In, L);) {
      if (L.empty()) continue;
      Want.push_back(L);
      if (std::find(Once.begin(), Once.end(), L) == Once.end()) Once.push_back(L);
    }
    ASSERT_GT(Want.size(), 10u);
    EXPECT_EQ(Once, (TStrArray{File == Ods ? A : B, File == Ods ? B : A}));
    TFileListViewCore L;
    ASSERT_TRUE(L.ImportFileNames({File}, false, true));
    EXPECT_EQ(filelisttest::Files(L), Want);
    EXPECT_EQ(L.LastImportReport.NamesMissing, MissingCells);
    EXPECT_GE(MissingCells, 3);
    TFileListViewCore Unique;
    Unique.AllowDublicates = false;
    ASSERT_TRUE(Unique.ImportFileNames({File}, false, true));
    EXPECT_EQ(filelisttest::Files(Unique), Once);
    EXPECT_EQ(Unique.LastImportReport.NamesMissing, MissingCells);
  }
}
