/*
 * Runs the folder selection dialog with its real form and checks that widgets and public
 * properties stay in step. Most cases set properties, pass RunDialog a lambda that finds child
 * widgets by object name and drives them, and end it with a click on bt_ok or bt_cancel; the
 * result of Execute then tells which one it was. Properties are often checked while the form is
 * still open, because the dialog writes them at once and not when it closes. One fixture supplies
 * a fresh folder tree on disk, the other restores the program-wide string table from which the
 * translated dialog takes its captions.
 */
#include "ZelDirSelectDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidgetItem>

#include <filesystem>
#include <functional>

#include "DirTreeView.h"
#include "FilterDialogTestHelpers.h"
#include "OptionsPanel.h"
#include "SprResGlobal.h"
#include "WhenModal.h"
#include "ZelDirSelectDialogSpr.h"

namespace {

namespace fs = std::filesystem;

// Delivers the key straight to W with sendEvent, so its effects are complete on return and no
// keyboard focus is needed. The event carries the text "\r" as a real Return key does, so an edit
// that wrongly took it in as a character would show up in a later text comparison.
void PressEnter(QWidget* W) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(W, &e);
}

// The casts are tried in turn. QAbstractButton covers push buttons and check boxes alike, and a
// widget of none of these kinds falls through to its window title, which is how Text(w) on the
// form itself yields the dialog caption.
std::string Text(QWidget* W) {
    if (auto* e = qobject_cast<QLineEdit*>(W)) return e->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(W)) return b->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(W)) return l->text().toStdString();
    return W->windowTitle().toStdString();
}

// Runs the dialog with Action driving its form; the form must be closed by Action.
bool RunDialog(TDirSelectDialog& d, std::function<void(QWidget*)> Action) {
    // The action has to be registered before Execute, because Execute does not return until the
    // form is closed and the action is what closes it.
    WhenModal(std::move(Action));
    return d.Execute();
}

// Gives each case its own folder tree: music with the subfolders rock and jazz, and pictures
// beside it. Two siblings and one folder in another branch are enough for the single, multiple and
// typed selections below.
class DirSelectDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // A non-const string is needed here, since mkdtemp overwrites the six X characters in
        // place with the unique part of the name.
        std::string t = (fs::temp_directory_path() / "lexavo_dirdlg_XXXXXX").string();
        // Symbolic links are resolved because the cases compare paths from the tree as plain
        // strings. If the temporary folder were reached through a link, the same folder could
        // otherwise appear under two spellings.
        dir = fs::canonical(::mkdtemp(t.data())).string();
        // Creates the parent music as well; the next call finds it already there, which
        // create_directories does not treat as an error.
        fs::create_directories(dir + "/music/rock");
        fs::create_directories(dir + "/music/jazz");
        fs::create_directories(dir + "/pictures");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Absolute path without a trailing slash, so the cases can append "/music" and compare the
    // result literally.
    std::string dir;
};

// No form is run here: the values come from the constructor alone. Its flag decides the caption
// and the filter options, so a plain dialog starts with dsfoNone and a file search dialog with
// dsfoCollapsible.
TEST_F(DirSelectDialog, PropertiesAfterCreate) {
    TDirSelectDialog plain(false), search(true);
    EXPECT_FALSE(plain.FileSearchDialog);
    EXPECT_TRUE(search.FileSearchDialog);
    EXPECT_EQ(plain.StrCaption, "Select Directory");
    EXPECT_EQ(search.StrCaption, "Add Files from Folder");
    EXPECT_EQ(plain.FilterOptions, dsfoNone);
    EXPECT_EQ(search.FilterOptions, dsfoCollapsible);
    EXPECT_EQ(plain.MultiSelectSeparator, '|');
    EXPECT_TRUE(plain.SelectedDirs().empty());
    EXPECT_EQ(plain.FilterFileType, "all");
    EXPECT_TRUE(plain.SearchSubDirs);
    EXPECT_TRUE(plain.FilterNameMatchCase);
    EXPECT_FALSE(plain.FilterNameMatchAll);
    EXPECT_EQ(plain.NumberOfFilters, 0);
    EXPECT_EQ(plain.StrFilter, "Filter");
    EXPECT_EQ(plain.StrMatchAll, "Match All");
    EXPECT_EQ(plain.StrActivateAll, "Activate All");
    EXPECT_EQ(plain.StrNameFilterDesc, "");
    EXPECT_EQ(plain.BiDiMode, Qt::LeftToRight);
    // Written under one name and read under the other with no Execute in between, so a copy made
    // when the form opens or closes would not pass.
    plain.SelectedDir = "/x";
    EXPECT_EQ(plain.InitialDir, "/x") << "one value under two names";
}

