#include "platform/gtk/bridge.h"

#include "facilities/log/logger.h"
#include "platform/gtk/main_thread.h"
#include "platform/gtk/owned_webkit.h"

#include <memory>

namespace gw::platform::gtk {

namespace {

const log::Logger kLog("gridwren::platform::bridge");

struct BridgeState {
  const Dispatcher* dispatcher;
  WebKitWebView* view;
  std::string label;
  std::function<bool(const std::string&)> is_trusted_origin;
};

// Owns one reference to the reply handle until the answer is delivered.
struct PendingReply {
  explicit PendingReply(WebKitScriptMessageReply* r) : reply(adopt(webkit_script_message_reply_ref(r))) {}
  Owned<WebKitScriptMessageReply> reply;
};

// Answers are built in a context of our own: the message's context is gone
// once the signal handler returns, and answers arrive later.
JSCContext* answer_context() {
  static JSCContext* context = jsc_context_new();
  return context;
}

void deliver(const std::shared_ptr<PendingReply>& pending, const Outcome& outcome) {
  if (!outcome.ok()) {
    webkit_script_message_reply_return_error_message(pending->reply.get(), outcome.error().c_str());
    return;
  }
  std::string text = outcome.value().dump(-1, ' ', false, json::error_handler_t::replace);
  Owned<JSCValue> value = adopt(jsc_value_new_from_json(answer_context(), text.c_str()));
  webkit_script_message_reply_return_value(pending->reply.get(), value.get());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<BridgeState*>(data);
  const char* uri = webkit_web_view_get_uri(state->view);
  dispatch_bridge_message(*state->dispatcher, message, reply,
                          Caller{state->label, uri != nullptr && state->is_trusted_origin(uri)});
  return TRUE;
}

}  // namespace

void dispatch_bridge_message(const Dispatcher& dispatcher, JSCValue* message, WebKitScriptMessageReply* reply,
                             const Caller& caller) {
  auto pending = std::make_shared<PendingReply>(reply);
  Owned<char> raw = adopt(jsc_value_to_json(message, 0));
  json request = raw ? json::parse(raw.get(), nullptr, false) : json();
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    kLog.warn("dropped a malformed bridge message from view '" + caller.view_label + "'");
    deliver(pending, Outcome::failure("invalid bridge message: expected {cmd, args}"));
    return;
  }
  json args = request.value("args", json::object());
  dispatcher.dispatch(request["cmd"].get<std::string>(), args, caller, [pending](Outcome outcome) {
    // Pool threads finish commands; the reply must be given on the main thread.
    if (g_main_context_is_owner(g_main_context_default()))
      deliver(pending, outcome);
    else
      post_to_main([pending, outcome = std::move(outcome)] { deliver(pending, outcome); });
  });
}

void attach_bridge(WebKitWebView* view, const Dispatcher& dispatcher, std::string label,
                   std::function<bool(const std::string& uri)> is_trusted_origin) {
  auto* state = new BridgeState{&dispatcher, view, std::move(label), std::move(is_trusted_origin)};
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName, nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), state,
      [](gpointer data, GClosure*) { delete static_cast<BridgeState*>(data); }, GConnectFlags(0));
  kLog.debug("bridge attached to view '" + state->label + "'");
}

}  // namespace gw::platform::gtk
