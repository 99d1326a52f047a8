// Tests of quoted delimited text: the one-line and table readers, the Store
// variants and the writers, with a round trip through python3's csv module.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "ZelBasic.h"
#include "Judges.h"

using namespace std::string_literals;

namespace {

// Q in the table texts stands for the quote character.
std::string Q(std::string s) { return ReplaceAll(s, "Q", "\""); }

TStrArray QA(std::initializer_list<const char*> items) {
  TStrArray r;
  for (auto* i : items) r.push_back(Q(i));
  return r;
}

}  // namespace

TEST(ZelBasicQuoted, OneLineReaderTable) {
  struct Case {
    const char* text;
    TStrArray fields;
  };
  // A quoted field loses its outer quotes, and a doubled quote inside becomes one: QaQQbQ gives
  // aQb. An unclosed quote runs to the end of the text, so the comma in Qabc,d does not split. A
  // quote in mid-field also shields the comma after it, yet stays in the value: abQc,dQ gives
  // abQc,d. When text follows the closing quote, as in QxQy, both quotes stay.
  const Case cases[] = {
      {"QQ", {""}},
      {"Q", {""}},
      {"QaQQQ", {"aQ"}},
      {"QaQQbQ", {"aQb"}},
      {"a,Qb,cQ,d", {"a", "b,c", "d"}},
      {"abQc,dQ", {"abQc,d"}},
      {"QxQy,z", {"xQy", "z"}},
      {"Qabc,d", {"abc,d"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"", {""}},
      {"a,b", {"a", "b"}},
      {"QaQ,QbQ", {"a", "b"}},
      {"QQQQ", {"Q"}},
      {"a\r\nb,c", {"a\r\nb", "c"}},
  };
  for (const auto& c : cases) {
    // The item already in the array proves that the reader appends instead of clearing.
    TStrArray arr{"keep"};
    const int32_t r = ExplodeQuoted(arr, Q(c.text), ",", "\"");
    TStrArray expected{"keep"};
    for (const auto& f : c.fields) expected.push_back(Q(f));
    EXPECT_EQ(arr, expected) << c.text;
    // The result is the index of the last item in the whole array, older items included: "a,"
    // after "keep" makes three items and returns 2.
    EXPECT_EQ(r, static_cast<int32_t>(expected.size()) - 1) << c.text;
  }
}

TEST(ZelBasicQuoted, FeaturesSwitchedOffByEmptyTexts) {
  TStrArray a;
  // Without a quote character the quotes are ordinary text, so the comma between them splits too.
  ExplodeQuoted(a, "\"a,b\",c", ",", "");
  EXPECT_EQ(a, (TStrArray{"\"a", "b\"", "c"}));
  a.clear();
  ExplodeQuoted(a, "a,b", "", "\"");
  EXPECT_EQ(a, (TStrArray{"a,b"}));
  TStrArray2D t;
  // With no line break text the CR LF is plain content of the second field, and the table has one
  // row.
  ExplodeCSVTable(t, "a,b\r\nc", "", ",", "\"");
  EXPECT_EQ(t, (TStrArray2D{{"a", "b\r\nc"}}));
}

TEST(ZelBasicQuoted, MultiSeparatorsAndStore) {
  TStrArray a;
  ExplodeQuotedMulti(a, "a;b,c", "\"", {",", ";"});
  EXPECT_EQ(a, (TStrArray{"a", "b", "c"}));
  a.clear();
  // An empty separator is passed over and does not end the search through the list, so the
  // semicolon still splits.
  ExplodeQuotedMulti(a, "a;b,c", "\"", {"", ";"});
  EXPECT_EQ(a, (TStrArray{"a", "b,c"}));
  a.clear();
  ExplodeQuotedMulti(a, "a;;b", "\"", {";", ";;"});  // list order decides
  EXPECT_EQ(a, (TStrArray{"a", "", "b"}));

  TStrArray found{"stale"};
  a.clear();
  // The found list is replaced, not extended, so "stale" must vanish. Entry i is the separator
  // between items i and i+1; the comma inside the quotes splits nothing and is not recorded.
  EXPECT_EQ(ExplodeQuotedMultiStore(a, Q("a;Qb,cQ,d"), "\"", {",", ";"}, found), 2);
  EXPECT_EQ(a, QA({"a", "Qb,cQ", "d"}));
  EXPECT_EQ(found, (TStrArray{";", ","}));
  a.clear();
  ExplodeQuotedMultiStore(a, Q("QaQQbQ,c"), "\"", {","}, found);
  EXPECT_EQ(a, QA({"QaQQbQ", "c"}));  // raw: quotes and doubled quotes stay
  EXPECT_EQ(found, (TStrArray{","}));
}

TEST(ZelBasicQuoted, TableReaders) {
  TStrArray2D t;
  // The quoted CR LF belongs to its field and does not end the row. The one at the end of the text
  // does, and opens a last row with one empty field, so the last row index is 2.
  EXPECT_EQ(ExplodeCSVTable(t, Q("a,b\r\nQc\r\ndQ,e\r\n"), "\r\n", ",", "\""), 2);
  EXPECT_EQ(t, (TStrArray2D{{"a", "b"}, {"c\r\nd", "e"}, {""}}));
  TStrArray2D e;
  // An empty text still appends one row with one empty field; the result 0 is that row's index,
  // not a count.
  EXPECT_EQ(ExplodeCSVTable(e, "", "\r\n", ",", "\""), 0);
  EXPECT_EQ(e, (TStrArray2D{{""}}));
  EXPECT_EQ(ExplodeCSVTable(e, "x\r\n\r\ny", "\r\n", ",", "\""), 3);  // appends
  EXPECT_EQ(e, (TStrArray2D{{""}, {"x"}, {""}, {"y"}}));

  TStrArray2D m;
  // Here the quote comes before the two lists, while ExplodeCSVTable takes it last.
  ExplodeCSVTableMulti(m, "a;b\nc,d\r\ne", "\"", {"\r\n", "\n"}, {",", ";"});
  EXPECT_EQ(m, (TStrArray2D{{"a", "b"}, {"c", "d"}, {"e"}}));

  TStrArray2D s;
  TStrArray breaks{"old"};
  TStrArray2D perRow{{"old"}};
  EXPECT_EQ(ExplodeCSVTableMultiStore(s, "a;b\nc,d,e\r\nf", "\"", {"\r\n", "\n"}, {",", ";"},
                                      breaks, perRow),
            2);
  EXPECT_EQ(s, (TStrArray2D{{"a", "b"}, {"c", "d", "e"}, {"f"}}));
  EXPECT_EQ(breaks, (TStrArray{"\n", "\r\n"}));
  // There is one entry per row, even for the last row, which has no separator, whereas breaks has
  // one entry fewer than there are rows.
  EXPECT_EQ(perRow, (TStrArray2D{{";"}, {",", ","}, {}}));

  // The table s keeps its earlier rows, but breaks and perRow describe this call alone. Two rows
  // without separators give two empty entries.
  ExplodeCSVTableMultiStore(s, "\nx", "\"", {"\n"}, {","}, breaks, perRow);
  EXPECT_EQ(breaks, (TStrArray{"\n"}));
  EXPECT_EQ(perRow, (TStrArray2D{{}, {}}));
  ExplodeCSVTableMultiStore(s, "plain", "\"", {"\n"}, {","}, breaks, perRow);
  EXPECT_TRUE(breaks.empty());
  // A text with neither line break nor separator leaves perRow empty, not with one empty entry.
  EXPECT_TRUE(perRow.empty());
}

TEST(ZelBasicQuoted, Writers) {
  const TStrArray fields = QA({"a", "", "b,c", "xQy"});
  // A field is quoted when it holds the separator or the quote, and inner quotes are doubled. The
  // flag in the next check adds quotes to the empty field but leaves the plain a bare.
  EXPECT_EQ(ImplodeCSVLine(',', '"', false, fields), Q("a,,Qb,cQ,QxQQyQ"));
  EXPECT_EQ(ImplodeCSVLine(',', '"', true, fields), Q("a,QQ,Qb,cQ,QxQQyQ"));
  EXPECT_EQ(ImplodeCSVLine(',', '"', false, {"a\r\nb"}), "a\r\nb");  // line breaks alone: no quotes
  EXPECT_EQ(ImplodeCSVLine(',', '"', false, {}), "");

  // An empty row writes nothing, not even a line break of its own. In the next check b is no
  // longer the last row, so its own break is written and the text ends with it.
  EXPECT_EQ(ImplodeCSVTable("\r\n", "\t", '"', {{"a"}, {}, {"b"}}, false), "a\r\nb");
  EXPECT_EQ(ImplodeCSVTable("\r\n", "\t", '"', {{"a"}, {"b"}, {}}, false), "a\r\nb\r\n");
  // The row's line break is the whole CR LF, so the cell holding it is quoted and the one with a
  // lone LF is not.
  EXPECT_EQ(ImplodeCSVTable("\r\n", "\t", '"', {{"a\tb", "c\r\nd", "e\nf"}}, false),
            "\"a\tb\"\t\"c\r\nd\"\te\nf");
  EXPECT_EQ(ImplodeCSVTable("\r\n", ",", '"', {{"", "x"}}, true), "\"\",x");
  EXPECT_EQ(ImplodeCSVTable("", "", '"', {{"ab"}}, false), "ab");  // empty separators never quote
}

TEST(ZelBasicQuoted, WriterAndReaderRoundTrip) {
  std::mt19937 rng(77);
  const std::string pieces[] = {"a", "b", ",", ";", "\"", "\r\n", "\n", " ", "\xC3\xA9", ""};
  for (int round = 0; round < 300; ++round) {
    TStrArray2D table(1 + rng() % 5);
    // At least one column is needed: a row without cells writes nothing and could not come back
    // from the text.
    const size_t cols = 1 + rng() % 4;
    for (auto& row : table) {
      row.resize(cols);
      for (auto& cell : row)
        for (int k = static_cast<int>(rng() % 5); k > 0; --k) cell += pieces[rng() % std::size(pieces)];
    }
    // A lone LF is written bare, which does no harm because the reader below ends rows only at CR
    // LF.
    const std::string text = ImplodeCSVTable("\r\n", ",", '"', table, true);
    TStrArray2D back;
    ExplodeCSVTable(back, text, "\r\n", ",", "\"");
    ASSERT_EQ(back, table) << text;
  }
}

namespace {

std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string r;
  // The bytes must be unsigned: with a signed char, byte E9 would be negative and c >> 4 would
  // index before the digits. As it is, E9 gives d[14] and d[9], the text "e9".
  for (unsigned char c : s) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  // The dash keeps an empty cell visible in the space-separated rows; it is not a hex digit, so it
  // cannot be taken for data.
  return r.empty() ? "-" : r;
}

std::string Unhex(const std::string& h) {
  if (h == "-") return "";
  std::string r;
  // Takes two digits at a time; the bound i + 1 leaves out a single digit at the end.
  for (size_t i = 0; i + 1 < h.size(); i += 2) r += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return r;
}

std::string ReadFile(const std::filesystem::path& p) {
  // Binary mode keeps CR LF as it is on platforms that translate line ends, which matters because
  // the tests compare these bytes. The writer below does the same.
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

}  // namespace

// A standard CSV writer (python3's csv module) and our reader agree, and the
// standard reader reads what our writer wrote.
TEST(ZelBasicQuoted, AgreesWithPythonCsvModule) {
  REQUIRE_JUDGE("python3:csv");
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("zelbasic_csv_" + std::to_string(getpid()));
  fs::create_directories(dir);

  std::mt19937 rng(31);
  // No lone CR or LF: our writer quotes only fields holding the row's line break.
  const std::string pieces[] = {"a", "Z", ",", "\"", "\r\n", " ", "\xC3\xA9",
                                "\xE2\x82\xAC", "\t", "''"};
  TStrArray2D table(40);
  for (auto& row : table) {
    row.resize(1 + rng() % 5);
    for (auto& cell : row)
      for (int k = static_cast<int>(rng() % 6); k > 0; --k) cell += pieces[rng() % std::size(pieces)];
  }
  // Cells hold commas, quotes and line breaks, so they travel as hex: one line per row, one space
  // between cells. That way the exchange does not depend on either CSV implementation under
  // comparison.
  std::string hexTable;
  for (const auto& row : table) {
    for (size_t c = 0; c < row.size(); ++c) hexTable += (c ? " " : "") + Hex(row[c]);
    hexTable += "\n";
  }
  WriteFile(dir / "table.hex", hexTable);
  const std::string script = R"PY(
import csv, sys
d = sys.argv[1]
rows = [[bytes.fromhex(c).decode('utf-8') if c != '-' else '' for c in line.split(' ')]
        for line in open(d + '/table.hex').read().splitlines()]
with open(d + '/py.csv', 'w', newline='', encoding='utf-8') as f:
    csv.writer(f).writerows(rows)
with open(d + '/ours.csv', newline='', encoding='utf-8') as f:
    back = list(csv.reader(f))
with open(d + '/back.hex', 'w') as f:
    for r in back:
        f.write(' '.join(c.encode('utf-8').hex() or '-' for c in r) + '\n')
)PY";
  WriteFile(dir / "ours.csv", ImplodeCSVTable("\r\n", ",", '"', table, false));
  // The folder becomes sys.argv[1] in the script, which reads table.hex and ours.csv there. Both
  // must be written before this call.
  const TCommandRun judged = RunPython(script, {dir.string()});
  ASSERT_TRUE(judged.Ok()) << judged;

  // Our reader on python's output (it ends every row with CR LF).
  std::string pyCsv = ReadFile(dir / "py.csv");
  // With fewer than two bytes, size() - 2 would wrap round and substr would throw, so the length
  // is checked first.
  ASSERT_GE(pyCsv.size(), 2u);
  ASSERT_EQ(pyCsv.substr(pyCsv.size() - 2), "\r\n");
  // The last CR LF has to go, because our reader would take it as the start of one more row with
  // an empty field.
  pyCsv.resize(pyCsv.size() - 2);
  TStrArray2D ours;
  ExplodeCSVTable(ours, pyCsv, "\r\n", ",", "\"");
  EXPECT_EQ(ours, table);

  // Python's reader on our output.
  TStrArray2D fromPy;
  std::istringstream in(ReadFile(dir / "back.hex"));
  std::string line;
  while (std::getline(in, line)) {
    TStrArray row;
    TStrArray hexCells;
    // Inside the file, a row of one empty cell is a blank line, which python reads as a row
    // without fields and writes back as an empty line. Explode turns that into one empty item, so
    // the row is {""} again.
    Explode(hexCells, " ", line);
    for (const auto& h : hexCells) row.push_back(Unhex(h));
    fromPy.push_back(row);
  }
  EXPECT_EQ(fromPy, table);
  fs::remove_all(dir);
}

