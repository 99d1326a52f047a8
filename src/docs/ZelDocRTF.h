// RTF writer of the document model: the whole document built in memory as one RTF text
// (font, colour and style tables, info group, page setup, header, footer, body).
#pragma once

#include <string>
#include <string_view>

#include "ZelDocBaseDocument.h"

class TDocRTF : public TBaseDocument {
public:
  TDocRTF();
  ~TDocRTF();

  // Writes the RTF text through the safe file write; false when it could not be written
  // (the old file then stays as it was).
  bool SaveToFile(const std::string& FileName);
  std::string GetRTF();

  std::string GetFontTable();
  std::string GetColorTable();
  std::string GetStyleSheet();
  std::string GetInfo();
  std::string GetPageSetup();
  std::string GetStyleFormat(const TDocParagraphStyle& Style);
  std::string GetParagraphStyleRef(int32_t StyleIndex);
  // The style number of a heading level (1 to 6) in the style sheet, and its format.
  int32_t HeadingStyleNumber(int32_t Level);
  std::string HeadingFormat(int32_t Level);
  std::string GetSectionBody(const TDocumentSection& Section);
  std::string GetTable(const TDocTable& Table);
  std::string GetTextBox(const TDocTextBox& Box);
  std::string GetBorderFormat(int32_t ColorID, float Width);
};

// Text for an RTF group: "\", "{" and "}" escaped, TAB as \tab, line breaks (CR LF, LF,
// CR) as \line, every code point from 128 as \uN? with N the signed 16-bit value (code
// points above U+FFFF as a surrogate pair). NUL characters are left out; a byte that is
// not valid UTF-8 stands for its own value, an overlong form for U+FFFD.
std::string RTFEscapeText(std::string_view Text);
// The text in code page 936, every byte as \'hh.
std::string RTFHexEscapeCP936(std::string_view Text);
std::string RTFDateTime(const TDocDateTime& DateTime);
std::string RTFAlignmentHorizontal(TDocAlignmentHorizontal Alignment);
std::string RTFCellAlignmentVertical(TDocAlignmentVertical Alignment);
