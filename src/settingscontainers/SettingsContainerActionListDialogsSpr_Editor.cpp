// The action-list editor window: one list as rows or text, composed with the type chooser
// and the configuration panel, saved to its file or handed back as the default list.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "SettingsContainerActionListDialogsSpr.h"
#include "SettingsContainerDialogs.h"
#include "SettingsContainerSpr.h"
#include "base/ZelTextFiles.h"
#include "controls/AdvancedEdit.h"
#include "controls/AdvancedMemo.h"
#include "controls/CollapsiblePanel.h"
#include "controls/IDComboBox.h"
#include "controls/SplitterPanel.h"
#include "controls/TabPanel.h"
#include "controls/VirtualListView.h"
#include "controls/ZelControlHelpers.h"
#include "framework/QNLProgObj.h"
#include "framework/ZelDialogObjects.h"
#include "lang/SprResGlobal.h"

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The file name without folder and without everything from its first ".".
std::string ShortListName(const std::string& AFile) {
  // An inner dot cuts as well: "/lists/backup.old.txt" gives "backup", and a name that starts with
  // a dot gives an empty string.
  std::string name = fs::path(AFile).filename().string();
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The order of the popup entries; -1 becomes a separator and the other numbers are the tags that
// Command runs. The ranges carry meaning: 70 to 75 add option 0 to 5 and 80 to 85 remove it, which
// PopupShowing and SetLanguage work out by arithmetic, so a new tag has to stay clear of both
// ranges.
constexpr int32_t kPopupTags[] = {40, 41, -1, 60, 70, 71, 72, 73, 74, 75, 80, 81, 82, 83, 84, 85, -1, 50, 51, 52};

}  // namespace

