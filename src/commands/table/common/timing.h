/*
 * Measures elapsed time on the monotonic clock, so a change of the system time does not disturb a
 * reading, and formats it as text.
 */
#pragma once
// Durations for the table commands' log lines: milliseconds with two decimals.
#include <chrono>
#include <cstdio>
#include <string>

namespace gw::table {

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }
  // "12.35"
  std::string text() const { return format_ms(ms()); }
  void restart() { start_ = std::chrono::steady_clock::now(); }

  static std::string format_ms(double ms) {
    char buf[64];
    // snprintf rounds, so 12.346 gives "12.35", and cuts an overlong text at 63 characters instead
    // of overrunning the buffer.
    std::snprintf(buf, sizeof buf, "%.2f", ms);
    return buf;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace gw::table
