// Page scripts whose value WebKit hands back, and what a hostile page can reach.
#include "core/app_config.h"
#include "gtk_fixture.h"

namespace gw::test {
namespace {

// Adds one page whose inline script runs while the page is being parsed and leaves its findings in
// window.found. A later evaluate can then report what the page saw before the host touched it.
class EvaluateTest : public BrowserViewsTest {
 protected:
  // SetUp calls this before it builds the views, so the address is served by the time a test
  // creates a view on it. The base call keeps /plain and /second available to the tests below.
  void add_pages() override {
    BrowserViewsTest::add_pages();
    // Looks for a way to the host before any script of ours has run.
    server.page("/hostile", R"(<!doctype html><html><head><title>Hostile</title><script>
      const handlers = window.webkit && window.webkit.messageHandlers;
      window.found = {
        webkit: typeof window.webkit,
        ours: [')" + std::string(config::kBridgeHandler) +
                                R"(', 'gridwren'].filter((name) => handlers && handlers[name]),
      };
    </script></head><body>hostile</body></html>)");
  }
};

TEST_F(EvaluateTest, EnvelopesForValuesErrorsAndPromises) {
  create("page", "/plain");
  struct Case {
    const char* script;
    json envelope;
  };
  // The nested braces build JSON objects: {{"n", 7}} becomes {"n": 7}. Whole envelopes are
  // compared, so an undefined result must come without a "value" key, and a null there would fail
  // the case.
  const std::vector<Case> cases = {
      {"1 + 2", {{"success", true}, {"value", 3}}},
      {"document.title", {{"success", true}, {"value", "Plain"}}},
      {"undefined", {{"success", true}}},
      {"(() => { null.x; })()", {{"success", false}, {"error", "null is not an object (evaluating 'null.x')"}}},
      {"(() => { throw new TypeError('bad input'); })()", {{"success", false}, {"error", "bad input"}}},
      {"(() => { const o = {}; o.self = o; return o; })()",
       {{"success", false}, {"error", "JSON.stringify cannot serialize cyclic structures."}}},
      // A promise is reported by its outcome, not as the empty object it serialises to.
      {"new Promise((resolve) => setTimeout(() => resolve({n: 7}), 50))", {{"success", true}, {"value", {{"n", 7}}}}},
      {"Promise.resolve(undefined)", {{"success", true}}},
      {"Promise.reject(new Error('refused by page'))", {{"success", false}, {"error", "refused by page"}}},
      {"(async () => { throw new RangeError('async failure'); })()", {{"success", false}, {"error", "async failure"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(eval("page", c.script), c.envelope) << c.script;
}

TEST_F(EvaluateTest, ScriptsThatNeverReportTimeOut) {
  create("page", "/plain");
  // The fixture sets the page script limit to 5 s, so the promise that settles after 8000 ms is 3
  // s too late.
  const std::vector<const char*> silent = {
      "1 +",                                      // does not compile
      "new Promise(() => {})",                    // never settles
      "new Promise((r) => setTimeout(r, 8000))",  // settles too late
  };
  for (const char* script : silent) {
    // Uses call rather than eval because the command itself fails here and there is no envelope to
    // parse.
    EXPECT_EQ(call("evaluate", {{"label", "page"}, {"script", script}}).error(),
              "Evaluation timeout or failed to store result")
        << script;
  }
}

TEST_F(EvaluateTest, PageThatNavigatesAwayMidEvaluationTimesOut) {
  create("page", "/plain");
  const char* settles_later = "new Promise((resolve) => setTimeout(() => resolve('stayed'), 200))";
  // Control run: the same promise answers when the page stays, so the timeout below comes from the
  // navigation and not from the 200 ms delay.
  EXPECT_EQ(eval("page", settles_later)["value"], "stayed");
  std::string leaves = std::string("(() => { window.location.href = '/second'; return ") + settles_later + "; })()";
  EXPECT_EQ(call("evaluate", {{"label", "page"}, {"script", leaves}}).error(),
            "Evaluation timeout or failed to store result");
  // The failed evaluate does not say where the view ended up, so the address is polled until the
  // new page shows.
  EXPECT_TRUE(spin_until([&] { return live_url("page") == server.url("/second"); }, std::chrono::seconds(5)));
}

TEST_F(EvaluateTest, EvaluateCountsAsUse) {
  create("page", "/plain");
  auto before = webviews.lookup("page")->last_accessed;
  // Lets the clock move on, since the comparison below is strict and equal times would fail it.
  spin_for(std::chrono::milliseconds(10));
  ASSERT_EQ(eval("page", "1")["value"], 1);
  EXPECT_GT(webviews.lookup("page")->last_accessed, before);
}

TEST_F(EvaluateTest, AHostilePagesWindowWebkitHasNoMessageHandlerOfOurs) {
  create("hostile", "/hostile");
  json found = eval("hostile", "window.found");
  // Stops here if the script failed, because the next check reads a value that an error envelope
  // does not have.
  ASSERT_TRUE(found["success"].get<bool>()) << found.dump();
  EXPECT_EQ(found["value"]["ours"], json::array()) << found.dump();
  // Nor after the host's own scripts have run in the page.
  ASSERT_EQ(eval("hostile", "document.title")["value"], "Hostile");
  // The filter gives an empty array both when there is no messageHandlers object and when it lacks
  // the name, so either state passes.
  json after = eval("hostile",
                    "(() => { const h = window.webkit && window.webkit.messageHandlers;"
                    " return ['" +
                        std::string(config::kBridgeHandler) + "'].filter((n) => h && h[n]); })()");
  EXPECT_EQ(after, json({{"success", true}, {"value", json::array()}}));
}

}  // namespace
}  // namespace gw::test
