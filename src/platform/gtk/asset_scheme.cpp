/*
 * Answers requests for the app's own URI scheme from resources compiled into the program.
 * Registration ties serve to a web context together with a heap copy of the policy text; serve
 * then maps each request path to a resource, falls back to the entry page for client-side routes,
 * and finishes the request with either a response or a not-found error.
 */
#include "platform/gtk/asset_scheme.h"

#include "core/app_config.h"
#include "core/logger.h"
#include "platform/gtk/owned_webkit.h"

#include <string>
#include <string_view>

namespace gw::platform::gtk {

namespace {

const log::Logger kLog("gridwren::platform::assets");
// No trailing slash: lookup appends paths that already begin with one.
constexpr const char* kResourceRoot = "/app/gridwren/frontend";

const char* mime_type_for(std::string_view path) {
  struct Entry {
    std::string_view ext;
    const char* mime;
  };
  static constexpr Entry kTypes[] = {
      {".html", "text/html"},   {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},     {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},    {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
      {".ico", "image/x-icon"}, {".webp", "image/webp"},       {".woff2", "font/woff2"},
      {".woff", "font/woff"},   {".ttf", "font/ttf"},          {".wasm", "application/wasm"},
      {".txt", "text/plain"},   {".map", "application/json"},
  };
  // The match is on the suffix, dot included and case-sensitive. Because of the dot, "a.mjs" does
  // not end in ".js", so the order of the table does not matter.
  for (const auto& e : kTypes)
    if (path.size() >= e.ext.size() && path.substr(path.size() - e.ext.size()) == e.ext) return e.mime;
  return "application/octet-stream";
}

// Null when there is no such resource; the reason is not asked for, as serve treats every miss
// alike.
Owned<GBytes> lookup(const std::string& path) {
  return adopt(g_resources_lookup_data((kResourceRoot + path).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& policy = *static_cast<const std::string*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/" + std::string(config::kEntryPage);
  Owned<GBytes> bytes = path.find("..") == std::string::npos ? lookup(path) : nullptr;
  // Client-side routes have no file of their own: they get the entry page.
  bool is_route = path.rfind('.') == std::string::npos || path.rfind('.') < path.rfind('/');
  // A path is a route when its last segment has no dot. "/settings" and "/v1.2/about" get the
  // entry page, while a missing "/assets/app.js" fails, so a script request is never answered with
  // HTML.
  if (bytes == nullptr && is_route) {
    // The path is replaced too, because the content type below is derived from it; "/settings"
    // would otherwise go out as application/octet-stream.
    path = "/" + std::string(config::kEntryPage);
    bytes = lookup(path);
  }
  if (bytes == nullptr) {
    kLog.warn("no embedded asset for '" + path + "'");
    Owned<GError> error = adopt(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s", path.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The stream keeps its own reference to the bytes, so WebKit can go on reading after this
  // function has returned and released its own.
  Owned<GInputStream> stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  Owned<WebKitURISchemeResponse> response =
      adopt(webkit_uri_scheme_response_new(stream.get(), gint64(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_content_type(response.get(), mime_type_for(path));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  if (!policy.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, std::string content_security_policy) {
  std::string scheme(config::kAppScheme);
  // The context holds the policy string for as long as the handler is registered and frees it
  // through the last argument; serve only borrows it.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve,
                                         new std::string(std::move(content_security_policy)),
                                         [](gpointer data) { delete static_cast<std::string*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure and CORS-enabled so that module scripts, fetch and storage behave as on https.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace gw::platform::gtk
