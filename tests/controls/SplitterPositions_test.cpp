// The split maths on a fake geometry: side A is aligned (it keeps its size when the panel
// is resized) and can never be smaller than its minimum, as the widget does it.
#include <gtest/gtest.h>

#include <algorithm>

#include "SplitterPositions.h"

namespace {

// The size of side B is derived from the other values, so the three parts add up to the extent
// whatever a test changes. Tests write the fields directly to stand for a resize or a drag.
struct FakeGeometry : TSplitterGeometry {
    bool splitter = true, window = true;
    int32_t e = 400, s = 5, a = 98, minA = 50, minB = 50;
    int moves = 0;
    bool HasSplitter() const override { return splitter; }
    bool HasSideA() const override { return true; }
    bool HasSideB() const override { return true; }
    int32_t Extent() const override { return e; }
    int32_t SplitterThickness() const override { return s; }
    int32_t SideASize() const override { return a; }
    int32_t SideBSize() const override { return e - a - s; }
    int32_t SideAMinimum() const override { return minA; }
    int32_t SideBMinimum() const override { return minB; }
    // Returns the size side A really took, which may differ from the request. Only the lower limit
    // is applied here; keeping room for side B is left to the caller.
    int32_t MoveSplit(int32_t P) override {
        ++moves;
        a = std::max(P, minA);
        return a;
    }
    bool WindowExists() const override { return window; }
};

// The geometry must be declared before the positions object, which is built on it and sees later
// changes to its fields.
struct Positions : ::testing::Test {
    FakeGeometry g;
    TSplitterPositions pos{g};
};

}  // namespace

TEST(SplitterRounding, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(197.5), 198);
    EXPECT_EQ(RoundHalfEven(198.5), 198);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(2.4999), 2);
}

TEST_F(Positions, RelativeSplitInTenThousandths) {
    struct Case {
        // Side A is extent * value / 10000 less half the splitter: 402 gives 201 - 2.5 = 198.5, so
        // 198; 1000 at 3333 gives 333.3 - 2.5 = 330.8, so 331.
        int32_t extent, value;
        int32_t sideA;
    } cases[] = {{400, 5000, 198}, {402, 5000, 198}, {400, 2500, 98}, {1000, 3333, 331}};
    for (const Case& c : cases) {
        g.e = c.extent;
        // Each case starts from the same place, one that no case expects, so a move that did not
        // happen would be noticed.
        g.a = 60;
        pos.Position = 60;
        pos.SetSplitterPositionRelative(c.value);
        EXPECT_EQ(g.a, c.sideA) << c.extent << " " << c.value;
        EXPECT_EQ(pos.Position, c.sideA);
        // Reading back uses the rounded pixel position, so the value may differ from the one set:
        // 5000 at 400 pixels returns 5012.
        EXPECT_EQ(pos.GetSplitterPositionRelative(),
                  RoundHalfEven((c.sideA + 2.5) / c.extent * 10000));
    }
}

TEST_F(Positions, FractionsOutsideZeroToOneAreRefused) {
    pos.SetSplitterPositionRelative(5000);
    const double before = pos.Relative;
    for (double f : {1.0, 1.5, -0.0001, -1.0}) {
        EXPECT_FALSE(pos.SetRelativePosition(f)) << f;
        EXPECT_EQ(pos.Relative, before);
        EXPECT_EQ(g.a, 198);
    }
    // The counter is cleared so that it covers just the two calls below. 10000 stands for the
    // fraction 1.0, which is already out of range.
    g.moves = 0;
    pos.SetSplitterPositionRelative(10000);
    pos.SetSplitterPositionRelative(-1);
    EXPECT_EQ(g.moves, 0);
}

TEST_F(Positions, ClampToTheSidesMinimums) {
    // With 120 pixels, 50 is the lowest position and 120 - 50 = 70 the highest, so 10 and 100 are
    // pulled to these ends.
    g.e = 120;
    int32_t p = 10;
    EXPECT_TRUE(pos.ClampPosition(p));
    EXPECT_EQ(p, 50);
    p = 100;
    EXPECT_TRUE(pos.ClampPosition(p));
    EXPECT_EQ(p, 70);
    // 90 pixels cannot hold two minimums of 50. No position is valid, and a fraction set in this
    // state must leave both the side and the stored position alone.
    g.e = 90;
    p = 45;
    EXPECT_FALSE(pos.ClampPosition(p));
    g.a = 60;
    pos.Position = 60;
    EXPECT_FALSE(pos.SetRelativePosition(0.5));
    EXPECT_EQ(g.a, 60);
    EXPECT_EQ(pos.Position, 60);
}

TEST_F(Positions, ResizeBehaviours) {
    // rbFixedSideB: the user drags side B to 150, then the panel grows by 100.
    pos.SetResizeBehavior(rbFixedSideB);
    pos.DragStarted();
    g.a = 400 - 150 - 5;
    g.e = 500;
    pos.Resize();  // while dragging nothing is re-applied
    EXPECT_EQ(g.a, 245);
    // The extent goes back to 400 before the drag ends, because side B's size is measured at that
    // moment: 400 - 245 - 5 = 150.
    g.e = 400;
    pos.DragEnded();
    EXPECT_EQ(pos.FixedSideSize, 150);
    g.e = 500;
    pos.Resize();
    EXPECT_EQ(g.e - g.a - g.s, 150);
    EXPECT_EQ(pos.Position, 345);

    // rbFixedSideA keeps side A whatever the width.
    pos.SetResizeBehavior(rbFixedSideA);
    EXPECT_EQ(pos.FixedSideSize, 345);
    g.e = 700;
    pos.Resize();
    EXPECT_EQ(g.a, 345);
}

