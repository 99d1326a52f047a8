/*
 * Wraps an editable combo box in UTF-8 strings and reports text changes through one callback,
 * while changes to the item list keep the visible text and stay silent.
 */
#include "AdvancedComboBox.h"

#include <QLineEdit>

TAdvancedComboBox::TAdvancedComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(true);
    // Without this, pressing Enter would add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString&) {
        if (OnChange) OnChange(this);
    });
}

std::string TAdvancedComboBox::Text() const { return currentText().toStdString(); }

void TAdvancedComboBox::SetText(const std::string& Value) {
    const QString q = QString::fromStdString(Value);
    const int i = findText(q, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Selecting the match first keeps the current index in step with the text; without a match
    // only the text changes.
    if (i >= 0) setCurrentIndex(i);
    setEditText(q);
}

void TAdvancedComboBox::AddItem(const std::string& Text) {
    // Adding items must not replace the text the user sees.
    const QString keep = currentText();
    const QSignalBlocker block(this);
    addItem(QString::fromStdString(Text));
    setEditText(keep);
}

void TAdvancedComboBox::ClearItems() {
    const QString keep = currentText();
    // Clearing also empties the edit, so its text is read beforehand and put back with signals
    // blocked.
    const QSignalBlocker block(this);
    clear();
    setEditText(keep);
}

std::string TAdvancedComboBox::ItemText(int32_t Index) const {
    return Index >= 0 && Index < count() ? itemText(Index).toStdString() : std::string();
}
