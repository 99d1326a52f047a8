// Language switch, framework menus, web links and the tray icon of the program object.
#include "QNLProgObj.h"
#include "SprConstsBiDi.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

#include <array>

#include "InterfaceFonts.h"
#include "LexavoLinks.h"
#include "SprResGlobal.h"

namespace {

// Only the bytes A to Z change, independent of the locale, so UTF-8 sequences in an address pass
// through untouched.
std::string LowerAscii(std::string S)
{
    for (char& C : S)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return S;
}

bool StartsWith(const std::string& S, std::string_view P) { return S.compare(0, P.size(), P) == 0; }

void ReplaceAll(std::string& S, const std::string& From, const std::string& To)
{
    // An empty From would be found at every position, so the loop below would never end.
    if (From.empty()) return;
    size_t P = 0;
    while ((P = S.find(From, P)) != std::string::npos) {
        S.replace(P, From.size(), To);
        // Continuing behind the inserted text keeps a replacement that contains From from being
        // replaced again.
        P += To.size();
    }
}

// The scheme of an address ("http", "mailto", ...), lower-cased; empty when it has none.
std::string SchemeOf(const std::string& A)
{
    if (A.empty() || !std::isalpha(static_cast<unsigned char>(A[0]))) return std::string();
    for (size_t i = 1; i < A.size(); ++i) {
        const unsigned char C = static_cast<unsigned char>(A[i]);
        if (C == ':') {
            // "www.example:8080" has no scheme: a scheme is followed by "//" or is a
            // known one-part scheme such as mailto.
            const std::string S = LowerAscii(A.substr(0, i));
            if (A.compare(i + 1, 2, "//") == 0 || S == "mailto" || S == "file" || S == "javascript" ||
                S == "data" || S == "tel")
                return S;
            return std::string();
        }
        // A character that cannot be part of a scheme ends the search, so in "example.com/a:b" the
        // slash stops it before the colon is reached.
        if (!std::isalnum(C) && C != '+' && C != '-' && C != '.') return std::string();
    }
    return std::string();
}

// One program of the maker in the software menu: web address and descriptions in English,
// German, Spanish, French and Italian.
struct TSoftwareEntry {
    // The address becomes the front of the menu caption and is cut out again at the first " - "
    // when the item is clicked, so it must not contain that sequence itself.
    const char* Address;
    const char* EN;
    const char* DE;
    const char* ES;
    const char* FR;
    const char* IT;
};

// The position in this table is the number in the item name: entry 0 belongs to m_software0. Slots
// up to 19 without an entry are hidden by ApplyCaptions, so with the eight entries here
// m_software8 to m_software19 stay out of sight. Entries beyond the twentieth would never be
// shown.
const TSoftwareEntry SoftwareEntries[] = {
    {LEXAVO_URL_PRODUCT_EN, "Create words and count texts", "Wörter erzeugen und Texte zählen",
     "Crear palabras y contar textos", "Créer des mots et compter des textes", "Creare parole e contare testi"},
    {LEXAVO_DOMAIN "/textkit", "Edit many text files at once", "Viele Textdateien auf einmal bearbeiten",
     "Editar muchos archivos de texto a la vez", "Modifier plusieurs fichiers texte à la fois",
     "Modificare molti file di testo insieme"},
    {LEXAVO_DOMAIN "/filerename", "Rename files by rules", "Dateien nach Regeln umbenennen",
     "Renombrar archivos con reglas", "Renommer des fichiers selon des règles",
     "Rinominare file secondo regole"},
    {LEXAVO_DOMAIN "/listsorter", "Sort and clean lists", "Listen sortieren und bereinigen",
     "Ordenar y limpiar listas", "Trier et nettoyer des listes", "Ordinare e pulire elenchi"},
    {LEXAVO_DOMAIN "/checksums", "Compute and compare checksums", "Prüfsummen berechnen und vergleichen",
     "Calcular y comparar sumas de control", "Calculer et comparer des sommes de contrôle",
     "Calcolare e confrontare checksum"},
    {LEXAVO_DOMAIN "/encodingconverter", "Convert text encodings", "Textkodierungen umwandeln",
     "Convertir codificaciones de texto", "Convertir les encodages de texte",
     "Convertire le codifiche dei testi"},
    {LEXAVO_DOMAIN "/namegenerator", "Invent names for anything", "Namen für alles erfinden",
     "Inventar nombres para todo", "Inventer des noms pour tout", "Inventare nomi per ogni cosa"},
    {LEXAVO_DOMAIN "/passwordmaker", "Make pronounceable passwords", "Aussprechbare Passwörter erzeugen",
     "Crear contraseñas pronunciables", "Créer des mots de passe prononçables",
     "Creare password pronunciabili"},
};

// Slots 0 to 19 are for the table above, 20 opens the info dialog, 21 is a divider, and 22 and 23
// are links to web pages.
constexpr int32_t SoftwareItemCount = 24;   // m_software0 .. m_software23

// The object's type decides which setter is used; an object of another type is left as it is.
void SetItemCaption(QObject* O, const QString& C)
{
    if (auto* M = qobject_cast<QMenu*>(O))
        M->setTitle(C);
    else if (auto* A = qobject_cast<QAction*>(O))
        A->setText(C);
    else if (auto* L = qobject_cast<QLabel*>(O))
        L->setText(C);
    else if (auto* B = qobject_cast<QAbstractButton*>(O))
        B->setText(C);
}

// A menu has to be tested before QWidget, because QMenu is a widget too. Its entry in the menu bar
// is its menuAction; setVisible on the menu itself would concern the popup window instead.
void SetItemVisible(QObject* O, bool V)
{
    if (auto* A = qobject_cast<QAction*>(O))
        A->setVisible(V);
    else if (auto* M = qobject_cast<QMenu*>(O))
        M->menuAction()->setVisible(V);
    else if (auto* W = qobject_cast<QWidget*>(O))
        W->setVisible(V);
}

} // namespace

