// The page scripts as text: literals that cannot be broken out of, and the
// embedded script files called with a report that settles the answer.
#include "commands/webview/page_scripts.h"

#include <gtest/gtest.h>

namespace gw::webview {
namespace {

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

TEST(PageScripts, EvaluateWrapperRunsTheExpressionAndSettlesWithItsReport) {
  // A trailing line comment in the caller's expression must not swallow the wrapper's closing parenthesis.
  std::string script = evaluate_script("document.title // the title");
  EXPECT_TRUE(script.starts_with("\n        return new Promise(function (report) { (")) << script;
  EXPECT_TRUE(script.ends_with("); });\n        ")) << script;
  EXPECT_NE(script.find("(function evaluateForHost(report, expression)"), std::string::npos) << script;
  EXPECT_NE(script.find(")(report, function () { return (\ndocument.title // the title\n); }); });"), std::string::npos)
      << script;
}

TEST(PageScripts, EachScriptComesFromItsEmbeddedFile) {
  const std::vector<std::pair<std::string, std::string>> scripts = {
      {wait_script(WaitStrategy::Load), "waitForLoad(report)"},
      {wait_script(WaitStrategy::DomContentLoaded), "waitForDomContentLoaded(report)"},
      {wait_script(WaitStrategy::NetworkIdle), "const IDLE_TIME = 500;"},
      {wait_script(WaitStrategy::Commit), "waitForCommit(report)"},
      {content_script(), "document.documentElement.outerHTML"},
  };
  for (const auto& [script, marker] : scripts) {
    EXPECT_NE(script.find(marker), std::string::npos) << script;
    EXPECT_NE(script.find("return new Promise(function (report) { ("), std::string::npos) << script;
    EXPECT_NE(script.find(")(report); });"), std::string::npos) << script;
  }
}

}  // namespace
}  // namespace gw::webview
