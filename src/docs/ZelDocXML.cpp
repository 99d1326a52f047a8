/*
 * Builds an XML element tree in memory and writes it out as one string. Callers start at the root
 * that TDocXML creates and hang nodes below it; each parent owns its children, so the pointers
 * handed back are for use only while the tree lives. PlainText puts the optional declaration
 * first, then AppendXML walks the tree depth first, adding to a single output string. Node text
 * passes through AppendXMLEscaped unless its node has EscapeContent off, in which case it goes out
 * as it stands.
 */
#include "ZelDocXML.h"

#include "ZelTextFiles.h"

void AppendXMLEscaped(std::string& Out, std::string_view Text, bool Attribute) {
  const unsigned char* P = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t N = Text.size();
  size_t I = 0;
  size_t Run = 0;  // start of the bytes copied unchanged
  // Copies the pending unchanged bytes but leaves Run alone, so each caller must move Run past the
  // input it replaced or dropped, or those bytes would be written as well.
  auto Flush = [&](size_t Upto) {
    if (Upto > Run) Out.append(Text.data() + Run, Upto - Run);
  };
  while (I < N) {
    unsigned char B = P[I];
    if (B >= 0x20 && B < 0x80) {
      const char* Ent = nullptr;
      switch (B) {
        case '&': Ent = "&amp;"; break;
        case '<': Ent = "&lt;"; break;
        case '>': Ent = "&gt;"; break;
        case '\'': Ent = "&apos;"; break;
        case '"': Ent = "&quot;"; break;
        default: break;
      }
      if (Ent) {
        Flush(I);
        Out += Ent;
        Run = I + 1;
      }
      ++I;
      continue;
    }
    if (B < 0x20) {
      const char* Ref = nullptr;
      if (B == '\r') Ref = "&#13;";
      else if (Attribute && B == '\n') Ref = "&#10;";
      else if (Attribute && B == '\t') Ref = "&#9;";
      if (Ref || (B != '\t' && B != '\n')) {  // a reference, or dropped: XML cannot hold it
        Flush(I);
        if (Ref) Out += Ref;
        Run = I + 1;
      }
      ++I;
      continue;
    }
    // Multi-byte sequence: must be valid shortest-form UTF-8.
    int Len = 0;
    uint32_t C = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards would exceed U+10FFFF, so they
    // leave Len at 0, as does a stray continuation byte.
    if (B >= 0xC2 && B <= 0xDF) { Len = 2; C = B & 0x1F; }
    else if (B >= 0xE0 && B <= 0xEF) { Len = 3; C = B & 0x0F; }
    else if (B >= 0xF0 && B <= 0xF4) { Len = 4; C = B & 0x07; }
    bool Valid = Len > 0 && I + static_cast<size_t>(Len) <= N;
    for (int K = 1; Valid && K < Len; ++K) {
      if ((P[I + K] & 0xC0) != 0x80) Valid = false;
      else C = (C << 6) | (P[I + K] & 0x3F);
    }
    // Two-byte forms need no check here, as C2 already gives at least 0x80. ED A0 80 decodes to
    // the surrogate 0xD800 and is refused; since only one byte is consumed per refusal, it ends up
    // as three blanks.
    if (Valid && ((Len == 3 && (C < 0x800 || (C >= 0xD800 && C <= 0xDFFF))) ||
                  (Len == 4 && (C < 0x10000 || C > 0x10FFFF))))
      Valid = false;
    if (!Valid) {  // a byte of no valid sequence becomes a blank
      Flush(I);
      Out += ' ';
      ++I;
      Run = I;
      continue;
    }
    if (C == 0xFFFE || C == 0xFFFF) {  // no XML character: dropped
      Flush(I);
      I += static_cast<size_t>(Len);
      Run = I;
      continue;
    }
    I += static_cast<size_t>(Len);
  }
  Flush(N);
}

std::string XMLEscape(std::string_view Text, bool Attribute) {
  std::string R;
  R.reserve(Text.size() + Text.size() / 8);
  AppendXMLEscaped(R, Text, Attribute);
  return R;
}

