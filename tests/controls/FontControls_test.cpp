/*
 * Tests the font controls from the bottom up: the font manager with its filters, the code page
 * box, the owner-drawn font list, the font dialog and the edits for font names and colours. The
 * manager tests mostly use made-up records, while the dialog tests work with the fonts installed
 * on the machine. Modal dialogs block their caller, so the step that operates one is queued before
 * the dialog is opened. Language strings are state shared by the program and are set back to
 * language 0 after use.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "CodePageComboBox.h"
#include "ColorEdit.h"
#include "FontListBox.h"
#include "FontNameEditSpr.h"
#include "SprResGlobal.h"
#include "ZelFontManager.h"
#include "ZelFontSelectDialog.h"

namespace {

// A manager over named records whose classes the test sets itself.
struct Rec {
    const char* Name;
    // AnalyseFont gives 0 for Liberation Serif and 1 for Liberation Sans; the tests use 2 as a
    // third class.
    int32_t FontClass;
    // Runs from 0 to 2 in these tests, and each value has its own flag in SetClassAndWidthFilters.
    int32_t WidthClass;
    bool Fixed;
};

// Overwrites the classes through the index that AddFont returns, so the filters meet known values.
// This happens before EndUpdate, so that the end of the batch already sees the final records.
void Fill(TFontManager& M, std::initializer_list<Rec> Recs) {
    M.BeginUpdate();
    for (const Rec& r : Recs) {
        const int32_t i = M.AddFont(r.Name, 0, "");
        M.FontRec(i).FontClass = r.FontClass;
        M.FontRec(i).WidthClass = r.WidthClass;
        M.FontRec(i).FixedPitch = r.Fixed;
    }
    M.EndUpdate();
}

// Reads through the index of visible fonts, which differs from the FontRec index as soon as a
// filter hides something.
std::vector<std::string> VisibleNames(const TFontManager& M) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < M.FontCountVisible(); ++i) v.push_back(M.GetVisibleFont(i).Name);
    return v;
}

// Presses a button of the modal dialog that opens next, after an optional step.
void WhenModalOpens(const std::function<void(QDialog*)>& Step) {
    // Has to be called before the dialog is executed: the timer fires inside the dialog's own
    // event loop. Until a modal dialog is active the function queues itself again. Step is copied
    // into the timer, but locals it captured by reference must live until the dialog has returned.
    // The step has to close the dialog, or the caller's Execute() does not come back.
    QTimer::singleShot(0, [Step] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            WhenModalOpens(Step);
            return;
        }
        Step(dlg);
    });
}

// The events go directly to W without regard to the focus, and both have been handled on return.
void KeyClick(QWidget* W, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString& Text = {}) {
    QKeyEvent press(QEvent::KeyPress, Key, Mods, Text);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Mods, Text);
    QApplication::sendEvent(W, &release);
}

// The key code is unknown on purpose: a line edit inserts the event's text, so the character alone
// matters.
void KeyClicks(QWidget* W, const QString& Text) {
    for (QChar c : Text) KeyClick(W, Qt::Key_unknown, Qt::NoModifier, QString(c));
}

// The release names the left button as its cause but no button as still held, which is the state
// after letting go.
void MouseClick(QWidget* W, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(P), W->mapToGlobal(QPointF(P)), Qt::LeftButton,
                      Qt::LeftButton, Mods);
    QApplication::sendEvent(W, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(P), W->mapToGlobal(QPointF(P)), Qt::LeftButton,
                        Qt::NoButton, Mods);
    QApplication::sendEvent(W, &release);
}

}  // namespace

// Terms are separated by commas or semicolons, trimmed and compared without regard to case; a
// leading minus excludes. With "serif; -alpha", serif finds "Beta Serif" and "alpha serif", and
// -alpha removes the second. Exclusions alone start from the full list. A minus with nothing
// behind it is an ordinary search text and finds "Gamma-Mono".
TEST(FontManager, NameFilterTable) {
    TFontManager m;
    Fill(m, {{"Alpha Sans", 1, 1, false},
             {"Beta Serif", 0, 1, false},
             {"Gamma-Mono", 1, 1, true},
             {"alpha serif", 0, 0, false}});
    struct Case {
        const char* Filter;
        std::vector<std::string> Expected;
    } cases[] = {
        {"ALPHA", {"Alpha Sans", "alpha serif"}},
        {"-alpha", {"Beta Serif", "Gamma-Mono"}},
        {"-", {"Gamma-Mono"}},
        {"serif; -alpha", {"Beta Serif"}},
        {" serif ;  -alpha ", {"Beta Serif"}},
        {"-beta,-gamma", {"Alpha Sans", "alpha serif"}},
        {"", {"Alpha Sans", "alpha serif", "Beta Serif", "Gamma-Mono"}},
    };
    for (const Case& c : cases) {
        m.SetFilter(c.Filter);
        std::vector<std::string> got = VisibleNames(m);
        std::vector<std::string> want = c.Expected;
        // Both sides are sorted because this table is about which fonts pass, not about their
        // order.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "filter \"" << c.Filter << "\"";
    }
}

TEST(FontManager, ClassWidthAndPitchFilters) {
    TFontManager m;
    Fill(m, {{"s1", 0, 1, false}, {"ss", 1, 1, false}, {"ot", 2, 1, false}, {"thin", 1, 0, false},
             {"thick", 1, 2, false}, {"fix", 1, 1, true}});
    // The flags stand for classes 0 to 2, widths 0 to 2, then fixed and variable pitch. A font has
    // to pass in each of the three groups; here class 0 is off and "s1" is the one that goes.
    m.SetClassAndWidthFilters(false, true, true, true, true, true, true, true);
    EXPECT_EQ(m.FontCountVisible(), 5);
    for (const auto& n : VisibleNames(m)) EXPECT_NE(n, "s1");
    // Widths 0 and 2 are off, which hides "thin" and "thick" and leaves 4 of 6.
    m.SetClassAndWidthFilters(true, true, true, false, true, false, true, true);
    EXPECT_EQ(VisibleNames(m).size(), 4u);
    m.SetClassAndWidthFilters(true, true, true, true, true, true, true, false);
    EXPECT_EQ(VisibleNames(m), std::vector<std::string>{"fix"});
    // The single setter changes its own flag and leaves the other seven, which are on, so the list
    // is complete again.
    m.SetShowWidthVariableFonts(true);
    EXPECT_EQ(m.FontCountVisible(), 6);
}

TEST(FontManager, FileTypeFilterText) {
    TFontManager m;
    Fill(m, {{"a", 1, 1, false}});
    // With all six types on there is no restriction, and the text is empty. Otherwise each chosen
    // type adds its name and a semicolon.
    m.SetFileTypeFilters(true, true, true, true, true, true);
    EXPECT_EQ(m.FileTypeFilter(), "");
    m.SetFileTypeFilters(true, false, false, false, true, false);
    EXPECT_EQ(m.FileTypeFilter(), "OTF;PFM/PFB;");
    EXPECT_EQ(m.FontCountVisible(), 0);  // installed fonts have the type "?"
    // The sixth flag lets the type "?" through, so the font hidden a moment ago is back.
    m.SetFileTypeFilters(false, false, false, false, false, true);
    EXPECT_EQ(m.FontCountVisible(), 1);
}

// A name with a leading @ is dropped when the plain name is present, as with Zeta, and kept when
// it stands alone. Sorting uses lower case: byte order would put "Zeta" before "alpha", because
// capitals come first.
TEST(FontManager, VerticalVariantTakenOnceAndSortedByLowerName) {
    TFontManager m;
    m.LoadFontNames({"Zeta", "@Zeta", "@Only Vertical", "alpha"});
    ASSERT_EQ(m.FontCountAll(), 3);
    EXPECT_EQ(m.FontRec(0).Name, "@Only Vertical");
    EXPECT_EQ(m.FontRec(1).Name, "alpha");
    EXPECT_EQ(m.FontRec(2).Name, "Zeta");
    EXPECT_EQ(m.FontCountVisible(), 3);
    EXPECT_EQ(m.FontRec(0).Source, "System");
    EXPECT_EQ(m.FontRec(0).FileType, "?");
}

TEST(FontManager, DeletingLeavesNoStaleVisibleIndex) {
    TFontManager m;
    Fill(m, {{"a", 1, 1, false}, {"b", 1, 1, false}, {"c", 1, 1, false}});
    // Visible entries refer to positions in the full list. With record 0 gone, the old positions 1
    // and 2 would mean "c" and one past the end, so they have to be renewed.
    m.DeleteFont(0, false);
    ASSERT_EQ(m.FontCountVisible(), 2);
    EXPECT_EQ(VisibleNames(m), (std::vector<std::string>{"b", "c"}));
    m.DeleteFont(1, true);  // an installed font names no file: nothing changes
    EXPECT_EQ(m.FontCountAll(), 2);
    // Indexes outside the list are accepted: deleting 7 changes nothing, and reading visible font
    // 5 gives a record with an empty name.
    m.DeleteFont(7, false);
    EXPECT_EQ(m.FontCountAll(), 2);
    EXPECT_EQ(m.GetVisibleFont(5).Name, "");
}

TEST(FontManager, StyleVariantsMultiplyCounts) {
    TFontManager m;
    Fill(m, {{"a", 1, 1, false}, {"b", 1, 1, false}});
    // Three of the four styles are on, so the two fonts count as 2 x 3 = 6. The style left out
    // leaves no gap: bold italic moves up to index 2.
    m.SetStyleVariants(true, true, false, true);
    EXPECT_EQ(m.StyleFontCountAll(), 6);
    EXPECT_EQ(m.StyleFontCountVisible(), 6);
    ASSERT_EQ(m.Styles().size(), 3u);
    EXPECT_TRUE(m.Styles()[2].Bold && m.Styles()[2].Italic);
}

// The expectations hold for particular fonts, so a font that is not installed is passed over and
// the others are counted.
TEST(FontManager, MonospaceFontsAnalyseAsFixedPitch) {
    const QStringList fams = QFontDatabase::families();
    int checked = 0;
    for (const char* name : {"DejaVu Sans Mono", "Liberation Mono"}) {
        if (!fams.contains(QString::fromLatin1(name))) continue;
        EXPECT_TRUE(AnalyseFont(name).FixedPitch) << name;
        ++checked;
    }
    for (const char* name : {"DejaVu Sans", "Liberation Sans", "Liberation Serif"}) {
        if (!fams.contains(QString::fromLatin1(name))) continue;
        EXPECT_FALSE(AnalyseFont(name).FixedPitch) << name;
        ++checked;
    }
    if (fams.contains("Liberation Serif") && fams.contains("Liberation Sans")) {
        EXPECT_EQ(AnalyseFont("Liberation Serif").FontClass, 0);
        EXPECT_EQ(AnalyseFont("Liberation Sans").FontClass, 1);
    }
    // When no reference font was found the test reports itself as skipped, so that an empty run
    // does not look like a pass.
    if (checked == 0) GTEST_SKIP() << "none of the reference fonts is installed";
}

// The draw count belongs to the program and not to one manager. A second manager loading the same
// fonts must add nothing to it, so the analysis results are shared between managers.
TEST(FontManager, AnalysisIsCachedForTheRun) {
    TFontManager a;
    a.LoadSystemFonts();
    const int64_t after = AnalyseFontDrawCount();
    TFontManager b;
    b.LoadSystemFonts();
    EXPECT_EQ(AnalyseFontDrawCount(), after);
    EXPECT_EQ(a.FontCountAll(), b.FontCountAll());
}

// EntryCodes() runs parallel to the lines, so the code of a line is found at the line's index and
// the other way round.
TEST(CodePageComboBox, NewControlListsFifteenWithUtf8) {
    TCodePageComboBox cb;
    EXPECT_EQ(cb.count(), 15);
    EXPECT_EQ(cb.DropDownCount(), 15);
    EXPECT_EQ(cb.CodePage(), 65001);
    EXPECT_EQ(cb.CodePageAsStrId(), "utf8");
    EXPECT_EQ(cb.CodePageAsIsoString(), "UTF-8");
    ASSERT_GE(cb.currentIndex(), 0);
    EXPECT_EQ(cb.EntryCodes()[size_t(cb.currentIndex())], 65001);
    for (int i = 0; i < cb.count(); ++i) EXPECT_FALSE(cb.itemText(i).contains("WINDOWS")) << i;
    // The position of 1252 among the codes is its line. If it were missing, the index would be one
    // past the end, the text empty and the next check would fail.
    const int i1252 = int(std::find(cb.EntryCodes().begin(), cb.EntryCodes().end(), 1252) - cb.EntryCodes().begin());
    EXPECT_TRUE(cb.itemText(i1252).contains("WIN")) << cb.itemText(i1252).toStdString();
}

TEST(CodePageComboBox, ExtraEntriesAndSelection) {
    TCodePageComboBox cb;
    // The two extra entries stand before the 15 code pages, 2 for automatic detection and 3 for
    // keeping, which makes 17. The drop-down grows with them so that the list needs no scrolling.
    cb.SetShowItems(true, true);
    EXPECT_EQ(cb.count(), 17);
    EXPECT_EQ(cb.DropDownCount(), 17);
    EXPECT_EQ(cb.EntryCodes()[0], 2);
    EXPECT_EQ(cb.EntryCodes()[1], 3);
    cb.SetShowItemAutoDetect(false);
    EXPECT_EQ(cb.count(), 16);

    cb.SetCodePage(54936);  // exists, not listed
    EXPECT_EQ(cb.CodePage(), 65001);
    cb.SetCodePageAsString("WINDOWS-1252");
    EXPECT_EQ(cb.CodePage(), 1252);
    EXPECT_EQ(cb.EntryCodes()[size_t(cb.currentIndex())], 1252);
    // The box stood on 1252, so 65001 shows that an unknown name selects UTF-8 and does not keep
    // the old choice.
    cb.SetCodePageAsString("no such encoding");
    EXPECT_EQ(cb.CodePage(), 65001);
}

TEST(CodePageComboBox, UserPickRaisesEventsCodeDoesNot) {
    TCodePageComboBox cb;
    cb.SetShowItemKeep(true);
    int selections = 0, changes = 0;
    int32_t reported = 0;
    cb.OnSelectionChange = [&](TCodePageComboBox*, int32_t cp) {
        ++selections;
        reported = cp;
    };
    cb.OnChange = [&](QObject*) { ++changes; };
    // The value does change here, so a sum of zero shows that writes from code raise neither
    // handler.
    cb.SetCodePage(1250);
    EXPECT_EQ(selections + changes, 0);
    cb.setCurrentIndex(0);  // the keep entry, picked by the user
    emit cb.activated(0);
    EXPECT_EQ(reported, 3);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cb.CodePage(), 3);
    // The added entry leaves no line selected but does not touch the value, so CodePage() and not
    // the current line tells what is chosen.
    cb.SetShowItemAutoDetect(true);
    EXPECT_EQ(cb.currentIndex(), -1);
    EXPECT_EQ(cb.CodePage(), 3);
}

namespace {

// A list box with Count items whose preview texts come from Texts (cycled).
struct ListFixture {
    TFontListBox box;
    std::vector<std::string> Texts{"Preview"};
    int DataCalls = 0;
    // The order counts: SetCount takes a number only in owner-data mode, and OnData must be in
    // place before the list asks for texts. The closing RenderList() measures the items, so tests
    // can work out click positions from their heights. The handler captures this, so the fixture
    // must stay where it was built.
    explicit ListFixture(int Count, int Height = 300) {
        box.resize(200, Height);
        box.OwnerData = true;
        box.SetShowSubTitle(true);
        box.OnData = [this](TFontListBox*, std::string& n, std::string& t, std::string& s, TFontStyles&, int32_t i) {
            ++DataCalls;
            n = "Font " + std::to_string(i);
            t = Texts[size_t(i) % Texts.size()];
            s = n;
        };
        box.SetCount(Count);
        box.RenderList();
    }
};

}  // namespace

// Outside owner-data mode the number is refused, so 3 stays instead of 10, but selection, current
// item and measured heights are cleared all the same.
TEST(FontListBox, CountOnlyInOwnerDataModeButResetsAlways) {
    TFontListBox box;
    box.OwnerData = true;
    box.SetCount(3);
    box.SelectIndex(1, true);
    box.OwnerData = false;
    box.SetCount(10);
    EXPECT_EQ(box.Count(), 3);
    EXPECT_EQ(box.ItemIndex(), -1);
    for (const auto& it : box.Items()) {
        EXPECT_FALSE(it.Selected);
        EXPECT_EQ(it.Height, 0);
    }
}

TEST(FontListBox, TwoLinePreviewIsOneLineTaller) {
    ListFixture f(2);
    f.Texts = {"one", "two\r\nlines"};
    // Heights were measured with the old texts, so they have to be dropped before the new ones can
    // count.
    f.box.SetFontSize(12);  // resets the heights
    f.box.RenderList();
    const int h0 = f.box.Items()[0].Height, h1 = f.box.Items()[1].Height;
    // The item name is used as the family here too, so whatever font stands in for the unknown
    // "Font 1" gives the same line height on both sides.
    QFont font = QApplication::font();
    font.setFamily("Font 1");
    font.setPointSize(12);
    EXPECT_EQ(h1 - h0, QFontMetrics(font).height());
}

TEST(FontListBox, SelectionColourOnNonWhiteBackground) {
    ListFixture f(3);
    // A TColor keeps red in the lowest byte and blue in the third, the reverse of the usual hex
    // notation.
    f.box.SetBackgroundColor(0x00204080);  // red 0x80, green 0x40, blue 0x20
    f.box.SetHighlightColor(0x000000FF);
    // Each channel above 50 loses 50, the others gain 50.
    const uint32_t expected = uint32_t((0x80 - 50)) | (uint32_t(0x40 - 50) << 8) | (uint32_t(0x20 + 50) << 16);
    EXPECT_EQ(f.box.SelectionColor(), expected);
    f.box.SelectIndex(0, true);
    const QImage img = f.box.RenderList();
    // The pixel lies near the corner of the selected first item, where the drawn background must
    // match the computed colour.
    EXPECT_EQ(QColorToTColor(img.pixelColor(2, 2)), expected);
    // On white the highlight colour is used as it stands, without the shift of 50.
    f.box.SetBackgroundColor(0xFFFFFF);
    EXPECT_EQ(f.box.SelectionColor(), 0x000000FFu);
}

TEST(FontListBox, CtrlWheelChangesFontSize) {
    TFontListBox box;
    // 120 is one notch of an ordinary wheel in Qt's units. A notch up adds one to the size, and a
    // notch down stops at 1.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &e);
    };
    wheel(120);
    EXPECT_EQ(box.FontSize(), 1);
    wheel(-120);
    EXPECT_EQ(box.FontSize(), 1);
    wheel(120);
    wheel(-120);
    EXPECT_EQ(box.FontSize(), 1);
    wheel(120);
    wheel(120);
    EXPECT_EQ(box.FontSize(), 3);
}

// An empty list has no valid target for these keys, so the index must stay at -1 and not become 0
// or count - 1.
TEST(FontListBox, KeysOnEmptyListChangeNothing) {
    TFontListBox box;
    box.OwnerData = true;
    for (int k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown})
        KeyClick(&box, k);
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST(FontListBox, ClickingSameFontTwiceNotifiesOnce) {
    ListFixture f(5);
    int notes = 0;
    std::string last;
    f.box.OnSelectFont = [&](TFontListBox*, const std::string& n) {
        ++notes;
        last = n;
    };
    // The items have the same text and so the same height, which puts this point 2 pixels into
    // item 1.
    const int y = f.box.Items()[1].Height + 2;
    MouseClick(&f.box, QPoint(10, y));
    // The second click hits the item already chosen and must not notify again.
    MouseClick(&f.box, QPoint(10, y));
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(last, "Font 1");
    EXPECT_EQ(f.box.ItemIndex(), 1);
}

TEST(FontListBox, ShiftClickSelectsRange) {
    ListFixture f(6);
    f.box.MultiSelect = true;
    f.box.SelectIndex(0, true);
    int y = 0;
    // The heights of items 0 to 2 add up to the top of item 3, so the click lands there and the
    // range runs from the selected item 0 to 3.
    for (int i = 0; i < 3; ++i) y += f.box.Items()[size_t(i)].Height;
    MouseClick(&f.box, QPoint(10, y + 2), Qt::ShiftModifier);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.box.Items()[size_t(i)].Selected, i <= 3) << i;
    KeyClick(&f.box, Qt::Key_A, Qt::ControlModifier);
    for (const auto& it : f.box.Items()) EXPECT_TRUE(it.Selected);
}

// Six lines at size 20 do not fit into 40 pixels, so no complete item fits a page. The page step
// must still be at least 1, or Page Down and Page Up would stay on the same item.
TEST(FontListBox, PageDownMovesDownWhenAnItemIsTallerThanThePage) {
    ListFixture f(10, 40);
    f.Texts = {"a\r\nb\r\nc\r\nd\r\ne\r\nf"};
    f.box.SetFontSize(20);
    f.box.RenderList();
    f.box.SelectIndex(2, true);
    f.box.RenderList();
    EXPECT_GE(f.box.LargeChange(), 1);
    KeyClick(&f.box, Qt::Key_PageDown);
    EXPECT_GT(f.box.ItemIndex(), 2);
    const int32_t after = f.box.ItemIndex();
    KeyClick(&f.box, Qt::Key_PageUp);
    EXPECT_LT(f.box.ItemIndex(), after);
}

// InitialFont is input and output: the dialog opens on it and writes the name field back. It is
// not set here and comes back as "Arial".
TEST(FontSelectDialog, OkKeepsTheInitialFont) {
    TFontSelectDialog d(true);
    WhenModalOpens([](QDialog* dlg) { dlg->findChild<QPushButton*>("bt_ok")->click(); });
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(d.InitialFont, "Arial");
}

TEST(FontSelectDialog, OpensOnTheCurrentFont) {
    QStringList families = QFontDatabase::families();
    // The manager sorts by lower-case name, so the same order here makes the last family one near
    // the end of the list, where scrolling is needed.
    families.sort(Qt::CaseInsensitive);
    ASSERT_FALSE(families.isEmpty());
    TFontSelectDialog d(true);
    d.InitialFont = families.last().toStdString();  // far down the list
    int32_t index = -1, top = -1, perPage = 0;
    WhenModalOpens([&](QDialog* dlg) {
        // Gives pending layout and scroll events the chance to run before the positions are read.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        auto* list = dlg->findChild<TFontListBox*>("lb_fonts");
        ASSERT_NE(list, nullptr);
        // The figures are copied out because the checks come after Execute() has returned.
        index = list->ItemIndex();
        top = list->TopIndex();
        perPage = list->ItemsPerPage();
        dlg->findChild<QPushButton*>("bt_ok")->click();
    });
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(d.InitialFont, families.last().toStdString());
    ASSERT_GE(index, 0) << "the current font is selected";
    EXPECT_GE(index, top);
    // A page counts as at least one item, so the check still makes sense when not even one fits
    // completely.
    EXPECT_LT(index, top + std::max(1, perPage)) << "and scrolled into view";
}

TEST(FontNameEdit, LongNameShowsItsBeginning) {
    TFontNameEditSpr e;
    e.resize(70, 24);
    e.show();
    e.SetFontName("Liberation Mono");
    // A line edit scrolls to its cursor. With the cursor at the end, a field 70 pixels wide would
    // show the tail of the name.
    EXPECT_EQ(e.Edit()->cursorPosition(), 0);
}

// A typed name need not belong to an installed font. Both ways of closing write the field back to
// InitialFont, so the return value of Execute() is what tells them apart.
TEST(FontSelectDialog, TypedUnknownNameReturnedAndCancelIsFalse) {
    TFontSelectDialog d(true);
    WhenModalOpens([](QDialog* dlg) {
        dlg->findChild<QLineEdit*>("ed_name")->setText("No Such Font 123");
        dlg->findChild<QPushButton*>("bt_ok")->click();
    });
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(d.InitialFont, "No Such Font 123");
    WhenModalOpens([](QDialog* dlg) {
        dlg->findChild<QLineEdit*>("ed_name")->setText("Typed");
        dlg->findChild<QPushButton*>("bt_cancel")->click();
    });
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(d.InitialFont, "Typed");  // the field's text, which the caller must not use
}

TEST(FontSelectDialog, FiltersReachTheListAndTheNameField) {
    TFontSelectDialog d(true);
    if (d.FontManager().FontCountAll() < 2) GTEST_SKIP() << "too few fonts";
    int32_t countAll = -1, countFiltered = -1, countNoSans = -1;
    std::string picked;
    WhenModalOpens([&](QDialog* dlg) {
        auto* list = dlg->findChild<TFontListBox*>("lb_fonts");
        countAll = list->Count();
        dlg->findChild<QPushButton*>("bt_advanced")->click();
        dlg->findChild<QLineEdit*>("ed_filter")->setText("mono");
        countFiltered = list->Count();
        // The text filter is emptied first, so the next count shows the effect of the check box
        // alone.
        dlg->findChild<QLineEdit*>("ed_filter")->setText("");
        dlg->findChild<QCheckBox*>("cb_sansserif")->setChecked(false);
        countNoSans = list->Count();
        list->RenderList();
        list->SelectIndex(0, true);
        // Notifying brings the selected font into the name field, from where OK takes it as the
        // result.
        list->NotifySelectFont();
        dlg->findChild<QPushButton*>("bt_ok")->setFocus();
        picked = list->Items().empty() ? "" : list->Items()[0].FontName;
        dlg->findChild<QPushButton*>("bt_ok")->click();
    });
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(countAll, d.FontManager().FontCountAll());
    EXPECT_LT(countFiltered, countAll);
    // Equality is allowed because the machine may have no font of that class; the text filter
    // above has to hide at least one.
    EXPECT_LE(countNoSans, countAll);
    // Without a visible font nothing was picked and there is no name to compare.
    if (!picked.empty()) { EXPECT_EQ(d.InitialFont, picked); }
}

TEST(FontSelectDialog, SprTakesTextsFromTheTable) {
    // The table has to be loaded before the dialog is built, since the texts are expected right
    // after construction. "Serif" is the same in this language.
    LoadLanguageStrings(1);
    TFontSelectDialogSpr d(false);
    EXPECT_EQ(d.StrCaption, SprResString(621));
    EXPECT_EQ(d.StrOk, SprResString(197));
    EXPECT_EQ(d.StrSerif, "Serif");
    EXPECT_EQ(d.StrFilterDesMultiCommaSemicolon, SprResString(99));
    LoadLanguageStrings(0);
    EXPECT_EQ(SprResString(99), "Multiple terms can be separated by a comma or a semicolon (Example: word1,word2)");
}

// 16777215 is 0xFFFFFF, all three channels at 255, so byte order plays no part here.
TEST(ColorEdit, NewEditIsWhite) {
    TColorEdit e;
    EXPECT_EQ(e.ColorAsTColor(), 16777215u);
    EXPECT_EQ(e.ColorAsHexColor(), "FFFFFF");
    EXPECT_EQ(e.Edit()->text(), "#FFFFFF");
}

TEST(ColorEdit, HexWritesAndRejects) {
    TColorEdit e;
    // Spaces around the digits are cut, the # may be missing and the text is shown in capitals.
    e.SetColorAsHexColor("  00ff00 ");
    EXPECT_EQ(e.ColorAsTColor(), 0x00FF00u);
    EXPECT_EQ(e.Edit()->text(), "#00FF00");
    EXPECT_EQ(e.Edit()->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(e.Edit()->palette().color(QPalette::Text), QColor(0, 0, 0));
    // Five digits are no colour, so the green from before stays.
    e.SetColorAsHexColor("#12345");
    EXPECT_EQ(e.ColorAsTColor(), 0x00FF00u);
    e.SetColorAsHexColor("#0000FF");  // blue: TColor 0xFF0000
    EXPECT_EQ(e.ColorAsTColor(), 0xFF0000u);
    // The text colour follows the background: black on green, white on the darker blue.
    EXPECT_EQ(e.Edit()->palette().color(QPalette::Text), QColor(255, 255, 255));
    e.SetColorAsTColor(0x0000FF);  // red from code shows in the field
    EXPECT_EQ(e.Edit()->text(), "#FF0000");
}

TEST(ColorEdit, TypingAcceptsHexDigitsOnly) {
    TColorEdit e;
    int changes = 0;
    e.OnChange = [&](QObject*) { ++changes; };
    e.Edit()->clear();
    // Characters that are no hex digits are dropped while typing, and the six that remain form the
    // colour behind a single #.
    KeyClicks(e.Edit(), "#zz12ab3c");
    EXPECT_EQ(e.ColorAsHexColor(), "12AB3C");
    EXPECT_EQ(e.Edit()->text(), "#12AB3C");
    EXPECT_GE(changes, 1);
    const int before = changes;
    // An incomplete text raises no change and keeps the last complete colour.
    e.Edit()->setText("12ab3");
    EXPECT_EQ(changes, before);
    EXPECT_EQ(e.ColorAsHexColor(), "12AB3C");
}

TEST(FontNameEdit, ChangeOnlyForNewNames) {
    TFontNameEditSpr e;
    int changes = 0;
    e.OnChange = [&](QObject*) { ++changes; };
    e.SetFontName("Liberation Mono");
    EXPECT_EQ(changes, 1);
    e.SetFontName("Liberation Mono");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e.Edit()->toolTip(), "Liberation Mono");
    // SetFontName leaves the cursor at the start, so it is moved to the end first; otherwise the X
    // would stand before the name.
    e.Edit()->end(false);
    KeyClicks(e.Edit(), "X");
    EXPECT_EQ(e.FontName(), "Liberation MonoX");
    EXPECT_EQ(changes, 2);
}

// The chooser works on its own copy of the name, and the edit takes it over on OK alone. The
// dialog's result after Cancel holds the typed text, so it must not be used without the return
// value.
TEST(FontNameEdit, ChooserCancelKeepsAndOkTakesTheName) {
    TFontNameEditSpr e;
    e.SetFontName("Before");
    WhenModalOpens([](QDialog* dlg) {
        dlg->findChild<QLineEdit*>("ed_name")->setText("Other");
        dlg->findChild<QPushButton*>("bt_cancel")->click();
    });
    e.ButtonClick();
    EXPECT_EQ(e.FontName(), "Before");
    WhenModalOpens([](QDialog* dlg) {
        dlg->findChild<QLineEdit*>("ed_name")->setText("After");
        dlg->findChild<QPushButton*>("bt_ok")->click();
    });
    e.ButtonClick();
    EXPECT_EQ(e.FontName(), "After");
}
