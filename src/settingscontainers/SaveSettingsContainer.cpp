/*
 * Implements a panel where the user chooses folder, name, format and options for saving a file.
 * The values live in fields beside the widgets. A user's edit travels from the widget's signal to
 * BoxChanged, RadioChanged or CheckChanged, which store it and then call OnChange. A setter goes
 * the other way: it stores the field and then updates the widget under a TSilent guard, as those
 * handlers return while FSilent is set. Loading goes through the setters, saving reads the fields.
 * The layouts are emptied and filled again when visibility, font or layout direction changes.
 */
#include "SaveSettingsContainer.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>

#include "CheckBoxML.h"
#include "ZelControlHelpers.h"
#include "RadioButtonML.h"
#include "RawPanel.h"

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

// The entry the box shows as selected: in an editable box only while its text is the
// entry's own.
int SelectedIndex(const QComboBox* ABox)
{
    const int I = ABox->currentIndex();
    if (I < 0) return -1;
    // The current index can stay on an entry while the user types something else, so the index
    // alone does not prove that the entry is what the box shows.
    if (ABox->isEditable() && ABox->itemText(I) != ABox->currentText()) return -1;
    return I;
}

// Removes every item of a layout; the widgets stay children of their parent.
void EmptyLayout(QLayout* ALayout)
{
    while (QLayoutItem* Item = ALayout->takeAt(0)) delete Item;
}

} // namespace

std::string FormatOfFormatEntry(const std::string& AEntry)
{
    // The first " - " ends the format: "JPG - JPEG-Image" gives "JPG", while "TXT" has no such
    // dash and is taken whole. A hyphen without blanks around it does not cut.
    const size_t Dash = AEntry.find(" - ");
    return TrimStr(Dash == std::string::npos ? AEntry : AEntry.substr(0, Dash));
}

// Creates the controls first and arranges them at the end. The two layout functions use FRowFormat
// and FCheckOpenAfterCreating, each the last of its kind to be made, to tell whether the controls
// exist, so the order of creation matters.
TSaveSettingsContainer::TSaveSettingsContainer(QWidget* AOwner)
    : QWidget(AOwner), FFileNameCreator(std::make_unique<TFileNameCreatorObj>())
{
    TSilent Silent(this);
    auto* Stack = new QVBoxLayout(this);
    Stack->setContentsMargins(0, 0, 0, 0);
    Stack->setSpacing(0);

    FRadioOverwrite = new TRadioButtonML(this);
    FRadioOverwrite->setObjectName("rb_overwrite");
    FRadioOverwrite->setText("Overwrite File");
    FRadioSaveAsNew = new TRadioButtonML(this);
    FRadioSaveAsNew->setObjectName("rb_saveasnew");
    FRadioSaveAsNew->setText("Save as new File");
    // Checked before the signals are connected, so the starting choice does not reach
    // RadioChanged.
    FRadioSaveAsNew->setChecked(true);
    for (QRadioButton* R : {FRadioOverwrite, FRadioSaveAsNew})
        connect(R, &QRadioButton::toggled, this, [this] { RadioChanged(); });

    BuildRow(FRowFolder, FLabelFolder, FComboFolder, FCaptionFolder, true);
    BuildRow(FRowName, FLabelName, FComboName, FCaptionName, false);
    BuildRow(FRowFormat, FLabelFormat, FComboFormat, FCaptionFormat, false);
    FRowFolder->setObjectName("pnl_folder");
    FRowName->setObjectName("pnl_name");
    FRowFormat->setObjectName("pnl_format");

    // The table holds the addresses of the member pointers, so that one loop can create the boxes
    // and fill the members. The order on screen comes from the table in DoVerticalLayout, not from
    // this one.
    const std::pair<TCheckBoxML**, const char*> Checks[] = {
        {&FCheckSaveOnlyInCaseOfChange, "Save only in case of a Change"},
        {&FCheckKeepDate, "Keep Date of original File"},
        {&FCheckDeleteOriginal, "Delete original File"},
        {&FCheckOpenAfterCreating, "Open File after creating"}};
    for (const auto& [Check, Caption] : Checks) {
        auto* C = new TCheckBoxML(this);
        C->setText(Caption);
        // One handler serves the four boxes; the captured pointer tells it which of them was
        // toggled.
        connect(C, &QCheckBox::toggled, this, [this, C] { CheckChanged(C); });
        *Check = C;
    }

    resize(150, 250);
    // Up to here the widgets have parents but no places: the outer layout and those of the rows
    // are still empty.
    DoHorizontalLayout();
    DoVerticalLayout();
}

