/*
 * Accepts a user's condition only if it is a single expression. The condition is placed in a fixed
 * SELECT, the engine serializes its parse of that text as a JSON tree, and the tree is compared
 * with the one permitted shape. The SELECT itself is never run here.
 */
#include "commands/table/views/condition_check.h"

#include "commands/table/errors/humanize.h"

namespace gw::table::views {

namespace {

// A missing key, null and an empty array all mean that the clause was not written.
bool empty_list(const json& node, const char* key) {
  auto it = node.find(key);
  return it == node.end() || it->is_null() || (it->is_array() && it->empty());
}

bool is_null(const json& node, const char* key) {
  auto it = node.find(key);
  return it == node.end() || it->is_null();
}

// The parsed statement is `SELECT * FROM data WHERE <one expression>` and nothing more.
bool only_a_condition(const json& parsed) {
  const json& statements = parsed.value("statements", json::array());
  if (!statements.is_array() || statements.size() != 1) return false;
  const json& node = statements[0].value("node", json::object());
  // A UNION or other set operation has a different node type and stops here.
  if (node.value("type", "") != "SELECT_NODE") return false;
  // For example, `a > 1) ORDER BY (b` closes the parenthesis early and still parses, but leaves an
  // entry in modifiers.
  if (!empty_list(node, "modifiers") || !empty_list(node, "group_expressions") || !empty_list(node, "group_sets"))
    return false;
  if (!is_null(node, "having") || !is_null(node, "qualify") || !is_null(node, "sample")) return false;
  if (is_null(node, "where_clause")) return false;
  const json cte = node.value("cte_map", json::object());
  if (!empty_list(cte, "map")) return false;
  const json& select = node.value("select_list", json::array());
  if (!select.is_array() || select.size() != 1 || select[0].value("class", "") != "STAR") return false;
  const json& from = node.value("from_table", json::object());
  // The source must be plain `data`, with no alias, schema or catalog.
  return from.value("type", "") == "BASE_TABLE" && from.value("table_name", "") == "data" &&
         from.value("alias", "") == "" && from.value("schema_name", "") == "" && from.value("catalog_name", "") == "";
}

}  // namespace

Result<bool> check_condition(engine::Connection& con, const std::string& condition) {
  // The line breaks matter: a condition ending in a `--` comment would otherwise swallow the
  // closing parenthesis.
  const std::string statement = "SELECT * FROM data WHERE (\n" + condition + "\n)";
  auto answer = con.query("SELECT json_serialize_sql(" + engine::sql_literal(statement) + ")");
  // The serializer refuses any statement but a SELECT (text after the
  // condition that makes another statement).
  if (!answer) return Result<bool>::failure(kNotOneExpression);
  // With false as the last argument, bad JSON gives a discarded value instead of an exception.
  json parsed = json::parse(answer.value().scalar_text(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Result<bool>::failure(kNotOneExpression);
  if (parsed.value("error", false)) {
    if (parsed.value("error_type", "") != "parser") return Result<bool>::failure(kNotOneExpression);
    // The parser's own text, worded as execute_sql words a query that does not parse.
    return Result<bool>::failure(
        errors::describe_sql_error("Parser Error: " + parsed.value("error_message", std::string("syntax error"))));
  }
  if (!only_a_condition(parsed)) return Result<bool>::failure(kNotOneExpression);
  return true;
}

}  // namespace gw::table::views
