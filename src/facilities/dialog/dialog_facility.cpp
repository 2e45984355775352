/*
 * Registers the picker and message box commands. Each decodes its arguments into a struct, builds
 * a platform request from it and passes along a closure that turns the user's answer into the
 * reply. Scripted answers, when present, go through the same closure, so the reply has the same
 * shape and the path sinks hear the same paths as with a real dialog.
 */
#include "facilities/dialog/dialog_facility.h"

#include "core/app_config.h"

namespace gw::facilities {

namespace {

using platform::FileFilter;

// Absent filters give an empty list. The type tests run before the values are read, and the code
// after each r.fail counts on it not returning.
std::vector<FileFilter> decode_filters(const ArgReader& r) {
  std::vector<FileFilter> out;
  json filters = r.optional_or<json>("filters", json::array());
  if (!filters.is_array()) r.fail("filters", "invalid type: expected an array of {name, extensions}");
  for (const auto& f : filters) {
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
        !f["extensions"].is_array())
      r.fail("filters", "invalid type: expected an array of {name, extensions}");
    FileFilter filter{f["name"].get<std::string>(), {}};
    for (const auto& e : f["extensions"]) {
      if (!e.is_string()) r.fail("filters", "invalid type: extensions must be strings");
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

struct OpenArgs {
  std::optional<std::string> title, default_path;
  bool multiple = false, directory = false;
  std::vector<FileFilter> filters;
  static OpenArgs decode(const ArgReader& r) {
    return {r.optional<std::string>("title"), r.optional<std::string>("defaultPath"),
            r.optional_or<bool>("multiple", false), r.optional_or<bool>("directory", false), decode_filters(r)};
  }
};

struct SaveArgs {
  std::optional<std::string> title, default_path;
  std::vector<FileFilter> filters;
  static SaveArgs decode(const ArgReader& r) {
    return {r.optional<std::string>("title"), r.optional<std::string>("defaultPath"), decode_filters(r)};
  }
};

struct MessageArgs {
  std::string message;
  std::optional<std::string> title, kind, ok_label, cancel_label;
  static MessageArgs decode(const ArgReader& r) {
    MessageArgs a{r.required<std::string>("message"), r.optional<std::string>("title"), r.optional<std::string>("kind"),
                  r.optional<std::string>("okLabel"), r.optional<std::string>("cancelLabel")};
    // An absent kind passes here and is shown as Info later.
    if (a.kind && *a.kind != "info" && *a.kind != "warning" && *a.kind != "error")
      r.fail("kind", "unknown variant `" + *a.kind + "`, expected one of `info`, `warning`, `error`");
    return a;
  }
};

Outcome no_window() { return Outcome::failure("dialogs need the main window"); }

// What the handlers need at call time. The platform object is only borrowed, while the answers are
// kept alive here.
struct Dialogs {
  platform::Dialogs& shown;
  std::shared_ptr<DialogAnswers> answers;  // test runs only
};

// Runs one picker, open or save. A cancel replies null, a picker that allows several replies an
// array, and the others reply one string. With multiple set, a single pick of /a still comes back
// as ["/a"].
void pick(const Dialogs& dialogs, platform::PickRequest request, const PickedPathSink& picked,
          const SavedPathSink& saved, Reply reply) {
  // These values are copied out of the request because the answer may arrive after this function
  // has returned.
  const bool multiple = request.multiple;
  const bool directory = request.kind == platform::PickKind::OpenFolder;
  // Only a save dialog carries the consent to replace a file, so for the other kinds this sink is
  // left empty and skipped below.
  const SavedPathSink saving = request.kind == platform::PickKind::SaveFile ? saved : nullptr;
  auto answer = [picked, saving, multiple, directory, reply](std::vector<std::string> paths) {
    for (const auto& path : paths) {
      // The sinks are told before the reply goes out, so they already know a path when the front
      // end receives it.
      picked(path, directory);
      if (saving) saving(path);
    }
    if (paths.empty()) return reply(Outcome::success(nullptr));
    reply(Outcome::success(multiple ? json(paths) : json(paths.front())));
  };
  // This stands before the availability check, so scripted picks work without a window.
  if (dialogs.answers) {
    auto paths = dialogs.answers->next_pick(multiple);
    if (!paths) return reply(Outcome::failure(paths.error()));
    return answer(std::move(paths).value());
  }
  if (!dialogs.shown.available()) return reply(no_window());
  dialogs.shown.pick(request, std::move(answer));
}

enum class Buttons { Ok, OkCancel, YesNo };

// With a title, the title is the heading and the message the text below it.
void message(const Dialogs& dialogs, const MessageArgs& a, Buttons buttons, Reply reply) {
  // A plain message replies without a value whatever button closed it; the other two reply true
  // for the accepting button and false otherwise.
  auto answer = [buttons, reply](bool accepted) {
    if (buttons == Buttons::Ok)
      reply(Outcome::success());
    else
      reply(Outcome::success(accepted));
  };
  // With no choice to take, this falls through to a real box, unlike pick, which shows nothing
  // once answers are set.
  if (dialogs.answers)
    if (auto choice = dialogs.answers->next_choice()) return answer(*choice);
  if (!dialogs.shown.available()) return reply(no_window());
  platform::MessageRequest request;
  // Without a title the product name fills the title bar, the message moves up to the heading and
  // details stays unset.
  request.window_title = a.title ? *a.title : std::string(config::kProductName);
  request.heading = a.title ? *a.title : a.message;
  if (a.title) request.details = a.message;
  // An empty optional equals neither string, so a missing kind ends as Info.
  request.kind = a.kind == "warning" ? platform::MessageKind::Warning
                 : a.kind == "error" ? platform::MessageKind::Error
                                     : platform::MessageKind::Info;
  switch (buttons) {
    case Buttons::Ok:
      // No decline label is set for a plain message, so a cancelLabel sent with it has no effect.
      request.accept_label = a.ok_label.value_or("OK");
      break;
    case Buttons::OkCancel:
      request.accept_label = a.ok_label.value_or("OK");
      request.decline_label = a.cancel_label.value_or("Cancel");
      break;
    case Buttons::YesNo:
      request.accept_label = a.ok_label.value_or("Yes");
      request.decline_label = a.cancel_label.value_or("No");
      break;
  }
  dialogs.shown.show_message(request, std::move(answer));
}

}  // namespace

void register_dialog_facility(CommandRegistry& r, platform::Dialogs& dialogs, PickedPathSink picked,
                              std::shared_ptr<DialogAnswers> answers, SavedPathSink saved) {
  // The handlers share this one object through their captures, so it lives as long as the last of
  // them. The platform dialogs behind its reference must live that long too.
  auto d = std::make_shared<const Dialogs>(Dialogs{dialogs, std::move(answers)});
  auto add = [&r](auto command) { r.add(std::move(command)); };
  add(facility_command<OpenArgs>(
      "dialog.open", Execution::Async,
      [d, picked, saved](const OpenArgs& a, const Caller&, Reply reply) {
        // The directory flag changes both the kind and the default title; filters and multiple are
        // passed on in either case.
        platform::PickRequest request{a.directory ? platform::PickKind::OpenFolder : platform::PickKind::OpenFile,
                                      a.title.value_or(a.directory ? "Choose a folder" : "Open"),
                                      "_Open",
                                      a.default_path,
                                      a.filters,
                                      a.multiple};
        pick(*d, std::move(request), picked, saved, std::move(reply));
      },
      WindowOnly::Yes));
  add(facility_command<SaveArgs>(
      "dialog.save", Execution::Async,
      [d, picked, saved](const SaveArgs& a, const Caller&, Reply reply) {
        // The final false rules out several picks, so a save replies with one path or null.
        platform::PickRequest request{
            platform::PickKind::SaveFile, a.title.value_or("Save"), "_Save", a.default_path, a.filters, false};
        pick(*d, std::move(request), picked, saved, std::move(reply));
      },
      WindowOnly::Yes));
  // The three boxes differ only in their buttons, which also decide the default labels and whether
  // the reply holds a value.
  const std::pair<const char*, Buttons> boxes[] = {
      {"dialog.message", Buttons::Ok}, {"dialog.ask", Buttons::YesNo}, {"dialog.confirm", Buttons::OkCancel}};
  for (const auto& [name, buttons] : boxes) {
    // A structured binding cannot be captured by its plain name in C++17, so the lambda copies
    // buttons with an initializer.
    add(facility_command<MessageArgs>(
        name, Execution::Async,
        [d, buttons = buttons](const MessageArgs& a, const Caller&, Reply reply) {
          message(*d, a, buttons, std::move(reply));
        },
        WindowOnly::Yes));
  }
}

}  // namespace gw::facilities
