// How the file list import reads its lists: lists in UTF-16 read in pieces as their UTF-8
// twins are (the same entries, about the same memory), lines and table cells longer than any
// name counted as not valid without being held (reading goes on after them, in time that
// grows with the file), and a Cancel heard soon wherever it lands, measured as the CPU the
// import spends after the click and the entries it adds after it. Lists are written by
// Python, which also judges what they hold.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "CpuTime.h"
#include "FileListImportTestTools.h"
#include "FileListTestFolder.h"
#include "FileListViewCore.h"
#include "FileListViewImport.h"
#include "Judges.h"
#include "PlatformFiles.h"
#include "RunCommand.h"
#include "ZelTextFiles.h"

namespace fs = std::filesystem;

using namespace filelisttest;

namespace {

using TempFolder = TFileListTempFolder;

// Runs a Python script with arguments; its output, trimmed. Fails the test when it fails.
std::string RunPython(const TempFolder& T, const std::string& Script, const TStrArray& Args) {
  const std::string py = T.Write("script.py", Script);
  std::string cmd = PythonJudge() + " " + ShellQuote(py);
  for (const std::string& a : Args) cmd += " " + ShellQuote(a);
  std::string out;
  EXPECT_EQ(RunCommand(cmd, &out), 0) << out;
  return TrimStr(out);
}

TStrArray Lines(const std::string& Text) {
  TStrArray out;
  if (!Text.empty()) Explode(out, "\n", Text);
  return out;
}

// One linear pass over a file (read in pieces, its line breaks counted): the reference the
// import's CPU is weighed against.
void ReadOnce(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::string buf(size_t(256) << 10, '\0');
  volatile size_t breaks = 0;
  while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount() > 0) {
    const size_t n = size_t(in.gcount());
    for (size_t p = 0; (p = buf.find('\n', p)) < n; ++p) breaks = breaks + 1;
  }
}

}  // namespace

// Lists Python writes in UTF-8 and in UTF-16 (little endian without a byte-order mark, big
// endian with one), a plain list and a table, whose names are full of surrogate pairs (so that
// pieces end inside them): every encoding gives the entries Python reads in the list, and the
// UTF-16 list takes about the memory of its UTF-8 twin: it is not read or decoded whole.
TEST(FileListImportReading, Utf16ListsReadInPiecesAsTheirUtf8Twins) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  // Files whose names hold emoji and CJK (four bytes in UTF-16 and UTF-8 alike).
  TStrArray files;
  for (int i = 0; i < 40; ++i)
    files.push_back(t.Write("\xF0\x9F\x98\x80/\xE4\xB8\x80" + std::to_string(i) + "\xF0\x9F\x8C\x80.txt", "x"));
  std::string names;
  for (const std::string& f : files) names += f + "\n";
  const std::string namesFile = t.Write("names.txt", names);
  // Rows: a name on every tenth, a long cell of words and emoji that names nothing, a
  // number. The plain list holds the names between lines that name no file (no "/").
  const std::string out = RunPython(t, R"PY(
import csv, io, sys
folder, names = sys.argv[1], open(sys.argv[2], encoding='utf-8').read().split('\n')[:-1]
filler = 'word \U0001F600 ' * 60
rows = [[names[i // 10 % len(names)] if i % 10 == 0 else '-', filler, str(i)] for i in range(4000)]
buf = io.StringIO(newline='')
csv.writer(buf, delimiter=';', lineterminator='\r\n').writerows(rows)
texts = {'t': (buf.getvalue(), 'csv'), 'p': (''.join(r[0] + '\r\n' + filler + r[2] + '\r\n' for r in rows), 'txt')}
for kind, (text, ext) in texts.items():
    open(f'{folder}/{kind}8.{ext}', 'wb').write(text.encode('utf-8'))
    open(f'{folder}/{kind}16le.{ext}', 'wb').write(text.encode('utf-16-le'))
    open(f'{folder}/{kind}16bom.{ext}', 'wb').write(b'\xfe\xff' + text.encode('utf-16-be'))
# What the table names, as Python reads it back.
back = open(f'{folder}/t16le.csv', encoding='utf-16-le', newline='').read()
print('\n'.join(r[0] for r in csv.reader(io.StringIO(back, newline=''), delimiter=';') if r[0] != '-'))
)PY",
                                    {t.Path(), namesFile});
  const TStrArray judged = Lines(out);
  ASSERT_EQ(judged.size(), 400u);
  for (const char* kind : {"t", "p"}) {
    double utf8Grew = 0;
    for (const char* enc : {"8", "16le", "16bom"}) {
      const std::string list = t.Path(std::string(kind) + enc + (kind[0] == 't' ? ".csv" : ".txt"));
      SCOPED_TRACE(list + ", " + std::to_string(fs::file_size(list)) + " bytes");
      const TChildCost cost = ChildCost(
          [&] {
            TFileListViewCore L;
            L.ImportFileNames({list}, false, true);
            if (Files(L) != judged) std::abort();
          },
          20);
      ASSERT_TRUE(cost.Finished) << "more than 20 s of CPU, or other entries than Python reads";
      if (std::string(enc) == "8") utf8Grew = cost.GrewBytes;
      else
        EXPECT_LT(cost.GrewBytes, utf8Grew * 1.25 + 3e6)
            << "UTF-16 took " << cost.GrewBytes << " bytes, UTF-8 " << utf8Grew;
    }
  }
}

// A UTF-8 list of 60 files with Cyrillic names, one of which holds a Latin-1 byte (a Linux
// name need not be UTF-8), imports every name, that one byte for byte: such a list is
// UTF-8, not UTF-16, though it is not UTF-8 throughout.
TEST(FileListImportReading, Utf8ListWithOneLatin1ByteImportsEveryName) {
  TempFolder t;
  const std::string words[] = {"\xD0\xB4\xD0\xBE\xD0\xBC", "\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0",
                               "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82", "\xD0\xBB\xD0\xB5\xD1\x81"};
  TStrArray files;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "\xD0\xB0\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2/" + words[i % 4] + "_" + std::to_string(i) +
                             (i == 30 ? "_caf\xE9" : "") + ".txt";
    files.push_back(t.Write(name, "x"));
  }
  std::string list;
  for (const std::string& f : files) list += f + "\n";
  TFileListViewCore L;
  L.ImportFileNames({t.Write("list.txt", list)}, false, true);
  EXPECT_EQ(Files(L), files);
}

