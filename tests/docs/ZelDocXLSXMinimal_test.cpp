/*
 * Checks the spreadsheet writer on two levels: the worksheet text that GetSheetXML returns, and
 * the parts of a saved archive, read back by entry name. Each test fills the table and sets its
 * options before it makes the text or saves, since both work from that state. Exact fragments pin
 * down cell types, styles, widths and links, while outside programs such as xmllint, openpyxl and
 * LibreOffice judge whether whole files can be read. The saving tests also look at what is left on
 * disk after a failure.
 */
#include "ZelDocXLSXMinimal.h"

#include <gtest/gtest.h>

#include "DocsTestUtil.h"
#include "SheetTestUtil.h"

using namespace docstest;
using namespace sheettest;

TEST(DocXLSX, CounterTableCells) {
  TDocXLSXMinimal X;
  CounterTable(X);
  std::string S;
  X.GetSheetXML(S);
  EXPECT_TRUE(Has(S, "<c r=\"A1\" t=\"inlineStr\"><is><t>the</t></is></c>"));
  EXPECT_TRUE(Has(S, "<c r=\"B1\" t=\"n\"><v>12</v></c>"));
  // The cell holds the fraction and leaves the percent look to style 5: openpyxl reads this cell
  // as 0.1234 with the format 0.00%, and LibreOffice prints it as 12.34%.
  EXPECT_TRUE(Has(S, "<c r=\"C1\" t=\"n\" s=\"5\"><v>0.1234</v></c>"));
  EXPECT_TRUE(Has(S, "<t>a&lt;b&amp;c</t>"));
  EXPECT_TRUE(Has(S, "<row r=\"1\" spans=\"1:3\">"));
  EXPECT_TRUE(Has(S, "<sheetView tabSelected=\"1\" zoomScale=\"100\" zoomScaleNormal=\"100\" workbookViewId=\"0\"></sheetView>"));
  EXPECT_FALSE(Has(S, "<pane"));
  EXPECT_TRUE(X.NeedsStyles());
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("t.xlsx"))) << X.ErrorText;
  // A styles part takes three things that must agree: a relationship from the workbook, an entry
  // in the content types and the part itself. Leaving one out would give a package that
  // contradicts itself.
  EXPECT_TRUE(Has(Part(D.Path("t.xlsx"), "xl/_rels/workbook.xml.rels"), "Id=\"rId2\""));
  EXPECT_TRUE(Has(Part(D.Path("t.xlsx"), "[Content_Types].xml"), "/xl/styles.xml"));
  EXPECT_FALSE(Part(D.Path("t.xlsx"), "xl/styles.xml").empty());
}

TEST(DocXLSX, NoStylesWithoutStyledColumns) {
  TDocXLSXMinimal X;
  X.SetData({{"a", "1"}});
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("t.xlsx")));
  // With no styled column all three traces of the styles part must be absent together; a content
  // type for a part that is not in the package would be a dangling declaration.
  EXPECT_EQ(Part(D.Path("t.xlsx"), "xl/styles.xml"), "");
  EXPECT_FALSE(Has(Part(D.Path("t.xlsx"), "[Content_Types].xml"), "styles"));
  std::string S = Part(D.Path("t.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_TRUE(Has(S, "<row><c r=\"A1\" t=\"inlineStr\">"));  // no column section, plain rows
  EXPECT_FALSE(Has(S, "<cols>"));
}

