// The commands' failure paths and limits, over in-memory views with a virtual clock.
#include "commands/webview/webview_commands.h"
#include "core/dispatcher.h"
#include "fake_browser_views.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

namespace gw::test {
namespace {

using namespace std::chrono_literals;

// Runs the registered commands by name through a real dispatcher, with only the browser replaced
// by a fake. Tests steer the fake through its fields (refusals, page replies, load time) and
// measure waits as differences of its virtual clock, which makes exact durations comparable.
class FakeViewsTest : public ::testing::Test {
 public:
  void SetUp() override {
    webview::register_webview_commands(
        registry, std::make_shared<webview::WebviewServices>(webview::WebviewServices{views, webviews, {}, {}}));
    // By default every page answers every script at once with success.
    views.page = [this](const std::string&, const std::string&, const FakeBrowserViews::ScriptDone& reply) {
      // Reads the member when the script runs, not when the lambda is made, so a test can change
      // the page's reply by assigning `answer`.
      reply(answer);
    };
  }

  // Sends the command and then advances the virtual clock until its outcome has arrived, so a wait
  // of a minute costs no real time. A test that must act while a command is still pending has to
  // use the dispatcher directly.
  Outcome call(const std::string& name, const json& args, Caller caller = Caller{"main", true}) {
    return dispatch_and_run(dispatcher, name, args, caller,
                            [this](const auto& answered) { views.run_until(answered); });
  }

  // Needs a page that answers with success, so tests call it before they silence or break the
  // page. The assertion returns from this helper alone: after a failed creation the test is marked
  // as failed but goes on.
  void create(const std::string& label, const std::string& parent = "main") {
    ASSERT_TRUE(
        call("create_webview", {{"label", label}, {"url", "https://example.com/"}, {"parentLabel", parent}}).ok());
  }

