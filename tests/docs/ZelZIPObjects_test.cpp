/*
 * Writes archives through three routes (a list of files, entries held in memory, and a deflater
 * fed piece by piece) and reads them back through the extractor. libzip, unzip and Python serve as
 * independent readers, so an error shared by writer and extractor does not go unnoticed. Other
 * tests cover refusals: an archive that can't be made must leave the old target alone, and an
 * archive that is damaged or too large must raise. Two small helpers for text with markup are
 * tested here as well.
 */
#include "ZelZIPObjects.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <vector>

#include "DocsTestUtil.h"

using namespace docstest;

namespace {

struct TEntryInfo {
  std::string Name;
  uint16_t Method;
};

// The entries of an archive in their stored order, read with libzip directly.
std::vector<TEntryInfo> ListEntries(const std::string& Archive) {
  // An archive that can't be opened gives an empty list, so callers assert the size before they
  // index into it. ZIP_CHECKCONS makes libzip compare the directory with the local headers and
  // fail on a mismatch.
  std::vector<TEntryInfo> R;
  int Err = 0;
  zip_t* Za = zip_open(Archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &Err);
  if (!Za) return R;
  zip_int64_t N = zip_get_num_entries(Za, 0);
  for (zip_int64_t I = 0; I < N; ++I) {
    zip_stat_t St;
    zip_stat_index(Za, I, 0, &St);
    // The name pointer belongs to the open archive, so it is copied into the string before
    // zip_discard.
    R.push_back({St.name, St.comp_method});
  }
  zip_discard(Za);
  return R;
}

}  // namespace

TEST(ZipperFilelist, EntriesRelativeToBaseFolderInListOrder) {
  TTempDir D;
  ASSERT_TRUE(D.IsValid());
  ASSERT_TRUE(MakeFolderPath(D.Path("F/sub")));
  WriteFile(D.Path("F/a.xml"), "<a/>");
  WriteFile(D.Path("F/sub/b.xml"), std::string(5000, 'b'));
  // The base folder is taken from the first file of the list, with its closing separator. It is
  // cut off the front of each path to form the entry name, so F/sub/b.xml is stored as sub/b.xml.
  TZipperFilelist Z(D.Path("out.zip"), {D.Path("F/a.xml"), D.Path("F/sub/b.xml"), D.Path("F/gone.xml")});
  EXPECT_EQ(Z.BaseFolder, D.Path("F/"));
  // A base folder given without its closing separator gets one; otherwise entry names would start
  // with a slash.
  Z.SetBaseFolder(D.Path("F"));
  EXPECT_EQ(Z.BaseFolder, D.Path("F/"));
  ASSERT_TRUE(Z.ZipFileList()) << Z.ErrorText;
  auto E = ListEntries(D.Path("out.zip"));
  ASSERT_EQ(E.size(), 2u);  // the vanished file is left out
  EXPECT_EQ(E[0].Name, "a.xml");
  EXPECT_EQ(E[1].Name, "sub/b.xml");
  EXPECT_EQ(E[0].Method, ZIP_CM_DEFLATE);
  EXPECT_EQ(E[1].Method, ZIP_CM_DEFLATE);

  TZipFileExtractor X(D.Path("out.zip"));
  std::string C;
  X.ExtractFile("sub/b.xml", C);
  EXPECT_EQ(C, std::string(5000, 'b'));
  // C still holds 5000 bytes from the last call, so an empty result shows that a name not found
  // clears it.
  X.ExtractFile("sub\\b.xml", C);  // names match exactly as stored
  EXPECT_EQ(C, "");
  X.ExtractFile("SUB/b.xml", C);
  EXPECT_EQ(C, "");
}

TEST(ZipperFilelist, BaseFolderOfFirstFileInRoot) {
  TZipperFilelist Z("/x.zip", {"/mimetype", "/content.xml"});
  EXPECT_EQ(Z.BaseFolder, "/");
  // A backslash counts as a separator too, whatever system the test runs on.
  TZipperFilelist W("x.zip", {"C:\\docs\\mimetype"});
  EXPECT_EQ(W.BaseFolder, "C:\\docs\\");
  TZipperFilelist Empty("x.zip", {});
  EXPECT_EQ(Empty.BaseFolder, "");
}

