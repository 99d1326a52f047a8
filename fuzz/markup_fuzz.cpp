// Markup reader: arbitrary text parsed into a tree, queried by tag name, path
// and selector, and written back out. First byte: case sensitivity and which
// query strings are used; then the markup, NUL, a selector.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZelDocDOM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t sel = Data[0];
  std::string rest(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const size_t cut = rest.find('\0');
  const std::string markup = rest.substr(0, cut);
  const std::string selector = cut == std::string::npos ? std::string("p.a > b, #x ~ i[y*=z]:empty")
                                                        : rest.substr(cut + 1);
  TDocDOM doc;
  doc.SetCaseSensitive(sel & 1);
  doc.MaxNestingDepth = 200;
  // Text nested beyond the limit still leaves a tree (what lies deeper is left out): it
  // answers the same queries.
  doc.ParseText(markup);
  TDOMNode* root = doc.Document();
  (void)root->GetOuterXML();
  (void)root->GetText(" ");
  (void)doc.NodeByPath(selector);
  (void)doc.GetTextByTagName(selector, true, "");
  (void)doc.GetIntByTagName("i", 0);
  (void)doc.FindNodeBySelector(selector);
  (void)doc.GetAttributeBySelector(selector, "href", true, "");
  TDOMNodeArray nodes;
  doc.GetNodesByTagName(selector.empty() ? "a" : selector, sel & 2, nodes);
  // Every node of the tree answers the selector tests.
  int budget = 2000;
  std::vector<TDOMNode*> stack{root};
  while (!stack.empty() && budget-- > 0) {
    TDOMNode* n = stack.back();
    stack.pop_back();
    (void)n->MatchesSelector(selector);
    (void)n->AncestorMatchesSelector(selector);
    (void)n->EarlierSiblingMatchesSelector(selector);
    (void)n->GetPreviousSibling(true);
    (void)n->GetAttributeInt("n", 0);
    for (TDOMNode* c : n->Children) {
      if (c->Parent != n) __builtin_trap();
      stack.push_back(c);
    }
  }
  return 0;
}