// ---------------------------------------------------------------- web addresses

std::string TQNLProgObj::GetWebAddress(int32_t AKind) const
{
    const int32_t L = FLanguage;
    // Languages without an address of their own, Italian (9) among them, use the English one,
    // although TextByLanguage does have Italian texts.
    const std::string Own = L == 1 ? ProgWebsiteDE : L == 4 ? ProgWebsiteES : L == 6 ? ProgWebsiteFR
                                                                                     : ProgWebsiteEN;
    auto ByLang = [L](const char* DE, const char* ES, const char* FR, const char* Other) {
        return std::string(L == 1 ? DE : L == 4 ? ES : L == 6 ? FR : Other);
    };
    switch (AKind) {
    case 1: return Own;
    // Subpages are formed by appending to the program's address, so for language 1 kind 4 gives
    // ProgWebsiteDE followed by "-hilfe".
    case 4: return Own + ByLang("-hilfe", "-ayuda", "-aide", "-help");
    case 5: return Own + ByLang("-funktionen", "-funciones", "-fonctions", "-functions");
    case 6: return Own + "-faq";
    case 7: return Own + ByLang("-changelog", "-modificaciones", "-modifications", "-changelog");
    case 8: return Own + ByLang("-support", "-soporte", "-support", "-support");
    case 9:
        return ByLang(LEXAVO_URL_CUSTOM_SOFTWARE_DE, LEXAVO_URL_CUSTOM_SOFTWARE_ES,
                      LEXAVO_URL_CUSTOM_SOFTWARE_FR, LEXAVO_URL_CUSTOM_SOFTWARE);
    case 10:
        return ByLang(LEXAVO_URL_ADAPT_SOFTWARE_DE, LEXAVO_URL_ADAPT_SOFTWARE_ES, LEXAVO_URL_ADAPT_SOFTWARE_FR,
                      LEXAVO_URL_ADAPT_SOFTWARE);
    case 14:
        return ByLang(LEXAVO_URL_QA_PORTAL_DE, LEXAVO_URL_QA_PORTAL, LEXAVO_URL_QA_PORTAL,
                      LEXAVO_URL_QA_PORTAL);
    // An unknown kind gives an empty address, which CompleteWebLink passes on as empty and
    // OpenWebLink answers with false.
    default: return std::string();
    }
}

std::string TQNLProgObj::GetURLRef(const std::string& AOrigin) const
{
    // With the ProgID "ABC", the origin "m" and the language code "de" this gives "&rf=abcmwde"
    // followed by the version date. The result depends on FLanguage, so a stored copy is out of
    // date after a language change.
    return "&rf=" + LowerAscii(ProgID) + AOrigin + "w" + LanguageIDToISOCode(FLanguage, false) +
           GetProgVersionAsYYMMDD();
}

std::string TQNLProgObj::TextByLanguage(const std::string& AEN, const std::string& ADE, const std::string& AES,
                                        const std::string& AFR, const std::string& AIT) const
{
    // The numbers are the same language IDs that GetWebAddress uses; every other language gets the
    // English text.
    switch (FLanguage) {
    case 1: return ADE;
    case 4: return AES;
    case 6: return AFR;
    case 9: return AIT;
    default: return AEN;
    }
}

