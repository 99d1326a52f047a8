// The settings container's widget: scroll box, tabs, the stacked layout of the tab
// contents, and the control-level handlers that do not concern stored values.
#include "SettingsContainer.h"

#include <QAction>
#include <QDialog>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QResizeEvent>
#include <QWheelEvent>

#include "SettingsContainerDialogs.h"
#include "controls/AdvancedMemo.h"
#include "controls/ExpandablePanel.h"
#include "controls/HTMLPanel.h"
#include "controls/ImageCheckBox.h"
#include "controls/PaddingButton.h"
#include "controls/RawPanel.h"
#include "controls/VirtualListView.h"

// ---------------------------------------------------------------------------------------
// Border spacing

void SetBorderSpacing(QWidget* AControl, int ALeft, int ATop, int ARight, int ABottom) {
  // The gaps live as dynamic properties on the control and are read back with BorderSpacing.
  // Setting a property does not make Qt lay anything out again, so the parent's layout is
  // invalidated below; a control without a parent just keeps the values.
  AControl->setProperty("SpacingLeft", ALeft);
  AControl->setProperty("SpacingTop", ATop);
  AControl->setProperty("SpacingRight", ARight);
  AControl->setProperty("SpacingBottom", ABottom);
  if (QWidget* p = AControl->parentWidget())
    if (p->layout()) p->layout()->invalidate();
}

int BorderSpacing(const QWidget* AControl, const char* ASide) {
  // ASide is the full property name, such as "SpacingLeft". A control that never got a spacing
  // counts as 0.
  const QVariant v = AControl->property(ASide);
  return v.isValid() ? v.toInt() : 0;
}

// ---------------------------------------------------------------------------------------
// Construction

TSettingsContainer::TSettingsContainer(QWidget* AOwner) : QWidget(AOwner) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  FScrollBox = new QScrollArea(this);
  FScrollBox->setFrameShape(QFrame::NoFrame);
  FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content takes the width of the viewport, which fits with the horizontal scroll bar being
  // off; only the height can exceed the visible area.
  FScrollBox->setWidgetResizable(true);
  FScrollContent = new QWidget(FScrollBox);
  FTabsLayout = new QVBoxLayout(FScrollContent);
  FTabsLayout->setContentsMargins(0, 0, 0, 0);
  FTabsLayout->setSpacing(0);
  // This stretch stays the last layout entry and keeps the tabs packed at the top.
  // CreateTabControls relies on it when it inserts a frame.
  FTabsLayout->addStretch(1);
  FScrollBox->setWidget(FScrollContent);
  outer->addWidget(FScrollBox);
  resize(150, 300);
}

TSettingsContainer::~TSettingsContainer() {
  // Controls refer to the items by index; no handler may run while the arrays go.
  FLoading = true;
  FBuilt = false;
  delete FActionListPopup;
  FActionListPopup = nullptr;
  // The controls go while the items they refer to still exist.
  delete FScrollBox;
  FScrollBox = nullptr;
  // Deleting the scroll box also deleted its child widgets, so these pointers would dangle while
  // the tabs and items are torn down.
  for (TSettingsContainerTab* t : Tabs) t->ContentControl = t->HeaderControl = t->OpenerControl = nullptr;
  for (auto& item : Items) item.Control = item.CaptionControl = nullptr;
}

// ---------------------------------------------------------------------------------------
// Tabs

