/*
 * Maps a theme word to the platform's value by lower-casing a copy and comparing it whole, so
 * "DARK" gives Dark but " dark" gives nothing.
 */
#include "commands/webview/theme.h"

#include <algorithm>
#include <cctype>

namespace gw::webview {

std::optional<platform::ViewTheme> parse_theme(std::string_view text) {
  std::string lower(text);
  // std::tolower needs a non-negative value, hence unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "light") return platform::ViewTheme::Light;
  if (lower == "dark") return platform::ViewTheme::Dark;
  if (lower == "auto") return platform::ViewTheme::Auto;
  return std::nullopt;
}

std::string invalid_theme_text(std::string_view theme) {
  return "Invalid theme '" + std::string(theme) + "'. Must be 'light', 'dark', or 'auto'";
}

}  // namespace gw::webview