TEST_F(DirSelectDialog, PlainDialogShowsFolderEditTreeAndButtons) {
    TDirSelectDialog d(false);
    const bool ok = RunDialog(d, [](QWidget* w) {
        EXPECT_EQ(Text(w), "Select Directory");
        EXPECT_GE(w->width(), 400);
        EXPECT_EQ(w->minimumWidth(), 400);
        EXPECT_EQ(w->minimumHeight(), 390);
        // isVisible is true only if the widget and its ancestors are shown. The loop after this
        // one asks for hidden widgets by name too, so the filter controls must exist in a plain
        // dialog as well and merely be invisible.
        for (const char* shown : {"ed_folder", "tv_folders", "bt_ok", "bt_cancel"})
            EXPECT_TRUE(Child(w, shown)->isVisible()) << shown;
        for (const char* hidden : {"bt_filter", "pn_filter", "cb_searchsubdirs_top"})
            EXPECT_FALSE(Child(w, hidden)->isVisible()) << hidden;
        EXPECT_EQ(Text(Child(w, "bt_ok")), "OK");
        EXPECT_EQ(Text(Child(w, "bt_cancel")), "Cancel");
        // Cancel lies left of OK.
        EXPECT_LT(Child(w, "bt_cancel")->x(), Child(w, "bt_ok")->x());
        EXPECT_GE(Child(w, "bt_ok")->width(), 75);
        EXPECT_GT(Child<TDirTreeView>(w, "tv_folders")->topLevelItemCount(), 0) << "filled when shown";
        Click(w, "bt_ok");
    });
    EXPECT_TRUE(ok);
    // Widget pointers obtained inside the action are therefore good only until the form closes;
    // anything checked after RunDialog has to come from the dialog object.
    EXPECT_EQ(d.Form(), nullptr) << "the form is gone once closed";
}

TEST_F(DirSelectDialog, FormFitsTheScreen) {
    // Height 570 unless that leaves less than 1.4 inches (134 pixels) of the screen free;
    // never below the minimum height.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool fileTypes : {false, true}) {
        TDirSelectDialog d(true);
        d.ShowFilterFileType = fileTypes;
        // The file type boxes raise the minimum from 390 to 540 even though the filter panel
        // starts collapsed here, as FilterOptions keeps its default for a search dialog.
        const int minHeight = fileTypes ? 540 : 390;
        // With 600 pixels available, 600 - 134 = 466 is below 570, giving 466 without file types
        // but 540 with them, because the minimum wins. With 1080 available, 946 exceeds 570 and
        // both forms are 570 high.
        const int expected = std::max(minHeight, std::min(570, area.height() - 134));
        RunDialog(d, [&](QWidget* w) {
            EXPECT_EQ(w->minimumHeight(), minHeight);
            EXPECT_EQ(w->height(), expected) << fileTypes;
            Click(w, "bt_cancel");
        });
    }
}

