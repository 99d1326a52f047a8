/*
 * Checks the list of column specifications that the spreadsheet code reads. Entries are appended
 * with a data type, a width and an alignment, and the list then answers questions about all of
 * them together, such as whether a width is set, or about one column by its index.
 */
#include "ZelColumnSpecificationObj.h"

#include <gtest/gtest.h>

TEST(ColumnSpecification, NewListIsEmpty) {
  TColumnSpecificationObj L;
  EXPECT_EQ(L.Count(), 0);
  EXPECT_FALSE(L.HasWidthSpec());
  EXPECT_FALSE(L.HasAlignment());
  EXPECT_FALSE(L.NeedsCellStyles());
  // Both start with other values to show that a failed lookup still resets them to the default
  // type and 0.
  TCSWidthType W = csWidthFixed;
  double Width = 7;
  EXPECT_FALSE(L.GetWidth(0, W, Width));
  EXPECT_EQ(W, csWidthDefault);
  EXPECT_EQ(Width, 0.0);
}

TEST(ColumnSpecification, TestsAnswerPerEntry) {
  struct {
    TCSDataType Data;
    TCSWidthType WidthType;
    TCSAlignment Align;
    bool Width, Alignment, Styles;
  } Cases[] = {
      {csDataStr, csWidthDynamic, csAlignDefault, true, false, false},
      {csDataPercentage, csWidthDefault, csAlignDefault, false, false, true},
      {csDataDate, csWidthDefault, csAlignDefault, false, false, true},
      {csDataNumber, csWidthDefault, csAlignRight, false, true, true},
      {csDataNumber, csWidthFixed, csAlignDefault, true, false, false},
      {csDataBoolean, csWidthDefault, csAlignDefault, false, false, false},
  };
  for (const auto& C : Cases) {
    TColumnSpecificationObj L;
    // A neutral entry comes first, so the list must look beyond index 0 to find the one that
    // matters.
    L.Add(csDataDefault, csWidthDefault, 0, csAlignDefault);
    EXPECT_EQ(L.Add(C.Data, C.WidthType, 2.5, C.Align), 1);
    EXPECT_EQ(L.HasWidthSpec(), C.Width);
    EXPECT_EQ(L.HasAlignment(), C.Alignment);
    EXPECT_EQ(L.NeedsCellStyles(), C.Styles);
    TCSWidthType W;
    double Width;
    EXPECT_TRUE(L.GetWidth(1, W, Width));
    EXPECT_EQ(W, C.WidthType);
    EXPECT_EQ(Width, 2.5);
    EXPECT_EQ(L.Columns()[1].DataType, C.Data);
  }
}

TEST(ColumnSpecification, AlignmentDefaultAndAssign) {
  TColumnSpecificationObj L;
  L.Add(csDataStr, csWidthDefault, 0, csAlignCenter);
  L.Add(csDataStr, csWidthDefault, 0, csAlignDefault);
  EXPECT_EQ(L.GetAlignment(0, csAlignRight), csAlignCenter);
  // An index outside the list, above or below, gives the caller's default, just as an entry
  // without its own alignment would.
  EXPECT_EQ(L.GetAlignment(5, csAlignRight), csAlignRight);
  EXPECT_EQ(L.GetAlignment(-1, csAlignJustify), csAlignJustify);
  TColumnSpecificationObj C;
  C.Assign(L);
  EXPECT_EQ(C.Count(), 2);
  EXPECT_EQ(C.Columns()[0].Alignment, csAlignCenter);
  TColumnSpecificationObj Empty;
  // Assigning replaces the old entries, so an empty source empties the target.
  C.Assign(Empty);
  EXPECT_EQ(C.Count(), 0);
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
}