// Turns a typed address or a whole menu caption into a URL that can be opened. It first strips the
// caption parts, then settles the scheme, and last adds the reference for the maker's own pages.
// An empty result means that nothing may be opened.
std::string TQNLProgObj::CompleteWebLink(const std::string& AAddress, const std::string& AOrigin) const
{
    const std::string Suffix = AOrigin.empty() ? std::string() : GetURLRef(AOrigin);
    std::string A = AAddress;
    // Menu captions carry a description after the address, and "&" marks accelerators.
    const size_t Dash = A.find(" - ");
    if (Dash != std::string::npos) A.erase(Dash);
    // This has to happen before the suffix is added, because the suffix itself starts with "&".
    A.erase(std::remove(A.begin(), A.end(), '&'), A.end());
    while (!A.empty() && static_cast<unsigned char>(A.back()) <= ' ') A.pop_back();
    // Everything up to the space character counts as blank at both ends. The cast to unsigned
    // keeps UTF-8 bytes above 127 from comparing as negative and being trimmed too.
    size_t B = 0;
    while (B < A.size() && static_cast<unsigned char>(A[B]) <= ' ') ++B;
    A.erase(0, B);
    if (A.empty()) return std::string();

    const std::string Scheme = SchemeOf(A);
    if (!Scheme.empty()) {
        // An address with a scheme is taken as it is, and only these schemes are opened.
        if (Scheme != "http" && Scheme != "https" && Scheme != "mailto" && Scheme != "file")
            return std::string();
    } else if (StartsWith(A, "www.") || StartsWith(A, "de.") || StartsWith(A, "en.") || StartsWith(A, "es.") ||
               StartsWith(A, "fr.")) {
        A = "http://" + A;
    } else {
        A = "http://www." + A;
    }

    // The scheme is determined again because A may have received one just now. The suffix is left
    // off for mailto and file addresses, and for those with a "#", where it would end up in the
    // fragment, which a browser does not send to the server.
    const std::string S = SchemeOf(A);
    if ((S == "http" || S == "https") && !Suffix.empty() &&
        LowerAscii(A).find(LowerAscii(std::string(LexavoLinks::MakerDomain))) != std::string::npos &&
        A.find('#') == std::string::npos) {
        // A suffix after a bare host name follows a slash.
        const size_t HostStart = A.find("//") + 2;
        if (A.find('/', HostStart) == std::string::npos) A += "/";
        A += Suffix;
    }
    // Every "&" of the address itself was removed above, so these two lines act where the suffix
    // was joined on, for a path that ends in ".de" or ".com".
    ReplaceAll(A, ".de&", ".de/&");
    ReplaceAll(A, ".com&", ".com/&");
    return A;
}

// Returns false when CompleteWebLink rejects the address. A URLOpener that is set takes the place
// of the desktop's browser, and its result is returned unchanged.
bool TQNLProgObj::OpenWebLink(const std::string& AAddress, const std::string& AOrigin)
{
    const std::string URL = CompleteWebLink(AAddress, AOrigin);
    if (URL.empty()) return false;
    if (URLOpener) return URLOpener(URL);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(URL), QUrl::TolerantMode));
}

// ---------------------------------------------------------------- language

namespace {

// Installs Qt's own translations (Debian's qt6-translations-l10n) for the language in
// place of the previous language's; false when there are none (English, or not installed).
bool InstallQtTranslations(int32_t ALanguage)
{
    // One translator of Qt's own texts (file dialogs, standard buttons, context menus of
    // edits) at a time: the previous language's goes when another is chosen.
    // Start-up sets the language twice; the same language keeps the translator it has
    // (loading and installing one again would send every widget a language change).
    static QTranslator* Installed = nullptr;
    // The value -1 stands for no language so far, so the first call does not take the shortcut
    // below.
    static int32_t InstalledLanguage = -1;
    // Without an application object nothing can be installed. Returning before the language is
    // recorded lets a later call for the same language still do the work.
    if (!QCoreApplication::instance()) return false;
    if (ALanguage == InstalledLanguage) return Installed != nullptr;
    // Recorded even if nothing is found below, so a language without Qt translations is not
    // searched for again on each call.
    InstalledLanguage = ALanguage;
    // The old translator goes before the new language is examined; otherwise a change to English,
    // which returns early below, would leave Qt's texts in the previous language.
    if (Installed) {
        QCoreApplication::removeTranslator(Installed);
        delete Installed;
        Installed = nullptr;
    }
    const QLocale Locale = LanguageLocale(ALanguage);
    // Qt's built-in texts are English, so there is nothing to load. The C locale is what
    // LanguageLocale returns for the code "xx".
    if (Locale.language() == QLocale::C || Locale.language() == QLocale::English) return false;
    // The translator has no parent. Once installed it is kept through the static pointer; if
    // neither folder has a matching file it is deleted at the end.
    auto* T = new QTranslator();
    for (const QString& Folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QStringLiteral("/usr/share/qt6/translations")})
        if (T->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"), Folder)) {
            QCoreApplication::installTranslator(T);
            Installed = T;
            return true;
        }
    delete T;
    return false;
}

}  // namespace

