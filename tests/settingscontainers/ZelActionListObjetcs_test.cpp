/*
 * Exercises an action list in both directions: text lines parsed into actions, and action texts
 * written back to lines. Each test fills a fresh model with the demo action types first, because
 * parsing, adding and writing all look up types there. Parsing replaces what the model held, so
 * one model can serve many texts in a row. The later tests cover size: a line with a million
 * tokens, and the limit on how many numbers all lists of a model may hold together, for parsed
 * text and for actions added singly.
 */
#include "settingscontainers/ZelActionListObjetcs.h"

#include <gtest/gtest.h>

#include <random>

#include "ActionListDemoModel.h"

namespace {

// One input line with the fields its single action must have. The three scope arrays and
// scopeTexts hold one entry for each scope part, so a two-part scope needs two entries in each,
// and a type without a scope leaves them empty.
struct TParseCase {
  const char* what;
  std::string line;
  bool unescape;
  int32_t type;  // -1: no action
  std::string p1, p2, scope, options;
  TIntArray2D scopeLists;
  TBooleanArray scopeAll, scopeSelected;
  TStrArray scopeTexts;
};

TEST(ActionListParse, TableOfLines) {
  // Numbers in the text count from 1 and the stored indexes from 0, so "1,3-4" becomes 0, 2, 3,
  // while -1 stays -1. In "cells 3" the lone number fills part 1 with index 2 and leaves part 2 as
  // all; in "cells :5" the empty part 1 is neither all nor selected. Two blanks in a row enclose
  // an empty token, which is why "plain  b" puts b in parameter 2. With unescaping on, a doubled
  // backslash before r becomes a single one, but before c it stays doubled.
  const std::vector<TParseCase> cases = {
      {"first choice left out", "choose X", false, demo::tChoose, "first", "X", "", "", {}, {}, {}, {}},
      {"choice value kept", "choose second", false, demo::tChoose, "second", "", "", "", {}, {}, {}, {}},
      {"two parts from one number", "cells 3 7 1.5", false, demo::tCells, "7", "1.5", "3", "",
       {{2}, {}}, {false, true}, {false, false}, {"3", ""}},
      {"two parts selected", "cells SELECTED", false, demo::tCells, "", "", "SELECTED", "",
       {{}, {}}, {false, false}, {true, true}, {"", ""}},
      {"two parts all", "cells ALL", false, demo::tCells, "", "", "ALL", "",
       {{}, {}}, {true, true}, {false, false}, {"", ""}},
      {"empty part 1", "cells :5", false, demo::tCells, "", "", ":5", "",
       {{}, {4}}, {false, false}, {false, false}, {"", "5"}},
      {"one part list", "replace 1,3-4 a b", false, demo::tReplace, "a", "b", "1,3-4", "",
       {{0, 2, 3}}, {false}, {false}, {"1,3-4"}},
      {"negative stays", "replace -1 a b -cr", false, demo::tReplace, "a", "b", "-1", "-cr",
       {{-1}}, {false}, {false}, {"-1"}},
      {"unescape CR", "replace ALL x\\ry", true, demo::tReplace, "x\ry", "", "ALL", "",
       {{}}, {true}, {false}, {""}},
      {"unescape literal", "replace ALL x\\\\ry", true, demo::tReplace, "x\\ry", "", "ALL", "",
       {{}}, {true}, {false}, {""}},
      {"backslashes kept", "replace ALL a\\b\\\\c", true, demo::tReplace, "a\\b\\\\c", "", "ALL", "",
       {{}}, {true}, {false}, {""}},
      {"no unescape when off", "replace ALL x\\ny", false, demo::tReplace, "x\\ny", "", "ALL", "",
       {{}}, {true}, {false}, {""}},
      {"comment from unknown word", "foo \"a b\" c", false, demo::tComment, "foo a b c", "", "", "",
       {}, {}, {}, {}},
      {"line of blanks", "   ", false, demo::tComment, "   ", "", "", "", {}, {}, {}, {}},
      {"surplus ignored", "plain a b -c extra", false, demo::tNoOpts, "a", "b", "", "-c", {}, {}, {}, {}},
      {"empty token by two blanks", "plain  b", false, demo::tNoOpts, "", "b", "", "", {}, {}, {}, {}},
  };
  TActionListObj m;
  demo::FillModel(m);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The checks down to the count are ASSERTs because Actions[0] is read next and must exist. The
    // count of 1 also shows that the action of the previous row is gone.
    ASSERT_TRUE(m.ParseText(c.line, c.unescape));
    ASSERT_EQ(m.ActionCount(), 1);
    const auto& a = m.Actions[0];
    EXPECT_EQ(a.TypeIndex, c.type);
    EXPECT_EQ(a.Param1, c.p1);
    EXPECT_EQ(a.Param2, c.p2);
    EXPECT_EQ(a.Scope, c.scope);
    EXPECT_EQ(a.Options, c.options);
    EXPECT_EQ(a.ScopeIndexLists, c.scopeLists);
    EXPECT_EQ(a.ScopeAll, c.scopeAll);
    EXPECT_EQ(a.ScopeSelected, c.scopeSelected);
    EXPECT_EQ(a.ScopeTexts, c.scopeTexts);
    // The expected type is used as an index here, so each row needs a valid type index.
    EXPECT_EQ(a.Group, m.Types[static_cast<size_t>(c.type)].Group);
  }
}

