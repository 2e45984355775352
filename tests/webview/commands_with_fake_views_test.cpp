// The commands' failure paths and limits, over in-memory views with a virtual clock.
#include "app/dispatcher.h"
#include "commands/webview/webview_commands.h"
#include "fake_browser_views.h"

#include <gtest/gtest.h>

namespace gw::test {
namespace {

using namespace std::chrono_literals;

class FakeViewsTest : public ::testing::Test {
 public:
  void SetUp() override {
    webview::register_webview_commands(
        registry, std::make_shared<webview::WebviewServices>(webview::WebviewServices{views, webviews, results, {}}));
    // By default every page answers every script at once with success.
    views.page = [this](const std::string& label, const std::string&, const std::string& key) {
      if (!key.empty()) results.store(key, answer, std::string_view(label));
    };
  }

  Outcome call(const std::string& name, const json& args, Caller caller = Caller{"main", true}) {
    std::optional<Outcome> out;
    dispatcher.dispatch(name, args, caller, [&](Outcome o) { out = std::move(o); });
    views.run_until([&] { return out.has_value(); });
    if (!out) return Outcome::failure("no answer");
    return std::move(*out);
  }

  void create(const std::string& label, const std::string& parent = "main") {
    ASSERT_TRUE(call("create_webview", {{"label", label}, {"url", "https://example.com/"}, {"parentLabel", parent}}).ok());
  }

  std::string answer = R"({"success":true})";
  FakeBrowserViews views;
  webview::WebviewRegistry webviews;
  webview::EvalResultStore results;
  CommandRegistry registry;
  PermissionList permissions;
  ThreadPool workers{1};
  ThreadPool blocking{1};
  Dispatcher dispatcher{registry, permissions, workers, blocking};
};

TEST_F(FakeViewsTest, ShowAppliesSizeBeforePositionAndStopsAtTheFirstFailure) {
  create("v");
  views.fail_size.insert("v");
  const auto before = webviews.lookup("v")->last_accessed;
  json args = {{"label", "v"}, {"x", 10.5}, {"y", 20}, {"width", 300}, {"height", 200}};
  EXPECT_EQ(call("show_webview", args).error(), "Failed to set size: size refused");
  EXPECT_TRUE(views.position_calls.empty()) << "after a size failure the position is not changed";
  views.fail_size.clear();
  views.fail_position.insert("v");
  EXPECT_EQ(call("show_webview", args).error(), "Failed to set position: position refused");
  EXPECT_EQ(webviews.lookup("v")->last_accessed, before) << "a failed show is no use";
  views.fail_position.clear();
  ASSERT_TRUE(call("show_webview", args).ok());
  EXPECT_EQ(views.views["v"].x, 10.5);
  EXPECT_EQ(views.views["v"].width, 300);
}

TEST_F(FakeViewsTest, PlatformFailuresBecomeTheCommandsErrorTexts) {
  create("v");
  views.fail_close.insert("v");
  EXPECT_EQ(call("close_webview", {{"label", "v"}}).error(), "Failed to close webview: close refused");
  EXPECT_TRUE(webviews.contains("v")) << "a failed close leaves the registration";
  views.fail_theme.insert("v");
  EXPECT_EQ(call("change_webview_theme", {{"label", "v"}, {"theme", "dark"}}).error(), "Failed to set theme: theme refused");

  views.fail_scripts.insert("v");
  const std::vector<std::pair<std::string, json>> refused = {
      {"Failed to evaluate script: script refused", {"evaluate", {{"label", "v"}, {"script", "1"}}}},
      {"Failed to navigate: script refused", {"goto", {{"label", "v"}, {"url", "https://a.test/"}}}},
      {"Failed to navigate webview: script refused", {"navigate_webview", {{"label", "v"}, {"url", "index.html"}}}},
      {"Failed to go back: script refused", {"goback", {{"label", "v"}}}},
      {"Failed to go forward: script refused", {"goforward", {{"label", "v"}}}},
      {"Failed to reload: script refused", {"reload", {{"label", "v"}}}},
      {"Failed to get content: script refused", {"get_content", {{"label", "v"}}}},
  };
  for (const auto& [error, c] : refused) EXPECT_EQ(call(c[0], c[1]).error(), error) << c[0];
  EXPECT_EQ(results.pending_count(), 0u) << "a refused script gives its key back";
}

TEST_F(FakeViewsTest, WaitsEndOnTheirLimitsAndReadTheReport) {
  create("v");
  views.page = nullptr;  // the page never reports
  auto start = views.now;
  EXPECT_EQ(call("evaluate", {{"label", "v"}, {"script", "1"}}).error(), "Evaluation timeout or failed to store result");
  EXPECT_EQ(views.now - start, 500ms) << "20 attempts, 25 ms apart";
  start = views.now;
  EXPECT_EQ(call("get_content", {{"label", "v"}}).error(), "Timeout while getting content");
  EXPECT_EQ(views.now - start, 500ms);
  start = views.now;
  EXPECT_EQ(call("goto", {{"label", "v"}, {"url", "https://b.test/"}, {"waitUntil", "networkidle"}}).error(),
            "Timeout waiting for navigation (strategy: NetworkIdle)");
  EXPECT_EQ(views.now - start, 30000ms) << "300 attempts, 100 ms apart";
  EXPECT_EQ(webviews.lookup("v")->url, "https://example.com/") << "a failed wait leaves the stored url";

  // A page that reports late: found on the attempt after the report.
  views.page = [this](const std::string& label, const std::string&, const std::string& key) {
    views.run_after(60ms, [this, label, key] { results.store(key, "7", std::string_view(label)); });
  };
  start = views.now;
  Outcome late = call("evaluate", {{"label", "v"}, {"script", "7"}});
  ASSERT_TRUE(late.ok()) << late.error();
  EXPECT_EQ(late.value(), "7");
  EXPECT_EQ(views.now - start, 75ms);

  views.page = [this](const std::string& label, const std::string&, const std::string& key) {
    if (!key.empty()) results.store(key, answer, std::string_view(label));
  };
  answer = "not json";
  EXPECT_TRUE(call("reload", {{"label", "v"}}).error().starts_with("Failed to parse wait result: "));
  answer = R"({"success":false})";
  EXPECT_EQ(call("goback", {{"label", "v"}}).error(), "Navigation wait failed");
  answer = R"({"success":"true"})";
  EXPECT_EQ(call("goforward", {{"label", "v"}}).error(), "Navigation wait failed");
  EXPECT_EQ(results.pending_count(), 0u);
}

TEST_F(FakeViewsTest, ContentEnvelopeErrors) {
  create("v");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({})", "Result missing 'success' field"},
      {R"({"success":"yes"})", "Result missing 'success' field"},
      {R"({"success":false})", "Unknown error"},
      {R"({"success":false,"error":"page broke"})", "page broke"},
      {R"({"success":true})", "Result missing 'value' field"},
      {R"({"success":true,"value":{"html":"<p>x</p>","title":"t","url":"u"}})",
       "Failed to deserialize content: missing field `text`"},
      {R"({"success":true,"value":{"html":"<p>x</p>","text":1,"title":"t","url":"u"}})",
       "Failed to deserialize content: invalid type for `text`: expected a string, found number"},
  };
  for (const auto& [envelope, error] : cases) {
    answer = envelope;
    EXPECT_EQ(call("get_content", {{"label", "v"}}).error(), error) << envelope;
  }
  answer = "{";
  EXPECT_TRUE(call("get_content", {{"label", "v"}}).error().starts_with("Failed to parse result: "));
  answer = R"({"success":true,"value":{"html":"<p>x</p><!-- c -->","text":"x","title":"t","url":"u"}})";
  Outcome ok = call("get_content", {{"label", "v"}});
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok.value()["text"], "x");
  EXPECT_EQ(ok.value()["html"].get<std::string>().find("<!--"), std::string::npos) << "the markup is compacted";
}

