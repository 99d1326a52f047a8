/*
 * Drives the filter options dialog the way a user would and checks what it leaves in its public
 * fields. A test sets fields on a new dialog object, runs it modally, and works the controls by
 * object name from inside a callback that also closes the window. Once the run returns, the result
 * code and the fields show what was read back from the controls. Field values reach the controls
 * when the form is first built; the form then lives on between runs, so later field changes do not
 * show up in it.
 */
#include "ZelFileFilterOptionsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>

#include "FilterDialogTestHelpers.h"
#include "OptionsPanel.h"
#include "WhenModal.h"

namespace {

// Registers the action before calling Execute, because Execute gives control back only once the
// dialog has closed. The action therefore runs while Execute is still waiting, and it has to end
// by closing the window it is handed. Lambdas passed here may capture locals of the test by
// reference, since the run is over before those go out of scope.
int32_t RunDialog(TFileFilterOptionsDialog& d, std::function<void(QWidget*)> Action) {
    WhenModal(std::move(Action));
    return d.Execute();
}

TEST(FileFilterOptionsDialog, PropertiesAfterCreate) {
    TFileFilterOptionsDialog d;
    EXPECT_EQ(d.Form(), nullptr) << "no form before the first Execute";
    EXPECT_EQ(d.FilterFileType, "all");
    EXPECT_TRUE(d.FilterNameMatchCase);
    EXPECT_TRUE(d.SearchSubDirs);
    EXPECT_FALSE(d.ApplyFilterForSingleFiles);
    EXPECT_EQ(d.UpdateFileListAfterFilterChange, anaOptAsk);
    EXPECT_EQ(d.BidiMode, Qt::LeftToRight);
    // Pairs each text with its expected default. The caption and the two apply-filter texts start
    // empty, so a caller has to supply them to get a visible label.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {d.StrCaption, ""},
        {d.StrOk, "OK"},
        {d.StrMatchAll, "Match All"},
        {d.StrApplyFilterOnlyForFolderSearch, ""},
        {d.StrApplyFilterAlsoForSingleFiles, ""},
        {d.StrUpdateFileListAfterFilterChange, "Update File List after Filter Change"},
        {d.StrSettings, "Settings"},
        {d.StrAlways, "Always"},
        {d.StrNever, "Never"},
        {d.StrAsk, "Ask"},
        {d.StrUpdateN, "Update"},
        {d.StrApplicationApply, "Application"},
        {d.StrDeactivateAll, "Deactivate All"},
        {d.StrOthers, "Others"},
    };
    for (const auto& [actual, expected] : texts) EXPECT_EQ(actual, expected);
}

TEST(FileFilterOptionsDialog, TwoPagesWithTheirControls) {
    TFileFilterOptionsDialog d;
    d.StrCaption = "Filter";
    d.StrApplyFilterOnlyForFolderSearch = "Only folders";
    d.StrApplyFilterAlsoForSingleFiles = "Single files too";
    d.StrNameFilterDesc = "hint";
    const int32_t result = RunDialog(d, [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Filter");
        EXPECT_EQ(w->minimumWidth(), 250);
        EXPECT_EQ(w->minimumHeight(), 390);
        auto* pages = Child<QTabWidget>(w, "pc_pages");
        ASSERT_EQ(pages->count(), 2);
        EXPECT_EQ(pages->tabText(0), "Filter");
        EXPECT_EQ(pages->tabText(1), "Settings");
        // Ancestry is tested instead of the direct parent, so containers may sit between a page
        // and its controls.
        EXPECT_TRUE(pages->widget(0)->isAncestorOf(Child(w, "ed_name")));
        EXPECT_TRUE(pages->widget(1)->isAncestorOf(Child(w, "rb_always")));
        EXPECT_EQ(Child(w, "ed_name")->toolTip(), "hint");
        EXPECT_EQ(Child<QLabel>(w, "lb_application")->text(), "Application");
        EXPECT_TRUE(Child<QLabel>(w, "lb_update")->font().bold());
        EXPECT_FALSE(Child<QLabel>(w, "lb_updatedesc")->font().bold());
        EXPECT_EQ(Child<QAbstractButton>(w, "rb_singlefiles")->text(), "Single files too");
        EXPECT_TRUE(Child<QPushButton>(w, "bt_ok")->isDefault());
        EXPECT_LT(Child(w, "bt_cancel")->x(), Child(w, "bt_ok")->x());
        Click(w, "bt_ok");
    });
    EXPECT_EQ(result, 1);
}

