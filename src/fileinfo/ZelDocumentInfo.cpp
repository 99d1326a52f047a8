#include "ZelDocumentInfo.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "CodePages.h"
#include "ZelBasic.h"
#include "ZelDocDOM.h"
#include "ZelDocumentInfoHTML.h"
#include "ZelDocumentInfoPDF.h"
#include "ZelDocumentInfoRTFSteps.h"
#include "ZelFileInfoCommon.h"
#include "ZelTextFiles.h"
#include "ZelZIPObjects.h"

namespace {

int64_t FileSizeOf(const std::string& FileName) {
  TFileReadStream stream(FileName);
  return stream.Size();
}

// How much of one part of a package of the given size is read: metadata parts
// are small, and a part that unpacks to far more than its package is read only
// as far as this bound.
uint64_t PartLimit(int64_t PackageSize) {
  return std::min<uint64_t>(TDocumentInfo::MaxPartSize,
                            TDocumentInfo::PartBytesBase + TDocumentInfo::PartBytesPerFileByte * uint64_t(PackageSize));
}

// One package part, up to Limit bytes.
std::string ExtractPart(TZipFileExtractor& zip, const std::string& entry, uint64_t Limit) {
  std::string content;
  zip.ExtractFilePieces(entry, UINT64_MAX, [&](std::string_view piece) {
    content.append(piece.substr(0, size_t(std::min<uint64_t>(piece.size(), Limit - content.size()))));
    return content.size() < Limit;
  });
  return content;
}

std::string ExtractPart(const std::string& archive, const std::string& entry) {
  TZipFileExtractor zip(archive);
  return ExtractPart(zip, entry, PartLimit(FileSizeOf(archive)));
}

// A tree for the metadata of a file of the given size.
void BoundTree(TDocDOM& dom, int64_t FileSize) { dom.MaxNodes = MetadataNodeBudget(FileSize); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first bytes of a file, up to Count.
std::string FileHead(const std::string& FileName, int64_t Count) {
  TFileReadStream stream(FileName);
  return ReadBytesBounded(stream, Count);
}

// Signatures: a reader that does not find its kind's signature in the file
// reports failure, so that the facade goes on to the file's own signature.
// A PDF's header may follow a little junk, as readers of PDF allow.
bool HasPDFSignature(const std::string& FileName) {
  return FileHead(FileName, 1024).find("%PDF-") != std::string::npos;
}


// Word's binary formats: the compound file of Word 97 and later, and the
// file headers of Word for DOS and Word for Windows 1 and 2.
bool HasDOCSignature(const std::string& FileName) {
  const std::string head = FileHead(FileName, 8);
  static const std::string_view kSignatures[] = {
      std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), std::string_view("\x31\xBE\x00\x00", 4),
      std::string_view("\x9B\xA5\x21\x00", 4), std::string_view("\xDB\xA5\x2D\x00", 4)};
  for (const std::string_view sig : kSignatures)
    if (std::string_view(head).substr(0, sig.size()) == sig) return true;
  return false;
}

// ---------------------------------------------------------------------------
// RTF
// ---------------------------------------------------------------------------

// The fields, the state stacks and their steps (ZelDocumentInfoRTFSteps.h).
using namespace rtfsteps;

struct TRTFInfo {
  std::string Text[rfCount];
  int32_t Pages = 0, Words = 0, Chars = 0, CharsWithSpaces = 0, EditingTime = 0, Revision = 0;
};

// The bytes of a file from its start, read in blocks, up to a limit. Capture,
// while set, receives every byte taken with Get.
class TRTFBytes {
 public:
  TRTFBytes(const std::string& FileName, int64_t Limit) : FStream(FileName), FLeft(Limit) {}

