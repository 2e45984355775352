// join_files: stacks CSV files with identical columns into one CSV file.
#include "commands/table/common/file_kind.h"
#include "commands/table/common/output_file.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/common/timing.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/io/commands.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/csv_writer.h"
#include "commands/table/io/log.h"
#include "commands/table/io/row_index.h"
#include "commands/table/io/timed_task.h"

namespace gw::table::io {

namespace {

const std::string kTag = "[join_files] ";

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

// Loads each input into an engine table of its own, compares the schemas, appends the tables in
// input order and streams the result into a staged output. inputs must not be empty, because
// inputs[0] is used without a check; join_files makes sure of that. The output is not reserved
// until every file has been read and matched.
Outcome run(const std::vector<std::string>& inputs, const std::string& output) {
  Stopwatch task;
  // All extensions are checked before the first file is read, so an Excel file in last place is
  // refused without loading the ones before it.
  for (const auto& path : inputs) {
    const auto ext = extension_of(path);
    if (!ext) return Outcome::failure("Invalid file extension for: " + path);
    if (ext->kind == FileKind::Excel)
      return Outcome::failure("Excel file joining is not yet supported: " + path + ". Please convert to CSV first.");
    if (ext->kind != FileKind::Csv) return Outcome::failure("Unsupported file type for: " + path);
  }
  Stopwatch step;
  auto session = engine::open_session();
  if (!session) return Outcome::failure("Failed to read CSV " + inputs[0] + ": " + session.error());
  std::vector<CsvSchema> schemas;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Stopwatch file_step;
    const std::string& path = inputs[i];
    auto schema = infer_csv_schema(path, engine::kDefaultInferenceRows);
    if (!schema) {
      // A file without a header is reported as text that starts with "empty CSV", and only that is
      // worded as a parse error; any other text becomes a failed read. The wording in the schema
      // code and this prefix therefore have to change together.
      const bool io_failure = schema.error().rfind("empty CSV", 0) != 0;
      return Outcome::failure((io_failure ? "Failed to read CSV " : "Failed to parse CSV ") + path + ": " +
                              schema.error());
    }
    const std::string table = "input_" + std::to_string(i);
    // Decided file by file, so one input with line breaks inside quotes does not force the others
    // onto a single thread.
    auto sequential = csv_has_quoted_line_breaks(path);
    if (!sequential) return Outcome::failure("Failed to read CSV " + path + ": " + sequential.error());
    // Read as text: the joined file holds each value as its source did.
    const CsvReadOptions options{.sequential = *sequential, .as_text = true};
    if (auto ok = (*session)->exec("CREATE TABLE " + table + " AS SELECT * FROM " + csv_reader(path, *schema, options));
        !ok)
      return Outcome::failure("Failed to parse CSV " + path + ": " + engine_text(ok.error()));
    // The count serves only the log line, yet a failure here still ends the join.
    auto count = (*session)->query("SELECT count(*) FROM " + table);
    if (!count) return Outcome::failure("Failed to parse CSV " + path + ": " + engine_text(count.error()));
    kLog.info(kTag + "File " + std::to_string(i + 1) + " read in " + file_step.text() + "ms - " +
              std::to_string(count.value().scalar_int()) + " rows, " + std::to_string(schema->names.size()) + " cols");
    schemas.push_back(std::move(schema).value());
  }
  kLog.info(kTag + "All files read in " + step.text() + "ms");

  step.restart();
  for (std::size_t i = 1; i < schemas.size(); ++i) {
    // Names must agree in order as well as in spelling. Types are compared although the tables
    // hold text: an id column with 1 and 2 is BIGINT, one with 1 and 2.5 is DOUBLE, and the two
    // files are refused. The types come from the rows sampled by the inference, so a later odd
    // value does not count. Separators are not compared, so a ';' file can join a ',' file, and
    // the output uses ','.
    if (schemas[i].names != schemas[0].names || schemas[i].types != schemas[0].types)
      return Outcome::failure("File " + inputs[i] +
                              " has a different schema than the first file. All files must have the same columns.");
  }
  kLog.info(kTag + "Schema validation completed in " + step.text() + "ms");

  step.restart();
  // Appending in input order keeps the first file's rows first.
  if (auto ok = (*session)->exec("CREATE TABLE joined AS SELECT * FROM input_0"); !ok)
    return Outcome::failure("Failed to write output CSV: " + engine_text(ok.error()));
  for (std::size_t i = 1; i < inputs.size(); ++i) {
    // INSERT pairs columns by position, which fits because the names were found equal in the same
    // order above.
    if (auto ok = (*session)->exec("INSERT INTO joined SELECT * FROM input_" + std::to_string(i)); !ok)
      return Outcome::failure("Failed to write output CSV: " + engine_text(ok.error()));
  }
  auto total = (*session)->query("SELECT count(*) FROM joined");
  if (!total) return Outcome::failure("Failed to write output CSV: " + engine_text(total.error()));
  kLog.info(kTag + "Concatenation completed in " + step.text() + "ms - total " +
            std::to_string(total.value().scalar_int()) + " rows");

  step.restart();
  auto staged = OutputFile::reserve(output);
  if (!staged) return Outcome::failure("Failed to create output file: " + staged.error());
  auto stream = engine::TextStream::open(**session, "SELECT * FROM joined");
  if (!stream) return Outcome::failure("Failed to write output CSV: " + engine_text(stream.error()));
  // The text may come from the engine or from the operating system; both get the same prefix here,
  // so the reading flag is not consulted.
  if (auto failed = write_stream_to_file(stream.value(), staged.value().temp_path()))
    return Outcome::failure("Failed to write output CSV: " + engine_text(failed->text));
  // Reached only when every row has been written and the temporary file has closed without error;
  // each earlier failure returns without a commit.
  if (auto ok = staged.value().commit(); !ok) return Outcome::failure("Failed to write output CSV: " + ok.error());
  kLog.info(kTag + "File written in " + step.text() + "ms");
  kLog.info(kTag + "Blocking task completed in " + task.text() + "ms");
  return Outcome::success(nullptr);
}

}  // namespace

Outcome join_files(const std::vector<std::string>& inputs, const std::string& output) {
  // Logged before the checks, so a refused call shows up in the log as well.
  kLog.info(kTag + "Starting - " + std::to_string(inputs.size()) + " input files, output: " + output);
  if (inputs.empty()) return Outcome::failure("No input files provided");
  if (inputs.size() == 1) return Outcome::failure("At least 2 files are required to join");
  return timed_task(
      kTag, [&](const Stopwatch&) { return run(inputs, output); },
      " - joined " + std::to_string(inputs.size()) + " files into " + output);
}

}  // namespace gw::table::io
