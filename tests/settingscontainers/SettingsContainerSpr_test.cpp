// The settings container in the UI language and the behaviour of its action-list items.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include <filesystem>

#include "../common/WhenModal.h"
#include "ActionListDemoModel.h"
#include "SettingsContainerSprTestHelpers.h"
#include "SettingsContainerTestFiles.h"
#include "settingscontainers/SettingsContainerActionListDialogsSpr.h"
#include "settingscontainers/SettingsContainerDialogsSpr.h"
#include "settingscontainers/SettingsContainerSpr.h"
#include "base/ZelDocINI.h"
#include "controls/AdvancedMemo.h"
#include "controls/CheckBoxML.h"
#include "controls/IDComboBox.h"
#include "controls/PaddingButton.h"
#include "controls/VirtualListView.h"
#include "lang/SprResGlobal.h"

namespace fs = std::filesystem;
using sctest::ReadAll;
using sctest::TempDir;
using sctest::WriteAll;

namespace {

using sctest::Answer;
using sctest::StringTableGuard;

// Runs the container against the shared string table and against action lists on disk. The first
// half writes entries into SprResStrings, calls SetLanguage and reads the texts back from the
// controls; the second half switches lists with DoActionListChosen and checks the list's wrapper,
// the files and the clipboard. AssignItemCallbacks has to run before a control is read. The string
// table and the action-list root lie outside the container, so the fixtures reset both when a test
// ends.
std::string ColumnCaption(const TVirtualListView& v, int32_t col) { return v.HeaderColumns()[col].Caption; }

class LanguageLayer : public ::testing::Test {
 protected:
  // The table is loaded first and then sized to 1000 entries, because writing entries 900 and 902
  // by index needs them to exist. Entry 901 gets no text here, so the caption test builds its
  // expectation from whatever it holds.
  void SetUp() override {
    LoadLanguageStrings(0);
    tab = c.AddTab("Tab", 10, "s");
    check = c.AddItem(tab, 13, "check", "Check");
    c.Items[check].CaptionTextNumber = 900;
    edit = c.AddItem(tab, 7, "edit", "Edit");
    c.Items[edit].CaptionTextNumber = 901;
    c.Items[edit].DefaultTextNumber = 40;
    // Both buttons take caption entry 902 and differ in OptionNumber alone: 1 here, untouched for
    // button0. That isolates the trailing dots, "Go..." against "Go".
    button1 = c.AddItem(tab, 10, "", "B1");
    c.Items[button1].CaptionTextNumber = 902;
    c.Items[button1].OptionNumber = 1;
    label = c.AddItem(tab, 1, "", "L");
    button0 = c.AddItem(tab, 10, "", "B0");
    c.Items[button0].CaptionTextNumber = 902;
    SprResStrings.resize(1000);
    SprResStrings[900] = "Cut & paste";
    SprResStrings[902] = "Go";
  }
  // Declared before the container, so it copies the table before SetUp loads a language and
  // restores it after the container is destroyed; members go in reverse order.
  StringTableGuard guard;
  TSettingsContainerSpr c;
  int32_t tab = 0, check = 0, edit = 0, button1 = 0, button0 = 0, label = 0;
};

// The table is emptied after the controls have got their literal captions. SetLanguage(3) then
// changes the language number and leaves the captions alone, instead of blanking them with texts
// it cannot find.
TEST_F(LanguageLayer, EmptyTableOnlyStoresTheLanguage) {
  c.AssignItemCallbacks();
  SprResStrings.clear();
  c.SetLanguage(3);
  EXPECT_EQ(c.Language(), 3);
  EXPECT_EQ(static_cast<QCheckBox*>(c.Items[check].Control)->text(), "Check");
  EXPECT_EQ(c.StrCaptionOptionButtons(), "Options");
}

TEST_F(LanguageLayer, CaptionsAmpersandsColonsButtons) {
  c.AssignItemCallbacks();
  SprResStrings[27] = "Optionen";
  c.SetLanguage(0);
  // Qt reads a single ampersand in a check box text as the mark of a shortcut key. The ampersand
  // of entry 900 is therefore doubled, which makes Qt draw one plain ampersand.
  EXPECT_EQ(static_cast<QCheckBox*>(c.Items[check].Control)->text(), "Cut && paste");
  EXPECT_EQ(static_cast<QLabel*>(c.Items[edit].CaptionControl)->text(), QString::fromStdString(SprResStrings[901] + ":"));
  EXPECT_EQ(static_cast<QPushButton*>(c.Items[button1].Control)->text(), "Go...");
  EXPECT_EQ(static_cast<QPushButton*>(c.Items[button0].Control)->text(), "Go");
  // Neither numbers given: the label keeps its literal caption.
  EXPECT_EQ(static_cast<QLabel*>(c.Items[label].Control)->text(), "L");
  EXPECT_EQ(c.StrCaptionOptionButtons(), "Optionen");
  // 10 is the text number given to AddTab in SetUp; the literal "Tab" gives way to that entry.
  EXPECT_EQ(c.Tabs[tab]->Caption, SprResString(10));
}

// Entry 40 supplies the default text of the edit field. As long as the field holds that default, a
// language change replaces it (first, then second) and Changed stays false; once other text is
// entered, the next change of language leaves the field alone.
TEST_F(LanguageLayer, DefaultTextFollowsLanguageUntilTheUserTypes) {
  c.AssignItemCallbacks();
  auto* e = static_cast<QLineEdit*>(c.Items[edit].Control);
  SprResStrings[40] = "first";
  c.SetLanguage(0);
  EXPECT_EQ(e->text(), "first");
  EXPECT_FALSE(c.Items[edit].Changed);
  SprResStrings[40] = "second";
  c.SetLanguage(1);
  EXPECT_EQ(e->text(), "second");
  EXPECT_EQ(c.Items[edit].CurrentText, "second");
  // setText emits textChanged just as typing does, so the container takes "typed" as an edit and
  // the later entry "third" reaches the field only through the reset.
  e->setText("typed");
  SprResStrings[40] = "third";
  c.SetLanguage(0);
  EXPECT_EQ(e->text(), "typed");
  EXPECT_EQ(c.Items[edit].CurrentText, "typed");
  // A reset takes the default of the current table.
  c.ResetToDefaults();
  EXPECT_EQ(c.Items[edit].DefaultText, "third");
  EXPECT_EQ(c.Items[edit].CurrentText, "third");
}

TEST(LanguageLayerHooks, GetTextIsChecked) {
  StringTableGuard guard;
  LoadLanguageStrings(0);
  TSettingsContainerSpr c;
  // The hook is there right after construction, with no call of SetLanguage or
  // AssignItemCallbacks.
  ASSERT_TRUE(c.TextHook);
  EXPECT_EQ(c.TextHook(27), SprResString(27));
  // Numbers below zero or far past the end of the table give an empty text rather than an access
  // outside the vector.
  EXPECT_EQ(c.TextHook(-5), "");
  EXPECT_EQ(c.TextHook(1 << 30), "");
}

// With OptionNumber 1 the box keeps the order of the selection list (Zulu, Mike, Alpha); with 0
// and 2 it sorts by the shown captions. The keys z, m, a would sort the same way, but the list is
// compared by caption.
TEST(LanguageLayerHooks, IDComboBoxSortsByOptionNumber) {
  StringTableGuard guard;
  LoadLanguageStrings(0);
  SprResStrings.resize(1000);
  SprResStrings[910] = "Zulu";
  SprResStrings[911] = "Alpha";
  for (int32_t option : {0, 1, 2}) {
    TSettingsContainerSpr c;
    const int32_t t = c.AddTab("T", -1, "s");
    // The second entry has text number -1 and is shown by its literal "Mike"; the others get their
    // captions from entries 910 and 911.
    const int32_t list = c.AddSelectionList({{1, "z", 910, ""}, {2, "m", -1, "Mike"}, {3, "a", 911, ""}});
    const int32_t i = c.AddItem(t, 17, "k", "");
    c.Items[i].ListIndex = list;
    c.Items[i].OptionNumber = option;
    c.AssignItemCallbacks();
    c.SetLanguage(0);
    auto* box = static_cast<TIDComboBox*>(c.Items[i].Control);
    QStringList shown;
    for (int n = 0; n < box->count(); ++n) shown << box->itemText(n);
    if (option == 1)
      EXPECT_EQ(shown, QStringList({"Zulu", "Mike", "Alpha"})) << option;
    else
      EXPECT_EQ(shown, QStringList({"Alpha", "Mike", "Zulu"})) << option;
  }
}

// ---------------------------------------------------------------------------- action lists

class ActionListLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLanguageStrings(0);
    root = dir.path;
    WriteAll(root / "lists" / "x.al", "replace 1 a b\r\n");
    // This file lies beside the folder "lists" that the item is bound to, one level too high to be
    // a valid list. Several tests check that it keeps its text.
    WriteAll(root / "secret.al", "replace 1 s t\r\n");
    SetActionListRootOverride(root.string());
    demo::FillModel(model);
    c.ActionTypeModel = &model;
    tab = c.AddTab("Lists", -1, "lists", scTabTypeCheckBox, true, true);
    item = c.AddActionListItem(tab, "list", "List", "lists", "al");
    c.OnCustomTabValueChange = [this](TSettingsContainerCore*, int32_t, const std::string&, int32_t, double) {
      ++events;
    };
    c.AssignItemCallbacks();
  }
  // The root was set through a free function and would outlive the fixture, while the temporary
  // folder is removed with the members.
  void TearDown() override { SetActionListRootOverride(""); }
  TSettingsContainerActionListWrapperT& W() { return c.ActionLists[0]; }
  // Looks a button up by its Tag property, because its position in Buttons does not follow its
  // number. The result is null when no button has the tag, and callers use it unchecked.
  TPaddingButton* Button(int32_t tag) {
    for (auto* b : W().Buttons)
      if (b->property("Tag").toInt() == tag) return b;
    return nullptr;
  }

  StringTableGuard guard;
  TempDir dir;
  fs::path root;
  // The container keeps a pointer to this model, so the model is declared first and destroyed
  // after it.
  TActionListObj model;
  TSettingsContainerSpr c;
  int32_t tab = 0, item = 0, events = 0;
};