  std::string answer = R"({"success":true})";
  FakeBrowserViews views;
  webview::WebviewRegistry webviews;
  CommandRegistry registry;
  PermissionList permissions;
  ThreadPool workers{1};
  ThreadPool blocking{1};
  // Declared last because it is built from the four members before it; members are constructed in
  // declaration order and destroyed in reverse, so it goes away before they do.
  Dispatcher dispatcher{registry, permissions, workers, blocking};
};

// The same arguments are sent three times while the refusals are lifted one by one: first the size
// fails, then the position, then both are applied.
TEST_F(FakeViewsTest, ShowAppliesSizeBeforePositionAndStopsAtTheFirstFailure) {
  create("v");
  views.fail_size.insert("v");
  // Taken before the refused calls, so that the comparison below covers both of them.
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
  // The refusal stays in place for the rest of the test, and the view remains registered, which
  // the following commands need in order to find it.
  EXPECT_EQ(call("close_webview", {{"label", "v"}}).error(), "Failed to close webview: close refused");
  EXPECT_TRUE(webviews.contains("v")) << "a failed close leaves the registration";
  views.fail_theme.insert("v");
  EXPECT_EQ(call("change_webview_theme", {{"label", "v"}, {"theme", "dark"}}).error(),
            "Failed to set theme: theme refused");

  views.fail_scripts.insert("v");
  views.fail_navigation.insert("v");
  // Each json half is an array of the command name and its arguments: its first element is a bare
  // string, so the list is not read as an object. The script and navigation refusals are both
  // active, so the error text also shows which of the two a command meets first; get_content, for
  // one, works through a script.
  const std::vector<std::pair<std::string, json>> refused = {
      {"Failed to evaluate script: script refused", {"evaluate", {{"label", "v"}, {"script", "1"}}}},
      {"Failed to navigate: navigation refused", {"goto", {{"label", "v"}, {"url", "https://a.test/"}}}},
      {"Failed to navigate webview: navigation refused", {"navigate_webview", {{"label", "v"}, {"url", "index.html"}}}},
      {"Failed to go back: navigation refused", {"goback", {{"label", "v"}}}},
      {"Failed to go forward: navigation refused", {"goforward", {{"label", "v"}}}},
      {"Failed to reload: navigation refused", {"reload", {{"label", "v"}}}},
      {"Failed to get content: script refused", {"get_content", {{"label", "v"}}}},
  };
  for (const auto& [error, c] : refused) EXPECT_EQ(call(c[0], c[1]).error(), error) << c[0];
}

TEST_F(FakeViewsTest, WaitsEndOnTheirLimitsAndReadTheReport) {
  create("v");
  // Scripts are accepted but get no reply, neither a value nor a failure, so just the time limit
  // can end the wait.
  views.page = nullptr;  // the page never reports
  auto start = views.now;
  EXPECT_EQ(call("evaluate", {{"label", "v"}, {"script", "1"}}).error(),
            "Evaluation timeout or failed to store result");
  EXPECT_EQ(views.now - start, 60000ms) << "the page script budget";
  start = views.now;
  EXPECT_EQ(call("get_content", {{"label", "v"}}).error(), "Timeout while getting content");
  EXPECT_EQ(views.now - start, 60000ms);
  // Navigation has its own limit, half as long as the one for page scripts, and the error names
  // the strategy taken from waitUntil.
  start = views.now;
  EXPECT_EQ(call("goto", {{"label", "v"}, {"url", "https://b.test/"}, {"waitUntil", "networkidle"}}).error(),
            "Timeout waiting for navigation (strategy: NetworkIdle)");
  EXPECT_EQ(views.now - start, 30000ms) << "from the start of the navigation";
  EXPECT_EQ(webviews.lookup("v")->url, "https://example.com/") << "a failed wait leaves the stored url";

  // A page that reports late wakes its wait the moment it reports.
  views.page = [this](const std::string&, const std::string&, const FakeBrowserViews::ScriptDone& reply) {
    // The reply is copied into the delayed task because the page handler has returned long before
    // the 60 ms are over.
    views.run_after(60ms, [reply] { reply(std::string("7")); });
  };
  start = views.now;
  Outcome late = call("evaluate", {{"label", "v"}, {"script", "7"}});
  ASSERT_TRUE(late.ok()) << late.error();
  // The page's text comes back as a string; the reply 7 is not turned into a number.
  EXPECT_EQ(late.value(), "7");
  // An exact match rules out polling: checking every 50 ms, say, would end at 100 ms and not at
  // 60.
  EXPECT_EQ(views.now - start, 60ms);

  views.page = [this](const std::string&, const std::string&, const FakeBrowserViews::ScriptDone& reply) {
    reply(answer);
  };
  answer = "not json";
  // Just the prefix is compared, since the parser's own message follows it.
  EXPECT_TRUE(call("reload", {{"label", "v"}}).error().starts_with("Failed to parse wait result: "));
  answer = R"({"success":false})";
  // There is a page to go back to because the goto that timed out above had still moved the view
  // on. Without such an entry goback would succeed at once and the answer would go unread.
  EXPECT_EQ(call("goback", {{"label", "v"}}).error(), "Navigation wait failed");
  // The string "true" is not the boolean true, so the wait counts as failed. The goback before it
  // did move the view despite its error, which gives goforward an entry to go to.
  answer = R"({"success":"true"})";
  EXPECT_EQ(call("goforward", {{"label", "v"}}).error(), "Navigation wait failed");
}

TEST_F(FakeViewsTest, ScriptsThatEndWithoutAValueFailAtOnceWithTheTimeLimitTexts) {
  create("v");
  views.page = [](const std::string&, const std::string&, const FakeBrowserViews::ScriptDone& reply) {
    // A failure is a reply as well: it says that the script has ended without a value, unlike a
    // null page, which says nothing.
    reply(Result<std::string>::failure("SyntaxError: Unexpected end of script"));
  };
  auto start = views.now;
  EXPECT_EQ(call("evaluate", {{"label", "v"}, {"script", "1 +"}}).error(),
            "Evaluation timeout or failed to store result");
  EXPECT_EQ(call("get_content", {{"label", "v"}}).error(), "Timeout while getting content");
  EXPECT_EQ(views.now, start) << "no wait for a script that has already failed";
  // A stage script whose document went away is started again in the next
  // document; with none coming, the navigation runs to its limit.
  start = views.now;
  EXPECT_EQ(call("reload", {{"label", "v"}}).error(), "Timeout waiting for navigation (strategy: Load)");
  // The page fails each stage script at once, yet the whole navigation limit passes, because such
  // a failure is not taken as the end of the navigation.
  EXPECT_EQ(views.now - start, 30000ms);
}

// Silence alone does not show whether a page is slow or hangs. After a timeout the page is
// therefore probed, and it is restarted when the probe gets no answer either.
TEST_F(FakeViewsTest, APageStuckInALoopIsRestartedBeforeTheTimeLimitErrorAnswers) {
  create("v");
  views.page = nullptr;
  views.stuck.insert("v");
  auto start = views.now;
  EXPECT_EQ(call("evaluate", {{"label", "v"}, {"script", "(() => { while (true) {} })()"}}).error(),
            "Evaluation timeout or failed to store result");
  // 60000 ms of script budget plus 2000 ms of waiting for the probe.
  EXPECT_EQ(views.now - start, 62000ms) << "the budget, then the probe of the page";
  EXPECT_EQ(views.restarts["v"], 1);
  // Answering pages that only run slow are left alone.
  EXPECT_EQ(call("get_content", {{"label", "v"}}).error(), "Timeout while getting content");
  // This call timed out too, but the page is no longer stuck and answers the probe, so the count
  // stays at one.
  EXPECT_EQ(views.restarts["v"], 1);
  // A navigation whose page never reaches its stage checks the page too.
  views.stuck.insert("v");
  EXPECT_EQ(call("goto", {{"label", "v"}, {"url", "https://b.test/"}}).error(),
            "Timeout waiting for navigation (strategy: Load)");
  EXPECT_EQ(views.restarts["v"], 2);
  views.page = [this](const std::string&, const std::string&, const FakeBrowserViews::ScriptDone& reply) {
    reply(answer);
  };
  // The view can still be used after two restarts: with a page that replies, an ordinary
  // navigation succeeds.
  EXPECT_TRUE(call("goto", {{"label", "v"}, {"url", "https://c.test/"}}).ok());
}

// The refusal has to come before any effect: no time passes, the shown and the stored address stay
// the same, and no new view is registered.
TEST_F(FakeViewsTest, OnlyHttpAndHttpsAddressesAreOpenedAndOthersFailAtOnce) {
  create("v");
  const std::string refusal = "is not an http or https address; browser views open only those";
  struct Case {
    const char* command;
    const char* url;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"goto", "file:///etc/passwd", "Failed to navigate: 'file:///etc/passwd' " + refusal},
      {"goto", "gridwren-app://localhost/index.html",
       "Failed to navigate: 'gridwren-app://localhost/index.html' " + refusal},
      {"goto", "data:text/html,<p>x</p>", "Failed to navigate: 'data:text/html,<p>x</p>' " + refusal},
      {"goto", "FILE:///etc/passwd", "Failed to navigate: 'FILE:///etc/passwd' " + refusal},
      {"navigate_webview", "index.html",
       "Failed to navigate webview: 'gridwren-app://localhost/index.html' " + refusal},
      {"create_webview", "file:///etc/passwd",
       "Failed to create webview: 'gridwren-app://localhost/file:///etc/passwd' " + refusal},
      {"create_webview", "ftp://files.test/a",
       "Failed to create webview: 'gridwren-app://localhost/ftp://files.test/a' " + refusal},
  };
  const auto start = views.now;
  int label = 0;
  for (const auto& c : cases) {
    // Rows that create a view get a fresh label (new1, new2), so the address is the one reason
    // left for the refusal; the other rows need the existing view.
    json args = {{"label", std::string(c.command) == "create_webview" ? "new" + std::to_string(++label) : "v"},
                 {"url", c.url}};
    EXPECT_EQ(call(c.command, args).error(), c.error) << c.command << " " << c.url;
  }
  EXPECT_EQ(views.now, start) << "refused before anything loads";
  EXPECT_EQ(views.views["v"].url, "https://example.com/");
  EXPECT_EQ(webviews.lookup("v")->url, "https://example.com/");
  EXPECT_EQ(webviews.size(), 1u) << "no refused view is registered";
}

TEST_F(FakeViewsTest, ContentEnvelopeErrors) {
  create("v");
  // The rows follow the order of the checks: a boolean `success`, then `error` when it is false,
  // then `value`, then the fields inside it. A wrong type for `success`, such as "yes", is
  // reported as missing, while a wrong type inside the value is named together with what was
  // found.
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
  // Cut-off JSON fails before any field is looked at and gets a different prefix than a bad wait
  // result does.
  answer = "{";
  EXPECT_TRUE(call("get_content", {{"label", "v"}}).error().starts_with("Failed to parse result: "));
  answer = R"({"success":true,"value":{"html":"<p>x</p><!-- c -->","text":"x","title":"t","url":"u"}})";
  Outcome ok = call("get_content", {{"label", "v"}});
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok.value()["text"], "x");
  // The reply's html contains a comment, which must be gone from the result, while `text` comes
  // through unchanged.
  EXPECT_EQ(ok.value()["html"].get<std::string>().find("<!--"), std::string::npos) << "the markup is compacted";
}

