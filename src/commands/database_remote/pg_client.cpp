#include "commands/database_remote/pg_client.h"

#include "commands/database_remote/error_text.h"
#include "commands/table/engine_process/engine_client.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace gw::remote {

namespace {

// Every session reads dates and times as ISO text in UTC, and a table without
// a key in the order it is stored (a scan may otherwise join another scan
// midway, which would shuffle OFFSET pages). DISCARD ALL keeps these.
// Catalogue reads and pages get the time limit of a page (a quarter of the
// SQL setting, at least 5 s); a query sets its own limit in its transaction.
std::string session_options() {
  const auto sql_ms = table::sql_time_limit().count();
  const auto page_ms = std::min<long long>(sql_ms, std::max<long long>(5000, sql_ms / 4));
  return "-c DateStyle=ISO,YMD -c TimeZone=UTC -c IntervalStyle=iso_8601 -c synchronize_seqscans=off "
         "-c statement_timeout=" +
         std::to_string(page_ms);
}

// Without a root certificate of the user's own (PGSSLROOTCERT or
// ~/.postgresql/root.crt, which libpq reads itself), verify-full checks the
// server against the system's certificate authorities.
std::optional<std::string> system_root_certificates(const ConnectionSettings& s) {
  if (s.tls_mode != "verify-full") return std::nullopt;
  if (const char* env = std::getenv("PGSSLROOTCERT"); env != nullptr && *env != '\0') return std::nullopt;
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(pw->pw_dir) / ".postgresql/root.crt", ec)) return std::nullopt;
  }
  return std::string("/etc/ssl/certs/ca-certificates.crt");
}

}  // namespace

Result<PgConn> connect(const ConnectionSettings& s, const std::optional<std::string>& password) {
  const std::string port = std::to_string(s.port);
  const std::string options = session_options();
  const auto root = system_root_certificates(s);
  std::vector<const char*> keys{
      "host", "port", "dbname", "sslmode", "application_name", "connect_timeout", "client_encoding", "options"};
  std::vector<const char*> values{s.host.c_str(), port.c_str(), s.database.c_str(), s.tls_mode.c_str(), "Grid Wren",
                                  "10",           "UTF8",       options.c_str()};
  if (!s.user.empty()) {
    keys.push_back("user");
    values.push_back(s.user.c_str());
  }
  if (password && !password->empty()) {
    keys.push_back("password");
    values.push_back(password->c_str());
  }
  if (root) {
    keys.push_back("sslrootcert");
    values.push_back(root->c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname = 0: a database name that looks like a connection string stays a name.
  PgConn conn(PQconnectdbParams(keys.data(), values.data(), 0));
  if (!conn) return Result<PgConn>::failure(connect_failed_text("out of memory"));
  if (PQstatus(conn.get()) != CONNECTION_OK)
    return Result<PgConn>::failure(connect_failed_text(PQerrorMessage(conn.get())));
  return conn;
}

Result<PgResult> run(PGconn* conn, const std::string& sql, const std::vector<Param>& params,
                     const std::vector<Oid>& types) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  PgResult r(PQexecParams(conn, sql.c_str(), static_cast<int>(params.size()), types.empty() ? nullptr : types.data(),
                          values.data(), nullptr, nullptr, 0));
  const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR)
    return Result<PgResult>::failure(last_error(conn, r.get()).message);
  return r;
}

PgError last_error(PGconn* conn, const PGresult* result) {
  PgError e;
  const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  e.message = primary != nullptr ? primary : first_line(PQerrorMessage(conn));
  if (state != nullptr) e.sqlstate = state;
  e.connection_lost = PQstatus(conn) != CONNECTION_OK;
  return e;
}

std::string quote_identifier(PGconn* conn, std::string_view name) {
  char* quoted = PQescapeIdentifier(conn, name.data(), name.size());
  if (quoted == nullptr) return {};
  std::string out(quoted);
  PQfreemem(quoted);
  return out;
}

}  // namespace gw::remote
