// Import and export of file lists: the name finders on texts, and whole imports of files
// written by our own writers and by python3-openpyxl and python3-odf.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "FileListTestFolder.h"
#include "FileListViewCore.h"
#include "FileListViewImport.h"
#include "Judges.h"
#include "PlatformFiles.h"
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
  // Lines come as written: a name may begin or end with a blank.
  for (const char* text : {"a\r\n  b \r\n\r\nc", "a\n  b \n\nc\n", "a\r  b \r\rc", "\xEF\xBB\xBF" "a\n  b \nc"}) {
    const std::string t = text[0] == '\xEF' ? std::string(text + 3) : std::string(text);
    EXPECT_EQ(FileListPlainNames(t), (TStrArray{"a", "  b ", "c"})) << text;
  }
  // A cell may name a file when it holds a full name or a relative one with a "/"; the cell
  // comes as written.
  const std::pair<const char*, bool> cells[] = {
      {" C:\\Data\\a.txt ", true}, {"see C:\\Data\\a.txt", false}, {"/home/u/a.txt", true}, {" /x ", true},
      {"sub/a.txt", true},          {"plain", false},                {"/", false},             {"C:\\", false},
      {"C:\\a|b", true},            {"/a:b?<c>|d", true},            {"   ", false},
  };
  for (const auto& [text, isPath] : cells) {
    std::string p = "unchanged";
    EXPECT_EQ(FileListCellIsPath(text, p), isPath) << text;
    EXPECT_EQ(p, isPath ? std::string(text) : std::string("unchanged")) << text;
  }
  EXPECT_EQ(FileListDIFNames("TABLE\n0,1\n\"\"\n-1,0\nBOT\n1,0\n\"C:\\Music\\a.mp3\"\n1,0\n\"/home/u/b c.txt\"\n"
                             "1,0\n\"not a path\"\n"),
            (TStrArray{"C:\\Music\\a.mp3", "/home/u/b c.txt"}));
  EXPECT_EQ(FileListHTMLNames("<p><a href=\"/in/attribute.txt\">C:\\Music\\song.mp3</a></p><td>/srv/x.txt</td>"
                              "<td>plain text</td>"),
            (TStrArray{"C:\\Music\\song.mp3", "/srv/x.txt"}));
  // Every character a Linux name may hold: entities decoded, DIF's doubled quotes undone.
  EXPECT_EQ(FileListHTMLNames("<td>/m/rock &amp; roll: &quot;live&quot; &lt;1&gt;|?.txt</td><td>\n  /m/&#233;t&#xE9;.txt \n</td>"),
            (TStrArray{"/m/rock & roll: \"live\" <1>|?.txt", "\n  /m/\xC3\xA9t\xC3\xA9.txt \n"}));
  EXPECT_EQ(FileListDIFNames("1,0\r\n\"/m/say \"\"hi\"\" <a>|b?:c.txt\"\r\n1,0\r\n\" /m/lead.txt \"\r\n"),
            (TStrArray{"/m/say \"hi\" <a>|b?:c.txt", " /m/lead.txt "}));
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
  };
  TDocCSV csv;
  csv.AddTable(table);
  TDocODSMinimal ods;
  ods.SetData(table);
  TDocXLSXMinimal xlsx;
  xlsx.SetData(table);
  const Writer writers[] = {
      {"t.csv", [&](const std::string& F) { return csv.SaveToFile(F); }},
      {"t.tsv", [&](const std::string& F) { return csv.SaveToFile(F); }},
      {"t.ods", [&](const std::string& F) { return ods.SaveToFile(F); }},
      {"t.xlsx", [&](const std::string& F) { return xlsx.SaveToFile(F); }},
      {"t.dif", [&](const std::string& F) { return csv.SaveAsDIF(F); }},
  };
  for (const Writer& w : writers) {
    const std::string f = t.Path(w.File);
    ASSERT_TRUE(w.Save(f)) << w.File;
    TFileListViewCore L;
    EXPECT_TRUE(L.ImportFileList(f, false, true)) << w.File;
    // A name with blanks around it is found in every format, DIF too.
    EXPECT_EQ(Files(L), (TStrArray{a, b})) << w.File;
  }

  REQUIRE_JUDGE("python3:openpyxl");
  REQUIRE_JUDGE("python3:odf");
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