void TSettingsContainer::CreateTabControls(TSettingsContainerTab& ATab) {
  auto* frame = new TRawPanel(FScrollContent);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);

  auto* header = new TRawPanel(frame);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(4, 4, 4, 4);
  // The handlers below capture this index instead of the tab and check it against TabCount() at
  // each call, so a signal after the list has shrunk is ignored. The index must remain the tab's
  // position in Tabs while the controls live.
  const int32_t tabIndex = ATab.Index;

  if (ShowOptionButtons) {
    auto* opener = new TPaddingButton(QString::fromStdString(FStrCaptionOptionButtons), header);
    QObject::connect(opener, &QPushButton::clicked, this, [this, tabIndex] {
      if (tabIndex < TabCount()) Tabs[tabIndex]->SetOpen(!Tabs[tabIndex]->Open);
    });
    ATab.OpenerControl = opener;
  } else {
    auto* opener = new TImageCheckBox(header);
    opener->OnChange = [this, tabIndex](QObject* Sender) {
      auto* box = static_cast<TImageCheckBox*>(Sender);
      // ShowTabOpen sets this box as well, so a state that already equals Open is not passed to
      // SetOpen again.
      if (tabIndex < TabCount() && box->Checked() != Tabs[tabIndex]->Open) Tabs[tabIndex]->SetOpen(box->Checked());
    };
    ATab.OpenerControl = opener;
  }

  if (ATab.TabType == scTabTypeCheckBox) {
    auto* box = new QCheckBox(header);
    box->setText(QString::fromStdString(ATab.Caption));
    box->setChecked(ATab.Active);
    // Connected after setChecked, so showing the initial state does not count as a change by the
    // user.
    QObject::connect(box, &QCheckBox::toggled, this, [this, tabIndex](bool AChecked) {
      if (tabIndex >= TabCount()) return;
      TSettingsContainerTab& tab = *Tabs[tabIndex];
      if (tab.Active == AChecked) return;
      tab.SetActive(AChecked);
      // Checking the box may open the tab, but this handler does not close it when the check is
      // cleared. OnTabActivationChange follows afterwards, so its receiver sees the tab with
      // Active and Open already updated.
      if (AChecked && OpenWithCheckBox && !tab.Open) tab.SetOpen(true);
      if (OnTabActivationChange) OnTabActivationChange(this, tabIndex, AChecked);
      UpdateGroupCaptions();
    });
    ATab.HeaderControl = box;
  } else {
    auto* label = new QLabel(header);
    // Without this, QLabel guesses the format, and a caption containing tags would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(ATab.Caption));
    if (ATab.TabType == scTabTypeHeader || ATab.GroupHead == 1) {
      QFont f = label->font();
      f.setBold(true);
      label->setFont(f);
    }
    ATab.HeaderControl = label;
  }
  // Right to left the opener goes to the other side by the layout's own mirroring.
  if (!ShowOptionButtons) headerLayout->addWidget(ATab.OpenerControl);
  // The stretch factor gives the header the spare width, which pushes an option button to the far
  // edge of the row.
  headerLayout->addWidget(ATab.HeaderControl, 1);
  if (ShowOptionButtons) headerLayout->addWidget(ATab.OpenerControl);
  frameLayout->addWidget(header);

  auto* content = new QWidget(frame);
  content->setObjectName("TabContent");
  content->setAutoFillBackground(true);
  QPalette pal = content->palette();
  // Red is in the lowest byte and the top byte is ignored: 0x00F0E0D0 gives red 208, green 224 and
  // blue 240.
  const uint32_t c = ColorTabContentBackground;
  pal.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  content->setPalette(pal);
  new TSettingsContainerStackLayout(content);
  frameLayout->addWidget(content);
  ATab.ContentControl = content;
  content->setVisible(ATab.Open);
  if (auto* box = qobject_cast<TImageCheckBox*>(ATab.OpenerControl)) box->SetChecked(ATab.Open);

  // The new frame goes just before the closing stretch. With two tabs present count() is 3, so it
  // lands at position 2, after both. Tabs therefore appear in the order in which their controls
  // are created.
  FTabsLayout->insertWidget(FTabsLayout->count() - 1, frame);
}

void TSettingsContainer::ShowTabOpen(TSettingsContainerTab& ATab) {
  if (ATab.ContentControl) {
    ATab.ContentControl->setVisible(ATab.Open);
    if (ATab.Open) {
      // The layouts run now instead of at the next event loop pass, so sizes are right as soon as
      // the tab opens. The content goes first because it gives its direct children the space that
      // their own layouts then divide.
      if (ATab.ContentControl->layout()) ATab.ContentControl->layout()->activate();
      for (QWidget* w : ATab.ContentControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->layout()) w->layout()->activate();
    }
  }
  if (auto* box = dynamic_cast<TImageCheckBox*>(ATab.OpenerControl))
    if (box->Checked() != ATab.Open) box->SetChecked(ATab.Open);
}

void TSettingsContainer::ShowTabActive(TSettingsContainerTab& ATab) {
  if (ATab.TabType != scTabTypeCheckBox) return;
  if (auto* box = dynamic_cast<QCheckBox*>(ATab.HeaderControl)) {
    // The toggled handler must not run for a change made by code: it would raise
    // OnTabActivationChange and could open the tab.
    const QSignalBlocker block(box);
    box->setChecked(ATab.Active);
  }
}

void TSettingsContainer::ShowTabCaption(TSettingsContainerTab& ATab) {
  // HeaderControl is null before the controls are built; both casts then fail, and
  // CreateTabControls picks the caption up later.
  if (auto* box = dynamic_cast<QCheckBox*>(ATab.HeaderControl))
    box->setText(QString::fromStdString(ATab.Caption));
  else if (auto* label = dynamic_cast<QLabel*>(ATab.HeaderControl))
    label->setText(QString::fromStdString(ATab.Caption));
}

