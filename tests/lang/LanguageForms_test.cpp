// Form checker of the language fillers. For every language whose filler sets
// anything it verifies that the filler sets exactly the entries listed in
// LanguageEntrySets.h and that every translated text keeps the form of its
// English text: placeholders, "%tab%", markup tags, links, bracketed link
// words and CR LF line breaks. English is checked against the same data, so
// the checker is in force now and for every translation that arrives.

#include "LanguageEntrySets.h"
#include "LexavoLinks.h"
#include "SprConsts.h"
#include "SprResGlobal.h"
#include "SprResProg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Marks a table slot the filler has not written. An empty string could not serve, because an entry
// filled with an empty text must count as set for FormFaults to report it.
const std::string kUnset = "\x01unset\x01";

// Turns "975-977, 980" into the set 975, 976, 977, 980. Blanks are removed and empty parts
// skipped, so an empty list gives an empty set; a part that does not begin with a number makes
// std::stoi throw. Overlapping ranges collapse, so the counts compared later are of distinct
// entries.
std::set<int32_t> ParseRanges(const std::string& ARanges)
{
    std::set<int32_t> Result;
    std::stringstream In(ARanges);
    std::string Part;
    while (std::getline(In, Part, ',')) {
        Part.erase(std::remove(Part.begin(), Part.end(), ' '), Part.end());
        if (Part.empty())
            continue;
        size_t Dash = Part.find('-');
        int32_t A = std::stoi(Part.substr(0, Dash));
        int32_t B = Dash == std::string::npos ? A : std::stoi(Part.substr(Dash + 1));
        for (int32_t N = A; N <= B; ++N)
            Result.insert(N);
    }
    return Result;
}

// The ranges are read in two ways. With the form Listed they are the entries themselves and the
// other arguments are ignored. Otherwise they are exceptions: with AFirst 1, ALast 10, ranges
// "2-3" and 4 unused, the result is 1 and 5 to 10, seven entries.
std::set<int32_t> ExpectedEntries(const TEntrySet& ASet, int32_t AFirst, int32_t ALast,
                                  const std::set<int32_t>& AUnused)
{
    const std::set<int32_t> Ranges = ParseRanges(ASet.Ranges);
    if (ASet.Form == TEntrySetForm::Listed)
        return Ranges;
    std::set<int32_t> Result;
    for (int32_t N = AFirst; N <= ALast; ++N)
        if (!AUnused.count(N) && !Ranges.count(N))
            Result.insert(N);
    return Result;
}

using TFiller = void (*)();
using TProgFiller = void (*)(int32_t);

TFiller FrameworkFiller(int32_t AID)
{
    static const std::map<int32_t, TFiller> Fillers = {
        {0, SetSprResStringsEN}, {1, SetSprResStringsDE}, {2, SetSprResStringsDA},
        {3, SetSprResStringsPTBR}, {4, SetSprResStringsES}, {5, SetSprResStringsZHSIMP},
        {6, SetSprResStringsFR}, {7, SetSprResStringsRU}, {8, SetSprResStringsNL},
        {9, SetSprResStringsIT}, {10, SetSprResStringsJA}, {11, SetSprResStringsSR},
        {12, SetSprResStringsPL}, {13, SetSprResStringsAR}, {14, SetSprResStringsKO},
        {15, SetSprResStringsBG}, {16, SetSprResStringsHU}};
    return Fillers.at(AID);
}

TProgFiller ProgramFiller(int32_t AID)
{
    // IDs 14 and 16 have no program filler. Asking for them makes at() throw std::out_of_range and
    // fails the running test, so kProgramEntrySets may list only IDs found here.
    static const std::map<int32_t, TProgFiller> Fillers = {
        {0, SetProgStringsEN}, {1, SetProgStringsDE}, {2, SetProgStringsDA},
        {3, SetProgStringsPTBR}, {4, SetProgStringsES}, {5, SetProgStringsZHSIMP},
        {6, SetProgStringsFR}, {7, SetProgStringsRU}, {8, SetProgStringsNL},
        {9, SetProgStringsIT}, {10, SetProgStringsJA}, {11, SetProgStringsSR},
        {12, SetProgStringsPL}, {13, SetProgStringsAR}, {15, SetProgStringsBG}};
    return Fillers.at(AID);
}

