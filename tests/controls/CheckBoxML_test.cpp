/*
 * Tests a check box and a radio button whose captions can wrap, running the same typed tests for
 * both. The tests set a caption and a width, then read back the text, the lines or the size that
 * follow from them. One test counts the layout requests that reach the parent, and the last one
 * renders a check box to an image and looks for ink on every line.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>

#include "CheckBoxML.h"
#include "RadioButtonML.h"
#include "ZelTextFontFuncs.h"

namespace {

template <class T>
struct MultiLineButton : ::testing::Test {};
using ButtonTypes = ::testing::Types<TCheckBoxML, TRadioButtonML>;
TYPED_TEST_SUITE(MultiLineButton, ButtonTypes);

// Counts the layout requests a widget receives.
struct LayoutRequests : QObject {
    int count = 0;
    // Returning false passes the event on, so counting does not disturb the layout.
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

// A width at which "word word word" wraps onto three lines.
int ThreeLineWidth(const QWidget& w) {
    // Two words on a line need the full width of "word word", and this is one pixel less. The
    // indicator has to use up at least the added "ww", or two words would fit after all.
    const QFontMetrics fm = w.fontMetrics();
    return fm.horizontalAdvance("word word") - 1 + fm.horizontalAdvance("ww");
}

}  // namespace

TYPED_TEST(MultiLineButton, WrappedCaptionGivesItsLineCountInTextHeights) {
    TypeParam b;
    EXPECT_TRUE(b.WordWrap());
    b.setText("word word word");
    b.show();
    b.resize(ThreeLineWidth(b), 20);
    EXPECT_EQ(b.CaptionLines(), (std::vector<std::string>{"word", "word", "word"}));
    EXPECT_EQ(b.sizeHint().height(), 3 * TextHeightOf(b.font()));
    EXPECT_EQ(b.height(), 3 * TextHeightOf(b.font()));  // without a layout it sizes itself

    // Wide enough: the plain single-line height.
    b.resize(1000, b.height());
    using TBase = std::conditional_t<std::is_same_v<TypeParam, TCheckBoxML>, QCheckBox, QRadioButton>;
    TBase plain("word word word");
    EXPECT_EQ(b.sizeHint().height(), plain.sizeHint().height());
    EXPECT_EQ(b.sizeHint().width(), plain.sizeHint().width());

    // Word wrap off: single-line whatever the width.
    b.resize(ThreeLineWidth(b), 20);
    b.SetWordWrap(false);
    EXPECT_EQ(b.sizeHint(), plain.sizeHint());
    EXPECT_EQ(b.CaptionLines(), (std::vector<std::string>{"word word word"}));
    EXPECT_FALSE(b.hasHeightForWidth());
}

TYPED_TEST(MultiLineButton, LineBreaksBecomeBlanksForGood) {
    TypeParam b;
    b.resize(400, 20);
    b.setText("one\r\ntwo");
    b.sizeHint();
    EXPECT_EQ(b.text(), "one two");
    b.setText("a\nb\r\rc");
    b.sizeHint();
    EXPECT_EQ(b.text(), "a b c");  // "a b  c" with its double blank made one
    // With wrapping off the caption keeps its line breaks.
    b.SetWordWrap(false);
    b.setText("x\ny");
    b.sizeHint();
    EXPECT_EQ(b.text(), "x\ny");
}

TYPED_TEST(MultiLineButton, SameBoundsStartNoLayout) {
    QWidget parent;
    parent.resize(500, 300);
    auto* b = new TypeParam(&parent);
    b->setText("word word word");
    parent.show();
    b->SetBounds(10, 10, ThreeLineWidth(*b), 3 * TextHeightOf(b->font()));
    // Delivers the requests left over from showing and placing the widget, which would otherwise
    // be counted below.
    QApplication::processEvents();
    LayoutRequests requests;
    parent.installEventFilter(&requests);
    b->SetBounds(b->x(), b->y(), b->width(), b->height());
    // Layout requests are posted, so they arrive only once events are processed.
    QApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
    b->SetBounds(b->x(), b->y(), b->width() + 1, b->height());
    QApplication::processEvents();
    EXPECT_GT(requests.count, 0);
}

TEST(CheckBoxML, DrawsEveryLineAndToggles) {
    TCheckBoxML b;
    b.setText("word word word");
    b.resize(ThreeLineWidth(b), 10);
    b.show();
    // Sized after show(), so that any height the widget gives itself is included.
    QImage img(b.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    b.render(&img);
    // Ink in each of the three line bands, right of the indicator.
    const int h = TextHeightOf(b.font());
    // The three lines are centred as one block; with a height of exactly 3 * h the first one
    // starts at 0.
    const int top = (b.height() - 3 * h) / 2;
    for (int line = 0; line < 3; ++line) {
        int ink = 0;
        for (int y = top + line * h; y < top + (line + 1) * h; ++y)
            for (int x = b.width() / 3; x < b.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) ++ink;
        EXPECT_GT(ink, 0) << line;
    }
    b.click();
    EXPECT_TRUE(b.isChecked());
}
