// A small progress window for long file operations that run on the GUI thread: a heading,
// an optional progress bar, up to six labelled value rows and a Cancel button. The caller
// sets values and asks for refreshes; the window redraws at most once per interval and lets
// the application process its pending events at each redraw, so that Cancel stays usable
// inside the caller's loop. The caller polls Canceled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>
#include <QObject>
#include <QPointer>


class QLabel;
class QProgressBar;
class QCheckBox;
class TPaddingButton;
class TRawPanel;

// Replaces the millisecond tick count (low 32 bits) the windows take their refresh times
// from; an empty function goes back to the system's clock.
void SetProgressTickCountFunc(std::function<uint32_t()> Func);
uint32_t ProgressTickCount();

class TBaseProgressDialogObj : public QObject {
  Q_OBJECT
 public:
  TBaseProgressDialogObj(QObject* Owner, int32_t AFileCount);
  ~TBaseProgressDialogObj() override;

  bool AutoRefreshGUIOnValueChange = true;
  // Set by the Cancel button; never cleared by the component.
  bool Canceled = false;
  int32_t RefreshGUIInterval = 200;

  const std::string& CurrentFolder() const { return FCurrentFolder; }
  void SetCurrentFolder(const std::string& Value);
  const std::string& TargetFile() const { return FTargetFile; }
  void SetTargetFile(const std::string& Value);
  int32_t SearchedFiles() const { return FSearchedFiles; }
  void SetSearchedFiles(int32_t Value);
  int32_t SearchedFolders() const { return FSearchedFolders; }
  void SetSearchedFolders(int32_t Value);
  const std::string& CurrentFile() const { return FCurrentFile; }
  // Always counts, also when the value is unchanged.
  void SetCurrentFile(const std::string& Value);
  int32_t CurrentFileNumber() const { return FCurrentFileNumber; }
  int32_t FileCount() const { return FFileCount; }

  bool ShowLabelStatus = false;
  bool ShowLabelCurrentFile = false;
  bool ShowLabelTargetFile = false;
  bool ShowLabelCurrentFolder = false;
  bool ShowLabelSearchedFiles = false;
  bool ShowLabelSearchedFolders = false;

  // Read when the window is built at the first Show.
  std::string StrCurrentFile = "Current File:";
  std::string StrCurrentFolder = "Current Folder:";
  std::string StrSourceFile = "Source File:";
  std::string StrTargetFile = "Target File:";
  std::string StrSearchedFolders = "Searched Folders:";
  std::string StrSearchedFiles = "Searched Files:";
  std::string StrStatus = "Status:";
  std::string StrCancel = "Cancel";
  std::string StrCaption = "Caption";
  std::string StrYes = "Yes";
  std::string StrYesToAll = "Yes to all";
  std::string StrNo = "No";
  std::string StrNoToAll = "No to all";
  std::string StrRememberDecisionForFurtherConflicts = "Remember decision for further conflicts";
  std::string StrCanOverwriteFileDialogTitle = "File already exists";
  std::string StrCanOverwriteFileQuestionTitle = "Do you want to overwrite this file?";
  std::string StrCanOverwriteFileQuestionDesc;
  std::string StrCanStoreLosslessDialogTitle = "Encoding does not support all required characters";
  std::string StrCanStoreLosslessQuestionTitle = "Do you nevertheless want to save in this encoding?";
  std::string StrCanStoreLosslessQuestionDescSingle;
  std::string StrCanStoreLosslessQuestionDescList;
  std::string StrCanStoreLosslessQuestionDescAndOthers;

  // Builds the window at the first call, then shows it without a modal loop.
  void Show();
  // Redraws the values when the refresh interval has passed since the last redraw.
  void RefreshGUI();

  // The window, once built (for callers that place it, and for tests).
  QDialog* Window() const { return FWindow.data(); }

 private:
  void BuildWindow();
  void AfterValueChange();
  QString ShortenedPath(QLabel* Label, const std::string& Path) const;

  std::string FCurrentFolder, FTargetFile, FCurrentFile;
  int32_t FSearchedFiles = 0, FSearchedFolders = 0;
  int32_t FCurrentFileNumber = 0;
  int32_t FFileCount = 0;
  uint32_t FLastRefreshTime = 0;

  QPointer<QDialog> FWindow;
  QProgressBar* FProgressBar = nullptr;
  TPaddingButton* FButtonCancel = nullptr;
  TPaddingButton* FButtonYes = nullptr;
  TPaddingButton* FButtonYesToAll = nullptr;
  TPaddingButton* FButtonNo = nullptr;
  TPaddingButton* FButtonNoToAll = nullptr;
  TRawPanel* FPanelImage = nullptr;
  TRawPanel* FPanelMain = nullptr;
  TRawPanel* FPanelValues = nullptr;
  TRawPanel* FPanelButtons = nullptr;
  TRawPanel* FPanelQuestion = nullptr;
  QLabel* FLabelHeading = nullptr;
  QLabel* FLabelQuestionTitle = nullptr;
  QLabel* FLabelQuestionDesc1 = nullptr;
  QLabel* FLabelQuestionDesc2 = nullptr;
  QCheckBox* FCheckBoxRemember = nullptr;
  // Value labels; null for the rows the window was built without.
  QLabel* FValueStatus = nullptr;
  QLabel* FValueCurrentFile = nullptr;
  QLabel* FValueTargetFile = nullptr;
  QLabel* FValueCurrentFolder = nullptr;
  QLabel* FValueSearchedFiles = nullptr;
  QLabel* FValueSearchedFolders = nullptr;
};

// The variant for folder searches: no progress bar; status, last found file, searched files,
// current folder and searched folders.
class TFileSearchProgressObj : public TBaseProgressDialogObj {
  Q_OBJECT
 public:
  explicit TFileSearchProgressObj(QObject* Owner);
  ~TFileSearchProgressObj() override;
};