// Three views fit under one parent, so the fourth creation makes room by dropping the least
// recently used one. Unlike close_webview, eviction removes the registration even when closing
// fails.
TEST_F(FakeViewsTest, EvictionClosesExactlyOneViewAndIsNotUndone) {
  create("a");
  create("b");
  create("c");
  // Has another parent, so it neither counts towards the views of "main" nor may be chosen to make
  // room there.
  create("x", "side");
  views.fail_close.insert("a");
  // The least recently used one goes even when its window refuses to close.
  ASSERT_TRUE(call("create_webview", {{"label", "d"}, {"url", "https://D.test"}, {"parentLabel", "main"}}).ok());
  EXPECT_FALSE(webviews.contains("a"));
  EXPECT_EQ(views.views["d"].url, "https://d.test/") << "loaded in its standard form";
  EXPECT_EQ(webviews.lookup("d")->url, "https://D.test") << "registered as supplied";
  // A creation that fails after making room has still evicted.
  EXPECT_EQ(
      call("create_webview", {{"label", "e"}, {"url", "https://e.test/"}, {"parentLabel", "main"}, {"theme", "sepia"}})
          .error(),
      "Invalid theme 'sepia'. Must be 'light', 'dark', or 'auto'");
  // Making room comes before the theme is checked, so the rejected creation has already cost the
  // next oldest view.
  EXPECT_FALSE(webviews.contains("b"));
  EXPECT_FALSE(views.view_exists("e"));
  // c and d are left: a went for d, and b for the creation of e that failed.
  EXPECT_EQ(webviews.children_of("main").size(), 2u);
  EXPECT_TRUE(webviews.contains("x"));
}

