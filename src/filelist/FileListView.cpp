/*
 * Joins the list's core to Qt in both directions. The core reaches the widgets through the virtual
 * methods overridden here, which pass row counts, columns, selection and clipboard contents on to
 * Qt. Painting, header drags and clicks on linked controls come back as calls into the core.
 * Column widths travel both ways, and FSettingWidths tells a width set by the view from one the
 * user dragged.
 */
#include "FileListView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QUrl>
#include <QLocale>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

#include "QNLApplication.h"
#include "ZelLocaleFormats.h"
#include "ZelDialogObjects.h"
#include "ZelProgressDialogs.h"
#include "ZelFileListViewColumnsDialog.h"
#include "ZelSysIcons.h"

namespace {

// The folder-search progress window as the list drives it.
class TFileListViewProgressAdapter : public TFileListViewSearchProgress {
 public:
  // The window is created together with the adapter but appears only with Start or StartImport;
  // the adapter deletes it.
  explicit TFileListViewProgressAdapter(QObject* AOwner) : FDialog(new TFileSearchProgressObj(AOwner)) {}
  ~TFileListViewProgressAdapter() override { delete FDialog; }
  bool Canceled() const override { return FDialog->Canceled; }
  void Start(const TFileListViewStrRes& T, bool AddFolders) override {
    Show(T, AddFolders ? T[flvStrSearchFolder] : T[flvStrAddFiles]);
  }
  // An import refreshes twice as often as a folder search: its steps between two refreshes
  // (a list file read, a name added) are as short, and the window answers within a quarter
  // of a second also while the list grows large.
  void StartImport(const TFileListViewStrRes& T) override {
    FDialog->RefreshGUIInterval = 100;
    Show(T, T[flvStrImportFileList]);
  }
  void SetCurrentFile(const std::string& Path) override { FDialog->SetCurrentFile(Path); }
  void SetCurrentFolder(const std::string& Folder) override { FDialog->SetCurrentFolder(Folder); }
  void SetSearchedFiles(int32_t Count) override { FDialog->SetSearchedFiles(Count); }
  void SetSearchedFolders(int32_t Count) override { FDialog->SetSearchedFolders(Count); }
  void Refresh() override { FDialog->RefreshGUI(); }

 private:
  void Show(const TFileListViewStrRes& T, const std::string& Caption) {
    // The texts are assigned ahead of the Show call at the end, so they are in place when the
    // window opens.
    FDialog->StrCaption = Caption;
    FDialog->StrStatus = T[flvStrFound] + ":";
    FDialog->StrCurrentFile = T[flvStrLastFound] + ":";
    FDialog->StrCurrentFolder = T[flvStrCurrentFolder] + ":";
    FDialog->StrSearchedFiles = T[flvStrSearchedFiles] + ":";
    FDialog->StrSearchedFolders = T[flvStrSearchedFolders] + ":";
    FDialog->StrTargetFile = T[flvStrTargetFile] + ":";
    FDialog->StrCancel = T[flvStrCancel];
    FDialog->AutoRefreshGUIOnValueChange = false;
    FDialog->Show();
  }
  TFileSearchProgressObj* FDialog;
};

// The list's column header. It elides each caption itself before the style paints it: a
// caption wider than its section keeps its start and ends in "...", whatever its alignment
// (the style's header label ignores the elide mode and cuts a right-aligned caption off at
// its start). Size hints still measure the whole caption.
class TFileListViewHeader : public QHeaderView {
 public:
  explicit TFileListViewHeader(QWidget* AParent) : QHeaderView(Qt::Horizontal, AParent) {
    // A QHeaderView created by hand is not clickable by default, unlike the one QTableView makes
    // for itself; without this, clicks on a caption would not emit sectionClicked.
    setSectionsClickable(true);
  }

