#pragma once
// The desktop side of the host as the rest of the code sees it: the platform
// services the commands are wired to, and the event loop. A second platform
// would implement this header and nothing above it.
#include "platform/app_window.h"
#include "platform/browser_views.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/file_drops.h"
#include "platform/launcher.h"
#include "platform/user_folders.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gw {
class Dispatcher;
class EventHub;
}  // namespace gw

namespace gw::platform {

// Every reference stays valid as long as the Desktop that answered it.
struct DesktopServices {
  BrowserViews& views;
  AppWindow& window;
  Dialogs& dialogs;
  Clipboard& clipboard;
  Launcher& launcher;
  FileDrops& drops;  // files dragged onto the main window
  std::shared_ptr<const UserFolders> user_folders;
  // Links of the app's scheme the app was started with (UI thread).
  std::function<std::vector<std::string>()> start_links;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual DesktopServices services() = 0;
  // Runs the application until it quits; answers the process exit code.
  // `start_primary` runs once, in the instance that will serve, before any
  // window: a second launch hands its arguments to the running instance and
  // ends without calling it (so it never opens the database). When it answers
  // false, the start-up stops with exit code 1.
  virtual int run(int argc, char** argv, const std::function<bool()>& start_primary) = 0;
};

// What the app hands the desktop: where the front end's calls and events go,
// what the main view is loaded with, and what to do with what the desktop
// hands back (files and links to open, a second launch). Both references
// outlive the desktop.
struct DesktopConfig {
  const Dispatcher& dispatcher;
  EventHub& events;
  // Runs in the main view before any page script, in every document it loads.
  std::string document_start_script;
  // Sent with every page of the app's own scheme.
  std::string content_security_policy;
  // file: URLs the desktop asked the app to open (UI thread).
  std::function<void(const std::vector<std::string>& file_urls)> open_files;
  // Links of the app's own scheme (UI thread).
  std::function<void(const std::vector<std::string>& links)> deep_links;
  // Another launch handed its arguments and working directory to this instance (UI thread).
  std::function<void(const std::vector<std::string>& args, const std::string& cwd)> second_launch;
};

// Builds the desktop's objects without opening anything: nothing touches the
// display until run(), so the headless entry uses the same wiring.
std::unique_ptr<Desktop> make_desktop(DesktopConfig config);

}  // namespace gw::platform
