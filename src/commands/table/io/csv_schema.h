#pragma once
// The column names and types of a CSV file, found from its header and first
// rows. Types are inferred here rather than by the engine's sniffer so that
// the reader never guesses the dialect or the column count (a stray row would
// otherwise be taken for the header) and date-like text stays text: a column
// is BOOLEAN when every value is true/false, BIGINT when every value is a
// whole number, DOUBLE when every value is a number, VARCHAR otherwise
// (also when it holds no value at all, or when a number is written with a
// leading zero, as zip codes are). Empty unquoted fields are missing.
#include "core/outcome.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gw::table::io {

struct CsvSchema {
  std::vector<std::string> names;
  std::vector<std::string> types;  // BOOLEAN, BIGINT, DOUBLE or VARCHAR
  char separator = ',';            // ',', ';', '|' or a tab (csv_separator_for)
};

// "00501", "-01", "007.5": a number written with a zero before its first
// significant digit, which reading it as a number would drop.
bool has_leading_zero(const std::string& text);

// Fields of one CSV record ('"' quoting, "" for a quote inside quotes).
struct CsvField {
  std::string text;
  bool quoted = false;
};
using CsvRecord = std::vector<CsvField>;

// How a split reads the text. Leniently (schema inference) a field may go on
// after its closing quote, nothing fails and blank lines are records. Strictly
// (a page of rows) a quote only opens a field and must close it, a quote
// inside an unquoted field or a character after a closing quote fails with the
// row named, and a blank line is no record unless the header has one field.
struct CsvSplitRules {
  bool strict = false;
  std::size_t max_records = SIZE_MAX;
  std::uint64_t first_row = 1;  // the number of the record after the header, in error texts
  char separator = ',';
};

// The one CSV tokenizer: splits `data` (after a UTF-8 byte order mark) into
// records of fields at the file's line end.
Result<std::vector<CsvRecord>> split_csv(const std::string& data, const CsvSplitRules& rules);
// Lenient split of at most max_records records.
std::vector<CsvRecord> split_csv_records(const std::string& data, std::size_t max_records, char separator = ',');

// Infers from the header and the next `rows` records, with the separator its
// name and header line call for (csv_separator_for). Failures carry the
// operating system's text or "empty CSV file: no header row" for an empty file.
Result<CsvSchema> infer_csv_schema(const std::string& path, std::uint64_t rows);
// The header probe: the header and the first data row, checked the way the
// reader checks every row (strict UTF-8, no more fields than the header)
// without starting the engine, which would scan far more of a large file.
// Failures: the operating system's text (`io_failure`) or the problem found.
struct ProbeFailure {
  bool io_failure = false;
  std::string text;
};
Result<CsvSchema> probe_csv_header(const std::string& path, ProbeFailure& failure);

// Header names as every table shows them: an empty name becomes "column<i>"
// (0-based position), a repeated one gets "_1", "_2", ….
std::vector<std::string> unique_column_names(const std::vector<std::string>& header);

// The same over bytes already in memory (a header followed by records).
Result<CsvSchema> infer_csv_schema_from_text(const std::string& data, std::uint64_t rows, char separator = ',');

struct CsvReadOptions {
  // The file holds line breaks inside quotes: the engine's parallel reader
  // guesses the quote state where each thread starts and can misread such a
  // file, so one thread reads it from its start.
  bool sequential = false;
  // Every column as text: a copy of a CSV file then holds each value exactly
  // as the file does, whatever the inferred types.
  bool as_text = false;
};

// read_csv(...) over `path` with exactly this schema: header row, its separator and '"',
// strict, missing for empty fields, strict UTF-8.
std::string csv_reader(const std::string& path, const CsvSchema& schema, CsvReadOptions options = {});

}  // namespace gw::table::io
