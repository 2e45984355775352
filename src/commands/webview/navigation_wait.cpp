/*
 * Starts a navigation in a view and reports one outcome: the requested stage was reached, the load
 * failed, or time ran out. navigate_and_wait creates a shared Navigation and hands it to the event
 * handler and the timer. A commit event starts a wait script in the new document, and that
 * script's report completes the wait. Outcomes meet in finish, where the `finished` flag lets only
 * the first one through.
 */
#include "commands/webview/navigation_wait.h"

#include "commands/webview/script_wait.h"

#include <chrono>
#include <memory>

namespace gw::webview {

namespace {

// Kept alive by the callbacks that hold it, so it must be created through a shared_ptr, or
// shared_from_this would throw. Its fields have no lock, so the callbacks must not run at the same
// time.
struct Navigation : std::enable_shared_from_this<Navigation> {
  std::shared_ptr<WebviewServices> services;
  NavigationRequest request;
  std::function<void(Outcome)> done;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Empty until navigate has returned, and again once time_out has stopped following, so that
  // finish does not stop the same navigation twice.
  std::optional<platform::NavigationId> id;
  // The wait script of the current document only; each commit replaces it.
  std::shared_ptr<ScriptWait> stage_wait;
  std::string shown_before;  // the address the view showed when the navigation began
  bool finished = false;

  // What the failure texts name: the address asked for, or the page the view was on.
  std::string address() const {
    return request.target.kind == platform::NavigationTarget::Kind::Address ? request.target.address : shown_before;
  }

  void finish(Outcome outcome) {
    if (finished) return;
    // Set before the clean-up and the reply, so that a call coming back in from either of them
    // returns at once.
    finished = true;
    if (id) services->views.stop_following(request.label, *id);
    if (stage_wait) stage_wait->cancel();
    stage_wait.reset();
    // Moved to a local so that what the callback captured is let go when this call ends; the timer
    // may hold this object for much longer.
    auto reply = std::move(done);
    reply(std::move(outcome));
  }

  void on_event(const platform::NavigationEvent& event) {
    if (finished) return;
    using Kind = platform::NavigationEvent::Kind;
    switch (event.kind) {
      case Kind::Failed: {
        // The event's address can differ from the one asked for, so it is preferred; the
        // navigation's own address is used when the event has none.
        const std::string where = event.address.empty() ? address() : event.address;
        kLog.warn("wait_for_navigation: Failed to load '" + where + "' in webview '" + request.label +
                  "': " + event.reason);
        return finish(Outcome::failure("Failed to load '" + where + "': " + event.reason));
      }
      case Kind::Superseded:
        kLog.warn("wait_for_navigation: Navigation of webview '" + request.label + "' to '" + address() +
                  "' was cancelled by another navigation");
        return finish(Outcome::failure("Failed to load '" + address() + "': cancelled by another navigation"));
      case Kind::Committed:
        return on_commit();
    }
  }

  // A new document exists (the page may also have moved on by itself, which
  // commits once more): the stage is measured there.
  void on_commit() {
    // The earlier script measured a document that has been replaced, and its report must not
    // complete the wait for the new one.
    if (stage_wait) stage_wait->cancel();
    stage_wait.reset();
    // The commit itself is the stage asked for, so no script is needed.
    if (request.strategy == WaitStrategy::Commit) return complete();
    auto self = shared_from_this();
    // The script gets no time limit of its own. The timer set in navigate_and_wait covers the
    // whole navigation, however many documents commit on the way.
    stage_wait = run_and_wait(*services, ScriptRun{request.label, wait_script(request.strategy), std::nullopt},
                              [self](ScriptEnd end) {
                                if (end.kind == ScriptEnd::Kind::NotRun) {
                                  kLog.error("wait_for_navigation: Failed to execute wait script in webview '" +
                                             self->request.label + "': " + end.text);
                                  return self->finish(Outcome::failure("Failed to execute wait script: " + end.text));
                                }
                                // The document it ran in went away (the page moved on, which commits
                                // again and starts the stage anew) or the page broke the script: the
                                // wait goes on until a new document or the time limit.
                                if (end.kind == ScriptEnd::Kind::Failed) {
                                  kLog.debug("wait_for_navigation: Wait script in webview '" + self->request.label +
                                             "' ended without a result: " + end.text);
                                  return;
                                }
                                self->on_report(end.text);
                              });
  }

