// Import and export of file lists: the name finders on texts, and whole imports of files
// written by our own writers, by python3-openpyxl, python3-odf and pandas and by Python's
// codecs; tables that name folders (each searched once per import, each file added once,
// a Cancel in a folder search ending the import).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CpuTime.h"
#include "FileListImportTestTools.h"
#include "FileListTestFolder.h"
#include "FileListViewCore.h"
#include "FileListViewImport.h"
#include "Judges.h"
#include "PlatformFiles.h"
#include "RunCommand.h"
#include "Sanitizers.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelTextFiles.h"

namespace fs = std::filesystem;

using namespace filelisttest;

namespace {

using TempFolder = TFileListTempFolder;

}  // namespace

TEST(FileListImportParsers, PlainTableDifAndWebPage) {
  // Lines come as written: a name may begin or end with a blank.
  for (const char* text : {"a\r\n  b \r\n\r\nc", "a\n  b \n\nc\n", "a\r  b \r\rc", "\xEF\xBB\xBF" "a\n  b \nc"}) {
    const std::string t = text[0] == '\xEF' ? std::string(text + 3) : std::string(text);
    EXPECT_EQ(FileListPlainNames(t), (TStrArray{"a", "  b ", "c"})) << text;
  }
  // A cell may name a file when it holds a full name or a relative one with a "/".
  const std::pair<const char*, bool> cells[] = {
      {" C:\\Data\\a.txt ", true}, {"see C:\\Data\\a.txt", false}, {"/home/u/a.txt", true}, {" /x ", true},
      {"sub/a.txt", true},          {"plain", false},                {"/", false},             {"C:\\", false},
      {"C:\\a|b", true},            {"/a:b?<c>|d", true},            {"   ", false},
  };
  for (const auto& [text, isPath] : cells) EXPECT_EQ(FileListTextMayBeName(text), isPath) << text;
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

// A web page handed over in pieces of any size gives the names the whole page gives; a text
// between tags longer than any name is passed over without being held.
TEST(FileListImportParsers, WebPageInPieces) {
  const std::string page = "<html><body><table><tr><td>/m/a &amp; b.txt</td><td>x</td></tr>\n<tr><td> /m/&uuml;.txt "
                           "</td></tr><tr><td>" + std::string(TFileListHTMLNameReader::MaxNameText + 10, 'x') +
                           "</td><td>/m/after.txt</td></tr></table><p>C:\\c.txt</p></body></html>";
  const TStrArray whole = FileListHTMLNames(page);
  ASSERT_EQ(whole, (TStrArray{"/m/a & b.txt", " /m/\xc3\xbc.txt ", "/m/after.txt", "C:\\c.txt"}));
  for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(4096), page.size()}) {
    TFileListHTMLNameReader reader;
    TStrArray names;
    auto each = [&](std::string& N, bool) { names.push_back(N); };
    for (size_t p = 0; p < page.size(); p += piece) reader.Feed(std::string_view(page).substr(p, piece), each);
    reader.Finish(each);
    EXPECT_EQ(names, whole) << piece;
  }
}

