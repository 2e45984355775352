#include "core/app_config.h"
#include "core/dispatcher.h"
#include "core/events.h"
#include "core/logger.h"
#include "platform/desktop.h"
#include "platform/gtk/app_window_gtk.h"
#include "platform/gtk/browser_views_gtk.h"
#include "platform/gtk/clipboard_gtk.h"
#include "platform/gtk/dialogs_gtk.h"
#include "platform/gtk/launcher_gio.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/owned.h"
#include "platform/gtk/user_folders_glib.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

extern "C" void gw_frontend_register_resource(void);

namespace gw::platform {

namespace {

const log::Logger kLog("gridwren::platform::desktop");

using gtk::adopt;
using gtk::Owned;

// Holds the handler the composition root sets before the window exists.
class FileDropsGtk final : public FileDrops {
 public:
  void set_handler(std::function<void(const FileDrop&)> handler) override { handler_ = std::move(handler); }
  void deliver(const FileDrop& drop) const {
    if (handler_) handler_(drop);
  }

 private:
  std::function<void(const FileDrop&)> handler_;
};

struct DesktopState {
  explicit DesktopState(DesktopConfig c) : config(std::move(c)) {}
  DesktopConfig config;
  gtk::MainWindowOptions options;
  std::unique_ptr<gtk::MainWindow> window;
  std::unique_ptr<gtk::BrowserViewsGtk> views;  // browser views laid over the main window
  std::vector<std::string> start_links;         // links of the app's scheme the app was started with
  gtk::AppWindowGtk app_window{[this] { return window.get(); }};
  gtk::DialogsGtk dialogs{[this] { return window.get(); }};
  gtk::ClipboardGtk clipboard;
  gtk::LauncherGio launcher;
  FileDropsGtk drops;
  std::shared_ptr<const UserFolders> user_folders = std::make_shared<gtk::UserFoldersGlib>();
};

// Our own switches; everything else is left for GApplication.
gtk::MainWindowOptions parse_options(int argc, char** argv) {
  gtk::MainWindowOptions options;
  options.start_uri = std::string(config::kAppOrigin) + "/" + std::string(config::kEntryPage);
  if (const char* dev = std::getenv("GRIDWREN_DEV_URL"); dev != nullptr && *dev != '\0')
    options.start_uri = std::strcmp(dev, "1") == 0 ? std::string(config::kDevFrontendUrl) : dev;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    if (std::strcmp(argv[i], "--dev") == 0) options.start_uri = std::string(config::kDevFrontendUrl);
  }
  return options;
}

bool front_end_embedded() {
  return adopt(g_resources_lookup_data("/app/gridwren/frontend/index.html", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)) !=
         nullptr;
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* state = static_cast<DesktopState*>(data);
  if (state->window) {
    gtk_window_present(state->window->window());
    return;
  }
  state->window =
      std::make_unique<gtk::MainWindow>(app, state->config.dispatcher, state->config.events, state->options);
  gtk::watch_window_focus(*state->window, state->config.events);
}

bool is_app_link(const std::string& arg) {
  std::string prefix = std::string(config::kDeepLinkScheme) + ":";
  return g_ascii_strncasecmp(arg.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Every launch, the first and each later one, arrives here in the first
// instance. Files and links on a later launch's command line are how the Linux
// desktop opens files and links with a running app (xdg-open, file managers),
// so they become open requests and deep links as well.
int on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer data) {
  auto* state = static_cast<DesktopState*>(data);
  int argc = 0;
  Owned<char*> argv = adopt(g_application_command_line_get_arguments(command_line, &argc));
  std::vector<std::string> args(argv.get(), argv.get() + argc);
  bool remote = g_application_command_line_get_is_remote(command_line);
  const char* cwd = g_application_command_line_get_cwd(command_line);
  if (remote && state->config.second_launch) state->config.second_launch(args, cwd != nullptr ? cwd : "");

  std::vector<std::string> file_urls, links;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) == 0) continue;
    if (is_app_link(arg)) {
      links.push_back(arg);
      continue;
    }
    Owned<GFile> file = adopt(g_application_command_line_create_file_for_arg(command_line, arg.c_str()));
    file_urls.emplace_back(adopt(g_file_get_uri(file.get())).get());
  }
  if (!remote) {
    state->start_links = links;
    g_application_activate(app);
  }
  if (!file_urls.empty() && state->config.open_files) state->config.open_files(file_urls);
  if (!links.empty() && state->config.deep_links) state->config.deep_links(links);
  return 0;
}

