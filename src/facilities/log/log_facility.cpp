#include "facilities/log/log_facility.h"

#include "core/logger.h"

namespace gw::facilities {

namespace {

struct LogArgs {
  log::Level level;
  std::string message;
  std::string target;

  static LogArgs decode(const ArgReader& r) {
    LogArgs a{log::Level::Info, r.required<std::string>("message"), "webview"};
    json level = r.required<json>("level");
    if (level.is_string()) {
      const std::string name = level.get<std::string>();
      if (name == "error")
        a.level = log::Level::Error;
      else if (name == "warn")
        a.level = log::Level::Warn;
      else if (name == "info")
        a.level = log::Level::Info;
      else if (name == "debug")
        a.level = log::Level::Debug;
      else if (name == "trace")
        a.level = log::Level::Trace;
      else
        r.fail("level", "unknown level '" + name + "'; expected error, warn, info, debug or trace");
    } else if (level.is_number_integer() && level.get<int>() >= 1 && level.get<int>() <= 5) {
      // Numbered as the front end's logging library counts: 1 trace ... 5 error.
      a.level = static_cast<log::Level>(6 - level.get<int>());
    } else {
      r.fail("level", "expected a level name or a number from 1 (trace) to 5 (error)");
    }
    // Front-end records are marked as such, so they cannot pass for a host module's.
    if (auto target = r.optional<std::string>("target"); target && !target->empty()) a.target = "webview:" + *target;
    return a;
  }
};

// One record is one line: line breaks inside a message are written as \n.
std::string single_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

}  // namespace

void register_log_facility(CommandRegistry& registry) {
  registry.add(facility_command<LogArgs>("log.write", Execution::Inline, [](const LogArgs& a, const Caller&) {
    log::write(a.level, single_line(a.target), single_line(a.message));
    return Outcome::success();
  }));
}

}  // namespace gw::facilities
