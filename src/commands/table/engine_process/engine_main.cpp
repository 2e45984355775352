// The engine side of the host ↔ engine socket: each "run" becomes a job on a
// job thread (job_threads.h) that runs the command's body from the local command table;
// one watchdog stops jobs past their time limit, another keeps the process's
// resident memory under its ceiling (memory_ceiling.h).
#include "commands/table/engine_process/engine_main.h"

#include "commands/table/analytics/copy_builder.h"
#include "commands/table/common/job.h"
#include "commands/table/engine/duck.h"
#include "commands/table/engine_process/channel.h"
#include "commands/table/engine_process/job_threads.h"
#include "commands/table/engine_process/local_commands.h"
#include "commands/table/engine_process/memory_ceiling.h"
#include "commands/table/engine_process/protocol.h"
#include "commands/table/engine_process/texts.h"
#include "commands/table/errors/humanize.h"
#include "core/command_registry.h"
#include "core/logger.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace gw::table {

namespace {

using Clock = std::chrono::steady_clock;

const log::Logger kLog("gridwren::commands::table::engine_process");
// How often the resident size is read: a query allocates a few hundred MB a
// second at most, so the process is never far past its ceiling when caught.
constexpr auto kMemoryPollInterval = std::chrono::milliseconds(20);
// A job stopped for memory gets this long to let its memory go before
// another one is stopped.
constexpr auto kMemoryStopGrace = std::chrono::seconds(1);

engine_process::Channel* g_channel = nullptr;

// Log records travel to the host, which writes them to its own log.
ssize_t log_to_host(void*, const char* data, size_t size) {
  static std::string pending;  // the logger writes one record per flush, under its own lock
  pending.append(data, size);
  if (!pending.empty() && pending.back() == '\n') {
    pending.pop_back();
    if (g_channel != nullptr) g_channel->send({{"type", "log"}, {"line", pending}});
    pending.clear();
  }
  return static_cast<ssize_t>(size);
}

void temp_to_host(bool created, const std::string& path) {
  if (g_channel != nullptr) g_channel->send({{"type", created ? "temp" : "temp_done"}, {"path", path}});
}

void progress_to_host(std::uint64_t job_id, std::uint64_t done, std::optional<std::uint64_t> total) {
  if (g_channel == nullptr) return;
  json message = {{"type", "progress"}, {"id", job_id}, {"rows", done}};
  if (total) message["total"] = *total;
  g_channel->send(message);
}

// A few reports a second are enough to watch; GRIDWREN_PROGRESS_INTERVAL_MS changes it (tests use 0).
std::chrono::milliseconds progress_interval() {
  if (const char* v = std::getenv("GRIDWREN_PROGRESS_INTERVAL_MS")) {
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && ms >= 0 && ms <= 60000) return std::chrono::milliseconds(ms);
  }
  return std::chrono::milliseconds(250);
}

struct RunningJob {
  job::Job job;
  Clock::time_point started = Clock::now();
  // The process's resident size when the job started (0: not measured).
  std::uint64_t resident_at_start = 0;
  std::optional<Clock::time_point> deadline;
  std::uint64_t limit_ms = 0;
  std::atomic<bool> timed_out{false};
  std::atomic<bool> over_memory{false};
};

// What a job stopped by the memory watchdog answers: the words of DuckDB's own
// out-of-memory failure, so the user reads one text whichever limit was hit.
std::string memory_ceiling_text(const std::string& command) {
  return (command == "execute_sql" ? "SQL error: " : "Task execution error: ") + errors::out_of_memory_text();
}

class Server {
 public:
  Server(engine_process::Channel& channel, std::optional<engine_process::MemoryPlan> memory)
      : channel_(channel), memory_(memory) {
    register_local_table_commands(commands_);
  }

