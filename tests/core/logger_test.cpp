// The host log: line format, level filtering and the single-file restart.
#include "core/logger.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace gw::log {
namespace {

namespace fs = std::filesystem;

using test::read_file;

// Settings given to install apply to the whole process: a Logger is built from its target name
// alone and finds the file through them. Each test therefore installs its own file in a temporary
// folder and uninstalls it afterwards. The logs subfolder is not made here, so the log has to
// create it.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "logs" / "Grid Wren.log";
    Settings s;
    s.file = file_;
    s.console = nullptr;
    install(s);
  }
  void TearDown() override { uninstall(); }
  test::TempDir dir_{"log"};
  fs::path file_;
};

TEST(LogFormatTest, BracketedUtcDateTimeTargetLevel) {
  // 2024-03-05 07:08:09 UTC
  EXPECT_EQ(format_line(1709622489, Level::Info, "gridwren::commands::webview", "create_webview: Creating webview"),
            "[2024-03-05][07:08:09][gridwren::commands::webview][INFO] create_webview: Creating webview");
  EXPECT_EQ(format_line(0, Level::Warn, "t", "m"), "[1970-01-01][00:00:00][t][WARN] m");
  // An empty message still leaves the space after the level bracket.
  EXPECT_EQ(format_line(0, Level::Error, "t", ""), "[1970-01-01][00:00:00][t][ERROR] ");
}

// The fixture sets no level, so this pins the default threshold.
TEST_F(LoggerTest, WritesInfoAndAboveButNoDebugOrTrace) {
  Logger log("gridwren::commands::webview");
  log.debug("debug line");
  log.trace("trace line");
  log.info("info line");
  log.warn("warn line");
  log.error("error line");
  std::string text = read_file(file_);
  EXPECT_EQ(text.find("DEBUG"), std::string::npos);
  EXPECT_EQ(text.find("TRACE"), std::string::npos);
  std::regex line(
      R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[gridwren::commands::webview\]\[(INFO|WARN|ERROR)\] \w+ line)");
  std::istringstream lines(text);
  int count = 0;
  for (std::string l; std::getline(lines, l); ++count) EXPECT_TRUE(std::regex_match(l, line)) << l;
  // The loop counts matching and non-matching lines alike, so three means that nothing else was
  // written.
  EXPECT_EQ(count, 3);
}

TEST_F(LoggerTest, RestartsTheFileInsteadOfGrowingPast40000Bytes) {
  Logger log("gridwren::commands::table::io");
  std::string message(200, 'x');
  // A line takes about 264 bytes, 60 of them prefix, so 400 lines pass the limit more than twice.
  for (int i = 0; i < 400; ++i) log.info(message + std::to_string(i));  // ~100 kB in all
  auto size = fs::file_size(file_);
  EXPECT_LE(size, 40000u);
  std::string text = read_file(file_);
  EXPECT_NE(text.find(message + "399\n"), std::string::npos) << "the newest line is kept";
  EXPECT_EQ(text.find(message + "0\n"), std::string::npos) << "the oldest lines are gone";
}

TEST_F(LoggerTest, AnExistingOversizedFileIsRestartedOnTheNextLine) {
  uninstall();
  fs::create_directories(file_.parent_path());
  { std::ofstream(file_) << std::string(50000, 'o') << '\n'; }
  Settings s;
  s.file = file_;
  s.console = nullptr;
  install(s);
  Logger("t").info("fresh");
  // The new line is 38 bytes long, so the 50001 old bytes must be gone.
  EXPECT_LT(fs::file_size(file_), 100u);
}

TEST(LoggerConsoleTest, RecordsBeforeInstallGoNowhere) {
  uninstall();
  Logger("t").info("dropped");  // must not crash or write anywhere
  SUCCEED();
}

}  // namespace
}  // namespace gw::log
