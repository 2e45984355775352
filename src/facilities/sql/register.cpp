/*
 * Exposes a SqlFacility as four registry commands. Each handler receives arguments already decoded
 * into a small struct, calls the facility, and turns the Result into an Outcome; closing has no
 * error path, so its bool is the answer even when nothing was open. The handlers keep a bare
 * pointer to the facility, which must therefore outlive them.
 */
#include "facilities/sql/register.h"

namespace gw::sql {

namespace {

json values_argument(const ArgReader& r) {
  // An absent `values` becomes an empty array, for statements without parameters; a present value
  // of another type, such as {"id": 1}, is reported against the argument's name.
  json values = r.optional_or<json>("values", json::array());
  if (!values.is_array()) r.fail("values", "expected an array of values");
  return values;
}

struct LoadArgs {
  std::string db;
  static LoadArgs decode(const ArgReader& r) { return {r.required<std::string>("db")}; }
};

struct QueryArgs {
  std::string db;
  std::string query;
  json values;
  static QueryArgs decode(const ArgReader& r) {
    return {r.required<std::string>("db"), r.required<std::string>("query"), values_argument(r)};
  }
};

struct CloseArgs {
  std::optional<std::string> db;
  static CloseArgs decode(const ArgReader& r) { return {r.optional<std::string>("db")}; }
};

template <class Args, class Body>
Command operation(std::string name, Body body) {
  // Marked blocking because a handler may create folders, migrate or query before it returns.
  Command c = sync_command<Args>(std::move(name), Execution::Blocking, std::move(body));
  c.facility = true;
  return c;
}

}  // namespace

void register_sql_facility(CommandRegistry& registry, SqlFacility& facility) {
  SqlFacility* f = &facility;
  registry.add(operation<LoadArgs>("sql.load", [f](const LoadArgs& a, const Caller&) {
    auto handle = f->load(a.db);
    return handle ? Outcome::success(*handle) : Outcome::failure(handle.error());
  }));
  registry.add(operation<QueryArgs>("sql.select", [f](const QueryArgs& a, const Caller&) {
    auto rows = f->select(a.db, a.query, a.values);
    return rows ? Outcome::success(*rows) : Outcome::failure(rows.error());
  }));
  registry.add(operation<QueryArgs>("sql.execute", [f](const QueryArgs& a, const Caller&) {
    auto done = f->execute(a.db, a.query, a.values);
    if (!done) return Outcome::failure(done.error());
    return Outcome::success(json{{"rowsAffected", done->rows_affected}, {"lastInsertId", done->last_insert_id}});
  }));
  // Without `db`, closes every loaded database.
  registry.add(operation<CloseArgs>(
      "sql.close", [f](const CloseArgs& a, const Caller&) { return Outcome::success(f->close(a.db)); }));
}

}  // namespace gw::sql
