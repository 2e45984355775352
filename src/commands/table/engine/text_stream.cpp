/*
 * Runs one SELECT through DuckDB's C API and hands out its rows as text, one chunk at a time.
 * open() prepares the query once to learn its column names and again inside a wrapper that casts
 * each column, then starts it as a stream. next() drops the chunk it held, fetches another and
 * keeps pointers into its columns, which value() reads. A view returned by value() therefore lasts
 * only until the following next() or the end of the stream object.
 */
#include "commands/table/engine/text_stream.h"

#include "commands/table/common/job.h"

#include <utility>

namespace gw::table::engine {

namespace {

// Destroys the statement on every return path of open(). A failed prepare still leaves a handle,
// because the error text is read from it.
struct Prepared {
  duckdb_prepared_statement handle = nullptr;
  ~Prepared() {
    if (handle != nullptr) duckdb_destroy_prepare(&handle);
  }
  std::string error() const {
    const char* e = duckdb_prepare_error(handle);
    return e != nullptr ? e : "the query could not be prepared";
  }
};

}  // namespace

Result<TextStream> TextStream::open(Connection& con, const std::string& select_sql) {
  using R = Result<TextStream>;
  if (job::cancelled()) return R::failure(std::string("INTERRUPT Error: ") + job::kCancelledText);
  // The query's own names (which may repeat) are read first; the values are
  // then selected by position and cast to text by the engine, which is the
  // text the engine's CSV writer prints for every type.
  Prepared probe;
  if (duckdb_prepare(con.handle(), select_sql.c_str(), &probe.handle) != DuckDBSuccess)
    return R::failure(probe.error());
  TextStream out;
  const idx_t columns = duckdb_prepared_statement_column_count(probe.handle);
  std::string casts;
  for (idx_t i = 0; i < columns; ++i) {
    const char* name = duckdb_prepared_statement_column_name(probe.handle, i);
    out.names_.emplace_back(name != nullptr ? name : "");
    if (i > 0) casts += ", ";
    // #n is DuckDB's one-based reference to a column by position, so two columns both named a
    // become #1 and #2 and stay distinct.
    casts += "CAST(#" + std::to_string(i + 1) + " AS VARCHAR)";
  }
  if (columns == 0) return R::failure("the query answers no columns");
  // The line break ends a trailing comment of the query text.
  Prepared prepared;
  const std::string wrapped = "SELECT " + casts + " FROM (\n" + select_sql + "\n) AS gw_text";
  if (duckdb_prepare(con.handle(), wrapped.c_str(), &prepared.handle) != DuckDBSuccess)
    return R::failure(prepared.error());
  if (duckdb_execute_prepared_streaming(prepared.handle, &out.result_) != DuckDBSuccess) {
    const char* e = duckdb_result_error(&out.result_);
    std::string message = e != nullptr ? e : "the query failed";
    // has_result_ is still false here, so the destructor would not free this result. The message
    // is copied first because its text belongs to the result.
    duckdb_destroy_result(&out.result_);
    return R::failure(std::move(message));
  }
  out.has_result_ = true;
  return out;
}

// result_ is copied as plain bytes, so the source's flag and chunk are cleared to keep both
// objects from freeing them. The column pointers stay valid, as the chunk they point into moves
// along.
TextStream::TextStream(TextStream&& other) noexcept
    : names_(std::move(other.names_)),
      result_(other.result_),
      has_result_(std::exchange(other.has_result_, false)),
      chunk_(std::exchange(other.chunk_, nullptr)),
      data_(std::move(other.data_)),
      validity_(std::move(other.validity_)),
      rows_(std::exchange(other.rows_, 0)) {}

TextStream::~TextStream() {
  release_chunk();
  if (has_result_) duckdb_destroy_result(&result_);
}

void TextStream::release_chunk() {
  if (chunk_ != nullptr) duckdb_destroy_data_chunk(&chunk_);
  chunk_ = nullptr;
  rows_ = 0;
}

Result<bool> TextStream::next() {
  release_chunk();
  if (!has_result_) return false;
  if (job::cancelled()) return Result<bool>::failure(std::string("INTERRUPT Error: ") + job::kCancelledText);
  // Chunks may be empty in the middle of a streamed answer; only a null chunk ends it.
  while ((chunk_ = duckdb_fetch_chunk(result_)) != nullptr) {
    rows_ = duckdb_data_chunk_get_size(chunk_);
    if (rows_ > 0) break;
    duckdb_destroy_data_chunk(&chunk_);
  }
  if (chunk_ == nullptr) {
    rows_ = 0;
    // A null chunk stands for both the end and a failure; the result's error text tells them
    // apart.
    const char* e = duckdb_result_error(&result_);
    if (e != nullptr && *e != '\0') return Result<bool>::failure(e);
    return false;
  }
  const std::size_t columns = names_.size();
  data_.assign(columns, nullptr);
  validity_.assign(columns, nullptr);
  for (std::size_t c = 0; c < columns; ++c) {
    duckdb_vector vector = duckdb_data_chunk_get_vector(chunk_, c);
    data_[c] = static_cast<duckdb_string_t*>(duckdb_vector_get_data(vector));
    validity_[c] = duckdb_vector_get_validity(vector);
  }
  return true;
}

// The caller keeps row below rows() and column below names().size(); neither is checked. A null
// validity mask means the column has no missing values in this chunk. Otherwise row 70 is bit 6 of
// word 1, and a clear bit means missing.
std::optional<std::string_view> TextStream::value(std::uint64_t row, std::size_t column) const {
  const std::uint64_t* validity = validity_[column];
  if (validity != nullptr && (validity[row / 64] & (std::uint64_t{1} << (row % 64))) == 0) return std::nullopt;
  // Points into the chunk instead of copying, since short strings are stored inside
  // duckdb_string_t itself and a view into a local copy would dangle.
  duckdb_string_t* s = &data_[column][row];
  return std::string_view(duckdb_string_t_data(s), duckdb_string_t_length(*s));
}

}  // namespace gw::table::engine
