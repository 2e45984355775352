#include "platform/gtk/event_emitter.h"

#include "platform/gtk/main_thread.h"

#include <memory>

namespace gw::platform::gtk {

std::string event_dispatch_script(std::string_view event, const json& payload) {
  json name = std::string(event);
  // Both values are JSON texts, so the page's script cannot be altered by them.
  return "window.__GRIDWREN_EVENTS__ && window.__GRIDWREN_EVENTS__.dispatch(" +
         name.dump(-1, ' ', true, json::error_handler_t::replace) + ", " +
         payload.dump(-1, ' ', true, json::error_handler_t::replace) + ");";
}

ViewEventEmitter::ViewEventEmitter(WebKitWebView* view) : view_(share_on_main(retain(view))) {}

ViewEventEmitter::~ViewEventEmitter() = default;

void ViewEventEmitter::emit(std::string_view event, const json& payload) {
  std::string script = event_dispatch_script(event, payload);
  // The job shares the emitter's owner, taking no WebKit reference on this
  // thread: the view may be gone from the window by the time the job runs.
  post_to_main([view = view_, script = std::move(script)] {
    // Delivery failures (no listener, page reloading) are ignored by design.
    webkit_web_view_evaluate_javascript(view->get(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace gw::platform::gtk
