/*
 * Lets one thread cancel a statement that another is running. A RunningQuery with an id enters
 * itself in its owner's map while it lives, and the map's lock keeps it from being destroyed
 * during a cancel by id.
 */
#include "commands/database_remote/running_queries.h"

namespace gw::remote {

RunningQuery::RunningQuery(RunningQueries* owner, std::string id, PGconn* conn)
    : owner_(owner), id_(std::move(id)), handle_(PQgetCancel(conn)) {
  if (owner_ != nullptr && !id_.empty()) {
    std::lock_guard lock(owner_->mutex_);
    owner_->running_[id_] = this;
  }
}

RunningQuery::~RunningQuery() {
  if (owner_ != nullptr && !id_.empty()) {
    std::lock_guard lock(owner_->mutex_);
    auto it = owner_->running_.find(id_);
    // A later statement may have taken the same id and replaced this entry; only its own is
    // removed.
    if (it != owner_->running_.end() && it->second == this) owner_->running_.erase(it);
  }
  std::lock_guard lock(cancel_mutex_);
  if (handle_ != nullptr) PQfreeCancel(handle_);
}

// The flag is set before the request goes out, so it is already there when the server's error
// arrives.
void RunningQuery::cancel(bool by_user) {
  (by_user ? by_user_ : at_limit_).store(true);
  std::lock_guard lock(cancel_mutex_);
  char error[256];
  if (handle_ != nullptr) PQcancel(handle_, error, sizeof error);
}

bool RunningQueries::cancel(const std::string& id) {
  // Held while cancelling so the query cannot end and free itself meanwhile.
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  if (it == running_.end()) return false;
  it->second->cancel(true);
  return true;
}

}  // namespace gw::remote
