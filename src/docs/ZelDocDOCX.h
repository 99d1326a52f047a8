// DOCX writer of the document model: a WordprocessingML package (content types,
// relationships, document properties, font table, document, styles, header, footer and
// images) built in memory and written as one ZIP archive through the safe file write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZelDocBaseDocument.h"

class TDocBlockOut;
class TXMLNode;

class TDocDOCX : public TBaseDocument {
public:
  TDocDOCX();
  ~TDocDOCX();

  int32_t HeaderRelationID = 0;
  int32_t FooterRelationID = 0;

  // Writes the package. False when a part cannot be built (an image file that cannot be
  // read) or the archive cannot be written; the old file then stays as it was.
  bool SaveToFile(const std::string& FileName);
  // Why the last SaveToFile failed.
  std::string ErrorText;

  std::string GetContentTypes();
  std::string GetPackageRels();
  std::string GetAppProperties();
  std::string GetCoreProperties();
  // Hands out the relationship numbers (header, footer, embedded entries) and reads the
  // image sizes: call before GetDocument and GetStyles.
  std::string GetDocumentRels();
  std::string GetFontTable();
  std::string GetDocument();
  // A table of the Page section as a Word table with one paragraph per cell.
  void AddTable(TXMLNode* Body, const TDocTable& Table);
  std::string GetHeaderFooter(const std::string& RootName);
  std::string GetHeader() { return GetHeaderFooter("w:hdr"); }
  std::string GetFooter() { return GetHeaderFooter("w:ftr"); }
  std::string GetStyles();
  void AddParagraphStyle(TXMLNode* Element, const std::string& StyleID, const std::string& Name,
                         const std::string& BasedOn, const std::string& Next,
                         const TDocParagraphStyle& Style);

  // The style ID written for named style Index: its name, "StandardDef" for "Standard",
  // and a numbered form ("Quote_2") where a name would repeat the ID of another style of
  // the part; "" for no named style.
  std::string NamedStyleID(int32_t Index);
  // The IDs of all named styles, in index order.
  TStrArray NamedStyleIDs();
  // The style a paragraph (or image) of named style Index refers to: "DefaultParagraph"
  // for no named style, the name itself for "Standard" (the page's own style), else the
  // style's ID.
  std::string ParagraphStyleRef(int32_t Index, const TStrArray& IDs) const;

private:
  // The document part block by block.
  void WriteDocument(TDocBlockOut& Out);
  // The paragraph of the image entry at Index (relationship number N).
  void AddImageParagraph(TXMLNode* Body, int32_t Index, int32_t N, const TStrArray& StyleIDs);
  void AddSectionProperties(TXMLNode* Body);
};

// "2024-03-05T14:07:09Z" (the stored local time, not converted).
std::string DocxDateTime(const TDocDateTime& DateTime);

// For tests: the bytes of a run's text made apart as one piece of the document part when
// it is saved (0: about a quarter megabyte of XML each, as the save chooses).
void SetDocxRunPieceSizeForTesting(size_t Bytes);