  // The byte Ahead bytes after the next one, -1 beyond the end.
  int Peek(size_t Ahead = 0) {
    if (FPos + Ahead >= FBuf.size() && !Fill(Ahead + 1)) return -1;
    return static_cast<uint8_t>(FBuf[FPos + Ahead]);
  }
  int Get() {
    if (FPos >= FBuf.size() && !Fill(1)) return -1;
    const char c = FBuf[FPos++];
    if (Capture != nullptr) Capture->push_back(c);
    return static_cast<uint8_t>(c);
  }
  // Passes over Count bytes (binary data) without reading or capturing them.
  void Skip(int64_t Count) {
    const size_t held = size_t(std::min<int64_t>(Count, int64_t(FBuf.size() - FPos)));
    FPos += held;
    Count = std::min(Count - int64_t(held), FLeft);
    if (Count <= 0) return;
    FStream.Seek(Count, TSeekOrigin::soCurrent);
    FLeft -= Count;
  }

  std::string* Capture = nullptr;

 private:
  // Makes at least Need bytes from FPos on available; false at the end.
  bool Fill(size_t Need) {
    FBuf.erase(0, FPos);
    FPos = 0;
    while (FBuf.size() < Need && FLeft > 0) {
      const size_t have = FBuf.size();
      const int64_t want = std::min<int64_t>(FLeft, kBlock);
      FBuf.resize(have + size_t(want));
      const int64_t got = FStream.Read(FBuf.data() + have, want);
      FBuf.resize(have + size_t(std::max<int64_t>(got, 0)));
      if (got <= 0) FLeft = 0;
      else FLeft -= got;
    }
    return FBuf.size() >= Need;
  }

  static constexpr int64_t kBlock = 65536;
  TFileReadStream FStream;
  std::string FBuf;
  size_t FPos = 0;
  int64_t FLeft;
};

// Bytes in the document's code page (\ansicpgN, or the character set) as
// UTF-8: UTF-8 itself for 65001, our own tables for their pages, iconv for the
// others; a page that neither knows is read as Windows-1252.
class TRTFDecoder {
 public:
  void SetCodePage(uint32_t CodePage) {
    if (CodePage == FCodePage) return;
    FCodePage = CodePage;
    FIconv.reset();
    FTable = FindSingleByteCodePage(CodePage == 28591 ? 88591 : CodePage == 28592 ? 88592 : CodePage);
  }
  void Append(std::string_view Bytes, std::string& Out) {
    if (FTable == nullptr && FIconv == nullptr) {
      FIconv = std::make_unique<TIconvToUTF8>(IconvName(FCodePage).c_str());
      if (!FIconv->Valid()) FTable = FindSingleByteCodePage(1252);
    }
    if (FTable != nullptr) {
      for (const char b : Bytes) UTF8AppendChar(Out, FTable->ByteToCodePoint(static_cast<uint8_t>(b)));
      return;
    }
    FIconv->Append(Bytes, Out);
  }

 private:
  static std::string IconvName(uint32_t CodePage) {
    if (CodePage == 65001) return "UTF-8";
    if (CodePage == 10000) return "MACINTOSH";
    if (CodePage == 20866) return "KOI8-R";
    if (CodePage == 21866) return "KOI8-U";
    if (CodePage >= 28593 && CodePage <= 28606) return "ISO-8859-" + std::to_string(CodePage - 28590);
    return "CP" + std::to_string(CodePage);
  }

  uint32_t FCodePage = 1252;
  const TSingleByteCodePage* FTable = FindSingleByteCodePage(1252);
  std::unique_ptr<TIconvToUTF8> FIconv;
};

bool IsASCIILetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads the fields of an RTF document in one pass over its bytes, as readers of
// RTF do: the title, subject, keywords, comments and author groups (wherever
// they stand, \info or not, the last one given counting) take their text,
// control words and escapes decoded in the document's code page; the date
// groups keep their control words as written; the counts take the numbers of
// their control words. Ignorable destinations the reader does not know, and
// fields, pictures and footnotes inside a text, are passed over; \bin data is
// skipped by its count. A group's state (where its text goes, \uc and the
// fallback characters still to skip after \u) ends with the group: a state is
// saved only when a group changes it, and the saved states, as the fields still
// open, are kept as the small steps between them (TStepStack), so that a file of
// groups that open and never close costs a few bytes for each group that changed
// something, and nothing for a run of groups that each changed it alike (each
// skipping one more fallback character, say). Groups still open at the end of
// the file close there, keeping what their fields read.
class TRTFInfoReader {
 public:
  explicit TRTFInfoReader(TRTFBytes& Bytes) : FBytes(Bytes) {}

