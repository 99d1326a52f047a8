/*
 * Passes each typed character through the digit filter, then the OnKeyPress handler, and hands the
 * event to the line edit only if the key is still nonzero.
 */
#include "AdvancedEdit.h"

#include <QKeyEvent>

TAdvancedEdit::TAdvancedEdit(QWidget* Parent) : QLineEdit(Parent) {}

void TAdvancedEdit::keyPressEvent(QKeyEvent* E) {
    const QString text = E->text();
    // Keys without a character (arrows, Home, function keys) are no typed characters.
    if (text.isEmpty()) {
        QLineEdit::keyPressEvent(E);
        return;
    }
    const std::u32string typed = text.toStdU32String();
    char32_t key = typed.empty() ? 0 : typed.front();
    // Both keys can carry a control character as text (8 or 127), which the digit filter would
    // otherwise discard.
    const bool backspaceOrDelete =
        E->key() == Qt::Key_Backspace || E->key() == Qt::Key_Delete || key == 8 || key == 127;
    if (AllowedCharacters == acOnlyDigits && !backspaceOrDelete && !(key >= U'0' && key <= U'9')) key = 0;
    if (OnKeyPress) OnKeyPress(this, key);
    if (key == 0) {
        E->accept();  // discarded
        return;
    }
    QLineEdit::keyPressEvent(E);
}
