// The file list view with its texts in the UI language: every caption, message, category name
// and status text of a list read from the UI string table (SprResStrings), and the column
// categories the columns dialog shows. A program places a TFileListViewSpr where its UI follows
// the language switch; the settings object calls SetLanguage after each switch.
#pragma once

#include <cstdint>
#include <string>

#include "FileListView.h"
#include "SprResGlobal.h"

// Writes every text of a list from the UI string table, in this order: column captions (and
// the export captions of types 1..74), the extension filter's category texts, the text record
// with the two filter hints, the category names, the status texts. The column updates are held
// back meanwhile and run once for the captions at the end. Nothing happens while the table is
// empty. (No widget needed: the list's core is enough.)
void FileListViewSprSetTexts(TFileListViewCore& List);

// The category of a column type in the UI language ("Unknown" for none and unknown types).
void FileListViewSprColumnCategoryName(TFileListViewColumnType ColumnType, std::string& Result);

// The singular or plural name of file category 0..13 in the UI language; other numbers leave
// Name as it was.
void FileListViewSprCategoryName(int32_t Category, bool Plural, std::string& Name);

// A text of the list that the UI string table has no entry for (the import stopped for want
// of memory), in the language of the LanguageID (English for an unknown one); empty for a
// text that the table gives.
std::string FileListViewSprOwnText(TFileListViewStrIndex Index, int32_t LanguageID);

// The hint of the name filter (Extension false) or of the extension filter, where the current
// language has wording for extensions.
std::string FileListViewSprFilterHint(bool Extension, int32_t LanguageID);

// Captions custom popup items from the UI string table: an item whose CaptionTextNumber is
// above 0 gets that entry (the list's popup items are records with CaptionTextNumber and
// Caption).
template <class TItems>
void FileListViewSprCaptionCustomItems(TItems& Items) {
  for (auto& it : Items)
    if (it.CaptionTextNumber > 0 && size_t(it.CaptionTextNumber) < SprResStrings.size())
      it.Caption = SprResStrings[size_t(it.CaptionTextNumber)];
}

class TFileListViewSpr : public TFileListView {
  Q_OBJECT
 public:
  // Installs the translated column categories; the texts stay English until SetLanguage.
  explicit TFileListViewSpr(QWidget* AOwner = nullptr);

  // Re-reads every text of the list for the language the UI string table holds.
  void SetLanguage();
  // The settings object's language pass: the table already holds the language.
  void SetLanguage(int32_t) override { SetLanguage(); }

  static void ColumnCategoryName(TFileListViewColumnType ColumnType, std::string& Result) {
    FileListViewSprColumnCategoryName(ColumnType, Result);
  }
};
