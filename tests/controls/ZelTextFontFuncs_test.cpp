/*
 * Checks the text shortening, wrapping and font choosing functions against exact results. The text
 * functions take the width measurer as a parameter, so the tests pass one with fixed numbers and
 * need no real font there. The font tests further down ask Qt about real fonts, so they compare
 * with what is installed or measured instead of with fixed sizes.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <algorithm>

#include "ZelTextFontFuncs.h"

namespace {

// Every character is 10 pixels wide: easy to reason about.
int TenPerChar(const std::string& s) {
    int n = 0;
    // In UTF-8 the bytes 10xxxxxx only continue a character. Skipping them counts characters: "ä"
    // is two bytes but 10 pixels.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n * 10;
}

}  // namespace

TEST(ShortenText, EndKeepsFittingTextAndTrimsBeforeSuffix) {
    struct Case {
        std::string text;
        int width;
        std::string expected;
    } cases[] = {
        {"abc", 31, "abc"},              // fits: unchanged, no suffix
        {"abcdef", 60, "abc..."},        // exactly as wide is shortened
        {"Hello World", 80, "Hello..."}, // trailing blank of "Hello " is dropped
        {"x", 1, "x"},                   // one character stays whatever its width
        {"abcdef", 5, "a..."},           // nothing fits: the last candidate
        {"äöüßx", 45, "ä..."},           // characters, not bytes
    };
    for (const auto& c : cases) EXPECT_EQ(ShortenTextEnd(c.text, c.width, TenPerChar, "..."), c.expected) << c.text;
}

TEST(ShortenText, MiddleStartsWithFourEachSideOfTenCharacters) {
    std::vector<std::string> tried;
    // Records the measured strings in order, so the test can check the search path as well as its
    // result.
    auto width = [&](const std::string& s) {
        tried.push_back(s);
        return TenPerChar(s);
    };
    // The full text is 100 wide, which is not below 100, so it is cut. "0123...6789" needs 110,
    // "012...789" needs 90 and is taken.
    EXPECT_EQ(ShortenTextMiddle("0123456789", 100, width, "..."), "012...789");
    ASSERT_GE(tried.size(), 2u);
    EXPECT_EQ(tried[1], "0123...6789");
    // A shortened candidate may be exactly as wide as the limit: "01...89" is 70.
    EXPECT_EQ(ShortenTextMiddle("0123456789", 70, TenPerChar, "..."), "01...89");
    EXPECT_EQ(ShortenTextMiddle("abc", 5, TenPerChar, "..."), "abc");
    EXPECT_EQ(ShortenTextMiddle("0123456789", 1, TenPerChar, "..."), "0...9");
}

TEST(WrapText, BreaksAtBlanksAndKeepsDoubleSpaces) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 100, {}},
        {"aaa bbb ccc", 70, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 69, {"aaa", "bbb", "ccc"}},
        {"enormousword", 20, {"enormousword"}},
        {"a  b", 100, {"a  b"}},
        {" a", 100, {"a"}},
    };
    for (const auto& c : cases) {
        // The old entry must vanish: the output list is replaced, not appended to, even for empty
        // text.
        std::vector<std::string> lines{"stale"};
        WrapTextToWidth(c.text, c.width, TenPerChar, lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(MonospaceFont, FirstCandidateOfTheListWins) {
    EXPECT_EQ(GetInstalledMonospaceFont("dflt", {"Arial", "Consolas", "Courier"}), "Consolas");
    EXPECT_EQ(GetInstalledMonospaceFont("dflt", {"Courier", "Liberation Mono"}), "Liberation Mono");
    EXPECT_EQ(GetInstalledMonospaceFont("dflt", {"consolas", "Arial"}), "dflt");  // case-sensitive
    EXPECT_EQ(GetInstalledMonospaceFont("", QStringList{}), "");
}

TEST(MonospaceFont, FindsLiberationMonoWhenInstalled) {
    if (!QFontDatabase::families().contains("Liberation Mono")) GTEST_SKIP() << "fonts-liberation missing";
    const std::string found = GetInstalledMonospaceFont("none");
    const auto& cands = MonospaceFontCandidates();
    auto pos = std::find(cands.begin(), cands.end(), found);
    auto lib = std::find(cands.begin(), cands.end(), "Liberation Mono");
    ASSERT_NE(pos, cands.end());
    // Another candidate earlier in the list may be installed too, so the result may come before
    // Liberation Mono but not after it.
    EXPECT_LE(pos, lib);
}

TEST(FontSize, SmallestSizeReachingTheHeightAndBounded) {
    const std::string name = "Liberation Mono";
    int s = GetFontSizeForHeight(name, 20);
    QFont f(QString::fromStdString(name));
    f.setPointSize(s);
    EXPECT_GE(TextHeightOf(f), 20);
    // One point less must miss the height, which proves that the size is the smallest. Size 1 has
    // no smaller neighbour to try.
    if (s > 1) {
        f.setPointSize(s - 1);
        EXPECT_LT(TextHeightOf(f), 20);
    }
    EXPECT_EQ(GetFontSizeForHeight(name, 0), 1);
    EXPECT_EQ(GetFontSizeForHeight(name, 1000000), MaxFontSizeForHeight);
}
