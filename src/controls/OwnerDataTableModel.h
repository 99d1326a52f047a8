// The table model of an owner-data list: it holds only its row and column counts and asks
// its view for everything else. Lists derive from it for their cell data.
#pragma once

#include <QAbstractTableModel>

#include "ZelBasic.h"

class TOwnerDataTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;

  // Inserts or removes rows and columns at the end.
  void SetRowCount(int ACount);
  void SetColumnCount(int ACount);
  // Every header caption may have changed.
  void HeaderChanged();

 private:
  int FRows = 0;
  int FColumns = 0;
};

class QTableView;

// The settings of a report list over an owner-data model: whole rows selected one at a time,
// no editing, grid, wrapping or sorting by the view, pixel-wise horizontal scrolling, no row
// header and fixed row heights of one text line.
void PrepareReportTableView(QTableView* AView);

// A column alignment as Qt aligns a cell (vertically centred).
Qt::Alignment AlignmentToQt(TAlignment A);
