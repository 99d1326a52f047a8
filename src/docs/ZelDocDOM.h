// A small, tolerant reader for XML and HTML text: a tree of nodes with lookups by tag name,
// by path and by a small subset of CSS selectors. It never rejects input and decodes no
// entities. Every walk over the tree is iterative, so nesting depth costs no stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZelArrayObjects.h"
#include "ZelBasic.h"

enum TDOMNodeType { dntRoot, dntNode, dntText };
enum TDOMNodeClosingType { dncDefault, dncSelfClosing, dncNone };

class TDOMNode;
// Results of searches; does not own the nodes.
using TDOMNodeArray = std::vector<TDOMNode*>;

// The text with the predefined entities (&amp; &lt; &gt; &quot; &apos;) and character
// references (&#N; &#xH;) replaced by their characters; anything else stays as written.
// A reference is at most a few dozen bytes long: the time grows with the text's length
// only, however many "&" it holds.
std::string DOMDecodeEntities(std::string_view Text);
// The same for HTML text: also the named references of HTML 4 (&uuml; &nbsp; &eacute; ...).
std::string DOMDecodeHTMLEntities(std::string_view Text);

// Appends the node and returns its index.
int32_t AppendDOMNode(TDOMNodeArray& Arr, TDOMNode* Node);

class TDOMNode {
public:
  TDOMNode(TDOMNode* AParent, const std::string& NameOrText, TDOMNodeType AType,
           std::string_view AttributeText);
  ~TDOMNode();
  TDOMNode(const TDOMNode&) = delete;
  TDOMNode& operator=(const TDOMNode&) = delete;

  bool CaseSensitive = false;
  TDOMNodeClosingType ClosingType = dncDefault;
  std::string NodeText;
  TDOMNode* Parent = nullptr;
  TKeyValueArrayObj Attributes;
  std::string ID;
  TStrArrayObj ClassList;
  // Owned children in document order.
  TDOMNodeArray Children;
  std::string TagName;
  TDOMNodeType NodeType = dntNode;

  TDOMNode* AddChild(const std::string& NameOrText, TDOMNodeType AType,
                     std::string_view AttributeText);
  void ClearChildren();
  void SetID(const std::string& Value);
  void SetCaseSensitive(bool Value);
  int32_t GetCount() const { return static_cast<int32_t>(Children.size()); }
  int32_t Count() const { return GetCount(); }
  // Index among the parent's children; -1 without parent.
  int32_t GetPosition() const;
  int32_t Position() const { return GetPosition(); }

  bool HasAttribute(const std::string& Name) const;
  std::string GetAttribute(const std::string& Name) const;
  int32_t GetAttributeInt(const std::string& Name, int32_t Default) const;
  bool HasClass(const std::string& ClassName) const;
  bool IsEmpty() const { return Children.empty(); }

  TDOMNode* FindParentByTagName(const std::string& Name) const;
  TDOMNode* FindChildByTagName(const std::string& Name) const;
  TDOMNode* FindNodeByTagName(const std::string& Name);
  void GetNodesByTagName(const std::string& Name, TDOMNodeArray& Nodes);
  TDOMNode* GetPreviousSibling(bool SkipTextNodes) const;

  std::string GetOuterXML() const;
  std::string GetInnerXML() const;
  std::string GetText(const std::string& Separator) const;

  // Selectors: tag, #id, .class, tag.class, [attr], [attr=v], [attr*=v], [attr~=v],
  // :empty, tag:pseudo, groups with "," and the combinators blank, ">", "+", "~".
  bool MatchesSelector(const std::string& Selector) const;
  bool ParentMatchesSelector(const std::string& Selector) const;
  bool AncestorMatchesSelector(const std::string& Selector) const;
  bool PreviousSiblingMatchesSelector(const std::string& Selector) const;
  bool EarlierSiblingMatchesSelector(const std::string& Selector) const;
  TDOMNode* FindNodeBySelector(const std::string& Selector);
  std::string GetInnerXMLBySelector(const std::string& Selector);

private:
  int32_t FIndex = -1;  // index in the parent's Children
};

class TDocDOM {
public:
  TDocDOM();
  ~TDocDOM();
  TDocDOM(const TDocDOM&) = delete;
  TDocDOM& operator=(const TDocDOM&) = delete;

  // Elements nested deeper than this are left out of the tree with everything inside
  // them; what comes before and after them is kept. Past twice this depth the text is
  // read no further.
  static constexpr int32_t DefaultMaxNestingDepth = 10000;
  // The most nodes (elements and text runs) ParseText creates; unbounded by
  // default. A reader of untrusted text sets it in proportion to its input.
  static constexpr int64_t Unbounded = INT64_MAX;

  int32_t CodePage = 65001;
  TDOMNode* Document() const { return FDocument; }
  std::string Prolog;
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  int32_t MaxNestingDepth = DefaultMaxNestingDepth;
  int64_t MaxNodes = Unbounded;

  bool LoadFromFile(const std::string& FileName);
  // True, except for text nested deeper than MaxNestingDepth (the tree then lacks what
  // lies deeper) and text with more than MaxNodes nodes (the tree then holds the nodes
  // before).
  bool ParseText(std::string_view S);
  TDOMNode* NodeByPath(const std::string& Path) const;
  TDOMNode* FindNodeByTagName(const std::string& Name) const;
  void GetNodesByTagName(const std::string& Name, bool SearchInsideMatches,
                         TDOMNodeArray& Nodes) const;
  std::string GetTextByTagName(const std::string& Name, bool Trim,
                               const std::string& Default) const;
  int32_t GetIntByTagName(const std::string& Name, int32_t Default) const;

  // The last match in document order; matches inside a match are not searched.
  TDOMNode* FindNodeBySelector(const std::string& Selector) const;
  std::string GetTextBySelector(const std::string& Selector, bool Trim,
                                const std::string& Default) const;
  std::string GetAttributeBySelector(const std::string& Selector, const std::string& Name,
                                     bool Trim, const std::string& Default) const;

private:
  TDOMNode* FDocument;
  bool FCaseSensitive = false;
};
