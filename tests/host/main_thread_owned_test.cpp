// Objects of the toolkit stay on the main thread: work handed over from another
// thread runs on the main loop (even when the main context is free to take),
// an owner released elsewhere hands the release to the main thread, and using
// an owned object off the main thread stops the process with a clear message.
#include "platform/gtk/main_thread_owned.h"
#include "platform/gtk/main_thread.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace gw::platform::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// Turns the main context until `done` or a few seconds have passed.
bool turn_main_loop_until(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!done() && Clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

// Where and whether a GObject was finalized.
struct FinalizeWatch {
  std::atomic<bool> finalized{false};
  std::atomic<bool> on_main{false};
  explicit FinalizeWatch(gpointer object) {
    g_object_weak_ref(
        G_OBJECT(object),
        [](gpointer self, GObject*) {
          auto* watch = static_cast<FinalizeWatch*>(self);
          watch->on_main = on_main_thread();
          watch->finalized = true;
        },
        this);
  }
};

TEST(MainThread, TellsTheMainThreadFromOthers) {
  EXPECT_TRUE(on_main_thread());
  bool elsewhere = true;
  std::thread([&] { elsewhere = on_main_thread(); }).join();
  EXPECT_FALSE(elsewhere);
}

// The main loop is between two turns, so the main context is free; the job
// must still wait for the main thread instead of running on the poster's.
TEST(MainThread, AJobPostedFromAnotherThreadRunsOnTheMainThreadEvenWhileTheMainContextIsFree) {
  // Only the main thread's loop has work pending once the poster is done.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  std::atomic<bool> ran{false};
  std::atomic<bool> ran_on_main{false};
  std::atomic<bool> ran_before_poster_returned{false};
  std::thread poster([&] {
    post_to_main([&] {
      ran_on_main = on_main_thread();
      ran = true;
    });
    ran_before_poster_returned = ran.load();
  });
  poster.join();
  EXPECT_FALSE(ran_before_poster_returned) << "the job ran on the posting thread";
  ASSERT_TRUE(turn_main_loop_until([&] { return ran.load(); }));
  EXPECT_TRUE(ran_on_main);
}

TEST(MainThreadOwned, TheLastReleaseOnAnotherThreadIsHandedToTheMainThread) {
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  FinalizeWatch watch(object);
  auto shared = share_on_main(adopt(object));
  std::thread worker([owner = std::move(shared)]() mutable { owner.reset(); });
  worker.join();
  EXPECT_FALSE(watch.finalized) << "released on the worker";
  ASSERT_TRUE(turn_main_loop_until([&] { return watch.finalized.load(); }));
  EXPECT_TRUE(watch.on_main);
}

TEST(MainThreadOwned, ReleasesAtOnceOnTheMainThreadAndOnlyOnce) {
  GObject* first = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  GObject* second = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  FinalizeWatch first_watch(first);
  FinalizeWatch second_watch(second);
  {
    MainThreadOwned<GObject> owner(adopt(first));
    MainThreadOwned<GObject> moved(std::move(owner));
    EXPECT_FALSE(owner);  // NOLINT(bugprone-use-after-move): a moved-from owner holds nothing
    EXPECT_EQ(moved.get(), first);
    moved = MainThreadOwned<GObject>(adopt(second));
    EXPECT_TRUE(first_watch.finalized) << "replacing the object releases the old one";
    EXPECT_FALSE(second_watch.finalized);
    moved.reset();
    EXPECT_TRUE(second_watch.finalized);
    EXPECT_FALSE(moved);
  }
  EXPECT_TRUE(first_watch.on_main);
  EXPECT_TRUE(second_watch.on_main);
}

class MainThreadOwnedDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MainThreadOwnedDeathTest, UsingTheObjectOffTheMainThreadStopsTheProcess) {
  struct Case {
    const char* name;
    std::function<void(MainThreadOwned<GObject>&)> use;
    const char* message;
  };
  const Case cases[] = {
      {"get", [](MainThreadOwned<GObject>& o) { (void)o.get(); }, "off the main thread: using a main-thread object"},
      {"reset", [](MainThreadOwned<GObject>& o) { o.reset(); }, "off the main thread: releasing a main-thread object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainThreadOwned<GObject> owner(adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr))));
    EXPECT_DEATH(std::thread([&] { c.use(owner); }).join(), c.message);
    // On the main thread the same uses are fine.
    c.use(owner);
  }
}

TEST_F(MainThreadOwnedDeathTest, TakingOwnershipOffTheMainThreadStopsTheProcess) {
  EXPECT_DEATH(
      std::thread([] { MainThreadOwned<GObject> owner(adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)))); }).join(),
      "off the main thread: taking ownership of a main-thread object");
}

}  // namespace
}  // namespace gw::platform::gtk