// Builds the window without its final texts, which SetLanguage supplies, and without content,
// which Execute loads. The menu entries, buttons and popup entries carry a number and end in
// Command, so one action reached from several places behaves the same. The left side composes an
// action; the right side shows the list as rows or as text.
TSettingsContainerActionListEditorSpr::TSettingsContainerActionListEditorSpr(QWidget* AOwner)
    : QWidget(AOwner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  // The window frees itself once a close is accepted, so whoever holds a pointer to it has to drop
  // that pointer when closeEvent calls OnUnregister.
  setAttribute(Qt::WA_DeleteOnClose);
  // The client keeps 1.4 inches free of a screen too small for it.
  QSize client(1100, 670);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // At 96 dpi the reserve is 134 pixels. On a 1366 x 768 screen the height is cut to 634,
    // because 670 + 134 reaches 768, while the width stays 1100, because 1234 still fits.
    const int reserve = static_cast<int>(1.4 * screen->logicalDotsPerInch());
    const QSize avail = screen->size();
    if (client.height() + reserve >= avail.height()) client.setHeight(avail.height() - reserve);
    if (client.width() + reserve >= avail.width()) client.setWidth(avail.width() - reserve);
  }
  setMinimumSize(550, 350);
  resize(client);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* bar = new QMenuBar(this);
  outer->setMenuBar(bar);
  // The caption stays empty until SetLanguage finds the action again through its Tag property. The
  // action must also go into FActions, since MenuItem searches nothing else.
  auto addItem = [this](QMenu* AMenu, int32_t ATag, const char* AShortcut) {
    QAction* a = AMenu->addAction(QString());
    a->setProperty("Tag", ATag);
    if (AShortcut) a->setShortcut(QKeySequence(QString::fromLatin1(AShortcut)));
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, ATag] { Command(ATag); });
    FActions.push_back(a);
    return a;
  };
  FMenuFile = bar->addMenu(QString());
  addItem(FMenuFile, 10, "Ctrl+S");
  // Hidden except while the default list is edited: Execute shows it for list type 2, and Command
  // hides it again once the list has been turned into a named one.
  addItem(FMenuFile, 11, nullptr)->setVisible(false);
  FMenuFile->addSeparator();
  addItem(FMenuFile, 14, "Esc");
  FMenuView = bar->addMenu(QString());
  addItem(FMenuView, 30, "Ctrl+Alt+L");
  addItem(FMenuView, 31, "Ctrl+Alt+T");

  FSplitter = new TSplitterPanel(this);
  outer->addWidget(FSplitter, 1);
  QWidget* left = FSplitter->GetSide(0);
  QWidget* right = FSplitter->GetSide(1);
  left->setMinimumWidth(200);
  right->setMinimumWidth(300);

  auto button = [this](const char* AName, int32_t ATag, QWidget* AParent) {
    auto* b = new QPushButton(QString::fromLatin1(AName), AParent);
    b->setProperty("Tag", ATag);
    b->setMinimumWidth(100);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, ATag] { Command(ATag); });
    return b;
  };

  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  FNameSection = new TCollapsiblePanel(left);
  FNameSection->SetOpen(true);
  auto* nameLayout = new QVBoxLayout(FNameSection->GetTab());
  FNameEdit = new TAdvancedEdit(FNameSection->GetTab());
  nameLayout->addWidget(FNameEdit);
  // textEdited fires for the user's typing but not for setText, so the names that Execute fills in
  // do not mark the list as modified.
  connect(FNameEdit, &QLineEdit::textEdited, this, [this] { FModified = true; });
  leftLayout->addWidget(FNameSection);
  FNewActionSection = new TCollapsiblePanel(left);
  FNewActionSection->SetOpen(true);
  leftLayout->addWidget(FNewActionSection, 1);
  auto* sectionLayout = new QVBoxLayout(FNewActionSection->GetTab());
  sectionLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(FNewActionSection->GetTab());
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  sectionLayout->addWidget(scroll);
  auto* box = new QWidget;
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(box);
  // The callback reads FConfigPanel when it runs, and that member is set by the next statement, so
  // no type may be reported before then. Choosing a type detaches the configuration from the row
  // it came from: the row ID goes back to -1 and Update disappears, leaving Add as the way to use
  // the settings.
  FTypeChooser = new TSettingsContainerActionListDialogActionTypeContainer(
      box, 1, 8, 8, [this](QObject*, int32_t AType) {
        FConfigPanel->SetActionType(AType);
        FSelectedRowID = -1;
        FUpdateButton->hide();
      });
  FConfigPanel = new TSettingsContainerActionListDialogActionConfigContainer(box, 2, 8, 8);
  auto* addRow = new QWidget(box);
  addRow->setProperty("Top", 3);
  auto* addLayout = new QHBoxLayout(addRow);
  FAddButton = button("Add", 20, addRow);
  FUpdateButton = button("Update", 21, addRow);
  addLayout->addWidget(FAddButton);
  addLayout->addSpacing(20);
  addLayout->addWidget(FUpdateButton);
  addLayout->addStretch(1);
  boxLayout->addWidget(addRow);
  boxLayout->addStretch(1);
  FUpdateButton->hide();

  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  FTabs = new TTabPanel(right);
  FTabs->SetTabsDrawBorders(false);
  FTabs->SetTabsSpacing(7);
  FTabs->SetTabsSpacingSidewards(true);
  rightLayout->addWidget(FTabs, 1);
  TTabPanelTab* listTab = FTabs->AddTab("List");
  TTabPanelTab* textTab = FTabs->AddTab("Text");
  FListView = new TVirtualListView(listTab);
  (new QVBoxLayout(listTab))->addWidget(FListView);
  FListView->SetMultiSelect(true);
  // One list may hold the same action more than once, so rows are told apart by their ID and not
  // by their texts.
  FListView->AllowDublicates = true;
  FListView->SetColumnAutoSize(true);
  FListView->Clear();
  const int widths[5] = {130, 140, 175, 175, 80};
  // Column 0 holds the action name that RowSelected looks up in the model's name index, so it
  // cannot be edited in place. The other four columns can, as far as OnCellChangeInit below allows
  // it for the cell.
  for (int32_t c = 0; c < 5; ++c)
    FListView->AddColumn(vlvColCustomStr, c, "", widths[c], c, taLeftJustify, c == 0 ? vlvEditNone : vlvEditText);
  // Deselecting is ignored, so the configuration panel keeps showing the row that was selected
  // last.
  FListView->OnSelectVirtualListItem = [this](TVirtualListViewCore*, int32_t, bool ASelected, int32_t, int32_t AID) {
    if (ASelected) RowSelected(AID);
  };
  // Filling the view from code also counts as a change here; FLoading is what separates it from
  // the user's edits. Code that fills the list or the memo has to set the flag around the call, or
  // closing would ask about changes nobody made.
  FListView->OnChange = [this](TVirtualListViewCore*) {
    if (!FLoading) FModified = true;
  };
  FListView->OnCopy = [this](TVirtualListViewCore*) { Command(40); };
  FListView->OnPaste = [this](TVirtualListViewCore*) { Command(41); };
  FListView->OnCellChangeInit = [this](TVirtualListViewCore*, const TVirtualListViewCellInfo& ACell, int32_t, int32_t,
                                       std::string&, bool& ACanChange, bool&) {
    // Without a model no cell can be edited, since the model decides which columns an action uses.
    ACanChange = FModel && ActionListCellEditAllowed(*FModel, ACell.Tag, ACell.ColumnTag);
  };
  FPopup = new QMenu(this);
  for (int32_t tag : kPopupTags) {
    if (tag < 0) {
      FPopup->addSeparator();
      continue;
    }
    QAction* a = FPopup->addAction(QString());
    a->setProperty("Tag", tag);
    connect(a, &QAction::triggered, this, [this, tag] { Command(tag); });
  }
  FListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
    // PopupShowing first sets which entries are visible for the current selection and clipboard,
    // and returns false when there is nothing to offer.
    if (PopupShowing()) FPopup->popup(FListView->mapToGlobal(APos));
  });
  FMemo = new TAdvancedMemo(textTab);
  (new QVBoxLayout(textTab))->addWidget(FMemo);
  connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (!FLoading) FModified = true;
  });
  ApplyMonospaceFont(FConfigPanel, FMemo);
  // SetDialogMode sets the tab index itself. It stores the new mode before doing so, so a tab
  // change reported from inside that call finds the mode already current and returns at once.
  FTabs->OnTabChange = [this](QObject*, int32_t ATab) { SetDialogMode(ATab); };

  auto* bottom = new QWidget(right);
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->addStretch(1);
  FSaveButton = button("Save", 10, bottom);
  FDiscardButton = button("Discard Changes", 12, bottom);
  bottomLayout->addWidget(FSaveButton);
  bottomLayout->addWidget(FDiscardButton);
  rightLayout->addWidget(bottom);
}

