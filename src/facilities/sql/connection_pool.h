#pragma once
// A few connections to one database file, handed out one caller at a time.
// Readers run side by side (WAL); writers queue on SQLite's busy timeout.
#include "facilities/sql/connection.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace gw::sql {

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
 public:
  // Borrowed connection; it goes back to its pool (or is closed, when the pool
  // was closed meanwhile) when the last copy is released.
  using Lease = std::shared_ptr<Connection>;

  static std::shared_ptr<ConnectionPool> create(std::filesystem::path file, std::size_t max_connections);

  // Waits while every connection is busy; fails when the pool was closed or
  // the file cannot be opened.
  Result<Lease> acquire();
  // Closes idle connections now and busy ones when they come back.
  void close();
  bool closed();

  const std::filesystem::path& file() const { return file_; }

 private:
  ConnectionPool(std::filesystem::path file, std::size_t max_connections)
      : file_(std::move(file)), max_(max_connections) {}
  void give_back(Connection* connection);

  const std::filesystem::path file_;
  const std::size_t max_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;  // idle + lent out + being opened
  bool closed_ = false;
};

}  // namespace gw::sql