TSaveSettingsContainer::~TSaveSettingsContainer() = default;

// Creates one row and hands its panel, label and box back through the reference parameters. The
// widgets are put into the row's layout later, by DoHorizontalLayout.
void TSaveSettingsContainer::BuildRow(TRawPanel*& ARow, QLabel*& ALabel, QComboBox*& ABox,
                                      const std::string& ACaption, bool AWithButton)
{
    ARow = new TRawPanel(this);
    auto* Row = new QHBoxLayout(ARow);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(0);
    ALabel = new QLabel(Q(ACaption), ARow);
    ALabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    ABox = new QComboBox(ARow);
    ABox->setEditable(true);
    // Without this policy, pressing Enter on a typed text would add it to the list.
    ABox->setInsertPolicy(QComboBox::NoInsert);
    ABox->setMaxVisibleItems(16);
    // The width follows the minimum of four characters set below and not the longest entry, so a
    // long format description does not widen the panel.
    ABox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ABox->setMinimumContentsLength(4);
    ABox->addItem("<keep>");
    ABox->setCurrentIndex(0);
    // Connected after "<keep>" has been added, so filling the box raises no BoxChanged. The lambda
    // carries the pointer of the box, by which BoxChanged picks the field.
    QComboBox* Box = ABox;
    connect(ABox, &QComboBox::currentTextChanged, this, [this, Box] { BoxChanged(Box); });
    // Of the constructor's calls only the folder row's passes true, so FButtonFolder is assigned
    // once.
    if (AWithButton) {
        FButtonFolder = new QToolButton(ARow);
        FButtonFolder->setObjectName("bt_folder");
        FButtonFolder->setText("...");
    }
}

// ------------------------------------------------------------------------ layout

void TSaveSettingsContainer::DoHorizontalLayout()
{
    // A change event handled before the rows exist must find nothing to do here.
    if (!FRowFormat) return;
    // Sets the rows in from the radio buttons by the width of "wo" in the current font; without
    // the radio buttons there is no indent. An indent of 14 pixels also makes the gap before the
    // box 14, an indent of 0 leaves it at 8.
    FRowIndent = FShowOverwriteFile ? fontMetrics().horizontalAdvance("wo") : 0;
    // The combo boxes' indent faces their label; the larger of the two spacings counts.
    FLabelBoxGap = std::max(8, FRowIndent);
    // The widest caption sets the minimum width of the three labels, so that the boxes start at
    // one edge: captions of 40, 35 and 60 pixels give 60 for each.
    int LabelWidth = 0;
    for (QLabel* L : {FLabelFolder, FLabelName, FLabelFormat})
        LabelWidth = std::max(LabelWidth, L->fontMetrics().horizontalAdvance(L->text()));
    const struct {
        TRawPanel* Row;
        QLabel* Label;
        QComboBox* Box;
        QToolButton* Button;
    } Rows[] = {{FRowFolder, FLabelFolder, FComboFolder, FButtonFolder},
                {FRowName, FLabelName, FComboName, nullptr},
                {FRowFormat, FLabelFormat, FComboFormat, nullptr}};
    for (const auto& R : Rows) {
        // A horizontal box lays its items out from the leading side, so in a right-to-left
        // panel the label and the indent move to the right and the box follows.
        auto* Row = static_cast<QHBoxLayout*>(R.Row->layout());
        // The row is built afresh on every call; without this the spacings of earlier calls would
        // pile up.
        EmptyLayout(Row);
        if (FRowIndent > 0) Row->addSpacing(FRowIndent);
        R.Label->setMinimumWidth(LabelWidth);
        Row->addWidget(R.Label);
        Row->addSpacing(FLabelBoxGap);
        // The stretch factor gives the box the width that label, gaps and button leave over.
        Row->addWidget(R.Box, 1);
        if (R.Button) {
            Row->addSpacing(1);
            Row->addWidget(R.Button);
        }
    }
}

