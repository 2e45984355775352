#pragma once
// Checks the release manifest, downloads the release for this platform,
// verifies its minisign signature and installs it (see docs/updates.md).
#include "core/outcome.h"
#include "facilities/updater/download.h"
#include "facilities/updater/install_layout.h"
#include "facilities/updater/version.h"

#include <filesystem>
#include <optional>
#include <string>

namespace gw::facilities {

struct UpdaterSettings {
  // May hold {{target}}, {{arch}} and {{current_version}}, filled in before fetching.
  std::string manifest_url;
  // The minisign public key: the base64 of the two-line key file.
  std::string public_key;
  std::string current_version;
  // The platform key looked up in the manifest's "platforms", e.g. "linux-x86_64".
  std::string target;
  // Where this copy is installed; unset: worked out from the running executable.
  std::optional<std::filesystem::path> install_root;

  // The build's settings: manifest URL, public key and version compiled in.
  static UpdaterSettings app_default();
};

struct UpdateInfo {
  std::string version;  // canonical form
  std::string current_version;
  std::string date;       // pub_date as given, may be empty
  std::string body;       // release notes, may be empty
  std::string url;        // the release archive
  std::string signature;  // minisign signature (text or base64 of it)
};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  // The newer release the manifest offers, or nullopt when this version is current.
  Result<std::optional<UpdateInfo>> check() const;
  // Downloads the release into `destination` and verifies its signature; an
  // artifact that does not verify is deleted and refused.
  Outcome download(const UpdateInfo& update, const std::filesystem::path& destination,
                   const DownloadProgress& progress) const;
  // Installs a downloaded, verified artifact (its signature is checked again).
  Outcome install(const UpdateInfo& update, const std::filesystem::path& artifact) const;

  const UpdaterSettings& settings() const { return settings_; }
  Result<InstallLayout> layout() const;

 private:
  Outcome verify(const UpdateInfo& update, const std::filesystem::path& artifact) const;
  UpdaterSettings settings_;
};

// Reads a manifest: {"version", "notes"?, "pub_date"?, "platforms": {target: {"url", "signature"}}}
// or the same with "url" and "signature" at the top level.
Result<UpdateInfo> parse_manifest(std::string_view text, std::string_view target);

}  // namespace gw::facilities
