/*
 * Runs a SELECT and gathers its answer into one JSON array per column. select_as_json_columns
 * first prepares the statement to learn its column names and types, then wraps it when some types
 * need casting to text, and runs it through query_with_params. append_vector copies each fetched
 * chunk into the arrays, one column at a time. The connection stays the caller's, while
 * statements, results and chunks are released here.
 */
#include "commands/table/engine/json_columns.h"

#include "commands/table/common/job.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gw::table::engine {

namespace {

// Keep this list in step with the switch in append_vector: a type accepted here without a case
// there would turn into null in every row.
bool maps_directly(duckdb_type t) {
  switch (t) {
    case DUCKDB_TYPE_BOOLEAN:
    case DUCKDB_TYPE_TINYINT:
    case DUCKDB_TYPE_SMALLINT:
    case DUCKDB_TYPE_INTEGER:
    case DUCKDB_TYPE_BIGINT:
    case DUCKDB_TYPE_UTINYINT:
    case DUCKDB_TYPE_USMALLINT:
    case DUCKDB_TYPE_UINTEGER:
    case DUCKDB_TYPE_UBIGINT:
    case DUCKDB_TYPE_FLOAT:
    case DUCKDB_TYPE_DOUBLE:
    case DUCKDB_TYPE_VARCHAR:
      return true;
    default:
      return false;
  }
}

json float_value(double v) {
  // JSON has no way to write NaN or an infinity.
  if (!std::isfinite(v)) return nullptr;
  return v;
}

// The shortest text that reads back as the same float, widened to a double
// without the binary noise of a plain widening (0.1f stays 0.1).
json float32_value(float v) {
  if (!std::isfinite(v)) return nullptr;
  char buf[64];
  // to_chars writes no terminator, so one is placed at end for strtod. The shortest form of a
  // float fits well within the 64 bytes.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return static_cast<double>(v);
  *end = '\0';
  // 0.1f prints as "0.1" and reads back as the double 0.1, where a plain cast would give
  // 0.10000000149011612.
  return std::strtod(buf, nullptr);
}

template <class T>
const T* column_data(duckdb_vector v) {
  return static_cast<const T*>(duckdb_vector_get_data(v));
}

void append_vector(json& out, duckdb_type type, duckdb_vector vec, idx_t size) {
  // The engine may return no validity mask at all, which means that the vector holds no NULLs.
  uint64_t* validity = duckdb_vector_get_validity(vec);
  for (idx_t r = 0; r < size; ++r) {
    if (validity != nullptr && !duckdb_validity_row_is_valid(validity, r)) {
      out.push_back(nullptr);
      continue;
    }
    switch (type) {
      case DUCKDB_TYPE_BOOLEAN:
        out.push_back(column_data<bool>(vec)[r]);
        break;
      case DUCKDB_TYPE_TINYINT:
        out.push_back(static_cast<std::int64_t>(column_data<std::int8_t>(vec)[r]));
        break;
      case DUCKDB_TYPE_SMALLINT:
        out.push_back(static_cast<std::int64_t>(column_data<std::int16_t>(vec)[r]));
        break;
      case DUCKDB_TYPE_INTEGER:
        out.push_back(static_cast<std::int64_t>(column_data<std::int32_t>(vec)[r]));
        break;
      case DUCKDB_TYPE_BIGINT:
        out.push_back(column_data<std::int64_t>(vec)[r]);
        break;
      case DUCKDB_TYPE_UTINYINT:
        out.push_back(static_cast<std::uint64_t>(column_data<std::uint8_t>(vec)[r]));
        break;
      case DUCKDB_TYPE_USMALLINT:
        out.push_back(static_cast<std::uint64_t>(column_data<std::uint16_t>(vec)[r]));
        break;
      case DUCKDB_TYPE_UINTEGER:
        out.push_back(static_cast<std::uint64_t>(column_data<std::uint32_t>(vec)[r]));
        break;
      case DUCKDB_TYPE_UBIGINT:
        out.push_back(column_data<std::uint64_t>(vec)[r]);
        break;
      case DUCKDB_TYPE_FLOAT:
        out.push_back(float32_value(column_data<float>(vec)[r]));
        break;
      case DUCKDB_TYPE_DOUBLE:
        out.push_back(float_value(column_data<double>(vec)[r]));
        break;
      case DUCKDB_TYPE_VARCHAR: {
        // Short strings are stored inside the duckdb_string_t itself, so the pointer has to refer
        // to the element in the vector; the data pointer of a temporary copy would dangle.
        auto* s = const_cast<duckdb_string_t*>(&column_data<duckdb_string_t>(vec)[r]);
        // The explicit length keeps zero bytes within the text.
        out.push_back(std::string(duckdb_string_t_data(s), duckdb_string_t_length(*s)));
        break;
      }
      default:
        // A null is still pushed so that the column's array stays as long as the others.
        out.push_back(nullptr);
        break;
    }
  }
}

// Destroys the statement on every way out of a function. That includes a failed prepare, where the
// statement still exists to hold the error text.
struct Prepared {
  duckdb_prepared_statement stmt = nullptr;
  ~Prepared() {
    if (stmt != nullptr) duckdb_destroy_prepare(&stmt);
  }
};

}  // namespace

