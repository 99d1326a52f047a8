/*
 * Connects the program's main form with the settings object and the info dialog object, both of
 * which it owns. Values set here are mirrored into the settings object; changes made there come
 * back through callbacks installed by the constructor, update the fields here and go on to the
 * program's own handlers. The calls that build the settings pages turn program text numbers into
 * UI-table entries where needed and return the settings object's answer. The date functions derive
 * year and version from the compilation date text. The setters and page calls need the settings
 * object, so the constructor creates it before anything else can use it.
 */
#include "QNLProgObj.h"
#include "ZelInfoDialogObj.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

#include "LexavoLinks.h"
#include "SprResGlobal.h"
#include "ZelDialogObjects.h"
#include "ZelSettingsWindow.h"

// ---------------------------------------------------------------- messages

std::function<void(const std::string&, const std::string&, bool)> ProgObjMessageHandler;

void ShowProgObjMessage(const std::string& ACaption, const std::string& AText, bool AIsError)
{
    // An assigned handler replaces the message box completely, so no modal window opens and the
    // call returns as soon as the handler does.
    if (ProgObjMessageHandler) {
        ProgObjMessageHandler(ACaption, AText, AIsError);
        return;
    }
    QMessageBox Box(AIsError ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromStdString(ACaption), QString::fromStdString(AText), QMessageBox::Ok,
                    DialogOwner());
    // Modal: the caller continues only after the user has closed the box, while other events of
    // the program are still processed.
    Box.exec();
}

// ---------------------------------------------------------------- TVarNumber

