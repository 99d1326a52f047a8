#include "FileListView.h"

#include <QHeaderView>
#include <QLocale>
#include <QResizeEvent>

#include "ZelLocaleFormats.h"
#include "ZelSysIcons.h"

// ---------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------

TFileListViewModel::TFileListViewModel(TFileListView* AView) : TOwnerDataTableModel(AView), FView(AView) {}

QVariant TFileListViewModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid()) return {};
  const int row = AIndex.row();
  const int col = AIndex.column();
  switch (ARole) {
    case Qt::DisplayRole: return QString::fromStdString(FView->CellText(row, col));
    case Qt::DecorationRole: {
      if (col != 0 || !FView->ShowFileIcons) return {};
      const int32_t idx = FView->RowToItemIndex(row);
      if (idx < 0) return {};
      const int32_t icon = FView->FileItems[size_t(idx)].IconIndex;
      if (icon < 0 || icon >= FView->IconList().Count()) return {};
      return FView->IconList().Icon(icon);
    }
    case Qt::CheckStateRole: {
      if (col != 0 || !FView->Checkboxes) return {};
      const int32_t idx = FView->RowToItemIndex(row);
      if (idx < 0) return {};
      return FView->FileItems[size_t(idx)].Checked ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: {
      const auto& cols = FView->ViewColumns();
      if (col < 0 || size_t(col) >= cols.size()) return {};
      return QVariant::fromValue(AlignmentToQt(cols[size_t(col)].Alignment));
    }
    default: return {};
  }
}

QVariant TFileListViewModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  const auto& cols = FView->ViewColumns();
  if (AOrientation != Qt::Horizontal || ASection < 0 || size_t(ASection) >= cols.size()) return {};
  if (ARole == Qt::DisplayRole) return QString::fromStdString(cols[size_t(ASection)].Caption);
  if (ARole == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentToQt(cols[size_t(ASection)].Alignment));
  return {};
}

Qt::ItemFlags TFileListViewModel::flags(const QModelIndex& AIndex) const {
  if (!AIndex.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (FView->AllowItemRearranging) f |= Qt::ItemIsDragEnabled;
  if (FView->Checkboxes && AIndex.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

// ---------------------------------------------------------------------------
// View
// ---------------------------------------------------------------------------

TFileListView::TFileListView(QWidget* AOwner)
    : QTableView(AOwner), FModel(new TFileListViewModel(this)), FIconList(std::make_unique<TSysIconsImageList>()) {
  setModel(FModel);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setSortingEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setDragEnabled(true);
  setIconSize(QSize(16, 16));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int ASection, int, int ANewSize) {
    if (!FSettingWidths) SetViewColumnWidth(ASection, ANewSize);
  });
  // Dates follow the system's short date and long time formats.
  const QLocale system = QLocale::system();
  ShortDateFormat = LocaleShortDateFormat(system);
  LongTimeFormat = LocaleLongTimeFormat(system);
  InitDateFormat();
  // The core's constructor built the default columns before this view existed.
  ViewColumnsChanged();
  RefreshList();
  ConnectEditingAndSelection();
}

TFileListView::~TFileListView() { ClearFileItems(); }

void TFileListView::SetMultiSelect(bool AValue) {
  setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TFileListView::ViewRowCountChanged(int32_t ACount) { FModel->SetRowCount(ACount); }

void TFileListView::ViewRepaint() { viewport()->update(); }

void TFileListView::ViewColumnsChanged() {
  const auto& cols = ViewColumns();
  FModel->SetColumnCount(int(cols.size()));
  FSettingWidths = true;
  for (size_t i = 0; i < cols.size(); ++i) horizontalHeader()->resizeSection(int(i), cols[i].Width);
  FSettingWidths = false;
  FModel->HeaderChanged();
}

void TFileListView::resizeEvent(QResizeEvent* AEvent) {
  QTableView::resizeEvent(AEvent);
  if (ColumnAutoSize()) UpdateColumns(false, true, false);
}
