/*
 * Splits a caption into rows and cells and paints them as a table without lines. SetCaption does
 * the splitting once and keeps the cell texts; column edges and cell looks are worked out again at
 * each paint, so a new column width or formatting switch needs only a repaint. FCells and
 * FExcluded must keep the same shape, because ColumnLefts indexes both with the same row and
 * column.
 */
#include "ColumnLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ZelNumbers.h"

namespace {

// Empty parts are kept: "a||b" split at "|" gives "a", "" and "b", and an empty S gives one empty
// part. Sep must not be empty, or pos would stop advancing and the loop would not end.
std::vector<std::string> SplitAt(const std::string& S, const std::string& Sep) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (true) {
        size_t p = S.find(Sep, pos);
        if (p == std::string::npos) {
            parts.push_back(S.substr(pos));
            break;
        }
        parts.push_back(S.substr(pos, p - pos));
        pos = p + Sep.size();
    }
    return parts;
}

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

}  // namespace

TColumnLabel::TColumnLabel(QWidget* Parent) : QWidget(Parent) { SetCaption(""); }

void TColumnLabel::SetCaption(const std::string& ACaption) {
    FCaption = ACaption;
    FCells.clear();
    FExcluded.clear();
    // SplitAt would turn an empty caption into one row with one empty cell; skipping it leaves no
    // rows at all.
    if (!ACaption.empty()) {
        for (const std::string& row : SplitAt(ACaption, "\r\n")) {
            std::vector<std::string> cells = SplitAt(row, "\t");
            std::vector<bool> excluded(cells.size(), false);
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i].rfind("#CLS#", 0) == 0) {
                    // The mark is cut off and the cell is still painted, but its text does not
                    // widen its column.
                    excluded[i] = true;
                    cells[i].erase(0, 5);
                }
            FCells.push_back(std::move(cells));
            FExcluded.push_back(std::move(excluded));
        }
    }
    updateGeometry();
    resize(width(), sizeHint().height());
    update();
}

void TColumnLabel::SetFixedColumnWidth(int Value) {
    if (Value == FFixedColumnWidth) return;
    FFixedColumnWidth = Value;
    update();
}

void TColumnLabel::SetFormattingEnabled(bool Value) {
    if (Value == FFormattingEnabled) return;
    FFormattingEnabled = Value;
    update();
}

int TColumnLabel::LineHeight() const { return QFontMetrics(font()).height(); }

std::vector<int> TColumnLabel::ColumnLefts() const {
    size_t columns = 0;
    for (const auto& row : FCells) columns = std::max(columns, row.size());
    std::vector<int> lefts(columns, 0);
    if (FFixedColumnWidth > 0) {
        for (size_t c = 0; c < columns; ++c) lefts[c] = int(c) * FFixedColumnWidth;
        return lefts;
    }
    QFontMetrics fm(font());
    int x = 0;
    // A column is as wide as its widest counted cell plus 20 pixels: widest texts of 30 and 50
    // pixels in the first two columns put the lefts at 0, 50 and 120.
    for (size_t c = 0; c < columns; ++c) {
        lefts[c] = x;
        int w = 0;
        for (size_t r = 0; r < FCells.size(); ++r)
            if (c < FCells[r].size() && !FExcluded[r][c])
                w = std::max(w, fm.horizontalAdvance(Q(FCells[r][c])) + 20);
        x += w;
    }
    return lefts;
}

TColumnLabel::TCellLook TColumnLabel::CellLook(const std::string& Cell) const {
    TCellLook look;
    look.Text = Cell;
    if (!FFormattingEnabled || Cell.empty() || Cell[0] != '\\') return look;
    size_t space = Cell.find(' ');
    if (space == std::string::npos) return look;
    look.Text = Cell.substr(space + 1);
    // "\b\cFF0000 Total" gives the parts "", "b" and "cFF0000" and the text "Total"; parts of
    // another form are skipped.
    for (const std::string& part : SplitAt(Cell.substr(0, space), "\\")) {
        if (part == "b") look.Bold = true;
        else if (part.size() == 7 && part[0] == 'c') {
            const uint32_t c = HexToColorDef(part.substr(1), 0);  // black when no colour
            // Red sits in the low byte of the colour value and blue in the third.
            look.Color = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    return look;
}

QSize TColumnLabel::sizeHint() const {
    int h = FCells.empty() ? 21 : int(FCells.size()) * LineHeight();
    return QSize(width(), h);
}

void TColumnLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const std::vector<int> lefts = ColumnLefts();
    const int lh = LineHeight();
    const QFontMetrics fm(font());
    for (size_t r = 0; r < FCells.size(); ++r)
        for (size_t c = 0; c < FCells[r].size(); ++c) {
            TCellLook look = CellLook(FCells[r][c]);
            QFont f = font();
            f.setBold(look.Bold);
            p.setFont(f);
            p.setPen(FFormattingEnabled ? look.Color : palette().color(QPalette::WindowText));
            // drawText takes the baseline, hence the ascent added to the top of the row.
            p.drawText(lefts[c], int(r) * lh + fm.ascent(), Q(look.Text));
        }
}
