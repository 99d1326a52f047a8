/*
 * Keeps a date-time value and a masked text in step through one pattern. The pattern is built from
 * a date and a time format, and both the input mask and the shown text are derived from it. Typed
 * text comes back through Change and ParseText into FDateTime, while FWritingText stops the
 * control's own writes from being parsed. Leaving the field or pressing Enter ends an edit, and
 * the value is then compared with FEditStartValue to decide whether a change is reported.
 */
#include "DateTimeEdit.h"

#include <QDateTime>
#include <QKeyEvent>

#include "ZelLocaleFormats.h"

TDateTime CurrentDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    TDateTime date = 0, time = 0;
    TryEncodeDate(d.year(), d.month(), d.day(), date);
    TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), time);
    // For a negative date the time of day counts away from zero, so day -2 with time 0.25 is
    // -2.25, not -1.75.
    return date >= 0 ? date + time : date - time;
}

TDateTimeEdit::TDateTimeEdit(QWidget* Parent) : QLineEdit(Parent) {
    setInputMask(QtInputMask("99.99.9999 99:99:99"));
    // Both formats must be set before SetFormat, which builds the pattern from them.
    FShortDate = LocaleShortDateFormat(locale());
    FLongTime = LocaleLongTimeFormat(locale());
    SetFormat(defDefault);
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
    FDateTime = CurrentDateTime() + 1;  // differs, so the text is written below
    SetDateTime(CurrentDateTime());
}

// "D/M/YY" and "H:NN:SS" become "dd/mm/yyyy hh:nn:ss": letters go to lower case first, then short
// tokens are widened so that each has a fixed number of digits.
std::string TDateTimeEdit::BuildPattern(const std::string& ShortDate, const std::string& LongTime) {
    std::string p = ShortDate + " " + LongTime;
    for (const char c : {'M', 'D', 'Y', 'H', 'N', 'S'}) p = ReplaceAll(p, std::string(1, c), std::string(1, char(c + 32)));
    auto widen = [&p](const char* whole, const char* part) {
        if (p.find(whole) == std::string::npos) p = ReplaceAll(p, part, whole);
    };
    widen("dd", "d");
    widen("mm", "m");
    // "yy" has to be tried before "y"; the other way round, each y of "yy" would grow to four.
    widen("yyyy", "yy");
    widen("yyyy", "y");
    widen("hh", "h");
    widen("nn", "n");
    widen("ss", "s");
    return p;
}

std::string TDateTimeEdit::BuildMaskText(const std::string& Pattern) {
    // Quoted text of the pattern is a literal (without its quotes), as the date formatter
    // and parser read it.
    std::string m;
    // Holds the quote character that opened the literal, so the other kind of quote inside it is
    // ordinary text.
    char quote = 0;
    for (char c : Pattern) {
        if (quote) {
            if (c == quote) quote = 0;
            else m += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') c = '9';
        m += c;
    }
    return m;
}

// "99.99" becomes "00\.00;_". The backslash matters because many letters and signs have a meaning
// of their own in a Qt mask.
QString TDateTimeEdit::QtInputMask(const std::string& MaskText) {
    QString mask;
    for (const QChar c : QString::fromStdString(MaskText)) {
        if (c == u'9') {
            mask += u'0';  // a digit that may stay blank
        } else {
            if (!c.isSpace()) mask += u'\\';  // everything else is a literal
            mask += c;
        }
    }
    return mask + QStringLiteral(";_");
}

// An unchanged Value is not skipped, since SetSystemFormats passes the current format to force a
// rebuild.
void TDateTimeEdit::SetFormat(TDateTimeEditFormat Value) {
    FFormat = Value;
    if (FFormat != defDefault) return;
    FPattern = BuildPattern(FShortDate, FLongTime);
    const bool writing = FWritingText;
    // Changing the mask or the text can emit textChanged; with the flag set, FDateTime is not read
    // back from a half-updated field.
    FWritingText = true;
    setInputMask(QtInputMask(BuildMaskText(FPattern)));
    setText(QString::fromStdString(FormatDateTimeByPattern(FPattern, FDateTime)));
    FWritingText = writing;
    setToolTip(QString::fromStdString(FPattern));
}

void TDateTimeEdit::SetSystemFormats(const std::string& ShortDate, const std::string& LongTime) {
    FShortDate = ShortDate;
    FLongTime = LongTime;
    SetFormat(FFormat);
}

void TDateTimeEdit::SetDateTime(TDateTime Value) {
    if (Value == FDateTime) return;
    FDateTime = Value;
    // The new value becomes the base for EditingDone, so setting it from code does not count as a
    // user's edit.
    FEditStartValue = Value;
    // The text shows whole seconds; writing it must not round DateTime.
    FWritingText = true;
    setText(QString::fromStdString(FormatDateTimeByPattern(FPattern, Value)));
    FWritingText = false;
}

std::string TDateTimeEdit::DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator() const {
    return DateTimeToStamp(FDateTime);
}

void TDateTimeEdit::SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(const std::string& Stamp) {
    SetDateTime(StampToDateTime(Stamp, FDateTime));
}

bool TDateTimeEdit::ParseText() {
    const TDateTime old = FDateTime;
    if (FFormat == defDefault) {
        // A blank position left in the mask makes the text incomplete: it keeps the value.
        const QString shown = displayText();
        // displayText still shows the blanks as "_", whereas text() leaves them out and would hide
        // an unfinished entry.
        if (!shown.contains(u'_')) FDateTime = ParseDateByPattern(shown.toStdString(), FPattern, FDateTime);
        setToolTip(QString::fromStdString(FPattern + " " + FloatToStrGeneral(FDateTime)));
    }
    return FDateTime != old;
}

void TDateTimeEdit::Change() {
    if (!FWritingText) ParseText();
    // Runs for text written by code as well as for typed text; only the parsing is held back.
    if (OnChange) OnChange(this);
}

void TDateTimeEdit::EditingDone() {
    ParseText();
    // OnDateTimeChange runs before the start value moves on and before OnEditingDone.
    // OnEditingDone is called even when the value stayed the same.
    if (FDateTime != FEditStartValue) DoDateTimeChange();
    FEditStartValue = FDateTime;
    if (OnEditingDone) OnEditingDone(this);
}

void TDateTimeEdit::DoDateTimeChange() {
    if (OnDateTimeChange) OnDateTimeChange(this, FDateTime);
}

void TDateTimeEdit::focusInEvent(QFocusEvent* E) {
    FEditStartValue = FDateTime;
    QLineEdit::focusInEvent(E);
}

void TDateTimeEdit::focusOutEvent(QFocusEvent* E) {
    QLineEdit::focusOutEvent(E);
    EditingDone();
}

void TDateTimeEdit::keyPressEvent(QKeyEvent* E) {
    QLineEdit::keyPressEvent(E);
    if (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) EditingDone();
}
