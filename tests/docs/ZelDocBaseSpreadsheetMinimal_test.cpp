/*
 * Checks the base class of the sheet writers: how it holds the table, how cell texts are judged as
 * numbers or links, and which names and sizes a sheet may have. Data is either owned, through
 * SetData and AddData, or only viewed, through ViewData, and the reading methods work on whichever
 * is current. The column types and alignments combine that table with the column specifications.
 * The number and link helpers are static and need no sheet, so the tests call them directly.
 */
#include "ZelDocBaseSpreadsheetMinimal.h"

#include <gtest/gtest.h>

namespace {

// Opens the protected helpers for the tests.
class TSheet : public TDocBaseSpreadsheetMinimal {
public:
  using TDocBaseSpreadsheetMinimal::DecimalIntegerText;
  using TDocBaseSpreadsheetMinimal::IsLinkCandidate;
  using TDocBaseSpreadsheetMinimal::ParseLinkCell;
  using TDocBaseSpreadsheetMinimal::PlainNumberText;
  using TDocBaseSpreadsheetMinimal::TLinkCell;
};

}  // namespace

TEST(SpreadsheetBase, DefaultsAndData) {
  TSheet S;
  EXPECT_EQ(S.SheetName, "Sheet");
  EXPECT_EQ(S.Zoom, 100);
  EXPECT_FALSE(S.DynamicCellFormat);
  S.SetData({{"a", "b", "c"}, {"d"}});
  ASSERT_EQ(S.Data.size(), 2u);
  // Rows are padded with empty cells to the widest one, so later code can use the same column
  // index in every row.
  EXPECT_EQ(S.Data[1], (TStrArray{"d", "", ""}));
  S.AddData({{"1", "2", "3", "4"}});
  // The added row has four cells, so the rows already there must grow too.
  for (const auto& Row : S.GetData()) EXPECT_EQ(Row.size(), 4u);
  S.SetData(TStrArray2D{{"x"}});
  EXPECT_EQ(S.GetData().size(), 1u);
}

// A viewed table is shown as it is; setting or getting the data for change copies it
// first, so the viewed table never changes.
TEST(SpreadsheetBase, ViewedData) {
  const TStrArray2D T = {{"a", "b"}, {"c", "d"}};
  TSheet S;
  S.ViewData(T);
  // Nothing is copied for a table with equal row lengths. The const reader returns the caller's
  // own table, as the address shows, so that table must outlive the view.
  EXPECT_TRUE(S.Data.empty());
  EXPECT_EQ(&static_cast<const TSheet&>(S).GetData(), &T);
  S.AddData({{"e"}});
  EXPECT_EQ(S.GetData(), (TStrArray2D{{"a", "b"}, {"c", "d"}, {"e", ""}}));
  EXPECT_EQ(T.size(), 2u);
  S.ViewData(T);
  // The non-const GetData is enough to trigger the copy, before anything is written.
  S.GetData()[0][0] = "z";
  EXPECT_EQ(T[0][0], "a");
  // Rows of unequal length are copied and padded.
  const TStrArray2D Ragged = {{"a"}, {"b", "c"}};
  S.ViewData(Ragged);
  EXPECT_EQ(S.Data, (TStrArray2D{{"a", ""}, {"b", "c"}}));
  S.ViewData(T);
  // New data ends the view; otherwise GetData would go on showing the viewed table.
  S.SetData(TStrArray2D{{"x"}});
  EXPECT_EQ(S.GetData(), TStrArray2D{{"x"}});
}

TEST(SpreadsheetBase, ColumnDataTypesAndAlignments) {
  TSheet S;
  TCSDataTypeArr T;
  S.ColumnSpecifications()->Add(csDataStr, csWidthDefault, 0, csAlignRight);
  S.ColumnSpecifications()->Add(csDataNumber, csWidthDefault, 0, csAlignDefault);
  S.GetColumnDataTypes(T);
  // The number of columns comes from the data, not from the specifications, so two specifications
  // without rows give no types.
  EXPECT_TRUE(T.empty());  // no rows
  S.SetData({{"a", "b", "c"}});
  S.GetColumnDataTypes(T);
  EXPECT_EQ(T, (TCSDataTypeArr{csDataStr, csDataNumber, csDataDefault}));
  S.DynamicCellFormat = true;
  S.GetColumnDataTypes(T);
  // The third column has no specification. With DynamicCellFormat its type becomes dynamic, while
  // the explicit types of the first two stay.
  EXPECT_EQ(T, (TCSDataTypeArr{csDataStr, csDataNumber, csDataDynamic}));
  TCSAlignmentArr A;
  S.GetColumnAlignments(A);
  // Columns without a specification are filled up with the default alignment.
  EXPECT_EQ(A, (TCSAlignmentArr{csAlignRight, csAlignDefault, csAlignDefault}));
}

