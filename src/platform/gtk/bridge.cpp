#include "platform/gtk/bridge.h"

#include "core/logger.h"
#include "platform/gtk/main_thread.h"
#include "platform/gtk/main_thread_owned.h"
#include "platform/gtk/owned_webkit.h"

#include <chrono>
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

// WebKit turns an answer into the page's value inside a JavaScript context of
// its own, and reads the answer's value there: a value made in any other
// context is read across two JavaScript heaps, which corrupts both (the
// allocator's "deallocation did fail" panic, objects that lose their fields).
// That context is the one every message arrives in. WebKit drops it after ten
// seconds in which nothing used it and makes a new one at the next use, so it
// is trusted for a shorter time after its last use we know of; past that, a
// fresh one is fetched from the view before answering.
constexpr auto kContextTrusted = std::chrono::seconds(5);

struct WebKitContext {
  Owned<JSCContext> context;
  std::chrono::steady_clock::time_point last_use;
};

WebKitContext& webkit_context() {
  require_main_thread("reaching WebKit's script context");
  static auto* known = new WebKitContext();  // kept for the process's life, never released at exit
  return *known;
}

void note_use_of(JSCContext* context) {
  WebKitContext& known = webkit_context();
  if (known.context.get() != context) known.context = retain(context);
  known.last_use = std::chrono::steady_clock::now();
}

// The page's promise, and the view it came from (where a fresh context is
// found; none for browser views, whose calls are answered at once). The
// command's callback keeps it until the answer is given, and is copied to and
// destroyed on pool and engine-reader threads: the owners see to it that both
// objects are only used, and released, on the main thread.
struct Pending {
  MainThreadOwned<WebKitScriptMessageReply> reply;
  MainThreadOwned<WebKitWebView> view;
};
using PendingReply = std::shared_ptr<Pending>;

void answer_in(JSCContext* context, const PendingReply& pending, const Outcome& outcome) {
  std::string text = outcome.value().dump(-1, ' ', false, json::error_handler_t::replace);
  Owned<JSCValue> value = adopt(jsc_value_new_from_json(context, text.c_str()));
  webkit_script_message_reply_return_value(pending->reply.get(), value.get());
  note_use_of(context);
}

struct ContextRequest {
  PendingReply pending;
  Outcome outcome;
};

void on_fresh_context(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ContextRequest> request(static_cast<ContextRequest*>(data));
  Owned<GError> error;
  Owned<JSCValue> probe =
      adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, out(error)));
  if (!request->pending->reply) return;
  if (probe) {
    answer_in(jsc_value_get_context(probe.get()), request->pending, request->outcome);
  } else {
    // The page that asked is gone or reloading; nobody waits for the value any more.
    webkit_script_message_reply_return_error_message(request->pending->reply.get(),
                                                     error ? error->message : "the page went away");
  }
  request->pending->reply.reset();
}

void deliver(const PendingReply& pending, const Outcome& outcome) {
  require_main_thread("answering a bridge call");
  if (!pending->reply) return;  // answered already: a reply is given once
  if (!outcome.ok()) {
    webkit_script_message_reply_return_error_message(pending->reply.get(), outcome.error().c_str());
  } else {
    WebKitContext& known = webkit_context();
    const bool trusted = std::chrono::steady_clock::now() - known.last_use < kContextTrusted;
    if (!trusted && pending->view) {
      // Asks WebKit for a value, which it hands over in its current context.
      webkit_web_view_evaluate_javascript(pending->view.get(), "null", -1, nullptr, nullptr, nullptr, on_fresh_context,
                                          new ContextRequest{pending, outcome});
      return;
    }
    answer_in(known.context.get(), pending, outcome);
  }
  // Released here, on the main thread, rather than by whichever copy of the
  // command's callback happens to go last.
  pending->reply.reset();
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<BridgeState*>(data);
  const char* uri = webkit_web_view_get_uri(state->view);
  dispatch_bridge_message(*state->dispatcher, message, reply,
                          Caller{state->label, uri != nullptr && state->is_trusted_origin(uri)}, state->view);
  return TRUE;
}

}  // namespace

void dispatch_bridge_message(const Dispatcher& dispatcher, JSCValue* message, WebKitScriptMessageReply* reply,
                             const Caller& caller, WebKitWebView* view) {
  note_use_of(jsc_value_get_context(message));
  auto pending = std::make_shared<Pending>(
      Pending{MainThreadOwned<WebKitScriptMessageReply>(adopt(webkit_script_message_reply_ref(reply))),
              view != nullptr ? MainThreadOwned<WebKitWebView>(retain(view)) : MainThreadOwned<WebKitWebView>()});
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
    if (on_main_thread())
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
