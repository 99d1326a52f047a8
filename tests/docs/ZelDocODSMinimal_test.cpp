/*
 * Builds small tables with the ODS writer and checks the XML it makes, the archive it saves and
 * what is left on disk when a save fails. Most markup checks look for exact fragments in the text
 * from GetContentXML and GetSettingsXML, while the archive tests save into a temporary folder and
 * read single entries back with Part. Several tests also hand the archive to outside programs such
 * as xmllint, odfpy or LibreOffice, so the writer is not judged by string comparison alone. The
 * ZIP fault switch is shared state, so the test that sets it clears it again.
 */
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"

#include <gtest/gtest.h>

#include "DocsTestUtil.h"
#include "SheetTestUtil.h"

using namespace docstest;
using namespace sheettest;

namespace {

// zipinfo -1 prints bare entry names, one per line in archive order, so names and order can be
// compared with one string that ends in a line feed. The exit status is not looked at.
std::string ZipNames(const std::string& Archive) {
  std::string Out;
  RunCommand("zipinfo -1 " + ShellQuote(Archive), &Out);
  return Out;
}

}  // namespace

TEST(DocODS, CounterTableCells) {
  TDocODSMinimal X;
  CounterTable(X);
  std::string S;
  X.GetContentXML(S);
  // Every cell carries its text as a paragraph beside its value.
  EXPECT_TRUE(Has(S, "<table:table-cell office:value-type=\"string\" office:string-value=\"the\"><text:p>the</text:p></table:table-cell>"));
  EXPECT_TRUE(Has(S, "<table:table-cell office:value-type=\"float\" office:value=\"12\"><text:p>12</text:p></table:table-cell>"));
  // A share is stored as a fraction, so 12.34% becomes 0.1234, and the cell names a percentage
  // style so that a reader can show it as a percentage again.
  EXPECT_TRUE(Has(S, "office:value-type=\"percentage\" table:style-name=\"cepct\" office:value=\"0.1234\"><text:p>"));
  EXPECT_TRUE(Has(S, "office:string-value=\"a&lt;b&amp;c\""));
  EXPECT_TRUE(Has(S, "<table:table table:name=\"Sheet\"><table:table-column table:style-name=\"col1\"/>"));
}