TEST_F(ActionListLayer, CaptionsScopeHeadingAndPopup) {
  // The popup is created before the language changes, so SetLanguage meets existing actions to
  // caption.
  c.EnsureActionListPopup();
  SprResStrings[751] = "Scope-751";
  c.SetLanguage(4);
  // Language 4 gives the scope column a fixed heading even though entry 751 has a text; language 2
  // takes the entry.
  EXPECT_EQ(ColumnCaption(*W().ListView, 1), "Ámbito");
  c.SetLanguage(2);
  EXPECT_EQ(ColumnCaption(*W().ListView, 1), "Scope-751");
  EXPECT_EQ(ColumnCaption(*W().ListView, 2), SprResString(747) + " 1");
  EXPECT_EQ(Button(1)->text().toStdString(), SprResString(745) + "...");
  EXPECT_EQ(Button(4)->text().toStdString(), SprResString(47));
  LoadLanguageStrings(0);
  c.SetLanguage(0);
  QStringList captions;
  // The captions are collected in menu order, not by tag, which is why the entry with tag 8 comes
  // last.
  for (QAction* a : c.ActionListPopup()->actions()) {
    const int tag = a->property("Tag").toInt();
    if (tag == 17 || tag == 8 || tag == 25) captions << a->text();
  }
  EXPECT_EQ(captions, QStringList({"Add Option -w (repeat)", "Remove Option -x (exclude)", "Show as List"}));
}

