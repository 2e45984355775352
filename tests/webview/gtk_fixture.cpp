#include "gtk_fixture.h"

#include "support/invoke.h"

#include <fstream>
#include <thread>

namespace gw::test {

namespace {

bool g_have_display = false;

// The folders GLib, GTK and WebKit read once per process (home, downloads, the
// XDG folders; the web process sandbox keeps its D-Bus proxy under the cache
// folder): every test of this process shares one set, removed when the
// process ends. They are set before GTK starts, so nothing has read them yet.
const TempDir& shared_home() {
  static const TempDir home("webview-test");
  return home;
}

// GTK starts once per process, before any test, when a display is there.
class GtkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const auto& home = shared_home().path();
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
      std::filesystem::create_directories(home / var);
      ::setenv(var, (home / var).c_str(), 1);
    }
    ::setenv("HOME", home.c_str(), 1);
    std::filesystem::create_directories(home / "Downloads");
    std::ofstream(home / "XDG_CONFIG_HOME" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
    g_have_display = gtk_init_check();
  }
};

[[maybe_unused]] auto* const kGtkEnvironment = ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

}  // namespace

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void spin_for(std::chrono::milliseconds duration) {
  auto until = std::chrono::steady_clock::now() + duration;
  spin_until([&] { return std::chrono::steady_clock::now() >= until; }, duration + std::chrono::seconds(1));
}

void BrowserViewsTest::SetUp() {
  if (!g_have_display) GTEST_SKIP() << "no display: run under xvfb-run";
  temp_home = shared_home().path();
  add_pages();

  window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window, 800, 600);
  overlay = GTK_OVERLAY(gtk_overlay_new());
  gtk_overlay_set_child(overlay, gtk_label_new("main window"));
  gtk_window_set_child(window, GTK_WIDGET(overlay));
  gtk_window_present(window);

  dispatcher = std::make_unique<Dispatcher>(registry, permissions, workers, blocking);
  // The views make their own context and ephemeral session, as in the app.
  platform::gtk::BrowserViewsGtkOptions options;
  options.app_origin = server.origin();  // the "front end" is served by the test server
  views = std::make_unique<platform::gtk::BrowserViewsGtk>(
      [this](std::string_view label) { return label == "main" ? overlay : nullptr; }, options);
  webview::register_webview_commands(
      registry,
      std::make_shared<webview::WebviewServices>(webview::WebviewServices{
          *views, webviews, limits(), [this](std::function<void()> job) { workers.submit(std::move(job)); }}));
}

void BrowserViewsTest::TearDown() {
  if (!g_have_display) return;
  views.reset();
  gtk_window_destroy(window);
  spin_for(std::chrono::milliseconds(20));
}

void BrowserViewsTest::add_pages() {
  server.page("/plain",
              "<!doctype html><html><head><title>Plain</title></head>"
              "<body><p id=\"greeting\">Hello page</p><a id=\"next\" href=\"/second\">next</a></body></html>");
  server.page("/second", "<!doctype html><html><head><title>Second</title></head><body>Second page</body></html>");
  server.page("/index.html", "<!doctype html><html><head><title>Front</title></head><body>front end</body></html>");
}

Outcome BrowserViewsTest::call(const std::string& name, const json& args, Caller caller) {
  return dispatch_and_run(*dispatcher, name, args, caller, [&](const std::function<bool()>& answered) {
    if (!spin_until(answered, answer_limit)) ADD_FAILURE() << name << " did not answer";
  });
}

void BrowserViewsTest::create(const std::string& label, const std::string& path, const std::string& wait) {
  Outcome o = call("create_webview",
                   {{"label", label}, {"url", server.url(path)}, {"parentLabel", "main"}, {"waitUntil", wait}});
  ASSERT_TRUE(o.ok()) << o.error();
}

json BrowserViewsTest::eval(const std::string& label, const std::string& expression) {
  Outcome o = call("evaluate", {{"label", label}, {"script", expression}});
  if (!o.ok()) return json{{"command_error", o.error()}};
  EXPECT_TRUE(o.value().is_string()) << "evaluate answers the envelope as text";
  return json::parse(o.value().get<std::string>());
}

std::string BrowserViewsTest::live_url(const std::string& label) {
  Outcome o = call("get_webview_url", {{"label", label}});
  return o.ok() ? o.value().get<std::string>() : "error: " + o.error();
}

}  // namespace gw::test
