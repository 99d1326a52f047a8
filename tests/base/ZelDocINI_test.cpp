/*
 * Exercises TDocINI in memory and on disk: values are written, looked at in their stored form in
 * Sections, turned into text with GetText and parsed again by LoadFromText or LoadFromFile. The
 * central rule is that a value comes back byte for byte although its pair takes a single line of
 * text, which is why line breaks and some backslashes are escaped. Other tests pin how headers,
 * comments and repeated sections are parsed and what the typed readers return on bad input. Tests
 * that touch the disk work below a TempDir, which is removed when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "PlatformFiles.h"
#include "ZelDocINI.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        // The process id and a random number keep test runs at the same time out of each other's
        // folder.
        path = fs::temp_directory_path() / ("lexavo_ini_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Reads in binary so that CR LF can be compared byte for byte; a file that cannot be opened gives
// an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(DocINI, EscapedValuesRoundTrip) {
    struct Case {
        std::string value, stored;
    } cases[] = {
        {"a\r\nb", "a\\r\\nb"},
        {"x\\ny", "x\\\\ny"},
        {"plain", "plain"},
        {"", ""},
        {"C:\\temp\\file", "C:\\temp\\file"},
    };
    // The backslash in x\ny is doubled, or it would read back as a line feed. Those in
    // C:\temp\file stand before t and f, so they stay single.
    for (const auto& c : cases) {
        TDocINI ini;
        ini.WriteString("s", "k", c.value);
        EXPECT_EQ(ini.Sections[0].Pairs[0].Value, c.stored);
        EXPECT_EQ(ini.ReadString("s", "k", "default"), c.value);
    }
}

TEST(DocINI, ValuesTheClassicFormCannotCarryStillRoundTrip) {
    for (std::string v : {std::string("a\\\r"), std::string("\\\n"), std::string("\r\\r"), std::string("\\e:x"),
                          std::string("x\\\r\n\\n\\\\r")}) {
        TDocINI ini;
        ini.WriteString("s", "k", v);
        EXPECT_EQ(ini.Sections[0].Pairs[0].Value.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(ini.ReadString("s", "k", ""), v);
        TDocINI back;
        ASSERT_TRUE(back.LoadFromText(ini.GetText()));
        EXPECT_EQ(back.ReadString("s", "k", ""), v);
    }
}

TEST(DocINI, RandomValuesRoundTripThroughText) {
    // The fixed seed draws the same values on every run, so the round number in a failure message
    // is enough to repeat it.
    std::mt19937 rng(12345);
    const char alphabet[] = {'\\', '\r', '\n', 'r', 'n', '=', '[', 'a'};
    for (int round = 0; round < 3000; ++round) {
        std::string v;
        int len = int(rng() % 12);
        for (int i = 0; i < len; ++i) v += alphabet[rng() % sizeof(alphabet)];
        TDocINI ini;
        ini.WriteString("s", "k", v);
        // A second key behind the random value shows whether a line break leaked into the text and
        // disturbed the next line.
        ini.WriteString("s", "after", "x");
        TDocINI back;
        ASSERT_TRUE(back.LoadFromText(ini.GetText()));
        // The default cannot be built from the alphabet, so a lost key is not mistaken for an
        // empty value.
        ASSERT_EQ(back.ReadString("s", "k", "<missing>"), v) << round;
        ASSERT_EQ(back.ReadString("s", "after", ""), "x");
    }
}

TEST(DocINI, LoadingLines) {
    TDocINI ini;
    ASSERT_TRUE(ini.LoadFromText("[s]\r\nk= v \r\n"));
    // Spaces around a value belong to it, while those around a section header are dropped.
    EXPECT_EQ(ini.ReadString("s", "k", ""), " v ");
    TDocINI spaced;
    spaced.LoadFromText(" [s] \r\nk=1\r\n");
    EXPECT_EQ(spaced.ReadString("s", "k", ""), "1");

    TDocINI comments;
    // Neither a pair before the first header nor the empty header [] opens a section. Both lines
    // are kept as one comment text, joined by CR LF, and GetText puts them back in front of [s].
    comments.LoadFromText("a=1\r\n[]\r\n[s]\r\nk=2\r\n");
    EXPECT_EQ(comments.Sections.size(), 1u);
    EXPECT_EQ(comments.CommentStore[0][0], "a=1\r\n[]");
    EXPECT_EQ(comments.GetText(), "a=1\r\n[]\r\n[s]\r\nk=2\r\n");

    TDocINI empty;
    EXPECT_FALSE(empty.LoadFromText(""));
    EXPECT_TRUE(empty.LoadFromText("x"));
    EXPECT_TRUE(empty.Sections.empty());
}

TEST(DocINI, HeaderWithoutPairsIsNotStored) {
    TDocINI ini;
    ini.LoadFromText("[a]\r\n[b]\r\nx=1\r\n");
    ASSERT_EQ(ini.Sections.size(), 1u);
    EXPECT_EQ(ini.Sections[0].Name, "b");
    EXPECT_EQ(ini.GetText(), "[b]\r\nx=1\r\n");
}

TEST(DocINI, RepeatedSectionsFirstWinsForStringsLastForBools) {
    TDocINI ini;
    ini.LoadFromText("[s]\r\nk=first\r\nb=1\r\n[s]\r\nk=second\r\nb=0\r\n");
    ASSERT_EQ(ini.Sections.size(), 2u);
    // ReadString stops at the first [s] and returns "first"; ReadBool gets the 0 of the second
    // [s], not the 1 of the first.
    EXPECT_EQ(ini.ReadString("s", "k", ""), "first");
    EXPECT_FALSE(ini.ReadBool("s", "b", true));
}

TEST(DocINI, MergingIntoExistingDocument) {
    TDocINI ini;
    ini.WriteString("keep", "a", "1");
    ini.WriteString("s", "old", "x");
    ini.LoadFromText("[s]\r\nnew=y\r\n[t]\r\nz=1\r\n");
    EXPECT_EQ(ini.ReadString("keep", "a", ""), "1");
    // A loaded section replaces the one of the same name as a whole, so "old" is gone; "keep",
    // which the text does not mention, stays.
    EXPECT_EQ(ini.ReadString("s", "old", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("s", "new", ""), "y");
    EXPECT_EQ(ini.ReadString("t", "z", ""), "1");
}

TEST(DocINI, MixedLineEndsLoseNoKeys) {
    TDocINI ini;
    ini.LoadFromText("[s]\r\na=1\nb=2\rc=3\r\nd=4");
    for (auto [k, v] : {std::pair{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}) EXPECT_EQ(ini.ReadString("s", k, ""), v);
}

TEST(DocINI, BoolsAndIntegers) {
    TDocINI ini;
    ini.WriteBool("s", "b", true);
    EXPECT_EQ(ini.Sections[0].Pairs[0].Value, "1");
    ini.WriteString("s", "yes", "yes");
    EXPECT_TRUE(ini.ReadBool("s", "yes", true));
    EXPECT_FALSE(ini.ReadBool("s", "yes", false));
    bool bv = true;
    // The key exists, so the call succeeds, and "yes" counts as false. ReadBool above falls back
    // to its default for the same text.
    EXPECT_TRUE(ini.TryReadBool("s", "yes", bv));
    EXPECT_FALSE(bv);
    struct Case {
        std::string text;
        bool ok;
        int32_t value;
    } cases[] = {{"12a", false, 0}, {"42", true, 42}, {"-7", true, -7}, {"", false, 0},
                 {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN}, {"+12", true, 12},
                 // one sign and decimal digits only
                 {"--5", false, 0}, {"+-20", false, 0}, {"--5000", false, 0}, {"-", false, 0},
                 {"$FF", false, 0}, {"0x10", false, 0}, {" 7", false, 0}, {"7 ", false, 0}};
    for (const auto& c : cases) {
        ini.WriteString("s", "i", c.text);
        // Starts at 99 to prove that a failed read sets the variable to 0. The limits are exact:
        // 2147483648 is one too many for int32_t, -2147483648 just fits.
        int32_t v = 99;
        EXPECT_EQ(ini.TryReadInteger("s", "i", v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    ini.WriteInteger("s", "n", -15);
    EXPECT_EQ(ini.ReadString("s", "n", ""), "-15");
}

TEST(DocINI, TablesAndListKeys) {
    TDocINI ini;
    ini.WriteStrArray2D("s", "t", {{"a", "b"}, {"c"}});
    ASSERT_EQ(ini.Sections[0].Pairs.size(), 3u);
    EXPECT_EQ(ini.Sections[0].Pairs[0].Key, "t|0|0");
    EXPECT_EQ(ini.Sections[0].Pairs[1].Key, "t|0|1");
    EXPECT_EQ(ini.Sections[0].Pairs[2].Key, "t|1|0");
    EXPECT_EQ(ini.ReadStrArray2D("s", "t"), (std::vector<std::vector<std::string>>{{"a", "b"}, {"c"}}));
    // The shorter table must also clear the old cells, or "b" would still follow "x". The empty
    // row writes no key, so reading ends at row 1 and never reaches "z".
    ini.WriteStrArray2D("s", "t", {{"x"}, {}, {"z"}});
    EXPECT_EQ(ini.ReadStrArray2D("s", "t"), (std::vector<std::vector<std::string>>{{"x"}}));
    std::vector<std::vector<std::string>> table;
    EXPECT_FALSE(ini.TryReadStrArray2D("s", "none", table));

    TDocINI list;
    list.WriteString("s", "L|0", "a");
    list.WriteString("s", "L|1", "b");
    list.WriteString("s", "L|2", "c");
    // Deleting from a numbered list closes the gap: L|2 moves down to L|1 and brings its value "c"
    // along.
    EXPECT_TRUE(list.DeleteKey("s", "L|1"));
    ASSERT_EQ(list.Sections[0].Pairs.size(), 2u);
    EXPECT_EQ(list.Sections[0].Pairs[0].Key, "L|0");
    EXPECT_EQ(list.Sections[0].Pairs[1].Key, "L|1");
    EXPECT_EQ(list.ReadString("s", "L|1", ""), "c");
    EXPECT_FALSE(list.DeleteKey("s", "nothing"));
    EXPECT_FALSE(list.DeleteKeysStartingWith("nosection", "L"));
}

TEST(DocINI, SaveCreatesFolderAndWritesCrLfWithoutBom) {
    TempDir tmp;
    const fs::path file = tmp.path / "new" / "deeper" / "start.lxs";
    TDocINI ini;
    ini.WriteString("sec", "key", "value");
    ASSERT_TRUE(ini.SaveToFile(file.string()));
    EXPECT_EQ(ReadAll(file), "[sec]\r\nkey=value\r\n");
    TDocINI back(file.string());
    EXPECT_EQ(back.ReadString("sec", "key", ""), "value");

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded.
    std::ofstream(tmp.path / "bom.ini", std::ios::binary) << "\xEF\xBB\xBF[a]\r\nb=c\r\n";
    TDocINI bom((tmp.path / "bom.ini").string());
    EXPECT_EQ(bom.ReadString("a", "b", ""), "c");
    TDocINI missing;
    EXPECT_FALSE(missing.LoadFromFile((tmp.path / "missing.ini").string()));
}

TEST(DocINI, FailedSaveReportsFailureAndKeepsOldFile) {
    TempDir tmp;
    const fs::path blocker = tmp.path / "afile";
    std::ofstream(blocker) << "I am a file";
    TDocINI ini;
    ini.WriteString("a", "b", "c");
    EXPECT_FALSE(ini.SaveToFile((blocker / "inside.ini").string()));  // folder path runs through a file
    EXPECT_FALSE(ini.SaveToFile(tmp.path.string()));                  // the target is a folder
    EXPECT_EQ(ReadAll(blocker), "I am a file");
}

TEST(DocINI, LargeValueAndGarbage) {
    TempDir tmp;
    std::string big;
    std::mt19937 rng(7);
    // Printable characters 32 to 126 include backslashes, r and n, so escapes also turn up inside
    // the megabyte.
    for (int i = 0; i < (1 << 20); ++i) big += char(32 + rng() % 95);
    big += "\r\n\\n end";
    TDocINI ini;
    ini.WriteString("s", "big", big);
    const std::string file = (tmp.path / "big.ini").string();
    ASSERT_TRUE(ini.SaveToFile(file));
    TDocINI back(file);
    EXPECT_EQ(back.ReadString("s", "big", ""), big);

    for (int round = 0; round < 300; ++round) {
        std::string junk;
        int len = int(rng() % 400);
        for (int i = 0; i < len; ++i) junk += char(rng() % 256);
        // Every third round gets a real header, as random bytes rarely form one.
        if (round % 3 == 0) junk = "[s]\n" + junk;
        TDocINI fuzzed;
        fuzzed.LoadFromText(junk);
        TDocINI again;
        again.LoadFromText(fuzzed.GetText());
        EXPECT_EQ(again.Sections.size(), fuzzed.Sections.size());
    }
}