// A line or a table cell longer than any name (the longest path the system takes is
// PATH_MAX - 1 bytes) names no file: it is counted with the names that are not valid, it is
// not held whole (the memory the import takes stays small), reading goes on after it, and
// the time grows with the file. Each list: names, the long text, names, in every format that
// has lines or cells (in tables also first, or amid the first row, where the format is
// guessed from); the long text is a full name of 80 KiB followed by a hole of 16 MiB
// (zero bytes of a sparse file). Python's csv module judges the tables (in a twin whose hole
// is 256 KiB): the names are its cells that name a file, the long ones its cells longer than
// a path (a cell whose quote never closes runs to the end of the file).
TEST(FileListImportReading, OverlongLinesAndCellsAreCountedAndReadingGoesOn) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const std::string a = t.Write("a.txt", "a"), b = t.Write("b.txt", "b");
  const std::string emp = "x|t|1:00|al|1|2000|g|";
  struct TCase {
    const char* Name;
    std::string Before, After;  // the text before and after the long one
    TStrArray Entries;          // tables: as Python reads them
    int64_t Invalid;
  };
  const TCase cases[] = {
      {"plain.txt", a + "\n", "\n" + b + "\n", {a, b}, 1},
      {"first.txt", "", "\n" + a + "\n" + b, {a, b}, 1},
      {"nobreak.txt", "", "", {}, 1},
      {"crlf.txt", a + "\r\n", "\r\n" + b + "\r\n", {a, b}, 1},
      {"entry.m3u", "#EXTM3U\n" + a + "\n", "\n" + b + "\n", {a, b}, 1},
      {"directive.m3u", "#EXTM3U\n" + a + "\n#EXTINF:1,", "\n" + b + "\n", {a, b}, 0},
      {"list.emp", emp + a + "\n" + emp, "\n" + emp + b + "\n", {a, b}, 1},
      {"list.dif", "1,0\n\"" + a + "\"\n1,0\n\"", "\"\n1,0\n\"" + b + "\"\n", {a, b}, 1},
      {"page.html", "<td>" + a + "</td><td>", "</td><td>" + b + "</td>", {a, b}, 1},
      {"long.csv", a + ";1\n", ";2\n" + b + ";3\n", {}, 0},
      {"quoted.csv", a + ";1\n\"", "\n" + b + "\";2\n" + b + ";3\n", {}, 0},
      {"unclosed.csv", a + ";1\n\"", "\n" + b + ";3\n", {}, 0},
      {"long.tsv", a + "\t1\n", "\t2\n" + b + "\t3\n", {}, 0},
      // The long cell first, or amid the first row: the format is guessed from the rows
      // after it as well.
      {"first.csv", "", ";" + a + ";" + b + "\n", {}, 0},
      {"firstcrlf.csv", "", ";" + a + "\r\n" + b + ";2\r\n", {}, 0},
      {"firstquoted.csv", "\"", "\";" + a + "\n" + b + ";2\n", {}, 0},
      {"amid.csv", a + ";", ";" + b + "\n" + a + ";3\n", {}, 0},
      {"first.tsv", "", "\t" + a + "\t" + b + "\n", {}, 0},
  };
  const std::string head = "/" + std::string(80 << 10, 'n');
  auto write = [&](const TCase& C, const std::string& Name, off_t Hole) {
    const std::string f = t.Write(Name, C.Before + head);
    EXPECT_EQ(::truncate(f.c_str(), off_t(C.Before.size() + head.size()) + Hole), 0);
    std::ofstream(f, std::ios::binary | std::ios::app) << C.After;
    EXPECT_EQ(fs::file_size(f), C.Before.size() + head.size() + size_t(Hole) + C.After.size()) << Name;
    return f;
  };
  TStrArray tables;
  for (const TCase& c : cases) {
    write(c, c.Name, off_t(16) << 20);
    if (std::string(c.Name).find("sv") != std::string::npos)
      tables.push_back(write(c, std::string("twin.") + c.Name, off_t(256) << 10));
  }
  const TStrArray judged = Lines(RunPython(t, R"PY(
import csv, os, sys
csv.field_size_limit(sys.maxsize)
for f in sys.argv[1:]:
    rows = csv.reader(open(f, encoding='utf-8', newline=''), delimiter='\t' if f.endswith('.tsv') else ';')
    cells = [c for r in rows for c in r]
    names = [c for c in cells if len(c.encode()) < os.pathconf('/', 'PC_PATH_MAX') and os.path.isfile(c)]
    long = [c for c in cells if len(c.encode()) >= os.pathconf('/', 'PC_PATH_MAX') and c.strip().startswith('/')]
    print('\t'.join([str(len(long))] + names))
)PY",
                                           tables));
  ASSERT_EQ(judged.size(), tables.size());
  // The unclosed quote's cell swallows the last row: only the first name is there.
  EXPECT_EQ(judged[2], "1\t" + a);
  // One pass over a list of the same size (the files differ by a few bytes only).
  auto readPlain = [&] { ReadOnce(t.Path("plain.txt")); };
  auto readTable = [&] { ReadOnce(t.Path("long.csv")); };
  const double reference = std::max(ReferenceCpuSeconds(readPlain), ReferenceCpuSeconds(readTable));
  size_t table = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string list = t.Path(c.Name);
    TStrArray entries = c.Entries;
    int64_t invalid = c.Invalid;
    if (std::string(c.Name).find("sv") != std::string::npos) {
      Explode(entries, "\t", judged[table++]);
      invalid = std::stoll(entries[0]);
      entries.erase(entries.begin());
    }
    const TChildCost cost = ChildCost(
        [&] {
          TFileListViewCore L;
          L.ImportFileNames({list}, false, true);
          if (L.ItemCount() != int32_t(entries.size())) std::abort();
        },
        5);
    if (!cost.Finished) {
      ADD_FAILURE() << "more than 5 s of CPU, or other entries";
      continue;
    }
    EXPECT_LT(cost.GrewBytes, 8e6) << "the long text was held";
    // Time that grows faster than the file would take minutes here; the child's own start
    // (a fork of this process, a thread) costs some tens of milliseconds on a busy machine.
    EXPECT_LT(cost.CpuSeconds, 40 * reference + 0.3) << "one pass over the file takes " << reference << " s";
    for (const std::string& f : {list, t.Path(std::string("twin.") + c.Name)}) {
      if (!fs::exists(f)) continue;
      TFileListViewCore L;
      ASSERT_TRUE(L.ImportFileList(f, false, true)) << f;
      EXPECT_EQ(Files(L), entries) << f;
      EXPECT_EQ(L.LastImportReport.NamesInvalid, invalid) << f;
      EXPECT_EQ(L.LastImportReport.NamesMissing, 0) << f;
    }
  }
}

