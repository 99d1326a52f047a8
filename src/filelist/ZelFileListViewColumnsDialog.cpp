/*
 * Edits a file list's column arrangement and sort settings in a modal window with up to two tabs.
 * Column records go into FEntries and from there into the controls. The arrangement is read back
 * from the rows on request, while the sort values return to the public fields when the window
 * finishes. BuildForm reads the texts, the reading order and the sort fields, so they must be set
 * before the first showing. The function at the end runs the whole sequence once and copies values
 * back only after OK.
 */
#include "ZelFileListViewColumnsDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CheckBoxML.h"
#include "IDComboBox.h"
#include "RadioButtonML.h"
#include "RawPanel.h"
#include "VirtualListView.h"
#include "ZelDialogObjects.h"
#include "ZelFileFilterDialogParts.h"

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// Pixel sizes are given for 96 pixels per inch.
int Scaled(const QWidget* W, int Pixels) { return Pixels * W->logicalDpiX() / 96; }

}  // namespace

TFileListViewColumnsDialog::TFileListViewColumnsDialog(TFileListViewCore* List, bool ShowColumnsPage,
                                                       bool ShowSortAlgorithm, bool ShowAutoSort)
    : FShowColumnsPage(ShowColumnsPage),
      FShowSortAlgorithm(ShowSortAlgorithm),
      FShowAutoSort(ShowAutoSort),
      FList(List) {}

// The form is created without a parent, so this object has to delete it. The QPointer reads null
// if the form is already gone, and deleting null does nothing.
TFileListViewColumnsDialog::~TFileListViewColumnsDialog() { delete FForm.data(); }

void TFileListViewColumnsDialog::SetColumnVisInfo(const TFileListViewColumnVisInfoArray& List) {
  FEntries.clear();
  for (const auto& r : List) {
    // Records that point outside the list's column records are dropped. With 5 columns, indexes 0
    // to 4 pass, while -1 and 5 are skipped.
    if (r.Index < 0 || size_t(r.Index) >= FList->ColumnInfos.size()) continue;
    const TFileListViewColumnInfo& info = FList->ColumnInfos[size_t(r.Index)];
    TFileListViewColumnsDialogEntry e;
    e.InfoIndex = r.Index;
    e.ID = info.ID;
    e.ColumnType = info.ColumnType;
    e.Caption = info.Caption;
    FList->GetColumnCategoryName(info.ColumnType, e.Category);
    e.Visible = r.Visible;
    FEntries.push_back(std::move(e));
  }
  // Before the window is built both pointers are null and the entries simply wait in FEntries;
  // BuildForm then calls the same two fill methods.
  if (FColumnList) FillColumnList();
  if (FColumnCombo) FillColumnCombo();
}

TFileListViewColumnVisInfoArray TFileListViewColumnsDialog::GetColumnVisInfo() const {
  TFileListViewColumnVisInfoArray result;
  // Without a column list there are no rows to read, so the entries come back in the order in
  // which they were set.
  if (!FColumnList) {
    for (const auto& e : FEntries) result.push_back({e.InfoIndex, e.Visible});
    return result;
  }
  // Walks the rows as displayed, not the item store, because the order of the result is the column
  // order. Each row is mapped to its store index first, and a row without a valid one is left out.
  for (int32_t row = 0; row < FColumnList->RowCount(); ++row) {
    const int32_t i = FColumnList->StoreIndexOfListItem(row);
    if (i < 0 || i >= FColumnList->ItemCount()) continue;
    const TVirtualListViewItem& it = FColumnList->ItemStore[size_t(i)];
    result.push_back({it.ID, it.Checked});
  }
  return result;
}

void TFileListViewColumnsDialog::FillColumnList() {
  FColumnList->BeginUpdate();
  FColumnList->ClearItemsSilently();
  // InfoIndex goes along as the item's number, since GetColumnVisInfo has only the items to tell
  // which column a row stands for.
  for (const auto& e : FEntries) FColumnList->AddCheckedItem(e.Visible, e.InfoIndex, e.Caption, e.Category);
  FColumnList->EndUpdate();
}

void TFileListViewColumnsDialog::FillColumnCombo() {
  // The choice is remembered as a string because Clear and the refilling can change positions. At
  // the first filling nothing is selected yet, so the AutoSort fields supply it.
  const std::string selected = FColumnCombo->currentIndex() >= 0
                                   ? FColumnCombo->GetItemStrId(FColumnCombo->currentIndex())
                                   : FileListViewColumnTypeToStr(AutoSortColumn, AutoSortIndex);
  FColumnCombo->BeginUpdate();
  FColumnCombo->Clear();
  FColumnCombo->AddItem(FList->Texts[flvStrInactive], "none", 0);
  // The numbering column is not offered for automatic sorting.
  for (const auto& e : FEntries)
    if (e.ColumnType != flvColNumbering)
      FColumnCombo->AddItem(e.Caption, FileListViewColumnTypeToStr(e.ColumnType, e.ID), e.InfoIndex);
  FColumnCombo->EndUpdate();
  FColumnCombo->SetSelectedStrId(selected);
}

