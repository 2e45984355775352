#pragma once
// An owned HTML document tree: the parser's output plus the bookkeeping that
// lets us detach elements for good (the parser's public API has no removal).
#include <gumbo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw::webview {

class ParseArena;

class HtmlDocument {
 public:
  // Parses a whole document the way a browser does: missing html, head and
  // body elements are supplied, malformed markup is repaired. The text must
  // outlive the document (the tree points into it).
  explicit HtmlDocument(std::string_view html);
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  const GumboNode* document() const { return output_->document; }
  GumboNode* document() { return output_->document; }
  bool quirks_mode() const;

  // Removes the nodes, with their subtrees, from their parents in one pass
  // per parent. Their memory goes with the document's.
  void detach(const std::vector<GumboNode*>& nodes);

 private:
  std::unique_ptr<ParseArena> arena_;  // every byte of the tree lives here
  GumboOutput* output_ = nullptr;
};

// Children of a document, element or template node (nullptr for the rest).
// These three run for every node of every page: inline.
inline const GumboVector* children_of(const GumboNode* node) {
  switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
      return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      return &node->v.element.children;
    default:
      return nullptr;
  }
}

inline bool is_element(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Text, whitespace or CDATA.
inline bool is_text(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}

bool is_html(const GumboNode* node, GumboTag tag);

// The element's qualified name as the serialisation algorithm writes it:
// lower case for HTML, the adjusted camel case for SVG.
std::string_view element_name(const GumboNode* element, std::string& scratch);

// Value of the named attribute (ASCII case-insensitive name), or nullptr.
const char* attribute_value(const GumboNode* element, const char* name);

// True for an element of an unknown (non-standard) tag, e.g. custom elements.
bool is_unknown_element(const GumboNode* node);

}  // namespace gw::webview
