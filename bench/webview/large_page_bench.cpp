// Where the time goes when a browser view reads or extracts a large page:
// the page script in the page, the bridge transfer with the host's parsing,
// and the compaction. Pages: a generated 60,000-row catalogue and the large
// HTML manuals Debian installs (nodejs, python3-doc) when they are there.
// Run by bench/webview/run.sh under Xvfb; prints a markdown table.
#include "commands/webview/content/compaction.h"
#include "gtk_fixture.h"
#include "large_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace gw::test {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the content script does, timed step by step inside the page.
constexpr const char* kTimedContentRead = R"((() => {
  const t0 = performance.now();
  const html = document.documentElement.outerHTML;
  const t1 = performance.now();
  const text = document.body ? document.body.innerText : '';
  const t2 = performance.now();
  const json = JSON.stringify({ success: true, value: { html, text, title: document.title, url: location.href } });
  const t3 = performance.now();
  return { outerHTML: t1 - t0, innerText: t2 - t1, stringify: t3 - t2, html: html.length, text: text.length,
           envelope: json.length };
})())";

// document.links holds only the elements that carry an href, and a.href gives the resolved
// absolute address. Each link becomes one pair, so the length of the array is the row count in the
// table.
constexpr const char* kExtractLinks = "Array.from(document.links, (a) => [a.textContent, a.href])";

// One page to measure: path is where the test server offers it, not a file on disk, and extract
// points to a script constant that must outlive the case.
struct PageCase {
  std::string name;
  std::string path;
  std::string body;
  const char* extract;
};

// A file that can't be opened gives an empty string, which pages() takes as a manual that isn't
// installed.
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The generated catalogue always comes first, so there is a page to measure even on a machine
// without the manuals.
std::vector<PageCase> pages() {
  std::vector<PageCase> out{{"generated catalogue, 60,000 rows", "/catalogue", catalogue_page(60000), kExtractRows}};
  struct Manual {
    const char* name;
    const char* file;
  };
  for (const Manual& m : {Manual{"Node.js API, all in one page", "/usr/share/doc/nodejs/api/all.html"},
                          Manual{"Python general index", "/usr/share/doc/python3/html/genindex-all.html"}}) {
    std::string body = read_file(m.file);
    // The number in the path is the count of pages so far: the first manual found becomes
    // /manual-1, whichever of the two it is.
    if (!body.empty())
      out.push_back({m.name, std::string("/manual-") + std::to_string(out.size()), body, kExtractLinks});
  }
  return out;
}

class LargePageBench : public BrowserViewsTest {
 protected:
  webview::WaitLimits limits() const override {
    webview::WaitLimits limits;
    limits.page_script = std::chrono::minutes(5);  // measure, never cut short
    limits.navigation = std::chrono::minutes(2);
    return limits;
  }
  void SetUp() override {
    // Longer than the five minutes (300 s) a page script may take, so the script's own limit runs
    // out first.
    answer_limit = std::chrono::seconds(400);
    BrowserViewsTest::SetUp();
  }
  void add_pages() override {
    BrowserViewsTest::add_pages();
    cases = pages();
    for (const auto& c : cases) server.page(c.path, c.body);
  }
  std::vector<PageCase> cases;
};

// Rounds to whole milliseconds, so 12.6 becomes "13".
std::string fixed(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", value);
  return buf;
}

// Adds only the three timings; html, text and envelope in the same object are lengths.
double total(const json& steps) {
  return steps["outerHTML"].get<double>() + steps["innerText"].get<double>() + steps["stringify"].get<double>();
}

std::string steps_text(const json& steps) {
  return fixed(steps["outerHTML"].get<double>()) + " / " + fixed(steps["innerText"].get<double>()) + " / " +
         fixed(steps["stringify"].get<double>());
}

// Each page gets a view of its own, and the steps share it in order, since the first script warms
// up the layout for the later ones. A failed assertion ends the test, so the pages after it get no
// row.
TEST_F(LargePageBench, ReadAndExtract) {
  std::cout
      << "\n| page | bytes | first script after load: answered in (outerHTML / innerText / stringify) | get_content | "
         "in page, again | compaction | bridge and host parsing | extracting evaluate | rows |\n"
         "|---|---|---|---|---|---|---|---|---|\n";
  int n = 0;
  for (const auto& c : cases) {
    const std::string label = "bench-" + std::to_string(n++);
    create(label, c.path);
    if (std::getenv("BENCH_PLACE_VIEW") != nullptr) {
      auto [x, y] = platform::gtk::BrowserViewsGtk::overlay_screen_origin(overlay);
      ASSERT_TRUE(
          call("show_webview", {{"label", label}, {"x", x}, {"y", y}, {"width", 780.0}, {"height", 580.0}}).ok());
    }

    // The first script after the load pays for laying the page out (innerText needs it).
    auto start = Clock::now();
    json first = eval(label, kTimedContentRead)["value"];
    const double first_ms = ms_since(start);
    start = Clock::now();
    Outcome content = call("get_content", {{"label", label}});
    const double content_ms = ms_since(start);
    ASSERT_TRUE(content.ok()) << c.name << ": " << content.error();
    // Timed again now that the layout is done, to match the conditions get_content ran under; this
    // is the in-page share taken off its time below.
    json again = eval(label, kTimedContentRead)["value"];

    // Fetched outside the timers, so the next figure covers the compaction alone.
    json raw = eval(label, "document.documentElement.outerHTML");
    const std::string html = raw["value"].get<std::string>();
    start = Clock::now();
    auto compacted = webview::compact_html(html);
    const double compaction_ms = ms_since(start);
    ASSERT_TRUE(compacted.ok());

    start = Clock::now();
    json extracted = eval(label, c.extract);
    const double extract_ms = ms_since(start);
    ASSERT_TRUE(extracted.value("success", false)) << c.name;

    // Bridge and host parsing is not measured but left over: with get_content at 900 ms, 300 ms in
    // the page and 250 ms of compaction, it is 350 ms. The parts come from separate runs and can
    // add up to more than the whole, hence the floor at zero.
    std::cout << "| " << c.name << " | " << c.body.size() << " | " << fixed(first_ms) << " ms (" << steps_text(first)
              << " ms) | " << fixed(content_ms) << " ms | " << fixed(total(again)) << " ms | " << fixed(compaction_ms)
              << " ms | " << fixed(std::max(0.0, content_ms - total(again) - compaction_ms)) << " ms | "
              << fixed(extract_ms) << " ms | " << extracted["value"].size() << " |" << std::endl;
    ASSERT_TRUE(call("close_webview", {{"label", label}}).ok());
  }
  std::cout << std::endl;
}

}  // namespace
}  // namespace gw::test
