// Times the page compaction on one HTML file and writes the intermediate
// texts, so run.sh can hand the removal output to another minifier.
//
//   compaction_bench <page.html> <out-dir> [runs]
//
// Writes <out-dir>/removed.html (the removal pass alone) and
// <out-dir>/compacted.html, and prints "key=value" figures: sizes in bytes,
// times as medians over the runs in milliseconds (parse = the HTML parser
// alone, removal = the removal pass, compact = the whole compaction,
// minify_alone = the minifier on the removal pass's text, parsing it again).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/webview/content/compaction.h"
#include "commands/webview/content/html_document.h"

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing {
  double wall_ms;
  double cpu_ms;
};

// Medians of wall-clock and CPU time: on a busy machine the CPU time shows
// the work itself, the wall time what a caller waits.
template <class F>
Timing median_ms(int runs, F&& step) {
  std::vector<double> wall;
  std::vector<double> cpu;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_ms();
    step();
    cpu.push_back(cpu_ms() - cpu_start);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <page.html> <out-dir> [runs]\n", argv[0]);
    return 2;
  }
  const std::string page = read_file(argv[1]);
  const std::string out_dir = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;

  auto removed = gw::webview::remove_tags_from_html(page);
  auto compacted = gw::webview::compact_html(page);
  if (!removed || !compacted) {
    std::fprintf(stderr, "compaction failed: %s\n", (!removed ? removed.error() : compacted.error()).c_str());
    return 1;
  }
  auto reminified = gw::webview::minify_html_content(removed.value());
  write_file(out_dir + "/removed.html", removed.value());
  write_file(out_dir + "/compacted.html", compacted.value());

  const Timing parse = median_ms(runs, [&] { gw::webview::HtmlDocument document(page); });
  const Timing removal = median_ms(runs, [&] { (void)gw::webview::remove_tags_from_html(page); });
  const Timing compact = median_ms(runs, [&] { (void)gw::webview::compact_html(page); });
  const Timing minify = median_ms(runs, [&] { (void)gw::webview::minify_html_content(removed.value()); });

  std::printf("input_bytes=%zu removed_bytes=%zu compacted_bytes=%zu minified_removed_bytes=%zu\n", page.size(),
              removed.value().size(), compacted.value().size(), reminified.value().size());
  std::printf("parse_wall_ms=%.2f parse_cpu_ms=%.2f removal_wall_ms=%.2f removal_cpu_ms=%.2f "
              "compact_wall_ms=%.2f compact_cpu_ms=%.2f minify_alone_wall_ms=%.2f minify_alone_cpu_ms=%.2f runs=%d\n",
              parse.wall_ms, parse.cpu_ms, removal.wall_ms, removal.cpu_ms, compact.wall_ms, compact.cpu_ms,
              minify.wall_ms, minify.cpu_ms, runs);
  return 0;
}
