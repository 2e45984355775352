#pragma once
// The composition root: the one place every command and facility operation is
// registered, each wired to the state and platform services it uses.
#include "platform/desktop.h"
#include "root/app_state.h"
#include "root/host.h"

namespace gw {

void register_commands(Host& host, AppState& state, const platform::DesktopServices& desktop);

}  // namespace gw
