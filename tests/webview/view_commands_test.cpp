// Creating, listing, placing, hiding, theming and closing real browser views,
// and the per-parent limit with least-recently-used eviction.
#include "gtk_fixture.h"

namespace gw::test {
namespace {

using ViewCommands = BrowserViewsTest;

// Runs the view commands by name through call() and checks each outcome from two sides: the
// registrations that list_webviews reports, and the live windows and widgets reached through
// views. The two can differ, because views->close() removes a window without touching its
// registration, and the eviction and closing tests depend on that. GTK lays widgets out in later
// main loop turns, so placement is polled with a time limit. The listing is keyed by label here so
// that no check depends on its order.
json listed(ViewCommands& t) {
  Outcome o = t.call("list_webviews", json::object());
  EXPECT_TRUE(o.ok());
  json by_label = json::object();
  for (const auto& info : o.value()) by_label[info["label"].get<std::string>()] = info;
  return by_label;
}

TEST_F(ViewCommands, CreatedViewIsListedPlacedHiddenAndClosed) {
  create("view-a", "/plain");
  // This snapshot does not follow later changes, so the checks after hiding and closing call
  // listed() again.
  json views_now = listed(*this);
  ASSERT_TRUE(views_now.contains("view-a"));
  EXPECT_EQ(
      views_now["view-a"],
      (json{{"label", "view-a"}, {"url", server.url("/plain")}, {"title", "Web Preview"}, {"parent_label", "main"}}));
  EXPECT_EQ(live_url("view-a"), server.url("/plain"));

  // The front end sends screen coordinates; the view lands at the same place inside the window.
  auto [origin_x, origin_y] = platform::gtk::BrowserViewsGtk::overlay_screen_origin(overlay);
  // Adding the overlay's screen origin makes the expected position independent of where the window
  // sits: with an origin of (100, 50) the call sends (140, 80) and the widget must land at (40,
  // 30). The height of 240.5 must come out as 241 whole pixels.
  Outcome shown =
      call("show_webview",
           {{"label", "view-a"}, {"x", origin_x + 40}, {"y", origin_y + 30}, {"width", 320.0}, {"height", 240.5}});
  ASSERT_TRUE(shown.ok()) << shown.error();
  // The same pointer serves the checks after hiding and showing again, so they cover the original
  // widget. It must not be read once close_webview has run.
  GtkWidget* widget = GTK_WIDGET(views->web_view("view-a"));
  graphene_rect_t bounds{};
  bool placed = spin_until(
      [&] {
        return gtk_widget_compute_bounds(widget, GTK_WIDGET(overlay), &bounds) && bounds.origin.x == 40 &&
               bounds.origin.y == 30 && bounds.size.width == 320 && bounds.size.height == 241;
      },
      std::chrono::seconds(5));
  // bounds still holds the last values read, so a timeout reports where the view really ended up.
  EXPECT_TRUE(placed) << "at " << bounds.origin.x << "," << bounds.origin.y << " size " << bounds.size.width << "x"
                      << bounds.size.height;

  ASSERT_TRUE(call("hide_webview", {{"label", "view-a"}}).ok());
  EXPECT_FALSE(gtk_widget_get_visible(widget));
  EXPECT_TRUE(listed(*this).contains("view-a")) << "hiding keeps the registration";
  EXPECT_EQ(eval("view-a", "document.getElementById('greeting').textContent")["value"], "Hello page")
      << "a hidden view keeps its page";

  // Shown again, it comes back at the place and size given now.
  ASSERT_TRUE(
      call("show_webview",
           {{"label", "view-a"}, {"x", origin_x + 60}, {"y", origin_y + 10}, {"width", 200.0}, {"height", 150.0}})
          .ok());
  EXPECT_TRUE(gtk_widget_get_visible(widget));
  bool back = spin_until(
      [&] {
        // Being mapped is required as well, since the view was hidden and its old bounds alone
        // would not prove that it is on screen again.
        return gtk_widget_get_mapped(widget) && gtk_widget_compute_bounds(widget, GTK_WIDGET(overlay), &bounds) &&
               bounds.origin.x == 60 && bounds.origin.y == 10 && bounds.size.width == 200 && bounds.size.height == 150;
      },
      std::chrono::seconds(5));
  EXPECT_TRUE(back) << "at " << bounds.origin.x << "," << bounds.origin.y << " size " << bounds.size.width << "x"
                    << bounds.size.height;

  ASSERT_TRUE(call("close_webview", {{"label", "view-a"}}).ok());
  EXPECT_FALSE(listed(*this).contains("view-a"));
  EXPECT_FALSE(views->view_exists("view-a"));
  // The first close removed both window and registration, so a second one fails like a call for a
  // label that never existed.
  EXPECT_EQ(call("close_webview", {{"label", "view-a"}}).error(), "Webview 'view-a' not found");
}

TEST_F(ViewCommands, ThemeIsParsedInAnyCaseAndAppliedToThePage) {
  create("themed", "/plain");
  // Asks the page for its computed style on each call, so the checks see what the page itself gets
  // and not just what the command accepted.
  auto scheme = [&] { return eval("themed", "getComputedStyle(document.documentElement).colorScheme")["value"]; };

  ASSERT_TRUE(call("change_webview_theme", {{"label", "themed"}, {"theme", "Dark"}}).ok());
  EXPECT_EQ(scheme(), "dark");
  ASSERT_TRUE(call("change_webview_theme", {{"label", "themed"}, {"theme", "LIGHT"}}).ok());
  EXPECT_EQ(scheme(), "light");
  ASSERT_TRUE(call("change_webview_theme", {{"label", "themed"}, {"theme", "auto"}}).ok());
  // "normal" is the initial value of color-scheme, so "auto" must remove the forced scheme and not
  // replace it with another.
  EXPECT_EQ(scheme(), "normal");

  EXPECT_EQ(call("change_webview_theme", {{"label", "themed"}, {"theme", "Sepia"}}).error(),
            "Invalid theme 'Sepia'. Must be 'light', 'dark', or 'auto'");
  // The window is looked up before the theme is read.
  EXPECT_EQ(call("change_webview_theme", {{"label", "ghost"}, {"theme", "Sepia"}}).error(),
            "Webview 'ghost' not found");

  // Here the theme comes with the creation and no change_webview_theme follows, so the page must
  // take it from the start.
  Outcome dark = call("create_webview", {{"label", "born-dark"}, {"url", server.url("/plain")}, {"theme", "DARK"}});
  ASSERT_TRUE(dark.ok()) << dark.error();
  EXPECT_EQ(eval("born-dark", "getComputedStyle(document.documentElement).colorScheme")["value"], "dark");
}

TEST_F(ViewCommands, EveryViewCommandRefusesAnUnknownLabel) {
  // Each entry gives its command's other arguments too, so that the unknown label is what the call
  // fails on. A new command that takes a label belongs in this list.
  const std::vector<std::pair<std::string, json>> calls = {
      {"get_webview_url", {{"label", "ghost"}}},
      {"show_webview", {{"label", "ghost"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}},
      {"hide_webview", {{"label", "ghost"}}},
      {"close_webview", {{"label", "ghost"}}},
      {"change_webview_theme", {{"label", "ghost"}, {"theme", "dark"}}},
      {"evaluate", {{"label", "ghost"}, {"script", "1"}}},
      {"get_content", {{"label", "ghost"}}},
      {"goto", {{"label", "ghost"}, {"url", "http://127.0.0.1:1/"}}},
      {"navigate_webview", {{"label", "ghost"}, {"url", "index.html"}}},
      {"goback", {{"label", "ghost"}}},
      {"goforward", {{"label", "ghost"}}},
      {"reload", {{"label", "ghost"}}},
  };
  for (const auto& [name, args] : calls) {
    Outcome o = call(name, args);
    // Stops the test here, since the error text below is only meaningful for a failed call.
    ASSERT_FALSE(o.ok()) << name;
    EXPECT_EQ(o.error(), "Webview 'ghost' not found") << name;
  }
}

TEST_F(ViewCommands, CreationErrors) {
  create("taken", "/plain");
  EXPECT_EQ(call("create_webview", {{"label", "taken"}, {"url", server.url("/plain")}}).error(),
            "Webview with label 'taken' already exists");

  EXPECT_EQ(call("create_webview", {{"label", "bad-url"}, {"url", "http://exa mple.com/"}}).error(),
            "Invalid URL: invalid domain character");
  EXPECT_EQ(call("create_webview", {{"label", "no-host"}, {"url", "https://"}}).error(), "Invalid URL: empty host");
  EXPECT_EQ(call("create_webview", {{"label", "sepia"}, {"url", server.url("/plain")}, {"theme", "sepia"}}).error(),
            "Invalid theme 'sepia'. Must be 'light', 'dark', or 'auto'");
  EXPECT_FALSE(views->view_exists("sepia")) << "an invalid theme leaves no window";

  // Wait strategies are matched exactly, so "Load" is refused although "load" names the default.
  // Only the argument and command names are looked for, which leaves the rest of the wording free.
  Outcome bad_wait = call("create_webview", {{"label", "w"}, {"url", server.url("/plain")}, {"waitUntil", "Load"}});
  ASSERT_FALSE(bad_wait.ok());
  EXPECT_NE(bad_wait.error().find("waitUntil"), std::string::npos) << bad_wait.error();
  EXPECT_NE(bad_wait.error().find("create_webview"), std::string::npos) << bad_wait.error();

  // The label of an app window is taken too.
  EXPECT_EQ(call("create_webview", {{"label", "main"}, {"url", server.url("/plain")}}).error(),
            "Failed to create webview: a window with label 'main' already exists");

  Outcome listed_now = call("list_webviews", json::object());
  // Just "taken" remains: none of the refused calls may leave a registration behind, and the app
  // window "main" is not listed as a view.
  EXPECT_EQ(listed_now.value().size(), 1u);
}

TEST_F(ViewCommands, FourthViewUnderAParentEvictsTheLeastRecentlyUsed) {
  // These three fill the limit for "main", with "one" the oldest so far.
  create("one", "/plain");
  create("two", "/plain");
  create("three", "/plain");
  // A view without a parent and one under another parent do not count towards "main".
  ASSERT_TRUE(call("create_webview", {{"label", "loose"}, {"url", server.url("/plain")}}).ok());
  ASSERT_TRUE(
      call("create_webview", {{"label", "elsewhere"}, {"url", server.url("/plain")}, {"parentLabel", "nowhere"}}).ok());
  EXPECT_TRUE(views->view_exists("elsewhere")) << "a parent that names no window gives a standalone view";

  // Lets the clock move on, so that the use of "one" is clearly later than the creations before
  // it.
  spin_for(std::chrono::milliseconds(5));
  ASSERT_EQ(eval("one", "1")["value"], 1);  // "one" is now newer than "two"
  // By last use the order under "main" is now two, three, one, so the fourth view pushes out
  // "two", although "one" was created first.
  create("four", "/plain");

  json now = listed(*this);
  EXPECT_FALSE(now.contains("two"));
  EXPECT_FALSE(views->view_exists("two")) << "the evicted view's window is closed";
  for (const char* kept : {"one", "three", "four", "loose", "elsewhere"}) EXPECT_TRUE(now.contains(kept)) << kept;
  // The parent label is kept as given even though no window has that name.
  EXPECT_EQ(now["elsewhere"]["parent_label"], "nowhere");

  // An evicted view whose window was already gone is still unregistered.
  ASSERT_TRUE(views->close("three").ok());
  spin_for(std::chrono::milliseconds(5));
  ASSERT_EQ(eval("one", "2")["value"], 2);
  ASSERT_EQ(eval("four", "3")["value"], 3);
  // "one" and "four" were just used, which leaves "three" as the oldest. Its missing window must
  // not make this creation fail or keep the stale entry alive.
  create("five", "/plain");
  now = listed(*this);
  EXPECT_FALSE(now.contains("three"));
  EXPECT_TRUE(now.contains("one") && now.contains("four") && now.contains("five"));
}

TEST_F(ViewCommands, ViewClosedByOtherMeansStaysListedUntilClosed) {
  create("gone", "/plain");
  // Goes around close_webview, so the window disappears while the registration stays. The commands
  // below must then report the view as not found, although list_webviews still shows it.
  ASSERT_TRUE(views->close("gone").ok());
  EXPECT_EQ(call("show_webview", {{"label", "gone"}, {"x", 1}, {"y", 1}, {"width", 5}, {"height", 5}}).error(),
            "Webview 'gone' not found");
  EXPECT_EQ(call("evaluate", {{"label", "gone"}, {"script", "1"}}).error(), "Webview 'gone' not found");
  EXPECT_TRUE(listed(*this).contains("gone"));
  EXPECT_EQ(call("close_webview", {{"label", "gone"}}).error(), "Webview 'gone' not found");
  EXPECT_TRUE(listed(*this).contains("gone")) << "a failed close leaves the registration";
}

}  // namespace
}  // namespace gw::test
