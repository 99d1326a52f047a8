/*
 * Checks how TDocCSV builds, reads and writes separated tables. Tables enter through AddTable,
 * through direct edits of Data, or through LoadFromText and LoadFromFile. They leave as text, CSV
 * files, DIF files or spreadsheets and are compared with literals, with TQuoteObj or with Python's
 * codecs and csv module. Tests that write set separators, quoting, encoding and BOM on the
 * document before asking for output, while reading tests set the read side before loading. Random
 * tables come from fixed seeds, so a failing round can be repeated, and files live in a temporary
 * folder.
 */
#include "ZelDocCSV.h"
#include "ZelDocODSMinimal.h"
#include "ZelDocXLSXMinimal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "DocsTestUtil.h"
#include "Judges.h"
#include "PythonCodecJudge.h"
#include "ZelDocDIF.h"
#include "ZelQuoteObj.h"
#include "ZelZIPObjects.h"

using namespace docstest;

namespace {

std::string Text(const TDocCSV& D) {
  std::string T;
  D.GetText(T);
  return T;
}

// A writer with explicit separators, as the save command sets them.
void SetWrite(TDocCSV& D, const std::string& Sep, const std::string& Quote = "\"") {
  // Only field separator and quote are set here. The line ending stays at its default, so a table
  // that was never read from a file is written with CR LF, which the expected texts rely on.
  D.SeparatorFields().Write().SetFromChar(Sep);
  D.QuoteCharacter().Write().SetFromChar(Quote);
}

// Numbers below N from a fixed seed: the same tables on every run.
struct TSeededNumbers {
  uint32_t Seed;
  uint32_t operator()(uint32_t N) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator needs. The low bits of such a
    // sequence repeat after few steps, so they are shifted out before the remainder is taken. N
    // must not be 0, since it is the divisor.
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % N;
  }
};

// An empty cell becomes "-" so that it still shows as a token in a space-separated line; the
// Python script below prints the same mark. The loop variable is unsigned because a negative char
// would give a negative index into H. The byte 0xC3, for example, gives "c3".
std::string Hex(const std::string& S) {
  static const char* H = "0123456789abcdef";
  std::string R;
  for (unsigned char C : S) {
    R += H[C >> 4];
    R += H[C & 15];
  }
  return R.empty() ? "-" : R;
}

}  // namespace

TEST(DocCSV, AddTableWidensRows) {
  // Rows copied or taken over give the same table.
  for (bool Move : {false, true}) {
    TDocCSV D;
    auto Add = [&](TStrArray2D Rows) {
      if (!Move) {
        // Rows is a named, non-const variable, and the cast makes it plain that the const
        // overload, which must copy, is the one under test.
        D.AddTable(static_cast<const TStrArray2D&>(Rows));
        return;
      }
      D.AddTable(std::move(Rows));
      EXPECT_TRUE(Rows.empty());
    };
    Add({{"a", "b"}, {"d"}});
    EXPECT_EQ(D.Data, (TStrArray2D{{"a", "b"}, {"d", ""}}));
    Add({{"x"}});
    EXPECT_EQ(D.Data.back(), (TStrArray{"x", ""}));
    // A wider row also widens the rows already stored: the table had two columns, this row has
    // three, so each earlier row gains an empty cell at its end.
    Add({{"x", "y", "z"}});
    EXPECT_EQ(D.Data, (TStrArray2D{{"a", "b", ""}, {"d", "", ""}, {"x", "", ""}, {"x", "y", "z"}}));
    EXPECT_EQ(D.ColumnCount(), 3);
    EXPECT_EQ(D.LineCount(), 4);
    D.SetColumnCount(1);
    EXPECT_EQ(D.Data[0], (TStrArray{"a"}));
    D.Clear();
    EXPECT_EQ(D.LineCount(), 0);
    // Clear drops the rows but not the width: the column count of 1 set just before is still
    // stored.
    EXPECT_EQ(D.StoredColumnCount, 1);
  }
}

TEST(DocCSV, SetLineCountUsesStoredColumnCount) {
  TDocCSV D;
  D.SetColumnCount(2);
  // There are no rows yet when the column count is set, so the width can come only from the stored
  // count. Each of the three new rows therefore starts with two empty cells.
  D.SetLineCount(3);
  EXPECT_EQ(D.Data, (TStrArray2D{{"", ""}, {"", ""}, {"", ""}}));
  EXPECT_EQ(D.StoredLineCount, 3);
  D.SetLineCount(1);
  EXPECT_EQ(D.LineCount(), 1);
}

