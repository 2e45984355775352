// Bench driver for the table screen's views: runs a script of table commands
// in one process (one warm engine, so views kept by one call serve the next)
// and prints each call's round trip. Script lines on standard input:
//   <label>\t<command>\t<json args>     a call, printed as "<label>\t<ms>\tok|error: …"
//   sleep\t<seconds>                    waits (for a view being kept in the background)
#include "commands/table/engine_process/engine_client.h"
#include "commands/table/engine_process/engine_main.h"
#include "commands/table/register.h"
#include "core/dispatcher.h"
#include "core/logger.h"
#include "core/permissions.h"
#include "core/thread_pool.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--table-engine") return gw::table::run_engine_process(argc, argv);
  gw::log::Settings settings;
  settings.console = stderr;
  gw::log::install(settings);
  gw::CommandRegistry registry;
  gw::table::register_table_commands(registry, std::make_shared<gw::table::EngineClient>());
  gw::PermissionList permissions;
  gw::ThreadPool workers(2), blocking(2);
  gw::Dispatcher dispatcher(registry, permissions, workers, blocking);
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto tab = line.find('\t');
    if (line.empty() || tab == std::string::npos) continue;
    const std::string label = line.substr(0, tab);
    if (label == "sleep") {
      std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(line.c_str() + tab + 1)));
      continue;
    }
    const auto tab2 = line.find('\t', tab + 1);
    const std::string command = line.substr(tab + 1, tab2 - tab - 1);
    const gw::json args = gw::json::parse(line.substr(tab2 + 1), nullptr, false);
    std::promise<gw::Outcome> answer;
    auto done = answer.get_future();
    const auto start = std::chrono::steady_clock::now();
    dispatcher.dispatch(command, args, gw::Caller{"bench", true},
                        [&](gw::Outcome o) { answer.set_value(std::move(o)); });
    const gw::Outcome outcome = done.get();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%s\t%.1f\t%s\n", label.c_str(), took.count(),
                outcome.ok() ? "ok" : ("error: " + outcome.error()).c_str());
    std::fflush(stdout);
  }
  return 0;
}
