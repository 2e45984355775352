#include "commands/webview/content/tag_removal.h"

#include <cstring>
#include <vector>

namespace gw::webview {
namespace {

bool removed_by_name(const GumboNode* node) {
  switch (node->v.element.tag) {
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_META:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_SVG:
      return true;
    default:
      return false;
  }
}

bool is_inline_base64_image(const GumboNode* node) {
  if (!is_html(node, GUMBO_TAG_IMG)) return false;
  const char* src = attribute_value(node, "src");
  return src && std::strstr(src, "data:image") && std::strstr(src, "base64");
}

}  // namespace

std::size_t remove_unwanted_elements(HtmlDocument& document) {
  std::vector<GumboNode*> doomed;
  std::vector<GumboNode*> pending{document.document()};
  while (!pending.empty()) {
    GumboNode* node = pending.back();
    pending.pop_back();
    const GumboVector* kids = children_of(node);
    if (!kids) continue;
    for (unsigned i = 0; i < kids->length; ++i) {
      auto* child = static_cast<GumboNode*>(kids->data[i]);
      // Comments are removed from the parsed tree, where "<!--" inside a
      // script string or an attribute is text, not the start of a comment.
      if (child->type == GUMBO_NODE_COMMENT) {
        doomed.push_back(child);
        continue;
      }
      if (!is_element(child)) continue;
      // A removed element goes with its whole subtree, so there is no need
      // to look inside it.
      if (removed_by_name(child) || is_inline_base64_image(child)) {
        doomed.push_back(child);
      } else {
        pending.push_back(child);
      }
    }
  }
  document.detach(doomed);
  return doomed.size();
}

}  // namespace gw::webview