int32_t TFileListViewColumnsDialog::ShowFileListViewColumnsDialog() {
  // Later showings reuse the window with its controls as they were left. The sort fields are not
  // read again then.
  if (!FForm) BuildForm();
  return FForm->exec();
}

void TFileListViewColumnsDialog::BuildForm() {
  const TFileListViewStrRes& t = FList->Texts;
  auto* form = new TFilterDialogForm(nullptr);
  FForm = form;
  form->setObjectName(QStringLiteral("FileListViewColumnsDialog"));
  form->setWindowTitle(Q(t[flvStrColumns]));
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
  form->setLayoutDirection(BidiMode);
  // At 144 pixels per inch the minimum width is 380 * 144 / 96 = 570 pixels.
  form->setMinimumSize(Scaled(form, 380), Scaled(form, 350));
  form->resize(Scaled(form, 480), Scaled(form, 450));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The size must be set before this, because the centre is worked out from the current frame.
    QRect r = form->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    form->move(r.topLeft());
  }

  auto* outer = new QVBoxLayout(form);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  FPages = new QTabWidget(form);
  FPages->setObjectName(QStringLiteral("pc_pages"));
  outer->addWidget(FPages, 1);
  FButtonBar = new TRawPanel(form);
  FButtonBar->setObjectName(QStringLiteral("pn_buttons"));
  outer->addWidget(FButtonBar);
  QHBoxLayout* buttons = BuildCancelOkButtons(FButtonBar, form, t[flvStrCancel], t[flvStrOK], FButtonCancel, FButtonOk);
  FButtonOk->setDefault(true);
  FButtonReset = new QPushButton(Q(t[flvStrReset]), FButtonBar);
  FButtonReset->setObjectName(QStringLiteral("bt_reset"));
  FButtonReset->setMinimumWidth(75);
  // Keeps Enter on the OK button even while Reset has the focus; an auto-default button would take
  // over the default role.
  FButtonReset->setAutoDefault(false);
  FButtonReset->setToolTip(Q(t[flvStrResetToDefault]));
  buttons->addWidget(FButtonReset);
  QObject::connect(FButtonReset, &QPushButton::clicked, form, [this] { ResetClick(); });

  if (FShowColumnsPage) {
    // Created without a parent; addTab below hands the page to the tab widget, which then owns it.
    FColumnsPage = new QWidget;
    FColumnsPage->setObjectName(QStringLiteral("ts_columns"));
    auto* layout = new QVBoxLayout(FColumnsPage);
    TControlColumn column(FColumnsPage, layout, 10);
    column.AddHeading(t[flvStrVisibilityAndOrder], "lb_visibility");
    FColumnList = new TVirtualListView(FColumnsPage);
    FColumnList->SetCheckboxes(true);
    FColumnList->CheckboxViaRow = false;
    FColumnList->AddColumn(vlvColCustomStr, 0, t[flvStrColumn], 185);
    FColumnList->AddColumn(vlvColCustomStr, 1, t[flvStrCategory], 190);
    layout->addWidget(FColumnList, 1);
    FColumnList->setObjectName(QStringLiteral("lv_columns"));
    FillColumnList();
    FPages->addTab(FColumnsPage, Q(t[flvStrColumns]));
  }

  // Both sort groups share one page, and each can be missing. The control pointers of a missing
  // group stay null.
  if (FShowSortAlgorithm || FShowAutoSort) {
    FSortingPage = new QWidget;
    FSortingPage->setObjectName(QStringLiteral("ts_sorting"));
    auto* layout = new QVBoxLayout(FSortingPage);
    TControlColumn column(FSortingPage, layout, 10);
    if (FShowSortAlgorithm) {
      column.AddHeading(t[flvStrSortingAlgorithm], "lb_sortalgo");
      // The position in these arrays is the numeric value of the sort type: it is compared with
      // SortType below and cast back in FormClose. Both arrays must follow the order of the
      // enumeration.
      const std::string captions[4] = {t[flvStrAlphabetical] + " (1-10-5)", t[flvStrNatural] + " (1-5-10)",
                                       t[flvStrSystemAlgorithm], t[flvStrRandomlyMixed]};
      const char* names[4] = {"rb_alphabetical", "rb_natural", "rb_system", "rb_random"};
      for (int i = 0; i < 4; ++i) {
        auto* r = new TRadioButtonML(FSortingPage);
        r->setText(Q(captions[i]));
        r->setChecked(int(SortType) == i);
        column.AddControl(r, names[i]);
        FSortRadios[i] = r;
      }
      FIgnoreCase = column.AddCheckBox(t[flvStrIgnoreCase], SortIgnoreCase, "cb_ignorecase");
      FStable = column.AddCheckBox(t[flvStrMaintainOrderOfOtherColumns], SortStable, "cb_stable");
    }
    if (FShowAutoSort) {
      column.AddHeading(t[flvStrAutomaticSorting], "lb_autosort");
      FColumnCombo = new TIDComboBox(FSortingPage);
      FColumnCombo->SetAllowEditing(false);
      column.AddControl(FColumnCombo, "co_autosortcolumn");
      FillColumnCombo();
      FDirectionCombo = new TIDComboBox(FSortingPage);
      FDirectionCombo->SetAllowEditing(false);
      // The ids 1 and 2 have to match the numeric values of soAscending and soDescending, since
      // the order is cast to an id just below.
      FDirectionCombo->AddItem(t[flvStrAscending], "asc", 1);
      FDirectionCombo->AddItem(t[flvStrDescending], "desc", 2);
      if (AutoSortOrder == soAscending || AutoSortOrder == soDescending)
        FDirectionCombo->SetSelectedIntId(int32_t(AutoSortOrder));
      column.AddControl(FDirectionCombo, "co_autosortorder");
    }
    layout->addStretch(1);
    FPages->addTab(FSortingPage, Q(t[flvStrSorting]));
  }
  if (FPages->count() > 0) FPages->setCurrentIndex(0);

  form->OnShow = [this] { FButtonOk->setFocus(); };
  // QDialog emits finished for OK and Cancel alike, so the fields take the control values in both
  // cases. A caller must check the result before using them.
  QObject::connect(form, &QDialog::finished, form, [this] { FormClose(); });
}