TEST(ActionListParse, TypedValuesOptionsAndLines) {
  TActionListObj m;
  demo::FillModel(m);
  // The blank line between the first two yields no action, hence three actions from four lines.
  EXPECT_TRUE(m.ParseText("cells 1 1a 3/4\r\n\r\nlist 2 5-3;1 t -xc\r\nreplace ALL a b -C", false));
  ASSERT_EQ(m.ActionCount(), 3);
  // "1a" is not a whole number, so the integer value is 0, whereas the fraction "3/4" is evaluated
  // to 0.75.
  EXPECT_EQ(m.Actions[0].Param1Int, 0);
  EXPECT_DOUBLE_EQ(m.Actions[0].Param2Float, 0.75);
  // A range written backwards is stored ascending: "5-3;1" gives 3, 4, 5, then 1, each less one.
  // The order of the list items themselves is kept.
  EXPECT_EQ(m.Actions[1].Param1IntList, (TIntArray{2, 3, 4, 0}));
  // Letter c is bit 0 and x is bit 5, so "-xc" gives 0x01 + 0x20 = 0x21 whatever the order of the
  // letters. Case matters: the capital in "-C" sets no bit.
  EXPECT_EQ(m.Actions[1].OptionBits, 0x21);
  EXPECT_EQ(m.Actions[2].OptionBits, 0);
  EXPECT_EQ(TActionListObj::OptionsTextToBits("-xc"), 0x21);
  // Text that gives no action returns false and still empties the list of the three actions parsed
  // above.
  EXPECT_FALSE(m.ParseText("", false));
  EXPECT_EQ(m.ActionCount(), 0);

  // Without a comment type, a line with an unknown first word has nothing to become, so the parse
  // ends with no action and returns false.
  TActionListObj noComment;
  demo::FillModel(noComment, false);
  EXPECT_FALSE(noComment.ParseText("foo bar\n  ", false));
}

