// A single-line edit with an optional filter on typed characters. Only typing is filtered:
// pasted text and text set in code pass as they are.
#pragma once

#include <functional>

#include <QLineEdit>

enum TAllowedChars { acAllowAll = 0, acOnlyDigits = 1 };

class TAdvancedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAdvancedEdit(QWidget* Parent = nullptr);

    // Writing it only stores the value; the text already there stays.
    TAllowedChars AllowedCharacters = acAllowAll;

    // Sees every typed character; a discarded one arrives as the null character.
    std::function<void(QObject* Sender, char32_t& Key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* E) override;
};
