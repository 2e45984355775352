// Connecting: right and wrong credentials, the TLS modes, settings refused
// before anything reaches the network, and a server that goes down and
// comes back.
#include "commands/database_remote/register.h"
#include "memory_secrets.h"
#include "pg_test_server.h"
#include "support/invoke.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace gw {
namespace {

// Each test gets a store, an emitter and a harness of its own, so no password saved by one test is
// there for the next. The store is shared with the registered commands, which lets a test look at
// what they saved.
class RemoteConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the server this fails and returns from SetUp before the commands are registered, and
    // GoogleTest then skips the test body.
    GW_REQUIRE_PG();
    remote::register_remote_database_commands(commands.registry, secrets, events);
  }
  std::shared_ptr<test::MemorySecrets> secrets = std::make_shared<test::MemorySecrets>();
  NullEventEmitter events;
  test::CommandHarness commands;
};

TEST_F(RemoteConnect, RightPasswordConnectsAndWrongOneSaysWhy) {
  json ok = commands.ok("remote_test_connection",
                        {{"connection", test::pg_connection("")}, {"password", test::kReaderPassword}});
  EXPECT_EQ(ok["user"], "gw_reader");
  // Only the major version is compared, so a minor update of the server does not break the test.
  EXPECT_EQ(ok["serverVersion"].get<std::string>().substr(0, 3), "15.");

  const std::string wrong =
      commands.error("remote_test_connection", {{"connection", test::pg_connection("")}, {"password", "not-it-1234"}});
  EXPECT_EQ(wrong.rfind("Could not connect to the database: ", 0), 0u) << wrong;
  EXPECT_NE(wrong.find("password authentication failed"), std::string::npos) << wrong;
  // The message passes on the server's reason, but must not repeat the password that was sent.
  EXPECT_EQ(wrong.find("not-it-1234"), std::string::npos);

  // Neither the request nor the fresh store holds a password here, and the error has to say that
  // this is what is lacking.
  const std::string none = commands.error("remote_test_connection", {{"connection", test::pg_connection("")}});
  EXPECT_NE(none.find("password"), std::string::npos) << none;
}

TEST_F(RemoteConnect, SavedConnectionTakesItsPasswordFromTheKeyring) {
  commands.ok("remote_save_password", {{"databaseId", "db-saved"}, {"password", test::kReaderPassword}});
  // The entry's name is a fixed prefix followed by the connection's id: db-saved becomes
  // database-password-db-saved. Other tests plant passwords under names built the same way.
  EXPECT_EQ(secrets->items.at("database-password-db-saved"), test::kReaderPassword);
  // The request carries no password, so it can only succeed with the saved one.
  json tables = commands.ok("remote_list_tables", {{"connection", test::pg_connection("db-saved")}});
  bool found = false;
  for (const auto& t : tables)
    if (t["schema"] == "public" && t["name"] == "big") {
      found = true;
      // The server's estimate (the table was analysed after loading).
      EXPECT_GT(t["estimated_rows"].get<std::int64_t>(), 0);
    }
  EXPECT_TRUE(found) << tables.dump();
  // The server's own catalogue is not offered.
  for (const auto& t : tables) EXPECT_NE(t["schema"], "pg_catalog");

  // The same listing worked a moment ago. After the removal it has to fail, so neither the saved
  // password nor a session opened with it may still serve the request.
  commands.ok("remote_remove_connection", {{"databaseId", "db-saved"}});
  EXPECT_EQ(secrets->items.count("database-password-db-saved"), 0u);
  const std::string gone = commands.error("remote_list_tables", {{"connection", test::pg_connection("db-saved")}});
  EXPECT_NE(gone.find("Could not connect"), std::string::npos) << gone;
}

TEST_F(RemoteConnect, TlsModesAreHonoured) {
  const std::string ca = test::pg_dir() + "/tls/ca.crt";
  // libpq takes the file of trusted issuers from this variable when the connection does not name
  // one.
  test::ScopedEnv root("PGSSLROOTCERT", ca);
  struct Case {
    std::string tls;
    std::string host;
    bool connects;
    bool tls_in_use;
  };
  // With prefer the connection may go either way, and TLS is expected because this server offers
  // it. Both verify-full cases reach the same server; only the name used for it differs.
  for (const auto& c : std::vector<Case>{{"disable", "127.0.0.1", true, false},
                                         {"prefer", "127.0.0.1", true, true},
                                         {"require", "127.0.0.1", true, true},
                                         {"verify-full", "localhost", true, true},
                                         // The certificate names localhost only.
                                         {"verify-full", "127.0.0.1", false, false}}) {
    auto out = commands.call("remote_test_connection", {{"connection", test::pg_connection("", c.tls, c.host)},
                                                        {"password", test::kReaderPassword}});
    EXPECT_EQ(out.ok(), c.connects) << c.tls << " " << c.host << ": " << (out.ok() ? out.value().dump() : out.error());
    if (out.ok()) {
      EXPECT_EQ(out.value()["tls"], c.tls_in_use) << c.tls;
    } else {
      // The one case expected to fail has a known issuer, so the refusal must come from the host
      // name check and not from the certificate chain.
      EXPECT_NE(out.error().find("does not match host name"), std::string::npos) << out.error();
    }
  }
}

