#pragma once
// The text a browser shows for a page, close to document.body.innerText: hidden
// elements (head, template, [hidden], display:none, ...) give nothing, block
// boxes and <br> break lines, white space collapses as CSS "normal" does, and
// pre-formatted elements keep theirs. The default style sheet decides what is
// a block; author style sheets are not applied.
#include <string>
#include <string_view>

namespace gw::webview {

struct RenderedTextOptions {
  // Write U+FFFC for each replaced box (img, input, button, ...) with the text
  // a button or similar box shows inside it between the markers. innerText
  // shows nothing for these; the markers make a check see space lost beside a
  // picture.
  bool mark_boxes = false;
};

std::string rendered_text(std::string_view html, RenderedTextOptions options = {});

// Every run of white space as one space, none at the ends: the form in which
// two renderings are compared.
std::string collapse_whitespace(std::string_view text);

}  // namespace gw::webview
