/*
 * Runs a modal folder chooser and keeps the dialog's properties in step with its controls. Execute
 * has BuildForm create the form and bind its events: showing leads to DialogShow, closing to
 * DialogClose, a tree selection to TreeSelectionChanged, and typing or toggling to ControlChange.
 * The tree and the edit field follow each other, and FLoading and FSelectingFromText keep one
 * change from bouncing back as another. The control pointers are valid from BuildForm to
 * DialogClose, while the chosen folders and filter settings live in the dialog and outlast the
 * form.
 */
#include "ZelDirSelectDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <functional>

#include "CheckBoxML.h"
#include "DirTreeView.h"
#include "OptionsPanel.h"
#include "RawPanel.h"
#include "ZelControlArranger.h"
#include "ZelControlHelpers.h"
#include "ZelDialogObjects.h"

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }
std::string S(const QString& Q) { return Q.toStdString(); }

TRawPanel* NewPanel(QWidget* Parent, const char* Name) {
    auto* p = new TRawPanel(Parent);
    p->setObjectName(QString::fromLatin1(Name));
    return p;
}

// The folder edit field: Enter goes to its handler and no further (it neither types nor
// closes the dialog).
class TFolderEdit : public QLineEdit {
public:
    explicit TFolderEdit(QWidget* Parent) : QLineEdit(Parent) {}
    std::function<void()> OnEnter;

protected:
    void keyPressEvent(QKeyEvent* E) override {
        // Return and the keypad's Enter both count. Without a handler the key takes the normal way
        // of a line edit.
        if ((E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) && OnEnter) {
            OnEnter();
            E->accept();
            return;
        }
        QLineEdit::keyPressEvent(E);
    }
};

}  // namespace

TDirSelectDialog::TDirSelectDialog(bool AFileSearchDialog)
    : FileSearchDialog(AFileSearchDialog), FilterOptions(AFileSearchDialog ? dsfoCollapsible : dsfoNone) {
    StrCaption = AFileSearchDialog ? "Add Files from Folder" : "Select Directory";
}

TDirSelectDialog::~TDirSelectDialog() { delete FForm.data(); }

void TDirSelectDialog::SetSelectedDirs(const TStrArray& Dirs) { FSelectedDirs = Dirs; }

bool TDirSelectDialog::Execute() {
    BuildForm();
    // The form frees itself when it closes.
    const int result = FForm->exec();
    // The form may be gone by now and DialogClose has cleared FForm, so the answer comes from the
    // local copy.
    return result == mrOK;
}

