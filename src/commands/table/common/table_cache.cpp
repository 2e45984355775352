/*
 * Keeps side files in one bounded folder. The functions chain: key_of and folder feed side_file,
 * temp_name gives the name to write under, and publish renames the result and trims the folder. No
 * index is stored: the files' modification times record their use, which touch refreshes and trim
 * sorts by.
 */
#include "commands/table/common/table_cache.h"

#include "commands/table/common/cache_dir.h"
#include "commands/table/common/job.h"
#include "commands/table/common/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace gw::table::cache {

namespace {

// Side-file names outlive the process, so a changed constant or step order would orphan existing
// files. The unsigned char keeps bytes above 127 from being sign-extended into the hash.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Removes the oldest files until the total fits. With a bound of 100 and files of 60, 50 and 30,
// oldest first, the total of 140 drops to 80 after one removal and the loop stops. `keep` counts
// towards the total but stays, so the folder can remain above the bound.
void trim(const std::filesystem::path& dir, const std::filesystem::path& keep) {
  struct Entry {
    std::filesystem::path path;
    std::uint64_t size;
    std::int64_t used;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
    struct stat st {};
    if (::lstat(item.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    total += size;
    entries.push_back(
        {item.path(), size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
  }
  const std::uint64_t bound = limit_bytes();
  if (total <= bound) return;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  const std::int64_t day_ago = static_cast<std::int64_t>(std::time(nullptr) - 24 * 3600) * 1000000000;
  for (const auto& e : entries) {
    if (total <= bound) break;
    if (e.path == keep) continue;
    // A temporary name may be another job's side file being written; one
    // older than a day was left by an engine that died.
    if (e.path.filename().string().front() == '.' && e.used > day_ago) continue;
    if (::unlink(e.path.c_str()) == 0) total -= e.size;
  }
}

}  // namespace

std::string FileKey::text() const {
  return "path=" + path + " size=" + std::to_string(size) + " mtime_ns=" + std::to_string(mtime_ns) +
         " ctime_ns=" + std::to_string(ctime_ns) + " inode=" + std::to_string(inode) +
         " device=" + std::to_string(device);
}

Result<FileKey> key_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Result<FileKey>::failure(os_error_text(errno));
  if (!S_ISREG(st.st_mode))
    return Result<FileKey>::failure(os_error_text(S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile));
  FileKey key;
  std::error_code ec;
  // Only the text is normalised and links are not resolved: from /data, `./a/../b.csv` becomes
  // /data/b.csv. The size and times come from a link's target.
  key.path = std::filesystem::absolute(path, ec).lexically_normal().string();
  key.size = static_cast<std::uint64_t>(st.st_size);
  key.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  key.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  key.inode = static_cast<std::uint64_t>(st.st_ino);
  key.device = static_cast<std::uint64_t>(st.st_dev);
  return key;
}

Result<std::filesystem::path> folder() {
  using R = Result<std::filesystem::path>;
  // In the engine process the host resolves the folder for each call.
  const job::Job* current = job::current();
  std::filesystem::path base;
  if (current != nullptr && !current->cache_dir.empty()) {
    base = current->cache_dir;
  } else {
    auto resolved = cache_dir();
    if (!resolved) return R::failure(resolved.error());
    base = *resolved;
  }
  const std::filesystem::path dir = base / "tables";
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  // mkdir gives the folder mode 0700 from the start. EEXIST also covers a file or link of that
  // name, which is why lstat follows: a link fails with ENOTDIR even if it leads to a folder.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return R::failure(os_error_text(errno));
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return R::failure(os_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return R::failure(os_error_text(ENOTDIR));
  return dir;
}

std::string name_hash(const std::string& text) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(text)));
  return hex;
}

std::filesystem::path side_file(const std::filesystem::path& folder, const std::string& kind, const FileKey& key,
                                const std::string& suffix) {
  // Only the path is hashed, so a changed input gets the same name and its new side file replaces
  // the old one.
  return folder / (kind + "-" + name_hash(key.path) + suffix);
}

std::filesystem::path temp_name(const std::filesystem::path& final_path) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(rng()));
  // The leading dot is how trim recognises a temporary name, and the shared folder lets publish
  // use a plain rename.
  return final_path.parent_path() / ("." + final_path.filename().string() + "." + tag + ".part");
}

Result<bool> publish(const std::filesystem::path& temp, const std::filesystem::path& final_path) {
  if (::rename(temp.c_str(), final_path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    return Result<bool>::failure(os_error_text(e));
  }
  trim(final_path.parent_path(), final_path);
  return true;
}

void touch(const std::filesystem::path& file) { ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0); }

// The variable counts mebibytes: `512` gives 536870912 bytes. Text with trailing characters, such
// as `512MB`, leaves the default in place.
std::uint64_t limit_bytes() {
  const char* text = std::getenv("GRIDWREN_TABLE_CACHE_MB");
  std::uint64_t mb = 2048;
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end != nullptr && *end == '\0') mb = v;
  }
  return mb * 1024 * 1024;
}

}  // namespace gw::table::cache
