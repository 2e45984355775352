#pragma once
// What the desktop is configured with: the main view's start script and content
// policy from the endpoint settings, and the handlers that turn files, links
// and second launches the desktop receives into host state and events.
#include "platform/desktop.h"
#include "root/host.h"

namespace gw {

platform::DesktopConfig desktop_config(Host& host);

}  // namespace gw
