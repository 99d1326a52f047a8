#include "SettingsContainerActionListDialogsSpr.h"

#include "lang/SprResGlobal.h"

namespace {

const std::string& Cell(const TVirtualListViewItem& AItem, size_t AColumn) {
  static const std::string empty;
  return AColumn < AItem.StrCells.size() ? AItem.StrCells[AColumn] : empty;
}

}  // namespace

void ActionListTextToListView(TVirtualListViewCore& AList, TActionListObj& AModel,
                              std::string_view AText, bool AClear) {
  AModel.ParseText(AText, false);
  AList.BeginUpdate();
  int32_t start = 1;
  if (AClear)
    AList.ClearItemsSilently();
  else
    start = AList.NextFreeID(1);
  for (int32_t i = 0; i < AModel.ActionCount(); ++i) {
    const auto& a = AModel.Actions[static_cast<size_t>(i)];
    if (!AModel.ValidTypeIndex(a.TypeIndex)) continue;
    const auto& type = AModel.Types[static_cast<size_t>(a.TypeIndex)];
    std::string scope = a.Scope;
    if (type.ScopeKind == alScopeNone) {
      const bool known = type.ScopeAll1Caption >= 0 &&
                         type.ScopeAll1Caption < static_cast<int32_t>(SprResStrings.size());
      scope = known ? SprResString(type.ScopeAll1Caption) : "All";
    } else if (type.ScopeKind == alScopeComment) {
      scope = SprResString(alCommentScopeText);
    }
    AList.AddItemWithTag(start + i, a.TypeIndex, {type.Name, scope, a.Param1, a.Param2, a.Options},
                         {}, false);
  }
  AList.EndUpdate();
  AModel.ClearActions();
}

void ActionListViewToText(const TVirtualListViewCore& AList, const TActionListObj* AModel,
                          bool ASelectedOnly, std::string& AText) {
  AText.clear();
  if (!AModel) return;
  for (int32_t row = 0; row < AList.ItemCount(); ++row) {
    if (ASelectedOnly && !AList.IsRowSelected(row)) continue;
    const auto& item = AList.ItemStore[static_cast<size_t>(row)];
    if (!AModel->ValidTypeIndex(item.Tag)) continue;
    AText += ActionListLineFromTexts(*AModel, item.Tag, Cell(item, 1), Cell(item, 2),
                                     Cell(item, 3), Cell(item, 4));
    AText += "\r\n";
  }
}
