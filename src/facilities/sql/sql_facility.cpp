/*
 * Keeps one connection pool per connection string and routes queries to it. Loading builds and
 * migrates a new pool aside, then swaps it into the map; queries look the pool up and borrow a
 * connection for one statement. The mutex covers just the map lookups and changes, so file work,
 * migrations and queries run outside it and a load can overlap a query; lease handles that
 * overlap.
 */
#include "facilities/sql/sql_facility.h"

#include "core/logger.h"
#include "facilities/sql/connection_url.h"
#include "facilities/sql/migrator.h"

#include <system_error>

namespace gw::sql {

namespace {
const log::Logger kLog("gridwren::facilities::sql");
}

void SqlFacility::add_migrations(const std::string& url, std::vector<Migration> migrations) {
  std::lock_guard lock(mutex_);
  // Takes effect at the next load; a pool already open is not migrated by this call.
  migrations_[url] = std::move(migrations);
}

bool SqlFacility::has_migrations(const std::string& url) const {
  std::lock_guard lock(mutex_);
  return migrations_.count(url) != 0;
}

Result<std::string> SqlFacility::load(const std::string& url) {
  using R = Result<std::string>;
  auto file = database_file_for(url);
  if (!file) return R::failure(file.error());

  std::error_code ec;
  std::filesystem::create_directories(file->parent_path(), ec);
  if (ec) return R::failure("unable to create the folder '" + file->parent_path().string() + "': " + ec.message());

  // A copy, because apply_migrations consumes its list and a later load of the same string needs
  // it again.
  std::vector<Migration> migrations;
  {
    std::lock_guard lock(mutex_);
    if (auto it = migrations_.find(url); it != migrations_.end()) migrations = it->second;
  }

  // Always a fresh pool: if the file was deleted since the last load, the old
  // connections still point at the unlinked file, and this load must create
  // and migrate a new one.
  auto pool = ConnectionPool::create(*file, kConnectionsPerDatabase);
  {
    auto connection = pool->acquire();
    if (!connection) return R::failure(connection.error());
    if (!migrations.empty()) {
      auto ran = apply_migrations(**connection, std::move(migrations));
      if (!ran) {
        kLog.error("loading '" + url + "' failed: " + ran.error());
        // The new pool was not published yet, so a pool from an earlier load stays in the map and
        // keeps serving.
        pool->close();
        return R::failure(ran.error());
      }
    }
  }

  std::shared_ptr<ConnectionPool> previous;
  {
    std::lock_guard lock(mutex_);
    // Swapped under the lock but closed after it: a lookup finds either the old pool or the new
    // one, with no gap between them.
    previous = std::exchange(pools_[url], pool);
  }
  if (previous) previous->close();
  kLog.debug("loaded database '" + url + "' from '" + file->string() + "'");
  return url;
}

Result<ConnectionPool::Lease> SqlFacility::lease(const std::string& url) {
  // Returns a shared_ptr copy, so the pool object survives a concurrent load or close that drops
  // it from the map.
  auto current = [&] {
    std::lock_guard lock(mutex_);
    auto it = pools_.find(url);
    return it != pools_.end() ? it->second : nullptr;
  };
  auto pool = current();
  if (!pool) return Result<ConnectionPool::Lease>::failure("database '" + url + "' is not loaded; load it first");
  auto connection = pool->acquire();
  // A load that ran meanwhile replaced (and closed) the pool this call found:
  // use the new one rather than failing a call that arrived in between.
  if (!connection && pool->closed()) {
    // Tried once: after a plain close there is no replacement, and the original error is returned.
    if (auto replacement = current(); replacement && replacement != pool) return replacement->acquire();
  }
  return connection;
}

Result<json> SqlFacility::select(const std::string& url, const std::string& query, const json& values) {
  auto connection = lease(url);
  if (!connection) return Result<json>::failure(connection.error());
  return (*connection)->select(query, values);
}

Result<ExecuteResult> SqlFacility::execute(const std::string& url, const std::string& query, const json& values) {
  auto connection = lease(url);
  if (!connection) return Result<ExecuteResult>::failure(connection.error());
  return (*connection)->execute(query, values);
}

bool SqlFacility::close(const std::optional<std::string>& url) {
  std::vector<std::shared_ptr<ConnectionPool>> closing;
  {
    std::lock_guard lock(mutex_);
    if (!url) {
      for (auto& [name, pool] : pools_) closing.push_back(pool);
      pools_.clear();
    } else if (auto it = pools_.find(*url); it != pools_.end()) {
      closing.push_back(it->second);
      pools_.erase(it);
    }
  }
  for (auto& pool : closing) pool->close();
  return !closing.empty();
}

}  // namespace gw::sql
