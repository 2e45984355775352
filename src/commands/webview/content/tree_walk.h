#pragma once
// The one depth-first walk over a parsed page. It keeps its own stack, because
// pages nest far deeper than the thread's stack would allow by recursion.
#include "commands/webview/content/html_document.h"

#include <optional>
#include <vector>

namespace gw::webview {

// Visits every node under `root` in document order. `visit(node, parent_state)`
// is called for each child node (text, element, comment…); it answers the state
// to walk the node's children with, or nothing to skip them. `leave(node,
// state)` is called after the children of every node that was entered, and last
// for `root` itself.
template <class Node, class State, class Visit, class Leave>
void walk_tree(Node* root, State root_state, Visit&& visit, Leave&& leave) {
  struct Frame {
    Node* node;
    unsigned next;
    State state;
  };
  std::vector<Frame> stack;
  stack.push_back({root, 0, std::move(root_state)});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const GumboVector* kids = children_of(frame.node);
    if (kids == nullptr || frame.next >= kids->length) {
      Frame done = std::move(frame);
      stack.pop_back();
      leave(done.node, done.state);
      continue;
    }
    auto* child = static_cast<Node*>(kids->data[frame.next++]);
    // `frame` may move when the stack grows: read the parent's state first.
    std::optional<State> entered = visit(child, static_cast<const State&>(frame.state));
    if (entered) stack.push_back({child, 0, std::move(*entered)});
  }
}

// White space as CSS text layout collapses it (a form feed is not among it).
inline bool is_collapsible_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// White space as CSS syntax reads it.
inline bool is_css_space(char c) { return is_collapsible_space(c) || c == '\f'; }

}  // namespace gw::webview
