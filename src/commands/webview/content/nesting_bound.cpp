/*
 * Limits how deeply tags nest by scanning raw markup, without building a tree. The same scan
 * serves twice: a first run stops at the first start tag past the limit, and a second run, made
 * only if there was one, writes the shortened copy. It keeps a single depth counter, not a stack
 * of names, and steps over comments and the content of kept raw-text elements so that tag-like
 * bytes there don't move the counter.
 */
#include "commands/webview/content/nesting_bound.h"

#include <algorithm>
#include <cctype>

namespace gw::webview {

namespace {

// The cast matters because isalpha is undefined for negative values, which bytes above 127 have
// where char is signed.
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Reads up to white space, ">", "/" or the end of input, and leaves `end` on that stopping
// position so the caller can go on from there.
std::string lower_name(std::string_view html, std::size_t from, std::size_t& end) {
  std::string name;
  end = from;
  while (end < html.size() && !std::isspace(static_cast<unsigned char>(html[end])) && html[end] != '>' &&
         html[end] != '/') {
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[end])));
    ++end;
  }
  return name;
}

// Elements that never hold children, or whose end tag the parser supplies
// itself when the next one starts (so a run of them does not nest).
bool never_nests(const std::string& name) {
  static const char* const names[] = {"area", "base", "br",     "col",    "embed", "hr",    "img",     "input",
                                      "link", "meta", "source", "track",  "wbr",   "param", "li",      "p",
                                      "td",   "th",   "tr",     "option", "dt",    "dd",    "!doctype"};
  return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == n; }) != std::end(names);
}

bool is_raw_text(const std::string& name) {
  return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp" ||
         name == "iframe" || name == "noembed" || name == "noframes" || name == "plaintext";
}

// One pass; with `out` it writes the bounded markup, otherwise it only answers
// whether the bound is exceeded.
bool walk(std::string_view html, std::size_t max_depth, std::string* out) {
  std::size_t depth = 0;
  bool exceeded = false;
  std::size_t i = 0;
  auto copy = [&](std::size_t from, std::size_t to) {
    if (out) out->append(html.substr(from, to - from));
  };
  while (i < html.size()) {
    const std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) {
      copy(i, html.size());
      break;
    }
    copy(i, lt);
    // An unclosed comment runs to the end of the input and is copied whole.
    if (html.compare(lt, 4, "<!--") == 0) {
      const std::size_t close = html.find("-->", lt + 4);
      const std::size_t end = close == std::string_view::npos ? html.size() : close + 3;
      copy(lt, end);
      i = end;
      continue;
    }
    const bool closing = lt + 1 < html.size() && html[lt + 1] == '/';
    const std::size_t name_at = lt + (closing ? 2 : 1);
    // Declarations such as the doctype also take this path, since "!" is no letter: the rest
    // follows as ordinary text.
    if (name_at >= html.size() || !is_letter(html[name_at])) {
      copy(lt, lt + 1);  // a lone "<" is text
      i = lt + 1;
      continue;
    }
    std::size_t name_end = 0;
    const std::string name = lower_name(html, name_at, name_end);
    // The tag ends at the first ">" outside quoted attribute values.
    std::size_t end = name_end;
    char quote = 0;
    while (end < html.size() && (quote != 0 || html[end] != '>')) {
      if (quote != 0 && html[end] == quote)
        quote = 0;
      else if (quote == 0 && (html[end] == '"' || html[end] == '\''))
        quote = html[end];
      ++end;
    }
    end = std::min(end + 1, html.size());
    const bool self_closing = end >= 2 && html[end - 2] == '/';
    bool keep = true;
    if (closing) {
      if (!never_nests(name) && depth > 0) {
        // The counter includes dropped start tags, so their end tags are dropped in turn. With a
        // limit of 2 and three nested divs, the third start tag makes the depth 3 and is dropped;
        // the first end tag sees 3 and is dropped, and the next two see 2 and 1 and stay. At depth
        // 0 an end tag is copied without lowering the unsigned counter.
        keep = depth <= max_depth;
        --depth;
      }
    } else if (!never_nests(name) && !self_closing) {
      ++depth;
      if (depth > max_depth) {
        keep = false;
        exceeded = true;
        if (!out) return true;
      }
    }
    if (keep) copy(lt, end);
    i = end;
    if (!closing && keep && is_raw_text(name)) {
      // Raw text runs to its own end tag; nothing inside it is markup.
      std::size_t close = i;
      for (;;) {
        close = html.find("</", close);
        if (close == std::string_view::npos) break;
        std::size_t e = 0;
        // Compares the whole name, so an end tag named "scripts" doesn't end a script.
        if (lower_name(html, close + 2, e) == name) break;
        close += 2;
      }
      const std::size_t stop = close == std::string_view::npos ? html.size() : close;
      copy(i, stop);
      // Stops in front of the end tag, so the main loop handles it and lowers the depth.
      i = stop;
    }
  }
  return exceeded;
}

}  // namespace

std::optional<std::string> bound_nesting(std::string_view html, std::size_t max_depth) {
  if (!walk(html, max_depth, nullptr)) return std::nullopt;
  std::string out;
  // The copy only leaves tags out, so the input's length is always enough.
  out.reserve(html.size());
  walk(html, max_depth, &out);
  return out;
}

}  // namespace gw::webview
