#include "settingscontainers/ZelFileNameCreator.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// 5 March 2026, 09:04:03.
TDateTime PinnedTime()
{
    TDateTime D = 0, T = 0;
    TryEncodeDate(2026, 3, 5, D);
    TryEncodeTime(9, 4, 3, 0, T);
    return D + T;
}

// A builder for file 7 of 120 with the clock pinned.
TFileNameCreatorObj Builder(const std::string& ASource)
{
    TFileNameCreatorObj C;
    C.Now = PinnedTime;
    C.SetFileNameOld(ASource);
    C.FileNumber = 7;
    C.FileCount = 120;
    return C;
}

TEST(FileNameCreator, SettersTrimNormaliseAndClearKeepsOptions)
{
    TFileNameCreatorObj C;
    EXPECT_EQ(C.FileNumber, 1);
    EXPECT_EQ(C.FileCount, 1);
    EXPECT_TRUE(C.ExtensionAlwaysLowerCase);
    EXPECT_TRUE(C.RemoveDisallowedChars);
    EXPECT_FALSE(C.KeepSubDirs);
    EXPECT_EQ(C.DisallowedCharReplacement, "_");

    C.SetNameNew("  %name%  ");
    EXPECT_EQ(C.NameNew(), "%name%");
    C.SetNameNew("%name%");
    EXPECT_EQ(C.NameNew(), "%name%");
    C.SetFolderNew("\t/out \r\n");
    EXPECT_EQ(C.FolderNew(), "/out");
    C.SetExtensionNew(" PNG ");
    EXPECT_EQ(C.ExtensionNew(), "PNG");

    C.SetKeepSubDirsBaseDir("/data");
    EXPECT_EQ(C.KeepSubDirsBaseDir(), "/data/");
    // The same text differs from the stored one, so it is stored again, with its delimiter.
    C.SetKeepSubDirsBaseDir("/data");
    EXPECT_EQ(C.KeepSubDirsBaseDir(), "/data/");
    // A "\" at the end is a character of the folder's name, not its delimiter.
    C.SetKeepSubDirsBaseDir("/data/a\\");
    EXPECT_EQ(C.KeepSubDirsBaseDir(), "/data/a\\/");
    C.SetKeepSubDirsBaseDir("");
    EXPECT_EQ(C.KeepSubDirsBaseDir(), "");

    C.SetFileNameOld("/data/in/a.txt");
    C.SetKeepSubDirsBaseDir("/data");
    C.FileNumber = 9;
    C.FileCount = 12;
    C.KeepSubDirs = true;
    C.ExtensionAlwaysLowerCase = false;
    C.RemoveDisallowedChars = false;
    C.DisallowedCharReplacement = "-";
    C.Clear();
    for (const std::string* S : std::initializer_list<const std::string*>{&C.FileNameOld(), &C.FolderNew(), &C.NameNew(), &C.ExtensionNew(),
                                 &C.KeepSubDirsBaseDir(), &C.FolderOld, &C.NameOld, &C.ExtensionOld})
        EXPECT_EQ(*S, "");
    EXPECT_EQ(C.FileNumber, 1);
    EXPECT_EQ(C.FileCount, 1);
    EXPECT_FALSE(C.KeepSubDirs);
    EXPECT_FALSE(C.ExtensionAlwaysLowerCase);
    EXPECT_FALSE(C.RemoveDisallowedChars);
    EXPECT_EQ(C.DisallowedCharReplacement, "-");
}

TEST(FileNameCreator, SourceSplit)
{
    struct Case {
        const char* Path;
        const char* Folder;
        const char* Name;
        const char* Ext;
    };
    const Case Cases[] = {
        {"/data/in/report.final.txt", "/data/in", "report.final", "txt"},
        // Only "/" separates folders: "\" and ":" are characters of Linux names.
        {"C:\\a\\c.txt", "", "C:\\a\\c", "txt"},
        {"/data/a\\b/Meeting 10:30.txt", "/data/a\\b", "Meeting 10:30", "txt"},
        {"/data/q/x.y\\z", "/data/q", "x", "y\\z"},
        {"c.txt", "", "c", "txt"},
        {"c", "", "c", ""},
        {"/data/in/README", "/data/in", "README", ""},
        // A dotted folder above a file without extension.
        {"/data/v1.2/report", "/data/v1.2", "report", ""},
        {"/x.txt", "/", "x", "txt"},
        {"/data/.profile", "/data", "", "profile"},
        {"", "", "", ""},
    };
    for (const Case& K : Cases) {
        TFileNameCreatorObj C;
        C.SetFileNameOld(K.Path);
        EXPECT_EQ(C.FileNameOld(), K.Path);
        EXPECT_EQ(C.FolderOld, K.Folder) << K.Path;
        EXPECT_EQ(C.NameOld, K.Name) << K.Path;
        EXPECT_EQ(C.ExtensionOld, K.Ext) << K.Path;
    }
}