TEST(SpreadsheetBase, TextToSheetNumber) {
  // A percentage is divided by 100, so "12,34%" gives 0.1234. Comma and point both serve as
  // decimal mark, but not together. Numbers too large for a double, such as "1e400", and the words
  // "nan" and "inf" are refused.
  struct {
    const char* In;
    bool Ok;
    const char* Out;
  } Cases[] = {
      {"12,34%", true, "0.1234"}, {"12.5", true, "12.5"},   {"word", false, ""},
      {"%", false, ""},           {" 50 %", true, "0.5"},   {"1.234,5", false, ""},
      {"100%", true, "1"},        {"-3", true, "-3"},       {"0.1", true, "0.1"},
      {"1e400", false, ""},       {"", false, ""},          {"33.333333333333333%", true, "0.333333333333333"},
      {"nan", false, ""},         {"inf", false, ""},
  };
  for (const auto& C : Cases) {
    // The old content shows that a refused text also clears the output.
    std::string N = "junk";
    EXPECT_EQ(TDocBaseSpreadsheetMinimal::TextToSheetNumber(C.In, N), C.Ok) << C.In;
    EXPECT_EQ(N, C.Out) << C.In;
  }
}

// Plain number cells (digits, one "." or ",", a "%") are read by a shortcut; a blank in
// front sends the same text through the general reader, which must give the same number.
TEST(SpreadsheetBase, PlainNumbersReadAsTheGeneralReaderDoes) {
  std::vector<std::string> Texts = {"0",     "007",   "12,34", "12.34",  "12.",    ".5",   "1,2,3",
                                    "5%",    "0%",    "0,0%",  "12,34%", "1.%",    "%",    "99999999999999999",
                                    "1234567890123456789012345678901234567890", "0.1",  "3,14159265358979323846"};
  // A fixed start value makes the 2000 texts the same on every run, so a failure can be repeated.
  // Unsigned arithmetic wraps around by definition.
  uint32_t Seed = 5;
  for (int I = 0; I < 2000; ++I) {
    Seed = Seed * 1664525u + 1013904223u;
    std::string T = std::to_string(Seed % 100000);
    // Single bits of the seed choose the shape: one adds decimals, the next picks comma or point,
    // and a high one adds the percent sign.
    if (Seed & 0x10000) T += ((Seed & 0x20000) ? "," : ".") + std::to_string((Seed >> 18) % 1000);
    if (Seed & 0x40000000) T += "%";
    Texts.push_back(T);
  }
  // The number format is shared by the whole program, so it is put back at the end. The loop uses
  // EXPECT, not ASSERT, because a failed ASSERT would return before that.
  const TNumberFormat Saved = GetNumberFormat();
  for (char Decimal : {'.', ','}) {  // the user's decimal separator plays no part
    TNumberFormat F = Saved;
    F.DecimalSeparator = Decimal;
    F.ThousandSeparator = Decimal == ',' ? "." : ",";
    SetNumberFormat(F);
    for (const auto& T : Texts) {
      std::string Fast, General;
      // Compares the verdict first and the text after it, so both readers must also refuse the
      // same inputs.
      EXPECT_EQ(TDocBaseSpreadsheetMinimal::TextToSheetNumber(T, Fast),
                TDocBaseSpreadsheetMinimal::TextToSheetNumber(" " + T, General))
          << T;
      EXPECT_EQ(Fast, General) << T;
      EXPECT_EQ(TSheet::PlainNumberText(T, Fast), TSheet::PlainNumberText(" " + T, General)) << T;
      EXPECT_EQ(Fast, General) << T << " " << Decimal;
    }
  }
  SetNumberFormat(Saved);
}

