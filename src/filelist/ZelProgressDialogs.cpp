/*
 * Shows the progress of a running operation in a modeless window that the operation itself keeps
 * alive. The setters store values, and RefreshGUI, limited to one redraw per interval, copies them
 * into the labels and then processes pending events, which lets the Cancel click through. Cancel
 * only sets a flag that the caller has to check. The window is built at the first Show from the
 * switches, texts and file count as they are then, so these must be set earlier. Rows that are not
 * wanted get no label, and the refresh tests for that.
 */
#include "ZelProgressDialogs.h"

#include <chrono>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "PaddingButton.h"
#include "RawPanel.h"

namespace {

// The static inside the function is created at the first call, so a tick source can be set or
// asked for at any time during start-up. It is empty until one is set.
std::function<uint32_t()>& TickCountFunc() {
  static std::function<uint32_t()> f;
  return f;
}

// The window: modeless, on top, without a close button; neither Escape nor a close request of
// the window manager hides it, since only the caller ends the operation. Closes that the
// program itself asks for (quitting the application) go through.
class TProgressWindow : public QDialog {
 public:
  TProgressWindow()
      : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setModal(false);
  }

 protected:
  void reject() override {}
  void closeEvent(QCloseEvent* E) override {
    // spontaneous() is true for events that come from the window system and false for a close()
    // called by the program.
    if (E->spontaneous())
      E->ignore();
    else
      QWidget::closeEvent(E);  // QDialog would route it to reject(), which keeps the window
  }
};

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// Adds W to Parent inside a box whose margins give the widget its spacing.
void AddSpaced(QBoxLayout* Parent, QWidget* W, int Left, int Top, int Right, int Bottom) {
  // A box layout has a single spacing for all its items, so each widget gets a box of its own to
  // carry individual margins. Parent takes over the box.
  auto* box = new QVBoxLayout;
  box->setContentsMargins(Left, Top, Right, Bottom);
  box->setSpacing(0);
  box->addWidget(W);
  Parent->addLayout(box);
}

// One version for a single lost character and one for several. Both start with a line break
// because they are appended directly to the first sentence of a question.
const char* const TextT1 =
    "\r\nIf you click \"Yes\", the file will be stored without the affected character. If you want to select "
    "another encoding, please click on \"No\" (for this file only) or \"Cancel\" (for all files). All characters "
    "contained in the file can be stored, for example, with the encoding UTF-8.";
const char* const TextT2 =
    "\r\nIf you click \"Yes\", the file will be stored without the affected characters. If you want to select "
    "another encoding, please click on \"No\" (for this file only) or \"Cancel\" (for all files). All characters "
    "contained in the file can be stored, for example, with the encoding UTF-8.";

}  // namespace

// Passing an empty function brings back the steady clock.
void SetProgressTickCountFunc(std::function<uint32_t()> Func) { TickCountFunc() = std::move(Func); }

uint32_t ProgressTickCount() {
  if (TickCountFunc()) return TickCountFunc()();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  // Cutting the count to 32 bits makes it start again at 0 after 4294967296 ms, about 49.7 days.
  // RefreshGUI allows for this.
  return uint32_t(uint64_t(ms.count()));
}

// ---------------------------------------------------------------------------
// TBaseProgressDialogObj
// ---------------------------------------------------------------------------

