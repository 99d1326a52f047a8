// Reading XLSX and ODS cell texts back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <span>

#include "CpuTime.h"
#include "DocsTestUtil.h"
#include "LibzipArchive.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelDocXMLPieces.h"
#include "ZelZIPObjects.h"

using namespace docstest;

namespace {

::testing::AssertionResult WriteZip(const std::string& Path, const std::vector<std::pair<std::string, std::string>>& Parts) {
  std::string Archive;
  if (!LibzipArchive(Parts, Archive)) return ::testing::AssertionFailure() << "libzip made no archive of the parts";
  return WriteFile(Path, Archive);
}

std::string Sheet(const std::string& Rows) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet><sheetData>" + Rows +
         "</sheetData></worksheet>";
}

std::string Content(const std::string& Rows) {
  return "<?xml version=\"1.0\"?><office:document-content><office:body><office:spreadsheet>"
         "<table:table table:name=\"S\">" + Rows +
         "</table:table></office:spreadsheet></office:body></office:document-content>";
}

// Cell texts with the characters that need escaping, a line break and non-ASCII text.
const TStrArray2D SampleTable = {
    {"name", "a & b", "<tag>"},
    {"\"quoted\" 'x'", "two\nlines", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
};

// The bytes of a text in hexadecimal digits.
std::string ToHex(const std::string& S) {
  static const char* const Digits = "0123456789abcdef";
  std::string H;
  for (unsigned char B : S) H += std::string{Digits[B >> 4], Digits[B & 15]};
  return H;
}

}  // namespace

TEST(DocSheetRead, CellReferences) {
  struct {
    const char* Ref;
    bool Ok;
    int32_t Col, Row;
  } Cases[] = {{"B3", true, 1, 2},   {"AA10", true, 26, 9}, {"A0", false, 0, 0},
               {"3A", false, 0, 0},  {"A", false, 0, 0},    {"AAA1", true, 702, 0},
               {"AAAA1", false, 0, 0}, {"A99999999999", false, 0, 0}, {"", false, 0, 0},
               {"A1B", false, 0, 0}, {"A-1", true, 6, 0}};
  for (const auto& C : Cases) {
    int32_t Col = -5, Row = -5;
    EXPECT_EQ(TDocXLSXMinimal::ParseCellReference(C.Ref, Col, Row), C.Ok) << C.Ref;
    if (C.Ok) {
      EXPECT_EQ(Col, C.Col) << C.Ref;
      EXPECT_EQ(Row, C.Row) << C.Ref;
    }
  }
}

TEST(DocSheetRead, XLSXCellsSharedStringsAndSkips) {
  TTempDir D;
  const std::string File = D.Path("t.xlsx");
  ASSERT_TRUE(WriteZip(
      File, {{"xl/worksheets/sheet1.xml",
              Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>C&amp;1</t></is></c></row>"
                    "<row r=\"2\"><c r=\"B2\"><v>7</v></c><c r=\"C2\" t=\"n\"><v>5</v></c>"
                    "<c r=\"A2\" t=\"s\"><v>9</v></c><c r=\"A2\" t=\"s\"><v>-1</v></c></row>"
                    "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><r><t>rich </t></r><r><t>text</t></r></is></c></row>")},
             {"xl/sharedStrings.xml", "<sst><si><t>a &lt;b&gt;</t></si><si><r><t>x</t></r></si></sst>"}}));
  TDocXLSXMinimal X;
  ASSERT_TRUE(X.LoadFromFile(File)) << X.ErrorText;
  const auto& T = X.GetData();
  ASSERT_EQ(T.size(), 4u);
  EXPECT_EQ(T[0], (TStrArray{"a <b>", "", "C&1"}));
  EXPECT_EQ(T[1], (TStrArray{"", "7", "5"}));
  EXPECT_EQ(T[3][0], "rich text");
}

TEST(DocSheetRead, XLSXTypedCellsReadAsTheirText) {
  TTempDir D;
  const std::string File = D.Path("t.xlsx");
  ASSERT_TRUE(WriteZip(
      File, {{"xl/worksheets/sheet1.xml",
              Sheet("<row r=\"1\"><c r=\"A1\"><v>0.10000000000000001</v></c><c r=\"B1\" t=\"n\"><v>1.5E3</v></c>"
                    "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"b\"><v>0</v></c></row>"
                    "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>CONCAT(\"a\",\"b\")</f><v>ab</v></c>"
                    "<c r=\"B2\"><f>1+1</f><v>2</v></c><c r=\"C2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                    "<c r=\"D2\" t=\"str\"><f>A1&amp;B1</f></c><c r=\"E2\" s=\"5\"><v>-0</v></c></row>"
                    "<row r=\"3\"><c r=\"A3\" t=\"d\"><v>2024-02-29T00:00:00</v></c><c r=\"B3\"><v>123456789012345678</v></c></row>")}}));
  TDocXLSXMinimal X;
  ASSERT_TRUE(X.LoadFromFile(File)) << X.ErrorText;
  const auto& T = X.GetData();
  ASSERT_EQ(T.size(), 3u);
  EXPECT_EQ(T[0], (TStrArray{"0.1", "1500", "TRUE", "FALSE", ""}));
  EXPECT_EQ(T[1], (TStrArray{"ab", "2", "#DIV/0!", "=A1&B1", "0"}));
  EXPECT_EQ(T[2], (TStrArray{"2024-02-29T00:00:00", "1.23456789012346E+017", "", "", ""}));
}

TEST(DocSheetRead, XLSXFailures) {
  TTempDir D;
  TDocXLSXMinimal X;
  X.SetData({{"old"}});
  EXPECT_FALSE(X.LoadFromFile(D.Path("missing.xlsx")));
  EXPECT_TRUE(X.GetData().empty());
  ASSERT_TRUE(WriteZip(D.Path("nosheet.xlsx"), {{"xl/worksheets/sheet1.xml", "<worksheet/>"}}));
  EXPECT_FALSE(X.LoadFromFile(D.Path("nosheet.xlsx")));
  // A cell far away would need a table of billions of cells: refused.
  ASSERT_TRUE(WriteZip(D.Path("huge.xlsx"),
                       {{"xl/worksheets/sheet1.xml",
                         Sheet("<row><c r=\"XFD1\"><v>1</v></c><c r=\"A1048576\"><v>1</v></c></row>")}}));
  EXPECT_FALSE(X.LoadFromFile(D.Path("huge.xlsx")));
  EXPECT_TRUE(X.GetData().empty());
  // A cell past the largest sheet is skipped.
  ASSERT_TRUE(WriteZip(D.Path("far.xlsx"),
                       {{"xl/worksheets/sheet1.xml", Sheet("<row><c r=\"A2000000000\"><v>1</v></c></row>")}}));
  EXPECT_TRUE(X.LoadFromFile(D.Path("far.xlsx")));
  EXPECT_TRUE(X.GetData().empty());
}

TEST(DocSheetRead, TruncatedAndDeepArchivesFailQuickly) {
  TTempDir D;
  std::string Deep;
  for (int I = 0; I < 1000000; ++I) Deep += "<a>";
  ASSERT_TRUE(WriteZip(D.Path("deep.xlsx"), {{"xl/worksheets/sheet1.xml", "<sheetData>" + Deep}}));
  ASSERT_TRUE(WriteZip(D.Path("deep.ods"), {{"content.xml", Deep}}));
  TDocXLSXMinimal Src;
  Src.SetData(SampleTable);
  ASSERT_TRUE(Src.SaveToFile(D.Path("ok.xlsx")));
  const std::string Bytes = ReadFile(D.Path("ok.xlsx"));
  ASSERT_TRUE(WriteFile(D.Path("cut.xlsx"), Bytes.substr(0, Bytes.size() / 2)));
  ASSERT_TRUE(WriteFile(D.Path("cut.ods"), Bytes.substr(0, Bytes.size() / 3)));
  // The same markup flat, as wide as the deep one is deep.
  std::string Flat;
  while (Flat.size() < Deep.size()) Flat += "<a/>";
  ASSERT_TRUE(WriteZip(D.Path("flat.xlsx"), {{"xl/worksheets/sheet1.xml", "<sheetData>" + Flat}}));
  ASSERT_TRUE(WriteZip(D.Path("flat.ods"), {{"content.xml", Flat}}));
  TDocXLSXMinimal X;
  TDocODSMinimal O;
  // No dearer than reading the flat markup: the depth costs nothing more.
  EXPECT_TRUE(CpuWithin(
      5,
      [&] {
        EXPECT_FALSE(X.LoadFromFile(D.Path("deep.xlsx")));
        EXPECT_FALSE(O.LoadFromFile(D.Path("deep.ods")));
        EXPECT_FALSE(X.LoadFromFile(D.Path("cut.xlsx")));
        EXPECT_FALSE(X.ErrorText.empty());
        EXPECT_FALSE(O.LoadFromFile(D.Path("cut.ods")));
      },
      [&] {
        TDocXLSXMinimal FX;
        TDocODSMinimal FO;
        FX.LoadFromFile(D.Path("flat.xlsx"));
        FO.LoadFromFile(D.Path("flat.ods"));
      }));
}

