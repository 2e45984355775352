#include "platform/gtk/main_thread.h"

#include <glib.h>

namespace gw::platform::gtk {

namespace {

using Job = std::function<void()>;

gboolean run_once(gpointer job) {
  (*static_cast<Job*>(job))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer job) { delete static_cast<Job*>(job); }

}  // namespace

void post_to_main(std::function<void()> job) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once, new Job(std::move(job)), destroy);
}

void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) {
  auto* source = g_timeout_source_new(static_cast<guint>(delay.count()));
  g_source_set_callback(source, run_once, new Job(std::move(job)), destroy);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace gw::platform::gtk
