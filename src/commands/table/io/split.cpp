// split_table: cuts a table into CSV parts of nearly equal row counts.
#include "commands/table/common/file_kind.h"
#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"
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
#include "commands/table/io/split_plain.h"
#include "commands/table/io/timed_task.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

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

// Where each chunk's records start, and where the last one ends (the file's
// end), as one scan from the file's start finds them: from the row index's
// nearest mark, each chunk scans at most 1,023 records.
Result<RecordOffsets> chunk_offsets(const std::string& path, const std::vector<Chunk>& chunks, const RowIndex& index) {
  using R = Result<RecordOffsets>;
  RecordOffsets out;
  out.header_end = index.header_end;
  out.file_size = index.file_size;
  const int fd = open_input_file(path);
  if (fd < 0) return R::failure(os_error_text(errno));
  for (const auto& c : chunks) {
    std::uint64_t mark = index.header_end;
    std::uint64_t skip = c.start;
    if (!index.marks.empty()) {
      const std::uint64_t k = std::min<std::uint64_t>(c.start / kRowIndexStride, index.marks.size() - 1);
      mark = index.marks[k];
      skip = c.start - k * kRowIndexStride;
    }
    auto start = skip_records(fd, mark, skip, index);
    if (!start) {
      ::close(fd);
      return R::failure(start.error());
    }
    out.starts.push_back(*start);
  }
  ::close(fd);
  if (!chunks.empty()) out.starts.push_back(index.file_size);
  return out;
}

// Chunks read by the engine: the header and the chunk's records are copied
// into a scratch slice (which keeps the source's extension and header line,
// so it is read with the same separator) and parsed with every column as
// text; the rows stream through our writer into the part.
struct EngineChunks {
  const std::string& source;
  const RecordOffsets& offsets;
  std::string slice;
  bool sequential;  // line breaks inside quotes: one reader thread
  std::optional<engine::Session> session;

  // Writes chunk k into the part's temporary file `dest`; the failure as the command words it.
  std::optional<Outcome> write(std::size_t k, const std::string& dest) {
    const std::string number = std::to_string(k + 1);
    if (auto ok = write_csv_slice(source, offsets.header_end, offsets.starts[k], offsets.starts[k + 1], slice); !ok)
      return Outcome::failure("Failed to read CSV chunk " + number + ": " + ok.error());
    auto schema = infer_csv_schema(slice, engine::kDefaultInferenceRows);
    if (!schema) return Outcome::failure("Failed to read CSV chunk " + number + ": " + schema.error());
    if (!session) {
      // The parts stream through one engine: no part is ever held whole.
      auto opened = engine::open_session({0, "128MB"});
      if (!opened) return Outcome::failure("Failed to read CSV chunk " + number + ": " + opened.error());
      session = std::move(opened).value();
    }
    // The slice holds exactly the chunk's records; a LIMIT here would only slow the copy down.
    // Read as text: each part holds the values as the source did.
    const CsvReadOptions options{.sequential = sequential, .as_text = true};
    auto stream = engine::TextStream::open(*session->con, "SELECT * FROM " + csv_reader(slice, *schema, options));
    if (!stream) {
      if (is_read_failure(stream.error()))
        return Outcome::failure("Failed to parse CSV chunk " + number + ": " + engine_text(stream.error()));
      return Outcome::failure("Failed to read CSV chunk " + number + ": " + engine_text(stream.error()));
    }
    if (auto failed = write_stream_to_file(stream.value(), dest))
      return Outcome::failure(
          (failed->reading ? "Failed to parse CSV chunk " + number + ": " : std::string("Failed to write CSV: ")) +
          engine_text(failed->text));
    return std::nullopt;
  }
};

// A part rewritten from the file's bytes, or left to the engine (not written).
struct PlainPart {
  bool written = false;
  double ms = 0;
};

// Chunks rewritten at once; each is one thread's work, and the parts are independent.
constexpr unsigned kPlainThreads = 2;

// Rewrites every chunk it can (split_plain.h) into its part, a few chunks at a
// time, on threads working for the calling thread's job (a cancel stops them
// between blocks). Which chunks were written, and how long each took.
std::vector<PlainPart> write_plain_parts(const std::string& path, const RecordOffsets& offsets, const CsvSchema& header,
                                         const std::vector<OutputFile>& parts) {
  std::vector<PlainPart> out(parts.size());
  std::atomic<std::size_t> next{0};
  job::Job* job = job::current();
  auto work = [&] {
    std::optional<job::Scope> scope;
    if (job != nullptr) scope.emplace(*job);
    for (std::size_t k = next++; k < parts.size(); k = next++) {
      Stopwatch clock;
      out[k].written = write_plain_part(path, offsets.header_end, offsets.starts[k], offsets.starts[k + 1], header,
                                        parts[k].temp_path());
      out[k].ms = clock.ms();
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t t = 1; t < std::min<std::size_t>(kPlainThreads, parts.size()); ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to spare: the calling thread does every chunk.
  }
  work();
  for (auto& t : helpers) t.join();
  return out;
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
  auto header = probe_csv_header(path, unreadable);
  if (!header && unreadable.text == errors::kUtf16WithoutBomText)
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
  // Where every chunk starts, from the row index: no chunk is found by reading the file from its start.
  auto offsets = chunk_offsets(path, chunks, *index);
  if (!offsets) return Outcome::failure("Failed to read CSV chunk 1: " + offsets.error());
  auto scratch = TempDir::create();
  if (!scratch) return Outcome::failure("Failed to read CSV chunk 1: " + scratch.error());

  // Every part's temporary file, reserved in order before any is written.
  for (const auto& c : chunks) {
    auto staged = OutputFile::reserve(output_path(rq.output_dir, *stem, c));
    if (!staged) return Outcome::failure("Failed to create output file: " + staged.error());
    parts.push_back(std::move(staged).value());
  }
  // Plainly well-formed records are rewritten straight from the file's bytes (split_plain.h); the engine reads
  // any other chunk, in order, and words what it finds wrong.
  std::vector<PlainPart> plain(chunks.size());
  if (header) plain = write_plain_parts(path, *offsets, *header, parts);
  EngineChunks engine_chunks{path, *offsets, scratch->file("chunk." + ext->lower), index->quoted_line_breaks,
                             std::nullopt};
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    Stopwatch chunk_step;
    const Chunk& c = chunks[k];
    if (!plain[k].written)
      if (auto failed = engine_chunks.write(k, parts[k].temp_path())) return std::move(*failed);
    kLog.info(kTag + "Chunk " + std::to_string(k + 1) + " processed in " +
              Stopwatch::format_ms(plain[k].written ? plain[k].ms : chunk_step.ms()) +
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