TEST(FileListImportParsers, M3UAndEMP) {
  // Every line that starts with "#" is a directive or a comment: only "#EXTINF:" is read.
  const auto m3u = FileListM3UEntries(
      "#EXTM3U\r\n#PLAYLIST:My Mix\r\n#EXTINF:215,Artist - Title\r\n#EXTALB:Album\r\n#EXTGRP:x\r\n"
      "#EXTVLCOPT:network-caching=1000\r\nmusic\\song.mp3\r\n#EXTINF:99,Only a title\r\n/abs/b.mp3\r\n"
      "#comment line\r\n#EXT-X-ENDLIST\r\nC:\\x\\c.mp3\r\n#EXTINF:no comma\r\n\r\n   \r\n",
      "/lists");
  ASSERT_EQ(m3u.size(), 3u);
  EXPECT_EQ(m3u[0].FileName, "/lists/music\\song.mp3");
  EXPECT_EQ(m3u[0].Duration, 215);
  EXPECT_EQ(m3u[0].Artist, "Artist");
  EXPECT_EQ(m3u[0].Title, "Title");
  EXPECT_EQ(m3u[1].FileName, "/abs/b.mp3");
  EXPECT_EQ(m3u[1].Duration, 99);
  EXPECT_EQ(m3u[1].Artist, "");
  EXPECT_EQ(m3u[1].Title, "");
  EXPECT_EQ(m3u[2].FileName, "C:\\x\\c.mp3");
  EXPECT_EQ(m3u[2].Duration, 0);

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
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(py) + " " + ShellQuote(t.Path()) + " " + ShellQuote(a) + " " +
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

// A list that remembers how its progress windows were driven and is cancelled as a user
// cancels a real window: the window shown when the steps reach CancelAfter is cancelled and
// stays so, a window made afterwards is not. The entries, steps and bytes read at the
// Cancel are noted.
class ProgressList : public TFileListViewCore {
 public:
  struct Window : TFileListViewSearchProgress {
    ProgressList* Owner;
    bool Cancelled = false;
    explicit Window(ProgressList* O) : Owner(O) {}
    bool Canceled() const override { return Cancelled; }
    void Start(const TFileListViewStrRes&, bool AddFolders) override {
      ++Owner->FolderStarts;
      Owner->Captions.push_back(AddFolders ? "Search Folder" : "Add Files");
    }
    void StartImport(const TFileListViewStrRes&) override {
      ++Owner->ImportStarts;
      Owner->Captions.push_back("Import File List");
    }
    void SetCurrentFile(const std::string&) override {
      if (++Owner->Steps != Owner->CancelAfter) return;
      Cancelled = true;
      Owner->ItemsAtCancel = Owner->ItemCount();
      Owner->ReadAtCancel = ProcessBytesRead();
    }
    void SetCurrentFolder(const std::string&) override {}
    void SetSearchedFiles(int32_t) override {}
    void SetSearchedFolders(int32_t) override {}
    void Refresh() override { ++Owner->Refreshes; }
  };
  int ImportStarts = 0, FolderStarts = 0, Refreshes = 0, Windows = 0;
  int64_t Steps = 0, CancelAfter = -1;
  TStrArray Captions;
  int32_t ItemsAtCancel = -1;
  long long ReadAtCancel = -1;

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
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(py) + " " + ShellQuote(t.Path()), &out), 0);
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

// ---------------------------------------------------------------------------
// Playlist directives, names no file can have, named references, tables that cannot be
// read, and large files: cancelled soon, read without holding them
// ---------------------------------------------------------------------------

// A playlist as ffmpeg's HLS muxer writes it (#EXT-X-... directives around its segments)
// and one with the directives players write: the directives are no names, neither when the
// names are added nor when the entries are entered directly.
TEST(FileListImport, PlaylistDirectivesAreNoEntries) {
  TempFolder t;
  const std::string a = t.Write("m/a.mp3", "a"), b = t.Write("m/b c.mp3", "b");
  const std::string players = t.Write(
      "m/players.m3u", "#EXTM3U\n#PLAYLIST:My Mix\n#EXTINF:61,Band - Song\n#EXTALB:Album\n#EXTGRP:x\n"
                       "#EXTVLCOPT:network-caching=1000\na.mp3\n#EXTART:Someone\nb c.mp3\n");
  TStrArray lists = {players};
  if (RunCommand("command -v ffmpeg >/dev/null 2>&1") == 0) {
    ASSERT_EQ(RunCommand("cd " + ShellQuote(t.Path("m")) +
                         " && ffmpeg -loglevel error -f lavfi -i sine=duration=5 -c:a aac -f hls -hls_time 1 "
                         "-hls_list_size 0 -hls_segment_filename 'seg%d.ts' hls.m3u8"),
                0);
    lists.push_back(t.Path("m/hls.m3u8"));
  }
  for (const std::string& list : lists) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile(list, text));
    int files = 0;  // the lines that are no directive, as the playlist's writer means them
    for (const std::string& line : FileListPlainNames(text)) files += line[0] != '#';
    ASSERT_GT(files, 1) << text;
    for (bool direct : {false, true}) {
      TFileListViewCore L;
      ASSERT_TRUE(L.ImportFileList(list, direct, true)) << list;
      EXPECT_EQ(L.ItemCount(), files) << list << direct << "\n" << text;
      EXPECT_EQ(L.LastImportReport.NamesMissing, 0) << list << direct;
      for (const auto& e : L.FileItems) EXPECT_TRUE(fs::exists(e.FileName)) << e.FileName;
    }
  }
  TFileListViewCore P;
  ASSERT_TRUE(P.ImportFileList(players, true, true));
  ASSERT_EQ(Files(P), (TStrArray{a, b}));
  const auto& au = P.AudioInfos[size_t(P.FileItems[0].AudioInfoIndex)];
  EXPECT_EQ(au.Artist, "Band");
  EXPECT_EQ(au.Duration, 61);
}

