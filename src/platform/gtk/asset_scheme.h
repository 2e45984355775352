#pragma once
// Serves the embedded front end under the app's own URI scheme.
#include <webkit/webkit.h>

#include <string>

namespace gw::platform::gtk {

// Every response carries `content_security_policy` (none when empty).
void register_asset_scheme(WebKitWebContext* context, std::string content_security_policy);

}  // namespace gw::platform::gtk
