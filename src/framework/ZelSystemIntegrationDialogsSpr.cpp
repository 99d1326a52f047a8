/*
 * Three modal dialogs show how the program is tied into the desktop and let the user change it
 * through the ZelSystemIntegration functions. The autostart dialog only collects a choice:
 * ShowAutostartDialog reads the state first, runs the dialog, checks the rights and then hands the
 * choice to ApplyAutostartChoice. The file-type and menu dialogs act at once on each button click
 * and then read the state back from the desktop, so their status lines show what is really
 * registered. Numbered texts come from SprResString, and results and questions go through
 * SystemIntegrationPrompts, which tests can replace.
 */
#include "ZelSystemIntegrationDialogsSpr.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QTimer>
#include <QVBoxLayout>

#include "ColumnLabel.h"
#include "FontStyleComboBoxSpr.h"
#include "SprResGlobal.h"
#include "ZelDialogObjects.h"
#include "ZelSystemIntegration.h"

namespace {

// UIS gives a text for messages and label captions, QUI the same text as a QString for Qt widgets;
// fromStdString reads the bytes as UTF-8.
std::string UIS(int32_t N) { return SprResString(N); }
QString QUI(int32_t N) { return QString::fromStdString(SprResString(N)); }

// Works byte by byte. The unsigned char parameter matters: std::toupper is undefined for negative
// values, which the bytes of non-ASCII characters would give where char is signed.
std::string Upper(std::string S) {
    std::transform(S.begin(), S.end(), S.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return S;
}

// Cuts control characters as well as blanks at both ends. The casts keep bytes from 128 up from
// turning negative and being cut as if they were blanks. A text of blanks only gives an empty
// string, since both indexes meet.
std::string Trim(const std::string& S) {
    size_t a = 0, b = S.size();
    while (a < b && static_cast<unsigned char>(S[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(S[b - 1]) <= ' ') --b;
    return S.substr(a, b - a);
}

// The search goes on behind the inserted text, so a To that contains From is not replaced again
// and the loop ends. From must not be empty, because an empty pattern is found at every position.
std::string ReplaceAll(std::string S, const std::string& From, const std::string& To) {
    for (size_t p = S.find(From); p != std::string::npos; p = S.find(From, p + To.size()))
        S.replace(p, From.size(), To);
    return S;
}

// Caption is a text number, while Text is the finished message.
void Message(int32_t Caption, const std::string& Text, bool IsError) {
    SystemIntegrationPrompts().ShowMessage(UIS(Caption), Text, IsError);
}

// The label belongs to Parent. The top margin of 10 sets each block apart, which is why the
// dialogs' own layouts start with a top margin of 0.
QLabel* Heading(const QString& Text, QWidget* Parent) {
    auto* l = new QLabel(Text, Parent);
    QFont f = l->font();
    // font() hands out a copy, so the bold font has to be set on the label again.
    f.setBold(true);
    l->setFont(f);
    l->setContentsMargins(0, 10, 0, 0);
    return l;
}

void SetupForm(QDialog* D, int MinWidth) {
    // setWindowFlags replaces the whole set, so Qt::Dialog has to be named again along with the
    // title bar hints.
    D->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    D->setMinimumWidth(MinWidth);
    D->setSizeGripEnabled(false);
}

// Put directly before a status text in a TColumnLabel caption: green when the program's own entry
// is in place, red otherwise. The blank at the end is part of the prefix.
const char* const StatusGreen = "\\b\\c007500 ";
const char* const StatusRed = "\\b\\c9B0000 ";

}  // namespace

// ------------------------------------------------------------------------------------------
// Autostart

std::string AutostartValueName(const std::string& AProgName) {
    std::string r;
    // Drops blanks anywhere in the name, so "My Prog 2" gives "MyProg2". Trim then only has
    // control characters at the ends left to remove. Reading and writing must both use this name,
    // or an entry would not be found again.
    for (char c : AProgName)
        if (c != ' ') r += c;
    return Trim(r);
}

// The checks run from weakest to strongest and each hit overwrites the one before. An entry for
// all users therefore wins over the user's own: a normal entry of the user plus a tray entry for
// all users gives tray, all users. With no hit the result is off for the current user.
TSystemIntegrationAutoStartState GetAutostartState(const std::string& AProgName, const std::string& AExePath,
                                                   int32_t AMethod) {
    TSystemIntegrationAutoStartState s;
    const std::string name = AutostartValueName(AProgName);
    std::string params;
    if (GetAutostartRunKey(name, AExePath, false, params)) {
        // Only the exact parameter text "-tray" counts as tray; an entry with other parameters is
        // reported as normal.
        s.Option = params == "-tray" ? siAutoStartTray : siAutoStartNormal;
        s.AllUsers = false;
    }
    if (GetAutostartRunKey(name, AExePath, true, params)) {
        s.Option = params == "-tray" ? siAutoStartTray : siAutoStartNormal;
        s.AllUsers = true;
    }
    // Shortcuts carry the mode in their name, with "Tray" appended, so their parameters are not
    // read. Within one location the tray shortcut wins over the normal one, and a shortcut
    // overrides what the entries above gave.
    if (AMethod == 1) {
        if (ShortcutExists(name, 1)) s = {siAutoStartNormal, false};
        if (ShortcutExists(name + "Tray", 1)) s = {siAutoStartTray, false};
        if (ShortcutExists(name, 3)) s = {siAutoStartNormal, true};
        if (ShortcutExists(name + "Tray", 3)) s = {siAutoStartTray, true};
    }
    return s;
}

// Clears both scopes before writing, so that switching from one scope or mode to another leaves no
// second entry to start the program twice. The removals for all users run even when the choice is
// for the current user; switching on for the first time thus relies on a removal returning True
// when there is nothing to remove.
bool ApplyAutostartChoice(const std::string& AProgName, const std::string& AExePath, int32_t AMethod,
                          TSystemIntegrationAutoStartOption AOption, bool AAllUsers) {
    const std::string name = AutostartValueName(AProgName);
    // Every removal must work; a failed one is not hidden behind a later success.
    bool ok = SetAutostartRunKey(name, AExePath, "", true, true);
    // The && chain stops at the first failure, and entries removed up to then are not restored.
    ok = ok && SetAutostartRunKey(name, AExePath, "", false, true);
    if (AMethod == 1) {
        ok = ok && DeleteShortcut(name, 1) && DeleteShortcut(name + "Tray", 1);
        ok = ok && DeleteShortcut(name, 3) && DeleteShortcut(name + "Tray", 3);
    }
    if (!ok) return false;
    if (AOption == siAutoStartOff) return true;
    if (AMethod == 1) {
        // The location numbers of ShortcutLocation: 3 is the autostart folder of all users, 1 the
        // user's own. The name suffix must match the one GetAutostartState looks for.
        const int32_t loc = AAllUsers ? 3 : 1;
        return AOption == siAutoStartTray ? CreateShellLink(AExePath, "-tray", name + "Tray", loc)
                                          : CreateShellLink(AExePath, "", name, loc);
    }
    return SetAutostartRunKey(name, AExePath, AOption == siAutoStartTray ? "-tray" : "", AAllUsers, false);
}

// AOptions is a bit mask of the modes offered: 1 off, 2 normal, 4 tray. A value of 5 shows off and
// tray only. If the current mode is not offered, no mode button starts out checked.
TSystemIntegrationAutostartDialog::TSystemIntegrationAutostartDialog(const TSystemIntegrationAutoStartState& AState,
                                                                     int32_t AOptions, QWidget* AParent)
    : QDialog(AParent) {
    SetupForm(this, 450);
    setWindowTitle(QUI(806));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 0, 10, 10);
    v->addWidget(Heading(QUI(806), this));
    // Radio buttons with the same parent exclude each other unless they are in groups. Mode and
    // scope need a group each, or picking a scope would clear the mode.
    auto* g1 = new QButtonGroup(this);
    // R is a reference to the member, so the new button is stored there; the member of a mode that
    // is not offered stays null.
    auto addRadio = [&](QRadioButton*& R, const char* Name, int32_t Text, bool Checked, QButtonGroup* G) {
        R = new QRadioButton(QUI(Text), this);
        R->setObjectName(QString::fromLatin1(Name));
        R->setChecked(Checked);
        G->addButton(R);
        v->addWidget(R);
    };
    if (AOptions & 1) addRadio(FOff, "rb_off", 800, AState.Option == siAutoStartOff, g1);
    if (AOptions & 2) addRadio(FNormal, "rb_normal", 801, AState.Option == siAutoStartNormal, g1);
    if (AOptions & 4) addRadio(FTray, "rb_tray", 802, AState.Option == siAutoStartTray, g1);
    v->addWidget(Heading(QUI(27), this));
    auto* g2 = new QButtonGroup(this);
    addRadio(FUser, "rb_user", 807, !AState.AllUsers, g2);
    addRadio(FAll, "rb_allusers", 808, AState.AllUsers, g2);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* save = new QPushButton(QUI(209), this);
    save->setObjectName(QStringLiteral("bt_save"));
    auto* cancel = new QPushButton(QUI(205), this);
    cancel->setObjectName(QStringLiteral("bt_cancel"));
    row->addWidget(save);
    row->addWidget(cancel);
    v->addSpacing(10);
    v->addLayout(row);
    // Ties the window to the size its content asks for, so the user cannot resize it.
    v->setSizeConstraint(QLayout::SetFixedSize);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Tray and normal may be null when they were not offered, hence the checks. Off is the answer
// whenever neither is checked, whether or not the off button exists.
TSystemIntegrationAutoStartOption TSystemIntegrationAutostartDialog::SelectedAutoStartOption() const {
    if (FTray && FTray->isChecked()) return siAutoStartTray;
    if (FNormal && FNormal->isChecked()) return siAutoStartNormal;
    return siAutoStartOff;
}

bool TSystemIntegrationAutostartDialog::ForAllUsers() const { return FAll && FAll->isChecked(); }

void ShowAutostartDialog(const std::string& AProgName, const std::string& AExePath, int32_t AOptions,
                         int32_t AMethod) {
    TSystemIntegrationAutostartDialog dlg(GetAutostartState(AProgName, AExePath, AMethod), AOptions,
                                          DialogOwner());
    // Cancel or closing the window leaves the desktop untouched, as nothing has been written yet.
    if (dlg.exec() != QDialog::Accepted) return;
    const bool all = dlg.ForAllUsers();
    // Entries for all users need root; the current user's need nothing.
    if (all && !RequireAdmin("-wait750")) return;
    if (ApplyAutostartChoice(AProgName, AExePath, AMethod, dlg.SelectedAutoStartOption(), all))
        Message(1, UIS(803), false);
    else
        Message(8, UIS(804), true);
}

// ------------------------------------------------------------------------------------------
// File associations

TSystemIntegrationFileAssociationsDialog::TSystemIntegrationFileAssociationsDialog(
    const std::string& AProgName, const std::string& AExePath, const TSystemIntegrationExtensionList& AExtensions,
    QWidget* AParent)
    : QDialog(AParent), FProgName(AProgName), FExePath(AExePath) {
    SetupForm(this, 400);
    setWindowTitle(QUI(778));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 0, 10, 10);
    // An empty list still gives a usable dialog, with a dash in place of the rows.
    if (AExtensions.empty()) {
        auto* l = new QLabel(QStringLiteral("-"), this);
        l->setContentsMargins(0, 10, 0, 0);
        v->addWidget(l);
    }
    for (size_t i = 0; i < AExtensions.size(); ++i) {
        TSystemIntegrationFileAssociationsRec r;
        r.Ext = AExtensions[i].first;
        r.Description = AExtensions[i].second;
        v->addWidget(Heading(QString::fromStdString(r.Description), this));
        r.StatusLabel = new TColumnLabel(this);
        r.StatusLabel->setObjectName(QStringLiteral("lb_status%1").arg(i));
        v->addWidget(r.StatusLabel);
        auto* row = new QHBoxLayout();
        r.AssociateButton = new QPushButton(QUI(784), this);
        r.AssociateButton->setObjectName(QStringLiteral("bt_associate%1").arg(i));
        // The Tag carries both row and action: row number plus 1 to associate, the same negated to
        // delete. The first row has 1 and -1; counting from 0 would leave it without a sign to
        // tell the two apart.
        r.AssociateButton->setProperty("Tag", int(i + 1));
        r.DeleteButton = new QPushButton(QUI(785), this);
        r.DeleteButton->setObjectName(QStringLiteral("bt_delete%1").arg(i));
        r.DeleteButton->setProperty("Tag", -int(i + 1));
        row->addWidget(r.AssociateButton);
        row->addWidget(r.DeleteButton);
        row->addStretch(1);
        v->addLayout(row);
        for (QPushButton* b : {r.AssociateButton, r.DeleteButton})
            connect(b, &QPushButton::clicked, this, [this, b] { AssociateButtonClick(b); });
        // The row must be stored before RefreshRow, which looks it up in FRows and ignores an
        // index outside it.
        FRows.push_back(r);
        RefreshRow(int32_t(i));
    }
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* close = new QPushButton(QUI(235), this);
    close->setObjectName(QStringLiteral("bt_close"));
    close->setDefault(true);
    row->addWidget(close);
    v->addSpacing(10);
    v->addLayout(row);
    v->setSizeConstraint(QLayout::SetFixedSize);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Runs once the event loop is reached. With the button as context, the call is dropped if the
    // button is gone by then.
    QTimer::singleShot(0, close, [close] { close->setFocus(); });
}

// FRows holds plain pointers only; the labels and buttons are children of the dialog and are
// deleted by the QWidget base.
TSystemIntegrationFileAssociationsDialog::~TSystemIntegrationFileAssociationsDialog() { FRows.clear(); }

// Asks the desktop again on each call instead of keeping a state. There are three outcomes: no
// program, this program, or another one, whose path is then shown on a line of its own.
void TSystemIntegrationFileAssociationsDialog::RefreshRow(int32_t ARow) {
    if (ARow < 0 || ARow >= int32_t(FRows.size())) return;
    auto& r = FRows[size_t(ARow)];
    const std::string current = GetAssociatedProgram(r.Ext);
    std::string ext = r.Ext;
    // For display only: "txt" and ".txt" both appear as ".TXT", while the lookups get the
    // extension as the caller gave it.
    if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    std::string t = UIS(316) + ":\t" + Upper(ext) + "\r\n" + UIS(255) + ": \t";
    const bool ours = !current.empty() && Upper(current) == Upper(FExePath);
    if (current.empty()) t += StatusRed + UIS(782);
    else if (ours) t += StatusGreen + UIS(781);
    else t += StatusRed + UIS(783) + "\r\n \t" + current;
    r.StatusLabel->SetCaption(t);
    // Exactly one of the two buttons is visible: delete when the type is ours, associate
    // otherwise.
    r.AssociateButton->setVisible(!ours);
    r.DeleteButton->setVisible(ours);
}

void TSystemIntegrationFileAssociationsDialog::AssociateButtonClick(QObject* Sender) {
    if (!Sender) return;
    const int t = Sender->property("Tag").toInt();
    if (t < 1) {
        // Undoes the Tag numbering: -2 gives row 1. A sender without the property reads as 0,
        // gives row -1 and is turned away by the range check.
        const int row = -t - 1;
        if (row < 0 || row >= int(FRows.size())) return;
        const bool ok = UnregisterFileAssociation(FRows[size_t(row)].Ext, true);
        // Refreshed before the message, so the row behind the box already shows the new state,
        // also after a failure.
        RefreshRow(row);
        if (ok) Message(1, UIS(788), false);
        else Message(8, UIS(789), true);
        return;
    }
    const int row = t - 1;
    if (row >= int(FRows.size())) return;
    const auto& r = FRows[size_t(row)];
    std::string ext = r.Ext;
    if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    const std::string upperExt = Upper(ext);
    const std::string typeName = FProgName + " " + r.Description;
    const std::string current = GetAssociatedProgram(r.Ext);
    // Asks only when a different program holds the type. Answering no returns before anything is
    // changed.
    if (!current.empty() && Upper(current) != Upper(FExePath)) {
        const std::string text = ReplaceAll(UIS(790) + "\r\n\r\n" + current + "\r\n\r\n" + UIS(791), "<EXT>", upperExt);
        if (!SystemIntegrationPrompts().AskYesNo(UIS(3), text, UIS(198), UIS(199))) return;
    }
    // The unchanged extension is registered under a type name such as "Prog Text file", made from
    // program name and description.
    const bool ok = RegisterFileAssociation(r.Ext, typeName, FExePath, "%1", "", true);
    RefreshRow(row);
    if (ok) Message(1, ReplaceAll(UIS(786), "<EXT>", upperExt), false);
    else Message(8, ReplaceAll(UIS(787), "<EXT>", upperExt), true);
}

void ShowFileAssociationsDialog(const std::string& AProgName, const std::string& AExePath,
                                const TSystemIntegrationExtensionList& AExtensions) {
    // Associations are the user's own; no administrator rights are needed on Linux.
    TSystemIntegrationFileAssociationsDialog dlg(AProgName, AExePath, AExtensions, DialogOwner());
    dlg.exec();
}

// ------------------------------------------------------------------------------------------
// Menu entry ("send to")

TSystemIntegrationContextMenuDialog::TSystemIntegrationContextMenuDialog(const std::string& ALinkName,
                                                                         const std::string& AProgName,
                                                                         const std::string& AProgNameDE,
                                                                         const std::string& AExePath,
                                                                         QWidget* AParent)
    : QDialog(AParent), FLinkName(ALinkName), FProgName(AProgName), FProgNameDE(AProgNameDE), FExePath(AExePath) {
    SetupForm(this, 400);
    setWindowTitle(QUI(792));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 0, 10, 10);
    v->addWidget(Heading(QUI(794), this));
    FStatus = new TColumnLabel(this);
    FStatus->setObjectName(QStringLiteral("lb_status"));
    v->addWidget(FStatus);
    auto* row = new QHBoxLayout();
    FAdd = new QPushButton(QUI(546), this);
    FAdd->setObjectName(QStringLiteral("bt_add"));
    FRemove = new QPushButton(QUI(48), this);
    FRemove->setObjectName(QStringLiteral("bt_remove"));
    row->addWidget(FAdd);
    row->addWidget(FRemove);
    row->addStretch(1);
    v->addLayout(row);
    v->setSizeConstraint(QLayout::SetFixedSize);
    connect(FAdd, &QPushButton::clicked, this, [this] { ButtonSendToMenuAddClick(); });
    connect(FRemove, &QPushButton::clicked, this, [this] { ButtonSendToMenuRemoveClick(); });
    // Has to come last, since it uses the label and both buttons.
    RefreshStatusInGUI();
}

// The entry may exist under either of two names; the second is checked only when it is set and
// differs from the first. Exactly one button is enabled afterwards.
void TSystemIntegrationContextMenuDialog::RefreshStatusInGUI() {
    const bool present = ShortcutExists(FProgName, 4) ||
                         (!FProgNameDE.empty() && FProgNameDE != FProgName && ShortcutExists(FProgNameDE, 4));
    FStatus->SetCaption(UIS(255) + ": \t" + (present ? StatusGreen + UIS(379) : StatusRed + UIS(380)));
    FAdd->setEnabled(!present);
    FRemove->setEnabled(present);
}

void TSystemIntegrationContextMenuDialog::ButtonSendToMenuAddClick() {
    // The result is not evaluated; the refreshed status tells the user. It looks for FProgName and
    // FProgNameDE, so FLinkName has to equal one of them for the new entry to be seen.
    CreateShellLink(FExePath, "", FLinkName, 4);
    RefreshStatusInGUI();
}

void TSystemIntegrationContextMenuDialog::ButtonSendToMenuRemoveClick() {
    // Removes the entry under both names, because the status counts either one as present.
    DeleteShortcut(FProgName, 4);
    if (!FProgNameDE.empty() && FProgNameDE != FProgName) DeleteShortcut(FProgNameDE, 4);
    RefreshStatusInGUI();
}

void ShowContextMenuDialog(const std::string& ALinkName, const std::string& AProgName, const std::string& AProgNameDE,
                           const std::string& AExePath) {
    TSystemIntegrationContextMenuDialog dlg(ALinkName, AProgName, AProgNameDE, AExePath, DialogOwner());
    dlg.exec();
}

// ------------------------------------------------------------------------------------------

void SetFontStyleItems(QComboBox* ACombo) { SetFontStyleCaptions(ACombo); }
