// Metadata of one document file in one flat record: PDF through
// TDocumentInfoPDF, RTF from its information groups, DOCX, ODT and EPUB from the XML
// parts of their packages, HTML from its head; DOC is recognised and not read.
// The reader is chosen by extension, then by the file's first bytes. Nothing
// raises to the caller: errors become false and the "Error [" text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum TDocumentInfoFormat { difUnknow, difPDF, difRTF, difDOCX, difODT, difDOC, difHTML, difEPUB };

// The format by the file's first bytes ("%PDF", "{\rtf"); files under 10 bytes
// are unknown. A file that cannot be opened raises EFOpenError.
TDocumentInfoFormat SniffDocumentFormat(const std::string& FileName);
// The format a file name's extension names (difUnknow for none).
TDocumentInfoFormat DocumentFormatOfName(const std::string& FileName);

class TDocumentInfo {
 public:
  // Package parts are metadata: a part is read up to MaxPartSize bytes, and no
  // further than PartBytesBase and PartBytesPerFileByte for every byte of the
  // package; the trees of parts hold at most MetadataNodeBudget(file size)
  // nodes (ZelFileInfoCommon.h). What lies beyond is not read. HTML pages are
  // read in pieces up to where their body begins (ZelDocumentInfoHTML.h).
  static constexpr uint64_t MaxPartSize = 16ull * 1024 * 1024;
  static constexpr uint64_t PartBytesBase = 256ull << 10, PartBytesPerFileByte = 4;
  // RTF and HTML files are read up to this many bytes.
  static constexpr int64_t MaxTextSize = 64ll * 1024 * 1024;

  explicit TDocumentInfo(const std::string& FileName = std::string());

  bool ReadFromFile(const std::string& FileName);
  void Clear();

  // False also where the pages of the PDF could not be counted; what was read
  // of it is kept.
  bool ReadPDF(const std::string& FileName);
  bool ReadRTF(const std::string& FileName);
  bool ReadDOCX(const std::string& FileName);
  bool ReadODT(const std::string& FileName);
  bool ReadEPUB(const std::string& FileName);
  bool ReadDOC(const std::string& FileName);
  bool ReadHTML(const std::string& FileName);

  const std::string& FileName() const { return FFileName; }
  const std::string& MetaTitle() const { return FMetaTitle; }
  const std::string& MetaAuthor() const { return FMetaAuthor; }
  const std::string& MetaSubject() const { return FMetaSubject; }
  const std::string& MetaDescription() const { return FMetaDescription; }
  const std::string& MetaKeywords() const { return FMetaKeywords; }
  const std::string& MetaCreated() const { return FMetaCreated; }
  const std::string& MetaModified() const { return FMetaModified; }
  const std::string& MetaPrinted() const { return FMetaPrinted; }
  const std::string& MetaApplication() const { return FMetaApplication; }
  const std::string& MetaCreatedWith() const { return FMetaCreatedWith; }
  const std::string& Language() const { return FLanguage; }
  int32_t PageCount() const { return FPageCount; }
  int32_t ParagraphCount() const { return FParagraphCount; }
  int32_t WordCount() const { return FWordCount; }
  int32_t CharCountWithSpaces() const { return FCharCountWithSpaces; }
  int32_t CharCountWithoutSpaces() const { return FCharCountWithoutSpaces; }
  int32_t EditingTime() const { return FEditingTime; }
  int32_t Revision() const { return FRevision; }
  const std::string& PDFVersion() const { return FPDFVersion; }
  int32_t Tag = 0;
  TDocumentInfoFormat Format() const { return FFormat; }
  const std::string& Error() const { return FError; }

 private:
  bool ReadAs(TDocumentInfoFormat Format, const std::string& FileName);

  std::string FFileName;
  TDocumentInfoFormat FFormat = difUnknow;
  std::string FMetaApplication;
  std::string FMetaAuthor;
  std::string FMetaCreated;
  std::string FMetaCreatedWith;
  std::string FMetaKeywords;
  std::string FMetaModified;
  std::string FMetaPrinted;
  std::string FMetaTitle;
  std::string FMetaSubject;
  std::string FMetaDescription;
  std::string FLanguage;
  int32_t FPageCount = 0;
  int32_t FParagraphCount = 0;
  int32_t FWordCount = 0;
  int32_t FCharCountWithSpaces = 0;
  int32_t FCharCountWithoutSpaces = 0;
  int32_t FEditingTime = 0;
  int32_t FRevision = 0;
  std::string FPDFVersion;
  std::string FError;
};
