/*
 * Unpacks a release archive into a staging folder, moves that folder to its version name and then
 * swaps the `current` symlink to it. install_release drives the sequence: extract, check the
 * executable, rename, switch, and prune last, once the new version is current. extract_archive
 * vets each entry's name and link target before libarchive writes anything for that entry.
 * Temporary names are created under the install root, so each rename stays within the
 * installation.
 */
#include "facilities/updater/installer.h"

#include "core/logger.h"
#include "core/system_error.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace gw::facilities {

namespace fs = std::filesystem;

namespace {

const log::Logger kLog("gridwren::facilities::updater");

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

std::string archive_error(archive* a) {
  const char* e = archive_error_string(a);
  return e != nullptr ? e : "unknown archive error";
}

Result<fs::path> make_temp_dir(const fs::path& parent, const std::string& prefix) {
  // mkdtemp overwrites the six X characters in place, so the same string holds the final name
  // afterwards.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return Result<fs::path>::failure("cannot create a folder in '" + parent.string() +
                                     "': " + system_error_text(errno));
  return fs::path(pattern);
}

void sync_dir(const fs::path& dir) {
  // Flushing a folder makes the renames in it durable. Best effort: a failure is not reported.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Removes old versions, keeping the current one and the one it replaced
// (so a user can still go back by hand).
void prune_versions(const InstallLayout& layout, const fs::path& keep_current,
                    const std::optional<fs::path>& keep_previous) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(layout.versions(), ec)) {
    const fs::path& p = entry.path();
    if (p.filename().string().rfind(".staging-", 0) == 0) continue;  // another install may be running
    // Compares the folders on disk, not their spelling, since the previous one comes from link
    // text. With 1.0 and 1.1 installed and 1.1 current, installing 1.2 removes just 1.0.
    if (fs::equivalent(p, keep_current, ec)) continue;
    if (keep_previous && fs::equivalent(p, *keep_previous, ec)) continue;
    fs::remove_all(p, ec);
  }
}

// A relative entry name with no ".." component.
bool stays_inside(const std::string& name) {
  // Compares whole components: `a/../b` is refused although it ends up inside, while `a/..b`
  // passes.
  if (name.empty() || name.front() == '/') return false;
  for (const auto& part : fs::path(name))
    if (part == "..") return false;
  return true;
}

}  // namespace

Outcome extract_archive(const fs::path& archive_path, const fs::path& destination_folder) {
  // Entries are written below the resolved folder, so no symlink sits in the
  // prefix and libarchive's symlink check covers the whole path.
  std::error_code ec;
  const fs::path destination = fs::canonical(destination_folder, ec);
  if (ec) return Outcome::failure("cannot unpack into '" + destination_folder.string() + "': " + ec.message());
  ReadArchive in(archive_read_new(), &archive_read_free);
  archive_read_support_filter_all(in.get());
  archive_read_support_format_tar(in.get());
  if (archive_read_open_filename(in.get(), archive_path.c_str(), 1 << 16) != ARCHIVE_OK)
    return Outcome::failure("cannot open the update archive: " + archive_error(in.get()));
  WriteArchive out(archive_write_disk_new(), &archive_write_free);
  // PERM applies the archive's modes without the umask. The SECURE flags back up the checks below;
  // the one against absolute paths cannot be added, because the names are made absolute before
  // writing.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  std::size_t entries = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    int r = archive_read_next_header(in.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return Outcome::failure("the update archive is damaged: " + archive_error(in.get()));
    const std::string name = archive_entry_pathname(entry);
    if (!stays_inside(name))
      return Outcome::failure("the update archive holds an entry outside its folder: '" + name + "'");
    archive_entry_set_pathname(entry, (destination / name).c_str());
    // A symbolic link may point only at something inside the release: its
    // target, taken from the link's own folder, must not climb out of it.
    if (const char* target = archive_entry_symlink(entry); target != nullptr) {
      // From lib/a, the target ../share/x becomes share/x and passes, while ../../x becomes ../x
      // and is refused; an absolute target replaces the folder when joined and fails on its
      // leading slash.
      if (!stays_inside((fs::path(name).parent_path() / target).lexically_normal().string()))
        return Outcome::failure("the update archive holds a link outside its folder: '" + name + "' -> '" + target +
                                "'");
    }
    if (const char* hard = archive_entry_hardlink(entry); hard != nullptr) {
      // Unlike a symlink's, a hard link's target is named from the archive root, so it is checked
      // and prefixed like an entry name.
      if (!stays_inside(hard))
        return Outcome::failure("the update archive holds a link outside its folder: '" + name + "'");
      archive_entry_set_hardlink(entry, (destination / hard).c_str());
    }
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
      return Outcome::failure("cannot unpack '" + name + "': " + archive_error(out.get()));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while ((r = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
        return Outcome::failure("cannot unpack '" + name + "': " + archive_error(out.get()));
    }
    // The loop must stop at the end of this entry's data; any other result, a warning included,
    // refuses the archive.
    if (r != ARCHIVE_EOF) return Outcome::failure("the update archive is damaged: " + archive_error(in.get()));
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
      return Outcome::failure("cannot unpack '" + name + "': " + archive_error(out.get()));
    ++entries;
  }
  // Closing applies attributes libarchive held back, such as folder times and modes, so its result
  // counts as well.
  if (archive_write_close(out.get()) != ARCHIVE_OK)
    return Outcome::failure("cannot finish unpacking: " + archive_error(out.get()));
  if (entries == 0) return Outcome::failure("the update archive is empty");
  return Outcome::success();
}

