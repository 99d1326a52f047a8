#include "ZelDocTXT.h"

#include "PlatformFiles.h"
#include "ZelDocBuffers.h"
#include "ZelDisplayWidth.h"

#include <algorithm>
#include <cassert>

namespace {

// Width of a cell in columns of a monospaced font (wide characters count two, combining
// marks after a character nothing); plain ASCII without NUL, the common case, is its length.
inline int64_t TextWidth(const std::string& S) {
  if (docbuf::IsPlainASCII(S)) return static_cast<int64_t>(S.size());
  return UTF8DisplayWidth(S);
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

// What AddTable needs to know of a table before it writes it (the column widths are
// raised as CalcColumnWidths raises them): the exact length of its text, the divider line
// and the alignment of each column.
struct TDocTXT::TLayout {
  int64_t Size = 0;
  bool AllPlain = true;  // every cell's width is its length
  std::string DividerLine;
  std::vector<int32_t> Align;
};

TDocTXT::TLayout TDocTXT::Measure(const TStrArray2D& Table) {
  TLayout L;
  // The column widths (as CalcColumnWidths), and what the exact size of the text needs:
  // the bytes and the widths of all cells, and how many rows have each number of cells.
  int64_t Bytes = 0, Widths = 0;
  std::vector<int64_t> RowsOfLength;
  for (const auto& Row : Table) {
    const size_t N = Row.size();
    if (N > FColumnWidths.size()) FColumnWidths.resize(N, 0);
    if (N >= RowsOfLength.size()) RowsOfLength.resize(N + 1, 0);
    ++RowsOfLength[N];
    int32_t* CW = FColumnWidths.data();
    for (size_t C = 0; C < N; ++C) {
      const std::string& Cell = Row[C];
      int64_t W;
      if (docbuf::IsPlainASCII(Cell)) {
        W = static_cast<int64_t>(Cell.size());
      } else {
        L.AllPlain = false;
        W = UTF8DisplayWidth(Cell);
      }
      const int32_t W32 = static_cast<int32_t>(std::min<int64_t>(W, INT32_MAX));
      if (W32 > CW[C]) CW[C] = W32;
      Bytes += static_cast<int64_t>(Cell.size());
      Widths += W32;
    }
  }

  if (!FDividerRows.empty()) {
    int64_t W = 0;
    for (int32_t Cw : FColumnWidths) W += Cw;
    W += 2 * (static_cast<int64_t>(FColumnWidths.size()) - 1);
    if (W > 0 && !DividerChar.empty()) {
      std::string Rep;
      Rep.reserve(static_cast<size_t>(W + 1) * DividerChar.size());
      for (int64_t K = 0; K <= W; ++K) Rep += DividerChar;
      L.DividerLine = CopyCodePoints(Rep, W);
    }
  }

  // The exact length of the text: every cell padded by its column width less its own
  // width, two blanks between cells, a line ending per row (and per divider line).
  const size_t Columns = FColumnWidths.size();
  L.Size = Bytes - Widths;
  int64_t Prefix = 0;  // the widths of the first N columns
  for (size_t N = 0; N < RowsOfLength.size(); ++N) {
    if (N > 0) Prefix += FColumnWidths[N - 1];
    if (RowsOfLength[N] == 0) continue;
    const int64_t Line = Prefix + (N > 0 ? 2 * static_cast<int64_t>(N - 1) : 0) +
                         static_cast<int64_t>(LineEndingChar.size());
    L.Size += RowsOfLength[N] * Line;
  }
  if (!FDividerRows.empty())
    L.Size += static_cast<int64_t>(FDividerRows.size() * (L.DividerLine.size() + LineEndingChar.size()));

  L.Align.resize(Columns);
  for (size_t C = 0; C < Columns; ++C) L.Align[C] = GetColumnAlignment(static_cast<int32_t>(C));
  return L;
}

// Writes the rows of Table from R on at Q, as long as Room says there is room for the
// next one (Room(Q, Need): false when fewer than Need bytes are left at Q); returns where it
// stopped, with R at the first row not written. DividerPos and HaveDivider carry the state
// of the divider rows from one call to the next. Blanks and short cells may be written up to
// 16 bytes ahead: the room asked for a row holds that much more.
template <class TRoomCheck>
char* TDocTXT::Render(const TStrArray2D& Table, const TLayout& L, size_t& R, size_t& DividerPos, bool& HaveDivider,
                      char* Q, TRoomCheck&& Room) const {
  constexpr size_t Spare = 32;
  const int32_t* CW = FColumnWidths.data();
  for (; R < Table.size(); ++R) {
    const auto& Row = Table[R];
    const size_t N = Row.size();
    size_t Need = Spare + L.DividerLine.size() + 2 * LineEndingChar.size() + 2 * N;
    for (size_t C = 0; C < N; ++C) Need += Row[C].size() + static_cast<size_t>(CW[C]);
    if (!Room(Q, Need)) break;
    if (HaveDivider && static_cast<int64_t>(FDividerRows[DividerPos]) == static_cast<int64_t>(R)) {
      Q = docbuf::PutBytes(Q, L.DividerLine);
      Q = docbuf::PutBytes(Q, LineEndingChar);
      ++DividerPos;
      if (DividerPos >= FDividerRows.size()) HaveDivider = false;
    }
    for (size_t C = 0; C < N; ++C) {
      const std::string& Cell = Row[C];
      const int64_t W = L.AllPlain ? static_cast<int64_t>(Cell.size()) : TextWidth(Cell);
      const int64_t D = static_cast<int64_t>(CW[C]) - W;
      if (D <= 0) {
        Q = docbuf::PutCellBytes(Q, Cell);
      } else {
        switch (L.Align[C]) {
          case taRightJustify:
            Q = docbuf::PutBlanks(Q, static_cast<size_t>(D));
            Q = docbuf::PutCellBytes(Q, Cell);
            break;
          case taCenter:
            Q = docbuf::PutBlanks(Q, static_cast<size_t>(D / 2));
            Q = docbuf::PutCellBytes(Q, Cell);
            Q = docbuf::PutBlanks(Q, static_cast<size_t>(D - D / 2));
            break;
          default:
            Q = docbuf::PutCellBytes(Q, Cell);
            Q = docbuf::PutBlanks(Q, static_cast<size_t>(D));
        }
      }
      if (C + 1 < N) {
        Q[0] = ' ';
        Q[1] = ' ';
        Q += 2;
      }
    }
    Q = docbuf::PutBytes(Q, LineEndingChar);
  }
  return Q;
}

void TDocTXT::AddTable(const TStrArray2D& Table) {
  if (Table.empty()) return;
  const TLayout L = Measure(Table);
  // Filled through a pointer; blanks and short cells may be written up to 16 bytes ahead,
  // hence the room beyond the end.
  constexpr size_t Spare = 32;
  const size_t Start = AsText.size();
  ReserveLargeText(AsText, static_cast<size_t>(L.Size) + Spare);
  AsText.resize(Start + static_cast<size_t>(L.Size) + Spare);
  size_t R = 0, DividerPos = 0;
  bool HaveDivider = !FDividerRows.empty();
  char* Q = Render(Table, L, R, DividerPos, HaveDivider, AsText.data() + Start, [](char*, size_t) { return true; });
  assert(Q <= AsText.data() + Start + L.Size);  // dividers beyond the last row are not written
  AsText.resize(static_cast<size_t>(Q - AsText.data()));
}

bool TDocTXT::SaveTable(const TStrArray2D& Table, const std::string& FileName, std::string* ErrorText) {
  TAtomicFileWriter File(FileName);
  const TLayout L = Measure(Table);
  // Rows are written straight into the file writer's own blocks, a block at a time: the
  // writer hands each full block to the disk while the next one is made.
  constexpr size_t Block = size_t{256} << 10;
  size_t R = 0, DividerPos = 0;
  bool HaveDivider = !FDividerRows.empty();
  while (File.IsOk() && R < Table.size()) {
    char* Begin = File.GetRoom(Block);
    if (!Begin) break;
    char* End = Begin + Block;
    char* Q = Render(Table, L, R, DividerPos, HaveDivider, Begin,
                     [&](char* At, size_t Need) { return static_cast<size_t>(End - At) >= Need; });
    if (Q == Begin && R < Table.size()) {  // a row longer than a block: a room of its own
      size_t Need = 64 + L.DividerLine.size() + 2 * LineEndingChar.size();
      for (size_t C = 0; C < Table[R].size(); ++C)
        Need += Table[R][C].size() + static_cast<size_t>(FColumnWidths[C]) + 2;
      File.PutRoom(0);
      if (!(Begin = File.GetRoom(Need))) break;
      End = Begin + Need;
      Q = Render(Table, L, R, DividerPos, HaveDivider, Begin,
                 [&](char* At, size_t Want) { return static_cast<size_t>(End - At) >= Want; });
    }
    if (!File.PutRoom(static_cast<size_t>(Q - Begin))) break;
  }
  const bool Ok = File.IsOk() && R >= Table.size() && File.Commit();
  if (!Ok) {
    if (File.IsOk()) File.Discard();
    if (ErrorText) *ErrorText = File.ErrorText();
  }
  return Ok;
}
