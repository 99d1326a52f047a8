/*
 * Checks the desktop integration of a Linux program: quoting of Exec lines, autostart entries,
 * shortcuts, file associations and the two dialogs that drive them. The fixture redirects the XDG
 * folders into a temporary tree, so the functions under test write real .desktop and mimeapps.list
 * files there, and the tests read these back as text, through the matching query functions or
 * through external desktop tools. User prompts go through a table of replaceable callbacks, which
 * lets dialog tests run unattended and count what was shown or asked. Environment and callbacks
 * are process-wide state, so they are saved before a test and put back after it.
 */
#include "ZelSystemIntegration.h"
#include "ZelSystemIntegrationDialogsSpr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "ColumnLabel.h"
#include "Judges.h"
#include "PlatformFiles.h"
#include "SprResGlobal.h"

namespace {

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened yields
// an empty string, not an error.
std::string ReadFile(const std::string& F) {
    std::ifstream in(F, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// True for folders as well as files.
bool Exists(const std::string& F) { return QFileInfo::exists(QString::fromStdString(F)); }

// Points the per-user XDG folders (and the all-users autostart folder) at a fresh
// temporary tree for the life of the fixture; messages are recorded instead of shown.
class SystemIntegrationTest : public ::testing::Test {
protected:
    // The old environment and the old prompts have to be saved before they are overwritten, since
    // TearDown restores from these copies.
    void SetUp() override {
        ASSERT_TRUE(Tmp.isValid());
        Root = Tmp.path().toStdString() + "/";
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP",
                              "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"}) {
            // getenv returns a pointer into the environment that a later setenv may invalidate, so
            // the value is copied. An unset variable is kept as nullopt, distinct from one set to
            // an empty string.
            const char* old = std::getenv(v);
            Saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("XDG_CONFIG_HOME", (Root + "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root + "data").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (Root + "etcxdg").c_str(), 1);
        // xdg-mime looks at these variables to tell which desktop is running. With them unset, the
        // session the tests are started from does not steer its answers.
        for (const char* v : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"})
            unsetenv(v);
        // Fixes the language, because some tests compare with literal English message text.
        LoadLanguageStrings(0);
        SavedPrompts = SystemIntegrationPrompts();
        SystemIntegrationPrompts().ShowMessage = [this](const std::string& C, const std::string& T, bool E) {
            Messages.push_back({C, T, E});
        };
        // Records just the question text. AnswerYes is read when the question comes, so a test can
        // change the answer between two clicks.
        SystemIntegrationPrompts().AskYesNo = [this](const std::string&, const std::string& T, const std::string&,
                                                     const std::string&) {
            Questions.push_back(T);
            return AnswerYes;
        };
        // An executable with a blank and a percent sign in its path.
        Exe = Root + "bin dir/lexa%vo";
        // The folder must exist before the stream opens the file, and a newly written file has no
        // execute permission, so that is added afterwards.
        QDir().mkpath(QString::fromStdString(Root + "bin dir"));
        std::ofstream(Exe) << "#!/bin/sh\n";
        QFile::setPermissions(QString::fromStdString(Exe), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                               QFileDevice::WriteOwner);
    }
    void TearDown() override {
        // The recording callbacks capture this fixture, so they must be gone before it is
        // destroyed.
        SystemIntegrationPrompts() = SavedPrompts;
        for (auto& [k, v] : Saved) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
    }

    struct TMsg {
        std::string Caption, Text;
        bool IsError;
    };
    // Deletes the whole temporary tree when the fixture is destroyed, which is after TearDown.
    QTemporaryDir Tmp;
    std::string Root, Exe;
    // Variable name and earlier value; nullopt means the variable was unset and must be unset
    // again.
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
    TSystemIntegrationPrompts SavedPrompts;
    std::vector<TMsg> Messages;
    std::vector<std::string> Questions;
    bool AnswerYes = true;
};


}  // namespace

// Needs no fixture, since only strings are converted. A percent sign is doubled without causing
// quotes, while a blank, a quote or a dollar sign puts the whole argument in quotes.
TEST(SystemIntegrationExec, QuotingRoundTripsAndFollowsTheRules) {
    struct {
        std::string Arg, Quoted;
    } cases[] = {
        {"/usr/bin/lexavo", "/usr/bin/lexavo"},
        {"/opt/my prog/lexavo", "\"/opt/my prog/lexavo\""},
        {"/opt/100%/x", "/opt/100%%/x"},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\""},  // quote escaped inside quotes, backslash doubled by the string escape
        {"/opt/$HOME", "\"/opt/\\\\$HOME\""},
        {"-tray", "-tray"},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteExecArgument(c.Arg), c.Quoted) << c.Arg;
        std::vector<std::string> args;
        // Splitting must undo the building: /opt/100%/x is written as /opt/100%%/x and comes back
        // with one percent sign. The empty argument must still count, or the split would give two
        // parts instead of three.
        ASSERT_TRUE(SplitExecLine(BuildExecLine(c.Arg, {"-tray", "%f"}), args)) << c.Arg;
        ASSERT_EQ(args.size(), 3u);
        EXPECT_EQ(args[0], c.Arg);
        EXPECT_EQ(args[1], "-tray");
        EXPECT_EQ(args[2], "%f");
    }
    std::vector<std::string> args;
    EXPECT_FALSE(SplitExecLine("\"/unterminated", args));
    EXPECT_FALSE(SplitExecLine("", args));
}

// Walks one program through successive choices without cleaning up between them, so every step
// also proves that the previous entry was replaced. The order of the steps therefore matters.
TEST_F(SystemIntegrationTest, AutostartEntriesAreValidDetectedAndRemoved) {
    const std::string userFile = Root + "config/autostart/Lexavo.desktop";
    // Normal start for the current user.
    ASSERT_TRUE(ApplyAutostartChoice("Lexa vo ", Exe, 0, siAutoStartNormal, false));
    ASSERT_TRUE(Exists(userFile));
    // The name was given with blanks, "Lexa vo ", yet the file is Lexavo.desktop; the lookup has
    // to reduce the name in the same way to find it.
    auto st = GetAutostartState("Lexa vo", Exe, 0);
    EXPECT_EQ(st.Option, siAutoStartNormal);
    EXPECT_FALSE(st.AllUsers);
    if (JudgeAtHand("desktop-file-validate")) {
        const TCommandRun p = RunJudgeArgv({"desktop-file-validate", userFile});
        EXPECT_EQ(p.Exit, 0) << p << p.Out << ReadFile(userFile);
        EXPECT_EQ(p.Out, "");
    }
    // The Exec line starts the program itself (a shell-free split gives the path back).
    std::vector<std::string> args;
    ASSERT_TRUE(SplitExecLine(DesktopEntryValue(ReadFile(userFile), "Exec"), args));
    // Exactly one argument: the blank in the path must not split it, and a normal start carries no
    // extra parameter.
    EXPECT_EQ(args, std::vector<std::string>{Exe});

    // Tray start for all users replaces it (the all-users folder is XDG_CONFIG_DIRS here).
    ASSERT_TRUE(ApplyAutostartChoice("Lexavo", Exe, 0, siAutoStartTray, true));
    EXPECT_FALSE(Exists(userFile));
    st = GetAutostartState("Lexavo", Exe, 0);
    EXPECT_EQ(st.Option, siAutoStartTray);
    EXPECT_TRUE(st.AllUsers);

    // Start-up shortcuts (method 1): tray then normal, old entries removed in both scopes.
    ASSERT_TRUE(ApplyAutostartChoice("Lexavo", Exe, 1, siAutoStartTray, false));
    // With method 1 the tray start has a file name of its own, whereas method 0 told tray and
    // normal apart under the same name. Switching to normal below must therefore delete a
    // differently named file.
    EXPECT_TRUE(Exists(Root + "config/autostart/LexavoTray.desktop"));
    EXPECT_FALSE(Exists(Root + "etcxdg/autostart/Lexavo.desktop"));
    EXPECT_EQ(GetAutostartState("Lexavo", Exe, 1).Option, siAutoStartTray);
    ASSERT_TRUE(ApplyAutostartChoice("Lexavo", Exe, 1, siAutoStartNormal, false));
    EXPECT_FALSE(Exists(Root + "config/autostart/LexavoTray.desktop"));
    EXPECT_EQ(GetAutostartState("Lexavo", Exe, 1).Option, siAutoStartNormal);

    // Off removes everything and reports success.
    ASSERT_TRUE(ApplyAutostartChoice("Lexavo", Exe, 1, siAutoStartOff, false));
    EXPECT_EQ(GetAutostartState("Lexavo", Exe, 1).Option, siAutoStartOff);
    EXPECT_TRUE(QDir(QString::fromStdString(Root + "config/autostart")).entryList(QDir::Files).isEmpty());
}

TEST_F(SystemIntegrationTest, AutostartEntryOfAnotherProgramCountsAsAbsent) {
    // The entry has the right name but starts a different executable, so ownership is decided by
    // the program path, not by the entry name.
    ASSERT_TRUE(SetAutostartRunKey("Lexavo", "/usr/bin/other", "", false, false));
    std::string params;
    EXPECT_FALSE(GetAutostartRunKey("Lexavo", Exe, false, params));
    EXPECT_EQ(GetAutostartState("Lexavo", Exe, 0).Option, siAutoStartOff);
    // The name becomes a file name, so one that would lead out of the autostart folder is refused,
    // as is an empty one.
    EXPECT_FALSE(SetAutostartRunKey("../x", Exe, "", false, false));
    EXPECT_FALSE(SetAutostartRunKey("", Exe, "", false, false));
}

TEST_F(SystemIntegrationTest, FailedRemovalIsNotHiddenBehindALaterSuccess) {
    // A folder where the entry file should be cannot be removed as a file.
    QDir().mkpath(QString::fromStdString(Root + "etcxdg/autostart/Lexavo.desktop/x"));
    // The obstacle lies in the all-users folder although the choice is for the current user: old
    // entries of both scopes have to go first, and when that fails no new entry is written.
    EXPECT_FALSE(ApplyAutostartChoice("Lexavo", Exe, 0, siAutoStartNormal, false));
    EXPECT_FALSE(Exists(Root + "config/autostart/Lexavo.desktop"));
}

TEST_F(SystemIntegrationTest, ShortcutNeedsAnExistingTarget) {
    EXPECT_FALSE(CreateShellLink(Root + "missing", "", "Lexavo", 5, Root + "links"));
    // With 5 the entry lands in the folder passed as the last argument, which is created if
    // needed.
    ASSERT_TRUE(CreateShellLink(Exe, "-x", "Lexavo", 5, Root + "links", "Word maker"));
    EXPECT_TRUE(ShortcutExists("Lexavo", 5, Root + "links"));
    const std::string text = ReadFile(Root + "links/Lexavo.desktop");
    EXPECT_EQ(DesktopEntryValue(text, "Comment"), "Word maker");
    // The working directory is the target's folder including the final slash.
    EXPECT_EQ(DesktopEntryValue(text, "Path"), Root + "bin dir/");
    EXPECT_TRUE(DeleteShortcut("Lexavo", 5, Root + "links"));
    EXPECT_FALSE(ShortcutExists("Lexavo", 5, Root + "links"));
    EXPECT_FALSE(CreateShellLink(Exe, "", "Lexavo", 2));  // no desktop of all users here
}

TEST_F(SystemIntegrationTest, AssociationRoundTripsThroughXdgMime) {
    REQUIRE_JUDGE("xdg-mime");
    REQUIRE_JUDGE("update-mime-database");
    // Another program's default stays as it is.
    QDir().mkpath(QString::fromStdString(Root + "config"));
    // Foreign content in two sections, so that both adding and removing an association can be
    // checked for side effects on other entries.
    const std::string other = "[Default Applications]\ntext/plain=gedit.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n";
    std::ofstream(Root + "config/mimeapps.list") << other;

    EXPECT_EQ(GetAssociatedProgram("lxs"), "");
    // The extension is accepted in either case and with or without the dot. The type name comes
    // from the description, lowercased and without its blank: "Lexavo Settings" gives
    // application/x-lexavosettings.
    ASSERT_TRUE(RegisterFileAssociation("LXS", "Lexavo Settings", Exe, "%1", "", true));
    EXPECT_EQ(GetMimeTypeOfExtension(".lxs"), "application/x-lexavosettings");
    EXPECT_EQ(GetAssociatedProgram(".LXS"), Exe);

    // Asks xdg-mime as an independent witness, so the result does not rest on our own reader
    // agreeing with our own writer. The child process inherits the redirected XDG folders.
    const TCommandRun q = RunJudgeArgv({"xdg-mime", "query", "default", "application/x-lexavosettings"});
    EXPECT_TRUE(q.Ok()) << q;
    EXPECT_EQ(QString::fromStdString(q.Out).trimmed().toStdString(), "lexavosettings-open.desktop") << q;
    const std::string desktop = Root + "data/applications/lexavosettings-open.desktop";
    if (JudgeAtHand("desktop-file-validate")) {
        const TCommandRun p = RunJudgeArgv({"desktop-file-validate", desktop});
        EXPECT_EQ(p.Exit, 0) << p << p.Out;
    }
    std::string list = ReadFile(Root + "config/mimeapps.list");
    EXPECT_NE(list.find("text/plain=gedit.desktop\n"), std::string::npos);
    EXPECT_NE(list.find("image/png=eog.desktop;\n"), std::string::npos);

    ASSERT_TRUE(UnregisterFileAssociation(".lxs", true));
    EXPECT_EQ(GetAssociatedProgram("lxs"), "");
    EXPECT_FALSE(Exists(desktop));
    // Equality with the original text means that no added line, section or blank line may stay
    // behind.
    EXPECT_EQ(ReadFile(Root + "config/mimeapps.list"), other);
    // Nothing of ours is left to remove: no false success.
    EXPECT_FALSE(UnregisterFileAssociation(".lxs", true));
}

TEST_F(SystemIntegrationTest, AssociationDialogShowsStatesAndReports) {
    REQUIRE_JUDGE("xdg-mime");
    REQUIRE_JUDGE("update-mime-database");
    TSystemIntegrationFileAssociationsDialog dlg("Lexavo", Exe, {{"lxs", "Settings"}});
    auto* status = dlg.findChild<TColumnLabel*>("lb_status0");
    auto* assoc = dlg.findChild<QPushButton*>("bt_associate0");
    auto* del = dlg.findChild<QPushButton*>("bt_delete0");
    ASSERT_TRUE(status && assoc && del);
    EXPECT_NE(status->Caption().find("\\b\\c9B0000 " + SprResString(782)), std::string::npos);
    EXPECT_NE(status->Caption().find(".LXS"), std::string::npos);
    // The dialog is never shown, so isVisible() would be false for both buttons; isHidden() tells
    // which one was hidden explicitly.
    EXPECT_FALSE(assoc->isHidden());
    EXPECT_TRUE(del->isHidden());

    // click() runs the connected handler before it returns, so the message and the new row state
    // can be checked right away.
    assoc->click();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_FALSE(Messages[0].IsError) << Messages[0].Text;
    EXPECT_EQ(Messages[0].Text, "The file extension .LXS has been associated with this program successfully.");
    EXPECT_NE(status->Caption().find("\\b\\c007500 " + SprResString(781)), std::string::npos);
    EXPECT_TRUE(assoc->isHidden());
    EXPECT_FALSE(del->isHidden());

    del->click();
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1].Text, SprResString(788));
    EXPECT_NE(status->Caption().find(SprResString(782)), std::string::npos);

