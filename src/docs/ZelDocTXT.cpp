#include "ZelDocTXT.h"

#include "ZelDocBuffers.h"

#include <algorithm>

namespace {

// Width of a cell in characters (combining marks after a character add nothing); plain
// ASCII without NUL, the common case, is its length (checked inline: the counter's
// tables have millions of short cells).
inline int64_t TextWidth(const std::string& S) {
  const unsigned char* P = reinterpret_cast<const unsigned char*>(S.data());
  const size_t N = S.size();
  for (size_t I = 0; I < N; ++I)
    if (P[I] - 1u >= 0x7Fu) return UTF8CharCount(S);
  return static_cast<int64_t>(N);
}

// The first N code points of S (a byte that starts no valid sequence counts as one).
std::string CopyCodePoints(const std::string& S, int64_t N) {
  size_t I = 0;
  while (I < S.size() && N > 0) {
    size_t Len;
    UTF8DecodeChar(S, I, Len);
    I += Len ? Len : 1;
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
  if (Table.empty()) return;
  // The column widths (as CalcColumnWidths), and what the exact size of the text needs:
  // the bytes and the widths of all cells.
  int64_t Bytes = 0, Widths = 0;
  for (const auto& Row : Table) {
    if (Row.size() > FColumnWidths.size()) FColumnWidths.resize(Row.size(), 0);
    for (size_t C = 0; C < Row.size(); ++C) {
      const int32_t W = static_cast<int32_t>(std::min<int64_t>(TextWidth(Row[C]), INT32_MAX));
      if (W > FColumnWidths[C]) FColumnWidths[C] = W;
      Bytes += static_cast<int64_t>(Row[C].size());
      Widths += W;
    }
  }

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

  // The exact length of the text: every cell padded by its column width less its own
  // width, two blanks between cells, a line ending per row (and per divider line).
  int64_t Size = Bytes - Widths;
  for (const auto& Row : Table) {
    for (size_t C = 0; C < Row.size(); ++C) Size += FColumnWidths[C];
    if (!Row.empty()) Size += 2 * static_cast<int64_t>(Row.size() - 1);
    Size += static_cast<int64_t>(LineEndingChar.size());
  }
  if (HaveDivider)
    Size += static_cast<int64_t>(FDividerRows.size() * (DividerLine.size() + LineEndingChar.size()));
  if (Size > 0) ReserveLargeText(AsText, static_cast<size_t>(Size));

  for (size_t R = 0; R < Table.size(); ++R) {
    if (HaveDivider && static_cast<int64_t>(FDividerRows[DividerPos]) == static_cast<int64_t>(R)) {
      AsText += DividerLine;
      AsText += LineEndingChar;
      ++DividerPos;
      if (DividerPos >= FDividerRows.size()) HaveDivider = false;
    }
    const auto& Row = Table[R];
    for (size_t C = 0; C < Row.size(); ++C) {
      const std::string& Cell = Row[C];
      int64_t D = static_cast<int64_t>(FColumnWidths[C]) - TextWidth(Cell);
      if (D <= 0) {
        AsText += Cell;
      } else {
        switch (GetColumnAlignment(static_cast<int32_t>(C))) {
          case 1:
            AsText.append(static_cast<size_t>(D), ' ');
            AsText += Cell;
            break;
          case 2:
            AsText.append(static_cast<size_t>(D / 2), ' ');
            AsText += Cell;
            AsText.append(static_cast<size_t>(D - D / 2), ' ');
            break;
          default:
            AsText += Cell;
            AsText.append(static_cast<size_t>(D), ' ');
        }
      }
      if (C + 1 < Row.size()) AsText += "  ";
    }
    AsText += LineEndingChar;
  }
}
