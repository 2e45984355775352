#pragma once
// A bound on element nesting applied to raw markup before it is parsed. The
// parser's tree building slows down with the depth of open elements (its
// scope checks walk the stack of open elements), so a hostile page of a few
// hundred thousand nested tags would stall the command. Start and end tags
// past the bound are dropped; their text stays, in order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gw::webview {

inline constexpr std::size_t kMaxNesting = 1000;

// The markup with no element nested deeper than `max_depth`, or nothing when
// it already is (the common case: no copy is made).
std::optional<std::string> bound_nesting(std::string_view html, std::size_t max_depth = kMaxNesting);

}  // namespace gw::webview
