#pragma once
// The job a thread of the engine process works for: its cancellation flag,
// the engine connections it has open (so that a cancel can interrupt a running
// query), and the folders the host resolved for it. Outside the engine
// process no job is set and nothing here has any effect.
#include <duckdb.h>

#include <atomic>
#include <mutex>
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

  std::string data_dir;   // empty: resolve from the environment
  std::string cache_dir;  // empty: resolve from the environment
  // The host saw the user confirm, in a save dialog, replacing the output path.
  bool replace_confirmed = false;

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::set<duckdb_connection> connections_;
  std::vector<std::string> links_;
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
