// Page count, version and document information of a PDF file. No general PDF
// parser: the pages are counted by the page tree's root (by a byte search where
// the file has no readable tree), the newest cross-reference
// section is found through "startxref" near the end of the file, the table of
// object offsets is built from it and the older sections (/Prev), and the few
// objects needed (/Info, the catalog, its XMP stream) are read at their
// offsets or out of the object stream that holds them. Strings of an encrypted
// file are decrypted where its user password is empty, and left empty where
// they cannot be; no cipher bytes are ever given out as text. A file whose
// pages cannot be counted reads as such (ReadFromFile gives false), never as a
// file of 0 pages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZelArrayObjects.h"
#include "ZelBasic.h"
#include "ZelFileInfoCommon.h"

// Sixteen bytes, as a table may have one for every few bytes of the file.
struct TXRefEntry {
  int64_t Offset = 0;
  int32_t Generation = 0;
  // The first character of a table line's third column ('n', 'f'); 'n' for a
  // cross-reference stream's own object, 'x' for an entry taken from a
  // cross-reference stream, 'f' also for a free row of one. A free entry is
  // no object.
  char EntryType = 0;
  bool Used = false;
};
using TXRefTable = std::vector<TXRefEntry>;

// The keys of one trailer or cross-reference-stream dictionary; absent keys
// leave 0 or an empty array.
struct TXRefTrailer {
  int64_t Prev = 0;
  int64_t XRefStm = 0;  // a hybrid file's cross-reference stream beside its table
  int32_t Info = 0;
  int32_t Size = 0;
  int64_t Length = 0;
  int32_t Root = 0;
  int32_t Columns = 0;
  int32_t Predictor = 0;
  TIntArray W;
  TIntArray Index;
  // The encryption dictionary's object number (0 = none) and the first part of
  // the file identifier (its bytes).
  int32_t Encrypt = 0;
  std::string EncryptDict;  // the dictionary itself where it is written in place
  std::string ID;
};

// Where an object that lives inside an object stream is found: the stream's
// object number and the object's place among the stream's objects.
struct TXRefCompressed {
  int32_t StreamNumber = 0;
  int32_t Index = 0;
};

class TPDFSecurityHandler;

class TDocumentInfoPDF {
 public:
  // Highest object number the table accepts (also never above the file size).
  static constexpr int64_t MaxObjectNumber = 8388607;
  // "startxref" is looked for backwards from the end of the file in pieces,
  // the first of StartXRefSearchBytes, no further than StartXRefSearchLimit
  // bytes from the end: what follows "%%EOF" (line ends, NULs, the tail of a
  // signature) may fill them, and the "%%EOF" line may be missing. A file with
  // more after its structure is not searched through.
  static constexpr int64_t StartXRefSearchBytes = 1024;
  static constexpr int64_t StartXRefSearchLimit = 1ll << 20;
  // The byte search for page objects reads files up to this size; the pages
  // of a larger file without a readable page tree are not counted.
  static constexpr int64_t PageSearchLimit = 64ll << 20;
  // An object is read at its offset up to this many bytes, a stream's data
  // included (its /Length, or up to "endstream"); a larger one is no object.
  static constexpr int64_t MaxObjectBytes = 16ll << 20;
  // Largest inflated stream; a larger one is read as far as this.
  static constexpr int64_t MaxInflatedXRefSize = 64ll * 1024 * 1024;
  // The work of the cross-reference walk and of the object streams, whatever
  // the file says: bytes of section text, table lines and stream rows, bytes
  // inflated (all streams together), the object numbers of the table and the
  // objects placed in object streams, each a fixed part plus a share of the
  // file size. So neither the time nor the memory of a read grows faster than
  // the file: a stream that inflates beyond the bound is read as far as it
  // goes, and objects beyond the table's bound are not found.
  static constexpr int64_t XRefBytesBase = 1ll << 20, XRefBytesPerFileByte = 4;
  static constexpr int64_t XRefEntriesBase = 1ll << 16, XRefEntriesPerFileByte = 1;
  static constexpr int64_t InflateBase = 1ll << 20, InflatePerFileByte = 4;
  static constexpr int64_t TableNumbersBase = 1ll << 16, FileBytesPerTableNumber = 4;
  static constexpr int64_t CompressedBase = 1ll << 14, FileBytesPerCompressed = 16;
  // The bytes read to find where a section begins (at the offset named, else
  // within a kilobyte or two of it) have a budget of their own, so that the
  // search does not use up what the sections' text may cost: a few kilobytes
  // for each section of a long chain of updates, each a few bytes off.
  static constexpr int64_t SectionSearchBase = 16ll << 20, SectionSearchPerFileByte = 8;
  // Object streams are read, decrypted (in an encrypted file) and inflated
  // piece by piece, each as far as the object taken out of it, and nothing of
  // them is held but that object: the bytes inflated for them all are bounded
  // by a larger part of the file (a real file's object stream may inflate to
  // twenty times the whole file), and an object out of one by a smaller.
  static constexpr int64_t ObjStmInflateBase = 64ll << 20, ObjStmInflatePerFileByte = 64;
  static constexpr int64_t ObjStmObjectBase = 1ll << 20, ObjStmObjectPerFileByte = 4;