TEST_F(FakeViewsTest, NavigationsWaitForTheirOwnPage) {
  create("v");
  // The wait script runs only once the new page has committed.
  std::vector<std::string> shown_when_waited;
  views.page = [this, &shown_when_waited](const std::string& label, const std::string& script,
                                          const FakeBrowserViews::ScriptDone& reply) {
    // Picks out the script that waits for the load stage and notes which address the view shows at
    // that moment. Running it too early would record the old page and could report that page's
    // finished load as the new one's.
    if (script.find("waitForLoad") != std::string::npos) shown_when_waited.push_back(views.views[label].url);
    reply(answer);
  };
  // Set after the view is created, so the delay applies to the navigations that follow. The page
  // answers at once, so the load time is all the time that passes.
  views.load_time = 1500ms;
  auto start = views.now;
  ASSERT_TRUE(call("goto", {{"label", "v"}, {"url", "https://slow.test/"}}).ok());
  EXPECT_EQ(views.now - start, 1500ms);
  EXPECT_EQ(shown_when_waited, std::vector<std::string>{"https://slow.test/"});

  // "commit" ends at the commit, with no script at all.
  const auto scripts_before = views.views["v"].scripts.size();
  start = views.now;
  ASSERT_TRUE(call("goto", {{"label", "v"}, {"url", "https://c.test/"}, {"waitUntil", "commit"}}).ok());
  EXPECT_EQ(views.now - start, 1500ms);
  EXPECT_EQ(views.views["v"].scripts.size(), scripts_before);
}

