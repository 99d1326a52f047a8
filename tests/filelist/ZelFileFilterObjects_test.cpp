/*
 * Checks the three filters for files: by extension, by name and by size. The extension and name
 * filters parse a text once and answer many queries from the parsed state, so many cases look at
 * when that state is rebuilt, what Assign carries over, and whether a written text reads back as
 * the same list. The last two cases compare the name filter with Python's fnmatch and re on
 * thousands of generated masks, expressions and names.
 */
#include "ZelFileFilterObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "RunCommand.h"
#include "Judges.h"

// ---------------------------------------------------------------------------
// Extension filter
// ---------------------------------------------------------------------------

TEST(FileExtensionFilter, ParsesExtensionTexts) {
  // Commas, semicolons and slashes all separate. Dots are removed inside a piece too, so "tar.gz"
  // becomes TARGZ; letters are upper-cased beyond ASCII as well, empty pieces vanish and repeated
  // ones stay.
  const struct {
    const char* Text;
    TStrArray Expected;
  } cases[] = {
      {"jpg; .PNG, tar.gz", {"JPG", "PNG", "TARGZ"}},
      {"//,;", {}},
      {"  ", {}},
      {" txt / txt ;..;é", {"TXT", "TXT", "É"}},
      {"\tmp3\r\n", {"MP3"}},
      {"-", {"-"}},  // one character: no black list
  };
  for (const auto& c : cases) {
    // The three texts are the current list, the general list and the black list, in that order.
    TFileExtensionFilterObj f(c.Text, "", "");
    EXPECT_EQ(f.CurrentExtensions(), c.Expected) << c.Text;
    EXPECT_TRUE(f.BlacklistedExtensions().empty()) << c.Text;
    // The flag depends on what is left after parsing, not on the text: "//,;" yields no extension
    // and therefore allows all.
    EXPECT_EQ(f.AllowAllExtensions, c.Expected.empty()) << c.Text;
    EXPECT_EQ(f.ContainsCurrentAllowedExtensions(), !c.Expected.empty()) << c.Text;
  }
}

TEST(FileExtensionFilter, CurrentListRestrictedToGeneralList) {
  TFileExtensionFilterObj f("", "jpg,png,gif", "");
  // The general list is the outer limit: "bmp" is dropped because it is not in it.
  f.SetCurrentExtensions("png,bmp");
  EXPECT_EQ(f.CurrentExtensions(), (TStrArray{"PNG"}));
  EXPECT_FALSE(f.IsAllowed("GIF", false));
  // With true as second argument the general list is asked instead of the current one, so GIF
  // passes here though the current list holds just PNG.
  EXPECT_TRUE(f.IsAllowed("GIF", true));
  EXPECT_TRUE(f.IsAllowed("PNG", false));
  EXPECT_FALSE(f.IsAllowed("BMP", true));
  EXPECT_FALSE(f.CurrentEqualsGeneral());
  // The comparison ignores the order of the entries.
  f.SetCurrentExtensions("gif;jpg;png");
  EXPECT_TRUE(f.CurrentEqualsGeneral());
  // An empty current list falls back to the general one for lookups, but it does not count as
  // equal to it.
  f.SetCurrentExtensions("");
  EXPECT_TRUE(f.IsAllowed("GIF", false));  // the general list applies
  EXPECT_FALSE(f.IsAllowed("TXT", false));
  EXPECT_FALSE(f.CurrentEqualsGeneral());
  // With both lists empty there is no restriction, and here the lists do count as equal.
  TFileExtensionFilterObj none;
  EXPECT_TRUE(none.CurrentEqualsGeneral());
  EXPECT_TRUE(none.IsAllowed("ANY", false));
  EXPECT_TRUE(none.AllowAll());
}

// Blanks and dots around an extension go in any order, so the list's own text reads back
// as the same list.
TEST(FileExtensionFilter, BlanksBehindADotGoToo) {
  TFileExtensionFilterObj f;
  f.SetCurrentExtensions("\r.\r txt, .\tpng ");
  EXPECT_EQ(f.CurrentExtensions(), (TStrArray{"TXT", "PNG"}));
  std::string text;
  // Writes the list out and reads it into a second filter, which must arrive at the same entries.
  f.GetCurrentExtensionsStr(",", text);
  TFileExtensionFilterObj g;
  g.SetCurrentExtensions(text);
  EXPECT_EQ(g.CurrentExtensions(), f.CurrentExtensions());
}