TEST(SpreadsheetBase, NumberForms) {
  // Only plain decimal digits with an optional sign count, and the result is normalised: "+5"
  // becomes "5" and "007" becomes "7". Hexadecimal forms, blanks at the end and values beyond the
  // integer range are refused and leave the output empty.
  struct {
    const char* In;
    bool Int;
    const char* IntOut;
  } Ints[] = {{"42", true, "42"},     {"-7", true, "-7"},    {"+5", true, "5"},
              {"007", true, "7"},     {"$1F", false, ""},    {"0x10", false, ""},
              {"", false, ""},        {"1.5", false, ""},    {"99999999999", false, ""},
              {"12 ", false, ""},     {"-", false, ""}};
  for (const auto& C : Ints) {
    std::string V;
    EXPECT_EQ(TSheet::DecimalIntegerText(C.In, V), C.Int) << C.In;
    EXPECT_EQ(V, C.IntOut) << C.In;
  }
  std::string V;
  EXPECT_TRUE(TSheet::PlainNumberText("3,5", V));
  EXPECT_EQ(V, "3.5");
  EXPECT_FALSE(TSheet::PlainNumberText("abc", V));
  // The percent sign belongs to TextToSheetNumber; here it makes the text no plain number.
  EXPECT_FALSE(TSheet::PlainNumberText("12%", V));
}

TEST(SpreadsheetBase, LinkCells) {
  TSheet::TLinkCell L;
  const std::string Cell = "see <a href=\"x y\">Home</a> now <a href=\"z\">Z</a>";
  EXPECT_TRUE(TSheet::IsLinkCandidate(Cell));
  ASSERT_TRUE(TSheet::ParseLinkCell(Cell, L));
  EXPECT_EQ(L.Before, "see ");
  EXPECT_EQ(L.Address, "x y");
  EXPECT_EQ(L.Label, "Home");
  // Only the first link is taken apart. The second one stays as raw markup in Rest.
  EXPECT_EQ(L.Rest, " now <a href=\"z\">Z</a>");
  // Without the closing tag the cell is not even a candidate.
  EXPECT_FALSE(TSheet::IsLinkCandidate("<a href=\"x\">no end"));
  // The closing of the address occurs before the opening: no link cell.
  EXPECT_TRUE(TSheet::IsLinkCandidate("\"></a><a href=\"x"));
  EXPECT_FALSE(TSheet::ParseLinkCell("\"></a><a href=\"x", L));
}

TEST(SpreadsheetBase, CleanSheetName) {
  // Forbidden characters become "_", a TAB becomes a blank, and quotes go only at the ends. A name
  // with nothing left falls back to "Sheet".
  const struct {
    const char* In;
    const char* Out;
  } Cases[] = {
      {"Sheet", "Sheet"},
      {"a:b/c\\d?e*f[g]h", "a_b_c_d_e_f_g_h"},
      {"'quoted'", "quoted"},
      {"it's", "it's"},
      {"''", "Sheet"},
      {"   ", "Sheet"},
      {"", "Sheet"},
      {"tab\there", "tab here"},
      {"0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
      // 31 characters, not bytes: 35 Cyrillic letters keep 31 of them.
      {"\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96"
       "\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96"
       "\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96"
       "\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96",
       "\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96"
       "\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96"
       "\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96"
       "\xd0\x96"},
  };
  for (const auto& C : Cases) EXPECT_EQ(TDocBaseSpreadsheetMinimal::CleanSheetName(C.In), C.Out) << C.In;
}

TEST(SpreadsheetBase, SheetLimits) {
  TSheet S;
  std::string Error;
  // Data is filled directly, with exactly the largest number of rows allowed; one more must fail.
  // The message has to give the actual count and name formats without this limit.
  S.Data.assign(1048576, TStrArray{""});
  EXPECT_TRUE(S.CheckSheetLimits(Error));
  S.Data.emplace_back(TStrArray{"x"});
  EXPECT_FALSE(S.CheckSheetLimits(Error));
  EXPECT_NE(Error.find("1048577 rows"), std::string::npos) << Error;
  EXPECT_NE(Error.find("CSV or TXT"), std::string::npos) << Error;
  // The same check for columns: 16384 pass, and one more cell in the row fails.
  S.Data.assign(1, TStrArray(16384));
  Error.clear();
  EXPECT_TRUE(S.CheckSheetLimits(Error));
  S.Data[0].emplace_back();
  EXPECT_FALSE(S.CheckSheetLimits(Error));
  EXPECT_NE(Error.find("16385 columns"), std::string::npos) << Error;
}
