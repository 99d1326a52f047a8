// Engine tests, run for both widths from one table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZelRegExprA.h"
#include "ZelRegExprW.h"

namespace {

// Checks a byte engine and a UTF-16 engine against one table and a set of shared check templates.
// The templates take the engine type E and are run once with TRegExprA and once with TRegExprW; a
// few tests cover a single engine. Texts are written as UTF-8: Conv turns them into the engine's
// string type and Back turns results back, using W16 and U8 when characters are two bytes wide. A
// check sets modifiers and expression, calls Exec, then reads positions, lengths and error state;
// ExecNext continues an earlier Exec.
std::u16string W16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if (c < 0xE0) { cp = c & 0x1F; n = 2; }
    else if (c < 0xF0) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    // Each continuation byte adds six bits: C3 A4 gives 3, then (3 << 6) | 0x24 = 0xE4. The lead
    // byte alone decides how many bytes are read, so the input must be well-formed UTF-8.
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // Code points above the 16-bit range become a surrogate pair: 0x1F600 leaves 0xF600, whose
      // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

// Inverse of W16, used to compare wide results with the UTF-8 texts of the tests.
std::string U8(const std::u16string& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t c = w[i];
    // The length check keeps the read of the second unit in range; a high surrogate at the very
    // end is encoded by itself as three bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size()) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra increment below skips
      // the second unit, which would otherwise be encoded again.
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) out += char(c);
    else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) { out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
    else { out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
  }
  return out;
}

// Marks rows whose result holds for one engine only, for instance because \w covers different
// characters. RunTable is given the value to skip, not the one to run.
enum Width { kBoth, kOnlyA, kOnlyW };

// One row of the table. Match result and error are independent expectations: "a{3,2}b" records
// error 124 and still matches at 2, so a nonzero error does not imply pos 0.
struct Case {
  const char* pattern;
  const char* mods;     // "(?...)" letters for ParseModifiers, applied to the engine
  const char* subject;
  // Rows for both widths use ASCII subjects, where bytes and UTF-16 units give the same position.
  int pos;              // 1-based position of the first match in characters, 0 = no match
  const char* match;    // text of the match
  // Only the listed groups are checked, so a short list says nothing about later groups.
  std::vector<const char*> groups;  // groups 1.. ("\x01" = not set)
  int error;            // last recorded error code, 0 = still valid
  Width width = kBoth;
};

// Separates a group that took no part in the match from one that matched empty text, which is
// written "". RunTable compares it by content, so no row can expect a group text of \x01.
const char* const kUnset = "\x01";

