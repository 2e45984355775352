#pragma once
// Real WebKitGTK views over a test window's overlay, the browser-view
// commands registered against them, and pages served from 127.0.0.1.
#include "commands/webview/webview_commands.h"
#include "core/dispatcher.h"
#include "page_server.h"
#include "platform/gtk/browser_views_gtk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace gw::test {

// Runs the main context until `done` holds or the time is up; answers `done()`.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
void spin_for(std::chrono::milliseconds duration);

class BrowserViewsTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Pages the tests share; a test may add its own before it loads them.
  virtual void add_pages();
  // How long waits may take: page scripts get 5 s here (room for a loaded
  // machine), so that scripts that never report fail quickly; tests of large
  // pages take the production budget.
  virtual webview::WaitLimits limits() const {
    webview::WaitLimits limits;
    limits.page_script = std::chrono::seconds(5);
    return limits;
  }

  // Dispatches like the front end (or a page, with `caller`) and waits for the answer.
  Outcome call(const std::string& name, const json& args, Caller caller = Caller{"main", true});
  // How long `call` waits for an answer before it fails the test.
  std::chrono::seconds answer_limit{40};
  // Creates a view over the test window and fails the test if that fails.
  void create(const std::string& label, const std::string& path, const std::string& wait = "load");
  // Runs `expression` in the view through `evaluate`; answers the parsed envelope.
  json eval(const std::string& label, const std::string& expression);
  std::string live_url(const std::string& label);

  PageServer server;
  GtkWindow* window = nullptr;
  GtkOverlay* overlay = nullptr;
  CommandRegistry registry;
  PermissionList permissions;
  ThreadPool workers{1};
  ThreadPool blocking{1};
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<platform::gtk::BrowserViewsGtk> views;
  webview::WebviewRegistry webviews;
  std::filesystem::path temp_home;
};

}  // namespace gw::test
