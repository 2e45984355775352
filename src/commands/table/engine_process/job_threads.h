#pragma once
// The threads that run the engine's jobs. A thread whose job is done waits for
// the next one: DuckDB spends about 20 ms setting up a thread for its first
// query, more than a whole page read takes on a thread it knows. No job ever
// waits for another: with no thread free, a new one starts.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace gw::table {

class JobThreads {
 public:
  using Task = std::function<void()>;

  // Threads get a roomy stack: parsing nested input recurses.
  static constexpr std::size_t kStackBytes = std::size_t{64} << 20;
  // How many free threads are kept; past that a thread ends with its job.
  static constexpr int kKeptIdle = 4;

  JobThreads() = default;
  // Waits for running jobs to end and lets the free threads go.
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  // Starts `task` now, on a free thread or a new one. Answers 0, or the error
  // number when no thread could be started (the task then never runs).
  int run(Task task);

  // Free threads at this moment (for tests).
  int idle() const;

 private:
  struct Start;
  static void* thread_main(void* start);
  void serve(Task first);

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable gone_;
  std::deque<Task> handed_;  // tasks given to free threads, not yet taken
  int idle_ = 0;
  int live_ = 0;  // threads started and not yet ended
  bool stopping_ = false;
};

}  // namespace gw::table