// clang-format off
const std::vector<Case> kCases = {
  // literals, alternation, classes
  {"abc", "", "xxabcx", 3, "abc", {}, 0},
  {"a|ab", "", "ab", 1, "a", {}, 0},
  {"ab|a", "", "ab", 1, "ab", {}, 0},
  {"[]a]", "", "x]", 2, "]", {}, 0},
  {"[a-]", "", "x-", 2, "-", {}, 0},
  {"[-a]+", "", "x-a-", 2, "-a-", {}, 0},
  {"[a-c-e]+", "", "x-eb", 2, "-eb", {}, 0},
  {"[\\D]", "", "1xD", 3, "D", {}, 0},
  {"[a-\\d]+", "", "b-a9", 2, "-a9", {}, 0},
  {"[^a-c]", "", "abcd", 4, "d", {}, 0},
  {"[\\x41-\\x43]+", "", "zABCD", 2, "ABC", {}, 0},
  {"[z-a]", "", "a", 0, "", {}, 109},
  {"[a", "", "a", 0, "", {}, 113},
  {"\\d{2,3}", "", "a12345", 2, "123", {}, 0},
  {"\\D+", "", "12ab3", 3, "ab", {}, 0},
  {"\\s+", "", "a \t\nb", 2, " \t\n", {}, 0},
  {"\\bfoo\\b", "", "afoo foo", 6, "foo", {}, 0},
  {"\\Boo", "", "oo foo", 5, "oo", {}, 0},
  {"\\w+", "", "_ab_", 2, "ab", {}, 0, kOnlyA},
  {"\\w+", "", "-_ab\xC3\xA4_", 2, "_ab\xC3\xA4_", {}, 0, kOnlyW},
  {"\\x41\\x{42}", "", "zAB", 2, "AB", {}, 0},
  {"\\xZZ", "", "ZZ", 0, "", {}, 108},
  {"\\x4", "", "\x04", 1, "\x04", {}, 111},
  {"\\x{100}", "", "\xC4\x80", 1, "\xC4\x80", {}, 0, kOnlyW},
  {"\\x{100}", "", "a\x10}", 2, "\x10}", {}, 112, kOnlyA},
  {"a\\.b\\t", "", "a.b\t", 1, "a.b\t", {}, 0},
  // quantifiers
  {"a{3,2}b", "", "aa}b", 2, "a}b", {}, 124},
  {"a{2,x", "", "aa{2,x", 2, "a{2,x", {}, 0},
  {"a{,3}", "", "a{,3}", 1, "a{,3}", {}, 0},
  {"x{123456789}", "", "abc", 1, "", {}, 122},
  {"^{2}", "", "{2}", 1, "{2}", {}, 106},
  {"(a*)*", "", "aa", 0, "", {}, 115},
  {"a**", "", "aa", 0, "", {}, 115},
  {"a*{", "", "aa{", 1, "aa{", {}, 107},
  {"*a", "", "a", 0, "", {}, 115},
  {"ab*", "", "xabbb", 2, "abbb", {}, 0},
  {"ab+?", "", "abbb", 1, "ab", {}, 0},
  {"a+", "-g", "aaa", 1, "a", {}, 0},
  {"a+?", "", "aaa", 1, "a", {}, 0},
  {"a{2,3}?", "", "aaaa", 1, "aa", {}, 0},
  {"a??b", "", "ab", 1, "ab", {}, 0},
  {"(ab)*c", "", "xababc", 2, "ababc", {"ab"}, 0},
  {"(ab)+c", "", "xababc", 2, "ababc", {"ab"}, 0},
  {"(ab)?c", "", "xabc", 2, "abc", {"ab"}, 0},
  {"(ab)*?c", "", "ababc", 1, "ababc", {"ab"}, 0},
  {"(a|b){2,3}?", "", "abab", 1, "ab", {"b"}, 0},
  {"(a|b){2,3}", "", "abab", 1, "aba", {"a"}, 0},
  {"(a|ab){1,2}c", "", "abc", 1, "abc", {"ab"}, 0},
  {"(a|ab)(c|bcd)(d*)", "", "abcd", 1, "abcd", {"a", "bcd", ""}, 0},
  {"(a)|(b)", "", "b", 1, "b", {kUnset, "b"}, 0},
  {"(x)?y", "", "y", 1, "y", {kUnset}, 0},
  // groups, back-references
  {"()", "", "abc", 1, "", {""}, 0},
  {"(ab)\\1*c", "", "ababababc", 1, "ababababc", {"ab"}, 0},
  {"(ab)\\1*c", "", "ababXc", 0, "", {}, 0},
  {"(a)\\1", "i", "aA", 1, "aA", {"a"}, 0},
  {"(a*)\\1*b", "", "b", 1, "b", {""}, 0},
  {"((((((((((((((()))))))))))))))", "", "a", 0, "", {}, 102},
  {"(", "", "a", 0, "", {}, 103},
  {"a)", "", "a", 0, "", {}, 104},
  {"a\\", "", "a", 0, "", {}, 116},
  // modifiers
  {"(?i)abc", "", "xABC", 2, "ABC", {}, 0},
  {"(a(?i)b)c", "", "aBc", 1, "aBc", {"aB"}, 0},
  {"(a(?i)b)c", "", "aBC", 0, "", {}, 0},
  {"(?:a)", "", "a", 0, "", {}, 127},
  {"(?i", "", "a", 0, "", {}, 127},
  {"(?#note)ab", "", "ab", 1, "ab", {}, 0},
  {"(?#note", "", "ab", 0, "", {}, 125},
  {"[a-c]+", "i", "xBCa", 2, "BCa", {}, 0},
  {"[^a-c]", "i", "BCaz", 4, "z", {}, 0},
  {"a b # note\n c", "x", "abc", 1, "abc", {}, 0},
  {"(?x) a | b ", "", "b", 1, "b", {}, 0},
  // anchors and separators
  {"^b", "", "ab", 0, "", {}, 0},
  {"^b", "m", "a\r\nb", 4, "b", {}, 0},
  {"a$", "m", "a\r\nb", 1, "a", {}, 0},
  {"\\Ab", "m", "a\nb", 0, "", {}, 0},
  {"a\\Z", "m", "a\nb", 0, "", {}, 0},
  {".", "-s", "\r\na", 3, "a", {}, 0},
  {".*", "-s", "ab\rc", 1, "ab", {}, 0},
  {".*", "", "ab\rc", 1, "ab\rc", {}, 0},
  // the subject "ab" stands for "ab\0c" (see RunTable): the search ends at the NUL
  {"c", "", "ab", 0, "", {}, 0},
  // Cyrillic ranges (UTF-16 engine)
  {"[\xD0\xB0-\xD1\x8F]+", "", "x\xD1\x91\xD0\xB6", 2, "\xD1\x91\xD0\xB6", {}, 0, kOnlyW},
  {"[\xD0\xB0-\xD1\x8F]+", "-r", "x\xD1\x91\xD0\xB6", 3, "\xD0\xB6", {}, 0, kOnlyW},
  {"[\xD0\xB0-\xD0\xAF]+", "", "\xD0\x81\xD1\x91", 1, "\xD0\x81\xD1\x91", {}, 0, kOnlyW},
  // case-insensitive wide letters
  {"\xC3\xA4pfel", "i", "\xC3\x84PFEL", 1, "\xC3\x84PFEL", {}, 0, kOnlyW},
};
// clang-format on

