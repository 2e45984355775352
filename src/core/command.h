#pragma once
// One named host entry point: how it is scheduled, and how it decodes its
// arguments into a ready-to-run body.
#include "core/arg_reader.h"
#include "core/outcome.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace gw {

enum class Execution {
  Inline,    // runs to completion on the thread that received the call (the main thread)
  Worker,    // runs on the general worker pool
  Blocking,  // file and SQL work: runs on the bounded blocking pool
  Async,     // starts on the main thread and answers later without holding a thread (timers, callbacks)
};

// Who is calling. The main view of the app origin may call everything on the
// permission list; a browser view showing an outside page may not.
struct Caller {
  std::string view_label;
  bool app_origin = true;
};

// Called exactly once with the command's answer, from whichever thread finished the work.
using Reply = std::function<void(Outcome)>;

using PreparedCall = std::function<void(const Caller&, Reply)>;

struct Command {
  std::string name;
  Execution execution = Execution::Worker;
  bool needs_window = false;  // refused by the headless entry
  bool facility = false;      // a facility operation, subject to the permission list
  // Decodes the arguments; answers a call bound to them, or the decoding error text.
  std::function<std::variant<PreparedCall, std::string>(const json& args)> prepare;
};

struct NoArgs {
  static NoArgs decode(const ArgReader&) { return {}; }
};

namespace detail {
template <class Args>
std::variant<std::shared_ptr<Args>, std::string> decode_args(const std::string& name, const json& args) {
  try {
    ArgReader reader(name, args);
    return std::make_shared<Args>(Args::decode(reader));
  } catch (const ArgumentError& e) {
    return std::string(e.what());
  }
}
}  // namespace detail

// A command whose body answers directly: Outcome body(const Args&, const Caller&).
template <class Args, class Body>
Command sync_command(std::string name, Execution execution, Body body) {
  Command c;
  c.name = name;
  c.execution = execution;
  c.prepare = [name, body = std::move(body)](const json& args) -> std::variant<PreparedCall, std::string> {
    auto decoded = detail::decode_args<Args>(name, args);
    if (auto* err = std::get_if<std::string>(&decoded)) return *err;
    auto parsed = std::get<0>(std::move(decoded));
    return PreparedCall([parsed, body](const Caller& caller, Reply reply) { reply(body(*parsed, caller)); });
  };
  return c;
}

// A command that answers later: void body(const Args&, const Caller&, Reply).
template <class Args, class Body>
Command async_command(std::string name, Body body) {
  Command c;
  c.name = name;
  c.execution = Execution::Async;
  c.prepare = [name, body = std::move(body)](const json& args) -> std::variant<PreparedCall, std::string> {
    auto decoded = detail::decode_args<Args>(name, args);
    if (auto* err = std::get_if<std::string>(&decoded)) return *err;
    auto parsed = std::get<0>(std::move(decoded));
    return PreparedCall([parsed, body](const Caller& caller, Reply reply) { body(*parsed, caller, std::move(reply)); });
  };
  return c;
}

enum class WindowOnly { No, Yes };

// A facility operation (subject to the permission list): the one way every
// facility builds its commands. A body taking a Reply answers later
// (Execution::Async, whatever `execution` says); any other answers directly.
// Window-only operations are refused by the headless entry.
template <class Args, class Body>
Command facility_command(std::string name, Execution execution, Body body, WindowOnly window = WindowOnly::No) {
  Command c;
  if constexpr (std::is_invocable_v<Body, const Args&, const Caller&, Reply>)
    c = async_command<Args>(std::move(name), std::move(body));
  else
    c = sync_command<Args>(std::move(name), execution, std::move(body));
  c.facility = true;
  c.needs_window = window == WindowOnly::Yes;
  return c;
}

}  // namespace gw
