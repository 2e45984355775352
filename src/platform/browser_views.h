#pragma once
// What the browser-view commands need from the desktop: native web views laid
// over an app window, addressed by label. No toolkit types appear here, so the
// commands build and test without a display; src/platform/gtk/ implements it.
//
// Every member is called on the UI thread, and every callback it takes runs on
// the UI thread.
#include "app/outcome.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace gw::platform {

enum class ViewTheme {
  Light,  // force a light appearance
  Dark,   // force a dark appearance
  Auto,   // follow the system setting
};

struct ViewRequest {
  std::string label;
  std::string url;    // absolute address to load first
  std::string title;  // title of the standalone window, when the view gets one
  // The window to lay the view over. Absent, or naming no window: the view gets
  // a top-level window of its own.
  std::optional<std::string> embed_in;
  std::optional<ViewTheme> theme;  // absent: follow the system setting
};

enum class PageLoadEvent { Started, Committed, Finished, Failed };

class BrowserViews {
 public:
  using LoadObserver = std::function<void(std::string_view label, PageLoadEvent event, std::string_view uri)>;

  virtual ~BrowserViews() = default;

  // True when any window (an app window or a browser view) carries the label.
  virtual bool window_exists(std::string_view label) const = 0;
  // True when a live browser view carries the label.
  virtual bool view_exists(std::string_view label) const = 0;

  // Builds the view and starts loading its address. Fails when the label is
  // taken by any window.
  virtual Status create(const ViewRequest& request) = 0;

  // Hands a script to the page without waiting for it; scripts report back
  // through the page bridge. A view whose first page has not committed yet
  // keeps the script until it has a document to run it in.
  virtual Status run_script(std::string_view label, std::string_view script) = 0;

  // The address and title the view shows now (after in-page navigation too).
  virtual Result<std::string> current_url(std::string_view label) const = 0;
  virtual Result<std::string> current_title(std::string_view label) const = 0;

  // Size and position in logical pixels. The position is in screen
  // coordinates, as the front end measures it; the implementation turns it
  // into a place inside the parent window.
  virtual Status set_size(std::string_view label, double width, double height) = 0;
  virtual Status set_position(std::string_view label, double screen_x, double screen_y) = 0;

  virtual Status set_visible(std::string_view label, bool visible) = 0;
  virtual Status close(std::string_view label) = 0;
  virtual Status set_theme(std::string_view label, ViewTheme theme) = 0;

  // The page-side script expression that calls a host command through the
  // view's bridge, e.g. page_command_call("store_eval_result", "{key: 'k', result: r}").
  virtual std::string page_command_call(std::string_view command, std::string_view args_expression) const = 0;

  // The origin the app's own front-end files are served from (no trailing slash).
  virtual std::string app_origin() const = 0;

  // Runs `task` on the UI thread after `delay`, without holding a thread meanwhile.
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;

  // Told of each load stage of every view's main frame (one observer).
  virtual void set_load_observer(LoadObserver observer) = 0;
};

}  // namespace gw::platform