TEST(DocSheetRead, ODSMultiLineSpacedAndCoveredCells) {
  TTempDir D;
  ASSERT_TRUE(WriteZip(
      D.Path("t.ods"),
      {{"content.xml",
        Content("<table:table-row><table:table-cell table:number-columns-spanned=\"2\"><text:p>merged</text:p></table:table-cell>"
                "<table:covered-table-cell/><table:table-cell><text:p>after</text:p></table:table-cell></table:table-row>"
                "<table:table-row><table:table-cell><text:p>line 1</text:p><text:p>a <text:s text:c=\"2\"/>three</text:p></table:table-cell>"
                "<table:covered-table-cell table:number-columns-repeated=\"2\"/>"
                "<table:table-cell><text:p><text:s/>x<text:tab/>y<text:line-break/>z &amp; <text:span>w</text:span>"
                "<text:a xlink:href=\"u\">link</text:a><text:s text:c=\"2000000000\"/></text:p></table:table-cell>"
                "</table:table-row>")}}));
  TDocODSMinimal O;
  ASSERT_TRUE(O.LoadFromFile(D.Path("t.ods"))) << O.ErrorText;
  const auto& T = O.GetData();
  ASSERT_EQ(T.size(), 2u);
  EXPECT_EQ(T[0], (TStrArray{"merged", "", "after", ""}));  // rows as wide as the widest
  ASSERT_EQ(T[1].size(), 4u);
  EXPECT_EQ(T[1][0], "line 1\na   three");
  EXPECT_EQ(T[1][1], "");
  EXPECT_EQ(T[1][3].substr(0, 17), " x\ty\nz & wlink   ");
  EXPECT_EQ(T[1][3].size(), 14u + 32767u);  // a huge blank run is cut to what a cell holds
}

namespace {

// What a load or a streamed read of the file gave, in a child whose address space may grow
// by Room bytes (0: as the system allows): "read R x C" with the table's rows and columns
// (the cells handed on, for a streamed read; "read N runs of C cells" for a read of the
// runs of repeated cells), or "refused: " and the reason; "" when the child did not end by
// itself.
std::string ReadInChild(const std::string& File, bool Streamed, int64_t Room, bool Runs = false) {
  const TChildRun Run = ForkWithCpuLimit(120, 125, [&](int Out) {
    if (Room > 0) {
      const rlim_t Limit = rlim_t(ProcStatusKB("VmSize")) * 1024 + rlim_t(Room);
      const rlimit As{Limit, Limit};
      ::setrlimit(RLIMIT_AS, &As);
    }
    const bool Ods = File.find(".ods") != std::string::npos;
    TDocODSMinimal O;
    TDocXLSXMinimal X;
    std::string What;
    bool Ok;
    int64_t Cells = 0;
    if (Runs) {
      int64_t Handed = 0;
      Ok = O.ReadCellRuns(File, [&](int32_t, int32_t Rows, std::span<const TSheetCellRun> Runs) {
        for (const TSheetCellRun& R : Runs) {
          Cells += int64_t{Rows} * R.Count;
          if (R.Text.empty()) return false;
        }
        Handed += int64_t(Runs.size());
        return true;
      });
      What = "read " + std::to_string(Handed) + " runs of " + std::to_string(Cells) + " cells";
    } else if (Streamed) {
      TSheetCellFunc Count = [&](int32_t, int32_t, std::string&) { return ++Cells > 0; };
      Ok = Ods ? O.ReadCells(File, Count) : X.ReadCells(File, Count);
      What = "read " + std::to_string(Cells);
    } else {
      Ok = Ods ? O.LoadFromFile(File) : X.LoadFromFile(File);
      const TStrArray2D& T = Ods ? O.GetData() : X.GetData();
      What = "read " + std::to_string(T.size()) + " x " + std::to_string(T.empty() ? 0 : T[0].size());
    }
    if (!Ok) What = "refused: " + (Ods ? O.ErrorText : X.ErrorText);
    if (::write(Out, What.data(), What.size()) != ssize_t(What.size())) ::_exit(2);
    ::_exit(0);
  });
  return Run.Exited(0) ? Run.Output : "";
}

}  // namespace

// A table is refused only when the cells its repetition makes go beyond the cap of cells
// (1,048,576 rows of 64 columns), when it would be larger than that (a cell at the end of
// the largest sheet), or when its cells and texts would take more memory than is free
// (here a small file whose cells copy one large text many times, read in a child with
// little room), each with a message that says which. The same file reads where the memory
// suffices; a repetition up to the cap streams every cell. A read of the runs of repeated
// cells hands a repeated row on once, a repeated cell in it once, with their counts, and
// counts no copy of its text against the memory (its reader bounds what it keeps), the cells
// against the cap.
TEST(DocSheetRead, TablesBeyondTheCellCapOrTheFreeMemoryAreRefusedSayingWhich) {
  TTempDir D;
  auto Repeated = [&](const std::string& Name, int64_t Columns, int64_t Rows, const std::string& Text) {
    return WriteZip(D.Path(Name),
                    {{"content.xml", Content("<table:table-row table:number-rows-repeated=\"" + std::to_string(Rows) +
                                             "\"><table:table-cell table:number-columns-repeated=\"" +
                                             std::to_string(Columns) + "\"><text:p>" + Text +
                                             "</text:p></table:table-cell></table:table-row>")}});
  };
  ASSERT_TRUE(Repeated("cap.ods", 64, 1048576, "x") && Repeated("over.ods", 65, 1048576, "x") &&
              Repeated("sheet.ods", 16384, 1048576, "x"));
  ASSERT_TRUE(WriteZip(D.Path("corner.xlsx"),
                       {{"xl/worksheets/sheet1.xml",
                         Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                               "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")}}));
  const std::string Big(64 * 1024, 'x');
  ASSERT_TRUE(Repeated("text.ods", 2048, 1, Big));
  std::string Rows;
  for (int I = 1; I <= 2048; ++I)
    Rows += "<row r=\"" + std::to_string(I) + "\"><c r=\"A" + std::to_string(I) + "\" t=\"s\"><v>0</v></c></row>";
  ASSERT_TRUE(WriteZip(D.Path("text.xlsx"), {{"xl/worksheets/sheet1.xml", Sheet(Rows)},
                                             {"xl/sharedStrings.xml", "<sst><si><t>" + Big + "</t></si></sst>"}}));
  const int64_t Room = 64ll << 20;  // half of what the copies of the text take
  struct {
    const char* File;
    bool Streamed;
    int64_t Room;
    std::string Want;
    bool Runs = false;
  } const Cases[] = {
      {"cap.ods", true, 0, "read " + std::to_string(TDocODSMinimal::MaxReadCells)},
      {"over.ods", true, 0, "refused: the table has too many cells"},
      {"over.ods", false, 0, "refused: the table has too many cells"},
      {"sheet.ods", true, 0, "refused: the table has too many cells"},
      {"corner.xlsx", false, 0, "refused: the worksheet has too many cells"},
      {"corner.xlsx", true, 0, "read 2"},
      {"text.ods", false, 0, "read 1 x 2048"},
      {"text.ods", true, 0, "read 2048"},
      {"text.xlsx", false, 0, "read 2048 x 1"},
      {"text.xlsx", true, 0, "read 2048"},
      {"text.ods", false, Room, "refused: the table needs more memory than is free"},
      {"text.ods", true, Room, "refused: the text the table repeats needs more memory than is free"},
      {"text.xlsx", false, Room, "refused: the table needs more memory than is free"},
      {"text.xlsx", true, Room, "refused: the text the table repeats needs more memory than is free"},
      {"cap.ods", true, 0, "read 1 runs of " + std::to_string(TDocODSMinimal::MaxReadCells) + " cells", true},
      {"over.ods", true, 0, "refused: the table has too many cells", true},
      {"text.ods", true, Room, "read 1 runs of 2048 cells", true},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ReadInChild(D.Path(C.File), C.Streamed, C.Room, C.Runs), C.Want)
        << C.File << (C.Runs ? " in runs" : C.Streamed ? " streamed" : " loaded") << (C.Room ? " with little room" : "");
  TDocODSMinimal O;
  O.SetData({{"old"}});
  EXPECT_FALSE(O.LoadFromFile(D.Path("over.ods")));
  EXPECT_TRUE(O.GetData().empty());
}

