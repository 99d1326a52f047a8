// Where the lines of a memo that shows a plain-text table are drawn, for tests of the
// table's columns.
#pragma once

#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "AdvancedMemo.h"
#include "ZelDisplayWidth.h"

// Checks that every line of the memo, a plain-text table (cells apart by two blanks or
// more), is drawn as the table lays it out: each cell inks the pixels of its own character
// columns (display width times the width of a blank), and the blanks between cells stay
// blank. Returns a description of each cell drawn out of place (in another cell's place,
// or shifted after a narrower cell); fewer than three lines drawn count as a fault too.
inline std::vector<std::string> TableCellsOutOfTheirColumns(TAdvancedMemo* Memo) {
    std::vector<std::string> faults;
    const QImage img = Memo->viewport()->grab().toImage();
    const qreal cell = QFontMetricsF(Memo->font()).horizontalAdvance(QLatin1Char(' '));
    const qreal left = Memo->document()->documentMargin() - Memo->horizontalScrollBar()->value();
    const int slack = 2;
    // The grab has the screen's pixels; the rectangles are the memo's (fewer at a scale
    // factor above 1).
    const qreal dpr = img.devicePixelRatio();
    auto inkIn = [&](int Top, int Bottom, int X0, int X1) {
        for (int y = std::max(0, int(Top * dpr)); y < std::min(img.height(), int(Bottom * dpr)); ++y)
            for (int x = std::max(0, int(X0 * dpr)); x < std::min(img.width(), int(X1 * dpr)); ++x)
                if (qGray(img.pixel(x, y)) < 128) return true;
        return false;
    };
    int rows = 0;
    for (QTextBlock b = Memo->document()->firstBlock(); b.isValid(); b = b.next()) {
        const QRect r = Memo->cursorRect(QTextCursor(b));
        if (r.top() >= img.height()) break;
        const std::string text = b.text().toStdString();
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        ++rows;
        const int top = r.top(), bottom = r.bottom() + 1;
        // Cells and the blank runs between them, in display columns.
        size_t i = 0;
        int64_t column = 0;
        while (i < text.size()) {
            size_t j = i;
            if (text[i] == ' ') {
                while (j < text.size() && text[j] == ' ') ++j;
            } else {
                while (j < text.size() && !(text[j] == ' ' && j + 1 < text.size() && text[j + 1] == ' ')) ++j;
            }
            const int64_t width = UTF8DisplayWidth(std::string_view(text).substr(i, j - i));
            const int x0 = int(left + column * cell), x1 = int(left + (column + width) * cell);
            if (text[i] == ' ') {
                if (j - i >= 2 && inkIn(top, bottom, x0 + slack, x1 - slack))
                    faults.push_back("ink between the cells, columns " + std::to_string(column) + " to " +
                                     std::to_string(column + width) + " of \"" + text + "\"");
            } else {
                if (!inkIn(top, bottom, x0 - slack, x1 + slack))
                    faults.push_back("cell \"" + text.substr(i, j - i) + "\" not drawn in its columns " +
                                     std::to_string(column) + " to " + std::to_string(column + width) + " of \"" +
                                     text + "\"");
            }
            column += width;
            i = j;
        }
    }
    if (rows < 3) faults.push_back(std::to_string(rows) + " lines drawn");
    return faults;
}

