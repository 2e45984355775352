#pragma once
// The file commands of the table engine: metadata, pages, split, join, save
// and JSON to JSON Lines. Each returns the command's JSON answer or its error text.
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw::table::io {

// `sheet` names the sheet of an Excel workbook (the first sheet when none is named); other kinds ignore it.
Outcome get_file_metadata(const std::string& path, const std::optional<std::string>& sheet = std::nullopt);

struct TableDataRequest {
  std::string path;
  std::uint64_t page = 0;
  std::uint64_t page_size = 0;
  std::optional<std::uint64_t> total_rows;
  std::optional<std::vector<std::string>> column_names;
  std::optional<std::string> sheet;
};
Outcome get_table_data(const TableDataRequest& request);

struct SplitRequest {
  std::optional<std::string> csv_data;
  std::optional<std::string> input_path;
  std::string output_dir;
  std::uint64_t num_splits = 0;
  std::optional<std::string> sheet;
};
Outcome split_table(const SplitRequest& request);

Outcome join_files(const std::vector<std::string>& input_paths, const std::string& output_path);
Outcome save_table(const std::string& input_path, const std::string& output_path,
                   const std::optional<std::string>& sheet = std::nullopt);
Outcome convert_json_to_jsonl(const std::string& input_path, const std::string& output_path);

}  // namespace gw::table::io
