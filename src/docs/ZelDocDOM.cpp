/*
 * Builds a tree of elements and text from markup, searches it by name, path or selector, and
 * writes it back as markup. ParseText scans the bytes once and hangs nodes under a root that
 * TDocDOM owns until it is destroyed; parsing again deletes the old nodes, so pointers to them
 * must not be kept. Text nodes hold the source bytes, and decoding character references is a
 * separate call. A selector search makes one TSelectorMatcher and asks it about node after node,
 * and its remembered answers hold only while the tree stays unchanged. Walks over the tree keep
 * their own stacks, so deeply nested markup does not use up the call stack.
 */
#include "ZelDocDOM.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "PlatformFiles.h"
#include "ZelDocHTMLEntities.h"
#include "ZelTextFiles.h"

namespace {

// Cuts spaces and control bytes at both ends. The bytes are compared as unsigned, since the bytes
// of a multibyte UTF-8 character would be negative in a signed char and count as blanks. The
// result is a view into S and lives no longer than its text.
std::string_view TrimCtl(std::string_view S) {
  size_t A = 0, B = S.size();
  while (A < B && static_cast<unsigned char>(S[A]) <= 32) ++A;
  while (B > A && static_cast<unsigned char>(S[B - 1]) <= 32) --B;
  return S.substr(A, B - A);
}

bool ParseInt(std::string_view S, int32_t& Value) { return TryStrToInt(S, Value); }

bool IsComb(char C) { return C == ' ' || C == '>' || C == '~' || C == '+'; }

// A combinator byte at I; the "~" of the attribute operator "~=" is none.
bool IsCombAt(std::string_view S, size_t I) {
  return IsComb(S[I]) && !(S[I] == '~' && I + 1 < S.size() && S[I + 1] == '=');
}

// Visits Root and its descendants in document order without recursion. Visit returns 0 to
// descend, 1 to skip the node's children, 2 to stop.
template <class F>
void WalkTree(TDOMNode* Root, F Visit) {
  // Each entry holds an open node and the index of its next child. Visit may note a node but must
  // not add or delete nodes on the way, because the walk reads the child lists again after each
  // call.
  std::vector<std::pair<TDOMNode*, size_t>> Stack;
  int R = Visit(Root);
  if (R == 2) return;
  if (R == 0) Stack.emplace_back(Root, 0);
  while (!Stack.empty()) {
    auto& Top = Stack.back();
    if (Top.second >= Top.first->Children.size()) {
      Stack.pop_back();
      continue;
    }
    // The index moves on before the push below, which may reallocate the stack and leave Top
    // dangling.
    TDOMNode* N = Top.first->Children[Top.second++];
    R = Visit(N);
    if (R == 2) return;
    if (R == 0 && !N->Children.empty()) Stack.emplace_back(N, 0);
  }
}

// Equal bytes settle most matches without the cost of lowercasing both names. The case rule is
// that of the node, so nodes of one tree may differ in it.
bool NameEquals(const TDOMNode& N, const std::string& A, std::string_view B) {
  if (N.CaseSensitive) return A == B;
  return A == B || UTF8LowerCase(A) == UTF8LowerCase(B);
}

// Matches one selector against nodes. The selector is cut once into compound parts joined
// by combinators; results per (node, part) are remembered, so that chains of descendant or
// sibling combinators cost time linear in the tree instead of growing with its depth to the
// power of the chain length.
class TSelectorMatcher {
public:
  // Also bounds the recursion of Match, which goes one step further left with each nested call. A
  // chain that would need more steps stays invalid and matches nothing.
  static constexpr size_t MaxSteps = 128;

  explicit TSelectorMatcher(const std::string& Selector) {
    std::string_view S = Selector;
    if (S.empty()) return;
    if (S.find(',') != std::string_view::npos) {
      size_t Start = 0;
      while (true) {
        size_t P = S.find(',', Start);
        // The pieces of a list are trimmed, so that the blank in "h1, h2" is not taken for a
        // combinator with nothing to its left, which BuildChain refuses.
        std::string_view Piece =
            TrimCtl(S.substr(Start, P == std::string_view::npos ? std::string_view::npos : P - Start));
        FChains.push_back(BuildChain(Piece));
        if (P == std::string_view::npos) break;
        Start = P + 1;
      }
    } else {
      FChains.push_back(BuildChain(S));
    }
    FMemo.resize(FChains.size());
  }

  // A list matches when one of its chains does. Step 0 is the rightmost compound, the one that
  // describes N itself.
  bool Matches(const TDOMNode* N) {
    for (size_t C = 0; C < FChains.size(); ++C)
      if (FChains[C].Valid && Match(C, N, 0)) return true;
    return false;
  }

private:
  enum TComb { cbNone, cbDescendant, cbChild, cbAdjacent, cbSibling };
  struct TStep {
    std::string Simple;
    TComb Comb = cbNone;  // how the next (left) step relates to this one
  };
  struct TChain {
    bool Valid = false;
    std::vector<TStep> Steps;
  };
  // 0 unknown, 1 false, 2 true
  struct TMemo {
    // Match answers for the node itself, Ancestor for the nodes above it and Earlier for the
    // siblings before it, each for the step this memo belongs to. The keys are node addresses, so
    // a matcher must not outlive a change of the tree.
    std::unordered_map<const TDOMNode*, char> Match, Ancestor, Earlier;
  };

