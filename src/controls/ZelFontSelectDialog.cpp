/*
 * Runs a modal font picker whose window lives for a single Execute call: the form is built, given
 * its texts and starting selection, run, read back and deleted, while the font manager stays for
 * the dialog object's whole life. The list holds no font data of its own; it asks the OnData
 * callback for each row, which looks the font up in the manager. Changes to the filter controls go
 * through OptionChanged into the manager, and the list then gets a new row count. A small event
 * filter delays the first scrolling until the list is painted.
 */
#include "ZelFontSelectDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "FontListBox.h"
#include "RawPanel.h"
#include "SprResGlobal.h"
#include "ZelBasic.h"
#include "ZelControlArranger.h"

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

// Scrolls the font list to an item right before its first painting: the window has its
// size only once the window system shows it, and the list knows the heights of its items
// only once it has measured them for a painting.
class TScrollIntoViewOnFirstPaint : public QObject {
public:
    // The list is the parent, so a helper whose list is never painted is still freed together with
    // it.
    TScrollIntoViewOnFirstPaint(TFontListBox* List, int32_t Index) : QObject(List), FList(List), FIndex(Index) {
        List->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Paint) {
            // Removed first so that this runs for one paint event only; later paints must not pull
            // the list back to the item after the user has scrolled.
            FList->removeEventFilter(this);
            FList->RenderList();  // measures the items of the first page
            FList->ScrollIntoView(FIndex);
            // Deletion waits for the event loop, because Qt is still inside this object's
            // eventFilter call.
            deleteLater();
        }
        // The event is never swallowed: the list goes on to paint itself, already at the new
        // scroll position.
        return false;
    }

private:
    TFontListBox* FList;
    int32_t FIndex;
};

}  // namespace

TFontSelectDialog::TFontSelectDialog(bool AShowAdvancedButton)
    : ShowAdvancedButton(AShowAdvancedButton), FFontManager(std::make_unique<TFontManager>()) {
    // The system fonts are loaded once here, so repeated Execute calls reuse them, along with the
    // filters last set in the manager.
    FFontManager->LoadSystemFonts();
}

// FForm is null once Execute has returned, and deleting null does nothing.
TFontSelectDialog::~TFontSelectDialog() {
    delete FForm;
    FForm = nullptr;
}

