/*
 * Builds a window with a header image and one scrollable markup page per tab, and composes the
 * texts of those pages. ShowDialog creates the widgets once and names them by tab number, such as
 * "tab5000", "sb5000" and "hp5000"; the other methods find them again by these names. SetLanguage
 * fills captions, pages and header image, taking the page text from GetTabText, and ShowDialog
 * runs it before the window appears. Closing the window makes the component forget it, so the next
 * ShowDialog builds a new one. Settings changed without a window are stored and used when one is
 * built.
 */
#include "ZelInfoDialogObj.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "HTMLPanel.h"
#include "LexavoLinks.h"
#include "StretchImage.h"
#include "ZelBasic.h"
#include "SprResGlobal.h"

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// Takes only the entry number: the Language member of this component doesn't reach the lookup and
// selects just the built-in texts, addresses and header image.
const std::string& S(int32_t N) { return SprResString(N); }

// Texts that exist in German (1), Spanish (4), French (6) and English (all others).
struct TFour {
    const char* EN;
    const char* DE;
    const char* ES;
    const char* FR;
    std::string In(int32_t ALanguage) const {
        switch (ALanguage) {
        case 1: return DE;
        case 4: return ES;
        case 6: return FR;
        default: return EN;
        }
    }
};

// The maker's site address for a language (host and path, no scheme).
std::string SiteAddress(int32_t ALanguage) {
    const std::string d(LexavoLinks::MakerDomain);
    switch (ALanguage) {
    case 1: return d + "/de/";
    case 4: return d + "/es/";
    case 6: return d + "/fr/";
    default: return d + "/";
    }
}

// The address serves both as the target and as the visible text of the link.
std::string Link(const std::string& A) { return "<a=" + A + ">" + A + "</a>"; }

// One entry of the software page. PageDE and NameDE are used for German only; the other languages
// share the EN fields, while Description has a text for each.
struct TOtherProgram {
    // Has to be upper case, because it is compared with the upper-cased ProgID.
    const char* ID;
    const char* NameEN;
    const char* NameDE;
    const char* PageEN;
    const char* PageDE;
    const char* Icon;
    TFour Description;
};

// The entries appear on the page in this order, without the one for the running program.
const TOtherProgram cOtherPrograms[] = {
    {"LX", "Lexavo", "Lexavo", "lexavo", "lexavo", "icon_prog_lx",
     {"Creates new words from syllable lists and counts letters, letter groups, syllables and words of texts.",
      "Erzeugt neue Wörter aus Silbenlisten und zählt Buchstaben, Buchstabengruppen, Silben und Wörter von Texten.",
      "Crea palabras nuevas a partir de listas de sílabas y cuenta letras, grupos de letras, sílabas y palabras de textos.",
      "Crée de nouveaux mots à partir de listes de syllabes et compte les lettres, groupes de lettres, syllabes et mots des textes."}},
    {"TK", "Text Kit", "Textbaukasten", "text-kit", "textbaukasten", "icon_prog_tk",
     {"Edits, converts and cleans up many text files at once.",
      "Bearbeitet, konvertiert und bereinigt viele Textdateien auf einmal.",
      "Edita, convierte y limpia muchos archivos de texto a la vez.",
      "Modifie, convertit et nettoie de nombreux fichiers texte en une seule fois."}},
    {"FL", "File Lister", "Dateilister", "file-lister", "dateilister", "icon_prog_fl",
     {"Lists files and folders with their properties and exports the lists as tables.",
      "Listet Dateien und Ordner mit ihren Eigenschaften auf und exportiert die Listen als Tabellen.",
      "Enumera archivos y carpetas con sus propiedades y exporta las listas como tablas.",
      "Liste les fichiers et dossiers avec leurs propriétés et exporte les listes sous forme de tableaux."}},
};

// SetLanguage looks the panels up with the literal "hp%1", so this prefix and that name must
// change together.
constexpr const char* cPanelPrefix = "hp";

// The page's window: tells the component when it closes or changes size.
class TInfoWindow : public QWidget {
public:
    // A top-level window without a Qt parent. The owner is kept as a plain pointer, which holds
    // because the owner's destructor deletes a window that is still open.
    TInfoWindow(TInfoDialogObj* Owner) : QWidget(nullptr, Qt::Window), FOwner(Owner) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* E) override {
        // Called before the base class, while the window still exists.
        if (FOwner) FOwner->FormClose();
        QWidget::closeEvent(E);
    }
    void resizeEvent(QResizeEvent* E) override {
        QWidget::resizeEvent(E);
        if (FOwner) FOwner->FormResize();
    }