 protected:
  void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override {
    // Marks that the style option is being filled for painting, the only case in which
    // initStyleOptionForIndex shortens the caption. The flag is mutable because both methods are
    // const.
    FPainting = true;
    QHeaderView::paintSection(APainter, ARect, ALogicalIndex);
    FPainting = false;
  }
  void initStyleOptionForIndex(QStyleOptionHeader* AOption, int ALogicalIndex) const override {
    // The base class fills in the caption and icon that the code below measures, so it has to run
    // first.
    QHeaderView::initStyleOptionForIndex(AOption, ALogicalIndex);
    if (!FPainting || AOption->text.isEmpty()) return;
    // The label is measured on a copy with a rectangle made from the section's size, which leaves
    // the rectangle of the option to be painted untouched.
    QStyleOptionHeader probe(*AOption);
    probe.rect = QRect(0, 0, sectionSize(ALogicalIndex), height());
    int width = style()->subElementRect(QStyle::SE_HeaderLabel, &probe, this).width();
    // An icon takes its size and a margin from the label: of 100 pixels, an icon of 16 and a
    // margin of 4 leave 80 for the text, so a caption 90 wide is elided.
    if (!AOption->icon.isNull()) width -= style()->pixelMetric(QStyle::PM_SmallIconSize, AOption, this) +
                                          style()->pixelMetric(QStyle::PM_HeaderMargin, AOption, this);
    // A section narrower than its icon makes width negative, so it is raised to 0 before eliding.
    if (AOption->fontMetrics.horizontalAdvance(AOption->text) > width)
      AOption->text = AOption->fontMetrics.elidedText(AOption->text, Qt::ElideRight, std::max(width, 0));
  }

 private:
  mutable bool FPainting = false;
};

}  // namespace

QMimeData* FileListMimeData(const TStrArray& AFileNames, int32_t ADropEffect) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  QByteArray copied = ADropEffect == 2 ? "cut" : "copy";
  for (const std::string& n : AFileNames) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(n));
    urls.push_back(url);
    copied += '\n';
    copied += url.toEncoded();
  }
  data->setUrls(urls);
  data->setData("x-special/gnome-copied-files", copied);
  return data;
}

void CopyFilesToClipboard(const TStrArray& AFileNames, int32_t ADropEffect) {
  // The clipboard takes ownership of the data object, so it must not be deleted here.
  QApplication::clipboard()->setMimeData(FileListMimeData(AFileNames, ADropEffect));
}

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
      // Icons and check boxes belong to the first column; an empty QVariant tells Qt to draw none.
      if (col != 0 || !FView->ShowFileIcons) return {};
      // A view row is not an index into FileItems. RowToItemIndex translates it, and a negative
      // result must not be used to read the vector.
      const int32_t idx = FView->RowToItemIndex(row);
      if (idx < 0) return {};
      const int32_t icon = FView->FileItems[size_t(idx)].IconIndex;
      // An entry whose icon index lies outside the icon list is shown without an icon.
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
      // The model's column count is set separately by ViewColumnsChanged and can lag behind the
      // core's columns, so the index is checked against the columns themselves.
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
  // The view has dragging enabled throughout, but Qt drags only items with this flag, so
  // AllowItemRearranging decides here whether a row can be dragged.
  if (FView->AllowItemRearranging) f |= Qt::ItemIsDragEnabled;
  if (FView->Checkboxes && AIndex.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

// ---------------------------------------------------------------------------
// View
// ---------------------------------------------------------------------------

TFileListView::TFileListView(QWidget* AOwner)
    : QTableView(AOwner), FModel(new TFileListViewModel(this)), FIconList(std::make_unique<TSysIconsImageList>()) {
  // A list may hold more entries than memory holds much else beside: its painting must never
  // wait for a thread the system refuses then, whatever application object shows it.
  KeepPaintThreads();
  // The header is replaced before anything is set on it, because the calls and the connection
  // below go to whatever horizontalHeader() returns.
  setHorizontalHeader(new TFileListViewHeader(this));
  // This also creates the selection model that IsRowSelected, SelectRow and ClearSelection work
  // on.
  setModel(FModel);
  PrepareReportTableView(this);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setDragEnabled(true);
  setIconSize(QSize(16, 16));
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setTextElideMode(Qt::ElideRight);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int ASection, int, int ANewSize) {
    // ViewColumnsChanged resizes sections too; the flag keeps those widths from being reported to
    // the core as new ones.
    if (!FSettingWidths) SetViewColumnWidth(ASection, ANewSize);
  });
  // Dates follow the system's short date and long time formats.
  const QLocale system = QLocale::system();
  ShortDateFormat = LocaleShortDateFormat(system);
  LongTimeFormat = LocaleLongTimeFormat(system);
  InitDateFormat();
  RunColumnsDialog = &RunFileListViewColumnsDialog;
  RunFilterOptionsDialog = &RunFileListViewFilterOptionsDialog;
  ShowListPropertiesFunc = [this](TFileListViewSender) { ShowListProperties(); };
  // The core's constructor built the default columns before this view existed.
  ViewColumnsChanged();
  RefreshList();
  InitReaderDispatcher();
  ConnectEditingAndSelection();
}