// Puts the controls that are not hidden into the outer layout, top to bottom, and records the
// space above each for SpaceAbove. It has to run again after any change of visibility, because the
// spacings depend on which controls are neighbours.
void TSaveSettingsContainer::DoVerticalLayout()
{
    // This check box is the last control the constructor makes; while it is null the table below
    // would hold null pointers.
    if (!FCheckOpenAfterCreating) return;
    const int32_t L = VerticalControlDistanceLarge;
    const int32_t S = VerticalControlDistanceSmall;
    // Decides whether the format row gets the large spacing below it, which sets it off from the
    // check boxes.
    const bool AnyCheck = FShowSaveOnlyInCaseOfChange || FShowKeepDateOfOriginalFile || FShowDeleteOriginalFile ||
                          FShowOpenFileAfterCreating;
    // The order of this table is the order on screen. Top and Bottom are the distances a control
    // asks for above and below itself.
    const struct {
        QWidget* Control;
        int32_t Top, Bottom;
    } Stack[] = {
        {FRadioOverwrite, 0, 1},
        {FRadioSaveAsNew, 0, 1},
        {FRowFolder, FShowOverwriteFile ? L : 0, FShowOverwriteFile ? L : S},
        {FRowName, L, S},
        {FRowFormat, L, AnyCheck ? L : S},
        {FCheckSaveOnlyInCaseOfChange, 1, 0},
        {FCheckKeepDate, 1, 0},
        {FCheckDeleteOriginal, 1, 0},
        {FCheckOpenAfterCreating, 1, 0},
    };
    // The cast holds because the constructor gives the panel a QVBoxLayout.
    auto* Layout = static_cast<QVBoxLayout*>(layout());
    EmptyLayout(Layout);
    FSpaceAbove.clear();
    int32_t Above = -1;  // the bottom spacing of the control above; none for the first
    for (const auto& C : Stack) {
        // isHidden asks for the control's own flag. isVisible would also be false while the panel
        // itself is not shown yet, and the layout made in the constructor would come out empty.
        if (C.Control->isHidden()) continue;
        // Two neighbours keep the larger of their spacings apart.
        const int32_t Space = Above < 0 ? C.Top : std::max(Above, C.Top);
        // Between two check boxes the Bottom of 0 meets the Top of 1 and gives 1 pixel; a radio
        // button at the very top has a Top of 0 and gets no spacing item.
        if (Space > 0) Layout->addSpacing(Space);
        Layout->addWidget(C.Control);
        FSpaceAbove.emplace_back(C.Control, Space);
        Above = C.Bottom;
    }
    // Takes up the spare height, so the controls stay together at the top.
    Layout->addStretch(1);
}

// Answers from the record of the last DoVerticalLayout. A hidden control has no entry there and
// gives 0, the same as a first control without a spacing.
int32_t TSaveSettingsContainer::SpaceAbove(const QWidget* AControl) const
{
    for (const auto& [Control, Space] : FSpaceAbove)
        if (Control == AControl) return Space;
    return 0;
}

void TSaveSettingsContainer::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    // Label width and indent are measured in the current font, so a new font makes them out of
    // date.
    if (AEvent->type() == QEvent::LayoutDirectionChange || AEvent->type() == QEvent::FontChange)
        DoHorizontalLayout();
}

// ------------------------------------------------------------------------ setters

