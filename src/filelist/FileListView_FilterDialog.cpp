// The file list's filter command shown with the filter options dialog.
#include "FileListView.h"

#include "ZelFileFilterOptionsDialog.h"

int32_t RunFileListViewFilterOptionsDialog(TFileListViewSender Sender, TFileListViewFilterDialogData& D) {
  TFileFilterOptionsDialog Dialog;
  if (auto* View = dynamic_cast<QWidget*>(Sender)) Dialog.BidiMode = View->layoutDirection();
  static_cast<TFileFilterOptionsSettings&>(Dialog) = D;
  const int32_t Result = Dialog.Execute();
  // The dialog keeps what the user changed also on Cancel; the list takes it only on OK.
  D = Dialog;
  return Result;
}
