// Navigation commands, the four load waits, and page content.
#include "gtk_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gw::test {
namespace {

using namespace std::chrono_literals;

// A one-pixel GIF.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
    43);

// The pages here differ in when they answer, finish parsing, finish loading and go quiet. Those
// gaps let a test tell from the page's state at which stage a wait ended.
class NavigationTest : public BrowserViewsTest {
 protected:
  void add_pages() override {
    BrowserViewsTest::add_pages();
    // The document is parsed at once; its image holds the load event back.
    server.page("/slow-image",
                "<!doctype html><html><head><title>Slow</title></head>"
                "<body><p>waiting</p><img src=\"/image\"></body></html>");
    // For 1.5 seconds after parsing, /slow-image stays at readyState "interactive", which is the
    // window the domcontentloaded and commit cases look into.
    server.route("/image", [](const std::string&) { return Response{kGif, "image/gif", 1500ms}; });
    // The page starts a request of its own 300 ms in, well after the wait
    // script arrived (at commit) and while its image still holds the load event.
    auto busy_page = [](const char* request) {
      // With /held the times run roughly so: the fetch starts at 300 ms, the image arrives at 800
      // ms and lets the load event fire, and the fetch ends at 1500 ms. A wait that stopped at the
      // load event would find fetchDone unset.
      return std::string(
                 "<!doctype html><html><head><title>Busy</title><script>"
                 "setTimeout(() => fetch('") +
             request +
             "').then((r) => r.text())"
             ".then(() => { window.fetchDone = true; }), 300);"
             "</script></head><body>busy<img src=\"/image-soon\"></body></html>";
    };
    server.page("/busy", busy_page("/held"));
    server.route("/held", [](const std::string&) { return Response{"done", "text/plain", 1200ms}; });
    server.page("/busy-forever", busy_page("/forever"));
    server.route("/image-soon", [](const std::string&) { return Response{kGif, "image/gif", 800ms}; });
    // Sixty seconds is far beyond the 3 second limit of ShortWaitTest, so the request is still
    // open when that wait gives up.
    server.route("/forever", [](const std::string&) { return Response{"never", "text/plain", 60s}; });
    // Pages that take a second to answer at all: a wait that looked at the
    // page being left would end long before they arrive.
    for (const char* name : {"a", "b"}) {
      server.route(std::string("/slow-") + name, [name](const std::string&) {
        return Response{std::string("<!doctype html><html><head><title>Slow ") + name +
                            "</title></head><body><p>page " + name + "</p></body></html>",
                        "text/html; charset=utf-8", 1000ms};
      });
    }
  }

  // What an immediate `evaluate` finds: the address, and whether the document
  // is the one that was navigated to (a marker set in the old page is gone).
  json probe(const std::string& label) {
    // JSON has no undefined, so a missing marker is reported as null and the key stays in the
    // answer.
    return eval(label, "({url: window.location.href, marker: window.marker === undefined ? null : window.marker})");
  }
  void mark(const std::string& label, int value) {
    // A failed ASSERT in a helper only returns from the helper. The calling test is marked as
    // failed but runs on.
    ASSERT_TRUE(eval(label, "(window.marker = " + std::to_string(value) + ")")["success"].get<bool>());
  }
};

// A navigation wait of 3 seconds instead of 30, so that a wait that never ends fails quickly.
class ShortWaitTest : public NavigationTest {
 protected:
  webview::WaitLimits limits() const override {
    // Starting from the inherited limits keeps the others as they are and shortens only the
    // navigation wait.
    webview::WaitLimits s = NavigationTest::limits();
    s.navigation = 3s;
    return s;
  }
};

