#pragma once
// The private PostgreSQL server of these tests (pg_server.sh, started by the
// CTest fixture remote_pg; its folder in GW_TEST_PG_DIR): how to reach it as
// the read-only test user, and a superuser session for checking what the
// server saw.
#include "commands/database_remote/pg_client.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gw::test {

inline std::string pg_dir() {
  const char* dir = std::getenv("GW_TEST_PG_DIR");
  return dir != nullptr ? dir : "";
}

inline int pg_port(const std::string& dir = pg_dir()) { return std::stoi(read_file(dir + "/port")); }

inline constexpr const char* kReaderPassword = "reader-secret-7Qx";

// {host, port, database, user, tlsMode} of the test user, as the front end sends it.
inline json pg_connection(const std::string& id = "db-test", const std::string& tls = "disable",
                          const std::string& host = "127.0.0.1") {
  return {{"id", id},      {"host", host}, {"port", pg_port()}, {"database", "postgres"}, {"user", "gw_reader"},
          {"tlsMode", tls}};
}

// The superuser over the server's socket (trust login), for checks only.
inline remote::PgConn pg_superuser(const std::string& dir = pg_dir()) {
  remote::ConnectionSettings s;
  s.host = dir;
  s.port = pg_port(dir);
  s.database = "postgres";
  s.user = "postgres";
  s.tls_mode = "disable";
  auto conn = remote::connect(s, std::nullopt);
  if (!conn) throw std::runtime_error("test: no superuser session: " + conn.error());
  return std::move(conn).value();
}

// The first value of the first row of `sql`, run as the superuser.
inline std::string pg_scalar(PGconn* conn, const std::string& sql) {
  auto r = remote::run(conn, sql);
  if (!r) throw std::runtime_error("test: " + sql + ": " + r.error());
  if (PQntuples(r.value().get()) == 0) return "";
  return PQgetvalue(r.value().get(), 0, 0);
}

#define GW_REQUIRE_PG()                                                                          \
  do {                                                                                           \
    if (::gw::test::pg_dir().empty())                                                            \
      FAIL() << "GW_TEST_PG_DIR is not set: run through CTest, whose fixture starts the server"; \
  } while (0)

}  // namespace gw::test
