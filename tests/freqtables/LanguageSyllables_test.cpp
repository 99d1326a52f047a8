/*
 * Checks the syllable frequency tables of 58 languages, reached through per-language routines, a
 * dispatcher by code, one by numeric tag and a loader by interface language. The table kExpected
 * drives most tests: each row names a language, and Section fetches one part of its list to be
 * compared with the row. Entries are strings of four digits, a space and a syllable in UTF-8;
 * small helpers split them into frequency, code points and letters. Further tests pin chosen
 * positions, exact bytes and sums, and two compare the lists with something outside the C++ code:
 * Python's Unicode data and the text files under tools/data/freqtables.
 */
#include "LanguageSyllables.h"
#include "RunCommand.h"
#include "Judges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// One row per language. The tests loop over these rows, so a language missing here would go
// unchecked by the loops; the fixed row count of 58 in the first test guards against that.
struct TExpectedTable
{
    // Lower-case two-letter key, passed unchanged to the dispatcher, which matches it exactly.
    const char* Code;
    const char* Script;  // "Latin", "Cyrillic", "Greek", "Hebrew", "Devanagari"
    // The group decides how letters are counted in Letters and which frequency limits apply. It
    // also indexes the totals array, so it must stay 1 or 2.
    int Group;           // 1: the 51 tables of the first family, 2: the other seven
    // Indexed by section number 0, 1, 2, the same numbering that Section uses. A syllable in
    // section s has s + 1 letters.
    size_t Counts[3];    // single letters, digrams, trigrams
};

// Section sizes as documented for every table.
const TExpectedTable kExpected[] = {
    {"uk", "Cyrillic", 1, {33, 43, 27}}, {"io", "Latin", 1, {26, 37, 30}}, {"ga", "Latin", 1, {23, 31, 51}},
    {"is", "Latin", 1, {32, 32, 34}},    {"it", "Latin", 1, {27, 47, 42}}, {"sw", "Latin", 1, {24, 37, 41}},
    {"la", "Latin", 1, {23, 44, 38}},    {"lb", "Latin", 1, {31, 34, 42}}, {"lt", "Latin", 1, {35, 51, 49}},
    {"mt", "Latin", 1, {28, 52, 39}},    {"mg", "Latin", 1, {29, 39, 55}}, {"lv", "Latin", 1, {33, 34, 26}},
    {"mk", "Cyrillic", 1, {31, 36, 35}}, {"nl", "Latin", 1, {31, 35, 49}}, {"no", "Latin", 1, {29, 35, 44}},
    {"pl", "Latin", 1, {32, 30, 33}},    {"oc", "Latin", 1, {37, 45, 50}}, {"pt", "Latin", 1, {38, 41, 39}},
    {"ro", "Latin", 1, {31, 43, 35}},    {"ru", "Cyrillic", 1, {32, 37, 22}}, {"sv", "Latin", 1, {29, 36, 39}},
    {"es", "Latin", 1, {33, 36, 34}},    {"sk", "Latin", 1, {43, 53, 45}}, {"sl", "Latin", 1, {29, 44, 44}},
    {"tl", "Latin", 1, {19, 35, 67}},    {"tr", "Latin", 1, {32, 28, 33}}, {"vi", "Latin", 1, {93, 50, 49}},
    {"wo", "Latin", 1, {32, 42, 48}},    {"yo", "Latin", 1, {51, 45, 47}}, {"zu", "Latin", 1, {26, 45, 38}},
    {"be", "Cyrillic", 1, {32, 33, 29}}, {"sq", "Latin", 1, {27, 37, 36}}, {"fj", "Latin", 1, {24, 39, 46}},
    {"af", "Latin", 1, {34, 35, 33}},    {"id", "Latin", 1, {27, 43, 61}}, {"bg", "Cyrillic", 1, {30, 34, 48}},
    {"ca", "Latin", 1, {36, 39, 43}},    {"cs", "Latin", 1, {41, 24, 34}}, {"cy", "Latin", 1, {28, 29, 33}},
    {"da", "Latin", 1, {29, 32, 48}},    {"de", "Latin", 1, {30, 31, 46}}, {"et", "Latin", 1, {27, 39, 36}},
    {"en", "Latin", 1, {26, 34, 34}},    {"eo", "Latin", 1, {28, 39, 36}}, {"fi", "Latin", 1, {29, 41, 44}},
    {"fr", "Latin", 1, {39, 41, 54}},    {"gl", "Latin", 1, {33, 38, 34}}, {"el", "Greek", 1, {31, 24, 25}},
    {"eu", "Latin", 1, {29, 42, 46}},    {"sr", "Cyrillic", 1, {30, 38, 35}}, {"ky", "Cyrillic", 1, {36, 37, 38}},
    {"jv", "Latin", 2, {28, 42, 50}},    {"kk", "Cyrillic", 2, {41, 39, 35}}, {"he", "Hebrew", 2, {27, 25, 21}},
    {"hi", "Devanagari", 2, {61, 17, 30}}, {"hr", "Latin", 2, {30, 35, 40}}, {"hu", "Latin", 2, {35, 78, 58}},
    {"mn", "Cyrillic", 2, {35, 32, 37}},
};

// Turns a section number into the three flags of the dispatcher, with just one of them set.
// Section 1 becomes false, true, false and gives the digrams alone. A number outside 0 to 2 sets
// no flag and so asks for an empty list.
TStrArray Section(const std::string& code, int section)
{
    return GetLanguageSyllableList(code, section == 0, section == 1, section == 2);
}

