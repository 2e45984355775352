// The page scripts as text: literals that cannot be broken out of, and the
// fixed navigation scripts.
#include "commands/webview/page_scripts.h"

#include <gtest/gtest.h>

namespace gw::webview {
namespace {

StoreCall fake_bridge() {
  return [](std::string_view args) { return "bridge(" + std::string(args) + ")"; };
}

TEST(PageScripts, StringLiteralsHoldAnyTextExactly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://example.com/a?b=c", "'https://example.com/a?b=c'"},
      {"it's", R"('it\'s')"},
      {R"(back\slash)", R"('back\\slash')"},
      {"line\nbreak\r", R"('line\nbreak\r')"},
      {std::string("nul\0x", 5), R"('nul\x00x')"},
      {"sep\u2028par\u2029", R"('sep\u2028par\u2029')"},
      {"caf\u00e9", "'caf\u00e9'"},
      {"'; alert(1); '", R"('\'; alert(1); \'')"},
  };
  for (const auto& [text, literal] : cases) EXPECT_EQ(js_string_literal(text), literal) << text;
}

TEST(PageScripts, NavigationAssignsTheAddressAsALiteral) {
  EXPECT_EQ(navigation_script("https://example.com/"), "window.location.href = 'https://example.com/';");
  EXPECT_EQ(navigation_script("https://x.test/?q=it's"), R"(window.location.href = 'https://x.test/?q=it\'s';)");
  EXPECT_EQ(kBackScript, "window.history.back();");
  EXPECT_EQ(kForwardScript, "window.history.forward();");
  EXPECT_EQ(kReloadScript, "window.location.reload();");
}

TEST(PageScripts, EvaluateWrapperInsertsTheScriptAndReportsUnderItsKey) {
  std::string script = evaluate_script("document.title", "eval_42", fake_bridge());
  EXPECT_TRUE(script.starts_with("\n        (function() {")) << script;
  EXPECT_TRUE(script.ends_with("})();\n        ")) << script;
  EXPECT_NE(script.find("const result = document.title;"), std::string::npos);
  EXPECT_NE(script.find("bridge({key: 'eval_42', result: envelope})"), std::string::npos);
  EXPECT_NE(script.find("console.log('Script result: ', value)"), std::string::npos);
}

TEST(PageScripts, EachWaitReportsSuccessUnderItsKey) {
  const std::vector<std::pair<WaitStrategy, std::string>> markers = {
      {WaitStrategy::Load, "window.addEventListener('load', report, { once: true })"},
      {WaitStrategy::DomContentLoaded, "document.addEventListener('DOMContentLoaded', report, { once: true })"},
      {WaitStrategy::Commit, "setTimeout(report, 100)"},
      {WaitStrategy::NetworkIdle, "const IDLE_TIME = 500;"},
  };
  for (const auto& [strategy, marker] : markers) {
    std::string script = wait_script(strategy, "nav_wait_7", fake_bridge());
    EXPECT_NE(script.find(marker), std::string::npos) << log_name(strategy);
    EXPECT_NE(script.find("bridge({key: 'nav_wait_7', result: JSON.stringify({ success: true })})"), std::string::npos);
  }
}

}  // namespace
}  // namespace gw::webview
