/*
 * The tests drive a save-settings panel from two sides, through its setters and through its
 * widgets, and check that the stored values and the shown controls agree. A small derived panel
 * counts change events, which separates the two sides: setters, profile switches and loading must
 * leave the count at 0, while edits and clicks raise it. Each test builds its own panels, so no
 * state passes from one test to the next. Options travel to and from a TDocINI held in memory. The
 * checks on widget geometry first show the panel and process events, because positions exist only
 * after the layout has run.
 */
#include "settingscontainers/SaveSettingsContainer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "controls/CheckBoxML.h"
#include "controls/RawPanel.h"

namespace {

// Returns the entries in list order, so a whole list can be compared at once. Text typed into an
// editable box is not an entry and does not appear here.
std::vector<std::string> Items(const QComboBox* ABox)
{
    std::vector<std::string> R;
    for (int I = 0; I < ABox->count(); ++I) R.push_back(ABox->itemText(I).toStdString());
    return R;
}

// For an editable box this is the text of its edit field, otherwise the text of the selected
// entry. With index -1 a fixed list gives an empty text.
std::string Text(const QComboBox* ABox) { return ABox->currentText().toStdString(); }

// A panel that counts its OnChange events.
struct TPanel : TSaveSettingsContainer {
    int Changes = 0;
    // The handler is set after the base constructor has run, so events raised during construction
    // are not counted. It captures this, so a TPanel must not be copied or moved. The sender check
    // makes sure that the panel reports itself and not the inner widget that was changed.
    TPanel() { OnChange = [this](QObject* S) { EXPECT_EQ(S, this); ++Changes; }; }
};

TEST(SaveSettingsContainer, AfterConstruction)
{
    TPanel P;
    EXPECT_EQ(P.width(), 150);
    EXPECT_EQ(P.height(), 250);
    EXPECT_EQ(P.ValFolder(), "<keep>");
    EXPECT_EQ(P.ValName(), "%name%-1");
    EXPECT_EQ(P.ValFormat(), "<keep>");
    EXPECT_EQ(P.StorageProfile(), spCustom);
    EXPECT_TRUE(P.AllowCustomFormat());
    EXPECT_EQ(P.FileInfoFileNumber, 1);
    EXPECT_EQ(P.FileInfoFileCount, 1);
    EXPECT_EQ(P.RemovedDisallowedCharReplacement, "_");
    // The panel's builder starts as a fresh builder; the panel does not fill it.
    EXPECT_EQ(P.FileNameCreator().NameNew(), "");
    EXPECT_EQ(P.FileNameCreator().FileNumber, 1);
    // The name box also holds and shows just "<keep>", although ValName is already "%name%-1".
    // Before a profile or setter fills the boxes, shown text and stored value can differ.
    for (QComboBox* B : {P.ComboFolder(), P.ComboName(), P.ComboFormat()}) {
        EXPECT_EQ(Items(B), std::vector<std::string>{"<keep>"});
        EXPECT_EQ(B->currentIndex(), 0);
        EXPECT_EQ(B->maxVisibleItems(), 16);
        EXPECT_TRUE(B->isEditable());
    }
    EXPECT_FALSE(P.RadioOverwriteFile()->isChecked());
    EXPECT_TRUE(P.RadioSaveAsNewFile()->isChecked());
    EXPECT_EQ(P.RadioOverwriteFile()->text(), "Overwrite File");
    EXPECT_EQ(P.LabelFolder()->text(), "Folder:");
    EXPECT_EQ(P.LabelName()->text(), "Name:");
    EXPECT_EQ(P.LabelFormat()->text(), "Format:");
    EXPECT_EQ(P.ButtonFolder()->text(), "...");
    // The button is a child of the row, so its geometry is relative to the row, as the horizontal
    // layout test needs when it compares button and box.
    EXPECT_EQ(P.ButtonFolder()->parentWidget(), P.RowFolder());
    for (TCheckBoxML* C : {P.CheckSaveOnlyInCaseOfChange(), P.CheckKeepDateOfOriginalFile(),
                           P.CheckDeleteOriginalFile(), P.CheckOpenFileAfterCreating()})
        EXPECT_FALSE(C->isChecked());
    EXPECT_EQ(P.Changes, 0);
}

TEST(SaveSettingsContainer, SettersShowWithoutChangeEvents)
{
    TPanel P;
    P.SetValFolder("/out");
    P.SetValName("%num%");
    P.SetValFormat("png");
    EXPECT_EQ(Text(P.ComboFolder()), "/out");
    EXPECT_EQ(Text(P.ComboName()), "%num%");
    EXPECT_EQ(Text(P.ComboFormat()), "png");
    // "<keep>" is an entry of the list, so the setter has to select that entry and not merely
    // write its text into the edit field.
    P.SetValFolder("<keep>");
    EXPECT_EQ(P.ComboFolder()->currentIndex(), 0);

    // One Boolean stands behind two radio buttons, so both directions are tested: each call must
    // move the check mark from one button to the other.
    P.SetOptOverwriteFile(true);
    EXPECT_TRUE(P.RadioOverwriteFile()->isChecked());
    EXPECT_FALSE(P.RadioSaveAsNewFile()->isChecked());
    P.SetOptOverwriteFile(false);
    EXPECT_TRUE(P.RadioSaveAsNewFile()->isChecked());
    P.SetOptDeleteOriginalFile(true);
    P.SetOptOpenFileAfterCreating(true);
    P.SetOptSaveOnlyInCaseOfChange(true);
    P.SetOptKeepDateOfOriginalFile(true);
    EXPECT_TRUE(P.CheckDeleteOriginalFile()->isChecked());
    EXPECT_TRUE(P.CheckOpenFileAfterCreating()->isChecked());
    EXPECT_TRUE(P.CheckSaveOnlyInCaseOfChange()->isChecked());
    EXPECT_TRUE(P.CheckKeepDateOfOriginalFile()->isChecked());
    P.SetCaptionFolder("Ordner:");
    EXPECT_EQ(P.LabelFolder()->text(), "Ordner:");
    P.SetAllowCustomFormat(false);
    EXPECT_FALSE(P.ComboFormat()->isEditable());
    // These three calls change lists, values and options in bulk. The single count at the end
    // covers them and all setters above, so a failure there does not tell which call raised the
    // event.
    P.SetStorageProfile(spImgAllFromFile);
    P.SetFromFilePath("/a/b.c");
    P.ResetOptionsToDefaults();
    EXPECT_EQ(P.Changes, 0);
}

TEST(SaveSettingsContainer, UserChangesSetValuesAndRaiseOnChange)
{
    TPanel P;
    // Changing the edit text makes the box emit its text signal just as typing does, so this
    // stands in for the user. The name box below takes the same path through its line edit.
    P.ComboFolder()->setEditText("/typed");
    EXPECT_EQ(P.ValFolder(), "/typed");
    EXPECT_EQ(P.Changes, 1);
    P.ComboName()->lineEdit()->setText("%date%");
    EXPECT_EQ(P.ValName(), "%date%");
    EXPECT_EQ(P.Changes, 2);

    // A click checks one button and unchecks the other, so two toggle signals arise. A panel that
    // reported both would bring the count from 2 to 4 here instead of 3.
    P.RadioOverwriteFile()->click();
    EXPECT_TRUE(P.OptOverwriteFile());
    EXPECT_EQ(P.Changes, 3);  // one change for the pair of buttons
    P.RadioSaveAsNewFile()->click();
    EXPECT_FALSE(P.OptOverwriteFile());
    EXPECT_EQ(P.Changes, 4);

    // Each check box is paired with the getter of its own option through a member function
    // pointer, so a box wired to the wrong option fails in its own round.
    const std::pair<TCheckBoxML*, bool (TSaveSettingsContainer::*)() const> Checks[] = {
        {P.CheckSaveOnlyInCaseOfChange(), &TSaveSettingsContainer::OptSaveOnlyInCaseOfChange},
        {P.CheckKeepDateOfOriginalFile(), &TSaveSettingsContainer::OptKeepDateOfOriginalFile},
        {P.CheckDeleteOriginalFile(), &TSaveSettingsContainer::OptDeleteOriginalFile},
        {P.CheckOpenFileAfterCreating(), &TSaveSettingsContainer::OptOpenFileAfterCreating}};
    for (const auto& [Check, Getter] : Checks) {
        // The count runs on from the clicks above, so each round compares with its own start: 4
        // becomes 6, then 8, 10 and 12, two events for each box.
        const int Before = P.Changes;
        Check->click();
        EXPECT_TRUE((P.*Getter)());
        Check->click();
        EXPECT_FALSE((P.*Getter)());
        EXPECT_EQ(P.Changes, Before + 2);
    }
}

TEST(SaveSettingsContainer, FormatEntriesAndTypedFormats)
{
    TPanel P;
    P.SetStorageProfile(spImgAllNew);
    ASSERT_FALSE(P.ComboFormat()->isEditable());
    const int Png = P.ComboFormat()->findText("PNG - Portable Network Graphics");
    // findText gives -1 for a missing entry, and selecting -1 would clear the box. Stopping here
    // keeps a missing entry from showing up as a wrong value below.
    ASSERT_GE(Png, 0);
    P.ComboFormat()->setCurrentIndex(Png);
    // The value is the part of the entry before " - ": "PNG - Portable Network Graphics" is stored
    // as "PNG".
    EXPECT_EQ(P.ValFormat(), "PNG");
    EXPECT_EQ(P.Changes, 1);
    // A value given by its format selects its entry in a fixed list.
    P.SetValFormat("TGA");
    EXPECT_EQ(Text(P.ComboFormat()), "TGA - TrueVision Targa Image");
    // A fixed list cannot show a format that has no entry, so the selection is cleared rather than
    // left on the former TGA entry.
    P.SetValFormat("webp");
    EXPECT_EQ(P.ComboFormat()->currentIndex(), -1);

    // Typed formats need an editable box, so the test moves to a profile that allows custom
    // formats. The assertion guards the next lines, since a box that is not editable has no line
    // edit and lineEdit() would return null.
    P.SetStorageProfile(spTextDefNew);
    ASSERT_TRUE(P.ComboFormat()->isEditable());
    P.ComboFormat()->lineEdit()->setText("webp");
    EXPECT_EQ(P.ValFormat(), "webp");
    P.ComboFormat()->lineEdit()->setText(" JPG - JPEG-Image ");
    EXPECT_EQ(P.ValFormat(), "JPG");

    // The first " - " ends the format, so "A - B - C" gives "A". A hyphen without blanks around it
    // does not separate, so "X-Y" stays whole. Outer blanks are trimmed, and an empty entry gives
    // an empty format.
    const std::pair<const char*, const char*> Entries[] = {
        {"JPG - JPEG-Image", "JPG"}, {"  txt  ", "txt"}, {"A - B - C", "A"}, {"X-Y", "X-Y"}, {"", ""}};
    for (const auto& [Entry, Format] : Entries) EXPECT_EQ(FormatOfFormatEntry(Entry), Format) << Entry;
}

TEST(SaveSettingsContainer, NewImageProfile)
{
    TPanel P;
    P.SetStorageProfile(spImgDefNew);
    EXPECT_EQ(P.StorageProfile(), spImgDefNew);
    EXPECT_FALSE(P.AllowCustomFormat());
    EXPECT_FALSE(P.ComboFormat()->isEditable());
    // A profile for new files has no source to keep anything from: the folder list is empty, and
    // "<keep>" is missing from the name and format lists too.
    EXPECT_EQ(P.ComboFolder()->count(), 0);
    EXPECT_EQ(Text(P.ComboFolder()), "");
    EXPECT_EQ(Items(P.ComboName()), (std::vector<std::string>{"%yyyy%-%mm%-%tt%", "%hh%-%ii%-%ss%", "%date% %time%"}));
    // The name box offers entries but selects none, whereas the format box below preselects its
    // first one.
    EXPECT_EQ(P.ComboName()->currentIndex(), -1);
    EXPECT_EQ(Text(P.ComboName()), "");
    EXPECT_EQ(Items(P.ComboFormat()), (std::vector<std::string>{"JPG", "PNG", "BMP"}));
    EXPECT_EQ(Text(P.ComboFormat()), "JPG");
    // The values stay until the user chooses.
    EXPECT_EQ(P.ValFolder(), "<keep>");
    EXPECT_EQ(P.ValName(), "%name%-1");
    EXPECT_EQ(P.ValFormat(), "<keep>");
    EXPECT_EQ(P.Changes, 0);

    // The same profile again leaves the lists as the user left them.
    P.ComboName()->addItem("mine");
    // The profile supplies entries 0 to 2, so the added one has index 3.
    P.ComboName()->setCurrentIndex(3);
    // Filling the list again would drop "mine" and bring the count back to 3.
    P.SetStorageProfile(spImgDefNew);
    EXPECT_EQ(P.ComboName()->count(), 4);
    EXPECT_EQ(Text(P.ComboName()), "mine");
    // spCustom changes nothing but the profile.
    P.SetStorageProfile(spCustom);
    EXPECT_EQ(P.ComboName()->count(), 4);
    // The ban on custom formats stays from the former profile, although a fresh panel with
    // spCustom allows them. The result of spCustom therefore depends on what was set before.
    EXPECT_FALSE(P.AllowCustomFormat());
}

TEST(SaveSettingsContainer, ProfileLists)
{
    const std::vector<std::string> FromFileNames = {
        "<keep>", "%name%-1", "%name%", "%num%", "%abs0num%", "%abs0num%-%abs%", "%folder1%-%num%",
        "%yyyy%-%mm%-%tt%", "%hh%-%ii%-%ss%", "%date% %time%", "%name%_%date%_%time%"};
    // Custom is the value expected from AllowCustomFormat: false for the profile with image
    // formats alone, true for those that include text formats.
    const struct {
        TSaveSettingsContainerStorageProfile Profile;
        bool Custom;
        std::vector<std::string> Formats;
    } Cases[] = {
        {spImgDefFromFile, false, {"<keep>", "JPG", "PNG", "BMP"}},
        {spTextDefFromFile, true, {"<keep>", "TXT", "DAT"}},
        {spTextDefNew, true, {"TXT", "DAT"}},
        {spTextAndImgDefFromFile, true, {"<keep>", "TXT", "DAT", "JPG", "PNG", "BMP"}},
        {spTextAndImgDefNew, true, {"TXT", "DAT", "JPG", "PNG", "BMP"}},
        {spTextImgSpreadsheetDefFromFile, true, {"<keep>", "TXT", "DAT", "XLSX", "ODS", "JPG", "PNG", "BMP"}},
        {spTextImgSpreadsheetDefNew, true, {"TXT", "DAT", "XLSX", "ODS", "JPG", "PNG", "BMP"}},
        {spTextDocImgSpreadsheetDefFromFile, true,
         {"<keep>", "TXT", "DAT", "DOCX", "ODT", "XLSX", "ODS", "JPG", "PNG", "BMP"}},
        {spTextDocImgSpreadsheetDefNew, true, {"TXT", "DAT", "DOCX", "ODT", "XLSX", "ODS", "JPG", "PNG", "BMP"}},
    };
    for (const auto& K : Cases) {
        // A new panel for each row keeps the lists and the profile of the row before from hiding a
        // missing update.
        TPanel P;
        P.SetStorageProfile(K.Profile);
        // Odd profile numbers are taken as the "from file" ones, so the test relies on the order
        // of the enumeration. An enumerator inserted in between would send later profiles into the
        // wrong branch below.
        const bool FromFile = K.Profile % 2 == 1;
        EXPECT_EQ(P.AllowCustomFormat(), K.Custom) << K.Profile;
        EXPECT_EQ(Items(P.ComboFormat()), K.Formats) << K.Profile;
        // The first entry is preselected in both kinds: "<keep>" when there is a source file, else
        // the first real format, such as TXT.
        EXPECT_EQ(P.ComboFormat()->currentIndex(), 0) << K.Profile;
        EXPECT_EQ(P.ComboFormat()->maxVisibleItems(), 16) << K.Profile;
        if (FromFile) {
            EXPECT_EQ(Items(P.ComboFolder()),
                      (std::vector<std::string>{"<keep>", "%folder%\\new", "%folder%\\%yyyy%-%mm%-%tt%"}));
            EXPECT_EQ(Text(P.ComboFolder()), "<keep>");
            EXPECT_EQ(Items(P.ComboName()), FromFileNames);
            // The stored name "%name%-1" is the second entry here, and the box shows it instead of
            // the first one. The lists for new files do not contain it, so there the index is -1.
            EXPECT_EQ(Text(P.ComboName()), "%name%-1");
        } else {
            EXPECT_EQ(P.ComboFolder()->count(), 0);
            EXPECT_EQ(P.ComboName()->currentIndex(), -1);
        }
        EXPECT_EQ(P.Changes, 0);
    }
    TPanel P;
    // The long image list is checked by its size and one sample entry. It also gets a taller
    // drop-down, 25 visible rows instead of 16, for its 30 entries.
    P.SetStorageProfile(spImgAllFromFile);
    EXPECT_EQ(P.ComboFormat()->count(), 30);
    EXPECT_EQ(Text(P.ComboFormat()), "<keep>");
    EXPECT_EQ(P.ComboFormat()->itemText(4), "DIP - Bitmap");
    EXPECT_EQ(P.ComboFormat()->maxVisibleItems(), 25);
    EXPECT_FALSE(P.AllowCustomFormat());
}

TEST(SaveSettingsContainer, FromFilePath)
{
    // The path is cut at the last "/" and the name at its last dot: "/c.tar.gz" gives folder "/",
    // name "c.tar" and format "gz". A path without a folder keeps the old folder. Without an
    // extension the call returns false and changes nothing, and the dot in "/out/v1.2/result" does
    // not count because it belongs to a folder.
    const struct {
        const char* Path;
        bool Result;
        const char* Folder;
        const char* Name;
        const char* Format;
    } Cases[] = {
        {"/a/b/c.txt", true, "/a/b", "c", "txt"},
        // "\" and ":" are characters of a name: only "/" ends a folder.
        {"C:\\a\\c.txt", true, "old-folder", "C:\\a\\c", "txt"},
        {"/a/x\\y/c.txt", true, "/a/x\\y", "c", "txt"},
        {"/c.tar.gz", true, "/", "c.tar", "gz"},
        {"c.txt", true, "old-folder", "c", "txt"},
        {"c", false, "old-folder", "old-name", "old-format"},
        {"/a/b/c", false, "old-folder", "old-name", "old-format"},
        {"/out/v1.2/result", false, "old-folder", "old-name", "old-format"},
        {"", false, "old-folder", "old-name", "old-format"},
    };
    for (const auto& K : Cases) {
        TPanel P;
        // The old values are markers: they tell a value left alone from one that was cleared or
        // set to a default.
        P.SetValFolder("old-folder");
        P.SetValName("old-name");
        P.SetValFormat("old-format");
        EXPECT_EQ(P.SetFromFilePath(K.Path), K.Result) << K.Path;
        EXPECT_EQ(P.ValFolder(), K.Folder) << K.Path;
        EXPECT_EQ(P.ValName(), K.Name) << K.Path;
        EXPECT_EQ(P.ValFormat(), K.Format) << K.Path;
        EXPECT_EQ(Text(P.ComboFolder()), K.Folder) << K.Path;
        EXPECT_EQ(Text(P.ComboName()), K.Name) << K.Path;
        EXPECT_EQ(P.Changes, 0);
    }
}

TEST(SaveSettingsContainer, HiddenOptionsAreNeitherResetLoadedNorSaved)
{
    TPanel P;
    // Both options default to true, but just one gets hidden. The visible one is the control case,
    // showing that the reset did run.
    P.DefaultOptDeleteOriginalFile = true;
    P.DefaultOptOpenFileAfterCreating = true;
    P.SetShowDeleteOriginalFile(false);
    // isHidden tells whether the control itself was hidden. isVisible would be false for every
    // control here, because the panel is never shown.
    EXPECT_TRUE(P.CheckDeleteOriginalFile()->isHidden());
    P.ResetOptionsToDefaults();
    EXPECT_FALSE(P.OptDeleteOriginalFile());
    EXPECT_TRUE(P.OptOpenFileAfterCreating());

    TDocINI Doc;
    // The key is present and says true, so the option can stay false below only because hidden
    // options are skipped, with either way of loading.
    Doc.WriteString("out", "delete_original_file", "1");
    for (bool LoadDefault : {true, false}) {
        P.LoadSettings(Doc, "out", LoadDefault);
        EXPECT_FALSE(P.OptDeleteOriginalFile());
    }
    // With NoDefaults the key could be missing just because true is the default. In the second
    // round defaults are written too, so there only the hiding can explain the missing key.
    P.SetOptDeleteOriginalFile(true);
    for (bool NoDefaults : {true, false}) {
        TDocINI Out;
        P.SaveSettings(Out, "out", NoDefaults);
        std::string V;
        EXPECT_FALSE(Out.TryReadString("out", "delete_original_file", V));
        // Folder, name and format are always written.
        EXPECT_TRUE(Out.TryReadString("out", "folder", V));
        EXPECT_EQ(V, "<keep>");
        EXPECT_TRUE(Out.TryReadString("out", "name", V));
        EXPECT_EQ(V, "%name%-1");
        EXPECT_TRUE(Out.TryReadString("out", "format", V));
    }
    EXPECT_EQ(P.Changes, 0);
}

TEST(SaveSettingsContainer, SaveAndLoadOptions)
{
    TPanel P;
    P.DefaultOptKeepDateOfOriginalFile = true;
    P.SetOptKeepDateOfOriginalFile(true);  // its default
    P.SetOptOverwriteFile(true);           // not its default
    TDocINI NoDefaults, All;
    P.SaveSettings(NoDefaults, "out", true);
    P.SaveSettings(All, "out", false);
    std::string V;
    // Two reasons to leave a key out: keep_file_date is true but so is its default, and
    // open_file_after_creating is false like its default. overwrite_file differs from its default
    // and is written.
    EXPECT_FALSE(NoDefaults.TryReadString("out", "keep_file_date", V));
    EXPECT_FALSE(NoDefaults.TryReadString("out", "open_file_after_creating", V));
    EXPECT_EQ(NoDefaults.ReadString("out", "overwrite_file", ""), "1");
    for (const char* Key : {"overwrite_file", "delete_original_file", "open_file_after_creating",
                            "save_only_in_case_of_change", "keep_file_date"})
        EXPECT_TRUE(All.TryReadString("out", Key, V)) << Key;
    EXPECT_EQ(All.ReadString("out", "keep_file_date", ""), "1");
    EXPECT_EQ(All.ReadString("out", "delete_original_file", ""), "0");

    // Loading: a present key sets the option ("1" true, else false without the default rule);
    // a missing key gives the default only with LoadDefaultValueIfNoKey.
    TDocINI In;
    // "name" and "keep_file_date" are left out on purpose, to show below what a missing key does
    // to a value and to an option.
    In.WriteString("out", "folder", "/in");
    In.WriteString("out", "format", "PNG");
    In.WriteString("out", "overwrite_file", "0");
    In.WriteString("out", "open_file_after_creating", "1");
    In.WriteString("out", "save_only_in_case_of_change", "yes");
    TPanel L;
    // Setting a default does not touch the option itself, so both options still start as false.
    L.DefaultOptKeepDateOfOriginalFile = true;
    L.DefaultOptSaveOnlyInCaseOfChange = true;
    // The option starts as true so that the stored "0" has something to switch off.
    L.SetOptOverwriteFile(true);
    L.LoadSettings(In, "out", false);
    EXPECT_EQ(L.ValFolder(), "/in");
    EXPECT_EQ(Text(L.ComboFolder()), "/in");
    EXPECT_EQ(L.ValName(), "%name%-1");
    EXPECT_EQ(L.ValFormat(), "PNG");
    EXPECT_FALSE(L.OptOverwriteFile());
    EXPECT_TRUE(L.RadioSaveAsNewFile()->isChecked());
    EXPECT_TRUE(L.OptOpenFileAfterCreating());
    EXPECT_FALSE(L.OptSaveOnlyInCaseOfChange());
    EXPECT_FALSE(L.OptKeepDateOfOriginalFile());
    L.LoadSettings(In, "out", true);
    EXPECT_TRUE(L.OptSaveOnlyInCaseOfChange());  // "yes" is no Boolean: the default
    EXPECT_TRUE(L.OptKeepDateOfOriginalFile());  // missing: the default
    EXPECT_TRUE(L.CheckKeepDateOfOriginalFile()->isChecked());
    EXPECT_EQ(L.Changes, 0);
}

TEST(SaveSettingsContainer, VerticalLayout)
{
    TPanel P;
    // Copies of the starting distances. L stays 8 when the test later sets the panel's own field
    // to 2.
    const int L = P.VerticalControlDistanceLarge;
    const int S = P.VerticalControlDistanceSmall;
    EXPECT_EQ(L, 8);
    EXPECT_EQ(S, 3);
    // The space above a control depends on its place: 0 for the first one, 1 within a group of
    // buttons or boxes, and the large distance where a new row or group begins.
    EXPECT_EQ(P.SpaceAbove(P.RadioOverwriteFile()), 0);
    EXPECT_EQ(P.SpaceAbove(P.RadioSaveAsNewFile()), 1);
    EXPECT_EQ(P.SpaceAbove(P.RowFolder()), L);
    EXPECT_EQ(P.SpaceAbove(P.RowName()), L);
    EXPECT_EQ(P.SpaceAbove(P.RowFormat()), L);
    EXPECT_EQ(P.SpaceAbove(P.CheckSaveOnlyInCaseOfChange()), L);
    EXPECT_EQ(P.SpaceAbove(P.CheckKeepDateOfOriginalFile()), 1);

    P.SetShowOverwriteFile(false);
    EXPECT_TRUE(P.RadioOverwriteFile()->isHidden());
    EXPECT_TRUE(P.RadioSaveAsNewFile()->isHidden());
    // With the radio buttons gone the folder row is the topmost control, so its space drops from 8
    // to 0 and no gap is left at the top.
    EXPECT_EQ(P.SpaceAbove(P.RowFolder()), 0);
    EXPECT_EQ(P.SpaceAbove(P.RowName()), L);
    P.VerticalControlDistanceLarge = 2;
    P.SetShowSaveOnlyInCaseOfChange(false);
    P.SetShowKeepDateOfOriginalFile(false);
    P.SetShowDeleteOriginalFile(false);
    // With the large distance lowered to 2, the rows stand the small distance of 3 apart, while
    // the one check box still visible takes the 2 as it is.
    EXPECT_EQ(P.SpaceAbove(P.RowName()), S);
    EXPECT_EQ(P.SpaceAbove(P.CheckOpenFileAfterCreating()), 2);
    P.SetShowOpenFileAfterCreating(false);
    EXPECT_EQ(P.SpaceAbove(P.CheckOpenFileAfterCreating()), 0);
    EXPECT_EQ(P.SpaceAbove(P.RowFormat()), S);

    // The controls lie top to bottom in their order, as far apart as the layout says.
    TPanel Q;
    Q.resize(300, 400);
    Q.show();
    QApplication::processEvents();
    const QWidget* Order[] = {Q.RadioOverwriteFile(), Q.RadioSaveAsNewFile(), Q.RowFolder(), Q.RowName(),
                              Q.RowFormat(), Q.CheckSaveOnlyInCaseOfChange(), Q.CheckKeepDateOfOriginalFile(),
                              Q.CheckDeleteOriginalFile(), Q.CheckOpenFileAfterCreating()};
    // QRect::bottom() is the last row inside a widget, hence the extra 1. A control with top 0 and
    // height 20 has bottom 19; if the next one starts at 28, the gap is 28 - 19 - 1 = 8.
    for (size_t I = 1; I < std::size(Order); ++I)
        EXPECT_EQ(Order[I]->geometry().top() - Order[I - 1]->geometry().bottom() - 1, Q.SpaceAbove(Order[I])) << I;
}

TEST(SaveSettingsContainer, HorizontalLayout)
{
    TPanel P;
    P.resize(400, 300);
    P.show();
    QApplication::processEvents();
    // The indent is the width of this text in the current font, so it is measured here and not
    // written as a fixed number.
    const int Wo = P.fontMetrics().horizontalAdvance("wo");
    EXPECT_EQ(P.RowIndent(), Wo);
    EXPECT_EQ(P.LabelFolder()->geometry().left(), Wo);
    EXPECT_EQ(P.LabelBoxGap(), std::max(8, Wo));
    P.SetCaptionName("A much longer caption:");
    // The labels are measured anew by this call, so it has to come after the new caption and
    // before the widths are read.
    P.DoHorizontalLayout();
    QApplication::processEvents();
    const int Widest = P.LabelName()->fontMetrics().horizontalAdvance("A much longer caption:");
    // All three labels take the width of the widest caption, which is what lines up the boxes in
    // separate rows.
    for (QLabel* L : {P.LabelFolder(), P.LabelName(), P.LabelFormat()}) EXPECT_EQ(L->minimumWidth(), Widest);
    // The three boxes start at one line, right of the labels.
    const int BoxLeft = P.ComboName()->geometry().left();
    EXPECT_EQ(P.ComboFolder()->geometry().left(), BoxLeft);
    EXPECT_EQ(P.ComboFormat()->geometry().left(), BoxLeft);
    EXPECT_EQ(BoxLeft, P.LabelName()->geometry().right() + 1 + P.LabelBoxGap());
    EXPECT_GT(P.ButtonFolder()->geometry().left(), P.ComboFolder()->geometry().right());

    P.SetShowOverwriteFile(false);
    QApplication::processEvents();
    EXPECT_EQ(P.RowIndent(), 0);
    // Without the radio buttons there is nothing to indent under, and the gap returns to its
    // minimum of 8, even where the text width is larger.
    EXPECT_EQ(P.LabelBoxGap(), 8);
    EXPECT_EQ(P.LabelFolder()->geometry().left(), 0);

    // Right to left: the label and the indent on the right, the box left of them.
    P.SetShowOverwriteFile(true);
    P.setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    EXPECT_GT(P.LabelName()->geometry().left(), P.ComboName()->geometry().right());
    // Mirrored, the indent is the free space right of the label. The last pixel column is width -
    // 1, so a row 400 wide with a label ending at 385 has 400 - 1 - 385 = 14 pixels of indent.
    EXPECT_EQ(P.RowName()->width() - 1 - P.LabelName()->geometry().right(), Wo);
    EXPECT_LT(P.ButtonFolder()->geometry().right(), P.ComboFolder()->geometry().left());
}

} // namespace
