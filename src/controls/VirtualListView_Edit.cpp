// Check marks, the selection event and rearranging of rows by the user.
#include "VirtualListViewCore.h"

bool TVirtualListViewCore::ToggleCheckOfRow(int32_t ARow) {
    const int32_t s = StoreIndexOfListItem(ARow);
    if (s < 0 || size_t(s) >= ItemStore.size()) return false;
    TVirtualListViewItem& it = ItemStore[size_t(s)];
    if (!it.Enabled) return false;
    it.Checked = !it.Checked;
    if (OnCheckItem) OnCheckItem(this, ARow, it.Checked, s, it.ID);
    Repaint();
    return true;
}

void TVirtualListViewCore::ListSelectItem(int32_t ARow, bool ASelected) {
    const int32_t s = StoreIndexOfListItem(ARow);
    if (s < 0 || size_t(s) >= ItemStore.size()) return;
    if (OnSelectVirtualListItem) OnSelectVirtualListItem(this, ARow, ASelected, s, ItemStore[size_t(s)].ID);
}

bool TVirtualListViewCore::RearrangeSelectedRows(int32_t ATargetRow) {
    if (FFilterOn) return false;
    const int32_t n = int32_t(ItemStore.size());
    const int32_t t = ATargetRow < 0 || ATargetRow >= n ? n : ATargetRow;
    std::vector<uint8_t> sel;
    GetRowSelection(sel);
    sel.resize(size_t(n), 0);
    TVirtualListViewItems rest, moved;
    rest.reserve(size_t(n));
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (sel[size_t(i)]) {
            moved.push_back(std::move(ItemStore[size_t(i)]));
            if (i < t) ++m;
        } else {
            rest.push_back(std::move(ItemStore[size_t(i)]));
        }
    }
    // Rows dragged downwards land after the row they were dropped on, rows dragged upwards
    // before it.
    size_t d = rest.size();
    if (t < n) d = std::min(rest.size(), size_t(m == 0 ? t : t - m + 1));
    rest.insert(rest.begin() + std::ptrdiff_t(d), std::make_move_iterator(moved.begin()),
                std::make_move_iterator(moved.end()));
    ItemStore = std::move(rest);
    ClearSelection();
    UpdateItemCount();
    Repaint();
    if (OnRearrangingDone) OnRearrangingDone(this);
    if (OnChange) OnChange(this);
    return true;
}
