/*
 * Registers an inline command that puts the caller's text on the default display's clipboard, or
 * answers with a failure when GDK has no display. The check comes first because the clipboard is
 * looked up from that display.
 */
#include "platform/gtk/clipboard_facility.h"

#include <gtk/gtk.h>

namespace gw::platform::gtk {

namespace {
struct TextArgs {
  std::string text;
  static TextArgs decode(const ArgReader& r) { return {r.required<std::string>("text")}; }
};
}  // namespace

void register_clipboard_facility(CommandRegistry& registry) {
  Command write = sync_command<TextArgs>("clipboard.write_text", Execution::Inline, [](const TextArgs& a, const Caller&) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return Outcome::failure("clipboard is not available: no display");
    gdk_clipboard_set_text(gdk_display_get_clipboard(display), a.text.c_str());
    return Outcome::success();
  });
  write.facility = true;
  write.needs_window = true;
  registry.add(std::move(write));
}

}  // namespace gw::platform::gtk
