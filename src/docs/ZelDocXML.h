// Minimal XML tree builder and serialiser: one element tree written on one line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZelArrayObjects.h"

// Appends Text escaped for XML element content or attribute values: "&", "<", ">", the
// apostrophe and the double quote become entities, bytes that are no valid UTF-8 become
// blanks, and characters XML cannot hold at all (control characters other than TAB, LF
// and CR, U+FFFE and U+FFFF) are dropped, so the result is always well-formed. A CR is
// written as a character reference (parsers would turn it into LF), and so are TAB and LF
// in attribute values (parsers would turn them into blanks).
void AppendXMLEscaped(std::string& Out, std::string_view Text, bool Attribute = false);
std::string XMLEscape(std::string_view Text, bool Attribute = false);

// The attribute name that AddChildWithAttributes skips: one character, code 0.
inline const std::string XMLNoAttribute(1, '\0');

class TXMLNode {
public:
  explicit TXMLNode(const std::string& AName);
  TXMLNode(const std::string& AName, const std::string& AContent, bool AEscapeContent);
  ~TXMLNode();
  TXMLNode(const TXMLNode&) = delete;
  TXMLNode& operator=(const TXMLNode&) = delete;

  // Appends an existing node, which the parent then owns; returns its index.
  int32_t AddChildNode(TXMLNode* Node);
  TXMLNode* AddChild(const std::string& AName, const std::string& AContent, bool AEscapeContent);
  // Adds attribute 1 always and attributes 2 to 4 unless their name is XMLNoAttribute.
  TXMLNode* AddChildWithAttributes(const std::string& AName, const std::string& Name1,
                                   const std::string& Value1,
                                   const std::string& Name2 = XMLNoAttribute,
                                   const std::string& Value2 = XMLNoAttribute,
                                   const std::string& Name3 = XMLNoAttribute,
                                   const std::string& Value3 = XMLNoAttribute,
                                   const std::string& Name4 = XMLNoAttribute,
                                   const std::string& Value4 = XMLNoAttribute);
  // First direct child of exactly this name, or nullptr.
  TXMLNode* FindChild(const std::string& AName) const;
  TXMLNode* GetOrAddChild(const std::string& AName);
  std::string GetXML() const;
  void AppendXML(std::string& Out) const;

  int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
  TXMLNode* Child(int32_t Index) const { return FChildren[static_cast<size_t>(Index)].get(); }
  TKeyValueArrayObj* Attributes() { return &FAttributes; }
  const TKeyValueArrayObj* Attributes() const { return &FAttributes; }

  std::string Name;  // empty: a text node
  std::string Content;
  bool EscapeContent = true;

private:
  std::vector<std::unique_ptr<TXMLNode>> FChildren;
  TKeyValueArrayObj FAttributes;
};

class TDocXML {
public:
  explicit TDocXML(const std::string& RootName);
  ~TDocXML();
  TDocXML(const TDocXML&) = delete;
  TDocXML& operator=(const TDocXML&) = delete;

  TXMLNode* RootNode() const { return FRootNode.get(); }
  const std::string& XMLVersion() const { return FXMLVersion; }
  std::string GetDeclaration() const;
  // The declaration (when wanted), CR LF, then the element tree on one line.
  std::string PlainText() const;

  bool XMLDeclaration = true;
  bool XMLDeclarationStandalone = false;
  int32_t XMLEncoding = 65001;

private:
  std::unique_ptr<TXMLNode> FRootNode;
  std::string FXMLVersion = "1.0";
};