// Code points of a UTF-8 text; an invalid sequence fails the test.
std::vector<char32_t> CodePoints(const std::string& s)
{
    // Decodes by hand so that the test doesn't lean on the locale or on a conversion library. The
    // loop has no step of its own; the index moves on by the length of each sequence.
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is
        // 3 and 11110xxx is 4. A stray continuation byte such as 0x80 matches none of them and
        // yields 0, which must end the decoding, because a step of 0 would loop for ever.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        EXPECT_NE(len, 0) << "invalid UTF-8 lead byte in " << s;
        if (len == 0 || i + len > s.size()) return out;
        // Keeps only the payload bits of the lead byte; each continuation byte then adds six more.
        // For the bytes C3 9F this starts with 3, and (3 << 6) | 0x1F gives 0xDF, the letter ß.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            EXPECT_EQ(d & 0xC0, 0x80) << "invalid UTF-8 continuation in " << s;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Covers just the block U+0300 to U+036F. Devanagari vowel signs lie outside it and are therefore
// counted as letters of their own.
bool IsCombiningMark(char32_t cp)
{
    return (cp >= 0x300 && cp <= 0x36F);
}

// Letters of a syllable: for the first family a base letter with its
// combining marks is one letter; for the other seven every code point counts.
std::vector<std::string> Letters(const std::string& syllable, int group)
{
    // Each code point is encoded back to UTF-8 so that the pieces can be compared with the
    // syllables of the single-letter section as plain strings.
    std::vector<std::string> out;
    std::string cur;
    for (char32_t cp : CodePoints(syllable)) {
        std::string enc;
        if (cp < 0x80) enc = std::string(1, static_cast<char>(cp));
        else if (cp < 0x800) {
            enc += static_cast<char>(0xC0 | (cp >> 6));
            enc += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bytes are the longest form written here. That is enough for the scripts
            // InScript accepts, whose highest code point is U+1EFF.
            enc += static_cast<char>(0xE0 | (cp >> 12));
            enc += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            enc += static_cast<char>(0x80 | (cp & 0x3F));
        }
        // A mark joins the letter before it, so in the first family U+1EB8 followed by U+0301 is
        // one letter although it has two code points. A mark with nothing before it starts a
        // letter of its own, which keeps back() from being called on an empty vector.
        if (group == 1 && IsCombiningMark(cp) && !out.empty()) out.back() += enc;
        else out.push_back(enc);
    }
    return out;
}

// Tests the script and, only in part, the case: ASCII lower case is refused, but the wider Latin
// and Cyrillic ranges contain small letters as well. The Python test checks the case of those. An
// unknown script name gives false, so a misspelt row fails instead of passing unnoticed.
bool InScript(char32_t cp, const std::string& script)
{
    if (script == "Latin") return (cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0x24F) || (cp >= 0x1E00 && cp <= 0x1EFF) ||
                                  IsCombiningMark(cp);
    if (script == "Cyrillic") return cp >= 0x400 && cp <= 0x4FF;
    // Runs from Ά (U+0386) to Ω (U+03A9), so the accented capitals Έ and Ώ are inside and the
    // small letters, which come later, are not.
    if (script == "Greek") return cp >= 0x386 && cp <= 0x3A9;
    // The range has 27 code points, final forms included, the same as the number of single letters
    // expected for "he".
    if (script == "Hebrew") return cp >= 0x5D0 && cp <= 0x5EA;
    if (script == "Devanagari") return cp >= 0x900 && cp <= 0x97F;
    return false;
}

// Reads the four digits as a decimal number; leading zeros don't make it octal, so "0021 Z" gives
// 21. Text that doesn't begin with a number makes stoi throw.
int Freq(const std::string& entry) { return std::stoi(entry.substr(0, 4)); }

// Skips the four digits and the space. The entry must have at least five bytes, or substr throws
// std::out_of_range.
std::string Syllable(const std::string& entry) { return entry.substr(5); }

}  // namespace

TEST(LanguageSyllables, EveryTableHasItsSectionsInAllFlagCombinations)
{
    // 51 tables of the first family and 7 others. Stops the test at once, since the loops below
    // would prove less with rows missing.
    ASSERT_EQ(std::size(kExpected), 58u);
    for (const TExpectedTable& t : kExpected) {
        SCOPED_TRACE(t.Code);
        // Each section is fetched alone first. These three lists are then the building blocks for
        // the expected result of every flag combination.
        const TStrArray sec[3] = {Section(t.Code, 0), Section(t.Code, 1), Section(t.Code, 2)};
        for (int s = 0; s < 3; ++s) EXPECT_EQ(sec[s].size(), t.Counts[s]) << "section " << s;
        // The bits of mask stand for the three flags, so 0 to 7 covers them all. Sections must
        // come in the fixed order letters, digrams, trigrams with nothing between them: mask 5 for
        // "uk" expects the 33 letters followed directly by the 27 trigrams, 60 entries. Mask 0
        // expects an empty list.
        for (int mask = 0; mask < 8; ++mask) {
            const bool l = mask & 1, p = mask & 2, tr = mask & 4;
            TStrArray expected;
            if (l) expected.insert(expected.end(), sec[0].begin(), sec[0].end());
            if (p) expected.insert(expected.end(), sec[1].begin(), sec[1].end());
            if (tr) expected.insert(expected.end(), sec[2].begin(), sec[2].end());
            EXPECT_EQ(GetLanguageSyllableList(t.Code, l, p, tr), expected) << "flags " << mask;
        }
    }
}

TEST(LanguageSyllables, RoutineEmptiesTheListFirst)
{
    // The routines fill a list owned by the caller, so leftovers must not survive, not even when
    // no section is asked for.
    TStrArray list = {"old", "lines"};
    AddLanguageSyllables_uk(false, false, false, list);
    EXPECT_TRUE(list.empty());
    list = {"old"};
    AddLanguageSyllables_hu(false, true, false, list);
    // The size is asserted before front() is used, because front() on an empty list is undefined.
    // The two old lines would show up here as extra entries if the routine only appended.
    ASSERT_EQ(list.size(), 78u);
    EXPECT_EQ(list.front(), "0052 AG");
    list = {"x", "y"};
    AddLanguageSyllables_mn(false, false, false, list);
    EXPECT_TRUE(list.empty());
    // Two calls give equal lists.
    TStrArray a, b;
    AddLanguageSyllables_yo(true, true, true, a);
    AddLanguageSyllables_yo(true, true, true, b);
    EXPECT_EQ(a, b);
}

