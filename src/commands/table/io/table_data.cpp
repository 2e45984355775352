// get_table_data: one page of a table file, reading only that page where the format allows it.
#include "commands/table/common/file_kind.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/common/timing.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine/json_columns.h"
#include "commands/table/engine/json_depth.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/excel/table_access.h"
#include "commands/table/io/commands.h"
#include "commands/table/io/csv_page.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/csv_slice.h"
#include "commands/table/io/line_scan.h"
#include "commands/table/io/log.h"
#include "commands/table/io/record_bounds.h"
#include "commands/table/io/row_index.h"

#include <fcntl.h>
#include <unistd.h>

namespace gw::table::io {

namespace {

// Serves one page of a table file as JSON columns. The file's extension selects a reader, and the
// reader fills a Page with the column names, the total row count and the page's values. The CSV,
// Parquet and JSON readers work in two timed steps: names and total first, because the page's
// bounds are computed from the total, then the rows themselves. Excel gets all three from one
// call. Names given in the request spare the schema lookup, and for CSV and Parquet a given total
// spares the count. Failures come back as worded text, and an exception is turned into a failure
// at the entry point.
const std::string kTag = "[get_table_data] ";

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

// An empty list becomes "*", so the SELECT stays valid when no names are known. Names go through
// sql_identifier because they come from the file or the request and may hold spaces, quotes or
// keywords.
std::string projection(const std::vector<std::string>& names) {
  if (names.empty()) return "*";
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += ", ";
    list += engine::sql_identifier(names[i]);
  }
  return list;
}

// First row of the page and its row count; an empty page past the end.
struct PageSpan {
  // Zero-based number of the page's first row in the file.
  std::uint64_t offset = 0;
  std::uint64_t rows = 0;
  // Stays false for a page past the end; the readers then run an empty read instead of failing.
  bool inside = false;
};

// Pages count from zero. With page_size 100 and total 250, page 2 gives offset 200 and min(100,
// 50) = 50 rows, while page 3 gives offset 300, which is not below the total, so inside stays
// false and rows stays 0.
PageSpan page_span(std::uint64_t page, std::uint64_t page_size, std::uint64_t total) {
  PageSpan span;
  // The division tests for overflow before the multiplication below could wrap round to a small,
  // wrong offset. Testing page_size against zero first keeps the division defined.
  if (page_size != 0 && page > UINT64_MAX / page_size) return span;  // an offset no file reaches
  span.offset = page * page_size;
  if (total <= span.offset) return span;
  span.inside = true;
  span.rows = std::min(page_size, total - span.offset);
  return span;
}

// Used for the log line only: 5 becomes "Some(5)", no value becomes "None".
std::string optional_count(const std::optional<std::uint64_t>& v) {
  return v ? "Some(" + std::to_string(*v) + ")" : "None";
}

struct Page {
  std::vector<std::string> names;  // the names of step 1
  // Rows in the whole file, not in the page; for CSV and Parquet it may be the request's own
  // number, taken as given.
  std::uint64_t total = 0;
  // The page's values, looked up by column name when the reply is built.
  engine::JsonColumns columns;
};

void log_step1(const Stopwatch& step, const Page& p) {
  kLog.info(kTag + "Step 1 (metadata) completed in " + step.text() + "ms - total_rows: " + std::to_string(p.total) +
            ", cols: " + std::to_string(p.names.size()));
}

// Reads a CSV page without parsing the rows before it: it finds the byte offsets of the page's
// records, loads just those bytes, and parses them under the names from step 1.
Result<Page> csv_page(const TableDataRequest& rq) {
  using R = Result<Page>;
  Page p;
  Stopwatch step;
  if (rq.column_names) {
    kLog.info(kTag + "Using provided column_names: " + std::to_string(rq.column_names->size()) + " columns");
    p.names = *rq.column_names;
  } else {
    auto schema = infer_csv_schema(rq.path, 1);
    if (!schema) {
      // rfind with position 0 is a starts-with test. The choice of prefix hangs on the text of
      // infer_csv_schema's error, so rewording "empty CSV" there changes the message here.
      const bool io_failure = schema.error().rfind("empty CSV", 0) != 0;
      return R::failure((io_failure ? "Failed to read CSV metadata: " : "Failed to parse CSV metadata: ") +
                        schema.error());
    }
    p.names = schema->names;
  }
  if (rq.total_rows) {
    kLog.info(kTag + "Using provided total_rows: " + std::to_string(*rq.total_rows));
    p.total = *rq.total_rows;
  } else {
    // Counting needs the whole file to be accounted for, so a caller that already knows the total
    // should pass it with later pages.
    auto rows = count_csv_rows_indexed(rq.path);
    if (!rows) return R::failure(rows.error());
    p.total = *rows;
  }
  log_step1(step, p);

  step.restart();
  const PageSpan span = page_span(rq.page, rq.page_size, p.total);
  if (span.inside && !p.names.empty())
    kLog.info(kTag + "Using column selection: " + std::to_string(p.names.size()) + " columns");
  auto file_error = [&](const std::string& text) { return R::failure(errors::describe_csv_file_error(text, rq.path)); };

  // Find the page's first record (from the row index's nearest mark when the
  // file has a valid index, else by a scan from the start), then parse only the page.
  // Opening and reading failures are input problems, worded like execute_sql's.
  auto io_error = [&](const std::string& text) {
    return R::failure("[" + file_name_or_path(rq.path) + "] Failed to read CSV: " + text);
  };
  // A page past the end asks for no records, since only the end of the header is needed.
  auto offsets = span.inside ? find_page_offsets(rq.path, span.offset, span.rows) : find_record_offsets(rq.path, {});
  if (!offsets) return io_error(offsets.error());
  // starts[0] is where the page begins and starts[1] where it stops. Past the end both bounds
  // equal header_end, an empty range, so the same reading code yields columns without rows.
  const std::uint64_t begin = span.inside ? offsets->starts[0] : offsets->header_end;
  const std::uint64_t end = span.inside ? offsets->starts[1] : offsets->header_end;
  // Checked before any page bytes are loaded. The last argument is the one-based number of the
  // first row, so offset 200 is passed as 201.
  if (auto ok = check_page_span(offsets->header_end, begin, end, span.rows, span.offset + 1); !ok)
    return R::failure("[" + file_name_or_path(rq.path) + "] Failed to read CSV: " + ok.error());
  auto bytes = read_csv_bytes(rq.path, offsets->header_end, begin, end);
  if (!bytes) return io_error(bytes.error());
  // The names of step 1 are passed in, so the page's columns match the names reported in the
  // reply.
  auto page = read_csv_page(*bytes, p.names, span.rows, span.offset + 1, csv_separator_for(rq.path, *bytes));
  if (!page) return file_error(page.error());
  p.columns = std::move(page).value();
  kLog.info(kTag + "Step 2 (page read) completed in " + step.text() + "ms - loaded " + std::to_string(p.columns.rows) +
            " rows");
  return p;
}

// Names and total come from the file's metadata where the request lacks them; the page is then
// read by row number, with LIMIT and OFFSET as the second way.
Result<Page> parquet_page(const TableDataRequest& rq) {
  using R = Result<Page>;
  Page p;
  Stopwatch step;
  auto session = engine::open_reader_session();
  if (!session) return R::failure("Failed to open Parquet file: " + session.error());
  const std::string reader = engine::parquet_reader(rq.path);
  if (rq.column_names) {
    kLog.info(kTag + "Using provided column_names: " + std::to_string(rq.column_names->size()) + " columns");
    p.names = *rq.column_names;
  } else {
    if (auto ok = check_input_opens(rq.path); !ok) return R::failure("Failed to open Parquet file: " + ok.error());
    // LIMIT 0 yields the column names without fetching rows.
    auto schema = (*session)->query("SELECT * FROM " + reader + " LIMIT 0");
    if (!schema) return R::failure("Failed to read Parquet metadata: " + engine_text(schema.error()));
    p.names = schema.value().column_names();
  }
  if (rq.total_rows) {
    kLog.info(kTag + "Using provided total_rows: " + std::to_string(*rq.total_rows));
    p.total = *rq.total_rows;
  } else {
    if (auto ok = check_input_opens(rq.path); !ok) return R::failure("Failed to open Parquet file: " + ok.error());
    // The count comes from the file's metadata, so no row data is read. SUM over no rows is NULL,
    // which COALESCE turns into 0.
    auto count = (*session)->query("SELECT COALESCE(SUM(num_rows), 0) FROM parquet_file_metadata(" +
                                   engine::file_literal(rq.path) + ")");
    if (!count) return R::failure("Failed to read Parquet: " + engine_text(count.error()));
    p.total = static_cast<std::uint64_t>(count.value().scalar_int());
  }
  log_step1(step, p);

  step.restart();
  // Run even when names and total were both provided, in which case this is the first check that
  // the file opens.
  if (auto ok = check_input_opens(rq.path); !ok) return R::failure("Failed to open Parquet file: " + ok.error());
  // The row-number range built from this span is half-open: offset 200 with 50 rows selects
  // numbers from 200 up to but not including 250.
  const PageSpan span = page_span(rq.page, rq.page_size, p.total);
  if (span.inside && !p.names.empty())
    kLog.info(kTag + "Using column selection: " + std::to_string(p.names.size()) + " columns");
  // Row groups wholly before the page are skipped by their row-number range;
  // a file with its own file_row_number column falls back to OFFSET.
  const std::string ranged =
      "SELECT " + (p.names.empty() ? std::string("* EXCLUDE (file_row_number)") : projection(p.names)) +
      " FROM read_parquet(" + engine::file_literal(rq.path) +
      ", file_row_number = true) WHERE file_row_number >= " + std::to_string(span.offset) + " AND file_row_number < " +
      std::to_string(span.offset + span.rows) + " ORDER BY file_row_number";
  // Serves as the second attempt for a page inside the file and as the only query for one past the
  // end, where LIMIT 0 still gives the columns.
  const std::string sql = span.inside ? "SELECT " + projection(p.names) + " FROM " + reader + " LIMIT " +
                                            std::to_string(span.rows) + " OFFSET " + std::to_string(span.offset)
                                      : "SELECT " + projection(p.names) + " FROM " + reader + " LIMIT 0";
  auto page =
      span.inside ? engine::select_as_json_columns(**session, ranged) : engine::select_as_json_columns(**session, sql);
  // Any failure of the ranged query leads here, not just a clash over file_row_number. If this one
  // fails too, its error is the one reported.
  if (!page && span.inside) page = engine::select_as_json_columns(**session, sql);
  if (!page)
    return R::failure((span.inside ? "Failed to read Parquet page: " : "Failed to read Parquet: ") +
                      engine_text(page.error()));
  p.columns = std::move(page).value();
  kLog.info(kTag + "Step 2 (page read) completed in " + step.text() + "ms - loaded " + std::to_string(p.columns.rows) +
            " rows");
  return p;
}

// Handles both JSON forms; `lines` selects how the table is read and how failures are worded.
Result<Page> json_page(const TableDataRequest& rq, bool lines) {
  using R = Result<Page>;
  Page p;
  Stopwatch step;
  if (auto ok = check_input_opens(rq.path); !ok) return R::failure("Failed to open JSON file: " + ok.error());
  const std::string read_failure = lines ? "Failed to read JSONL file: " : "Failed to read JSON file: ";
  auto session = engine::open_session();
  if (!session) return R::failure(read_failure + session.error());
  auto table = engine::json_table_for_reading(**session, rq.path, lines);
  if (!table) return R::failure(read_failure + engine_text(table.error()));
  // The formats have no row index: the whole file is read once into memory.
  if (auto ok = (*session)->exec("CREATE TABLE frame AS SELECT * FROM " + *table); !ok)
    return R::failure(read_failure + engine_text(ok.error()));
  auto count = (*session)->query("SELECT count(*) FROM frame");
  if (!count) return R::failure(read_failure + engine_text(count.error()));
  // The total is counted from the loaded table, so a total_rows in the request is not consulted
  // for these formats.
  p.total = static_cast<std::uint64_t>(count.value().scalar_int());
  if (rq.column_names) {
    kLog.info(kTag + "Using provided column_names: " + std::to_string(rq.column_names->size()) + " columns");
    p.names = *rq.column_names;
  } else {
    auto schema = (*session)->query("SELECT * FROM frame LIMIT 0");
    if (!schema) return R::failure(read_failure + engine_text(schema.error()));
    p.names = schema.value().column_names();
  }
  kLog.info(kTag + "Step 1 (JSON read) completed in " + step.text() + "ms - total_rows: " + std::to_string(p.total) +
            ", cols: " + std::to_string(p.names.size()));
  step.restart();
  const PageSpan span = page_span(rq.page, rq.page_size, p.total);
  // SQL promises no order without ORDER BY, so rowid keeps pages in load order and stops them
  // overlapping. Past the end, span.rows is 0 and the query returns no rows.
  const std::string sql = "SELECT " + projection(p.names) + " FROM frame ORDER BY rowid LIMIT " +
                          std::to_string(span.rows) + " OFFSET " + std::to_string(span.inside ? span.offset : 0);
  auto page = engine::select_as_json_columns(**session, sql);
  if (!page) return R::failure(read_failure + engine_text(page.error()));
  p.columns = std::move(page).value();
  kLog.info(kTag + "Step 2 (page slice) completed in " + step.text() + "ms - loaded " + std::to_string(p.columns.rows) +
            " rows");
  return p;
}

// A sheet is read from its columnar copy, made by the first command over it.
Result<Page> excel_page(const TableDataRequest& rq) {
  Stopwatch step;
  // A product that would overflow is pinned to UINT64_MAX, so a huge page number cannot wrap round
  // to a row that exists.
  const std::uint64_t offset =
      rq.page_size != 0 && rq.page > UINT64_MAX / rq.page_size ? UINT64_MAX : rq.page * rq.page_size;
  auto sheet = excel::sheet_page(rq.path, rq.sheet, offset, rq.page_size, rq.column_names);
  if (!sheet) return Result<Page>::failure(sheet.error());
  Page p;
  p.names = std::move(sheet.value().names);
  p.total = sheet.value().total;
  p.columns = std::move(sheet.value().columns);
  kLog.info(kTag + "Sheet page read in " + step.text() + "ms - total_rows: " + std::to_string(p.total) + ", loaded " +
            std::to_string(p.columns.rows) + " rows");
  return p;
}

Outcome run(const TableDataRequest& rq, const Stopwatch& total) {
  const auto ext = extension_of(rq.path);
  if (!ext) return Outcome::failure("Invalid file extension");
  // A placeholder, because Result needs a starting state; each case below either assigns it or
  // returns.
  Result<Page> page = Result<Page>::failure("");
  switch (ext->kind) {
    case FileKind::Excel:
      page = excel_page(rq);
      break;
    case FileKind::Unknown:
      return Outcome::failure("Unsupported file type: " + ext->lower);
    case FileKind::Csv:
      page = csv_page(rq);
      break;
    case FileKind::Parquet:
      page = parquet_page(rq);
      break;
    case FileKind::Json:
      page = json_page(rq, false);
      break;
    case FileKind::JsonLines:
      page = json_page(rq, true);
      break;
  }
  if (!page) return Outcome::failure(page.error());
  Page& p = page.value();
  kLog.info(kTag + "page_df prep completed in " + total.text() + "ms - loaded " + std::to_string(p.columns.rows) +
            " rows");

  Stopwatch prep;
  json data = json::object();
  // Values are moved out of the page rather than copied, so p.columns.data must not be read after
  // this loop; p.columns.rows still is. A name with no values gets an empty array, so each listed
  // column has an entry in data.
  for (const auto& name : p.names) {
    auto it = p.columns.data.find(name);
    data[name] = it != p.columns.data.end() ? std::move(*it) : json::array();
  }
  kLog.info(kTag + "data prep completed in " + prep.text() + "ms - converted " + std::to_string(data.size()) +
            " columns to JSON");
  json out = json::object();
  // Carries the column order explicitly, so a reader need not rely on the key order of data.
  out["columns"] = p.names;
  out["data"] = std::move(data);
  out["total_rows"] = p.total;
  out["page"] = rq.page;
  out["page_size"] = rq.page_size;
  kLog.info(kTag + "Completed in " + total.text() + "ms - returned " + std::to_string(p.columns.rows) +
            " rows from page " + std::to_string(rq.page) + " (total_rows: " + std::to_string(p.total) + ")");
  return Outcome::success(std::move(out));
}

}  // namespace

// The stopwatch starts before anything else, so the final log line covers the whole command.
// Exceptions derived from std::exception end here as a failed Outcome.
Outcome get_table_data(const TableDataRequest& rq) {
  Stopwatch total;
  kLog.info(kTag + "Starting - file: " + rq.path + ", page: " + std::to_string(rq.page) + ", page_size: " +
            std::to_string(rq.page_size) + ", total_rows: " + optional_count(rq.total_rows) + ", column_names: " +
            optional_count(rq.column_names ? std::optional<std::uint64_t>(rq.column_names->size()) : std::nullopt));
  try {
    return run(rq, total);
  } catch (const std::exception& e) {
    return Outcome::failure(std::string("Task execution error: ") + e.what());
  }
}

}  // namespace gw::table::io
