/*
 * Shows file pickers and message boxes over the main window and hands the answer to a callback.
 * Both methods of DialogsGtk return once the dialog is up, and the answer comes later from the
 * main loop as a "response" signal. What has to last until then is put on the heap and passed as
 * the signal's data, and the handler takes it back and frees it. Both calls build on the main
 * window, so available() must be true first.
 */
#include "platform/gtk/dialogs_gtk.h"

#include "platform/gtk/main_window.h"
#include "platform/gtk/owned.h"

#include <gtk/gtk.h>

#include <memory>

namespace gw::platform::gtk {

namespace {

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    Owned<GtkFileFilter> filter = adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(filter.get(), f.name.c_str());
    for (const auto& ext : f.extensions) {
      // "*" has to go in as a pattern, because a suffix filter would look for names ending in a
      // dot and a literal star.
      if (ext == "*")
        gtk_file_filter_add_pattern(filter.get(), "*");
      else
        gtk_file_filter_add_suffix(filter.get(), ext.c_str());
    }
    // The chooser keeps its own reference, so ours may end with this turn of the loop.
    gtk_file_chooser_add_filter(chooser, filter.get());
  }
}

// A default path names a folder to start in, or a file whose folder and name are preset.
void apply_default_path(GtkFileChooser* chooser, const std::optional<std::string>& path, bool saving) {
  if (!path || path->empty()) return;
  Owned<GFile> file = adopt(g_file_new_for_path(path->c_str()));
  // A path that does not exist has an unknown type and so counts as a file: a new "/home/a/x.txt"
  // starts in "/home/a" and, when saving, presets "x.txt".
  if (g_file_query_file_type(file.get(), G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY) {
    gtk_file_chooser_set_current_folder(chooser, file.get(), nullptr);
  } else {
    if (Owned<GFile> parent = adopt(g_file_get_parent(file.get())))
      gtk_file_chooser_set_current_folder(chooser, parent.get(), nullptr);
    Owned<char> name = adopt(g_file_get_basename(file.get()));
    // GTK accepts a preset name only in save mode; when opening, just the folder is used.
    if (saving) gtk_file_chooser_set_current_name(chooser, name.get());
  }
}

// Made by pick() and freed by on_picker_response(). GTK does not keep a native dialog alive by
// itself, so this holds the reference.
struct PickerState {
  Owned<GtkFileChooserNative> dialog;  // kept alive until it answers
  std::function<void(std::vector<std::string>)> done;
};

// Takes the state back from the signal, so it must run once per dialog. Any response but accept
// reports an empty list.
void on_picker_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<PickerState> state(static_cast<PickerState*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    Owned<GListModel> files = adopt(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog)));
    for (guint i = 0; i < g_list_model_get_n_items(files.get()); ++i) {
      Owned<GFile> file = adopt(G_FILE(g_list_model_get_item(files.get(), i)));
      // A file with no local path, such as one on a remote location, gives null and is skipped, so
      // an accepted pick can also report an empty list.
      if (Owned<char> path = adopt(g_file_get_path(file.get()))) paths.emplace_back(path.get());
    }
  }
  // The callback is moved out first because the reset deletes the state that holds it. The dialog
  // is then already let go when the callback runs, which may open another one.
  auto done = std::move(state->done);
  state.reset();  // releases the dialog
  done(std::move(paths));
}

GtkFileChooserAction action_for(PickKind kind) {
  switch (kind) {
    case PickKind::OpenFolder:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case PickKind::SaveFile:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case PickKind::OpenFile:
      break;
  }
  // Outside the switch, so that the function returns a value for a kind that matches no case too.
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::Error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

}  // namespace

void DialogsGtk::pick(const PickRequest& request, std::function<void(std::vector<std::string>)> done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title.c_str(), main_window_()->window(), action_for(request.kind),
                                  request.accept_label.c_str(), "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (request.multiple) gtk_file_chooser_set_select_multiple(chooser, TRUE);
  add_filters(chooser, request.filters);
  apply_default_path(chooser, request.default_path, request.kind == PickKind::SaveFile);
  // adopt() takes over the reference that the constructor call returned, so `dialog` stays valid
  // below only through the state, until the response frees it.
  auto* state = new PickerState{adopt(dialog), std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_picker_response), state);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void DialogsGtk::show_message(const MessageRequest& request, std::function<void(bool accepted)> done) {
  // GTK itself holds a toplevel window until it is destroyed, so no owner is kept here. The
  // heading goes through "%s" because the parameter is a printf format, and a heading with a
  // percent sign would otherwise be read as one.
  GtkWidget* dialog = gtk_message_dialog_new(main_window_()->window(), GTK_DIALOG_MODAL, message_type(request.kind),
                                             GTK_BUTTONS_NONE, "%s", request.heading.c_str());
  if (request.details)
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", request.details->c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.window_title.c_str());
  // Without a decline label there is one button, yet the user can still close the dialog; that
  // response is not OK and reports false.
  if (request.decline_label)
    gtk_dialog_add_button(GTK_DIALOG(dialog), request.decline_label->c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), request.accept_label.c_str(), GTK_RESPONSE_OK);
  // Enter accepts, Escape declines.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  auto* state = new std::function<void(bool)>(std::move(done));
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs; hence it
  // captures nothing and gets the callback through `data`.
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     std::unique_ptr<std::function<void(bool)>> finish(static_cast<std::function<void(bool)>*>(data));
                     // The window goes before the callback runs, so a callback that opens another
                     // dialog does not stack it on this one.
                     gtk_window_destroy(GTK_WINDOW(d));
                     (*finish)(response == GTK_RESPONSE_OK);
                   }),
                   state);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace gw::platform::gtk