  void Read() {
    for (int c = FBytes.Get(); c >= 0; c = FBytes.Get()) {
      if (FDepth == 0 && c != '{') continue;  // outside the document's groups
      if (c == '{') {
        Flush();
        ++FDepth;
        FGroupStart = true;
        FIgnorable = false;
      } else if (c == '}') {
        Flush();
        CloseGroup(true);
        FGroupStart = FIgnorable = false;
      } else if (c == '\\') {
        Control();
      } else if (c != '\r' && c != '\n') {
        FGroupStart = FIgnorable = false;
        if (InText()) TextByte(static_cast<uint8_t>(c));
      }
    }
    Flush();
    // The groups left open close at the end of the file, innermost first.
    while (!FOpen.Empty() || !FSaved.Empty()) {
      FDepth = std::max(FOpen.Empty() ? 0 : FOpen.Top().Depth, FSaved.Empty() ? 0 : FSaved.Top().Depth);
      CloseGroup(false);
    }
  }

  TRTFInfo Info;

 private:
  static constexpr uint8_t kSkip = rtfsteps::kSkip;
  using TState = rtfsteps::TState;
  using TSaved = rtfsteps::TSaved;
  using TSavedStep = rtfsteps::TSavedStep;
  using TOpenField = rtfsteps::TOpenField;
  using TFieldStep = rtfsteps::TFieldStep;

  bool InText() const { return FState.Dest < rfCreated; }
  bool InDate() const { return FState.Dest >= rfCreated && FState.Dest < rfCount; }

  // The group's state becomes State; its state from before its first change is kept.
  void Change(const TState& State) {
    if (State == FState) return;
    if (FSaved.Empty() || FSaved.Top().Depth != FDepth) FSaved.Push({FDepth, FState});
    FState = State;
  }
  void SetDest(uint8_t Dest) {
    TState state = FState;
    state.Dest = Dest;
    Change(state);
    FBytes.Capture = InDate() ? &FText : nullptr;
  }

  void CloseGroup(bool AtBrace) {
    if (FDepth == 0) return;
    while (!FOpen.Empty() && FOpen.Top().Depth == FDepth) {
      const TOpenField f = FOpen.Top();
      FOpen.Pop();
      std::string value = FText.substr(f.Start);
      FText.resize(f.Start);
      if (FState.Dest == kSkip) continue;  // the field became ignorable: it keeps what it had
      if (f.Field >= rfCreated) {
        if (AtBrace && !value.empty() && value.back() == '}') value.pop_back();
        static const TByteSet kEdge{' ', '\\', '}'};
        Info.Text[f.Field] = TrimStr(TrimCharSet(value, kEdge));
      } else {
        Info.Text[f.Field] = TrimStr(value);
      }
    }
    if (!FSaved.Empty() && FSaved.Top().Depth == FDepth) {
      FState = FSaved.Top().State;
      FSaved.Pop();
    }
    --FDepth;
    FBytes.Capture = InDate() ? &FText : nullptr;
  }

  // Converts the code page's bytes taken so far.
  void Flush() {
    if (FPending.empty()) return;
    FDecoder.Append(FPending, FText);
    FPending.clear();
  }

  // A character of a field's text; the halves of a surrogate pair are joined,
  // a lone half is left out.
  void Emit(uint32_t Cp) {
    if (!InText()) return;
    Flush();
    if (Cp >= 0xD800 && Cp <= 0xDBFF) {
      FHighSurrogate = Cp;
      return;
    }
    if (Cp >= 0xDC00 && Cp <= 0xDFFF) {
      if (FHighSurrogate != 0) UTF8AppendChar(FText, 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (Cp - 0xDC00));
      FHighSurrogate = 0;
      return;
    }
    FHighSurrogate = 0;
    UTF8AppendChar(FText, Cp);
  }