// No file has a name with a NUL byte: a line holding one is refused and counted with the
// names that are not valid, whichever way the list is read; it never becomes an entry that
// shows the name before the NUL.
TEST(FileListImport, NamesWithANulAreRefusedAndCounted) {
  TempFolder t;
  const std::string a = t.Write("a.mp3", "a");
  const std::string nul = a + std::string("\0junk", 5);
  struct {
    const char* Name;
    std::string Text;
  } const lists[] = {
      {"l.m3u", "#EXTM3U\n#EXTINF:1,A - T\n" + nul + "\n" + a + "\n"},
      {"l.m3u8", nul + "\n"},
      {"l.emp", "a|t|1:00|al|1|2000|g|" + nul + "\n"},
      {"l.txt", nul + "\n" + a + "\n"},
  };
  for (const auto& l : lists) {
    const std::string list = t.Write(l.Name, l.Text);
    const int64_t good = int64_t(l.Text.size() - l.Text.find(nul) - nul.size() > a.size());
    for (bool direct : {false, true}) {
      TFileListViewCore L;
      ASSERT_TRUE(L.ImportFileList(list, direct, true)) << l.Name;
      EXPECT_EQ(L.LastImportReport.NamesInvalid, 1) << l.Name << direct;
      EXPECT_EQ(L.ItemCount(), good) << l.Name << direct;
      for (const auto& e : L.FileItems) EXPECT_EQ(e.FileName.find('\0'), std::string::npos) << l.Name;
    }
  }
}

// Web pages with the named references of HTML 4: a page whose names Python writes with
// them (html.entities' table) gives every name, as Python's html module reads the page.
TEST(FileListImport, WebPagesWithNamedReferences) {
  TempFolder t;
  REQUIRE_JUDGE("python3:html.entities");
  const std::string py = t.Write("w.py", R"PY(
import html, html.entities, os, sys
folder = sys.argv[1]
names = {'\u00fcber \u00e9t\u00e9.txt', 'no\u00a0break.txt', 'r&d \u00ab1\u00bb \u20ac.txt'}
# Every character of the table in some name, some at a time.
chars = [chr(c) for c in sorted(html.entities.codepoint2name) if c > 127]
for i in range(0, len(chars), 24):
    names.add('set%d %s.txt' % (i, ''.join(chars[i:i + 24])))
os.makedirs(folder + '/n', exist_ok=True)
cells = []
for n in sorted(names):
    open(os.path.join(folder, 'n', n), 'w').close()
    path = os.path.join(folder, 'n', n)
    ref = ''.join('&%s;' % html.entities.codepoint2name[ord(c)] if ord(c) in html.entities.codepoint2name else c
                  for c in path)
    assert html.unescape(ref) == path or '\u2329' in path or '\u232a' in path
    cells.append('<tr><td>%s</td></tr>' % ref)
open(folder + '/page.html', 'w', encoding='ascii').write('<html><body><table>' + ''.join(cells) + '</table></body></html>')
print(len(names))
)PY");
  std::string out;
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(py) + " " + ShellQuote(t.Path()), &out), 0);
  TFileListViewCore L;
  ASSERT_TRUE(L.ImportFileList(t.Path("page.html"), false, true));
  EXPECT_EQ(L.LastImportReport.NamesMissing, 0);
  EXPECT_EQ(L.ItemCount(), std::stoi(out));
  std::string page;
  ASSERT_TRUE(ReadWholeFile(t.Path("page.html"), page));
  EXPECT_NE(page.find("&nbsp;"), std::string::npos);
  EXPECT_NE(page.find("&uuml;"), std::string::npos);
}

