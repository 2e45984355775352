#pragma once
// Where one PostgreSQL database is and how to reach it: everything of a
// stored connection but its password, which lives in the keyring only.
#include "core/outcome.h"

#include <string>

namespace gw::remote {

struct ConnectionSettings {
  // The connection record's id: connections are pooled and the password is
  // kept in the keyring under it. Empty for a connection not saved yet.
  std::string id;
  std::string host;
  int port = 5432;
  std::string database;
  std::string user;      // empty: libpq's default (the login name)
  std::string tls_mode;  // disable, prefer, require or verify-full
};

// Reads {id?, host, port, database, user?, tlsMode} from a command's
// "connection" argument. Failure: which field is wrong, in words.
Result<ConnectionSettings> decode_connection(const json& value);

// The keyring item that holds the password of the connection record `id`.
std::string password_secret_name(const std::string& id);

// Connections with the same answer here may share pooled server sessions.
std::string pool_key(const ConnectionSettings& settings);

}  // namespace gw::remote