// Searches the menu bar's actions and not the popup's, although both carry a Tag. The result is
// null for a number that is not in the menu bar, and the callers here use it unchecked, so they
// may pass only 10, 11, 14, 30 or 31.
QAction* TSettingsContainerActionListEditorSpr::MenuItem(int32_t ATag) const {
  for (QAction* a : FActions)
    if (a->property("Tag").toInt() == ATag) return a;
  return nullptr;
}

void TSettingsContainerActionListEditorSpr::SetOwnerContainer(TSettingsContainerSpr* AContainer) {
  FOwnerContainer = AContainer;
}

// Null when no container is set; Save then refuses, and ListFolder works with an empty program
// name.
TSettingsContainerSpr* TSettingsContainerActionListEditorSpr::OwnerContainer() const {
  return static_cast<TSettingsContainerSpr*>(FOwnerContainer.data());
}

void TSettingsContainerActionListEditorSpr::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  FSplitter->SetSplitterPosition(375);
  // Once more after the first layout pass has given the panel its width.
  QTimer::singleShot(0, this, [this] { FSplitter->SetSplitterPosition(375); });
}

// Opens the window for one list. AActionListType decides how ATextOrFile is read: 1 is a new list
// and ignores it, 2 is the default list and takes it as the list's text, 3 takes it as the path of
// a file. The model and the mode must be set before the text is shown, because ShowText picks the
// view by the mode and needs the model to build rows.
void TSettingsContainerActionListEditorSpr::Execute(int32_t AEditorIndex, int32_t AControlIndex,
                                                    TActionListObj* AModel, const std::string& AFolderName,
                                                    const std::string& AFileExtension, int32_t AActionListType,
                                                    const std::string& ATextOrFile, int32_t AGroupFilter,
                                                    int32_t ADialogMode, int32_t ALanguage) {
  FEditorIndex = AEditorIndex;
  FControlIndex = AControlIndex;
  // A mode other than 0 (rows) or 1 (text) falls back to rows, so 5 becomes 0.
  FDialogMode = ADialogMode > 1 || ADialogMode < 0 ? 0 : ADialogMode;
  FModel = AModel;
  FGroupFilter = AGroupFilter;
  FFolderName = AFolderName;
  FFileExtension = AFileExtension;
  FActionListType = AActionListType;
  FActionListFile.clear();
  FLoading = true;
  FTabs->SetTabIndex(FDialogMode);
  FLoading = false;
  SetLanguage(ALanguage);
  switch (FActionListType) {
    case 1:
      FIsNewList = true;
      FNameEdit->setText(Q(SprResString(731)));
      break;
    case 2:
      FIsNewList = false;
      FNameEdit->setText("default");
      ShowText(ATextOrFile);
      // The default list has no file and a fixed name, so the name field is hidden. Menu entry 11
      // is offered instead, which turns the content into a list with a name of its own.
      FNameSection->hide();
      MenuItem(11)->setVisible(true);
      break;
    case 3:
      FIsNewList = false;
      FNameEdit->setText(Q(ShortListName(ATextOrFile)));
      LoadFromFile(ATextOrFile);
      break;
    default: break;
  }
  // Filling the controls is no edit; clearing the flag last lets a freshly opened window close
  // without a question.
  FModified = false;
  UpdateCaption();
  // The chooser is set up first because the panel starts with the action type selected there.
  FTypeChooser->Setup(FModel, FGroupFilter);
  FConfigPanel->Setup(FModel, FGroupFilter, FTypeChooser->SelectedAction());
  // Read before show(), since afterwards the active window could be this one and there would be
  // nothing to centre on.
  QWidget* main = QApplication::activeWindow();
  if (main && main != this) move(main->frameGeometry().center() - rect().center());
  show();
  raise();
}

