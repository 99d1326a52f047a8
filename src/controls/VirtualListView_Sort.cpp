// Filtering and sorting of the virtual list view.
#include <algorithm>
#include <cstdint>
#include <string_view>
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

// The sort runs on compact entries (key and store index) instead of whole item records:
// the quicksort looks only at keys and positions, so moving entries gives the same order
// as moving the records, at a fraction of the cost. The records move once at the end.
struct TIntEntry {
    int64_t Key;
    int32_t Index;
};

struct TTextEntry {
    std::string_view Key;
    TNaturalKeyHint Hint;  // the first 8 bytes and the first run's facts, for quick decisions
    int32_t Index;
};

TTextEntry EntryOf(const std::string& AKey, int32_t AIndex) { return {AKey, NaturalKeyHint(AKey), AIndex}; }

int NaturalCompareEntries(const TTextEntry& a, const TTextEntry& b) {
    return NaturalCompareHinted(a.Key, a.Hint, b.Key, b.Hint, false, false);
}

int Compare3(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Quicksort on the middle element (Hoare's scheme); equal keys end up in no particular
// order. The two halves are independent, so sorting the smaller one first (recursively)
// and the larger one in the loop gives the same result with a shallow stack.
template <class Entry, class Compare>
void QuickSortEntries(std::vector<Entry>& a, int32_t lo, int32_t hi, bool descending, const Compare& compare) {
    while (lo < hi) {
        int32_t i = lo, j = hi;
        const Entry pivot = a[lo + (hi - lo) / 2];
        do {
            if (!descending) {
                while (compare(a[i], pivot) < 0) ++i;
                while (compare(a[j], pivot) > 0) --j;
            } else {
                while (compare(a[i], pivot) > 0) ++i;
                while (compare(a[j], pivot) < 0) --j;
            }
            if (i <= j) {
                if (i != j) std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) QuickSortEntries(a, lo, j, descending, compare);
            lo = i;
        } else {
            if (i < hi) QuickSortEntries(a, i, hi, descending, compare);
            hi = j;
        }
    }
}

// Puts every run of neighbouring entries with equal keys back into its order from before
// the sort. SortOrder is the old position, which the store index still is, and a run's
// SortOrders are all different, so any sort of a run by it gives the quicksort's result.
template <class Entry, class Equal>
void RepairRuns(std::vector<Entry>& a, const Equal& equal) {
    const size_t n = a.size();
    size_t start = 0;
    while (start < n) {
        size_t end = start + 1;
        while (end < n && equal(a[start], a[end])) ++end;
        if (end - start >= 2)
            std::sort(a.begin() + start, a.begin() + end,
                      [](const Entry& x, const Entry& y) { return x.Index < y.Index; });
        start = end;
    }
}

// Moves the records into the order of the entries, in place (cycle by cycle, so the store
// needs no second buffer); the positions past the entries (the fixed bottom rows) keep
// their items.
template <class Entry>
void ApplyOrder(TVirtualListViewItems& AItems, const std::vector<Entry>& AOrder) {
    const size_t n = AOrder.size();
    std::vector<uint8_t> done(n, 0);
    for (size_t start = 0; start < n; ++start) {
        if (done[start]) continue;
        if (static_cast<size_t>(AOrder[start].Index) == start) {
            done[start] = 1;
            continue;
        }
        TVirtualListViewItem held = std::move(AItems[start]);
        size_t j = start;
        while (true) {
            done[j] = 1;
            const size_t from = static_cast<size_t>(AOrder[j].Index);
            // The record after this one is far away in memory: ask for it now.
            __builtin_prefetch(&AItems[static_cast<size_t>(AOrder[from].Index)]);
            if (from == start) {
                AItems[j] = std::move(held);
                break;
            }
            AItems[j] = std::move(AItems[from]);
            j = from;
        }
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
    const int32_t count = std::max(ItemCount() - std::max(FixedRowsBottom, 0), 0);
    if (count > 1) {
        std::vector<TIntEntry> order(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) order[i] = {ItemStore[i].SortOrder, i};
        QuickSortEntries(order, 0, count - 1, false,
                         [](const TIntEntry& a, const TIntEntry& b) { return Compare3(a.Key, b.Key); });
        ApplyOrder(ItemStore, order);
    }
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
    } else if (AColType == vlvColCustomInt) {
        if (ADataIndex < 0 || ADataIndex >= FIntColumnCount) return;
    } else {
        return;
    }
    // The last FixedRowsBottom items stay where they are.
    const int32_t count = std::max(n - std::max(FixedRowsBottom, 0), 0);
    const bool stable = SortStable;
    // Keys, old positions and sort entries are made in one pass over the records: on a
    // long list every pass over the records costs more than the work it does.
    if (AColType == vlvColCustomInt) {
        std::vector<TIntEntry> order(static_cast<size_t>(count));
        for (int32_t i = 0; i < n; ++i) {
            TVirtualListViewItem& item = ItemStore[i];
            item.SortValue = item.IntCells[ADataIndex];
            if (stable) item.SortOrder = i;
            if (i < count) order[i] = {item.SortValue, i};
        }
        if (count > 1)
            QuickSortEntries(order, 0, count - 1, ADescending,
                             [](const TIntEntry& a, const TIntEntry& b) { return Compare3(a.Key, b.Key); });
        // A fixed row never joins a run: its SortOrder is above every other, so the
        // repair of a run that reached into it would leave it in place anyway.
        if (stable) RepairRuns(order, [](const TIntEntry& a, const TIntEntry& b) { return a.Key == b.Key; });
        ApplyOrder(ItemStore, order);
    } else {
        const bool upper =
            SortIgnoreCase && (SortType == vlvSortTypeAlphabetical || SortType == vlvSortTypeNatural);
        std::vector<TTextEntry> order(static_cast<size_t>(count));
        for (int32_t i = 0; i < n; ++i) {
            TVirtualListViewItem& item = ItemStore[i];
            if (upper) item.SortText = UTF8UpperCase(item.StrCells[ADataIndex]);
            else item.SortText = item.StrCells[ADataIndex];
            if (stable) item.SortOrder = i;
            if (i < count) order[i] = EntryOf(item.SortText, i);
        }
        if (count > 1) {
            switch (SortType) {
                case vlvSortTypeAlphabetical:
                    QuickSortEntries(order, 0, count - 1, ADescending, [](const TTextEntry& a, const TTextEntry& b) {
                        if (a.Hint.Prefix != b.Hint.Prefix) return a.Hint.Prefix < b.Hint.Prefix ? -1 : 1;
                        const int c = a.Key.compare(b.Key);
                        return c < 0 ? -1 : (c > 0 ? 1 : 0);
                    });
                    break;
                case vlvSortTypeSystem: {
                    const bool ignoreCase = SortIgnoreCase;
                    QuickSortEntries(order, 0, count - 1, ADescending,
                                     [ignoreCase](const TTextEntry& a, const TTextEntry& b) {
                                         return NaturalCompareHinted(a.Key, a.Hint, b.Key, b.Hint, true,
                                                                     ignoreCase);
                                     });
                    break;
                }
                default:
                    QuickSortEntries(order, 0, count - 1, ADescending, [](const TTextEntry& a, const TTextEntry& b) {
                        return NaturalCompareEntries(a, b);
                    });
                    break;
            }
        }
        // Runs are keys with the same bytes: keys that only compare equal keep the
        // quicksort's order.
        if (stable)
            RepairRuns(order, [](const TTextEntry& a, const TTextEntry& b) {
                return a.Hint.Prefix == b.Hint.Prefix && a.Key == b.Key;
            });
        ApplyOrder(ItemStore, order);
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
