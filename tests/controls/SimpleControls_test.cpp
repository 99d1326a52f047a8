/*
 * Checks small widgets by what they paint, how large they make themselves and which events they
 * report. Painted results are rendered into an image over a known background and compared pixel by
 * pixel, so an untouched pixel can be told from a painted one. Text sizes are computed from the
 * widget's own font metrics, which keeps the expectations independent of the installed fonts. The
 * splitter tests need a shown box, because the handle gets its final size from the layout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "ColumnLabel.h"
#include "PaddingButton.h"
#include "RawPanel.h"
#include "StretchImage.h"
#include "StyleSplitter.h"

namespace {

// A splitter of two panes whose handle is 10 pixels across and Length pixels along.
struct SplitterFixture {
    TStyleSplitterBox box;
    // The split direction gets 110 pixels, which leaves 100 for the panes beside the 10 of the
    // handle. The box takes ownership of the panes.
    explicit SplitterFixture(Qt::Orientation o, int length) : box(o) {
        box.setHandleWidth(10);
        box.addWidget(new QWidget);
        box.addWidget(new QWidget);
        box.resize(o == Qt::Horizontal ? QSize(110, length) : QSize(length, 110));
        box.show();
    }
    // Qt keeps a hidden handle at index 0, so the one between the two panes is number 1.
    TStyleSplitter* Handle() { return qobject_cast<TStyleSplitter*>(box.handle(1)); }
};

// Drawing without the window background flag leaves the fill colour wherever the widget's own
// painting does not reach.
QImage Render(QWidget& w, QColor background = Qt::white) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(background);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

}  // namespace

TEST(StyleSplitter, DotsOfAnUprightSplitter) {
    // A horizontal splitter puts its panes side by side, so the handle between them stands
    // upright.
    SplitterFixture f(Qt::Horizontal, 100);
    auto* h = f.Handle();
    ASSERT_EQ(h->size(), QSize(10, 100));
    h->Style = ssStyleDots;
    QPalette pal = h->palette();
    pal.setColor(QPalette::Window, QColor(200, 200, 200));
    pal.setColor(QPalette::Dark, QColor(10, 20, 30));
    h->setPalette(pal);
    QImage img = Render(*h);
    std::vector<int> dotRows;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 10; ++x)
            if (img.pixelColor(x, y) == QColor(10, 20, 30)) {
                EXPECT_EQ(x, 5);
                dotRows.push_back(y);
            }
    // Five dots, 3 pixels apart, lie around the middle row 50: from 50 - 6 = 44 to 50 + 6 = 56.
    // The column is 10 / 2 = 5.
    EXPECT_EQ(dotRows, (std::vector<int>{44, 47, 50, 53, 56}));
}

TEST(StyleSplitter, NoneDrawsNothingAndShortLineSplitterShowsNoLine) {
    SplitterFixture f(Qt::Horizontal, 100);
    auto* h = f.Handle();
    ASSERT_EQ(h->size(), QSize(10, 100));
    EXPECT_EQ(h->Style, ssStyleNone);
    // A colour unlikely in any palette makes even a plain background fill show up.
    QImage img = Render(*h, QColor(1, 2, 3));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(img.pixelColor(x, y), QColor(1, 2, 3));

    QPalette pal = h->palette();
    pal.setColor(QPalette::Dark, QColor(10, 20, 30));
    h->setPalette(pal);
    h->Style = ssStyleOrthLine;
    img = Render(*h);
    // The line spans the full width at row 45, while row 44 just above is still blank. The same
    // style on a handle 45 pixels long must leave all pixels white.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(img.pixelColor(x, 45), QColor(10, 20, 30));
    EXPECT_EQ(img.pixelColor(3, 44), QColor(Qt::white));
    SplitterFixture shortOne(Qt::Horizontal, 45);
    h = shortOne.Handle();
    h->setPalette(pal);
    h->Style = ssStyleOrthLine;
    ASSERT_EQ(h->size(), QSize(10, 45));
    img = Render(*h);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white));
}

TEST(StyleSplitter, BoxGivesItsStyleToHandles) {
    TStyleSplitterBox box(Qt::Vertical);
    // The style is set before any pane exists, so it has to be handed to the handles as they are
    // created.
    box.SetSplitterStyle(ssStyleDots);
    box.addWidget(new QWidget);
    box.addWidget(new QWidget);
    auto* h = qobject_cast<TStyleSplitter*>(box.handle(1));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Style, ssStyleDots);
    EXPECT_FALSE(h->IsUpright());
}

TEST(RawPanel, AnyButtonPressIsAClickWithoutFocus) {
    QWidget top;
    QPushButton focused(&top);
    TRawPanel panel(&top);
    top.show();
    focused.setFocus();
    int clicks = 0;
    panel.OnClick = [&](QObject* s) {
        EXPECT_EQ(s, &panel);
        ++clicks;
    };
    // A press and its release together count as one click, for the right button as well as the
    // left, hence two in all.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), b, b, Qt::NoModifier);
        QApplication::sendEvent(&panel, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), b, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&panel, &release);
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(panel.size(), QSize(100, 100));
}

TEST(ColumnLabel, ColumnsFollowTheWidestCell) {
    TColumnLabel label;
    QFontMetrics fm(label.font());
    // Tabs separate cells and line breaks separate rows. The second column starts 20 pixels after
    // the widest cell of the first.
    label.SetCaption("short\tx\r\na much longer cell\ty");
    auto lefts = label.ColumnLefts();
    ASSERT_EQ(lefts.size(), 2u);
    EXPECT_EQ(lefts[0], 0);
    EXPECT_EQ(lefts[1], fm.horizontalAdvance("a much longer cell") + 20);
    EXPECT_EQ(label.sizeHint().height(), 2 * fm.height());

    // The leading mark is stripped from the text. A row with a single cell does not widen the
    // column, so the short "ab" sets its width despite the long title.
    label.SetCaption("#CLS#A very long title that runs on\r\nab\tcd");
    EXPECT_EQ(label.Cells()[0][0], "A very long title that runs on");
    EXPECT_EQ(label.ColumnLefts()[1], fm.horizontalAdvance("ab") + 20);

    label.SetFixedColumnWidth(50);
    EXPECT_EQ(label.ColumnLefts()[1], 50);

    label.SetCaption("");
    // With no text there is no row to measure, and a fixed height of 21 applies.
    EXPECT_EQ(label.sizeHint().height(), 21);
}

TEST(ColumnLabel, FormattingPrefixes) {
    TColumnLabel label;
    auto plain = label.CellLook("\\b\\c007500 word");
    EXPECT_EQ(plain.Text, "\\b\\c007500 word");
    EXPECT_FALSE(plain.Bold);
    label.SetFormattingEnabled(true);
    // Both prefixes and the space after them are removed from the text. The six hex digits are
    // red, green and blue, so 007500 is a mid green.
    auto look = label.CellLook("\\b\\c007500 word");
    EXPECT_EQ(look.Text, "word");
    EXPECT_TRUE(look.Bold);
    EXPECT_EQ(look.Color, QColor(0x00, 0x75, 0x00));
    // Bold and colour hold for one cell only and do not carry over to the next call.
    auto next = label.CellLook("other");
    EXPECT_FALSE(next.Bold);
    EXPECT_EQ(next.Color, QColor(Qt::black));
    // A prefix run must end in a space. Without one the text is returned unchanged, the valid \b
    // included.
    EXPECT_EQ(label.CellLook("\\b\\nospace").Text, "\\b\\nospace");
    EXPECT_EQ(label.CellLook("\\cXYZXYZ w").Color, QColor(Qt::black));
    EXPECT_EQ(label.CellLook("\\c9B0000 w").Color, QColor(0x9B, 0, 0));
}

TEST(PaddingButton, SizeIsCaptionPlusPadding) {
    TPaddingButton b("Some caption");
    QFontMetrics fm(b.font());
    const int tw = fm.horizontalAdvance("Some caption");
    // The padding counts on both sides: 12 left and right, 3 above and below. A horizontal padding
    // of 20 therefore adds 40.
    EXPECT_EQ(b.size(), QSize(tw + 24, fm.height() + 6));
    b.SetPaddingHorizontal(20);
    EXPECT_EQ(b.width(), tw + 40);
    // The forced size shows whether the setter recalculates: an equal value must leave the width
    // of 5 alone.
    b.resize(5, 5);
    b.SetPaddingHorizontal(20);  // the same value changes nothing
    EXPECT_EQ(b.width(), 5);
    b.SetPaddingVertical(10);
    EXPECT_EQ(b.height(), fm.height() + 20);
}

TEST(StretchImage, EdgesContinueThePicture) {
    QImage pic(200, 50, QImage::Format_ARGB32);
    // Red holds the column and green the row. As 200 is less than 256, a colour tells exactly
    // which source pixel was drawn.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x) pic.setPixelColor(x, y, QColor(x % 256, y, 7));
    TStretchImage si;
    EXPECT_EQ(si.OriginalImageWidth(), 0);
    si.resize(600, 50);
    si.SetPicture(pic);
    EXPECT_EQ(si.OriginalImageWidth(), 200);
    QImage out = Render(si);
    // The picture fills columns 0 to 199, and the space to the right repeats its last column row
    // by row.
    for (int y : {0, 25, 49}) {
        EXPECT_EQ(out.pixelColor(10, y), pic.pixelColor(10, y));
        for (int x : {200, 400, 599}) EXPECT_EQ(out.pixelColor(x, y), pic.pixelColor(199, y)) << x;
    }
    // Centred, the picture starts at (600 - 200) / 2 = 200. The left gap now repeats column 0 and
    // the right gap column 199.
    si.OrientationHorizontal = ohCenter;
    out = Render(si);
    EXPECT_EQ(out.pixelColor(200, 10), pic.pixelColor(0, 10));
    EXPECT_EQ(out.pixelColor(0, 10), pic.pixelColor(0, 10));
    EXPECT_EQ(out.pixelColor(599, 10), pic.pixelColor(199, 10));

    si.DrawBorderBottom = true;
    si.BorderColor = QColor(1, 2, 3);
    out = Render(si);
    EXPECT_EQ(out.pixelColor(300, 49), QColor(1, 2, 3));

    TStretchImage empty;
    empty.DrawBorderTop = true;
    empty.BorderColor = QColor(1, 2, 3);
    out = Render(empty);
    EXPECT_EQ(out.pixelColor(5, 0), QColor(Qt::white));  // no picture, no borders
}

TEST(StretchImage, LargerPictureIsClipped) {
    QImage pic(300, 300, QImage::Format_ARGB32);
    pic.fill(QColor(9, 9, 9));
    TStretchImage si;
    si.resize(100, 100);
    si.SetPicture(pic);
    // Aligned right and bottom, the picture starts at 100 - 300 = -200 on both axes and must still
    // cover both opposite corners.
    si.OrientationHorizontal = ohRight;
    si.OrientationVertical = ovBottom;
    QImage out = Render(si);
    EXPECT_EQ(out.pixelColor(0, 0), QColor(9, 9, 9));
    EXPECT_EQ(out.pixelColor(99, 99), QColor(9, 9, 9));
}
