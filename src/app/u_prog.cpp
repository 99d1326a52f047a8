/*
 * Builds the main window with its Creator and Counter tabs, connects widget signals and
 * program-object callbacks to handlers, and keeps both splitters in proportion while the window
 * changes size. The constructor first sets up the program object and its callbacks, then the
 * widgets and menus, and FormCreate last, because startup there works on what the earlier steps
 * made. Each splitter's "Tag" property holds the left pane's share of the page control's width in
 * ten-thousandths. Handle moves write that share and ResizeAll turns it back into pixels, so both
 * sides must measure against PcClientWidth.
 */
#include "u_prog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

#include "AdvancedMemo.h"
#include "FileDrops.h"
#include "LanguageSyllables.h"
#include "LexavoLinks.h"
#include "QNLApplication.h"
#include "QNLProgObj.h"
#include "StyleSplitter.h"
#include "ZelSplashScreen.h"
#include "ZelControlHelpers.h"

namespace {

// Takes the length from the string, not from a terminating zero, so text with an embedded zero
// character is converted whole. The bytes must be UTF-8.
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// The widget takes ownership of the layout passed in, so callers hand over a fresh one. The
// margins are zeroed because nested panels would otherwise each add the style's default spacing.
QWidget* Panel(QWidget* Parent, const char* Name, QBoxLayout* Layout) {
    auto* w = new QWidget(Parent);
    w->setObjectName(Name);
    Layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(Layout);
    return w;
}

QLabel* Label(QWidget* Parent, const char* Name) {
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    return l;
}

QPushButton* Button(QWidget* Parent, const char* Name) {
    auto* b = new QPushButton(Parent);
    b->setObjectName(Name);
    b->setMinimumWidth(80);
    return b;
}

// The custom context menu policy makes Qt emit customContextMenuRequested instead of opening the
// edit field's standard menu.
TAdvancedMemo* Memo(QWidget* Parent, const char* Name, bool WordWrap) {
    auto* m = new TAdvancedMemo(Parent);
    m->setObjectName(Name);
    m->setLineWrapMode(WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m->AllowFontSizeChangeWithMouseWheel = true;
    m->setContextMenuPolicy(Qt::CustomContextMenu);
    return m;
}

// Editable, so the user can type a value that is not in the list, such as a range "4-7". NoInsert
// keeps typed text from being added to the list when Enter is pressed.
QComboBox* Combo(QWidget* Parent, const char* Name, const QStringList& Items) {
    auto* c = new QComboBox(Parent);
    c->setObjectName(Name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(Items);
    c->setMaxVisibleItems(15);
    return c;
}

}  // namespace

// The order matters: callbacks are assigned before FormCreate calls ProgObjStartup, and the
// widgets exist before FormCreate uses them.
Tprog::Tprog(QWidget* Parent) : QMainWindow(Parent) {
    setObjectName("prog");
    // The program object exists before the window's own creation handler runs.
    SP = new TQNLProgObj(this);
    SP->setObjectName("SP");
    SP->ProgID = "LX";
    SP->SetProgName("Lexavo");
    SP->ProgNameDE = "Lexavoro";
    SP->SetProgFileExtSettings("lxs");
    SP->SetLanguages({langEN, langDE, langDA, langES, langFR, langIT, langNL, langPL, langPTBR, langRU, langSR,
                      langBG, langAR, langJA, langZHSIMP});
    SP->ColorLinks = 16736561;
    SP->SettingsTabAutoStart = true;
    SP->BatchMode = false;
    SP->BatchLoadStartSettingsInBatchMode = false;
    // main reads this flag once the constructor has returned. It is reset here, ahead of
    // FormCreate, because a later reset would wipe out whatever startup had stored in it.
    SP->InstanceWillBeClosed = false;
    SP->ProgYear = "2002";
    SP->ProgWebsiteEN = std::string(LexavoLinks::ProductPage(0));
    SP->ProgWebsiteDE = std::string(LexavoLinks::ProductPage(1));
    SP->ProgWebsiteES = std::string(LexavoLinks::ProductPage(4));
    SP->ProgWebsiteFR = std::string(LexavoLinks::ProductPage(6));
    SP->SetInfoThanks({"Translations: the Lexavo translators"});
    // Our own pictures for the splash screen and the info dialog's header.
    SP->SetImgSplashScreenEN(MakeProgramPicture("Lexavo", "New words from syllables", 420, 260));
    SP->SetImgSplashScreenDE(MakeProgramPicture("Lexavoro", "Neue Wörter aus Silben", 420, 260));
    SP->SetImgHeaderEN(MakeProgramPicture("Lexavo", "New words from syllables", 520, 90));
    SP->SetImgHeaderDE(MakeProgramPicture("Lexavoro", "Neue Wörter aus Silben", 520, 90));
    SP->OnLanguageChange = [this](int32_t L) { SPLanguageChange(L); };
    SP->OnSettingsCustomInputChange = [this](int32_t ID, const std::string& T, int32_t N) {
        SPSettingsCustomInputChange(ID, T, N);
    };
    SP->OnSettingsSave = [this](TConfigSaver& S) { SPSettingsSave(S); };
    SP->OnSettingsLoad = [this](TConfigSaver& S) { SPSettingsLoad(S); };
    SP->OnSettingsReset = [this](TSettingsObj*) { SPSettingsReset(); };
    SP->OnWindowSizeSave = [this](const std::string& Sec, TConfigSaver& S) { SPWindowSizeSave(Sec, S); };
    SP->OnWindowSizeLoad = [this](const std::string& Sec, TConfigSaver& S) { SPWindowSizeLoad(Sec, S); };

    resize(515, 590);
    setMinimumSize(450, 480);
    BuildComponents();
    BuildMenus();
    // Files dropped anywhere on the window, its memos and edit fields included.
    new TFileDropTarget(this, [this](const std::vector<std::string>& FileNames) { FormDropFiles(FileNames); });
    // OnShowText is tested at the moment matches are shown, so it can be set after construction;
    // while it is set, it replaces the dialog.
    Counter.OnShowMatches = [this](const std::string& Matches) {
        if (OnShowText) OnShowText(SprResString(92), Matches);
        else ShowTextDialog(SprResString(92), Matches);
    };
    FormCreate();
    // A handler that failed (memory that ran out in a command or a text layout) is
    // reported as a command's failure is; the program goes on.
    if (TQNLApplication* app = TQNLApplication::Instance())
        app->OnHandlerFailure = [this](bool OutOfMemory, const std::string& Text) {
            // The passed text is used for failures other than exhausted memory, which has its own
            // fixed message.
            ShowMessage(SprResString(8), OutOfMemory ? OutOfMemoryText : Text, true);
        };
}

// The callback holds a pointer to this window, and main declares the application before the
// window, so the application outlives it. Without the reset, a later handler failure would call
// into a destroyed object.
Tprog::~Tprog() {
    if (TQNLApplication* app = TQNLApplication::Instance()) app->OnHandlerFailure = nullptr;
    FormDestroy();
}

// Creates the widgets of both tabs, and connects signals only after everything exists. Object
// names equal the member names.
void Tprog::BuildComponents() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(8, 8, 8, 8);
    pc = new QTabWidget(central);
    pc->setObjectName("pc");
    outer->addWidget(pc);
    setCentralWidget(central);

    // Creator tab.
    tab_creator = new QWidget(pc);
    tab_creator->setObjectName("tab_creator");
    auto* creatorLayout = new QVBoxLayout(tab_creator);
    splitter_creator = new TStyleSplitterBox(Qt::Horizontal, tab_creator);
    splitter_creator->setObjectName("splitter_creator");
    splitter_creator->setHandleWidth(10);
    // With collapsing off, a drag cannot shrink a pane to zero, so the stored share does not fall
    // back to 0, the value that means "not placed yet".
    splitter_creator->setChildrenCollapsible(false);
    splitter_creator->setProperty("Tag", 0);

    pa_creator_left = Panel(splitter_creator, "pa_creator_left", new QVBoxLayout);
    pa_creator_left->setMinimumWidth(150);
    auto* lengthPanel = Panel(pa_creator_left, "pa_creator_length", new QVBoxLayout);
    la_laenge = Label(lengthPanel, "la_laenge");
    cb_laenge = Combo(lengthPanel, "cb_laenge",
                      {"1", "2", "3", "4", "5", "10", "15", "25", "1-3", "2-5", "3-6", "3-10"});
    // Zero-based index 10 is "3-6", the same default that FormCreate passes to AddStoredComboBox.
    // Inserting an item before it shifts the selection.
    cb_laenge->setCurrentIndex(10);
    lengthPanel->layout()->addWidget(la_laenge);
    lengthPanel->layout()->addWidget(cb_laenge);
    auto* numberPanel = Panel(pa_creator_left, "pa_creator_number", new QVBoxLayout);
    la_anzahl = Label(numberPanel, "la_anzahl");
    cb_anzahl = Combo(numberPanel, "cb_anzahl",
                      {"1", "2", "3", "4", "5", "10", "15", "25", "50", "100", "500", "1000"});
    // "6" is not among the listed items, so the selection is cleared and the text is put straight
    // into the edit field.
    cb_anzahl->setCurrentIndex(-1);
    cb_anzahl->setEditText("6");
    numberPanel->layout()->addWidget(la_anzahl);
    numberPanel->layout()->addWidget(cb_anzahl);
    auto* syllablePanel = Panel(pa_creator_left, "pa_creator_syllables", new QVBoxLayout);
    la_silben = Label(syllablePanel, "la_silben");
    m_silben = Memo(syllablePanel, "m_silben", false);
    syllablePanel->layout()->addWidget(la_silben);
    syllablePanel->layout()->addWidget(m_silben);
    static_cast<QVBoxLayout*>(pa_creator_left->layout())->addWidget(lengthPanel);
    static_cast<QVBoxLayout*>(pa_creator_left->layout())->addWidget(numberPanel);
    // The stretch factor gives spare height to the syllable list, while the length and number
    // panels keep their natural height. QLayout's addWidget has no stretch argument, hence the
    // cast, which is valid because Panel was given a QVBoxLayout.
    static_cast<QVBoxLayout*>(pa_creator_left->layout())->addWidget(syllablePanel, 1);

    pa_creator_right = Panel(splitter_creator, "pa_creator_right", new QVBoxLayout);
    pa_creator_right->setMinimumWidth(150);
    la_output_creator = Label(pa_creator_right, "la_output_creator");
    m_creator_out = Memo(pa_creator_right, "m_creator_out", true);
    pa_creator_right->layout()->addWidget(la_output_creator);
    pa_creator_right->layout()->addWidget(m_creator_out);
    // The left pane must be added first: PlaceSplitter and SplitterLeft take entry 0 of the size
    // list as the left pane.
    splitter_creator->addWidget(pa_creator_left);
    splitter_creator->addWidget(pa_creator_right);

    auto* creatorFooter = Panel(tab_creator, "pa_footer_creator", new QHBoxLayout);
    la_donate1 = Label(creatorFooter, "la_donate1");
    bt_settings_creator = Button(creatorFooter, "bt_settings_creator");
    bt_create = Button(creatorFooter, "bt_create");
    creatorFooter->layout()->addWidget(la_donate1);
    static_cast<QHBoxLayout*>(creatorFooter->layout())->addStretch(1);
    creatorFooter->layout()->addWidget(bt_settings_creator);
    creatorFooter->layout()->addWidget(bt_create);
    creatorLayout->addWidget(splitter_creator, 1);
    creatorLayout->addWidget(creatorFooter);
    pc->addTab(tab_creator, QString());

    // Counter tab.
    tab_counter = new QWidget(pc);
    tab_counter->setObjectName("tab_counter");
    auto* counterLayout = new QVBoxLayout(tab_counter);
    splitter_counter = new TStyleSplitterBox(Qt::Horizontal, tab_counter);
    splitter_counter->setObjectName("splitter_counter");
    splitter_counter->setHandleWidth(10);
    splitter_counter->setChildrenCollapsible(false);
    splitter_counter->setProperty("Tag", 0);
    pa_counter_left = Panel(splitter_counter, "pa_counter_left", new QVBoxLayout);
    pa_counter_left->setMinimumWidth(150);
    la_input_counter = Label(pa_counter_left, "la_input_counter");
    m_counter_in = Memo(pa_counter_left, "m_counter_in", true);
    pa_counter_left->layout()->addWidget(la_input_counter);
    pa_counter_left->layout()->addWidget(m_counter_in);
    pa_counter_right = Panel(splitter_counter, "pa_counter_right", new QVBoxLayout);
    pa_counter_right->setMinimumWidth(150);
    la_output_counter = Label(pa_counter_right, "la_output_counter");
    m_counter_out = Memo(pa_counter_right, "m_counter_out", false);
    // The result is a table: its cells keep their columns also in right-to-left text.
    m_counter_out->SetTableLayout(true);
    // Any change to the output document clears the flag, including one made by the program itself.
    // Code that writes a result table therefore has to set the flag after the text is in place,
    // not before.
    connect(m_counter_out->document(), &QTextDocument::contentsChange, this, [this] { CounterOutShowsTable = false; });
    pa_counter_right->layout()->addWidget(la_output_counter);
    pa_counter_right->layout()->addWidget(m_counter_out);
    splitter_counter->addWidget(pa_counter_left);
    splitter_counter->addWidget(pa_counter_right);
    auto* counterFooter = Panel(tab_counter, "pa_footer_counter", new QHBoxLayout);
    la_donate2 = Label(counterFooter, "la_donate2");
    bt_settings_counter = Button(counterFooter, "bt_settings_counter");
    bt_count = Button(counterFooter, "bt_count");
    counterFooter->layout()->addWidget(la_donate2);
    static_cast<QHBoxLayout*>(counterFooter->layout())->addStretch(1);
    counterFooter->layout()->addWidget(bt_settings_counter);
    counterFooter->layout()->addWidget(bt_count);
    counterLayout->addWidget(splitter_counter, 1);
    counterLayout->addWidget(counterFooter);
    pc->addTab(tab_counter, QString());

    connect(bt_create, &QPushButton::clicked, this, [this] { RunGuarded(8, [&] { bt_createClick(); }); });
    connect(bt_count, &QPushButton::clicked, this, [this] { RunGuarded(8, [&] { bt_countClick(); }); });
    connect(bt_settings_creator, &QPushButton::clicked, this,
            [this] { RunGuarded(8, [&] { ShowSettingsClick(bt_settings_creator); }); });
    connect(bt_settings_counter, &QPushButton::clicked, this,
            [this] { RunGuarded(8, [&] { ShowSettingsClick(bt_settings_counter); }); });
    // Connected after both addTab calls. Adding the first page to an empty tab widget already
    // emits currentChanged, which would have run pcChange before the counter tab's widgets
    // existed.
    connect(pc, &QTabWidget::currentChanged, this, [this] { pcChange(); });
    connect(splitter_creator, &QSplitter::splitterMoved, this, [this] { splitter_creatorMoved(); });
    connect(splitter_counter, &QSplitter::splitterMoved, this, [this] { splitter_counterMoved(); });
    for (TAdvancedMemo* m : {m_silben, m_creator_out, m_counter_in, m_counter_out}) {
        m->OnTextTooLarge = [this](QObject* Sender, int64_t Needed, bool Brought) {
            MemoTextTooLarge(Sender, Needed, Brought);
        };
        m->OnTextNotRead = [this](QObject*, bool Dropped) { MemoTextNotRead(Dropped); };
    }
    pc->installEventFilter(this);
    // The splitters know their own width only after the page control was laid out.
    splitter_creator->installEventFilter(this);
    splitter_counter->installEventFilter(this);
}

// Reacts to resizes of the page control and of each splitter, then passes the event to the base
// class so that the watched widget still receives it.
bool Tprog::eventFilter(QObject* Watched, QEvent* E) {
    if (E->type() == QEvent::Resize && (Watched == pc || Watched == splitter_creator || Watched == splitter_counter))
        pcResize();
    return QMainWindow::eventFilter(Watched, E);
}

// Runs once, at the end of the constructor. Stored combo boxes, the settings schema and the link
// labels are registered before ProgObjStartup; the language, syllable list and fonts are read from
// the program object after it.
void Tprog::FormCreate() {
    // Starting empty lets the test after startup tell whether a syllable list was supplied in the
    // meantime.
    m_silben->Clear();
    NumberRange = "1-20";
    SP->AddStoredComboBox(cb_laenge, "creator", "length", "3-6");
    SP->AddStoredComboBox(cb_anzahl, "creator", "number", "6");
    std::string fontName;
    int32_t fontSize = 12;
    GetMonospaceFont(la_donate1, fontName, fontSize);
    RegisterSettingsSchema(fontName, fontSize);
    SP->AddLinkLabel(la_donate1);
    SP->AddLinkLabel(la_donate2);
    SP->ProgObjStartup();
    SP->SetInfoHelpTexts(110, 111, 112, 113, 114);
    SetLanguage(SP->Language());
    // A list present after startup is kept only if setting 31 is on; an empty memo gets the
    // default list whatever the setting says.
    if (m_silben->Text().empty() || !SP->GetSettingBool(31, false)) LoadDefaultSyllableList();
    SetFontSettings();
    pc->setCurrentWidget(tab_creator);
    m_counter_out->Clear();
    m_creator_out->Clear();
    // Mixes a monotonic clock with the wall clock, so the seed differs between runs and the
    // created words do not repeat from one start to the next.
    RandomSeed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    Creator.GlobalSFA.clear();
    Counter.ResetCounter();
    Creator.GlobalLesbarRegeln.Clear();
    // Comes last so that a splitter share set during startup is already in the tag and is
    // respected; a splitter whose tag is still 0 gets its default position.
    ResizeAll(true);
}

void Tprog::FormDestroy() {
    Creator.GlobalSFA.clear();
    Counter.ResetCounter();
    Creator.GlobalLesbarRegeln.Clear();
}

// The leading :: selects the free function of the same name instead of this method. It works on a
// copy of the memo's text, and the memo is written only when it returns true, so otherwise the
// current list stays untouched.
void Tprog::LoadDefaultSyllableList() {
    std::string text = m_silben->Text();
    if (::LoadDefaultSyllableList(SP->Language(), SP->GetSettingBool(24, true), SP->GetSettingBool(25, false),
                                  SP->GetSettingBool(26, false), text))
        m_silben->SetText(text);
}

// Removes the selection from the two edit fields and puts the focus on the Create button.
// lineEdit() is null for a combo box that is not editable, hence the checks.
void Tprog::FormShow() {
    if (cb_laenge->lineEdit()) cb_laenge->lineEdit()->deselect();
    if (cb_anzahl->lineEdit()) cb_anzahl->lineEdit()->deselect();
    bt_create->setFocus();
}

void Tprog::showEvent(QShowEvent* E) {
    QMainWindow::showEvent(E);
    // Qt sends a show event each time the window is shown again. The flag limits FormShow to the
    // first one, so the focus is not pulled away from where the user left it.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void Tprog::resizeEvent(QResizeEvent* E) { QMainWindow::resizeEvent(E); }

void Tprog::pcChange() { RefreshTabDependingCaptions(); }

void Tprog::pcResize() { ResizeAll(false); }

// Follows the order of the addTab calls: 0 is the creator tab, 1 the counter tab.
int32_t Tprog::PageIndex() const { return pc->currentIndex(); }

// The 16 subtracted before layout is the sum of the 8-pixel left and right margins of the central
// layout. The initial window width of 515 thus gives 499.
int32_t Tprog::PcClientWidth() const {
    // Before the window is laid out, the page control's width follows the window's.
    if (!pc->testAttribute(Qt::WA_WState_Created) || !isVisible()) return std::max(0, width() - 16);
    return pc->width();
}

namespace {

// The handle's width is taken off before the rest is shared out. With a splitter 499 wide, a
// handle of 10 and Left 166, the panes are asked to be 166 and 323 wide.
void PlaceSplitter(TStyleSplitterBox* S, int32_t Left) {
    const int total = std::max(0, S->width() - S->handleWidth());
    Left = std::max(0, Left);
    S->setSizes({Left, std::max(0, total - Left)});
}

int32_t SplitterLeft(TStyleSplitterBox* S) { return S->sizes().isEmpty() ? 0 : S->sizes().first(); }

}  // namespace

// Positions both splitters from their stored shares. Initialize applies the default position only
// where the tag is still 0; a share already stored is kept. The tag is not rewritten when a
// position is clamped, so a pane held at its minimum in a narrow window regains its share once the
// window grows.
void Tprog::ResizeAll(bool Initialize) {
    const int32_t W = PcClientWidth();
    if (W <= 0) return;  // nothing to place yet; never divide by zero
    struct Row {
        TStyleSplitterBox* Splitter;
        int32_t First;
        QWidget* Left;
        QWidget* Right;
    } rows[] = {{splitter_counter, W / 2 - 2, pa_counter_left, pa_counter_right},
                {splitter_creator, W / 3, pa_creator_left, pa_creator_right}};
    for (const Row& r : rows) {
        const int32_t tag = r.Splitter->property("Tag").toInt();
        if (Initialize && tag == 0) {
            PlaceSplitter(r.Splitter, r.First);
            // At W = 499 the creator's left pane starts at 499 / 3 = 166, stored as 3326; the
            // counter's starts at 249 - 2 = 247, stored as 4949.
            r.Splitter->setProperty("Tag", int32_t(std::trunc(double(r.First) / W * 10000.0)));
            continue;
        }
        // A share of 3326 gives 299 at a width of 900. At 434 it gives 144, which the next line
        // raises to the minimum of 150.
        int32_t p = int32_t(std::trunc(double(tag) * W / 10000.0));
        if (p <= r.Left->minimumWidth()) p = r.Left->minimumWidth();
        const int32_t limit = W - r.Right->minimumWidth() - 40;
        // Applied after the minimum, so the right pane's room wins if both cannot be met: at W =
        // 300 the limit is 300 - 150 - 40 = 110, below the left minimum. At the window's minimum
        // width of 450, W is 434 and the limit 244, so both fit.
        if (p >= limit) p = limit;
        PlaceSplitter(r.Splitter, p);
    }
}

// Turns the new handle position into a share: 200 of 499 is stored as 4008, which ResizeAll turns
// into 360 at a width of 900. A width of 0 leaves the old share in place and avoids a division by
// zero.
void Tprog::splitter_creatorMoved() {
    const int32_t W = PcClientWidth();
    if (W > 0)
        splitter_creator->setProperty("Tag", int32_t(std::trunc(double(SplitterLeft(splitter_creator)) / W * 10000.0)));
}

void Tprog::splitter_counterMoved() {
    const int32_t W = PcClientWidth();
    if (W > 0)
        splitter_counter->setProperty("Tag", int32_t(std::trunc(double(SplitterLeft(splitter_counter)) / W * 10000.0)));
}

// Searches all descendants by object name, so actions owned by submenus are found too. The result
// is null when no action has that name.
QAction* Tprog::Action(const std::string& Name) const { return findChild<QAction*>(Q(Name)); }

QMenu* Tprog::Menu(const std::string& Name) const { return findChild<QMenu*>(Q(Name)); }
