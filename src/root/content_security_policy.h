#pragma once
// The content security policy of the main view's own pages (the embedded front
// end). Scripts and styles come from the app itself (styles also inline: the
// UI's components add style elements at run time); the page may connect to
// the app's own origin and to exactly the model endpoints the front end calls
// directly. Ollama and the maker's service are reached through the host's
// HTTP client, so the page itself may not connect to them.
#include "root/endpoints.h"

#include <optional>
#include <string>
#include <string_view>

namespace gw {

// A base URL as a source that admits everything below it ("https://h/v1" ->
// "https://h/v1/"), or none when it is not a plain http(s) URL that a policy
// can hold (whitespace, ';', ',' or quotes would change the policy itself).
std::optional<std::string> connect_source_for(std::string_view base_url);

// Endpoints that cannot be a source are left out (the page then cannot reach
// them) and told to `refused`.
std::string main_view_content_security_policy(const Endpoints& endpoints, const RefusalSink& refused);

}  // namespace gw
