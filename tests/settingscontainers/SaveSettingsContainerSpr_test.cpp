/*
 * Checks the panel for output settings in three surroundings: on its own, registered with a
 * settings object, and as the target of batch parameters. The base fixture keeps the global string
 * table and language and puts them back, so tests may switch languages freely. Its panel counts
 * the change notices, which separates edits made through the controls from values set by code. The
 * batch fixture builds on it and ties such a panel to a program object, whose ParseBatchParameters
 * then writes into the panel.
 */
#include "settingscontainers/SaveSettingsContainerSpr.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <fstream>

#include "QNLProgObj.h"
#include "WhenModal.h"
#include "SprResGlobal.h"
#include "ZelSettingsObject.h"
#include "controls/CheckBoxML.h"

namespace {

std::string Item(const QComboBox* ABox, int AIndex) { return ABox->itemText(AIndex).toStdString(); }
// Gives what the box shows, which may be a typed text that is no entry of the list (current index
// -1).
std::string Text(const QComboBox* ABox) { return ABox->currentText().toStdString(); }
std::string Label(const QLabel* ALabel) { return ALabel->text().toStdString(); }

// Every test leaves the shared UI string table as it found it.
class SaveSettingsContainerSprTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copies have to be taken before LoadLanguageStrings, which replaces the global table.
        FSavedStrings = SprResStrings;
        FSavedLanguage = SprResLanguage;
        LoadLanguageStrings(0);
        SaveSettingsFolderDialogHook = nullptr;
    }
    void TearDown() override
    {
        SprResStrings = FSavedStrings;
        SprResLanguage = FSavedLanguage;
        // FolderButton installs a lambda that refers to its local variables. Left in place, the
        // hook would be called by a later test after those variables are gone.
        SaveSettingsFolderDialogHook = nullptr;
    }
    // A panel with the lists of outputs made from existing texts, in a language.
    struct TPanel : TSaveSettingsContainerSpr {
        // Goes up for a typed text or a folder taken from the dialog. The setters, a language
        // pass, a reset and loading settings leave it as it is, and the tests rely on that
        // difference.
        int Changes = 0;
        TPanel() { OnChange = [this](QObject*) { ++Changes; }; }
    };
    // The table is loaded first because the panel takes its texts from it during SetLanguage. With
    // the two calls swapped it would show the texts of the language before.
    static void Switch(TSaveSettingsContainerSpr& APanel, int32_t ALanguage)
    {
        LoadLanguageStrings(ALanguage);
        APanel.SetLanguage(ALanguage);
    }

private:
    std::vector<std::string> FSavedStrings;
    int32_t FSavedLanguage = 0;
};

TEST_F(SaveSettingsContainerSprTest, Texts)
{
    TPanel P;
    EXPECT_EQ(P.Language(), 0);
    EXPECT_EQ(P.CaptionFormatSpr(), capFormat);
    // The language is 0 already, but the pass still does its work: it brings "Overwrite original
    // File" from the table, where NothingWithoutTheStringTable finds "Overwrite File" with the
    // table empty.
    Switch(P, 0);
    EXPECT_EQ(P.RadioOverwriteFile()->text(), "Overwrite original File");
    EXPECT_EQ(P.RadioSaveAsNewFile()->text(), "Save as new File:");
    EXPECT_EQ(P.CaptionFolder(), "Folder:");
    EXPECT_EQ(Label(P.LabelFolder()), "Folder:");
    EXPECT_EQ(P.CaptionName(), "Name:");
    EXPECT_EQ(P.CaptionFormat(), "Format:");
    EXPECT_EQ(P.CheckOpenFileAfterCreating()->text(), "Open file after creating");
    EXPECT_EQ(P.CheckDeleteOriginalFile()->text(), "Delete original File");
    EXPECT_EQ(P.CheckSaveOnlyInCaseOfChange()->text(), "Save only in case of a change");
    EXPECT_EQ(P.CheckKeepDateOfOriginalFile()->text(), "Keep date of the original file");

    // The caption follows a new kind at the next language pass.
    P.SetCaptionFormatSpr(capFileExtension);
    EXPECT_EQ(P.CaptionFormat(), "Format:");
    P.SetLanguage(0);
    EXPECT_EQ(P.CaptionFormat(), "File Extension:");
    EXPECT_EQ(Label(P.LabelFormat()), "File Extension:");
    P.SetCaptionFormatSpr(capFormatAndFileExt);
    P.SetLanguage(0);
    EXPECT_EQ(P.CaptionFormat(), "Format/File Extension:");

    // Spanish names the file extension in more than 17 characters: the short name is used.
    Switch(P, 4);
    // Makes sure the Spanish name is still too long. If a new translation had 17 characters or
    // fewer, the expectations below would look for the short name without cause.
    ASSERT_GT(UTF8CharCount(SprResString(316)), 17);
    EXPECT_EQ(P.CaptionFormat(), SprResString(313) + "/" + SprResString(317) + ":");
    P.SetCaptionFormatSpr(capFileExtension);
    P.SetLanguage(4);
    EXPECT_EQ(P.CaptionFormat(), SprResString(317) + ":");
    EXPECT_EQ(P.CaptionFolder(), SprResString(263) + ":");
    EXPECT_EQ(P.Changes, 0);

    // The rule in every language: the long name while it has at most 17 characters.
    for (int32_t Language = 0; Language <= 16; ++Language) {
        // The panel still has capFileExtension from above, so the caption is the name and a colon,
        // without the format in front.
        Switch(P, Language);
        const std::string& Long = SprResString(316);
        // The limit counts characters, not bytes, and leaves out the colon. "File Extension" has
        // 14 characters and stays, a name of 18 gives way to string 317.
        const std::string Expected = (UTF8CharCount(Long) <= 17 ? Long : SprResString(317)) + ":";
        EXPECT_EQ(P.CaptionFormat(), Expected) << Language;
        // 17 characters and the colon make 18. This also holds the short names to the limit, which
        // the comparison above does not.
        EXPECT_LE(UTF8CharCount(P.CaptionFormat()), 18) << Language;
    }
}

