/*
 * Turns dialog commands into native GTK dialogs whose answers arrive later through a Reply.
 * Arguments are decoded and checked first, then one of two show functions builds the dialog and
 * moves the reply into a heap-allocated state handed to the "response" signal. The handler takes
 * that state back, releases the dialog and sends the answer, so nothing blocks between showing and
 * closing. Without a main window the reply is a failure and no dialog is built.
 */
#include "platform/gtk/dialog_facility.h"

#include "app/app_config.h"
#include "platform/gtk/main_window.h"

#include <gtk/gtk.h>

#include <memory>

namespace gw::platform::gtk {

namespace {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// Absent filters decode to an empty list, which leaves the chooser unfiltered. The fields are read
// without further checks after validation, so this relies on fail not returning.
std::vector<Filter> decode_filters(const ArgReader& r) {
  std::vector<Filter> out;
  json filters = r.optional_or<json>("filters", json::array());
  if (!filters.is_array()) r.fail("filters", "invalid type: expected an array of {name, extensions}");
  for (const auto& f : filters) {
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
        !f["extensions"].is_array())
      r.fail("filters", "invalid type: expected an array of {name, extensions}");
    Filter filter{f["name"].get<std::string>(), {}};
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
  std::vector<Filter> filters;
  static OpenArgs decode(const ArgReader& r) {
    return {r.optional<std::string>("title"), r.optional<std::string>("defaultPath"),
            r.optional_or<bool>("multiple", false), r.optional_or<bool>("directory", false), decode_filters(r)};
  }
};

struct SaveArgs {
  std::optional<std::string> title, default_path;
  std::vector<Filter> filters;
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
    // Kind is checked here because message_type would show an unknown one as plain information. An
    // absent kind passes.
    if (a.kind && *a.kind != "info" && *a.kind != "warning" && *a.kind != "error")
      r.fail("kind", "unknown variant `" + *a.kind + "`, expected one of `info`, `warning`, `error`");
    return a;
  }
};

// With the extensions "png" and "jpg", one filter accepts both kinds of file. The chooser keeps
// its own reference to each filter, so the local one is dropped after adding.
void add_filters(GtkFileChooser* chooser, const std::vector<Filter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      // A suffix matches only names ending in a dot and that text, so "*" has to be a pattern to
      // let through files without an extension.
      if (ext == "*") gtk_file_filter_add_pattern(filter, "*");
      else gtk_file_filter_add_suffix(filter, ext.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
    g_object_unref(filter);
  }
}

// A default path names a folder to start in, or a file whose folder and name are preset.
void apply_default_path(GtkFileChooser* chooser, const std::optional<std::string>& path, bool saving) {
  if (!path || path->empty()) return;
  GFile* file = g_file_new_for_path(path->c_str());
  if (g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY) {
    gtk_file_chooser_set_current_folder(chooser, file, nullptr);
  } else {
    // Anything that isn't an existing directory lands here, including a path that doesn't exist
    // yet: "/home/u/report.pdf" starts in /home/u and, when saving, presets report.pdf. An open
    // dialog uses only the folder.
    GFile* parent = g_file_get_parent(file);
    if (parent != nullptr) {
      gtk_file_chooser_set_current_folder(chooser, parent, nullptr);
      g_object_unref(parent);
    }
    char* name = g_file_get_basename(file);
    if (saving) gtk_file_chooser_set_current_name(chooser, name);
    g_free(name);
  }
  g_object_unref(file);
}

// Lives from show_picker until the response handler deletes it. It holds the dialog's creation
// reference, since a native chooser is not a widget that GTK keeps alive by itself.
struct PickerState {
  GtkFileChooserNative* dialog;
  Reply reply;
  bool multiple;
  bool directory;
  PickedPathSink picked;
};

// Takes ownership of the state, so it must run just once per dialog. Cancelling, or closing by
// other means, is a success with a null answer, not a failure.
void on_picker_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<PickerState> state(static_cast<PickerState*>(data));
  json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    json paths = json::array();
    for (guint i = 0; i < g_list_model_get_n_items(files); ++i) {
      auto* file = G_FILE(g_list_model_get_item(files, i));
      // Files without a local path, such as some remote locations, give null here and are left out
      // of the answer.
      if (char* path = g_file_get_path(file)) {
        paths.push_back(path);
        // The sink hears of each path before the reply goes out, so a front end that acts on the
        // answer at once finds the path already reported.
        state->picked(path, state->directory);
        g_free(path);
      }
      g_object_unref(file);
    }
    g_object_unref(files);
    // With multiple set, even one pick is an array: ["/a"]. Otherwise the answer is the bare
    // string "/a". If no pick had a local path, it stays null.
    if (!paths.empty()) answer = state->multiple ? paths : paths[0];
  }
  g_object_unref(state->dialog);
  state->reply(Outcome::success(answer));
}

Outcome no_window() { return Outcome::failure("dialogs need the main window"); }

