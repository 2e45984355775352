/*
 * Registers the one command that puts the front end's text on the clipboard and hands a failed
 * write back as the command's error.
 */
#include "facilities/clipboard/clipboard_facility.h"

namespace gw::facilities {

namespace {
struct TextArgs {
  std::string text;
  static TextArgs decode(const ArgReader& r) { return {r.required<std::string>("text")}; }
};
}  // namespace

void register_clipboard_facility(CommandRegistry& registry, platform::Clipboard& clipboard) {
  // The handler runs after this call has returned, so it keeps a plain pointer that owns nothing.
  platform::Clipboard* c = &clipboard;
  registry.add(facility_command<TextArgs>(
      "clipboard.write_text", Execution::Inline,
      [c](const TextArgs& a, const Caller&) {
        Status written = c->write_text(a.text);
        return written ? Outcome::success() : Outcome::failure(written.error());
      },
      WindowOnly::Yes));
}

}  // namespace gw::facilities
