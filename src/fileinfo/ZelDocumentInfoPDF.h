// Page count, version and document information of a PDF file. No general PDF
// parser: pages are counted by a byte search, the newest cross-reference
// section is found through "startxref" at the end of the file, the table of
// object offsets is built from it and the older sections (/Prev), and the few
// objects needed (/Info, the catalog, its XMP stream) are read at their
// offsets. Objects inside object streams and compressed metadata are not
// reached; encrypted strings come out as their raw bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZelArrayObjects.h"
#include "ZelBasic.h"
#include "ZelFileInfoCommon.h"

struct TXRefEntry {
  int64_t Offset = 0;
  int32_t Generation = 0;
  // The third column of a table line as written; "n" for a cross-reference
  // stream's own object, "x" for an entry taken from a cross-reference stream.
  std::string EntryType;
  bool Used = false;
};
using TXRefTable = std::vector<TXRefEntry>;

// The keys of one trailer or cross-reference-stream dictionary; absent keys
// leave 0 or an empty array.
struct TXRefTrailer {
  int64_t Prev = 0;
  int32_t Info = 0;
  int32_t Size = 0;
  int32_t Length = 0;
  int32_t Root = 0;
  int32_t Columns = 0;
  int32_t Predictor = 0;
  TIntArray W;
  TIntArray Index;
};

class TDocumentInfoPDF {
 public:
  // Highest object number the table accepts (also never above the file size).
  static constexpr int64_t MaxObjectNumber = 8388607;
  // Largest inflated cross-reference stream; a larger one contributes nothing.
  static constexpr int64_t MaxInflatedXRefSize = 64ll * 1024 * 1024;

  explicit TDocumentInfoPDF(const std::string& FileName = std::string(),
                            bool ReadOutMetaInfo = true);

  bool ReadFromFile(const std::string& FileName);
  void Clear();

  const std::string& FileName() const { return FFileName; }
  int32_t PageCount() const { return FPageCount; }
  const std::string& MetaTitle() const { return FMetaTitle; }
  const std::string& MetaAuthor() const { return FMetaAuthor; }
  const std::string& MetaSubject() const { return FMetaSubject; }
  const std::string& MetaKeywords() const { return FMetaKeywords; }
  const std::string& MetaCreated() const { return FMetaCreated; }
  const std::string& MetaModified() const { return FMetaModified; }
  TDateTime GetMetaCreatedAsDateTime() const;
  TDateTime GetMetaModifiedAsDateTime() const;
  TDateTime MetaCreatedAsDateTime() const { return GetMetaCreatedAsDateTime(); }
  TDateTime MetaModifiedAsDateTime() const { return GetMetaModifiedAsDateTime(); }
  const std::string& MetaApplication() const { return FMetaApplication; }
  const std::string& MetaCreatedWith() const { return FMetaCreatedWith; }
  const std::string& PDFVersion() const { return FPDFVersion; }
  bool ReadOutMetaInfo = true;
  int32_t Tag = 0;

  // What the cross-reference reader found (read-only views for callers and tests).
  const TXRefTable& XRefTable() const { return FXRefTable; }
  int32_t InfoObjectNumber() const { return FInfoObjectNumber; }
  int32_t RootObjectNumber() const { return FRootObjectNumber; }
  int32_t MetadataObjectNumber() const { return FMetadataObjectNumber; }
  int32_t PagesObjectNumber() const { return FPagesObjectNumber; }

  // A PDF string token (literal or hex) to UTF-8; other tokens unchanged.
  static void DecodePDFString(std::string_view S, std::string& Result);
  // "D:yyyymmddhhnnss..." to "yyyy-mm-dd hh:nn:ss"; empty for no date.
  static void PDFDateToText(std::string_view S, std::string& Result);
  // The keys of a trailer or stream dictionary.
  static void ParseTrailerDictionary(std::string_view Text, TXRefTrailer& Trailer);
  // The object's text as ReadObject gives it; empty for unknown numbers.
  std::string ObjectText(TReadStream& Stream, int32_t Number);

 private:
  bool CountPages(const std::string& FileName);
  bool ReadVersion(TReadStream& Stream);
  static void ParseCatalog(std::string_view Text, int32_t& Metadata, int32_t& Pages);
  bool ReadCatalog(TReadStream& Stream, int32_t Number);
  std::unique_ptr<TKeyValueArrayObj> ParseInfoDictionary(TReadStream& Stream, int32_t Number);
  bool ReadInfo(TReadStream& Stream, int32_t Number);
  bool ReadXMP(TReadStream& Stream, int32_t Number);
  void XMPValue(const class TDocDOM& DOM, const std::string& TagName, bool IsDate,
                std::string& Value) const;

  // Cross-references.
  bool ReadXRef(TReadStream& Stream, int64_t Offset);
  void ReadXRefSection(TReadStream& Stream, int64_t Offset, std::string& Text);
  bool ReadXRefTable(TReadStream& Stream, const std::string& Text);
  bool ReadXRefStream(TReadStream& Stream, const std::string& Text, int64_t Offset);
  bool InflateStream(TReadStream& Stream, int32_t Length, std::unique_ptr<TMemoryStream>& Data,
                     int64_t StreamPos, int64_t ObjOffset);
  bool AddXRefEntry(int64_t Number, int32_t Generation, const std::string& EntryType,
                    int64_t Offset, int64_t FileSize);
  void ReadObject(TReadStream& Stream, int32_t Number, std::string& Text);
  bool ApplyTrailer(const TXRefTrailer& Trailer);

  std::string FFileName;
  int32_t FPageCount = 0;
  std::string FMetaApplication;
  std::string FMetaAuthor;
  std::string FMetaCreated;
  std::string FMetaCreatedWith;
  std::string FMetaKeywords;
  std::string FMetaModified;
  std::string FMetaTitle;
  std::string FMetaSubject;
  std::string FPDFVersion;
  TXRefTable FXRefTable;
  int32_t FInfoObjectNumber = 0;
  int32_t FRootObjectNumber = 0;
  int32_t FMetadataObjectNumber = 0;
  int32_t FPagesObjectNumber = 0;
  // The /Prev of the section just read; ReadXRef follows it in a loop.
  int64_t FPendingPrev = 0;
};

// Reads up to Limit bytes from the stream's position in chunks of at most 1000
// bytes, stopping after the chunk in which Keyword appears or when fewer than 10
// bytes came. Only the new chunk and the keyword's length before it are searched.
// Returns the position of the first Keyword in Text, or npos.
size_t ReadChunksUntil(TReadStream& Stream, std::string_view Keyword, std::string& Text);