TEST(DocODS, PackageLayout) {
  TDocODSMinimal X;
  X.SetData({{"a"}});
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("t.ods"))) << X.ErrorText;
  std::string Bytes = ReadFile(D.Path("t.ods"));
  // A ZIP local header has 30 fixed bytes, then the entry name. The eight letters of "mimetype"
  // fill offsets 30 to 37, and the 46 letters of the media type can start at 38 only if the header
  // has no extra field and the data is not compressed.
  EXPECT_EQ(Bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(Bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
  if (JudgeAtHand("zipinfo")) {
    EXPECT_EQ(ZipNames(D.Path("t.ods")), "mimetype\ncontent.xml\nMETA-INF/manifest.xml\nsettings.xml\n");
    std::string Verbose;
    RunCommand("zipinfo " + ShellQuote(D.Path("t.ods")), &Verbose);
    size_t At = Verbose.find(" mimetype\n");
    ASSERT_NE(At, std::string::npos);
    // Only this entry's own line is searched, since " stor " on the line of another entry would
    // prove nothing about this one.
    size_t LineStart = Verbose.rfind('\n', At) + 1;
    EXPECT_TRUE(Has(Verbose.substr(LineStart, At - LineStart), " stor "));
  }
  EXPECT_TRUE(Has(Part(D.Path("t.ods"), "META-INF/manifest.xml"), "manifest:full-path=\"settings.xml\""));
  std::string Settings = Part(D.Path("t.ods"), "settings.xml");
  EXPECT_TRUE(Has(Settings, "<config:config-item config:name=\"ZoomValue\" config:type=\"int\">100</config:config-item>"));
  EXPECT_TRUE(Has(Settings, "config:name=\"HorizontalSplitMode\" config:type=\"short\">0<"));
  EXPECT_TRUE(Has(Settings, "config:name=\"VerticalSplitMode\" config:type=\"short\">0<"));

  // Zoom 0 drops the settings part, and the manifest must then stop naming it. Saving over the
  // same path also shows that no entry of the earlier archive is carried over.
  X.Zoom = 0;
  ASSERT_TRUE(X.SaveToFile(D.Path("t.ods")));
  EXPECT_EQ(Part(D.Path("t.ods"), "settings.xml"), "");
  EXPECT_FALSE(Has(Part(D.Path("t.ods"), "META-INF/manifest.xml"), "settings.xml"));
  X.FreezePositionHorizontal = 2;
  std::string S;
  X.GetSettingsXML(S);
  // Two frozen columns set both the split position and the first column of the right pane to 2,
  // while the mode goes from the 0 checked above to 2.
  EXPECT_TRUE(Has(S, "\"HorizontalSplitMode\" config:type=\"short\">2<"));
  EXPECT_TRUE(Has(S, "\"HorizontalSplitPosition\" config:type=\"int\">2<"));
  EXPECT_TRUE(Has(S, "\"PositionRight\" config:type=\"int\">2<"));
}

TEST(DocODS, WidthsTypesAndLinks) {
  TDocODSMinimal X;
  X.CreateLinks = true;
  // Good and bad values share a column: 30 February does not exist, while 2024 is a leap year and
  // has a 29 February; "yes" is neither 1 nor 0; the second link is never closed. A value that
  // does not fit its column's type must come out as text, not be dropped or changed.
  X.SetData({{"abcdefghijklm", "2024-02-30", "1", "x", "<a href=\"C:\\dir\\f&g.txt\">F</a> after"},
             {"abcde", "2024-02-29", "0", "y", "<a href=\"u\">broken"},
             {"", "", "yes", "", ""}});
  X.ColumnSpecifications()->Add(csDataStr, csWidthDynamic, 0, csAlignCenter);
  X.ColumnSpecifications()->Add(csDataDate, csWidthFixed, 3, csAlignDefault);
  X.ColumnSpecifications()->Add(csDataBoolean, csWidthDefault, 0, csAlignDefault);
  std::string S;
  X.GetContentXML(S);
  // The longest text of the column, thirteen letters, gives 2.6cm. At the end of the test five
  // letters still give 2.5cm, so the width does not shrink in proportion to the text.
  EXPECT_TRUE(Has(S, "<style:table-column-properties style:column-width=\"2.6cm\" style:use-optimal-column-width=\"true\"/>"));
  EXPECT_TRUE(Has(S, "<style:table-column-properties style:column-width=\"3cm\"/>"));
  EXPECT_TRUE(Has(S, "<table:table-column table:style-name=\"col1\" table:default-cell-style-name=\"cellalcenter\"/>"));
  EXPECT_TRUE(Has(S, "<table:table-cell office:value-type=\"string\" office:string-value=\"2024-02-30\"><text:p>2024-02-30</text:p>"));
  EXPECT_TRUE(Has(S, "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-02-29\"><text:p>2024-02-29</text:p>"));
  EXPECT_TRUE(Has(S, "office:value-type=\"boolean\" office:boolean-value=\"true\""));
  EXPECT_TRUE(Has(S, "office:value-type=\"boolean\" office:boolean-value=\"false\""));
  EXPECT_TRUE(Has(S, "office:value-type=\"string\" office:string-value=\"yes\""));
  // Backslashes of the path become slashes in the address, and the words after the closing tag
  // stay in the paragraph but outside the link.
  EXPECT_TRUE(Has(S, "<text:p><text:a xlink:href=\"C:/dir/f&amp;g.txt\">F</text:a> after</text:p>"));
  EXPECT_TRUE(Has(S, "office:string-value=\"&lt;a href=&quot;u&quot;&gt;broken\"><text:p>&lt;a href=&quot;u&quot;&gt;broken</text:p>"));
  EXPECT_TRUE(Has(S, "xmlns:xlink="));
  // Replacing Data alone keeps the column specifications, so the first column still has a dynamic
  // width and only its longest text changes.
  X.Data = {{"abcde"}};
  X.GetContentXML(S);
  EXPECT_TRUE(Has(S, "style:column-width=\"2.5cm\""));
}

TEST(DocODS, WellFormedForHostileContent) {
  TDocODSMinimal X;
  CounterTable(X);
  X.CreateLinks = true;
  std::string Hostile = "<&'\"";
  // The length is given because the literal holds a NUL, which would otherwise end it early. XML
  // 1.0 allows none of these five control characters, not even as character references, so
  // escaping alone cannot save them.
  Hostile += std::string("\x01\x02\x0b\x1f\0", 5);
  // Three kinds of broken UTF-8: a byte that never occurs in it, a lead byte followed by "(" in
  // place of a continuation byte, and an encoded surrogate.
  Hostile += "\xff\xc3(\xed\xa0\x80 end";
  X.AddData({{Hostile, Hostile, Hostile}, {"<a href=\"" + Hostile + "\">" + Hostile + "</a>", "1", "2%"}});
  X.SheetName = Hostile;
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("h.ods")));
  REQUIRE_JUDGE("xmllint");
  for (const char* N : {"content.xml", "META-INF/manifest.xml", "settings.xml"}) {
    std::string P = Part(D.Path("h.ods"), N);
    ASSERT_FALSE(P.empty()) << N;
    WriteFile(D.Path("part.xml"), P);
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(D.Path("part.xml")) + " 2>&1"), 0) << N;
  }
}