QLocale LanguageLocale(int32_t ALanguage)
{
    std::string Code = LanguageIDToISOCode(static_cast<LanguageID>(ALanguage), false);
    if (Code == "xx") return QLocale::c();
    // Qt names its translation files for these two languages with the country, so the bare codes
    // are completed before the locale is made.
    if (Code == "pt") Code = "pt_BR";
    else if (Code == "zh") Code = "zh_CN";
    return QLocale(QString::fromStdString(Code));
}

// Switches everything that shows text or holds an address to the new language. Without a main form
// the settings object, the info dialog and the window title are still handled, and only the steps
// for windows, menus and tray are left out. It can be called again at any time, since each caption
// is set anew from the resources.
void TQNLProgObj::SetLanguage(int32_t ALanguage)
{
    if (MainForm) MainForm->setUpdatesEnabled(false);
    // Has to be set before the calls below: GetURLRef, GetWebAddress and ApplyCaptions read
    // FLanguage and not the parameter.
    FLanguage = ALanguage;
    InstallQtTranslations(ALanguage);
    // Before any caption is set and measured in the language.
    ApplyInterfaceFont(LanguageLocale(ALanguage));
    // The reference contains the language code, so the copies held by the settings object and the
    // info dialog are renewed on every change.
    SettingsObj->SetContainersURLAppendix(GetURLRef("w"), std::string(LexavoLinks::MakerDomain));
    SettingsObj->SetLanguage(ALanguage);
    SettingsObj->SetComponentsLanguage(ALanguage);
    SettingsObj->ProgURLRef = GetURLRef("e");
    if (InfoDialogObj) {
        InfoDialogObj->ProgWebsite = GetWebAddress(1);
        InfoDialogObj->ProgURLRef = GetURLRef("h");
        InfoDialogObj->SetLanguage(ALanguage);
    }
    // The title comes before the tray part below, which copies the main form's title into the
    // tooltip.
    if (!ProgNameDE.empty()) ApplyWindowTitle();
    if (!MainForm) return;
    ApplyBiDiModeToWindows(ALanguage);
    ApplyCaptions();
    // A tray icon that does not exist yet needs nothing here, because CreateTrayIcon reads its
    // menu texts from the resources when it runs.
    if (FTrayIconCreated && FTrayIcon) {
        FTrayIcon->setToolTip(MainForm->windowTitle());
        if (FTrayShowItem) FTrayShowItem->setText(QString::fromStdString(SprResString(233)));
        if (FTrayExitItem) FTrayExitItem->setText(QString::fromStdString(SprResString(236)));
    }
    // Ends the repaint stop from the start of the method, so the form is redrawn once with all
    // captions in place. Any new early return in between has to switch updates on again.
    MainForm->setUpdatesEnabled(true);
}

// Needs a main form, which SetLanguage has checked before the call.
void TQNLProgObj::ApplyBiDiModeToWindows(int32_t ALanguage)
{
    // Windows, menus and dialogs made from now on take the application's direction;
    // the main form, its menus (windows of their own) and every window open now are
    // mirrored in place.
    QGuiApplication::setLayoutDirection(IsRightToLeftLanguage(ALanguage) ? Qt::RightToLeft : Qt::LeftToRight);
    ApplyLanguageBiDiMode(MainForm, ALanguage);
    for (QMenu* M : MainForm->findChildren<QMenu*>()) ApplyLanguageBiDiMode(M, ALanguage);
    // This also reaches the tray menu, which has no parent and is therefore not found among the
    // children of the main form.
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W != MainForm) ApplyLanguageBiDiMode(W, ALanguage);
}

