/*
 * Lets the front end raise events through the host's emitter. Both commands check the event name
 * while decoding, so a handler never runs with a refused name, and both emit inline before they
 * answer.
 */
#include "facilities/event/event_facility.h"

#include "core/app_config.h"

namespace gw::facilities {

namespace {

struct EmitArgs {
  std::string event;
  json payload;
  static EmitArgs decode(const ArgReader& r) {
    EmitArgs a{r.required<std::string>("event"), r.optional_or<json>("payload", nullptr)};
    if (!is_valid_event_name(a.event))
      r.fail("event", "invalid value: event names may only hold letters, digits and - / : _");
    return a;
  }
};

// Decodes through EmitArgs, so a targeted event obeys the same name rule and the same null default
// for its payload.
struct EmitToArgs {
  std::string target;
  EmitArgs inner;
  static EmitToArgs decode(const ArgReader& r) { return {r.required<std::string>("target"), EmitArgs::decode(r)}; }
};

}  // namespace

// Accepts 1 to 128 bytes of ASCII: "tab:opened/2" passes, while "" and "a b" do not.
bool is_valid_event_name(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

void register_event_facility(CommandRegistry& registry, EventEmitter& events) {
  Command emit = sync_command<EmitArgs>("event.emit", Execution::Inline, [&events](const EmitArgs& a, const Caller&) {
    events.emit(a.event, a.payload);
    return Outcome::success();
  });
  // sync_command is used here instead of facility_command, so the mark is set by hand, before the
  // command is moved into the registry.
  emit.facility = true;
  registry.add(std::move(emit));

  // The app has one window, so "one target" is the main window or nobody.
  Command emit_to =
      sync_command<EmitToArgs>("event.emit_to", Execution::Inline, [&events](const EmitToArgs& a, const Caller&) {
        // Another target is not an error: nothing is sent and the call still succeeds.
        if (a.target == config::kMainWindowLabel) events.emit(a.inner.event, a.inner.payload);
        return Outcome::success();
      });
  emit_to.facility = true;
  registry.add(std::move(emit_to));
}

}  // namespace gw::facilities
