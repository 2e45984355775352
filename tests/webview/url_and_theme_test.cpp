// Address classification, the standard form of outside addresses, themes and wait strategies.
#include "commands/webview/theme.h"
#include "commands/webview/url_target.h"
#include "commands/webview/wait_strategy.h"
#include "core/arg_reader.h"

#include <gtest/gtest.h>

namespace gw::webview {
namespace {

// Checks the pure parsing helpers behind the view commands, without opening a window or a
// connection. An address is first classed as outside or app-local; outside ones are then
// normalized or refused with a reason, and app paths are joined to an origin. Theme names and wait
// strategies are matched against fixed words, the first in any letter case, the second exactly.
TEST(UrlTarget, OnlyHttpAndHttpsAreOutsideAddresses) {
  EXPECT_TRUE(is_external_url("http://example.com"));
  EXPECT_TRUE(is_external_url("https://example.com/x"));
  for (const char* local : {"index.html", "/settings", "ftp://example.com/file", "HTTP://EXAMPLE.COM", "httpx://a"}) {
    EXPECT_FALSE(is_external_url(local)) << local;
  }
}

TEST(UrlTarget, OutsideAddressesAreWrittenInStandardForm) {
  // The host is lower-cased, the scheme's default port is dropped (443 for https) while 8080
  // stays, and an empty path becomes "/". Existing percent escapes must come through without being
  // escaped a second time.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://example.com", "http://example.com/"},
      {"https://Example.COM:443/a?b=1#c", "https://example.com/a?b=1#c"},
      {"http://example.com:8080/x", "http://example.com:8080/x"},
      {"https://example.com/a%20b?q=%C3%A9", "https://example.com/a%20b?q=%C3%A9"},
      {"http://[::1]:9/", "http://[::1]:9/"},
  };
  for (const auto& [in, out] : cases) {
    auto parsed = normalize_external_url(in);
    ASSERT_TRUE(parsed.ok()) << in << ": " << parsed.error();
    EXPECT_EQ(*parsed, out) << in;
  }
  const std::vector<std::pair<std::string, std::string>> errors = {
      {"https://", "empty host"},
      {"http://exa mple.com/", "invalid domain character"},
      {"http://a<b.com/", "invalid domain character"},
  };
  for (const auto& [in, error] : errors) EXPECT_EQ(normalize_external_url(in).error(), error) << in;
  // Ports end at 65535. Only the refusal matters here, not its wording.
  EXPECT_FALSE(normalize_external_url("http://example.com:99999/").ok());
}

TEST(UrlTarget, AppPathsJoinTheOriginWithOneSlash) {
  EXPECT_EQ(app_local_url("gridwren-app://localhost", "index.html"), "gridwren-app://localhost/index.html");
  EXPECT_EQ(app_local_url("gridwren-app://localhost", "/index.html"), "gridwren-app://localhost/index.html");
  // A slash on both sides collapses to one, and in the first case above a slash on neither side
  // gains one.
  EXPECT_EQ(app_local_url("http://localhost:1420/", "/chat/1"), "http://localhost:1420/chat/1");
  EXPECT_EQ(app_local_url("gridwren-app://localhost", ""), "gridwren-app://localhost/");
}

TEST(Theme, ParsedInAnyLetterCase) {
  EXPECT_EQ(parse_theme("light"), platform::ViewTheme::Light);
  EXPECT_EQ(parse_theme("Dark"), platform::ViewTheme::Dark);
  EXPECT_EQ(parse_theme("AUTO"), platform::ViewTheme::Auto);
  // Nothing is trimmed, so the trailing space in "dark " is enough to refuse it.
  for (const char* bad : {"sepia", "", "dark ", "system"}) EXPECT_FALSE(parse_theme(bad)) << bad;
  // The message quotes the caller's own spelling, not a lower-cased copy.
  EXPECT_EQ(invalid_theme_text("Sepia"), "Invalid theme 'Sepia'. Must be 'light', 'dark', or 'auto'");
}

TEST(WaitStrategyArg, AbsentMeansLoadAndOnlyExactNamesAreAccepted) {
  auto read = [](const json& args) { return read_wait_until(ArgReader("goto", args)); };
  EXPECT_EQ(read(json::object()), WaitStrategy::Load);
  // An explicit null counts as an absent argument, not as a wrong type.
  EXPECT_EQ(read({{"waitUntil", nullptr}}), WaitStrategy::Load);
  EXPECT_EQ(read({{"waitUntil", "domcontentloaded"}}), WaitStrategy::DomContentLoaded);
  EXPECT_EQ(read({{"waitUntil", "networkidle"}}), WaitStrategy::NetworkIdle);
  EXPECT_EQ(read({{"waitUntil", "commit"}}), WaitStrategy::Commit);
  for (const char* bad : {"Load", "idle", "networkIdle"}) {
    try {
      read({{"waitUntil", bad}});
      // Reached only when the read did not throw. Otherwise the error has to name both the
      // argument and the command, so that a caller can tell which call to correct.
      ADD_FAILURE() << bad << " was accepted";
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find("waitUntil"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("goto"), std::string::npos);
    }
  }
  EXPECT_EQ(log_name(WaitStrategy::DomContentLoaded), "DomContentLoaded");
  EXPECT_EQ(log_name(WaitStrategy::NetworkIdle), "NetworkIdle");
}

}  // namespace
}  // namespace gw::webview
