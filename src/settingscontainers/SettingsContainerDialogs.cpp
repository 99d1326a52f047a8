/*
 * Edits the parameter and option cells of action-list rows in place and builds a modeless window
 * of input fields. The row functions share one path: ConsideredRows picks row numbers, TypeOf
 * turns a row's Tag into its action type, and the type decides what may be done; removing an
 * option looks at the cell text alone. Edits go straight into ItemStore, so the view is asked to
 * repaint afterwards. The window shows the fields added before Execute, which hands copies of
 * fields and handler to the OK button.
 */
#include "SettingsContainerDialogs.h"

#include <string>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/AdvancedMemo.h"
#include "controls/RawPanel.h"
#include "framework/ZelDialogObjects.h"

namespace {

constexpr size_t kParam1Cell = 2, kParam2Cell = 3, kOptionsCell = 4;

// With five rows of which 1 and 3 are selected the result is {1, 3}; with no selection it is {0,
// 1, 2, 3, 4}.
std::vector<int32_t> ConsideredRows(const TVirtualListViewCore& AList) {
  std::vector<int32_t> rows;
  const bool selectedOnly = AList.AnyItemSelected();
  for (int32_t r = 0; r < AList.ItemCount(); ++r)
    if (!selectedOnly || AList.IsRowSelected(r)) rows.push_back(r);
  return rows;
}

// For writing: a row that is too short is grown first, so a row of two cells asked for column 3
// ends up with four, the new ones empty.
std::string& CellOf(TVirtualListViewItem& AItem, size_t AColumn) {
  if (AItem.StrCells.size() <= AColumn) AItem.StrCells.resize(AColumn + 1);
  return AItem.StrCells[AColumn];
}

// For reading: a missing cell counts as empty text and the row is not grown, so a const list can
// be queried.
std::string CellText(const TVirtualListViewItem& AItem, size_t AColumn) {
  return AColumn < AItem.StrCells.size() ? AItem.StrCells[AColumn] : std::string();
}

// Null comes back for Tag -1 and for an index the model rejects, so callers test the result. The
// pointer goes into the model's own vector and holds only while that vector is unchanged.
const TActionListActionTypeRecord* TypeOf(const TVirtualListViewItem& AItem,
                                          const TActionListObj& AModel) {
  if (AItem.Tag == -1 || !AModel.ValidTypeIndex(AItem.Tag)) return nullptr;
  return &AModel.Types[static_cast<size_t>(AItem.Tag)];
}

// Rows whose parameter 1 is a choice take options only when the chosen value
// enables them.
bool TakesOptions(const TVirtualListViewItem& AItem, const TActionListObj& AModel,
                  const TActionListActionTypeRecord& AType) {
  // Tag is used as a type index without a check here, so TypeOf must have accepted the row first.
  return AType.Param1Kind != alParamChoice ||
         AModel.ChoiceUsesOptions(AItem.Tag, CellText(AItem, kParam1Cell));
}

}  // namespace

bool ActionListViewAnySwappable(const TVirtualListViewCore& AList, const TActionListObj& AModel) {
  for (int32_t r : ConsideredRows(AList)) {
    const auto* type = TypeOf(AList.ItemStore[static_cast<size_t>(r)], AModel);
    // The same test as in ActionListViewSwapParameters, so true means that a swap on the same rows
    // counts at least one.
    if (type && type->CanSwapParameters != 0) return true;
  }
  return false;
}

int32_t ActionListViewSwapParameters(TVirtualListView& AList, const TActionListObj& AModel) {
  int32_t count = 0;
  for (int32_t r : ConsideredRows(AList)) {
    auto& item = AList.ItemStore[static_cast<size_t>(r)];
    const auto* type = TypeOf(item, AModel);
    if (!type || type->CanSwapParameters == 0) continue;
    std::swap(CellOf(item, kParam1Cell), CellOf(item, kParam2Cell));
    ++count;
  }
  if (count > 0) AList.viewport()->update();
  return count;
}

