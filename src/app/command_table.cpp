// The host's command table: every module adds its commands here.
#include "app/desktop_requests.h"
#include "app/host.h"
#include "facilities/event/event_facility.h"
#include "facilities/info/info_facility.h"

namespace gw {

void register_core_commands(Host& host) {
  CommandRegistry& r = host.registry();
  facilities::register_info_facility(r);
  facilities::register_event_facility(r, host.events());
  register_opened_files_commands(r, host.opened_files());
}

}  // namespace gw
