#pragma once
// The frame of every file command: an exception inside becomes "Task execution
// error: …", and "Total execution time: …ms" is the command's last log line.
#include "commands/table/common/timing.h"
#include "commands/table/io/log.h"
#include "core/outcome.h"

#include <exception>
#include <string>

namespace gw::table::io {

// `body(total)` does the work; `total` started before it. `after` ends the time line.
template <class Body>
Outcome timed_task(const std::string& tag, Body&& body, const std::string& after = "") {
  Stopwatch total;
  Outcome result = Outcome::failure("");
  try {
    result = body(total);
  } catch (const std::exception& e) {
    result = Outcome::failure(std::string("Task execution error: ") + e.what());
  }
  kLog.info(tag + "Total execution time: " + total.text() + "ms" + after);
  return result;
}

}  // namespace gw::table::io
