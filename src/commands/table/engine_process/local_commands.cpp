#include "commands/table/engine_process/local_commands.h"

#include "commands/table/analytics/copy_builder.h"
#include "commands/table/analytics/execute_sql.h"
#include "commands/table/command_list.h"
#include "commands/table/common/file_kind.h"
#include "commands/table/io/commands.h"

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

struct TableDataArgs {
  io::TableDataRequest request;
  static TableDataArgs decode(const ArgReader& r) {
    TableDataArgs a;
    a.request.path = r.required<std::string>("filepath");
    a.request.page = r.required<std::uint64_t>("page");
    a.request.page_size = r.required<std::uint64_t>("pageSize");
    a.request.total_rows = r.optional<std::uint64_t>("totalRows");
    a.request.column_names = r.optional<std::vector<std::string>>("columnNames");
    a.request.sheet = r.optional<std::string>("sheet");
    return a;
  }
};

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
  std::optional<std::string> sheet;
  static InputOutputArgs decode(const ArgReader& r) {
    return {r.required<std::string>("inputPath"), r.required<std::string>("outputPath"),
            r.optional<std::string>("sheet")};
  }
};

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
      return metadata;
    });
  if (name == "get_table_data")
    return sync_command<TableDataArgs>(
        name, execution, [](const TableDataArgs& a, const Caller&) { return io::get_table_data(a.request); });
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
  throw std::logic_error("the table command " + name + " has no body in the engine process");
}

}  // namespace

void register_local_table_commands(CommandRegistry& registry) {
  for (const auto& entry : kTableCommands) registry.add(local_command(std::string(entry.name), entry.execution));
}

}  // namespace gw::table