TEST_F(NavigationTest, FirstPageWaitEndsAtTheChosenStage) {
  struct Case {
    const char* wait;
    const char* page;
    const char* probe;
    json expected;
  };
  // Each probe gives another answer if the wait ends at the wrong stage: domcontentloaded would
  // read "complete" had it waited for the image. The commit case only rules out "complete",
  // because parsing may or may not be over by then.
  const std::vector<Case> cases = {
      {"load", "/slow-image", "document.readyState", "complete"},
      {"domcontentloaded", "/slow-image", "document.readyState", "interactive"},
      {"commit", "/slow-image", "document.readyState === 'complete'", false},
      // The page's own request, started after the wait was injected, holds the wait.
      {"networkidle", "/busy", "window.fetchDone === true", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string label = "wait-" + std::to_string(n++);
    ASSERT_TRUE(call("create_webview", {{"label", label}, {"url", server.url(c.page)}, {"waitUntil", c.wait}}).ok())
        << c.wait;
    EXPECT_EQ(eval(label, c.probe)["value"], c.expected) << c.wait;
    ASSERT_TRUE(call("close_webview", {{"label", label}}).ok());
  }
}

TEST_F(ShortWaitTest, RequestThatNeverEndsHoldsNetworkIdleUntilTimeout) {
  // The command fails although the view was built. The checks below tell the two records apart:
  // views knows the window side, while webviews lists only the views whose creation succeeded.
  Outcome o =
      call("create_webview", {{"label", "busy"}, {"url", server.url("/busy-forever")}, {"waitUntil", "networkidle"}});
  EXPECT_EQ(o.error(), "Timeout waiting for navigation (strategy: NetworkIdle)");
  EXPECT_TRUE(views->view_exists("busy")) << "the built view stays";
  EXPECT_FALSE(webviews.contains("busy")) << "but it is not registered";
  EXPECT_TRUE(call("close_webview", {{"label", "busy"}}).ok()) << "an unregistered view can still be closed";
  EXPECT_FALSE(views->view_exists("busy"));
}

TEST_F(NavigationTest, EveryCommandAndStrategyEndsOnTheNewPage) {
  int n = 0;
  for (const char* wait : {"load", "domcontentloaded", "networkidle", "commit"}) {
    SCOPED_TRACE(wait);
    const std::string label = "strategy-" + std::to_string(n++);
    ASSERT_TRUE(call("create_webview", {{"label", label}, {"url", server.url("/slow-a")}, {"waitUntil", wait}}).ok());
    EXPECT_EQ(probe(label)["value"]["url"], server.url("/slow-a")) << "create_webview";

    struct Step {
      const char* command;
      json args;
      std::string lands_on;
    };
    // The order matters, since each step builds on the history left by the one before. After the
    // first two steps the history is a, b, a; goback then lands on b, goforward returns to the
    // last a, and reload stays there.
    const std::vector<Step> steps = {
        {"goto", {{"url", server.url("/slow-b")}}, server.url("/slow-b")},
        {"navigate_webview", {{"url", "/slow-a"}}, server.url("/slow-a")},
        {"goback", json::object(), server.url("/slow-b")},
        {"goforward", json::object(), server.url("/slow-a")},
        {"reload", json::object(), server.url("/slow-a")},
    };
    // Marks run from 1 to 5, one for each step. Before goback, page b holds 2 and the page being
    // left holds 3, so an answer of 2 or null means b is shown, while 3 means the old page still
    // is.
    int step_mark = 0;
    for (const auto& step : steps) {
      // A page brought back from the back/forward cache keeps the mark it had; only the mark just set tells
      // the page being left.
      mark(label, ++step_mark);
      // The step is const and shared by the loop, so the label and the wait are added to a copy of
      // its arguments.
      json args = step.args;
      args["label"] = label;
      args["waitUntil"] = wait;
      Outcome o = call(step.command, args);
      ASSERT_TRUE(o.ok()) << step.command << ": " << o.error();
      json seen = probe(label);
      EXPECT_EQ(seen["value"]["url"], step.lands_on) << step.command;
      EXPECT_NE(seen["value"]["marker"], step_mark) << step.command << " answered while the old page was still shown";
    }
    // At commit the new document has only begun to arrive and its title may not be parsed yet, so
    // the title is checked for the other waits only.
    if (std::string(wait) != "commit") {
      EXPECT_EQ(eval(label, "document.title")["value"], "Slow a") << "the new page's own content is there";
    }
    ASSERT_TRUE(call("close_webview", {{"label", label}}).ok());
  }
}

TEST_F(NavigationTest, HistoryWithNothingThatWayEndsAtOnce) {
  create("fresh", "/plain");
  // The marker lives in the page's window object, so finding 7 again after each command shows that
  // the document was neither replaced nor reloaded.
  mark("fresh", 7);
  for (const char* command : {"goback", "goforward"}) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(call(command, {{"label", "fresh"}}).ok()) << command;
    // No load starts when there is no history entry to go to, so a command that waited for one
    // would run to the navigation limit. Half a second separates the two outcomes clearly.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << command;
    EXPECT_EQ(probe("fresh")["value"]["marker"], 7) << command << " left the page";
  }
}