namespace {

// What a read in runs handed on, laid out as LoadFromFile lays out its table (every row as
// wide as the widest), with the runs and rows it took and whether every run of one shared
// string showed one text.
struct TRunRead {
  bool Ok = false;
  TStrArray2D Table;
  int64_t Runs = 0, Calls = 0, Cells = 0;
  bool SharedAlike = true;
};

template <class TSheet>
TRunRead ReadRunsAsTable(TSheet& Sheet, const std::string& File) {
  TRunRead R;
  std::map<int64_t, std::string> Shared;
  size_t Widest = 0;
  R.Ok = Sheet.ReadCellRuns(File, [&](int32_t Row, int32_t Rows, std::span<const TSheetCellRun> Runs) {
    ++R.Calls;
    R.Runs += int64_t(Runs.size());
    for (const TSheetCellRun& Run : Runs) {
      if (Run.Text.empty() || Run.Count < 1 || Rows < 1) return false;
      if (Run.Shared >= 0 && !Shared.emplace(Run.Shared, std::string(Run.Text)).first->second.empty())
        R.SharedAlike = R.SharedAlike && Shared[Run.Shared] == Run.Text;
      for (int32_t K = 0; K < Rows; ++K) {
        if (R.Table.size() <= size_t(Row + K)) R.Table.resize(size_t(Row + K) + 1);
        TStrArray& Cells = R.Table[size_t(Row + K)];
        if (Cells.size() < size_t(Run.Column + Run.Count)) Cells.resize(size_t(Run.Column + Run.Count));
        Widest = std::max(Widest, Cells.size());
        for (int32_t C = 0; C < Run.Count; ++C) Cells[size_t(Run.Column + C)] = Run.Text;
        R.Cells += Run.Count;
      }
    }
    return true;
  });
  for (TStrArray& Cells : R.Table) Cells.resize(Widest);
  return R;
}

}  // namespace

TEST(DocSheetRead, ODSRepeatsParagraphsAndStringValues) {
  TTempDir D;
  std::string Trailing = "<table:table-cell table:number-columns-repeated=\"1000\"/>";
  ASSERT_TRUE(WriteZip(
      D.Path("t.ods"),
      {{"content.xml",
        Content("<table:table-row><table:table-cell table:number-columns-repeated=\"3\"><text:p>x</text:p></table:table-cell>"
                "<table:table-cell office:string-value=\"y &amp; z\"/></table:table-row>"
                "<table:table-row table:number-rows-repeated=\"5\"><table:table-cell><text:p>a<text:span>b</text:span></text:p></table:table-cell>" +
                Trailing + "</table:table-row>"
                "<table:table-row><table:table-cell table:number-columns-repeated=\"2000000000\"/></table:table-row>")}}));
  TDocODSMinimal O;
  ASSERT_TRUE(O.LoadFromFile(D.Path("t.ods"))) << O.ErrorText;
  const auto& T = O.GetData();
  // A repeated row with a value stands as often as it is repeated; trailing empty cells
  // and the empty last row (however often repeated) are not part of the table.
  ASSERT_EQ(T.size(), 6u);
  EXPECT_EQ(T[0], (TStrArray{"x", "x", "x", "y & z"}));
  for (size_t R = 1; R < 6; ++R) EXPECT_EQ(T[R], (TStrArray{"ab", "", "", ""})) << R;
  // Read in runs, the repeated row comes once, its cell once, with their counts.
  const TRunRead Runs = ReadRunsAsTable(O, D.Path("t.ods"));
  EXPECT_TRUE(Runs.Ok);
  EXPECT_EQ(Runs.Table, T);
  EXPECT_EQ(Runs.Calls, 2);
  EXPECT_EQ(Runs.Runs, 3);
  EXPECT_EQ(Runs.Cells, 9);
  ASSERT_TRUE(WriteZip(D.Path("none.ods"), {{"content.xml", Content("")}}));
  EXPECT_TRUE(O.LoadFromFile(D.Path("none.ods")));
  EXPECT_TRUE(O.GetData().empty());
  ASSERT_TRUE(WriteZip(D.Path("bad.ods"), {{"content.xml", "<office:document-content/>"}}));
  EXPECT_FALSE(O.LoadFromFile(D.Path("bad.ods")));
}

TEST(DocSheetRead, OwnWritersReadBack) {
  TTempDir D;
  TDocXLSXMinimal X;
  X.SetData(SampleTable);
  ASSERT_TRUE(X.SaveToFile(D.Path("own.xlsx")));
  TDocXLSXMinimal XR;
  ASSERT_TRUE(XR.LoadFromFile(D.Path("own.xlsx")));
  EXPECT_EQ(XR.GetData(), SampleTable);
  TDocODSMinimal O;
  O.SetData(SampleTable);
  ASSERT_TRUE(O.SaveToFile(D.Path("own.ods")));
  TDocODSMinimal OR;
  ASSERT_TRUE(OR.LoadFromFile(D.Path("own.ods")));
  EXPECT_EQ(OR.GetData(), SampleTable);
}

TEST(DocSheetRead, PythonWrittenTablesReadBack) {
  const bool HaveXlsx = JudgeAtHand("python3:openpyxl");
  const bool HaveOds = JudgeAtHand("python3:odf");
  if (!HaveXlsx && !HaveOds) REQUIRE_JUDGE("python3:openpyxl");
  TTempDir D;
  std::string Rows = "rows=[";
  for (const auto& R : SampleTable) {
    Rows += "[";
    for (const auto& C : R) Rows += "bytes.fromhex('" + ToHex(C) + "').decode('utf-8'),";
    Rows += "],";
  }
  Rows += "]\n";
  if (HaveXlsx) {
    WriteFile(D.Path("w.py"), Rows +
                                  "import openpyxl,sys\nwb=openpyxl.Workbook()\nws=wb.active\n"
                                  "for r in rows: ws.append(r)\nwb.save(sys.argv[1])\n");
    ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("w.py")) + " " + ShellQuote(D.Path("p.xlsx"))), 0);
    TDocXLSXMinimal X;
    ASSERT_TRUE(X.LoadFromFile(D.Path("p.xlsx"))) << X.ErrorText;
    EXPECT_EQ(X.GetData(), SampleTable);
  }
  if (HaveOds) {
    WriteFile(D.Path("o.py"),
              Rows +
                  "import sys\nfrom odf.opendocument import OpenDocumentSpreadsheet\n"
                  "from odf.table import Table,TableRow,TableCell\nfrom odf.text import P\n"
                  "doc=OpenDocumentSpreadsheet()\nt=Table(name='S')\n"
                  "for r in rows:\n  tr=TableRow()\n  for c in r:\n"
                  "    tc=TableCell(valuetype='string', stringvalue=c)\n    tr.addElement(tc)\n"
                  "  t.addElement(tr)\ndoc.spreadsheet.addElement(t)\ndoc.save(sys.argv[1])\n");
    ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("o.py")) + " " + ShellQuote(D.Path("p.ods"))), 0);
    TDocODSMinimal O;
    ASSERT_TRUE(O.LoadFromFile(D.Path("p.ods"))) << O.ErrorText;
    EXPECT_EQ(O.GetData(), SampleTable);
    // Paragraph texts (one line each) come back as well.
    WriteFile(D.Path("p.py"),
              "import sys\nfrom odf.opendocument import OpenDocumentSpreadsheet\n"
              "from odf.table import Table,TableRow,TableCell\nfrom odf.text import P\n"
              "doc=OpenDocumentSpreadsheet()\nt=Table(name='S')\ntr=TableRow()\n"
              "for c in ['a & b', '<x>', 'caf\\u00e9']:\n"
              "  tc=TableCell(valuetype='string')\n  tc.addElement(P(text=c))\n  tr.addElement(tc)\n"
              "t.addElement(tr)\ndoc.spreadsheet.addElement(t)\ndoc.save(sys.argv[1])\n");
    ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("p.py")) + " " + ShellQuote(D.Path("q.ods"))), 0);
    ASSERT_TRUE(O.LoadFromFile(D.Path("q.ods"))) << O.ErrorText;
    EXPECT_EQ(O.GetData(), (TStrArray2D{{"a & b", "<x>", "caf\xc3\xa9"}}));
  }
}

TEST(DocSheetRead, RandomDamageIsHandled) {
  TTempDir D;
  TDocXLSXMinimal X;
  X.SetData(SampleTable);
  ASSERT_TRUE(X.SaveToFile(D.Path("ok.xlsx")));
  const std::string Good = ReadFile(D.Path("ok.xlsx"));
  std::mt19937 Rng(11);
  for (int Round = 0; Round < 200; ++Round) {
    std::string Bad = Good;
    for (int K = 0; K < 4; ++K) Bad[Rng() % Bad.size()] = static_cast<char>(Rng());
    ASSERT_TRUE(WriteFile(D.Path("bad.xlsx"), Bad));
    TDocXLSXMinimal R;
    R.LoadFromFile(D.Path("bad.xlsx"));
    TDocODSMinimal O;
    O.LoadFromFile(D.Path("bad.xlsx"));
  }
}

// The counter's table as the window exports it reads back from both formats with its
// counts; the percentages come back as the numbers the cells hold.
TEST(DocSheetRead, OwnExportsReadBackWithTheirCounts) {
  TTempDir D;
  TDocCSV Csv;
  Csv.AddTable({{"the", "12", "12,34%"}, {"a<b&c", "7", "7,5%"}, {"line\r\nbreak", "-3", "0%"},
                {"  spaced", "2147483647", "100%"}});
  Csv.SpreadSheetColumnSpecifications().Add(csDataStr, csWidthDynamic, 0, csAlignDefault);
  Csv.SpreadSheetColumnSpecifications().Add(csDataNumber, csWidthDynamic, 0, csAlignDefault);
  Csv.SpreadSheetColumnSpecifications().Add(csDataPercentage, csWidthDynamic, 0, csAlignDefault);
  Csv.SpreadSheetExportDynamicCellFormat = true;
  ASSERT_TRUE(Csv.SaveAsXLSX(D.Path("t.xlsx")));
  ASSERT_TRUE(Csv.SaveAsODS(D.Path("t.ods")));
  TDocXLSXMinimal X;
  ASSERT_TRUE(X.LoadFromFile(D.Path("t.xlsx"))) << X.ErrorText;
  EXPECT_EQ(X.GetData(), (TStrArray2D{{"the", "12", "0.1234"}, {"a<b&c", "7", "0.075"},
                                      {"line\r\nbreak", "-3", "0"}, {"  spaced", "2147483647", "1"}}));
  // The ODS cells carry their text as written beside their values.
  TDocODSMinimal O;
  ASSERT_TRUE(O.LoadFromFile(D.Path("t.ods"))) << O.ErrorText;
  EXPECT_EQ(O.GetData(), (TStrArray2D{{"the", "12", "12,34%"}, {"a<b&c", "7", "7,5%"},
                                      {"line\nbreak", "-3", "0%"}, {"  spaced", "2147483647", "100%"}}));
}

