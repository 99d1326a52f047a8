/*
 * Measures and draws a button caption over several lines. CaptionLines, used for painting, and
 * PreferredHeight, used for layout, wrap to the same Available() width, so the height fits the
 * lines drawn. With word wrap off, both height and painting come from the Qt base. The
 * instantiations at the end provide the template bodies for the other units.
 */
#include "CheckBoxML.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ZelBasic.h"
#include "ZelTextFontFuncs.h"

// The width of "ww" is held back from the text: contents 200 wide with a "ww" of 18 leave 182.
template <class TBase>
int TMultiLineButton<TBase>::Available() const {
    return this->contentsRect().width() - this->fontMetrics().horizontalAdvance(QStringLiteral("ww"));
}

template <class TBase>
std::vector<std::string> TMultiLineButton<TBase>::CaptionLines() const {
    const std::string text = this->text().toStdString();
    const QFontMetrics fm = this->fontMetrics();
    std::vector<std::string> lines;
    if (!FWordWrap || text.empty()) return {text};
    // Text exactly as wide as the room already wraps; PreferredHeight tests the complement with <
    // and so takes the same branch.
    if (fm.horizontalAdvance(QString::fromStdString(text)) >= Available())
        WrapTextToWidth(text, Available(), fm, lines);
    else
        lines = {text};
    return lines;
}

template <class TBase>
int TMultiLineButton<TBase>::PreferredHeight() {
    // The base version is named explicitly, because this class's sizeHint calls PreferredHeight
    // and would recurse.
    const int single = TBase::sizeHint().height();
    std::string text = this->text().toStdString();
    if (!FWordWrap || text.empty()) return single;
    if (text.find_first_of("\r\n") != std::string::npos) {
        // "a\r\nb" becomes "a  b" and then "a b". The text written back has no breaks left, so a
        // later call skips this block.
        text = ReplaceAll(text, "\r", " ");
        text = ReplaceAll(text, "\n", " ");
        text = ReplaceAll(text, "  ", " ");
        this->setText(QString::fromStdString(text));
    }
    const QFontMetrics fm = this->fontMetrics();
    if (fm.horizontalAdvance(QString::fromStdString(text)) < Available()) return single;
    std::vector<std::string> lines;
    WrapTextToWidth(text, Available(), fm, lines);
    return TextHeightOf(this->font()) * static_cast<int>(lines.size());
}

template <class TBase>
void TMultiLineButton<TBase>::paintEvent(QPaintEvent* E) {
    if (!FWordWrap) {
        TBase::paintEvent(E);
        return;
    }
    constexpr bool box = std::is_same_v<TBase, QCheckBox>;
    QStylePainter p(this);
    QStyleOptionButton opt;
    this->initStyleOption(&opt);
    opt.text.clear();
    const QRect area = this->contentsRect();
    opt.rect = area;
    QStyleOptionButton indicator = opt;
    indicator.rect = this->style()->subElementRect(
        box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, this);
    p.drawPrimitive(box ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, indicator);
    // The caption's lines as a block centred on the control's height.
    const QRect contents = this->style()->subElementRect(
        box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, this);
    const std::vector<std::string> lines = CaptionLines();
    const int lineHeight = TextHeightOf(this->font());
    // With a height of 60 and three lines of 16, the block is 48 high and starts 6 below the top.
    // A block taller than the area gets a negative offset and overhangs both ends.
    const int blockTop = area.top() + (area.height() - lineHeight * static_cast<int>(lines.size())) / 2;
    int y = blockTop;
    p.setPen(this->palette().color(this->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    for (const std::string& line : lines) {
        // QRect::right() is left + width - 1, hence the + 1.
        p.drawText(QRect(contents.left(), y, area.right() + 1 - contents.left(), lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(line));
        y += lineHeight;
    }
    if (this->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = QRect(contents.left(), blockTop, area.right() + 1 - contents.left(),
                           lineHeight * int(lines.size()));
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

template class TMultiLineButton<QCheckBox>;
template class TMultiLineButton<QRadioButton>;
