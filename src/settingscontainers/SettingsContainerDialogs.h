// Operations over the rows of an action-list view: swapping the two
// parameters and adding or removing option letters. They work on the selected
// rows, or on all rows when none is selected, and never raise change events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPointer>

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

// A window listing fields (0 multi-line text, 1 single-line text, 2 check box
// with "1" for checked), shown without a modal loop. On OK the window reports
// the fields' values through OnValues; the window frees itself when it closes,
// so the object may be discarded right after Execute.
class QDialog;

class TSettingsContainerVirtualListViewDialog {
 public:
  struct TField {
    int32_t FieldType = 0;
    std::string Caption;
    std::string Value;
  };
  using TValuesEvent = std::function<void(const std::vector<TField>& AFields)>;

  TSettingsContainerVirtualListViewDialog() = default;
  ~TSettingsContainerVirtualListViewDialog();

  int32_t AddField(int32_t AFieldType, const std::string& ACaption, const std::string& AValue);
  bool Execute();

  std::string StrCancel;
  std::string StrCaption;
  TValuesEvent OnValues;
  QDialog* Window() const { return FWindow; }
  const std::vector<TField>& Fields() const { return FFields; }

 private:
  QPointer<QDialog> FWindow;
  std::vector<TField> FFields;
};