private:
    TInfoDialogObj* FOwner;
};

// Gives the resource entry of a tab's caption. Each number in TabNumbers needs a case here, as
// SetLanguage passes the result on without checking for -1.
int32_t TabCaptionEntry(int32_t ATab) {
    switch (ATab) {
    case 5000: return 814;
    case 5001: return 846;
    case 5002: return 815;
    case 5003: return 849;
    case 5005: return 852;
    default: return -1;
    }
}

} // namespace

TInfoDialogObj::TInfoDialogObj() {
    ColorLinks = 0xB57254;
    // 0 matches none of the language cases, so the built-in texts start out in English.
    Language = 0;
    WindowFormStyle = pfsNormal;
}

TInfoDialogObj::~TInfoDialogObj() {
    if (FWindow) {
        QWidget* w = FWindow;
        // Cleared before the deletion, so a handler called by the dying window finds none and
        // returns.
        FWindow = nullptr;
        delete w;
    }
    HelpTexts.clear();
    InfoThanks.clear();
}

const std::vector<int32_t>& TInfoDialogObj::TabNumbers() {
    static const std::vector<int32_t> tabs = {5000, 5001, 5002, 5003, 5005};
    return tabs;
}

// Works in units of 1/96 inch and keeps at least about 1.4 inches of the screen free. With six
// help texts at 96 pixels per inch on 1366 x 768, the height 650 + 134.4 exceeds 768 and becomes
// 768 - 134.4, rounded to 634; the width stays 730, since 864.4 is below 1366.
QSize TInfoDialogObj::InitialClientSize(int AHelpTextCount, double APixelsPerInch, QSize AScreen) {
    int h = AHelpTextCount > 5 ? 650 : 600;
    int w = 730;
    // A zero or negative resolution counts as 96, which also avoids dividing by zero below.
    const double ppi = APixelsPerInch > 0 ? APixelsPerInch : 96.0;
    const double f = ppi / 96.0;
    if (h * f + ppi * 1.4 >= AScreen.height()) h = int(std::lround(AScreen.height() / f - ppi * 1.4));
    if (w * f + ppi * 1.4 >= AScreen.width()) w = int(std::lround(AScreen.width() / f - ppi * 1.4));
    return QSize(w, h);
}

