// resources.close: the front end hands back a handle it no longer needs.
#include "facilities/common/resources_facility.h"

namespace gw::facilities {

namespace {

struct RidArgs {
  std::uint64_t rid;
  static RidArgs decode(const ArgReader& r) { return {r.required<std::uint64_t>("rid")}; }
};

}  // namespace

void register_resources_facility(CommandRegistry& registry, std::shared_ptr<ResourceTable> resources) {
  // Closing may stop an HTTP transfer or delete a downloaded update: not on the main thread.
  registry.add(
      facility_command<RidArgs>("resources.close", Execution::Worker, [resources](const RidArgs& a, const Caller&) {
        if (!resources->close(a.rid)) return Outcome::failure("no open resource with id " + std::to_string(a.rid));
        return Outcome::success();
      }));
}

}  // namespace gw::facilities
