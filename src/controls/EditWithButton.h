// An edit box with a side control: TEditWithButton puts a "..." button beside the edit; the
// owner reacts to the button and writes the result into Value.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLineEdit;
class QToolButton;

// The shared layout of the edit composites: the side control sits at the right edge with 3
// pixels between it and the edit, or at the left edge (3 pixels on its right) in right-to-left
// mode; BiDiModeReverseFlip inverts that choice. The composite takes no focus itself: focusing
// it focuses the edit, and it counts as focused while the edit is.
class TEditSideComposite : public QWidget {
    Q_OBJECT
public:
    static constexpr int SideSpacing = 3;

    bool BiDiModeReverseFlip() const { return FBiDiModeReverseFlip; }
    void SetBiDiModeReverseFlip(bool Value);
    bool RightToLeft() const { return layoutDirection() == Qt::RightToLeft; }
    void SetRightToLeft(bool Value) { setLayoutDirection(Value ? Qt::RightToLeft : Qt::LeftToRight); }
    // True when the side control stands on the left edge.
    bool SideOnLeft() const { return RightToLeft() != FBiDiModeReverseFlip; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Focused() const;
    void SetFocus();

    // Automatic sizing changes only the height: the preferred width is 0.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    TEditSideComposite(QWidget* Parent, QLineEdit* AEdit, QWidget* ASide);
    void resizeEvent(QResizeEvent* E) override;
    void changeEvent(QEvent* E) override;
    // Width of the side control at the current control width.
    virtual int SideWidth() const;
    void ArrangeChildren();

    QLineEdit* FEdit;
    QWidget* FSide;

private:
    bool FBiDiModeReverseFlip = false;
    bool FAutoSize = true;
};

class TEditWithButton : public TEditSideComposite {
    Q_OBJECT
public:
    explicit TEditWithButton(QWidget* Parent = nullptr);

    QToolButton* Button() const { return FButton; }
    QLineEdit* Edit() const { return FEdit; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Text);

    std::function<void(QObject* Sender)> OnChange;
    std::function<void(QObject* Sender)> OnButtonClick;

    void EditChange();
    void ButtonClick();

private:
    QToolButton* FButton;
    std::string FValue;
};
