/*
 * Checks how tables of cells become separated text: when a cell is quoted, how quotes inside it
 * are doubled, how repeated cells are shortened and how lists of separators are cycled. Most tests
 * compare against literal text. The last one writes a difficult table with 16 combinations of
 * settings, lets Python's csv module parse the results in one run, and compares the cells in
 * hexadecimal with the source table.
 */
#include "ZelQuoteObj.h"

#include "PlatformFiles.h"
#include "Judges.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

TEST(QuoteObj, PlainForm) {
  TQuoteObj q("\r\n", ",", "\"", false);
  EXPECT_EQ(q.TableToText({{"a", "b,c"}, {"d", "e"}}), "a,\"b,c\"\r\nd,e");
  EXPECT_EQ(q.TableToText({{"say \"hi\""}}), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(q.TableToText({{"x\r\ny"}}), "\"x\r\ny\"");
  // An empty row writes a line break of its own even at the end, whereas a last row with cells has
  // none after it.
  EXPECT_EQ(q.TableToText({{"a"}, {"b"}, {}}), "a\r\nb\r\n\r\n");
  EXPECT_EQ(q.TableToText({{"a"}, {}, {"b"}}), "a\r\n\r\nb");
  EXPECT_EQ(q.TableToText({}), "");
  TQuoteObj all("\n", ";", "\"", true);
  EXPECT_EQ(all.TableToText({{"", "a"}}), "\"\";\"a\"");
  // With an empty quote text nothing is quoted, so the separators inside cells stay bare.
  TQuoteObj none("\n", ",", "", false);
  EXPECT_EQ(none.TableToText({{"a,b", "c\"d"}}), "a,b,c\"d");
  TQuoteObj multi("\n", "::", "''", false);
  // The quote is the two-character text, so it is doubled as a unit, and the single ' in the last
  // cell calls for no quoting.
  EXPECT_EQ(multi.TableToText({{"a::b", "x''y", "z'"}}), "''a::b''::''x''''y''::z'");
}

// A lone line-break character in a cell is quoted whatever the line separator, so that
// readers that end rows at CR or LF keep the row whole.
TEST(QuoteObj, LoneLineBreaksAreQuoted) {
  TQuoteObj q("\r\n", ",", "\"", false);
  EXPECT_EQ(q.TableToText({{"a\nb", "c"}}), "\"a\nb\",c");
  EXPECT_EQ(q.TableToText({{"a\rb"}}), "\"a\rb\"");
  TQuoteObj tab("\n", "\t", "\"", false);
  EXPECT_EQ(tab.TableToText({{"a\r\nb"}}), "\"a\r\nb\"");
}

TEST(QuoteObj, ShortenDataSets) {
  TQuoteObj q("\n", ",", "\"", false);
  q.ShortenDataSets = true;
  // A cell equal to the one above is written empty. The comparison uses the table's own cells, not
  // the shortened output: the third row still drops its x although the second row's was already
  // written empty.
  EXPECT_EQ(q.TableToText({{"x", "1"}, {"x", "2"}, {"x", "2"}}), "x,1\n,2\n,");
  EXPECT_EQ(q.TableToText({{"x"}, {"x", "y"}, {"x", "y", "z"}}), "x\n,y\n,,z");
  q.QuoteAllFields = true;
  // The first row is written in full although the previous call's table held x there too, so no
  // row is remembered between calls. A dropped cell is still quoted.
  EXPECT_EQ(q.TableToText({{"x"}, {"x"}}), "\"x\"\n\"\"");
}

TEST(QuoteObj, MixedSeparators) {
  TQuoteObj q("?", "?", "\"", false);
  TStrArray2D t3 = {{"a", "b"}, {"c", "d"}, {"e", "f"}};
  EXPECT_EQ(q.TableToTextMixedSeparators(t3, {{";"}, {","}, {";"}}, {"\n", "\r\n"}),
            "a;b\nc,d\r\ne;f");
  TQuoteObj q2("\n", "?", "\"", false);
  EXPECT_EQ(q2.TableToTextMixedFieldSeparators({{"a", "b", "c"}, {"d", "e", "f"}}, {{";"}}),
            "a;b;c\nd;e;f");
  // The list is cycled over the gaps in a row: comma, semicolon, comma again.
  EXPECT_EQ(q2.TableToTextMixedFieldSeparators({{"1", "2", "3", "4"}}, {{",", ";"}}), "1,2;3,4");
  // The second row begins with the second entry of its list, so the position in the list does not
  // start afresh with each row.
  EXPECT_EQ(q2.TableToTextMixedFieldSeparators({{"a", "b"}, {"c", "d", "e"}}, {{","}, {",", ";"}}),
            "a,b\nc;d,e");
  // Quoting tests every separator in use, not only the row's own.
  EXPECT_EQ(q2.TableToTextMixedFieldSeparators({{"x;y", "z"}, {"p,q", "r"}}, {{","}, {";"}}),
            "\"x;y\",z\n\"p,q\";r");
  TQuoteObj q3(",", ",", "\"", false);
  // An empty list of field separators joins the cells directly. The call also changes the object:
  // the two checks below find the separators it used left in its fields.
  EXPECT_EQ(q3.TableToTextMixedSeparators({{"a", "b"}, {"c", "d"}}, {}, {"\n"}), "ab\ncd");
  EXPECT_EQ(q3.SeparatorFields, "");
  EXPECT_EQ(q3.SeparatorLines, "\n");
  TQuoteObj q4("\n", ",", "\"", false);
  EXPECT_EQ(q4.TableToTextMixedLineBreaks({{"a"}, {"b"}, {"c"}, {"d"}}, {"\n", "\r"}), "a\nb\rc\nd");
  EXPECT_EQ(q4.TableToTextMixedLineBreaks({{"a"}, {"b"}}, {}), "ab");
  EXPECT_EQ(q4.SeparatorLines, "");
  TQuoteObj q5("\n", ",", "\"", false);
  EXPECT_EQ(q5.TableToTextMixedFieldSeparators({{"a", "b"}}, {{}}), "ab");
  EXPECT_EQ(q5.SeparatorFields, "");
  TQuoteObj q6("\n", ",", "\"", false);
  // Empty rows advance the row of stored separators and take a line break.
  EXPECT_EQ(q6.TableToTextMixedSeparators({{"a", "b"}, {}, {"c", "d"}}, {{";"}, {"|"}, {"+"}},
                                          {"\n", "\r"}),
            "a;b\n\rc+d");
}

// Python's csv module reads back what we write, cell for cell. It prints every cell in
// hexadecimal, so the comparison is exact for any bytes.

// Reads each (separator, text) case with Python's csv module in one run; gives one output
// per case.
TStrArray RunPythonCsv(const std::vector<std::pair<std::string, std::string>>& Cases) {
  static const char* Script =
      "import csv, io, sys\n"
      "for arg in sys.argv[1:]:\n"
      "    sephex, name = arg.split(':', 1)\n"
      "    data = open(name, 'rb').read().decode('utf-8')\n"
      "    sep = bytes.fromhex(sephex).decode('utf-8')\n"
      "    for row in csv.reader(io.StringIO(data, newline=''), delimiter=sep, quotechar='\"', strict=True):\n"
      "        print(','.join(c.encode('utf-8').hex() for c in row))\n"
      "    print('=')\n";
  TStrArray results;
  std::string dir = GetTempFolder() + "lexavo_quote_XXXXXX";
  // mkdtemp writes the final name over the X characters in place, hence the writable buffer. On
  // failure the empty result trips the caller's size check.
  if (!::mkdtemp(dir.data())) return results;
  std::string sc = dir + "/s.py";
  WriteFileAtomic(sc, Script);
  std::string cmd = PythonJudge() + " " + sc;
  for (size_t i = 0; i < Cases.size(); ++i) {
    std::string in = dir + "/in" + std::to_string(i) + ".csv";
    WriteFileAtomic(in, Cases[i].second);
    char hex[8];
    // Only the first byte of the separator is passed on, so it must be a single byte. Hexadecimal
    // keeps tab, ';' and '|' from having a meaning on the command line.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(Cases[i].first[0]));
    cmd += std::string(" ") + hex + ":" + in;
  }
  const std::string out = JudgeOutput(cmd);
  // The output has been collected by now, so the inputs are no longer needed.
  RemoveFolderTree(dir);
  std::string cur;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t e = out.find('\n', pos);
    std::string line = out.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
    pos = e == std::string::npos ? out.size() : e + 1;
    // A row consists of hex digits and commas only, so a line holding just "=" can only be the end
    // of a case.
    if (line == "=") {
      results.push_back(cur);
      cur.clear();
    } else {
      cur += line + "\n";
    }
  }
  if (!cur.empty()) results.push_back(cur);  // an error message
  return results;
}

