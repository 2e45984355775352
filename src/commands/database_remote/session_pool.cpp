/*
 * Lends sessions by key, taking the most recently returned one first, and closes those left idle.
 * One mutex guards the idle lists and the generation counters, but it is not held while a new
 * connection is opened. A lent session is recorded with its record's generation; close_record
 * raises that count, so give_back closes a session lent earlier.
 */
#include "commands/database_remote/session_pool.h"

namespace gw::remote {

namespace {

std::string record_of(const std::string& key) { return key.substr(0, key.find('\n')); }

}  // namespace

Lease::~Lease() {
  if (pool_ != nullptr && conn_) pool_->give_back(key_, std::move(conn_));
}

// The reaper thread starts in the initializer list and uses the other members at once; reaper_ is
// declared last so that they are built first.
SessionPool::SessionPool(std::chrono::milliseconds idle_limit, std::size_t idle_per_key)
    : idle_limit_(idle_limit), idle_per_key_(idle_per_key), reaper_([this] { reap_loop(); }) {}

SessionPool::~SessionPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  reaper_.join();
}

Result<Lease> SessionPool::acquire(const ConnectionSettings& settings, const PasswordSource& password) {
  const std::string key = pool_key(settings);
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Read before connecting: if close_record runs while the connection is being opened, the
    // counts differ and the session is closed when given back.
    generation = generation_[settings.id];
    auto& list = idle_[key];
    while (!list.empty()) {
      PgConn conn = std::move(list.back().conn);
      list.pop_back();
      // A session the server ended while it sat idle is seen only when used;
      // one libpq already knows is gone is dropped here.
      if (PQstatus(conn.get()) != CONNECTION_OK) continue;
      lent_generation_[conn.get()] = generation;
      return Lease(this, key, std::move(conn));
    }
  }
  auto pass = password();
  if (!pass) return Result<Lease>::failure(pass.error());
  auto conn = connect(settings, pass.value());
  if (!conn) return Result<Lease>::failure(conn.error());
  std::lock_guard lock(mutex_);
  lent_generation_[conn.value().get()] = generation;
  return Lease(this, key, std::move(conn).value());
}

void SessionPool::give_back(const std::string& key, PgConn conn) {
  std::lock_guard lock(mutex_);
  auto lent = lent_generation_.find(conn.get());
  const std::uint64_t generation = lent == lent_generation_.end() ? 0 : lent->second;
  if (lent != lent_generation_.end()) lent_generation_.erase(lent);
  if (stopping_ || PQstatus(conn.get()) != CONNECTION_OK || PQtransactionStatus(conn.get()) != PQTRANS_IDLE ||
      generation != generation_[record_of(key)])
    return;  // closed as `conn` goes
  auto& list = idle_[key];
  if (list.size() >= idle_per_key_) return;
  list.push_back({std::move(conn), std::chrono::steady_clock::now()});
}

void SessionPool::close_record(const std::string& id) {
  // Declared outside the lock's block, so the connections close after the lock is released and
  // other borrowers do not wait for them.
  std::vector<PgConn> closing;
  {
    std::lock_guard lock(mutex_);
    ++generation_[id];
    for (auto it = idle_.begin(); it != idle_.end();) {
      if (record_of(it->first) == id) {
        for (auto& idle : it->second) closing.push_back(std::move(idle.conn));
        it = idle_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

std::size_t SessionPool::idle_sessions() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& [key, list] : idle_) n += list.size();
  return n;
}

void SessionPool::reap_loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // With the 60 s limit it looks about every 30 s, so a session closes after roughly 60 to 90 s
    // idle. The extra millisecond keeps a zero limit from spinning.
    wake_.wait_for(lock, idle_limit_ / 2 + std::chrono::milliseconds(1));
    const auto now = std::chrono::steady_clock::now();
    std::vector<PgConn> closing;
    for (auto& [key, list] : idle_) {
      for (auto it = list.begin(); it != list.end();) {
        if (now - it->since >= idle_limit_) {
          closing.push_back(std::move(it->conn));
          it = list.erase(it);
        } else {
          ++it;
        }
      }
    }
    // Closing talks to the server; the lock is not held for it.
    lock.unlock();
    closing.clear();
    lock.lock();
  }
  idle_.clear();
}

}  // namespace gw::remote
