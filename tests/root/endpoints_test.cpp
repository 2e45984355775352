// The endpoint settings read at start and the script that hands them, with
// the host's identity, to the front end.
#include "root/endpoints.h"
#include "core/app_config.h"
#include "root/front_end_config.h"

#include <gtest/gtest.h>

#include <map>

namespace gw {
namespace {

// Handed to read_endpoints as the service address to fall back on. The refusal text checked
// further down spells the same address out, so the two must change together.
constexpr const char* kCompiled = "https://gridwren.app";

// What one read gave: the endpoints, and the refusal messages in the order they were reported.
struct Read {
  Endpoints endpoints;
  std::vector<std::string> refusals;
};

// Reads the settings from a map instead of the process environment, so variables set on the
// machine cannot sway a test. A name absent from the map answers nullopt, while a present but
// empty one answers an empty string, which keeps the two cases apart.
Read read(const std::map<std::string, std::string>& environment) {
  Read out;
  out.endpoints = read_endpoints(
      [&environment](const char* name) -> std::optional<std::string> {
        auto it = environment.find(name);
        // Both branches need one common type; nullopt and a bare string have none, hence the
        // explicit optional.
        return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
      },
      kCompiled, [&out](const std::string& message) { out.refusals.push_back(message); });
  return out;
}

TEST(Endpoints, DefaultsAreThePublicApisAndTheCompiledService) {
  Read r = read({{"GRIDWREN_GEMINI_BASE_URL", ""}, {"GRIDWREN_SERVICE_URL", ""}});  // empty is no setting
  EXPECT_EQ(r.endpoints.gemini_base_url, "https://generativelanguage.googleapis.com/v1beta");
  EXPECT_EQ(r.endpoints.openai_base_url, "https://api.openai.com/v1");
  EXPECT_EQ(r.endpoints.groq_base_url, "https://api.groq.com/openai/v1");
  EXPECT_EQ(r.endpoints.openrouter_base_url, "https://openrouter.ai/api/v1");
  EXPECT_EQ(r.endpoints.service_url, kCompiled);
  EXPECT_TRUE(r.refusals.empty());
}

TEST(Endpoints, EachSettingOverridesItsOwnEndpoint) {
  // The four providers share a port and differ only in path, so a setting wired to the wrong
  // endpoint shows up as a mismatch.
  Read r = read({{"GRIDWREN_GEMINI_BASE_URL", "http://127.0.0.1:9001/gemini"},
                 {"GRIDWREN_OPENAI_BASE_URL", "http://127.0.0.1:9001/openai"},
                 {"GRIDWREN_GROQ_BASE_URL", "http://127.0.0.1:9001/groq"},
                 {"GRIDWREN_OPENROUTER_BASE_URL", "http://127.0.0.1:9001/openrouter"},
                 {"GRIDWREN_SERVICE_URL", "http://127.0.0.1:9002"}});
  EXPECT_EQ(r.endpoints.gemini_base_url, "http://127.0.0.1:9001/gemini");
  EXPECT_EQ(r.endpoints.openai_base_url, "http://127.0.0.1:9001/openai");
  EXPECT_EQ(r.endpoints.groq_base_url, "http://127.0.0.1:9001/groq");
  EXPECT_EQ(r.endpoints.openrouter_base_url, "http://127.0.0.1:9001/openrouter");
  EXPECT_EQ(r.endpoints.service_url, "http://127.0.0.1:9002");
  EXPECT_TRUE(r.refusals.empty());
}

TEST(Endpoints, TheServiceMayOnlyMoveToThisMachine) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://127.0.0.1:3000", true},
      {"http://localhost:8080/base", true},
      {"https://LOCALHOST", true},
      {"http://[::1]:4000/", true},
      {kCompiled, true},
      {"https://evil.example", false},
      {"http://127.0.0.1@evil.example/", false},
      {"http://localhost.evil.example/", false},
      {"http://127.0.0.1.nip.io/", false},
      {"http://localhost:80x/", false},
      {"http://[::1]evil/", false},
      {"ftp://127.0.0.1/", false},
      {"127.0.0.1:3000", false},
      {"https://gridwren.app.evil.example", false},
  };
  for (const auto& [url, allowed] : cases) {
    SCOPED_TRACE(url);
    Read r = read({{"GRIDWREN_SERVICE_URL", url}});
    EXPECT_EQ(r.endpoints.service_url, allowed ? url : std::string(kCompiled));
    // Must be an ASSERT, because refusals[0] is read next and does not exist in an empty list.
    ASSERT_EQ(r.refusals.size(), allowed ? 0u : 1u);
    if (!allowed) {
      EXPECT_NE(r.refusals[0].find("GRIDWREN_SERVICE_URL='" + url + "' refused"), std::string::npos) << r.refusals[0];
      EXPECT_NE(r.refusals[0].find("keeping 'https://gridwren.app'"), std::string::npos) << r.refusals[0];
    }
  }
}

