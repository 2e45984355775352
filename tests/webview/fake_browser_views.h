#pragma once
// An in-memory stand-in for the desktop's browser views, with a virtual clock
// and switches that make each platform step fail, so that the commands'
// failure paths can be driven without a display.
#include "commands/webview/eval_result_store.h"
#include "platform/browser_views.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace gw::test {

class FakeBrowserViews final : public platform::BrowserViews {
 public:
  struct View {
    std::string url;
    std::optional<std::string> embed_in;
    bool visible = true;
    double width = 1, height = 1, x = 0, y = 0;
    std::optional<platform::ViewTheme> theme;
    std::vector<std::string> scripts;
  };

  // What a page answers to a script: called with the view, the script and its key (if any).
  std::function<void(const std::string& label, const std::string& script, const std::string& key)> page;

  std::map<std::string, View, std::less<>> views;
  std::set<std::string, std::less<>> app_windows{"main"};
  std::set<std::string, std::less<>> fail_size, fail_position, fail_close, fail_theme, fail_scripts;
  std::vector<std::string> position_calls;
  std::chrono::milliseconds now{0};

  bool window_exists(std::string_view label) const override {
    return views.count(label) != 0 || app_windows.count(label) != 0;
  }
  bool view_exists(std::string_view label) const override { return views.count(label) != 0; }
  Status create(const platform::ViewRequest& r) override {
    if (window_exists(r.label)) return Status::failure("label taken");
    views[r.label] = View{r.url, r.embed_in, true, 1, 1, 0, 0, r.theme, {}};
    return ok_status();
  }
  Status run_script(std::string_view label, std::string_view script) override {
    if (!view_exists(label)) return Status::failure("no view");
    if (fail_scripts.count(label)) return Status::failure("script refused");
    std::string text(script);
    views.find(label)->second.scripts.push_back(text);
    std::smatch m;
    std::string key = std::regex_search(text, m, std::regex("key: '([a-z_]+[0-9]+)'")) ? m[1].str() : "";
    if (page) page(std::string(label), text, key);
    return ok_status();
  }
  Result<std::string> current_url(std::string_view label) const override {
    if (!view_exists(label)) return Result<std::string>::failure("no view");
    return views.find(label)->second.url;
  }
  Result<std::string> current_title(std::string_view) const override { return std::string("title"); }
  Status set_size(std::string_view label, double w, double h) override {
    if (fail_size.count(label)) return Status::failure("size refused");
    auto& v = views.find(label)->second;
    v.width = w;
    v.height = h;
    return ok_status();
  }
  Status set_position(std::string_view label, double x, double y) override {
    position_calls.emplace_back(label);
    if (fail_position.count(label)) return Status::failure("position refused");
    auto& v = views.find(label)->second;
    v.x = x;
    v.y = y;
    return ok_status();
  }
  Status set_visible(std::string_view label, bool visible) override {
    views.find(label)->second.visible = visible;
    return ok_status();
  }
  Status close(std::string_view label) override {
    if (fail_close.count(label)) return Status::failure("close refused");
    views.erase(views.find(label));
    return ok_status();
  }
  Status set_theme(std::string_view label, platform::ViewTheme theme) override {
    if (fail_theme.count(label)) return Status::failure("theme refused");
    views.find(label)->second.theme = theme;
    return ok_status();
  }
  std::string page_command_call(std::string_view command, std::string_view args) const override {
    return "bridge('" + std::string(command) + "', " + std::string(args) + ")";
  }
  std::string app_origin() const override { return "gridwren-app://localhost"; }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    timers_.emplace(now + delay, std::move(task));
  }
  void set_load_observer(LoadObserver) override {}

  // Runs timers in time order, moving the clock, until `done` holds or none is left.
  void run_until(const std::function<bool()>& done) {
    while (!done() && !timers_.empty()) {
      auto first = timers_.begin();
      now = first->first;
      auto task = std::move(first->second);
      timers_.erase(first);
      task();
    }
  }

 private:
  std::multimap<std::chrono::milliseconds, std::function<void()>> timers_;
};

}  // namespace gw::test