// Code 2 loads the text kept in the settings and code 3 a file of the folder. Codes 6 and 7 only
// convert between rows and memo, and the caller sets ViewMode to the target view before using
// them. Code 5 and an index that is not this item return false.
TEST_F(ActionListLayer, LoadsKeptAndFileListsAndConvertsViews) {
  W().KeptText = "replace 1 k l\r\n";
  ASSERT_TRUE(c.DoActionListChosen(item, 2, "default"));
  EXPECT_EQ(W().ListView->ItemCount(), 1);
  ASSERT_TRUE(c.DoActionListChosen(item, 3, "x.al"));
  EXPECT_EQ(W().FileName, (root / "lists" / "x.al").string());
  EXPECT_EQ(W().StorageKind, 3);
  EXPECT_EQ(events, 0) << "loading is not an edit";
  // Code 7 in the text view puts the rows' text into the memo; code 6 back into rows.
  W().ViewMode = 1;
  ASSERT_TRUE(c.DoActionListChosen(item, 7, W().ListID));
  EXPECT_NE(W().Memo->Text().find("replace"), std::string::npos);
  W().Memo->SetText("replace 1 a b\r\nreplace 1 c d\r\n");
  W().ViewMode = 0;
  ASSERT_TRUE(c.DoActionListChosen(item, 6, W().ListID));
  EXPECT_EQ(W().ListView->ItemCount(), 2);
  EXPECT_FALSE(c.DoActionListChosen(item, 5, "x.al"));
  EXPECT_FALSE(c.DoActionListChosen(item + 1, 2, "default"));
}

