#include "commands/table/engine_process/job_threads.h"

#include <pthread.h>

#include <memory>
#include <utility>

namespace gw::table {

struct JobThreads::Start {
  JobThreads* owner;
  Task first;
};

JobThreads::~JobThreads() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  ready_.notify_all();
  gone_.wait(lock, [this] { return live_ == 0; });
}

int JobThreads::run(Task task) {
  {
    std::lock_guard lock(mutex_);
    ++live_;  // counted before the thread exists, so that no destructor can miss it
    // Each free thread takes one handed task; hand this one only if a thread is left for it.
    if (idle_ > static_cast<int>(handed_.size())) {
      --live_;  // no new thread after all
      handed_.push_back(std::move(task));
      ready_.notify_one();
      return 0;
    }
  }
  auto start = std::make_unique<Start>(Start{this, std::move(task)});
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackBytes);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int error = pthread_create(&thread, &attr, &JobThreads::thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (error == 0) {
    (void)start.release();  // the thread owns it now
  } else {
    std::lock_guard lock(mutex_);
    --live_;
    gone_.notify_all();
  }
  return error;
}

int JobThreads::idle() const {
  std::lock_guard lock(mutex_);
  return idle_ - static_cast<int>(handed_.size());
}

void* JobThreads::thread_main(void* p) {
  std::unique_ptr<Start> start(static_cast<Start*>(p));
  JobThreads& owner = *start->owner;
  Task first = std::move(start->first);
  start.reset();
  owner.serve(std::move(first));
  return nullptr;
}

void JobThreads::serve(Task task) {
  std::unique_lock lock(mutex_);
  for (;;) {
    lock.unlock();
    task();
    task = nullptr;  // what the job held goes now, not when the next job comes
    lock.lock();
    if (stopping_ || idle_ - static_cast<int>(handed_.size()) >= kKeptIdle) break;
    ++idle_;
    ready_.wait(lock, [this] { return !handed_.empty() || stopping_; });
    --idle_;
    if (handed_.empty()) break;  // stopping
    task = std::move(handed_.front());
    handed_.pop_front();
  }
  --live_;
  gone_.notify_all();
}

}  // namespace gw::table
