#pragma once
// The main view's command bridge: `window.webkit.messageHandlers.gridwren
// .postMessage({cmd, args})` resolves with the command's value or rejects with
// its error text.
#include "core/app_config.h"
#include "core/dispatcher.h"

#include <webkit/webkit.h>

#include <functional>
#include <string>

namespace gw::platform::gtk {

inline constexpr const char* kBridgeHandlerName = config::kBridgeHandler.data();

// `is_trusted_origin` tells whether the page now shown in the view is the app's
// own front end; anything else gets the rights of an outside page.
void attach_bridge(WebKitWebView* view, const Dispatcher& dispatcher, std::string label,
                   std::function<bool(const std::string& uri)> is_trusted_origin);

// Decodes one bridge message, runs it with the caller's rights and answers the
// page's promise on the main thread. Shared by the main view and browser views.
// `view`, when given, is where a fresh script context is found for an answer
// that comes long after its question (see bridge.cpp).
void dispatch_bridge_message(const Dispatcher& dispatcher, JSCValue* message, WebKitScriptMessageReply* reply,
                             const Caller& caller, WebKitWebView* view = nullptr);

}  // namespace gw::platform::gtk
