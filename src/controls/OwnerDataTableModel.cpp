/*
 * Keeps a row and a column count and tells the attached views when they change. The setters wrap
 * the new count in Qt's begin and end calls, so that a view can adjust itself without a full
 * reset. Two helpers set up a table view and translate column alignments.
 */
#include "OwnerDataTableModel.h"

#include <QHeaderView>
#include <QTableView>

int TOwnerDataTableModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FRows; }

int TOwnerDataTableModel::columnCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FColumns; }

void TOwnerDataTableModel::SetRowCount(int ACount) {
  if (ACount > FRows) {
    // Both bounds are inclusive: growing from 3 to 5 inserts rows 3 to 4. The count has to change
    // between the begin and end calls.
    beginInsertRows(QModelIndex(), FRows, ACount - 1);
    FRows = ACount;
    endInsertRows();
  } else if (ACount < FRows) {
    beginRemoveRows(QModelIndex(), ACount, FRows - 1);
    FRows = ACount;
    endRemoveRows();
  }
}

void TOwnerDataTableModel::SetColumnCount(int ACount) {
  if (ACount > FColumns) {
    beginInsertColumns(QModelIndex(), FColumns, ACount - 1);
    FColumns = ACount;
    endInsertColumns();
  } else if (ACount < FColumns) {
    beginRemoveColumns(QModelIndex(), ACount, FColumns - 1);
    FColumns = ACount;
    endRemoveColumns();
  }
}

void TOwnerDataTableModel::HeaderChanged() {
  // Without columns the last section would be -1, so nothing is sent.
  if (FColumns > 0) emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
}

Qt::Alignment AlignmentToQt(TAlignment A) {
  switch (A) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

void PrepareReportTableView(QTableView* AView) {
  AView->setSelectionBehavior(QAbstractItemView::SelectRows);
  AView->setSelectionMode(QAbstractItemView::SingleSelection);
  AView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AView->setShowGrid(false);
  AView->setWordWrap(false);
  AView->setSortingEnabled(false);
  AView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  AView->verticalHeader()->hide();
  AView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Measured from the view's font at this call; a later font change does not alter the row height.
  AView->verticalHeader()->setDefaultSectionSize(AView->fontMetrics().height() + 4);
}
