#pragma once
// Streams one worksheet part (`<sheetData>` of an `.xlsx`) into rows of typed cells.
#include "commands/table/excel/date_format.h"
#include "commands/table/excel/workbook.h"
#include "commands/table/excel/xlsx_parts.h"
#include "commands/table/excel/xml_stream.h"

#include <string>
#include <vector>

namespace gw::table::excel {

struct SheetContext {
  const SharedStrings* shared = nullptr;
  const std::vector<DateStyle>* styles = nullptr;
  bool date1904 = false;
};

class SheetXmlHandler : public XmlHandler {
 public:
  // A cell's `t`: how its value is written.
  enum class ValueType { Number, Shared, InlineText, FormulaText, Boolean, Error, IsoDate };

  SheetXmlHandler(const SheetContext& context, const RowSink& sink, const SizeSink& size)
      : context_(context), sink_(sink), size_(size) {}
  void start(std::string_view name, const char** attributes) override;
  void end(std::string_view name) override;
  void text(std::string_view chunk) override;

 private:
  void finish_cell();
  void declare_size(const char* ref);
  void fail(const std::string& detail);

  const SheetContext& context_;
  const RowSink& sink_;
  const SizeSink& size_;
  Row row_;
  bool in_sheet_data_ = false;
  bool in_row_ = false;
  bool in_cell_ = false;
  bool capture_ = false;
  int phonetic_depth_ = 0;  // inside <rPh>: a reading aid, not the cell's text
  bool has_value_ = false;
  ValueType type_ = ValueType::Number;
  std::uint32_t style_ = 0;
  std::uint32_t column_ = 0;
  std::int64_t last_column_ = -1;
  std::int64_t last_row_ = -1;
  std::string value_;
};

// "AB12" → column 27 (0-based) and row 11; false when `ref` is no cell reference.
bool parse_cell_ref(std::string_view ref, std::uint32_t& column, std::uint32_t& row);

}  // namespace gw::table::excel
