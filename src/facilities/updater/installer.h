#pragma once
// Installs a verified release archive (.tar.gz or .tar.xz holding the app's
// files, the `gridwren` executable at the top) into an InstallLayout.
// The new version is unpacked beside the running one and only then made
// current by one atomic rename of the `current` symlink, so a failure at any
// earlier step leaves the installed version untouched and runnable.
#include "core/outcome.h"
#include "facilities/updater/install_layout.h"
#include "facilities/updater/version.h"

namespace gw::facilities {

Outcome install_release(const InstallLayout& layout, const Version& version, const std::filesystem::path& archive);

// Unpacks `archive` into the empty folder `destination`, refusing entries
// that would land outside it (absolute paths, "..", links leading out).
Outcome extract_archive(const std::filesystem::path& archive, const std::filesystem::path& destination);

}  // namespace gw::facilities
