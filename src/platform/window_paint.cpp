/*
 * Chooses the window's first background colour: the saved choice is read from disk, combined with
 * the desktop's preference into dark or light, and mapped to a colour.
 */
#include "platform/window_paint.h"

#include <fstream>
#include <sstream>

namespace gw {

std::optional<ThemeChoice> saved_theme_choice(const std::filesystem::path& data_dir) {
  std::ifstream in(data_dir / kThemeChoiceFile);
  if (!in) return std::nullopt;
  // A few bytes at most; anything longer is not a choice the page wrote.
  char buffer[16] = {};
  // A file shorter than the buffer sets the stream's fail state, but gcount still tells how much
  // arrived: "dark\n" gives 5 bytes, trimmed to "dark".
  in.read(buffer, sizeof buffer);
  std::string text(buffer, static_cast<std::size_t>(in.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text == "light") return ThemeChoice::Light;
  if (text == "dark") return ThemeChoice::Dark;
  if (text == "system") return ThemeChoice::System;
  return std::nullopt;
}

bool paints_dark(std::optional<ThemeChoice> choice, bool desktop_prefers_dark) {
  if (!choice) return false;
  if (*choice == ThemeChoice::System) return desktop_prefers_dark;
  return *choice == ThemeChoice::Dark;
}

Rgb window_background(bool dark) { return dark ? Rgb{0x17, 0x17, 0x1a} : Rgb{0xff, 0xff, 0xff}; }

}  // namespace gw
