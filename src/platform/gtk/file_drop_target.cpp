/*
 * Reports desktop files dragged over the window as FileDrop values: Over while they move, Leave
 * when they go, Drop with their paths. One DropSite, shared by the signal handlers, turns window
 * positions into view positions. It belongs to the drop target, which belongs to the window, so
 * nothing here needs freeing by the caller.
 */
#include "platform/gtk/file_drop_target.h"

#include "platform/gtk/owned.h"

namespace gw::platform::gtk {

namespace {

struct DropSite {
  GtkWidget* window;
  WebKitWebView* view;  // owned by the main window, which outlives its drop target
  std::function<void(const FileDrop&)> report;

  FileDrop at(DropPhase phase, double x, double y) const {
    graphene_point_t in = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
    graphene_point_t out = in;
    // The conversion fails while the view shares no ancestor with the window, as before it is put
    // into the overlay; the window's own position is reported then.
    if (!gtk_widget_compute_point(window, GTK_WIDGET(view), &in, &out)) out = in;
    return FileDrop{phase, out.x, out.y, webkit_web_view_get_zoom_level(view), {}};
  }
};

GdkDragAction on_enter_or_motion(GtkDropTarget*, double x, double y, gpointer data) {
  auto* site = static_cast<DropSite*>(data);
  site->report(site->at(DropPhase::Over, x, y));
  // Returning an action tells GTK that the drop would be accepted here.
  return GDK_ACTION_COPY;
}

void on_leave(GtkDropTarget*, gpointer data) {
  auto* site = static_cast<DropSite*>(data);
  // A leave has no position, so the zeros and the zoom of 1 are just fillers.
  site->report(FileDrop{DropPhase::Leave, 0, 0, 1, {}});
}

gboolean on_drop(GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
  auto* site = static_cast<DropSite*>(data);
  if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return FALSE;
  FileDrop drop = site->at(DropPhase::Drop, x, y);
  auto* files = static_cast<GdkFileList*>(g_value_get_boxed(value));
  // Only the list's cells are ours; the files in it still belong to the dropped value and must not
  // be released.
  Owned<GSList> list = adopt(gdk_file_list_get_files(files));
  for (GSList* item = list.get(); item != nullptr; item = item->next) {
    // Items with no local path (remote locations) stay empty and are left out above us.
    Owned<char> path = adopt(g_file_get_path(G_FILE(item->data)));
    drop.paths.emplace_back(path ? path.get() : "");
  }
  site->report(drop);
  return TRUE;
}

}  // namespace

void attach_file_drop_target(GtkWindow* window, WebKitWebView* view, std::function<void(const FileDrop&)> report) {
  GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  auto* site = new DropSite{GTK_WIDGET(window), view, std::move(report)};
  // Ties the site's life to the target, so the raw pointer given to the handlers below stays valid
  // as long as they can be called.
  g_object_set_data_full(G_OBJECT(target), "gw-drop-site", site,
                         [](gpointer data) { delete static_cast<DropSite*>(data); });
  g_signal_connect(target, "enter", G_CALLBACK(on_enter_or_motion), site);
  g_signal_connect(target, "motion", G_CALLBACK(on_enter_or_motion), site);
  g_signal_connect(target, "leave", G_CALLBACK(on_leave), site);
  g_signal_connect(target, "drop", G_CALLBACK(on_drop), site);
  // The window takes over the target's only reference here, so the target must not be released
  // afterwards.
  gtk_widget_add_controller(GTK_WIDGET(window), GTK_EVENT_CONTROLLER(target));
}

}  // namespace gw::platform::gtk
