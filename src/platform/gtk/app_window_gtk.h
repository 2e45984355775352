#pragma once
// platform::AppWindow over the GTK main window, and the window's focus events.
#include "core/events.h"
#include "platform/app_window.h"

#include <functional>

namespace gw::platform::gtk {

class MainWindow;

class AppWindowGtk final : public AppWindow {
 public:
  // `main_window` answers the main window once it exists (null before).
  explicit AppWindowGtk(std::function<MainWindow*()> main_window) : main_window_(std::move(main_window)) {}

  bool is_open() const override { return main_window_() != nullptr; }
  std::string label() const override;
  std::vector<MonitorInfo> monitors() const override;
  Size inner_size() const override;
  Size outer_size() const override;
  Result<Point> screen_position() const override;
  Result<Point> cursor_position() const override;
  int scale_factor() const override;
  std::string theme() const override;
  std::string title() const override;
  bool flag(WindowFlag flag) const override;
  void toggle_maximize() override;
  void close() override;
  void set_view_visible(bool visible) override;
  Size view_size() const override;
  void toggle_devtools() override;

 private:
  MainWindow& window() const { return *main_window_(); }
  std::function<MainWindow*()> main_window_;
};

// Sends "window-focus-changed" {label, focused} whenever the window gains or loses focus.
void watch_window_focus(MainWindow& window, EventEmitter& events);

}  // namespace gw::platform::gtk
