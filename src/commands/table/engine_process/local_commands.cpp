/*
 * Builds the table commands that the engine process can run and puts them in a registry. Each
 * listed command name is matched to an argument struct, whose static decode turns the JSON
 * arguments into a typed request, and to a short body that hands this request to the io, analytics
 * or views functions. The structs differ mainly in how they name their input: some take a path
 * only, others take a path or CSV text, and those built on ViewedTable add a view. Registration
 * runs once per registry, in the constructor of Server, before any job is accepted; the job
 * threads then look commands up by name.
 */
#include "commands/table/engine_process/local_commands.h"

#include "commands/table/analytics/copy_builder.h"
#include "commands/table/analytics/execute_sql.h"
#include "commands/table/command_list.h"
#include "commands/table/common/file_kind.h"
#include "commands/table/io/commands.h"
#include "commands/table/views/table_tools.h"
#include "commands/table/views/view_page.h"

#include <stdexcept>
#include <string>

namespace gw::table {

namespace {

struct MetadataArgs {
  std::string file_path;
  std::optional<std::string> sheet;
  static MetadataArgs decode(const ArgReader& r) {
    return {r.required<std::string>("filePath"), r.optional<std::string>("sheet")};
  }
};

// A page of a file as it is, or of a view of a file or of a chat table's rows.
struct TableDataArgs {
  // Holds the page, its size, the sheet and the column names for both ways of reading, even when
  // the rows come from csv_data; run() copies them over when it takes the view path. The path
  // stays unset when csvData is given.
  io::TableDataRequest request;
  std::optional<std::string> csv_data;
  std::optional<views::TableView> view;
  static TableDataArgs decode(const ArgReader& r) {
    TableDataArgs a;
    a.csv_data = r.optional<std::string>("csvData");
    // The choice depends on whether csvData has a value, not on what the text contains. Without it
    // filepath becomes mandatory; with it a filepath is refused, so run() never has to decide
    // between two sources.
    if (!a.csv_data)
      a.request.path = r.required<std::string>("filepath");
    else if (r.optional<std::string>("filepath"))
      r.fail("filepath", "give filepath or csvData, not both");
    a.request.page = r.required<std::uint64_t>("page");
    a.request.page_size = r.required<std::uint64_t>("pageSize");
    a.request.total_rows = r.optional<std::uint64_t>("totalRows");
    a.request.column_names = r.optional<std::vector<std::string>>("columnNames");
    a.view = views::decode_view(r);
    a.request.sheet = r.optional<std::string>("sheet");
    return a;
  }
  Outcome run() const {
    // The plain reader takes only a file path, so CSV text goes to the view code even without a
    // view. A file with no view, or with an empty one, is read directly: filepath "a.csv" with an
    // empty view ends here, while the same file with a non-empty view goes on below. The totalRows
    // value is used only on this direct path.
    if (!csv_data && (!view || view->empty())) return io::get_table_data(request);
    views::ViewPageRequest v;
    if (csv_data)
      v.table.csv_data = csv_data;
    else
      v.table.path = request.path;
    v.table.sheet = request.sheet;
    v.page = request.page;
    v.page_size = request.page_size;
    v.column_names = request.column_names;
    // Reached without a view only for CSV text; v.view then keeps its default.
    if (view) v.view = *view;
    return views::get_view_page(v);
  }
};

// Both csvData and inputPath are optional and no rule between them is applied here: execute_sql
// receives whichever were given. Without maxRows the request asks for 100 rows.
struct SqlArgs {
  analytics::SqlRequest request;
  static SqlArgs decode(const ArgReader& r) {
    SqlArgs a;
    a.request.csv_data = r.optional<std::string>("csvData");
    a.request.input_path = r.optional<std::string>("inputPath");
    a.request.sql = r.required<std::string>("sql");
    a.request.max_rows = r.optional_or<std::uint64_t>("maxRows", 100);
    a.request.sheet = r.optional<std::string>("sheet");
    return a;
  }
};

// As with SqlArgs, the two input fields are passed on as given, whether one, both or neither is
// set. Only outputDir and numSplits are mandatory at this stage.
struct SplitArgs {
  io::SplitRequest request;
  static SplitArgs decode(const ArgReader& r) {
    SplitArgs a;
    a.request.csv_data = r.optional<std::string>("csvData");
    a.request.input_path = r.optional<std::string>("inputPath");
    a.request.output_dir = r.required<std::string>("outputDir");
    a.request.num_splits = r.required<std::uint64_t>("numSplits");
    a.request.sheet = r.optional<std::string>("sheet");
    return a;
  }
};

struct JoinArgs {
  std::vector<std::string> input_paths;
  std::string output_path;
  static JoinArgs decode(const ArgReader& r) {
    return {r.required<std::vector<std::string>>("inputPaths"), r.required<std::string>("outputPath")};
  }
};

// save_table and convert_json_to_jsonl take the same two paths (save_table also a sheet).
struct InputOutputArgs {
  std::string input_path;
  std::string output_path;
  // Decoded for both commands, but the body of convert_json_to_jsonl does not pass it on, so a
  // sheet sent there has no effect.
  std::optional<std::string> sheet;
  static InputOutputArgs decode(const ArgReader& r) {
    return {r.required<std::string>("inputPath"), r.required<std::string>("outputPath"),
            r.optional<std::string>("sheet")};
  }
};

// `filepath` or `csvData` (exactly one) and an optional `view`, as every table tool takes them.
struct ViewedTable {
  views::TableRef table;
  views::TableView view;
  static ViewedTable decode(const ArgReader& r) {
    ViewedTable t;
    t.table.csv_data = r.optional<std::string>("csvData");
    t.table.path = r.optional<std::string>("filepath");
    // Reached with neither input given: asking for filepath as a required argument makes the
    // reader report it as the missing one, and the caller gets the usual message.
    if (!t.table.csv_data && !t.table.path) t.table.path = r.required<std::string>("filepath");
    if (t.table.csv_data && t.table.path) r.fail("filepath", "give filepath or csvData, not both");
    t.table.sheet = r.optional<std::string>("sheet");
    // A missing view becomes a default one, so the commands built on this struct handle a single
    // case. TableDataArgs keeps the optional instead, because it picks its reader by it.
    t.view = views::decode_view(r).value_or(views::TableView{});
    return t;
  }
};

struct FindArgs {
  views::FindRequest request;
  static FindArgs decode(const ArgReader& r) {
    FindArgs a;
    auto t = ViewedTable::decode(r);
    a.request.table = std::move(t.table);
    a.request.view = std::move(t.view);
    a.request.text = r.required<std::string>("text");
    // Signed so that -1 can stand for an omitted fromRow; a caller that sends -1 itself gets the
    // same request.
    a.request.from_row = r.optional_or<std::int64_t>("fromRow", -1);
    const std::string direction = r.optional_or<std::string>("direction", "next");
    // The match is exact, so "Previous" is refused. After this check the flag below is enough:
    // "previous" gives true, "next" or an omitted direction gives false.
    if (direction != "next" && direction != "previous") r.fail("direction", "\"next\" or \"previous\"");
    a.request.previous = direction == "previous";
    return a;
  }
};

struct ProfileArgs {
  views::ProfileRequest request;
  static ProfileArgs decode(const ArgReader& r) {
    ProfileArgs a;
    auto t = ViewedTable::decode(r);
    a.request.table = std::move(t.table);
    a.request.view = std::move(t.view);
    a.request.column = r.required<std::string>("column");
    return a;
  }
};

struct ExportArgs {
  views::ExportRequest request;
  static ExportArgs decode(const ArgReader& r) {
    ExportArgs a;
    auto t = ViewedTable::decode(r);
    a.request.table = std::move(t.table);
    a.request.view = std::move(t.view);
    a.request.output_path = r.required<std::string>("outputPath");
    return a;
  }
};
// Judges by the path's extension alone, without opening the file. An extension that is not
// recognised, or one of another kind, answers false, and then get_file_metadata requests no copy.
bool copied_for_sql(const std::string& path) {
  const auto ext = extension_of(path);
  return ext && (ext->kind == FileKind::Csv || ext->kind == FileKind::Json || ext->kind == FileKind::JsonLines);
}

// The body of one listed command. Every name in the list has one here.
Command local_command(const std::string& name, Execution execution) {
  if (name == "get_file_metadata")
    return sync_command<MetadataArgs>(name, execution, [](const MetadataArgs& a, const Caller&) {
      Outcome metadata = io::get_file_metadata(a.file_path, a.sheet);
      // A table being opened is likely to be queried: its columnar copy is
      // written in the background meanwhile.
      if (metadata.ok() && copied_for_sql(a.file_path)) analytics::request_columnar_copy(a.file_path);
      // The answer is the metadata outcome whether or not a copy was requested; a failed read
      // starts no copy.
      return metadata;
    });
  if (name == "get_table_data")
    return sync_command<TableDataArgs>(name, execution, [](const TableDataArgs& a, const Caller&) { return a.run(); });
  if (name == "execute_sql")
    return sync_command<SqlArgs>(name, execution,
                                 [](const SqlArgs& a, const Caller&) { return analytics::execute_sql(a.request); });
  if (name == "split_table")
    return sync_command<SplitArgs>(name, execution,
                                   [](const SplitArgs& a, const Caller&) { return io::split_table(a.request); });
  if (name == "join_files")
    return sync_command<JoinArgs>(
        name, execution, [](const JoinArgs& a, const Caller&) { return io::join_files(a.input_paths, a.output_path); });
  if (name == "save_table")
    return sync_command<InputOutputArgs>(name, execution, [](const InputOutputArgs& a, const Caller&) {
      return io::save_table(a.input_path, a.output_path, a.sheet);
    });
  if (name == "convert_json_to_jsonl")
    return sync_command<InputOutputArgs>(name, execution, [](const InputOutputArgs& a, const Caller&) {
      return io::convert_json_to_jsonl(a.input_path, a.output_path);
    });
  if (name == "find_in_table")
    return sync_command<FindArgs>(name, execution,
                                  [](const FindArgs& a, const Caller&) { return views::find_in_table(a.request); });
  if (name == "profile_column")
    return sync_command<ProfileArgs>(
        name, execution, [](const ProfileArgs& a, const Caller&) { return views::profile_column(a.request); });
  if (name == "profile_table")
    return sync_command<ViewedTable>(
        name, execution, [](const ViewedTable& a, const Caller&) { return views::profile_table(a.table, a.view); });
  if (name == "export_view")
    return sync_command<ExportArgs>(name, execution,
                                    [](const ExportArgs& a, const Caller&) { return views::export_view(a.request); });
  // Raised during registration, not when a job arrives: a listed name without a branch above stops
  // the engine before it serves anything.
  throw std::logic_error("the table command " + name + " has no body in the engine process");
}

}  // namespace

// The shared list decides what exists here. A new command needs both an entry in kTableCommands
// and a branch in local_command; a branch without an entry is never registered, and run_command
// then answers that the engine has no such command.
void register_local_table_commands(CommandRegistry& registry) {
  for (const auto& entry : kTableCommands) registry.add(local_command(std::string(entry.name), entry.execution));
}

}  // namespace gw::table
