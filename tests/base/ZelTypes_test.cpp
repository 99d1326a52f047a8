// Tests of the font style and sorting-order conversions.
#include <gtest/gtest.h>

#include "ZelTypes.h"

// Checks the conversions between enumeration values, their texts and their indexes from both
// sides: known values through tables of cases, then values outside the enumeration and unknown
// texts for their fallbacks. The last test pins the numeric values of two further enumerations.
// The tests share no state and can run in any order.
TEST(ZelTypes, FontStyleTexts) {
  struct Case {
    TFontStyleType style;
    const char* text;
    int32_t index;
  };
  const Case cases[] = {{fstRegular, "regular", 0},
                        {fstBold, "bold", 1},
                        {fstItalic, "italic", 2},
                        {fstBoldItalic, "bold-italic", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(FontStyleTypeToStr(c.style), c.text);
    EXPECT_EQ(StrToFontStyleType(c.text), c.style);
    EXPECT_EQ(FontStyleTypeToIndex(c.style), c.index);
  }
  // Matching is exact: other case, a trailing blank or a missing hyphen gives fstRegular, just as
  // "regular" does.
  for (const char* other : {"Bold", "BOLD", "", "bold ", "bolditalic", "x"})
    EXPECT_EQ(StrToFontStyleType(other), fstRegular) << other;
  EXPECT_EQ(FontStyleTypeToStr(static_cast<TFontStyleType>(9)), "regular");
  // Unlike the text, the index tells an unknown style apart: -1, not the 0 of fstRegular.
  EXPECT_EQ(FontStyleTypeToIndex(static_cast<TFontStyleType>(4)), -1);
  EXPECT_EQ(FontStyleTypeToIndex(static_cast<TFontStyleType>(-1)), -1);
}

TEST(ZelTypes, SortingOrders) {
  struct IndexCase {
    int32_t index;
    TSortingOrderType order;
  };
  // Indexes outside 0 to 2 give soAscending, not the soKeep of index 0.
  const IndexCase idx[] = {{0, soKeep}, {1, soAscending}, {2, soDescending},
                           {-1, soAscending}, {3, soAscending}, {1000, soAscending}};
  for (const auto& c : idx) EXPECT_EQ(IndexToSortingOrder(c.index), c.order) << c.index;

  // The second argument comes back for unknown texts; here it differs from the expected order, so
  // only a recognised text passes.
  EXPECT_EQ(StrToSortingOrder("keep", soDescending), soKeep);
  EXPECT_EQ(StrToSortingOrder("asc", soKeep), soAscending);
  EXPECT_EQ(StrToSortingOrder("desc", soKeep), soDescending);
  EXPECT_EQ(StrToSortingOrder("ASC", soDescending), soDescending);
  EXPECT_EQ(StrToSortingOrder("", soKeep), soKeep);
  EXPECT_EQ(SortingOrderToStr(soKeep), "keep");
  EXPECT_EQ(SortingOrderToStr(soAscending), "asc");
  EXPECT_EQ(SortingOrderToStr(soDescending), "desc");
  // No fallback can be passed in this direction; an unknown order becomes "asc".
  EXPECT_EQ(SortingOrderToStr(static_cast<TSortingOrderType>(7)), "asc");
  // The stored texts read back.
  for (auto o : {soKeep, soAscending, soDescending})
    EXPECT_EQ(StrToSortingOrder(SortingOrderToStr(o), soKeep), o);
}

// Reordering these enumerators or inserting one before the last fails here.
TEST(ZelTypes, EnumerationOrdinals) {
  EXPECT_EQ(static_cast<int>(ohLeft), 0);
  EXPECT_EQ(static_cast<int>(ohCenter), 1);
  EXPECT_EQ(static_cast<int>(ohRight), 2);
  EXPECT_EQ(static_cast<int>(ovTop), 0);
  EXPECT_EQ(static_cast<int>(ovMiddle), 1);
  EXPECT_EQ(static_cast<int>(ovBottom), 2);
}