  // Cuts from the right end. "div > p" first gives the step "p" with cbChild, as the run " > "
  // trims to ">", and then the step "div" with cbNone. A chain returned before Valid is set
  // matches nothing.
  static TChain BuildChain(std::string_view Cur) {
    TChain Chain;
    while (true) {
      if (Cur.empty() || Chain.Steps.size() >= MaxSteps) return Chain;
      if (Cur == "*") {
        Chain.Steps.push_back({std::string(Cur), cbNone});
        break;
      }
      size_t K = Cur.size();
      while (K > 0 && !IsCombAt(Cur, K - 1)) --K;
      if (K == 0) {
        Chain.Steps.push_back({std::string(Cur), cbNone});
        break;
      }
      // Neighbouring combinator bytes count as one run, so that the blanks around ">" do not
      // become descendant combinators of their own.
      const size_t RunEnd = K - 1;  // last combinator byte
      size_t RunStart = RunEnd;
      while (RunStart > 0 && IsCombAt(Cur, RunStart - 1)) --RunStart;
      if (RunStart == 0) return Chain;  // no left part
      std::string_view Run = TrimCtl(Cur.substr(RunStart, RunEnd - RunStart + 1));
      TComb Comb;
      // A run of blanks alone trims to nothing, which is the descendant combinator. Two signs in
      // one run, such as "> +", fit no case and leave the chain invalid.
      if (Run.empty()) Comb = cbDescendant;
      else if (Run == ">") Comb = cbChild;
      else if (Run == "+") Comb = cbAdjacent;
      else if (Run == "~") Comb = cbSibling;
      else return Chain;
      Chain.Steps.push_back({std::string(Cur.substr(RunEnd + 1)), Comb});
      Cur = Cur.substr(0, RunStart);
    }
    Chain.Valid = true;
    // A combinator at the right end leaves an empty compound, which would describe no node.
    for (auto& S : Chain.Steps)
      if (S.Simple.empty()) Chain.Valid = false;
    return Chain;
  }


  bool Match(size_t C, const TDOMNode* N, size_t I) {
    auto& M = FMemo[C];
    if (M.size() <= I) M.resize(I + 1);
    char& Slot = M[I].Match[N];
    if (Slot) return Slot == 2;
    const TStep& Step = FChains[C].Steps[I];
    bool R = MatchSimple(*N, Step.Simple);
    if (R && Step.Comb != cbNone) {
      const size_t K = I + 1;
      switch (Step.Comb) {
        case cbDescendant: R = AnyAncestor(C, N, K); break;
        case cbChild: R = N->Parent && Match(C, N->Parent, K); break;
        case cbAdjacent: {
          const TDOMNode* P = N->GetPreviousSibling(true);
          R = P && Match(C, P, K);
          break;
        }
        case cbSibling: R = AnyEarlier(C, N, K); break;
        default: R = false;
      }
    }
    FMemo[C][I].Match[N] = R ? 2 : 1;  // the slot reference may have moved
    return R;
  }

  // Some strict ancestor of N matches step K.
  bool AnyAncestor(size_t C, const TDOMNode* N, size_t K) {
    if (FMemo[C].size() <= K) FMemo[C].resize(K + 1);
    std::vector<const TDOMNode*> Path;
    bool Known = false;
    const TDOMNode* P = N;
    // An entry for P speaks of the nodes above P. The climb ends at the first one already known,
    // so a sibling of an earlier N usually needs a single step up.
    while (P->Parent) {
      auto It = FMemo[C][K].Ancestor.find(P);
      if (It != FMemo[C][K].Ancestor.end()) {
        Known = It->second == 2;
        break;
      }
      Path.push_back(P);
      P = P->Parent;
    }
    // Path holds nodes from N upwards whose answer is unknown; resolve from the top down.
    for (size_t J = Path.size(); J-- > 0;) {
      const TDOMNode* Q = Path[J];
      // A hit further up holds for everything below it, so Match is no longer called after the
      // first. The memo is indexed afresh afterwards, because Match may enlarge the vector that
      // holds it.
      Known = Known || Match(C, Q->Parent, K);
      FMemo[C][K].Ancestor[Q] = Known ? 2 : 1;
    }
    return Known;
  }