namespace {

// A judge's reading of a sheet, one line per row, cells separated by tabs: "" for an
// empty cell, "s:" and the text's bytes in hex for a text, "n:" and Python's repr for a
// number, "i:" and the digits for a whole number.
const char* const JudgeHelpers = R"PY(
import sys, math
def cell(v):
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return ''
    if isinstance(v, str):
        return 's:' + v.encode('utf-8').hex()
    if isinstance(v, bool):
        return 's:' + ('TRUE' if v else 'FALSE').encode().hex()
    if isinstance(v, int) or (hasattr(v, 'is_integer') and float(v).is_integer() and abs(v) < 2**53):
        return 'i:%d' % int(v)
    return 'n:' + repr(float(v))
def show(rows):
    for r in rows:
        print('\t'.join(cell(v) for v in r))
)PY";

// The judges' scripts: openpyxl (formulas as their text) and pandas over odfpy.
const char* const OpenpyxlJudge =
    "import openpyxl\n"
    "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
    "show(ws.iter_rows(values_only=True))\n";
const char* const PandasOdsJudge =
    "import pandas as pd\n"
    "df = pd.read_excel(sys.argv[1], engine='odf', header=None)\n"
    "show(df.itertuples(index=False))\n";

// The judge's reading of a file of the folder ("" when the script failed).
std::string JudgeReading(const TTempDir& D, const char* Judge, const std::string& File) {
  WriteFile(D.Path("judge.py"), std::string(JudgeHelpers) + Judge);
  std::string Out;
  if (RunCommand(PythonJudge() + " " + ShellQuote(D.Path("judge.py")) + " " + ShellQuote(D.Path(File)), &Out) != 0) return "";
  return Out;
}

std::string FromHex(const std::string& H) {
  std::string S;
  for (size_t I = 0; I + 1 < H.size(); I += 2) S += static_cast<char>(std::stoi(H.substr(I, 2), nullptr, 16));
  return S;
}

// True when the text is a number in plain decimal notation (no exponent).
bool PlainDecimal(const std::string& T) {
  size_t I = T.size() && T[0] == '-' ? 1 : 0;
  bool Digit = false, Point = false;
  for (; I < T.size(); ++I) {
    if (T[I] >= '0' && T[I] <= '9') Digit = true;
    else if (T[I] == '.' && !Point) Point = true;
    else return false;
  }
  return Digit;
}

// Compares our table with the judge's reading: the same rows and columns, texts alike,
// numbers alike (ours as the text a cell shows: plain decimals, or a percentage).
void ExpectSameAsJudge(const TStrArray2D& Ours, const std::string& Judge) {
  TStrArray2D Theirs;
  size_t Start = 0;
  while (Start < Judge.size()) {
    size_t End = Judge.find('\n', Start);
    if (End == std::string::npos) End = Judge.size();
    TStrArray Row;
    const std::string Line = Judge.substr(Start, End - Start);
    size_t P = 0;
    for (;;) {
      const size_t Tab = Line.find('\t', P);
      Row.push_back(Line.substr(P, Tab == std::string::npos ? std::string::npos : Tab - P));
      if (Tab == std::string::npos) break;
      P = Tab + 1;
    }
    Theirs.push_back(Row);
    Start = End + 1;
  }
  ASSERT_FALSE(Theirs.empty());
  ASSERT_EQ(Ours.size(), Theirs.size());
  for (size_t R = 0; R < Theirs.size(); ++R) {
    ASSERT_EQ(Ours[R].size(), Theirs[R].size()) << "row " << R;
    for (size_t C = 0; C < Theirs[R].size(); ++C) {
      const std::string& J = Theirs[R][C];
      const std::string& O = Ours[R][C];
      const std::string Where = "row " + std::to_string(R) + " column " + std::to_string(C);
      if (J.empty()) {
        EXPECT_EQ(O, "") << Where;
      } else if (J.rfind("s:", 0) == 0) {
        EXPECT_EQ(O, FromHex(J.substr(2))) << Where;
      } else if (!O.empty() && O.back() == '%') {
        const double Want = std::stod(J.substr(2));
        const std::string Digits = O.substr(0, O.size() - 1);
        EXPECT_TRUE(PlainDecimal(Digits)) << Where << ": " << O;
        EXPECT_NEAR(std::stod(Digits) / 100, Want, 1e-12) << Where << ": " << O;
      } else if (J.rfind("i:", 0) == 0) {
        EXPECT_EQ(O, J.substr(2)) << Where;
      } else {
        const double Want = std::stod(J.substr(2));
        EXPECT_TRUE(PlainDecimal(O)) << Where << ": " << O;
        EXPECT_NEAR(PlainDecimal(O) ? std::stod(O) : 0.0, Want, std::fabs(Want) * 1e-14) << Where << ": " << O;
      }
    }
  }
}

// A CSV of 1,000 rows as a user has it: a word, a count (many of them round numbers) and
// a percentage (some as small as 0.01%).
std::string CountsCSV() {
  std::string Csv = "word,count,share\n";
  for (int I = 1; I <= 1000; ++I) {
    const int64_t Count = I % 4 == 0 ? (I % 13) * 100000 : I * 7;
    char Pct[32];
    std::snprintf(Pct, sizeof Pct, "%d.%02d%%", (I * 37) % 100, I % 3 == 0 ? 1 : I % 100);
    if (I % 50 == 0) std::snprintf(Pct, sizeof Pct, "0.01%%");
    Csv += (I % 7 == 0 ? "Stra\xc3\x9f" "e" : "word") + std::to_string(I) + "," + std::to_string(Count) + "," + Pct + "\n";
  }
  return Csv;
}

// Converts files (names without blanks, separated by blanks) with LibreOffice (headless, a
// profile of its own) into their folder.
::testing::AssertionResult ConvertWithLibreOffice(const TTempDir& D, const std::string& Files, const std::string& Target) {
  return SofficeRan(D.Path(), "--convert-to " + Target + " " + Files);
}

}  // namespace

// LibreOffice ends every row of a sheet with formatted rows with the rest of the sheet's
// columns as one repeated empty cell, and the table with the rest of its rows: the table
// read is what pandas reads, from the CSV converted as it is and from the same table with
// a row style and a column of formulas, written by openpyxl (both saved as ODS by
// LibreOffice; formula cells read as the values LibreOffice computed).
TEST(DocSheetRead, ODSSavedByLibreOfficeReadsAsPandasDoes) {
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("python3:pandas");
  REQUIRE_JUDGE("python3:odf");
  REQUIRE_JUDGE("python3:openpyxl");
  TTempDir D;
  ASSERT_TRUE(WriteFile(D.Path("counts.csv"), CountsCSV()));
  WriteFile(D.Path("styled.py"),
            "import csv, sys, openpyxl\nfrom openpyxl.styles import Font\n"
            "wb = openpyxl.Workbook()\nws = wb.active\n"
            "for i, r in enumerate(csv.reader(open(sys.argv[1], encoding='utf-8'))):\n"
            "    if i > 0:\n"
            "        r = [r[0], int(r[1]), float(r[2][:-1]) / 100, '=B%d*2' % (i + 1)]\n"
            "    ws.append(r)\n"
            "    ws.row_dimensions[i + 1].font = Font(bold=True)\n"
            "    if i > 0: ws.cell(row=i + 1, column=3).number_format = '0.00%'\n"
            "wb.save(sys.argv[2])\n");
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("styled.py")) + " " + ShellQuote(D.Path("counts.csv")) + " " +
                       ShellQuote(D.Path("styled.xlsx"))),
            0);
  ASSERT_TRUE(ConvertWithLibreOffice(D, "counts.csv styled.xlsx", "ods"));
  // The row style makes LibreOffice write the trailing empty cells and rows.
  std::string Content;
  TZipFileExtractor(D.Path("styled.ods")).ExtractFile("content.xml", Content);
  ASSERT_NE(Content.find("table:number-columns-repeated=\"16381\""), std::string::npos);
  for (const char* File : {"counts.ods", "styled.ods"}) {
    TDocODSMinimal O;
    ASSERT_TRUE(O.LoadFromFile(D.Path(File))) << File << ": " << O.ErrorText;
    ExpectSameAsJudge(O.GetData(), JudgeReading(D, PandasOdsJudge, File));
    EXPECT_EQ(O.GetData().size(), 1001u) << File;
  }
}

