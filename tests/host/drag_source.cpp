// A window that offers the files named on its command line as a drag source,
// so the end-to-end drop test can drag real files onto the app under Xvfb
// (xdotool moves the pointer). Quits after one drag.
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> paths;

GdkContentProvider* on_prepare(GtkDragSource*, double, double, gpointer) {
  GSList* files = nullptr;
  for (auto it = paths.rbegin(); it != paths.rend(); ++it)
    files = g_slist_prepend(files, g_file_new_for_path(it->c_str()));
  GdkFileList* list = gdk_file_list_new_from_list(files);
  g_slist_free_full(files, g_object_unref);
  GdkContentProvider* provider = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
  g_boxed_free(GDK_TYPE_FILE_LIST, list);
  return provider;
}

void on_drag_end(GtkDragSource*, GdkDrag*, gboolean, gpointer app) { g_application_quit(G_APPLICATION(app)); }

void on_activate(GtkApplication* app, gpointer) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "gw-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* label = gtk_label_new("drag me");
  GtkDragSource* source = gtk_drag_source_new();
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_signal_connect(source, "prepare", G_CALLBACK(on_prepare), nullptr);
  g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), app);
  gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
  gtk_window_set_child(GTK_WINDOW(window), label);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);
  GtkApplication* app = gtk_application_new("app.gridwren.test.dragsource", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), nullptr);
  char* no_args[] = {argv[0], nullptr};
  int status = g_application_run(G_APPLICATION(app), 1, no_args);
  g_object_unref(app);
  return status;
}