// What a filler writes: run it alone on a table of markers.
std::map<int32_t, std::string> RunFramework(TFiller AFiller)
{
    // SprResStrings is one global table that all these fillers write to. Assigning markers to the
    // whole of it removes what an earlier filler left. The result is a copy, so the English texts
    // stay valid while other fillers run.
    SprResStrings.assign(SprResFrameworkCount, kUnset);
    AFiller();
    std::map<int32_t, std::string> Result;
    for (int32_t N = 0; N < static_cast<int32_t>(SprResStrings.size()); ++N)
        if (SprResStrings[N] != kUnset)
            Result[N] = SprResStrings[N];
    EXPECT_EQ(SprResStrings.size(), static_cast<size_t>(SprResFrameworkCount)) << "a filler resized the table";
    return Result;
}

std::map<int32_t, std::string> RunProgram(TProgFiller AFiller)
{
    SprResStrings.assign(SprResTotalCount, kUnset);
    AFiller(SprResProgBase);
    std::map<int32_t, std::string> Result;
    for (int32_t N = 0; N < static_cast<int32_t>(SprResStrings.size()); ++N)
        if (SprResStrings[N] != kUnset)
            Result[N] = SprResStrings[N];
    return Result;
}

// Counts matches that do not overlap, because the search resumes behind each match: three CR LF
// pairs in a row hold one blank line by this count, not two. APattern must not be empty, or the
// search would never advance and the loop would not end.
size_t Count(const std::string& AText, const std::string& APattern)
{
    size_t N = 0;
    for (size_t P = AText.find(APattern); P != std::string::npos; P = AText.find(APattern, P + APattern.size()))
        ++N;
    return N;
}

// A multiset ignores order but keeps repeats. A translation may thus move its placeholders to fit
// its grammar, while dropping, doubling or exchanging one makes the sets differ.
std::multiset<std::string> Placeholders(const std::string& AText)
{
    static const std::regex Re("<(X|Y|E|C|C1|C2|F|EXT)>");
    std::multiset<std::string> Result;
    for (auto It = std::sregex_iterator(AText.begin(), AText.end(), Re); It != std::sregex_iterator(); ++It)
        Result.insert(It->str());
    return Result;
}

std::vector<std::string> LinkTargets(const std::string& AText)
{
    std::vector<std::string> Result;
    for (size_t P = AText.find("<a="); P != std::string::npos; P = AText.find("<a=", P + 3)) {
        size_t End = AText.find('>', P);
        // With P at 10 and End at 25 the target is the 12 characters from 13 to 24. A tag that is
        // never closed yields the rest of the text.
        Result.push_back(AText.substr(P + 3, End == std::string::npos ? std::string::npos : End - P - 3));
    }
    return Result;
}

bool ValidUTF8(const std::string& S)
{
    size_t i = 0;
    while (i < S.size()) {
        unsigned char C = S[i];
        // The lead byte gives the length: 0xC3 shifted by 5 is 6 and starts two bytes, 0xE2
        // shifted by 4 is 14 and starts three, 0xF0 shifted by 3 is 30 and starts four. A
        // continuation byte in this place, such as 0x80, gives 0 and is refused.
        int Len = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
        if (Len == 0 || i + Len > S.size())
            return false;
        for (int k = 1; k < Len; ++k)
            if ((static_cast<unsigned char>(S[i + k]) >> 6) != 2)
                return false;
        i += Len;
    }
    return true;
}

bool HasBiDiControl(const std::string& S)
{
    // U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069 in UTF-8
    static const char* Marks[] = {"\xD8\x9C", "\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA",
                                  "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
                                  "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9"};
    for (const char* M : Marks)
        if (S.find(M) != std::string::npos)
            return true;
    return false;
}

// Languages that link pages of their own (German, Spanish, French); all
// others keep the English link targets.
bool HasOwnPages(int32_t AID)
{
    return AID == 1 || AID == 4 || AID == 6;
}

