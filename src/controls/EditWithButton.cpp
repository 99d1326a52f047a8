/*
 * Places an edit and a side control next to each other and forwards focus to the edit. The base
 * class computes the geometry anew on each resize, direction change or flip. The button variant
 * adds a copy of the text in FValue, which EditChange refreshes before it calls OnChange, so a
 * handler reads the new value.
 */
#include "EditWithButton.h"

#include <algorithm>

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

TEditSideComposite::TEditSideComposite(QWidget* Parent, QLineEdit* AEdit, QWidget* ASide)
    : QWidget(Parent), FEdit(AEdit), FSide(ASide) {
    // Reparenting hands both widgets to the composite, which deletes them with itself.
    FEdit->setParent(this);
    FSide->setParent(this);
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FEdit);
    resize(100, sizeHint().height());
}

void TEditSideComposite::SetBiDiModeReverseFlip(bool Value) {
    if (Value == FBiDiModeReverseFlip) return;
    FBiDiModeReverseFlip = Value;
    ArrangeChildren();
}

void TEditSideComposite::SetAutoSize(bool Value) {
    FAutoSize = Value;
    if (FAutoSize) resize(width(), sizeHint().height());
}

bool TEditSideComposite::Focused() const { return FEdit->hasFocus(); }
void TEditSideComposite::SetFocus() { FEdit->setFocus(); }

QSize TEditSideComposite::sizeHint() const {
    return {0, std::max(FEdit->sizeHint().height(), FSide->sizeHint().height())};
}

int TEditSideComposite::SideWidth() const { return FSide->sizeHint().width(); }

// With a width of 100 and a side width of 20, the edit gets 77 pixels and the side control starts
// at 80. When space runs short the edit shrinks to 0 first, then the side control is cut to the
// full width.
void TEditSideComposite::ArrangeChildren() {
    const int w = width(), h = height();
    const int side = std::clamp(SideWidth(), 0, w);
    const int edit = std::max(0, w - side - SideSpacing);
    // Children are placed in absolute coordinates: Qt must not mirror them again.
    if (SideOnLeft()) {
        FSide->setGeometry(0, 0, side, h);
        FEdit->setGeometry(w - edit, 0, edit, h);
    } else {
        FEdit->setGeometry(0, 0, edit, h);
        FSide->setGeometry(w - side, 0, side, h);
    }
}

void TEditSideComposite::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    ArrangeChildren();
}

void TEditSideComposite::changeEvent(QEvent* E) {
    QWidget::changeEvent(E);
    if (E->type() == QEvent::LayoutDirectionChange) ArrangeChildren();
}

TEditWithButton::TEditWithButton(QWidget* Parent)
    : TEditSideComposite(Parent, new QLineEdit, new QToolButton), FButton(static_cast<QToolButton*>(FSide)) {
    FButton->setText(QStringLiteral("..."));
    FButton->setFocusPolicy(Qt::NoFocus);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
    // The button's preferred width depends on its text, so the children are arranged again after
    // the text is set.
    ArrangeChildren();
}

void TEditWithButton::SetValue(const std::string& Text) {
    // Stops a handler that writes the same Value back from starting another round of changes.
    if (Text == FValue) return;
    FValue = Text;
    const QString t = QString::fromStdString(Text);
    // setText emits textChanged, so a value set from code also reaches EditChange and OnChange.
    FEdit->setText(t);
    FEdit->setToolTip(t);
}

void TEditWithButton::EditChange() {
    FValue = FEdit->text().toStdString();
    FEdit->setToolTip(FEdit->text());
    if (OnChange) OnChange(this);
}

void TEditWithButton::ButtonClick() {
    if (OnButtonClick) OnButtonClick(this);
}
