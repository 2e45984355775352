#pragma once
// The small parts of an `.xlsx` workbook that every sheet needs: the list of
// sheets and where each lives, the date system, which cell styles show
// numbers as dates, and the shared-string table.
#include "commands/table/excel/date_format.h"
#include "commands/table/excel/limits.h"
#include "core/outcome.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gw::table::excel {

// A part's name from a relationship's target, seen from the part `source`
// ("xl/workbook.xml" + "worksheets/sheet1.xml" → "xl/worksheets/sheet1.xml").
std::string resolve_target(const std::string& source, const std::string& target);

struct Relationship {
  std::string type;  // the last segment of the type URI ("worksheet", "sharedStrings", …)
  std::string part;  // resolved part name
};
// Relationships by id. Failure: our text.
Result<std::map<std::string, Relationship>> parse_relationships(const std::string& source_part,
                                                                const std::string& rels_part, std::string_view xml);

struct SheetEntry {
  std::string name;
  std::string relationship_id;
};
struct WorkbookPart {
  std::vector<SheetEntry> sheets;
  bool date1904 = false;
};
Result<WorkbookPart> parse_workbook(const std::string& part, std::string_view xml);

// The date style of every cell style (the index a cell's `s` names).
Result<std::vector<DateStyle>> parse_styles(const std::string& part, std::string_view xml);

// The shared strings, read as a stream into one block of text.
class SharedStrings {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view at(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  // Adds one string; fails past the bound on the table's memory.
  Result<bool> add(std::string_view s, const Limits& limits);

 private:
  std::string text_;
  std::vector<std::uint64_t> ends_;
};

// Workbook text escapes characters XML cannot hold as "_xHHHH_"; this undoes it.
void unescape_ooxml(std::string& text);

}  // namespace gw::table::excel
