#include "core/permissions.h"

namespace gw {

// Every facility operation the front end may call. Anything registered as a
// facility operation but missing here (closing a window, exiting the process,
// …) is refused when the front end asks for it.
PermissionList PermissionList::app_default() {
  // One facility per line reads better than one name per line.
  // clang-format off
  return PermissionList({
      // application
      "app.name", "app.version", "app.identifier", "app.bundle_type", "app.framework_version",
      // clipboard
      "clipboard.write_text",
      // deep links
      "deep_link.get_current",
      // dialogs
      "dialog.ask", "dialog.confirm", "dialog.message", "dialog.open", "dialog.save",
      // events
      "event.emit", "event.emit_to",
      // file system (scoped)
      "fs.copy_file", "fs.create", "fs.exists", "fs.truncate", "fs.ftruncate", "fs.mkdir", "fs.read_dir",
      "fs.read_file", "fs.read_text_file", "fs.read_text_file_lines", "fs.remove", "fs.rename", "fs.write_file",
      "fs.write_text_file",
      // HTTP client (allow-listed)
      "http.fetch", "http.fetch_read_body", "http.fetch_cancel",
      // log
      "log.write",
      // opener
      "opener.open_path", "opener.open_url", "opener.reveal_item_in_dir",
      // operating system
      "os.arch", "os.exe_extension", "os.family", "os.locale", "os.type", "os.platform", "os.version",
      // paths
      "path.basename", "path.dirname", "path.extname", "path.is_absolute", "path.join", "path.normalize",
      "path.resolve", "path.resolve_directory",
      // process
      "process.restart",
      // resources
      "resources.close",
      // secure credential store
      "secrets.get", "secrets.set", "secrets.delete",
      // SQL
      "sql.load", "sql.select", "sql.execute", "sql.close",
      // updater
      "updater.check", "updater.download", "updater.install", "updater.download_and_install",
      // web views
      "webview.list", "webview.show", "webview.hide", "webview.size", "webview.toggle_devtools",
      // windows
      "window.list", "window.monitors", "window.inner_position", "window.outer_position", "window.inner_size",
      "window.outer_size", "window.scale_factor", "window.theme", "window.title", "window.cursor_position",
      "window.is_focused", "window.is_visible", "window.is_minimized", "window.is_maximized",
      "window.is_fullscreen", "window.is_decorated", "window.is_resizable", "window.is_closable",
      "window.is_enabled", "window.is_always_on_top", "window.toggle_maximize",
  });
  // clang-format on
}

}  // namespace gw