// A table the reader cannot read is a failed import with the reason, not an empty success.
TEST(FileListImport, TablesThatCannotBeReadFailWithTheirReason) {
  TempFolder t;
  const std::string a = t.Write("a.txt", "a");
  TDocXLSXMinimal xlsx;
  xlsx.SetData({{a}, {a}});
  ASSERT_TRUE(xlsx.SaveToFile(t.Path("ok.xlsx")));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(t.Path("ok.xlsx"), bytes));
  const std::string cut = t.Write("cut.xlsx", bytes.substr(0, bytes.size() / 2));
  const std::string text = t.Write("text.ods", "no archive at all");
  const std::string empty = t.Write("empty.ods", "");
  for (const std::string& f : {cut, text, empty}) {
    TFileListViewCore L;
    EXPECT_FALSE(L.ImportFileList(f, false, true)) << f;
    ASSERT_EQ(L.LastImportReport.ListsFailed.size(), 1u) << f;
    EXPECT_EQ(L.LastImportReport.ListsFailed[0].FileName, f);
    EXPECT_FALSE(L.LastImportReport.ListsFailed[0].Reason.empty()) << f;
    // The names after a failed list are not imported, as after a missing one.
    TFileListViewCore M;
    EXPECT_FALSE(M.ImportFileNames({f, t.Path("ok.xlsx")}, false, true)) << f;
    EXPECT_EQ(M.ItemCount(), 0) << f;
  }
  TFileListViewCore L;
  EXPECT_TRUE(L.ImportFileList(t.Path("ok.xlsx"), false, true));
  EXPECT_TRUE(L.LastImportReport.ListsFailed.empty());
  EXPECT_EQ(L.ItemCount(), 2);
}

namespace {

// A list file of every import format naming Count files that do not exist (so every name
// is one step of the progress window, and nothing is added).
std::string LargeList(TempFolder& T, const std::string& Ext, int Count, int64_t& NameBytes) {
  TStrArray2D table;
  std::string m3u = "#EXTM3U\n", emp, html = "<html><body><table>\n";
  NameBytes = 0;
  for (int i = 0; i < Count; ++i) {
    const std::string n = "/nonexistent-lexavo-import/some/longer/folder/of/songs/song-" + std::to_string(i) + ".mp3";
    NameBytes += int64_t(n.size());
    table.push_back({n, std::to_string(i)});
    m3u += "#EXTINF:61,Band - Song\n" + n + "\n";
    emp += "a|t|1:00|al|1|2000|g|" + n + "\n";
    html += "<tr><td>" + n + "</td><td>" + std::to_string(i) + "</td></tr>\n";
  }
  const std::string f = T.Path("large." + Ext);
  if (Ext == "ods" || Ext == "xlsx") {
    TDocODSMinimal ods;
    TDocXLSXMinimal xlsx;
    ods.SetData(table);
    xlsx.SetData(table);
    if (!(Ext == "ods" ? ods.SaveToFile(f) : xlsx.SaveToFile(f))) return "";
  } else if (Ext == "csv" || Ext == "tsv" || Ext == "dif") {
    TDocCSV csv;
    if (Ext == "tsv") csv.SeparatorFields().Write().SetFromChar("\t");
    csv.AddTable(table);
    if (!(Ext == "dif" ? csv.SaveAsDIF(f) : csv.SaveToFile(f))) return "";
  } else {
    T.Write("large." + Ext, Ext == "html" ? html + "</table></body></html>\n" : Ext == "emp" ? emp : m3u);
  }
  return f;
}

}  // namespace

