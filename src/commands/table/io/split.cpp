// split_table: cuts a table into CSV parts of nearly equal row counts.
#include "commands/table/common/file_kind.h"
#include "commands/table/common/output_file.h"
#include "commands/table/common/temp_dir.h"
#include "commands/table/common/timing.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/excel/sheet_copy.h"
#include "commands/table/excel/table_access.h"
#include "commands/table/io/commands.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/csv_slice.h"
#include "commands/table/io/csv_writer.h"
#include "commands/table/io/line_scan.h"
#include "commands/table/io/log.h"
#include "commands/table/io/row_index.h"
#include "commands/table/io/timed_task.h"

#include <filesystem>
#include <optional>

namespace gw::table::io {

namespace {

const std::string kTag = "[split_table] ";

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

struct Chunk {
  std::uint64_t start, end;
};

// The chunk size is rows / splits rounded up; a chunk that would start at or
// past the last row is not produced, nor any after it.
std::vector<Chunk> chunks_of(std::uint64_t rows, std::uint64_t splits) {
  std::vector<Chunk> out;
  if (rows == 0) return out;
  const std::uint64_t size = rows / splits + (rows % splits != 0 ? 1 : 0);
  for (std::uint64_t i = 0; i < splits; ++i) {
    const std::uint64_t start = i * size;
    if (start >= rows) break;
    out.push_back({start, std::min(rows, start + size)});
  }
  return out;
}

std::string output_path(const std::string& dir, const std::string& stem, const Chunk& c) {
  return (std::filesystem::path(dir) / (stem + "_" + std::to_string(c.start) + "_" + std::to_string(c.end) + ".csv"))
      .string();
}

// A part name that is taken fails the split before anything is written: the
// user's own file of that name is never replaced.
Result<bool> part_names_free(const std::string& dir, const std::string& stem, const std::vector<Chunk>& chunks) {
  std::vector<std::string> paths;
  for (const auto& c : chunks) paths.push_back(output_path(dir, stem, c));
  return none_exists(paths);
}

// Engine failures that come from the reader rather than the writer.
bool is_read_failure(const std::string& text) {
  return text.find("CSV Error") != std::string::npos || text.find("Conversion Error") != std::string::npos ||
         text.find("Invalid Input Error") != std::string::npos;
}

Outcome split_frame(engine::Connection& con, std::uint64_t rows, const SplitRequest& rq, const std::string& stem,
                    const std::string& table = "frame");

Outcome split_text(const SplitRequest& rq) {
  Stopwatch step;
  auto scratch = TempDir::create();
  if (!scratch) return Outcome::failure("Failed to parse CSV data: " + scratch.error());
  const std::string source = scratch->file("data.csv");
  if (auto ok = write_file(source, *rq.csv_data); !ok)
    return Outcome::failure("Failed to parse CSV data: " + ok.error());
  auto schema = infer_csv_schema_from_text(*rq.csv_data, engine::kDefaultInferenceRows);
  if (!schema) return Outcome::failure("Failed to parse CSV data: " + schema.error());
  auto session = engine::open_session();
  if (!session) return Outcome::failure("Failed to parse CSV data: " + session.error());
  // Read as text: each part holds the values as the source did.
  const CsvReadOptions options{.sequential = has_quoted_line_breaks(*rq.csv_data), .as_text = true};
  if (auto ok = (*session)->exec("CREATE TABLE frame AS SELECT * FROM " + csv_reader(source, *schema, options)); !ok)
    return Outcome::failure("Failed to parse CSV data: " + engine_text(ok.error()));
  auto count = (*session)->query("SELECT count(*) FROM frame");
  if (!count) return Outcome::failure("Failed to parse CSV data: " + engine_text(count.error()));
  const auto rows = static_cast<std::uint64_t>(count.value().scalar_int());
  kLog.info(kTag + "CSV parsing completed in " + step.text() + "ms");
  return split_frame(**session, rows, rq, "data");
}

// Writes the engine's table `table` (`rows` rows) as the request's parts, named after `stem`.
Outcome split_frame(engine::Connection& con, std::uint64_t rows, const SplitRequest& rq, const std::string& stem,
                    const std::string& table) {
  Stopwatch step;
  const auto chunks = chunks_of(rows, rq.num_splits);
  if (auto ok = existing_folder(rq.output_dir); !ok)
    return Outcome::failure("Failed to create output file: " + ok.error());
  if (auto ok = part_names_free(rq.output_dir, stem, chunks); !ok)
    return Outcome::failure("Failed to create output file: " + ok.error());
  // Parts appear together once all are written; a failure leaves none.
  std::vector<OutputFile> parts;
  for (const auto& c : chunks) {
    auto staged = OutputFile::reserve(output_path(rq.output_dir, stem, c));
    if (!staged) return Outcome::failure("Failed to create output file: " + staged.error());
    parts.push_back(std::move(staged).value());
    auto stream =
        engine::TextStream::open(con, "SELECT * FROM " + table + " WHERE rowid >= " + std::to_string(c.start) +
                                          " AND rowid < " + std::to_string(c.end));
    if (!stream) return Outcome::failure("Failed to write CSV: " + engine_text(stream.error()));
    if (auto failed = write_stream_to_file(stream.value(), parts.back().temp_path()))
      return Outcome::failure("Failed to write CSV: " + engine_text(failed->text));
  }
  if (auto ok = commit_all(parts); !ok) return Outcome::failure("Failed to write CSV: " + ok.error());
  kLog.info(kTag + "Split and write completed in " + step.text() + "ms - " + std::to_string(chunks.size()) +
            " files created");
  return Outcome::success(nullptr);
}

// A sheet is split from its columnar copy; the parts are named after the workbook.
Outcome split_sheet(const SplitRequest& rq) {
  const std::string& path = *rq.input_path;
  const auto stem = file_stem(path);
  if (!stem) return Outcome::failure("Invalid filename");
  auto session = engine::open_session();
  if (!session) return Outcome::failure(excel::kReadFailure + session.error());
  // The parts are cut from the copy's table itself by row position.
  auto info = excel::attach_sheet(**session, path, rq.sheet);
  if (!info) return Outcome::failure(excel::kReadFailure + engine_text(info.error()));
  if (info->empty)
    return Outcome::failure(std::string(excel::kReadFailure) + "the sheet \"" + info->sheet + "\" holds no cells");
  auto count = (*session)->query("SELECT count(*) FROM " + info->table);
  if (!count) return Outcome::failure(excel::kReadFailure + engine_text(count.error()));
  return split_frame(**session, static_cast<std::uint64_t>(count.value().scalar_int()), rq, *stem, info->table);
}

Outcome split_file(const SplitRequest& rq, const Stopwatch& total) {
  const std::string& path = *rq.input_path;
  const auto ext = extension_of(path);
  if (!ext) return Outcome::failure("Invalid file extension");
  if (ext->kind == FileKind::Excel) return split_sheet(rq);
  if (ext->kind != FileKind::Csv) {
    kLog.info(kTag + "Failed: Unsupported file type: " + ext->lower + " - elapsed: " + total.text() + "ms");
    return Outcome::failure("Unsupported file type: " + ext->lower);
  }

  Stopwatch task;
  const auto stem = file_stem(path);
  if (!stem) return Outcome::failure("Invalid filename");
  Stopwatch step;
  // Text no reader can read holds no records to count: say so, as every
  // other command does, rather than write no part at all.
  ProbeFailure unreadable;
  if (auto header = probe_csv_header(path, unreadable); !header && unreadable.text == errors::kUtf16WithoutBomText)
    return Outcome::failure("Failed to parse CSV chunk 1: " + unreadable.text);
  auto index = csv_row_index(path);
  if (!index) return Outcome::failure("Failed to count CSV rows: " + index.error());
  const std::uint64_t rows = index->rows;
  kLog.info(kTag + "Row counting completed in " + step.text() + "ms - total: " + std::to_string(rows) + " rows");

  step.restart();
  const auto chunks = chunks_of(rows, rq.num_splits);
  if (auto ok = existing_folder(rq.output_dir); !ok)
    return Outcome::failure("Failed to create output file: " + ok.error());
  if (auto ok = part_names_free(rq.output_dir, *stem, chunks); !ok)
    return Outcome::failure("Failed to create output file: " + ok.error());
  std::vector<OutputFile> parts;
  // One scan finds where every chunk starts, so no chunk re-reads the file from its start.
  std::vector<std::uint64_t> bounds;
  for (const auto& c : chunks) bounds.push_back(c.start);
  if (!chunks.empty()) bounds.push_back(chunks.back().end);
  auto offsets = find_record_offsets(path, bounds);
  if (!offsets) return Outcome::failure("Failed to read CSV chunk 1: " + offsets.error());
  auto scratch = TempDir::create();
  if (!scratch) return Outcome::failure("Failed to read CSV chunk 1: " + scratch.error());
  // The slice keeps the source's extension and header line, so it is read with the same separator.
  const std::string slice = scratch->file("chunk." + ext->lower);
  std::optional<engine::Session> session;

  for (std::size_t k = 0; k < chunks.size(); ++k) {
    Stopwatch chunk_step;
    const std::string number = std::to_string(k + 1);
    const Chunk& c = chunks[k];
    if (auto ok = write_csv_slice(path, offsets->header_end, offsets->starts[k], offsets->starts[k + 1], slice); !ok)
      return Outcome::failure("Failed to read CSV chunk " + number + ": " + ok.error());
    auto schema = infer_csv_schema(slice, engine::kDefaultInferenceRows);
    if (!schema) return Outcome::failure("Failed to read CSV chunk " + number + ": " + schema.error());
    auto staged = OutputFile::reserve(output_path(rq.output_dir, *stem, c));
    if (!staged) return Outcome::failure("Failed to create output file: " + staged.error());
    parts.push_back(std::move(staged).value());
    if (!session) {
      // The parts stream through one engine: no part is ever held whole.
      auto opened = engine::open_session({0, "128MB"});
      if (!opened) return Outcome::failure("Failed to read CSV chunk " + number + ": " + opened.error());
      session = std::move(opened).value();
    }
    // The slice holds exactly the chunk's records; a LIMIT here would only slow the copy down.
    // Read as text: each part holds the values as the source did.
    const CsvReadOptions options{.sequential = index->quoted_line_breaks, .as_text = true};
    auto stream = engine::TextStream::open(*session->con, "SELECT * FROM " + csv_reader(slice, *schema, options));
    if (!stream) {
      if (is_read_failure(stream.error()))
        return Outcome::failure("Failed to parse CSV chunk " + number + ": " + engine_text(stream.error()));
      return Outcome::failure("Failed to read CSV chunk " + number + ": " + engine_text(stream.error()));
    }
    if (auto failed = write_stream_to_file(stream.value(), parts.back().temp_path()))
      return Outcome::failure(
          (failed->reading ? "Failed to parse CSV chunk " + number + ": " : std::string("Failed to write CSV: ")) +
          engine_text(failed->text));
    kLog.info(kTag + "Chunk " + number + " processed in " + chunk_step.text() +
              "ms - rows: " + std::to_string(c.start) + "-" + std::to_string(c.end));
  }
  if (auto ok = commit_all(parts); !ok) return Outcome::failure("Failed to write CSV: " + ok.error());
  kLog.info(kTag + "All chunks processed in " + step.text() + "ms - " + std::to_string(chunks.size()) +
            " files created");
  kLog.info(kTag + "Blocking task completed in " + task.text() + "ms");
  return Outcome::success(nullptr);
}

}  // namespace

Outcome split_table(const SplitRequest& rq) {
  if (!rq.csv_data && !rq.input_path) return Outcome::failure("Either csv_data or input_path must be provided");
  kLog.info(kTag + "Starting - input: " + (rq.csv_data ? "csv_data" : "file_path") +
            ", splits: " + std::to_string(rq.num_splits));
  if (rq.num_splits < 2) return Outcome::failure("Number of splits must be at least 2");
  return timed_task(kTag, [&](const Stopwatch& total) { return rq.csv_data ? split_text(rq) : split_file(rq, total); });
}

}  // namespace gw::table::io
