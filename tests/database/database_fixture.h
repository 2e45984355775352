#pragma once
// A private set of XDG folders per test, the database commands and a SQL
// facility of the test's own behind a dispatcher, and a log file to read back.
#include "commands/database/location_commands.h"
#include "commands/database/migrations.h"
#include "core/dispatcher.h"
#include "core/folders.h"
#include "core/logger.h"
#include "facilities/sql/register.h"
#include "support/captured_log.h"
#include "support/files.h"
#include "support/invoke.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace gw::testing {

namespace fs = std::filesystem;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database::install_migrations(facility_);
    database::register_location_commands(commands_.registry);
    sql::register_sql_facility(commands_.registry, facility_);
  }

  void TearDown() override { facility_.close(std::nullopt); }

  Outcome call(std::string_view name, const json& args = json::object()) { return commands_.call(name, args); }
  json ok(std::string_view name, const json& args = json::object()) { return commands_.ok(name, args); }
  std::string error(std::string_view name, const json& args = json::object()) { return commands_.error(name, args); }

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

  std::string log_text() const { return log_.text(); }

  // Declared in this order: the folders and variables outlive the facility and
  // the pools that may still be finishing a call.
  test::TempDir tmp_{"database-test"};
  const fs::path root_ = tmp_.path();
  test::ScopedEnv config_home_{"XDG_CONFIG_HOME", (root_ / "config").string()};
  test::ScopedEnv data_home_{"XDG_DATA_HOME", (root_ / "data").string()};
  test::ScopedEnv state_home_{"XDG_STATE_HOME", (root_ / "state").string()};
  test::ScopedEnv home_{"HOME", (root_ / "home").string()};
  test::CapturedLog log_{root_ / "test.log", log::Level::Debug, 1 << 20};
  sql::SqlFacility facility_;
  test::CommandHarness commands_{PermissionList::app_default()};
};

// Names of the user tables and indexes in the database, sorted.
inline std::vector<std::string> names_of(const json& rows, const char* column = "name") {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.at(column).get<std::string>());
  return out;
}

}  // namespace gw::testing
