// Import and export of file lists: the name finders on texts, and whole imports of files
// written by our own writers and by python3-openpyxl and python3-odf.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileListTestFolder.h"
#include "FileListViewCore.h"
#include "FileListViewImport.h"
#include "RunCommand.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelTextFiles.h"

namespace fs = std::filesystem;

namespace {

using TempFolder = TFileListTempFolder;

TStrArray Files(const TFileListViewCore& L) {
  TStrArray out;
  for (const auto& e : L.FileItems) out.push_back(e.FileName);
  return out;
}

std::string Python() { return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

std::string ShellQuote(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

TEST(FileListImportParsers, PlainTableDifAndWebPage) {
  for (const char* text : {"a\r\n  b \r\n\r\nc", "a\n b\n\nc\n", "a\r b\r\rc", "\xEF\xBB\xBF" "a\nb\nc"}) {
    const std::string t = text[0] == '\xEF' ? std::string(text + 3) : std::string(text);
    EXPECT_EQ(FileListPlainNames(t), (TStrArray{"a", "b", "c"})) << text;
  }
  struct Cell {
    const char* Text;
    const char* Path;  // nullptr: not a path
  };
  const Cell cells[] = {
      {" C:\\Data\\a.txt ", "C:\\Data\\a.txt"}, {"see C:\\Data\\a.txt", nullptr}, {"/home/u/a.txt", "/home/u/a.txt"},
      {" /x ", "/x"},        {"1/2", nullptr},  {"plain", nullptr},   {"/", nullptr},
      {"C:\\", nullptr},     {"C:\\a|b", "C:\\a"},
  };
  for (const Cell& c : cells) {
    std::string p = "unchanged";
    EXPECT_EQ(FileListCellIsPath(c.Text, p), c.Path != nullptr) << c.Text;
    if (c.Path) {
      EXPECT_EQ(p, std::string(c.Text).find('|') == std::string::npos ? c.Path : TrimStr(c.Text)) << c.Text;
    }
  }
  EXPECT_EQ(FileListDIFNames("TABLE\n0,1\n\"\"\n-1,0\nBOT\n1,0\n\"C:\\Music\\a.mp3\"\n1,0\n\"/home/u/b c.txt\"\n"
                             "1,0\n\"not a path\"\n"),
            (TStrArray{"C:\\Music\\a.mp3", "/home/u/b c.txt"}));
  EXPECT_EQ(FileListHTMLNames("<p><a href=\"/in/attribute.txt\">C:\\Music\\song.mp3</a></p><td>/srv/x.txt</td>"
                              "<td>text /not/start.txt</td>"),
            (TStrArray{"C:\\Music\\song.mp3", "/srv/x.txt"}));
}

TEST(FileListImportParsers, M3UAndEMP) {
  const auto m3u = FileListM3UEntries(
      "#EXTM3U\r\n#EXTINF:215,Artist - Title\r\nmusic\\song.mp3\r\n#EXTINF:99,Only a title\r\n/abs/b.mp3\r\n"
      "#comment line\r\nC:\\x\\c.mp3\r\n#EXTINF:no comma\r\n\r\n   \r\n",
      "/lists");
  ASSERT_EQ(m3u.size(), 4u);
  EXPECT_EQ(m3u[0].FileName, "/lists/music\\song.mp3");
  EXPECT_EQ(m3u[0].Duration, 215);
  EXPECT_EQ(m3u[0].Artist, "Artist");
  EXPECT_EQ(m3u[0].Title, "Title");
  EXPECT_EQ(m3u[1].FileName, "/abs/b.mp3");
  EXPECT_EQ(m3u[1].Duration, 99);
  EXPECT_EQ(m3u[1].Artist, "");
  EXPECT_EQ(m3u[1].Title, "");
  EXPECT_EQ(m3u[2].FileName, "/lists/#comment line");  // neither #EXTM3U nor #EXTINF: an entry
  EXPECT_EQ(m3u[3].FileName, "C:\\x\\c.mp3");
  EXPECT_EQ(m3u[3].Duration, 0);

  const auto emp = FileListEMPEntries("a|b|c|d|e|f|g\nBand|Song|1:02:05|Album|3|1999|Rock|/m/s.mp3|extra\n"
                                      "||4:05|||||/m/t.mp3\n");
  ASSERT_EQ(emp.size(), 2u);
  EXPECT_EQ(emp[0].FileName, "/m/s.mp3");
  EXPECT_EQ(emp[0].Artist, "Band");
  EXPECT_EQ(emp[0].Duration, 3725);
  EXPECT_EQ(emp[0].Album, "Album");
  EXPECT_EQ(emp[0].Track, "3");
  EXPECT_EQ(emp[0].Year, "1999");
  EXPECT_EQ(emp[0].Genre, "Rock");
  EXPECT_EQ(emp[1].Duration, 245);
}

TEST(FileListImport, ExportReimportsAndPlaylistsEnterDirectly) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "a"), b = t.Write("b c.txt", "b"), sub = t.Path("sub");
  fs::create_directories(sub);
  const std::string song = t.Write("sub/song.mp3", "x");
  TFileListViewCore L;
  L.AddFile(a, false);
  L.AddFile(b, false);
  L.AddFile(song, true);
  L.Filters = {{flvColPath, "nothing", 0, false, 0}};
  L.SetFilterOn(true);  // the export writes hidden entries too
  const std::string list = t.Path("out.filelist");
  ASSERT_TRUE(L.SaveFileList(list));
  std::string bytes;
  std::ifstream(list, std::ios::binary) >> std::noskipws;
  bytes.assign(std::istreambuf_iterator<char>(std::ifstream(list, std::ios::binary).rdbuf()), {});
  EXPECT_EQ(bytes, a + "\r\n" + b + "\r\n" + song + "\r\n");
  // A file where the folder should be: the write fails and says so.
  EXPECT_FALSE(L.SaveFileList(a + "/x.filelist"));

  TFileListViewCore R;
  EXPECT_TRUE(R.ImportFileList(list, false, true));
  EXPECT_EQ(Files(R), Files(L));
  EXPECT_FALSE(R.ImportFileList(t.Path("missing.txt"), false, true));
  // The first missing file stops the rest.
  TFileListViewCore S;
  EXPECT_FALSE(S.ImportFileNames({t.Path("missing.txt"), list}, false, true));
  EXPECT_EQ(S.ItemCount(), 0);
  EXPECT_FALSE(S.ImportFileNames({}, false, true));

  // An M3U playlist with a relative POSIX entry, entered directly.
  const std::string m3u = t.Write("sub/list.m3u", "#EXTM3U\n#EXTINF:215,Artist - Title\nsong.mp3\nmissing.mp3\n");
  TFileListViewCore P;
  int done = 0;
  P.OnAddingDone = [&](TFileListViewSender, const TIntArray&) { ++done; };
  EXPECT_TRUE(P.ImportFileList(m3u, true, false));
  EXPECT_EQ(done, 1);  // the update bracket finishes the adding once
  ASSERT_EQ(P.ItemCount(), 2);
  EXPECT_EQ(P.RowCount(), 2);
  const auto& e = P.FileItems[0];
  EXPECT_EQ(e.FileName, song);
  EXPECT_EQ(e.Ext, "MP3");
  EXPECT_EQ(e.Category, 3);
  EXPECT_EQ(e.TextInfoIndex, -1);
  ASSERT_GE(e.AudioInfoIndex, 0);
  const auto& au = P.AudioInfos[size_t(e.AudioInfoIndex)];
  EXPECT_EQ(au.Artist, "Artist");
  EXPECT_EQ(au.Title, "Title");
  EXPECT_EQ(au.Duration, 215);
  EXPECT_EQ(au.Channels, 3);
  EXPECT_TRUE(P.ContainsFile(song));
  // Without the flag the playlist's names go through AddFile: the missing one is left out.
  TFileListViewCore Q;
  Q.ImportFileList(m3u, false, true);
  EXPECT_EQ(Files(Q), (TStrArray{song}));

  // EMP: field 7 is the file; artist and title only when given.
  const std::string emp = t.Write("l.emp", "Band|Song|2:05|Album|3|1999|Rock|" + song + "\n||||||\n|||||||" + a + "\n");
  TFileListViewCore E;
  E.ImportFileList(emp, true, true);
  ASSERT_EQ(E.ItemCount(), 2);
  const auto& ea = E.AudioInfos[size_t(E.FileItems[0].AudioInfoIndex)];
  EXPECT_EQ(ea.Artist, "Band");
  EXPECT_EQ(ea.Duration, 125);
  EXPECT_EQ(ea.Genre, "Rock");
  const auto& eb = E.AudioInfos[size_t(E.FileItems[1].AudioInfoIndex)];
  EXPECT_EQ(eb.Title, "a");  // guessed from the name, the playlist gave none
  EXPECT_EQ(E.GetDurationFormat(), "H:Mm:ss");
  E.ExportFormat.AudioDurationFormat = "m:ss";
  E.SetVisibleColumns({flvColAudioDuration});
  EXPECT_EQ(E.GetDurationFormat(), "m:ss");
  E.SetVisibleColumns({flvColAudioDuration, flvColVideoDuration});
  EXPECT_EQ(E.GetDurationFormat(), "H:Mm:ss");
}

TEST(FileListImport, TablesOfOurWritersAndOfPython) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "a"), b = t.Write("b.txt", "b");
  const TStrArray2D table = {{"name", "path"}, {"first", " " + a + " "}, {"second", "see " + b}, {"x", b}};
  struct Writer {
    const char* File;
    std::function<bool(const std::string&)> Save;
    bool BlankCellsFound;  // the DIF names must stand right after the quote
  };
  TDocCSV csv;
  csv.AddTable(table);
  TDocODSMinimal ods;
  ods.SetData(table);
  TDocXLSXMinimal xlsx;
  xlsx.SetData(table);
  const Writer writers[] = {
      {"t.csv", [&](const std::string& F) { return csv.SaveToFile(F); }, true},
      {"t.tsv", [&](const std::string& F) { return csv.SaveToFile(F); }, true},
      {"t.ods", [&](const std::string& F) { return ods.SaveToFile(F); }, true},
      {"t.xlsx", [&](const std::string& F) { return xlsx.SaveToFile(F); }, true},
      {"t.dif", [&](const std::string& F) { return csv.SaveAsDIF(F); }, false},
  };
  for (const Writer& w : writers) {
    const std::string f = t.Path(w.File);
    ASSERT_TRUE(w.Save(f)) << w.File;
    TFileListViewCore L;
    EXPECT_TRUE(L.ImportFileList(f, false, true)) << w.File;
    EXPECT_EQ(Files(L), w.BlankCellsFound ? (TStrArray{a, b}) : (TStrArray{b})) << w.File;
  }

  if (RunCommand(Python() + " -c 'import openpyxl, odf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-openpyxl or python3-odf not installed";
  const std::string py = t.Write("w.py", R"PY(
import sys, openpyxl
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableRow, TableCell
from odf.text import P
rows = [["name", "path"], ["first", sys.argv[2]], ["n", 12], ["x", sys.argv[3]]]
wb = openpyxl.Workbook(); ws = wb.active
for r in rows: ws.append(r)
wb.save(sys.argv[1] + "/py.xlsx")
doc = OpenDocumentSpreadsheet(); tb = Table(name="S")
for r in rows:
    tr = TableRow()
    for v in r:
        tc = TableCell(valuetype="string"); tc.addElement(P(text=str(v))); tr.addElement(tc)
    tb.addElement(tr)
doc.spreadsheet.addElement(tb); doc.save(sys.argv[1] + "/py.ods")
)PY");
  ASSERT_EQ(RunCommand(Python() + " " + ShellQuote(py) + " " + ShellQuote(t.Path()) + " " + ShellQuote(a) + " " +
                       ShellQuote(b)),
            0);
  for (const char* f : {"py.xlsx", "py.ods"}) {
    TFileListViewCore L;
    EXPECT_TRUE(L.ImportFileList(t.Path(f), false, true)) << f;
    EXPECT_EQ(Files(L), (TStrArray{a, b})) << f;
  }
}

TEST(FileListImport, WebPagesAndPlainListsSkipMissingFiles) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "a");
  const std::string html = t.Write("p.html", "<html><body><a href=\"" + a + "\">" + a + "</a><p>" + t.Path("none.txt") +
                                                  "</p><p>" + t.Path() + "</p></body></html>");
  TFileListViewCore L;
  EXPECT_TRUE(L.ImportFileList(html, false, true));
  EXPECT_EQ(Files(L), (TStrArray{a}));
  const std::string plain = t.Write("l.txt", "\xEF\xBB\xBF  " + a + "  \r\n\r\n" + t.Path() + "\r\nnothing\r\n");
  TFileListViewCore P;
  EXPECT_TRUE(P.ImportFileList(plain, false, true));
  EXPECT_EQ(Files(P), (TStrArray{a}));
}
