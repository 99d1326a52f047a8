#include "SprConstsBiDi.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

TEST(ApplyLanguageBiDiMode, MirrorsOnceAndBackWithTheLanguage) {
    QWidget form;
    auto* child = new QLabel("x", &form);
    ASSERT_FALSE(IsBiDiFlipped(&form));
    EXPECT_FALSE(ApplyLanguageBiDiMode(&form, 0));  // unmirrored and left-to-right: nothing to do
    EXPECT_TRUE(ApplyLanguageBiDiMode(&form, 13));
    EXPECT_TRUE(IsBiDiFlipped(&form));
    EXPECT_EQ(form.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(child->layoutDirection(), Qt::RightToLeft);  // children follow
    EXPECT_FALSE(ApplyLanguageBiDiMode(&form, 13));         // same direction again: no change
    EXPECT_TRUE(IsBiDiFlipped(&form));
    EXPECT_TRUE(ApplyLanguageBiDiMode(&form, 0));
    EXPECT_FALSE(IsBiDiFlipped(&form));
    EXPECT_EQ(form.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child->layoutDirection(), Qt::LeftToRight);
    // Every other language reads left to right.
    for (LanguageID id : {1, 5, 12, 14, 16, 99, -1}) EXPECT_FALSE(ApplyLanguageBiDiMode(&form, id)) << id;
    EXPECT_FALSE(ApplyLanguageBiDiMode(nullptr, 13));
}