// The same table saved as XLSX by LibreOffice: the counts read as whole numbers and the
// percentages as the plain decimals the cells hold, as openpyxl reads them.
TEST(DocSheetRead, XLSXSavedByLibreOfficeReadsAsOpenpyxlDoes) {
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("python3:openpyxl");
  TTempDir D;
  ASSERT_TRUE(WriteFile(D.Path("counts.csv"), CountsCSV()));
  ASSERT_TRUE(ConvertWithLibreOffice(D, "counts.csv", "xlsx"));
  TDocXLSXMinimal X;
  ASSERT_TRUE(X.LoadFromFile(D.Path("counts.xlsx"))) << X.ErrorText;
  ExpectSameAsJudge(X.GetData(), JudgeReading(D, OpenpyxlJudge, "counts.xlsx"));
  EXPECT_EQ(X.GetData().size(), 1001u);
}

// openpyxl writes every formula with an empty cached value: it reads as its formula, as
// openpyxl reads it; round numbers read in plain decimals.
TEST(DocSheetRead, XLSXWithFormulasByOpenpyxl) {
  REQUIRE_JUDGE("python3:openpyxl");
  TTempDir D;
  WriteFile(D.Path("make.py"),
            "import openpyxl, sys\nwb = openpyxl.Workbook()\nws = wb.active\n"
            "ws.append(['n', 'double', 'share'])\n"
            "for i, v in enumerate([100000, 300000, 1000000, 0.0001, 2.5, 1e-05, 123456.75, 7]):\n"
            "    ws.append([v, '=A%d*2' % (i + 2), '=A%d/SUM(A$2:A$9)' % (i + 2)])\n"
            "ws.append(['total', '=SUM(B2:B9)', None, '=\"a\"&\"b\"'])\n"
            "wb.save(sys.argv[1])\n");
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("make.py")) + " " + ShellQuote(D.Path("f.xlsx"))), 0);
  TDocXLSXMinimal X;
  ASSERT_TRUE(X.LoadFromFile(D.Path("f.xlsx"))) << X.ErrorText;
  ExpectSameAsJudge(X.GetData(), JudgeReading(D, OpenpyxlJudge, "f.xlsx"));
  ASSERT_EQ(X.GetData().size(), 10u);
  EXPECT_EQ(X.GetData()[1], (TStrArray{"100000", "=A2*2", "=A2/SUM(A$2:A$9)", ""}));
  EXPECT_EQ(X.GetData()[4][0], "0.0001");
}

// Numbers read as LibreOffice shows them in a cell of the General format (each pair as
// LibreOffice 7.4 exported it "as shown").
TEST(DocSheetRead, XLSXNumbersAsAGeneralCellShowsThem) {
  const std::pair<const char*, const char*> Cases[] = {
      {"100000", "100000"}, {"300000", "300000"}, {"1000000", "1000000"}, {"0.0001", "0.0001"},
      {"1E-4", "0.0001"}, {"1e-05", "0.00001"}, {"1e-06", "0.000001"}, {"1e-09", "0.000000001"},
      {"1.234e-09", "0.000000001234"}, {"1.2345678e-09", "0.0000000012345678"},
      {"1.23456789e-09", "1.23456789E-09"}, {"9.99e-10", "9.99E-10"}, {"1e-10", "1E-10"},
      {"1.5e-10", "1.5E-10"}, {"5e-324", "5E-324"}, {"1.2345678901e-05", "0.000012345678901"},
      {"1.234567890123e-05", "1.234567890123E-05"}, {"0.01234567890123457", "0.0123456789012346"},
      {"0.30000000000000004", "0.3"}, {"0.3333333333333333", "0.333333333333333"},
      {"-1234567.891", "-1234567.891"}, {"123456789.1234568", "123456789.123457"},
      {"123456789012345.7", "123456789012346"}, {"999999999999999.9", "1000000000000000"},
      {"1234567890123456", "1234567890123456"}, {"9007199254740991", "9007199254740991"},
      {"9007199254740992", "9.00719925474099E+015"}, {"-9007199254740992", "-9.00719925474099E+015"},
      {"9999999999999998", "1E+016"}, {"1e+16", "1E+016"}, {"1e+20", "1E+020"},
      {"1.234567890123457e+17", "1.23456789012346E+017"}, {"1e15", "1000000000000000"},
      {"-0", "0"}, {"100000.5", "100000.5"}, {" 42 ", "42"}, {"abc", "abc"}};
  std::string Rows;
  int N = 0;
  for (const auto& C : Cases)
    Rows += "<row><c r=\"A" + std::to_string(++N) + "\"><v>" + C.first + "</v></c></row>";
  TTempDir D;
  ASSERT_TRUE(WriteZip(D.Path("n.xlsx"), {{"xl/worksheets/sheet1.xml", Sheet(Rows)}}));
  TDocXLSXMinimal X;
  ASSERT_TRUE(X.LoadFromFile(D.Path("n.xlsx"))) << X.ErrorText;
  ASSERT_EQ(X.GetData().size(), std::size(Cases));
  for (size_t I = 0; I < std::size(Cases); ++I) EXPECT_EQ(X.GetData()[I][0], Cases[I].second) << Cases[I].first;
}

// A typed cell whose paragraph is empty shows its value: pandas writes a 0 so (value 0, an
// empty paragraph), and the table reads as pandas reads the same file back.
TEST(DocSheetRead, ODSTypedCellsWithEmptyParagraphsReadAsPandasDoes) {
  REQUIRE_JUDGE("python3:pandas");
  REQUIRE_JUDGE("python3:odf");
  TTempDir D;
  WriteFile(D.Path("w.py"),
            "import sys, pandas\n"
            "pandas.DataFrame({'n': [0, 1]}).to_excel(sys.argv[1] + '/p.ods', engine='odf')\n"
            "pandas.DataFrame({'f': [0.0, -2.5, 0.25], 'b': [True, False, True], 'i': [0, 0, 7]})"
            ".to_excel(sys.argv[1] + '/q.ods', engine='odf', index=False)\n");
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("w.py")) + " " + ShellQuote(D.Path())), 0);
  ASSERT_NE(ReadFile(D.Path("p.ods")).size(), 0u);
  for (const char* File : {"p.ods", "q.ods"}) {
    TDocODSMinimal O;
    ASSERT_TRUE(O.LoadFromFile(D.Path(File))) << File << ": " << O.ErrorText;
    ExpectSameAsJudge(O.GetData(), JudgeReading(D, PandasOdsJudge, File));
  }
  TDocODSMinimal O;
  ASSERT_TRUE(O.LoadFromFile(D.Path("p.ods")));
  EXPECT_EQ(O.GetData(), (TStrArray2D{{"", "n"}, {"0", "0"}, {"1", "1"}}));
}

// Every value type with its value attribute, and cells whose paragraphs do hold text
// (that text is what the cell shows).
TEST(DocSheetRead, ODSTypedValuesOfEveryKind) {
  TTempDir D;
  auto Cell = [](const std::string& Attributes, const std::string& Paragraph = "<text:p/>") {
    return "<table:table-cell " + Attributes + ">" + Paragraph + "</table:table-cell>";
  };
  ASSERT_TRUE(WriteZip(
      D.Path("t.ods"),
      {{"content.xml",
        Content("<table:table-row>" + Cell("office:value-type=\"float\" office:value=\"0.0\"") +
                Cell("office:value-type=\"percentage\" office:value=\"0.125\"") +
                Cell("office:value-type=\"currency\" office:currency=\"EUR\" office:value=\"-3.50\"") +
                Cell("office:value-type=\"date\" office:date-value=\"2024-02-29T10:30:00\"") +
                Cell("office:value-type=\"time\" office:time-value=\"PT01H02M03S\"") +
                Cell("office:value-type=\"boolean\" office:boolean-value=\"true\"") +
                Cell("office:value-type=\"boolean\" office:boolean-value=\"false\"", "") +
                Cell("office:value-type=\"float\" office:value=\"12\"", "<text:p>12,00 €</text:p>") +
                Cell("office:value-type=\"string\" office:string-value=\"s\"", "") +
                Cell("office:value-type=\"float\" office:value=\"1e20\"", "") +
                "</table:table-row>")}}));
  TDocODSMinimal O;
  ASSERT_TRUE(O.LoadFromFile(D.Path("t.ods"))) << O.ErrorText;
  EXPECT_EQ(O.GetData(), (TStrArray2D{{"0", "0.125", "-3.5", "2024-02-29T10:30:00", "PT01H02M03S", "TRUE", "FALSE",
                                       "12,00 \xe2\x82\xac", "s", "1E+020"}}));
}

namespace {

// An ODS package as LibreOffice opens it (with its manifest and namespaces), of a table of
// the rows' markup.
bool WriteODSPackage(const std::string& Path, const std::string& Rows) {
  const std::string Ns =
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"";
  const std::string Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content" + Ns +
                          "><office:body><office:spreadsheet><table:table table:name=\"S\">" + Rows +
                          "</table:table></office:spreadsheet></office:body></office:document-content>";
  const std::string Manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";
  return WriteZip(Path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                         {"content.xml", Xml},
                         {"META-INF/manifest.xml", Manifest}});
}