TEST(FileNameCreator, EveryNamePatternOfTheOutputPanel)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"<keep>", "report.final.txt"},
        {"%name%-1", "report.final-1.txt"},
        {"%name%", "report.final.txt"},
        {"%num%", "7.txt"},
        {"%abs0num%", "007.txt"},
        {"%abs0num%-%abs%", "007-120.txt"},
        {"%folder1%-%num%", "in-7.txt"},
        {"%yyyy%-%mm%-%tt%", "2026-03-05.txt"},
        {"%hh%-%ii%-%ss%", "09-04-03.txt"},
        {"%date% %time%", "2026-03-05 09-04-03.txt"},
        {"%name%_%date%_%time%", "report.final_2026-03-05_09-04-03.txt"},
        // The other placeholders and the other languages' forms.
        {"%yy%%dd%%d%", "26055.txt"},
        {"%jjjj%-%jj%-%t%", "2026-26-5.txt"},
        {"<beibehalten>", "report.final.txt"},
        {"", "report.final.txt"},
        {"<keep>-%num%", "report.final-7.txt"},
        // Unknown placeholders and lone "%" stay; "%%name%" is "%" and the name.
        {"%unknown%-%", "%unknown%-%.txt"},
        {"%%name%", "%report.final.txt"},
    };
    for (const auto& [Pattern, Expected] : Cases) {
        TFileNameCreatorObj C = Builder("/data/in/report.final.txt");
        C.SetNameNew(Pattern);
        EXPECT_EQ(C.ComposeName(), Expected) << Pattern;
        EXPECT_EQ(C.ComposeFileName(), std::string("/data/in/") + Expected) << Pattern;
    }
}

TEST(FileNameCreator, NumbersPadToTheDigitsOfTheCount)
{
    const struct {
        int32_t Number, Count;
        const char* Expected;
    } Cases[] = {{7, 120, "007"}, {120, 120, "120"}, {1, 9, "1"}, {3, 10, "03"}, {1234, 99, "1234"}};
    for (const auto& K : Cases) {
        TFileNameCreatorObj C = Builder("/d/a.txt");
        C.FileNumber = K.Number;
        C.FileCount = K.Count;
        C.SetNameNew("%abs0num%");
        C.SetExtensionNew("<keep>");
        EXPECT_EQ(C.ComposeName(), std::string(K.Expected) + ".txt") << K.Number << " of " << K.Count;
    }
}

TEST(FileNameCreator, ReplacedTextsAreNotExpandedAgain)
{
    TFileNameCreatorObj C = Builder("/data/%num%/%date%.txt");
    C.SetNameNew("%name%-%folder1%");
    EXPECT_EQ(C.ComposeName(), "%date%-%num%.txt");
}

TEST(FileNameCreator, Folders)
{
    const struct {
        const char* Pattern;
        const char* Expected;
    } Cases[] = {
        {"<keep>", "/data/in/sub"},
        {"", "/data/in/sub"},
        {"<beibehalten>", "/data/in/sub"},
        {"%folder%\\new", "/data/in/sub/new"},
        {"%ordner%\\neu", "/data/in/sub/new"},
        {"%folder%\\%yyyy%-%mm%-%tt%", "/data/in/sub/2026-03-05"},
        {"%folder%/%jjjj%", "/data/in/sub/2026"},
        {"new", "/data/in/sub/new"},
        {"..\\out", "/data/in/sub/../out"},
        {"/out", "/out"},
        {"/out/%folder1%", "/out/sub"},
        {"/out/%folder1%\\x", "/out/sub/x"},
        {"/", "/"},
    };
    for (const auto& K : Cases) {
        TFileNameCreatorObj C = Builder("/data/in/sub/a.txt");
        C.SetFolderNew(K.Pattern);
        EXPECT_EQ(C.ComposeFolder(), K.Expected) << K.Pattern;
    }
    // A source without folder: a relative output folder stays relative.
    TFileNameCreatorObj C = Builder("a.txt");
    C.SetFolderNew("new");
    EXPECT_EQ(C.ComposeFileName(), "new/a.txt");
    C.SetFolderNew("<keep>");
    EXPECT_EQ(C.ComposeFileName(), "a.txt");
    C.SetFileNameOld("/a.txt");
    EXPECT_EQ(C.ComposeFileName(), "/a.txt");
    C.SetFolderNew("new");
    EXPECT_EQ(C.ComposeFileName(), "/new/a.txt");
}

