// The RTF reader of the document information: the text of the title, author,
// subject, keywords and comments in the shapes writers give them, as LibreOffice
// (and, for the plain shapes, exiftool) reads them, and the cost of a file of
// groups that never close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CpuTime.h"
#include "FileInfoTestUtil.h"
#include "Judges.h"
#include "RunCommand.h"
#include "Sanitizers.h"
#include "Soffice.h"
#include "ZelBasic.h"
#include "ZelByteArrays.h"
#include "ZelDocumentInfo.h"

namespace {

using fitest::TTempDir;

// One file and the five fields it holds, as LibreOffice reads them today (its
// ODT export's meta.xml: dc:title, meta:initial-creator, dc:subject,
// meta:keyword and dc:description), blanks and control characters at both
// ends left out, as this reader leaves them out of every value.
struct TFieldCase {
  std::string Rtf;
  std::string Title, Author = "", Subject = "", Keywords = "", Comment = "";
  bool Exiftool = false;  // exiftool reads the same (it knows the plainer shapes only)
};

std::string Doc(const std::string& Info, const std::string& Header = "\\ansi") {
  return "{\\rtf1" + Header + "{\\info" + Info + "}\\pard body\\par}";
}

std::string Rep(const std::string& Piece, size_t Count) {
  std::string out;
  for (size_t k = 0; k < Count; ++k) out += Piece;
  return out;
}

// Groups nested in a title, each changing the state its text is read in, and
// closed again with "abcd" after each brace, so that what each group left of
// the skipping shows: many groups alike, groups with plain ones between them
// and groups changing \uc, where the text goes, or skipping more.
std::string NestedStates() {
  std::string opens = Rep("{\\u65 x", 150) + Rep("{{{{\\u66 x", 3) + Rep("{\\uc3\\u67 xx", 2) + "{xx{\\u68 xxx" +
                      "{\\*\\foo hidden{\\u69 x";
  const size_t groups = size_t(std::count(opens.begin(), opens.end(), '{'));
  return Doc("{\\title\\uc2 \\u8364 " + opens + Rep("}abcd", groups) + "}");
}

// Groups that each skip 0 to 3 of the 9 characters after a \u in turn, closed
// with the ten digits after each brace: the first digit shown is the number of
// characters the group around had still to skip.
TFieldCase CyclingSkips() {
  std::string opens;
  for (int i = 0; i < 200; ++i) opens += "{\\u65 " + std::string(size_t(i % 4), 'x');
  std::string title = "\xE2\x82\xAC" + Rep("A", 200);
  for (int i = 198; i >= 0; --i) title += std::string("0123456789").substr(size_t(9 - i % 4));
  return {Doc("{\\title\\uc9 \\u8364 " + opens + Rep("}0123456789", 200) + "}"), title + "9"};
}

// Titles and authors nested in turn, some groups apart: each value keeps the
// text of its own group.
std::string NestedFields() {
  std::string opens;
  for (int i = 0; i < 100; ++i) opens += i % 2 == 0 ? "{\\title a" : "{{{\\author b";
  return Doc(opens + Rep("}c", 200) + "}");
}

const std::vector<TFieldCase>& FieldCases() {
  static const std::vector<TFieldCase> cases = {
      // A keyword followed directly by a hex escape, a control word, a line
      // break or a control symbol.
      {Doc("{\\title\\'c9t\\'e9}"), "\xC3\x89t\xC3\xA9", "", "", "", "", true},
      {Doc("{\\title\\b Bold}"), "Bold", "", "", "", "", true},
      {Doc("{\\keywords\nkw}{\\author\nau}{\\subject\r\nsu}{\\doccomm\ncm}{\\title\nti}"), "ti", "au", "su", "kw", "cm",
       true},
      {Doc("{\\title\\'c9a}{\\subject\\'c9b}{\\keywords\\'c9c}{\\doccomm\\'c9d}{\\author\\'c9e}"), "\xC3\x89" "a",
       "\xC3\x89" "e", "\xC3\x89" "b", "\xC3\x89" "c", "\xC3\x89" "d", true},
      {Doc("{\\title\\b a}{\\subject\\b b}{\\keywords\\b c}{\\doccomm\\b d}{\\author\\b e}"), "a", "e", "b", "c", "d",
       true},
      {Doc("{\\title\\~a}{\\subject\\-b}{\\keywords\\_c}{\\doccomm\\{d}{\\author\\\\e}"), "\xC2\xA0" "a", "\\e",
       "\xC2\xAD" "b", "\xE2\x80\x91" "c", "{d"},
      {Doc("{\\title{\\b x}y}"), "xy"},
      // \uc: set in the header it holds for the fields; it ends with its group,
      // and so does the count of fallback characters still to skip.
      {Doc("{\\title \\u8364 x}", "\\ansi\\uc0"), "\xE2\x82\xAC" "x"},
      {Doc("{\\title \\u8364\\'80\\'80 x}", "\\ansi\\uc2"), "\xE2\x82\xAC x"},
      {Doc("{\\title {\\uc0\\u8364 x}\\u8364 y}"), "\xE2\x82\xAC" "x\xE2\x82\xAC"},
      {Doc("{\\title a{\\uc0 \\u8364 x}\\u8364 yz}"), "a\xE2\x82\xAC" "x\xE2\x82\xAC" "z"},
      {Doc("\\uc0{\\title \\u8364 x}"), "\xE2\x82\xAC" "x"},
      {Doc("{\\title \\uc0\\u8364 x}{\\author \\u8364 y}"), "\xE2\x82\xAC" "x", "\xE2\x82\xAC"},
      {Doc("{\\title a\\u8364\\'80\\'80 b}{\\author {\\uc1 \\u233 x}\\u233\\'e9\\'e9 y}", "\\ansi\\ansicpg1252\\uc2"),
       "a\xE2\x82\xAC b", "\xC3\xA9\xC3\xA9 y"},
      {Doc("{\\title \\u8364{x}y}"), "\xE2\x82\xAC"},
      {Doc("{\\title a\\u8364 {\\b x}y}"), "a\xE2\x82\xAC"},
      {Doc("{\\title a\\u8364}b}"), "a\xE2\x82\xAC"},
      // \uc as LibreOffice takes its number: one beyond 16 bits changes nothing,
      // one beyond 32 bits is 0, a negative one skips all that follows, and
      // without a number it is 1.
      {Doc("{\\title\\uc2147483647 \\u8364{x{x{x{x{x}}}}}yz}"), "\xE2\x82\xAC" "xxxxz"},
      {Doc("{\\title\\uc-1 \\u8364{x{x{x}}}yz}"), "\xE2\x82\xAC"},
      {Doc("{\\title\\uc3\\uc40000 \\u8364 abcd}"), "\xE2\x82\xAC" "d"},
      {Doc("{\\title\\uc3\\uc-32769 \\u8364 abcd}"), "\xE2\x82\xAC" "d"},
      {Doc("{\\title\\uc3\\uc32767 \\u8364 abcd}"), "\xE2\x82\xAC"},
      {Doc("{\\title\\uc3\\uc2147483648 \\u8364 abcd}"), "\xE2\x82\xAC" "abcd"},
      {Doc("{\\title\\uc3\\uc-2147483648 \\u8364 abcd}"), "\xE2\x82\xAC" "abcd"},
      {Doc("{\\title\\uc3\\uc \\u8364 abcd}"), "\xE2\x82\xAC" "bcd"},
      // Many groups inside one another, each changing its state, closing again.
      {NestedStates(), "\xE2\x82\xAC" + Rep("A", 150) + "BBBCCxD" + "abcdabcd" + Rep("bcd", 164) + "cd"},
      CyclingSkips(),
      {NestedFields(), "accc", "bc"},
      {Doc("{\\title a{{{\\author b{{{{\\title c}d}}}e}}}f}"), "af", "bde"},
      // What a fallback character is: a byte of text or a hex escape, not a
      // control word or symbol, a line break or binary data.
      {Doc("{\\title\\u233 x}"), "\xC3\xA9"},
      {Doc("{\\title \\u233\xC3\xA9x}"), "\xC3\xA9\xC2\xA9x"},
      {Doc("{\\title \\'c9\\u8364\\'c9x}"), "\xC3\x89\xE2\x82\xAC" "x"},
      {Doc("{\\title a\\u8364\\'3f b}"), "a\xE2\x82\xAC b"},
      {Doc("{\\title \\u8364\\b x}"), "\xE2\x82\xAC"},
      {Doc("{\\title a\\u8364\\\\b}"), "a\xE2\x82\xAC\\"},
      {Doc("{\\title a\\u8364\\{b}"), "a\xE2\x82\xAC{"},
      {Doc("{\\title \\u8364\\~x}"), "\xE2\x82\xAC\xC2\xA0"},
      {Doc("{\\title \\u8364\\-x}"), "\xE2\x82\xAC\xC2\xAD"},
      {Doc("{\\title \\u8364\\tab x}"), "\xE2\x82\xAC"},
      {Doc("{\\title \\u8364\\u233 xy}"), "\xE2\x82\xAC\xC3\xA9y"},
      {Doc("{\\title \\u8364\nx}"), "\xE2\x82\xAC"},
      {Doc("{\\title \\u8364\\bin2 xyz}"), "\xE2\x82\xAC"},
      // \u: negative values, a surrogate pair, values beyond 16 bits.
      {Doc("{\\title \\u-10179?\\u-8704?}"), "\xF0\x9F\x98\x80"},
      {Doc("{\\title \\u70000 x\\u65 z}"), "xA"},
      // \ansicpg65001 is UTF-8 (escaped or as written); a sequence broken by a
      // group, a \u or a bad byte gives U+FFFD.
      {Doc("{\\title \\'e2\\'82\\'ac}", "\\ansi\\ansicpg65001"), "\xE2\x82\xAC", "", "", "", "", true},
      {Doc("{\\title \xE2\x82\xAC raw}", "\\ansi\\ansicpg65001"), "\xE2\x82\xAC raw", "", "", "", "", true},
      {Doc("{\\title \\'e9x\\'c3}", "\\ansi\\ansicpg65001"), "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      {Doc("{\\title \\'e2\\'82{\\b \\'ac}}", "\\ansi\\ansicpg65001"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {Doc("{\\title \\'e2\\'82\\u8364?\\'ac}", "\\ansi\\ansicpg65001"), "\xEF\xBF\xBD\xE2\x82\xAC\xEF\xBF\xBD"},
      {Doc("{\\title \\u8364\xE2\x82\xACx}", "\\ansi\\ansicpg65001"), "\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBDx"},
      // Other code pages: the tables of our own, iconv's, the character sets.
      {Doc("{\\title \\'cf\\'f0}", "\\ansi\\ansicpg1251"), "\xD0\x9F\xD1\x80"},
      {Doc("{\\title \\'8a\\'9a}", "\\ansi\\ansicpg1250"), "\xC5\xA0\xC5\xA1"},
      {Doc("{\\title \\'82\\'b0}", "\\ansi\\ansicpg437"), "\xC3\xA9\xE2\x96\x91"},
      {Doc("{\\title \\'e1\\'e2}", "\\ansi\\ansicpg1253"), "\xCE\xB1\xCE\xB2"},
      {Doc("{\\title \\'e9\\'80}", "\\ansi\\ansicpg28591"), "\xC3\xA9\xC2\x80"},
      {Doc("{\\title \\'b1\\'e9}", "\\ansi\\ansicpg28592"), "\xC4\x85\xC3\xA9"},
      {Doc("{\\title \\'c0}", "\\ansi\\ansicpg28595"), "\xD0\xA0"},
      {Doc("{\\title \\'c1}", "\\ansi\\ansicpg20866"), "\xD0\xB0"},
      {Doc("{\\title \\'fd\\'f0}", "\\ansi\\ansicpg1254"), "\xC4\xB1\xC4\x9F"},
      {Doc("{\\title \\'80}", "\\ansi\\ansicpg10007"), "\xD0\x90"},
      {Doc("{\\title \\'93\\'fa\\'96\\'7b}", "\\ansi\\ansicpg932"), "\xE6\x97\xA5\xE6\x9C\xAC"},
      {Doc("{\\title \\'93{\\b \\'fa}}", "\\ansi\\ansicpg932"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {Doc("{\\title \\'93\\b \\'fa}", "\\ansi\\ansicpg932"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {Doc("{\\title \\'e9}", "\\ansi\\ansicpg99999"), "\xC3\xA9"},
      {Doc("{\\title \\'8e}", "\\mac"), "\xC3\xA9"},
      {Doc("{\\title \\'82}", "\\pc"), "\xC3\xA9"},
      {Doc("{\\title \\'82}", "\\pca"), "\xC3\xA9"},
      {Doc("{\\title caf\xE9}"), "caf\xC3\xA9"},
      {Doc("{\\title caf\xC3\xA9}"), "caf\xC3\x83\xC2\xA9"},
      {"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}{\\info{\\title \\'cf\\'f0}}\\pard x\\par}",
       "\xC3\x8F\xC3\xB0"},
      // Hex escapes across lines, and broken ones.
      {Doc("{\\title \\'c\n9x}"), "\xC3\x89x"},
      {Doc("{\\title \\'\nc9x}"), "\xC3\x89x"},
      {Doc("{\\title \\'C9\\'zzx}"), "\xC3\x89x"},
      {Doc("{\\title a\\'}}{\\author b}"), "a", "b"},
      {Doc("{\\title a\\'4}}{\\author b}"), "a", "b"},
      {Doc("{\\title a\\u8364\\'}}{\\author b}"), "a\xE2\x82\xAC", "b"},
      // \bin data is skipped by its count, wherever it stands.
      {Doc("{\\title a\\bin3 }}x b}"), "a b"},
      {Doc("{\\title\\bin2 xyz}"), "z"},
      {"{\\rtf1\\ansi{\\info{\\title real}}\\bin20 {\\info{\\title fake}}\\pard x\\par}", "real"},
      {"{\\rtf1\\ansi{\\*\\x\\bin21 {\\info{\\title fake}}}}{\\info{\\author real}}\\pard x\\par}", "", "real"},
      // Control symbols and words that stand for characters, and those that do not.
      {Doc("{\\title a\\-b}"), "a\xC2\xAD" "b"},
      {Doc("{\\title a\\~b\\_c}"), "a\xC2\xA0" "b\xE2\x80\x91" "c"},
      {Doc("{\\title a\\|b\\:c}"), "abc"},
      {Doc("{\\title a\\line b\\tab c\\par d}"), "ab\tcd"},
      {Doc("{\\title a\\emdash b\\endash c\\lquote d\\rquote e\\ldblquote f\\rdblquote g\\bullet}"),
       "a\xE2\x80\x94" "b\xE2\x80\x93" "c\xE2\x80\x98" "d\xE2\x80\x99" "e\xE2\x80\x9C" "f\xE2\x80\x9D" "g\xE2\x80\xA2"},
      {Doc("{\\title a\\emspace b\\enspace c\\qmspace d\\zwj e\\zwnj f\\ltrmark g\\rtlmark h}"), "abcdefgh"},
      {Doc("{\\title a\\\nb\\\rc}"), "abc"},
      {Doc("{\\title a\\U8364 b\\uc c}"), "abc"},
      {Doc("{\\title \\{a\\}\\\\}"), "{a}\\"},
      {Doc(std::string("{\\title a\tb\0c}", 14)), "a\tbc"},
      {Doc("{\\title  two  spaces }"), "two  spaces"},
      // Groups inside a field: formatting, ignorable destinations, fields,
      // footnotes; a field inside another; a group that closes the field.
      {Doc("{\\title a{\\b b}c}"), "abc"},
      {Doc("{\\title a{\\*\\foo hidden}b}"), "ab"},
      {Doc("{\\title a{\\*\\bkmkstart bm}b{\\*\\bkmkend bm}c}"), "abc"},
      {Doc("{\\title a{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}b}"), "ab"},
      {Doc("{\\title a{\\footnote x}b}"), "ab"},
      {Doc("{\\title a{\\author b}c}"), "ac", "b"},
      {Doc("{\\title a{\\title b}c}"), "ac"},
      {Doc("{\\title x{\\*\\author y}z}"), "xz", "y"},
      {Doc("{\\title a{b\\*\\x c}d}"), "abd"},
      // An ignorable destination that the reader does not know makes its whole
      // group ignorable, a field included: the field keeps what it had.
      {Doc("{\\title\\*\\x hidden}"), ""},
      {Doc("{\\title ab\\*\\x cd}{\\author c}"), "", "c"},
      {Doc("{\\title x}{\\title ab\\*\\x cd}"), "x"},
      {Doc("{\\*\\title star}"), "star"},
      {Doc("{\\title a}{\\*\\title b}"), "b"},
      // Fields given twice, information groups given twice or elsewhere.
      {Doc("{\\title first}{\\title second}"), "second"},
      {Doc("{\\title x}{\\title}"), ""},
      {Doc("{\\title ab\\title cd}"), "abcd"},
      {"{\\rtf1\\ansi{\\info{\\title a}{\\author x}}{\\info{\\title b}}\\pard x\\par}", "b", "x"},
      {"{\\rtf1\\ansi{\\*\\info{\\title star info}}\\pard x\\par}", "star info"},
      {"{\\rtf1\\ansi{\\info{\\title a}}{\\*\\x{\\info{\\title hidden}}}\\pard x\\par}", "a"},
      {"{\\rtf1\\ansi{\\pard text {\\info{\\title inbody}}}}", "inbody"},
      {"{\\rtf1\\ansi{\\title outside}\\pard x\\par}", "outside"},
  };
  return cases;
}

std::string CaseName(size_t i) { return "f" + std::to_string(100 + i) + ".rtf"; }

TEST(DocumentInfoRTF, FieldsKeepTheirText) {
  TTempDir dir;
  for (size_t i = 0; i < FieldCases().size(); ++i) {
    const TFieldCase& c = FieldCases()[i];
    TDocumentInfo info;
    ASSERT_TRUE(info.ReadFromFile(dir.Write(CaseName(i), c.Rtf))) << c.Rtf;
    EXPECT_EQ(info.MetaTitle(), c.Title) << c.Rtf;
    EXPECT_EQ(info.MetaAuthor(), c.Author) << c.Rtf;
    EXPECT_EQ(info.MetaSubject(), c.Subject) << c.Rtf;
    EXPECT_EQ(info.MetaKeywords(), c.Keywords) << c.Rtf;
    EXPECT_EQ(info.MetaDescription(), c.Comment) << c.Rtf;
  }
}

// LibreOffice reads every file of the table, in one run: its ODT export's
// metadata, read with odfpy, is what we read.
TEST(DocumentInfoRTF, FieldsAsLibreOfficeReadsThem) {
  REQUIRE_JUDGE("soffice");
  REQUIRE_JUDGE("python3:odf");
  TTempDir dir;
  std::string files;
  for (size_t i = 0; i < FieldCases().size(); ++i) {
    dir.Write(CaseName(i), FieldCases()[i].Rtf);
    files += " " + CaseName(i);
  }
  const std::string folder = dir.Path("");
  ASSERT_TRUE(SofficeRan(folder, "--convert-to odt" + files));
  dir.Write("meta.py",
            "import sys\n"
            "from odf.opendocument import load\n"
            "from odf import dc, meta\n"
            "fields = [dc.Title, meta.InitialCreator, dc.Subject, meta.Keyword, dc.Description]\n"
            "for f in sys.argv[1:]:\n"
            "    doc = load(f)\n"
            "    row = [f]\n"
            "    for el in fields:\n"
            "        es = doc.meta.getElementsByType(el)\n"
            "        v = ''.join(n.data for n in es[0].childNodes if n.nodeType == n.TEXT_NODE) if es else ''\n"
            "        row.append(v.encode('utf-8').hex() or '-')\n"
            "    print(' '.join(row))\n");
  std::string list;
  for (size_t i = 0; i < FieldCases().size(); ++i) {
    const std::string odt = dir.Path(CaseName(i).substr(0, CaseName(i).size() - 4) + ".odt");
    ASSERT_TRUE(std::ifstream(odt).good()) << "LibreOffice did not convert " << FieldCases()[i].Rtf;
    list += " '" + odt + "'";
  }
  std::string out;
  ASSERT_EQ(RunCommand(PythonJudge() + " '" + dir.Path("meta.py") + "'" + list, &out), 0);
  std::istringstream lines(out);
  size_t i = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    ASSERT_LT(i, FieldCases().size());
    const TFieldCase& c = FieldCases()[i];
    std::istringstream row(line);
    std::string file, hex[5];
    row >> file >> hex[0] >> hex[1] >> hex[2] >> hex[3] >> hex[4];
    std::string judged[5];
    for (int k = 0; k < 5; ++k) {
      const TByteArr bytes = HexToByteArr(hex[k] == "-" ? std::string() : hex[k], "");
      judged[k] = TrimStr(std::string(bytes.begin(), bytes.end()));
    }
    TDocumentInfo info;
    ASSERT_TRUE(info.ReadFromFile(dir.Path(CaseName(i))));
    const std::string ours[5] = {info.MetaTitle(), info.MetaAuthor(), info.MetaSubject(), info.MetaKeywords(),
                                 info.MetaDescription()};
    const std::string table[5] = {c.Title, c.Author, c.Subject, c.Keywords, c.Comment};
    static const char* const kNames[5] = {"title", "author", "subject", "keywords", "comments"};
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(ours[k], judged[k]) << kNames[k] << " of " << c.Rtf;
      EXPECT_EQ(table[k], judged[k]) << "the table's " << kNames[k] << " of " << c.Rtf << " is not LibreOffice's";
    }
  }
  EXPECT_EQ(i, FieldCases().size());
}

// exiftool reads the plainer shapes of the table as LibreOffice does.
TEST(DocumentInfoRTF, PlainFieldsAsExiftoolReadsThem) {
  REQUIRE_JUDGE("exiftool");
  TTempDir dir;
  int judged = 0;
  for (size_t i = 0; i < FieldCases().size(); ++i) {
    const TFieldCase& c = FieldCases()[i];
    if (!c.Exiftool) continue;
    ++judged;
    const std::string p = dir.Write(CaseName(i), c.Rtf);
    std::string out;
    ASSERT_EQ(RunCommand("exiftool -charset UTF8 -T -Title -Author -Subject -Keywords -Comments '" + p + "'", &out), 0);
    std::vector<std::string> values;
    std::istringstream row(out.substr(0, out.find('\n')));
    for (std::string v; std::getline(row, v, '\t');) values.push_back(v == "-" ? std::string() : v);
    values.resize(5);
    TDocumentInfo info(p);
    EXPECT_EQ(info.MetaTitle(), values[0]) << c.Rtf;
    EXPECT_EQ(info.MetaAuthor(), values[1]) << c.Rtf;
    EXPECT_EQ(info.MetaSubject(), values[2]) << c.Rtf;
    EXPECT_EQ(info.MetaKeywords(), values[3]) << c.Rtf;
    EXPECT_EQ(info.MetaDescription(), values[4]) << c.Rtf;
  }
  EXPECT_GE(judged, 5);
}

// Groups that never close: what was read before them is kept (LibreOffice
// opens no such file), the dates and counts of the information group too.
TEST(DocumentInfoRTF, UnclosedGroupsKeepTheFieldsRead) {
  TTempDir dir;
  TDocumentInfo info;
  ASSERT_TRUE(info.ReadFromFile(dir.Write("a.rtf", "{\\rtf1{\\info{\\title abc")));
  EXPECT_EQ(info.MetaTitle(), "abc");
  ASSERT_TRUE(info.ReadFromFile(dir.Write("b.rtf", "{\\rtf1{\\info{\\title a{\\b b}{\\author c{{{")));
  EXPECT_EQ(info.MetaTitle(), "ab");
  EXPECT_EQ(info.MetaAuthor(), "c");
  ASSERT_TRUE(info.ReadFromFile(
      dir.Write("c.rtf", "{\\rtf1{\\info{\\nofpages4}{\\creatim\\yr2024\\mo3\\dy5}{\\title t}{\\revtim\\yr2025\\mo1")));
  EXPECT_EQ(info.PageCount(), 4);
  EXPECT_EQ(info.MetaCreated(), "yr2024\\mo3\\dy5");
  EXPECT_EQ(info.MetaModified(), "yr2025\\mo1");
  EXPECT_EQ(info.MetaTitle(), "t");
  // A title \bin cuts short at the end of the file.
  ASSERT_TRUE(info.ReadFromFile(dir.Write("d.rtf", "{\\rtf1{\\info{\\title ab\\bin99 cd}}}")));
  EXPECT_EQ(info.MetaTitle(), "ab");
}

// The bytes are RTF: a file in UTF-16 is no RTF file (LibreOffice opens it as
// text), while a UTF-8 byte-order mark, blanks and line breaks before "{\rtf"
// are passed over.
TEST(DocumentInfoRTF, SignatureInTheFilesBytes) {
  TTempDir dir;
  const std::string rtf = "{\\rtf1{\\info{\\title T}}}";
  std::string utf16 = "\xFF\xFE";
  for (const char c : rtf) utf16 += std::string{c, '\0'};
  TDocumentInfo info;
  EXPECT_FALSE(info.ReadFromFile(dir.Write("a.rtf", utf16)));
  EXPECT_EQ(info.MetaTitle(), "");
  ASSERT_TRUE(info.ReadFromFile(dir.Write("b.rtf", "\xEF\xBB\xBF \r\n" + rtf)));
  EXPECT_EQ(info.MetaTitle(), "T");
  EXPECT_EQ(info.Format(), difRTF);
}

// A file of groups that open and never close, reached through the file list's
// document columns: the reader's memory stays within twenty times the file and
// a small allowance, and its CPU within ten times that of a plain file of the
// same size (a body of text after the information group), at two sizes; the
// fields before the groups are read.
TEST(DocumentInfoRTF, UnclosedGroupsWithinTheFilesBudget) {
  TTempDir dir;
  for (const size_t size : {size_t(1) << 20, size_t(16) << 20}) {
    // Two braces at the end close two of them.
    std::string bytes = "{\\rtf1{\\info{\\title T}{\\author A}";
    bytes.resize(size - 2, '{');
    bytes += "}}";
    const std::string hostile = dir.Write("groups.rtf", bytes);
    bytes = "{\\rtf1{\\info{\\title T}{\\author A}}\\pard ";
    bytes.resize(size - 1, 'x');
    bytes += '}';
    const std::string plain = dir.Write("plain.rtf", bytes);
    std::string().swap(bytes);
    const auto read = [](const std::string& p) {
      TDocumentInfo info(p);
      if (info.MetaTitle() != "T" || info.MetaAuthor() != "A") std::abort();
    };
    const double reference = [&] {
      const auto once = [&] { read(plain); };
      return ReferenceCpuSeconds(once);
    }();
    const TChildCost cost = ChildCost([&] { read(hostile); }, 60);
    ASSERT_TRUE(cost.Finished) << size << " bytes: the read failed, lost the fields or took more than 60 s of CPU";
    std::cout << "[ figures  ] " << size << " bytes of groups: " << cost.CpuSeconds << " s of CPU, peak grew "
              << cost.GrewBytes / 1048576 << " MiB; the plain file " << reference << " s\n";
    EXPECT_LE(cost.GrewBytes, 20.0 * double(size) + 16.0 * 1048576) << size << " bytes";
    EXPECT_LT(cost.CpuSeconds, 10 * reference + 0.1) << size << " bytes: reference " << reference << " s";
  }
}

// Groups opened one inside another and never closed, each changing the state
// its text is read in, the same way or in turn: the reader keeps what each group
// changed as little more than how it differs from the group around it, so that
// its memory stays within twice the file and 4 MiB, and its CPU within ten times
// that of the same groups each closed at once; the field before them is read.
// Groups that each change it alike (each skipping one more character of a
// count that never runs out) cost nothing each: a run of equal steps is one.
TEST(DocumentInfoRTF, GroupsThatEachChangeTheirStateCostLittle) {
  struct TShape {
    const char* Name;
    std::string Head, Unit;
    bool Alike = false;
  };
  const TShape shapes[] = {
      {"each skipping one character after \\u, \\uc beyond 16 bits", "{\\title\\uc2147483647 \\u8364", "{x"},
      {"each skipping one character after \\u, \\uc-1", "{\\title\\uc-1 \\u8364", "{x", true},
      {"skipping one, two, and one a group further in, in turn", "{\\title\\uc-1 \\u8364", "{x{xx{{x"},
      {"each giving a \\u and skipping after it", "{\\title\\uc5 ", "{\\u65 x{\\u65 xx"},
      {"each setting \\uc", "{\\title ", "{\\uc1{\\uc2"},
      {"each opening a field", "", "{\\title{\\author"},
      {"opening fields in one group", "{", "\\title\\author"},
  };
  constexpr size_t kSize = size_t(2) << 20;
  TTempDir dir;
  const auto write = [&](const std::string& Name, const std::string& Head, const std::string& Unit) {
    std::string bytes = "{\\rtf1{\\info{\\subject S}" + Head;
    while (bytes.size() < kSize) bytes += Unit;
    bytes.resize(kSize);
    return dir.Write(Name, bytes);
  };
  const auto read = [](const std::string& p) {
    TDocumentInfo info(p);
    if (info.MetaSubject() != "S") std::abort();
  };
  for (const TShape& shape : shapes) {
    const size_t groups = size_t(std::count(shape.Unit.begin(), shape.Unit.end(), '{'));
    const std::string closed = write("closed.rtf", shape.Head, "{" + shape.Unit + std::string(groups + 1, '}'));
    const std::string hostile = write("groups.rtf", shape.Head, shape.Unit);
    const auto once = [&] { read(closed); };
    const TCostAndReference cost = ChildCostBesideReference([&] { read(hostile); }, 60, once);
    ASSERT_TRUE(cost.Cost.Finished) << shape.Name << ": the read failed, lost the subject or took over 60 s of CPU";
    std::cout << "[ figures  ] " << kSize << " bytes of groups " << shape.Name << ": " << cost.Cost.CpuSeconds
              << " s of CPU, peak grew " << cost.Cost.GrewBytes / 1048576 << " MiB; closed at once "
              << cost.Reference << " s\n";
    if (!kAddressSanitizer) {
      EXPECT_LE(cost.Cost.GrewBytes, 2.0 * double(kSize) + 4.0 * 1048576) << shape.Name;
      if (shape.Alike) {
        EXPECT_LE(cost.Cost.GrewBytes, 2.0 * 1048576) << shape.Name << ": memory for each group alike";
      }
    }
    EXPECT_LT(cost.Cost.CpuSeconds, 10 * cost.Reference + 0.05) << shape.Name;
  }
}

}  // namespace

namespace {

// A plain model of how a title is read: every group keeps its whole state (\uc, the
// fallback characters still to skip after \u, whether its text counts) on a stack of its
// own, pushed at "{" and popped at "}". The generator writes a title of nested groups,
// \u with fallback characters, \uc, hex escapes and ignorable destinations, and gives the
// text the model reads of it.
class TTitleModel {
 public:
  explicit TTitleModel(uint32_t Seed) : FRandom(Seed) {}

  // The RTF of a title (its group included) and the text it holds.
  std::pair<std::string, std::string> Next() {
    FRtf = "{\\title ";
    FText.clear();
    FStack.assign(1, TState{});
    Body(0);
    FRtf += "}";
    return {FRtf, FText};
  }

 private:
  struct TState {
    int64_t Uc = 1, Skip = 0;
    bool Hidden = false;
  };

  int Pick(int N) { return int(FRandom() % uint32_t(N)); }

  // Text: a letter, or a byte of the code page (1252) written as a hex escape.
  void Character(bool Escaped) {
    TState& s = FStack.back();
    const char letter = char('a' + Pick(6));
    FRtf += Escaped ? std::string("\\'e9") : std::string(1, letter);
    if (s.Hidden) return;
    if (s.Skip > 0) {
      --s.Skip;
      return;
    }
    FText += Escaped ? std::string("\xC3\xA9") : std::string(1, letter);
  }

  void Body(int Depth) {
    for (int n = 2 + Pick(Depth < 3 ? 5 : 2); n > 0; --n) {
      TState& s = FStack.back();
      switch (Pick(Depth < 6 ? 8 : 4)) {
        case 0: case 1: Character(Pick(4) == 0); break;
        case 2: {
          // \u and up to one more fallback character than \uc says, or none: then groups
          // may open while characters are still to be skipped, and skip them there.
          const int value = Pick(5) == 0 ? -1000 + Pick(700) : 0x100 + Pick(0x80);
          FRtf += "\\u" + std::to_string(value) + " ";
          if (!s.Hidden) {
            UTF8AppendChar(FText, uint32_t(value < 0 ? value + 65536 : value));
            s.Skip = s.Uc;
          }
          for (int k = Pick(int(std::min<int64_t>(s.Uc, 4)) + 2); k > 0; --k) Character(Pick(3) == 0);
          if (Depth < 6 && Pick(2) == 0) Group(Depth);
          break;
        }
        case 3: {
          const int uc = Pick(5);
          FRtf += "\\uc" + std::to_string(uc) + " ";
          if (!s.Hidden) s.Uc = uc;
          break;
        }
        default: Group(Depth); break;
      }
    }
  }

  // A group: plain, or an ignorable destination this reader does not know.
  void Group(int Depth) {
    const bool ignorable = Pick(8) == 0;
    FRtf += ignorable ? "{\\*\\lexavoz " : "{";
    FStack.push_back(FStack.back());
    if (ignorable) FStack.back().Hidden = true;
    Body(Depth + 1);
    FStack.pop_back();
    FRtf += "}";
    // What the group left of the skipping shows in the characters after it.
    for (int k = Pick(4); k > 0; --k) Character(false);
  }

  std::mt19937 FRandom;
  std::string FRtf, FText;
  std::vector<TState> FStack;
};

}  // namespace

// Titles of nested groups that skip the fallback characters of \u as \uc says, each group
// keeping its own count (the reader keeps the groups' states as steps between them, the
// model as a plain stack): 1,000 titles of a seeded generator read as the model reads
// them. A stack of steps read back wrong may send the reader round for good: the reads
// have a budget of CPU time, and the title being read when it ran out is named.
TEST(DocumentInfoRTF, NestedGroupsReadAsAPlainStackOfStatesReadsThem) {
  TTempDir dir;
  constexpr int kTitles = 1000;
  const TChildRun run = ForkWithCpuLimit(20, 25, [&](int Out) {
    TTitleModel model(2024);
    const auto say = [&](const std::string& Line) {
      if (::write(Out, Line.data(), Line.size()) != ssize_t(Line.size())) ::_exit(2);
    };
    for (int i = 0; i < kTitles; ++i) {
      const auto [rtf, text] = model.Next();
      say("title " + rtf + "\n");
      TDocumentInfo info;
      info.ReadFromFile(dir.Write("t.rtf", "{\\rtf1\\ansi{\\info" + rtf + "}\\pard body\\par}"));
      if (info.MetaTitle() != text) say("  read \"" + info.MetaTitle() + "\", the model \"" + text + "\"\n");
    }
    ::_exit(0);
  });
  std::istringstream lines(run.Output);
  std::string report, last;
  int titles = 0, wrong = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("title ", 0) == 0) {
      ++titles;
      last = line;
    } else if (++wrong <= 3) {
      report += last + "\n" + line + "\n";
    }
  }
  ASSERT_TRUE(run.Exited(0)) << run.Describe() << " while reading the " << titles << "th\n" << last << "\n" << report;
  EXPECT_EQ(titles, kTitles);
  EXPECT_EQ(wrong, 0) << wrong << " of " << kTitles << " titles read otherwise, for example:\n" << report;
}
