// The main view's command bridge under load: a page fires hundreds of calls
// whose answers are finished on pool threads, as table pages and catalogue
// reads are, and every answer must arrive whole and in its own promise; so
// must one that comes after a quiet spell in which WebKit renews the script
// context answers are made in.
#include "platform/gtk/bridge.h"
#include "core/command.h"
#include "core/dispatcher.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <optional>
#include <thread>

namespace gw::platform::gtk {
namespace {

using Clock = std::chrono::steady_clock;

struct Count {
  std::int64_t n = 0;
  static Count decode(const ArgReader& r) { return {r.required<std::int64_t>("n")}; }
};

struct Report {
  json value;
  static Report decode(const ArgReader& r) { return {r.required<json>("value")}; }
};

// Eleven columns, as the table catalogue's rows have: more than fit in an
// object's inline slots, with nulls, numbers past 2^31 and JSON text in a column.
// A page's worth of rows per answer: enough objects for WebKit's garbage
// collector to run while answers are in flight.
constexpr int kRowsPerAnswer = 60;
constexpr int kRounds = 20;
constexpr int kCallsPerRound = 60;
constexpr int kCalls = kRounds * kCallsPerRound;

json catalogue_rows(std::int64_t n) {
  json rows = json::array();
  for (int r = 0; r < kRowsPerAnswer; ++r) {
    const std::string id = "table-" + std::to_string(n) + "-" + std::to_string(r);
    rows.push_back({{"id", id},
                    {"name", "file " + std::to_string(n) + "." + std::to_string(r) + ".csv"},
                    {"table_type", "local_csv"},
                    {"database_id", nullptr},
                    {"column_names", R"(["id","name","price","code"])"},
                    {"num_rows", n * 1000 + r},
                    {"created_at", 1765000000000LL + n},
                    {"updated_at", 1765000000000LL + n + r},
                    {"filepath", "/data/" + id + ".csv"},
                    {"filesize", 4096LL * n + r},
                    {"modified_at", r == 1 ? json(nullptr) : json(1765000000123LL + n)}});
  }
  return rows;
}

// The digest the page reports for each answer: FNV-1a over its JSON text with
// the keys sorted (WebKit does not keep the order of an object's keys on the
// way to the page; nlohmann's dump sorts them too).
std::uint32_t digest(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// The page's side: 1,200 calls, 60 at a time, half answered from the worker pool
// and half from the blocking pool; it reports a digest of every answer.
constexpr const char* kPage = R"(<!doctype html><html><body><script>
const bridge = window.webkit.messageHandlers.gridwren;
const sorted = (v) => Array.isArray(v) ? v.map(sorted)
  : v && typeof v === "object" ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, sorted(v[k])])) : v;
function digest(value) {
  const text = JSON.stringify(sorted(value));
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
  return h;
}
(async () => {
  const answers = [];
  const failures = [];
  const [rounds, perRound] = [ROUNDS, PER_ROUND];
  for (let round = 0; round < rounds; round++) {
    await Promise.all(Array.from({ length: perRound }, async (_, k) => {
      const n = round * perRound + k;
      try {
        answers[n] = digest(await bridge.postMessage({ cmd: n % 2 ? "rows_on_worker" : "rows_on_blocking", args: { n } }));
      } catch (e) {
        failures.push(`${n}: ${e && e.message}`);
      }
    }));
  }
  // After a quiet spell longer than WebKit keeps its script context for.
  let late = null;
  try {
    late = await bridge.postMessage({ cmd: "rows_after_quiet", args: { n: 7 } });
  } catch (e) {
    failures.push(`late: ${e && e.message}`);
  }
  let refusal = null;
  try {
    await bridge.postMessage({ cmd: "fails_on_worker", args: {} });
  } catch (e) {
    refusal = e.message;
  }
  await bridge.postMessage({ cmd: "report", args: { value: { answers, failures, late, refusal } } });
})();
</script></body></html>)";

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool have_display = gtk_init_check();
    if (!have_display) GTEST_SKIP() << "no display: run under xvfb-run";
    // WebKit reads the XDG folders once per process; keep its files out of the user's.
    static const test::TempDir home("bridge-test");
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
      ::setenv(var, home.path().c_str(), 1);

    registry.add(sync_command<Count>("rows_on_worker", Execution::Worker, [](const Count& a, const Caller&) {
      return Outcome::success(catalogue_rows(a.n));
    }));
    registry.add(sync_command<Count>("rows_on_blocking", Execution::Blocking, [](const Count& a, const Caller&) {
      return Outcome::success(catalogue_rows(a.n));
    }));
    registry.add(sync_command<Count>("rows_after_quiet", Execution::Worker, [](const Count& a, const Caller&) {
      std::this_thread::sleep_for(std::chrono::seconds(11));
      return Outcome::success(catalogue_rows(a.n));
    }));
    registry.add(sync_command<NoArgs>("fails_on_worker", Execution::Worker, [](const NoArgs&, const Caller&) {
      return Outcome::failure("the table's file is gone");
    }));
    registry.add(sync_command<Report>("report", Execution::Inline, [this](const Report& a, const Caller&) {
      report = a.value;
      return Outcome::success(nullptr);
    }));

    window = GTK_WINDOW(gtk_window_new());
    view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_window_set_child(window, GTK_WIDGET(view));
    attach_bridge(view, dispatcher, "main", [](const std::string&) { return true; });
    gtk_window_present(window);
  }

  void TearDown() override {
    if (window != nullptr) gtk_window_destroy(window);
    // Leave nothing of this test's view for the next one's loop turns.
    turn_loop_until([] { return false; }, std::chrono::milliseconds(100));
  }

  // Turns the main loop the way the app's is turned between events: with pauses
  // in which the main context is free, which is when a wrongly posted answer
  // would be run on the pool thread that posted it.
  static bool turn_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) {
      if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  CommandRegistry registry;
  PermissionList permissions;
  ThreadPool workers{2};
  ThreadPool blocking{2};
  Dispatcher dispatcher{registry, permissions, workers, blocking};
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::optional<json> report;
};

TEST_F(BridgeTest, HundredsOfAnswersFinishedOnPoolThreadsArriveWholeAndInTheirOwnPromises) {
  std::string page = kPage;
  for (const auto& [name, value] : {std::pair{std::string("ROUNDS"), kRounds}, {"PER_ROUND", kCallsPerRound}})
    page.replace(page.find(name), name.size(), std::to_string(value));
  webkit_web_view_load_html(view, page.c_str(), "http://127.0.0.1/");
  ASSERT_TRUE(turn_loop_until([&] { return report.has_value(); }, std::chrono::seconds(180)))
      << "the page never reported: an answer was lost or the host stopped";
  EXPECT_EQ((*report)["failures"], json::array());
  const json& answers = (*report)["answers"];
  ASSERT_EQ(answers.size(), static_cast<std::size_t>(kCalls));
  int wrong = 0;
  for (std::int64_t n = 0; n < kCalls; ++n) {
    if (answers[n] != digest(catalogue_rows(n).dump()) && ++wrong <= 3)
      ADD_FAILURE() << "call " << n << " answered wrong";
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ((*report)["late"], catalogue_rows(7)) << "an answer given after WebKit renewed its script context";
  EXPECT_EQ((*report)["refusal"], "the table's file is gone");
}

}  // namespace
}  // namespace gw::platform::gtk