TEST(FileExtensionFilter, BlackLists) {
  TFileExtensionFilterObj f;
  // A leading minus turns the whole text into a black list, so it applies to dll as much as to
  // exe. The minus is not part of the first entry and is put back when the list is written.
  f.SetCurrentExtensions("-exe,dll");
  EXPECT_TRUE(f.CurrentExtensions().empty());
  EXPECT_EQ(f.BlacklistedExtensions(), (TStrArray{"EXE", "DLL"}));
  std::string text;
  f.GetCurrentExtensionsStr(",", text);
  EXPECT_EQ(text, "-EXE,DLL");
  EXPECT_FALSE(f.IsAllowed("EXE", false));
  EXPECT_TRUE(f.IsAllowed("TXT", false));
  EXPECT_FALSE(f.AllowAllExtensions);

  TFileExtensionFilterObj g("-tmp", "", "");
  EXPECT_EQ(g.BlacklistedExtensions(), (TStrArray{"TMP"}));
  TFileExtensionFilterObj copy;
  // Assign must carry the entries over as a black list. Arriving as a current list, they would
  // allow exactly what they are meant to refuse.
  copy.Assign(g);
  EXPECT_EQ(copy.BlacklistedExtensions(), (TStrArray{"TMP"}));
  EXPECT_TRUE(copy.CurrentExtensions().empty());
  EXPECT_FALSE(copy.IsAllowed("TMP", false));

  // A black-list mask, and the current list beside a black list.
  TFileExtensionFilterObj h("txt,log,bak", "", "b*");
  // Here both lists are in force: BAK is in the current list but falls to the mask, and MP3 is
  // refused because the current list does not name it.
  EXPECT_TRUE(h.IsAllowed("TXT", false));
  EXPECT_FALSE(h.IsAllowed("BAK", false));
  EXPECT_FALSE(h.IsAllowed("MP3", false));
  h.GetCurrentExtensionsStr(";", text);
  EXPECT_EQ(text, "TXT;LOG;BAK");
  // The separate getter writes the black list without a leading minus; the minus is a marker only
  // where the current text has to stand for both kinds of list.
  h.GetBlacklistedExtensionsStr(";", text);
  EXPECT_EQ(text, "B*");
}

// An extension may itself begin with "-". A current list that starts with one must not come
// back as a black list from its own text, nor through Assign.
TEST(FileExtensionFilter, CurrentListBeginningWithADashStaysACurrentList) {
  // The minus is a marker only as the very first character of a text longer than one. A control
  // character, blank or slash before it makes it part of the extension. When the first current
  // entry starts with a minus, the written text gets a leading slash: {"-X", "Y"} becomes "/-X/Y",
  // since "-X/Y" would read back as a black list.
  const struct {
    const char* Text;
    TStrArray Current;
    TStrArray Black;
    const char* Written;  // GetCurrentExtensionsStr("/")
  } cases[] = {
      {"\x1a-/DOC", {"-", "DOC"}, {}, "/-/DOC"},
      {"/-x", {"-X"}, {}, "/-X"},
      {" -x;y", {"-X", "Y"}, {}, "/-X/Y"},
      {"-", {"-"}, {}, "-"},  // one character: no black list, nothing to set apart
      {"x/-y", {"X", "-Y"}, {}, "X/-Y"},
      {"-x/-y", {}, {"X", "-Y"}, "-X/-Y"},
      {"--", {}, {"-"}, "--"},
  };
  for (const auto& c : cases) {
    TFileExtensionFilterObj f;
    f.SetCurrentExtensions(c.Text);
    EXPECT_EQ(f.CurrentExtensions(), c.Current) << c.Text;
    EXPECT_EQ(f.BlacklistedExtensions(), c.Black) << c.Text;
    std::string text;
    f.GetCurrentExtensionsStr("/", text);
    EXPECT_EQ(text, c.Written) << c.Text;
    TFileExtensionFilterObj g;
    // Reading the written text back must reproduce both lists, not just the same text.
    g.SetCurrentExtensions(text);
    EXPECT_EQ(g.CurrentExtensions(), c.Current) << c.Text;
    EXPECT_EQ(g.BlacklistedExtensions(), c.Black) << c.Text;
    TFileExtensionFilterObj copy;
    copy.Assign(f);
    EXPECT_EQ(copy.CurrentExtensions(), c.Current) << c.Text;
    EXPECT_EQ(copy.BlacklistedExtensions(), c.Black) << c.Text;
  }
  // Within a general list as well.
  TFileExtensionFilterObj r("", "-x,y", "");
  // The general list takes "-x" literally as an extension, so the current entry "-X" is found in
  // it and kept.
  r.SetCurrentExtensions("/-x");
  EXPECT_EQ(r.CurrentExtensions(), (TStrArray{"-X"}));
  TFileExtensionFilterObj rc;
  rc.Assign(r);
  EXPECT_EQ(rc.CurrentExtensions(), (TStrArray{"-X"}));
  EXPECT_TRUE(rc.BlacklistedExtensions().empty());
  // Y is in the general list, but the copied current list holds only "-X" and is the one that
  // decides.
  EXPECT_FALSE(rc.IsAllowed("Y", false));
}

