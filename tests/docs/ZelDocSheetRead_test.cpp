// Reading XLSX and ODS cell texts back.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "DocsTestUtil.h"
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"
#include "ZelZIPObjects.h"

using namespace docstest;

namespace {

bool WriteZip(const std::string& Path, const std::vector<std::pair<std::string, std::string>>& Parts) {
  std::vector<TZipMemoryEntry> E;
  for (const auto& P : Parts) E.push_back({P.first, P.second, false});
  std::string Archive;
  return ZipMemoryEntries(E, Archive) && WriteFile(Path, Archive);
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
  EXPECT_EQ(T[2], (TStrArray{"2024-02-29T00:00:00", "123456789012345680", "", "", ""}));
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
  const auto T0 = std::chrono::steady_clock::now();
  TDocXLSXMinimal X;
  TDocODSMinimal O;
  EXPECT_FALSE(X.LoadFromFile(D.Path("deep.xlsx")));
  EXPECT_FALSE(O.LoadFromFile(D.Path("deep.ods")));
  EXPECT_FALSE(X.LoadFromFile(D.Path("cut.xlsx")));
  EXPECT_FALSE(X.ErrorText.empty());
  EXPECT_FALSE(O.LoadFromFile(D.Path("cut.ods")));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count(), 10.0);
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
  EXPECT_EQ(T[0], (TStrArray{"merged", "", "after"}));
  ASSERT_EQ(T[1].size(), 4u);
  EXPECT_EQ(T[1][0], "line 1\na   three");
  EXPECT_EQ(T[1][1], "");
  EXPECT_EQ(T[1][3].substr(0, 17), " x\ty\nz & wlink   ");
  EXPECT_EQ(T[1][3].size(), 14u + 32767u);  // a huge blank run is cut to what a cell holds
}

// Small files whose cells copy one large text many times (one ODS cell repeated, many
// XLSX cells naming one shared string) are refused by the bytes they would expand to,
// not only by their cell count.
TEST(DocSheetRead, TextThatExpandsBeyondTheBudgetIsRefused) {
  TTempDir D;
  const std::string Big(32 * 1024, 'x');
  const int64_t Copies = TDocODSMinimal::MaxReadTextBytes / int64_t(Big.size()) + 1;
  ASSERT_TRUE(WriteZip(D.Path("bomb.ods"),
                       {{"content.xml", Content("<table:table-row><table:table-cell table:number-columns-repeated=\"" +
                                                std::to_string(Copies) + "\"><text:p>" + Big +
                                                "</text:p></table:table-cell></table:table-row>")}}));
  std::string Rows;
  for (int64_t I = 0; I < Copies; ++I)
    Rows += "<row><c r=\"A" + std::to_string(I + 1) + "\" t=\"s\"><v>0</v></c></row>";
  ASSERT_TRUE(WriteZip(D.Path("bomb.xlsx"), {{"xl/worksheets/sheet1.xml", Sheet(Rows)},
                                             {"xl/sharedStrings.xml", "<sst><si><t>" + Big + "</t></si></sst>"}}));
  TDocODSMinimal O;
  O.SetData({{"old"}});
  EXPECT_FALSE(O.LoadFromFile(D.Path("bomb.ods")));
  EXPECT_EQ(O.ErrorText, "the table holds too much text");
  EXPECT_TRUE(O.GetData().empty());
  TDocXLSXMinimal X;
  EXPECT_FALSE(X.LoadFromFile(D.Path("bomb.xlsx")));
  EXPECT_EQ(X.ErrorText, "the worksheet holds too much text");
  EXPECT_TRUE(X.GetData().empty());
}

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
  ASSERT_EQ(T.size(), 3u);
  EXPECT_EQ(T[0], (TStrArray{"x", "x", "x", "y & z"}));
  ASSERT_EQ(T[1].size(), 1001u);
  EXPECT_EQ(T[1][0], "ab");
  EXPECT_EQ(T[1][1000], "");
  EXPECT_EQ(T[2].size(), 16384u);  // a huge repeat stops at the widest row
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
  const bool HaveXlsx = PythonHasModule("openpyxl");
  const bool HaveOds = PythonHasModule("odf");
  if (!HaveXlsx && !HaveOds) GTEST_SKIP() << "python3-openpyxl and python3-odf not installed";
  TTempDir D;
  std::string Rows = "rows=[";
  for (const auto& R : SampleTable) {
    Rows += "[";
    for (const auto& C : R) Rows += "bytes.fromhex('" + [&] {
      static const char* H = "0123456789abcdef";
      std::string S;
      for (unsigned char B : C) S += std::string{H[B >> 4], H[B & 15]};
      return S;
    }() + "').decode('utf-8'),";
    Rows += "],";
  }
  Rows += "]\n";
  if (HaveXlsx) {
    WriteFile(D.Path("w.py"), Rows +
                                  "import openpyxl,sys\nwb=openpyxl.Workbook()\nws=wb.active\n"
                                  "for r in rows: ws.append(r)\nwb.save(sys.argv[1])\n");
    ASSERT_EQ(RunCommand(Python() + " " + ShellQuote(D.Path("w.py")) + " " + ShellQuote(D.Path("p.xlsx"))), 0);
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
    ASSERT_EQ(RunCommand(Python() + " " + ShellQuote(D.Path("o.py")) + " " + ShellQuote(D.Path("p.ods"))), 0);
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
    ASSERT_EQ(RunCommand(Python() + " " + ShellQuote(D.Path("p.py")) + " " + ShellQuote(D.Path("q.ods"))), 0);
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
