#include "app/app_config.h"
#include "app/desktop_requests.h"
#include "app/front_end_config.h"
#include "app/host.h"
#include "facilities/log/logger.h"
#include "platform/desktop.h"
#include "platform/gtk/app_window_gtk.h"
#include "platform/gtk/browser_views_gtk.h"
#include "platform/gtk/clipboard_gtk.h"
#include "platform/gtk/dialogs_gtk.h"
#include "platform/gtk/launcher_gio.h"
#include "platform/gtk/main_window.h"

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

struct DesktopState {
  Host* host;
  gtk::MainWindowOptions options;
  std::unique_ptr<gtk::MainWindow> window;
  std::unique_ptr<gtk::BrowserViewsGtk> views;  // browser views laid over the main window
  std::vector<std::string> start_links;         // links of the app's scheme the app was started with
  gtk::AppWindowGtk app_window{[this] { return window.get(); }};
  gtk::DialogsGtk dialogs{[this] { return window.get(); }};
  gtk::ClipboardGtk clipboard;
  gtk::LauncherGio launcher;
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
  GBytes* index = g_resources_lookup_data("/app/gridwren/frontend/index.html", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (index == nullptr) return false;
  g_bytes_unref(index);
  return true;
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* state = static_cast<DesktopState*>(data);
  if (state->window) {
    gtk_window_present(state->window->window());
    return;
  }
  state->window = std::make_unique<gtk::MainWindow>(app, *state->host, state->options);
  // Browser views share the main view's context, which serves the app's own scheme.
  state->views->use_context(state->window->context(), state->window->network_session());
  gtk::watch_window_focus(*state->window, state->host->events());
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
  char** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> args(argv, argv + argc);
  g_strfreev(argv);
  bool remote = g_application_command_line_get_is_remote(command_line);
  const char* cwd = g_application_command_line_get_cwd(command_line);
  if (remote) handle_second_launch(args, cwd != nullptr ? cwd : "", state->host->events(), std::cout);

  std::vector<std::string> file_urls, links;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) == 0) continue;
    if (is_app_link(arg)) {
      links.push_back(arg);
      continue;
    }
    GFile* file = g_application_command_line_create_file_for_arg(command_line, arg.c_str());
    char* uri = g_file_get_uri(file);
    file_urls.emplace_back(uri);
    g_free(uri);
    g_object_unref(file);
  }
  if (!remote) {
    state->start_links = links;
    g_application_activate(app);
  }
  if (!file_urls.empty()) handle_open_request(file_urls, state->host->opened_files(), state->host->events());
  if (!links.empty()) handle_deep_links(links, state->host->events(), std::cout);
  return 0;
}

// Single instance rides on the session bus; without one the app still runs, alone.
bool session_bus_available() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  g_object_unref(bus);
  return true;
}

class DesktopGtk final : public Desktop {
 public:
  explicit DesktopGtk(Host& host) {
    state_.host = &host;
    // Nothing here touches the display: the views only take their context
    // once the main window exists.
    state_.views = std::make_unique<gtk::BrowserViewsGtk>(
        [this](std::string_view label) -> GtkOverlay* {
          return state_.window && label == state_.window->label() ? state_.window->overlay() : nullptr;
        },
        host.dispatcher());
  }

  DesktopServices services() override {
    return {*state_.views,    state_.app_window, state_.dialogs,
            state_.clipboard, state_.launcher,   [this] { return state_.start_links; }};
  }

  int run(int argc, char** argv) override;

 private:
  DesktopState state_;
};

}  // namespace

std::unique_ptr<Desktop> make_desktop(Host& host) { return std::make_unique<DesktopGtk>(host); }

int DesktopGtk::run(int argc, char** argv) {
  DesktopState& state = state_;
  Host& host = *state.host;
  state.options = parse_options(argc, argv);
  state.options.document_start_script = front_end_config_script(host.endpoints());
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
  GtkApplication* app = gtk_application_new(std::string(config::kIdentifier).c_str(), flags);
  g_application_add_main_option(G_APPLICATION(app), "automation", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Let a WebDriver drive the main view", nullptr);
  g_application_add_main_option(G_APPLICATION(app), "dev", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Load the front end from the development server", nullptr);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &state);
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &state);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  state.views->close_all();
  state.window.reset();
  g_object_unref(app);
  kLog.info("application exited with status " + std::to_string(status));
  return status;
}

}  // namespace gw::platform