// ---------------------------------------------------------------------------
// Names Linux allows, relative names, nested lists, large lists, playlist values
// ---------------------------------------------------------------------------

namespace {

// Names with every troublesome character: not UTF-8, blanks at either end, "\", ":", "&",
// quotes, "< > | ? *", non-ASCII, an entity written out.
const TStrArray& TroublesomeNames() {
  static const TStrArray names = {
      "plain.txt", "\xC3\xBCml\xC3\xA4ut.txt", "caf\xE9.txt", " lead.txt", "trail.txt ", "a\\b.txt",
      "Meeting 10:30.txt", "rock & roll.txt", "say \"hi\".txt", "it's.txt", "<a>|b?*.txt", "&amp;.txt",
  };
  return names;
}

TStrArray Sorted(TStrArray A) {
  std::sort(A.begin(), A.end());
  return A;
}

TStrArray NamesOf(const TFileListViewCore& L) {
  TStrArray out;
  for (const auto& e : L.FileItems) out.push_back(e.Name);
  return out;
}

// A list that remembers how its progress window was driven and cancels after a number of
// steps.
class ProgressList : public TFileListViewCore {
 public:
  struct Window : TFileListViewSearchProgress {
    ProgressList* Owner;
    explicit Window(ProgressList* O) : Owner(O) {}
    bool Canceled() const override { return Owner->CancelAfter >= 0 && Owner->Steps >= Owner->CancelAfter; }
    void Start(const TFileListViewStrRes&, bool) override { ++Owner->FolderStarts; }
    void StartImport(const TFileListViewStrRes&) override { ++Owner->ImportStarts; }
    void SetCurrentFile(const std::string&) override { ++Owner->Steps; }
    void SetCurrentFolder(const std::string&) override {}
    void SetSearchedFiles(int32_t) override {}
    void SetSearchedFolders(int32_t) override {}
    void Refresh() override { ++Owner->Refreshes; }
  };
  int ImportStarts = 0, FolderStarts = 0, Refreshes = 0, Windows = 0;
  int64_t Steps = 0, CancelAfter = -1;

 protected:
  std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
    ++Windows;
    return std::make_unique<Window>(this);
  }
};

}  // namespace

TEST(FileListImport, ExportAndImportKeepEveryLinuxName) {
  TempFolder t;
  fs::create_directories(t.Path("n"));
  for (const std::string& n : TroublesomeNames()) t.Write("n/" + n, n);
  const std::string broken = t.Write("n/line\nbreak.txt", "x");
  TFileListViewCore L;
  L.AddFile(t.Path("n"), true);
  ASSERT_EQ(L.ItemCount(), int32_t(TroublesomeNames().size()) + 1);
  const std::string list = t.Path("all.filelist");
  ASSERT_TRUE(L.SaveFileList(list));
  // The name a line cannot hold is told, not lost silently; the list file is UTF-8 with the
  // bytes of the other names as they are.
  EXPECT_EQ(L.LastExportNamesNotWritten, (TStrArray{broken}));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(list, bytes));
  EXPECT_NE(bytes.find("/caf\xE9.txt\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("/\xC3\xBCml\xC3\xA4ut.txt\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("/trail.txt \r\n"), std::string::npos);

  TFileListViewCore R;
  ASSERT_TRUE(R.ImportFileList(list, false, true));
  EXPECT_EQ(Sorted(NamesOf(R)), Sorted(TroublesomeNames()));
  EXPECT_EQ(R.LastImportReport.NamesMissing, 0);
  // A list written by hand with blanks around a name still finds the file; a missing name is
  // counted.
  const std::string hand = t.Write("hand.txt", "  " + t.Path("n/plain.txt") + "  \n" + t.Path("n/gone.txt") + "\n");
  TFileListViewCore H;
  ASSERT_TRUE(H.ImportFileList(hand, false, true));
  EXPECT_EQ(NamesOf(H), (TStrArray{"plain.txt"}));
  EXPECT_EQ(H.LastImportReport.NamesMissing, 1);
  // A list in UTF-16 (with its byte-order mark) is decoded first.
  const std::string wide = t.Path("wide.txt");
  ASSERT_TRUE(WriteTextFile(t.Path("n/\xC3\xBCml\xC3\xA4ut.txt") + "\r\n" + t.Path("n/a\\b.txt") + "\r\n", wide, 1200,
                            true, false, NoReplacement));
  TFileListViewCore U;
  ASSERT_TRUE(U.ImportFileList(wide, false, true));
  EXPECT_EQ(NamesOf(U), (TStrArray{"\xC3\xBCml\xC3\xA4ut.txt", "a\\b.txt"}));
}