// "*" stands for any run of characters, even none, and "?" for exactly one. M3 therefore fails
// "m?3", and the empty extension passes "*" but not the literal "txt".
TEST(FileExtensionFilter, Masks) {
  TFileExtensionFilterObj f("", "JP*", "");
  EXPECT_TRUE(f.IsAllowed("JPG", false));
  EXPECT_TRUE(f.IsAllowed("JPEG", true));
  EXPECT_FALSE(f.IsAllowed("PNG", false));
  EXPECT_FALSE(f.IsAllowed("PNG", true));
  TFileExtensionFilterObj q("m?3", "", "");
  EXPECT_TRUE(q.IsAllowed("MP3", false));
  EXPECT_TRUE(q.IsAllowed("MÄ3", false));  // "?" is one character, not one byte
  EXPECT_FALSE(q.IsAllowed("M3", false));
  TFileExtensionFilterObj star("*", "", "");
  EXPECT_TRUE(star.IsAllowed("", false));
  EXPECT_TRUE(star.IsAllowed("ANY", false));
  TFileExtensionFilterObj plain("txt", "", "");
  EXPECT_FALSE(plain.IsAllowed("", false));
}

TEST(FileExtensionFilter, FileTypes) {
  TFileExtensionFilterObj f;
  EXPECT_TRUE(f.AllowAllFileTypes());
  f.SetFilterFileType("image,audio");
  EXPECT_FALSE(f.AllowAllFileTypes());
  EXPECT_FALSE(f.AllowAll());
  // The keys are stored as category numbers, 2 for image and 3 for audio, in the order given.
  EXPECT_EQ(f.FileCategories(), (TIntArray{2, 3}));
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the cache
    EXPECT_TRUE(f.IsAllowed("MP3", false));
    EXPECT_TRUE(f.IsAllowed("PNG", false));
    EXPECT_FALSE(f.IsAllowed("TXT", false));
  }
  f.SetFilterFileType("text");  // the cache must not keep the old answers
  EXPECT_TRUE(f.IsAllowed("TXT", false));
  EXPECT_FALSE(f.IsAllowed("PNG", false));
  // An empty type text selects no category and so refuses everything, including files without an
  // extension. Only "all" lifts the restriction.
  f.SetFilterFileType("");
  EXPECT_FALSE(f.IsAllowed("TXT", false));
  EXPECT_FALSE(f.IsAllowed("", false));
  f.SetFilterFileType("all");
  EXPECT_TRUE(f.IsAllowed("TXT", false));
  EXPECT_TRUE(f.IsAllowed("", false));
  // Extension lists and categories both apply.
  TFileExtensionFilterObj g("png,txt", "", "");
  // PNG is in the list but not a text type, and RTF is not in the list, so each is refused; TXT
  // meets both conditions.
  g.SetFilterFileType("text");
  EXPECT_TRUE(g.IsAllowed("TXT", false));
  EXPECT_FALSE(g.IsAllowed("PNG", false));
  EXPECT_FALSE(g.IsAllowed("RTF", false));
}