TEST(DocCSV, ShortenedDataSetRead) {
  TDocCSV D;
  D.ShortenedDataSetRead = true;
  // An empty cell takes the value above it, column by column. The third row still gets "a"
  // although the cell directly above it came in empty, so a value carries on through several
  // blanks, while its own "c" is kept.
  D.AddTable({{"a", "b"}, {"", ""}, {"", "c"}});
  EXPECT_EQ(D.Data, (TStrArray2D{{"a", "b"}, {"a", "b"}, {"a", "c"}}));
}

TEST(DocCSV, QuoteFlags) {
  TDocCSV D;
  EXPECT_TRUE(D.QuoteOnlyIfNecessary());
  // This setter and QuoteAllFields are two views of one setting with opposite sense, so a change
  // through either must show in the other.
  D.SetQuoteOnlyIfNecessary(false);
  EXPECT_TRUE(D.QuoteAllFields);
  D.QuoteAllFields = false;
  EXPECT_TRUE(D.QuoteOnlyIfNecessary());
}

TEST(DocCSV, WrittenText) {
  // Quoting is decided per cell: with a tab as separator only the cell holding a tab is quoted. In
  // the shortened case the second "A" equals the cell above and is written empty, which leaves a
  // blank line between "A" and "B". Line breaks stand between rows, so none follows the last one.
  struct {
    const char* What;
    TStrArray2D Table;
    std::string Sep;
    bool QuoteAll, Shorten;
    std::string Expected;
  } Cases[] = {
      {"separator inside a cell", {{"a;b", "plain"}}, ";", false, false, "\"a;b\";plain"},
      {"quote doubled", {{"x\"y"}}, ";", false, false, "\"x\"\"y\""},
      {"quote all, empty cell", {{"", "a"}}, ",", true, false, "\"\",\"a\""},
      {"shortened set", {{"A"}, {"A"}, {"B"}}, ",", false, true, "A\r\n\r\nB"},
      {"two rows, one separator", {{"a"}, {"b"}}, ",", false, false, "a\r\nb"},
      {"markup and entities stay", {{"<b>&amp;</b>", "'"}}, ",", false, false, "<b>&amp;</b>,'"},
      {"tab separator", {{"a", "b\tc"}}, "\t", false, false, "a\t\"b\tc\""},
  };
  for (const auto& C : Cases) {
    TDocCSV D;
    SetWrite(D, C.Sep);
    D.QuoteAllFields = C.QuoteAll;
    D.ShortenedDataSetWrite = C.Shorten;
    D.AddTable(C.Table);
    EXPECT_EQ(Text(D), C.Expected) << C.What;
  }
}

TEST(DocCSV, LastEmptyRowEndsWithLineBreak) {
  TDocCSV D;
  SetWrite(D, ",");
  // Data is assigned directly because AddTable would pad the second row to one empty cell. A row
  // without cells still has to leave a trace at the end of the text, so the first CR LF separates
  // the rows and the second stands for the empty row.
  D.Data = {{"a"}, {}};
  EXPECT_EQ(Text(D), "a\r\n\r\n");
}

TEST(DocCSV, KeepResolvesToDefaults) {
  TDocCSV D;  // never read a file: CR LF, the locale's separator, the double quote
  D.AddTable({{"a", "b\"c"}, {"d", "e"}});
  // Asking for the separator instead of writing one down keeps the expectation right under any
  // locale.
  const std::string Sep = CSVSystemSeparator();
  EXPECT_EQ(Text(D), "a" + Sep + "\"b\"\"c\"\r\nd" + Sep + "e");
}

