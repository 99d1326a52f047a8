// What the combo box tests do as the user: pick a line, type into an edit.
#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

// The user picks line Index of a list.
inline void Pick(QComboBox& Combo, int Index) {
    Combo.setCurrentIndex(Index);
    emit Combo.activated(Index);
}

// The user types Text into an edit, one key press per character.
inline void TypeInto(QLineEdit* Edit, const QString& Text) {
    for (QChar c : Text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Edit, &press);
    }
}

inline std::vector<std::string> Lines(const QComboBox& Combo) {
    std::vector<std::string> out;
    for (int i = 0; i < Combo.count(); ++i) out.push_back(Combo.itemText(i).toStdString());
    return out;
}