TEST(FileExtensionFilter, AddAllowedExtensionsTakesEffectThroughAssign) {
  TFileExtensionFilterObj f("png", "", "");
  // The last argument says whether the old entries are replaced (true) or added to (false). The
  // pieces are stored as written, with dot and lower case.
  f.AddAllowedExtensions(".txt;mp3", ";", true);
  EXPECT_EQ(f.CurrentExtensions(), (TStrArray{".txt", "mp3"}));
  EXPECT_FALSE(f.AllowAllExtensions);
  EXPECT_TRUE(f.IsAllowed("PNG", false));  // the lookups lag until the next rebuild
  EXPECT_FALSE(f.IsAllowed("MP3", false));
  TFileExtensionFilterObj finder;
  // Assign parses the entries anew, which turns ".txt" into TXT and builds the lookups that the
  // source filter still lacks.
  finder.Assign(f);
  EXPECT_EQ(finder.CurrentExtensions(), (TStrArray{"TXT", "MP3"}));
  EXPECT_TRUE(finder.IsAllowed("MP3", false));
  EXPECT_FALSE(finder.IsAllowed("PNG", false));

  // Replacing with an empty text clears the list and opens the filter for all extensions again.
  f.AddAllowedExtensions("", ";", true);
  EXPECT_TRUE(f.CurrentExtensions().empty());
  EXPECT_TRUE(f.AllowAllExtensions);
  f.AddAllowedExtensions("gif", ",", false);
  f.AddAllowedExtensions("bmp", ",", false);
  EXPECT_EQ(f.CurrentExtensions(), (TStrArray{"gif", "bmp"}));
}

TEST(FileExtensionFilter, AssignAndReset) {
  TFileExtensionFilterObj src("png", "png,jpg", "exe");
  src.SetFilterFileType("image");
  src.StrImages = "Bilder";
  TFileExtensionFilterObj dst("txt", "", "");
  // Only the extension lists travel. The type filter and the captions of the target keep their own
  // values.
  dst.Assign(src);
  EXPECT_EQ(dst.CurrentExtensions(), (TStrArray{"PNG"}));
  EXPECT_EQ(dst.GeneralExtensions(), (TStrArray{"PNG", "JPG"}));
  EXPECT_EQ(dst.BlacklistedExtensions(), (TStrArray{"EXE"}));
  EXPECT_EQ(dst.FilterFileType(), "all");  // not copied
  EXPECT_EQ(dst.StrImages, "Images");
  // Reset goes back to the texts dst was constructed with, not to those of the filter assigned to
  // it.
  dst.Reset();  // back to its own creation texts
  EXPECT_EQ(dst.CurrentExtensions(), (TStrArray{"TXT"}));
  EXPECT_TRUE(dst.GeneralExtensions().empty());
  dst.SetExtensionLists("", "", "");
  EXPECT_TRUE(dst.AllowAllExtensions);
  // SetExtensionLists changes only the working lists, while this call changes what Reset returns
  // to. The lists are emptied in between so that MP3 can come from nowhere else.
  dst.SetDefaultExtensionLists("mp3", "", "");
  dst.SetExtensionLists("", "", "");
  dst.Reset();
  EXPECT_EQ(dst.CurrentExtensions(), (TStrArray{"MP3"}));
}

