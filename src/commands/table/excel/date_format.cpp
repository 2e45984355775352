/*
 * Decides from a cell's number format whether its number is a date, a time or a duration, and
 * turns such a serial into ISO-like text. date_style classifies built-in format ids directly and
 * scans the code of custom ones; serial_to_iso takes that style and does the calendar arithmetic.
 * A style of None, or a serial with no real date, yields nullopt rather than a guess.
 */
#include "commands/table/excel/date_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace gw::table::excel {

namespace {

struct Codes {
  bool date = false;  // d or y
  bool month_or_minute = false;
  bool time = false;     // h or s
  bool elapsed = false;  // [h], [m] or [s]
};

Codes scan_codes(std::string_view code) {
  // Only the first section (positive numbers) decides.
  Codes c;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char ch = code[i];
    if (ch == ';') break;
    if (ch == '"') {
      const auto close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (ch == '\\' || ch == '_' || ch == '*') {
      ++i;  // the next character is shown as itself (or as padding)
      continue;
    }
    if (ch == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      // Only brackets made up of h, m and s count as elapsed time; others, such as [Red], are
      // skipped so that their letters are not read as codes.
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) c.elapsed = true;
      i = close;
      continue;
    }
    switch (std::tolower(static_cast<unsigned char>(ch))) {
      case 'd':
      case 'y':
        c.date = true;
        break;
      case 'm':
        c.month_or_minute = true;
        break;
      case 'h':
      case 's':
        c.time = true;
        break;
      default:
        break;
    }
  }
  return c;
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
void civil_from_days(std::int64_t z, int& y, unsigned& m, unsigned& d) {
  // Counts from 0000-03-01, which puts the leap day at the end of the counted year. Day 19723
  // becomes 739191: era 5, doe 8706, yoe 23, doy 306, mp 10, hence 2024-01-01.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

std::string time_text(std::int64_t ms_of_day, bool elapsed) {
  const std::int64_t seconds = ms_of_day / 1000;
  const auto ms = static_cast<int>(ms_of_day % 1000);
  char buf[64];
  // Elapsed hours are not wrapped at 24: 1.5 days gives "36:00:00".
  std::snprintf(buf, sizeof buf, elapsed ? "%lld:%02d:%02d" : "%02lld:%02d:%02d",
                static_cast<long long>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  std::string out = buf;
  if (ms != 0) {
    std::snprintf(buf, sizeof buf, ".%03d", ms);
    out += buf;
  }
  return out;
}

}  // namespace

DateStyle date_style(std::uint32_t format_id, std::string_view custom_code) {
  if (format_id >= 14 && format_id <= 17) return DateStyle::Date;
  if (format_id >= 18 && format_id <= 21) return DateStyle::Time;
  if (format_id == 22) return DateStyle::DateTime;
  if (format_id == 45 || format_id == 47) return DateStyle::Time;
  if (format_id == 46) return DateStyle::Duration;
  if (format_id < 164 || custom_code.empty()) return DateStyle::None;
  const Codes c = scan_codes(custom_code);
  if (c.elapsed) return DateStyle::Duration;
  // An m means month unless h or s is present: "mmm" is a date, "h:mm" a time, and "d h:mm" both
  // because of the d.
  const bool date = c.date || (c.month_or_minute && !c.time);
  if (date && c.time) return DateStyle::DateTime;
  if (date) return DateStyle::Date;
  if (c.time) return DateStyle::Time;
  return DateStyle::None;
}

std::optional<std::string> serial_to_iso(double serial, DateStyle style, bool date1904) {
  if (style == DateStyle::None || !std::isfinite(serial) || serial < 0 || serial > 2958466.0) return std::nullopt;
  // Rounding to milliseconds before splitting lets a fraction just short of midnight carry into
  // the next day.
  const auto total_ms = static_cast<std::int64_t>(std::llround(serial * 86400000.0));
  if (style == DateStyle::Duration) return time_text(total_ms, true);
  std::int64_t days = total_ms / 86400000;
  const std::int64_t ms_of_day = total_ms % 86400000;
  // Returns before the calendar checks, so 0.25 gives "06:00:00" as a time, while as a DateTime in
  // the 1900 system it has no valid day.
  if (style == DateStyle::Time) return time_text(ms_of_day, false);
  // 1900 system: day 1 is 1900-01-01, and day 60 is the 29 February 1900 that
  // Lotus 1-2-3 believed in; from day 61 on the count is one ahead.
  std::int64_t unix_days = 0;
  if (date1904) {
    unix_days = days - 24107;  // 1904-01-01
  } else {
    if (days == 0 || days == 60) return std::nullopt;  // "1900-01-00" and the day that never was
    // Serial 45292 becomes 45291, and minus 25568 is Unix day 19723, 2024-01-01.
    if (days > 60) --days;
    unix_days = days - 25568;  // day 1 = 1900-01-01
  }
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  civil_from_days(unix_days, y, m, d);
  // Still needed after the serial limit: in the 1904 system the same serial falls about four years
  // later and can pass 9999.
  if (y > 9999) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  std::string out = buf;
  if (style == DateStyle::DateTime) out += " " + time_text(ms_of_day, false);
  return out;
}

}  // namespace gw::table::excel
