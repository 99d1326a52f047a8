/*
 * Builds the widgets of a filter dialog: a form sized and placed on the screen, a Cancel and OK
 * bar, and a column of filter controls filled from a settings record. NewFilterDialogForm makes
 * the form, BuildCancelOkButtons ties two buttons to its result, and BuildFileFilterControls
 * stacks the controls through a TControlColumn. The column keeps one piece of running state, the
 * space due above the next heading, so controls must be added in the order they are to appear. The
 * settings are read while the controls are built; nothing here writes the user's choices back to
 * them.
 */
#include "ZelFileFilterDialogParts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

#include "CheckBoxML.h"
#include "OptionsPanel.h"
#include "ZelBasic.h"
#include "ZelDialogObjects.h"
#include "ZelFileExtensions.h"

namespace {

// Passing the length keeps text behind an embedded zero byte, which a plain char pointer would cut
// off.
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

// Logical pixels per inch: Qt scales logical pixels to the screen itself.
constexpr double cPixelsPerInch = 96.0;

constexpr int cSideSpacing = 10;
constexpr int cLabelBelow = 5;
constexpr int cControlBelow = 4;
constexpr int cHeadingAbove = 15;

// The file-type choice in the order it is offered.
constexpr int32_t cFileTypeOrder[] = {fcAudio,      fcText,  fcArchive, fcVideo,       fcDocument,
                                      fcExecutable, fcImage, fcSpreadsheet, fcSourceCode, fcFont,
                                      fcWebsite,    fcPlaylist, fcOther};

}  // namespace

// Naming the hints replaces the default set: the frame asks for a title, a system menu and a close
// button, but no minimise or maximise button.
TFilterDialogForm::TFilterDialogForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}

// QDialog sends Escape and the frame's close button here. Its own version would end with
// QDialog::Rejected, which is 0, so callers would have to test for two different cancel results.
void TFilterDialogForm::reject() { done(mrCancel); }

void TFilterDialogForm::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // OnShow may be unset, and calling an empty std::function throws.
    if (OnShow) OnShow();
}

TFilterDialogForm* NewFilterDialogForm(const char* Name, Qt::LayoutDirection Direction, int MinWidth,
                                       int MinHeight) {
    auto* form = new TFilterDialogForm(nullptr);
    form->setObjectName(QString::fromLatin1(Name));
    // The minimum is set before any resizing because resize() respects it: fitting to a small
    // screen cannot push the form below MinWidth x MinHeight. The form has no parent widget that
    // would delete it, so it is up to the caller to do so.
    form->setLayoutDirection(Direction);
    form->setMinimumSize(MinWidth, MinHeight);
    form->resize(400, 570);
    FitFormToScreen(form);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centring comes after the fit because it works from the final size. The available
        // geometry leaves out task bars and docks, so the form is centred in the part of the
        // screen it can use.
        QRect r = form->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        form->move(r.topLeft());
    }
    return form;
}

QHBoxLayout* BuildCancelOkButtons(QWidget* Bar, TFilterDialogForm* Form, const std::string& CancelCaption,
                                  const std::string& OkCaption, QPushButton*& ButtonCancel, QPushButton*& ButtonOk) {
    auto* buttons = new QHBoxLayout(Bar);
    buttons->setContentsMargins(6, 10, 10, 10);
    buttons->setSpacing(0);
    ButtonCancel = new QPushButton(Q(CancelCaption), Bar);
    ButtonCancel->setObjectName(QStringLiteral("bt_cancel"));
    ButtonOk = new QPushButton(Q(OkCaption), Bar);
    ButtonOk->setObjectName(QStringLiteral("bt_ok"));
    for (QPushButton* b : {ButtonCancel, ButtonOk}) {
        b->setMinimumWidth(75);
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in an edit
        // field would then click it and close the dialog.
        b->setAutoDefault(false);
    }
    buttons->addWidget(ButtonCancel);
    // The layout's own spacing is 0, so this 16 pixel gap is the whole distance between the two
    // buttons.
    buttons->addSpacing(6 + 10);
    buttons->addWidget(ButtonOk);
    buttons->addStretch(1);
    // Form is the context object of both connections, so they end with it and the captured pointer
    // is not used after the form is gone.
    QObject::connect(ButtonOk, &QPushButton::clicked, Form, [Form] { Form->done(mrOK); });
    QObject::connect(ButtonCancel, &QPushButton::clicked, Form, [Form] { Form->done(mrCancel); });
    return buttons;
}

