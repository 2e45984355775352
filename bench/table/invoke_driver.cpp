// A bench-only stand-in for `gridwren --invoke` until the host wires the
// table commands in: the same registry, dispatcher, thread pools and log.
#include "app/dispatcher.h"
#include "app/permissions.h"
#include "app/thread_pool.h"
#include "commands/table/engine_process/engine_client.h"
#include "commands/table/engine_process/engine_main.h"
#include "commands/table/register.h"
#include "facilities/log/logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--table-engine") return gw::table::run_engine_process(argc, argv);
  // --times N: the same command N times in this process (one warm engine),
  // each call's round trip printed to standard error as "call <i>: <ms> ms".
  int times = 1;
  if (argc > 2 && std::string_view(argv[1]) == "--times") {
    times = std::max(1, std::atoi(argv[2]));
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::cerr << "usage: gw_table_invoke [--times N] <command> '<json args>'\n";
    return 2;
  }
  gw::log::Settings settings;
  settings.console = std::getenv("GW_QUIET") != nullptr ? nullptr : stderr;
  gw::log::install(settings);
  gw::CommandRegistry registry;
  // The engine is this program itself, started with --table-engine (handled above).
  gw::table::register_table_commands(registry, std::make_shared<gw::table::EngineClient>(gw::table::EngineOptions{}));
  gw::PermissionList permissions;
  gw::ThreadPool workers(2), blocking(2);
  gw::Dispatcher dispatcher(registry, permissions, workers, blocking);
  gw::json args = gw::json::parse(argc > 2 ? argv[2] : "{}", nullptr, false);
  if (args.is_discarded()) {
    std::cerr << "invalid JSON arguments\n";
    return 2;
  }
  gw::Outcome outcome = gw::Outcome::failure("not run");
  for (int i = 1; i <= times; ++i) {
    std::promise<gw::Outcome> answer;
    auto done = answer.get_future();
    const auto start = std::chrono::steady_clock::now();
    dispatcher.dispatch(argv[1], args, gw::Caller{"cli", true}, [&](gw::Outcome o) { answer.set_value(std::move(o)); });
    outcome = done.get();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (times > 1) std::fprintf(stderr, "call %d: %.3f ms\n", i, took.count());
  }
  if (!outcome.ok()) {
    std::cerr << outcome.error() << std::endl;
    return 1;
  }
  std::cout << outcome.value().dump(-1, ' ', false, gw::json::error_handler_t::replace) << std::endl;
  return 0;
}
