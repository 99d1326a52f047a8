// A colour field: "#" and six hexadecimal digits on a field painted in that colour, with a
// "..." button that opens the colour dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

#include "ZelNumbers.h"

class QLineEdit;
class QToolButton;

class TColorEdit : public QWidget {
    Q_OBJECT
public:
    explicit TColorEdit(QWidget* Parent = nullptr);

    // Colours in the class library's layout: 0x00BBGGRR.
    uint32_t ColorAsTColor() const { return FColor; }
    void SetColorAsTColor(uint32_t Value);
    std::string ColorAsHexColor() const;
    void SetColorAsHexColor(const std::string& Value);
    bool ApplyEditChanges = true;
    std::function<void(QObject* Sender)> OnChange;

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }
    void ButtonClick();
    bool Focused() const;
    void SetFocus();
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void EditChange();
    QToolButton* FButton = nullptr;
    QLineEdit* FEdit = nullptr;
    uint32_t FColor = 16777215;
};

// ColorToHex, IsHexColor, HexToColorDef and ContrastColor come from the base library.
