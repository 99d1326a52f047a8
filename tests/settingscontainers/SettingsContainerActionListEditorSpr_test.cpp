// The action-list editor opened from a settings container's action-list item: saving,
// renaming, name checks, views, clipboard, and the container's bookkeeping of its windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <filesystem>

#include "ActionListDemoModel.h"
#include "SettingsContainerSprTestHelpers.h"
#include "SettingsContainerTestFiles.h"
#include "controls/AdvancedEdit.h"
#include "controls/AdvancedMemo.h"
#include "controls/IDComboBox.h"
#include "controls/PaddingButton.h"
#include "controls/VirtualListView.h"
#include "settingscontainers/SettingsContainerActionListDialogsSpr.h"
#include "settingscontainers/SettingsContainerSpr.h"

namespace fs = std::filesystem;
using sctest::Answer;
using sctest::ReadAll;
using sctest::StringTableGuard;
using sctest::TempDir;
using sctest::WriteAll;

namespace {

// Looks texts up by number in the string table, so expected messages and the button captions
// handed to Answer follow the loaded language instead of fixed words.
QString T(int32_t n) { return QString::fromStdString(SprResString(n)); }

// Gives each test a container with one action-list item over a temporary folder holding x.al and
// y.al, one action line each. Tests open editors through the wrapper's buttons, as a user would,
// then compare the files, the editor and the container's window list.
class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLanguageStrings(0);
    root = dir.path;
    WriteAll(root / "lists" / "x.al", "replace 1 a b\r\n");
    WriteAll(root / "lists" / "y.al", "replace 1 c d\r\n");
    // The root is redirected before the item is added, so the relative folder "lists" resolves to
    // the temporary directory.
    SetActionListRootOverride(root.string());
    demo::FillModel(model);
    c = new TSettingsContainerSpr;
    c->ActionTypeModel = &model;
    item = c->AddActionListItem(c->AddTab("Lists", -1, "lists"), "list", "List", "lists", "al");
    c->AssignItemCallbacks();
    c->OnCustomTabValueChange = [this](TSettingsContainerCore*, int32_t, const std::string&, int32_t, double) {
      ++valueEvents;
    };
  }
  void TearDown() override {
    // An editor with changes asks a question when its container is destroyed, and no answer is
    // prepared here, so the flag is cleared first. Slots of closed editors can be null, hence the
    // check.
    for (auto& e : c->EditorWindows())
      if (e) e->SetModified(false);
    delete c;
    // The override outlives the fixture, so it is reset to keep later tests off this test's
    // directory.
    SetActionListRootOverride("");
  }
  TSettingsContainerActionListWrapperT& W() { return c->ActionLists[0]; }
  // Returns null when no button has the tag, and callers click the result unchecked. Tag 3 opens
  // the chosen list, tag 2 starts a new one.
  TPaddingButton* Button(int32_t tag) {
    for (auto* b : W().Buttons)
      if (b->property("Tag").toInt() == tag) return b;
    return nullptr;
  }
  // Returns the newest window, which is the requested editor only if that list was not already
  // open, because reopening adds no window. The caller doesn't own the pointer, and it dangles
  // once the editor is destroyed.
  TSettingsContainerActionListEditorSpr* OpenFile(const std::string& id) {
    EXPECT_TRUE(c->DoActionListChosen(item, 3, id));
    Button(3)->click();
    return c->EditorWindows().empty() ? nullptr : c->EditorWindows().back().data();
  }
  // Sorted, so comparisons don't depend on the chooser's order. The built-in "default" entry is
  // included.
  QStringList ChooserIDs() {
    QStringList ids;
    for (int32_t i = 0; i < W().Chooser->Count(); ++i) ids << QString::fromStdString(W().Chooser->GetItemStrId(i));
    ids.sort();
    return ids;
  }

  StringTableGuard guard;
  TempDir dir;
  fs::path root;
  TActionListObj model;
  TSettingsContainerSpr* c = nullptr;
  int32_t item = 0, valueEvents = 0;
};

