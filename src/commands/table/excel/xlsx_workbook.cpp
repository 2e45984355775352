/*
 * Opens an `.xlsx` package and streams its sheets. Loading follows the package's links: the root
 * relationships name the workbook part, that part lists the sheets, and its own relationships say
 * where sheets, styles and shared strings lie. Small parts are read whole under a size bound,
 * while sheets and shared strings go block by block into an XML parser. Shared strings wait for
 * the first sheet read, so listing the sheets does not pay for them; later reads use the same
 * table.
 */
#include "commands/table/excel/xlsx_workbook.h"

#include "commands/table/excel/sheet_xml.h"
#include "commands/table/excel/texts.h"
#include "commands/table/excel/xlsx_parts.h"
#include "commands/table/excel/xml_stream.h"
#include "commands/table/excel/zip_parts.h"

#include <optional>

namespace gw::table::excel {

namespace {

const std::string kPackageRels = "_rels/.rels";
const std::string kDefaultWorkbook = "xl/workbook.xml";

// "xl/workbook.xml" → "xl/_rels/workbook.xml.rels"
std::string rels_of(const std::string& part) {
  const auto slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// Gathers the text of one `si` item across its `t` elements, so rich text in the runs "Hel" and
// "lo" becomes "Hello". Text inside `rPh`, a phonetic guide, is left out.
class SharedStringsHandler : public XmlHandler {
 public:
  SharedStringsHandler(SharedStrings& out, const Limits& limits) : out_(out), limits_(limits) {}
  void start(std::string_view name, const char**) override {
    if (name == "si") {
      in_item_ = true;
      text_.clear();
    } else if (name == "rPh") {
      ++phonetic_depth_;
    } else if (name == "t" && in_item_ && phonetic_depth_ == 0) {
      capture_ = true;
    }
  }
  void end(std::string_view name) override {
    if (name == "t") {
      capture_ = false;
    } else if (name == "rPh") {
      --phonetic_depth_;
    } else if (name == "si" && in_item_) {
      in_item_ = false;
      unescape_ooxml(text_);
      // An item without text is still added, as an empty string: cells refer to strings by
      // position, and a skipped one would shift those after it.
      if (auto ok = out_.add(text_, limits_); !ok) failure = ok.error();
    }
  }
  void text(std::string_view chunk) override {
    if (!capture_) return;
    // One string larger than the whole table's bound fails here, before it is held.
    if (text_.size() + chunk.size() > limits_.max_shared_text_bytes) {
      failure = texts::too_large("one of its shared strings is longer than " +
                                 std::to_string(limits_.max_shared_text_bytes >> 20) + " MB");
      return;
    }
    text_.append(chunk);
  }

 private:
  SharedStrings& out_;
  const Limits& limits_;
  std::string text_;
  bool in_item_ = false;
  bool capture_ = false;
  int phonetic_depth_ = 0;
};

class XlsxWorkbook : public Workbook {
 public:
  XlsxWorkbook(ZipParts zip, const Limits& limits) : zip_(std::move(zip)), limits_(limits) {}

  Result<bool> load() {
    auto package = zip_.read_whole({kPackageRels}, limits_.max_small_part_bytes);
    if (!package) return Result<bool>::failure(package.error());
    // Stays in force when the package has no root relationships or none of type "officeDocument".
    std::string workbook_part = kDefaultWorkbook;
    if (auto it = package->find(kPackageRels); it != package->end()) {
      auto rels = parse_relationships("", kPackageRels, it->second);
      if (!rels) return Result<bool>::failure(rels.error());
      for (const auto& [id, rel] : *rels)
        if (rel.type == "officeDocument") workbook_part = rel.part;
    }
    const std::string workbook_rels = rels_of(workbook_part);
    auto parts = zip_.read_whole({workbook_part, workbook_rels}, limits_.max_small_part_bytes);
    if (!parts) return Result<bool>::failure(parts.error());
    auto book_xml = parts->find(workbook_part);
    if (book_xml == parts->end())
      return Result<bool>::failure(texts::damaged("the part " + workbook_part + " is missing"));
    auto book = parse_workbook(workbook_part, book_xml->second);
    if (!book) return Result<bool>::failure(book.error());
    date1904_ = book->date1904;
    std::map<std::string, Relationship> rels;
    if (auto it = parts->find(workbook_rels); it != parts->end()) {
      auto parsed = parse_relationships(workbook_part, workbook_rels, it->second);
      if (!parsed) return Result<bool>::failure(parsed.error());
      rels = std::move(parsed).value();
    }
    for (const auto& sheet : book->sheets) {
      auto it = rels.find(sheet.relationship_id);
      // Chart sheets and dialog sheets hold no cells: they are not offered.
      if (it != rels.end() && it->second.type != "worksheet") continue;
      names_.push_back(sheet.name);
      // A sheet whose id has no relationship keeps its name with an empty part, so the two vectors
      // stay parallel. `read_sheet` then fails for that sheet alone, and the others can still be
      // read.
      sheet_parts_.push_back(it != rels.end() ? it->second.part : std::string());
    }
    if (names_.empty()) return Result<bool>::failure(texts::damaged("it lists no worksheet"));
    // Either part may be absent from the relationships; its name then stays empty and loading it
    // is skipped.
    for (const auto& [id, rel] : rels) {
      if (rel.type == "sharedStrings") shared_part_ = rel.part;
      if (rel.type == "styles") styles_part_ = rel.part;
    }
    if (!styles_part_.empty()) {
      auto styles = zip_.read_whole({styles_part_}, limits_.max_small_part_bytes);
      if (!styles) return Result<bool>::failure(styles.error());
      if (auto it = styles->find(styles_part_); it != styles->end()) {
        auto parsed = parse_styles(styles_part_, it->second);
        if (!parsed) return Result<bool>::failure(parsed.error());
        styles_ = std::move(parsed).value();
      }
    }
    return true;
  }

  const std::vector<std::string>& sheet_names() const override { return names_; }

  Result<bool> read_sheet(std::size_t index, const RowSink& sink, const SizeSink& size) override {
    if (index >= names_.size()) return Result<bool>::failure(texts::damaged("no such sheet"));
    if (sheet_parts_[index].empty())
      return Result<bool>::failure(texts::damaged("the part of sheet \"" + names_[index] + "\" is not listed"));
    // Has to come before the rows, whose cells may name shared strings by index.
    if (auto ok = load_shared_strings(); !ok) return ok;
    // The context points at this object's own tables, so they must stay in place and unchanged
    // while the sheet is parsed.
    SheetContext context{&shared_, &styles_, date1904_};
    SheetXmlHandler handler(context, sink, size);
    XmlStream xml(handler, sheet_parts_[index]);
    auto streamed = zip_.stream(sheet_parts_[index], [&](std::string_view block) { return xml.feed(block, false); });
    if (!streamed) return streamed;
    // The empty last block tells the parser that the document is over; it is sent once the zip
    // part has streamed without a failure.
    return xml.feed({}, true);
  }

 private:
  Result<bool> load_shared_strings() {
    // A workbook without a shared-string part succeeds with an empty table, and a second sheet
    // does not read the part again.
    if (shared_loaded_ || shared_part_.empty()) return true;
    SharedStringsHandler handler(shared_, limits_);
    XmlStream xml(handler, shared_part_);
    auto streamed = zip_.stream(shared_part_, [&](std::string_view block) { return xml.feed(block, false); });
    if (!streamed) return streamed;
    if (auto ok = xml.feed({}, true); !ok) return ok;
    // Set after the closing feed, so a table that failed partway does not count as loaded.
    shared_loaded_ = true;
    return true;
  }

  ZipParts zip_;
  Limits limits_;
  std::vector<std::string> names_;
  std::vector<std::string> sheet_parts_;
  std::string shared_part_;
  std::string styles_part_;
  std::vector<DateStyle> styles_;
  SharedStrings shared_;
  bool shared_loaded_ = false;
  bool date1904_ = false;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_xlsx(const std::string& path, const Limits& limits) {
  using R = Result<std::unique_ptr<Workbook>>;
  auto zip = ZipParts::open(path, limits);
  if (!zip) return R::failure(zip.error());
  // The zip moves into the workbook, which needs it for later sheet reads; if `load` fails, both
  // are destroyed on return.
  auto book = std::make_unique<XlsxWorkbook>(std::move(zip).value(), limits);
  if (auto ok = book->load(); !ok) return R::failure(ok.error());
  return std::unique_ptr<Workbook>(std::move(book));
}

}  // namespace gw::table::excel
