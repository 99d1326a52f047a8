// Filtering and sorting of the virtual list view.
#include <algorithm>
#include <utility>

#include "VirtualListViewCore.h"
#include "ZelNumbers.h"

// ---------------------------------------------------------------------------
// Filtering
// ---------------------------------------------------------------------------

bool TVirtualListViewCore::ItemPassesFilters(int32_t AItemIndex) const {
    if (AItemIndex < 0 || AItemIndex >= ItemCount()) return false;
    const TVirtualListViewItem& item = ItemStore[AItemIndex];
    bool pass = false;
    for (const TVirtualListViewFilterRec& f : Filters) {
        if (f.Kind == 0 && f.ColumnType == vlvColCustomStr) {
            if (f.DataIndex < 0 || static_cast<size_t>(f.DataIndex) >= item.StrCells.size()) continue;
            const std::string& c = item.StrCells[f.DataIndex];
            switch (f.CompareMode) {
                case 0: pass = c == f.Text; break;
                case 1: pass = c != f.Text; break;
                case 2: pass = !f.Text.empty() && c.find(f.Text) != std::string::npos; break;
                case 3: pass = !f.Text.empty() && c.starts_with(f.Text); break;
                default: break;
            }
        } else if (f.Kind == 1 && f.ColumnType == vlvColCustomInt) {
            if (f.DataIndex < 0 || static_cast<size_t>(f.DataIndex) >= item.IntCells.size()) continue;
            const int64_t v = item.IntCells[f.DataIndex];
            if (f.CompareMode == 0) pass = v == int64_t(f.IntValue);
            else if (f.CompareMode == 1) pass = v != int64_t(f.IntValue);
        }
    }
    return pass;
}

void TVirtualListViewCore::ApplyFilterQuiet() {
    FFilteredIndices.clear();
    if (Filters.empty()) return;
    for (int32_t i = 0; i < ItemCount(); ++i)
        if (ItemPassesFilters(i)) FFilteredIndices.push_back(i);
}

void TVirtualListViewCore::ApplyFilter() {
    ApplyFilterQuiet();
    if (FFilterOn) UpdateItemCount();
}

