/*
 * Builds the endpoint settings from defaults, a compiled service URL and environment values, then
 * picks which model bases the host itself may reach. read_endpoints takes its lookup and refusal
 * sink as parameters, so its rules can run without the real environment;
 * endpoints_from_environment supplies getenv and the log. is_loopback_url is the shared gate: it
 * decides whether a service override is accepted and whether a changed provider base is listed for
 * the host.
 */
#include "root/endpoints.h"

#include "core/app_config.h"
#include "core/logger.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace gw {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
  // which it does not accept.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool is_loopback_url(std::string_view url) {
  // rest, authority, host and port are views into this copy, so it has to stay alive until the
  // final comparison.
  const std::string text = lower(url);
  std::string_view rest = text;
  if (rest.rfind("http://", 0) == 0)
    rest.remove_prefix(7);
  else if (rest.rfind("https://", 0) == 0)
    rest.remove_prefix(8);
  else
    return false;
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // A user part would make "127.0.0.1@elsewhere" name another host.
  if (authority.find('@') != std::string_view::npos || authority.find('\\') != std::string_view::npos) return false;
  std::string_view host = authority;
  std::string_view port;
  // The bracketed form is split first because its address holds colons of its own; the brackets
  // stay in host, so [::1]:80 gives [::1] and 80.
  if (authority.rfind("[", 0) == 0) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
    }
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  // An empty port passes, both when none was given and after a bare colon; 80x and six digits
  // fail.
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) || port.size() > 5)
    return false;
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

Endpoints read_endpoints(const EnvironmentLookup& environment, std::string_view compiled_service_url,
                         const RefusalSink& refused) {
  Endpoints endpoints;
  endpoints.service_url = std::string(compiled_service_url);
  auto setting = [&environment](const char* name) -> std::optional<std::string> {
    auto value = environment(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
  };
  const std::pair<const char*, std::string*> providers[] = {
      {"GRIDWREN_GEMINI_BASE_URL", &endpoints.gemini_base_url},
      {"GRIDWREN_OPENAI_BASE_URL", &endpoints.openai_base_url},
      {"GRIDWREN_GROQ_BASE_URL", &endpoints.groq_base_url},
      {"GRIDWREN_OPENROUTER_BASE_URL", &endpoints.openrouter_base_url},
  };
  // Provider overrides are taken as given, without a loopback check; host_routed_model_bases
  // applies that later.
  for (const auto& [name, target] : providers)
    if (auto value = setting(name)) *target = *value;
  if (auto service = setting("GRIDWREN_SERVICE_URL")) {
    if (is_loopback_url(*service) || *service == compiled_service_url) {
      endpoints.service_url = *service;
    } else {
      refused("GRIDWREN_SERVICE_URL='" + *service +
              "' refused: the service URL may only be overridden with a loopback "
              "address (127.0.0.1, localhost or [::1]); keeping '" +
              std::string(compiled_service_url) + "'");
    }
  }
  if (auto timeout = setting("GRIDWREN_MODEL_TIMEOUT_SECONDS")) {
    char* end = nullptr;
    const double seconds = std::strtod(timeout->c_str(), &end);
    // Requires that the whole text was read, so 30s is refused; nan and inf fail the range
    // comparisons.
    if (end != timeout->c_str() && *end == '\0' && seconds > 0 && seconds < 1e7) {
      endpoints.model_timeout_seconds = seconds;
    } else {
      refused("GRIDWREN_MODEL_TIMEOUT_SECONDS='" + *timeout +
              "' refused: a positive number of seconds is expected; keeping " +
              std::to_string(static_cast<long long>(endpoints.model_timeout_seconds)));
    }
  }
  return endpoints;
}

std::vector<std::string> host_routed_model_bases(const Endpoints& endpoints) {
  // A default-constructed Endpoints carries the public URLs from its member initialisers, so the
  // defaults are kept in one place.
  const Endpoints defaults;
  const std::pair<const std::string*, const std::string*> providers[] = {
      {&endpoints.gemini_base_url, &defaults.gemini_base_url},
      {&endpoints.openai_base_url, &defaults.openai_base_url},
      {&endpoints.groq_base_url, &defaults.groq_base_url},
      {&endpoints.openrouter_base_url, &defaults.openrouter_base_url},
  };
  std::vector<std::string> bases;
  for (const auto& [configured, fallback] : providers)
    if (*configured == *fallback || is_loopback_url(*configured)) bases.push_back(*configured);
  bases.emplace_back("http://127.0.0.1:11434/v1");
  bases.emplace_back("http://localhost:11434/v1");
  return bases;
}

Endpoints endpoints_from_environment() {
  static const log::Logger kLog("gridwren::app::endpoints");
  return read_endpoints(
      [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      },
      config::service_base_url(), [](const std::string& message) { kLog.error(message); });
}

}  // namespace gw