void ActionListViewOptionStates(const TVirtualListViewCore& AList, const TActionListObj& AModel,
                                bool ACheckLetters, int32_t& AAddable, int32_t& APresent) {
  AAddable = 0;
  APresent = 0;
  std::string collected;
  for (int32_t r : ConsideredRows(AList)) {
    const auto& item = AList.ItemStore[static_cast<size_t>(r)];
    const auto* type = TypeOf(item, AModel);
    if (!type || !TakesOptions(item, AModel, *type)) continue;
    const std::string options = CellText(item, kOptionsCell);
    std::string letters;
    for (char c : options)
      if (c != '-') letters += c;
    // Searches for the row's letters as one run: after "-ab" gave "ab", a "-ba" is not found and
    // makes "abba". The repeats do no harm, since the collected text is later searched for single
    // letters. An empty cell adds nothing, as an empty string is found in any string.
    if (collected.find(letters) == std::string::npos) collected += letters;
    // With ACheckLetters an option stays addable as long as one considered row lacks its letter;
    // without it the types' option bits are merged whatever the cells hold.
    if (ACheckLetters) {
      for (int32_t i = 0; i <= 12; ++i) {
        if (!(type->Options & (1 << i))) continue;
        const char letter = TActionListObj::OptionLetter(i);
        if (letter == '\0' || options.find(letter) == std::string::npos) AAddable |= 1 << i;
      }
    } else {
      AAddable |= type->Options;
    }
  }
  for (int32_t i = 0; i < 6; ++i)
    if (collected.find(TActionListObj::OptionLetter(i)) != std::string::npos) APresent |= 1 << i;
}

void ActionListViewAddOption(TVirtualListView& AList, const TActionListObj& AModel,
                             int32_t AOption) {
  const char letter = TActionListObj::OptionLetter(AOption);
  if (letter == '\0') return;
  for (int32_t r : ConsideredRows(AList)) {
    auto& item = AList.ItemStore[static_cast<size_t>(r)];
    const auto* type = TypeOf(item, AModel);
    if (!type || !(type->Options & (1 << AOption)) || !TakesOptions(item, AModel, *type)) continue;
    std::string& cell = CellOf(item, kOptionsCell);
    if (cell.find(letter) != std::string::npos) continue;
    // The first letter brings the dash with it: an empty cell becomes "-a", and adding b then
    // gives "-ab". The braces matter, since parentheses would select the constructor taking a
    // count and a character.
    if (cell.empty())
      cell = std::string{'-', letter};
    else
      cell.append(1, letter);
  }
  AList.viewport()->update();
}

void ActionListViewRemoveOption(TVirtualListView& AList, const TActionListObj& /*AModel*/,
                                int32_t AOption) {
  const char letter = TActionListObj::OptionLetter(AOption);
  if (letter == '\0') return;
  for (int32_t r : ConsideredRows(AList)) {
    std::string& cell = CellOf(AList.ItemStore[static_cast<size_t>(r)], kOptionsCell);
    if (cell.find(letter) == std::string::npos) continue;
    std::erase(cell, letter);
    // A dash without letters is cleared, so "-a" ends as an empty cell and ActionListViewAddOption
    // can start it with a dash again.
    if (cell == "-") cell.clear();
  }
  AList.viewport()->update();
}

// ---------------------------------------------------------------------------
// List dialog
// ---------------------------------------------------------------------------

