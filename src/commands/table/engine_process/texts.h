#pragma once
// Answers of the engine process itself (not of a command).
#include <cstdint>
#include <string>

namespace gw::table {

// What a job answers when it was stopped at its time limit.
inline std::string time_limit_text(const std::string& command, std::uint64_t limit_ms) {
  const std::uint64_t seconds = (limit_ms + 999) / 1000;
  const std::string limit = "the time limit of " + std::to_string(seconds) + " second" + (seconds == 1 ? "" : "s") +
                            " (setting GRIDWREN_SQL_TIME_LIMIT_SECONDS); nothing was changed";
  if (command == "execute_sql") return "SQL error: the query was stopped after " + limit;
  return "Task execution error: " + command + " was stopped after " + limit;
}

inline std::string cancelled_text() { return "Task execution error: the job was cancelled; nothing was changed"; }

// `cause` says how the process ended, e.g. "killed by signal 11 (Segmentation fault)".
inline std::string engine_ended_text(const std::string& cause) {
  return "Task execution error: the table engine stopped (" + cause +
         ") while working on this command; nothing was changed. The next command starts a new engine.";
}

}  // namespace gw::table
