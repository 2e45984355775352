#pragma once
// The removal pass on the parsed tree: comments and the elements an agent
// never needs (styles, scripts, metadata, vector graphics, inline base64
// pictures).
#include <string>
#include <string_view>

#include "commands/webview/content/html_document.h"
#include "core/outcome.h"

namespace gw::webview {

// Detaches every comment node and every style, script, meta, link and svg element (anywhere, also
// inside template contents) and every img whose src holds both "data:image"
// and "base64". Returns how many nodes were detached.
std::size_t remove_unwanted_elements(HtmlDocument& document);

}  // namespace gw::webview
