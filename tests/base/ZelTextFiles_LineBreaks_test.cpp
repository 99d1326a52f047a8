/*
 * Checks the line-break functions with fixed tables and seeded random strings: detection in a
 * text, lookups between identifiers, strings, names and keys, and the parameter text that stores a
 * choice. Identifiers are plain numbers that mirror the characters, so 1310 is CR LF (13, 10) and
 * 2028 is U+2028, while 1 and 7 are settings with no character of their own. TLineBreakParamObj
 * holds one parsed parameter; TLineBreakManagerObj pairs a read and a write parameter and moves
 * from the first to the second once FirstReadDone is set. Order matters there, because asking for
 * the current break can change that flag.
 */
#include "ZelTextFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(LineBreaks, Detection) {
  const struct {
    std::string Text;
    TLineBreakID ID;
  } cases[] = {
      {"a\r\nb\nc", 1310}, {"a\rb\nc", 10},  {"a\rb", 13},          {"a\x15" "b", 21},
      {"a\x0C" "b", 12},   {"a\xC2\x85" "b", 85}, {"a\xE2\x80\xA8" "b", 2028},
      {"a\xE2\x80\xA9" "b", 2029}, {"a\x0B" "b", 11}, {"plain", 0}, {"", 0},
  };
  // LF outranks a lone CR even when the CR comes first: "a\rb\nc" gives 10, and 13 needs a text
  // without LF.
  for (const auto& c : cases) EXPECT_EQ(DetectLineBreak(c.Text), c.ID) << c.Text;
  // Detection reports 0 for a text without a break, but this call must return something usable and
  // falls back to CR LF.
  EXPECT_EQ(LineBreakOfText("none"), "\r\n");
  EXPECT_EQ(LineBreakOfText("a\rb"), "\r");
}

TEST(LineBreaks, StringsAndIDs) {
  // The empty string has its own identifier, 7, so the default 99 is returned only for a string
  // that is not recognised, such as "xy".
  EXPECT_EQ(LineBreakStrToID("", 99), 7u);
  EXPECT_EQ(LineBreakStrToID("\r\n", 99), 1310u);
  EXPECT_EQ(LineBreakStrToID("xy", 99), 99u);
  EXPECT_EQ(LineBreakStrToID("\x9B", 99), 155u);
  EXPECT_EQ(LineBreakIDToStr(1), "\r\n");
  EXPECT_EQ(LineBreakIDToStr(2), "\r\n");
  EXPECT_EQ(LineBreakIDToStr(0), "\r\n");
  // Fixed length (130) and no line break (7) give an empty string, so callers must not search for
  // the result unchecked.
  EXPECT_EQ(LineBreakIDToStr(130), "");
  EXPECT_EQ(LineBreakIDToStr(7), "");
  EXPECT_EQ(LineBreakIDToStr(37), "%");
  EXPECT_EQ(LineBreakIDToStr(2029), "\xE2\x80\xA9");
  // Every line break of the full list comes back through its string.
  TIntArray all;
  LineBreakIDList(true, all);
  ASSERT_EQ(all.size(), 15u);
  // The default 0 makes a failed lookup show up as a mismatch instead of passing unnoticed.
  for (int32_t id : all) EXPECT_EQ(LineBreakStrToID(LineBreakIDToStr(id), 0), static_cast<uint32_t>(id));
  LineBreakIDList(false, all);
  // The list had 15 entries before this call, so the function replaces the array's content.
  EXPECT_EQ(all, (TIntArray{1310, 10, 13}));
}

TEST(LineBreaks, NamesAndKeys) {
  EXPECT_EQ(LineBreakName(7, true), "No Linebreak Character");
  EXPECT_EQ(LineBreakName(7, false), "NO LINEBREAK");
  EXPECT_EQ(LineBreakName(10, false), LineBreakName(10, true));
  EXPECT_EQ(LineBreakName(1, false), "AUTO");
  EXPECT_EQ(LineBreakName(4, true), "BINARY");
  EXPECT_EQ(LineBreakName(110, true), "Unknown");
  EXPECT_EQ(LineBreakName(0, false), "UNKOWN");
  EXPECT_EQ(LineBreakKeyToID("  LF "), 10u);
  EXPECT_EQ(LineBreakKeyToID("autodetect"), 1u);
  // This lookup answers 3 for "nochar" where ParseLineBreakParamStr answers 7; the two are not
  // interchangeable.
  EXPECT_EQ(LineBreakKeyToID("nochar"), 3u);
  EXPECT_EQ(LineBreakKeyToID("binary"), 4u);
  EXPECT_EQ(LineBreakKeyToID("lf_ebcdic"), 37u);
  EXPECT_EQ(LineBreakKeyToID("customstr-x"), 3u);
}

