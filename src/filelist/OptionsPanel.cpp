/*
 * Turns option records into check boxes and reads the chosen values back from them. SetOptions
 * makes records out of three texts and hands them to SetOptionArray, which drops the old controls,
 * copies the records into FOptions and lets BuildControls create boxes and layouts. From then on
 * the boxes hold the current state, while a record's Checked keeps the starting one. The value
 * functions and the popup menu work through the CheckBox pointers in FOptions.
 */
#include "OptionsPanel.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>

#include "RawPanel.h"

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

TStrArray SplitOptionList(const std::string& Text) {
    return ExplodeByCharSetEx(Text, false, true, true, TByteSet::FromChars(",;"));
}

constexpr int cBoxSpacing = 2;        // above and below every check box
constexpr int cColumnSpacing = 10;    // left of a box that does not start a row (FixedControlWidth 1)

}  // namespace

TOptionsPanel::TOptionsPanel(QWidget* AOwner) : QWidget(AOwner) {
    resize(300, 50);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the height follows the boxes
}

TOptionsPanel::~TOptionsPanel() {
    // Drops the records alone; the boxes are child widgets and go with the QWidget base. Deleting
    // the menu also takes it off the child list, so the base does not delete it again.
    FOptions.clear();
    delete FPopupMenu;
    FPopupMenu = nullptr;
}

void TOptionsPanel::SetColumns(int32_t Value) { FColumns = Value; }

// The menu is made at the first switch to true and kept afterwards; switching off merely makes
// PopupMenu return null.
void TOptionsPanel::SetShowPopUpMenuSelectAll(bool Value) {
    if (Value == FShowPopUpMenuSelectAll) return;
    FShowPopUpMenuSelectAll = Value;
    if (!FPopupMenu) {
        FPopupMenu = new QMenu(this);
        FPopupMenu->setObjectName(QStringLiteral("pm_selectall"));
        FItemSelectAll = FPopupMenu->addAction(QStringLiteral("Select All"));
        FItemSelectAll->setProperty("Tag", 1);
        FItemDeselectAll = FPopupMenu->addAction(QStringLiteral("Deselect All"));
        FItemDeselectAll->setProperty("Tag", 2);
        connect(FPopupMenu, &QMenu::triggered, this, [this](QAction* Item) { PopupItemClick(Item); });
        connect(FPopupMenu, &QMenu::aboutToShow, this, [this] { UpdatePopupMenu(); });
    }
}

// Has no effect before the menu exists, so SetShowPopUpMenuSelectAll(true) has to come first.
void TOptionsPanel::SetPopupCaptions(const std::string& SelectAllCaption, const std::string& DeselectAllCaption) {
    if (FItemSelectAll) FItemSelectAll->setText(Q(SelectAllCaption));
    if (FItemDeselectAll) FItemDeselectAll->setText(Q(DeselectAllCaption));
}

void TOptionsPanel::contextMenuEvent(QContextMenuEvent* E) {
    if (QMenu* m = PopupMenu()) {
        m->exec(E->globalPos());
        E->accept();
        return;
    }
    QWidget::contextMenuEvent(E);
}

void TOptionsPanel::UpdatePopupMenu() {
    // CountChecked adds to its arguments, hence the zeros. An item is enabled when it could change
    // something: with 2 of 5 boxes checked both are, with no boxes neither is.
    int32_t checked = 0, unchecked = 0;
    CountChecked(checked, unchecked);
    if (FItemSelectAll) FItemSelectAll->setEnabled(unchecked > 0);
    if (FItemDeselectAll) FItemDeselectAll->setEnabled(checked > 0);
}

void TOptionsPanel::PopupItemClick(QAction* Item) {
    const int tag = Item->property("Tag").toInt();
    if (tag == 1) SetAllChecked(true);
    if (tag == 2) SetAllChecked(false);
}

