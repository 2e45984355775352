#pragma once
// The host's handle on its table engine process. The engine is started on
// first use (the same binary in engine mode), serves any number of calls at
// once, and is started afresh by the next call after it died or was ended.
// A call whose engine dies answers a clear error; files the engine had under
// temporary names are removed, and so is its private folder.
#include "core/outcome.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace gw::table {

struct EngineOptions {
  // The binary to start with the engine switch; empty: this program itself.
  std::string executable;
  // Hard memory ceiling of the engine process in MiB; 0: a share of the machine's memory.
  std::uint64_t memory_mb = 0;
};

// Lets another thread stop a call in flight (the user's Stop). A stop asked
// before the call reached the engine takes effect as soon as it does.
class CallStop {
 public:
  void stop();
  bool stopped();

 private:
  friend class EngineClient;
  void bind(std::function<void()> cancel);
  void unbind();

  std::mutex mutex_;
  std::function<void()> cancel_;
  bool stopped_ = false;
};

// Rows done of the total (when known) of a call's long step; called on the
// engine reader's thread, so it must return quickly.
using ProgressHandler = std::function<void(std::uint64_t rows, std::optional<std::uint64_t> total)>;

// How one call runs. With a time limit the engine stops the job at the limit;
// an engine that does not answer shortly after is ended.
struct CallOptions {
  std::optional<std::chrono::milliseconds> time_limit;
  // The user confirmed replacing the call's output path in a save dialog.
  bool replace_confirmed = false;
  ProgressHandler on_progress;
  std::shared_ptr<CallStop> stop;
};

class EngineClient {
 public:
  explicit EngineClient(EngineOptions options = {}) : options_(std::move(options)) {}
  // Applies to the next engine started; a running one keeps its options.
  void configure(EngineOptions options);

  // Runs one command in the engine and waits for its answer.
  Outcome call(const std::string& command, const json& args, const CallOptions& options = {});

  // Ends the engine process (as a crash would); calls in flight answer the
  // engine-ended error. The next call starts a new engine.
  void end_engine();
  // The running engine's process id, if one runs.
  std::optional<int> engine_pid();

  struct Generation;

 private:
  Result<std::shared_ptr<Generation>> running_engine();

  std::mutex mutex_;
  EngineOptions options_;
  std::shared_ptr<Generation> current_;
  std::uint64_t next_id_ = 1;
};

// The time limit of one SQL job: GRIDWREN_SQL_TIME_LIMIT_SECONDS, 60 when unset or invalid.
std::chrono::milliseconds sql_time_limit();

// The time limit of one execute_sql call: the setting, whatever the input.
// The query reads the file in place (or its columnar copy, written in the
// background), so no part of the limit goes to loading the file first.
std::chrono::milliseconds sql_time_limit_for(const json& args);

// The time limit of any table command. Every command is bounded by the same
// setting: the file commands (split, join, save, JSON conversion) get the SQL
// limit with the same allowance for the size of what they read; a page or the
// metadata, which read a little or count lines, get a quarter of it (at least
// 5 s, at most the limit) with a second per whole 64 MiB of the file.
std::chrono::milliseconds command_time_limit(const std::string& command, const json& args);

}  // namespace gw::table
