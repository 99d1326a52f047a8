// Selecting from code never raises an event, in any of the choosers.
#include <gtest/gtest.h>

#include <functional>

#include "AdvancedLineBreakComboBox.h"
#include "AlignmentComboBox.h"
#include "AlignmentVerticalComboBox.h"
#include "CSVParamComboBox.h"
#include "FileFormatComboBox.h"
#include "FontStyleComboBox.h"
#include "IDComboBox.h"
#include "IDComboBoxWithEdit.h"
#include "LineBreakComboBox.h"
#include "NumberComboBox.h"
#include "SizeTypeComboBox.h"
#include "TextComboBox.h"

namespace {

// One chooser with the selection to try on it. The expected line proves that the selection took
// place; without it a call that did nothing would pass with no events.
struct Row {
    const char* Name;
    // Selects from code; returns the line then shown, counting every event into Events.
    std::function<int(int& Events)> Run;
    // Never 0 in the table below, so a chooser that just stays on its first line is noticed.
    int ExpectedLine;
};

// The handler keeps a reference to Events, so the counter has to outlive the chooser; here each
// chooser is a local of its Run function and the counter belongs to the caller.
template <class T>
void CountChange(T& C, int& Events) {
    C.OnChange = [&Events](QObject*) { ++Events; };
}

}  // namespace

// In each row the handlers are attached once the items are in place and before the first
// selection, so events from the initial filling are not counted.
TEST(ComboBoxes, SelectingFromCodeRaisesNothing) {
    const Row rows[] = {
        {"ID combo box by integer ID",
         [](int& e) {
             TIDComboBox c;
             c.AddItem("a", "a", 1);
             c.AddItem("b", "b", 2);
             // This chooser has two callbacks, and both add to the same count, so an event through
             // either one fails the row.
             c.OnSelectionChange = [&e](TIDComboBox*, const std::string&, int32_t) { ++e; };
             CountChange(c, e);
             c.SetSelectedIntId(2);
             return c.currentIndex();
         },
         1},
        {"ID combo box by string ID",
         [](int& e) {
             TIDComboBox c;
             c.AddItem("a", "a", 1);
             c.AddItem("b", "b", 2);
             c.OnSelectionChange = [&e](TIDComboBox*, const std::string&, int32_t) { ++e; };
             CountChange(c, e);
             c.SetSelectedStrId("b");
             c.SetSorted(true);
             return c.currentIndex();
         },
         1},
        {"ID combo box with edit by string ID",
         [](int& e) {
             TIDComboBoxWithEdit c;
             c.AddItem("a", "a", 1, false);
             c.AddItem("b", "b-", 2, true);
             CountChange(c, e);
             c.SetSelectedStrId("b-x");
             c.SetSelectedIntId(1);
             // No item was added as "b-y"; the line added with "b-" and true has to match it by
             // its beginning.
             c.SetSelectedStrId("b-y");
             return c.Combo()->currentIndex();
         },
         1},
        {"line-break chooser",
         [](int& e) {
             TLineBreakComboBox c;
             c.OnSelectionChange = [&e](TLineBreakComboBox*, int32_t) { ++e; };
             CountChange(c, e);
             c.SetLineBreak(13);
             // Refreshing must keep the choice and must not raise an event either.
             c.RefreshItems();
             return c.currentIndex();
         },
         2},
        {"advanced line-break chooser",
         [](int& e) {
             TAdvancedLineBreakComboBox c;
             CountChange(c, e);
             c.SetSelectedStrId("lf");
             c.RefreshItems();
             return c.Combo()->currentIndex();
         },
         1},
        {"CSV chooser",
         [](int& e) {
             TCSVParamComboBox c;
             CountChange(c, e);
             c.SetSelectedIntId(13);
             return c.Combo()->currentIndex();
         },
         2},
        {"alignment",
         [](int& e) {
             TAlignmentComboBox c;
             c.OnSelectionChange = [&e](TAlignmentComboBox*, TAlignment) { ++e; };
             CountChange(c, e);
             c.SetAlignmentAsText("center");
             return c.currentIndex();
         },
         2},
        {"vertical alignment",
         [](int& e) {
             TAlignmentVerticalComboBox c;
             c.OnSelectionChange = [&e](TAlignmentVerticalComboBox*, TAlignmentVertical) { ++e; };
             CountChange(c, e);
             c.SetAlignment(tavBottom);
             return c.currentIndex();
         },
         1},
        {"size type",
         [](int& e) {
             TSizeTypeComboBox c;
             c.OnSelectionChange = [&e](TSizeTypeComboBox*, TSizeType) { ++e; };
             CountChange(c, e);
             c.SetSizeTypeAsString("GB");
             return c.currentIndex();
         },
         4},
        {"font style",
         [](int& e) {
             TFontStyleComboBox c;
             CountChange(c, e);
             c.SetFontStyleTypeAsString("italic");
             return c.currentIndex();
         },
         2},
        {"number",
         [](int& e) {
             TNumberComboBox c;
             CountChange(c, e);
             c.SetValueAsString("4");
             return c.currentIndex();
         },
         4},
        {"file format",
         [](int& e) {
             TFileFormatComboBox c;
             CountChange(c, e);
             c.SetProfile(ffpImgDefFromFile);
             c.SetExtension("bmp");
             // This call too has to leave the chosen line as it is.
             c.TranslateItems(1);
             return c.currentIndex();
         },
         2},
        {"placeholder text",
         [](int& e) {
             TTextComboBox c;
             c.addItem("x");
             c.addItem("<space>");
             c.OnSelectionChange = [&e](TTextComboBox*, const std::string&, const std::string&) { ++e; };
             CountChange(c, e);
             // Even the plain index setter has to stay silent towards both handlers, although
             // QComboBox itself emits a signal when the index changes.
             c.setCurrentIndex(1);
             // This row adds no "<tab>" line, and the selected line is expected to stay 1.
             c.SetTextRaw("<tab>");
             c.SetLanguage(1);
             return c.currentIndex();
         },
         1},
    };
    for (const Row& r : rows) {
        // A fresh counter for each row, so one chooser's events are not blamed on the next.
        int events = 0;
        // Run has to finish before events is read, so the two checks must stay separate statements
        // in this order.
        EXPECT_EQ(r.Run(events), r.ExpectedLine) << r.Name;
        EXPECT_EQ(events, 0) << r.Name;
    }
}
