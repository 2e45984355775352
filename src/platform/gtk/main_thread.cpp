#include "platform/gtk/main_thread.h"

#include "core/logger.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace gw::platform::gtk {

namespace {

const log::Logger kLog("gridwren::platform::main_thread");

using Job = std::function<void()>;

gboolean run_once(gpointer job) {
  (*static_cast<Job*>(job))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer job) { delete static_cast<Job*>(job); }

void attach(GSource* source, Job job) {
  g_source_set_callback(source, run_once, new Job(std::move(job)), destroy);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace

bool on_main_thread() {
  // GTK is started on the process's first thread, whose thread id is the process id.
  thread_local const bool is_main = gettid() == getpid();
  return is_main;
}

void require_main_thread(const char* what) {
  if (on_main_thread()) return;
  const std::string text =
      std::string("off the main thread: ") + what + "; GTK and WebKit objects are used on the main thread only";
  kLog.error(text);
  std::fprintf(stderr, "%s\n", text.c_str());  // also when no log is installed (tests, early start)
  std::abort();
}

void post_to_main(std::function<void()> job) {
  if (on_main_thread()) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once, new Job(std::move(job)), destroy);
    return;
  }
  // Not g_main_context_invoke: from another thread it runs the job right there
  // whenever it can acquire the main context, which it can between two turns of
  // the main loop, and the job would then use WebKit off the main thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  attach(source, std::move(job));
}

void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> job) {
  attach(g_timeout_source_new(static_cast<guint>(delay.count())), std::move(job));
}

}  // namespace gw::platform::gtk
