/*
 * Lends out database connections under one mutex, opening them on demand up to a fixed cap. A
 * borrower takes an idle connection or reserves a slot and opens a new one; releasing the lease
 * runs a deleter that hands the connection back. Closing is final: waiters wake and fail, and
 * connections still lent out are closed on return.
 */
#include "facilities/sql/connection_pool.h"

namespace gw::sql {

// A cap of 0 is raised to 1, since with no slot at all acquire would wait until the pool is
// closed.
std::shared_ptr<ConnectionPool> ConnectionPool::create(std::filesystem::path file, std::size_t max_connections) {
  return std::shared_ptr<ConnectionPool>(
      new ConnectionPool(std::move(file), std::max<std::size_t>(1, max_connections)));
}

Result<ConnectionPool::Lease> ConnectionPool::acquire() {
  std::unique_ptr<Connection> connection;
  {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return closed_ || !idle_.empty() || open_ < max_; });
    if (closed_) return Result<Lease>::failure("the database connection was closed");
    if (!idle_.empty()) {
      connection = std::move(idle_.back());
      idle_.pop_back();
    } else {
      ++open_;  // reserve the slot; the file is opened outside the lock
    }
  }
  if (!connection) {
    auto opened = Connection::open(file_);
    if (!opened) {
      std::lock_guard lock(mutex_);
      --open_;
      returned_.notify_one();
      return Result<Lease>::failure(opened.error());
    }
    connection = std::move(opened).value();
  }
  // Weak, so an outstanding lease does not keep the pool alive; once the pool is gone, the deleter
  // closes the connection itself.
  std::weak_ptr<ConnectionPool> pool = weak_from_this();
  return Lease(connection.release(), [pool](Connection* c) {
    if (auto p = pool.lock())
      p->give_back(c);
    else
      delete c;
  });
}

void ConnectionPool::give_back(Connection* connection) {
  // Declared before the lock and so destroyed after it is released: closing the database does not
  // hold up other callers.
  std::unique_ptr<Connection> owned(connection);
  std::lock_guard lock(mutex_);
  if (closed_) {
    --open_;
    return;  // closed as `owned` goes out of scope
  }
  idle_.push_back(std::move(owned));
  returned_.notify_one();
}

void ConnectionPool::close() {
  std::vector<std::unique_ptr<Connection>> closing;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    open_ -= idle_.size();
    closing.swap(idle_);
  }
  returned_.notify_all();
}

bool ConnectionPool::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace gw::sql