// Must run with FForm null, since it overwrites the pointer. Every widget gets a parent below
// FForm, so deleting the form frees them all and leaves the member pointers to them stale.
void TFontSelectDialog::BuildForm() {
    FForm = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint);
    FForm->setObjectName(QStringLiteral("FontSelectDialog"));
    FForm->setLayoutDirection(BiDiMode);
    FForm->setMinimumSize(350, 470);
    int w = 400, h = 550;
    if (QScreen* scr = QGuiApplication::primaryScreen()) {
        // The margin kept free on the screen is 1.4 inches in pixels, rounded: 134 at 96 dpi. On a
        // screen 640 high, 550 + 134 is too much, so h becomes 506. The minimum size set above
        // still limits the resize.
        const int m = int(1.4 * scr->logicalDotsPerInch() + 0.5);
        if (h + m > scr->size().height()) h = std::max(100, scr->size().height() - m);
        if (w + m > scr->size().width()) w = std::max(100, scr->size().width() - m);
    }
    FForm->resize(w, h);

    auto* outer = new QVBoxLayout(FForm);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    FPanelTop = new TRawPanel(FForm);
    FPanelClient = new TRawPanel(FForm);
    FPanelBottom = new TRawPanel(FForm);
    outer->addWidget(FPanelTop);
    // The stretch factor gives the middle panel all the extra height; the top and bottom panels
    // keep theirs.
    outer->addWidget(FPanelClient, 1);
    outer->addWidget(FPanelBottom);

    auto* top = new QVBoxLayout(FPanelTop);
    top->setContentsMargins(10, 10, 10, 3);
    FEditName = new QLineEdit(Q(InitialFont), FPanelTop);
    FEditName->setObjectName(QStringLiteral("ed_name"));
    top->addWidget(FEditName);

    auto* client = new QHBoxLayout(FPanelClient);
    client->setContentsMargins(0, 7, 0, 0);
    client->setSpacing(0);
    FPanelList = new TRawPanel(FPanelClient);
    FPanelOptions = new TRawPanel(FPanelClient);
    client->addWidget(FPanelList, 1);
    client->addWidget(FPanelOptions);  // the layout direction mirrors it to the left in right-to-left mode

    auto* list = new QVBoxLayout(FPanelList);
    list->setContentsMargins(10, 0, 10, 0);
    FFontList = new TFontListBox(FPanelList);
    FFontList->setObjectName(QStringLiteral("lb_fonts"));
    FFontList->SetShowFont(true);
    FFontList->SetShowSubTitle(true);
    FFontList->SetFontSize(16);
    // Supplies one row on demand. Each font takes as many consecutive rows as there are styles:
    // with 4 styles, row 9 is font 9 / 4 = 2 in style 9 % 4 = 1. FormShow relies on the same
    // layout.
    FFontList->OnData = [this](TFontListBox*, std::string& AName, std::string& AText, std::string& ASub,
                               TFontStyles& AStyles, int32_t AIndex) {
        // At least 1, so that an empty style list does not divide by zero; each font then has one
        // row and AStyles stays as it was passed in.
        const int32_t styles = std::max<int32_t>(1, int32_t(FFontManager->Styles().size()));
        const TFMFontRec rec = FFontManager->GetVisibleFont(AIndex / styles);
        AName = rec.Name;
        ASub = rec.Name;
        if (!FFontManager->Styles().empty()) {
            const auto& st = FFontManager->Styles()[size_t(AIndex % styles)];
            AStyles.Bold = st.Bold;
            AStyles.Italic = st.Italic;
        }
        // The example edit is created further down, so a row requested before that finds a null
        // pointer and gets an empty text. The default example "%name%" shows each font's own name.
        AText = ReplaceAll(FEditExample ? FEditExample->text().toStdString() : std::string(), "%name%", rec.Name);
    };
    // A selection in the list fills the name edit, except while the edit has the focus, so that
    // text being typed is not replaced.
    FFontList->OnSelectFont = [this](TFontListBox*, const std::string& AName) {
        if (!FEditName->hasFocus()) FEditName->setText(Q(AName));
    };
    FFontList->OwnerData = true;
    list->addWidget(FFontList);

    auto* opts = new QVBoxLayout(FPanelOptions);
    opts->setContentsMargins(10, 0, 10, 0);
    opts->setSpacing(5);
    bool firstHeading = true;
    // Adds a bold caption to the options column, with a gap above it for every heading but the
    // first.
    auto heading = [&](const std::string& Text) {
        auto* l = new QLabel(Q(Text), FPanelOptions);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        if (!firstHeading) opts->addSpacing(15);
        firstHeading = false;
        opts->addWidget(l);
    };
    auto check = [&](int I, const std::string& Text, const char* Name) {
        FChecks[I] = new QCheckBox(Q(Text), FPanelOptions);
        FChecks[I]->setObjectName(QString::fromLatin1(Name));
        FChecks[I]->setChecked(true);
        opts->addWidget(FChecks[I]);
    };
    heading(StrExampleText);
    FEditExample = new QLineEdit(QStringLiteral("%name%"), FPanelOptions);
    FEditExample->setObjectName(QStringLiteral("ed_example"));
    opts->addWidget(FEditExample);
    heading(StrFilter);
    FEditFilter = new QLineEdit(Q(FilterNameStr), FPanelOptions);
    FEditFilter->setObjectName(QStringLiteral("ed_filter"));
    FEditFilter->setToolTip(Q(StrFilterDesMultiCommaSemicolon));
    opts->addWidget(FEditFilter);
    heading(StrType);
    check(0, StrSerif, "cb_serif");
    check(1, StrSansSerif, "cb_sansserif");
    check(2, StrOthers, "cb_others");
    heading(StrCharacterWidth);
    check(6, StrFixedWidth, "cb_fixed");
    check(7, StrVariableWidth, "cb_variable");
    heading(StrLineWeight);
    check(3, StrThin, "cb_thin");
    check(4, StrAverage, "cb_average");
    check(5, StrThick, "cb_thick");
    opts->addStretch(1);
    // Connected only after the edits and boxes have their starting values, so building the form
    // does not trigger OptionChanged. FForm as context object ends the connections with the form.
    QObject::connect(FEditExample, &QLineEdit::textChanged, FForm, [this] { OptionChanged(FEditExample); });
    QObject::connect(FEditFilter, &QLineEdit::textChanged, FForm, [this] { OptionChanged(FEditFilter); });
    for (QCheckBox* c : FChecks)
        QObject::connect(c, &QCheckBox::toggled, FForm, [this, c] { OptionChanged(c); });

    auto* bottom = new QHBoxLayout(FPanelBottom);
    bottom->setContentsMargins(6, 10, 10, 10);
    bottom->setSpacing(6);
    FButtonCancel = new QPushButton(Q(StrCancel), FPanelBottom);
    FButtonCancel->setObjectName(QStringLiteral("bt_cancel"));
    FButtonOk = new QPushButton(Q(StrOk), FPanelBottom);
    FButtonOk->setObjectName(QStringLiteral("bt_ok"));
    FButtonOk->setDefault(true);
    FButtonAdvanced = new QPushButton(Q(StrAdvanced + "..."), FPanelBottom);
    FButtonAdvanced->setObjectName(QStringLiteral("bt_advanced"));
    for (QPushButton* b : {FButtonCancel, FButtonOk, FButtonAdvanced}) b->setMinimumWidth(75);
    bottom->addWidget(FButtonCancel);
    bottom->addWidget(FButtonOk);
    bottom->addStretch(1);
    bottom->addWidget(FButtonAdvanced);
    FButtonAdvanced->setVisible(ShowAdvancedButton);
    // accept and reject end the exec call in Execute and decide its return value.
    QObject::connect(FButtonOk, &QPushButton::clicked, FForm, &QDialog::accept);
    QObject::connect(FButtonCancel, &QPushButton::clicked, FForm, &QDialog::reject);
    QObject::connect(FButtonAdvanced, &QPushButton::clicked, FForm, [this] { AdvancedButtonClick(); });

    // The options stay hidden until AdvancedButtonClick shows them and widens the window to make
    // room.
    FPanelOptions->setVisible(false);
    FPanelOptions->setMinimumWidth(200);
    FFontList->SetCount(FFontManager->FontCountVisible());
}

