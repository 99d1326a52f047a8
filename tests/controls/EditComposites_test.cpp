/*
 * Drives three input controls, an edit with a button, a number with a unit and a masked date-time
 * edit, from code and through their inner widgets, key events and focus. After a step the test
 * compares the value, the shown text, the geometry or the number of calls that reached its
 * lambdas. Steps within a test share one control, so an expected value often rests on what an
 * earlier step left behind. The date-time edit gets its formats before a value is written, because
 * pattern, mask and text follow from them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "DateTimeEdit.h"
#include "EditWithButton.h"
#include "IDComboBox.h"
#include "TimeShiftEdit.h"
#include "ZelLocaleFormats.h"

// A write through SetValue and a write straight into the inner edit must end alike: Value(), the
// edit's text and its tool tip agree after both.
TEST(EditWithButton, ValueEditAndButton) {
    TEditWithButton e;
    int changes = 0, clicks = 0;
    e.OnChange = [&](QObject*) { ++changes; };
    e.OnButtonClick = [&](QObject*) { ++clicks; };
    EXPECT_EQ(e.width(), 100);
    EXPECT_EQ(e.sizeHint().width(), 0);
    EXPECT_EQ(e.Button()->text(), "...");
    e.SetValue("abc");
    EXPECT_EQ(e.Edit()->text(), "abc");
    EXPECT_EQ(e.Edit()->toolTip(), "abc");
    // Later checks are relative to this count, since the test leaves open how many changes the
    // first SetValue raises.
    const int after = changes;
    e.SetValue("abc");  // the current text: nothing happens
    EXPECT_EQ(changes, after);
    e.Edit()->setText("typed");
    EXPECT_EQ(e.Value(), "typed");
    EXPECT_EQ(e.Edit()->toolTip(), "typed");
    EXPECT_GT(changes, after);
    e.Button()->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(e.focusProxy(), e.Edit());
}

TEST(EditWithButton, ButtonSideFollowsDirectionAndFlip) {
    // The button stands on the left when exactly one of the two flags is set, so left equals rtl
    // != flip; setting both cancels out.
    struct Case { bool rtl, flip, left; } cases[] = {
        {false, false, false}, {true, false, true}, {true, true, false}, {false, true, true}};
    for (const auto& c : cases) {
        TEditWithButton e;
        e.resize(200, 24);
        e.show();
        e.SetRightToLeft(c.rtl);
        e.SetBiDiModeReverseFlip(c.flip);
        const QRect b = e.Button()->geometry(), ed = e.Edit()->geometry();
        if (c.left) {
            EXPECT_EQ(b.left(), 0);
            // QRect::right() is left + width - 1, so right() + 1 is the first free column and the
            // edit starts SideSpacing pixels after it. For the width of 200 the last column is
            // 199.
            EXPECT_EQ(ed.left(), b.right() + 1 + TEditSideComposite::SideSpacing);
            EXPECT_EQ(ed.right(), 199);
        } else {
            EXPECT_EQ(b.right(), 199);
            EXPECT_EQ(ed.left(), 0);
            EXPECT_EQ(ed.right() + 1 + TEditSideComposite::SideSpacing, b.left());
        }
    }
}

// The value is one text made of a whole number and a one-letter unit. The steps build on each
// other, so a step put in between shifts the values and change counts expected after it.
TEST(TimeShiftEdit, ValueFollowsNumberAndUnit) {
    TTimeShiftEdit t;
    int changes = 0;
    t.OnChange = [&](QObject*) { ++changes; };
    EXPECT_EQ(t.Value(), "0h");
    EXPECT_EQ(t.UnitBox()->Count(), 7);
    EXPECT_FALSE(t.UnitBox()->AllowEditing());
    t.SetValue("15d");
    EXPECT_EQ(t.NumberEdit()->text(), "15");
    EXPECT_EQ(t.UnitBox()->SelectedStrId(), "d");
    EXPECT_EQ(t.Value(), "15d");
    EXPECT_EQ(changes, 0);  // set from code: no event
    t.NumberEdit()->setText("20");
    EXPECT_EQ(t.Value(), "20d");
    EXPECT_EQ(changes, 1);
    t.NumberEdit()->setText("20x");  // not a whole number: Value stays
    EXPECT_EQ(t.Value(), "20d");
    EXPECT_EQ(changes, 1);
    t.NumberEdit()->setText("");
    EXPECT_EQ(t.Value(), "20d");
    // 5000000000 is above 4294967295, so it does not fit 32 bits. This write is the second counted
    // change.
    t.NumberEdit()->setText("5000000000");  // 64-bit numbers are whole numbers, as in SetValue
    EXPECT_EQ(t.Value(), "5000000000d");
    t.SetValue("7");  // one character: nothing
    EXPECT_EQ(t.NumberEdit()->text(), "5000000000");
    EXPECT_EQ(t.Value(), "5000000000d");
    // The last character is taken as the unit and the rest as the number, and each part is applied
    // on its own. A half readable text therefore still changes the other half: 5000000000d becomes
    // 3d, then 3s.
    t.SetValue("3q");  // unknown unit: the number changes, the unit stays
    EXPECT_EQ(t.Value(), "3d");
    t.SetValue("zzs");  // no number: the unit changes
    EXPECT_EQ(t.Value(), "3s");
    // The user picks a unit.
    t.UnitBox()->setCurrentIndex(1);
    // Setting the index and calling Change() must together add exactly one event: 20 and
    // 5000000000 made two, this pick makes three, and the SetValue calls added none.
    t.UnitBox()->Change();
    EXPECT_EQ(t.Value(), "3i");
    EXPECT_EQ(changes, 3);
}

TEST(TimeShiftEdit, UnitChooserWidthAndCaptions) {
    TTimeShiftEdit t;
    t.show();
    // The rows follow two thirds of the width up to 150 and half of it, rounded down, above: 150
    // gives 100, 151 gives 75. Both sides of that step are listed so that a shifted limit shows
    // up.
    for (auto [w, expected] : {std::pair{120, 80}, {150, 100}, {151, 75}, {300, 150}}) {
        t.resize(w, 24);
        EXPECT_EQ(t.UnitBox()->width(), expected) << w;
        EXPECT_EQ(t.UnitBox()->geometry().right(), w - 1);
    }
    // Turning the direction must move the chooser to column 0 at once, with no resize in between.
    t.SetRightToLeft(true);
    EXPECT_EQ(t.UnitBox()->geometry().left(), 0);
    t.SetUnitCaptions({"Second", "Seconds", "Minute", "Minutes", "Hour", "Hours", "Day", "Days", "Week", "Weeks",
                       "Month", "Months", "Year", "Years"});
    EXPECT_EQ(t.UnitBox()->itemText(1), "Minute(s)");
    t.SetValue("2w");  // the letters still select their units
    EXPECT_EQ(t.Value(), "2w");
}

namespace {
// Sends both events directly to w, so the key arrives whether or not w has the focus, and its
// effect can be checked on return.
void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
// Holds an edit with stated formats, so the expected texts do not depend on the locale of the
// machine that runs the tests.
struct DateEditFixture {
    TDateTimeEdit e;
    DateEditFixture(const std::string& d = "d/m/y", const std::string& t = "hh:nn:ss") { e.SetSystemFormats(d, t); }
};
// Adds a date part and a time part that are encoded separately. The results of both calls are not
// looked at, so the arguments must form a valid date and time.
TDateTime At(int y, int mo, int d, int h, int mi, int s) {
    TDateTime a = 0, b = 0;
    TryEncodeDate(y, mo, d, a);
    TryEncodeTime(h, mi, s, 0, b);
    return a + b;
}
}  // namespace

TEST(DateTimeEdit, PatternAndMaskFromFormats) {
    struct Case { const char *date, *time, *pattern, *mask; } cases[] = {
        {"d/m/y", "hh:nn:ss", "dd/mm/yyyy hh:nn:ss", "99/99/9999 99:99:99"},
        {"dd.MM.yy", "H:N:S", "dd.mm.yyyy hh:nn:ss", "99.99.9999 99:99:99"},
        {"yyyy-mm-dd", "h:nn", "yyyy-mm-dd hh:nn", "9999-99-99 99:99"},
        {"dd/mm/yyyy", "hh \"h\" nn", "dd/mm/yyyy hh \"h\" nn", "99/99/9999 99 h 99"},
    };
    // The pattern widens day, month and time parts to two letters and the year to four, in lower
    // case, and keeps separators and quoted text. The mask is then made from the pattern: letters
    // become 9 and quotes go, so hh "h" nn ends as 99 h 99.
    for (const auto& c : cases) {
        EXPECT_EQ(TDateTimeEdit::BuildPattern(c.date, c.time), c.pattern);
        EXPECT_EQ(TDateTimeEdit::BuildMaskText(c.pattern), c.mask);
    }
    DateEditFixture f;
    EXPECT_EQ(f.e.Pattern(), "dd/mm/yyyy hh:nn:ss");
    EXPECT_EQ(f.e.toolTip(), "dd/mm/yyyy hh:nn:ss");
    // A 12-hour locale: the marker is dropped, the mask holds digit positions and literals only.
    DateEditFixture us(LocaleShortDateFormat(QLocale("en_US")), LocaleLongTimeFormat(QLocale("en_US")));
    // Checking the permitted characters instead of a fixed text holds for whichever separators the
    // locale data brings. A letter left over from the marker would be found here and the mask
    // printed.
    const std::string m = TDateTimeEdit::BuildMaskText(us.e.Pattern());
    EXPECT_EQ(m.find_first_not_of("9/:. ,-"), std::string::npos) << m;
    EXPECT_NE(us.e.Pattern().find("hh"), std::string::npos);
}

// Text, 14-digit stamp and DateTime() are three views of one value. Input that cannot be read
// leaves the last good value, which the later comparisons rely on.
TEST(DateTimeEdit, TextValueAndStamp) {
    DateEditFixture f;
    const TDateTime v = At(2024, 3, 7, 9, 5, 4);
    f.e.SetDateTime(v);
    EXPECT_EQ(f.e.text(), "07/03/2024 09:05:04");
    EXPECT_EQ(f.e.DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(), "20240307090504");
    f.e.SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator("19991231235958");
    EXPECT_EQ(f.e.text(), "31/12/1999 23:59:58");
    EXPECT_EQ(f.e.DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(), "19991231235958");
    const TDateTime before = f.e.DateTime();
    // This stamp has the right length but ends in a letter, so length alone must not make it
    // acceptable.
    f.e.SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator("1999123123595x");
    EXPECT_EQ(f.e.DateTime(), before);
    // An incomplete text keeps the value; a complete one is read.
    f.e.setText("01/02/2003 04:0");
    // displayText() includes the blanks of the mask, so the underscore proves that a digit is
    // still missing before the value is compared.
    EXPECT_TRUE(f.e.displayText().contains('_'));
    EXPECT_EQ(f.e.DateTime(), before);
    f.e.setText("01/02/2003 04:05:06");
    // The day comes first, so 01/02/2003 is 1 February. The value is a floating-point sum that may
    // be reached in different ways, hence the comparison with a small tolerance.
    EXPECT_DOUBLE_EQ(f.e.DateTime(), At(2003, 2, 1, 4, 5, 6));
    // An invalid date keeps the value too.
    f.e.setText("31/02/2003 04:05:06");
    EXPECT_DOUBLE_EQ(f.e.DateTime(), At(2003, 2, 1, 4, 5, 6));
}

TEST(DateTimeEdit, TypingAndLeavingRaisesOneChange) {
    // The counters outlive the window: the edit, focused at the end, loses its focus while
    // the window goes and raises its handlers then.
    std::vector<TDateTime> events;
    int done = 0;
    QWidget w;
    auto* e = new TDateTimeEdit(&w);
    auto* other = new QLineEdit(&w);
    other->move(0, 40);
    e->SetSystemFormats("d/m/y", "hh:nn:ss");
    e->SetDateTime(At(2024, 3, 7, 9, 5, 4));
    e->OnDateTimeChange = [&](QObject*, TDateTime v) { events.push_back(v); };
    e->OnEditingDone = [&](QObject*) { ++done; };
    w.show();
    // Focus events need an active window, so the window is shown and activated and the event loop
    // run before typing starts.
    QApplication::setActiveWindow(&w);
    e->setFocus();
    QApplication::processEvents();
    // The mask overwrites instead of inserting: from position 0 the two keys replace the day 07 by
    // 08 and leave the rest alone.
    e->setCursorPosition(0);
    Key(e, Qt::Key_0, "0");
    Key(e, Qt::Key_8, "8");
    EXPECT_EQ(e->text(), "08/03/2024 09:05:04");
    EXPECT_TRUE(events.empty());  // typing alone raises nothing
    // Losing the focus is what reports the typed value; the event carries the complete new date
    // and time.
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0], At(2024, 3, 8, 9, 5, 4));
    EXPECT_GE(done, 1);
    // Enter without a change raises no further event.
    e->setFocus();
    QApplication::processEvents();
    // The value still equals the one last reported, so Return has nothing new to announce.
    Key(e, Qt::Key_Return);
    EXPECT_EQ(events.size(), 1u);
}