// The longest name a file can be given by (PATH_MAX - 1 bytes, as Python's os.stat finds)
// is imported; a name one byte longer names no file, even where a file of that name lies in
// its folder, and is counted as not valid, not as missing.
TEST(FileListImportReading, TheLongestPathIsTakenOneByteMoreIsNotValid) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  // Folders of 200-byte names down to a folder whose path leaves room for a name of 50.
  std::string folder = t.Path();
  while (folder.size() + 1 + 200 + 1 + 50 <= size_t(PATH_MAX) - 1) {
    folder += "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << errno;
  }
  const size_t room = size_t(PATH_MAX) - 1 - folder.size() - 1;  // the longest file name there
  ASSERT_LE(room, 255u);
  const std::string longest = folder + "/" + std::string(room, 'f');
  const std::string over = folder + "/" + std::string(room + 1, 'f');
  ASSERT_EQ(longest.size(), size_t(PATH_MAX) - 1);
  // The folder is opened by a shorter road: the file one byte over is made inside it.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0) << errno;
  for (const std::string* f : {&longest, &over}) {
    const int fd = ::openat(dir, f->substr(folder.size() + 1).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0) << errno;
    ::close(fd);
  }
  ::close(dir);
  const std::string list = t.Write("list.txt", longest + "\n" + over + "\n");
  EXPECT_EQ(RunPython(t, R"PY(
import errno, os, sys
for p in open(sys.argv[1], encoding='utf-8').read().split('\n')[:-1]:
    try:
        os.stat(p)
        print(len(p), 'found')
    except OSError as e:
        print(len(p), errno.errorcode[e.errno])
)PY",
                      {list}),
            std::to_string(PATH_MAX - 1) + " found\n" + std::to_string(PATH_MAX) + " ENAMETOOLONG");
  TFileListViewCore L;
  ASSERT_TRUE(L.ImportFileList(list, false, true));
  EXPECT_EQ(Files(L), (TStrArray{longest}));
  EXPECT_EQ(L.LastImportReport.NamesInvalid, 1);
  EXPECT_EQ(L.LastImportReport.NamesMissing, 0);
}

namespace {

// A file of Size bytes that starts with Head and goes on with a hole (zero bytes, no line
// break), which costs no disk.
std::string SparseAfter(const TempFolder& T, const std::string& Name, const std::string& Head, off_t Size) {
  const std::string f = T.Write(Name, Head);
  EXPECT_EQ(::truncate(f.c_str(), Size), 0);
  return f;
}

}  // namespace

// A Cancel is heard soon wherever it lands: in a UTF-16 table and a UTF-16 list (decoded as
// they are read), in a list without a line break, in a playlist line and in a table cell
// whose quote never closes, clicked at several moments: the import spends at most 100 ms of
// CPU after the click (all its threads together; and a quarter of what it had still to do,
// measured under the same load: see CancelAllowance) and adds no entry after it first looks
// at the window.
TEST(FileListImportReading, CancelIsHeardWhereverItLands) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const std::string a = t.Write("a.txt", "a");
  // The first 80 KiB are text (the encoding is told from the first 64 KiB), then 64 MiB
  // without a line break.
  const std::string head = "/" + std::string(80 << 10, 'n');
  const off_t size = off_t(64) << 20;
  SparseAfter(t, "nobreak.txt", head, size);
  SparseAfter(t, "nobreak.m3u", "#EXTM3U\n" + a + "\n" + head, size);
  SparseAfter(t, "unclosed.csv", a + ";1\n\"" + head, size);
  RunPython(t, R"PY(
import sys
folder, a = sys.argv[1], sys.argv[2]
rows = ''.join(f'{a};{i};' + '\u4E00x' * 100 + '\r\n' for i in range(30000))
open(f'{folder}/wide.csv', 'wb').write(rows.encode('utf-16-le'))
open(f'{folder}/wide.txt', 'wb').write(rows.replace(';', '\r\n').encode('utf-16-le'))
)PY",
            {t.Path(), a});
  for (const char* name : {"wide.csv", "wide.txt", "nobreak.txt", "nobreak.m3u", "unclosed.csv"}) {
    int landed = 0;
    const double whole = WholeImportCpu(t.Path(name));
    ASSERT_GE(whole, 0) << name << ": the import did not end";
    for (const double at : {0.004, 0.02, 0.05}) {
      SCOPED_TRACE(std::string(name) + ", clicked " + std::to_string(at) + " s of CPU in");
      const TClickFigures f = ClickInChild(t.Path(name), at);
      if (!f.Finished) {
        ADD_FAILURE() << "the import went on for 10 s of CPU";
        continue;
      }
      if (!f.Landed) continue;  // the import was over before the click
      ++landed;
      std::cout << "[ figures  ] " << name << ": click at " << at << " s of CPU, " << f.CpuAfter
                << " s after it; the whole import " << whole << " s" << std::endl;
      EXPECT_TRUE(f.Canceled);
      EXPECT_LT(f.CpuAfter, CancelAllowance(whole, at)) << "CPU seconds after the click; the whole import takes "
                                                        << whole << " s";
      EXPECT_EQ(f.EntriesAfter, 0) << "entries added after the Cancel";
    }
    EXPECT_GE(landed, 1) << name << ": every import was over before its click";
  }
}

// The list's reading thread goes no more than a few pieces beyond the list's last look at
// its window: while the interface thread is held (here in the window's first refresh, as
// when it waits for a processor on a busy machine), the reader reads at most five pieces of
// a quarter megabyte of a list of 256 MiB without a line break, counted as the bytes the
// process reads meanwhile; a Cancel clicked then ends the import.
TEST(FileListImportReading, TheReaderWaitsWhileTheListIsHeld) {
  TempFolder t;
  const std::string list = SparseAfter(t, "nobreak.txt", "/" + std::string(80 << 10, 'n'), off_t(256) << 20);
  struct THeldList : TFileListViewCore {
    struct TWindow : TQuietWindow {
      THeldList* Owner;
      explicit TWindow(THeldList* O) : Owner(O) {}
      bool Canceled() const override { return Owner->ReadWhileHeld >= 0; }
      void Refresh() override {
        if (Owner->ReadWhileHeld >= 0) return;
        // Held until the reader has stopped reading (fifty looks a millisecond apart that
        // find no more than the look itself reads) or has read far more than it may.
        const long long start = ProcessBytesRead();
        long long last = start;
        for (int still = 0; still < 50 && last - start < (16 << 20);) {
          const timespec pause{0, 1000000};
          ::nanosleep(&pause, nullptr);
          const long long now = ProcessBytesRead();
          still = now - last < 4096 ? still + 1 : 0;
          last = now;
        }
        Owner->ReadWhileHeld = last - start;
      }
    };
    long long ReadWhileHeld = -1;
    std::unique_ptr<TFileListViewSearchProgress> CreateSearchProgress() override {
      return std::make_unique<TWindow>(this);
    }
  } L;
  L.ImportFileNames({list}, false, true);
  ASSERT_GE(L.ReadWhileHeld, 0) << "the window was never refreshed";
  EXPECT_TRUE(L.LastImportReport.Canceled);
  EXPECT_LE(L.ReadWhileHeld, 5 * (256 << 10) + (64 << 10)) << "bytes read while the list was held";
}

// ---------------------------------------------------------------------------
// Lines and cells of a text in pieces
// ---------------------------------------------------------------------------

