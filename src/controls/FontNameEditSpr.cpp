/*
 * Combines a text field with a button that opens a font dialog. Typing, SetFontName and the dialog
 * all end in EditChange, which copies the field's text to FFontName, refreshes the tooltip and
 * raises OnChange. FFontName thus mirrors the field.
 */
#include "FontNameEditSpr.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "ZelFontSelectDialog.h"

TFontNameEditSpr::TFontNameEditSpr(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::NoFocus);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(3);
    FEdit = new QLineEdit(this);
    FButton = new QToolButton(this);
    FButton->setText(QStringLiteral("..."));
    lay->addWidget(FEdit, 1);
    lay->addWidget(FButton);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
    // The children must exist by now, because sizeHint asks both of them for their height.
    resize(100, sizeHint().height());
}

QSize TFontNameEditSpr::sizeHint() const { return {100, std::max(FEdit->sizeHint().height(), FButton->sizeHint().height())}; }

void TFontNameEditSpr::SetFontName(const std::string& Value) {
    // Stops a holder that sets the same name again from within OnChange from going round in
    // circles.
    if (Value == FFontName) return;
    FFontName = Value;
    FEdit->setToolTip(QString::fromStdString(Value));
    FEdit->setText(QString::fromStdString(Value));  // runs EditChange, which raises OnChange
    // A name wider than the field shows its beginning, not its end.
    FEdit->setCursorPosition(0);
}

void TFontNameEditSpr::EditChange() {
    FFontName = FEdit->text().toStdString();
    FEdit->setToolTip(FEdit->text());
    if (OnChange) OnChange(this);
}

// InitialFont carries the name into the dialog and the chosen one back out. If the dialog is
// cancelled, the name stays as it was.
void TFontNameEditSpr::ButtonClick() {
    TFontSelectDialogSpr dlg(true);
    dlg.InitialFont = FFontName;
    dlg.BiDiMode = layoutDirection();
    if (dlg.Execute()) SetFontName(dlg.InitialFont);
}

bool TFontNameEditSpr::Focused() const { return FEdit->hasFocus(); }
void TFontNameEditSpr::SetFocus() { FEdit->setFocus(); }

void TFontNameEditSpr::changeEvent(QEvent* E) {
    // The layout direction mirrors the button to the left edge in right-to-left mode.
    if (E->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(E);
}