void TVirtualListViewCore::SetFilterOn(bool AValue) {
    if (AValue == FFilterOn) return;
    FFilterOn = AValue;
    ClearSelection();
    if (AValue) ApplyFilter();
    else UpdateItemCount();
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

namespace {

// Hoare-style quicksort on the middle element; equal keys end up in no particular order.
// The two halves are independent, so sorting the smaller one first (recursively) and the
// larger one in the loop gives the same result with a shallow stack.
template <class KeyOf, class Compare>
void QuickSortItems(TVirtualListViewItems& a, int32_t lo, int32_t hi, bool descending, const KeyOf& key,
                    const Compare& compare) {
    while (lo < hi) {
        int32_t i = lo, j = hi;
        const auto pivot = key(a[lo + (hi - lo) / 2]);
        do {
            if (!descending) {
                while (compare(key(a[i]), pivot) < 0) ++i;
                while (compare(key(a[j]), pivot) > 0) --j;
            } else {
                while (compare(key(a[i]), pivot) > 0) ++i;
                while (compare(key(a[j]), pivot) < 0) --j;
            }
            if (i <= j) {
                if (i != j) std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) QuickSortItems(a, lo, j, descending, key, compare);
            lo = i;
        } else {
            if (i < hi) QuickSortItems(a, i, hi, descending, key, compare);
            hi = j;
        }
    }
}

int Compare3(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

const auto SortOrderKey = [](const TVirtualListViewItem& it) { return it.SortOrder; };
const auto SortOrderCompare = [](int32_t a, int32_t b) { return Compare3(a, b); };

// Puts every run of neighbouring items with equal keys back into its order from before
// the sort (SortOrder holds the old positions).
template <class Equal>
void RepairRuns(TVirtualListViewItems& a, const Equal& equal) {
    const int32_t n = static_cast<int32_t>(a.size());
    int32_t start = 0;
    while (start < n) {
        int32_t end = start + 1;
        while (end < n && equal(a[start], a[end])) ++end;
        if (end - start >= 2) QuickSortItems(a, start, end - 1, false, SortOrderKey, SortOrderCompare);
        start = end;
    }
}

}  // namespace

void TVirtualListViewCore::FinishSort() {
    if (FFilterOn) ApplyFilter();
    else Repaint();
    if (OnSortingDone) OnSortingDone(this);
    if (OnChange) OnChange(this);
}

void TVirtualListViewCore::SortRandom() {
    if (!FRandomized) {
        Randomize();
        FRandomized = true;
    }
    for (auto& item : ItemStore) item.SortOrder = RandomInt(1000000);
    // The fixed bottom rows (a total row) stay where they are.
    const int32_t hi = ItemCount() - 1 - std::max(FixedRowsBottom, 0);
    if (hi > 0) QuickSortItems(ItemStore, 0, hi, false, SortOrderKey, SortOrderCompare);
    FinishSort();
}

void TVirtualListViewCore::Sort(TVirtualListViewColumnType AColType, int32_t ADataIndex, bool ADescending) {
    const int32_t n = ItemCount();
    if (n < 2) return;
    if (SortType == vlvSortTypeRandom) {
        SortRandom();
        return;
    }
    if (AColType == vlvColCustomStr) {
        if (ADataIndex < 0 || ADataIndex >= FStrColumnCount) return;
        const bool upper =
            SortIgnoreCase && (SortType == vlvSortTypeAlphabetical || SortType == vlvSortTypeNatural);
        for (auto& item : ItemStore)
            item.SortText = upper ? UTF8UpperCase(item.StrCells[ADataIndex]) : item.StrCells[ADataIndex];
    } else if (AColType == vlvColCustomInt) {
        if (ADataIndex < 0 || ADataIndex >= FIntColumnCount) return;
        for (auto& item : ItemStore) item.SortValue = item.IntCells[ADataIndex];
    } else {
        return;
    }
    if (SortStable)
        for (int32_t i = 0; i < n; ++i) ItemStore[i].SortOrder = i;
    const int32_t hi = n - 1 - std::max(FixedRowsBottom, 0);
    if (AColType == vlvColCustomInt) {
        const auto key = [](const TVirtualListViewItem& it) { return it.SortValue; };
        if (hi > 0) QuickSortItems(ItemStore, 0, hi, ADescending, key, Compare3);
        if (SortStable)
            RepairRuns(ItemStore, [](const TVirtualListViewItem& a, const TVirtualListViewItem& b) {
                return a.SortValue == b.SortValue;
            });
    } else {
        const auto key = [](const TVirtualListViewItem& it) -> const std::string& { return it.SortText; };
        if (hi > 0) {
            switch (SortType) {
                case vlvSortTypeAlphabetical:
                    QuickSortItems(ItemStore, 0, hi, ADescending, key, [](const std::string& a, const std::string& b) {
                        const int c = a.compare(b);
                        return c < 0 ? -1 : (c > 0 ? 1 : 0);
                    });
                    break;
                case vlvSortTypeSystem: {
                    const bool ignoreCase = SortIgnoreCase;
                    QuickSortItems(ItemStore, 0, hi, ADescending, key,
                                   [ignoreCase](const std::string& a, const std::string& b) {
                                       return NaturalCompare(a, b, true, ignoreCase);
                                   });
                    break;
                }
                default:
                    QuickSortItems(ItemStore, 0, hi, ADescending, key, [](const std::string& a, const std::string& b) {
                        return NaturalCompare(a, b, false, false);
                    });
                    break;
            }
        }
        // Runs are keys with the same bytes: keys that only compare equal keep the
        // quicksort's order.
        if (SortStable)
            RepairRuns(ItemStore, [](const TVirtualListViewItem& a, const TVirtualListViewItem& b) {
                return a.SortText == b.SortText;
            });
    }
    FinishSort();
}

void TVirtualListViewCore::ColumnClick(int32_t AColumn) {
    ClearSelection();
    TVirtualListViewColumnType type = vlvColNone;
    int32_t dataIndex = 0;
    if (GetVisibleColumnInfo(AColumn, type, dataIndex) && type != vlvColNone && AllowSortingColumnHeaders) {
        if (FNextSortAscending) {
            SortAscending(type, dataIndex);
            FNextSortAscending = false;
        } else {
            SortDescending(type, dataIndex);
            FNextSortAscending = true;
        }
    }
    if (OnColumnClick) OnColumnClick(this, AColumn);
}
