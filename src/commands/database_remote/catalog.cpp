/*
 * Reads PostgreSQL's system catalogs to tell which relations the user may read and how one of them
 * is built. list_tables answers everything in one query. describe_table runs three: the first
 * finds the relation's oid, and the other two use that oid to fetch the columns and a paging key.
 * Key columns are kept as positions in the column list, which the page reader uses to build its
 * ORDER BY.
 */
#include "commands/database_remote/catalog.h"

#include <cstdlib>

namespace gw::remote {

namespace {

// The user's own relations: tables, views, materialised views, foreign and
// partitioned tables, outside the server's own schemas.
constexpr const char* kListSql = R"sql(
SELECT n.nspname, c.relname,
       CASE c.relkind WHEN 'r' THEN 'table' WHEN 'p' THEN 'table' WHEN 'v' THEN 'view'
                      WHEN 'm' THEN 'materialized view' WHEN 'f' THEN 'foreign table' END,
       c.reltuples::bigint
FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT c.relispartition
  AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_toast%'
  AND pg_catalog.has_schema_privilege(n.oid, 'USAGE') AND pg_catalog.has_table_privilege(c.oid, 'SELECT')
ORDER BY 1, 2)sql";

// The names are matched exactly, case included. Unlike the listing, this query does not leave out
// single partitions or the server's own schemas, so those can be described when asked for by name.
constexpr const char* kRelationSql = R"sql(
SELECT c.oid, c.reltuples::bigint, c.relkind
FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
  AND pg_catalog.has_table_privilege(c.oid, 'SELECT'))sql";

// Numbers of zero and below belong to system columns such as ctid. A dropped column keeps its row
// and its number here, so the remaining numbers can have gaps.
constexpr const char* kColumnsSql = R"sql(
SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), a.atttypid, a.attnum
FROM pg_catalog.pg_attribute a
WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped
ORDER BY a.attnum)sql";

// The primary key first, then the unique btree index with the fewest columns,
// counting only plain columns that cannot be empty (NULLs are not unique).
constexpr const char* kKeySql = R"sql(
SELECT array_to_string(array_agg(k.attnum ORDER BY k.ord), ',')
FROM pg_catalog.pg_index i
JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid
JOIN pg_catalog.pg_am am ON am.oid = ic.relam AND am.amname = 'btree'
CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)
LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum
WHERE i.indrelid = $1::oid AND i.indisunique AND i.indisvalid AND i.indpred IS NULL AND i.indexprs IS NULL
  AND k.ord <= i.indnkeyatts
GROUP BY i.indexrelid, i.indisprimary
HAVING bool_and(k.attnum > 0 AND coalesce(a.attnotnull, false))
ORDER BY i.indisprimary DESC, count(*), i.indexrelid
LIMIT 1)sql";

}  // namespace

Result<json> list_tables(PGconn* conn) {
  auto r = run(conn, kListSql);
  if (!r) return Result<json>::failure(r.error());
  json out = json::array();
  const PGresult* res = r.value().get();
  for (int i = 0; i < PQntuples(res); ++i) {
    // The server stores -1 for a table never vacuumed or analysed; a negative value therefore
    // becomes null below instead of a row count.
    const std::int64_t estimate = std::strtoll(PQgetvalue(res, i, 3), nullptr, 10);
    out.push_back({{"schema", PQgetvalue(res, i, 0)},
                   {"name", PQgetvalue(res, i, 1)},
                   {"kind", PQgetvalue(res, i, 2)},
                   {"estimated_rows", estimate < 0 ? json(nullptr) : json(estimate)}});
  }
  return out;
}

Result<TableInfo> describe_table(PGconn* conn, const std::string& schema, const std::string& name) {
  using R = Result<TableInfo>;
  auto rel = run(conn, kRelationSql, {schema, name});
  if (!rel) return R::failure(rel.error());
  if (PQntuples(rel.value().get()) == 0)
    return R::failure("Table '" + schema + "." + name + "' was not found on the server, or this user may not read it");
  TableInfo t;
  t.schema = schema;
  t.name = name;
  // Using the oid from here on keeps the next two queries on this same relation, even if it is
  // renamed in between.
  const std::string oid = PQgetvalue(rel.value().get(), 0, 0);
  const std::int64_t estimate = std::strtoll(PQgetvalue(rel.value().get(), 0, 1), nullptr, 10);
  if (estimate >= 0) t.estimated_rows = estimate;

  auto cols = run(conn, kColumnsSql, {oid});
  if (!cols) return R::failure(cols.error());
  // The server's column numbers, parallel to t.columns. They are needed to translate the key,
  // because a number is not a position: once the second of three columns is dropped, the numbers
  // are 1 and 3 while the positions are 0 and 1.
  std::vector<std::string> attnums;
  for (int i = 0; i < PQntuples(cols.value().get()); ++i) {
    const PGresult* c = cols.value().get();
    t.columns.push_back(
        {PQgetvalue(c, i, 0), PQgetvalue(c, i, 1), static_cast<Oid>(std::strtoul(PQgetvalue(c, i, 2), nullptr, 10))});
    attnums.emplace_back(PQgetvalue(c, i, 3));
  }

  auto key = run(conn, kKeySql, {oid});
  if (!key) return R::failure(key.error());
  // No row means no usable index, as for a plain view; t.key then stays empty and the pages are
  // read by OFFSET.
  if (PQntuples(key.value().get()) == 1) {
    std::string list = PQgetvalue(key.value().get(), 0, 0);
    std::size_t start = 0;
    // Walks the comma-separated numbers in index order, which may differ from table order. With
    // "3,1" and attnums {1, 3}, the first pass finds "3" at position 1 and the second finds "1" at
    // position 0, so t.key becomes {1, 0}. After the last number `start` is one past the size,
    // which ends the loop.
    while (start <= list.size()) {
      const auto end = std::min(list.find(',', start), list.size());
      const std::string attnum = list.substr(start, end - start);
      for (std::size_t i = 0; i < attnums.size(); ++i)
        if (attnums[i] == attnum) t.key.push_back(i);
      start = end + 1;
    }
  }
  return t;
}

// Identifiers cannot be sent as $n parameters, so they are quoted into the SQL text itself.
std::string qualified_name(PGconn* conn, const TableInfo& table) {
  return quote_identifier(conn, table.schema) + "." + quote_identifier(conn, table.name);
}

}  // namespace gw::remote
