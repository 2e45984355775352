#pragma once
// The job a thread of the engine process works for: its cancellation flag,
// the engine connections it has open (so that a cancel can interrupt a running
// query), and the folders the host resolved for it. Outside the engine
// process no job is set and nothing here has any effect.
#include <duckdb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gw::table::job {

class Job {
 public:
  Job() = default;
  ~Job();  // removes the job's links
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // A link the job made to hand a file to the engine under a plain name.
  void add_link(std::string path);

  // Sets the flag and interrupts every query the job is running.
  void cancel();
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  void attach(duckdb_connection con);
  void detach(duckdb_connection con);

  std::uint64_t id = 0;   // the host's number for the job, carried by its progress reports
  std::string data_dir;   // empty: resolve from the environment
  std::string cache_dir;  // empty: resolve from the environment
  // The host saw the user confirm, in a save dialog, replacing the output path.
  bool replace_confirmed = false;

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::set<duckdb_connection> connections_;
  std::vector<std::string> links_;

  friend void report_progress(std::uint64_t, std::optional<std::uint64_t>);
  // When the job last reported progress; only the job's own thread reports.
  std::optional<std::chrono::steady_clock::time_point> last_progress_;
};

// The calling thread's job, or nullptr.
Job* current();

// Makes `job` the calling thread's job for the scope's lifetime.
class Scope {
 public:
  explicit Scope(Job& job);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Job* previous_;
};

// True when the calling thread's job was cancelled; long loops check it.
bool cancelled();

// True when the calling thread's job may replace its existing output (see Job).
bool replace_confirmed();

// The text a job answers when it stopped because it was cancelled.
inline constexpr const char* kCancelledText = "the job was cancelled";

}  // namespace gw::table::job

namespace gw::table::job {

// Files the engine creates under temporary names are announced before they
// exist and retired once renamed or removed, so that the host can remove them
// if the engine process dies in between.
using TempListener = void (*)(bool created, const std::string& path);
void set_temp_listener(TempListener listener);
void announce_temp(const std::string& path);
void retire_temp(const std::string& path);

}  // namespace gw::table::job

namespace gw::table::job {

// Long steps (converting a workbook's sheet) report how far they are so the
// user sees it: `done` rows of `total` when the size is known beforehand.
using ProgressListener = void (*)(std::uint64_t job_id, std::uint64_t done, std::optional<std::uint64_t> total);
// Reports reach the listener at most once per `interval` for each job, so a
// fast loop can report often without flooding the host and the front end.
void set_progress_listener(ProgressListener listener, std::chrono::milliseconds interval);
// From the calling thread's job; nothing without a job or a listener.
void report_progress(std::uint64_t done, std::optional<std::uint64_t> total);

}  // namespace gw::table::job