template <class E>
typename E::TString Conv(const std::string& s) {
  // The choice has to be made at compile time: the branch not taken would return a string type
  // that does not convert to TString.
  if constexpr (sizeof(typename E::TChar) == 2) return W16(s);
  else return s;
}

// Counterpart of Conv for results, so that both engines are compared with the same UTF-8 literals.
template <class E>
std::string Back(const typename E::TString& s) {
  if constexpr (sizeof(typename E::TChar) == 2) return U8(s);
  else return s;
}

// Runs each row except those marked with the given width. The trace names pattern, modifiers and
// subject, since the line of a failed check is the same for all rows.
template <class E>
void RunTable(Width skip) {
  for (const Case& c : kCases) {
    if (c.width == skip) continue;
    SCOPED_TRACE(std::string("pattern '") + c.pattern + "' mods '" + c.mods + "' subject '" + c.subject + "'");
    // A new engine for each row keeps modifiers and recorded errors from carrying over.
    E e;
    // Parsing starts from the engine's defaults, so "-g" turns off one modifier and leaves the
    // others as they were.
    uint32_t mods = e.Modifiers;
    ASSERT_TRUE(E::ParseModifiers(Conv<E>(c.mods), mods));
    e.Modifiers = mods;
    e.SetExpression(Conv<E>(c.pattern));
    std::string subject = c.subject;
    // A row's subject is a C string and would end at the NUL, so this one is rebuilt with an
    // explicit length of 4: a, b, NUL, c.
    if (std::string(c.pattern) == "c" && subject == "ab") subject = std::string("ab\0c", 4);
    const bool found = e.Exec(Conv<E>(subject));
    EXPECT_EQ(found, c.pos > 0);
    if (found) {
      EXPECT_EQ(e.MatchPos(0), c.pos);
      EXPECT_EQ(Back<E>(e.Match(0)), c.match);
      // Index 0 is the whole match, so entry g of the list belongs to group g + 1.
      for (size_t g = 0; g < c.groups.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g + 1));
        if (std::string(c.groups[g]) == kUnset) {
          EXPECT_EQ(e.MatchPos(int(g + 1)), -1);
        } else {
          EXPECT_EQ(Back<E>(e.Match(int(g + 1))), c.groups[g]);
          // A group that matched empty text still has a real position, unlike an unset one with
          // -1.
          EXPECT_GE(e.MatchPos(int(g + 1)), 1);
        }
      }
    } else {
      EXPECT_EQ(e.MatchPos(0), -1);
    }
    // Checked after the search and for matching rows too, because some patterns record an error
    // and yet find something.
    EXPECT_EQ(e.IsValid, c.error == 0);
    EXPECT_EQ(e.LastErrorCode, c.error);
    if (c.error) {
      EXPECT_EQ(e.LastErrorText, e.ErrorMsg(c.error));
    }
  }
}