TEST(ActionListModel, Queries) {
  TActionListObj m;
  demo::FillModel(m);
  // Type indexes just below and just above the valid range are refused with -1 and add nothing; a
  // successful add returns the position of the new action.
  EXPECT_EQ(m.AddAction(-1, "a", "", "", ""), -1);
  EXPECT_EQ(m.AddAction(m.TypeCount(), "a", "", "", ""), -1);
  EXPECT_EQ(m.ActionCount(), 0);
  EXPECT_EQ(m.AddAction(demo::tList, "1", "", "", ""), 0);
  // The name starts as "x" so that a call which left it untouched on a bad index would be noticed.
  std::string name = "x";
  m.GetActionName(0, name);
  EXPECT_EQ(name, "list");
  m.GetActionName(1, name);
  EXPECT_EQ(name, "");
  // Actions is open to direct writes, so a type index can be out of range without passing through
  // AddAction. The name lookup has to cope with that and give an empty name.
  m.Actions[0].TypeIndex = 99;
  m.GetActionName(0, name);
  EXPECT_EQ(name, "");
  EXPECT_EQ(m.TypeIndexByName("List"), -1);
  EXPECT_EQ(m.CommentTypeIndex(), demo::tComment);
  EXPECT_EQ(TActionListObj::OptionLetter(5), 'x');
  EXPECT_EQ(TActionListObj::OptionLetter(6), '\0');
  // 0x1FFF has bits 0 to 12 set, which makes 13 without any filter; each flag narrows the count
  // further.
  EXPECT_EQ(TActionListObj::CountOptionTypes(0x1FFF, false, false), 13);
  EXPECT_EQ(TActionListObj::CountOptionTypes(0x1FFF, true, false), 9);
  EXPECT_EQ(TActionListObj::CountOptionTypes(0x1FFF, true, true), 6);
  TActionListOptionTypeArr types;
  TActionListObj::GetOptionTypes(true, types);
  EXPECT_EQ(types.size(), 6u);
  // The array still holds 6 entries from the call before. Getting 10 and not 16 shows that it is
  // replaced, not appended to.
  TActionListObj::GetOptionTypes(false, types);
  EXPECT_EQ(types.size(), 10u);
  // Both outputs start at 7 to prove that a failed search resets them, to kind 0 and caption -1,
  // and does not leave old values behind.
  int32_t kind = 7, caption = 7;
  EXPECT_TRUE(m.FindChoice(demo::tChoose, "third", kind, caption));
  EXPECT_EQ(kind, 3);
  EXPECT_FALSE(m.FindChoice(demo::tChoose, "Third", kind, caption));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(caption, -1);
  EXPECT_EQ(m.ChoiceIndex(-3, "first"), -1);
  EXPECT_TRUE(m.ChoiceUsesParam2(demo::tChoose, "first"));    // kind 0, type has param 2
  EXPECT_FALSE(m.ChoiceUsesParam2(demo::tChoose, "second"));  // kind 1
  EXPECT_TRUE(m.ChoiceUsesParam2(demo::tChoose, "third"));
  EXPECT_FALSE(m.ChoiceUsesParam2(demo::tChoose, "none"));
  EXPECT_TRUE(m.ChoiceUsesOptions(demo::tChoose, "third"));
  EXPECT_FALSE(m.ChoiceUsesOptions(demo::tChoose, "first"));
}

TEST(ActionListTextForm, EmptyTokensAndFirstChoice) {
  TActionListObj m;
  demo::FillModel(m);
  // Parameter 1 may be empty: an empty token keeps parameter 2 in its place.
  EXPECT_EQ(ActionListLineFromTexts(m, demo::tList, "ALL", "", "t", ""), "list ALL \"\" t");
  // Without the flag parameter 2 moves up and reads back as parameter 1.
  const std::string line = ActionListLineFromTexts(m, demo::tNoOpts, "", "", "t", "");
  EXPECT_EQ(line, "plain t");
  ASSERT_TRUE(m.ParseText(line, true));
  EXPECT_EQ(m.Actions[0].Param1, "t");
  // The first choice is left out of the written line, since a word that matches no choice reads
  // back as parameter 2 of the first one.
  EXPECT_EQ(ActionListLineFromTexts(m, demo::tChoose, "", "first", "word", "-c"), "choose word -c");
  // A text with blanks is put in quotes, and each quote inside it is doubled.
  EXPECT_EQ(ActionListLineFromTexts(m, demo::tChoose, "", "third", "a \"q\"", ""),
            "choose third \"a \"\"q\"\"\"");
  // Letters are written in bit order. Bit 6 has no letter and is dropped, and if nothing remains
  // the result is empty, not a lone dash.
  EXPECT_EQ(ActionListOptionText(0x21 | 0x40), "-cx");
  EXPECT_EQ(ActionListOptionText(0x40), "");
}

// The writer turns a backslash in front of CR into "\\r", which reads back as
// the literal "\r": that one form cannot be stored. Lists rely on the escape.
TEST(ActionListTextForm, BackslashBeforeLineBreakIsTheKnownLimit) {
  TActionListObj m;
  demo::FillModel(m);
  const std::string value = "a\\\rb";
  const std::string line =
      ActionListLineFromTexts(m, demo::tReplace, "ALL", "p", EscapeLineBreaks(value), "");
  ASSERT_TRUE(m.ParseText(line, true));
  EXPECT_NE(m.Actions[0].Param2, value);
  // Four characters go in (a, backslash, CR, b) and four come back, but the CR has turned into the
  // letter r.
  EXPECT_EQ(m.Actions[0].Param2, "a\\rb");
}

