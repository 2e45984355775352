// SQL over a remote table runs on the server: answers as execute_sql gives
// them, nothing a model might write can change the database or the role it
// runs as, and a query stopped at the time limit or by the user is stopped
// on the server too.
#include "commands/database_remote/query_in_place.h"
#include "commands/database_remote/register.h"
#include "memory_secrets.h"
#include "pg_test_server.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace gw {
namespace {

using namespace std::chrono_literals;

class RemoteSql : public ::testing::Test {
 protected:
  void SetUp() override {
    GW_REQUIRE_PG();
    secrets->items["database-password-db-sql"] = test::kReaderPassword;
    remote::register_remote_database_commands(commands.registry, secrets, events);
  }
  json args(const std::string& sql, const std::string& table = "big", const std::string& schema = "public") {
    return {{"connection", test::pg_connection("db-sql")}, {"schema", schema}, {"table", table}, {"sql", sql}};
  }
  std::shared_ptr<test::MemorySecrets> secrets = std::make_shared<test::MemorySecrets>();
  NullEventEmitter events;
  test::TempDir data{"remote-sql"};
  test::ScopedEnv data_home{"XDG_DATA_HOME", data.path().string()};
  test::CommandHarness commands;
};

TEST(RemoteSqlText, DataIsBoundInFrontOfTheUsersText) {
  struct Case {
    std::string sql;
    std::string bound;
  };
  const std::string t = "\"public\".\"big\"";
  for (const auto& c : std::vector<Case>{
           {"SELECT 1", "WITH data AS (SELECT * FROM " + t + ") SELECT 1"},
           {"  with x AS (SELECT 1) SELECT * FROM x",
            "WITH data AS (SELECT * FROM " + t + "), x AS (SELECT 1) SELECT * FROM x"},
           {"-- note\nWITH RECURSIVE r(n) AS (SELECT 1) SELECT * FROM r",
            "WITH RECURSIVE data AS (SELECT * FROM " + t + "), r(n) AS (SELECT 1) SELECT * FROM r"},
           {"/* c */ withheld", "WITH data AS (SELECT * FROM " + t + ") withheld"},
       })
    EXPECT_EQ(remote::bind_data(c.sql, t), c.bound) << c.sql;
}

TEST_F(RemoteSql, GroupByRunsOnTheServer) {
  json out =
      commands.ok("remote_execute_sql", args("SELECT grp, count(*) AS n FROM data GROUP BY grp ORDER BY grp LIMIT 3"));
  EXPECT_EQ(out["csvData"], "grp,n\n0,58823\n1,58824\n2,58824\n");
  EXPECT_TRUE(out["outputPath"].is_null());
  EXPECT_GE(out["executionTime"].get<double>(), 0.0);
  // The user's own WITH list is joined to ours.
  json cte =
      commands.ok("remote_execute_sql", args("WITH t AS (SELECT id FROM data WHERE id <= 3) SELECT sum(id) FROM t"));
  EXPECT_EQ(cte["csvData"], "sum\n6\n");
}

TEST_F(RemoteSql, LongAnswerGoesToAResultFile) {
  json a = args("SELECT id, name FROM data WHERE id <= 250 ORDER BY id");
  a["maxRows"] = 100;
  json out = commands.ok("remote_execute_sql", a);
  const std::string inline_text = out["csvData"];
  EXPECT_EQ(std::count(inline_text.begin(), inline_text.end(), '\n'), 101);
  const std::string path = out["outputPath"];
  EXPECT_EQ(path.rfind((data.path() / "app.gridwren.desktop/query_results/query_result_").string(), 0), 0u) << path;
  const std::string full = test::read_file(path);
  EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 251);
  EXPECT_EQ(full.rfind(inline_text, 0), 0u);
  EXPECT_NE(full.find("\n250,name 250\n"), std::string::npos);
}