namespace {

// What a reader hands on, fed in pieces of Piece bytes: the texts, one too long marked "!"
// and cut to Keep bytes (its first bytes are all the reader promises).
template <class R>
TStrArray InPieces(R& Reader, const std::string& Text, size_t Piece, size_t Keep) {
  TStrArray out;
  const TFileListTextFunc each = [&](std::string_view T, bool TooLong) {
    out.push_back(TooLong ? "!" + std::string(T.substr(0, Keep)) : std::string(T));
    return true;
  };
  for (size_t p = 0; p < Text.size(); p += Piece) EXPECT_TRUE(Reader.Feed(std::string_view(Text).substr(p, Piece), each));
  EXPECT_TRUE(Reader.Finish(each));
  return out;
}

// The tables a Python script wrote to File: each table's text, then its cells as Python's csv
// module reads them (each followed by a NUL), each part followed by a byte 1; the cells
// longer than a cell read whole as "!" and their first 8 bytes.
std::vector<std::pair<std::string, TStrArray>> PythonsTables(const std::string& File) {
  std::string all;
  EXPECT_TRUE(ReadWholeFile(File, all));
  TStrArray parts;
  Explode(parts, std::string(1, '\1'), all);
  std::vector<std::pair<std::string, TStrArray>> out;
  for (size_t k = 0; k + 1 < parts.size(); k += 2) {
    TStrArray judged;
    Explode(judged, std::string(1, '\0'), parts[k + 1]);
    judged.pop_back();  // after the last NUL
    for (std::string& cell : judged)
      if (cell.size() > FileListMaxNameText) cell = "!" + cell.substr(0, 8);
    out.emplace_back(std::move(parts[k]), std::move(judged));
  }
  return out;
}

// A reader that guesses the format gives the cells Python reads (Judged), fed Text in pieces
// of 4093, 4096 and 100,000 bytes and whole: pieces that end at no power of two end where
// one text guessed from is complete and another is amid a doubled quote.
void ExpectPythonsCells(const std::string& Text, const TStrArray& Judged) {
  for (size_t piece : {size_t(4093), size_t(4096), size_t(100000), Text.size()}) {
    TFileListCSVCellReader reader("\r\n", ",", "\"");
    const TStrArray cells = InPieces(reader, Text, piece, 8);
    const size_t differs = size_t(std::mismatch(cells.begin(), cells.end(), Judged.begin(), Judged.end()).first - cells.begin());
    EXPECT_TRUE(cells == Judged) << "pieces of " << piece << ": " << cells.size() << " cells, Python reads "
                                 << Judged.size() << "; the first that differs, " << differs << ": \""
                                 << (differs < cells.size() ? cells[differs] : "") << "\" for \""
                                 << (differs < Judged.size() ? Judged[differs] : "") << "\"";
  }
}

// The import of the list File adds Names names that name no file (Which says which), and
// no invalid one.
void ExpectImportOfEveryName(const std::string& File, int64_t Names, const std::string& Which) {
  TFileListViewCore L;
  ASSERT_TRUE(L.ImportFileList(File, false, true)) << File;
  EXPECT_EQ(L.LastImportReport.NamesMissing, Names) << File << ": " << Which;
  EXPECT_EQ(L.LastImportReport.NamesInvalid, 0) << File;
}

}  // namespace

// A text's lines, fed in pieces of every size: the lines the whole text gives, split at
// the line break it uses (CR LF, LF, CR, NEL, LS, a CR LF cut between pieces); a line longer
// than the bound (here 8 bytes) comes as its first bytes, marked, and reading goes on after
// it, also when no line break came before it.
TEST(FileListImportParsers, LinesInPiecesOfAnySize) {
  const std::pair<std::string, TStrArray> cases[] = {
      {"a\r\nbb\r\n\r\nccc", {"a", "bb", "", "ccc"}},
      {"a\nbb\n", {"a", "bb"}},
      {"a\rb\r", {"a", "b"}},
      {"a\rb\r\nc\r", {"a\rb", "c\r"}},
      {"x\xC2\x85y\xC2\x85", {"x", "y"}},
      {"\xC2\xA9x\xE2\x80\xA8y", {"\xC2\xA9x", "y"}},
      {"no break", {"no break"}},
      {"", {}},
      {"0123456789abc\nshort\n0123456789", {"!012345678", "short", "!012345678"}},
      {"0123456789abcdefghij", {"!012345678"}},
      {"\xC2\xA9\xC2\xA9\xC2\xA9\xC2\xA9\xC2\xA9 no break", {"!\xC2\xA9\xC2\xA9\xC2\xA9\xC2\xA9\xC2"}},
      {"12345678\n123456789\n", {"12345678", "!123456789"}},
      {"12345678\r\n123456789\r\nb", {"12345678", "!123456789", "b"}},
      {"a\r\n0123456789012\r\nb\r\n", {"a", "!012345678", "b"}},
      {"0123456789012\r\n\r\nb", {"!012345678", "", "b"}},
  };
  for (const auto& [text, lines] : cases) {
    for (size_t piece = 1; piece <= text.size() + 1; ++piece) {
      TFileListLineReader reader(8);
      EXPECT_EQ(InPieces(reader, text, piece, 9), lines) << "\"" << text << "\" in pieces of " << piece;
    }
  }
  // Up to the bound, the lines of every piece size are those ExplodeAtLineBreak gives.
  const std::string list = "/m/a.txt\r\n /m/b c.txt \r\n\r\n/m/\xC3\xA9.txt\r\n";
  TStrArray whole;
  ExplodeAtLineBreak(whole, list);
  whole.pop_back();  // the empty text after the last line break
  for (size_t piece : {size_t(1), size_t(2), size_t(5), list.size()}) {
    TFileListLineReader reader;
    EXPECT_EQ(InPieces(reader, list, piece, 0), whole) << piece;
  }
}

// A table's cells, fed in pieces of every size: the cells ExplodeCSVTable gives for the
// whole text (quoted separators and line breaks, doubled quotes, a quote inside a field, a
// quote that never closes), an empty last field left out; a cell longer than the bound (here
// 16 bytes as written) comes as its first bytes, an opening quote left out, and reading goes
// on where the table's rules end the cell.
TEST(FileListImportParsers, CsvCellsInPiecesOfAnySize) {
  const std::pair<std::string, TStrArray> cases[] = {
      {"a;b\r\nc;d", {"a", "b", "c", "d"}},
      {"\"x;y\";\"l1\r\nl2\";\"q\"\"q\"\r\n", {"x;y", "l1\r\nl2", "q\"q"}},
      {"ab\"c;d\";e", {"ab\"c;d", "e"}},
      {"\"abc;d", {"abc;d"}},
      {"a;;b;", {"a", "", "b"}},
      {"a;0123456789abcdefgh;b", {"a", "!0123456789abcdef", "b"}},
      {"a;\"0123456789\r\nabcdefghij\";b\r\nc", {"a", "!0123456789\r\nabcd", "b", "c"}},
      {"a;\"0123456789abcdefghij\r\nb;c", {"a", "!0123456789abcdef"}},
      {"0123456789abcdef;x\r\n0123456789abcdefg;y", {"0123456789abcdef", "x", "!0123456789abcdef", "y"}},
      {"\"0123456789abcdef\"\"\";z", {"!0123456789abcdef", "z"}},
  };
  for (const auto& [text, cells] : cases) {
    for (size_t piece = 1; piece <= text.size() + 1; ++piece) {
      TFileListCSVCellReader reader("\r\n", ";", "\"", false, 16);
      EXPECT_EQ(InPieces(reader, text, piece, 16), cells) << "\"" << text << "\" in pieces of " << piece;
    }
    if (std::any_of(cells.begin(), cells.end(), [](const std::string& C) { return !C.empty() && C[0] == '!'; }))
      continue;
    // Below the bound: what ExplodeCSVTable gives for the whole text.
    TStrArray2D table;
    ExplodeCSVTable(table, text, "\r\n", ";", "\"");
    TStrArray whole;
    for (const TStrArray& row : table) whole.insert(whole.end(), row.begin(), row.end());
    if (!whole.empty() && whole.back().empty()) whole.pop_back();
    EXPECT_EQ(whole, cells) << text;
  }
}

