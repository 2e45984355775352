#pragma once
// A thin owner of libpq's handles and the few calls the remote commands make:
// connecting with keyword parameters (no connection string is ever built from
// user text), statements with bound parameters over the extended protocol
// (which refuses several statements in one text) and identifier quoting.
#include "commands/database_remote/connection_settings.h"
#include "core/outcome.h"

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::remote {

struct PgConnClose {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgResultClear {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgConn = std::unique_ptr<PGconn, PgConnClose>;
using PgResult = std::unique_ptr<PGresult, PgResultClear>;

// Opens a session. `password` empty: none is sent (peer or trust login).
// Failure: the connection error in words, the server's or libpq's text kept.
Result<PgConn> connect(const ConnectionSettings& settings, const std::optional<std::string>& password);

// A failed statement: the server's message and SQLSTATE, or libpq's text
// with `connection_lost` when the session is gone.
struct PgError {
  std::string message;
  std::string sqlstate;
  bool connection_lost = false;
};

using Param = std::optional<std::string>;  // nullopt: SQL NULL

// Runs one statement with text parameters (their types: `types`, 0 or empty
// to let the server infer). Any result that is not an error is answered.
Result<PgResult> run(PGconn* conn, const std::string& sql, const std::vector<Param>& params = {},
                     const std::vector<Oid>& types = {});
// The error of the last failed run on `conn`, for callers that need more than its text.
PgError last_error(PGconn* conn, const PGresult* result);

// "name" quoted for SQL by libpq, safe for any name the server holds.
std::string quote_identifier(PGconn* conn, std::string_view name);

// The value at (row, column), nullopt for SQL NULL.
inline std::optional<std::string_view> value_at(const PGresult* r, int row, int column) {
  if (PQgetisnull(r, row, column)) return std::nullopt;
  return std::string_view(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
}

}  // namespace gw::remote
