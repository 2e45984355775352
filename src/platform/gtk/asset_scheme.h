#pragma once
// Serves the embedded front end under the app's own URI scheme.
#include <webkit/webkit.h>

namespace gw::platform::gtk {

void register_asset_scheme(WebKitWebContext* context);

}  // namespace gw::platform::gtk