Outcome install_release(const InstallLayout& layout, const Version& version, const fs::path& archive) {
  std::error_code ec;
  const std::string name = version.to_string();  // canonical: digits, letters, '.', '-', '+' only
  const fs::path destination = layout.versions() / name;
  const auto previous = layout.current_target();
  // When the version is not on disk yet, equivalent is false and the install goes on.
  if (previous && fs::equivalent(*previous, destination, ec))
    return Outcome::failure("version " + name + " is already the installed version");

  fs::create_directories(layout.versions(), ec);
  if (ec) return Outcome::failure("cannot create '" + layout.versions().string() + "': " + ec.message());
  // Staged inside the versions folder so the later rename stays on one filesystem; prune_versions
  // skips the .staging- prefix.
  auto staging = make_temp_dir(layout.versions(), ".staging-" + name + "-");
  if (!staging) return Outcome::failure(staging.error());
  auto abandon = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove_all(*staging, ignored);
    kLog.error("update to " + name + " not installed: " + why);
    return Outcome::failure(why);
  };

  if (Outcome unpacked = extract_archive(archive, *staging); !unpacked.ok()) return abandon(unpacked.error());
  const fs::path executable = *staging / std::string(kExecutableName);
  // symlink_status does not follow links, so a symlink under the executable's name is refused.
  if (!fs::is_regular_file(fs::symlink_status(executable, ec)) || ::access(executable.c_str(), X_OK) != 0)
    return abandon("the update archive holds no executable '" + std::string(kExecutableName) + "' at its top");

  // A folder of this version left by an earlier, interrupted attempt is not in use: replace it.
  if (fs::exists(fs::symlink_status(destination, ec))) fs::remove_all(destination, ec);
  fs::rename(*staging, destination, ec);
  if (ec) return abandon("cannot move the new version into place: " + ec.message());
  // Flush the version folder's new name before `current` can refer to it.
  sync_dir(layout.versions());

  // Switch: a new symlink under a temporary name, renamed over `current` in one step.
  auto link_dir = make_temp_dir(layout.root, ".current-");
  if (!link_dir) return Outcome::failure(link_dir.error());
  const fs::path new_link = *link_dir / "current";
  // The target is relative to where the link ends up: it dangles inside link_dir and resolves once
  // renamed into root.
  fs::create_symlink(fs::path("versions") / name, new_link, ec);
  if (!ec) fs::rename(new_link, layout.current(), ec);
  std::error_code ignored;
  fs::remove_all(*link_dir, ignored);
  if (ec) {
    // `current` does not refer to the new folder yet, and the staging name is already gone, so
    // abandon would not remove it.
    fs::remove_all(destination, ignored);
    kLog.error("update to " + name + " not installed: cannot switch the current version: " + ec.message());
    return Outcome::failure("cannot switch to the new version: " + ec.message());
  }
  sync_dir(layout.root);
  kLog.info("installed version " + name + " in '" + layout.root.string() + "'");
  // `previous` was read before the switch; read now, it would name the new version.
  prune_versions(layout, destination, previous);
  return Outcome::success();
}

}  // namespace gw::facilities
