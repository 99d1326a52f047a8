// The file list in a real X server (Xvfb): a real folder is added with the audio, video,
// text, document and checksum readers running in threads, and the cells the window shows
// are judged by md5sum, sha256sum, wc and the fixtures' manifests. The outer test starts
// this test binary again under xvfb-run; the inner test does the work there and keeps a
// screenshot of the window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "CpuBudget.h"
#include "FileListTestFolder.h"
#include "FileListView.h"
#include "FileListViewSpr.h"
#include "HeaderInk.h"
#include "SprResGlobal.h"
#include "Patience.h"
#include "RunCommand.h"
#include "Judges.h"

namespace fs = std::filesystem;

namespace {

const char* const InnerVar = "LEXAVO_XVFB_FILELIST";

std::string SelfExe() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string Quoted(const std::string& S) {
  std::string r = "'";
  for (char c : S) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// The first word of a command's output ("<sum>  <file>", "<count> <file>").
std::string FirstWord(const std::string& Cmd) {
  std::istringstream in(CommandOutput(Cmd));
  std::string w;
  in >> w;
  return w;
}

// One value of a fixture manifest (file, tool, key, value per line, tab-separated).
std::string ManifestValue(const std::string& Manifest, const std::string& File, const std::string& Tool,
                          const std::string& Key) {
  std::ifstream in(Manifest);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string f, t, k, v;
    if (std::getline(row, f, '\t') && std::getline(row, t, '\t') && std::getline(row, k, '\t') &&
        std::getline(row, v) && f == File && t == Tool && k == Key)
      return v;
  }
  return std::string();
}

std::string Upper(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return S;
}

std::string DigitsOnly(const std::string& S) {
  std::string r;
  for (char c : S)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// Shows W and waits (up to 10 s) until the X server exposes its window.
bool ShowExposed(QWidget& W) {
  W.show();
  QElapsedTimer t;
  t.start();
  while (!(W.windowHandle() && W.windowHandle()->isExposed()) && t.elapsed() < kPatienceMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return W.windowHandle() && W.windowHandle()->isExposed();
}

}  // namespace

TEST(FileListRealXServer, InnerFolderWithAllReadersShowsJudgedCells) {
  if (!std::getenv(InnerVar)) GTEST_SKIP() << "runs only inside the xvfb test";
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
  const char* shot = std::getenv("LEXAVO_XVFB_SHOTS");

  // The folder: generated texts, media and PDF fixtures, a nested folder, a link back to
  // its parent (a loop) and a FIFO with a text extension.
  TFileListTempFolder dir;
  std::vector<std::string> texts;
  texts.push_back(dir.Write("texts/empty.txt", ""));
  texts.push_back(dir.Write("texts/no_final_break.txt", "alpha\nbeta\ngamma"));
  texts.push_back(dir.Write("texts/crlf.txt", "one\r\ntwo\r\nthree\r\n"));
  {
    std::string many;
    for (int i = 0; i < 4321; ++i) many += "line " + std::to_string(i) + " \xC3\xA4\xC3\xB6\n";
    texts.push_back(dir.Write("texts/many_lines.txt", many));
  }
  texts.push_back(dir.Write("nested/deeper/deep.txt", "a\nb\n"));
  const std::string fixtures = LEXAVO_FIXTURES "/fileinfo/";
  const std::vector<std::string> audio = {"mono.flac", "cbr128_id3v23.mp3", "sox_stereo8.wav"};
  const std::vector<std::string> video = {"clip.mp4"};
  const std::vector<std::string> pdfs = {"classic.pdf", "libreoffice.pdf", "qpdf_linearized.pdf"};
  fs::create_directories(dir.Path("media"));
  fs::create_directories(dir.Path("nested/docs"));
  for (const auto& n : audio) fs::copy_file(fixtures + "audio/" + n, dir.Path("media/" + n));
  for (const auto& n : video) fs::copy_file(fixtures + "audio/" + n, dir.Path("media/" + n));
  for (const auto& n : pdfs) fs::copy_file(fixtures + "documents/" + n, dir.Path("nested/docs/" + n));
  fs::create_directory_symlink("..", dir.Path("nested/deeper/loop"));
  ASSERT_EQ(::mkfifo(dir.Path("pipe.txt").c_str(), 0600), 0);

  TFileListView list;
  list.setWindowTitle("Lexavo file list under Xvfb");
  list.resize(1400, 560);
  list.SetVisibleColumns({flvColName, flvColSize, flvColTextLineCount, flvColAudioDuration, flvColVideoDuration,
                          flvColDocumentPageCount, flvColCheckSumMD5, flvColCheckSumSHA2_256, flvColPath});
  enum { cName, cSize, cLines, cAudio, cVideo, cPages, cMD5, cSHA256, cPath };
  list.FileSizeType = sizeTypeByte;
  list.ExportFormat.AudioDurationFormat = "v";  // milliseconds
  list.ExportFormat.VideoDurationFormat = "v";
  list.UseThreads = true;
  list.ReadOutAudioInfo = list.ReadOutVideoInfo = list.ReadOutTextInfo = true;
  list.ReadOutDocumentInfo = list.ReadOutCheckSums = true;
  bool done = false;
  list.OnReadingOutDone = [&](TFileListViewCore*) { done = true; };
  ASSERT_TRUE(ShowExposed(list)) << "the window was never shown";

  list.AddFolder(dir.Path(), true, true);
  QElapsedTimer t;
  t.start();
  while (!done && t.elapsed() < kPatienceMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(done) << "the readers did not finish";
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  if (shot) {
    EXPECT_TRUE(list.grab().save(QString::fromStdString(shot), "PNG")) << shot;
  }

  // The shown cells by full file name.
  const QAbstractItemModel* m = list.model();
  ASSERT_EQ(m->columnCount(), 9);
  std::map<std::string, std::vector<std::string>> rows;
  for (int r = 0; r < m->rowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < m->columnCount(); ++c)
      cells.push_back(m->index(r, c).data(Qt::DisplayRole).toString().toStdString());
    EXPECT_TRUE(rows.emplace(cells[cPath], cells).second) << "listed twice: " << cells[cPath];
  }
  // The loop is not followed: nothing is listed through it.
  for (const auto& [path, cells] : rows) {
    EXPECT_EQ(path.find("/loop/"), std::string::npos) << path;
  }

  std::vector<std::string> all = texts;
  for (const auto& n : audio) all.push_back(dir.Path("media/" + n));
  for (const auto& n : video) all.push_back(dir.Path("media/" + n));
  for (const auto& n : pdfs) all.push_back(dir.Path("nested/docs/" + n));
  for (const std::string& f : all) {
    SCOPED_TRACE(f);
    auto it = rows.find(f);
    ASSERT_NE(it, rows.end()) << "not listed";
    const auto& cells = it->second;
    EXPECT_EQ(cells[cName], fs::path(f).filename().string());
    // The list shows digests in upper-case hexadecimal.
    EXPECT_EQ(cells[cMD5], Upper(FirstWord("md5sum " + Quoted(f))));
    EXPECT_EQ(cells[cSHA256], Upper(FirstWord("sha256sum " + Quoted(f))));
    EXPECT_EQ(DigitsOnly(cells[cSize]), FirstWord("wc -c < " + Quoted(f)));
  }
  // Lines counts every line, the last one too: one more than wc's line breaks, 0 when empty.
  for (const std::string& f : texts) {
    SCOPED_TRACE(f);
    const int breaks = std::atoi(FirstWord("wc -l < " + Quoted(f)).c_str());
    EXPECT_EQ(rows[f][cLines], std::to_string(fs::file_size(f) == 0 ? 0 : breaks + 1));
  }
  auto expectMs = [](const std::string& Cell, const std::string& Seconds) {
    ASSERT_FALSE(Seconds.empty());
    ASSERT_FALSE(DigitsOnly(Cell).empty()) << "cell '" << Cell << "'";
    EXPECT_NEAR(std::atof(Cell.c_str()), std::atof(Seconds.c_str()) * 1000.0, 30.0) << "cell '" << Cell << "'";
  };
  for (const auto& n : audio) {
    SCOPED_TRACE(n);
    expectMs(rows[dir.Path("media/" + n)][cAudio],
             ManifestValue(fixtures + "audio/manifest.tsv", n, "mediainfo", "duration"));
  }
  for (const auto& n : video) {
    SCOPED_TRACE(n);
    expectMs(rows[dir.Path("media/" + n)][cVideo],
             ManifestValue(fixtures + "audio/manifest.tsv", n, "ffprobe", "duration"));
  }
  for (const auto& n : pdfs) {
    SCOPED_TRACE(n);
    const std::string pages = ManifestValue(fixtures + "documents/manifest.tsv", n, "pdfinfo", "Pages");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(rows[dir.Path("nested/docs/" + n)][cPages], pages);
  }
  // The FIFO, when listed, is never read as if it had contents.
  if (rows.count(dir.Path("pipe.txt"))) {
    const auto& p = rows[dir.Path("pipe.txt")];
    EXPECT_NE(p[cMD5].size(), 32u) << p[cMD5];
    EXPECT_NE(p[cSHA256].size(), 64u) << p[cSHA256];
  }
}

namespace {

// Runs the inner test Inner of this binary under xvfb-run, with Shots (a file or a folder
// for its screenshots) handed over, and expects it to pass.
void RunInnerUnderXvfb(const std::string& Inner, const fs::path& Shots) {
  const std::string cmd = "env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb " + std::string(InnerVar) +
                          "=1 LEXAVO_XVFB_SHOTS=" + Quoted(Shots.string()) +
                          " xvfb-run -a -s '-screen 0 1600x900x24' " + Quoted(SelfExe()) +
                          " --gtest_filter=FileListRealXServer." + Inner + " 2>&1";
  // A budget of CPU time for each of its processes, not of time on the clock.
  const TChildRun run = RunWithCpuBudget(cmd, 150);
  EXPECT_TRUE(run.Exited(0)) << run.Describe() << "\n" << run.Output;
  EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << run.Output;
}

}  // namespace

TEST(FileListRealXServer, FolderWithAllReadersUnderXvfb) {
  if (std::getenv(InnerVar)) GTEST_SKIP() << "inner run";
  REQUIRE_JUDGE("xvfb-run");
  REQUIRE_JUDGE("sha256sum");
  const fs::path shots = fs::current_path() / "xvfb_screenshots";
  fs::create_directories(shots);
  const fs::path shot = shots / "filelist_readers.png";
  fs::remove(shot);
  RunInnerUnderXvfb("InnerFolderWithAllReadersShowsJudgedCells", shot);
  EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 0) << "no screenshot at " << shot;
}

// A narrow right-aligned column in a real X server, in English and German: its caption
// keeps its start ("Number o...", "Anzahl..."), judged on the painted header; screenshots
// of the window are kept for the eye.
TEST(FileListRealXServer, InnerNarrowHeaderKeepsItsStart) {
  if (!std::getenv(InnerVar)) GTEST_SKIP() << "runs only inside the xvfb test";
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
  const char* shots = std::getenv("LEXAVO_XVFB_SHOTS");
  for (int32_t lang : {0, 1}) {
    LoadLanguageStrings(lang);
    TFileListViewSpr list;
    list.SetLanguage();
    list.setWindowTitle(lang == 0 ? "Narrow header (English)" : "Narrow header (German)");
    list.resize(640, 200);
    list.SetVisibleColumns({flvColName, flvColDocumentPageCount, flvColSize, flvColPath});
    TFileListViewItem e;
    e.Name = "report.pdf";
    e.FileName = "/data/report.pdf";
    e.Size = 123456;
    list.FileItems.push_back(e);
    list.RefreshList();
    ASSERT_TRUE(ShowExposed(list)) << "the window was never shown";
    QHeaderView* h = list.horizontalHeader();
    const QString caption = list.model()->headerData(1, Qt::Horizontal).toString();
    SCOPED_TRACE(caption.toStdString());
    EXPECT_EQ(header_ink::CaptionStartFault(h, 1, 60, 300, 18), "");
    h->resizeSection(1, 60);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    if (shots) {
      const std::string shot = std::string(shots) + (lang == 0 ? "/filelist_header_narrow_en.png"
                                                               : "/filelist_header_narrow_de.png");
      EXPECT_TRUE(list.grab().save(QString::fromStdString(shot), "PNG")) << shot;
    }
  }
  LoadLanguageStrings(0);
}

TEST(FileListRealXServer, NarrowHeaderUnderXvfb) {
  if (std::getenv(InnerVar)) GTEST_SKIP() << "inner run";
  REQUIRE_JUDGE("xvfb-run");
  const fs::path shots = fs::current_path() / "xvfb_screenshots";
  fs::create_directories(shots);
  for (const char* n : {"filelist_header_narrow_en.png", "filelist_header_narrow_de.png"}) fs::remove(shots / n);
  RunInnerUnderXvfb("InnerNarrowHeaderKeepsItsStart", shots);
  for (const char* n : {"filelist_header_narrow_en.png", "filelist_header_narrow_de.png"})
    EXPECT_TRUE(fs::exists(shots / n) && fs::file_size(shots / n) > 0) << "no screenshot " << n;
}
