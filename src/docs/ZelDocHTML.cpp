#include "ZelDocHTML.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>
#include <unordered_set>

#include "ZelDocHTMLEntities.h"
#include "ZelTextFiles.h"

namespace {

std::string Cm(double V) { return FloatToStrUnit("cm", '.', V); }
std::string Pt(double V) { return FloatToStrUnit("pt", '.', V); }

// A text inside a double-quoted CSS string: backslash and double quote escaped, and "<"
// written as a CSS escape so that no "</style>" can end the style block early.
std::string CSSString(std::string_view Text) {
  std::string R;
  for (char C : DocRepairUTF8(Text)) {
    if (C == '"' || C == '\\') {
      R.push_back('\\');
      R.push_back(C);
    } else if (C == '<') {
      R += "\\3C ";
    } else if (C == '\r' || C == '\n' || C == '\f') {
      R += C == '\n' ? "\\A " : C == '\r' ? "\\D " : "\\C ";
    } else {
      R.push_back(C);
    }
  }
  return R;
}

// A style name as a CSS class selector: letters, digits, "-", "_" and non-ASCII
// characters stay, every other character is escaped (a leading digit too).
std::string CSSIdent(std::string_view Text) {
  std::string In = DocRepairUTF8(Text);
  std::string R;
  for (size_t I = 0; I < In.size(); ++I) {
    unsigned char C = static_cast<unsigned char>(In[I]);
    bool Plain = C >= 0x80 || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' ||
                 C == '-' || (C >= '0' && C <= '9' && I > 0);
    if (Plain) {
      R.push_back(static_cast<char>(C));
    } else {
      char Buf[8];
      std::snprintf(Buf, sizeof Buf, "\\%X ", C);
      R += Buf;
    }
  }
  return R;
}

// The encoding a page is written in: the encodings browsers read; UTF-7, UTF-32 and the
// encodings without a converter of their own are written as UTF-8.
TEncodingID PageEncoding(int32_t Encoding) {
  switch (Encoding) {
    case encASCII: case encWinANSI: case encCP437: case encCP936: case encUTF16LE:
    case encUTF16BE: case encWin1250: case encWin1251: case encWin1252: case encWin1253:
    case encLatin1: case encLatin2: case encUTF8: case encUTF8BOM: case encGB18030:
      return static_cast<TEncodingID>(Encoding);
    default:
      return encUTF8;
  }
}

// The registered (IANA) name of the page's character set.
const char* PageCharset(TEncodingID Encoding) {
  switch (Encoding) {
    case encASCII: return "US-ASCII";
    case encWinANSI: case encWin1252: return "windows-1252";
    case encCP437: return "IBM437";
    case encCP936: return "GBK";
    case encGB18030: return "GB18030";
    case encUTF16LE: return "UTF-16LE";
    case encUTF16BE: return "UTF-16BE";
    case encWin1250: return "windows-1250";
    case encWin1251: return "windows-1251";
    case encWin1253: return "windows-1253";
    case encLatin1: return "ISO-8859-1";
    case encLatin2: return "ISO-8859-2";
    default: return "UTF-8";
  }
}

// The reference that stands for a character a page cannot hold: its HTML name where it
// has one, else its hexadecimal number. (Some readers take a decimal reference from 128
// to 255 as a byte of the page's code page, not as the character.)
std::string CharacterReference(uint32_t Cp) {
  if (const char* Name = HTMLEntityName(Cp)) return std::string("&") + Name + ";";
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "&#x%X;", static_cast<unsigned>(Cp));
  return Buf;
}

