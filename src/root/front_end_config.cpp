#include "root/front_end_config.h"

#include "core/app_config.h"

namespace gw {

nlohmann::json front_end_config(const Endpoints& endpoints) {
  return {
      {"version", std::string(config::kVersion)},
      {"bridgeHandler", std::string(config::kBridgeHandler)},
      {"mainWindowLabel", std::string(config::kMainWindowLabel)},
      {"geminiBaseUrl", endpoints.gemini_base_url},
      {"openaiBaseUrl", endpoints.openai_base_url},
      {"groqBaseUrl", endpoints.groq_base_url},
      {"openrouterBaseUrl", endpoints.openrouter_base_url},
      {"serviceUrl", endpoints.service_url},
      {"modelTimeoutSeconds", endpoints.model_timeout_seconds},
  };
}

std::string front_end_config_script(const Endpoints& endpoints) {
  // The JSON text escapes quotes, backslashes and line breaks; "</" cannot end
  // anything in a user script, and U+2028/9 are valid in JavaScript strings.
  return "window.__GRIDWREN_CONFIG__ = Object.freeze(" +
         front_end_config(endpoints).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
}

}  // namespace gw
