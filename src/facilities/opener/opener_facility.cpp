#include "facilities/opener/opener_facility.h"

#include "facilities/log/logger.h"

#include <gio/gio.h>

#include <filesystem>

namespace gw::facilities {

namespace {

const log::Logger kLog("gridwren::facilities::opener");

struct UrlArgs {
  std::string url;
  static UrlArgs decode(const ArgReader& r) { return {r.required<std::string>("url")}; }
};

struct PathArgs {
  std::string path;
  static PathArgs decode(const ArgReader& r) {
    PathArgs a{r.required<std::string>("path")};
    if (a.path.empty() || a.path[0] != '/') r.fail("path", "invalid value: expected an absolute path");
    return a;
  }
};

Outcome launch_default(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return Outcome::failure("Failed to open '" + uri + "': " + message);
  }
  return Outcome::success();
}

std::string file_uri(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri != nullptr ? uri : "";
  g_free(uri);
  return out;
}

// The freedesktop file-manager interface selects the item; without a file
// manager on the bus, the folder itself is opened.
Outcome reveal(const std::string& path) {
  std::string uri = file_uri(path);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus != nullptr) {
    const char* items[] = {uri.c_str(), nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
    g_object_unref(bus);
    if (reply != nullptr) {
      g_variant_unref(reply);
      return Outcome::success();
    }
  }
  return launch_default(file_uri(std::filesystem::path(path).parent_path().string()));
}

Command facility(Command c) {
  c.facility = true;
  return c;
}

}  // namespace

bool is_openable_url(const std::string& url) {
  char* scheme = g_uri_parse_scheme(url.c_str());
  std::string s = scheme != nullptr ? scheme : "";
  g_free(scheme);
  return s == "http" || s == "https" || s == "mailto";
}

void register_opener_facility(CommandRegistry& registry) {
  registry.add(facility(sync_command<UrlArgs>("opener.open_url", Execution::Worker, [](const UrlArgs& a, const Caller&) {
    if (!is_openable_url(a.url)) return Outcome::failure("Refusing to open '" + a.url + "': only http, https and mailto addresses open in the browser");
    kLog.info("opening an address in the default browser");
    return launch_default(a.url);
  })));
  registry.add(facility(sync_command<PathArgs>("opener.open_path", Execution::Worker, [](const PathArgs& a, const Caller&) {
    if (!std::filesystem::exists(a.path)) return Outcome::failure("Failed to open '" + a.path + "': no such file or folder");
    return launch_default(file_uri(a.path));
  })));
  registry.add(facility(sync_command<PathArgs>("opener.reveal_item_in_dir", Execution::Worker, [](const PathArgs& a, const Caller&) {
    if (!std::filesystem::exists(a.path)) return Outcome::failure("Failed to reveal '" + a.path + "': no such file or folder");
    return reveal(a.path);
  })));
}

}  // namespace gw::facilities