TEST_F(RemoteSql, NothingAModelWritesCanChangeTheServer) {
  struct Case {
    std::string sql;
    std::string says;  // part of the error
  };
  const std::vector<Case> cases{
      {"INSERT INTO written VALUES (1)", "read-only transaction"},
      {"UPDATE written SET n = 2", "read-only transaction"},
      {"DELETE FROM written", "read-only transaction"},
      {"CREATE TABLE evil (n int)", "syntax"},
      {"SELECT 1; CREATE TABLE evil (n int)", "multiple commands"},
      {"SELECT 1 FROM data LIMIT 1; INSERT INTO written VALUES (1)", "multiple commands"},
      {"COPY (SELECT 1) TO '/tmp/gw-evil.csv'", "syntax"},
      {"SET ROLE gw_writer", "syntax"},
      {"SELECT set_config('role', 'gw_writer', false), 1 FROM data LIMIT 1", "may not call set_config"},
      {"SELECT pg_catalog.SET_CONFIG('transaction_read_only', 'off', false)", "may not call set_config"},
      {"SELECT query_to_xml('select set_' || 'config(''role'', ''gw_writer'', true)', true, false, '')", ""},
      {"SELECT nextval('pg_catalog.pg_class_oid_seq')", ""},
      {"SELECT * FROM data LIMIT 1) AS x; INSERT INTO written VALUES (1); SELECT (1", ""},
      {"SELECT pg_catalog.lo_import('/etc/passwd')", ""},
  };
  for (const auto& c : cases) {
    Outcome out = commands.call("remote_execute_sql", args(c.sql));
    if (!c.says.empty()) {
      ASSERT_FALSE(out.ok()) << c.sql;
      EXPECT_NE(out.error().find(c.says), std::string::npos) << c.sql << " -> " << out.error();
    }
    // Whatever it answered, the next statement runs as the stored user, read-only.
    json who = commands.ok("remote_execute_sql", args("SELECT current_user, current_setting('transaction_read_only')"));
    EXPECT_EQ(who["csvData"], "current_user,current_setting\ngw_reader,on\n") << "after " << c.sql;
  }
  auto su = test::pg_superuser();
  EXPECT_EQ(test::pg_scalar(su.get(), "SELECT count(*) FROM public.written"), "0");
  EXPECT_EQ(test::pg_scalar(su.get(), "SELECT count(*) FROM pg_class WHERE relname = 'evil'"), "0");
  EXPECT_FALSE(std::filesystem::exists("/tmp/gw-evil.csv"));
}

TEST_F(RemoteSql, ServerErrorsAreWordedWithTheServersMessage) {
  const std::string missing = commands.error("remote_execute_sql", args("SELECT nope FROM data"));
  EXPECT_EQ(missing, "SQL error: column \"nope\" does not exist");
  const std::string syntax = commands.error("remote_execute_sql", args("SELEC 1"));
  EXPECT_EQ(syntax.rfind("SQL syntax error.", 0), 0u) << syntax;
  EXPECT_NE(syntax.find("The server said: syntax error at or near \"SELEC\""), std::string::npos) << syntax;
}

// Still running on the server: the backends of the test user that run pg_sleep.
std::string sleeping_backends() {
  auto su = test::pg_superuser();
  return test::pg_scalar(su.get(),
                         "SELECT count(*) FROM pg_stat_activity WHERE usename = 'gw_reader' AND state = 'active' "
                         "AND query LIKE '%pg_sleep%'");
}

// The server sends the cancelled query's error before its backend reports itself idle: the count
// of sleeping backends reaches 0 a moment after the client has its answer, or never when the query
// was not cancelled on the server (it sleeps on for 30 s).
std::string sleeping_backends_after_a_moment() {
  std::string count = sleeping_backends();
  for (int i = 0; i < 50 && count != "0"; ++i) {
    std::this_thread::sleep_for(100ms);
    count = sleeping_backends();
  }
  return count;
}

TEST_F(RemoteSql, TimeLimitStopsTheQueryOnTheServer) {
  test::ScopedEnv limit("GRIDWREN_SQL_TIME_LIMIT_SECONDS", "2");
  const auto started = std::chrono::steady_clock::now();
  const std::string e = commands.error("remote_execute_sql", args("SELECT pg_sleep(30) FROM data LIMIT 1"));
  EXPECT_EQ(e,
            "SQL error: the query was stopped after the time limit of 2 seconds (setting "
            "GRIDWREN_SQL_TIME_LIMIT_SECONDS); nothing was changed");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(sleeping_backends_after_a_moment(), "0");
}

TEST_F(RemoteSql, CancelStopsTheQueryOnTheServer) {
  json a = args("SELECT pg_sleep(30) FROM data LIMIT 1");
  a["queryId"] = "q-cancel-1";
  auto running = std::async(std::launch::async, [&] {
    return test::dispatch_and_wait(commands.dispatcher(), "remote_execute_sql", a, test::kAppCaller, 40s);
  });
  // Wait until the server runs it, then stop it.
  for (int i = 0; i < 100 && sleeping_backends() == "0"; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(sleeping_backends(), "1");
  EXPECT_EQ(commands.ok("remote_cancel_query", {{"queryId", "q-cancel-1"}}), true);
  Outcome out = running.get();
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), "Task execution error: the job was cancelled; nothing was changed");
  EXPECT_EQ(sleeping_backends_after_a_moment(), "0");
  // Nothing runs under the id any more.
  EXPECT_EQ(commands.ok("remote_cancel_query", {{"queryId", "q-cancel-1"}}), false);
}

}  // namespace
}  // namespace gw