TEST(FileNameCreator, KeepSubDirs)
{
    const struct {
        const char* Source;
        const char* Pattern;
        const char* Base;
        bool Keep;
        const char* Expected;
    } Cases[] = {
        {"/data/in/sub/a.txt", "/out", "/data", true, "/out/in/sub/a.txt"},
        {"/data/in/sub/a.txt", "/out", "/data/", true, "/out/in/sub/a.txt"},
        {"/data/in/sub/a.txt", "/out", "/data", false, "/out/a.txt"},
        // The source directly in the base folder, or outside it: no subfolders.
        {"/data/a.txt", "/out", "/data", true, "/out/a.txt"},
        {"/database/x/a.txt", "/out", "/data", true, "/out/a.txt"},
        {"/data/in/a.txt", "/out", "", true, "/out/a.txt"},
        // Folders made from the source's folder already keep its place.
        {"/data/in/sub/a.txt", "<keep>", "/data", true, "/data/in/sub/a.txt"},
        {"/data/in/sub/a.txt", "%folder%\\new", "/data", true, "/data/in/sub/new/a.txt"},
        {"/data/in/sub/a.txt", "new", "/data", true, "/data/in/sub/new/a.txt"},
    };
    for (const auto& K : Cases) {
        TFileNameCreatorObj C = Builder(K.Source);
        C.SetFolderNew(K.Pattern);
        C.SetKeepSubDirsBaseDir(K.Base);
        C.KeepSubDirs = K.Keep;
        EXPECT_EQ(C.ComposeFileName(), K.Expected) << K.Source << " " << K.Pattern << " " << K.Base;
    }
}

TEST(FileNameCreator, ExtensionAndDisallowedCharacters)
{
    const struct {
        const char* Name;
        const char* Ext;
        bool Lower, Remove;
        const char* Replacement;
        const char* Expected;
    } Cases[] = {
        {"%name%", "PNG", true, true, "_", "Report.png"},
        {"%name%", "PNG", false, true, "_", "Report.PNG"},
        {"%name%", ".WebP", true, true, "_", "Report.webp"},
        {"%name%", "<keep>", true, true, "_", "Report.txt"},
        {"%name%", "ÄÖ", true, true, "_", "Report.äö"},
        // Folder names and path parts in a name pattern stay inside the folder.
        {"%folder%", "", true, true, "_", "_data_in.txt"},
        {"../../etc/passwd", "", true, true, "_", ".._.._etc_passwd.txt"},
        {"a:b*c?d\"e>f<g|h\\i", "x/y", true, true, "_", "a_b_c_d_e_f_g_h_i.x_y"},
        {"..", "", true, true, "_", "...txt"},
        {"a/b", "", true, true, "/", "ab.txt"},
        {"a/b", "", true, true, "-", "a-b.txt"},
        {"a/b", "", true, false, "_", "a/b.txt"},
    };
    for (const auto& K : Cases) {
        TFileNameCreatorObj C = Builder("/data/in/Report.TXT");
        C.SetNameNew(K.Name);
        C.SetExtensionNew(K.Ext);
        C.ExtensionAlwaysLowerCase = K.Lower;
        C.RemoveDisallowedChars = K.Remove;
        C.DisallowedCharReplacement = K.Replacement;
        EXPECT_EQ(C.ComposeName(), K.Expected) << K.Name << " " << K.Ext;
    }
}