// A port on 127.0.0.1 where nothing listens any more.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  // The port stays zero from the initialiser, which makes bind pick a free one. getsockname then
  // reads the chosen port, in network byte order, before the socket is closed.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST_F(NavigationTest, UnreachableAddressFailsAndLeavesTheStoredUrl) {
  create("nav", "/plain");
  // A closed port refuses the connection; port 9 is one the engine refuses to reach at all.
  for (const std::string& dead :
       {"http://127.0.0.1:" + std::to_string(closed_port()) + "/", std::string("http://127.0.0.1:9/")}) {
    // Only the start of the message is fixed, because the reason after it comes from the engine
    // and differs between the two addresses.
    const std::string prefix = "Failed to load '" + dead + "': ";
    for (const char* wait : {"load", "commit"}) {
      Outcome o = call("goto", {{"label", "nav"}, {"url", dead}, {"waitUntil", wait}});
      ASSERT_FALSE(o.ok()) << dead << " " << wait;
      EXPECT_TRUE(o.error().starts_with(prefix)) << o.error();
      EXPECT_GT(o.error().size(), prefix.size()) << "a reason is given";
      EXPECT_EQ(webviews.lookup("nav")->url, server.url("/plain"));
    }
    Outcome created = call("create_webview", {{"label", "dead"}, {"url", dead}, {"waitUntil", "commit"}});
    EXPECT_TRUE(created.error().starts_with(prefix)) << created.error();
    EXPECT_FALSE(webviews.contains("dead"));
    // A failed create_webview leaves its view built though unregistered. Closing it frees the
    // label "dead" for the second address.
    ASSERT_TRUE(call("close_webview", {{"label", "dead"}}).ok());
  }

  // An HTTP error page is a page like any other.
  ASSERT_TRUE(call("goto", {{"label", "nav"}, {"url", server.url("/no-such-page")}}).ok());
  // The test server answers an unknown path with status 404 and the text "not found". The goto
  // still succeeds, since a response did arrive.
  EXPECT_EQ(eval("nav", "document.body.innerText")["value"], "not found");
}

TEST_F(NavigationTest, OverlappingNavigationsEndOnTheLaterPage) {
  create("nav", "/plain");
  std::optional<Outcome> first, second;
  // Both commands are dispatched without waiting, so that the second can start while the first is
  // open. The 100 ms between them is well inside the full second /slow-a takes to answer.
  dispatcher->dispatch("goto", {{"label", "nav"}, {"url", server.url("/slow-a")}}, Caller{"main", true},
                       [&](Outcome o) { first = std::move(o); });
  spin_for(100ms);
  dispatcher->dispatch("goto", {{"label", "nav"}, {"url", server.url("/second")}}, Caller{"main", true},
                       [&](Outcome o) { second = std::move(o); });
  ASSERT_TRUE(spin_until([&] { return first.has_value() && second.has_value(); }));
  EXPECT_EQ(first->error(), "Failed to load '" + server.url("/slow-a") + "': cancelled by another navigation");
  ASSERT_TRUE(second->ok()) << second->error();
  EXPECT_EQ(eval("nav", "document.title")["value"], "Second");
  EXPECT_EQ(webviews.lookup("nav")->url, server.url("/second"));
}

TEST_F(NavigationTest, QuotedAddressIsLoadedExactly) {
  create("nav", "/plain");
  const std::string quoted = server.url("/second?q=it's");
  ASSERT_TRUE(call("goto", {{"label", "nav"}, {"url", quoted}}).ok());
  EXPECT_EQ(webviews.lookup("nav")->url, quoted) << "the stored url is the one supplied";
  // The engine writes the apostrophe as %27 in its own address, so the live and stored forms
  // differ. The test server drops the query before it looks up the route, so /second still
  // answers.
  EXPECT_EQ(live_url("nav"), server.url("/second?q=it%27s"));
  EXPECT_EQ(eval("nav", "document.title")["value"], "Second");
}