TEST(FileListImport, RelativeNamesLieInTheListsFolderAndAreNormalised) {
  TempFolder t;
  const std::string a = t.Write("tree/audio/a.mp3", "a"), b = t.Write("tree/b.txt", "b");
  t.Write("pl/sub/x", "");
  struct ListFile {
    const char* Name;
    std::string Content;
  } const lists[] = {
      {"pl/list.txt", "../tree/audio/a.mp3\n./../tree/b.txt\n"},
      {"pl/list.csv", "name\n../tree/audio/a.mp3\n\"sub/../../tree/b.txt\"\n"},
      {"pl/list.m3u", "#EXTM3U\n../tree/audio/a.mp3\nsub/../../tree/audio/a.mp3\n../tree//b.txt\n"},
      {"pl/list.emp", "|||||||../tree/audio/a.mp3\n|||||||../pl/../tree/b.txt\n"},
      {"pl/list.html", "<table><tr><td>../tree/audio/a.mp3</td><td>sub/../../tree/b.txt</td></tr></table>"},
      {"pl/list.dif", "1,0\n\"../tree/audio/a.mp3\"\n1,0\n\"../tree/./b.txt\"\n"},
  };
  const std::string cwd = fs::current_path().string();
  fs::current_path(t.Path("pl/sub"));  // a working folder elsewhere
  for (const ListFile& l : lists) {
    TFileListViewCore L;
    L.AllowDublicates = false;
    EXPECT_TRUE(L.ImportFileList(t.Write(l.Name, l.Content), false, true)) << l.Name;
    EXPECT_EQ(Files(L), (TStrArray{a, b})) << l.Name;
  }
  // Entered directly, the playlist's names are normalised too.
  TFileListViewCore P;
  P.ImportFileList(t.Path("pl/list.m3u"), true, true);
  EXPECT_EQ(Files(P), (TStrArray{a, a, b}));
  fs::current_path(cwd);
}

TEST(FileListImport, WebPagesAndDifTextsOfOtherProgramsKeepEveryCharacter) {
  TempFolder t;
  fs::create_directories(t.Path("n"));
  TStrArray utf8;  // the names a web page or a DIF text of other programs holds
  for (const std::string& n : TroublesomeNames()) {
    t.Write("n/" + n, n);
    if (n.find('\xE9') == std::string::npos) utf8.push_back(n);
  }
  // Our own DIF writer doubles the quotes.
  TStrArray2D table = {{"name"}};
  for (const std::string& n : TroublesomeNames()) table.push_back({t.Path("n/" + n)});
  TDocCSV csv;
  csv.AddTable(table);
  ASSERT_TRUE(csv.SaveAsDIF(t.Path("ours.dif")));
  TFileListViewCore D;
  ASSERT_TRUE(D.ImportFileList(t.Path("ours.dif"), false, true));
  EXPECT_EQ(Sorted(NamesOf(D)), Sorted(TroublesomeNames()));

  // A web page made by Python's html module (html.escape), read back by html.parser as the
  // judge of what the page holds.
  REQUIRE_JUDGE("python3:html");
  const std::string py = t.Write("w.py", R"PY(
import html, os, sys
from html.parser import HTMLParser
folder = os.fsencode(sys.argv[1])
names = sorted(n for n in os.listdir(folder + b"/n"))
rows = "".join("<tr><td>%s</td><td>%d</td></tr>\n" % (html.escape(os.fsdecode(folder + b"/n/" + n)), i)
               for i, n in enumerate(names))
page = "<html><body><table>\n" + rows + "</table></body></html>\n"
open(folder + b"/page.html", "wb").write(page.encode("utf-8", "surrogateescape"))
class Cells(HTMLParser):
    def __init__(self):
        super().__init__(); self.cells = []
    def handle_data(self, d):
        if d.startswith(os.fsdecode(folder)): self.cells.append(d)
p = Cells(); p.feed(open(folder + b"/page.html", "rb").read().decode("utf-8", "surrogateescape"))
print(len(p.cells))
)PY");
  std::string out;
  ASSERT_EQ(RunCommand(Python() + " " + ShellQuote(py) + " " + ShellQuote(t.Path()), &out), 0);
  EXPECT_EQ(std::stoi(out), int(TroublesomeNames().size()));
  TFileListViewCore H;
  ASSERT_TRUE(H.ImportFileList(t.Path("page.html"), false, true));
  EXPECT_EQ(Sorted(NamesOf(H)), Sorted(TroublesomeNames()));
  EXPECT_EQ(H.LastImportReport.NamesMissing, 0);
}

