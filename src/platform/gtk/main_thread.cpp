#include "platform/gtk/main_thread.h"

#include <glib.h>

namespace gw::platform::gtk {

void post_to_main(std::function<void()> job) {
  auto* heap = new std::function<void()>(std::move(job));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace gw::platform::gtk
