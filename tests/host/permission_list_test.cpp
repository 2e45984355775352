// The permission list names only operations the app registers: a listed name
// with nothing behind it would hide a missing operation from the front end.
#include "core/permissions.h"
#include "platform/desktop.h"
#include "root/app_state.h"
#include "root/command_table.h"
#include "root/desktop_config.h"
#include "root/host.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(PermissionList, EveryListedNameIsARegisteredFacilityOperation) {
  AppState state;
  Host host;
  // The same wiring as the app; nothing touches the display before run().
  auto desktop = platform::make_desktop(desktop_config(host));
  register_commands(host, state, desktop->services());
  const PermissionList permissions = PermissionList::app_default();
  for (const auto& name : permissions.names()) {
    const Command* command = host.registry().find(name);
    ASSERT_NE(command, nullptr) << name << " is listed but not registered";
    EXPECT_TRUE(command->facility) << name;
  }
}

}  // namespace
}  // namespace gw