// Every character the encoding cannot hold as a character reference, which any reader
// turns back into the character; a C1 control character it cannot hold becomes "?"
// (HTML readers take every reference to one as a character of Windows-1252), counted in
// Replaced. So does one in an ISO-8859-1 page, which HTML readers decode as Windows-1252.
std::string WithCharacterReferences(std::string Html, TEncodingID Encoding, int64_t& Replaced) {
  TStrArray Chars;
  FindUnencodableChars(Encoding, Html, Chars, -1);
  if (Encoding == encLatin1)
    for (uint32_t Cp = 0x80; Cp <= 0x9F; ++Cp) Chars.push_back(UTF8EncodeChar(Cp));
  if (Chars.empty()) return Html;
  std::unordered_set<std::string> Lacking(Chars.begin(), Chars.end());
  std::string R;
  R.reserve(Html.size() + Chars.size() * 8);
  size_t I = 0;
  while (I < Html.size()) {
    size_t Len;
    const uint32_t Cp = UTF8DecodeChar(Html, I, Len);
    if (Len == 0) Len = 1;
    if (Cp >= 0x80 && Lacking.count(Html.substr(I, Len))) {
      if (Cp <= 0x9F) {
        R += '?';
        ++Replaced;
      } else {
        R += CharacterReference(Cp);
      }
    } else {
      R.append(Html, I, Len);
    }
    I += Len;
  }
  return R;
}

// The page composed for a code page (UTF8ComposeNFC), in pieces that each end with a ">" of
// the markup: a mark at the start of a text never joins the ">" before it.
std::string ComposedPage(std::string Html) {
  if (UTF8NeedsNoComposing(Html)) return Html;
  std::string R;
  R.reserve(Html.size());
  const std::string_view Page = Html;
  for (size_t Start = 0; Start < Page.size();) {
    const size_t Gt = Page.find('>', Start);
    const size_t End = Gt == std::string_view::npos ? Page.size() : Gt + 1;
    const std::string_view Piece = Page.substr(Start, End - Start);
    if (UTF8NeedsNoComposing(Piece)) R += Piece;
    else R += UTF8ComposeNFC(Piece);
    Start = End;
  }
  return R;
}

// Text as markup: escaped, each line break (CR LF, CR or LF) as a "br" element; control
// characters markup cannot hold are left out and counted in Dropped.
void AppendHTMLText(std::string& Out, std::string_view Text, int64_t* Dropped) {
  size_t Start = 0;
  for (;;) {
    const size_t P = Text.find_first_of("\r\n", Start);
    DocAppendEscapedMarkup(Out, Text.substr(Start, P == std::string_view::npos ? P : P - Start), Dropped);
    if (P == std::string_view::npos) break;
    Out += "<br>";
    Start = P + (Text[P] == '\r' && P + 1 < Text.size() && Text[P + 1] == '\n' ? 2 : 1);
  }
}

std::string HTMLText(std::string_view Text, int64_t* Dropped) {
  std::string R;
  AppendHTMLText(R, Text, Dropped);
  return R;
}

}  // namespace

std::string HTMLEscapeText(std::string_view Text) { return DocEscapeMarkup(Text); }

TDocHTML::TDocHTML() {
  DocumentCreator = "Quennel HTML Creator - " + DocMakerDomain();
  DocumentLastModifiedBy = DocumentCreator;
  WriteBOM = false;
  Encoding = 65001;
  LineEndingHTML.clear();
  SetPageMargins(0.7, 0.7, 0.7, 0.7);
}

TDocHTML::~TDocHTML() = default;

bool TDocHTML::SaveToFile(const std::string& FileName) {
  const TEncodingID Enc = PageEncoding(Encoding);
  // Readers take UTF-16 pages by their byte-order mark only.
  const bool BOM = WriteBOM || Enc == encUTF16LE || Enc == encUTF16BE;
  std::string Html = GetHTML();
  if (EncodingComposesText(Enc)) Html = ComposedPage(std::move(Html));
  int64_t Marked = 0;
  Html = WithCharacterReferences(std::move(Html), Enc, Marked);
  const bool Ok = WriteTextFile(Html, FileName, Enc, BOM, false, NoReplacement, &ReplacedChars);
  ReplacedChars += Marked + FDroppedControls;
  return Ok;
}

std::string TDocHTML::GetHTML() {
  const std::string& LE = LineEndingHTML;
  FDroppedControls = 0;
  std::string R;
  R += "<!DOCTYPE html>";
  R += LE;
  R += "<head>";
  R += LE;
  R += GetHead();
  R += LE;
  R += "</head>";
  R += LE;
  R += "<body>";
  R += LE;
  AppendSectionHTML(R, *Page());
  R += LE;
  R += "</body>";
  R += LE;
  R += "</html>";
  R += LE;
  return R;
}