// The argument is the width to leave out: the byte engine skips the rows meant for the wide one.
TEST(ZelRegExpr, TableByteEngine) { RunTable<TRegExprA>(kOnlyW); }
TEST(ZelRegExpr, TableWideEngine) { RunTable<TRegExprW>(kOnlyA); }

// Collects position and length of successive matches, starting with Exec and going on with
// ExecNext. The cap of 100 ends the walk if an engine fails to move on after an empty match; the
// comparison with the expected list then fails instead of hanging.
template <class E>
std::vector<std::pair<int, int>> AllMatches(E& e, const std::string& subject) {
  std::vector<std::pair<int, int>> out;
  bool f = e.Exec(Conv<E>(subject));
  while (f && out.size() < 100) {
    out.emplace_back(e.MatchPos(0), e.MatchLen(0));
    f = e.ExecNext();
  }
  return out;
}

template <class E>
void CheckWalks() {
  {
    E e;
    e.SetExpression(Conv<E>("x*"));
    // An empty match has to advance the search by one character. "abc" gives four matches, the
    // last one behind the final character.
    std::vector<std::pair<int, int>> want{{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    EXPECT_EQ(AllMatches(e, "abc"), want);
  }
  {
    E e;
    e.SetExpression(Conv<E>("^b"));
    // Without modifier 5 the "^" holds at the subject's start only: neither the line break nor the
    // point where ExecNext resumes counts as a start.
    EXPECT_TRUE(AllMatches(e, "ab\nb").empty());
  }
  {
    E e;
    e.SetExpression(Conv<E>("$"));
    e.SetModifier(5, true);
    // The pair \r\n is one separator: "$" matches before it at 2 and at the end at 5, but not
    // between its two characters at 3.
    std::vector<std::pair<int, int>> want{{2, 0}, {5, 0}};
    EXPECT_EQ(AllMatches(e, "a\r\nb"), want);
  }
  {
    E e;
    e.SetExpression(Conv<E>("^"));
    e.SetModifier(5, true);
    // After the pair a line starts at 4, and the single \n that follows starts another at 5.
    // Position 3, inside the pair, is no line start.
    std::vector<std::pair<int, int>> want{{1, 0}, {4, 0}, {5, 0}};
    EXPECT_EQ(AllMatches(e, "a\r\n\nb"), want);
  }
  {
    E e;
    e.SetExpression(Conv<E>("a"));
    // ExecNext needs an earlier Exec to continue from; without one it returns false and records
    // 1007.
    EXPECT_FALSE(e.ExecNext());
    EXPECT_EQ(e.LastErrorCode, 1007);
  }
}

TEST(ZelRegExpr, ExecNextWalks) {
  CheckWalks<TRegExprA>();
  CheckWalks<TRegExprW>();
}

// Expands templates against the groups of the last match, here $1 = "a", $2 = "b" and $& = "ab".
template <class E>
void CheckSubstitute() {
  E e;
  e.SetExpression(Conv<E>("(a)(b)"));
  ASSERT_TRUE(e.Exec(Conv<E>("ab")));
  // An escaped dollar and a lone dollar at the end both come out as a plain "$".
  EXPECT_EQ(Back<E>(e.Substitute(Conv<E>("$1-${2}-$&-\\$-$"))), "a-b-ab-$-$");
  // The digits are read together as group 15, which does not exist and gives empty text; it is not
  // group 1 followed by "5".
  EXPECT_EQ(Back<E>(e.Substitute(Conv<E>("$15"))), "");
  // Braces without a group number inside, or without a closing brace as in the next check, are
  // copied unchanged.
  EXPECT_EQ(Back<E>(e.Substitute(Conv<E>("${x}"))), "${x}");
  EXPECT_EQ(Back<E>(e.Substitute(Conv<E>("${12"))), "${12");
  EXPECT_EQ(Back<E>(e.Substitute(Conv<E>("${&}$0x\\"))), "ababx\\");
  EXPECT_EQ(Back<E>(e.Substitute(Conv<E>(""))), "");
  E none;
  none.SetExpression(Conv<E>("a"));
  // Substitute depends on a search: with an expression set but no Exec the result is empty and
  // 1005 is recorded.
  EXPECT_EQ(Back<E>(none.Substitute(Conv<E>("$0"))), "");
  EXPECT_EQ(none.LastErrorCode, 1005);
}

TEST(ZelRegExpr, Substitute) {
  CheckSubstitute<TRegExprA>();
  CheckSubstitute<TRegExprW>();
}

// Uses a separate engine for most topics, so that an error recorded by one check cannot satisfy
// the next.
template <class E>
void CheckErrorsAndSettings() {
  E e;
  EXPECT_TRUE(e.IsValid);
  EXPECT_FALSE(e.Exec(Conv<E>("abc")));  // no pattern
  EXPECT_EQ(e.LastErrorCode, 1003);
  // Codes without a text of their own, such as 1003, fall back to this message.
  EXPECT_EQ(e.LastErrorText, "Unknown Error");
  E m;
  // Index 7 is outside the accepted range and is reported as an error rather than ignored.
  m.SetModifier(7, true);
  EXPECT_EQ(m.LastErrorCode, 1013);
  E p;
  // A paired separator needs two different characters; an empty string, as used for q below,
  // switches the pair off.
  p.SetLinePairedSeparator(Conv<E>("aa"));
  EXPECT_EQ(p.LastErrorCode, 128);
  E q;
  q.SetLinePairedSeparator(Conv<E>(""));
  q.SetModifier(5, true);
  q.LineSeparators.clear();
  q.SetExpression(Conv<E>("^b"));
  EXPECT_FALSE(q.Exec(Conv<E>("a\nb")));  // no separators at all: plain anchors
  EXPECT_TRUE(q.IsValid);
  // Errors come in German with Language 1.
  E g;
  g.Language = 1;
  EXPECT_EQ(g.ErrorMsg(109), "Invalide Menge []");
  EXPECT_EQ(g.ErrorMsg(112), "HEX Code nach \\x zu gro\xC3\x9F");
  EXPECT_EQ(g.ErrorMsg(124), "Min-Quantor gr\xC3\xB6\xC3\x9F" "er als Max-Quantor");
  EXPECT_EQ(g.ErrorMsg(-5), "Unbekannter Fehler");
  g.Language = 0;
  EXPECT_EQ(g.ErrorMsg(115), "Meta Character ?+*{ without reference");
  EXPECT_EQ(g.ErrorMsg(128), "LinePairedSeparator must countain two different chars or no chars at all");
  EXPECT_EQ(g.ErrorMsg(127), "Urecognized Modifier");
  EXPECT_EQ(g.ErrorMsg(1001), "Unknown Error");
  // A compile error position counts consumed pattern characters.
  E pos;
  pos.SetExpression(Conv<E>("ab[z-a]"));
  EXPECT_FALSE(pos.Compile());
  EXPECT_GT(pos.LastErrorPos, 2);
  EXPECT_EQ(pos.CompilerErrorPos(), 0);
  // Changed line separators take effect at the next run.
  E sep;
  sep.SetModifier(5, true);
  sep.SetExpression(Conv<E>("$"));
  // The literal is split because "\x01b" would be read as one hex escape. \x01 is no separator
  // yet, so "$" matches at the end, position 4.
  ASSERT_TRUE(sep.Exec(Conv<E>("a\x01" "b")));
  EXPECT_EQ(sep.MatchPos(0), 4);
  // The expression is not set again: the same engine now has to see a line end in front of \x01,
  // at position 2.
  sep.LineSeparators = Conv<E>("\x01");
  ASSERT_TRUE(sep.Exec(Conv<E>("a\x01" "b")));
  EXPECT_EQ(sep.MatchPos(0), 2);
  // A changed modifier recompiles at the next run.
  E r;
  r.SetExpression(Conv<E>("abc"));
  EXPECT_FALSE(r.Exec(Conv<E>("ABC")));
  r.SetModifier(1, true);
  EXPECT_TRUE(r.Exec(Conv<E>("ABC")));
}

TEST(ZelRegExpr, ErrorsAndSettings) {
  CheckErrorsAndSettings<TRegExprA>();
  CheckErrorsAndSettings<TRegExprW>();
}

template <class E>
void CheckHugePatterns() {
  // a long alternation compiles in linear time
  std::string alt = "x0";
  // Only the position is asserted below, because the shorter alternative "x2" comes before
  // "x29999" in the list and already matches there.
  for (int i = 1; i < 30000; ++i) alt += "|x" + std::to_string(i);
  E e;
  e.SetExpression(Conv<E>(alt));
  ASSERT_TRUE(e.Exec(Conv<E>("ab x29999")));
  EXPECT_EQ(e.MatchPos(0), 4);
  // a program beyond its size limit is refused
  std::string big;
  // Each engine gets its own way over the limit: a hundred classes with a huge range for the wide
  // one, 5.2 million literal characters for the byte one.
  if constexpr (sizeof(typename E::TChar) == 2)
    for (int i = 0; i < 100; ++i) big += "[\\x{1}-\\x{ffff}]";
  else
    for (int i = 0; i < 200000; ++i) big += "abcdefghijklmnopqrstuvwxyz";
  E f;
  f.SetExpression(Conv<E>(big));
  EXPECT_FALSE(f.Compile());
  EXPECT_EQ(f.LastErrorCode, 101);
  EXPECT_EQ(f.LastErrorText, "Regular Expression Too Big");
}

TEST(ZelRegExpr, HugePatterns) {
  CheckHugePatterns<TRegExprA>();
  CheckHugePatterns<TRegExprW>();
}

// Pins the defaults: modifiers 2, 3 and 4 are on, while 1, 5 and 6 are off.
TEST(ZelRegExpr, ByteEngineModifierQuery) {
  TRegExprA e;
  EXPECT_FALSE(e.GetModifier(1));
  EXPECT_TRUE(e.GetModifier(2));
  EXPECT_TRUE(e.GetModifier(3));
  EXPECT_TRUE(e.GetModifier(4));
  EXPECT_FALSE(e.GetModifier(5));
  EXPECT_FALSE(e.GetModifier(6));
  // Index 0 also returns false, so the recorded error is what tells a bad index from a modifier
  // that is off.
  EXPECT_FALSE(e.GetModifier(0));
  EXPECT_EQ(e.LastErrorCode, 1013);
}

// Counted loops may nest ten deep. Each round wraps the pattern in one more group with {1,2}; the
// eleventh makes Exec fail with 1014.
template <class E>
void CheckNestedLoops() {
  std::string p = "a";
  for (int i = 0; i < 11; ++i) p = "(" + p + "){1,2}";
  E e;
  e.SetExpression(Conv<E>(p));
  EXPECT_FALSE(e.Exec(Conv<E>("aaaa")));
  EXPECT_EQ(e.LastErrorCode, 1014);
  std::string ok = "a";
  for (int i = 0; i < 10; ++i) ok = "(" + ok + "){1,2}";
  E f;
  f.SetExpression(Conv<E>(ok));
  EXPECT_TRUE(f.Exec(Conv<E>("aaaa")));
  EXPECT_TRUE(f.IsValid);
}

TEST(ZelRegExpr, NestedCountedLoops) {
  CheckNestedLoops<TRegExprA>();
  CheckNestedLoops<TRegExprW>();
}

// Checks when a search is cut short, by way of StepsTaken. Patterns with (a|a)* offer two equal
// choices for each "a", so the number of paths doubles with each character unless something prunes
// them.
template <class E>
void CheckBudget() {
  {
    // The required literal rules this out at once.
    E e;
    e.SetExpression(Conv<E>("(a|a)*b"));
    EXPECT_FALSE(e.Exec(Conv<E>(std::string(40, 'a'))));
    EXPECT_EQ(e.StepsTaken(), 0);
    EXPECT_TRUE(e.IsValid);
  }
  {
    // A back-reference takes away the shortcuts: the search runs out of budget.
    E e;
    e.SetExpression(Conv<E>("(a|a)*\\1b"));
    EXPECT_FALSE(e.Exec(Conv<E>(std::string(40, 'a') + "cb")));
    // the default budget: 10,000,000 steps plus 100 per character
    EXPECT_LE(e.StepsTaken(), 10000000 + 100 * 42 + 1);
    EXPECT_TRUE(e.BudgetExceeded());
    EXPECT_EQ(e.LastErrorCode, REERR_BUDGET);
    EXPECT_FALSE(e.IsValid);
    // A search that was stopped leaves no match behind, so callers need BudgetExceeded to tell it
    // from a plain miss.
    EXPECT_EQ(e.MatchPos(0), -1);
  }
  {
    // Inside a counted loop below its minimum nothing is remembered: the search
    // runs into the budget that the caller set.
    E e;
    e.StepBudget = 50000;
    e.SetExpression(Conv<E>("((a|a)*c){2}b"));
    EXPECT_FALSE(e.Exec(Conv<E>(std::string(40, 'a') + "cb")));
    EXPECT_TRUE(e.BudgetExceeded());
    EXPECT_LE(e.StepsTaken(), 50001);
  }
  {
    // Memo of failed states: the exponential pattern on a subject with a match far
    // away stays fast and finds it.
    E e;
    e.SetExpression(Conv<E>("(a|a)*b"));
    ASSERT_TRUE(e.Exec(Conv<E>(std::string(40, 'a') + "cb")));
    // The "c" blocks each start among the 40 letters before it, so the match is the bare "b" at 42
    // with the loop taken zero times.
    EXPECT_EQ(e.MatchPos(0), 42);
    EXPECT_LT(e.StepsTaken(), 200000);
  }
  {
    // Deep nesting over a long subject needs no deep native stack.
    E e;
    e.SetExpression(Conv<E>("(ab|cd)*x"));
    std::string s;
    // The loop makes 200,000 passes and has to cover the whole subject of 400,001 characters.
    for (int i = 0; i < 200000; ++i) s += "ab";
    s += "x";
    ASSERT_TRUE(e.Exec(Conv<E>(s)));
    EXPECT_EQ(e.MatchLen(0), int(s.size()));
  }
}

TEST(ZelRegExpr, StepBudgetAndMemo) {
  CheckBudget<TRegExprA>();
  CheckBudget<TRegExprW>();
}

// Loops over groups on a 4 MB subject: a match at the very end is found, both
// after one pass that runs through the whole subject and after a filler on which
// an attempt at every second position runs up to a dead end.
template <class E>
void CheckGroupLoopsOnLongSubject() {
  // Four megabytes hold 1,048,576 copies of "abcd", so the loop makes about two million passes in
  // a single match.
  const size_t kBytes = size_t(4) << 20;
  std::string whole;
  whole.reserve(kBytes + 8);
  while (whole.size() < kBytes) whole += "abcd";
  whole += "x";
  std::string filler = "x";
  filler.reserve(kBytes + 8);
  while (filler.size() < kBytes) filler += "abcdab";
  // The "y" is the dead end: passes through the filler stop there without an "x". After it "abcdx"
  // is the one place where the patterns match, five characters from the end.
  filler += "yabcdx";
  // Converted once, outside the loop, because the three patterns share these large subjects.
  const auto wideWhole = Conv<E>(whole);
  const auto wideFiller = Conv<E>(filler);
  // The same language in greedy, lazy and counted form; the last needs two passes, which "abcd" in
  // front of the final "x" just provides.
  for (const char* pattern : {"(ab|cd)+x", "(ab|cd)+?x", "(ab|cd){2,}x"}) {
    SCOPED_TRACE(pattern);
    E e;
    e.SetExpression(Conv<E>(pattern));
    ASSERT_TRUE(e.Exec(wideWhole));
    EXPECT_EQ(e.MatchPos(0), 1);
    EXPECT_EQ(e.MatchLen(0), int(whole.size()));
    // The final "x" is the last character, so the "cd" before it starts two positions earlier.
    EXPECT_EQ(e.MatchPos(1), int(whole.size()) - 2);  // the last pass: "cd"
    EXPECT_FALSE(e.BudgetExceeded());
    ASSERT_TRUE(e.Exec(wideFiller));
    EXPECT_EQ(e.MatchPos(0), int(filler.size()) - 4);
    EXPECT_EQ(e.MatchLen(0), 5);
    EXPECT_FALSE(e.BudgetExceeded());
    EXPECT_FALSE(e.ExecNext());
    EXPECT_FALSE(e.BudgetExceeded());
  }
}

// The subject ends at its first NUL wherever that lies, and the text after it is
// never searched.
template <class E>
void CheckSubjectEndsAtNul() {
  // k is the index of the NUL, and 0 stands for an empty subject. With k = 3 the "$" must match at
  // 4, although eight more characters follow.
  for (size_t k = 0; k < 11; ++k) {
    SCOPED_TRACE(k);
    const std::string s = std::string(k, 'a') + std::string(1, '\0') + "bbbbbbbb";
    const auto subject = Conv<E>(s);
    E e;
    e.SetExpression(Conv<E>("$"));
    ASSERT_TRUE(e.Exec(subject));
    EXPECT_EQ(e.MatchPos(0), int(k) + 1);
    E b;
    b.SetExpression(Conv<E>("b"));
    EXPECT_FALSE(b.Exec(subject));
  }
}

TEST(ZelRegExpr, SubjectEndsAtFirstNul) {
  CheckSubjectEndsAtNul<TRegExprA>();
  CheckSubjectEndsAtNul<TRegExprW>();
}

// The wide engine reads its word characters while it runs: a change after a search
// takes effect at the next one, also where alternatives are skipped by their first
// characters. (The byte engine builds \w into the compiled program.)
TEST(ZelRegExpr, WideWordCharsChangeAfterCompile) {
  TRegExprW e;
  e.SetExpression(u"(\\w|#)+");
  const std::u16string subject = u"-b-c";
  ASSERT_TRUE(e.Exec(subject));
  EXPECT_EQ(e.MatchPos(0), 2);
  EXPECT_EQ(e.MatchLen(0), 1);
  // No SetExpression follows. With "-" as a word character the match grows from "b" at 2 to all
  // four characters.
  e.WordChars += u"-";
  ASSERT_TRUE(e.Exec(subject));
  EXPECT_EQ(e.MatchPos(0), 1);
  EXPECT_EQ(e.MatchLen(0), 4);
}

TEST(ZelRegExpr, GroupLoopsFindMatchAtEndOfLongSubject) {
  CheckGroupLoopsOnLongSubject<TRegExprA>();
  CheckGroupLoopsOnLongSubject<TRegExprW>();
}

// With KeepCharsWhole "." takes a complete UTF-8 sequence, so the walk gives pieces of two, one
// and four bytes and never part of a character.
TEST(ZelRegExpr, KeepCharsWholeByteEngine) {
  TRegExprA e;
  e.KeepCharsWhole = true;
  e.SetExpression(".");
  const std::string s = "\xC3\xA4" "b\xF0\x9F\x98\x80";
  std::vector<std::string> got;
  bool f = e.Exec(s);
  while (f) {
    got.push_back(e.Match(0));
    f = e.ExecNext();
  }
  EXPECT_EQ(got, (std::vector<std::string>{"\xC3\xA4", "b", "\xF0\x9F\x98\x80"}));
  // invalid bytes stay single characters
  TRegExprA g;
  g.KeepCharsWhole = true;
  g.SetExpression(".{2}$");
  ASSERT_TRUE(g.Exec("a\xC3\xA4\xFF"));
  // The two-byte letter and the stray byte \xFF count as one character each, which makes three
  // bytes for ".{2}" and leaves out the "a".
  EXPECT_EQ(g.Match(0), "\xC3\xA4\xFF");
  // greedy repeat steps back over whole characters
  TRegExprA h;
  h.KeepCharsWhole = true;
  h.SetExpression("^(.*)(.)$");
  ASSERT_TRUE(h.Exec("ab\xE2\x82\xAC"));
  // The first group takes the whole subject and then has to give back one character; going back a
  // single byte would leave the last group with a fragment of the three-byte sign.
  EXPECT_EQ(h.Match(2), "\xE2\x82\xAC");
}

TEST(ZelRegExpr, KeepCharsWholeWideEngine) {
  TRegExprW e;
  e.KeepCharsWhole = true;
  e.SetExpression(u".$");
  ASSERT_TRUE(e.Exec(W16("a\xF0\x9F\x98\x80")));
  EXPECT_EQ(e.MatchPos(0), 2);
  // In UTF-16 the character is a surrogate pair, so one "." covers two units and the match starts
  // at the first of them.
  EXPECT_EQ(e.MatchLen(0), 2);
}

}  // namespace
