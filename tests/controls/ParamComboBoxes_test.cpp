/*
 * Checks the choosers for line breaks and CSV parameters: which entries they list, how a selection
 * is read and written, and what survives a change of language. The plain line break box is keyed
 * by a numeric code, while the other two pair a list with an edit field and are keyed by a string
 * id that can carry a typed parameter. Names come from globally loaded language strings, so a test
 * that switches language loads the strings first and then refreshes the control. Selections are
 * compared by id or code, because the captions change with the language.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "AdvancedLineBreakComboBox.h"
#include "CSVParamComboBox.h"
#include "ComboBoxTestHelpers.h"
#include "LineBreakComboBox.h"
#include "SprLocalizedNames.h"
#include "SprResGlobal.h"

namespace {

// The localized names in the shape of the choosers' name procedures.
void LineBreakNameInLanguage(int32_t ID, bool Long, std::string& Name) {
    Name = LocalizedLineBreakName(uint32_t(ID), Long);
}
void CSVNameInLanguage(int32_t ID, std::string& Name) { Name = LocalizedCSVParamName(uint32_t(ID)); }

// The loaded language is shared by the whole process. It is reset on both sides of a test, so that
// one that loads language 1 cannot change the captions another expects.
class ParamComboBoxes : public ::testing::Test {
protected:
    void SetUp() override { LoadLanguageStrings(0); }
    void TearDown() override { LoadLanguageStrings(0); }
};

// Gives the ids in list order, which lets a test check the order of entries without depending on
// their captions.
std::vector<std::string> StrIds(const TIDComboBoxWithEdit& Cb) {
    std::vector<std::string> out;
    for (int i = 0; i < Cb.Count(); ++i) out.push_back(Cb.Item(i)->StrId);
    return out;
}

}  // namespace

TEST_F(ParamComboBoxes, LineBreakListsAndSelection) {
    TLineBreakComboBox cb;
    EXPECT_EQ(cb.count(), 15);
    EXPECT_EQ(cb.DropDownCount(), 15);
    EXPECT_EQ(cb.LineBreak(), 1310);
    ASSERT_EQ(cb.currentIndex(), 0);
    EXPECT_EQ(cb.currentText().toStdString(),
              "CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (U+000D + U+000A)");
    EXPECT_EQ(cb.EntryCodes(), (std::vector<int32_t>{1310, 10, 13, 21, 6, 37, 155, 29, 30, 31, 12, 85, 2028, 2029, 11}));

    cb.SetShowExtendedItems(false);
    EXPECT_EQ(cb.EntryCodes(), (std::vector<int32_t>{1310, 10, 13}));
    EXPECT_EQ(cb.DropDownCount(), 3);
    // The three special entries go in front, so the selected code 1310 moves from index 0 to 3.
    // The selection follows the code and not the position.
    cb.SetShowItems(true, true, true, false);
    EXPECT_EQ(cb.EntryCodes(), (std::vector<int32_t>{1, 2, 3, 1310, 10, 13}));
    EXPECT_EQ(cb.currentIndex(), 3);
    EXPECT_EQ(Lines(cb)[0], "Auto Detect");

    cb.SetLineBreak(13);
    EXPECT_EQ(cb.currentIndex(), 5);
    // Setting by code needs a listed entry: 85 went away with the extended items, so 13 stays. The
    // string setters tested below store a code even when no line shows it.
    cb.SetLineBreak(85);  // not listed now
    EXPECT_EQ(cb.LineBreak(), 13);
    EXPECT_EQ(cb.currentIndex(), 5);
}

TEST_F(ParamComboBoxes, LineBreakTextForms) {
    TLineBreakComboBox cb;
    // Writing reads keys only and stores the code without moving the selection.
    cb.SetLineBreakAsString("CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (U+000D + U+000A)");
    EXPECT_EQ(cb.LineBreak(), 3);
    EXPECT_EQ(cb.currentIndex(), 0);
    struct Case {
        const char* Key;
        int32_t Code;
        const char* Iso;
        const char* Text;
    };
    // Keys are trimmed and matched without regard to case, and several may share a code:
    // "autodetect" is read back as "auto". Codes 1 to 4 give a bare upper-case word as text, the
    // others their full caption. Codes 4 and 9 are accepted though the default list has neither.
    const Case cases[] = {
        {" LF ", 10, "lf", "LF - Unix, Linux, macOS, Mac OS X, Android, AmigaOS, BSD (U+000A)"},
        {"crlf", 1310, "crlf", "CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (U+000D + U+000A)"},
        {"autodetect", 1, "auto", "AUTO"},
        {"keep", 2, "keep", "KEEP"},
        {"binary", 4, "binary", "BINARY"},
        {"lf_ebcdic", 37, "lf_ebcdic", "LF - EBCDIC Line Feed (U+0025)"},
        {"tab", 9, "tab", "TAB - Horizontal Tab (U+0009)"},
        {"no such key", 3, "system", "SYSTEM"},
    };
    for (const Case& c : cases) {
        cb.SetLineBreakAsIsoString(c.Key);
        EXPECT_EQ(cb.LineBreak(), c.Code) << c.Key;
        EXPECT_EQ(cb.LineBreakAsIsoString(), c.Iso) << c.Key;
        EXPECT_EQ(cb.LineBreakAsString(), c.Text) << c.Key;
        EXPECT_EQ(cb.currentIndex(), 0) << c.Key;
    }
}

TEST_F(ParamComboBoxes, LineBreakPickAndRefresh) {
    TLineBreakComboBox cb;
    std::vector<int32_t> reported;
    int changes = 0;
    cb.OnSelectionChange = [&](TLineBreakComboBox*, int32_t lb) { reported.push_back(lb); };
    cb.OnChange = [&](QObject*) { ++changes; };
    cb.SetLineBreak(10);
    // Setting the code from the program reports nothing; only the user's pick below does.
    EXPECT_TRUE(reported.empty());
    Pick(cb, 2);
    EXPECT_EQ(reported, (std::vector<int32_t>{13}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cb.LineBreak(), 13);

    cb.NameProc = LineBreakNameInLanguage;
    // The new first entry shifts the chosen line from index 2 to 3. Neither this refill nor the
    // later refresh counts as a selection change, which the final check on the size of the
    // reported list confirms.
    cb.SetShowItemAutoDetect(true);
    EXPECT_EQ(cb.currentIndex(), 3);
    LoadLanguageStrings(1);
    cb.RefreshItems();
    EXPECT_EQ(cb.itemText(0).toStdString(), SprResString(315));
    // Shows that the strings really changed; with equal texts the check above would also pass on
    // lines that were never refreshed.
    EXPECT_NE(SprResString(315), "Auto Detect");
    EXPECT_EQ(cb.itemText(1).toStdString(), "CRLF - Windows, DOS, OS/2, CP/M, Symbian, Palm, Atari (0D 0A)");
    EXPECT_EQ(cb.currentIndex(), 3);
    EXPECT_EQ(cb.LineBreak(), 13);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(ParamComboBoxes, AdvancedLineBreakItems) {
    TAdvancedLineBreakComboBox cb;
    EXPECT_EQ(cb.Count(), 15);
    EXPECT_EQ(cb.SelectedIntId(), 1310);
    EXPECT_EQ(cb.SelectedStrId(), "crlf");
    EXPECT_EQ(cb.Combo()->maxVisibleItems(), 15);

    cb.SetShowItems(true, true, true, true, false, true, true, true, true, true, true, true);
    EXPECT_EQ(StrIds(cb), (std::vector<std::string>{"auto", "keep", "system", "crlf", "lf", "cr", "tab",
                                                    "customstr-", "customcp-", "customstrs-", "customcps-",
                                                    "fixedlength-", "nochar"}));
    EXPECT_EQ(cb.Combo()->maxVisibleItems(), 13);
    // A refill clears the selection.
    EXPECT_EQ(cb.SelectedIntId(), -1);
    EXPECT_EQ(cb.SelectedStrId(), "");
    const auto lines = Lines(*cb.Combo());
    EXPECT_EQ(lines[7], "Custom String:");
    EXPECT_EQ(lines[12], "No Linebreak Character");
    // An entry that takes a parameter must be recognisable by the colon ending its line, and no
    // other line may end that way.
    for (int i = 0; i < cb.Count(); ++i)
        EXPECT_EQ(cb.Item(i)->HasCustomValue, lines[size_t(i)].back() == ':') << lines[size_t(i)];

    // The part up to the dash selects the entry whatever its case, and the rest goes into the edit
    // field. The id is later read back in the spelling given here.
    cb.SetSelectedStrId("FixedLength-80");
    EXPECT_EQ(cb.SelectedIntId(), 130);
    EXPECT_EQ(cb.Edit()->text().toStdString(), "80");

    // A name procedure names every entry; the parameterised ones still end in ":".
    cb.NameProc = LineBreakNameInLanguage;
    // Unlike the change of shown items above, a refresh keeps the selection together with its
    // parameter 80.
    cb.RefreshItems();
    EXPECT_EQ(cb.Combo()->itemText(0).toStdString(), "Auto Detect");
    EXPECT_EQ(cb.Combo()->itemText(11).toStdString(),
              "Line Break after this Number of Characters (Fixed Line Length):");
    EXPECT_EQ(cb.SelectedStrId(), "FixedLength-80");
    EXPECT_EQ(cb.Combo()->currentIndex(), 11);
}

TEST_F(ParamComboBoxes, CSVParamItems) {
    TCSVParamComboBox cb;
    EXPECT_EQ(Lines(*cb.Combo()),
              (std::vector<std::string>{"Comma ,", "Semicolon ;", "Pipe |", "Hyphen -", "Space", "Tab"}));
    EXPECT_EQ(cb.SelectedStrId(), "comma");
    EXPECT_EQ(cb.SelectedIntId(), 11);
    EXPECT_EQ(cb.Combo()->currentIndex(), 0);
    // The drop-down height is 16 for these six entries and also for the seventeen below, so it
    // does not follow the count as in the line break boxes.
    EXPECT_EQ(cb.Combo()->maxVisibleItems(), 16);

    cb.SetShowItems(true, true, true, true, true, true, true, true, true, true, true);
    EXPECT_EQ(StrIds(cb), (std::vector<std::string>{"auto", "keep", "system", "comma", "semicolon", "pipe",
                                                    "hyphen", "space", "tab", "dquote", "squote", "customstr-",
                                                    "customcp-", "customstrs-", "customcps-", "fixedlength-",
                                                    "nochar"}));
    std::vector<int32_t> ids;
    for (int i = 0; i < cb.Count(); ++i) ids.push_back(cb.Item(i)->IntId);
    // Numeric ids do not rise with the position: 21 stands before 20, and 32 before 31. An index
    // can therefore not be worked out from an id.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 10, 11, 12, 13, 14, 15, 16, 21, 20, 30, 32, 31, 33, 40, 17}));
    const auto lines = Lines(*cb.Combo());
    EXPECT_EQ(lines[9], "Double Quote \"");
    EXPECT_EQ(lines[10], "Single Quote '");
    EXPECT_EQ(lines[15], "Fixed Field Length:");
    EXPECT_EQ(lines[16], "No Char");
    EXPECT_EQ(cb.Combo()->maxVisibleItems(), 16);
}

TEST_F(ParamComboBoxes, CSVCustomStringTyped) {
    TCSVParamComboBox cb;
    cb.SetShowItemCustomStr(true);
    int changes = 0;
    cb.OnChange = [&](QObject*) { ++changes; };
    ASSERT_EQ(cb.Item(6)->StrId, "customstr-");
    Pick(*cb.Combo(), 6);
    // The trailing space belongs to the custom string and must survive in the id. The pick and the
    // two typed characters add up to the three changes expected below.
    TypeInto(cb.Edit(), "; ");
    EXPECT_EQ(cb.SelectedStrId(), "customstr-; ");
    EXPECT_EQ(cb.SelectedIntId(), 30);
    EXPECT_EQ(changes, 3);
}

TEST_F(ParamComboBoxes, RefreshAfterSwitchingToGermanKeepsTheSelection) {
    TCSVParamComboBox cb;
    cb.NameProc = CSVNameInLanguage;
    cb.SetShowItemCustomStrs(true);
    cb.SetSelectedStrId("semicolon");
    LoadLanguageStrings(1);
    cb.RefreshItems();
    // Only the name is translated; the separator sign still follows it after a space.
    EXPECT_EQ(cb.Combo()->itemText(1).toStdString(), SprResString(457) + " ;");
    EXPECT_NE(SprResString(457), "Semicolon");
    EXPECT_EQ(cb.Combo()->currentIndex(), 1);
    EXPECT_EQ(cb.SelectedStrId(), "semicolon");
    EXPECT_EQ(cb.SelectedIntId(), 12);

    // The parameter contains a comma itself. It has to come back whole after the refresh, along
    // with the entry at index 6.
    cb.SetSelectedStrId("customstrs-a,b");
    LoadLanguageStrings(0);
    cb.RefreshItems();
    EXPECT_EQ(cb.Combo()->itemText(6).toStdString(), "New Field after each of these Characters (comma-separated):");
    EXPECT_EQ(cb.SelectedStrId(), "customstrs-a,b");
    EXPECT_EQ(cb.SelectedIntId(), 31);
    EXPECT_EQ(cb.Combo()->currentIndex(), 6);
}
