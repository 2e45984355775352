#pragma once
// Compaction of a page's markup for the language model: comments, styles,
// scripts, metadata, vector graphics and inline base64 pictures go, then the
// rest is minified. Pure functions on text; safe to call from any thread.
#include <string>
#include <string_view>

#include "core/outcome.h"

namespace gw::webview {

// The whole compaction (what get_content applies to a page's markup): the
// removal pass, then the minifier, parsing the markup once. Logs the figures
// of each step at debug level. Fails with the removal pass's error texts.
Result<std::string> compact_html(std::string_view html);

// The removal pass alone: the markup is parsed as a document; comments,
// style, script, meta, link and svg elements and inline base64 img elements
// are detached, and the document is serialised again. Comments are removed
// from the tree, not the raw text, so a "<!--" inside a script string cannot
// swallow the page after it. Errors: "Failed to serialize HTML: {error}",
// "Failed to convert serialized HTML to string: {error}".
Result<std::string> remove_tags_from_html(std::string_view html);

// The minifier alone, on any markup (parsed as a whole document). Error:
// "Failed to convert compressed HTML to string: {error}".
Result<std::string> minify_html_content(std::string_view html);

}  // namespace gw::webview