TEST(FileNameCreator, NoFileNameLeavesTheFolder)
{
    // A source without extension named by a pattern of dots only.
    TFileNameCreatorObj C = Builder("/data/in/README");
    for (const char* Pattern : {".", ".."}) {
        C.SetNameNew(Pattern);
        C.DisallowedCharReplacement = "_";
        EXPECT_EQ(C.ComposeName(), std::string(std::strlen(Pattern), '_')) << Pattern;
        EXPECT_EQ(C.ComposeFileName(), "/data/in/" + C.ComposeName());
        for (const char* Replacement : {"", "."}) {
            C.DisallowedCharReplacement = Replacement;
            EXPECT_EQ(C.ComposeName(), "") << Pattern;
            EXPECT_EQ(C.ComposeFileName(), "") << Pattern;
        }
    }
    // Without the option, a name that would name the folder's parent is refused as well.
    C.RemoveDisallowedChars = false;
    C.SetNameNew("..");
    EXPECT_EQ(C.ComposeFileName(), "");
}

// An output path never resolves outside the chosen folder: the source's subfolders kept
// below it are taken from the source's normalised folder, a name pattern (with path parts
// allowed) is normalised, and what would still leave the folder gives no output path.
TEST(FileNameCreator, OutputStaysInTheChosenFolder)
{
    const struct {
        const char* Source;
        const char* Folder;
        const char* Base;  // keep subfolders below it when set
        const char* Name;  // with disallowed characters kept
        const char* Expected;
    } Cases[] = {
        // A playlist entry kept as written ("../../../../etc/hostname" beside the list).
        {"/lists/pl/../../../../etc/hostname", "/out", "/lists/pl", "", "/out/hostname"},
        {"/data/in/../../../etc/passwd.txt", "/out", "/data", "", "/out/passwd.txt"},
        {"/data/a/../b/./c/x.txt", "/out", "/data", "", "/out/b/c/x.txt"},
        {"/data/in/x.txt", "/out", "/", "", "/out/data/in/x.txt"},
        // Name patterns with path parts.
        {"/data/in/x.txt", "/out", "", "../../etc/passwd", ""},
        {"/data/in/README", "/out", "", "..", ""},
        {"/data/in/README", "/out", "", "sub/..", ""},
        {"/data/in/README", "/out", "", "a/../../x", ""},
        {"/data/in/x.txt", "/out", "", "..", "/out/...txt"},
        {"/data/in/x.txt", "/out", "", "sub/../y", "/out/y.txt"},
        {"/data/in/x.txt", "/out", "", "./sub//y", "/out/sub/y.txt"},
        {"/data/in/x.txt", "<keep>", "", "../x", ""},
        {"/data/in/x.txt", "/out", "/data", "../%name%", ""},
    };
    for (const auto& K : Cases) {
        TFileNameCreatorObj C = Builder(K.Source);
        C.SetFolderNew(K.Folder);
        C.SetKeepSubDirsBaseDir(K.Base);
        C.KeepSubDirs = *K.Base != 0;
        if (*K.Name) {
            C.SetNameNew(K.Name);
            C.RemoveDisallowedChars = false;
        }
        EXPECT_EQ(C.ComposeFileName(), K.Expected) << K.Source << " " << K.Name;
    }
}

// Links inside the output folder are followed as the file system follows them: a subfolder
// or a file that is a link leading out of the folder gives no output path.
TEST(FileNameCreator, LinksInsideTheOutputFolder)
{
    char Tmpl[] = "/tmp/lexavo_outname_XXXXXX";
    ASSERT_NE(::mkdtemp(Tmpl), nullptr);
    const std::string Root = Tmpl;
    const std::string Out = Root + "/out", Outside = Root + "/outside";
    std::filesystem::create_directories(Out + "/real");
    std::filesystem::create_directories(Outside);
    std::filesystem::create_directory_symlink(Outside, Out + "/away");
    std::filesystem::create_directory_symlink("real", Out + "/inner");
    std::filesystem::create_symlink(Outside + "/victim.txt", Out + "/victim.txt");
    std::filesystem::create_symlink("real/ok.txt", Out + "/ok.txt");
    std::ofstream(Out + "/real/ok.txt") << "ok";

    auto Compose = [&](const std::string& Source, const std::string& Name) {
        TFileNameCreatorObj C = Builder(Source);
        C.SetFolderNew(Out);
        C.SetKeepSubDirsBaseDir("/data");
        C.KeepSubDirs = true;
        if (!Name.empty()) {
            C.SetNameNew(Name);
            C.RemoveDisallowedChars = false;
        }
        return C.ComposeFileName();
    };
    // Kept subfolders through a link leading out, and one leading to a folder inside.
    EXPECT_EQ(Compose("/data/away/x.txt", ""), "");
    EXPECT_EQ(Compose("/data/away/deeper/x.txt", ""), "");
    EXPECT_EQ(Compose("/data/inner/x.txt", ""), Out + "/inner/x.txt");
    EXPECT_EQ(Compose("/data/new/x.txt", ""), Out + "/new/x.txt");
    // A name pattern through the link, and a file that is itself such a link.
    EXPECT_EQ(Compose("/data/x.txt", "away/%name%"), "");
    EXPECT_EQ(Compose("/data/victim.txt", ""), "");
    EXPECT_EQ(Compose("/data/ok.txt", ""), Out + "/ok.txt");
    // A link whose target does not exist yet leads where a write would create the file.
    std::filesystem::create_symlink(Root + "/nowhere/y.txt", Out + "/dangling.txt");
    EXPECT_EQ(Compose("/data/dangling.txt", ""), "");
    std::filesystem::remove_all(Root);
}