TEST_F(RemoteConnect, VerifyFullRefusesAServerItCannotVerify) {
  // Without our test CA the server's certificate has no known issuer.
  test::TempDir empty("remote-ca");
  // A readable bundle of real issuers is used because a missing file would fail earlier, with a
  // different message. The host is localhost, which the certificate does name, so the issuer is
  // all that can be refused.
  test::write_file(empty / "other.crt", test::read_file("/etc/ssl/certs/ca-certificates.crt"));
  test::ScopedEnv root("PGSSLROOTCERT", (empty / "other.crt").string());
  const std::string e = commands.error(
      "remote_test_connection",
      {{"connection", test::pg_connection("", "verify-full", "localhost")}, {"password", test::kReaderPassword}});
  EXPECT_NE(e.find("certificate verify failed"), std::string::npos) << e;
}

TEST_F(RemoteConnect, BadSettingsAreRefusedBeforeConnecting) {
  struct Case {
    json connection;
    std::string says;
  };
  const json base = test::pg_connection("");
  // Changes one setting in a copy, so each case differs from a working connection in that setting
  // alone.
  auto with = [&base](const char* key, const json& value) {
    json c = base;
    c[key] = value;
    return c;
  };
  std::vector<Case> cases;
  cases.push_back({with("tlsMode", "allow"), "tlsMode must be disable, prefer, require or verify-full"});
  cases.push_back({with("port", 70000), "port must be a whole number from 1 to 65535"});
  cases.push_back({with("host", ""), "the connection has no host"});
  // The explicit length keeps the NUL and what follows it: 4 + 1 + 4 = 9 characters. Built from
  // the literal alone, the string would end at "post".
  cases.push_back({with("database", std::string("post\0gres", 9)), "NUL"});
  // A database name that reads as a connection string stays a name.
  cases.push_back({with("database", "dbname=postgres sslmode=disable"), "does not exist"});
  for (const auto& c : cases) {
    const std::string e =
        commands.error("remote_test_connection", {{"connection", c.connection}, {"password", test::kReaderPassword}});
    EXPECT_NE(e.find(c.says), std::string::npos) << c.connection.dump() << " -> " << e;
  }
}

// A server of this test's own, stopped and started again.
TEST_F(RemoteConnect, ServerDownGivesAClearErrorAndTheNextRequestReconnects) {
  test::TempDir scratch("remote-down");
  // The server's own user must reach its folder inside ours.
  std::filesystem::permissions(scratch.path(), std::filesystem::perms(0755));
  const std::string dir = (scratch / "pg").string();
  const std::string script = std::string(GW_PG_SERVER_SCRIPT);
  ASSERT_EQ(test::run_program("bash '" + script + "' start '" + dir + "' 10").exit_code, 0);
  // Only the port differs from the shared server's connection; it is read from the new server's
  // own folder.
  json conn = test::pg_connection("db-down");
  conn["port"] = test::pg_port(dir);
  commands.ok("remote_save_password", {{"databaseId", "db-down"}, {"password", test::kReaderPassword}});
  // One request serves three times: while the server runs, while it is down and after it is back.
  const json page{{"connection", conn}, {"schema", "public"}, {"table", "big"}, {"page", 0}, {"pageSize", 5}};
  EXPECT_EQ(commands.ok("remote_get_table_data", page)["data"]["id"].size(), 5u);

  const auto data_dir = dir + "/data";
  // PostgreSQL refuses root; the script runs it as the package's user.
  const std::string as_server = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
  // The immediate mode drops open sessions without waiting for clients, and -w returns only once
  // the server has stopped, so the next request is sure to find it down.
  ASSERT_EQ(
      test::run_program(as_server + "/usr/lib/postgresql/15/bin/pg_ctl -D '" + data_dir + "' -m immediate -w stop")
          .exit_code,
      0);
  const std::string down = commands.error("remote_get_table_data", page);
  EXPECT_EQ(down.rfind("Could not connect to the database: ", 0), 0u) << down;
  // Shows that a new connection was tried; a session that merely broke would report something
  // else.
  EXPECT_NE(down.find("Connection refused"), std::string::npos) << down;

  // Starts the same data folder again, so the table and the saved password still fit the request.
  // With -w the server accepts connections before the test goes on.
  ASSERT_EQ(test::run_program(as_server + "/usr/lib/postgresql/15/bin/pg_ctl -D '" + data_dir + "' -l '" + dir +
                              "/server.log' -w start")
                .exit_code,
            0);
  // Nothing is called between the restart and this request, so reconnecting has to happen by
  // itself.
  EXPECT_EQ(commands.ok("remote_get_table_data", page)["data"]["id"].size(), 5u);
  // The server must be stopped while its folder still exists, since scratch goes away at the end
  // of the test.
  test::run_program("bash '" + script + "' stop '" + dir + "'");
}

}  // namespace
}  // namespace gw
