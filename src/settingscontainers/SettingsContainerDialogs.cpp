#include "SettingsContainerDialogs.h"

#include <string>
#include <vector>

namespace {

constexpr size_t kParam1Cell = 2, kParam2Cell = 3, kOptionsCell = 4;

std::vector<int32_t> ConsideredRows(const TVirtualListViewCore& AList) {
  std::vector<int32_t> rows;
  const bool selectedOnly = AList.AnyItemSelected();
  for (int32_t r = 0; r < AList.ItemCount(); ++r)
    if (!selectedOnly || AList.IsRowSelected(r)) rows.push_back(r);
  return rows;
}

std::string& CellOf(TVirtualListViewItem& AItem, size_t AColumn) {
  if (AItem.StrCells.size() <= AColumn) AItem.StrCells.resize(AColumn + 1);
  return AItem.StrCells[AColumn];
}

std::string CellText(const TVirtualListViewItem& AItem, size_t AColumn) {
  return AColumn < AItem.StrCells.size() ? AItem.StrCells[AColumn] : std::string();
}

const TActionListActionTypeRecord* TypeOf(const TVirtualListViewItem& AItem,
                                          const TActionListObj& AModel) {
  if (AItem.Tag == -1 || !AModel.ValidTypeIndex(AItem.Tag)) return nullptr;
  return &AModel.Types[static_cast<size_t>(AItem.Tag)];
}

// Rows whose parameter 1 is a choice take options only when the chosen value
// enables them.
bool TakesOptions(const TVirtualListViewItem& AItem, const TActionListObj& AModel,
                  const TActionListActionTypeRecord& AType) {
  return AType.Param1Kind != alParamChoice ||
         AModel.ChoiceUsesOptions(AItem.Tag, CellText(AItem, kParam1Cell));
}

}  // namespace

bool ActionListViewAnySwappable(const TVirtualListViewCore& AList, const TActionListObj& AModel) {
  for (int32_t r : ConsideredRows(AList)) {
    const auto* type = TypeOf(AList.ItemStore[static_cast<size_t>(r)], AModel);
    if (type && type->CanSwapParameters != 0) return true;
  }
  return false;
}

int32_t ActionListViewSwapParameters(TVirtualListView& AList, const TActionListObj& AModel) {
  int32_t count = 0;
  for (int32_t r : ConsideredRows(AList)) {
    auto& item = AList.ItemStore[static_cast<size_t>(r)];
    const auto* type = TypeOf(item, AModel);
    if (!type || type->CanSwapParameters == 0) continue;
    std::swap(CellOf(item, kParam1Cell), CellOf(item, kParam2Cell));
    ++count;
  }
  if (count > 0) AList.viewport()->update();
  return count;
}

void ActionListViewOptionStates(const TVirtualListViewCore& AList, const TActionListObj& AModel,
                                bool ACheckLetters, int32_t& AAddable, int32_t& APresent) {
  AAddable = 0;
  APresent = 0;
  std::string collected;
  for (int32_t r : ConsideredRows(AList)) {
    const auto& item = AList.ItemStore[static_cast<size_t>(r)];
    const auto* type = TypeOf(item, AModel);
    if (!type || !TakesOptions(item, AModel, *type)) continue;
    const std::string options = CellText(item, kOptionsCell);
    std::string letters;
    for (char c : options)
      if (c != '-') letters += c;
    if (collected.find(letters) == std::string::npos) collected += letters;
    if (ACheckLetters) {
      for (int32_t i = 0; i <= 12; ++i) {
        if (!(type->Options & (1 << i))) continue;
        const char letter = TActionListObj::OptionLetter(i);
        if (letter == '\0' || options.find(letter) == std::string::npos) AAddable |= 1 << i;
      }
    } else {
      AAddable |= type->Options;
    }
  }
  for (int32_t i = 0; i < 6; ++i)
    if (collected.find(TActionListObj::OptionLetter(i)) != std::string::npos) APresent |= 1 << i;
}

void ActionListViewAddOption(TVirtualListView& AList, const TActionListObj& AModel,
                             int32_t AOption) {
  const char letter = TActionListObj::OptionLetter(AOption);
  if (letter == '\0') return;
  for (int32_t r : ConsideredRows(AList)) {
    auto& item = AList.ItemStore[static_cast<size_t>(r)];
    const auto* type = TypeOf(item, AModel);
    if (!type || !(type->Options & (1 << AOption)) || !TakesOptions(item, AModel, *type)) continue;
    std::string& cell = CellOf(item, kOptionsCell);
    if (cell.find(letter) != std::string::npos) continue;
    cell = (cell.empty() ? std::string(1, '-') : cell) + letter;
  }
  AList.viewport()->update();
}

void ActionListViewRemoveOption(TVirtualListView& AList, const TActionListObj& /*AModel*/,
                                int32_t AOption) {
  const char letter = TActionListObj::OptionLetter(AOption);
  if (letter == '\0') return;
  for (int32_t r : ConsideredRows(AList)) {
    std::string& cell = CellOf(AList.ItemStore[static_cast<size_t>(r)], kOptionsCell);
    if (cell.find(letter) == std::string::npos) continue;
    std::erase(cell, letter);
    if (cell == "-") cell.clear();
  }
  AList.viewport()->update();
}