TEST(DocODS, ReadBackWithOdfpy) {
  REQUIRE_JUDGE("python3:odf");
  TDocODSMinimal X;
  CounterTable(X);
  // "n/a" sits in the column of shares and must stay text without the percentage style, while "2%"
  // below it becomes 0.02.
  X.AddData({{"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "x", "n/a"}, {"tab\tand\nline\r\nend", "1", "2%"}});
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("r.ods")));
  // %r prints each value as a Python literal, so an absent value, a tab or a line break shows up
  // plainly in the expected text.
  std::string Script =
      "import sys\n"
      "from odf.opendocument import load\n"
      "from odf.table import Table, TableRow, TableCell\n"
      "doc=load(sys.argv[1])\n"
      "t=doc.spreadsheet.getElementsByType(Table)[0]\n"
      "print(t.getAttribute('name'))\n"
      "for r in t.getElementsByType(TableRow):\n"
      "  out=[]\n"
      "  for c in r.getElementsByType(TableCell):\n"
      "    vt=c.getAttribute('valuetype')\n"
      "    v=c.getAttribute('stringvalue') if vt=='string' else c.getAttribute('value')\n"
      "    out.append('%s:%r:%s' % (vt, v, c.getAttribute('stylename')))\n"
      "  print('|'.join(out))\n";
  WriteFile(D.Path("r.py"), Script);
  std::string Out;
  ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(D.Path("r.py")) + " " + ShellQuote(D.Path("r.ods")), &Out), 0);
  // An XML parser turns a literal tab or line break in an attribute into a blank. They come back
  // here unchanged only if the writer puts them down as character references.
  EXPECT_EQ(Out,
            "Sheet\n"
            "string:'the':None|float:'12':None|percentage:'0.1234':cepct\n"
            "string:'a<b&c':None|float:'7':None|percentage:'0.075':cepct\n"
            "string:'Total':None|float:'19':None|percentage:'1':cepct\n"
            "string:'\xc3\xa9t\xc3\xa9 \xe2\x82\xac':None|string:'x':None|string:'n/a':None\n"
            "string:'tab\\tand\\nline\\r\\nend':None|float:'1':None|percentage:'0.02':cepct\n");
}

TEST(DocODS, FailedSaveKeepsOldFile) {
  TTempDir D;
  TDocODSMinimal X;
  X.SetData({{"new"}});
  WriteFile(D.Path("old.ods"), "old contents");
  // A folder already holds the name old.ods.temp. The save must still succeed, and must neither
  // remove the folder nor touch the file in it.
  ASSERT_TRUE(MakeFolderPath(D.Path("old.ods.temp")));
  WriteFile(D.Path("old.ods.temp/mine"), "mine");
  ASSERT_TRUE(X.SaveToFile(D.Path("old.ods")));
  EXPECT_EQ(ReadFile(D.Path("old.ods.temp/mine")), "mine");
  EXPECT_NE(ReadFile(D.Path("old.ods")), "old contents");
  // Here the target itself is a folder with something in it, so the save has to fail and leave the
  // folder as it was.
  ASSERT_TRUE(MakeFolderPath(D.Path("dir.ods/inner")));
  EXPECT_FALSE(X.SaveToFile(D.Path("dir.ods")));
  EXPECT_TRUE(IsFolder(D.Path("dir.ods/inner")));
  WriteFile(D.Path("plain"), "p");
  EXPECT_FALSE(X.SaveToFile(D.Path("plain/x.ods")));
}