// Brings an open window to the front and switches its tab, or builds a new one. A number that
// isn't among the tabs leaves the current tab in an open window and the first tab in a new one.
void TInfoDialogObj::ShowDialog(int32_t ATab) {
    if (FWindow) {
        FWindow->show();
        FWindow->raise();
        FWindow->activateWindow();
        auto* pc = FWindow->findChild<QTabWidget*>(QStringLiteral("pc"));
        auto* tab = FWindow->findChild<QWidget*>(QStringLiteral("tab%1").arg(ATab));
        if (pc && tab && pc->indexOf(tab) >= 0) pc->setCurrentWidget(tab);
        return;
    }

    auto* win = new TInfoWindow(this);
    // Set this early because ApplyFormStyle and SetLanguage return at once when there is no
    // window.
    FWindow = win;
    // Logical pixels are 96 per inch; the platform scales for high-density screens.
    QScreen* screen = QGuiApplication::primaryScreen();
    // The available geometry leaves out areas reserved by the desktop, such as task bars.
    const QSize screenSize = screen ? screen->availableGeometry().size() : QSize(1920, 1080);
    const QSize client = InitialClientSize(int(HelpTexts.size()), 96.0, screenSize);
    // On a small screen the minimum shrinks with the client size; a fixed 660 x 500 would force
    // the window larger than just computed.
    win->setMinimumSize(std::min(660, client.width()), std::min(500, client.height()));
    win->resize(client);
    ApplyFormStyle();
    if (screen) {
        const QRect g = screen->availableGeometry();
        win->move(g.x() + (g.width() - win->width()) / 2, g.y() + (g.height() - win->height()) / 2);
    }

    auto* outer = new QVBoxLayout(win);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new TStretchImage(win);
    header->setObjectName(QStringLiteral("headerimg"));
    header->DrawBorderBottom = true;
    // Stays hidden until SetLanguage gets a picture for it.
    header->hide();
    outer->addWidget(header);

    auto* pcHolder = new QVBoxLayout;
    pcHolder->setContentsMargins(5, 10, 5, 5);
    auto* pc = new QTabWidget(win);
    pc->setObjectName(QStringLiteral("pc"));
    pcHolder->addWidget(pc);
    outer->addLayout(pcHolder, 1);

    // Each tab nests a scroll area, a content widget and the markup panel. The names and the Tag
    // property set here are what SetLanguage and PanelMouseWheel rely on.
    for (int32_t n : TabNumbers()) {
        auto* tab = new QWidget;
        tab->setObjectName(QStringLiteral("tab%1").arg(n));
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        auto* sb = new QScrollArea(tab);
        sb->setObjectName(QStringLiteral("sb%1").arg(n));
        sb->setProperty("Tag", n);
        sb->setFrameShape(QFrame::NoFrame);
        // Lets the content follow the width of the view, which fits with the horizontal scroll bar
        // being switched off.
        sb->setWidgetResizable(true);
        sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sb->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        sb->verticalScrollBar()->setTracking(true);
        auto* content = new QWidget;
        auto* contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(15, 15, 15, 15);
        auto* hp = new THTMLPanel(content);
        hp->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(cPanelPrefix)).arg(n));
        // Tells PanelMouseWheel which scroll area belongs to the panel that sent the event.
        hp->setProperty("Tag", n);
        hp->resize(750, 100);
        hp->LinkColor = ColorLinks;
        hp->TransparentColorBitmapRes = 0xFF00FF;
        hp->ParagraphHeight = 12;
        hp->ParagraphHeight2 = 6;
        hp->OnMouseWheel = [this](QObject* Sender, int Delta, bool& Handled) { PanelMouseWheel(Sender, Delta, Handled); };
        hp->SetAutoSize(true);
        contentLayout->addWidget(hp);
        // Takes up spare height below the panel, so a short page stays at the top.
        contentLayout->addStretch(1);
        sb->setWidget(content);
        tabLayout->addWidget(sb);
        // The caption is empty for now; SetLanguage sets it below.
        pc->addTab(tab, QString());
        if (n == ATab) pc->setCurrentWidget(tab);
    }

    // Fills the still empty captions and pages before the window becomes visible.
    SetLanguage(Language);
    win->show();
}

void TInfoDialogObj::ApplyFormStyle() {
    if (!FWindow) return;
    Qt::WindowFlags f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (WindowFormStyle == pfsSystemStayOnTop) f |= Qt::WindowStaysOnTopHint;
    // Leaves early when nothing changes, because setting the flags again would hide the window for
    // no gain.
    if (FWindow->windowFlags() == f) return;
    // setWindowFlags hides a visible window, so the state is read first and the window shown again
    // afterwards. A window under construction stays hidden.
    const bool visible = FWindow->isVisible();
    FWindow->setWindowFlags(f);
    if (visible) FWindow->show();
}

// Without a window the style is only stored, and ShowDialog applies it later.
void TInfoDialogObj::SetWindowFormStyle(TProgFormStyle AStyle) {
    if (AStyle == WindowFormStyle) return;
    WindowFormStyle = AStyle;
    ApplyFormStyle();
}

// An open window keeps its old thanks until SetLanguage writes the pages again.
void TInfoDialogObj::SetInfoThanks(const std::vector<std::string>& AThanks) { InfoThanks = AThanks; }

// Stores the language and rewrites whatever an open window shows. There is no early return for an
// unchanged language, so calling it again also refreshes the pages after other settings have
// changed.
void TInfoDialogObj::SetLanguage(int32_t ALanguage) {
    Language = ALanguage;
    if (!FWindow) return;
    FWindow->setWindowTitle(Q(S(844)));
    auto* pc = FWindow->findChild<QTabWidget*>(QStringLiteral("pc"));
    for (int32_t n : TabNumbers()) {
        if (auto* tab = FWindow->findChild<QWidget*>(QStringLiteral("tab%1").arg(n)); tab && pc) {
            const int i = pc->indexOf(tab);
            if (i >= 0) pc->setTabText(i, Q(S(TabCaptionEntry(n))));
        }
        if (auto* hp = FWindow->findChild<THTMLPanel*>(QStringLiteral("hp%1").arg(n))) {
            // Both link settings are in place before the panel receives its page.
            hp->URLAppendix = ProgURLRef;
            hp->URLAppendixForURLPart = std::string(LexavoLinks::MakerDomain);
            hp->SetHTML(GetTabText(n));
        }
    }
    if (auto* img = FWindow->findChild<TStretchImage*>(QStringLiteral("headerimg"))) {
        QImage picture;
        // The handler may leave the picture null, for example when a language has none; the header
        // is then hidden and the tabs move up.
        if (OnFetchHeaderImage) OnFetchHeaderImage(Language, picture);
        if (!picture.isNull()) {
            img->SetPicture(picture);
            img->setFixedHeight(img->OriginalImageHeight() + 1);
            img->show();
        } else {
            img->hide();
        }
    }
    FWindow->update();
}