// FilterExtensionGeneral decides which control is built: left at its default it gives a free text
// field, while a list such as "jpg/png" is split at the slash into one check box per extension.
// The two never appear together.
TEST(FileFilterOptionsDialog, ExtensionsAsEditOrAsOneBoxEach) {
    {
        TFileFilterOptionsDialog d;
        d.FilterExtensionCurrent = "txt";
        RunDialog(d, [](QWidget* w) {
            EXPECT_EQ(Child<QLineEdit>(w, "ed_extension")->text(), "txt");
            EXPECT_EQ(Child<QLabel>(w, "lb_extension")->text(), "Extension");
            EXPECT_EQ(w->findChild<TOptionsPanel*>("op_extensions"), nullptr);
            Click(w, "bt_ok");
        });
    }
    TFileFilterOptionsDialog d;
    d.FilterExtensionGeneral = "jpg/png";
    d.FilterExtensionCurrent = "png";
    RunDialog(d, [](QWidget* w) {
        EXPECT_EQ(w->findChild<QLineEdit*>("ed_extension"), nullptr);
        EXPECT_EQ(Child<QLabel>(w, "lb_format")->text(), "Format");
        auto* ext = Child<TOptionsPanel>(w, "op_extensions");
        EXPECT_EQ(ext->Columns(), 4);
        const auto boxes = Boxes(ext);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0]->text(), "jpg");
        EXPECT_EQ(boxes[1]->text(), "png");
        EXPECT_FALSE(boxes[0]->isChecked());
        EXPECT_TRUE(boxes[1]->isChecked());
        // Only png was checked from FilterExtensionCurrent, so this click completes the set. A
        // complete set is read back as "all", not as a list of the extensions.
        boxes[0]->click();
        Click(w, "bt_ok");
    });
    EXPECT_EQ(d.FilterExtensionCurrent, "all") << "every extension checked";
    // Second run on the same object: both boxes are still checked from the first one, and clearing
    // them gives an empty string, which is distinct from "all".
    RunDialog(d, [](QWidget* w) {
        Child<TOptionsPanel>(w, "op_extensions")->SetAllChecked(false);
        Click(w, "bt_ok");
    });
    EXPECT_EQ(d.FilterExtensionCurrent, "") << "none checked";
}

TEST(FileFilterOptionsDialog, FileTypeSectionOnlyWhenAsked) {
    TFileFilterOptionsDialog hidden;
    hidden.FilterFileType = "image";
    RunDialog(hidden, [](QWidget* w) {
        // findChild returns null when no such child exists, so this proves that the section is not
        // built at all, not merely hidden.
        EXPECT_EQ(w->findChild<QWidget*>("op_filetypes"), nullptr);
        EXPECT_EQ(w->findChild<QWidget*>("lb_filetype"), nullptr);
        Click(w, "bt_ok");
    });
    // With no control to read from, the value set by the caller passes through the run unchanged.
    EXPECT_EQ(hidden.FilterFileType, "image");

    TFileFilterOptionsDialog shown;
    shown.ShowFilterFileType = true;
    shown.FilterFileType = "image,font";
    shown.StrImages = "Bilder";
    RunDialog(shown, [](QWidget* w) {
        EXPECT_EQ(w->minimumHeight(), 540);
        auto* types = Child<TOptionsPanel>(w, "op_filetypes");
        EXPECT_EQ(types->Columns(), 3);
        EXPECT_TRUE(types->UseValueStrAll);
        const auto boxes = Boxes(types);
        ASSERT_EQ(boxes.size(), 13u);
        EXPECT_EQ(boxes[6]->text(), "Bilder");
        EXPECT_EQ(boxes[8]->text(), "Source Codes");
        std::string checked;
        types->GetValueStr(",", checked);
        EXPECT_EQ(checked, "image,font");
        // Box 0 stands for audio. It is clicked last yet comes first in the result
        // "audio,image,font", because the value follows the order of the boxes and not the order
        // of the clicks.
        boxes[0]->click();
        Click(w, "bt_ok");
    });
    EXPECT_EQ(shown.FilterFileType, "audio,image,font");
}

