/*
 * Shows the options held by a TSettingsObj as a tabbed window and carries the user's edits back
 * into it. The constructor creates the pages and controls without captions; SetLanguage then
 * captions the tabs and lays out the current page, and runs again on each page change. Controls
 * are found by object names made of a prefix and an item ID, and handlers read the ID from the
 * "Tag" property, so building, layout and refresh must agree on both. CustomControlChange carries
 * values from controls to the settings object, SetControlFromItem the other way. Sizes and places
 * the window requested are remembered to tell them from the user's.
 */
#include "ZelSettingsWindow.h"

#include <algorithm>

#include <QScrollArea>
#include <cmath>
#include <dirent.h>
#include <sys/stat.h>

#include <QApplication>
#include <QButtonGroup>
#include <QRegularExpression>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include "FileDialogFilters.h"
#include "AlignmentComboBox.h"
#include "PlatformFiles.h"
#include "SprConstsBiDi.h"
#include "AlignmentVerticalComboBox.h"
#include "CodePageComboBox.h"
#include "ColorEdit.h"
#include "FontNameEditSpr.h"
#include "FontStyleComboBoxSpr.h"
#include "InterfaceFonts.h"
#include "LexavoLinks.h"
#include "PaddingButton.h"
#include "QNLProgObj.h"
#include "SprConsts.h"
#include "ZelDialogObjects.h"
#include "ZelSystemIntegrationDialogsSpr.h"
#include "SprLocalizedNames.h"
#include "SprResGlobal.h"
#include "ZelBasic.h"
#include "ZelFileAndDirFuncs.h"
#include "ZelConfig.h"
#include "ZelControlArranger.h"
#include "ZelControlHelpers.h"
#include "ZelTextFiles.h"

#if __has_include("HTMLPanel.h")
#include "HTMLPanel.h"
// Selects at compile time between two implementations of the same names: TSOPanel, PanelSetup,
// PanelText and PanelFit. The rest of the code uses these names without knowing which branch is
// active, so a changed signature has to be changed in both branches.
#define LEXAVO_HAVE_HTMLPANEL 1
#endif

namespace {

// These numbers are the "Tag" of the built-in pages, while a custom page carries its tab index as
// its tag; custom tab indexes must therefore stay below 7000. Negated, three of them are also keys
// in FRadioGroups, where they cannot meet the item IDs of radio groups. PageSave has to equal
// SettingsSavePageTab, because items with that tab number are shown on the save page.
constexpr int32_t PageCodePage = 7000;
constexpr int32_t PageLanguage = 7001;
constexpr int32_t PageSave = 7002;
constexpr int32_t PageSystemIntegration = 7003;

// A string of one NUL character that means "no value", as opposed to an empty text, which is a
// value a user can enter. CustomControlChange stores nothing while its text still equals it, and
// the dialog handlers treat it as no answer. The length is given because a NUL in a plain literal
// would end the string and leave it empty.
const std::string& Nul() {
    static const std::string nul(1, '\0');
    return nul;
}

QString Q(const std::string& S) { return QString::fromStdString(S); }
std::string UI(int32_t N) { return SprResString(N); }

#ifdef LEXAVO_HAVE_HTMLPANEL
using TSOPanel = THTMLPanel;
void PanelSetup(TSOPanel* P, uint32_t LinkColor, bool AutoLinks) {
    P->LinkColor = LinkColor;
    P->AutoCreateLinks = AutoLinks;
    P->SetAutoSize(true);
}
void PanelText(TSOPanel* P, const std::string& Markup, const std::string& Appendix, const std::string& Part) {
    P->URLAppendix = Appendix;
    P->URLAppendixForURLPart = Part;
    P->SetHTML(Markup);
}
// Sets the height the text needs at the panel's present width, at least 20 pixels. The width must
// be final before the call, which is why callers stretch a panel first and fit it afterwards.
void PanelFit(TSOPanel* P) { P->resize(P->width(), std::max(20, P->heightForWidth(P->width()))); }
#else
// Until the markup panel is there: its text with links as rich text.
class TSOPanel : public QLabel {
public:
    // The format is fixed to rich text because PanelText hands over escaped text. With automatic
    // detection, a text that has entities but no tags could show those entities literally.
    explicit TSOPanel(QWidget* Parent = nullptr) : QLabel(Parent) {
        setWordWrap(true);
        setOpenExternalLinks(true);
        setTextFormat(Qt::RichText);
    }
};
void PanelSetup(TSOPanel*, uint32_t, bool) {}
void PanelText(TSOPanel* P, const std::string& Markup, const std::string&, const std::string&) {
    // The whole text is escaped first so that its own characters cannot act as HTML; the pattern
    // below therefore looks for the escaped form of the link marks. Its address group takes no
    // ampersand, which makes it stop at the escaped closing bracket, and the link text is matched
    // as short as possible so that two links on one line stay separate. The address has no scheme,
    // so one is put in front. Line breaks are turned last, or the escaping would have made them
    // visible text.
    QString s = Q(Markup).toHtmlEscaped();
    static const QRegularExpression link(QStringLiteral("&lt;a=([^&]*)&gt;(.*?)&lt;/a&gt;"));
    s.replace(link, QStringLiteral("<a href=\"https://\\1\">\\2</a>"));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    P->setText(s);
}
void PanelFit(TSOPanel* P) { P->resize(P->width(), std::max(20, P->heightForWidth(P->width()))); }
#endif

// The tab bar of the settings window: a caption on two lines makes its tab as high as both
// lines (the plain tab bar gives every tab the height of one line of text).
class TSOTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int Index) const override {
        QSize s = QTabBar::tabSizeHint(Index);
        const int extra = fontMetrics().size(Qt::TextShowMnemonic, tabText(Index)).height() - fontMetrics().height();
        if (extra > 0) s.setHeight(s.height() + extra);
        return s;
    }
};

class TSOPageControl : public QTabWidget {
public:
    // setTabBar is protected in QTabWidget, which is why a derived class is needed at all. The bar
    // has to be replaced before the first tab is added, so this happens in the constructor.
    explicit TSOPageControl(QWidget* Parent) : QTabWidget(Parent) { setTabBar(new TSOTabBar(this)); }
};

// The width a window needs to show all tabs of its page control side by side.
int TabsWidth(const QTabWidget& Pages) { return Pages.tabBar()->sizeHint().width() + 16; }

// The screen a new settings window opens on: the one of the program's active window, else
// the primary screen.
QScreen* OpeningScreen() {
    if (QWidget* active = QApplication::activeWindow())
        if (QScreen* scr = active->screen()) return scr;
    return QGuiApplication::primaryScreen();
}

// The free area (without panels and docks) of the screen a window is on.
QRect FreeArea(const QWidget& Window) {
    const QScreen* scr = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    // An empty rectangle means that no screen is known. Callers test for it: KeepOnScreen then
    // leaves the window alone, and the code that grows the window for its tabs or its page works
    // without an upper limit.
    return scr ? scr->availableGeometry() : QRect();
}

// The extent of the window manager's frame (title bar and borders) around a window: none
// until the window manager has framed the shown window.
QMargins FrameOf(const QWidget& Window) {
    const QWindow* handle = Window.windowHandle();
    if (!handle || !Window.isVisible()) return QMargins();
    const QMargins m = handle->frameMargins();
    // Negative margins count as 0. Otherwise subtracting the frame from the free area would give
    // the window more room than the screen has.
    return QMargins(std::max(0, m.left()), std::max(0, m.top()), std::max(0, m.right()), std::max(0, m.bottom()));
}

// Help links of the maker's site, host and path without a scheme.
std::string HelpLink(const TSettingsObj& S, const char* EN, const char* DE, const char* ES, const char* FR) {
    // The address serves both as link target and as visible text. English pages lie directly in
    // the help folder, the other three languages each below a folder of their own, and
    // PickByLanguage chooses among the four finished addresses.
    const std::string host = LEXAVO_DOMAIN;
    const std::string addr = S.PickByLanguage(host + "/help/" + EN, host + "/de/help/" + DE,
                                              host + "/es/help/" + ES, host + "/fr/help/" + FR);
    return "<a=" + addr + ">" + addr + "</a>";
}

// A help line: a phrase and then its link. The texts of a right-to-left language keep the
// pieces of a line that mixes their script with links in the order the pieces stand from
// left to right (the markup panel puts them in reading order), so there the link is written
// first: it follows the phrase in reading order, to its left.
std::string PhraseAndLink(int32_t Language, const std::string& Phrase, const std::string& Link) {
    return IsRightToLeftLanguage(static_cast<LanguageID>(Language)) ? Link + " " + Phrase : Phrase + " " + Link;
}

// Gives -1 for a null object, a missing property and a value that is no integer. Controls without
// an item or ID of their own are also tagged -1, so a handler needs just one test to tell that
// there is nothing to look up.
int32_t TagOf(const QObject* O) {
    if (!O) return -1;
    bool ok = false;
    const int v = O->property("Tag").toInt(&ok);
    return ok ? v : -1;
}

// Labels, check boxes and radio buttons take the size of their new caption here. Push buttons are
// left out on purpose: the layout code passes those to the arranger, which sizes them.
void FitLabel(QWidget* W) {
    if (auto* l = qobject_cast<QLabel*>(W)) {
        l->adjustSize();
    } else if (qobject_cast<QCheckBox*>(W) || qobject_cast<QRadioButton*>(W)) {
        W->adjustSize();
    }
}

void SetCaption(QWidget* W, const std::string& Text) {
    // The order of the tests matters. TPaddingButton is itself a push button, so asking for
    // QAbstractButton first would catch it and its own SetCaption would never be called. A widget
    // of some other type gets no text and keeps its size.
    if (auto* l = qobject_cast<QLabel*>(W)) l->setText(Q(Text));
    else if (auto* b = qobject_cast<TPaddingButton*>(W)) b->SetCaption(Q(Text));
    else if (auto* a = qobject_cast<QAbstractButton*>(W)) a->setText(Q(Text));
    FitLabel(W);
}

// Text of an edit line or combo box: number = the trimmed text as integer, else the default.
int32_t NumberOf(const std::string& Text, int32_t Default) {
    int32_t n = 0;
    return SettingsWholeNumber(Text, n) ? n : Default;
}

// Accepts a style name or its number and gives 0, regular, for everything else. "italic" and "2"
// both give 2; "7" is a whole number but out of range and gives 0. Names are compared exactly, so
// "Bold" with a capital letter also gives 0.
int32_t FontStyleFromText(const std::string& T) {
    static const char* styles[] = {"regular", "bold", "italic", "bold-italic"};
    for (int i = 0; i < 4; ++i)
        if (T == styles[i]) return i;
    int32_t n = 0;
    return SettingsWholeNumber(T, n) && n >= 0 && n <= 3 ? n : 0;
}

std::string ExecutablePath() { return QCoreApplication::applicationFilePath().toStdString(); }

// Everything left below a folder, deepest first (what a deletion did not remove).
void ListRemaining(const std::string& Folder, std::vector<std::string>& Out) {
    const TOpenFolder d(opendir(Folder.c_str()));
    if (!d) return;
    while (dirent* e = readdir(d.get())) {
        const std::string name = e->d_name;
        // Without this test the recursion would enter the folder itself again and again, and climb
        // to its parent.
        if (name == "." || name == "..") continue;
        const std::string path = Folder + (Folder.empty() || Folder.back() == '/' ? "" : "/") + name;
        struct stat st;
        // lstat looks at a link itself and not at its target, so a symbolic link to a folder is
        // listed but not entered; following it could leave the folder or run in a circle. The
        // contents are added before the entry itself, which gives the deepest-first order. A
        // subfolder that cannot be opened is still listed by its parent.
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ListRemaining(path, Out);
        Out.push_back(path);
    }
}

