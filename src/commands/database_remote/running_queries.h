#pragma once
// Statements in flight that the user may stop (a query, an export), by the id
// the front end gave them. Stopping one asks the server to cancel it
// (PQcancel), so the work ends on the server and not only in this app.
#include <libpq-fe.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace gw::remote {

class RunningQueries;

// Registered for as long as it lives; the id is free again afterwards.
class RunningQuery {
 public:
  RunningQuery(RunningQueries* owner, std::string id, PGconn* conn);
  ~RunningQuery();
  RunningQuery(const RunningQuery&) = delete;
  RunningQuery& operator=(const RunningQuery&) = delete;

  // Asks the server to cancel the statement; `by_user` says who asked.
  void cancel(bool by_user);
  bool cancelled_by_user() const { return by_user_.load(); }
  bool cancelled_at_limit() const { return at_limit_.load(); }

 private:
  RunningQueries* owner_;
  std::string id_;
  PGcancel* handle_;
  std::atomic<bool> by_user_{false};
  std::atomic<bool> at_limit_{false};
  std::mutex cancel_mutex_;
};

class RunningQueries {
 public:
  // Cancels the statement with this id; false when none runs under it.
  bool cancel(const std::string& id);

 private:
  friend class RunningQuery;
  std::mutex mutex_;
  std::map<std::string, RunningQuery*> running_;
};

}  // namespace gw::remote
