#pragma once
// For lines that someone outside the app can make it write at will (a page's
// refused messages, navigations, downloads): at most one such line reaches the
// log per interval, and the lines held back meanwhile are counted in the next
// one that passes. A flood then costs a line a second instead of rotating the
// app's earlier history out of the log file.
#include "core/logger.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>

namespace gw::log {

class Throttle {
 public:
  using Clock = std::chrono::steady_clock;

  // `now` is for tests; empty: the steady clock.
  explicit Throttle(Logger logger, Level level, std::chrono::milliseconds interval = std::chrono::seconds(1),
                    std::function<Clock::time_point()> now = {});

  // Safe from any thread.
  void write(std::string_view message);

 private:
  Logger logger_;
  Level level_;
  std::chrono::milliseconds interval_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  bool written_ = false;
  Clock::time_point last_written_{};
  std::size_t held_back_ = 0;
};

}  // namespace gw::log
