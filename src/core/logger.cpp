/*
 * Formats records and appends them to the console and the log file, both optional. One
 * process-wide State holds the settings and the file descriptor, and install, uninstall and write
 * each take its mutex, so lines from different threads do not mix. A record written before
 * install, or less severe than the chosen level, is dropped.
 */
#include "core/logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>

namespace gw::log {

namespace {

struct State {
  std::mutex mutex;
  bool installed = false;
  Settings settings;
  // -1 means no file: none was asked for, or opening failed. Console output goes on regardless.
  int fd = -1;
};

State& state() {
  static State s;
  return s;
}

int open_log(const std::filesystem::path& file, bool truncate) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // O_APPEND puts each write at the current end of the file, even when another process has added
  // to it or truncated it.
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  return ::open(file.c_str(), flags, 0644);
}

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Discards the file and starts a new one when this line would take it past the
// limit. The size is read from the file itself, so another process writing the
// same log (a headless run beside the app) is accounted for.
void append_to_file(State& s, std::string_view line) {
  if (s.fd < 0) return;
  struct stat st {};
  // With a limit of 40000, a file of 39950 bytes is emptied before a line of 80 goes in. The
  // caller must hold the state's mutex, as fd is replaced here.
  if (::fstat(s.fd, &st) == 0 && std::size_t(st.st_size) + line.size() > s.settings.rotate_after_bytes) {
    ::close(s.fd);
    s.fd = open_log(s.settings.file, true);
    if (s.fd < 0) return;
  }
  write_all(s.fd, line);
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "INFO";
}

std::string format_line(std::time_t utc_seconds, Level level, std::string_view target, std::string_view message) {
  std::tm tm{};
  gmtime_r(&utc_seconds, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &tm);
  std::string line;
  line.reserve(64 + target.size() + message.size());
  line += stamp;
  line += '[';
  line += target;
  line += "][";
  line += level_name(level);
  line += "] ";
  line += message;
  return line;
}

void install(const Settings& settings) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.fd >= 0) ::close(s.fd);
  s.settings = settings;
  s.fd = settings.file.empty() ? -1 : open_log(settings.file, false);
  s.installed = true;
}

void uninstall() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.installed = false;
}

void write(Level level, std::string_view target, std::string_view message) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Severer levels have smaller numbers: with Info (3) as the minimum, Debug (4) is dropped.
  if (!s.installed || level > s.settings.min_level) return;
  std::string line = format_line(std::time(nullptr), level, target, message);
  line += '\n';
  if (s.settings.console != nullptr) {
    std::fwrite(line.data(), 1, line.size(), s.settings.console);
    std::fflush(s.settings.console);
  }
  append_to_file(s, line);
}

}  // namespace gw::log