TEST(FileExtensionFilter, OpenDialogFilter) {
  TFileExtensionFilterObj f("", "PNG,MP3,JPG", "");
  EXPECT_FALSE(f.AllowAllExtensions);
  std::string filter;
  // Extensions are gathered by type in order of first appearance, so JPG joins PNG although MP3
  // stands between them. Caption and patterns alternate, separated by bars.
  f.GetOpenDialogFilter(filter);
  EXPECT_EQ(filter, "Images (*.png;*.jpg)|*.png;*.jpg|Audio Files (*.mp3)|*.mp3");

  TFileExtensionFilterObj g("", "xlsx,html,txt,xyz,ttf,doc,avi", "");
  // StrFiles is the caption for extensions that belong to no group, here xyz.
  g.StrFiles = "Dateien";
  g.GetOpenDialogFilter(filter);
  EXPECT_EQ(filter,
            "Spreadsheets (*.xlsx)|*.xlsx|Websites (*.html)|*.html|Text Files (*.txt)|*.txt|Dateien (*.xyz)|*.xyz|"
            "Fonts (*.ttf)|*.ttf|Documents (*.doc)|*.doc|Videos (*.avi)|*.avi");

  TFileExtensionFilterObj all;
  all.GetOpenDialogFilter(filter);
  EXPECT_EQ(filter, "All Files|*.*");
  // A black list alone names nothing that could be offered, so the result is empty and the text
  // from the call before is gone.
  TFileExtensionFilterObj black("-exe", "", "");
  black.GetOpenDialogFilter(filter);
  EXPECT_EQ(filter, "");
}

// ---------------------------------------------------------------------------
// Name filter
// ---------------------------------------------------------------------------

TEST(FileNameFilter, Terms) {
  // Only the slash separates terms here. A leading minus inverts the filter and is removed, while
  // one in a later term is ordinary text. "///" has no terms but is not an empty text, so it does
  // not allow all names.
  const struct {
    const char* Text;
    TStrArray Terms;
    bool Inverse;
    bool AllowAll;
  } cases[] = {
      {"report/-x", {"report", "-x"}, false, false},
      {"-report", {"report"}, true, false},
      {"a//b/", {"a", "b"}, false, false},
      {"///", {}, false, false},
      {"-", {"-"}, false, false},
      {"", {}, false, true},
      {"Straße/é", {"Straße", "é"}, false, false},
  };
  for (const auto& c : cases) {
    TFileNameFilterObj f(c.Text);
    EXPECT_EQ(f.Terms(), c.Terms) << c.Text;
    EXPECT_EQ(f.FilterInverse, c.Inverse) << c.Text;
    EXPECT_EQ(f.AllowAllNames, c.AllowAll) << c.Text;
    EXPECT_EQ(f.FilterStr(), c.Text);
  }
  TFileNameFilterObj u("Straße/é");
  // The sharp s becomes the single capital letter and not "SS"; this is why "straße" does not
  // match "STRASSE.txt" in the next case.
  EXPECT_EQ(u.UpperTerms(), (TStrArray{"STRAẞE", "É"}));
}

TEST(FileNameFilter, Matches) {
  struct TCase {
    const char* Filter;
    bool Regex, MatchCase, MatchAll;
    const char* Name;
    bool Expected;
  };
  // Terms are alternatives, so one match is enough. A plain term may lie anywhere in the name
  // unless MatchAll is set, whereas a mask has to cover the whole name. For expressions MatchAll
  // asks that the match span the name: "file\d" finds only "file7" in "file77" and fails, and
  // "file\d+" passes.
  const TCase cases[] = {
      {"report", false, false, false, "/x/Annual REPORT 2024.pdf", true},
      {"report", false, true, false, "/x/Annual REPORT 2024.pdf", false},
      {"-report", false, false, false, "my report.txt", false},
      {"-report", false, false, false, "notes.txt", true},
      {"*.txt", false, false, false, "notes.txt", false},  // the name is tested without its extension
      {"not*", false, false, false, "notes.txt", true},
      {"n?tes", false, false, false, "nötes.txt", true},
      {"notes", false, false, true, "notes.txt", true},
      {"notes", false, false, true, "notes2.txt", false},
      {"notes", false, false, false, "notes2.txt", true},
      {"a/b", false, false, false, "xbx.doc", true},
      {"a/b", false, false, false, "xcx.doc", false},
      {"straße", false, false, false, "STRASSE.txt", false},
      {"é", false, false, false, "CAFÉ.txt", true},
      {"", false, false, false, "anything", true},
      // Regular expressions: compiled as written, the engine ignoring case when asked.
      {"\\d", true, false, false, "file7.txt", true},
      {"\\d", true, false, false, "file.txt", false},
      {"\\d", true, false, false, "FILE7.TXT", true},
      {"^file\\d$", true, false, true, "File7.txt", true},
      {"file", true, true, false, "File7.txt", false},
      {"file\\d", true, false, true, "file77.txt", false},
      {"file\\d+", true, false, true, "file77.txt", true},
      {"caf.", true, false, true, "CAFÉ.txt", true},
      {"x/\\d", true, false, false, "a1.txt", true},
      {"-\\d", true, false, false, "a1.txt", false},
      {"[", true, false, false, "a[b.txt", true},  // invalid: the text is a plain term
      {"[/\\d", true, false, false, "a1.txt", true},
      {"[/\\d", true, false, false, "ab.txt", false},
  };
  for (const TCase& c : cases) {
    TFileNameFilterObj f(c.Filter, c.Regex, c.MatchCase, c.MatchAll);
    EXPECT_EQ(f.Matches(c.Name), c.Expected) << c.Filter << " on " << c.Name;
  }
}

