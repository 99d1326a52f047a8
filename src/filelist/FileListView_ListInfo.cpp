// The list properties window and its statistics.
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "FileListView.h"
#include "RawPanel.h"
#include "VirtualListView.h"
#include "ZelBasic.h"
#include "ZelDialogObjects.h"
#include "ZelFileExtensions.h"

namespace {

// Converts by length, so a zero byte inside the text does not cut it off.
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// Pixel sizes are given for 96 pixels per inch.
int Scaled(const QWidget& W, int Pixels) { return Pixels * W.logicalDpiX() / 96; }

// The values of Grouping that Compute tests. Anything other than 2 groups by extension; 3 also
// creates the groups in sorted order beforehand.
constexpr int32_t GroupingByCategory = 2;
constexpr int32_t GroupingByExtension = 3;

// The range check guards the array index; a category outside 0..FileCategoryCount-1 gets an empty
// name.
std::string PluralCategoryName(const TFileListViewCore& List, int32_t Category) {
  return Category >= 0 && Category < FileCategoryCount ? List.Texts.CategoryNamesPlural[size_t(Category)]
                                                       : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------
// Distinct values of the entries
// ---------------------------------------------------------------------------

void TFileListViewCore::GetDistinctExtensions(bool Sorted, TStrArray& Exts) const {
  // Exts is emptied first. Extensions are compared exactly, so two spellings that differ in case
  // are two entries. Unsorted, they stand in the order of their first appearance in FileItems.
  Exts.clear();
  for (const auto& it : FileItems)
    if (std::find(Exts.begin(), Exts.end(), it.Ext) == Exts.end()) Exts.push_back(it.Ext);
  if (Sorted) SortStrArray(Exts, true);
}

// Gives one record for each category that occurs, with its plural name. Sorted means by that name,
// except that fcOther is taken out before the sort and appended after it, so it comes last
// whatever its name is in the UI language.
void TFileListViewCore::GetDistinctCategories(bool Sorted, TIntStrArray& Categories) const {
  Categories.clear();
  for (const auto& it : FileItems)
    if (std::none_of(Categories.begin(), Categories.end(), [&](const TIntStrRec& r) { return r.Int == it.Category; }))
      Categories.push_back({it.Category, PluralCategoryName(*this, it.Category)});
  if (!Sorted) return;
  const auto others = std::find_if(Categories.begin(), Categories.end(),
                                   [](const TIntStrRec& r) { return r.Int == fcOther; });
  const bool hasOthers = others != Categories.end();
  TIntStrRec othersRec;
  if (hasOthers) {
    // Copied before the erase, which invalidates the iterator.
    othersRec = *others;
    Categories.erase(others);
  }
  SortIntStrArrayByStr(Categories);
  if (hasOthers) Categories.push_back(othersRec);
}

// ---------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------

TFileListViewListInfoCreator::TFileListViewListInfoCreator(TFileListViewCore* AList) : List(AList) { Reset(); }

// Clears the groups and totals but leaves Grouping and List alone. Compute adds to what is there,
// so without a Reset before it the counts of an earlier run would be included.
void TFileListViewListInfoCreator::Reset() {
  Groups.clear();
  GroupData.clear();
  TotalCount = 0;
  TotalSize = 0;
  TotalDuration = 0;
  TotalLines = 0;
  TotalChars = 0;
  TotalWords = 0;
}

// Groups and GroupData grow together, and one index serves both. Duplicates are not checked here;
// Compute calls findGroup first.
int32_t TFileListViewListInfoCreator::AddGroup(int32_t Key, const std::string& Name) {
  Groups.push_back({Key, Name});
  GroupData.emplace_back();
  return int32_t(Groups.size()) - 1;
}

// Works in three passes: create the groups in display order, add each item to its group, then sum
// the groups into the totals.
void TFileListViewListInfoCreator::Compute() {
  const bool byCategory = Grouping == GroupingByCategory;
  // Compares the Key when grouping by category and the Name otherwise; the other argument is
  // ignored, which is why callers pass {} or 0 for it. Returns -1 when there is no such group.
  auto findGroup = [&](int32_t Key, const std::string& Name) -> int32_t {
    for (size_t g = 0; g < Groups.size(); ++g)
      if (byCategory ? Groups[g].Key == Key : Groups[g].Name == Name) return int32_t(g);
    return -1;
  };
  if (byCategory) {
    TIntStrArray categories;
    List->GetDistinctCategories(true, categories);
    for (const auto& c : categories)
      if (findGroup(c.Int, {}) < 0) AddGroup(c.Int, "");
  } else if (Grouping == GroupingByExtension) {
    TStrArray exts;
    List->GetDistinctExtensions(true, exts);
    for (const auto& e : exts)
      if (findGroup(0, e) < 0) AddGroup(0, e);
  }

  for (const auto& it : List->FileItems) {
    int32_t g = findGroup(it.Category, it.Ext);
    // With Grouping 2 or 3 the loops above have already made the groups. For another value the
    // groups arise here, one per extension in the order of the items.
    if (g < 0) g = byCategory ? AddGroup(it.Category, "") : AddGroup(0, it.Ext);
    TFileListViewListInfoDataRec& d = GroupData[size_t(g)];
    ++d.Count;
    d.Size += it.Size;
    // An index below 0 or past the end of its array adds nothing, so an item without media or text
    // info still counts with its size.
    if (it.AudioInfoIndex >= 0 && size_t(it.AudioInfoIndex) < List->AudioInfos.size())
      d.Duration += List->AudioInfos[size_t(it.AudioInfoIndex)].Duration;
    if (it.VideoInfoIndex >= 0 && size_t(it.VideoInfoIndex) < List->VideoInfos.size())
      d.Duration += List->VideoInfos[size_t(it.VideoInfoIndex)].Duration;
    if (it.TextInfoIndex >= 0 && size_t(it.TextInfoIndex) < List->TextInfos.size()) {
      const TFileListViewTextInfo& t = List->TextInfos[size_t(it.TextInfoIndex)];
      d.Lines += t.LineCount;
      d.Chars += t.CharCount;
      d.Words += t.WordCount;
    }
  }

  // Summed from the groups rather than the items, so the total row agrees with the rows above it.
  for (const auto& d : GroupData) {
    TotalCount += d.Count;
    TotalSize += d.Size;
    TotalDuration += d.Duration;
    TotalLines += d.Lines;
    TotalChars += d.Chars;
    TotalWords += d.Words;
  }
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void TFileListViewListInfoCreator::ShowWindow() {
  const TFileListViewStrRes& t = List->Texts;
  const auto& captions = List->ExportFormat.ColumnCaptions;
  // The list may be a bare core without a widget. Then owner is null, the dialog has no parent and
  // is centred on the primary screen instead of over the list's window.
  auto* owner = dynamic_cast<QWidget*>(List);

  QDialog form(owner ? owner->window() : nullptr);
  form.setObjectName(QStringLiteral("FileListViewListInfo"));
  form.setWindowTitle(Q(t[flvStrListProperties]));
  // CustomizeWindowHint switches off the default title bar parts, so the ones wanted are named one
  // by one; minimize and maximize are left out.
  form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  form.setSizeGripEnabled(true);
  form.setMinimumSize(Scaled(form, 400), Scaled(form, 200));
  form.resize(Scaled(form, 420), Scaled(form, 400));

  auto* outer = new QVBoxLayout(&form);
  outer->setContentsMargins(8, 8, 8, 0);
  outer->setSpacing(0);
  auto* pages = new QTabWidget(&form);
  pages->setObjectName(QStringLiteral("pc_pages"));
  outer->addWidget(pages, 1);

  // What could not be read, with the error status of the language: the folders a folder
  // search could not read (it lists only what it could), and the listed files whose size,
  // dates and attributes could not be had (their sizes count as 0 above).
  const int32_t status = flvStatusLoadingFailed;
  const std::string error = size_t(status) < List->StatusTexts.size() ? List->StatusTexts[size_t(status)] : "?";
  // Adds a label below the pages, or nothing when Paths is empty. The label gives the full count
  // while the tooltip stops after 20 paths: for 23 paths it says 23, and the tooltip shows 20
  // lines and then "...". The labels must be added before the button bar, since the layout stacks
  // widgets in the order of the calls.
  auto addNotRead = [&](const char* Name, const std::string& What, const TStrArray& Paths) {
    if (Paths.empty()) return;
    auto* notRead = new QLabel(Q(error + " (" + What + "): " + std::to_string(Paths.size())), &form);
    notRead->setObjectName(QString::fromLatin1(Name));
    std::string tip;
    for (size_t i = 0; i < Paths.size() && i < 20; ++i) tip += (i ? "\n" : "") + Paths[i];
    if (Paths.size() > 20) tip += "\n...";
    notRead->setToolTip(Q(tip));
    notRead->setContentsMargins(0, 6, 0, 0);
    outer->addWidget(notRead);
  };
  addNotRead("lb_foldersnotread", PluralCategoryName(*List, fcFolder), List->FoldersNotRead);
  TStrArray withoutStatus;
  for (const auto& it : List->FileItems)
    if (it.FileStatUnknown) withoutStatus.push_back(it.FileName);
  addNotRead("lb_filesnotread", t[flvStrFiles], withoutStatus);

  auto* bar = new TRawPanel(&form);
  bar->setObjectName(QStringLiteral("pn_buttons"));
  outer->addWidget(bar);
  auto* buttons = new QHBoxLayout(bar);
  buttons->setContentsMargins(0, 4, 0, 8);
  buttons->setSpacing(0);
  // The Tag property is what ButtonClick goes by: 2 to 4 choose the text format, 1 is the close
  // button.
  auto makeButton = [&](int Tag, const std::string& Caption, const char* Name) {
    auto* b = new QPushButton(Q(Caption), bar);
    b->setObjectName(QString::fromLatin1(Name));
    b->setProperty("Tag", Tag);
    // Push buttons in a QDialog are autoDefault from the start, so Enter could trigger one of
    // them.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, &form, [this, b] { ButtonClick(b); });
    return b;
  };
  std::string copyAs = t[flvStrCopyAsX];
  auto copyCaption = [&](const std::string& What) {
    std::string s = copyAs;
    // The search goes on behind the inserted text, so it ends even if What itself contained "<X>".
    // "Copy as <X>" with CSV: found at 8, replaced to "Copy as CSV", and the next search from 11
    // finds nothing.
    for (size_t p = s.find("<X>"); p != std::string::npos; p = s.find("<X>", p + What.size()))
      s.replace(p, 3, What);
    return s;
  };
  QPushButton* btText = makeButton(4, copyCaption(t[flvStrText]), "bt_copytext");
  QPushButton* btCSV = makeButton(3, copyCaption("CSV"), "bt_copycsv");
  QPushButton* btTSV = makeButton(2, copyCaption("TSV"), "bt_copytsv");
  QPushButton* btClose = makeButton(1, t[flvStrClose], "bt_close");
  // ButtonClick runs for this button too but returns on Tag 1; this second connection closes the
  // dialog.
  QObject::connect(btClose, &QPushButton::clicked, &form, [&form] { form.done(mrClose); });
  buttons->addSpacing(8);
  buttons->addWidget(btText);
  buttons->addSpacing(5);
  buttons->addWidget(btCSV);
  buttons->addSpacing(5);
  buttons->addWidget(btTSV);
  buttons->addStretch(1);
  buttons->addWidget(btClose);
  buttons->addSpacing(8);
  QWidget::setTabOrder(btText, btCSV);
  QWidget::setTabOrder(btCSV, btTSV);

  int formWidth = 0;
  for (int page = 0; page < 2; ++page) {
    Grouping = page == 0 ? GroupingByCategory : GroupingByExtension;
    // Both pages share this object's groups and totals, so the first page's figures have to go
    // before the second is computed. The first table keeps its rows, as they were handed over by
    // AddItemInt64.
    Reset();
    // Created without a parent; addTab below hands it to the tab widget, which deletes it along
    // with the form.
    auto* sheet = new QWidget;
    sheet->setObjectName(page == 0 ? QStringLiteral("ts_types") : QStringLiteral("ts_formats"));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(8, 8, 8, 8);
    auto* table = new TVirtualListView(sheet);
    table->setObjectName(page == 0 ? QStringLiteral("lv_types") : QStringLiteral("lv_formats"));
    sheetLayout->addWidget(table);
    table->FixedRowsBottom = 1;
    table->FileSizeDecimalPlaces = List->FileSizeDecimalPlaces;
    table->FileSizeIncludeUnit = List->FileSizeIncludeUnit;
    table->FileSizeType = List->FileSizeType;
    table->TimeFormat = List->ExportFormat.AudioDurationFormat;
    table->BeginUpdate();
    table->AddColumn(vlvColCustomStr, 0, captions[size_t(page == 0 ? flvColType : flvColExt)], 150);

    // Has to run before the columns are added, because the totals decide whether the duration and
    // text columns exist.
    Compute();
    const bool withDuration = TotalDuration > 0;
    const bool withText = TotalLines > 0;
    int32_t col = 0;
    // Numbers the integer columns in the order of the calls, and that number is the position in
    // the cells that the numbers lambda returns. Both must therefore list the same values under
    // the same conditions. With text but no duration: 0 count, 1 size, 2 lines, 3 characters, 4
    // words, 5 share.
    auto intColumn = [&](const std::string& Caption, int32_t Width, TVirtualListViewFormatType Format) {
      table->AddColumn(vlvColCustomInt, col++, Caption, Width, 0, taRightJustify, vlvEditNone, Format);
    };
    intColumn(t[flvStrNumber], 75, vlvFormatDefault);
    intColumn(captions[flvColSize], 100, vlvFormatFileSize);
    if (withDuration) intColumn(captions[flvColAudioDuration], 100, vlvFormatMsToTime);
    if (withText) {
      intColumn(captions[flvColTextLineCount], 80, vlvFormatDefault);
      intColumn(captions[flvColTextCharCount], 80, vlvFormatDefault);
      intColumn(captions[flvColTextWordCount], 80, vlvFormatDefault);
    }
    intColumn(t[flvStrPercentage], 80, vlvFormat100To1Percent);
    // The fixed columns take 150 + 75 + 100 + 80 = 405, so 480 leaves 75 for margins and borders.
    // The optional columns add their own widths, 100 and 3 * 80, up to 820. A new column needs its
    // width added here.
    formWidth = 480 + (withDuration ? 100 : 0) + (withText ? 240 : 0);

    auto numbers = [&](int32_t Count, int64_t Size, double Duration, int64_t Lines, int64_t Chars, int64_t Words,
                       int64_t Share) {
      TInt64Array cells{Count, Size};
      // The cells are integers, so seconds become rounded milliseconds for vlvFormatMsToTime: 2.5
      // gives 2500.
      if (withDuration) cells.push_back(std::llround(Duration * 1000));
      if (withText) {
        cells.push_back(Lines);
        cells.push_back(Chars);
        cells.push_back(Words);
      }
      cells.push_back(Share);
      return cells;
    };
    for (size_t g = 0; g < Groups.size(); ++g) {
      const TFileListViewListInfoDataRec& d = GroupData[g];
      // Category groups were created with an empty Name and are named through their Key; extension
      // groups carry the extension as Name.
      const std::string name = page == 0 ? PluralCategoryName(*List, Groups[g].Key) : Groups[g].Name;
      // The share of the file count, not of the size, in hundredths of a percent: 1 file of 3
      // gives 3333, that is 33.33 %. As each row is rounded for itself, three such rows add up to
      // 9999, while the total row is given a fixed 10000.
      const int64_t share = TotalCount > 0 ? std::llround(double(d.Count) / double(TotalCount) * 10000.0) : 0;
      table->AddItemInt64(int32_t(g), false, numbers(d.Count, d.Size, d.Duration, d.Lines, d.Chars, d.Words, share),
                          {name});
    }
    // Added last, so that it is the row FixedRowsBottom = 1 applies to.
    table->AddItemInt64(int32_t(Groups.size()), false,
                        numbers(TotalCount, TotalSize, TotalDuration, TotalLines, TotalChars, TotalWords, 10000),
                        {t[flvStrTotal]});
    table->EndUpdate();
    // Kept for ButtonClick; the table itself belongs to its sheet.
    Tables[page] = table;
    pages->addTab(sheet, Q(page == 0 ? t[flvStrFileTypes] : t[flvStrFileFormats]));
    form.resize(Scaled(form, formWidth), form.height());
  }
  // Page 0 stands for table 2 and page 1 for table 3, which ButtonClick maps back to Tables[0] and
  // Tables[1]. Connected after the tabs are in, since adding the first one already emits
  // currentChanged; the starting value is set directly below.
  QObject::connect(pages, &QTabWidget::currentChanged, &form,
                   [this](int Index) { CurrentTable = Index == 0 ? 2 : 3; });

  CurrentTable = 2;
  if (QWidget* centre = owner ? owner->window() : nullptr) {
    QRect r = form.frameGeometry();
    r.moveCenter(centre->frameGeometry().center());
    form.move(r.topLeft());
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = form.frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    form.move(r.topLeft());
  }
  form.exec();
  // exec() returns once the dialog is closed, and the tables are destroyed with the form at the
  // end of this method. Clearing the pointers makes a later ButtonClick return without touching
  // them.
  Tables[0] = Tables[1] = nullptr;
}

// Puts the table of the page in front on the clipboard in the format of the button's Tag: 2 tab
// separated, 3 CSV, 4 plain text. Another sender, Tag or CurrentTable leaves the clipboard as it
// is.
void TFileListViewListInfoCreator::ButtonClick(QObject* Sender) {
  if (!qobject_cast<QPushButton*>(Sender)) return;
  TVirtualListView* table = CurrentTable == 2 ? Tables[0] : CurrentTable == 3 ? Tables[1] : nullptr;
  const int tag = Sender->property("Tag").toInt();
  if (!table || tag < 2 || tag > 4) return;
  std::string text;
  if (tag == 2) table->AsTabSeparatedText(true, true, text);
  else if (tag == 3) table->AsCSVText(true, true, text);
  else table->AsPlainTextTable(true, true, text);
  QApplication::clipboard()->setText(Q(text));
}

// The creator can live on the stack because ShowWindow does not return before the dialog is
// closed.
void TFileListView::ShowListProperties() {
  TFileListViewListInfoCreator creator(this);
  creator.ShowWindow();
}
