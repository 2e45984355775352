// The password of a stored connection is in the keyring only: after every
// remote command ran (some failing), no file the app wrote, no log line and
// no answer holds it.
#include "commands/database_remote/register.h"
#include "facilities/secrets/secret_store.h"
#include "memory_secrets.h"
#include "pg_test_server.h"
#include "support/captured_log.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gw {
namespace {

// Every regular file below `root` that holds `needle`.
std::vector<std::string> files_holding(const std::filesystem::path& root, const std::string& needle) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    if (test::read_file(entry.path()).find(needle) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

// With GW_KEYRING_TEST set (the test runs inside with_keyring.sh) the real
// Secret Service keeps the password; else an in-memory one.
std::shared_ptr<facilities::SecretStore> keyring() {
  if (std::getenv("GW_KEYRING_TEST") != nullptr) return std::make_shared<facilities::SecretServiceStore>();
  return std::make_shared<test::MemorySecrets>();
}

TEST(RemoteSecrets, PasswordIsInTheKeyringOnly) {
  GW_REQUIRE_PG();
  test::TempDir home("remote-secrets");
  test::ScopedEnv data("XDG_DATA_HOME", (home / "data").string());
  test::ScopedEnv config("XDG_CONFIG_HOME", (home / "config").string());
  test::ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
  test::CapturedLog log(home / "app.log");
  auto secrets = keyring();
  NullEventEmitter events;
  test::CommandHarness commands;
  remote::register_remote_database_commands(commands.registry, secrets, events);

  const json conn = test::pg_connection("db-secret");
  std::vector<std::string> answers;
  auto keep = [&](const Outcome& o) { answers.push_back(o.ok() ? o.value().dump() : o.error()); };
  keep(commands.call("remote_test_connection", {{"connection", conn}, {"password", test::kReaderPassword}}));
  keep(commands.call("remote_save_password", {{"databaseId", "db-secret"}, {"password", test::kReaderPassword}}));
  keep(commands.call("remote_list_tables", {{"connection", conn}}));
  keep(commands.call("remote_get_table_data",
                     {{"connection", conn}, {"schema", "public"}, {"table", "big"}, {"page", 20}, {"pageSize", 100}}));
  keep(commands.call("remote_execute_sql", {{"connection", conn},
                                            {"schema", "public"},
                                            {"table", "big"},
                                            {"sql", "SELECT * FROM data LIMIT 500"},
                                            {"maxRows", 10}}));
  keep(commands.call("remote_execute_sql",
                     {{"connection", conn}, {"schema", "public"}, {"table", "big"}, {"sql", "SELECT broken"}}));
  keep(commands.call("remote_export_table", {{"connection", conn},
                                             {"schema", "sales"},
                                             {"table", "orders"},
                                             {"outputPath", (home / "orders.csv").string()}}));
  // A wrong port and a wrong password fail with texts of their own.
  json wrong_port = conn;
  wrong_port["port"] = 1;
  keep(commands.call("remote_list_tables", {{"connection", wrong_port}}));
  keep(commands.call("remote_test_connection",
                     {{"connection", conn}, {"password", std::string(test::kReaderPassword) + "x"}}));

  ASSERT_EQ(answers.size(), 9u);
  EXPECT_NE(answers[2].find("\"big\""), std::string::npos) << answers[2];  // the saved password worked
  EXPECT_TRUE(std::filesystem::exists(home / "orders.csv"));
  for (const auto& a : answers) EXPECT_EQ(a.find(test::kReaderPassword), std::string::npos) << a;
  EXPECT_EQ(log.text().find(test::kReaderPassword), std::string::npos);
  EXPECT_EQ(files_holding(home.path(), test::kReaderPassword), std::vector<std::string>{});
  // Where the keyring is real, it is the one place that has it.
  auto stored = secrets->get("database-password-db-secret");
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored.value(), std::optional<std::string>(test::kReaderPassword));
  if (std::getenv("GW_KEYRING_TEST") != nullptr) {
    // The keyring's own file is encrypted; nothing under the session's home holds the text.
    EXPECT_EQ(files_holding(std::getenv("HOME"), test::kReaderPassword), std::vector<std::string>{});
  }

  commands.ok("remote_remove_connection", {{"databaseId", "db-secret"}});
  auto removed = secrets->get("database-password-db-secret");
  ASSERT_TRUE(removed);
  EXPECT_FALSE(removed.value().has_value());
}

}  // namespace
}  // namespace gw
