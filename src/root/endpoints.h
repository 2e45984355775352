#pragma once
// Where the model providers and the maker's service are reached. The front end
// calls the providers itself and the service through the host's HTTP client;
// both read these at start. Each has a public default; an environment setting
// overrides it (tests point them at a local fake server).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct Endpoints {
  std::string gemini_base_url = "https://generativelanguage.googleapis.com/v1beta";
  std::string openai_base_url = "https://api.openai.com/v1";
  std::string groq_base_url = "https://api.groq.com/openai/v1";
  std::string openrouter_base_url = "https://openrouter.ai/api/v1";
  std::string service_url;  // the compiled-in service base URL unless overridden
  // How long one model call may send nothing before the front end stops it.
  double model_timeout_seconds = 120;
};

// Reads a variable of the environment; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
// Told, in words, about every setting that was refused.
using RefusalSink = std::function<void(const std::string& message)>;

// GRIDWREN_GEMINI_BASE_URL, GRIDWREN_OPENAI_BASE_URL, GRIDWREN_GROQ_BASE_URL,
// GRIDWREN_OPENROUTER_BASE_URL and GRIDWREN_SERVICE_URL; an empty value is
// not a setting. The service URL decides where the host's HTTP client may
// send the user's token, so an override must be a loopback address (a service
// on this machine) or the compiled default; anything else is refused, told to
// `refused`, and the default kept. GRIDWREN_MODEL_TIMEOUT_SECONDS is a positive
// number of seconds; anything else is refused the same way.
Endpoints read_endpoints(const EnvironmentLookup& environment, std::string_view compiled_service_url,
                         const RefusalSink& refused);

// The same over the process environment, refusals to the host log.
Endpoints endpoints_from_environment();

// The model endpoints the host's HTTP client may reach for the front end: each
// provider base URL that is its public default or a loopback address (an
// override elsewhere is handed to the front end but not admitted here), and
// Ollama's default local address.
std::vector<std::string> host_routed_model_bases(const Endpoints& endpoints);

// Whether `url` is http(s) on 127.0.0.1, localhost or [::1] (any port).
bool is_loopback_url(std::string_view url);

}  // namespace gw