// LibreOffice's reading of a sheet of the folder (converted to CSV, the cells as shown):
// its rows without the empty ones at the end, each Width cells wide.
TStrArray2D LibreOfficeReading(const TTempDir& D, const std::string& File, size_t Width) {
  const std::string Csv = ConvertWithSoffice(D.Path(), File, "csv");
  TDocCSV Judge;
  Judge.LoadFromText(Csv);
  TStrArray2D Theirs = Judge.Data;
  while (!Theirs.empty() && Theirs.back() == TStrArray(Theirs.back().size())) Theirs.pop_back();
  for (auto& R : Theirs) R.resize(Width);
  return Theirs;
}

}  // namespace

// A cell repeated 0 or -2 times stands once, as LibreOffice reads it: the later cells keep
// their columns. LibreOffice's own reading of the file (converted to CSV) is the judge.
TEST(DocSheetRead, ODSCellsRepeatedZeroTimesStandOnceAsLibreOfficeReadsThem) {
  TTempDir D;
  auto Cell = [](const std::string& Repeat, const std::string& Text) {
    return "<table:table-cell" + (Repeat.empty() ? "" : " table:number-columns-repeated=\"" + Repeat + "\"") +
           " office:value-type=\"string\"><text:p>" + Text + "</text:p></table:table-cell>";
  };
  const std::string Rows = "<table:table-row>" + Cell("0", "a") + Cell("", "b") + Cell("-2", "c") + Cell("", "d") +
                           Cell("2", "e") + Cell("x", "f") + "</table:table-row><table:table-row>" + Cell("", "g") +
                           Cell("0", "") + Cell("", "h") + "</table:table-row>";
  ASSERT_TRUE(WriteODSPackage(D.Path("r.ods"), Rows));
  TDocODSMinimal O;
  ASSERT_TRUE(O.LoadFromFile(D.Path("r.ods"))) << O.ErrorText;
  EXPECT_EQ(O.GetData(), (TStrArray2D{{"a", "b", "c", "d", "e", "e", "f"}, {"g", "", "h", "", "", "", ""}}));
  REQUIRE_JUDGE("soffice");
  EXPECT_EQ(O.GetData(), LibreOfficeReading(D, "r.ods", O.GetData()[0].size()));
}

// A cell whose paragraphs hold no character shows its string value (a string cell, or one
// of no type) or its typed value, as LibreOffice shows them; paragraphs with text show
// that text, and empty paragraphs without any value show the line breaks between them.
// LibreOffice's own reading of the file is the judge.
TEST(DocSheetRead, ODSStringValuesBesideEmptyParagraphsReadAsLibreOfficeShowsThem) {
  TTempDir D;
  const char* const Cells[] = {
      "office:value-type=\"string\" office:string-value=\"sv\"><text:p/>",
      "office:value-type=\"string\" office:string-value=\"sv &amp; w\"><text:p></text:p>",
      "office:value-type=\"string\" office:string-value=\"sv\"><text:p/><text:p/>",
      "office:string-value=\"sv\"><text:p/>",
      "office:value-type=\"string\" office:string-value=\"sv\" table:number-columns-repeated=\"2\"><text:p/>",
      "office:value-type=\"float\" office:value=\"3\" office:string-value=\"sv\"><text:p/>",
      "office:value-type=\"float\" office:value=\"3\"><text:p/><text:p/>",
      "office:value-type=\"string\" office:string-value=\"\"><text:p>p</text:p>",
      "office:value-type=\"string\"><text:p/><text:p/>",
      "><text:p/><text:p>x</text:p>",
  };
  std::string Rows;
  for (const char* C : Cells)
    Rows += std::string("<table:table-row><table:table-cell ") + C +
            "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>end</text:p>"
            "</table:table-cell></table:table-row>";
  ASSERT_TRUE(WriteODSPackage(D.Path("sv.ods"), Rows));
  TDocODSMinimal O;
  ASSERT_TRUE(O.LoadFromFile(D.Path("sv.ods"))) << O.ErrorText;
  EXPECT_EQ(O.GetData(), (TStrArray2D{{"sv", "end", ""},
                                      {"sv & w", "end", ""},
                                      {"sv", "end", ""},
                                      {"sv", "end", ""},
                                      {"sv", "sv", "end"},
                                      {"3", "end", ""},
                                      {"3", "end", ""},
                                      {"p", "end", ""},
                                      {"\n", "end", ""},
                                      {"\nx", "end", ""}}));
  REQUIRE_JUDGE("soffice");
  EXPECT_EQ(O.GetData(), LibreOfficeReading(D, "sv.ods", 3));
}