    // Another program holds the type: the user is asked first; No leaves it alone.
    const std::string otherExe = Root + "other";
    std::ofstream(otherExe) << "x";
    ASSERT_TRUE(RegisterFileAssociation("lxs", "Other Thing", otherExe, "%1", "", false));
    // The association was changed behind the dialog's back, so the row has to read the state
    // again.
    dlg.RefreshRow(0);
    EXPECT_NE(status->Caption().find(SprResString(783) + "\r\n \t" + otherExe), std::string::npos);
    AnswerYes = false;
    assoc->click();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_NE(Questions[0].find(".LXS-files are currently associated"), std::string::npos);
    EXPECT_NE(Questions[0].find(otherExe), std::string::npos);
    // Still two messages: declining the question ends the action without any report, and the other
    // program keeps the type.
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_EQ(GetAssociatedProgram("lxs"), otherExe);
    AnswerYes = true;
    assoc->click();
    EXPECT_EQ(GetAssociatedProgram("lxs"), Exe);
}

TEST_F(SystemIntegrationTest, AutostartDialogOffersTheGivenChoices) {
    // The second argument selects the choices offered: 3 leaves out the tray button, while 7
    // includes it. The first one preselects the current state.
    TSystemIntegrationAutostartDialog three({siAutoStartNormal, false}, 3);
    EXPECT_TRUE(three.findChild<QRadioButton*>("rb_off"));
    EXPECT_FALSE(three.findChild<QRadioButton*>("rb_tray"));
    EXPECT_TRUE(three.findChild<QRadioButton*>("rb_normal")->isChecked());
    EXPECT_EQ(three.SelectedAutoStartOption(), siAutoStartNormal);
    EXPECT_FALSE(three.ForAllUsers());
    TSystemIntegrationAutostartDialog seven({siAutoStartTray, true}, 7);
    EXPECT_EQ(seven.SelectedAutoStartOption(), siAutoStartTray);
    EXPECT_TRUE(seven.ForAllUsers());

    // The launcher: choose normal start for the user, save, success message.
    QTimer::singleShot(50, [] {
        auto* d = qobject_cast<TSystemIntegrationAutostartDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        d->findChild<QRadioButton*>("rb_normal")->setChecked(true);
        d->findChild<QRadioButton*>("rb_user")->setChecked(true);
        d->findChild<QPushButton*>("bt_save")->click();
    });
    ShowAutostartDialog("Lexavo", Exe, 3, 0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, SprResString(803));
    EXPECT_EQ(GetAutostartState("Lexavo", Exe, 0).Option, siAutoStartNormal);
}
