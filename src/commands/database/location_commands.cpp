/*
 * Works out where the app's database file lies and deletes it on request. Both commands start from
 * database_file(), which joins the config folder and a fixed file name, so they agree on the
 * location and on the error text when the folder cannot be found. Deletion takes the main file
 * first and SQLite's side files after it, stopping at the first failure. The registration function
 * at the end exposes both operations as commands that take no arguments.
 */
#include "commands/database/location_commands.h"

#include "commands/database/migrations.h"
#include "core/app_config.h"
#include "core/folders.h"
#include "core/logger.h"
#include "core/utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gw::database {

namespace {

const log::Logger kLog(kTarget);

// Removes one file; a missing file is fine. Answers false with `error` set on failure.
bool remove_if_present(const std::filesystem::path& file, bool& existed, std::string& error) {
  // lstat looks at the name itself, so a symlink whose target is gone still counts as present and
  // is unlinked.
  struct stat info {};
  existed = ::lstat(file.c_str(), &info) == 0;
  if (!existed) return true;
  // unlink never removes a directory (or the target of a symlink), so nothing
  // but this one name can go.
  if (::unlink(file.c_str()) != 0) {
    // errno is read straight after the failed call, before another library call can overwrite it.
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

Result<std::filesystem::path> database_file() {
  auto folder = folders::config_dir();
  if (!folder) return Result<std::filesystem::path>::failure(folder.error());
  return *folder / std::string(config::kDatabaseFileName);
}

Outcome get_database_path() {
  kLog.debug("get_database_path: Getting database path");
  auto file = database_file();
  if (!file) {
    kLog.error("get_database_path: Failed to get app data directory: " + file.error());
    return Outcome::failure("Failed to get app data directory: " + file.error());
  }
  std::string text = file->string();
  kLog.info("get_database_path: Database path: " + text);
  // A POSIX path is a run of arbitrary bytes, so a config folder with an odd name can fail this
  // check. The caller then gets an error instead of text that is not valid UTF-8.
  if (!is_valid_utf8(text)) {
    kLog.error("get_database_path: Failed to convert database path to string");
    return Outcome::failure("Failed to convert path to string");
  }
  return Outcome::success(text);
}

// When a side file cannot be removed, the failure is reported although the main file is already
// gone. The call can be repeated: names that no longer exist count as removed, so a second run
// gets to whatever is left.
Outcome delete_database() {
  kLog.info("delete_database: Deleting database");
  auto file = database_file();
  if (!file) {
    kLog.error("delete_database: Failed to get app data directory: " + file.error());
    return Outcome::failure("Failed to get app data directory: " + file.error());
  }

  bool existed = false;
  std::string error;
  if (!remove_if_present(*file, existed, error)) {
    kLog.error("delete_database: Failed to delete database file: " + error);
    return Outcome::failure("Failed to delete database file: " + error);
  }
  if (existed)
    kLog.info("delete_database: Database file deleted successfully");
  else
    kLog.debug("delete_database: Database file does not exist, skipping deletion");

  // SQLite's own companions of the file: a leftover write-ahead log or rollback
  // journal would be replayed into the next, freshly created database.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    // The suffix goes after the whole file name and does not replace the extension:
    // gridwren_local.db gives gridwren_local.db-wal.
    std::filesystem::path companion = file->string() + suffix;
    bool companion_existed = false;
    if (!remove_if_present(companion, companion_existed, error)) {
      kLog.error("delete_database: Failed to delete database file: " + error);
      return Outcome::failure("Failed to delete database file: " + error);
    }
    if (companion_existed) kLog.debug("delete_database: Deleted '" + companion.string() + "'");
  }

  kLog.info("delete_database: Database deletion completed");
  return Outcome::success(nullptr);
}

void register_location_commands(CommandRegistry& registry) {
  registry.add(sync_command<NoArgs>("get_database_path", Execution::Worker,
                                    [](const NoArgs&, const Caller&) { return get_database_path(); }));
  registry.add(sync_command<NoArgs>("delete_database", Execution::Blocking,
                                    [](const NoArgs&, const Caller&) { return delete_database(); }));
}

}  // namespace gw::database