TEST(LanguageSyllables, TotalsPerFamily)
{
    // The first index is the group, so row 0 stays at zero and is not looked at; the second is the
    // section.
    size_t totals[3][3] = {};
    for (const TExpectedTable& t : kExpected)
        for (int s = 0; s < 3; ++s) totals[t.Group][s] += Section(t.Code, s).size();
    EXPECT_EQ(totals[1][0], 1638u);
    EXPECT_EQ(totals[1][1], 1946u);
    EXPECT_EQ(totals[1][2], 2064u);
    // 1638 + 1946 + 2064 = 5648. Together with the 796 entries of the other seven tables this
    // gives the line count expected by the Python test, so a change in table size has to be made
    // in both places.
    EXPECT_EQ(totals[1][0] + totals[1][1] + totals[1][2], 5648u);
    EXPECT_EQ(totals[2][0] + totals[2][1] + totals[2][2], 796u);
}

TEST(LanguageSyllables, EntryFormLettersAndScript)
{
    for (const TExpectedTable& t : kExpected) {
        SCOPED_TRACE(t.Code);
        const TStrArray singles = Section(t.Code, 0);
        // Filled before the sections are walked, since the digrams and trigrams are checked
        // against it.
        std::set<std::string> singleLetters;
        for (const std::string& e : singles) singleLetters.insert(Syllable(e));
        for (int s = 0; s < 3; ++s) {
            std::set<std::string> seen;
            for (const std::string& e : Section(t.Code, s)) {
                // Four digits, a space and at least one byte of syllable. It must hold before the
                // indexing and the split below, so it is an assertion that leaves the test.
                ASSERT_GE(e.size(), 6u) << e;
                for (int k = 0; k < 4; ++k) EXPECT_TRUE(e[k] >= '0' && e[k] <= '9') << e;
                EXPECT_EQ(e[4], ' ') << e;
                const std::string syl = Syllable(e);
                // Compares the syllable without its frequency, so the same syllable with two
                // different numbers counts as a duplicate too. The set is new for each section.
                EXPECT_TRUE(seen.insert(syl).second) << "duplicate " << e;
                const auto letters = Letters(syl, t.Group);
                // Counts letters, not bytes or code points. "ΈΝΑ" in the trigrams has six bytes
                // but three letters.
                EXPECT_EQ(letters.size(), static_cast<size_t>(s + 1)) << e;
                for (const std::string& L : letters) {
                    // Every letter used in a digram or trigram must also have an entry of its own
                    // among the single letters of that language, written with the same bytes. For
                    // the single letters themselves the check would be trivially true.
                    if (s > 0) {
                        EXPECT_TRUE(singleLetters.count(L)) << e << ": " << L << " is no single letter";
                    }
                }
                for (char32_t cp : CodePoints(syl)) {
                    EXPECT_TRUE(InScript(cp, t.Script) || (cp == 0xDF && std::string(t.Code) == "de"))
                        << e << " U+" << std::hex << static_cast<uint32_t>(cp);
                    // Catches a second space or a digit that slipped into the syllable, which
                    // would mean that the entry was split in the wrong place.
                    EXPECT_FALSE(cp == ' ' || (cp >= '0' && cp <= '9')) << e;
                }
            }
        }
    }
}

TEST(LanguageSyllables, FrequencySumsAndRanges)
{
    int zeroEntries = 0;
    // The minima start at 10000, above anything four digits can express, so the first value read
    // always replaces them.
    int maxSingle = 0, minPair = 10000, maxPair = 0, minTriple = 10000, maxTriple = 0;
    std::set<std::string> zeroTables;
    for (const TExpectedTable& t : kExpected) {
        SCOPED_TRACE(t.Code);
        int sums[3] = {};
        for (int s = 0; s < 3; ++s)
            for (const std::string& e : Section(t.Code, s)) {
                const int f = Freq(e);
                sums[s] += f;
                // The extremes and the zero count describe the first family alone. Without this
                // line the zero entries of "hu" and "hi" would be counted too and the total of 21
                // would be wrong.
                if (t.Group != 1) continue;
                if (f == 0) {
                    ++zeroEntries;
                    zeroTables.insert(t.Code);
                    EXPECT_EQ(s, 0) << "frequency 0000 outside the single letters: " << e;
                }
                if (s == 0) maxSingle = std::max(maxSingle, f);
                if (s == 1) minPair = std::min(minPair, f), maxPair = std::max(maxPair, f);
                if (s == 2) minTriple = std::min(minTriple, f), maxTriple = std::max(maxTriple, f);
            }
        if (t.Group == 1) {
            // The single letters of a table add up to about 10000, so a frequency reads as parts
            // per ten thousand. The bounds allow sums from 9873 to 10006.
            EXPECT_GE(sums[0], 10000 - 127);
            EXPECT_LE(sums[0], 10000 + 6);
            EXPECT_GE(sums[1], 2400);
            EXPECT_LE(sums[1], 6500);
            EXPECT_GE(sums[2], 800);
            EXPECT_LE(sums[2], 4000);
        }
    }
    // Eleven of them are in "yo", two each in "cy" and "eu", and one each in "lt", "sk", "sl",
    // "vi", "fi" and "fr". The edge cases further down name those outside "yo", so a changed entry
    // can break both tests.
    EXPECT_EQ(zeroEntries, 21);
    EXPECT_EQ(zeroTables, (std::set<std::string>{"lt", "sk", "sl", "vi", "yo", "cy", "fi", "fr", "eu"}));
    EXPECT_EQ(maxSingle, 2515);
    EXPECT_EQ(minPair, 41);
    EXPECT_EQ(maxPair, 690);
    EXPECT_EQ(minTriple, 20);
    EXPECT_EQ(maxTriple, 507);

    // The other seven tables state their sums exactly.
    const std::map<std::string, std::array<int, 3>> stated = {
        {"jv", {9995, 5617, 2652}}, {"kk", {9946, 4222, 1452}}, {"he", {10001, 2875, 966}},
        {"hi", {9578, 2003, 1610}}, {"hr", {10001, 4005, 1406}}, {"hu", {9998, 5433, 1719}},
        {"mn", {10007, 3631, 1515}},
    };
    // These sums are compared without tolerance, so changing a single frequency in one of the
    // seven tables needs a new sum here. Values such as 10001 for "he" show that a sum may pass
    // 10000.
    for (const auto& [code, want] : stated) {
        for (int s = 0; s < 3; ++s) {
            int sum = 0;
            for (const std::string& e : Section(code, s)) sum += Freq(e);
            EXPECT_EQ(sum, want[s]) << code << " section " << s;
        }
    }
}

