// A masked edit for one date and time. The order of day, month, year, hours, minutes and
// seconds follows the locale's short date and long time formats (always 24-hour time); the
// value is a TDateTime and also offered as a fourteen-digit stamp.
#pragma once

#include <functional>
#include <string>

#include <QLineEdit>

#include "ZelBasic.h"

enum TDateTimeEditFormat { defDefault };

class TDateTimeEdit;
using TDateTimeEditChangeNotification = std::function<void(QObject* Sender, TDateTime ADateTime)>;

class TDateTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateTimeEdit(QWidget* Parent = nullptr);

    TDateTimeEditFormat Format() const { return FFormat; }
    void SetFormat(TDateTimeEditFormat Value);
    // The date and time formats the pattern is built from (tokens d, m, y, h, n, s); the
    // locale's by default. Setting them rebuilds the pattern and the mask.
    void SetSystemFormats(const std::string& ShortDate, const std::string& LongTime);

    TDateTime DateTime() const { return FDateTime; }
    void SetDateTime(TDateTime Value);
    std::string DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator() const;
    void SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(const std::string& Stamp);

    const std::string& Pattern() const { return FPattern; }
    // Reads the text by Pattern; an incomplete or invalid text keeps DateTime. True when
    // DateTime changed.
    bool ParseText();
    void EditingDone();

    TDateTimeEditChangeNotification OnDateTimeChange;
    std::function<void(QObject* Sender)> OnChange;
    std::function<void(QObject* Sender)> OnEditingDone;

    // Builds the pattern from a short date and a long time format, and the mask text in the
    // class library's notation (9 a digit position, other characters literal).
    static std::string BuildPattern(const std::string& ShortDate, const std::string& LongTime);
    static std::string BuildMaskText(const std::string& Pattern);
    // The mask text in Qt's notation: digit positions that may stay blank, "_" for a blank.
    static QString QtInputMask(const std::string& MaskText);

protected:
    void focusInEvent(QFocusEvent* E) override;
    void focusOutEvent(QFocusEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    void Change();
    void DoDateTimeChange();

    TDateTimeEditFormat FFormat = defDefault;
    TDateTime FDateTime = 0;
    TDateTime FEditStartValue = 0;  // DateTime when the current editing began
    std::string FPattern;
    std::string FShortDate, FLongTime;
    bool FWritingText = false;
};

// The current local date and time.
TDateTime CurrentDateTime();
