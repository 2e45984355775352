#pragma once
// A comparable outline of a parsed document's elements: one line per element
// with its depth, qualified name and attribute names, in document order.
// Two markups with the same outline build the same element tree.
#include <string>
#include <string_view>

namespace gw::webview::testing {

std::string element_outline(std::string_view html);

}  // namespace gw::webview::testing
