#pragma once
// Side files the engine keeps about table files (row indexes, columnar
// copies) in the `tables` folder of the app's cache folder. Each is named after
// its input's path and records the input's key (path, size, modification time,
// change time, inode, device), so a side file is used only while its input is unchanged; a stale or
// damaged one is removed when found. Side files are written under a temporary
// name and renamed; the folder is kept under a total size
// (GRIDWREN_TABLE_CACHE_MB, 2048 by default) by removing the least recently used.
#include "core/outcome.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace gw::table::cache {

struct FileKey {
  std::string path;  // absolute
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  // The change time moves with every write and no user tool can set it back
  // (touch -d and utime put back only the modification time).
  std::int64_t ctime_ns = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;

  // One line of text naming all of the above, stored in the side file.
  std::string text() const;
};

// The key of a regular file. Failure: the operating system's text.
Result<FileKey> key_of(const std::string& path);

// The cache folder for side files, created (mode 0700) if missing. Failure: a text.
Result<std::filesystem::path> folder();

// 16 hex digits of a 64-bit FNV-1a hash of `text`, for side-file names.
std::string name_hash(const std::string& text);

// "<folder>/<kind>-<hash of the key's path><suffix>".
std::filesystem::path side_file(const std::filesystem::path& folder, const std::string& kind, const FileKey& key,
                                const std::string& suffix);

// A unique temporary name beside `final_path` for writing a side file.
std::filesystem::path temp_name(const std::filesystem::path& final_path);

// Renames `temp` onto `final_path`, then removes least recently used side files
// until the folder is within its bound (never `final_path` itself).
// Failure: the operating system's text (the temporary file is removed).
Result<bool> publish(const std::filesystem::path& temp, const std::filesystem::path& final_path);

// Marks a side file as just used, for the bound's order.
void touch(const std::filesystem::path& file);

std::uint64_t limit_bytes();

}  // namespace gw::table::cache
