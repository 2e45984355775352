#include "facilities/sql/connection.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>

namespace gw::sql {

namespace {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

constexpr const char* kRefusedAttach =
    "ATTACH, DETACH and VACUUM are not allowed: the app's database cannot be joined to or copied into other files";

// Why the authorizer refused the statement being prepared on this thread
// (the authorizer runs inside sqlite3_prepare, on the caller's thread).
thread_local std::string refusal;

// Pragmas that only ever read: they answer the schema or a setting and change
// nothing, whatever their argument (a table or index name).
bool reads_only(const std::string& name) {
  static const std::set<std::string> kAlways = {
      "table_info",       "table_xinfo",       "table_list",      "index_list",    "index_info",   "index_xinfo",
      "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check",   "data_version", "page_count",
      "freelist_count",   "compile_options",   "collation_list",  "function_list", "module_list",  "pragma_list"};
  return kAlways.count(name) > 0;
}

// Pragmas that read a setting when asked without a value (with one they change it).
bool reads_without_value(const std::string& name) {
  static const std::set<std::string> kQueries = {"foreign_keys", "user_version", "application_id", "schema_version",
                                                 "journal_mode", "encoding",     "page_size"};
  return kQueries.count(name) > 0;
}

std::string lower(const char* text) {
  std::string out = text != nullptr ? text : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The front end reaches the database through this facility only, and never
// needs another file: ATTACH would create a database anywhere the process may
// write, and VACUUM INTO (which attaches its target) would copy the whole store
// there. Both are refused before SQLite opens any file. A pragma that changes
// how the store works (writable_schema lets a statement corrupt the schema,
// temp_store_directory sends temporary files to any folder, journal_mode off
// gives up crash safety) is refused too; the ones that only read may run.
int guard(void* /*unused*/, int action, const char* first, const char* second, const char*, const char*) {
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
    refusal = kRefusedAttach;
    return SQLITE_DENY;
  }
  if (action == SQLITE_PRAGMA) {
    const std::string name = lower(first);
    if (reads_only(name) || (second == nullptr && reads_without_value(name))) return SQLITE_OK;
    refusal = "PRAGMA " + name + (second != nullptr ? " with a value" : "") +
              " is not allowed: only pragmas that read the schema or a setting may run";
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

// SQLite words every refusal "not authorized"; the authorizer above says why.
std::string error_text(sqlite3* db, const char* message) {
  if (sqlite3_extended_errcode(db) == SQLITE_AUTH || std::strcmp(message, "not authorized") == 0) {
    std::string why = refusal.empty() ? kRefusedAttach : refusal;
    refusal.clear();
    return why;
  }
  if (std::strstr(message, "too many attached databases") != nullptr) return kRefusedAttach;
  return message;
}

std::string last_error(sqlite3* db) { return error_text(db, sqlite3_errmsg(db)); }

// "$3", "?3", ":3" and "@3" name the third value; a bare "?" takes the next
// ordinal, which SQLite already reports as its parameter index.
std::optional<std::size_t> value_index(sqlite3_stmt* stmt, int parameter) {
  const char* name = sqlite3_bind_parameter_name(stmt, parameter);
  if (name == nullptr) return static_cast<std::size_t>(parameter - 1);
  if (std::strchr("$?:@", name[0]) == nullptr || name[1] == '\0') return std::nullopt;
  std::size_t n = 0;
  for (const char* p = name + 1; *p != '\0'; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(*p - '0');
    if (n > 100000) return std::nullopt;
  }
  if (n == 0) return std::nullopt;
  return n - 1;
}

int bind_value(sqlite3_stmt* stmt, int parameter, const json& v) {
  switch (v.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      return sqlite3_bind_null(stmt, parameter);
    case json::value_t::boolean:
      return sqlite3_bind_int64(stmt, parameter, v.get<bool>() ? 1 : 0);
    case json::value_t::number_integer:
      return sqlite3_bind_int64(stmt, parameter, v.get<std::int64_t>());
    case json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return sqlite3_bind_int64(stmt, parameter, static_cast<std::int64_t>(u));
      return sqlite3_bind_double(stmt, parameter, static_cast<double>(u));
    }
    case json::value_t::number_float:
      return sqlite3_bind_double(stmt, parameter, v.get<double>());
    case json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      return sqlite3_bind_text64(stmt, parameter, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case json::value_t::binary:
    case json::value_t::array:
    case json::value_t::object: {
      // Structured values are stored as their JSON text.
      std::string text = v.dump();
      return sqlite3_bind_text64(stmt, parameter, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
  return SQLITE_MISUSE;
}

// Prepares exactly one statement and binds the value list to it.
Result<Statement> prepare(sqlite3* db, const std::string& query, const json& values) {
  if (!values.is_array()) return Result<Statement>::failure("the values must be a JSON array");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, query.c_str(), static_cast<int>(query.size()), &raw, &tail) != SQLITE_OK)
    return Result<Statement>::failure(last_error(db));
  Statement stmt(raw);
  if (!stmt) return Result<Statement>::failure("the query holds no SQL statement");

  // Whitespace and comments may follow; a second statement may not, because its
  // parameters could not be told apart from the first one's.
  const char* end = query.c_str() + query.size();
  if (tail != nullptr && tail < end) {
    sqlite3_stmt* next = nullptr;
    if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr) != SQLITE_OK || next != nullptr) {
      sqlite3_finalize(next);
      return Result<Statement>::failure("only one SQL statement can run per call");
    }
  }

  const int count = sqlite3_bind_parameter_count(stmt.get());
  std::size_t highest = 0;
  for (int p = 1; p <= count; ++p) {
    auto index = value_index(stmt.get(), p);
    if (!index) {
      return Result<Statement>::failure(std::string("unsupported parameter name '") +
                                        sqlite3_bind_parameter_name(stmt.get(), p) + "'; use $1, $2, ...");
    }
    highest = std::max(highest, *index + 1);
    if (*index >= values.size()) {
      return Result<Statement>::failure("the query uses parameter $" + std::to_string(*index + 1) + " but only " +
                                        std::to_string(values.size()) + " values were given");
    }
    if (bind_value(stmt.get(), p, values[*index]) != SQLITE_OK) return Result<Statement>::failure(last_error(db));
  }
  if (values.size() != highest) {
    return Result<Statement>::failure("the query takes " + std::to_string(highest) + " values but " +
                                      std::to_string(values.size()) + " were given");
  }
  return stmt;
}

json column_value(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      const int n = sqlite3_column_bytes(stmt, column);
      json out = json::array();
      for (int i = 0; i < n; ++i) out.push_back(bytes[i]);
      return out;
    }
    default:
      return nullptr;
  }
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::filesystem::path& file) {
  using R = Result<std::unique_ptr<Connection>>;
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  std::unique_ptr<Connection> connection(new Connection(db));
  if (rc != SQLITE_OK) return R::failure("unable to open database file '" + file.string() + "': " + last_error(db));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  // Two locks on one door: the authorizer names the refusal, and with no
  // attachment slot left SQLite could not open a second file even if a
  // statement got past it.
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  // The cascades of the schema only work with foreign keys enforced, and
  // SQLite leaves enforcement off unless every connection asks for it. These
  // settings are the host's, made before the guard refuses pragmas that write.
  if (auto s = connection->exec_script("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;"); !s)
    return R::failure(s.error());
  sqlite3_set_authorizer(db, guard, nullptr);
  auto check = connection->select("PRAGMA foreign_keys", json::array());
  if (!check || check->empty() || (*check)[0].value("foreign_keys", 0) != 1)
    return R::failure("unable to switch on foreign-key enforcement");
  return connection;
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Result<json> Connection::select(const std::string& query, const json& values) {
  auto stmt = prepare(db_, query, values);
  if (!stmt) return Result<json>::failure(stmt.error());
  sqlite3_stmt* s = stmt.value().get();
  const int columns = sqlite3_column_count(s);
  json rows = json::array();
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return Result<json>::failure(last_error(db_));
    json row = json::object();
    for (int c = 0; c < columns; ++c) row[sqlite3_column_name(s, c)] = column_value(s, c);
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<ExecuteResult> Connection::execute(const std::string& query, const json& values) {
  auto stmt = prepare(db_, query, values);
  if (!stmt) return Result<ExecuteResult>::failure(stmt.error());
  // sqlite3_changes64 counts the rows of the statement itself (not the ones a
  // cascade removed), but keeps the figure of an earlier statement when this
  // one (DDL, a SELECT) changed nothing; the total-changes counter tells which.
  const sqlite3_int64 before = sqlite3_total_changes64(db_);
  for (;;) {
    const int rc = sqlite3_step(stmt.value().get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return Result<ExecuteResult>::failure(last_error(db_));
  }
  const bool changed = sqlite3_total_changes64(db_) != before;
  return ExecuteResult{changed ? sqlite3_changes64(db_) : 0, sqlite3_last_insert_rowid(db_)};
}

Status Connection::exec_script(const std::string& script) {
  char* message = nullptr;
  if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? error_text(db_, message) : last_error(db_);
    sqlite3_free(message);
    return Status::failure(text);
  }
  return ok_status();
}

}  // namespace gw::sql