// Single instance rides on the session bus; without one the app still runs, alone.
bool session_bus_available() { return adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) != nullptr; }

class DesktopGtk final : public Desktop {
 public:
  explicit DesktopGtk(DesktopConfig config) : state_(std::move(config)) {
    // Nothing here touches the display: the views make their own web context
    // and session (nothing shared with the main view) with the first view.
    state_.views = std::make_unique<gtk::BrowserViewsGtk>([this](std::string_view label) -> GtkOverlay* {
      return state_.window && label == state_.window->label() ? state_.window->overlay() : nullptr;
    });
  }

  DesktopServices services() override {
    return {*state_.views,   state_.app_window, state_.dialogs,      state_.clipboard,
            state_.launcher, state_.drops,      state_.user_folders, [this] { return state_.start_links; }};
  }

  int run(int argc, char** argv, const std::function<bool()>& start_primary) override;

 private:
  DesktopState state_;
};

}  // namespace

std::unique_ptr<Desktop> make_desktop(DesktopConfig config) { return std::make_unique<DesktopGtk>(std::move(config)); }

int DesktopGtk::run(int argc, char** argv, const std::function<bool()>& start_primary) {
  DesktopState& state = state_;
  state.options = parse_options(argc, argv);
  state.options.document_start_script = state.config.document_start_script;
  state.options.content_security_policy = state.config.content_security_policy;
  state.options.file_drop = [&state](const FileDrop& drop) { state.drops.deliver(drop); };
  gw_frontend_register_resource();
  if (!gtk_init_check()) {
    std::cerr << config::kProductName << " cannot start: no display is available (is DISPLAY or WAYLAND_DISPLAY set?)"
              << std::endl;
    return 1;
  }
  if (state.options.start_uri.rfind(config::kAppScheme, 0) == 0 && !front_end_embedded()) {
    std::cerr << config::kProductName << " cannot start: the embedded front end is missing" << std::endl;
    return 1;
  }
  auto flags = GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_SEND_ENVIRONMENT);
  if (!session_bus_available()) {
    kLog.warn("no session bus: a second launch will start a second instance");
    flags = GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE);
  }
  Owned<GtkApplication> owned_app = adopt(gtk_application_new(std::string(config::kIdentifier).c_str(), flags));
  GtkApplication* app = owned_app.get();
  g_application_add_main_option(G_APPLICATION(app), "automation", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Let a WebDriver drive the main view", nullptr);
  g_application_add_main_option(G_APPLICATION(app), "dev", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Load the front end from the development server", nullptr);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &state);
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &state);
  // Registering first tells a second launch from the first: a second launch
  // only forwards its command line (g_application_run below) and never does
  // the first instance's start-up work.
  Owned<GError> error;
  if (!g_application_register(G_APPLICATION(app), nullptr, out(error))) {
    std::cerr << config::kProductName << " cannot start: " << (error ? error->message : "registration failed")
              << std::endl;
    return 1;
  }
  if (!g_application_get_is_remote(G_APPLICATION(app)) && start_primary && !start_primary()) return 1;
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  state.views->close_all();
  state.window.reset();
  owned_app.reset();
  kLog.info("application exited with status " + std::to_string(status));
  return status;
}

}  // namespace gw::platform