  // A byte of text (written, or as a hex escape): a fallback character of \u
  // to skip, or a byte of the code page.
  void TextByte(uint8_t B) {
    if (B < 0x20 && B != '\t') return;
    if (FState.Skip > 0) {
      TState state = FState;
      --state.Skip;
      Change(state);
      return;
    }
    FHighSurrogate = 0;
    FPending.push_back(static_cast<char>(B));
  }

  void StartField(TRTFField Field) {
    if (!FOpen.Empty() && FOpen.Top().Depth == FDepth && FOpen.Top().Field == Field) return;
    Flush();
    FOpen.Push({FDepth, FText.size(), Field});
    SetDest(Field);
  }

  // After a backslash.
  void Control() {
    const int c = FBytes.Peek();
    if (c < 0) return;
    if (IsASCIILetter(c)) {
      ControlWord();
      return;
    }
    FBytes.Get();
    if (c == '\'') {
      HexEscape();
      return;
    }
    if (c == '*') {
      FIgnorable = true;
      return;
    }
    FGroupStart = FIgnorable = false;
    if (FState.Dest == kSkip) return;
    switch (c) {
      case '\\': case '{': case '}': Emit(uint32_t(c)); break;
      case '~': Emit(0xA0); break;
      case '_': Emit(0x2011); break;
      case '-': Emit(0xAD); break;
      case '\t': Emit('\t'); break;
      default: Flush(); break;  // \| \: and a line break (a paragraph) stand for nothing here
    }
  }

  // \'hh: two characters (line breaks between them do not count); a brace or
  // backslash ends the escape early, and an escape that is no pair of hex
  // digits stands for nothing.
  void HexEscape() {
    FGroupStart = FIgnorable = false;
    int digits[2];
    int n = 0;
    while (n < 2) {
      const int c = FBytes.Peek();
      if (c == '\r' || c == '\n') {
        FBytes.Get();
        continue;
      }
      if (c < 0 || c == '{' || c == '}' || c == '\\') break;
      FBytes.Get();
      digits[n++] = HexDigitValue(c);
    }
    if (n == 2 && digits[0] >= 0 && digits[1] >= 0 && InText()) TextByte(static_cast<uint8_t>(digits[0] * 16 + digits[1]));
  }

  static int HexDigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void ControlWord() {
    char word[kMaxWord];
    size_t length = 0;
    bool tooLong = false;
    while (IsASCIILetter(FBytes.Peek())) {
      const char c = static_cast<char>(FBytes.Get());
      if (length < kMaxWord) word[length++] = c;
      else tooLong = true;
    }
    bool hasNumber = false, negative = false;
    int64_t number = 0;
    if (FBytes.Peek() == '-' && IsDigit(static_cast<char>(FBytes.Peek(1)))) {
      FBytes.Get();
      negative = true;
    }
    while (IsDigit(static_cast<char>(FBytes.Peek()))) {
      hasNumber = true;
      const int d = FBytes.Get() - '0';
      if (number < kNumberCap) number = number * 10 + d;
    }
    if (negative) number = -number;
    if (FBytes.Peek() == ' ') FBytes.Get();
    const bool ignorable = FIgnorable, groupStart = FGroupStart;
    FIgnorable = FGroupStart = false;
    Flush();
    const std::string_view w = tooLong ? std::string_view() : std::string_view(word, length);
    if (w == "bin") {
      if (hasNumber && number > 0) FBytes.Skip(number);
      return;
    }
    if (FState.Dest == kSkip) return;
    if (!Known(w, hasNumber, number, groupStart) && ignorable) SetDest(kSkip);
  }