// The dialogs the window opens go through this table of replaceable functions. Handlers test an
// entry before they call it, so an empty entry switches that dialog off, and an empty AskYesNo
// counts as the answer no.
TSettingsWindowDialogs DefaultDialogs() {
    TSettingsWindowDialogs d;
    d.ShowMessage = [](const std::string& C, const std::string& T, bool E) { ShowProgObjMessage(C, T, E); };
    d.AskYesNo = [](const std::string& C, const std::string& T) { return AskYesNo(C, T, UI(198), UI(199)); };
    d.ShowInputBox = [](const std::string& C, const std::string& P, const std::string& Ok, const std::string& Cancel,
                        const std::string& Def) {
        std::string r;
        ShowInputBox(C, P, Ok, Cancel, Def, false, r);
        return r;
    };
    d.ShowChoiceBox = [](const std::string& C, const std::string& P, const std::string& Ok, const std::string& Cancel,
                         const std::vector<std::string>& Items) {
        std::string r;
        ShowChoiceBox(C, P, Ok, Cancel, "", Items, r);
        return r;
    };
    d.ShowTextDialog = [](const std::string& C, const std::string& P, const std::string& Ok, const std::string& Cancel,
                          const std::string& Text) {
        std::string r;
        ShowTextDialog(C, P, Ok, Cancel, Text, r);
        return r;
    };
    d.SaveFileName = [](const std::string& T, const std::string& Suggested, const std::string& Ext,
                        const std::string& Filter) {
        QFileDialog dlg(DialogOwner(), Q(T), Q(DialogStartFolder("")));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets this one: with "cfg", typing "mine" gives
        // "mine.cfg". The suggested name below is passed with the extension already added.
        dlg.setDefaultSuffix(Q(Ext));
        dlg.selectFile(Q(Suggested + "." + Ext));
        dlg.setNameFilters(QtNameFilters(Filter));
        // An empty result stands for a cancelled dialog. The save handler stops on it without a
        // message, and the open dialog below follows the same rule.
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                   ? dlg.selectedFiles().first().toStdString()
                   : std::string();
    };
    d.OpenFileName = [](const std::string& T, const std::string& /*Ext*/, const std::string& Filter) {
        // A typed name opens as typed: no suffix is added to it.
        QFileDialog dlg(DialogOwner(), Q(T), Q(DialogStartFolder("")));
        SetUpOpenDialog(dlg, Filter);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                   ? dlg.selectedFiles().first().toStdString()
                   : std::string();
    };
    d.ShowString = [](const std::string& T) { ShowString(T); };
    // System integration dialogs.
    d.ShowFileAssociationsDialog = [](const std::string& P, const std::string& E,
                                      const std::vector<std::pair<std::string, std::string>>& L) {
        ShowFileAssociationsDialog(P, E, L);
    };
    d.ShowAutostartDialog = [](const std::string& P, const std::string& E, int32_t O, int32_t M) {
        ShowAutostartDialog(P, E, O, M);
    };
    d.ShowContextMenuDialog = [](const std::string& L, const std::string& P, const std::string& PDE,
                                 const std::string& E) { ShowContextMenuDialog(L, P, PDE, E); };
    return d;
}

}  // namespace

// One table for the whole program, filled with the defaults on first use. It is returned by
// reference, so a replaced entry holds for later settings windows too, until
// ResetSettingsWindowDialogs puts the defaults back.
TSettingsWindowDialogs& SettingsWindowDialogs() {
    static TSettingsWindowDialogs d = DefaultDialogs();
    return d;
}

void ResetSettingsWindowDialogs() { SettingsWindowDialogs() = DefaultDialogs(); }

// ------------------------------------------------------------------------------------------
// Building

TSOWindow::TSOWindow(TSettingsObj& Settings) : QWidget(nullptr), FSettings(Settings) {
    setObjectName(QStringLiteral("SOWindow"));
    // Closing the window destroys it, and the destructor then clears the pointer in the settings
    // object. The next BuildSettingsWindow therefore creates a fresh window, and nobody may keep a
    // pointer to this one beyond its closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // If the program's windows stay on top, this one has to as well, since they could otherwise
    // cover it. AlwaysOnTopClick changes the same flag later while the window is open.
    if (FSettings.WindowFormStyle != 0 || FSettings.AlwaysOnTop()) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    // In the middle of the screen it opens on, and never larger than that screen's free area
    // (KeepOnScreen fits it again once its frame is known).
    const QScreen* scr = OpeningScreen();
    const QRect avail = scr ? scr->availableGeometry() : QRect(0, 0, 720, 480);
    // The minimum is set before SizeTo, because SizeTo raises a requested size to the minimum in
    // force. On a free area of 600 by 400 the minimum is 500 by 300 and the window opens at 600 by
    // 400; on a large screen it opens at 720 by 480.
    setMinimumSize(std::min(500, avail.width()), std::min(300, avail.height()));
    SizeTo(std::min(720, avail.width()), std::min(480, avail.height()));
    PlaceAt(avail.center() - QPoint(width() / 2, height() / 2));
    FPageControl = new TSOPageControl(this);
    FPageControl->setObjectName(QStringLiteral("pc"));
    // Captions are never shortened: all tabs stay visible where the window can be wide
    // enough (on two lines if need be), else the tab bar scrolls (FitTabCaptions).
    FPageControl->setUsesScrollButtons(false);
    FPageControl->setElideMode(Qt::ElideNone);
    FPageControl->setGeometry(5, 5, width() - 10, height() - 10);
    Build();
    // Connected after Build, because adding the first page already changes the current index and
    // would start a layout of a half-built window. Later, SelectPage uses FBuilding to change the
    // page without this reaction.
    connect(FPageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (!FBuilding) PageChange();
    });
    // From here on the settings object reaches the window through this pointer, and
    // SettingsWindowOf finds it there.
    FSettings.Window = this;
}

TSOWindow::~TSOWindow() {
    // The settings object may live on after the window is closed, so no pointer to the window may
    // stay behind in it. If the pointer already names another window, it is left as it is. The
    // destructor still reads FSettings and its items, so the window has to be destroyed while
    // these exist.
    if (FSettings.Window == this) FSettings.Window = nullptr;
    // Item references to controls die with the window.
    for (int32_t id = 0; id < FSettings.SlotCount(); ++id)
        if (TSettingsItem* it = FSettings.Item(id)) {
            it->Control = nullptr;
            it->CaptionLabel = nullptr;
        }
}

namespace {

// Remembers a geometry the window asked for: the last eight.
template <class T>
void Remember(std::vector<T>& Own, const T& Value) {
    // The newest request is at the end, and LateAnswer relies on this order. A value asked for
    // twice is entered twice.
    Own.push_back(Value);
    if (Own.size() > 8) Own.erase(Own.begin());
}

// A report of the window system that gives back a geometry the window asked for before its
// last one: a late answer to an old request (on a busy machine the window manager answers
// late), not the user's doing.
template <class T>
bool LateAnswer(const std::vector<T>& Own, const T& Value) {
    // Suppose the window asked for 720 by 480 and then for 900 by 480. A report of 720 by 480 is
    // late, one of 900 by 480 is the expected answer, and one of 800 by 600 was never asked for
    // and so is not late either. With a single entry there is no older request and the result is
    // false.
    return Own.size() > 1 && Value != Own.back() && std::find(Own.begin(), Own.end() - 1, Value) != Own.end() - 1;
}

}  // namespace

void TSOWindow::SizeTo(int Width, int Height) {
    // The size is limited here as resize would limit it, so that the remembered value is the one
    // that really comes back in the resize event. If the raw numbers were remembered, resizeEvent
    // could take the window's own size for one chosen by the user.
    const QSize wanted = QSize(Width, Height).expandedTo(minimumSize()).boundedTo(maximumSize());
    Remember(FOwnSizes, wanted);
    // A new request gets its own set of repeats in AskAgain. FSizing is a counter and not a flag,
    // so that nested calls keep it above zero until the outermost one is done; while it is set,
    // resizeEvent, AskAgain and FollowFrame treat changes as the window's own.
    FRepeats = 0;
    ++FSizing;
    resize(wanted);
    --FSizing;
}

void TSOWindow::PlaceAt(const QPoint& Corner) {
    Remember(FOwnPlaces, Corner);
    FRepeats = 0;
    ++FSizing;
    // setGeometry takes the corner of the window's own area without the frame, while move would
    // count the frame in. The remembered places must be of the same sort as geometry().topLeft(),
    // with which AskAgain compares them.
    setGeometry(QRect(Corner, size()));
    --FSizing;
}

void TSOWindow::AskAgain() {
    // Asked again a few times at most, should the window manager hold on to the old one.
    if (FSizing || !isVisible() || FRepeats >= 3) return;
    const bool oldSize = LateAnswer(FOwnSizes, size()), oldPlace = LateAnswer(FOwnPlaces, geometry().topLeft());
    if (!oldSize && !oldPlace) return;
    ++FRepeats;
    ++FSizing;
    // Replaces just the part that was reported late and keeps the other as it is now. If the size
    // is an old one but the place is not, the window stays where it is and asks again for its
    // latest size.
    setGeometry(QRect(oldPlace ? FOwnPlaces.back() : geometry().topLeft(), oldSize ? FOwnSizes.back() : size()));
    --FSizing;
}

void TSOWindow::KeepOnScreen(bool Centre) {
    const QRect avail = FreeArea(*this);
    if (avail.isEmpty()) return;
    // The frame used for this fit is kept, so that FollowFrame can tell whether the window manager
    // has changed it since.
    FFrame = FrameOf(*this);
    const int fw = FFrame.left() + FFrame.right(), fh = FFrame.top() + FFrame.bottom();
    // The smallest size the user may give it leaves room for the frame too.
    const QSize least(std::max(1, std::min(500, avail.width() - fw)), std::max(1, std::min(300, avail.height() - fh)));
    // The minimum goes first, because SizeTo never goes below it and an old, larger one would keep
    // the window from shrinking. A raised minimum can resize the window at once; FSizing marks
    // that as the window's own doing.
    if (minimumSize() != least) {
        ++FSizing;
        setMinimumSize(least);
        --FSizing;
    }
    // Size and frame together must fit the free area. With 1366 by 768 free and a frame of 1 pixel
    // left, right and bottom and 30 on top, a window of 1400 by 700 becomes 1364 by 700, which is
    // 1366 by 731 with its frame.
    const int w = std::min(width(), avail.width() - fw), h = std::min(height(), avail.height() - fh);
    if (w != width() || h != height()) SizeTo(w, h);
    const int fullW = width() + fw, fullH = height() + fh;
    const QPoint corner(FFrame.left(), FFrame.top());
    const QPoint was = geometry().topLeft() - corner;
    QPoint at = Centre ? avail.center() - QPoint(fullW / 2, fullH / 2) : was;
    // Pushes the framed window inside the free area. The upper limit is applied first and the left
    // or top edge last, so that edge wins if both cannot be met and the title bar stays reachable.
    // In the example above x can only be 0, and the window's own corner then lies at 1, to the
    // right of the frame.
    at.setX(std::max(avail.left(), std::min(at.x(), avail.left() + avail.width() - fullW)));
    at.setY(std::max(avail.top(), std::min(at.y(), avail.top() + avail.height() - fullH)));
    // Placed by the window's own corner, the frame's extent added: the frame's corner then
    // lies where it should even while the library knows the frame only in part.
    if (at != was) PlaceAt(at + corner);
}

void TSOWindow::FollowFrame() {
    // Runs the fit again when the frame differs from the one KeepOnScreen last worked with, which
    // also ends the chain: after the fit both are equal. The window is not centred again, just
    // moved or shrunk where it no longer fits.
    if (FSizing || !isVisible() || FrameOf(*this) == FFrame) return;
    KeepOnScreen(false);
}

bool TSOWindow::event(QEvent* E) {
    // The base class handles the event first, so for a resize resizeEvent has already decided
    // whether the size is the user's before AskAgain may ask for another one. Spontaneous events
    // come from the window system; those caused by the program's own calls need no second request.
    const bool done = QWidget::event(E);
    switch (E->type()) {
        // The window manager frames a shown window some time after it was placed: then its
        // title bar and borders count too.
        case QEvent::Move:
        case QEvent::Resize:
            if (E->spontaneous()) AskAgain();
            FollowFrame();
            break;
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::ScreenChangeInternal: FollowFrame(); break;
        default: break;
    }
    return done;
}

// Once FUserSized is set, SetLanguage no longer widens the window for its tabs or heightens it for
// its page. A late answer to an older request is still among the remembered sizes and so does not
// set it. The page control is given the same 5-pixel margin as in the constructor.
void TSOWindow::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    // A size the window did not ask for is the user's (or the window manager's on the
    // user's behalf): the window keeps it.
    if (!FSizing && isVisible() && std::find(FOwnSizes.begin(), FOwnSizes.end(), E->size()) == FOwnSizes.end())
        FUserSized = true;
    FPageControl->setGeometry(5, 5, width() - 10, height() - 10);
    // Made narrower than its tabs need, the tab bar scrolls rather than hide tabs.
    if (TabsWidth(*FPageControl) > width()) FPageControl->setUsesScrollButtons(true);
}

bool TSOWindow::eventFilter(QObject* Watched, QEvent* E) {
    // Pages send their events here because NewPage installs this filter. While SetLanguage lays
    // out a page, nothing is done: it stretches and mirrors at its end, and doing so in between
    // would move controls that are only partly placed. Outside a layout, the mirroring is undone,
    // the stretched widths are renewed and the mirroring is applied again.
    if (E->type() == QEvent::Resize && !FLayingOut)
        if (auto* page = qobject_cast<QWidget*>(Watched)) {
            // Stretching works on the placed (left-to-right) positions.
            MirrorChildPositions(page, false);
            ApplyStretch(page);
            MirrorChildPositions(page, page->layoutDirection() == Qt::RightToLeft);
        }
    return QWidget::eventFilter(Watched, E);
}

QWidget* TSOWindow::PageAt(int Index) const {
    // Each tab holds a scroll area around the actual page, so this unwraps it. For an index
    // without a tab the result is null, which CurrentPage passes on when there are no pages at
    // all.
    QWidget* w = FPageControl->widget(Index);
    auto* area = qobject_cast<QScrollArea*>(w);
    return area ? area->widget() : w;
}

QWidget* TSOWindow::CurrentPage() const { return PageAt(FPageControl->currentIndex()); }

// Searches the whole window and returns the first match, so object names must be unique across all
// pages. The prefix and item ID scheme keeps them so for option controls.
QWidget* TSOWindow::FindControl(const QString& Name) const { return findChild<QWidget*>(Name); }