std::string TInfoDialogObj::GetTabText(int32_t ATab) const {
    std::string t;
    GetTabText(ATab, t);
    return t;
}

// Composes the markup of one page from resource entries, built-in texts and the program's data.
// AText is cleared first, so an unknown number gives an empty text.
void TInfoDialogObj::GetTabText(int32_t ATab, std::string& AText) const {
    AText.clear();
    const int32_t lang = Language;
    switch (ATab) {
    case 5000:
        // Without help texts the heading is left out too, and the page starts with the next
        // section.
        if (!HelpTexts.empty()) {
            AText += "<b>" + S(814) + "</b><p2>";
            for (int32_t h : HelpTexts) AText += S(h) + "<p>";
        }
        if (HasBatchVersion) {
            // The batch version's page address is the program's own with a fixed ending; the link
            // replaces the placeholder <X> in entry 875.
            const std::string l = ProgWebsite + "-batch-version";
            AText += "<b>" + S(874) + "</b><p2>" + ReplaceAll(S(875), "<X>", Link(l)) + "<p>";
        }
        AText += "<b>" + S(876) + "</b><p2>" + S(877) + "<p>" + S(878);
        break;
    case 5001:
        AText = "<b>" + S(879) + "</b><p2>" + S(880) + "<p>" + S(881) + "<p>" + S(882);
        break;
    case 5002: {
        AText = lang == 6 ? "<b>Logiciels</b><p2>" : "<b>Software</b><p2>";
        AText += TFour{"Besides this program, we offer further software for working with texts and files. "
                       "All programs can be tried free of charge.",
                       "Neben diesem Programm bieten wir weitere Software für die Arbeit mit Texten und Dateien an. "
                       "Alle Programme können kostenlos ausprobiert werden.",
                       "Además de este programa, ofrecemos otro software para trabajar con textos y archivos. "
                       "Todos los programas se pueden probar gratuitamente.",
                       "Outre ce programme, nous proposons d'autres logiciels pour travailler avec des textes et des "
                       "fichiers. Tous les programmes peuvent être essayés gratuitement."}
                     .In(lang) +
                 "<p>";
        // Upper-cased to match the table: a ProgID of "tk" skips the TK entry and leaves the other
        // two.
        const std::string own = UTF8UpperCase(ProgID);
        for (const TOtherProgram& p : cOtherPrograms) {
            if (own == p.ID) continue;
            // Spanish and French use the English page name inside their own folder, for example
            // "/es/" followed by "file-lister".
            const std::string a = SiteAddress(lang) + (lang == 1 ? p.PageDE : p.PageEN);
            // The icon is a link with its address as hint. The start position is 0 for the icon
            // and 55 for the name and description beside it.
            AText += "<setstartx=0><remy><movey=3><hint=" + a + "><a=" + a + "><img=" + p.Icon +
                     "></a></hint><setremy><setstartx=55><b>" + (lang == 1 ? p.NameDE : p.NameEN) + "</b><br>" +
                     p.Description.In(lang) + "<p>";
        }
        // Resets the start position, which the last entry left at 55.
        AText += "<setstartx=0>" +
                 TFour{"All programs: ", "Alle Programme: ", "Todos los programas: ", "Tous les programmes : "}.In(lang) +
                 Link(SiteAddress(lang) + TFour{"software", "software", "software", "logiciels"}.In(lang));
        break;
    }
    case 5003: {
        // Already contains the language folder; the page names appended below are the same in all
        // languages.
        const std::string site = SiteAddress(lang);
        AText = "<b>" +
                TFour{"Individual Software", "Individuelle Software", "Software individual", "Logiciels sur mesure"}.In(lang) +
                "</b><p2>" +
                TFour{"We develop software tailored to your needs for Windows, Linux and macOS, from small tools to "
                      "complete applications.",
                      "Wir entwickeln auf Ihre Bedürfnisse zugeschnittene Software für Windows, Linux und macOS, vom "
                      "kleinen Werkzeug bis zur vollständigen Anwendung.",
                      "Desarrollamos software a medida para Windows, Linux y macOS, desde pequeñas herramientas hasta "
                      "aplicaciones completas.",
                      "Nous développons des logiciels adaptés à vos besoins pour Windows, Linux et macOS, du petit "
                      "outil à l'application complète."}
                    .In(lang) +
                "<p2>" + Link(site + "custom-software") + "<p>";
        AText += "<b>" +
                 TFour{"Web Applications and Web Design", "Webanwendungen und Webdesign", "Aplicaciones web y diseño web",
                       "Applications web et conception web"}
                     .In(lang) +
                 "</b><p2>" +
                 TFour{"We also create web applications and websites, designed and programmed individually.",
                       "Wir erstellen auch Webanwendungen und Websites, individuell gestaltet und programmiert.",
                       "También creamos aplicaciones web y sitios web, diseñados y programados de forma individual.",
                       "Nous créons aussi des applications web et des sites web, conçus et programmés individuellement."}
                     .In(lang) +
                 "<p2>" + Link(site + "web-applications") + "<p>";
        AText += "<b>" + TFour{"Other Services", "Weitere Leistungen", "Otros servicios", "Autres services"}.In(lang) +
                 "</b><p2>" +
                 TFour{"Ask us about text processing, data conversion and other services.",
                       "Fragen Sie uns nach Textverarbeitung, Datenkonvertierung und weiteren Leistungen.",
                       "Consúltenos sobre procesamiento de textos, conversión de datos y otros servicios.",
                       "Renseignez-vous sur le traitement de textes, la conversion de données et nos autres services."}
                     .In(lang) +
                 "<p2>" + Link(site + "services");
        break;
    }
    case 5005: {
        AText = "<b>" + S(852) + "</b><p2>";
        // Gives "2001-2004" when the first year is 2001 and the compilation year 2004, and just
        // "2001" when the two are equal or the compilation year is empty.
        const std::string years =
            (ProgCompilationYear.empty() || ProgYear == ProgCompilationYear) ? ProgYear : ProgYear + "-" + ProgCompilationYear;
        AText += ReplaceAll(TFour{"Copyright © <Y> Quennel. All rights reserved.", "Copyright © <Y> Quennel. Alle Rechte vorbehalten.",
                       "Copyright © <Y> Quennel. Todos los derechos reservados.",
                       "Copyright © <Y> Quennel. Tous droits réservés."}
                     .In(lang), "<Y>", years);
        AText += (lang == 4 ? "<p>Versión " : "<p>Version ") + ProgVersion + "<p>";
        if (!InfoThanks.empty()) {
            AText += "<br>" + TFour{"<b>Thanks</b><p2>", "<b>Danke</b><p2>", "<b>Agradecimientos</b><p2>",
                                    "<b>Remerciements</b><p2>"}
                                  .In(lang);
            // The lines go in as they are, so markup in them takes effect.
            for (const std::string& l : InfoThanks) AText += l + "<br>";
        }
        break;
    }
    default: break;
    }
}

