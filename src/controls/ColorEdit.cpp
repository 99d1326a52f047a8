/*
 * Edits a colour as hex text, with a button that opens the colour dialog. Valid typed text, the
 * dialog's choice and writes from code all end in SetColorAsTColor, which stores the colour,
 * brings the field to its normal form and tints it. Rewriting the text triggers EditChange again,
 * so ApplyEditChanges is off meanwhile; that inner call leaves the colour alone but still reports
 * to OnChange.
 */
#include "ColorEdit.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "FontListBox.h"

TColorEdit::TColorEdit(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::NoFocus);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    FEdit = new QLineEdit(this);
    FButton = new QToolButton(this);
    FButton->setText(QStringLiteral("..."));
    lay->addWidget(FEdit, 1);
    lay->addWidget(FButton);
    FEdit->installEventFilter(this);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
    resize(100, sizeHint().height());
    SetColorAsTColor(16777215);
}

QSize TColorEdit::sizeHint() const { return {100, std::max(FEdit->sizeHint().height(), FButton->sizeHint().height())}; }

void TColorEdit::SetColorAsTColor(uint32_t Value) {
    // Keeps the low 24 bits: 0xFF0000FF becomes 0x0000FF.
    FColor = Value & 0xFFFFFFu;
    // The field always shows the normal form of the colour, also after a write from code.
    const QString normal = QString::fromStdString("#" + ColorToHex(FColor));
    if (FEdit->text() != normal) {
        ApplyEditChanges = false;
        FEdit->setText(normal);
    }
    ApplyEditChanges = true;
    QPalette pal = FEdit->palette();
    pal.setColor(QPalette::Base, TColorToQColor(FColor));
    pal.setColor(QPalette::Text, TColorToQColor(ContrastColor(FColor)));
    FEdit->setPalette(pal);
}

std::string TColorEdit::ColorAsHexColor() const { return ColorToHex(FColor); }

void TColorEdit::SetColorAsHexColor(const std::string& Value) {
    size_t a = 0, b = Value.size();
    while (a < b && static_cast<unsigned char>(Value[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(Value[b - 1]) <= 32) --b;
    const std::string t = Value.substr(a, b - a);
    // Half-typed text leaves the last valid colour in place, and the field is not rewritten under
    // the user's hands.
    if (!IsHexColor(t)) return;
    SetColorAsTColor(HexToColorDef(t, FColor));
}

void TColorEdit::EditChange() {
    if (ApplyEditChanges) SetColorAsHexColor(FEdit->text().toStdString());
    if (OnChange && IsHexColor(FEdit->text().trimmed().toStdString())) OnChange(this);
}

bool TColorEdit::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == FEdit && E->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(E);
        const QString t = k->text();
        // Keys without printable text, such as Backspace and the arrows, and Ctrl shortcuts pass
        // through. Of the printable ones just the hex digits do, so a typed # is dropped; pasted
        // text is judged in EditChange.
        if (!t.isEmpty() && t[0].isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
            const QChar c = t[0];
            const bool ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
            if (!ok) return true;  // dropped
        }
    }
    return QWidget::eventFilter(Watched, E);
}

void TColorEdit::ButtonClick() {
    const QColor c = QColorDialog::getColor(TColorToQColor(FColor), this);
    // A cancelled dialog returns an invalid colour, and the old one stays.
    if (c.isValid()) SetColorAsTColor(QColorToTColor(c));
}

bool TColorEdit::Focused() const { return FEdit->hasFocus(); }
void TColorEdit::SetFocus() { FEdit->setFocus(); }

void TColorEdit::changeEvent(QEvent* E) {
    if (E->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(E);
}
