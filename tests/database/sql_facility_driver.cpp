// Serves the database commands over standard input/output, one JSON request
// per line ({"id", "cmd", "args"}) and one answer per line ({"id", "ok",
// "value"} or {"id", "ok": false, "error"}), answering in completion order.
// The front end's repository tests use it to run against the real facility.
#include "commands/database/preload.h"
#include "commands/database/register.h"
#include "core/dispatcher.h"

#include <iostream>
#include <mutex>
#include <string>

int main() {
  gw::sql::SqlFacility facility;
  gw::CommandRegistry registry;
  gw::database::register_database_commands(registry, facility);
  gw::PermissionList permissions = gw::PermissionList::app_default();
  gw::ThreadPool workers(2);
  gw::ThreadPool blocking(4);
  gw::Dispatcher dispatcher(registry, permissions, workers, blocking);
  if (auto error = gw::database::preload(facility)) {
    std::cerr << *error << std::endl;
    return 1;
  }

  std::mutex out;
  std::string line;
  while (std::getline(std::cin, line)) {
    gw::json request = gw::json::parse(line, nullptr, false);
    if (request.is_discarded() || !request.contains("cmd")) continue;
    gw::json id = request.value("id", gw::json());
    dispatcher.dispatch(request["cmd"].get<std::string>(), request.value("args", gw::json::object()),
                        gw::Caller{"main", true}, [&out, id](gw::Outcome o) {
                          gw::json answer = {{"id", id}, {"ok", o.ok()}};
                          if (o.ok())
                            answer["value"] = o.value();
                          else
                            answer["error"] = o.error();
                          std::lock_guard lock(out);
                          std::cout << answer.dump(-1, ' ', false, gw::json::error_handler_t::replace) << std::endl;
                        });
  }
  return 0;  // the pools finish queued calls before they are destroyed
}
