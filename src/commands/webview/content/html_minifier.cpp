/*
 * Turns a parsed document into compact HTML in two passes over the tree. WhitespacePlanner goes
 * first and stores the final characters of each text node in that node; Writer then prints the
 * tree, leaving out comments, optional tags and needless quotes. The writer's sibling and child
 * searches skip text that the first pass emptied, so the passes cannot be swapped. The planned
 * characters live in an arena that has to outlast both.
 */
#include "commands/webview/content/html_minifier.h"
#include "commands/webview/content/tree_walk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "commands/webview/content/css_minifier.h"
#include "commands/webview/content/element_kinds.h"
#include "commands/webview/content/html_serializer.h"

namespace gw::webview {
namespace {

// ---------------------------------------------------------------------------
// Pass 1: decide the text of every text node.
//
// The minified text of a node is kept in the node's original-text slice,
// which the parser fills with a pointer into the source and never reads
// again; the characters live in an arena owned by the minifier.

class Arena {
 public:
  // Hands out bytes by moving a pointer, without alignment, so it suits characters only. A request
  // that does not fit abandons the rest of the current block. A text of 70000 bytes exceeds the
  // 65536 of a normal block and gets one of exactly its own size. Memory is released only with the
  // arena.
  char* allocate(std::size_t n) {
    if (n > left_) {
      const std::size_t size = n > kBlock ? n : kBlock;
      blocks_.push_back(std::make_unique<char[]>(size));
      next_ = blocks_.back().get();
      left_ = size;
    }
    char* p = next_;
    next_ += n;
    left_ -= n;
    return p;
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

// Until the planner has visited a text node, this slice still refers to the raw source; afterwards
// it holds what the writer prints.
GumboStringPiece& minified_text(GumboNode* text) { return text->v.text.original_text; }
const GumboStringPiece& minified_text(const GumboNode* text) { return text->v.text.original_text; }

// The state of the line being filled, as CSS white-space processing sees it.
struct LineState {
  // Spaces are dropped while this is set, because white space at the start of a line does not
  // render.
  bool at_line_start = true;        // nothing rendered on this line yet
  bool after_space = false;         // the last rendered character is a space
  // Lets end_line take back a space written earlier, possibly in another node, once it turns out
  // that nothing visible follows it on the line.
  GumboNode* open_space = nullptr;  // text node whose final space may still vanish
};

// Follows the rendered lines through the tree with a single LineState, which passes from one text
// node to the next across inline elements. That is how `a <b> c</b>` loses its second space
// although the two spaces sit in different nodes.
class WhitespacePlanner {
 public:
  explicit WhitespacePlanner(Arena& arena) : arena_(arena) {}

  void run(GumboNode* document) {
    struct Context {
      Display display;
      bool preserves;     // this element keeps its white space verbatim
      bool in_preserved;  // an ancestor does: nothing here affects the line
      LineState saved;    // outer line, for hidden and atomic elements
    };
    walk_tree(
        document, Context{Display::Block, false, false, {}},
        [&](GumboNode* child, const Context& parent) -> std::optional<Context> {
          // Once an element preserves white space its whole subtree does, even descendants that
          // would not ask for it themselves.
          const bool verbatim = parent.preserves || parent.in_preserved;
          if (is_text(child)) {
            if (verbatim)
              keep_verbatim(child);
            else
              collapse(child);
            return std::nullopt;
          }
          if (!is_element(child)) return std::nullopt;
          Context entry{display_of(child), preserves_whitespace(child), verbatim, {}};
          // Inside a preserved subtree the line state stays untouched; the outermost preserving
          // element has already accounted for it. The leave callback tests in_preserved, which
          // holds the same value, so enter and leave stay paired.
          if (!verbatim) enter(entry.display, entry.preserves, entry.saved, child);
          if (is_void_element(child)) {
            // Children of a void element are not walked and no context is returned for it, so its
            // leave step has to happen here.
            if (!verbatim) leave(entry.display, entry.preserves, entry.saved);
            return std::nullopt;
          }
          return entry;
        },
        [&](GumboNode*, Context& done) {
          if (!done.in_preserved) leave(done.display, done.preserves, done.saved);
        });
  }

 private:
  void enter(Display display, bool preserved, LineState& saved, GumboNode* element) {
    switch (display) {
      case Display::Hidden:
        // The outer line is set aside unchanged, as if the element were not there. In `a
        // <script></script> b` the space before the script still counts, so the one after it is
        // dropped.
        saved = line_;
        line_ = LineState{};
        break;
      case Display::Block:
        end_line();
        break;
      case Display::Atomic:
        // Must come before the save: the restored line then knows that a visible box stands on it,
        // and the spaces on both sides of an image survive.
        commit();
        saved = line_;
        line_ = LineState{};
        break;
      case Display::Inline:
        // A break ends the line without being a block: the space before it is taken back and any
        // space right after it is dropped.
        if (is_html(element, GUMBO_TAG_BR))
          end_line();
        else if (preserved)
          commit();
        break;
    }
  }

  void leave(Display display, bool preserved, LineState& saved) {
    switch (display) {
      case Display::Hidden:
      case Display::Atomic:
        // Has to run before the restore, as it trims the last space inside the box, such as the
        // one in a button holding `OK `. The outer line is not ended.
        end_line();  // the box's own last line ends here
        line_ = saved;
        break;
      case Display::Block:
        end_line();
        break;
      case Display::Inline:
        if (preserved) commit();
        break;
    }
  }

  // Something visible that is not a space was placed on the line.
  void commit() {
    line_.at_line_start = false;
    line_.after_space = false;
    line_.open_space = nullptr;
  }

  // A line ends: a space at its end does not render.
  void end_line() {
    // The slice is known to end in a space, so shortening it by one byte is enough. A node that
    // held nothing else becomes empty, and emitted then skips it.
    if (line_.open_space) --minified_text(line_.open_space).length;
    line_ = LineState{};
  }

  // Points at the parser's own text without copying, so the document must live until writing is
  // done.
  void keep_verbatim(GumboNode* text) { minified_text(text) = {text->v.text.text, std::strlen(text->v.text.text)}; }

  void collapse(GumboNode* text) {
    const char* src = text->v.text.text;
    const std::size_t n = std::strlen(src);
    // Each input byte yields at most one output byte, so n bytes always suffice.
    char* out = arena_.allocate(n);
    std::size_t len = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = src[i];
      if (is_collapsible_space(c)) {
        // At the start of a line `  a  b ` becomes `a b `: the leading spaces go, the double one
        // shrinks to one, and the last stays until end_line takes it back or visible content
        // confirms it.
        if (!line_.at_line_start && !line_.after_space) {
          out[len++] = ' ';
          line_.after_space = true;
        }
      } else {
        out[len++] = c;
        line_.after_space = false;
        line_.at_line_start = false;
      }
    }
    minified_text(text) = {out, len};
    // A node that collapsed to nothing leaves open_space alone, since the space of an earlier node
    // is still the last thing on the line.
    if (len > 0) line_.open_space = out[len - 1] == ' ' ? text : nullptr;
  }

  Arena& arena_;
  LineState line_;
};

// ---------------------------------------------------------------------------
// Pass 2: write the tree.

bool emitted(const GumboNode* node) {
  if (is_element(node)) return true;
  // Relies on the planner having run: a text node that it emptied must not count as a neighbour
  // when tags are omitted.
  if (is_text(node)) return minified_text(node).length > 0;
  return false;  // comments and anything else are dropped
}

const GumboNode* next_emitted_sibling(const GumboNode* node) {
  const GumboNode* parent = node->parent;
  if (!parent) return nullptr;
  const GumboVector* kids = children_of(parent);
  // Starts from the node's stored index, so that index must match its place in the parent's list;
  // HtmlDocument::detach renumbers the children it keeps for this reason.
  for (unsigned i = static_cast<unsigned>(node->index_within_parent) + 1; i < kids->length; ++i) {
    const auto* sibling = static_cast<const GumboNode*>(kids->data[i]);
    if (emitted(sibling)) return sibling;
  }
  return nullptr;
}

const GumboNode* previous_emitted_sibling(const GumboNode* node) {
  const GumboNode* parent = node->parent;
  if (!parent) return nullptr;
  const GumboVector* kids = children_of(parent);
  // Testing before decrementing keeps the unsigned counter from wrapping: index 2 visits 1 and 0,
  // index 0 visits nothing.
  for (unsigned i = static_cast<unsigned>(node->index_within_parent); i-- > 0;) {
    const auto* sibling = static_cast<const GumboNode*>(kids->data[i]);
    if (emitted(sibling)) return sibling;
  }
  return nullptr;
}

const GumboNode* first_emitted_child(const GumboNode* node) {
  // The node must be a document, element or template, because children_of returns null for other
  // kinds.
  const GumboVector* kids = children_of(node);
  for (unsigned i = 0; i < kids->length; ++i) {
    const auto* child = static_cast<const GumboNode*>(kids->data[i]);
    if (emitted(child)) return child;
  }
  return nullptr;
}

bool html_in(const GumboNode* node, std::initializer_list<GumboTag> tags) {
  // A null node gives false, so callers can pass a missing sibling directly and have it treated as
  // not in the list.
  if (!node || !is_element(node) || node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  for (GumboTag t : tags) {
    if (node->v.element.tag == t) return true;
  }
  return false;
}

bool starts_with_space(const GumboNode* node) {
  return node && is_text(node) && minified_text(node).length > 0 && is_collapsible_space(minified_text(node).data[0]);
}

// Parents whose end tag makes the parser close an open p, li, dd or dt
// (they generate implied end tags). Under any other parent, such as a span,
// the parser would ignore the parent's end tag instead.
bool closes_implied_children(const GumboNode* parent) {
  if (parent->type == GUMBO_NODE_TEMPLATE) return true;
  return html_in(parent,
                 {GUMBO_TAG_ADDRESS,  GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BUTTON,
                  GUMBO_TAG_CENTER,   GUMBO_TAG_DETAILS,    GUMBO_TAG_DIR,     GUMBO_TAG_DIV,        GUMBO_TAG_DL,
                  GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,     GUMBO_TAG_HEADER,
                  GUMBO_TAG_HGROUP,   GUMBO_TAG_LISTING,    GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,       GUMBO_TAG_NAV,
                  GUMBO_TAG_OL,       GUMBO_TAG_PRE,        GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,    GUMBO_TAG_UL,
                  GUMBO_TAG_LI,       GUMBO_TAG_DD,         GUMBO_TAG_DT,      GUMBO_TAG_TD,         GUMBO_TAG_TH,
                  GUMBO_TAG_CAPTION,  GUMBO_TAG_FORM,       GUMBO_TAG_BODY,    GUMBO_TAG_HTML,       GUMBO_TAG_H1,
                  GUMBO_TAG_H2,       GUMBO_TAG_H3,         GUMBO_TAG_H4,      GUMBO_TAG_H5,         GUMBO_TAG_H6,
                  GUMBO_TAG_OBJECT,   GUMBO_TAG_APPLET,     GUMBO_TAG_MARQUEE});
}

// Prints the planned tree into a string supplied by the caller. The omission rules look only at
// emitted neighbours, because those are what a parser will meet when it reads the output. quirks_
// affects a single rule, that of a paragraph followed by a table.
class Writer {
 public:
  Writer(std::string& out, bool quirks) : out_(out), quirks_(quirks) {}

  void write(const GumboNode* document) {
    const GumboDocument& doc = document->v.document;
    if (doc.has_doctype) {
      out_ += "<!DOCTYPE ";
      out_ += doc.name;
      out_ += '>';
    }
    walk_tree(
        document, true,
        [&](const GumboNode* child, bool) -> std::optional<bool> {
          if (is_text(child)) {
            write_text(child);
            return std::nullopt;
          }
          if (!is_element(child)) return std::nullopt;
          write_start_tag(child);
          // Without a returned context the walk does not descend, and these elements get no end
          // tag.
          if (is_void_element(child) || self_closed(child)) return std::nullopt;
          return true;
        },
        [&](const GumboNode* done, bool) {
          // The document node itself has no tags.
          if (done->type != GUMBO_NODE_DOCUMENT) write_end_tag(done);
        });
  }

 private:
  // Foreign (SVG, MathML) elements without content close themselves.
  static bool self_closed(const GumboNode* el) {
    // An element holding only comments or emptied text counts as empty too. Start tag, end tag and
    // walk all ask this same question and so agree on the form written.
    return el->v.element.tag_namespace != GUMBO_NAMESPACE_HTML && !first_emitted_child(el);
  }

  void write_text(const GumboNode* text) {
    const GumboStringPiece& piece = minified_text(text);
    const GumboNode* parent = text->parent;
    // A parser does not decode character references in raw text, so an escape written there would
    // become part of the script or style.
    if (parent && is_element(parent) && is_raw_text_element(parent)) {
      out_.append(piece.data, piece.length);
      return;
    }
    escape_text(piece.data, piece.length);
  }

  // Only what the tokenizer would misread is escaped: an ampersand that could
  // start a character reference, a "<" that could start a tag or comment.
  void escape_text(const char* s, std::size_t n) {
    // Start of the stretch not copied yet. Unchanged characters are appended in one piece when a
    // replacement is due, and the remainder after the loop.
    std::size_t run = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = s[i];
      if (c != '&' && c != '<') continue;
      // For `x&y` the ampersand is escaped, for `x & y` it stays. A less-than sign that ends the
      // node is escaped because whatever is written next could complete a tag.
      const char next = i + 1 < n ? s[i + 1] : '\0';
      const char* replacement = nullptr;
      if (c == '&' && could_start_reference(next))
        replacement = "&amp;";
      else if (c == '<' && (i + 1 == n || is_alpha(next) || next == '/' || next == '!' || next == '?'))
        replacement = "&lt;";
      if (!replacement) continue;
      out_.append(s + run, i - run);
      out_ += replacement;
      run = i + 1;
    }
    out_.append(s + run, n - run);
  }

  static bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool could_start_reference(char c) { return is_alpha(c) || (c >= '0' && c <= '9') || c == '#'; }

  bool omit_start_tag(const GumboNode* el) const {
    // Attributes can be written only on a start tag, so an element that has any keeps it.
    if (el->v.element.attributes.length > 0 || el->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    const GumboNode* first = first_emitted_child(el);
    switch (el->v.element.tag) {
      case GUMBO_TAG_HTML:
        return true;  // comments, the only thing that forbids it, are dropped
      case GUMBO_TAG_HEAD:
        return !first || is_element(first);
      case GUMBO_TAG_BODY:
        // These would be put into the head if the body start tag were missing.
        return !starts_with_space(first) &&
               !html_in(first, {GUMBO_TAG_META, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_LINK, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE,
                                GUMBO_TAG_TEMPLATE, GUMBO_TAG_TITLE, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT,
                                GUMBO_TAG_BGSOUND, GUMBO_TAG_NOFRAMES}) &&
               !(first && first->type == GUMBO_NODE_TEMPLATE);
      case GUMBO_TAG_COLGROUP:
        // The previous colgroup may have lost its end tag; without a start tag here its neighbour
        // would take in these columns.
        return html_in(first, {GUMBO_TAG_COL}) && !html_in(previous_emitted_sibling(el), {GUMBO_TAG_COLGROUP});
      case GUMBO_TAG_TBODY:
        // The same holds for table sections: after one whose end tag was omitted, a bare row would
        // join that section.
        return html_in(first, {GUMBO_TAG_TR}) &&
               !html_in(previous_emitted_sibling(el), {GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT});
      default:
        return false;
    }
  }

  bool omit_end_tag(const GumboNode* el) const {
    // A template needs its end tag, since nothing that follows closes it implicitly.
    if (el->v.element.tag_namespace != GUMBO_NAMESPACE_HTML || el->type == GUMBO_NODE_TEMPLATE) return false;
    const GumboNode* next = next_emitted_sibling(el);
    const GumboNode* parent = el->parent;
    switch (el->v.element.tag) {
      case GUMBO_TAG_HTML:
      case GUMBO_TAG_BODY:
        return true;
      case GUMBO_TAG_HEAD:
      case GUMBO_TAG_COLGROUP:
      case GUMBO_TAG_CAPTION:
        // White space after the missing end tag would be read as still belonging to this element.
        return !starts_with_space(next);
      case GUMBO_TAG_LI:
        // A following li closes this one. As the last child it depends on the parent: in a ul the
        // end tag can go, in a custom element it must stay.
        return next ? html_in(next, {GUMBO_TAG_LI}) : closes_implied_children(parent);
      case GUMBO_TAG_DT:
        // With no sibling this is false, so a dt at the end of its list keeps its end tag.
        return html_in(next, {GUMBO_TAG_DT, GUMBO_TAG_DD});
      case GUMBO_TAG_DD:
        return next ? html_in(next, {GUMBO_TAG_DT, GUMBO_TAG_DD}) : closes_implied_children(parent);
      case GUMBO_TAG_P:
        if (!next) return closes_implied_children(parent);
        if (html_in(next, {GUMBO_TAG_TABLE})) return !quirks_;  // in quirks mode a table nests in the p
        return html_in(
            next, {GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_DETAILS,
                   GUMBO_TAG_DIV,     GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
                   GUMBO_TAG_FOOTER,  GUMBO_TAG_FORM,    GUMBO_TAG_H1,       GUMBO_TAG_H2,         GUMBO_TAG_H3,
                   GUMBO_TAG_H4,      GUMBO_TAG_H5,      GUMBO_TAG_H6,       GUMBO_TAG_HEADER,     GUMBO_TAG_HGROUP,
                   GUMBO_TAG_HR,      GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,     GUMBO_TAG_NAV,        GUMBO_TAG_OL,
                   GUMBO_TAG_P,       GUMBO_TAG_PRE,     GUMBO_TAG_SECTION,  GUMBO_TAG_UL});
      case GUMBO_TAG_RT:
      case GUMBO_TAG_RP:
        return !next || html_in(next, {GUMBO_TAG_RT, GUMBO_TAG_RP});
      case GUMBO_TAG_OPTGROUP:
        return !next || html_in(next, {GUMBO_TAG_OPTGROUP});
      case GUMBO_TAG_OPTION:
        return !next || html_in(next, {GUMBO_TAG_OPTION, GUMBO_TAG_OPTGROUP});
      case GUMBO_TAG_THEAD:
        // A thead that is the last child keeps its end tag, unlike tbody and tfoot.
        return html_in(next, {GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT});
      case GUMBO_TAG_TBODY:
        return !next || html_in(next, {GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT});
      case GUMBO_TAG_TFOOT:
        return !next;
      case GUMBO_TAG_TR:
        return !next || html_in(next, {GUMBO_TAG_TR});
      case GUMBO_TAG_TD:
      case GUMBO_TAG_TH:
        return !next || html_in(next, {GUMBO_TAG_TD, GUMBO_TAG_TH});
      default:
        return false;
    }
  }

  void write_start_tag(const GumboNode* el) {
    if (!omit_start_tag(el)) {
      out_ += '<';
      out_ += element_name(el, scratch_);
      // Directly after an unquoted value a slash would be read as part of it: `r=5/>` gives the
      // value `5/`. Hence the space before the slash in that case.
      const bool last_unquoted = write_attributes(el);
      if (self_closed(el))
        out_ += last_unquoted ? " />" : "/>";
      else
        out_ += '>';
    }
    if (drops_leading_newline(el)) {
      const GumboNode* first = first_emitted_child(el);
      // The parser swallows one newline after these start tags. If the text itself begins with a
      // newline, a second one is written so that the real one survives. Emitted text has at least
      // one byte, so reading the first is valid.
      if (first && is_text(first) && minified_text(first).data[0] == '\n') out_ += '\n';
    }
  }

  void write_end_tag(const GumboNode* el) {
    if (is_void_element(el) || self_closed(el) || omit_end_tag(el)) return;
    out_ += "</";
    out_ += element_name(el, scratch_);
    out_ += '>';
  }

  // Returns whether the last attribute was written without quotes.
  bool write_attributes(const GumboNode* el) {
    const GumboVector& attrs = el->v.element.attributes;
    const bool html = el->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
    bool last_unquoted = false;
    for (unsigned i = 0; i < attrs.length; ++i) {
      const auto* attr = static_cast<const GumboAttribute*>(attrs.data[i]);
      const std::string_view name = attr->name;
      std::string_view value = attr->value;
      if (html && el->v.element.tag == GUMBO_TAG_INPUT && name == "type" && equals_ignoring_case(value, "text")) {
        // Leaves last_unquoted as it was, because the attribute written before this one is still
        // the last in the output.
        continue;  // the default type
      }
      if (attr->attr_namespace == GUMBO_ATTR_NAMESPACE_NONE) {
        if (name == "style") {
          // value is only a view, so the new string is kept in a member until it has been written;
          // the next style or class attribute overwrites it.
          value_buffer_ = minify_style_declarations(value);
          value = value_buffer_;
        } else if (name == "class") {
          value_buffer_ = collapse_token_list(value);
          value = value_buffer_;
        } else if (html && is_boolean_attribute(name) && equals_ignoring_case(value, name)) {
          value = {};
        }
      }
      out_ += ' ';
      append_attribute_name(out_, attr);
      last_unquoted = false;
      // A bare name is read back as an attribute with an empty value, so nothing is lost.
      if (value.empty()) continue;
      out_ += '=';
      if (can_be_unquoted(value)) {
        escape_attribute(value, '\0');
        last_unquoted = true;
        continue;
      }
      const auto doubles = std::count(value.begin(), value.end(), '"');
      const auto singles = std::count(value.begin(), value.end(), '\'');
      // Picks the quote that occurs less often in the value and so needs fewer escapes; a tie goes
      // to double quotes. Two doubles and one single give single quotes and one escape.
      const char quote = doubles > singles ? '\'' : '"';
      out_ += quote;
      escape_attribute(value, quote);
      out_ += quote;
    }
    return last_unquoted;
  }

  // A quote of NUL means an unquoted value, in which only ampersands can need escaping. An
  // ampersand in last place stays as it is, since a quote, a space or the end of the tag follows
  // it.
  void escape_attribute(std::string_view value, char quote) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (c == '&' && i + 1 < value.size() && could_start_reference(value[i + 1]))
        out_ += "&amp;";
      else if (quote && c == quote)
        out_ += quote == '"' ? "&#34;" : "&#39;";
      else
        out_ += c;
    }
  }

