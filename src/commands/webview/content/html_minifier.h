#pragma once
// The minifying serialiser: writes a parsed document back as the shortest
// markup that a standards-conforming parser turns into the same tree and a
// browser renders with the same text.
//
// What it does (the options we run with):
// - collapses white space that does not render: runs become one space inside
//   a line; space at the start or end of a line (next to a block boundary or
//   a <br>) and space inside hidden elements between lines goes; pre,
//   textarea, listing, xmp, plaintext, script, style and elements styled with
//   a preserving white-space keep theirs verbatim;
// - omits optional start and end tags (html, head, body, li, p, td, ...)
//   where the parser restores them, also the html and head start tags;
// - drops comments (also server-side-include ones) and processing
//   instructions the parser turned into comments;
// - writes attribute values unquoted where that is conforming, else with the
//   quote that needs less escaping; empty values and boolean attributes as
//   bare names; minifies CSS in style attributes and class lists; drops
//   type=text on input;
// - writes only the character references the parser needs, and keeps the
//   doctype as it is.
#include <string>

#include "commands/webview/content/html_document.h"

namespace gw::webview {

// Records the minified text of each text node inside the document, so the
// document must be one this call may change (text nodes' source slices).
// `size_hint`: the length of the parsed markup, to size the output once.
std::string minify_document(HtmlDocument& document, std::size_t size_hint = 0);

}  // namespace gw::webview
