/*
 * Brings a database up to date by running the up steps it has no record of, in version order, and
 * recording each one in a table of that same database. The recorded history is checked before the
 * first step runs, and a record marked failed or a differing checksum stops the call. Each step
 * commits together with its record, so a failure part-way keeps the earlier steps and the next
 * call resumes at the one that failed.
 */
#include "facilities/sql/migrator.h"

#include "core/logger.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace gw::sql {

namespace {

const log::Logger kLog("gridwren::facilities::sql");

std::string label(const Migration& m) { return std::to_string(m.version) + " (" + m.description + ")"; }

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Applied {
  bool success = false;
  std::string checksum;
};

Status ensure_bookkeeping(Connection& c) {
  return c.exec_script("CREATE TABLE IF NOT EXISTS " + std::string(kMigrationsTable) +
                       " (\n"
                       "    version INTEGER PRIMARY KEY,\n"
                       "    description TEXT NOT NULL,\n"
                       "    installed_on INTEGER NOT NULL,\n"
                       "    success INTEGER NOT NULL,\n"
                       "    checksum TEXT NOT NULL,\n"
                       "    execution_time_ms REAL NOT NULL\n"
                       ")");
}

// Keyed by version, which is the table's primary key, so no record can overwrite another in the
// map. The table must exist by now, or the SELECT fails.
Result<std::map<std::int64_t, Applied>> read_applied(Connection& c) {
  using R = Result<std::map<std::int64_t, Applied>>;
  auto rows = c.select("SELECT version, success, checksum FROM " + std::string(kMigrationsTable), json::array());
  if (!rows) return R::failure(rows.error());
  std::map<std::int64_t, Applied> applied;
  for (const auto& row : *rows) {
    applied[row.at("version").get<std::int64_t>()] =
        Applied{row.at("success").get<std::int64_t>() != 0, row.at("checksum").get<std::string>()};
  }
  return applied;
}

// Runs one step and writes its record in a single transaction. Taking the
// write lock first and re-reading the record inside it keeps two openers of
// the same file (two loads at once) from running a step twice.
Result<bool> apply_one(Connection& c, const Migration& m, const std::string& checksum) {
  // If this fails no transaction was opened, so the error returns without a rollback.
  if (auto s = c.exec_script("BEGIN IMMEDIATE"); !s) return Result<bool>::failure(s.error());
  auto rollback = [&c](std::string error) {
    (void)c.exec_script("ROLLBACK");
    return Result<bool>::failure(std::move(error));
  };
  auto present =
      c.select("SELECT 1 FROM " + std::string(kMigrationsTable) + " WHERE version = $1", json::array({m.version}));
  if (!present) return rollback(present.error());
  if (!present->empty()) {
    (void)c.exec_script("ROLLBACK");
    // False means another opener recorded the step after the caller read the table; it counts as
    // done, not as an error.
    return false;
  }
  const auto started = std::chrono::steady_clock::now();
  // The script runs inside the transaction opened above, so it must not hold its own BEGIN, which
  // SQLite refuses there, or a COMMIT, which would separate the step from its record.
  if (auto s = c.exec_script(m.sql); !s) return rollback(s.error());
  const double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  // Success is written as a literal 1 because a failing step takes its record away with the
  // rollback. The time covers the script alone, not the wait for the lock or the commit.
  auto recorded = c.execute("INSERT INTO " + std::string(kMigrationsTable) +
                                " (version, description, installed_on, success, checksum, execution_time_ms)"
                                " VALUES ($1, $2, $3, 1, $4, $5)",
                            json::array({m.version, m.description, now_ms(), checksum, elapsed_ms}));
  if (!recorded) return rollback(recorded.error());
  // A COMMIT that fails can leave the transaction open, and the rollback frees the connection for
  // later use.
  if (auto s = c.exec_script("COMMIT"); !s) return rollback(s.error());
  return true;
}

}  // namespace

// SHA-256 over the exact bytes of the script, so even a changed space or comment gives another
// checksum.
std::string migration_checksum(const std::string& script) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script.data()), script.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(sizeof digest * 2);
  // High half first, two digits a byte: 0xA7 gives 10 and 7, hence "a7", and the 32 bytes make 64
  // characters.
  for (unsigned char b : digest) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 0xf]);
  }
  return hex;
}

Result<std::vector<std::int64_t>> apply_migrations(Connection& connection, std::vector<Migration> migrations) {
  using R = Result<std::vector<std::int64_t>>;
  std::erase_if(migrations, [](const Migration& m) { return m.kind != MigrationKind::Up; });
  std::sort(migrations.begin(), migrations.end(), [](const auto& a, const auto& b) { return a.version < b.version; });

  if (auto s = ensure_bookkeeping(connection); !s)
    return R::failure("unable to create the migrations table: " + s.error());
  auto applied = read_applied(connection);
  if (!applied) return R::failure("unable to read the applied migrations: " + applied.error());

  // Refuse before changing anything: a failed step left the schema in an
  // unknown state, and an edited script means the recorded schema is not the
  // one this build expects. Released scripts are never edited; a schema
  // change is always a new version.
  for (const auto& [version, record] : *applied) {
    if (!record.success)
      return R::failure("migration " + std::to_string(version) +
                        " failed earlier and left the database dirty; it must be repaired before it can be migrated");
  }
  for (const auto& m : migrations) {
    auto it = applied->find(m.version);
    if (it != applied->end() && it->second.checksum != migration_checksum(m.sql))
      return R::failure(
          "migration " + label(m) +
          " was applied with a different script (checksum mismatch); applied migrations must not be edited");
  }

  // With version 1 recorded and 3, 1, 2 passed in, the sorted loop skips 1, runs 2 and then 3, and
  // returns [2, 3].
  std::vector<std::int64_t> ran;
  for (const auto& m : migrations) {
    if (applied->count(m.version) != 0) continue;
    auto done = apply_one(connection, m, migration_checksum(m.sql));
    if (!done) return R::failure("migration " + label(m) + " failed: " + done.error());
    if (*done) {
      kLog.info("applied migration " + label(m));
      ran.push_back(m.version);
    }
  }
  return ran;
}

}  // namespace gw::sql
