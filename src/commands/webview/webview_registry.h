#pragma once
// The process-wide record of the browser views the host created: label,
// address, title, parent and time of last use. The live views belong to the
// platform layer; the two can diverge when a view is closed by other means.
#include "core/outcome.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gw::webview {

struct WebviewInfo {
  std::string label;
  std::string url;
  std::string title;
  std::optional<std::string> parent_label;
  std::uint64_t last_accessed = 0;  // milliseconds since the Unix epoch; not serialised
};

json to_json(const WebviewInfo& info);

// Milliseconds since the Unix epoch, now.
std::uint64_t now_millis();

class WebviewRegistry {
 public:
  void insert(WebviewInfo info);
  std::optional<WebviewInfo> lookup(std::string_view label) const;
  bool contains(std::string_view label) const;
  // Answers whether the label was registered.
  bool remove(std::string_view label);
  bool set_url(std::string_view label, std::string url);
  // Sets last_accessed to now; does nothing for an unknown label.
  void record_use(std::string_view label);
  std::vector<WebviewInfo> list() const;
  std::size_t size() const;
  // (label, last_accessed) of each view registered under the parent, in insertion order.
  std::vector<std::pair<std::string, std::uint64_t>> children_of(std::string_view parent_label) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, WebviewInfo> views_;
  // Insertion order, so that equal use times keep a stable order under eviction.
  std::vector<std::string> order_;
};

}  // namespace gw::webview
