// A label that shows its caption as a small table without grid lines: rows split at
// CR LF, cells at TAB; optional "\b\cRRGGBB " prefixes make a cell bold and coloured.
#pragma once

#include <string>
#include <vector>

#include <QColor>
#include <QWidget>

class TColumnLabel : public QWidget {
    Q_OBJECT
public:
    explicit TColumnLabel(QWidget* Parent = nullptr);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& ACaption);
    int FixedColumnWidth() const { return FFixedColumnWidth; }
    void SetFixedColumnWidth(int Value);
    bool FormattingEnabled() const { return FFormattingEnabled; }
    void SetFormattingEnabled(bool Value);

    // How one cell is drawn: the text shown, its style and where it starts.
    struct TCellLook {
        std::string Text;
        bool Bold = false;
        QColor Color = Qt::black;
    };
    TCellLook CellLook(const std::string& Cell) const;
    // Left edge of every column, from the current font.
    std::vector<int> ColumnLefts() const;
    int LineHeight() const;
    const std::vector<std::vector<std::string>>& Cells() const { return FCells; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    std::string FCaption;
    std::vector<std::vector<std::string>> FCells;
    std::vector<std::vector<bool>> FExcluded;
    int FFixedColumnWidth = 0;
    bool FFormattingEnabled = false;
};