// Every import format reads its file piece by piece on its own thread, handing the names
// over as it finds them: a Cancel stops the reading at once (the cancelled import reads a
// small part of the file), and the import holds no table of the
// file (the memory it takes grows far less than the names it reads).
TEST(FileListImport, LargeFilesOfEveryFormatCancelSoonAndAreNotHeldWhole) {
  TempFolder t;
  const int count = 150000;
  for (const char* ext : {"csv", "tsv", "ods", "xlsx", "dif", "html", "m3u", "emp"}) {
    int64_t nameBytes = 0;
    const std::string f = LargeList(t, ext, count, nameBytes);
    ASSERT_FALSE(f.empty()) << ext;
    for (bool direct : {false, true}) {
      if (direct && std::string(ext) != "m3u" && std::string(ext) != "emp") continue;
      double whole = 0;
      {
        ProgressList L;
        const double t0 = CpuSeconds(TCpuClock::Process);
        ASSERT_TRUE(L.ImportFileNames({f}, direct, false)) << ext;
        whole = CpuSeconds(TCpuClock::Process) - t0;
        EXPECT_EQ(L.Steps, count) << ext;
        EXPECT_EQ(direct ? L.ItemCount() : L.LastImportReport.NamesMissing, count) << ext;
      }
      ProgressList C;
      C.CancelAfter = 100;
      const long long read0 = ProcessBytesRead();
      C.ImportFileNames({f}, direct, false);
      const long long read = ProcessBytesRead() - read0;
      EXPECT_TRUE(C.LastImportReport.Canceled) << ext;
      // What the cancelled import read of the file: a few pieces, not the file. Bytes read
      // are a count no load changes (its CPU time is some milliseconds, but a busy machine
      // can add as many again to any thread).
      ASSERT_GE(read0, 0) << "the system does not count the bytes read";
      EXPECT_LT(double(read), 0.25 * double(fs::file_size(f)))
          << ext << (direct ? " entered directly" : "") << ": whole import " << whole << " s of CPU";
    }
    // The whole import in a child of its own: what it takes beyond the entries it makes.
    const TChildCost cost = ChildCost(
        [&] {
          TFileListViewCore L;
          L.ImportFileNames({f}, false, false);
          if (L.LastImportReport.NamesMissing != count) std::abort();
        },
        60);
    ASSERT_TRUE(cost.Finished) << ext;
    if (!kAddressSanitizer) {
      EXPECT_LT(cost.GrewBytes, double(nameBytes) + 4e6) << ext << ": names of " << nameBytes << " bytes";
    }
  }
}

// A web page with a megabyte of "&" in one cell is read in time that grows with its length,
// as a page of a megabyte of references is; so is a page of a megabyte of "&" in cells as
// long as the texts the reader looks at whole.
TEST(FileListImport, WebPageWithAMegabyteOfAmpersandsReadsInLinearTime) {
  TempFolder t;
  const std::string amps = t.Write("amps.html", "<table><tr><td>" + std::string(1 << 20, '&') + "</td></tr></table>");
  std::string refs;
  while (refs.size() < (1u << 20)) refs += "&amp;";
  const std::string ref = t.Write("refs.html", "<table><tr><td>" + refs + "</td></tr></table>");
  const size_t cell = TFileListHTMLNameReader::MaxNameText - 64;
  std::string ampCells = "<table>", refCells = "<table>";
  for (size_t n = 0; n < (size_t(1) << 20) / cell; ++n) {
    ampCells += "<tr><td>" + std::string(cell, '&') + "</td></tr>";
    refCells += "<tr><td>" + refs.substr(0, cell / 5 * 5) + "</td></tr>";
  }
  const std::string ampsInCells = t.Write("ampcells.html", ampCells + "</table>");
  const std::string refInCells = t.Write("refcells.html", refCells + "</table>");
  auto import = [&](const std::string& File) {
    for (int i = 0; i < 3; ++i) {
      TFileListViewCore L;
      L.ImportFileList(File, false, true);
    }
  };
  const auto [cost, referenceCpu] = ChildCostBesideReference(
      [&] {
        import(amps);
        import(ampsInCells);
      },
      20,
      [&] {
        import(ref);
        import(refInCells);
      },
      TCpuClock::Process);
  ASSERT_TRUE(cost.Finished) << "took more than 20 s of CPU";
  EXPECT_LT(cost.CpuSeconds, 10 * referenceCpu + 0.1) << "reference " << referenceCpu;
}

// ---------------------------------------------------------------------------
// Lists that name folders (a table's folder column names the folder of each file on every
// row), lists in UTF-16 without a byte-order mark, lists that name nothing
// ---------------------------------------------------------------------------

