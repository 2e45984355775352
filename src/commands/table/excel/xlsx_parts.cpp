/*
 * Turns the small XML parts of an `.xlsx` package into plain structures. The parse functions run a
 * handler over a whole part held in memory, then hand out what it gathered, or the parse error.
 * Relationship targets are resolved to part names as they are read, while date styles are worked
 * out after the whole part, when number formats and cell styles are both known. The shared-string
 * table and the undoing of text escapes work on one string at a time, given by the caller.
 */
#include "commands/table/excel/xlsx_parts.h"

#include "commands/table/excel/texts.h"
#include "commands/table/excel/xml_stream.h"

#include <cstdlib>

namespace gw::table::excel {

namespace {

// A missing attribute or one that does not start with a number gives 0, and a value beyond 32 bits
// is capped at UINT32_MAX.
std::uint32_t to_uint(const char* text) {
  if (text == nullptr) return 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  return v > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(v);
}

class RelationshipsHandler : public XmlHandler {
 public:
  explicit RelationshipsHandler(std::string source) : source_(std::move(source)) {}
  void start(std::string_view name, const char** a) override {
    if (name != "Relationship") return;
    const char* id = attribute(a, "Id");
    const char* type = attribute(a, "Type");
    const char* target = attribute(a, "Target");
    const char* mode = attribute(a, "TargetMode");
    if (id == nullptr || type == nullptr || target == nullptr) return;
    if (mode != nullptr && std::string_view(mode) == "External") return;  // never a part of this file
    std::string t = type;
    // Without a slash `rfind` gives npos, and npos + 1 is 0, so the whole type is kept. A repeated
    // id replaces the earlier entry.
    relationships[id] = {t.substr(t.rfind('/') + 1), resolve_target(source_, target)};
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}
  std::map<std::string, Relationship> relationships;

 private:
  std::string source_;
};

class WorkbookHandler : public XmlHandler {
 public:
  void start(std::string_view name, const char** a) override {
    if (name == "sheet") {
      const char* sheet_name = attribute(a, "name");
      const char* id = attribute(a, "id");
      if (sheet_name != nullptr && id != nullptr) book.sheets.push_back({sheet_name, id});
    } else if (name == "workbookPr") {
      const char* d = attribute(a, "date1904");
      book.date1904 = d != nullptr && (std::string_view(d) == "1" || std::string_view(d) == "true");
    }
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}
  WorkbookPart book;
};

class StylesHandler : public XmlHandler {
 public:
  void start(std::string_view name, const char** a) override {
    if (name == "numFmt") {
      const char* code = attribute(a, "formatCode");
      custom_[to_uint(attribute(a, "numFmtId"))] = code != nullptr ? code : "";
    } else if (name == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      // Position matters, as a cell's `s` is an index into `cellXfs`; counting the `xf` elements
      // of other lists, such as `cellStyleXfs`, would shift it.
      format_ids_.push_back(to_uint(attribute(a, "numFmtId")));
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
  }
  void text(std::string_view) override {}
  std::vector<DateStyle> styles() const {
    std::vector<DateStyle> out;
    out.reserve(format_ids_.size());
    for (const auto id : format_ids_) {
      // An id without a `numFmt` element, as built-in formats have, is passed on with an empty
      // code.
      auto it = custom_.find(id);
      out.push_back(date_style(id, it != custom_.end() ? std::string_view(it->second) : std::string_view()));
    }
    return out;
  }

 private:
  bool in_cell_xfs_ = false;
  std::map<std::uint32_t, std::string> custom_;
  std::vector<std::uint32_t> format_ids_;
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// U+00E9 takes the middle branch and becomes C3 A9. Three bytes are enough, as the caller's four
// hex digits end at U+FFFF.
void append_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// From "xl/worksheets/sheet1.xml", the target "../media/a.png" gives "xl/media/a.png", while
// "/xl/styles.xml" starts at the package root and ignores the source. A ".." with no segment left
// to remove is dropped, so the result cannot climb above the root.
std::string resolve_target(const std::string& source, const std::string& target) {
  std::string joined;
  if (!target.empty() && target[0] == '/') {
    joined = target.substr(1);
  } else {
    const auto slash = source.rfind('/');
    joined = (slash == std::string::npos ? std::string() : source.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= joined.size()) {
    auto end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

Result<std::map<std::string, Relationship>> parse_relationships(const std::string& source_part,
                                                                const std::string& rels_part, std::string_view xml) {
  RelationshipsHandler handler(source_part);
  if (auto ok = parse_whole(handler, rels_part, xml); !ok)
    return Result<std::map<std::string, Relationship>>::failure(ok.error());
  return std::move(handler.relationships);
}

Result<WorkbookPart> parse_workbook(const std::string& part, std::string_view xml) {
  WorkbookHandler handler;
  if (auto ok = parse_whole(handler, part, xml); !ok) return Result<WorkbookPart>::failure(ok.error());
  return std::move(handler.book);
}

Result<std::vector<DateStyle>> parse_styles(const std::string& part, std::string_view xml) {
  StylesHandler handler;
  if (auto ok = parse_whole(handler, part, xml); !ok) return Result<std::vector<DateStyle>>::failure(ok.error());
  return handler.styles();
}

// The strings lie end to end, with their end offsets beside them: "ab", "" and "cde" store 2, 2,
// 5, so the third string runs from 2 to 5. Offsets count toward the bound because empty strings
// cost 8 bytes too. A string that does not fit leaves the table unchanged.
Result<bool> SharedStrings::add(std::string_view s, const Limits& limits) {
  // Each string costs its text and its end offset.
  if (text_.size() + s.size() + (ends_.size() + 1) * sizeof(std::uint64_t) > limits.max_shared_text_bytes)
    return Result<bool>::failure(texts::too_large("its shared-string table holds more than " +
                                                  std::to_string(limits.max_shared_text_bytes >> 20) +
                                                  " MB (setting GRIDWREN_EXCEL_MAX_SHARED_TEXT_MB)"));
  text_.append(s);
  ends_.push_back(text_.size());
  return true;
}

// "_x000D_" becomes a carriage return. An escaped underscore protects literal text:
// "_x005F_x000D_" gives "_x000D_", because the scan goes on behind the seven characters it
// replaced and does not look at its own output.
void unescape_ooxml(std::string& text) {
  if (text.find("_x") == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      unsigned cp = 0;
      bool hex = true;
      for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int v = hex_value(text[k]);
        if (v < 0) hex = false;
        cp = cp * 16 + static_cast<unsigned>(v < 0 ? 0 : v);
      }
      // Surrogate halves have no UTF-8 form of their own, so such an escape stays as written.
      if (hex && (cp < 0xD800 || cp > 0xDFFF)) {
        append_utf8(out, cp);
        // Six here and one from the loop step over the seven characters of the escape.
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  text = std::move(out);
}

}  // namespace gw::table::excel
