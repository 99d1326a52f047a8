// A push button sized to its caption plus a padding on each side.
#pragma once

#include <QPushButton>

class TPaddingButton : public QPushButton {
    Q_OBJECT
public:
    explicit TPaddingButton(QWidget* Parent = nullptr);
    explicit TPaddingButton(const QString& Caption, QWidget* Parent = nullptr);

    int PaddingHorizontal() const { return FPaddingHorizontal; }
    int PaddingVertical() const { return FPaddingVertical; }
    void SetPaddingHorizontal(int Value);
    void SetPaddingVertical(int Value);
    bool AutoSize = true;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Follows the caption when autosizing, as the class library's autosize does.
    void SetCaption(const QString& Caption);

private:
    int FPaddingHorizontal = 12;
    int FPaddingVertical = 3;
};
