#pragma once
// The theme argument of `create_webview` and `change_webview_theme`.
#include "platform/browser_views.h"

#include <optional>
#include <string>
#include <string_view>

namespace gw::webview {

// "light", "dark" or "auto", in any letter case.
std::optional<platform::ViewTheme> parse_theme(std::string_view text);

// "Invalid theme '{theme}'. Must be 'light', 'dark', or 'auto'", with the theme as supplied.
std::string invalid_theme_text(std::string_view theme);

}  // namespace gw::webview
