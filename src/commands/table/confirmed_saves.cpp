#include "commands/table/confirmed_saves.h"

#include <filesystem>

namespace gw::table {

namespace {

// The same file named two ways ("a/./b.csv", "a/b.csv") is one consent; the
// name is not resolved further, so a link chosen in the dialog stays the link.
std::string key_of(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

void ConfirmedSaves::confirm(const std::string& path) {
  if (path.empty()) return;
  std::lock_guard lock(mutex_);
  paths_.insert(key_of(path));
}

bool ConfirmedSaves::take(const std::string& path) {
  if (path.empty()) return false;
  std::lock_guard lock(mutex_);
  return paths_.erase(key_of(path)) > 0;
}

}  // namespace gw::table
