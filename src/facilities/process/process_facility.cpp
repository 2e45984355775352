#include "facilities/process/process_facility.h"

namespace gw::facilities {

void register_process_facility(CommandRegistry& registry, std::shared_ptr<Restarter> restarter) {
  Command restart = sync_command<NoArgs>("process.restart", Execution::Worker,
                                         [restarter](const NoArgs&, const Caller&) { return restarter->restart(); });
  restart.facility = true;
  registry.add(std::move(restart));
}

}  // namespace gw::facilities
