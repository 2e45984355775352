#pragma once
// Waits for the results of a statement sent with PQsend*, with a deadline:
// past it `on_deadline` runs once (it asks the server to cancel), and five
// seconds after that the wait gives up: a server that says nothing at all
// (a lost network) cannot hold a thread for ever.
#include "commands/database_remote/pg_client.h"

#include <chrono>
#include <functional>

namespace gw::remote {

class ResultWait {
 public:
  using Clock = std::chrono::steady_clock;
  ResultWait(PGconn* conn, Clock::time_point deadline, std::function<void()> on_deadline)
      : conn_(conn), deadline_(deadline), on_deadline_(std::move(on_deadline)) {}

  struct Next {
    bool arrived = false;  // false: gave up or the session broke
    PgResult result;       // null with `arrived`: the statement is done
  };
  Next next();
  bool gave_up() const { return gave_up_; }

 private:
  PGconn* conn_;
  Clock::time_point deadline_;
  std::function<void()> on_deadline_;
  bool deadline_passed_ = false;
  bool gave_up_ = false;
};

}  // namespace gw::remote
