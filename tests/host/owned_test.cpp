// Owned<T>: each GLib type released exactly once by its own function, borrowed
// objects kept alive by a reference of the owner's, floating ones sunk; and the
// main-loop hand-off running jobs in order.
#include "platform/gtk/owned.h"
#include "platform/gtk/main_thread.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace gw::platform::gtk {
namespace {

// Counts finalizations through a weak reference.
struct Finalized {
  int count = 0;
  void watch(gpointer object) {
    g_object_weak_ref(
        G_OBJECT(object), [](gpointer self, GObject*) { ++static_cast<Finalized*>(self)->count; }, this);
  }
};

TEST(Owned, AdoptReleasesTheReferenceItWasGivenAndRetainTakesItsOwn) {
  Finalized finalized;
  GFile* borrowed = g_file_new_for_path("/tmp/x");
  finalized.watch(borrowed);
  {
    Owned<GFile> adopted = adopt(G_FILE(g_object_ref(borrowed)));
    Owned<GFile> retained = retain(borrowed);
    EXPECT_EQ(G_OBJECT(borrowed)->ref_count, 3u);
  }
  EXPECT_EQ(finalized.count, 0) << "the borrowed reference is still ours";
  EXPECT_EQ(G_OBJECT(borrowed)->ref_count, 1u);
  { Owned<GFile> last = adopt(borrowed); }
  EXPECT_EQ(finalized.count, 1);
}

TEST(Owned, RetainSinksAFloatingReference) {
  Finalized finalized;
  GVariant* floating = g_variant_new_string("x");  // not a GObject: checked with its own releaser below
  Owned<GVariant> variant = adopt(g_variant_ref_sink(floating));
  EXPECT_FALSE(g_variant_is_floating(variant.get()));

  GObject* object = G_OBJECT(g_object_new(G_TYPE_INITIALLY_UNOWNED, nullptr));
  finalized.watch(object);
  ASSERT_TRUE(g_object_is_floating(object));
  {
    Owned<GObject> owner = retain(object);
    EXPECT_FALSE(g_object_is_floating(object));
  }
  EXPECT_EQ(finalized.count, 1) << "sunk and then released: no reference leaks";
}

TEST(Owned, OutFillsTheOwnerFromAGErrorOutParameter) {
  Owned<GError> error;
  Owned<char> contents;
  EXPECT_FALSE(g_file_get_contents("/nonexistent/gridwren/owned-test", out(contents), nullptr, out(error)));
  ASSERT_TRUE(error);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
  EXPECT_FALSE(contents);
}

TEST(MainThreadHandOff, JobsRunOnTheMainContextInTimeOrder) {
  std::vector<std::string> ran;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  post_to_main_after(std::chrono::milliseconds(30), [&] {
    ran.push_back("later");
    g_main_loop_quit(loop);
  });
  post_to_main([&] { ran.push_back("now"); });
  const auto started = std::chrono::steady_clock::now();
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "later"}));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace gw::platform::gtk