TFileListView::~TFileListView() {
  // The readers stop before anything else goes; an owner that frees the list while a
  // folder search runs (deleteLater from a handler) stops the search next.
  StopReaders();
  // Virtual calls made by the core during this destructor still reach the view's overrides; from
  // the core's own destructor they no longer would.
  CancelFolderSearch();
  ClearEntries();
}

bool TFileListView::IsRowSelected(int32_t ARow) const {
  return selectionModel()->isRowSelected(ARow, QModelIndex());
}

void TFileListView::SelectRow(int32_t ARow, bool ASelected) {
  // A row outside the model is ignored, so callers may pass a negative row for "none".
  if (ARow < 0 || ARow >= FModel->rowCount()) return;
  // Neither flag contains Clear, so the other rows keep their state. Rows widens the cell in
  // column 0 to the whole row, which is what IsRowSelected tests for.
  selectionModel()->select(FModel->index(ARow, 0), (ASelected ? QItemSelectionModel::Select
                                                               : QItemSelectionModel::Deselect) |
                                                       QItemSelectionModel::Rows);
}

void TFileListView::ClearSelection() { selectionModel()->clearSelection(); }

// Begin and End calls nest: with two Begins, the first End lowers the depth from 2 to 1 and
// painting stays off until the second.
void TFileListView::ViewBeginUpdate() {
  if (FUpdateDepth++ == 0) setUpdatesEnabled(false);
}

void TFileListView::ViewEndUpdate() {
  // An End without a Begin leaves the depth at 0, so it cannot upset the count of a later pair.
  if (FUpdateDepth > 0 && --FUpdateDepth == 0) setUpdatesEnabled(true);
}

// The index counts within FIconList, the list data() draws from; an index from another icon list
// would show the wrong picture.
int32_t TFileListView::IconIndexOf(const std::string& AName, bool AIsFolder) {
  return AIsFolder ? FIconList->GetFolderIconIndex(AName) : FIconList->GetFileIconIndex(AName);
}

std::unique_ptr<TFileListViewSearchProgress> TFileListView::CreateSearchProgress() {
  return std::make_unique<TFileListViewProgressAdapter>(this);
}

bool TFileListView::AskYesNo(const std::string& ACaption, const std::string& AText, const std::string& AYes,
                             const std::string& ANo) {
  // The leading :: selects the free function; without it the name would find this method itself.
  return ::AskYesNo(ACaption, AText, AYes, ANo, false);
}

void TFileListView::ClipboardSetFiles(const TStrArray& ANames, int32_t ADropEffect) {
  CopyFilesToClipboard(ANames, ADropEffect);
}

void TFileListView::ClipboardSetText(const std::string& AText) {
  QApplication::clipboard()->setText(QString::fromStdString(AText));
}

void TFileListView::ShowPathProperties(const std::string& APath) { ShowFilePropertiesDialog(APath); }

namespace {

// Stores the control and, for a new one, connects its click to the command.
template <typename TControl, typename TSignal>
void LinkControl(TControl*& AStored, TControl* ANew, TSignal ASignal, TFileListView* AList,
                 void (TFileListView::*ACommand)()) {
  // Connecting the same control twice would run its command twice for one click.
  if (ANew == AStored) return;
  AStored = ANew;
  // With AList as the context, Qt drops the connection when the list is destroyed, so a control
  // that outlives it does not call into it. The lambda takes no argument, which discards the
  // checked flag of triggered and clicked.
  if (ANew) QObject::connect(ANew, ASignal, AList, [AList, ACommand] { (AList->*ACommand)(); });
}

}  // namespace