void TDirSelectDialog::BuildForm() {
    auto* form = NewFilterDialogForm("DirSelectDialog", BiDiMode, 400, ShowFilterFileType ? 540 : 390);
    FForm = form;
    form->setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    FPanelTop = NewPanel(form, "pn_top");
    FPanelMiddle = NewPanel(form, "pn_middle");
    FPanelButtons = NewPanel(form, "pn_buttons");
    outer->addWidget(FPanelTop);
    outer->addSpacing(10);
    outer->addWidget(FPanelMiddle, 1);
    outer->addWidget(FPanelButtons);

    // The filter panel lies right of the tree; the form's reading order mirrors it.
    auto* middle = new QHBoxLayout(FPanelMiddle);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    FPanelHost = NewPanel(FPanelMiddle, "pn_host");
    FPanelFilter = NewPanel(FPanelMiddle, "pn_filter");
    FPanelFilter->setMinimumWidth(100);
    middle->addWidget(FPanelHost, 1);
    middle->addWidget(FPanelFilter);

    auto* top = new QVBoxLayout(FPanelTop);
    top->setContentsMargins(10, 10, 10, 0);
    top->setSpacing(0);
    auto* edit = new TFolderEdit(FPanelTop);
    FEditFolder = edit;
    FEditFolder->setObjectName(QStringLiteral("ed_folder"));
    // Set before textChanged is connected below, so it does not run ControlChange.
    FEditFolder->setText(Q(InitialDir));
    top->addWidget(FEditFolder);
    top->addSpacing(6);
    FCheckSearchSubDirsTop = new TCheckBoxML(FPanelTop);
    FCheckSearchSubDirsTop->setObjectName(QStringLiteral("cb_searchsubdirs_top"));
    FCheckSearchSubDirsTop->setChecked(SearchSubDirs);
    top->addWidget(FCheckSearchSubDirsTop);

    auto* host = new QVBoxLayout(FPanelHost);
    host->setContentsMargins(10, 0, 10, 0);
    FTree = new TDirTreeView(FPanelHost);
    FTree->setObjectName(QStringLiteral("tv_folders"));
    FTree->SetMultiSelect(MultiSelect);
    host->addWidget(FTree);

    auto* filterLayout = new QVBoxLayout(FPanelFilter);
    TControlColumn column(FPanelFilter, filterLayout, 0);
    FFilter = BuildFileFilterControls(*this, column, TFileFilterLayout{0, 3, 1});
    filterLayout->addStretch(1);

    QHBoxLayout* buttons = BuildCancelOkButtons(FPanelButtons, form, StrCancel, StrOk, FButtonCancel, FButtonOk);
    FButtonFilter = new QPushButton(Q(StrFilter), FPanelButtons);
    FButtonFilter->setObjectName(QStringLiteral("bt_filter"));
    FButtonFilter->setMinimumWidth(75);
    // Keeps Enter elsewhere in the form from pressing this button as an automatic default.
    FButtonFilter->setAutoDefault(false);
    buttons->addWidget(FButtonFilter);

    // Bindings.
    form->OnShow = [this] { DialogShow(); };
    // The handlers capture this dialog, so it has to outlive the form; the destructor sees to that
    // by deleting a form that still exists. With the form as context object, the connections end
    // together with it.
    QObject::connect(form, &QDialog::finished, form, [this] { DialogClose(); });
    QObject::connect(FButtonFilter, &QPushButton::clicked, form, [this] { ShowFilterPanel(); });
    edit->OnEnter = [this] {
        if (!FLoading) SelectPathsFromText(S(FEditFolder->text()));
    };
    FTree->OnSelectionChanged = [this](TDirTreeView*) { TreeSelectionChanged(); };
    // The extension is chosen either in an edit field or in an options panel, so one of the
    // pointers can be null and is skipped. The check boxes below are passed on without such a
    // test.
    for (QLineEdit* e : {FEditFolder, FFilter.EditName, FFilter.EditExtension})
        if (e) QObject::connect(e, &QLineEdit::textChanged, form, [this, e] { ControlChange(e); });
    for (QCheckBox* c : std::initializer_list<QCheckBox*>{
             FCheckSearchSubDirsTop, FFilter.CheckMatchCase, FFilter.CheckRegEx, FFilter.CheckMatchAll,
             FFilter.CheckSearchSubDirs, FFilter.CheckHidden, FFilter.CheckOnlyText, FFilter.CheckOnlyBinary})
        QObject::connect(c, &QCheckBox::toggled, form, [this, c] { ControlChange(c); });
    for (TOptionsPanel* p : {FFilter.OptionsExtensions, FFilter.OptionsFileTypes})
        if (p) p->OnChange = [this](TOptionsPanel* Sender) { ControlChange(Sender); };

    // What shows at first.
    const bool panelOpen = FileSearchDialog && FilterOptions == dsfoVisible;
    // The subfolder option exists twice: in the top panel while the filter panel is hidden, and
    // inside the filter panel once that shows. A plain directory dialog starts with neither
    // visible.
    FCheckSearchSubDirsTop->setVisible(FileSearchDialog && !panelOpen);
    FPanelFilter->setVisible(panelOpen);
    FButtonFilter->setVisible(FileSearchDialog);
}

