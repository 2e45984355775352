/*
 * Decides under the lock whether a line passes or is counted, then writes after releasing it, so
 * slow log output does not hold up callers being counted.
 */
#include "core/log_throttle.h"

#include <string>
#include <utility>

namespace gw::log {

Throttle::Throttle(Logger logger, Level level, std::chrono::milliseconds interval,
                   std::function<Clock::time_point()> now)
    : logger_(logger), level_(level), interval_(interval), now_(std::move(now)) {
  if (!now_) now_ = [] { return Clock::now(); };
}

void Throttle::write(std::string_view message) {
  std::size_t held_back = 0;
  {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = now_();
    // With a one-second interval, lines at 0, 0.3, 0.6 and 1.2 s give two writes: the first, and
    // the last marked with 2 held back.
    if (written_ && now - last_written_ < interval_) {
      ++held_back_;
      return;
    }
    written_ = true;
    last_written_ = now;
    held_back = std::exchange(held_back_, 0);
  }
  if (held_back == 0) return log::write(level_, logger_.target(), message);
  log::write(level_, logger_.target(),
             std::string(message) + " (" + std::to_string(held_back) + " more like it held back before this one)");
}

}  // namespace gw::log