  // Some sibling before N (text nodes included) matches step K.
  bool AnyEarlier(size_t C, const TDOMNode* N, size_t K) {
    if (!N->Parent) return false;
    if (FMemo[C].size() <= K) FMemo[C].resize(K + 1);
    const auto& Sib = N->Parent->Children;
    int32_t Idx = N->GetPosition();
    std::vector<int32_t> Todo;
    bool Known = false;
    // Works like AnyAncestor, but along the child list: an entry for a sibling speaks of those
    // before it. Index 0 has none before it and needs no entry.
    while (Idx > 0) {
      auto It = FMemo[C][K].Earlier.find(Sib[Idx]);
      if (It != FMemo[C][K].Earlier.end()) {
        Known = It->second == 2;
        break;
      }
      Todo.push_back(Idx);
      --Idx;
    }
    for (size_t J = Todo.size(); J-- > 0;) {
      const int32_t Q = Todo[J];
      Known = Known || Match(C, Sib[Q - 1], K);
      FMemo[C][K].Earlier[Sib[Q]] = Known ? 2 : 1;
    }
    return Known;
  }

  // Tests one compound without combinators. The forms are tried in a fixed order: the attribute
  // part comes off first, since its value may hold dots and colons that the later tests would
  // split at.
  static bool MatchSimple(const TDOMNode& N, std::string_view S) {
    if (S.empty()) return false;
    if (S == "*") return true;
    if (S.size() >= 2 && S.back() == ']') {
      const size_t B = S.find('[');
      if (B != std::string_view::npos) {
        std::string_view Expr;
        if (B == 0) {
          Expr = S.substr(1, S.size() - 2);
        } else {
          // In "a.ext[href]" the part before the bracket, "a.ext", must match on its own before
          // the attribute is looked at.
          if (!MatchSimple(N, S.substr(0, B))) return false;
          Expr = S.substr(B + 1, S.size() - B - 2);
        }
        return MatchAttribute(N, Expr);
      }
    }
    // "p.note" is split into tag and class here. With the dot in front, as in ".note", there is no
    // tag to compare, and the switch below handles it.
    const size_t Dot = S.find('.');
    if (Dot != std::string_view::npos && Dot >= 1) {
      std::string Tag(TrimCtl(S.substr(0, Dot)));
      std::string Cls(TrimCtl(S.substr(Dot + 1)));
      return NameEquals(N, N.TagName, Tag) && N.HasClass(Cls);
    }
    const size_t Colon = S.find(':');
    if (Colon != std::string_view::npos && Colon >= 2)
      return MatchSimple(N, TrimCtl(S.substr(0, Colon)));
    switch (S[0]) {
      case '#': return NameEquals(N, "#" + N.ID, S);
      // The leading dot may stay, as HasClass drops it.
      case '.': return N.HasClass(std::string(S));
      case ':': return S == ":empty" && N.IsEmpty();
      default: return NameEquals(N, N.TagName, S);
    }
  }

  static std::string FirstValue(const TDOMNode& N, std::string_view Name) {
    for (const auto& It : N.Attributes.Items)
      if (It.Key == Name) return It.Value;
    return std::string();
  }

  // The two-character operators are looked for before the plain "=", which is part of both and
  // would split the expression in the wrong place.
  static bool MatchAttribute(const TDOMNode& N, std::string_view Expr) {
    size_t P = Expr.find("~=");
    if (P != std::string_view::npos) {
      std::string V = FirstValue(N, TrimCtl(Expr.substr(0, P)));
      // Colons and semicolons count as word breaks, so "style~=bold" finds the word in
      // "font-weight:bold;". The blanks added on both sides let the first and last word match,
      // while "bolder" does not.
      for (char& Ch : V)
        if (Ch == ':' || Ch == ';') Ch = ' ';
      const std::string Word = " " + std::string(Expr.substr(P + 2)) + " ";
      return (" " + V + " ").find(Word) != std::string::npos;
    }
    P = Expr.find("*=");
    if (P != std::string_view::npos) {
      std::string_view Value = Expr.substr(P + 2);
      // An empty text is found in every string, so without this test the selector would match each
      // node, even one that lacks the attribute.
      if (Value.empty()) return false;
      return FirstValue(N, TrimCtl(Expr.substr(0, P))).find(Value) != std::string::npos;
    }
    P = Expr.find('=');
    if (P != std::string_view::npos)
      return N.Attributes.ContainsPair(std::string(TrimCtl(Expr.substr(0, P))),
                                       std::string(Expr.substr(P + 1)));
    return N.HasAttribute(std::string(Expr));
  }

  std::vector<TChain> FChains;
  std::vector<std::vector<TMemo>> FMemo;
};

}  // namespace