  void serve() {
    std::thread watchdog([this] { watch(); });
    std::thread memory_watchdog;
    if (memory_) memory_watchdog = std::thread([this] { watch_memory(); });
    while (auto message = channel_.receive()) {
      const std::string type = message->value("type", "");
      if (type == "run")
        start(std::move(*message));
      else if (type == "cancel")
        cancel(message->value("id", std::uint64_t{0}));
    }
    // The host is gone: stop every job; the process ends right after.
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      for (auto& [id, j] : jobs_) j->job.cancel();
    }
    wake_.notify_all();
    watchdog.join();
    if (memory_watchdog.joinable()) memory_watchdog.join();
    // A copy being written is abandoned, its temporary file removed.
    analytics::stop_columnar_copies();
  }

 private:
  void start(json message) {
    const std::uint64_t id = message.value("id", std::uint64_t{0});
    auto running = std::make_shared<RunningJob>();
    running->job.id = id;
    running->job.data_dir = message.value("dataDir", "");
    running->job.cache_dir = message.value("cacheDir", "");
    running->job.replace_confirmed = message.value("replaceConfirmed", false);
    if (memory_)
      if (auto now = engine_process::read_process_memory()) running->resident_at_start = now->resident_bytes;
    if (message.contains("timeLimitMs") && message["timeLimitMs"].is_number_unsigned()) {
      running->limit_ms = message["timeLimitMs"].get<std::uint64_t>();
      running->deadline = Clock::now() + std::chrono::milliseconds(running->limit_ms);
    }
    {
      std::lock_guard lock(mutex_);
      jobs_[id] = running;
    }
    wake_.notify_all();
    Work work{id, std::move(message), running};
    if (const int error = threads_.run([this, work = std::move(work)]() mutable { run(work); }); error != 0)
      finish(id, Outcome::failure(std::string("Task execution error: ") + std::strerror(error)));
  }

  struct Work {
    std::uint64_t id;
    json message;
    std::shared_ptr<RunningJob> running;
  };

  void run(Work& work) {
    Outcome outcome = Outcome::failure("");
    {
      job::Scope scope(work.running->job);
      outcome = run_command(work.message.value("command", ""), work.message.value("args", json::object()));
    }
    if (work.running->timed_out.load())
      outcome = Outcome::failure(time_limit_text(work.message.value("command", ""), work.running->limit_ms));
    else if (work.running->over_memory.load())
      outcome = Outcome::failure(memory_ceiling_text(work.message.value("command", "")));
    else if (work.running->job.cancelled())
      outcome = Outcome::failure(cancelled_text());
    finish(work.id, std::move(outcome));
  }

  Outcome run_command(const std::string& name, const json& args) {
    const Command* command = commands_.find(name);
    if (command == nullptr) return Outcome::failure("Task execution error: the table engine has no command " + name);
    auto prepared = command->prepare(args);
    if (auto* error = std::get_if<std::string>(&prepared)) return Outcome::failure(*error);
    std::optional<Outcome> answer;
    try {
      std::get<PreparedCall>(prepared)(Caller{"engine", true}, [&answer](Outcome o) { answer = std::move(o); });
    } catch (const std::exception& e) {
      return Outcome::failure(std::string("Task execution error: ") + e.what());
    }
    if (!answer) return Outcome::failure("Task execution error: the command gave no answer");
    return std::move(*answer);
  }

  void finish(std::uint64_t id, Outcome outcome) {
    {
      std::lock_guard lock(mutex_);
      jobs_.erase(id);
    }
    json answer = {{"type", "answer"}, {"id", id}};
    if (outcome.ok())
      answer["value"] = std::move(outcome.value());
    else
      answer["error"] = outcome.error();
    channel_.send(answer);
  }

  void cancel(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    if (auto it = jobs_.find(id); it != jobs_.end()) it->second->job.cancel();
  }

  void watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      std::optional<Clock::time_point> next;
      const auto now = Clock::now();
      for (auto& [id, j] : jobs_) {
        if (!j->deadline || j->job.cancelled()) continue;
        if (*j->deadline <= now) {
          j->timed_out = true;
          j->job.cancel();
        } else if (!next || *j->deadline < *next) {
          next = j->deadline;
        }
      }
      if (next)
        wake_.wait_until(lock, *next);
      else
        wake_.wait(lock);
    }
  }

  // Keeps the resident size under the ceiling: first the allocators give back
  // the pages they keep after frees, and only a process still over its
  // ceiling after that stops a job, the one running longest (the one most
  // likely to hold the memory), which answers with the out-of-memory text.
  // A job that started while the process was already over its ceiling (kept
  // views and open tables hold memory that belongs to no job) is left to
  // DuckDB's own limit: stopping it would not bring the process back under,
  // and every later job would be stopped for memory it never took.
  void watch_memory() {
    std::uint64_t stopped_id = 0;
    Clock::time_point stopped_at;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      wake_.wait_for(lock, kMemoryPollInterval);
      if (stopping_) break;
      lock.unlock();
      const std::optional<std::uint64_t> over = resident_over_ceiling();
      lock.lock();
      if (!over) continue;
      if (jobs_.count(stopped_id) != 0 && Clock::now() - stopped_at < kMemoryStopGrace) continue;
      std::shared_ptr<RunningJob> oldest;
      for (auto& [id, j] : jobs_)
        if (!j->job.cancelled() && j->resident_at_start <= memory_->ceiling_bytes &&
            (!oldest || j->started < oldest->started))
          oldest = j;
      if (!oldest) continue;
      oldest->over_memory = true;
      oldest->job.cancel();
      stopped_id = oldest->job.id;
      stopped_at = Clock::now();
      kLog.warn("Stopped job " + std::to_string(stopped_id) + ": the engine holds " + std::to_string(*over >> 20) +
                " MB, over its ceiling of " + std::to_string(memory_->ceiling_bytes >> 20) + " MB");
    }
  }

  // The resident size when it is over the ceiling even after the allocators
  // gave back what they could.
  std::optional<std::uint64_t> resident_over_ceiling() const {
    auto now = engine_process::read_process_memory();
    if (!now || now->resident_bytes <= memory_->release_above_bytes) return std::nullopt;
    for (const bool thorough : {false, true}) {
      engine_process::release_cached_memory(thorough);
      now = engine_process::read_process_memory();
      if (!now || now->resident_bytes <= memory_->ceiling_bytes) return std::nullopt;
    }
    return now->resident_bytes;
  }

  engine_process::Channel& channel_;
  std::optional<engine_process::MemoryPlan> memory_;
  CommandRegistry commands_;
  JobThreads threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::uint64_t, std::shared_ptr<RunningJob>> jobs_;
  bool stopping_ = false;
};