// ---------------------------------------------------------------------------------------

TXMLNode::TXMLNode(const std::string& AName) : TXMLNode(AName, "", true) {}

TXMLNode::TXMLNode(const std::string& AName, const std::string& AContent, bool AEscapeContent)
    : Name(AName), Content(AContent), EscapeContent(AEscapeContent) {}

TXMLNode::~TXMLNode() { FChildren.clear(); }

// Node must come from new and have no other owner, because the unique_ptr deletes it. A null Node
// still takes up an index; searching and writing skip it.
int32_t TXMLNode::AddChildNode(TXMLNode* Node) {
  FChildren.emplace_back(Node);
  return static_cast<int32_t>(FChildren.size()) - 1;
}

// The returned pointer stays good when more children are added: the vector may move its
// unique_ptrs, but not the nodes they point to.
TXMLNode* TXMLNode::AddChild(const std::string& AName, const std::string& AContent,
                             bool AEscapeContent) {
  auto* Node = new TXMLNode(AName, AContent, AEscapeContent);
  AddChildNode(Node);
  return Node;
}

TXMLNode* TXMLNode::AddChildWithAttributes(const std::string& AName, const std::string& Name1,
                                           const std::string& Value1, const std::string& Name2,
                                           const std::string& Value2, const std::string& Name3,
                                           const std::string& Value3, const std::string& Name4,
                                           const std::string& Value4) {
  TXMLNode* Node = AddChild(AName, "", true);
  Node->FAttributes.Add(Name1, Value1);
  if (Name2 != XMLNoAttribute) Node->FAttributes.Add(Name2, Value2);
  if (Name3 != XMLNoAttribute) Node->FAttributes.Add(Name3, Value3);
  if (Name4 != XMLNoAttribute) Node->FAttributes.Add(Name4, Value4);
  return Node;
}

TXMLNode* TXMLNode::FindChild(const std::string& AName) const {
  for (const auto& C : FChildren)
    if (C && C->Name == AName) return C.get();
  return nullptr;
}

// An existing child comes back with its content and attributes untouched; only a new one starts
// empty.
TXMLNode* TXMLNode::GetOrAddChild(const std::string& AName) {
  TXMLNode* Found = FindChild(AName);
  return Found ? Found : AddChild(AName, "", true);
}

void TXMLNode::AppendXML(std::string& Out) const {
  // A text node writes its content alone; attributes and children it may have are ignored.
  if (Name.empty()) {
    if (EscapeContent) AppendXMLEscaped(Out, Content);
    else Out += Content;
    return;
  }
  Out += '<';
  Out += Name;
  if (FAttributes.Count() > 0) {
    Out += ' ';
    Out += FAttributes.GetAttributeText();
  }
  Out += '>';
  // Content always precedes the children, so text that must follow a child element needs a
  // nameless node added after it.
  if (!Content.empty()) {
    if (EscapeContent) AppendXMLEscaped(Out, Content);
    else Out += Content;
  }
  for (const auto& C : FChildren)
    if (C) C->AppendXML(Out);
  Out += "</";
  Out += Name;
  Out += '>';
}

std::string TXMLNode::GetXML() const {
  std::string Out;
  AppendXML(Out);
  return Out;
}

// ---------------------------------------------------------------------------------------

TDocXML::TDocXML(const std::string& RootName) : FRootNode(std::make_unique<TXMLNode>(RootName)) {}

TDocXML::~TDocXML() = default;

std::string TDocXML::GetDeclaration() const {
  std::string D = "<?xml version=\"" + FXMLVersion + "\" encoding=\"" +
                  EncodingName(static_cast<TEncodingID>(XMLEncoding), false);
  // Both endings begin with the quote that closes the encoding value.
  D += XMLDeclarationStandalone ? "\" standalone=\"yes\"?>" : "\"?>";
  return D;
}

std::string TDocXML::PlainText() const {
  std::string Out;
  if (XMLDeclaration) {
    Out = GetDeclaration();
    Out += "\r\n";
  }
  FRootNode->AppendXML(Out);
  return Out;
}