void show_picker(MainWindow* window, GtkFileChooserAction action, const std::optional<std::string>& title,
                 const char* default_title, const char* accept, const std::optional<std::string>& default_path,
                 const std::vector<Filter>& filters, bool multiple, PickedPathSink picked, Reply reply) {
  if (window == nullptr) return reply(no_window());
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title ? title->c_str() : default_title, window->window(), action, accept, "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  if (multiple) gtk_file_chooser_set_select_multiple(chooser, TRUE);
  add_filters(chooser, filters);
  apply_default_path(chooser, default_path, saving);
  bool directory = action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  // From here the state owns the reply and the sink, and only the response handler frees it.
  auto* state = new PickerState{dialog, std::move(reply), multiple, directory, std::move(picked)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_picker_response), state);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// An absent kind compares unequal to both strings and so falls through to information.
GtkMessageType message_type(const std::optional<std::string>& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

// Chooses the buttons and also the form of the answer: Ok replies without a value, the other two
// with a boolean.
enum class Buttons { Ok, OkCancel, YesNo };

void show_message(MainWindow* window, const MessageArgs& a, Buttons buttons, Reply reply) {
  if (window == nullptr) return reply(no_window());
  // The title, when given, becomes the main text with the message below it; otherwise the message
  // takes its place. Passing text through "%s" keeps a percent sign in it, as in "50% done", from
  // being read as a format. No stock buttons are requested because the labels can be customised.
  GtkWidget* dialog = gtk_message_dialog_new(window->window(), GTK_DIALOG_MODAL, message_type(a.kind), GTK_BUTTONS_NONE,
                                             "%s", a.title ? a.title->c_str() : a.message.c_str());
  if (a.title) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", a.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), a.title ? a.title->c_str() : std::string(config::kProductName).c_str());
  auto add = [dialog](const std::optional<std::string>& label, const char* fallback, int response) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), label ? label->c_str() : fallback, response);
  };
  switch (buttons) {
    case Buttons::Ok: add(a.ok_label, "OK", GTK_RESPONSE_OK); break;
    case Buttons::OkCancel:
      add(a.cancel_label, "Cancel", GTK_RESPONSE_CANCEL);
      add(a.ok_label, "OK", GTK_RESPONSE_OK);
      break;
    case Buttons::YesNo:
      add(a.cancel_label, "No", GTK_RESPONSE_NO);
      add(a.ok_label, "Yes", GTK_RESPONSE_YES);
      break;
  }
  // Enter accepts, Escape declines.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons == Buttons::YesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
  struct State {
    Reply reply;
    Buttons buttons;
  };
  // The reply must outlive this function, so it moves to the heap; the handler deletes it after
  // answering.
  auto* state = new State{std::move(reply), buttons};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     std::unique_ptr<State> s(static_cast<State*>(data));
                     gtk_window_destroy(GTK_WINDOW(d));
                     // Closing the window or pressing Escape gives a response that is neither OK
                     // nor Yes, so a question answers false. A plain message succeeds however it
                     // was closed.
                     if (s->buttons == Buttons::Ok) s->reply(Outcome::success());
                     else s->reply(Outcome::success(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES));
                   }),
                   state);
  gtk_window_present(GTK_WINDOW(dialog));
}

Command dialog_command(Command c) {
  c.facility = true;
  c.needs_window = true;
  return c;
}

}  // namespace

// The window getter is called when a command runs, not at registration, so commands can be
// registered before the window exists. Each picker command keeps its own copy of the sink, which
// must be callable.
void register_dialog_facility(CommandRegistry& r, std::function<MainWindow*()> mw, PickedPathSink picked) {
  r.add(dialog_command(async_command<OpenArgs>("dialog.open", [mw, picked](const OpenArgs& a, const Caller&, Reply reply) {
    auto action = a.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    show_picker(mw(), action, a.title, a.directory ? "Choose a folder" : "Open", "_Open", a.default_path, a.filters,
                a.multiple, picked, std::move(reply));
  })));
  // Saving never allows multiple selection, so its answer is one path or null.
  r.add(dialog_command(async_command<SaveArgs>("dialog.save", [mw, picked](const SaveArgs& a, const Caller&, Reply reply) {
    show_picker(mw(), GTK_FILE_CHOOSER_ACTION_SAVE, a.title, "Save", "_Save", a.default_path, a.filters, false, picked,
                std::move(reply));
  })));
  r.add(dialog_command(async_command<MessageArgs>("dialog.message", [mw](const MessageArgs& a, const Caller&, Reply reply) {
    show_message(mw(), a, Buttons::Ok, std::move(reply));
  })));
  // Ask and confirm differ only in their buttons, Yes and No against OK and Cancel; both answer
  // true or false.
  r.add(dialog_command(async_command<MessageArgs>("dialog.ask", [mw](const MessageArgs& a, const Caller&, Reply reply) {
    show_message(mw(), a, Buttons::YesNo, std::move(reply));
  })));
  r.add(dialog_command(async_command<MessageArgs>("dialog.confirm", [mw](const MessageArgs& a, const Caller&, Reply reply) {
    show_message(mw(), a, Buttons::OkCancel, std::move(reply));
  })));
}

}  // namespace gw::platform::gtk
