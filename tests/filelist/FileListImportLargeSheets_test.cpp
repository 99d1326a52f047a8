// The file-list import of a large table written by LibreOffice: its cells are streamed, so
// the import brings every name of the table, however many cells it has.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "FileListTestFolder.h"
#include "FileListViewCore.h"
#include "Judges.h"
#include "RunCommand.h"
#include "Soffice.h"

// A table of 10^6 rows of five columns (a file name, a size, a kind, a share and a date),
// as CSV and as the ODS LibreOffice saves from it (5 million cells): both import every one
// of the 10^6 names (of files that do not exist, so each is counted as missing).
TEST(FileListImport, LibreOfficesODSOfAMillionRowsOfFiveColumnsImportsEveryName) {
  REQUIRE_JUDGE("soffice");
  TFileListTempFolder T;
  const int Rows = 1000000;
  std::string Csv;
  Csv.reserve(size_t(Rows) * 100);
  char Line[160];
  for (int I = 0; I < Rows; ++I) {
    std::snprintf(Line, sizeof Line, "/nonexistent-lexavo-import/music/band%d/album%d/track-%07d.flac,%d,audio,%d.5,2024-01-%02d\n",
                  I % 311, I % 17, I, I * 3, I % 1000, I % 28 + 1);
    Csv += Line;
  }
  T.Write("five.csv", Csv);
  std::string().swap(Csv);
  ASSERT_EQ(RunCommand("cd '" + T.Path() + "' && " + Soffice(T.Path()) + " --convert-to ods five.csv >/dev/null 2>&1"), 0);
  for (const char* File : {"five.csv", "five.ods"}) {
    TFileListViewCore L;
    EXPECT_TRUE(L.ImportFileNames({T.Path(File)}, false, false)) << File;
    EXPECT_EQ(L.LastImportReport.NamesMissing, Rows) << File;
    for (const auto& F : L.LastImportReport.ListsFailed) ADD_FAILURE() << File << ": " << F.FileName << ": " << F.Reason;
    EXPECT_FALSE(L.LastImportReport.Canceled) << File;
  }
}