void FitFormToScreen(QWidget* Form) {
    QScreen* screen = Form->screen() ? Form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // 96 * 1.4 = 134.4, rounded to 134 pixels. On a screen with 600 pixels of available height, a
    // form 570 high needs 704 and is cut to 466; with 768 available it keeps its 570.
    const int margin = int(std::lround(cPixelsPerInch * 1.4));
    int w = Form->width(), h = Form->height();
    if (h + margin > area.height()) h = area.height() - margin;
    if (w + margin > area.width()) w = area.width() - margin;
    Form->resize(w, h);
}

// The keys follow cFileTypeOrder, and FileTypeOptionCaptions lists its texts in the same order.
// The two lists are matched by position, so a category added, removed or moved in one must be
// changed in the other as well.
std::string FileTypeOptionValues() {
    TStrArray keys;
    for (int32_t c : cFileTypeOrder) {
        // A fresh string for each category matters because GetFileCategoryKey leaves its argument
        // alone for an unknown number; a shared one would repeat the previous key.
        std::string key;
        GetFileCategoryKey(c, key);
        keys.push_back(key);
    }
    return Implode(keys, ";");
}

// Four captions are fixed English words because the settings hold no text for them. A caption
// containing ";" would add an entry and shift the ones behind it against their keys.
std::string FileTypeOptionCaptions(const TFileFilterDialogSettings& S) {
    return Implode(TStrArray{S.StrAudioFiles, S.StrTextFiles, S.StrArchives, S.StrVideos, S.StrDocuments,
                             "Executables", S.StrImages, "Spreadsheets", "Source Codes", S.StrFonts, "Websites",
                             "Playlists", S.StrOthers},
                   ";");
}

// For example "JPG/PNG" becomes "JPG,PNG"; text already joined by commas passes through unchanged.
std::string ExtensionOptionList(const std::string& Text) { return ReplaceAll(Text, "/", ","); }

// ---------------------------------------------------------------------------

TControlColumn::TControlColumn(QWidget* Parent, QVBoxLayout* Layout, int FirstHeadingTop)
    : FParent(Parent), FLayout(Layout), FNextHeadingTop(FirstHeadingTop) {
    FLayout->setContentsMargins(cSideSpacing, 0, cSideSpacing, 0);
    // With no layout spacing, each gap is an explicit spacer added after a label or control, or
    // before a heading.
    FLayout->setSpacing(0);
}

QLabel* TControlColumn::AddLabel(const std::string& Text, const char* Name) {
    auto* l = new QLabel(Q(Text), FParent);
    l->setObjectName(QString::fromLatin1(Name));
    l->setWordWrap(true);
    FLayout->addWidget(l);
    FLayout->addSpacing(cLabelBelow);
    return l;
}