TEST(FileNameFilter, InvalidExpressionsAreDropped) {
  TFileNameFilterObj f("[", true, false, false);
  // When no expression compiles, the filter switches itself back to plain terms, so "[" is then
  // searched for literally.
  EXPECT_FALSE(f.FilterStrIsRegex);
  EXPECT_EQ(f.ExpressionCount(), 0);
  EXPECT_EQ(f.Terms(), (TStrArray{"["}));
  // Slashes split the text without regard to parentheses, giving "(a", "b)" and "\d". The first
  // two do not compile, and the remaining one keeps the filter in expression mode.
  TFileNameFilterObj g("(a/b)/\\d", true, false, false);
  EXPECT_TRUE(g.FilterStrIsRegex);
  EXPECT_EQ(g.ExpressionCount(), 1);
}

TEST(FileNameFilter, RunawayExpressionEndsAsNoMatch) {
  // Backtracking over every split of the run of "a": far more steps than a name may take.
  TFileNameFilterObj f("(a+)+\\1c$", true, false, false);
  // Without this the checks below would run against a plain term and say nothing about the engine.
  ASSERT_TRUE(f.FilterStrIsRegex);
  // After the extension is removed the name ends in "c!", so "c$" cannot match and the engine has
  // to try the splits until it gives up.
  EXPECT_FALSE(f.Matches(std::string(300, 'a') + "c!.txt"));
  EXPECT_TRUE(f.Matches("aaaac.txt"));  // the engine still works after running out
  EXPECT_FALSE(f.Matches(std::string(300, 'a') + "c!.txt"));
}

TEST(FileNameFilter, FlagsFollowAtNextSetFilterStrAndAssignCarriesInversion) {
  TFileNameFilterObj f("\\d");
  EXPECT_TRUE(f.Matches("a\\d.txt"));  // a plain term
  f.FilterStrIsRegex = true;
  // Setting the flag alone changes nothing, as expressions are compiled in SetFilterStr. Until
  // then the text is still used as a plain term.
  EXPECT_TRUE(f.Matches("a\\d.txt"));  // nothing compiled yet
  EXPECT_FALSE(f.Matches("a1.txt"));
  // Passing the filter its own text is enough to make it compile under the new flag.
  f.SetFilterStr(f.FilterStr());
  EXPECT_TRUE(f.Matches("a1.txt"));
  EXPECT_FALSE(f.Matches("a\\d.txt"));

  TFileNameFilterObj src("-tmp", false, true, false);
  TFileNameFilterObj dst("x", true, false, true);
  // Takes over the text, the inversion and the flags together. The name "tmpfile" contains the
  // term and is refused, while "TMPFILE" passes because case matters now.
  dst.Assign(src);
  EXPECT_TRUE(dst.FilterInverse);
  EXPECT_TRUE(dst.FilterStrMatchCase);
  EXPECT_FALSE(dst.FilterStrIsRegex);
  EXPECT_FALSE(dst.Matches("tmpfile.txt"));
  EXPECT_TRUE(dst.Matches("TMPFILE.txt"));
  // Unlike the extension filter, the name filter keeps the assigned text after Reset; the text
  // from its construction remains available separately.
  dst.Reset();
  EXPECT_EQ(dst.FilterStr(), "-tmp");
  EXPECT_EQ(dst.CreationText(), "x");
}