  explicit TDocumentInfoPDF(const std::string& FileName = std::string(),
                            bool ReadOutMetaInfo = true);
  ~TDocumentInfoPDF();
  TDocumentInfoPDF(const TDocumentInfoPDF&) = delete;
  TDocumentInfoPDF& operator=(const TDocumentInfoPDF&) = delete;

  // False for a missing file, and for one whose pages cannot be counted
  // (no page tree with a count, no page object in the byte search): what was
  // read of it is kept, PageCount stays 0. A file that cannot be opened or
  // read to its end, or whose bytes break the reading of its structure,
  // gives the same; no file makes it raise. Only the thread's read stop
  // (TReadStopScope) ends it with EReadStopped.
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
  // Objects the cross-reference streams place inside object streams.
  const std::unordered_map<int32_t, TXRefCompressed>& CompressedObjects() const { return FCompressed; }
  // Bytes inflated by the last read, all streams together.
  int64_t InflatedBytes() const { return FInflated; }
  // True when the file is encrypted; StringsDecrypted tells whether its strings
  // could be decrypted (empty user password, a known method).
  bool Encrypted() const { return FEncrypted; }
  bool StringsDecrypted() const;

  // A PDF string token (literal or hex) to UTF-8; other tokens unchanged.
  static void DecodePDFString(std::string_view S, std::string& Result);
  // The bytes a string token stands for (escapes of a literal string decoded,
  // hex digits read); false for a token that is no string.
  static bool PDFStringBytes(std::string_view S, std::string& Bytes);
  // Text string bytes to UTF-8: UTF-16 with its byte-order mark (the mark
  // dropped), UTF-8 with its mark (dropped), else PDFDocEncoding (its three
  // undefined bytes give U+FFFD).
  static std::string PDFTextToUTF8(std::string_view Bytes);
  // "D:yyyymmddhhnnss..." to "yyyy-mm-dd hh:nn:ss"; empty for no date.
  static void PDFDateToText(std::string_view S, std::string& Result);
  // The keys of a trailer or stream dictionary.
  static void ParseTrailerDictionary(std::string_view Text, TXRefTrailer& Trailer);
  // The object's text as ReadObject gives it; empty for unknown numbers and
  // for an object that cannot be read (raises only EReadStopped).
  std::string ObjectText(TReadStream& Stream, int32_t Number);

