// A bench-only stand-in for `gridwren --invoke` until the host wires the
// table commands in: the same registry, dispatcher, thread pools and log.
#include "app/dispatcher.h"
#include "app/permissions.h"
#include "app/thread_pool.h"
#include "commands/table/engine_process/engine_main.h"
#include "commands/table/register.h"
#include "facilities/log/logger.h"

#include <cstdio>
#include <future>
#include <iostream>

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--table-engine") return gw::table::run_engine_process(argc, argv);
  if (argc < 2) {
    std::cerr << "usage: gw_table_invoke <command> '<json args>'\n";
    return 2;
  }
  gw::log::Settings settings;
  settings.console = std::getenv("GW_QUIET") != nullptr ? nullptr : stderr;
  gw::log::install(settings);
  gw::CommandRegistry registry;
  gw::table::register_table_commands(registry);
  gw::PermissionList permissions;
  gw::ThreadPool workers(2), blocking(2);
  gw::Dispatcher dispatcher(registry, permissions, workers, blocking);
  gw::json args = gw::json::parse(argc > 2 ? argv[2] : "{}", nullptr, false);
  if (args.is_discarded()) {
    std::cerr << "invalid JSON arguments\n";
    return 2;
  }
  std::promise<gw::Outcome> answer;
  auto done = answer.get_future();
  dispatcher.dispatch(argv[1], args, gw::Caller{"cli", true}, [&](gw::Outcome o) { answer.set_value(std::move(o)); });
  gw::Outcome outcome = done.get();
  if (!outcome.ok()) {
    std::cerr << outcome.error() << std::endl;
    return 1;
  }
  std::cout << outcome.value().dump(-1, ' ', false, gw::json::error_handler_t::replace) << std::endl;
  return 0;
}
