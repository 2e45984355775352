// Page scripts with a keyed result hand-back, and what a hostile page can reach.
#include "gtk_fixture.h"

namespace gw::test {
namespace {

class EvaluateTest : public BrowserViewsTest {
 protected:
  void add_pages() override {
    BrowserViewsTest::add_pages();
    // Tries every door from inside a browser view and writes down what happened.
    server.page("/hostile", R"(<!doctype html><html><head><title>Hostile</title><script>
      window.attempts = {};
      const bridge = window.webkit.messageHandlers.gridwren;
      const attempt = (name, message) => bridge.postMessage(message).then(
          (value) => { window.attempts[name] = 'accepted'; },
          (error) => { window.attempts[name] = 'refused: ' + error.message; });
      window.allTried = Promise.all([
        attempt('list', {cmd: 'list_webviews', args: {}}),
        attempt('close', {cmd: 'close_webview', args: {label: 'victim'}}),
        attempt('facility', {cmd: 'window.list', args: {}}),
        attempt('own_key', {cmd: 'store_eval_result', args: {key: 'eval_1', result: '{"success":true}'}}),
        attempt('malformed', {command: 'store_eval_result'}),
        // A flood of results under keys of the page's own choosing.
        Promise.all(Array.from({length: 500}, (_, i) => bridge.postMessage(
            {cmd: 'store_eval_result', args: {key: 'content_' + (1e18 + i), result: 'x'.repeat(1000)}})
            .then(() => 'accepted', () => 'refused')))
          .then((outcomes) => { window.attempts.flood = outcomes.filter((o) => o === 'accepted').length; }),
      ]);
    </script></head><body>hostile</body></html>)");
  }
};

TEST_F(EvaluateTest, EnvelopesForValuesErrorsAndPromises) {
  create("page", "/plain");
  struct Case {
    const char* script;
    json envelope;
  };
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
  EXPECT_EQ(results.pending_count(), 0u);
  EXPECT_EQ(results.pending_count(), 0u);
}

TEST_F(EvaluateTest, ScriptsThatNeverReportTimeOut) {
  create("page", "/plain");
  const std::vector<const char*> silent = {
      "1 +",                                      // does not compile
      "new Promise(() => {})",                    // never settles
      "new Promise((r) => setTimeout(r, 8000))",  // settles too late
  };
  for (const char* script : silent) {
    EXPECT_EQ(call("evaluate", {{"label", "page"}, {"script", script}}).error(),
              "Evaluation timeout or failed to store result")
        << script;
  }
  EXPECT_EQ(results.pending_count(), 0u) << "a finished wait gives its key up";
}

TEST_F(EvaluateTest, PageThatNavigatesAwayMidEvaluationTimesOut) {
  create("page", "/plain");
  const char* settles_later = "new Promise((resolve) => setTimeout(() => resolve('stayed'), 200))";
  EXPECT_EQ(eval("page", settles_later)["value"], "stayed");
  std::string leaves = std::string("(() => { window.location.href = '/second'; return ") + settles_later + "; })()";
  EXPECT_EQ(call("evaluate", {{"label", "page"}, {"script", leaves}}).error(),
            "Evaluation timeout or failed to store result");
  EXPECT_TRUE(spin_until([&] { return live_url("page") == server.url("/second"); }, std::chrono::seconds(5)));
}

TEST_F(EvaluateTest, EvaluateCountsAsUse) {
  create("page", "/plain");
  auto before = webviews.lookup("page")->last_accessed;
  spin_for(std::chrono::milliseconds(10));
  ASSERT_EQ(eval("page", "1")["value"], 1);
  EXPECT_GT(webviews.lookup("page")->last_accessed, before);
}

TEST_F(EvaluateTest, HostilePageReachesNothingButItsOwnPendingResults) {
  create("victim", "/plain");
  create("hostile", "/hostile");

  json attempts = eval("hostile", "window.allTried.then(() => window.attempts)");
  ASSERT_TRUE(attempts["success"].get<bool>()) << attempts.dump();
  EXPECT_EQ(attempts["value"]["list"], "refused: command list_webviews is not available to web pages");
  EXPECT_EQ(attempts["value"]["close"], "refused: command close_webview is not available to web pages");
  EXPECT_EQ(attempts["value"]["facility"], "refused: command window.list is not available to web pages");
  EXPECT_EQ(attempts["value"]["own_key"], "refused: No script in this view is waiting for key 'eval_1'");
  EXPECT_EQ(attempts["value"]["malformed"], "refused: invalid bridge message: expected {cmd, args}");
  EXPECT_EQ(attempts["value"]["flood"], 0);
  EXPECT_TRUE(views->view_exists("victim"));
  EXPECT_EQ(results.pending_count(), 0u) << "made-up keys never enter the store";

  // While the victim's script is outstanding, the hostile page learns its key
  // and answers for it: the answer is refused and the victim's wait runs out.
  std::optional<Outcome> victim_answer;
  dispatcher->dispatch("evaluate", {{"label", "victim"}, {"script", "new Promise(() => {})"}}, Caller{"main", true},
                       [&](Outcome o) { victim_answer = std::move(o); });
  ASSERT_EQ(results.pending_keys().size(), 1u);
  const std::string victim_key = results.pending_keys().front();
  ASSERT_TRUE(views
                  ->run_script("hostile",
                               "window.webkit.messageHandlers.gridwren.postMessage({cmd: 'store_eval_result', "
                               "args: {key: '" +
                                   victim_key +
                                   "', result: '{\"success\":true,\"value\":\"forged\"}'}})"
                                   ".catch((e) => { window.forgery = e.message; });")
                  .ok());
  ASSERT_TRUE(spin_until([&] { return victim_answer.has_value(); }));
  EXPECT_EQ(victim_answer->error(), "Evaluation timeout or failed to store result");
  EXPECT_EQ(eval("hostile", "window.forgery")["value"],
            "No script in this view is waiting for key '" + victim_key + "'");
  EXPECT_EQ(results.pending_count(), 0u);

  // The same refusal holds for a page calling through the dispatcher directly.
  Outcome direct = call("store_eval_result", {{"key", "nav_wait_1"}, {"result", "{}"}}, Caller{"hostile", false});
  EXPECT_FALSE(direct.ok());
  EXPECT_EQ(results.pending_count(), 0u);
}

}  // namespace
}  // namespace gw::test
