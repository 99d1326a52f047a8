/*
 * Keeps the drop-down lines and FCodes parallel, so that line i shows the name of the encoding
 * FCodes[i]. FillItems rebuilds both together, SetCodePage searches FCodes for the line to select,
 * and Change maps the picked line back to an ID. Changes made from code block the signals, and the
 * callbacks run from Change only.
 */
#include "CodePageComboBox.h"

#include <QSignalBlocker>

#include "ZelBasic.h"
#include "ZelTextFiles.h"

namespace {

void DefaultEncodingName(int32_t ID, bool Long, std::string& Name) { Name = EncodingName(ID, Long); }

}  // namespace

// NameProc is set in the initializer list because the FillItems call below already uses it.
TCodePageComboBox::TCodePageComboBox(QWidget* Parent) : QComboBox(Parent), NameProc(DefaultEncodingName) {
    setEditable(false);
    FillItems();
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TCodePageComboBox::SetCodePage(int32_t Value) {
    if (Value == FCodePage) return;
    // An ID that is not in the list changes neither FCodePage nor the selected line.
    for (size_t i = 0; i < FCodes.size(); ++i)
        if (FCodes[i] == Value) {
            QSignalBlocker block(this);
            setCurrentIndex(int(i));
            FCodePage = Value;
            return;
        }
}

std::string TCodePageComboBox::CodePageAsStrId() const { return EncodingKey(FCodePage); }
std::string TCodePageComboBox::CodePageAsIsoString() const { return EncodingCharsetName(FCodePage, true, true); }
std::string TCodePageComboBox::CodePageAsString() const { return EncodingName(FCodePage, false); }

void TCodePageComboBox::SetCodePageAsStrId(const std::string& Text) { SetCodePage(EncodingFromName(Text)); }

void TCodePageComboBox::SetShowItemAutoDetect(bool Value) {
    if (Value == FShowItemAutoDetect) return;
    FShowItemAutoDetect = Value;
    FillItems();
}

void TCodePageComboBox::SetShowItemKeep(bool Value) {
    if (Value == FShowItemKeep) return;
    FShowItemKeep = Value;
    FillItems();
}

void TCodePageComboBox::SetShowItems(bool AutoDetect, bool Keep) {
    FShowItemAutoDetect = AutoDetect;
    FShowItemKeep = Keep;
    FillItems();
}

void TCodePageComboBox::RefreshItems() {
    // The selection is restored by line number, which suits a refill with the same lines under new
    // names.
    const int i = currentIndex();
    FillItems();
    QSignalBlocker block(this);
    setCurrentIndex(i);
}

void TCodePageComboBox::FillItems() {
    QSignalBlocker block(this);
    clear();
    FCodes.clear();
    auto add = [&](int32_t id) {
        std::string name;
        if (NameProc) NameProc(id, true, name);
        // "WINDOWS-1252" is shown as "WIN-1252".
        if (name.find("WINDOWS") != std::string::npos) name = ReplaceAll(name, "WINDOWS", "WIN");
        addItem(QString::fromStdString(name));
        FCodes.push_back(id);
    };
    if (FShowItemAutoDetect) add(2);
    if (FShowItemKeep) add(3);
    TIntArray ids;
    EncodingIDList(ids);
    // Stays -1 when no ID from EncodingIDList equals FCodePage; the box then shows no selection
    // while FCodePage keeps its value.
    int selected = -1;
    for (int32_t id : ids) {
        add(id);
        if (id == FCodePage) selected = int(FCodes.size() - 1);
    }
    setCurrentIndex(selected);
    setMaxVisibleItems(count());
}

void TCodePageComboBox::Change() {
    const int i = currentIndex();
    if (i >= 0 && size_t(i) < FCodes.size()) {
        FCodePage = FCodes[size_t(i)];
        if (OnSelectionChange) OnSelectionChange(this, FCodePage);
    }
    // Runs even without a valid line, unlike OnSelectionChange.
    if (OnChange) OnChange(this);
}