namespace {

// Folders of files: Folders folders "dNNN" below Root, each with Files files "fNNN.txt".
TStrArray MakeFolders(const TempFolder& T, int Folders, int FilesEach, std::string Root = "tree") {
  TStrArray files;
  for (int d = 0; d < Folders; ++d)
    for (int f = 0; f < FilesEach; ++f)
      files.push_back(T.Write(Root + "/d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt", "x"));
  return files;
}

std::string FolderOf(const std::string& Path) { return Path.substr(0, Path.rfind('/')); }
std::string NameOf(const std::string& Path) { return Path.substr(Path.rfind('/') + 1); }

// A table as a file list exports it with its folder column: a header, then per file its
// name, its folder, its full name and Filler.
TStrArray2D ListTable(const TStrArray& Files, const std::string& Filler = "") {
  TStrArray2D table = {{"Name", "Folder", "Path", "Note"}};
  for (const std::string& f : Files) table.push_back({NameOf(f), FolderOf(f), f, Filler});
  return table;
}

bool SaveTable(const TStrArray2D& Table, const std::string& File) {
  const std::string ext = File.substr(File.rfind('.') + 1);
  if (ext == "ods") {
    TDocODSMinimal ods;
    ods.SetData(Table);
    return ods.SaveToFile(File);
  }
  if (ext == "xlsx") {
    TDocXLSXMinimal xlsx;
    xlsx.SetData(Table);
    return xlsx.SaveToFile(File);
  }
  TDocCSV csv;
  if (ext == "tsv") csv.SeparatorFields().Write().SetFromChar("\t");
  csv.AddTable(Table);
  return csv.SaveToFile(File);
}

}  // namespace

// A table that names each file's folder on every row (the folder column) and the folder of
// those folders: every folder is searched once and every file comes into the list once, as
// the table's own full names say, in every table format; with folder entries on, each
// folder entry once too. A name the table gives twice still comes twice (as in every list),
// and the list's own entries from before the import stay as they are.
TEST(FileListImportFolders, FolderCellsAddEachFileOnce) {
  TempFolder t;
  const TStrArray files = MakeFolders(t, 2, 2);  // tree/d0/f0.txt ... tree/d1/f1.txt
  const std::string root = t.Path("tree");
  // Rows of a list that also held the folders: their folder column names the root.
  TStrArray2D table = ListTable(files);
  table.push_back({"d0", root, root + "/d0", ""});
  table.push_back({"d1", root, root + "/d1", ""});
  for (const char* ext : {"csv", "tsv", "ods", "xlsx"}) {
    SCOPED_TRACE(ext);
    const std::string list = t.Path(std::string("list.") + ext);
    ASSERT_TRUE(SaveTable(table, list));
    {
      ProgressList L;
      ASSERT_TRUE(L.ImportFileList(list, false, true));
      EXPECT_EQ(Sorted(Files(L)), Sorted(files));
      EXPECT_FALSE(L.LastImportReport.Canceled);
    }
    {
      TFileListViewCore L;
      L.AddFolders = true;
      ASSERT_TRUE(L.ImportFileList(list, false, true));
      TStrArray want = files;
      for (const char* f : {"", "/d0", "/d1"}) want.push_back(root + f);
      EXPECT_EQ(Sorted(Files(L)), Sorted(want));
    }
    {
      // Entries from before stay; the import adds each file once beside them.
      TFileListViewCore L;
      L.AddFile(files[0], false);
      ASSERT_TRUE(L.ImportFileList(list, false, true));
      TStrArray want = files;
      want.push_back(files[0]);
      EXPECT_EQ(Sorted(Files(L)), Sorted(want));
    }
  }
  // A table that names a file twice and then its folder: the file twice (the table says
  // so), the folder's other file once.
  const std::string twice = t.Write("twice.csv", files[0] + "\n" + files[0] + "\n" + FolderOf(files[0]) + "\n");
  TFileListViewCore P;
  ASSERT_TRUE(P.ImportFileList(twice, false, true));
  EXPECT_EQ(Files(P), (TStrArray{files[0], files[0], files[1]}));
  // The next import is a command of its own: it searches the folders again.
  const std::string again = t.Write("again.csv", FolderOf(files[0]) + "\n");
  ASSERT_TRUE(P.ImportFileList(again, false, true));
  EXPECT_EQ(Sorted(Files(P)), Sorted({files[0], files[0], files[1], files[0], files[1]}));

  // A table that pandas wrote, judged by pandas: the list holds each full name of its Path
  // column once, and nothing else.
  REQUIRE_JUDGE("python3:pandas");
  const std::string py = t.Write("w.py", R"PY(
import sys, os, pandas
root = sys.argv[2]
rows = []
for d in sorted(os.listdir(root)):
    for f in sorted(os.listdir(os.path.join(root, d))):
        rows.append({"Name": f, "Folder": os.path.join(root, d), "Path": os.path.join(root, d, f)})
pandas.DataFrame(rows).to_csv(sys.argv[1], index=False)
print("\n".join(sorted(pandas.read_csv(sys.argv[1])["Path"])))
)PY");
  const std::string csv = t.Path("pandas.csv");
  std::string out;
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(py) + " " + ShellQuote(csv) + " " + ShellQuote(root), &out), 0);
  TStrArray judged;
  Explode(judged, "\n", TrimStr(out));
  ProgressList L;
  ASSERT_TRUE(L.ImportFileList(csv, false, true));
  EXPECT_EQ(Sorted(Files(L)), judged);
  EXPECT_EQ(judged, Sorted(files));
}