namespace {

// The longest reference decoded, "&" and ";" not counted: a character reference with a
// few leading zeros, or the longest HTML name. A ";" is never looked for further away, so
// decoding costs the same for every byte of a text, however many "&" it holds.
constexpr size_t MaxEntityLength = 32;

// The character of a reference's name (between "&" and ";"); 0 when it is none.
uint32_t EntityCode(std::string_view Name, bool HTMLNames) {
  // For "#x41" the digits give 4 * 16 + 1 = 65, the letter A. One character that is no digit of
  // the base refuses the whole reference.
  if (Name.size() >= 2 && Name[0] == '#') {
    const bool Hex = Name[1] == 'x' || Name[1] == 'X';
    const std::string_view Digits = Name.substr(Hex ? 2 : 1);
    uint32_t Code = 0;
    if (Digits.empty()) return 0;
    for (char D : Digits) {
      int V;
      if (D >= '0' && D <= '9') V = D - '0';
      else if (Hex && D >= 'a' && D <= 'f') V = D - 'a' + 10;
      else if (Hex && D >= 'A' && D <= 'F') V = D - 'A' + 10;
      else return 0;
      Code = Code * (Hex ? 16 : 10) + static_cast<uint32_t>(V);
      // Checked after each digit, so Code never gets large enough for the next multiplication to
      // overflow 32 bits, however many digits follow.
      if (Code > 0x10FFFF) return 0;
    }
    // Surrogate values are no characters of their own and have no valid UTF-8 form. Code 0 also
    // means "none", so "&#0;" stays in the text as written.
    return Code >= 0xD800 && Code <= 0xDFFF ? 0 : Code;
  }
  if (Name == "amp") return '&';
  if (Name == "lt") return '<';
  if (Name == "gt") return '>';
  if (Name == "quot") return '"';
  if (Name == "apos") return '\'';
  return HTMLNames ? HTMLEntityCodePoint(Name) : 0;
}

// Goes over the text once and does not read its own output again: "&amp;lt;" becomes "&lt;", not
// "<". HTMLNames adds the HTML names to the five of XML.
std::string DecodeEntities(std::string_view Text, bool HTMLNames) {
  size_t Amp = Text.find('&');
  if (Amp == std::string_view::npos) return std::string(Text);
  std::string Out;
  Out.reserve(Text.size());
  size_t I = 0;
  while (Amp != std::string_view::npos) {
    Out.append(Text.substr(I, Amp - I));
    I = Amp + 1;
    // The window has one byte more than the longest name, to leave room for the ";" itself.
    const size_t Semi = Text.substr(I, MaxEntityLength + 1).find(';');
    const uint32_t Code = Semi == std::string_view::npos ? 0 : EntityCode(Text.substr(I, Semi), HTMLNames);
    if (Code != 0) {
      Out += UTF8EncodeChar(Code);
      I += Semi + 1;
    } else {
      // Only the "&" is passed on and the search resumes right behind it, so a later reference is
      // still found: "&x&lt;" becomes "&x<".
      Out += '&';
    }
    Amp = Text.find('&', I);
  }
  Out.append(Text.substr(I));
  return Out;
}

}  // namespace

std::string DOMDecodeEntities(std::string_view Text) { return DecodeEntities(Text, false); }

std::string DOMDecodeHTMLEntities(std::string_view Text) { return DecodeEntities(Text, true); }

int32_t AppendDOMNode(TDOMNodeArray& Arr, TDOMNode* Node) {
  Arr.push_back(Node);
  return static_cast<int32_t>(Arr.size()) - 1;
}

// ------------------------------------------------------------------------------- TDOMNode

TDOMNode::TDOMNode(TDOMNode* AParent, const std::string& NameOrText, TDOMNodeType AType,
                   std::string_view AttributeText)
    : Parent(AParent), NodeType(AType) {
  if (AType == dntText) NodeText = NameOrText;
  else TagName = NameOrText;
  if (AttributeText.empty()) return;
  Attributes.LoadFromAttributeText(AttributeText);
  std::string V;
  if (Attributes.TryGetValueIgnoreCase("id", V, "")) ID = V;
  if (Attributes.TryGetValueIgnoreCase("class", V, "")) {
    size_t Start = 0;
    // Blanks in a row give empty pieces, which are dropped. The bound includes the size itself, so
    // the last piece sets Start to size + 1 and ends the loop.
    while (Start <= V.size()) {
      size_t P = V.find(' ', Start);
      if (P == std::string::npos) P = V.size();
      std::string_view Piece = TrimCtl(std::string_view(V).substr(Start, P - Start));
      if (!Piece.empty()) ClassList.Add(std::string(Piece));
      Start = P + 1;
    }
  }
}

// Frees the subtree but leaves the parent's child list alone. A node still listed there has to be
// deleted through the parent, or the list keeps a dangling pointer.
TDOMNode::~TDOMNode() { ClearChildren(); }

TDOMNode* TDOMNode::AddChild(const std::string& NameOrText, TDOMNodeType AType,
                             std::string_view AttributeText) {
  auto* N = new TDOMNode(this, NameOrText, AType, AttributeText);
  // The index is taken before the push, when the count equals the position the new node will get.
  // GetPosition uses it as a shortcut.
  N->FIndex = static_cast<int32_t>(Children.size());
  Children.push_back(N);
  return N;
}