// Captions pair with values by position, and a value without a caption shows itself: values
// "text,image" with captions "Texts" give boxes "Texts" and "image". Because empty pieces are
// dropped, an empty caption in the middle moves the later ones forward by one.
void TOptionsPanel::SetOptions(const std::string& CheckedText, const std::string& ValuesText,
                               const std::string& CaptionsText) {
    const TStrArray values = SplitOptionList(ValuesText);
    const TStrArray captions = SplitOptionList(CaptionsText);
    const bool all = UseValueStrAll && CheckedText == "all";
    const TStrArray checked = all ? TStrArray() : SplitOptionList(CheckedText);
    TOptionsPanelOptions options;
    for (size_t i = 0; i < values.size(); ++i) {
        const bool on = all || std::find(checked.begin(), checked.end(), values[i]) != checked.end();
        AddOption(options, 0, i < captions.size() ? captions[i] : values[i], values[i], 0, on);
    }
    SetOptionArray(options);
}

// The old controls go first, as ClearControls finds them through FOptions. The copy leaves out
// CheckBox, so a pointer to another panel's box is not taken over.
void TOptionsPanel::SetOptionArray(const TOptionsPanelOptions& Options) {
    ClearControls();
    FOptions.clear();
    for (const TOptionsPanelOption& o : Options)
        AddOption(FOptions, o.Kind, o.Caption, o.Value, o.Tag, o.Checked);
    BuildControls();
}

int32_t TOptionsPanel::AddOption(TOptionsPanelOptions& Options, int32_t Kind, const std::string& Caption,
                                 const std::string& Value, int32_t Tag, bool Checked) {
    TOptionsPanelOption o;
    o.Kind = Kind;
    o.Caption = Caption;
    o.Value = Value;
    o.Tag = Tag;
    o.Checked = Checked;
    Options.push_back(std::move(o));
    return int32_t(Options.size()) - 1;
}

void TOptionsPanel::ClearControls() {
    // A fill may come from a handler of one of the boxes it replaces: the old controls leave
    // the panel at once and are freed once that handler has returned.
    auto discard = [](QWidget* W) {
        W->hide();
        W->setParent(nullptr);
        W->deleteLater();
    };
    for (TOptionsPanelOption& o : FOptions) {
        if (o.CheckBox) discard(o.CheckBox);
        o.CheckBox = nullptr;
    }
    for (QWidget* w : FRowPanels) discard(w);
    FRowPanels.clear();
    // Qt refuses a second layout on a widget that has one, so the old one must go before
    // BuildControls makes the next. On the first fill layout() is null and nothing happens.
    delete layout();
}

// Column count 0 puts the boxes in a single row and 1 stacks them directly on the panel. Other
// counts start a row panel each time column is back at 0: with 3 columns and 5 options, column
// runs 0, 1, 2, 0, 1 and two row panels result.
void TOptionsPanel::BuildControls() {
    const int spacing = FixedControlWidth == 1 ? cColumnSpacing : 0;
    QBoxLayout* main = nullptr;
    if (FColumns == 0) {
        main = new QHBoxLayout(this);
        main->setContentsMargins(0, cBoxSpacing, 0, cBoxSpacing);
        main->setSpacing(spacing);
    } else {
        main = new QVBoxLayout(this);
        main->setContentsMargins(0, 0, 0, 0);
        main->setSpacing(0);
    }
    QBoxLayout* row = nullptr;
    int32_t column = 0;
    for (size_t i = 0; i < FOptions.size(); ++i) {
        QWidget* parent = this;
        QBoxLayout* target = main;
        if (FColumns != 0 && FColumns != 1) {
            if (column == 0) {
                auto* panel = new TRawPanel(this);
                panel->setObjectName(QStringLiteral("pn_row%1").arg(FRowPanels.size()));
                FRowPanels.push_back(panel);
                main->addWidget(panel);
                row = new QHBoxLayout(panel);
                row->setContentsMargins(0, cBoxSpacing, 0, cBoxSpacing);
                row->setSpacing(spacing);
            }
            parent = FRowPanels.back();
            target = row;
            // Advanced before the kind is tested, so an option without a box uses up a place in
            // the count, though it leaves no gap in the row.
            column = (column + 1) % FColumns;
        }
        TOptionsPanelOption& o = FOptions[i];
        if (o.Kind != 0) continue;
        auto* box = new QCheckBox(Q(o.Caption), parent);
        box->setObjectName(QStringLiteral("cb_option%1").arg(i));
        // Set before toggled is connected, so the starting state does not reach OnChange.
        box->setChecked(o.Checked);
        box->setMinimumWidth(std::max(0, FixedControlWidth));
        // The index in FOptions, not the record's own Tag.
        box->setProperty("Tag", int(i));
        if (FColumns == 1) {
            box->setContentsMargins(0, 0, 0, 0);
            main->addSpacing(cBoxSpacing);
            main->addWidget(box);
            main->addSpacing(cBoxSpacing);
        } else {
            target->addWidget(box);
        }
        o.CheckBox = box;
        connect(box, &QCheckBox::toggled, this, [this] {
            if (OnChange) OnChange(this);
        });
    }
    if (row) row->addStretch(1);
    if (FColumns == 0) main->addStretch(1);
    ApplyWidths();
    main->activate();
    updateGeometry();
}