// A Cancel in the import's window while it searches a folder a list names ends the whole
// import: no entry comes after it, the lists are not read on (the bytes read after the
// Cancel are a small part of the table), the next list of the command is not imported, and
// the import's window ("Import File List") stays the one window.
TEST(FileListImportFolders, CancelDuringAFolderSearchEndsTheImport) {
  TempFolder t;
  // Rows enough that what the reader may have read ahead when the Cancel comes (the
  // batches of names that wait for the list, a piece of the file or of the table's
  // packed part) is a small part of the table whenever the Cancel comes: with 1,800 rows
  // a reader that had fallen behind on a busy machine read on for 26% of the table.
  const TStrArray files = MakeFolders(t, 100, 60);
  const std::string filler(500, 'n');
  for (const char* ext : {"csv", "ods", "xlsx"}) {
    SCOPED_TRACE(ext);
    const std::string list = t.Path(std::string("big.") + ext);
    ASSERT_TRUE(SaveTable(ListTable(files, filler), list));
    {
      ProgressList L;
      ASSERT_TRUE(L.ImportFileNames({list}, false, true));
      EXPECT_EQ(L.ItemCount(), int32_t(files.size()));
      EXPECT_EQ(L.Windows, 1);
    }
    // Cancelled within the first folder's search, and within a later one.
    for (const int64_t at : {10, 700}) {
      ProgressList C;
      C.CancelAfter = at;
      C.ImportFileNames({list, list}, false, true);
      const long long read = ProcessBytesRead() - C.ReadAtCancel;
      ASSERT_GE(C.ItemsAtCancel, 0) << "never cancelled";
      EXPECT_TRUE(C.LastImportReport.Canceled);
      EXPECT_LE(C.ItemCount(), C.ItemsAtCancel + 1) << "entries added after the Cancel";
      EXPECT_LE(C.Steps, C.CancelAfter + 1) << "steps after the Cancel";
      EXPECT_EQ(C.Windows, 1);
      EXPECT_EQ(C.Captions, (TStrArray{"Import File List"}));
      ASSERT_GE(C.ReadAtCancel, 0) << "the system does not count the bytes read";
      EXPECT_LT(double(read), 0.25 * double(fs::file_size(list))) << "bytes read after the Cancel";
    }
  }
}

// The import of a table whose rows name 40 folders of 50 files each (with the folder
// column) takes about the memory that a search of the same folders takes for the same
// entries, and about its CPU time: each folder is searched once, each file added once.
TEST(FileListImportFolders, FolderCellsTakeTheMemoryOfTheFolderSearch) {
  TempFolder t;
  const TStrArray files = MakeFolders(t, 40, 50);
  const std::string list = t.Path("list.csv");
  ASSERT_TRUE(SaveTable(ListTable(files), list));
  const TChildCost search = ChildCost(
      [&] {
        TFileListViewCore L;
        L.AddFolder(t.Path("tree"), true, true);
        if (L.ItemCount() != int32_t(files.size())) std::abort();
      },
      60);
  const TChildCost import = ChildCost(
      [&] {
        TFileListViewCore L;
        L.ImportFileNames({list}, false, true);
        if (L.ItemCount() != int32_t(files.size())) std::abort();
      },
      60);
  ASSERT_TRUE(search.Finished);
  ASSERT_TRUE(import.Finished) << "the import did not end well (more entries, or more than 60 s of CPU)";
  if (!kAddressSanitizer) {
    EXPECT_LT(import.GrewBytes, search.GrewBytes * 1.5 + 4e6)
        << "import " << import.GrewBytes << " bytes, folder search " << search.GrewBytes;
  }
  EXPECT_LT(import.CpuSeconds, 10 * search.CpuSeconds + 1.0)
      << "import " << import.CpuSeconds << " s, folder search " << search.CpuSeconds << " s";
}