// Unicode checks by an outside judge: every syllable is NFC, and every letter
// of a cased script is a capital (general category Lu), except the German ß.
TEST(LanguageSyllables, SyllablesAreNfcAndUpperCaseByPython)
{
    REQUIRE_JUDGE("python3:unicodedata");
    const auto dir = std::filesystem::temp_directory_path();
    // The process id in both names keeps test processes running at the same time from overwriting
    // each other's files.
    const auto data = dir / ("lexavo_syl_" + std::to_string(::getpid()) + ".txt");
    const auto script = dir / ("lexavo_syl_" + std::to_string(::getpid()) + ".py");
    size_t lines = 0;
    {
        // Both streams live in this inner block so that they are flushed and closed before Python
        // opens the files.
        std::ofstream f(data, std::ios::binary);
        for (const TExpectedTable& t : kExpected)
            for (const std::string& e : GetLanguageSyllableList(t.Code, true, true, true)) {
                f << t.Code << '\t' << e << '\n';
                ++lines;
            }
        std::ofstream py(script, std::ios::binary);
        // The script cuts each line at the tab, drops the first five characters of the entry and
        // checks the rest. "he" and "hi" leave after the NFC check because their scripts have no
        // case. Combining marks are skipped since they are never in category Lu. Complaints are
        // printed before the final line count, and the exit code is 1 if there were any.
        py << "import sys, unicodedata as ud\n"
              "bad = 0\n"
              "n = 0\n"
              "for line in open(sys.argv[1], encoding='utf-8'):\n"
              "    code, entry = line.rstrip('\\n').split('\\t')\n"
              "    n += 1\n"
              "    syl = entry[5:]\n"
              "    if not ud.is_normalized('NFC', syl):\n"
              "        print('not NFC:', code, entry); bad += 1\n"
              "    if code in ('he', 'hi'):\n"
              "        continue\n"
              "    for ch in syl:\n"
              "        if ud.combining(ch): continue\n"
              "        if ud.category(ch) != 'Lu' and not (code == 'de' and ch == '\\u00df'):\n"
              "            print('not upper case:', code, entry); bad += 1\n"
              "print(n)\n"
              "sys.exit(1 if bad else 0)\n";
    }
    const std::string cmd = PythonJudge() + " '" + script.string() + "' '" + data.string() + "'";
    std::string out;
    const int rc = RunCommand(cmd, &out);
    // The files go before the results are judged, so a failed check leaves nothing in the
    // temporary directory.
    std::filesystem::remove(data);
    std::filesystem::remove(script);
    EXPECT_EQ(rc, 0) << out;
    // The output must be the line count and nothing else. This catches a script that read fewer
    // lines than were written, which the exit code alone would not show.
    EXPECT_EQ(out, std::to_string(lines) + "\n");
    EXPECT_EQ(lines, 5648u + 796u);
}

// The generated source must hold exactly the entries of the data files.
TEST(LanguageSyllables, GeneratedSourceMatchesDataFiles)
{
    // The path is built from the source directory set at compile time, so the test can run from
    // any working directory.
    const std::filesystem::path dir = std::filesystem::path(LEXAVO_SOURCE_DIR) / "tools" / "data" / "freqtables";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "data files not present";
    for (const TExpectedTable& t : kExpected) {
        SCOPED_TRACE(t.Code);
        // Binary mode leaves line ends as they are. A file with CRLF ends would not match the
        // section headings and would fail at the assertion below.
        std::ifstream f(dir / (std::string(t.Code) + ".txt"), std::ios::binary);
        ASSERT_TRUE(f.good());
        TStrArray sec[3];
        // No section has begun yet. An entry that stands before the first heading meets -1 in the
        // assertion, which stops the test before sec is indexed with it.
        int cur = -1;
        std::string line;
        while (std::getline(f, line)) {
            if (line.empty() || line[0] == '#') continue;
            if (line == "[single]") cur = 0;
            else if (line == "[digrams]") cur = 1;
            else if (line == "[trigrams]") cur = 2;
            else {
                ASSERT_GE(cur, 0);
                sec[cur].push_back(line);
            }
        }
        // Compares whole lists, so the order of the entries must agree with the file as well as
        // their text.
        for (int s = 0; s < 3; ++s) EXPECT_EQ(Section(t.Code, s), sec[s]);
    }
}