  void on_report(const std::string& text) {
    json parsed;
    try {
      parsed = json::parse(text);
    } catch (const json::exception& e) {
      return finish(Outcome::failure("Failed to parse wait result: " + std::string(e.what())));
    }
    auto success = parsed.is_object() ? parsed.find("success") : parsed.end();
    // Anything but a plain `true` fails the wait: a non-object, a missing flag, `{"success": 1}`
    // and `{"success": false}` all give the same text.
    if (!parsed.is_object() || success == parsed.end() || !success->is_boolean() || !success->get<bool>()) {
      return finish(Outcome::failure("Navigation wait failed"));
    }
    complete();
  }

  void complete() {
    // Measured from the creation of the Navigation, so time spent on earlier documents is
    // included. The steady clock keeps changes of the system time out of it.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    kLog.debug("wait_for_navigation: Navigation complete for webview '" + request.label + "' (after " +
               std::to_string(elapsed.count()) + " ms of " + std::to_string(services->limits.navigation.count()) +
               " ms)");
    finish(Outcome::success());
  }

  void time_out() {
    // The timer is not cancelled when a navigation ends early, so it also fires for finished ones
    // and must do nothing then.
    if (finished) return;
    kLog.warn("wait_for_navigation: Timeout waiting for navigation in webview '" + request.label + "'");
    const std::string text =
        "Timeout waiting for navigation (strategy: " + std::string(log_name(request.strategy)) + ")";
    // The page may be stuck in a loop, holding every later command: its view
    // is restarted before the command answers.
    if (stage_wait) stage_wait->cancel();
    stage_wait.reset();
    if (id) services->views.stop_following(request.label, *id);
    id.reset();
    auto self = shared_from_this();
    // The answer waits for the probe, and its text is the same whether or not the view was
    // restarted. The captured `self` keeps the navigation alive until then.
    services->views.restart_if_stuck(request.label, services->limits.stuck_probe,
                                     [self, text](bool) { self->finish(Outcome::failure(text)); });
  }
};

}  // namespace

void navigate_and_wait(const std::shared_ptr<WebviewServices>& services, NavigationRequest request,
                       std::function<void(Outcome)> done) {
  auto nav = std::make_shared<Navigation>();
  nav->services = services;
  nav->request = std::move(request);
  nav->done = std::move(done);
  const std::string& label = nav->request.label;
  // Has to be read before navigate, which may change the address. If it cannot be read,
  // `shown_before` stays empty.
  if (auto shown = services->views.current_url(label)) nav->shown_before = *shown;

  kLog.debug(nav->request.command + ": Executing navigation");
  // The handler may be called before navigate returns, so everything it uses is already set,
  // except the id.
  auto started = services->views.navigate(label, nav->request.target,
                                          [nav](const platform::NavigationEvent& event) { nav->on_event(event); });
  if (!started) {
    kLog.error(nav->request.command + ": " + nav->request.refused_log + " '" + label + "': " + started.error());
    return nav->finish(Outcome::failure(nav->request.refused_error + started.error()));
  }
  // `started` has two layers: an error means the view refused, while an empty id means there was
  // nothing to load, which counts as success.
  if (!*started) {
    kLog.debug(nav->request.command + ": Nothing to load in webview '" + label + "'");
    return nav->finish(Outcome::success());
  }
  // The events may already have ended it (a page that failed at once).
  if (nav->finished) return services->views.stop_following(label, **started);
  // Assigned only after the check above: a finish during navigate had no id yet and could not stop
  // following, so that line does it instead.
  nav->id = *started;
  kLog.debug("wait_for_navigation: Waiting for " + std::string(log_name(nav->request.strategy)) + " in webview '" +
             label + "'");
  // One timer serves the whole navigation and is not restarted by a commit, so a page that keeps
  // moving on cannot extend the wait.
  services->views.run_after(services->limits.navigation, [nav] { nav->time_out(); });
}

}  // namespace gw::webview