QueryOutcome query_with_params(Connection& con, const std::string& sql, const std::vector<std::string>& params) {
  if (params.empty()) return con.query(sql);
  // This path does not go through Connection::query, so it repeats the check for a cancelled job.
  if (job::cancelled()) return QueryOutcome::failure(std::string("INTERRUPT Error: ") + job::kCancelledText);
  Prepared prepared;
  if (duckdb_prepare(con.handle(), sql.c_str(), &prepared.stmt) != DuckDBSuccess) {
    // The text lives in the statement; the failure is built from it before the Prepared destructor
    // runs.
    const char* e = duckdb_prepare_error(prepared.stmt);
    return QueryOutcome::failure(e != nullptr ? e : "could not prepare the query");
  }
  // Parameters count from 1, so params[0] binds to $1. Passing the length lets a value contain
  // zero bytes.
  for (std::size_t i = 0; i < params.size(); ++i)
    if (duckdb_bind_varchar_length(prepared.stmt, i + 1, params[i].data(), params[i].size()) != DuckDBSuccess)
      return QueryOutcome::failure("could not bind the value of parameter " + std::to_string(i + 1));
  duckdb_result result;
  if (duckdb_execute_prepared(prepared.stmt, &result) != DuckDBSuccess) {
    std::string error = duckdb_result_error(&result) != nullptr ? duckdb_result_error(&result) : "the query failed";
    duckdb_destroy_result(&result);
    return QueryOutcome::failure(error);
  }
  return QueryResult(result);
}

Result<JsonColumns> select_as_json_columns(Connection& con, const std::string& select_sql,
                                           const std::vector<std::string>& params) {
  using R = Result<JsonColumns>;
  // This statement is never executed; it only supplies the column names and types. The query
  // itself is prepared or run again below.
  Prepared probe;
  if (duckdb_prepare(con.handle(), select_sql.c_str(), &probe.stmt) != DuckDBSuccess) {
    const char* e = duckdb_prepare_error(probe.stmt);
    return R::failure(e != nullptr ? e : "could not prepare the query");
  }
  const idx_t n = duckdb_prepared_statement_column_count(probe.stmt);
  std::vector<std::string> names;
  bool all_direct = true;
  std::string list;
  for (idx_t i = 0; i < n; ++i) {
    // Names come from the original statement, because a cast in the wrapped query would give its
    // column a different name.
    names.emplace_back(duckdb_prepared_statement_column_name(probe.stmt, i));
    const duckdb_type t = duckdb_prepared_statement_column_type(probe.stmt, i);
    if (i > 0) list += ", ";
    // Positional references keep duplicate names apart.
    const std::string ref = "#" + std::to_string(i + 1);
    if (maps_directly(t)) {
      list += ref;
    } else {
      all_direct = false;
      // TRY_CAST yields NULL for a value that cannot be cast, where CAST would fail the whole
      // query. For an INTEGER and a DATE column the list becomes: #1, TRY_CAST(#2 AS VARCHAR).
      list += "TRY_CAST(" + ref + " AS VARCHAR)";
    }
  }
  // The newline ends a trailing -- comment in select_sql, which would otherwise swallow the
  // closing parenthesis.
  const std::string sql = all_direct ? select_sql : "SELECT " + list + " FROM (" + select_sql + "\n)";
  auto answer = query_with_params(con, sql, params);
  if (!answer) return R::failure(answer.error());
  QueryResult& result = answer.value();

  JsonColumns out;
  out.names = names;
  std::vector<json> columns(n, json::array());
  std::vector<duckdb_type> types(n);
  // Types are read from the answer and not from the probe, since the cast columns now arrive as
  // VARCHAR.
  for (idx_t i = 0; i < n; ++i) types[i] = duckdb_column_type(result.get(), i);
  while (duckdb_data_chunk chunk = duckdb_fetch_chunk(*result.get())) {
    const idx_t size = duckdb_data_chunk_get_size(chunk);
    // The vectors belong to the chunk, so their values must be copied into the arrays before the
    // chunk is destroyed.
    for (idx_t c = 0; c < n; ++c) append_vector(columns[c], types[c], duckdb_data_chunk_get_vector(chunk, c), size);
    out.rows += size;
    duckdb_destroy_data_chunk(&chunk);
  }
  for (idx_t c = 0; c < n; ++c) out.data[names[c]] = std::move(columns[c]);
  return out;
}

}  // namespace gw::table::engine