TEST_F(DirSelectDialog, InitialDirIsSelectedWithItsParentsExpanded) {
    TDirSelectDialog d(false);
    d.InitialDir = dir + "/music/rock";
    const bool ok = RunDialog(d, [&](QWidget* w) {
        auto* tree = Child<TDirTreeView>(w, "tv_folders");
        EXPECT_EQ(tree->Path(), dir + "/music/rock");
        QTreeWidgetItem* node = tree->currentItem();
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isSelected());
        // Climbs from the parent of the selected folder to the top level, where parent() returns
        // null and ends the loop. Whether rock itself is expanded is left open.
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) EXPECT_TRUE(p->isExpanded());
        EXPECT_EQ(Text(Child(w, "ed_folder")), dir + "/music/rock");
        // The start folder already counts as the selection before the user has touched anything,
        // and the dialog answers while its form is still open.
        EXPECT_EQ(d.SelectedDirs(), TStrArray{dir + "/music/rock"});
        Click(w, "bt_cancel");
    });
    EXPECT_FALSE(ok);
}

// Both ways of leaving must make Execute return false. Each one ends the form, so every pass needs
// a dialog and a run of its own.
TEST_F(DirSelectDialog, EscapeAndTheWindowFrameCancel) {
    for (int how = 0; how < 2; ++how) {
        TDirSelectDialog d(false);
        const bool ok = RunDialog(d, [how](QWidget* w) {
            if (how == 0) {
                QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &e);
            } else {
                w->close();
            }
        });
        EXPECT_FALSE(ok) << how;
    }
}

