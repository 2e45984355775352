/*
 * Turns a parsed tree back into markup by appending to one output string. After the doctype, a
 * tree walk drives the rest: the visit step writes start tags and leaf nodes, and the leave step
 * writes the end tag once an element's children are done. Text and attribute values share one
 * escaping routine, which the content of raw-text elements bypasses.
 */
#include "commands/webview/content/html_serializer.h"
#include "commands/webview/content/tree_walk.h"

#include <vector>

#include "commands/webview/content/element_kinds.h"
#include "commands/webview/content/html_document.h"

namespace gw::webview {
namespace {

void escape(std::string& out, const char* text, bool attribute_mode) {
  // Plain runs are appended in one piece; only the few special bytes are
  // looked at one by one.
  const char* run = text;
  // Each replacement first flushes the plain run before it. For "a&b" the loop appends "a", then
  // the reference, restarts the run at "b", and flushes that at the terminator.
  for (const char* p = text;; ++p) {
    const char c = *p;
    const char* replacement = nullptr;
    std::size_t skip = 1;
    switch (c) {
      case '\0':
        out.append(run, p - run);
        return;
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        if (attribute_mode) replacement = "&quot;";
        break;
      case '\xC2':
        // A no-break space is the two bytes C2 A0. Reading p[1] stays in bounds, because after a
        // final C2 it is the terminator.
        if (static_cast<unsigned char>(p[1]) == 0xA0) {
          replacement = "&nbsp;";
          skip = 2;
        }
        break;
      default:
        break;
    }
    if (!replacement) continue;
    out.append(run, p - run);
    out += replacement;
    // The loop's own ++p consumes the last replaced byte, so only the extra ones are added here.
    p += skip - 1;
    run = p + 1;
  }
}

void write_start_tag(std::string& out, const GumboNode* el, std::string& scratch) {
  out += '<';
  out += element_name(el, scratch);
  const GumboVector& attrs = el->v.element.attributes;
  for (unsigned i = 0; i < attrs.length; ++i) {
    const auto* attr = static_cast<const GumboAttribute*>(attrs.data[i]);
    out += ' ';
    append_attribute_name(out, attr);
    out += "=\"";
    escape(out, attr->value, true);
    out += '"';
  }
  out += '>';
}

bool parent_is_raw_text(const GumboNode* node) {
  const GumboNode* parent = node->parent;
  return parent && is_element(parent) && is_raw_text_element(parent);
}

void write_leaf(std::string& out, const GumboNode* node) {
  switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
      // The parser doesn't decode character references in raw text, so escaping there would change
      // the content on the next parse.
      if (parent_is_raw_text(node))
        out += node->v.text.text;
      else
        escape(out, node->v.text.text, false);
      break;
    case GUMBO_NODE_COMMENT:
      out += "<!--";
      out += node->v.text.text;
      out += "-->";
      break;
    default:
      break;
  }
}

}  // namespace

void append_attribute_name(std::string& out, const GumboAttribute* attr) {
  switch (attr->attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      out += "xlink:";
      break;
    case GUMBO_ATTR_NAMESPACE_XML:
      out += "xml:";
      break;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      // The plain xmlns attribute is in this namespace too and must stay unprefixed.
      if (std::string_view(attr->name) != "xmlns") out += "xmlns:";
      break;
    default:
      break;
  }
  out += attr->name;
}

std::string serialize_html(const GumboNode* document) {
  std::string out;
  serialize_html_to(document, out);
  return out;
}

void serialize_html_to(const GumboNode* document, std::string& out, std::size_t size_hint) {
  out.clear();
  // Leaves an eighth of headroom for text that grows through escaping: a hint of 8000 reserves
  // 9000 bytes.
  out.reserve(size_hint + size_hint / 8);
  std::string scratch;
  const GumboDocument& doc = document->v.document;
  if (doc.has_doctype) {
    out += "<!DOCTYPE ";
    out += doc.name;
    out += '>';
  }
  walk_tree(
      document, true,
      [&](const GumboNode* child, bool) -> std::optional<bool> {
        if (!is_element(child)) {
          write_leaf(out, child);
          return std::nullopt;
        }
        write_start_tag(out, child, scratch);
        // Returning nothing also skips the leave step, so a void element gets no end tag.
        if (is_void_element(child)) return std::nullopt;
        if (drops_leading_newline(child) && child->v.element.children.length > 0) {
          const auto* first = static_cast<const GumboNode*>(child->v.element.children.data[0]);
          if (is_text(first) && first->v.text.text[0] == '\n') out += '\n';
        }
        return true;
      },
      [&](const GumboNode* done, bool) {
        // The walk leaves the root last, and the document node has no tag to close.
        if (done->type == GUMBO_NODE_DOCUMENT) return;
        out += "</";
        out += element_name(done, scratch);
        out += '>';
      });
}

}  // namespace gw::webview
