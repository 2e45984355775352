#pragma once
// Rewrites the engine's developer-oriented failure texts into short
// explanations for users: a fixed sequence of case-sensitive keyword tests,
// the first match choosing a canned message, enriched with a row number, a
// column name or a position found in the engine text.
#include <optional>
#include <string>

namespace gw::table::errors {

// Our text for CSV files no reader can read, refused alike by every command.
inline constexpr const char* kUtf16WithoutBomText =
    "the file holds NUL bytes, as UTF-16 text without a byte order mark does; only UTF-8 text is read (convert the "
    "file to UTF-8 first)";

std::optional<std::string> find_row_number(const std::string& text);
std::optional<std::string> find_column_name(const std::string& text);
std::optional<std::string> find_missing_name(const std::string& text);
std::optional<std::string> find_sql_position(const std::string& text);

// The shared fallback: drops the engine's error-kind prefixes, trims, and
// cuts texts of 201 bytes or more to 197 bytes plus "...".
std::string clean_engine_message(const std::string& text);

// "[file.csv] " + the worded problem of reading that CSV file.
std::string describe_csv_file_error(const std::string& engine_text, const std::string& path);
// The worded problem of parsing CSV text given inline (callers add "CSV parsing failed: ").
std::string describe_csv_text_error(const std::string& engine_text);
std::string describe_sql_error(const std::string& engine_text);

// DuckDB appends diagnostics to its errors: the reader settings it used, hints
// about reader options and a pointer into the SQL text it ran. They describe
// our own query rather than the user's problem, and their words ("quote = ",
// "encoding") would trip the keyword tests, so the wording looks only at the
// error itself.
// Bytes of the file the engine quotes are escaped and a rejected line is cut
// to a short excerpt; an out-of-memory failure becomes out_of_memory_text().
std::string strip_engine_diagnostics(const std::string& text);

// "the query needs more memory than the engine's ceiling of N MB".
std::string out_of_memory_text();

}  // namespace gw::table::errors