void TDirSelectDialog::DialogShow() {
    if (!FForm) return;
    // Filling the tree and the edit raises the same events as the user does. InitialDir and
    // SelectedDir are one string, so without this flag those events could overwrite the start
    // folder while it is still being applied. The root has to be filled before SetPath can look
    // for a folder below it.
    FLoading = true;
    FTree->FillDefaultRoot();
    FTree->SetPath(InitialDir);
    FEditFolder->setText(Q(InitialDir));
    // Pressing OK without touching anything thus returns the start folder. Folders left from an
    // earlier run are replaced, and an empty start folder gives an empty list.
    SetSelectedDirs(InitialDir.empty() ? TStrArray() : TStrArray{InitialDir});
    FLoading = false;

    FForm->setWindowTitle(Q(StrCaption));
    FCheckSearchSubDirsTop->setText(Q(StrSearchSubDirs));
    FFilter.CheckSearchSubDirs->setText(Q(StrSearchSubDirs));
    FFilter.CheckHidden->setText(Q(StrIncludeHiddenFilesAndFolders));
    FButtonOk->setText(Q(StrOk));
    FButtonCancel->setText(Q(StrCancel));
    // With 3 filters the button reads "Filter (3)", with none "Filter...".
    FButtonFilter->setText(Q(NumberOfFilters != 0 ? StrFilter + " (" + std::to_string(NumberOfFilters) + ")"
                                                  : StrFilter + "..."));
    TControlArranger arranger;
    for (QPushButton* b : {FButtonOk, FButtonCancel}) {
        arranger.SizeButton(b);
        b->setMinimumWidth(b->width());
    }
    FEditFolder->setFocus();
}

// Runs on the form's finished signal, after OK as well as after cancelling. FForm would become
// null by itself, but the plain control pointers would not. Handlers called later find FForm or
// FTree null and return, and the properties keep what the user entered.
void TDirSelectDialog::DialogClose() {
    // The form deletes itself once it is closed; forget it and its controls.
    FForm = nullptr;
    FPanelTop = FPanelMiddle = FPanelButtons = FPanelFilter = FPanelHost = nullptr;
    FEditFolder = nullptr;
    FCheckSearchSubDirsTop = nullptr;
    FTree = nullptr;
    FFilter = TFileFilterControls();
    FButtonCancel = FButtonOk = FButtonFilter = nullptr;
}

// Widens the form so that the panel does not take its room from the tree: a width of 400 becomes
// 700 with file types and 600 without. The button hides itself, so a second click cannot add the
// width again.
void TDirSelectDialog::ShowFilterPanel() {
    if (!FForm) return;
    FForm->resize(FForm->width() + (ShowFilterFileType ? 300 : 200), FForm->height());
    FCheckSearchSubDirsTop->setVisible(false);
    FButtonFilter->setVisible(false);
    FPanelFilter->setVisible(true);
}

void TDirSelectDialog::TreeSelectionChanged() {
    if (FLoading || !FForm) return;
    const std::string path = FTree->Path();
    const std::string text = MultiSelect ? Implode(FTree->Paths(), std::string(1, MultiSelectSeparator)) : path;
    // While the user types (or the tree follows what was typed) the edit keeps its text.
    if (S(FEditFolder->text()) == text || FEditFolder->hasFocus() || FSelectingFromText) return;
    // setText would otherwise run ControlChange and select in the tree once more. As that handler
    // is held off, the chosen folders are stored directly below.
    FLoading = true;
    FEditFolder->setText(Q(text));
    FLoading = false;
    SelectedDir = path;
    if (MultiSelect)
        SetSelectedDirs(FTree->Paths());
    else
        SetSelectedDirs(path.empty() ? TStrArray() : TStrArray{path});
}

