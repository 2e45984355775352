// Lines an outside party can make the host write: one a second, with a count,
// so that a flood cannot rotate the app's history out of the log file.
#include "core/log_throttle.h"
#include "core/dispatcher.h"
#include "support/files.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace gw::log {
namespace {

using namespace std::chrono_literals;
using Clock = Throttle::Clock;

class ThrottleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.path() / "app.log";
    Settings s;
    s.file = file_;
    s.console = nullptr;
    install(s);
  }
  void TearDown() override { uninstall(); }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(test::read_file(file_));
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find("] ") + 2));
    return out;
  }

  test::TempDir dir_{"log-throttle"};
  std::filesystem::path file_;
};

TEST_F(ThrottleTest, OneLineAnIntervalAndTheCountOfTheRestInTheNext) {
  Clock::time_point now{};
  Throttle throttle(Logger("t"), Level::Warn, 1000ms, [&now] { return now; });
  // (time of the message in ms, message)
  const std::vector<std::pair<int, std::string>> writes = {
      {0, "a"}, {10, "b"}, {999, "c"}, {1000, "d"}, {1500, "e"}, {5000, "f"}, {5001, "g"},
  };
  for (const auto& [at, message] : writes) {
    now = Clock::time_point{} + std::chrono::milliseconds(at);
    throttle.write(message);
  }
  EXPECT_EQ(lines(), (std::vector<std::string>{"a", "d (2 more like it held back before this one)",
                                               "f (1 more like it held back before this one)"}));
}

TEST_F(ThrottleTest, LevelsBelowTheLogsMinimumStayOut) {
  Throttle throttle(Logger("t"), Level::Debug);
  throttle.write("hidden");
  EXPECT_TRUE(lines().empty());
}

// The real refusal path: a page calling commands through the dispatcher.
TEST_F(ThrottleTest, TenThousandRefusedPageCallsLeaveEarlierLinesInPlace) {
  Logger("gridwren::app").info("the app's own history");
  CommandRegistry registry;
  PermissionList permissions;
  ThreadPool workers{1}, blocking{1};
  Dispatcher dispatcher(registry, permissions, workers, blocking);
  const Caller page{"webview-1", false};
  for (int i = 0; i < 10000; ++i) {
    dispatcher.dispatch("list_webviews", json::object(), page, [](Outcome o) { ASSERT_FALSE(o.ok()); });
  }
  // A second later the next refusal is written with the count of those held back.
  std::this_thread::sleep_for(1100ms);
  dispatcher.dispatch("list_webviews", json::object(), page, [](Outcome o) { ASSERT_FALSE(o.ok()); });
  const auto written = lines();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), "the app's own history");
  EXPECT_LE(written.size(), 1u + 30u) << "about one line a second at most";
  EXPECT_NE(written.back().find("dropped call to 'list_webviews' from view 'webview-1' ("), std::string::npos)
      << written.back();
  EXPECT_NE(written.back().find(" more like it held back before this one)"), std::string::npos) << written.back();
}

}  // namespace
}  // namespace gw::log
