#pragma once
// Server sessions kept open between requests, per connection record: a page
// or a query takes an idle session of its record (or opens one), and gives it
// back when done. A session idle for longer than the idle limit is closed by
// the pool's own thread, so an app left open holds no server sessions.
#include "commands/database_remote/connection_settings.h"
#include "commands/database_remote/pg_client.h"
#include "core/outcome.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gw::remote {

// Asked only when a new session must be opened: the password to send, or
// nullopt for none. Failure: why it could not be read (the keyring's text).
using PasswordSource = std::function<Result<std::optional<std::string>>()>;

class SessionPool;

// One session lent out. Given back to the pool when dropped, unless it was
// lost or `discard` was called (a session in an unknown state is closed).
class Lease {
 public:
  Lease(SessionPool* pool, std::string key, PgConn conn) : pool_(pool), key_(std::move(key)), conn_(std::move(conn)) {}
  Lease(Lease&&) noexcept = default;
  Lease& operator=(Lease&&) = delete;
  Lease(const Lease&) = delete;
  ~Lease();
  PGconn* get() const { return conn_.get(); }
  void discard() { conn_.reset(); }

 private:
  SessionPool* pool_;
  std::string key_;
  PgConn conn_;
};

class SessionPool {
 public:
  explicit SessionPool(std::chrono::milliseconds idle_limit = std::chrono::seconds(60), std::size_t idle_per_key = 4);
  ~SessionPool();
  SessionPool(const SessionPool&) = delete;
  SessionPool& operator=(const SessionPool&) = delete;

  // An idle session of these settings, or a new one.
  Result<Lease> acquire(const ConnectionSettings& settings, const PasswordSource& password);
  // Closes every idle session of the record `id` (it was edited or removed);
  // sessions lent out are closed when given back.
  void close_record(const std::string& id);
  std::size_t idle_sessions() const;

 private:
  friend class Lease;
  struct Idle {
    PgConn conn;
    std::chrono::steady_clock::time_point since;
  };
  void give_back(const std::string& key, PgConn conn);
  void reap_loop();

  const std::chrono::milliseconds idle_limit_;
  const std::size_t idle_per_key_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, std::vector<Idle>> idle_;
  // Bumped by close_record: a session lent out before it is not given back.
  std::map<std::string, std::uint64_t> generation_;
  std::map<const PGconn*, std::uint64_t> lent_generation_;
  std::thread reaper_;
};

}  // namespace gw::remote