void TDOMNode::ClearChildren() {
  // Without recursion: a node is deleted only after its children were taken away.
  std::vector<TDOMNode*> Stack(Children.begin(), Children.end());
  Children.clear();
  while (!Stack.empty()) {
    TDOMNode* N = Stack.back();
    Stack.pop_back();
    Stack.insert(Stack.end(), N->Children.begin(), N->Children.end());
    N->Children.clear();
    delete N;
  }
}

// Writes the attribute too, so that the field, which selectors read, and the markup written by
// GetOuterXML agree.
void TDOMNode::SetID(const std::string& Value) {
  if (Value == ID) return;
  ID = Value;
  Attributes.AddOrSetIgnoreCase("id", Value);
}

void TDOMNode::SetCaseSensitive(bool Value) {
  if (Value == CaseSensitive) return;
  // A child whose own value already equals Value keeps its subtree as it is.
  WalkTree(this, [&](TDOMNode* N) {
    if (N->CaseSensitive == Value && N != this) return 1;
    N->CaseSensitive = Value;
    return 0;
  });
}

int32_t TDOMNode::GetPosition() const {
  if (!Parent) return -1;
  // The stored index is only a hint, valid when the parent really has this node there. After a
  // change of the child list the search below finds the true position; -1 means no parent, or not
  // in its list.
  if (FIndex >= 0 && FIndex < Parent->GetCount() && Parent->Children[FIndex] == this) return FIndex;
  for (size_t I = 0; I < Parent->Children.size(); ++I)
    if (Parent->Children[I] == this) return static_cast<int32_t>(I);
  return -1;
}

bool TDOMNode::HasAttribute(const std::string& Name) const {
  return Attributes.IndexOfKey(Name) >= 0;
}

// With a name present more than once, the first entry wins. The node's case rule applies to the
// name, not to the value.
std::string TDOMNode::GetAttribute(const std::string& Name) const {
  if (CaseSensitive) {
    for (const auto& It : Attributes.Items)
      if (It.Key == Name) return It.Value;
    return std::string();
  }
  const std::string L = UTF8LowerCase(Name);
  for (const auto& It : Attributes.Items)
    if (UTF8LowerCase(It.Key) == L) return It.Value;
  return std::string();
}

int32_t TDOMNode::GetAttributeInt(const std::string& Name, int32_t Default) const {
  int32_t V;
  return ParseInt(TrimCtl(GetAttribute(Name)), V) ? V : Default;
}

bool TDOMNode::HasClass(const std::string& ClassName) const {
  if (ClassName.empty()) return false;
  std::string_view C = ClassName;
  // Accepts "note" and ".note" alike, so callers can pass the class part of a selector as it is.
  if (C[0] == '.') C.remove_prefix(1);
  if (CaseSensitive) {
    for (const auto& It : ClassList.Items)
      if (It == C) return true;
    return false;
  }
  const std::string U = UTF8UpperCase(C);
  for (const auto& It : ClassList.Items)
    if (UTF8UpperCase(It) == U) return true;
  return false;
}

TDOMNode* TDOMNode::FindParentByTagName(const std::string& Name) const {
  for (TDOMNode* P = Parent; P; P = P->Parent)
    if (P->TagName == Name) return P;
  return nullptr;
}

TDOMNode* TDOMNode::FindChildByTagName(const std::string& Name) const {
  for (TDOMNode* C : Children)
    if (C->TagName == Name) return C;
  return nullptr;
}

// Looks at this node first, then below it in document order, and stops at the first hit. Names are
// compared byte for byte whatever CaseSensitive says; only selectors follow that setting.
TDOMNode* TDOMNode::FindNodeByTagName(const std::string& Name) {
  TDOMNode* Found = nullptr;
  WalkTree(this, [&](TDOMNode* N) {
    if (N->TagName != Name) return 0;
    Found = N;
    return 2;
  });
  return Found;
}

void TDOMNode::GetNodesByTagName(const std::string& Name, TDOMNodeArray& Nodes) {
  Nodes.clear();
  WalkTree(this, [&](TDOMNode* N) {
    if (N->TagName == Name) Nodes.push_back(N);
    return 0;
  });
}

TDOMNode* TDOMNode::GetPreviousSibling(bool SkipTextNodes) const {
  if (!Parent) return nullptr;
  for (int32_t I = GetPosition() - 1; I >= 0; --I) {
    TDOMNode* S = Parent->Children[I];
    if (!SkipTextNodes || S->NodeType != dntText) return S;
  }
  return nullptr;
}

