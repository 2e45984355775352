#include "commands/database_remote/parquet_columns.h"

#include "commands/table/engine/duck.h"

#include <algorithm>

namespace gw::remote {

namespace {

// PostgreSQL's type oids (pg_type.h): stable across server versions.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700, kUuid = 2950;

constexpr int kMaxDecimalDigits = 38;  // DuckDB's widest DECIMAL

// The DuckDB type a column of `type` is cast to; empty: it stays text.
std::string plain_type(Oid type) {
  switch (type) {
    case kBool:
      return "BOOLEAN";
    case kInt2:
      return "SMALLINT";
    case kInt4:
      return "INTEGER";
    case kInt8:
      return "BIGINT";
    case kOid:
      return "UINTEGER";
    case kFloat4:
      return "FLOAT";
    case kFloat8:
      return "DOUBLE";
    case kDate:
      return "DATE";
    case kTime:
      return "TIME";
    case kTimestamp:
      return "TIMESTAMP";
    case kTimestamptz:
      return "TIMESTAMPTZ";
    case kUuid:
      return "UUID";
    default:
      return "";
  }
}

std::string decimal(int precision, int scale) {
  return "DECIMAL(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

// numeric(p,s) as declared, when DuckDB has a DECIMAL for it.
std::optional<std::string> declared_decimal(int typmod) {
  if (typmod < 4) return std::nullopt;  // numeric without precision
  const int precision = ((typmod - 4) >> 16) & 0xffff;
  const int scale = (((typmod - 4) & 0x7ff) ^ 1024) - 1024;  // 11 bits, signed since PostgreSQL 15
  if (precision < 1 || precision > kMaxDecimalDigits || scale < 0 || scale > precision) return std::nullopt;
  return decimal(precision, scale);
}

}  // namespace

void NumericShape::see(std::string_view value) {
  seen_ = true;
  if (!value.empty() && (value.front() == '-' || value.front() == '+')) value.remove_prefix(1);
  const auto point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
  const auto is_digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || !is_digits(whole) || !is_digits(fraction)) {
    special_ = true;  // NaN, Infinity, -Infinity
    return;
  }
  integer_digits_ = std::max(integer_digits_, static_cast<int>(whole.size()));
  scale_ = std::max(scale_, static_cast<int>(fraction.size()));
}

std::optional<std::string> NumericShape::decimal_type() const {
  const int precision = std::max(integer_digits_ + scale_, 1);
  if (special_ || precision > kMaxDecimalDigits) return std::nullopt;
  return decimal(precision, scale_);
}

void ParquetColumn::see(const std::optional<std::string>& value) {
  if (type_ == kNumeric && value) numeric_.see(*value);
}

std::string ParquetColumn::select_item(const std::string& staged) const {
  using table::engine::sql_identifier;
  std::string item;
  if (type_ == kBytea) {
    // The server writes bytea as \x followed by hex digits (bytea_output = hex).
    item = "from_hex(substr(" + staged + ", 3))";
  } else if (type_ == kNumeric) {
    // A declared numeric(p,s) keeps its declaration; NaN or infinities need text.
    std::optional<std::string> type = declared_decimal(typmod_);
    if (!type) type = numeric_.seen_any() ? numeric_.decimal_type() : std::optional<std::string>("DOUBLE");
    if (numeric_.has_special()) type.reset();
    item = type ? "CAST(" + staged + " AS " + *type + ")" : staged;
  } else if (const std::string type = plain_type(type_); !type.empty()) {
    item = "CAST(" + staged + " AS " + type + ")";
  } else {
    item = staged;  // text, JSON, intervals, arrays and every other type: the server's text
  }
  return item + " AS " + sql_identifier(name_);
}

}  // namespace gw::remote
