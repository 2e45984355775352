/*
 * Opens in-memory DuckDB databases, runs SQL over connections to them, and builds the SQL text
 * that names files, strings and identifiers. open_session pairs a fresh database with one
 * connection, while open_reader_session hands out connections to a database the process shares.
 * Both go through open_in_memory, which reads the process defaults, so set_process_defaults has to
 * run before the first open. Engine errors come back as failures carrying text copied out of
 * engine memory before that memory is freed.
 */
#include "commands/table/engine/duck.h"

#include "commands/table/common/job.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace gw::table::engine {

std::vector<std::string> QueryResult::column_names() {
  std::vector<std::string> names;
  const std::size_t n = column_count();
  names.reserve(n);
  for (std::size_t i = 0; i < n; ++i) names.push_back(column_name(i));
  return names;
}

// Fetching consumes the chunks, so rows counted here cannot be fetched again from the same result.
std::uint64_t QueryResult::count_rows_by_fetching() {
  std::uint64_t rows = 0;
  while (duckdb_data_chunk chunk = duckdb_fetch_chunk(result_)) {
    rows += duckdb_data_chunk_get_size(chunk);
    duckdb_destroy_data_chunk(&chunk);
  }
  return rows;
}

std::int64_t QueryResult::scalar_int(std::size_t col, std::size_t row) {
  return duckdb_value_int64(&result_, col, row);
}

// A SQL NULL comes back as a null pointer and turns into an empty string, so callers cannot tell
// it from empty text. The engine allocates the text, hence the copy and duckdb_free.
std::string QueryResult::scalar_text(std::size_t col, std::size_t row) {
  char* v = duckdb_value_varchar(&result_, col, row);
  if (v == nullptr) return {};
  std::string out(v);
  duckdb_free(v);
  return out;
}

namespace {
// A function-local static is built on first use, so it does not depend on the start-up order of
// other globals. No lock guards it: set it before other threads read it.
ProcessDefaults& defaults_storage() {
  static ProcessDefaults d;
  return d;
}
}  // namespace

void set_process_defaults(ProcessDefaults defaults) { defaults_storage() = std::move(defaults); }
const ProcessDefaults& process_defaults() { return defaults_storage(); }

Connection::Connection(duckdb_connection c) : con_(c) {
  if (job::Job* j = job::current()) j->attach(con_);
}

Connection::~Connection() {
  if (con_ == nullptr) return;
  // Detaching comes before the disconnect, so the job does not keep a handle that is already
  // closed. The lookup finds the job current now, so destroy a connection under the same job that
  // it was created in.
  if (job::Job* j = job::current()) j->detach(con_);
  duckdb_disconnect(&con_);
}

QueryOutcome Connection::query(const std::string& sql) {
  // An interrupt only stops a query that is running; a cancelled job starts no new one.
  if (job::cancelled()) return QueryOutcome::failure(std::string("INTERRUPT Error: ") + job::kCancelledText);
  duckdb_result r;
  if (duckdb_query(con_, sql.c_str(), &r) != DuckDBSuccess) {
    // The error text belongs to the failed result, so it is copied before the result is destroyed.
    // A failed query still leaves a result to destroy.
    const char* e = duckdb_result_error(&r);
    std::string message = e != nullptr ? e : "unknown engine error";
    duckdb_destroy_result(&r);
    return QueryOutcome::failure(std::move(message));
  }
  return QueryResult(r);
}

Result<bool> Connection::exec(const std::string& sql) {
  auto r = query(sql);
  if (!r) return Result<bool>::failure(r.error());
  return true;
}

