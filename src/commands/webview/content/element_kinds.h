#pragma once
// How an element takes part in text layout, after the browser's default style
// sheet: this decides where white space is significant and where it is not.
#include <gumbo.h>

namespace gw::webview {

enum class Display {
  Inline,  // part of the surrounding line (span, a, b, custom elements, ...)
  Block,   // starts and ends a line (div, p, li, table parts, ...)
  Atomic,  // a box inside the line with its own content (img, button, select, ...)
  Hidden,  // not rendered at all (head, template, [hidden], display:none, ...)
};

Display display_of(const GumboNode* element);

// Elements whose white space is kept as written: pre-formatted and raw-text
// elements, and elements whose style attribute asks for preserved white space.
bool preserves_whitespace(const GumboNode* element);

// Elements without content or end tag.
bool is_void_element(const GumboNode* element);

// Elements whose text is written without escaping (raw text).
bool is_raw_text_element(const GumboNode* element);

// pre, textarea and listing drop one newline right after their start tag.
bool drops_leading_newline(const GumboNode* element);

}  // namespace gw::webview