bool TVarNumber::ToInt(int32_t& AResult) const
{
    if (const auto* I = std::get_if<int64_t>(&Value)) {
        // Clamped instead of wrapped: 5000000000 becomes 2147483647.
        AResult = static_cast<int32_t>(std::clamp<int64_t>(*I, INT32_MIN, INT32_MAX));
        return true;
    }
    if (const auto* D = std::get_if<double>(&Value)) {
        // Infinity and NaN have no integer value. As with every false result of this method,
        // AResult keeps what the caller had in it.
        if (!std::isfinite(*D)) return false;
        // Rounded like a variant conversion: to the nearest, halves to even.
        double R = std::nearbyint(*D);
        // In the default rounding mode 2.5 has become 2 and 3.5 has become 4. The clamp must come
        // before the cast, because casting a double outside the int32_t range is undefined.
        AResult = static_cast<int32_t>(std::clamp<double>(R, INT32_MIN, INT32_MAX));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- derived date values

namespace {

// UI-table entry of program text n (975 + n), kept within 32 bits.
int32_t ProgTextEntry(int32_t N)
{
    // The sum is formed in 64 bits, so an N near INT32_MAX cannot overflow before the clamp. With
    // 975 framework entries, program text 3 is entry 978.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(SprResFrameworkCount) + N, INT32_MIN, INT32_MAX));
}

// True for digits with an optional sign in front; an empty text or a sign alone is not a number.
// NoLeadingZero relies on this check having been made.
bool IsNumberPiece(const std::string& S)
{
    if (S.empty()) return false;
    size_t i = 0;
    if (S[0] == '-' || S[0] == '+') i = 1;
    if (i >= S.size()) return false;
    for (; i < S.size(); ++i)
        if (S[i] < '0' || S[i] > '9') return false;
    return true;
}

// Characters AFrom..ATo, 1-based and inclusive.
std::string Piece(const std::string& S, size_t AFrom, size_t ATo)
{
    // A start beyond the text gives an empty piece, which IsNumberPiece then refuses, so the
    // callers need no range check of their own.
    if (AFrom < 1 || AFrom > S.size()) return std::string();
    // Positions 6 to 7 of "2031-04-07" become substr(5, 2), which is "04". An end beyond the text
    // is cut off by substr.
    return S.substr(AFrom - 1, ATo - AFrom + 1);
}

// S must have passed IsNumberPiece, since std::stoi throws on a text without digits. "07" becomes
// "7" and "00" becomes "0".
std::string NoLeadingZero(const std::string& S)
{
    return std::to_string(std::stoi(S));
}

} // namespace

// Looks for the year at the front and then at the end: "2031-04-07" gives its first four
// characters, while in "07.04.2031" the front piece "07.0" is no number and the last four are
// taken. With neither, the result is empty.
std::string CompilationYearOf(const std::string& ADate)
{
    if (ADate.size() <= 5) return std::string();
    std::string First = ADate.substr(0, 4);
    if (IsNumberPiece(First)) return First;
    std::string Last = ADate.substr(ADate.size() - 4);
    if (IsNumberPiece(Last)) return Last;
    return std::string();
}

std::string VersionOf(const std::string& ADate)
{
    // Both layouts read up to position 10, so a shorter text cannot be a full date and is returned
    // as it is.
    if (ADate.size() <= 9) return ADate;
    // Year first: "2031-04-07" gives the pieces "31", "04" and "07" and so "31.4.7".
    if (IsNumberPiece(Piece(ADate, 3, 4)) && IsNumberPiece(Piece(ADate, 6, 7)) &&
        IsNumberPiece(Piece(ADate, 9, 10)))
        return Piece(ADate, 3, 4) + "." + NoLeadingZero(Piece(ADate, 6, 7)) + "." +
               NoLeadingZero(Piece(ADate, 9, 10));
    // Day first: in "07.04.2031" the piece at 3 to 4 is ".0", so the test above fails; here year
    // "31", month "04" and day "07" give "31.4.7" again.
    if (IsNumberPiece(Piece(ADate, 1, 2)) && IsNumberPiece(Piece(ADate, 4, 5)) &&
        IsNumberPiece(Piece(ADate, 9, 10)))
        return Piece(ADate, 9, 10) + "." + NoLeadingZero(Piece(ADate, 4, 5)) + "." +
               NoLeadingZero(Piece(ADate, 1, 2));
    return ADate;
}

// Reads the same positions as VersionOf but keeps the leading zeros and sets no dots, so a
// recognised date gives six characters: "2031-04-07" and "07.04.2031" both become "310407". A text
// in neither layout comes back unchanged.
std::string VersionAsYYMMDDOf(const std::string& ADate)
{
    if (ADate.size() <= 9) return ADate;
    if (IsNumberPiece(Piece(ADate, 3, 4)) && IsNumberPiece(Piece(ADate, 6, 7)) &&
        IsNumberPiece(Piece(ADate, 9, 10)))
        return Piece(ADate, 3, 4) + Piece(ADate, 6, 7) + Piece(ADate, 9, 10);
    if (IsNumberPiece(Piece(ADate, 1, 2)) && IsNumberPiece(Piece(ADate, 4, 5)) &&
        IsNumberPiece(Piece(ADate, 9, 10)))
        return Piece(ADate, 9, 10) + Piece(ADate, 4, 5) + Piece(ADate, 1, 2);
    return ADate;
}

// These three are worked out from the date text at each call and not stored, so they follow a
// change of the date at once.
std::string TQNLProgObj::ProgCompilationYear() const { return CompilationYearOf(FProgCompilationDate); }
std::string TQNLProgObj::ProgVersion() const { return VersionOf(FProgCompilationDate); }
std::string TQNLProgObj::GetProgVersionAsYYMMDD() const { return VersionAsYYMMDDOf(FProgCompilationDate); }

// ---------------------------------------------------------------- construction

TQNLProgObj::TQNLProgObj(QObject* AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("SP"));
    // 1. owner
    if (auto* W = qobject_cast<QWidget*>(AOwner); W && W->isWindow()) MainForm = W;
    MainMenu = nullptr;
    FIsInstalledInSystem = false;

    // 2. settings object with the relays
    SettingsObj = std::make_unique<TSettingsObj>();
    // The relays are in place before the settings object is given any values or items.
    InstallSettingsRelays();
    SettingsObj->IsInstalledInSystem = FIsInstalledInSystem;

    // 3. info dialog object
    SetInfoDialogObj(std::make_unique<TInfoDialogObj>());

    // 4. defaults (the member initialisers hold the property table's values)
    ProgWebsiteDE = "lexavo.example/de/progname";
    ProgWebsiteEN = "lexavo.example/progname";
    ProgWebsiteES = "lexavo.example/es/progname";
    ProgWebsiteFR = "lexavo.example/fr/progname";

    // 5. batch keys
    BatchKeyDefaults = std::make_unique<TKeyValueArrayObj>();
    static const char* const Keys[][2] = {
        {"save", ""},
        {"save-folder", "keep"},
        {"save-name", "keep"},
        {"save-ext", "keep"},
        {"save-format", "keep"},
        {"search-subdirs", "1"},
        {"keep-subdirs", "0"},
        {"filter-ext", ""},
        {"filter-name", ""},
        {"filter-name-matchcase", "0"},
        {"filter-name-matchall", "0"},
        {"filter-name-regex", "0"},
        {"filter-hiddenfiles", "0"},
        {"filter-onlytextfiles", "0"},
        {"filter-onlybinaryfiles", "0"},
        {"openfile", "0"},
        {"delfile", "0"},
    };
    // The first text of a pair is the key, the second its default; numbers are handed over as text
    // too.
    for (const auto& K : Keys) BatchKeyDefaults->Add(K[0], K[1]);

    // 6. English UI table
    LoadLanguageStrings(0);

    // 7. the rest of the defaults are member initialisers; link labels start empty
    LinkLabels.clear();

    // Messages of the settings object go through the framework's message routine.
    SettingsObj->OnShowMessage = [](int32_t ACaption, int32_t AText, bool AIsError) {
        // Caption and text arrive as UI-table numbers and are looked up when the message is shown,
        // not when this handler is installed.
        ShowProgObjMessage(SprResString(ACaption), SprResString(AText), AIsError);
    };
}

TQNLProgObj::~TQNLProgObj()
{
    // MainForm can be null when the owner was no window, and the filter is taken off only if it
    // was put on.
    if (MainForm && FHooksInstalled) MainForm->removeEventFilter(this);
    InstanceManager.reset();  // single instance: stop listening before the form goes
    // Empties only the list; the labels are not owned here. Qt drops the event filter set on them
    // once this object is gone.
    LinkLabels.clear();
    // The settings object may refer to components of the form; it goes first.
    SettingsObj.reset();
    InfoDialogObj.reset();
    BatchKeyDefaults.reset();
    // Deleting a null pointer does nothing, so a program that made no tray icon or menu passes
    // here as well.
    delete FTrayIcon;
    FTrayIcon = nullptr;
    delete FTrayMenu;
    FTrayMenu = nullptr;
}

void TQNLProgObj::SetInfoDialogObj(std::unique_ptr<TInfoDialogLink> AObj)
{
    // Takes ownership and destroys the object held before. Null is allowed, which is why other
    // methods test InfoDialogObj before using it. Only the image handler is set here; thanks, help
    // texts and window style reach a new object with the next call of their setters.
    InfoDialogObj = std::move(AObj);
    if (InfoDialogObj)
        InfoDialogObj->OnFetchHeaderImage = [this](int32_t L, QImage& Img) { DoFetchHeaderImage(L, Img); };
}

void TQNLProgObj::InstallSettingsRelays()
{
    // The callbacks capture this object and reach the settings object through the member. Both
    // must therefore be alive when a callback runs.
    TSettingsObj& S = *SettingsObj;
    // The callback carries no value, so the new language is read from the settings object, which
    // must have stored it before it calls. The code page relay below works the same way.
    S.OnLanguageChange = [this]() { DoSettingsLanguageChange(SettingsObj->Language); };
    S.OnCodePageChange = [this]() {
        DoSettingsCodePageChange(SettingsObj->CodePage, SettingsObj->CodePageWriteBOM);
    };
    S.OnSaveSettingsChange = [this]() { DoSaveSettingsChange(); };
    S.OnProfilesChange = [this]() { DoProfilesChange(); };
    S.OnCustomControlChange = [this](int32_t ID, const std::string& V, int32_t VI) {
        DoCustomControlChange(ID, V, VI);
    };
    S.OnButtonClick = [this](int32_t ID) { DoSettingsButtonClick(ID); };
    S.OnLoadSettings = [this](TConfigSaver& C) { DoLoadSettings(C); };
    S.OnSaveSettings = [this](TConfigSaver& C) { DoSaveSettings(C); };
    // The pointer passed in is ignored; DoResetSettings hands the program the settings object from
    // the member.
    S.OnResetSettings = [this](TSettingsObj*) { DoResetSettings(); };
    S.OnAlwaysOnTopChange = [this](bool B) { SetAlwaysOnTop(B); };
}

// ---------------------------------------------------------------- mirroring setters

void TQNLProgObj::SetProgName(const std::string& AValue)
{
    // An equal value ends the call, here and in the mirroring setters below, without touching the
    // settings object. The defaults on both sides must therefore agree: a difference would last
    // until a really different value is set.
    if (AValue == FProgName) return;
    FProgName = AValue;
    SettingsObj->ProgName = AValue;
}

void TQNLProgObj::SetProgFileExtSettings(const std::string& AValue)
{
    if (AValue == FProgFileExtSettings) return;
    FProgFileExtSettings = AValue;
    SettingsObj->SetProgFileExtSettings(AValue);
}

void TQNLProgObj::SetLanguages(TLanguageSet AValue)
{
    if (AValue == FLanguages) return;
    FLanguages = AValue;
    // The settings object takes the languages as a list of numbers, so the set is converted on the
    // way.
    SettingsObj->Languages = LanguageSetToList(AValue);
}

void TQNLProgObj::SetSettingsTabCodePage(bool AValue)
{
    if (AValue == FSettingsTabCodePage) return;
    FSettingsTabCodePage = AValue;
    SettingsObj->TabCodePage = AValue;
}

void TQNLProgObj::SetSettingsTabLanguage(bool AValue)
{
    if (AValue == FSettingsTabLanguage) return;
    FSettingsTabLanguage = AValue;
    SettingsObj->TabLanguage = AValue;
}

void TQNLProgObj::SetSettingsTabSaveSettings(bool AValue)
{
    if (AValue == FSettingsTabSaveSettings) return;
    FSettingsTabSaveSettings = AValue;
    SettingsObj->TabSaveSettings = AValue;
}

void TQNLProgObj::SetEnableParameterTray(bool AValue)
{
    if (AValue == FEnableParameterTray) return;
    FEnableParameterTray = AValue;
    SettingsObj->EnableParameterTray = AValue;
}

void TQNLProgObj::SetFileExtensionSettings(bool AValue)
{
    if (AValue == FFileExtensionSettings) return;
    FFileExtensionSettings = AValue;
    if (SettingsObj) SettingsObj->FileExtensionSettings = AValue;
}

void TQNLProgObj::SetSettingsSaveToAppDir(bool AValue)
{
    if (AValue == FSettingsSaveToAppDir) return;
    FSettingsSaveToAppDir = AValue;
    SettingsObj->SetSaveToAppDir(AValue);
}

void TQNLProgObj::SetSettingsAutoSaveOnExit(bool AValue)
{
    if (AValue == FSettingsAutoSaveOnExit) return;
    FSettingsAutoSaveOnExit = AValue;
    SettingsObj->SetAutoSaveOnExit(AValue);
}

void TQNLProgObj::SetSettingsSaveWindowSize(bool AValue)
{
    if (AValue == FSettingsSaveWindowSize) return;
    FSettingsSaveWindowSize = AValue;
    SettingsObj->SetSaveWindowSize(AValue);
}

void TQNLProgObj::SetSettingsSaveNoDefaultValues(bool AValue)
{
    if (AValue == FSettingsSaveNoDefaultValues) return;
    FSettingsSaveNoDefaultValues = AValue;
    SettingsObj->SaveNoDefaultValues = AValue;
}

void TQNLProgObj::SetSettingsLoadDefaultValueIfNoKey(bool AValue)
{
    if (AValue == FSettingsLoadDefaultValueIfNoKey) return;
    FSettingsLoadDefaultValueIfNoKey = AValue;
    SettingsObj->LoadDefaultValueIfNoKey = AValue;
}

void TQNLProgObj::SetInfoThanks(const TStrArray& AValue)
{
    // Unlike the setters above, this one does not compare: the list is stored and passed on at
    // every call, and it is kept here even while there is no info dialog object.
    FInfoThanks = AValue;
    if (InfoDialogObj) InfoDialogObj->SetInfoThanks(FInfoThanks);
}

void TQNLProgObj::SetFileExtensions(const TStrArray& AValue)
{
    FFileExtensions = AValue;
    if (SettingsObj) SettingsObj->SetFileExtensions(FFileExtensions);
}

// ---------------------------------------------------------------- registration calls

void TQNLProgObj::AddLinkLabel(QLabel* ALabel)
{
    if (!ALabel) return;
    ALabel->setCursor(Qt::PointingHandCursor);
    // The label's events now pass through this object's event filter. Adding a label twice would
    // give it two entries in LinkLabels, although Qt keeps a filter object only once.
    ALabel->installEventFilter(this);
    LinkLabels.push_back(ALabel);
}

void TQNLProgObj::SetInfoHelpTexts(const TVarNumber& A1, const TVarNumber& A2, const TVarNumber& A3,
                                   const TVarNumber& A4, const TVarNumber& A5)
{
    TIntArray Texts;
    for (const TVarNumber* A : {&A1, &A2, &A3, &A4, &A5}) {
        int32_t N = 0;
        // A value that is no number is left out and the following ones move up: 4, no number and 6
        // give the two entries 979 and 981 when the framework has 975.
        if (A->ToInt(N)) Texts.push_back(ProgTextEntry(N));
    }
    if (InfoDialogObj) InfoDialogObj->SetHelpTexts(Texts);
}

void TQNLProgObj::SetAlwaysOnTop(bool AValue)
{
    // The style is stored first and then passed on to whatever exists, so the call also works
    // before there is a main form; info dialog, handler and settings object are still told.
    FWindowFormStyle = AValue ? pfsSystemStayOnTop : pfsNormal;
    if (MainForm) {
        // Must be read before the flag is changed, because the change itself hides the window. A
        // form that was hidden stays hidden.
        const bool Visible = MainForm->isVisible();
        MainForm->setWindowFlag(Qt::WindowStaysOnTopHint, AValue);
        // Changing the window flags hides a shown window; show it again.
        if (Visible) MainForm->show();
    }
    if (InfoDialogObj) InfoDialogObj->SetWindowFormStyle(FWindowFormStyle);
    if (OnFormStyleChange) OnFormStyleChange(FWindowFormStyle);
    // Written straight into the field, so the change does not come back through the
    // OnAlwaysOnTopChange relay and start this method again.
    if (SettingsObj) SettingsObj->WindowFormStyle = static_cast<int32_t>(FWindowFormStyle);
}

// ---------------------------------------------------------------- relays

void TQNLProgObj::DoSettingsLanguageChange(int32_t ANewLanguage)
{
    // The order matters to the program's handler: it is called last, after the field is set and
    // SetLanguage has returned, and can build on both.
    FLanguage = ANewLanguage;
    SetLanguage(ANewLanguage);
    if (OnLanguageChange) OnLanguageChange(ANewLanguage);
}

void TQNLProgObj::DoSettingsCodePageChange(int32_t ANewCodePage, bool AWriteBOM)
{
    // Both fields are updated before the handler runs, so it may read them here instead of using
    // its arguments.
    FCodePage = ANewCodePage;
    FCodePageWriteBOM = AWriteBOM;
    if (OnCodePageChange) OnCodePageChange(ANewCodePage, AWriteBOM);
}

void TQNLProgObj::DoSaveSettingsChange()
{
    // The settings object holds the newer values here. They go straight into the fields, because
    // the setters would send them back to where they came from.
    FSettingsSaveToAppDir = SettingsObj->SaveToAppDir();
    FSettingsSaveWindowSize = SettingsObj->SaveWindowSize();
    FSettingsAutoSaveOnExit = SettingsObj->AutoSaveOnExit();
}

void TQNLProgObj::DoProfilesChange() { RefreshProfilesMenu(); }

void TQNLProgObj::DoCustomControlChange(int32_t AControlID, const std::string& ANewValue,
                                        int32_t ANewValueInt)
{
    // Calling an empty std::function throws std::bad_function_call, so the relays test the
    // program's handler first and an unassigned one is simply skipped.
    if (OnSettingsCustomInputChange) OnSettingsCustomInputChange(AControlID, ANewValue, ANewValueInt);
}

void TQNLProgObj::DoSettingsButtonClick(int32_t AControlID)
{
    if (OnSettingsButtonClick) OnSettingsButtonClick(AControlID);
}

void TQNLProgObj::DoLoadSettings(TConfigSaver& ASettings)
{
    // The window size is handled before the program's handler, which therefore has the last word
    // on the form. Saving below keeps the same order.
    if (FSettingsSaveWindowSize) LoadWindowSize(ASettings);
    if (OnSettingsLoad) OnSettingsLoad(ASettings);
}

void TQNLProgObj::DoSaveSettings(TConfigSaver& ASettings)
{
    if (FSettingsSaveWindowSize) SaveWindowSize(ASettings);
    if (OnSettingsSave) OnSettingsSave(ASettings);
}

void TQNLProgObj::DoResetSettings()
{
    // The pointer is only lent to the handler; ownership stays with this object.
    if (OnSettingsReset) OnSettingsReset(SettingsObj.get());
}

void TQNLProgObj::DoFetchHeaderImage(int32_t ALanguage, QImage& AHeaderImage)
{
    // Language 1 gets the first picture if there is one; other languages, and language 1 without
    // it, get the second. If that is missing too, AHeaderImage is left alone and the dialog keeps
    // the picture it passed in.
    if (ALanguage == 1 && !FImgHeaderDE.isNull())
        AHeaderImage = FImgHeaderDE;
    else if (!FImgHeaderEN.isNull())
        AHeaderImage = FImgHeaderEN;
}

// ---------------------------------------------------------------- settings facade

std::vector<int32_t> LanguageSetToList(TLanguageSet ASet)
{
    std::vector<int32_t> R;
    // Running through the numbers upwards makes the list ascending and free of duplicates: a set
    // of languages 2 and 0 gives 0, 2. An empty set gives an empty list.
    for (int32_t L = 0; L < LanguageCount; ++L)
        if (ASet.Contains(static_cast<TLanguages>(L))) R.push_back(L);
    return R;
}

// The settings window unit builds the window (settings window helper).
std::function<void(TSettingsObj& ASettings, int32_t APage)> SettingsWindowBuilder = BuildSettingsWindow;

namespace {
// A combo box of the main window whose text is stored with the settings.
class TComboBoxSettingsComponent : public TSettingsComponent {
public:
    explicit TComboBoxSettingsComponent(QComboBox* ABox) : FBox(ABox) {}
    // Once the box has been destroyed the text is empty.
    std::string GetText() const override { return FBox ? FBox->currentText().toStdString() : std::string(); }
    void SetText(const std::string& AText) override
    {
        if (!FBox) return;
        const QString T = QString::fromStdString(AText);
        if (FBox->isEditable()) {
            // An editable box takes any stored text, also one that is not among its entries.
            FBox->setEditText(T);
        } else {
            const int I = FBox->findText(T);
            // A fixed list can only show its own entries. The search is exact and case-sensitive,
            // and a stored text that is not found leaves the current selection as it is.
            if (I >= 0) FBox->setCurrentIndex(I);
        }
    }

private:
    // The pointer turns null by itself when the form deletes the box, so this component may
    // outlive it.
    QPointer<QComboBox> FBox;
};
} // namespace

int32_t TQNLProgObj::AddStoredComboBox(QComboBox* AComboBox, const std::string& ASection, const std::string& AKey,
                                       const std::string& ADefault)
{
    if (!AComboBox) return -1;
    // The component is owned here and only lent to the settings object. Holding it by unique_ptr
    // keeps its address the same when the vector grows, and the destructor drops the settings
    // object before this vector goes.
    FStoredComponents.push_back(std::make_unique<TComboBoxSettingsComponent>(AComboBox));
    return SettingsObj->RegisterComboBox(FStoredComponents.back().get(), ASection, AKey, ADefault);
}

namespace {
// Caption number of a program text, or -1 when the value is not a number.
int32_t ProgCaption(const TVarNumber& A)
{
    int32_t N = 0;
    if (!A.ToInt(N)) return -1;
    // The callers refuse every negative result, so with 975 framework entries an N below -975
    // counts as no caption too.
    return ProgTextEntry(N);
}
} // namespace

int32_t TQNLProgObj::AddSettingsTab(uint16_t ACaption, const std::string& AKey)
{
    // ACaption is already a UI-table number and is passed on unchanged. The variants ending in
    // Prog take the number of a program text instead and move it behind the framework's entries.
    return SettingsObj->AddTab(ACaption, AKey);
}

int32_t TQNLProgObj::AddSettingsTabProg(const TVarNumber& ACaption, const std::string& AKey)
{
    const int32_t C = ProgCaption(ACaption);
    // Tested before anything is added, so a caption that is no number leaves the settings pages
    // unchanged. The other calls that use ProgCaption do the same.
    if (C < 0) return -1;
    return SettingsObj->AddTab(C, AKey);
}

int32_t TQNLProgObj::AddSettingsHeader(int32_t ATab, uint16_t ACaption, bool AIsHeader, bool ABeside,
                                       int32_t ALeft, int32_t AWidth, int32_t AID)
{
    return SettingsObj->AddCaption(ATab, ACaption, AIsHeader, ABeside, ALeft, AWidth, AID);
}

int32_t TQNLProgObj::AddSettingsHeaderProg(int32_t ATab, const TVarNumber& ACaption, bool AIsHeader,
                                           bool ABeside, int32_t ALeft, int32_t AWidth, int32_t AID)
{
    const int32_t C = ProgCaption(ACaption);
    if (C < 0) return -1;
    return SettingsObj->AddCaption(ATab, C, AIsHeader, ABeside, ALeft, AWidth, AID);
}

int32_t TQNLProgObj::AddSettingsCheckBox(int32_t ATab, uint16_t ACaption, bool ARadioLook,
                                         const std::string& AKey, bool ADefault, int32_t AID,
                                         bool ABeside, int32_t ALeft)
{
    return SettingsObj->AddCheckBox(ATab, ACaption, ARadioLook, AKey, ADefault, AID, ABeside, ALeft);
}

int32_t TQNLProgObj::AddSettingsCheckBoxProg(int32_t ATab, const TVarNumber& ACaption, bool ARadioLook,
                                             const std::string& AKey, bool ADefault, int32_t AID,
                                             bool ABeside, int32_t ALeft)
{
    const int32_t C = ProgCaption(ACaption);
    if (C < 0) return -1;
    return SettingsObj->AddCheckBox(ATab, C, ARadioLook, AKey, ADefault, AID, ABeside, ALeft);
}

int32_t TQNLProgObj::AddSettingsCheckBoxPlain(int32_t ATab, uint16_t ACaption, const std::string& AKey,
                                              bool ADefault, int32_t AID, bool ABeside, int32_t ALeft)
{
    // The same as AddSettingsCheckBox with the radio look switched off.
    return SettingsObj->AddCheckBox(ATab, ACaption, false, AKey, ADefault, AID, ABeside, ALeft);
}

int32_t TQNLProgObj::AddSettingsRadioGroup(int32_t ATab, const std::string& AKey, int32_t ADefault,
                                           int32_t AID)
{
    // Adds only the group. Its options follow one by one through the radio item calls, which name
    // the group by AGroupID.
    return SettingsObj->AddRadioGroup(ATab, AKey, ADefault, AID);
}

int32_t TQNLProgObj::AddSettingsRadioItem(int32_t ATab, int32_t AGroupID, int32_t AOptionValue,
                                          const std::string& AValueKey, uint16_t ACaption, bool ABeside,
                                          int32_t ALeft, int32_t AWidth)
{
    // The last argument is fixed at -1 because this call offers its callers no parameter for it;
    // the Prog variant does the same.
    return SettingsObj->AddRadioItem(ATab, AGroupID, AOptionValue, AValueKey, ACaption, ABeside, ALeft,
                                     AWidth, -1);
}

int32_t TQNLProgObj::AddSettingsRadioItemProg(int32_t ATab, int32_t AGroupID, int32_t AOptionValue,
                                              const std::string& AValueKey, const TVarNumber& ACaption,
                                              bool ABeside, int32_t ALeft, int32_t AWidth)
{
    const int32_t C = ProgCaption(ACaption);
    if (C < 0) return -1;
    return SettingsObj->AddRadioItem(ATab, AGroupID, AOptionValue, AValueKey, C, ABeside, ALeft, AWidth,
                                     -1);
}

int32_t TQNLProgObj::AddSettingsEdit(int32_t ATab, uint16_t ACaption, bool ACaptionRight,
                                     const std::string& AKey, const std::string& ADefault, int32_t AID,
                                     bool ABeside, int32_t ALeft, int32_t AWidth, int32_t)
{
    return SettingsObj->AddEdit(ATab, ACaption, ACaptionRight, AKey, ADefault, AID, ABeside, ALeft, AWidth);
}

int32_t TQNLProgObj::AddSettingsEditProg(int32_t ATab, const TVarNumber& ACaption, bool ACaptionRight,
                                         const std::string& AKey, const std::string& ADefault, int32_t AID,
                                         bool ABeside, int32_t ALeft, int32_t AWidth, int32_t)
{
    const int32_t C = ProgCaption(ACaption);
    if (C < 0) return -1;
    return SettingsObj->AddEdit(ATab, C, ACaptionRight, AKey, ADefault, AID, ABeside, ALeft, AWidth);
}

int32_t TQNLProgObj::AddSettingsPlainEdit(int32_t ATab, const std::string& AKey, const std::string& ADefault,
                                          int32_t AID, bool ABeside, int32_t ALeft, int32_t AWidth, int32_t)
{
    // There is no caption to convert here, so the result is entirely the settings object's.
    return SettingsObj->AddPlainEdit(ATab, AKey, ADefault, AID, ABeside, ALeft, AWidth);
}

int32_t TQNLProgObj::AddSettingsFontName(int32_t ATab, uint16_t ACaption, bool ACaptionRight,
                                         const std::string& AKey, const std::string& ADefault, int32_t AID,
                                         bool ABeside, int32_t ALeft, int32_t AWidth)
{
    return SettingsObj->AddFontNameEdit(ATab, ACaption, ACaptionRight, AKey, ADefault, AID, ABeside, ALeft,
                                        AWidth);
}

int32_t TQNLProgObj::AddSettingsCodePage(int32_t ATab, uint16_t ACaption, bool ACaptionRight,
                                         const std::string& AKey, int32_t ADefault, int32_t AID,
                                         bool ABeside, int32_t ALeft, int32_t AWidth)
{
    // The default is a number here, not a text as for the edit fields.
    return SettingsObj->AddCodePageComboBox(ATab, ACaption, ACaptionRight, AKey, ADefault, AID, ABeside,
                                            ALeft, AWidth);
}

int32_t TQNLProgObj::AddSettingsMemo(int32_t ATab, const TVarNumber& ACaption, const std::string& AKey,
                                     const std::string& ADefault, int32_t AID, bool ABeside, int32_t ALeft)
{
    // There is no variant for framework texts: ACaption is taken as a program text number, so a
    // ready UI-table number would be shifted once more.
    const int32_t C = ProgCaption(ACaption);
    if (C < 0) return -1;
    return SettingsObj->AddMemoButton(ATab, C, AKey, ADefault, AID, ABeside, ALeft);
}

int32_t TQNLProgObj::AddSettingsResetButton(int32_t ATab, const TVarNumber& ACaption, int32_t ATargetID,
                                            bool ABeside, int32_t ALeft, int32_t AID)
{
    const int32_t C = ProgCaption(ACaption);
    if (C < 0) return -1;
    return SettingsObj->AddResetButton(ATab, C, ATargetID, ABeside, ALeft, AID);
}

int32_t TQNLProgObj::AddSettingsInsertButton(int32_t ATab, uint16_t ACaption, int32_t ATargetID,
                                             const std::string& ACharacters, bool ABeside, int32_t ALeft,
                                             int32_t AID)
{
    // Goes to AddCharSetCheckBox of the settings object, so the behaviour of the item is to be
    // looked for there and not among the buttons.
    return SettingsObj->AddCharSetCheckBox(ATab, ACaption, ATargetID, ACharacters, ABeside, ALeft, AID);
}

int32_t TQNLProgObj::AddSettingsInsertButtonProg(int32_t ATab, const TVarNumber& ACaption, int32_t ATargetID,
                                                 const std::string& ACharacters, bool ABeside, int32_t ALeft,
                                                 int32_t AID)
{
    const int32_t C = ProgCaption(ACaption);
    if (C < 0) return -1;
    return SettingsObj->AddCharSetCheckBox(ATab, C, ATargetID, ACharacters, ABeside, ALeft, AID);
}

bool TQNLProgObj::SetSettingsHint(int32_t AID, const TVarNumber& AText)
{
    const int32_t C = ProgCaption(AText);
    // False here means that the text was no number and no hint was set; otherwise the result is
    // the settings object's own answer.
    if (C < 0) return false;
    return SettingsObj->SetItemHint(AID, C);
}

std::string TQNLProgObj::GetSettingStr(int32_t AID, const std::string& ADefault) const
{
    // ADefault is not looked at here or in the getters below; the settings object decides when it
    // applies.
    return SettingsObj->GetSettingStr(AID, ADefault);
}

bool TQNLProgObj::GetSettingBool(int32_t AID, bool ADefault) const
{
    return SettingsObj->GetSettingBool(AID, ADefault);
}

int32_t TQNLProgObj::GetSettingInt(int32_t AID, int32_t ADefault) const
{
    return SettingsObj->GetSettingInt(AID, ADefault);
}

double TQNLProgObj::GetSettingFloat(int32_t AID, double ADefault) const
{
    // The cast makes the result a double whatever arithmetic type the settings object returns.
    return static_cast<double>(SettingsObj->GetSettingFloat(AID, ADefault));
}
