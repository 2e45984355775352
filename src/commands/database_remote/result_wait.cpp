/*
 * Waits for one result by feeding libpq from the socket, polling at most a second at a time, until
 * PQisBusy says PQgetResult would not block. Call next again until it returns arrived with a null
 * result.
 */
#include "commands/database_remote/result_wait.h"

#include <poll.h>

namespace gw::remote {

ResultWait::Next ResultWait::next() {
  while (PQisBusy(conn_) != 0) {
    const auto now = Clock::now();
    if (!deadline_passed_ && now >= deadline_) {
      deadline_passed_ = true;
      if (on_deadline_) on_deadline_();
    }
    const auto until = deadline_passed_ ? deadline_ + std::chrono::seconds(5) : deadline_;
    if (deadline_passed_ && now >= until) {
      gave_up_ = true;
      return {};
    }
    pollfd fd{PQsocket(conn_), POLLIN, 0};
    const auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    // Rounded up, so 0.4 ms left polls for 1 ms instead of spinning on 0.
    const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(wait_ms + 1, 1000)));
    if (ready < 0 && errno != EINTR) return {};
    if (ready > 0 && PQconsumeInput(conn_) == 0) return {};
  }
  Next n;
  n.arrived = true;
  n.result.reset(PQgetResult(conn_));
  return n;
}

}  // namespace gw::remote