TEST(DocODS, FailedZipStepKeepsOldFile) {
  TTempDir D;
  TDocODSMinimal X;
  X.SetData({{"new"}});
  WriteFile(D.Path("t.ods"), "old contents");
  auto Before = ListFolder(D.Path());
  SetZipFaultForTesting(1);
  bool Ok = X.SaveToFile(D.Path("t.ods"));
  // The fault is switched off before the first check, so that it cannot leak into the second save
  // below or into later tests.
  SetZipFaultForTesting(-1);
  EXPECT_FALSE(Ok);
  EXPECT_FALSE(X.ErrorText.empty());
  EXPECT_EQ(ReadFile(D.Path("t.ods")), "old contents");
  EXPECT_EQ(ListFolder(D.Path()), Before);  // nothing left behind
  // The same object saves well after a failure, so a failed save leaves it usable.
  EXPECT_TRUE(X.SaveToFile(D.Path("t.ods")));
  EXPECT_EQ(ListFolder(D.Path()), Before);
}

TEST(DocODS, OpensInLibreOffice) {
  REQUIRE_JUDGE("soffice");
  TDocODSMinimal X;
  CounterTable(X);
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("t.ods")));
  std::string Csv = ConvertWithSoffice(D.Path(), "t.ods", "csv");
  EXPECT_NE(Csv.find("the,12,12.34%"), std::string::npos) << Csv;
  EXPECT_NE(Csv.find("a<b&c,7,7.50%"), std::string::npos) << Csv;
}

// Both spreadsheet writers refuse a table larger than a sheet and leave no file behind
// (nor change an existing one).
TEST(DocODS, TablesBeyondASheetAreRefused) {
  TTempDir D;
  // One row more than the 1048576 and one column more than the 16384 that a sheet can have, each
  // in a table that is otherwise as small as possible.
  TStrArray2D Tall(1048577, TStrArray{"1"});
  TStrArray2D Wide(1, TStrArray(16385, "w"));
  for (const TStrArray2D* Table : {&Tall, &Wide}) {
    TDocODSMinimal O;
    O.SetData(*Table);
    EXPECT_FALSE(O.SaveToFile(D.Path("big.ods")));
    EXPECT_NE(O.ErrorText.find("CSV or TXT"), std::string::npos) << O.ErrorText;
    TDocXLSXMinimal X;
    X.SetData(*Table);
    WriteFile(D.Path("old.xlsx"), "old");
    EXPECT_FALSE(X.SaveToFile(D.Path("big.xlsx")));
    EXPECT_FALSE(X.SaveToFile(D.Path("old.xlsx")));
    EXPECT_NE(X.ErrorText.find("CSV or TXT"), std::string::npos) << X.ErrorText;
    EXPECT_EQ(ReadFile(D.Path("old.xlsx")), "old");
    // old.xlsx is written anew in each round, so it must be the one file left, with no big.ods,
    // big.xlsx or temporary file beside it.
    EXPECT_EQ(ListFolder(D.Path()), std::vector<std::string>{"old.xlsx"});
  }
}