TEST_F(SaveSettingsContainerSprTest, NothingWithoutTheStringTable)
{
    TPanel P;
    // Cleared only after the panel is built. TearDown brings the table back.
    SprResStrings.clear();
    P.SetCaptionFormatSpr(capFileExtension);
    P.SetStorageProfile(spTextDefFromFile);
    P.SetLanguage(1);
    // With an empty table the panel refuses the new language as a whole: the number stays 0, and
    // the caption stays "Format:" although another kind was set, as a kind takes effect only in a
    // language pass.
    EXPECT_EQ(P.Language(), 0);
    EXPECT_EQ(P.CaptionFormat(), "Format:");
    EXPECT_EQ(P.RadioOverwriteFile()->text(), "Overwrite File");
    EXPECT_EQ(Item(P.ComboFolder(), 0), "<keep>");
}

TEST_F(SaveSettingsContainerSprTest, GermanAndBack)
{
    TPanel P;
    // Has to come before the switch, since setting a profile fills the lists in English whatever
    // the language is.
    P.SetStorageProfile(spTextDefFromFile);
    Switch(P, 1);
    EXPECT_EQ(P.Language(), 1);
    // The placeholders of the date are translated one by one: %yyyy% becomes %jjjj% and %dd%
    // becomes %tt%, while %mm% is the same in both languages.
    EXPECT_EQ(Item(P.ComboName(), 7), "%jjjj%-%mm%-%tt%");
    EXPECT_EQ(Item(P.ComboFolder(), 0), "<beibehalten>");
    EXPECT_EQ(Item(P.ComboFolder(), 2), "%folder%\\%jjjj%-%mm%-%tt%");
    EXPECT_EQ(Item(P.ComboFormat(), 0), "<beibehalten>");
    // The selected entries stay selected and show their new text.
    EXPECT_EQ(P.ComboFolder()->currentIndex(), 0);
    EXPECT_EQ(Text(P.ComboFolder()), "<beibehalten>");
    EXPECT_EQ(P.ComboName()->currentIndex(), 1);
    EXPECT_EQ(Text(P.ComboName()), "%name%-1");
    EXPECT_EQ(Text(P.ComboFormat()), "<beibehalten>");
    EXPECT_EQ(P.CaptionFolder(), SprResString(263) + ":");

    Switch(P, 0);
    EXPECT_EQ(Item(P.ComboName(), 7), "%yyyy%-%mm%-%dd%");
    EXPECT_EQ(Item(P.ComboFolder(), 0), "<keep>");
    EXPECT_EQ(Item(P.ComboFolder(), 2), "%folder%\\%yyyy%-%mm%-%dd%");
    EXPECT_EQ(Text(P.ComboFolder()), "<keep>");
    // The values and the owner see nothing of the language.
    EXPECT_EQ(P.ValFolder(), "<keep>");
    EXPECT_EQ(P.ValName(), "%name%-1");
    EXPECT_EQ(P.Changes, 0);
}

