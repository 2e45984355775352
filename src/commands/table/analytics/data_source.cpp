#include "commands/table/analytics/data_source.h"

#include "commands/table/analytics/columnar_cache.h"
#include "commands/table/common/file_kind.h"
#include "commands/table/common/os_error.h"
#include "commands/table/common/table_cache.h"
#include "commands/table/engine/readers.h"
#include "commands/table/errors/humanize.h"
#include "commands/table/io/csv_schema.h"
#include "commands/table/io/record_bounds.h"
#include "commands/table/io/row_index.h"
#include "core/logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace gw::table::analytics {

namespace {

const log::Logger kLog("gridwren::commands::table::analytics");

FileKind kind_of(const std::string& path) {
  const auto ext = extension_of(path);
  return ext ? ext->kind : FileKind::Csv;
}

std::string absolute_of(const std::string& path) {
  std::error_code ec;
  return std::filesystem::absolute(path, ec).string();
}

std::string bracketed(const std::string& path) { return "[" + file_name_or_path(path) + "] "; }

std::string engine_text(const std::string& raw) { return errors::strip_engine_diagnostics(raw); }

// The engine names the file as its reader does (a link in its private
// folder); users read the path they gave.
std::string with_user_path(std::string text, const std::string& reader_path, const std::string& user_path) {
  if (reader_path.empty() || reader_path == user_path) return text;
  for (auto at = text.find(reader_path); at != std::string::npos; at = text.find(reader_path, at + user_path.size()))
    text.replace(at, reader_path.size(), user_path);
  return text;
}

std::string csv_failure(const std::string& path, const std::string& raw) {
  // A record past its bound says which bound and setting, not a guess at the cause.
  if (io::is_record_bound_failure(raw)) return bracketed(path) + "Failed to read CSV: " + raw;
  return errors::describe_csv_file_error(engine_text(raw), path);
}

std::string json_failure(const std::string& path, bool lines, const std::string& raw) {
  return bracketed(path) + (lines ? "Failed to read JSONL file: " : "Failed to read JSON file: ") + engine_text(raw);
}

std::string open_failure(const std::string& path, int error) {
  const char* what = "Failed to read CSV: ";
  switch (kind_of(path)) {
    case FileKind::Parquet:
      what = "Failed to open Parquet file: ";
      break;
    case FileKind::Json:
    case FileKind::JsonLines:
      what = "Failed to open JSON file: ";
      break;
    default:
      break;
  }
  return bracketed(path) + what + os_error_text(error);
}

// `data` over the copy, attached read-only through a link so that the catalog
// names no folder of the user's. False when the engine cannot attach it.
bool view_over_copy(engine::Connection& con, const std::filesystem::path& copy_file) {
  if (!con.exec("ATTACH " + engine::linked_file_literal(copy_file.string()) + " AS gw_copy (READ_ONLY)")) return false;
  if (con.exec("CREATE VIEW data AS SELECT * FROM gw_copy.data")) return true;
  (void)con.exec("DETACH gw_copy");
  return false;
}

}  // namespace

Result<std::string> file_reader_sql(engine::Connection& con, const std::string& path, const std::string& reader_path) {
  using R = Result<std::string>;
  const FileKind kind = kind_of(path);
  switch (kind) {
    case FileKind::Parquet:
      return engine::parquet_reader(reader_path);
    case FileKind::Json:
    case FileKind::JsonLines: {
      const bool lines = kind == FileKind::JsonLines;
      auto table = engine::json_table_for_reading(con, reader_path, lines);
      if (!table)
        return R::failure(json_failure(path, lines, with_user_path(table.error(), reader_path, absolute_of(path))));
      return table;
    }
    default: {
      const std::string absolute = absolute_of(path);
      auto schema = io::infer_csv_schema(absolute, engine::kSqlInferenceRows);
      if (!schema) return R::failure(csv_failure(path, schema.error()));
      // The parallel reader misreads a file with line breaks inside quotes.
      auto sequential = io::csv_has_quoted_line_breaks(absolute);
      if (!sequential) return R::failure(csv_failure(path, sequential.error()));
      return io::csv_reader(reader_path, *schema, {.sequential = *sequential});
    }
  }
}

Result<DataSource> create_data_view(engine::Connection& con, const std::string& path, bool use_copy) {
  using R = Result<DataSource>;
  // A missing, unreadable or non-file input is an input problem, not a parse
  // problem, and is never answered from a copy.
  const int fd = open_input_file(path);
  if (fd < 0) return R::failure(open_failure(path, errno));
  ::close(fd);
  DataSource source;
  source.file = path;
  const FileKind kind = kind_of(path);
  if (use_copy && kind != FileKind::Parquet) {
    if (auto copy = columnar_copy_of(path); copy && copy->present) {
      if (view_over_copy(con, copy->file)) {
        cache::touch(copy->file);
        source.from_copy = true;
        return source;
      }
      // A copy the engine cannot open is removed; the file is read instead.
      kLog.warn("[execute_sql] The columnar copy could not be opened; reading the file");
      ::unlink(copy->file.c_str());
    }
  }
  source.reader_path = engine::linked_file_path(absolute_of(path));
  auto reader = file_reader_sql(con, path, source.reader_path);
  if (!reader) return R::failure(reader.error());
  // Creating the view binds the reader: a Parquet footer and the first JSON
  // records are read here, a CSV file's rows only by the query.
  if (auto ok = con.exec("CREATE VIEW data AS SELECT * FROM " + *reader); !ok) {
    const std::string raw = with_user_path(ok.error(), source.reader_path, absolute_of(path));
    if (kind == FileKind::Parquet) return R::failure(bracketed(path) + "Failed to read Parquet: " + engine_text(raw));
    if (kind == FileKind::Json || kind == FileKind::JsonLines)
      return R::failure(json_failure(path, kind == FileKind::JsonLines, raw));
    return R::failure(csv_failure(path, raw));
  }
  source.readable_paths.push_back(source.reader_path);
  return source;
}

bool is_reader_failure(const DataSource& source, const std::string& raw) {
  // Damage in a Parquet file's column data is that query's error, as it always was.
  if (source.from_copy || source.reader_path.empty() || kind_of(source.file) == FileKind::Parquet) return false;
  // The readers name their file in every failure of theirs; the query's own
  // failures (a cast, a missing column) never do, as the link's name is
  // known only to the engine.
  return raw.find(source.reader_path) != std::string::npos;
}

std::string describe_reader_failure(const DataSource& source, const std::string& raw) {
  const std::string text = with_user_path(raw, source.reader_path, absolute_of(source.file));
  const FileKind kind = kind_of(source.file);
  if (kind == FileKind::Json || kind == FileKind::JsonLines)
    return json_failure(source.file, kind == FileKind::JsonLines, text);
  return csv_failure(source.file, text);
}

std::optional<std::string> whole_file_failure(const DataSource& source, const std::string& raw) {
  if (source.from_copy || source.reader_path.empty() || kind_of(source.file) != FileKind::Csv) return std::nullopt;
  if (raw.find("INTERNAL Error") == std::string::npos) return std::nullopt;
  auto session = engine::open_session();
  if (!session) return std::nullopt;
  auto fresh = create_data_view(**session, source.file, false);
  if (!fresh) return fresh.error();
  // The row as a whole names every column, so the reader converts and checks them all.
  auto checked = (*session)->query("SELECT count(*) FROM data AS gw_row WHERE gw_row IS NOT NULL");
  if (checked || !is_reader_failure(*fresh, checked.error())) return std::nullopt;
  return describe_reader_failure(*fresh, checked.error());
}

}  // namespace gw::table::analytics