// ---------------------------------------------------------------------------
// Size filter
// ---------------------------------------------------------------------------

TEST(FileSizeFilter, Bounds) {
  // A bound of -1 means none, and both bounds are inclusive. With neither bound set even a
  // negative size passes.
  TFileSizeFilterObj a(100, -1);
  EXPECT_FALSE(a.AllowAllSizes);
  EXPECT_FALSE(a.IsAllowed(99));
  EXPECT_TRUE(a.IsAllowed(100));
  // This size does not fit in 32 bits, so the comparison has to be done in 64.
  EXPECT_TRUE(a.IsAllowed(5000000000LL));
  TFileSizeFilterObj b(-1, -1);
  EXPECT_TRUE(b.AllowAllSizes);
  EXPECT_TRUE(b.IsAllowed(-5));
  TFileSizeFilterObj c(0, 10);
  EXPECT_FALSE(c.AllowAllSizes);
  EXPECT_TRUE(c.IsAllowed(0));
  EXPECT_TRUE(c.IsAllowed(10));
  EXPECT_FALSE(c.IsAllowed(11));
}

// ---------------------------------------------------------------------------
// Python's fnmatch and re judge masks and expressions on generated names
// ---------------------------------------------------------------------------

namespace {

// The alphabet consists of strings and not of chars, so a letter of several bytes or a whole piece
// of an expression is drawn as one unit. maxLen counts these units, and a length of 0 is possible.
std::string RandomText(std::mt19937& rng, const std::vector<std::string>& alphabet, int maxLen) {
  std::string s;
  const int len = std::uniform_int_distribution<int>(0, maxLen)(rng);
  for (int i = 0; i < len; ++i) s += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
  return s;
}

// Runs the script over the cases file and returns one "0"/"1" answer per line.
std::vector<std::string> PythonAnswers(const std::string& script, const std::string& cases) {
  const std::string out = PythonOutput(script, {}, cases);
  TStrArray lines;
  if (!out.empty()) Explode(lines, "\n", out);
  // Each printed answer ends with a line break, so splitting leaves an empty piece at the end. It
  // has to go for the number of answers to equal the number of cases.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

TEST(FileNameFilter, MasksAgreeWithPythonFnmatch) {
  REQUIRE_JUDGE("python3");
  // A fixed seed gives the same cases on each run with the same standard library, so a failure can
  // be repeated.
  std::mt19937 rng(4711);
  const std::vector<std::string> nameChars{"a", "b", "A", "é", "É", "x", "-", " "};
  // Contains no "/", which would split the mask into terms, and no "[", which fnmatch would read
  // as the start of a character set.
  const std::vector<std::string> maskChars{"a", "b", "A", "é", "*", "?", "x", "-"};
  struct TCase {
    std::string Mask, Name;
    bool MatchCase;
  };
  std::vector<TCase> cases;
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    TCase c{RandomText(rng, maskChars, 6), RandomText(rng, nameChars, 7), i % 2 == 0};
    // Without a wildcard the filter would look for the text anywhere in the name, while fnmatch
    // compares the whole name. "ab" would then be found in "xab" by the filter alone; as "ab*"
    // both apply the same rule. An empty mask becomes "*", so the next line has a first character
    // to look at.
    if (c.Mask.find('*') == std::string::npos && c.Mask.find('?') == std::string::npos) c.Mask += "*";
    if (c.Mask[0] == '-') c.Mask.insert(0, "a");  // a leading "-" would invert the filter
    cases.push_back(c);
    input += c.Mask + "\t" + c.Name + "\t" + (c.MatchCase ? "1" : "0") + "\n";
  }
  // fnmatchcase does not fold case itself, so the script upper-cases both sides when case is to be
  // ignored. Lines are split without stripping, because blanks belong to the names.
  const std::string script =
      "import sys, fnmatch\n"
      "for line in sys.stdin.buffer.read().decode('utf-8').split('\\n')[:-1]:\n"
      "    mask, name, case = line.split('\\t')\n"
      "    if case == '0':\n"
      "        mask, name = mask.upper(), name.upper()\n"
      "    print('1' if fnmatch.fnmatchcase(name, mask) else '0')\n";
  const auto answers = PythonAnswers(script, input);
  // Has to stop the case, since the loop below indexes answers by case number.
  ASSERT_EQ(answers.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // An empty random name produces "/folder/.ext", which must be treated as an empty name with an
    // extension.
    TFileNameFilterObj f(cases[i].Mask, false, cases[i].MatchCase, false);
    // The name is given an extension, which the filter takes off before testing.
    EXPECT_EQ(f.Matches("/folder/" + cases[i].Name + ".ext"), answers[i] == "1")
        << "mask '" << cases[i].Mask << "' name '" << cases[i].Name << "' case " << cases[i].MatchCase;
  }
}

TEST(FileNameFilter, ExpressionsAgreeWithPythonRe) {
  REQUIRE_JUDGE("python3");
  std::mt19937 rng(815);
  const std::vector<std::string> atoms{"a", "b", "é", "\\d", "[a-c]", ".", "x", "(ab|a)", "[^b]"};
  // The empty entry stands in the list twice so that atoms without a quantifier come up more
  // often. None of the pieces contains a slash or starts with a minus, both of which have a
  // meaning of their own in a filter text.
  const std::vector<std::string> quantifiers{"", "", "*", "+", "?", "{2}"};
  const std::vector<std::string> nameChars{"a", "b", "A", "B", "é", "É", "1", "7", "x", "X", "-"};
  struct TCase {
    std::string Pattern, Name;
    bool MatchCase, MatchAll;
  };
  std::vector<TCase> cases;
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    std::string p;
    if (i % 7 == 0) p += "^";
    const int n = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int k = 0; k < n; ++k)
      p += atoms[std::uniform_int_distribution<size_t>(0, atoms.size() - 1)(rng)] +
           quantifiers[std::uniform_int_distribution<size_t>(0, quantifiers.size() - 1)(rng)];
    if (i % 5 == 0) p += "$";
    // The anchors and flags depend on i modulo 7, 5, 2 and 3. These share no factor, so every
    // combination occurs within 210 cases.
    TCase c{p, RandomText(rng, nameChars, 8), i % 2 == 0, i % 3 == 0};
    cases.push_back(c);
    input += c.Pattern + "\t" + c.Name + "\t" + (c.MatchCase ? "1" : "0") + (c.MatchAll ? "1" : "0") + "\n";
  }
  // Only the match that search returns is considered: with MatchAll it must be as long as the
  // name, so "a" on "ab" gives 0. Lengths are counted in characters because the input is decoded
  // first.
  const std::string script =
      "import sys, re\n"
      "for line in sys.stdin.buffer.read().decode('utf-8').split('\\n')[:-1]:\n"
      "    pattern, name, flags = line.split('\\t')\n"
      "    m = re.search(pattern, name, 0 if flags[0] == '1' else re.IGNORECASE)\n"
      "    ok = m is not None and (flags[1] == '0' or len(m.group(0)) == len(name))\n"
      "    print('1' if ok else '0')\n";
  const auto answers = PythonAnswers(script, input);
  ASSERT_EQ(answers.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    TFileNameFilterObj f(cases[i].Pattern, true, cases[i].MatchCase, cases[i].MatchAll);
    // Each generated expression has to compile; otherwise the filter would fall back to plain
    // terms and be compared with the wrong rule.
    ASSERT_TRUE(f.FilterStrIsRegex) << cases[i].Pattern;
    EXPECT_EQ(f.Matches(cases[i].Name + ".txt"), answers[i] == "1")
        << "pattern '" << cases[i].Pattern << "' name '" << cases[i].Name << "' case " << cases[i].MatchCase
        << " all " << cases[i].MatchAll;
  }
}
