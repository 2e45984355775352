/*
 * Turns paths into URIs, opens them in the default application and asks the file manager to show
 * them. The calls are synchronous and report failure through their return values.
 */
#include "platform/gtk/launcher_gio.h"

#include "platform/gtk/owned.h"

#include <gio/gio.h>

namespace gw::platform::gtk {

std::string LauncherGio::file_uri(const std::string& path) const {
  Owned<char> uri = adopt(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri ? uri.get() : "";
}

Status LauncherGio::launch_default(const std::string& uri) {
  Owned<GError> error;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, out(error)))
    return Status::failure(error ? error->message : "unknown error");
  return ok_status();
}

bool LauncherGio::show_in_file_manager(const std::string& uri) {
  Owned<GDBusConnection> bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return false;
  const char* items[] = {uri.c_str(), nullptr};
  // Without auto-start only a file manager already on the bus can answer. An error or no reply
  // within 5000 ms gives null, and the caller is blocked until then.
  Owned<GVariant> reply =
      adopt(g_dbus_connection_call_sync(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""),
                                        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr));
  return reply != nullptr;
}

}  // namespace gw::platform::gtk
