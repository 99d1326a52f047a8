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
  ASSERT_TRUE(SofficeRan(Dir.Path(), "--infilter=DIF:76 --convert-to "
                                     "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true' t.dif"));
  EXPECT_EQ(ReadFile(Dir.Path("t.csv")),
            "\"item\",\"count\"\n\"a,b\",12\n\"q\"\"uote\",3\n"
            "\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\",-0.5\n\"007\",\"x\"\n");
}

// The format is line based, so the writer leaves out the NUL character; it counts each one
// it leaves out, in every encoding, as it counts what an encoding cannot hold (and as the
// other writers count what they leave out). Python's codec of the encoding reads the file
// back: its string values are the cells without the NULs.
TEST(DocDIF, NulsLeftOutAreCountedInEveryEncoding) {
  REQUIRE_JUDGE("python3");
  TTempDir Dir;
  const std::string Nul(1, '\0');
  const TStrArray2D Table = {{"a" + Nul + "b", Nul + Nul}, {Nul + "\xc3\xa9", "d" + Nul}};
  ASSERT_TRUE(WriteFile(Dir.Path("judge.py"),
                        "import sys, re\n"
                        "t = open(sys.argv[1], 'rb').read().decode(sys.argv[2])\n"
                        "print(ascii('|'.join(re.findall(r'^1,0\\r?\\n\"(.*)\"\\r?$', t, re.M))), '\\0' in t)\n"));
  const struct {
    int32_t Encoding;
    const char* Codec;
  } Encodings[] = {{65001, "utf-8"},  {1200, "utf-16-le"}, {1201, "utf-16-be"}, {1252, "cp1252"},
                   {437, "cp437"},    {936, "gbk"},        {54936, "gb18030"},  {65000, "utf-7"}};
  for (const auto& E : Encodings) {
    TDocDIF D;
    D.Encoding = E.Encoding;
    D.SetData(Table);
    ASSERT_TRUE(D.SaveToFile(Dir.Path("t.dif"))) << E.Encoding;
    EXPECT_EQ(D.ReplacedChars, 5) << E.Encoding;
    std::string Out;
    ASSERT_EQ(RunCommand(PythonJudge() + " " + ShellQuote(Dir.Path("judge.py")) + " " + ShellQuote(Dir.Path("t.dif")) +
                             " " + E.Codec,
                         &Out),
              0)
        << E.Encoding;
    EXPECT_EQ(Out, "'ab||\\xe9|d' False\n") << E.Encoding;
  }
}