  // Acts on a control word; false for a word this reader does not know.
  bool Known(std::string_view w, bool hasNumber, int64_t number, bool groupStart) {
    static const std::pair<std::string_view, TRTFField> kFields[] = {
        {"title", rfTitle},       {"subject", rfSubject},   {"keywords", rfKeywords}, {"doccomm", rfComment},
        {"author", rfAuthor},     {"creatim", rfCreated},   {"revtim", rfModified},   {"printim", rfPrinted}};
    for (const auto& [name, field] : kFields)
      if (w == name) {
        StartField(field);
        return true;
      }
    // The information group, and the two forms of a text (the 8-bit one, then
    // the Unicode one in \*\ud) that \upr holds, are read as they come.
    if (w == "info" || w == "upr" || w == "ud") return true;
    if (w == "ansicpg") {
      if (hasNumber && number > 0 && number < 1000000) {
        FDecoder.SetCodePage(uint32_t(number));
        FPageFromAnsicpg = true;
      }
      return true;
    }
    if (w == "ansi" || w == "mac" || w == "pc" || w == "pca") {
      if (!FPageFromAnsicpg) FDecoder.SetCodePage(w == "ansi" ? 1252 : w == "mac" ? 10000 : w == "pc" ? 437 : 850);
      return true;
    }
    if (w == "uc") {
      // As LibreOffice takes the count: 1 without a number, 0 for a number beyond
      // 32 bits; one beyond 16 bits changes nothing, and a negative one counts on
      // from 2^32, beyond any file's characters.
      TState state = FState;
      if (!hasNumber) state.Uc = 1;
      else if (number > INT32_MAX || number < -int64_t(INT32_MAX)) state.Uc = 0;
      else if (number >= -32768 && number <= 32767) state.Uc = uint32_t(int32_t(number));
      Change(state);
      return true;
    }
    if (w == "u") {
      // A 16-bit value, written signed or not; what lies beyond is no character.
      if (hasNumber && number >= -32768 && number <= 65535 && InText()) {
        Emit(uint32_t(number < 0 ? number + 65536 : number));
        TState state = FState;
        state.Skip = state.Uc;
        Change(state);
      }
      return true;
    }
    static const std::pair<std::string_view, int32_t TRTFInfo::*> kCounts[] = {
        {"nofpages", &TRTFInfo::Pages},  {"nofwords", &TRTFInfo::Words},         {"nofchars", &TRTFInfo::Chars},
        {"nofcharsws", &TRTFInfo::CharsWithSpaces}, {"edmins", &TRTFInfo::EditingTime}, {"version", &TRTFInfo::Revision}};
    for (const auto& [name, member] : kCounts)
      if (w == name) {
        // A count that does not fit 32 bits, or a negative one, sets nothing.
        if (hasNumber && number >= 0 && number <= INT32_MAX)
          Info.*member = member == &TRTFInfo::EditingTime ? ClampToInt32(number * 60) : int32_t(number);
        return true;
      }
    if (!InText()) return false;
    static const std::pair<std::string_view, uint32_t> kCharacters[] = {
        {"tab", '\t'},         {"emdash", 0x2014},    {"endash", 0x2013},    {"lquote", 0x2018},
        {"rquote", 0x2019},    {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"bullet", 0x2022}};
    for (const auto& [name, cp] : kCharacters)
      if (w == name) {
        Emit(cp);
        return true;
      }
    // Destinations whose text is no part of a field's text.
    static const std::string_view kElsewhere[] = {
        "field",   "pict",    "object",  "footnote", "header",     "headerl",  "headerr", "headerf",
        "footer",  "footerl", "footerr", "footerf",  "fonttbl",    "colortbl", "stylesheet", "shp",
        "nonshppict", "xe",   "tc",      "annotation", "atnid",    "atnauthor"};
    if (groupStart && std::find(std::begin(kElsewhere), std::end(kElsewhere), w) != std::end(kElsewhere)) {
      SetDest(kSkip);
      return true;
    }
    return false;
  }

  static constexpr size_t kMaxWord = 32;
  static constexpr int64_t kNumberCap = int64_t(1) << 40;

