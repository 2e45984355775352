#pragma once
// The host's record of the temporary files its engines announced and have
// not yet renamed or removed, kept on disk in
// <cache folder>/pending-outputs/<host pid>-<host start time>.list, so that a
// run that was killed (host and engine together, or the host while the
// engine was writing) leaves a list of what it left behind. The next start
// removes those leftovers: hidden ".…part" files (an output or side file under
// its temporary name) and empty files (a query result reserved but never
// written), and nothing else, whatever the list says.
#include <filesystem>
#include <string>

namespace gw::table::temp_journal {

// Records that `path` is about to be created / was renamed or removed.
void add(const std::string& path);
void remove(const std::string& path);

// Removes the leftovers listed by runs whose host process has ended, and
// their lists. `folder` empty: the app's cache folder. Answers how many files
// were removed.
std::size_t remove_leftovers_of_ended_runs(const std::filesystem::path& folder = {});

}  // namespace gw::table::temp_journal
