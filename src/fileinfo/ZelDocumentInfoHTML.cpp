/*
 * Takes the title, language and named meta values of a web page out of text that arrives in
 * pieces. ReadHTMLHead reads the file, detects its encoding from the first piece, strips the
 * byte-order mark and hands the text to a state machine, THTMLHeadReader::Feed. That machine keeps
 * its whole position in members, so a piece may end inside a tag, a comment or an end tag. Feed
 * calls StartTag and EndTag at each closing ">", and these decide when the head ends and what is
 * kept. Finish has to follow the last Feed, because a title still open is stored there.
 */
#include "ZelDocumentInfoHTML.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "ZelArrayObjects.h"
#include "ZelFileInfoCommon.h"
#include "ZelStreams.h"
#include "ZelTextFiles.h"

namespace {

// The page is read in pieces of this size.
constexpr size_t PieceSize = size_t(64) << 10;

bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f'; }
bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
char LowerASCII(char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; }

bool OneOf(std::string_view Name, std::initializer_list<std::string_view> Names) {
  return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// The elements a head holds (besides itself and html): any other starts the body.
bool BelongsInHead(std::string_view Lower) {
  return OneOf(Lower, {"html", "head", "title", "meta", "link", "base", "basefont", "bgsound", "style", "script",
                       "noscript", "noframes", "template"});
}

// The elements whose content is text up to their end tag. That of noscript is
// markup, as for a reader that runs no scripts: a head's noscript holds meta
// elements read like the others.
bool HoldsRawText(std::string_view Lower) {
  return OneOf(Lower, {"title", "textarea", "style", "script", "xmp", "iframe", "noembed", "noframes"});
}

// HTML is text (no NUL) that opens with markup: its first character that is
// not blank is "<", or an "<html" element comes early.
bool HasHTMLSignature(std::string_view Text) {
  const std::string_view head = Text.substr(0, 65536);
  if (head.find('\0') != std::string_view::npos) return false;
  // Control bytes count as blank here too. Text that is empty or all blank passes this loop and
  // then fails both tests below.
  size_t i = 0;
  while (i < head.size() && static_cast<uint8_t>(head[i]) <= 32) ++i;
  if (i < head.size() && head[i] == '<') return true;
  return UpperCaseASCII(head).find("<HTML") != std::string::npos;
}

}  // namespace

// Each state either consumes C by "break", which reaches the ++P at the bottom, or uses "continue"
// with P set where the next state must look. A "continue" that leaves P alone makes the new state
// judge the same character.
bool THTMLHeadReader::Feed(std::string_view Piece) {
  const char* P = Piece.data();
  const char* const E = P + Piece.size();
  while (P < E) {
    if (FPlainText || (FHeadDone && FTitleDone)) return false;
    const char C = *P;
    switch (FState) {
      case TState::Data: {
        const void* L = std::memchr(P, '<', size_t(E - P));
        const char* T = L ? static_cast<const char*>(L) : E;
        // Text that is not blank starts the body (the content of a template aside).
        if (!FHeadDone && FTemplates == 0 && !std::all_of(P, T, IsSpace)) EndHead();
        // Without a "<" this is the end of the piece, and the state stays Data for the next one.
        P = T;
        if (P < E) {
          FState = TState::TagOpen;
          ++P;
        }
        continue;
      }
      case TState::TagOpen:
        if (C == '!') {
          FState = TState::MarkupDecl;
        } else if (C == '/') {
          FState = TState::EndTagOpen;
        } else if (C == '?') {
          FState = TState::Bogus;
        } else if (IsLetter(C)) {
          FEnd = false;
          FName.clear();
          FState = TState::Name;
          continue;
        } else {
          // A "<" that opens nothing is text.
          if (!FHeadDone && FTemplates == 0) EndHead();
          FState = TState::Data;
          // The character is looked at again as text, so in "<<p>" the second "<" still opens a
          // tag.
          continue;
        }
        break;
      case TState::MarkupDecl:
        FState = C == '-' ? TState::MarkupDeclDash : TState::Bogus;
        // C is left for Bogus to read, since it may be the closing ">" itself, as in "<!>".
        if (C != '-') continue;
        break;
      case TState::MarkupDeclDash:
        if (C == '-') {
          // "<!--": the two dashes count, so that "<!-->" and "<!--->" end at once.
          FDashes = 2;
          FState = TState::Comment;
        } else {
          FState = TState::Bogus;
          continue;
        }
        break;
      case TState::Comment:
        // In "a--->" the count reaches 3 and the ">" ends the comment; in "a->" it is 1 and the
        // comment goes on.
        if (C == '>' && FDashes >= 2) {
          FState = TState::Data;
        } else if (C == '-') {
          ++FDashes;
        } else {
          FDashes = 0;
          // C is no dash here, so the search moves P on by at least one byte.
          const void* D = std::memchr(P, '-', size_t(E - P));
          P = D ? static_cast<const char*>(D) : E;
          continue;
        }
        break;
      case TState::Bogus: {
        const void* G = std::memchr(P, '>', size_t(E - P));
        // The state stays Bogus for the next piece. The test at the top of the loop has just shown
        // that more is wanted.
        if (!G) return true;
        P = static_cast<const char*>(G) + 1;
        FState = TState::Data;
        continue;
      }
      case TState::EndTagOpen:
        if (IsLetter(C)) {
          FEnd = true;
          FName.clear();
          FState = TState::Name;
          continue;
        }
        FState = C == '>' ? TState::Data : TState::Bogus;  // "</>" is nothing
        if (C != '>') continue;
        break;
      case TState::Name:
        if (IsSpace(C) || C == '/' || C == '>') {
          // Attributes are wanted of the first html element and of the head's meta elements.
          FKeep = !FEnd && FTemplates == 0 &&
                  ((FName == "meta" && !FHeadDone) || (FName == "html" && !FLanguageDone));
          FAttributes.clear();
          FTooLong = false;
          FQuote = 0;
          FAfterEquals = false;
          FState = TState::Attributes;
          // The delimiter is read again as part of the attributes, so that the ">" of "<title>"
          // closes the tag.
          continue;
        }
        // A name cut at 32 bytes cannot be mistaken for a known one: the longest name compared,
        // "plaintext", has 9 letters.
        if (FName.size() < 32) FName += C;
        break;
      case TState::Attributes:
        // A quote opens a value only after "=". In content="a>b" the ">" is passed over because
        // FQuote is set; in alt=it's the "i" has cleared FAfterEquals, so the apostrophe opens
        // nothing and the next ">" ends the tag.
        if (FQuote) {
          if (C == FQuote) FQuote = 0;
        } else if (C == '>') {
          // Set before StartTag runs, which may change the state to RawText.
          FState = TState::Data;
          if (FEnd) EndTag();
          else StartTag();
          ++P;
          continue;
        } else if ((C == '"' || C == '\'') && FAfterEquals) {
          FQuote = C;
        } else if (C == '=') {
          FAfterEquals = true;
        } else if (!IsSpace(C)) {
          FAfterEquals = false;
        }
        if (FKeep && !FTooLong) {
          if (FAttributes.size() < MaxTagSize) FAttributes += C;
          else FTooLong = true;
        }
        break;
      case TState::RawText:
        // FRawMatched counts the bytes of the end tag seen so far: 1 for "<", 2 for "</", then one
        // for each letter of the name. For "title" a full match is 7, and the byte after it must
        // be a blank, "/" or ">", so "</titles>" remains text.
        if (FRawMatched == 0) {
          const void* L = std::memchr(P, '<', size_t(E - P));
          const char* T = L ? static_cast<const char*>(L) : E;
          RawContent(std::string_view(P, size_t(T - P)));
          P = T;
          if (P < E) {
            FRawMatched = 1;
            ++P;
          }
          continue;
        }
        if (FRawMatched == 1 ? C == '/'
                             : FRawMatched < FRawName.size() + 2 && LowerASCII(C) == FRawName[FRawMatched - 2]) {
          ++FRawMatched;
        } else if (FRawMatched == FRawName.size() + 2 && (IsSpace(C) || C == '/' || C == '>')) {
          // The end tag: read on as a tag.
          FRawMatched = 0;
          // With FEnd set, the coming ">" calls EndTag, which stores a title being captured.
          FEnd = true;
          FName = FRawName;
          FKeep = false;
          FQuote = 0;
          FAfterEquals = false;
          FState = TState::Attributes;
          continue;
        } else {
          // No end tag after all: what looked like one is text.
          RawMismatch();
          // C is examined again with nothing matched, so in "<</title>" the second "<" starts a
          // new match.
          continue;
        }
        break;
    }
    ++P;
  }
  return !FPlainText && !(FHeadDone && FTitleDone);
}

void THTMLHeadReader::Finish() {
  // Outside RawText, an open capture means that the end tag had begun but its ">" did not come;
  // the title's text is then already complete.
  if (FCapture) {
    // A title that does not end takes the text up to the end.
    if (FState == TState::RawText) RawMismatch();
    EndTitle();
  }
  // From here on HeadEnded is true for any page, so a caller who wants to know whether the head
  // itself ended must ask before this call.
  FHeadDone = true;
}

void THTMLHeadReader::EndTitle() {
  FInfo.Title = TrimControls(FTitle);
  // An empty title counts as found too, and later ones are not captured.
  FTitleDone = true;
  FCapture = false;
  FTitle.clear();
}

void THTMLHeadReader::RawMismatch() {
  // Gives back the bytes held while matching. For "</tix" the count is 4 at the "x", so "</" and
  // "ti" are added and Feed then reads the "x" itself.
  if (FRawMatched > 0) RawContent(std::string_view("</", std::min<size_t>(FRawMatched, 2)));
  if (FRawMatched > 2) RawContent(std::string_view(FRawName).substr(0, FRawMatched - 2));
  FRawMatched = 0;
}

void THTMLHeadReader::StartTag() {
  const std::string Lower = LowerName();
  if (Lower == "template") {
    // Templates nest, hence a count. While it is above 0, nothing ends the head and no meta,
    // language or title is taken.
    ++FTemplates;
    return;
  }
  if (FTemplates == 0 && FName == "html" && !FLanguageDone) {
    TKeyValueArrayObj A;
    A.LoadFromAttributeText(FAttributes);
    std::string Lang;
    A.TryGetValueIgnoreCase("lang", Lang, "");
    FInfo.Language = TrimControls(Lang);
    // Set even when there is no "lang", so a second html element cannot supply one.
    FLanguageDone = true;
  }
  if (!FHeadDone && FTemplates == 0) {
    if (!BelongsInHead(Lower)) EndHead();
    else if (FName == "meta") ReadMeta();
  }
  // Nothing ends a plaintext element, so Feed stops for good. Raw text is entered in the body as
  // well, which is how a title there is still found.
  if (Lower == "plaintext") FPlainText = true;
  else if (HoldsRawText(Lower)) EnterRawText(Lower, FName == "title" && !FTitleDone && FTemplates == 0);
}

std::string THTMLHeadReader::LowerName() const {
  std::string Lower(FName);
  for (char& Ch : Lower) Ch = LowerASCII(Ch);
  return Lower;
}

void THTMLHeadReader::EndTag() {
  const std::string Lower = LowerName();
  // The name needs no test: while a title is captured, RawText lets no end tag but its own
  // through.
  if (FCapture) EndTitle();
  if (Lower == "template") {
    if (FTemplates > 0) --FTemplates;
  } else if (!FHeadDone && FTemplates == 0 && (Lower == "body" || Lower == "html" || Lower == "br")) {
    // "</head>" is not among these names, so meta elements between it and the body are still read.
    EndHead();
  }
}

void THTMLHeadReader::EnterRawText(std::string_view Lower, bool Capture) {
  // Copied, because Lower views a string local to StartTag.
  FRawName = Lower;
  FRawMatched = 0;
  FCapture = Capture;
  FTitle.clear();
  FState = TState::RawText;
}

void THTMLHeadReader::RawContent(std::string_view Bytes) {
  if (FCapture && FTitle.size() < MaxTitleSize)
    FTitle.append(Bytes.substr(0, MaxTitleSize - FTitle.size()));
}

void THTMLHeadReader::ReadMeta() {
  if (FTooLong) return;
  TKeyValueArrayObj A;
  A.LoadFromAttributeText(TrimControls(FAttributes));
  std::string Name, Content;
  A.TryGetValueIgnoreCase("name", Name, "");
  A.TryGetValueIgnoreCase("content", Content, "");
  // An empty content therefore does not erase a value read earlier.
  if (Name.empty() || Content.empty()) return;
  if (Name == "last-modified") FInfo.Modified = Content;
  else if (Name == "keywords") FInfo.Keywords = Content;
  else if (Name == "description") FInfo.Description = Content;
  else if (Name == "dc.creator") {
    // "author" overwrites and this one does not, so "author" wins in either order.
    if (FInfo.Author.empty()) FInfo.Author = Content;
  } else if (Name == "author") FInfo.Author = Content;
  else if (Name == "application-name") FInfo.Application = Content;
}

bool ReadHTMLHead(const std::string& FileName, int64_t MaxBytes, THTMLHeadInfo& Info) {
  TFileReadStream File(FileName);
  const int64_t Size = File.Size();
  int64_t Left = std::min(Size, MaxBytes);
  std::string Bytes(PieceSize, '\0'), Pending;
  // The view returned points into Bytes and holds until the next call. A failed read counts as an
  // empty piece.
  const auto ReadPiece = [&] {
    const int64_t Got = Left > 0 ? File.Read(Bytes.data(), std::min<int64_t>(Left, int64_t(PieceSize))) : 0;
    Left -= std::max<int64_t>(Got, 0);
    return std::string_view(Bytes.data(), size_t(std::max<int64_t>(Got, 0)));
  };
  std::string_view First = ReadPiece();
  // Detected over the first piece; a sequence its end cuts is judged by the bytes after.
  const TEncodingID Encoding =
      DetectBytesEncoding(First, false, Left > 0 && First.size() > 4 ? int64_t(First.size()) - 4 : 0);
  // Must come before the signature test, which would otherwise meet the mark instead of the "<".
  First.remove_prefix(TextBOMLength(Encoding, First));
  const bool Wide = Encoding == encUTF16LE || Encoding == encUTF16BE || Encoding == encUTF32LE ||
                    Encoding == encUTF32BE;
  THTMLHeadReader Reader;
  // The text of a piece: as it is, or decoded where the encoding is no ASCII superset.
  std::string Text;
  const auto TextOf = [&](std::string_view Piece, bool Last) -> std::string_view {
    if (!Wide) return Piece;
    // Bytes of a character cut by the end of the piece stay in Pending and are decoded together
    // with the next piece.
    Pending.append(Piece);
    bool Whole = false;
    const size_t N = TextDecodableLength(Encoding, Pending, Last, Whole);
    Text = DecodeTextBytes(std::string_view(Pending).substr(0, N), Encoding);
    Pending.erase(0, N);
    return Text;
  };
  const std::string_view Start = TextOf(First, Left <= 0);
  // Info is left as the caller passed it when the file is no web page.
  if (!HasHTMLSignature(Start)) return false;
  bool More = Reader.Feed(Start);
  while (More && Left > 0) {
    const std::string_view Piece = ReadPiece();
    if (Piece.empty()) break;
    More = Reader.Feed(TextOf(Piece, Left <= 0));
  }
  // Reached with bytes pending when the file gave less than its size promised; they are decoded as
  // the last ones.
  if (More && Wide && !Pending.empty()) Reader.Feed(TextOf(std::string_view(), true));
  Reader.Finish();
  Info = Reader.Info();
  // Wide pages were decoded before Feed, so decoding their values again would garble them.
  if (!Wide) {
    // Values as bytes of the page; in a page that is ASCII so far, each by itself.
    for (std::string* Value : {&Info.Title, &Info.Language, &Info.Author, &Info.Keywords, &Info.Description,
                               &Info.Modified, &Info.Application}) {
      const TEncodingID Own = Encoding == encASCII ? DetectBytesEncoding(*Value, false, 0) : Encoding;
      *Value = DecodeTextBytes(*Value, Own);
      // The cut at MaxTitleSize counts bytes and can fall inside a UTF-8 sequence.
      if (Own == encUTF8) RepairUTF8(*Value);
    }
  }
  return true;
}
