// list_webviews, get_webview_url, show_webview, hide_webview, close_webview,
// change_webview_theme, webview_refused_downloads.
#include "commands/webview/command_parts.h"
#include "commands/webview/theme.h"

#include <charconv>

namespace gw::webview {

namespace {

// Decoding fills the braces left to right, so the label is read first, then x, y, width and
// height.
struct ShowArgs {
  std::string label;
  double x, y, width, height;
  static ShowArgs decode(const ArgReader& r) {
    return {r.required<std::string>("label"), r.required<double>("x"), r.required<double>("y"),
            r.required<double>("width"), r.required<double>("height")};
  }
};

// The theme stays raw text here; the handler parses it after the view check, so an unknown label
// is reported before a bad theme.
struct ThemeArgs {
  std::string label;
  std::string theme;
  static ThemeArgs decode(const ArgReader& r) {
    return {r.required<std::string>("label"), r.required<std::string>("theme")};
  }
};

// Numbers in log lines in their shortest exact form: 10, 10.5, 1234567.
std::string number(double value) {
  // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of room
  // and its error code needs no check. It picks the shorter notation: 1000000 comes out as
  // "1e+06".
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  // to_chars writes no terminator, so the string is built from the pointer range.
  return std::string(buf, end);
}

// Logs and builds the failure together, so the log line and the reply carry the same text; only
// the log adds the command name.
Outcome missing(std::string_view command, const std::string& label) {
  kLog.error(std::string(command) + ": " + not_found_text(label));
  return Outcome::failure(not_found_text(label));
}

}  // namespace

// Each handler captures its own copy of `s` and so does not depend on the caller's reference after
// registration. The view commands share one shape: check that the live view exists, call the
// platform, and answer through `reply` once on each path. `return reply(...)` is what ends a
// failed path; without the return, the handler would go on and reply again.
void add_view_commands(CommandRegistry& registry, const Services& s) {
  // Lists the registry's records, not the platform's live views, so a view closed by other means
  // can still appear. As a sync command it returns its outcome instead of calling `reply`.
  registry.add(sync_command<NoArgs>("list_webviews", Execution::Inline, [s](const NoArgs&, const Caller&) {
    json out = json::array();
    for (const auto& info : s->registry.list()) out.push_back(to_json(info));
    kLog.info("list_webviews: Found " + std::to_string(out.size()) + " webview(s)");
    return Outcome::success(std::move(out));
  }));

  // Asks the live view for its address; the url stored in the registry is neither read nor updated
  // here.
  registry.add(view_command<LabelArgs>("get_webview_url", [s](const LabelArgs& a, const Caller&, Reply reply) {
    if (!s->views.view_exists(a.label)) return reply(missing("get_webview_url", a.label));
    auto url = s->views.current_url(a.label);
    if (!url) {
      kLog.error("get_webview_url: Failed to get URL from webview '" + a.label + "': " + url.error());
      return reply(Outcome::failure("Failed to get URL: " + url.error()));
    }
    reply(Outcome::success(*url));
  }));

  // The downloads the view's pages tried since the last call; every one was
  // refused (browser views never write files), and the agent is told so.
  registry.add(
      view_command<LabelArgs>("webview_refused_downloads", [s](const LabelArgs& a, const Caller&, Reply reply) {
        if (!s->views.view_exists(a.label)) return reply(missing("webview_refused_downloads", a.label));
        json out = json::array();
        // The returned list is a temporary that lives until the loop ends, so its strings can be
        // moved out.
        for (auto& address : s->views.take_refused_downloads(a.label)) out.push_back(std::move(address));
        reply(Outcome::success(std::move(out)));
      }));

  registry.add(view_command<ShowArgs>("show_webview", [s](const ShowArgs& a, const Caller&, Reply reply) {
    // Logged before the existence check, so a request for an unknown label still leaves its
    // position and size in the log.
    kLog.info("show_webview: Showing webview '" + a.label + "' with position: (" + number(a.x) + ", " + number(a.y) +
              "), size: (" + number(a.width) + ", " + number(a.height) + ")");
    if (!s->views.view_exists(a.label)) return reply(missing("show_webview", a.label));
    // Size first, then position: a view that cannot take its size is not moved.
    if (auto sized = s->views.set_size(a.label, a.width, a.height); !sized) {
      kLog.error("show_webview: Failed to set size: " + sized.error());
      return reply(Outcome::failure("Failed to set size: " + sized.error()));
    }
    // A failure here leaves the new size in place: the steps are not rolled back, and the view's
    // visibility has not been touched yet.
    if (auto placed = s->views.set_position(a.label, a.x, a.y); !placed) {
      kLog.error("show_webview: Failed to set position: " + placed.error());
      return reply(Outcome::failure("Failed to set position: " + placed.error()));
    }
    // Placed, it is also shown: a view that hide_webview hid comes back where it was put.
    if (auto shown = s->views.set_visible(a.label, true); !shown) {
      kLog.error("show_webview: Failed to show webview '" + a.label + "': " + shown.error());
      return reply(Outcome::failure("Failed to show webview: " + shown.error()));
    }
    // Reached only when size, position and visibility all succeeded, so a failed show does not
    // count as a use.
    s->registry.record_use(a.label);
    kLog.info("show_webview: Successfully shown webview '" + a.label + "'");
    reply(Outcome::success());
  }));

  // Hiding leaves the registry alone: the view stays listed and its time of last use does not
  // change.
  registry.add(view_command<LabelArgs>("hide_webview", [s](const LabelArgs& a, const Caller&, Reply reply) {
    kLog.info("hide_webview: Hiding webview '" + a.label + "'");
    if (!s->views.view_exists(a.label)) return reply(missing("hide_webview", a.label));
    if (auto hidden = s->views.set_visible(a.label, false); !hidden) {
      kLog.error("hide_webview: Failed to hide webview '" + a.label + "': " + hidden.error());
      return reply(Outcome::failure("Failed to hide webview: " + hidden.error()));
    }
    kLog.info("hide_webview: Successfully hidden webview '" + a.label + "'");
    reply(Outcome::success());
  }));

  registry.add(view_command<LabelArgs>("close_webview", [s](const LabelArgs& a, const Caller&, Reply reply) {
    kLog.info("close_webview: Closing webview '" + a.label + "'");
    if (!s->views.view_exists(a.label)) return reply(missing("close_webview", a.label));
    // The live view goes first: if closing fails, the registry entry stays and the view can still
    // be listed and closed again.
    if (auto closed = s->views.close(a.label); !closed) {
      kLog.error("close_webview: Failed to close webview '" + a.label + "': " + closed.error());
      return reply(Outcome::failure("Failed to close webview: " + closed.error()));
    }
    // A missing entry only earns a warning, because the view itself is already closed and the
    // command has done its work.
    if (!s->registry.remove(a.label)) kLog.warn("close_webview: Webview '" + a.label + "' was not in storage");
    kLog.info("close_webview: Successfully closed webview '" + a.label + "'");
    reply(Outcome::success());
  }));

  registry.add(view_command<ThemeArgs>("change_webview_theme", [s](const ThemeArgs& a, const Caller&, Reply reply) {
    kLog.info("change_webview_theme: Changing theme for webview '" + a.label + "' to: '" + a.theme + "'");
    if (!s->views.view_exists(a.label)) return reply(missing("change_webview_theme", a.label));
    // Letter case is ignored, so "Dark" is accepted, while the log lines and the error text repeat
    // the caller's spelling.
    auto theme = parse_theme(a.theme);
    if (!theme) {
      kLog.error("change_webview_theme: Invalid theme '" + a.theme + "'");
      return reply(Outcome::failure(invalid_theme_text(a.theme)));
    }
    if (auto set = s->views.set_theme(a.label, *theme); !set) {
      kLog.error("change_webview_theme: Failed to set theme for webview '" + a.label + "': " + set.error());
      return reply(Outcome::failure("Failed to set theme: " + set.error()));
    }
    kLog.info("change_webview_theme: Successfully changed theme for webview '" + a.label + "' to: '" + a.theme + "'");
    reply(Outcome::success());
  }));
}

}  // namespace gw::webview
