#pragma once
// The HTML serialisation algorithm (the one behind outerHTML) for a whole
// document tree.
#include <gumbo.h>

#include <cstddef>
#include <string>

namespace gw::webview {

// Writes the document's children in order: doctype, comments, the html
// element. Text is escaped as the algorithm says (&, no-break space, <, > in
// text; &, no-break space, ", <, > in attribute values); raw-text elements are
// written verbatim. One deliberate addition to the algorithm: a pre, textarea
// or listing whose text starts with a newline gets an extra newline after its
// start tag, because the parser drops the first one and the round trip would
// otherwise lose it.
std::string serialize_html(const GumboNode* document);

// The same into `out` (cleared first), reusing its capacity; `size_hint` is
// the length of the parsed markup, to size the output once.
void serialize_html_to(const GumboNode* document, std::string& out, std::size_t size_hint = 0);

// Appends the qualified attribute name (xlink:, xml:, xmlns: prefixes).
void append_attribute_name(std::string& out, const GumboAttribute* attr);

}  // namespace gw::webview