TEST_F(NavigationTest, NavigateWebviewJoinsAppPathsAndNormalisesOutsideAddresses) {
  create("nav", "/plain");
  const auto before = webviews.lookup("nav")->last_accessed;

  struct Case {
    std::string url;
    std::string lands_on;
  };
  // The first two are paths joined to the front end's origin, the others full addresses. A bare
  // origin gains its final slash in the live address, while the stored one stays as given.
  const std::vector<Case> cases = {
      {"index.html", server.url("/index.html")},
      {"/second", server.url("/second")},
      {server.origin(), server.origin() + "/"},
      {"http://127.0.0.1:" + server.origin().substr(server.origin().rfind(':') + 1) + "/plain", server.url("/plain")},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(call("navigate_webview", {{"label", "nav"}, {"url", c.url}}).ok()) << c.url;
    EXPECT_TRUE(spin_until([&] { return live_url("nav") == c.lands_on; }, 5s)) << c.url << " -> " << live_url("nav");
    EXPECT_EQ(webviews.lookup("nav")->url, c.url) << "the stored url is the one supplied";
  }
  EXPECT_EQ(webviews.lookup("nav")->last_accessed, before) << "navigate_webview is not a use";
  // A space in the host makes the address invalid, and the command reports that instead of loading
  // anything.
  EXPECT_EQ(call("navigate_webview", {{"label", "nav"}, {"url", "https://exa mple.com"}}).error(),
            "Invalid URL: invalid domain character");
  Outcome bad_wait = call("goto", {{"label", "nav"}, {"url", server.url("/second")}, {"waitUntil", "idle"}});
  EXPECT_NE(bad_wait.error().find("waitUntil"), std::string::npos) << bad_wait.error();
}

TEST_F(NavigationTest, LiveUrlFollowsLinkClicksWhileTheStoredUrlStays) {
  create("links", "/plain");
  // The click navigates inside the page without passing through a command, so nothing updates the
  // registry that list_webviews reports from.
  ASSERT_TRUE(eval("links", "document.getElementById('next').click()")["success"].get<bool>());
  EXPECT_TRUE(spin_until([&] { return live_url("links") == server.url("/second"); }, 5s)) << live_url("links");
  EXPECT_EQ(call("list_webviews", json::object()).value()[0]["url"], server.url("/plain"));
}

TEST_F(NavigationTest, GetContentReturnsCompactedMarkupTextTitleAndAddress) {
  server.page("/article",
              "<!doctype html><html><head><title>Article</title><style>p { color: red; }</style>"
              "<script>window.ready = true;</script></head><body><!-- note --><h1>Top story</h1>"
              "<p class=\"lead\">First   line</p><svg><circle r=\"1\"></circle></svg></body></html>");
  create("content", "/article");
  const auto before = webviews.lookup("content")->last_accessed;
  // Use times are compared strictly below, so the clock must have moved on before the command
  // runs.
  spin_for(5ms);
  Outcome o = call("get_content", {{"label", "content"}});
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o.value().size(), 4u);
  EXPECT_EQ(o.value()["title"], "Article");
  EXPECT_EQ(o.value()["url"], server.url("/article"));
  // The text is as rendered: the run of spaces in the paragraph becomes one, and a blank line
  // parts the heading from it.
  EXPECT_TRUE(o.value()["text"].get<std::string>().starts_with("Top story\n\nFirst line")) << o.value()["text"];
  const std::string html = o.value()["html"].get<std::string>();
  EXPECT_NE(html.find("Top story"), std::string::npos) << html;
  EXPECT_NE(html.find("First line"), std::string::npos) << html;
  // "note" stands only in the HTML comment and "color: red" only in the style rule, so their
  // absence shows that the contents went along with the tags.
  for (const char* gone : {"<script", "<style", "<svg", "note", "color: red"}) {
    EXPECT_EQ(html.find(gone), std::string::npos) << gone << " in " << html;
  }
  EXPECT_GT(webviews.lookup("content")->last_accessed, before) << "get_content is a use";

  // Without a body the text is empty, not an error.
  ASSERT_TRUE(eval("content", "(document.body.remove(), 1)")["success"].get<bool>());
  Outcome bodiless = call("get_content", {{"label", "content"}});
  ASSERT_TRUE(bodiless.ok()) << bodiless.error();
  EXPECT_EQ(bodiless.value()["text"], "");

  // A page that breaks the content script fails the command with the page's own message.
  ASSERT_TRUE(eval("content",
                   "(Object.defineProperty(document, 'title', "
                   "{ get() { throw new Error('no title here'); } }), 1)")["success"]
                  .get<bool>());
  // The time is read again because the successful calls above have moved it. After the pause, a
  // failed call that counted as a use would show a later time.
  const auto used = webviews.lookup("content")->last_accessed;
  spin_for(5ms);
  EXPECT_EQ(call("get_content", {{"label", "content"}}).error(), "no title here");
  EXPECT_EQ(webviews.lookup("content")->last_accessed, used) << "only a success is a use";
}

}  // namespace
}  // namespace gw::test
