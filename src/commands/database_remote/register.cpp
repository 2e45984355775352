/*
 * Registers the remote database commands; a call's arguments are decoded into a small struct and
 * passed to a handler working on one shared RemoteState. Listing, describing and paging go through
 * with_session, which may run its work twice, while queries and exports go through
 * with_statement_session, which repeats only the table lookup. Both take sessions from the pool
 * and ask password_source for a password only when a session has to be opened. Cancelling reaches
 * a statement started by another call through the shared RunningQueries. Saving or removing a
 * password first drops the record's idle sessions and page marks.
 */
#include "commands/database_remote/register.h"

#include "commands/database_remote/catalog.h"
#include "commands/database_remote/connection_settings.h"
#include "commands/database_remote/error_text.h"
#include "commands/database_remote/page_reader.h"
#include "commands/database_remote/query_in_place.h"
#include "commands/database_remote/running_queries.h"
#include "commands/database_remote/session_pool.h"
#include "commands/database_remote/table_export.h"
#include "commands/table/engine_process/engine_client.h"
#include "core/folders.h"
#include "core/logger.h"

#include <functional>

namespace gw::remote {

namespace {

const log::Logger kLog("gridwren::remote");

// What every remote command shares: the sessions, the page marks and the
// statements that can be stopped.
struct RemoteState {
  std::shared_ptr<facilities::SecretStore> secrets;
  EventEmitter* events = nullptr;
  SessionPool pool;
  MarkCache marks;
  RunningQueries running;
};

ConnectionSettings read_connection(const ArgReader& r) {
  auto decoded = decode_connection(r.required<json>("connection"));
  if (!decoded) r.fail("connection", decoded.error());
  return decoded.value();
}

struct ConnectionArgs {
  ConnectionSettings connection;
  // Only for a connection not saved yet (the form's "Test"): a saved one's
  // password is read from the keyring, never sent by the front end.
  std::optional<std::string> password;
  static ConnectionArgs decode(const ArgReader& r) { return {read_connection(r), r.optional<std::string>("password")}; }
};

// Holds no password: the handlers that use it pass nullopt, so a new session's password comes from
// the secret store by record id.
struct TableArgs {
  ConnectionSettings connection;
  std::string schema;
  std::string table;
  static TableArgs decode(const ArgReader& r) {
    return {read_connection(r), r.required<std::string>("schema"), r.required<std::string>("table")};
  }
};

struct PageArgs {
  TableArgs target;
  PageRequest request;
  static PageArgs decode(const ArgReader& r) {
    PageArgs a{TableArgs::decode(r), {}};
    a.request.page = r.required<std::uint64_t>("page");
    a.request.page_size = r.required<std::uint64_t>("pageSize");
    a.request.exact_count = r.optional_or<bool>("exactCount", false);
    return a;
  }
};

struct SqlArgs {
  TableArgs target;
  QueryRequest request;
  static SqlArgs decode(const ArgReader& r) {
    SqlArgs a{TableArgs::decode(r), {}};
    a.request.sql = r.required<std::string>("sql");
    a.request.max_rows = r.optional_or<std::uint64_t>("maxRows", 100);
    a.request.query_id = r.optional_or<std::string>("queryId", "");
    return a;
  }
};

struct ExportArgs {
  TableArgs target;
  ExportRequest request;
  static ExportArgs decode(const ArgReader& r) {
    ExportArgs a{TableArgs::decode(r), {}};
    a.request.output_path = r.required<std::string>("outputPath");
    a.request.export_id = r.optional_or<std::string>("exportId", "");
    // The match is exact: a missing format means "csv", which leaves the request's own default in
    // place, while "CSV" is refused.
    const std::string format = r.optional_or<std::string>("format", "csv");
    if (format == "parquet")
      a.request.format = ExportFormat::Parquet;
    else if (format != "csv")
      r.fail("format", "format must be \"csv\" or \"parquet\"");
    return a;
  }
};

struct CancelArgs {
  std::string query_id;
  static CancelArgs decode(const ArgReader& r) { return {r.required<std::string>("queryId")}; }
};

struct RecordArgs {
  std::string database_id;
  std::optional<std::string> password;
  static RecordArgs decode(const ArgReader& r) {
    RecordArgs a{r.required<std::string>("databaseId"), r.optional<std::string>("password")};
    // password_source takes an empty id for a connection not saved yet and does not ask the store,
    // so a password kept under one would not be read.
    if (a.database_id.empty()) r.fail("databaseId", "databaseId must not be empty");
    return a;
  }
};

// The returned function runs only if a session must be opened, so it holds copies of the id and
// password. A given password wins, even an empty one; without it an empty id yields no password,
// and any other id is looked up in the store.
PasswordSource password_source(const std::shared_ptr<RemoteState>& state, const ConnectionSettings& c,
                               const std::optional<std::string>& given) {
  return [state, id = c.id, given]() -> Result<std::optional<std::string>> {
    if (given) return given;
    if (id.empty()) return std::optional<std::string>();
    auto stored = state->secrets->get(password_secret_name(id));
    if (!stored)
      return Result<std::optional<std::string>>::failure("Could not read the database password: " + stored.error());
    return stored.value();
  };
}

// Runs `work` on a pooled session. A session the server dropped while it sat
// in the pool is found only when used: such a failure is tried once more on a
// new session, so a restarted server costs the user nothing.
Outcome with_session(const std::shared_ptr<RemoteState>& state, const ConnectionSettings& c,
                     const std::optional<std::string>& password, const std::function<Result<json>(PGconn*)>& work) {
  // The work starts again from its beginning on the second attempt, so it must bear being run
  // twice. A failure to get a session is not retried.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto lease = state->pool.acquire(c, password_source(state, c, password));
    if (!lease) return Outcome::failure(lease.error());
    auto answer = work(lease.value().get());
    if (answer) return Outcome::success(std::move(answer).value());
    // With the connection still up, the failure is not a lost session and a new one would not
    // help. If the work left a transaction open, the session is closed instead of going back to
    // the pool.
    if (PQstatus(lease.value().get()) == CONNECTION_OK) {
      if (PQtransactionStatus(lease.value().get()) != PQTRANS_IDLE) lease.value().discard();
      return Outcome::failure(answer.error());
    }
    lease.value().discard();
    if (attempt == 1) return Outcome::failure(connection_lost_text(answer.error()));
  }
  return Outcome::failure(connection_lost_text(""));
}

// The pool takes the text before the first newline of a pool key as the record id, and the save
// and remove commands forget marks by id plus newline. Keep pool_key in front, or that text no
// longer matches the start of the key.
std::string table_key(const ConnectionSettings& c, const TableInfo& t) {
  return pool_key(c) + '\n' + t.schema + '\n' + t.name;
}

// t.key holds positions in t.columns, so each must be below its size: with columns id, name,
// region and key {0, 2}, key_columns is ["id", "region"]. An empty key gives "offset" paging with
// an explaining text; otherwise paging is "keyset" and paging_details is null. An unknown row
// estimate is null, not 0.
json describe(const TableInfo& t) {
  json columns = json::array();
  json names = json::array();
  for (const auto& c : t.columns) {
    columns.push_back({{"name", c.name}, {"type", c.type_name}});
    names.push_back(c.name);
  }
  json keys = json::array();
  for (auto i : t.key) keys.push_back(t.columns[i].name);
  return {{"schema", t.schema},
          {"table", t.name},
          {"columns", columns},
          {"column_names", names},
          {"key_columns", keys},
          {"estimated_rows", t.estimated_rows ? json(*t.estimated_rows) : json(nullptr)},
          {"paging", t.key.empty() ? "offset" : "keyset"},
          {"paging_details", t.key.empty() ? json(kOffsetPagingText) : json(nullptr)}};
}

// A statement that changes the session's state (a query, an export) runs on a
// session of its own from the pool and gives it back only if it ended cleanly.
Outcome with_statement_session(const std::shared_ptr<RemoteState>& state, const TableArgs& a,
                               const std::function<Outcome(PGconn*, const TableInfo&, bool&)>& work) {
  // Only the table lookup is tried again. Once the work has been called its outcome is returned
  // whatever it is, so a long query or an export is not started twice.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto lease = state->pool.acquire(a.connection, password_source(state, a.connection, std::nullopt));
    if (!lease) return Outcome::failure(lease.error());
    PGconn* conn = lease.value().get();
    auto table = describe_table(conn, a.schema, a.table);
    if (!table) {
      if (PQstatus(conn) == CONNECTION_OK) return Outcome::failure(table.error());
      // Dropped while idle in the pool: once more on a new session.
      lease.value().discard();
      if (attempt == 1) return Outcome::failure(connection_lost_text(table.error()));
      continue;
    }
    // Starts false so that the work must say the session is fit for reuse; a return that leaves it
    // untouched gets the session closed.
    bool usable = false;
    Outcome out = work(conn, table.value(), usable);
    if (!usable) lease.value().discard();
    return out;
  }
  return Outcome::failure(connection_lost_text(""));
}

}  // namespace

