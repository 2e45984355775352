/*
 * Builds the main view's policy string from the endpoint settings. Each model base URL is checked
 * and normalised into a connect source; duplicates are merged, and a URL that fails is reported
 * and left out while the rest still go in.
 */
#include "root/content_security_policy.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace gw {

std::optional<std::string> connect_source_for(std::string_view base_url) {
  std::string url(base_url);
  std::string scheme = url.substr(0, url.find("://"));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if ((scheme != "http" && scheme != "https") || url.size() <= scheme.size() + 3) return std::nullopt;
  const bool plain = std::all_of(url.begin(), url.end(), [](unsigned char c) {
    return std::isgraph(c) && c != ';' && c != ',' && c != '\'' && c != '"' && c != '?' && c != '#' && c != '\\';
  });
  if (!plain) return std::nullopt;
  // A source whose path ends in '/' admits every path below it; without it, only that exact path.
  if (url.find('/', scheme.size() + 3) == std::string::npos || url.back() != '/') url += '/';
  return url;
}

std::string main_view_content_security_policy(const Endpoints& endpoints, const RefusalSink& refused) {
  std::vector<std::string> sources;
  const std::pair<const char*, const std::string*> bases[] = {
      {"Gemini", &endpoints.gemini_base_url},
      {"OpenAI", &endpoints.openai_base_url},
      {"Groq", &endpoints.groq_base_url},
      {"OpenRouter", &endpoints.openrouter_base_url},
  };
  for (const auto& [name, base] : bases) {
    if (auto source = connect_source_for(*base)) {
      // Endpoints sharing one base URL yield a single source.
      if (std::find(sources.begin(), sources.end(), *source) == sources.end()) sources.push_back(*source);
    } else {
      refused(std::string("the ") + name + " base URL '" + *base +
              "' cannot be admitted by the page's content security policy: the page cannot reach it");
    }
  }
  std::string connect = "'self'";
  for (const auto& source : sources) connect += " " + source;
  // base-uri, form-action and frame-ancestors do not fall back to default-src, so they must be
  // spelled out to be restricted.
  return "default-src 'self'; script-src 'self'"
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
         "connect-src " +
         connect + "; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

}  // namespace gw