TEST(DocXLSX, PanesWidthsAndTypes) {
  TDocXLSXMinimal X;
  // One frozen row puts the split after row 1, so the scrolling area starts at A2, as the pane
  // element below expects.
  X.FreezePositionVertical = 1;
  X.SetData({{"abcde", "x", "true", "=1+1", "n"}, {"", "", "false", "", "1,5"},
             {"", std::string(20, 'w'), "yes", "", "x"}});
  // Specifications go by position: the first one added describes column A, the fifth column E.
  // Their order here must follow the order of the cells in each row.
  X.ColumnSpecifications()->Add(csDataStr, csWidthDynamic, 0, csAlignLeft);
  X.ColumnSpecifications()->Add(csDataStr, csWidthDynamic, 0, csAlignJustify);
  X.ColumnSpecifications()->Add(csDataBoolean, csWidthFixed, 2.5, csAlignDefault);
  X.ColumnSpecifications()->Add(csDataFormula, csWidthDefault, 0, csAlignDefault);
  X.ColumnSpecifications()->Add(csDataNumber, csWidthDefault, 0, csAlignDefault);
  std::string S;
  X.GetSheetXML(S);
  EXPECT_TRUE(Has(S, "<pane xSplit=\"0\" ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomRight\" state=\"frozen\"/>"));
  // The longest text of column A has 5 characters and gives 12, the 20 characters in column B give
  // 22, and the fixed 2.5 of column C gives 12. That fits two extra characters on dynamic widths
  // and a lower limit of 12.
  EXPECT_TRUE(Has(S, "<col min=\"1\" max=\"1\" width=\"12\" customWidth=\"1\"/>"));
  EXPECT_TRUE(Has(S, "<col min=\"2\" max=\"2\" width=\"22\" customWidth=\"1\"/>"));
  EXPECT_TRUE(Has(S, "<col min=\"3\" max=\"3\" width=\"12\" customWidth=\"1\"/>"));
  EXPECT_TRUE(Has(S, "<col min=\"4\" max=\"4\"/>"));
  // Alignment alone is enough to need a style: left gives 1 and justify gives 4, while the columns
  // with default alignment carry no s attribute at all.
  EXPECT_TRUE(Has(S, "<c r=\"A1\" t=\"inlineStr\" s=\"1\">"));
  EXPECT_TRUE(Has(S, "<c r=\"B3\" t=\"inlineStr\" s=\"4\">"));
  EXPECT_TRUE(Has(S, "<c r=\"C1\" t=\"b\"><v>1</v></c>"));
  EXPECT_TRUE(Has(S, "<c r=\"C2\" t=\"b\"><v>0</v></c>"));
  // Only text that reads as a boolean becomes a b cell. Here "true" gives 1 and "false" gives 0,
  // but "yes" is kept as text so that nothing the user entered is lost.
  EXPECT_TRUE(Has(S, "<c r=\"C3\" t=\"inlineStr\"><is><t>yes</t></is></c>"));
  EXPECT_TRUE(Has(S, "<c r=\"D1\" t=\"str\"><f>=1+1</f></c>"));
  // A number column whose text is no number is written as text.
  EXPECT_TRUE(Has(S, "<c r=\"E1\" t=\"inlineStr\"><is><t>n</t></is></c>"));
  // A decimal comma is accepted on input, but the file format wants a point, so "1,5" is written
  // as 1.5.
  EXPECT_TRUE(Has(S, "<c r=\"E2\" t=\"n\"><v>1.5</v></c>"));
}

TEST(DocXLSX, LinksAndEscapedNames) {
  TDocXLSXMinimal X;
  X.CreateLinks = true;
  X.SheetName = "R&D <1>";
  // The second cell has no closing tag, so it does not count as a link and must appear as escaped
  // text, markup included.
  X.SetData({{"<a href=\"x y&z\">Home</a>", "<a href=\"u\">open"}});
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("l.xlsx")));
  std::string S = Part(D.Path("l.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_TRUE(Has(S, "<c r=\"A1\" t=\"inlineStr\"><is><t>Home</t></is></c>"));
  // The id ties the cell to its target: rId1 here must be the id of a relationship in the sheet's
  // own rels part, where the address is kept.
  EXPECT_TRUE(Has(S, "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/></hyperlinks>"));
  EXPECT_TRUE(Has(S, "<t>&lt;a href=&quot;u&quot;&gt;open</t>"));
  std::string R = Part(D.Path("l.xlsx"), "xl/worksheets/_rels/sheet1.xml.rels");
  // Two encodings apply in turn: the space becomes %20 because the target is a URI, and the
  // ampersand becomes an entity because it stands in an XML attribute.
  EXPECT_TRUE(Has(R, "Target=\"x%20y&amp;z\" TargetMode=\"External\""));
  EXPECT_TRUE(Has(Part(D.Path("l.xlsx"), "xl/workbook.xml"), "<sheet name=\"R&amp;D &lt;1&gt;\""));
  ASSERT_EQ(X.Links.size(), 1u);
  EXPECT_EQ(X.Links[0].Str1, "A1");
}

TEST(DocXLSX, EntryOrderAndWellFormedParts) {
  TDocXLSXMinimal X;
  CounterTable(X);
  X.CreateLinks = true;
  std::string Hostile = "<&'\"";
  // The explicit length of 5 keeps the final NUL, at which a plain literal would end.
  Hostile += std::string("\x01\x02\x0b\x1f\0", 5);
  // These bytes are broken UTF-8 in three ways: a byte that can't occur, a lead byte followed by a
  // bracket, and an encoded surrogate.
  Hostile += "\xff\xc3(\xed\xa0\x80 end";
  X.AddData({{Hostile, Hostile, Hostile}, {"<a href=\"" + Hostile + "\">" + Hostile + "</a>", "1", "2%"}});
  X.SheetName = Hostile;
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("h.xlsx")));
  // The styles part is expected because CounterTable has a styled column, and the sheet's rels
  // part because one added cell is a link. zipinfo -1 prints one name per line, so comparing its
  // whole output fixes the order and rules out further entries.
  TStrArray Names = {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                     "xl/_rels/workbook.xml.rels", "xl/workbook.xml", "xl/styles.xml",
                     "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels"};
  if (JudgeAtHand("zipinfo")) {
    std::string Out;
    ASSERT_EQ(RunCommand("zipinfo -1 " + ShellQuote(D.Path("h.xlsx")), &Out), 0);
    std::string Expected;
    for (const auto& N : Names) Expected += N + "\n";
    EXPECT_EQ(Out, Expected);
  }
  REQUIRE_JUDGE("xmllint");
  for (const auto& N : Names) {
    std::string P = Part(D.Path("h.xlsx"), N);
    ASSERT_FALSE(P.empty()) << N;
    WriteFile(D.Path("part.xml"), P);
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(D.Path("part.xml")) + " 2>&1"), 0) << N;
  }
}

