#pragma once
// Minifies the declaration list of a style attribute: drops comments and the
// white space that CSS does not need, keeps strings, url() and calc() intact.
#include <string>
#include <string_view>

namespace gw::webview {

std::string minify_style_declarations(std::string_view css);

}  // namespace gw::webview
