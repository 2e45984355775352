#pragma once
// The colour the main window is painted in before the page has drawn anything, so a start is never a grey or
// white flash: the page's own background in the theme the page will show.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace gw {

enum class ThemeChoice { Light, Dark, System };

// The file in the app's data folder where the page leaves the user's theme choice ("light", "dark" or
// "system"): local storage, where the page keeps it, cannot be read before the page runs.
inline constexpr const char* kThemeChoiceFile = "theme";

// The choice the page left in `data_dir`; nothing when there is no file or it holds anything else.
std::optional<ThemeChoice> saved_theme_choice(const std::filesystem::path& data_dir);

// Dark exactly when the page will be: a saved light or dark choice as saved, "system" as the desktop prefers,
// and no readable choice as the page's default, light (a first start, before the page has written the file).
bool paints_dark(std::optional<ThemeChoice> choice, bool desktop_prefers_dark);

struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The page's background colour (`--gw-background` in frontend/styles.css) in each theme.
Rgb window_background(bool dark);

}  // namespace gw
