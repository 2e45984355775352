// `gridwren --invoke`: the same registry from the command line.
#include "core/app_config.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct InvokeRun {
  int exit_code;
  std::string out;
  std::string err;
};

InvokeRun invoke(const std::string& args) {
  gw::test::TempDir tmp("invoke");
  const std::string dir = tmp.path().string(), err_file = (tmp / "stderr").string();
  auto run = gw::test::run_program("env XDG_STATE_HOME=" + dir + " XDG_CONFIG_HOME=" + dir + " XDG_DATA_HOME=" + dir +
                                   " " GRIDWREN_BINARY " --invoke " + args + " 2>" + err_file);
  return {run.exit_code, run.out, gw::test::read_file(err_file)};
}

TEST(HeadlessInvokeTest, PrintsTheJsonResult) {
  InvokeRun r = invoke("app.version '{}'");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "\"" + std::string(gw::config::kVersion) + "\"\n");
}

TEST(HeadlessInvokeTest, ArgumentsMayBeOmitted) {
  InvokeRun r = invoke("app.identifier");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "\"" + std::string(gw::config::kIdentifier) + "\"\n");
}

TEST(HeadlessInvokeTest, ErrorsGoToStandardErrorWithANonZeroExit) {
  struct Case {
    std::string args;
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {"nope '{}'", 1, "command nope not found\n"},
      {"app.name 'not json'", 2, "invalid JSON arguments for command app.name\n"},
      {"app.name '[]'", 1, "invalid args for command `app.name`: expected an object, found array\n"},
      // Operations that need the app window exist headless too, and say so.
      {"window.title", 1, "command window.title needs the application window and cannot run with --invoke\n"},
      {"dialog.open '{}'", 1, "command dialog.open needs the application window and cannot run with --invoke\n"},
      {"clipboard.write_text '{\"text\":\"x\"}'", 1,
       "command clipboard.write_text needs the application window and cannot run with --invoke\n"},
      {"close_webview '{\"label\":\"x\"}'", 1,
       "command close_webview needs the application window and cannot run with --invoke\n"},
      {"deep_link.get_current", 1,
       "command deep_link.get_current needs the application window and cannot run with --invoke\n"},
      // A failing command's own error text ends with a line break too.
      {"fs.read_text_file '{\"path\":\"notes.txt\"}'", 1,
       "path 'notes.txt' must be absolute (or relative with a baseDir)\n"},
  };
  for (const auto& c : cases) {
    InvokeRun r = invoke(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    // Log lines may precede it; the error text is the last line.
    ASSERT_GE(r.err.size(), c.err.size()) << c.args;
    EXPECT_EQ(r.err.substr(r.err.size() - c.err.size()), c.err) << c.args;
    EXPECT_TRUE(r.err.size() == c.err.size() || r.err[r.err.size() - c.err.size() - 1] == '\n') << r.err;
  }
}

}  // namespace

namespace {

// A database that cannot be opened stops the start-up before any window exists. The database is opened once
// the app has registered as the one running instance, which takes the display and a session bus: a private
// bus, so that no other instance on the machine takes the start-up over.
TEST(StartupTest, AnUnusableDatabaseIsFatalWithAClearMessage) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  gw::test::TempDir tmp("startup");
  std::filesystem::create_directories(tmp / "app.gridwren.desktop" /
                                      "gridwren_local.db");  // a folder where the file should be
  const std::string dir = tmp.path().string();
  auto [exit_code, out] = gw::test::run_program("dbus-run-session -- env -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + dir +
                                                " XDG_STATE_HOME=" + dir + " XDG_DATA_HOME=" + dir +
                                                " XDG_CACHE_HOME=" + dir + " " GRIDWREN_BINARY " 2>&1");
  EXPECT_EQ(exit_code, 1);
  EXPECT_NE(out.find("Grid Wren cannot start: the local database could not be opened: "), std::string::npos) << out;
  EXPECT_EQ(out.find("main window opened"), std::string::npos) << out;
}

}  // namespace
