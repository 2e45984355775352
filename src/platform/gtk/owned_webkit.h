/*
 * Lets Owned<T> hold user scripts, user style sheets, application info, script message replies and
 * message headers. Each specialisation gives back one reference through the type's own unref
 * function, because these are boxed types, not GObjects, and g_object_unref must not be called on
 * them.
 */
#pragma once
// Releasers of WebKit's (and libsoup's) reference-counted boxed types for Owned<T>.
#include "platform/gtk/owned.h"

#include <webkit/webkit.h>

namespace gw::glib {

template <>
struct Release<WebKitUserScript> {
  void operator()(WebKitUserScript* p) const { webkit_user_script_unref(p); }
};
template <>
struct Release<WebKitUserStyleSheet> {
  void operator()(WebKitUserStyleSheet* p) const { webkit_user_style_sheet_unref(p); }
};
template <>
struct Release<WebKitApplicationInfo> {
  void operator()(WebKitApplicationInfo* p) const { webkit_application_info_unref(p); }
};
template <>
struct Release<WebKitScriptMessageReply> {
  void operator()(WebKitScriptMessageReply* p) const { webkit_script_message_reply_unref(p); }
};
template <>
struct Release<SoupMessageHeaders> {
  void operator()(SoupMessageHeaders* p) const { soup_message_headers_unref(p); }
};

}  // namespace gw::glib