// Finds the items by object name, not through stored pointers, so it serves menus made by
// BuildMainMenu as well as items the form brings along under the same names. Items added later
// keep their raw name as text until this runs again. MainForm must be set.
void TQNLProgObj::ApplyCaptions()
{
    const std::string Own = GetWebAddress(1);
    auto T = [](int32_t N) { return SprResString(N); };
    // The form "address - description" is more than display: WebLinkMenuClick passes the caption
    // on, and CompleteWebLink takes the part before " - " as the address. Changing the separator
    // here means changing it there too.
    auto WithAddr = [this](int32_t Kind, int32_t N) { return GetWebAddress(Kind) + " - " + SprResString(N); };

    const QList<QObject*> All = MainForm->findChildren<QObject*>();
    for (QObject* O : All) {
        const std::string Name = O->objectName().toStdString();
        if (Name.empty()) continue;
        std::string C;
        // Known with an empty C leaves the caption as it is; this is the case for empty program
        // slots. Unknown names are not touched at all.
        bool Known = true;
        if (Name == "m_settings") C = T(12);
        else if (Name == "m_settings_codepage") C = T(240) + " " + T(595);
        else if (Name == "m_settings_systemintegeration") C = T(775);
        else if (Name == "m_settings_fileassociations") C = T(778);
        else if (Name == "m_settings_filefolderassociations") C = T(777);
        else if (Name == "m_settings_language") C = T(820);
        else if (Name == "m_settings_save") C = T(828) + "...";
        else if (Name == "m_settings_reset") C = T(838);
        else if (Name == "m_software") C = T(815);
        else if (Name == "m_software20") C = T(871);
        else if (Name == "m_software22") C = WithAddr(9, 872);
        else if (Name == "m_software23") C = WithAddr(10, 873);
        else if (Name == "m_info") {
            // Qt shows "&&" as a plain "&" and takes a single one as an accelerator mark, so the
            // first one is doubled: "A & B" becomes "A && B".
            C = T(817);
            const size_t P = C.find('&');
            if (P != std::string::npos) C.insert(P, "&");
        }
        else if (Name == "m_info0") C = T(844);
        else if (Name == "m_info1") C = T(845);
        else if (Name == "m_info2") C = T(847);
        else if (Name == "m_info3") C = T(849);
        else if (Name == "m_info5") C = T(851);
        else if (Name == "m_info9") C = WithAddr(1, 861);
        else if (Name == "m_info10") C = WithAddr(4, 862);
        else if (Name == "m_info11") C = WithAddr(5, 863);
        else if (Name == "m_info12") C = WithAddr(7, 867);
        else if (Name == "m_info13") C = WithAddr(6, 864);
        else if (Name == "m_info14") C = WithAddr(8, 866);
        else if (Name == "m_info15") C = WithAddr(14, 868);
        else if (Name == "m_info17") C = WithAddr(10, 870);
        else if (Name == "MacPreferences") C = FLanguage == 0 ? std::string("Preferences") : T(12);
        else if (StartsWith(Name, "m_software") && Name.size() > 10) {
            // m_software0 .. m_software19: the maker's other programs.
            bool Digits = true;
            for (size_t i = 10; i < Name.size(); ++i)
                if (!std::isdigit(static_cast<unsigned char>(Name[i]))) Digits = false;
            // "m_software" has 10 characters, so the number starts at index 10. "m_software7"
            // gives 7; a name with other characters there gives -1 and is left alone, as is the
            // divider m_software21, whose number is above 19.
            const int32_t N = Digits ? std::atoi(Name.c_str() + 10) : -1;
            if (N >= 0 && N <= 19) {
                if (N < static_cast<int32_t>(std::size(SoftwareEntries))) {
                    const TSoftwareEntry& E = SoftwareEntries[N];
                    C = std::string(E.Address) + " - " + TextByLanguage(E.EN, E.DE, E.ES, E.FR, E.IT);
                    // An entry whose address begins with this program's own address is hidden.
                    // Visibility is set both ways on each run, because Own changes with the
                    // language. An empty Own would match every entry and hide them all.
                    SetItemVisible(O, !StartsWith(C, Own));
                } else {
                    // No program in this slot.
                    SetItemVisible(O, false);
                }
            } else {
                Known = false;
            }
        } else {
            Known = false;
        }
        if (Known && !C.empty()) SetItemCaption(O, QString::fromStdString(C));
    }

    // Menu entries of the custom settings pages.
    const int32_t Tabs = SettingsObj->GetCustomTabCount();
    for (int32_t i = 0; i < Tabs; ++i) {
        // The number has to match the one BuildMainMenu puts into the item name. A tab without a
        // menu item is skipped.
        const QString N = QStringLiteral("m_settings_tab%1").arg(i);
        if (QAction* A = MainForm->findChild<QAction*>(N))
            A->setText(QString::fromStdString(SettingsObj->GetTabMenuCaption(i)));
    }

    // The labels show the bare address; a click does not read it back, as LinkLabelClick asks
    // GetWebAddress again.
    for (const auto& L : LinkLabels)
        if (L) L->setText(QString::fromStdString(Own));
}

