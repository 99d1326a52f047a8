// Operations over the rows of an action-list view: swapping the two
// parameters and adding or removing option letters. They work on the selected
// rows, or on all rows when none is selected, and never raise change events.
#pragma once

#include <cstdint>

#include "controls/VirtualListView.h"
#include "ZelActionListObjetcs.h"

bool ActionListViewAnySwappable(const TVirtualListViewCore& AList, const TActionListObj& AModel);
int32_t ActionListViewSwapParameters(TVirtualListView& AList, const TActionListObj& AModel);
// AAddable: options that can be added; APresent: option letters present.
void ActionListViewOptionStates(const TVirtualListViewCore& AList, const TActionListObj& AModel,
                                bool ACheckLetters, int32_t& AAddable, int32_t& APresent);
void ActionListViewAddOption(TVirtualListView& AList, const TActionListObj& AModel,
                             int32_t AOption);
void ActionListViewRemoveOption(TVirtualListView& AList, const TActionListObj& AModel,
                                int32_t AOption);
