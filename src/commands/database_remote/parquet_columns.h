#pragma once
// How a PostgreSQL column is written to Parquet: its values arrive as the
// server's text and are staged as text, then cast once to the DuckDB type that
// keeps what the column is (integers, decimals, booleans, dates, timestamps,
// UUIDs, bytes), so a reader of the file gets the server's types rather than
// types guessed from text.
#include <libpq-fe.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gw::remote {

// A numeric column without a usable declared precision: its values are
// measured as they pass, so the file can hold them as an exact DECIMAL when
// they fit one (at most 38 digits), else as text (no digit is lost).
class NumericShape {
 public:
  void see(std::string_view value);
  // "DECIMAL(p,s)", or nullopt when the values need text (NaN, infinities, over 38 digits).
  std::optional<std::string> decimal_type() const;
  bool seen_any() const { return seen_; }
  bool has_special() const { return special_; }

 private:
  int integer_digits_ = 0;
  int scale_ = 0;
  bool special_ = false;
  bool seen_ = false;
};

class ParquetColumn {
 public:
  ParquetColumn(std::string name, Oid type, int typmod) : name_(std::move(name)), type_(type), typmod_(typmod) {}

  // Every value of the column passes here before it is staged.
  void see(const std::optional<std::string>& value);
  // The SELECT item that turns the staged text column `staged` (an SQL
  // identifier) into this column's type, named as on the server.
  std::string select_item(const std::string& staged) const;

 private:
  std::string name_;
  Oid type_;
  int typmod_;
  NumericShape numeric_;
};

}  // namespace gw::remote
