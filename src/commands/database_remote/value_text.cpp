#include "commands/database_remote/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace gw::remote {

namespace {

// Type oids fixed by PostgreSQL (pg_type.dat); they never change.
enum : Oid {
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kOid = 26,
  kJson = 114,
  kFloat4 = 700,
  kFloat8 = 701,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kInterval = 1186,
  kTimeTz = 1266,
  kNumeric = 1700,
  kJsonb = 3802,
};

json integer_value(std::string_view text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::string(text);
  return v;
}

json float_value(std::string_view text) {
  // The server writes NaN and infinities as words; JSON has no such numbers.
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return nullptr;
  return v;
}

// A numeric keeps every digit: as a JSON number only while a double holds it
// exactly enough to print the same value (15 significant digits), else as text.
json numeric_value(std::string_view text) {
  if (text == "NaN" || text == "Infinity" || text == "-Infinity") return nullptr;
  int significant = 0;
  bool leading = true;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++significant;
  }
  if (significant > 15) return std::string(text);
  return float_value(text);
}

// "2024-02-29 13:45:06.5" -> "2024-02-29T13:45:06.5"; a time zone of "+00"
// (every session runs in UTC) -> "Z". Years BC and infinities stay as written.
std::string iso_timestamp(std::string_view text, bool with_zone) {
  std::string s(text);
  if (s.size() > 10 && s[10] == ' ' && s.find(" BC") == std::string::npos) s[10] = 'T';
  if (with_zone && s.size() > 3 && s.compare(s.size() - 3, 3, "+00") == 0) s.replace(s.size() - 3, 3, "Z");
  return s;
}

}  // namespace

json grid_value(Oid type, std::optional<std::string_view> text) {
  if (!text) return nullptr;
  switch (type) {
    case kBool:
      return *text == "t";
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      return integer_value(*text);
    case kFloat4:
    case kFloat8:
      return float_value(*text);
    case kNumeric:
      return numeric_value(*text);
    case kTimestamp:
      return iso_timestamp(*text, false);
    case kTimestampTz:
      return iso_timestamp(*text, true);
    default:
      return std::string(*text);
  }
}

const char* grid_kind(Oid type) {
  switch (type) {
    case kBool:
      return "boolean";
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return "number";
    case kDate:
      return "date";
    case kTime:
    case kTimeTz:
    case kInterval:
      return "time";
    case kTimestamp:
    case kTimestampTz:
      return "timestamp";
    case kJson:
    case kJsonb:
      return "json";
    case kBytea:
      return "binary";
    default:
      return "text";
  }
}

}  // namespace gw::remote
