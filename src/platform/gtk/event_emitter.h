#pragma once
// Delivers host events to the front end's listeners in the main view.
#include "core/events.h"
#include "platform/gtk/main_thread_owned.h"

#include <memory>

#include <webkit/webkit.h>

namespace gw::platform::gtk {

class ViewEventEmitter final : public EventEmitter {
 public:
  // Made on the main thread; emit() may then be called from any thread.
  explicit ViewEventEmitter(WebKitWebView* view);
  ~ViewEventEmitter() override;
  void emit(std::string_view event, const json& payload) override;

 private:
  // Shared with the delivery jobs, which may run after the emitter is gone.
  std::shared_ptr<MainThreadOwned<WebKitWebView>> view_;
};

// The script that hands one event to the front end's dispatcher (exposed for tests).
std::string event_dispatch_script(std::string_view event, const json& payload);

}  // namespace gw::platform::gtk
