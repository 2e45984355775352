/*
 * Sorts view addresses into outside URLs and front-end paths, and brings each kind into one form.
 * An outside URL is parsed by GLib, its decoded host is checked byte by byte and lower-cased, and
 * the whole is then rebuilt and printed. A front-end path is only joined to its origin, with no
 * parsing or checks.
 */
#include "commands/webview/url_target.h"

#include "platform/glib/owned.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace gw::webview {

namespace {

// Characters that may not appear in a host name (besides controls and space).
constexpr std::string_view kForbiddenHostChars = "#%/:<>?@[\\]^|";

}  // namespace

bool is_external_url(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

Result<std::string> normalize_external_url(std::string_view url) {
  // Path, query and fragment stay as written (already-encoded escapes are
  // kept); the host is decoded so that it can be checked.
  constexpr auto flags = static_cast<GUriFlags>(G_URI_FLAGS_SCHEME_NORMALIZE | G_URI_FLAGS_ENCODED_PATH |
                                                G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT);
  glib::Owned<GError> error;
  auto uri = glib::adopt(g_uri_parse(std::string(url).c_str(), flags, glib::out(error)));
  if (!uri) return Result<std::string>::failure(error ? error->message : "invalid URL");
  const char* raw_host = g_uri_get_host(uri.get());
  std::string host = raw_host != nullptr ? raw_host : "";
  if (host.empty()) return Result<std::string>::failure("empty host");
  // GLib returns an IPv6 host without its brackets, so the colons of "::1" reach the loop below
  // and need an exemption from the forbidden set.
  const bool ipv6 = url.find("://[") != std::string_view::npos;
  for (unsigned char c : host) {
    // The host is already decoded, so an escaped "%20" arrives here as a space and is refused.
    if (c <= 0x20 || c == 0x7f) return Result<std::string>::failure("invalid domain character");
    if (kForbiddenHostChars.find(static_cast<char>(c)) != std::string_view::npos && !(ipv6 && c == ':')) {
      return Result<std::string>::failure("invalid domain character");
    }
  }
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  // A GUri cannot be changed once made, so the lower-cased host needs a new one built from the
  // other parts.
  auto normal = glib::adopt(g_uri_build(flags, g_uri_get_scheme(uri.get()), g_uri_get_userinfo(uri.get()), host.c_str(),
                                        g_uri_get_port(uri.get()), g_uri_get_path(uri.get()),
                                        g_uri_get_query(uri.get()), g_uri_get_fragment(uri.get())));
  return std::string(glib::adopt(g_uri_to_string(normal.get())).get());
}

// "base//" and "/a" give "base/a"; an empty path gives "base/".
std::string app_local_url(std::string_view origin, std::string_view path) {
  while (origin.ends_with('/')) origin.remove_suffix(1);
  while (path.starts_with('/')) path.remove_prefix(1);
  return std::string(origin) + "/" + std::string(path);
}

}  // namespace gw::webview
