// Server sessions: reused between requests, closed when idle, and replaced
// without the user noticing when the server ended one while it sat in the pool.
#include "commands/database_remote/register.h"
#include "commands/database_remote/session_pool.h"
#include "memory_secrets.h"
#include "pg_test_server.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <thread>

namespace gw {
namespace {

using namespace std::chrono_literals;

// Returns the count as the text the server prints, so callers compare it with "0". A superuser
// asks because other roles see little of foreign sessions in pg_stat_activity. The application
// name is pasted into the SQL as it is, so it must hold no single quote.
std::string reader_sessions(const std::string& application = "Grid Wren") {
  auto su = test::pg_superuser();
  return test::pg_scalar(su.get(), "SELECT count(*) FROM pg_stat_activity WHERE usename = 'gw_reader' AND "
                                   "application_name = '" + application + "' AND backend_type = 'client backend'");
}

TEST(RemotePool, IdleSessionsAreReusedThenClosed) {
  GW_REQUIRE_PG();
  remote::ConnectionSettings s;
  s.id = "db-pool-idle";
  s.host = "127.0.0.1";
  s.port = test::pg_port();
  s.database = "postgres";
  s.user = "gw_reader";
  s.tls_mode = "disable";
  // The password source counts its own calls, which shows whether an acquire had to log in.
  int password_reads = 0;
  const remote::PasswordSource password = [&password_reads]() -> Result<std::optional<std::string>> {
    ++password_reads;
    return std::optional<std::string>(test::kReaderPassword);
  };
  // The limit has to outlast the short gap between the two acquires, yet run out well within the
  // wait at the end of the test.
  remote::SessionPool pool(400ms);
  // Kept only to compare addresses once its lease is over; it is not used to reach the server.
  const PGconn* first = nullptr;
  {
    // The inner scope ends this lease before the next acquire. While it was still held, the
    // session would be in use and could not be handed out again.
    auto lease = pool.acquire(s, password);
    ASSERT_TRUE(lease) << lease.error();
    first = lease.value().get();
  }
  {
    auto again = pool.acquire(s, password);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again.value().get(), first);  // the same session, no new login
  }
  EXPECT_EQ(password_reads, 1);
  EXPECT_EQ(pool.idle_sessions(), 1u);
  // Polls for at most 40 x 50 ms = 2 s, five times the idle limit, and leaves as soon as the pool
  // is empty.
  for (int i = 0; i < 40 && pool.idle_sessions() > 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pool.idle_sessions(), 0u);
}

TEST(RemotePool, SessionEndedByTheServerIsReplacedOnTheNextRequest) {
  GW_REQUIRE_PG();
  auto secrets = std::make_shared<test::MemorySecrets>();
  secrets->items["database-password-db-pool-kill"] = test::kReaderPassword;
  NullEventEmitter events;
  test::CommandHarness commands;
  remote::register_remote_database_commands(commands.registry, secrets, events);
  const json page{{"connection", test::pg_connection("db-pool-kill")},
                  {"schema", "public"},
                  {"table", "no_key"},
                  {"page", 0},
                  {"pageSize", 5}};
  // This first request leaves a session behind for the server to end; without it the later request
  // would simply open a new one.
  commands.ok("remote_get_table_data", page);
  // An administrator (or a restart) ends every session of the reader.
  auto su = test::pg_superuser();
  // Counting the function's result makes the server call it for each matching row. It only signals
  // the backends, so they may still be listed when this returns.
  test::pg_scalar(su.get(), "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = 'gw_reader'");
  // Waits up to 40 x 25 ms = 1 s for the ended sessions to leave the server's list, so that the
  // next request really meets a dead one.
  for (int i = 0; i < 40 && reader_sessions() != "0"; ++i) std::this_thread::sleep_for(25ms);
  EXPECT_EQ(commands.ok("remote_get_table_data", page)["data"]["n"].size(), 5u);
  EXPECT_EQ(commands.ok("remote_execute_sql", {{"connection", test::pg_connection("db-pool-kill")},
                                               {"schema", "public"},
                                               {"table", "no_key"},
                                               {"sql", "SELECT count(*) FROM data"}})["csvData"],
            "count\n250\n");
  // Editing the record drops its sessions.
  commands.ok("remote_save_password", {{"databaseId", "db-pool-kill"}, {"password", test::kReaderPassword}});
}

}  // namespace
}  // namespace gw