// Open writes what comes before a node's children and tells whether to go into them; Close writes
// the end tag once they are done. Nodes for which Open returns false never reach Close.
std::string TDOMNode::GetOuterXML() const {
  std::string Out;
  auto Open = [&](const TDOMNode* N) {
    if (N->NodeType == dntText) {
      // Written without escaping, because the parser stored the text as it stood in the source.
      // Escaping here would turn "&amp;" into "&amp;amp;".
      Out += N->NodeText;
      return false;
    }
    std::string Attr;
    if (N->Attributes.Count() > 0) Attr = " " + N->Attributes.GetAttributeText();
    // An element without children that had no ordinary end tag is finished here, as "<br/>" or
    // "<br>". One with dncNone that has children goes on below, and Close leaves out its end tag.
    if (N->ClosingType != dncDefault && N->Children.empty()) {
      Out += "<" + N->TagName + Attr + (N->ClosingType == dncSelfClosing ? "/>" : ">");
      return false;
    }
    if (N->NodeType != dntRoot) Out += "<" + N->TagName + Attr + ">";
    return true;
  };
  auto Close = [&](const TDOMNode* N) {
    if (N->NodeType != dntRoot && N->ClosingType != dncNone) Out += "</" + N->TagName + ">";
  };
  if (!Open(this)) return Out;
  std::vector<std::pair<const TDOMNode*, size_t>> Stack{{this, 0}};
  while (!Stack.empty()) {
    auto& Top = Stack.back();
    if (Top.second >= Top.first->Children.size()) {
      const TDOMNode* N = Top.first;
      Stack.pop_back();
      Close(N);
      continue;
    }
    const TDOMNode* C = Top.first->Children[Top.second++];
    if (Open(C)) Stack.emplace_back(C, 0);
  }
  return Out;
}

std::string TDOMNode::GetInnerXML() const {
  if (NodeType == dntText) return NodeText;
  std::string Out;
  for (const TDOMNode* C : Children) Out += C->GetOuterXML();
  return Out;
}

// Joins the texts below this node from the bottom up: each finished node hands its result to its
// parent's frame. Only results that are not empty get a separator, so "a", an empty element and
// "c" give "a, c" with the separator ", ".
std::string TDOMNode::GetText(const std::string& Separator) const {
  struct TFrame {
    const TDOMNode* Node;
    size_t Next;
    std::string Result;
  };
  std::vector<TFrame> Stack;
  Stack.push_back({this, 0, NodeType == dntText ? NodeText : std::string()});
  std::string Done;
  while (true) {
    TFrame& Top = Stack.back();
    if (Top.Next < Top.Node->Children.size()) {
      const TDOMNode* C = Top.Node->Children[Top.Next++];
      Stack.push_back({C, 0, C->NodeType == dntText ? C->NodeText : std::string()});
      continue;
    }
    std::string R = std::move(Top.Result);
    Stack.pop_back();
    if (Stack.empty()) return R;
    if (R.empty()) continue;
    std::string& P = Stack.back().Result;
    if (P.empty()) {
      P = std::move(R);
    } else {
      P += Separator;
      P += R;
    }
  }
}

bool TDOMNode::MatchesSelector(const std::string& Selector) const {
  TSelectorMatcher M(Selector);
  return M.Matches(this);
}

bool TDOMNode::ParentMatchesSelector(const std::string& Selector) const {
  return Parent && Parent->MatchesSelector(Selector);
}

// One matcher serves the whole climb, so what it learns about a node is used again for the nodes
// above.
bool TDOMNode::AncestorMatchesSelector(const std::string& Selector) const {
  TSelectorMatcher M(Selector);
  for (const TDOMNode* P = Parent; P; P = P->Parent)
    if (M.Matches(P)) return true;
  return false;
}

bool TDOMNode::PreviousSiblingMatchesSelector(const std::string& Selector) const {
  const TDOMNode* P = GetPreviousSibling(true);
  return P && P->MatchesSelector(Selector);
}

// Text nodes before this one are tried too, unlike in PreviousSiblingMatchesSelector, so "*" can
// match one of them.
bool TDOMNode::EarlierSiblingMatchesSelector(const std::string& Selector) const {
  if (!Parent) return false;
  TSelectorMatcher M(Selector);
  const int32_t Pos = GetPosition();
  for (int32_t I = 0; I < Pos; ++I)
    if (M.Matches(Parent->Children[I])) return true;
  return false;
}

// The search covers this node and its subtree, but combinators may look further: "table td" finds
// a cell from a row, although the table lies above the starting node.
TDOMNode* TDOMNode::FindNodeBySelector(const std::string& Selector) {
  TSelectorMatcher M(Selector);
  TDOMNode* Found = nullptr;
  WalkTree(this, [&](TDOMNode* N) {
    if (!M.Matches(N)) return 0;
    Found = N;
    return 2;
  });
  return Found;
}

std::string TDOMNode::GetInnerXMLBySelector(const std::string& Selector) {
  TDOMNode* N = FindNodeBySelector(Selector);
  return N ? N->GetInnerXML() : std::string();
}

// -------------------------------------------------------------------------------- TDocDOM

TDocDOM::TDocDOM() : FDocument(new TDOMNode(nullptr, "", dntRoot, "")) {}

TDocDOM::~TDocDOM() { delete FDocument; }

void TDocDOM::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  FDocument->SetCaseSensitive(Value);
}

bool TDocDOM::LoadFromFile(const std::string& FileName) {
  return ParseText(ReadTextFile(FileName));
}