TEST(DocCSV, ReadBackWithPythonCsv) {
  REQUIRE_JUDGE("python3");
  // The cells cover what a reader can get wrong: separators, quotes and all three kinds of line
  // break inside a cell. The NUL cell is built with its length of 8, since a plain literal would
  // end at the NUL. Every character here exists in code page 1252, so that encoding loses nothing
  // either.
  TStrArray2D Table = {
      {"item", "count", "percent"},
      {"a;b", "12", "12,34%"},
      {"quote \"inside\"", "<&>", "line\r\nbreak"},
      {"lone\nLF", "lone\rCR", ""},
      {"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac", std::string("nul\0byte", 8)},
  };
  struct {
    int32_t Encoding;
    bool BOM;
    const char* PyEncoding;
  } Encodings[] = {{65001, false, "utf-8"}, {1200, true, "utf-16"}, {1252, false, "cp1252"}};
  TTempDir Dir;
  WriteFile(Dir.Path("r.py"),
            "import csv,sys\n"
            "with open(sys.argv[1], newline='', encoding=sys.argv[2], errors='surrogateescape') as f:\n"
            "  for row in csv.reader(f, delimiter=';', quotechar='\"'):\n"
            "    print(' '.join(c.encode('utf-8','surrogateescape').hex() or '-' for c in row))\n");
  for (const auto& E : Encodings) {
    for (bool Invalid : {false, true}) {
      // Invalid bytes are tried only in UTF-8, where they can pass through unchanged. On the
      // Python side surrogateescape carries them both ways: 0xFF is decoded to a lone surrogate
      // and encoded back to 0xFF before the hex is printed.
      if (Invalid && E.Encoding != 65001) continue;
      TStrArray2D T = Table;
      if (Invalid) T.push_back({"bad \xff\xfe utf-8", "\xc3(", "x"});
      TDocCSV D;
      SetWrite(D, ";");
      D.Encoding = E.Encoding;
      D.WriteBOM = E.BOM;
      D.AddTable(T);
      const std::string File = Dir.Path("t.csv");
      ASSERT_TRUE(D.SaveToFile(File));
      std::string Bytes = ReadFile(File);
      if (E.Encoding == 1200) {
        EXPECT_EQ(Bytes.substr(0, 2), "\xff\xfe");
      }
      std::string Out;
      ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(Dir.Path("r.py")) + " " + ShellQuote(File) + " " +
                               E.PyEncoding,
                           &Out),
                0)
          << E.PyEncoding;
      std::string Expected;
      for (const auto& Row : T) {
        // This must match the script's output format exactly: the hex of each cell, one space
        // between cells, one line per row.
        for (size_t C = 0; C < Row.size(); ++C) Expected += (C ? " " : "") + Hex(Row[C]);
        Expected += "\n";
      }
      EXPECT_EQ(Out, Expected) << E.PyEncoding;
    }
  }
}

// CSV and DIF files in every page hold only bytes the page defines, and Python's codec reads
// back each cell composed (NFC), with "?" for every character the page cannot hold, each
// counted: "a" with a combining diaeresis comes out as the page's "a" with diaeresis. GB-18030
// and UTF-7 hold every character.
TEST(DocCSV, CodePagesHoldWhatPythonsCodecsRead) {
  REQUIRE_JUDGE("python3");
  TTempDir Dir;
  const std::string File = Dir.Path("t.csv");
  codecjudge::TCases Cases;
  for (int32_t Encoding : {0, 1, 437, 936, 1250, 1251, 1252, 1253, 88591, 88592, 54936, 65000}) {
    const char* Mode = Encoding == 54936 || Encoding == 65000 ? "whole" : "page";
    TStrArray2D Table;
    for (const std::string& Cell : codecjudge::ProblemTexts()) Table.push_back({Cell, "2"});
    TDocCSV D;
    SetWrite(D, ";");
    D.Encoding = Encoding;
    D.AddTable(Table);
    std::string CsvText, DifText;
    D.GetText(CsvText);
    ASSERT_TRUE(D.SaveToFile(File));
    Cases.Add(codecjudge::PythonCodec(Encoding), Mode, CsvText, ReadFile(File), D.ReplacedChars);
    // The DIF text leaves out the NUL characters and counts them beside what the page lacks.
    TDocDIF Dif;
    Dif.SetData(Table);
    int64_t Nuls = 0;
    // Nuls receives the number of NUL characters this writer left out. It is subtracted from the
    // document's count below, so that the judge gets only the characters the page could not hold:
    // 8 counted with 3 NULs would leave 5.
    Dif.GetText(DifText, &Nuls);
    ASSERT_TRUE(D.SaveAsDIF(File));
    Cases.Add(codecjudge::PythonCodec(Encoding), Mode, DifText, ReadFile(File), D.ReplacedChars - Nuls);
  }
  EXPECT_EQ(codecjudge::Judge(Dir.Path(), Cases), "");
}