void TSaveSettingsContainer::ShowBoxText(QComboBox* ABox, const std::string& AText)
{
    // The setters call this after storing the value; without the guard, BoxChanged would take the
    // new text for the user's input and report it.
    TSilent Silent(this);
    int I = ABox->findText(Q(AText), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (ABox->isEditable()) {
        // The index comes first because setCurrentIndex replaces the edit text, and clears it for
        // -1. Setting the text afterwards lets a value that is not in the list show all the same.
        ABox->setCurrentIndex(I);
        ABox->setEditText(Q(AText));
        return;
    }
    // A box without typing may list "JPG - JPEG-Image" for the value "JPG". When no entry matches
    // exactly, the first one whose format part equals the value is taken.
    for (int K = 0; I < 0 && K < ABox->count(); ++K)
        if (FormatOfFormatEntry(ABox->itemText(K).toStdString()) == AText) I = K;
    // Still -1 when nothing matched: the box then shows no selection, although the caller's field
    // holds the value.
    ABox->setCurrentIndex(I);
}

void TSaveSettingsContainer::SetValFolder(const std::string& AValue)
{
    if (StoreChanged(FValFolder, AValue)) ShowBoxText(FComboFolder, AValue);
}

void TSaveSettingsContainer::SetValName(const std::string& AValue)
{
    if (StoreChanged(FValName, AValue)) ShowBoxText(FComboName, AValue);
}

void TSaveSettingsContainer::SetValFormat(const std::string& AValue)
{
    if (StoreChanged(FValFormat, AValue)) ShowBoxText(FComboFormat, AValue);
}

void TSaveSettingsContainer::SetOption(bool& AField, bool AValue, QWidget* AControl)
{
    if (AValue == AField) return;
    AField = AValue;
    TSilent Silent(this);
    // The cast is not checked, so AControl must be a button; the callers here pass check boxes.
    static_cast<QAbstractButton*>(AControl)->setChecked(AValue);
}

void TSaveSettingsContainer::SetOptOverwriteFile(bool AValue)
{
    if (AValue == FOptOverwriteFile) return;
    FOptOverwriteFile = AValue;
    // Only the button to be switched on is set, the pair being exclusive. The guard covers the
    // signals of both.
    TSilent Silent(this);
    (AValue ? FRadioOverwrite : FRadioSaveAsNew)->setChecked(true);
}

void TSaveSettingsContainer::SetOptDeleteOriginalFile(bool AValue)
{
    SetOption(FOptDeleteOriginalFile, AValue, FCheckDeleteOriginal);
}

void TSaveSettingsContainer::SetOptOpenFileAfterCreating(bool AValue)
{
    SetOption(FOptOpenFileAfterCreating, AValue, FCheckOpenAfterCreating);
}

void TSaveSettingsContainer::SetOptSaveOnlyInCaseOfChange(bool AValue)
{
    SetOption(FOptSaveOnlyInCaseOfChange, AValue, FCheckSaveOnlyInCaseOfChange);
}

void TSaveSettingsContainer::SetOptKeepDateOfOriginalFile(bool AValue)
{
    SetOption(FOptKeepDateOfOriginalFile, AValue, FCheckKeepDate);
}

void TSaveSettingsContainer::SetAllowCustomFormat(bool AValue)
{
    if (AValue == FAllowCustomFormat) return;
    FAllowCustomFormat = AValue;
    // Switching between list and typing can change the shown text, which must not count as the
    // user's edit.
    TSilent Silent(this);
    FComboFormat->setEditable(AValue);
    if (AValue) FComboFormat->setInsertPolicy(QComboBox::NoInsert);
}

void TSaveSettingsContainer::ShowControl(bool& AField, bool AValue, QWidget* AControl, QWidget* AControl2)
{
    if (AValue == AField) return;
    // The flag is stored before the layout runs, because DoVerticalLayout reads the visibility
    // flags for its spacings as well as the hidden state of the controls.
    AField = AValue;
    AControl->setHidden(!AValue);
    if (AControl2) AControl2->setHidden(!AValue);
    DoVerticalLayout();
}

void TSaveSettingsContainer::SetShowOverwriteFile(bool AValue)
{
    // ShowControl makes the same test, but its early return would not keep the horizontal layout
    // below from running.
    if (AValue == FShowOverwriteFile) return;
    ShowControl(FShowOverwriteFile, AValue, FRadioOverwrite, FRadioSaveAsNew);
    // The indent of the rows depends on this flag, so here the vertical layout alone is not
    // enough.
    DoHorizontalLayout();
}

void TSaveSettingsContainer::SetShowDeleteOriginalFile(bool AValue)
{
    ShowControl(FShowDeleteOriginalFile, AValue, FCheckDeleteOriginal);
}

void TSaveSettingsContainer::SetShowOpenFileAfterCreating(bool AValue)
{
    ShowControl(FShowOpenFileAfterCreating, AValue, FCheckOpenAfterCreating);
}

void TSaveSettingsContainer::SetShowSaveOnlyInCaseOfChange(bool AValue)
{
    ShowControl(FShowSaveOnlyInCaseOfChange, AValue, FCheckSaveOnlyInCaseOfChange);
}

void TSaveSettingsContainer::SetShowKeepDateOfOriginalFile(bool AValue)
{
    ShowControl(FShowKeepDateOfOriginalFile, AValue, FCheckKeepDate);
}

void TSaveSettingsContainer::SetCaptionFolder(const std::string& AValue)
{
    if (StoreChanged(FCaptionFolder, AValue)) FLabelFolder->setText(Q(AValue));
}

void TSaveSettingsContainer::SetCaptionName(const std::string& AValue)
{
    if (StoreChanged(FCaptionName, AValue)) FLabelName->setText(Q(AValue));
}

void TSaveSettingsContainer::SetCaptionFormat(const std::string& AValue)
{
    if (StoreChanged(FCaptionFormat, AValue)) FLabelFormat->setText(Q(AValue));
}

// ------------------------------------------------------------------------ user changes

void TSaveSettingsContainer::Changed()
{
    // OnChange may be empty; the new value is stored by then, so a handler that reads the
    // container sees it.
    if (OnChange) OnChange(this);
}

void TSaveSettingsContainer::BoxChanged(QComboBox* ABox)
{
    if (FSilent) return;
    const std::string Text = ABox->currentText().toStdString();
    // Folder and name are stored as they stand in the box, the format without its description:
    // choosing "PNG - Portable Network Graphics" stores "PNG".
    if (ABox == FComboFolder) FValFolder = Text;
    else if (ABox == FComboName) FValName = Text;
    else FValFormat = FormatOfFormatEntry(Text);
    Changed();
}

void TSaveSettingsContainer::RadioChanged()
{
    // Both buttons of the pair report one switch; the value changes once.
    if (FSilent || FRadioOverwrite->isChecked() == FOptOverwriteFile) return;
    // The signal that first finds the button and the field different stores the value; the second
    // then finds them equal and ends above, so OnChange is called once.
    FOptOverwriteFile = FRadioOverwrite->isChecked();
    Changed();
}

void TSaveSettingsContainer::CheckChanged(TCheckBoxML* ABox)
{
    if (FSilent) return;
    const bool V = ABox->isChecked();
    // The last branch stands for FCheckOpenAfterCreating without testing for it, so a further
    // check box needs a branch of its own ahead of it.
    if (ABox == FCheckSaveOnlyInCaseOfChange) FOptSaveOnlyInCaseOfChange = V;
    else if (ABox == FCheckKeepDate) FOptKeepDateOfOriginalFile = V;
    else if (ABox == FCheckDeleteOriginal) FOptDeleteOriginalFile = V;
    else FOptOpenFileAfterCreating = V;
    Changed();
}

// ------------------------------------------------------------------------ lists

void TSaveSettingsContainer::FillBox(QComboBox* ABox, std::initializer_list<const char*> AItems)
{
    // Appends without clearing, which lets "<keep>" stand ahead of the formats.
    for (const char* Item : AItems) ABox->addItem(Item);
}

// Replaces the entries of the three boxes with the lists of a profile and preselects an entry
// where the profile has a default.
void TSaveSettingsContainer::SetStorageProfile(TSaveSettingsContainerStorageProfile AValue)
{
    if (AValue == FStorageProfile) return;
    FStorageProfile = AValue;
    // With spCustom the boxes keep the entries they have.
    if (AValue == spCustom) return;
    TSilent Silent(this);
    // The numbers of the enumerators carry meaning: odd ones are the profiles that start from an
    // existing file. Renumbering or inserting one would mix up the lists.
    const bool FromFile = AValue % 2 == 1;
    // The order counts too: from spTextDefFromFile on a format may be typed, below it only chosen
    // from the list. This must come before the format box is cleared, which asks whether it is
    // editable.
    SetAllowCustomFormat(AValue >= spTextDefFromFile);

    FComboFolder->clear();
    FComboFolder->clearEditText();
    if (FromFile) {
        FillBox(FComboFolder, {"<keep>", "%folder%\\new", "%folder%\\%yyyy%-%mm%-%tt%"});
        FComboFolder->setCurrentIndex(0);
    }

    FComboName->clear();
    if (FromFile) {
        FillBox(FComboName, {"<keep>", "%name%-1", "%name%", "%num%", "%abs0num%", "%abs0num%-%abs%",
                             "%folder1%-%num%", "%yyyy%-%mm%-%tt%", "%hh%-%ii%-%ss%", "%date% %time%",
                             "%name%_%date%_%time%"});
        // Index 1 is "%name%-1", so "<keep>" is offered but not preselected for the name.
        FComboName->setCurrentIndex(1);
    } else {
        FillBox(FComboName, {"%yyyy%-%mm%-%tt%", "%hh%-%ii%-%ss%", "%date% %time%"});
        // Adding the first entry to an empty box makes it the current one; this takes the
        // selection back, so that no name is suggested.
        FComboName->setCurrentIndex(-1);
        FComboName->clearEditText();
    }

    FComboFormat->clear();
    if (FComboFormat->isEditable()) FComboFormat->clearEditText();
    if (FromFile) FComboFormat->addItem("<keep>");
    // The two profiles of a pair share one list; they differ only in the "<keep>" added above.
    switch (AValue) {
        case spImgDefFromFile:
        case spImgDefNew: FillBox(FComboFormat, {"JPG", "PNG", "BMP"}); break;
        case spImgAllFromFile:
        case spImgAllNew:
            FillBox(FComboFormat,
                    {"JPG - JPEG-Image", "PNG - Portable Network Graphics", "BMP - Bitmap", "DIP - Bitmap",
                     "GIF - Graphics Interchange Format", "TIF - Tagged Image File Format",
                     "TIFF - Tagged Image File Format", "ICO - Windows Icon", "ICNS - MacOS Icon",
                     "CUR - Windows Cursor", "PSD - Photoshop Document", "PDD - Photoshop Document",
                     "JFIF - JPEG-Image", "JPEG - JPEG-Image", "JPE - JPEG-Image", "JIF - JPEG-Image",
                     "MNG - Multiple-Image Network Graphics", "JNG - JPEG Network Graphics",
                     "PGM - Portable Gray Map", "PPM - Portable Pixel Map", "PAM - Portable Arbitrary Map",
                     "PFM - Portable Float Map", "JP2 - JPEG2000", "J2K - JPEG2000", "J2C - JPEG2000",
                     "JPX - JPEG2000", "JPC - JPEG2000", "DDS - DirectDraw Surface",
                     "TGA - TrueVision Targa Image"});
            // The list has 29 formats, more than the 16 rows BuildRow allows for. The value stays
            // at 25 when another profile follows.
            FComboFormat->setMaxVisibleItems(25);
            break;
        case spTextDefFromFile:
        case spTextDefNew: FillBox(FComboFormat, {"TXT", "DAT"}); break;
        case spTextAndImgDefFromFile:
        case spTextAndImgDefNew: FillBox(FComboFormat, {"TXT", "DAT", "JPG", "PNG", "BMP"}); break;
        case spTextImgSpreadsheetDefFromFile:
        case spTextImgSpreadsheetDefNew:
            FillBox(FComboFormat, {"TXT", "DAT", "XLSX", "ODS", "JPG", "PNG", "BMP"});
            break;
        case spTextDocImgSpreadsheetDefFromFile:
        case spTextDocImgSpreadsheetDefNew:
            FillBox(FComboFormat, {"TXT", "DAT", "DOCX", "ODT", "XLSX", "ODS", "JPG", "PNG", "BMP"});
            break;
        default: break;
    }
    // Selects "<keep>" for a profile from a file, otherwise the first format, such as "JPG" for
    // spImgDefNew.
    if (FComboFormat->count() > 0) FComboFormat->setCurrentIndex(0);
}

void TSaveSettingsContainer::ConvertBoxTexts(QComboBox* ABox,
                                             const std::function<std::string(const std::string&)>& AConvert)
{
    TSilent Silent(this);
    // Selection and text are read before any entry changes: SelectedIndex compares the two, and
    // renaming the current entry can alter what the box shows.
    const int Selected = SelectedIndex(ABox);
    const QString Text = Q(AConvert(ABox->currentText().toStdString()));
    for (int I = 0; I < ABox->count(); ++I) ABox->setItemText(I, Q(AConvert(ABox->itemText(I).toStdString())));
    ABox->setCurrentIndex(Selected);
    // A selected entry shows its converted text. Typed text was converted by itself and has to be
    // put back, as setCurrentIndex(-1) has just cleared it.
    if (ABox->isEditable()) ABox->setEditText(Selected >= 0 ? ABox->itemText(Selected) : Text);
}

// ------------------------------------------------------------------------ defaults, path, settings

void TSaveSettingsContainer::ResetOptionsToDefaults()
{
    // Options whose controls are hidden keep their values, and so do folder, name and format. The
    // setters run silently, so a reset does not call OnChange.
    if (FShowOverwriteFile) SetOptOverwriteFile(DefaultOptOverwriteFile);
    if (FShowDeleteOriginalFile) SetOptDeleteOriginalFile(DefaultOptDeleteOriginalFile);
    if (FShowOpenFileAfterCreating) SetOptOpenFileAfterCreating(DefaultOptOpenFileAfterCreating);
    if (FShowSaveOnlyInCaseOfChange) SetOptSaveOnlyInCaseOfChange(DefaultOptSaveOnlyInCaseOfChange);
    if (FShowKeepDateOfOriginalFile) SetOptKeepDateOfOriginalFile(DefaultOptKeepDateOfOriginalFile);
}

bool TSaveSettingsContainer::SetFromFilePath(const std::string& APath)
{
    if (APath.empty()) return false;
    std::string Folder, Name, Ext;
    if (SplitOutputPath(APath, Folder, Name, Ext)) {
        SetValFolder(Folder);
        SetValName(Name);
        SetValFormat(Ext);
        return true;
    }
    // Reached when the path could not be split in full. A bare file name sets name and format and
    // leaves the folder value alone; if a folder was found, the path is refused and no value
    // changes.
    if (Folder.empty() && SplitNameExt(APath, Name, Ext)) {
        SetValName(Name);
        SetValFormat(Ext);
        return true;
    }
    return false;
}

void TSaveSettingsContainer::LoadSettings(TDocINI& ADoc, const std::string& ASection, bool ALoadDefaultValueIfNoKey)
{
    std::string Text;
    // A missing key leaves the present value of these three, whatever ALoadDefaultValueIfNoKey
    // says.
    if (ADoc.TryReadString(ASection, "folder", Text)) SetValFolder(Text);
    if (ADoc.TryReadString(ASection, "name", Text)) SetValName(Text);
    if (ADoc.TryReadString(ASection, "format", Text)) SetValFormat(Text);
    // Reads one option and passes it to its setter, so that field and check box stay in step.
    // Hidden options are not read. For a missing key the flag decides between the default and the
    // present value.
    auto Load = [&](bool AShown, const char* AKey, bool ADefault, void (TSaveSettingsContainer::*ASetter)(bool)) {
        if (!AShown) return;
        bool V = false;
        if (ALoadDefaultValueIfNoKey) (this->*ASetter)(ADoc.ReadBool(ASection, AKey, ADefault));
        else if (ADoc.TryReadBool(ASection, AKey, V)) (this->*ASetter)(V);
    };
    Load(FShowOverwriteFile, "overwrite_file", DefaultOptOverwriteFile, &TSaveSettingsContainer::SetOptOverwriteFile);
    Load(FShowDeleteOriginalFile, "delete_original_file", DefaultOptDeleteOriginalFile,
         &TSaveSettingsContainer::SetOptDeleteOriginalFile);
    Load(FShowOpenFileAfterCreating, "open_file_after_creating", DefaultOptOpenFileAfterCreating,
         &TSaveSettingsContainer::SetOptOpenFileAfterCreating);
    Load(FShowSaveOnlyInCaseOfChange, "save_only_in_case_of_change", DefaultOptSaveOnlyInCaseOfChange,
         &TSaveSettingsContainer::SetOptSaveOnlyInCaseOfChange);
    Load(FShowKeepDateOfOriginalFile, "keep_file_date", DefaultOptKeepDateOfOriginalFile,
         &TSaveSettingsContainer::SetOptKeepDateOfOriginalFile);
}

void TSaveSettingsContainer::SaveSettings(TDocINI& ADoc, const std::string& ASection, bool ASaveNoDefaultValues)
{
    // These three are written even when empty; ASaveNoDefaultValues concerns only the options
    // below.
    ADoc.WriteString(ASection, "folder", FValFolder);
    ADoc.WriteString(ASection, "name", FValName);
    ADoc.WriteString(ASection, "format", FValFormat);
    // Skips hidden options and, with ASaveNoDefaultValues, values equal to their default. A
    // section written that way needs ALoadDefaultValueIfNoKey when it is read, or a missing key
    // would leave whatever value the panel has at that time.
    auto Save = [&](bool AShown, const char* AKey, bool AValue, bool ADefault) {
        if (AShown && (!ASaveNoDefaultValues || AValue != ADefault)) ADoc.WriteBool(ASection, AKey, AValue);
    };
    // Keys and defaults must match those in LoadSettings, since a value left out here is restored
    // from the default there.
    Save(FShowOverwriteFile, "overwrite_file", FOptOverwriteFile, DefaultOptOverwriteFile);
    Save(FShowDeleteOriginalFile, "delete_original_file", FOptDeleteOriginalFile, DefaultOptDeleteOriginalFile);
    Save(FShowOpenFileAfterCreating, "open_file_after_creating", FOptOpenFileAfterCreating,
         DefaultOptOpenFileAfterCreating);
    Save(FShowSaveOnlyInCaseOfChange, "save_only_in_case_of_change", FOptSaveOnlyInCaseOfChange,
         DefaultOptSaveOnlyInCaseOfChange);
    Save(FShowKeepDateOfOriginalFile, "keep_file_date", FOptKeepDateOfOriginalFile, DefaultOptKeepDateOfOriginalFile);
}

// Passes the call on to SaveSettings, so both ways of saving write the same keys; the unnamed last
// flag has no effect here.
void TSaveSettingsContainer::SaveOwnSettings(TConfigSaver& ADoc, const std::string& ASection,
                                             bool ASaveNoDefaultValues, bool)
{
    SaveSettings(ADoc, ASection, ASaveNoDefaultValues);
}

// The counterpart of SaveOwnSettings, with the rules of LoadSettings for missing keys and hidden
// options.
void TSaveSettingsContainer::LoadOwnSettings(TConfigSaver& ADoc, const std::string& ASection,
                                             bool ALoadDefaultValueIfNoKey, bool)
{
    LoadSettings(ADoc, ASection, ALoadDefaultValueIfNoKey);
}