// A table Python's csv module writes (separators, line breaks, quotes and blanks inside
// cells, empty cells, a row of one empty cell): the reader, guessing the format from the
// text, gives the cells Python reads, in pieces of any size.
TEST(FileListImportParsers, CsvCellsOfPythonsTable) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  RunPython(t, R"PY(
import csv, io, random, sys
rnd = random.Random(95)
pool = ['/m/a.txt', 'x;y', 'line\r\nbreak', 'say "hi"', '', ' lead', '"', ';', 'caf\u00e9', '\U0001F600/\u4E00']
rows = [[rnd.choice(pool) for _ in range(4)] for _ in range(300)] + [['']]
buf = io.StringIO(newline='')
csv.writer(buf, delimiter=';', lineterminator='\r\n').writerows(rows)
open(sys.argv[1], 'w', encoding='utf-8', newline='').write(buf.getvalue())
back = csv.reader(open(sys.argv[1], encoding='utf-8', newline=''), delimiter=';')
open(sys.argv[2], 'wb').write(b''.join(c.encode('utf-8') + b'\0' for r in back for c in r))
)PY",
            {t.Path("py.csv"), t.Path("cells.bin")});
  std::string text, cells;
  ASSERT_TRUE(ReadWholeFile(t.Path("py.csv"), text));
  ASSERT_TRUE(ReadWholeFile(t.Path("cells.bin"), cells));
  TStrArray judged;
  Explode(judged, std::string(1, '\0'), cells);
  judged.pop_back();  // after the last NUL
  ASSERT_EQ(judged.size(), 1201u);
  for (size_t piece : {size_t(1), size_t(7), size_t(4096), text.size()}) {
    TFileListCSVCellReader reader("\r\n", ",", "\"");
    EXPECT_EQ(InPieces(reader, text, piece, 0), judged) << "pieces of " << piece;
  }
}

// Tables Python's csv module writes with either quote, each separator and each line break,
// whose names hold the other quote, the separator, the quote and apostrophes, a lone other
// quote in the first row or further down, and sizes on both sides of the 64 KiB a run is cut
// to before the guess and of the 256 KiB guessed from; among them the table of a report
// (apostrophes quote, the second row's name holds a lone double quote, 139 KB). The guess
// takes the quote the whole text shows (before, the double quote the text was cut for made
// the rest of the table one cell), and the reader gives the cells Python reads, in pieces of
// any size; the import counts every full name of the report's table as missing, none as
// too long.
TEST(FileListImportParsers, CsvQuoteIsGuessedAsFromTheWholeText) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  RunPython(t, R"PY(
import csv, io, sys
folder = sys.argv[1]
out = open(folder + '/tables.bin', 'wb')
def write(rows, sep, brk, q, name=None):
    buf = io.StringIO(newline='')
    csv.writer(buf, delimiter=sep, lineterminator=brk, quotechar=q).writerows(rows)
    text = buf.getvalue()
    cells = [c for r in csv.reader(io.StringIO(text, newline=''), delimiter=sep, quotechar=q) for c in r]
    out.write(text.encode() + b'\1' + b''.join(c.encode() + b'\0' for c in cells) + b'\1')
    if name:
        open(folder + '/' + name, 'w', encoding='utf-8', newline='').write(text)
write([['x;y', '/m/a.txt'], ['12" disk', '/m/b.txt']] + [[f'/m/r{k}.txt', "it's; here"] for k in range(5000)],
      ';', '\r\n', "'", 'report.csv')
for q in ('"', "'"):
    other = "'" if q == '"' else '"'
    for sep in (';', ',', '\t', '|'):
        for brk in ('\r\n', '\n'):
            pool = ['/m/r{}.txt', "/m/it's {}.txt", f'/m/x{sep}y {{}}.txt', f'/m/q{q}q {{}}.txt', f'/m/l{brk}{{}}.txt']
            for rows in (1000, 2500, 4500, 9000):
                for at in (1, 200):
                    table = [[pool[k % 5 if k % 3 == 0 else 0].format(k), f"it's{sep} here"] for k in range(rows)]
                    table.insert(0, ['x' + sep + 'y', '/m/a.txt'])
                    table.insert(at, [f'12{other} disk', '/m/b.txt'])
                    write(table, sep, brk, q)
)PY",
            {t.Path()});
  const auto tables = PythonsTables(t.Path("tables.bin"));
  ASSERT_EQ(tables.size(), 1 + 2 * 4 * 2 * 4 * 2u);
  ASSERT_EQ(tables[0].second.size(), 10004u);
  for (const auto& [text, judged] : tables) {
    SCOPED_TRACE(std::to_string(text.size()) + " bytes: " + text.substr(0, 60));
    ExpectPythonsCells(text, judged);
  }
  ExpectImportOfEveryName(t.Path("report.csv"), 5002, "/m/a.txt, /m/b.txt and 5,000 /m/rK.txt");
}

