/*
 * Walks the parsed tree in document order with its own stack instead of recursion, so deeply
 * nested input cannot exhaust the call stack. Attribute values and text are left out of the
 * comparison.
 */
#include "dom_outline.h"

#include <vector>

#include "commands/webview/content/html_document.h"

namespace gw::webview::testing {

std::string element_outline(std::string_view html) {
  HtmlDocument document(html);
  std::string out;
  std::string scratch;
  struct Frame {
    const GumboNode* node;
    unsigned next;
  };
  std::vector<Frame> stack{{document.document(), 0}};
  while (!stack.empty()) {
    // This reference points into the vector, so it must not be used after the push_back at the end
    // of the loop, which may move the frames.
    Frame& frame = stack.back();
    const GumboVector* kids = children_of(frame.node);
    if (frame.next >= kids->length) {
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(kids->data[frame.next++]);
    if (!is_element(child)) continue;
    // The document node holds the bottom frame and prints no line, so the root element gets no
    // indent and its children get one space.
    out.append(stack.size() - 1, ' ');
    out += element_name(child, scratch);
    const GumboVector& attrs = child->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i) {
      const std::string_view name = static_cast<const GumboAttribute*>(attrs.data[i])->name;
      // The minifier drops type=text on input: the default, same element.
      if (name == "type" && is_html(child, GUMBO_TAG_INPUT)) continue;
      out += ' ';
      out += name;
    }
    out += '\n';
    stack.push_back({child, 0});
  }
  return out;
}

}  // namespace gw::webview::testing