// ---------------------------------------------------------------- menus

QAction* TQNLProgObj::CreateMenuItem(const std::string& AName, QMenu* AOwner, bool AWithHandler, int32_t ATag)
{
    // The parent decides whether ApplyCaptions can find the item, since it searches the children
    // of the main form; adding an action to a menu does not make the menu its owner. The name
    // serves as text until the captions are set.
    auto* A = new QAction(QString::fromStdString(AName), MainForm ? static_cast<QObject*>(MainForm.data())
                                                                   : static_cast<QObject*>(this));
    A->setObjectName(QString::fromStdString(AName));
    A->setProperty("Tag", ATag);
    // Callers that connect a handler of their own pass false, otherwise one click would also open
    // a settings page.
    if (AWithHandler) connect(A, &QAction::triggered, this, [this, A]() { SettingsMenuClick(A); });
    if (AOwner) AOwner->addAction(A);
    return A;
}

// Unlike CreateMenuItem this sets the final caption at once and connects nothing;
// RefreshProfilesMenu connects its items itself.
QAction* TQNLProgObj::CreateNamedMenuItem(const std::string& AName, const std::string& ACaption, QMenu* AOwner)
{
    // A "-" caption makes a separator. It keeps no text: styles draw a separator with text
    // as a labelled section, which would show a stray "-" item.
    const bool Separator = ACaption == "-";
    auto* A = new QAction(Separator ? QString() : QString::fromStdString(ACaption),
                          MainForm ? static_cast<QObject*>(MainForm.data()) : static_cast<QObject*>(this));
    A->setObjectName(QString::fromStdString(AName));
    A->setProperty("Tag", 0);
    if (Separator) A->setSeparator(true);
    if (AOwner) AOwner->addAction(A);
    return A;
}