// The form rules every text keeps relative to its English text. Returns the
// faults found, empty when the text is in order.
std::vector<std::string> FormFaults(int32_t AID, const std::string& AEnglish, const std::string& AText)
{
    // Faults are collected rather than returned at the first one, so one run shows all of them.
    // The tests below match the wording exactly, both to lift two rules for Arabic and to find an
    // expected fault, so it must be changed there as well.
    std::vector<std::string> F;
    if (AText.empty())
        F.push_back("empty text");
    if (!ValidUTF8(AText))
        F.push_back("invalid UTF-8");
    if (Placeholders(AText) != Placeholders(AEnglish))
        F.push_back("placeholders differ from English");
    if (Count(AText, "%tab%") != Count(AEnglish, "%tab%"))
        F.push_back("%tab% differs from English");
    for (const char* Tag : {"<p2>", "<a=", "</a>"})
        if (Count(AText, Tag) != Count(AEnglish, Tag))
            F.push_back(std::string("markup ") + Tag + " differs from English");
    const auto Targets = LinkTargets(AText);
    if (!HasOwnPages(AID) && Targets != LinkTargets(AEnglish))
        F.push_back("link targets differ from English");
    // This also holds for German, Spanish and French, which skip the comparison above: their pages
    // may differ from the English ones but must name the same domain.
    for (const std::string& T : Targets)
        if (T.find(LEXAVO_DOMAIN) == std::string::npos)
            F.push_back("link target outside the program's domain: " + T);
    if (Count(AText, LEXAVO_DOMAIN) != Count(AEnglish, LEXAVO_DOMAIN))
        F.push_back("web addresses differ from English");
    // Line breaks are CR LF pairs; a translation may add breaks, never drop
    // one, and keeps the blank lines between paragraphs.
    if (Count(AText, "\r") != Count(AText, "\r\n") || Count(AText, "\n") != Count(AText, "\r\n"))
        F.push_back("line break that is not CR LF");
    if (Count(AText, "\r\n") < Count(AEnglish, "\r\n"))
        F.push_back("fewer line breaks than English");
    // Needed beside the total above: a break, some text and another break make two pairs, as many
    // as one blank line has, yet separate no paragraphs.
    if (Count(AText, "\r\n\r\n") < Count(AEnglish, "\r\n\r\n"))
        F.push_back("fewer blank lines than English");
    // Brackets are compared only where the English text has them. The words inside may be
    // translated, but the first opening bracket has to stand before the first closing one.
    if (AEnglish.find('[') != std::string::npos) {
        const size_t Open = AText.find('['), Close = AText.find(']');
        if (Count(AText, "[") != Count(AEnglish, "[") || Count(AText, "]") != Count(AEnglish, "]") ||
            Open == std::string::npos || Close < Open)
            F.push_back("bracketed link words differ from English");
    }
    if (AID == 13 && HasBiDiControl(AText))
        F.push_back("direction control character");
    return F;
}

std::string Describe(const std::set<int32_t>& ASet)
{
    std::string R;
    int Shown = 0;
    for (int32_t N : ASet) {
        // Shown is compared before it is raised, so twenty numbers are printed and the dots appear
        // only if there is a twenty-first.
        if (Shown++ == 20) {
            R += " ...";
            break;
        }
        R += " " + std::to_string(N);
    }
    return R;
}

// With 1, 2, 3 expected and 2, 3, 4 set, 1 is missing and 4 is extra. std::set_difference needs
// sorted input, which std::set supplies.
void CheckEntrySet(const std::string& AWhat, const std::set<int32_t>& AExpected,
                   const std::map<int32_t, std::string>& ASet)
{
    std::set<int32_t> Actual;
    for (const auto& [N, Text] : ASet)
        Actual.insert(N);
    std::set<int32_t> Missing, Extra;
    std::set_difference(AExpected.begin(), AExpected.end(), Actual.begin(), Actual.end(),
                        std::inserter(Missing, Missing.end()));
    std::set_difference(Actual.begin(), Actual.end(), AExpected.begin(), AExpected.end(),
                        std::inserter(Extra, Extra.end()));
    EXPECT_TRUE(Missing.empty()) << AWhat << ": entries not set:" << Describe(Missing);
    EXPECT_TRUE(Extra.empty()) << AWhat << ": entries set that are not listed:" << Describe(Extra);
}

class LanguageFormsTest : public ::testing::Test {
protected:
    // Tests with this fixture leave the global table full of markers or in the last language
    // checked. Loading language 0 puts English back for whatever test runs next.
    void TearDown() override { LoadLanguageStrings(0); }
};

} // namespace