// A megabyte of "&" in one cell reads in time that grows with the cell, as a megabyte of
// references does (each "&" looks no further than a reference can be long).
TEST(DocSheetRead, ACellOfAmpersandsReadsInLinearTime) {
  TTempDir D;
  const std::string Amps(1 << 20, '&');
  std::string Escaped, Refs;
  Escaped.reserve(5 * Amps.size());
  for (size_t I = 0; I < Amps.size(); ++I) Escaped += "&amp;";
  Refs.reserve(Amps.size());
  while (Refs.size() < Amps.size()) Refs += "&#38;";
  // What an XML writer writes for a megabyte of "&" is references: the reference reading is
  // that; the hostile one holds the bare "&" (a tolerant reader takes them as text).
  auto Xlsx = [&](const std::string& Name, const std::string& Text) {
    return WriteZip(D.Path(Name), {{"xl/worksheets/sheet1.xml", Sheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
                                   {"xl/sharedStrings.xml", "<sst><si><t>" + Text + "</t></si></sst>"}});
  };
  auto Ods = [&](const std::string& Name, const std::string& Text) {
    return WriteZip(D.Path(Name),
                    {{"content.xml", Content("<table:table-row><table:table-cell><text:p>" + Text +
                                             "</text:p></table:table-cell></table:table-row>")}});
  };
  ASSERT_TRUE(Xlsx("amps.xlsx", Amps) && Xlsx("refs.xlsx", Refs) && Ods("amps.ods", Amps) && Ods("refs.ods", Refs));
  struct {
    const char* Amps;
    const char* Refs;
  } const Files[] = {{"amps.xlsx", "refs.xlsx"}, {"amps.ods", "refs.ods"}};
  for (const auto& F : Files) {
    auto Load = [&](const char* File) {
      for (int I = 0; I < 3; ++I) {
        TDocXLSXMinimal X;
        TDocODSMinimal O;
        const bool Ok = std::string(File).find(".ods") != std::string::npos ? O.LoadFromFile(D.Path(File))
                                                                            : X.LoadFromFile(D.Path(File));
        if (!Ok) std::abort();
      }
    };
    const auto [Cost, Reference] = ChildCostBesideReference([&] { Load(F.Amps); }, 20, [&] { Load(F.Refs); });
    ASSERT_TRUE(Cost.Finished) << F.Amps << " failed or took more than 20 s of CPU";
    EXPECT_LT(Cost.CpuSeconds, 10 * Reference + 0.1) << F.Amps << ": reference " << Reference;
  }
  TDocXLSXMinimal X;
  ASSERT_TRUE(X.LoadFromFile(D.Path("amps.xlsx")));
  EXPECT_TRUE(X.GetData()[0][0] == Amps);
  TDocODSMinimal O;
  ASSERT_TRUE(O.LoadFromFile(D.Path("refs.ods")));
  EXPECT_TRUE(O.GetData()[0][0] == std::string(Refs.size() / 5, '&'));
}

// 26.8 million empty shared strings packed into a file of about 200 KB: each string held
// costs memory, so their number is bounded in proportion to the file (twenty times its size
// beyond a fixed allowance); the file is refused with a message, soon.
TEST(DocSheetRead, SharedStringsAreBoundedByTheFilesSize) {
  TTempDir D;
  std::string Strings = "<sst>";
  const int64_t Count = 26800000;
  Strings.reserve(size_t(Count) * 5 + 16);
  for (int64_t I = 0; I < Count; ++I) Strings += "<si/>";
  Strings += "</sst>";
  ASSERT_TRUE(WriteZip(D.Path("si.xlsx"), {{"xl/worksheets/sheet1.xml", Sheet("<row><c r=\"A1\" t=\"s\"><v>7</v></c></row>")},
                                           {"xl/sharedStrings.xml", Strings}}));
  std::string().swap(Strings);
  const double Size = double(ReadFile(D.Path("si.xlsx")).size());
  const TChildCost Cost = ChildCost(
      [&] {
        TDocXLSXMinimal X;
        if (X.LoadFromFile(D.Path("si.xlsx")) || X.ErrorText.empty()) std::abort();
      },
      30);
  ASSERT_TRUE(Cost.Finished) << "read the file, gave no reason, or took more than 30 s of CPU";
  EXPECT_LT(Cost.GrewBytes, 20 * Size + TPackedReadBudget::HeldAllowance + 32.0 * 1024 * 1024) << "file of " << Size;
  TDocXLSXMinimal X;
  EXPECT_FALSE(X.LoadFromFile(D.Path("si.xlsx")));
  EXPECT_NE(X.ErrorText.find("shared strings"), std::string::npos) << X.ErrorText;
}

// The reader of the cells as they come stops at the next element once it is told to.
TEST(DocSheetRead, ReadingCellsStopsWhenToldTo) {
  TTempDir D;
  TStrArray2D Rows;
  for (int I = 0; I < 20000; ++I) Rows.push_back({"r" + std::to_string(I), std::to_string(I)});
  TDocXLSXMinimal X;
  X.SetData(Rows);
  ASSERT_TRUE(X.SaveToFile(D.Path("t.xlsx")));
  TDocODSMinimal O;
  O.SetData(Rows);
  ASSERT_TRUE(O.SaveToFile(D.Path("t.ods")));
  for (const char* File : {"t.xlsx", "t.ods"}) {
    std::atomic<bool> Stop{false};
    int64_t Cells = 0, After = 0;
    TSheetCellFunc Each = [&](int32_t Row, int32_t Col, std::string& Text) {
      if (Stop) ++After;
      EXPECT_EQ(Text, Rows[size_t(Row)][size_t(Col)]);
      if (++Cells == 1000) Stop = true;
      return true;
    };
    TDocXLSXMinimal RX;
    TDocODSMinimal RO;
    const bool Read = std::string(File) == "t.ods" ? RO.ReadCells(D.Path(File), Each, &Stop)
                                                   : RX.ReadCells(D.Path(File), Each, &Stop);
    EXPECT_FALSE(Read) << File;
    EXPECT_EQ(Cells, 1000) << File;
    EXPECT_EQ(After, 0) << File;
    // Read to the end, every cell comes, in order.
    Cells = 0;
    Stop = false;
    int64_t Last = -1;
    Each = [&](int32_t Row, int32_t Col, std::string&) {
      EXPECT_GT(int64_t(Row) * 2 + Col, Last);
      Last = int64_t(Row) * 2 + Col;
      ++Cells;
      return true;
    };
    EXPECT_TRUE(std::string(File) == "t.ods" ? RO.ReadCells(D.Path(File), Each) : RX.ReadCells(D.Path(File), Each));
    EXPECT_EQ(Cells, 40000) << File;
  }
}

// The program's own ODS export of the largest sheet, 1,048,576 rows, reads back whole (its
// content part is far larger than any part read whole in memory).
TEST(DocSheetRead, OwnODSOfTheLargestSheetReadsBack) {
  TTempDir D;
  TStrArray2D Rows;
  Rows.reserve(1048576);
  for (int I = 0; I < 1048576; ++I) Rows.push_back({"word" + std::to_string(I) + " with some longer text", std::to_string(I)});
  TDocODSMinimal O;
  O.SetData(Rows);
  ASSERT_TRUE(O.SaveToFile(D.Path("big.ods")));
  TDocODSMinimal R;
  ASSERT_TRUE(R.LoadFromFile(D.Path("big.ods"))) << R.ErrorText;
  ASSERT_EQ(R.GetData().size(), Rows.size());
  size_t Differ = 0;
  for (size_t I = 0; I < Rows.size(); ++I) Differ += R.GetData()[I] != Rows[I];
  EXPECT_EQ(Differ, 0u);
}

namespace {

// The peak memory LoadFromFile adds, in a child of its own.
template <class TSheet>
TChildCost LoadCost(const std::string& File, size_t Rows) {
  return ChildCost(
      [&] {
        TSheet S;
        if (!S.LoadFromFile(File) || S.GetData().size() != Rows) std::abort();
      },
      600);
}

// A file path of a list of the largest sheet's length: folders of a thousand files each,
// named as a file list holds them.
std::string ArchivePath(int I) {
  char P[96];
  std::snprintf(P, sizeof P, "/home/lexavo/Documents/archive/folder-%04d/file-%07d.txt", I / 1000, I);
  return P;
}

// The lines of a text (without line breaks; a last line break ends no further line).
TStrArray TextLines(const std::string& Text) {
  TStrArray Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    const size_t End = std::min(Text.find('\n', Start), Text.size());
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}

// How many rows of the table differ from the one-column rows of Lines (and the first).
std::string DifferingRows(const TStrArray2D& Table, const TStrArray& Lines) {
  size_t Differ = 0, First = 0;
  for (size_t I = 0; I < std::min(Table.size(), Lines.size()); ++I)
    if (Table[I] != TStrArray{Lines[I]} && Differ++ == 0) First = I;
  if (Differ == 0 && Table.size() == Lines.size()) return "";
  return std::to_string(Table.size()) + " rows of " + std::to_string(Lines.size()) + ", " + std::to_string(Differ) +
         " differing, the first at " + std::to_string(First);
}

}  // namespace

// LibreOffice's own ODS of the largest sheet of file paths, 1,048,576 x 1 (a file of about
// 3 MB whose content part is more than 70 times as large), reads whole, as does the XLSX
// LibreOffice saves from the same table, and an ODS of 330,000 of the paths (1 MB): cell
// for cell the lines LibreOffice read. The ODS takes no more than twice the XLSX's memory.
TEST(DocSheetRead, ODSOfTheLargestSheetSavedByLibreOfficeReads) {
  REQUIRE_JUDGE("soffice");
  TTempDir D;
  std::string Csv, Part;
  for (int I = 0; I < 1048576; ++I) {
    Csv += ArchivePath(I) + "\n";
    if (I == 329999) Part = Csv;
  }
  ASSERT_TRUE(WriteFile(D.Path("tall.csv"), Csv));
  ASSERT_TRUE(WriteFile(D.Path("part.csv"), Part));
  ASSERT_TRUE(ConvertWithLibreOffice(D, "tall.csv part.csv", "ods"));
  ASSERT_TRUE(ConvertWithLibreOffice(D, "tall.csv", "xlsx"));
  const TStrArray Lines = TextLines(Csv), PartLines = TextLines(Part);
  std::string().swap(Csv);
  {
    TDocODSMinimal O;
    EXPECT_TRUE(O.LoadFromFile(D.Path("part.ods"))) << O.ErrorText;
    EXPECT_EQ(DifferingRows(O.GetData(), PartLines), "");
  }
  {
    TDocODSMinimal O;
    EXPECT_TRUE(O.LoadFromFile(D.Path("tall.ods"))) << O.ErrorText;
    EXPECT_EQ(DifferingRows(O.GetData(), Lines), "");
  }
  {
    TDocXLSXMinimal X;
    EXPECT_TRUE(X.LoadFromFile(D.Path("tall.xlsx"))) << X.ErrorText;
    EXPECT_EQ(DifferingRows(X.GetData(), Lines), "");
  }
  const TChildCost Ods = LoadCost<TDocODSMinimal>(D.Path("tall.ods"), 1048576);
  const TChildCost Xlsx = LoadCost<TDocXLSXMinimal>(D.Path("tall.xlsx"), 1048576);
  ASSERT_TRUE(Ods.Finished && Xlsx.Finished);
  EXPECT_LT(Ods.GrewBytes, 2 * Xlsx.GrewBytes) << "XLSX " << Xlsx.GrewBytes;
}

// Sheets with a value in the first row and one in the last row of the largest sheet (and in
// row 300,000 of a 5 KB file), written by openpyxl and odfpy and saved again by LibreOffice:
// the rows between are empty and cost no text; the table is as tall as the judges find it,
// openpyxl for the XLSX files and pandas for the ODS files.
TEST(DocSheetRead, SheetsWithTheFirstAndLastRowFilledByOpenpyxlOdfpyAndLibreOfficeRead) {
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("python3:openpyxl");
  REQUIRE_JUDGE("python3:odf");
  REQUIRE_JUDGE("python3:pandas");
  TTempDir D;
  const std::string First = "/home/lexavo/first.txt", Last = "/home/lexavo/last.txt";
  WriteFile(D.Path("make.py"),
            "import sys, openpyxl\n"
            "from odf.opendocument import OpenDocumentSpreadsheet\n"
            "from odf.table import Table, TableRow, TableCell\nfrom odf.text import P\n"
            "first, last = sys.argv[2], sys.argv[3]\n"
            "for rows, name in ((1048576, 'far'), (300000, 'mid')):\n"
            "    wb = openpyxl.Workbook(); ws = wb.active\n"
            "    ws['A1'] = first; ws['A%d' % rows] = last\n"
            "    wb.save(sys.argv[1] + '/' + name + '.xlsx')\n"
            "def row(text):\n"
            "    r = TableRow(); c = TableCell(valuetype='string'); c.addElement(P(text=text)); r.addElement(c)\n"
            "    return r\n"
            "doc = OpenDocumentSpreadsheet(); t = Table(name='S')\n"
            "t.addElement(row(first)); t.addElement(TableRow(numberrowsrepeated=1048574)); t.addElement(row(last))\n"
            "doc.spreadsheet.addElement(t); doc.save(sys.argv[1] + '/odfpy.ods')\n");
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("make.py")) + " " + ShellQuote(D.Path()) + " " +
                       ShellQuote(First) + " " + ShellQuote(Last)),
            0);
  ASSERT_LT(ReadFile(D.Path("mid.xlsx")).size(), 6000u);
  ASSERT_TRUE(RunCommand("cp " + ShellQuote(D.Path("far.xlsx")) + " " + ShellQuote(D.Path("lo.xlsx"))) == 0);
  ASSERT_TRUE(ConvertWithLibreOffice(D, "lo.xlsx", "ods"));
  // LibreOffice saves its own XLSX of the sheet, over the copy it read.
  ASSERT_TRUE(SofficeRan(D.Path(), "--convert-to xlsx --outdir out lo.xlsx"));
  ASSERT_TRUE(RunCommand("mv " + ShellQuote(D.Path("out/lo.xlsx")) + " " + ShellQuote(D.Path("lo.xlsx"))) == 0);
  // Each judge prints the rows it finds, then the first and the last cell of column A.
  const char* const Openpyxl =
      "import openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "print(ws.max_row); show([[ws.cell(1, 1).value], [ws.cell(ws.max_row, 1).value]])\n";
  const char* const Pandas =
      "import pandas as pd\n"
      "df = pd.read_excel(sys.argv[1], engine='odf', header=None)\n"
      "print(len(df)); show([[df.iloc[0, 0]], [df.iloc[-1, 0]]])\n";
  struct {
    const char* File;
    const char* Judge;
    size_t Rows;
  } const Files[] = {{"far.xlsx", Openpyxl, 1048576}, {"mid.xlsx", Openpyxl, 300000}, {"lo.xlsx", Openpyxl, 1048576},
                     {"odfpy.ods", Pandas, 1048576},  {"lo.ods", Pandas, 1048576}};
  const std::string Want = "s:" + ToHex(First) + "\ns:" + ToHex(Last) + "\n";
  for (const auto& F : Files) {
    EXPECT_EQ(JudgeReading(D, F.Judge, F.File), std::to_string(F.Rows) + "\n" + Want) << F.File;
    const bool Ods = std::string(F.File).find(".ods") != std::string::npos;
    TDocODSMinimal O;
    TDocXLSXMinimal X;
    ASSERT_TRUE(Ods ? O.LoadFromFile(D.Path(F.File)) : X.LoadFromFile(D.Path(F.File)))
        << F.File << ": " << (Ods ? O.ErrorText : X.ErrorText);
    const TStrArray2D& T = Ods ? O.GetData() : X.GetData();
    ASSERT_EQ(T.size(), F.Rows) << F.File;
    size_t Filled = 0;
    for (const auto& R : T) {
      ASSERT_EQ(R.size(), 1u) << F.File;
      Filled += !R[0].empty();
    }
    EXPECT_EQ(T.front()[0], First) << F.File;
    EXPECT_EQ(T.back()[0], Last) << F.File;
    EXPECT_EQ(Filled, 2u) << F.File;
  }
}

