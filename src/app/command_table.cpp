// The host's command table: every module adds its commands here.
#include "app/desktop_requests.h"
#include "app/host.h"
#include "commands/database/register.h"
#include "commands/table/encoding/register.h"
#include "facilities/event/event_facility.h"
#include "facilities/info/info_facility.h"
#include "facilities/opener/opener_facility.h"

namespace gw {

void register_core_commands(Host& host) {
  CommandRegistry& r = host.registry();
  facilities::register_info_facility(r);
  facilities::register_event_facility(r, host.events());
  register_opened_files_commands(r, host.opened_files());
  facilities::register_opener_facility(r);
  table::register_encoding_commands(r);
  database::register_database_commands(r);
}

}  // namespace gw