TEST(LineBreaks, CountAndExplode) {
  EXPECT_EQ(CountLineBreaks("a\r\nb\r\n", 1310), 2);
  // Counting 13 also finds the CR inside each CR LF, hence 2 and not 0.
  EXPECT_EQ(CountLineBreaks("a\r\nb\r\n", 13), 2);
  EXPECT_EQ(CountLineBreaks("a\r\nb\r\n", 7), 0);
  EXPECT_EQ(CountLineBreaks("aaa", 130), 0);
  TStrArray arr = {"x"};
  // The pieces are appended and the result is the new size of the array: one old entry plus three
  // pieces make 4.
  EXPECT_EQ(ExplodeAtLineBreak(arr, "a\nb\nc"), 4);
  EXPECT_EQ(arr, (TStrArray{"x", "a", "b", "c"}));
}

TEST(LineBreaks, ParameterStrings) {
  const struct {
    std::string S;
    bool Ok;
    TLineBreakID ID;
    std::string Custom;
    int32_t Int;
  } cases[] = {
      {"%TAB%", true, 9, "", 0},
      {" CrLf ", true, 1310, "", 0},
      {"nochar", true, 7, "", 0},
      {"customstr-;-;", true, 110, ";-;", 0},
      {"fixedlength-abc", true, 130, "", 0},
      {"fixedlength-80", true, 130, "", 80},
      {"fixedlength-99999999999", true, 130, "", 2147483647},
      {"CustomCP-U+000D", true, 120, "U+000D", 0},
      {"customcps-U+000D U+000A,#0A", true, 121, "U+000D U+000A,#0A", 0},
      {"customstrs-\";\",|", true, 111, "\";\",|", 0},
      {"other-x", false, 0, "", 0},
      {"autodetect", false, 0, "", 0},
      {"binary", false, 0, "", 0},
      {"nohyphen", false, 0, "", 0},
      {"", false, 0, "", 0},
  };
  for (const auto& c : cases) {
    // The outputs start with values that no case expects, which proves that a refused string
    // resets them to 0, empty and 0 too.
    TLineBreakID id = 55;
    std::string custom = "junk";
    int32_t ci = 5;
    EXPECT_EQ(ParseLineBreakParamStr(c.S, id, custom, ci), c.Ok) << c.S;
    EXPECT_EQ(id, c.ID) << c.S;
    EXPECT_EQ(custom, c.Custom) << c.S;
    EXPECT_EQ(ci, c.Int) << c.S;
    if (c.Ok) {
      // Writing and reading again gives the same parameter.
      std::string s;
      // The written form may differ from the input, as "%TAB%" comes back as "tab", so the values
      // are compared and not the texts.
      ASSERT_TRUE(LineBreakParamToStr(id, custom, ci, s)) << c.S;
      TLineBreakID id2;
      std::string custom2;
      int32_t ci2;
      ASSERT_TRUE(ParseLineBreakParamStr(s, id2, custom2, ci2)) << s;
      EXPECT_EQ(id2, id);
      EXPECT_EQ(custom2, custom);
      EXPECT_EQ(ci2, ci);
    }
  }
  std::string s = "x";
  EXPECT_FALSE(LineBreakParamToStr(4, "", 0, s));
  EXPECT_EQ(s, "");
  EXPECT_FALSE(LineBreakParamToStr(0, "", 0, s));
  EXPECT_TRUE(LineBreakParamToStr(130, "", 80, s));
  EXPECT_EQ(s, "fixedlength-80");
  EXPECT_TRUE(LineBreakParamToStr(9, "", 0, s));
  EXPECT_EQ(s, "tab");
  // Every chooser entry's key reads back as its own identifier.
  TLineBreakParamArray list;
  LineBreakParamList(true, true, true, true, true, true, true, true, true, true, true, true, list);
  ASSERT_EQ(list.size(), 25u);
  for (const auto& e : list) {
    TLineBreakID id;
    std::string custom;
    int32_t ci;
    // A key with HasValue is only a prefix and needs text behind it; "1" serves as a custom string
    // and as a length alike.
    ASSERT_TRUE(ParseLineBreakParamStr(e.Key + (e.HasValue ? "1" : ""), id, custom, ci)) << e.Key;
    EXPECT_EQ(id, e.ParamID) << e.Key;
  }
}