TEST(DocXLSX, ReadBackWithOpenpyxl) {
  REQUIRE_JUDGE("python3:openpyxl");
  TDocXLSXMinimal X;
  CounterTable(X);
  // The added rows cover whitespace inside text, a negative number, a percent with a decimal
  // comma, and text in number and percent columns.
  X.AddData({{"tab\tand\nline\r\nend", "-3", "0,5%"}, {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "x", "n/a"}});
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("r.xlsx")));
  std::string Script =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
      "print(ws.title)\n"
      "for row in ws.iter_rows():\n"
      "  print('|'.join('%s:%s:%r:%s' % (c.coordinate, c.data_type, c.value, c.number_format) for c in row))\n";
  WriteFile(D.Path("r.py"), Script);
  std::string Out;
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("r.py")) + " " + ShellQuote(D.Path("r.xlsx")), &Out), 0);
  // "0,5%" comes back as 0.005, and "n/a" in the same column as a string without the percent
  // format. The carriage return survives only if it is written as a character reference, since an
  // XML parser turns a raw CR LF into a single LF.
  EXPECT_EQ(Out,
            "Sheet\n"
            "A1:s:'the':General|B1:n:12:General|C1:n:0.1234:0.00%\n"
            "A2:s:'a<b&c':General|B2:n:7:General|C2:n:0.075:0.00%\n"
            "A3:s:'Total':General|B3:n:19:General|C3:n:1:0.00%\n"
            "A4:s:'tab\\tand\\nline\\r\\nend':General|B4:n:-3:General|C4:n:0.005:0.00%\n"
            "A5:s:'\xc3\xa9t\xc3\xa9 \xe2\x82\xac':General|B5:s:'x':General|C5:s:'n/a':General\n");
}

TEST(DocXLSX, FailedSaveKeepsOldFile) {
  TTempDir D;
  TDocXLSXMinimal X;
  X.SetData({{"new"}});
  WriteFile(D.Path("old.xlsx"), "old contents");
  // The target's name with .temp added is already taken by a filled folder. The save has to
  // succeed all the same.
  ASSERT_TRUE(MakeFolderPath(D.Path("old.xlsx.temp/keep")));
  WriteFile(D.Path("old.xlsx.temp/keep/file"), "mine");
  ASSERT_TRUE(X.SaveToFile(D.Path("old.xlsx")));
  EXPECT_NE(ReadFile(D.Path("old.xlsx")), "old contents");  // replaced
  EXPECT_EQ(ReadFile(D.Path("old.xlsx.temp/keep/file")), "mine");  // a folder of that name survives
  // The target is a folder.
  ASSERT_TRUE(MakeFolderPath(D.Path("dir.xlsx/inner")));
  EXPECT_FALSE(X.SaveToFile(D.Path("dir.xlsx")));
  EXPECT_TRUE(IsFolder(D.Path("dir.xlsx/inner")));
  // The folder path runs through a file.
  WriteFile(D.Path("plain"), "p");
  // "plain" is a regular file, so no folder can be made below it. The save must return false with
  // a message and leave that file as it was.
  EXPECT_FALSE(X.SaveToFile(D.Path("plain/x.xlsx")));
  EXPECT_FALSE(X.ErrorText.empty());
  EXPECT_EQ(ReadFile(D.Path("plain")), "p");
}

TEST(DocXLSX, EmptySheetWithColumnSection) {
  TDocXLSXMinimal X;
  // There is neither a row nor a column to measure here, yet the sheetData element must still be
  // written, as a worksheet requires it.
  X.DynamicColumnWidth = true;
  std::string S;
  X.GetSheetXML(S);
  EXPECT_TRUE(Has(S, "<sheetData></sheetData>"));
  TTempDir D;
  EXPECT_TRUE(X.SaveToFile(D.Path("e.xlsx")));
}