void TSettingsContainer::ShowMenuItemChecked(bool AChecked) {
  if (FMenuItem) {
    FMenuItem->setCheckable(true);
    // This emits toggled but not triggered, so showing the state does not call MenuItemClick and
    // toggle the tabs.
    FMenuItem->setChecked(AChecked);
  }
}

void TSettingsContainer::SetMenuItem(QAction* AMenuItem) {
  // The previous action stops toggling the tabs, and setting the same action twice still leaves
  // one connection. Passing null only detaches.
  if (FMenuItem) QObject::disconnect(FMenuItem, nullptr, this, nullptr);
  FMenuItem = AMenuItem;
  if (FMenuItem) QObject::connect(FMenuItem, &QAction::triggered, this, [this] { MenuItemClick(); });
}

void TSettingsContainer::MenuItemClick() { ToggleAllTabs(); }

void TSettingsContainer::SetStrCaptionOptionButtons(const std::string& AText) {
  if (AText == FStrCaptionOptionButtons) return;
  FStrCaptionOptionButtons = AText;
  for (TSettingsContainerTab* t : Tabs)
    if (auto* b = dynamic_cast<TPaddingButton*>(t->OpenerControl)) b->SetCaption(QString::fromStdString(AText));
}

// ---------------------------------------------------------------------------------------
// Lookups

QWidget* TSettingsContainer::GetItemControl(int32_t AIndex) const {
  return ValidItem(AIndex) ? Items[AIndex].Control : nullptr;
}

QWidget* TSettingsContainer::GetActionListEditControl(int32_t AIndex) const {
  // The result is a position in ActionLists, not an item index; a negative one means that the item
  // belongs to no action list.
  const int32_t w = ActionListOfItem(AIndex);
  if (w < 0) return nullptr;
  const auto& wr = ActionLists[w];
  if (wr.ViewMode == 0) return wr.ListView;
  return wr.Memo;
}

int32_t TSettingsContainer::SenderItem(QObject* Sender) const {
  if (!Sender) return -1;
  const QVariant v = Sender->property("Tag");
  // An untagged sender would otherwise read as 0 and be mistaken for the first item.
  if (!v.isValid()) return -1;
  const int32_t tag = v.toInt();
  return ValidItem(tag) ? tag : -1;
}

// ---------------------------------------------------------------------------------------
// Handlers

void TSettingsContainer::ButtonClick(QObject* Sender) {
  if (!qobject_cast<QAbstractButton*>(Sender)) return;
  const int32_t i = SenderItem(Sender);
  if (i >= 0 && OnButtonClick) OnButtonClick(this, i);
}

// The link's ID goes out through the same event, in the place where ButtonClick passes an item
// index.
void TSettingsContainer::LinkClick(QObject*, int32_t ALinkID) {
  if (OnButtonClick) OnButtonClick(this, ALinkID);
}

void TSettingsContainer::MemoPlusButtonClick(QObject* Sender) {
  const int32_t i = SenderItem(Sender);
  if (i < 0 || !MemoDialogHook) return;
  const auto& item = Items[i];
  std::string caption;
  // With TextHook the title is built from text numbers: the item's own caption, or that of a check
  // panel directly before it when ParentMode is 1, preceded by the tab's text. Tab "Pages" and
  // caption "Range" give "Pages - Range"; without a caption the tab's text stands alone. Without
  // the hook the stored caption is used with no tab prefix.
  if (TextHook) {
    if (item.CaptionTextNumber >= 0) {
      caption = TextHook(item.CaptionTextNumber);
    } else if (item.ParentMode == 1 && i > 0 && Items[i - 1].Kind == sccCheckPanel &&
               Items[i - 1].CaptionTextNumber >= 0) {
      caption = TextHook(Items[i - 1].CaptionTextNumber);
    }
    if (item.TabIndex >= 0 && item.TabIndex < TabCount()) {
      const std::string tabText = TextHook(Tabs[item.TabIndex]->CaptionTextNumber);
      caption = caption.empty() ? tabText : tabText + " - " + caption;
    }
  } else {
    caption = item.Caption;
  }
  std::string fontName;
  int32_t fontSize = 0;
  if (auto* memo = dynamic_cast<TAdvancedMemo*>(item.Control)) {
    fontName = memo->font().family().toStdString();
    // Qt reports -1 here for a font whose size was set in pixels. Size 0 and an empty name reach
    // the hook when the item's control is not a memo.
    fontSize = memo->font().pointSize();
  }
  MemoDialogHook(i, caption, fontSize, fontName, item.CurrentText);
}

