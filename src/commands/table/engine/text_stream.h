#pragma once
// The answer of one SELECT, fetched chunk by chunk while the engine produces
// it, with every value as the engine's own text for it (the text its CSV
// writer would print). Only one chunk is held at a time, so a result of any
// size can be written out in constant memory.
#include "commands/table/engine/duck.h"
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::table::engine {

class TextStream {
 public:
  // Starts `select_sql` (one SELECT statement) on `con`. Column names are the
  // query's own, duplicates included. Failure: the engine's text.
  static Result<TextStream> open(Connection& con, const std::string& select_sql);

  TextStream(TextStream&& other) noexcept;
  TextStream& operator=(TextStream&&) = delete;
  TextStream(const TextStream&) = delete;
  ~TextStream();

  const std::vector<std::string>& names() const { return names_; }

  // Moves to the next chunk of rows. Returns false at the end of the answer.
  // Failure: the engine's text (an interrupted or failing query).
  Result<bool> next();
  std::uint64_t rows() const { return rows_; }  // rows in the current chunk
  // The value at (row, column) of the current chunk; nothing for a missing value.
  std::optional<std::string_view> value(std::uint64_t row, std::size_t column) const;

 private:
  TextStream() = default;
  void release_chunk();

  std::vector<std::string> names_;
  duckdb_result result_{};
  bool has_result_ = false;
  duckdb_data_chunk chunk_ = nullptr;
  std::vector<duckdb_string_t*> data_;
  std::vector<std::uint64_t*> validity_;
  std::uint64_t rows_ = 0;
};

}  // namespace gw::table::engine