std::string TDocHTML::GetHead() {
  const std::string& LE = LineEndingHTML;
  std::string R = "<meta charset=\"";
  R += PageCharset(PageEncoding(Encoding));
  R += "\">";
  R += LE;
  if (!DocumentTitle.empty()) {
    R += "<title>";
    R += DocEscapeMarkup(DocumentTitle, &FDroppedControls);
    R += "</title>";
    R += LE;
  }
  R += "<style type=\"text/css\">";
  R += GetCSS();
  R += "</style>";
  return R;
}

std::string TDocHTML::GetCSS() {
  const std::string& LE = LineEndingHTML;
  const TDocParagraphStyle& S = *Page()->Style();
  std::string R = "*{margin:0px;padding:0px;border:0px;}";
  R += "body{padding:" + Cm(PageMarginTop) + " " + Cm(PageMarginRight()) + " " +
       Cm(PageMarginBottom) + " " + Cm(PageMarginLeft()) + ";" + "color:#" + S.GetTextColorHEX() +
       ";" + "background-color:#" + S.GetBackgroundColorHEX() + ";" + "}" + LE;
  R += "p,table{font-family:\"" + CSSString(S.FontName()) + "\";font-size:" + Pt(S.FontSize) +
       "}" + LE;
  for (int L = 1; L <= 6; ++L) {
    const TDocParagraphStyle& H = *Page()->Heading(L);
    R += "h" + std::to_string(L) + "{font-family:\"" + CSSString(H.FontName()) +
         "\";font-size:" + Pt(H.FontSize) + "}" + LE;
  }
  for (int32_t I = 0; I < Styles()->Count(); ++I) {
    const TDocParagraphStyle& N = *Styles()->GetItem(I);
    R += "." + CSSIdent(N.StyleName) + "{" + GetStyleCSS(N) + "}" + LE;
  }
  return R;
}

std::string TDocHTML::GetStyleCSS(const TDocParagraphStyle& Style) {
  std::string R = "font-family:\"" + CSSString(Style.FontName()) + "\";";
  R += "font-size:" + Pt(Style.FontSize) + ";";
  R += "color:#" + Style.GetTextColorHEX() + ";";
  if (Style.TextBackgroundColorID() != 1)
    R += "background-color:#" + Style.GetTextBackgroundColorHEX() + ";";
  if (Style.FontBold) R += "font-weight:bold;";
  if (Style.FontItalic) R += "font-style:italic;";
  if (Style.FontUnderline) R += "text-decoration:underline;";
  if (Style.FontStrikeThrough) R += "text-decoration:line-through;";
  switch (Style.TextAlignmentHorz) {
    case docAlignHorzLeft: R += "text-align:left;"; break;
    case docAlignHorzRight: R += "text-align:right;"; break;
    case docAlignHorzCenter: R += "text-align:center;"; break;
    case docAlignHorzJustify: R += "text-align:justify;"; break;
    default: break;
  }
  if (Style.MarginTop != 0) R += "padding-top:" + Cm(Style.MarginTop) + ";";
  if (Style.MarginBottom != 0) R += "padding-bottom:" + Cm(Style.MarginBottom) + ";";
  if (Style.MarginLeft != 0) R += "padding-left:" + Cm(Style.MarginLeft) + ";";
  if (Style.MarginRight != 0) R += "padding-right:" + Cm(Style.MarginRight) + ";";
  return R;
}

std::string TDocHTML::GetBody() { return GetSectionHTML(*Page()); }

std::string TDocHTML::GetSectionHTML(const TDocumentSection& Section) {
  std::string R;
  AppendSectionHTML(R, Section);
  return R;
}

