// create_webview: builds a view, keeps at most three per parent (the least
// recently used one makes room), waits for the first page and registers it.
#include "commands/webview/command_parts.h"
#include "commands/webview/navigation_wait.h"
#include "commands/webview/theme.h"
#include "commands/webview/url_target.h"

#include <algorithm>

namespace gw::webview {

namespace {

// The limit is applied before the new view is built: with three registered children one is
// removed, and the new view brings the count from two back to three.
constexpr std::size_t kViewsPerParent = 3;
constexpr std::string_view kDefaultTitle = "Web Preview";

struct CreateArgs {
  std::string label;
  std::string url;
  std::optional<std::string> title;
  std::optional<std::string> parent_label;
  std::optional<std::string> theme;
  WaitStrategy wait;
  static CreateArgs decode(const ArgReader& r) {
    // The values are assigned by position, so their order has to follow the members declared
    // above.
    return {r.required<std::string>("label"),       r.required<std::string>("url"),   r.optional<std::string>("title"),
            r.optional<std::string>("parentLabel"), r.optional<std::string>("theme"), read_wait_until(r)};
  }
};

// None or Some("…"), the way optional values appear in the creation log line.
std::string optional_text(const std::optional<std::string>& value) {
  // An absent value and an empty one stay distinct in the log, as None and Some(""). Quotes and
  // backslashes are escaped, so the value `a"b` is shown as Some("a\"b").
  if (!value) return "None";
  std::string out = "Some(\"";
  for (char c : *value) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\")";
}

// Makes room under a full parent: closes and unregisters exactly one view,
// the one used least recently. Failures to close are logged, not fatal.
void evict_least_recently_used(WebviewServices& s, const std::string& parent) {
  kLog.debug("create_webview: Checking webview limit for parent: '" + parent + "'");
  auto children = s.registry.children_of(parent);
  if (children.size() < kViewsPerParent) return;
  kLog.info("create_webview: Parent '" + parent + "' has " + std::to_string(children.size()) +
            " webviews (limit: " + std::to_string(kViewsPerParent) + "), removing LRU webview");
  // Ascending by the second member of each pair, so the front is the child with the smallest
  // value. The stable sort leaves children with equal values in the order the registry returned
  // them.
  std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  const std::string victim = children.front().first;
  kLog.info("create_webview: Removing least recently used webview: '" + victim + "'");
  // A registered view may no longer exist; then there is nothing to close and only its registry
  // entry goes.
  if (s.views.view_exists(victim)) {
    if (auto closed = s.views.close(victim); !closed) {
      kLog.error("create_webview: Failed to close LRU webview '" + victim + "': " + closed.error());
    } else {
      kLog.debug("create_webview: Successfully closed LRU webview: '" + victim + "'");
    }
  }
  // Runs even if closing failed, so the entry stops counting towards the parent's limit in every
  // case.
  s.registry.remove(victim);
}

}  // namespace

void add_create_command(CommandRegistry& registry, const Services& s) {
  registry.add(view_command<CreateArgs>("create_webview", [s](const CreateArgs& a, const Caller&, Reply reply) {
    kLog.info("create_webview: Creating webview with label: '" + a.label + "', url: '" + a.url +
              "', title: " + optional_text(a.title) + ", parent: " + optional_text(a.parent_label) +
              ", theme: " + optional_text(a.theme) + ", wait_until: " + std::string(log_name(a.wait)));
    // Checked before the eviction, so that a duplicate label does not cost the parent one of its
    // views.
    if (s->registry.contains(a.label)) {
      kLog.warn("create_webview: Webview with label '" + a.label + "' already exists");
      return reply(Outcome::failure("Webview with label '" + a.label + "' already exists"));
    }
    // The limit goes by the parent label as given, whether or not such a window exists; that is
    // looked up further down. A view without a parent label is not limited here.
    if (a.parent_label) evict_least_recently_used(*s, *a.parent_label);

    std::string address;
    // Both branches leave a complete address for the navigation below; the URL as the caller wrote
    // it is kept in `a.url` for the registry.
    if (is_external_url(a.url)) {
      kLog.debug("create_webview: Parsing external URL: '" + a.url + "'");
      auto parsed = normalize_external_url(a.url);
      if (!parsed) {
        kLog.error("create_webview: Invalid URL '" + a.url + "': " + parsed.error());
        return reply(Outcome::failure("Invalid URL: " + parsed.error()));
      }
      address = *parsed;
    } else {
      kLog.debug("create_webview: Using app-local URL: '" + a.url + "'");
      address = app_local_url(s->views.app_origin(), a.url);
    }

    // The two empty values are the theme and the window to embed in. Each is filled in below only
    // if it applies.
    platform::ViewRequest request{a.label, a.title.value_or(std::string(kDefaultTitle)), std::nullopt, std::nullopt};
    if (!a.theme) {
      kLog.debug("create_webview: No theme specified, using default");
    } else {
      kLog.debug("create_webview: Parsing theme: '" + *a.theme + "'");
      // An unknown theme name is an error and does not fall back to the default, which applies
      // only when no theme was given.
      request.theme = parse_theme(*a.theme);
      if (!request.theme) {
        kLog.error("create_webview: Invalid theme '" + *a.theme + "'");
        return reply(Outcome::failure(invalid_theme_text(*a.theme)));
      }
      static constexpr const char* kThemeLogs[] = {"create_webview: Theme set to Light",
                                                   "create_webview: Theme set to Dark",
                                                   "create_webview: Theme set to Auto"};
      // The text is picked by the enumerator's numeric value, so the array has to keep the order
      // of the theme enum, and a new theme needs an entry here or the index runs past the end.
      kLog.debug(kThemeLogs[static_cast<int>(*request.theme)]);
    }

    if (a.parent_label) {
      kLog.debug("create_webview: Setting parent window: '" + *a.parent_label + "'");
      // A missing parent window is not an error: `embed_in` stays empty and the view is created
      // standalone, though it is still registered under that parent label.
      if (s->views.window_exists(*a.parent_label)) {
        kLog.debug("create_webview: Parent window found, configuring embedded mode");
        request.embed_in = *a.parent_label;
        kLog.debug("create_webview: Embedded mode configured successfully");
      } else {
        kLog.warn("create_webview: Parent window '" + *a.parent_label + "' not found, creating standalone webview");
      }
    }

    kLog.debug("create_webview: Building webview window");
    // The address is not part of the request. The view is built first, and the navigation below
    // loads the first page, so a build error and a load error are reported separately.
    if (auto built = s->views.create(request); !built) {
      kLog.error("create_webview: Failed to create webview: " + built.error());
      return reply(Outcome::failure("Failed to create webview: " + built.error()));
    }
    kLog.debug("create_webview: Webview window created successfully");

    kLog.debug("create_webview: Waiting for initial page load");
    NavigationRequest first_page{"create_webview",
                                 a.label,
                                 platform::NavigationTarget::to(address),
                                 a.wait,
                                 "Failed to create webview: ",
                                 "Failed to load the first page of webview"};
    // The arguments are copied into the callback, because `a` is only a reference and the page may
    // finish loading after this handler has returned.
    navigate_and_wait(s, std::move(first_page), [s, a, reply = std::move(reply)](Outcome waited) {
      // A failed wait leaves the built view open but unregistered.
      if (!waited.ok()) return reply(std::move(waited));
      kLog.debug("create_webview: Initial page load complete");
      kLog.debug("create_webview: Storing webview info");
      // Registration comes last, so the duplicate check and the eviction count only views whose
      // first page reached the requested stage. The stored URL is the one the caller gave, not the
      // normalized address.
      s->registry.insert(
          WebviewInfo{a.label, a.url, a.title.value_or(std::string(kDefaultTitle)), a.parent_label, now_millis()});
      kLog.debug("create_webview: Webview info stored, total webviews: " + std::to_string(s->registry.size()));
      kLog.info("create_webview: Created webview '" + a.label + "' with URL: '" + a.url + "'");
      reply(Outcome::success());
    });
  }));
}

}  // namespace gw::webview