TEST(DocCSV, SpreadsheetRoutes) {
  TTempDir Dir;
  TDocCSV D;
  D.AddTable({{"the", "12", "12,34%"}, {"a", "7", "50%"}});
  D.SpreadSheetExportDynamicCellFormat = true;
  // One specification per column, in column order: text, number, percentage. The third makes
  // "12,34%" a numeric cell with the value 0.1234 in the XLSX sheet, and "50%" the value 0.5 in
  // the ODS content.
  D.SpreadSheetColumnSpecifications().Add(csDataStr, csWidthDynamic, 0, csAlignDefault);
  D.SpreadSheetColumnSpecifications().Add(csDataNumber, csWidthDynamic, 0, csAlignDefault);
  D.SpreadSheetColumnSpecifications().Add(csDataPercentage, csWidthDynamic, 0, csAlignDefault);
  ASSERT_TRUE(D.SaveAsXLSX(Dir.Path("t.xlsx")));
  std::string Sheet;
  TZipFileExtractor(Dir.Path("t.xlsx")).ExtractFile("xl/worksheets/sheet1.xml", Sheet);
  EXPECT_NE(Sheet.find("<c r=\"C1\" t=\"n\" s=\"5\"><v>0.1234</v></c>"), std::string::npos);
  EXPECT_NE(Sheet.find("<cols><col min=\"1\" max=\"1\" width=\"12\" customWidth=\"1\"/>"), std::string::npos);
  ASSERT_TRUE(D.SaveAsODS(Dir.Path("t.ods")));
  std::string Content;
  TZipFileExtractor(Dir.Path("t.ods")).ExtractFile("content.xml", Content);
  EXPECT_NE(Content.find("office:value-type=\"percentage\" table:style-name=\"cepct\" office:value=\"0.5\""),
            std::string::npos);
  D.WriteBOM = true;
  ASSERT_TRUE(D.SaveAsDIF(Dir.Path("t.dif")));
  EXPECT_EQ(ReadFile(Dir.Path("t.dif")).substr(0, 5), "TABLE");  // no BOM
  // Failures are reported and leave what was there.
  ASSERT_TRUE(MakeFolderPath(Dir.Path("d.xlsx")));
  EXPECT_FALSE(D.SaveAsXLSX(Dir.Path("d.xlsx")));
  EXPECT_FALSE(D.SaveAsODS(Dir.Path("d.xlsx")));
  EXPECT_FALSE(D.SaveAsDIF(Dir.Path("d.xlsx")));
  EXPECT_FALSE(D.SaveToFile(Dir.Path("d.xlsx")));
  EXPECT_TRUE(IsFolder(Dir.Path("d.xlsx")));
}

// The spreadsheet routes write the table without copying it; a table whose rows were
// changed to unequal lengths is padded as a copy, the table itself stays as it is.
TEST(DocCSV, SpreadsheetRoutesWriteTheTableAsASheetWould) {
  TTempDir Dir;
  TDocCSV D;
  D.AddTable({{"the", "12"}, {"a<b", "7"}});
  // Added to Data directly, this one-cell row stays shorter than its two-cell neighbours, which
  // AddTable would have prevented. Before keeps that uneven shape for the comparison after each
  // save.
  D.Data.push_back({"ragged"});
  const TStrArray2D Before = D.Data;
  for (const char* Ext : {"xlsx", "ods"}) {
    const std::string File = Dir.Path(std::string("t.") + Ext);
    std::string Written, Expected;
    if (Ext[0] == 'x') {
      ASSERT_TRUE(D.SaveAsXLSX(File));
      TZipFileExtractor(File).ExtractFile("xl/worksheets/sheet1.xml", Written);
      TDocXLSXMinimal X;
      X.SetData(Before);
      X.GetSheetXML(Expected);
    } else {
      ASSERT_TRUE(D.SaveAsODS(File));
      TZipFileExtractor(File).ExtractFile("content.xml", Written);
      TDocODSMinimal X;
      X.SetData(Before);
      X.GetContentXML(Expected);
    }
    EXPECT_EQ(Written, Expected) << Ext;
    EXPECT_EQ(D.Data, Before);
  }
  EXPECT_NE(D.Data.size(), 0u);
}

TEST(DocCSV, PlainWriterAgreesWithQuoteObj) {
  // Random tables over an alphabet full of separator and quote pieces.
  const std::string Alphabet[] = {"a", "b", ";", ",", "\"", "'", "\r", "\n", "\r\n", "ab", "::", "\t", "",
                                  "\xc3\xa9", std::string(1, '\0')};
  const std::string Seps[] = {";", ",", "\t", "::", "ab", "", "\r\n"};
  const std::string Lines[] = {"\r\n", "\n", "\r", "", "::"};
  const std::string Quotes[] = {"\"", "'", "", "ab", "\"\""};
  uint32_t Seed = 12345;
  auto Next = [&](uint32_t N) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % N;
  };
  for (int Round = 0; Round < 3000; ++Round) {
    TStrArray2D T(Next(5));
    for (auto& Row : T) {
      Row.resize(Next(4));
      for (auto& Cell : Row)
        for (uint32_t K = Next(5); K > 0; --K) Cell += Alphabet[Next(std::size(Alphabet))];
    }
    if (!T.empty() && Next(3) == 0) T.push_back(T.back());  // equal rows for shortening
    // Empty strings are among the choices for line ending, separator and quote, so the two writers
    // must also agree when one of these is missing.
    const std::string& L = Lines[Next(std::size(Lines))];
    const std::string& F = Seps[Next(std::size(Seps))];
    const std::string& Q = Quotes[Next(std::size(Quotes))];
    const bool All = Next(2), Shorten = Next(2);
    TQuoteObj Obj(L, F, Q, All);
    Obj.ShortenDataSets = Shorten;
    // The assertion ends the test at the first difference. The seed is fixed, so the round number
    // is enough to build the same table again.
    ASSERT_EQ(CSVPlainTableToText(T, L, F, Q, All, Shorten), Obj.TableToText(T)) << "round " << Round;
  }
}

