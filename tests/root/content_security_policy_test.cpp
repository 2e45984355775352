// The main view's content security policy: exactly the directly called model
// endpoints in connect-src, and no endpoint text able to change the policy.
#include "root/content_security_policy.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(ContentSecurityPolicy, DefaultsAdmitThePublicModelApisAndNothingElse) {
  std::vector<std::string> refusals;
  // The callback collects each refusal, so an empty list at the end means that all default bases
  // were admitted.
  const std::string policy =
      main_view_content_security_policy(Endpoints{}, [&](const std::string& m) { refusals.push_back(m); });
  // The whole text is compared, so an added source, a lost directive or a changed order fails. The
  // closing slash of each base matters: in a policy, a path ending in a slash covers everything
  // below it, while one without matches that exact path only.
  EXPECT_EQ(policy,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "connect-src 'self' https://generativelanguage.googleapis.com/v1beta/ https://api.openai.com/v1/ "
            "https://api.groq.com/openai/v1/ https://openrouter.ai/api/v1/; object-src 'none'; base-uri 'none'; "
            "form-action 'none'; frame-ancestors 'none'");
  EXPECT_TRUE(refusals.empty());
}

TEST(ContentSecurityPolicy, ConnectSourcesAdmitWhatLiesBelowABaseAndRefuseTextThatWouldRewriteThePolicy) {
  struct Case {
    const char* base;
    std::optional<std::string> source;
  };
  // An admitted base ends in one slash: ".../v1" gains it, ".../v1/" stays as it is, and letter
  // case is kept. Refused are a semicolon (would start a new directive), a space (a second
  // source), a comma (a second policy), a query, schemes other than http and https, a missing host
  // and empty text.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:4010/openai/v1", "http://127.0.0.1:4010/openai/v1/"},
      {"https://api.example.com/v1/", "https://api.example.com/v1/"},
      {"https://api.example.com", "https://api.example.com/"},
      {"HTTPS://API.example.com/v1", "HTTPS://API.example.com/v1/"},
      {"https://a.example/v1; script-src 'unsafe-inline'", std::nullopt},
      {"https://a.example/v1 https://evil.example", std::nullopt},
      {"https://a.example/v1,https://evil.example", std::nullopt},
      {"https://a.example/v1?key=1", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"data:text/plain,x", std::nullopt},
      {"https://", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(connect_source_for(c.base), c.source) << c.base;
}

// Gemini and OpenAI share one base, Groq's holds a semicolon and OpenRouter keeps its default, so
// four endpoints come down to two sources after 'self'.
TEST(ContentSecurityPolicy, AnUnusableOverrideIsLeftOutAndToldAndSharedBasesAppearOnce) {
  Endpoints endpoints;
  endpoints.gemini_base_url = "http://127.0.0.1:4010/v1";
  endpoints.openai_base_url = "http://127.0.0.1:4010/v1";
  endpoints.groq_base_url = "https://x.example/v1; default-src *";
  std::vector<std::string> refusals;
  const std::string policy =
      main_view_content_security_policy(endpoints, [&](const std::string& m) { refusals.push_back(m); });
  // The searched text runs up to the semicolon that ends the directive, so it also proves that no
  // further source follows.
  EXPECT_NE(policy.find("connect-src 'self' http://127.0.0.1:4010/v1/ https://openrouter.ai/api/v1/; "),
            std::string::npos)
      << policy;
  EXPECT_EQ(policy.find("x.example"), std::string::npos) << policy;
  // Asserted, not just expected, because the next check reads the first element.
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0],
            "the Groq base URL 'https://x.example/v1; default-src *' cannot be admitted by the page's content "
            "security policy: the page cannot reach it");
}

}  // namespace
}  // namespace gw
