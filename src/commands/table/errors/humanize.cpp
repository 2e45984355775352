/*
 * Turns raw engine failure text into a message a user can act on. strip_engine_diagnostics filters
 * the text line by line, and the describe functions then pick a wording by keyword; they do not
 * strip anything themselves, so they expect text that has already been through it. The find
 * functions supply the row, column, name or position, and when they find none the wording leaves
 * that detail out. SQL and inline CSV errors that match no keyword fall back to
 * clean_engine_message, while CSV file errors have a generic sentence of their own.
 */
#include "commands/table/errors/humanize.h"

#include "commands/table/common/file_kind.h"
#include "commands/table/engine/duck.h"
#include "commands/table/errors/excerpt.h"

#include <re2/re2.h>
#include <unistd.h>

#include <cctype>
#include <initializer_list>
#include <memory>
#include <vector>

namespace gw::table::errors {

namespace {

// Unicode digits, white space and word characters, as the wording rules mean them.
const std::string kDigits = "(\\p{Nd}+)";
// RE2's \s covers ASCII white space only; \p{Z} adds Unicode separators such as the no-break
// space.
const std::string kSpace = "[\\s\\p{Z}]";

// The order of the patterns outranks the position in the text: a later pattern is tried only when
// the earlier ones match nowhere.
std::optional<std::string> first_capture(const std::string& text, std::initializer_list<std::string> patterns) {
  for (const auto& pattern : patterns) {
    RE2 re(pattern, RE2::Quiet);
    if (!re.ok()) continue;  // a pattern that cannot be compiled is skipped
    std::string capture;
    if (RE2::PartialMatch(text, re, &capture)) return capture;
  }
  return std::nullopt;
}

// Plain substring tests that respect case, which is why callers list both "syntax" and "Syntax". A
// word also matches inside a longer one, as "type" does in "dtype".
bool contains(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (text.find(w) != std::string::npos) return true;
  return false;
}

std::string trim(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// `what` must not be empty: an empty string is found again at the same place after each erase, and
// the loop would not end.
void remove_all(std::string& text, const std::string& what) {
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) text.erase(pos, what.size());
}

// Kinds DuckDB prints before its messages ("Catalog Error: ...").
const char* const kEngineErrorKinds[] = {
    "Invalid Input",
    "Out of Range",
    "Out of Memory",
    "Conversion",
    "Unknown Type",
    "Decimal",
    "Mismatch Type",
    "Divide by Zero",
    "Object Size",
    "Invalid type",
    "Serialization",
    "TransactionContext",
    "Not implemented",
    "Expression",
    "Catalog",
    "Parser",
    "Binder",
    "Planner",
    "Scheduler",
    "Executor",
    "Constraint",
    "Index",
    "Stat",
    "Connection",
    "Syntax",
    "Settings",
    "Optimizer",
    "NullPointer",
    "IO",
    "INTERRUPT",
    "FATAL",
    "INTERNAL",
    "Permission",
    "Parameter Not Resolved",
    "Parameter Not Allowed",
    "Dependency",
    "HTTP",
    "Missing Extension",
    "Auto-load",
    "Sequence",
    "INVALID_CONFIGURATION",
    "Invalid",
};

// The engine's memory ceiling in MB: the engine process's own (its resident
// memory, which DuckDB's limit is a share of), else the limit every engine of
// this process starts with, or the engine's own default (80% of the machine's memory).
std::uint64_t memory_ceiling_mb() {
  if (const std::uint64_t ceiling = engine::process_defaults().ceiling_mb; ceiling > 0) return ceiling;
  const std::string& limit = engine::process_defaults().memory_limit;
  std::uint64_t mb = 0;
  std::size_t i = 0;
  // Only a whole number followed directly by "MB" is accepted, so "2048MB" gives 2048. An empty
  // limit or one in another unit falls through to the machine's memory.
  for (; i < limit.size() && limit[i] >= '0' && limit[i] <= '9'; ++i) mb = mb * 10 + (limit[i] - '0');
  if (i > 0 && limit.substr(i) == "MB") return mb;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  // Dividing between the multiplications keeps the intermediate values small. With 4194304 pages
  // of 4096 bytes: 4096 * 4096 / 1024 = 16384 MB, and 8/10 of that is 13107.
  return static_cast<std::uint64_t>(pages) / 1024 * static_cast<std::uint64_t>(page_size) / 1024 * 8 / 10;
}

}  // namespace

std::string out_of_memory_text() {
  return "the query needs more memory than the engine's ceiling of " + std::to_string(memory_ceiling_mb()) + " MB";
}

std::optional<std::string> find_row_number(const std::string& text) {
  return first_capture(
      text,
      {"(?i)row" + kSpace + "*[#:]?" + kSpace + "*" + kDigits, "(?i)line" + kSpace + "*[#:]?" + kSpace + "*" + kDigits,
       "(?i)at" + kSpace + "+" + kDigits, "(?i)record" + kSpace + "*[#:]?" + kSpace + "*" + kDigits});
}

// An unquoted name runs up to the next quote, comma or colon, so the capture can be a stretch of
// prose. Captures that are blank or of 100 bytes and more are therefore refused and the next
// pattern is tried, which first_capture would not do.
std::optional<std::string> find_column_name(const std::string& text) {
  const std::string patterns[] = {
      "column" + kSpace + "*['\":]?" + kSpace + "*['\"]?([^'\",:]+)['\"]?",
      "['\"]([^'\"]+)['\"]" + kSpace + "*(?:not found|column)",
      "field" + kSpace + "*['\":]?" + kSpace + "*['\"]?([^'\",:]+)['\"]?",
  };
  for (const auto& pattern : patterns) {
    RE2 re(pattern, RE2::Quiet);
    if (!re.ok()) continue;
    std::string capture;
    if (!RE2::PartialMatch(text, re, &capture)) continue;
    capture = trim(capture);
    if (!capture.empty() && capture.size() < 100) return capture;
  }
  return std::nullopt;
}

// The first quoted text of any quote style wins; only without one is a form such as "name = total"
// looked for, giving "total".
std::optional<std::string> find_missing_name(const std::string& text) {
  return first_capture(
      text, {"['\"`]([^'\"`]+)['\"`]", "name" + kSpace + "*[=:]" + kSpace + "*([\\p{L}\\p{M}\\p{Nd}\\p{Pc}]+)"});
}

std::optional<std::string> find_sql_position(const std::string& text) {
  return first_capture(text, {"(?i)position" + kSpace + "*[#:]?" + kSpace + "*" + kDigits,
                              "(?i)offset" + kSpace + "*[#:]?" + kSpace + "*" + kDigits,
                              "(?i)at" + kSpace + "+char" + kSpace + "*" + kDigits});
}

std::string clean_engine_message(const std::string& text) {
  std::string out = text;
  // " Error:" is part of what is searched for, so the short kind "Invalid" cannot damage "Invalid
  // Input Error:". Occurrences in the middle of the text go too, not just a leading one.
  for (const char* kind : kEngineErrorKinds) remove_all(out, std::string(kind) + " Error:");
  for (const char* prefix : {"ComputeError:", "InvalidOperation:", "SchemaFieldNotFound:", "Io:"})
    remove_all(out, prefix);
  out = trim(out);
  if (out.size() >= 201) {
    // Steps back while the first byte to be cut is a UTF-8 continuation byte, so that no character
    // is split. The result is then a little shorter than 200 bytes.
    std::size_t cut = 197;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out = out.substr(0, cut) + "...";
  }
  return out;
}

// Each line is either dropped or copied to `out`, and `end` marks where the current one stops.
// Moving `end` forward drops the following line as well. An out-of-memory text is replaced as a
// whole before any of this.
std::string strip_engine_diagnostics(const std::string& text) {
  // The engine's advice (fewer threads, a higher limit) names settings users
  // cannot change.
  if (text.find("Out of Memory Error") != std::string::npos) return out_of_memory_text();
  std::string out;
  std::size_t start = 0;
  bool skipping_list = false;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::string t = trim(line);
    bool drop = false;
    if (t.rfind("LINE ", 0) == 0 && t.find(':') != std::string::npos) {
      // The pointer into the SQL text: this line and the caret line below it.
      drop = true;
      const auto caret_end = text.find('\n', end + 1);
      // Without a line feed after the LINE row there is no caret row to swallow, and `end` already
      // stands at the end of the text.
      if (end < text.size()) end = caret_end == std::string::npos ? text.size() : caret_end;
    } else if (t.rfind("Possible Solution:", 0) == 0 || t.rfind("Possible fixes:", 0) == 0) {
      drop = true;
      // "Possible fixes:" is followed by "* " bullets, which are dropped until an ordinary line
      // ends the list. Bullets elsewhere are part of the message and stay.
      skipping_list = t.rfind("Possible fixes:", 0) == 0;
    } else if (skipping_list && t.rfind("* ", 0) == 0) {
      drop = true;
    } else if (line.rfind("  ", 0) == 0 && t.find(" = ") != std::string::npos) {
      // The indent is tested on the untrimmed line; an unindented line containing " = " is kept.
      drop = true;  // "  quote = \" (Set By User)": the reader settings
    } else {
      skipping_list = false;
    }
    if (!drop) {
      if (!out.empty()) out += '\n';
      // The rejected line as the file holds it: a short excerpt is enough to find it.
      if (line.rfind("Original Line: ", 0) == 0) {
        // 15 is the length of "Original Line: ". The excerpt's escapes are plain ASCII, so the
        // escape_raw_bytes call at the end leaves them as they are.
        out += "Original Line: " + escaped_excerpt(std::string_view(line).substr(15));
      } else {
        out += line;
      }
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  return escape_raw_bytes(trim(out));
}

std::string describe_csv_file_error(const std::string& engine_text, const std::string& path) {
  const auto row = find_row_number(engine_text);
  std::string message;
  // Must come first: this text contains "UTF" and would otherwise get the general encoding
  // message. The match also guarantees that engine_text[0] exists.
  if (contains(engine_text, {kUtf16WithoutBomText})) {
    // Already worded for users, and more precise than any keyword rule.
    message = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(engine_text[0])))) +
              engine_text.substr(1) + ".";
  } else if (contains(engine_text, {"different number of fields", "column count"})) {
    message = "Inconsistent column count: Some rows have a different number of columns than the header.";
    if (row) message += " Check row " + *row + ".";
    message += " This often happens when data contains unescaped commas or newlines.";
  } else if (contains(engine_text, {"quote", "Quote"})) {
    message = "Quote parsing error: Found unmatched or improperly escaped quotes in the data.";
    if (row) message += " Check row " + *row + ".";
  } else if (contains(engine_text, {"utf", "UTF", "encoding"})) {
    message = "Encoding error: The file contains invalid characters. Try converting to UTF-8 encoding.";
  } else if (contains(engine_text, {"empty"})) {
    message = "The file appears to be empty or contains no valid data rows.";
  } else {
    message = "Failed to parse CSV data";
    if (row) message += " at row " + *row;
    message += ". Check for formatting issues like mismatched quotes or inconsistent delimiters.";
  }
  return "[" + file_name_or_path(path) + "] " + message;
}

