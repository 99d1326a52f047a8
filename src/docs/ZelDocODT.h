// ODT writer of the document model (OpenDocument text 1.2): mimetype, content, styles,
// meta, settings and manifest parts (with manifest.rdf and a thumbnail on request), built
// in memory and written as one ZIP archive through the safe file write.
#pragma once

#include <string>

#include "ZelDocBaseDocument.h"

class TXMLNode;

class TDocODT : public TBaseDocument {
public:
  TDocODT();
  ~TDocODT();

  bool AddManifestRDF = false;
  bool AddOOOAttributes = false;
  bool AddThumbnailImage = false;

  // Writes the package. False when the archive cannot be written; the old file then
  // stays as it was.
  bool SaveToFile(const std::string& FileName);
  std::string ErrorText;

  std::string GetMimeType();
  std::string GetContentXML();
  std::string GetStylesXML();
  std::string GetMetaXML();
  std::string GetSettingsXML();
  std::string GetManifestXML();
  std::string GetManifestRDF();
  // A blank 128 x 128 PNG image (8-bit grey, white).
  std::string GetThumbnailPNG();
  // Writes the thumbnail image to a file (safe write); true when it was written.
  bool SaveThumbnail(const std::string& FileName);

  // The element builders; each returns a new element that the caller adopts.
  TXMLNode* GetFontFaceDecls();
  // A table of the Page section as an ODF table with one paragraph per cell.
  void AddTable(TXMLNode* Parent, const TDocTable& Table, int32_t Index);
  TXMLNode* GetPageLayout();
  TXMLNode* GetDefaultGraphicStyle();
  TXMLNode* GetDefaultParagraphStyle();
  TXMLNode* GetDefaultTableStyle();
  TXMLNode* GetDefaultTableRowStyle();
  TXMLNode* GetStyles();
  TXMLNode* GetHeaderFooter(const std::string& ElementName, const std::string& StyleName,
                            const TDocumentSection& Section);

  // The name written for named style Index: its StyleName, "StandardDef" for "Standard",
  // and a numbered form where it would repeat a fixed or earlier style name.
  std::string NamedStyleName(int32_t Index);
};

// Paragraph text as ODT markup: entities escaped, CR LF as line-break elements, TABs as
// tab elements, and blanks that a reader would collapse (runs, leading, trailing) as
// space elements.
std::string OdtParagraphMarkup(std::string_view Text);