TEST_F(FakeViewsTest, FailedLoadsFailAndLeaveTheStoredUrl) {
  create("v");
  // Maps an address to the error its load ends with, and the text appears unchanged at the end of
  // the command's error.
  views.unreachable["http://127.0.0.1:9/"] = "Could not connect: Connection refused";
  const auto used = webviews.lookup("v")->last_accessed;
  EXPECT_EQ(call("goto", {{"label", "v"}, {"url", "http://127.0.0.1:9/"}}).error(),
            "Failed to load 'http://127.0.0.1:9/': Could not connect: Connection refused");
  EXPECT_EQ(webviews.lookup("v")->url, "https://example.com/");
  EXPECT_EQ(webviews.lookup("v")->last_accessed, used) << "a failed goto is no use";
  EXPECT_EQ(call("create_webview", {{"label", "w"}, {"url", "http://127.0.0.1:9/"}}).error(),
            "Failed to load 'http://127.0.0.1:9/': Could not connect: Connection refused");
  // Registration follows a successful load, so a first page that cannot be reached leaves no
  // entry.
  EXPECT_FALSE(webviews.contains("w"));

  // A view closed while its page loads ends the navigation at once.
  std::optional<Outcome> answer;
  // Dispatched directly because call() would run the clock until the navigation had finished, and
  // the view must be closed while it is still loading. The address itself is reachable, so the
  // closing is the one cause of the error.
  dispatcher.dispatch("goto", {{"label", "v"}, {"url", "https://d.test/"}}, Caller{"main", true},
                      [&](Outcome o) { answer = std::move(o); });
  ASSERT_TRUE(call("close_webview", {{"label", "v"}}).ok());
  // Nothing has advanced the clock for the goto itself; its answer must have arrived by the time
  // the close was answered.
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->error(), "Failed to load 'https://d.test/': the view was closed");
}

TEST_F(FakeViewsTest, OverlappingNavigationsEndOnTheLaterPage) {
  create("v");
  std::optional<Outcome> first, second;
  // Both navigations are started before the clock runs, so the second one arrives while the first
  // is still loading.
  dispatcher.dispatch("goto", {{"label", "v"}, {"url", "https://first.test/"}}, Caller{"main", true},
                      [&](Outcome o) { first = std::move(o); });
  dispatcher.dispatch("goto", {{"label", "v"}, {"url", "https://second.test/"}}, Caller{"main", true},
                      [&](Outcome o) { second = std::move(o); });
  // The callbacks write to locals of this test, so both have to be answered before it returns.
  views.run_until([&] { return first.has_value() && second.has_value(); });
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->error(), "Failed to load 'https://first.test/': cancelled by another navigation");
  EXPECT_TRUE(second->ok()) << second->error();
  EXPECT_EQ(views.views["v"].url, "https://second.test/");
  // The cancelled navigation must not store its address, whichever of the two is answered first.
  EXPECT_EQ(webviews.lookup("v")->url, "https://second.test/");
}