TEST(ZelBasicQuoted, RandomBytesNeverCrash) {
  std::mt19937 rng(8);
  for (int i = 0; i < 3000; ++i) {
    std::string s(rng() % 60, '\0');
    // Indexing the literal reaches the NUL at position 7 and the byte E9 at position 8, which
    // building a string from it would cut off.
    for (auto& c : s) c = static_cast<char>("ab,\"\r\n;\0\xE9"[rng() % 9]);
    TStrArray a, found;
    ExplodeQuoted(a, s, ",", "\"");
    ExplodeQuotedMulti(a, s, "\"", {",", ";", ""});
    ExplodeQuotedMultiStore(a, s, "\"", {",", ";"}, found);
    TStrArray2D t, perRow;
    ExplodeCSVTable(t, s, "\r\n", ",", "\"");
    // The quote is two characters long here, so the readers also meet a quote that is not a single
    // byte.
    ExplodeCSVTableMulti(t, s, "\"\"", {"\n", "\r"}, {",", ";"});
    ExplodeCSVTableMultiStore(t, s, "\"", {"\n"}, {","}, found, perRow);
    // Either perRow is empty, and then no line break was found, or it has one entry more than the
    // line breaks.
    ASSERT_EQ(perRow.empty() ? 0u : perRow.size(), found.size() + (perRow.empty() ? 0 : 1));
    ImplodeCSVLine(',', '"', true, a);
    ImplodeCSVTable("\r\n", ",", '"', t, false);
  }
}
