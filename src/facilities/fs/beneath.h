#pragma once
// Opening what a ScopedPath names without ever leaving its root: openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS, so `..`, absolute symlinks, symlinks
// climbing out and /proc magic links are refused by the kernel at the moment
// of the open, however the folders change meanwhile. Without openat2 (Linux
// before 5.6, or a sandbox that blocks it) every operation is refused: there
// is no fallback to checking paths as text.
#include "facilities/fs/fs_scope.h"

#include <sys/types.h>

#include <string>

namespace gw::facilities::beneath {

// Opens the path below its root with open(2) flags (O_CLOEXEC is added).
// `what` words the failure: "failed to <what> '<path>': <reason>".
Result<file_io::Fd> open(const ScopedPath& path, int flags, const std::string& what, mode_t mode = 0);

// The same below an already opened folder of the same root (`relative` below `path.root`).
Result<file_io::Fd> open_at(const ScopedPath& path, const std::string& relative, int flags, const std::string& what,
                            mode_t mode = 0);

// The folder holding the entry a path names, and the entry's own name, for
// the operations that act on the entry itself (remove, rename, mkdir): a final
// symlink is then the link, never its target. The root itself is no entry.
struct Entry {
  file_io::Fd folder;
  std::string name;
};
Result<Entry> entry(const ScopedPath& path, const std::string& what);

// Removes `name` inside `folder`, and with `recursive` everything below it,
// descending only through real folders (never through a symlink).
int remove_tree(int folder, const std::string& name, bool recursive);

}  // namespace gw::facilities::beneath
