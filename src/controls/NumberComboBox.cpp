/*
 * Lists the numbers from FValueMin in steps of FValueInterval and keeps the chosen one in FValue.
 * A pick or typed text reaches Change, which stores the number and calls OnChange. SetValue works
 * the other way, from code to the shown line, without calling OnChange. The range setters ignore a
 * bad bound or step; otherwise they rebuild the list and leave FValue as it was.
 */
#include "NumberComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "ZelBasic.h"

TNumberComboBox::TNumberComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(false);
    setMaxVisibleItems(15);
    FillItems();
    {
        QSignalBlocker block(this);
        setCurrentIndex(0);
    }
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

// The number of lines FillItems will add: 0 to 10 in steps of 3 gives 10 / 3 + 1 = 4 (0, 3, 6, 9),
// so the maximum itself need not be listed. Interval must not be 0.
int64_t TNumberComboBox::LineCount(int32_t Min, int32_t Max, int32_t Interval) {
    if (Min > Max) return 1;
    return (int64_t(Max) - Min) / Interval + 1;
}

void TNumberComboBox::FillItems() {
    QSignalBlocker block(this);
    setUpdatesEnabled(false);
    clear();
    // Counted in 64 bits, so that a maximum near the 32-bit limit still ends the listing.
    QStringList lines;
    int64_t n = FValueMin;
    do {
        lines.append(QString::number(n));
        n += FValueInterval;
    } while (n <= FValueMax);
    addItems(lines);
    // A refill selects nothing anew.
    setCurrentIndex(-1);
    setUpdatesEnabled(true);
}

// Takes only a number that has a line of its own: with 0 to 10 in steps of 3, a 5 is ignored.
void TNumberComboBox::SetValue(int32_t Value) {
    if (Value == FValue || Value < FValueMin || Value > FValueMax) return;
    const int line = findText(QString::number(Value), Qt::MatchExactly);
    if (line < 0) return;
    QSignalBlocker block(this);
    setCurrentIndex(line);
    FValue = Value;
}

void TNumberComboBox::SetValueAsString(const std::string& Text) {
    int32_t n = 0;
    if (!Text.empty() && TryStrToInt(Text, n)) SetValue(n);
}

void TNumberComboBox::SetValueMin(int32_t Value) {
    if (Value == FValueMin || Value > FValueMax || LineCount(Value, FValueMax, FValueInterval) > MaxLines) return;
    FValueMin = Value;
    FillItems();
}

void TNumberComboBox::SetValueMax(int32_t Value) {
    if (Value == FValueMax || Value < FValueMin || LineCount(FValueMin, Value, FValueInterval) > MaxLines) return;
    FValueMax = Value;
    FillItems();
}

void TNumberComboBox::SetValueInterval(int32_t Value) {
    // A step below 1 would never reach the maximum.
    if (Value == FValueInterval || Value < 1 || LineCount(FValueMin, FValueMax, Value) > MaxLines) return;
    FValueInterval = Value;
    FillItems();
}

// Needed after each switch to editing, because setEditable(true) makes a new line edit without
// this connection.
void TNumberComboBox::ConnectEdit() {
    if (!lineEdit()) return;
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Change(); });
}

void TNumberComboBox::SetAllowEditing(bool Value) {
    if (Value == FAllowEditing) return;
    FAllowEditing = Value;
    QSignalBlocker block(this);
    setEditable(Value);
    ConnectEdit();
}

// Text that is no number leaves FValue alone, but OnChange still runs.
void TNumberComboBox::Change() {
    int32_t n = 0;
    const std::string text = currentText().toStdString();
    if (!text.empty() && TryStrToInt(text, n)) FValue = n;
    if (OnChange) OnChange(this);
}
