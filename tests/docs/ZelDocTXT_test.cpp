#include "ZelDocTXT.h"

#include <gtest/gtest.h>

namespace {

std::string Render(const TStrArray2D& T, const TIntArray& Dividers = {},
                   const std::vector<std::pair<int, int>>& Align = {}, const char* Div = "=") {
  TDocTXT D;
  D.DividerChar = Div;
  D.SetDividerRows(Dividers);
  for (auto [C, A] : Align) D.SetColumnAlignment(C, A);
  D.AddTable(T);
  return D.AsText;
}

}  // namespace

TEST(DocTXT, RendersTables) {
  const TStrArray2D Three = {{"a", "1"}, {"bbb", "22"}, {"c", "3"}};
  struct {
    const char* What;
    TStrArray2D Table;
    TIntArray Dividers;
    std::vector<std::pair<int, int>> Align;
    const char* Div;
    std::string Expected;
  } Cases[] = {
      {"empty table", {}, {0}, {}, "=", ""},
      {"row without cells", {{}}, {}, {}, "=", "\r\n"},
      {"right-aligned count", {{"a", "1"}, {"bbb", "22"}}, {}, {{1, 1}}, "=",
       "a     1\r\nbbb  22\r\n"},
      {"left pads the last column", {{"a", "1"}, {"bbb", "22"}}, {}, {}, "=",
       "a    1 \r\nbbb  22\r\n"},
      {"centred odd blank goes right", {{"x"}, {"wxyz"}}, {}, {{0, 2}}, "=", " x  \r\nwxyz\r\n"},
      {"divider before row 1", Three, {1}, {}, "=", "a    1 \r\n=======\r\nbbb  22\r\nc    3 \r\n"},
      {"divider before row 0", {{"a", "bb"}}, {0}, {}, "=", "=====\r\na  bb\r\n"},
      {"dividers out of order", Three, {2, 1}, {}, "=", "a    1 \r\nbbb  22\r\n=======\r\nc    3 \r\n"},
      {"repeated divider once", Three, {1, 1}, {}, "=", "a    1 \r\n=======\r\nbbb  22\r\nc    3 \r\n"},
      {"divider beyond rows", Three, {3}, {}, "=", "a    1 \r\nbbb  22\r\nc    3 \r\n"},
      {"two-character divider", {{"a", "bb"}}, {0}, {}, "-+", "-+-+-\r\na  bb\r\n"},
      {"combining accent is one wide", {{"e\xcc\x81", "|"}, {"ab", "|"}}, {}, {}, "=",
       "e\xcc\x81   |\r\nab  |\r\n"},
      {"leading combining mark counts", {{"\xcc\x81"}, {"ab"}}, {}, {}, "=", "\xcc\x81 \r\nab\r\n"},
      {"width stops at NUL", {{std::string("a\0bc", 4)}, {"xy"}}, {}, {}, "=",
       std::string("a\0bc", 4) + " \r\nxy\r\n"},
      {"ragged rows", {{"a", "b", "c"}, {"dd"}}, {}, {}, "=", "a   b  c\r\ndd\r\n"},
      {"invalid UTF-8 counts bytes as characters", {{"\xff\xfe"}, {"abc"}}, {}, {}, "=",
       "\xff\xfe \r\nabc\r\n"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Render(C.Table, C.Dividers, C.Align, C.Div), C.Expected) << C.What;
}

TEST(DocTXT, AlignmentCodes) {
  TDocTXT D;
  D.SetColumnAlignment(3, 2);
  EXPECT_EQ(D.ColumnAlignments().size(), 4u);
  EXPECT_EQ(D.GetColumnAlignment(3), 2);
  EXPECT_EQ(D.GetColumnAlignment(0), 0);
  EXPECT_EQ(D.GetColumnAlignment(10), 0);
  D.SetColumnAlignment(3, 5);  // unknown code: no change
  EXPECT_EQ(D.GetColumnAlignment(3), 2);
  D.SetColumnAlignment(-1, 1);
  EXPECT_EQ(D.ColumnAlignments().size(), 4u);
}

TEST(DocTXT, SecondTableKeepsWidthsAndAppends) {
  TDocTXT D;
  D.SetColumnAlignment(1, 1);
  D.AddTable({{"long item", "100"}});
  D.AddTable({{"x", "1"}});
  EXPECT_EQ(D.AsText, "long item  100\r\nx            1\r\n");
  D.LineEndingChar = "\n";
  D.AddTable({{"a"}});
  EXPECT_EQ(D.AsText.substr(D.AsText.size() - 11), "\na        \n");
}

TEST(DocTXT, LongTableIsLinear) {
  // 10^5 rows render quickly and every line has the same width.
  TStrArray2D T;
  for (int I = 0; I < 100000; ++I) T.push_back({"item" + std::to_string(I), std::to_string(I * 7), "1.5%"});
  TDocTXT D;
  D.SetColumnAlignment(1, 1);
  D.SetColumnAlignment(2, 1);
  D.AddTable(T);
  size_t Lines = 0, Pos = 0, Width = D.AsText.find("\r\n");
  while ((Pos = D.AsText.find("\r\n", Pos)) != std::string::npos) {
    ++Lines;
    Pos += 2;
  }
  EXPECT_EQ(Lines, T.size());
  EXPECT_EQ(D.AsText.size(), Lines * (Width + 2));
}
