/*
 * Checks the settings window against a real TSettingsObj: the pages it builds, how edits travel
 * from a control into the stored item and on to the change handler, and how stored values travel
 * back on refresh, reset and profile loading. The fixture registers the schema first, and a test
 * then calls Open, which builds the window or reuses the one already open. Files go to a temporary
 * folder and the dialogs are replaced by scripted answers. The last tests check window geometry,
 * partly by starting this same executable again on small screens and under a window manager.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QThread>
#include <QWindow>
#include <QTimer>

#include "CodePageComboBox.h"
#include "CpuBudget.h"
#include "Judges.h"
#include "Patience.h"
#include "SelfExe.h"
#include "FontNameEditSpr.h"
#include "SprConsts.h"
#include "SprLocalizedNames.h"
#include "SprResGlobal.h"
#include "ZelConfig.h"
#include "ZelSettingsObject.h"
#include "ZelSettingsWindow.h"

namespace fs = std::filesystem;

namespace {

// One report from OnCustomControlChange, in the order of arrival. Most checks look at the last
// entry, since a single edit may raise several.
struct Change {
    int32_t ID;
    std::string Text;
    int32_t Number;
};

// IDs of the test schema.
enum : int32_t {
    // The IDs reappear in the controls' object names behind a prefix for the kind, so the font
    // size edit is "ed2" and the byte order mark box is "cb98".
    idFont = 1,
    idFontSize = 2,
    idGroup = 4,
    idBeside = 11,
    idBetween = 12,
    idMemo = 21,
    idChars = 50,
    idEncoding = 97,
    idBom = 98,
    idSaveExtra = 120,
};

// A settings object shaped like the program's: several custom pages with the kinds the
// main window registers, the framework pages the program switches on, test folders, and
// dialogs that answer from scripts.
class SettingsWindowTest : public ::testing::Test {
protected:
    fs::path root, prog, config;
    std::string oldConfig;
    TSettingsObj S;
    std::vector<Change> changes;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    // The scripted dialogs read these answers when they are called, not when they are installed,
    // so a test can change them between two clicks.
    bool answerYes = true;
    std::string inputAnswer, choiceAnswer, textAnswer;
    // IDs returned by the settings object on registration; tests use them to build control names
    // such as "rb" plus radio2.
    int32_t radio1 = -1, radio2 = -1, resetID = -1, charSetID = -1, header2 = -1;

    void SetUp() override {
        // Process ID and a random number keep test processes that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("lexavo_sowin_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()));
        prog = root / "prog";
        config = root / "config";
        fs::create_directories(prog);
        fs::create_directories(config);
        // The old value has to be read before the next line replaces it, since TearDown puts it
        // back.
        if (const char* c = std::getenv("XDG_CONFIG_HOME")) oldConfig = c;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        SetProgramFolderOverride(prog.string());
        LoadLanguageStrings(0);

        S.ProgName = "Lexavo";
        S.SetProgFileExtSettings("lxs");
        S.TabCodePage = false;
        // Switched on before any window is built, because the flags decide which framework pages
        // and sections appear. The text file page stays off here, and one test relies on that.
        S.TabFileAssociations = S.TabAutoStart = S.TabAlwaysOnTop = true;
        for (int32_t l = 0; l < LanguageCount; ++l)
            if (l != langSR && l != langKO) S.Languages.push_back(l);

        int32_t t = S.AddTab(15, "general");
        S.AddCaption(t, 619, true, false, 0, 0, -1);
        S.AddFontNameEdit(t, 619, true, "font", "Liberation Mono", idFont, false, 0, 120);
        S.AddEdit(t, 622, true, "fontsize", "10", idFontSize, false, 0, 120);

        t = S.AddTab(975 + 1, "creator");
        // The group holds the stored value under idGroup; the three items below are only its
        // buttons and name the group they belong to.
        S.AddRadioGroup(t, "writing", 0, idGroup);
        radio1 = S.AddRadioItem(t, idGroup, 0, "likelist", 975 + 45, false, 0, 0, -1);
        radio2 = S.AddRadioItem(t, idGroup, 1, "uppercase", 429, true, 225, 0, -1);
        S.AddRadioItem(t, idGroup, 2, "random", 435, true, 450, 0, -1);
        header2 = S.AddCaption(t, 687, true, false, 0, 0, -1);
        S.AddCheckBox(t, 975 + 46, false, "wordsbeside", false, idBeside, false, 0);
        S.AddEdit(t, 975 + 48, true, "wordsbeside_betweenchar", " ", idBetween, false, 18, 0);
        S.AddMemoButton(t, 975 + 56, "readabilityrules", "a>b", idMemo, false, 0);
        S.SetItemHint(idMemo, 975 + 55);
        // The button is tied to idMemo here. ResetOfSeveralItems later replaces its ValueText by a
        // longer list of IDs.
        resetID = S.AddResetButton(t, 975 + 57, idMemo, true, 0, -1);

        t = S.AddTab(975 + 120, "countercharacters");
        S.AddPlainEdit(t, "count_only_chars", "abc", idChars, false, 18, -1);
        // The box stands for the letters "bd" within the text of idChars. That text starts as
        // "abc", so "d" is missing and the box starts unchecked.
        charSetID = S.AddCharSetCheckBox(t, 975 + 89, idChars, "bd", false, 18, -1);

        t = S.AddTab(240, "storageformat");
        S.AddCodePageComboBox(t, 314, true, "encoding", 65001, idEncoding, false, 0, 200);
        S.AddCheckBox(t, 330, false, "bom", false, idBom, false, 0);

        // A custom item can also be placed on a framework page; this one lands on the save page.
        S.AddCheckBox(SettingsSavePageTab, 826, false, "extra", true, idSaveExtra, false, 0);

        S.OnCustomControlChange = [this](int32_t ID, const std::string& T, int32_t N) {
            changes.push_back({ID, T, N});
        };
        // The hooks are shared by the whole process and capture this fixture, so TearDown must
        // reset them before the fixture is gone. Without them a click could open a modal dialog
        // and block the test.
        auto& d = SettingsWindowDialogs();
        d.ShowMessage = [this](const std::string& C, const std::string& T, bool) { messages.push_back(C + "|" + T); };
        d.AskYesNo = [this](const std::string& C, const std::string& T) {
            questions.push_back(C + "|" + T);
            return answerYes;
        };
        // The generic parameter pack accepts whatever arguments the hook passes, as only the
        // scripted answer matters.
        d.ShowInputBox = [this](auto&&...) { return inputAnswer; };
        d.ShowChoiceBox = [this](auto&&...) { return choiceAnswer; };
        d.ShowTextDialog = [this](auto&&...) { return textAnswer; };
        d.ShowString = [this](const std::string& T) { messages.push_back("notice|" + T); };
    }

    void TearDown() override {
        // Some tests have already deleted the window by now. This relies on S.Window being null
        // once its window is gone, as deleting null does nothing.
        delete S.Window;
        ResetSettingsWindowDialogs();
        SetProgramFolderOverride("");
        // An empty oldConfig means there was nothing to restore, so the variable is removed
        // instead of being set to an empty text.
        if (oldConfig.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        fs::remove_all(root);
        LoadLanguageStrings(0);
    }

    // Creates the window on the given page, or switches the open one to it. Changes to tabs, flags
    // or languages are therefore made before the first Open, or after the old window is deleted.
    TSOWindow* Open(int32_t Page) {
        BuildSettingsWindow(S, Page);
        return SettingsWindowOf(S);
    }
    template <class T>
    T* Get(const QString& Name) {
        TSOWindow* w = SettingsWindowOf(S);
        // Null covers both a missing control and one of another class. Several tests use this to
        // show that a control was not built.
        return w ? qobject_cast<T*>(w->FindControl(Name)) : nullptr;
    }
    // Lies below the redirected XDG_CONFIG_HOME, so profiles, start settings and the language file
    // end up in the temporary folder.
    fs::path User() const { return config / "Quennel Media" / "Lexavo"; }
};

// Sends one key press for each character, so a line edit changes and reports after each of them,
// as with real typing. sendEvent delivers at once and no event loop has to run. An empty text
// sends nothing.
void Type(QWidget* W, const QString& Text) {
    for (QChar c : Text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(W, &press);
    }
}

}  // namespace

TEST_F(SettingsWindowTest, OpeningTwiceGivesOneWindowAndSwitchesPage) {
    TSOWindow* w1 = Open(0);
    ASSERT_NE(w1, nullptr);
    TSOWindow* w2 = Open(SettingsSavePageTab);
    EXPECT_EQ(w1, w2);
    int windows = 0;
    for (QWidget* tl : QApplication::topLevelWidgets())
        if (qobject_cast<TSOWindow*>(tl)) ++windows;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(w1->CurrentPage()->objectName(), "tab_save");
    // A single edit of this name shows that the second build did not create the controls again.
    EXPECT_EQ(w1->findChildren<QLineEdit*>("ed2").size(), 1);
    // A page whose flag is off leaves the page shown.
    Open(7000);
    EXPECT_EQ(w1->CurrentPage()->objectName(), "tab_save");
}

TEST_F(SettingsWindowTest, PageNamesCaptionsAndOrder) {
    TSOWindow* w = Open(1);
    QStringList names, captions;
    for (int i = 0; i < w->PageControl()->count(); ++i) {
        names << w->PageAt(i)->objectName();
        captions << w->PageControl()->tabText(i);
    }
    // Custom pages come first, numbered in the order of registration, and the framework pages
    // follow. "tab_codepage" is absent because its flag is off.
    EXPECT_EQ(names, (QStringList{"tab0", "tab1", "tab2", "tab3", "tab_systemintegration", "tab_lang", "tab_save"}));
    EXPECT_EQ(captions[0].toStdString(), SprResString(15));
    EXPECT_EQ(captions[1].toStdString(), SprResString(976));
    EXPECT_EQ(captions[4].toStdString(), SprResString(775));
    EXPECT_EQ(captions[6].toStdString(), SprResString(209));
    EXPECT_EQ(w->windowTitle().toStdString(), SprResString(12));
    EXPECT_EQ(w->CurrentPage()->objectName(), "tab1");
    // The system-integration page holds only the enabled sections.
    EXPECT_NE(Get<QPushButton>("bt_fileassociations"), nullptr);
    EXPECT_NE(Get<QPushButton>("bt_autostart"), nullptr);
    EXPECT_NE(Get<QCheckBox>("cb_alwaysontop"), nullptr);
    EXPECT_EQ(Get<QPushButton>("bt_contextmenu"), nullptr);
}

TEST_F(SettingsWindowTest, LanguageColumns) {
    struct Case {
        int Count;
        std::vector<int> Columns;
    } cases[] = {{4, {4}}, {5, {3, 2}}, {15, {5, 5, 5}}, {16, {6, 6, 4}}};
    // The fullest columns come first and the last one takes the rest: 5 languages in two columns
    // give 3 and 2, while 16 in three give 6, 6 and 4.
    for (const Case& c : cases) {
        // An open window would be reused with its old language page, so it has to go before the
        // list changes.
        delete S.Window;
        S.Languages.clear();
        for (int32_t l = 0; l < c.Count; ++l) S.Languages.push_back(l);
        Open(7001);
        std::map<int, int> perLeft;
        int lastBottom = 0;
        for (int32_t l = 0; l < c.Count; ++l) {
            auto* r = Get<QRadioButton>("rb_language_" + QString::number(LanguageToID(TLanguages(l))));
            ASSERT_NE(r, nullptr);
            // Buttons with the same left edge form a column. The map is sorted by that edge, so
            // the counts come out from left to right.
            perLeft[r->x()]++;
            lastBottom = std::max(lastBottom, r->y() + r->height());
            EXPECT_EQ(r->text().toStdString(), LanguageNativeName(TLanguages(l)));
        }
        std::vector<int> columns;
        for (auto& [left, n] : perLeft) columns.push_back(n);
        EXPECT_EQ(columns, c.Columns) << c.Count << " languages";
        if (c.Count == 15) {
            EXPECT_EQ(perLeft.begin()->first, 12);
            EXPECT_TRUE(perLeft.count(200) && perLeft.count(400));
        }
        // What follows lies below the first column.
        auto* b = Get<QPushButton>("bt_savelanguage");
        ASSERT_NE(b, nullptr);
        EXPECT_GE(b->y(), lastBottom);
    }
}

TEST_F(SettingsWindowTest, KeystrokeStoresAndRaises) {
    Open(0);
    auto* ed = Get<QLineEdit>("ed2");
    ASSERT_NE(ed, nullptr);
    struct Case {
        QString Text;
        std::string Stored;
        // The text is stored exactly as typed, blanks included. The number falls back to the
        // default 10 when the text is no number: the empty case gives 10 although the case before
        // it left 12.
        int32_t Number;
    } cases[] = {{"12a", "12a", 10}, {" 12 ", " 12 ", 12}, {"", "", 10}};
    for (const Case& c : cases) {
        // Emptied before the edit is cleared, not after. In the last case Type sends nothing, and
        // the only report is the one raised by clearing the " 12 " left from the previous case.
        changes.clear();
        ed->clear();
        Type(ed, c.Text);
        if (c.Text.isEmpty()) ed->setText("");
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back().ID, idFontSize);
        EXPECT_EQ(changes.back().Text, c.Stored);
        EXPECT_EQ(changes.back().Number, c.Number);
        EXPECT_EQ(S.Item(idFontSize)->ValueText, c.Stored);
        EXPECT_EQ(S.Item(idFontSize)->ValueInt, c.Number);
    }
}

TEST_F(SettingsWindowTest, RadioGroupReportsTheGroup) {
    Open(1);
    auto* r2 = Get<QRadioButton>("rb" + QString::number(radio2));
    auto* r1 = Get<QRadioButton>("rb" + QString::number(radio1));
    ASSERT_TRUE(r1 && r2);
    EXPECT_TRUE(r1->isChecked());
    r2->setChecked(true);
    EXPECT_FALSE(r1->isChecked());
    // Two buttons change state, one on and one off, yet there is a single report, and it carries
    // the group's ID and not a button's.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].ID, idGroup);
    EXPECT_EQ(changes[0].Text, "uppercase");
    EXPECT_EQ(changes[0].Number, 1);
    EXPECT_EQ(S.Item(idGroup)->ValueInt, 1);
    EXPECT_EQ(S.Item(idGroup)->ValueText, "uppercase");
}

TEST_F(SettingsWindowTest, CharacterSetCheckBox) {
    Open(2);
    auto* cb = Get<QCheckBox>("cb" + QString::number(charSetID));
    auto* ed = Get<QLineEdit>("ed" + QString::number(idChars));
    ASSERT_TRUE(cb && ed);
    EXPECT_FALSE(cb->isChecked());
    cb->setChecked(true);
    // Checking adds only what is missing: "abc" already has "b", so just "d" is appended.
    EXPECT_EQ(S.Item(idChars)->ValueText, "abcd");
    EXPECT_EQ(ed->text(), "abcd");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().ID, idChars);
    EXPECT_EQ(changes.back().Text, "abcd");
    cb->setChecked(false);
    // Unchecking removes both letters of the set, including the "b" that was in the text from the
    // start: "abcd" becomes "ac".
    EXPECT_EQ(S.Item(idChars)->ValueText, "ac");
    EXPECT_EQ(changes.back().Text, "ac");
    // The box has no value of its own, so the reports come under the edit's ID.
    for (const Change& c : changes) EXPECT_NE(c.ID, charSetID);
    // Typing the missing letters checks the box again.
    Type(ed, "bd");
    EXPECT_TRUE(cb->isChecked());
}

TEST_F(SettingsWindowTest, ResetOfSeveralItems) {
    Open(1);
    Get<QCheckBox>("cb" + QString::number(idBeside))->setChecked(true);
    Get<QLineEdit>("ed" + QString::number(idBetween))->setText("--");
    // Set directly, because the page shows only a button for this item and no control that holds
    // its text.
    S.Item(idMemo)->ValueText = "x>y";
    // The list tolerates blanks around an ID and skips an entry that is no number, here " x ".
    S.Item(resetID)->ValueText = std::to_string(idBeside) + ", x ," + std::to_string(idBetween) + "," +
                                 std::to_string(idMemo);
    // The edits above have reported already; dropping those reports leaves only the ones raised by
    // the reset.
    changes.clear();
    Get<QPushButton>("bt" + QString::number(resetID))->click();
    EXPECT_FALSE(Get<QCheckBox>("cb" + QString::number(idBeside))->isChecked());
    EXPECT_EQ(Get<QLineEdit>("ed" + QString::number(idBetween))->text(), " ");
    EXPECT_EQ(S.Item(idBeside)->ValueInt, 0);
    EXPECT_EQ(S.Item(idBetween)->ValueText, " ");
    EXPECT_EQ(S.Item(idMemo)->ValueText, "a>b");
    std::vector<int32_t> ids;
    for (const Change& c : changes) ids.push_back(c.ID);
    // One report for each valid ID, in the order of the list.
    EXPECT_EQ(ids, (std::vector<int32_t>{idBeside, idBetween, idMemo}));
}

TEST_F(SettingsWindowTest, ResetRestoresValuesButOnlySimpleControlsShowThem) {
    TSOWindow* w = Open(0);
    ASSERT_TRUE(w);
    auto* fe = Get<TFontNameEditSpr>("fe" + QString::number(idFont));
    auto* ed = Get<QLineEdit>("ed" + QString::number(idFontSize));
    ASSERT_TRUE(fe && ed);
    fe->SetFontName("DejaVu Sans");
    ed->setText("14");
    S.Item(idFont)->ValueText = "DejaVu Sans";
    // The reset works on the stored item in both cases; the checks below show which of the two
    // controls follows it.
    w->ResetItemToDefault(idFont);
    w->ResetItemToDefault(idFontSize);
    EXPECT_EQ(S.Item(idFont)->ValueText, "Liberation Mono");
    EXPECT_EQ(S.Item(idFontSize)->ValueText, "10");
    EXPECT_EQ(ed->text(), "10");                // an edit line shows the default
    EXPECT_EQ(fe->FontName(), "DejaVu Sans");  // a font name edit keeps its text
}

TEST_F(SettingsWindowTest, MemoButtonTakesTheDialogText) {
    Open(1);
    textAnswer = "q>r";
    Get<QPushButton>("bt" + QString::number(idMemo))->click();
    EXPECT_EQ(S.Item(idMemo)->ValueText, "q>r");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().ID, idMemo);
    changes.clear();
    // A dialog answer of one NUL character leaves the item as it is: no report is raised and the
    // earlier "q>r" stays.
    textAnswer = std::string(1, '\0');
    Get<QPushButton>("bt" + QString::number(idMemo))->click();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(S.Item(idMemo)->ValueText, "q>r");
}

TEST_F(SettingsWindowTest, EveryStoredItemIsReachableAndEditable) {
    TSOWindow* w = Open(0);
    int reached = 0;
    // Walks all slots and finds each stored item's control by trying the name prefixes in turn, so
    // an item of a kind without a matching branch ends in the failure below.
    for (int32_t id = 0; id < S.SlotCount(); ++id) {
        const TSettingsItem* it = S.Item(id);
        // Captions, single radio buttons and the reset button hold no stored value and are passed
        // over.
        if (!it->InUse || !it->Stored) continue;
        changes.clear();
        const QString sid = QString::number(id);
        if (it->Kind == ctRadioGroup) {
            // The group is edited through its last radio button.
            const int32_t child = it->ChildIDs.back();
            auto* r = qobject_cast<QRadioButton*>(w->FindControl("rb" + QString::number(child)));
            ASSERT_NE(r, nullptr) << id;
            // The first button is checked at the start, so checking the last one is a real change
            // and must report.
            r->setChecked(true);
        } else if (auto* c = qobject_cast<QCheckBox*>(w->FindControl("cb" + sid))) {
            c->setChecked(!c->isChecked());
        } else if (auto* e = qobject_cast<QLineEdit*>(w->FindControl("ed" + sid))) {
            // Appending a character changes the text whatever it was; setting an equal text would
            // raise no signal.
            e->setText(e->text() + "7");
        } else if (auto* f = qobject_cast<TFontNameEditSpr*>(w->FindControl("fe" + sid))) {
            f->SetFontName("DejaVu Sans Mono");
        } else if (auto* cp = qobject_cast<TCodePageComboBox*>(w->FindControl("cp" + sid))) {
            cp->setCurrentIndex(0);
            // Setting the index from code does not emit activated, so the user's pick is completed
            // by hand.
            emit cp->activated(0);
        } else if (auto* b = qobject_cast<QPushButton*>(w->FindControl("bt" + sid))) {
            textAnswer = "edited";
            b->click();
        } else {
            ADD_FAILURE() << "no control for item " << id;
            continue;
        }
        ASSERT_FALSE(changes.empty()) << "item " << id;
        EXPECT_EQ(changes.back().ID, id);
        EXPECT_EQ(S.Item(id)->ValueText, changes.back().Text) << id;
        ++reached;
    }
    // The ten named items of the schema: font, font size, group, "beside", "between", memo,
    // characters, encoding, byte order mark and the extra box on the save page. A newly registered
    // stored item raises this number.
    EXPECT_EQ(reached, 10);
    EXPECT_EQ(S.Item(idEncoding)->ValueText, "ASCII");
}

TEST_F(SettingsWindowTest, LoadingAProfileRefreshesTheOpenWindow) {
    Open(3);
    Get<TCodePageComboBox>("cp" + QString::number(idEncoding))->SetCodePage(1252);
    // The profile is written from the stored items, so text and number are set here as well as the
    // control.
    S.Item(idEncoding)->ValueText = "WINDOWS-1252";
    S.Item(idEncoding)->ValueInt = 1252;
    S.Item(idFontSize)->ValueText = "14";
    inputAnswer = "mine";
    Get<QPushButton>("bt_save_save_profile")->click();
    ASSERT_TRUE(fs::exists(User() / "mine.lxs"));
    // Change everything back, then load.
    S.ResetToDefaults();
    // Shows that the reset reached the open control; otherwise the 1252 found after loading could
    // simply be the old display.
    EXPECT_EQ(Get<TCodePageComboBox>("cp" + QString::number(idEncoding))->CodePage(), 65001);
    choiceAnswer = "mine";
    Get<QPushButton>("bt_save_load_profile")->click();
    EXPECT_EQ(Get<TCodePageComboBox>("cp" + QString::number(idEncoding))->CodePage(), 1252);
    EXPECT_EQ(Get<QLineEdit>("ed2")->text(), "14");
    EXPECT_EQ(messages.back(), SprResString(1) + "|" + SprResString(191));
    // Closed and opened again, the values are there too.
    delete S.Window;
    // A new window takes its contents from the stored items, so this proves that loading changed
    // the items and not only the controls.
    Open(0);
    EXPECT_EQ(Get<QLineEdit>("ed2")->text(), "14");
}

TEST_F(SettingsWindowTest, ProfileNamesAreCheckedAndOverwriteAsks) {
    Open(SettingsSavePageTab);
    auto* save = Get<QPushButton>("bt_save_save_profile");
    for (const char* bad : {"../evil", "a/b", "..", ""}) {
        messages.clear();
        inputAnswer = bad;
        save->click();
        // An empty name ends the save silently, while each of the other unusable names brings
        // exactly one message.
        if (std::string(bad).empty()) EXPECT_TRUE(messages.empty());
        else EXPECT_EQ(messages.size(), 1u) << bad;
    }
    EXPECT_FALSE(fs::exists(root / "evil.lxs"));
    // Where "../evil" would land if it were simply appended to the settings folder; the next check
    // does the same for "a/b", which would need a folder "a".
    EXPECT_FALSE(fs::exists(User().parent_path() / "evil.lxs"));
    EXPECT_FALSE(fs::exists(User() / "a"));

    inputAnswer = "p1";
    save->click();
    // The file does not exist yet, so the first save needs no question.
    EXPECT_TRUE(questions.empty());
    ASSERT_TRUE(fs::exists(User() / "p1.lxs"));
    const auto before = fs::file_size(User() / "p1.lxs");
    S.Item(idFontSize)->ValueText = "99";
    answerYes = false;
    save->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(fs::file_size(User() / "p1.lxs"), before);
    answerYes = true;
    save->click();
    EXPECT_EQ(questions.size(), 2u);
    // "10" and "99" are equally long, so this comparison depends on the file treating a value at
    // its default differently from a changed one.
    EXPECT_NE(fs::file_size(User() / "p1.lxs"), before);
}

TEST_F(SettingsWindowTest, DeletingTheSettingsFolderAsksFirst) {
    Open(SettingsSavePageTab);
    // Nothing has been saved in this test yet, so the folder and a file in it are made by hand.
    fs::create_directories(User());
    std::ofstream(User() / "start.lxs") << "[x]\r\n";
    int profilesChanged = 0;
    S.OnProfilesChange = [&] { ++profilesChanged; };
    answerYes = false;
    Get<QPushButton>("bt_save_delete")->click();
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(fs::exists(User() / "start.lxs"));
    // Answering no leaves the file in place and raises no event; only the confirmed deletion below
    // does both.
    EXPECT_EQ(profilesChanged, 0);
    answerYes = true;
    Get<QPushButton>("bt_save_delete")->click();
    EXPECT_FALSE(fs::exists(User()));
    EXPECT_EQ(profilesChanged, 1);
    EXPECT_EQ(messages.back(), SprResString(1) + "|" + SprResString(187));
}

TEST_F(SettingsWindowTest, LanguageRadioSwitchesAndRecaptions) {
    TSOWindow* w = Open(7001);
    int raised = 0;
    S.OnLanguageChange = [&] { ++raised; };
    Get<QRadioButton>("rb_language_1")->setChecked(true);
    EXPECT_EQ(S.Language, 1);
    // One event for the switch, although the previously checked button changes its state too.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(w->windowTitle().toStdString(), SprResString(12));
    EXPECT_EQ(Get<QPushButton>("bt_savelanguage")->text().toStdString(), SprResString(827));
    Get<QPushButton>("bt_savelanguage")->click();
    std::ifstream in(User() / "lang.cfg");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "lang=de");
    // The hand-placed controls of the page mirror with the reading direction.
    QWidget* page = w->findChild<QWidget*>("tab_lang");
    ASSERT_NE(page, nullptr);
    auto* de = Get<QRadioButton>("rb_language_1");
    // Taken while the page still reads from left to right, as the reference for the mirrored
    // position and for the way back.
    const QRect ltr = de->geometry();
    Get<QRadioButton>("rb_language_13")->setChecked(true);
    EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);
    // Mirroring keeps the size and turns the left distance into the right one. On a page 600 wide,
    // a button at 12 that is 100 wide would move to 488.
    EXPECT_EQ(de->geometry(), QRect(page->width() - ltr.x() - ltr.width(), ltr.y(), ltr.width(), ltr.height()));
    // A wider window keeps them at the right edge.
    w->resize(w->width() + 80, w->height());
    QApplication::processEvents();
    // The page's width is read anew after the resize; the distance to its right edge must still
    // equal the original left distance.
    EXPECT_EQ(de->x() + de->width(), page->width() - ltr.x());
    // Only direct children, because their coordinates are relative to the page and can be compared
    // with its width.
    for (QWidget* c : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_GE(c->x(), 0) << c->objectName().toStdString();
        EXPECT_LE(c->x() + c->width(), page->width()) << c->objectName().toStdString();
    }
    Get<QRadioButton>("rb_language_0")->setChecked(true);
    EXPECT_EQ(w->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(de->x(), ltr.x());
}

TEST_F(SettingsWindowTest, SavePageOnASystemInstallation) {
    S.IsInstalledInSystem = true;
    // Asks for saving beside the program. On a system installation the page must not follow this:
    // the choice is disabled and unchecked, and the system folder is selected instead.
    S.SetSaveToAppDir(true);
    Open(SettingsSavePageTab);
    auto* appdir = Get<QRadioButton>("rb_save_appdir");
    ASSERT_NE(appdir, nullptr);
    EXPECT_FALSE(appdir->isEnabled());
    EXPECT_FALSE(appdir->isChecked());
    EXPECT_TRUE(Get<QRadioButton>("rb_save_system")->isChecked());
    // The disabled choice carries its explanation in brackets behind the caption.
    EXPECT_EQ(appdir->text().toStdString(), SprResString(834) + " (" + SprResString(836) + ")");
    auto* extra = Get<QCheckBox>("cb" + QString::number(idSaveExtra));
    ASSERT_NE(extra, nullptr);
    extra->setChecked(false);
    EXPECT_EQ(S.Item(idSaveExtra)->ValueInt, 0);
    Get<QPushButton>("bt_save_save_start")->click();
    EXPECT_TRUE(fs::exists(User() / "start.lxs"));
    // Confirms that the earlier request for the program folder had no effect on where the file
    // went.
    EXPECT_FALSE(fs::exists(prog / "start.lxs"));
}

TEST_F(SettingsWindowTest, ProgramShortcutAndSystemIntegrationWithoutDialogs) {
    S.TabProgramShortCut = true;
    Open(7003);
    Get<QPushButton>("bt_programshortcut")->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "notice|ShowSettingsDialogProgramShortCut  NOT IMPLEMENTED");
    std::vector<std::pair<std::string, std::string>> got;
    // Replaces the hook for this test only and captures a local list; TearDown resets it with the
    // others.
    SettingsWindowDialogs().ShowFileAssociationsDialog = [&](const std::string&, const std::string&,
                                                             const auto& L) { got = L; };
    S.SetFileExtensions({"txt | Text", "nobar", " csv|Table "});
    Get<QPushButton>("bt_fileassociations")->click();
    // The program's own extension comes first, followed by the two entries that have a bar.
    // "nobar" is dropped, and blanks around both halves are trimmed.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, "lxs");
    EXPECT_EQ(got[1], (std::pair<std::string, std::string>{"txt", "Text"}));
    EXPECT_EQ(got[2], (std::pair<std::string, std::string>{"csv", "Table"}));
}

TEST_F(SettingsWindowTest, WindowGrowsForATallPageAndDoesNotShrink) {
    const int32_t t = S.AddTab(15, "tall");
    // Explicit IDs from 200 to 239 stay clear of the schema's own.
    for (int i = 0; i < 40; ++i) S.AddCheckBox(t, 826, false, "tall" + std::to_string(i), false, 200 + i, false, 0);
    TSOWindow* w = Open(t);
    const int tall = w->height();
    EXPECT_GT(tall, 480);
    Open(0);
    // Going back to a short page keeps the height, so the window does not jump when the user
    // switches tabs.
    EXPECT_EQ(w->height(), tall);
}

TEST_F(SettingsWindowTest, UnknownEncodingTextIsKeptUntilTheUserPicks) {
    S.Item(idEncoding)->ValueText = "klingon-8";
    Open(3);
    auto* cp = Get<TCodePageComboBox>("cp" + QString::number(idEncoding));
    ASSERT_NE(cp, nullptr);
    // The chooser has no line for this text and shows the default, but the stored text is not
    // replaced by what is shown.
    EXPECT_EQ(cp->CodePage(), 65001);
    EXPECT_TRUE(changes.empty());
    // The second round covers RefreshWindow on an open window, as the first covered building it.
    S.ResetToDefaults();
    S.Item(idEncoding)->ValueText = "klingon-8";
    SettingsWindowOf(S)->RefreshWindow();
    EXPECT_EQ(S.Item(idEncoding)->ValueText, "klingon-8");
    ASSERT_TRUE(S.SaveSettings(2, (root / "x.lxs").string(), false));
    // Reads the file back without the settings object. Section and key are the ones given to
    // AddTab and AddCodePageComboBox.
    TConfigSaver doc;
    ASSERT_TRUE(doc.LoadFromFile((root / "x.lxs").string()));
    EXPECT_EQ(doc.ReadString("storageformat", "encoding", ""), "klingon-8");
}

namespace {

// Has to be called before the click that opens the dialog, since that click does not return until
// the dialog closes. The timer fires inside the dialog's own event loop; if no modal widget is
// there yet, it schedules itself again after 10 ms. Step must close the dialog, or the click never
// returns.
void WhenModalOpens(const std::function<void(QWidget*)>& Step) {
    QTimer::singleShot(10, [Step] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg) {
            WhenModalOpens(Step);
            return;
        }
        Step(dlg);
    });
}

}  // namespace

TEST_F(SettingsWindowTest, FrameworkDialogsDriveTheMemoAndTheProfileName) {
    // Brings back the framework's own dialogs, which this test drives. Messages are caught again
    // right after, because nobody would close a message box here.
    ResetSettingsWindowDialogs();
    SettingsWindowDialogs().ShowMessage = [this](const std::string& C, const std::string& T, bool) {
        messages.push_back(C + "|" + T);
    };
    Open(1);
    WhenModalOpens([](QWidget* dlg) {
        auto* memo = dlg->findChild<QPlainTextEdit*>("memo_input");
        ASSERT_NE(memo, nullptr);
        memo->setPlainText("x>y\nz>w");
        dlg->findChild<QPushButton*>("bt_ok")->click();
    });
    Get<QPushButton>("bt" + QString::number(idMemo))->click();
    // Only the first line is compared, so the check does not depend on how the line break is
    // stored.
    EXPECT_EQ(S.Item(idMemo)->ValueText.substr(0, 3), "x>y");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().ID, idMemo);

    Open(SettingsSavePageTab);
    WhenModalOpens([](QWidget* dlg) {
        auto* ed = dlg->findChild<QLineEdit*>("ed_input");
        ASSERT_NE(ed, nullptr);
        ed->setText("viaDialog");
        dlg->findChild<QPushButton*>("bt_ok")->click();
    });
    Get<QPushButton>("bt_save_save_profile")->click();
    EXPECT_TRUE(fs::exists(User() / "viaDialog.lxs"));
}

TEST_F(SettingsWindowTest, TextFilePageAndAlwaysOnTop) {
    // Set before Open, as a page whose flag is off cannot be shown.
    S.TabCodePage = true;
    int codePageEvents = 0;
    S.OnCodePageChange = [&] { ++codePageEvents; };
    bool onTop = false;
    S.OnAlwaysOnTopChange = [&](bool B) { onTop = B; };
    TSOWindow* w = Open(7000);
    EXPECT_EQ(w->CurrentPage()->objectName(), "tab_codepage");
    EXPECT_TRUE(Get<QRadioButton>("rb_codepage_65001")->isChecked());
    EXPECT_EQ(Get<QRadioButton>("rb_codepage_65002"), nullptr);
    EXPECT_EQ(Get<QRadioButton>("rb_codepage_1252")->text().toStdString(), LocalizedEncodingName(1252, true));
    Get<QRadioButton>("rb_codepage_1252")->setChecked(true);
    EXPECT_EQ(S.CodePage, 1252);
    // Checking one button unchecks another, but the event comes once.
    EXPECT_EQ(codePageEvents, 1);
    Get<QCheckBox>("cb_writebom")->setChecked(true);
    EXPECT_TRUE(S.CodePageWriteBOM);
    EXPECT_EQ(codePageEvents, 2);
    S.CodePage = 65001;
    w->RefreshWindow();
    EXPECT_TRUE(Get<QRadioButton>("rb_codepage_65001")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>("rb_codepage_1252")->isChecked());
    // The refresh moved the check mark back without raising the event, so the count stays at 2.
    EXPECT_EQ(codePageEvents, 2);
    Open(7003);
    Get<QCheckBox>("cb_alwaysontop")->setChecked(true);
    EXPECT_TRUE(S.AlwaysOnTop());
    EXPECT_TRUE(onTop);
}

TEST_F(SettingsWindowTest, TallPageScrollsInsteadOfLeavingTheScreen) {
    const int32_t t = S.AddTab(15, "tall");
    for (int32_t i = 0; i < 60; ++i)
        S.AddCheckBox(t, 330, false, "tall" + std::to_string(i), false, 300 + i, false, 0);
    TSOWindow* w = Open(t);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const QRect avail = w->screen()->availableGeometry();
    EXPECT_LE(w->frameGeometry().height(), avail.height());
    // The tab widget holds a scroll area, and the page is the widget inside it. CurrentPage
    // returns that inner page, which is why the two are compared below.
    auto* area = qobject_cast<QScrollArea*>(w->PageControl()->currentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget(), w->CurrentPage());
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    // The last check box can be scrolled into view.
    QWidget* last = w->FindControl(QStringLiteral("cb%1").arg(359));
    ASSERT_NE(last, nullptr);
    // Scrolling reaches only as far as the page extends, so a control below its bottom edge could
    // not be brought into view.
    EXPECT_LE(last->y() + last->height(), w->CurrentPage()->height());
    // Every tab is reachable without scroll arrows.
    EXPECT_FALSE(w->PageControl()->usesScrollButtons());
}

TEST_F(SettingsWindowTest, ColumnsButtonOpensTheColumnsDialogOfItsList) {
    // Counts the calls in place of a real list, so the test sees that the button reaches the
    // linked component.
    struct TListStandIn : TSettingsComponent {
        int Shown = 0;
        void ShowColumnsDialog() override { ++Shown; }
    } list;
    const int32_t t = S.AddTab(607, "columns");
    const int32_t linked = S.AddCustomControl(t, 607, false, "", 0, "", 60, false, 0, 0);
    const int32_t unlinked = S.AddCustomControl(t, 607, false, "", 0, "", 61, true, 0, 0);
    // Changed between registering and opening, since the window picks the control by kind when it
    // is built.
    S.Item(linked)->Kind = ctColumnsButton;
    S.Item(linked)->LinkedComponent = &list;
    S.Item(unlinked)->Kind = ctColumnsButton;
    Open(t);
    auto* b = Get<QPushButton>("bt" + QString::number(linked));
    ASSERT_NE(b, nullptr);
    b->click();
    b->click();
    EXPECT_EQ(list.Shown, 2);
    // A button without a list does nothing.
    Get<QPushButton>("bt" + QString::number(unlinked))->click();
    EXPECT_EQ(list.Shown, 2);
}

// Tab captions are never shortened: the window grows to show them on one line where its
// screen is wide enough, puts them on two lines (tabs as high as both lines) where it is
// not, and lets the tab bar scroll where even that is too wide; the window stays within the
// free area of its screen.
TEST_F(SettingsWindowTest, TabCaptionsStayWholeWithinTheScreen) {
    struct Case {
        int Tabs;       // further tabs captioned UI 833 "Save to Directory provided by Operating System"
        int Lines;      // lines of their captions
        bool Scrolls;   // the tab bar scrolls
    } cases[] = {{0, 1, false}, {1, 2, false}, {12, 2, true}};
    for (const Case& c : cases) {
        // The tabs add up over the cases, as the settings object is not reset: 0, then 1, then 13
        // long ones.
        for (int i = 0; i < c.Tabs; ++i) S.AddTab(833, "long" + std::to_string(i));
        TSOWindow* w = Open(0);
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        const QRect avail = w->screen()->availableGeometry();
        EXPECT_TRUE(avail.contains(w->frameGeometry())) << c.Tabs << " tabs";
        QTabBar* bar = w->PageControl()->tabBar();
        EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
        EXPECT_EQ(bar->usesScrollButtons(), c.Scrolls) << c.Tabs << " tabs";
        for (int i = 0; i < bar->count(); ++i) {
            const QString text = bar->tabText(i);
            // Measured like the tab draws it: mnemonic marks take no width, and a line break in
            // the caption makes the needed height that of two lines.
            const QSize need = bar->fontMetrics().size(Qt::TextShowMnemonic, text);
            EXPECT_GE(bar->tabRect(i).width(), need.width()) << text.toStdString();
            EXPECT_GE(bar->tabRect(i).height(), need.height()) << text.toStdString();
            // The tool tip holds the caption without the added line break, so the long tabs can be
            // recognised whether they are wrapped or not.
            if (bar->tabToolTip(i).toStdString() == SprResString(833)) {
                EXPECT_EQ(text.count('\n') + 1, c.Lines) << c.Tabs << " tabs";
            }
        }
        // Made as narrow as it can be, the window still lets every tab be reached.
        w->resize(w->minimumWidth(), w->height());
        QApplication::processEvents();
        // Either the bar scrolls, or its last tab ends within the bar and so the others do too.
        EXPECT_TRUE(bar->usesScrollButtons() || bar->tabRect(bar->count() - 1).right() < bar->width())
            << c.Tabs << " tabs";
        delete S.Window;
        // The next case starts with the tabs of this one.
    }
}

namespace {

std::string SizeText(const QSize& S) { return std::to_string(S.width()) + "x" + std::to_string(S.height()); }

QScrollArea* AreaOf(TSOWindow* W, int Index) { return qobject_cast<QScrollArea*>(W->PageControl()->widget(Index)); }

// Controls of a page (shown ones) whose right edge lies beyond the page: they could not
// be scrolled into view.
std::vector<std::string> BeyondThePage(QWidget* Page) {
    std::vector<std::string> out;
    // isHidden asks whether a control was hidden itself. Visibility would not do here, because the
    // controls of a page that is not in front count as not visible.
    for (QWidget* c : Page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isHidden() && (c->x() < 0 || c->x() + c->width() > Page->width()))
            out.push_back(c->objectName().toStdString() + " at " + std::to_string(c->x()) + " + " +
                          std::to_string(c->width()) + " of " + std::to_string(Page->width()));
    return out;
}

}  // namespace

// A page wider than the window scrolls sideways: its scroll area has a horizontal range,
// and its right-most control lies on the page and can be scrolled into view (the language
// page's third column and a custom item far to the right, in a window the user made as
// small as it may be).
TEST_F(SettingsWindowTest, PagesWiderThanTheWindowScrollSideways) {
    const int32_t wide = S.AddTab(15, "wide");
    // Placed 640 to the right, beyond the width of a window at its smallest size.
    S.AddCheckBox(wide, 826, false, "far", false, 150, false, 640);
    struct Case {
        int32_t Page;
        QString RightMost;
    } const cases[] = {{7001, "rb_language_" + QString::number(LanguageToID(TLanguages(S.Languages.back())))},
                       {wide, QStringLiteral("cb150")}};
    for (const Case& c : cases) {
        TSOWindow* w = Open(c.Page);
        ASSERT_NE(w, nullptr);
        // The smallest size is where sideways scrolling is needed most; at its normal size the
        // window might be wide enough.
        w->resize(w->minimumSize());
        QApplication::processEvents();
        Open(c.Page);  // laid out again at that size
        QApplication::processEvents();
        QScrollArea* area = AreaOf(w, w->PageControl()->currentIndex());
        ASSERT_NE(area, nullptr);
        QWidget* page = w->CurrentPage();
        QWidget* right = w->FindControl(c.RightMost);
        ASSERT_NE(right, nullptr) << c.RightMost.toStdString();
        EXPECT_GT(area->horizontalScrollBar()->maximum(), 0) << c.RightMost.toStdString();
        for (const std::string& b : BeyondThePage(page)) ADD_FAILURE() << "cut: " << b;
        area->ensureWidgetVisible(right, 0, 0);
        // Translated into the coordinates of the visible part, so that 0 to the viewport's width
        // is exactly what the user sees after scrolling.
        const QPoint at = right->mapTo(area->viewport(), QPoint(0, 0));
        EXPECT_GE(at.x(), 0) << c.RightMost.toStdString();
        EXPECT_LE(at.x() + right->width(), area->viewport()->width()) << c.RightMost.toStdString();
        // The resize above counts as the user's choice; a new window gives the next case a fresh
        // start.
        delete S.Window;
    }
}

// A size the user gives the window stays when pages and languages are switched; a window
// the user did not size grows for a page that needs it.
TEST_F(SettingsWindowTest, SizeTheUserGaveIsKeptAcrossPageSwitches) {
    const int32_t tall = S.AddTab(15, "tall");
    for (int32_t i = 0; i < 40; ++i) S.AddCheckBox(tall, 826, false, "tall" + std::to_string(i), false, 300 + i, false, 0);
    TSOWindow* w = Open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->UserSized());
    // Slightly above the minimum, so the window accepts the size as it is, and still too small for
    // the tall page.
    const QSize small = w->minimumSize() + QSize(10, 10);
    w->resize(small);
    QApplication::processEvents();
    // A resize from outside the window counts as the user's, which switches off growing for pages.
    EXPECT_TRUE(w->UserSized());
    // The second round visits pages that have been shown before, in case only the first showing
    // leaves the size alone.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < w->PageControl()->count(); ++i) {
            w->PageControl()->setCurrentIndex(i);
            QApplication::processEvents();
            EXPECT_EQ(SizeText(w->size()), SizeText(small)) << w->CurrentPage()->objectName().toStdString();
        }
    Open(tall);
    w->SetLanguage(1);
    QApplication::processEvents();
    EXPECT_EQ(SizeText(w->size()), SizeText(small)) << "after a change of language";
    // Every tab stays reachable: the tab bar scrolls.
    EXPECT_TRUE(w->PageControl()->usesScrollButtons());
    // The user's size belongs to the window and not to the settings object, so the next window
    // grows again.
    delete S.Window;
    w = Open(tall);
    EXPECT_GT(w->height(), 480) << "a window the user did not size grows for a tall page";
}

// The settings window on a small screen at scale factor 2 (a child run on the offscreen
// platform, whose windows have a frame): see InnerFrameStaysOnASmallScreen.
TEST(SettingsWindowScreen, FrameStaysOnSmallScreensAtScaleTwo) {
    // The child process runs this same executable; the variable marks it, so that it does not
    // start children of its own.
    if (std::getenv("LEXAVO_SOWIN_SCREEN")) GTEST_SKIP() << "inner run";
    // Physical sizes. At scale factor 2 the program sees 640x360 and 500x300.
    for (const char* screen : {"1280x720", "1000x600"}) {
        const std::string size(screen);
        const fs::path config =
            fs::temp_directory_path() / ("lexavo_sowin_screen_" + std::to_string(::getpid()) + "_" + size + ".json");
        // A screen description for Qt's offscreen platform. The frame margins are switched on
        // because the inner test needs windows with a frame, and the name such as "1280x720" is
        // split at the "x" into width and height.
        std::ofstream(config) << R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0, "y": 0, "width": )"
                              << size.substr(0, size.find('x')) << R"(, "height": )" << size.substr(size.find('x') + 1)
                              << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        // The filter limits the child to the one inner test, and 2>&1 puts its error output into
        // the text printed on failure.
        const TChildRun run = RunWithCpuBudget("env QT_QPA_PLATFORM='offscreen:configfile=" + config.string() +
                                                   "' QT_SCALE_FACTOR=2 LEXAVO_SOWIN_SCREEN=" + size + " '" + SelfExe() +
                                                   "' --gtest_filter=SettingsWindowTest.InnerFrameStaysOnASmallScreen 2>&1",
                                               300);
        EXPECT_TRUE(run.Exited(0)) << screen << ": " << run.Describe() << "\n" << run.Output;
        // The exit code is not enough: it is also 0 when the filter matches nothing or the test is
        // skipped. This line proves that one test ran and passed.
        EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << screen << "\n" << run.Output;
        fs::remove(config);
    }
}

// In English, German, Japanese and Arabic, on every page: the window with its frame (title
// bar and borders) lies within the screen's free area, its smallest size with the frame
// fits there too, and every control lies on its page (which scrolls where it is larger than
// the window).
TEST_F(SettingsWindowTest, InnerFrameStaysOnASmallScreen) {
    const char* screen = std::getenv("LEXAVO_SOWIN_SCREEN");
    if (!screen) GTEST_SKIP() << "runs only inside SettingsWindowScreen.FrameStaysOnSmallScreensAtScaleTwo";
    for (const int32_t language : {0, 1, 10, 13}) {
        // Set before Open, so the window is built in this language and not switched to it.
        S.Language = language;
        TSOWindow* w = Open(0);
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        const QRect avail = w->screen()->availableGeometry();
        const QRect frame0 = w->frameGeometry();
        // Without a frame the remaining checks would prove nothing, so the test stops here.
        ASSERT_GT(frame0.height(), w->height()) << "the platform gives windows no frame";
        // What the frame adds to the window's own size; the minimum size does not include it.
        const QSize extent = frame0.size() - w->size();
        EXPECT_LE(w->minimumWidth() + extent.width(), avail.width()) << language;
        EXPECT_LE(w->minimumHeight() + extent.height(), avail.height()) << language;
        for (int i = 0; i < w->PageControl()->count(); ++i) {
            // Each page is shown in turn, because a page may make the window grow and push its
            // frame off the screen.
            w->PageControl()->setCurrentIndex(i);
            QApplication::processEvents();
            const std::string where = screen + std::string(", language ") + std::to_string(language) + ", " +
                                      w->CurrentPage()->objectName().toStdString();
            const QRect f = w->frameGeometry();
            EXPECT_TRUE(avail.contains(f)) << where << ": frame at " << f.x() << "," << f.y() << " " << f.width() << "x"
                                           << f.height() << ", free area " << avail.width() << "x" << avail.height();
            for (const std::string& b : BeyondThePage(w->CurrentPage())) ADD_FAILURE() << where << ": cut: " << b;
        }
        // Open would otherwise reuse the window built for the previous language.
        delete S.Window;
    }
}

// The settings window in a real X server of 1280x720 at scale factor 2 (640x360 for the
// program) under a window manager that frames its windows (openbox), in English and
// Arabic: see InnerWindowManagersFrameStaysOnTheScreen.
TEST(SettingsWindowScreen, WindowManagersFrameStaysOnASmallScreen) {
    // Either variable marks a child process, whichever of the two outer tests started it.
    if (std::getenv("LEXAVO_SOWIN_WM") || std::getenv("LEXAVO_SOWIN_SCREEN")) GTEST_SKIP() << "inner run";
    REQUIRE_JUDGE("xvfb-run");
    REQUIRE_JUDGE("openbox");
    const fs::path ready = fs::temp_directory_path() / ("lexavo_sowin_wm_" + std::to_string(::getpid()));
    for (const char* language : {"0", "13"}) {
        // A file left by the previous language would let the program start before its own window
        // manager runs.
        fs::remove(ready);
        // The program starts once the window manager runs (openbox's start-up command).
        const std::string cmd = "env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x720x24' sh -c '"
                                "openbox --startup \"touch " + ready.string() + "\" >/dev/null 2>&1 & "
                                "while [ ! -e " + ready.string() + " ]; do sleep 0.1; done; "
                                "exec env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 LEXAVO_SOWIN_WM=" +
                                std::string(language) + " \"" + SelfExe() +
                                "\" --gtest_filter=SettingsWindowTest.InnerWindowManagersFrameStaysOnTheScreen' 2>&1";
        // The outer run's platform setting is dropped and xcb is set for the child. The shell
        // waits for the ready file and then replaces itself by the program through exec, so the
        // exit code checked below is that of the inner test.
        const TChildRun run = RunWithCpuBudget(cmd, 120);
        EXPECT_TRUE(run.Exited(0)) << "language " << language << ": " << run.Describe() << "\n" << run.Output;
        EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << language << "\n" << run.Output;
    }
    fs::remove(ready);
}

// The window manager frames a window some time after the program placed it: once the frame
// has come, the window with its frame (title bar and borders) lies within the screen's free
// area, on every page, and its smallest size leaves room for the frame.
TEST_F(SettingsWindowTest, InnerWindowManagersFrameStaysOnTheScreen) {
    const char* language = std::getenv("LEXAVO_SOWIN_WM");
    if (!language) GTEST_SKIP() << "runs only inside SettingsWindowScreen.WindowManagersFrameStaysOnASmallScreen";
    // Adds the frame margins known to the native window. Before a native window exists there is no
    // handle, and the plain geometry is returned.
    const auto frameOf = [](const QWidget& W) {
        return W.windowHandle() ? W.geometry().marginsAdded(W.windowHandle()->frameMargins()) : W.geometry();
    };
    // A title bar puts the top of the frame above the top of the contents; with no frame both are
    // equal.
    const auto framed = [&](const QWidget& W) { return frameOf(W).top() < W.geometry().top(); };
    // Waits for something that comes by itself (the window manager's answers), however long
    // a busy machine takes.
    const auto waitFor = [](const std::function<bool()>& Done) {
        // Checks every 20 ms and stops as soon as the condition holds. Events are processed in
        // between, since the window manager's answers arrive as events.
        for (int i = 0; i < kPatienceMs / 20 && !Done(); ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        return Done();
    };
    {
        // The window manager has started once it frames a window.
        QWidget probe;
        // A throwaway window tells a missing window manager apart from a fault in the settings
        // window. It is gone at the end of this block, before the settings window opens.
        probe.resize(100, 100);
        probe.show();
        ASSERT_TRUE(waitFor([&] { return framed(probe); })) << "no window manager frames windows";
    }
    S.Language = std::atoi(language);
    TSOWindow* w = Open(0);
    ASSERT_NE(w, nullptr);
    const QRect avail = w->screen()->availableGeometry();
    // Works out the frame at the moment it is called, so a failure message shows the position
    // after the waiting.
    const auto describe = [&] {
        const QRect f = frameOf(*w);
        return "frame at " + std::to_string(f.x()) + "," + std::to_string(f.y()) + " " + SizeText(f.size()) +
               ", free area " + std::to_string(avail.x()) + "," + std::to_string(avail.y()) + " " +
               SizeText(avail.size());
    };
    // Has to come before the next check: without its frame the window could already lie within the
    // free area, and the wait would end too early.
    ASSERT_TRUE(waitFor([&] { return framed(*w); })) << "the settings window got no frame";
    EXPECT_TRUE(waitFor([&] { return avail.contains(frameOf(*w)); })) << describe();
    const QSize extent = frameOf(*w).size() - w->size();
    EXPECT_LE(w->minimumWidth() + extent.width(), avail.width());
    EXPECT_LE(w->minimumHeight() + extent.height(), avail.height());
    // Each page shown, once the window manager has answered.
    for (int i = 0; i < w->PageControl()->count(); ++i) {
        w->PageControl()->setCurrentIndex(i);
        // Waits again for each page, because a changed size or position also has to pass through
        // the window manager.
        EXPECT_TRUE(waitFor([&] { return avail.contains(frameOf(*w)); }))
            << w->CurrentPage()->objectName().toStdString() << ": " << describe();
    }
}
