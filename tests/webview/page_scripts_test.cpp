// The page scripts as text: literals that cannot be broken out of, and the
// embedded script files called with their report function.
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

TEST(PageScripts, EvaluateWrapperRunsTheExpressionAndReportsUnderItsKey) {
  // A trailing line comment in the caller's expression must not swallow the wrapper's closing parenthesis.
  std::string script = evaluate_script("document.title // the title", "eval_42", fake_bridge());
  EXPECT_TRUE(script.starts_with("\n        (")) << script;
  EXPECT_TRUE(script.ends_with(");\n        ")) << script;
  EXPECT_NE(script.find("(function evaluateForHost(report, expression)"), std::string::npos) << script;
  EXPECT_NE(script.find("(function (result) { bridge({key: 'eval_42', result: result}); }, "
                        "function () { return (\ndocument.title // the title\n); });"),
            std::string::npos)
      << script;
}

TEST(PageScripts, EachScriptComesFromItsEmbeddedFile) {
  const std::vector<std::pair<std::string, std::string>> scripts = {
      {wait_script(WaitStrategy::Load, "k_1", fake_bridge()), "waitForLoad(report)"},
      {wait_script(WaitStrategy::DomContentLoaded, "k_1", fake_bridge()), "waitForDomContentLoaded(report)"},
      {wait_script(WaitStrategy::NetworkIdle, "k_1", fake_bridge()), "const IDLE_TIME = 500;"},
      {wait_script(WaitStrategy::Commit, "k_1", fake_bridge()), "waitForCommit(report)"},
      {content_script("k_1", fake_bridge()), "document.documentElement.outerHTML"},
  };
  for (const auto& [script, marker] : scripts) {
    EXPECT_NE(script.find(marker), std::string::npos) << script;
    EXPECT_NE(script.find("(function (result) { bridge({key: 'k_1', result: result}); });"), std::string::npos)
        << script;
  }
}

}  // namespace
}  // namespace gw::webview
