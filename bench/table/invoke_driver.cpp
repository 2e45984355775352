// A bench-only stand-in for `gridwren --invoke` until the host wires the
// table commands in: the same registry, dispatcher, thread pools and log.
#include "commands/table/engine_process/engine_client.h"
#include "commands/table/engine_process/engine_main.h"
#include "commands/table/register.h"
#include "core/dispatcher.h"
#include "core/logger.h"
#include "core/permissions.h"
#include "core/thread_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--table-engine") return gw::table::run_engine_process(argc, argv);
  // --times N: the same command N times in this process (one warm engine),
  // each call's round trip printed to standard error as "call <i>: <ms> ms".
  // --memory-mb N: the engine's memory ceiling (0: the app's default share).
  // --pause-ms N: a pause after each call, as a user leaves between queries.
  int times = 1;
  std::uint64_t memory_mb = 0;
  int pause_ms = 0;
  while (argc > 2 && (std::string_view(argv[1]) == "--times" || std::string_view(argv[1]) == "--memory-mb" ||
                      std::string_view(argv[1]) == "--pause-ms")) {
    if (std::string_view(argv[1]) == "--times")
      times = std::max(1, std::atoi(argv[2]));
    else if (std::string_view(argv[1]) == "--pause-ms")
      pause_ms = std::max(0, std::atoi(argv[2]));
    else
      memory_mb = std::strtoull(argv[2], nullptr, 10);
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::cerr << "usage: gw_table_invoke [--times N] [--pause-ms N] [--memory-mb N] <command> '<json args>'\n";
    return 2;
  }
  gw::log::Settings settings;
  settings.console = std::getenv("GW_QUIET") != nullptr ? nullptr : stderr;
  gw::log::install(settings);
  gw::CommandRegistry registry;
  // The engine is this program started with --table-engine, as the app starts itself.
  gw::table::register_table_commands(
      registry, std::make_shared<gw::table::EngineClient>(gw::table::EngineOptions{"", memory_mb}));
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
    if (pause_ms > 0 && i < times) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
  if (!outcome.ok()) {
    std::cerr << outcome.error() << std::endl;
    return 1;
  }
  std::cout << outcome.value().dump(-1, ' ', false, gw::json::error_handler_t::replace) << std::endl;
  return 0;
}