// Long cells (beyond the short-cell path), separators and quotes of any length, and tables
// larger than one output block.
TEST(DocCSV, PlainWriterAgreesWithQuoteObjOnLongCellsAndLargeTables) {
  const std::string Alphabet[] = {"a", "b", ";", "\"", "\r\n", "\n", "xyz", "\xc3\xa9", "0123456789",
                                  std::string(1, '\0'), "  "};
  const std::string Seps[] = {";", "\t", std::string(20, '-'), "::"};
  const std::string Quotes[] = {"\"", "", std::string(17, 'q') + "\""};
  uint32_t Seed = 99;
  auto Next = [&](uint32_t N) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % N;
  };
  for (int Round = 0; Round < 40; ++Round) {
    // Every fourth table has about two megabytes.
    TStrArray2D T(Round % 4 == 0 ? 40000 : 1 + Next(30));
    for (auto& Row : T) {
      Row.resize(Next(6));
      for (auto& Cell : Row) {
        // About one cell in four draws up to 29 pieces and the rest at most 3, which mixes long
        // and short cells within a row.
        const uint32_t Pieces = Next(4) == 0 ? Next(30) : Next(4);
        for (uint32_t K = 0; K < Pieces; ++K) Cell += Alphabet[Next(std::size(Alphabet))];
      }
    }
    const std::string L = Next(3) == 0 ? std::string(18, '=') : "\r\n";
    const std::string& F = Seps[Next(std::size(Seps))];
    const std::string& Q = Quotes[Next(std::size(Quotes))];
    const bool All = Next(2), Shorten = Next(2);
    TQuoteObj Obj(L, F, Q, All);
    Obj.ShortenDataSets = Shorten;
    const std::string Want = Obj.TableToText(T);
    const std::string Got = CSVPlainTableToText(T, L, F, Q, All, Shorten);
    // Sizes are compared first and the contents as a plain bool, so a failure does not print
    // megabytes of text.
    ASSERT_EQ(Got.size(), Want.size()) << "round " << Round;
    ASSERT_TRUE(Got == Want) << "round " << Round;
  }
}

// Saving writes the text block by block as it is made; the file must hold exactly what
// converting the whole text gives, also where blocks end inside a character.
TEST(DocCSV, SaveToFileEqualsWholeTextWritten) {
  TSeededNumbers Next{7u};
  // Besides whole characters of one to four bytes, the pieces include a lone 0xFF and a three-byte
  // character missing its last byte. Invalid input must therefore convert the same way in blocks
  // as in one go, even where a block ends inside such a sequence.
  const std::string Alphabet[] = {"item", "12", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", ";",
                                  "\"", "\xff", "\xe2\x82", "\r\n", "x"};
  TDocCSV D;
  SetWrite(D, ";");
  TStrArray2D T(100000);
  for (auto& Row : T) {
    Row.resize(3);
    for (auto& Cell : Row)
      for (uint32_t K = 1 + Next(4); K > 0; --K) Cell += Alphabet[Next(std::size(Alphabet))];
  }
  D.AddTable(T);
  TTempDir Dir;
  struct {
    int32_t Encoding;
    bool BOM;
  } Cases[] = {{65001, false}, {65001, true}, {1200, true}, {1201, false}, {1252, false}, {65000, false}};
  for (const auto& C : Cases) {
    D.Encoding = C.Encoding;
    D.WriteBOM = C.BOM;
    ASSERT_TRUE(D.SaveToFile(Dir.Path("s.csv")));
    std::string Whole;
    D.GetText(Whole);
    // Guards the test itself: a text of 2 MiB or less might not fill enough blocks to show an
    // error at their edges.
    ASSERT_GT(Whole.size(), 1u << 21);
    ASSERT_TRUE(WriteTextFile(Whole, Dir.Path("w.csv"), static_cast<TEncodingID>(C.Encoding), C.BOM,
                              false, NoReplacement));
    const std::string Saved = ReadFile(Dir.Path("s.csv"));
    ASSERT_EQ(Saved.size(), ReadFile(Dir.Path("w.csv")).size()) << C.Encoding;
    EXPECT_TRUE(Saved == ReadFile(Dir.Path("w.csv"))) << C.Encoding;
    // A second reference made in memory, so that the result does not rest on the file writer
    // alone.
    EXPECT_TRUE(Saved == EncodeTextBytes(Whole, static_cast<TEncodingID>(C.Encoding), C.BOM))
        << C.Encoding;
  }
}