TEST(FileListImport, NestedListFilesAreReadOncePerCommand) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "a");
  // Each list names the one before it twice: read each time, the entries double per level.
  const int levels = 12;
  t.Write("l0.filelist", a + "\n" + a + "\n");
  for (int k = 1; k <= levels; ++k) {
    const std::string prev = t.Path("l" + std::to_string(k - 1) + ".filelist");
    t.Write("l" + std::to_string(k) + ".filelist", prev + "\n" + prev + "\n");
  }
  TFileListViewCore L;
  ASSERT_TRUE(L.ImportFileList(t.Path("l" + std::to_string(levels) + ".filelist"), false, true));
  // Each list is read once; its second mention adds only the list file itself.
  EXPECT_EQ(L.ItemCount(), 2 + 2 * levels);
  // A command later reads them again.
  ASSERT_TRUE(L.ImportFileList(t.Path("l1.filelist"), false, true));
  EXPECT_EQ(L.ItemCount(), 2 + 2 * levels + 4);
  // A chain deeper than any list needs stops, and the import says so.
  const int deep = TFileListViewCore::MaxListFileNesting + 5;
  for (int k = 0; k < deep; ++k)
    t.Write("c" + std::to_string(k) + ".filelist",
            k + 1 < deep ? t.Path("c" + std::to_string(k + 1) + ".filelist") + "\n" : a + "\n");
  TFileListViewCore C;
  ASSERT_TRUE(C.ImportFileList(t.Path("c0.filelist"), false, true));
  EXPECT_GT(C.LastImportReport.ListsSkipped, 0);
  EXPECT_LT(C.ItemCount(), deep);
}

TEST(FileListImport, LongListsShowTheProgressWindowAndCancel) {
  TempFolder t;
  std::string text;
  std::ofstream csv(t.Path("big.csv"), std::ios::binary);
  csv << "name;size\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string f = t.Write("f/" + std::to_string(i) + ".txt", "");
    text += f + "\n";
    csv << f << ";" << i << "\n";
  }
  csv.close();
  const std::string plain = t.Write("big.txt", text);
  for (const std::string& list : {plain, t.Path("big.csv")}) {
    ProgressList L;
    ASSERT_TRUE(L.ImportFileNames({list}, false, true));
    EXPECT_EQ(L.ItemCount(), 3000) << list;
    EXPECT_EQ(L.Windows, 1) << list;
    EXPECT_EQ(L.ImportStarts, 1) << list;
    EXPECT_GE(L.Steps, 3000) << list;
    EXPECT_GE(L.Refreshes, 3000) << list;
    EXPECT_EQ(L.ProgressDialog(), nullptr) << list;  // gone with the command
    ProgressList C;
    C.CancelAfter = 100;
    C.ImportFileNames({list, list}, false, true);
    EXPECT_TRUE(C.LastImportReport.Canceled) << list;
    EXPECT_LT(C.ItemCount(), 200) << list;
  }
  // Without the window the import runs as before.
  ProgressList Q;
  Q.ShowFileSearchProgressDialog = false;
  ASSERT_TRUE(Q.ImportFileList(plain, false, true));
  EXPECT_EQ(Q.ItemCount(), 3000);
  EXPECT_EQ(Q.Windows, 0);
}

