/*
 * Runs one command synchronously: parses the arguments, refuses window commands, dispatches, waits
 * for the reply and turns the outcome into output and an exit code.
 */
#include "root/headless.h"

#include <cstdio>
#include <future>
#include <iostream>

namespace gw {

int run_headless_invoke(const Dispatcher& dispatcher, std::string_view command, std::string_view args_json) {
  json args = json::parse(args_json.empty() ? std::string_view("{}") : args_json, nullptr, false);
  if (args.is_discarded()) {
    std::cerr << "invalid JSON arguments for command " << command << std::endl;
    return 2;
  }
  // An unknown name passes this check and gets its error from the dispatcher.
  if (const Command* c = dispatcher.registry().find(command); c != nullptr && c->needs_window) {
    std::cerr << "command " << command << " needs the application window and cannot run with --invoke" << std::endl;
    return 1;
  }
  std::promise<Outcome> answer;
  auto done = answer.get_future();
  dispatcher.dispatch(command, args, Caller{"cli", true}, [&answer](Outcome o) { answer.set_value(std::move(o)); });
  // Blocks until the reply, which may come from a pool thread; answer is captured by reference and
  // must outlive it.
  Outcome outcome = done.get();
  if (!outcome.ok()) {
    std::cerr << outcome.error() << std::endl;
    return 1;
  }
  std::cout << outcome.value().dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
  return 0;
}

}  // namespace gw