// A UTF-8 save writes its text straight into the file writer's blocks; the file must hold
// exactly the table as TQuoteObj quotes it: empty cells, wide and combining characters,
// quotes, separators and line breaks inside cells, cells longer than any block.
TEST(DocCSV, SaveToFileEqualsTheQuotedTable) {
  TSeededNumbers Next{31u};
  const std::string Alphabet[] = {"item", "7", "\xe4\xb8\xad", "\xef\xbc\xa1", "e\xcc\x81", "\xf0\x9f\x98\x80",
                                  ";", ",", "\"", "\r\n", "\n", "\r", "\t", " ", "\xc3\xa9"};
  TStrArray2D T(120000);
  for (auto& Row : T) {
    Row.resize(3);
    for (auto& Cell : Row)
      for (uint32_t K = Next(4); K > 0; --K) Cell += Alphabet[Next(std::size(Alphabet))];
  }
  // The quote comes last, so the need to quote this cell shows only after 300000 other bytes.
  T[5][1] = std::string(300000, 'w') + "\"";  // beyond a block of the file writer
  // 3145728 bytes, each a UTF-8 lead byte with no continuation byte after it. A UTF-8 save has to
  // pass them through unchanged.
  T[60000][0] = std::string(3u << 20, '\xe4');  // beyond several
  T[60000][2] = "";
  T.push_back({});  // an empty last row ends in a line break
  TTempDir Dir;
  for (int Round = 0; Round < 4; ++Round) {
    // The two low bits of Round run through all four combinations: neither, quote all, BOM, both.
    const bool All = Round & 1, Bom = Round & 2;
    TDocCSV D;
    SetWrite(D, ";");
    D.QuoteAllFields = All;
    D.WriteBOM = Bom;
    D.AddTable(T);
    ASSERT_TRUE(D.SaveToFile(Dir.Path("s.csv")));
    TQuoteObj Obj("\r\n", ";", "\"", All);
    // The expected text is made from D.Data and not from T, because AddTable has padded the rows
    // to equal length.
    const std::string Want = (Bom ? std::string("\xef\xbb\xbf") : std::string()) + Obj.TableToText(D.Data);
    const std::string Saved = ReadFile(Dir.Path("s.csv"));
    ASSERT_EQ(Saved.size(), Want.size()) << "round " << Round;
    EXPECT_TRUE(Saved == Want) << "round " << Round;
  }
}

// A save that fails part way (a full disk, imitated by the file size limit) reports
// failure and leaves the old file as it was, in every encoding.
TEST(DocCSV, FailedSaveKeepsTheOldFile) {
  TDocCSV D;
  SetWrite(D, ";");
  // A row takes 19 bytes in UTF-8 with its separators, doubled quotes and CR LF, so the file would
  // need about 3.8 MB. That is well beyond the limit of 1 MiB set below, and the other two
  // encodings exceed it too.
  TStrArray2D T(200000, TStrArray{"item", "\xe4\xb8\xad \"x\"", ""});
  D.AddTable(T);
  TTempDir Dir;
  const std::string File = Dir.Path("keep.csv");
  ASSERT_TRUE(WriteFile(File, "old;content\r\n"));
  struct rlimit Saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Saved), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the save can report.
  auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit Small = Saved;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // special rights.
  Small.rlim_cur = 1u << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
  bool Results[3];
  const int32_t Encodings[3] = {65001, 1200, 1252};
  for (int K = 0; K < 3; ++K) {
    D.Encoding = Encodings[K];
    // Results are stored and checked after the limit and the signal handler are restored. An
    // assertion that returned from here would leave both changed for the tests that follow.
    Results[K] = D.SaveToFile(File);
  }
  ::setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, OldHandler);
  for (int K = 0; K < 3; ++K) EXPECT_FALSE(Results[K]) << Encodings[K];
  EXPECT_EQ(ReadFile(File), "old;content\r\n");
  EXPECT_EQ(ListFolder(Dir.Path()), std::vector<std::string>{"keep.csv"});  // nothing half-written left
}

TEST(DocCSV, MixedFieldSeparatorsWrittenBack) {
  TDocCSV D;
  // The comma divides the list, so a comma meant as a separator has to be quoted. The string gives
  // the two separators ";" and ",".
  D.SeparatorFields().Read().SetParamStr("customstrs-;,\",\"");
  ASSERT_EQ(D.SeparatorFields().Read().CustomStrings, (TStrArray{";", ","}));
  ASSERT_TRUE(D.SeparatorFields().HasMultipleSeparators());
  const std::string Source = "a;b,c\r\nd,e;f";
  TStrArray2D Rows;
  // Splitting also records which separator stood at each place: ";" then "," in the first row, ","
  // then ";" in the second. AddTable must leave that record alone, or the text could not come out
  // equal to Source.
  D.StoredMixedCSVSeparatorsObj().ExplodeTable(Rows, Source, {"\r\n"}, D.SeparatorFields().Read().CustomStrings, "\"");
  ASSERT_TRUE(D.StoredMixedCSVSeparatorsObj().HasSeparators());
  D.AddTable(Rows);
  EXPECT_EQ(D.Data, (TStrArray2D{{"a", "b", "c"}, {"d", "e", "f"}}));
  EXPECT_EQ(Text(D), Source);
  // An explicit write separator overrides the stored ones.
  D.SeparatorFields().Write().SetFromChar("|");
  EXPECT_EQ(Text(D), "a|b|c\r\nd|e|f");
}

