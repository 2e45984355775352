#pragma once
// The well-known folders the front end may ask for by name ("appData",
// "download", "home", "temp", ...). Nothing is created here.
#include "core/outcome.h"
#include "platform/user_folders.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw::facilities {

class BaseDirectories {
 public:
  // The user's own folders ("desktop", "document", ...) come from
  // `user_folders`; without it they answer that they are not configured.
  explicit BaseDirectories(std::shared_ptr<const platform::UserFolders> user_folders = nullptr)
      : user_folders_(std::move(user_folders)) {}

  Result<std::filesystem::path> resolve(std::string_view name) const;

 private:
  std::shared_ptr<const platform::UserFolders> user_folders_;
};

// Every name BaseDirectories knows, for error texts and docs.
const std::vector<std::string>& base_directory_names();

}  // namespace gw::facilities
