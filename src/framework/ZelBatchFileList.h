// What the program object's batch mode asks of a file list it was given (the file list view
// implements it; the program object holds only this reference, not owned).
#pragma once

#include "ZelArrayObjects.h"
#include "ZelBasic.h"

class TBatchFileList {
 public:
  virtual ~TBatchFileList() = default;
  // From now on all information is read at once, without background threads.
  virtual void DisableThreads() = 0;
  // The files and folders of a batch command line: no progress window and no icons; every
  // file added first, then (only when there are folders) the filter keys of KeyValues set and
  // every folder searched with the list's own subfolder setting.
  virtual void AddBatchFilesAndFolders(const TStrArray& Files, const TStrArray& Folders,
                                       const TKeyValueArrayObj& KeyValues) = 0;
};
