/*
 * Keeps a vector of items and the lines of an editable combo box in step, so that item i belongs
 * to line i. Selecting from code moves the line with signals blocked and stores both IDs without
 * running a callback. A user's pick arrives through activated in Change, which copies the IDs from
 * the current line and then runs the callbacks. Adding, deleting and sorting must therefore treat
 * the vector and the lines together.
 */
#include "IDComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "ZelComboBoxText.h"

TIDComboBox::TIDComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(true);
    setMaxVisibleItems(16);
    ConnectEdit();
    // Qt emits activated for a user's choice, not for setCurrentIndex, so selecting from code does
    // not end up in Change.
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

// Qt deletes the line edit when editing is switched off and makes a new one when it is switched
// on, so the connection has to be made again for each new edit.
void TIDComboBox::ConnectEdit() {
    if (!lineEdit()) return;
    // Typed text never becomes a line of its own: items and lines stay one to one.
    setInsertPolicy(QComboBox::NoInsert);
    // textEdited reports typing only, not text set by code. Typing runs OnChange but leaves the
    // selected IDs alone.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (OnChange) OnChange(this);
    });
}

int32_t TIDComboBox::AppendLine(const TIDComboBoxItem& Item, const std::string& Shown) {
    QSignalBlocker block(this);
    const int before = currentIndex();
    FItems.push_back(Item);
    addItem(QString::fromStdString(Shown));
    // Adding a line selects nothing, also when the list was empty.
    if (before < 0 && currentIndex() >= 0) setCurrentIndex(-1);
    return Count() - 1;
}

int32_t TIDComboBox::AddItem(const std::string& Caption, const std::string& StrId, int32_t IntId) {
    TIDComboBoxItem it;
    it.StrId = StrId;
    it.IntId = IntId;
    it.Caption = Caption;
    return AppendLine(it, Caption);
}

int32_t TIDComboBox::AddItemTextNumber(int32_t TextNumber, const std::string& StrId, int32_t IntId) {
    TIDComboBoxItem it;
    it.TextNumber = TextNumber;
    it.StrId = StrId;
    it.IntId = IntId;
    return AppendLine(it, std::string());
}

void TIDComboBox::SelectLine(int Index) {
    QSignalBlocker block(this);
    setCurrentIndex(Index);
}

bool TIDComboBox::DeleteItem(int32_t Index) {
    if (!ValidIndex(Index)) return false;
    // Read before the erase, because Count() is the size of FItems and shrinks with it.
    const bool wasLast = Index == Count() - 1;
    FItems.erase(FItems.begin() + Index);
    {
        QSignalBlocker block(this);
        removeItem(Index);
    }
    const int32_t pos = wasLast ? Index - 1 : Index;
    if (ValidIndex(pos)) {
        SelectLine(pos);
        Change();
    }
    return true;
}

bool TIDComboBox::DeleteItemByID(const std::string& StrId, int32_t IntId) {
    bool deleted = false;
    // Runs from the end because each deletion moves the later items down by one. Duplicates of the
    // ID pair all go. DeleteItem runs the callbacks, which may shorten the list, so the index is
    // checked against Count() again on each pass.
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (i < Count() && FItems[size_t(i)].StrId == StrId && FItems[size_t(i)].IntId == IntId) {
            DeleteItem(i);
            deleted = true;
        }
    return deleted;
}

void TIDComboBox::Clear() {
    FItems.clear();
    {
        QSignalBlocker block(this);
        clear();
    }
    // Without this reset, selecting the earlier ID again after a refill would count as no change
    // and leave no line selected.
    FSelectedIntId = -1;
    FSelectedStrId.clear();
}

// Calls may nest: only the outermost pair switches painting off and on.
void TIDComboBox::BeginUpdate() {
    if (FUpdating++ == 0) setUpdatesEnabled(false);
}

void TIDComboBox::EndUpdate() {
    // A surplus call is ignored, so the counter cannot drop below zero.
    if (FUpdating == 0) return;
    if (--FUpdating == 0) setUpdatesEnabled(true);
    update();
}