namespace {

// One call of the dispatcher with its flags and what is known about the result. Count is checked
// for every case; At and Runs may be left empty.
struct TEdgeCase
{
    const char* Code;
    bool L, P, T;
    size_t Count;
    // Positions refer to the whole returned list, not to a section. With all flags set for "uk",
    // position 34 is the first digram, because 33 single letters come before it, and -1 is the
    // last of the 103 entries.
    std::vector<std::pair<int, std::string>> At;  // 1-based; negative counts from the end
    std::vector<std::vector<std::string>> Runs;   // must stand directly one after another
};

const std::vector<TEdgeCase>& EdgeCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Many positions sit where two sections meet, which shows a missing or extra entry on
    // either side. Some letters are written as bytes: D0 86 is the Cyrillic І, which looks just
    // like the Latin I, and a mix-up would be invisible in the source.
    static const std::vector<TEdgeCase> cases = {
        {"uk", false, true, false, 43, {{1, "0101 АЛ"}, {3, "0092 ВІ"}, {4, "0095 ВА"}, {-1, "0091 ЬК"}}, {}},
        {"uk", true, true, true, 103, {{1, "0834 А"}, {2, "0153 Б"}, {3, "0550 В"}, {33, "0216 Я"}, {34, "0101 АЛ"}, {-1, "0044 ЬКО"}}, {}},
        {"uk", true, false, true, 60, {{34, "0032 АЛИ"}}, {}},
        {"ga", true, true, true, 105, {{1, "1547 A"}, {24, "0178 AC"}, {55, "0220 ACH"}, {-1, "0035 UIL"}}, {}},
        {"is", true, false, true, 66, {{32, "0018 Ý"}, {33, "0039 ALL"}}, {}},
        {"io", false, false, true, 30, {{1, "0032 AKT"}, {-1, "0033 TRA"}}, {}},
        {"it", true, true, true, 116, {{1, "1085 A"}, {2, "0015 À"}, {3, "0105 B"}, {28, "0119 AL"}, {75, "0030 ALE"}, {-1, "0043 ZIO"}}, {}},
        {"sw", true, false, false, 24, {{1, "2015 A"}, {-1, "0123 Z"}}, {}},
        {"la", false, true, true, 82, {{1, "0098 AE"}, {45, "0054 ANT"}, {-1, "0034 UNT"}}, {}},
        {"lt", true, false, false, 35, {{1, "1090 A"}, {23, "0000 Q"}, {-1, "0076 Ž"}}, {}},
        {"lb", true, true, true, 107, {{1, "0639 A"}, {-1, "0068 VUN"}}, {}},
        {"lb", true, false, true, 73, {{31, "0119 Z"}, {32, "0042 ASS"}}, {}},
        {"mt", false, false, true, 39, {{1, "0029 AGĦ"}, {-1, "0073 ZZJ"}}, {}},
        {"mt", false, true, false, 52, {{1, "0239 AL"}, {2, "0109 AN"}, {45, "0365 TA"}}, {{"0127 GĦ", "0115 ĦA", "0144 IE"}}},
        {"mk", true, false, false, 31, {{1, "1316 А"}, {-1, "0072 Ш"}}, {{"0173 Г", "0013 Ѓ", "0378 Д"}}},
        {"mg", true, true, true, 123, {{1, "2106 A"}, {-1, "0036 ZAN"}}, {}},
        {"mg", false, true, true, 94, {{1, "0099 AH"}, {-1, "0036 ZAN"}}, {}},
        {"mg", false, false, true, 55, {{1, "0094 AHA"}, {2, "0036 AIN"}, {8, "0289 ANA"}}, {}},
        {"lv", true, true, false, 67, {{33, "0021 Ž"}, {34, "0067 AD"}}, {}},
        {"lv", false, false, true, 26, {}, {{"0028 ISK", "0034 ĪBA", "0061 JAS"}}},
        {"nl", false, true, false, 35, {{1, "0166 AA"}, {-1, "0077 ZE"}}, {}},
        {"no", true, true, true, 108, {{1, "0605 A"}, {2, "0148 Å"}, {3, "0026 Æ"}, {4, "0138 B"}, {29, "0021 Z"}, {30, "0150 AN"}, {64, "0101 VE"}, {65, "0031 ALL"}, {-1, "0031 VIS"}}, {}},
        {"pl", true, false, false, 32, {{1, "0837 A"}, {-1, "0093 Ż"}}, {}},
        {"pl", false, true, false, 30, {{1, "0093 AN"}, {2, "0094 AŁ"}, {3, "0079 BY"}}, {}},
        {"pl", false, false, true, 33, {}, {{"0046 STA", "0036 ŚCI", "0066 WIE"}}},
        {"oc", true, false, false, 37, {{1, "1321 A"}, {-1, "0019 Z"}}, {}},
        {"oc", true, false, true, 87, {{1, "1321 A"}, {37, "0019 Z"}, {38, "0047 ACI"}, {-1, "0044 UNA"}}, {}},
        {"pt", true, false, false, 38, {{1, "1221 A"}, {2, "0004 À"}, {3, "0041 Á"}, {4, "0003 Â"}, {5, "0083 Ã"}, {6, "0101 B"}, {-1, "0045 Z"}}, {}},
        {"pt", true, true, true, 118, {{-1, "0045 VOC"}}, {}},
        {"pt", false, true, false, 41, {}, {{"0101 AN", "0101 ÃO", "0192 AR"}}},
        {"pt", false, false, true, 39, {}, {{"0045 NTO", "0052 NÃO", "0044 OCÊ"}}},
        {"ro", false, true, false, 43, {{1, "0116 AL"}, {-1, "0100 UN"}}, {{"0095 IT", "0127 ÎN"}, {"0096 TI", "0095 ȚI", "0088 TR"}, {"0120 ST", "0092 ȘI"}}},
        {"ru", false, true, false, 37, {{1, "0097 АЛ"}, {-1, "0089 ТЬ"}}, {}},
        {"ru", true, true, true, 91, {{-1, "0036 ЭТО"}}, {}},
        {"sk", true, true, true, 141, {{1, "0891 A"}, {28, "0000 Q"}, {43, "0068 Ž"}, {44, "0073 AD"}, {96, "0062 VO"}, {97, "0021 ADE"}, {-1, "0056 ÝCH"}}, {}},
        {"es", true, false, true, 67, {{33, "0047 Z"}, {34, "0038 ACI"}, {-1, "0033 VER"}}, {}},
        {"sv", true, false, false, 29, {{1, "1004 A"}, {2, "0210 Ä"}, {3, "0166 Å"}, {4, "0131 B"}}, {}},
        {"sv", false, true, false, 36, {}, {{"0127 AT", "0094 ÄR", "0127 CH"}}},
        {"tl", true, false, false, 19, {{1, "2425 A"}, {-1, "0308 Y"}}, {}},
        {"tl", true, true, true, 121, {{-1, "0050 YON"}}, {}},
        {"sl", true, true, true, 117, {{18, "0000 Q"}}, {{"0326 P", "0000 Q", "0523 R"}}},
        {"tr", true, false, false, 32, {{12, "0384 I"}, {13, "0861 İ"}}, {}},
        {"tr", false, false, true, 33, {{1, "0038 ADA"}, {-1, "0038 YOR"}}, {{"0043 IND", "0046 İLE", "0039 İLİ", "0056 İÇİ", "0039 LAN"}}},
        {"vi", true, true, true, 192, {{1, "0371 A"}, {-1, "0069 VỚI"}}, {}},
        {"vi", false, true, false, 50, {{1, "0087 AN"}, {-1, "0041 VỚ"}}, {}},
        {"vi", true, false, false, 93, {}, {{"0010 Ý", "0000 Ỵ", "0004 Z"}}},
        {"yo", true, false, false, 51, {{1, "0463 A"}, {4, "0000 Ā"}, {-1, "0164 Y"}}, {}},
        {"wo", true, false, false, 32, {{1, "1477 A"}, {2, "0091 À"}, {3, "0313 B"}}, {}},
        {"wo", false, false, true, 48, {{1, "0051 AAL"}, {-1, "0071 XAM"}}, {}},
        {"zu", true, true, true, 109, {{1, "1310 A"}, {-1, "0062 ZIN"}}, {}},
        {"be", true, false, false, 32, {{1, "1638 А"}, {10, "0579 \xD0\x86"}, {22, "0236 \xD0\x8E"}, {-1, "0339 Я"}}, {}},
        {"be", false, true, false, 33, {{1, "0102 АЎ"}, {2, "0103 АВ"}}, {}},
        {"be", false, false, true, 29, {{-3, "0050 СКА"}, {-2, "0051 СТА"}, {-1, "0033 СКІ"}}, {}},
        {"sq", false, true, true, 73, {{1, "0124 AN"}, {-1, "0028 UND"}}, {}},
        {"id", true, true, true, 131, {{1, "2039 A"}, {27, "0004 Z"}, {28, "0145 AH"}, {70, "0206 YA"}, {71, "0069 ADA"}, {-1, "0095 YAN"}}, {}},
        {"fj", false, false, true, 46, {{1, "0321 AKA"}, {44, "0220 VAK"}, {-1, "0169 VEI"}}, {}},
        {"af", true, false, true, 67, {{1, "0794 A"}, {34, "0004 Z"}, {35, "0062 AAN"}, {-1, "0042 WAT"}}, {}},
        {"bg", true, false, false, 30, {{1, "1225 А"}, {-1, "0179 Я"}}, {}},
        {"cy", true, false, false, 28, {{1, "0936 A"}, {12, "0000 Î"}, {24, "0000 Û"}, {-1, "0002 \xC5\xB6"}}, {}},
        {"cs", false, true, false, 24, {{1, "0098 AL"}, {3, "0127 CH"}, {-1, "0102 TO"}}, {{"0107 BY", "0127 CH", "0075 DO"}}},
        {"cs", false, false, true, 34, {{1, "0026 ACH"}, {4, "0084 BYL"}, {-1, "0026 YLO"}}, {}},
        {"ca", true, true, true, 118, {{1, "1304 A"}, {36, "0010 Z"}, {37, "0125 AL"}, {75, "0135 VA"}, {76, "0030 ACI"}, {-1, "0034 VER"}}, {}},
        {"da", true, true, true, 109, {{1, "0613 A"}, {2, "0117 Å"}, {3, "0097 Æ"}, {4, "0142 B"}, {-1, "0032 VÆR"}}, {}},
        {"de", true, false, false, 30, {{1, "0558 A"}, {-1, "0037 \xC3\x9F"}}, {}},
        {"et", false, false, true, 36, {{1, "0037 ADA"}, {-1, "0042 VÕI"}}, {}},
        {"en", false, true, true, 68, {{1, "0093 AL"}, {34, "0084 WA"}, {35, "0045 ALL"}, {-1, "0072 YOU"}}, {}},
        {"fr", true, true, true, 134, {{1, "0813 A"}, {-1, "0047 VOU"}}, {}},
        {"fr", true, false, false, 39, {{17, "0000 Ï"}}, {{"0003 Î", "0000 Ï", "0071 J"}}},
        {"fi", true, false, false, 29, {{1, "1145 A"}, {3, "0000 Å"}, {-1, "0004 Z"}}, {}},
        {"fi", false, true, false, 41, {{-4, "0079 TU"}, {-3, "0164 TÄ"}, {-2, "0092 UT"}, {-1, "0123 VA"}}, {}},
        {"eo", false, true, false, 39, {{1, "0169 AJ"}, {-1, "0091 VI"}}, {}},
        {"eo", true, false, true, 64, {{1, "1155 A"}, {28, "0054 Z"}, {29, "0030 AJN"}, {-1, "0030 TRA"}}, {}},
        {"eo", false, false, true, 36, {}, {{"0096 EST", "0032 ĜIS", "0031 IGI"}}},
        {"gl", false, true, false, 38, {{1, "0099 AD"}, {-1, "0106 UN"}}, {}},
        {"gl", true, false, true, 67, {{1, "1235 A"}, {33, "0047 Z"}, {34, "0036 ADA"}, {-1, "0038 VER"}}, {}},
        {"eu", true, false, false, 29, {{4, "0000 Ç"}, {24, "0000 Ü"}}, {}},
        {"el", true, true, true, 80, {{1, "1081 Α"}, {25, "0123 Ω"}, {31, "0061 Ώ"}, {32, "0176 ΑΙ"}, {55, "0232 ΤΟ"}, {56, "0046 ΈΝΑ"}, {-1, "0104 ΤΟΥ"}}, {}},
        {"el", false, false, true, 25, {{10, "0132 ΚΑΙ"}}, {}},
        {"el", true, false, false, 31, {}, {{"0304 Υ", "0107 Ύ", "0075 Φ"}}},
        {"sr", true, true, true, 103, {{1, "1186 А"}, {29, "0004 Џ"}, {30, "0084 Ш"}, {-1, "0034 ЦИЈ"}}, {}},
        {"sr", false, true, false, 38, {}, {{"0092 ИН", "0198 ЈЕ", "0095 КА"}}},
        {"ky", false, true, false, 37, {{1, "0088 АЙ"}, {-1, "0065 ҮН"}}, {}},
        {"ky", true, false, true, 74, {{1, "1268 А"}, {36, "0063 Я"}, {37, "0033 АГЫ"}, {-1, "0035 ЫНД"}}, {{"0815 Н", "0036 Ң"}, {"0415 О", "0212 Ө"}, {"0432 У", "0262 Ү"}}},
        {"jv", true, false, true, 78, {{29, "0053 AKA"}}, {}},
        {"kk", false, false, true, 35, {{1, "0061 АЛА"}, {-1, "0034 ІНД"}}, {}},
        {"hi", true, true, true, 108, {{1, "0030 ँ"}, {62, "0107 एक"}, {-1, "0056 ्या"}}, {}},
        {"hu", true, true, true, 171, {{23, "0000 Q"}, {36, "0052 AG"}, {-1, "0032 ZET"}}, {}},
        {"hr", false, true, false, 35, {{1, "0087 AL"}, {-1, "0077 VO"}}, {}},
        {"mn", true, false, false, 35, {{1, "1120 А"}, {-1, "0047 Я"}}, {}},
        {"mn", false, true, true, 69, {{1, "0164 АА"}, {32, "0095 ҮҮ"}, {33, "0040 ААН"}}, {}},
    };
    return cases;
}