// Empties both views before reading, so no content of an earlier list remains in the view that is
// not showing. A path that is missing or no regular file leaves the window empty, yet the path is
// still remembered as the list's file.
void TSettingsContainerActionListEditorSpr::LoadFromFile(const std::string& AFile) {
  FLoading = true;
  FMemo->SetText("");
  FListView->ClearItems();
  FLoading = false;
  FActionListFile = AFile;
  std::error_code ec;
  if (fs::is_regular_file(AFile, ec)) ShowText(ReadTextFile(AFile));
}

// Fills just the view of the current mode; SetDialogMode converts the content when the user
// changes to the other one. In row mode nothing is shown without a model.
void TSettingsContainerActionListEditorSpr::ShowText(const std::string& AText) {
  FLoading = true;
  if (FDialogMode == 0) {
    if (FModel) ActionListTextToListView(*FListView, *FModel, AText, true);
  } else {
    FMemo->SetText(AText);
  }
  FLoading = false;
  FModified = false;
}

// Reads from the view in use, because the other one may still hold the state from before the last
// switch.
std::string TSettingsContainerActionListEditorSpr::Content() const {
  if (FDialogMode == 1) return FMemo->Text();
  std::string text;
  ActionListViewToText(*FListView, FModel, false, text);
  return text;
}