TEST_F(FakeViewsTest, HistoryWithoutAnEntryThatWayEndsAtOnce) {
  create("v");
  const auto start = views.now;
  // A new view has a single history entry, so both directions lead nowhere. That counts as
  // success, and no load is awaited that would never come.
  for (const char* command : {"goback", "goforward"}) {
    EXPECT_TRUE(call(command, {{"label", "v"}}).ok()) << command;
  }
  EXPECT_EQ(views.now, start) << "nothing was loaded or waited for";
  // Adds a second entry, which gives goback and then goforward a page to move to.
  ASSERT_TRUE(call("goto", {{"label", "v"}, {"url", "https://b.test/"}}).ok());
  ASSERT_TRUE(call("goback", {{"label", "v"}}).ok());
  EXPECT_EQ(views.views["v"].url, "https://example.com/");
  ASSERT_TRUE(call("goforward", {{"label", "v"}}).ok());
  EXPECT_EQ(views.views["v"].url, "https://b.test/");
  EXPECT_EQ(webviews.lookup("v")->url, "https://b.test/") << "history leaves the stored url alone";
}

TEST_F(FakeViewsTest, ShowBringsAHiddenViewBackWherePlaced) {
  create("v");
  ASSERT_TRUE(call("hide_webview", {{"label", "v"}}).ok());
  EXPECT_FALSE(views.views["v"].visible);
  // Placing and showing happen in one call, so the view does not have to be made visible
  // separately.
  ASSERT_TRUE(call("show_webview", {{"label", "v"}, {"x", 40}, {"y", 50}, {"width", 300}, {"height", 200}}).ok());
  EXPECT_TRUE(views.views["v"].visible);
  EXPECT_EQ(views.views["v"].x, 40);
  EXPECT_EQ(views.views["v"].height, 200);
}

TEST_F(FakeViewsTest, RefusedDownloadsAreToldOnceEach) {
  create("v");
  views.refused_downloads["v"] = {"https://a.test/report.csv", "https://a.test/evil.desktop"};
  Outcome first = call("webview_refused_downloads", {{"label", "v"}});
  ASSERT_TRUE(first.ok()) << first.error();
  // A list of two plain strings becomes a json array, in the order in which the downloads were
  // refused.
  EXPECT_EQ(first.value(), json({"https://a.test/report.csv", "https://a.test/evil.desktop"}));
  // Reading the list empties it. A known view with nothing to tell gives an empty array, while an
  // unknown label is an error.
  EXPECT_EQ(call("webview_refused_downloads", {{"label", "v"}}).value(), json::array());
  EXPECT_EQ(call("webview_refused_downloads", {{"label", "ghost"}}).error(), "Webview 'ghost' not found");
}

TEST(WaitLimits, PageScriptBudgetComesFromItsSetting) {
  // Whole numbers of milliseconds up to 600000 are taken. Zero, negative numbers, larger values
  // and numbers with a unit fall back to the default of 60000; 600001 is not lowered to the
  // maximum.
  const std::vector<std::pair<const char*, long long>> cases = {
      {"", 60000}, {"5000", 5000}, {"600000", 600000}, {"0", 60000}, {"600001", 60000}, {"12ms", 60000}, {"-5", 60000},
  };
  for (const auto& [value, expected] : cases) {
    ::setenv(webview::WaitLimits::kPageScriptBudgetVariable, value, 1);
    EXPECT_EQ(webview::WaitLimits::from_environment().page_script.count(), expected) << "'" << value << "'";
  }
  ::unsetenv(webview::WaitLimits::kPageScriptBudgetVariable);
  // The variable is removed first so that later tests in this process run with the default budget,
  // on which their exact durations depend. The navigation limit is separate from this setting.
  EXPECT_EQ(webview::WaitLimits::from_environment().navigation, std::chrono::seconds(30));
}

TEST_F(FakeViewsTest, FailedFirstPageWaitLeavesTheViewUnregistered) {
  // Set before the creation, because it is the first page's own wait that has to fail.
  answer = R"({"success":false})";
  EXPECT_EQ(call("create_webview", {{"label", "v"}, {"url", "https://a.test/"}}).error(), "Navigation wait failed");
  // The load succeeded and so the view exists, but the view is registered after the wait, which
  // did not succeed. Commands that look it up by label will not find it.
  EXPECT_TRUE(views.view_exists("v"));
  EXPECT_FALSE(webviews.contains("v"));
}

}  // namespace
}  // namespace gw::test
