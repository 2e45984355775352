/*
 * Splits CSV text into records, infers column names and types from the first of them, and writes
 * the SQL call that reads a file with that schema. For a file, `read_records_prefix` loads just
 * enough bytes for the wanted records, the separator is chosen from those bytes, and
 * `infer_csv_schema_from_text` does the rest. `probe_csv_header` takes the same path for a header
 * and one row, with more checks. The splitter is shared by strict readers, which want errors, and
 * by inference, which takes malformed quoting as it comes.
 */
#include "commands/table/io/csv_schema.h"

#include "commands/table/common/file_kind.h"
#include "commands/table/common/os_error.h"
#include "commands/table/engine/duck.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/io/line_scan.h"
#include "commands/table/io/record_bounds.h"
#include "core/utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <set>

namespace gw::table::io {

namespace {

const char* const kEmptyFile = "empty CSV file: no header row";

// Digits with an optional minus that also fit 64 bits. "9223372036854775808" is one too large and
// "+5" has a plus, so both fail here; they still pass as decimal numbers, which makes their column
// DOUBLE.
bool is_whole_number(const std::string& s) {
  std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// Takes "5.", ".5" and "-1.5e3", but not "." or "1e", as digits are needed in the number and after
// an exponent sign or letter. Words such as "inf" and "nan" are no numbers here.
bool is_decimal_number(const std::string& s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

// Ignores case. The length is tested before each character is read, and the last comparison
// refuses longer words such as "trues".
bool is_boolean(const std::string& s) {
  auto eq = [&](const char* w) {
    std::size_t k = 0;
    for (; w[k] != 0; ++k)
      if (k >= s.size() || std::tolower(static_cast<unsigned char>(s[k])) != w[k]) return false;
    return k == s.size();
  };
  return eq("true") || eq("false");
}

// What a column's fields allow so far. Each flag starts true and can only fall, so the order of
// rows does not matter: "1" and "2.5" give DOUBLE, "1" and "true" give VARCHAR. A quoted empty
// field counts as a value and fits none of the tests, which makes the column text.
struct ColumnEvidence {
  bool any = false, all_bool = true, all_int = true, all_number = true;
  void see(const CsvField& f) {
    if (!f.quoted && f.text.empty()) return;  // missing
    any = true;
    if (has_leading_zero(f.text)) all_int = all_number = false;
    if (all_bool && !is_boolean(f.text)) all_bool = false;
    if (all_int && !is_whole_number(f.text)) all_int = false;
    if (all_number && !is_decimal_number(f.text)) all_number = false;
  }
  std::string type() const {
    // Without a single value all flags are still true, so this has to be asked before them.
    if (!any) return "VARCHAR";
    if (all_bool) return "BOOLEAN";
    // Asked before DOUBLE, because whole numbers pass the decimal test too.
    if (all_int) return "BIGINT";
    if (all_number) return "DOUBLE";
    return "VARCHAR";
  }
};

// UTF-16 text without a byte order mark holds a NUL byte beside every ASCII
// character, which no CSV header holds (its names would read as "a\0"): it is
// refused before any reader sees it, so that every command says the same.
std::optional<std::string> refuse_unreadable_header(const std::vector<CsvField>& header) {
  for (const auto& field : header)
    if (field.text.find('\0') != std::string::npos) return std::string(errors::kUtf16WithoutBomText);
  return std::nullopt;
}

}  // namespace

// Its column stays text ("0", "0.5" and "-0.25" are ordinary numbers).
bool has_leading_zero(const std::string& s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  // A zero followed by another digit: true for "007" and "-012". In "0.5" a point follows, and "0"
  // has nothing after it.
  return i + 1 < s.size() && s[i] == '0' && s[i + 1] >= '0' && s[i + 1] <= '9';
}

// Walks the data once, with one pass of the outer loop per record and one of the inner loop per
// field. Strict rules turn malformed quoting into an error; lenient ones add whatever follows a
// closing quote to the field and let an open quote run to the end of the data.
Result<std::vector<CsvRecord>> split_csv(const std::string& data, const CsvSplitRules& rules) {
  using R = Result<std::vector<CsvRecord>>;
  std::vector<CsvRecord> records;
  std::size_t i = 0;
  const std::size_t n = data.size();
  if (n >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  // Found once, after any byte order mark, and used for the whole text.
  const char eol = detect_line_end(std::string_view(data).substr(i));
  const char sep = rules.separator;
  auto row_text = [&]() {
    // Record 0 is the header. While the first data row is read, `records` holds one entry, so the
    // number comes out as `first_row` itself.
    return records.empty() ? std::string("the header") : "row " + std::to_string(rules.first_row + records.size() - 1);
  };
  while (i < n && records.size() < rules.max_records) {
    CsvRecord record;
    for (;;) {
      CsvField field;
      if (i < n && data[i] == '"') {
        field.quoted = true;
        ++i;
        bool closed = false;
        while (i < n) {
          if (data[i] == '"') {
            // A doubled quote stands for one: "a""b" reads as a"b.
            if (i + 1 < n && data[i + 1] == '"') {
              field.text += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          // Separators and line ends inside quotes are plain text, so a record may span several
          // lines.
          field.text += data[i++];
        }
        if (rules.strict) {
          if (!closed) return R::failure("unterminated quote in " + row_text());
          // Steps over the '\r' of a "\r\n" line end, which the next test would otherwise report
          // as a stray character.
          if (eol == '\n' && i < n && data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
          if (i < n && data[i] != sep && data[i] != eol)
            return R::failure("unexpected character after a closing quote in " + row_text());
        }
      }
      // The unquoted field, or leniently what follows a closing quote.
      while (i < n && data[i] != sep && data[i] != eol) {
        if (rules.strict && data[i] == '"')
          return R::failure("quote character inside an unquoted field in " + row_text());
        field.text += data[i++];
      }
      // A '\r' before a '\n' line end belongs to the line end.
      if (eol == '\n' && !field.text.empty() && field.text.back() == '\r' &&
          (rules.strict ? !field.quoted : (i >= n || data[i] == '\n')))
        field.text.pop_back();
      record.push_back(std::move(field));
      // A separator always opens another field, even at the end of the data: "a,b," has three
      // fields, the last one empty.
      if (i < n && data[i] == sep) {
        ++i;
        continue;
      }
      // Data that ends with a line end leaves nothing for the outer loop, so no empty record
      // follows it.
      if (i < n) ++i;  // the line end
      break;
    }
    // Strictly, a blank line is no record where the header has several fields;
    // in a one-column file it is a row whose value is missing (as the engine reads it).
    const bool blank = record.size() == 1 && !record[0].quoted && record[0].text.empty();
    if (!rules.strict || !blank || records.empty() || records[0].size() == 1) records.push_back(std::move(record));
  }
  return records;
}

std::vector<CsvRecord> split_csv_records(const std::string& data, std::size_t max_records, char separator) {
  CsvSplitRules rules;
  rules.max_records = max_records;
  rules.separator = separator;
  // A lenient split never fails.
  return split_csv(data, rules).value();
}

// Gives one name per header field, in the same order, so indexes into both agree. An empty field
// is named by its position from 0, and a repeat gets the first free suffix: "a", "a", "" become
// "a", "a_1", "column2", and "a", "a_1", "a" become "a", "a_1", "a_2".
std::vector<std::string> unique_column_names(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  names.reserve(header.size());
  std::set<std::string> seen;
  for (std::size_t c = 0; c < header.size(); ++c) {
    std::string name = header[c];
    if (name.empty()) name = "column" + std::to_string(c);
    if (seen.count(name) != 0) {
      std::string base = name;
      for (int k = 1; seen.count(name) != 0; ++k) name = base + "_" + std::to_string(k);
    }
    seen.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

Result<CsvSchema> infer_csv_schema_from_text(const std::string& data, std::uint64_t rows, char separator) {
  // One more than `rows`, for the header.
  auto records = split_csv_records(data, static_cast<std::size_t>(rows) + 1, separator);
  if (records.empty()) return Result<CsvSchema>::failure(kEmptyFile);
  if (auto refused = refuse_unreadable_header(records[0])) return Result<CsvSchema>::failure(*refused);
  // Refused before names and evidence are built for each column.
  if (auto ok = check_column_count(records[0].size()); !ok) return Result<CsvSchema>::failure(ok.error());
  CsvSchema schema;
  schema.separator = separator;
  std::vector<std::string> header;
  header.reserve(records[0].size());
  for (const auto& field : records[0]) header.push_back(field.text);
  schema.names = unique_column_names(header);
  // Rows may differ in length here: fields past the header are left out, and a short row says
  // nothing about the columns it lacks.
  std::vector<ColumnEvidence> evidence(schema.names.size());
  for (std::size_t r = 1; r < records.size(); ++r)
    for (std::size_t c = 0; c < records[r].size() && c < evidence.size(); ++c) evidence[c].see(records[r][c]);
  for (const auto& e : evidence) schema.types.push_back(e.type());
  return schema;
}

namespace {
Result<std::string> read_records_prefix(const std::string& path, std::uint64_t rows);
}

// Reads the header and the first row to find early what would fail later. The first value put in
// `failure` is true when the bytes could not be obtained and false when the content is at fault,
// an empty file included.
Result<CsvSchema> probe_csv_header(const std::string& path, ProbeFailure& failure) {
  using R = Result<CsvSchema>;
  auto data = read_records_prefix(path, 1);
  if (!data) {
    failure = {data.error() != kEmptyFile, data.error()};
    return R::failure(data.error());
  }
  auto fail = [&](std::string text) {
    failure = {false, text};
    return R::failure(std::move(text));
  };
  if (!is_valid_utf8(*data)) return fail("invalid utf-8 sequence in the header or the first row");
  const char separator = csv_separator_for(path, *data);
  auto records = split_csv_records(*data, 2, separator);
  // Only a longer row is an error; a shorter one has missing values at its end.
  if (records.size() > 1 && records[1].size() > records[0].size())
    return fail("found more fields than defined in the header on line 2");
  auto schema = infer_csv_schema_from_text(*data, 1, separator);
  if (!schema) return fail(schema.error());
  return schema;
}

namespace {
// Loads the start of the file that holds the header and `rows` records, with the length set by
// `bounded_prefix_length`. A length of zero means there is no header.
Result<std::string> read_records_prefix(const std::string& path, std::uint64_t rows) {
  using R = Result<std::string>;
  auto bounded = bounded_prefix_length(path, rows);
  if (!bounded) return R::failure(bounded.error());
  const std::uint64_t length = *bounded;
  if (length == 0) return R::failure(kEmptyFile);
  int fd = open_input_file(path);
  if (fd < 0) return R::failure(os_error_text(errno));
  std::string data(length, '\0');
  std::size_t got = 0;
  // `pread` may return less than asked or be interrupted by a signal, so it is repeated from the
  // offset reached.
  while (got < length) {
    const ssize_t n = ::pread(fd, data.data() + got, length - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before `close`, which may overwrite `errno`.
      const int e = errno;
      ::close(fd);
      return R::failure(os_error_text(e));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // The file may have become shorter since it was measured; this cuts off the unread zero bytes.
  data.resize(got);
  return data;
}
}  // namespace

Result<CsvSchema> infer_csv_schema(const std::string& path, std::uint64_t rows) {
  auto data = read_records_prefix(path, rows);
  if (!data) return Result<CsvSchema>::failure(data.error());
  return infer_csv_schema_from_text(*data, rows, csv_separator_for(path, *data));
}

// Detection is off, so the engine takes names and types from `schema`, which has to list the
// columns in file order. They go in as a struct such as {'a': 'BIGINT', 'b': 'DOUBLE'}. With
// `as_text` each type is VARCHAR, so no field can fail a conversion. `null_padding` fills rows
// that end early with nulls.
std::string csv_reader(const std::string& path, const CsvSchema& schema, CsvReadOptions options) {
  std::string columns = "{";
  for (std::size_t i = 0; i < schema.names.size(); ++i) {
    if (i > 0) columns += ", ";
    columns += engine::sql_literal(schema.names[i]) + ": " +
               engine::sql_literal(options.as_text ? "VARCHAR" : schema.types[i]);
  }
  columns += "}";
  return "read_csv(" + engine::file_literal(path) +
         ", auto_detect = false, header = true, delim = " + engine::sql_literal(std::string(1, schema.separator)) +
         ", quote = '\"', escape = '\"', strict_mode = true"
         ", null_padding = true, ignore_errors = false, allow_quoted_nulls = false, encoding = 'utf-8'" +
         std::string(options.sequential ? ", parallel = false" : "") + ", columns = " + columns + ")";
}

}  // namespace gw::table::io
