#include "commands/webview/content/rendered_text.h"
#include "commands/webview/content/tree_walk.h"

#include <cstring>
#include <vector>

#include "commands/webview/content/element_kinds.h"
#include "commands/webview/content/html_document.h"

namespace gw::webview {
namespace {

constexpr std::string_view kBoxMarker = "\xEF\xBF\xBC";  // U+FFFC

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
      if (is_collapsible_space(c)) {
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
  struct Context {
    Display display;
    bool preserve;
  };
  const GumboNode* root = document.document();
  walk_tree(
      root, Context{Display::Block, false},
      [&](const GumboNode* child, const Context& parent) -> std::optional<Context> {
        if (is_text(child)) {
          layout.text(child->v.text.text, parent.preserve);
          return std::nullopt;
        }
        if (!is_element(child)) return std::nullopt;
        const Display display = display_of(child);
        if (display == Display::Hidden) return std::nullopt;
        if (is_html(child, GUMBO_TAG_BR)) {
          layout.forced_break();
          return std::nullopt;
        }
        const bool preserve = parent.preserve || preserves_whitespace(child);
        if (display == Display::Block) layout.block_boundary();
        if (display == Display::Atomic) {
          layout.open_box(marker);
          if (!shows_inner_content(child) || is_void_element(child)) {
            layout.close_box(marker);
            return std::nullopt;
          }
          return Context{display, preserve};
        }
        if (is_void_element(child)) {
          if (display == Display::Block) layout.block_boundary();
          return std::nullopt;
        }
        return Context{display, preserve};
      },
      [&](const GumboNode*, const Context& done) {
        if (done.display == Display::Block) layout.block_boundary();
        if (done.display == Display::Atomic) layout.close_box(marker);
      });
  return layout.take();
}

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (const char c : text) {
    if (is_css_space(c)) {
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