// Adds only what is missing, so a form may bring its own menus and a second call does not double
// them. The items carry their names as text at first, so SetLanguage or ApplyCaptions has to run
// afterwards.
void TQNLProgObj::BuildMainMenu()
{
    if (!MainForm) return;
    // 1. main menu
    if (auto* MW = qobject_cast<QMainWindow*>(MainForm.data())) {
        // QMainWindow creates its menu bar on the first request, so this pointer is not null.
        MainMenu = MW->menuBar();
        if (MainMenu->objectName().isEmpty()) MainMenu->setObjectName(QStringLiteral("MainMenu"));
    } else {
        MainMenu = MainForm->findChild<QMenuBar*>();
        if (!MainMenu) {
            MainMenu = new QMenuBar(MainForm);
            MainMenu->setObjectName(QStringLiteral("MainMenu"));
        }
    }

    auto Divider = [this](const std::string& Name, QMenu* M) { CreateNamedMenuItem(Name, "-", M); };

    // 2. settings menu
    if (MenuSettings) {
        QMenu* M = MainForm->findChild<QMenu*>(QStringLiteral("m_settings"));
        // Only a menu made here is added to the bar; one that already exists keeps its place and
        // is merely filled if it is empty.
        bool Append = false;
        if (!M) {
            M = new QMenu(QStringLiteral("m_settings"), MainMenu);
            M->setObjectName(QStringLiteral("m_settings"));
            Append = true;
        }
        if (M->actions().isEmpty()) {
            M->setTitle(QStringLiteral("m_settings"));
            // Counts the entries since the last numbered divider, so that such a divider is set
            // only when something stands above it. With two plain tabs, a language page and no
            // system page, C is 2 at the first divider and then 0, so m_settings_divider2 is left
            // out, and the language item raises C to 1 for the third.
            int32_t C = 0;
            const int32_t Tabs = SettingsObj->GetCustomTabCount();
            for (int32_t i = 0; i < Tabs; ++i) {
                // The tag is the page number that SettingsMenuClick hands to ShowSettings: the tab
                // index for custom pages, and 7000 upwards for the built-in ones.
                CreateMenuItem("m_settings_tab" + std::to_string(i), M, true, i);
                ++C;
                if (SettingsObj->GetTabDividerAfter(i)) {
                    Divider("m_settings_tab" + std::to_string(i) + "_divider", M);
                    ++C;
                }
            }
            if (FSettingsTabCodePage) {
                CreateMenuItem("m_settings_codepage", M, true, 7000);
                ++C;
            }
            if (C > 0 && FSettingsTabLanguage) {
                Divider("m_settings_divider1", M);
                C = 0;
            }
            if (SettingsTabFileAssociations || SettingsTabAutoStart || SettingsTabContextMenu ||
                SettingsTabProgramShortCut || SettingsTabAlwaysOnTop) {
                CreateMenuItem("m_settings_systemintegeration", M, true, 7003);
                ++C;
                // A second item for the same page 7003. Its name depends on SettingsTabContextMenu
                // because ApplyCaptions picks the text by name.
                if (SettingsTabFileAssociations)
                    CreateMenuItem(SettingsTabContextMenu ? "m_settings_filefolderassociations"
                                                          : "m_settings_fileassociations",
                                   M, true, 7003);
            }
            if (C > 0 && FSettingsTabLanguage) {
                Divider("m_settings_divider2", M);
                C = 0;
            }
            if (FSettingsTabLanguage) {
                CreateMenuItem("m_settings_language", M, true, 7001);
                ++C;
            }
            if (C > 0 && (FSettingsTabSaveSettings || MenuSettingsShowReset)) Divider("m_settings_divider3", M);
            if (FSettingsTabSaveSettings) CreateMenuItem("m_settings_save", M, true, 7002);
            if (MenuSettingsShowReset) {
                // Created without the standard handler, since a reset opens no settings page.
                QAction* R = CreateMenuItem("m_settings_reset", M, false, 0);
                connect(R, &QAction::triggered, this, [this, R]() { ResetMenuClick(R); });
            }
        }
        if (Append) MainMenu->addMenu(M);
    }

    // 3. software menu
    if (MenuSoftware && !MainForm->findChild<QObject*>(QStringLiteral("m_software"))) {
        auto* M = new QMenu(QStringLiteral("m_software"), MainMenu);
        M->setObjectName(QStringLiteral("m_software"));
        for (int32_t i = 0; i < SoftwareItemCount; ++i) {
            const std::string N = "m_software" + std::to_string(i);
            if (i == 21) {
                Divider(N, M);
                continue;
            }
            // Tag 5002 is the one m_info2 has as well, so both items open the same page of the
            // info dialog.
            QAction* A = CreateMenuItem(N, M, false, i == 20 ? 5002 : 0);
            if (i == 20)
                connect(A, &QAction::triggered, this, [this, A]() { InfoMenuClick(A); });
            else
                connect(A, &QAction::triggered, this, [this, A]() { WebLinkMenuClick(A); });
        }
        MainMenu->addMenu(M);
    }

    // 4. info menu
    if (MenuInfo && !MainForm->findChild<QObject*>(QStringLiteral("m_info"))) {
        auto* M = new QMenu(QStringLiteral("m_info"), MainMenu);
        M->setObjectName(QStringLiteral("m_info"));
        // The tags start at 5000, so even item 0 has a tag other than zero, which InfoMenuClick
        // requires.
        for (int32_t i : {0, 1, 2, 3, 5}) {
            QAction* A = CreateMenuItem("m_info" + std::to_string(i), M, false, 5000 + i);
            if (i == 0) A->setShortcut(QKeySequence(Qt::Key_F1));
            connect(A, &QAction::triggered, this, [this, A]() { InfoMenuClick(A); });
        }
        Divider("m_info_divider", M);
        for (int32_t i : {9, 10, 11, 12, 13, 14, 15, 17}) {
            // These items need no tag, as their address is read from the caption.
            QAction* A = CreateMenuItem("m_info" + std::to_string(i), M, false, 0);
            connect(A, &QAction::triggered, this, [this, A]() { WebLinkMenuClick(A); });
        }
        MainMenu->addMenu(M);
    }
}

