/*
 * Joins a number edit and a unit chooser into one value text, the number followed by the string ID
 * of the selected unit. Edits in either control reach ValueChange, which rebuilds the value and
 * then notifies, while SetValue splits a text back into the two controls. FSettingValue mutes
 * ValueChange while SetValue writes both, so no half-updated value is reported.
 */
#include "TimeShiftEdit.h"

#include <QLineEdit>

#include "IDComboBox.h"
#include "ZelBasic.h"

namespace {

// A non-empty text that the 64-bit conversion reads the same with either fallback.
bool IsWholeNumber(const std::string& s) {
    // A text that cannot be converted yields the fallback: "x" gives 0 and 1 and is refused, "0"
    // gives 0 twice and passes.
    return !s.empty() && StrToInt64Def(s, 0) == StrToInt64Def(s, 1);
}

}  // namespace

TTimeShiftEdit::TTimeShiftEdit(QWidget* Parent)
    : TEditSideComposite(Parent, new QLineEdit, new TIDComboBox), FUnitBox(static_cast<TIDComboBox*>(FSide)) {
    FUnitBox->SetAllowEditing(false);
    FUnitBox->setFocusPolicy(Qt::NoFocus);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { ValueChange(); });
    FUnitBox->OnChange = [this](QObject*) { ValueChange(); };
    FillUnits();
    // Needs the filled unit list, or there is no "h" to select.
    SetValue("0h");
    ArrangeChildren();
}

void TTimeShiftEdit::FillUnits() {
    static const char* const Units[][2] = {{"Seconds", "s"}, {"Minutes", "i"}, {"Hours", "h"}, {"Days", "d"},
                                           {"Weeks", "w"},   {"Months", "m"},  {"Years", "y"}};
    FUnitBox->BeginUpdate();
    int32_t id = 0;
    for (const auto& u : Units) FUnitBox->AddItem(u[0], u[1], id++);
    FUnitBox->EndUpdate();
}

void TTimeShiftEdit::SetUnitCaptions(const std::vector<std::string>& Forms) {
    for (int32_t k = 0; k < FUnitBox->Count() && size_t(2 * k + 1) < Forms.size(); ++k)
        FUnitBox->SetItemCaption(k, JoinWordForms(Forms[size_t(2 * k)], Forms[size_t(2 * k + 1)]));
}

bool TTimeShiftEdit::RebuildValue() {
    const std::string n = FEdit->text().toStdString();
    // Other texts leave the last valid value in place and keep OnChange silent.
    if (!IsWholeNumber(n)) return false;
    FValue = n + FUnitBox->SelectedStrId();
    return true;
}

void TTimeShiftEdit::ValueChange() {
    if (FSettingValue) return;
    if (RebuildValue() && OnChange) OnChange(this);
}

void TTimeShiftEdit::SetValue(const std::string& Text) {
    if (Text.size() < 2) return;
    FSettingValue = true;
    const std::string n = Text.substr(0, Text.size() - 1);
    if (IsWholeNumber(n)) FEdit->setText(QString::fromStdString(n));
    FUnitBox->SetSelectedStrId(Text.substr(Text.size() - 1));
    FSettingValue = false;
    RebuildValue();
}

int TTimeShiftEdit::SideWidth() const {
    const int w = width();
    // At width 150 the side takes 100, at 151 it takes 75.
    return w <= 150 ? (w / 3) * 2 : w / 2;
}
