/*
 * Tests a line-drawing helper and a check box that draws an arrow, square or circle, mostly by
 * painting into an image and comparing the black pixels. Pixels are held as sets of (x, y), so
 * neither drawing order nor overdrawing matters. Other tests send mouse presses and record the
 * change callback, or compare the control's size with its hint.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "ImageCheckBox.h"
#include "ZelControlHelpers.h"

namespace {

using TPixels = std::set<std::pair<int, int>>;

// The black pixels of the control drawn on white.
TPixels BlackPixels(QWidget& w) {
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w.render(&img);
    // Only exact black is collected, so a pixel softened to grey by antialiasing would be missing
    // from the set.
    TPixels out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(Qt::black)) out.insert({x, y});
    return out;
}

// Horizontal runs: (x, y, length) each.
TPixels Runs(const std::vector<std::array<int, 3>>& runs) {
    TPixels out;
    for (const auto& r : runs)
        for (int i = 0; i < r[2]; ++i) out.insert({r[0] + i, r[1]});
    return out;
}

void Click(QWidget& w, Qt::MouseButton b) {
    // Only a press is sent, without a release, so the toggling expected below must happen on the
    // press. (5, 5) lies inside the default 25 x 25 control.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

}  // namespace

TEST(DrawLineNoEnd, EndPointIsLeftOut) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&img);
        p.setPen(Qt::black);
        DrawLineNoEnd(p, 1, 1, 5, 1);   // right
        DrawLineNoEnd(p, 6, 6, 6, 3);   // up
        DrawLineNoEnd(p, 2, 3, 2, 3);   // empty
        DrawLineNoEnd(p, 0, 7, 3, 4);   // diagonal up right
    }
    TPixels got;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (img.pixelColor(x, y) == QColor(Qt::black)) got.insert({x, y});
    const TPixels want = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 6}, {6, 5}, {6, 4},
                          {0, 7}, {1, 6}, {2, 5}};
    EXPECT_EQ(got, want);
}

TEST(ImageCheckBox, ArrowRows) {
    TImageCheckBox box;
    EXPECT_EQ(box.size(), QSize(25, 25));
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(box.IconSize(), 11);
    EXPECT_EQ(box.IconType(), itArrow);
    EXPECT_FALSE(box.AutoSize());
    // A new control: lines at y = 10..15 from x = 7..12, lengths 11, 9, ..., 1.
    EXPECT_EQ(BlackPixels(box), Runs({{7, 10, 11}, {8, 11, 9}, {9, 12, 7}, {10, 13, 5}, {11, 14, 3},
                                      {12, 15, 1}}));

    // The panels' arrow: 10 on 12 x 12.
    box.SetIconSize(10);
    // AutoSize makes the control the icon plus one pixel on each side: 10 + 2 = 12.
    box.SetAutoSize(true);
    EXPECT_EQ(box.size(), QSize(12, 12));
    EXPECT_EQ(BlackPixels(box), Runs({{1, 4, 10}, {2, 5, 8}, {3, 6, 6}, {4, 7, 4}, {5, 8, 2}}));
    box.SetChecked(true);
    // Checked, the arrow points up: the longest row is at the bottom, y = 9, and the rows shrink
    // by two up to y = 5.
    EXPECT_EQ(BlackPixels(box), Runs({{1, 9, 10}, {2, 8, 8}, {3, 7, 6}, {4, 6, 4}, {5, 5, 2}}));
}

TEST(ImageCheckBox, SquareAndCircle) {
    TImageCheckBox box;
    box.resize(12, 12);
    box.SetIconSize(10);
    box.SetIconType(itSquare);
    // Outline from (1, 1) to (11, 11) without the far corner.
    TPixels outline;
    // i stops at 9, so the right and bottom sides end at 10 and (11, 11) stays out.
    for (int i = 0; i < 10; ++i) {
        outline.insert({1, 1 + i});
        outline.insert({1 + i, 1});
        outline.insert({11, 1 + i});
        outline.insert({1 + i, 11});
    }
    EXPECT_EQ(BlackPixels(box), outline);
    box.SetChecked(true);
    // The filled square covers 1 to 10 each way, 100 pixels, and so leaves out the outline's right
    // and bottom sides at 11.
    TPixels filled;
    for (int y = 1; y < 11; ++y)
        for (int x = 1; x < 11; ++x) filled.insert({x, y});
    EXPECT_EQ(BlackPixels(box), filled);

    box.SetIconType(itCircle);
    EXPECT_TRUE(box.Checked());
    const TPixels disc = BlackPixels(box);
    EXPECT_TRUE(disc.count({6, 6}));  // filled centre
    box.SetChecked(false);
    const TPixels ring = BlackPixels(box);
    EXPECT_FALSE(ring.count({6, 6}));
    EXPECT_GT(ring.size(), 20u);
    for (const auto& p : ring) {  // inside the icon's square
        EXPECT_GE(p.first, 1);
        EXPECT_LT(p.first, 11);
        EXPECT_GE(p.second, 1);
        EXPECT_LT(p.second, 11);
    }
    EXPECT_LT(ring.size(), disc.size());
    // std::includes needs sorted ranges, which std::set provides. Filling must keep the whole
    // ring.
    EXPECT_TRUE(std::includes(disc.begin(), disc.end(), ring.begin(), ring.end()));
}

TEST(ImageCheckBox, ClicksAndChanges) {
    TImageCheckBox box;
    std::vector<bool> seen;
    box.OnChange = [&](QObject* s) {
        EXPECT_EQ(s, &box);
        seen.push_back(box.Checked());
    };
    Click(box, Qt::RightButton);
    Click(box, Qt::MiddleButton);
    // The box is already unchecked, so this changes nothing and must not report.
    box.SetChecked(false);
    EXPECT_TRUE(seen.empty());
    Click(box, Qt::LeftButton);
    box.SetChecked(true);
    Click(box, Qt::LeftButton);
    // The first click gives true, SetChecked(true) repeats the state silently, and the second
    // click gives false.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    box.SetIconType(itSquare);
    box.SetIconSize(20);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ImageCheckBox, PreferredSizeFollowsIconSize) {
    TImageCheckBox box;
    // The hint is the icon size plus 2: 11 gives 13, 7 gives 9.
    EXPECT_EQ(box.sizeHint(), QSize(13, 13));
    box.SetIconSize(7);
    EXPECT_EQ(box.sizeHint(), QSize(9, 9));
    EXPECT_EQ(box.size(), QSize(25, 25));  // AutoSize off
    // Switching AutoSize on resizes at once, and later icon sizes follow: 16 + 2 = 18.
    box.SetAutoSize(true);
    EXPECT_EQ(box.size(), QSize(9, 9));
    box.SetIconSize(16);
    EXPECT_EQ(box.size(), QSize(18, 18));
}
