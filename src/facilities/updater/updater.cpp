/*
 * Finds, fetches, checks and installs a newer release. check() fills in the manifest address,
 * reads the answer through parse_manifest() and hands back an UpdateInfo only when its version is
 * higher than the running one. download() and install() then take that UpdateInfo, and both go
 * through verify(), which ties the archive's signature to the version number. Until verify() has
 * passed, the version is only a claim of the manifest. Updater keeps nothing between calls but its
 * settings, so the caller carries the UpdateInfo and the archive's path from step to step.
 */
#include "facilities/updater/updater.h"

#include "core/app_config.h"
#include "core/logger.h"
#include "facilities/updater/installer.h"
#include "facilities/updater/minisign.h"

#include <sys/utsname.h>

#include <sstream>

namespace gw::facilities {

namespace fs = std::filesystem;

namespace {

const log::Logger kLog("gridwren::facilities::updater");
constexpr std::size_t kMaxManifestBytes = 1 << 20;

// Feeds both {{arch}} in the manifest address and the default target, so the two agree on the
// spelling. If uname() fails, x86_64 is assumed.
std::string machine_arch() {
  utsname u{};
  if (::uname(&u) != 0) return "x86_64";
  std::string m = u.machine;
  return m == "amd64" ? "x86_64" : m;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that itself contains `from` is
  // not expanded again. `from` must not be empty: an empty pattern matches everywhere and the loop
  // would not end.
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

// Whether the signed trusted comment names `version` ("gridwren 0.2.0", as the
// release tooling signs): one of its words, with or without a leading 'v',
// is that version exactly (build data included). The manifest itself is not
// signed, so without this an archive signed for an old release could be
// offered under a new version number and installed again.
bool names_version(const std::string& comment, const Version& version) {
  std::istringstream words(comment);
  for (std::string word; words >> word;) {
    auto named = Version::parse(word);
    // Version's == ignores build data, so it is compared separately: 0.2.0+1 does not stand for
    // 0.2.0+2. Words that are no version, such as "gridwren", fail to parse and are passed over.
    if (named && *named == version && named->build == version.build) return true;
  }
  return false;
}

// A field that is absent or not a string reads as "", so callers need only one test for a missing
// value.
std::string string_field(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

UpdaterSettings UpdaterSettings::app_default() {
  UpdaterSettings s;
  s.manifest_url = std::string(config::update_manifest_url());
  s.public_key = std::string(config::updater_public_key());
  s.current_version = std::string(config::kVersion);
  s.target = "linux-" + machine_arch();
  return s;
}

Result<UpdateInfo> parse_manifest(std::string_view text, std::string_view target) {
  using R = Result<UpdateInfo>;
  // With exceptions turned off, malformed text yields a discarded value, which the next line turns
  // into a failure.
  json manifest = json::parse(text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return R::failure("the update manifest is not a JSON object");
  auto version = Version::parse(string_field(manifest, "version"));
  if (!version) return R::failure("the update manifest has no valid version: " + version.error());
  UpdateInfo info;
  // Stored in canonical form ("v1.2.0" becomes "1.2.0"); check() relies on this text parsing
  // again.
  info.version = version->to_string();
  info.body = string_field(manifest, "notes");
  info.date = string_field(manifest, "pub_date");
  // Once "platforms" is present, the top-level "url" and "signature" are no longer looked at, even
  // when the target is missing from it.
  const json* entry = &manifest;
  if (auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    if (!platforms->is_object() || !platforms->contains(std::string(target)))
      return R::failure("the update manifest offers no release for " + std::string(target));
    entry = &(*platforms)[std::string(target)];
  }
  info.url = string_field(*entry, "url");
  info.signature = string_field(*entry, "signature");
  if (info.url.empty() || info.signature.empty())
    return R::failure("the update manifest lacks the release address or its signature");
  return info;
}

Result<std::optional<UpdateInfo>> Updater::check() const {
  using R = Result<std::optional<UpdateInfo>>;
  // The key is not used here, but without one no download could be verified, so the check stops
  // before going to the network.
  if (auto key = MinisignPublicKey::parse(settings_.public_key); !key)
    return R::failure("updates cannot be verified: no valid updater public key is configured");
  auto current = Version::parse(settings_.current_version);
  if (!current) return R::failure(current.error());
  std::string url = settings_.manifest_url;
  // {{target}} becomes the bare system name, not settings_.target: "{{target}}-{{arch}}" gives
  // "linux-x86_64".
  replace_all(url, "{{target}}", "linux");
  replace_all(url, "{{arch}}", machine_arch());
  replace_all(url, "{{current_version}}", current->to_string());
  auto text = download_text(url, kMaxManifestBytes);
  if (!text) return R::failure(text.error());
  if (!text->has_value()) return std::optional<UpdateInfo>();
  auto info = parse_manifest(**text, settings_.target);
  if (!info) return R::failure(info.error());
  // Dereferenced untested because parse_manifest() stored a version it had parsed. Build data does
  // not count, so 0.2.0+5 is not offered over 0.2.0.
  if (*Version::parse(info->version) <= *current) return std::optional<UpdateInfo>();
  if (auto ok = check_update_url(info->url); !ok.ok()) return R::failure(ok.error());
  info.value().current_version = current->to_string();
  kLog.info("update available: " + info->version + " (installed " + current->to_string() + ")");
  return std::optional<UpdateInfo>(std::move(info).value());
}

// Running 0.3.0, an offer of 0.2.0 stops at the version comparison, before the file is read. An
// archive signed as "gridwren 0.2.0" but offered as 0.4.0 gets past that and the signature check,
// and is refused by names_version(). The trusted comment is read only after verify_minisign() has
// succeeded.
Outcome Updater::verify(const UpdateInfo& update, const fs::path& artifact) const {
  auto key = MinisignPublicKey::parse(settings_.public_key);
  if (!key) return Outcome::failure("updates cannot be verified: no valid updater public key is configured");
  auto version = Version::parse(update.version);
  if (!version) return Outcome::failure(version.error());
  // Never a step back or sideways, whatever offered it.
  auto current = Version::parse(settings_.current_version);
  if (!current) return Outcome::failure(current.error());
  if (*version <= *current)
    return Outcome::failure("version " + version->to_string() + " is not newer than the running version " +
                            current->to_string());
  auto verified = verify_minisign(*key, update.signature, artifact);
  if (!verified) return Outcome::failure(verified.error());
  if (!names_version(verified->trusted_comment, *version))
    return Outcome::failure("signature verification failed: the signed trusted comment does not name version " +
                            version->to_string() + " (it reads '" + verified->trusted_comment + "')");
  return Outcome::success();
}

Outcome Updater::download(const UpdateInfo& update, const fs::path& destination,
                          const DownloadProgress& progress) const {
  // Either failure removes the file, so one left at `destination` after success has been verified.
  // Errors from the removal are dropped so that the first failure is the one reported.
  if (Outcome done = download_file(update.url, destination, progress); !done.ok()) {
    std::error_code ec;
    fs::remove(destination, ec);
    return done;
  }
  if (Outcome ok = verify(update, destination); !ok.ok()) {
    std::error_code ec;
    fs::remove(destination, ec);
    kLog.error("refused the update to " + update.version + ": " + ok.error());
    return ok;
  }
  return Outcome::success();
}

Result<InstallLayout> Updater::layout() const {
  if (settings_.install_root) return InstallLayout{*settings_.install_root};
  if (auto layout = InstallLayout::containing(running_executable())) return *layout;
  return Result<InstallLayout>::failure(
      "this copy of Grid Wren was not installed by its installer, so it cannot update itself");
}

Outcome Updater::install(const UpdateInfo& update, const fs::path& artifact) const {
  // Checked again: the file sat on disk between download and install.
  if (Outcome ok = verify(update, artifact); !ok.ok()) return ok;
  // `this->` is needed because the local variable hides the method of the same name.
  auto layout = this->layout();
  if (!layout) return Outcome::failure(layout.error());
  auto version = Version::parse(update.version);
  if (!version) return Outcome::failure(version.error());
  return install_release(*layout, *version, artifact);
}

}  // namespace gw::facilities