TEST_F(Editor, OneWindowPerListNewListsAlwaysNew) {
  auto* e = OpenFile("x.al");
  ASSERT_TRUE(e);
  Button(3)->click();
  EXPECT_EQ(c->EditorWindows().size(), 1u);
  EXPECT_EQ(e->ActionListFile(), (root / "lists" / "x.al").string());
  EXPECT_EQ(e->NameEdit()->text(), "x");
  EXPECT_EQ(e->windowTitle().toStdString(), SprResString(733) + ": x");
  EXPECT_EQ(e->ListView()->ItemCount(), 1);
  Button(2)->click();
  Button(2)->click();
  ASSERT_EQ(c->EditorWindows().size(), 3u);
  EXPECT_TRUE(c->EditorWindows()[1]->IsNewList());
  // Closing one of them leaves a null slot; closing the last empties the list.
  c->EditorWindows()[1]->close();
  // The slot stays while other editors are open, so their indexes hold: the third editor is still
  // at 2 after the second closes.
  ASSERT_EQ(c->EditorWindows().size(), 3u);
  EXPECT_TRUE(c->EditorWindows()[1].isNull());
  c->EditorWindows()[0]->close();
  c->EditorWindows()[2]->close();
  EXPECT_TRUE(c->EditorWindows().empty());
}

TEST_F(Editor, RenameSaveAsNewAndOverwrite) {
  QStringList reported;
  auto* e = OpenFile("x.al");
  ASSERT_TRUE(e);
  e->OnActionListChange = [&](QObject*, int32_t, bool changed) { reported << (changed ? "changed" : "same"); };
  e->NameEdit()->setText("z");
  // The answer is set up before Save because the question appears inside that call. This one
  // selects renaming, so x.al disappears and its content moves to z.al.
  Answer({T(585)});
  ASSERT_TRUE(e->Save());
  EXPECT_FALSE(fs::exists(root / "lists" / "x.al"));
  EXPECT_EQ(ReadAll(root / "lists" / "z.al"), "replace 1 a b\r\n");
  EXPECT_EQ(ChooserIDs(), QStringList({"default", "y.al", "z.al"}));
  EXPECT_EQ(reported, QStringList({"changed"}));
  EXPECT_EQ(W().ListID, "z.al");
  // Saved under another name as a new list: the old file stays.
  e->NameEdit()->setText("w");
  Answer({T(732)});
  ASSERT_TRUE(e->Save());
  EXPECT_TRUE(fs::exists(root / "lists" / "z.al"));
  EXPECT_TRUE(fs::exists(root / "lists" / "w.al"));
  // A name that exists: asked first; Cancel writes nothing.
  e->NameEdit()->setText("y");
  QString question;
  // The answers are used in order: 732 chooses saving as a new list, then 205 declines to
  // overwrite y.al.
  Answer({T(732), T(205)}, &question);
  EXPECT_FALSE(e->Save());
  EXPECT_EQ(ReadAll(root / "lists" / "y.al"), "replace 1 c d\r\n");
  EXPECT_NE(question.toStdString().find(SprResString(739)), std::string::npos);
}

TEST_F(Editor, NewListUnderAnExistingNameAsksBeforeOverwriting) {
  Button(2)->click();
  ASSERT_EQ(c->EditorWindows().size(), 1u);
  auto* e = c->EditorWindows()[0].data();
  EXPECT_EQ(e->NameEdit()->text().toStdString(), SprResString(731));
  e->NameEdit()->setText("y");
  // A new list has no earlier file to rename, so the overwrite question is the only one and a
  // single answer is enough.
  Answer({T(198)});
  ASSERT_TRUE(e->Save());
  EXPECT_EQ(ReadAll(root / "lists" / "y.al"), "");
  EXPECT_EQ(e->ActionListType(), 3);
}

TEST_F(Editor, NameChecksAndWriteFailureKeepTheEditorOpen) {
  Button(2)->click();
  auto* e = c->EditorWindows()[0].data();
  struct Case {
    std::string name;
    int32_t text;
  };
  for (const Case& k : {Case{"", 736}, Case{"a/b", 158}, Case{"..", 158}, Case{"a:b", 158}}) {
    e->NameEdit()->setText(QString::fromStdString(k.name));
    QString text;
    Answer({""}, &text);
    EXPECT_FALSE(e->Save()) << k.name;
    // Only the start is compared, so a message may continue after the table text.
    EXPECT_EQ(text.toStdString().substr(0, SprResString(k.text).size()), SprResString(k.text)) << k.name;
  }
  // The list folder is a file: the write fails with the folder message.
  fs::remove_all(root / "lists");
  // A plain file in place of the folder makes writing lists/n.al fail without relying on
  // permissions.
  WriteAll(root / "lists", "not a folder");
  e->NameEdit()->setText("n");
  e->SetModified(true);
  QString text;
  Answer({""}, &text);
  EXPECT_FALSE(e->Save());
  EXPECT_NE(text.toStdString().find(SprResString(177)), std::string::npos);
  EXPECT_TRUE(e->Modified());
  EXPECT_TRUE(e->isVisible());
}

