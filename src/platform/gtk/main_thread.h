#pragma once
// Hands work to the GTK main thread, the only thread allowed to touch GTK or
// WebKit. The one place that turns a C++ callable into a GLib main-loop source.
#include <chrono>
#include <functional>

namespace gw::platform::gtk {

// Queues `job` on the main context; safe from any thread. Called on the main
// thread while nobody else runs the loop, it runs `job` at once; called on
// any other thread, it always waits for the main loop, even when the main
// context happens to be free at that moment.
void post_to_main(std::function<void()> job);

// Runs `job` on the main context once `delay` has passed; safe from any thread.
void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job);

// Whether the caller runs on the process's main thread, where GTK and WebKit live.
bool on_main_thread();

// Stops the process with a clear log line when the caller is not on the main
// thread. `what` says which use it was ("answering a bridge call"). A WebKit
// object touched from another thread corrupts WebKit's heap and crashes much
// later somewhere unrelated; stopping at the faulty call names the culprit.
void require_main_thread(const char* what);

}  // namespace gw::platform::gtk
