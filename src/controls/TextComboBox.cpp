/*
 * An editable combo box that swaps whitespace, line breaks and empty text with readable
 * placeholders in four languages. PlaceholdersToText accepts the words of every language in the
 * tables, while TextToPlaceholders writes those of the current one; LocalizeText chains the two to
 * translate placeholders. SetLanguage runs the edit text and all items through it. User input
 * reaches the callbacks through Change, whereas text set by code here is kept silent with a signal
 * blocker.
 */
#include "TextComboBox.h"

#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ZelBasic.h"
#include "ZelComboBoxText.h"

namespace {

// Placeholders by language: English, German, Spanish, French.
const char* const LineBreakHolders[] = {"<linebreak>", "<zeilenumbruch>", "<salto-de-linea>", "<saut-de-ligne>"};
const char* const SpaceHolders[] = {"<space>", "<leerzeichen>", "<espacio>", "<espace>"};
const char* const EmptyHolders[] = {"<empty>", "<leer>", "<vacio>", "<vide>"};
const char* const TabHolder = "<tab>";

// The result indexes the placeholder tables, so it has to follow their column order; an unlisted
// code uses column 0.
int HolderColumn(int32_t Language) {
    switch (Language) {
        case 1: return 1;
        case 4: return 2;
        case 6: return 3;
        default: return 0;
    }
}

std::string ReplaceEach(std::string S, const char* const (&Holders)[4], const std::string& By) {
    for (const char* h : Holders) S = ReplaceAllIgnoreCase(S, h, By);
    return S;
}

}  // namespace

TTextComboBox::TTextComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt raises activated and textEdited for user actions only, so setting the text from code does
    // not come through here.
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Change(); });
}

std::string TTextComboBox::GetTextRaw() const { return currentText().toStdString(); }

void TTextComboBox::SetTextRaw(const std::string& Text) {
    QSignalBlocker block(this);
    setEditText(QString::fromStdString(Text));
}

std::string TTextComboBox::PlaceholdersToText(const std::string& S) const {
    if (S.find('<') == std::string::npos) return S;
    std::string s = S;
    if (ReplaceLinebreak) s = ReplaceEach(s, LineBreakHolders, "\r\n");
    if (ReplaceSpace) s = ReplaceEach(s, SpaceHolders, " ");
    // The earlier replacements may have used up every '<', in which case the remaining searches
    // are skipped.
    if (s.find('<') != std::string::npos) {
        if (ReplaceTab) s = ReplaceAllIgnoreCase(s, TabHolder, "\t");
        if (ReplaceEmpty) s = ReplaceEach(s, EmptyHolders, "");
    }
    return s;
}

std::string TTextComboBox::TextToPlaceholders(const std::string& S) const {
    const int c = HolderColumn(FLanguage);
    std::string s = S;
    // Empty text is handled first, and no placeholder contains a space, tab or line break, so the
    // later steps leave inserted ones intact: "a b" becomes "a<space>b" in column 0.
    if (ReplaceEmpty && s.empty()) s = EmptyHolders[c];
    if (ReplaceSpace) s = ReplaceAll(s, " ", SpaceHolders[c]);
    if (ReplaceLinebreak) s = ReplaceAll(s, "\r\n", LineBreakHolders[c]);
    if (ReplaceTab) s = ReplaceAll(s, "\t", TabHolder);
    return s;
}

std::string TTextComboBox::LocalizeText(const std::string& S) const {
    std::string s = S;
    if (ReplaceDecimalSeparatorForLanguage) {
        const std::string system(1, GetDecimalSeparator());
        if (s.find('.') != std::string::npos) {
            // Language 1 writes a comma and language 0 a point, others the system separator: "1.5"
            // becomes "1,5" for 1, and turns back for 0.
            if (FLanguage == 1) s = ReplaceAll(s, ".", ",");
            else if (FLanguage != 0) s = ReplaceAll(s, ".", system);
        } else if (s.find(',') != std::string::npos) {
            if (FLanguage == 0) s = ReplaceAll(s, ",", ".");
            else if (FLanguage != 1) s = ReplaceAll(s, ",", system);
        }
    }
    // Placeholders of any language are rewritten in the current one; raw characters stay.
    if (s.find('<') != std::string::npos) s = TextToPlaceholders(PlaceholdersToText(s));
    return s;
}

void TTextComboBox::SetLanguage(int32_t Language) {
    FLanguage = Language;
    QSignalBlocker block(this);
    // FLanguage must be set before this, as LocalizeText reads it. The text is taken before the
    // items change because renaming the current item overwrites the edit field; it is put back
    // last.
    const std::string text = LocalizeText(GetTextRaw());
    for (int i = 0; i < count(); ++i)
        setItemText(i, QString::fromStdString(LocalizeText(itemText(i).toStdString())));
    setEditText(QString::fromStdString(text));
}

void TTextComboBox::Change() {
    if (OnSelectionChange) OnSelectionChange(this, GetTextRaw(), GetTextReplaced());
    if (OnChange) OnChange(this);
}

void TTextComboBox::changeEvent(QEvent* E) {
    QComboBox::changeEvent(E);
    if (E->type() == QEvent::LayoutDirectionChange) {
        // A combo box has no line edit once it is made non-editable, hence the test.
        if (lineEdit()) lineEdit()->deselect();
        update();
    }
}
