/*
 * Answers the browser-view interface from a map of plain records, so a test can set the public
 * fields beforehand and read them back afterwards. A navigation does not finish inside navigate:
 * it stores an id and a listener in the view and queues a timer. run_until then takes that timer,
 * moves the clock to its due time and runs the task that updates the history and tells the
 * listener. No time passes unless run_until is called, and nothing is locked, so a test must drive
 * the object from one thread.
 */
#pragma once
// An in-memory stand-in for the desktop's browser views, with a virtual clock,
// page loads that take `load_time`, and switches that make each platform step
// fail, so that the commands' failure paths can be driven without a display.
#include "platform/browser_views.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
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
    std::vector<std::string> history;  // addresses loaded, in order
    // Index into history; it has no meaning while history is empty.
    std::size_t at = 0;                // the entry shown now
    // Set from the start of a navigation until it fails, is superseded or is no longer followed.
    // It stays set after a commit, so the listener can still hear of a later navigation or of the
    // view closing.
    std::optional<platform::NavigationId> following;
    platform::NavigationListener listener;
  };

  // What a page does with a script: called with the view, the script and the
  // function that hands back its value (a page that never answers drops it).
  std::function<void(const std::string& label, const std::string& script, const ScriptDone& reply)> page;

  // std::less<> lets the methods look up a string_view without building a string first.
  std::map<std::string, View, std::less<>> views;
  // Labels held by windows that are not views; create refuses these as well.
  std::set<std::string, std::less<>> app_windows{"main"};
  // Labels for which the named step fails. The switch is tested before the view is changed, so a
  // refused step leaves its size, position, theme, scripts and history as they were.
  std::set<std::string, std::less<>> fail_size, fail_position, fail_close, fail_theme, fail_scripts, fail_navigation;
  std::map<std::string, std::string> unreachable;  // address -> why it cannot be loaded
  std::set<std::string, std::less<>> stuck;        // views whose page is caught in a loop
  std::map<std::string, int, std::less<>> restarts;
  std::map<std::string, std::vector<std::string>, std::less<>> refused_downloads;
  std::chrono::milliseconds load_time{10};
  // Also the source of navigation ids: the first is 1 and none is used twice. Refused requests and
  // those with nowhere to go do not use one up.
  int navigations_started = 0;
  std::vector<std::string> position_calls;
  std::chrono::milliseconds now{0};

  bool window_exists(std::string_view label) const override {
    return views.count(label) != 0 || app_windows.count(label) != 0;
  }
  bool view_exists(std::string_view label) const override { return views.count(label) != 0; }
  Status create(const platform::ViewRequest& r) override {
    if (window_exists(r.label)) return Status::failure("label taken");
    // The new view has no address and an empty history until a navigation commits.
    View view;
    view.embed_in = r.embed_in;
    view.theme = r.theme;
    views[r.label] = std::move(view);
    return ok_status();
  }
  Result<std::optional<platform::NavigationId>> navigate(std::string_view label,
                                                         const platform::NavigationTarget& target,
                                                         platform::NavigationListener listener) override {
    using Kind = platform::NavigationTarget::Kind;
    // There are three outcomes: a failure, an empty optional when there is no entry to go to, or
    // the id of a started navigation. The first two return before the running navigation is
    // superseded, so that one carries on.
    if (!view_exists(label)) return Result<std::optional<platform::NavigationId>>::failure("no view");
    if (fail_navigation.count(label))
      return Result<std::optional<platform::NavigationId>>::failure("navigation refused");
    auto& v = views.find(label)->second;
    if (target.kind == Kind::Address && !platform::is_browsable_address(target.address)) {
      return Result<std::optional<platform::NavigationId>>::failure(platform::refused_address_text(target.address));
    }
    std::size_t entry = v.at;
    if (target.kind == Kind::Back) {
      if (v.at == 0) return std::optional<platform::NavigationId>();
      entry = v.at - 1;
    } else if (target.kind == Kind::Forward) {
      // With three entries and at = 1, forward gives entry 2; at = 2 gives 3 >= 3 and nothing to
      // do. Adding to at, rather than subtracting from size(), keeps an empty history from
      // wrapping around.
      if (v.at + 1 >= v.history.size()) return std::optional<platform::NavigationId>();
      entry = v.at + 1;
    } else if (target.kind == Kind::Reload && v.history.empty()) {
      return std::optional<platform::NavigationId>();
    }
    // The old listener is moved out and the view stops following before the call, so the listener
    // finds its navigation already ended. It is given the address still shown, not the new one.
    if (v.following) {
      auto superseded = std::move(v.listener);
      v.following.reset();
      superseded({platform::NavigationEvent::Kind::Superseded, v.url, {}});
    }
    const platform::NavigationId id = ++navigations_started;
    v.following = id;
    v.listener = std::move(listener);
    const std::string address = target.kind == Kind::Address ? target.address : "";
    std::string lbl(label);
    // Captures an owned copy of the label and finds the view again when the timer fires, since the
    // view may be closed by then.
    run_after(load_time, [this, lbl, id, entry, address, kind = target.kind] {
      auto it = views.find(lbl);
      // A navigation that was superseded or is no longer followed ends here and changes neither
      // address nor history. Ids do not repeat, so a new view under the same label is not mistaken
      // for the old one.
      if (it == views.end() || it->second.following != id) return;
      auto& view = it->second;
      if (auto bad = unreachable.find(address); bad != unreachable.end()) {
        auto listener = std::move(view.listener);
        view.following.reset();
        listener({platform::NavigationEvent::Kind::Failed, address, bad->second});
        return;
      }
      if (kind == platform::NavigationTarget::Kind::Address) {
        // Loading a new address drops the forward entries: [a, b, c] at 0 becomes [a], then [a, d]
        // at 1. The guard matters because resizing an empty history to 1 would add a blank entry.
        if (!view.history.empty()) view.history.resize(view.at + 1);
        view.history.push_back(address);
        view.at = view.history.size() - 1;
      } else {
        // For a reload, entry is still the index that was current when the reload was asked for.
        view.at = entry;
      }
      view.url = view.history[view.at];
      // A copy is called because the view keeps its listener after a commit, and because a
      // listener that calls stop_following clears the stored one while it runs.
      auto listener = view.listener;
      listener({platform::NavigationEvent::Kind::Committed, view.url, {}});
    });
    return std::optional<platform::NavigationId>(id);
  }
  void stop_following(std::string_view label, platform::NavigationId id) override {
    auto it = views.find(label);
    // The id must match, so a late stop for an older navigation does not cut off the newer one.
    if (it != views.end() && it->second.following == id) {
      it->second.following.reset();
      it->second.listener = nullptr;
    }
  }
  Status call_script(std::string_view label, std::string_view body, ScriptDone done) override {
    if (!view_exists(label)) return Status::failure("no view");
    if (fail_scripts.count(label)) return Status::failure("script refused");
    std::string text(body);
    // Recorded before the page sees it. Success means the script was accepted, not answered:
    // without a page function no reply comes, and with one the reply may arrive before this call
    // returns.
    views.find(label)->second.scripts.push_back(text);
    if (page) page(std::string(label), text, done);
    return ok_status();
  }
  void restart_if_stuck(std::string_view label, std::chrono::milliseconds probe,
                        std::function<void(bool)> done) override {
    // A view that is not stuck is answered within the call; a stuck one is answered after the
    // probe time on the virtual clock, with its label already removed from stuck.
    if (!stuck.count(label)) return done(false);
    run_after(probe, [this, label = std::string(label), done] {
      ++restarts[label];
      stuck.erase(label);
      done(true);
    });
  }
  std::vector<std::string> take_refused_downloads(std::string_view label) override {
    auto it = refused_downloads.find(label);
    if (it == refused_downloads.end()) return {};
    // Hands over the list and leaves an empty one, so the same refusal is not returned twice.
    return std::exchange(it->second, {});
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
    // Noted before the failure switch is tested, so refused attempts are counted too.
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
    auto it = views.find(label);
    // Takes the listener out before the erase destroys it, and calls it afterwards, so it sees the
    // view already gone.
    auto listener = it->second.following ? std::move(it->second.listener) : nullptr;
    views.erase(it);
    if (listener) listener({platform::NavigationEvent::Kind::Failed, "", "the view was closed"});
    return ok_status();
  }
  Status set_theme(std::string_view label, platform::ViewTheme theme) override {
    if (fail_theme.count(label)) return Status::failure("theme refused");
    views.find(label)->second.theme = theme;
    return ok_status();
  }
  std::string app_origin() const override { return "gridwren-app://localhost"; }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    // The due time counts from the virtual now, so a task that schedules another during run_until
    // extends the chain from its own moment. Tasks due at the same time run in the order they were
    // added.
    timers_.emplace(now + delay, std::move(task));
  }
  void set_load_observer(LoadObserver) override {}

  // Runs timers in time order, moving the clock, until `done` holds or none is left.
  void run_until(const std::function<bool()>& done) {
    // The condition is tested before each timer, so nothing runs if it already holds. The loop
    // also ends when the timers run out, and the caller must check which of the two happened.
    while (!done() && !timers_.empty()) {
      auto first = timers_.begin();
      now = first->first;
      // Moved out and erased before it runs, because the task may add timers of its own.
      auto task = std::move(first->second);
      timers_.erase(first);
      task();
    }
  }

 private:
  std::multimap<std::chrono::milliseconds, std::function<void()>> timers_;
};

}  // namespace gw::test