// Qt defers the deletion of a closed window. Without clearing the pointer here, a ShowDialog in
// between would bring up the window that is about to vanish.
void TInfoDialogObj::FormClose() {
    // The window frees itself (it deletes on close); the component forgets it.
    FWindow = nullptr;
}

// Only asks for a repaint, as the layouts do the resizing. Resize events that arrive when no
// window is set are ignored.
void TInfoDialogObj::FormResize() {
    if (FWindow) FWindow->update();
}

// Scrolls the page on which the wheel was turned. The panel's Tag leads to the scroll area with
// the same number; a sender without that property is ignored.
void TInfoDialogObj::PanelMouseWheel(QObject* Sender, int ADelta, bool& AHandled) {
    (void)AHandled;  // not marked as handled
    if (!Sender || !FWindow) return;
    const QVariant tag = Sender->property("Tag");
    if (!tag.isValid()) return;
    auto* sb = FWindow->findChild<QScrollArea*>(QStringLiteral("sb%1").arg(tag.toInt()));
    if (!sb) return;
    QScrollBar* bar = sb->verticalScrollBar();
    // A positive delta scrolls up: from 200, a delta of 120 leads to 80. The scroll bar limits the
    // value to its range, so from 50 the same delta ends at 0.
    bar->setValue(bar->value() - ADelta);
}
