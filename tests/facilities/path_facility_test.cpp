// Textual path operations and the well-known base folders.
#include "facilities/path/path_facility.h"
#include "facilities/path/posix_path.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

namespace gw::facilities {
namespace {

using test::invoke;

TEST(PosixPath, BehavesLikeNodePathPosix) {
  struct Case {
    std::string input, normalized, dirname, basename, extension;
  };
  const std::vector<Case> cases = {
      {"/a/b/../c/./d.txt", "/a/c/d.txt", "/a/b/../c/.", "d.txt", "txt"},
      {"a//b/", "a/b/", "a", "b", ""},
      {"../x/../../y", "../../y", "../x/../..", "y", ""},
      {"/..", "/", "/", "..", ""},
      {"", ".", ".", "", ""},
      {"/", "/", "/", "", ""},
      {".bashrc", ".bashrc", ".", ".bashrc", ""},
      {"archive.tar.gz", "archive.tar.gz", ".", "archive.tar.gz", "gz"},
      {"/dir/file.", "/dir/file.", "/dir", "file.", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posix_path::normalize(c.input), c.normalized) << c.input;
    EXPECT_EQ(posix_path::dirname(c.input), c.dirname) << c.input;
    EXPECT_EQ(posix_path::basename(c.input), c.basename) << c.input;
    EXPECT_EQ(posix_path::extension(c.input), c.extension) << c.input;
  }
  EXPECT_EQ(posix_path::basename("/x/report.csv", ".csv"), "report");
  EXPECT_EQ(posix_path::basename("/x/.csv", ".csv"), ".csv");
  EXPECT_EQ(posix_path::join({"/a", "", "b/", "../c"}), "/a/c");
  EXPECT_EQ(posix_path::join({}), ".");
  EXPECT_EQ(posix_path::resolve({"x", "/abs", "y/", "z/.."}, "/cwd"), "/abs/y");
  EXPECT_EQ(posix_path::resolve({"x"}, "/cwd"), "/cwd/x");
  EXPECT_EQ(posix_path::resolve({}, "/cwd"), "/cwd");
}

class PathFacility : public ::testing::Test {
 protected:
  test::TempDir tmp;
  test::ScopedEnv home{"HOME", (tmp / "home").string()};
  test::ScopedEnv data{"XDG_DATA_HOME", (tmp / "data").string()};
  test::ScopedEnv config{"XDG_CONFIG_HOME", (tmp / "config").string()};
  test::ScopedEnv state{"XDG_STATE_HOME", (tmp / "state").string()};
  test::ScopedEnv downloads{"XDG_DOWNLOAD_DIR", (tmp / "dl").string()};
  test::ScopedEnv tmpdir{"TMPDIR", (tmp / "t").string()};
  CommandRegistry registry;
  void SetUp() override {
    std::filesystem::create_directories(tmp / "t");
    register_path_facility(registry);
  }
};

TEST_F(PathFacility, ResolvesTheWellKnownFolders) {
  const std::string t = tmp.path().string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"appData", t + "/data/app.gridwren.desktop"},   {"appConfig", t + "/config/app.gridwren.desktop"},
      {"appLog", t + "/state/app.gridwren.desktop/logs"}, {"download", t + "/dl"},
      {"home", t + "/home"},                              {"temp", t + "/t"},
      {"appCache", t + "/home/.cache/app.gridwren.desktop"},
  };
  for (const auto& [name, expected] : cases) {
    Outcome o = invoke(registry, "path.resolve_directory", {{"directory", name}});
    ASSERT_TRUE(o.ok()) << name << ": " << o.error();
    EXPECT_EQ(o.value(), expected) << name;
  }
  EXPECT_EQ(invoke(registry, "path.resolve_directory", {{"directory", "appData"}, {"path", "x/../y.db"}}).value(),
            t + "/data/app.gridwren.desktop/y.db");
  Outcome unknown = invoke(registry, "path.resolve_directory", {{"directory", "AppData"}});
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error().find("unknown base folder 'AppData'"), std::string::npos);
  EXPECT_FALSE(invoke(registry, "path.resolve_directory", {{"directory", "home"}, {"path", "/etc"}}).ok());
}

TEST_F(PathFacility, OperationsAnswerThroughTheRegistry) {
  EXPECT_EQ(invoke(registry, "path.join", {{"paths", {"/a", "b", "../c.txt"}}}).value(), "/a/c.txt");
  EXPECT_EQ(invoke(registry, "path.basename", {{"path", "/a/b.csv"}, {"ext", ".csv"}}).value(), "b");
  EXPECT_EQ(invoke(registry, "path.extname", {{"path", "/a/b.CSV"}}).value(), "CSV");
  EXPECT_EQ(invoke(registry, "path.is_absolute", {{"path", "a/b"}}).value(), false);
  EXPECT_EQ(invoke(registry, "path.dirname", {{"path", "/a/b.csv"}}).value(), "/a");
  EXPECT_EQ(invoke(registry, "path.normalize", {{"path", "/a/./b/.."}}).value(), "/a");
  Outcome missing = invoke(registry, "path.join", json::object());
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("paths"), std::string::npos);
  for (const auto& name : registry.names()) EXPECT_TRUE(registry.find(name)->facility) << name;
}

}  // namespace
}  // namespace gw::facilities
