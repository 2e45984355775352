// convert_json_to_jsonl: rewrites a JSON array of objects as JSON Lines.
#include "commands/table/common/os_error.h"
#include "commands/table/common/output_file.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/common/timing.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine/json_depth.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/io/commands.h"
#include "commands/table/io/log.h"
#include "commands/table/io/timed_task.h"

#include <fcntl.h>
#include <unistd.h>

namespace gw::table::io {

namespace {

const std::string kTag = "[convert_json_to_jsonl] ";

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

// Reads the whole input into an engine table first and reserves the output only afterwards, so
// input that cannot be read or parsed fails before any output file is staged.
Outcome run(const std::string& input, const std::string& output) {
  Stopwatch task;
  // Opened only to learn whether it can be, then closed at once: a missing or unreadable file is
  // then reported with the operating system's text rather than the engine's.
  int fd = open_input_file(input);
  if (fd < 0) return Outcome::failure("Failed to open JSON file: " + os_error_text(errno));
  ::close(fd);
  auto table = engine::json_table(input, false);
  if (!table) return Outcome::failure("Failed to read JSON file: " + table.error());
  auto session = engine::open_session();
  if (!session) return Outcome::failure("Failed to read JSON file: " + session.error());
  // *table is SQL text placed straight after FROM, not a table that already exists in the session.
  if (auto ok = (*session)->exec("CREATE TABLE frame AS SELECT * FROM " + *table); !ok)
    return Outcome::failure("Failed to read JSON file: " + engine_text(ok.error()));
  // Needed only for the log line, but a failure here still fails the conversion.
  auto count = (*session)->query("SELECT count(*) FROM frame");
  if (!count) return Outcome::failure("Failed to read JSON file: " + engine_text(count.error()));
  kLog.info(kTag + "JSON read in " + task.text() + "ms - " + std::to_string(count.value().scalar_int()) + " rows");
  Stopwatch step;
  auto staged = OutputFile::reserve(output);
  if (!staged) return Outcome::failure("Failed to create output file: " + staged.error());
  // Ordering by rowid writes the rows in the order the table holds them. USE_TMP_FILE false makes
  // the engine write straight to the given path, which is already a temporary file, so no second
  // one is put in between. The path goes through sql_literal because it becomes part of the
  // statement's text.
  if (auto ok =
          (*session)->exec("COPY (SELECT * FROM frame ORDER BY rowid) TO " +
                           engine::sql_literal(staged.value().temp_path()) + " (FORMAT json, USE_TMP_FILE false)");
      !ok)
    return Outcome::failure("Failed to write JSONL file: " + engine_text(ok.error()));
  // Runs only after the COPY has succeeded, so a failed write returns without committing the
  // staged file.
  if (auto ok = staged.value().commit(); !ok) return Outcome::failure("Failed to write JSONL file: " + ok.error());
  kLog.info(kTag + "JSONL written in " + step.text() + "ms");
  kLog.info(kTag + "Blocking task completed in " + task.text() + "ms");
  return Outcome::success(nullptr);
}

}  // namespace

Outcome convert_json_to_jsonl(const std::string& input, const std::string& output) {
  kLog.info(kTag + "Starting - input: " + input + ", output: " + output);
  return timed_task(kTag, [&](const Stopwatch&) { return run(input, output); });
}

}  // namespace gw::table::io
