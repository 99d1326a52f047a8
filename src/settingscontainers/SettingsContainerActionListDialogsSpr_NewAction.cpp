// The new-action dialog: composes actions and adds each to the list view or
// memo of an action-list item of the settings container that opened it.
#include "SettingsContainerActionListDialogsSpr.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/AdvancedMemo.h"
#include "controls/RawPanel.h"
#include "controls/VirtualListView.h"
#include "lang/SprResGlobal.h"

namespace {

constexpr int32_t kTextNewAction = 745;
constexpr int32_t kTextAction = 726;
constexpr int32_t kTextAddAction = 744;
constexpr int32_t kTextCancel = 205;
constexpr int kMinWidth = 450;
constexpr int kButtonMinWidth = 100;
constexpr int kMargin = 10;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Stacks the type chooser, the configuration panel and the buttons, with texts that SetLanguage
// replaces. Choosing a type makes the panel show that type's fields, and Add hands the composed
// action to the container's current edit control.
TSettingsContainerActionListNewActionDialogSpr::TSettingsContainerActionListNewActionDialogSpr(
    QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Not modal, so the settings window stays usable while the dialog is open. It may therefore
  // disappear first, which is why the owner is checked on every use.
  setModal(false);
  auto* outer = new QVBoxLayout(this);
  // Sized to the content, which the user cannot resize (single border).
  outer->setSizeConstraint(QLayout::SetFixedSize);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(8);

  auto* top = new TRawPanel(this);
  top->setObjectName("pn_top");
  top->setProperty("Top", 0);
  top->setMinimumWidth(kMinWidth);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, kMargin, 0, 0);
  topLayout->setSpacing(2);
  FTopLabel = new QLabel("Type", top);
  FTopLabel->setObjectName("lb_type");
  FTopLabel->setProperty("Top", 0);
  QFont bold = FTopLabel->font();
  bold.setBold(true);
  FTopLabel->setFont(bold);
  FTopLabel->setContentsMargins(kMargin, 0, kMargin, 0);
  topLayout->addWidget(FTopLabel);
  outer->addWidget(top);
  // The callback uses FConfigPanel, which the next statement creates, so no type may be reported
  // before then.
  FTypeChooser = new TSettingsContainerActionListDialogActionTypeContainer(
      top, 1, kMargin, kMargin, [this](QObject*, int32_t AType) { FConfigPanel->SetActionType(AType); });

  FConfigPanel = new TSettingsContainerActionListDialogActionConfigContainer(this, 1, kMargin, kMargin);

  auto* buttons = new TRawPanel(this);
  buttons->setObjectName("pn_buttons");
  auto* buttonLayout = new QHBoxLayout(buttons);
  buttonLayout->setContentsMargins(kMargin, 0, kMargin, kMargin);
  buttonLayout->addStretch(1);
  FAddButton = new QPushButton("Add", buttons);
  FAddButton->setObjectName("bt_add");
  FAddButton->setProperty("Tag", AddButtonTag);
  FCancelButton = new QPushButton("Cancel", buttons);
  FCancelButton->setObjectName("bt_cancel");
  FCancelButton->setProperty("Tag", CancelButtonTag);
  for (QPushButton* b : {FAddButton, FCancelButton}) {
    b->setMinimumWidth(kButtonMinWidth);
    // Without this, pressing Enter in an input field of the dialog would trigger one of the
    // buttons.
    b->setAutoDefault(false);
    buttonLayout->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, b] { ButtonClick(b); });
  }
  outer->addWidget(buttons);

  // Cancel, Esc and the title bar's close button all lead to finished, so the dialog is signed off
  // here in one place. The flag limits that to once, and an owner that no longer exists is not
  // called.
  connect(this, &QDialog::finished, this, [this] {
    if (FUnregistered) return;
    FUnregistered = true;
    if (OnUnregister && OwnerAlive()) OnUnregister(this, FDialogIndex);
  });
}

// AFetch is kept instead of a control, so the control is looked up anew for each added action.
// FGuarded records that a container was given at all; together with a null FOwnerContainer it
// shows that the container has gone since.
void TSettingsContainerActionListNewActionDialogSpr::SetOwnerContainer(
    QObject* AContainer, TSettingsContainerActionListEditControlFetch AFetch) {
  FOwnerContainer = AContainer;
  FGuarded = AContainer != nullptr;
  FFetchEditControl = std::move(AFetch);
}

// The texts and both setups come before adjustSize because they determine the size, and the
// centring needs that final size. The panel is set up after the chooser, whose selected type it
// starts with.
void TSettingsContainerActionListNewActionDialogSpr::Execute(int32_t ADialogIndex,
                                                             int32_t AControlIndex,
                                                             const TActionListObj* AModel,
                                                             int32_t AGroupFilter,
                                                             int32_t ALanguage) {
  FDialogIndex = ADialogIndex;
  FControlIndex = AControlIndex;
  FModel = AModel;
  FGroupFilter = AGroupFilter;
  SetLanguage(ALanguage);
  FTypeChooser->Setup(AModel, AGroupFilter);
  FConfigPanel->Setup(AModel, AGroupFilter, FTypeChooser->SelectedAction());
  adjustSize();
  // Taken before show(), after which this dialog itself could be the active window.
  QWidget* main = QApplication::activeWindow();
  if (main && main != this) move(main->frameGeometry().center() - rect().center());
  show();
  raise();
}

void TSettingsContainerActionListNewActionDialogSpr::SetLanguage(int32_t ALanguage) {
  setWindowTitle(Q(SprResString(kTextNewAction)));
  FTopLabel->setText(Q(SprResString(kTextAction)));
  FAddButton->setText(Q(SprResString(kTextAddAction)));
  FCancelButton->setText(Q(SprResString(kTextCancel)));
  FTypeChooser->SetLanguage(ALanguage);
  FConfigPanel->SetLanguage(ALanguage);
}

void TSettingsContainerActionListNewActionDialogSpr::ButtonClick(QObject* ASender) {
  switch (ASender->property("Tag").toInt()) {
    case AddButtonTag: {
      // Only a container that still exists is added to; the dialog stays open
      // so that several actions can be added.
      if (!FGuarded || FOwnerContainer.isNull() || !FFetchEditControl) return;
      // The kind of control decides the format: a list view gets a row, a memo gets a line of
      // text. A null or different control matches neither branch, and nothing is added.
      QWidget* control = FFetchEditControl(FControlIndex);
      if (auto* list = dynamic_cast<TVirtualListView*>(control))
        FConfigPanel->AppendActionToListView(*list);
      else if (auto* memo = qobject_cast<TAdvancedMemo*>(control))
        FConfigPanel->AppendActionToMemo(memo);
      break;
    }
    case CancelButtonTag:
      // close() ends in the finished signal, which signs the dialog off.
      close();
      break;
    default:
      break;
  }
}
