/*
 * Passes a mouse press first to OnMouseDown, then to OnClick, and accepts it so that it does not
 * go on to the parent.
 */
#include "RawPanel.h"

#include <QMouseEvent>

TRawPanel::TRawPanel(QWidget* Parent) : QWidget(Parent) {
    resize(100, 100);
    setFocusPolicy(Qt::NoFocus);
}

void TRawPanel::mousePressEvent(QMouseEvent* E) {
    if (OnMouseDown) OnMouseDown(this, E->button(), int(E->position().x()), int(E->position().y()));
    if (OnClick) OnClick(this);
    E->accept();
}