void TFileListViewColumnsDialog::FormClose() {
  // FIgnoreCase stands for the whole group here: the radio buttons and both check boxes are
  // created together.
  if (FShowSortAlgorithm && FIgnoreCase) {
    SortIgnoreCase = FIgnoreCase->isChecked();
    SortStable = FStable->isChecked();
    for (int i = 0; i < 4; ++i)
      if (FSortRadios[i]->isChecked()) SortType = TFileListViewSortType(i);
  }
  if (FShowAutoSort && FColumnCombo) {
    const int ci = FColumnCombo->currentIndex();
    // With no selection, or a string that names no column, both fields are set, so that no earlier
    // column or index remains.
    if (ci < 0 || !FileListViewColumnTypeFromStr(FColumnCombo->GetItemStrId(ci), AutoSortColumn, AutoSortIndex)) {
      AutoSortColumn = flvColNone;
      AutoSortIndex = 0;
    }
    const int di = FDirectionCombo->currentIndex();
    AutoSortOrder = IndexToSortingOrder(di >= 0 ? FDirectionCombo->GetItemIntId(di) : -1);
  }
}

void TFileListViewColumnsDialog::ResetClick() {
  if (!FPages) return;
  QWidget* page = FPages->currentWidget();
  // The page is tested for null first, because FColumnsPage is null too when that page was not
  // built, and two nulls would match.
  if (page && page == FColumnsPage) {
    TFileListViewColumnVisInfoArray defaults;
    FList->GetDefaultColumnVisInfo(defaults);
    // This also refills the automatic sort combo box, whose items come from the same entries.
    SetColumnVisInfo(defaults);
  } else if (page && page == FSortingPage) {
    if (FShowSortAlgorithm) {
      // Only the controls are reset here; the fields follow in FormClose.
      FSortRadios[flvSortTypeNatural]->setChecked(true);
      FIgnoreCase->setChecked(true);
      FStable->setChecked(true);
    }
    if (FShowAutoSort) {
      FColumnCombo->SetSelectedStrId("none");
      FDirectionCombo->SetSelectedIntId(1);
    }
  }
}

namespace {

// The sort and automatic-sort settings, from the list's data to the dialog and back.
template <class TFrom, class TTo>
void CopySortSettings(const TFrom& From, TTo& To) {
  // Works in both directions because the dialog and the data record use the same six field names.
  // A new setting needs the same name in both and a line here.
  To.SortType = From.SortType;
  To.SortStable = From.SortStable;
  To.SortIgnoreCase = From.SortIgnoreCase;
  To.AutoSortColumn = From.AutoSortColumn;
  To.AutoSortIndex = From.AutoSortIndex;
  To.AutoSortOrder = From.AutoSortOrder;
}

}  // namespace

int32_t RunFileListViewColumnsDialog(TFileListViewSender Sender, TFileListViewColumnsDialogData& Data) {
  TFileListViewColumnsDialog dialog(Sender, Data.ColumnPage, Data.SortPage, Data.AutoSortPage);
  // The cast gives null for a sender that is no widget, and the dialog then keeps its
  // left-to-right default.
  if (const auto* w = dynamic_cast<const QWidget*>(Sender)) dialog.BidiMode = w->layoutDirection();
  if (Data.ColumnPage) dialog.SetColumnVisInfo(Data.Columns);
  CopySortSettings(Data, dialog);
  const int32_t result = dialog.ShowFileListViewColumnsDialog();
  // After a Cancel the dialog's own fields may have changed already, but Data is still untouched.
  if (result != mrOK) return result;
  // The closed window lives as long as the dialog object, so its rows can still be read here.
  if (Data.ColumnPage) Data.Columns = dialog.GetColumnVisInfo();
  CopySortSettings(dialog, Data);
  return result;
}