std::string TSettingsContainerActionListEditorSpr::ListFolder() const {
  const TSettingsContainerSpr* owner = OwnerContainer();
  std::string folder = ActionListRoot(owner ? owner->ProgName : std::string()) + FFolderName;
  // The closing slash is needed twice in Save: the file name is appended directly, and the
  // folder's length is cut off again to get the chooser's entry.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Takes the content over and returns whether that worked; closeEvent keeps the window open on
// false. A default list is passed to OnDefaultActionListChange and no file is written. Another
// list goes through the name check, the rename and overwrite questions, the writing and the update
// of the chooser, in that order, so a refusal or failure leaves the old file and the chooser as
// they were.
bool TSettingsContainerActionListEditorSpr::Save() {
  TSettingsContainerSpr* owner = OwnerContainer();
  if (!owner) return false;
  std::string savedName;
  bool nameChanged = false;
  if (FActionListType == 2) {
    if (OnDefaultActionListChange) OnDefaultActionListChange(this, FControlIndex, Content());
    savedName = "default";
  } else {
    const std::string name = FNameEdit->text().toStdString();
    if (name.empty()) {
      ShowProgObjMessage(SprResString(5), SprResString(736), false);
      return false;
    }
    // The name is a file name inside the list folder: no folder parts, no "." or "..".
    if (!IsValidFileName(name) || name == "." || name == "..") {
      ShowProgObjMessage(SprResString(5), SprResString(158) + "\n" + InvalidFileNameCharsText(" "), false);
      return false;
    }
    const std::string folder = ListFolder();
    const std::string target = folder + name + "." + FFileExtension;
    bool rename = false;
    // The user changed the name of a list that already has a file. Yes renames it, No writes a
    // second file and leaves the old one, and another answer cancels the save.
    if (!FActionListFile.empty() && FActionListFile != target) {
      const int32_t answer = AskQuestion(SprResString(2), SprResString(737) + "\n\n" + SprResString(738),
                                         SprResString(585), SprResString(732), SprResString(205));
      if (answer == mrYes)
        rename = true;
      else if (answer != mrNo)
        return false;
    }
    std::error_code ec;
    const bool exists = fs::exists(target, ec);
    // The overwrite question is asked only for a file other than the one being edited; saving
    // again under the same name goes through without it.
    if (exists && target != FActionListFile &&
        !AskYesNo(SprResString(2), SprResString(739) + "\n\n" + SprResString(740), SprResString(198),
                  SprResString(205)))
      return false;
    // The new file is written before the old one is removed further down, so a failed write during
    // a rename loses nothing.
    if (!WriteTextFile(Content(), target, encUTF8, false, false, NoReplacement)) {
      ShowProgObjMessage(SprResString(8),
                         SprResString(175) + "\n\n" + target + "\n\n" + SprResString(exists ? 182 : 177), true);
      return false;
    }
    // The chooser identifies a list by its path relative to the list folder: with the folder
    // "/cfg/lists/", the file "/cfg/lists/daily.txt" has the entry "daily.txt". A file outside the
    // folder keeps its full path, and a new list has an empty old entry.
    const std::string oldEntry = FActionListFile.rfind(folder, 0) == 0 ? FActionListFile.substr(folder.size())
                                                                       : FActionListFile;
    const std::string newEntry = target.substr(folder.size());
    savedName = newEntry;
    if (auto* chooser = dynamic_cast<TIDComboBox*>(owner->GetItemControl(FControlIndex))) {
      // The handler is parked while entries are removed, added and selected, so these steps do not
      // report a choice of their own; DoActionListChosen below reports the result. It is set to
      // null explicitly because a moved-from function object need not be empty.
      auto onChange = std::move(chooser->OnChange);
      chooser->OnChange = nullptr;
      if (rename) {
        ::unlink(FActionListFile.c_str());
        chooser->DeleteItemByID(oldEntry, scActionListInFile);
      }
      // A new list, a renamed one and a second copy need an entry; saving to the same file keeps
      // the one it has.
      if (rename || target != FActionListFile) {
        chooser->AddItem(name, newEntry, scActionListInFile);
        chooser->SetSorted(true);
      }
      chooser->SetSelectedStrId(newEntry);
      chooser->OnChange = std::move(onChange);
      nameChanged = oldEntry != newEntry;
    } else if (rename) {
      ::unlink(FActionListFile.c_str());
      nameChanged = true;
    }
    // From here on the list counts as an existing file, so the next save compares with this path
    // and the caption shows its name.
    FActionListFile = target;
    FActionListType = 3;
    FIsNewList = false;
  }
  FModified = false;
  UpdateCaption();
  owner->DoActionListChosen(FControlIndex, FActionListType, savedName);
  if (OnActionListChange) OnActionListChange(this, FControlIndex, nameChanged);
  return true;
}

// Carries the content over by converting it: rows are built from the memo's text, or the text is
// written from the rows. The mode is stored before the tab index is set, so the check in the first
// line ends a nested call.
void TSettingsContainerActionListEditorSpr::SetDialogMode(int32_t AMode) {
  if (AMode == FDialogMode || AMode < 0 || AMode > 1) return;
  // Converting is no edit, so the flag gets back the value it had before the switch.
  const bool modified = FModified;
  FLoading = true;
  FDialogMode = AMode;
  FTabs->SetTabIndex(AMode);
  if (AMode == 0) {
    if (FModel) ActionListTextToListView(*FListView, *FModel, FMemo->Text(), true);
  } else {
    std::string text;
    ActionListViewToText(*FListView, FModel, false, text);
    FMemo->SetText(text);
    // Text mode has no rows, so there is nothing Update could write back to.
    FUpdateButton->hide();
  }
  FLoading = false;
  FModified = modified;
  if (OnSettingsChange) OnSettingsChange(this, FControlIndex);
}

// Copies a row into the chooser and the panel so that it can be changed and written back with
// Update. The row's ID is kept instead of its position, because positions shift when rows are
// deleted or moved.
void TSettingsContainerActionListEditorSpr::RowSelected(int32_t AID) {
  if (!FModel) return;
  const int32_t row = FListView->IndexOfID(AID);
  if (row < 0) return;
  FSelectedRowID = AID;
  const auto& cells = FListView->ItemStore[row].StrCells;
  // A row may have fewer than five cells; the missing ones count as empty.
  auto cell = [&](size_t i) { return i < cells.size() ? cells[i] : std::string(); };
  int32_t type = -1;
  // A name the model does not know leaves chooser and panel as they are.
  if (!FModel->NameIndex.TryGet(cell(0), type) || !FModel->ValidTypeIndex(type)) return;
  FTypeChooser->SetSelectedAction(type);
  FConfigPanel->SetAction(type, cell(1), cell(2), cell(3), cell(4));
  FUpdateButton->show();
}

// A row ID of -1 adds a row, another one names the row to be replaced. In text mode the ID plays
// no part and the action is appended to the memo. The list is marked as modified only if the panel
// reports that it stored something.
void TSettingsContainerActionListEditorSpr::AddOrApplyAction(int32_t ARowID) {
  if (!FModel) return;
  bool ok;
  if (FDialogMode == 0) {
    ok = FConfigPanel->StoreActionInListView(*FListView, ARowID);
    FListView->UpdateItemCount();
  } else {
    ok = FConfigPanel->AppendActionToMemo(FMemo);
  }
  if (ok) FModified = true;
}

void TSettingsContainerActionListEditorSpr::Paste() {
  if (!FModel) return;
  const int32_t before = FListView->ItemCount();
  ActionListTextToListView(*FListView, *FModel, QApplication::clipboard()->text().toStdString(), false);
  FListView->UpdateItemCount();
  // The row count shows whether the clipboard held anything usable; text that yields no row does
  // not mark the list as modified.
  if (FListView->ItemCount() != before) FModified = true;
}

void TSettingsContainerActionListEditorSpr::Command(int32_t ATag) {
  switch (ATag) {
    case 10: Save(); return;
    case 11:
      // Turns the default list into a new named list while keeping its content. With type 3, Save
      // writes a file instead of calling OnDefaultActionListChange, and with an empty file path it
      // does not ask about renaming. The empty name must be filled in first, because Save refuses
      // it.
      FNameSection->show();
      FNameEdit->clear();
      FActionListType = 3;
      FActionListFile.clear();
      FIsNewList = true;
      setWindowTitle(Q(SprResString(731)));
      FModified = true;
      MenuItem(11)->setVisible(false);
      return;
    case 12:
      // Cleared before close(), because closeEvent would otherwise ask whether to save what is
      // being discarded.
      FModified = false;
      close();
      return;
    case 14: close(); return;
    case 20: AddOrApplyAction(-1); return;
    case 21: AddOrApplyAction(FSelectedRowID); return;
    case 30: SetDialogMode(0); return;
    case 31: SetDialogMode(1); return;
    case 40: {
      std::string text;
      ActionListViewToText(*FListView, FModel, true, text);
      // An empty result leaves the clipboard untouched, so earlier content is not lost.
      if (!TrimStr(text).empty()) QApplication::clipboard()->setText(Q(text));
      return;
    }
    case 41: Paste(); return;
    case 50: FListView->DeleteSelectedItems(); return;
    case 51: FListView->DeleteUnselectedItems(); return;
    case 52: FListView->ClearItems(); return;
    default: break;
  }
  // The remaining tags work through the model. An unknown tag returns before the end, so only an
  // executed command sets the modified flag.
  if (!FModel) return;
  if (ATag == 60)
    ActionListViewSwapParameters(*FListView, *FModel);
  else if (ATag >= 70 && ATag <= 75)
    ActionListViewAddOption(*FListView, *FModel, ATag - 70);
  else if (ATag >= 80 && ATag <= 85)
    ActionListViewRemoveOption(*FListView, *FModel, ATag - 80);
  else
    return;
  FModified = true;
}

// Sets the visibility of each popup entry just before the menu opens, and returns false to keep it
// closed when there are no rows, no selection and no clipboard text.
bool TSettingsContainerActionListEditorSpr::PopupShowing() {
  const int32_t rows = FListView->ItemCount();
  const int32_t selected = FListView->SelectedRowCount();
  const bool clip = !QApplication::clipboard()->text().isEmpty();
  if (rows == 0 && selected == 0 && !clip) return false;
  int32_t addable = 0, present = 0;
  bool swappable = false;
  if (FModel) {
    swappable = ActionListViewAnySwappable(*FListView, *FModel);
    // Fills two bit masks in which bit n stands for option n. An addable value of 5 (binary 101)
    // shows tags 70 and 72, and a present value of 2 shows tag 81.
    ActionListViewOptionStates(*FListView, *FModel, true, addable, present);
  }
  for (QAction* a : FPopup->actions()) {
    if (a->isSeparator()) continue;
    const int32_t tag = a->property("Tag").toInt();
    bool visible = false;
    if (tag == 40) visible = selected > 0;
    else if (tag == 41) visible = clip;
    else if (tag == 60) visible = swappable;
    else if (tag >= 70 && tag <= 75) visible = (addable & (1 << (tag - 70))) != 0;
    else if (tag >= 80 && tag <= 85) visible = (present & (1 << (tag - 80))) != 0;
    else if (tag == 50 || tag == 51) visible = selected > 0 && selected < rows;
    else if (tag == 52) visible = rows > 0;
    a->setVisible(visible);
  }
  // Runs after the visibility is set, because which separators are needed depends on the entries
  // left between them.
  TidyMenuSeparators(FPopup);
  return true;
}

// The new-list state is tested first; without it and without a file, the list is the default one
// and gets the general title.
void TSettingsContainerActionListEditorSpr::UpdateCaption() {
  if (FIsNewList)
    setWindowTitle(Q(SprResString(731)));
  else if (!FActionListFile.empty())
    setWindowTitle(Q(SprResString(733) + ": " + ShortListName(FActionListFile)));
  else
    setWindowTitle(Q(SprResString(729)));
}

void TSettingsContainerActionListEditorSpr::SetLanguage(int32_t ALanguage) {
  FMenuFile->setTitle(Q(SprResString(10)));
  FMenuView->setTitle(Q(SprResString(132)));
  // Pairs of menu tag and text number. Each tag must exist in FActions, because the result of
  // MenuItem is used without a check.
  const std::pair<int32_t, int32_t> items[] = {{10, 209}, {11, 732}, {14, 235}, {30, 271}, {31, 593}};
  for (const auto& [tag, text] : items) MenuItem(tag)->setText(Q(SprResString(text)));
  FTabs->SetCaption(SprResString(728));
  FTabs->GetTab(0)->SetCaption(SprResString(271));
  FTabs->GetTab(1)->SetCaption(SprResString(593));
  for (QAction* a : FPopup->actions()) {
    if (a->isSeparator()) continue;
    const int32_t tag = a->property("Tag").toInt();
    std::string text;
    switch (tag) {
      case 40: text = SprResString(41); break;
      case 41: text = SprResString(42); break;
      case 60: text = SprResString(748); break;
      case 50: text = SprResString(56); break;
      case 51: text = SprResString(59); break;
      case 52: text = SprResString(54); break;
      default:
        // Tags below 80 add an option and the rest remove one; the last digit is the option, so 72
        // and 82 both name option 2.
        text = ReplaceAll(SprResString(tag < 80 ? 749 : 750), "<X>", ActionListOptionMenuText(tag % 10));
        break;
    }
    a->setText(Q(text));
  }
  FNameSection->SetCaption(SprResString(735));
  FNewActionSection->SetCaption(SprResString(745));
  FAddButton->setText(Q(SprResString(546)));
  FUpdateButton->setText(Q(SprResString(36)));
  FDiscardButton->setText(Q(SprResString(72)));
  FSaveButton->setText(Q(SprResString(209)));
  const std::string captions[5] = {SprResString(726), SprResString(751), SprResString(747) + " 1",
                                   SprResString(747) + " 2", SprResString(27)};
  for (int32_t c = 0; c < 5; ++c) FListView->SetColumnCaption(vlvColCustomStr, c, captions[c]);
  // The rows contain texts in the interface language and must be rewritten in place. In text mode
  // this is left out, since changing to the list builds the rows anew.
  if (FModel && FDialogMode == 0) {
    ActionListRecaptionScopes(*FListView, *FModel);
    FListView->viewport()->update();
  }
  FTypeChooser->SetLanguage(ALanguage);
  FConfigPanel->SetLanguage(ALanguage);
}

// The menu's close entry, the discard button and the title bar all end here. On Yes the window
// closes only if Save succeeds; on No the changes are dropped.
void TSettingsContainerActionListEditorSpr::closeEvent(QCloseEvent* AEvent) {
  if (FModified) {
    const bool save = AskYesNo(SprResString(2), SprResString(FIsNewList ? 742 : 741), SprResString(70),
                               SprResString(72));
    if (save && !Save()) {
      AEvent->ignore();
      return;
    }
  }
  AEvent->accept();
  // A window can receive more than one close event, but its index may be given back only once.
  if (!FUnregistered) {
    FUnregistered = true;
    if (OnUnregister) OnUnregister(this, FEditorIndex);
  }
}
