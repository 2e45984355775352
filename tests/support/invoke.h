#pragma once
// Test helpers: run one registered command and wait for its answer; temporary
// folders; environment variables set for one test.
#include "app/command_registry.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

namespace gw::test {

// Runs the command on this thread (whatever its execution kind) and waits for the reply.
inline Outcome invoke(const CommandRegistry& registry, const std::string& name, const json& args = json::object(),
                      std::chrono::seconds timeout = std::chrono::seconds(20)) {
  const Command* command = registry.find(name);
  if (command == nullptr) return Outcome::failure("test: no command " + name);
  auto prepared = command->prepare(args);
  if (auto* err = std::get_if<std::string>(&prepared)) return Outcome::failure(*err);
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  std::get<PreparedCall>(prepared)(Caller{"main", true}, [promise](Outcome o) { promise->set_value(std::move(o)); });
  if (future.wait_for(timeout) != std::future_status::ready) return Outcome::failure("test: no answer in time");
  return future.get();
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gw-facilities-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace gw::test
