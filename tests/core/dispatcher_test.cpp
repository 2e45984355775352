// Routing of calls: exact names, argument decoding before the body, the
// permission list, what a page inside a browser view may call, and which
// thread runs each kind of command.
#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace gw {
namespace {

// Arguments with one required and one optional key, so a single command can show several kinds of
// decoding failure. decode throws on a bad key, so the body never sees a half-filled value.
struct EchoArgs {
  std::string label;
  std::optional<std::int64_t> count;
  static EchoArgs decode(const ArgReader& r) {
    return {r.required<std::string>("label"), r.optional<std::int64_t>("count")};
  }
};

// Fixture with one command for each way a call can end: a value, a failure, an exception, a
// permitted facility operation and a refused one. body_runs_ lets tests prove that a refused call
// never reached a body.
class DispatcherTest : public ::testing::Test {
 protected:
  // The dispatcher is built before any command or permission is added and must still see them, as
  // it must for commands that tests add later.
  DispatcherTest() : workers_(2), blocking_(2), dispatcher_(registry_, permissions_, workers_, blocking_) {
    body_runs_ = std::make_shared<std::atomic<int>>(0);
    auto runs = body_runs_;
    registry_.add(sync_command<EchoArgs>("echo", Execution::Worker, [runs](const EchoArgs& a, const Caller&) {
      ++*runs;
      return Outcome::success(json{{"label", a.label}, {"count", a.count ? json(*a.count) : json(nullptr)}});
    }));
    registry_.add(sync_command<NoArgs>("fail", Execution::Blocking, [](const NoArgs&, const Caller&) {
      return Outcome::failure("Failed on purpose");
    }));
    registry_.add(sync_command<NoArgs>("throws", Execution::Worker, [](const NoArgs&, const Caller&) -> Outcome {
      throw std::runtime_error("boom");
    }));
    Command allowed = sync_command<NoArgs>("app.name", Execution::Inline,
                                           [](const NoArgs&, const Caller&) { return Outcome::success("Grid Wren"); });
    allowed.facility = true;
    registry_.add(allowed);
    Command refused = sync_command<NoArgs>("process.exit", Execution::Inline, [runs](const NoArgs&, const Caller&) {
      ++*runs;
      return Outcome::success();
    });
    refused.facility = true;
    registry_.add(refused);
    permissions_.allow("app.name");
  }

  // Turns the callback interface into a plain call: it waits on the future until the reply sets p,
  // so p stays in scope while the command runs on another thread. A command that never replied
  // would hang the test here.
  Outcome call(std::string_view name, const json& args, Caller caller = {"main", true}) {
    std::promise<Outcome> p;
    auto f = p.get_future();
    dispatcher_.dispatch(name, args, caller, [&p](Outcome o) { p.set_value(std::move(o)); });
    return f.get();
  }

  // Members are constructed in this order: the registry, list and pools must come before the
  // dispatcher that is built from them, and it is destroyed before they are.
  CommandRegistry registry_;
  PermissionList permissions_;
  ThreadPool workers_;
  ThreadPool blocking_;
  Dispatcher dispatcher_;
  std::shared_ptr<std::atomic<int>> body_runs_;
};

TEST_F(DispatcherTest, AnswersTheBodysValueAndErrorText) {
  Outcome ok = call("echo", {{"label", "a"}, {"count", 3}});
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value(), (json{{"label", "a"}, {"count", 3}}));

  Outcome failed = call("fail", json::object());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Failed on purpose");
}

TEST_F(DispatcherTest, NamesAreMatchedExactly) {
  // Wrong case and a trailing space count as different names, so nothing is folded or trimmed.
  for (const char* name : {"nope", "Echo", "echo ", "ECHO"}) {
    Outcome o = call(name, {{"label", "a"}});
    ASSERT_FALSE(o.ok()) << name;
    EXPECT_EQ(o.error(), std::string("command ") + name + " not found");
  }
}

TEST_F(DispatcherTest, BadArgumentsAreRefusedBeforeTheBodyRuns) {
  struct Case {
    json args;
    std::string error;
  };
  // A null label gives the same error as a missing one; the last case fails as a whole, so its
  // message names no key.
  const Case cases[] = {
      {json::object(), "invalid args `label` for command `echo`: missing required key `label`"},
      {{{"label", nullptr}}, "invalid args `label` for command `echo`: missing required key `label`"},
      {{{"label", 5}}, "invalid args `label` for command `echo`: invalid type: expected a string, found number"},
      {{{"label", "a"}, {"count", "3"}},
       "invalid args `count` for command `echo`: invalid type: expected an integer, found string"},
      {{{"label", "a"}, {"count", 1.5}},
       "invalid args `count` for command `echo`: invalid type: expected an integer, found number"},
      {json::array(), "invalid args for command `echo`: expected an object, found array"},
  };
  for (const auto& c : cases) {
    Outcome o = call("echo", c.args);
    ASSERT_FALSE(o.ok()) << c.args;
    EXPECT_EQ(o.error(), c.error);
  }
  EXPECT_EQ(*body_runs_, 0);
}