TEST(DocODS, SheetNameIsCleanedLikeXLSX) {
  TDocODSMinimal O;
  O.SetData({{"a"}});
  // The outer apostrophes are dropped, and the colon and slash each become an underscore. Settings
  // refer to the table by name, so both parts must clean it in the same way.
  O.SheetName = "'Q1: a/b'";
  std::string Content, Settings;
  O.GetContentXML(Content);
  O.GetSettingsXML(Settings);
  EXPECT_TRUE(Has(Content, "<table:table table:name=\"Q1_ a_b\">"));
  EXPECT_TRUE(Has(Settings, "config:name=\"Q1_ a_b\""));
  EXPECT_TRUE(Has(Settings, "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">Q1_ a_b<"));
}

TEST(DocODS, CellParagraphsKeepBlanksTabsAndLineBreaks) {
  TDocODSMinimal O;
  O.SetData({{"a  b", " lead", "trail ", "x\ty", "one\r\ntwo\nthree", "plain text", "1"}});
  O.DynamicCellFormat = true;
  std::string S;
  O.GetContentXML(S);
  // ODF readers collapse runs of blanks and drop them at the ends of a paragraph. The first blank
  // between words can stay as it is, but further, leading and trailing ones need an element.
  EXPECT_TRUE(Has(S, "<text:p>a <text:s/>b</text:p>"));
  EXPECT_TRUE(Has(S, "<text:p><text:s/>lead</text:p>"));
  EXPECT_TRUE(Has(S, "<text:p>trail<text:s/></text:p>"));
  EXPECT_TRUE(Has(S, "<text:p>x<text:tab/>y</text:p>"));
  // CR LF counts as one break, not two.
  EXPECT_TRUE(Has(S, "<text:p>one<text:line-break />two<text:line-break />three</text:p>"));
  EXPECT_TRUE(Has(S, "office:string-value=\"plain text\"><text:p>plain text</text:p>"));
  EXPECT_TRUE(Has(S, "office:value=\"1\"><text:p>1</text:p>"));
}

// Content of many blocks is deflated while it is made: the entry holds exactly the text
// GetContentXML makes.
TEST(DocODS, LargeContentStreamedIntoTheArchive) {
  TDocODSMinimal X;
  CounterTable(X);
  X.AddData(CounterRows(40000, "w\xc3\xb6rd  "));
  TTempDir D;
  ASSERT_TRUE(X.SaveToFile(D.Path("big.ods"))) << X.ErrorText;
  std::string Whole;
  X.GetContentXML(Whole);
  ASSERT_GT(Whole.size(), 4u << 20);
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print several megabytes on a mismatch.
  EXPECT_TRUE(Part(D.Path("big.ods"), "content.xml") == Whole);
  EXPECT_EQ(ZipNames(D.Path("big.ods")), "mimetype\ncontent.xml\nMETA-INF/manifest.xml\nsettings.xml\n");
}

// Content whose rows are cut into many pieces, each made and deflated on a thread of its
// own, is one valid part: byte for byte the text made in one go, which unzip, Python's
// zipfile and odfpy read back whole.
TEST(DocODS, RowsMadeApartReadBackByOutsideReaders) {
  TDocODSMinimal X;
  CounterTable(X);
  X.AddData(CounterRows(300, "w\xc3\xb6rd  <"));
  TTempDir D;
  ASSERT_TRUE(SaveInSmallPieces(X, D.Path("apart.ods"))) << X.ErrorText;
  std::string Whole;
  X.GetContentXML(Whole);
  EXPECT_TRUE(Part(D.Path("apart.ods"), "content.xml") == Whole);
  if (JudgeAtHand("unzip")) {
    EXPECT_EQ(RunCommand("unzip -tq " + ShellQuote(D.Path("apart.ods")) + " >/dev/null 2>&1"), 0);
  }
  REQUIRE_JUDGE("python3:odf");
  std::string Out;
  // testzip returns None when the checksum of every entry matches. Text cells have no value
  // attribute, so the script falls back to their string value.
  ASSERT_EQ(RunCommand(PythonJudge() + " -c 'import zipfile,sys; print(zipfile.ZipFile(sys.argv[1]).testzip())\n"
                                  "from odf.opendocument import load\nfrom odf.table import Table, TableRow, TableCell\n"
                                  "rows=load(sys.argv[1]).spreadsheet.getElementsByType(Table)[0].getElementsByType(TableRow)\n"
                                  "cells=[c.getAttribute(\"value\") or c.getAttribute(\"stringvalue\") for c in rows[-1].getElementsByType(TableCell)]\n"
                                  "print(len(rows), cells)' " +
                           ShellQuote(D.Path("apart.ods")),
                       &Out),
            0);
  // Three rows of the counter's table and 300 added ones make 303. Added rows count from 0, so the
  // last is 299, with the count 299 x 7 = 2093.
  EXPECT_EQ(Out, "None\n303 ['w\xc3\xb6rd  <299', '2093', '0.995']\n");
}
