#include "ColorEdit.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "FontListBox.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ColorToHex(uint32_t Color) {
    static const char* digits = "0123456789ABCDEF";
    const uint32_t rgb[3] = {Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF};
    std::string s;
    for (uint32_t v : rgb) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

bool IsHexColor(const std::string& Text) {
    std::string t = Text;
    if (!t.empty() && t[0] == '#') t.erase(0, 1);
    if (t.size() != 6) return false;
    for (char c : t)
        if (HexDigit(c) < 0) return false;
    return true;
}

uint32_t HexToColorDef(const std::string& Text, uint32_t Default) {
    if (!IsHexColor(Text)) return Default;
    std::string t = Text[0] == '#' ? Text.substr(1) : Text;
    const uint32_t r = uint32_t(HexDigit(t[0]) * 16 + HexDigit(t[1]));
    const uint32_t g = uint32_t(HexDigit(t[2]) * 16 + HexDigit(t[3]));
    const uint32_t b = uint32_t(HexDigit(t[4]) * 16 + HexDigit(t[5]));
    return r | (g << 8) | (b << 16);
}

uint32_t ContrastColor(uint32_t Color) {
    const double r = Color & 0xFF, g = (Color >> 8) & 0xFF, b = (Color >> 16) & 0xFF;
    const double lum = 0.299 * r + 0.587 * g + 0.114 * b;
    return lum < 128 ? 0xFFFFFFu : 0u;
}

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
    if (c.isValid()) SetColorAsTColor(QColorToTColor(c));
}

bool TColorEdit::Focused() const { return FEdit->hasFocus(); }
void TColorEdit::SetFocus() { FEdit->setFocus(); }

void TColorEdit::changeEvent(QEvent* E) {
    if (E->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(E);
}
