// The memo dialog of the settings container: edits the text of one memo item
// in a larger window and hands every change back to the item at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>
#include <QPointer>

class QPushButton;
class TAdvancedMemo;
class TRawPanel;

using TSettingsContainerMemoDialogSprChange =
    std::function<void(QObject* Sender, int32_t AControlIndex, const std::string& AText)>;

class TSettingsContainerMemoDialogSpr : public QDialog {
  Q_OBJECT
 public:
  explicit TSettingsContainerMemoDialogSpr(QWidget* AOwner = nullptr);  // CreateNew

  void Setup(int32_t AItemIndex, const std::string& ACaption, int32_t AFontSize,
             const std::string& AFontName, const std::string& AText);
  // A new dialog owned by the application, shown without a modal loop. While
  // AOwnerGuard is given, the handler is called only as long as that object
  // lives, so a dialog that outlives its container never calls into it.
  static TSettingsContainerMemoDialogSpr* ShowForItem(
      int32_t AItemIndex, const std::string& ACaption, const std::string& AText,
      TSettingsContainerMemoDialogSprChange AOnChange, int32_t AFontSize,
      const std::string& AFontName, QObject* AOwnerGuard = nullptr);

  TSettingsContainerMemoDialogSprChange OnChange;
  void SetOwnerGuard(QObject* AGuard);

  TAdvancedMemo* Memo() const { return FMemo; }
  QPushButton* OKButton() const { return FOKButton; }
  QPushButton* DiscardButton() const { return FDiscardButton; }

 private:
  void Report(const std::string& AText);

  QPushButton* FOKButton = nullptr;
  QPushButton* FDiscardButton = nullptr;
  TAdvancedMemo* FMemo = nullptr;
  int32_t FControlIndex = -1;
  std::string FOpeningText;
  QPointer<QObject> FGuard;
  bool FGuarded = false;
};