TEST_F(FakeViewsTest, EvictionClosesExactlyOneViewAndIsNotUndone) {
  create("a");
  create("b");
  create("c");
  create("x", "side");
  views.fail_close.insert("a");
  // The least recently used one goes even when its window refuses to close.
  ASSERT_TRUE(call("create_webview", {{"label", "d"}, {"url", "index.html"}, {"parentLabel", "main"}}).ok());
  EXPECT_FALSE(webviews.contains("a"));
  EXPECT_EQ(views.views["d"].url, "gridwren-app://localhost/index.html");
  EXPECT_EQ(webviews.lookup("d")->url, "index.html") << "registered as supplied";
  // A creation that fails after making room has still evicted.
  EXPECT_EQ(call("create_webview", {{"label", "e"}, {"url", "https://e.test/"}, {"parentLabel", "main"}, {"theme", "sepia"}})
                .error(),
            "Invalid theme 'sepia'. Must be 'light', 'dark', or 'auto'");
  EXPECT_FALSE(webviews.contains("b"));
  EXPECT_FALSE(views.view_exists("e"));
  EXPECT_EQ(webviews.children_of("main").size(), 2u);
  EXPECT_TRUE(webviews.contains("x"));
  // An outside address is loaded in its standard form; ftp:// is an app path.
  ASSERT_TRUE(call("create_webview", {{"label", "f"}, {"url", "https://F.test"}}).ok());
  EXPECT_EQ(views.views["f"].url, "https://f.test/");
  ASSERT_TRUE(call("create_webview", {{"label", "g"}, {"url", "ftp://files.test/a"}}).ok());
  EXPECT_EQ(views.views["g"].url, "gridwren-app://localhost/ftp://files.test/a");
}

TEST_F(FakeViewsTest, FailedFirstPageWaitLeavesTheViewUnregistered) {
  answer = R"({"success":false})";
  EXPECT_EQ(call("create_webview", {{"label", "v"}, {"url", "https://a.test/"}}).error(), "Navigation wait failed");
  EXPECT_TRUE(views.view_exists("v"));
  EXPECT_FALSE(webviews.contains("v"));
}

}  // namespace
}  // namespace gw::test
