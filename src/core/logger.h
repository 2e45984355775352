#pragma once
// The host log: one line per record, "[date][time][target][LEVEL] message" in
// UTC, to the console and to a single file that restarts past a size limit.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace gw::log {

enum class Level { Error = 1, Warn, Info, Debug, Trace };

struct Settings {
  Level min_level = Level::Info;
  std::filesystem::path file;  // empty: no file output
  std::size_t rotate_after_bytes = 40000;
  std::FILE* console = stdout;  // nullptr: no console output
};

// Records written before install() go nowhere.
void install(const Settings& settings);
void uninstall();
void write(Level level, std::string_view target, std::string_view message);
std::string_view level_name(Level level);
// Formats one line (without the trailing newline) for the given UTC time.
std::string format_line(std::time_t utc_seconds, Level level, std::string_view target, std::string_view message);

// A module's handle on the log; the target names the module.
class Logger {
 public:
  explicit constexpr Logger(std::string_view target) : target_(target) {}
  void error(std::string_view m) const { write(Level::Error, target_, m); }
  void warn(std::string_view m) const { write(Level::Warn, target_, m); }
  void info(std::string_view m) const { write(Level::Info, target_, m); }
  void debug(std::string_view m) const { write(Level::Debug, target_, m); }
  void trace(std::string_view m) const { write(Level::Trace, target_, m); }
  std::string_view target() const { return target_; }

 private:
  std::string_view target_;
};

}  // namespace gw::log
