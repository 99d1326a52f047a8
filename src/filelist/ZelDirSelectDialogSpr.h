// The folder selection dialog with every caption taken from the shared UI string table.
#pragma once

#include "ZelDirSelectDialog.h"

class TDirSelectDialogSpr : public TDirSelectDialog {
public:
    explicit TDirSelectDialogSpr(bool AFileSearchDialog);
    // Sets the captions from the string table; leaves them as they are while it is empty.
    // A later language switch needs another call.
    void SetLanguage();
};
