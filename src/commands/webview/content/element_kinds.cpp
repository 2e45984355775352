/*
 * Classifies a parsed element for the minifier by its tag, namespace and attributes. display_of
 * looks first for hiding by attribute or style, then sets SVG and MathML apart, and only then
 * consults the table of HTML tags. Inline styles are not parsed but scanned in place as
 * NUL-terminated text. The exported functions read the element part of the node, so they must be
 * given an element or template node.
 */
#include "commands/webview/content/element_kinds.h"
#include "commands/webview/content/tree_walk.h"

#include <cstring>
#include <string_view>

#include "commands/webview/content/html_document.h"

namespace gw::webview {
namespace {

bool html_tag_in(const GumboNode* el, std::initializer_list<GumboTag> tags) {
  // SVG and MathML elements can carry the same tag constants as HTML ones, for example title,
  // style or script, so the tag alone proves nothing.
  if (el->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  for (GumboTag t : tags) {
    if (el->v.element.tag == t) return true;
  }
  return false;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Finds `property: value...` in an inline style and returns the start of the
// value (ASCII case-insensitive property match), or nullptr.
const char* find_declaration(const char* style, const char* property) {
  // Only the style side is folded to lower case, so property must be passed in lower case. Looking
  // for `display` in `color:red; display : none` returns a pointer to `none`.
  const std::size_t n = std::strlen(property);
  for (const char* p = style; *p; ++p) {
    std::size_t i = 0;
    while (i < n && p[i] && lower(p[i]) == property[i]) ++i;
    if (i != n) continue;
    // Must be a whole property name: preceded by start, ';', '{' or space.
    if (p != style) {
      const char before = p[-1];
      if (!(before == ';' || is_css_space(before))) continue;
    }
    const char* q = p + n;
    while (is_css_space(*q)) ++q;
    // This rejects longer names: `white-space` matches the first 11 characters of
    // `white-space-collapse:preserve`, but a hyphen follows instead of a colon.
    if (*q != ':') continue;
    ++q;
    while (is_css_space(*q)) ++q;
    return q;
  }
  return nullptr;
}

// A prefix test, not a whole-word one: `pre` also accepts `pre-wrap` and `pre-line`. word must be
// in lower case. A value that is too short fails at its terminating NUL, so nothing is read past
// its end.
bool value_starts_with(const char* value, const char* word) {
  while (*word) {
    if (lower(*value) != *word) return false;
    ++value;
    ++word;
  }
  return true;
}

bool style_hides(const GumboNode* el) {
  const char* style = attribute_value(el, "style");
  if (!style) return false;
  const char* value = find_declaration(style, "display");
  return value && value_starts_with(value, "none");
}

bool style_preserves_whitespace(const GumboNode* el) {
  const char* style = attribute_value(el, "style");
  if (!style) return false;
  // A white-space declaration settles the question alone; white-space-collapse is looked at only
  // when there is none.
  if (const char* value = find_declaration(style, "white-space")) {
    return value_starts_with(value, "pre") || value_starts_with(value, "break-spaces");
  }
  if (const char* value = find_declaration(style, "white-space-collapse")) {
    // Any value other than collapse counts as preserving, which at worst keeps white space that
    // could have gone.
    return !value_starts_with(value, "collapse");
  }
  return false;
}

// Switches on the tag without looking at the namespace, so display_of must have dealt with foreign
// elements before calling it.
Display html_display(const GumboNode* el) {
  switch (el->v.element.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_NOSCRIPT:  // pages are shown with scripting on
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_DATALIST:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_RP:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_BGSOUND:
      return Display::Hidden;
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_FRAME:
      return Display::Block;
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_IMAGE:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_METER:
    case GUMBO_TAG_PROGRESS:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_MARQUEE:
      return Display::Atomic;
    case GUMBO_TAG_UNKNOWN: {
      // Newer standard elements the parser has no constant for.
      std::string scratch;
      // The name may be a view into scratch, so scratch has to stay alive as long as name is used.
      const std::string_view name = element_name(el, scratch);
      if (name == "search" || name == "dialog") {
        return name == "dialog" && !attribute_value(el, "open") ? Display::Hidden : Display::Block;
      }
      if (name == "slot") return Display::Inline;
      return Display::Inline;
    }
    // br lands here too; the white-space pass recognises it by tag and ends the line itself.
    default:
      return Display::Inline;
  }
}

}  // namespace

Display display_of(const GumboNode* el) {
  // The mere presence of the hidden attribute counts, whatever its value. This comes before the
  // namespace test, so it applies to SVG and MathML elements as well.
  if (attribute_value(el, "hidden") || style_hides(el)) return Display::Hidden;
  if (el->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) {
    // An svg or math root is a box in the line; what is inside it is laid
    // out by its own rules, which we treat as one line.
    const GumboNode* parent = el->parent;
    // An svg directly inside a p is Atomic, while a path or a nested svg inside that svg has a
    // foreign parent and is Inline.
    const bool foreign_root = !parent || !is_element(parent) || parent->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
    return foreign_root ? Display::Atomic : Display::Inline;
  }
  if (el->type == GUMBO_NODE_TEMPLATE) return Display::Hidden;
  if (el->v.element.tag == GUMBO_TAG_INPUT) {
    const char* type = attribute_value(el, "type");
    // The length test turns the prefix match into a whole match that ignores case: `HIDDEN`
    // passes, `hidden2` does not.
    if (type && std::strlen(type) == 6 && value_starts_with(type, "hidden")) return Display::Hidden;
  }
  return html_display(el);
}

bool preserves_whitespace(const GumboNode* el) {
  if (html_tag_in(el, {GUMBO_TAG_PRE, GUMBO_TAG_TEXTAREA, GUMBO_TAG_LISTING, GUMBO_TAG_PLAINTEXT, GUMBO_TAG_XMP,
                       GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES})) {
    return true;
  }
  // Unlike the tag list, the style is consulted for elements of every namespace.
  return style_preserves_whitespace(el);
}

bool is_void_element(const GumboNode* el) {
  // A foreign element never counts as void, even if its tag is listed here; the writer closes
  // empty ones in its own way.
  return html_tag_in(
      el, {GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR, GUMBO_TAG_COL,
           GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR, GUMBO_TAG_IMG, GUMBO_TAG_INPUT, GUMBO_TAG_KEYGEN,
           GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR});
}

bool is_raw_text_element(const GumboNode* el) {
  return html_tag_in(el, {GUMBO_TAG_STYLE, GUMBO_TAG_SCRIPT, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED,
                          GUMBO_TAG_NOFRAMES, GUMBO_TAG_PLAINTEXT});
}

bool drops_leading_newline(const GumboNode* el) {
  return html_tag_in(el, {GUMBO_TAG_PRE, GUMBO_TAG_TEXTAREA, GUMBO_TAG_LISTING});
}

}  // namespace gw::webview