void TSettingsContainer::SetMemoText(int32_t AIndex, const std::string& AText) {
  if (!ValidItem(AIndex)) return;
  // The item takes the text even when it has no memo control to show it.
  Items[AIndex].CurrentText = AText;
  if (auto* memo = dynamic_cast<TAdvancedMemo*>(Items[AIndex].Control)) memo->SetText(AText);
}

void TSettingsContainer::ListViewButtonClick(QObject* Sender) {
  auto* button = qobject_cast<QAbstractButton*>(Sender);
  if (!button) return;
  auto* row = dynamic_cast<TRawPanel*>(button->parentWidget());
  if (!row) return;
  // The route goes from the button to its row panel, from the panel's Tag to the row's item, and
  // from that item's CurrentValue to the list view's item. A row item 5 with CurrentValue 4 acts
  // on the view of item 4. The button's own Tag is a command number, unlike in ButtonClick, where
  // it is an item index.
  const int32_t rowItem = SenderItem(row);
  if (rowItem <= 0) return;
  const int32_t viewItem = Items[rowItem].CurrentValue;
  if (!ValidItem(viewItem)) return;
  auto* view = dynamic_cast<TVirtualListView*>(Items[viewItem].Control);
  if (!view) return;
  switch (button->property("Tag").toInt()) {
    case 1: {
      auto* dialog = new TSettingsContainerVirtualListViewDialog;
      for (int32_t m : Items[viewItem].MemberList) {
        if (!ValidItem(m)) continue;
        const int32_t d = Items[m].OptionNumber;
        if (d < 0 || d >= static_cast<int32_t>(ColumnDefinitions.size())) continue;
        const auto& def = ColumnDefinitions[d];
        // Column definitions and dialog number the first two field types the opposite way round: 0
        // becomes 1, 1 becomes 0, and 2 stays 2.
        const int32_t fieldType = def.FieldType == 0 ? 1 : def.FieldType == 1 ? 0 : def.FieldType;
        dialog->AddField(fieldType, TextHook ? TextHook(def.CaptionTextNumber) : std::string(), "1");
      }
      dialog->Execute();
      delete dialog;
      break;
    }
    case 3: view->DeleteSelectedItems(); break;
    case 4: view->ClearItems(); break;
    default: break;
  }
}

void TSettingsContainer::ApplyWheelDelta(int ADelta) {
  QScrollBar* bar = FScrollBox->verticalScrollBar();
  // A usual wheel notch is 120, which moves the content by 12 pixels. A positive delta, the wheel
  // turned away from the user, scrolls up; setValue keeps the result within the bar's range.
  bar->setValue(bar->value() - ADelta / 10);
}

void TSettingsContainer::AttachWheel(QWidget* AControl) {
  if (!AControl) return;
  // The property selects whose wheel events eventFilter redirects, since the same filter also
  // serves panels watched for their height.
  AControl->setProperty("ScWheel", true);
  AControl->installEventFilter(this);
}

bool TSettingsContainer::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::Wheel && AWatched->property("ScWheel").toBool()) {
    ApplyWheelDelta(static_cast<QWheelEvent*>(AEvent)->angleDelta().y());
    // The event ends here, so a list or number box under the pointer does not change its value
    // while the user scrolls the page.
    return true;
  }
  // A panel the user enlarged moves the controls below it.
  if (AEvent->type() == QEvent::Resize && AWatched->property("KeepHeight").toBool()) {
    auto* w = static_cast<QWidget*>(AWatched);
    const auto* e = static_cast<QResizeEvent*>(AEvent);
    // Only a new height shifts what lies below, so a change of width alone is ignored. The event
    // is not consumed, and the panel still handles its own resize.
    if (e->size().height() != e->oldSize().height() && w->parentWidget() && w->parentWidget()->layout())
      w->parentWidget()->layout()->invalidate();
  }
  return QWidget::eventFilter(AWatched, AEvent);
}

void TSettingsContainer::changeEvent(QEvent* AEvent) {
  if (AEvent->type() == QEvent::LayoutDirectionChange) {
    const Qt::LayoutDirection dir = layoutDirection();
    // A widget given an explicit direction no longer inherits it from its parent, so once a header
    // has been set here, later changes have to be passed on by hand. Headers that already match
    // are left alone.
    for (TSettingsContainerTab* t : Tabs)
      if (t->HeaderControl && t->HeaderControl->layoutDirection() != dir) {
        t->HeaderControl->setLayoutDirection(dir);
        t->HeaderControl->update();
      }
  }
  QWidget::changeEvent(AEvent);
}
