/*
 * Follows the XML events of a worksheet and hands each finished row to the sink. The start events
 * set flags for sheet data, row and cell that decide which later events count; text is gathered in
 * one buffer while a value element is open, and the end of a cell turns it into a typed cell. Rows
 * and columns must strictly rise, which the table loader depends on. The first problem found is
 * kept in the failure text.
 */
#include "commands/table/excel/sheet_xml.h"

#include "commands/table/excel/limits.h"
#include "commands/table/excel/texts.h"

#include <charconv>
#include <cstdlib>

namespace gw::table::excel {

namespace {

// An absent or unknown type is read as a number; finish_cell still falls back to text when the
// value does not parse as one.
SheetXmlHandler::ValueType value_type(const char* t) {
  using V = SheetXmlHandler::ValueType;
  if (t == nullptr) return V::Number;
  const std::string_view v(t);
  if (v == "s") return V::Shared;
  if (v == "inlineStr") return V::InlineText;
  if (v == "str") return V::FormulaText;
  if (v == "b") return V::Boolean;
  if (v == "e") return V::Error;
  if (v == "d") return V::IsoDate;
  return V::Number;
}

// The whole string must be one number in a double's range, whatever the locale: "12abc", " 12" and
// "1e400" are all refused.
bool is_number_text(std::string_view s) {
  if (s.empty()) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

bool parse_cell_ref(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
  std::size_t i = 0;
  std::uint64_t col = 0;
  // Letters are digits of base 26 running from 1 to 26: "AB" is 1 * 26 + 2 = 28, column 27 from
  // zero. At most four letters are read; a fifth then fails as a digit below.
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4)
    col = col * 26 + static_cast<unsigned>(ref[i++] - 'A' + 1);
  if (i == 0 || i == ref.size()) return false;
  std::uint64_t r = 0;
  for (std::size_t k = i; k < ref.size(); ++k) {
    // At most nine digits are accepted, so the row fits 32 bits. The format's own limits are for
    // the caller to check.
    if (ref[k] < '0' || ref[k] > '9' || k - i > 8) return false;
    r = r * 10 + static_cast<unsigned>(ref[k] - '0');
  }
  if (r == 0) return false;
  column = static_cast<std::uint32_t>(col - 1);
  row = static_cast<std::uint32_t>(r - 1);
  return true;
}

void SheetXmlHandler::declare_size(const char* ref) {
  // "A1:J1000001", or "A1" for a sheet of one cell. Writers that do not know
  // the extent leave it out or write "A1"; a value that does not parse is no
  // damage, since nothing but the progress shown depends on it.
  if (ref == nullptr) return;
  std::string_view text(ref);
  if (const auto colon = text.find(':'); colon != std::string_view::npos) text = text.substr(colon + 1);
  std::uint32_t column = 0;
  std::uint32_t row = 0;
  // Only the range's lower right corner matters: "A1:J1000001" reports row 1000000, counted from
  // zero.
  if (parse_cell_ref(text, column, row) && row < kMaxRows) size_(row);
}

void SheetXmlHandler::fail(const std::string& detail) {
  if (failure.empty()) failure = texts::damaged(detail);
}

void SheetXmlHandler::start(std::string_view name, const char** a) {
  if (name == "sheetData") {
    in_sheet_data_ = true;
  } else if (!in_sheet_data_) {
    // The extent is looked for only outside the sheet data, and only when someone wants it.
    if (name == "dimension" && size_) declare_size(attribute(a, "ref"));
    return;
  } else if (name == "row") {
    in_row_ = true;
    // Only the count is reset. The cells and their strings stay allocated for the next row, so
    // whoever gets the row must go by count, not by the vector's size.
    row_.count = 0;
    last_column_ = -1;
    const char* r = attribute(a, "r");
    // A row without a number follows the one before it. last_row_ starts at -1, so the first such
    // row gets index 0.
    std::int64_t index = last_row_ + 1;
    if (r != nullptr) {
      char* end = nullptr;
      const long long v = std::strtoll(r, &end, 10);
      if (end == r || *end != '\0' || v < 1) return fail("a row has the number \"" + std::string(r) + "\"");
      index = v - 1;
    }
    if (index >= kMaxRows) return fail("a row is numbered past the format's limit of " + std::to_string(kMaxRows));
    if (index <= last_row_) return fail("the rows of a sheet are out of order at row " + std::to_string(index + 1));
    last_row_ = index;
    row_.index = static_cast<std::uint32_t>(index);
  } else if (name == "c" && in_row_) {
    in_cell_ = true;
    has_value_ = false;
    value_.clear();
    // One pass over the attributes: this runs for every cell of the sheet.
    const char* r = nullptr;
    const char* t = nullptr;
    const char* s = nullptr;
    for (std::size_t i = 0; a[i] != nullptr; i += 2) {
      const std::string_view n = local_name(a[i]);
      if (n == "r")
        r = a[i + 1];
      else if (n == "t")
        t = a[i + 1];
      else if (n == "s")
        s = a[i + 1];
    }
    type_ = value_type(t);
    style_ = s != nullptr ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : 0;
    // A cell without a reference takes the column after the previous cell; a reference overrides
    // this and may skip columns.
    std::uint32_t column = static_cast<std::uint32_t>(last_column_ + 1);
    if (r != nullptr) {
      std::uint32_t ref_row = 0;
      if (!parse_cell_ref(r, column, ref_row)) return fail("a cell has the reference \"" + std::string(r) + "\"");
    }
    if (column >= kMaxColumns)
      return fail("a cell lies past the format's limit of " + std::to_string(kMaxColumns) + " columns");
    if (static_cast<std::int64_t>(column) <= last_column_)
      return fail("the cells of row " + std::to_string(row_.index + 1) + " are out of order");
    last_column_ = column;
    column_ = column;
  } else if (!in_cell_) {
    return;
  } else if (name == "rPh") {
    // Text elements inside a phonetic run are passed over while the depth is above zero.
    ++phonetic_depth_;
  } else if ((name == "v" || name == "t") && phonetic_depth_ == 0) {
    // The buffer is not cleared here, so the several text runs of one rich inline string are
    // joined into one value.
    capture_ = true;
    has_value_ = true;
  }
}

void SheetXmlHandler::text(std::string_view chunk) {
  if (capture_) value_.append(chunk);
}

void SheetXmlHandler::end(std::string_view name) {
  if (name == "v" || name == "t") {
    capture_ = false;
  } else if (name == "rPh") {
    --phonetic_depth_;
  } else if (name == "c" && in_cell_) {
    finish_cell();
    in_cell_ = false;
  } else if (name == "row" && in_row_) {
    in_row_ = false;
    // The sink's error is stored as it is, without the wording for a damaged file, since it may be
    // a cancellation.
    if (auto ok = sink_(row_); !ok) failure = ok.error();
  } else if (name == "sheetData") {
    in_sheet_data_ = false;
  }
}

void SheetXmlHandler::finish_cell() {
  // A cell that has only a style adds nothing to the row.
  if (!has_value_) return;
  CellKind kind = CellKind::Number;
  if (type_ == ValueType::Shared) {
    char* end = nullptr;
    const unsigned long long i = std::strtoull(value_.c_str(), &end, 10);
    // The index must be a whole number inside the table. The message quotes at most 20 characters,
    // so a huge value cannot flood it.
    if (end == value_.c_str() || *end != '\0' || context_.shared == nullptr || i >= context_.shared->size())
      return fail("a cell names shared string \"" + value_.substr(0, 20) + "\", which the workbook lacks");
    value_.assign(context_.shared->at(i));
    kind = CellKind::Text;
  } else if (type_ == ValueType::InlineText || type_ == ValueType::FormulaText) {
    unescape_ooxml(value_);
    kind = CellKind::Text;
  } else if (type_ == ValueType::Boolean) {
    value_ = value_ == "1" || value_ == "true" ? "true" : "false";
    kind = CellKind::Boolean;
  } else if (type_ == ValueType::Error) {
    kind = CellKind::Error;
  } else if (type_ == ValueType::IsoDate) {
    kind = CellKind::Date;
  } else {
    if (value_.empty()) return;  // a number cell without a number holds nothing
    if (!is_number_text(value_)) {
      kind = CellKind::Text;
    } else if (context_.styles != nullptr && style_ < context_.styles->size() &&
               (*context_.styles)[style_] != DateStyle::None) {
      // A serial that no date has gives nothing, and the cell then stays a plain number with its
      // original digits.
      if (auto iso =
              serial_to_iso(std::strtod(value_.c_str(), nullptr), (*context_.styles)[style_], context_.date1904)) {
        value_ = std::move(*iso);
        kind = CellKind::Date;
      }
    }
  }
  // Slots left from earlier rows are filled first; the vector grows only when a row has more cells
  // than any before it.
  if (row_.count == row_.cells.size()) row_.cells.emplace_back();
  Cell& cell = row_.cells[row_.count++];
  cell.column = column_;
  cell.kind = kind;
  // Swapping hands the slot's old string back to the buffer, so its memory is used again for the
  // next cell.
  cell.text.swap(value_);
  value_.clear();
}

}  // namespace gw::table::excel