// Lists in UTF-16 without a byte-order mark, as Python's codecs "utf-16-le" and "utf-16-be"
// write them and as our CSV writer writes them: names with CJK characters (U+4E00 has a zero
// low byte), U+0100, U+3000 and emoji are read and every file is added; our own CSV reads
// back cell for cell. A list that is not empty but names no file says so.
TEST(FileListImport, BomLessUtf16ListsAndListsThatNameNothing) {
  TempFolder t;
  const TStrArray files = {t.Write("\xE4\xB8\x80\xE8\xA6\xA7/\xE5\xA0\xB1\xE5\x91\x8A.txt", "a"),  // 一覧/報告.txt
                           t.Write("\xC4\x80 \xC4\x81/\xE3\x80\x80x.txt", "b"),                    // Ā ā/　x.txt
                           t.Write("\xF0\x9F\x98\x80 \xF0\x9F\x8C\x80/\xE4\xB8\x80.txt", "c")};   // 😀 🌀/一.txt
  std::string text;
  for (const std::string& f : files) text += f + "\r\n";
  // Our own CSV writer, UTF-16 of both byte orders, no byte-order mark.
  const TStrArray2D table = {{"Name", "Path"}, {"one", files[0]}, {"two", files[1]}, {"three", files[2]}};
  for (const TEncodingID enc : {encUTF16LE, encUTF16BE}) {
    SCOPED_TRACE(enc);
    TDocCSV csv;
    csv.Encoding = int32_t(enc);
    csv.WriteBOM = false;
    csv.AddTable(table);
    const std::string f = t.Path("own.csv");
    ASSERT_TRUE(csv.SaveToFile(f));
    ASSERT_EQ(DetectEncoding(f, true, 0), enc);
    TDocCSV back;
    ASSERT_TRUE(back.LoadFromFile(f));
    EXPECT_EQ(back.Data, table);
    TFileListViewCore L;
    ASSERT_TRUE(L.ImportFileList(f, false, true));
    EXPECT_EQ(Files(L), files);
    EXPECT_TRUE(L.LastImportReport.ListsWithoutNames.empty());
  }

  // Not empty, but no name in it: said so. An empty list is no such case.
  const std::string numbers = t.Write("numbers.csv", "a;b\n1;2\n");
  const std::string blank = t.Write("blank.txt", "\n  \n");
  const std::string empty = t.Write("empty.txt", "");
  TFileListViewCore N;
  ASSERT_TRUE(N.ImportFileNames({numbers, blank, empty}, false, true));
  EXPECT_EQ(N.ItemCount(), 0);
  EXPECT_EQ(N.LastImportReport.ListsWithoutNames, (TStrArray{numbers, blank}));

  REQUIRE_JUDGE("python3");
  std::string csvText = "Name;Path\r\n";
  for (const std::string& f : files) csvText += "n;" + f + "\r\n";
  const std::string names = t.Write("names.txt", text), rows = t.Write("rows.txt", csvText);
  const std::string py = t.Write("w.py",
                                 "import sys\n"
                                 "t = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
                                 "open(sys.argv[2], 'wb').write(t.encode(sys.argv[3]))\n");
  for (const char* codec : {"utf-16-le", "utf-16-be"}) {
    for (const char* name : {"list.txt", "list.m3u", "list.csv"}) {
      SCOPED_TRACE(std::string(codec) + " " + name);
      const std::string f = t.Path(name);
      const std::string& in = std::string(name) == "list.csv" ? rows : names;
      ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(py) + " " + ShellQuote(in) + " " + ShellQuote(f) + " " + codec),
                0);
      TFileListViewCore L;
      ASSERT_TRUE(L.ImportFileList(f, false, true));
      EXPECT_EQ(Files(L), files);
      EXPECT_EQ(L.LastImportReport.NamesMissing, 0);
      EXPECT_EQ(L.LastImportReport.NamesInvalid, 0);
      EXPECT_TRUE(L.LastImportReport.ListsWithoutNames.empty());
    }
  }
}