void TFileListView::SetMenuItemExport(QAction* AItem) {
  // The command is virtual, and a call through a member pointer still picks the override of a
  // derived class. The same holds for the import, add files and search folder commands.
  LinkControl(FMenuItemExport, AItem, &QAction::triggered, this, &TFileListView::ExportFileListCommand);
}
void TFileListView::SetMenuItemImport(QAction* AItem) {
  LinkControl(FMenuItemImport, AItem, &QAction::triggered, this, &TFileListView::ImportFileListCommand);
}
void TFileListView::SetMenuItemAddFiles(QAction* AItem) {
  LinkControl(FMenuItemAddFiles, AItem, &QAction::triggered, this, &TFileListView::AddFilesCommand);
}
void TFileListView::SetMenuItemSearchFolder(QAction* AItem) {
  LinkControl(FMenuItemSearchFolder, AItem, &QAction::triggered, this, &TFileListView::SearchFolderCommand);
}
void TFileListView::SetMenuItemRemoveAll(QAction* AItem) {
  LinkControl(FMenuItemRemoveAll, AItem, &QAction::triggered, this, &TFileListView::RemoveAll);
}
void TFileListView::SetMenuItemRemoveSelected(QAction* AItem) {
  LinkControl(FMenuItemRemoveSelected, AItem, &QAction::triggered, this, &TFileListView::RemoveSelected);
}
void TFileListView::SetMenuItemRemoveNotSelected(QAction* AItem) {
  LinkControl(FMenuItemRemoveNotSelected, AItem, &QAction::triggered, this, &TFileListView::RemoveNotSelected);
}
void TFileListView::SetButtonAddFiles(QAbstractButton* AButton) {
  LinkControl(FButtonAddFiles, AButton, &QAbstractButton::clicked, this, &TFileListView::AddFilesCommand);
}
void TFileListView::SetButtonSearchFolder(QAbstractButton* AButton) {
  LinkControl(FButtonSearchFolder, AButton, &QAbstractButton::clicked, this, &TFileListView::SearchFolderCommand);
}
void TFileListView::SetButtonRemoveAll(QAbstractButton* AButton) {
  LinkControl(FButtonRemoveAll, AButton, &QAbstractButton::clicked, this, &TFileListView::RemoveAll);
}
void TFileListView::SetButtonFilter(QAbstractButton* AButton) {
  LinkControl(FButtonFilter, AButton, &QAbstractButton::clicked, this, &TFileListView::ShowFilterOptionsDialog);
}

void TFileListView::SetMultiSelect(bool AValue) {
  setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TFileListView::ViewRowCountChanged(int32_t ACount) { FModel->SetRowCount(ACount); }

// The cells are painted on the viewport, not on the view itself. update() only schedules the
// painting, so several calls in a row can end in one repaint.
void TFileListView::ViewRepaint() { viewport()->update(); }

void TFileListView::ViewColumnsChanged() {
  const auto& cols = ViewColumns();
  // The sections have to exist before their widths can be set below.
  FModel->SetColumnCount(int(cols.size()));
  // Each resizeSection that changes a width emits sectionResized at once. Without the flag its
  // handler would call SetViewColumnWidth in the middle of this loop over the core's columns.
  FSettingWidths = true;
  for (size_t i = 0; i < cols.size(); ++i) horizontalHeader()->resizeSection(int(i), cols[i].Width);
  FSettingWidths = false;
  FModel->HeaderChanged();
}

void TFileListView::resizeEvent(QResizeEvent* AEvent) {
  QTableView::resizeEvent(AEvent);
  // Qt sets the new geometry before it sends the event, so ViewWidth() already returns the new
  // width. With auto-sizing off, the columns keep their widths.
  if (ColumnAutoSize()) UpdateColumns(false, true, false);
}