TEST_F(SaveSettingsContainerSprTest, SpanishAndTypedTexts)
{
    TPanel P;
    P.SetStorageProfile(spTextDefFromFile);
    // Mixes the English year with the German day on purpose, to see that a language pass
    // recognises placeholders of either language.
    P.ComboName()->lineEdit()->setText("%yyyy%_%tt%");
    EXPECT_EQ(P.ValName(), "%yyyy%_%tt%");
    EXPECT_EQ(P.Changes, 1);
    Switch(P, 4);
    EXPECT_EQ(Item(P.ComboFolder(), 2), "%folder%\\%yyyy%-%mm%-%dd%");
    EXPECT_EQ(Item(P.ComboFolder(), 0), "<preservar>");
    // Only the shown text is rewritten: the typed %yyyy%_%tt% reads %yyyy%_%dd% here and
    // %jjjj%_%tt% in German below, while ValName returns it as typed.
    EXPECT_EQ(Text(P.ComboName()), "%yyyy%_%dd%");
    EXPECT_EQ(P.ComboName()->currentIndex(), -1);
    Switch(P, 1);
    EXPECT_EQ(Text(P.ComboName()), "%jjjj%_%tt%");
    EXPECT_EQ(Text(P.ComboFolder()), "<beibehalten>");
    EXPECT_EQ(P.ValName(), "%yyyy%_%tt%");
    // Still the one change from typing. Rewriting the box during a switch must not look like an
    // edit to the owner.
    EXPECT_EQ(P.Changes, 1);

    // A fixed format list keeps its selection too.
    P.SetStorageProfile(spImgAllFromFile);
    P.ComboFormat()->setCurrentIndex(2);
    Switch(P, 6);
    EXPECT_EQ(Text(P.ComboFormat()), "PNG - Portable Network Graphics");
    EXPECT_EQ(Item(P.ComboFormat(), 0), "<conserver>");
}

TEST_F(SaveSettingsContainerSprTest, ResetToDefaults)
{
    TPanel P;
    // The switch comes before the profile here, so the panel ends up with language 1 and English
    // lists, and the reset has to bring the German entries back.
    Switch(P, 1);
    // The reset takes this field as its target, so the option is expected to be on afterwards and
    // not off.
    P.DefaultOptOpenFileAfterCreating = true;
    // Hiding the box takes the option out of the reset. The delete option below is set as well but
    // stays visible, so it goes back to off.
    P.SetShowKeepDateOfOriginalFile(false);
    P.SetOptKeepDateOfOriginalFile(true);
    P.SetOptDeleteOriginalFile(true);
    P.SetStorageProfile(spTextDefFromFile);  // English lists again
    ASSERT_EQ(Item(P.ComboFolder(), 0), "<keep>");
    P.ResetToDefaults();
    EXPECT_TRUE(P.OptOpenFileAfterCreating());
    EXPECT_FALSE(P.OptDeleteOriginalFile());
    EXPECT_TRUE(P.OptKeepDateOfOriginalFile());  // hidden: kept
    EXPECT_EQ(Item(P.ComboFolder(), 0), "<beibehalten>");
    EXPECT_EQ(Item(P.ComboName(), 7), "%jjjj%-%mm%-%tt%");
    EXPECT_EQ(P.Changes, 0);
}

