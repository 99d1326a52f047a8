// Tests of character classes and letter transforms.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ZelBasic.h"

using namespace std::string_literals;

TEST(ZelBasicLetters, Classes) {
  struct Case {
    const char* ch;
    bool letter, vowel, consonant;
  };
  // The three answers are separate questions: a letter may be neither vowel nor consonant, as é
  // and ь show, while no row has a vowel or consonant that is not a letter.
  const Case cases[] = {
      {"a", true, true, false},
      {"B", true, false, true},
      {"y", true, false, true},
      {"5", false, false, false},
      {" ", false, false, false},
      {"\xE4\xB8\xAD", false, false, false},  // CJK: no case
      {"\xC3\xA9", true, false, false},       // é: a letter, but not listed
      {"\xC3\xA4", true, true, false},        // ä -> Ä
      {"\xC3\x9F", true, false, true},        // ß
      {"\xD1\x83", true, true, false},        // Cyrillic у -> У
      {"\xD1\x8C", true, false, false},       // Cyrillic ь
      {"\xD1\x8F", true, false, true},        // Cyrillic я: consonant only
      {"\xCE\xB1", true, true, false},        // Greek alpha
      {"\xCF\x88", true, false, true},        // Greek psi
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLetter(c.ch), c.letter) << c.ch;
    EXPECT_EQ(IsVowel(c.ch), c.vowel) << c.ch;
    EXPECT_EQ(IsConsonant(c.ch), c.consonant) << c.ch;
  }
}

TEST(ZelBasicLetters, FoldAccents) {
  struct Case {
    std::string text, folded;
  };
  // Some literals are cut in two before b or d because a \x escape takes in the hex digits that
  // follow it, so \xB8b would be read as one escape. The fields are std::string so that the row
  // with a NUL keeps its full length on the way in.
  const Case cases[] = {
      {"\xC3\x86r\xC3\xB8sk\xC3\xB8" "bing", "Aroskobing"},  // Ærøskøbing
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Lodz"},                // Łódź
      {"\xE9", "e"},                                           // stray byte E9
      {"\xC5\x92\xC5\x93\xC3\x90\xC3\xB0", "OoEe"},            // Œœ Ðð
      {"\xC4\xB1", "\xC4\xB1"},                                // dotless ı stays
      {"\xC8\x98\xC8\x9B\xC7\xBA\xC6\xAF", "StAU"},            // Ș ț Ǻ Ư
      {"i\xC3\xAF", "ii"},
      {"ab\0\xC3\xA9"s, "ab"},                                 // NUL ends the walk
      {"\xE2\x82\xAC\xC3\x9F", "\xE2\x82\xAC\xC3\x9F"},        // others kept
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldAccents(c.text), c.folded) << c.text;
}

TEST(ZelBasicLetters, FoldTableMatchesTheGroups) {
  // Every character of every group folds to the group's letter, looked up in
  // capital-then-small order; the text of all groups folds letter by letter.
  const std::string caps = "ÀÁÂÃÄÅÆǺĀĂĄ";
  // Each of these characters takes two bytes and folds to one plain letter, so eleven characters
  // give eleven bytes. Æ becomes a single A, not AE.
  EXPECT_EQ(FoldAccents(caps), std::string(11, 'A'));
  EXPECT_EQ(FoldAccents("ũūŭůűųưùúûü"), std::string(11, 'u'));
  EXPECT_EQ(FoldAccents("ŶŸÝŷÿýŹŻŽźżž"), "YYYyyyZZZzzz");
  // Ð belongs to the E group here, not to a D.
  EXPECT_EQ(FoldAccents("ÈÉÊËȨÐĒĔĖĘĚ"), std::string(11, 'E'));
}

TEST(ZelBasicLetters, Umlauts) {
  struct Case {
    const char* text;
    bool byContext;
    const char* expected;
  };
  // With byContext a capital umlaut gets a small e when a small letter follows and a capital E
  // otherwise; without it the E is capital whatever follows.
  const Case cases[] = {
      {"\xC3\x84pfel", true, "Aepfel"},   {"\xC3\x96l", true, "Oel"},
      {"\xC3\x9C" "BER", true, "UEBER"},  {"\xC3\x84pfel", false, "AEpfel"},
      {"\xC3\x96l", false, "OEl"},        {"\xC3\x9C" "BER", false, "UEBER"},
      {"Stra\xC3\x9F" "e", true, "Strasse"}, {"M\xC3\xBC" "he", false, "Muehe"},
      {"\xC3\x84\xC3\x96", true, "AEOE"},    // the second umlaut is upper case
      {"\xC3\x84\xC3\xB6", true, "Aeoe"},    // ö became oe first
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceUmlauts(c.text, c.byContext), c.expected) << c.text;
  // At the end of the text, or before a digit as in the next check, no small letter follows, so
  // the E is capital.
  EXPECT_EQ(ReplaceCapitalUmlauts("x\xC3\x84"), "xAE");
  EXPECT_EQ(ReplaceCapitalUmlauts("\xC3\x84" "1"), "AE1");
  EXPECT_EQ(ReplaceCapitalUmlauts("\xC3\x9C" "bel"), "Uebel");
  // The first Ä stands before another capital and becomes AE; the second stands before a small a
  // and becomes Ae.
  EXPECT_EQ(ReplaceCapitalUmlauts("\xC3\x84\xC3\x84" "a"), "AEAea");
}

