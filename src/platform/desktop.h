#pragma once
// The desktop side of the host: the window, the web views and the bridge.
namespace gw {
class Host;
}

namespace gw::platform {

// Runs the desktop application until it quits; answers the process exit code.
int run_desktop(Host& host, int argc, char** argv);

}  // namespace gw::platform
