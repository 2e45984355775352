/*
 * Turns the main window's queries and actions into named commands with JSON answers. Each one is
 * registered through the local helper `op`, which checks at call time that the window is open and
 * the label fits before it runs the command's own small function. `flag` builds the yes-or-no
 * queries on top of `op`, and the helpers above shape sizes, points and monitors. Nothing is
 * cached, so an answer reflects what AppWindow reports at the time of the call.
 */
#include "facilities/window/window_facility.h"

namespace gw::facilities {

namespace {

using platform::AppWindow;
using platform::WindowFlag;

// A call without a label is decoded as "main", which still has to equal the window's own label()
// to be accepted.
struct LabelArgs {
  std::string label;
  static LabelArgs decode(const ArgReader& r) { return {r.optional_or<std::string>("label", "main")}; }
};

json size_json(platform::Size s) { return {{"width", s.width}, {"height", s.height}}; }

// A position the display server does not tell becomes a failed command with its reason, not a
// made-up 0,0.
Outcome point_outcome(const Result<platform::Point>& p) {
  if (!p) return Outcome::failure(p.error());
  return Outcome::success(json{{"x", p->x}, {"y", p->y}});
}

json monitors_json(const std::vector<platform::MonitorInfo>& monitors) {
  // Started as an array so that no monitors gives [] and not null, which is what a default json
  // value would be.
  json out = json::array();
  for (const auto& m : monitors) {
    // The name is optional and goes out as null when absent, so the key is there for every
    // monitor.
    out.push_back({{"name", m.name ? json(*m.name) : json(nullptr)},
                   {"position", {{"x", m.position.x}, {"y", m.position.y}}},
                   {"size", size_json(m.size)},
                   {"scaleFactor", m.scale_factor}});
  }
  return out;
}

}  // namespace

void register_window_facility(CommandRegistry& r, AppWindow& window) {
  // `op` and `flag` are used only during this call and may capture by reference. The handlers they
  // register stay in the registry, so those copy the pointer, the query and the flag instead.
  AppWindow* w = &window;
  // Each operation names a window by label (the main one by default); only the main window exists.
  auto op = [&r, w](std::string name, std::function<Outcome(AppWindow&)> query) {
    // AppWindow's members must run on the UI thread; keep that in mind before changing the
    // execution mode.
    r.add(facility_command<LabelArgs>(
        std::move(name), Execution::Inline,
        [w, query](const LabelArgs& a, const Caller&) {
          // is_open() is asked first, so no query reaches a window that has not been created. The
          // answer is the same as for a wrong label: "window not found: main" can also mean that
          // the window is not open yet.
          if (!w->is_open() || a.label != w->label()) return Outcome::failure("window not found: " + a.label);
          return query(*w);
        },
        WindowOnly::Yes));
  };
  auto flag = [&op](std::string name, WindowFlag which) {
    op(std::move(name), [which](AppWindow& win) { return Outcome::success(win.flag(which)); });
  };

  // Because of the check in `op`, this fails while the window is not open instead of answering
  // with an empty list.
  op("window.list", [](AppWindow& win) { return Outcome::success(json::array({win.label()})); });
  op("window.monitors", [](AppWindow& win) { return Outcome::success(monitors_json(win.monitors())); });
  op("window.inner_size", [](AppWindow& win) { return Outcome::success(size_json(win.inner_size())); });
  op("window.outer_size", [](AppWindow& win) { return Outcome::success(size_json(win.outer_size())); });
  op("window.inner_position", [](AppWindow& win) { return point_outcome(win.screen_position()); });
  op("window.outer_position", [](AppWindow& win) { return point_outcome(win.screen_position()); });
  op("window.scale_factor", [](AppWindow& win) { return Outcome::success(win.scale_factor()); });
  op("window.theme", [](AppWindow& win) { return Outcome::success(win.theme()); });
  op("window.title", [](AppWindow& win) { return Outcome::success(win.title()); });
  op("window.cursor_position", [](AppWindow& win) { return point_outcome(win.cursor_position()); });
  flag("window.is_focused", WindowFlag::Focused);
  flag("window.is_visible", WindowFlag::Visible);
  flag("window.is_minimized", WindowFlag::Minimized);
  flag("window.is_maximized", WindowFlag::Maximized);
  flag("window.is_fullscreen", WindowFlag::Fullscreen);
  flag("window.is_decorated", WindowFlag::Decorated);
  flag("window.is_resizable", WindowFlag::Resizable);
  flag("window.is_closable", WindowFlag::Closable);
  flag("window.is_enabled", WindowFlag::Enabled);
  flag("window.is_always_on_top", WindowFlag::AlwaysOnTop);
  // Answers without the new state; a caller that needs it asks window.is_maximized.
  op("window.toggle_maximize", [](AppWindow& win) {
    win.toggle_maximize();
    return Outcome::success();
  });
  // Not on the permission list: the front end is refused, the host may use it.
  op("window.close", [](AppWindow& win) {
    win.close();
    return Outcome::success();
  });

  // The main window's own web view; browser views have commands of their own.
  op("webview.list", [](AppWindow& win) { return Outcome::success(json::array({win.label()})); });
  op("webview.show", [](AppWindow& win) {
    win.set_view_visible(true);
    return Outcome::success();
  });
  // Hides only the view inside the window and does not close the window; webview.show makes the
  // view visible again.
  op("webview.hide", [](AppWindow& win) {
    win.set_view_visible(false);
    return Outcome::success();
  });
  // The size of the view itself, asked separately from the content area that window.inner_size
  // reports.
  op("webview.size", [](AppWindow& win) { return Outcome::success(size_json(win.view_size())); });
  op("webview.toggle_devtools", [](AppWindow& win) {
    win.toggle_devtools();
    return Outcome::success();
  });
}

}  // namespace gw::facilities
