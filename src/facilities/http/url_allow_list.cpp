/*
 * Decides which addresses the HTTP client may reach and gives back the text to connect to.
 * Patterns are parsed once into scheme, host, port and path prefix; check() splits a requested URL
 * with the same parse_url() and compares part by part, so both sides are normalized alike.
 * resolve_url() turns a redirect's Location into a full URL that can go through the same check.
 * Parsing is left to libcurl, which also makes the connection, so the two do not read a URL
 * differently.
 */
#include "facilities/http/url_allow_list.h"

#include "core/app_config.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace gw::facilities {

namespace {

struct UrlHandle {
  CURLU* h = curl_url();
  ~UrlHandle() { curl_url_cleanup(h); }
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string get_part(CURLU* h, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(h, part, &value, flags) != CURLUE_OK || value == nullptr) return "";
  std::string out(value);
  curl_free(value);
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

long default_port(std::string_view scheme) { return scheme == "https" ? 443 : scheme == "http" ? 80 : 0; }

}  // namespace

Result<ParsedUrl> parse_url(std::string_view url) {
  UrlHandle u;
  std::string text(url);
  if (curl_url_set(u.h, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return Result<ParsedUrl>::failure("invalid URL '" + text + "'");
  ParsedUrl p;
  p.scheme = lower(get_part(u.h, CURLUPART_SCHEME));
  p.host = lower(get_part(u.h, CURLUPART_HOST));
  p.path = get_part(u.h, CURLUPART_PATH);
  // Fills in the scheme's port when none is written, 443 for https, so later comparisons see a
  // number either way.
  std::string port = get_part(u.h, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  p.port = port.empty() ? 0 : std::stol(port);
  // Rebuilt from the parsed parts, with "/a/../b" already reduced to "/b".
  p.normalized = get_part(u.h, CURLUPART_URL);
  if (p.host.empty()) return Result<ParsedUrl>::failure("invalid URL '" + text + "': no host");
  return p;
}

Result<std::string> resolve_url(std::string_view base, std::string_view relative) {
  UrlHandle u;
  std::string b(base), r(relative);
  // Setting a URL on a handle that already holds one resolves it: "/b" on a base with path "/a/x"
  // gives path "/b", and an absolute target replaces the base.
  if (curl_url_set(u.h, CURLUPART_URL, b.c_str(), 0) != CURLUE_OK ||
      curl_url_set(u.h, CURLUPART_URL, r.c_str(), 0) != CURLUE_OK)
    return Result<std::string>::failure("invalid redirect location '" + r + "'");
  return get_part(u.h, CURLUPART_URL);
}

Result<UrlPattern> UrlPattern::parse(std::string_view pattern) {
  auto bad = [&](const std::string& why) {
    return Result<UrlPattern>::failure("invalid URL pattern '" + std::string(pattern) + "': " + why);
  };
  if (!ends_with(pattern, "/**")) return bad("it must end with /**");
  std::string base(pattern.substr(0, pattern.size() - 2));  // keeps the trailing '/'
  UrlPattern p;
  std::string_view rest = base;
  auto scheme_end = rest.find("://");
  if (scheme_end == std::string_view::npos) return bad("no scheme");
  if (rest.substr(scheme_end + 3, 2) == "*.") {
    p.any_subdomain = true;
    // rest views base and is stale after this erase, so it must not be used below.
    base.erase(scheme_end + 3, 2);
  }
  auto parsed = parse_url(base);
  if (!parsed) return bad(parsed.error());
  p.scheme = parsed->scheme;
  p.host = parsed->host;
  p.port = parsed->port;
  p.path_prefix = parsed->path.empty() ? "/" : parsed->path;
  if (p.path_prefix.back() != '/') p.path_prefix += '/';
  if (p.scheme != "http" && p.scheme != "https") return bad("only http and https are supported");
  return p;
}

UrlAllowList UrlAllowList::from_patterns(const std::vector<std::string>& texts) {
  std::vector<UrlPattern> patterns;
  for (const auto& t : texts) {
    auto p = UrlPattern::parse(t);
    // One bad pattern stops the whole list instead of being skipped.
    if (!p) throw std::invalid_argument(p.error());
    patterns.push_back(*p);
  }
  return UrlAllowList(std::move(patterns));
}

UrlAllowList UrlAllowList::app_default() { return for_service(config::service_base_url()); }

UrlAllowList UrlAllowList::for_service(std::string_view service_base_url) { return for_service(service_base_url, {}); }

UrlAllowList UrlAllowList::for_service(std::string_view service_base_url, const std::vector<std::string>& model_bases) {
  std::string base(service_base_url);
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::vector<std::string> texts = {"http://localhost:3000/**", "https://localhost:3000/**", base + "/**"};
  // Subdomains belong to a named domain; an address (a service on this machine) has none.
  if (auto service = parse_url(base); service && service->host != "localhost" &&
                                      service->host.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
    texts.push_back("https://*." + service->host + "/**");
  for (std::string model_base : model_bases) {
    while (!model_base.empty() && model_base.back() == '/') model_base.pop_back();
    texts.push_back(model_base + "/**");
  }
  return from_patterns(texts);
}

Result<std::string> UrlAllowList::check(std::string_view url) const {
  auto parsed = parse_url(url);
  if (!parsed) return Result<std::string>::failure(parsed.error());
  if (parsed->scheme != "http" && parsed->scheme != "https")
    return Result<std::string>::failure("url not allowed on the configured scope: " + std::string(url));
  // With the flag on, loopback hosts pass whatever their port and path, ahead of the patterns.
  // libcurl keeps the brackets of an IPv6 host.
  if (loopback_any_port_ && (parsed->host == "127.0.0.1" || parsed->host == "localhost" || parsed->host == "[::1]"))
    return parsed->normalized;
  for (const auto& p : patterns_) {
    if (parsed->scheme != p.scheme) continue;
    if (parsed->port != (p.port != 0 ? p.port : default_port(p.scheme))) continue;
    // For a wildcard on "host", "a.host" passes; "host" and "xhost" lack the dot before it, and
    // ".host" fails the length test because its label is empty.
    const bool host_ok = p.any_subdomain
                             ? ends_with(parsed->host, "." + p.host) && parsed->host.size() > p.host.size() + 1
                             : parsed->host == p.host;
    if (!host_ok) continue;
    std::string path = parsed->path.empty() ? "/" : parsed->path;
    // The prefix ends in "/", so "/v1/" admits "/v1/x" and, through the second test, "/v1" itself,
    // but not "/v10".
    if (path.rfind(p.path_prefix, 0) != 0 && path + "/" != p.path_prefix) continue;
    return parsed->normalized;
  }
  return Result<std::string>::failure("url not allowed on the configured scope: " + std::string(url));
}

}  // namespace gw::facilities