TEST(FileFilterOptionsDialog, EveryWayOfClosingReadsTheControlsBack) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> close;
        // OK gives 1 and the other ways of closing give 2. These are not all Qt's own codes, where
        // QDialog::Rejected is 0.
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"OK", [](QWidget* w) { Click(w, "bt_ok"); }, 1},
        {"Cancel", [](QWidget* w) { Click(w, "bt_cancel"); }, 2},
        {"Escape",
         [](QWidget* w) {
             QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             // sendEvent delivers at once, before it returns, so an event object on the stack is
             // enough. It goes straight to the dialog, whichever control has the focus.
             QApplication::sendEvent(w, &e);
         },
         2},
        {"window frame", [](QWidget* w) { w->close(); }, 2},
    };
    for (const Case& c : cases) {
        TFileFilterOptionsDialog d;
        d.AddOnlyTextFiles = true;  // its box is hidden and keeps the value
        const int32_t result = RunDialog(d, [&](QWidget* w) {
            EXPECT_FALSE(Child(w, "cb_onlytext")->isVisible());
            Child<QLineEdit>(w, "ed_name")->setText("  report");
            Child<QLineEdit>(w, "ed_extension")->setText("  \ttxt;log  ");
            // Each click flips a box from its default: match case and subfolders start on and end
            // off, while the other three start off and end on. A new dialog per case keeps these
            // starting states the same.
            for (const char* box : {"cb_matchcase", "cb_regex", "cb_matchall", "cb_searchsubdirs", "cb_hidden"})
                Click(w, box);
            Click(w, "rb_singlefiles");
            Click(w, "rb_never");
            c.close(w);
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(d.FilterNameStr, "  report") << c.name << ": the name text as typed";
        EXPECT_EQ(d.FilterExtensionCurrent, "txt;log") << c.name << ": the extension text trimmed";
        EXPECT_FALSE(d.FilterNameMatchCase) << c.name;
        EXPECT_TRUE(d.FilterNameIsRegEx) << c.name;
        EXPECT_TRUE(d.FilterNameMatchAll) << c.name;
        EXPECT_FALSE(d.SearchSubDirs) << c.name;
        EXPECT_TRUE(d.AddHiddenFiles) << c.name;
        EXPECT_TRUE(d.AddOnlyTextFiles) << c.name;
        EXPECT_FALSE(d.AddOnlyBinaryFiles) << c.name;
        EXPECT_TRUE(d.ApplyFilterForSingleFiles) << c.name;
        EXPECT_EQ(d.UpdateFileListAfterFilterChange, anaOptNever) << c.name;
    }
}

TEST(FileFilterOptionsDialog, RadioChoices) {
    for (bool single : {false, true}) {
        for (TAlwaysNeverAskOption update : {anaOptAlways, anaOptNever, anaOptAsk}) {
            TFileFilterOptionsDialog d;
            d.ApplyFilterForSingleFiles = single;
            d.UpdateFileListAfterFilterChange = update;
            RunDialog(d, [&](QWidget* w) {
                auto* folderOnly = Child<QRadioButton>(w, "rb_folderonly");
                auto* singleFiles = Child<QRadioButton>(w, "rb_singlefiles");
                // For two booleans, "not equal" means that one is set and the other is not.
                EXPECT_NE(folderOnly->isChecked(), singleFiles->isChecked()) << "exactly one of the pair";
                EXPECT_EQ(singleFiles->isChecked(), single);
                EXPECT_EQ(Child<QRadioButton>(w, "rb_always")->isChecked(), update == anaOptAlways);
                EXPECT_EQ(Child<QRadioButton>(w, "rb_never")->isChecked(), update == anaOptNever);
                EXPECT_EQ(Child<QRadioButton>(w, "rb_ask")->isChecked(), update == anaOptAsk);
                // The three form a group of their own: choosing one leaves the pair alone.
                Child<QRadioButton>(w, "rb_always")->click();
                EXPECT_EQ(singleFiles->isChecked(), single);
                folderOnly->click();
                EXPECT_TRUE(Child<QRadioButton>(w, "rb_always")->isChecked());
                EXPECT_FALSE(singleFiles->isChecked());
                Click(w, "bt_cancel");
            });
            // Whatever the starting values, the clicks end on folder only and Always, and both are
            // stored although the dialog was cancelled.
            EXPECT_FALSE(d.ApplyFilterForSingleFiles);
            EXPECT_EQ(d.UpdateFileListAfterFilterChange, anaOptAlways);
        }
    }
}

// The value 7 matches none of the three radio buttons, so none starts out checked. Reading back
// replaces the field only when one of them is checked, so the 7 survives even OK.
TEST(FileFilterOptionsDialog, UnknownUpdateChoiceIsKeptWhenNoneIsChecked) {
    TFileFilterOptionsDialog d;
    d.UpdateFileListAfterFilterChange = static_cast<TAlwaysNeverAskOption>(7);
    RunDialog(d, [](QWidget* w) {
        for (const char* r : {"rb_always", "rb_never", "rb_ask"}) EXPECT_FALSE(Child<QRadioButton>(w, r)->isChecked());
        Click(w, "bt_ok");
    });
    EXPECT_EQ(int(d.UpdateFileListAfterFilterChange), 7);
}

TEST(FileFilterOptionsDialog, TheFormIsKeptBetweenCalls) {
    TFileFilterOptionsDialog d;
    d.FilterNameStr = "first";
    RunDialog(d, [](QWidget* w) {
        Child<QLineEdit>(w, "ed_name")->setText("typed");
        Click(w, "bt_cancel");
    });
    QDialog* form = d.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(d.FilterNameStr, "typed");
    // These two assignments are meant to be lost: the existing form still holds "typed" and a
    // checked subfolder box, and closing it writes those back over the fields.
    d.FilterNameStr = "set in between";
    d.SearchSubDirs = false;
    const int32_t result = RunDialog(d, [&](QWidget* w) {
        EXPECT_EQ(w, form);
        EXPECT_EQ(Child<QLineEdit>(w, "ed_name")->text(), "typed") << "the controls as the user left them";
        EXPECT_TRUE(Child<QCheckBox>(w, "cb_searchsubdirs")->isChecked());
        Click(w, "bt_ok");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d.FilterNameStr, "typed");
    EXPECT_TRUE(d.SearchSubDirs);
    EXPECT_EQ(d.Form(), form);
}

// Here Cancel lies to the right of OK, the reverse of the order checked for the left-to-right
// default. The mode is set before the first run, when the form does not exist yet.
TEST(FileFilterOptionsDialog, RightToLeftMirrorsTheButtons) {
    TFileFilterOptionsDialog d;
    d.BidiMode = Qt::RightToLeft;
    RunDialog(d, [](QWidget* w) {
        EXPECT_GT(Child(w, "bt_cancel")->x(), Child(w, "bt_ok")->x());
        Click(w, "bt_ok");
    });
}

}  // namespace