// Looks for the run as neighbouring entries in the given order, at any place in the list. Entries
// that are all present but have others between them don't count.
bool HasRun(const TStrArray& list, const std::vector<std::string>& run)
{
    return std::search(list.begin(), list.end(), run.begin(), run.end()) != list.end();
}

}  // namespace

TEST(LanguageSyllables, DocumentedEdgeCases)
{
    for (const TEdgeCase& c : EdgeCases()) {
        SCOPED_TRACE(std::string(c.Code) + " " + (c.L ? "1" : "0") + (c.P ? "1" : "0") + (c.T ? "1" : "0"));
        TStrArray list = {"stale entry"};
        // The swap replaces the whole content of the list, and the stale entry goes away with the
        // temporary.
        GetLanguageSyllableList(c.Code, c.L, c.P, c.T).swap(list);
        ASSERT_EQ(list.size(), c.Count);
        for (const auto& [pos, entry] : c.At) {
            // Turns a position into an index from 0. Position 34 becomes 33; position -3 in a list
            // of 29 becomes 26. Position 0 would become the list size and is refused by the range
            // check that follows.
            const long idx = pos > 0 ? pos - 1 : static_cast<long>(list.size()) + pos;
            ASSERT_TRUE(idx >= 0 && idx < static_cast<long>(list.size())) << pos;
            EXPECT_EQ(list[idx], entry) << "position " << pos;
        }
        for (const auto& run : c.Runs) EXPECT_TRUE(HasRun(list, run)) << "run starting " << run.front();
    }
}

