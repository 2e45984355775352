/*
 * Finds HTML pages on disk and loads their bytes. The two listing functions return sorted paths
 * rather than contents, so unchanged directories give the same pages in the same order, and a
 * caller passes each path to read_file. Shipped fixtures are taken from one directory level, while
 * installed manuals are searched recursively and sampled under a byte budget split evenly between
 * the roots.
 */
#include "page_corpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace gw::webview::testing {
namespace fs = std::filesystem;

// Binary mode keeps line endings as stored; a file that cannot be opened yields an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> fixture_pages() {
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(GW_CONTENT_FIXTURES)) {
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::vector<fs::path> installed_manual_pages(std::size_t budget_bytes) {
  // python3-doc, debian-reference-en and nodejs's own API manual.
  const fs::path roots[] = {"/usr/share/doc/python3/html", "/usr/share/debian-reference",
                            "/usr/share/doc/nodejs/api"};
  std::vector<fs::path> chosen;
  const std::size_t per_root = budget_bytes / std::size(roots);
  for (const fs::path& root : roots) {
    std::error_code ec;
    // An absent manual is skipped, and its share is not passed on to the others.
    if (!fs::is_directory(root, ec)) continue;
    std::vector<std::pair<std::uintmax_t, fs::path>> pages;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path& p = it->path();
      const std::string ext = p.extension().string();
      if ((ext == ".html" || p.filename().string().ends_with(".en.html")) && it->is_regular_file(ec)) {
        pages.emplace_back(it->file_size(ec), p);
      }
    }
    if (pages.empty()) continue;
    // Sorts by size, then path, so ties do not depend on directory order.
    std::sort(pages.begin(), pages.end());
    // The largest page that fits the share (or the smallest of the big
    // ones), then an even spread over the rest.
    std::size_t used = 0;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
      if (it->first <= per_root / 2) {
        chosen.push_back(it->second);
        used += it->first;
        break;
      }
    }
    // Spreads the picks by size rank: 100 pages give step 4, fewer than 50 give step 1.
    const std::size_t step = std::max<std::size_t>(1, pages.size() / 25);
    for (std::size_t i = 0; i < pages.size() && used < per_root; i += step) {
      if (used + pages[i].first > per_root) continue;
      chosen.push_back(pages[i].second);
      used += pages[i].first;
    }
  }
  std::sort(chosen.begin(), chosen.end());
  // The spread can land on the page already chosen first, so duplicates go here.
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

}  // namespace gw::webview::testing