TEST_F(ActionListLayer, ListIDsLeadingOutOfTheFolderAreRefused) {
  // The ids cover a step upwards, an absolute path, a detour that ends outside
  // ("sub/../../secret.al" comes to "../secret.al"), and two that name no file. StorageKind is
  // checked as well, so a refused id must not leave the wrapper half switched.
  for (const std::string id : {"../secret.al", "/etc/passwd", "sub/../../secret.al", "", "."}) {
    EXPECT_FALSE(c.DoActionListChosen(item, 3, id)) << id;
    EXPECT_NE(W().StorageKind, 3) << id;
  }
  EXPECT_EQ(W().ListView->ItemCount(), 0);
  // The name "link.al" itself stays within the folder; the link has to be followed to find that
  // its target lies outside.
  fs::create_symlink(root / "secret.al", root / "lists" / "link.al");
  EXPECT_FALSE(c.DoActionListChosen(item, 3, "link.al"));
  EXPECT_TRUE(W().FileName.empty());
  EXPECT_EQ(ReadAll(root / "secret.al"), "replace 1 s t\r\n");
  // Accepted because the path comes back to x.al inside the folder: the place it leads to decides,
  // not the dots in it.
  EXPECT_TRUE(c.DoActionListChosen(item, 3, "sub/../x.al"));
}

TEST_F(ActionListLayer, SettingsFileWithAListIDOutsideTheFolderTouchesNothing) {
  // The chooser gets a matching entry so that the id from the settings can be selected and the
  // refusal has to come from the path check. PendingText and Modified are then set by hand, giving
  // the save something it could write.
  W().Chooser->AddItem("secret", "../secret.al", 3);
  TDocINI doc;
  ASSERT_TRUE(doc.LoadFromText("[lists]\nlist=../secret.al\n"));
  c.LoadFromSettings(doc, false, false);
  EXPECT_NE(W().StorageKind, 3);
  EXPECT_TRUE(W().FileName.empty());
  EXPECT_EQ(W().ListView->ItemCount(), 0);
  W().PendingText = "replace 1 x y\r\n";
  W().Modified = true;
  TDocINI out;
  c.SaveToSettings(out, false);
  EXPECT_EQ(ReadAll(root / "secret.al"), "replace 1 s t\r\n");
}

TEST_F(ActionListLayer, ModifiedListIsStoredBeforeSwitching) {
  ASSERT_TRUE(c.DoActionListChosen(item, 3, "x.al"));
  W().ListView->SetCellText(0, 2, "changed");
  // The change event is raised by hand after SetCellText; it is what sets Modified and counts one
  // edit.
  if (W().ListView->OnChange) W().ListView->OnChange(W().ListView);
  EXPECT_TRUE(W().Modified);
  EXPECT_EQ(events, 1);
  // The same list again: nothing stored.
  ASSERT_TRUE(c.DoActionListChosen(item, 3, "x.al"));
  EXPECT_EQ(ReadAll(root / "lists" / "x.al"), "replace 1 a b\r\n");
  W().ListView->SetCellText(0, 2, "changed");
  W().ListView->OnChange(W().ListView);
  // Moving to a different list writes the edited rows to x.al first and clears Modified. Choosing
  // the same list again, as above, left the file as it was.
  ASSERT_TRUE(c.DoActionListChosen(item, 2, "default"));
  EXPECT_NE(ReadAll(root / "lists" / "x.al").find("changed"), std::string::npos);
  EXPECT_FALSE(W().Modified);
}

TEST_F(ActionListLayer, CopyAndPaste) {
  auto* clip = QGuiApplication::clipboard();
  clip->setText("untouched");
  ASSERT_TRUE(c.DoActionListChosen(item, 3, "x.al"));
  W().ListView->OnCopy(W().ListView);
  EXPECT_EQ(clip->text(), "untouched") << "nothing selected";
  clip->setText("");
  W().ListView->OnPaste(W().ListView);
  EXPECT_FALSE(W().Modified);
  // Three pasted lines join the one row loaded from x.al, which makes four. The last of them must
  // also turn up in PendingText, the text waiting to be stored.
  clip->setText("replace 1 a b\nreplace 1 c d\nreplace 1 e f\n");
  W().ListView->OnPaste(W().ListView);
  EXPECT_TRUE(W().Modified);
  ASSERT_EQ(W().ListView->ItemCount(), 4);
  EXPECT_NE(W().PendingText.find("e f"), std::string::npos);
}

