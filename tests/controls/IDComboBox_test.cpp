/*
 * Tests two combo boxes whose items carry a string ID and an integer ID: one is driven directly as
 * a QComboBox, the other pairs a list with a line edit for custom items. The tests drive the
 * controls by calls from code, a sent key event or the helpers Pick and TypeInto, then compare the
 * selection, the lines and the callbacks seen. The fixtures attach their callbacks after adding
 * their items, so adding can't show up in the log or the count. Where the tests watch callbacks, a
 * selection made by code is expected to stay silent, while user picks, typing and deletions
 * report.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "ComboBoxTestHelpers.h"
#include "IDComboBox.h"
#include "IDComboBoxWithEdit.h"

namespace {

// An ID combo box with three items a (1), b (2), c (3) and a log of its events in order.
struct ThreeItems {
    TIDComboBox cb;
    std::vector<std::string> events;
    ThreeItems() {
        cb.AddItem("Alpha", "a", 1);
        cb.AddItem("Beta", "b", 2);
        cb.AddItem("Gamma", "c", 3);
        // Both callbacks capture this, so a copied or moved fixture would still write to the old
        // object's log. The tests therefore use it in place, as a local.
        cb.OnSelectionChange = [this](TIDComboBox*, const std::string& s, int32_t i) {
            events.push_back("select " + s + " " + std::to_string(i));
        };
        // Both callbacks write to one log, so comparing it checks their order too: "select b 2"
        // comes before "change".
        cb.OnChange = [this](QObject*) { events.push_back("change"); };
    }
};

}  // namespace

TEST(IDComboBox, NewControlAndAddingSelectNothing) {
    TIDComboBox cb;
    EXPECT_TRUE(cb.AllowEditing());
    EXPECT_EQ(cb.DropDownCount(), 16);
    // An empty control returns -1 here. Once items exist, the same call returns the first item's
    // integer ID, 10, and not its index 0.
    EXPECT_EQ(cb.SelectFirstItem(), -1);
    EXPECT_EQ(cb.SelectedIntId(), -1);
    EXPECT_EQ(cb.AddItem("One", "one", 10), 0);
    // An item added by text number keeps 626 as its number while its line and caption stay empty.
    // An item added with a caption has -1 as its number instead.
    EXPECT_EQ(cb.AddItemTextNumber(626, "two", 20), 1);
    EXPECT_EQ(cb.currentIndex(), -1);
    EXPECT_EQ(cb.SelectedIntId(), -1);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"One", ""}));
    EXPECT_EQ(cb.GetItemTextNumber(0), -1);
    EXPECT_EQ(cb.GetItemTextNumber(1), 626);
    EXPECT_EQ(cb.GetItemCaption(0), "One");
    EXPECT_EQ(cb.GetItemCaption(1), "");
    // With two items, -1 is just before the first index and 2 just past the last. Both give the
    // "none" values and are not clamped to a neighbour.
    for (int32_t bad : {-1, 2}) {
        EXPECT_EQ(cb.GetItemTextNumber(bad), -1);
        EXPECT_EQ(cb.GetItemCaption(bad), "");
        EXPECT_EQ(cb.GetItemIntId(bad), -1);
    }
    EXPECT_EQ(cb.SelectFirstItem(), 10);
    EXPECT_EQ(cb.currentIndex(), 0);
    EXPECT_EQ(cb.SelectedStrId(), "one");
    cb.SetAllowEditing(false);
    EXPECT_FALSE(cb.isEditable());
}

TEST(IDComboBox, SelectingByIdFollowsTheRules) {
    TIDComboBox cb;
    cb.AddItem("x", "abc", 5);
    cb.AddItem("y", "second", 5);
    cb.AddItem("z", "third", 7);
    cb.SetSelectedIntId(5);  // two items share it: the first wins
    EXPECT_EQ(cb.currentIndex(), 0);
    EXPECT_EQ(cb.SelectedStrId(), "abc");
    cb.SetSelectedStrId("Abc");  // string IDs are case-sensitive
    EXPECT_EQ(cb.currentIndex(), 0);
    EXPECT_EQ(cb.SelectedStrId(), "abc");
    cb.SetSelectedStrId("third");
    EXPECT_EQ(cb.currentIndex(), 2);
    EXPECT_EQ(cb.SelectedIntId(), 7);
    // An ID that no item has leaves the selection at index 2 instead of clearing it.
    cb.SetSelectedIntId(99);  // unknown
    EXPECT_EQ(cb.currentIndex(), 2);
    EXPECT_EQ(cb.SelectedIntId(), 7);
    cb.Clear();
    EXPECT_EQ(cb.count(), 0);
    // count() is QComboBox's number of lines, Count() the control's own number of items. Checking
    // both shows that they stay in step.
    EXPECT_EQ(cb.Count(), 0);
    EXPECT_EQ(cb.SelectedIntId(), -1);
    EXPECT_EQ(cb.SelectedStrId(), "");
}

TEST(IDComboBox, DeletingSelectsTheItemInItsPlaceAndReportsIt) {
    struct Case {
        // Selected is an integer ID, 1 to 3, but Deleted is an index, 0 to 2. So {1, 0} deletes
        // the selected item itself, and {3, 1} deletes the one before it.
        int32_t Selected, Deleted;
        int ExpectedLine;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {1, 2, 1, {"select b 2", "change"}},  // the last of three, while the first is selected
        {1, 0, 0, {"select b 2", "change"}},  // the selected first one
        {3, 1, 1, {"select c 3", "change"}},  // one in the middle
    };
    for (const Case& c : cases) {
        ThreeItems f;
        f.cb.SetSelectedIntId(c.Selected);
        // Selecting by code must have logged nothing, or the comparison below would count events
        // that the deletion didn't cause.
        ASSERT_TRUE(f.events.empty());
        EXPECT_TRUE(f.cb.DeleteItem(c.Deleted));
        EXPECT_EQ(f.cb.Count(), 2);
        EXPECT_EQ(f.cb.count(), 2);
        EXPECT_EQ(f.cb.currentIndex(), c.ExpectedLine) << c.Deleted;
        EXPECT_EQ(f.events, c.Expected) << c.Deleted;
    }
    ThreeItems f;
    EXPECT_FALSE(f.cb.DeleteItem(-1));
    EXPECT_FALSE(f.cb.DeleteItem(3));
    EXPECT_TRUE(f.events.empty());
    // With the only item gone there is nothing to select in its place, yet the deletion still
    // succeeds.
    TIDComboBox single;
    single.AddItem("only", "o", 1);
    EXPECT_TRUE(single.DeleteItem(0));
    EXPECT_EQ(single.Count(), 0);
}

TEST(IDComboBox, DeleteItemByIdNeedsBothIds) {
    ThreeItems f;
    f.cb.AddItem("Beta again", "b", 2);
    // "b" exists, but with 2 and not 3; "B" fails because the case differs. Neither call removes
    // or reports anything.
    EXPECT_FALSE(f.cb.DeleteItemByID("b", 3));
    EXPECT_FALSE(f.cb.DeleteItemByID("B", 2));
    EXPECT_EQ(f.cb.Count(), 4);
    EXPECT_TRUE(f.events.empty());
    // One call removes both items that have these IDs, "Beta" and "Beta again", so four items
    // become two.
    EXPECT_TRUE(f.cb.DeleteItemByID("b", 2));
    EXPECT_EQ(Lines(f.cb), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST(IDComboBox, SortsByUpperCaseFoldedTextWithItsOwnQuicksort) {
    struct Case {
        std::vector<std::string> In, Out;
    };
    // In upper case "A" is 65 and "_" is 95, so "_a" goes last; lower case would put it before "a"
    // (97). "Äpfel" folds to "APFEL", which precedes "APPLE" because F comes before P. The third
    // case fixes the order of equal keys, so a stable sort would fail it.
    const Case cases[] = {
        {{"b", "_a", "A"}, {"A", "b", "_a"}},          // "_" comes after the capitals
        {{"f", "é", "d"}, {"d", "é", "f"}},            // "é" sorts as "E"
        {{"é", "e"}, {"e", "é"}},                      // equal keys: the quicksort swaps them
        {{"Zebra", "apple", "Mango", "kiwi", "Äpfel"}, {"Äpfel", "apple", "kiwi", "Mango", "Zebra"}},
    };
    for (const Case& c : cases) {
        TIDComboBox cb;
        TIDComboBoxWithEdit we;
        for (size_t i = 0; i < c.In.size(); ++i) {
            // The integer ID is the item's index in In, so after sorting it leads back to the text
            // the item was added with.
            cb.AddItem(c.In[i], "s" + std::to_string(i), int32_t(i));
            we.AddItem(c.In[i], "s" + std::to_string(i), int32_t(i), false);
        }
        cb.SetSelectedIntId(0);
        we.SetSelectedIntId(0);
        cb.SetSorted(true);
        we.SetSorted(true);
        EXPECT_EQ(Lines(cb), c.Out);
        EXPECT_EQ(Lines(*we.Combo()), c.Out);
        // The IDs travel with their lines, and the selection stays on its item.
        for (int i = 0; i < cb.Count(); ++i) {
            EXPECT_EQ(c.In[size_t(cb.GetItemIntId(i))], c.Out[size_t(i)]);
            EXPECT_EQ(c.In[size_t(we.Item(i)->IntId)], c.Out[size_t(i)]);
        }
        EXPECT_EQ(cb.itemText(cb.currentIndex()).toStdString(), c.In[0]);
        EXPECT_EQ(we.Combo()->currentText().toStdString(), c.In[0]);
        EXPECT_TRUE(cb.Sorted());
    }
}

TEST(IDComboBox, SortingLeavesLaterItemsWhereTheyAreAdded) {
    TIDComboBox cb;
    cb.AddItem("b", "b", 2);
    cb.AddItem("a", "a", 1);
    cb.SetSorted(true);
    // "0" (48) sorts before "A" (65), so a list that sorted again on adding would put it first.
    cb.AddItem("0", "0", 0);
    EXPECT_EQ(Lines(cb), (std::vector<std::string>{"a", "b", "0"}));
}

TEST(IDComboBox, RenameKeepsTheSelectedStringId) {
    ThreeItems f;
    f.cb.SetSelectedIntId(2);
    // Renaming replaces the line and the item's string ID, but not the caption given to AddItem.
    // The selected string ID is held apart from the item and stays "b" until something is selected
    // anew.
    f.cb.RenameItem(1, "renamed");
    EXPECT_EQ(f.cb.itemText(1).toStdString(), "renamed");
    EXPECT_EQ(f.cb.currentText().toStdString(), "renamed");
    EXPECT_EQ(f.cb.GetItemCaption(1), "Beta");
    EXPECT_EQ(f.cb.SelectedStrId(), "b");
    f.cb.RenameItem(7, "nothing");
    EXPECT_EQ(Lines(f.cb), (std::vector<std::string>{"Alpha", "renamed", "Gamma"}));
    EXPECT_TRUE(f.events.empty());
    // The item's new string ID is what selecting by string ID finds now.
    f.cb.SetSelectedStrId("renamed");
    EXPECT_EQ(f.cb.SelectedIntId(), 2);
}

TEST(IDComboBox, UserPickReportsTheItem) {
    ThreeItems f;
    f.cb.SetAllowEditing(false);
    f.cb.SetSelectedIntId(1);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&f.cb, &down);
    EXPECT_EQ(f.events, (std::vector<std::string>{"select b 2", "change"}));
    EXPECT_EQ(f.cb.SelectedStrId(), "b");
}

// ------------------------------------------------------------------------------------------

namespace {

// A list with two normal items and two custom items.
struct WithEdit {
    TIDComboBoxWithEdit cb;
    int changes = 0;
    WithEdit() {
        // The last argument marks a custom item. Its string ID is a prefix, and the text of the
        // edit completes it: "customstr-" and "ab" give "customstr-ab".
        cb.AddItem("Comma", "comma", 11, false);
        cb.AddItem("Custom String:", "customstr-", 30, true);
        cb.AddItem("Custom Code Point:", "customcp-", 32, true);
        cb.AddItem("Semicolon", "semicolon", 12, false);
        cb.OnChange = [this](QObject*) { ++changes; };
    }
    // The fixture never shows the control, so isVisible() would be false throughout. isVisibleTo
    // tells whether the edit would appear if the control were shown.
    bool EditShown() const { return cb.Edit()->isVisibleTo(const_cast<TIDComboBoxWithEdit*>(&cb)); }
};

}  // namespace

TEST(IDComboBoxWithEdit, NewControl) {
    TIDComboBoxWithEdit cb;
    EXPECT_EQ(cb.SelectFirstItem(), -1);
    EXPECT_EQ(cb.SelectedIntId(), -1);
    EXPECT_EQ(cb.width(), 100);
    EXPECT_EQ(cb.ControlSpacing(), 5);
    EXPECT_EQ(cb.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(cb.Combo()->isEditable());
    EXPECT_EQ(cb.Combo()->maxVisibleItems(), 16);
    EXPECT_FALSE(cb.CaseSensitiveStrIds);
}

TEST(IDComboBoxWithEdit, CustomPrefixInBothCaseModes) {
    struct Case {
        bool CaseSensitive;
        bool Selects;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        WithEdit f;
        f.cb.CaseSensitiveStrIds = c.CaseSensitive;
        // Ignoring case, this matches the prefix "customstr-" and the rest, "AB", goes into the
        // edit. The selected ID keeps the spelling passed in, not the item's own.
        f.cb.SetSelectedStrId("CUSTOMSTR-AB");
        if (c.Selects) {
            EXPECT_EQ(f.cb.Combo()->currentIndex(), 1);
            EXPECT_EQ(f.cb.SelectedIntId(), 30);
            EXPECT_EQ(f.cb.SelectedStrId(), "CUSTOMSTR-AB");
            EXPECT_TRUE(f.EditShown());
            EXPECT_EQ(f.cb.Edit()->text().toStdString(), "AB");
        } else {
            EXPECT_EQ(f.cb.Combo()->currentIndex(), -1);
            EXPECT_EQ(f.cb.SelectedIntId(), -1);
            EXPECT_EQ(f.cb.SelectedStrId(), "");
            EXPECT_FALSE(f.EditShown());
        }
        EXPECT_EQ(f.changes, 0);
    }
}

TEST(IDComboBoxWithEdit, StringIdRule) {
    WithEdit f;
    EXPECT_EQ(f.cb.IndexOfStrId("COMMA"), 0);        // normal items: equal, any case here
    EXPECT_EQ(f.cb.IndexOfStrId("comma-x"), -1);     // a normal item is no prefix
    EXPECT_EQ(f.cb.IndexOfStrId("customcp-65"), 2);
    EXPECT_EQ(f.cb.IndexOfStrId("customcp"), -1);    // the prefix is needed whole
    // Both IDs must belong to the same item: 32 and "customcp-" meet at index 2, while 30 belongs
    // to the other custom item.
    EXPECT_EQ(f.cb.IndexOfIds(32, "customcp-1"), 2);
    EXPECT_EQ(f.cb.IndexOfIds(30, "customcp-1"), -1);
    EXPECT_EQ(f.cb.IndexOfIntId(12), 3);
    f.cb.CaseSensitiveStrIds = true;
    EXPECT_EQ(f.cb.IndexOfStrId("COMMA"), -1);
}

TEST(IDComboBoxWithEdit, TypingIntoTheEditOfACustomItem) {
    WithEdit f;
    Pick(*f.cb.Combo(), 2);
    EXPECT_EQ(f.changes, 1);
    EXPECT_TRUE(f.EditShown());
    // With an empty edit, the selected ID is the bare prefix.
    EXPECT_EQ(f.cb.SelectedStrId(), "customcp-");
    TypeInto(f.cb.Edit(), "xy");
    EXPECT_EQ(f.cb.SelectedStrId(), "customcp-xy");
    EXPECT_EQ(f.changes, 3);  // once per change of the edit
}

TEST(IDComboBoxWithEdit, CustomValueSurvivesSwitching) {
    WithEdit f;
    Pick(*f.cb.Combo(), 1);
    TypeInto(f.cb.Edit(), "ab");
    Pick(*f.cb.Combo(), 3);
    EXPECT_FALSE(f.EditShown());
    EXPECT_EQ(f.cb.SelectedStrId(), "semicolon");
    Pick(*f.cb.Combo(), 2);  // another custom item shows its own, empty value
    EXPECT_TRUE(f.EditShown());
    EXPECT_EQ(f.cb.Edit()->text().toStdString(), "");
    Pick(*f.cb.Combo(), 1);
    EXPECT_EQ(f.cb.Edit()->text().toStdString(), "ab");
    EXPECT_EQ(f.cb.SelectedStrId(), "customstr-ab");
    // Six changes: the first pick, two typed letters, and the picks of 3, 2 and 1. Putting "ab"
    // back into the edit adds none.
    EXPECT_EQ(f.changes, 6);

    // A value written in by code is shown but stored only once the user edits it.
    f.cb.SetSelectedStrId("customstr-zz");
    EXPECT_EQ(f.cb.Edit()->text().toStdString(), "zz");
    Pick(*f.cb.Combo(), 0);
    Pick(*f.cb.Combo(), 1);
    EXPECT_EQ(f.cb.Edit()->text().toStdString(), "ab");
}

TEST(IDComboBoxWithEdit, SelectingByIntIdLeavesTheEditAsItIs) {
    WithEdit f;
    Pick(*f.cb.Combo(), 1);
    TypeInto(f.cb.Edit(), "q");
    const int changes = f.changes;
    // Only the list and the selected IDs change. Item 12 is a normal one, yet the edit stays shown
    // with "q" and adds nothing to the ID; a user's pick of the same item hides the edit.
    f.cb.SetSelectedIntId(12);
    EXPECT_TRUE(f.EditShown());
    EXPECT_EQ(f.cb.Edit()->text().toStdString(), "q");
    EXPECT_EQ(f.cb.SelectedStrId(), "semicolon");
    EXPECT_EQ(f.cb.Combo()->currentIndex(), 3);
    EXPECT_EQ(f.changes, changes);
    f.cb.Clear();
    EXPECT_EQ(f.cb.Count(), 0);
    EXPECT_EQ(f.cb.SelectedIntId(), -1);
    EXPECT_TRUE(f.EditShown());  // the edit keeps its text and visibility
    EXPECT_EQ(f.cb.Edit()->text().toStdString(), "q");
}

TEST(IDComboBoxWithEdit, HeightFollowsTheEdit) {
    WithEdit f;
    const int listOnly = f.cb.height();
    f.cb.SetSelectedStrId("customstr-1");
    const int withEdit = f.cb.height();
    // The spacing counts only while the edit is shown, so it is part of the growth and not of
    // listOnly.
    EXPECT_EQ(withEdit, listOnly + f.cb.ControlSpacing() + f.cb.Edit()->sizeHint().height());
    f.cb.SetControlSpacing(20);
    // Going from 5 to 20 adds 15 at once, and the edit moves down with it.
    EXPECT_EQ(f.cb.height(), withEdit + 15);
    EXPECT_EQ(f.cb.Edit()->y(), f.cb.Combo()->height() + 20);
}