// The data itself: the ranges give the stated counts, and no language lists
// an entry that the fill sets on its own.
TEST(LanguageEntrySets, RangesGiveTheStatedCounts)
{
    const std::set<int32_t> Unused = ParseRanges(kFrameworkUnusedRanges);
    std::set<int32_t> Seen;
    for (const TEntrySet& S : kFrameworkEntrySets) {
        EXPECT_TRUE(Seen.insert(S.LanguageID).second) << S.Code;
        EXPECT_EQ(LanguageIDToCode(S.LanguageID), S.Code);
        const auto Expected = ExpectedEntries(S, 1, 974, Unused);
        EXPECT_EQ(static_cast<int32_t>(Expected.size()), S.Count) << S.Code;
        // For a set that is not Listed, ExpectedEntries has already left out the unused entries,
        // so this loop can fail only for a Listed one.
        for (int32_t N : Expected)
            EXPECT_FALSE(Unused.count(N)) << S.Code << " lists " << N;
    }
    EXPECT_EQ(Seen.size(), 17u);
    for (const TEntrySet& S : kProgramEntrySets) {
        const auto Expected = ExpectedEntries(S, 975, 1089, {});
        EXPECT_EQ(static_cast<int32_t>(Expected.size()), S.Count) << S.Code;
    }
}

TEST_F(LanguageFormsTest, FrameworkFillersSetTheirEntriesInTheEnglishForm)
{
    const std::set<int32_t> Unused = ParseRanges(kFrameworkUnusedRanges);
    const auto English = RunFramework(SetSprResStringsEN);
    for (const TEntrySet& S : kFrameworkEntrySets) {
        const auto Set = RunFramework(FrameworkFiller(S.LanguageID));
        EXPECT_FALSE(Set.empty()) << S.Code << ": its filler sets no text";
        SCOPED_TRACE(S.Code);
        CheckEntrySet(S.Code, ExpectedEntries(S, 1, 974, Unused), Set);
        for (const auto& [N, Text] : Set) {
            auto It = English.find(N);
            // An entry that English does not set is compared with an empty text, so a placeholder
            // or link in it counts as a fault. The conditional yields a temporary string, which
            // the const reference keeps alive to the end of the loop body.
            const std::string& En = It == English.end() ? std::string() : It->second;
            for (const std::string& Fault : FormFaults(S.LanguageID, En, Text))
                ADD_FAILURE() << S.Code << " entry " << N << ": " << Fault;
        }
    }
}

TEST_F(LanguageFormsTest, ProgramFillersSetTheirEntriesInTheEnglishForm)
{
    const auto English = RunProgram(SetProgStringsEN);
    for (const TEntrySet& S : kProgramEntrySets) {
        const auto Set = RunProgram(ProgramFiller(S.LanguageID));
        // A program filler that sets nothing is passed over as a translation yet to come, whereas
        // an empty framework filler fails its test. English may not be empty, since the others are
        // measured by it.
        if (Set.empty() && S.LanguageID != 0)
            continue;
        SCOPED_TRACE(S.Code);
        CheckEntrySet(S.Code, ExpectedEntries(S, 975, 1089, {}), Set);
        for (const auto& [N, Text] : Set) {
            auto It = English.find(N);
            const std::string& En = It == English.end() ? std::string() : It->second;
            auto Faults = FormFaults(S.LanguageID, En, Text);
            // Entry 1009 has one blank line in Arabic and two in the other languages, so the two
            // lower bounds on breaks do not suit it. The remaining rules still apply to this
            // entry.
            if (S.LanguageID == 13 && N == 1009) // Arabic: two paragraphs only
                std::erase(Faults, std::string("fewer line breaks than English"));
            if (S.LanguageID == 13 && N == 1009)
                std::erase(Faults, std::string("fewer blank lines than English"));
            for (const std::string& Fault : Faults)
                ADD_FAILURE() << S.Code << " entry " << N << ": " << Fault;
        }
    }
}

