/*
 * Turns a header and one page of CSV records into JSON columns. The bytes are checked as UTF-8,
 * split strictly, then given a schema whose types are inferred from the page itself, so one column
 * may be typed differently on two pages. The asked columns are looked up in the header, and
 * `convert` makes a JSON value of each of their fields. The first field or row that does not fit
 * ends the read with an error naming its row.
 */
#include "commands/table/io/csv_page.h"

#include "commands/table/common/file_kind.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/excerpt.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/line_scan.h"
#include "core/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gw::table::io {

namespace {

// Sets `ok` to false when the text does not fit the type; a null with `ok` still true is a missing
// value. A quoted empty field is not missing: in a text column it stays an empty string. Types
// other than the three named ones keep the text.
json convert(const CsvField& f, const std::string& type, bool& ok) {
  ok = true;
  if (!f.quoted && f.text.empty()) return nullptr;
  const std::string& s = f.text;
  if (type == "BIGINT") {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number has to use up the whole field, so "12a" is refused, as is a value beyond 64 bits.
    if (ec != std::errc() || p != s.data() + s.size()) return ok = false, nullptr;
    return v;
  }
  if (type == "DOUBLE") {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size()) return ok = false, nullptr;
    // JSON has no infinity: "1e999" overflows to it and becomes null rather than an error.
    if (!std::isfinite(v)) return nullptr;
    return v;
  }
  if (type == "BOOLEAN") {
    std::string lower;
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    return ok = false, nullptr;
  }
  return s;
}

}  // namespace

Result<engine::JsonColumns> read_csv_page(const std::string& bytes, const std::vector<std::string>& columns,
                                          std::uint64_t max_rows, std::uint64_t first_row, char separator) {
  using R = Result<engine::JsonColumns>;
  // The whole page is tested at once, so the text can name only the row the page starts at.
  if (!is_valid_utf8(bytes))
    return R::failure("invalid utf-8 sequence in the page starting at row " + std::to_string(first_row));
  CsvSplitRules rules;
  rules.strict = true;
  rules.first_row = first_row;
  rules.separator = separator;
  auto records = split_csv(bytes, rules);
  if (!records) return R::failure(records.error());
  if (records->empty()) return R::failure("empty CSV file: no header row");
  // This splits the same bytes again, leniently. The strict split above has to come first, as it
  // is the one that reports bad quoting with its row.
  auto schema = infer_csv_schema_from_text(bytes, engine::kDefaultInferenceRows, separator);
  if (!schema) return R::failure(schema.error());
  // A number written with a leading zero anywhere on the page keeps its
  // column text: read as a number it would lose the zero.
  for (std::size_t r = 1 + engine::kDefaultInferenceRows; r < records->size(); ++r) {
    const CsvRecord& record = (*records)[r];
    for (std::size_t c = 0; c < record.size() && c < schema->types.size(); ++c)
      if ((schema->types[c] == "BIGINT" || schema->types[c] == "DOUBLE") && has_leading_zero(record[c].text))
        schema.value().types[c] = "VARCHAR";
  }
  // Types are settled from here on. A column taken for BIGINT from the inferred rows fails the
  // page if a later row holds "abc" there.
  const std::size_t width = schema->names.size();

  std::vector<std::size_t> picked;
  if (columns.empty()) {
    for (std::size_t c = 0; c < width; ++c) picked.push_back(c);
  } else {
    for (const auto& name : columns) {
      std::size_t c = 0;
      while (c < width && schema->names[c] != name) ++c;
      // Header names were made unique by the schema, so an asked name matches one column at most,
      // and a repeated one is asked for by its suffixed form, such as "a_1".
      if (c == width) return R::failure("column \"" + name + "\" not found in the file's header");
      picked.push_back(c);
    }
  }
  engine::JsonColumns out;
  std::vector<json> values(picked.size(), json::array());
  // The header is known to be there, so this cannot wrap below zero; a page with only a header
  // gives empty columns.
  const std::size_t available = records->size() - 1;
  const std::size_t rows = static_cast<std::size_t>(std::min<std::uint64_t>(max_rows, available));
  for (std::size_t r = 0; r < rows; ++r) {
    const CsvRecord& record = (*records)[r + 1];
    // Data row `r` is record `r + 1`, but its number in texts starts at `first_row`: with 201
    // there, `r` = 4 is called row 205.
    const std::string row = std::to_string(first_row + r);
    // A row may end early (real files leave trailing empty fields out): its
    // missing fields are missing values. More fields than the header is an error.
    if (record.size() > width)
      return R::failure("different number of fields in row " + row + ": expected " + std::to_string(width) +
                        ", found " + std::to_string(record.size()));
    // Only picked columns are converted, so a bad value in another column does not fail the page.
    for (std::size_t k = 0; k < picked.size(); ++k) {
      if (picked[k] >= record.size()) {
        values[k].push_back(nullptr);
        continue;
      }
      bool ok = true;
      values[k].push_back(convert(record[picked[k]], schema->types[picked[k]], ok));
      if (!ok)
        return R::failure("Could not convert string \"" + errors::escaped_excerpt(record[picked[k]].text) + "\" to '" +
                          schema->types[picked[k]] + "' in column \"" + schema->names[picked[k]] + "\", row " + row);
    }
  }
  for (std::size_t k = 0; k < picked.size(); ++k) {
    out.names.push_back(schema->names[picked[k]]);
    out.data[schema->names[picked[k]]] = std::move(values[k]);
  }
  out.rows = rows;
  return out;
}

}  // namespace gw::table::io
