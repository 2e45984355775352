#pragma once
// Delivers host events to the front end's listeners in the main view.
#include "app/events.h"
#include "platform/gtk/owned.h"

#include <webkit/webkit.h>

namespace gw::platform::gtk {

class ViewEventEmitter final : public EventEmitter {
 public:
  explicit ViewEventEmitter(WebKitWebView* view);
  ~ViewEventEmitter() override;
  void emit(std::string_view event, const json& payload) override;

 private:
  Owned<WebKitWebView> view_;
};

// The script that hands one event to the front end's dispatcher (exposed for tests).
std::string event_dispatch_script(std::string_view event, const json& payload);

}  // namespace gw::platform::gtk