// A table whose first cell (or a cell amid its first row) is about as long as the bytes the
// format is guessed from, or longer (letters, or quoted prose with separators, line breaks
// and doubled quotes, one of them where the bytes guessed from end): the reader, guessing,
// gives the cells Python's csv module reads, the long one as its first bytes, in pieces of
// any size.
TEST(FileListImportParsers, CsvLongCellAtTheStartOfPythonsTable) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  RunPython(t, R"PY(
import csv, io, sys
csv.field_size_limit(sys.maxsize)
# Rows after the long one: more than a cell read whole, to be guessed from and read.
rows = [['/m/a.txt', '/m/b c.txt'], ['/m/c.txt', '1']] + [[f'/m/r{k}.txt', str(k)] for k in range(4000)]
prose = 'He said, "go;\tnow"\nand |went| '
tables = []
for size in (262143, 262144, 1 << 20):
    for at in (0, 1):
        for sep, brk, quoted in ((',', '\n', False), (';', '\r\n', False), (',', '\r\n', True), ('\t', '\n', False)):
            tables.append((size, at, 'w' * (size - 2 if quoted else size), sep, brk, quoted))
        # Prose with separators, line breaks and quotes: quoted, its quotes doubled.
        for sep, brk in ((',', '\n'), (';', '\r\n')):
            tables.append((size, at, (prose * (size // len(prose) + 1))[:size], sep, brk, False))
# Prose whose first doubled quote begins at byte 262,144 of the text, just after the bytes
# the text guessed from with the other quote holds.
filler = ('ab, c\n' * 50000)[:262142]
tables.append((0, 0, filler + 'x"y' + prose * 40, ',', '\n', False))
out = b''
for size, at, long, sep, brk, quoted in tables:
    first = [r[:] for r in rows]
    first[0].insert(at, long)
    buf = io.StringIO(newline='')
    csv.writer(buf, delimiter=sep, lineterminator=brk, quoting=csv.QUOTE_ALL if quoted else csv.QUOTE_MINIMAL).writerows(first)
    text = buf.getvalue()
    cells = [c for r in csv.reader(io.StringIO(text, newline=''), delimiter=sep) for c in r]
    out += text.encode() + b'\1' + b''.join(c.encode() + b'\0' for c in cells) + b'\1'
open(sys.argv[1], 'wb').write(out)
)PY",
            {t.Path("texts.bin")});
  const auto tables = PythonsTables(t.Path("texts.bin"));
  ASSERT_EQ(tables.size(), 3 * 2 * 6u + 1);
  for (const auto& [text, judged] : tables) {
    ASSERT_EQ(judged.size(), 8005u);
    SCOPED_TRACE(std::to_string(text.size()) + " bytes: " + text.substr(0, 2) + "... " + text.substr(text.size() - 40));
    ExpectPythonsCells(text, judged);
  }
}

// Tables Python's csv module writes whose first cell (in the first row, or after a header
// row) is quoted, 300,000 bytes long, holds the separator and runs of letters longer than a
// cell read whole, and stands beside cells of the other quote only; then 1,000 rows of a
// name and a word that holds the other quote or not. The bytes guessed from show that
// cell alone, the rows after it show the other quote as a quote: the long quoted cell keeps
// its quote (before, the double quote's text, cut inside the cell, let a text cut elsewhere
// choose the apostrophe, and half the names or none were read), and the reader gives the
// cells Python reads in pieces of any size; the import counts each of the 1,000 names.
TEST(FileListImportParsers, CsvLongQuotedCellKeepsItsQuote) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  RunPython(t, R"PY(
import csv, io, sys
csv.field_size_limit(sys.maxsize)
folder = sys.argv[1]
out = open(folder + '/tables.bin', 'wb')
for q in ('"', "'"):
    o = "'" if q == '"' else '"'
    for head in (0, 1):
        rows = [['w' * 150000 + ';' + 'w' * 149999, o, o + o]] + [[f'/m/r{k}.txt', 'its' if k % 2 else f'it{o}s'] for k in range(1000)]
        if head:
            rows.insert(0, ['name', 'kind'])
        buf = io.StringIO(newline='')
        csv.writer(buf, delimiter=';', lineterminator='\n', quotechar=q).writerows(rows)
        text = buf.getvalue()
        cells = [c for r in csv.reader(io.StringIO(text, newline=''), delimiter=';', quotechar=q) for c in r]
        out.write(text.encode() + b'\1' + b''.join(c.encode() + b'\0' for c in cells) + b'\1')
        tag = 'q' if q == '"' else 'a'
        open(f'{folder}/t{len(cells)}{tag}.csv', 'w', newline='').write(text)
)PY",
            {t.Path()});
  const auto tables = PythonsTables(t.Path("tables.bin"));
  ASSERT_EQ(tables.size(), 4u);
  for (const auto& [text, judged] : tables) {
    ASSERT_EQ(judged.size(), text[0] == 'n' ? 2005u : 2003u);
    SCOPED_TRACE(std::to_string(text.size()) + " bytes: " + text.substr(0, 12));
    ExpectPythonsCells(text, judged);
  }
  for (const char* name : {"t2003q.csv", "t2005q.csv", "t2003a.csv", "t2005a.csv"})
    ExpectImportOfEveryName(t.Path(name), 1000, "/m/r0.txt to /m/r999.txt");
}


namespace {

// The start of a Python script that writes tables with Python's csv module to the file its
// first argument names, each followed by the cells Python reads back: write(rows, sep, brk,
// q, quoting) writes one, its bytes, a byte 1, each cell ended by a NUL, and a byte 1.
const char* const kPythonWritesTables = R"PY(
import csv, io, sys
csv.field_size_limit(sys.maxsize)
out = open(sys.argv[1], 'wb')
def write(rows, sep, brk, q='"', quoting=csv.QUOTE_MINIMAL):
    buf = io.StringIO(newline='')
    csv.writer(buf, delimiter=sep, lineterminator=brk, quotechar=q, quoting=quoting).writerows(rows)
    text = buf.getvalue()
    cells = [c for r in csv.reader(io.StringIO(text, newline=''), delimiter=sep, quotechar=q) for c in r]
    out.write(text.encode() + b'\1' + b''.join(c.encode() + b'\0' for c in cells) + b'\1')
)PY";

// The tables Script writes with write() (kPythonWritesTables), each with the cells Python
// reads back.
std::vector<std::pair<std::string, TStrArray>> TablesPythonWrites(const TempFolder& T, const std::string& Script) {
  RunPython(T, std::string(kPythonWritesTables) + Script, {T.Path("tables.bin")});
  return PythonsTables(T.Path("tables.bin"));
}

// The reader gives the cells Python reads of each of Tables, which hold a long cell of letters
// "w" in their first rows (a failure names the bytes after it).
void ExpectPythonsCellsAfterALongCell(const std::vector<std::pair<std::string, TStrArray>>& Tables) {
  for (const auto& [text, judged] : Tables) {
    const size_t after = std::min(text.size(), text.find_first_not_of('w', text.find('w')));
    SCOPED_TRACE(std::to_string(text.size()) + " bytes, after the long cell: " + text.substr(after, 24));
    ExpectPythonsCells(text, judged);
  }
}

}  // namespace
// Tables Python's csv module writes that the bytes guessed from show as they stand: every
// cell quoted with apostrophes, '|' between them, a name with a lone double quote and
// later a cell of 66,000 letters (74 KB with CR LF and 900 cells, 67 KB with LF and 150);
// and a table quoted minimally with double quotes whose first cell is 262,000 letters,
// where the rows in the bytes guessed from hold cells of a double quote and the rows after
// them cells of an apostrophe. The format is the one the first bytes give, not one a text
// cut for a quote shows (before, the cells were read with the quotes kept in them), and the
// reader gives the cells Python reads in pieces of any size.
TEST(FileListImportParsers, CsvFormatIsTheOneTheFirstBytesGive) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const auto tables = TablesPythonWrites(t, R"PY(
for n, brk in ((300, '\r\n'), (50, '\n')):
    rows = [[f'/m/r{k}.txt', "it's" if k % 3 else 'plain', str(k)] for k in range(n)]
    rows[n // 10][1] = '12" disk'
    rows[n // 5][2] = 'w' * 66000
    write(rows, '|', brk, "'", csv.QUOTE_ALL)
write([['w' * 262000, '/m/a.txt']] + [[f'/m/r{k}.txt', '"' if k < 20 else "'"] for k in range(400)], '|', '\r\n', '"',
      csv.QUOTE_MINIMAL)
)PY");
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0].second.size(), 900u);
  EXPECT_EQ(tables[1].second.size(), 150u);
  EXPECT_EQ(tables[2].second.size(), 802u);
  for (const auto& [text, judged] : tables) {
    SCOPED_TRACE(std::to_string(text.size()) + " bytes: " + text.substr(0, 12));
    ExpectPythonsCells(text, judged);
  }
}

