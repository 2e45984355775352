#include "app/app_config.h"
#include "app/host.h"
#include "facilities/log/logger.h"
#include "platform/desktop.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/window_facility.h"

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
  gtk::watch_window_focus(*state->window, state->host->events());
}

}  // namespace

int run_desktop(Host& host, int argc, char** argv) {
  DesktopState state{&host, parse_options(argc, argv), nullptr};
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
  gtk::register_window_facility(host.registry(), [&state] { return state.window.get(); });

  GtkApplication* app = gtk_application_new(std::string(config::kIdentifier).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &state);
  char* gapp_argv[] = {argv[0], nullptr};
  int status = g_application_run(G_APPLICATION(app), 1, gapp_argv);
  state.window.reset();
  g_object_unref(app);
  kLog.info("application exited with status " + std::to_string(status));
  return status;
}

}  // namespace gw::platform