namespace {

QLabel* BoldLabel(const std::string& AText, QWidget* AParent) {
  auto* label = new QLabel(QString::fromStdString(AText), AParent);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

}  // namespace

TSettingsContainerVirtualListViewDialog::~TSettingsContainerVirtualListViewDialog() {
  FFields.clear();
}

int32_t TSettingsContainerVirtualListViewDialog::AddField(int32_t AFieldType,
                                                          const std::string& ACaption,
                                                          const std::string& AValue) {
  FFields.push_back({AFieldType, ACaption, AValue});
  return static_cast<int32_t>(FFields.size()) - 1;
}

bool TSettingsContainerVirtualListViewDialog::Execute() {
  // FWindow turns null by itself when the window is destroyed, so a second call shows the open
  // window again and a call after closing builds a new one.
  if (FWindow) {
    FWindow->show();
    return true;
  }
  auto* w = new QDialog(DialogOwner(), Qt::Dialog | Qt::WindowSystemMenuHint |
                                                          Qt::WindowCloseButtonHint |
                                                          Qt::WindowStaysOnTopHint);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowTitle(QString::fromStdString(StrCaption));
  w->setMinimumSize(400, 100);
  auto* outer = new QVBoxLayout(w);
  outer->setSizeConstraint(QLayout::SetMinimumSize);
  auto* fieldPanel = new TRawPanel(w);
  auto* buttonRow = new TRawPanel(w);
  auto* fieldLayout = new QVBoxLayout(fieldPanel);
  fieldLayout->setContentsMargins(10, 10, 10, 10);
  fieldLayout->setSpacing(5);
  // The editors, one per field (null for a field without controls).
  auto editors = std::make_shared<std::vector<QWidget*>>();
  bool optionsLabel = false;
  for (const auto& f : FFields) {
    QWidget* editor = nullptr;
    switch (f.FieldType) {
      case 0: {
        auto* label = BoldLabel(f.Caption, fieldPanel);
        label->setWordWrap(true);
        fieldLayout->addWidget(label);
        auto* memo = new TAdvancedMemo(fieldPanel);
        memo->setPlainText(QString::fromStdString(f.Value));
        memo->setMinimumHeight(120);
        editor = memo;
        break;
      }
      case 1:
        fieldLayout->addWidget(BoldLabel(f.Caption, fieldPanel));
        editor = new QLineEdit(QString::fromStdString(f.Value), fieldPanel);
        break;
      case 2: {
        if (!optionsLabel) {
          fieldLayout->addWidget(BoldLabel("Options", fieldPanel));
          optionsLabel = true;
        }
        auto* box = new QCheckBox(QString::fromStdString(f.Caption), fieldPanel);
        box->setChecked(f.Value == "1");
        editor = box;
        break;
      }
      default:
        break;
    }
    if (editor) fieldLayout->addWidget(editor);
    // Pushed even when null, so that editors and fields keep the same index. For a null editor the
    // casts in the OK handler fail and the field keeps its given value.
    editors->push_back(editor);
  }
  auto* buttonLayout = new QHBoxLayout(buttonRow);
  buttonLayout->setContentsMargins(10, 10, 10, 10);
  buttonLayout->setSpacing(6);
  auto* cancel = new QPushButton(QString::fromStdString(StrCancel), buttonRow);
  auto* ok = new QPushButton("OK", buttonRow);
  cancel->setObjectName("bt_cancel");
  ok->setObjectName("bt_ok");
  ok->setDefault(true);
  buttonLayout->addWidget(cancel);
  buttonLayout->addWidget(ok);
  buttonLayout->addStretch(1);
  outer->addWidget(buttonRow);
  outer->addWidget(fieldPanel);

  // The handler works on copies, so it needs nothing from this object once the window is shown.
  // Typed values go into the copy; FFields keeps the values from AddField.
  auto fields = FFields;
  auto onValues = OnValues;
  QObject::connect(ok, &QPushButton::clicked, w, [w, editors, fields, onValues]() mutable {
    for (size_t i = 0; i < fields.size(); ++i) {
      QWidget* e = (*editors)[i];
      if (auto* memo = qobject_cast<QPlainTextEdit*>(e))
        fields[i].Value = memo->toPlainText().toStdString();
      else if (auto* edit = qobject_cast<QLineEdit*>(e))
        fields[i].Value = edit->text().toStdString();
      else if (auto* box = qobject_cast<QCheckBox*>(e))
        fields[i].Value.assign(1, box->isChecked() ? '1' : '0');
    }
    if (onValues) onValues(fields);
    w->done(QDialog::Accepted);
  });
  QObject::connect(cancel, &QPushButton::clicked, w, [w] { w->done(QDialog::Rejected); });
  FWindow = w;
  w->setModal(false);
  w->show();
  return true;
}
