// The host's command table: every module adds its commands here.
#include "app/desktop_requests.h"
#include "app/host.h"
#include "commands/database/register.h"
#include "commands/table/encoding/register.h"
#include "commands/table/register.h"
#include "facilities/event/event_facility.h"
#include "facilities/fs/fs_scope.h"
#include "facilities/info/info_facility.h"
#include "facilities/opener/opener_facility.h"
#include "facilities/system/register.h"

namespace gw {

void register_core_commands(Host& host) {
  CommandRegistry& r = host.registry();
  facilities::register_info_facility(r);
  facilities::register_event_facility(r, host.events());
  register_opened_files_commands(r, host.opened_files());
  facilities::register_opener_facility(r);
  table::register_table_commands(r);
  table::register_encoding_commands(r);
  database::register_database_commands(r);

  // The file-system scope lives as long as the process: the data folder, plus
  // what the user picks in dialogs.
  static facilities::FsScope fs_scope;
  facilities::register_system_facilities(r, host.events(), fs_scope);
  host.set_picked_path_sink([](const std::string& path, bool is_directory) {
    if (is_directory) fs_scope.allow_picked_directory(path);
    else fs_scope.allow_picked(path);
  });
}

}  // namespace gw