  TRTFBytes& FBytes;
  TRTFDecoder FDecoder;
  TState FState;
  uint64_t FDepth = 0;
  rtfsteps::TStepStack<TSaved, TSavedStep> FSaved;
  rtfsteps::TStepStack<TOpenField, TFieldStep> FOpen;
  std::string FText;     // the text of the open fields, the innermost last
  std::string FPending;  // bytes of the code page not yet converted
  uint32_t FHighSurrogate = 0;
  bool FPageFromAnsicpg = false;
  bool FGroupStart = false;  // nothing but \* since the group's brace
  bool FIgnorable = false;   // \* before the next control word
};

// An RTF file begins with "{\\rtf", after blanks and line breaks and a UTF-8
// byte-order mark, which are taken.
bool HasRTFSignature(TRTFBytes& Bytes) {
  if (Bytes.Peek(0) == 0xEF && Bytes.Peek(1) == 0xBB && Bytes.Peek(2) == 0xBF)
    for (int k = 0; k < 3; ++k) Bytes.Get();
  for (int c = Bytes.Peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = Bytes.Peek()) Bytes.Get();
  for (size_t k = 0; k < 5; ++k)
    if (Bytes.Peek(k) != "{\\rtf"[k]) return false;
  return true;
}

}  // namespace

TDocumentInfoFormat SniffDocumentFormat(const std::string& FileName) {
  TFileReadStream stream(FileName);
  if (stream.Size() < 10) return difUnknow;
  const std::string head = ReadBytesBounded(stream, 5);
  if (head.compare(0, 4, "%PDF") == 0) return difPDF;
  if (head == "{\\rtf") return difRTF;
  return difUnknow;
}

TDocumentInfo::TDocumentInfo(const std::string& FileName) {
  Tag = 0;
  Clear();
  if (!FileName.empty()) ReadFromFile(FileName);
}

void TDocumentInfo::Clear() {
  FFormat = difUnknow;
  FFileName.clear();
  FMetaApplication.clear();
  FMetaAuthor.clear();
  FMetaCreated.clear();
  FMetaCreatedWith.clear();
  FMetaKeywords.clear();
  FMetaModified.clear();
  FMetaPrinted.clear();
  FMetaTitle.clear();
  FMetaSubject.clear();
  FMetaDescription.clear();
  FLanguage.clear();
  FPDFVersion.clear();
  FError.clear();
  FPageCount = FParagraphCount = FWordCount = 0;
  FCharCountWithSpaces = FCharCountWithoutSpaces = FEditingTime = FRevision = 0;
}

TDocumentInfoFormat DocumentFormatOfName(const std::string& FileName) {
  const std::string ext = UpperCaseASCII(ExtractExtNoDot(FileName));
  if (ext == "RTF") return difRTF;
  if (ext == "PDF") return difPDF;
  if (ext == "ODT") return difODT;
  if (ext == "HTML" || ext == "HTM") return difHTML;
  if (ext == "EPUB") return difEPUB;
  if (ext == "DOCX") return difDOCX;
  if (ext == "DOC") return difDOC;
  return difUnknow;
}

bool TDocumentInfo::ReadAs(TDocumentInfoFormat Format, const std::string& FileName) {
  bool result = false;
  switch (Format) {
    case difPDF: result = ReadPDF(FileName); break;
    case difRTF: result = ReadRTF(FileName); break;
    case difDOCX: result = ReadDOCX(FileName); break;
    case difODT: result = ReadODT(FileName); break;
    case difDOC: result = ReadDOC(FileName); break;
    case difHTML: result = ReadHTML(FileName); break;
    case difEPUB: result = ReadEPUB(FileName); break;
    case difUnknow: break;
  }
  // A successful read records the format it was read as.
  if (result) FFormat = Format;
  return result;
}

bool TDocumentInfo::ReadFromFile(const std::string& FileName) {
  bool result = false;
  Clear();
  if (!IsRegularFileName(FileName)) return false;
  FFileName = FileName;
  try {
    const TDocumentInfoFormat byExt = DocumentFormatOfName(FileName);
    result = ReadAs(byExt, FileName);
    // The first bytes decide where the extension's reader failed; a reader
    // that failed is not asked again (what it read stays).
    if (!result) {
      const TDocumentInfoFormat sniffed = SniffDocumentFormat(FileName);
      if (sniffed != byExt) result = ReadAs(sniffed, FileName);
    }
  } catch (const std::exception& e) {
    FError = ReaderErrorText(e);
    result = false;
  }
  return result;
}

