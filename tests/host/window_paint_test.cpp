// The colour the window is painted in before the page: the theme the page will show, read from the file the
// page leaves, and the page's own background colour in that theme.
#include "platform/window_paint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "support/temp_dir.h"

namespace gw {
namespace {

TEST(WindowPaint, ReadsOnlyTheChoicesThePageWrites) {
  struct Case {
    std::optional<std::string> file;
    std::optional<ThemeChoice> choice;
  };
  const std::vector<Case> cases = {
      {"light", ThemeChoice::Light},   {"dark", ThemeChoice::Dark},
      {"system", ThemeChoice::System}, {"dark\n", ThemeChoice::Dark},
      {std::nullopt, std::nullopt},    {"", std::nullopt},
      {"Dark", std::nullopt},          {"darkness", std::nullopt},
      {"purple", std::nullopt},        {std::string(4096, 'd'), std::nullopt},
  };
  for (const auto& c : cases) {
    test::TempDir dir("theme");
    if (c.file) std::ofstream(dir.path() / kThemeChoiceFile) << *c.file;
    EXPECT_EQ(saved_theme_choice(dir.path()), c.choice) << (c.file ? *c.file : "(no file)");
  }
}

TEST(WindowPaint, DarkExactlyWhenThePageWillBe) {
  struct Case {
    std::optional<ThemeChoice> choice;
    bool desktop_dark;
    bool dark;
  };
  const std::vector<Case> cases = {
      {ThemeChoice::Light, true, false}, {ThemeChoice::Light, false, false}, {ThemeChoice::Dark, false, true},
      {ThemeChoice::Dark, true, true},   {ThemeChoice::System, true, true},  {ThemeChoice::System, false, false},
      {std::nullopt, true, false},  // the page's default is light until the user chooses
      {std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paints_dark(c.choice, c.desktop_dark), c.dark)
        << "choice " << (c.choice ? int(*c.choice) : -1) << ", desktop dark " << c.desktop_dark;
  }
}

// The colours are the page's: a change of the stylesheet's background must come here too.
TEST(WindowPaint, BackgroundsAreThePageBackgrounds) {
  std::ifstream in(std::string(GW_SOURCE_DIR) + "/frontend/styles.css");
  ASSERT_TRUE(in) << "frontend/styles.css not found";
  std::stringstream text;
  text << in.rdbuf();
  const std::string css = text.str();
  auto background_in = [&](const std::string& block) {
    std::smatch found;
    std::regex pattern(block + R"(\s*\{[^}]*--gw-background:\s*#([0-9a-fA-F]{6}))");
    if (!std::regex_search(css, found, pattern)) return std::string("missing");
    return found[1].str();
  };
  auto hex = [](Rgb c) {
    char out[8];
    std::snprintf(out, sizeof out, "%02x%02x%02x", c.red, c.green, c.blue);
    return std::string(out);
  };
  EXPECT_EQ(hex(window_background(false)), background_in(R"(:root)"));
  EXPECT_EQ(hex(window_background(true)), background_in(R"(\.dark)"));
}

}  // namespace
}  // namespace gw