QLabel* TControlColumn::AddHeading(const std::string& Text, const char* Name) {
    // The first heading uses the distance given to the constructor, where 0 adds no spacer; from
    // then on the distance is cHeadingAbove. It adds to the 4 pixels below the control above, so
    // 19 pixels separate the two.
    if (FNextHeadingTop > 0) FLayout->addSpacing(FNextHeadingTop);
    FNextHeadingTop = cHeadingAbove;
    QLabel* l = AddLabel(Text, Name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The object name is set here for every kind of control, so the Add methods that create one only
// pass it on.
QWidget* TControlColumn::AddControl(QWidget* Control, const char* Name, const std::string& Hint) {
    Control->setObjectName(QString::fromLatin1(Name));
    if (!Hint.empty()) Control->setToolTip(Q(Hint));
    FLayout->addWidget(Control);
    FLayout->addSpacing(cControlBelow);
    return Control;
}

TCheckBoxML* TControlColumn::AddCheckBox(const std::string& Caption, bool Checked, const char* Name,
                                         const std::string& Hint) {
    auto* c = new TCheckBoxML(FParent);
    c->setText(Q(Caption));
    c->setChecked(Checked);
    AddControl(c, Name, Hint);
    return c;
}

QLineEdit* TControlColumn::AddEdit(const std::string& Text, const char* Name, const std::string& Hint) {
    auto* e = new QLineEdit(Q(Text), FParent);
    AddControl(e, Name, Hint);
    return e;
}

TOptionsPanel* TControlColumn::AddOptionsPanel(int Columns, int FixedControlWidth, const std::string& Checked,
                                               const std::string& Values, const std::string& Captions,
                                               const TFileFilterDialogSettings& S, const char* Name) {
    auto* p = new TOptionsPanel(FParent);
    p->SetColumns(Columns);
    p->FixedControlWidth = FixedControlWidth;
    p->UseValueStrAll = true;
    p->SetShowPopUpMenuSelectAll(true);
    p->SetPopupCaptions(S.StrActivateAll, S.StrDeactivateAll);
    // Checked and Values must spell their entries alike, since the checked ones are given by value
    // and not by position.
    p->SetOptions(Checked, Values, Captions);
    AddControl(p, Name);
    return p;
}

// The order of the calls is the order on screen. Pointers of controls that are not created stay
// null, so callers must test the extension and file type members before using them.
TFileFilterControls BuildFileFilterControls(const TFileFilterDialogSettings& S, TControlColumn& Column,
                                            const TFileFilterLayout& How) {
    TFileFilterControls c;
    c.LabelName = Column.AddHeading(S.StrName, "lb_name");
    c.EditName = Column.AddEdit(S.FilterNameStr, "ed_name", S.StrNameFilterDesc);
    c.CheckMatchCase = Column.AddCheckBox(S.StrMatchCase, S.FilterNameMatchCase, "cb_matchcase");
    c.CheckRegEx = Column.AddCheckBox(S.StrInterpretAsRegex, S.FilterNameIsRegEx, "cb_regex");
    c.CheckMatchAll = Column.AddCheckBox(S.StrMatchAll, S.FilterNameMatchAll, "cb_matchall", S.StrMatchAllDesc);
    // Without a general list there is nothing to offer as choices, so the extensions are typed
    // freely; with one, the user picks from it in a panel.
    if (S.FilterExtensionGeneral.empty()) {
        c.LabelExtension = Column.AddHeading(S.StrExtension, "lb_extension");
        c.EditExtension = Column.AddEdit(S.FilterExtensionCurrent, "ed_extension", S.StrExtensionFilterDesc);
    } else {
        // The offered extensions serve as both values and captions. The current list goes through
        // the same conversion, so its separators agree with those of the offered list.
        const std::string offered = ExtensionOptionList(S.FilterExtensionGeneral);
        c.LabelExtension = Column.AddHeading(S.StrFormat, "lb_format");
        c.OptionsExtensions = Column.AddOptionsPanel(How.ExtensionColumns, 0,
                                                     ExtensionOptionList(S.FilterExtensionCurrent), offered,
                                                     offered, S, "op_extensions");
    }
    if (S.ShowFilterFileType) {
        c.LabelFileType = Column.AddHeading(S.StrFileType, "lb_filetype");
        c.OptionsFileTypes = Column.AddOptionsPanel(3, How.FixedFileTypeWidth, S.FilterFileType,
                                                    FileTypeOptionValues(), FileTypeOptionCaptions(S), S,
                                                    "op_filetypes");
    }
    c.LabelOptions = Column.AddHeading(S.StrOptionen, "lb_options");
    c.CheckSearchSubDirs = Column.AddCheckBox(S.StrSearchSubDirs, S.SearchSubDirs, "cb_searchsubdirs");
    c.CheckHidden = Column.AddCheckBox(S.StrIncludeHiddenFilesAndFolders, S.AddHiddenFiles, "cb_hidden");
    c.CheckOnlyText = Column.AddCheckBox(S.StrOnlyTextFiles, S.AddOnlyTextFiles, "cb_onlytext");
    // Unlike the optional panels, this check box and the next are created even when not offered
    // and are merely hidden, so their state can be read without a null test.
    c.CheckOnlyText->setVisible(S.ShowOptionOnlyTextFiles);
    c.CheckOnlyBinary = Column.AddCheckBox(S.StrOnlyBinaryFiles, S.AddOnlyBinaryFiles, "cb_onlybinary");
    c.CheckOnlyBinary->setVisible(S.ShowOptionOnlyBinaryFiles);
    return c;
}
