#pragma once
// Runs table commands through a Dispatcher over a registry, as the host does,
// inside a private temporary folder that also holds the XDG folders.
#include "commands/table/engine_process/engine_client.h"
#include "commands/table/register.h"
#include "core/dispatcher.h"
#include "core/events.h"
#include "core/permissions.h"
#include "core/thread_pool.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>

namespace gw::table::testing {

// The events the table commands sent to the front end, kept for the test to read.
class RecordedEvents final : public EventEmitter {
 public:
  void emit(std::string_view event, const json& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), payload);
  }
  std::vector<std::pair<std::string, json>> taken() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, json>> events_;
};

class TableHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.path();
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    engine().configure({GW_TABLE_ENGINE_EXE, 0});
    register_table_commands(registry_, shared_engine(), confirmed_, &events_);
  }
  void TearDown() override {}

  // Big inputs and the time-limit cases take longer than a facility call.
  Outcome invoke(const std::string& name, const json& args) {
    return test::dispatch_and_wait(dispatcher_, name, args, Caller{"test", true}, std::chrono::minutes(5));
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static void write_raw(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
  }

  std::string write(const std::string& name, const std::string& content) {
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // One engine client for the whole test program, as the app has one: an
  // engine started by one test serves the next, and a test may end it.
  static std::shared_ptr<EngineClient> shared_engine() {
    static const auto client = std::make_shared<EngineClient>(EngineOptions{GW_TABLE_ENGINE_EXE, 0});
    return client;
  }
  static EngineClient& engine() { return *shared_engine(); }

  // What a save dialog would have recorded: the user's consent to replace `p`.
  void confirm_save(const std::string& p) { confirmed_->confirm(p); }

  test::TempDir folder_{"table-test"};
  RecordedEvents events_;
  std::shared_ptr<ConfirmedSaves> confirmed_ = std::make_shared<ConfirmedSaves>();
  std::filesystem::path dir_;
  CommandRegistry registry_;
  PermissionList permissions_;
  ThreadPool workers_{2};
  ThreadPool blocking_{2};
  Dispatcher dispatcher_{registry_, permissions_, workers_, blocking_};
};

}  // namespace gw::table::testing