void TDocHTML::AppendSectionHTML(std::string& Out, const TDocumentSection& Section) {
  const std::string& LE = LineEndingHTML;
  // The text styles switched on, in the order they were, and those whose start tags are
  // written and not yet closed. Start tags are written just before the text they style,
  // and closed (and opened again) so that the elements always nest: a style switched off
  // inside another closes the inner one first, and no element spans a paragraph's end.
  std::vector<const char*> On, Written;
  bool InParagraph = false;
  auto Sync = [&](const std::vector<const char*>& Want) {
    size_t Same = 0;
    while (Same < Written.size() && Same < Want.size() && Written[Same] == Want[Same]) ++Same;
    while (Written.size() > Same) {
      Out += "</";
      Out += Written.back();
      Out += ">";
      Written.pop_back();
    }
    for (size_t I = Same; I < Want.size(); ++I) {
      Out += "<";
      Out += Want[I];
      Out += ">";
      Written.push_back(Want[I]);
    }
  };
  auto Switch = [&](const char* Tag, bool Value) {
    const auto It = std::find(On.begin(), On.end(), Tag);
    if (Value && It == On.end()) On.push_back(Tag);
    if (!Value && It != On.end()) On.erase(It);
  };
  // Before a block: the open styles and paragraph end.
  auto EndParagraph = [&] {
    Sync({});
    if (InParagraph) Out += "</p>";
    InParagraph = false;
  };
  ForEachContent(Section.Contents, [&](const TDocContent& E) {
    switch (E.Kind) {
      case docContentText:
        Sync(On);
        AppendHTMLText(Out, E.Text, &FDroppedControls);
        break;
      case docContentRaw: Out += E.Text; break;
      case docContentParagraph: {
        EndParagraph();
        const TDocParagraphStyle* S = E.Param == -1 ? nullptr : Styles()->Find(E.Param);
        if (S) {
          Out += "<p class=\"";
          Out += DocEscapeMarkup(S->StyleName, &FDroppedControls);
          Out += "\">";
        } else {
          Out += "<p>";
        }
        AppendHTMLText(Out, E.Text, &FDroppedControls);
        Out += "</p>";
        Out += LE;
        break;
      }
      case 3: case 4: case 5: case 6: case 7: case 8: {
        EndParagraph();
        std::string L = std::to_string(E.Kind - 2);
        Out += "<h" + L + ">" + HTMLText(E.Text, &FDroppedControls) + "</h" + L + ">" + LE;
        break;
      }
      case docContentLineBreak:
        Sync(On);
        Out += "<br>";
        break;
      case docContentPageBreak:
        EndParagraph();
        Out += "<p></p>";
        break;
      case docContentParagraphStart:
        EndParagraph();
        Out += "<p>";
        InParagraph = true;
        break;
      case docContentParagraphEnd:
        Sync({});
        Out += InParagraph ? "</p>" : "<p></p>";
        InParagraph = false;
        break;
      case docContentBold: Switch("b", E.Param == 1); break;
      case docContentItalic: Switch("i", E.Param == 1); break;
      case docContentUnderline: Switch("u", E.Param == 1); break;
      case docContentStrikeThrough: Switch("strike", E.Param == 1); break;
      case docContentTable:
        if (const TDocTable* T = Section.Tables()->Find(E.Param)) {
          EndParagraph();
          AppendTableHTML(Out, *T);
        }
        break;
      case docContentHyperlink: {
        Sync(On);
        const std::string Target = HyperlinkTarget(E.Param);
        if (!Target.empty()) {
          Out += "<a href=\"";
          DocAppendEscapedMarkup(Out, Target, &FDroppedControls);
          Out += "\">";
        }
        AppendHTMLText(Out, E.Text, &FDroppedControls);
        if (!Target.empty()) Out += "</a>";
        break;
      }
      default: break;
    }
  });
  EndParagraph();
}

std::string TDocHTML::GetTableHTML(const TDocTable& Table) {
  std::string R;
  AppendTableHTML(R, Table);
  return R;
}

void TDocHTML::AppendTableHTML(std::string& Out, const TDocTable& Table) {
  Out += "<table style=\"width:100%\">";
  for (int32_t R = 0; R < Table.RowCount(); ++R) {
    Out += "<tr>";
    for (int32_t C = 0; C < Table.ColumnCount(); ++C) {
      Out += "<td>";
      // A cell grid changed directly can be smaller than the column count: such a
      // position is written as an empty cell.
      if (const TDocTableCell* Cell = Table.FindCell(R, C)) {
        if (const TDocumentSection* S = Cell->ContentIfCreated()) AppendSectionHTML(Out, *S);
        else AppendHTMLText(Out, Cell->PlainText(), &FDroppedControls);
      }
      Out += "</td>";
    }
    Out += "</tr>";
  }
  Out += "</table>";
}
