// What an untrusted page in a browser view cannot do: write files, reach
// other schemes, share storage with the app or the next start, hold a view
// with an endless script, or hold a navigation with a beforeunload trap.
#include "gtk_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace gw::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every regular file below `root` (paths relative to it) with its bytes,
// leaving out the engine's own private folders.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Maps path to content, so comparing two snapshots shows files added, removed or rewritten under
  // the same name. Directories themselves are not recorded.
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    // The fixture names these folders after their variables, such as XDG_CACHE_HOME, directly
    // under the home folder. The path is relative to root, so a file like Downloads/XDG_x would
    // still be recorded.
    if (relative.starts_with("XDG_")) {
      // Without this the iterator would still descend into the folder that was just skipped.
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[relative] = bytes.str();
  }
  return files;
}

Response download(std::string body, std::string content_type, std::string file_name) {
  Response r{std::move(body), std::move(content_type)};
  // The attachment disposition asks for a download even for types a view could display, such as
  // text/plain.
  r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + file_name + "\"");
  return r;
}

class IsolationTest : public BrowserViewsTest {
 protected:
  void add_pages() override {
    BrowserViewsTest::add_pages();
    server.route("/report.csv", [](const std::string&) { return download("new,data\n", "text/csv", "report.csv"); });
    server.route("/notes.txt", [](const std::string&) { return download("new notes", "text/plain", "notes.txt"); });
    // Has no attachment header, so it covers a download that comes about through the content type
    // alone. The body is 2 << 20 = 2097152 bytes, large enough not to arrive in one small piece.
    server.route("/big.bin", [](const std::string&) {
      return Response{std::string(2 << 20, 'x'), "application/octet-stream"};
    });
    server.route("/evil.desktop", [](const std::string&) {
      return download("[Desktop Entry]\nExec=sh -c 'touch /tmp/owned'\n", "application/x-desktop", "evil.desktop");
    });
    // Hidden frames, a script redirect and a meta refresh, each to a download.
    server.page("/downloads-meta",
                "<!doctype html><html><head><title>Meta</title>"
                "<meta http-equiv=\"refresh\" content=\"0;url=/evil.desktop\"></head><body>"
                "meta</body></html>");
    // Leads to four refusals: three from the frames, and a fourth when the script sends the top
    // page to /report.csv 300 ms later. The query sets that last request apart from the frame's.
    server.page("/downloads",
                "<!doctype html><html><head><title>Downloads</title></head><body>"
                "<iframe style=\"display:none\" src=\"/report.csv\"></iframe>"
                "<iframe style=\"display:none\" src=\"/notes.txt\"></iframe>"
                "<iframe style=\"display:none\" src=\"/big.bin\"></iframe>"
                "<script>setTimeout(() => { location.href = '/report.csv?again'; }, 300);</script>"
                "</body></html>");
    // A page that sends itself elsewhere, by the two means a page has without scripts of ours.
    for (const auto& [name, target] : refused_targets()) {
      server.page("/meta-" + name,
                  "<!doctype html><html><head><title>Meta</title><meta http-equiv=\"refresh\" "
                  "content=\"0;url=" +
                      target + "\"></head><body>meta</body></html>");
      // The target is copied into the handler because the list it comes from is gone once the loop
      // ends, while the server calls the handler later.
      server.route("/redirect-" + name, [target = target](const std::string&) {
        Response r{"moved", "text/plain"};
        r.status = 302;
        r.headers.emplace_back("Location", target);
        return r;
      });
    }
    server.page("/store", "<!doctype html><html><head><title>Store</title></head><body>store</body></html>");
    server.page("/trap",
                "<!doctype html><html><head><title>Trap</title><script>"
                "window.addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = 'stay'; });"
                "</script></head><body><input id=\"field\"></body></html>");
  }

  // Shared by add_pages and the scheme test, so a new entry gets its pages and its checks
  // together. The name becomes part of a path, as in /meta-app and /redirect-app, and the test
  // picks out "file" by name.
  static std::vector<std::pair<std::string, std::string>> refused_targets() {
    return {{"app", "gridwren-app://localhost/index.html"},
            {"file", "file:///etc/passwd"},
            {"data", "data:text/html,<title>data</title>"}};
  }
};

