/*
 * Keeps one record per table column in the order of the Add calls and answers by position, with
 * defaults for a position outside the list, so a table may have more columns than there are
 * records.
 */
#include "ZelColumnSpecificationObj.h"

int32_t TColumnSpecificationObj::Add(TCSDataType DataType, TCSWidthType WidthType,
                                     double Width, TCSAlignment Alignment) {
  TCSColumnRec Rec;
  Rec.WidthType = WidthType;
  Rec.Width = Width;
  Rec.Alignment = Alignment;
  Rec.DataType = DataType;
  FColumns.push_back(Rec);
  return static_cast<int32_t>(FColumns.size()) - 1;
}

void TColumnSpecificationObj::Assign(const TColumnSpecificationObj& Source) {
  if (&Source != this) FColumns = Source.FColumns;
}

bool TColumnSpecificationObj::HasWidthSpec() const {
  for (const auto& C : FColumns)
    if (C.WidthType != csWidthDefault) return true;
  return false;
}

bool TColumnSpecificationObj::HasAlignment() const {
  for (const auto& C : FColumns)
    if (C.Alignment != csAlignDefault) return true;
  return false;
}

// Left alignment counts too, since only csAlignDefault is neutral. A percentage or date column
// answers true even with default alignment, a number column does not.
bool TColumnSpecificationObj::NeedsCellStyles() const {
  for (const auto& C : FColumns)
    if (C.Alignment != csAlignDefault || C.DataType == csDataPercentage ||
        C.DataType == csDataDate)
      return true;
  return false;
}

bool TColumnSpecificationObj::GetWidth(int32_t Index, TCSWidthType& WidthType,
                                       double& Width) const {
  if (Index >= 0 && Index < Count()) {
    WidthType = FColumns[Index].WidthType;
    Width = FColumns[Index].Width;
    return true;
  }
  // Both outputs are set on this path as well, so a caller may ignore the result.
  WidthType = csWidthDefault;
  Width = 0.0;
  return false;
}

TCSAlignment TColumnSpecificationObj::GetAlignment(int32_t Index, TCSAlignment Default) const {
  if (Index >= 0 && Index < Count()) return FColumns[Index].Alignment;
  return Default;
}
