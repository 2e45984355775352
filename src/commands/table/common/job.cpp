/*
 * Ties a thread to its job through a thread-local pointer, so that deep code can ask about
 * cancellation or report progress without being handed a Job. A Scope sets the pointer and
 * restores the earlier one, and the free functions read it. The listeners are process-wide
 * atomics.
 */
#include "commands/table/common/job.h"

#include <unistd.h>

namespace gw::table::job {

namespace {
thread_local Job* tls_job = nullptr;
}

Job::~Job() {
  for (const auto& link : links_) ::unlink(link.c_str());
}

void Job::add_link(std::string path) {
  std::lock_guard lock(mutex_);
  links_.push_back(std::move(path));
}

void Job::cancel() {
  // The flag is set before the lock is taken, and attach inserts before it reads the flag. A
  // connection attached during a cancel is thus interrupted here, in attach, or in both.
  cancelled_.store(true);
  std::lock_guard lock(mutex_);
  for (duckdb_connection con : connections_) duckdb_interrupt(con);
}

void Job::attach(duckdb_connection con) {
  std::lock_guard lock(mutex_);
  connections_.insert(con);
  // A query started after the cancel must not run either.
  if (cancelled_.load()) duckdb_interrupt(con);
}

// Must run before the connection is closed, since cancel interrupts whatever is still in the set.
void Job::detach(duckdb_connection con) {
  std::lock_guard lock(mutex_);
  connections_.erase(con);
}

Job* current() { return tls_job; }

Scope::Scope(Job& job) : previous_(tls_job) { tls_job = &job; }
Scope::~Scope() { tls_job = previous_; }

bool cancelled() { return tls_job != nullptr && tls_job->cancelled(); }

bool replace_confirmed() { return tls_job != nullptr && tls_job->replace_confirmed; }

}  // namespace gw::table::job

namespace gw::table::job {

namespace {
std::atomic<TempListener> temp_listener{nullptr};
}

void set_temp_listener(TempListener listener) { temp_listener.store(listener); }

void announce_temp(const std::string& path) {
  if (TempListener l = temp_listener.load()) l(true, path);
}

void retire_temp(const std::string& path) {
  if (TempListener l = temp_listener.load()) l(false, path);
}

}  // namespace gw::table::job

namespace gw::table::job {

namespace {
std::atomic<ProgressListener> progress_listener{nullptr};
std::atomic<std::int64_t> progress_interval_ms{250};
}  // namespace

void set_progress_listener(ProgressListener listener, std::chrono::milliseconds interval) {
  progress_interval_ms.store(interval.count());
  progress_listener.store(listener);
}

void report_progress(std::uint64_t done, std::optional<std::uint64_t> total) {
  ProgressListener l = progress_listener.load();
  if (l == nullptr || tls_job == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  auto& last = tls_job->last_progress_;
  // The first report passes because `last` is empty. At 250 ms, reports at 0, 100 and 260 ms
  // deliver the first and third.
  if (last && now - *last < std::chrono::milliseconds(progress_interval_ms.load())) return;
  last = now;
  l(tls_job->id, done, total);
}

}  // namespace gw::table::job