// Tables Python's csv module writes whose first cell is 263,000 or 300,000 letters, so that
// the bytes guessed from show no quote, and whose rows after it hold cells of quotes only,
// names with a quote amid them and words with apostrophes: minimally quoted with double
// quotes, ',' and CR LF (cells of apostrophes three times as often as cells of a double
// quote), and with ';' and LF after a header row (a cell '', a cell of a double quote and a
// cell ''' beside the long one), and with '|' and LF after a header row (a cell ''' beside
// the long one, whose quotes the apostrophe would leave open to the end, and no other
// quote); quoted with apostrophes, '|' and LF (words with apostrophes quoted, a name with a
// lone double quote), and with TAB and LF. The quote is the one the rows read with as a
// table written with it (before, the apostrophes the double-quoted tables' rows count more
// took the apostrophe, and the TAB table's rows, whose quotes the count does not see beside
// a TAB, kept the double quote), and the reader gives the cells Python reads in pieces of
// any size.
TEST(FileListImportParsers, CsvRowsAfterALongCellOfLettersShowTheQuote) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const auto tables = TablesPythonWrites(t, R"PY(
def table(cells, rows=400):
    return [['w' * 263000, '/m/a.txt']] + [[f'/m/r{k}.txt', cells[k % len(cells)].format(k)] for k in range(rows)]
write(table(["'", "''", "'''", '"', "it's", '{}']), ',', '\r\n', '"')
head = [['name', 'kind'], ['w' * 300000, "''", '"', "'''"]]
write(head + [[f'/m/r{k}.txt', "it's" if k % 2 else '1'] for k in range(1000)], ';', '\n', '"')
write([['name', 'kind'], ['w' * 300000, "'''"]] + [[f'/m/r{k}.txt', 'its'] for k in range(1000)], '|', '\n', '"')
write(table(["it's", "'", '12" disk', '{}']), '|', '\n', "'")
write(table(["'", '12" disk', "it's", '{}']), '\t', '\n', "'")
)PY");
  ASSERT_EQ(tables.size(), 5u);
  EXPECT_EQ(tables[0].second.size(), 802u);
  EXPECT_EQ(tables[1].second.size(), 2006u);
  EXPECT_EQ(tables[2].second.size(), 2004u);
  ExpectPythonsCellsAfterALongCell(tables);
}

// Tables Python's csv module writes, minimally quoted with double quotes, whose first cell is
// 261,700 or 262,000 letters, so that the bytes guessed from end a few rows after it: rows
// of cells of apostrophes and of a double quote beside a name with an apostrophe amid it
// ('|', LF), the same without such a name until the 21st row (',', CR LF), and 20 rows of a
// cell of a double quote before 400 of a cell '' (',', CR LF). The quote is the one the bytes
// as they stand show the table was written with, else the one the rows after the long cell
// show, else the one the bytes give (before, the apostrophes the first two tables' bytes
// count more took the apostrophe), and the reader gives the cells Python reads in pieces of
// any size.
TEST(FileListImportParsers, CsvRowsAfterALongCellShowTheQuoteTheirFirstBytesDoNot) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const auto tables = TablesPythonWrites(t, R"PY(
def rows(cells, n):
    return [[f'/m/r{k}.txt', cells[k % len(cells)].format(k)] for k in range(n)]
write([['w' * 261700, '/m/a.txt']] + rows(["'''", "'", "12' disk", '"'], 400), '|', '\n')
write([['w' * 261700, '/m/a.txt']] + rows(["''", '"', "'", '{}'], 20) + rows(["it's", "'''", '"'], 400), ',', '\r\n')
write([['w' * 262000, '/m/a.txt']] + rows(['"'], 20) + rows(["''"], 400), ',', '\r\n')
)PY");
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[2].second.size(), 842u);
  ExpectPythonsCellsAfterALongCell(tables);
}

// Lists Python's csv module writes in its default dialect (',', CR LF, the double quote,
// minimal quoting), and with ';', TAB and '|': a header File,Note and 8,000 names, one note
// of which begins with an apostrophe ("'90s hits", "'Tis the season", written as they are)
// in row 2, 101, 1,001 or 3,001, with no apostrophe in the 64 KiB and more after it. The
// apostrophe is no quote of the list, and the reader gives the cells Python reads in pieces
// of any size (before, the apostrophe's text left out the inside of the "cell" it opened, so
// that the apostrophe was taken for the quote and the names after that row were one cell);
// the import counts each of the 8,000 names of such a list with a UTF-8 byte-order mark and
// in UTF-16 LE.
TEST(FileListImportParsers, CsvNoteBeginningWithAnApostropheIsNoQuote) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const auto tables = TablesPythonWrites(t, R"PY(
import os
folder = os.path.dirname(sys.argv[1])
for sep in (',', ';', '\t', '|'):
    for note in ("'90s hits", "'Tis the season"):
        for at in (2, 101, 1001, 3001):
            rows = [['File', 'Note']] + [[f'/m/d{k // 100}/file {k}.txt', f'track {k}' if k % 3 else ''] for k in range(8000)]
            rows[at][1] = note
            write(rows, sep, '\r\n')
            if sep == ',' and at == 2:
                buf = io.StringIO(newline='')
                csv.writer(buf).writerows(rows)
                open(f'{folder}/bom{len(note)}.csv', 'wb').write(b'\xef\xbb\xbf' + buf.getvalue().encode())
                open(f'{folder}/le{len(note)}.csv', 'wb').write(buf.getvalue().encode('utf-16-le'))
)PY");
  ASSERT_EQ(tables.size(), 32u);
  for (const auto& [text, judged] : tables) {
    ASSERT_EQ(judged.size(), 16002u);
    const size_t note = text.find(",'") < text.size() ? text.find(",'") : text.find_first_of("\t;|", text.find('\''));
    SCOPED_TRACE(std::to_string(text.size()) + " bytes, the note at byte " + std::to_string(note) + ": " +
                 text.substr(note - 20, 40));
    ExpectPythonsCells(text, judged);
  }
  for (const char* name : {"bom9.csv", "bom15.csv", "le9.csv", "le15.csv"})
    ExpectImportOfEveryName(t.Path(name), 8000, "/m/d0/file 0.txt to /m/d79/file 7999.txt");
}

