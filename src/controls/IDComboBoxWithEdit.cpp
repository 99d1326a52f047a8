/*
 * Joins a fixed drop-down list with an edit field that is shown for items taking a custom value.
 * Both children report to ChildChange, which reads the item of the current line, saves or restores
 * its custom text, rebuilds the selected string ID and then raises OnChange. Selection from code
 * goes through the lookup methods instead and raises nothing. Items and combo lines share their
 * indexes, and the widget's height follows the visibility of the edit.
 */
#include "IDComboBoxWithEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ZelBasic.h"
#include "ZelComboBoxText.h"

TIDComboBoxWithEdit::TIDComboBoxWithEdit(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::NoFocus);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(FControlSpacing);
    FCombo = new QComboBox(this);
    FCombo->setEditable(false);
    FCombo->setMaxVisibleItems(16);
    FEdit = new QLineEdit(this);
    // Hidden explicitly, so that showing the parent does not show it; the layout gives a hidden
    // widget no room, and the initial height below is that of the combo alone.
    FEdit->setVisible(false);
    FLayout->addWidget(FCombo);
    FLayout->addWidget(FEdit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(FCombo, &QComboBox::activated, this, [this](int) { ChildChange(FCombo); });
    connect(FEdit, &QLineEdit::textEdited, this, [this] { ChildChange(FEdit); });
    resize(100, sizeHint().height());
}

// The pointer leads into FItems, so it is good only until the next AddItem, Clear or sort.
const TIDComboBoxWithEditItem* TIDComboBoxWithEdit::Item(int32_t Index) const {
    return Index >= 0 && Index < Count() ? &FItems[size_t(Index)] : nullptr;
}

void TIDComboBoxWithEdit::FitHeight() {
    // Makes the layout take in the changed children now, so that sizeHint() already reflects them.
    FLayout->activate();
    resize(width(), sizeHint().height());
}

void TIDComboBoxWithEdit::SetEditVisible(bool Visible) {
    // isVisibleTo asks whether the edit would show together with this widget. isVisible would
    // answer false as long as the window itself is hidden, and the comparison would go wrong.
    if (FEdit->isVisibleTo(this) == Visible) return;
    FEdit->setVisible(Visible);
    FitHeight();
}

void TIDComboBoxWithEdit::SetEditTextSilently(const std::string& Text) {
    // setText emits textChanged, which code holding the pointer from Edit() could be listening to.
    QSignalBlocker block(FEdit);
    FEdit->setText(QString::fromStdString(Text));
}

void TIDComboBoxWithEdit::SelectLine(int Index) {
    QSignalBlocker block(FCombo);
    FCombo->setCurrentIndex(Index);
}

int32_t TIDComboBoxWithEdit::AddItem(const std::string& Caption, const std::string& StrId, int32_t IntId,
                                     bool HasCustomValue) {
    TIDComboBoxWithEditItem it;
    it.StrId = StrId;
    it.IntId = IntId;
    it.Caption = Caption;
    it.HasCustomValue = HasCustomValue;
    FItems.push_back(it);
    QSignalBlocker block(FCombo);
    const int before = FCombo->currentIndex();
    FCombo->addItem(QString::fromStdString(Caption));
    // Adding a line selects nothing, also when the list was empty.
    if (before < 0 && FCombo->currentIndex() >= 0) FCombo->setCurrentIndex(-1);
    return Count() - 1;
}

void TIDComboBoxWithEdit::Clear() {
    FItems.clear();
    {
        QSignalBlocker block(FCombo);
        FCombo->clear();
    }
    FSelectedIntId = -1;
    FSelectedStrId.clear();
}

void TIDComboBoxWithEdit::BeginUpdate() {
    if (FUpdating++ == 0) FCombo->setUpdatesEnabled(false);
}

void TIDComboBoxWithEdit::EndUpdate() {
    if (FUpdating == 0) return;
    if (--FUpdating == 0) FCombo->setUpdatesEnabled(true);
    update();
    FCombo->update();
}

int32_t TIDComboBoxWithEdit::SelectFirstItem() {
    if (FItems.empty()) return -1;
    SetSelectedIntId(FItems[0].IntId);
    return FItems[0].IntId;
}

void TIDComboBoxWithEdit::SetSelectedIntId(int32_t Value) {
    if (Value == FSelectedIntId) return;
    const int32_t i = IndexOfIntId(Value);
    if (i < 0) return;
    SelectLine(i);
    FSelectedIntId = FItems[size_t(i)].IntId;
    FSelectedStrId = FItems[size_t(i)].StrId;
}