TEST(ActionListTextForm, WriteAndReadBackRandomTexts) {
  TActionListObj m;
  demo::FillModel(m);
  // The fixed seed makes each run use the same texts. Plain remainders keep that true across
  // platforms, as the standard fixes the output of mt19937 but not that of the distributions.
  std::mt19937 rng(57);
  // The alphabet is made of characters that mean something in a line: blanks, quotes, backslashes,
  // line breaks, dashes and scope separators.
  const std::string alphabet = "ab \"\\rn\r\n-:,";
  auto randomText = [&](bool allowEmpty) {
    std::string s;
    do {
      s.clear();
      const int n = static_cast<int>(rng() % 12);
      for (int i = 0; i < n; ++i) {
        const char c = alphabet[rng() % alphabet.size()];
        // Skips a line break right after a backslash, the one form that cannot be stored. The text
        // may thus end up shorter than n.
        if ((c == '\r' || c == '\n') && !s.empty() && s.back() == '\\') continue;
        s += c;
      }
    } while (!allowEmpty && s.empty());
    return s;
  };
  for (int round = 0; round < 500; ++round) {
    // p2 is never empty because it serves as parameter 1 of the replace line, where an empty token
    // could be dropped and parameter 2 move up into its place.
    const std::string p1 = randomText(true), p2 = randomText(false);
    const std::string options = ActionListOptionText(static_cast<int32_t>(rng() % 8));
    // Line breaks must be escaped before the line is built, or a CR or LF inside a value would
    // split it into two lines. The parse below needs unescaping on to restore them.
    std::string text = ActionListLineFromTexts(m, demo::tList, "2", EscapeLineBreaks(p1),
                                               EscapeLineBreaks(p2), options) + "\r\n";
    text += ActionListLineFromTexts(m, demo::tReplace, "SELECTED", EscapeLineBreaks(p2),
                                    EscapeLineBreaks(p1), options) + "\r\n";
    SCOPED_TRACE(text);
    ASSERT_TRUE(m.ParseText(text, true));
    ASSERT_EQ(m.ActionCount(), 2);
    EXPECT_EQ(m.Actions[0].Param1, p1);
    EXPECT_EQ(m.Actions[0].Param2, p2);
    EXPECT_EQ(m.Actions[0].Options, options);
    EXPECT_EQ(m.Actions[1].Param1, p2);
    EXPECT_EQ(m.Actions[1].Scope, "SELECTED");
    if (!p1.empty()) {
      EXPECT_EQ(m.Actions[1].Param2, p1);
    }
  }
}

}  // namespace

namespace {

TEST(ActionListParse, LineOfAMillionTokens) {
  TActionListObj m;
  demo::FillModel(m);
  // With no quotes in it, the comment text must equal the input exactly, all 2,000,003 characters.
  std::string line = "foo";
  for (int i = 0; i < 1000000; ++i) line += " x";
  ASSERT_TRUE(m.ParseText(line, true));
  ASSERT_EQ(m.ActionCount(), 1);
  EXPECT_EQ(m.Actions[0].Param1, line);
  // substr(3) cuts off "foo" and leaves the million tokens as surplus after the options, which
  // must be ignored without disturbing "-c".
  ASSERT_TRUE(m.ParseText("replace ALL a b -c" + line.substr(3), true));
  EXPECT_EQ(m.Actions[0].Options, "-c");
}

}  // namespace

