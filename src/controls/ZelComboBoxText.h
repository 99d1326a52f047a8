// Text routines the combo boxes share: finding and replacing without regard to letter case,
// and the one quicksort that orders the lines of the ID combo boxes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Byte offset of the first occurrence of Pattern in Text at or after From, comparing
// lower-case forms code point by code point; npos when there is none. MatchLen receives the
// length in bytes of the occurrence in Text. An empty pattern is never found.
size_t PosIgnoreCase(std::string_view Text, std::string_view Pattern, size_t& MatchLen, size_t From = 0);

// Every occurrence of OldPattern, found as PosIgnoreCase finds it, replaced by NewPattern,
// scanning from left to right; replaced text is not scanned again.
std::string ReplaceAllIgnoreCase(std::string_view Text, std::string_view OldPattern, std::string_view NewPattern);

// The sort key of a shown line: upper case, then accented Latin letters folded to their base.
std::string ComboSortKey(std::string_view Shown);

// Sorts Items[Low..High] by their SortKey member with the classic quicksort: the pivot is the
// middle item's key, i moves up while key(i) < pivot, j down while key(j) > pivot, both step
// after a swap while i <= j; recursion on the left part, a loop on the right part. Items with
// equal keys end wherever this puts them.
template <typename TItem>
void QuickSortBySortKey(TItem* Items, int Low, int High) {
    while (Low < High) {
        int i = Low, j = High;
        const std::string pivot = Items[(Low + High) / 2].SortKey;
        do {
            while (Items[i].SortKey < pivot) ++i;
            while (Items[j].SortKey > pivot) --j;
            if (i <= j) {
                std::swap(Items[i], Items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (Low < j) QuickSortBySortKey(Items, Low, j);
        Low = i;
    }
}

// Sorts the items of a list by the lines they show now (GetLine(i) gives line i), then writes
// each line anew from its item (SetLine(i, text)), so that line i shows item i again.
template <typename TItem, typename TGetLine, typename TSetLine>
void SortItemsByShownLines(std::vector<TItem>& Items, TGetLine GetLine, TSetLine SetLine) {
    if (Items.size() <= 1) return;
    for (size_t i = 0; i < Items.size(); ++i) {
        Items[i].SortText = GetLine(int(i));
        Items[i].SortKey = ComboSortKey(Items[i].SortText);
    }
    QuickSortBySortKey(Items.data(), 0, int(Items.size()) - 1);
    for (size_t i = 0; i < Items.size(); ++i) {
        SetLine(int(i), Items[i].SortText);
        Items[i].SortText.clear();
        Items[i].SortKey.clear();
    }
}
