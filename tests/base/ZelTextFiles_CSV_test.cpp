/*
 * Pins down how CSV separators and quotes are named, parsed, written back, applied to text and
 * guessed from it. The first tests convert between identifiers, characters and parameter strings,
 * then use the objects that hold one parameter or a read and write pair. The later ones split text
 * with mixed separators and feed small samples to the guesser, ending with random input. The
 * system separator depends on the process-wide number format, so tests that rely on it set the
 * decimal sign first and put the old format back on leaving the scope.
 */
#include "ZelTextFiles.h"

#include <gtest/gtest.h>


namespace {

// Pins the decimal separator for one test and restores the old format.
class TDecimalComma {
public:
  // FOld is initialised before the body runs, so it holds the format from before the change. The
  // thousand separator becomes the other sign ('.' for a decimal comma, else ','), so the two
  // never coincide.
  explicit TDecimalComma(char Decimal) : FOld(GetNumberFormat()) {
    TNumberFormat f = FOld;
    f.DecimalSeparator = Decimal;
    f.ThousandSeparator = Decimal == ',' ? "." : ",";
    SetNumberFormat(f);
  }
  ~TDecimalComma() { SetNumberFormat(FOld); }

private:
  TNumberFormat FOld;
};

TEST(CSVParams, SystemSeparatorFollowsTheNumberFormat) {
  std::string s;
  {
    TDecimalComma dc(',');
    // With a decimal comma, a comma between fields would be ambiguous, so the system separator is
    // a semicolon; with a decimal point it is a comma. The unknown identifier 99 falls back to the
    // same choice.
    CSVParamIDToChar(csvSystem, csvRoleSeparator, s);
    EXPECT_EQ(s, ";");
    CSVParamIDToChar(99, csvRoleSeparator, s);
    EXPECT_EQ(s, ";");
    CSVParamIDToChar(csvSystem, csvRoleQuote, s);
    EXPECT_EQ(s, ";");
  }
  {
    TDecimalComma dc('.');
    CSVParamIDToChar(csvSystem, csvRoleSeparator, s);
    EXPECT_EQ(s, ",");
  }
  CSVParamIDToChar(99, csvRoleQuote, s);
  EXPECT_EQ(s, "\"");
  // Role 7 is neither separator nor quote: an unknown identifier then has no fallback and leaves
  // the string alone, while a fixed one such as csvTab needs no role at all.
  s = "unchanged";
  CSVParamIDToChar(99, 7, s);
  EXPECT_EQ(s, "unchanged");
  CSVParamIDToChar(csvTab, 7, s);
  EXPECT_EQ(s, "\t");
}

TEST(CSVParams, CharsToIDs) {
  const struct {
    std::string S;
    TCSVParamID ID;
    std::string Custom;
  } cases[] = {{"|", 13, ""}, {";", 12, ""},   {"-", 14, ""},  {",", 11, ""},
               {"'", 20, ""}, {"\"", 21, ""},  {" ", 15, ""},  {"\t", 16, ""},
               {"", 17, ""},  {"%TAB%", 16, ""}, {";;", 30, ";;"}};
  for (const auto& c : cases) {
    TCSVParamID id = 0;
    // The junk value shows that a recognised character clears the custom text. Only a string that
    // matches no single entry, such as ";;", comes back as 30 with its text kept.
    std::string custom = "junk";
    EXPECT_TRUE(CSVCharToParamID(c.S, id, custom));
    EXPECT_EQ(id, c.ID) << c.S;
    EXPECT_EQ(custom, c.Custom) << c.S;
  }
}

TEST(CSVParams, ParameterStrings) {
  const struct {
    std::string S;
    bool Ok;
    TCSVParamID ID;
    std::string Custom;
    int32_t Int;
  } cases[] = {
      {"%TAB%", true, 16, "", 0},          {"Semicolon", true, 12, "", 0},
      {"dquote", true, 21, "", 0},         {" comma", false, 0, "", 0},
      {" customstr-x", false, 0, "", 0},   {"customstr-a-b", true, 30, "a-b", 0},
      {"FixedLength-12", true, 40, "", 12}, {"fixedlength-x", true, 40, "", 0},
      {"customcps-#3B,U+007C", true, 33, "#3B,U+007C", 0},
      {"customstrs-;,|", true, 31, ";,|", 0}, {"unknown-x", false, 0, "", 0},
      {"", false, 0, "", 0},
  };
  for (const auto& c : cases) {
    // Non-zero starting values show that a rejected string resets all three outputs: " comma",
    // refused for its leading blank, turns 5, "junk" and 3 into 0, "" and 0.
    TCSVParamID id = 5;
    std::string custom = "junk";
    int32_t ci = 3;
    EXPECT_EQ(ParseCSVParamStr(c.S, id, custom, ci), c.Ok) << c.S;
    EXPECT_EQ(id, c.ID) << c.S;
    EXPECT_EQ(custom, c.Custom) << c.S;
    EXPECT_EQ(ci, c.Int) << c.S;
    // An accepted string must survive writing and parsing again. The values are compared, not the
    // text, because spellings are normalised: "%TAB%" is written back as "tab".
    if (c.Ok) {
      std::string s;
      ASSERT_TRUE(CSVParamToStr(id, custom, ci, s));
      TCSVParamID id2;
      std::string custom2;
      int32_t ci2;
      ASSERT_TRUE(ParseCSVParamStr(s, id2, custom2, ci2)) << s;
      EXPECT_EQ(id2, id);
      EXPECT_EQ(custom2, custom);
      EXPECT_EQ(ci2, ci);
    }
  }
  std::string s;
  EXPECT_TRUE(CSVParamToStr(40, "", 12, s));
  EXPECT_EQ(s, "fixedlength-12");
  // An identifier without a string form returns false and also empties the output, which still
  // held "fixedlength-12".
  EXPECT_FALSE(CSVParamToStr(3, "", 0, s));
  EXPECT_EQ(s, "");
  EXPECT_TRUE(CSVParamToStr(16, "", 0, s));
  EXPECT_EQ(s, "tab");
  // Every chooser entry's key reads back as its own identifier.
  TCSVParamArray list;
  CSVParamList(true, true, true, true, true, true, true, true, true, true, true, list);
  ASSERT_EQ(list.size(), 17u);
  for (const auto& e : list) {
    TCSVParamID id;
    std::string custom;
    int32_t ci;
    // The key of an entry that takes a value is only a prefix, so "7" is appended to make it
    // complete before parsing.
    ASSERT_TRUE(ParseCSVParamStr(e.Key + (e.HasValue ? "7" : ""), id, custom, ci)) << e.Key;
    EXPECT_EQ(id, e.ParamID) << e.Key;
  }
}

TEST(CSVParams, ChooserList) {
  TCSVParamArray list;
  // The same list is passed to each call without clearing, so the sizes 2, 6 and 6 also show that
  // a call replaces the earlier entries.
  CSVParamList(false, false, false, false, true, false, false, false, false, false, false, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ParamID, 21u);
  EXPECT_EQ(list[0].Value, "\"");
  EXPECT_EQ(list[1].ParamID, 20u);
  CSVParamList(false, false, false, true, false, false, false, false, false, false, false, list);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[5].Value, "\t");
  EXPECT_EQ(list[2].Caption, "Pipe");
  CSVParamList(false, false, false, false, false, true, true, true, true, true, true, list);
  // The order is the one shown to the user, not numeric: 32 comes before 31, and 17 is last.
  const TCSVParamID order[] = {30, 32, 31, 33, 40, 17};
  ASSERT_EQ(list.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(list[i].ParamID, order[i]);
}

TEST(CSVParams, ParamObjectAndSet) {
  TDecimalComma dc('.');
  TCSVParamObj q(csvAutoDetect, csvRoleQuote, "", 0);
  EXPECT_EQ(q.GetSeparator(), "\"");
  TCSVParamObj p(csvSemicolon, csvRoleSeparator, "", 0);
  EXPECT_EQ(p.GetParamStr(), "semicolon");
  // Both notations are hexadecimal: #3B is ';' and U+007C is '|'. With a list of codes
  // GetSeparator returns the list as written and CustomStrings holds the decoded characters; a
  // single code, as in the next case, is returned decoded.
  p.SetParamStr("customcps-#3B,U+007C");
  EXPECT_EQ(p.CustomStrings, (TStrArray{";", "|"}));
  EXPECT_EQ(p.GetSeparator(), "#3B,U+007C");
  p.SetParamStr("customcp-U+003B");
  EXPECT_EQ(p.GetSeparator(), ";");
  p.SetParamStr("fixedlength-5");
  EXPECT_EQ(p.GetSeparator(), "");
  // A string that cannot be parsed leaves the object as it was, so the type is still the 40 of the
  // fixed length set before.
  p.SetParamStr("bad");
  EXPECT_EQ(p.ParamType(), 40u);
  p.SetFromChar("||");
  EXPECT_EQ(p.ParamType(), 30u);
  EXPECT_EQ(p.GetSeparator(), "||");

  TCSVParamSetObj a(12, csvKeep, csvRoleSeparator);
  EXPECT_EQ(a.GetWriteSeparator(), ";");
  // csvKeep writes with whatever the read side used. Until a file's separator is stored, that is
  // the system one, a comma under this decimal point; after SetOldFileChar it is the tab.
  TCSVParamSetObj b(csvAutoDetect, csvKeep, csvRoleSeparator);
  EXPECT_EQ(b.OldFileChar(), ",");
  b.SetOldFileChar("\t");
  EXPECT_EQ(b.GetCurrentSeparator(true), "\t");
  EXPECT_TRUE(b.FirstReadDone);
  EXPECT_EQ(b.GetWriteSeparator(), "\t");
  EXPECT_EQ(b.Read().OldFileChar(), "\t");
  TCSVParamSetObj c(csvCustomStrs, csvComma, csvRoleSeparator);
  // The list is itself comma-separated, so a comma as a member has to be quoted: the text ;,","
  // gives the two separators ';' and ','.
  c.Read().SetParamStr("customstrs-;,\",\"");
  EXPECT_TRUE(c.HasMultipleSeparators());
  EXPECT_FALSE(c.IsSingleSeparator());
  TStrArray arr;
  // Passing true returns the read separators and then marks the first read as done. From there on
  // the questions about separators are answered from the write side, so the order of these checks
  // matters.
  c.GetExplodeSeparators(true, arr);
  EXPECT_EQ(arr, (TStrArray{";", ","}));
  EXPECT_TRUE(c.FirstReadDone);
  EXPECT_FALSE(c.HasMultipleSeparators());  // now the write side: a comma
  EXPECT_TRUE(c.IsSingleSeparator());
  c.GetExplodeSeparators(false, arr);
  EXPECT_EQ(arr, TStrArray{","});
  TCSVParamSetObj d(csvComma, csvFixedLength, csvRoleSeparator);
  EXPECT_TRUE(d.IsSingleSeparator());
  EXPECT_FALSE(d.IsSingleWriteSeparator());
}

TEST(CSVParams, StoredMixedSeparators) {
  TStoredMixedCSVSeparatorsObj m;
  EXPECT_FALSE(m.HasSeparators());
  TStrArray row;
  EXPECT_EQ(m.ExplodeLine(row, "a;b,c", {",", ";"}, "\""), 3);
  EXPECT_EQ(row, (TStrArray{"a", "b", "c"}));
  // For a single line the flat list that LineBreaks returns holds the field separators, in the
  // order they were met. The table call below overwrites it with row breaks.
  EXPECT_EQ(m.LineBreaks(), (TStrArray{";", ","}));
  EXPECT_TRUE(m.HasSeparators());
  TStrArray2D table;
  EXPECT_EQ(m.ExplodeTable(table, "a;b\nc,d\r\ne", {"\r\n", "\n"}, {",", ";"}, "\""), 3);
  EXPECT_EQ(table, (TStrArray2D{{"a", "b"}, {"c", "d"}, {"e"}}));
  EXPECT_EQ(m.LineBreaks(), (TStrArray{"\n", "\r\n"}));
  table.clear();
  // Rows are cut every 3 characters, so "a;bc,d" becomes "a;b" and "c,d", and each row keeps its
  // own list of separators.
  EXPECT_EQ(m.ExplodeFixedLines(table, "a;bc,d", 3, {",", ";"}, "\""), 2);
  EXPECT_EQ(table, (TStrArray2D{{"a", "b"}, {"c", "d"}}));
  EXPECT_EQ(m.FieldSeparators(), (TStrArray2D{{";"}, {","}}));
  table.clear();
  EXPECT_EQ(m.ExplodeFixedLines(table, "abc", 0, {","}, "\""), 1);
  m.Clear();
  EXPECT_FALSE(m.HasSeparators());
}

// ---------------------------------------------------------------------------------------
// Guessing

TEST(CSVGuess, LooksLikeQuotedFields) {
  EXPECT_FALSE(LooksLikeQuotedFields("\"a\",\"\"", '"', ""));  // 6 bytes
  // 100 bytes: threshold 5, needs 6 triples
  auto make = [](int triples, size_t len) {
    // Each step adds a quote, separator, quote triple after an x. Six triples take 1 + 6 * 4 = 25
    // bytes, padding brings them to 99, and the closing quote makes 100.
    std::string s = "\"";
    for (int i = 0; i < triples; ++i) s += "x\";\"";
    while (s.size() < len - 1) s += 'y';
    s += '"';
    return s;
  };
  EXPECT_FALSE(LooksLikeQuotedFields(make(5, 100), '"', ""));
  EXPECT_TRUE(LooksLikeQuotedFields(make(6, 100), '"', ""));
  EXPECT_FALSE(LooksLikeQuotedFields(make(6, 100), '"', ","));
  EXPECT_TRUE(LooksLikeQuotedFields(make(6, 100), '"', ";"));
  // The threshold grows more slowly than the text: more than 5 triples at 100 bytes, but more than
  // 25, not 50, at 1000.
  EXPECT_FALSE(LooksLikeQuotedFields(make(25, 1000), '"', ""));
  EXPECT_TRUE(LooksLikeQuotedFields(make(26, 1000), '"', ""));
  // A closing quote cannot open the next triple: "a";";";"b" holds two triples only.
  EXPECT_FALSE(LooksLikeQuotedFields(std::string("\"") + "\";\";\";\";\";\";\";\";\";\";\";\"", '"', ""));
}

struct TGuess {
  std::string LineBreak, Separator, Quote;
};

// In is taken by value because GuessCSVFormat overwrites its three strings. What is returned is
// the given format with the guessed parts replaced.
TGuess Guess(const std::string& Text, bool GL, bool GS, bool GQ, TGuess In = {},
             const TStrArray& LBs = {}, const TStrArray& FSs = {}) {
  GuessCSVFormat(Text, GL, GS, GQ, In.LineBreak, In.Separator, In.Quote, LBs, FSs);
  return In;
}

TEST(CSVGuess, Quotes) {
  TDecimalComma dc('.');
  std::string dq;
  for (int i = 0; i < 10; ++i) dq += "\"a\";\"it's\";\"c\"\r\n";
  dq.resize(dq.size() - 2);
  EXPECT_EQ(Guess(dq, true, true, true, {"", "", "'"}).Quote, "\"");
  std::string noApostrophe = "\"a\";\"b\"\r\n\"c\";\"d\"";
  EXPECT_EQ(Guess(noApostrophe, true, true, true, {"", "", "x"}).Quote, "x");  // pass skipped
  std::string sq = "'a','b c',x\n'd','e',y\n'f','g',z";
  EXPECT_EQ(Guess(sq, true, true, true).Quote, "'");
  EXPECT_EQ(Guess("it's a test, isn't it", true, true, true).Quote, "\"");
  EXPECT_EQ(Guess("a,b", false, false, false).Quote, "");
  TGuess empty = {"", "", ""};
  // Empty text returns false, yet the three strings are still filled with usable defaults.
  EXPECT_FALSE(GuessCSVFormat("", true, true, true, empty.LineBreak, empty.Separator, empty.Quote, {}, {}));
  EXPECT_EQ(empty.LineBreak, "\r\n");
  EXPECT_EQ(empty.Separator, ",");
  EXPECT_EQ(empty.Quote, "\"");
}

TEST(CSVGuess, LineBreaks) {
  // CR LF wins even when outnumbered, here one against two bare LFs. LF comes before CR when each
  // occurs once.
  EXPECT_EQ(Guess("a\nb\nc\r\nd", true, false, false).LineBreak, "\r\n");
  EXPECT_EQ(Guess("abc", true, false, false).LineBreak, "\r\n");
  EXPECT_EQ(Guess("a\nb\rc", true, false, false).LineBreak, "\n");
  EXPECT_EQ(Guess("a\rb\rc", true, false, false).LineBreak, "\r");
  EXPECT_EQ(Guess("\"x\r\ny\"\na\nb", true, false, true).LineBreak, "\n");  // CR LF inside quotes
  EXPECT_EQ(Guess("a\nb", false, false, false, {"X", "", ""}).LineBreak, "X");
  EXPECT_EQ(Guess("a\nb", false, false, false, {"X", "", ""}, {"|"}).LineBreak, "|");
}

TEST(CSVGuess, Separators) {
  for (char dec : {'.', ','}) {
    TDecimalComma d(dec);
    std::string rows = "a;b;c\r\na;b;c\r\na;b;c\r\na;b;c\r\na;b;c";
    EXPECT_EQ(Guess(rows, true, true, true).Separator, ";");
    // The final line break must not count as an extra row without separators, which would make the
    // semicolons look uneven.
    EXPECT_EQ(Guess(rows + "\r\n", true, true, true).Separator, ";");
    // Comma and semicolon occur once in each row, so the counts cannot decide and the system
    // separator does.
    EXPECT_EQ(Guess("a,b;c\r\nd,e;f", true, true, true).Separator, CSVSystemSeparator());
    EXPECT_EQ(Guess("a\tb|c\nd\te|f", true, true, true).Separator, "\t");
    EXPECT_EQ(Guess("a|b|c\nd|e|f", true, true, true).Separator, "|");
    EXPECT_EQ(Guess("a\tb\tc\nd\te\tf", true, true, true).Separator, "\t");
    EXPECT_EQ(Guess("plain text", true, true, true).Separator, CSVSystemSeparator());
  }
  // Quoted fields that hold other candidates do not count.
  EXPECT_EQ(Guess("\"a,b,c\";\"d,e\"\n\"f,g\";\"h,i,j\"", true, true, true).Separator, ";");
  // Several known line-break alternatives each end a row.
  std::string mixed = "a,b;c#d,e;f@g,h;i#j,k;l";
  EXPECT_EQ(Guess(mixed, false, true, false, {"", "", ""}, {"#", "@"}).Separator,
            Guess("a,b;c\nd,e;f\ng,h;i\nj,k;l", false, true, false, {"\n", "", ""}).Separator);
  // Only 25 rows are examined: the 26th row's extra separator does not count.
  std::string many;
  for (int i = 0; i < 25; ++i) many += "a|b|c;d\n";
  // Counting this row would give 25 + 40 = 65 semicolons against 50 pipes.
  many += std::string(40, ';') + "\n";
  EXPECT_EQ(Guess(many, false, true, false, {"\n", "", ""}).Separator, "|");
}

TEST(CSVGuess, FuzzedTextNeverCrashes) {
  uint32_t seed = 4242;
  // The fixed seed makes a failing round repeatable. The top byte of the state is used, giving
  // values from 0 to 255.
  auto next = [&] { seed = seed * 1664525u + 1013904223u; return seed >> 24; };
  const char alphabet[] = "ab,;|\t\"'\r\n- ";
  for (int round = 0; round < 3000; ++round) {
    std::string s(next() % 80, ' ');
    for (char& c : s) c = (next() & 1) ? alphabet[next() % (sizeof alphabet - 1)] : static_cast<char>(next());
    TGuess g = {next() % 2 ? "" : "\r\n", next() % 2 ? "" : ";", next() % 2 ? "" : "'"};
    TStrArray lbs = next() % 3 == 0 ? TStrArray{"\n", "", "\r"} : TStrArray{};
    TStrArray fss = next() % 3 == 0 ? TStrArray{",", "|;"} : TStrArray{};
    Guess(s, next() & 1, next() & 1, next() & 1, g, lbs, fss);
    LooksLikeQuotedFields(s, '"', "");
    TStoredMixedCSVSeparatorsObj m;
    TStrArray2D t;
    const int32_t rows = m.ExplodeTable(t, s, {"\n", "\r\n"}, {",", ";"}, "\"");
    EXPECT_EQ(rows, static_cast<int32_t>(t.size()));
    // A table of plain cells joined with mixed separators comes back cell for cell.
    TStrArray2D plain(1 + next() % 4);
    std::string joined;
    for (size_t r = 0; r < plain.size(); ++r) {
      if (r) joined += next() & 1 ? "\n" : "\r\n";
      plain[r].resize(1 + next() % 4);
      for (size_t k = 0; k < plain[r].size(); ++k) {
        if (k) joined += next() & 1 ? "," : ";";
        // Cells have 1 to 5 characters and hold no separator, line break or double quote, so the
        // joined text can be split in one way only. The apostrophe is allowed because the quote
        // passed is the double one.
        for (int n = 1 + next() % 5; n > 0; --n) plain[r][k] += "ab -'x"[next() % 6];
        joined += plain[r][k];
      }
    }
    TStrArray2D back;
    // The object has already split the random text above, so this also checks that nothing stored
    // from it reaches the new table.
    m.ExplodeTable(back, joined, {"\n", "\r\n"}, {",", ";"}, "\"");
    EXPECT_EQ(back, plain) << joined;
  }
}

}  // namespace