// The order of the tests decides when several keywords occur: a text with both "not found" and
// "type" is reported as a missing name. Only the last line shows the engine's own words, the other
// branches replace them.
std::string describe_sql_error(const std::string& engine_text) {
  if (contains(engine_text, {"not found", "NotFound"})) {
    if (auto name = find_missing_name(engine_text))
      return "Column or table '" + *name +
             "' not found. Remember to use 'data' as the table name (e.g., SELECT * FROM data).";
    return "Column or table not found. Remember to use 'data' as the table name.";
  }
  if (contains(engine_text, {"syntax", "Syntax"})) {
    std::string message = "SQL syntax error. Check your query for typos, missing keywords, or incorrect punctuation.";
    if (auto pos = find_sql_position(engine_text)) message += " Error near position " + *pos + ".";
    return message;
  }
  if (contains(engine_text, {"type", "dtype"}))
    return "Type mismatch in SQL operation. Ensure you're comparing compatible data types (e.g., don't compare text to "
           "numbers without conversion).";
  if (contains(engine_text, {"aggregate", "group"}))
    return "Aggregation error. When using GROUP BY, all selected columns must either be in the GROUP BY clause or use "
           "aggregate functions (SUM, COUNT, AVG, etc.).";
  return "SQL error: " + clean_engine_message(engine_text);
}

