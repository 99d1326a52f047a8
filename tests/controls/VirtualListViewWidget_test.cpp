// The virtual list view as a widget (offscreen): what the model shows, check images,
// colours painted per item, keys and header clicks; the locale's date tokens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>

#include "VirtualListView.h"
#include "ZelLocaleFormats.h"

namespace {

// sendEvent delivers the event before it returns, so the caller can check the list's state on the
// very next line. It does not take ownership, which is why the event can live on the stack.
void PressKey(QWidget* AWidget, int AKey) {
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
}

// Header columns and item cells are numbered differently here: header column 0 is text cell 0,
// column 1 is integer cell 0 and column 2 is text cell 1. An item added as {"a", "k"}, {7}
// therefore shows a, 007 and Key.
class VirtualListWidget : public ::testing::Test {
protected:
    void SetUp() override {
        V.resize(400, 300);
        V.AddColumn(vlvColCustomStr, 0, "Name", 150);
        V.AddColumn(vlvColCustomInt, 0, "Size", 100, 0, taRightJustify, vlvEditNone, vlvFormatLeadingZeros3);
        V.AddColumn(vlvColCustomStr, 1, "Opt", 100, 0, taCenter, vlvEditNone, vlvFormatShowOption, {"k=Key"});
    }
    // The text goes through QVariant::toString(), so a row the model does not have and an empty
    // cell both read as "".
    QString Cell(int ARow, int AColumn, int ARole = Qt::DisplayRole) {
        return V.ListModel()->data(V.ListModel()->index(ARow, AColumn), ARole).toString();
    }
    TVirtualListView V;
};

TEST_F(VirtualListWidget, ModelShowsTheCoresRowsAndHeader) {
    QAbstractItemModel* m = V.ListModel();
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Size");
    EXPECT_EQ(V.horizontalHeader()->sectionSize(0), 150);
    V.AddItem(1, false, {"äpfel", "k"}, {7});
    V.AddItem(2, false, {"birne", "z"}, {1234});
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("äpfel"));
    EXPECT_EQ(Cell(0, 1), "007");
    EXPECT_EQ(Cell(0, 2), "Key");
    EXPECT_EQ(Cell(1, 2), "z");
    EXPECT_EQ(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    // Batch mode: the model learns the new count at the end.
    V.BeginUpdate();
    for (int i = 0; i < 100; ++i) V.AddItem(10 + i, false, {"x"}, {i});
    EXPECT_EQ(m->rowCount(), 2);
    V.EndUpdate();
    EXPECT_EQ(m->rowCount(), 102);
    // A caption change reaches the header.
    V.SetColumnCaption(vlvColCustomInt, 0, "Bytes");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Bytes");
    // The filter decides which items the rows show.
    V.Filters.push_back({vlvColCustomStr, 0, "birne", 0, 0, 0});
    // The filter record holds column type, cell index, text, integer, mode and kind. Mode 0 with
    // kind 0 asks for equal text, so of the 102 items just the one named birne passes.
    V.SetFilterOn(true);
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(Cell(0, 1), "1234");
    EXPECT_EQ(Cell(1, 0), "");
}

TEST_F(VirtualListWidget, CheckImagesAsDecoration) {
    V.AddItem(1, false, {"a"}, {});
    V.AddItem(2, false, {"b"}, {});
    V.ItemStore[1].Checked = true;
    // ImageIndex 0 would name the unchecked image, so a list that drew the item's own index
    // instead of its check state would fail below.
    V.ItemStore[1].ImageIndex = 0;
    EXPECT_TRUE(V.ListModel()->data(V.ListModel()->index(0, 0), Qt::DecorationRole).isNull());
    V.SetCheckboxes(true);
    ASSERT_EQ(V.CheckImages().size(), 2u);
    EXPECT_NE(V.CheckImages()[0], V.CheckImages()[1]);
    const QVariant unchecked = V.ListModel()->data(V.ListModel()->index(0, 0), Qt::DecorationRole);
    const QVariant checked = V.ListModel()->data(V.ListModel()->index(1, 0), Qt::DecorationRole);
    EXPECT_EQ(unchecked.value<QImage>(), V.CheckImages()[0]);
    EXPECT_EQ(checked.value<QImage>(), V.CheckImages()[1]);  // whatever its ImageIndex
    EXPECT_TRUE(V.ListModel()->data(V.ListModel()->index(1, 1), Qt::DecorationRole).isNull());
    V.SetCheckboxes(false);
    EXPECT_TRUE(V.CheckImages().empty());
    EXPECT_TRUE(V.ListModel()->data(V.ListModel()->index(1, 0), Qt::DecorationRole).isNull());
}

// Counts the pixels of a rectangle that are close to a colour.
int CountPixels(const QImage& AImage, const QRect& ARect, QColor AColor) {
    int n = 0;
    // The lower and right bounds are clipped to the image; the top and left must already be
    // non-negative.
    for (int y = ARect.top(); y <= ARect.bottom() && y < AImage.height(); ++y)
        for (int x = ARect.left(); x <= ARect.right() && x < AImage.width(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            // Each channel may be off by up to 39, which lets in slightly blended glyph edges but
            // keeps blue, red and green apart.
            if (std::abs(c.red() - AColor.red()) < 40 && std::abs(c.green() - AColor.green()) < 40 &&
                std::abs(c.blue() - AColor.blue()) < 40)
                ++n;
        }
    return n;
}

// The filter leaves item 1 in row 0, while store index 0 holds the red item. Colours looked up by
// row number instead of store index would paint the text red.
TEST_F(VirtualListWidget, AFilteredRowIsPaintedWithItsOwnItemsColours) {
    QFont f = V.font();
    f.setPixelSize(20);
    V.setFont(f);
    V.verticalHeader()->setDefaultSectionSize(30);
    V.AddItem(1, false, {"WWWWWW"}, {});
    V.AddItem(2, false, {"MMMMMM"}, {});
    V.ItemStore[0].FontColor = 0x0000FF;  // red (BGR)
    V.ItemStore[1].FontColor = 0xFF0000;  // blue
    // Entry 1 belongs to header column 1 and wins there over FontColor, as the CellStyleOfRow
    // check at the end shows with 0x00C000.
    V.ItemStore[1].CellFontColors = {0xFF0000, 0x00C000};
    V.Filters.push_back({vlvColCustomStr, 0, "MMMMMM", 0, 0, 0});
    V.SetFilterOn(true);
    V.show();
    ASSERT_EQ(V.ListModel()->rowCount(), 1);
    const QImage shot = V.viewport()->grab().toImage();
    const QRect row0 = V.visualRect(V.ListModel()->index(0, 0));
    EXPECT_GT(CountPixels(shot, row0, Qt::blue), 5);
    EXPECT_EQ(CountPixels(shot, row0, Qt::red), 0);
    // DefaultDraw paints in the palette's colours only.
    V.DefaultDraw = true;
    const QImage plain = V.viewport()->grab().toImage();
    EXPECT_EQ(CountPixels(plain, row0, Qt::blue), 0);
    // The style set of an item reaches the painted font.
    TFontStyles style;
    TGraphicsColor color = 0;
    V.ItemStore[1].FontStyle.Bold = true;
    ASSERT_TRUE(V.CellStyleOfRow(0, 1, style, color));
    EXPECT_TRUE(style.Bold);
    EXPECT_EQ(color, 0x00C000u);
}

TEST_F(VirtualListWidget, EmptyCellsOfASelectedRowTakeTheHighlightColour) {
    V.verticalHeader()->setDefaultSectionSize(30);
    V.AddItem(1, false, {"text", ""}, {5});  // the Opt cell (column 2) is empty
    // Red and blue are both zero, so the value means the same green in BGR and in QColor's RGB
    // order.
    V.ColorHighlight = 0x00C000;            // green
    V.show();
    V.activateWindow();
    V.setFocus();
    QApplication::processEvents();
    if (!V.hasFocus()) GTEST_SKIP() << "the platform gives no focus";
    V.SelectRow(0, true);
    const QImage shot = V.viewport()->grab().toImage();
    const QRect empty = V.visualRect(V.ListModel()->index(0, 2));
    const QRect filled = V.visualRect(V.ListModel()->index(0, 1));
    // Cells are judged by area: more than half of the empty cell must be green, less than half of
    // the cell showing 005.
    EXPECT_GT(CountPixels(shot, empty, QColor(0, 0xC0, 0)), empty.width() * empty.height() / 2);
    EXPECT_LT(CountPixels(shot, filled, QColor(0, 0xC0, 0)), filled.width() * filled.height() / 2);
}

TEST_F(VirtualListWidget, DelKeyHeaderClicksAndAutoSize) {
    V.SetMultiSelect(true);
    // IDs 0 to 4 carry the names e, d, c, b, a. Deleting rows 1 and 3 leaves IDs 0, 2, 4 with e,
    // c, a, which is why index 1 then holds ID 2 and the two sorts begin with a and then e.
    for (int i = 0; i < 5; ++i) V.AddItem(i, false, {std::string(1, char('e' - i))}, {i});
    V.SelectRow(1, true);
    V.SelectRow(3, true);
    EXPECT_EQ(V.SelectedRowCount(), 2);
    PressKey(&V, Qt::Key_Delete);
    ASSERT_EQ(V.ItemCount(), 3);
    EXPECT_EQ(V.ListModel()->rowCount(), 3);
    EXPECT_EQ(V.ItemStore[1].ID, 2);
    V.AllowDelKey = false;
    V.SelectRow(0, true);
    PressKey(&V, Qt::Key_Delete);
    EXPECT_EQ(V.ItemCount(), 3);
    // A click on the Name header sorts ascending, the next one descending.
    emit V.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(Cell(0, 0), "a");
    emit V.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(Cell(0, 0), "e");
    // With auto size the widths follow the control.
    V.SetColumnAutoSize(true);
    V.resize(630, 300);
    V.show();
    QApplication::processEvents();
    EXPECT_EQ(V.horizontalHeader()->sectionSize(0), 257);  // 150 of 350 weights on 600 pixels
    // 100 of 350 weights give 171.4 pixels, cut to 171; 30 of the 630 pixels are kept out of the
    // sharing.
    EXPECT_EQ(V.horizontalHeader()->sectionSize(1), 171);
}

TEST(LocaleFormats, QtFormatsBecomeDateTokens) {
    struct Case {
        const char* qt;
        const char* tokens;
    };
    // Minutes turn from mm into nn because mm means the month in the result. MMM shrinks to mm, HH
    // becomes hh, AP and t vanish with their neighbouring blank, and zzz vanishes while the dot
    // before it stays. Single-quoted literals become double-quoted, and the doubled quote in
    // 'o''clock' comes out as one.
    const Case cases[] = {
        {"dd.MM.yyyy", "dd.mm.yyyy"},
        {"M/d/yy", "m/d/yy"},
        {"d MMM yyyy", "d mm yyyy"},
        {"HH:mm:ss", "hh:nn:ss"},
        {"h:mm:ss AP t", "h:nn:ss"},
        {"AP h:mm:ss", "h:nn:ss"},
        {"t HH:mm:ss", "hh:nn:ss"},
        {"HH:mm:ss.zzz", "hh:nn:ss."},
        {"H:mm:ss ap", "h:nn:ss"},
        {"HH 'h' mm 'min' ss 's' t", "hh \"h\" nn \"min\" ss \"s\""},
        {"yyyy'T'HH", "yyyy\"T\"hh"},
        {"dd/MM 'o''clock'", "dd/mm \"o'clock\""},
        {"yy. M. d.", "yy. m. d."},
    };
    for (const Case& c : cases) EXPECT_EQ(QtFormatToDatePattern(QString::fromUtf8(c.qt)), c.tokens) << c.qt;
    // Non-Latin literals pass unchanged.
    EXPECT_EQ(QtFormatToDatePattern(QString::fromUtf8("H時mm分ss秒 t")), "h時nn分ss秒");
    // Whatever the locale, the result formats and reads back through the base routines.
    for (const char* name : {"C", "en_US", "de_DE", "ko_KR", "zh_CN", "fr_CA", "hu_HU"}) {
        const QLocale loc(QString::fromLatin1(name));
        const std::string pattern = LocaleShortDateFormat(loc) + " " + LocaleLongTimeFormat(loc);
        TDateTime t = 0, tm = 0;
        ASSERT_TRUE(TryEncodeDate(2024, 11, 25, t));
        ASSERT_TRUE(TryEncodeTime(13, 14, 15, 0, tm));
        const std::string text = FormatDateTimeByPattern(pattern, t + tm);
        EXPECT_NE(text.find("25"), std::string::npos) << name << ": " << text;
        // 13 must appear even for a locale with a 12-hour clock, since the AP marker is dropped
        // and the hour is written in 24-hour form.
        EXPECT_NE(text.find("13"), std::string::npos) << name << ": " << text;
        // A pattern with a two-digit year is left out of the read-back, as its text does not hold
        // the century.
        if (pattern.find("yyyy") != std::string::npos) {
            EXPECT_DOUBLE_EQ(ParseDateByPattern(text, pattern, -1), t + tm) << name << ": " << text;
        }
    }
}

}  // namespace
