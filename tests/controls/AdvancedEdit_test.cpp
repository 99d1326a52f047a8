/*
 * Checks the edit's digit filter by sending it key presses: typed characters that are not ASCII
 * digits are dropped, while text set in code or pasted through paste() goes in unfiltered.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <vector>

#include "AdvancedEdit.h"

namespace {

void Type(QWidget& w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&w, &e);
}

void TypeText(QWidget& w, const QString& s) {
    // Qt's key codes for Latin letters are those of the capitals, so the code is upper-cased while
    // the text keeps the character as typed.
    for (QChar c : s) Type(w, c.toUpper().unicode(), QString(c));
}

}  // namespace

TEST(AdvancedEdit, DigitsOnlyFiltersTypedCharacters) {
    TAdvancedEdit edit;
    EXPECT_EQ(edit.AllowedCharacters, acAllowAll);
    std::vector<char32_t> seen;
    edit.OnKeyPress = [&](QObject* s, char32_t& k) {
        EXPECT_EQ(s, &edit);
        seen.push_back(k);
    };
    edit.AllowedCharacters = acOnlyDigits;
    TypeText(edit, "1a2");
    EXPECT_EQ(edit.text(), "12");
    // The handler is called for the refused letter too, and gets 0 in its place.
    EXPECT_EQ(seen, (std::vector<char32_t>{U'1', 0, U'2'}));
    Type(edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit.text(), "1");
    TypeText(edit, "34");
    // From "134", Home and Delete remove the 1: Delete's character 127 is no digit, yet the key
    // still works.
    Type(edit, Qt::Key_Home, "");
    Type(edit, Qt::Key_Delete, QString(QChar(127)));
    EXPECT_EQ(edit.text(), "34");
    Type(edit, Qt::Key_Return, "\r");
    Type(edit, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);  // Ctrl+A: a control character
    // With the filter on, Ctrl+A selects nothing.
    EXPECT_EQ(edit.selectedText(), "");
    Type(edit, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "34");
    TypeText(edit, QString::fromUtf8("é٣"));  // a non-ASCII digit is no digit here
    EXPECT_EQ(edit.text(), "34");
}

TEST(AdvancedEdit, OnlyTypingIsFiltered) {
    TAdvancedEdit edit;
    edit.setText("ab");
    edit.AllowedCharacters = acOnlyDigits;
    EXPECT_EQ(edit.text(), "ab");  // switching keeps letters
    edit.setText("x1y");           // text set in code
    EXPECT_EQ(edit.text(), "x1y");
    QApplication::clipboard()->setText("pasted");
    edit.end(false);
    edit.paste();  // what the context menu's Paste does
    EXPECT_EQ(edit.text(), "x1ypasted");
    edit.AllowedCharacters = acAllowAll;
    TypeText(edit, "z");
    EXPECT_EQ(edit.text(), "x1ypastedz");
}
