/*
 * Keeps the view records in a map for lookup and their labels in a vector for order. Both are
 * changed together under one mutex, so each label in one is also in the other, exactly once.
 * Readers get copies, which stay valid after the lock is released but do not follow later changes.
 */
#include "commands/webview/webview_registry.h"

#include <algorithm>
#include <chrono>

namespace gw::webview {

json to_json(const WebviewInfo& info) {
  // A view without a parent gets an explicit null, so the key is present either way.
  return json{{"label", info.label},
              {"url", info.url},
              {"title", info.title},
              {"parent_label", info.parent_label ? json(*info.parent_label) : json(nullptr)}};
}

std::uint64_t now_millis() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void WebviewRegistry::insert(WebviewInfo info) {
  std::lock_guard lock(mutex_);
  // Copied first, because `info` is moved away in the next statement.
  std::string label = info.label;
  // `second` is true only for a new label. Inserting a known one replaces its whole record,
  // last_accessed included, but keeps its place in the order.
  if (views_.insert_or_assign(label, std::move(info)).second) order_.push_back(std::move(label));
}

std::optional<WebviewInfo> WebviewRegistry::lookup(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = views_.find(std::string(label));
  if (it == views_.end()) return std::nullopt;
  return it->second;
}

bool WebviewRegistry::contains(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return views_.count(std::string(label)) != 0;
}

bool WebviewRegistry::remove(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (views_.erase(std::string(label)) == 0) return false;
  // The find cannot miss, as the label was just erased from the map; erasing end() would be
  // undefined.
  order_.erase(std::find(order_.begin(), order_.end(), label));
  return true;
}

bool WebviewRegistry::set_url(std::string_view label, std::string url) {
  std::lock_guard lock(mutex_);
  auto it = views_.find(std::string(label));
  if (it == views_.end()) return false;
  it->second.url = std::move(url);
  return true;
}

void WebviewRegistry::record_use(std::string_view label) {
  const std::uint64_t now = now_millis();
  std::lock_guard lock(mutex_);
  auto it = views_.find(std::string(label));
  if (it != views_.end()) it->second.last_accessed = now;
}

std::vector<WebviewInfo> WebviewRegistry::list() const {
  std::lock_guard lock(mutex_);
  std::vector<WebviewInfo> out;
  out.reserve(order_.size());
  // `at` would throw if the vector held a label the map lacks.
  for (const auto& label : order_) out.push_back(views_.at(label));
  return out;
}

std::size_t WebviewRegistry::size() const {
  std::lock_guard lock(mutex_);
  return views_.size();
}

std::vector<std::pair<std::string, std::uint64_t>> WebviewRegistry::children_of(std::string_view parent_label) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const auto& label : order_) {
    const WebviewInfo& info = views_.at(label);
    if (info.parent_label && *info.parent_label == parent_label) out.emplace_back(label, info.last_accessed);
  }
  return out;
}

}  // namespace gw::webview