QWidget* TSOWindow::NewPage(const QString& Name, int32_t Tag) {
    auto* page = new QWidget;
    page->setObjectName(Name);
    page->setProperty("Tag", Tag);
    // Each page scrolls where it is higher or wider than the window (SetPageMinimumWidth).
    auto* area = new QScrollArea;
    area->setObjectName(Name + QStringLiteral("_scroll"));
    area->setFrameShape(QFrame::NoFrame);
    // The page takes the width and height of the visible area and scrolls only where its minimum
    // size is larger. That is why the layout has to set a minimum width and height for the page;
    // without them its content would be cut off.
    area->setWidgetResizable(true);
    area->setWidget(page);
    // The tab has no text yet. SetLanguage finds the page by its tag and writes the caption, since
    // captions depend on the language.
    FPageControl->addTab(area, QString());
    page->installEventFilter(this);
    return page;
}

QWidget* TSOWindow::Add(QWidget* Control, QWidget* Page, const QString& Name, int32_t Tag) {
    Control->setParent(Page);
    Control->setObjectName(Name);
    Control->setProperty("Tag", Tag);
    // setParent hides a widget, so it is shown explicitly. Being hidden would also make
    // SetPageMinimumWidth pass over it.
    Control->setVisible(true);
    return Control;
}