std::string argument(int argc, char** argv, std::string_view name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (name == argv[i]) return argv[i + 1];
  return {};
}

}  // namespace

int run_engine_process(int argc, char** argv) {
  // The engine never outlives the host: when the host ends, its end of the
  // socket closes and serve() returns. (A parent-death signal would fire when
  // the host thread that started the engine ends, not the host.)
  const std::string private_dir = argument(argc, argv, "--private-dir");
  const std::string memory_mb = argument(argc, argv, "--memory-mb");
  std::optional<engine_process::MemoryPlan> memory;
  if (!memory_mb.empty()) {
    // Memory the C library's heap frees in one of many per-thread arenas is
    // rarely reused by another thread and stays resident; two arenas keep it small.
    ::mallopt(M_ARENA_MAX, 2);
    // The ceiling bounds resident memory: what the process holds now (its
    // code and libraries) is measured, DuckDB's limit is a share of the rest.
    memory = engine_process::plan_memory(
        std::stoull(memory_mb), engine_process::read_process_memory().value_or(engine_process::ProcessMemory{}),
        std::thread::hardware_concurrency());
    engine::set_process_defaults(
        {std::to_string(memory->engine_limit_mb) + "MB", private_dir, std::stoull(memory_mb), memory->engine_threads});
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(memory->address_space_bytes);
    ::setrlimit(RLIMIT_AS, &limit);
  } else {
    engine::set_process_defaults({"", private_dir});
  }
  if (!private_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(private_dir) / "spill", ec);
    std::filesystem::create_directories(std::filesystem::path(private_dir) / "secrets", ec);
    // The working folder stays the host's, so relative paths mean what they
    // mean to the host; the engine's own files never go there (see duck.cpp).
    ::setenv("HOME", private_dir.c_str(), 1);
    ::setenv("TMPDIR", private_dir.c_str(), 1);
  }

  static engine_process::Channel channel(engine_process::kChannelFd);
  g_channel = &channel;
  cookie_io_functions_t io{nullptr, &log_to_host, nullptr, nullptr};
  std::FILE* log_sink = ::fopencookie(nullptr, "w", io);
  log::Settings settings;
  settings.console = log_sink;
  log::install(settings);
  job::set_temp_listener(&temp_to_host);
  job::set_progress_listener(&progress_to_host, progress_interval());

  if (memory)
    kLog.info("Memory ceiling " + memory_mb + " MB: each engine gets " + std::to_string(memory->engine_limit_mb) +
              " MB and " + std::to_string(memory->engine_threads) + " threads");
  Server server(channel, memory);
  server.serve();
  if (!private_dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(private_dir, ec);
  }
  // Detached jobs may still hold engine handles: leave without running destructors.
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace gw::table
