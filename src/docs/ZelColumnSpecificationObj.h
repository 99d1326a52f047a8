// Per-column export settings of a table: width, alignment and data type.
#pragma once

#include <cstdint>
#include <vector>

enum TCSWidthType : uint8_t { csWidthDefault, csWidthDynamic, csWidthFixed };

enum TCSAlignment : uint8_t {
  csAlignDefault,
  csAlignLeft,
  csAlignCenter,
  csAlignRight,
  csAlignJustify
};

enum TCSDataType : uint8_t {
  csDataDefault,
  csDataDynamic,
  csDataStr,
  csDataNumber,
  csDataPercentage,
  csDataDate,
  csDataBoolean,
  csDataFormula
};

struct TCSColumnRec {
  TCSWidthType WidthType = csWidthDefault;
  double Width = 0.0;
  TCSAlignment Alignment = csAlignDefault;
  TCSDataType DataType = csDataDefault;
};

using TCSColumnRecArr = std::vector<TCSColumnRec>;
using TCSDataTypeArr = std::vector<TCSDataType>;
using TCSAlignmentArr = std::vector<TCSAlignment>;

class TColumnSpecificationObj {
public:
  TColumnSpecificationObj() = default;
  ~TColumnSpecificationObj() { Clear(); }

  const TCSColumnRecArr& Columns() const { return FColumns; }
  int32_t Count() const { return static_cast<int32_t>(FColumns.size()); }

  void Clear() { FColumns.clear(); }
  // Appends one entry; returns its index. Note the argument order (data type first).
  int32_t Add(TCSDataType DataType, TCSWidthType WidthType, double Width,
              TCSAlignment Alignment);
  void Assign(const TColumnSpecificationObj& Source);

  bool HasWidthSpec() const;
  bool HasAlignment() const;
  bool NeedsCellStyles() const;
  // The entry's width type and width; csWidthDefault, 0.0 and false outside the list.
  bool GetWidth(int32_t Index, TCSWidthType& WidthType, double& Width) const;
  TCSAlignment GetAlignment(int32_t Index, TCSAlignment Default) const;

private:
  TCSColumnRecArr FColumns;
};