// ----------------------------------------------------------------------------- reading

namespace {

// GetTable returns the table as the write settings shape it, so with ShortenedDataSetWrite set the
// result can have empty cells where Data has values.
TStrArray2D LoadText(TDocCSV& D, const std::string& T) {
  D.LoadFromText(T);
  TStrArray2D R;
  D.GetTable(R);
  return R;
}

}  // namespace

TEST(DocCSVRead, SemicolonCrLfReadAndWrittenBack) {
  TDocCSV D;
  D.SeparatorFields().Read().SetFromChar(";");
  D.SeparatorLines().Read().LineBreakType = lbCRLF;
  D.QuoteCharacter().Read().SetFromChar("\"");
  TTempDir Dir;
  const std::string In = "a;b;c\r\nd;e;f\r\n";
  ASSERT_TRUE(WriteFile(Dir.Path("in.csv"), In));
  ASSERT_TRUE(D.LoadFromFile(Dir.Path("in.csv")));
  ASSERT_EQ(D.LineCount(), 3);  // the final line break ends an empty last row
  EXPECT_EQ(D.Data[0], (TStrArray{"a", "b", "c"}));
  EXPECT_EQ(D.Data[1], (TStrArray{"d", "e", "f"}));
  ASSERT_TRUE(D.SaveToFile(Dir.Path("out.csv")));
  // The 12 characters are the two full rows with the CR LF between them (5 + 2 + 5). What is
  // written for the empty third row is left out of the comparison.
  EXPECT_EQ(ReadFile(Dir.Path("out.csv")).substr(0, 12), "a;b;c\r\nd;e;f");
}

TEST(DocCSVRead, GuessedFormatIsRemembered) {
  TDocCSV D;  // everything auto-detected, written back as kept
  auto T = LoadText(D, "x|y|z\ny|\"q|r\"|1\n");
  ASSERT_GE(T.size(), 2u);
  EXPECT_EQ(T[0], (TStrArray{"x", "y", "z"}));
  EXPECT_EQ(T[1], (TStrArray{"y", "q|r", "1"}));
  // Separator and line ending found while reading are kept as the old file's values, and a writer
  // without explicit settings takes them from there. That is why the output below has "|" and LF
  // instead of the locale's separator and CR LF.
  EXPECT_EQ(D.SeparatorFields().OldFileChar(), "|");
  EXPECT_EQ(D.SeparatorLines().LineBreakOldFile, lbLF);
  std::string Out;
  D.GetText(Out);
  EXPECT_EQ(Out.substr(0, 6), "x|y|z\n");
}

TEST(DocCSVRead, QuotedFieldKeepsSeparatorAndLineBreak) {
  TDocCSV D;
  D.SeparatorFields().Read().SetFromChar(",");
  D.SeparatorLines().Read().LineBreakType = lbLF;
  D.QuoteCharacter().Read().SetFromChar("\"");
  // Inside quotes the comma and the line feed belong to the cell, and each doubled quote stands
  // for one. The text therefore has two rows, not three.
  auto T = LoadText(D, "a,\"b,\nc\",\"say \"\"hi\"\"\"\nd,e,f");
  ASSERT_EQ(T.size(), 2u);
  EXPECT_EQ(T[0], (TStrArray{"a", "b,\nc", "say \"hi\""}));
  EXPECT_EQ(T[1], (TStrArray{"d", "e", "f"}));
}

TEST(DocCSVRead, ShortRowsArePaddedAndFilesAppend) {
  TDocCSV D;
  D.SeparatorFields().Read().SetFromChar(",");
  D.SeparatorLines().Read().LineBreakType = lbLF;
  auto T = LoadText(D, "a,b\nc,d,e");
  ASSERT_EQ(T.size(), 2u);
  EXPECT_EQ(T[0], (TStrArray{"a", "b", ""}));
  TTempDir Dir;
  ASSERT_TRUE(WriteFile(Dir.Path("two.csv"), "f,g"));
  // Loading adds to the table instead of replacing it. The new row has two cells and is padded to
  // the width of three reached by the first load.
  ASSERT_TRUE(D.LoadFromFile(Dir.Path("two.csv")));
  ASSERT_EQ(D.LineCount(), 3);
  EXPECT_EQ(D.Data[2], (TStrArray{"f", "g", ""}));
  // A file that cannot be opened reports failure and leaves the three rows in place.
  EXPECT_FALSE(D.LoadFromFile(Dir.Path("missing.csv")));
  EXPECT_EQ(D.LineCount(), 3);
}

