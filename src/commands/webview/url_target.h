#pragma once
// Where a view is sent: an outside address (http or https), checked and
// written in its standard form, or a path inside the app's own front end.
#include "core/outcome.h"

#include <string>
#include <string_view>

namespace gw::webview {

// True for addresses beginning with "http://" or "https://"; everything else
// (ftp:// included) is a path in the app's front end.
bool is_external_url(std::string_view url);

// Parses an outside address and answers its standard form (a bare host gains
// "/", the default port is dropped, the host is lower-cased), or the parse error.
Result<std::string> normalize_external_url(std::string_view url);

// The origin and the path joined with exactly one "/".
std::string app_local_url(std::string_view origin, std::string_view path);

}  // namespace gw::webview