TEST(Endpoints, OnlyDefaultOrLoopbackProviderEndpointsAreRoutedThroughTheHost) {
  const std::vector<std::string> ollama = {"http://127.0.0.1:11434/v1", "http://localhost:11434/v1"};
  // Appends the two local addresses after the provider ones. Vectors compare element by element,
  // so the order is checked as well: Gemini, OpenAI, Groq, OpenRouter, then these two.
  auto with_ollama = [&ollama](std::vector<std::string> bases) {
    bases.insert(bases.end(), ollama.begin(), ollama.end());
    return bases;
  };
  EXPECT_EQ(host_routed_model_bases(read({}).endpoints),
            with_ollama({"https://generativelanguage.googleapis.com/v1beta", "https://api.openai.com/v1",
                         "https://api.groq.com/openai/v1", "https://openrouter.ai/api/v1"}));
  // A test server on this machine is admitted; an override pointing elsewhere is not.
  EXPECT_EQ(host_routed_model_bases(read({{"GRIDWREN_GEMINI_BASE_URL", "http://127.0.0.1:9001/gemini"},
                                          {"GRIDWREN_OPENAI_BASE_URL", "https://proxy.example/v1"},
                                          {"GRIDWREN_GROQ_BASE_URL", "http://127.0.0.1@evil.example/groq"}})
                                        .endpoints),
            with_ollama({"http://127.0.0.1:9001/gemini", "https://openrouter.ai/api/v1"}));
}

TEST(Endpoints, TheModelTimeoutIsAPositiveNumberOfSeconds) {
  struct Case {
    // With nullopt the variable is left out of the map, with "" it is set but empty; both give 120
    // without a refusal.
    std::optional<std::string> value;
    double expected;
    bool refused;
  };
  // "30s" starts with a number but has text after it, and "1e9" is refused although it denotes a
  // positive number.
  const std::vector<Case> cases = {
      {std::nullopt, 120, false}, {"", 120, false},    {"45", 45, false},  {"0.5", 0.5, false}, {"0", 120, true},
      {"-3", 120, true},          {"soon", 120, true}, {"30s", 120, true}, {"1e9", 120, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    std::map<std::string, std::string> environment;
    if (c.value) environment["GRIDWREN_MODEL_TIMEOUT_SECONDS"] = *c.value;
    Read r = read(environment);
    // Exact comparison works here because 120, 45 and 0.5 have exact binary forms.
    EXPECT_EQ(r.endpoints.model_timeout_seconds, c.expected);
    ASSERT_EQ(r.refusals.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(r.refusals[0], "GRIDWREN_MODEL_TIMEOUT_SECONDS='" + *c.value +
                                   "' refused: a positive number of seconds is expected; keeping 120");
    }
  }
}

TEST(FrontEndConfig, TheModelTimeoutReachesTheFrontEnd) {
  Endpoints e;
  e.model_timeout_seconds = 7.5;
  EXPECT_EQ(front_end_config(e).at("modelTimeoutSeconds"), 7.5);
}

TEST(FrontEndConfig, TheScriptInstallsOneFrozenObjectWithIdentityAndEndpoints) {
  Endpoints e;
  e.service_url = "http://127.0.0.1:9002";
  e.openai_base_url = "http://x/\"); alert(1); (\"\n</script>\u2028";  // a value cannot leave its string
  const std::string script = front_end_config_script(e);
  const std::string prefix = "window.__GRIDWREN_CONFIG__ = Object.freeze(";
  // Searching backwards from position 0 can match only at the start, so this is a starts-with
  // test. The slicing below relies on it.
  ASSERT_EQ(script.rfind(prefix, 0), 0u) << script;
  ASSERT_EQ(script.substr(script.size() - 2), ");");
  EXPECT_EQ(script.find('\n'), std::string::npos);
  // Cuts out the argument by skipping the prefix and dropping the final ");". The parser rejects
  // text after the object, so a value that broke out of its string would fail here.
  const auto object = nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 2));
  // Comparing whole objects makes a missing, extra or renamed key fail, whatever the key order.
  EXPECT_EQ(object, nlohmann::json({{"version", std::string(config::kVersion)},
                                    {"bridgeHandler", std::string(config::kBridgeHandler)},
                                    {"mainWindowLabel", std::string(config::kMainWindowLabel)},
                                    {"geminiBaseUrl", e.gemini_base_url},
                                    {"openaiBaseUrl", e.openai_base_url},
                                    {"groqBaseUrl", e.groq_base_url},
                                    {"openrouterBaseUrl", e.openrouter_base_url},
                                    {"serviceUrl", "http://127.0.0.1:9002"},
                                    {"modelTimeoutSeconds", 120.0}}));
}

}  // namespace
}  // namespace gw
