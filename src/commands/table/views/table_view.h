#pragma once
// What the table screen asks of a table beyond its pages: an order (several
// keys, the first first), filters on single columns and one free condition
// over the columns. The three combine.
#include "core/arg_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace gw::table::views {

struct SortKey {
  std::string column;
  bool descending = false;
};

enum class FilterOp {
  Contains,    // text, case-insensitive
  Equals,      // text, exact
  StartsWith,  // text, case-insensitive
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Between,  // value and value2, both ends included
  IsEmpty,  // missing, or the empty text
  IsNotEmpty,
};

struct ColumnFilter {
  std::string column;
  FilterOp op = FilterOp::Equals;
  std::string value;
  std::string value2;
};

struct TableView {
  std::vector<SortKey> sort;
  std::vector<ColumnFilter> filters;
  std::string condition;  // one SQL expression over the columns; empty: none

  bool filters_rows() const { return !filters.empty() || !condition.empty(); }
  bool empty() const { return sort.empty() && !filters_rows(); }
  // The same text for the same view, whatever the order of keys in the request.
  std::string canonical() const;
};

// Decodes the optional `key` argument (nothing when absent or null). A
// malformed view stops decoding with an argument error naming the key.
std::optional<TableView> decode_view(const ArgReader& reader, std::string_view key = "view");

}  // namespace gw::table::views
