#include "platform/gtk/launcher_gio.h"

#include <gio/gio.h>

namespace gw::platform::gtk {

std::string LauncherGio::file_uri(const std::string& path) const {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri != nullptr ? uri : "";
  g_free(uri);
  return out;
}

Status LauncherGio::launch_default(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return Status::failure(message);
  }
  return ok_status();
}

bool LauncherGio::show_in_file_manager(const std::string& uri) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  const char* items[] = {uri.c_str(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

}  // namespace gw::platform::gtk