TEST(FileNameCreator, LocalizePlaceholders)
{
    const struct {
        const char* Text;
        int32_t Language;
        const char* Expected;
    } Cases[] = {
        {"", 1, ""},
        {"plain text", 1, "plain text"},
        {"%yyyy%-%mm%-%tt%", 1, "%jjjj%-%mm%-%tt%"},
        {"%jjjj%-%mm%-%tt%", 0, "%yyyy%-%mm%-%dd%"},
        {"%folder%\\%yyyy%-%mm%-%tt%", 4, "%folder%\\%yyyy%-%mm%-%dd%"},
        {"<keep>", 1, "<beibehalten>"},
        {"<keep>", 4, "<preservar>"},
        {"<keep>", 6, "<conserver>"},
        {"<keep>", 2, "<keep>"},
        {"<beibehalten>", 0, "<keep>"},
        {"<preservar>", 6, "<conserver>"},
        {"%ordner%\\neu", 0, "%folder%\\new"},
        {"%carpeta%\\nuevo", 1, "%folder%\\new"},
        {"%dossier%\\nouveau", 4, "%folder%\\new"},
        {"%ordner1%-%num%", 6, "%folder1%-%num%"},
        {"%dossier%\\%carpeta%", 0, "%folder%\\%folder%"},
        {"%yy%%d%", 1, "%jj%%t%"},
        {"%jj%%t%", 4, "%yy%%d%"},
        {"%name%_%date%_%time%", 1, "%name%_%date%_%time%"},
        // The keep placeholder is converted also without "%"; the others only with it.
        {"<keep> jjjj tt", 1, "<beibehalten> jjjj tt"},
    };
    for (const auto& K : Cases)
        EXPECT_EQ(LocalizePathPlaceholders(K.Text, K.Language), K.Expected) << K.Text << " " << K.Language;
    EXPECT_EQ(LocalizeKeepPlaceholder("%tt% <keep>", 1), "%tt% <beibehalten>");
    EXPECT_EQ(LocalizeKeepPlaceholder("keep", 1), "keep");
}

TEST(FileNameCreator, LocalClockByDefault)
{
    TFileNameCreatorObj C;
    C.SetFileNameOld("/d/a.txt");
    C.SetNameNew("%yyyy%");
    const std::string Year = C.ComposeName();
    int32_t Y = 0, M = 0, D = 0, H = 0, Mi = 0, S = 0, Ms = 0;
    DecodeDateTime(LocalNow(), Y, M, D, H, Mi, S, Ms);
    // Around New Year the two readings may fall into two years.
    EXPECT_TRUE(Year == std::to_string(Y) + ".txt" || Year == std::to_string(Y - 1) + ".txt") << Year;
    EXPECT_GE(Y, 2024);
}

} // namespace

TEST(FileNameCreator, BackslashesOfSourceNamesStayInTheNames)
{
    // The template's "\" becomes "/", the source's own "\" stays a character of its names.
    TFileNameCreatorObj C = Builder("/data/a\\b/c\\d.txt");
    C.SetFolderNew("/out/%folder1%\\x");
    C.SetNameNew("%name%");
    C.RemoveDisallowedChars = false;
    EXPECT_EQ(C.ComposeFileName(), "/out/a\\b/x/c\\d.txt");
    C.SetFolderNew("<keep>");
    EXPECT_EQ(C.ComposeFileName(), "/data/a\\b/c\\d.txt");
    C.SetFileNameOld("/data/q/x.y\\z");
    EXPECT_EQ(C.ComposeFileName(), "/data/q/x.y\\z");
}
