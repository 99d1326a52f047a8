/*
 * Takes one combo box through free text, added items, a choice by index and clearing; each step
 * starts from the state the last one left, so their order matters.
 */
#include <gtest/gtest.h>

#include "AdvancedComboBox.h"

TEST(AdvancedComboBox, TextItemsDropDownCountAndChangeEvent) {
    TAdvancedComboBox box;
    int changes = 0;
    box.OnChange = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &box);
        ++changes;
    };
    box.SetText("free text");
    EXPECT_EQ(box.Text(), "free text");
    EXPECT_EQ(changes, 1);
    box.AddItem("One");
    box.AddItem("Two");
    EXPECT_EQ(box.ItemCount(), 2);
    EXPECT_EQ(box.ItemText(1), "Two");
    EXPECT_EQ(box.ItemText(2), "");
    EXPECT_EQ(box.Text(), "free text");  // adding items keeps the text
    EXPECT_EQ(changes, 1);
    box.setCurrentIndex(1);
    EXPECT_EQ(box.Text(), "Two");
    EXPECT_EQ(changes, 2);
    // Text that equals an item's also makes that item current: "One" is item 0.
    box.SetText("One");
    EXPECT_EQ(box.currentIndex(), 0);
    box.ClearItems();
    EXPECT_EQ(box.ItemCount(), 0);
    EXPECT_EQ(box.Text(), "One");
    box.SetDropDownCount(15);
    EXPECT_EQ(box.DropDownCount(), 15);
}