  // An empty value would pass this test, but write_attributes has already handled it by writing
  // the name alone.
  static bool can_be_unquoted(std::string_view value) {
    for (const char c : value) {
      switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\f':
        case '\r':
        case '"':
        case '\'':
        case '=':
        case '<':
        case '>':
        case '`':
          return false;
        default:
          break;
      }
    }
    return true;
  }

  static std::string collapse_token_list(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    bool space = false;
    for (const char c : value) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
        // Spaces before the first token are ignored because out is still empty, and trailing ones
        // are never written because no token follows: `  a   b ` becomes `a b`.
        space = !out.empty();
      } else {
        if (space) out += ' ';
        space = false;
        out += c;
      }
    }
    return out;
  }

  // Only a is folded, so b must already be in lower case.
  static bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = a[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
      if (x != b[i]) return false;
    }
    return true;
  }

  static bool is_boolean_attribute(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "allowfullscreen", "async",    "autofocus", "autoplay",   "checked",
        "controls",        "default",  "defer",     "disabled",   "formnovalidate",
        "hidden",          "inert",    "ismap",     "itemscope",  "loop",
        "multiple",        "muted",    "nomodule",  "novalidate", "open",
        "playsinline",     "readonly", "required",  "reversed",   "selected"};
    // The comparison is exact and the list is in lower case, which also gives equals_ignoring_case
    // the lower-case name it needs.
    for (std::string_view n : kNames) {
      if (n == name) return true;
    }
    return false;
  }

  std::string& out_;
  bool quirks_;
  // Backing store for names returned by element_name, which may be views into it; each name is
  // appended before the next call.
  std::string scratch_;
  std::string value_buffer_;
};

}  // namespace

std::string minify_document(HtmlDocument& document, std::size_t size_hint) {
  // Declared before both passes because the text slices point into it. Once it is destroyed on
  // return, the slices in the tree are no longer valid to read.
  Arena arena;
  WhitespacePlanner(arena).run(document.document());
  std::string out;
  // The hint only avoids reallocation; a wrong value does not change the result.
  out.reserve(size_hint);
  Writer(out, document.quirks_mode()).write(document.document());
  return out;
}

}  // namespace gw::webview