TEST_F(SaveSettingsContainerSprTest, FolderButton)
{
    TPanel P;
    std::vector<std::string> Starts;
    std::string Answer;
    bool Confirm = true;
    // Stands in for the dialog. The return value tells OK from Cancel, and the folder is written
    // only for OK.
    SaveSettingsFolderDialogHook = [&](QWidget* AParent, const std::string& AStart, std::string& AFolder) {
        EXPECT_EQ(AParent, &P);
        Starts.push_back(AStart);
        if (Confirm) AFolder = Answer;
        return Confirm;
    };
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const std::string Existing = Dir.path().toStdString();

    Answer = Existing;
    P.ButtonFolder()->click();
    EXPECT_EQ(P.ValFolder(), Existing);
    EXPECT_EQ(Text(P.ComboFolder()), Existing);
    EXPECT_EQ(P.Changes, 1);

    Confirm = false;
    P.ButtonFolder()->click();
    EXPECT_EQ(P.ValFolder(), Existing);
    EXPECT_EQ(P.Changes, 1);

    // Set by code, so it adds no change. The folder does not exist, which makes the dialog start
    // with an empty path at the third click.
    P.SetValFolder(Existing + "/missing");
    Confirm = true;
    // This folder need not exist: the panel takes the dialog's answer as it is.
    Answer = "/chosen";
    P.ButtonFolder()->click();
    EXPECT_EQ(P.ValFolder(), "/chosen");
    EXPECT_EQ(P.Changes, 2);
    // The dialog starts in the folder only when it exists.
    EXPECT_EQ(Starts, (std::vector<std::string>{"", Existing, ""}));
}

// Without a replacement the "..." button opens the program's folder selection dialog,
// starting in the current folder; OK takes the folder the dialog ends in, Cancel nothing.
TEST_F(SaveSettingsContainerSprTest, FolderButtonOpensTheFolderDialog)
{
    TPanel P;
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const std::string Root = Dir.path().toStdString();
    ASSERT_TRUE(QDir(Dir.path()).mkpath("out/deep"));
    P.SetValFolder(Root);
    std::string Shown;
    // Has to be set up before the click, because the click returns only when the dialog is closed.
    // The callback fills in the folder and presses the button from inside.
    WhenModal([&](QWidget* W) {
        auto* Edit = W->findChild<QLineEdit*>("ed_folder");
        ASSERT_NE(Edit, nullptr);
        Shown = Edit->text().toStdString();
        Edit->setText(QString::fromStdString(Root + "/out/deep"));
        W->findChild<QPushButton*>("bt_ok")->click();
    });
    P.ButtonFolder()->click();
    EXPECT_EQ(Shown, Root);
    EXPECT_EQ(P.ValFolder(), Root + "/out/deep");
    EXPECT_EQ(P.Changes, 1);

    WhenModal([&](QWidget* W) {
        // The folder typed here exists and differs from the current one, so only the Cancel button
        // can be the reason that the value stays.
        W->findChild<QLineEdit*>("ed_folder")->setText(QString::fromStdString(Root + "/out"));
        W->findChild<QPushButton*>("bt_cancel")->click();
    });
    P.ButtonFolder()->click();
    EXPECT_EQ(P.ValFolder(), Root + "/out/deep");
    EXPECT_EQ(P.Changes, 1);
}

TEST_F(SaveSettingsContainerSprTest, RegisteredWithTheSettingsObject)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const std::string File = Dir.path().toStdString() + "/out.lxs";

    TPanel P;
    TSettingsObj So;
    // The missing key for the delete option below depends on this setting, which leaves options at
    // their default out of the file.
    ASSERT_TRUE(So.SaveNoDefaultValues);
    // The 2 is the number that SaveSettings is given below, and "batchoutput" is the section under
    // which the values are found in the file.
    So.RegisterComponent(&P, 2, "batchoutput", "", 0, "");
    P.SetValFolder("/out");
    P.SetValName("%num%");
    P.SetOptOverwriteFile(true);
    P.SetShowOpenFileAfterCreating(false);
    // Switched on while hidden, so that hiding is what keeps the key out of the file.
    P.SetOptOpenFileAfterCreating(true);
    ASSERT_TRUE(So.SaveSettings(2, File, false));
    // The file is read directly because loading it into a panel could not tell a missing key from
    // one that holds the default.
    TDocINI Doc;
    ASSERT_TRUE(Doc.LoadFromFile(File));
    EXPECT_EQ(Doc.ReadString("batchoutput", "folder", ""), "/out");
    EXPECT_EQ(Doc.ReadString("batchoutput", "name", ""), "%num%");
    EXPECT_EQ(Doc.ReadString("batchoutput", "format", ""), "<keep>");
    EXPECT_EQ(Doc.ReadString("batchoutput", "overwrite_file", ""), "1");
    std::string V;
    EXPECT_FALSE(Doc.TryReadString("batchoutput", "delete_original_file", V));  // its default
    EXPECT_FALSE(Doc.TryReadString("batchoutput", "open_file_after_creating", V));  // hidden

    TPanel Q;
    TSettingsObj So2;
    So2.RegisterComponent(&Q, 2, "batchoutput", "", 0, "");
    // Set against the default first. Only then does the value after loading show that a missing
    // key sets the option back.
    Q.SetOptDeleteOriginalFile(true);
    ASSERT_TRUE(So2.LoadSettings(File, false));
    EXPECT_EQ(Q.ValFolder(), "/out");
    EXPECT_EQ(Text(Q.ComboFolder()), "/out");
    EXPECT_EQ(Q.ValName(), "%num%");
    EXPECT_TRUE(Q.OptOverwriteFile());
    EXPECT_FALSE(Q.OptDeleteOriginalFile());  // no key: its default
    EXPECT_EQ(Q.Changes, 0);

    // The language pass and the reset reach the panel.
    So2.SetLanguage(1);
    So2.SetComponentsLanguage(1);
    EXPECT_EQ(Q.Language(), 1);
    EXPECT_EQ(Q.CaptionFolder(), SprResString(263) + ":");
    // The comparison before it would also hold if the table had stayed English. This one shows
    // that the language really changed.
    EXPECT_NE(Q.CaptionFolder(), "Folder:");
    So2.ResetToDefaults();
    EXPECT_FALSE(Q.OptOverwriteFile());
    EXPECT_EQ(Item(Q.ComboFolder(), 0), "<beibehalten>");
}