TBaseProgressDialogObj::TBaseProgressDialogObj(QObject* Owner, int32_t AFileCount)
    : QObject(Owner), FFileCount(AFileCount) {
  StrCanOverwriteFileQuestionDesc =
      "A file with the name \"<X>\" already exists in the folder \"<Y>\". If you want to replace this file with "
      "the changed file and thereby override it, please click on \"Yes\". Please note that overwritten files can "
      "not be restored.";
  // Three wordings for one, exactly two, and more lost characters. Their markers differ: <C> in
  // the first and last, <C1> and <C2> in the second, so the code that fills them in must suit the
  // chosen text. The std::string is needed because a literal and a character pointer cannot be
  // added.
  StrCanStoreLosslessQuestionDescSingle =
      std::string("With the encoding <E>, the character <C> contained in the file \"<F>\" can not be represented "
                  "and would be lost during storage.") +
      TextT1;
  StrCanStoreLosslessQuestionDescList =
      std::string("With the encoding <E>, the characters <C1> and <C2> contained in the file \"<F>\" can not be "
                  "represented and would be lost during storage.") +
      TextT2;
  StrCanStoreLosslessQuestionDescAndOthers =
      std::string("With the encoding <E>, the characters <C> and others contained in the file \"<F>\" can not be "
                  "represented and would be lost during storage.") +
      TextT2;
}

// The window has no parent and is deleted here. The QPointer is null if it was never built or is
// already gone.
TBaseProgressDialogObj::~TBaseProgressDialogObj() { delete FWindow.data(); }

void TBaseProgressDialogObj::AfterValueChange() {
  if (AutoRefreshGUIOnValueChange) RefreshGUI();
}

void TBaseProgressDialogObj::SetCurrentFile(const std::string& Value) {
  FCurrentFile = Value;
  // Every call counts as one more file, so there is no test for an equal value: the same name set
  // twice raises the number by 2.
  ++FCurrentFileNumber;
  AfterValueChange();
}

void TBaseProgressDialogObj::SetTargetFile(const std::string& Value) {
  FTargetFile = Value;
  AfterValueChange();
}

void TBaseProgressDialogObj::SetSearchedFiles(int32_t Value) {
  // An unchanged value returns before AfterValueChange and so causes neither a redraw nor any
  // event processing.
  if (Value == FSearchedFiles) return;
  FSearchedFiles = Value;
  AfterValueChange();
}

void TBaseProgressDialogObj::SetSearchedFolders(int32_t Value) {
  if (Value == FSearchedFolders) return;
  FSearchedFolders = Value;
  AfterValueChange();
}

void TBaseProgressDialogObj::SetCurrentFolder(const std::string& Value) {
  if (Value == FCurrentFolder) return;
  FCurrentFolder = Value;
  AfterValueChange();
}

void TBaseProgressDialogObj::Show() {
  // Builds the window at the first call, and again if it has been destroyed since. Switches and
  // captions changed after the building have no effect on an existing window.
  if (!FWindow) BuildWindow();
  FWindow->show();
  FWindow->raise();
}