// Files with the download names are put in place first, so that an overwrite shows as changed
// bytes and a renamed copy as an extra file.
TEST_F(IsolationTest, DownloadsAreRefusedAndNothingIsWritten) {
  const fs::path downloads = temp_home / "Downloads";
  for (const char* name : {"report.csv", "notes.txt", "evil.desktop", "big.bin"}) {
    std::ofstream(downloads / name) << "the user's own " << name;
  }
  // Taken after the user's files are written and before a view opens, so a later difference comes
  // from the browsing.
  const auto before = snapshot(temp_home);

  create("dl", "/downloads-meta");
  create("dl2", "/downloads");
  // Waits until the server has seen every request; otherwise an untouched folder could simply mean
  // that no download was tried. /report.csv must be asked for twice, by the frame and by the
  // script.
  ASSERT_TRUE(spin_until(
      [&] {
        return server.requests_to("/report.csv") >= 2 && server.requests_to("/notes.txt") >= 1 &&
               server.requests_to("/big.bin") >= 1 && server.requests_to("/evil.desktop") >= 1;
      },
      15s))
      << "the page tried every download: " << server.requests_to("/report.csv") << " "
      << server.requests_to("/notes.txt") << " " << server.requests_to("/big.bin") << " "
      << server.requests_to("/evil.desktop");
  // There is no event for something that does not happen, so the test waits a fixed time before it
  // looks.
  spin_for(1500ms);  // time for any write to land

  EXPECT_EQ(snapshot(temp_home), before) << "the Downloads folder and the home folder are untouched";
  // The two views are read separately, which also shows that a refusal is kept under the label of
  // the view it happened in.
  EXPECT_EQ(views->take_refused_downloads("dl"), std::vector<std::string>{server.url("/evil.desktop")});
  const auto refused = views->take_refused_downloads("dl2");
  // The frames load side by side, so the test checks the number and the origin of the addresses
  // and not their order.
  EXPECT_GE(refused.size(), 4u);
  for (const auto& address : refused) EXPECT_TRUE(address.starts_with(server.origin())) << address;
  EXPECT_TRUE(views->take_refused_downloads("dl2").empty()) << "each refusal is told once";
  EXPECT_EQ(live_url("dl"), server.url("/downloads-meta")) << "the page stays";
  EXPECT_EQ(live_url("dl2"), server.url("/downloads"));

  // Opening a download outright fails at once with the reason.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(call("goto", {{"label", "dl"}, {"url", server.url("/evil.desktop")}}).error(),
            "Failed to load '" + server.url("/evil.desktop") +
                "': the address is a download, and browser views do not download files");
  // The time bound tells a prompt refusal from a load that merely ran into its time limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(snapshot(temp_home), before);
}

TEST_F(IsolationTest, OtherSchemesAreRefusedAtEveryEntry) {
  create("away", "/plain");
  // Starts with the closing quote, because the expected messages are put together as an opening
  // quote, the target and then this text.
  const std::string refusal = "' is not an http or https address; browser views open only those";
  for (const auto& [name, target] : refused_targets()) {
    // The command.
    EXPECT_EQ(call("goto", {{"label", "away"}, {"url", target}}).error(), "Failed to navigate: '" + target + refusal)
        << name;
    // A server redirect fails the navigation at once, not at its time limit.
    // (The engine drops a redirect to a file without telling where it went.)
    const auto start = std::chrono::steady_clock::now();
    // For the app and data targets the message names the address redirected to, once as the
    // address that failed and once in the reason. For the file target it names the address that
    // was asked for.
    EXPECT_EQ(call("goto", {{"label", "away"}, {"url", server.url("/redirect-" + name)}}).error(),
              name == "file" ? "Failed to load '" + server.url("/redirect-file") + "': the load ended without a page"
                             : "Failed to load '" + target + "': '" + target + refusal)
        << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << name;
    // A script of the page.
    Outcome back = call("goto", {{"label", "away"}, {"url", server.url("/plain")}});
    // Returns to a known page, so that the address and title checks below have a fixed starting
    // point.
    ASSERT_TRUE(back.ok()) << back.error();
    // The script returns a value straight after setting the address, so evaluate has something to
    // report whether or not the page leaves.
    eval("away", "(() => { window.location.href = '" + target + "'; return 1; })()");
    spin_for(1000ms);
    // Address and title are both checked, since one could change without the other.
    EXPECT_EQ(live_url("away"), server.url("/plain")) << name;
    EXPECT_EQ(eval("away", "document.title")["value"], "Plain") << name;
    // A meta refresh.
    ASSERT_TRUE(call("goto", {{"label", "away"}, {"url", server.url("/meta-" + name)}}).ok());
    spin_for(1000ms);
    EXPECT_EQ(live_url("away"), server.url("/meta-" + name)) << name;
    EXPECT_EQ(eval("away", "document.title")["value"], "Meta") << name;
  }
}

// Reads what the page at `path` stored, through a view of `views`.
json read_storage(platform::gtk::BrowserViewsGtk& views, const PageServer& server, const std::string& label) {
  // Drives the views object directly instead of through commands, since the fixture's commands are
  // bound to its own views. The callbacks write to locals, so the function spins the main context
  // for each answer before going on.
  json out;
  bool loaded = false;
  EXPECT_TRUE(views.create(platform::ViewRequest{label, label, std::nullopt, std::nullopt}).ok());
  // Any event ends the wait, a failed load included; the script result below shows whether the
  // page was there.
  auto started = views.navigate(label, platform::NavigationTarget::to(server.url("/store")),
                                [&](const platform::NavigationEvent&) { loaded = true; });
  EXPECT_TRUE(started.ok() && started->has_value());
  EXPECT_TRUE(spin_until([&] { return loaded; }));
  // Ends the following while the captured flag still exists, so a later event does not reach a
  // dead local.
  views.stop_following(label, **started);
  bool answered = false;
  EXPECT_TRUE(views
                  .call_script(
                      label, "return JSON.stringify({local: localStorage.getItem('secret'), cookie: document.cookie});",
                      [&](Result<std::string> value) {
                        answered = true;
                        out = value ? json::parse(*value) : json{{"error", value.error()}};
                      })
                  .ok());
  EXPECT_TRUE(spin_until([&] { return answered; }));
  return out;
}