TEST(FileListImport, PlaylistValuesStayWhenAudioIsRead) {
  TempFolder t;
  const std::string song = t.Write("Band - Song.mp3", std::string(4096, '\0'));
  const std::string m3u = t.Write("l.m3u", "#EXTM3U\n#EXTINF:215,Artist - Title\n" + song + "\n");
  const std::string emp = t.Write("l.emp", "Emp Artist|Emp Title|3:05|Album|3|1999|Rock|" + song + "\n");
  for (const std::string& list : {m3u, emp}) {
    TFileListViewCore L;
    L.ReadOutAudioInfo = true;
    L.ImportFileList(list, true, true);
    for (int i = 0; i < 100 && !L.NoReaderRunning(); ++i) L.WaitAndProcessReaderCalls(100);
    L.ProcessReaderCalls();
    ASSERT_EQ(L.ItemCount(), 1);
    const auto& au = L.AudioInfos[size_t(L.FileItems[0].AudioInfoIndex)];
    EXPECT_EQ(au.Artist, list == m3u ? "Artist" : "Emp Artist") << list;
    EXPECT_EQ(au.Title, list == m3u ? "Title" : "Emp Title") << list;
    EXPECT_EQ(au.Duration, list == m3u ? 215 : 185) << list;
  }
}

// Every format the list imports, written by other programs where they exist: LibreOffice's
// ODS, XLSX, DIF and web page (fixtures made by tools/make_filelist_fixtures.sh from a table
// of relative names), and CSV, TSV, M3U, M3U8, EMP and the plain list with every troublesome
// name. Every name comes back; what a format cannot hold is left out of its file, and the
// test names it.
TEST(FileListImport, EveryFormatBringsEveryNameBack) {
  TempFolder t;
  fs::create_directories(t.Path("n"));
  for (const std::string& n : TroublesomeNames()) t.Write("n/" + n, n);
  TStrArray utf8;  // LibreOffice's table: the names that are UTF-8
  for (const std::string& n : TroublesomeNames())
    if (n != "plain.txt" && n.find('\xE9') == std::string::npos) utf8.push_back(n);
  for (const char* ext : {"ods", "xlsx", "dif", "html"}) {
    const std::string f = t.Path(std::string("lo.") + ext);
    fs::copy_file(LEXAVO_FIXTURES "/filelist/libreoffice_names." + std::string(ext), f);
    TFileListViewCore L;
    ASSERT_TRUE(L.ImportFileList(f, false, true)) << ext;
    EXPECT_EQ(Sorted(NamesOf(L)), Sorted(utf8)) << ext;
    EXPECT_EQ(L.LastImportReport.NamesMissing, 0) << ext;
  }
  TStrArray full;
  for (const std::string& n : TroublesomeNames()) full.push_back(t.Path("n/" + n));
  // CSV and TSV by our writer (quoted where needed), with a second column.
  TStrArray2D table = {{"name", "size"}};
  for (const std::string& f : full) table.push_back({f, "1"});
  for (const char* sep : {",", "\t"}) {
    TDocCSV csv;
    csv.SeparatorFields().Write().SetFromChar(sep);
    csv.AddTable(table);
    const std::string f = t.Path(std::string("list.") + (sep[0] == ',' ? "csv" : "tsv"));
    ASSERT_TRUE(csv.SaveToFile(f));
    TFileListViewCore L;
    ASSERT_TRUE(L.ImportFileList(f, false, true)) << f;
    EXPECT_EQ(Sorted(NamesOf(L)), Sorted(TroublesomeNames())) << f;
  }
  // Playlists: one name a line; EMP's fields are separated by "|", which a name of it cannot
  // hold.
  std::string m3u = "#EXTM3U\n", emp;
  TStrArray empNames;
  for (const std::string& n : TroublesomeNames()) {
    m3u += "#EXTINF:1,A - T\n" + t.Path("n/" + n) + "\n";
    if (n.find('|') != std::string::npos) continue;
    emp += "a|t|1:00|al|1|2000|g|" + t.Path("n/" + n) + "\n";
    empNames.push_back(n);
  }
  for (const std::string& f : {t.Write("l.m3u", m3u), t.Write("l.m3u8", m3u), t.Write("l.emp", emp)}) {
    for (bool direct : {false, true}) {
      TFileListViewCore L;
      ASSERT_TRUE(L.ImportFileList(f, direct, true)) << f;
      EXPECT_EQ(Sorted(NamesOf(L)), Sorted(f.back() == 'p' ? empNames : TroublesomeNames())) << f << direct;
    }
  }
}