// Rebuilds the profile entries at the end of the settings menu. It has to be called again whenever
// the list of profiles changes, and does nothing before the menu exists.
void TQNLProgObj::RefreshProfilesMenu()
{
    if (!MainForm) return;
    QMenu* M = MainForm->findChild<QMenu*>(QStringLiteral("m_settings"));
    if (!M) return;
    const QList<QAction*> Items = M->actions();
    // The divider shares the name prefix and is removed with the profiles, so an empty list leaves
    // no divider behind.
    for (int i = Items.size() - 1; i >= 0; --i)
        if (Items[i]->objectName().startsWith(QStringLiteral("m_settings_profiles_"))) {
            M->removeAction(Items[i]);
            delete Items[i];
        }
    const TStrArray Names = SettingsObj->ListProfileNames(true, true);
    if (Names.empty()) return;
    CreateNamedMenuItem("m_settings_profiles_divider", "-", M);
    for (size_t k = 0; k < Names.size(); ++k) {
        QAction* A = CreateNamedMenuItem("m_settings_profiles_" + std::to_string(k), Names[k], M);
        // The caption is the profile name as it stands; "&" must show as itself.
        A->setText(QString::fromStdString(Names[k]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The text has doubled "&" characters and cannot serve as the name, so ProfileMenuClick
        // reads the unchanged name from this property.
        A->setProperty("ProfileName", QString::fromStdString(Names[k]));
        connect(A, &QAction::triggered, this, [this, A]() { ProfileMenuClick(A); });
    }
}

// ---------------------------------------------------------------- click handlers

namespace {
// An object without the property gives 0, as a null pointer does.
int32_t TagOf(QObject* O) { return O ? O->property("Tag").toInt() : 0; }
std::string CaptionOf(QObject* O)
{
    if (auto* A = qobject_cast<QAction*>(O)) return A->text().toStdString();
    return std::string();
}
} // namespace

void TQNLProgObj::ShowSettings(int32_t APage)
{
    // The window itself comes from this callback; if none is set, the call has no effect.
    if (SettingsWindowBuilder) SettingsWindowBuilder(*SettingsObj, APage);
}

void TQNLProgObj::SettingsMenuClick(QObject* ASender) { ShowSettings(TagOf(ASender)); }

void TQNLProgObj::InfoMenuClick(QObject* ASender)
{
    const int32_t Tag = TagOf(ASender);
    if (Tag != 0 && InfoDialogObj) InfoDialogObj->ShowInfo(Tag);
}

void TQNLProgObj::WebLinkMenuClick(QObject* ASender) { OpenWebLink(CaptionOf(ASender), "m"); }

void TQNLProgObj::ProfileMenuClick(QObject* ASender)
{
    if (!ASender) return;
    const std::string Name = ASender->property("ProfileName").toString().toStdString();
    SettingsObj->LoadSettings(Name, true);
}

void TQNLProgObj::ResetMenuClick(QObject*) { SettingsObj->ResetToDefaults(); }

void TQNLProgObj::LinkLabelClick(QObject*) { OpenWebLink(GetWebAddress(1), "s"); }

// ---------------------------------------------------------------- tray icon

void TQNLProgObj::CreateTrayIcon()
{
    if (FTrayIconCreated) return;
    FTrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason R) {
        // Other kinds of activation are ignored here; the context menu is opened by Qt.
        if (R == QSystemTrayIcon::DoubleClick) TrayShowClick();
    });
    // Made without a parent, and setContextMenu does not take ownership, so the menu has to stay
    // alive through FTrayMenu as long as the icon uses it.
    FTrayMenu = new QMenu();
    FTrayShowItem = FTrayMenu->addAction(QString::fromStdString(SprResString(233)));
    FTrayMenu->addSeparator();
    FTrayExitItem = FTrayMenu->addAction(QString::fromStdString(SprResString(236)));
    connect(FTrayShowItem, &QAction::triggered, this, [this]() { TrayShowClick(); });
    connect(FTrayExitItem, &QAction::triggered, this, [this]() { TrayExitClick(); });
    FTrayIcon->setContextMenu(FTrayMenu);
    FTrayIconCreated = true;
    // Without either condition the icon exists but stays hidden until the main form is minimized.
    ShowTrayIcon(TrayIconAlwaysVisible || (FEnableParameterTray && HasParam("-tray")));
    // The window-state hook is part of the event filter installed on the main form.
}

void TQNLProgObj::ShowTrayIcon(bool AVisible)
{
    if (FTrayIcon) FTrayIcon->setVisible(AVisible);
}

void TQNLProgObj::FormWindowStateChangeHook()
{
    if (!FTrayIconCreated || !TrayMinimizeToTrayIcon || !MainForm) return;
    if (MainForm->windowState() & Qt::WindowMinimized) {
        // The icon appears before the form is hidden, so there is always a way back to the window.
        // The state is a set of flags, hence the bit test.
        ShowTrayIcon(true);
        MainForm->hide();
    }
}

void TQNLProgObj::TrayShowClick()
{
    if (!MainForm || !FTrayIconCreated) return;
    // Only the minimized flag is cleared, so a window that was maximized comes back maximized.
    MainForm->setWindowState(MainForm->windowState() & ~Qt::WindowMinimized);
    MainForm->show();
    MainForm->activateWindow();
    if (!TrayIconAlwaysVisible) ShowTrayIcon(false);
}

void TQNLProgObj::TrayExitClick()
{
    if (!MainForm) return;
    // close() delivers the close event before it returns, so the flag must be set first for a
    // handler of that event to see it.
    ExitRequested = true;
    MainForm->close();
}
