#pragma once
// What the server holds: the schemas and tables this user may read (with the
// server's row estimate), and one table's columns and paging key.
#include "commands/database_remote/pg_client.h"
#include "core/outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw::remote {

struct ColumnInfo {
  std::string name;
  std::string type_name;  // as the server writes it, e.g. "numeric(12,2)"
  Oid type = 0;
};

struct TableInfo {
  std::string schema;
  std::string name;
  std::vector<ColumnInfo> columns;
  // The columns of the primary key, else of the narrowest unique btree index
  // on columns that cannot be empty: pages are read by key. Empty: by OFFSET.
  std::vector<std::size_t> key;
  std::optional<std::int64_t> estimated_rows;  // the server's estimate, unknown before the table was analysed
};

// [{schema, name, kind: "table"|"view"|…, estimated_rows}] of every relation the user may read.
Result<json> list_tables(PGconn* conn);

// Failure: "Table 'schema.name' was not found on the server, or this user may not read it", or the server's text.
Result<TableInfo> describe_table(PGconn* conn, const std::string& schema, const std::string& name);

// "schema"."name", quoted by libpq.
std::string qualified_name(PGconn* conn, const TableInfo& table);

}  // namespace gw::remote
