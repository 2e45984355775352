#pragma once
// The removal pass: comments out of the raw markup, then the elements an
// agent never needs (styles, scripts, metadata, vector graphics, inline
// base64 pictures) out of the parsed tree.
#include <string>
#include <string_view>

#include "app/outcome.h"
#include "commands/webview/content/html_document.h"

namespace gw::webview {

// Deletes every "<!--" ... "-->" run (shortest match, across lines) from the
// raw markup. Fails with "Failed to create comment regex: {error}".
Result<std::string> strip_comments(std::string_view html);

// Detaches every style, script, meta, link and svg element (anywhere, also
// inside template contents) and every img whose src holds both "data:image"
// and "base64". Returns how many elements were detached.
std::size_t remove_unwanted_elements(HtmlDocument& document);

}  // namespace gw::webview
