// save_table: exports a CSV, Parquet, JSON or JSON Lines file, or a sheet of an Excel workbook, as CSV.
#include "commands/table/common/file_kind.h"
#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/output_file.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/common/timing.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/excel/table_access.h"
#include "commands/table/io/commands.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/csv_writer.h"
#include "commands/table/io/log.h"
#include "commands/table/io/row_index.h"
#include "commands/table/io/timed_task.h"

#include <fcntl.h>
#include <unistd.h>

namespace gw::table::io {

namespace {

const std::string kTag = "[save_table] ";

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

bool is_nested_type(const std::string& type) {
  return type.rfind("STRUCT(", 0) == 0 || type.rfind("MAP(", 0) == 0 || type.rfind("UNION(", 0) == 0 ||
         (!type.empty() && type.back() == ']');
}

// The frame's columns for the writer. Nested values read from JSON are
// written as JSON text, as the source held them, rather than in the engine's
// own display form ({'a': 1}).
Result<std::string> select_for_export(engine::Connection& con, bool nested_as_json) {
  if (!nested_as_json) return std::string("SELECT * FROM frame");
  auto described = con.query("SELECT column_name, column_type FROM (DESCRIBE frame)");
  if (!described) return Result<std::string>::failure(described.error());
  std::string list;
  for (std::uint64_t r = 0; r < described.value().row_count(); ++r) {
    const std::string column = engine::sql_identifier(described.value().scalar_text(0, r));
    if (!list.empty()) list += ", ";
    list += is_nested_type(described.value().scalar_text(1, r)) ? "to_json(" + column + ") AS " + column : column;
  }
  return list.empty() ? std::string("SELECT * FROM frame") : "SELECT " + list + " FROM frame";
}

Outcome run(const std::string& input, const std::string& output, const std::optional<std::string>& sheet) {
  Stopwatch task;
  const auto ext = extension_of(input);
  if (!ext) return Outcome::failure("Invalid input file extension");
  auto session = engine::open_session();
  if (!session) return Outcome::failure("Failed to read CSV: " + session.error());
  // The input is read completely before the output is created, so saving a
  // file onto itself cannot lose it.
  if (ext->kind == FileKind::Csv) {
    auto schema = infer_csv_schema(input, engine::kDefaultInferenceRows);
    if (!schema) {
      const bool io_failure = schema.error().rfind("empty CSV", 0) != 0;
      return Outcome::failure((io_failure ? "Failed to read CSV: " : "Failed to parse CSV: ") + schema.error());
    }
    auto sequential = csv_has_quoted_line_breaks(input);
    if (!sequential) return Outcome::failure("Failed to read CSV: " + sequential.error());
    // Every column is read as text, so the saved file holds each value as
    // the source did (a number is not rewritten in the engine's notation).
    const CsvReadOptions options{.sequential = *sequential, .as_text = true};
    if (auto ok = (*session)->exec("CREATE TABLE frame AS SELECT * FROM " + csv_reader(input, *schema, options)); !ok)
      return Outcome::failure("Failed to parse CSV: " + engine_text(ok.error()));
  } else if (ext->kind == FileKind::Parquet) {
    int fd = open_input_file(input);
    if (fd < 0) return Outcome::failure("Failed to open Parquet file: " + os_error_text(errno));
    ::close(fd);
    if (auto ok = (*session)->exec("CREATE TABLE frame AS SELECT * FROM " + engine::parquet_reader(input)); !ok)
      return Outcome::failure("Failed to read Parquet: " + engine_text(ok.error()));
  } else if (ext->kind == FileKind::Excel) {
    if (auto ok = excel::sheet_as(**session, input, sheet, "frame"); !ok)
      return Outcome::failure(excel::kReadFailure + engine_text(ok.error()));
  } else if (ext->kind == FileKind::Json || ext->kind == FileKind::JsonLines) {
    const bool lines = ext->kind == FileKind::JsonLines;
    const std::string read_failure = lines ? "Failed to read JSONL file: " : "Failed to read JSON file: ";
    if (auto ok = check_input_opens(input); !ok) return Outcome::failure("Failed to open JSON file: " + ok.error());
    auto table = engine::json_table_for_reading(**session, input, lines);
    if (!table) return Outcome::failure(read_failure + engine_text(table.error()));
    if (auto ok = (*session)->exec("CREATE TABLE frame AS SELECT * FROM " + *table); !ok)
      return Outcome::failure(read_failure + engine_text(ok.error()));
  } else {
    return Outcome::failure("Unsupported input file type: " + ext->lower);
  }
  Stopwatch step;
  auto shape = (*session)->query("SELECT count(*) FROM frame");
  auto cols = (*session)->query("SELECT * FROM frame LIMIT 0");
  if (!shape || !cols) return Outcome::failure("Failed to read CSV: " + (shape ? cols.error() : shape.error()));
  kLog.info(kTag + "File read in " + task.text() + "ms - " + std::to_string(shape.value().scalar_int()) + " rows, " +
            std::to_string(cols.value().column_count()) + " cols");
  step.restart();
  // Written beside the destination and renamed into place: saving onto the
  // input (or failing half-way) never damages the file already there.
  // Only a save the user confirmed in the save dialog replaces an existing file.
  auto staged =
      OutputFile::reserve(output, job::replace_confirmed() ? ExistingOutput::ReplaceConfirmed : ExistingOutput::Refuse);
  if (!staged) return Outcome::failure("Failed to create output file: " + staged.error());
  auto select = select_for_export(**session, ext->kind == FileKind::Json || ext->kind == FileKind::JsonLines);
  if (!select) return Outcome::failure("Failed to write CSV: " + engine_text(select.error()));
  auto stream = engine::TextStream::open(**session, *select);
  if (!stream) return Outcome::failure("Failed to write CSV: " + engine_text(stream.error()));
  if (auto failed = write_stream_to_file(stream.value(), staged.value().temp_path()))
    return Outcome::failure("Failed to write CSV: " + engine_text(failed->text));
  if (auto ok = staged.value().commit(); !ok) return Outcome::failure("Failed to write CSV: " + ok.error());
  kLog.info(kTag + "File written in " + step.text() + "ms");
  kLog.info(kTag + "Blocking task completed in " + task.text() + "ms");
  return Outcome::success(nullptr);
}

}  // namespace

Outcome save_table(const std::string& input, const std::string& output, const std::optional<std::string>& sheet) {
  kLog.info(kTag + "Starting - input: " + input + ", output: " + output);
  return timed_task(kTag, [&](const Stopwatch&) { return run(input, output, sheet); });
}

}  // namespace gw::table::io