// For an item "customstr-" that takes a custom value, "customstr-abc" selects its line, keeps the
// whole text as the selected string ID and shows "abc" in the edit. Text that matches no item
// changes nothing.
void TIDComboBoxWithEdit::SetSelectedStrId(const std::string& Value) {
    if (Value == FSelectedStrId) return;
    const int32_t i = IndexOfStrId(Value);
    if (i < 0) return;
    const TIDComboBoxWithEditItem& it = FItems[size_t(i)];
    SelectLine(i);
    FSelectedIntId = it.IntId;
    FSelectedStrId = Value;
    SetEditVisible(it.HasCustomValue);
    if (it.HasCustomValue) {
        std::string value = Value;
        size_t len = 0;
        // The prefix is searched without regard to case, since the lookup may have matched it that
        // way; len is the length to cut out.
        const size_t p = PosIgnoreCase(value, it.StrId, len);
        if (p != std::string::npos) value.erase(p, len);
        SetEditTextSilently(value);
    }
}

void TIDComboBoxWithEdit::SetControlSpacing(int32_t Value) {
    if (Value == FControlSpacing) return;
    FControlSpacing = Value;
    FLayout->setSpacing(Value);
    FitHeight();
}

void TIDComboBoxWithEdit::SetSorted(bool Value) {
    FSorted = Value;
    // Every call with true sorts, also when the flag was already set, so a caller can sort again
    // after adding items.
    if (!Value || Count() <= 1 || Count() != FCombo->count()) return;
    QSignalBlocker block(FCombo);
    SortItemsByShownLines(
        FItems, [this](int i) { return FCombo->itemText(i).toStdString(); },
        [this](int i, const std::string& Text) { FCombo->setItemText(i, QString::fromStdString(Text)); });
    // The selected string ID of a custom item includes the typed text; IndexOfIds still finds the
    // item, because it compares only the prefix.
    const int32_t selected = IndexOfIds(FSelectedIntId, FSelectedStrId);
    if (selected >= 0) FCombo->setCurrentIndex(selected);
}

bool TIDComboBoxWithEdit::StrIdMatches(const TIDComboBoxWithEditItem& Item, const std::string& Text) const {
    const std::string id = CaseSensitiveStrIds ? Item.StrId : UTF8LowerCase(Item.StrId);
    const std::string text = CaseSensitiveStrIds ? Text : UTF8LowerCase(Text);
    // A custom item compares only as much of the text as its own ID is long: "customstr-abc"
    // matches "customstr-" on the first 10 characters. Text shorter than the ID does not match,
    // and an empty ID matches any text.
    if (Item.HasCustomValue) return text.compare(0, id.size(), id) == 0;
    return text == id;
}

int32_t TIDComboBoxWithEdit::IndexOfIntId(int32_t IntId) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].IntId == IntId) return int32_t(i);
    return -1;
}

// The first match wins, so a custom item placed earlier takes text that an exact ID further down
// would also match.
int32_t TIDComboBoxWithEdit::IndexOfStrId(const std::string& Text) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (StrIdMatches(FItems[i], Text)) return int32_t(i);
    return -1;
}

int32_t TIDComboBoxWithEdit::IndexOfIds(int32_t IntId, const std::string& Text) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].IntId == IntId && StrIdMatches(FItems[i], Text)) return int32_t(i);
    return -1;
}

void TIDComboBoxWithEdit::ChildChange(QObject* Sender) {
    const int i = FCombo->currentIndex();
    // Without a current line nothing is stored and OnChange is not raised.
    if (i < 0 || i >= Count()) return;
    TIDComboBoxWithEditItem& it = FItems[size_t(i)];
    FSelectedIntId = it.IntId;
    if (!it.HasCustomValue) {
        FSelectedStrId = it.StrId;
    } else {
        // Typing saves the text in the item, and picking the item puts its saved text back, so
        // each custom item keeps its own value while the user switches between lines.
        if (Sender == FEdit) it.CustomValue = FEdit->text().toStdString();
        else if (Sender == FCombo) SetEditTextSilently(it.CustomValue);
        FSelectedStrId = it.StrId + it.CustomValue;
    }
    SetEditVisible(it.HasCustomValue);
    // Comes last, when the IDs and the edit are up to date. Handlers receive this widget as
    // Sender, not the child.
    if (OnChange) OnChange(this);
}

void TIDComboBoxWithEdit::RefillKeepingSelection(const std::function<void()>& Fill) {
    const int index = FCombo->currentIndex();
    // Copies, because Fill may call Clear, which resets both fields. The line is put back by its
    // index, so the refill has to produce the same items in the same order.
    const int32_t intId = FSelectedIntId;
    const std::string strId = FSelectedStrId;
    Fill();
    SelectLine(index);
    FSelectedIntId = intId;
    FSelectedStrId = strId;
}

void TIDComboBoxWithEdit::SetDropDownCount(int Value) { FCombo->setMaxVisibleItems(Value); }