TEST(LanguageSyllables, ByteSequences)
{
    const TStrArray yo = Section("yo", 0);
    // The length is given explicitly: four digits, a space, three bytes for U+1EB8 and two for the
    // acute accent U+0301 make 10. The accent stays a separate code point, as there is no single
    // one for this letter.
    const std::string yoEntry("\x30\x31\x31\x32\x20\xE1\xBA\xB8\xCC\x81", 10);
    EXPECT_EQ(std::count(yo.begin(), yo.end(), yoEntry), 1);

    const TStrArray de = Section("de", 0);
    EXPECT_EQ(de.back(), std::string("0037 \xC3\x9F"));

    const TStrArray it = Section("it", 0);
    const auto e = std::find(it.begin(), it.end(), std::string("0042 \xC3\x88"));
    ASSERT_NE(e, it.end());
    // Four digits, a space and two bytes, so È is the single code point U+00C8. Written as E with
    // a combining grave accent the entry would have 8 bytes.
    EXPECT_EQ(e->size(), 7u);

    const TStrArray cs = Section("cs", 2);
    EXPECT_NE(std::find(cs.begin(), cs.end(), std::string("0020 P\xC5\x98\xC3\x8D")), cs.end());

    for (const std::string& b : Section("bg", 0)) {
        // A Cyrillic letter takes two bytes in UTF-8, so 5 + 2 = 7 means exactly one letter per
        // entry. A Latin look-alike would give 6.
        EXPECT_EQ(b.size(), 7u) << b;
        EXPECT_EQ(b.find("\xD0\xAB"), std::string::npos);  // Ы
        EXPECT_EQ(b.find("\xD0\xAD"), std::string::npos);  // Э
    }

    const TStrArray he = Section("he", 1);
    EXPECT_NE(std::find(he.begin(), he.end(), std::string("0107 \xD7\x90\xD7\x95")), he.end());

    const TStrArray hi = Section("hi", 0);
    // Letters with frequency 0000 are kept in the table and must not be dropped as if they were
    // empty.
    EXPECT_NE(std::find(hi.begin(), hi.end(), std::string("0000 \xE0\xA4\x8B")), hi.end());  // ऋ
    EXPECT_NE(std::find(hi.begin(), hi.end(), std::string("0000 \xE0\xA5\x85")), hi.end());  // ॅ
    // ड़ is two code points (U+0921 U+093C) among the digrams, never U+095C.
    const TStrArray hi2 = Section("hi", 1);
    // NFC leaves this letter in two parts, because U+095C is excluded from composition. This is
    // why the pair can count as two letters in the digram section.
    EXPECT_NE(std::find(hi2.begin(), hi2.end(), std::string("0075 \xE0\xA4\xA1\xE0\xA4\xBC")), hi2.end());
    for (const std::string& x : GetLanguageSyllableList("hi", true, true, true))
        EXPECT_EQ(x.find("\xE0\xA5\x9C"), std::string::npos) << x;

    // Single letters of the Hebrew and Hindi tables are in code-point order.
    for (const char* code : {"he", "hi"}) {
        const TStrArray s = Section(code, 0);
        // Comparing UTF-8 strings byte by byte gives the same order as comparing code points. The
        // comparison is strict, so it also rules out duplicates.
        for (size_t i = 1; i < s.size(); ++i) EXPECT_LT(Syllable(s[i - 1]), Syllable(s[i])) << code;
    }

    // The Polish table holds no Q, V or X anywhere.
    for (const std::string& x : GetLanguageSyllableList("pl", true, true, true))
        EXPECT_EQ(x.find_first_of("QVX"), std::string::npos) << x;

    // Eleven Yoruba single letters have frequency 0000.
    EXPECT_EQ(std::count_if(yo.begin(), yo.end(), [](const std::string& x) { return Freq(x) == 0; }), 11);

    // Leading zeros stay.
    const TStrArray be = Section("be", 2);
    EXPECT_NE(std::find(be.begin(), be.end(), std::string("0025 АМА")), be.end());
}