// The program's own XLSX export of 800,000 file paths (inline strings, a file of a few MB
// whose worksheet is far larger) reads whole, row for row as openpyxl reads it.
TEST(DocSheetRead, OwnXLSXExportOfEightHundredThousandPathsReadsAsOpenpyxlDoes) {
  REQUIRE_JUDGE("python3:openpyxl");
  TTempDir D;
  {
    TStrArray2D Rows;
    Rows.reserve(800000);
    for (int I = 0; I < 800000; ++I) Rows.push_back({ArchivePath(I)});
    TDocXLSXMinimal X;
    X.SetData(std::move(Rows));
    ASSERT_TRUE(X.SaveToFile(D.Path("own.xlsx")));
  }
  WriteFile(D.Path("lines.py"),
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
            "with open(sys.argv[2], 'w', encoding='utf-8', newline='\\n') as out:\n"
            "    for r in ws.iter_rows(values_only=True):\n"
            "        out.write('\\t'.join('' if v is None else str(v) for v in r) + '\\n')\n");
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("lines.py")) + " " + ShellQuote(D.Path("own.xlsx")) + " " +
                       ShellQuote(D.Path("judge.txt"))),
            0);
  const TStrArray Lines = TextLines(ReadFile(D.Path("judge.txt")));
  ASSERT_EQ(Lines.size(), 800000u);
  EXPECT_EQ(Lines.back(), ArchivePath(799999));
  TDocXLSXMinimal X;
  ASSERT_TRUE(X.LoadFromFile(D.Path("own.xlsx"))) << X.ErrorText;
  EXPECT_EQ(DifferingRows(X.GetData(), Lines), "");
}

// LibreOffice writes one shared string for the cells that show one text: read in runs,
// each cell that shows a shared string comes with the string's number and its text,
// neighbours that show the same one as one run, and laid out as a table the runs give what
// openpyxl reads (and what LoadFromFile reads), numbers beside them.
TEST(DocSheetRead, XLSXRunsOfSharedStringsOfLibreOfficeGiveTheCellsOpenpyxlReads) {
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("python3:openpyxl");
  TTempDir D;
  std::string Csv;
  for (int I = 0; I < 300; ++I) {
    const std::string N = "/data/f" + std::to_string(I % 7) + ".txt";
    Csv += N + "," + N + "," + N + "," + std::to_string(I) + ",/data/a.txt," + (I % 2 ? "x" : N) + ",,/data/a.txt\n";
  }
  ASSERT_TRUE(WriteFile(D.Path("f.csv"), Csv));
  ASSERT_TRUE(ConvertWithLibreOffice(D, "f.csv", "xlsx"));
  std::string SharedPart;
  TZipFileExtractor(D.Path("f.xlsx")).ExtractFile("xl/sharedStrings.xml", SharedPart);
  ASSERT_NE(SharedPart.find("/data/a.txt"), std::string::npos);
  TDocXLSXMinimal X;
  const TRunRead Runs = ReadRunsAsTable(X, D.Path("f.xlsx"));
  ASSERT_TRUE(Runs.Ok) << X.ErrorText;
  EXPECT_TRUE(Runs.SharedAlike);
  ExpectSameAsJudge(Runs.Table, JudgeReading(D, OpenpyxlJudge, "f.xlsx"));
  ASSERT_TRUE(X.LoadFromFile(D.Path("f.xlsx"))) << X.ErrorText;
  EXPECT_EQ(Runs.Table, X.GetData());
  // Each row: the three neighbours, the number, "/data/a.txt", the sixth cell and the last
  // cell, each a run: 5 runs for 7 cells.
  EXPECT_EQ(Runs.Cells, 300 * 7);
  EXPECT_EQ(Runs.Runs, 300 * 5);
  EXPECT_EQ(Runs.Calls, Runs.Runs);
}

// A space element stands for up to 32,767 blanks: a table of 200 cells of 512 of them each
// would make 3.3 GB of text out of 2.5 MB of content. What such elements make is bounded by
// what was unpacked (64 MiB and 32 times the content), so that the table is refused, saying
// why, once a few of its cells were read (counted as the cells handed on); a cell of 16 MiB
// of blanks, and the blanks as LibreOffice writes them, still read.
TEST(DocSheetRead, BlanksThatSpaceElementsStandForAreBoundedByTheContent) {
  TTempDir D;
  std::string Spaces;
  for (int I = 0; I < 512; ++I) Spaces += "<text:s text:c=\"32767\"/>";
  std::string Many;
  for (int I = 0; I < 200; ++I)
    Many += "<table:table-row><table:table-cell><text:p>" + Spaces + "</text:p></table:table-cell></table:table-row>";
  const std::string BigRow = "<table:table-row><table:table-cell><text:p>/d" + Spaces + "f</text:p></table:table-cell>"
                             "<table:table-cell><text:p>a<text:s text:c=\"3\"/>b</text:p></table:table-cell></table:table-row>";
  ASSERT_TRUE(WriteZip(D.Path("many.ods"), {{"content.xml", Content(Many)}}) &&
              WriteZip(D.Path("big.ods"), {{"content.xml", Content(BigRow)}}));
  const std::string Refusal = "the blanks of the cells take more than the file's size allows";
  TDocODSMinimal O;
  EXPECT_FALSE(O.LoadFromFile(D.Path("many.ods")));
  EXPECT_EQ(O.ErrorText, Refusal);
  int64_t Cells = 0;
  EXPECT_FALSE(O.ReadCells(D.Path("many.ods"), [&](int32_t, int32_t, std::string&) { return ++Cells > 0; }));
  EXPECT_EQ(O.ErrorText, Refusal);
  EXPECT_LE(Cells, 10) << "cells of 16 MiB handed on";
  const TRunRead Runs = ReadRunsAsTable(O, D.Path("many.ods"));
  EXPECT_FALSE(Runs.Ok);
  EXPECT_EQ(O.ErrorText, Refusal);
  EXPECT_LE(Runs.Cells, 10) << "cells of 16 MiB handed on";
  ASSERT_TRUE(O.LoadFromFile(D.Path("big.ods"))) << O.ErrorText;
  ASSERT_EQ(O.GetData().size(), 1u);
  EXPECT_EQ(O.GetData()[0][0], "/d" + std::string(512 * 32767, ' ') + "f");
  EXPECT_EQ(O.GetData()[0][1], "a   b");
  EXPECT_EQ(ReadRunsAsTable(O, D.Path("big.ods")).Table, O.GetData());
}