TEST_F(Positions, ProportionalKeepsTheFraction) {
    pos.SetRelativePosition(0.25);
    EXPECT_EQ(g.a, 98);  // round(100 - 2.5)
    // The widths follow one another on one object. The fraction must not be taken anew from the
    // rounded pixels, or the errors would add up; one pixel of deviation is allowed.
    for (int32_t e : {800, 333, 1201, 400, 257}) {
        g.e = e;
        pos.Resize();
        EXPECT_NEAR(pos.GetRelativePosition(), 0.25, 1.0 / e) << e;
        EXPECT_EQ(pos.Position, g.a);
    }
}

TEST_F(Positions, FixedShareBehavioursMoveAtOnce) {
    // The fixed shares are 1/2, 1/3 and 2/3 of the extent less 2.5: 133.3 - 2.5 gives 131 and
    // 266.7 - 2.5 gives 264. At 700 they become 348, 231 and 464.
    struct Case {
        TSplitterPanelResizeBehavior behavior;
        int32_t sideA;
    } cases[] = {{rbMiddle, 198}, {rbThirdOne, 131}, {rbThirdTwo, 264}};
    for (const Case& c : cases) {
        // Returning to the proportional behaviour and to 60 makes the next call a real change, and
        // it must move the split without waiting for a resize.
        pos.SetResizeBehavior(rbProportional);
        g.a = pos.Position = 60;
        pos.SetResizeBehavior(c.behavior);
        EXPECT_EQ(g.a, c.sideA) << c.behavior;
        g.e = 700;
        pos.Resize();
        EXPECT_EQ(g.a, c.behavior == rbMiddle ? 348 : c.behavior == rbThirdOne ? 231 : 464);
        g.e = 400;
    }
}

TEST_F(Positions, FractionBeforeTheSplitterExists) {
    g.splitter = false;
    g.window = false;
    pos.SetResizeBehavior(rbFixedSideA);
    EXPECT_FALSE(pos.SetRelativePosition(0.3));
    // A fixed pixel size cannot be worked out without a splitter, so the fraction is parked here.
    // The value -1 means that none is waiting.
    EXPECT_EQ(pos.Pending, 0.3);
    EXPECT_EQ(g.moves, 0);
    g.splitter = g.window = true;
    // Creating the window alone leaves side A at 98; the first resize uses up the waiting
    // fraction.
    pos.WindowCreated();
    EXPECT_EQ(g.a, 98);
    pos.Resize();
    EXPECT_EQ(pos.Pending, -1.0);
    EXPECT_EQ(pos.FixedSideSize, 118);  // round(395 * 0.3) = round(118.5)
    EXPECT_EQ(g.a, 118);

    // rbProportional records the fraction only; the first behaviour run uses it.
    FakeGeometry g2;
    g2.splitter = g2.window = false;
    TSplitterPositions p2(g2);
    EXPECT_FALSE(p2.SetRelativePosition(0.5));
    EXPECT_EQ(p2.Pending, -1.0);
    g2.splitter = g2.window = true;
    p2.WindowCreated();
    p2.Resize();
    EXPECT_EQ(g2.a, 198);
}

TEST_F(Positions, PixelPositionWritesAndReads) {
    pos.SetSplitterPosition(-7);  // stored as 0, which moves nothing and reads side A back
    EXPECT_EQ(g.moves, 0);
    EXPECT_EQ(pos.Position, 98);
    pos.SetSplitterPosition(150);
    EXPECT_EQ(g.a, 150);
    // The fraction refers to the middle of the splitter, hence 150 plus half of its 5 pixels.
    EXPECT_DOUBLE_EQ(pos.Relative, 152.5 / 400);
    pos.SetSplitterPosition(20);  // below the minimum: the side's limit wins
    EXPECT_EQ(pos.Position, 50);
    g.a = 222;  // the user dragged
    EXPECT_EQ(pos.GetSplitterPosition(), 222);
    // With a window the position is read from the geometry. Without one the last known 222 is
    // returned, even though the side now says 111.
    g.window = false;
    g.a = 111;
    EXPECT_EQ(pos.GetSplitterPosition(), 222);
}

TEST(SplitterPositionsWithoutSplitter, NothingMovesAndTheStoredFractionIsRead) {
    FakeGeometry g;
    g.splitter = false;
    TSplitterPositions pos(g);
    int32_t p = 120;
    EXPECT_FALSE(pos.ApplyPosition(p, true, true));
    EXPECT_EQ(g.moves, 0);
    // Without a splitter there is nothing to measure, so both readers use this stored fraction:
    // 0.4 * 10000 = 4000.
    pos.Relative = 0.4;
    EXPECT_EQ(pos.GetRelativePosition(), 0.4);
    EXPECT_EQ(pos.GetSplitterPositionRelative(), 4000);
}