TEST(DocCSVRead, ShortenedDataSets) {
  TDocCSV D;
  D.SeparatorFields().Read().SetFromChar(",");
  D.SeparatorLines().Read().LineBreakType = lbLF;
  D.ShortenedDataSetRead = true;
  // The blank line is a row with one empty cell, which reading fills with the "A" above it.
  D.LoadFromText("A\n\nB");
  ASSERT_EQ(D.LineCount(), 3);
  EXPECT_EQ(D.Data[1][0], "A");
  TDocCSV W;
  W.AddTable({{"A"}, {"A"}, {"B"}});
  W.ShortenedDataSetWrite = true;
  TStrArray2D T;
  // The second "A" equals the cell above and is blanked in the returned copy only.
  W.GetTable(T);
  EXPECT_EQ(T, (TStrArray2D{{"A"}, {""}, {"B"}}));
  EXPECT_EQ(W.Data[1][0], "A");  // the table itself is unchanged
}

TEST(DocCSVRead, MixedSeparatorsRecordedAndWrittenBack) {
  TDocCSV D;
  D.SeparatorFields().Read().SetParamStr("customstrs-;,|");
  D.SeparatorLines().Read().LineBreakType = lbLF;
  D.QuoteCharacter().Read().SetFromChar("\"");
  ASSERT_TRUE(D.SeparatorFields().HasMultipleSeparators());
  auto T = LoadText(D, "a;b|c\nd|e;f");
  ASSERT_EQ(T.size(), 2u);
  EXPECT_EQ(T[0], (TStrArray{"a", "b", "c"}));
  EXPECT_EQ(T[1], (TStrArray{"d", "e", "f"}));
  EXPECT_TRUE(D.StoredMixedCSVSeparatorsObj().HasSeparators());
  std::string Out;
  D.GetText(Out);
  EXPECT_EQ(Out, "a;b|c\nd|e;f");
}

TEST(DocCSVRead, FixedLengthFieldsAndZeroLengthsEnd) {
  // A length of 0 could never move forward through a line, so it must leave the line as one cell
  // instead of looping. Lengths 2 and -2 both cut "abcd" into "ab" and "cd".
  for (int32_t N : {0, 2, -2}) {
    TDocCSV D;
    D.SeparatorLines().Read().LineBreakType = lbLF;
    D.SeparatorFields().Read().SetParamStr("fixedlength-" + std::to_string(N));
    D.QuoteCharacter().Read().SetFromChar("\"");
    auto T = LoadText(D, "abcd\nefgh");
    ASSERT_EQ(T.size(), 2u) << N;
    if (N == 0) EXPECT_EQ(T[0][0], "abcd");
    else EXPECT_EQ(T[0], (TStrArray{"ab", "cd"}));
  }
}

TEST(DocCSVRead, RandomInputIsBounded) {
  uint32_t Seed = 12345;
  auto Next = [&]() { return Seed = Seed * 1103515245u + 12345u, (Seed >> 16) & 0x7fff; };
  const char Alphabet[] = "ab,;|\t\"'\r\n \xc3\xa9";
  for (int Round = 0; Round < 300; ++Round) {
    std::string S;
    const int Len = static_cast<int>(Next() % 200);
    // The size minus 1 leaves out the literal's closing NUL. The two bytes of the accented letter
    // are drawn one by one, so broken UTF-8 occurs as well.
    for (int I = 0; I < Len; ++I) S += Alphabet[Next() % (sizeof(Alphabet) - 1)];
    TDocCSV D;
    // Rounds take turns: automatic detection, a list of two separators, and fixed lengths from 0
    // to 4.
    if (Round % 3 == 1) D.SeparatorFields().Read().SetParamStr("customstrs-;,|");
    if (Round % 3 == 2) {
      D.SeparatorFields().Read().SetParamStr("fixedlength-" + std::to_string(Next() % 5));
    }
    D.LoadFromText(S);
    size_t Cells = 0;
    for (const auto& Row : D.Data) Cells += Row.size();
    // Padding every row to the widest one can give more cells than the input has bytes, so the
    // bound is a square. The longest input, 199 bytes, may give at most 201 * 201 = 40401 cells,
    // and an empty one 4.
    EXPECT_LE(Cells, (S.size() + 2) * (S.size() + 2));
  }
}