TEST(LanguageSyllables, DispatcherAndTags)
{
    // The list of codes has an order of its own, from "zu" to "af", which differs from that of
    // kExpected.
    const auto& codes = LanguageSyllableListCodes();
    ASSERT_EQ(codes.size(), 58u);
    EXPECT_EQ(codes.front(), "zu");
    EXPECT_EQ(codes.back(), "af");
    // The set shows that no code is listed twice. With the loop below it also shows that the
    // dispatcher's codes and the rows of kExpected name the same languages.
    std::set<std::string> unique(codes.begin(), codes.end());
    EXPECT_EQ(unique.size(), 58u);
    for (const TExpectedTable& t : kExpected) EXPECT_TRUE(unique.count(t.Code)) << t.Code;

    // The code must match exactly: upper case, an unknown code, an empty one and a known code with
    // an extra letter each give an empty list and no error.
    EXPECT_TRUE(GetLanguageSyllableList("EN", true, true, true).empty());
    EXPECT_TRUE(GetLanguageSyllableList("xx", true, true, true).empty());
    EXPECT_TRUE(GetLanguageSyllableList("", true, true, true).empty());
    EXPECT_TRUE(GetLanguageSyllableList("enx", true, true, true).empty());

    // A tag is the first byte times 1000 plus the second. For "af" that is 97 * 1000 + 102 =
    // 97102.
    EXPECT_EQ(LanguageSyllableListTag("af"), 97102);
    EXPECT_EQ(LanguageSyllableListTag("de"), 100101);
    EXPECT_EQ(LanguageSyllableListTag("zu"), 122117);
    for (const std::string& c : codes) {
        SCOPED_TRACE(c);
        EXPECT_EQ(GetLanguageSyllableListByTag(LanguageSyllableListTag(c), true, false, true),
                  GetLanguageSyllableList(c, true, false, true));
        // Two empty lists would pass the comparison above, so this makes sure that the tag really
        // finds a table.
        EXPECT_FALSE(GetLanguageSyllableListByTag(LanguageSyllableListTag(c), true, false, false).empty());
    }
    // Bytes are taken to their low eight bits: 97102 + 256 * 1000 names "af" too.
    EXPECT_EQ(GetLanguageSyllableListByTag(97102 + 256000, true, false, false), Section("af", 0));
    EXPECT_TRUE(GetLanguageSyllableListByTag(0, true, true, true).empty());
    // A negative tag must not be taken for its positive counterpart.
    EXPECT_TRUE(GetLanguageSyllableListByTag(-97102, true, true, true).empty());
}

TEST(LanguageSyllables, DefaultListByUiLanguage)
{
    // The interface language numbers have gaps: 5, 10, 13 and 14 have no default table.
    const std::map<int, std::string> codes = {{0, "en"},  {1, "de"},  {2, "da"}, {3, "pt"}, {4, "es"},
                                              {6, "fr"},  {7, "ru"},  {8, "nl"}, {9, "it"}, {11, "sr"},
                                              {12, "pl"}, {15, "bg"}, {16, "hu"}};
    // Runs past both ends of the map, so negative numbers and those above 16 are covered as well
    // as the gaps. For each of these the code must be an empty string.
    for (int id = -2; id <= 18; ++id) {
        const auto it = codes.find(id);
        EXPECT_EQ(DefaultSyllableListCode(id), it == codes.end() ? std::string() : it->second) << id;
    }

    std::string memo = "kept";
    EXPECT_TRUE(LoadDefaultSyllableList(0, true, false, false, memo));
    std::string joined;
    // Builds the expected text with a line break between entries but none before the first or
    // after the last.
    for (const std::string& e : Section("en", 0)) joined += (joined.empty() ? "" : "\r\n") + e;
    EXPECT_EQ(memo, joined);
    EXPECT_EQ(memo.substr(0, 8), "0834 A\r\n");
    EXPECT_NE(memo.substr(memo.size() - 2), "\r\n");
    // 26 single letters joined by 25 line breaks; a trailing break would make it 26.
    EXPECT_EQ(std::count(memo.begin(), memo.end(), '\n'), 25);

    // With no table for the language the function returns false and must leave the caller's text
    // alone. The text is set again in each round so that one failure doesn't spread to the next.
    for (int id : {5, 10, 13, 14, 99}) {
        memo = "kept";
        EXPECT_FALSE(LoadDefaultSyllableList(id, true, true, true, memo));
        EXPECT_EQ(memo, "kept");
    }
    memo = "kept";
    // Language 1 does have a table, but without a section there is nothing to load. This too is
    // reported as false, and the text is kept instead of being cleared.
    EXPECT_FALSE(LoadDefaultSyllableList(1, false, false, false, memo));
    EXPECT_EQ(memo, "kept");
}