TEST(LineBreaks, ChooserList) {
  TLineBreakParamArray list;
  LineBreakParamList(false, false, false, true, false, false, false, false, false, false, false, true, list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].ParamID, 1310u);
  EXPECT_EQ(list[2].ParamID, 13u);
  EXPECT_EQ(list[3].ParamID, 7u);
  EXPECT_EQ(list[3].Caption, "No Linebreak Character");
  // The same list is passed again and holds five entries, not nine, so earlier entries are
  // dropped.
  LineBreakParamList(false, false, false, false, false, false, true, true, true, true, true, false, list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].ParamID, 110u);
  EXPECT_EQ(list[1].ParamID, 120u);
  EXPECT_EQ(list[2].ParamID, 111u);
  EXPECT_EQ(list[3].ParamID, 121u);
  EXPECT_EQ(list[4].Caption, "Fixed Line Length");
  EXPECT_TRUE(list[4].HasValue);
}

TEST(LineBreaks, ParamObject) {
  TLineBreakParamObj p(10, "", 0);
  EXPECT_EQ(p.GetParamStr(), "lf");
  p.SetParamStr("customstrs-;,|");
  EXPECT_EQ(p.LineBreakType, 111u);
  EXPECT_EQ(p.CustomStrings, (TStrArray{";", "|"}));
  EXPECT_TRUE(p.AllSingleChars);
  EXPECT_TRUE(p.SingleChars[uint8_t(';')]);
  EXPECT_TRUE(p.SingleChars[uint8_t('|')]);
  // The comma only separates the strings of the list and is not a break itself.
  EXPECT_FALSE(p.SingleChars[uint8_t(',')]);
  EXPECT_EQ(p.GetLineBreakStr(0), ";,|");
  p.SetParamStr("customstrs-ab,|");
  EXPECT_FALSE(p.AllSingleChars);
  // One string of two characters rules out the single-character table as a whole, so even "|" is
  // no longer marked in it.
  EXPECT_FALSE(p.SingleChars[uint8_t('|')]);
  p.SetParamStr("customcps-U+000D U+000A,#0A");
  // A space joins code points into one string and a comma starts the next, so U+000D U+000A
  // becomes one CR LF.
  EXPECT_EQ(p.CustomStrings, (TStrArray{"\r\n", "\n"}));
  p.SetParamStr("nonsense");  // not accepted: nothing changes
  EXPECT_EQ(p.LineBreakType, 121u);
  p.SetParamStr("customcp-U+000D");
  // The argument is a fallback for automatic detection; a custom setting ignores the 10 and
  // returns its own CR.
  EXPECT_EQ(p.GetLineBreakStr(10), "\r");
  p.SetParamStr("auto");
  EXPECT_TRUE(p.AutoDetect());
  EXPECT_EQ(p.ResolveID(13), 13u);
  EXPECT_EQ(p.GetLineBreakStr(13), "\r");
  p.SetParamStr("fixedlength-12");
  EXPECT_EQ(p.GetLineBreakStr(13), "");
  EXPECT_EQ(p.CustomInt(), 12);
}