// Makes the tree in one pass over the bytes. False means that something was left out or reading
// ended early at a limit; what was built until then stays in the tree. Missing end tags are no
// failure.
bool TDocDOM::ParseText(std::string_view S) {
  FDocument->ClearChildren();
  TDOMNode* Current = FDocument;
  const size_t Len = S.size();
  size_t Start = 0;
  // Everything before the first "<" that opens neither a declaration nor an instruction is kept as
  // Prolog and gets no nodes. Scanning starts at that "<".
  if (S.find("<!") != std::string_view::npos || S.find("<?") != std::string_view::npos) {
    size_t J = 0;
    bool Found = false;
    while ((J = S.find('<', J)) != std::string_view::npos) {
      if (J + 1 < Len && S[J + 1] != '!' && S[J + 1] != '?') {
        Found = true;
        break;
      }
      ++J;
    }
    if (!Found) return true;  // only declarations or comments: an empty tree
    Prolog = std::string(S.substr(0, J));
    Start = J;
  }
  // The names of the open elements from the top down, counted, so that an end tag that
  // matches none of them is ignored without walking up the tree.
  std::unordered_map<std::string, int32_t> OpenNames;
  int32_t Depth = 0;
  // Elements open below MaxNestingDepth: not built, their names kept so that end tags
  // match them and what follows them lands in the tree again. As many levels again are
  // followed so; below those, reading ends.
  std::vector<std::string_view> TooDeep;
  bool Complete = true;
  // Takes one open element off the books. Depth and the counts in OpenNames cover the elements of
  // the tree and those in TooDeep together, so each opening that raises them needs exactly one
  // Leave.
  auto Leave = [&](const std::string& Name) {
    auto It = OpenNames.find(Name);
    if (It != OpenNames.end() && --It->second == 0) OpenNames.erase(It);
    --Depth;
  };
  int64_t NodesLeft = MaxNodes;
  bool InTag = false, NameEndSet = false, TextStartSet = false;
  size_t TagStart = 0, NameEnd = 0, TextStart = 0;  // NameEnd: one past the name
  for (size_t I = Start; I < Len; ++I) {
    // A file reader that is stopped (TReadStopScope) ends inside a large text too.
    if ((I & 0xFFFF) == 0) CheckReadStop("markup text");
    const char C = S[I];
    if (C == '<') {
      InTag = true;
      TagStart = I + 1;
      // A text ends where the next tag begins and becomes a child of the element open at that
      // point. Inside an element left out it is dropped and takes nothing from the node limit.
      if (TextStartSet) {
        TextStartSet = false;
        if (TooDeep.empty()) {
          if (--NodesLeft < 0) return false;
          Current->AddChild(std::string(S.substr(TextStart, I - TextStart)), dntText, "");
        }
      }
    } else if (C == '>') {
      if (InTag) {
        if (!NameEndSet) NameEnd = I;
        std::string Name;
        if (NameEnd > TagStart) Name = std::string(S.substr(TagStart, NameEnd - TagStart));
        std::string_view Attr;
        if (NameEnd < I) {
          // The slash of a tag closing itself is no attribute. Without a blank before it, as in
          // "<br/>", it ends up in the name instead and is removed further down.
          Attr = S.substr(NameEnd, I - NameEnd);
          while (!Attr.empty() && Attr.back() == '/') Attr.remove_suffix(1);
          Attr = TrimCtl(Attr);
        }
        if (!Name.empty()) {
          if (Name[0] == '/') {
            Name.erase(0, 1);
            if (!OpenNames.count(Name)) {
              // matches no open element: ignored
            } else if (!TooDeep.empty() && TooDeep.back() == Name) {
              Leave(Name);
              TooDeep.pop_back();
            } else {
              // Closes the elements left out first, then those of the tree.
              while (!TooDeep.empty() && TooDeep.back() != Name) {
                Leave(std::string(TooDeep.back()));
                TooDeep.pop_back();
              }
              if (!TooDeep.empty()) {
                Leave(Name);
                TooDeep.pop_back();
              } else if (Current != FDocument && Current->TagName == Name) {
                Leave(Name);
                Current = Current->Parent;
              } else {
                TDOMNode* N = Current;
                while (N != FDocument && N->TagName != Name) {
                  // Elements still open when an outer end tag comes had none of their own. For
                  // "<ul><li>a<li>b</ul>" both li are marked here, the second lying inside the
                  // first, and GetOuterXML writes the same markup back.
                  N->ClosingType = dncNone;
                  Leave(N->TagName);
                  N = N->Parent;
                }
                // OpenNames counted the name and TooDeep is empty by now, so the climb has stopped
                // at an open element of the tree and not at the root.
                Leave(Name);
                Current = N->Parent;
              }
            }
            if (!Current) Current = FDocument;
          } else if (!TooDeep.empty()) {
            // Inside an element left out: so is everything in it.
            if (I < 2 || S[I - 1] != '/') {
              if (TooDeep.size() >= size_t(MaxNestingDepth)) return false;
              ++Depth;
              // A view into S, not a copy, so S must stay in place until the parse ends.
              TooDeep.push_back(S.substr(TagStart, Name.size()));
              ++OpenNames[Name];
            }
          } else if (--NodesLeft < 0) {
            return false;
          } else if (I >= 2 && S[I - 1] == '/') {
            std::string Clean;
            for (char Ch : Name)
              if (Ch != '/') Clean += Ch;
            // Current and Depth stay as they are, since nothing can follow inside such an element.
            // For the same reason it is still built at the deepest level allowed.
            Current->AddChild(Clean, dntNode, Attr)->ClosingType = dncSelfClosing;
          } else if (Depth >= MaxNestingDepth) {
            // Gives back the node just counted in the test above, as none is made for an element
            // left out.
            ++NodesLeft;
            ++Depth;
            Complete = false;
            TooDeep.push_back(S.substr(TagStart, Name.size()));
            ++OpenNames[Name];
          } else {
            ++Depth;
            Current = Current->AddChild(Name, dntNode, Attr);
            ++OpenNames[Name];
          }
        }
      }
      InTag = false;
      NameEndSet = false;
    } else if (InTag) {
      if (C == ' ' && !NameEndSet) {
        NameEnd = I;
        NameEndSet = true;
      }
    } else if (!TextStartSet) {
      TextStart = I;
      TextStartSet = true;
    }
  }
  return Complete;
}

