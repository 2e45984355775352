#pragma once
// The one way a table file becomes `data` for a query, shared by every command
// that reads a table as execute_sql does: the file's columnar copy when a ready
// one exists for the file's current contents, otherwise a view over the file
// read in place by the engine's reader of its kind with the reader settings
// (CSV: our schema from the header and the first 1,000 rows, strict; JSON and
// JSON Lines: fields of mixed kinds as text; Parquet: the file's own types).
// Either way `data` is a view, so no query sees `rowid`.
#include "commands/table/engine/duck.h"
#include "core/outcome.h"

#include <optional>
#include <string>
#include <vector>

namespace gw::table::analytics {

struct DataSource {
  std::string file;  // the path as the caller gave it
  bool from_copy = false;
  // The file as the engine's reader names it (a link in the engine's private
  // folder); empty when `data` reads a copy.
  std::string reader_path;
  // What the engine opens while a query reads `data`: an engine whose external
  // access is then switched off must admit exactly these (allowed_paths) first.
  std::vector<std::string> readable_paths;
};

// Creates the view `data` over `path` on `con`, which must belong to an engine
// of the caller's own (engine::open_session: the view goes into its catalog,
// and an attached copy is named gw_copy there). With `use_copy` false the
// file is read in place even when a copy exists. Failure: the text users read,
// beginning with the file name in brackets ("[t.csv] …").
Result<DataSource> create_data_view(engine::Connection& con, const std::string& path, bool use_copy = true);

// SQL for a FROM clause reading the file (named `reader_path`, which may be a
// link to `path`) with the reader settings. Failure: as create_data_view.
Result<std::string> file_reader_sql(engine::Connection& con, const std::string& path, const std::string& reader_path);

// True when a failed query's engine text is the reader failing on the file
// (a row that does not parse, a value that does not fit its column), which
// reading the file in place only meets while the query runs.
bool is_reader_failure(const DataSource& source, const std::string& raw);
// That failure worded as loading the file would have been ("[t.csv] Quote
// parsing error: …", "[t.json] Failed to read JSON file: …").
std::string describe_reader_failure(const DataSource& source, const std::string& raw);

// The engine can fail with an internal error instead of the reader's when a
// query reads only some columns of a CSV file holding text that is not
// UTF-8. For such a failure this reads every column of the file in a fresh
// engine (the failed one may no longer be usable) and returns the file's
// problem as describe_reader_failure words it; nothing when it finds none.
std::optional<std::string> whole_file_failure(const DataSource& source, const std::string& raw);

}  // namespace gw::table::analytics