bool TDocumentInfo::ReadPDF(const std::string& FileName) {
  if (!IsRegularFileName(FileName) || !HasPDFSignature(FileName)) return false;
  Clear();
  FFileName = FileName;
  TDocumentInfoPDF pdf(std::string(), true);
  // False where the pages could not be counted; what was read is kept.
  const bool result = pdf.ReadFromFile(FileName);
  FPageCount = pdf.PageCount();
  FMetaApplication = pdf.MetaApplication();
  FMetaAuthor = pdf.MetaAuthor();
  FMetaCreated = pdf.MetaCreated();
  FMetaKeywords = pdf.MetaKeywords();
  FMetaModified = pdf.MetaModified();
  FMetaTitle = pdf.MetaTitle();
  FMetaSubject = pdf.MetaSubject();
  FMetaCreatedWith = pdf.MetaCreatedWith();
  FPDFVersion = pdf.PDFVersion();
  return result;
}

bool TDocumentInfo::ReadRTF(const std::string& FileName) {
  if (!IsRegularFileName(FileName)) return false;
  TRTFBytes bytes(FileName, MaxTextSize);
  if (!HasRTFSignature(bytes)) return false;
  TRTFInfoReader reader(bytes);
  reader.Read();
  const TRTFInfo& info = reader.Info;
  FMetaTitle = info.Text[rfTitle];
  FMetaSubject = info.Text[rfSubject];
  FMetaKeywords = info.Text[rfKeywords];
  FMetaDescription = info.Text[rfComment];
  FMetaAuthor = info.Text[rfAuthor];
  FMetaCreated = info.Text[rfCreated];
  FMetaModified = info.Text[rfModified];
  FMetaPrinted = info.Text[rfPrinted];
  FPageCount = info.Pages;
  FWordCount = info.Words;
  FCharCountWithoutSpaces = info.Chars;
  FCharCountWithSpaces = info.CharsWithSpaces;
  FEditingTime = info.EditingTime;
  FRevision = info.Revision;
  return true;
}

bool TDocumentInfo::ReadDOCX(const std::string& FileName) {
  bool result = false;
  const int64_t size = FileSizeOf(FileName);
  const std::string core = ExtractPart(FileName, "docProps/core.xml");
  if (!core.empty()) {
    TDocDOM dom;
    BoundTree(dom, size);
    dom.ParseText(core);
    FMetaTitle = dom.GetTextByTagName("dc:title", true, "");
    FMetaAuthor = dom.GetTextByTagName("dc:creator", true, "");
    FMetaSubject = dom.GetTextByTagName("dc:subject", true, "");
    FMetaDescription = dom.GetTextByTagName("dc:description", true, "");
    FMetaCreated = dom.GetTextByTagName("dcterms:created", true, "");
    FMetaModified = dom.GetTextByTagName("dcterms:modified", true, "");
    FMetaPrinted = dom.GetTextByTagName("cp:lastPrinted", true, "");
    FMetaKeywords = dom.GetTextByTagName("cp:keywords", true, "");
    FRevision = dom.GetIntByTagName("cp:revision", 0);
    result = true;
  }
  const std::string app = ExtractPart(FileName, "docProps/app.xml");
  if (!app.empty()) {
    TDocDOM dom;
    BoundTree(dom, size);
    dom.ParseText(app);
    FMetaCreatedWith = dom.GetTextByTagName("Application", true, "");
    FMetaApplication = FMetaCreatedWith;
    FPageCount = dom.GetIntByTagName("Pages", 0);
    FParagraphCount = dom.GetIntByTagName("Paragraphs", 0);
    FWordCount = dom.GetIntByTagName("Words", 0);
    FCharCountWithSpaces = dom.GetIntByTagName("CharactersWithSpaces", 0);
    FCharCountWithoutSpaces = dom.GetIntByTagName("Characters", 0);
    FEditingTime = ClampToInt32(int64_t(dom.GetIntByTagName("TotalTime", 0)) * 60);
    result = true;
  }
  return result;
}