// Needs the widgets from BuildForm. Sets the caption and button texts, then looks for InitialFont
// among the visible fonts.
void TFontSelectDialog::FormShow() {
    FForm->setWindowTitle(Q(StrCaption));
    FButtonOk->setText(Q(StrOk));
    FButtonCancel->setText(Q(StrCancel));
    FButtonAdvanced->setText(Q(StrAdvanced + "..."));
    TControlArranger arranger;
    arranger.SizeButton(FButtonOk);
    arranger.SizeButton(FButtonCancel);
    // The width after SizeButton becomes the minimum, so the layout cannot squeeze the button
    // below it.
    FButtonOk->setMinimumWidth(FButtonOk->width());
    FButtonCancel->setMinimumWidth(FButtonCancel->width());
    // The list opens on the current font, selected and scrolled into view when it is
    // first painted.
    const int32_t styles = std::max<int32_t>(1, int32_t(FFontManager->Styles().size()));
    // The name must match exactly, including case; without a match no row is selected here.
    for (int32_t i = 0; i < FFontManager->FontCountVisible(); ++i)
        if (FFontManager->GetVisibleFont(i).Name == InitialFont) {
            // First row of the font: with 4 styles, font 5 starts at row 20.
            const int32_t index = i * styles;
            FFontList->SelectIndex(index, true);
            // No pointer is kept: the helper belongs to the list and deletes itself after the
            // first paint.
            new TScrollIntoViewOnFirstPaint(FFontList, index);
            break;
        }
    FEditName->setFocus();
}