namespace {

// Counts the numbers really stored, in both parameter lists and every scope part, so the tests do
// not rely on the model's own accounting. A scope of ALL or SELECTED has empty lists and adds
// nothing.
int64_t IntsHeld(const TActionListObj& M) {
  int64_t n = 0;
  for (const auto& a : M.Actions) {
    n += int64_t(a.Param1IntList.size() + a.Param2IntList.size());
    for (const auto& l : a.ScopeIndexLists) n += int64_t(l.size());
  }
  return n;
}

// The number lists of one action list (scopes and number-list parameters of all its
// actions together) ask for at most ActionListMaxIntListValues numbers. A text that asks for
// more is refused as a whole: ParseText fails and holds no action, so no host ever runs a
// list with numbers silently left out. A text within the bound keeps every number.
TEST(ActionListParse, TextOverTheNumberBoundIsRefused) {
  const std::string half = std::to_string(ActionListMaxIntListValues / 2);
  const std::string halfPlus = std::to_string(ActionListMaxIntListValues / 2 + 1);
  struct TCase {
    const char* what;
    std::string text;
    bool accepted;
    int64_t numbers;  // held when accepted
  };
  std::string fourLines;
  for (int i = 0; i < 4; ++i) fourLines += "list 1-1000000,1000000-1 1-1000000;1000000-1\n";
  // The sums run over all lines: the third case asks for 500000 + 1 + 500001, two over the bound
  // of 1000000, though its first line alone would fit. In the last case 3 + 4 from the list line
  // and 3 + 1 from the cells line make 11.
  const std::vector<TCase> cases = {
      {"exactly the bound", "list 1-" + half + " 1-" + half + " t", true, ActionListMaxIntListValues},
      {"one number over, in one action", "list 1-" + half + " 1-" + halfPlus + " t", false, 0},
      {"over only with a later line", "replace 1-" + half + " a b\ncells 7:1-" + halfPlus + " 2 3", false, 0},
      {"short text of huge ranges", fourLines, false, 0},
      {"one range larger than the bound", "list 1-2000000 5", false, 0},
      {"ordinary lists", "list 2-4 5-3;1 t\ncells 1,3-4:7 2 0.5", true, 11},
  };
  TActionListObj m;
  demo::FillModel(m);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.text.size(), 1024u);
    // A list parsed before must not leak into the answer.
    ASSERT_TRUE(m.ParseText("replace 1 a b", false));
    EXPECT_EQ(m.ParseText(c.text, false), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(IntsHeld(m), c.numbers);
    } else {
      EXPECT_EQ(m.ActionCount(), 0);
      // The flag tells a refusal for size apart from a text that simply gave no action, since
      // ParseText returns false for both.
      EXPECT_TRUE(m.NumberBoundExceeded());
    }
  }
  // An accepted list after a refused one starts afresh.
  ASSERT_TRUE(m.ParseText("list 2-4 5-3;1 t", false));
  EXPECT_FALSE(m.NumberBoundExceeded());
  EXPECT_EQ(m.Actions[0].ScopeIndexLists[0], (TIntArray{1, 2, 3}));
  EXPECT_EQ(m.Actions[0].Param1IntList, (TIntArray{2, 3, 4, 0}));
}

// Actions added one by one share the bound of the list they join: the action that would
// take it over is refused (-1, nothing added), and those before it keep all their numbers.
TEST(ActionListParse, ActionOverTheNumberBoundIsNotAdded) {
  TActionListObj m;
  demo::FillModel(m);
  // Each call counts twice, for the scope and for the parameter: 600000, then 400000 more, which
  // fills the bound exactly. Even "1-1" then asks for two numbers too many.
  EXPECT_EQ(m.AddAction(demo::tList, "1-300000", "", "1-300000", ""), 0);
  EXPECT_EQ(m.AddAction(demo::tList, "1-200000", "", "1-200000", ""), 1);
  EXPECT_EQ(m.AddAction(demo::tList, "1-1", "", "1-1", ""), -1);
  EXPECT_TRUE(m.NumberBoundExceeded());
  ASSERT_EQ(m.ActionCount(), 2);
  EXPECT_EQ(IntsHeld(m), ActionListMaxIntListValues);
  EXPECT_EQ(m.Actions[1].ScopeIndexLists[0].size(), 200000u);
  // Room made by removing an action is room again.
  m.Actions.pop_back();
  // pop_back goes straight to the array, so the room left must follow from what Actions holds now:
  // 600000 plus 200001 fits. The successful add also clears the flag set by the refused one.
  EXPECT_EQ(m.AddAction(demo::tList, "5", "", "1-200000", ""), 1);
  EXPECT_FALSE(m.NumberBoundExceeded());
}

}  // namespace