int32_t TIDComboBox::SelectFirstItem() {
    if (FItems.empty()) return -1;
    SetSelectedIntId(FItems[0].IntId);
    return FItems[0].IntId;
}

// The first item with the ID wins; an unknown ID leaves the line and both stored IDs as they were.
void TIDComboBox::SetSelectedIntId(int32_t Value) {
    if (Value == FSelectedIntId) return;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].IntId == Value) {
            SelectLine(int(i));
            FSelectedIntId = Value;
            FSelectedStrId = FItems[i].StrId;
            return;
        }
}

void TIDComboBox::SetSelectedStrId(const std::string& Value) {
    if (Value == FSelectedStrId) return;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].StrId == Value) {
            SelectLine(int(i));
            FSelectedStrId = Value;
            FSelectedIntId = FItems[i].IntId;
            return;
        }
}

void TIDComboBox::SetAllowEditing(bool Value) {
    if (Value == isEditable()) return;
    QSignalBlocker block(this);
    setEditable(Value);
    ConnectEdit();
}

void TIDComboBox::SetSorted(bool Value) {
    FSorted = Value;
    if (Value) SortItems();
}

void TIDComboBox::SortItems() {
    // Count() counts the items and count() the lines of the Qt box; sorting needs one line for
    // each item.
    if (Count() <= 1 || Count() != count()) return;
    QSignalBlocker block(this);
    SortItemsByShownLines(
        FItems, [this](int i) { return itemText(i).toStdString(); },
        [this](int i, const std::string& Text) { setItemText(i, QString::fromStdString(Text)); });
    // The current index is only a position, and another item may stand there after sorting, so the
    // selected item is found again by both IDs.
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].IntId == FSelectedIntId && FItems[size_t(i)].StrId == FSelectedStrId) {
            setCurrentIndex(i);
            break;
        }
}

int32_t TIDComboBox::GetItemTextNumber(int32_t Index) const {
    return ValidIndex(Index) ? FItems[size_t(Index)].TextNumber : -1;
}

std::string TIDComboBox::GetItemCaption(int32_t Index) const {
    return ValidIndex(Index) ? FItems[size_t(Index)].Caption : std::string();
}

int32_t TIDComboBox::GetItemIntId(int32_t Index) const {
    return ValidIndex(Index) ? FItems[size_t(Index)].IntId : -1;
}

std::string TIDComboBox::GetItemStrId(int32_t Index) const {
    return ValidIndex(Index) ? FItems[size_t(Index)].StrId : std::string();
}

void TIDComboBox::RenameItem(int32_t Index, const std::string& Text) {
    if (!ValidIndex(Index)) return;
    TIDComboBoxItem& it = FItems[size_t(Index)];
    it.StrId = Text;
    QSignalBlocker block(this);
    setItemText(Index, QString::fromStdString(Text));
    if (it.IntId == FSelectedIntId && isEditable()) setEditText(QString::fromStdString(Text));
}

void TIDComboBox::SetItemCaption(int32_t Index, const std::string& Caption) {
    if (!ValidIndex(Index)) return;
    TIDComboBoxItem& it = FItems[size_t(Index)];
    it.Caption = Caption;
    // Marks the caption as literal, so that GetItemTextNumber stops reporting a table entry.
    it.TextNumber = -1;
    QSignalBlocker block(this);
    setItemText(Index, QString::fromStdString(Caption));
}

// Both IDs are stored before the callbacks run, so a handler that reads them gets the new
// selection. The string ID is passed as a reference to the field, so it changes under a handler
// that selects something else. OnChange runs even without a valid line.
void TIDComboBox::Change() {
    const int i = currentIndex();
    if (ValidIndex(i)) {
        FSelectedIntId = FItems[size_t(i)].IntId;
        FSelectedStrId = FItems[size_t(i)].StrId;
        if (OnSelectionChange) OnSelectionChange(this, FSelectedStrId, FSelectedIntId);
    }
    if (OnChange) OnChange(this);
}