void TBaseProgressDialogObj::BuildWindow() {
  auto* form = new TProgressWindow;
  FWindow = form;
  form->setObjectName("ProgressDialog");
  form->setWindowTitle(Q(StrCaption));

  auto* root = new QHBoxLayout(form);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // Auto-size: the window follows its content, at least 700 pixels wide.
  root->setSizeConstraint(QLayout::SetFixedSize);

  // Image column.
  FPanelImage = new TRawPanel(form);
  FPanelImage->setObjectName("PanelImage");
  auto* imageLayout = new QVBoxLayout(FPanelImage);
  imageLayout->setContentsMargins(20, 20, 26, 0);
  auto* image = new QLabel(FPanelImage);
  image->setObjectName("ImageIcon");
  image->setFixedSize(48, 48);
  image->setScaledContents(true);
  image->setPixmap(QApplication::windowIcon().pixmap(48, 48));
  imageLayout->addWidget(image);
  imageLayout->addStretch(1);
  root->addWidget(FPanelImage, 0, Qt::AlignTop);

  // Main column.
  FPanelMain = new TRawPanel(form);
  FPanelMain->setObjectName("PanelMain");
  // The image column must be filled before this, since its width is subtracted: margins of 20 and
  // 26 around a 48 pixel image make 94, which leaves at least 606 for this column.
  FPanelMain->setMinimumWidth(700 - FPanelImage->sizeHint().width());
  auto* main = new QVBoxLayout(FPanelMain);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  root->addWidget(FPanelMain, 1);

  FLabelHeading = new QLabel(Q(StrCaption), FPanelMain);
  FLabelHeading->setObjectName("LabelHeading");
  QFont headingFont = FLabelHeading->font();
  headingFont.setPointSize(12);
  FLabelHeading->setFont(headingFont);
  AddSpaced(main, FLabelHeading, 0, 20, 0, 14);

  // The bar exists only for a known number of files. A range from 0 to 0 would turn a QProgressBar
  // into a busy indicator.
  if (FFileCount > 0) {
    FProgressBar = new QProgressBar(FPanelMain);
    FProgressBar->setObjectName("ProgressBar");
    FProgressBar->setRange(0, FFileCount);
    FProgressBar->setValue(0);
    AddSpaced(main, FProgressBar, 0, 0, 20, 20);
  }

  // Value rows.
  FPanelValues = new TRawPanel(FPanelMain);
  FPanelValues->setObjectName("PanelValues");
  auto* values = new QVBoxLayout(FPanelValues);
  values->setContentsMargins(0, 0, 0, 0);
  values->setSpacing(0);
  main->addWidget(FPanelValues);

  // Describes one caption and value row. Value is the address of the member that receives the
  // label, so that RefreshGUI can reach it later.
  struct TRowDef {
    bool Shown;
    const char* Name;
    std::string Caption;
    bool PathRow;
    QLabel** Value;
  };
  // When a target file is shown too, the current file row is captioned as the source file.
  const TRowDef rows[] = {
      {ShowLabelStatus, "Status", StrStatus, false, &FValueStatus},
      {ShowLabelCurrentFile, "CurrentFile", ShowLabelTargetFile ? StrSourceFile : StrCurrentFile, true,
       &FValueCurrentFile},
      {ShowLabelTargetFile, "TargetFile", StrTargetFile, true, &FValueTargetFile},
      {ShowLabelSearchedFiles, "SearchedFiles", StrSearchedFiles, false, &FValueSearchedFiles},
      {ShowLabelCurrentFolder, "CurrentFolder", StrCurrentFolder, true, &FValueCurrentFolder},
      {ShowLabelSearchedFolders, "SearchedFolders", StrSearchedFolders, false, &FValueSearchedFolders},
  };
  const QFontMetrics formMetrics(form->font());
  int captionWidth = 0;
  // The widest shown caption sets the width of all of them, so the values line up: if it takes 90
  // pixels, each caption gets at least 110.
  for (const TRowDef& r : rows)
    if (r.Shown) captionWidth = std::max(captionWidth, formMetrics.horizontalAdvance(Q(r.Caption)));
  captionWidth += 20;
  for (const TRowDef& r : rows) {
    // A row that is not shown sets no pointer, which is why RefreshGUI tests each label before
    // writing to it.
    if (!r.Shown) continue;
    auto* row = new TRawPanel(FPanelValues);
    row->setObjectName(QString("PanelRow") + r.Name);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    auto* caption = new QLabel(Q(r.Caption), row);
    caption->setObjectName(QString("Caption") + r.Name);
    caption->setMinimumWidth(captionWidth);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* value = new QLabel(row);
    value->setObjectName(QString("Value") + r.Name);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Path rows keep their width and shorten their text instead.
    if (r.PathRow) value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* captionBox = new QVBoxLayout;
    captionBox->setContentsMargins(0, 0, 0, 5);
    captionBox->addWidget(caption);
    rowLayout->addLayout(captionBox);
    auto* valueBox = new QVBoxLayout;
    valueBox->setContentsMargins(0, 0, 20, 5);
    valueBox->addWidget(value);
    // The stretch gives the value label all the width beside the caption. Path rows depend on it,
    // since their own width hint is ignored.
    rowLayout->addLayout(valueBox, 1);
    values->addWidget(row);
    *r.Value = value;
  }

  // The question area, built hidden.
  FLabelQuestionTitle = new QLabel(FPanelMain);
  FLabelQuestionTitle->setObjectName("LabelQuestionTitle");
  QFont bold = FLabelQuestionTitle->font();
  bold.setBold(true);
  FLabelQuestionTitle->setFont(bold);
  FLabelQuestionDesc1 = new QLabel(FPanelMain);
  FLabelQuestionDesc1->setObjectName("LabelQuestionDesc1");
  FLabelQuestionDesc1->setWordWrap(true);
  FLabelQuestionDesc2 = new QLabel(FPanelMain);
  FLabelQuestionDesc2->setObjectName("LabelQuestionDesc2");
  FLabelQuestionDesc2->setWordWrap(true);
  FCheckBoxRemember = new QCheckBox(FPanelMain);
  FCheckBoxRemember->setObjectName("CheckBoxRemember");
  // Showing a parent does not bring back a widget that was hidden explicitly. Whoever shows the
  // question panel must also show each part that is needed.
  for (QWidget* w : {static_cast<QWidget*>(FLabelQuestionTitle), static_cast<QWidget*>(FLabelQuestionDesc1),
                     static_cast<QWidget*>(FLabelQuestionDesc2), static_cast<QWidget*>(FCheckBoxRemember)})
    w->hide();
  // Their panel is hidden with them, so that the hidden area takes no room.
  FPanelQuestion = new TRawPanel(FPanelMain);
  FPanelQuestion->setObjectName("PanelQuestion");
  auto* question = new QVBoxLayout(FPanelQuestion);
  question->setContentsMargins(0, 0, 0, 0);
  question->setSpacing(0);
  AddSpaced(question, FLabelQuestionTitle, 0, 20, 0, 0);
  AddSpaced(question, FLabelQuestionDesc1, 0, 5, 20, 0);
  AddSpaced(question, FLabelQuestionDesc2, 0, 5, 20, 0);
  AddSpaced(question, FCheckBoxRemember, 0, 5, 20, 0);
  FPanelQuestion->hide();
  main->addWidget(FPanelQuestion);

  // Button row.
  FPanelButtons = new TRawPanel(FPanelMain);
  FPanelButtons->setObjectName("PanelButtons");
  auto* buttons = new QHBoxLayout(FPanelButtons);
  buttons->setContentsMargins(0, 15, 0, 20);
  buttons->setSpacing(7);
  // Caption refers to the member string without copying it, which is enough because the table is
  // used only within this method.
  struct TButtonDef {
    const char* Name;
    const std::string& Caption;
    bool Visible;
    int ModalResult;
    TPaddingButton** Button;
  };
  const TButtonDef defs[] = {
      {"ButtonCancel", StrCancel, true, 0, &FButtonCancel},
      {"ButtonYes", StrYes, false, 6, &FButtonYes},
      {"ButtonYesToAll", StrYesToAll, false, 10, &FButtonYesToAll},
      {"ButtonNo", StrNo, false, 7, &FButtonNo},
      {"ButtonNoToAll", StrNoToAll, false, 9, &FButtonNoToAll},
  };
  for (const TButtonDef& d : defs) {
    auto* b = new TPaddingButton(Q(d.Caption), FPanelButtons);
    b->setObjectName(d.Name);
    b->setMinimumWidth(80);
    // The result value travels with the button as a dynamic property, so code that handles a click
    // can read it from the button itself.
    b->setProperty("ModalResult", d.ModalResult);
    b->setAutoDefault(false);
    b->setVisible(d.Visible);
    buttons->addWidget(b);
    *d.Button = b;
  }
  buttons->addStretch(1);
  main->addWidget(FPanelButtons);
  // The click does not close the window or stop anything by itself. It usually arrives while
  // RefreshGUI processes events, so the caller should check Canceled after updates.
  QObject::connect(FButtonCancel, &QPushButton::clicked, this, [this] { Canceled = true; });

  // The size has to be final before centring. A window of 700 by 200 on an area of 1920 by 1080 at
  // the origin, whose centre is (959, 539), goes to (609, 439).
  form->adjustSize();
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
  }
}

