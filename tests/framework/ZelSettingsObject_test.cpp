/*
 * Exercises the settings object from single items up to whole files: adding items, reading their
 * values by type, and saving, finding, loading and listing settings files. File tests first build
 * SettingsFolders, which redirects the program and configuration folders into a temporary tree,
 * and most then fill a Schema with a few items and two combo boxes. They write INI text and look
 * at the values a load leaves behind, or save and compare the bytes. The folders have to be
 * redirected before the first load or save, or a test would touch the real settings.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "SprResGlobal.h"
#include "ZelConfig.h"
#include "ZelSettingsObject.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the \r\n pairs that the tests compare. A file that cannot be opened reads as
// an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Creates the folders on the way and replaces an existing file. The stream is a temporary, so the
// text is on disk when the function returns.
void WriteAll(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

// A combo box as the settings object sees it.
struct FakeCombo : TSettingsComponent {
    // The settings object keeps a pointer to the component, so a test plays the user by setting
    // this text and sees a load by reading it.
    std::string text;
    std::string GetText() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
};

// Temporary program and configuration folders for one test.
struct SettingsFolders {
    fs::path root, prog, config;
    std::string oldConfig;
    SettingsFolders() {
        // Process ID and random number keep test runs at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("lexavo_settings_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(std::random_device{}()));
        prog = root / "prog";
        config = root / "config";
        fs::create_directories(prog);
        fs::create_directories(config);
        // Unset and empty both leave oldConfig empty, and the destructor then unsets the variable.
        if (const char* c = std::getenv("XDG_CONFIG_HOME")) oldConfig = c;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        SetProgramFolderOverride(prog.string());
    }
    // The redirection is taken back first and the tree deleted last, with all that the test wrote
    // into it.
    ~SettingsFolders() {
        SetProgramFolderOverride("");
        if (oldConfig.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        fs::remove_all(root);
    }
    // The user's settings folder as the tests expect it; its last part equals the ProgName set in
    // Schema.
    fs::path User() const { return config / "Quennel Media" / "Lexavo"; }
};

// The shape of the program's own schema: a creator tab with a few items and the two
// stored combo boxes.
struct Schema {
    TSettingsObj so;
    FakeCombo length, number;
    int32_t tab = 0, upper = 0, sep = 0, writing = 0;
    Schema() {
        so.ProgName = "Lexavo";
        so.SetProgFileExtSettings("lxs");
        so.TabAlwaysOnTop = true;
        // Both texts equal the defaults registered below, so a fresh Schema counts as unchanged
        // and a save writes no key for them.
        length.text = "3-6";
        number.text = "6";
        so.RegisterComboBox(&length, "creator", "length", "3-6");
        so.RegisterComboBox(&number, "creator", "number", "6");
        tab = so.AddTab(1000, "creator");
        // 10, 11 and 12 are fixed item IDs, while the -1 of the radio items lets the object assign
        // the next free one. The returned IDs are kept so that tests need not repeat the numbers.
        upper = so.AddCheckBox(tab, 1001, false, "upper", false, 10, false, 0);
        sep = so.AddEdit(tab, 1002, false, "separator", " ", 11, false, 0, 0);
        writing = so.AddRadioGroup(tab, "writing", 0, 12);
        so.AddRadioItem(tab, writing, 0, "normal", 1003, false, 0, 0, -1);
        so.AddRadioItem(tab, writing, 1, "uppercase", 1004, false, 0, 0, -1);
    }
};

}  // namespace

TEST(SettingsItems, SlotsAndDuplicateIDs) {
    TSettingsObj so;
    // An ID is also a slot index: asking for 5 in an empty object creates slots 0 to 5, hence the
    // count of 6.
    int32_t id = so.AddEdit(0, 0, false, "k", "default", 5, false, 0, 0);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(so.SlotCount(), 6);
    // Slot 2 is a gap but lies in range, so it reads as empty text. Only indexes outside 0 to 5
    // give the fallback.
    EXPECT_EQ(so.GetSettingStr(2, "fallback"), "");
    EXPECT_EQ(so.GetSettingStr(5, "fallback"), "default");
    EXPECT_EQ(so.GetSettingStr(6, "fallback"), "fallback");
    EXPECT_EQ(so.GetSettingStr(-1, "fallback"), "fallback");
    try {
        // The duplicate is refused by an exception whose text names the ID, the slot count and the
        // new key. The count stays 6, so the failed call left no slot behind and the caption after
        // it gets ID 6.
        so.AddEdit(0, 0, false, "second", "x", 5, false, 0, 0);
        FAIL() << "no error for a duplicate ID";
    } catch (const ESettingsError& e) {
        EXPECT_STREQ(e.what(), "SO-CONTROL-ID 5 ALREADY IN USE - LEN=6 - INIKEY=second");
    }
    EXPECT_EQ(so.SlotCount(), 6);
    EXPECT_EQ(so.AddCaption(0, 0, true, false, 0, 0, -1), 6);
    EXPECT_FALSE(so.SetItemHint(99, 1));
    EXPECT_TRUE(so.SetItemHint(5, 1));
}

TEST(SettingsItems, DefaultsOfTheAdders) {
    TSettingsObj so;
    // The group's default has to be known before its items are added: each item compares its own
    // value with it, so with default 2 only the third one starts as "1".
    int32_t g = so.AddRadioGroup(0, "g", 2, -1);
    int32_t r0 = so.AddRadioItem(0, g, 0, "a", 0, false, 0, 0, -1);
    int32_t r1 = so.AddRadioItem(0, g, 1, "b", 0, false, 0, 0, -1);
    int32_t r2 = so.AddRadioItem(0, g, 2, "c", 0, false, 0, 0, -1);
    EXPECT_EQ(so.GetSettingStr(r0, ""), "0");
    EXPECT_EQ(so.GetSettingStr(r1, ""), "0");
    EXPECT_EQ(so.GetSettingStr(r2, ""), "1");
    EXPECT_EQ(so.Item(g)->ChildIDs, (std::vector<int32_t>{r0, r1, r2}));
    EXPECT_EQ(so.GetSettingStr(g, ""), "2");
    // The key is matched with its case, so "B" finds nothing and the given 9 comes back.
    EXPECT_EQ(so.RadioValueOfKey(g, "b", 9), 1);
    EXPECT_EQ(so.RadioValueOfKey(g, "B", 9), 9);

    // The number beside a text default is read once the blanks are trimmed: " 42 " gives 42. "4x"
    // is no whole number and gives 0, not 4.
    int32_t e1 = so.AddEdit(0, 0, false, "e1", " 42 ", -1, false, 0, 0);
    int32_t e2 = so.AddEdit(0, 0, false, "e2", "4x", -1, false, 0, 0);
    EXPECT_EQ(so.Item(e1)->DefaultInt, 42);
    EXPECT_EQ(so.Item(e2)->DefaultInt, 0);
    // A code page is kept as text by its name and as a number by its value, so both getters answer
    // for the same item.
    int32_t cp = so.AddCodePageComboBox(0, 0, false, "encoding", 65001, -1, false, 0, 0);
    EXPECT_EQ(so.GetSettingStr(cp, ""), "utf8");
    EXPECT_EQ(so.GetSettingInt(cp, 0), 65001);
}

// Settings values, INI values and command-line values share one integer reader: an
// optional single sign and decimal digits (blanks around them trimmed by the settings).
TEST(SettingsItems, WholeNumbersTakeOneSignAndDigitsOnly) {
    // A value is compared only where the text is accepted. 2147483647 is the largest number taken;
    // one more is refused instead of wrapping or being clamped.
    struct Case {
        std::string text;
        bool whole;
        int32_t value;
    } cases[] = {{"12", true, 12},     {" -7 ", true, -7},   {"+3", true, 3},     {"--5", false, 0},
                 {"+-20", false, 0},   {"--5000", false, 0}, {"$10", false, 0},   {"0x10", false, 0},
                 {"%101", false, 0},   {"&17", false, 0},    {"-", false, 0},     {"", false, 0},
                 {"2147483647", true, INT32_MAX},            {"2147483648", false, 0}};
    for (const auto& c : cases) {
        int32_t n = 0;
        EXPECT_EQ(SettingsWholeNumber(c.text, n), c.whole) << c.text;
        if (c.whole) {
            EXPECT_EQ(n, c.value) << c.text;
        }
        TDocINI ini;
        // The blanks are trimmed before the INI sees the text, so " -7 " is stored as -7 and both
        // readers have to agree on it.
        ini.WriteString("s", "k", TrimStr(c.text));
        int32_t v = 0;
        EXPECT_EQ(ini.TryReadInteger("s", "k", v), c.whole) << c.text;
    }
    // A value that is no whole number falls back to the default of the item.
    TSettingsObj so;
    const int32_t id = so.AddEdit(0, 0, false, "k", "--5", -1, false, 0, 0);
    EXPECT_EQ(so.Item(id)->DefaultInt, 0);
}

TEST(SettingsItems, TypedGetters) {
    TSettingsObj so;
    int32_t id = so.AddEdit(0, 0, false, "k", "7", -1, false, 0, 0);
    // ValueInt is what remains when the text is no number, as for "abc", "nan" or "1/0". Numbers
    // are rounded with halves going to the even side: 2.5 gives 2, 3.5 gives 4 and 1/2 gives 0. A
    // comma works as a decimal point, and 1e30 is clamped to INT32_MAX. The -99 never shows,
    // because the item exists.
    struct Case {
        std::string text;
        int32_t valueInt;
        int32_t expected;
    } cases[] = {
        {"2.5", 7, 2},   {"3.5", 7, 4},   {"3,7", 7, 4},         {"3.6", 7, 4},  {"1/2", 7, 0},
        {"1/4", 7, 0},   {"abc", 7, 7},   {" 12 ", 0, 12},       {"$10", 3, 3}, {"1e30", 7, INT32_MAX},
        {"-1e30", 7, INT32_MIN}, {"nan", 7, 7}, {"1/0", 7, 7}, {"", 5, 5},
    };
    for (const auto& c : cases) {
        // Text and number are set directly, so they can disagree and show which of them the getter
        // used.
        so.Item(id)->ValueText = c.text;
        so.Item(id)->ValueInt = c.valueInt;
        EXPECT_EQ(so.GetSettingInt(id, -99), c.expected) << c.text;
    }
    so.Item(id)->ValueText = "inf";
    so.Item(id)->ValueInt = 7;
    const int32_t inf = so.GetSettingInt(id, -99);
    EXPECT_TRUE(inf == INT32_MAX || inf == 7) << inf;  // either clamped or not a number: never undefined

    so.Item(id)->ValueText = "1,5";
    EXPECT_DOUBLE_EQ(double(so.GetSettingFloat(id, 0)), 1.5);
    so.Item(id)->ValueText = "3/4";
    EXPECT_DOUBLE_EQ(double(so.GetSettingFloat(id, 0)), 0.75);
    // Unlike the integer getter, the float getter ignores ValueInt, still 7 here, and returns the
    // caller's 9.5.
    so.Item(id)->ValueText = "x";
    EXPECT_DOUBLE_EQ(double(so.GetSettingFloat(id, 9.5)), 9.5);

    // The boolean getter looks at ValueInt alone; the text "true" changes nothing while the number
    // is 0.
    so.Item(id)->ValueText = "true";
    so.Item(id)->ValueInt = 0;
    EXPECT_FALSE(so.GetSettingBool(id, true));
    so.Item(id)->ValueInt = 1;
    EXPECT_TRUE(so.GetSettingBool(id, false));
    EXPECT_TRUE(so.GetSettingBool(500, true));
}

TEST(SettingsFiles, DefaultsWriteNothingAndTheExampleFile) {
    SettingsFolders folders;
    Schema s;
    std::string addedBySaveEvent;
    s.so.OnSaveSettings = [&](TConfigSaver& doc) { doc.WriteString("windowsize", "width", "800"); };
    const fs::path file = folders.root / "defaults.lxs";
    // Kind 2 takes the path as given. All items are at their defaults, so the file holds only what
    // the save event added.
    ASSERT_TRUE(s.so.SaveSettings(2, file.string(), false));
    EXPECT_EQ(ReadAll(file), "[windowsize]\r\nwidth=800\r\n");

    // Only what differs from its default is written: the number 10 and the autosave flag. The
    // event's section comes last, after the object's own.
    s.number.text = "10";
    s.so.SetAutoSaveOnExit(true);
    ASSERT_TRUE(s.so.SaveSettings(2, file.string(), false));
    EXPECT_EQ(ReadAll(file), "[creator]\r\nnumber=10\r\n[settings]\r\nautosave=1\r\n[windowsize]\r\nwidth=800\r\n");
}

TEST(SettingsFiles, MissingKeysGoBackToDefaultsOnlyWhenAsked) {
    SettingsFolders folders;
    Schema s;
    const fs::path file = folders.root / "some.lxs";
    WriteAll(file, "[creator]\r\nupper=1\r\n");
    // Changes a value whose key is absent from the file, so the load shows whether it resets or
    // keeps it. With the flag on it returns to a blank, with the flag off it stays "changed".
    s.so.Item(s.sep)->ValueText = "changed";
    ASSERT_TRUE(s.so.LoadSettings(file.string(), false));
    EXPECT_TRUE(s.so.GetSettingBool(s.upper, false));
    EXPECT_EQ(s.so.GetSettingStr(s.sep, ""), " ");

    s.so.Item(s.sep)->ValueText = "changed";
    s.so.LoadDefaultValueIfNoKey = false;
    ASSERT_TRUE(s.so.LoadSettings(file.string(), false));
    EXPECT_EQ(s.so.GetSettingStr(s.sep, ""), "changed");
}

// Components with keys of their own get their registered section and the object's flags;
// the batch output panel (kind 2) never gets the first-load flag.
TEST(SettingsFiles, OwnKeyComponentsGetTheirSectionAndFlags) {
    // Records what the settings object passes in. The saving side writes the key "mine" and the
    // loading side expects it, which proves that both get the same section of the same file.
    struct OwnKeys : TSettingsComponent {
        std::string savedSection, loadedSection;
        bool noDefaults = false, windowSize = false, defaultIfNoKey = false, firstLoad = false;
        int saves = 0, loads = 0;
        void SaveOwnSettings(TConfigSaver& doc, const std::string& section, bool saveNoDefaultValues,
                             bool saveWindowSize) override {
            ++saves;
            savedSection = section;
            noDefaults = saveNoDefaultValues;
            windowSize = saveWindowSize;
            doc.WriteString(section, "mine", "1");
        }
        void LoadOwnSettings(TConfigSaver& doc, const std::string& section, bool loadDefaultValueIfNoKey,
                             bool first) override {
            ++loads;
            loadedSection = section;
            defaultIfNoKey = loadDefaultValueIfNoKey;
            firstLoad = first;
            std::string v;
            EXPECT_TRUE(doc.TryReadString(section, "mine", v));
        }
    };
    SettingsFolders folders;
    Schema s;
    OwnKeys list, panel;
    // The second argument is the kind; it alone decides here which of the two components may see
    // the first-load flag.
    s.so.RegisterComponent(&list, 1, "filelist", "", 0, "");
    s.so.RegisterComponent(&panel, 2, "output", "", 0, "");
    s.so.SaveNoDefaultValues = false;
    s.so.SetSaveWindowSize(false);
    const fs::path file = folders.root / "own.lxs";
    ASSERT_TRUE(s.so.SaveSettings(2, file.string(), false));
    EXPECT_EQ(list.saves, 1);
    EXPECT_EQ(list.savedSection, "filelist");
    EXPECT_EQ(panel.savedSection, "output");
    EXPECT_FALSE(list.noDefaults);
    EXPECT_FALSE(list.windowSize);
    s.so.SaveNoDefaultValues = true;
    s.so.SetSaveWindowSize(true);
    ASSERT_TRUE(s.so.SaveSettings(2, file.string(), false));
    EXPECT_TRUE(panel.noDefaults);
    EXPECT_TRUE(panel.windowSize);

    s.so.LoadDefaultValueIfNoKey = false;
    // While this is false a load counts as the first one. The same file is then loaded with it
    // true, and the list's flag has to be gone.
    s.so.ProgObjInitialized = false;
    ASSERT_TRUE(s.so.LoadSettings(file.string(), false));
    EXPECT_EQ(list.loadedSection, "filelist");
    EXPECT_EQ(panel.loadedSection, "output");
    EXPECT_FALSE(list.defaultIfNoKey);
    EXPECT_TRUE(list.firstLoad);
    EXPECT_FALSE(panel.firstLoad);
    s.so.ProgObjInitialized = true;
    ASSERT_TRUE(s.so.LoadSettings(file.string(), false));
    EXPECT_FALSE(list.firstLoad);
    EXPECT_EQ(list.loads, 2);
}

TEST(SettingsFiles, RadioGroupsLoadByValueKeyOrNumber) {
    SettingsFolders folders;
    Schema s;
    const fs::path file = folders.root / "r.lxs";
    // A group accepts an item's key or its number. "nothing" matches neither and ends at the
    // group's default 0. Both the getter and ValueInt are checked, so text and number cannot drift
    // apart.
    struct Case {
        std::string stored;
        int32_t expected;
    } cases[] = {{"uppercase", 1}, {"1", 1}, {"normal", 0}, {"nothing", 0}};
    for (const auto& c : cases) {
        WriteAll(file, "[creator]\r\nwriting=" + c.stored + "\r\n");
        ASSERT_TRUE(s.so.LoadSettings(file.string(), false));
        EXPECT_EQ(s.so.GetSettingInt(s.writing, -1), c.expected) << c.stored;
        EXPECT_EQ(s.so.Item(s.writing)->ValueInt, c.expected) << c.stored;
    }
}

TEST(SettingsFiles, SearchOrderOfABareName) {
    SettingsFolders folders;
    Schema s;
    // Listed in the order of the search: the bare name in the working, program and user folder,
    // then the name with the extension in the program and user folder. Each file stores its own
    // tag as the length.
    std::vector<std::pair<fs::path, std::string>> places = {
        {fs::current_path() / "lexavo_search_probe", "cwd"},
        {folders.prog / "lexavo_search_probe", "prog"},
        {folders.User() / "lexavo_search_probe", "user"},
        {folders.prog / "lexavo_search_probe.lxs", "prog-ext"},
        {folders.User() / "lexavo_search_probe.lxs", "user-ext"},
    };
    for (const auto& [path, tag] : places) WriteAll(path, "[creator]\r\nlength=" + tag + "\r\n");
    // The file found is deleted after each round, so the next round has to fall through to the
    // next place in the list.
    for (const auto& [path, tag] : places) {
        ASSERT_TRUE(s.so.LoadSettings("lexavo_search_probe", false));
        EXPECT_EQ(s.length.text, tag);
        fs::remove(path);
    }
    EXPECT_FALSE(s.so.LoadSettings("lexavo_search_probe", false));
    EXPECT_EQ(s.length.text, "user-ext");  // nothing read: nothing changed
}

TEST(SettingsFiles, StartFileFromTheProgramFolderFirstAndCommandLineFiles) {
    SettingsFolders folders;
    Schema s;
    WriteAll(folders.prog / "start.lxs", "[creator]\r\nnumber=11\r\n");
    WriteAll(folders.User() / "start.lxs", "[creator]\r\nnumber=22\r\n");
    // Both folders have a start file; 11 and not 22 shows that the program folder wins and the
    // user's file is not loaded on top.
    EXPECT_TRUE(s.so.LoadStartSettings());
    EXPECT_EQ(s.number.text, "11");

    WriteAll(folders.root / "one.lxs", "[creator]\r\nlength=1\r\n");
    WriteAll(folders.root / "two.LXS", "[creator]\r\nlength=2\r\n");
    // Settings files are picked out by their extension in either case, and "-x" is passed over.
    // They load in order, so the later length=2 replaces the 1. The missing last file makes the
    // call fail, yet what was loaded before it stays.
    s.so.CommandLineParams = {(folders.root / "one.lxs").string(), "-x", (folders.root / "two.LXS").string(),
                              (folders.root / "missing.lxs").string()};
    EXPECT_FALSE(s.so.LoadStartSettings());  // the last one is missing
    EXPECT_FALSE(s.so.StartSettingsLoaded());
    EXPECT_EQ(s.length.text, "2");
}

TEST(SettingsFiles, MessagesOnSaveAndLoad) {
    SettingsFolders folders;
    Schema s;
    // Keeps each message as caption number, text number and error flag, in the order shown.
    std::vector<std::tuple<int32_t, int32_t, bool>> shown;
    s.so.OnShowMessage = [&](int32_t c, int32_t t, bool e) { shown.emplace_back(c, t, e); };
    // Gives the file a key to hold, as a Schema at its defaults writes none.
    s.so.OnSaveSettings = [](TConfigSaver& doc) { doc.WriteString("windowsize", "top", "0"); };
    EXPECT_FALSE(s.so.LoadSettings("start.lxs", true));
    EXPECT_FALSE(s.so.LoadSettings("other", true));
    EXPECT_TRUE(s.so.SaveSettings(1, "p.lxs", true));
    EXPECT_TRUE(fs::exists(folders.User() / "p.lxs"));
    // "p" is found in the user folder only once the extension is added, where kind 1 saved it a
    // step before.
    EXPECT_TRUE(s.so.LoadSettings("p", true));
    // A plain file stands where the path needs a folder, so the save fails whatever rights the
    // test runs with.
    WriteAll(folders.root / "blocker", "file");
    EXPECT_FALSE(s.so.SaveSettings(2, (folders.root / "blocker" / "x.lxs").string(), true));
    // An unknown kind is refused. With messages off it adds nothing, so five entries are expected
    // for six calls.
    EXPECT_FALSE(s.so.SaveSettings(7, "x.lxs", false));
    using T = std::tuple<int32_t, int32_t, bool>;
    EXPECT_EQ(shown, (std::vector<T>{T{8, 843, true}, T{8, 164, true}, T{1, 190, false}, T{1, 191, false},
                                     T{8, 163, true}}));
}

TEST(SettingsFiles, ResetKeepsSaveOptions) {
    Schema s;
    // Both options are switched on before the reset and have to survive it, while the item returns
    // to its default blank and the combo box to its registered 6.
    s.so.SetAutoSaveOnExit(true);
    s.so.SetSaveToAppDir(true);
    s.so.Item(s.sep)->ValueText = "x";
    s.number.text = "99";
    int resets = 0;
    s.so.OnResetSettings = [&](TSettingsObj* sender) {
        EXPECT_EQ(sender, &s.so);
        ++resets;
    };
    s.so.ResetToDefaults();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(s.so.GetSettingStr(s.sep, ""), " ");
    EXPECT_EQ(s.number.text, "6");
    EXPECT_TRUE(s.so.AutoSaveOnExit());
    EXPECT_TRUE(s.so.SaveToAppDir());
}

TEST(SettingsFiles, ProfilesAreListedOnceWithoutTheStartFile) {
    SettingsFolders folders;
    Schema s;
    // "a" lies in both folders and is listed once. The start file and the .txt file are left out,
    // and B sorts between a and d, so case does not count in the order.
    for (auto p : {folders.prog / "a.lxs", folders.User() / "a.lxs", folders.User() / "B.lxs",
                   folders.User() / "start.lxs", folders.User() / "c.txt", folders.prog / "d.lxs"})
        WriteAll(p, "[x]\r\ny=1\r\n");
    // A folder whose name ends in the extension is no profile.
    fs::create_directories(folders.User() / "folder.lxs");
    EXPECT_EQ(s.so.ListProfileNames(true, true), (std::vector<std::string>{"a", "B", "d"}));
    // The first flag asks for the program folder, the second for the user's. The user folder alone
    // gives a and B.
    EXPECT_EQ(s.so.ListProfileFiles(false, true).size(), 2u);
    EXPECT_EQ(s.so.ListProfileNames(true, false), (std::vector<std::string>{"a", "d"}));
}

TEST(SettingsFiles, NamesNeverLeaveTheSettingsFolders) {
    // Parent references, separators and the empty name are refused, while a blank inside a name is
    // allowed.
    EXPECT_FALSE(IsSafeSettingsFileName("../evil"));
    EXPECT_FALSE(IsSafeSettingsFileName(".."));
    EXPECT_FALSE(IsSafeSettingsFileName("a/b"));
    EXPECT_FALSE(IsSafeSettingsFileName(""));
    EXPECT_TRUE(IsSafeSettingsFileName("my profile"));
    SettingsFolders folders;
    WriteAll(folders.root / "outside.lxs", "[creator]\r\nlength=outside\r\n");
    Schema s;
    // A relative name climbing out of the settings folders is not searched there.
    EXPECT_FALSE(s.so.LoadSettings("../../outside", false));
    // The length still has its starting text, so the refused load changed nothing.
    EXPECT_EQ(s.length.text, "3-6");
    EXPECT_FALSE(WriteUserSettingsFile("Lexavo", "../escape.cfg", "x"));
}

TEST(SettingsFiles, GarbageAndHugeFilesLoadWithoutHarm) {
    SettingsFolders folders;
    Schema s;
    // A fixed seed makes the same 100000 bytes on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::string junk;
    for (int i = 0; i < 100000; ++i) junk += char(rng() % 256);
    WriteAll(folders.root / "junk.lxs", junk);
    // Bytes that form no INI lines do not count as a failed load.
    EXPECT_TRUE(s.so.LoadSettings((folders.root / "junk.lxs").string(), false));
    std::string huge = "[creator]\r\nlength=" + std::string(10 << 20, 'x') + "\r\n";
    WriteAll(folders.root / "huge.lxs", huge);
    EXPECT_TRUE(s.so.LoadSettings((folders.root / "huge.lxs").string(), false));
    // 10 << 20 is 10485760 characters, and the value has to come back without being cut.
    EXPECT_EQ(s.length.text.size(), size_t(10 << 20));
}

TEST(SettingsFiles, UserFolderDeletionAndPlainFiles) {
    SettingsFolders folders;
    EXPECT_TRUE(WriteUserSettingsFile("Lexavo", "lang.cfg", "lang=de\r\n"));
    EXPECT_EQ(ReadUserSettingsFileValue("Lexavo", "lang.cfg", "lang"), "de");
    EXPECT_EQ(ReadConfigFileValue("Lexavo", "lang.cfg", "lang", true), "de");
    // Now both folders hold the file, and "fr" shows that the program folder is asked first. The
    // last line has no line end and is still read.
    EXPECT_TRUE(WriteProgramFolderFile("lang.cfg", "x=1\r\nlang=fr"));
    EXPECT_EQ(ReadConfigFileValue("Lexavo", "lang.cfg", "lang", true), "fr");
    // Empty content is answered with false, and a read without a program name gives an empty text
    // instead of an error.
    EXPECT_FALSE(WriteProgramFolderFile("lang.cfg", ""));
    EXPECT_EQ(ReadUserSettingsFile("", "lang.cfg"), "");
    // With a folder inside, the deletion has to work through the whole tree and not just the files
    // at the top.
    fs::create_directories(folders.User() / "sub");
    // A link inside the folder is removed, never followed.
    fs::create_directories(folders.root / "keep");
    WriteAll(folders.root / "keep" / "precious", "data");
    fs::create_directory_symlink(folders.root / "keep", folders.User() / "link");
    EXPECT_TRUE(DeleteUserSettingsFolder("Lexavo"));
    EXPECT_FALSE(fs::exists(folders.User()));
    EXPECT_EQ(ReadAll(folders.root / "keep" / "precious"), "data");
    // The folder is already gone, and deleting nothing counts as success.
    EXPECT_TRUE(DeleteUserSettingsFolder("Lexavo"));
}
