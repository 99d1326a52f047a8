// A two-state control that shows its state as a drawn icon: an arrow of stacked lines
// (down when unchecked, up when checked), a square or a circle. A left click toggles it.
#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

enum TImageCheckBoxIconType { itArrow = 0, itSquare = 1, itCircle = 2 };

class TImageCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit TImageCheckBox(QWidget* Parent = nullptr);

    bool Checked() const { return FChecked; }
    // A real change raises OnChange, then repaints at once; the same value does nothing.
    void SetChecked(bool Value);
    int32_t IconSize() const { return FIconSize; }
    void SetIconSize(int32_t Value);
    TImageCheckBoxIconType IconType() const { return FIconType; }
    void SetIconType(TImageCheckBoxIconType Value);
    // With AutoSize on the control takes its preferred size (IconSize + 2 square).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    std::function<void(QObject* Sender)> OnChange;

    // IconSize + 2 both ways, plus the border spacing (the contents margins).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mousePressEvent(QMouseEvent* E) override;
    void paintEvent(QPaintEvent* E) override;

private:
    void RepaintNow();
    void ApplyAutoSize();

    bool FChecked = false;
    int32_t FIconSize = 11;
    TImageCheckBoxIconType FIconType = itArrow;
    bool FAutoSize = false;
};