Result<std::unique_ptr<Database>> Database::open_in_memory(const EngineSettings& settings) {
  using R = Result<std::unique_ptr<Database>>;
  duckdb_config config = nullptr;
  if (duckdb_create_config(&config) != DuckDBSuccess) return R::failure("could not create the engine configuration");
  duckdb_set_config(config, "autoinstall_known_extensions", "false");
  duckdb_set_config(config, "autoload_known_extensions", "false");
  const ProcessDefaults& defaults = process_defaults();
  // A positive setting wins over the process default. With settings.threads 0 and a default of 4
  // the engine gets "4"; with both 0 the option stays unset and the engine chooses.
  const int threads = settings.threads > 0 ? settings.threads : defaults.threads;
  if (threads > 0) duckdb_set_config(config, "threads", std::to_string(threads).c_str());
  const std::string& memory = settings.memory_limit.empty() ? defaults.memory_limit : settings.memory_limit;
  if (!memory.empty()) duckdb_set_config(config, "memory_limit", memory.c_str());
  if (!defaults.private_directory.empty()) {
    // Spill files, secrets and the home folder live in the engine process's own
    // folder, never in the working folder or the user's home.
    const std::string& dir = defaults.private_directory;
    duckdb_set_config(config, "temp_directory", (dir + "/spill").c_str());
    duckdb_set_config(config, "secret_directory", (dir + "/secrets").c_str());
    duckdb_set_config(config, "home_directory", dir.c_str());
  }
  duckdb_database db = nullptr;
  char* error = nullptr;
  // A null path asks for an in-memory database. The configuration is only needed during the open,
  // so it is destroyed on success and failure alike.
  const bool ok = duckdb_open_ext(nullptr, &db, config, &error) == DuckDBSuccess;
  duckdb_destroy_config(&config);
  if (!ok) {
    std::string message = error != nullptr ? error : "could not open the engine";
    if (error != nullptr) duckdb_free(error);
    return R::failure(std::move(message));
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<Database>(new Database(db));
}

Database::~Database() {
  if (db_ != nullptr) duckdb_close(&db_);
}

Result<std::unique_ptr<Connection>> Database::connect() {
  duckdb_connection con = nullptr;
  if (duckdb_connect(db_, &con) != DuckDBSuccess)
    return Result<std::unique_ptr<Connection>>::failure("could not connect to the engine");
  return std::make_unique<Connection>(con);
}

Result<Session> open_session(const EngineSettings& settings) {
  auto db = Database::open_in_memory(settings);
  if (!db) return Result<Session>::failure(db.error());
  auto con = db.value()->connect();
  if (!con) return Result<Session>::failure(con.error());
  // Session declares db before con, so on destruction the connection closes first and the database
  // after it.
  return Session{std::move(db).value(), std::move(con).value()};
}

Result<Session> open_reader_session() {
  static std::once_flag once;
  static std::unique_ptr<Database> shared;
  static std::string failure;
  // The first call opens the engine and fixes its settings for the whole process. A failed open is
  // remembered too: later calls return the same text without trying again.
  std::call_once(once, [] {
    auto db = Database::open_in_memory();
    if (db)
      shared = std::move(db).value();
    else
      failure = db.error();
  });
  if (!shared) return Result<Session>::failure(failure);
  auto con = shared->connect();
  if (!con) return Result<Session>::failure(con.error());
  // The null db marks a borrowed engine: dropping this session closes its connection and leaves
  // the shared database open.
  return Session{nullptr, std::move(con).value()};
}

std::string file_literal(const std::string& path) { return sql_literal(reader_file_path(path)); }

std::string reader_file_path(const std::string& path) {
  const bool plain = path.find_first_of("*?[]{}\\") == std::string::npos;
  if (plain) return path;
  return linked_file_path(path);
}

std::string linked_file_literal(const std::string& path) { return sql_literal(linked_file_path(path)); }

// Falls back to the path itself when there is no private folder or the link cannot be made, so
// callers get a usable name either way but not always a hidden one.
std::string linked_file_path(const std::string& path) {
  const std::string& dir = process_defaults().private_directory;
  if (dir.empty()) return path;
  static std::atomic<std::uint64_t> counter{0};
  std::error_code ec;
  const std::filesystem::path links = std::filesystem::path(dir) / "links";
  std::filesystem::create_directories(links, ec);
  // A relative link target would be resolved from the links folder, not from the working folder,
  // so it is made absolute first.
  const std::filesystem::path target = std::filesystem::absolute(path, ec);
  // The counter separates links within a process and the process id separates processes sharing
  // the folder. The first link of process 812 to sales[1].csv is named 1-812.csv.
  std::string name = std::to_string(++counter) + "-" + std::to_string(::getpid());
  const std::string ext = target.extension().string();
  // The extension is kept because DuckDB can tell compression from endings such as .gz, but one
  // with glob characters is dropped, as it would make the link's name a pattern again.
  if (ext.find_first_of("*?[]{}\\") == std::string::npos) name += ext;
  std::string link = (links / name).string();
  if (::symlink(target.c_str(), link.c_str()) != 0) return path;
  if (job::Job* j = job::current()) j->add_link(link);
  return link;
}

// Doubling the quote is enough, since DuckDB gives backslashes no special meaning in a plain
// literal.
std::string sql_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::string sql_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace gw::table::engine
