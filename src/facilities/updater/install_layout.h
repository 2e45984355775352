#pragma once
// Where an installed copy lives (see docs/updates.md):
//   <root>/versions/<version>/gridwren   one folder per installed version
//   <root>/current -> versions/<version> the version that runs, switched atomically
#include <filesystem>
#include <optional>
#include <string>

namespace gw::facilities {

inline constexpr std::string_view kExecutableName = "gridwren";

struct InstallLayout {
  std::filesystem::path root;

  std::filesystem::path versions() const { return root / "versions"; }
  std::filesystem::path current() const { return root / "current"; }
  // The folder `current` points at, if it exists.
  std::optional<std::filesystem::path> current_target() const;

  // The layout an executable belongs to: it must sit in <root>/versions/<v>/
  // with <root>/current beside the versions folder.
  static std::optional<InstallLayout> containing(const std::filesystem::path& executable);
};

// The running executable (/proc/self/exe).
std::filesystem::path running_executable();

}  // namespace gw::facilities