namespace {

QLabel* MakeLabel(bool Bold) {
    auto* l = new QLabel;
    if (Bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

TPaddingButton* MakeButton() {
    auto* b = new TPaddingButton;
    b->SetPaddingHorizontal(12);
    b->SetPaddingVertical(4);
    b->AutoSize = true;
    return b;
}

QRadioButton* MakeRadio() {
    auto* r = new QRadioButton;
    // Qt would otherwise treat all radio buttons with the same parent as one exclusive set. A page
    // can hold several groups, and check boxes that merely look like radio buttons, so exclusivity
    // comes from the button groups alone.
    r->setAutoExclusive(false);
    return r;
}

void MakeArranger(const TSettingsObj& S, TControlArranger& A) {
    A.VerticalParagraphGap = S.ControlArrangementSpaceVertical;
    A.VerticalSpacing = S.ControlArrangementSpaceVerticalBetweenControls;
    A.SetStart(S.ControlArrangementStartPositionLeft, S.ControlArrangementStartPositionTop);
    A.ReturnToStart();
}

}  // namespace

void TSOWindow::Build() {
    // The pages are created in the order in which the tabs appear: custom tabs, encoding, system
    // integration, language, saving. One arranger serves them all and is sent back to its start
    // before each page, or a page would begin where the last one ended.
    FBuilding = true;
    TControlArranger a;
    MakeArranger(FSettings, a);
    for (int32_t t = 0; t < FSettings.GetCustomTabCount(); ++t) {
        a.ReturnToStart();
        BuildCustomPage(t, a);
    }
    if (FSettings.TabCodePage) {
        a.ReturnToStart();
        BuildCodePage(a);
    }
    if (FSettings.TabContextMenu || FSettings.TabFileAssociations || FSettings.TabProgramShortCut ||
        FSettings.TabAutoStart || FSettings.TabAlwaysOnTop) {
        a.ReturnToStart();
        BuildSystemIntegrationPage(a);
    }
    if (FSettings.TabLanguage) {
        a.ReturnToStart();
        BuildLanguagePage(a);
    }
    if (FSettings.TabSaveSettings) {
        a.ReturnToStart();
        BuildSavePage(a);
    }
    FBuilding = false;
}

// Creates one control per item of this tab; the item ID is the slot number and appears in both
// name and tag. The order of the slots is the order on the page. A radio group creates no control
// of its own, its items do.
void TSOWindow::BuildCustomPage(int32_t TabIndex, TControlArranger& A) {
    QWidget* page = NewPage(QStringLiteral("tab%1").arg(TabIndex), TabIndex);
    for (int32_t id = 0; id < FSettings.SlotCount(); ++id) {
        TSettingsItem& it = *FSettings.Item(id);
        if (!it.InUse || it.Tab != TabIndex) continue;
        const QString sid = QString::number(id);
        QWidget* control = nullptr;
        QLabel* caption = nullptr;
        auto captionLabel = [&] {
            // The caption shares the item's ID with its control, under the prefix "la". Headers
            // and plain labels use the same prefix, which causes no clash because an ID belongs to
            // a single kind.
            caption = MakeLabel(false);
            Add(caption, page, "la" + sid, id);
            it.CaptionLabel = caption;
        };
        switch (it.Kind) {
            case ctHeader:
            case ctLabel:
                control = Add(MakeLabel(it.Kind == ctHeader), page, "la" + sid, id);
                break;
            case ctHint:
            case ctHintParagraph: {
                auto* p = new TSOPanel;
                PanelSetup(p, FSettings.ColorLinks, true);
                p->resize(650, 20);
                control = Add(p, page, "hp" + sid, id);
                break;
            }
            case ctCheckBox:
            case ctCharSetCheckBox: {
                auto* c = new QCheckBox;
                // Here and in the cases below the first value is set before the change handler is
                // connected, so building a page reports no changes. A character set box gets no
                // state here, because its state follows from the text of its target and is worked
                // out during layout.
                if (it.Kind == ctCheckBox) c->setChecked(it.ValueInt == 1);
                control = Add(c, page, "cb" + sid, id);
                if (it.Kind == ctCheckBox)
                    connect(c, &QCheckBox::toggled, this, [this, c] { CustomControlChange(c); });
                else
                    connect(c, &QCheckBox::toggled, this, [this, c] { CharSetCheckBoxClick(c); });
                break;
            }
            case ctCheckBoxRadio: {
                auto* r = MakeRadio();
                r->setChecked(it.ValueInt == 1);
                control = Add(r, page, "rb" + sid, id);
                connect(r, &QRadioButton::toggled, this, [this, r] { CustomControlChange(r); });
                break;
            }
            case ctRadioItem: {
                auto* r = MakeRadio();
                const TSettingsItem* g = FSettings.Item(it.GroupID);
                // The group holds the value and its items just compare with it. If the group's
                // ValueInt is 1 and the options are 0, 1 and 2, the second button is checked; with
                // no match none is.
                r->setChecked(g && g->ValueInt == it.OptionValue);
                control = Add(r, page, "rb" + sid, id);
                // The reference points into the map, so the first item of a group creates the
                // button group and later items find it there. SetControlFromItem looks it up under
                // the same group ID.
                QButtonGroup*& grp = FRadioGroups[it.GroupID];
                if (!grp) {
                    grp = new QButtonGroup(this);
                    grp->setExclusive(true);
                }
                grp->addButton(r);
                connect(r, &QRadioButton::toggled, this, [this, r] { CustomControlChange(r); });
                break;
            }
            case ctEditTextTop:
            case ctEditTextRight:
                captionLabel();
                [[fallthrough]];
            case ctEdit: {
                auto* e = new QLineEdit(Q(it.ValueText));
                e->resize(100, e->sizeHint().height());
                Add(e, page, "ed" + sid, id);
                connect(e, &QLineEdit::textChanged, this, [this, e] { CustomControlChange(e); });
                break;
            }
            case ctComboBoxTextTop:
            case ctComboBoxTextRight:
                captionLabel();
                [[fallthrough]];
            case ctComboBox: {
                auto* c = new QComboBox;
                c->setEditable(true);
                c->setMaxVisibleItems(12);
                for (const auto& li : it.ListItems) c->addItem(Q(li));
                c->setEditText(Q(it.ValueText));
                c->resize(100, c->sizeHint().height());
                control = Add(c, page, "co" + sid, id);
                connect(c, &QComboBox::editTextChanged, this, [this, c] { CustomControlChange(c); });
                break;
            }
            case ctMemoButton:
            case ctButton:
            case ctResetButton:
            case ctColumnsButton: {
                auto* b = MakeButton();
                control = Add(b, page, "bt" + sid, id);
                if (it.Kind == ctMemoButton) connect(b, &QPushButton::clicked, this, [this, b] { MemoButtonClick(b); });
                else if (it.Kind == ctButton)
                    connect(b, &QPushButton::clicked, this, [this, b] { CustomButtonClick(b); });
                else if (it.Kind == ctResetButton)
                    connect(b, &QPushButton::clicked, this, [this, b] { ResetButtonClick(b); });
                else
                    connect(b, &QPushButton::clicked, this, [this, b] { ColumnsButtonClick(b); });
                break;
            }
            case ctColorEditTextTop:
            case ctColorEditTextRight: {
                captionLabel();
                auto* c = new TColorEdit;
                c->SetColorAsHexColor(it.ValueText);
                c->resize(100, c->sizeHint().height());
                control = Add(c, page, "ce" + sid, id);
                c->OnChange = [this](QObject* s) { CustomControlChange(s); };
                break;
            }
            case ctFontNameEditTextTop:
            case ctFontNameEditTextRight: {
                captionLabel();
                auto* f = new TFontNameEditSpr;
                f->SetFontName(it.ValueText);
                f->resize(100, f->sizeHint().height());
                control = Add(f, page, "fe" + sid, id);
                f->OnChange = [this](QObject* s) { CustomControlChange(s); };
                break;
            }
            case ctCodePageComboBoxTextTop:
            case ctCodePageComboBoxTextRight: {
                captionLabel();
                auto* c = new TCodePageComboBox;
                c->SetCodePage(EncodingFromName(it.ValueText));
                c->resize(100, c->sizeHint().height());
                control = Add(c, page, "cp" + sid, id);
                c->OnChange = [this](QObject* s) { CustomControlChange(s); };
                break;
            }
            case ctFontStyleComboBoxTextRight:
            case ctFontStyleComboBoxTextTop: {
                captionLabel();
                auto* c = new TFontStyleComboBoxSpr;
                c->SetFontStyleTypeAsInt(it.ValueInt);
                c->resize(100, c->sizeHint().height());
                control = Add(c, page, "fs" + sid, id);
                c->OnChange = [this](QObject* s) { CustomControlChange(s); };
                break;
            }
            case ctAlignmentComboBoxTextTop:
            case ctAlignmentComboBoxTextRight: {
                captionLabel();
                auto* c = new TAlignmentComboBox;
                // Numbers other than 0, 1 and 2 show left.
                c->SetAlignment(it.ValueInt == 1 ? taRightJustify : (it.ValueInt == 2 ? taCenter : taLeftJustify));
                c->resize(100, c->sizeHint().height());
                control = Add(c, page, "ac" + sid, id);
                c->OnChange = [this](QObject* s) { CustomControlChange(s); };
                break;
            }
            case ctAlignmentVerticalComboBoxTextTop:
            case ctAlignmentVerticalComboBoxTextRight: {
                captionLabel();
                auto* c = new TAlignmentVerticalComboBox;
                // Here 1 is centre and 2 is bottom, while for the horizontal alignment above 1 is
                // right and 2 is centre. Other numbers show top.
                c->SetAlignment(it.ValueInt == 1 ? tavCenter : (it.ValueInt == 2 ? tavBottom : tavTop));
                c->resize(100, c->sizeHint().height());
                control = Add(c, page, "av" + sid, id);
                c->OnChange = [this](QObject* s) { CustomControlChange(s); };
                break;
            }
            default: break;
        }
        if (control) it.Control = control;
        // Initial placement, replaced by the first layout.
        for (QWidget* w : {static_cast<QWidget*>(caption), control})
            if (w) A.AddBelow(w);
    }
}

void TSOWindow::BuildCodePage(TControlArranger& A) {
    QWidget* page = NewPage(QStringLiteral("tab_codepage"), PageCodePage);
    A.AddBelow(Add(MakeLabel(true), page, "la_storageformat", -1));
    auto* grp = new QButtonGroup(this);
    // Stored under a negative key, as the item IDs used for the groups of custom pages are not
    // negative.
    FRadioGroups[-PageCodePage] = grp;
    TIntArray ids;
    EncodingIDList(ids);
    for (int32_t id : ids) {
        // These two IDs get no button. LayoutCodePage goes through the full list again and passes
        // over IDs for which it finds none, so the exclusion needs to stand only here. The ID is
        // also the button's tag, from which CodePageClick takes the new code page.
        if (id == 65002 || id == 64999) continue;
        auto* r = MakeRadio();
        r->setChecked(id == FSettings.CodePage);
        Add(r, page, "rb_codepage_" + QString::number(id), id);
        grp->addButton(r);
        connect(r, &QRadioButton::toggled, this, [this, r] { CodePageClick(r); });
        A.AddBelow(r);
    }
    auto* bom = new QCheckBox;
    bom->setChecked(FSettings.CodePageWriteBOM);
    Add(bom, page, "cb_writebom", -1);
    connect(bom, &QCheckBox::toggled, this, [this, bom] { CodePageClick(bom); });
    A.AddBelow(bom);
    A.AddGap();
    auto* hp = new TSOPanel;
    PanelSetup(hp, FSettings.ColorLinks, true);
    hp->resize(650, 20);
    A.AddBelow(Add(hp, page, "hp_codepage", -1));
}

void TSOWindow::BuildSystemIntegrationPage(TControlArranger& A) {
    QWidget* page = NewPage(QStringLiteral("tab_systemintegration"), PageSystemIntegration);
    // Name links the parts: heading, description and button are named after it, and
    // LayoutSystemIntegrationPage has a table with the same names to find them again. A new
    // section needs a row in both tables.
    struct Section {
        bool On;
        const char* Name;
        void (TSOWindow::*Handler)(QObject*);
    } sections[] = {
        {FSettings.TabContextMenu, "contextmenu", &TSOWindow::ContextMenuClick},
        {FSettings.TabFileAssociations, "fileassociations", &TSOWindow::FileAssociationsClick},
        {FSettings.TabProgramShortCut, "programshortcut", &TSOWindow::ProgramShortcutClick},
        {FSettings.TabAutoStart, "autostart", &TSOWindow::AutostartClick},
    };
    for (const Section& s : sections) {
        if (!s.On) continue;
        const QString n = QString::fromLatin1(s.Name);
        A.AddBelow(Add(MakeLabel(true), page, "la_" + n, -1));
        auto* desc = MakeLabel(false);
        desc->setWordWrap(true);
        desc->resize(650, desc->height());
        A.AddBelow(Add(desc, page, "la_" + n + "_desc", -1));
        auto* b = MakeButton();
        Add(b, page, "bt_" + n, -1);
        // The member pointer is copied because the click comes long after this function has ended.
        // A reference to the table row would point to an array that no longer exists by then.
        auto handler = s.Handler;
        connect(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
        A.AddBelow(b);
        A.AddGap();
    }
    if (FSettings.TabAlwaysOnTop) {
        A.AddBelow(Add(MakeLabel(true), page, "la_options", -1));
        auto* c = new QCheckBox;
        c->setChecked(FSettings.AlwaysOnTop());
        Add(c, page, "cb_alwaysontop", -1);
        connect(c, &QCheckBox::toggled, this, [this, c] { AlwaysOnTopClick(c); });
        A.AddBelow(c);
        A.AddGap();
    }
    auto* hp = new TSOPanel;
    PanelSetup(hp, FSettings.ColorLinks, true);
    hp->resize(650, 20);
    A.AddBelow(Add(hp, page, "hp_systemintegration", -1));
}

void TSOWindow::BuildLanguagePage(TControlArranger& A) {
    QWidget* page = NewPage(QStringLiteral("tab_lang"), PageLanguage);
    A.AddBelow(Add(MakeLabel(true), page, "la_languagesettings", -1));
    auto* grp = new QButtonGroup(this);
    FRadioGroups[-PageLanguage] = grp;
    for (int32_t l = 0; l < LanguageCount; ++l) {
        // Languages lists positions in the language enumeration, while the button's tag and name
        // use the language ID made from it. The two must not be mixed up. The buttons follow the
        // order of the enumeration, not that of the list.
        if (std::find(FSettings.Languages.begin(), FSettings.Languages.end(), l) == FSettings.Languages.end()) continue;
        const int32_t id = LanguageToID(TLanguages(l));
        auto* r = MakeRadio();
        r->setChecked(id == FSettings.Language);
        Add(r, page, "rb_language_" + QString::number(id), id);
        grp->addButton(r);
        connect(r, &QRadioButton::toggled, this, [this, r] { LanguageRadioClick(r); });
        A.AddBelow(r);
    }
    auto* b = MakeButton();
    Add(b, page, "bt_savelanguage", -1);
    connect(b, &QPushButton::clicked, this, [this, b] { SaveLanguageClick(b); });
    A.AddBelow(b);
    A.AddGap();
    A.AddBelow(Add(MakeLabel(true), page, "la_languagemissing_head", -1));
    A.AddBelow(Add(MakeLabel(false), page, "la_languagemissing_text", -1));
    auto* hp = new TSOPanel;
    PanelSetup(hp, FSettings.ColorLinks, true);
    hp->resize(650, 20);
    A.AddBelow(Add(hp, page, "hp_languagemissing", -1));
}

void TSOWindow::BuildSavePage(TControlArranger& A) {
    QWidget* page = NewPage(QStringLiteral("tab_save"), PageSave);
    // The tenth character of the name decides the look: "la_save_10" ends in 0 and becomes a bold
    // heading, "la_save_11" and "la_save_12" become plain text. The same holds for the second
    // block below.
    for (const char* n : {"la_save_10", "la_save_11", "la_save_12"})
        A.AddBelow(Add(MakeLabel(n[9] == '0'), page, n, -1));
    auto button = [&](const char* Name, void (TSOWindow::*Handler)(QObject*)) {
        auto* b = MakeButton();
        Add(b, page, Name, -1);
        connect(b, &QPushButton::clicked, this, [this, b, Handler] { (this->*Handler)(b); });
        return b;
    };
    auto check = [&](const char* Name, bool Checked, void (TSOWindow::*Handler)(QObject*)) {
        auto* c = new QCheckBox;
        c->setChecked(Checked);
        Add(c, page, Name, -1);
        connect(c, &QCheckBox::toggled, this, [this, c, Handler] { (this->*Handler)(c); });
        return c;
    };
    A.AddRow(button("bt_save_save_start", &TSOWindow::SaveButtonClick),
             button("bt_save_load_start", &TSOWindow::LoadButtonClick),
             check("cb_save_auto", FSettings.AutoSaveOnExit(), &TSOWindow::AutoSaveClick));
    A.AddGap();
    for (const char* n : {"la_save_20", "la_save_21", "la_save_22"})
        A.AddBelow(Add(MakeLabel(n[9] == '0'), page, n, -1));
    A.AddRow(button("bt_save_save_profile", &TSOWindow::SaveButtonClick),
             button("bt_save_load_profile", &TSOWindow::LoadButtonClick),
             button("bt_save_save_file", &TSOWindow::SaveButtonClick),
             button("bt_save_load_file", &TSOWindow::LoadButtonClick));
    A.AddGap();
    A.AddBelow(Add(MakeLabel(true), page, "la_save_30", -1));
    auto* grp = new QButtonGroup(this);
    FRadioGroups[-PageSave] = grp;
    auto* appdir = MakeRadio();
    auto* system = MakeRadio();
    Add(appdir, page, "rb_save_appdir", -1);
    Add(system, page, "rb_save_system", -1);
    // An installed program does not store its settings in its own folder, so the choice is turned
    // off, disabled and left without a handler. Otherwise the button follows the stored choice.
    // The second button takes the opposite state, so exactly one of the two is checked at the
    // start.
    if (FSettings.IsInstalledInSystem) {
        FSettings.SetSaveToAppDir(false);
        appdir->setChecked(false);
        appdir->setEnabled(false);
    } else {
        appdir->setChecked(FSettings.SaveToAppDir());
        connect(appdir, &QRadioButton::toggled, this, [this, appdir] { SaveLocationClick(appdir); });
    }
    system->setChecked(!FSettings.SaveToAppDir());
    connect(system, &QRadioButton::toggled, this, [this, system] { SaveLocationClick(system); });
    grp->addButton(appdir);
    grp->addButton(system);
    A.AddBelow(appdir);
    A.AddBelow(system);
    A.AddBelow(check("cb_save_windowsize", FSettings.SaveWindowSize(), &TSOWindow::SaveWindowSizeClick));
    for (int32_t id = 0; id < FSettings.SlotCount(); ++id) {
        TSettingsItem& it = *FSettings.Item(id);
        // Items registered for the save page appear here if they are check boxes. They are named
        // like those on custom pages, so SetControlFromItem and CustomControlChange treat both
        // alike.
        if (!it.InUse || it.Tab != PageSave || it.Kind != ctCheckBox) continue;
        auto* c = new QCheckBox;
        c->setChecked(it.ValueInt == 1);
        Add(c, page, "cb" + QString::number(id), id);
        it.Control = c;
        connect(c, &QCheckBox::toggled, this, [this, c] { CustomControlChange(c); });
        A.AddBelow(c);
    }
    A.AddGap();
    A.AddBelow(Add(MakeLabel(true), page, "la_save_40", -1));
    A.AddBelow(Add(MakeLabel(false), page, "la_save_41", -1));
    A.AddBelow(button("bt_save_delete", &TSOWindow::DeleteSettingsClick));
    A.AddGap();
    auto* hp = new TSOPanel;
    PanelSetup(hp, FSettings.ColorLinks, true);
    hp->resize(650, 20);
    A.AddBelow(Add(hp, page, "hp_save", -1));
}

// ------------------------------------------------------------------------------------------
// Opening

void TSOWindow::SelectPage(int32_t Tab) {
    QString name;
    switch (Tab) {
        case PageCodePage: name = QStringLiteral("tab_codepage"); break;
        case PageLanguage: name = QStringLiteral("tab_lang"); break;
        case PageSave: name = QStringLiteral("tab_save"); break;
        case PageSystemIntegration: name = QStringLiteral("tab_systemintegration"); break;
        default: name = QStringLiteral("tab%1").arg(Tab);
    }
    for (int i = 0; i < FPageControl->count(); ++i)
        if (PageAt(i)->objectName() == name) {
            // The flag keeps the page change from starting a layout, because BuildSettingsWindow
            // calls SetLanguage straight afterwards and that lays out the new page. If no page has
            // the wanted name, the loop ends and the current page stays.
            FBuilding = true;
            FPageControl->setCurrentIndex(i);
            FBuilding = false;
            return;
        }
}

// The settings object knows the window only through its small interface. The cast gives null both
// when no window is open and when an object of another type is registered.
TSOWindow* SettingsWindowOf(const TSettingsObj& Settings) { return dynamic_cast<TSOWindow*>(Settings.Window); }

void BuildSettingsWindow(TSettingsObj& Settings, int32_t Tab) {
    TSOWindow* w = SettingsWindowOf(Settings);
    const bool opened = !w;
    if (!w) w = new TSOWindow(Settings);
    // Shown before the layout, since the frame and the real page width are known only for a shown
    // window. The page is selected before SetLanguage, which lays out the current page alone. Only
    // a newly opened window is centred; one that was already open stays where the user has it.
    w->show();
    w->raise();
    w->activateWindow();
    w->SelectPage(Tab);
    w->SetLanguage(Settings.Language);
    // A new window has its size now: in the middle of its screen.
    if (opened) w->KeepOnScreen(true);
}

// ------------------------------------------------------------------------------------------
// Texts and layout

void TSOWindow::Stretch(QWidget* Control, TControlArranger& A, int32_t Left) {
    QWidget* page = Control->parentWidget();
    if (!page) return;
    // Left is counted from the arranger's start, with 0 meaning its current position; the right
    // margin equals the arranger's current left. On a page 600 wide with both at 12, a Left of 20
    // gives x 32 and a width of 600 - 32 - 12 = 556.
    const int left = Left != 0 ? A.StartLeft + Left : A.CurrentLeft;
    const int right = A.CurrentLeft;
    Control->setGeometry(left, Control->y(), std::max(20, page->width() - left - right), Control->height());
    // The margin is stored on the control, and its presence marks the control as stretched.
    // ApplyStretch uses it to renew the width when the page changes, and SetPageMinimumWidth to
    // reckon with the smallest width.
    Control->setProperty("StretchRight", right);
}

void TSOWindow::ApplyStretch(QWidget* Page) {
    // Covers the page's direct children and passes over those that Stretch never marked. Positions
    // are not changed here, just widths and, for text panels, the height that follows from the new
    // width. It reads x from the left, so mirrored positions have to be undone before the call.
    for (QWidget* w : Page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant r = w->property("StretchRight");
        if (!r.isValid()) continue;
        w->resize(std::max(20, Page->width() - w->x() - r.toInt()), w->height());
        if (auto* p = dynamic_cast<TSOPanel*>(w)) PanelFit(p);
    }
}

namespace {

// A caption on two lines: broken at the blank nearest its middle, or, with no blank (as in
// Chinese or Japanese), between its middle characters; a caption of one short word stays.
QString TwoLineCaption(const QString& C) {
    // "Save settings now" has 17 characters, so the middle is 8; the blanks are at 4 and 13, and 4
    // is nearer, which gives "Save" above "settings now". At equal distance the first blank wins.
    // Without a blank, five wide characters break after the second, while a single word in Latin
    // letters or a caption below three characters stays on one line.
    const int mid = int(C.size()) / 2;
    int best = -1;
    for (int i = 0; i < C.size(); ++i)
        if (C[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - mid) < std::abs(best - mid))) best = i;
    if (best >= 0) return C.left(best) + QLatin1Char('\n') + C.mid(best + 1);
    bool wide = false;
    for (QChar ch : C)
        if (ch.unicode() >= 0x2E80) wide = true;
    if (!wide || C.size() < 3) return C;
    return C.left(mid) + QLatin1Char('\n') + C.mid(mid);
}

// Every tab caption readable whole: where the tab bar's natural width exceeds the free area
// of the screen, the captions go on two lines. Returns the width the window needs to show
// all tabs, never beyond that free area (the window grows to it unless the user sized it;
// where it stays narrower, the tab bar scrolls). No caption is ever shortened; the tool
// tips show each whole on one line.
int FitTabCaptions(const QWidget& Window, QTabWidget& Pages) {
    Pages.setUsesScrollButtons(false);
    const QMargins m = FrameOf(Window);
    const int frame = m.left() + m.right();
    const int avail = FreeArea(Window).isEmpty() ? QWIDGETSIZE_MAX : FreeArea(Window).width() - frame;
    if (TabsWidth(Pages) > avail)
        for (int i = 0; i < Pages.count(); ++i)
            Pages.setTabText(i, TwoLineCaption(Pages.tabToolTip(i)));
    // With 1364 pixels available and a window 720 wide, tabs that need 900 give 900, and tabs that
    // need 1500 even on two lines give 1364. The captions are broken from the tool tips, so the
    // caller has to set those to the full captions first.
    return std::min(TabsWidth(Pages), std::max(avail, Window.width()));
}

}  // namespace

void TSOWindow::SetLanguage(int32_t Language) {
    // Page changes come through here with the language unchanged, and then the loaded texts are
    // kept. The empty table is tested as well, because a first call can name the current language
    // before any texts are loaded.
    if (Language != FSettings.Language || SprResStrings.empty()) LoadLanguageStrings(Language);
    FSettings.Language = Language;
    const QSize sizeBefore = size();
    // Painting is held back until the last line of this method, so the steps in between are not
    // seen. An early return added in between would leave the window without updates.
    setUpdatesEnabled(false);
    // The language's font and direction come before the captions are measured; the program
    // object gives them to its own windows when the change reaches it.
    ApplyInterfaceFont(LanguageLocale(Language));
    ApplyLanguageBiDiMode(this, Language);
    // The tabs are captioned for all pages, but only the current page is laid out. The others wait
    // until they are shown, when PageChange comes here again.
    QWidget* active = CurrentPage();
    const int32_t activeTag = active ? TagOf(active) : -1;
    setWindowTitle(Q(UI(12)));
    for (int i = 0; i < FPageControl->count(); ++i) {
        QWidget* page = PageAt(i);
        const int32_t tag = TagOf(page);
        std::string caption;
        switch (tag) {
            case PageCodePage: caption = UI(595); break;
            case PageSystemIntegration: caption = UI(775); break;
            case PageLanguage: caption = UI(13); break;
            case PageSave: caption = UI(209); break;
            default:
                if (tag >= 0 && tag < FSettings.GetCustomTabCount())
                    caption = UI(FSettings.Tabs()[size_t(tag)].WindowCaption);
        }
        FPageControl->setTabText(i, Q(caption));
        FPageControl->setTabToolTip(i, Q(caption));  // the whole caption where the tab shortens it
    }
    const int tabsWidth = FitTabCaptions(*this, *FPageControl);
    // The window is widened for its tabs only while the user has not chosen a size. Afterwards the
    // scroll buttons are switched on if the tabs still do not fit, because FitTabCaptions has
    // switched them off to measure.
    if (!FUserSized && tabsWidth > width()) SizeTo(tabsWidth, height());
    FPageControl->setUsesScrollButtons(TabsWidth(*FPageControl) > width());
    const bool laidOut = active && activeTag >= 0;
    FLayingOut = true;
    // The page is laid out at its width; where its new size (or the window's) brings or
    // takes a scroll bar and so changes that width, it is laid out once more at the new one.
    for (int pass = 0; laidOut && pass < 2; ++pass) {
        // The arranger works from left to right, so mirroring left over from the last layout is
        // undone first. It is applied again after the final pass, once the widths are settled.
        MirrorChildPositions(active, false);
        const int widthUsed = active->width();
        TControlArranger a;
        MakeArranger(FSettings, a);
        switch (activeTag) {
            case PageCodePage: LayoutCodePage(a); break;
            case PageSystemIntegration: LayoutSystemIntegrationPage(a); break;
            case PageLanguage: LayoutLanguagePage(a); break;
            case PageSave: LayoutSavePage(a); break;
            default:
                if (activeTag < FSettings.GetCustomTabCount()) LayoutCustomPage(activeTag, a);
        }
        SetPageMinimumWidth(active, a);
        // Grow the window when the page needs it, never beyond the screen's free area (the
        // page scrolls then); never shrink it here, nor resize a window the user sized.
        const int next = a.NextTop();
        // This minimum makes the page scroll when the window stays lower than its content. With a
        // next top of 500, a gap of 12 and a window height of 480, the test below finds 545 above
        // 480 and asks for 557, or less if the free area without the frame is smaller.
        active->setMinimumHeight(next + a.VerticalParagraphGap);
        if (next + 45 > height() && !FUserSized) {
            int h = next + a.VerticalParagraphGap + 45;
            if (const QRect avail = FreeArea(*this); !avail.isEmpty()) {
                const QMargins frame = FrameOf(*this);
                h = std::min(h, avail.height() - frame.top() - frame.bottom());
            }
            if (h > height()) SizeTo(width(), h);
        }
        // The scroll area sizes the page and its scroll bars anew.
        if (QWidget* area = active->parentWidget() ? active->parentWidget()->parentWidget() : nullptr) {
            // Sent directly rather than posted, so the scroll area adjusts before the next line
            // compares the page width. The page's parent is the viewport and the viewport's parent
            // is the scroll area, hence the two steps up. If the width is unchanged, the second
            // pass is not needed.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
        }
        if (active->width() == widthUsed) break;
    }
    if (laidOut) {
        ApplyStretch(active);
        MirrorChildPositions(active, active->layoutDirection() == Qt::RightToLeft);
    }
    FLayingOut = false;
    // A window that grew stays on its screen (one the user moved elsewhere is left there).
    if (size() != sizeBefore) KeepOnScreen(false);
    setUpdatesEnabled(true);
}

void TSOWindow::SetPageMinimumWidth(QWidget* Page, const TControlArranger& A) {
    // Finds the furthest right edge any shown child needs and adds the start margin. A stretched
    // control at x 32 with a right margin of 12 counts as 32 + 32 = 64 whatever its present width,
    // and a wrapping label 650 wide counts as 200. If present widths were used, a page once wide
    // could never become narrower. Positions must be unmirrored at this point.
    int right = 0;
    for (QWidget* c : Page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // isHidden is true only for a control that was itself hidden, while isVisible would also
        // be false for each control of a window not yet shown.
        if (c->isWindow() || c->isHidden()) continue;
        int w = c->width();
        // Stretched controls take the page's width, down to 20; wrapping labels down to 200.
        if (const QVariant r = c->property("StretchRight"); r.isValid()) w = 20 + r.toInt();
        else if (auto* l = qobject_cast<QLabel*>(c); l && l->wordWrap()) w = std::min(w, 200);
        right = std::max(right, c->x() + w);
    }
    Page->setMinimumWidth(right + A.StartLeft);
}

namespace {

// Gives null both for a missing name and for a control of another type, and callers skip the
// control then. Optional controls therefore need no separate test of the options that created
// them.
template <class T>
T* Find(const TSOWindow* W, const QString& Name) {
    return qobject_cast<T*>(W->FindControl(Name));
}

}  // namespace

void TSOWindow::LayoutCodePage(TControlArranger& A) {
    if (auto* l = Find<QLabel>(this, "la_storageformat")) {
        SetCaption(l, UI(240));
        A.AddBelow(l);
    }
    TIntArray ids;
    EncodingIDList(ids);
    // The order of the calls here sets the order on the page, so it has to follow BuildCodePage.
    // IDs that got no button there are simply not found.
    for (int32_t id : ids)
        if (auto* r = Find<QRadioButton>(this, "rb_codepage_" + QString::number(id))) {
            SetCaption(r, LocalizedEncodingName(id, true));
            A.AddBelow(r);
        }
    if (auto* c = Find<QCheckBox>(this, "cb_writebom")) {
        SetCaption(c, UI(330));
        A.AddBelow(c);
    }
    A.AddGap();
    if (auto* hp = dynamic_cast<TSOPanel*>(FindControl("hp_codepage"))) {
        PanelText(hp,
                  PhraseAndLink(FSettings.Language, UI(853),
                                HelpLink(FSettings, "unicode-fileformats", "unicode-dateiformate",
                                         "unicode-formatos-de-archivo", "unicode-formats-de-fichier")),
                  FSettings.ProgURLRef, "lexavo");
        // The three steps depend on each other: placing sets the position, stretching derives the
        // width from it, and fitting derives the height from the width. The other help panels
        // follow the same order.
        A.AddBelow(hp);
        Stretch(hp, A, 0);
        PanelFit(hp);
    }
}

namespace {

// Caption, then below.
void Below(TSOWindow* W, TControlArranger& A, const QString& Name, const std::string& Text) {
    QWidget* c = W->FindControl(Name);
    if (!c) return;
    // Only labels and buttons can take a caption here; other controls are left unplaced. A push
    // button is sized after its caption is set, since its size depends on that text, and placed
    // after that.
    if (!qobject_cast<QLabel*>(c) && !qobject_cast<QAbstractButton*>(c)) return;
    SetCaption(c, Text);
    if (qobject_cast<TPaddingButton*>(c)) A.SizeButton(c);
    A.AddBelow(c);
}

}  // namespace

void TSOWindow::LayoutSystemIntegrationPage(TControlArranger& A) {
    // The names have to match those in BuildSystemIntegrationPage, because the controls are looked
    // up by them. Head and Desc are entries of the text table and are read anew on each layout, so
    // a changed language shows.
    struct Section {
        bool On;
        const char* Name;
        int32_t Head, Desc;
    } sections[] = {
        {FSettings.TabContextMenu, "contextmenu", 792, 793},
        {FSettings.TabFileAssociations, "fileassociations", 778, 780},
        {FSettings.TabProgramShortCut, "programshortcut", 797, 798},
        {FSettings.TabAutoStart, "autostart", 799, 805},
    };
    for (const Section& s : sections) {
        if (!s.On) continue;
        const QString n = QString::fromLatin1(s.Name);
        Below(this, A, "la_" + n, UI(s.Head));
        if (auto* d = Find<QLabel>(this, "la_" + n + "_desc")) {
            d->setText(Q(UI(s.Desc)));
            d->setWordWrap(true);
            // As wide as the page and as high as its lines at that width.
            const int w = std::max(200, d->parentWidget()->width() - 2 * A.StartLeft);
            d->resize(w, d->heightForWidth(w));
            A.AddBelow(d);
        }
        Below(this, A, "bt_" + n, UI(30) + "...");
        A.AddGap();
    }
    if (FSettings.TabAlwaysOnTop) {
        Below(this, A, "la_options", UI(27));
        Below(this, A, "cb_alwaysontop", UI(773));
        A.AddGap();
    }
    if (auto* hp = dynamic_cast<TSOPanel*>(FindControl("hp_systemintegration"))) {
        PanelText(hp,
                  PhraseAndLink(FSettings.Language, UI(854),
                                HelpLink(FSettings, "systemintegration", "systemintegration",
                                         "integracion-del-sistema", "integration-systeme")),
                  FSettings.ProgURLRef, "lexavo");
        A.AddBelow(hp);
        Stretch(hp, A, 0);
        PanelFit(hp);
    }
}

void TSOWindow::LayoutLanguagePage(TControlArranger& A) {
    Below(this, A, "la_languagesettings", UI(820));
    std::vector<QRadioButton*> radios;
    for (int32_t l = 0; l < LanguageCount; ++l) {
        if (std::find(FSettings.Languages.begin(), FSettings.Languages.end(), l) == FSettings.Languages.end()) continue;
        if (auto* r = Find<QRadioButton>(this, "rb_language_" + QString::number(LanguageToID(TLanguages(l))))) {
            SetCaption(r, LanguageNativeName(TLanguages(l)));
            // Each language's name in a font of its own language, whatever the interface's.
            QFont own;
            const QStringList families = LanguageFontFamilies(LanguageLocale(LanguageToID(TLanguages(l))));
            if (!families.isEmpty()) own.setFamilies(families);
            r->setFont(own);
            radios.push_back(r);
        }
    }
    const int n = int(radios.size());
    // Up to 4 languages stand in one column, 5 to 14 in two, and from 15 on in three. The length
    // of a column is rounded up: 16 languages in three columns give (16 + 2) / 3 = 6 per column,
    // so the columns hold 6, 6 and 4.
    const int columns = n < 5 ? 1 : (n < 15 ? 2 : 3);
    QScreen* scr = QGuiApplication::primaryScreen();
    // The column offsets grow in whole steps with the screen resolution. 96 dots per inch give 1
    // and offsets of 200 and 400, 192 give 2 and offsets of 400 and 800. The lower limit of 1
    // keeps the columns apart on a coarse screen.
    const int s = std::max(1, int(std::nearbyint((scr ? scr->logicalDotsPerInch() : 96.0) / 96.0)));
    const int perColumn = (n + columns - 1) / std::max(1, columns);
    int columnTop = 0, savedTop = 0;
    bool saved = false;
    for (int i = 0; i < n; ++i) {
        A.AddBelow(radios[size_t(i)]);
        // Lies one button height and one gap above the first button. The next button placed below
        // this position then starts on the same line as the first, at the top of a new column.
        if (i == 0) columnTop = radios[0]->y() - radios[0]->height() - A.VerticalSpacing;
        if (columns > 1 && (i + 1 == perColumn || (columns == 3 && i + 1 == 2 * perColumn)) && i + 1 < n) {
            // Taken once, at the end of the first column. Because the column length is rounded up,
            // no later column is longer, so what follows the list can start below this point
            // without covering a button.
            if (!saved) {
                savedTop = A.CurrentTop;
                saved = true;
            }
            A.CurrentTop = columnTop;
            A.CurrentLeft = (i + 1 == perColumn ? 200 : 400) * s;
        }
    }
    // Goes back to the left edge and to the end of the first column before the save button is
    // placed. LastHeight is set to the height of a language button, since the arranger may have
    // stopped in a shorter column.
    A.ReturnToStartLeft();
    if (saved) A.CurrentTop = savedTop;
    if (n > 0) A.LastHeight = radios[0]->height();
    Below(this, A, "bt_savelanguage", UI(827));
    A.AddGap();
    Below(this, A, "la_languagemissing_head", UI(821));
    Below(this, A, "la_languagemissing_text", UI(822));
    if (auto* hp = dynamic_cast<TSOPanel*>(FindControl("hp_languagemissing"))) {
        PanelText(hp, HelpLink(FSettings, "translation", "translation", "translation", "translation"),
                  FSettings.ProgURLRef, "lexavo");
        A.AddBelow(hp);
        Stretch(hp, A, 0);
        PanelFit(hp);
    }
}

void TSOWindow::LayoutSavePage(TControlArranger& A) {
    Below(this, A, "la_save_10", UI(823));
    Below(this, A, "la_save_11", UI(824));
    Below(this, A, "la_save_12", UI(825));
    auto* b1 = Find<TPaddingButton>(this, "bt_save_save_start");
    auto* b2 = Find<TPaddingButton>(this, "bt_save_load_start");
    auto* c1 = Find<QCheckBox>(this, "cb_save_auto");
    if (b1) SetCaption(b1, UI(209));
    if (b2) SetCaption(b2, UI(232));
    if (c1) SetCaption(c1, UI(837));
    A.ReturnToStartLeft();
    A.AddButtonRow(b1, b2, c1);
    A.LineUpButtons(b1, b2);
    // Placed again by the second button's right edge, because lining up the two buttons comes
    // after the row was set and the check box has to follow their final position.
    if (c1 && b2) c1->move(b2->x() + b2->width() + A.HorizontalSpacing, c1->y());
    A.AddGap();
    Below(this, A, "la_save_20", UI(828));
    Below(this, A, "la_save_21", UI(829));
    Below(this, A, "la_save_22", UI(830));
    const char* names[4] = {"bt_save_save_profile", "bt_save_load_profile", "bt_save_save_file", "bt_save_load_file"};
    const int32_t texts[4] = {526, 527, 528, 529};
    TPaddingButton* row[4] = {};
    // Captions are set before the row is placed, as the width of each button follows from its
    // text. A button that is not found stays null in the array.
    for (int i = 0; i < 4; ++i)
        if ((row[i] = Find<TPaddingButton>(this, names[i]))) SetCaption(row[i], UI(texts[i]) + "...");
    A.AddButtonRow(row[0], row[1], row[2], row[3]);
    A.AddGap();
    Below(this, A, "la_save_30", UI(239));
    Below(this, A, "rb_save_appdir",
          FSettings.IsInstalledInSystem ? UI(834) + " (" + UI(836) + ")" : UI(834));
    Below(this, A, "rb_save_system", UI(833));
    Below(this, A, "cb_save_windowsize", UI(826));
    for (int32_t id = 0; id < FSettings.SlotCount(); ++id) {
        const TSettingsItem& it = *FSettings.Item(id);
        if (it.InUse && it.Tab == PageSave && it.Kind == ctCheckBox)
            Below(this, A, "cb" + QString::number(id), UI(it.CaptionText));
    }
    A.AddGap();
    Below(this, A, "la_save_40", UI(831));
    Below(this, A, "la_save_41", UI(832));
    Below(this, A, "bt_save_delete", UI(47));
    A.AddGap();
    if (auto* hp = dynamic_cast<TSOPanel*>(FindControl("hp_save"))) {
        PanelText(hp,
                  PhraseAndLink(FSettings.Language, UI(854),
                                HelpLink(FSettings, "settings", "einstellungen", "configuraciones", "parametres")),
                  FSettings.ProgURLRef, "lexavo");
        A.AddBelow(hp);
        Stretch(hp, A, 0);
        PanelFit(hp);
    }
}

void TSOWindow::LayoutCustomPage(int32_t TabIndex, TControlArranger& A) {
    TControlArray row;
    bool first = true;
    for (int32_t id = 0; id < FSettings.SlotCount(); ++id) {
        TSettingsItem& it = *FSettings.Item(id);
        if (!it.InUse || it.Tab != TabIndex) continue;
        const QString sid = QString::number(id);
        const int k = it.Kind;
        QWidget* control = nullptr;
        switch (k) {
            case ctHeader: case ctLabel: control = Find<QLabel>(this, "la" + sid); break;
            case ctHint: case ctHintParagraph: control = dynamic_cast<TSOPanel*>(FindControl("hp" + sid)); break;
            case ctCheckBox: case ctCharSetCheckBox: control = Find<QCheckBox>(this, "cb" + sid); break;
            case ctCheckBoxRadio: case ctRadioItem: control = Find<QRadioButton>(this, "rb" + sid); break;
            case ctEdit: case ctEditTextTop: case ctEditTextRight: control = Find<QLineEdit>(this, "ed" + sid); break;
            case ctComboBox: case ctComboBoxTextTop: case ctComboBoxTextRight:
                control = Find<QComboBox>(this, "co" + sid);
                break;
            case ctMemoButton: case ctButton: case ctResetButton: case ctColumnsButton:
                control = Find<TPaddingButton>(this, "bt" + sid);
                break;
            case ctColorEditTextTop: case ctColorEditTextRight: control = Find<TColorEdit>(this, "ce" + sid); break;
            case ctFontNameEditTextTop: case ctFontNameEditTextRight:
                control = Find<TFontNameEditSpr>(this, "fe" + sid);
                break;
            case ctCodePageComboBoxTextTop: case ctCodePageComboBoxTextRight:
                control = Find<TCodePageComboBox>(this, "cp" + sid);
                break;
            case ctFontStyleComboBoxTextRight: case ctFontStyleComboBoxTextTop:
                control = Find<TFontStyleComboBoxSpr>(this, "fs" + sid);
                break;
            case ctAlignmentComboBoxTextTop: case ctAlignmentComboBoxTextRight:
                control = Find<TAlignmentComboBox>(this, "ac" + sid);
                break;
            case ctAlignmentVerticalComboBoxTextTop: case ctAlignmentVerticalComboBoxTextRight:
                control = Find<TAlignmentVerticalComboBox>(this, "av" + sid);
                break;
            default: break;
        }
        if (k == ctRadioGroup) continue;
        if (!control) continue;
        QLabel* caption = Find<QLabel>(this, "la" + sid);
        // The two lists hold the values of TSettingsControlType whose names end in TextTop and
        // TextRight. They are not strictly alternating: for the font style 22 is right and 23 is
        // top, the reverse of the edit line's 7 and 8. A new kind with a caption has to be added
        // to one of them and to the switch above, or its caption gets no text.
        const bool captionTop = k == 7 || k == 10 || k == 16 || k == 18 || k == 20 || k == 23 || k == 24 || k == 26;
        const bool captionRight = k == 8 || k == 11 || k == 17 || k == 19 || k == 21 || k == 22 || k == 25 || k == 27;
        if ((captionTop || captionRight) && !caption) continue;

        // 1. Gaps.
        if ((k == ctHeader && !first && it.Left == 0) || k == ctHintParagraph) A.AddGap();
        // Set only when an item is really being placed. Radio groups and items without a control
        // are passed over before this point, so a header that follows them at the top of a page
        // still gets no gap above it.
        first = false;

        // 2. Text.
        const std::string text = UI(it.CaptionText);
        if (k == ctHint || k == ctHintParagraph) {
            PanelText(static_cast<TSOPanel*>(control), text, "", "");
        } else if (captionTop || captionRight) {
            SetCaption(caption, text);
        } else if (k != ctEdit && k != ctComboBox) {
            SetCaption(control, text);
        }

        // Placement.
        const int32_t left = it.Left != 0 ? A.StartLeft + it.Left : 0;
        if (captionTop) {
            if (it.Beside) {
                static const std::map<int, const char*> notices = {
                    {7, "ctEditTextTop AddBeside Not Implemented"},
                    {10, "ctComboBoxTextTop AddBeside Not Implemented"},
                    {16, "ctColorEditTextTop AddBeside Not Implemented"},
                    {18, "ctFontNameEditTextTop AddBeside Not Implemented"},
                    {23, "ctFontStyleComboBoxTextTop AddBeside Not Implemented"},
                    {24, "ctAlignmentComboBoxTextTop AddBeside Not Implemented"},
                    {26, "ctAlignmentVerticalComboBoxTextTop AddBeside Not Implemented"}};
                auto n = notices.find(k);
                if (n != notices.end() && SettingsWindowDialogs().ShowString) SettingsWindowDialogs().ShowString(n->second);
            } else {
                A.ReturnToStartLeft();
                A.AddBelowEach(caption, control);
                if (left) {
                    caption->move(left, caption->y());
                    control->move(left, control->y());
                }
                if (it.Width > 0) control->resize(it.Width, control->height());
                else if (it.Width == -1) Stretch(control, A, it.Left);
            }
        } else if (captionRight) {
            // The width comes first, because the caption is placed by the control's right edge.
            if (it.Width > 0) control->resize(it.Width, control->height());
            if (it.Beside) {
                A.AddRowBeside(control, caption);
            } else {
                A.ReturnToStartLeft();
                A.AddRow(control, caption);
            }
            if (left) control->move(left, control->y());
            // The caption follows the control once more, since an indent may have moved it after
            // the row was placed. A control at x 32 with a width of 100 puts its caption at 132
            // plus the horizontal gap.
            caption->move(control->x() + control->width() + A.HorizontalSpacing, caption->y());
        } else {
            if (k == ctMemoButton || k == ctResetButton || k == ctColumnsButton) A.SizeButton(control);
            if (it.Width > 0) control->resize(it.Width, control->height());
            if (it.Beside) {
                A.AddBeside(control);
            } else {
                A.ReturnToStartLeft();
                A.AddBelow(control);
            }
            if (left) control->move(left, control->y());
            if (k == ctHint || k == ctHintParagraph) {
                // Stretch adds the start margin itself, so it gets the item's own Left and not the
                // finished position in left. Passing the latter would count the margin twice. The
                // height is fitted afterwards, at the new width.
                Stretch(control, A, it.Left);
                PanelFit(static_cast<TSOPanel*>(control));
            } else if (it.Width == -1 && (k == ctEdit || k == ctComboBox)) {
                Stretch(control, A, it.Left);
            }
        }

        // After placing.
        if (k == ctCharSetCheckBox) RefreshItemControl(id, false);
        if (k == ctFontStyleComboBoxTextRight || k == ctFontStyleComboBoxTextTop)
            SetFontStyleItems(static_cast<TFontStyleComboBoxSpr*>(control));
        else if (k == ctAlignmentComboBoxTextTop || k == ctAlignmentComboBoxTextRight)
            static_cast<TAlignmentComboBox*>(control)->SetCaptions(UI(642), UI(643), UI(651));
        else if (k == ctAlignmentVerticalComboBoxTextTop || k == ctAlignmentVerticalComboBoxTextRight)
            static_cast<TAlignmentVerticalComboBox*>(control)->SetItemCaptions(UI(639), UI(641), UI(651));

        // 3. Rows.
        if (!it.Beside) {
            if (row.size() > 1) CentreControlsVertically(row);
            row.clear();
        }
        if (captionTop || captionRight) row.push_back(caption);
        row.push_back(control);
    }
}

// ------------------------------------------------------------------------------------------
// Values and handlers

void TSOWindow::Message(int32_t Caption, int32_t Text, bool IsError, const std::string& Extra) {
    if (SettingsWindowDialogs().ShowMessage) SettingsWindowDialogs().ShowMessage(UI(Caption), UI(Text) + Extra, IsError);
}

// 0 stands for the program's folder and 1 for the user's settings folder; SaveButtonClick uses 2
// for a file the user picked. An installed program gets 1 whatever the stored choice says.
int32_t TSOWindow::SaveMode() const { return (FSettings.SaveToAppDir() && !FSettings.IsInstalledInSystem) ? 0 : 1; }

// Common end point for changes in option controls. It finds the item by the sender's tag, reads
// text and number in the way of the item's kind and hands both to SetItemValue. If the kind is
// unknown or the control is not of the expected type, the text stays at the "no value" mark and
// nothing is stored.
void TSOWindow::CustomControlChange(QObject* Sender) {
    const int32_t id = TagOf(Sender);
    if (id < 0 || id >= FSettings.SlotCount()) return;
    TSettingsItem& it = *FSettings.Item(id);
    if (!it.InUse) return;
    std::string text = Nul();
    int32_t number = 0;
    const int k = it.Kind;
    if (k == ctCheckBox) {
        if (auto* c = qobject_cast<QCheckBox*>(Sender)) {
            number = c->isChecked() ? 1 : 0;
            text = std::to_string(number);
        }
    } else if (k == ctCheckBoxRadio || k == ctRadioItem) {
        if (auto* r = qobject_cast<QRadioButton*>(Sender)) {
            // When the choice in a radio group moves, both the button losing the check and the one
            // gaining it send a signal. Just the checked one may store its value, or the old
            // option could overwrite the new one.
            if (!r->isChecked()) return;
            number = 1;
            text = "1";
        }
    } else if (k >= ctEdit && k <= ctEditTextRight) {
        if (auto* e = qobject_cast<QLineEdit*>(Sender)) {
            text = e->text().toStdString();
            // The text is stored as typed, while the number falls back to the item's default if
            // the text is no whole number. " 12 " gives 12, "abc" gives DefaultInt.
            number = NumberOf(text, it.DefaultInt);
        }
    } else if (k >= ctComboBox && k <= ctComboBoxTextRight) {
        if (auto* c = qobject_cast<QComboBox*>(Sender)) {
            text = c->currentText().toStdString();
            number = NumberOf(text, it.DefaultInt);
        }
    } else if (k == ctColorEditTextTop || k == ctColorEditTextRight) {
        if (auto* c = qobject_cast<TColorEdit*>(Sender)) {
            text = c->ColorAsHexColor();
            number = int32_t(c->ColorAsTColor());
            // While a colour is being typed, the text is often incomplete. It is then turned into
            // the "no value" mark, so the last complete colour stays stored.
            if (!IsHexColor(text)) text = Nul();
        }
    } else if (k == ctFontNameEditTextTop || k == ctFontNameEditTextRight) {
        if (auto* f = qobject_cast<TFontNameEditSpr*>(Sender)) text = f->FontName();
    } else if (k == ctCodePageComboBoxTextTop || k == ctCodePageComboBoxTextRight) {
        if (auto* c = qobject_cast<TCodePageComboBox*>(Sender)) {
            text = c->GetCodePageAsString();
            number = c->CodePage();
        }
    } else if (k == ctFontStyleComboBoxTextRight || k == ctFontStyleComboBoxTextTop) {
        if (auto* c = qobject_cast<TFontStyleComboBox*>(Sender)) {
            number = c->GetFontStyleTypeAsInt();
            text = c->GetFontStyleTypeAsString();
        }
    } else if (k == ctAlignmentComboBoxTextTop || k == ctAlignmentComboBoxTextRight) {
        if (auto* c = qobject_cast<TAlignmentComboBox*>(Sender)) {
            number = int32_t(c->Alignment());
            text = c->AlignmentAsText();
        }
    } else if (k == ctAlignmentVerticalComboBoxTextTop || k == ctAlignmentVerticalComboBoxTextRight) {
        if (auto* c = qobject_cast<TAlignmentVerticalComboBox*>(Sender)) {
            number = AlignmentVerticalToInt(c->Alignment());
            text = c->AlignmentAsText();
        }
    } else if (k == ctMemoButton) {
        if (qobject_cast<QAbstractButton*>(Sender)) {
            // A button shows no value of its own. MemoButtonClick has already written the new text
            // into the item, and it is read back from there.
            text = it.ValueText;
            number = NumberOf(text, it.DefaultInt);
        }
    }
    if (text == Nul()) return;
    if (k == ctRadioItem) {
        it.ValueText = text;
        it.ValueInt = number;
        // A radio item passes its choice to its group, which is where the value is kept: an item
        // with OptionValue 2 and ValueKey "left" gives the group the text "left" and the number 2.
        // The item itself just records that it was chosen.
        if (FSettings.Item(it.GroupID)) FSettings.SetItemValue(it.GroupID, it.ValueKey, it.OptionValue);
        return;
    }
    FSettings.SetItemValue(id, text, number);
    // Boxes that stand for a set of characters depend on the text of another item, so those aimed
    // at this one are brought up to date after each change.
    RefreshCharSetBoxesOf(id);
}

void TSOWindow::RefreshCharSetBoxesOf(int32_t TargetID) {
    for (int32_t id = 0; id < FSettings.SlotCount(); ++id) {
        const TSettingsItem* it = FSettings.Item(id);
        // Refreshed without reporting. If the boxes reported their new state, each change of the
        // text would change the boxes and these the text again.
        if (it && it->InUse && it->Kind == ctCharSetCheckBox && it->TargetID == TargetID) RefreshItemControl(id, false);
    }
}

void TSOWindow::MemoButtonClick(QObject* Sender) {
    const int32_t id = TagOf(Sender);
    TSettingsItem* it = FSettings.Item(id);
    if (!it || !it->InUse || !qobject_cast<QAbstractButton*>(Sender) || !SettingsWindowDialogs().ShowTextDialog) return;
    const std::string r = SettingsWindowDialogs().ShowTextDialog(UI(it->CaptionText),
                                                                 it->HintText > 0 ? UI(it->HintText) : std::string(),
                                                                 UI(197), UI(205), it->ValueText);
    // The "no value" mark leaves the item as it was. An empty text is an ordinary answer and
    // clears the value. The new text has to be in the item before the call below, which reads it
    // from there.
    if (r == Nul()) return;
    it->ValueText = r;
    CustomControlChange(Sender);
}

void TSOWindow::CustomButtonClick(QObject* Sender) {
    const int32_t id = TagOf(Sender);
    if (!FSettings.Item(id)) return;
    if (FSettings.OnButtonClick) FSettings.OnButtonClick(id);
}

void TSOWindow::ResetButtonClick(QObject* Sender) {
    const TSettingsItem* it = FSettings.Item(TagOf(Sender));
    if (!it) return;
    TIntArray ids;
    // The value of a reset button is a comma-separated list of the item IDs it resets, such as
    // "12,13,17". First all of them get their defaults, and only then are they reported, so a
    // handler that looks at a second option of the list already finds its default there. Radio
    // items are not reported because their group carries the value.
    ExplodeToIntArray(ids, ",", it->ValueText);
    for (int32_t id : ids) ResetItemToDefault(id);
    // The restored values reach the program like any other change.
    for (int32_t id : ids)
        if (const TSettingsItem* r = FSettings.Item(id); r && r->InUse && r->Kind != ctRadioItem)
            FSettings.SetItemValue(id, r->ValueText, r->ValueInt);
}

void TSOWindow::ResetItemToDefault(int32_t ID) {
    TSettingsItem* it = FSettings.Item(ID);
    if (!it || !it->InUse) return;
    it->ValueText = it->DefaultText;
    it->ValueInt = it->DefaultInt;
    // Only check boxes, radio buttons, edit lines and combo boxes show the default;
    // controls of other kinds keep what they show.
    if (it->Kind >= ctCheckBox && it->Kind <= ctComboBoxTextRight) RefreshItemControl(ID, false);
}

void TSOWindow::CharSetCheckBoxClick(QObject* Sender) {
    auto* c = qobject_cast<QCheckBox*>(Sender);
    const TSettingsItem* it = FSettings.Item(TagOf(Sender));
    if (!c || !it || !it->InUse) return;
    TSettingsItem* target = FSettings.Item(it->TargetID);
    if (!target || !target->InUse) return;
    // The item's own text is the set of characters the box stands for; the target's text is the
    // one that changes. Checking adds the characters that are missing, unchecking takes out those
    // in the set, and the rest of the target's text is kept.
    target->ValueText = c->isChecked() ? AppendMissingChars(target->ValueText, it->ValueText)
                                       : RemoveCharsInSet(target->ValueText, it->ValueText);
    // Shows the new text in the target's control and reports it. That runs CustomControlChange for
    // the target, which stores the value and then refreshes the boxes aimed at it, including the
    // one just clicked.
    RefreshItemControl(it->TargetID, true);
}

void TSOWindow::ColumnsButtonClick(QObject* Sender) {
    const TSettingsItem* it = FSettings.Item(TagOf(Sender));
    if (it && it->Kind == ctColumnsButton && it->LinkedComponent) it->LinkedComponent->ShowColumnsDialog();
}

void TSOWindow::SetControlFromItem(int32_t ID) {
    TSettingsItem* it = FSettings.Item(ID);
    if (!it || !it->InUse) return;
    const QString sid = QString::number(ID);
    const int k = it->Kind;
    // Runs a change with the control's signals blocked, so that showing a stored value is not
    // taken for an edit by the user. The blocker ends with the call and restores the former state.
    auto silently = [](QObject* o, auto&& f) {
        if (!o) return;
        QSignalBlocker b(o);
        f();
    };
    switch (k) {
        case ctCheckBox:
            if (auto* c = Find<QCheckBox>(this, "cb" + sid)) silently(c, [&] { c->setChecked(it->ValueInt == 1); });
            break;
        case ctCheckBoxRadio:
            if (auto* r = Find<QRadioButton>(this, "rb" + sid)) silently(r, [&] { r->setChecked(it->ValueInt == 1); });
            break;
        case ctEdit: case ctEditTextTop: case ctEditTextRight:
            if (auto* e = Find<QLineEdit>(this, "ed" + sid)) silently(e, [&] { e->setText(Q(it->ValueText)); });
            break;
        case ctComboBox: case ctComboBoxTextTop: case ctComboBoxTextRight:
            if (auto* c = Find<QComboBox>(this, "co" + sid)) silently(c, [&] { c->setEditText(Q(it->ValueText)); });
            break;
        case ctRadioGroup: {
            QRadioButton* hit = nullptr;
            for (int32_t child : it->ChildIDs)
                if (const TSettingsItem* ci = FSettings.Item(child); ci && ci->OptionValue == it->ValueInt) {
                    hit = Find<QRadioButton>(this, "rb" + QString::number(child));
                    break;
                }
            auto g = FRadioGroups.find(ID);
            QButtonGroup* grp = g != FRadioGroups.end() ? g->second : nullptr;
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // while the states are written. If the stored number matches no option, hit stays null
            // and all buttons end up unchecked, which would be impossible otherwise.
            if (grp) grp->setExclusive(false);
            for (int32_t child : it->ChildIDs)
                if (auto* r = Find<QRadioButton>(this, "rb" + QString::number(child)))
                    silently(r, [&] { r->setChecked(r == hit); });
            if (grp) grp->setExclusive(true);
            break;
        }
        case ctRadioItem:
            // A radio item has no state apart from its group, so the whole group is refreshed, its
            // other buttons included.
            SetControlFromItem(it->GroupID);
            break;
        case ctColorEditTextTop: case ctColorEditTextRight:
            if (auto* c = Find<TColorEdit>(this, "ce" + sid)) {
                // OnChange is a callback and not a Qt signal of the control, so blocking signals
                // is no reliable way to silence it. It is taken out while the value is written and
                // put back right after. The font name edit below is handled the same way.
                auto keep = c->OnChange;
                c->OnChange = nullptr;
                c->SetColorAsHexColor(it->ValueText);
                c->OnChange = keep;
            }
            break;
        case ctFontNameEditTextTop: case ctFontNameEditTextRight:
            if (auto* f = Find<TFontNameEditSpr>(this, "fe" + sid)) {
                auto keep = f->OnChange;
                f->OnChange = nullptr;
                f->SetFontName(it->ValueText);
                f->OnChange = keep;
            }
            break;
        case ctCodePageComboBoxTextTop: case ctCodePageComboBoxTextRight:
            // An unknown text shows as UTF-8 but stays stored as it is until the user picks one.
            if (auto* c = Find<TCodePageComboBox>(this, "cp" + sid)) c->SetCodePageAsString(it->ValueText);
            break;
        case ctFontStyleComboBoxTextRight: case ctFontStyleComboBoxTextTop:
            if (auto* c = Find<TFontStyleComboBoxSpr>(this, "fs" + sid))
                c->SetFontStyleTypeAsInt(FontStyleFromText(it->ValueText));
            break;
        case ctAlignmentComboBoxTextTop: case ctAlignmentComboBoxTextRight:
            // The text decides here, while BuildCustomPage starts from the number. Code that
            // writes such an item has to keep both in step, or the control shows something else
            // after a refresh than after opening.
            if (auto* c = Find<TAlignmentComboBox>(this, "ac" + sid))
                c->SetAlignment(it->ValueText == "right" ? taRightJustify
                                                         : (it->ValueText == "center" ? taCenter : taLeftJustify));
            break;
        case ctAlignmentVerticalComboBoxTextTop: case ctAlignmentVerticalComboBoxTextRight:
            if (auto* c = Find<TAlignmentVerticalComboBox>(this, "av" + sid))
                c->SetAlignment(StrToAlignmentVertical(it->ValueText, tavTop));
            break;
        case ctCharSetCheckBox:
            if (auto* c = Find<QCheckBox>(this, "cb" + sid)) {
                // If the target does not exist, the box is shown unchecked. Otherwise its state
                // follows from the target's present text and not from a value of its own.
                const TSettingsItem* target = FSettings.Item(it->TargetID);
                SetCheckedSilently(c, target && ContainsOnlyCharsOf(target->ValueText, it->ValueText));
            }
            break;
        default: break;
    }
}

void TSOWindow::RefreshItemControl(int32_t ID, bool Fire) {
    TSettingsItem* it = FSettings.Item(ID);
    if (!it || !it->InUse) return;
    SetControlFromItem(ID);
    // With Fire set, the shown value is reported as if the user had entered it. Radio groups are
    // left out because they have no control of their own, and character set boxes because their
    // state is derived from another item.
    if (!Fire || it->Kind == ctRadioGroup || it->Kind == ctCharSetCheckBox) return;
    const QString sid = QString::number(ID);
    QObject* control = nullptr;
    // Edit lines are found by name, since BuildCustomPage does not record them in Control as it
    // does the other kinds.
    if (it->Kind >= ctEdit && it->Kind <= ctEditTextRight) control = FindControl("ed" + sid);
    else control = static_cast<QWidget*>(it->Control);
    if (control) CustomControlChange(control);
}

void TSOWindow::RefreshWindow() {
    for (int32_t id = 0; id < FSettings.SlotCount(); ++id) {
        const TSettingsItem* it = FSettings.Item(id);
        // Goes through the items of all pages, not just the current one, because a page that is
        // shown later is laid out but does not read its values again. Radio items are passed over:
        // each group sets its own buttons.
        if (it && it->InUse && it->Kind != ctRadioItem) SetControlFromItem(id);
    }
    if (FSettings.TabCodePage) {
        // Checking the right button is enough, as its exclusive group unchecks the former one. If
        // the code page has no button, the earlier choice stays visible.
        if (auto* r = Find<QRadioButton>(this, "rb_codepage_" + QString::number(FSettings.CodePage)))
            SetCheckedSilently(r, true);
        if (auto* c = Find<QCheckBox>(this, "cb_writebom")) SetCheckedSilently(c, FSettings.CodePageWriteBOM);
    }
    if (FSettings.TabAlwaysOnTop)
        if (auto* c = Find<QCheckBox>(this, "cb_alwaysontop")) SetCheckedSilently(c, FSettings.AlwaysOnTop());
    if (FSettings.TabSaveSettings) {
        if (auto* c = Find<QCheckBox>(this, "cb_save_auto")) SetCheckedSilently(c, FSettings.AutoSaveOnExit());
        if (auto* c = Find<QCheckBox>(this, "cb_save_windowsize")) SetCheckedSilently(c, FSettings.SaveWindowSize());
        if (FSettings.IsInstalledInSystem) FSettings.SetSaveToAppDir(false);
        SetCheckedSilently(FindControl(FSettings.SaveToAppDir() ? QStringLiteral("rb_save_appdir")
                                                                : QStringLiteral("rb_save_system")),
                           true);
        for (int32_t id = 0; id < FSettings.SlotCount(); ++id) {
            const TSettingsItem* it = FSettings.Item(id);
            if (it && it->InUse && it->Tab == PageSave && it->Kind == ctCheckBox)
                SetCheckedSilently(FindControl("cb" + QString::number(id)), it->ValueInt == 1);
        }
    }
}

void TSOWindow::LanguageRadioClick(QObject* Sender) {
    auto* r = qobject_cast<QRadioButton*>(Sender);
    // The button losing the check sends a signal too and is ignored here. The settings object
    // takes the language first, which refills the shared texts; then this window is captioned from
    // them. The program is told last, when texts and window are already in the new language.
    if (!r || !r->isChecked()) return;
    const int32_t lang = TagOf(r);
    FSettings.SetLanguage(lang);
    SetLanguage(lang);
    if (FSettings.OnLanguageChange) FSettings.OnLanguageChange();
}

void TSOWindow::CodePageClick(QObject* Sender) {
    // Serves the encoding buttons and the byte order mark box, told apart by their type. A button
    // that merely lost its check changes nothing, so the event below is raised once per choice.
    if (auto* r = qobject_cast<QRadioButton*>(Sender)) {
        if (!r->isChecked()) return;
        FSettings.CodePage = TagOf(r);
    } else if (auto* c = qobject_cast<QCheckBox*>(Sender)) {
        FSettings.CodePageWriteBOM = c->isChecked();
    } else {
        return;
    }
    if (FSettings.OnCodePageChange) FSettings.OnCodePageChange();
}

void TSOWindow::AlwaysOnTopClick(QObject* Sender) {
    auto* c = qobject_cast<QCheckBox*>(Sender);
    if (!c) return;
    FSettings.SetAlwaysOnTop(c->isChecked());
    const bool onTop = c->isChecked();
    // Changing this flag makes Qt hide the window, so it is shown again if it was visible;
    // visibility has to be read before the change. The comparison saves the window from vanishing
    // briefly when the flag already has the wanted state.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != onTop) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (visible) show();
    }
}

void TSOWindow::SaveLanguageClick(QObject*) {
    std::string code = LanguageIDToCode(FSettings.Language);
    // Lowers the letters A to Z by hand, so the result does not depend on the system's locale. The
    // file then holds one entry such as "lang=de", apart from the other settings and in the folder
    // that SaveMode selects.
    for (char& ch : code)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    const std::string text = "lang=" + code;
    const bool ok = SaveMode() == 0 ? WriteProgramFolderFile("lang.cfg", text)
                                    : WriteUserSettingsFile(FSettings.ProgName, "lang.cfg", text);
    if (ok) Message(1, 190, false);
    else Message(8, 163, true);
}

void TSOWindow::SaveLocationClick(QObject* Sender) {
    auto* r = qobject_cast<QRadioButton*>(Sender);
    // Without the test for the checked state, the button losing the check would act as well, and
    // the program folder's button would set the opposite of what was chosen.
    if (!r || !r->isChecked()) return;
    FSettings.SetSaveToAppDir(r->objectName() == QLatin1String("rb_save_appdir"));
}

void TSOWindow::AutoSaveClick(QObject* Sender) {
    if (auto* c = qobject_cast<QCheckBox*>(Sender)) FSettings.SetAutoSaveOnExit(c->isChecked());
}

void TSOWindow::SaveWindowSizeClick(QObject* Sender) {
    if (auto* c = qobject_cast<QCheckBox*>(Sender)) FSettings.SetSaveWindowSize(c->isChecked());
}

void TSOWindow::SaveButtonClick(QObject* Sender) {
    if (!Sender) return;
    // The three save buttons share this handler and are told apart by the names given in
    // BuildSavePage. Renaming a button there without changing it here would leave it without
    // effect.
    const QString name = Sender->objectName();
    auto& dlg = SettingsWindowDialogs();
    const std::string ext = FSettings.ProgFileExtSettings();
    auto report = [this](bool Ok) {
        if (Ok) Message(1, 190, false);
        else Message(8, 163, true);
    };
    if (name == QLatin1String("bt_save_save_start")) {
        // The settings object is told not to show messages, since this window reports the result
        // itself. The same holds for the other save and load calls.
        report(FSettings.SaveSettings(SaveMode(), FSettings.StartFileName(), false));
    } else if (name == QLatin1String("bt_save_save_profile")) {
        if (!dlg.ShowInputBox) return;
        const std::string answer = dlg.ShowInputBox(UI(839), UI(840), UI(209), UI(205), "");
        if (answer == Nul() || TrimStr(answer).empty()) return;
        const std::string file = answer + "." + ext;
        // A profile name stays a plain name inside the settings folder.
        if (!IsSafeSettingsFileName(answer) || !IsSafeSettingsFileName(file) || answer.find('\\') != std::string::npos ||
            answer.find('\0') != std::string::npos) {
            Message(8, 157, true, "\r\n\r\n" + answer);
            return;
        }
        // The same choice of folder that the mode passed to SaveSettings stands for, so the check
        // for an existing file looks where the file will be written. The name is appended
        // directly, so the folder has to end with a slash.
        const std::string folder = SaveMode() == 0 ? ProgramFolder() : GetUserSettingsFolder(FSettings.ProgName);
        struct stat st;
        if (stat((folder + file).c_str(), &st) == 0) {
            const std::string q = UI(169) + "\r\n" + answer + "\r\n\r\n" + UI(562);
            // An existing profile is replaced only after a clear yes. If no question dialog is
            // set, that counts as no and the file stays as it is.
            if (!dlg.AskYesNo || !dlg.AskYesNo(UI(168), q)) return;
        }
        const bool ok = FSettings.SaveSettings(SaveMode(), file, false);
        report(ok);
        // Raised only after a successful save, so the program's list of profiles is not rebuilt
        // for a file that was not written.
        if (ok && FSettings.OnProfilesChange) FSettings.OnProfilesChange();
    } else if (name == QLatin1String("bt_save_save_file")) {
        if (!dlg.SaveFileName) return;
        const std::string filter = FSettings.ProgName + " " + UI(12) + " (*." + ext + ")|*." + ext;
        const std::string file = dlg.SaveFileName(UI(591), UI(12), ext, filter);
        if (file.empty()) return;
        // Mode 2 takes the path as the user picked it. There is no question about replacing a file
        // here, because the standard save dialog asks it by itself.
        report(FSettings.SaveSettings(2, file, false));
    }
}

void TSOWindow::LoadButtonClick(QObject* Sender) {
    if (!Sender) return;
    const QString name = Sender->objectName();
    auto& dlg = SettingsWindowDialogs();
    const std::string ext = FSettings.ProgFileExtSettings();
    auto load = [this](const std::string& File, bool Start) {
        const bool ok = FSettings.LoadSettings(File, false);
        if (ok) Message(1, 191, false);
        else Message(8, Start ? 843 : 164, true);
    };
    if (name == QLatin1String("bt_save_load_start")) {
        load(FSettings.StartFileName(), true);
    } else if (name == QLatin1String("bt_save_load_profile")) {
        const std::vector<std::string> names = FSettings.ListProfileNames(true, true);
        // Profiles from the program folder and the user folder are offered together. With none
        // there is no empty list to choose from, just the message. The chosen name gets its
        // extension back here and is passed on without a folder.
        if (names.empty()) {
            Message(8, 843, true);
            return;
        }
        if (!dlg.ShowChoiceBox) return;
        const std::string answer = dlg.ShowChoiceBox(UI(841), UI(842), UI(232), UI(205), names);
        if (answer == Nul() || answer.empty()) return;
        load(answer + "." + ext, false);
    } else if (name == QLatin1String("bt_save_load_file")) {
        if (!dlg.OpenFileName) return;
        const std::string filter = FSettings.ProgName + " " + UI(12) + " (*." + ext + ")|*." + ext;
        const std::string file = dlg.OpenFileName(UI(592), ext, filter);
        if (file.empty()) return;
        load(file, false);
    }
}

void TSOWindow::DeleteSettingsClick(QObject*) {
    auto& dlg = SettingsWindowDialogs();
    const std::string folder = GetUserSettingsFolder(FSettings.ProgName);
    // Without a folder path there is nothing to delete, so this ends with an error before the user
    // is asked. The question shows the full path, so that the user sees what will be removed.
    if (folder.empty()) {
        Message(8, 188, true);
        return;
    }
    const std::string q = UI(832) + "\r\n\r\n" + folder + "\r\n\r\n" + UI(374);
    if (!dlg.AskYesNo || !dlg.AskYesNo(UI(831), q)) return;
    if (DeleteUserSettingsFolder(FSettings.ProgName)) {
        Message(1, 187, false);
        if (FSettings.OnProfilesChange) FSettings.OnProfilesChange();
        return;
    }
    // The deletion can fail halfway. The folder is then read again, and each path still present is
    // shown on a line of its own below the error; if nothing is found there, the error stands
    // alone.
    std::vector<std::string> left;
    ListRemaining(folder, left);
    std::string list;
    for (const std::string& p : left) list += "\r\n" + p;
    Message(8, 188, true, left.empty() ? std::string() : "\r\n\r\n" + UI(181) + list);
}

void TSOWindow::FileAssociationsClick(QObject*) {
    std::vector<std::pair<std::string, std::string>> list;
    // The program's own settings files come first, if they are to be offered at all.
    if (FSettings.FileExtensionSettings) list.emplace_back(FSettings.ProgFileExtSettings(), UI(12));
    for (const std::string& line : FSettings.FileExtensions()) {
        const size_t bar = line.find('|');
        // An entry has the form extension, bar, description: "txt|Text files" gives "txt" and
        // "Text files". An entry without a bar is passed over; with several bars the first one
        // separates and the others stay in the description.
        if (bar == std::string::npos) continue;
        list.emplace_back(TrimStr(line.substr(0, bar)), TrimStr(line.substr(bar + 1)));
    }
    if (SettingsWindowDialogs().ShowFileAssociationsDialog)
        SettingsWindowDialogs().ShowFileAssociationsDialog(FSettings.ProgName, ExecutablePath(), list);
}

void TSOWindow::AutostartClick(QObject*) {
    if (SettingsWindowDialogs().ShowAutostartDialog)
        SettingsWindowDialogs().ShowAutostartDialog(FSettings.ProgName, ExecutablePath(),
                                                    FSettings.EnableParameterTray ? 7 : 3,
                                                    FSettings.EnableBatchProcessor ? 1 : 0);
}

void TSOWindow::ContextMenuClick(QObject*) {
    if (SettingsWindowDialogs().ShowContextMenuDialog)
        SettingsWindowDialogs().ShowContextMenuDialog(FSettings.GetLocalizedProgName(), FSettings.ProgName,
                                                      FSettings.ProgNameDE, ExecutablePath());
}

void TSOWindow::ProgramShortcutClick(QObject*) {
    if (SettingsWindowDialogs().ShowString)
        SettingsWindowDialogs().ShowString("ShowSettingsDialogProgramShortCut  NOT IMPLEMENTED");
}

// The language is the same as before; the call is made for the layout, because SetLanguage lays
// out only the page that is current. A page shown for the first time gets its captions and places
// here.
void TSOWindow::PageChange() { SetLanguage(FSettings.Language); }