TEST(DocXLSX, FailedZipStepKeepsOldFile) {
  TTempDir D;
  TDocXLSXMinimal X;
  X.SetData({{"new"}});
  WriteFile(D.Path("t.xlsx"), "old contents");
  // The listing taken before the save is compared after the failed and after the successful one,
  // so a leftover working file would show up in either case.
  auto Before = ListFolder(D.Path());
  SetZipFaultForTesting(1);
  bool Ok = X.SaveToFile(D.Path("t.xlsx"));
  // The fault setting outlasts the call, so it is switched off before anything else is checked;
  // otherwise the second save below, which must succeed, would run with it too.
  SetZipFaultForTesting(-1);
  EXPECT_FALSE(Ok);
  EXPECT_FALSE(X.ErrorText.empty());
  EXPECT_EQ(ReadFile(D.Path("t.xlsx")), "old contents");
  EXPECT_EQ(ListFolder(D.Path()), Before);  // nothing left behind
  EXPECT_TRUE(X.SaveToFile(D.Path("t.xlsx")));
  EXPECT_EQ(ListFolder(D.Path()), Before);
}

TEST(DocXLSX, OpensInLibreOffice) {
  REQUIRE_JUDGE("soffice");
  TDocXLSXMinimal X;
  CounterTable(X);
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("t.xlsx")));
  std::string Csv = ConvertWithSoffice(D.Path(), "t.xlsx", "csv");
  // The CSV holds the displayed text, so this also shows that the percent style is applied to the
  // stored fraction.
  EXPECT_NE(Csv.find("the,12,12.34%"), std::string::npos) << Csv;
  EXPECT_NE(Csv.find("a<b&c,7,7.50%"), std::string::npos) << Csv;
}

// A sheet of many blocks is deflated while it is made: the entry holds exactly the text
// GetSheetXML makes, and openpyxl reads its last row.
TEST(DocXLSX, LargeSheetStreamedIntoTheArchive) {
  TDocXLSXMinimal X;
  CounterTable(X);
  X.AddData(CounterRows(60000, "w\xc3\xb6rd"));
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("big.xlsx"))) << X.ErrorText;
  std::string Whole;
  X.GetSheetXML(Whole);
  // Guards the test itself: with less than 4 MiB of text it would no longer exercise a large
  // sheet.
  ASSERT_GT(Whole.size(), 4u << 20);
  EXPECT_TRUE(Part(D.Path("big.xlsx"), "xl/worksheets/sheet1.xml") == Whole);
  REQUIRE_JUDGE("python3:openpyxl");
  std::string Out;
  ASSERT_EQ(RunCommand(PythonJudge() + " -c 'import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1], read_only=True).active; "
                                  "rows=list(ws.values); print(len(rows), rows[-1])' " +
                           ShellQuote(D.Path("big.xlsx")),
                       &Out),
            0);
  // The 3 rows of CounterTable and the 60000 added ones make 60003. The last added row has index
  // 59999, and its second cell is 7 times that, 419993.
  EXPECT_EQ(Out, "60003 ('w\xc3\xb6rd59999', 419993, 0.995)\n");
}

// A sheet whose rows are cut into many pieces, each made and deflated on a thread of its
// own, is one valid worksheet: byte for byte the text made in one go, which unzip,
// Python's zipfile and openpyxl read back whole.
TEST(DocXLSX, RowsMadeApartReadBackByOutsideReaders) {
  TDocXLSXMinimal X;
  CounterTable(X);
  X.AddData(CounterRows(300, "w\xc3\xb6rd<"));
  TTempDir D;
  ASSERT_TRUE(SaveInSmallPieces(X, D.Path("apart.xlsx"))) << X.ErrorText;
  std::string Whole;
  X.GetSheetXML(Whole);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts in full.
  EXPECT_TRUE(Part(D.Path("apart.xlsx"), "xl/worksheets/sheet1.xml") == Whole);
  if (JudgeAtHand("unzip")) {
    EXPECT_EQ(RunCommand("unzip -tq " + ShellQuote(D.Path("apart.xlsx")) + " >/dev/null 2>&1"), 0);
  }
  REQUIRE_JUDGE("python3:openpyxl");
  std::string Out;
  ASSERT_EQ(RunCommand(PythonJudge() + " -c 'import zipfile,openpyxl,sys; print(zipfile.ZipFile(sys.argv[1]).testzip()); "
                                  "rows=list(openpyxl.load_workbook(sys.argv[1], read_only=True).active.values); "
                                  "print(len(rows), rows[150], rows[-1])' " +
                           ShellQuote(D.Path("apart.xlsx")),
                       &Out),
            0);
  // testzip gives None when no entry is damaged. Row 150 follows the 3 rows of CounterTable, so it
  // is added row 147, with 147 * 7 = 1029.
  EXPECT_EQ(Out, "None\n303 ('w\xc3\xb6rd<147', 1029, 0.475) ('w\xc3\xb6rd<299', 2093, 0.995)\n");
}