bool TDocumentInfo::ReadODT(const std::string& FileName) {
  const std::string meta = ExtractPart(FileName, "meta.xml");
  if (meta.empty()) return false;
  TDocDOM dom;
  BoundTree(dom, FileSizeOf(FileName));
  dom.ParseText(meta);
  FMetaTitle = dom.GetTextByTagName("dc:title", true, "");
  FMetaKeywords = dom.GetTextByTagName("meta:keyword", true, "");
  FMetaCreated = dom.GetTextByTagName("meta:creation-date", true, "");
  FMetaModified = dom.GetTextByTagName("dc:date", true, "");
  FMetaPrinted = dom.GetTextByTagName("meta:print-date", true, "");
  FMetaSubject = dom.GetTextByTagName("dc:subject", true, "");
  FMetaDescription = dom.GetTextByTagName("dc:description", true, "");
  FMetaAuthor = dom.GetTextByTagName("dc:creator", true, "");
  FMetaCreatedWith = dom.GetTextByTagName("meta:generator", true, "");
  FMetaApplication = FMetaCreatedWith;
  FRevision = dom.GetIntByTagName("meta:editing-cycles", 0);
  FLanguage = dom.GetTextByTagName("dc:language", true, "");
  if (const TDOMNode* stat = dom.FindNodeByTagName("meta:document-statistic")) {
    FPageCount = stat->GetAttributeInt("meta:page-count", 0);
    FParagraphCount = stat->GetAttributeInt("meta:paragraph-count", 0);
    FWordCount = stat->GetAttributeInt("meta:word-count", 0);
    FCharCountWithSpaces = stat->GetAttributeInt("meta:character-count", 0);
    FCharCountWithoutSpaces = stat->GetAttributeInt("meta:non-whitespace-character-count", 0);
  }
  return true;
}

bool TDocumentInfo::ReadEPUB(const std::string& FileName) {
  TZipFileExtractor zip(FileName);
  const int64_t size = FileSizeOf(FileName);
  std::string path;
  {
    const std::string container = ExtractPart(zip, "META-INF/container.xml", PartLimit(size));
    if (container.empty()) return false;
    TDocDOM containerDOM;
    BoundTree(containerDOM, size);
    containerDOM.ParseText(container);
    path = containerDOM.GetAttributeBySelector("rootfile", "full-path", false, "");
  }
  if (path.empty()) return false;
  path = ReplaceAll(path, "\\", "/");
  const std::string package = ExtractPart(zip, path, PartLimit(size));
  if (package.empty()) return false;
  TDocDOM dom;
  BoundTree(dom, size);
  dom.ParseText(package);
  if (dom.FindNodeByTagName("metadata") == nullptr) return false;
  FMetaTitle = dom.GetTextByTagName("dc:title", true, "");
  FMetaAuthor = dom.GetTextByTagName("dc:creator", true, "");
  FMetaSubject = dom.GetTextByTagName("dc:subject", true, "");
  FMetaDescription = dom.GetTextByTagName("dc:description", true, "");
  FLanguage = dom.GetTextByTagName("dc:language", true, "");
  FPageCount = StrToIntDef(dom.GetTextBySelector("meta[property=schema:numberOfPages]", true, ""), 0);
  if (FMetaDescription.empty()) FMetaDescription = dom.GetTextByTagName("description", true, "");
  return true;
}

bool TDocumentInfo::ReadDOC(const std::string& FileName) { return HasDOCSignature(FileName); }

bool TDocumentInfo::ReadHTML(const std::string& FileName) {
  THTMLHeadInfo head;
  if (!ReadHTMLHead(FileName, MaxTextSize, head)) return false;
  FPageCount = 1;
  FMetaTitle = head.Title;
  FLanguage = head.Language;
  FMetaAuthor = head.Author;
  FMetaKeywords = head.Keywords;
  FMetaDescription = head.Description;
  FMetaModified = head.Modified;
  FMetaApplication = head.Application;
  return true;
}
