// The engine's job threads: a free thread takes the next job, no job waits for
// another, and only a few free threads are kept.
#include "commands/table/engine_process/job_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <thread>

namespace gw::table {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the pool has `n` free threads.
bool idle_becomes(const JobThreads& threads, int n) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (threads.idle() != n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(JobThreads, AFinishedJobsThreadRunsTheNextJob) {
  JobThreads threads;
  std::promise<std::thread::id> first, second;
  ASSERT_EQ(threads.run([&] { first.set_value(std::this_thread::get_id()); }), 0);
  const auto first_id = first.get_future().get();
  ASSERT_TRUE(idle_becomes(threads, 1));
  ASSERT_EQ(threads.run([&] { second.set_value(std::this_thread::get_id()); }), 0);
  EXPECT_EQ(second.get_future().get(), first_id);
  EXPECT_NE(first_id, std::this_thread::get_id());
}

TEST(JobThreads, JobsRunSideBySideAndOnlyAFewFreeThreadsStay) {
  JobThreads threads;
  constexpr int kJobs = JobThreads::kKeptIdle + 3;
  // Every job waits until all have started: with fewer threads than jobs this never ends.
  std::latch all_started(kJobs);
  std::atomic<int> done{0};
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_EQ(threads.run([&] {
      all_started.arrive_and_wait();
      ++done;
    }),
              0);
  }
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (done < kJobs && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(done, kJobs) << "a job waited for another";
  EXPECT_TRUE(idle_becomes(threads, JobThreads::kKeptIdle)) << "free threads: " << threads.idle();
}

}  // namespace
}  // namespace gw::table
