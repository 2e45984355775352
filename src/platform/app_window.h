#pragma once
// The app's main window as the window facility sees it: sizes, position,
// state flags and the front end's own web view. No toolkit types appear here;
// src/platform/gtk/ implements it. Every member runs on the UI thread.
#include "core/outcome.h"

#include <optional>
#include <string>
#include <vector>

namespace gw::platform {

struct Size {
  int width = 0;
  int height = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

struct MonitorInfo {
  std::optional<std::string> name;  // the connector, when the display server tells
  Point position;
  Size size;
  int scale_factor = 1;
};

enum class WindowFlag {
  Focused,
  Visible,
  Minimized,
  Maximized,
  Fullscreen,
  Decorated,
  Resizable,
  Closable,
  Enabled,
  AlwaysOnTop
};

class AppWindow {
 public:
  virtual ~AppWindow() = default;

  // False until the main window has been created (and in the headless entry).
  virtual bool is_open() const = 0;
  virtual std::string label() const = 0;

  virtual std::vector<MonitorInfo> monitors() const = 0;
  virtual Size inner_size() const = 0;  // the content area
  virtual Size outer_size() const = 0;  // with the frame
  // Where the window sits on the screen; not every display server tells.
  virtual Result<Point> screen_position() const = 0;
  virtual Result<Point> cursor_position() const = 0;
  virtual int scale_factor() const = 0;
  virtual std::string theme() const = 0;  // "light" or "dark"
  virtual std::string title() const = 0;
  virtual bool flag(WindowFlag flag) const = 0;
  virtual void toggle_maximize() = 0;
  virtual void close() = 0;

  // The front end's own web view inside the window.
  virtual void set_view_visible(bool visible) = 0;
  virtual Size view_size() const = 0;
  virtual void toggle_devtools() = 0;
};

}  // namespace gw::platform