TEST(ZipperFilelist, StoreFirstEntry) {
  TTempDir D;
  WriteFile(D.Path("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
  WriteFile(D.Path("content.xml"), "<x/>");
  TZipperFilelist Z(D.Path("a.ods"), {D.Path("mimetype"), D.Path("content.xml")});
  // The setting touches the first entry alone, so the order of the list matters: mimetype has to
  // come first.
  Z.StoreFirstEntry = true;
  ASSERT_TRUE(Z.ZipFileList());
  auto E = ListEntries(D.Path("a.ods"));
  ASSERT_EQ(E.size(), 2u);
  EXPECT_EQ(E[0].Name, "mimetype");
  EXPECT_EQ(E[0].Method, ZIP_CM_STORE);
  EXPECT_EQ(E[1].Method, ZIP_CM_DEFLATE);
  // ODF readers find the media type at a fixed offset of the file.
  std::string Bytes = ReadFile(D.Path("a.ods"));
  // A local header takes 30 bytes and is followed by the name. With 8 bytes of name and no extra
  // field the content starts at 38, and the media type is 46 bytes long.
  EXPECT_EQ(Bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(Bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
}

TEST(ZipperFilelist, ExistingTargetRefusedUnlessReplacing) {
  TTempDir D;
  WriteFile(D.Path("a.txt"), "new");
  WriteFile(D.Path("t.zip"), "old contents");
  TZipperFilelist Z(D.Path("t.zip"), {D.Path("a.txt")});
  // Refusal is the default and must not touch the old file. The same object then succeeds once
  // replacing is allowed, so a refused run leaves it usable.
  EXPECT_FALSE(Z.ZipFileList());
  EXPECT_EQ(ReadFile(D.Path("t.zip")), "old contents");
  Z.ReplaceExisting = true;
  ASSERT_TRUE(Z.ZipFileList());
  EXPECT_EQ(ListEntries(D.Path("t.zip")).size(), 1u);
}

TEST(ZipperFilelist, FailureReportedAndTargetKept) {
  TTempDir D;
  WriteFile(D.Path("a.txt"), "x");
  WriteFile(D.Path("file"), "I am a file");
  // The folder path of the archive runs through a file.
  TZipperFilelist Z(D.Path("file/t.zip"), {D.Path("a.txt")});
  EXPECT_FALSE(Z.ZipFileList());
  EXPECT_FALSE(Z.ErrorText.empty());
  // The target is a folder.
  ASSERT_TRUE(MakeFolderPath(D.Path("dir.zip")));
  TZipperFilelist F(D.Path("dir.zip"), {D.Path("a.txt")});
  // Replacing is allowed here, so the failure comes from the target being a folder and not from
  // the rule about existing files.
  F.ReplaceExisting = true;
  EXPECT_FALSE(F.ZipFileList());
  EXPECT_TRUE(IsFolder(D.Path("dir.zip")));
  // A listed path that exists but is no readable file.
  TZipperFilelist G(D.Path("g.zip"), {D.Path("a.txt"), D.Path("dir.zip")});
  // This differs from a path that has vanished, which is skipped: a path that exists but can't be
  // read fails the whole archive, and the good first file must not leave a partial one behind.
  EXPECT_FALSE(G.ZipFileList());
  EXPECT_FALSE(Exists(D.Path("g.zip")));
}

TEST(ZipArchiveWriter, EmptyAndDuplicateNames) {
  // Two entries of one name are refused, and the old file stays.
  TTempDir D;
  WriteFile(D.Path("t.zip"), "old");
  std::string E;
  // The last field of an entry is true for stored and false for deflated. The names clash although
  // data and method differ.
  EXPECT_FALSE(WriteZipFileAtomic(D.Path("t.zip"), {{"a", "1", false}, {"a", "2", true}}, &E));
  EXPECT_FALSE(E.empty());
  EXPECT_EQ(ReadFile(D.Path("t.zip")), "old");
  // No entries: the end record alone.
  ASSERT_TRUE(WriteZipFileAtomic(D.Path("t.zip"), {}));
  const std::string A = ReadFile(D.Path("t.zip"));
  // The end record has a fixed size of 22 bytes when there is no archive comment, and starts with
  // PK and the bytes 5 and 6.
  EXPECT_EQ(A.size(), 22u);
  EXPECT_EQ(A.substr(0, 4), "PK\x05\x06");
  int Err = 0;
  zip_t* Za = zip_open(D.Path("t.zip").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &Err);
  ASSERT_NE(Za, nullptr);
  EXPECT_EQ(zip_get_num_entries(Za, 0), 0);
  zip_discard(Za);
}

TEST(ZipFileExtractor, ContentsMissingAndEmptyEntries) {
  TTempDir D;
  // The length has to be given, because the text starts with a NUL and would otherwise be empty.
  std::string Binary("\0\x01\xff\r\n\x80 bytes", 11);
  ASSERT_TRUE(WriteZipFileAtomic(D.Path("t.zip"),
                                 {{"empty", "", false}, {"xl/worksheets/sheet1.xml", Binary, false},
                                  {"stored", "plain", true}}));
  TZipFileExtractor X(D.Path("t.zip"));
  // Starting with junk shows that extraction replaces the string even when the entry is empty.
  std::string C = "junk";
  X.ExtractFile("empty", C);
  EXPECT_EQ(C, "");
  X.ExtractFile("xl/worksheets/sheet1.xml", C);
  EXPECT_EQ(C, Binary);
  X.ExtractFile("stored", C);
  EXPECT_EQ(C, "plain");
  // A missing entry gives the same empty string as an empty one and does not raise, so the result
  // alone can't tell the two apart.
  X.ExtractFile("missing", C);
  EXPECT_EQ(C, "");
  EXPECT_TRUE(X.ExtractBuffer.empty());
}

TEST(ZipFileExtractor, BadArchivesRaise) {
  TTempDir D;
  WriteFile(D.Path("not.zip"), "this is no archive at all, just text");
  std::string C;
  // The constructor takes any path without complaint; the archive is judged at extraction. Unlike
  // a missing entry, a missing or unreadable archive raises.
  TZipFileExtractor X(D.Path("not.zip"));
  EXPECT_THROW(X.ExtractFile("a", C), EZipError);
  TZipFileExtractor M(D.Path("missing.zip"));
  EXPECT_THROW(M.ExtractFile("a", C), EZipError);
  TZipFileExtractor F(D.Path(""));  // a folder is no archive
  EXPECT_THROW(F.ExtractFile("a", C), EZipError);
}

TEST(ZipFileExtractor, EntryAboveBoundRefused) {
  TTempDir D;
  std::string Zeros(4 * 1024 * 1024, '\0');  // deflates to a few KiB
  ASSERT_TRUE(WriteZipFileAtomic(D.Path("bomb.zip"), {{"big", Zeros, false}}));
  TZipFileExtractor X(D.Path("bomb.zip"));
  // The limit applies to the size after inflating: the entry takes little room in the file but
  // would grow to 4 MiB, four times what is allowed.
  X.MaxEntrySize = 1024 * 1024;
  std::string C;
  EXPECT_THROW(X.ExtractFile("big", C), EZipError);
  EXPECT_TRUE(C.empty());
  // The limit is inclusive, so an entry of exactly this size is still extracted.
  X.MaxEntrySize = Zeros.size();
  X.ExtractFile("big", C);
  EXPECT_EQ(C.size(), Zeros.size());
}

TEST(ZipFileExtractor, DamagedEntryRaises) {
  TTempDir D;
  std::string Data(20000, 'q');
  for (size_t I = 0; I < Data.size(); ++I) Data[I] = static_cast<char>('a' + (I * 7919) % 26);
  // The entry is stored, so the byte changed below is plain data and the checksum is what must
  // catch it, not a broken deflate stream.
  ASSERT_TRUE(WriteZipFileAtomic(D.Path("t.zip"), {{"e", Data, true}}));
  std::string Bytes = ReadFile(D.Path("t.zip"));
  // Skips 30 bytes of header and the one-letter name, then 100 bytes of data. XOR with a value
  // other than zero is certain to change the byte.
  Bytes[30 + 1 + 100] ^= 0x55;  // inside the stored data: the CRC no longer matches
  WriteFile(D.Path("t.zip"), Bytes);
  TZipFileExtractor X(D.Path("t.zip"));
  std::string C;
  EXPECT_THROW(X.ExtractFile("e", C), EZipError);
}

TEST(MarkupHelpers, StripMarkupTags) {
  // A lone closing bracket is ordinary text, but an opening one starts a tag, and a tag that never
  // ends takes the rest of the text with it: "a<b" leaves "a".
  struct {
    const char* In;
    const char* Out;
  } Cases[] = {
      {"<b>word</b>", "word"}, {"a>b", "a>b"}, {"a<b", "a"},
      {"", ""},                {"x<>y", "xy"}, {"<a href=\"u\">Home</a> page", "Home page"},
  };
  for (const auto& C : Cases) {
    std::string R = "junk";
    StripMarkupTags(C.In, R);
    EXPECT_EQ(R, C.Out) << C.In;
  }
}

TEST(MarkupHelpers, MaxColumnTextLength) {
  // Tags are stripped before measuring and characters are counted, not bytes: the link gives 5 for
  // Hello, and the other word also gives 5 although it has 6 bytes. The row with one cell is
  // skipped for column 1, and a column outside the table gives 0.
  TStrArray2D T = {{"x", "<a href=\"u\">Hello</a>"}, {"yy"}, {"z", "h\xc3\xa9llo"}};
  EXPECT_EQ(MaxColumnTextLength(1, T), 5);
  EXPECT_EQ(MaxColumnTextLength(0, T), 2);
  EXPECT_EQ(MaxColumnTextLength(2, T), 0);
  EXPECT_EQ(MaxColumnTextLength(-1, T), 0);
  // The letter and its combining accent are two code points, shown as one character but counted as
  // 2.
  EXPECT_EQ(MaxColumnTextLength(0, {{"e\xcc\x81"}}), 2);  // combining marks count here
}

TEST(ZipArchiveWriter, LargeEntriesDeflatedInPiecesReadBack) {
  // Large enough to be deflated in pieces, with text that repeats across piece borders.
  std::string Big;
  // A fixed seed makes the same data on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps at 32 bits by definition.
  uint32_t Seed = 7;
  while (Big.size() < 5 * 1024 * 1024 + 12345) {
    Seed = Seed * 1664525u + 1013904223u;
    Big += "<c r=\"A" + std::to_string(Seed % 100000) + "\" t=\"n\"><v>" + std::to_string(Seed >> 12) + "</v></c>";
  }
  std::string Incompressible(5 * 1024 * 1024, '\0');
  for (auto& C : Incompressible) {
    Seed = Seed * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short cycles and
    // would compress.
    C = static_cast<char>(Seed >> 24);
  }
  TTempDir D;
  ASSERT_TRUE(WriteZipFileAtomic(D.Path("big.zip"), {{"mimetype", "x", true},
                                                     {"big.xml", Big, false},
                                                     {"random.bin", Incompressible, false},
                                                     {"small.xml", "<a/>", false}}));
  auto E = ListEntries(D.Path("big.zip"));  // opened with consistency checks
  ASSERT_EQ(E.size(), 4u);
  EXPECT_EQ(E[1].Name, "big.xml");
  EXPECT_EQ(E[1].Method, ZIP_CM_DEFLATE);
  TZipFileExtractor X(D.Path("big.zip"));
  std::string C;
  X.ExtractFile("big.xml", C);
  EXPECT_TRUE(C == Big);
  X.ExtractFile("random.bin", C);
  EXPECT_TRUE(C == Incompressible);
  // The text must shrink to under a third, while the random bytes may stay at their full size. The
  // added 100000 leaves room for headers and block overhead.
  EXPECT_LT(ReadFile(D.Path("big.zip")).size(), Big.size() / 3 + Incompressible.size() + 100000);
  if (JudgeAtHand("unzip")) {
    EXPECT_EQ(RunCommand("unzip -tq " + ShellQuote(D.Path("big.zip")) + " >/dev/null 2>&1"), 0);
  }
  if (JudgeAtHand("python3:zipfile")) {
    // testzip returns None for a good archive, so the comparison is False and Python exits with 0.
    EXPECT_EQ(RunCommand(PythonJudge() + " -c 'import zipfile,sys; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' " +
                         ShellQuote(D.Path("big.zip"))),
              0);
  }
}

// Data made in pieces of every size (tiny writes, handed-over buffers, writes larger than
// a piece) deflates into one stream that inflates to exactly the data, in any archive reader.
TEST(ZipDeflater, StreamMadeInPiecesReadsBackWhole) {
  std::string Expected;
  TZipDeflater Z;
  uint32_t Seed = 11;
  std::string Block;
  size_t Round = 0;
  while (Expected.size() < 9 * TZipDeflater::PieceSize + 777) {
    Seed = Seed * 1664525u + 1013904223u;
    std::string Piece = "<row r=\"" + std::to_string(Seed % 5000) + "\"><c>" + std::to_string(Seed >> 9) + "</c></row>";
    // Round is raised here, so inside the cases it is already one higher: case 0 sees 1, 5, 9 and
    // case 3 sees 4, 8, 12.
    switch (Round++ % 4) {
      case 3: {  // a piece made on a worker thread (some of them empty)
        std::string Made;
        // Round is a multiple of 4 here, so the piece stays empty at 20, 40 and so on; otherwise
        // it grows past 200000 bytes.
        if (Round % 5) while (Made.size() < 200000 + Round) Made += Piece;
        Expected += Made;
        // The function may run later on another thread, after Made has gone out of scope, so it
        // captures a copy. Its output must land at the place of this call, between the writes
        // before and after it.
        Z.WriteMade([Made](std::string& Out) { Out += Made; });
        break;
      }
      case 0:  // a small write
        Z.Write(Piece);
        Expected += Piece;
        break;
      case 1:  // a block handed over, as the writers do
        while (Block.size() < 300000) Block += Piece;
        // The block is recorded before it is handed over, because Take leaves it empty. That also
        // lets the loop above fill it afresh the next time.
        Expected += Block;
        Z.Take(Block);
        EXPECT_TRUE(Block.empty());
        break;
      default:  // a write larger than a piece, with bytes that do not compress
        // Round is 3, 7, 11 and so on here, and 23 is the first to leave 2 when divided by 7. The
        // other rounds of this case write nothing.
        if (Round % 7 == 2) {
          std::string Big(TZipDeflater::PieceSize + 4321, '\0');
          for (auto& C : Big) {
            Seed = Seed * 1664525u + 1013904223u;
            C = static_cast<char>(Seed >> 24);
          }
          Z.Write(Big);
          Expected += Big;
        }
        break;
    }
  }
  // A block of several pieces handed over whole.
  std::string Huge(5 * TZipDeflater::PieceSize + 3, 'x');
  Expected += Huge;
  Z.Take(Huge);
  EXPECT_TRUE(Huge.empty());
  TZipDeflated Big;
  ASSERT_TRUE(Z.Finish(Big));
  EXPECT_EQ(Big.Size, Expected.size());
  TZipDeflater Empty;
  TZipDeflated None;
  // A deflater that was given nothing must still finish, with a result that can be written as an
  // entry of size 0.
  ASSERT_TRUE(Empty.Finish(None));
  EXPECT_EQ(None.Size, 0u);
  TZipDeflated Whole;
  ASSERT_TRUE(TZipDeflater::Deflate(Expected, Whole));
  // The checksum covers the data before compression, so both ways must agree on it even if their
  // compressed bytes differ.
  EXPECT_EQ(Whole.Crc, Big.Crc);

  TTempDir D;
  // The fourth field points to data that is already deflated, and the content field stays empty.
  // The results are passed by address, so they have to live until the call returns.
  ASSERT_TRUE(WriteZipFileAtomic(D.Path("s.zip"), {{"mimetype", "x", true},
                                                   {"stream.xml", {}, false, &Big},
                                                   {"empty.xml", {}, false, &None},
                                                   {"whole.xml", {}, false, &Whole}}));
  auto E = ListEntries(D.Path("s.zip"));  // opened with consistency checks
  ASSERT_EQ(E.size(), 4u);
  EXPECT_EQ(E[1].Method, ZIP_CM_DEFLATE);
  TZipFileExtractor X(D.Path("s.zip"));
  std::string C;
  X.ExtractFile("stream.xml", C);
  EXPECT_TRUE(C == Expected);
  X.ExtractFile("whole.xml", C);
  EXPECT_TRUE(C == Expected);
  X.ExtractFile("empty.xml", C);
  EXPECT_EQ(C, "");
  if (JudgeAtHand("python3:zipfile")) {
    EXPECT_EQ(RunCommand(PythonJudge() + " -c 'import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                    "sys.exit(z.testzip() is not None or len(z.read(\"stream.xml\")) != int(sys.argv[2]))' " +
                         ShellQuote(D.Path("s.zip")) + " " + std::to_string(Expected.size())),
              0);
  }
}

// The ZIP64 records (sizes, offsets and the directory's end beyond 32 bits) are what
// outside readers find when they are written for every entry, with stored, deflated and
// piece-deflated entries alike.
TEST(ZipArchiveWriter, Zip64RecordsReadBackByOutsideReaders) {
  // The limit is shared by all writers in the process. Restoring it in a destructor also covers a
  // failed ASSERT, which leaves the test early, so later tests get the usual 32-bit limit back.
  struct TRestore {
    ~TRestore() { SetZip64FromForTesting(0xFFFFFFFFu); }
  } Restore;
  std::string Big;
  for (int I = 0; Big.size() < 5 * 1024 * 1024; ++I) Big += "<row r=\"" + std::to_string(I) + "\"><c>x</c></row>";
  TTempDir D;
  // With 0 even the smallest entry reaches the limit. With 100 the entries fall on both sides:
  // small.xml has 4 bytes, stored.bin has 300.
  for (uint64_t From : {uint64_t{0}, uint64_t{100}}) {
    SCOPED_TRACE(From);
    SetZip64FromForTesting(From);
    const std::string Path = D.Path("z64_" + std::to_string(From) + ".zip");
    ASSERT_TRUE(WriteZipFileAtomic(Path, {{"mimetype", "application/x-test", true},
                                          {"small.xml", "<a/>", false},
                                          {"big.xml", Big, false},
                                          {"stored.bin", std::string(300, 'z'), true}}));
    const std::string Bytes = ReadFile(Path);
    // The signatures are searched for in the raw bytes, because a reader would accept the archive
    // just as well without these records.
    EXPECT_NE(Bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);  // the ZIP64 end record
    EXPECT_NE(Bytes.find(std::string("PK\x06\x07", 4)), std::string::npos);  // and its locator
    auto E = ListEntries(Path);  // libzip, with consistency checks
    ASSERT_EQ(E.size(), 4u);
    EXPECT_EQ(E[2].Name, "big.xml");
    TZipFileExtractor X(Path);
    std::string C;
    X.ExtractFile("big.xml", C);
    EXPECT_TRUE(C == Big);
    X.ExtractFile("stored.bin", C);
    EXPECT_EQ(C, std::string(300, 'z'));
    if (JudgeAtHand("unzip")) {
      EXPECT_EQ(RunCommand("unzip -tq " + ShellQuote(Path) + " >/dev/null 2>&1"), 0);
    }
    if (JudgeAtHand("python3:zipfile")) {
      // Exits with 0 only if each checksum holds and small.xml comes back unchanged, so one of the
      // smallest entries is checked by content too.
      EXPECT_EQ(RunCommand(PythonJudge() + " -c 'import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                      "sys.exit(z.testzip() is not None or z.read(\"small.xml\") != b\"<a/>\")' " +
                           ShellQuote(Path)),
                0);
    }
  }
}
