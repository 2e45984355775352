#include "commands/table/engine_process/temp_journal.h"

#include "commands/table/common/cache_dir.h"
#include "core/logger.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace gw::table::temp_journal {

namespace fs = std::filesystem;

namespace {

const log::Logger kLog("gridwren::commands::table::engine_process");

// The process's start time in clock ticks since boot (field 22 of
// /proc/<pid>/stat): with the pid it names one run, even after the pid is reused.
std::string start_time_of(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return {};
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return field;
  return {};
}

fs::path folder_or_default(const fs::path& folder) {
  if (!folder.empty()) return folder;
  auto cache = cache_dir();
  return cache ? *cache / "pending-outputs" : fs::path();
}

class Journal {
 public:
  void change(const std::string& given, bool created) {
    // The engine works in the host's folder, so a relative name means the same here.
    std::error_code ec;
    const fs::path absolute = fs::absolute(given, ec);
    const std::string path = (ec ? fs::path(given) : absolute).lexically_normal().string();
    std::lock_guard lock(mutex_);
    if (created ? !paths_.insert(path).second : paths_.erase(path) == 0) return;
    write();
  }

 private:
  // The whole list is rewritten under a temporary name and renamed: a kill
  // at any moment leaves the old list or the new one, never half of one.
  void write() {
    if (file_.empty()) {
      const fs::path dir = folder_or_default({});
      if (dir.empty()) return;
      std::error_code ec;
      fs::create_directories(dir, ec);
      ::chmod(dir.c_str(), 0700);
      file_ = dir / (std::to_string(::getpid()) + "-" + start_time_of(::getpid()) + ".list");
    }
    if (paths_.empty()) {
      ::unlink(file_.c_str());
      return;
    }
    const fs::path temp = file_.string() + ".new";
    {
      std::ofstream out(temp, std::ios::trunc);
      for (const auto& p : paths_) out << p << '\n';
    }
    ::rename(temp.c_str(), file_.c_str());
  }

  std::mutex mutex_;
  std::set<std::string> paths_;
  fs::path file_;
};

Journal& journal() {
  static Journal* j = new Journal();  // detached reader threads may use it while the process exits
  return *j;
}

// Only what the engine makes under a temporary name, or a reservation that
// never received its content, is removed; a listed path that is anything else
// by now (a finished output, a folder, a link) stays.
bool is_leftover(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::string name = path.filename().string();
  const bool temporary_name = name.size() > 1 && name[0] == '.' && name.find(".part") != std::string::npos;
  return temporary_name || st.st_size == 0;
}

}  // namespace

void add(const std::string& path) { journal().change(path, true); }
void remove(const std::string& path) { journal().change(path, false); }

std::size_t remove_leftovers_of_ended_runs(const fs::path& folder) {
  const fs::path dir = folder_or_default(folder);
  std::size_t removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const auto dash = name.find('-');
    if (dash == std::string::npos || !name.ends_with(".list")) continue;
    const long pid = std::strtol(name.c_str(), nullptr, 10);
    const std::string started = name.substr(dash + 1, name.size() - dash - 1 - 5);
    if (pid > 0 && start_time_of(pid) == started) continue;  // that run is still going
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] != '/' || !is_leftover(line)) continue;
      if (::unlink(line.c_str()) == 0) {
        ++removed;
        kLog.info("[table_engine] Removed '" + line + "', left behind by a run that was stopped");
      }
    }
    ::unlink(entry.path().c_str());
  }
  return removed;
}

}  // namespace gw::table::temp_journal
