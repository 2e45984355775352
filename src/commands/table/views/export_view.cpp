// export_view: the rows of a view, in its order, written as CSV.
#include "commands/table/common/job.h"
#include "commands/table/common/output_file.h"
#include "commands/table/common/timing.h"
#include "commands/table/engine/json_columns.h"
#include "commands/table/engine/text_stream.h"
#include "commands/table/io/csv_writer.h"
#include "commands/table/views/table_tools.h"
#include "commands/table/views/view_page.h"
#include "commands/table/views/view_store.h"
#include "core/logger.h"

#include <sys/stat.h>

namespace gw::table::views {

namespace {

// Writes a view's rows to a CSV file. The view's query is first stored as a table inside the
// engine, that table is streamed in order to a temporary path, and a commit then puts the result
// in place. The output is reserved only once the view has been built, so a bad view fails before
// the output is touched.
const log::Logger kLog("gridwren::commands::table::views");

// The output names the table's own file (by any path or link to it).
bool is_same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // stat follows links, and device plus inode identify a file whatever its path. If either path
  // cannot be examined, such as an output that does not exist yet, the answer is false.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

Outcome export_view(const ExportRequest& rq) {
  Stopwatch clock;
  // Comparing the two negations refuses both cases at once: neither source given, and both given.
  if (!rq.table.path == !rq.table.csv_data) return Outcome::failure("Either filepath or csvData must be provided");
  if (rq.table.path && is_same_file(*rq.table.path, rq.output_path))
    return Outcome::failure("Failed to create output file: " + rq.output_path +
                            " is the table being exported and is not replaced");
  auto table = OpenTable::open(rq.table);
  if (!table) return Outcome::failure(table.error());
  auto query = view_query(**table, rq.view);
  if (!query) return Outcome::failure(query.error());
  auto& con = (*table)->connection();
  // The view's rows are kept in order first: the writer's stream takes no parameters.
  if (auto made = engine::query_with_params(con, std::string("CREATE TABLE ") + kViewRows + " AS " + query->select,
                                            query->params);
      !made)
    return Outcome::failure(describe_view_failure(made.error()));
  // An existing file may be replaced only when the job carries the user's confirmation.
  auto staged = OutputFile::reserve(
      rq.output_path, job::replace_confirmed() ? ExistingOutput::ReplaceConfirmed : ExistingOutput::Refuse);
  if (!staged) return Outcome::failure("Failed to create output file: " + staged.error());
  // rowid follows the order in which the rows were stored, which is the view's order.
  auto stream = engine::TextStream::open(con, std::string("SELECT * FROM ") + kViewRows + " ORDER BY rowid");
  if (!stream) return Outcome::failure("Failed to write CSV: " + describe_view_failure(stream.error()));
  // A result here means failure. `reading` separates an engine error, which needs rewording, from
  // a write error, whose text is used as it is.
  if (auto failed = io::write_stream_to_file(stream.value(), staged.value().temp_path()))
    return Outcome::failure("Failed to write CSV: " +
                            (failed->reading ? describe_view_failure(failed->text) : failed->text));
  // Must follow the complete write, since the rows are only at the temporary path until then.
  if (auto ok = staged.value().commit(); !ok) return Outcome::failure("Failed to write CSV: " + ok.error());
  auto rows = con.query(std::string("SELECT count(*) FROM ") + kViewRows);
  if (!rows) return Outcome::failure(describe_view_failure(rows.error()));
  json out = json::object();
  out["rows_written"] = rows.value().scalar_int();
  out["output_path"] = rq.output_path;
  kLog.info("[export_view] Completed in " + clock.text() + "ms - " + std::to_string(rows.value().scalar_int()) +
            " rows to " + rq.output_path);
  return Outcome::success(std::move(out));
}

}  // namespace gw::table::views
