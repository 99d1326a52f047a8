// A check box whose caption wraps onto several lines when the control is narrower than its
// text; its preferred height follows the number of wrapped lines. The control takes its
// width from its parent and its height from the wrapped caption.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <QCheckBox>
#include <QRadioButton>

// The multi-line behaviour shared by TCheckBoxML and TRadioButtonML over their Qt base.
template <class TBase>
class TMultiLineButton : public TBase {
public:
    explicit TMultiLineButton(QWidget* Parent) : TBase(Parent) {
        QSizePolicy p = this->sizePolicy();
        p.setHeightForWidth(true);
        this->setSizePolicy(p);
    }

    bool WordWrap() const { return FWordWrap; }
    // A change lays the control out again and repaints it.
    void SetWordWrap(bool V) {
        if (V == FWordWrap) return;
        FWordWrap = V;
        this->updateGeometry();
        this->update();
        ApplyAutoSize();
    }

    // Bounds equal to the current ones start nothing at all.
    void SetBounds(int Left, int Top, int Width, int Height) {
        if (this->geometry() == QRect(Left, Top, Width, Height)) return;
        if (FWordWrap) this->updateGeometry();
        this->setGeometry(Left, Top, Width, Height);
    }

    // The caption's lines at the control's width: the lines drawn and counted.
    std::vector<std::string> CaptionLines() const;
    // The preferred height at the current width. Line breaks in the caption become blanks
    // here, for good.
    int PreferredHeight();

    // The border spacing (the contents margins) lies around the button's own size.
    QSize sizeHint() const override {
        const QMargins m = this->contentsMargins();
        QSize s = TBase::sizeHint();
        s.setHeight(const_cast<TMultiLineButton*>(this)->PreferredHeight());
        return s + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    bool hasHeightForWidth() const override { return FWordWrap; }
    int heightForWidth(int) const override { return sizeHint().height(); }

protected:
    void resizeEvent(QResizeEvent* E) override {
        TBase::resizeEvent(E);
        if (this->width() != FLastWidth || this->height() != FLastHeight) {
            FLastWidth = this->width();
            FLastHeight = this->height();
            this->updateGeometry();
            ApplyAutoSize();
        }
    }
    void paintEvent(QPaintEvent* E) override;
    bool hitButton(const QPoint& Pos) const override {
        return FWordWrap ? this->rect().contains(Pos) : TBase::hitButton(Pos);
    }

private:
    // Without a layout over it, the control sets its own height.
    void ApplyAutoSize() {
        QWidget* p = this->parentWidget();
        if (p && p->layout()) return;
        const int h = sizeHint().height();
        if (h > 0 && h != this->height()) this->resize(this->width(), h);
    }
    int Available() const;

    bool FWordWrap = true;
    int32_t FLastWidth = 0;
    int32_t FLastHeight = 0;
};

class TCheckBoxML : public TMultiLineButton<QCheckBox> {
    Q_OBJECT
public:
    explicit TCheckBoxML(QWidget* Parent = nullptr) : TMultiLineButton<QCheckBox>(Parent) {}
};

extern template class TMultiLineButton<QCheckBox>;
extern template class TMultiLineButton<QRadioButton>;
