#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "MultiLabel.h"

namespace {

// Every character 5 pixels wide.
const TTextWidthFunc Five = [](const std::string& s) { return static_cast<int>(s.size()) * 5; };

bool ShortenedFrom(const std::string& got, const std::string& text) {
    return got.size() >= 3 && got.compare(got.size() - 3, 3, "...") == 0 &&
           text.compare(0, got.size() - 3, got, 0, got.size() - 3) == 0;
}

}  // namespace

TEST(MultiLabelLayout, DefaultAndRightToLeftPlacing) {
    TMultiLabelLine l = LayMultiLabel("Left", "Center", "Right", mwtNone, mwtDotsRight, false, 200, Five);
    EXPECT_EQ(l.First, "Left");
    EXPECT_EQ(l.FirstX, 0);
    EXPECT_EQ(l.Second, "Right");
    EXPECT_EQ(l.SecondX, 175);
    EXPECT_EQ(l.Centre, "Center");
    EXPECT_EQ(l.CentreX, 85);
    // Right to left: the right caption at the left edge with its own type.
    l = LayMultiLabel("a long left caption here", "", "R", mwtDotsRight, mwtNone, true, 100, Five);
    EXPECT_EQ(l.First, "R");
    EXPECT_EQ(l.SecondX, 100 - 5 * int(l.Second.size()));
    EXPECT_TRUE(ShortenedFrom(l.Second, "a long left caption here"));
    EXPECT_LE(Five(l.Second), 100 - 5 - 10);
}

TEST(MultiLabelLayout, DotsBesideACentreCaption) {
    // Half of 200, less half the centre's 30, less 10: 75 pixels for the left caption.
    const std::string text = "abcdefghijklmnopqrstuvwxyz";
    std::string got = ShortenCaption(text, "Right", mwtDotsRight, "Center", 200, Five);
    EXPECT_TRUE(ShortenedFrom(got, text)) << got;
    EXPECT_LE(Five(got), 75);
    EXPECT_GT(Five(got), 75 - 5);
    EXPECT_EQ(ShortenCaption("short", "Right", mwtDotsRight, "Center", 200, Five), "short");
    // A centre of blanks counts as none: the width beside the other caption, less 10.
    got = ShortenCaption(text, "Right", mwtDotsRight, "   ", 100, Five);
    EXPECT_LE(Five(got), 100 - 25 - 10);
    // 10 pixels or less: "..." whatever the type.
    for (auto type : {mwtDotsRight, mwtMinimizeFileName})
        EXPECT_EQ(ShortenCaption("x", "Right", type, "", 45, Five), "...");  // 45 - 25 - 10 = 10
    EXPECT_EQ(ShortenCaption("x", "Right", mwtDotsRight, "", 46, Five), "x");
}

TEST(MultiLabelLayout, HideOthers) {
    const std::string text = "a caption too long for the line";
    TMultiLabelLine l = LayMultiLabel(text, "Center", "Right", mwtDotsRightAndHideOthers, mwtNone, false, 120, Five);
    EXPECT_EQ(l.Second, "");
    EXPECT_EQ(l.Centre, "");
    EXPECT_TRUE(ShortenedFrom(l.First, text));
    EXPECT_LE(Five(l.First), 110);  // the full width less 10
    EXPECT_GT(Five(l.First), 100);
    // Fitting beside the right caption: nothing hidden, nothing shortened.
    l = LayMultiLabel("Left", "Center", "Right", mwtDotsRightAndHideOthers, mwtNone, false, 200, Five);
    EXPECT_EQ(l.Second, "Right");
    EXPECT_EQ(l.Centre, "Center");
    // The right caption may hide the others too.
    l = LayMultiLabel("Left", "Center", text, mwtNone, mwtDotsRightAndHideOthers, false, 120, Five);
    EXPECT_EQ(l.First, "");
    EXPECT_EQ(l.Centre, "");
    EXPECT_EQ(l.SecondX, 120 - Five(l.Second));
}

TEST(MultiLabelLayout, PathShortening) {
    struct Case {
        std::string path;
        int width;
        std::string want;
    } cases[] = {
        {"/home/anna/texts/word.txt", 125, "/home/anna/texts/word.txt"},
        {"/home/anna/texts/word.txt", 120, "/.../anna/texts/word.txt"},
        {"/home/anna/texts/word.txt", 100, "/.../texts/word.txt"},
        {"/home/anna/texts/word.txt", 65, "/.../word.txt"},
        {"/home/anna/texts/word.txt", 20, "/.../word.txt"},  // the shortest form, still too wide
        // Only "/" separates folders: "\" and ":" belong to the names.
        {"/home/a\\b/c:d/word.txt", 100, "/.../c:d/word.txt"},
        {"C:\\Users\\anna\\word.txt", 80, "C:\\Users\\anna\\word.txt"},
        {"texts/more/word.txt", 85, ".../more/word.txt"},
        {"word.txt", 10, "word.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(MinimizeFileName(c.path, c.width, Five), c.want) << c.path << " " << c.width;
    // Still too wide: shortened in the middle as well.
    const std::string got = ShortenCaption("/home/anna/a-very-long-file-name.txt", "", mwtMinimizeFileName, "", 110, Five);
    EXPECT_LE(Five(got), 100);
    EXPECT_NE(got.find("..."), std::string::npos);
    EXPECT_EQ(got.substr(0, 1), "/");
}

TEST(MultiLabel, WidgetDefaultsAndPainting) {
    TMultiLabel label;
    EXPECT_EQ(label.width(), 200);
    EXPECT_EQ(label.sizeHint(), QSize(0, TextHeightOf(label.font())));
    EXPECT_EQ(label.height(), TextHeightOf(label.font()));
    EXPECT_EQ(label.CaptionLeft(), "Left");
    EXPECT_EQ(label.CaptionCenter(), "Center");
    EXPECT_EQ(label.CaptionRight(), "Right");
    EXPECT_EQ(label.WordWrapCenter(), mwtNone);
    QImage img(label.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    label.render(&img);
    auto inkIn = [&](int x0, int x1) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (qGray(img.pixel(x, y)) < 128) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(0, 20));
    EXPECT_TRUE(inkIn(90, 110));
    EXPECT_TRUE(inkIn(185, 200));
    label.setLayoutDirection(Qt::RightToLeft);
    const TMultiLabelLine l = label.Line();
    EXPECT_EQ(l.First, "Right");
    EXPECT_EQ(l.Second, "Left");
}
