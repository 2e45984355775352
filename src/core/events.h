#pragma once
// Events from the host to the front end. emit() may be called from any thread;
// the implementation delivers on the main thread and ignores delivery failures.
#include "core/outcome.h"

#include <string_view>

namespace gw {

class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(std::string_view event, const json& payload) = 0;
};

// Used where no front end exists (the headless entry, tests): drops every event.
class NullEventEmitter final : public EventEmitter {
 public:
  void emit(std::string_view, const json&) override {}
};

}  // namespace gw

#include <mutex>

namespace gw {

// A stable emitter handed to commands at registration; it forwards to the
// front end's emitter once a window exists, and drops events before that.
class EventHub final : public EventEmitter {
 public:
  void set_target(EventEmitter* target) {
    std::lock_guard lock(mutex_);
    target_ = target;
  }
  void emit(std::string_view event, const json& payload) override {
    EventEmitter* target;
    {
      std::lock_guard lock(mutex_);
      target = target_;
    }
    if (target != nullptr) target->emit(event, payload);
  }

 private:
  std::mutex mutex_;
  EventEmitter* target_ = nullptr;
};

}  // namespace gw
