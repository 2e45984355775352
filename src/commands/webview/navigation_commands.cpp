// goto, navigate_webview, goback, goforward, reload.
#include "commands/webview/command_parts.h"
#include "commands/webview/navigation_wait.h"
#include "commands/webview/url_target.h"

namespace gw::webview {

namespace {

using platform::NavigationTarget;

struct GotoArgs {
  std::string label;
  std::string url;
  WaitStrategy wait;
  static GotoArgs decode(const ArgReader& r) {
    // The values are assigned by position. Label and URL are both strings, so swapping them would
    // compile and go unnoticed here.
    return {r.required<std::string>("label"), r.required<std::string>("url"), read_wait_until(r)};
  }
};

struct HistoryArgs {
  std::string label;
  WaitStrategy wait;
  static HistoryArgs decode(const ArgReader& r) { return {r.required<std::string>("label"), read_wait_until(r)}; }
};

// goto and navigate_webview share everything after the target is known.
struct AddressNavigation {
  const char* command;         // log prefix
  const char* refused_prefix;  // error text when the view refuses to navigate
  // Set for goto and clear for navigate_webview, so only goto marks the view as used.
  bool counts_as_use;
};

// `target` is what the view loads and `stored_url` is what the registry keeps. They differ for
// navigate_webview, which may normalize or resolve the address but stores it as the caller wrote
// it.
void navigate(const Services& s, const AddressNavigation& kind, const std::string& label, const std::string& stored_url,
              const std::string& target, WaitStrategy wait, Reply reply) {
  const std::string prefix = std::string(kind.command) + ": ";
  NavigationRequest request{
      kind.command, label, NavigationTarget::to(target), wait, kind.refused_prefix, "Failed to navigate webview"};
  // The parameters are references that may be gone when the page finishes, so the callback copies
  // them. Copying `kind` copies only its pointers, which is enough because both commands fill it
  // with string literals.
  navigate_and_wait(s, std::move(request),
                    [s, kind, prefix, label, stored_url, reply = std::move(reply)](Outcome waited) {
                      // A failed wait leaves the registry as it was, with the earlier URL and no
                      // use recorded.
                      if (!waited.ok()) return reply(std::move(waited));
                      kLog.debug(prefix + "Updating stored URL");
                      // A view can exist without a registry entry, for instance when its first
                      // page failed in create_webview. The navigation still succeeded, so this is
                      // a warning and the command answers success.
                      if (s->registry.set_url(label, stored_url)) {
                        kLog.debug(prefix + "Stored URL updated");
                      } else {
                        kLog.warn(prefix + "Webview '" + label + "' not found in storage, URL not updated");
                      }
                      if (kind.counts_as_use) s->registry.record_use(label);
                      kLog.info(prefix + "Successfully navigated webview '" + label + "' to: '" + stored_url + "'");
                      reply(Outcome::success());
                    });
}

// On false the reply has already been called, so the caller must simply return. The reply is taken
// by reference, so on true the caller still has it to move onwards.
bool require_view(const Services& s, const char* command, const std::string& label, const Reply& reply) {
  if (s->views.view_exists(label)) return true;
  kLog.error(std::string(command) + ": " + not_found_text(label));
  reply(Outcome::failure(not_found_text(label)));
  return false;
}

// The texts are fragments that add_history_command completes. For goback, `start_log` "Going back
// in" gives "goback: Going back in webview 'x'", so a fragment must not end in "webview" itself.
struct HistoryKind {
  const char* command;
  NavigationTarget::Kind target;
  const char* start_log;      // after "{command}: "
  const char* refused_log;    // "Failed to go back in webview"
  const char* refused_error;  // "Failed to go back: "
  const char* done_log;       // "Successfully went back in webview"
};

// Registers one command per call. `kind` is taken by value and copied into the handler, which
// lives on after the temporary passed in is gone.
void add_history_command(CommandRegistry& registry, const Services& s, HistoryKind kind) {
  registry.add(view_command<HistoryArgs>(kind.command, [s, kind](const HistoryArgs& a, const Caller&, Reply reply) {
    const std::string prefix = std::string(kind.command) + ": ";
    kLog.info(prefix + kind.start_log + " webview '" + a.label + "' (wait_until: " + std::string(log_name(a.wait)) +
              ")");
    if (!require_view(s, kind.command, a.label, reply)) return;
    // History moves and reloads carry no address, so the target's address stays empty. Failure
    // texts then name the page the view was showing when the navigation began.
    NavigationRequest request{kind.command,
                              a.label,
                              NavigationTarget{kind.target, {}},
                              a.wait,
                              kind.refused_error,
                              std::string(kind.refused_log) + " webview"};
    // Unlike navigate, this callback writes nothing to the registry: neither the stored URL nor
    // the last use changes.
    navigate_and_wait(s, std::move(request), [kind, prefix, label = a.label, reply = std::move(reply)](Outcome waited) {
      if (!waited.ok()) return reply(std::move(waited));
      kLog.info(prefix + kind.done_log + " webview '" + label + "'");
      reply(Outcome::success());
    });
  }));
}

}  // namespace

void add_navigation_commands(CommandRegistry& registry, const Services& s) {
  registry.add(view_command<GotoArgs>("goto", [s](const GotoArgs& a, const Caller&, Reply reply) {
    kLog.info("goto: Navigating webview '" + a.label + "' to: '" + a.url +
              "' (wait_until: " + std::string(log_name(a.wait)) + ")");
    if (!require_view(s, "goto", a.label, reply)) return;
    // The caller's URL is both target and stored URL: goto neither normalizes it nor resolves it
    // against the app's origin, as navigate_webview does. The reply is moved only here, after
    // require_view is done with it.
    navigate(s, {"goto", "Failed to navigate: ", true}, a.label, a.url, a.url, a.wait, std::move(reply));
  }));

  registry.add(view_command<GotoArgs>("navigate_webview", [s](const GotoArgs& a, const Caller&, Reply reply) {
    kLog.info("navigate_webview: Navigating webview '" + a.label + "' to: '" + a.url +
              "' (wait_until: " + std::string(log_name(a.wait)) + ")");
    if (!require_view(s, "navigate_webview", a.label, reply)) return;
    kLog.debug("navigate_webview: Parsing URL: '" + a.url + "'");
    std::string target;
    if (is_external_url(a.url)) {
      kLog.debug("navigate_webview: External URL detected");
      auto parsed = normalize_external_url(a.url);
      // A malformed address is answered before the view is touched, so the current page stays.
      if (!parsed) {
        kLog.error("navigate_webview: Invalid URL '" + a.url + "': " + parsed.error());
        return reply(Outcome::failure("Invalid URL: " + parsed.error()));
      }
      target = *parsed;
    } else {
      kLog.debug("navigate_webview: App-local URL detected");
      target = app_local_url(s->views.app_origin(), a.url);
    }
    // The resolved address is loaded, while the registry gets `a.url` unchanged.
    navigate(s, {"navigate_webview", "Failed to navigate webview: ", false}, a.label, a.url, target, a.wait,
             std::move(reply));
  }));

  add_history_command(registry, s,
                      {"goback", NavigationTarget::Kind::Back, "Going back in", "Failed to go back in",
                       "Failed to go back: ", "Successfully went back in"});
  add_history_command(registry, s,
                      {"goforward", NavigationTarget::Kind::Forward, "Going forward in", "Failed to go forward in",
                       "Failed to go forward: ", "Successfully went forward in"});
  // Reload shares the history path because it too has a target kind but no address.
  add_history_command(registry, s,
                      {"reload", NavigationTarget::Kind::Reload, "Reloading", "Failed to reload",
                       "Failed to reload: ", "Successfully reloaded"});
}

}  // namespace gw::webview