// TAB lists Python's csv module writes (the double quote, minimal quoting) with a cell of
// about 64 KiB beside apostrophes: a cell "'", a cell of 65,535, 65,536 or 70,000 letters, a
// cell "'\"'" (written quoted, its double quote doubled) and two names, alone or before 50
// rows of names; and a first cell of 66,000 or 65,536 apostrophes (written as they are)
// before a row of a cell 'say "hi"' (written quoted) and a name, and 50 rows of names or
// none. The apostrophe is no quote of the list, and the reader gives the cells Python reads in
// pieces of any size (before, the apostrophe's text left out the inside of the "cell" it
// opened, which kept the apostrophe as the quote: the names were read as one cell too long,
// and the double quotes were kept in the cells).
TEST(FileListImportParsers, CsvApostrophesBesideACellOf64KiBAreNoQuote) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const auto tables = TablesPythonWrites(t, R"PY(
for after in (0, 50):
    rest = [[f'/m/r{k}.txt', f'/m/s{k}.txt'] for k in range(after)]
    for size in (65535, 65536, 70000):
        write([["'", 'w' * size, "'\"'", '/m/a.txt', '/m/b.txt']] + rest, '\t', '\r\n')
    for size in (66000, 65536):
        write([["'" * size], ['say "hi"', '/m/z.txt']] + rest, '\t', '\r\n')
)PY");
  ASSERT_EQ(tables.size(), 10u);
  for (const auto& [text, judged] : tables) {
    SCOPED_TRACE(std::to_string(text.size()) + " bytes: " + text.substr(0, 3) + "... " +
                 text.substr(text.find('\n') - 24, 40));
    ExpectPythonsCells(text, judged);
  }
}

// Lists Python's csv module writes with a note of a lone apostrophe in a list quoted with
// double quotes, and with a note that begins with a double quote it never closes ('"Hello',
// '"') in a list quoted with apostrophes that holds none (such notes are written as they
// are): in row 2 or amid the list, of 40 rows, of 3,000 (whole in the bytes guessed from) and
// of 12,000 (beyond them), and in the last row of the shorter lists, after a name or first
// before two names, with each separator. The quote that would run the rest of the list into
// one cell, or the list's last line break into its last cell, is not the list's, and the
// reader gives the cells Python reads in pieces of any size (before, the lone apostrophe
// beside a separator and a line break was counted as the list's quote, and a list quoted with
// apostrophes that holds none kept the double quote: the names after the note were one cell).
TEST(FileListImportParsers, CsvNoteOfAQuoteThatNeverClosesIsNoQuote) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const auto tables = TablesPythonWrites(t, R"PY(
for rows in (40, 3000, 12000):
    for sep in (',', ';', '\t', '|'):
        for q, note in (('"', "'"), ("'", '"Hello'), ("'", '"')):
            for at in (2, rows // 2) + ((rows,) if rows < 12000 else ()):
                table = [['File', 'Note']] + [[f'/m/d{k // 100}/file {k}.txt', f'track {k}'] for k in range(rows)]
                table[at][1] = note
                write(table, sep, '\r\n', q)
            if rows < 12000:
                # First in the last row, before two names.
                table = [[f'track {k}', f'/m/a{k}.txt', f'/m/b{k}.txt'] for k in range(rows)] + [[note, '/m/a.txt', '/m/b.txt']]
                write(table, sep, '\r\n', q)
)PY");
  ASSERT_EQ(tables.size(), 3 * 4 * 3 * 2u + 2 * 4 * 3 * 2);
  for (const auto& [text, judged] : tables) {
    const size_t note = text.find_first_of("\"'");
    SCOPED_TRACE(std::to_string(text.size()) + " bytes, the note at byte " + std::to_string(note) + ": " +
                 text.substr(note - 20, 30));
    ExpectPythonsCells(text, judged);
  }
}

// Lists Python's csv module writes whose quoted cells hold line breaks or separators, as a
// writer quotes them: a note of three lines that look like rows of the list ("Contacts:",
// "Smith, John", "Doe, Jane") in a list quoted with double quotes; with apostrophes and TABs
// (whose quotes the guess's count does not see beside a TAB), a cell of 20,000 lines of two
// words and a TAB (120 KB) or a note of three such lines amid rows of three cells, and, every
// cell quoted, a first cell of 270,000 letters before rows of names, in one column and in
// three; with double quotes and CR LF, a cell of 20,000 lines of LF alone in its row or
// beside a cell of 66,000 double quotes (the guess with apostrophes reads LF as the line
// break), and a note of three lines in each of 8,000 rows, which the end of the bytes guessed
// from cuts; and a cell of 66,000 apostrophes after a cell of three double quotes in a TAB
// list quoted with apostrophes. Each cell reads as one with its quote: the quote is kept, and
// the reader gives the cells Python reads in pieces of any size.
TEST(FileListImportParsers, CsvCellsQuotedForTheirLinesAndSeparatorsKeepTheirQuote) {
  REQUIRE_JUDGE("python3");
  TempFolder t;
  const auto tables = TablesPythonWrites(t, R"PY(
names = [[f'/m/n{k}.txt', f'note {k}'] for k in range(40)]
for sep in (',', ';'):
    write(names[:20] + [['/m/c.txt', f'Contacts:\r\nSmith{sep} John\r\nDoe{sep} Jane']] + names[20:], sep, '\r\n')
rows = [[f'/m/r{k}.txt', 'v', f'/m/s{k}.txt'] for k in range(50)]
for cell in ('ab\t c\n' * 20000, 'one\t two\nthree\t four\nfive\t six'):
    write(rows[:2] + [['v', cell, 'v']] + rows[2:], '\t', '\n', "'")
    write(rows[:2] + [['v', cell, 'v']] + rows[2:], '\t', '\r\n', "'")
write([['w' * 270000]] + [[f'/m/r{k}.txt'] for k in range(5)], '\t', '\r\n', "'", csv.QUOTE_ALL)
write([['/m/a.txt', '/m/b.txt', 'w' * 270000]] + rows, '\t', '\n', "'", csv.QUOTE_ALL)
# A cell of 20,000 lines of LF in a list of CR LF, whose own quote alone reads the line break
# of the list; a cell of double quotes and a long one beside a cell of apostrophes of
# several lines, with the other quote.
write([['v0', '/m/a.txt', 'ab, c\n' * 20000, '"' * 66000], ['/m/b.txt', 'v1']], ',', '\r\n')
write([['"' * 3, 'w' * 66000], ["'" * 66000, '/m/n.txt']], '\t', '\n', "'")
write([['ab, c\n' * 19999 + 'ab, c']] + names, ',', '\r\n')
# A note of three lines in each row, cut amid one by the end of the bytes guessed from.
write([['File', 'Note']] + [[f'/m/d{k // 100}/file {k}.txt', 'line one, x\nline two, y\nline three, z'] for k in range(8000)],
      ',', '\r\n')
)PY");
  ASSERT_EQ(tables.size(), 12u);
  for (const auto& [text, judged] : tables) {
    SCOPED_TRACE(std::to_string(text.size()) + " bytes: " + text.substr(0, 40));
    ExpectPythonsCells(text, judged);
  }
}
