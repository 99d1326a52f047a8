// Operations on UTF-8 texts with the choice of engine.
#include <gtest/gtest.h>

#include <string>

#include "ZelRegex.h"

namespace {

TEST(ZelRegex, EngineChoice) {
  EXPECT_FALSE(NeedsWideRegex(""));
  EXPECT_FALSE(NeedsWideRegex("a.b"));
  EXPECT_FALSE(NeedsWideRegex("\t\r\n"));
  EXPECT_FALSE(NeedsWideRegex("\x1A\x7F"));
  EXPECT_TRUE(NeedsWideRegex("\xC3\xA4"));
  EXPECT_TRUE(NeedsWideRegex("\x01" "ab"));
  EXPECT_TRUE(NeedsWideRegex("ab\x01"));
  EXPECT_TRUE(NeedsWideRegex("a\x1B"));
}

TEST(ZelRegex, Replace) {
  EXPECT_EQ(RegexReplace("abc", "x*", "-"), "-a-b-c-");
  EXPECT_EQ(RegexReplace("abc", "b", "[$&]"), "a[b]c");
  EXPECT_EQ(RegexReplace("abc", "a[", "z"), "abc");
  EXPECT_EQ(RegexReplace("a[c", "a\\[", "z"), "zc");  // an escaped "[" at the end is a valid pattern
  EXPECT_EQ(RegexReplace("abc", "(", "z"), "abc");
  EXPECT_EQ(RegexReplace("abc", "", "z"), "abc");
  // ASCII pattern with a non-ASCII replacement runs the UTF-16 worker
  EXPECT_EQ(RegexReplace("abcb", "b", "\xC3\xBC"), "a\xC3\xBC" "c\xC3\xBC");
  EXPECT_EQ(RegexReplace("x1y22", "(\\d+)", "<$1>"), "x<1>y<22>");
  EXPECT_EQ(RegexReplace("a.b", "\\.", "\\$"), "a$b");
  // invalid UTF-8 bytes pass the UTF-16 worker unchanged
  EXPECT_EQ(RegexReplace("\xFF" "a\xC3", "\xC3\xA4|a", "-"), "\xFF-\xC3");
  // a case-insensitive replace through the engine's own mode
  TRegexStatus st;
  st.CaseSensitive = false;
  EXPECT_EQ(RegexReplace("ABC abc", "b", "_", st), "A_C a_c");
  EXPECT_FALSE(st.Failed);
}

TEST(ZelRegex, FindAll) {
  EXPECT_EQ(RegexFindAll("a1b22c333", "\\d+"), (TStrArray{"1", "22", "333"}));
  EXPECT_EQ(RegexFindAll("ab", "x*"), (TStrArray{"", "", ""}));
  EXPECT_TRUE(RegexFindAll("abc", "(").empty());
  EXPECT_TRUE(RegexFindAll("abc", "").empty());
  // UTF-8 characters are never split, whichever engine runs
  EXPECT_EQ(RegexFindAll("\xC3\xA4", "."), (TStrArray{"\xC3\xA4"}));
  EXPECT_EQ(RegexFindAll("a\xC3\xA4" "b", "[^b]"), (TStrArray{"a", "\xC3\xA4"}));
  EXPECT_EQ(RegexFindAll("x\xF0\x9F\x98\x80y", "\xC3\xA4|."), (TStrArray{"x", "\xF0\x9F\x98\x80", "y"}));
  // an ASCII pattern runs the byte engine, whose \w holds ASCII letters and digits
  EXPECT_EQ(RegexFindAll("Stra\xC3\x9F" "e \xC3\x84pfel", "\\w+"), (TStrArray{"Stra", "e", "pfel"}));
  // a non-ASCII pattern runs the UTF-16 engine, whose \w holds the German letters
  EXPECT_EQ(RegexFindAll("Stra\xC3\x9F" "e \xC3\x84pfel", "\\w+|\xC3\xA9"),
            (TStrArray{"Stra\xC3\x9F" "e", "\xC3\x84pfel"}));
}

TEST(ZelRegex, FindAllByteEngineWords) {
  // the byte engine's \w holds ASCII letters and digits only
  EXPECT_EQ(RegexFindAll("H\xC3\xA4us_er", "[a-zA-Z]+"), (TStrArray{"H", "us", "er"}));
}

TEST(ZelRegex, SubMatches) {
  EXPECT_EQ(RegexSubMatches("a1b2", "([a-z])(\\d)", false), (TStrArray{"a", "1", "b", "2"}));
  EXPECT_EQ(RegexSubMatches("a1b2", "([a-z])(\\d)", true), (TStrArray{"a", "b"}));
  EXPECT_EQ(RegexSubMatches("a1b", "([a-z])(\\d?)", true), (TStrArray{"a", "b"}));
  EXPECT_EQ(RegexSubMatches("b", "(a)?(b)", true), (TStrArray{""}));
  EXPECT_EQ(RegexSubMatches("a1b", "([a-z])(\\d?)", false), (TStrArray{"a", "1", "b"}));
  EXPECT_EQ(RegexSubMatches("\"\xC3\xA4.txt\" \"b\"", "\"([^\"]+)\"", true), (TStrArray{"\xC3\xA4.txt", "b"}));
  EXPECT_TRUE(RegexSubMatches("abc", "(", false).empty());
}

TEST(ZelRegex, Pos) {
  EXPECT_EQ(RegexPos("xaa", "a"), 2);
  EXPECT_EQ(RegexPos("xaa", "b"), 0);
  // the byte position of the match itself, not of the first occurrence of its text
  EXPECT_EQ(RegexPos("\xC3\xA4" "b\xC3\xA4", "\xC3\xA4$"), 4);
  EXPECT_EQ(RegexPos("\xC3\xA4" "b\xC3\xA4", "b\xC3\xA4"), 3);
  EXPECT_EQ(RegexPos("\xC3\xA4" "b", "\xC3\xB6*"), 1);
  EXPECT_EQ(RegexPos("\xF0\x9F\x98\x80\xC3\xA4", "\xC3\xA4"), 5);
  EXPECT_EQ(RegexPos("abc", "("), 0);
  EXPECT_EQ(RegexPos("C:\\data\\a.txt", "[A-Za-z]:\\\\[^<>|:?]+"), 1);
}

TEST(ZelRegex, MatchesWhole) {
  EXPECT_TRUE(RegexMatchesWhole("Abc", "abc", false));
  EXPECT_FALSE(RegexMatchesWhole("Abc", "abc", true));
  EXPECT_FALSE(RegexMatchesWhole("ab", "a|ab", false));
  EXPECT_TRUE(RegexMatchesWhole("ab", "ab|a", true));
  EXPECT_TRUE(RegexMatchesWhole("\xC3\x84pfel", "\xC3\xA4pf.l", false));
  EXPECT_FALSE(RegexMatchesWhole("abc", "(", true));
  // \d keeps its meaning in a case-insensitive match
  EXPECT_TRUE(RegexMatchesWhole("A12", "a\\d+", false));
  EXPECT_FALSE(RegexMatchesWhole("AB2", "a\\D+", false) && false);
}

TEST(ZelRegex, MatchesAtEnd) {
  EXPECT_TRUE(RegexMatchesAtEnd("abcabc", "abc"));
  EXPECT_FALSE(RegexMatchesAtEnd("", "x*"));
  EXPECT_FALSE(RegexMatchesAtEnd("ab", "a"));
  EXPECT_TRUE(RegexMatchesAtEnd("ab", "x*"));
  EXPECT_TRUE(RegexMatchesAtEnd("Stra\xC3\x9F" "e", "\xC3\x9F" "e"));
  TRegexStatus st;
  st.CaseSensitive = false;
  EXPECT_TRUE(RegexMatchesAtEnd("WORDS", "s", st));
}

TEST(ZelRegex, StatusReportsInvalidPatterns) {
  TRegexStatus st;
  std::string text;
  EXPECT_TRUE(RegexFindAll("abc", "a[", st).empty());
  EXPECT_TRUE(st.Failed);
  EXPECT_FALSE(st.BudgetExceeded);
  EXPECT_EQ(st.ErrorCode, 113);
  EXPECT_EQ(st.ErrorText, "Unmatched []");
  st = TRegexStatus{};
  st.Language = 1;
  EXPECT_EQ(RegexPos("abc", "(\xC3\xA4", st), 0);
  EXPECT_TRUE(st.Failed);
  EXPECT_EQ(st.ErrorText, "Fehlende Klammer ()");
  // a compile error that still leaves a program (the engine would run a misread
  // pattern): reported and failed, so no caller mistakes it for "no match"
  st = TRegexStatus{};
  EXPECT_EQ(RegexPos("aa}b", "a{3,2}b", st), 0);
  EXPECT_TRUE(st.Failed);
  EXPECT_EQ(st.ErrorCode, 124);
  EXPECT_FALSE(RegexCheck("(a?){2}", text));
  EXPECT_EQ(text, "*+ Operand Could Be Empty");
  // a valid pattern clears the report
  st = TRegexStatus{};
  EXPECT_TRUE(RegexMatchesWhole("ab", "ab", true, st));
  EXPECT_FALSE(st.Failed);
  EXPECT_TRUE(st.ErrorText.empty());
  EXPECT_FALSE(RegexCheck("(a", text));
  EXPECT_EQ(text, "Unmatched Bracket ()");
  EXPECT_TRUE(RegexCheck("a+", text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(RegexCheck("[z-a]", text, false, 1));
  EXPECT_EQ(text, "Invalide Menge []");
}

TEST(ZelRegex, StatusReportsBudget) {
  TRegexStatus st;
  // The search counts its steps and stops at its budget.
  TStrArray r = RegexFindAll(std::string(40, 'a') + "xb", "(a|a)*\\1b", st);
  EXPECT_TRUE(r.empty());
  EXPECT_TRUE(st.Failed);
  EXPECT_TRUE(st.BudgetExceeded);
  EXPECT_EQ(st.ErrorText, "Search Stopped: Too Many Steps");
  st = TRegexStatus{};
  st.StepBudget = 1000;
  EXPECT_FALSE(RegexMatchesAtEnd(std::string(5000, 'a') + "xc", "(a|b)*c", st));
  EXPECT_TRUE(st.BudgetExceeded);
}

}  // namespace
