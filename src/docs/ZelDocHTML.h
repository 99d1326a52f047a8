// HTML writer of the document model: one HTML5 page with a CSS block made from the
// model's styles and a body made from the Page section's content list.
#pragma once

#include <cstdint>
#include <string>

#include "ZelDocBaseDocument.h"

class TDocHTML : public TBaseDocument {
public:
  TDocHTML();
  ~TDocHTML();

  // Text appended after each block of the page; empty: the page is one line.
  std::string LineEndingHTML;
  bool WriteBOM = false;
  int32_t Encoding = 65001;

  // Writes the page in Encoding through the safe file write, declaring the encoding's
  // registered charset name. In a code page the text is composed (NFC) first, and each
  // character the page cannot hold is written as a character reference, or as "?" where
  // readers would take a reference for another character (C1 control characters).
  // Encodings browsers do not read (UTF-7, UTF-32 and those without a converter) are written
  // as UTF-8. False when the file could not be written (the old file then stays as it was).
  bool SaveToFile(const std::string& FileName);
  // Characters the last SaveToFile could not write: those written as "?", and control
  // characters that markup cannot hold, which are left out.
  int64_t ReplacedChars = 0;

  std::string GetHTML();
  std::string GetHead();
  std::string GetCSS();
  std::string GetStyleCSS(const TDocParagraphStyle& Style);
  std::string GetBody();
  std::string GetSectionHTML(const TDocumentSection& Section);
  std::string GetTableHTML(const TDocTable& Table);

private:
  void AppendSectionHTML(std::string& Out, const TDocumentSection& Section);
  int64_t FDroppedControls = 0;  // control characters the last GetHTML left out
  void AppendTableHTML(std::string& Out, const TDocTable& Table);
};

// Text escaped for HTML element content and attribute values: "&", "<", ">", apostrophe
// and double quote as entities; bytes that are no valid UTF-8 become blanks.
std::string HTMLEscapeText(std::string_view Text);
