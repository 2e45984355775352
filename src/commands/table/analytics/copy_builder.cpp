#include "commands/table/analytics/copy_builder.h"

#include "commands/table/analytics/columnar_cache.h"
#include "commands/table/analytics/data_source.h"
#include "commands/table/common/file_kind.h"
#include "commands/table/common/job.h"
#include "commands/table/common/table_cache.h"
#include "commands/table/common/timing.h"
#include "commands/table/engine/duck.h"
#include "core/logger.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace gw::table::analytics {

namespace {

const log::Logger kLog("gridwren::commands::table::analytics");
const std::string kTag = "[columnar_copy] ";
// Requests past this many wait for a later table to be opened or queried.
constexpr std::size_t kMaxQueued = 16;

struct Request {
  std::string path;
  std::string cache_dir;
};

// The thread, and the engine threads it starts (they keep the setting), run
// at nice 10 and the lowest best-effort I/O level: beside a query on the same
// core the build gets about a tenth of it. Not SCHED_IDLE: on a busy machine
// an idle-class build would never finish, and every query would keep paying
// for reading the file.
void lower_priority() {
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
  constexpr int kWhoProcess = 1, kClassBestEffort = 2, kLowest = 7, kClassShift = 13;
  (void)::syscall(SYS_ioprio_set, kWhoProcess, 0, (kClassBestEffort << kClassShift) | kLowest);
}

// The copy's engine gets half the memory a query's engine gets, so that a
// query beside it keeps most of the process's ceiling, and the threads that
// half pays for (DuckDB needs about 125 MB each; never more than a query gets).
engine::EngineSettings builder_settings() {
  engine::EngineSettings settings;
  const engine::ProcessDefaults& defaults = engine::process_defaults();
  const std::string& limit = defaults.memory_limit;
  if (limit.size() > 2 && limit.compare(limit.size() - 2, 2, "MB") == 0) {
    try {
      const unsigned long long half_mb = std::max<unsigned long long>(64, std::stoull(limit) / 2);
      settings.memory_limit = std::to_string(half_mb) + "MB";
      if (defaults.threads > 0)
        settings.threads = static_cast<int>(std::clamp<unsigned long long>(half_mb / 125, 1, defaults.threads));
    } catch (const std::exception&) {
    }
  }
  return settings;
}

class Builder {
 public:
  static Builder& instance() {
    // Never destroyed: the engine process ends with _exit after stop().
    static Builder* builder = new Builder();
    return *builder;
  }

  void request(Request r) {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= kMaxQueued || r.path == building_) return;
    for (const auto& q : queue_)
      if (q.path == r.path) return;
    queue_.push_back(std::move(r));
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    wake_.notify_one();
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      queue_.clear();
      if (current_ != nullptr) current_->cancel();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void loop() {
    lower_priority();
    for (;;) {
      Request next;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        next = std::move(queue_.front());
        queue_.pop_front();
        building_ = next.path;
      }
      job::Job job;
      job.cache_dir = next.cache_dir;
      {
        std::lock_guard lock(mutex_);
        current_ = &job;
      }
      {
        job::Scope scope(job);
        build(next.path);
      }
      std::lock_guard lock(mutex_);
      current_ = nullptr;
      building_.clear();
    }
  }

  void build(const std::string& path) {
    auto copy = columnar_copy_of(path);
    auto before = cache::key_of(path);
    if (!copy || copy->present || !before) return;
    {
      std::lock_guard lock(mutex_);
      if (failed_.count(before->text()) != 0) return;
    }
    Stopwatch clock;
    const auto temp = begin_columnar_copy(*copy);
    auto written = write_copy(path, temp);
    // Contents that changed while they were read make a copy of neither version.
    auto after = cache::key_of(path);
    const bool current = after && after->text() == before->text();
    const bool complete = written && current && !job::cancelled();
    (void)publish_columnar_copy(temp, *copy, complete);
    if (complete) {
      kLog.info(kTag + "Wrote the columnar copy of " + path + " in " + clock.text() + "ms");
    } else if (!written && !job::cancelled()) {
      kLog.info(kTag + "No columnar copy of " + path + ": " + written.error());
      std::lock_guard lock(mutex_);
      if (failed_.size() > 1000) failed_.clear();
      failed_.insert(before->text());
    }
  }

  static Result<bool> write_copy(const std::string& path, const std::filesystem::path& temp) {
    auto session = engine::open_session(builder_settings());
    if (!session) return Result<bool>::failure(session.error());
    engine::Connection& con = **session;
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    auto reader = file_reader_sql(con, path, absolute);
    if (!reader) return Result<bool>::failure(reader.error());
    if (auto ok = con.exec("ATTACH " + engine::sql_literal(temp.string()) + " AS gw_store"); !ok) return ok;
    auto ok = con.exec("CREATE TABLE gw_store.data AS SELECT * FROM " + *reader);
    auto detached = con.exec("DETACH gw_store");
    if (!ok) return ok;
    return detached;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  std::string building_;
  job::Job* current_ = nullptr;
  std::set<std::string> failed_;  // keys of contents that could not be copied
  std::thread thread_;
  bool stopping_ = false;
};

}  // namespace

void request_columnar_copy(const std::string& path) {
  // Parquet is typed and read in place; nothing is gained by copying it.
  if (const auto ext = extension_of(path); ext && ext->kind == FileKind::Parquet) return;
  auto copy = columnar_copy_of(path);
  if (!copy || copy->present) return;
  const job::Job* current = job::current();
  Builder::instance().request({path, current != nullptr ? current->cache_dir : std::string()});
}

void stop_columnar_copies() { Builder::instance().stop(); }

}  // namespace gw::table::analytics
