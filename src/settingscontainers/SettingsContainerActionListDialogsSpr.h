// Moving action lists between their text form and the rows of a list view.
// A row holds five text cells (action name, scope, parameter 1, parameter 2,
// options) and the type index in its tag.
#pragma once

#include <string>
#include <string_view>

#include "controls/VirtualListViewCore.h"
#include "ZelActionListObjetcs.h"

void ActionListTextToListView(TVirtualListViewCore& AList, TActionListObj& AModel,
                              std::string_view AText, bool AClear);
void ActionListViewToText(const TVirtualListViewCore& AList, const TActionListObj* AModel,
                          bool ASelectedOnly, std::string& AText);
