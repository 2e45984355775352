#pragma once
// The words of the remote commands' failures. Each keeps the server's or
// libpq's own message, on one line; none ever carries a password (libpq's
// messages name the host, port and user, never the password).
#include <string>
#include <string_view>

namespace gw::remote {

// The first line of a libpq message, trimmed (libpq ends its texts with a line break).
std::string first_line(std::string_view text);

// "Could not connect to the database: <libpq's message>".
std::string connect_failed_text(std::string_view libpq_message);

// "The connection to the database server was lost (<message>); the next request connects again".
std::string connection_lost_text(std::string_view message);

// A server error of a query the user wrote, worded by the table engine's
// rules; when that wording leaves out the server's message, the message follows it.
std::string sql_error_text(const std::string& server_message);

}  // namespace gw::remote
