/*
 * Edits one text in a modeless window and passes it to a handler while the user types. The
 * constructor wires the memo and both buttons to Report, the one place that calls OnChange. Setup
 * stores the item index and the opening text, which the discard button sends back to undo changes
 * already reported. ShowForItem assigns OnChange after Setup, so filling the memo cannot reach the
 * handler.
 */
#include "SettingsContainerDialogsSpr.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/ZelDialogObjects.h"

#include "controls/AdvancedMemo.h"
#include "controls/RawPanel.h"
#include "lang/SprResGlobal.h"

TSettingsContainerMemoDialogSpr::TSettingsContainerMemoDialogSpr(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
  setWindowTitle(QString::fromStdString(SprResString(31)));
  resize(500, 250);
  setMinimumSize(400, 200);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* content = new TRawPanel(this);
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(10, 10, 10, 2);
  FMemo = new TAdvancedMemo(content);
  contentLayout->addWidget(FMemo);
  auto* bottom = new TRawPanel(this);
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  FDiscardButton = new QPushButton(QString::fromStdString(SprResString(72)), bottom);
  FOKButton = new QPushButton(QString::fromStdString(SprResString(197)), bottom);
  for (auto* b : {FDiscardButton, FOKButton}) b->setMinimumWidth(80);
  FDiscardButton->setObjectName("bt_discard");
  FOKButton->setObjectName("bt_ok");
  bottomLayout->addSpacing(5);
  bottomLayout->addWidget(FDiscardButton);
  bottomLayout->addSpacing(10 + 10);
  bottomLayout->addWidget(FOKButton);
  bottomLayout->addStretch(1);
  bottom->setContentsMargins(0, 5, 5, 10);
  outer->addWidget(content, 1);
  outer->addWidget(bottom);
  // The tab order differs from the layout: OK comes before discard, though discard stands to its
  // left.
  setTabOrder(FMemo, FOKButton);
  setTabOrder(FOKButton, FDiscardButton);

  connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { Report(FMemo->Text()); });
  connect(FOKButton, &QPushButton::clicked, this, [this] {
    Report(FMemo->Text());
    close();
  });
  // Closing by the title bar runs neither button handler, so the text last reported from the memo
  // then stays in force.
  connect(FDiscardButton, &QPushButton::clicked, this, [this] {
    Report(FOpeningText);
    close();
  });
}

void TSettingsContainerMemoDialogSpr::SetOwnerGuard(QObject* AGuard) {
  FGuard = AGuard;
  // A null FGuard alone could mean that no guard was given or that it has been destroyed; this
  // flag tells the two apart, and Report stays silent only in the second case.
  FGuarded = AGuard != nullptr;
}

void TSettingsContainerMemoDialogSpr::Report(const std::string& AText) {
  if (FGuarded && FGuard.isNull()) return;
  if (OnChange) OnChange(this, FControlIndex, AText);
}

void TSettingsContainerMemoDialogSpr::Setup(int32_t AItemIndex, const std::string& ACaption,
                                            int32_t AFontSize, const std::string& AFontName,
                                            const std::string& AText) {
  if (!ACaption.empty()) setWindowTitle(QString::fromStdString(ACaption));
  FControlIndex = AItemIndex;
  FOpeningText = AText;
  FMemo->SetText(AText);
  QFont font = FMemo->font();
  // An empty name or a size of 0 or less keeps that part of the memo's present font.
  if (!AFontName.empty()) font.setFamily(QString::fromStdString(AFontName));
  if (AFontSize > 0) font.setPointSize(AFontSize);
  FMemo->setFont(font);
}

TSettingsContainerMemoDialogSpr* TSettingsContainerMemoDialogSpr::ShowForItem(
    int32_t AItemIndex, const std::string& ACaption, const std::string& AText,
    TSettingsContainerMemoDialogSprChange AOnChange, int32_t AFontSize,
    const std::string& AFontName, QObject* AOwnerGuard) {
  auto* dialog = new TSettingsContainerMemoDialogSpr(DialogOwner());
  // A closed dialog is referred to by nothing, so it is freed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->Setup(AItemIndex, ACaption, AFontSize, AFontName, AText);
  dialog->SetOwnerGuard(AOwnerGuard);
  dialog->OnChange = std::move(AOnChange);
  dialog->setModal(false);
  dialog->show();
  return dialog;
}
