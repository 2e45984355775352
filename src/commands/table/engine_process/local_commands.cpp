#include "commands/table/engine_process/local_commands.h"

#include "commands/table/analytics/execute_sql.h"
#include "commands/table/io/commands.h"

namespace gw::table {

namespace {

struct MetadataArgs {
  std::string file_path;
  static MetadataArgs decode(const ArgReader& r) { return {r.required<std::string>("filePath")}; }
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

// save_table and convert_json_to_jsonl take the same two paths.
struct InputOutputArgs {
  std::string input_path;
  std::string output_path;
  static InputOutputArgs decode(const ArgReader& r) {
    return {r.required<std::string>("inputPath"), r.required<std::string>("outputPath")};
  }
};

}  // namespace

void register_local_table_commands(CommandRegistry& registry) {
  registry.add(sync_command<MetadataArgs>(
      "get_file_metadata", Execution::Blocking,
      [](const MetadataArgs& a, const Caller&) { return io::get_file_metadata(a.file_path); }));
  // A page is a short read: it runs on the command's own worker task.
  registry.add(
      sync_command<TableDataArgs>("get_table_data", Execution::Worker,
                                  [](const TableDataArgs& a, const Caller&) { return io::get_table_data(a.request); }));
  registry.add(sync_command<SqlArgs>("execute_sql", Execution::Blocking, [](const SqlArgs& a, const Caller&) {
    return analytics::execute_sql(a.request);
  }));
  registry.add(sync_command<SplitArgs>("split_table", Execution::Blocking,
                                       [](const SplitArgs& a, const Caller&) { return io::split_table(a.request); }));
  registry.add(sync_command<JoinArgs>("join_files", Execution::Blocking, [](const JoinArgs& a, const Caller&) {
    return io::join_files(a.input_paths, a.output_path);
  }));
  registry.add(sync_command<InputOutputArgs>(
      "save_table", Execution::Blocking,
      [](const InputOutputArgs& a, const Caller&) { return io::save_table(a.input_path, a.output_path); }));
  registry.add(sync_command<InputOutputArgs>(
      "convert_json_to_jsonl", Execution::Blocking,
      [](const InputOutputArgs& a, const Caller&) { return io::convert_json_to_jsonl(a.input_path, a.output_path); }));
}

}  // namespace gw::table