// Row and column are looked up before the wording is chosen, because any branch may leave one of
// them unmentioned and the end of the function adds what is missing.
std::string describe_csv_text_error(const std::string& engine_text) {
  const auto row = find_row_number(engine_text);
  const auto column = find_column_name(engine_text);
  std::string body;
  if (contains(engine_text, {"type", "dtype"})) {
    body = "Data type mismatch: ";
    if (column) body += "Column '" + *column + "' ";
    body += "contains values that don't match the expected type.";
  } else if (contains(engine_text, {"not found", "NotFound"})) {
    body = column ? "Column '" + *column + "' not found. Check the column name spelling and case sensitivity."
                  : "Column not found. Check the column name spelling and case sensitivity.";
  } else if (contains(engine_text, {"parse", "Parse"})) {
    body = "CSV parsing error: ";
    if (row) body += "Problem at row " + *row + ". ";
    body += "Check for malformed data, mismatched quotes, or incorrect delimiters.";
  } else if (contains(engine_text, {"shape", "Shape"})) {
    body = "Data shape error: rows or columns don't match expected dimensions.";
  } else {
    body = clean_engine_message(engine_text);
  }
  // Appends only what the body does not say yet. For a type mismatch in column age at row 7 the
  // body already names 'age', so just " (at row 7)" is added.
  if (row && body.find("row " + *row) == std::string::npos) body += " (at row " + *row + ")";
  if (column && body.find("'" + *column + "'") == std::string::npos &&
      body.find("\"" + *column + "\"") == std::string::npos)
    body += " [column: " + *column + "]";
  return body;
}

}  // namespace gw::table::errors