TEST_F(DispatcherTest, FacilityOperationsNeedThePermissionList) {
  EXPECT_EQ(call("app.name", json::object()).value(), "Grid Wren");
  Outcome refused = call("process.exit", json::object());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "process.exit not allowed: the operation is not on the permission list");
  EXPECT_EQ(*body_runs_, 0);
}

TEST_F(DispatcherTest, APageMayCallNothing) {
  Caller page{"webview-1", false};
  // app.name is on the permission list and nope is not registered, yet both get the same answer:
  // the caller check takes precedence over lookup and permissions, and the reply does not tell a
  // page which names exist.
  for (const char* name : {"echo", "app.name", "nope", "store_eval_result"}) {
    Outcome o = call(name, {{"label", "x"}}, page);
    ASSERT_FALSE(o.ok()) << name;
    EXPECT_EQ(o.error(), std::string("command ") + name + " is not available to web pages");
  }
  EXPECT_EQ(*body_runs_, 0);
}

// The exception is raised on a worker thread, away from the caller; it has to come back as an
// outcome, or call would keep waiting for its reply.
TEST_F(DispatcherTest, AThrowingBodyStillAnswers) {
  Outcome o = call("throws", json::object());
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.error(), "command throws failed unexpectedly: boom");
}

TEST_F(DispatcherTest, InlineRunsOnTheCallingThreadOthersOnPools) {
  auto caller_thread = std::this_thread::get_id();
  // Two of the bodies write these from pool threads; call returns only after the reply, so each is
  // set before it is read below.
  std::thread::id seen_inline, seen_worker, seen_blocking;
  registry_.add(sync_command<NoArgs>("where.inline", Execution::Inline, [&](const NoArgs&, const Caller&) {
    seen_inline = std::this_thread::get_id();
    return Outcome::success();
  }));
  registry_.add(sync_command<NoArgs>("where.worker", Execution::Worker, [&](const NoArgs&, const Caller&) {
    seen_worker = std::this_thread::get_id();
    return Outcome::success();
  }));
  registry_.add(sync_command<NoArgs>("where.blocking", Execution::Blocking, [&](const NoArgs&, const Caller&) {
    seen_blocking = std::this_thread::get_id();
    return Outcome::success();
  }));
  call("where.inline", json::object());
  call("where.worker", json::object());
  call("where.blocking", json::object());
  EXPECT_EQ(seen_inline, caller_thread);
  EXPECT_NE(seen_worker, caller_thread);
  EXPECT_NE(seen_blocking, caller_thread);
  // Both pools are alive, so differing ids mean differing threads: the two kinds do not share a
  // worker.
  EXPECT_NE(seen_worker, seen_blocking);
}

TEST_F(DispatcherTest, AsyncCommandsAnswerLaterWithoutHoldingAPoolThread) {
  // Holds every worker; an async command must still be able to start and answer.
  std::promise<void> release;
  auto released = release.get_future().share();
  // The fixture gives this pool two threads, so two waiting jobs fill it.
  for (int i = 0; i < 2; ++i) workers_.submit([released] { released.wait(); });
  std::promise<Reply> parked;
  registry_.add(async_command<EchoArgs>(
      "wait", [&parked](const EchoArgs&, const Caller&, Reply reply) { parked.set_value(std::move(reply)); }));
  std::promise<Outcome> answer;
  dispatcher_.dispatch("wait", {{"label", "x"}}, Caller{"main", true}, [&answer](Outcome o) { answer.set_value(o); });
  // If starting the command needed a worker, this would block, since both are held until release
  // is set below.
  Reply reply = parked.get_future().get();
  // Reply can be moved out of the body, copied, and called from a thread that belongs to neither
  // pool.
  std::thread([reply] { reply(Outcome::success(42)); }).detach();
  EXPECT_EQ(answer.get_future().get().value(), 42);
  release.set_value();
}

TEST(CommandRegistryTest, RefusesADuplicateName) {
  CommandRegistry r;
  r.add(sync_command<NoArgs>("a", Execution::Inline, [](const NoArgs&, const Caller&) { return Outcome::success(); }));
  EXPECT_THROW(r.add(sync_command<NoArgs>("a", Execution::Inline,
                                          [](const NoArgs&, const Caller&) { return Outcome::success(); })),
               std::logic_error);
}

TEST(PermissionListTest, AppListAllowsReadsAndRefusesWhatTheFrontEndMustNotDo) {
  PermissionList list = PermissionList::app_default();
  // window.inner_size is allowed here while window.close is refused below, so permission is given
  // to single operations, not to a whole prefix.
  for (const char* op : {"app.name", "window.inner_size", "os.locale", "sql.select", "http.fetch", "webview.hide"})
    EXPECT_TRUE(list.allows(op)) << op;
  for (const char* op : {"window.close", "window.set_title", "process.exit", "shell.execute", "fs.read_file_anywhere"})
    EXPECT_FALSE(list.allows(op)) << op;
}

}  // namespace
}  // namespace gw