// ---------------------------------------------------------------- batch keys

struct TBatchCase {
    // One set of parameters with the panel values expected after it. The cases are written as
    // plain brace lists, so the order of the fields counts, above all for the four flags: open,
    // delete, keep date, keep subfolders.
    std::vector<std::string> Params;
    std::string Folder, Name, Format;
    bool OpenFile, DelFile, KeepDate, KeepSubDirs;
};

class BatchKeysTest : public SaveSettingsContainerSprTest {
protected:
    void SetUp() override
    {
        // Comes first, so that the strings of the running program are kept and language 0 is
        // loaded before a panel is built.
        SaveSettingsContainerSprTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        Fresh();
    }
    // A new program object whose output panel holds values that every key changes.
    void Fresh()
    {
        Panel.reset();
        Prog = std::make_unique<TQNLProgObj>(nullptr);
        Prog->SetProgFileExtSettings("lxs");
        Panel = std::make_unique<TPanel>();
        Prog->BatchSaveSettingsContainer = Panel.get();
        // None of these is what a missing key gives ("<keep>" or false), so a value left alone can
        // be told from one set to its default.
        Panel->SetValFolder("start");
        Panel->SetValName("start");
        Panel->SetValFormat("start");
        Panel->SetOptOpenFileAfterCreating(true);
        Panel->SetOptDeleteOriginalFile(true);
        Panel->SetOptKeepDateOfOriginalFile(true);
        Panel->OptKeepSubDirs = true;
    }
    std::string WriteSettings(const std::string& AText)
    {
        const std::string File = Dir.path().toStdString() + "/batch.lxs";
        // The stream is a temporary and closes at the end of this statement, so the text is in the
        // file before the path is returned. Each call overwrites the same file.
        std::ofstream(File) << AText;
        return File;
    }
    void Expect(const TBatchCase& K)
    {
        std::string Where;
        for (const std::string& P : K.Params) Where += P + " ";
        EXPECT_EQ(Panel->ValFolder(), K.Folder) << Where;
        EXPECT_EQ(Panel->ValName(), K.Name) << Where;
        EXPECT_EQ(Panel->ValFormat(), K.Format) << Where;
        EXPECT_EQ(Panel->OptOpenFileAfterCreating(), K.OpenFile) << Where;
        EXPECT_EQ(Panel->OptDeleteOriginalFile(), K.DelFile) << Where;
        EXPECT_EQ(Panel->OptKeepDateOfOriginalFile(), K.KeepDate) << Where;
        EXPECT_EQ(Panel->OptKeepSubDirs, K.KeepSubDirs) << Where;
        // Batch parameters count as values set by code and send no change notice.
        EXPECT_EQ(Panel->Changes, 0) << Where;
    }
    QTemporaryDir Dir;
    std::unique_ptr<TQNLProgObj> Prog;
    std::unique_ptr<TPanel> Panel;
};