TEST_F(ActionListLayer, DeletingKeptListAndFiles) {
  W().KeptText = "replace 1 k l\r\n";
  ASSERT_TRUE(c.DoActionListChosen(item, 2, "default"));
  QString text;
  // Answers are queued before the click, because the click opens a modal question and returns only
  // after it is closed. Each box overwrites text, so it ends with the message that follows the
  // question.
  Answer({QString::fromStdString(SprResString(198)), ""}, &text);  // the information after the question
  Button(4)->click();
  EXPECT_EQ(W().KeptText, "");
  EXPECT_EQ(events, 1);
  EXPECT_EQ(text.toStdString(), SprResString(187));

  ASSERT_TRUE(c.DoActionListChosen(item, 3, "x.al"));
  ASSERT_GE(W().Chooser->Count(), 2);
  // Cancel keeps the file.
  Answer({QString::fromStdString(SprResString(205))});
  Button(4)->click();
  EXPECT_TRUE(fs::exists(root / "lists" / "x.al"));
  Answer({QString::fromStdString(SprResString(198)), ""}, &text);
  Button(4)->click();
  EXPECT_FALSE(fs::exists(root / "lists" / "x.al"));
  EXPECT_EQ(W().Chooser->Count(), 1);
  EXPECT_EQ(text.toStdString(), SprResString(187));
  // The file gone meanwhile: the entry goes and the not-found message shows.
  W().Chooser->AddItem("x", "x.al", 3);
  // Choosing the entry succeeds although x.al was deleted above; the absence of the file is
  // reported when deletion is confirmed.
  ASSERT_TRUE(c.DoActionListChosen(item, 3, "x.al"));
  const int32_t entries = W().Chooser->Count();
  Answer({QString::fromStdString(SprResString(198)), ""}, &text);
  Button(4)->click();
  EXPECT_EQ(W().Chooser->Count(), entries - 1);
  EXPECT_NE(text.toStdString().find(SprResString(165)), std::string::npos);
  EXPECT_TRUE(fs::exists(root / "secret.al"));
}

TEST_F(ActionListLayer, NewActionDialogsAndDestroyingTheContainer) {
  // An action added through the dialog is an edit of the list.
  ASSERT_TRUE(c.DoActionListChosen(item, 3, "x.al"));
  c.OpenNewActionDialog(item, 0);
  auto* dialog = c.NewActionDialogs().back().data();
  dialog->ConfigPanel()->SetActionType(demo::tReplace);
  dialog->ConfigPanel()->SetAction(demo::tReplace, "1", "p", "q", "");
  dialog->AddButton()->click();
  EXPECT_EQ(W().ListView->ItemCount(), 2);
  EXPECT_TRUE(W().Modified);
  EXPECT_NE(W().PendingText.find("p q"), std::string::npos);
  EXPECT_EQ(events, 1);
  // Closing the only open dialog empties the list. With two open, further down, closing the first
  // leaves a null entry in its place, so the second keeps index 1.
  dialog->close();
  EXPECT_TRUE(c.NewActionDialogs().empty());

  auto* other = new TSettingsContainerSpr;
  other->ActionTypeModel = &model;
  other->AddActionListItem(other->AddTab("T", -1, "t"), "l", "L", "lists", "al");
  other->AssignItemCallbacks();
  other->OpenNewActionDialog(0, 0);
  other->OpenNewActionDialog(0, 0);
  ASSERT_EQ(other->NewActionDialogs().size(), 2u);
  QPointer<QWidget> first = other->NewActionDialogs()[0].data();
  first->close();
  EXPECT_TRUE(other->NewActionDialogs()[0].isNull());
  ASSERT_EQ(other->NewActionDialogs().size(), 2u);
  other->DoShowMemoDialog(0, "Memo", 10, "", "text");
  QPointer<QWidget> memo = other->MemoDialogs().back().data();
  QPointer<QWidget> second = other->NewActionDialogs()[1].data();
  ASSERT_TRUE(memo && second);
  // Deleting the container must at least hide its open dialogs at once. Their destruction may wait
  // for a deferred delete, which is why such events are sent by hand before the pointer is
  // expected to be null.
  delete other;
  EXPECT_FALSE(second && second->isVisible());
  EXPECT_FALSE(memo && memo->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
}

}  // namespace