QString TBaseProgressDialogObj::ShortenedPath(QLabel* Label, const std::string& Path) const {
  const QFontMetrics metrics(Label->font());
  // Shortens at the left, so the end of the path with the file name stays readable. A label 415
  // pixels wide leaves 400 for the text; the lower limit of 0 covers labels narrower than 15.
  return metrics.elidedText(Q(Path), Qt::ElideLeft, std::max(0, Label->width() - 15));
}

void TBaseProgressDialogObj::RefreshGUI() {
  // Without a window there is nothing to draw on; the values alone change.
  if (!FWindow) return;
  const uint32_t now = ProgressTickCount();
  // Puts the last refresh exactly one interval back, so the test below passes at once. With an
  // interval of 100, a last time of 4294967290 and now 250, it becomes 150, and due is 150 too.
  if (FLastRefreshTime > now) FLastRefreshTime = now - uint32_t(RefreshGUIInterval);  // the counter wrapped
  // Computed in 64 bits so that it can go negative shortly after the counter starts. With an
  // interval of 100 and a last refresh at 1000, a call at 1050 gives 950 and returns, while one at
  // 1100 gives 1000 and redraws.
  const int64_t due = int64_t(now) - int64_t(RefreshGUIInterval);
  if (due < 0 || due < int64_t(FLastRefreshTime)) return;

  if (FValueCurrentFile) FValueCurrentFile->setText(ShortenedPath(FValueCurrentFile, FCurrentFile));
  if (FValueTargetFile) FValueTargetFile->setText(ShortenedPath(FValueTargetFile, FTargetFile));
  QString status;
  if (FFileCount > 0) {
    // QProgressBar ignores values outside its range, so the number is limited to 0 up to the file
    // count; a number past the end still shows a full bar.
    if (FProgressBar) FProgressBar->setValue(std::min(std::max(FCurrentFileNumber, 0), FFileCount));
    status = QString::number(FCurrentFileNumber) + " / " + QString::number(FFileCount);
  } else {
    status = QString::number(FCurrentFileNumber);
  }
  if (FValueStatus) FValueStatus->setText(status);
  if (FValueSearchedFiles) FValueSearchedFiles->setText(QString::number(FSearchedFiles));
  if (FValueSearchedFolders) FValueSearchedFolders->setText(QString::number(FSearchedFolders));
  if (FValueCurrentFolder) FValueCurrentFolder->setText(ShortenedPath(FValueCurrentFolder, FCurrentFolder));

  // Event handlers run here, the Cancel click among them; one of them may even destroy this
  // component.
  QPointer<TBaseProgressDialogObj> self(this);
  QCoreApplication::processEvents();
  // After a handler has destroyed this object, not even the time may be stored, since that would
  // write to freed memory.
  if (!self) return;
  // Stores the time taken at the start, so the interval includes the drawing and event handling. A
  // refresh begun at 1000 that takes 30 ms is due again at 1100 with an interval of 100.
  FLastRefreshTime = now;
}

// ---------------------------------------------------------------------------
// TFileSearchProgressObj
// ---------------------------------------------------------------------------

TFileSearchProgressObj::TFileSearchProgressObj(QObject* Owner) : TBaseProgressDialogObj(Owner, 0) {
  // The file count of 0 passed to the base means no bar and a bare number in the status row. That
  // number rises with each SetCurrentFile, so the caller should set the current file once per find
  // to make the "Found:" row right.
  ShowLabelStatus = true;
  ShowLabelCurrentFile = true;
  ShowLabelCurrentFolder = true;
  ShowLabelSearchedFiles = true;
  ShowLabelSearchedFolders = true;
  // With the target row off, the current file row takes its caption from StrCurrentFile, which is
  // replaced below.
  ShowLabelTargetFile = false;
  StrStatus = "Found:";
  StrCurrentFile = "Last found:";
}

TFileSearchProgressObj::~TFileSearchProgressObj() = default;
