// The stacked layout of the settings container's tab contents.
#include <algorithm>

#include <QWidget>

#include "SettingsContainer.h"

TSettingsContainerStackLayout::TSettingsContainerStackLayout(QWidget* AParent) : QLayout(AParent) {
  setContentsMargins(0, 0, 0, 0);
}

// takeAt removes the entry it returns, so the loop ends once the list is empty. Only the layout
// items are freed here; a QWidgetItem does not own its widget.
TSettingsContainerStackLayout::~TSettingsContainerStackLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

// Keeps FItems sorted by the widgets' Top property: the new control goes before the first entry
// with a larger Top. ABefore decides ties: adding 20 to Tops 10, 20, 20 gives position 1 with it
// and 3 without.
void TSettingsContainerStackLayout::AddStacked(QWidget* AControl, bool ABefore) {
  addChildWidget(AControl);
  const int top = AControl->property("Top").toInt();
  int pos = 0;
  for (; pos < FItems.size(); ++pos) {
    QWidget* w = FItems[pos]->widget();
    const int other = w ? w->property("Top").toInt() : 0;
    if (other > top || (ABefore && other == top)) break;
  }
  FItems.insert(pos, new QWidgetItem(AControl));
  invalidate();
}

void TSettingsContainerStackLayout::addItem(QLayoutItem* AItem) { FItems.append(AItem); }

QLayoutItem* TSettingsContainerStackLayout::itemAt(int AIndex) const {
  return AIndex >= 0 && AIndex < FItems.size() ? FItems[AIndex] : nullptr;
}

QLayoutItem* TSettingsContainerStackLayout::takeAt(int AIndex) {
  return AIndex >= 0 && AIndex < FItems.size() ? FItems.takeAt(AIndex) : nullptr;
}

// Measures and places in the same pass, so heightForWidth and setGeometry work from the same
// rules. Hidden widgets take no space, not even their spacing; with AApply false nothing moves and
// just the total height is returned.
int TSettingsContainerStackLayout::DoLayout(const QRect& ARect, bool AApply) const {
  int y = ARect.y();
  const int start = y;
  for (QLayoutItem* item : FItems) {
    QWidget* w = item->widget();
    if (!w || w->isHidden()) continue;
    const int left = BorderSpacing(w, "SpacingLeft");
    const int right = BorderSpacing(w, "SpacingRight");
    const int width = std::max(0, ARect.width() - left - right);
    int height;
    if (w->property("KeepHeight").toBool())
      height = std::max(w->height(), w->minimumHeight());
    else if (w->hasHeightForWidth())
      height = w->heightForWidth(width);
    else
      height = w->sizeHint().height();
    if (height < 0) height = 0;
    y += BorderSpacing(w, "SpacingTop");
    if (AApply) {
      int x = ARect.x() + left;
      int wWidth = width;
      // AlignLeft narrows the widget to its hint, but the room between the spacings stays the
      // upper limit.
      if (w->property("AlignLeft").toBool()) wWidth = std::min(width, std::max(w->sizeHint().width(), 0));
      w->setGeometry(x, y, wWidth, height);
    }
    y += height + BorderSpacing(w, "SpacingBottom");
  }
  return y - start;
}

int TSettingsContainerStackLayout::heightForWidth(int AWidth) const { return DoLayout(QRect(0, 0, AWidth, 0), false); }

QSize TSettingsContainerStackLayout::sizeHint() const {
  int width = 0;
  for (QLayoutItem* item : FItems) {
    QWidget* w = item->widget();
    if (!w || w->isHidden()) continue;
    width = std::max(width, w->sizeHint().width() + BorderSpacing(w, "SpacingLeft") + BorderSpacing(w, "SpacingRight"));
  }
  width = std::min(width, 400);
  return QSize(width, heightForWidth(width));
}

// The height depends on the width, so the current width is used once there is one and the hint's
// width before that.
QSize TSettingsContainerStackLayout::minimumSize() const { return QSize(0, heightForWidth(geometry().width() > 0 ? geometry().width() : sizeHint().width())); }

void TSettingsContainerStackLayout::setGeometry(const QRect& ARect) {
  QLayout::setGeometry(ARect);
  DoLayout(ARect, true);
}
