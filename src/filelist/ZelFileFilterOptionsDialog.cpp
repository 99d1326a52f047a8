/*
 * Builds a two-page modal form from the inherited filter settings and writes the state of its
 * controls back into them. Execute builds the form on the first call only, then runs it; the
 * signal that ends the dialog triggers the read-back, so the settings are current when Execute
 * returns. The properties therefore act as input once, while the controls hold the state between
 * runs.
 */
#include "ZelFileFilterOptionsDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CheckBoxML.h"
#include "OptionsPanel.h"
#include "RadioButtonML.h"
#include "RawPanel.h"

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

TRadioButtonML* NewRadio(QWidget* Parent, const std::string& Caption, bool Checked) {
    auto* r = new TRadioButtonML(Parent);
    r->setText(Q(Caption));
    r->setChecked(Checked);
    return r;
}

}  // namespace

TFileFilterOptionsDialog::TFileFilterOptionsDialog() = default;

// The form is held by a QPointer, which turns null if the form has already been destroyed, so the
// delete cannot hit it twice. Pages, buttons and other child widgets go with the form.
TFileFilterOptionsDialog::~TFileFilterOptionsDialog() { delete FForm.data(); }

int32_t TFileFilterOptionsDialog::Execute() {
    // Properties set after the form is built do not reach the controls, and the next close
    // overwrites those that FormClose reads back.
    if (!FForm) BuildForm();
    return FForm->exec();
}

void TFileFilterOptionsDialog::BuildForm() {
    auto* form = NewFilterDialogForm("FileFilterOptionsDialog", BidiMode, 250, ShowFilterFileType ? 540 : 390);
    FForm = form;
    form->setWindowTitle(Q(StrCaption));

    // The pages keep 10 pixels from the top and the sides; the button bar reaches the edges.
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* pagesArea = new QHBoxLayout;
    pagesArea->setContentsMargins(10, 10, 10, 0);
    FPages = new QTabWidget(form);
    FPages->setObjectName(QStringLiteral("pc_pages"));
    pagesArea->addWidget(FPages);
    // Stretch 1 gives the pages the spare height; the button bar, added without stretch, keeps its
    // own.
    outer->addLayout(pagesArea, 1);
    auto* bottom = new TRawPanel(form);
    bottom->setObjectName(QStringLiteral("pn_buttons"));
    outer->addWidget(bottom);

    // Page 1: the filters.
    auto* filterPage = new QWidget;
    filterPage->setObjectName(QStringLiteral("ts_filter"));
    auto* filterLayout = new QVBoxLayout(filterPage);
    TControlColumn filters(filterPage, filterLayout, 10);
    FFilter = BuildFileFilterControls(*this, filters, TFileFilterLayout{10, 4, 0});
    filterLayout->addStretch(1);
    FPages->addTab(filterPage, Q(StrCaption));

    // Page 2: where the filters apply and what a change of them does to the list.
    auto* settingsPage = new QWidget;
    settingsPage->setObjectName(QStringLiteral("ts_settings"));
    auto* settingsLayout = new QVBoxLayout(settingsPage);
    TControlColumn settings(settingsPage, settingsLayout, 10);
    settings.AddHeading(StrApplicationApply, "lb_application");
    FRadioFolderOnly = static_cast<TRadioButtonML*>(settings.AddControl(
        NewRadio(settingsPage, StrApplyFilterOnlyForFolderSearch, !ApplyFilterForSingleFiles), "rb_folderonly"));
    FRadioSingleFiles = static_cast<TRadioButtonML*>(settings.AddControl(
        NewRadio(settingsPage, StrApplyFilterAlsoForSingleFiles, ApplyFilterForSingleFiles), "rb_singlefiles"));
    settings.AddHeading(StrUpdateN, "lb_update");
    settings.AddLabel(StrUpdateFileListAfterFilterChange, "lb_updatedesc");
    // The three choices form a group of their own.
    auto* group = new TRawPanel(settingsPage);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(4);
    // Each button compares the setting with its own constant, so a value outside the three leaves
    // all of them unchecked.
    FRadioAlways = NewRadio(group, StrAlways, UpdateFileListAfterFilterChange == anaOptAlways);
    FRadioAlways->setObjectName(QStringLiteral("rb_always"));
    FRadioNever = NewRadio(group, StrNever, UpdateFileListAfterFilterChange == anaOptNever);
    FRadioNever->setObjectName(QStringLiteral("rb_never"));
    FRadioAsk = NewRadio(group, StrAsk, UpdateFileListAfterFilterChange == anaOptAsk);
    FRadioAsk->setObjectName(QStringLiteral("rb_ask"));
    for (QWidget* r : {FRadioAlways, FRadioNever, FRadioAsk}) groupLayout->addWidget(r);
    settings.AddControl(group, "pn_update");
    settingsLayout->addStretch(1);
    FPages->addTab(settingsPage, Q(StrSettings));

    // Must come before the next line, since FButtonOk is null until the buttons are built.
    BuildCancelOkButtons(bottom, form, StrCancel, StrOk, FButtonCancel, FButtonOk);
    FButtonOk->setDefault(true);

    form->OnShow = [this] { FButtonOk->setFocus(); };
    // QDialog emits finished for accept and reject alike, before exec returns. With the form as
    // context object, the connection ends with the form.
    QObject::connect(form, &QDialog::finished, form, [this] { FormClose(); });
}

void TFileFilterOptionsDialog::FormClose() {
    // The options panel has priority over the edit field. With neither present,
    // FilterExtensionCurrent keeps its value.
    if (FFilter.OptionsExtensions)
        FFilter.OptionsExtensions->GetValueStr(",", FilterExtensionCurrent);
    else if (FFilter.EditExtension)
        FilterExtensionCurrent = TrimStr(FFilter.EditExtension->text().toStdString());
    if (FFilter.OptionsFileTypes) FFilter.OptionsFileTypes->GetValueStr(",", FilterFileType);
    // From here on the controls are used without a null test, so BuildFileFilterControls has to
    // supply them, unlike the optional extension and file type controls above.
    SearchSubDirs = FFilter.CheckSearchSubDirs->isChecked();
    AddHiddenFiles = FFilter.CheckHidden->isChecked();
    AddOnlyTextFiles = FFilter.CheckOnlyText->isChecked();
    AddOnlyBinaryFiles = FFilter.CheckOnlyBinary->isChecked();
    ApplyFilterForSingleFiles = FRadioSingleFiles->isChecked();
    // The name text is taken as typed, surrounding spaces included, whereas the typed extension
    // text goes through TrimStr.
    FilterNameStr = FFilter.EditName->text().toStdString();
    FilterNameMatchCase = FFilter.CheckMatchCase->isChecked();
    FilterNameMatchAll = FFilter.CheckMatchAll->isChecked();
    FilterNameIsRegEx = FFilter.CheckRegEx->isChecked();
    // With no button checked, the chain falls through and the earlier setting stays.
    if (FRadioAlways->isChecked())
        UpdateFileListAfterFilterChange = anaOptAlways;
    else if (FRadioNever->isChecked())
        UpdateFileListAfterFilterChange = anaOptNever;
    else if (FRadioAsk->isChecked())
        UpdateFileListAfterFilterChange = anaOptAsk;
}
