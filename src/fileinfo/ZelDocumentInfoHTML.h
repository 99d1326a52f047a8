// The metadata of a web page from its head: the title, the language of its html
// element and the values of its meta elements. The page is read in pieces, as a
// browser reads it, up to where its body begins (the body tag, or the first
// element or text that cannot stand in a head); only when the head holds no
// title is the body searched on for the first one. No tree is built: memory
// stays within a few pieces and the longest tag kept, whatever the page's size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct THTMLHeadInfo {
  // The trimmed text of the first "title" element, its references not decoded.
  std::string Title;
  // The trimmed "lang" attribute of the first "html" element.
  std::string Language;
  // Values of the meta elements of the head, by their "name" attribute:
  // "author" (or "dc.creator" while there is no author), "keywords",
  // "description", "last-modified" and "application-name".
  std::string Author, Keywords, Description, Modified, Application;
};

// Walks a page's text handed over in pieces (cut anywhere) and keeps what its
// head says, as bytes of the page. Element names decide the head's end without
// regard to letter case, as in browsers, while the elements read ("title",
// "meta", "html") are taken only in lower case. The text of script, style,
// title and the like is no markup, nor is that of comments; a template's
// content is passed over.
class THTMLHeadReader {
 public:
  // A start tag's attributes are kept up to this size, a title's text too;
  // a longer tag counts without its attributes, a longer title is cut.
  static constexpr size_t MaxTagSize = size_t(1) << 20;
  static constexpr size_t MaxTitleSize = size_t(1) << 20;

  // The next piece of the page's text. False once nothing more is wanted: the
  // head ended and a title was found (or nothing after can be markup).
  bool Feed(std::string_view Piece);
  // The text ended: a title still open takes the text up to here.
  void Finish();
  // Whether the head ended within the text fed.
  bool HeadEnded() const { return FHeadDone; }
  const THTMLHeadInfo& Info() const { return FInfo; }

 private:
  enum class TState { Data, TagOpen, MarkupDecl, MarkupDeclDash, Comment, Bogus, EndTagOpen, Name, Attributes, RawText };
  void StartTag();
  void EndTag();
  void EnterRawText(std::string_view Lower, bool Capture);
  void RawContent(std::string_view Bytes);
  // What looked like the start of the raw text's end tag is text after all.
  void RawMismatch();
  void EndTitle();
  std::string LowerName() const;
  void EndHead() { FHeadDone = true; }
  void ReadMeta();

  THTMLHeadInfo FInfo;
  TState FState = TState::Data;
  bool FHeadDone = false, FTitleDone = false, FLanguageDone = false, FPlainText = false;
  int32_t FTemplates = 0;   // open template elements
  // The tag being read: its name as written (the first bytes of a long one),
  // whether it is an end tag, its attribute text (kept for meta and html only),
  // and where its attribute text is in a quoted value.
  std::string FName, FAttributes;
  bool FEnd = false, FKeep = false, FTooLong = false, FAfterEquals = false;
  char FQuote = 0;
  int32_t FDashes = 0;      // dashes just seen in a comment
  // Raw text: the element whose end tag ends it (lower case), how much of "</"
  // and its name was just seen, and whether the text is the title.
  std::string FRawName;
  size_t FRawMatched = 0;
  bool FCapture = false;
  std::string FTitle;
};

// Reads the head of the web page FileName (see THTMLHeadReader), no further
// than MaxBytes bytes. Its encoding is detected from the first piece: the texts
// of pages in UTF-16 or UTF-32 are decoded piece by piece; those of the other
// encodings are read as they are and their values decoded at the end (a page
// that is ASCII so far has each value judged on its own). False when the file
// is no web page: a NUL in its first piece, or neither a "<" first nor an
// "<html" early. Raises what the file stream raises.
bool ReadHTMLHead(const std::string& FileName, int64_t MaxBytes, THTMLHeadInfo& Info);