TEST_F(DirSelectDialog, TypingAPathSelectsItInTheTree) {
    TDirSelectDialog d(false);
    d.InitialDir = dir;
    const bool ok = RunDialog(d, [&](QWidget* w) {
        auto* tree = Child<TDirTreeView>(w, "tv_folders");
        auto* edit = Child<QLineEdit>(w, "ed_folder");
        // setText emits textChanged synchronously, so the tree and the properties have already
        // followed when the next line looks at them.
        edit->setText(QString::fromStdString(dir + "/pictures"));
        EXPECT_EQ(tree->Path(), dir + "/pictures");
        EXPECT_EQ(Text(edit), dir + "/pictures") << "the edit keeps what was typed";
        EXPECT_EQ(d.SelectedDir, dir + "/pictures");
        EXPECT_EQ(d.SelectedDirs(), TStrArray{dir + "/pictures"});

        // A folder that does not exist: nothing is selected, the text is the choice.
        edit->setText(QString::fromStdString(dir + "/nothing"));
        // The tree must drop its former selection of pictures; keeping it would leave tree and
        // edit naming different folders. SelectedDir follows the text, so a caller can receive a
        // path that is not on disk.
        EXPECT_EQ(tree->Path(), "");
        EXPECT_EQ(Text(edit), dir + "/nothing");
        EXPECT_EQ(d.SelectedDir, dir + "/nothing");

        // Enter selects what the edit holds, adds no character and keeps the dialog open.
        {
            // With textChanged blocked, the new text does not reach the tree, which still has
            // nothing selected from the step before. Only the Enter key can then make jazz the
            // selection. The blocker goes out of scope before the key is sent.
            QSignalBlocker quiet(edit);
            edit->setText(QString::fromStdString(dir + "/music/jazz"));
        }
        PressEnter(edit);
        EXPECT_EQ(tree->Path(), dir + "/music/jazz");
        EXPECT_EQ(Text(edit), dir + "/music/jazz");
        EXPECT_TRUE(w->isVisible());

        // An empty edit means no folder at all: the list becomes empty instead of holding one
        // empty string.
        edit->clear();
        EXPECT_EQ(d.SelectedDir, "");
        EXPECT_TRUE(d.SelectedDirs().empty());
        edit->setText(QString::fromStdString(dir + "/music"));
        Click(w, "bt_ok");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(d.SelectedDir, dir + "/music");
    // The accepted folder is also the start folder, so running the same object again opens where
    // the user left off.
    EXPECT_EQ(d.InitialDir, dir + "/music");
}

// With MultiSelect the edit holds several folders joined by MultiSelectSeparator, which is "|" by
// default. SelectedDir then stands for the first piece and SelectedDirs for all pieces in the
// order typed.
TEST_F(DirSelectDialog, TwoTypedFoldersSelectBothWithMultiSelect) {
    TDirSelectDialog d(false);
    d.MultiSelect = true;
    const std::string a = dir + "/music/rock", b = dir + "/pictures";
    RunDialog(d, [&](QWidget* w) {
        auto* tree = Child<TDirTreeView>(w, "tv_folders");
        EXPECT_TRUE(tree->MultiSelect());
        auto* edit = Child<QLineEdit>(w, "ed_folder");
        edit->setText(QString::fromStdString(a + "|" + b));
        TStrArray paths = tree->Paths();
        // The order in which the tree reports its selection is not part of this check, so a local
        // copy is sorted before comparing. SelectedDirs below is compared unsorted, because there
        // the typed order counts.
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, (TStrArray{a, b}));
        EXPECT_EQ(d.SelectedDir, a);
        EXPECT_EQ(d.SelectedDirs(), (TStrArray{a, b}));
        EXPECT_EQ(Text(edit), a + "|" + b);

        // Pieces that are empty after trimming are dropped, the others kept as written.
        edit->setText(QString::fromStdString("| |" + b + " |"));
        // The text splits into "", " ", the path with a trailing blank, and "". Trimming serves
        // only to decide whether a piece is empty, so the two blank ones go and the path keeps its
        // blank.
        EXPECT_EQ(d.SelectedDir, b + " ");
        EXPECT_EQ(d.SelectedDirs(), TStrArray{b + " "});
        Click(w, "bt_ok");
    });
}

// The opposite direction to typing: the selection changes in the tree and the edit has to follow.
// Both modes start with rock selected through InitialDir.
TEST_F(DirSelectDialog, ChoosingInTheTreeFillsTheEdit) {
    for (bool multi : {false, true}) {
        TDirSelectDialog d(false);
        d.MultiSelect = multi;
        d.InitialDir = dir + "/music/rock";
        RunDialog(d, [&](QWidget* w) {
            auto* tree = Child<TDirTreeView>(w, "tv_folders");
            auto* edit = Child<QLineEdit>(w, "ed_folder");
            // Moves the focus off the edit to put the form in the state of a user working in the
            // tree and not typing a path.
            tree->setFocus();
            edit->clearFocus();
            QTreeWidgetItem* rock = tree->currentItem();
            ASSERT_NE(rock, nullptr);
            QTreeWidgetItem* music = rock->parent();
            QTreeWidgetItem* jazz = nullptr;
            // jazz is looked up by its caption among the siblings of rock, so its index does not
            // matter for finding it.
            for (int i = 0; i < music->childCount(); ++i)
                if (music->child(i)->text(0) == "jazz") jazz = music->child(i);
            ASSERT_NE(jazz, nullptr);
            if (multi) {
                // setSelected adds jazz while rock stays selected. The single-selection branch
                // uses setCurrentItem instead, which moves the selection away from rock.
                jazz->setSelected(true);
                // rock was selected first, yet jazz comes first in the text: the position in the
                // tree decides, not the order of the clicks.
                const std::string both = dir + "/music/jazz|" + dir + "/music/rock";  // tree order
                EXPECT_EQ(Text(edit), both);
                // Compared with the tree's own Path() and not with a fixed folder, so which of the
                // two counts as the main one is left to the tree.
                EXPECT_EQ(d.SelectedDir, tree->Path());
                TStrArray dirs = d.SelectedDirs();
                EXPECT_EQ(dirs, (TStrArray{dir + "/music/jazz", dir + "/music/rock"}));
            } else {
                tree->setCurrentItem(jazz);
                EXPECT_EQ(Text(edit), dir + "/music/jazz");
                EXPECT_EQ(d.SelectedDir, dir + "/music/jazz");
                EXPECT_EQ(d.SelectedDirs(), TStrArray{dir + "/music/jazz"});
            }
            Click(w, "bt_ok");
        });
    }
}

TEST_F(DirSelectDialog, FilterPanelStatesAndFilterButton) {
    // One start state of the panel: the option and filter count set before Execute, whether the
    // panel is then open, and the caption expected on the button.
    struct Case {
        TDirSelectDialogFilterOptions options;
        int32_t filters;
        bool panel;
        std::string button;
    };
    // A count of 0 gives the caption with dots, while other counts appear in parentheses, even the
    // negative -1. The count comes from the caller and is shown as it is.
    for (const Case& c : {Case{dsfoNone, 0, false, "Filter..."}, Case{dsfoCollapsible, 2, false, "Filter (2)"},
                          Case{dsfoVisible, -1, true, "Filter (-1)"}}) {
        TDirSelectDialog d(true);
        d.FilterOptions = c.options;
        d.NumberOfFilters = c.filters;
        RunDialog(d, [&](QWidget* w) {
            EXPECT_EQ(Text(w), "Add Files from Folder");
            EXPECT_EQ(Child(w, "pn_filter")->isVisible(), c.panel) << c.options;
            // The box beside the buttons stands in for the one inside the panel, so exactly one of
            // the two places is showing at a time.
            EXPECT_EQ(Child(w, "cb_searchsubdirs_top")->isVisible(), !c.panel) << c.options;
            // With dsfoVisible the button stays although the panel is already open. It is a click
            // that hides it, as the next case shows.
            EXPECT_TRUE(Child(w, "bt_filter")->isVisible());
            EXPECT_EQ(Text(Child(w, "bt_filter")), c.button);
            EXPECT_GT(Child(w, "bt_filter")->x(), Child(w, "bt_ok")->x());
            Click(w, "bt_cancel");
        });
    }
}

TEST_F(DirSelectDialog, FilterButtonWidensTheForm) {
    for (bool fileTypes : {true, false}) {
        TDirSelectDialog d(true);
        d.ShowFilterFileType = fileTypes;
        RunDialog(d, [&](QWidget* w) {
            const int before = w->width();
            Click(w, "bt_filter");
            // The form grows by the room the panel needs instead of squeezing the tree: from a
            // width of 400 it goes to 700 with the file type boxes and to 600 without them.
            EXPECT_EQ(w->width(), before + (fileTypes ? 300 : 200));
            EXPECT_FALSE(Child(w, "bt_filter")->isVisible());
            EXPECT_FALSE(Child(w, "cb_searchsubdirs_top")->isVisible());
            EXPECT_TRUE(Child(w, "pn_filter")->isVisible());
            // Uses findChild directly because a missing widget is a valid outcome: without
            // ShowFilterFileType the box panel is not created at all, as opposed to being hidden.
            EXPECT_EQ(w->findChild<QWidget*>("op_filetypes") != nullptr, fileTypes);
            // The filter panel lies right of the tree.
            EXPECT_GT(Child(w, "pn_filter")->x(), Child(w, "tv_folders")->x());
            Click(w, "bt_cancel");
        });
    }
}

// Mirrors two orders of the left-to-right layout: the filter panel moves to the left of the folder
// part, and Cancel moves to the right of OK.
TEST_F(DirSelectDialog, RightToLeftPutsTheFilterPanelLeft) {
    TDirSelectDialog d(true);
    d.BiDiMode = Qt::RightToLeft;
    d.FilterOptions = dsfoVisible;
    RunDialog(d, [&](QWidget* w) {
        EXPECT_LT(Child(w, "pn_filter")->x(), Child(w, "pn_host")->x());
        EXPECT_GT(Child(w, "bt_cancel")->x(), Child(w, "bt_ok")->x());
        Click(w, "bt_cancel");
    });
}

TEST_F(DirSelectDialog, FileTypePanelTurnsAllIntoTheOtherTwelveKeys) {
    TDirSelectDialog d(true);
    d.ShowFilterFileType = true;
    // Set before Execute, since the form takes its captions from the properties when it is built;
    // it must turn up as the first box caption below.
    d.StrAudioFiles = "Sound";
    const bool ok = RunDialog(d, [&](QWidget* w) {
        Click(w, "bt_filter");
        auto* types = Child<TOptionsPanel>(w, "op_filetypes");
        EXPECT_EQ(types->Columns(), 3);
        EXPECT_EQ(types->FixedControlWidth, 1);
        EXPECT_TRUE(types->UseValueStrAll);
        ASSERT_NE(types->PopupMenu(), nullptr);
        EXPECT_EQ(types->PopupMenu()->actions()[0]->text(), "Activate All");
        const auto boxes = Boxes(types);
        ASSERT_EQ(boxes.size(), 13u);
        std::vector<std::string> captions;
        for (QCheckBox* b : boxes) {
            EXPECT_TRUE(b->isChecked());
            captions.push_back(b->text().toStdString());
        }
        EXPECT_EQ(captions, (std::vector<std::string>{"Sound", "Text Files", "Archives", "Videos", "Documents",
                                                      "Executables", "Images", "Spreadsheets", "Source Codes",
                                                      "Fonts", "Websites", "Playlists", "Others"}));
        // Unticking Audio turns the short value "all" into the list of the twelve remaining keys,
        // in box order. Ticking it again collapses the list back to "all", so a full set has just
        // one spelling.
        boxes[0]->click();
        EXPECT_EQ(d.FilterFileType,
                  "text,archive,video,document,executable,image,spreadsheet,sourcecode,font,website,playlist,other");
        boxes[0]->click();
        EXPECT_EQ(d.FilterFileType, "all");
        // Index 6 is the Images box, so "image" is the key missing from the value checked after
        // the run.
        boxes[6]->click();
        Click(w, "bt_cancel");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(d.FilterFileType,
              "audio,text,archive,video,document,executable,spreadsheet,sourcecode,font,website,playlist,other")
        << "a change is kept after Cancel";
}

TEST_F(DirSelectDialog, OfferedExtensionsBecomeCheckBoxes) {
    // The offered list may be separated by commas or slashes; both must give the same three boxes,
    // and the value written back uses commas either way.
    for (const std::string offered : {"jpg,png,gif", "jpg/png/gif"}) {
        TDirSelectDialog d(true);
        d.FilterOptions = dsfoVisible;
        d.FilterExtensionGeneral = offered;
        d.FilterExtensionCurrent = "png";
        RunDialog(d, [&](QWidget* w) {
            // When extensions are offered, the boxes take the place of the free text edit, which
            // then does not exist.
            EXPECT_EQ(w->findChild<QLineEdit*>("ed_extension"), nullptr);
            EXPECT_EQ(Text(Child(w, "lb_format")), "Format");
            auto* ext = Child<TOptionsPanel>(w, "op_extensions");
            EXPECT_EQ(ext->Columns(), 3);
            const auto boxes = Boxes(ext);
            ASSERT_EQ(boxes.size(), 3u) << offered;
            EXPECT_EQ(boxes[0]->text(), "jpg");
            EXPECT_FALSE(boxes[0]->isChecked());
            EXPECT_TRUE(boxes[1]->isChecked());
            EXPECT_FALSE(boxes[2]->isChecked());
            // Ticks jpg after png, yet the value reads "jpg,png": it follows the order of the
            // boxes. Ticking the third box makes the set complete and the value "all".
            boxes[0]->click();
            EXPECT_EQ(d.FilterExtensionCurrent, "jpg,png");
            boxes[2]->click();
            EXPECT_EQ(d.FilterExtensionCurrent, "all");
            // Changing all boxes from code must update the property just as a click does. No box
            // ticked gives an empty string, which is distinct from "all".
            ext->SetAllChecked(false);
            EXPECT_EQ(d.FilterExtensionCurrent, "");
            Click(w, "bt_ok");
        });
    }
}

TEST_F(DirSelectDialog, EveryFilterControlWritesItsPropertyAtOnce) {
    TDirSelectDialog d(true);
    d.FilterOptions = dsfoVisible;
    d.ShowOptionOnlyTextFiles = true;
    d.StrNameFilterDesc = "name hint";
    d.StrExtensionFilterDesc = "ext hint";
    d.FilterNameStr = "old";
    d.FilterExtensionCurrent = "txt";
    const bool ok = RunDialog(d, [&](QWidget* w) {
        EXPECT_TRUE(Child(w, "cb_onlytext")->isVisible());
        // This box exists but stays hidden because its option was not switched on. The loop below
        // clicks it all the same, and its property still follows.
        EXPECT_FALSE(Child(w, "cb_onlybinary")->isVisible());
        EXPECT_EQ(Child(w, "ed_name")->toolTip(), "name hint");
        EXPECT_EQ(Child(w, "ed_extension")->toolTip(), "ext hint");
        EXPECT_EQ(Child(w, "cb_matchall")->toolTip(), "Total File Name must match the Search Term");
        EXPECT_TRUE(Child<QLabel>(w, "lb_name")->font().bold());
        EXPECT_EQ(Text(Child(w, "ed_name")), "old");
        EXPECT_EQ(Text(Child(w, "ed_extension")), "txt");

        // The leading blanks and the slash arrive in the property untouched, so splitting and
        // trimming are left to whoever uses the filter text.
        Child<QLineEdit>(w, "ed_name")->setText("  a/b");
        EXPECT_EQ(d.FilterNameStr, "  a/b");
        Child<QLineEdit>(w, "ed_extension")->setText(" -log");
        EXPECT_EQ(d.FilterExtensionCurrent, " -log");

        // Pairs a check box with the dialog property it must write. The pointers refer to members
        // of d, which outlives the run.
        struct Box {
            const char* name;
            bool* property;
        };
        for (const Box& b : {Box{"cb_matchcase", &d.FilterNameMatchCase}, Box{"cb_regex", &d.FilterNameIsRegEx},
                             Box{"cb_matchall", &d.FilterNameMatchAll}, Box{"cb_hidden", &d.AddHiddenFiles},
                             Box{"cb_onlytext", &d.AddOnlyTextFiles}, Box{"cb_onlybinary", &d.AddOnlyBinaryFiles}}) {
            // The start value is read from the property because the defaults differ: matching case
            // starts true, matching all starts false. Each click must therefore invert the value
            // rather than set a fixed one.
            const bool before = *b.property;
            EXPECT_EQ(Child<QCheckBox>(w, b.name)->isChecked(), before) << b.name;
            Child<QCheckBox>(w, b.name)->click();
            EXPECT_EQ(*b.property, !before) << b.name;
        }
        // The two "Search Subfolders" boxes stay in step.
        auto* top = Child<QCheckBox>(w, "cb_searchsubdirs_top");
        // SearchSubDirs starts true. Unticking the box in the panel must untick the top one too,
        // and ticking the top one must come back to the panel, although the top box is hidden
        // while the panel is open.
        auto* panel = Child<QCheckBox>(w, "cb_searchsubdirs");
        panel->click();
        EXPECT_FALSE(d.SearchSubDirs);
        EXPECT_FALSE(top->isChecked());
        top->click();
        EXPECT_TRUE(d.SearchSubDirs);
        EXPECT_TRUE(panel->isChecked());
        Click(w, "bt_cancel");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(d.FilterNameStr, "  a/b");
    EXPECT_FALSE(d.FilterNameMatchCase);
    EXPECT_TRUE(d.AddOnlyBinaryFiles);
}

TEST_F(DirSelectDialog, EveryExecuteBuildsTheFormFromTheProperties) {
    TDirSelectDialog d(true);
    d.FilterOptions = dsfoVisible;
    RunDialog(d, [&](QWidget* w) {
        Child<QLineEdit>(w, "ed_name")->setText("first");
        // Changes the state of the form only. FilterOptions keeps its value, so the button has to
        // be visible again in the second run.
        Click(w, "bt_filter");
        Click(w, "bt_ok");
    });
    // Appends to what the first run wrote. Reading "first+" in the second form shows both that the
    // typed text survived and that the property was read afresh.
    d.FilterNameStr += "+";
    d.InitialDir = dir + "/pictures";
    RunDialog(d, [&](QWidget* w) {
        EXPECT_EQ(Text(Child(w, "ed_name")), "first+");
        EXPECT_TRUE(Child(w, "bt_filter")->isVisible()) << "the panel starts as FilterOptions says";
        EXPECT_EQ(Child<TDirTreeView>(w, "tv_folders")->Path(), dir + "/pictures");
        Click(w, "bt_cancel");
    });
}

// The string table is shared by the whole program: each case fills it and puts the old
// contents back.
class DirSelectDialogLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        // Takes full copies, since the cases clear and reload the table in place.
        saved = SprResStrings;
        savedLanguage = SprResLanguage;
    }
    void TearDown() override {
        SprResStrings = saved;
        SprResLanguage = savedLanguage;
    }
    std::vector<std::string> saved;
    int32_t savedLanguage = 0;
};

TEST_F(DirSelectDialogLanguage, CaptionsFromTheStringTable) {
    // The table is read while the dialog is constructed, so it has to be in the wanted state
    // before each object is created.
    SprResStrings.clear();
    TDirSelectDialogSpr untouched(true);
    EXPECT_EQ(untouched.StrCaption, "Add Files from Folder") << "an empty table leaves the English texts";
    EXPECT_EQ(untouched.StrMatchAll, "Match All");

    LoadLanguageStrings(1);
    TDirSelectDialogSpr de(true), dePlain(false);
    EXPECT_EQ(de.StrCaption, "Dateien aus Ordner hinzufügen");
    EXPECT_EQ(dePlain.StrCaption, "Verzeichnis auswählen");
    EXPECT_EQ(de.StrCancel, "Abbrechen");
    EXPECT_EQ(de.StrExtension, "Endung");
    EXPECT_EQ(de.StrSearchSubDirs, "Unterordner durchsuchen");
    EXPECT_EQ(de.StrActivateAll, "Alle aktivieren");
    EXPECT_EQ(de.StrAudioFiles, "Audiodateien");
    EXPECT_EQ(de.StrNameFilterDesc,
              "Mehrere Begriffe können durch das Zeichen / getrennt werden (Beispiel: wort1/wort2)");

    LoadLanguageStrings(0);
    TDirSelectDialogSpr en(true), enPlain(false);
    EXPECT_EQ(en.StrCaption, "Add Files from Folder");
    EXPECT_EQ(enPlain.StrCaption, "Select Directory");
    // The loaded English texts differ in places from the built-in ones: "Match All" became "Total
    // Text must match", and "Activate All" lost a capital. This proves that the table was used and
    // not the defaults.
    EXPECT_EQ(en.StrMatchAll, "Total Text must match");
    EXPECT_EQ(en.StrActivateAll, "Activate all");
    EXPECT_EQ(en.StrNameFilterDesc, "Multiple terms can be separated by the character / (Example: word1/word2)");
    EXPECT_EQ(en.StrExtensionFilterDesc,
              "Multiple terms can be separated by the character / (Example: word1/word2)\r\n"
              "Using a preceding minus sign, only terms that are not listed are searched for (Example: -word1/word2)");

    // The captions reach the form.
    LoadLanguageStrings(1);
    // Makes an existing object read the table again. English was loaded after de was built, so
    // German has to be reloaded before this call or the captions would turn English.
    de.SetLanguage();
    de.FilterOptions = dsfoVisible;
    de.ShowFilterFileType = true;
    RunDialog(de, [](QWidget* w) {
        EXPECT_EQ(Text(w), "Dateien aus Ordner hinzufügen");
        EXPECT_EQ(Text(Child(w, "bt_cancel")), "Abbrechen");
        EXPECT_EQ(Text(Child(w, "cb_searchsubdirs")), "Unterordner durchsuchen");
        EXPECT_EQ(Child(w, "ed_name")->toolTip().toStdString(),
                  "Mehrere Begriffe können durch das Zeichen / getrennt werden (Beispiel: wort1/wort2)");
        // The popup menu holds the activating entry at index 0 and the deactivating one at index
        // 1.
        EXPECT_EQ(Child<TOptionsPanel>(w, "op_filetypes")->PopupMenu()->actions()[1]->text(), "Alle deaktivieren");
        Click(w, "bt_cancel");
    });
}

}  // namespace
