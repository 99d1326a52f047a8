#include "ZelDocTXT.h"

#include <algorithm>

namespace {

bool IsCombiningMarkCP(uint32_t C) {
  return (C >= 0x0300 && C <= 0x036F) || (C >= 0x1AB0 && C <= 0x1AFF) ||
         (C >= 0x1DC0 && C <= 0x1DFF) || (C >= 0x20D0 && C <= 0x20FF) ||
         (C >= 0x2DE0 && C <= 0x2DFF) || (C >= 0xFE20 && C <= 0xFE2F) || C == 0x3099 ||
         C == 0x309A;
}

// Decodes one UTF-8 sequence at S[I]; a byte that starts no valid sequence stands for
// itself with length 1.
uint32_t DecodeAt(const std::string& S, size_t I, size_t& Len) {
  const unsigned char* P = reinterpret_cast<const unsigned char*>(S.data()) + I;
  size_t Rest = S.size() - I;
  unsigned char B = P[0];
  Len = 1;
  if (B < 0x80) return B;
  int N;
  uint32_t C;
  if (B >= 0xC2 && B <= 0xDF) { N = 1; C = B & 0x1F; }
  else if (B >= 0xE0 && B <= 0xEF) { N = 2; C = B & 0x0F; }
  else if (B >= 0xF0 && B <= 0xF4) { N = 3; C = B & 0x07; }
  else return B;
  if (Rest <= static_cast<size_t>(N)) return B;
  for (int K = 1; K <= N; ++K) {
    if ((P[K] & 0xC0) != 0x80) return B;
    C = (C << 6) | (P[K] & 0x3F);
  }
  if ((N == 2 && C < 0x800) || (N == 3 && (C < 0x10000 || C > 0x10FFFF)) ||
      (C >= 0xD800 && C <= 0xDFFF))
    return B;
  Len = static_cast<size_t>(N) + 1;
  return C;
}

// Width of a cell in characters: code points, combining marks after a counted character
// count nothing, counting stops at a NUL.
int64_t TextWidth(const std::string& S) {
  size_t I = 0;
  const size_t N = S.size();
  // Fast path for plain ASCII.
  while (I < N) {
    unsigned char B = static_cast<unsigned char>(S[I]);
    if (B == 0) return static_cast<int64_t>(I);
    if (B >= 0x80) break;
    ++I;
  }
  int64_t Count = static_cast<int64_t>(I);
  while (I < N) {
    size_t Len;
    uint32_t C = DecodeAt(S, I, Len);
    if (C == 0) break;
    if (!(Count > 0 && IsCombiningMarkCP(C))) ++Count;
    I += Len;
  }
  return Count;
}

// The first N code points of S (a byte that starts no valid sequence counts as one).
std::string CopyCodePoints(const std::string& S, int64_t N) {
  size_t I = 0;
  while (I < S.size() && N > 0) {
    size_t Len;
    DecodeAt(S, I, Len);
    I += Len;
    --N;
  }
  return S.substr(0, I);
}

}  // namespace

TDocTXT::TDocTXT() = default;

TDocTXT::~TDocTXT() {
  AsText.clear();
}

void TDocTXT::SetDividerRows(const TIntArray& Rows) { FDividerRows = Rows; }

void TDocTXT::SetColumnAlignment(int32_t ColumnIndex, int32_t Alignment) {
  if (ColumnIndex < 0 || Alignment < 0 || Alignment > 2) return;
  if (static_cast<size_t>(ColumnIndex) >= FColumnAlignments.size())
    FColumnAlignments.resize(static_cast<size_t>(ColumnIndex) + 1, 0);
  FColumnAlignments[static_cast<size_t>(ColumnIndex)] = Alignment;
}

int32_t TDocTXT::GetColumnAlignment(int32_t ColumnIndex) const {
  if (ColumnIndex < 0 || static_cast<size_t>(ColumnIndex) >= FColumnAlignments.size()) return 0;
  int32_t A = FColumnAlignments[static_cast<size_t>(ColumnIndex)];
  return (A == 1 || A == 2) ? A : 0;
}

void TDocTXT::CalcColumnWidths(const TStrArray2D& Table) {
  for (const auto& Row : Table) {
    if (Row.size() > FColumnWidths.size()) FColumnWidths.resize(Row.size(), 0);
    for (size_t C = 0; C < Row.size(); ++C) {
      int64_t W = std::min<int64_t>(TextWidth(Row[C]), INT32_MAX);
      if (W > FColumnWidths[C]) FColumnWidths[C] = static_cast<int32_t>(W);
    }
  }
}

void TDocTXT::AddTable(const TStrArray2D& Table) {
  CalcColumnWidths(Table);
  if (Table.empty()) return;

  size_t DividerPos = 0;
  bool HaveDivider = !FDividerRows.empty();
  std::string DividerLine;
  if (HaveDivider) {
    int64_t W = 0;
    for (int32_t Cw : FColumnWidths) W += Cw;
    W += 2 * (static_cast<int64_t>(FColumnWidths.size()) - 1);
    if (W > 0 && !DividerChar.empty()) {
      std::string Rep;
      Rep.reserve(static_cast<size_t>(W + 1) * DividerChar.size());
      for (int64_t K = 0; K <= W; ++K) Rep += DividerChar;
      DividerLine = CopyCodePoints(Rep, W);
    }
  }

  // Rough size of the output to avoid repeated growth.
  size_t LineWidth = LineEndingChar.size();
  for (int32_t Cw : FColumnWidths) LineWidth += static_cast<size_t>(Cw) + 2;
  AsText.reserve(AsText.size() + Table.size() * LineWidth);

  std::string Line;
  for (size_t R = 0; R < Table.size(); ++R) {
    if (HaveDivider && static_cast<int64_t>(FDividerRows[DividerPos]) == static_cast<int64_t>(R)) {
      AsText += DividerLine;
      AsText += LineEndingChar;
      ++DividerPos;
      if (DividerPos >= FDividerRows.size()) HaveDivider = false;
    }
    const auto& Row = Table[R];
    Line.clear();
    for (size_t C = 0; C < Row.size(); ++C) {
      const std::string& Cell = Row[C];
      int64_t D = static_cast<int64_t>(FColumnWidths[C]) - TextWidth(Cell);
      if (D <= 0) {
        Line += Cell;
      } else {
        switch (GetColumnAlignment(static_cast<int32_t>(C))) {
          case 1:
            Line.append(static_cast<size_t>(D), ' ');
            Line += Cell;
            break;
          case 2:
            Line.append(static_cast<size_t>(D / 2), ' ');
            Line += Cell;
            Line.append(static_cast<size_t>(D - D / 2), ' ');
            break;
          default:
            Line += Cell;
            Line.append(static_cast<size_t>(D), ' ');
        }
      }
      if (C + 1 < Row.size()) Line += "  ";
    }
    AsText += Line;
    AsText += LineEndingChar;
  }
}