 private:
  // The page count by a byte search over the whole file; false where it
  // finds none or the file is larger than PageSearchLimit.
  bool CountPages(const std::string& FileName);
  // Cross-references, encryption, catalog, the information wanted and the page
  // tree's count; true when the count came from the page tree.
  bool ReadStructure(const std::string& FileName);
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
  // Where the section that an offset of the file names begins: at the offset
  // counted from the header (or from the file's first byte), else the
  // nearest one a few bytes off; -1 where none is found.
  int64_t SectionStart(TReadStream& Stream, int64_t Offset);
  // Count bytes of the file at From (fewer at its end), out of the bytes read
  // last where they hold them, else read now with up to Ahead bytes more
  // (and held in their place). Valid until the next call.
  std::string_view NearBytes(TReadStream& Stream, int64_t From, int64_t Count, int64_t Ahead = 0);
  // Where the object an entry's offset names begins (the same two ways of
  // counting, else its header a few bytes off); -1 where none is found.
  int64_t ObjectStart(TReadStream& Stream, int64_t Offset, int32_t Number);
  void ReadXRefSection(TReadStream& Stream, int64_t Offset, std::string& Text);
  bool ReadXRefTable(TReadStream& Stream, const std::string& Text);
  bool ReadXRefStream(TReadStream& Stream, const std::string& Text, int64_t Offset);
  // The stream's data inflated into Data (copied as they stand where Stored);
  // Truncated tells whether the budget ended it early (Data then holds what
  // came before).
  bool InflateStream(TReadStream& Stream, int64_t Length, std::string& Data, bool& Truncated,
                     int64_t StreamPos, int64_t ObjOffset, bool Stored = false);
  bool AddXRefEntry(int64_t Number, int32_t Generation, char EntryType, int64_t Offset, int64_t FileSize);
  // Where a stream object's data lie in the file.
  struct TStreamPlace {
    int64_t Start = -1;
    int64_t Length = -1;
  };
  // StreamLength, where given, receives the length of a stream's data where
  // the object is a stream whose /Length was read (-1 otherwise).
  void ReadObject(TReadStream& Stream, int32_t Number, std::string& Text, int64_t* StreamLength = nullptr);
  // An object at its offset in the file (never out of an object stream),
  // within MaxObjectBytes; a stream only where AllowStream. Where Place is
  // given and the object is a stream whose /Length lies within the file, the
  // text ends with the "stream" keyword and Place tells where the data lie.
  void ReadDirectObject(TReadStream& Stream, int32_t Number, std::string& Text, int64_t* StreamLength = nullptr,
                        bool AllowStream = true, TStreamPlace* Place = nullptr);
  bool ApplyTrailer(const TXRefTrailer& Trailer);
  bool AddCompressedEntry(int64_t Number, int64_t StreamNumber, int64_t Index);
  const TXRefCompressed* FindCompressed(int32_t Number) const;
  // Where the object lies in an object stream; null where it does not (or a
  // newer section gave it an offset).
  const TXRefCompressed* PackedPlace(int32_t Number) const;
  // The objects of these numbers that lie in the object stream StreamNumber,
  // taken out of it in one reading of the stream, no further than the last of
  // them, into FObjStmTexts (empty for one that cannot be had). An object
  // taken out before is not looked for again.
  void ReadCompressedObjects(TReadStream& Stream, int32_t StreamNumber, const std::vector<int32_t>& Numbers);
  // The data of a stream object's text ("<<...>> stream ... endstream"),
  // decrypted with the object's key where the file is encrypted and inflated
  // where it is Flate-compressed (as far as the budget allows); false when it
  // cannot be had. StreamLength, where not -1, is the data's length.
  bool StreamData(std::string_view ObjectText, int32_t Number, int32_t Generation, bool Decrypt,
                  std::string& Data, int64_t StreamLength = -1);
  // Inflates a zlib stream into Out, which it fills directly. At most Limit
  // bytes and what is left of the file's budget: where the stream goes on
  // beyond, Out keeps that many bytes and Truncated is set. False (Out empty)
  // for damaged data.
  bool InflateBytes(std::string_view Packed, int64_t Limit, std::string& Out, bool& Truncated);
  // The same for a stream whose bytes Next gives piece by piece (an empty
  // piece when there are no more); Next is not called once the stream ended.
  bool InflatePieces(const std::function<std::string_view()>& Next, int64_t Limit, std::string& Out,
                     bool& Truncated);
  // Inflates a zlib stream whose bytes Next gives piece by piece, handing
  // what comes out to Sink in pieces; ends where Sink returns false or the
  // object streams' budget runs out (stopped), at the stream's end (ended),
  // or at damaged data (damaged).
  enum TInflateEnd { ieStopped, ieEnded, ieDamaged };
  TInflateEnd InflateInto(const std::function<std::string_view()>& Next, const std::function<bool(std::string_view)>& Sink);
  void ReadEncryption(TReadStream& Stream);
  // A string value of an object at the given number: decrypted where needed.
  std::string StringValue(std::string_view Token, int32_t Number, int32_t Generation, bool Direct) const;
  bool CountPagesFromTree(TReadStream& Stream);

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
  // Where "%PDF-" stands, from which the file's offsets count.
  int64_t FHeaderOffset = 0;
  std::unordered_map<int32_t, TXRefCompressed> FCompressed;
  int32_t FEncryptObjectNumber = 0;
  std::string FEncryptDict;
  bool FEncrypted = false;
  std::string FFileID;
  std::unique_ptr<TPDFSecurityHandler> FSecurity;
  // Whether the object ReadObject gave last came out of an object stream.
  bool FLastObjectCompressed = false;
  // The objects taken out of object streams (empty where one could not be).
  std::unordered_map<int32_t, std::string> FObjStmTexts;
  int64_t FObjStmInflateLeft = 0;
  // What is left of the walk's budgets.
  int64_t FXRefBytesLeft = 0;
  int64_t FXRefEntriesLeft = 0;
  int64_t FInflateLeft = 0;
  int64_t FTableNumbers = 0;  // the table's length may not exceed this
  int64_t FInflated = 0;
  int64_t FCompressedLeft = 0;
  int64_t FSectionSearchLeft = 0;
  // The bytes of the file from FNearStart on that NearBytes holds: the first
  // FNearHeld of FNearBytes.
  int64_t FNearStart = 0;
  int64_t FNearHeld = 0;
  std::string FNearBytes;
  // Whether the last section looked for stood elsewhere than its offset
  // counted from the header names (a few bytes off, or counted from the
  // file's first byte).
  bool FSectionElsewhere = false;
};

