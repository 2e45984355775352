#pragma once
// A private set of XDG folders per test, a dispatcher over the database
// commands and a SQL facility of the test's own, and a log file to read back.
#include "app/dispatcher.h"
#include "app/folders.h"
#include "commands/database/location_commands.h"
#include "commands/database/migrations.h"
#include "facilities/log/logger.h"
#include "facilities/sql/register.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace gw::testing {

namespace fs = std::filesystem;

class DatabaseTest : public ::testing::Test {
 protected:
  DatabaseTest() : workers_(2), blocking_(4), dispatcher_(registry_, permissions_, workers_, blocking_) {}

  void SetUp() override {
    char pattern[] = "/tmp/gw-database-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"}) {
      const char* old = std::getenv(var);
      saved_.emplace_back(var, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    log::install(log::Settings{log::Level::Debug, root_ / "test.log", 1 << 20, nullptr});

    database::install_migrations(facility_);
    database::register_location_commands(registry_);
    sql::register_sql_facility(registry_, facility_);
    permissions_ = PermissionList::app_default();
  }

  void TearDown() override {
    facility_.close(std::nullopt);
    log::uninstall();
    for (const auto& [var, value] : saved_) {
      if (value)
        ::setenv(var.c_str(), value->c_str(), 1);
      else
        ::unsetenv(var.c_str());
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  Outcome call(std::string_view name, const json& args = json::object()) {
    std::promise<Outcome> p;
    auto f = p.get_future();
    dispatcher_.dispatch(name, args, Caller{"main", true}, [&p](Outcome o) { p.set_value(std::move(o)); });
    return f.get();
  }

  // The call must succeed; answers its value.
  json ok(std::string_view name, const json& args = json::object()) {
    Outcome o = call(name, args);
    EXPECT_TRUE(o.ok()) << name << " " << args.dump() << ": " << (o.ok() ? "" : o.error());
    return o.ok() ? o.value() : json();
  }

  // The call must fail; answers its error text.
  std::string error(std::string_view name, const json& args = json::object()) {
    Outcome o = call(name, args);
    EXPECT_FALSE(o.ok()) << name << " " << args.dump() << " unexpectedly answered " << (o.ok() ? o.value().dump() : "");
    return o.ok() ? "" : o.error();
  }

  static constexpr const char* kDb = "sqlite:gridwren_local.db";
  json select(const std::string& query, json values = json::array()) {
    return ok("sql.select", {{"db", kDb}, {"query", query}, {"values", values}});
  }
  json execute(const std::string& query, json values = json::array()) {
    return ok("sql.execute", {{"db", kDb}, {"query", query}, {"values", values}});
  }
  std::string execute_error(const std::string& query, json values = json::array()) {
    return error("sql.execute", {{"db", kDb}, {"query", query}, {"values", values}});
  }

  fs::path config_dir() const { return root_ / "config" / "app.gridwren.desktop"; }
  fs::path db_file() const { return config_dir() / "gridwren_local.db"; }

  std::string log_text() const {
    std::ifstream in(root_ / "test.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  CommandRegistry registry_;
  PermissionList permissions_;
  ThreadPool workers_;
  ThreadPool blocking_;
  Dispatcher dispatcher_;
  sql::SqlFacility facility_;
};

// Names of the user tables and indexes in the database, sorted.
inline std::vector<std::string> names_of(const json& rows, const char* column = "name") {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.at(column).get<std::string>());
  return out;
}

}  // namespace gw::testing
