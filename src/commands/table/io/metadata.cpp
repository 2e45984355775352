// get_file_metadata: size, modification time, column names and row count of a table file.
#include "commands/table/common/file_kind.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/timing.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine/json_depth.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/excel/table_access.h"
#include "commands/table/io/column_kinds.h"
#include "commands/table/io/commands.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/line_scan.h"
#include "commands/table/io/log.h"
#include "commands/table/io/row_index.h"
#include "commands/table/io/timed_task.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw::table::io {

namespace {

const std::string kTag = "[get_file_metadata] ";

// Applied to errors from engine reads and queries; a failure to open the file or the session is
// reported unchanged.
std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

// The lists run in parallel: kinds[i] belongs to names[i], so both must have the same length and
// order.
struct Shape {
  std::vector<std::string> names;
  std::vector<std::string> kinds;  // column_kind of each column
  std::string separator;           // "" for formats that are not delimited text
};

// The one place that names the keys of the reply, so CSV, Parquet and JSON files answer in the
// same form. `modified_at` is in milliseconds since 1970, as run computes it.
json metadata_json(std::uint64_t filesize, const Shape& shape, std::uint64_t rows, std::int64_t modified_at) {
  json out = json::object();
  out["filesize"] = filesize;
  out["column_names"] = shape.names;
  out["column_types"] = shape.kinds;
  out["separator"] = shape.separator;
  out["num_rows"] = rows;
  out["modified_at"] = modified_at;
  return out;
}

// The names and kinds of the columns of `from` (SQL for a FROM clause), as the engine types them.
Result<Shape> described(engine::Connection& con, const std::string& from) {
  auto columns = describe_columns(con, from);
  if (!columns) return Result<Shape>::failure(columns.error());
  DescribedColumns described = std::move(columns).value();
  // Only the Parquet and JSON paths come here, so the separator stays empty.
  return Shape{std::move(described.names), std::move(described.kinds), ""};
}

// Works in three steps: the header, the column types, the row count. A failure of the first or
// last ends the command, while a failed type inference only falls back to the types of the header
// probe.
Outcome csv_metadata(const std::string& path, std::uint64_t filesize, std::int64_t modified) {
  Stopwatch step;
  ProbeFailure failure;
  auto schema = probe_csv_header(path, failure);
  // The probe reports through `failure` whether reading or parsing went wrong, and that picks the
  // prefix.
  if (!schema)
    return Outcome::failure((failure.io_failure ? "Failed to read CSV header: " : "Failed to parse CSV header: ") +
                            failure.text);
  kLog.info(kTag + "CSV header read in " + step.text() + "ms - " + std::to_string(schema->names.size()) + " columns");
  // The kinds SQL and views see: inferred from as many rows as a query infers
  // from. A row there past a bound fails the query, not the table's details.
  Shape shape{schema->names, {}, separator_text(schema->separator)};
  // Inferred types are used only when inference succeeded and gave exactly one type per header
  // name. With 5 names and 4 inferred types, pairing by position would leave a column without a
  // kind, so the probe's types are taken instead.
  auto typed = infer_csv_schema(path, engine::kSqlInferenceRows);
  for (const auto& type : typed && typed->types.size() == schema->names.size() ? typed->types : schema->types)
    shape.kinds.push_back(column_kind(type));
  Stopwatch count_step;
  // Goes through the row index: the first count of a file scans it and tries to keep the index,
  // and later counts of the unchanged file can read that.
  auto rows = count_csv_rows_indexed(path);
  // The text already begins with "Failed to count CSV rows: ", so no prefix is added here.
  if (!rows) return Outcome::failure(rows.error());
  kLog.info(kTag + "Row counting completed in " + count_step.text() + "ms - " + std::to_string(*rows) + " rows");
  kLog.info(kTag + "CSV completed in " + step.text() + "ms");
  return Outcome::success(metadata_json(filesize, shape, *rows, modified));
}

Outcome parquet_metadata(const std::string& path, std::uint64_t filesize, std::int64_t modified) {
  Stopwatch step;
  // Tried before the engine is involved, so a file that does not open is reported as such and not
  // as a schema failure.
  if (auto ok = check_input_opens(path); !ok) return Outcome::failure("Failed to open Parquet file: " + ok.error());
  auto session = engine::open_reader_session();
  if (!session) return Outcome::failure("Failed to open Parquet file: " + session.error());
  // Both answers come from the file's footer; no row data is read.
  auto schema = described(**session, engine::parquet_reader(path));
  if (!schema) return Outcome::failure("Failed to read Parquet schema: " + engine_text(schema.error()));
  kLog.info(kTag + "Parquet schema read in " + step.text() + "ms - " + std::to_string(schema->names.size()) +
            " columns");
  Stopwatch count_step;
  // Tested again because the count is a separate query on the path: a file removed since the
  // schema was read is still reported as an open failure.
  if (auto ok = check_input_opens(path); !ok) return Outcome::failure("Failed to open Parquet file: " + ok.error());
  // SUM gives NULL when there is nothing to add; COALESCE turns that into 0, so the result is a
  // number in every case.
  auto count = (*session)->query("SELECT COALESCE(SUM(num_rows), 0) FROM parquet_file_metadata(" +
                                 engine::file_literal(path) + ")");
  if (!count) return Outcome::failure("Failed to read Parquet: " + engine_text(count.error()));
  const auto rows = static_cast<std::uint64_t>(count.value().scalar_int());
  kLog.info(kTag + "Row counting completed in " + count_step.text() + "ms - " + std::to_string(rows) + " rows");
  kLog.info(kTag + "Parquet completed in " + step.text() + "ms");
  return Outcome::success(metadata_json(filesize, *schema, rows, modified));
}

// `lines` selects JSON Lines over plain JSON, both for the reader and for the wording of read
// failures; the open failure reads the same for both.
Outcome json_metadata(const std::string& path, bool lines, std::uint64_t filesize, std::int64_t modified) {
  Stopwatch step;
  if (auto ok = check_input_opens(path); !ok) return Outcome::failure("Failed to open JSON file: " + ok.error());
  const std::string read_failure = lines ? "Failed to read JSONL file: " : "Failed to read JSON file: ";
  auto session = engine::open_session();
  if (!session) return Outcome::failure(read_failure + session.error());
  // The result is SQL for a FROM clause. The count and the description below both use it, so they
  // read the file with the same settings.
  auto table = engine::json_table_for_reading(**session, path, lines);
  if (!table) return Outcome::failure(read_failure + engine_text(table.error()));
  // The whole file is parsed: a malformed record anywhere fails the read.
  auto count = (*session)->query("SELECT count(*) FROM (SELECT * FROM " + *table + ")");
  if (!count) return Outcome::failure(read_failure + engine_text(count.error()));
  auto schema = described(**session, *table);
  if (!schema) return Outcome::failure(read_failure + engine_text(schema.error()));
  const auto rows = static_cast<std::uint64_t>(count.value().scalar_int());
  kLog.info(kTag + "JSON read in " + step.text() + "ms - " + std::to_string(rows) + " rows, " +
            std::to_string(schema->names.size()) + " columns");
  kLog.info(kTag + "JSON completed in " + step.text() + "ms");
  return Outcome::success(metadata_json(filesize, *schema, rows, modified));
}

// The checks run from the general to the specific: the file must exist, be a regular file and have
// a usable time before its extension is looked at. A missing file with an unsupported extension is
// therefore reported as missing.
Outcome run(const std::string& path, const std::optional<std::string>& sheet) {
  Stopwatch task;
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted and the size and time are
  // those of its target.
  if (::stat(path.c_str(), &st) != 0) return Outcome::failure("Failed to get file metadata: " + os_error_text(errno));
  // Decided before anything opens the path, since opening a pipe can block until a writer appears.
  // A directory gets the system's own text for EISDIR.
  if (!S_ISREG(st.st_mode))
    return Outcome::failure("Failed to get file metadata: " +
                            os_error_text(S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile));
  const auto filesize = static_cast<std::uint64_t>(st.st_size);
  // A time before 1970 has negative seconds. It is refused here, so the value computed below is
  // never negative.
  if (st.st_mtim.tv_sec < 0)
    return Outcome::failure("Failed to convert modified time: second time provided was later than self");
  // Whole seconds become milliseconds, and the nanoseconds are cut, not rounded: 1700000000 s and
  // 123999999 ns give 1700000000123.
  const std::int64_t modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + static_cast<std::int64_t>(st.st_mtim.tv_nsec / 1000000);

  const auto ext = extension_of(path);
  if (!ext) return Outcome::failure("Invalid file extension");
  // Each case returns, so the statement after the switch is reached only by a kind that has no
  // case here. A new FileKind needs its own case to be read.
  switch (ext->kind) {
    case FileKind::Excel:
      // The only format that uses `sheet`; for the others the argument has no effect.
      return excel::sheet_metadata(path, sheet, filesize, modified);
    case FileKind::Unknown:
      kLog.info(kTag + "Failed: Unsupported file type: " + ext->lower + " - elapsed: " + task.text() + "ms");
      return Outcome::failure("Unsupported file type: " + ext->lower);
    case FileKind::Csv:
      return csv_metadata(path, filesize, modified);
    case FileKind::Parquet:
      return parquet_metadata(path, filesize, modified);
    case FileKind::Json:
      return json_metadata(path, false, filesize, modified);
    case FileKind::JsonLines:
      return json_metadata(path, true, filesize, modified);
  }
  return Outcome::failure("Unsupported file type: " + ext->lower);
}

}  // namespace

Outcome get_file_metadata(const std::string& path, const std::optional<std::string>& sheet) {
  kLog.info(kTag + "Starting - file: " + path);
  // The lambda holds references to the arguments, so it must not run after this function has
  // returned.
  return timed_task(kTag, [&](const Stopwatch&) { return run(path, sheet); });
}

}  // namespace gw::table::io
