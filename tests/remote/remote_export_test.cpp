// Export streams a remote table through COPY into a local CSV file that
// appears only when complete, with progress; a stopped export leaves nothing.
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

class ProgressLog final : public EventEmitter {
 public:
  void emit(std::string_view event, const json& payload) override {
    std::lock_guard lock(mutex);
    if (event == "remote-export-progress") seen.push_back(payload);
  }
  std::mutex mutex;
  std::vector<json> seen;
};

class RemoteExport : public ::testing::Test {
 protected:
  void SetUp() override {
    GW_REQUIRE_PG();
    secrets->items["database-password-db-export"] = test::kReaderPassword;
    remote::register_remote_database_commands(commands.registry, secrets, progress);
  }
  json args(const std::string& table, const std::string& out, const std::string& id = "") {
    return {{"connection", test::pg_connection("db-export")},
            {"schema", table == "orders" ? "sales" : "public"},
            {"table", table},
            {"outputPath", out},
            {"exportId", id}};
  }
  std::shared_ptr<test::MemorySecrets> secrets = std::make_shared<test::MemorySecrets>();
  ProgressLog progress;
  test::TempDir dir{"remote-export"};
  test::CommandHarness commands;
};

TEST_F(RemoteExport, WritesTheTableAsCsvWithProgress) {
  const auto out = (dir / "orders.csv").string();
  json answer = commands.ok("remote_export_table", args("orders", out, "e-1"));
  EXPECT_EQ(answer["outputPath"], out);
  EXPECT_EQ(answer["rows"], 3000);
  const std::string text = test::read_file(out);
  EXPECT_EQ(text.rfind("region,seq,total,note\n", 0), 0u);
  EXPECT_NE(text.find("\nsouth,1,1.25,n1\n"), std::string::npos);
  EXPECT_NE(text.find("\nnorth,3000,3750.00,\n"), std::string::npos);  // a missing note is an empty field
  ASSERT_FALSE(progress.seen.empty());
  EXPECT_EQ(progress.seen.back()["exportId"], "e-1");
  EXPECT_EQ(progress.seen.back()["rows"], 3000);
  // Only the output is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(RemoteExport, NeverReplacesAnExistingFile) {
  const auto out = (dir / "taken.csv").string();
  test::write_file(out, "mine");
  const std::string e = commands.error("remote_export_table", args("orders", out));
  EXPECT_NE(e.find("already exists and is not replaced"), std::string::npos) << e;
  EXPECT_EQ(test::read_file(out), "mine");
}

TEST_F(RemoteExport, CancelledExportLeavesNothing) {
  const auto out = (dir / "big.csv").string();
  commands.set_timeout(60s);
  auto running = std::async(std::launch::async, [&] {
    return test::dispatch_and_wait(commands.dispatcher(), "remote_export_table", args("big", out, "e-stop"),
                                   test::kAppCaller, 60s);
  });
  // Stop it once rows flow.
  for (int i = 0; i < 400; ++i) {
    {
      std::lock_guard lock(progress.mutex);
      if (!progress.seen.empty()) break;
    }
    std::this_thread::sleep_for(25ms);
  }
  bool stopped = false;
  for (int i = 0; i < 200 && !stopped; ++i) {
    stopped = commands.ok("remote_cancel_query", {{"queryId", "e-stop"}}).get<bool>();
    if (!stopped) std::this_thread::sleep_for(10ms);
  }
  Outcome o = running.get();
  if (stopped) {
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error(), "Task execution error: the job was cancelled; nothing was changed");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
  }
  EXPECT_TRUE(stopped) << "the export ended before it could be stopped";
}

}  // namespace
}  // namespace gw