TEST_F(BatchKeysTest, WithoutSettingsFileEveryKeyApplies)
{
    // Options that no parameter names go to "<keep>" or false. When two parameters set the same
    // value, the later one holds: save-name=a and save-name=b give b. The parameter
    // save=/x/y/z.png is split into folder /x/y, name z and format png, but without an extension,
    // as in /x/y/z, it changes nothing. Blanks around a folder are dropped, while a flag has to be
    // exactly 1: "delfile=1 " with a blank at its end leaves the option off, and so does
    // openfile=yes.
    const TBatchCase Cases[] = {
        {{}, "<keep>", "<keep>", "<keep>", false, false, false, false},
        {{"save-format=keep", "save-ext=txt"}, "<keep>", "<keep>", "txt", false, false, false, false},
        {{"save-ext=txt", "save-format=pdf"}, "<keep>", "<keep>", "pdf", false, false, false, false},
        {{"save-folder= /out ", "save-name=%num%", "openfile=1", "delfile=1", "date=keep", "keep-subdirs=1"},
         "/out", "%num%", "<keep>", true, true, true, true},
        {{"save-folder=keep", "save-name=", "openfile=yes", "date=auto", "delfile=1 "},
         "<keep>", "<keep>", "<keep>", false, false, false, false},
        {{"save-name=a", "save-name=b"}, "<keep>", "b", "<keep>", false, false, false, false},
        {{"save-folder=/a", "save=/x/y/z.png"}, "/x/y", "z", "png", false, false, false, false},
        {{"save= c.TXT "}, "<keep>", "c", "TXT", false, false, false, false},
        {{"save=/x/y/z"}, "<keep>", "<keep>", "<keep>", false, false, false, false},
    };
    for (const TBatchCase& K : Cases) {
        // A new pair for each case, or values and change counts of one case would show up in the
        // next.
        Fresh();
        Prog->ParseBatchParameters(true, K.Params);
        Expect(K);
    }
}

TEST_F(BatchKeysTest, OutsideBatchModeNothingApplies)
{
    Prog->ParseBatchParameters(false, {"save-folder=/out", "openfile=0"});
    // Even the options that no parameter names keep their start values: outside batch mode the
    // defaults are not applied either.
    Expect({{}, "start", "start", "start", true, true, true, true});
    // Without a panel the keys are read and nothing happens.
    Prog->BatchSaveSettingsContainer = nullptr;
    // The program object only points to the panel, so the panel lives on and can still be asked
    // for its value.
    Prog->ParseBatchParameters(true, {"save-folder=/out"});
    EXPECT_EQ(Panel->ValFolder(), "start");
}

TEST_F(BatchKeysTest, SettingsFileKeepsWhatTheCommandLineDoesNotName)
{
    const std::string File = WriteSettings("[batchoutput]\nfolder=/fromfile\n");
    // The panel is not registered yet, so /fromfile does not reach it. The loaded file only has
    // the effect that options without a parameter keep their values instead of going to the
    // defaults.
    Prog->ParseBatchParameters(true, {File, "openfile=0"});
    Expect({{}, "start", "start", "start", false, true, true, true});

    // The format pair applies when either of its keys is given.
    Prog->ParseBatchParameters(true, {File, "save-ext=odt"});
    EXPECT_EQ(Panel->ValFormat(), "odt");
    EXPECT_EQ(Panel->ValFolder(), "start");
    // Splits into folder /p, name q and format r. The calls of this test build on each other
    // without a fresh panel, and the name q is looked for again further down.
    Prog->ParseBatchParameters(true, {File, "date=keep", "save=/p/q.r"});
    EXPECT_EQ(Panel->ValFolder(), "/p");
    EXPECT_TRUE(Panel->OptKeepDateOfOriginalFile());

    // A registered panel keeps the file's values.
    Prog->SettingsObj->RegisterComponent(Panel.get(), 2, "batchoutput", "", 0, "");
    Prog->ParseBatchParameters(true, {File, "openfile=1"});
    EXPECT_EQ(Panel->ValFolder(), "/fromfile");
    EXPECT_EQ(Panel->ValName(), "q");
    EXPECT_TRUE(Panel->OptOpenFileAfterCreating());

    // A settings file that cannot be loaded counts as none: every key applies.
    Prog->ParseBatchParameters(true, {Dir.path().toStdString() + "/missing.lxs"});
    // The panel held /fromfile and an open option that was on, so both checks see a real change to
    // the defaults.
    EXPECT_EQ(Panel->ValFolder(), "<keep>");
    EXPECT_FALSE(Panel->OptOpenFileAfterCreating());
}

} // namespace
