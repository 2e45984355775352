#include "commands/database_remote/error_text.h"

#include "commands/table/errors/humanize.h"

namespace gw::remote {

std::string first_line(std::string_view text) {
  const auto end = text.find('\n');
  if (end != std::string_view::npos) text = text.substr(0, end);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

std::string connect_failed_text(std::string_view libpq_message) {
  // libpq starts most texts with "connection to server at ... failed: "; the
  // reason after it is what the user can act on, the address they know.
  std::string line = first_line(libpq_message);
  if (line.empty()) line = "the server did not answer";
  return "Could not connect to the database: " + line;
}

std::string connection_lost_text(std::string_view message) {
  std::string line = first_line(message);
  return "The connection to the database server was lost" + (line.empty() ? std::string() : " (" + line + ")") +
         "; the next request connects again";
}

std::string sql_error_text(const std::string& server_message) {
  std::string worded = table::errors::describe_sql_error(server_message);
  if (worded.find(server_message) == std::string::npos) worded += " The server said: " + server_message;
  return worded;
}

}  // namespace gw::remote