// Must match the script's output format exactly: two small hex digits per byte, commas between
// cells, one line per row. An empty cell leaves nothing between its commas.
std::string HexRows(const TStrArray2D& Table) {
  std::string r;
  for (const auto& row : Table) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) r += ',';
      // Read as unsigned, because a negative char would widen to int and print as more than two
      // digits, for instance with the bytes of the accented letters.
      for (unsigned char c : row[i]) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x", c);
        r += b;
      }
    }
    r += '\n';
  }
  return r;
}

TEST(QuoteObj, PythonCsvReadsTablesBack) {
  REQUIRE_JUDGE("python3:csv");
  const TStrArray2D table = {
      {"plain", "with,comma", "with;semicolon", "with\ttab"},
      {"with|pipe", "say \"hi\"", "line\r\nbreak", "lone\nlf"},
      {"lone\rcr", "", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "  spaced  "},
      {"\"", "\"\"", "end\"", "x"},
  };
  std::vector<std::pair<std::string, std::string>> cases;
  // Four separators, two line breaks and two quoting modes make 16 texts. Each separator occurs
  // inside some cell of the table, so quoting is put to use in each of them.
  for (const char* sep : {",", ";", "\t", "|"})
    for (const char* lb : {"\r\n", "\n"})
      for (bool all : {false, true}) {
        TQuoteObj q(lb, sep, "\"", all);
        cases.emplace_back(sep, q.TableToText(table));
      }
  TStrArray got = RunPythonCsv(cases);
  ASSERT_EQ(got.size(), cases.size()) << (got.empty() ? "" : got.back());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(got[i], HexRows(table)) << "case " << i << "\n" << cases[i].second;
}

}  // namespace