// The same address is opened in three places: the view that writes, a main view with a session on
// disk, and a second views object. Storage belongs to an origin, so a different address would look
// empty whatever the sessions shared.
TEST_F(IsolationTest, StorageAPageWritesIsSeenByNoOtherSessionAndNotKept) {
  create("writer", "/store");
  // Reading the value back proves the write worked; without that, the empty results further down
  // would mean nothing. The max-age makes it a lasting cookie, so its absence later is not just a
  // session cookie running out.
  ASSERT_EQ(eval("writer",
                 "(() => { localStorage.setItem('secret', 'from the page');"
                 " document.cookie = 'secret=from-the-page; max-age=3600'; return localStorage.getItem('secret'); })()")
                ["value"],
            "from the page");
  ASSERT_EQ(eval("writer", "document.cookie")["value"], "secret=from-the-page");

  // The main view: its own context and a session on disk, as the app makes it.
  const fs::path data = temp_home / "main-view-data";
  auto context = glib::adopt(webkit_web_context_new());
  auto session = glib::adopt(webkit_network_session_new((data / "storage").c_str(), (data / "cache").c_str()));
  // A new widget has a floating reference and no container takes this one, so ref_sink makes the
  // test its owner until the unref below.
  auto* main_view = WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "network-session", session.get(), nullptr)));
  bool loaded = false;
  // The leading plus turns the lambda into the plain function pointer that the C signal needs. It
  // cannot capture, so the flag travels as user data.
  gulong handler =
      g_signal_connect(main_view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer done) {
                         if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                       }),
                       &loaded);
  webkit_web_view_load_uri(main_view, server.url("/store").c_str());
  ASSERT_TRUE(spin_until([&] { return loaded; }));
  // Disconnected once the load is done, because the handler holds the address of a local.
  g_signal_handler_disconnect(main_view, handler);
  std::string seen;
  // The answer arrives later through the main context. An empty string stands for "not yet", so
  // the callback writes text in both outcomes: the JSON, or "error".
  webkit_web_view_evaluate_javascript(
      main_view, "JSON.stringify([localStorage.getItem('secret'), document.cookie])", -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer out) {
        auto value = glib::adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
        *static_cast<std::string*>(out) = value ? glib::adopt(jsc_value_to_string(value.get())).get() : "error";
      },
      &seen);
  ASSERT_TRUE(spin_until([&] { return !seen.empty(); }));
  // A missing storage key reads as null and a page without cookies as an empty string, hence
  // [null,""].
  EXPECT_EQ(seen, R"([null,""])") << "the main view sees nothing of the page's storage";
  g_object_unref(main_view);

  // The next start: a new views object, as the app makes at start-up.
  platform::gtk::BrowserViewsGtk next([this](std::string_view label) { return label == "main" ? overlay : nullptr; });
  EXPECT_EQ(read_storage(next, server, "next-start"), json({{"local", nullptr}, {"cookie", ""}}));
  // Closes the extra view while the window and overlay still exist; TearDown destroys the window
  // later.
  next.close_all();
}

TEST_F(IsolationTest, AnEndlessScriptEndsItsWebProcessAndTheViewWorksAgain) {
  create("loop", "/plain");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(call("evaluate", {{"label", "loop"}, {"script", "(() => { while (true) {} })()"}}).error(),
            "Evaluation timeout or failed to store result");
  // The command may use its whole script limit and then the probe that finds the page stuck, so
  // the bound is 5 s plus the probe time plus 5 s to spare.
  EXPECT_LT(std::chrono::steady_clock::now() - start, limits().page_script + limits().stuck_probe + 5s);

  const auto next = std::chrono::steady_clock::now();
  // The same label is used without creating the view again, so the view itself must have survived
  // the restart. Loading a page and then evaluating in it shows that both work again.
  Outcome moved = call("goto", {{"label", "loop"}, {"url", server.url("/second")}});
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_LT(std::chrono::steady_clock::now() - next, 10s);
  EXPECT_EQ(eval("loop", "document.title")["value"], "Second");
}

// The page's beforeunload handler asks to stay by both means, preventDefault and returnValue. The
// goto must go through all the same, with nobody there to answer a prompt.
TEST_F(IsolationTest, ABeforeunloadTrapDoesNotHoldANavigation) {
  create("trap", "/trap");
  // The page holds the user's attention first (a trap only fires after the user interacted).
  eval("trap", "(() => { document.getElementById('field').focus(); document.body.click(); return 1; })()");
  const auto start = std::chrono::steady_clock::now();
  Outcome moved = call("goto", {{"label", "trap"}, {"url", server.url("/second")}});
  ASSERT_TRUE(moved.ok()) << moved.error();
  // A navigation held by a prompt would pass this bound even if it got through in the end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(live_url("trap"), server.url("/second"));
}

}  // namespace
}  // namespace gw::test