// With shared widths, a panel 300 wide with 3 columns gives each box at least 300 / 3 - 3 = 97.
// With FixedControlWidth 1 the widest size hint counts, which does not depend on the minimum set
// here, so repeated calls agree. Otherwise the minimum from BuildControls stands.
void TOptionsPanel::ApplyWidths() {
    if (FixedControlWidth == 0 && FColumns > 1) {
        const int w = std::max(0, width() / FColumns - FColumns);
        for (const TOptionsPanelOption& o : FOptions)
            if (o.CheckBox) o.CheckBox->setMinimumWidth(w);
    } else if (FixedControlWidth == 1) {
        int widest = 1;
        for (const TOptionsPanelOption& o : FOptions)
            if (o.CheckBox) widest = std::max(widest, o.CheckBox->sizeHint().width());
        for (const TOptionsPanelOption& o : FOptions)
            if (o.CheckBox) o.CheckBox->setMinimumWidth(widest);
    }
}

void TOptionsPanel::resizeEvent(QResizeEvent* E) {
    ApplyWidths();
    QWidget::resizeEvent(E);
}

QSize TOptionsPanel::minimumSizeHint() const {
    QSize s = QWidget::minimumSizeHint();
    if (FixedControlWidth == 0 && FColumns > 1) {
        // The shared column widths follow the panel's width, so they must not hold the
        // panel at the width it has: the narrowest panel is the widest row of bare boxes.
        int widest = 0, rowWidth = 0, column = 0;
        for (const TOptionsPanelOption& o : FOptions) {
            if (o.CheckBox) rowWidth += o.CheckBox->sizeHint().width();
            if (++column == FColumns) {
                widest = std::max(widest, rowWidth);
                rowWidth = column = 0;
            }
        }
        // Takes in a last row that is not full. With 2 columns and hints of 60, 80 and 50 the rows
        // need 140 and 50, so the width is 140.
        s.setWidth(std::max(widest, rowWidth));
    }
    return s;
}

void TOptionsPanel::GetValueStr(const std::string& Separator, std::string& Text) const {
    // AllChecked is also true when there is no box, so an empty panel gives "all" here if
    // UseValueStrAll is set.
    if (UseValueStrAll && AllChecked()) {
        Text = "all";
        return;
    }
    TStrArray values;
    GetCheckedValues(values);
    Text = Implode(values, Separator);
}

void TOptionsPanel::GetCheckedValues(TStrArray& Values) const {
    Values.clear();
    for (const TOptionsPanelOption& o : FOptions)
        if (o.Kind == 0 && o.CheckBox && o.CheckBox->isChecked()) Values.push_back(o.Value);
}

bool TOptionsPanel::AllChecked() const {
    for (const TOptionsPanelOption& o : FOptions)
        if (o.Kind == 0 && o.CheckBox && !o.CheckBox->isChecked()) return false;
    return true;
}

void TOptionsPanel::CountChecked(int32_t& Checked, int32_t& Unchecked) const {
    for (const TOptionsPanelOption& o : FOptions) {
        if (o.Kind != 0 || !o.CheckBox) continue;
        if (o.CheckBox->isChecked())
            ++Checked;
        else
            ++Unchecked;
    }
}

// setChecked emits toggled just for a box whose state changes, so OnChange runs once per changed
// box, not once for the whole call.
void TOptionsPanel::SetAllChecked(bool Checked) {
    for (const TOptionsPanelOption& o : FOptions)
        if (o.CheckBox) o.CheckBox->setChecked(Checked);
}
