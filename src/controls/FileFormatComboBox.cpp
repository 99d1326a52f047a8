/*
 * Fills a combo box with file formats chosen by FProfile and converts between its lines and plain
 * extensions. Changes made by code run with signals blocked, and Change hangs on signals that Qt
 * emits for user actions only, so OnChange reports the user's choices. Translation refills the
 * list first and then replaces words in the lines.
 */
#include "FileFormatComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "ZelBasic.h"

namespace {

// The text before " - " is what Extension returns, so new lines must keep this form.
const char* const DefaultImageLines[] = {"JPG - JPEG-Image", "PNG - Portable Network Graphics", "BMP - Bitmap"};

const char* const AllImageLines[] = {
    "JPG - JPEG-Image", "PNG - Portable Network Graphics", "BMP - Bitmap", "DIP - Bitmap",
    "GIF - Graphics Interchange Format", "TIF - Tagged Image File Format", "TIFF - Tagged Image File Format",
    "ICO - Windows Icon", "ICNS - MacOS Icon", "CUR - Windows Cursor", "PSD - Photoshop Document",
    "PDD - Photoshop Document", "JFIF - JPEG-Image", "JPEG - JPEG-Image", "JPE - JPEG-Image", "JIF - JPEG-Image",
    "MNG - Multiple Image Network Graphics", "JNG - JPEG Network Graphics", "PGM - Portable Gray Map",
    "PPM - Portable Pixel Map", "PAM - Portable Arbitrary Map", "PFM - Portable Float Map", "JP2 - JPEG2000",
    "J2K - JPEG2000", "J2C - JPEG2000", "JPX - JPEG2000", "JPC - JPEG2000", "DDS - DirectDraw Surface",
    "TGA - TrueVision Targa Image"};

const char* const TextLines[] = {"TXT", "LOG", "DAT"};

}  // namespace

TFileFormatComboBox::TFileFormatComboBox(QWidget* Parent) : QComboBox(Parent) {
    SetEditableStyle(true);
    FillItems();
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TFileFormatComboBox::SetEditableStyle(bool Editable) {
    // This return also keeps textEdited from being connected twice to the same line edit.
    if (Editable == isEditable()) return;
    QSignalBlocker block(this);
    setEditable(Editable);
    if (Editable) {
        setInsertPolicy(QComboBox::NoInsert);
        // Qt creates a new line edit each time the box becomes editable, so the connection has to
        // be made again here.
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Change(); });
    }
}

void TFileFormatComboBox::FillItems() {
    QSignalBlocker block(this);
    clear();
    // Taking the array by reference keeps its length, which the range loop needs; the three lists
    // differ in size.
    auto add = [this](const auto& Lines) {
        for (const char* l : Lines) addItem(QString::fromUtf8(l));
    };
    switch (FProfile) {
        case ffpImgDefFromFile:
        case ffpImgDefNew:
            SetEditableStyle(false);
            add(DefaultImageLines);
            break;
        case ffpImgAllFromFile:
        case ffpImgAllNew:
            SetEditableStyle(false);
            add(AllImageLines);
            setMaxVisibleItems(25);
            break;
        case ffpTextDefFromFile:
        case ffpTextDefNew:
            SetEditableStyle(true);
            add(TextLines);
            break;
        // A profile without a list leaves the box empty and its edit style as it was.
        default: break;
    }
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void TFileFormatComboBox::SetProfile(TFileFormatComboBoxProfile Value) {
    if (Value == FProfile) return;
    FProfile = Value;
    FillItems();
}

void TFileFormatComboBox::SetProfileByIndex(int32_t Index) {
    // An index outside the profiles is ignored. Unlike SetProfile, a valid one refills the list
    // even if the profile stays the same, which selects the first line again.
    if (Index < ffpCustom || Index > ffpTextDefNew) return;
    FProfile = TFileFormatComboBoxProfile(Index);
    FillItems();
}

// "PNG - Portable Network Graphics" gives "PNG"; a line or typed text without " - " is returned
// whole, trimmed.
std::string TFileFormatComboBox::Extension() const {
    std::string text = currentText().toStdString();
    const size_t p = text.find(" - ");
    if (p != std::string::npos) text.resize(p);
    return TrimStr(text);
}

void TFileFormatComboBox::SetExtension(const std::string& Text) {
    const QString e = QString::fromStdString(UTF8UpperCase(Text));
    for (int i = 0; i < count(); ++i) {
        const QString line = QString::fromStdString(UTF8UpperCase(itemText(i).toStdString()));
        // The added space demands a complete extension: "JPE" would otherwise stop at the earlier
        // line "JPEG - JPEG-Image". Case does not matter, and the first match wins.
        if (line == e || line.startsWith(e + QLatin1Char(' '))) {
            QSignalBlocker block(this);
            setCurrentIndex(i);
            return;
        }
    }
    // Without a match a fixed list keeps its current line, while an editable box shows the text as
    // given.
    if (isEditable()) {
        QSignalBlocker block(this);
        setEditText(QString::fromStdString(Text));
    }
}

void TFileFormatComboBox::TranslateItems(int32_t Language) {
    // The refill keeps the chosen line: a language switch must not change the user's format.
    const int index = currentIndex();
    // Refilling brings back the untranslated lines, which the replacements below search for;
    // without it a second language switch would find nothing to replace.
    FillItems();
    if (index >= 0 && index < count()) {
        QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    // "JPG - JPEG-Image" becomes "JPG - JPEG-Bild"; the part before " - " stays, so Extension
    // gives the same result in each language.
    if (Language == 1) ReplaceInItems("-Image", "-Bild");
    else if (Language == 4) ReplaceInItems("JPEG-Image", "Imagen JPEG");
    else if (Language == 6) ReplaceInItems("JPEG-Image", "Image JPEG");
}

void TFileFormatComboBox::ReplaceInItems(const std::string& Old, const std::string& New) {
    const int index = currentIndex();
    // Read before the loop, because changing items and the index can overwrite the text in the
    // edit.
    const std::string shown = currentText().toStdString();
    QSignalBlocker block(this);
    for (int i = 0; i < count(); ++i) {
        const std::string line = itemText(i).toStdString();
        if (line.find(Old) != std::string::npos) setItemText(i, QString::fromStdString(ReplaceAll(line, Old, New)));
    }
    setCurrentIndex(index);
    // The edit may hold a typed text that no line shows; it gets the same replacement.
    if (isEditable()) setEditText(QString::fromStdString(ReplaceAll(shown, Old, New)));
}

void TFileFormatComboBox::Change() {
    if (OnChange) OnChange(this);
}
