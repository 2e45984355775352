#pragma once
// What the browser-view commands need from the desktop: native web views laid
// over an app window, addressed by label. No toolkit types appear here, so the
// commands build and test without a display; src/platform/gtk/ implements it.
//
// Every member is called on the UI thread, and every callback it takes runs on
// the UI thread.
#include "core/outcome.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gw::platform {

enum class ViewTheme {
  Light,  // force a light appearance
  Dark,   // force a dark appearance
  Auto,   // follow the system setting
};

struct ViewRequest {
  std::string label;
  std::string title;  // title of the standalone window, when the view gets one
  // The window to lay the view over. Absent, or naming no window: the view gets
  // a top-level window of its own.
  std::optional<std::string> embed_in;
  std::optional<ViewTheme> theme;  // absent: follow the system setting
};

enum class PageLoadEvent { Started, Committed, Finished, Failed };

// Where a navigation goes.
struct NavigationTarget {
  enum class Kind { Address, Back, Forward, Reload };
  Kind kind = Kind::Address;
  std::string address;  // Address only: absolute, or relative to the page shown now; http or https only

  static NavigationTarget to(std::string address) { return {Kind::Address, std::move(address)}; }
};

// What became of a navigation a command started, as the view's load events tell it.
struct NavigationEvent {
  enum class Kind {
    Committed,   // a new document exists; scripts handed to the view run in it from now on
    Failed,      // the page could not be loaded
    Superseded,  // `navigate` started a later navigation of the same view
  };
  Kind kind;
  std::string address;  // the page committed or failed
  std::string reason;   // Failed: why, in the engine's words
};

using NavigationListener = std::function<void(const NavigationEvent&)>;
using NavigationId = std::uint64_t;

// Browser views open http and https pages only: no local files, no app pages,
// no data: or blob: documents, no other schemes. Schemes are case-insensitive.
inline bool is_browsable_address(std::string_view address) {
  auto has_scheme = [address](std::string_view scheme) {
    if (address.size() <= scheme.size() || address[scheme.size()] != ':') return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      char c = address[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != scheme[i]) return false;
    }
    return true;
  };
  return has_scheme("http") || has_scheme("https");
}

// The reason given when a view refuses an address.
inline std::string refused_address_text(std::string_view address) {
  return "'" + std::string(address) + "' is not an http or https address; browser views open only those";
}

class BrowserViews {
 public:
  using LoadObserver = std::function<void(std::string_view label, PageLoadEvent event, std::string_view uri)>;

  virtual ~BrowserViews() = default;

  // True when any window (an app window or a browser view) carries the label.
  virtual bool window_exists(std::string_view label) const = 0;
  // True when a live browser view carries the label.
  virtual bool view_exists(std::string_view label) const = 0;

  // Builds an empty view; `navigate` gives it its first page. Fails when the
  // label is taken by any window.
  virtual Status create(const ViewRequest& request) = 0;

  // Starts a navigation and follows it through the view's load events.
  // Answers nullopt when nothing is to be loaded (no history in that direction,
  // a jump inside the page shown now, a javascript: address run in the page);
  // the listener is then never called. Otherwise the listener hears, until
  // `stop_following`: each Committed of this navigation and of the redirects the
  // page starts after it committed, and at most one Failed or Superseded, after
  // which it hears nothing more. Closing the view fails the navigation.
  virtual Result<std::optional<NavigationId>> navigate(std::string_view label, const NavigationTarget& target,
                                                       NavigationListener listener) = 0;
  virtual void stop_following(std::string_view label, NavigationId id) = 0;

  // Runs `body` as the body of an async function in the page shown now and
  // hands its value, a string (a returned promise is awaited first), to `done`;
  // or the reason it has none (the script did not compile or threw, the page
  // went away, the value is not a string). A view whose first page has not
  // committed yet keeps the script until it has a document to run it in.
  // `done` is called at most once; a script that never settles never calls it.
  using ScriptDone = std::function<void(Result<std::string> value)>;
  virtual Status call_script(std::string_view label, std::string_view body, ScriptDone done) = 0;

  // After a page script ran out of time: asks the page for a trivial answer
  // and, when none comes within `probe`, ends the view's web process (a page
  // stuck in an endless loop) and loads the view's address again in a fresh
  // one. `done` hears whether the view was restarted.
  virtual void restart_if_stuck(std::string_view label, std::chrono::milliseconds probe,
                                std::function<void(bool restarted)> done) = 0;

  // The downloads pages in the view tried to start since the last call (each
  // was refused; browser views never write files), oldest first.
  virtual std::vector<std::string> take_refused_downloads(std::string_view label) = 0;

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

  // The origin the app's own front-end files are served from (no trailing slash).
  virtual std::string app_origin() const = 0;

  // Runs `task` on the UI thread after `delay`, without holding a thread meanwhile.
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;

  // Told of each load stage of every view's main frame (one observer).
  virtual void set_load_observer(LoadObserver observer) = 0;
};

}  // namespace gw::platform
