#pragma once
// Dates and times in workbooks are numbers (days since the workbook's epoch)
// that a number format shows as a date. These decide, from the format, whether
// a number is a date, a time or both, and write it as ISO text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw::table::excel {

enum class DateStyle { None, Date, Time, DateTime, Duration };

// The style of a built-in format (14–22, 45–47 are dates and times) or of a
// custom format code (day, month, year, hour, minute or second codes outside
// quoted text, escapes and [colour] or [$-locale] brackets; [h] is a duration).
DateStyle date_style(std::uint32_t format_id, std::string_view custom_code);

// "2024-03-01", "13:45:00", "2024-03-01 13:45:00" or "36:00:00" (a duration);
// milliseconds only when there are any. Nothing for a serial no date has
// (negative, or past 9999-12-31). `date1904`: the workbook counts from 1904-01-01.
std::optional<std::string> serial_to_iso(double serial, DateStyle style, bool date1904);

}  // namespace gw::table::excel