// The standard security handler of an encrypted PDF, for the empty user
// password: it tells whether that password opens the file and decrypts the
// strings and streams of objects with RC4 or AES (OpenSSL's libcrypto).
class TPDFSecurityHandler {
 public:
  // The encryption dictionary's text and the first part of the file
  // identifier. Usable() is false where the method is unknown, the user
  // password is not empty, or the cipher is not available.
  TPDFSecurityHandler(std::string_view EncryptDict, const std::string& FileID);
  bool Usable() const { return FUsable; }
  bool EncryptMetadata() const { return FEncryptMetadata; }
  // False where nothing can be decrypted; Out holds the plain bytes.
  bool DecryptString(int32_t Number, int32_t Generation, std::string_view In, std::string& Out) const;
  bool DecryptStream(int32_t Number, int32_t Generation, std::string_view In, std::string& Out) const;

  // Decrypts a stream's data piece by piece as they are read, so that nothing
  // of a large stream is held: Update gives the plain bytes of the pieces so
  // far (AES holds back the first block, the initialisation vector, and the
  // last, whose padding Finish drops), Finish those held back. False where
  // nothing can be decrypted.
  class TStreamDecrypter {
   public:
    ~TStreamDecrypter();
    TStreamDecrypter(const TStreamDecrypter&) = delete;
    TStreamDecrypter& operator=(const TStreamDecrypter&) = delete;
    bool Update(std::string_view In, std::string& Out);
    bool Finish(std::string& Out);

   private:
    friend class TPDFSecurityHandler;
    TStreamDecrypter() = default;
    bool FAES = false, FIdentity = false, FStarted = false, FFailed = false;
    std::string FKey, FPending;
    struct evp_cipher_ctx_st* FContext = nullptr;
  };
  // Null where the stream cipher cannot be had.
  std::unique_ptr<TStreamDecrypter> StreamDecrypter(int32_t Number, int32_t Generation) const;

 private:
  enum TMethod { cmNone, cmIdentity, cmRC4, cmAES128, cmAES256 };
  // The key of one object: the file key itself for AES-256, else derived from
  // it and the object's number and generation.
  std::string ObjectKey(TMethod Method, int32_t Number, int32_t Generation) const;
  bool Decrypt(TMethod Method, int32_t Number, int32_t Generation, std::string_view In, bool Padded,
               std::string& Out) const;
  bool FUsable = false;
  bool FEncryptMetadata = true;
  TMethod FStringMethod = cmNone;
  TMethod FStreamMethod = cmNone;
  std::string FKey;
};

// The value of one key at the top level of a dictionary's text ("<< ... >>" or
// its inside), as its raw token: a nested dictionary or array whole, "n g R"
// for a reference; false when the key is absent. Strings, nested dictionaries
// and comments are stepped over, so a key's name inside them is never taken.
bool PDFDictValue(std::string_view Dict, std::string_view Key, std::string& Value);
// The end of the object (a string, dictionary, array, name, reference or other
// token) that starts at Pos after white space and comments.
size_t PDFSkipObject(std::string_view Text, size_t Pos);
// The first position from Pos on that is neither white space nor in a comment.
size_t PDFSkipWhite(std::string_view Text, size_t Pos);
// The same value as an integer; IsRef tells whether it was a reference (the
// integer is then the object number). False when absent or no integer.
bool PDFDictInteger(std::string_view Dict, std::string_view Key, int64_t& Value, bool* IsRef = nullptr);
