#include "ZelDocDIF.h"

#include <gtest/gtest.h>

#include "DocsTestUtil.h"

using namespace docstest;

namespace {

const std::string Header(size_t Cols, size_t Rows) {
  return "TABLE\r\n0,1\r\n\"Sheet\"\r\nVECTORS\r\n0," + std::to_string(Cols) + "\r\n\"\"\r\nTUPLES\r\n0," +
         std::to_string(Rows) + "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\n";
}

}  // namespace

TEST(DocDIF, Layout) {
  struct {
    const char* What;
    TStrArray2D Table;
    std::string Expected;
  } Cases[] = {
      {"empty", {}, Header(0, 0) + "EOD"},
      {"one row: a number is a numeric value", {{"a", "1"}},
       Header(2, 1) + "BOT\r\n1,0\r\n\"a\"\r\n0,1\r\nV\r\n-1,0\r\nEOD"},
      {"numbers as written; other forms stay text",
       {{"-12.5", "0", "0.25", "007", "+3", "1e5", "12,5", "5%", "1.", "-", "1234567890123456"}},
       Header(11, 1) + "BOT\r\n0,-12.5\r\nV\r\n0,0\r\nV\r\n0,0.25\r\nV\r\n1,0\r\n\"007\"\r\n"
                       "1,0\r\n\"+3\"\r\n1,0\r\n\"1e5\"\r\n1,0\r\n\"12,5\"\r\n1,0\r\n\"5%\"\r\n"
                       "1,0\r\n\"1.\"\r\n1,0\r\n\"-\"\r\n1,0\r\n\"1234567890123456\"\r\n-1,0\r\nEOD"},
      {"quote doubled", {{"a\"b"}}, Header(1, 1) + "BOT\r\n1,0\r\n\"a\"\"b\"\r\n-1,0\r\nEOD"},
      {"ragged rows padded", {{"a", "b"}, {"c"}},
       Header(2, 2) + "BOT\r\n1,0\r\n\"a\"\r\n1,0\r\n\"b\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"c\"\r\n1,0\r\n\"\"\r\n-1,0\r\nEOD"},
      {"line breaks and NUL cannot break the lines",
       {{std::string("x\r\ny\nz\r\0w", 9)}},
       Header(1, 1) + "BOT\r\n1,0\r\n\"x y z w\"\r\n-1,0\r\nEOD"},
  };
  for (const auto& C : Cases) {
    TDocDIF D;
    D.SetData(C.Table);
    std::string T;
    D.GetText(T);
    EXPECT_EQ(T, C.Expected) << C.What;
  }
}

TEST(DocDIF, SheetNameAndLineEnding) {
  TDocDIF D;
  D.SheetName = "my \"list\"";
  D.LineEndingChar = "\n";
  D.SetData({{"v"}});
  std::string T;
  D.GetText(T);
  EXPECT_EQ(T.substr(0, 27), "TABLE\n0,1\n\"my \"\"list\"\"\"\nVEC");
  EXPECT_EQ(T.substr(T.size() - 4), "\nEOD");
}

TEST(DocDIF, SaveWithoutBOM) {
  TTempDir Dir;
  TDocDIF D;
  D.SetData({{"\xc3\xa9"}});
  ASSERT_TRUE(D.SaveToFile(Dir.Path("a.dif")));
  std::string Bytes = ReadFile(Dir.Path("a.dif"));
  EXPECT_EQ(Bytes.substr(0, 5), "TABLE");
  EXPECT_NE(Bytes.find("\"\xc3\xa9\""), std::string::npos);
  D.Encoding = 1200;
  ASSERT_TRUE(D.SaveToFile(Dir.Path("w.dif")));
  Bytes = ReadFile(Dir.Path("w.dif"));
  EXPECT_EQ(Bytes.substr(0, 4), std::string("T\0A\0", 4));  // UTF-16 LE, no BOM
  // The target is a folder: failure, the folder stays.
  ASSERT_TRUE(MakeFolderPath(Dir.Path("d.dif/x")));
  EXPECT_FALSE(D.SaveToFile(Dir.Path("d.dif")));
  EXPECT_TRUE(IsFolder(Dir.Path("d.dif/x")));
}

// LibreOffice reads a DIF file in the character set its import is given (the import dialog
// asks; headless, the filter option "DIF:76" names UTF-8). Text cells come back quoted by
// the CSV export and numbers unquoted, so the numeric values are seen as numbers.
TEST(DocDIF, OpensInLibreOffice) {
  REQUIRE_JUDGE("soffice");
  TTempDir Dir;
  TDocDIF D;
  D.SetData({{"item", "count"}, {"a,b", "12"}, {"q\"uote", "3"},
             {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "-0.5"}, {"007", "x"}});
  ASSERT_TRUE(D.SaveToFile(Dir.Path("t.dif")));
  const std::string Cmd = "cd " + ShellQuote(Dir.Path()) + " && " + Soffice(Dir.Path()) +
                          " --infilter=DIF:76 --convert-to "
                          "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true' t.dif >/dev/null 2>&1";
  ASSERT_EQ(RunCommand(Cmd), 0);
  EXPECT_EQ(ReadFile(Dir.Path("t.csv")),
            "\"item\",\"count\"\n\"a,b\",12\n\"q\"\"uote\",3\n"
            "\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\",-0.5\n\"007\",\"x\"\n");
}