// Forms the program's code relies on, in every language present.
TEST_F(LanguageFormsTest, ProgramTextsKeepTheFormsTheCodeReliesOn)
{
    InitSprResProg();
    for (const TEntrySet& S : kProgramEntrySets) {
        // RunProgram overwrites the global table with markers, so the language must be loaded
        // after this check, not before it.
        if (S.LanguageID != 0 && RunProgram(ProgramFiller(S.LanguageID)).empty())
            continue;
        SCOPED_TRACE(S.Code);
        LoadLanguageStrings(S.LanguageID);
        ASSERT_EQ(SprResStrings.size(), 1098u);
        EXPECT_EQ(Count(SprResStrings[1007], "\r\n\r\n"), 1u);
        EXPECT_EQ(Count(SprResStrings[1008], "\r\n\r\n"), 1u);
        const std::string& Missing = SprResStrings[1009];
        if (S.LanguageID == 13) {
            EXPECT_EQ(Count(Missing, "\r\n\r\n"), 1u);
            // Positions are appended directly to this text. In Arabic they continue the same line,
            // so the trailing space is what separates them.
            EXPECT_EQ(Missing.back(), ' ');
        } else {
            EXPECT_EQ(Count(Missing, "\r\n\r\n"), 2u);
            for (const TMissingPositionsLabel& L : kMissingPositionsLabels) {
                if (L.LanguageID == S.LanguageID) {
                    // rfind locates the last blank line and 4 skips its two CR LF pairs, so the
                    // last paragraph has to be exactly the label, with nothing between it and the
                    // positions appended.
                    EXPECT_EQ(Missing.substr(Missing.rfind("\r\n\r\n") + 4), L.Label);
                }
            }
        }
        const std::string& Help = SprResStrings[1089];
        EXPECT_EQ(Count(Help, "<a="), 1u);
        EXPECT_EQ(Count(Help, "</a>"), 1u);
        const auto Targets = LinkTargets(Help);
        ASSERT_EQ(Targets.size(), 1u);
        EXPECT_EQ(Targets[0], LexavoLinks::ProductPage(S.LanguageID));
        if (S.LanguageID == 13) {
            EXPECT_EQ(Help.rfind("<a=", 0), 0u);
        }
        EXPECT_NE(SprResStrings[1085].find("Quennel Media"), std::string::npos);
        for (int32_t N = 975; N < 1098; ++N)
            EXPECT_TRUE(Placeholders(SprResStrings[N]).empty()) << N;
        EXPECT_EQ(SprResStrings[1090], "CSV");
    }
}

// The checker itself finds the faults it is there for.
TEST(FormChecker, FindsBrokenTranslations)
{
    const std::string En = "With <E>, the character <C> in \"<F>\" is lost.\r\n\r\nUse %tab% [these placeholders] <p2><a=" LEXAVO_URL_SUPPORT ">x</a>";
    const std::string Good = "Mit <E> geht in \"<F>\" das Zeichen <C> verloren.\r\n\r\nNutze %tab% [diese Platzhalter] <p2><a=" LEXAVO_URL_SUPPORT ">x</a>";
    EXPECT_TRUE(FormFaults(2, En, Good).empty());
    // The samples run as language 2, which must keep the English link targets; as 1, 4 or 6 the
    // sample with another target would pass that rule.
    const std::pair<std::string, std::string> Broken[] = {
        {"placeholders differ from English", "Mit <E> geht <X> verloren.\r\n\r\n%tab% [a] <p2><a=" LEXAVO_URL_SUPPORT ">x</a>"},
        {"%tab% differs from English", "<E> <C> <F>\r\n\r\n%TAB% [a] <p2><a=" LEXAVO_URL_SUPPORT ">x</a>"},
        {"markup <p2> differs from English", "<E> <C> <F>\r\n\r\n%tab% [a] <a=" LEXAVO_URL_SUPPORT ">x</a>"},
        {"link targets differ from English", "<E> <C> <F>\r\n\r\n%tab% [a] <p2><a=" LEXAVO_URL_CONTACT ">x</a>"},
        {"line break that is not CR LF", "<E> <C> <F>\r\n\r\n\n%tab% [a] <p2><a=" LEXAVO_URL_SUPPORT ">x</a>"},
        {"fewer blank lines than English", "<E> <C> <F>\r\n%tab%\r\n[a] <p2><a=" LEXAVO_URL_SUPPORT ">x</a>"},
        {"bracketed link words differ from English", "<E> <C> <F>\r\n\r\n%tab% a <p2><a=" LEXAVO_URL_SUPPORT ">x</a>"},
    };
    for (const auto& [Fault, Text] : Broken) {
        const auto Faults = FormFaults(2, En, Text);
        EXPECT_NE(std::find(Faults.begin(), Faults.end(), Fault), Faults.end()) << Fault;
    }
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the escape.
    EXPECT_TRUE(HasBiDiControl("\xE2\x80\x8F" "abc"));
    EXPECT_FALSE(FormFaults(13, "a", "\xD8\xA7").size());
    EXPECT_EQ(FormFaults(13, "a", "\xE2\x80\x8F\xD8\xA7"), std::vector<std::string>{"direction control character"});
    // German, Spanish and French may link pages of their own.
    EXPECT_TRUE(FormFaults(1, "<a=" LEXAVO_URL_SUPPORT ">x</a>", "<a=" LEXAVO_URL_SUPPORT_DE ">x</a>").empty());
    EXPECT_FALSE(FormFaults(1, "<a=" LEXAVO_URL_SUPPORT ">x</a>", "<a=example.org>x</a>").empty());
}