// Follows the path from the root through direct children, taking the first child of each name
// without trying others. If the first "a" has no "b", the result of "a/b" is null even when a
// second "a" has one.
TDOMNode* TDocDOM::NodeByPath(const std::string& Path) const {
  TStrArray Parts;
  size_t Start = 0;
  while (true) {
    size_t P = Path.find('/', Start);
    std::string Part = Path.substr(Start, P == std::string::npos ? std::string::npos : P - Start);
    // Blank parts are skipped, so "/a//b/" means the same as "a/b". The other parts are compared
    // untrimmed.
    if (!TrimCtl(Part).empty()) Parts.push_back(Part);
    if (P == std::string::npos) break;
    Start = P + 1;
  }
  if (Parts.empty()) return nullptr;
  TDOMNode* N = FDocument;
  for (const auto& Part : Parts) {
    N = N->FindChildByTagName(Part);
    if (!N) return nullptr;
  }
  return N;
}

TDOMNode* TDocDOM::FindNodeByTagName(const std::string& Name) const {
  return FDocument->FindNodeByTagName(Name);
}

// Without SearchInsideMatches the subtree of a match is skipped, so nested elements of the same
// name, such as a table inside a table, are not listed.
void TDocDOM::GetNodesByTagName(const std::string& Name, bool SearchInsideMatches,
                                TDOMNodeArray& Nodes) const {
  Nodes.clear();
  WalkTree(FDocument, [&](TDOMNode* N) {
    if (N->TagName != Name) return 0;
    Nodes.push_back(N);
    return SearchInsideMatches ? 0 : 1;
  });
}

// The result is the inner markup, with tags and undecoded references, not the plain text that
// GetText gives. Default is returned untrimmed even when Trim is set.
std::string TDocDOM::GetTextByTagName(const std::string& Name, bool Trim,
                                      const std::string& Default) const {
  TDOMNode* N = FindNodeByTagName(Name);
  if (!N) return Default;
  std::string T = N->GetInnerXML();
  return Trim ? std::string(TrimCtl(T)) : T;
}

int32_t TDocDOM::GetIntByTagName(const std::string& Name, int32_t Default) const {
  int32_t V;
  return ParseInt(GetTextByTagName(Name, true, " "), V) ? V : Default;
}

// A match skips the node's children without ending the walk, so a later match outside that subtree
// replaces it. The method of the same name in TDOMNode stops at its first match instead.
TDOMNode* TDocDOM::FindNodeBySelector(const std::string& Selector) const {
  TSelectorMatcher M(Selector);
  TDOMNode* Found = nullptr;
  WalkTree(FDocument, [&](TDOMNode* N) {
    if (!M.Matches(N)) return 0;
    Found = N;
    return 1;
  });
  return Found;
}

std::string TDocDOM::GetTextBySelector(const std::string& Selector, bool Trim,
                                       const std::string& Default) const {
  TDOMNode* N = FindNodeBySelector(Selector);
  if (!N) return Default;
  std::string T = N->GetInnerXML();
  return Trim ? std::string(TrimCtl(T)) : T;
}

// Default serves both when no node matches and when the node lacks the attribute; in the second
// case Trim applies to it as well.
std::string TDocDOM::GetAttributeBySelector(const std::string& Selector, const std::string& Name,
                                            bool Trim, const std::string& Default) const {
  TDOMNode* N = FindNodeBySelector(Selector);
  if (!N) return Default;
  std::string V = N->Attributes.GetValue(Name, Default);
  return Trim ? std::string(TrimCtl(V)) : V;
}