TEST(ZelBasicLetters, CapitalizeAndRandomCase) {
  EXPECT_EQ(CapitalizeWords("hELLO wORLD-foo"), "Hello World-Foo");
  // A digit does not use up the start of a word, so the d after it is still raised.
  EXPECT_EQ(CapitalizeWords("3d"), "3D");
  EXPECT_EQ(CapitalizeWords("mIsTeR"), "Mister");
  EXPECT_EQ(CapitalizeWords("\xC3\xA9T\xC3\x89"), "\xC3\x89t\xC3\xA9");
  EXPECT_EQ(CapitalizeWords("ab\0cd"s), "Ab");

  // Seeding again with the same number repeats the random sequence, so both runs must match. It
  // also makes the checks for mixed case below repeatable, since an arbitrary seed could, however
  // rarely, give one case throughout.
  RandomSeed(1);
  const std::string a = RandomizeCase("abcdefghijklmnopqrstuvwxyz");
  RandomSeed(1);
  EXPECT_EQ(RandomizeCase("abcdefghijklmnopqrstuvwxyz"), a);
  EXPECT_EQ(UTF8LowerCase(a), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_NE(a, UTF8LowerCase(a));
  EXPECT_NE(a, UTF8UpperCase(a));
  EXPECT_EQ(RandomizeCase("12\0ab"s), "12");
}

TEST(ZelBasicLetters, WordFormsAndCharacterSets) {
  struct Case {
    const char *a, *b, *joined;
  };
  // The shared beginning is written once and the differing ends go in brackets; with no shared
  // beginning the two words are joined by a slash. Case counts, so week and Woche share nothing.
  // The comparison goes by character, so é and e differ as a whole and no byte of é is split off.
  const Case cases[] = {
      {"day", "days", "day(s)"},         {"minuto", "minuti", "minut(o/i)"},
      {"week", "Woche", "week/Woche"},   {"", "days", "days"},
      {"x", "", "x"},                    {"Stunde", "Stunden", "Stunde(n)"},
      {"same", "same", "same"},          {"caf\xC3\xA9", "cafe", "caf(\xC3\xA9/e)"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinWordForms(c.a, c.b), c.joined) << c.a;

  // The first d is appended and then counts as present, so the second d adds nothing.
  EXPECT_EQ(AppendMissingChars("abc", "cdd"), "abcd");
  EXPECT_EQ(AppendMissingChars("", "\xC3\xA9\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(RemoveCharsInSet("hello", "l"), "heo");
  EXPECT_EQ(RemoveCharsInSet("\xC3\xA9x", "\xC3\xA9"), "x");
  // The first argument is the permitted set and the second the text under test, so an empty text
  // passes.
  EXPECT_TRUE(ContainsOnlyCharsOf("abc", "cab"));
  EXPECT_FALSE(ContainsOnlyCharsOf("abc", "abx"));
  EXPECT_TRUE(ContainsOnlyCharsOf("abc", ""));
  EXPECT_TRUE(ContainsOnlyCharsOf("a", "a\0x"s));  // the walk ends at NUL

  EXPECT_EQ(SplitIntoCharacters("e\xCC\x81x"), (TStrArray{"e\xCC\x81", "x"}));
  // A combining mark joins the character before it; with nothing before it, it stands as an item
  // of its own.
  EXPECT_EQ(SplitIntoCharacters("\xCC\x81x"), (TStrArray{"\xCC\x81", "x"}));
  EXPECT_TRUE(SplitIntoCharacters("").empty());
}

TEST(ZelBasicLetters, RandomBytesNeverCrash) {
  std::mt19937 rng(3);
  for (int i = 0; i < 3000; ++i) {
    std::string s(rng() % 40, '\0');
    for (auto& c : s) c = static_cast<char>(rng() % 256);
    if (rng() % 4 == 0) s = "\xCC\x81" + s;  // a lone combining mark first
    (void)IsLetter(s);
    (void)IsVowel(s);
    (void)IsConsonant(s);
    const std::string f = FoldAccents(s);
    // The input may hold NUL bytes, but FoldAccents stops at the first one, so none can reach its
    // result.
    ASSERT_EQ(f.find('\0'), std::string::npos);
    (void)ReplaceUmlauts(s, true);
    (void)ReplaceUmlauts(s, false);
    (void)CapitalizeWords(s);
    (void)RandomizeCase(s);
    (void)JoinWordForms(s, s + "x");
    (void)JoinWordForms(s, "\x80");
    (void)AppendMissingChars(s, s);
    (void)RemoveCharsInSet(s, "a\xC3");
    (void)ContainsOnlyCharsOf(s, s);
    (void)SplitIntoCharacters(s);
  }
}