void register_remote_database_commands(CommandRegistry& registry, std::shared_ptr<facilities::SecretStore> secrets,
                                       EventEmitter& events) {
  // Each handler below captures this pointer by value, so the state, with the pool's thread, lives
  // until the last handler is gone.
  auto state = std::make_shared<RemoteState>();
  state->secrets = std::move(secrets);
  state->events = &events;

  registry.add(sync_command<ConnectionArgs>(
      "remote_test_connection", Execution::Blocking, [state](const ConnectionArgs& a, const Caller&) {
        // A test always opens a new session: a pooled one would prove nothing
        // about the settings or the password just typed.
        auto pass = password_source(state, a.connection, a.password)();
        if (!pass) return Outcome::failure(pass.error());
        auto conn = connect(a.connection, pass.value());
        if (!conn) return Outcome::failure(conn.error());
        PGconn* c = conn.value().get();
        const char* version = PQparameterStatus(c, "server_version");
        return Outcome::success(
            {{"serverVersion", version != nullptr ? version : ""}, {"tls", PQsslInUse(c) != 0}, {"user", PQuser(c)}});
      }));

  registry.add(sync_command<ConnectionArgs>(
      "remote_list_tables", Execution::Blocking, [state](const ConnectionArgs& a, const Caller&) {
        return with_session(state, a.connection, a.password, [](PGconn* c) { return list_tables(c); });
      }));

  registry.add(
      sync_command<TableArgs>("remote_describe_table", Execution::Blocking, [state](const TableArgs& a, const Caller&) {
        return with_session(state, a.connection, std::nullopt, [&a](PGconn* c) -> Result<json> {
          auto t = describe_table(c, a.schema, a.table);
          if (!t) return Result<json>::failure(t.error());
          return describe(t.value());
        });
      }));

  registry.add(
      sync_command<PageArgs>("remote_get_table_data", Execution::Blocking, [state](const PageArgs& a, const Caller&) {
        const auto started = std::chrono::steady_clock::now();
        Outcome out = with_session(state, a.target.connection, std::nullopt, [&](PGconn* c) -> Result<json> {
          // The table is looked up again for every page, so read_page gets its present columns and
          // key, and a dropped table fails here.
          auto t = describe_table(c, a.target.schema, a.target.table);
          if (!t) return Result<json>::failure(t.error());
          return read_page(c, t.value(), a.request, state->marks, table_key(a.target.connection, t.value()));
        });
        kLog.info("[remote_get_table_data] " + a.target.schema + "." + a.target.table + " page " +
                  std::to_string(a.request.page) + (out.ok() ? " read in " : " failed after ") +
                  std::to_string(
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()) +
                  "ms");
        return out;
      }));

  registry.add(
      sync_command<SqlArgs>("remote_execute_sql", Execution::Blocking, [state](const SqlArgs& a, const Caller&) {
        const auto started = std::chrono::steady_clock::now();
        auto data = folders::data_dir();
        if (!data) return Outcome::failure("Failed to create query_results directory: " + data.error());
        QueryContext ctx{&state->running, table::sql_time_limit(), data.value() / "query_results"};
        Outcome out = with_statement_session(state, a.target, [&](PGconn* c, const TableInfo& t, bool& usable) {
          return query_in_place(c, t, a.request, ctx, usable);
        });
        // Set only on success, since a failure has no JSON object to add to. The time counts
        // getting the session and describing the table as well as the query.
        if (out.ok())
          out.value()["executionTime"] =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        return out;
      }));

  registry.add(
      sync_command<ExportArgs>("remote_export_table", Execution::Blocking, [state](const ExportArgs& a, const Caller&) {
        // Called by the exporter while it runs; the id lets the front end tell exports apart, and
        // an export sent without one reports an empty exportId.
        const auto progress = [state, id = a.request.export_id](std::uint64_t rows, std::uint64_t bytes) {
          state->events->emit("remote-export-progress", {{"exportId", id}, {"rows", rows}, {"bytes", bytes}});
        };
        return with_statement_session(state, a.target, [&](PGconn* c, const TableInfo& t, bool& usable) {
          return a.request.format == ExportFormat::Parquet
                     ? export_table_parquet(c, t, a.request, state->running, progress, usable)
                     : export_table_csv(c, t, a.request, state->running, progress, usable);
        });
      }));

  // Answers true when a statement was found under the id and asked to stop, false when there is
  // none. True does not mean it has ended: the command that started it still returns its own
  // answer.
  registry.add(sync_command<CancelArgs>(
      "remote_cancel_query", Execution::Worker,
      [state](const CancelArgs& a, const Caller&) { return Outcome::success(state->running.cancel(a.query_id)); }));

  // Saving a connection keeps its password in the keyring (none: removed);
  // an edited record's open sessions and page marks are dropped.
  registry.add(sync_command<RecordArgs>(
      "remote_save_password", Execution::Blocking, [state](const RecordArgs& a, const Caller&) {
        // Done before the store is touched, so the idle sessions and marks are gone even if
        // keeping the password then fails.
        state->pool.close_record(a.database_id);
        state->marks.forget(a.database_id + '\n');
        const std::string name = password_secret_name(a.database_id);
        // A missing password and an empty one both remove the stored entry, so saving with the
        // field blank clears the old password.
        Outcome stored =
            a.password && !a.password->empty() ? state->secrets->set(name, *a.password) : state->secrets->remove(name);
        if (!stored.ok()) return Outcome::failure("Could not keep the database password: " + stored.error());
        return Outcome::success(nullptr);
      }));

  registry.add(sync_command<RecordArgs>(
      "remote_remove_connection", Execution::Blocking, [state](const RecordArgs& a, const Caller&) {
        // A session still in use is not cut off: close_record raises the record's generation, and
        // give_back then closes the session instead of pooling it.
        state->pool.close_record(a.database_id);
        state->marks.forget(a.database_id + '\n');
        Outcome removed = state->secrets->remove(password_secret_name(a.database_id));
        if (!removed.ok()) return Outcome::failure("Could not remove the database password: " + removed.error());
        return Outcome::success(nullptr);
      }));
}

}  // namespace gw::remote
