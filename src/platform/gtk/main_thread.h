#pragma once
// Hands work to the GTK main thread, the only thread allowed to touch GTK or WebKit.
#include <functional>

namespace gw::platform::gtk {

// Queues `job` on the main context; safe from any thread.
void post_to_main(std::function<void()> job);

}  // namespace gw::platform::gtk
