#pragma once
// The web addresses the front end may reach through the host's HTTP client.
// A URL is parsed (by libcurl's URL parser, the same one that later connects)
// and its scheme, host, port and path are compared with each pattern, so
// tricks such as "http://localhost:3000@evil.example/" or a matching text in
// the query cannot pass.
#include "core/outcome.h"

#include <string>
#include <string_view>
#include <vector>

namespace gw::facilities {

// One entry such as "https://*.example.com/**" or "http://localhost:3000/**":
// scheme, host (a leading "*." means any subdomain, not the domain itself),
// optional port (the scheme's default otherwise), and a path prefix ending in "/**".
struct UrlPattern {
  std::string scheme;
  std::string host;
  bool any_subdomain = false;
  long port = 0;
  std::string path_prefix;  // always ends with '/'

  static Result<UrlPattern> parse(std::string_view pattern);
};

class UrlAllowList {
 public:
  explicit UrlAllowList(std::vector<UrlPattern> patterns) : patterns_(std::move(patterns)) {}
  // From pattern texts; a malformed one throws std::invalid_argument (a build setting error).
  static UrlAllowList from_patterns(const std::vector<std::string>& patterns);
  // localhost:3000 over http and https, the service base URL, and every
  // subdomain of the service's domain over https.
  static UrlAllowList app_default();
  // The same for the service base URL the host was started with.
  static UrlAllowList for_service(std::string_view service_base_url);
  // The same plus model endpoints the front end reaches through the host
  // (each base URL admits everything below it).
  static UrlAllowList for_service(std::string_view service_base_url, const std::vector<std::string>& model_bases);

  // Also admits http(s) to this machine's loopback names (127.0.0.1,
  // localhost, [::1]) on any port and path: a model server the user runs
  // locally (Ollama) listens wherever the user started it.
  UrlAllowList& admit_loopback_on_any_port() {
    loopback_any_port_ = true;
    return *this;
  }

  // The normalised URL to connect to, or the refusal text.
  Result<std::string> check(std::string_view url) const;

 private:
  std::vector<UrlPattern> patterns_;
  bool loopback_any_port_ = false;
};

// Parts of a URL as libcurl understands it; the host lower-cased, the port filled in.
struct ParsedUrl {
  std::string scheme, host, path, normalized;
  long port = 0;
};
Result<ParsedUrl> parse_url(std::string_view url);
// `relative` resolved against `base` (for redirects).
Result<std::string> resolve_url(std::string_view base, std::string_view relative);

}  // namespace gw::facilities