void TDirSelectDialog::SelectPathsFromText(const std::string& Text) {
    if (!FTree) return;
    // Clearing the selection and each SetPath can raise selection events; the flag makes
    // TreeSelectionChanged leave the typed text alone until the tree has settled.
    FSelectingFromText = true;
    FTree->clearSelection();
    if (!MultiSelect || Text.find(MultiSelectSeparator) == std::string::npos) {
        // A single path is looked up with a closing slash: "/home" becomes "/home/", "/" stays as
        // it is and empty text becomes "/". The test for empty comes first because back() needs at
        // least one character.
        FTree->SetPath(Text.empty() || Text.back() != '/' ? Text + "/" : Text);
    } else {
        // Each folder selects its node; the nodes found so far stay selected.
        std::vector<QTreeWidgetItem*> found;
        TStrArray pieces;
        Explode(pieces, std::string(1, MultiSelectSeparator), Text);
        for (const std::string& piece : pieces) {
            FTree->SetPath(piece);
            QTreeWidgetItem* node = FTree->currentItem();
            if (node && node->isSelected()) found.push_back(node);
        }
        // A later SetPath may have taken the selection away from earlier nodes, so those found are
        // selected again at the end.
        for (QTreeWidgetItem* node : found) node->setSelected(true);
    }
    FSelectingFromText = false;
}

void TDirSelectDialog::ControlChange(QObject* Sender) {
    // Controls that were not created are null in FFilter, so a null Sender would match one of them
    // in the comparisons below.
    if (FLoading || !FForm || !Sender) return;
    auto checked = [Sender] { return static_cast<QCheckBox*>(Sender)->isChecked(); };
    if (Sender == FEditFolder) {
        const std::string text = S(FEditFolder->text());
        if (text != FTree->Path()) SelectPathsFromText(text);
        if (MultiSelect && text.find(MultiSelectSeparator) != std::string::npos) {
            TStrArray pieces, dirs;
            Explode(pieces, std::string(1, MultiSelectSeparator), text);
            // Blank pieces are skipped, the others are stored untrimmed: "/a||/b" gives the
            // folders "/a" and "/b", with "/a" as SelectedDir. If nothing but separators was
            // typed, both results are empty.
            for (const std::string& p : pieces)
                if (!TrimStr(p).empty()) dirs.push_back(p);
            SelectedDir = dirs.empty() ? std::string() : dirs.front();
            SetSelectedDirs(dirs);
        } else {
            SelectedDir = text;
            SetSelectedDirs(text.empty() ? TStrArray() : TStrArray{text});
        }
    } else if (Sender == FFilter.EditName) {
        FilterNameStr = S(FFilter.EditName->text());
    } else if (Sender == FFilter.EditExtension) {
        FilterExtensionCurrent = S(FFilter.EditExtension->text());
    } else if (Sender == FCheckSearchSubDirsTop || Sender == FFilter.CheckSearchSubDirs) {
        SearchSubDirs = checked();
        // The twin box takes over the mark, so both agree when ShowFilterPanel hides the one and
        // shows the other.
        SetCheckedSilently(Sender == FCheckSearchSubDirsTop ? static_cast<QWidget*>(FFilter.CheckSearchSubDirs)
                                                            : static_cast<QWidget*>(FCheckSearchSubDirsTop),
                           SearchSubDirs);
    } else if (Sender == FFilter.CheckMatchCase) {
        FilterNameMatchCase = checked();
    } else if (Sender == FFilter.CheckMatchAll) {
        FilterNameMatchAll = checked();
    } else if (Sender == FFilter.CheckRegEx) {
        FilterNameIsRegEx = checked();
    } else if (Sender == FFilter.CheckHidden) {
        AddHiddenFiles = checked();
    } else if (Sender == FFilter.CheckOnlyText) {
        AddOnlyTextFiles = checked();
    } else if (Sender == FFilter.CheckOnlyBinary) {
        AddOnlyBinaryFiles = checked();
    } else if (Sender == FFilter.OptionsExtensions) {
        // Writes the same property as the extension edit field, in the comma-separated form that
        // SetOptions can split again. The text is "all" if the panel has UseValueStrAll set and no
        // box is unchecked.
        FFilter.OptionsExtensions->GetValueStr(",", FilterExtensionCurrent);
    } else if (Sender == FFilter.OptionsFileTypes) {
        FFilter.OptionsFileTypes->GetValueStr(",", FilterFileType);
    }
}
