// Grid Wren host entry: `--invoke` runs one command headless; anything else
// starts the desktop app.
#include "commands/database/preload.h"
#include "commands/table/engine_process/engine_main.h"
#include "commands/table/engine_process/temp_journal.h"
#include "core/app_config.h"
#include "core/folders.h"
#include "core/logger.h"
#include "platform/desktop.h"
#include "root/command_table.h"
#include "root/desktop_config.h"
#include "root/headless.h"
#include "root/host.h"

#include <cstring>
#include <iostream>

namespace {

void install_log(std::FILE* console) {
  gw::log::Settings settings;
  settings.console = console;
  if (auto dir = gw::folders::log_dir()) settings.file = *dir / (std::string(gw::config::kProductName) + ".log");
  gw::log::install(settings);
}

}  // namespace

int main(int argc, char** argv) {
  // The table engine runs as a child process of the app, in this same binary.
  if (argc >= 2 && std::strcmp(argv[1], "--table-engine") == 0) return gw::table::run_engine_process(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--invoke") == 0) {
    if (argc < 3 || argc > 4) {
      std::cerr << "usage: gridwren --invoke <command> ['<json arguments>']" << std::endl;
      return 2;
    }
    // Log lines go to standard error so that standard output holds only the result.
    install_log(stderr);
    gw::table::temp_journal::remove_leftovers_of_ended_runs();
    gw::AppState state;  // outlives the host's worker threads
    gw::Host host;
    // The same wiring as the app: window-only commands exist and answer that they need the window.
    auto desktop = gw::platform::make_desktop(gw::desktop_config(host));
    gw::register_commands(host, state, desktop->services());
    return gw::run_headless_invoke(host.dispatcher(), argv[2], argc == 4 ? argv[3] : "{}");
  }
  install_log(stdout);
  gw::AppState state;  // outlives the host's worker threads
  // Test runs answer file dialogs from a file; only the environment the app was started with can ask for it.
  state.dialog_answers = gw::facilities::DialogAnswers::from_environment();
  gw::Host host;
  auto desktop = gw::platform::make_desktop(gw::desktop_config(host));
  gw::register_commands(host, state, desktop->services());
  // Only the instance that serves does its start-up work; a second launch hands
  // its arguments to the running one and ends without touching the database.
  return desktop->run(argc, argv, [&state] {
    // Outputs a killed run left under temporary names go before anything else runs.
    gw::table::temp_journal::remove_leftovers_of_ended_runs();
    // The database is opened and migrated before any window exists; a database
    // that cannot be brought to the current schema stops the start-up.
    if (auto error = gw::database::preload(state.sql)) {
      std::cerr << gw::config::kProductName << " cannot start: the local database could not be opened: " << *error
                << std::endl;
      return false;
    }
    return true;
  });
}
