#pragma once
// The SQL facility: databases addressed by connection string
// ("sqlite:<file name>" in the configuration folder), each loaded as a small
// connection pool that every later select/execute of that string uses.
#include "facilities/sql/connection.h"
#include "facilities/sql/connection_pool.h"
#include "facilities/sql/migration.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gw::sql {

class SqlFacility {
 public:
  static constexpr std::size_t kConnectionsPerDatabase = 4;

  // Migrations applied whenever `url` is loaded. Registering again replaces the list.
  void add_migrations(const std::string& url, std::vector<Migration> migrations);
  bool has_migrations(const std::string& url) const;

  // Creates the folder and the file when missing, applies pending migrations
  // and (re)opens the pool for `url`. Answers the handle: the connection string.
  Result<std::string> load(const std::string& url);
  Result<json> select(const std::string& url, const std::string& query, const json& values);
  Result<ExecuteResult> execute(const std::string& url, const std::string& query, const json& values);
  // Closes one database, or all when `url` is empty; false when nothing was open.
  bool close(const std::optional<std::string>& url);

 private:
  Result<ConnectionPool::Lease> lease(const std::string& url);

  mutable std::mutex mutex_;  // guards the two maps, for one lookup or change at a time
  std::map<std::string, std::vector<Migration>> migrations_;
  std::map<std::string, std::shared_ptr<ConnectionPool>> pools_;
};

}  // namespace gw::sql