TEST_F(Editor, DefaultListGoesBackToTheContainer) {
  // The default list has no file here; its text lives in the wrapper, and Save must put it back
  // there.
  W().KeptText = "replace 1 k l\r\n";
  ASSERT_TRUE(c->DoActionListChosen(item, 2, "default"));
  Button(3)->click();
  auto* e = c->EditorWindows()[0].data();
  EXPECT_EQ(e->ActionListType(), 2);
  EXPECT_TRUE(e->MenuItem(11)->isVisible());
  // Mode 1 is the text view, so Save takes its content from the memo. The container also remembers
  // this mode for later.
  e->SetDialogMode(1);
  e->Memo()->SetText("replace 1 m n\r\n");
  ASSERT_TRUE(e->Save());
  EXPECT_EQ(W().KeptText, "replace 1 m n\r\n");
  EXPECT_EQ(W().ListView->ItemCount(), 1);
  EXPECT_EQ(c->LastDialogMode(), 1);
}

TEST_F(Editor, ViewsKeepModifiedAndTurnUnknownKeywordsIntoComments) {
  auto* e = OpenFile("x.al");
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->Modified());
  e->SetDialogMode(1);
  EXPECT_FALSE(e->Modified());
  e->Memo()->SetText("replace 1 a b\r\nfrobnicate 1 2\r\n");
  EXPECT_TRUE(e->Modified());
  e->SetDialogMode(0);
  EXPECT_TRUE(e->Modified());
  ASSERT_EQ(e->ListView()->ItemCount(), 2);
  EXPECT_EQ(e->ListView()->ItemStore[1].Tag, demo::tComment);

  TActionListObj bare;
  // With this model the unknown "frobnicate" line gets no comment row, so two lines give one item
  // instead of the two above.
  demo::FillModel(bare, false);
  TSettingsContainerActionListEditorSpr plain;
  plain.Execute(0, -1, &bare, "lists", "al", 1, "", 0, 1, 0);
  plain.Memo()->SetText("replace 1 a b\r\nfrobnicate 1 2\r\n");
  plain.SetDialogMode(0);
  EXPECT_EQ(plain.ListView()->ItemCount(), 1);
  plain.SetModified(false);
}

TEST_F(Editor, CopyNothingAndPasteAfterTheHighestID) {
  auto* e = OpenFile("x.al");
  ASSERT_TRUE(e);
  auto* clip = QApplication::clipboard();
  clip->setText("untouched");
  e->Command(40);
  EXPECT_EQ(clip->text(), "untouched");
  // Raising the only ID to 7 tells highest-plus-one apart from counting rows: the three pasted
  // lines must get 8, 9 and 10, not 2, 3 and 4.
  e->ListView()->ItemStore[0].ID = 7;
  clip->setText("replace 1 a b\nreplace 1 c d\nreplace 1 e f\n");
  e->Command(41);
  ASSERT_EQ(e->ListView()->ItemCount(), 4);
  EXPECT_EQ(e->ListView()->ItemStore[1].ID, 8);
  EXPECT_EQ(e->ListView()->ItemStore[2].ID, 9);
  EXPECT_EQ(e->ListView()->ItemStore[3].ID, 10);
  EXPECT_TRUE(e->Modified());
}

TEST_F(Editor, CloseQueryAndDestroyingTheContainer) {
  auto* e = OpenFile("x.al");
  ASSERT_TRUE(e);
  e->ListView()->ItemStore[0].StrCells[2] = "q";
  // Writing straight into the item store bypasses the editor's change tracking, so the flag is set
  // by hand to bring up the question on close.
  e->SetModified(true);
  // Save Changes: saved, then closed.
  Answer({T(70)});
  e->close();
  EXPECT_NE(ReadAll(root / "lists" / "x.al").find("q"), std::string::npos);
  EXPECT_TRUE(c->EditorWindows().empty());
  // The container goes while an editor with changes is open: asked, discarded, closed.
  e = OpenFile("y.al");
  // A guarded pointer turns null when the editor is destroyed, so it can still be tested after the
  // container is gone.
  QPointer<QWidget> editor = e;
  e->SetModified(true);
  c->OpenNewActionDialog(item, 0);
  Answer({T(72)});
  delete c;
  // TearDown uses and deletes c, so it needs a live container again.
  c = new TSettingsContainerSpr;
  EXPECT_TRUE(!editor || !editor->isVisible());
  // No event loop runs here, so pending deferred deletions are carried out explicitly before
  // checking that the editor is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(editor.isNull());
  EXPECT_EQ(ReadAll(root / "lists" / "y.al"), "replace 1 c d\r\n");
}

}  // namespace
