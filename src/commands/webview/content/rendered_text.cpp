#include "commands/webview/content/rendered_text.h"

#include <cstring>
#include <vector>

#include "commands/webview/content/element_kinds.h"
#include "commands/webview/content/html_document.h"

namespace gw::webview {
namespace {

constexpr std::string_view kBoxMarker = "\xEF\xBF\xBC";  // U+FFFC

bool css_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Lays text out line by line. A space is only written once something visible
// follows it on the same line, so spaces at line ends never appear.
class TextLayout {
 public:
  void text(const char* s, bool preserve) {
    for (; *s; ++s) {
      const char c = *s;
      if (preserve) {
        flush_space();
        out_ += c;
        line_has_content_ = c != '\n';
        continue;
      }
      if (css_space(c)) {
        if (line_has_content_) space_pending_ = true;
      } else {
        flush_space();
        out_ += c;
        line_has_content_ = true;
      }
    }
  }

  void visible(std::string_view s) {
    flush_space();
    out_ += s;
    line_has_content_ = true;
  }

  void block_boundary() {
    space_pending_ = false;
    if (line_has_content_) out_ += '\n';
    line_has_content_ = false;
  }

  void forced_break() {
    space_pending_ = false;
    out_ += '\n';
    line_has_content_ = false;
  }

  // A box inside the line lays out its own content on its own lines.
  // The box's edges (the markers) belong to the outer line, its content to
  // lines of its own.
  void open_box(std::string_view marker) {
    flush_space();
    out_ += marker;
    line_has_content_ = false;
    space_pending_ = false;
  }
  void close_box(std::string_view marker) {
    space_pending_ = false;
    out_ += marker;
    line_has_content_ = true;
  }

  // Like innerText, no line breaks before the first or after the last line.
  std::string take() {
    const auto end = out_.find_last_not_of('\n');
    out_.erase(end == std::string::npos ? 0 : end + 1);
    const auto start = out_.find_first_not_of('\n');
    out_.erase(0, start == std::string::npos ? out_.size() : start);
    return std::move(out_);
  }

 private:
  void flush_space() {
    if (space_pending_) out_ += ' ';
    space_pending_ = false;
  }

  std::string out_;
  bool line_has_content_ = false;
  bool space_pending_ = false;
};

bool shows_inner_content(const GumboNode* el) {
  // Replaced elements show no children; buttons and marquees lay theirs out.
  return is_html(el, GUMBO_TAG_BUTTON) || is_html(el, GUMBO_TAG_MARQUEE) ||
         (el->v.element.tag_namespace != GUMBO_NAMESPACE_HTML);
}

}  // namespace

std::string rendered_text(std::string_view html, RenderedTextOptions options) {
  HtmlDocument document(html);
  TextLayout layout;
  const std::string_view marker = options.mark_boxes ? kBoxMarker : std::string_view();
  struct Frame {
    const GumboNode* node;
    unsigned next;
    Display display;
    bool preserve;
  };
  std::vector<Frame> stack;
  stack.push_back({document.document(), 0, Display::Block, false});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const GumboVector* kids = children_of(frame.node);
    if (frame.next >= kids->length) {
      const Frame done = frame;
      stack.pop_back();
      if (done.display == Display::Block) layout.block_boundary();
      if (done.display == Display::Atomic) layout.close_box(marker);
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(kids->data[frame.next++]);
    if (is_text(child)) {
      layout.text(child->v.text.text, frame.preserve);
      continue;
    }
    if (!is_element(child)) continue;
    const Display display = display_of(child);
    if (display == Display::Hidden) continue;
    if (is_html(child, GUMBO_TAG_BR)) {
      layout.forced_break();
      continue;
    }
    const bool preserve = frame.preserve || preserves_whitespace(child);
    if (display == Display::Block) layout.block_boundary();
    if (display == Display::Atomic) {
      layout.open_box(marker);
      if (!shows_inner_content(child) || is_void_element(child)) {
        layout.close_box(marker);
        continue;
      }
      stack.push_back({child, 0, display, preserve});
      continue;
    }
    if (is_void_element(child)) {
      if (display == Display::Block) layout.block_boundary();
      continue;
    }
    stack.push_back({child, 0, display, preserve});
  }
  return layout.take();
}

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (const char c : text) {
    if (css_space(c) || c == '\f') {
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out += c;
    }
  }
  return out;
}

}  // namespace gw::webview
