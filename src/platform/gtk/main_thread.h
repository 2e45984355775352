#pragma once
// Hands work to the GTK main thread, the only thread allowed to touch GTK or
// WebKit. The one place that turns a C++ callable into a GLib main-loop source.
#include <chrono>
#include <functional>

namespace gw::platform::gtk {

// Queues `job` on the main context; safe from any thread.
void post_to_main(std::function<void()> job);

// Runs `job` on the main context once `delay` has passed; safe from any thread.
void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job);

}  // namespace gw::platform::gtk