void TFontSelectDialog::AdvancedButtonClick() {
    // The 200 pixels equal the minimum width of the options panel, so the list does not have to
    // give up its space for it.
    FForm->resize(FForm->width() + 200, FForm->height());
    FPanelOptions->setVisible(true);
    FButtonAdvanced->setVisible(false);
}

// The example text changes only how rows look, so a repaint is enough. A filter changes which rows
// exist, so the manager is updated before the list is counted again.
void TFontSelectDialog::OptionChanged(QObject* Sender) {
    if (Sender == FEditExample) {
        FFontList->update();
        return;
    }
    if (Sender == FEditFilter) {
        FFontManager->SetFilter(FEditFilter->text().toStdString());
    } else {
        // The order is fixed by slot: 0 to 2 are the font types, 3 to 5 the line weights, 6 and 7
        // the character widths.
        FFontManager->SetClassAndWidthFilters(FChecks[0]->isChecked(), FChecks[1]->isChecked(),
                                              FChecks[2]->isChecked(), FChecks[3]->isChecked(),
                                              FChecks[4]->isChecked(), FChecks[5]->isChecked(),
                                              FChecks[6]->isChecked(), FChecks[7]->isChecked());
    }
    // A new filter result is a new list, even when its length happens to be the same.
    FFontList->SetCount(-1);
    FFontList->SetCount(FFontManager->StyleFontCountVisible());
}

// Blocks until the window closes and returns true only when it was accepted.
bool TFontSelectDialog::Execute() {
    if (!FForm) BuildForm();
    FormShow();
    const int result = FForm->exec();
    // Read before the form is deleted, because the edit goes with it.
    InitialFont = FEditName->text().toStdString();
    delete FForm;
    // Null makes the next Execute build a fresh form, and Form() and FontList() return null
    // between runs.
    FForm = nullptr;
    FFontList = nullptr;
    FEditName = FEditFilter = FEditExample = nullptr;
    return result == QDialog::Accepted;
}

// The texts are replaced before any form exists; BuildForm copies them into the widgets, so a
// later change to headings or boxes shows at the next Execute.
TFontSelectDialogSpr::TFontSelectDialogSpr(bool AShowAdvancedButton) : TFontSelectDialog(AShowAdvancedButton) {
    SetLanguageStrings();
}

void TFontSelectDialogSpr::SetLanguageStrings() {
    // Without a loaded string table the English defaults of the base class stay. StrSerif and
    // StrSansSerif are not assigned below and keep their defaults in either case.
    if (SprResStrings.empty()) return;
    StrCaption = SprResString(621);
    StrOk = SprResString(197);
    StrCancel = SprResString(205);
    StrFilter = SprResString(96);
    StrAdvanced = SprResString(28);
    StrName = SprResString(249);
    StrExampleText = SprResString(618);
    StrCharacterWidth = SprResString(631);
    StrFixedWidth = SprResString(632);
    StrVariableWidth = SprResString(633);
    StrLineWeight = SprResString(634);
    StrThin = SprResString(669);
    StrAverage = SprResString(398);
    StrThick = SprResString(668);
    StrType = SprResString(250);
    StrOthers = SprResString(691);
    StrFilterDesMultiCommaSemicolon = SprResString(99);
    StrInterpretAsRegex = SprResString(115);
    StrOptionen = SprResString(27);
    StrFormat = SprResString(313);
}