TEST(LineBreaks, ManagerPhases) {
  {
    TLineBreakManagerObj m(lbAutoDetect, lbKeep);
    m.LineBreakOldFile = 10;
    EXPECT_EQ(m.GetCurrentLineBreak(true), "\n");
    EXPECT_TRUE(m.FirstReadDone);
    EXPECT_EQ(m.GetCurrentLineBreak(false), "\n");
    EXPECT_EQ(m.GetWriteLineBreak(), "\n");
  }
  {
    TLineBreakManagerObj m(13, lbKeep);
    m.LineBreakOldFile = 10;
    // An explicit read setting wins over the old file's 10, and a write side set to keep follows
    // that setting, not the file.
    EXPECT_EQ(m.GetCurrentLineBreak(true), "\r");
    EXPECT_EQ(m.GetWriteLineBreak(), "\r");
    EXPECT_EQ(m.WriteLineBreakID(), 13u);
  }
  {
    TLineBreakManagerObj m(lbKeep, lbKeep);
    m.LineBreakOldFile = 10;
    EXPECT_EQ(m.GetCurrentLineBreak(true), "\n");
    EXPECT_EQ(m.GetWriteLineBreak(), "\n");
  }
  {
    TLineBreakManagerObj m(lbAutoDetect, lbCRLF);
    m.LineBreakOldFile = 10;
    EXPECT_EQ(m.CurrentLineBreakID(), 10u);
    // The answer still belongs to the read phase; the true argument sets FirstReadDone for the
    // calls after it, which is why the next identifier is 1310.
    EXPECT_EQ(m.GetCurrentLineBreak(true), "\n");
    EXPECT_EQ(m.CurrentLineBreakID(), 1310u);
    EXPECT_EQ(m.GetCurrentLineBreak(true), "\r\n");
    EXPECT_TRUE(m.IsSingleLineBreak());
  }
  {
    TLineBreakManagerObj m(lbCustomStrs, lbKeep);
    m.Read().SetParamStr("customstrs-a,b");
    m.FirstReadDone = true;
    TStrArray arr;
    m.GetExplodeLineBreaks(false, arr);
    EXPECT_EQ(arr, (TStrArray{"a", "b"}));
    // The argument is stored in FirstReadDone even when it is false, so this call takes the
    // manager back to the read phase.
    EXPECT_FALSE(m.FirstReadDone);
    EXPECT_TRUE(m.HasMultipleLineBreaks());
    EXPECT_FALSE(m.IsSingleLineBreak());
    m.GetExplodeLineBreaks(true, arr);
    EXPECT_TRUE(m.FirstReadDone);
  }
  {
    TLineBreakManagerObj m(lbFixedLength, lbCRLF);
    m.FirstReadDone = true;
    EXPECT_FALSE(m.IsSingleLineBreak());  // the read side has fixed lengths
    TStrArray arr;
    m.GetExplodeLineBreaks(false, arr);
    // The flag was true at the call, so the list comes from the write side although false is
    // passed.
    EXPECT_EQ(arr, TStrArray{"\r\n"});
  }
  TLineBreakManagerObj m(1, 2);
  EXPECT_FALSE(m.HasStoredMixedLineBreaks());
  EXPECT_EQ(m.StoredMixedLineBreaks().Count(), 0);
  EXPECT_EQ(m.ExplodeWithQuotes().QuoteChar, "\"");
  EXPECT_FALSE(m.ExplodeWithQuotes().Active);
}

TEST(LineBreaks, FuzzedParameterStrings) {
  uint32_t seed = 777;
  // The low bits of such a generator repeat after a short period, so the byte is taken from bits
  // 16 to 23.
  auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0xFF; };
  const char* prefixes[] = {"customstrs-", "customcps-", "customcp-", "customstr-", "fixedlength-", ""};
  for (int i = 0; i < 2000; ++i) {
    std::string s = prefixes[next() % 6];
    int len = static_cast<int>(next() % 24);
    for (int k = 0; k < len; ++k) s += static_cast<char>(next());
    TLineBreakParamObj p(1, "", 0);
    p.SetParamStr(s);
    // Whatever was read, its own parameter text reads back as the same setting.
    const std::string written = p.GetParamStr();
    TLineBreakParamObj q(1, "", 0);
    // A refused text would leave q at its starting value 1, and the comparison below would expose
    // that unless p had stayed there too.
    q.SetParamStr(written);
    EXPECT_EQ(q.GetParamStr(), written) << "from " << s;
    EXPECT_EQ(q.GetLineBreakStr(10), p.GetLineBreakStr(10)) << "from " << s;
    TLineBreakID id;
    std::string c;
    int32_t ci;
    ParseLineBreakParamStr(written, id, c, ci);
  }
}

}  // namespace
